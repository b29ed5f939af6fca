#pragma once

// Helpers of the ZIP tests: archives made by independent tools (Info-ZIP
// zip, python3 zipfile, 7z) at test time, and python's reading of an archive
// as the reference listing.

#include "support/TestSupport.h"

#include <QProcess>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace qv::test::zip
{

inline bool HaveTool(const QString& name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// Runs python3 with a script and arguments; fails the test when it fails.
inline QByteArray Python(const QString& script, const QStringList& args = {})
{
    QByteArray out, err;
    const int rc
        = RunProgram(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + args, &out, &err);
    EXPECT_EQ(rc, 0) << err.constData();
    return out;
}

// Runs a tool in a folder; fails the test when it fails.
inline QByteArray Tool(
    const QString& folder, const QString& program, const QStringList& args, const QByteArray& input = QByteArray())
{
    QByteArray out, err;
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    const bool started = p.waitForStarted();
    if (started && !input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    const bool ok = started && p.waitForFinished(120000);
    out = p.readAllStandardOutput();
    err = p.readAllStandardError();
    EXPECT_TRUE(ok && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        << program.toStdString() << " " << args.join(' ').toStdString() << ": " << err.constData() << out.constData();
    return out;
}

// python's listing of an archive: one object per entry with the raw name
// bytes (hex), sizes, CRC, DOS date/time words, attributes, host system,
// comment and extra field (hex).
inline QJsonArray PythonListing(const QString& archive)
{
    static const QString script = QStringLiteral(R"PY(
import sys, zipfile, json
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        raw = i.filename.encode('utf-8') if i.flag_bits & 0x800 else i.orig_filename.encode('cp437')
        y, mo, d, h, mi, s = i.date_time
        out.append({'name': raw.hex(), 'size': i.file_size, 'csize': i.compress_size, 'crc': i.CRC,
                    'method': i.compress_type, 'dostime': (h << 11) | (mi << 5) | (s // 2),
                    'dosdate': ((y - 1980) << 9) | (mo << 5) | d, 'ext': i.external_attr,
                    'system': i.create_system, 'comment': i.comment.hex(), 'extra': i.extra.hex(),
                    'offset': i.header_offset})
print(json.dumps(out))
)PY");
    return QJsonDocument::fromJson(Python(script, { archive })).array();
}

inline QByteArray FromHex(const QJsonValue& v) { return QByteArray::fromHex(v.toString().toLatin1()); }

} // namespace qv::test::zip
