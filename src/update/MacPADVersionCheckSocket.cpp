/*
 * Fetches a version property list over https, pulls values out of its raw text by searching for
 * key markers, and decides whether the published version is newer than the running one.
 * CheckVersion resets the per-check state, validates its input and calls Get. The page comes back
 * through PageReceived into readPage, which extracts the version, notes, product page and four
 * download arrays, then runs compareVersion. Every ending goes through returnError: bad input,
 * socket error, time-out, a bad page or a real result. returnError stores the message, closes the
 * socket and emits Finished at most once per check.
 */
#include "update/MacPADVersionCheckSocket.h"

#include "update/CheckVersionStrings.h"
#include "update/UpdateSettings.h"

#include <QUrl>

namespace qv
{

namespace
{
// A negative start is passed on as -1, so a search chained after a failed one fails too without
// its own check.
qsizetype findFrom(const QString& text, const QString& what, qsizetype from)
{
    return from < 0 ? -1 : text.indexOf(what, from, Qt::CaseInsensitive);
}

// The value of the first "<string>" after the key's marker; false when the
// key, the "<string>" or the closing "<" is missing.
bool stringAfterKey(const QString& page, const QString& key, QString& value)
{
    // The marker ">key<" matches a key written as <key>productPageURL</key>, in any letter case,
    // at its first occurrence in the page.
    const qsizetype keyAt = findFrom(page, QLatin1Char('>') + key + QLatin1Char('<'), 0);
    const qsizetype open = findFrom(page, QStringLiteral("<string>"), keyAt);
    if (keyAt < 0 || open < 0)
        return false;
    // 8 is the length of "<string>".
    const qsizetype start = open + 8;
    // The value ends at the next "<" of any kind, so "<string></string>" yields an empty value.
    // Entities are decoded only after the cut.
    const qsizetype close = findFrom(page, QStringLiteral("<"), start);
    if (close < 0)
        return false;
    value = MacPADVersionCheckSocket::translateEntities(page.mid(start, close - start));
    return true;
}

// The strings of the "<array>" after the key's marker.
QStringList arrayAfterKey(const QString& page, const QString& key)
{
    QStringList out;
    const qsizetype keyAt = findFrom(page, QLatin1Char('>') + key + QLatin1Char('<'), 0);
    const qsizetype arrayAt = findFrom(page, QStringLiteral("<array>"), keyAt);
    if (keyAt < 0 || arrayAt < 0)
        return out;
    // 7 is the length of "<array>". Only the text up to the first "</array>" is read.
    const qsizetype blockStart = arrayAt + 7;
    const qsizetype blockEnd = findFrom(page, QStringLiteral("</array>"), blockStart);
    if (blockEnd < 0)
        return out;
    const QString block = page.mid(blockStart, blockEnd - blockStart);
    // The loop stops at the first "<string>" without a matching "</string>". For example,
    // "<string>a</string><string>b</string>" gives ["a", "b"].
    qsizetype open = findFrom(block, QStringLiteral("<string>"), 0);
    qsizetype close = findFrom(block, QStringLiteral("</string>"), open < 0 ? -1 : open + 8);
    while (open >= 0 && close >= 0) {
        out << MacPADVersionCheckSocket::translateEntities(block.mid(open + 8, close - open - 8));
        open = findFrom(block, QStringLiteral("<string>"), close);
        close = findFrom(block, QStringLiteral("</string>"), open < 0 ? -1 : open + 8);
    }
    return out;
}

// The leading number of a text, 0 when there is none.
double leadingNumber(const QString& text)
{
    // A period counts only after the first character, so "1.2a" reads as 1.2 and ".5" as 0.
    qsizetype end = 0;
    while (end < text.size() && (text[end].isDigit() || (text[end] == QLatin1Char('.') && end > 0)))
        ++end;
    return text.left(end).toDouble();
}

bool allDigits(const QString& run)
{
    if (run.isEmpty())
        return false;
    for (const QChar c : run)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Compares two runs of digits by value, whatever their length.
int compareNumbers(const QString& a, const QString& b)
{
    // Leading zeros are stripped but at least one digit is kept, so "007" equals "7" and "000"
    // becomes "0".
    qsizetype i = 0, j = 0;
    while (i < a.size() - 1 && a[i] == QLatin1Char('0'))
        ++i;
    while (j < b.size() - 1 && b[j] == QLatin1Char('0'))
        ++j;
    const QString x = a.mid(i), y = b.mid(j);
    // After stripping, the longer run is the larger number, so "10" beats "9" even for runs too
    // long for any integer type.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    // For equal lengths, comparing the digit characters gives numeric order.
    return x.compare(y);
}
} // namespace

MacPADVersionCheckSocket::MacPADVersionCheckSocket(QObject* parent)
    : TimeOutSocket(parent)
{
    FollowRedirects = false;
    ConnectTimeoutMs = kConnectTimeoutMs;
    ReadTimeoutMs = kInactivityTimeoutMs;
    MaximumPageSize = 4 * 1024 * 1024;
    // The extra certificates from UpdateSettings are added to those the server's certificate is
    // checked against.
    AddCACertificates(UpdateSettings::ExtraCaCertificates());
    connect(this, &HTTPSocketVRX::PageReceived, this,
        [this](const QString&, int status, const InternetHeaders&, const QByteArray& content) {
            // Only the status and the body are used; the address and headers are ignored.
            readPage(status, content);
        });
    // A server that takes the connection and then stays silent ends the
    // check with a failure, not without one.
    connect(this, &TimeOutSocket::TimedOut, this,
        [this] { returnError(2, QStringLiteral("Socket error ") + QString::number(kTimeoutError)); });
}

void MacPADVersionCheckSocket::CheckVersion(const QString& url, const QString& currentVersion)
{
    // Reset so the new check can report its own result; without this, a second check on the same
    // object would stay silent.
    finished_ = false;
    // Lowercased, like the published version in readPage, so letter runs compare without regard to
    // case.
    pCurrentVersion = currentVersion.toLower();
    pNewVersion.clear();
    pReleaseNotes.clear();
    pErrorMessage.clear();
    // This result is emitted before CheckVersion returns, so Finished must be connected before the
    // call.
    if (url.isEmpty()) {
        returnError(1, QStringLiteral("URL was not given"));
        return;
    }
    if (currentVersion.isEmpty()) {
        returnError(1, QStringLiteral("Current version was not given"));
        return;
    }
    // "http" or a missing scheme ends with code 2 and no connection is made.
    if (QUrl(url).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        returnError(2, QStringLiteral("The version list is only asked for over https"));
        return;
    }
    Get(url, QString(), kConnectTimeoutMs);
}

QString MacPADVersionCheckSocket::DownloadURL(int index) const
{
    return index < 0 || index >= pDownloadURLs.size() ? QString() : pDownloadURLs[index];
}

QString MacPADVersionCheckSocket::DownloadSHA256(int index) const
{
    return index < 0 || index >= pDownloadSHA256.size() ? QString() : pDownloadSHA256[index];
}

QString MacPADVersionCheckSocket::DownloadSignature(int index) const
{
    return index < 0 || index >= pDownloadSignatures.size() ? QString() : pDownloadSignatures[index];
}

qint64 MacPADVersionCheckSocket::DownloadSize(int index) const
{
    if (index < 0 || index >= pDownloadSizes.size())
        return -1;
    bool ok = false;
    // Surrounding blanks are allowed: " 1024 " gives 1024, while "abc", "0" or "-5" give -1.
    const qint64 size = pDownloadSizes[index].trimmed().toLongLong(&ok);
    return ok && size > 0 ? size : -1;
}

void MacPADVersionCheckSocket::readPage(int httpStatus, const QByteArray& content)
{
    // Only 404 is treated as a failing status. Any other status, redirects included, is read as a
    // possible list.
    if (httpStatus == 404) {
        returnError(3, QStringLiteral("404 error returned from server"));
        return;
    }
    // Bytes before "<?xml", such as a byte-order mark, are dropped before the page is decoded as
    // UTF-8.
    const qsizetype xmlAt = content.indexOf("<?xml");
    if (xmlAt < 0) {
        returnError(3, QStringLiteral("File was not valid XML"));
        return;
    }
    const QString page = QString::fromUtf8(content.mid(xmlAt));
    const qsizetype keyAt = findFrom(page, QStringLiteral(">productVersion<"), 0);
    if (keyAt < 0) {
        returnError(4, QStringLiteral("productVersion tag was not found"));
        return;
    }
    const qsizetype open = findFrom(page, QStringLiteral("<string>"), keyAt);
    if (open < 0) {
        returnError(4, QStringLiteral("string key after productVersion tag was not found"));
        return;
    }
    const qsizetype close = findFrom(page, QStringLiteral("<"), open + 8);
    if (close < 0) {
        returnError(4, QStringLiteral("The closing tag for the version string was not found"));
        return;
    }
    pNewVersion = translateEntities(page.mid(open + 8, close - open - 8)).toLower();
    // A missing notes key gives the localized "Release notes unavailable" text, but an empty
    // "<string></string>" stays empty.
    if (!stringAfterKey(page, QStringLiteral("productReleaseNotes"), pReleaseNotes))
        pReleaseNotes = CheckVersionStrings_kReleaseNotesUnavailable();
    // Cleared because stringAfterKey writes only on success; otherwise the previous check's
    // address would remain.
    if (!stringAfterKey(page, QStringLiteral("productPageURL"), pProductPageURL))
        pProductPageURL.clear();
    // The four arrays are read separately and may differ in length, which is why each index
    // accessor checks its own range.
    pDownloadURLs = arrayAfterKey(page, QStringLiteral("productDownloadURL"));
    pDownloadSHA256 = arrayAfterKey(page, QStringLiteral("productDownloadSHA256"));
    pDownloadSignatures = arrayAfterKey(page, QStringLiteral("productDownloadSignature"));
    pDownloadSizes = arrayAfterKey(page, QStringLiteral("productDownloadSize"));
    // Both outcomes go through returnError, so ErrorMessage holds text even when a newer version
    // was found.
    if (compareVersion(pNewVersion, pCurrentVersion))
        returnError(5, QStringLiteral("New version found"));
    else
        returnError(0, QStringLiteral("No new version"));
}

QString MacPADVersionCheckSocket::translateEntities(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);
    // "&amp;" is replaced last, so "&amp;lt;" becomes "&lt;" and not "<". Numeric entities are
    // left as they are.
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    return s;
}

// Returns 3 for exactly ".", 1 for "0" or a text beginning with a nonzero number, and 2 otherwise:
// "7" and "12" give 1, "b" gives 2.
int MacPADVersionCheckSocket::getCharType(const QString& text)
{
    if (text == QLatin1String("."))
        return 3;
    if (text == QLatin1String("0") || leadingNumber(text) != 0)
        return 1;
    return 2;
}

void MacPADVersionCheckSocket::splitVersion(const QString& version, QStringList& parts)
{
    parts.clear();
    // An empty version gives a single empty part, which getCharType classes as 2.
    QString run = version.left(1);
    int previousType = getCharType(run);
    QChar previous = run.isEmpty() ? QChar() : run[0];
    for (qsizetype i = 1; i < version.size(); ++i) {
        const QChar c = version[i];
        const int type = getCharType(QString(c));
        // A change of type or a preceding period starts a new part, so "1.10b2" splits into "1",
        // ".", "10", "b", "2", and "1..2" keeps two separate "." parts.
        if (type != previousType || previous == QLatin1Char('.')) {
            parts << run;
            run = QString(c);
        } else {
            run += c;
        }
        previousType = type;
        previous = c;
    }
    parts << run;
}

// Parts are compared pairwise. For example, published "1.10" against running "1.9" reaches "10"
// against "9", and compareNumbers makes it newer.
bool MacPADVersionCheckSocket::compareVersion(const QString& published, const QString& running)
{
    QStringList runningParts, publishedParts;
    splitVersion(running, runningParts);
    splitVersion(published, publishedParts);
    const qsizetype common = std::min(runningParts.size(), publishedParts.size());
    for (qsizetype i = 0; i < common; ++i) {
        const QString& r = runningParts[i];
        const QString& p = publishedParts[i];
        const int rt = getCharType(r), pt = getCharType(p);
        if (rt != pt) {
            // Where a part's type differs, a letter part loses to a number or period. Running
            // "1.0.1" against published "1.0b" compares "." with "b" and returns false.
            if ((rt == 1 || rt == 3) && pt == 2)
                return false;
            if ((pt == 1 || pt == 3) && rt == 2)
                return true;
            // What remains is a number facing a period; the published version is newer only when
            // the running side has the period.
            return rt == 3;
        }
        if (rt == 1) {
            const int order = compareNumbers(r, p);
            if (order != 0)
                return order < 0;
        } else if (rt == 2) {
            // Letter runs compare case-sensitively by code point: published "1.0b1" against
            // running "1.0a1" is newer.
            const int order = p.compare(r);
            if (order != 0)
                return order > 0;
        }
    }
    // Same parts and same count means equal, so not newer.
    if (runningParts.size() == publishedParts.size())
        return false;
    const bool publishedLonger = publishedParts.size() > runningParts.size();
    // The first part beyond the common prefix decides. A period or digits make the longer version
    // newer; letters make the shorter one newer. So running "1.0b1" against published "1.0"
    // returns true.
    const QString& extra = publishedLonger ? publishedParts[common] : runningParts[common];
    const bool numberOrPeriod = extra == QLatin1String(".") || allDigits(extra);
    return numberOrPeriod ? publishedLonger : !publishedLonger;
}

void MacPADVersionCheckSocket::returnError(int code, const QString& text)
{
    // One check reaches one result.
    if (finished_)
        return;
    finished_ = true;
    pErrorMessage = text;
    // The socket is closed before the signal, so a handler that starts a new check from Finished
    // keeps its new connection.
    Close();
    emit Finished(code);
}

// This bypasses finished_ and leaves ErrorMessage as it was.
void MacPADVersionCheckSocket::callFinishedSuccess() { emit Finished(5); }

void MacPADVersionCheckSocket::Event_Error(int code)
{
    // The base handling runs first; if a result was already given, returnError's guard makes this
    // call silent.
    TimeOutSocket::Event_Error(code);
    // A connection dropped before a page arrived is a failure too: a check
    // never ends without a result.
    returnError(2, QStringLiteral("Socket error ") + QString::number(code));
}

} // namespace qv
