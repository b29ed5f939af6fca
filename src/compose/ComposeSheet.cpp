#include "compose/ComposeSheet.h"

#include "compose/wndMain.h"
#include "ui/controls/ListBoxStriped.h"

#include <QBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace qv
{

ComposeSheet::ComposeSheet(wndMain* parent, const QString& title)
    : WindowVRX(parent)
    , wParent(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Sheet | Qt::Dialog);
    setWindowTitle(title);
    IncludeInWindowMenu = false;
    setMenuBar(nullptr);
    auto* content = new QWidget(this);
    setCentralWidget(content);
    auto* column = new QVBoxLayout(content);
    body_ = new QVBoxLayout();
    column->addLayout(body_);
    column->addStretch(1);
    buttons_ = new QHBoxLayout();
    buttons_->addStretch(1);
    column->addLayout(buttons_);
}

QPushButton* ComposeSheet::AddButton(const QString& caption, bool isDefault, bool isCancel)
{
    auto* b = new QPushButton(caption, centralWidget());
    b->setAutoDefault(false);
    b->setDefault(isDefault);
    buttons_->addWidget(b);
    if (isDefault) {
        auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), this);
        connect(enter, &QShortcut::activated, b, &QPushButton::click);
    }
    if (isCancel) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, b, &QPushButton::click);
    }
    return b;
}

ListBoxStriped* ComposeSheet::AddListChoice(std::function<void()> choose)
{
    body_->addWidget(new QLabel(QStringLiteral("Select a list:")));
    auto* list = new ListBoxStriped();
    list->setObjectName(QStringLiteral("lstLists"));
    list->SetColumnCount(2);
    list->SetHasHeading(true);
    list->SetHeading(0, QStringLiteral("Name"));
    list->SetHeading(1, QStringLiteral("Scope"));
    list->SetColumnWidths(QStringLiteral("*,80"));
    list->setMinimumSize(320, 200);
    body_->addWidget(list);
    connect(list, &ListBoxStriped::DoubleClick, this, std::move(choose));
    return list;
}

void ComposeSheet::FillListChoice(ListBoxStriped* list, const QStringList& global, const QStringList& local)
{
    list->DeleteAllRows();
    for (const QString& name : global)
        list->AddRow(QStringList { name, QStringLiteral("Global") });
    for (const QString& name : local)
        list->AddRow(QStringList { name, QStringLiteral("Local") });
}

} // namespace qv
