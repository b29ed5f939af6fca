#pragma once

#include "framework/net/TimeOut.h"
#include "framework/net/TimeOutSocket.h"

#include <QStringList>

namespace qv
{

// Asks a web server for the version property list and compares the version
// it publishes with the running one. The outcome is one Finished(code):
//   0 not newer ("No new version"), 1 no URL or running version (raised
//   before CheckVersion returns), 2 socket failure, time-out or refused
//   address, 3 HTTP 404 or no "<?xml" in the page, 4 no version in the page,
//   5 newer ("New version found").
// ErrorMessage() holds the text of the last code. The page is not parsed as
// XML: values are found by their markers (a key, then the next "<string>").
//
// Only https addresses are asked, with the server's certificate verified;
// a redirect is not followed but read as the page it is. A server that does
// not answer within the time-outs ends the check with result 2.
class MacPADVersionCheckSocket : public TimeOutSocket
{
    Q_OBJECT
public:
    explicit MacPADVersionCheckSocket(QObject* parent = nullptr);

    // Milliseconds to connect, and of silence while the page is awaited.
    static constexpr int kConnectTimeoutMs = 10000;
    static constexpr int kInactivityTimeoutMs = 20000;

    void CheckVersion(const QString& url, const QString& currentVersion);
    QString NewVersion() const { return pNewVersion; }
    QString ReleaseNotes() const { return pReleaseNotes; }
    QString ErrorMessage() const { return pErrorMessage; }
    QString ProductPageURL() const { return pProductPageURL; }
    int DownloadURLCount() const { return int(pDownloadURLs.size()); }
    // From 0; empty for an index out of range.
    QString DownloadURL(int index) const;
    // The SHA-256 (hex) and Ed25519 signature (Base64) the list gives for the
    // download URL of the same index (keys productDownloadSHA256 and
    // productDownloadSignature, arrays in the order of the URLs); empty when
    // none.
    QString DownloadSHA256(int index) const;
    QString DownloadSignature(int index) const;
    // The download's size in bytes (key productDownloadSize, an array in the
    // order of the URLs); -1 when the list states none.
    qint64 DownloadSize(int index) const;

    static void splitVersion(const QString& version, QStringList& parts);
    static int getCharType(const QString& text);
    // True when the published version is newer than the running one.
    static bool compareVersion(const QString& published, const QString& running);
    static QString translateEntities(const QString& text);

    // Raises Finished(5) again (from a timer, on the main thread).
    void callFinishedSuccess();

signals:
    void Finished(int code);

protected:
    void returnError(int code, const QString& text);
    void Event_Error(int code) override;
    // Reads a page as the version list (the PageReceived handler).
    void readPage(int httpStatus, const QByteArray& content);

    QString pNewVersion;
    QString pCurrentVersion;
    QString pReleaseNotes;
    QString pErrorMessage;
    QString pProductPageURL;
    QStringList pDownloadURLs;
    QStringList pDownloadSHA256;
    QStringList pDownloadSignatures;
    QStringList pDownloadSizes;

private:
    bool finished_ = false;
};

} // namespace qv
