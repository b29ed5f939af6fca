/*
 * Builds and runs the single update-available window: Instance makes or reuses it, NewVersion
 * fills it with the offered version, the release notes and the download's address, checksum,
 * signature and size, and each of the three buttons ends it. Layout is done by hand in resizeEvent
 * from a 563 by 350 design, each control keeping its distances to the edges it is anchored to.
 * Install Update passes the stored details to the download window only when there is a writable
 * temporary folder, a download address, both checksum and signature, and the update services
 * accept the address. Every other path ends at the product page or at a dialog that says why.
 */
#include "update/WNDCheckNew.h"

#include "framework/Exceptions.h"
#include "settings/Preferences.h"
#include "ui/base/SingleWindow.h"
#include "update/CheckVersionStrings.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "update/WNDDownloadUpdate.h"
#include "update/cAppIconAnySize.h"
#include "util/FileCommands.h"
#include "util/gui/DesktopOpener.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

namespace qv
{

namespace
{
// The design size of the central area; anchor measures each control's shift or stretch as the
// difference between the current size and this one.
constexpr int kWidth = 563;
constexpr int kHeight = 350;

// Keeps a control's distances to the edges it is anchored to.
void anchor(QWidget* w, const QSize& size, int left, int top, int width, int height, bool right, bool bottom,
    bool stretchX, bool stretchY)
{
    // A control anchored to the right or bottom edge moves by the extra size unless it stretches,
    // in which case it grows by it instead. Example: at 663 wide, dw is 100, so PBGetUpdate (left
    // 425, right-anchored) moves to 525, while EditField1 (stretchX) stays at 105 and widens from
    // 438 to 538.
    const int dw = size.width() - kWidth, dh = size.height() - kHeight;
    w->setGeometry(left + (right && !stretchX ? dw : 0), top + (bottom && !stretchY ? dh : 0),
        width + (stretchX ? dw : 0), height + (stretchY ? dh : 0));
}

// The folder must be set, exist on disk and be writable; otherwise Install Update opens the
// product page instead.
bool writableFolder(const FolderItem& folder)
{
    return !folder.IsNil() && folder.Exists() && QFileInfo(folder.NativePath()).isWritable();
}
} // namespace

// The lambda that makes and shows a window is handed to SingleWindow, which decides whether an
// open one is reused instead.
WNDCheckNew* WNDCheckNew::Instance()
{
    return SingleWindow::OpenOrMake<WNDCheckNew>([] {
        auto* w = new WNDCheckNew();
        w->show();
        return w;
    });
}

WNDCheckNew* WNDCheckNew::OpenInstance() { return SingleWindow::Open<WNDCheckNew>(); }

// Registers with SingleWindow first so that Instance and OpenInstance can find this window; it can
// grow and be maximised but never becomes smaller than the design size.
WNDCheckNew::WNDCheckNew()
    : WindowMenuWindow(nullptr)
{
    SingleWindow::Register(this);
    setObjectName(QStringLiteral("WNDCheckNew"));
    setWindowTitle(CheckVersionStrings_kSoftwareUpdate());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);
    setCentralWidget(new QWidget(this));
    CreateControls();
}

// Removes any menu handlers registered for this window so that none outlives it.
WNDCheckNew::~WNDCheckNew() { RemoveMenuHandlers(this); }

