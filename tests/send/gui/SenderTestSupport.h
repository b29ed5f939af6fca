/*
 * Helpers for GUI mailing tests that send to a local fixture SMTP server. TestOwner stands in for
 * the document window, and SetUpDocument fills its document with a plain-text mailing to one of
 * the fixture's ports. OpenSender gives a hidden sender window its owner, list and sender fields
 * before SetupControls and show. After the run, StoredFor reads back what the server stored and
 * Statuses reads back each contact's outcome.
 */
#pragma once

#include "document/MailingDocument.h"
#include "framework/net/SMTPSecureSocket.h"
#include "model/ContactList.h"
#include "send/gui/SendProgressOwner.h"
#include "send/gui/wndSendProgress.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslCertificate>
#include <QUuid>
#include <map>

namespace qv::test
{

// The document window's side of a mailing, recorded.
struct TestOwner : SendProgressOwner {
    // SendingDocument hands out this object by reference, so the window reads and changes the
    // test's own document.
    MailingDocument doc;
    QString lastSent;
    // Counters that rise by one per call, so tests can check how many times the window reported a
    // change or closed.
    int modified = 0;
    int closed = 0;
    MailingDocument& SendingDocument() override { return doc; }
    void SetLastSent(const QString& text) override { lastSent = text; }
    void SetDocumentModified() override { ++modified; }
    void SenderClosed(wndSendProgress*) override { ++closed; }
};

// Looks up key in the fixture's "smtp" section, such as "notls_port" or "messages_dir".
inline QString SmtpValue(const char* key) { return FixtureValue(QStringLiteral("smtp"), QString::fromLatin1(key)); }

inline QList<QSslCertificate> TestCa()
{
    return QSslCertificate::fromPath(FixtureValue(QStringLiteral("ca"), QStringLiteral("ca_cert")));
}

// A marker that keeps this test's messages apart from the others' on the
// shared server.
inline QString NewMarker() { return QUuid::createUuid().toString(QUuid::Id128).left(12); }

// A list of count contacts "First<i>" "Last<i>" with addresses
// "<local(i)>@example.test".
inline ContactListRef MakeList(int count, const std::function<QString(int)>& local)
{
    ContactListRef list = ContactList::Create();
    list->Name = QStringLiteral("Recipients");
    // local(i) gets each index from 0 to count-1; with count 3 the contacts are First0 to First2.
    for (int i = 0; i < count; ++i) {
        auto c = QVBContact::Create();
        c->SetFirstName(QStringLiteral("First%1").arg(i));
        c->SetLastName(QStringLiteral("Last%1").arg(i));
        c->SetEMailAddress(local(i) + QStringLiteral("@example.test"));
        c->SetStatus(QStringLiteral("OK"));
        list->MyContacts().Append(c);
    }
    return list;
}

// A plain-text mailing to the fixture server's port named portKey.
inline void SetUpDocument(
    MailingDocument& doc, const char* portKey, const QString& sslRow = QStringLiteral("No encryption"))
{
    doc.popFormat = 0;
    doc.txtSubject = QStringLiteral("Hello [--To:FirstName--]");
    doc.bodyPlainText = QStringLiteral("Dear [--To:FullName--],\nyour address is [--To:EMailAddress--].\n");
    doc.cmbSMTPServer = QStringLiteral("localhost");
    doc.txtSMTPPort = SmtpValue(portKey);
    doc.popSSLMode = sslRow;
    // Tests that need batches or an hourly limit overwrite these two values after this call.
    doc.txtQueueSize = QStringLiteral("0");
    doc.txtSendLimit = QStringLiteral("0");
    doc.radAttach = 2;
}

// Opens a sender window as the document window does.
inline QPointer<wndSendProgress> OpenSender(TestOwner& owner, const ContactListRef& list,
    const QString& from = QStringLiteral("sender@example.test"), const QString& fromName = QStringLiteral("The Sender"))
{
    auto* w = new wndSendProgress;
    w->hide();
    w->wParent = &owner;
    w->mToList = list;
    w->mFromEmail = from;
    w->mFromName = fromName;
    // Shortens the wait between batches; a default window uses 1000.
    w->BatchPauseMs = 1;
    w->SetupControls();
    // Socket settings are applied after SetupControls and before show.
    w->sktSecureSMTP()->ExtraCaCertificates = TestCa();
    w->sktSecureSMTP()->ConnectTimeoutMs = 10000;
    w->sktSecureSMTP()->ReadTimeoutMs = 20000;
    w->show();
    // The QPointer becomes null once the window is deleted, which tests use to see that it has
    // closed.
    return w;
}

// The stored messages addressed to rcpt, in the order the server received
// them: envelope (json) and source.
struct Stored {
    QJsonObject envelope;
    QByteArray source;
};
inline std::vector<Stored> StoredFor(const QString& needle)
{
    // Keyed by the stored id, so the result comes out sorted by id, with one entry per id.
    std::map<QString, Stored> found;
    QDir dir(SmtpValue("messages_dir"));
    for (const QString& name : dir.entryList({ QStringLiteral("*.json") })) {
        const QJsonObject o = QJsonDocument::fromJson(ReadAll(dir.filePath(name))).object();
        const QStringList rcpts = o.value(QStringLiteral("rcpt_tos")).toVariant().toStringList();
        for (const QString& r : rcpts)
            if (r.contains(needle)) {
                const QString id = o.value(QStringLiteral("id")).toString();
                // The message source is read from "<id>.eml", next to its json envelope.
                found[id] = { o, ReadAll(dir.filePath(id + QStringLiteral(".eml"))) };
                break;
            }
    }
    std::vector<Stored> out;
    for (auto& [id, s] : found)
        out.push_back(std::move(s));
    return out;
}

inline QStringList Statuses(const ContactList& list)
{
    QStringList s;
    // One status per contact, in list order.
    for (const QVBContactRef& c : list.MyContacts())
        s << c->Status();
    return s;
}

} // namespace qv::test
