/*
 * A sheet that inserts an image, from a URL or from one of the document's attachments, with a
 * description, at the saved selection of the raw HTML editor (modType 2) or of the styled editor.
 * setupControls fills the attachment popup from the addressing panel. updateInsert runs on each
 * radio, URL or popup change and keeps Insert enabled only while the chosen source is usable.
 * Insert writes an img element or a LOCALIMAGE or REMOTEIMAGE tag, marks the window modified and
 * closes. Add Attachment hands over to the window's advanced toolbar action and closes without
 * inserting.
 */
#include "compose/wndIncludeImage.h"

#include "compose/TextTargets.h"
#include "compose/ccAddressing.h"
#include "compose/wndMain.h"
#include "editor/gui/CustomEditField.h"
#include "model/HTMLEntities.h"
#include "send/StyledLinksAndImages.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "util/ShowMessage.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv
{

wndIncludeImage::wndIncludeImage(wndMain* parent)
    : ComposeSheet(parent, QStringLiteral("Include Image"))
{
    auto* grid = new QGridLayout();
    const auto label = [](const QString& text) {
        auto* l = new QLabel(text);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    RDOURL = new QRadioButton(QStringLiteral("Include image from URL"));
    // URL is the default source. Radio buttons sharing a parent are auto-exclusive in Qt, so
    // checking one unchecks the other.
    RDOURL->setChecked(true);
    txtURL = new TextFieldUndo_OLD();
    txtURL->setObjectName(QStringLiteral("txtURL"));
    txtURL->setMinimumWidth(260);
    rdoAttachment = new QRadioButton(QStringLiteral("Include image as attachment"));
    popAttachments = new QComboBox();
    popAttachments->setObjectName(QStringLiteral("popAttachments"));
    // The popup stays disabled until setupControls finds at least one attachment.
    popAttachments->setEnabled(false);
    lblSmallInfo = new QLabel(QStringLiteral("Choose an image from the attachments list."));
    QFont small = lblSmallInfo->font();
    // The hint is drawn at 85% of the default font size, e.g. 10 pt becomes 8.5 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblSmallInfo->setFont(small);
    lblSmallInfo->setStyleSheet(QStringLiteral("color: rgb(127, 127, 127);"));
    auto* separator = new QFrame();
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    txtText = new TextFieldUndo_OLD();
    txtText->setObjectName(QStringLiteral("txtText"));
    grid->addWidget(RDOURL, 0, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("URL:")), 1, 1);
    grid->addWidget(txtURL, 1, 2);
    grid->addWidget(rdoAttachment, 2, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Attachment:")), 3, 1);
    grid->addWidget(popAttachments, 3, 2);
    grid->addWidget(lblSmallInfo, 4, 2);
    grid->addWidget(separator, 5, 0, 1, 3);
    grid->addWidget(label(QStringLiteral("Description:")), 6, 1);
    grid->addWidget(txtText, 6, 2);
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(2, 1);
    Body()->addLayout(grid);
    PushButton1 = AddButton(QStringLiteral("Add Attachment"));
    btnCancel = AddButton(QStringLiteral("Cancel"), false, true);
    btnSet = AddButton(QStringLiteral("Insert"), true);
    // Insert starts disabled; updateInsert enables it only once a usable source exists.
    btnSet->setEnabled(false);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSet_Action(); });
    connect(RDOURL, &QRadioButton::toggled, this, [this] { updateInsert(); });
    connect(rdoAttachment, &QRadioButton::toggled, this, [this] { updateInsert(); });
    connect(txtURL, &QLineEdit::textChanged, this, [this] { updateInsert(); });
    connect(popAttachments, &QComboBox::currentIndexChanged, this, [this] { updateInsert(); });
    // The click goes to the window as the TBAdvanced toolbar action and this sheet closes, so no
    // image is inserted from here.
    connect(PushButton1, &QPushButton::clicked, this, [this] {
        if (wParent)
            wParent->ToolbarHandleClick(QStringLiteral("TBAdvanced"));
        close();
    });
}

void wndIncludeImage::setupControls()
{
    // The rows are rebuilt on each call. With no attachments, a placeholder row is added and the
    // popup is disabled; updateInsert then rejects it even though index 0 exists.
    popAttachments->clear();
    if (wParent)
        for (const FolderItem& f : wParent->myAddressing->AttachmentFiles())
            popAttachments->addItem(f.DisplayName());
    if (popAttachments->count() == 0) {
        popAttachments->addItem(QStringLiteral("No attachments available"));
        popAttachments->setEnabled(false);
    } else {
        popAttachments->setEnabled(true);
    }
    popAttachments->setCurrentIndex(0);
    updateInsert();
}

void wndIncludeImage::updateInsert()
{
    // Only the chosen option counts: with the URL option on, an attachment in
    // the popup does not make an empty URL insertable.
    const bool byURL = RDOURL->isChecked() && !txtURL->text().isEmpty();
    // Requiring the popup to be enabled is what excludes the "No attachments available"
    // placeholder row.
    const bool byAttachment
        = rdoAttachment->isChecked() && popAttachments->isEnabled() && popAttachments->currentIndex() >= 0;
    btnSet->setEnabled(byURL || byAttachment);
}

void wndIncludeImage::btnSet_Action()
{
    // Re-evaluated here so that a direct call cannot insert from an unusable source, e.g. an empty
    // URL or only the placeholder.
    updateInsert();
    if (!btnSet->isEnabled())
        return;
    const bool fromAttachment = rdoAttachment->isChecked();
    const QString url = txtURL->text();
    // The image's name is what goes into its source: the URL or the file.
    const QString name = fromAttachment ? popAttachments->currentText() : url;
    const QString description = txtText->text();
    // With the attachment option on, only the attachment's display name and the description are
    // checked; a URL left in its field is ignored.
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
    // Without a host window nothing is inserted and the sheet stays open.
    QWidget* target = modType == 2 ? static_cast<QWidget*>(wParent->txtRawHTML) : wParent->txtWYSIWYG;
    TextTargets::Select(target, SavedSelStart, SavedSelLength);
    if (modType == 2) {
        // An attachment is named by the content id the sender gives it; the
        // values cannot leave their quotes.
        const QString source
            = fromAttachment ? QStringLiteral("cid:") + ContentIDForFileName(name) : EncodeHTMLAttribute(url);
        // In HTML mode the selected text is kept and the img element follows it, whereas the
        // styled tag below replaces the selection outright.
        const QString markup = TextTargets::SelText(target) + QStringLiteral("<img src=\"") + source
            + QStringLiteral("\" alt=\"") + EncodeHTMLAttribute(description) + QStringLiteral("\">");
        TextTargets::ReplaceSelection(target, markup);
    } else {
        // The attachment tag carries the popup's display name and the remote tag the URL as typed;
        // neither value is encoded.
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