void WNDCheckNew::CreateControls()
{
    QWidget* c = centralWidget();
    const QString name = updateServices().DisplayName();
    Canvas1 = new cAppIconAnySize(c);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    // The program's display name fills the ^0 placeholder of the heading.
    StaticText1 = new QLabel(ReplaceFirst(CheckVersionStrings_kNewVersionAvailable(), QStringLiteral("^0"), name), c);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    QFont bold = StaticText1->font();
    bold.setBold(true);
    StaticText1->setFont(bold);
    TxtINfo = new QLabel(c);
    TxtINfo->setObjectName(QStringLiteral("TxtINfo"));
    TxtINfo->setWordWrap(true);
    s1 = new QLabel(CheckVersionStrings_kReleaseNotes(), c);
    s1->setObjectName(QStringLiteral("s1"));
    s1->setFont(bold);
    EditField1 = new QPlainTextEdit(c);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setReadOnly(true);
    EditField1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Label1 = new QLabel(CheckVersionStrings_kNoDataLoss(), c);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: #FF0000"));
    PBSkipThisVersion = new QPushButton(CheckVersionStrings_kSkipThisVersion(), c);
    PBSkipThisVersion->setObjectName(QStringLiteral("PBSkipThisVersion"));
    PBRemindMeLater = new QPushButton(CheckVersionStrings_kRemindMeLater(), c);
    PBRemindMeLater->setObjectName(QStringLiteral("PBRemindMeLater"));
    PBGetUpdate = new QPushButton(CheckVersionStrings_kInstallUpdate(), c);
    PBGetUpdate->setObjectName(QStringLiteral("PBGetUpdate"));
    PBGetUpdate->setDefault(true);
    // Tab order: the creation order of the design.
    setTabOrder(PBGetUpdate, PBRemindMeLater);
    setTabOrder(PBRemindMeLater, PBSkipThisVersion);
    setTabOrder(PBSkipThisVersion, EditField1);
    connect(PBGetUpdate, &QPushButton::clicked, this, &WNDCheckNew::PBGetUpdate_Action);
    connect(PBRemindMeLater, &QPushButton::clicked, this, &WNDCheckNew::PBRemindMeLater_Action);
    connect(PBSkipThisVersion, &QPushButton::clicked, this, &WNDCheckNew::PBSkipThisVersion_Action);
    // Lays the controls out once before any real resize event; event is null here, so the base
    // class handler is skipped.
    resizeEvent(nullptr);
}

void WNDCheckNew::resizeEvent(QResizeEvent* event)
{
    if (event)
        WindowMenuWindow::resizeEvent(event);
    // A resize that arrives before CreateControls has run finds Canvas1 null and returns; Canvas1
    // is the first control made.
    if (!Canvas1)
        return;
    // Before the window is shown the central widget may have no size yet, so the design size is
    // used and every control lands in its design place.
    const QSize size = centralWidget()->size().isEmpty() ? QSize(kWidth, kHeight) : centralWidget()->size();
    anchor(Canvas1, size, 20, 14, 64, 64, false, false, false, false);
    anchor(StaticText1, size, 105, 14, 373, 18, true, false, true, false);
    anchor(TxtINfo, size, 105, 41, 438, 32, true, false, true, false);
    anchor(s1, size, 105, 78, 270, 20, false, false, false, false);
    anchor(EditField1, size, 105, 100, 438, 181, true, true, true, true);
    anchor(Label1, size, 105, 284, 438, 20, true, true, true, false);
    anchor(PBSkipThisVersion, size, 105, 309, 141, 20, false, true, false, false);
    anchor(PBRemindMeLater, size, 278, 310, 135, 20, true, true, false, false);
    anchor(PBGetUpdate, size, 425, 310, 118, 20, true, true, false, false);
    // No text is clipped: a button grows to its caption.
    for (QPushButton* b : { PBSkipThisVersion, PBRemindMeLater, PBGetUpdate }) {
        // The button keeps its bottom edge and grows upward when the style needs more than the
        // design's 20 pixels.
        const int needed = b->sizeHint().height();
        if (b->height() < needed)
            b->setGeometry(b->x(), b->y() + b->height() - needed, b->width(), needed);
    }
}

void WNDCheckNew::NewVersion(const QString& version, const QString& releaseNotes, const QString& productPage,
    const QString& downloadURL, bool force, const QString& sha256, const QString& signature, qint64 size)
{
    pNewVersion = version;
    // Rebuilt on every call, so a second offer names its own version.
    TxtINfo->setText(ReplaceFirst(ReplaceFirst(CheckVersionStrings_kWhichVersion(), QStringLiteral("^0"),
                                      updateServices().DisplayName() + QLatin1Char(' ') + version),
        QStringLiteral("^1"), updateServices().LongVersion()));
    // A forced update hides both ways of putting it off and the close button. Changing window
    // flags hides a Qt widget, so show() brings the window back.
    if (force) {
        PBRemindMeLater->hide();
        PBSkipThisVersion->hide();
        setWindowFlag(Qt::WindowCloseButtonHint, false);
        show();
    }
    EditField1->setPlainText(releaseNotes);
    // PBGetUpdate_Action and openProductPage read these fields, so NewVersion must run before
    // either button is used.
    pDownloadURL = downloadURL;
    pMoreInfo = productPage;
    pSha256 = sha256;
    pSignature = signature;
    pSize = size;
}

