#pragma once

#include "framework/FolderItem.h"
#include "ui/base/ContainerVRX.h"

#include <QStringList>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qv
{

class AlertCanvas;
class EdgeLocks;
class ListBoxStriped;
class MailingDocument;
class PanelHost;
class TextFieldUndo;
class TextFieldUndo_OLD;
class UtilityButton;
class UtilityButtonBar;

// The addressing panel of a document window: the optional headers (Reply-To,
// Return-Path, Return Receipt, Organization and the hidden Cc and Bcc), the
// Priority and Precedence choices, the attach mode with the attachment list,
// and the custom header list. A hidden, older sender-list group keeps what a
// document holds for it.
//
// The controls are the settings: LoadFromDocument fills them from a
// document and SaveToDocument writes them back. The window calls
// LoadFromDocument while its assigningValues is set; the user's edits mark
// the document modified through the host (removing attachments or headers
// and verifying attachments mark it always). Without a host nothing is
// marked.
//
// Attachments are regular files (a link counts when it leads to one); a
// dropped folder adds the visible regular files inside it and its
// subfolders. Custom header names must be printable ASCII without ":" and
// values must hold no line break or NUL: an edit that breaks this is refused
// with a message and the cell keeps its text.
class ccAddressing : public ContainerVRX
{
    Q_OBJECT
public:
    explicit ccAddressing(QWidget* parent = nullptr);
    ~ccAddressing() override;

    static constexpr int kDesignWidth = 500;
    static constexpr int kDesignHeight = 603;

    // The document window that holds the panel; set once by the window.
    PanelHost* myMainWindow = nullptr;

    void LoadFromDocument(const MailingDocument& document);
    void SaveToDocument(MailingDocument& document) const;

    // The sender-list reference ("Local:" or "Global:" and a name, or empty)
    // and the picture of its kind.
    void SetSenderList(const QString& reference);

    // Adds files as a drop does: folders are searched, and only visible
    // regular files become rows.
    void AddDroppedFiles(const QStringList& paths);
    // Adds one chosen file (Add button): nothing unless it is a readable
    // regular file.
    bool AddChosenFile(const FolderItem& file);
    // The attachment files in row order, as the sender takes them.
    std::vector<FolderItem> AttachmentFiles() const;

    // Controls, by name (and index for the control sets: nullptr for a
    // member that does not exist).
    QLabel* lblBigInfo(int index) const;
    QGroupBox* grpSenders() const { return grpSenders_; }
    QLabel* cvsSenderIcon() const { return cvsSenderIcon_; }
    QLabel* txtHeaderFrom_DEP() const { return txtHeaderFrom_DEP_; }
    QPushButton* btnHeaderFromChoose() const { return btnHeaderFromChoose_; }
    QLabel* lblSmallInfo(int index) const;
    QCheckBox* chkRotateSequentially() const { return chkRotateSequentially_; }
    TextFieldUndo_OLD* txtHeaderCC() const { return txtHeaderCC_; }
    TextFieldUndo_OLD* txtHeaderBCC() const { return txtHeaderBCC_; }
    AlertCanvas* cvsError() const { return cvsError_; }
    TextFieldUndo_OLD* txtHeaderReplyTo() const { return txtHeaderReplyTo_; }
    TextFieldUndo_OLD* txtHeaderReturnPath() const { return txtHeaderReturnPath_; }
    TextFieldUndo_OLD* txtHeaderReturnReceipt() const { return txtHeaderReturnReceipt_; }
    QLabel* Label1() const { return Label1_; }
    TextFieldUndo* txtOrganization() const { return txtOrganization_; }
    QLabel* Label2() const { return Label2_; }
    QComboBox* popPriority() const { return popPriority_; }
    QLabel* Label3() const { return Label3_; }
    QComboBox* popPrecedence() const { return popPrecedence_; }
    QLabel* Label4() const { return Label4_; }
    QRadioButton* radAttach(int index) const;
    ListBoxStriped* lstAttachments() const { return lstAttachments_; }
    UtilityButton* cvsAttachmentsAdd() const { return cvsAttachmentsAdd_; }
    UtilityButton* cvsAttachmentsRemove() const { return cvsAttachmentsRemove_; }
    UtilityButtonBar* cvsAttachmentsBar() const { return cvsAttachmentsBar_; }
    UtilityButtonBar* btnAttachmentsVerify() const { return btnAttachmentsVerify_; }
    QFrame* Separator1() const { return Separator1_; }
    UtilityButtonBar* btnHeaderEdit() const { return btnHeaderEdit_; }
    UtilityButtonBar* cvsHeadersBar() const { return cvsHeadersBar_; }
    UtilityButton* cvsHeaderRemove() const { return cvsHeaderRemove_; }
    ListBoxStriped* lstHeaders() const { return lstHeaders_; }
    QLabel* Label5() const { return Label5_; }
    UtilityButton* cvsHeaderAdd() const { return cvsHeaderAdd_; }

    // Handlers (public so that the window and tests reach them as the
    // controls do).
    void btnHeaderFromChoose_Action();
    void fieldChanged(); // every header field, the check box and the popups
    void lstAttachments_DropObject(const QStringList& paths);
    void lstAttachments_Change();
    bool lstAttachments_KeyDown(const QString& key);
    void cvsAttachmentsAdd_Action(int x, int y);
    void cvsAttachmentsRemove_Action(int x, int y);
    void btnAttachmentsVerify_Action(int x, int y);
    void btnHeaderEdit_Action(int x, int y);
    void cvsHeaderRemove_Action(int x, int y);
    void lstHeaders_Change();
    bool lstHeaders_KeyDown(const QString& key);
    void lstHeaders_CellAction(int row, int column);
    void cvsHeaderAdd_Action(int x, int y);

private:
    void CreateControls();
    void createHiddenColumn();
    void createHeaderFields();
    void createAttachments();
    void createCustomHeaders();
    void connectHandlers();
    void applyTabOrder();
    void lock(QWidget* control, int locks, int tabIndex);

    // Marks the document modified; unless always, only when the window is
    // not filling its controls.
    void markModified(bool always = false);
    void addAttachmentRow(const FolderItem& file, const QString& savedPath, bool present);
    void attachmentsDelete();
    void headersDelete();
    bool headerCellAcceptable(int row, int column, const QString& text);

    EdgeLocks* locks_ = nullptr;
    std::vector<std::pair<int, QWidget*>> tabOrder_;

    std::map<int, QLabel*> lblBigInfo_;
    std::map<int, QLabel*> lblSmallInfo_;
    std::map<int, QRadioButton*> radAttach_;
    QGroupBox* grpSenders_ = nullptr;
    QLabel* cvsSenderIcon_ = nullptr;
    QLabel* txtHeaderFrom_DEP_ = nullptr;
    QPushButton* btnHeaderFromChoose_ = nullptr;
    QCheckBox* chkRotateSequentially_ = nullptr;
    TextFieldUndo_OLD* txtHeaderCC_ = nullptr;
    TextFieldUndo_OLD* txtHeaderBCC_ = nullptr;
    AlertCanvas* cvsError_ = nullptr;
    TextFieldUndo_OLD* txtHeaderReplyTo_ = nullptr;
    TextFieldUndo_OLD* txtHeaderReturnPath_ = nullptr;
    TextFieldUndo_OLD* txtHeaderReturnReceipt_ = nullptr;
    QLabel* Label1_ = nullptr;
    TextFieldUndo* txtOrganization_ = nullptr;
    QLabel* Label2_ = nullptr;
    QComboBox* popPriority_ = nullptr;
    QLabel* Label3_ = nullptr;
    QComboBox* popPrecedence_ = nullptr;
    QLabel* Label4_ = nullptr;
    ListBoxStriped* lstAttachments_ = nullptr;
    UtilityButton* cvsAttachmentsAdd_ = nullptr;
    UtilityButton* cvsAttachmentsRemove_ = nullptr;
    UtilityButtonBar* cvsAttachmentsBar_ = nullptr;
    UtilityButtonBar* btnAttachmentsVerify_ = nullptr;
    QFrame* Separator1_ = nullptr;
    UtilityButtonBar* btnHeaderEdit_ = nullptr;
    UtilityButtonBar* cvsHeadersBar_ = nullptr;
    UtilityButton* cvsHeaderRemove_ = nullptr;
    ListBoxStriped* lstHeaders_ = nullptr;
    QLabel* Label5_ = nullptr;
    UtilityButton* cvsHeaderAdd_ = nullptr;
};

} // namespace qv
