// The mail merge of one message for every contact of a list: a 20 KB text
// with 40 tags (recipient fields, a global and a local variable list, the
// four date and time tags) merged for 100,000 contacts (or the number
// given), side by side in the same run with a python3 script that makes the
// same replacements with str.replace. Reports messages per second of both.
// Run: bench_MailMerge [contacts]   (default 100000)

#include "BenchTiming.h"
#include "send/MailMerge.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

using namespace qv;

namespace
{

// Builds a template of exactly 20 KB. 40 tags are spread evenly through it, each one put at the
// end of a 512-character segment of filler text.
QString MakeTemplate()
{
    const QStringList tags {
        "[--To:FullName--]",
        "[--To:FirstName--]",
        "[--To:LastName--]",
        "[--To:EMailAddress--]",
        "[--To:Company--]",
        "[--To:City--]",
        "[--To:untitled 3--]",
        "[--To:untitled 4--]",
        "[--To:untitled 5--]",
        "[--To:untitled 6--]",
    };
    // Order of the 40 tags: the ten recipient tags cycled to fill 24 slots (0-9, 0-9, 0-3), then
    // six random-global and sequential-local variable pairs (12 tags), then the four date and time
    // tags.
    QStringList all;
    for (int i = 0; i < 24; ++i)
        all << tags[i % tags.size()];
    for (int i = 0; i < 6; ++i)
        all << "[--Variable:Random:Global:Greetings--]"
            << "[--Variable:Sequential:Local:Codes--]";
    all << "[--LongDate--]"
        << "[--LongTime--]"
        << "[--ShortDate--]"
        << "[--ShortTime--]";
    const QString filler = QStringLiteral(
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
        "dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip "
        "ex ea commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum dolore. ");
    QString text;
    // 20 * 1024 / 40 = 512, so each segment is 512 characters and the whole text is 20,480.
    const int perTag = (20 * 1024) / all.size();
    for (const QString& tag : all) {
        QString piece;
        // The filler is repeated until the piece plus its tag would reach perTag. Truncating then
        // makes piece + tag exactly perTag. For example, a 17-character tag gets 495 filler
        // characters.
        while (piece.size() < perTag - tag.size())
            piece += filler;
        piece.truncate(perTag - tag.size());
        text += piece + tag;
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;

    auto list = ContactList::Create();
    // Names custom fields 0 and 1, so the list has fields titled Company and City. Fields 2 to 5
    // are filled below without names.
    list->FieldNames[0] = QStringLiteral("Company");
    list->FieldNames[1] = QStringLiteral("City");
    list->MyContacts().Reserve(n);
    for (int i = 0; i < n; ++i) {
        auto c = std::make_shared<QVBContact>(QVBContact::WithoutDate {});
        c->SetFirstName(QStringLiteral("First%1").arg(i));
        c->SetLastName(QStringLiteral("Last%1").arg(i % 977));
        c->SetEMailAddress(QStringLiteral("user%1@example.org").arg(i));
        c->SetCustomFieldValue(0, QStringLiteral("Company %1").arg(i % 311));
        c->SetCustomFieldValue(1, QStringLiteral("City %1").arg(i % 89));
        c->SetCustomFieldValue(2, QStringLiteral("three%1").arg(i));
        c->SetCustomFieldValue(3, QStringLiteral("four"));
        c->SetCustomFieldValue(4, QStringLiteral("five%1").arg(i % 7));
        c->SetCustomFieldValue(5, QStringLiteral("six"));
        list->MyContacts().Append(c);
    }
    auto greetings = VariableList::Create();
    greetings->Name = QStringLiteral("Greetings");
    for (const char* g : { "Hello", "Hi", "Good day", "Greetings", "Dear friend" })
        greetings->MyVariables().Append(QVBVariable::Create(QString::fromLatin1(g)));
    auto codes = VariableList::Create();
    codes->Name = QStringLiteral("Codes");
    for (int i = 0; i < 50; ++i)
        codes->MyVariables().Append(QVBVariable::Create(QStringLiteral("CODE%1").arg(i, 3, 10, QLatin1Char('0'))));
    // These are passed to the merge by address. They live until main returns, which covers every
    // Merge call.
    std::vector<VariableListRef> globals { greetings }, locals { codes };

    // A fixed seed makes the random picks from the greetings list the same on every run.
    QRandomGenerator random(1);
    MailMerge merge;
    merge.SetRecipientList(list);
    merge.SetGlobalVariableLists(&globals);
    merge.SetLocalVariableLists(&locals);
    merge.SetRandom(&random);
    const QString tmpl = MakeTemplate();
    const QString to = QStringLiteral("To");

    qint64 total = 0;
    const double seconds = qv::bench::BestOf(3, [&] {
        // Like total, g and l are reset at the start of each of the three passes, so every pass
        // begins from the same state. total ends up holding one pass's output size.
        int32_t g = 0, l = 0;
        total = 0;
        for (int i = 0; i < n; ++i) {
            // A fresh copy of the template for each contact, because Merge is given text as a
            // modifiable string.
            QString text = tmpl;
            merge.Merge(text, to, i, g, l);
            total += text.size();
        }
    });
    // Messages per second of the best pass. For example, 100,000 contacts in 2.5 s gives 40,000.
    const double ours = n / seconds;
    std::printf("template: %lld characters, 40 tags; %d contacts\n", static_cast<long long>(tmpl.size()), n);
    std::printf("MailMerge::Merge:        %12.0f messages/s (%.3f s, %lld characters out)\n", ours, seconds,
        static_cast<long long>(total));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("template.txt"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(tmpl.toUtf8()) < 0)
        return 1;
    f.close();
    QProcess py;
    // The script gets the template's path and the contact count. It prints its messages per second
    // and its character count, separated by a space.
    py.start(QStringLiteral("python3"),
        { QStringLiteral(QV_BENCH_DIR "/merge_python_reference.py"), path, QString::number(n) });
    // Waits with no time limit. Either a failure to finish or a nonzero exit code ends the run
    // with code 1.
    if (!py.waitForFinished(-1) || py.exitCode() != 0) {
        std::printf("python reference failed: %s\n", py.readAllStandardError().constData());
        return 1;
    }
    const QList<QByteArray> out = py.readAllStandardOutput().trimmed().split(' ');
    const double theirs = out.value(0).toDouble();
    std::printf("python3 str.replace:     %12.0f messages/s (%s characters out)\n", theirs, out.value(1).constData());
    // If python's rate is missing or zero, the ratio is printed as 0 rather than dividing by it.
    // The exit code is 0 whatever the ratio.
    std::printf("ratio: %.1fx (target: at least 10x)\n", theirs > 0 ? ours / theirs : 0.0);
    return 0;
}
