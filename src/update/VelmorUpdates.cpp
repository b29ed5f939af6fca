/*
 * Fetches the update feed over https, shows progress and outcome in every open Software Update
 * pane, and turns the feed into an outcome text. CheckFeed prepares the panes and starts the
 * request. The base socket's PageReceived and ReceiveProgress signals come back through
 * Event_PageReceived and Event_ReceiveProgress, and Event_Error reports failures. ParsePage
 * compares the feed's version with the running one and opens the update window for a newer one.
 * The outcome and check time are stored in the program's globals.
 */
#include "update/VelmorUpdates.h"

#include "framework/Date.h"
#include "model/XMLFiles.h"
#include "settings/modGlobals.h"
#include "ui/base/WindowList.h"
#include "update/SoftwareUpdatePane.h"
#include "update/UpdateServices.h"
#include "update/UpdateSettings.h"
#include "update/wndUpdateAvailable.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace qv
{

namespace
{
// The Software Update panes of the open windows (the preferences windows),
// front to back.
QList<SoftwareUpdatePane*> openPanes()
{
    QList<SoftwareUpdatePane*> panes;
    // Windows that are not a SoftwareUpdatePane are skipped by the dynamic_cast; the order is that
    // of WindowList::AllWindows.
    for (QWidget* w : WindowList::AllWindows())
        if (auto* pane = dynamic_cast<SoftwareUpdatePane*>(w))
            panes << pane;
    return panes;
}

// The end of a check in every pane: bar hidden, Check Now back, the outcome
// shown, and the time when the check brought one.
void showOutcome(const QString& outcome, const QString& checkedAt)
{
    for (SoftwareUpdatePane* pane : openPanes()) {
        pane->progUpdates()->hide();
        pane->btnUpdateCheck()->setEnabled(true);
        pane->lblLastThisCheck()->setText(outcome);
        // A null checkedAt, which errors pass, leaves the previous time on the label; the label is
        // shown again either way.
        if (!checkedAt.isNull())
            pane->lblLastChecked()->setText(checkedAt);
        pane->lblLastChecked()->show();
    }
}
} // namespace

VelmorUpdates::VelmorUpdates(QObject* parent)
    : HTTPSocketVRX(parent)
{
    // Timeouts and the page size limit are set on the base socket before any request is made.
    ConnectTimeoutMs = kConnectTimeoutMs;
    ReadTimeoutMs = kInactivityTimeoutMs;
    MaximumPageSize = kMaximumFeedBytes;
    connect(this, &HTTPSocketVRX::PageReceived, this,
        [this](
            const QString&, int, const InternetHeaders&, const QByteArray& content) { Event_PageReceived(content); });
    connect(this, &HTTPSocketVRX::ReceiveProgress, this,
        [this](qint64 received, qint64 total, const QByteArray&) { Event_ReceiveProgress(received, total); });
}

void VelmorUpdates::CheckFeed(const QString& url)
{
    for (SoftwareUpdatePane* pane : openPanes()) {
        pane->btnUpdateCheck()->setEnabled(false);
        pane->lblLastChecked()->hide();
        pane->progUpdates()->setRange(0, 100);
        pane->progUpdates()->setValue(0);
        pane->progUpdates()->show();
    }
    // StrictMode rejects malformed addresses; only a valid https address reaches the network.
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        // Only a verified connection may tell the program about updates.
        QPointer<VelmorUpdates> self(this);
        // The error is posted to the event loop rather than raised at once, so CheckFeed returns
        // first. The QPointer and WillBeDestroyed checks skip it when the object is gone or going.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->WillBeDestroyed())
                self->Event_Error(kInvalidRequestError);
        });
        return;
    }
    // The preference's extra certificate authorities are added to the request's trust before Get.
    AddCACertificates(UpdateSettings::ExtraCaCertificates());
    Get(url);
}

void VelmorUpdates::Event_Connected()
{
    // Reset on each connection so progress does not carry over from an earlier request.
    iTotalBytesReceived = 0;
    HTTPSocketVRX::Event_Connected();
}

void VelmorUpdates::Event_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes)
{
    // Clamped to the int32 range before storing. For example, 512 of 2048 bytes gives a bar value
    // of 25.
    iTotalBytesReceived = static_cast<int32_t>(std::min<qint64>(bytesReceived, INT32_MAX));
    for (SoftwareUpdatePane* pane : openPanes()) {
        QProgressBar* bar = pane->progUpdates();
        if (totalBytes <= 0) {
            // No length given: the bar only shows that something arrives.
            bar->setRange(0, 0);
            bar->setValue(0);
        } else {
            // With a known length, the value is a percentage within the 0 to 100 range that
            // CheckFeed set.
            bar->setValue(static_cast<int>(std::lround(double(iTotalBytesReceived) / double(totalBytes) * 100.0)));
        }
    }
}

