/*
 * Checks the CSV reader against a table of small inputs, against files written and read by
 * python's csv module, and against random bytes. Every input goes through ReadAllRecords, which
 * reads all records forward and then checks that each offset from SkipRecord, opened in a fresh
 * reader with MoveTo, gives the same record again. The ImportRecordArray tests load a CSVRecordSet
 * with LoadCSV and read rows back by index, both in order and out of order, and one does so after
 * the file is removed. Each test first writes its bytes into a TempHome folder, because the reader
 * opens a path.
 */
#include "transfer/CSVRecordSet.h"
#include "transfer/ImportRecordArray.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace qv;

namespace
{

// Every record the reader gives for the bytes, as texts.
std::vector<QStringList> ReadAllRecords(const QByteArray& bytes, bool* unterminated = nullptr)
{
    // The reader takes a path, so the bytes are written to a file in a temporary home first.
    test::TempHome home;
    const QString path = home.File(QStringLiteral("in.csv"));
    test::WriteAll(path, bytes);
    CSVRecordSet reader(path);
    // This is EXPECT rather than ASSERT because gtest's ASSERT cannot return from a function that
    // returns a value. A reader that fails to open reports EndOfFile at once, as the missing-file
    // test shows, so the loop then reads nothing.
    EXPECT_TRUE(reader.IsOpen());
    std::vector<QStringList> records;
    reader.MoveFirst();
    bool sawUnterminated = false;
    while (!reader.EndOfFile()) {
        QStringList fields;
        // IdxField is 1-based and runs up to FieldCount inclusive. Index 0 and FieldCount+1 give a
        // null field.
        for (int i = 1; i <= reader.FieldCount(); ++i)
            fields.append(reader.IdxField(i)->StringValue());
        // The flag is OR-ed over every record read, so the caller sees true if any record reported
        // an open quote.
        sawUnterminated = sawUnterminated || reader.UnterminatedQuote();
        records.push_back(fields);
        reader.MoveNext();
        // The loop stops after 1001 records, so a reader that never advances cannot hang the test.
        if (records.size() > 1000)
            break; // never loop for ever
    }
    if (unterminated)
        *unterminated = sawUnterminated;
    // Skipping finds the same records, and each reads back from its start.
    reader.Rewind();
    size_t skipped = 0;
    // Each offset is opened in a new reader, so MoveTo is tested without any position or buffer
    // carried over from the walking reader.
    for (qint64 at; (at = reader.SkipRecord()) >= 0; ++skipped) {
        CSVRecordSet again(path);
        again.MoveTo(at);
        // Guards the index: if skipping finds more records than reading did, the extra ones are
        // only counted, and the count check below reports the mismatch.
        if (skipped < records.size()) {
            EXPECT_EQ(again.Fields(), records[skipped]) << "record " << skipped;
        }
    }
    // Skipping and reading must agree on the number of records, including zero for an empty file.
    EXPECT_EQ(skipped, records.size());
    return records;
}

// Renders records for failure messages, one bracketed group per record with fields joined by bars.
// For example, {"a","","b"} becomes "[a||b] ".
QString Show(const std::vector<QStringList>& records)
{
    QString s;
    for (const QStringList& r : records)
        s += QLatin1Char('[') + r.join(QLatin1Char('|')) + QStringLiteral("] ");
    return s;
}

// One table row holds a label for SCOPED_TRACE, the raw file bytes, and the field texts expected
// for each record.
struct Case {
    const char* name;
    QByteArray bytes;
    std::vector<QStringList> expected;
};

} // namespace

