#include "ImportTestSupport.h"

#include "ui/controls/TextFieldUndo.h"
#include "util/ValueHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <sys/stat.h>

using namespace qv;
using namespace qv::test;

namespace
{

class TextPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        w = OpenImport(*editor);
        ClickToolbarButton(w, 1);
        text = w->myImportText();
    }
    void TearDown() override { CloseAllWindows(); }

    // Reads bytes through "Open..." and waits for the split.
    void Open(const QByteArray& bytes)
    {
        const QString path = home.File(QStringLiteral("file%1.txt").arg(++files));
        WriteAll(path, bytes);
        OpenPath(path);
    }

    // Chooses the file through "Open..." and waits for the split or a message.
    void OpenPath(const QString& path)
    {
        bool parsed = false;
        auto c = QObject::connect(text, &ccImportText::Parsed, [&] { parsed = true; });
        const size_t before = messages.Messages().size();
        ChooseInFileDialog(path);
        QTest::mouseClick(text->btnImportChooseFile(), Qt::LeftButton);
        ASSERT_TRUE(RunUntil([&] { return parsed || messages.Messages().size() > before; }));
        QObject::disconnect(c);
    }

    // Every record as its fields.
    std::vector<QStringList> Records() const
    {
        RunUntil([&] { return !text->IsReading(); });
        std::vector<QStringList> out;
        for (int i = 0; i < text->xLoadedRecords.Count(); ++i)
            out.push_back(text->xLoadedRecords.At(i).myFields);
        return out;
    }

    void Choose(QComboBox* popup, const QString& row)
    {
        const int index = popup->findText(row);
        ASSERT_GE(index, 0) << row.toStdString();
        popup->setCurrentIndex(index); // as a user's choice: Change runs
    }

    TempHome home;
    MessageRecorder messages;
    TestListEditor* editor = new TestListEditor; // CloseAllWindows deletes it
    wndImport* w = nullptr;
    ccImportText* text = nullptr;
    int files = 0;
};

} // namespace

TEST_F(TextPanelTest, StartsEmptyWithItsDefaults)
{
    EXPECT_EQ(w->windowTitle(), "Text Import");
    EXPECT_EQ(text->popTextEncoding()->currentText(), "System Default");
    EXPECT_EQ(text->popTextFieldDelimiter()->currentText(), "Tab");
    EXPECT_EQ(text->popTextRecordDelimiter()->currentText(), "Linebreak");
    EXPECT_FALSE(text->txtTextFieldDelimiter()->isVisible());
    EXPECT_FALSE(text->txtTextRecordDelimiter()->isVisible());
    EXPECT_FALSE(text->chkStripQuotes()->isChecked());
    EXPECT_EQ(text->lblTextCount()->text(), "Record 0 of 0");
    EXPECT_FALSE(text->btnImportTextAll()->isEnabled());
    EXPECT_FALSE(text->cvsBottom->isEnabled());
    EXPECT_FALSE(text->progImport()->isVisible());
    EXPECT_EQ(text->lblBigInfo(1)->text(), "File & Encoding:");
    // The encodings: the first eleven, a separator, then the rest.
    QComboBox* enc = text->popTextEncoding();
    EXPECT_EQ(enc->itemText(10), "Western (Windows Latin 1)");
    EXPECT_TRUE(enc->itemText(11).isEmpty()); // the separator
    EXPECT_EQ(enc->itemText(12), "ANSI (Windows)");
    EXPECT_EQ(enc->findText("Arabic (Mac OS)"), -1); // no converter: not offered
}