void WNDCheckNew::openProductPage()
{
    // An offer without a product page falls back to the default page from UpdateSettings.
    const QString page = pMoreInfo.isEmpty() ? UpdateSettings::DefaultProductPageURL() : pMoreInfo;
    DesktopOpener::Open(QUrl(page));
}

void WNDCheckNew::PBGetUpdate_Action()
{
    FolderItem temporary;
    try {
        temporary = FileCommands::TemporarySubfolder(QStringLiteral("Quillvane"));
    } catch (const RuntimeException&) {
        // If the temporary folder cannot be made, temporary is left nil, and writableFolder then
        // rejects it.
        temporary = FolderItem();
    }
    if (!writableFolder(temporary)) {
        // Here the product page opens, but this window stays open.
        openProductPage();
        return;
    }
    // Without a download the product page offers it.
    if (pDownloadURL.isEmpty()) {
        openProductPage();
        close();
        return;
    }
    // A download the list gives no checksum and signature for cannot be
    // verified, so it is never installed: the user is told why before the
    // product page is offered instead.
    if (pSha256.isEmpty() || pSignature.isEmpty()) {
        // Example: a checksum without a signature gives "no signature", and both missing gives "no
        // checksum and no signature".
        const QString missing = pSha256.isEmpty() && pSignature.isEmpty()
            ? QStringLiteral("no checksum and no signature")
            : pSignature.isEmpty() ? QStringLiteral("no signature")
                                   : QStringLiteral("no checksum");
        askDownloadOnline(QStringLiteral("The version list offers Quillvane ") + pNewVersion + QStringLiteral(" with ")
            + missing
            + QStringLiteral(" for its download, so Quillvane cannot make sure the download is the maker's own and "
                             "does not install it."));
        return;
    }
    // The update services decide whether downloads may come from this address; the download window
    // receives every stored detail, and this window closes.
    if (updateServices().OKToDownloadUpdate(pDownloadURL)) {
        WNDDownloadUpdate::Instance()->GetFile(pDownloadURL, pMoreInfo, pSha256, pSignature, pNewVersion, pSize);
        close();
        return;
    }
    // Only the server that published the version list is trusted to serve
    // its download: say so rather than closing without a word.
    const QUrl list(UpdateSettings::VersionListURL());
    // port(443) gives 443 when the list's address names no port, so a plain https list address
    // shows as its host followed by :443.
    const QString server = list.host() + QLatin1Char(':') + QString::number(list.port(443));
    askDownloadOnline(QStringLiteral("Quillvane downloads updates only over https from the server that published "
                                     "the version list (")
        + server + QStringLiteral("), but the list names another address for this one: ") + pDownloadURL);
}

void WNDCheckNew::askDownloadOnline(const QString& why)
{
    // The services show the dialog with this reason ahead of the general explanation and return
    // whether the user chose to go online; the window closes either way.
    const bool online = updateServices().AskDownloadOnline(CheckVersionStrings_kDownloadErrorMessage(),
        why + QStringLiteral("\n\n") + CheckVersionStrings_kDownloadErrorExplanation());
    if (online)
        openProductPage();
    close();
}

void WNDCheckNew::PBRemindMeLater_Action() { close(); }

void WNDCheckNew::PBSkipThisVersion_Action()
{
    // pNewVersion holds whatever NewVersion last stored, and it is empty if NewVersion was never
    // called.
    Preferences::SetVersionSkipped(pNewVersion);
    close();
}

} // namespace qv