TEST(CSVRecordSet, ReadsATableOfCases)
{
    // Each of CR, LF and CR LF ends a record, and a run of line ends gives no empty record. A
    // comma just before end of file adds no field, but one before a line end adds an empty field.
    // A quote opens quoting only as a field's first byte, or again right after a closing quote. A
    // doubled quote inside quotes is one quote. Bytes that are not UTF-8 are read as Windows Latin
    // 1.
    const Case cases[] = {
        { "no line end", "a,b,c", { { "a", "b", "c" } } },
        { "CR LF", "a,b\r\nc,d\r\n", { { "a", "b" }, { "c", "d" } } },
        { "CR alone", "a,b\rc,d\r", { { "a", "b" }, { "c", "d" } } },
        { "LF alone", "a,b\nc,d\n", { { "a", "b" }, { "c", "d" } } },
        { "empty middle field", "a,,b", { { "a", "", "b" } } },
        { "leading comma", ",a", { { "", "a" } } },
        { "trailing comma then line end", "a,b,\r\nc", { { "a", "b", "" }, { "c" } } },
        { "trailing comma at end of file", "a,b,", { { "a", "b" } } },
        { "empty lines give no record", "a\r\n\r\n\n\rb\n", { { "a" }, { "b" } } },
        { "LF then CR", "a\n\rb", { { "a" }, { "b" } } },
        { "quoted comma, line end and quotes", "\"x,y\r\nz \"\"q\"\"\",2\n", { { "x,y\r\nz \"q\"", "2" } } },
        { "quoted LF and CR kept", "\"1\n2\r3\",x", { { "1\n2\r3", "x" } } },
        { "quoted empty then comma", "\"\",a", { { "", "a" } } },
        { "quoted empty at end of file is a value", "a,\"\"", { { "a", "" } } },
        { "a lone quoted empty at end of file", "x\n\"\"", { { "x" }, { "" } } },
        { "quoted empty line is a record", "\"\"\nb", { { "" }, { "b" } } },
        { "quote inside unquoted kept", "ab\"c,d\"", { { "ab\"c", "d\"" } } },
        { "spaces then quote", "  \"a\",b", { { "  \"a\"", "b" } } },
        { "text after closing quote quotes again", "\"a\"b,c\",d", { { "ab,c", "d" } } },
        { "spaces kept", " a , b ", { { " a ", " b " } } },
        { "UTF-8 passes through", "Caf\xC3\xA9,\xE6\x97\xA5",
            { { QString::fromUtf8("Caf\xC3\xA9"), QString::fromUtf8("\xE6\x97\xA5") } } },
        { "byte-order mark skipped",
            "\xEF\xBB\xBF"
            "a,b",
            { { "a", "b" } } },
        { "Windows Latin 1 field", "Caf\xE9,\x80",
            { { QString::fromUtf8("Caf\xC3\xA9"), QString::fromUtf8("\xE2\x82\xAC") } } },
        { "empty file", "", {} },
        { "only line ends", "\r\n\n\r", {} },
    };
    // Every table row goes through ReadAllRecords, so the skip-and-reread check runs for each case
    // too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = ReadAllRecords(c.bytes);
        EXPECT_EQ(got, c.expected) << Show(got).toStdString();
    }
}

TEST(CSVRecordSet, KeepsAnUnterminatedQuotedFieldAndSaysSo)
{
    bool unterminated = false;
    // The quote opened in the second record never closes. The rest of the file, with its comma and
    // LF, becomes one field and is kept rather than dropped.
    auto got = ReadAllRecords("a,b\n\"c,d\ne,f", &unterminated);
    EXPECT_TRUE(unterminated);
    EXPECT_EQ(got, (std::vector<QStringList> { { "a", "b" }, { "c,d\ne,f" } }));

    // Reusing the flag shows it is written false when no record had an open quote.
    got = ReadAllRecords("a,b\nc,d\n", &unterminated);
    EXPECT_FALSE(unterminated);
}

