/*
 * Builds, one mailable recipient at a time, the message the mailing would send, turns it into
 * display strings for the sender window, and writes the HTML body to a temporary file for a
 * browser. ShowRecord maps a preview index through iRecipListValidArrayPos to a recipient-list
 * position, asks the shared MessageBuilder to parse that recipient's message, decodes its header
 * fields and picks one body by view. The paging actions move iBrowseRecordIndex and then call
 * ShowRecord. The preview file path is the only state kept between preview calls; a new preview
 * and the destructor both delete the previous file.
 */
#include "send/RecipientPreview.h"

#include "framework/Exceptions.h"
#include "send/HeaderWordEncoding.h"
#include "util/TempFiles.h"

#include <QFile>
#include <QRegularExpression>

namespace qv
{

RecipientPreview::RecipientPreview(MessageBuilder& builder)
    : builder_(builder)
{
}

// Deleting the last preview file here means no temporary file outlives the object.
RecipientPreview::~RecipientPreview() { RemovePreviewFile(); }

QStringList RecipientPreview::ViewRows(int popFormat)
{
    // For example, format 4 (plain and styled) gives two rows, "Plain Text" then "HTML". Format -1
    // or any unknown value gives no rows, which leaves the view choice empty.
    switch (popFormat) {
    case 0:
        return { QStringLiteral("Plain Text") };
    case 1:
    case 2:
        return { QStringLiteral("HTML") };
    case 3:
    case 4:
        return { QStringLiteral("Plain Text"), QStringLiteral("HTML") };
    default:
        return {};
    }
}

bool RecipientPreview::ShowRecord(const MessageContent& content, int index, const QString& view, Shown* shown)
{
    // The index test guards the vector lookup below. The batch test comes first, so nothing is
    // built while the builder is busy.
    if (BatchBeingBuilt || index < 0 || index >= static_cast<int>(iRecipListValidArrayPos.size()))
        return false;
    Shown s;
    const QStringList rows = ViewRows(content.popFormat);
    // With no view chosen, the last row is used, so formats 3 and 4 open on "HTML". A view text
    // that is not "HTML" falls to the plain-text branch below.
    s.view = view.isEmpty() ? rows.value(rows.size() - 1) : view;
    const bool utf8 = content.chkSupportUTF8;
    try {
        const auto m
            = builder_.ParseMessageForRecipient(content, iRecipListValidArrayPos[static_cast<size_t>(index)], false);
        // Each header is decoded with the document's UTF-8 switch before it is prefixed, so
        // encoded words in the built message read as text.
        s.lblSubject = QStringLiteral("Subject: ") + ISODecodeString(utf8, m->Subject());
        s.lblTo = QStringLiteral("To: ") + ISODecodeAddress(utf8, m->ToAddress());
        s.lblFrom = QStringLiteral("From: ") + ISODecodeAddress(utf8, m->FromAddress());
        s.lblCC = QStringLiteral("CC: ") + ISODecodeAddress(utf8, m->CCAddress());
        s.lblBCC = QStringLiteral("BCC: ") + ISODecodeAddress(utf8, m->BCCAddress());
        s.lblOrg = QStringLiteral("Organization: ")
            + ISODecodeString(utf8, m->Headers().Value(QStringLiteral("Organization")));
        // The bodies are kept as text in the message (the message encodes
        // them for sending), so they are shown as they are.
        if (s.view == QLatin1String("HTML")) {
            s.txtMsgPreview = m->BodyHTML();
            // Only the HTML view enables the browser preview, because btnPreview_Action writes
            // txtMsgPreview out as an HTML file.
            s.btnPreviewEnabled = true;
        } else {
            s.txtMsgPreview = m->BodyPlainText();
        }
    } catch (const RuntimeException& e) {
        // A build failure is caught here and shown in the body. The header labels stay empty and
        // the preview button stays disabled, but the paging flags below are still set, so the user
        // can move past this recipient.
        s.txtMsgPreview = QStringLiteral("This recipient's message cannot be built: ") + e.Message();
    }
    // With three recipients, index 2 disables Next and index 0 disables Previous.
    s.btnNextEnabled = index < static_cast<int>(iRecipListValidArrayPos.size()) - 1;
    s.btnPreviousEnabled = index > 0;
    *shown = std::move(s);
    return true;
}

bool RecipientPreview::btnPrevious_Action(const MessageContent& content, const QString& view, Shown* shown)
{
    if (BatchBeingBuilt || iBrowseRecordIndex <= 0)
        return false;
    // The index moves before the build, so a recipient whose message fails still becomes the
    // current one.
    iBrowseRecordIndex -= 1;
    return ShowRecord(content, iBrowseRecordIndex, view, shown);
}

bool RecipientPreview::btnNext_Action(const MessageContent& content, const QString& view, Shown* shown)
{
    if (BatchBeingBuilt || iBrowseRecordIndex >= static_cast<int>(iRecipListValidArrayPos.size()) - 1)
        return false;
    iBrowseRecordIndex += 1;
    return ShowRecord(content, iBrowseRecordIndex, view, shown);
}

void RecipientPreview::RemovePreviewFile()
{
    if (!previewFile_.isEmpty())
        QFile::remove(previewFile_);
    // The path is cleared even if removal failed, so PreviewFilePath never reports an old file.
    previewFile_.clear();
}

bool RecipientPreview::btnPreview_Action(
    const QString& html, const std::function<void(const QString& path)>& open, QString* error)
{
    // The previous file goes first, so each object keeps at most one preview file.
    RemovePreviewFile();
    const FolderItem item = NewTempFile(QStringLiteral(".html"));
    if (!item) {
        if (error)
            *error = QStringLiteral("Failed to save preview to disk.");
        return false;
    }
    QString text = html;
    // The removal ignores letter case and applies to every occurrence in the text, not only to src
    // attributes.
    text.remove(QStringLiteral("cid:"), Qt::CaseInsensitive);
    QFile f(item.NativePath());
    const QByteArray bytes = text.toUtf8();
    // A short write or a failed flush counts as failure. The partial file is then closed and
    // removed, so nothing is left on disk.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        if (error)
            *error = QStringLiteral("Failed to save preview to disk.\n\n") + f.errorString();
        f.close();
        QFile::remove(item.NativePath());
        return false;
    }
    f.close();
    // The path is recorded only after a complete write, so RemovePreviewFile later deletes only
    // finished files.
    previewFile_ = item.NativePath();
    // An empty open callback is allowed; the file is still kept and recorded.
    if (open)
        open(previewFile_);
    return true;
}

} // namespace qv
