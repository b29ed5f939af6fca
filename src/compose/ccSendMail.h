#pragma once

#include "compose/SystemMailAccounts.h"
#include "filters/filterCompare.h"
#include "filters/filterCounter.h"
#include "model/ContactList.h"
#include "ui/base/ContainerVRX.h"

#include <QPointer>
#include <map>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

namespace qv
{

class AccountPassword;
class AlertCanvas;
class ComboBoxUndo;
class EdgeLocks;
class EnhancedPopup;
class MailingDocument;
class PanelHost;
class TextFieldUndo;
class filterCounter;

// The send-settings panel of a document window, on three tab pages: the SMTP
// account (server, port, user name, password, security), the recipients and
// pacing (required status, range, batch size, hourly limit, recipient
// filter with its live match count), and the international-characters
// switch; below them the bulk-mailing advisory, the date of the last mailing
// and the send button.
//
// The controls are the settings: LoadFromDocument fills them from a
// document and SaveToDocument writes them back (the password too: the
// document keeps it in the keyring, never in its file). The window calls
// LoadFromDocument while its assigningValues is set; the user's edits mark
// the document modified through the host.
//
// The server choices are the SMTP servers of the user's mail programs
// (SetSystemAccounts); choosing one fills the port and the user name. The
// port field takes what every port field takes (PortValidator), the range,
// batch and limit fields digits only.
//
// The password belongs to its server, port and user (AccountPassword): a
// change of any of them, typed or chosen, takes the password shown away and
// shows that account's own stored password, or none; it is never sent or
// saved for another account.
//
// The match count of the chosen filter runs on a cooperative thread over the
// document's recipient list; the label shows "Calculating..." until the
// count of the filter now chosen is known. Choosing another filter, or none,
// stops a running count, so the label never shows an earlier filter's
// number.
class ccSendMail : public ContainerVRX
{
    Q_OBJECT
public:
    explicit ccSendMail(QWidget* parent = nullptr);
    ~ccSendMail() override;

    static constexpr int kDesignWidth = 500;
    static constexpr int kDesignHeight = 478;

    // The document window that holds the panel; set once by the window.
    PanelHost* wParent = nullptr;

    void LoadFromDocument(const MailingDocument& document);
    // Before the settings are read, the password shown is settled as the
    // account's (AccountPassword::Settle).
    void SaveToDocument(MailingDocument& document);

    // Replaces the server rows with the hosts of accounts (the server text
    // stays); row i stands for accounts[i].
    void SetSystemAccounts(const std::vector<SystemMailAccount>& accounts);
    const std::vector<SystemMailAccount>& SystemAccounts() const { return accounts_; }

    // The document's filters, in row order, and the chosen one (null for
    // none).
    const std::vector<filterCompareRef>& Filters() const { return filters_; }
    filterCompareRef SelectedFilter() const;
    // The running or finished count, if any.
    filterCounter* myFilterCounter() const { return counter_; }

    // Controls, by name (and index for the control sets: nullptr for a
    // member that does not exist).
    QTabWidget* tabSendMail() const { return tabSendMail_; }
    QLabel* lblBigInfo(int index) const;
    TextFieldUndo* txtSMTPPort() const { return txtSMTPPort_; }
    TextFieldUndo* txtSMTPUsername() const { return txtSMTPUsername_; }
    TextFieldUndo* txtSMTPPassword() const { return txtSMTPPassword_; }
    QComboBox* popSSLMode() const { return popSSLMode_; }
    QLabel* lblSmallGreyInfo(int index) const;
    TextFieldUndo* txtFirstRecipient() const { return txtFirstRecipient_; }
    TextFieldUndo* txtFinalRecip() const { return txtFinalRecip_; }
    QCheckBox* chkEndOfList() const { return chkEndOfList_; }
    TextFieldUndo* txtQueueSize() const { return txtQueueSize_; }
    QCheckBox* chkSupportUTF8() const { return chkSupportUTF8_; }
    AlertCanvas* cvsAlertUTF8() const { return cvsAlertUTF8_; }
    QLabel* lblSmallInfo(int index) const;
    ComboBoxUndo* cmbSMTPServer() const { return cmbSMTPServer_; }
    TextFieldUndo* txtSendLimit() const { return txtSendLimit_; }
    QLabel* Label1() const { return Label1_; }
    EnhancedPopup* popFilters() const { return popFilters_; }
    QLabel* txtFilterCount() const { return txtFilterCount_; }
    QPushButton* BevelButton1() const { return BevelButton1_; }
    QPushButton* BevelButton2() const { return BevelButton2_; }
    QPushButton* BevelButton3() const { return BevelButton3_; }
    ComboBoxUndo* cmbRequiredStatus() const { return cmbRequiredStatus_; }
    AlertCanvas* cvsAlert() const { return cvsAlert_; }
    QLabel* lblLastSent() const { return lblLastSent_; }
    QPushButton* btnSend() const { return btnSend_; }
    QTimer* TMRFilterCount() const { return TMRFilterCount_; }

