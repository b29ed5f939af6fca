#pragma once

#include "support/TestSupport.h"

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

} // namespace qv::test
