#pragma once

#include "send/MessageBuilder.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qv
{

// The sender window's preview of the mailing, without the window: paging
// through the mailable recipients, each one's message built as the mailing
// builds it (without attachments) and shown as decoded header lines and one
// body, and the HTML shown in the web browser from a private temporary file.
//
// The window shows what ShowRecord returns in its labels (lblSubject, lblTo,
// lblFrom, lblCC, lblBCC, lblOrg), its text area (txtMsgPreview) and the
// enabled state of btnPreview, btnNext and btnPrevious; it fills
// popViewContent with ViewRows and passes the chosen row's text as the view.
class RecipientPreview
{
public:
    struct Shown {
        QString lblSubject, lblTo, lblFrom, lblCC, lblBCC, lblOrg;
        QString txtMsgPreview;
        QString view; // the view shown: "HTML" or "Plain Text"
        bool btnPreviewEnabled = false;
        bool btnNextEnabled = false;
        bool btnPreviousEnabled = false;
    };

    explicit RecipientPreview(MessageBuilder& builder);
    ~RecipientPreview();
    RecipientPreview(const RecipientPreview&) = delete;
    RecipientPreview& operator=(const RecipientPreview&) = delete;

    // The rows of the view choice for a message format: "Plain Text" and/or
    // "HTML".
    static QStringList ViewRows(int popFormat);

    // The mailable recipients: their positions in the recipient list.
    std::vector<int> iRecipListValidArrayPos;
    // The recipient shown, an index of iRecipListValidArrayPos.
    int iBrowseRecordIndex = 0;
    // True while the mailing builds a batch: the preview then builds
    // nothing (both share the merge positions); the window disables paging.
    bool BatchBeingBuilt = false;

    // Builds and shows the recipient at that index. view is the chosen view
    // row's text, empty for none (the last row of ViewRows is taken). A
    // message that cannot be built shows why in the body. Nothing (false)
    // while a batch is being built or for an index outside the recipients.
    bool ShowRecord(const MessageContent& content, int index, const QString& view, Shown* shown);
    bool btnPrevious_Action(const MessageContent& content, const QString& view, Shown* shown);
    bool btnNext_Action(const MessageContent& content, const QString& view, Shown* shown);

    // Writes the shown HTML, with every "cid:" taken out, into a new private
    // temporary file (mode 0600, unique name ending ".html") and hands its
    // path to open (the window opens it in the web browser). The file is
    // deleted when the next preview file is made or this object goes (the
    // window closes, the program quits). False, with the reason, when the
    // file cannot be written.
    bool btnPreview_Action(
        const QString& html, const std::function<void(const QString& path)>& open, QString* error = nullptr);
    // The current preview file, empty when there is none.
    QString PreviewFilePath() const { return previewFile_; }

private:
    void RemovePreviewFile();

    MessageBuilder& builder_;
    QString previewFile_;
};

} // namespace qv