    // Handlers (public so that the window and tests reach them as the
    // controls do).
    void tabSendMail_Change();
    void fieldChanged(); // the fields, popups and check boxes that only mark
    void txtSMTPPort_TextChange();
    void txtSMTPUsername_TextChange();
    void cmbSMTPServer_TextChanged();
    void chkEndOfList_Action();
    void cmbSMTPServer_Change(int row);
    void popFilters_Change();
    void BevelButton1_Action();
    void BevelButton2_Action();
    void BevelButton3_Action();
    void btnSend_Action();
    void TMRFilterCount_Action();
    // Starts counting the contacts of list that filter accepts, stopping a
    // count that still runs.
    void UpdateFilterContactCount(const filterCompareRef& filter, const ContactListRef& list);
    // The panel closes: a running count stops.
    void Event_Close();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void createAuthentication();
    void createFiltersAndLimits();
    void createAdvancedAndFooter();
    void connectHandlers();
    void place(QWidget* control, int page, int left, int top, int width, int height, int locks);
    QLabel* makeInfo(std::map<int, QLabel*>& set, const char* name, int index, const QString& text, int page, int left,
        int top, int width, int height, int locks, Qt::Alignment alignment, bool small, const char* colour, bool wrap);
    void showPage(int page);
    void markModified();
    // The SMTP account the fields name changed (by the user).
    void accountEdited();
    // The keyring key of the account the fields name (empty for none).
    QString accountKey() const;
    void stopCount();
    void fillFilterRows(const std::vector<filterCompareRef>& filters, const QString& selected);
    void centreSendButton();

    EdgeLocks* locks_ = nullptr;
    std::vector<QWidget*> pages_[3];
    std::vector<SystemMailAccount> accounts_;
    std::vector<filterCompareRef> filters_; // row i + 2 of popFilters
    QPointer<filterCounter> counter_;
    AccountPassword* password_ = nullptr;

    std::map<int, QLabel*> lblBigInfo_;
    std::map<int, QLabel*> lblSmallGreyInfo_;
    std::map<int, QLabel*> lblSmallInfo_;
    QTabWidget* tabSendMail_ = nullptr;
    TextFieldUndo* txtSMTPPort_ = nullptr;
    TextFieldUndo* txtSMTPUsername_ = nullptr;
    TextFieldUndo* txtSMTPPassword_ = nullptr;
    QComboBox* popSSLMode_ = nullptr;
    TextFieldUndo* txtFirstRecipient_ = nullptr;
    TextFieldUndo* txtFinalRecip_ = nullptr;
    QCheckBox* chkEndOfList_ = nullptr;
    TextFieldUndo* txtQueueSize_ = nullptr;
    QCheckBox* chkSupportUTF8_ = nullptr;
    AlertCanvas* cvsAlertUTF8_ = nullptr;
    ComboBoxUndo* cmbSMTPServer_ = nullptr;
    TextFieldUndo* txtSendLimit_ = nullptr;
    QLabel* Label1_ = nullptr;
    EnhancedPopup* popFilters_ = nullptr;
    QLabel* txtFilterCount_ = nullptr;
    QPushButton* BevelButton1_ = nullptr;
    QPushButton* BevelButton2_ = nullptr;
    QPushButton* BevelButton3_ = nullptr;
    ComboBoxUndo* cmbRequiredStatus_ = nullptr;
    AlertCanvas* cvsAlert_ = nullptr;
    QLabel* lblLastSent_ = nullptr;
    QPushButton* btnSend_ = nullptr;
    QTimer* TMRFilterCount_ = nullptr;
};

} // namespace qv
