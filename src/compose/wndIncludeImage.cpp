#include "compose/wndIncludeImage.h"

#include "compose/TextTargets.h"
#include "compose/ccAddressing.h"
#include "compose/wndMain.h"
#include "editor/gui/CustomEditField.h"
#include "ui/controls/TextAreaUndo.h"
#include "util/ShowMessage.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>

namespace qv
{

wndIncludeImage::wndIncludeImage(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Include Image"))
{
    auto* form = new QFormLayout();
    RDOURL = new QRadioButton(QStringLiteral("URL:"));
    RDOURL->setChecked(true);
    txtURL = new QLineEdit();
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setMinimumWidth(300);
    form->addRow(RDOURL, txtURL);
    rdoAttachment = new QRadioButton(QStringLiteral("Attachment:"));
    popAttachments = new QComboBox();
    popAttachments->setObjectName(QStringLiteral("popAttachments"));
    btnAddAttachment = new QPushButton(QStringLiteral("Add Attachment..."));
    btnAddAttachment->setAutoDefault(false);
    auto* row = new QHBoxLayout();
    row->addWidget(popAttachments, 1);
    row->addWidget(btnAddAttachment);
    form->addRow(rdoAttachment, row);
    txtText = new QLineEdit();
    txtText->setObjectName(QStringLiteral("txtText"));
    form->addRow(QStringLiteral("Description:"), txtText);
    Body()->addLayout(form);
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnInsert = AddButton(QStringLiteral("Insert"), true);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsert_Action(); });
    connect(btnAddAttachment, &QPushButton::clicked, this, [this] {
        if (wParent)
            wParent->ToolbarHandleClick(QStringLiteral("TBAdvanced"));
        close();
    });
}

void wndIncludeImage::setupControls()
{
    popAttachments->clear();
    if (wParent)
        for (const FolderItem& f : wParent->myAddressing->AttachmentFiles())
            popAttachments->addItem(f.DisplayName());
    if (popAttachments->count() == 0) {
        popAttachments->addItem(QStringLiteral("No attachments available"));
        if (auto* m = qobject_cast<QStandardItemModel*>(popAttachments->model()))
            m->item(0)->setEnabled(false);
        rdoAttachment->setEnabled(false);
    } else {
        popAttachments->setCurrentIndex(0);
    }
}

void wndIncludeImage::btnInsert_Action()
{
    const bool fromAttachment = rdoAttachment->isChecked() && rdoAttachment->isEnabled();
    const QString attachment = fromAttachment ? popAttachments->currentText() : QString();
    const QString description = txtText->text();
    const auto holds = [&](QChar a, QChar b) {
        return description.contains(a) || description.contains(b) || attachment.contains(a) || attachment.contains(b);
    };
    if (holds(QLatin1Char('('), QLatin1Char(')'))) {
        ShowMessage(QStringLiteral("The image name and description may not contain parentheses."), false);
        return;
    }
    if (holds(QLatin1Char('['), QLatin1Char(']'))) {
        ShowMessage(QStringLiteral("The image name and description may not contain brackets."), false);
        return;
    }
    if (!wParent)
        return;
    const QString url = txtURL->text();
    QWidget* target = modType == 2 ? static_cast<QWidget*>(wParent->txtRawHTML) : wParent->txtWYSIWYG;
    TextTargets::Select(target, SavedSelStart, SavedSelLength);
    if (modType == 2) {
        const QString source
            = fromAttachment ? QStringLiteral("cid:") + QString(attachment).remove(QLatin1Char(' ')) : url;
        const QString markup = TextTargets::SelText(target) + QStringLiteral("<img src=\"") + source
            + QStringLiteral("\" alt=\"") + description + QStringLiteral("\">");
        TextTargets::ReplaceSelection(target, markup);
    } else {
        const QString markup = fromAttachment ? QStringLiteral("[LOCALIMAGE name=(") + attachment
                + QStringLiteral(") description=(") + description + QStringLiteral(")]")
                                              : QStringLiteral("[REMOTEIMAGE name=(") + url
                + QStringLiteral(") description=(") + description + QStringLiteral(")]");
        TextTargets::ReplaceSelection(target, markup);
    }
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
