/*
 * Runs the update download window from the first byte to the relaunch. GetFile fetches the file
 * over https into a fresh private folder, hashing each chunk as it arrives and holding it to a
 * size limit; when the transfer completes, the digest and signature are checked against the
 * version list's values, and the version must be newer than the running one. A zip is checked and
 * unpacked on a ZipThread into a second private folder, which reports back through SendMessage; a
 * timer then calls the installer, and the one button becomes Install and Relaunch. Any other file
 * is kept and shown in its folder. Each failure goes through AskDownloadOnline, which sets
 * failed_, discards the download and closes; closing_ makes late callbacks return once the window
 * is closing.
 */
#include "update/WNDDownloadUpdate.h"

#include "framework/Exceptions.h"
#include "framework/net/TimeOut.h"
#include "framework/net/TimeOutSocket.h"
#include "ui/base/SingleWindow.h"
#include "update/CheckVersionStrings.h"
#include "update/MacPADVersionCheckSocket.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "update/UpdateSignature.h"
#include "update/cAppIconAnySize.h"
#include "util/FileCommands.h"
#include "util/ShowMessage.h"
#include "util/gui/DesktopOpener.h"
#include "zip/ZipArchive.h"
#include "zip/ZipThread.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace qv
{

namespace
{
// A fresh private folder (0700) inside the program's temporary folder.
std::unique_ptr<QTemporaryDir> privateFolder(const QString& kind)
{
    // Returns null if the program's temporary folder cannot be made or found, or if the new folder
    // cannot be created; every caller treats null as failure.
    FolderItem base;
    try {
        base = FileCommands::TemporarySubfolder(QStringLiteral("Quillvane"));
    } catch (const RuntimeException&) {
        return nullptr;
    }
    if (base.IsNil() || !base.Exists())
        return nullptr;
    // QTemporaryDir replaces the XXXXXX with random characters and, by default, removes the folder
    // and its contents when it is destroyed.
    auto dir = std::make_unique<QTemporaryDir>(base.NativePath() + QLatin1Char('/') + kind + QStringLiteral("-XXXXXX"));
    if (!dir->isValid())
        return nullptr;
    return dir;
}
} // namespace

WNDDownloadUpdate* WNDDownloadUpdate::Instance()
{
    return SingleWindow::OpenOrMake<WNDDownloadUpdate>([] {
        auto* w = new WNDDownloadUpdate();
        w->show();
        return w;
    });
}

WNDDownloadUpdate* WNDDownloadUpdate::OpenInstance() { return SingleWindow::Open<WNDDownloadUpdate>(); }

WNDDownloadUpdate::WNDDownloadUpdate()
    : WindowMenuWindow(nullptr)
{
    SingleWindow::Register(this);
    setObjectName(QStringLiteral("WNDDownloadUpdate"));
    setWindowTitle(ReplaceFirst(CheckVersionStrings_kUpdatingApp(), QStringLiteral("^0"), QStringLiteral("Quillvane")));
    // Without a close button, the window ends only through its own button or through the code's
    // close() calls.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint);
    setCentralWidget(new QWidget(this));
    CreateControls();
    layoutControls();
    // Installing starts 100 ms after the unpacking reports success, so it runs from the event loop
    // and not inside the SendMessage call.
    TMRDoUpdate.setSingleShot(true);
    TMRDoUpdate.setInterval(100);
    connect(&TMRDoUpdate, &QTimer::timeout, this, &WNDDownloadUpdate::TMRDoUpdate_Action);
    // deadline_ bounds the whole transfer, and running out is handled like the socket's own
    // time-out.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &WNDDownloadUpdate::HTTPGetFile_TimedOut);
    AddMenuHandler(this, QStringLiteral("WindowMinimize"), [this](int) { return _WindowMinimize_Action(); });
    AddMenuHandler(this, QStringLiteral("WindowZoom"), [this](int) { return _WindowZoom_Action(); });
    AddMenuHandler(this, QStringLiteral("WindowNextWindow"), [this](int) { return _WindowNextWindow_Action(); });
}

WNDDownloadUpdate::~WNDDownloadUpdate()
{
    // closing_ is set first, so any handler reached while the socket and thread are torn down
    // returns at once.
    closing_ = true;
    endSocket();
    zipThread_.reset(); // stops the unpacking; nothing is posted after
    RemoveMenuHandlers(this);
}

void WNDDownloadUpdate::CreateControls()
{
    QWidget* c = centralWidget();
    cAppIcon1 = new cAppIconAnySize(c);
    cAppIcon1->setGeometry(20, 14, 64, 64);
    PBTransfer = new QProgressBar(c);
    PBTransfer->setObjectName(QStringLiteral("PBTransfer"));
    PBTransfer->setGeometry(113, 39, 246, 20);
    PBTransfer->setRange(0, 100);
    PBTransfer->setValue(0);
    PBTransfer->setTextVisible(false);
    TXTLabel = new QLabel(CheckVersionStrings_kDownloadingUpdate(), c);
    TXTLabel->setObjectName(QStringLiteral("TXTLabel"));
    QFont bold = TXTLabel->font();
    bold.setBold(true);
    TXTLabel->setFont(bold);
    TXTLabel->setGeometry(113, 14, 246, 20);
    PBMainButton = new QPushButton(CheckVersionStrings_kcancel(), c);
    PBMainButton->setObjectName(QStringLiteral("PBMainButton"));
    PBMainButton->setAutoDefault(false);
    PBMainButton->setGeometry(279, 71, 80, std::max(20, PBMainButton->sizeHint().height()));
    PBMainButton->setShortcut(QKeySequence(Qt::Key_Escape));
    txtTransfer = new QLabel(QStringLiteral("0b of 0b"), c);
    txtTransfer->setObjectName(QStringLiteral("txtTransfer"));
    txtTransfer->setGeometry(113, 71, 154, 20);
    // Where a download that is installed by hand was kept: selectable and
    // scrollable, however long the path.
    txtDownloadPath = new QLineEdit(c);
    txtDownloadPath->setObjectName(QStringLiteral("txtDownloadPath"));
    txtDownloadPath->setReadOnly(true);
    txtDownloadPath->hide();
    setTabOrder(PBTransfer, PBMainButton);
    setTabOrder(PBMainButton, txtDownloadPath);
    connect(PBMainButton, &QPushButton::clicked, this, &WNDDownloadUpdate::PBMainButton_Action);
}

void WNDDownloadUpdate::layoutControls()
{
    // The design's places (the byte count beside the button) while the texts
    // fit them; a longer text wraps across the window's width, the button
    // goes below it, and the window grows to hold both.
    constexpr int kLeft = 113;
    constexpr int kWidth = 246;
    constexpr int kRight = kLeft + kWidth;
    TXTLabel->setWordWrap(true);
    TXTLabel->setGeometry(kLeft, 14, kWidth, std::max(20, TXTLabel->heightForWidth(kWidth)));
    PBTransfer->setGeometry(kLeft, TXTLabel->y() + TXTLabel->height() + 5, kWidth, 20);
    const int row = PBTransfer->y() + PBTransfer->height() + 12;
    // Install and Relaunch is given a wider design width of 165 pixels, and the other roles get
    // 80.
    const int designWidth = buttonRole_ == ButtonRole::InstallAndRelaunch ? 165 : 80;
    const int buttonWidth = std::max(designWidth, PBMainButton->sizeHint().width());
    const int buttonHeight = std::max(20, PBMainButton->sizeHint().height());
    const bool pathShown = !txtDownloadPath->isHidden();
    int buttonTop = row;
    int next = row; // the top of the first free row
    if (!txtTransfer->isHidden()) {
        // The room left of the button, with a 12-pixel gap. Example: an 80-pixel button leaves 359
        // - 80 - 12 - 113 = 154, the byte count's design width.
        const int beside = kRight - buttonWidth - 12 - kLeft;
        txtTransfer->setWordWrap(false);
        // While the download path is shown, the text always wraps across the full width, so the
        // path gets its own row below it.
        if (!pathShown && txtTransfer->sizeHint().width() <= beside) {
            txtTransfer->setGeometry(kLeft, row, beside, 20);
        } else {
            txtTransfer->setWordWrap(true);
            txtTransfer->setGeometry(kLeft, row, kWidth, std::max(20, txtTransfer->heightForWidth(kWidth)));
            next = txtTransfer->y() + txtTransfer->height() + 8;
            buttonTop = next;
        }
    }
    if (pathShown) {
        txtDownloadPath->setGeometry(kLeft, next, kWidth, txtDownloadPath->sizeHint().height());
        buttonTop = txtDownloadPath->y() + txtDownloadPath->height() + 8;
    }
    PBMainButton->setGeometry(kRight - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    // The window is fixed at 379 wide, its design height of 111 is kept as a minimum, and a menu
    // bar's height is added when there is one.
    const int height = std::max(111, buttonTop + buttonHeight + 20);
    centralWidget()->setFixedSize(379, height);
    setFixedSize(379, height + (menuWidget() ? menuWidget()->sizeHint().height() : 0));
}

QString WNDDownloadUpdate::DownloadFileName(const QString& url)
{
    // The file is named after the display name and the Download string, never after the server's
    // path, and keeps only an extension of one to nine ASCII letters or digits. Example: a path
    // ending in Quillvane-2.zip gives "<name> Download.zip", a.tar.gz keeps only gz, and an
    // extension with other characters is dropped.
    static const QRegularExpression kExtension(QStringLiteral("^[A-Za-z0-9]{1,9}$"));
    const QString path = QUrl(url).path();
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : last.mid(dot + 1);
    QString name = updateServices().DisplayName() + QLatin1Char(' ') + CheckVersionStrings_kDownload();
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (kExtension.match(extension).hasMatch())
        name += QLatin1Char('.') + extension;
    return name;
}

void WNDDownloadUpdate::GetFile(const QString& url, const QString& pageURL, const QString& sha256,
    const QString& signature, const QString& version, qint64 expectedSize)
{
    // pageURL is stored as downloadURL, the page that AskDownloadOnline opens; the file's own
    // address goes only to the socket.
    downloadURL = pageURL;
    sha256_ = sha256;
    signature_ = signature;
    version_ = version;
    expectedSize_ = expectedSize;
    // An empty address stores the details and starts nothing.
    if (url.isEmpty())
        return;
    // Any earlier socket, unpacking and folder are discarded first, and the digest and byte count
    // start again from zero.
    discardDownload();
    hash_.reset();
    received_ = 0;
    downloadDir_ = privateFolder(QStringLiteral("download"));
    if (!downloadDir_) {
        AskDownloadOnline(QStringLiteral("Could not find downloaded file."));
        return;
    }
    downloadedFile_ = FolderItem(downloadDir_->filePath(DownloadFileName(url)));
    socket_ = new TimeOutSocket(this);
    socket_->ReadTimeoutMs = kInactivityTimeoutMs;
    socket_->AddCACertificates(UpdateSettings::ExtraCaCertificates());
    connect(socket_, &HTTPSocketVRX::HeadersReceived, this, [this](const InternetHeaders& headers, int status) {
        bool stated = false;
        // Content-Length is passed on only when it parses as a number; otherwise -1 marks it as
        // not stated.
        const qint64 length = headers.Value(QStringLiteral("Content-Length")).toLongLong(&stated);
        HTTPGetFile_HeadersReceived(status, stated ? length : -1);
    });
    connect(socket_, &HTTPSocketVRX::ReceiveProgress, this, &WNDDownloadUpdate::HTTPGetFile_ReceiveProgress);
    connect(socket_, &HTTPSocketVRX::DownloadComplete, this,
        [this](const QString&, int status, const InternetHeaders&, const QString& file) {
            HTTPGetFile_DownloadComplete(status, file);
        });
    connect(socket_, &HTTPSocketVRX::PageReceived, this,
        [this](const QString&, int status, const InternetHeaders&, const QByteArray&) {
            // A body that arrives as a page rather than a file reaches the completion handler with
            // no file name, and that handler counts it as a failure.
            HTTPGetFile_DownloadComplete(status, QString());
        });
    connect(socket_, &TimeOutSocket::TimedOut, this, &WNDDownloadUpdate::HTTPGetFile_TimedOut);
    connect(socket_, &HTTPSocketVRX::Error, this, &WNDDownloadUpdate::HTTPGetFile_Error);
    // The scheme is checked before any request is made; AskDownloadOnline then ends the socket
    // that was just created.
    if (QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        AskDownloadOnline(QStringLiteral("The update is only downloaded over https."));
        return;
    }
    // deadline_ runs from the request to completion, while the connection and the silence between
    // chunks have their own time-outs on the socket.
    deadline_.start(DownloadDeadlineMs);
    socket_->Get(url, downloadedFile_.NativePath(), kConnectTimeoutMs);
}

void WNDDownloadUpdate::endSocket()
{
    // endSocket can be called when no socket exists: it stops the deadline and returns, leaving
    // socket_ null.
    deadline_.stop();
    if (!socket_)
        return;
    socket_->CloseVRX();
    // deleteLater is used because this often runs inside the socket's own signal handlers.
    socket_->deleteLater();
    socket_ = nullptr;
}

void WNDDownloadUpdate::discardDownload()
{
    endSocket();
    if (zipThread_)
        zipThread_->Abort();
    // The folder goes with all it holds: a partial or refused download. (The
    // entries unpacked so far go with the window, once its unpacking has
    // stopped.)
    downloadDir_.reset();
}

qint64 WNDDownloadUpdate::sizeLimit() const
{
    // A size stated in the list caps the download, never above MaximumDownloadBytes. Example: a
    // stated 30 MB limits it to 30 MB when the maximum is larger, and -1 or 0 leaves the maximum
    // in force.
    return expectedSize_ > 0 ? std::min(expectedSize_, MaximumDownloadBytes) : MaximumDownloadBytes;
}

void WNDDownloadUpdate::HTTPGetFile_HeadersReceived(int status, qint64 stated)
{
    if (closing_)
        return;
    // A body starts here: what is hashed is what the file receives.
    hash_.reset();
    received_ = 0;
    // Only a successful status is held to the limit here; a length of -1 never exceeds it, and
    // then the running count in ReceiveProgress enforces the limit.
    if (status >= 200 && status < 300 && stated > sizeLimit())
        AskDownloadOnline(QStringLiteral("The download is larger (") + FileCommands::FormatByteSize(double(stated))
            + QStringLiteral(") than an update of Quillvane can be (")
            + FileCommands::FormatByteSize(double(sizeLimit())) + QStringLiteral(")."));
}

void WNDDownloadUpdate::HTTPGetFile_ReceiveProgress(qint64 received, qint64 total, const QByteArray& data)
{
    if (closing_ || failed_)
        return;
    // Each chunk is hashed as it arrives, so the digest covers exactly the bytes counted in
    // received_.
    hash_.addData(data);
    received_ += data.size();
    if (received_ > sizeLimit()) {
        AskDownloadOnline(QStringLiteral("The download grew larger than an update of Quillvane can be (")
            + FileCommands::FormatByteSize(double(sizeLimit())) + QStringLiteral(")."));
        return;
    }
    // The bar counts in KiB so that large files stay in range.
    PBTransfer->setMaximum(total > 0 ? int(std::min<qint64>(total / 1024 + 1, INT_MAX)) : 0);
    // Example: 3,000,000 of 10,000,000 bytes shows 2929 of 9766. A total of 0 or less sets the
    // maximum to 0, which turns the bar into a busy indicator.
    PBTransfer->setValue(total > 0 ? int(std::min<qint64>(received / 1024, INT_MAX)) : 0);
    txtTransfer->setText(FileCommands::FormatByteSize(double(received)) + QLatin1Char(' ') + CheckVersionStrings_kOf()
        + QLatin1Char(' ') + FileCommands::FormatByteSize(double(std::max<qint64>(total, received))));
}

void WNDDownloadUpdate::HTTPGetFile_TimedOut()
{
    if (closing_ || failed_)
        return;
    // A time-out shows its own message, not the offer to go online; failed_ is set first so that
    // later callbacks are ignored.
    failed_ = true;
    discardDownload();
    ShowMessage(CheckVersionStrings_kTimoutWhileDownloading());
    close();
}

void WNDDownloadUpdate::HTTPGetFile_Error(int code)
{
    if (closing_)
        return;
    // The socket's message is read before endSocket gives up the socket.
    const QString text = socket_ ? socket_->LastErrorMessage() : QString();
    endSocket();
    AskDownloadOnline(text.isEmpty() ? QStringLiteral("Socket error ") + QString::number(code) : text);
}

void WNDDownloadUpdate::HTTPGetFile_DownloadComplete(int status, const QString& file)
{
    if (closing_)
        return;
    endSocket();
    // Anything but a 2xx status with an existing file is a failure, and that includes a body
    // delivered as a page.
    if (status < 200 || status >= 300 || file.isEmpty() || !QFileInfo::exists(file)) {
        AskDownloadOnline(QStringLiteral("The server answered ") + QString::number(status) + QLatin1Char('.'));
        return;
    }
    PBTransfer->setMaximum(1);
    PBTransfer->setValue(1);
    // Nothing is opened, unpacked or shown before it verifies. The digest
    // was taken while the file arrived.
    QString why;
    // VerifyDigest checks the streamed digest against this version's listed checksum and
    // signature, and fills why when it fails.
    if (!UpdateSignature::VerifyDigest(hash_.result(), version_, sha256_, signature_, &why)) {
        AskDownloadOnline(QStringLiteral("The download could not be verified. ") + why);
        return;
    }
    // A verified download is still refused unless compareVersion finds it newer than the running
    // version.
    if (!MacPADVersionCheckSocket::compareVersion(version_, updateServices().LongVersion())) {
        AskDownloadOnline(QStringLiteral("The download is Quillvane ") + version_
            + QStringLiteral(", which is not newer than the running version ") + updateServices().LongVersion()
            + QLatin1Char('.'));
        return;
    }
    const QString extension = QFileInfo(file).suffix().toLower();
    // Only a zip is unpacked, and only when UpdateInstaller says the installed folder can be
    // replaced; otherwise the verified file is kept so it can be installed by hand.
    if (extension == QLatin1String("zip")) {
        const FolderItem installed = updateServices().ApplicationFolder();
        if (installed.IsNil() || !UpdateInstaller::CanReplace(installed.NativePath(), &why)) {
            offerDownloadFolder(installed.IsNil() ? QStringLiteral("The installed program was not found.") : why);
            return;
        }
        TXTLabel->setText(CheckVersionStrings_kExtractingUpdate());
        // A range of 0 to 0 keeps the bar busy until the thread reports progress.
        PBTransfer->setRange(0, 0);
        UnZip(downloadedFile_);
        return;
    }
    // A disk image or anything else: shown in its folder, never opened.
    downloadDir_->setAutoRemove(false);
    // Auto-removal was turned off just before, so the revealed file outlives this window.
    DesktopOpener::Reveal(downloadedFile_.NativePath());
    close();
}

void WNDDownloadUpdate::offerDownloadFolder(const QString& reason)
{
    // Keeps the download folder, then turns the window into a notice showing the path and a Show
    // Download button; layoutControls makes room for the wrapped text and the path.
    downloadDir_->setAutoRemove(false);
    TXTLabel->setText(QStringLiteral("The update is downloaded and verified"));
    txtTransfer->setText(reason + QStringLiteral(" Install it by hand from the download, kept here:"));
    txtDownloadPath->setText(downloadedFile_.NativePath());
    txtDownloadPath->setCursorPosition(0);
    txtDownloadPath->show();
    PBMainButton->setText(QStringLiteral("Show Download"));
    buttonRole_ = ButtonRole::ShowDownload;
    layoutControls();
}

void WNDDownloadUpdate::UnZip(const FolderItem& file)
{
    auto archive = std::make_shared<ZipArchive>();
    // The archive is shared, so the thread can keep using it after UnZip returns.
    if (!archive->Open(file, false, ZipArchive::EncodedAsUnicode(), false, false)) {
        AskDownloadOnline(QStringLiteral("Could not open compressed file."));
        return;
    }
    QString why;
    // An empty result from CheckArchive means the archive is refused, and why holds the reason.
    if (UpdateInstaller::CheckArchive(*archive, &why).isEmpty()) {
        archive->Close();
        AskDownloadOnline(why);
        return;
    }
    unpackDir_ = privateFolder(QStringLiteral("unpack"));
    if (!unpackDir_) {
        archive->Close();
        AskDownloadOnline(QStringLiteral("Could not find uncompressed file."));
        return;
    }
    zipThread_ = std::make_unique<ZipThread>();
    // The thread reports to this window through SendMessage, and resetting zipThread_ stops it.
    zipThread_->Decompress(archive, FolderItem(unpackDir_->path()), false, this);
}

bool WNDDownloadUpdate::SendMessage(const QString& name, const QVariant& value)
{
    if (closing_)
        return false;
    // Thread reports are matched by name without regard to case. Uncompressed stores the result
    // and starts the install timer, both error names fail the update, and progress moves the bar
    // in KiB as the download did; every call returns false.
    if (name.compare(QLatin1String("Uncompressed"), Qt::CaseInsensitive) == 0) {
        finalFile_ = value.value<FolderItem>();
        TMRDoUpdate.start();
        raise();
    } else if (name.compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0) {
        AskDownloadOnline(QStringLiteral("An error occurred while unzipping the file. "));
    } else if (name.compare(QLatin1String("ZipThread_Error"), Qt::CaseInsensitive) == 0) {
        AskDownloadOnline(value.toString());
    } else if (name.compare(QLatin1String("ZipThread_Progress"), Qt::CaseInsensitive) == 0) {
        const QVariantMap progress = value.toMap();
        const qint64 total = progress.value(QStringLiteral("mTotalBytes")).toLongLong();
        const qint64 done = progress.value(QStringLiteral("mTotalFinished")).toLongLong();
        PBTransfer->setRange(0, total > 0 ? int(std::min<qint64>(total / 1024 + 1, INT_MAX)) : 0);
        PBTransfer->setValue(int(std::min<qint64>(done / 1024, INT_MAX)));
        TXTLabel->setText(QStringLiteral("Uncompressing"));
    }
    return false;
}

void WNDDownloadUpdate::TMRDoUpdate_Action()
{
    // Runs once, 100 ms after the unpacking ends, and failed_ stops it if an error arrived in the
    // meantime.
    if (closing_ || failed_)
        return;
    PBTransfer->setRange(0, 1);
    PBTransfer->setValue(1);
    const FolderItem installed = updateServices().ApplicationFolder();
    QString why;
    // The unpacked item and the installed folder go to UpdateInstaller::Install; a missing item or
    // folder fails before it is called.
    if (finalFile_.IsNil() || installed.IsNil()
        || !UpdateInstaller::Install(finalFile_.NativePath(), installed.NativePath(), &why)) {
        AskDownloadOnline(why.isEmpty() ? QStringLiteral("Could not find uncompressed file.") : why);
        return;
    }
    TXTLabel->setText(CheckVersionStrings_kReadytoInstall());
    PBMainButton->setText(CheckVersionStrings_kinstallandRelaunch());
    PBMainButton->setDefault(true);
    // The Escape shortcut that served Cancel is cleared, so Escape cannot set off the relaunch.
    PBMainButton->setShortcut(QKeySequence());
    buttonRole_ = ButtonRole::InstallAndRelaunch;
    txtTransfer->hide();
    layoutControls();
    PBMainButton->setFocus(Qt::OtherFocusReason);
}

void WNDDownloadUpdate::PBMainButton_Action()
{
    switch (buttonRole_) {
    case ButtonRole::Cancel:
        // Cancel stops the transfer and the unpacking without the failure dialog.
        endSocket();
        if (zipThread_)
            zipThread_->Abort();
        close();
        break;
    case ButtonRole::ShowDownload:
        // Where the desktop cannot show the folder, the user is told, with
        // the path.
        DesktopOpener::Reveal(downloadedFile_.NativePath());
        close();
        break;
    case ButtonRole::InstallAndRelaunch:
        // The button is hidden so it cannot be pressed twice, and quitting is left to the update
        // services.
        PBMainButton->hide();
        updateServices().Quit();
        break;
    }
}

void WNDDownloadUpdate::AskDownloadOnline(const QString& text)
{
    // Only the first failure is reported: later ones find failed_ set and return, so the user sees
    // one dialog. The page offered is the product page from the offer, or the default page when
    // there is none.
    if (closing_ || failed_)
        return;
    failed_ = true;
    discardDownload();
    const bool online = updateServices().AskDownloadOnline(CheckVersionStrings_kDownloadErrorMessage(),
        CheckVersionStrings_kDownloadErrorExplanation() + QStringLiteral("\n\n") + text);
    if (online)
        DesktopOpener::Open(QUrl(downloadURL.isEmpty() ? UpdateSettings::DefaultProductPageURL() : downloadURL));
    close();
}

void WNDDownloadUpdate::closeEvent(QCloseEvent* event)
{
    // Every close, whether by the user or by the code, sets closing_ and stops the socket and the
    // unpacking, so queued callbacks return without touching the window.
    closing_ = true;
    endSocket();
    if (zipThread_)
        zipThread_->Abort();
    WindowMenuWindow::closeEvent(event);
}

} // namespace qv