TEST(CSVRecordSet, RecordSetInterface)
{
    test::TempHome home;
    const QString path = home.File(QStringLiteral("x.csv"));
    test::WriteAll(path, "a,b\r\nc,d\r\n");
    // Built from a FolderItem rather than a path string, so both ways of constructing the reader
    // are covered.
    CSVRecordSet reader { FolderItem(path) };
    ASSERT_TRUE(reader.IsOpen());
    // BOF is false while the reader is on the first record.
    EXPECT_FALSE(reader.BOF());
    // RecordCount gives -1 rather than a count.
    EXPECT_EQ(reader.RecordCount(), -1);
    EXPECT_EQ(reader.FieldCount(), 2);
    // Field indexes are 1-based: both 0 and one past FieldCount give a null field.
    EXPECT_FALSE(reader.IdxField(0));
    EXPECT_FALSE(reader.IdxField(3));
    EXPECT_EQ(reader.IdxField(1)->StringValue(), "a");
    reader.MoveNext();
    EXPECT_EQ(reader.IdxField(2)->StringValue(), "d");
    reader.MoveNext();
    // Past the last record, FieldCount drops to 0, so a loop bounded by FieldCount reads nothing.
    EXPECT_TRUE(reader.EndOfFile());
    EXPECT_EQ(reader.FieldCount(), 0);
    // After Close the reader stays at end of file. MoveFirst then reads from the first record
    // again.
    reader.Close();
    EXPECT_TRUE(reader.EndOfFile());
    EXPECT_EQ(reader.FieldCount(), 0);
    reader.MoveFirst();
    EXPECT_FALSE(reader.EndOfFile());
    EXPECT_EQ(reader.IdxField(1)->StringValue(), "a");
}

TEST(CSVRecordSet, AFileThatCannotBeOpenedIsReportedAndReadsNothing)
{
    test::TempHome home;
    CSVRecordSet missing(home.File(QStringLiteral("missing.csv")));
    EXPECT_FALSE(missing.IsOpen());
    // A failed open always comes with a non-empty OpenError text.
    EXPECT_FALSE(missing.OpenError().isEmpty());
    EXPECT_TRUE(missing.EndOfFile());
    // Moving a reader that failed to open is allowed and still gives no fields.
    missing.MoveFirst();
    missing.MoveNext();
    EXPECT_EQ(missing.FieldCount(), 0);

    CSVRecordSet folder(home.Path());
    EXPECT_FALSE(folder.IsOpen());

    // A pipe is refused at once, without waiting for a writer.
    const QString fifo = home.File(QStringLiteral("pipe.csv"));
    // mkfifo returns 0 on success. Mode 0600 gives the owner read and write.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    CSVRecordSet pipe(fifo);
    // Opening a FIFO for reading blocks until a writer opens it. This line returning at all shows
    // the file type is checked before any read.
    EXPECT_FALSE(pipe.IsOpen());
    EXPECT_EQ(pipe.OpenError(), "It is not a regular file.");

    // A default FolderItem names no file. The reader must report that it is not open and stay at
    // end of file even after MoveFirst.
    CSVRecordSet nil { FolderItem() };
    EXPECT_FALSE(nil.IsOpen());
    nil.MoveFirst();
    EXPECT_TRUE(nil.EndOfFile());
}

// NUL bytes are no text: none reaches a field, read one by one or a row at
// a time, in ASCII or UTF-8 records.
TEST(CSVRecordSet, NulBytesNeverReachAField)
{
    test::TempHome home;
    const QString path = home.File(QStringLiteral("nul.csv"));
    // The explicit length keeps the embedded NULs; without it the array would end at the first
    // NUL. NULs sit inside an unquoted field, inside a quoted field, and on both sides of a
    // multi-byte UTF-8 character.
    test::WriteAll(path, QByteArray("a\0nn@example.com,\"Z\0oe, x\"\n\0\xC3\xA9\0,b\n", 34));
    const std::vector<QStringList> expected
        = { { "ann@example.com", "Zoe, x" }, { QString::fromUtf8("\xC3\xA9"), "b" } };
    // With every NUL dropped, the pieces of each field join up.
    EXPECT_EQ(ReadAllRecords(test::ReadAll(path)), expected);
    ImportRecordArray rows;
    // LoadCSV receives the reader as a unique_ptr, so the array owns it from here.
    rows.LoadCSV(std::make_unique<CSVRecordSet>(path));
    ASSERT_EQ(rows.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        ImportRecordArray::RowView row;
        rows.ReadRow(i, row);
        QStringList fields;
        // RowView fields are QStringViews, so they are copied out with toString for the
        // comparison.
        for (QStringView f : row.fields)
            fields << f.toString();
        EXPECT_EQ(fields, expected[static_cast<size_t>(i)]);
    }
}

