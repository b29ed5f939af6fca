/*
 * Runs the application-modal dialog that creates an empty global contact or variable list.
 * NewListForm supplies the name and the kind; btnOK_Action checks the name against the global
 * lists of that kind, appends a duplicate of the new list to modGlobals, opens its editor, refills
 * the assign-list sheets and every open Delete Global Lists window, and closes. Cancel, Escape or
 * a refused name add nothing.
 */
#include "lists/wndListNewGlobal.h"

#include "compose/ComposeSheet.h"
#include "compose/NewListForm.h"
#include "ui/base/SingleWindow.h"
#include "lists/wndListDeleteGlobal.h"
#include "settings/modGlobals.h"
#include "ui/controls/TextFieldUndo_OLD.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>

namespace qv
{

wndListNewGlobal::wndListNewGlobal()
{
    SingleWindow::Register(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("New Global List"));
    setMenuBar(nullptr);
    auto* content = new QWidget(this);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 14, 20, 20);
    form = new NewListForm(content);
    column->addWidget(form);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), content);
    btnOK = new QPushButton(QStringLiteral("OK"), content);
    btnOK->setDefault(true);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnOK);
    column->addLayout(buttons);
    setCentralWidget(content);
    // Tab moves from the form's second type button to Cancel, then to OK.
    setTabOrder(form->radType[1], btnCancel);
    setTabOrder(btnCancel, btnOK);
    connect(new QShortcut(QKeySequence(Qt::Key_Return), this), &QShortcut::activated, btnOK, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Enter), this), &QShortcut::activated, btnOK, &QPushButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, btnCancel, &QPushButton::click);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Action(); });
    AddMenuHandlers();
    resize(276, 144);
    form->txtName->setFocus();
}

wndListNewGlobal* wndListNewGlobal::ShowDialog() { return SingleWindow::Bring<wndListNewGlobal>([] { return new wndListNewGlobal(); }); }

void wndListNewGlobal::btnOK_Action()
{
    const bool variables = form->IsVariableList();
    // Only names of the same kind are taken, so a contact list and a variable list may share a
    // name.
    QStringList taken;
    if (variables)
        for (const VariableListRef& l : modGlobals::GlobalVariableLists)
            taken << l->Name;
    else
        for (const ContactListRef& l : modGlobals::GlobalContactLists)
            taken << l->Name;
    // A refused name returns here with the dialog still open and nothing created.
    if (!form->NameAccepted(taken))
        return;
    const QString name = form->txtName->text();
    int32_t id = 0;
    if (variables) {
        VariableListRef l = VariableList::Create();
        l->Name = name;
        l->UniqueID = id = modGlobals::NextVariableListID();
        modGlobals::GlobalVariableLists.push_back(l->duplicateMe());
    } else {
        ContactListRef l = ContactList::Create();
        l->Name = name;
        l->UniqueID = id = modGlobals::NextContactListID();
        // A new contact list starts with the default custom field names.
        l->FieldNames = modGlobals::DefaultFieldNames;
        modGlobals::GlobalContactLists.push_back(l->duplicateMe());
    }
    // The first argument is true for a contact list; id is the identifier just assigned to the new
    // list.
    modGlobals::OpenGlobalListEditor(!variables, id);
    ReloadAssignSheets();
    // Every open Delete Global Lists window is rebuilt so that it lists the new list too.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* deleting = qobject_cast<wndListDeleteGlobal*>(w))
            deleting->ReloadLists();
    close();
}

} // namespace qv
