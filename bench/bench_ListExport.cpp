// Export of a contact list as CSV with all eighteen fields: 100,000 contacts
// (or the number given), side by side in the same run with a python3 script
// that writes the same rows with csv.writer from memory (the rows are handed
// to it as a file and loaded before its clock starts). Both build the whole
// file in memory as UTF-8; the verdict asks for at least 5 times python's
// speed.
// Run: bench_ListExport [contacts]   (default 100000)

#include "BenchTiming.h"
#include "transfer/ListExportWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace qv;

namespace
{
const char* kStatuses[] = { "OK", "Sent Successfully", "Bounced", "Protocol Error: 550 no such user", "Imported" };
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

    ContactList list;
    list.Name = QStringLiteral("Bench");
    for (int f = 0; f < 12; ++f)
        list.FieldNames[static_cast<size_t>(f)] = QStringLiteral("Field %1").arg(f + 1);
    list.MyContacts().Reserve(n);
    const double start = Date::Now().TotalSeconds();
    for (int i = 0; i < n; ++i) {
        auto c = std::make_shared<QVBContact>(QVBContact::WithoutDate {});
        c->SetUniqueID(list.generateNewContactUID());
        c->SetFirstName(QStringLiteral("First%1").arg(i));
        // Some values need quoting: commas, quotes, line breaks, non-ASCII.
        c->SetLastName(i % 7 == 0 ? QStringLiteral("Last, %1").arg(i) : QStringLiteral("Lästname%1").arg(i % 977));
        c->SetEMailAddress(QStringLiteral("user%1@example.org").arg(i));
        c->SetStatus(QString::fromLatin1(kStatuses[i % 5]));
        c->SetDateSubscribed(Date::FromTotalSeconds(start - 86400.0 * (i % 1500) - i % 86400));
        for (int f = 0; f < 12; ++f)
            c->SetCustomFieldValue(f,
                i % 11 == f ? QStringLiteral("say \"%1\"\nsecond line").arg(i)
                            : QStringLiteral("value %1-%2").arg(f).arg(i));
        list.MyContacts().Append(c);
    }
    ListExportOptions o;
    o.headerRow = true;
    o.fields = { { QStringLiteral("First Name"), ExportFieldTag::FirstName },
        { QStringLiteral("Last Name"), ExportFieldTag::LastName },
        { QStringLiteral("Full Name"), ExportFieldTag::FullName },
        { QStringLiteral("E-Mail Address"), ExportFieldTag::EMailAddress },
        { QStringLiteral("Status"), ExportFieldTag::Status },
        { QStringLiteral("Subscribed Date"), ExportFieldTag::SubscribedDate } };
    for (int f = 0; f < 12; ++f)
        o.fields.push_back({ list.FieldNames[static_cast<size_t>(f)], f });

    QByteArray ours;
    const double seconds = bench::BestOf(3, [&] { ours = ListExportWriter::ContactsText(list, nullptr, o); });
    std::printf(
        "%d contacts, %zu fields, %lld bytes of CSV\n", n, o.fields.size(), static_cast<long long>(ours.size()));
    std::printf("ListExportWriter (UTF-8 CSV): %8.3f s  %10.0f contacts/s\n", seconds, n / seconds);

    // The same rows, as python gets them: every value as the export writes it
    // before quoting.
    QJsonArray rows;
    QJsonArray header;
    for (const auto& f : o.fields)
        header.append(f.caption);
    rows.append(header);
    ListExportOptions plain = o;
    plain.csv = false;
    plain.headerRow = false;
    plain.fieldDelimiter = QStringLiteral("\x1f");
    plain.recordDelimiter = QStringLiteral("\x1e");
    for (const QString& line :
        QString::fromUtf8(ListExportWriter::ContactsText(list, nullptr, plain)).split(QChar(0x1e))) {
        QJsonArray row;
        for (const QString& value : line.split(QChar(0x1f)))
            row.append(value);
        rows.append(row);
    }
    QTemporaryDir dir;
    QFile data(dir.filePath(QStringLiteral("rows.json")));
    if (!data.open(QIODevice::WriteOnly) || data.write(QJsonDocument(rows).toJson(QJsonDocument::Compact)) < 0)
        return 1;
    data.close();
    QProcess python;
    python.start(
        QStringLiteral("python3"), { QStringLiteral(QV_BENCH_DIR "/export_python_reference.py"), data.fileName() });
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::printf("python3 reference failed: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const QList<QByteArray> answer = python.readAllStandardOutput().trimmed().split(' ');
    const double reference = answer.value(0).toDouble();
    const long long referenceBytes = answer.value(1).toLongLong();
    std::printf("python3 csv.writer (StringIO + UTF-8): %8.3f s  %10.0f contacts/s (%lld bytes%s)\n", reference,
        n / reference, referenceBytes, referenceBytes == ours.size() ? ", the same" : ", DIFFERENT");
    const double ratio = reference / seconds;
    std::printf("ratio: %.1fx python's speed -> %s (target: at least 5x)\n", ratio, ratio >= 5 ? "PASS" : "FAIL");
    return ratio >= 5 ? 0 : 2;
}
