#pragma once

#include "framework/net/SMTPSecureSocket.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QSslCertificate>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace qv::test
{

// Each text decoded by python's email.header.decode_header.
inline QStringList PythonDecodeHeaders(const QStringList& texts)
{
    QByteArray out, err;
    const int rc
        = RunProgram(QStringLiteral("/usr/bin/python3"), { SourceDir() + QStringLiteral("/send/decode_words.py") },
            &out, &err, 60000, QJsonDocument(QJsonArray::fromStringList(texts)).toJson());
    EXPECT_EQ(rc, 0) << err.constData();
    QStringList decoded;
    for (const QJsonValue& v : QJsonDocument::fromJson(out).array())
        decoded << v.toString();
    return decoded;
}

// What python's email package reads from a message (see
// framework/net/mail_to_json.py).
inline QJsonObject PythonReadMessage(const QByteArray& source)
{
    TempHome home;
    const QString path = home.File(QStringLiteral("m.eml"));
    WriteAll(path, source);
    QByteArray out, err;
    const int rc = RunProgram(QStringLiteral("/usr/bin/python3"),
        { SourceDir() + QStringLiteral("/framework/net/mail_to_json.py"), path }, &out, &err);
    EXPECT_EQ(rc, 0) << err.constData();
    return QJsonDocument::fromJson(out).object();
}

// The values of every header of that name, as python decoded them.
inline QStringList PythonHeaders(const QJsonObject& parsed, const QString& name)
{
    QStringList values;
    for (const QJsonValue& h : parsed[QStringLiteral("headers")].toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            values << h.toArray().at(1).toString();
    return values;
}

inline QStringList PythonHeaderNames(const QJsonObject& parsed)
{
    QStringList names;
    for (const QJsonValue& h : parsed[QStringLiteral("headers")].toArray())
        names << h.toArray().at(0).toString();
    return names;
}

// Sends the messages to the test SMTP server (its plain port, no login) in
// one session and returns each as the server stored it, in order; an empty
// source for a message the server did not take. The stored messages are
// found by their recipient and Message-ID.
inline std::vector<QByteArray> SendThroughTestServer(const std::vector<std::shared_ptr<EmailMessage>>& messages)
{
    SMTPSecureSocket socket;
    socket.Address = QStringLiteral("127.0.0.1");
    socket.Port = FixtureValue(QStringLiteral("smtp"), QStringLiteral("notls_port")).toInt();
    socket.ReadTimeoutMs = 60000;
    for (const auto& m : messages)
        socket.AppendMessage(m);
    bool ended = false;
    QObject::connect(&socket, &SMTPSecureSocket::Error, [&] { ended = true; });
    socket.SendMail();
    EXPECT_TRUE(RunUntil([&] { return ended; }, 120000));
    std::vector<QByteArray> stored;
    const QDir dir(FixtureValue(QStringLiteral("smtp"), QStringLiteral("messages_dir")));
    const QStringList envelopes = dir.entryList({ QStringLiteral("*.json") });
    for (const auto& m : messages) {
        QByteArray source;
        const QByteArray to = m->EnvelopeRecipients().value(0);
        // The Message-ID line as the message wrote it (fixed at its first
        // Source).
        const QByteArray own = m->Source();
        const qsizetype at = own.indexOf("\r\nMessage-ID: ");
        const QByteArray idLine = own.mid(at, own.indexOf("\r\n", at + 2) - at);
        for (const QString& name : envelopes) {
            const QJsonObject o = QJsonDocument::fromJson(ReadAll(dir.filePath(name))).object();
            if (!o.value(QStringLiteral("rcpt_tos")).toVariant().toStringList().contains(QString::fromUtf8(to)))
                continue;
            const QByteArray candidate
                = ReadAll(dir.filePath(o.value(QStringLiteral("id")).toString() + QStringLiteral(".eml")));
            if (at >= 0 && candidate.contains(idLine))
                source = candidate;
        }
        stored.push_back(source);
    }
    return stored;
}

} // namespace qv::test
