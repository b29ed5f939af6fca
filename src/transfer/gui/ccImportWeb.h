#pragma once

#include "framework/net/InternetHeaders.h"
#include "transfer/ImportDestinations.h"
#include "transfer/ImportRecordArray.h"
#include "ui/base/ContainerVRX.h"

#include <QByteArray>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qv
{

class HTTPSocketVRX;
class wndImport;

// The import window's page for the subscription web service. "Update
// Mailing List" runs three exchanges with the service for the list's short
// name and password (over https, verified), one after the other:
// 1. "gs": the users who subscribed through the list's form are imported
//    as new contacts ("Imported", or "Duplicate E-Mail");
// 2. "gu": the contacts of the users who unsubscribed are marked
//    "Unsubscribe";
// 3. "du": the service deletes the users it handed out; the window closes.
// Each import is ThreadImporter's, started 500 ms after its reply was
// parsed; the next exchange starts only when that import ran to its end
// (a stopped import ends the sequence, so nothing is deleted at the service
// that was not imported). A reply that arrives while an import runs is
// ignored.
//
// Replies are XML in the charset their Content-Type or XML declaration
// names (ISO-8859-1 when neither does). Each user's values go to the
// fields its own elements name (FirstName, LastName, email,
// dateSubscribed, cfield... in order for the custom fields 1 to 12; others
// are ignored), HTML entities decoded, CR, LF and NUL removed, each cut to
// what a contact's field holds (the user is told how many were cut).
// TextArea1 stays empty: a reply is parsed as received.
class ccImportWeb : public ContainerVRX
{
    Q_OBJECT
public:
    explicit ccImportWeb(QWidget* parent = nullptr);
    ~ccImportWeb() override;

    QPointer<wndImport> wParentImport;
    QString ShortListName;
    QString listPassword;
    // The users of the last list reply, each as the row the import reads:
    // its values in the columns below.
    ImportRecordArray xLoadedRecords;
    ImportDestinations::Array xFieldAssignedDestinations {};
    bool doUnsubscribe = false;
    int importStatus() const { return importStatus_; }

    // Columns of a user's row.
    static constexpr int kEmailColumn = 0;
    static constexpr int kFirstNameColumn = 1;
    static constexpr int kLastNameColumn = 2;
    static constexpr int kFirstCustomColumn = 3; // to 14
    static constexpr int kDateColumn = 15; // only present when the user has a date

    QPushButton* PushButton1() const { return PushButton1_; }
    QLabel* StaticText1() const { return StaticText1_; }
    HTTPSocketVRX* HTTPImporter() const { return HTTPImporter_; }
    QProgressBar* progWEBImport() const { return progWEBImport_; }
    QPushButton* btnCancel() const { return btnCancel_; }
    QTimer* Timer1() const { return Timer1_; }
    QPlainTextEdit* TextArea1() const { return TextArea1_; }
    QTimer* TMRCloseWin() const { return TMRCloseWin_; }

    void Initialize();
    // An import started from this page ended (completed: it ran to its end).
    void FinishedImport(bool completed);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PushButton1_Action();
    void HTTPImporter_PageReceived(
        const QString& url, int httpStatus, const InternetHeaders& headers, const QByteArray& content);
    void HTTPImporter_Error(int code);
    void btnCancel_Action();
    void Timer1_Action();
    void TMRCloseWin_Action();
    void GetUsers();
    void DeleteUsersFromList();
    void post(const QString& function, bool withPassword);
    void readListReply(const QString& text);

    QPushButton* PushButton1_ = nullptr;
    QLabel* StaticText1_ = nullptr;
    HTTPSocketVRX* HTTPImporter_ = nullptr;
    QProgressBar* progWEBImport_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QPlainTextEdit* TextArea1_ = nullptr;
    QTimer* TMRCloseWin_ = nullptr;
    int importStatus_ = 0;
};

} // namespace qv