void VelmorUpdates::Event_Error(int code)
{
    // The other side closing the connection after the page is no failure.
    if (code != kLostConnection) {
        // Only the first line of the error text goes into the stored message and the panes.
        const QString text = SocketErrorText(code);
        modGlobals::softwareUpdateLastMsg = QStringLiteral("Error: ") + text.section(QLatin1Char('\n'), 0, 0);
        showOutcome(modGlobals::softwareUpdateLastMsg, QString());
    }
    // The base class's handling runs for every code, lost connection included.
    HTTPSocketVRX::Event_Error(code);
}

void VelmorUpdates::Event_PageReceived(const QByteArray& content)
{
    // One time value feeds both the stored check time and the label text.
    const Date now = Date::Now();
    const QString outcome = ParsePage(content);
    modGlobals::softwareUpdateLastMsg = outcome;
    modGlobals::softwareUpdateLastCheck = now.TotalSeconds();
    showOutcome(outcome, now.ShortDate() + QLatin1Char(' ') + now.ShortTime());
}

QString VelmorUpdates::ParsePage(const QByteArray& content)
{
    QString outcome;
    const XMLData root = ParseXMLString(QString::fromUtf8(content), false);
    // The product element is looked up only in a parsed document, so an unparsable page and a
    // missing element give different outcomes.
    const XMLData product = root.Exists() ? root.GetXMLData(QStringLiteral("quillvane")) : XMLData();
    if (!root.Exists()) {
        outcome = kCouldNotParse();
    } else if (!product.Exists()) {
        outcome = kNotFound();
    } else {
        const QString running = updateServices().LongVersion();
        const QString version = product.GetRawString(QStringLiteral("version"), QString());
        const QString macpath = product.GetRawString(QStringLiteral("macpath"), QString());
        const QString releasenotes = product.GetRawString(QStringLiteral("releasenotes"), QString());
        // The branches take a positive result to mean the feed's version is newer, a negative one
        // older and zero equal.
        const int r = CompareVersionStrings(version, running);
        if (r == 0) {
            outcome = kNoUpdates();
        } else if (r < 0) {
            outcome = kNewerThanPosted();
        } else {
            const QString ignored = modGlobals::softwareUpdateIgnoreVersion;
            // The ignored version is matched without regard to case; showAllNotices still opens
            // the window for it.
            const bool remindedBefore = version.compare(ignored, Qt::CaseInsensitive) == 0;
            if (!remindedBefore || showAllNotices) {
                auto* w = new wndUpdateAvailable();
                w->lblCurrentVersion()->setText(w->lblCurrentVersion()->text().replace(QStringLiteral("^0"), version));
                w->downloadURL = macpath;
                w->foundVersion = version;
                // The do-not-remind box starts ticked when this version was ignored before.
                // assigningValues is held true during that preset and then restored to its former
                // value.
                const bool was = w->assigningValues;
                w->assigningValues = true;
                w->chkDoNotRemind()->setChecked(remindedBefore);
                w->assigningValues = was;
                // The release notes text goes into the page body unchanged, between fixed head and
                // body markup.
                const QString page = QStringLiteral("<html><head><title>Update Available</title>")
                    + QStringLiteral("<style type='text/css'>body {font-family:Verdana;font-size:11px;padding:0px;"
                                     "margin:10px;}</style>")
                    + QStringLiteral("</head><body bgcolor='#FFFFFF'>") + releasenotes
                    + QStringLiteral("</body></html>");
                // The notes are loaded only when the HTML view reports itself available; otherwise
                // the window appears without them.
                if (w->htmlReleaseNotes()->IsAvailable())
                    w->htmlReleaseNotes()->LoadTemporaryPageVRX(page);
                WindowList::BringToFront(w);
            }
            // The newer-version case returns here, before the showAllNotices message below, so
            // that message never reports an available update.
            return QStringLiteral("An update to version ") + version + QStringLiteral(" is available.");
        }
    }
    // With showAllNotices, the other outcomes are also shown in a message box.
    if (showAllNotices)
        ShowMessage(QStringLiteral("Software Update check has been run.\n\n") + outcome, false);
    return outcome;
}

} // namespace qv
