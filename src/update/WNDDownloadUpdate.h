#pragma once

#include "framework/FolderItem.h"
#include "ui/base/WindowMenuWindow.h"
#include "zip/messenger.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTemporaryDir;

namespace qv
{

class TimeOutSocket;
class ZipThread;
class cAppIconAnySize;

// The update download window: fetches the update over verified https into
// a private temporary folder, showing the bytes received and hashing them as
// they arrive, checks it against the version list's SHA-256 and the
// signature over product, version and digest (UpdateSignature), refuses a
// version not newer than the running one, and then, for a ZIP archive,
// unpacks it (read-only, every entry inside its top folder) and puts it in
// place of the installed program. A disk image or any other file is only
// shown in its folder: nothing downloaded is ever run. Where the installed
// program is not the user's to replace (not a folder of the program's own
// installation, see UpdateInstaller::CanReplace, or not writable), the
// window says why, gives the verified download's full path and offers to
// show it in the file manager.
//
// A download is refused once it grows past the size the list states, or
// past MaximumDownloadBytes, and ends when it has not finished within
// DownloadDeadlineMs. Every failure removes what was downloaded and ends in
// one AskDownloadOnline dialog (the time-outs: one message box), which
// offers the product page; nothing reaches the window once it has closed.
class WNDDownloadUpdate : public WindowMenuWindow, public messenger
{
    Q_OBJECT
public:
    static WNDDownloadUpdate* Instance();
    static WNDDownloadUpdate* OpenInstance();
    ~WNDDownloadUpdate() override;

    // Inactivity allowed while downloading, and to connect.
    static constexpr int kConnectTimeoutMs = 15000;
    static constexpr int kInactivityTimeoutMs = 30000;
    // The whole download, however it trickles in.
    static constexpr int kDownloadDeadlineMs = 30 * 60 * 1000;
    // No update comes near this; a list may state a smaller size.
    static constexpr qint64 kMaximumDownloadBytes = 512LL * 1024 * 1024;
    qint64 MaximumDownloadBytes = kMaximumDownloadBytes;
    int DownloadDeadlineMs = kDownloadDeadlineMs;

    // Downloads url (its SHA-256, signature and version as the list gives
    // them; expectedSize the list's size in bytes, -1 when it states none);
    // pageURL is the product page offered on failure.
    void GetFile(const QString& url, const QString& pageURL, const QString& sha256, const QString& signature,
        const QString& version, qint64 expectedSize = -1);
    void UnZip(const FolderItem& file);
    bool SendMessage(const QString& name, const QVariant& value) override;
    void TMRDoUpdate_Action();
    void PBMainButton_Action();

    // The download's file name for a URL: "<display name> Download.<ext>",
    // ext the extension of the URL path's last segment when it is 1 to 9
    // letters or digits, else no extension.
    static QString DownloadFileName(const QString& url);

    QProgressBar* PBTransfer = nullptr;
    QLabel* TXTLabel = nullptr;
    QPushButton* PBMainButton = nullptr;
    QLabel* txtTransfer = nullptr;
    // The full path of a download left to be installed by hand.
    QLineEdit* txtDownloadPath = nullptr;
    cAppIconAnySize* cAppIcon1 = nullptr;
    // The socket of the running download; null when none.
    TimeOutSocket* HTTPGetFile() const { return socket_; }
    FolderItem DownloadedFile() const { return downloadedFile_; }
    FolderItem FinalFile() const { return finalFile_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    WNDDownloadUpdate();
    void CreateControls();
    void AskDownloadOnline(const QString& text);
    void HTTPGetFile_HeadersReceived(int status, qint64 stated);
    void HTTPGetFile_ReceiveProgress(qint64 received, qint64 total, const QByteArray& data);
    void HTTPGetFile_DownloadComplete(int status, const QString& file);
    void HTTPGetFile_TimedOut();
    void HTTPGetFile_Error(int code);
    void offerDownloadFolder(const QString& reason);
    void endSocket();
    // Ends the download and removes whatever was downloaded.
    void discardDownload();
    qint64 sizeLimit() const;
    // Places the labels, wrapped to their width, and the button below them,
    // and fits the window's height to them.
    void layoutControls();

    enum class ButtonRole { Cancel, InstallAndRelaunch, ShowDownload };
    ButtonRole buttonRole_ = ButtonRole::Cancel;
    TimeOutSocket* socket_ = nullptr;
    std::unique_ptr<QTemporaryDir> downloadDir_;
    std::unique_ptr<QTemporaryDir> unpackDir_;
    std::unique_ptr<ZipThread> zipThread_;
    FolderItem downloadedFile_;
    FolderItem finalFile_;
    QString downloadURL; // the product page
    QString sha256_;
    QString signature_;
    QString version_;
    qint64 expectedSize_ = -1;
    QCryptographicHash hash_ { QCryptographicHash::Sha256 };
    qint64 received_ = 0;
    QTimer TMRDoUpdate;
    QTimer deadline_;
    bool failed_ = false; // one failure, one message
    bool closing_ = false;
};

} // namespace qv