TEST_F(TextPanelTest, EachDelimiterChoiceSplitsTheTextAgain)
{
    Open("a\tb,c d\r\n\"q\",x;;y\r\n");
    // The final line end ends the last record: no empty record follows.
    EXPECT_EQ(Records(), (std::vector<QStringList> { { "a", "b,c d" }, { "\"q\",x;;y" } }));
    EXPECT_EQ(text->lblTextCount()->text(), "Record 1 of 2");

    const struct {
        const char* field;
        const char* other;
        bool strip;
        std::vector<QStringList> expected;
    } cases[] = {
        { "Comma", "", false, { { "a\tb", "c d" }, { "\"q\"", "x;;y" } } },
        { "Comma", "", true, { { "a\tb", "c d" }, { "q", "x;;y" } } },
        { "Space", "", false, { { "a\tb,c", "d" }, { "\"q\",x;;y" } } },
        { "Other:", ";;", false, { { "a\tb,c d" }, { "\"q\",x", "y" } } },
        { "Other:", "", false, { { "a\tb,c d" }, { "\"q\",x;;y" } } },
        { "Linebreak", "", false, { { "a\tb,c d" }, { "\"q\",x;;y" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.other);
        if (text->chkStripQuotes()->isChecked() != c.strip)
            QTest::mouseClick(text->chkStripQuotes(), Qt::LeftButton);
        Choose(text->popTextFieldDelimiter(), c.field);
        EXPECT_EQ(text->txtTextFieldDelimiter()->isVisible(), QString(c.field) == "Other:");
        if (QString(c.field) == "Other:") {
            text->txtTextFieldDelimiter()->setFocus();
            text->txtTextFieldDelimiter()->selectAll();
            QTest::keyClick(text->txtTextFieldDelimiter(), Qt::Key_Delete);
            QTest::keyClicks(text->txtTextFieldDelimiter(), QString::fromLatin1(c.other));
        }
        EXPECT_EQ(Records(), c.expected);
    }

    // Records split at a typed delimiter; the field text stays while hidden.
    Choose(text->popTextFieldDelimiter(), "Comma");
    EXPECT_FALSE(text->txtTextFieldDelimiter()->isVisible());
    Choose(text->popTextRecordDelimiter(), "Other:");
    EXPECT_TRUE(text->txtTextRecordDelimiter()->isVisible());
    QTest::keyClicks(text->txtTextRecordDelimiter(), "x");
    EXPECT_EQ(Records(), (std::vector<QStringList> { { "a\tb", "c d\n\"q\"", "" }, { ";;y" } }));
    Choose(text->popTextRecordDelimiter(), "Tab");
    EXPECT_FALSE(text->txtTextRecordDelimiter()->isVisible());
    EXPECT_EQ(text->txtTextRecordDelimiter()->text(), "x");
    EXPECT_EQ(Records(), (std::vector<QStringList> { { "a" }, { "b", "c d\n\"q\"", "x;;y" } }));
}

TEST_F(TextPanelTest, EncodingsMappingAndFaults)
{
    // A KOI8-R file read as KOI8_R.
    Choose(text->popTextEncoding(), "KOI8_R");
    Open(QByteArray::fromHex("f0d2c9d7c5d4") + "\tx\n");
    EXPECT_EQ(
        Records()[0], (QStringList { QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), "x" }));
    EXPECT_TRUE(MapColumn(text, 0, QStringLiteral("First Name")).contains("First Name"));
    EXPECT_EQ(MapCaption(text, 0), "First Name");

    // The mapping survives another file; another encoding re-splits the
    // stored text without reading the file again.
    Choose(text->popTextEncoding(), "Unicode (UTF-8)");
    Open("Zo\xC3\xAB\ty\n");
    EXPECT_EQ(Records()[0], (QStringList { QString::fromUtf8("Zo\xC3\xAB"), "y" }));
    EXPECT_EQ(MapCaption(text, 0), "First Name");

    // Not UTF-8: said so, and the earlier text stays.
    messages.Clear();
    Open("bad \xFF\xFE\n");
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].message.contains("Unicode (UTF-8)"));
    EXPECT_EQ(text->FileText(), QString::fromUtf8("Zo\xC3\xAB\ty\n"));

    // Only NULs: empty.
    messages.Clear();
    Open(QByteArray(4, '\0'));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(
        messages.Messages()[0].message, "The chosen file was empty!\n\nPlease choose an alternative file to import.");
    EXPECT_EQ(text->FileText(), QString::fromUtf8("Zo\xC3\xAB\ty\n"));

    // Import every record into the editor's list: one contact, and no blank
    // one for the final line end.
    QPointer<wndImport> window = w;
    QTest::mouseClick(text->btnImportTextAll(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(editor->list->MyContacts().size(), 1);
    EXPECT_EQ(editor->list->MyContacts().at(0)->FirstName(), QString::fromUtf8("Zo\xC3\xAB"));
}

// Only the file's own byte-order mark goes: a U+FEFF that starts a record
// (the first one included) or a field is text and stays.
TEST_F(TextPanelTest, OnlyTheFilesOwnByteOrderMarkIsDropped)
{
    const QString content = QStringLiteral("\uFEFFa\tx\n\uFEFFb\t\uFEFFy\n");
    auto utf16 = [&](bool bigEndian) {
        QByteArray bytes;
        for (const QChar ch : u'\uFEFF' + content) {
            const char hi = char(ch.unicode() >> 8), lo = char(ch.unicode() & 0xFF);
            bytes.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
        }
        return bytes;
    };
    const struct {
        const char* name;
        const char* encoding;
        QByteArray bytes;
    } cases[] = {
        { "UTF-8", "Unicode (UTF-8)", "\xEF\xBB\xBF" + content.toUtf8() },
        { "UTF-16LE", "Unicode (UTF-16)", utf16(false) },
        { "UTF-16BE", "Unicode (UTF-16)", utf16(true) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(text->popTextEncoding(), c.encoding);
        messages.Clear();
        Open(c.bytes);
        EXPECT_TRUE(messages.Messages().empty());
        EXPECT_EQ(Records(),
            (std::vector<QStringList> {
                { QStringLiteral("\uFEFFa"), "x" }, { QStringLiteral("\uFEFFb"), QStringLiteral("\uFEFFy") } }));
    }
}

TEST_F(TextPanelTest, ALargeFileIsSplitInTheBackground)
{
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += "user" + QByteArray::number(i) + "@example.com\tName " + QByteArray::number(i) + "\n";
    ASSERT_GT(bytes.size(), ccImportText::kLargeText);
    Open(bytes);
    EXPECT_EQ(text->lblTextCount()->text(), "Record 1 of 200000");
    // Typing a delimiter waits for the pause, then splits off the UI thread;
    // meanwhile Import only beeps.
    Choose(text->popTextFieldDelimiter(), "Other:");
    QTest::keyClicks(text->txtTextFieldDelimiter(), "@");
    EXPECT_TRUE(text->IsReading());
    QTest::mouseClick(text->btnImportTextAll(), Qt::LeftButton);
    EXPECT_FALSE(w->isImporting);
    const auto records = Records();
    ASSERT_EQ(records.size(), 200000u);
    EXPECT_EQ(records[5], (QStringList { "user5", "example.com\tName 5" }));
}

// A named pipe (dropped or chosen) is refused at once: the window never
// waits for something to write to it.
TEST_F(TextPanelTest, APipeIsRefusedWithoutWaiting)
{
    const QString fifo = home.File(QStringLiteral("pipe.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const bool csvPage : { false, true }) {
        SCOPED_TRACE(csvPage ? "CSV page" : "text page");
        messages.Clear();
        ClickToolbarButton(w, csvPage ? 0 : 1);
        QMimeData* data = new QMimeData;
        data->setUrls({ QUrl::fromLocalFile(fifo) });
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        delete data;
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].message, "The chosen file cannot be read.\n\nIt is not a regular file.");
    }
}

// Run by the next test with an allocation limit of 100 MB: memory running
// out while a chosen file is read, or while it is decoded, is told with the
// file's name and size, and the text, records and mapping on show stay.
TEST_F(TextPanelTest, DISABLED_RunningOutOfMemoryIsToldAndNothingIsLost)
{
    Open("a\tb\n");
    ASSERT_TRUE(MapColumn(text, 0, QStringLiteral("First Name")).contains("First Name"));

    const struct {
        const char* encoding;
        int megabytes;
    } cases[] = {
        { "Unicode (UTF-8)", 120 }, // reading its bytes alone needs more than the limit
        { "Western (Windows Latin 1)", 60 }, // decoding it does (its text in UTF-8 is made whole)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        const QString path = home.File(QStringLiteral("contacts-%1.txt").arg(c.megabytes));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray lines;
            while (lines.size() < (1 << 20))
                lines += "someone@example.com\tSomeone\n";
            lines.truncate(1 << 20);
            for (int i = 0; i < c.megabytes; ++i)
                ASSERT_EQ(f.write(lines), lines.size());
        }
        Choose(text->popTextEncoding(), c.encoding);
        messages.Clear();
        OpenPath(path);
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].message,
            QStringLiteral("The chosen file cannot be read.\n\nThere is not enough memory to read \"%1\" (%2).")
                .arg(QFileInfo(path).fileName(), FormatByteSize(double(c.megabytes) * (1 << 20))));
        EXPECT_EQ(Records(), (std::vector<QStringList> { { "a", "b" } }));
        EXPECT_EQ(text->lblTextCount()->text(), "Record 1 of 1");
        EXPECT_EQ(MapCaption(text, 0), "First Name");
        EXPECT_TRUE(text->cvsTop->isEnabled());
        QFile::remove(path);
    }

    // The panel goes on: another file reads, and what is on show imports.
    Open("c\td\n");
    EXPECT_EQ(Records(), (std::vector<QStringList> { { "c", "d" } }));
    QPointer<wndImport> window = w;
    QTest::mouseClick(text->btnImportTextAll(), Qt::LeftButton);
    ASSERT_TRUE(RunUntil([&] { return window.isNull(); }));
    ASSERT_EQ(editor->list->MyContacts().size(), 1);
    EXPECT_EQ(editor->list->MyContacts().at(0)->FirstName(), "c");
}

TEST(TextPanelMemory, RunningOutOfMemoryWhileReadingIsTold)
{
    bool passed = false;
    const auto output = test::RunWithAllocationLimit(
        QStringLiteral("TextPanelTest.DISABLED_RunningOutOfMemoryIsToldAndNothingIsLost"), 100, &passed);
    if (!output)
        GTEST_SKIP() << "no allocation limit can be set in this build";
    EXPECT_TRUE(passed) << output->toStdString();
}
