#pragma once

#include "framework/net/HTTPSocketVRX.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace qv
{

// The client of the XML update feed, a second way to learn of a newer
// version beside the version list. A feed page names the offered version
// under a "quillvane" element of its root (version, minimumSystemVersion,
// macpath, winpath, releasenotes). Each page received is judged against the
// running version; the outcome text and the time of the check go into the
// settings softwareUpdateLastMsg and softwareUpdateLastCheck, and into the
// Software Update pane of every open preferences window, whose progress bar
// follows the page while it arrives. A newer version the user has not asked
// to be left alone about opens the update-available window with the feed's
// release notes.
//
// The program makes one client at start-up and keeps it; it holds no feed
// address, so nothing asks a feed unless CheckFeed is called. CheckFeed
// accepts https addresses only, verified (see HTTPSocketVRX), with time-outs
// for the connection and for silence while the page is awaited.
class VelmorUpdates : public HTTPSocketVRX
{
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kInactivityTimeoutMs = 20000;
    // A feed page is a few kilobytes; anything far larger is no feed.
    static constexpr qint64 kMaximumFeedBytes = 4 * 1024 * 1024;

    explicit VelmorUpdates(QObject* parent = nullptr);

    // Every outcome but an offered update is also shown in a message box.
    bool showAllNotices = false;

    // Asks the feed at url. In every open preferences window the progress
    // bar shows and Check Now is disabled until the check ends. An address
    // that is not https ends the check at once as a failure.
    void CheckFeed(const QString& url);

    // Judges one feed page: opens the update-available window when it offers
    // an update to be shown, shows the message box showAllNotices asks for,
    // and returns the outcome text.
    QString ParsePage(const QByteArray& content);

    // The outcome texts.
    static QString kCouldNotParse() { return QStringLiteral("Software Update XML could not be parsed."); }
    static QString kNotFound() { return QStringLiteral("Software not found in Software Update XML feed."); }
    static QString kNoUpdates() { return QStringLiteral("No new software updates were available."); }
    static QString kNewerThanPosted() { return QStringLiteral("This copy is newer than posted on our site!"); }

protected:
    void Event_Connected() override;
    void Event_Error(int code) override;
    void Event_PageReceived(const QByteArray& content);
    void Event_ReceiveProgress(qint64 bytesReceived, qint64 totalBytes);

private:
    int32_t iTotalBytesReceived = 0;
};

} // namespace qv