TEST(CSVRecordSet, BinaryGarbageNeverHangsOrCrashes)
{
    QByteArray bytes;
    // A fixed seed makes the same 300000 bytes on every run, so a failure can be reproduced.
    uint32_t x = 12345;
    for (int i = 0; i < 300000; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23 of the state. The low bits of a power-of-two-modulus generator
        // repeat with short periods.
        bytes.append(static_cast<char>(x >> 16));
    }
    const auto got = ReadAllRecords(bytes);
    // The real check is that ReadAllRecords returns at all and that its skip walk agrees. Some
    // record is expected from bytes this varied.
    EXPECT_FALSE(got.empty());
}

// Files written by python's csv.writer read back as python's csv.reader
// reads them, for each line end python can write.
TEST(CSVRecordSet, AgreesWithPythonsCsvModule)
{
    test::TempHome home;
    // The rows are written with each line terminator python offers, and what csv.reader returns is
    // saved as JSON. Rows with no fields are filtered out to match this reader, which gives no
    // record for an empty line.
    const char* script = R"PY(
import csv, json, sys
rows = [
    ["name", "email", "note"],
    ["Ann", "ann@example.com", "plain"],
    ["Bob, Jr.", "bob@example.com", 'said "hi"'],
    ["Multi", "m@example.com", "line one\r\nline two\nline three\rend"],
    ["", "", ""],
    ["", "empty first", ""],
    ['"', '""', 'a"b'],
    ["  spaced  ", "tab\there", "caf\u00e9 \u65e5\u672c \U0001F4E7"],
    ["single"],
    ["x"] * 40,
]
for ending, name in (("\r\n", "crlf"), ("\n", "lf"), ("\r", "cr")):
    path = sys.argv[1] + "/" + name + ".csv"
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator=ending).writerows(rows)
    with open(path, newline="", encoding="utf-8") as f:
        got = [r for r in csv.reader(f) if r]
    with open(path + ".json", "w", encoding="utf-8") as f:
        json.dump(got, f)
)PY";
    QByteArray err;
    // The exit code must be 0. On failure stderr is shown, for example when python3 is missing.
    ASSERT_EQ(test::RunProgram(QStringLiteral("python3"),
                  { QStringLiteral("-c"), QString::fromUtf8(script), home.Path() }, nullptr, &err),
        0)
        << err.toStdString();
    for (const char* name : { "crlf", "lf", "cr" }) {
        SCOPED_TRACE(name);
        const QString path = home.File(QString::fromLatin1(name) + QStringLiteral(".csv"));
        const QJsonArray expected = QJsonDocument::fromJson(test::ReadAll(path + QStringLiteral(".json"))).array();
        const auto got = ReadAllRecords(test::ReadAll(path));
        // The count is checked with ASSERT so that the loop below never indexes past got.
        ASSERT_EQ(static_cast<qsizetype>(got.size()), expected.size()) << Show(got).toStdString();
        for (qsizetype r = 0; r < expected.size(); ++r) {
            QStringList want;
            for (const QJsonValue& v : expected.at(r).toArray())
                want.append(v.toString());
            EXPECT_EQ(got[static_cast<size_t>(r)], want) << "record " << r;
        }
    }
}

