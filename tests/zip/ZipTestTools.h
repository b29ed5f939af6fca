#pragma once

// Helpers of the ZIP tests: archives made by independent tools (Info-ZIP
// zip, python3 zipfile, 7z) at test time, and python's reading of an archive
// as the reference listing.

#include "support/TestSupport.h"

#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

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

// Seeded incompressible bytes.
inline QByteArray Noise(int size, quint32 seed)
{
    QByteArray b(size, '\0');
    QRandomGenerator rng(seed);
    for (char& c : b)
        c = char(rng.bounded(256));
    return b;
}

// A small tree below root/tree of mixed files: text, incompressible bytes,
// an empty file, an empty folder, nested folders and a UTF-8 name; with
// unixDetails also an executable, a private file and links to a file and a
// folder.
inline void MakeSourceTree(const QString& root, bool unixDetails)
{
    QDir().mkpath(root + "/tree/sub/deeper");
    QDir().mkpath(root + "/tree/empty-folder");
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text += "line " + QByteArray::number(i) + " of some very ordinary text\n";
    WriteAll(root + "/tree/text.txt", text);
    WriteAll(root + "/tree/sub/noise.bin", Noise(100000, 42));
    WriteAll(root + "/tree/sub/deeper/empty", "");
    WriteAll(root + QString::fromUtf8("/tree/résumé.txt"), "accents");
    if (!unixDetails)
        return;
    WriteAll(root + "/tree/run.sh", "#!/bin/sh\n");
    QFile::setPermissions(root + "/tree/run.sh",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(root + "/tree/text.txt", QFile::ReadOwner | QFile::WriteOwner);
    QFile::link("text.txt", root + "/tree/link-to-text");
    QFile::link("sub/deeper", root + "/tree/link-to-folder");
}

// An archive written by zip_fixtures.py (its KIND) into home.
inline QString MakeFixture(const TempHome& home, const QString& kind)
{
    const QString out = home.File(kind + ".zip");
    QByteArray err;
    EXPECT_EQ(RunProgram("python3", { SourceDir() + "/zip/zip_fixtures.py", kind, out }, nullptr, &err), 0)
        << err.constData();
    return out;
}

inline QByteArray FromHex(const QJsonValue& v) { return QByteArray::fromHex(v.toString().toLatin1()); }

// unzip -t (and zipinfo) must pass.
inline void ExpectUnzipAccepts(const QString& archive)
{
    if (!HaveTool("unzip"))
        return;
    QByteArray out, err;
    EXPECT_EQ(RunProgram("unzip", { "-t", archive }, &out, &err), 0) << out.constData() << err.constData();
    if (HaveTool("zipinfo")) {
        EXPECT_EQ(RunProgram("zipinfo", { archive }, &out, &err), 0) << out.constData() << err.constData();
    }
}

// python's names and bytes of every entry (links as their text).
inline QMap<QString, QByteArray> PythonContents(
    const QString& archive, QStringList* order = nullptr, QMap<QString, int>* flags = nullptr)
{
    const QByteArray out = Python(QStringLiteral(R"PY(
import sys, zipfile, json
r = []
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        r.append({'name': i.filename, 'data': z.read(i).hex(), 'flags': i.flag_bits, 'mode': i.external_attr >> 16})
print(json.dumps(r))
)PY"),
        { archive });
    QMap<QString, QByteArray> result;
    for (const QJsonValue& v : QJsonDocument::fromJson(out).array()) {
        const QJsonObject o = v.toObject();
        result.insert(o["name"].toString(), FromHex(o["data"]));
        if (order)
            order->append(o["name"].toString());
        if (flags)
            flags->insert(o["name"].toString(), o["flags"].toInt());
    }
    return result;
}

} // namespace qv::test::zip
