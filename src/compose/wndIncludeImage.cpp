#include "compose/wndIncludeImage.h"

#include "compose/TextTargets.h"
#include "compose/ccAddressing.h"
#include "compose/wndMain.h"
#include "editor/gui/CustomEditField.h"
#include "model/HTMLEntities.h"
#include "send/StyledLinksAndImages.h"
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
    btnInsert->setEnabled(false);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnInsert, &QPushButton::clicked, this, [this] { btnInsert_Action(); });
    connect(RDOURL, &QRadioButton::toggled, this, [this] { updateInsert(); });
    connect(rdoAttachment, &QRadioButton::toggled, this, [this] { updateInsert(); });
    connect(txtURL, &QLineEdit::textChanged, this, [this] { updateInsert(); });
    connect(popAttachments, &QComboBox::currentIndexChanged, this, [this] { updateInsert(); });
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
        popAttachments->setEnabled(false);
        rdoAttachment->setEnabled(false);
    } else {
        popAttachments->setEnabled(true);
        rdoAttachment->setEnabled(true);
        popAttachments->setCurrentIndex(0);
    }
    updateInsert();
}

void wndIncludeImage::updateInsert()
{
    // Only the chosen option counts: with the URL option on, an attachment in
    // the popup does not make an empty URL insertable.
    const bool byURL = RDOURL->isChecked() && !txtURL->text().isEmpty();
    const bool byAttachment = rdoAttachment->isChecked() && rdoAttachment->isEnabled() && popAttachments->isEnabled()
        && popAttachments->currentIndex() >= 0;
    btnInsert->setEnabled(byURL || byAttachment);
}

void wndIncludeImage::btnInsert_Action()
{
    updateInsert();
    if (!btnInsert->isEnabled())
        return;
    const bool fromAttachment = rdoAttachment->isChecked();
    const QString url = txtURL->text();
    // The image's name is what goes into its source: the URL or the file.
    const QString name = fromAttachment ? popAttachments->currentText() : url;
    const QString description = txtText->text();
    const auto holds = [&](QChar a, QChar b) {
        return description.contains(a) || description.contains(b) || name.contains(a) || name.contains(b);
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
    QWidget* target = modType == 2 ? static_cast<QWidget*>(wParent->txtRawHTML) : wParent->txtWYSIWYG;
    TextTargets::Select(target, SavedSelStart, SavedSelLength);
    if (modType == 2) {
        // An attachment is named by the content id the sender gives it; the
        // values cannot leave their quotes.
        const QString source
            = fromAttachment ? QStringLiteral("cid:") + ContentIDForFileName(name) : EncodeHTMLAttribute(url);
        const QString markup = TextTargets::SelText(target) + QStringLiteral("<img src=\"") + source
            + QStringLiteral("\" alt=\"") + EncodeHTMLAttribute(description) + QStringLiteral("\">");
        TextTargets::ReplaceSelection(target, markup);
    } else {
        const QString markup = fromAttachment ? QStringLiteral("[LOCALIMAGE name=(") + name
                + QStringLiteral(") description=(") + description + QStringLiteral(")]")
                                              : QStringLiteral("[REMOTEIMAGE name=(") + url
                + QStringLiteral(") description=(") + description + QStringLiteral(")]");
        TextTargets::ReplaceSelection(target, markup);
    }
    wParent->SetWindowModifiedVRX(true);
    close();
}

} // namespace qv