// The file is read through a buffer of 64 KB that keeps a record whole:
// records that start exactly at, just before and just after its edges,
// doubled quotes and CR LF split by an edge, fields longer than the buffer,
// and rows read back out of order after their quotes were undoubled, all
// read as python's csv module reads them.
TEST(CSVRecordSet, RecordsAcrossTheBufferEdgesReadAsPythonReadsThem)
{
    test::TempHome home;
    // The script builds about seven buffers of CSV from a fixed seed. The first four buffer edges
    // get a record starting exactly on the edge (twice), one byte before it, and one byte after
    // it, which splits a CR LF. Later edges get a record starting near the edge. After four
    // buffers, a row may hold a field of 30000 pieces, longer than the buffer. The bytes and
    // python's reading of them are saved.
    const char* script = R"PY(
import csv, io, json, random, sys
rnd = random.Random(52)
pieces = ["a", "b", "x y", ",", '"', '""', "\r\n", "\n", "\r", "\u00e9", "\u65e5", "@example.org", "0123456789"]
data = bytearray()
rows = []
edge = 65536
def encoded(row):
    line = io.StringIO(newline="")
    csv.writer(line, lineterminator="\r\n").writerow(row)
    return line.getvalue().encode("utf-8")
plain_next = False
while len(data) < 7 * edge and len(rows) < 900:
    long = len(data) > 4 * edge and rnd.random() < 0.02
    if plain_next:
        row = ["plain", "row"]
    elif long:
        # Longer than the buffer, quotes and line ends inside.
        row = ["long", "".join(rnd.choice(pieces) for _ in range(30000)), "end"]
    else:
        row = ["".join(rnd.choice(pieces) for _ in range(rnd.randint(0, 30))) for _ in range(rnd.randint(1, 14))]
    plain_next = False
    to_edge = edge - len(data) % edge
    if not long and len(encoded(row)) >= to_edge and to_edge > 3:
        # Instead, a row that puts the next record's start on the edge (the
        # first two edges: a plain record starts where the buffer does), one
        # byte before it, one byte after it (a CR LF split by the edge), then
        # anywhere near it.
        k = len(data) // edge
        row = ["z" * (to_edge - 2 + ((0, 0, -1, 1)[k] if k < 4 else rnd.choice((-1, 0, 1))))]
        plain_next = k < 2
    rows.append(row)
    data.extend(encoded(row))
data = bytes(data)
open(sys.argv[1] + "/edges.csv", "wb").write(data)
got = [r for r in csv.reader(io.StringIO(data.decode("utf-8"), newline="")) if r]
json.dump(got, open(sys.argv[1] + "/edges.json", "w", encoding="utf-8"))
)PY";
    QByteArray err;
    ASSERT_EQ(test::RunProgram(QStringLiteral("python3"),
                  { QStringLiteral("-c"), QString::fromUtf8(script), home.Path() }, nullptr, &err),
        0)
        << err.toStdString();
    const QString path = home.File(QStringLiteral("edges.csv"));
    const QJsonArray rows = QJsonDocument::fromJson(test::ReadAll(home.File(QStringLiteral("edges.json")))).array();
    std::vector<QStringList> expected;
    for (const QJsonValue& row : rows) {
        QStringList fields;
        for (const QJsonValue& v : row.toArray())
            fields.append(v.toString());
        expected.push_back(fields);
    }
    // Guards against the script producing too little to test: more than 300 records and more than
    // four buffers of bytes.
    ASSERT_GT(expected.size(), 300u);
    ASSERT_GT(test::ReadAll(path).size(), 4 * 65536);

    // One record after another, and each from its start (ReadAllRecords).
    const auto got = ReadAllRecords(test::ReadAll(path));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r)
        ASSERT_EQ(got[r], expected[r]) << "record " << r;

    // As the import reads them: in order, then back and forth.
    ImportRecordArray records;
    records.LoadCSV(std::make_unique<CSVRecordSet>(path));
    ASSERT_EQ(records.Count(), static_cast<int>(expected.size()));
    ImportRecordArray::RowView view;
    // Copies the shared view's fields out as owned strings, so the comparison does not depend on
    // the view after it is refilled.
    const auto viewed = [&] {
        QStringList fields;
        for (const QStringView f : view.fields)
            fields.append(f.toString());
        return fields;
    };
    for (int i = 0; i < records.Count(); ++i) {
        records.ReadRow(i, view);
        ASSERT_EQ(viewed(), expected[static_cast<size_t>(i)]) << "row " << i;
    }
    // Walks backward in steps of 7, reading i, then i-1, then i again. A row is thus read right
    // after another row, and re-read after its neighbour, after its quotes were undoubled once.
    for (int i = records.Count() - 1; i >= 0; i -= 7) {
        for (const int k : { i, i - 1, i }) {
            if (k < 0)
                continue;
            records.ReadRow(k, view);
            ASSERT_EQ(viewed(), expected[static_cast<size_t>(k)]) << "row " << k;
            // At gives the record's fields as a QStringList, so the two ways of reading a row are
            // compared with each other as well.
            ASSERT_EQ(records.At(k).myFields, expected[static_cast<size_t>(k)]) << "row " << k;
        }
    }
}

TEST(ImportRecordArray, RowsOfAFileReadBackByOffsetInAnyOrder)
{
    test::TempHome home;
    const QString path = home.File(QStringLiteral("rows.csv"));
    // The file starts with a UTF-8 byte-order mark. Each record has a quoted field holding an LF
    // and is followed by an empty line, which gives no record.
    QByteArray bytes = "\xEF\xBB\xBF";
    for (int i = 0; i < 5000; ++i)
        bytes += "r" + QByteArray::number(i) + ",\"x\ny\"," + QByteArray(i % 50, 'z') + "\r\n\r\n";
    test::WriteAll(path, bytes);

    ImportRecordArray rows;
    rows.LoadCSV(std::make_unique<CSVRecordSet>(path));
    ASSERT_EQ(rows.Count(), 5000);
    // The file may go away: the open file still reads.
    ASSERT_TRUE(QFile::remove(path));
    auto expect = [](int i) {
        return QStringList { QStringLiteral("r%1").arg(i), QStringLiteral("x\ny"), QString(i % 50, u'z') };
    };
    // First a jumping order (last, first, neighbours, a middle row), then a full forward pass.
    for (int i : { 4999, 0, 1, 2, 2500, 17, 18, 4998, 4999 })
        EXPECT_EQ(rows.At(i).myFields, expect(i)) << i;
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(rows.At(i).myFields, expect(i)) << i;
    // Out-of-range indexes, one past the end and -1, give a record with no fields.
    EXPECT_TRUE(rows.At(5000).myFields.isEmpty());
    EXPECT_TRUE(rows.At(-1).myFields.isEmpty());
}

// Record starts are gathered with room made from the first records' length:
// a file whose later records are much shorter or longer than its first ones
// still gives every record.
TEST(ImportRecordArray, RecordStartsOfFilesWithUnevenRecords)
{
    test::TempHome home;
    for (const bool longFirst : { false, true }) {
        const QString path = home.File(QStringLiteral("uneven%1.csv").arg(longFirst));
        QByteArray bytes;
        for (int i = 0; i < 4000; ++i)
            bytes += QByteArray::number(i) + "," + QByteArray((i < 1000) == longFirst ? 200 : 2, 'v') + "\n";
        test::WriteAll(path, bytes);
        ImportRecordArray rows;
        rows.LoadCSV(std::make_unique<CSVRecordSet>(path));
        ASSERT_EQ(rows.Count(), 4000);
        // Checks the first field at both ends of each run and on both sides of the switch between
        // them.
        for (int i : { 0, 999, 1000, 3999 })
            EXPECT_EQ(rows.At(i).myFields.value(0), QString::number(i)) << longFirst;
    }
}
