// Formatting, insertion, menu enabling, the toolbar, and the document
// commands: Save, Save As, Revert, Send Now and closing.
#include "ComposeTestSupport.h"
#include "compose/DocumentWorkers.h"
#include "compose/StyledSelection.h"
#include "compose/TextTargets.h"
#include "compose/ccAddressing.h"
#include "compose/ccSendMail.h"
#include "compose/wndAssignVariableList.h"
#include "compose/wndIncludeHREF.h"
#include "compose/wndIncludeImage.h"
#include "compose/wndSetTextSize.h"
#include "editor/gui/CustomEditField.h"
#include "filters/gui/EnhancedPopup.h"
#include "filters/gui/WNDFilterWindow.h"
#include "model/ListsBeingMailed.h"
#include "send/MessageContent.h"
#include "send/modStyledTextToHTML.h"
#include "support/UserInput.h"
#include "ui/base/TBMain.h"
#include "ui/controls/ActionBar.h"
#include "ui/controls/ActionButton.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/Splitter.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "util/gui/LayoutHelpers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextBlock>
#include <sys/stat.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Test fixture for wndMain's commands. Its helpers put a window into a known editor state by
// setting xFocusControl directly, with no real focus events, so each command goes to the control
// the test names. Each helper then clears the modified flag, so a later GetWindowModifiedVRX check
// shows only what the command under test changed.
class Commands : public ComposeTest
{
protected:
    // A window whose raw HTML editor has the focus and holds text.
    wndMain* RawWindow(const QString& text)
    {
        wndMain* w = Open();
        // Format index 1 is the one these tests use for the raw HTML editor. The index-based
        // setups below use 0 for plain text and 2 for the styled editor.
        w->popFormat->setCurrentIndex(1);
        w->SetRawHTMLText(text);
        w->xFocusControl = w->txtRawHTML;
        // The setup text would otherwise count as a change. Tests that expect a command to do
        // nothing rely on the flag being false here.
        w->SetWindowModifiedVRX(false);
        return w;
    }
    wndMain* StyledWindow(const QString& text)
    {
        wndMain* w = Open();
        w->popFormat->setCurrentIndex(2);
        w->txtWYSIWYG->setPlainText(text);
        w->xFocusControl = w->txtWYSIWYG;
        w->SetWindowModifiedVRX(false);
        return w;
    }
    // Offsets are in characters of the raw text. For example, SelectRaw(w, 2, 2) on "abcdef"
    // selects "cd".
    static void SelectRaw(wndMain* w, int start, int length)
    {
        w->txtRawHTML->setSelStart(start);
        w->txtRawHTML->setSelLength(length);
    }
    static void SelectStyled(wndMain* w, int start, int length)
    {
        // The anchor goes at start and the position at start + length, using Qt's KeepAnchor. The
        // selection therefore runs forward, and the cursor ends after the last selected character.
        QTextCursor c = w->txtWYSIWYG->textCursor();
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        w->txtWYSIWYG->setTextCursor(c);
    }
    // Adds a font to the FontFontName menu family. The first test reaches it at family index 1,
    // after the item the family already holds at index 0.
    void AddFont(const QString& name)
    {
        auto* item = new MenuItem(QStringLiteral("FontFontName"), name);
        MenuItem::AppendToFamily(menuMain::Instance()->FindItem(QStringLiteral("FontFontName"), 0), item);
    }
    // Returns an empty string when nothing was reported. Tests can then compare texts without
    // calling back() on an empty list.
    QString LastMessage() const { return messages.Messages().empty() ? QString() : messages.Messages().back().message; }
    // A window that passes the checks before mailing: a local list
    // "People" with one contact, a sender address, a server and a port.
    wndMain* MailableWindow()
    {
        // "Local:People" in the To field addresses this window's own contact list by name. The
        // other fields are the minimum the send checks look at.
        wndMain* w = Open();
        ContactListRef list = ContactList::Create();
        list->Name = QStringLiteral("People");
        list->UniqueID = w->generateNewContactListUID();
        QVBContactRef c = QVBContact::Create();
        c->SetEMailAddress(u"bob@example.com");
        list->MyContacts().Append(c);
        w->xContactLists().push_back(list);
        w->txtHeaderTo->setText(QStringLiteral("Local:People"));
        w->txtFromEmail->setText(QStringLiteral("me@example.com"));
        w->Document().cmbSMTPServer = QStringLiteral("smtp.example.com");
        w->Document().txtSMTPPort = QStringLiteral("587");
        w->Document().txtFirstRecipient = QStringLiteral("1");
        w->Document().chkEndOfList = true;
        // The send settings were written straight into the document after the window opened.
        // Loading them into the send panel makes the panel show those values too.
        w->mySendMail->LoadFromDocument(w->Document());
        return w;
    }
};

} // namespace

// ---- formatting ----

TEST_F(Commands, RawHtmlCommandsWrapTheSelectionAndLeaveTheCaretAfterIt)
{
    // Added once before the loop. Every window opened in the loop shares the same menu.
    AddFont(QStringLiteral("DejaVu Sans"));
    struct Case {
        const char* item;
        int index;
        const char* result;
    };
    // Each case wraps "cd" (offset 2, length 2) in "abcdef". Only the font item needs a family
    // index.
    const Case cases[] = {
        { "FormatBold", -1, "ab<b>cd</b>ef" },
        { "FormatItalic", -1, "ab<i>cd</i>ef" },
        { "FormatUnderline", -1, "ab<u>cd</u>ef" },
        { "FormatAlignLeft", -1, "ab<div align='left'>cd</div>ef" },
        { "FormatAlignCenter", -1, "ab<div align='center'>cd</div>ef" },
        { "FormatAlignRight", -1, "ab<div align='right'>cd</div>ef" },
        { "FontFontName", 1, "ab<span style='font-family:DejaVu Sans;'>cd</span>ef" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        wndMain* w = RawWindow(QStringLiteral("abcdef"));
        SelectRaw(w, 2, 2);
        EXPECT_TRUE(Choose(QString::fromLatin1(c.item), c.index));
        EXPECT_EQ(w->RawHTMLText(), QString::fromLatin1(c.result));
        // The caret ends just after the closing tag. For example, "ab<b>cd</b>ef" is 13 characters
        // long, so the caret lands at 11, right before "ef".
        EXPECT_EQ(w->txtRawHTML->SelStart(), QString::fromLatin1(c.result).size() - 2);
        EXPECT_EQ(w->txtRawHTML->SelLength(), 0);
        EXPECT_TRUE(w->GetWindowModifiedVRX());
        // Each case gets a new window. This keeps one case's text and undo history from carrying
        // into the next.
        delete w;
    }
}

TEST_F(Commands, RawHtmlInsertionAtTheVeryStartReallyInserts)
{
    wndMain* w = RawWindow(QStringLiteral("text"));
    // An empty selection at offset 0 still gets a tag pair. The expected caret of 7 is the length
    // of "<b></b>", so the caret lands after the closing tag.
    SelectRaw(w, 0, 0);
    w->FormatSetBold();
    EXPECT_EQ(w->RawHTMLText(), "<b></b>text");
    EXPECT_EQ(w->txtRawHTML->SelStart(), 7);
    // Twice: a second pair, never a toggle.
    SelectRaw(w, 3, 0);
    w->FormatSetBold();
    EXPECT_EQ(w->RawHTMLText(), "<b><b></b></b>text");
    // The bar's bold button ends released: every raw change releases it.
    ActionButton* bold = w->ABMessageControls->GetButtonByIdentifier(QStringLiteral("bold"));
    bold->SetVALUE(true);
    // In raw HTML the bar's button runs the same insert as the menu command. The button's value is
    // cleared afterwards, because raw text has no style state to show.
    w->ABMessageControls_ButtonAction(bold);
    EXPECT_FALSE(bold->VALUE());
}

TEST_F(Commands, RawHtmlTextColourUsesTheChosenColourOrNothing)
{
    wndMain* w = RawWindow(QStringLiteral("say hi"));
    SelectRaw(w, 4, 2);
    // An invalid chosen colour leaves the text alone. The window stays unmodified.
    chosenColor = QColor();
    w->FormatTextColor();
    // The picker for raw HTML text colour is expected to open on black.
    EXPECT_EQ(colorStart, QColor(Qt::black));
    EXPECT_EQ(w->RawHTMLText(), "say hi");
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    // The colour is written as "#" plus uppercase two-digit hex for red, green and blue. For
    // example, (1, 2, 0xAB) gives "#0102AB", wrapped around "hi" at offset 4.
    chosenColor = QColor(1, 2, 0xAB);
    w->FormatTextColor();
    EXPECT_EQ(w->RawHTMLText(), "say <span style='color:#0102AB;'>hi</span>");
    EXPECT_TRUE(w->GetWindowModifiedVRX());
}

TEST_F(Commands, RawHtmlBackgroundColourChangesOnlyTheFirstBodyTag)
{
    struct Case {
        const char* before;
        const char* after;
    };
    // In case 1 only the first body tag changes: its name becomes lowercase, bgcolor is put right
    // after it, and its other attributes stay. In case 2, text with no body tag gets a new one
    // appended at the end. In case 3 a mixed-case "<Body>" is still found.
    const Case cases[] = {
        { "<html><BODY class=\"a\">hi</BODY><body>", "<html><body bgcolor='#00FF00' class=\"a\">hi</BODY><body>" },
        { "<p>no body</p>", "<p>no body</p><body bgcolor='#00FF00'>" },
        { "<Body>x", "<body bgcolor='#00FF00'>x" },
    };
    chosenColor = QColor(0, 255, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        wndMain* w = RawWindow(QString::fromLatin1(c.before));
        // The selection does not matter here. The command finds the body tag wherever it is in the
        // text.
        SelectRaw(w, 2, 0);
        w->FormatBackGroundColor();
        EXPECT_EQ(w->RawHTMLText(), QString::fromLatin1(c.after));
        EXPECT_TRUE(w->GetWindowModifiedVRX());
        delete w;
    }
    // The caret stays where it was in the text around the tag, and one Undo
    // takes the change back: the editor's history is kept.
    wndMain* w = RawWindow(QStringLiteral("<body>abc</body>"));
    // The italic pair "<i></i>" (7 characters) goes in first, so the editor's history holds two
    // separate steps.
    SelectRaw(w, 0, 0);
    w->FormatSetItalic();
    // In "<i></i><body>abc</body>", offset 15 is just before "c". After the 18 characters of "
    // bgcolor='#00FF00'" are added in front of it, the caret sits at 33, still just before "c".
    SelectRaw(w, 15, 0);
    w->FormatBackGroundColor();
    EXPECT_EQ(w->RawHTMLText(), "<i></i><body bgcolor='#00FF00'>abc</body>");
    EXPECT_EQ(w->RawHTMLText().mid(w->txtRawHTML->SelStart(), 1), "c");
    // Each command is its own undo step. The first Undo removes only the bgcolor attribute, and
    // the second removes the italic pair.
    w->txtRawHTML->_EditUndo_Action();
    EXPECT_EQ(w->RawHTMLText(), "<i></i><body>abc</body>");
    w->txtRawHTML->_EditUndo_Action();
    EXPECT_EQ(w->RawHTMLText(), "<body>abc</body>");
    // A body that has a background colour already is left alone.
    colorStart = QColor();
    // The existing attribute is written in uppercase. The check still finds it, so the match
    // ignores case.
    wndMain* has = RawWindow(QStringLiteral("<body BGCOLOR='#FFFFFF'>"));
    has->FormatBackGroundColor();
    EXPECT_EQ(LastMessage(), "This HTML already has a background color.");
    EXPECT_FALSE(colorStart.isValid()); // no picker
    EXPECT_FALSE(has->GetWindowModifiedVRX());
}

TEST_F(Commands, StyledCommandsChangeTheSelection)
{
    wndMain* w = StyledWindow(QStringLiteral("one two three"));
    // Offset 4, length 3 selects "two".
    SelectStyled(w, 4, 3);
    w->FormatSetBold();
    // For a selection, charFormat reports the character just before the cursor position.
    // SelectStyled(w, 5, 1) therefore reads the "w" inside "two".
    SelectStyled(w, 5, 1);
    EXPECT_GE(w->txtWYSIWYG->textCursor().charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(w->GetWindowModifiedVRX());
    // The bar shows the selection's styles.
    SelectStyled(w, 4, 3);
    EXPECT_TRUE(w->ABMessageControls->GetButtonByIdentifier(QStringLiteral("bold"))->VALUE());
    EXPECT_FALSE(w->ABMessageControls->GetButtonByIdentifier(QStringLiteral("italic"))->VALUE());
    // In the styled editor a second Bold on an all-bold selection removes the bold. Raw HTML, by
    // contrast, adds a second pair.
    w->FormatSetBold();
    SelectStyled(w, 5, 1);
    EXPECT_LT(w->txtWYSIWYG->textCursor().charFormat().fontWeight(), QFont::Bold);
    SelectStyled(w, 0, 3);
    w->FormatSetUnderline();
    w->FormatSetItalic();
    SelectStyled(w, 1, 1);
    EXPECT_TRUE(w->txtWYSIWYG->textCursor().charFormat().fontUnderline());
    EXPECT_TRUE(w->txtWYSIWYG->textCursor().charFormat().fontItalic());
    // Alignment applies to the whole paragraph, not just to the selection.
    w->FormatSetAlignCenter();
    EXPECT_TRUE(w->txtWYSIWYG->alignment() & Qt::AlignHCenter);
    chosenColor = QColor(0x12, 0x34, 0x56);
    // Offset 8, length 5 selects "three".
    SelectStyled(w, 8, 5);
    w->FormatTextColor();
    SelectStyled(w, 9, 1);
    EXPECT_EQ(w->txtWYSIWYG->textCursor().charFormat().foreground().color(), chosenColor);
}

// The styled editor's runs: "[b]word[/]" for bold text.
QString BoldRuns(const TextAreaUndo* a)
{
    // Walks every block's fragments. A fragment is a run of characters with one format, so
    // adjacent bold characters come out as a single "[b]...[/]" group. Nothing is written between
    // blocks, so the text of several paragraphs runs together.
    QString out;
    for (QTextBlock b = a->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            out += f.charFormat().fontWeight() >= QFont::Bold ? "[b]" + f.text() + "[/]" : f.text();
        }
    return out;
}

TEST_F(Commands, MenusChosenWithTheMouseActOnTheSelection)
{
    wndMain* w = Open();
    w->popFormat->setCurrentIndex(2);
    // Typed, and "spring" selected with the keys.
    ClickThroughWindow(w->txtWYSIWYG->viewport(), QPoint(10, 10));
    ASSERT_TRUE(RunUntil([&] { return w->xFocusControl == w->txtWYSIWYG; }));
    QTest::keyClicks(w->txtWYSIWYG, QStringLiteral("a spring day"));
    // Home and two Right presses put the caret after "a ". Six Shift+Right presses then select
    // "spring".
    QTest::keyClick(w->txtWYSIWYG, Qt::Key_Home);
    QTest::keyClick(w->txtWYSIWYG, Qt::Key_Right);
    QTest::keyClick(w->txtWYSIWYG, Qt::Key_Right);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(w->txtWYSIWYG, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(w->txtWYSIWYG->textCursor().selectedText(), QStringLiteral("spring"));

    // Format > Bold: the word becomes bold, and the editor keeps its focus.
    ASSERT_TRUE(ChooseFromMenuBar(w, QStringLiteral("Format"), { QStringLiteral("Bold") }));
    EXPECT_EQ(BoldRuns(w->txtWYSIWYG), QStringLiteral("a [b]spring[/] day"));
    EXPECT_EQ(w->xFocusControl, static_cast<QWidget*>(w->txtWYSIWYG));
    EXPECT_TRUE(w->GetWindowModifiedVRX());
    // Right click > Copy copies the selection.
    QApplication::clipboard()->clear();
    // The right click lands inside the text. Copy acts on the selection that already exists.
    ASSERT_TRUE(ChooseFromContextMenu(w->txtWYSIWYG->viewport(), QPoint(10, 8), { QStringLiteral("Copy") }));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("spring"));

    // In the subject: Message > Insert Long Date replaces the selection.
    w->txtSubject->setText(QStringLiteral("Sale on DATE now"));
    ClickThroughWindow(w->txtSubject, QPoint(5, w->txtSubject->height() / 2));
    ASSERT_TRUE(RunUntil([&] { return w->xFocusControl == w->txtSubject; }));
    // In "Sale on DATE now", offset 8, length 4 selects "DATE". Inserting the tag replaces it.
    w->txtSubject->setSelection(8, 4);
    ASSERT_TRUE(ChooseFromMenuBar(w, QStringLiteral("Message"), { QStringLiteral("Insert Long Date") }));
    EXPECT_EQ(w->txtSubject->text(), QStringLiteral("Sale on [--LongDate--] now"));
    // Edit > Copy from the menu bar.
    w->txtSubject->setSelection(0, 4);
    QApplication::clipboard()->clear();
    ASSERT_TRUE(ChooseFromMenuBar(w, QStringLiteral("Edit"), { QStringLiteral("Copy") }));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Sale"));
}

// A menu of the menu bar opened with the mouse and closed with Escape
// leaves the menu bar holding the keys: the field's selection stays, and
// Ctrl+C then, or after a second Escape, copies it.
TEST_F(Commands, AMenuClosedWithEscapeKeepsTheSelection)
{
    wndMain* w = Open();
    // Each field is looked up through a lambda. The lambda runs only after that case has switched
    // to the page that shows the field.
    const struct {
        const char* what;
        int format; // the message format that shows the field; -1 the Advanced page
        std::function<QWidget*()> field;
    } cases[] = {
        { "subject (TextFieldUndo)", 0, [&] { return static_cast<QWidget*>(w->txtSubject); } },
        { "Reply-To (TextFieldUndo_OLD)", -1,
            [&] { return static_cast<QWidget*>(w->myAddressing->txtHeaderReplyTo()); } },
        { "plain body (TextAreaUndo)", 0, [&] { return static_cast<QWidget*>(w->txtPlainText); } },
        { "styled body (TextAreaUndo)", 2, [&] { return static_cast<QWidget*>(w->txtWYSIWYG); } },
        { "raw HTML (code editor)", 1, [&] { return static_cast<QWidget*>(w->txtRawHTML); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The Reply-To field lives on the Advanced page. The other fields need the Compose page
        // and the format that shows them.
        if (c.format < 0) {
            w->ToolbarHandleClick(QStringLiteral("TBAdvanced"));
        } else {
            w->ToolbarHandleClick(QStringLiteral("TBCompose"));
            w->popFormat->setCurrentIndex(c.format);
        }
        QWidget* field = c.field();
        ASSERT_TRUE(RunUntil([&] { return field->isVisible(); }));
        // Scroll areas take mouse input on their viewport, so the click goes there when the field
        // is one.
        auto* area = qobject_cast<QAbstractScrollArea*>(field);
        ClickThroughWindow(area ? area->viewport() : field, QPoint(8, 8));
        ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == field; }));
        QTest::keyClicks(field, QStringLiteral("hello world"));
        // Eleven Shift+Left presses select all of "hello world" backwards, from the end to the
        // start. TextTargets::SelText reads the selection the same way for each kind of field.
        for (int i = 0; i < 11; ++i)
            QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
        ASSERT_EQ(TextTargets::SelText(field), QStringLiteral("hello world"));

        QApplication::clipboard()->clear();
        ASSERT_TRUE(OpenAndEscapeFromMenuBar(w, QStringLiteral("Edit")));
        EXPECT_TRUE(QApplication::focusWidget() != field) << "the menu bar holds the keys";
        EXPECT_EQ(TextTargets::SelText(field), QStringLiteral("hello world"));
        // Ctrl+C goes to the window, not to the field, because the menu bar holds the keys. The
        // copy must still reach the field's selection.
        QTest::keyClick(w->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello world"));

        // A second Escape gives the keys back to the field, its selection whole.
        QApplication::clipboard()->clear();
        // The key again goes to the window. Focus must return to the field without that field's
        // selection being lost.
        QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(RunUntil([&] { return QApplication::focusWidget() == field; }));
        EXPECT_EQ(TextTargets::SelText(field), QStringLiteral("hello world"));
        QTest::keyClick(w->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello world"));
    }
}

TEST_F(Commands, SelectionFeedbackLooksAtRunsNotCharacters)
{
    wndMain* w = Open();
    w->popFormat->setCurrentIndex(2);
    // The text is 5000 plain characters, then a bold "spring", then 5000 plain characters. That
    // makes three format runs.
    QTextCursor c(w->txtWYSIWYG->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QString filler(5000, u'x');
    c.insertText(filler, QTextCharFormat());
    c.insertText(QStringLiteral("spring"), bold);
    c.insertText(filler, QTextCharFormat());
    // Asked once per run: three runs, however long the text.
    c.select(QTextCursor::Document);
    int asked = 0;
    // The predicate counts its calls. The whole selection is not bold, so the answer is false. The
    // bound is at most 3, not exactly 3, because the check may stop at the first run that fails.
    EXPECT_FALSE(WholeSelectionHas(c, [&](const QTextCharFormat& f) {
        ++asked;
        return f.fontWeight() >= QFont::Bold;
    }));
    EXPECT_LE(asked, 3);
    // The formatting bar follows selections made with the keys.
    ClickThroughWindow(w->txtWYSIWYG->viewport(), QPoint(10, 10));
    ASSERT_TRUE(RunUntil([&] { return w->xFocusControl == w->txtWYSIWYG; }));
    ActionButton* boldButton = w->ABMessageControls->GetButtonByIdentifier(QStringLiteral("bold"));
    ASSERT_NE(boldButton, nullptr);
    // Ctrl+A selects mixed text, so the bold button must show off.
    QTest::keyClick(w->txtWYSIWYG, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(boldButton->VALUE());
    QTextCursor word = w->txtWYSIWYG->textCursor();
    // Position 5000 is the start of "spring". Six Shift+Right presses select it.
    word.setPosition(filler.size());
    w->txtWYSIWYG->setTextCursor(word);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(w->txtWYSIWYG, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_EQ(w->txtWYSIWYG->textCursor().selectedText(), QStringLiteral("spring"));
    EXPECT_TRUE(boldButton->VALUE());
}

TEST_F(Commands, CommandsDoNothingOutsideTheRichEditors)
{
    wndMain* w = Open();
    // The plain text editor is focused. Every formatting command below should leave the text, the
    // modified flag and the list of worker sheets unchanged.
    w->txtPlainText->setPlainText(QStringLiteral("plain"));
    w->xFocusControl = w->txtPlainText;
    w->SetWindowModifiedVRX(false);
    w->FormatSetBold();
    w->FormatBackGroundColor();
    w->InsertLink();
    EXPECT_EQ(w->txtPlainText->toPlainText(), "plain");
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    EXPECT_TRUE(w->WorkerWindows().isEmpty());
    // The bar explains instead.
    ActionButton* bold = w->ABMessageControls->GetButtonByIdentifier(QStringLiteral("bold"));
    bold->SetVALUE(true);
    w->ABMessageControls_ButtonAction(bold);
    EXPECT_EQ(LastMessage(),
        "Styling options can only be applied to Styled Text messages and Raw HTML messages."
        "\n\nPlease select one of these formats from the Format drop down menu.");
    EXPECT_FALSE(bold->VALUE());
    // Its date button still inserts.
    popupChoice = 1;
    w->ABMessageControls_ButtonAction(w->ABMessageControls->GetButtonByIdentifier(QStringLiteral("date")));
    EXPECT_TRUE(w->txtPlainText->toPlainText().contains("[--LongDate--]"));
}

TEST_F(Commands, TheStyledBackgroundColourIsSavedWithTheDocument)
{
    wndMain* w = StyledWindow(QStringLiteral("x"));
    chosenColor = QColor(0xFF, 0xEE, 0x00);
    w->FormatBackGroundColor();
    // For the styled editor's background, the picker is expected to open on white.
    EXPECT_EQ(colorStart, QColor(Qt::white));
    // StoreControls copies the editor state into the document. The colour is stored as one
    // 0xRRGGBB integer, so (0xFF, 0xEE, 0x00) becomes 0xFFEE00.
    w->StoreControls();
    EXPECT_EQ(w->Document().WYSIWYGBackColor, 0xFFEE00u);
}

TEST_F(Commands, TheTextSizeSheetAppliesToTheSavedSelection)
{
    wndMain* w = RawWindow(QStringLiteral("big words"));
    // Offset 4, length 5 selects "words".
    SelectRaw(w, 4, 5);
    w->FormatTextSize();
    auto* sheet = qobject_cast<wndSetTextSize*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    // The sheet is expected to use modType 2 for raw HTML. The styled case below expects 1.
    EXPECT_EQ(sheet->modType, 2);
    EXPECT_EQ(sheet->txtSize->text(), "14");
    // The sheet kept the selection it was opened with. Moving the caret now does not change where
    // the span goes.
    SelectRaw(w, 0, 0); // the user moved on meanwhile
    sheet->txtSize->setText(QStringLiteral("20"));
    sheet->btnSet_Action();
    EXPECT_EQ(w->RawHTMLText(), "big <span style='font-size:20px;'>words</span>");

    wndMain* s = StyledWindow(QStringLiteral("size me"));
    SelectStyled(s, 0, 4);
    s->FormatTextSize();
    sheet = qobject_cast<wndSetTextSize*>(s->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->modType, 1);
    sheet->txtSize->setText(QStringLiteral("30"));
    sheet->btnSet_Action();
    SelectStyled(s, 1, 1);
    // The size is set as a pixel size. No point size is set alongside it, so there is just one
    // size unit.
    EXPECT_EQ(s->txtWYSIWYG->textCursor().charFormat().intProperty(QTextFormat::FontPixelSize), 30);
    EXPECT_FALSE(s->txtWYSIWYG->textCursor().charFormat().hasProperty(QTextFormat::FontPointSize));
}

// ---- insertion ----

TEST_F(Commands, DateAndTimeTagsGoToTheFocusedControl)
{
    wndMain* w = Open();
    w->txtSubject->setText(QStringLiteral("Hello "));
    w->txtSubject->setCursorPosition(6);
    w->xFocusControl = w->txtSubject;
    w->SetWindowModifiedVRX(false);
    // The call returns false here, when a control takes the tag, and true further down, when
    // nothing is focused.
    EXPECT_FALSE(w->InsertShortTime());
    EXPECT_EQ(w->txtSubject->text(), "Hello [--ShortTime--]");
    // The caret moves past the tag. 6 + 15 characters of "[--ShortTime--]" = 21.
    EXPECT_EQ(w->txtSubject->cursorPosition(), 21);
    EXPECT_TRUE(w->GetWindowModifiedVRX());

    w->popFormat->setCurrentIndex(2);
    w->txtWYSIWYG->setPlainText(QStringLiteral("on DATE here"));
    // Offset 3, length 4 selects "DATE". The long date tag replaces it.
    Commands::SelectStyled(w, 3, 4);
    w->xFocusControl = w->txtWYSIWYG;
    Choose(QStringLiteral("MessageInsertLongDate"));
    EXPECT_EQ(w->txtWYSIWYG->toPlainText(), "on [--LongDate--] here");

    // Raw HTML: at offset 0 too.
    w->popFormat->setCurrentIndex(1);
    w->SetRawHTMLText(QStringLiteral("x"));
    w->xFocusControl = w->txtRawHTML;
    // Offset 0 gets the tag in front of the text, as with the bold pair earlier.
    SelectRaw(w, 0, 0);
    w->InsertShortDate();
    EXPECT_EQ(w->RawHTMLText(), "[--ShortDate--]x");

    // Nothing focused: nothing happens.
    w->xFocusControl = nullptr;
    w->SetWindowModifiedVRX(false);
    EXPECT_TRUE(w->InsertLongTime());
    EXPECT_FALSE(w->GetWindowModifiedVRX());
}

TEST_F(Commands, RecipientDataFollowsTheRecipientList)
{
    ContactListRef list = ContactList::Create();
    list->Name = QStringLiteral("Friends");
    // Twelve named fields, then the third name is cleared. This tests how a field with no name is
    // shown.
    for (int i = 0; i < 12; ++i)
        list->FieldNames[static_cast<size_t>(i)] = QStringLiteral("Field %1").arg(i + 1);
    list->FieldNames[2].clear();
    modGlobals::GlobalContactLists.push_back(list);
    wndMain* w = Open();
    w->txtFromEmail->setText(QStringLiteral("x"));
    w->txtFromEmail->setCursorPosition(1);
    w->xFocusControl = w->txtFromEmail;

    // No list: the custom items are blank and off, the standard ones stay.
    EXPECT_FALSE(Enabled(QStringLiteral("InsertToDataCustom"), 0));
    EXPECT_EQ(menuMain::Instance()->FindItem(QStringLiteral("InsertToDataCustom"), 0)->Text(), "Not set");
    EXPECT_TRUE(Enabled(QStringLiteral("InsertToDataFullName")));
    // The tag goes in at the caret, after the "x" already there.
    EXPECT_TRUE(Choose(QStringLiteral("InsertToDataFullName")) == false);
    EXPECT_EQ(w->txtFromEmail->text(), "x[--To:FullName--]");

    // "global:FRIENDS" differs in case from both the prefix and the list name. The list is still
    // found.
    w->txtHeaderTo->setText(QStringLiteral("global:FRIENDS"));
    EXPECT_TRUE(Enabled(QStringLiteral("InsertToDataCustom"), 0));
    MenuItem* third = menuMain::Instance()->FindItem(QStringLiteral("InsertToDataCustom"), 2);
    // The field with no name is shown by its 1-based position. Its tag wraps that same text.
    EXPECT_EQ(third->Text(), "untitled 3");
    EXPECT_EQ(third->Tag().toString(), "[--To:untitled 3--]");
    w->txtFromEmail->setText(QString());
    // Index 1 is the second field, "Field 2".
    Choose(QStringLiteral("InsertToDataCustom"), 1);
    EXPECT_EQ(w->txtFromEmail->text(), "[--To:Field 2--]");

    // Without a focused control the custom items are off; the handlers do nothing.
    w->xFocusControl = nullptr;
    EXPECT_FALSE(Enabled(QStringLiteral("InsertToDataCustom"), 1));
    w->SetWindowModifiedVRX(false);
    // With nothing focused the insert returns true and changes nothing.
    EXPECT_TRUE(w->InsertIntoFocus(QStringLiteral("[--To:LastName--]")));
    EXPECT_FALSE(w->GetWindowModifiedVRX());
}

TEST_F(Commands, LinksAndPicturesOpenTheirSheetForTheRichEditorsOnly)
{
    wndMain* w = Open();
    w->xFocusControl = w->txtSubject;
    // The subject is neither rich editor, so no link sheet opens.
    w->InsertLink();
    EXPECT_TRUE(w->WorkerWindows().isEmpty());

    // Format index 3 also shows the raw HTML editor here. The image sheet is expected to use
    // modType 2 and to save the selection "here" (offset 4, length 4).
    w->popFormat->setCurrentIndex(3);
    w->SetRawHTMLText(QStringLiteral("see here"));
    w->xFocusControl = w->txtRawHTML;
    SelectRaw(w, 4, 4);
    w->InsertImage();
    auto* image = qobject_cast<wndIncludeImage*>(w->WorkerWindows().value(0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->modType, 2);
    EXPECT_EQ(image->SavedSelStart, 4);
    EXPECT_EQ(image->SavedSelLength, 4);
    // With no attachments the popup offers none, and that option cannot insert.
    EXPECT_FALSE(image->popAttachments->isEnabled());
    EXPECT_EQ(image->popAttachments->currentText(), "No attachments available");
    image->rdoAttachment->click();
    EXPECT_FALSE(image->btnSet->isEnabled());
    // With the URL option, a description that has parentheses is refused with a message.
    image->RDOURL->click();
    image->txtURL->setText(QStringLiteral("http://x/p.png"));
    image->txtText->setText(QStringLiteral("a (b)"));
    image->btnSet_Action();
    EXPECT_EQ(LastMessage(), "The image name and description may not contain parentheses.");
    image->txtText->setText(QStringLiteral("pic"));
    image->btnSet_Action();
    // The image tag goes after the saved selection. "here" stays in the text.
    EXPECT_EQ(w->RawHTMLText(), "see here<img src=\"http://x/p.png\" alt=\"pic\">");

    // Format index 4 shows the styled editor. The link sheet is expected to use modType 1.
    w->popFormat->setCurrentIndex(4);
    w->txtWYSIWYG->setPlainText(QStringLiteral("click"));
    QApplication::setActiveWindow(w); // the image sheet was in front
    w->xFocusControl = w->txtWYSIWYG;
    SelectStyled(w, 0, 5);
    EXPECT_TRUE(Enabled(QStringLiteral("MessageInsertHyperlink")));
    Choose(QStringLiteral("MessageInsertHyperlink"));
    auto* link = qobject_cast<wndIncludeHREF*>(w->WorkerWindows().value(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->modType, 1);
    link->txtURL->setText(QStringLiteral("http://x"));
    link->txtText->setText(QStringLiteral("[x]"));
    link->btnSet_Action();
    // The styled editor holds the link as a bracketed marker whose values sit in parentheses.
    // Brackets in the link name are refused.
    EXPECT_EQ(LastMessage(), "The link name and url may not contain brackets.");
    link->txtText->setText(QStringLiteral("go"));
    link->btnSet_Action();
    // The marker replaces the whole selection "click".
    EXPECT_EQ(w->txtWYSIWYG->toPlainText(), "[HYPERLINK url=(http://x) text=(go)]");
}

TEST_F(Commands, TheImageSheetInsertsForItsChosenOptionOnlyAndKeepsValuesInsideTheirQuotes)
{
    // An empty file whose name has a space and parentheses. It is attached through the addressing
    // panel.
    const QString file = home.File(QStringLiteral("my pic (1).png"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    wndMain* w = RawWindow(QStringLiteral("x"));
    w->myAddressing->AddDroppedFiles({ file });
    SelectRaw(w, 1, 0);
    w->InsertImage();
    auto* image = qobject_cast<wndIncludeImage*>(w->WorkerWindows().value(0));
    ASSERT_NE(image, nullptr);
    // With the URL option on, a listed attachment does not make an empty
    // URL insertable.
    EXPECT_TRUE(image->RDOURL->isChecked());
    EXPECT_TRUE(image->popAttachments->isEnabled());
    EXPECT_FALSE(image->btnSet->isEnabled());
    image->btnSet_Action();
    EXPECT_EQ(w->RawHTMLText(), "x");
    // Switching options turns Set on and off: on for the attachment option, off again for an empty
    // URL.
    image->rdoAttachment->setChecked(true);
    EXPECT_TRUE(image->btnSet->isEnabled());
    image->RDOURL->setChecked(true);
    EXPECT_FALSE(image->btnSet->isEnabled());
    // The URL is the image's name then, and is tested like one.
    image->txtURL->setText(QStringLiteral("http://x/a(1).png"));
    EXPECT_TRUE(image->btnSet->isEnabled());
    image->btnSet_Action();
    EXPECT_EQ(LastMessage(), "The image name and description may not contain parentheses.");
    // Quotes in the URL become &quot; and "&" becomes &amp;. A quote in the description cannot end
    // the alt attribute early.
    image->txtURL->setText(QStringLiteral("http://x/p.png?a=1&b=\"2\""));
    image->txtText->setText(QStringLiteral("\" onerror=\"go"));
    image->btnSet_Action();
    EXPECT_EQ(
        w->RawHTMLText(), "x<img src=\"http://x/p.png?a=1&amp;b=&quot;2&quot;\" alt=\"&quot; onerror=&quot;go\">");

    // An attachment is referred to by the content id the sender gives it:
    // its parentheses are no hindrance there.
    w->SetRawHTMLText(QStringLiteral("y"));
    SelectRaw(w, 1, 0);
    w->InsertImage();
    image = qobject_cast<wndIncludeImage*>(w->WorkerWindows().value(0));
    ASSERT_NE(image, nullptr);
    // The only attachment's name has parentheses, so the attachment option is refused as well.
    image->rdoAttachment->setChecked(true);
    image->btnSet_Action();
    EXPECT_EQ(LastMessage(), "The image name and description may not contain parentheses.");
    QFile::rename(file, home.File(QStringLiteral("my pic.png")));
    // The first sheet is closed, so the next InsertImage opens a new one at index 0 that lists the
    // renamed file.
    image->close();
    w->myAddressing->AddDroppedFiles({ home.File(QStringLiteral("my pic.png")) });
    w->InsertImage();
    image = qobject_cast<wndIncludeImage*>(w->WorkerWindows().value(0));
    ASSERT_NE(image, nullptr);
    image->rdoAttachment->setChecked(true);
    // The file added last is the last entry in the popup.
    image->popAttachments->setCurrentIndex(image->popAttachments->count() - 1);
    image->btnSet_Action();
    // The content id is made from the file name with its space removed: "my pic.png" becomes
    // "mypic.png". With no description, alt is empty.
    EXPECT_EQ(w->RawHTMLText(), "y<img src=\"cid:mypic.png@quillvane.invalid\" alt=\"\">");
}

TEST_F(Commands, ARawHtmlLinkKeepsItsAddressInsideTheQuotes)
{
    wndMain* w = RawWindow(QStringLiteral("go"));
    SelectRaw(w, 0, 2);
    w->InsertLink();
    auto* link = qobject_cast<wndIncludeHREF*>(w->WorkerWindows().value(0));
    ASSERT_NE(link, nullptr);
    // The URL has quotes, angle brackets and an "&amp;" already written as an entity.
    link->txtURL->setText(QStringLiteral("http://x/?q=\"a\"&amp;b=<c>"));
    link->txtText->setText(QStringLiteral("<b>go</b>"));
    link->btnSet_Action();
    // The link text is the user's own HTML and stays as typed.
    EXPECT_EQ(w->RawHTMLText(), "<a href=\"http://x/?q=&quot;a&quot;&amp;b=&lt;c&gt;\"><b>go</b></a>");
}

TEST_F(Commands, VariableTagsGoToTheSavedSelectionAlsoInRawHtml)
{
    VariableListRef list = VariableList::Create();
    list->Name = QStringLiteral("Greetings");
    modGlobals::GlobalVariableLists.push_back(list);
    wndMain* w = RawWindow(QStringLiteral("<p></p>"));
    // Offset 3 is between "<p>" and "</p>", so the tag lands inside the paragraph.
    SelectRaw(w, 3, 0);
    EXPECT_FALSE(w->InsertVariable(true));
    auto* sheet = qobject_cast<wndAssignVariableList*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->lstLists->RowCount(), 1);
    // The only list row is chosen. The tag names it as Sequential and Global, with the list's
    // name.
    sheet->lstLists->SetListIndex(0);
    sheet->btnChoose_Action();
    EXPECT_EQ(w->RawHTMLText(), "<p>[--Variable:Sequential:Global:Greetings--]</p>");
    EXPECT_TRUE(w->GetWindowModifiedVRX());
}

// ---- menus ----

TEST_F(Commands, EditShortcutsInTheRawHtmlEditorWorkWhenTheyCanAct)
{
    // The menus were last enabled when the editor took the focus (nothing
    // to undo, copy or paste then); the shortcuts still act as soon as they
    // can, without a menu being opened in between.
    QGuiApplication::clipboard()->clear();
    wndMain* w = RawWindow(QString());
    CustomEditField* editor = w->txtRawHTML;
    static_cast<QWidget*>(editor)->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // An enabling pass on the empty editor leaves Undo and Copy disabled. The shortcuts below must
    // work anyway.
    RunMenuEnablingPass();
    ASSERT_FALSE(menuMain::EditUndo()->isEnabled());
    ASSERT_FALSE(menuMain::EditCopy()->isEnabled());

    QWidget* field = editor;
    QTest::keyClicks(field, QStringLiteral("hello"));
    // All of "hello" is undone in one step, leaving the editor empty.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w->RawHTMLText(), QString());

    QTest::keyClicks(field, QStringLiteral("abc"));
    // Two Shift+Left presses after "abc" select "bc". Cutting it leaves "a".
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(editor->SelLength(), 2);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("bc"));
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(w->RawHTMLText(), QStringLiteral("a"));

    // Another program fills the clipboard.
    RunMenuEnablingPass();
    // The clipboard is cleared and a pass disables Paste. Then the clipboard is filled without
    // another pass, and Ctrl+V must still paste.
    QGuiApplication::clipboard()->clear();
    RunMenuEnablingPass();
    ASSERT_FALSE(menuMain::EditPaste()->isEnabled());
    QGuiApplication::clipboard()->setText(QStringLiteral("<p>from elsewhere</p>"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w->RawHTMLText(), QStringLiteral("a<p>from elsewhere</p>"));
}

TEST_F(Commands, MenuItemsFollowThePageTheFocusAndTheDocument)
{
    wndMain* w = Open();
    // Format index 4 shows the styled editor.
    w->popFormat->setCurrentIndex(4);
    const QStringList format = { "FormatBold", "FormatSetTextColor", "FormatSetBackgroundColor", "FormatSetTextSize",
        "FormatAlignLeft", "MessageInsertHyperlink", "MessageInsertImage" };
    const QStringList inserts = { "MessageInsertShortDate", "MessageInsertLongTime", "MessageRandomlyInsertVariable" };
    // With a rich editor focused, every formatting and insert item is enabled.
    w->xFocusControl = w->txtWYSIWYG;
    for (const QString& n : format + inserts)
        EXPECT_TRUE(Enabled(n)) << n.toStdString();
    // With the plain text editor focused, only the insert items stay enabled.
    w->xFocusControl = w->txtPlainText;
    for (const QString& n : format)
        EXPECT_FALSE(Enabled(n)) << n.toStdString();
    for (const QString& n : inserts)
        EXPECT_TRUE(Enabled(n)) << n.toStdString();
    // On the list manager page every formatting and insert item is disabled, even with a rich
    // editor as the focus control.
    w->ToolbarHandleClick(QStringLiteral("TBListManager"));
    w->xFocusControl = w->txtWYSIWYG;
    for (const QString& n : format + inserts)
        EXPECT_FALSE(Enabled(n)) << n.toStdString();
    // Send and save items stay enabled on any page. Revert is disabled for a document that was
    // never saved.
    for (const char* n : { "MessageSendNow", "FileSave", "FileSaveAs" })
        EXPECT_TRUE(Enabled(QString::fromLatin1(n))) << n;
    EXPECT_FALSE(Enabled(QStringLiteral("FileReverttoSaved")));
}

// ---- toolbar ----

TEST_F(Commands, TheToolbarSwitchesPagesAndTheEditorsWithThem)
{
    wndMain* w = Open();
    w->popFormat->setCurrentIndex(3);
    // The item name is given in lowercase and still handled, so names are matched ignoring case.
    w->ToolbarHandleClick(QStringLiteral("tbadvanced"));
    EXPECT_EQ(w->CurrentPage(), 4);
    EXPECT_TRUE(w->TBMain1->TBAdvanced->Pushed());
    EXPECT_FALSE(w->TBMain1->TBCompose->Pushed());
    EXPECT_FALSE(w->txtPlainText->isVisible());
    EXPECT_FALSE(static_cast<QWidget*>(w->txtRawHTML)->isVisible());
    EXPECT_FALSE(w->splitMessageContent->isVisible());
    EXPECT_FALSE(w->verticalSB->isVisible());
    QString opened;
    // The help item opens a web address through the services hook. It leaves the current page
    // alone.
    wndMain::services().ShowInWeb = [&](const QString& url) { opened = url; };
    w->ToolbarHandleClick(QStringLiteral("TBHelp"));
    EXPECT_TRUE(opened.startsWith("https://"));
    EXPECT_EQ(w->CurrentPage(), 4);
    w->ToolbarHandleClick(QStringLiteral("TBCompose"));
    EXPECT_TRUE(w->txtPlainText->isVisible());
    EXPECT_TRUE(static_cast<QWidget*>(w->txtRawHTML)->isVisible());
    EXPECT_TRUE(w->splitMessageContent->isVisible());
    EXPECT_TRUE(w->horizontalSB->isVisible());
    // An unknown item name reports a message and leaves the Compose page showing.
    w->ToolbarHandleClick(QStringLiteral("TBNothing"));
    EXPECT_EQ(LastMessage(), "Event was not handled for this toolbar item. Please contact Orvinta Software.");
    EXPECT_EQ(w->CurrentPage(), 0);
}

// ---- saving, reverting, closing ----

TEST_F(Commands, SaveSaveAsAndRevertRoundTrip)
{
    wndMain* w = Open();
    w->popFormat->setCurrentIndex(2);
    w->txtSubject->setText(QStringLiteral("Subject one"));
    w->txtFromName->setText(QStringLiteral("Ann"));
    // A change in the addressing panel marks its window as modified by itself.
    w->myAddressing->txtOrganization()->setText(QStringLiteral("Garden Shop"));
    EXPECT_TRUE(w->GetWindowModifiedVRX()); // the panel marks its window
    w->txtWYSIWYG->setPlainText(QStringLiteral("styled body"));
    Commands::SelectStyled(w, 0, 6);
    w->xFocusControl = w->txtWYSIWYG;
    w->FormatSetBold();
    // Save of an untitled document asks where.
    saveAs = FolderItem(home.File(QStringLiteral("first.qvb")));
    EXPECT_TRUE(Choose(QStringLiteral("FileSave")));
    EXPECT_EQ(saveDialogTitle, "Save Document");
    EXPECT_EQ(suggestedName, "untitled.qvb");
    EXPECT_TRUE(QFile::exists(home.File(QStringLiteral("first.qvb"))));
    EXPECT_EQ(w->windowTitle(), "first.qvb");
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    // Just after saving nothing differs from the file, so Revert is disabled.
    EXPECT_FALSE(Enabled(QStringLiteral("FileReverttoSaved")));

    // Changes, then Revert: the saved document comes back, unmodified.
    w->txtSubject->setText(QStringLiteral("changed"));
    // Changing the format also counts as a change. Revert must bring back format 2 together with
    // the bold run.
    w->popFormat->setCurrentIndex(0);
    EXPECT_TRUE(Enabled(QStringLiteral("FileReverttoSaved")));
    EXPECT_TRUE(Choose(QStringLiteral("FileReverttoSaved")));
    EXPECT_EQ(w->txtSubject->text(), "Subject one");
    EXPECT_EQ(w->popFormat->currentIndex(), 2);
    EXPECT_EQ(w->txtWYSIWYG->toPlainText(), "styled body");
    Commands::SelectStyled(w, 1, 1);
    EXPECT_GE(w->txtWYSIWYG->textCursor().charFormat().fontWeight(), QFont::Bold);
    EXPECT_FALSE(w->GetWindowModifiedVRX());

    // Save writes to its file without asking; Save As always asks.
    saveDialogTitle.clear();
    w->txtSubject->setText(QStringLiteral("second"));
    EXPECT_TRUE(Choose(QStringLiteral("FileSave")));
    // The dialog title stays empty, so Save on a named document opened no dialog.
    EXPECT_TRUE(saveDialogTitle.isEmpty());
    saveAs = FolderItem(home.File(QStringLiteral("copy.qvb")));
    EXPECT_TRUE(Choose(QStringLiteral("FileSaveAs")));
    // Save As suggests the document's current file name.
    EXPECT_EQ(suggestedName, "first.qvb");
    EXPECT_EQ(w->windowTitle(), "copy.qvb");
    EXPECT_EQ(w->GetWindowFileVRX().DisplayName(), "copy.qvb");

    // A window opened on the file shows what was saved.
    wndMain* again = Open(FolderItem(home.File(QStringLiteral("copy.qvb"))));
    EXPECT_EQ(again->txtSubject->text(), "second");
    EXPECT_EQ(again->txtFromName->text(), "Ann");
    EXPECT_EQ(again->myAddressing->txtOrganization()->text(), "Garden Shop");
    EXPECT_EQ(again->popFormat->currentIndex(), 2);
    EXPECT_FALSE(again->GetWindowModifiedVRX());
}

TEST_F(Commands, StyledTextIsSavedAndSentAtTheSizeItShows)
{
    wndMain* w = Open();
    w->popFormat->setCurrentIndex(2);
    ClickThroughWindow(w->txtWYSIWYG->viewport(), QPoint(10, 10));
    ASSERT_TRUE(RunUntil([&] { return w->xFocusControl == w->txtWYSIWYG; }));
    QTest::keyClicks(w->txtWYSIWYG, QStringLiteral("Hello"));
    // What the author sees: the editor's font, in pixels, the typed text
    // having no size of its own; the small system font's size, never under
    // 11 pixels.
    const QTextBlock typed = w->txtWYSIWYG->document()->begin();
    // Typed text has no size of its own, neither in pixels nor in points, where a point size of 0
    // means unset.
    ASSERT_FALSE(typed.begin().fragment().charFormat().hasProperty(QTextFormat::FontPixelSize));
    ASSERT_EQ(typed.begin().fragment().charFormat().fontPointSize(), 0);
    const int shown = w->txtWYSIWYG->font().pixelSize();
    ASSERT_GE(shown, 11);
    const QFont small = layout::SmallSystemFont();
    // For example, a small font of 9 points at 96 dpi gives 9 × 96 / 72 = 12 pixels, and max(11,
    // 12) = 12.
    EXPECT_EQ(shown, std::max(11, qRound(small.pointSizeF() * w->txtWYSIWYG->logicalDpiY() / 72.0)));
    EXPECT_EQ(QFontInfo(w->txtWYSIWYG->font()).pixelSize(), shown);

    saveAs = FolderItem(home.File(QStringLiteral("sized.qvb")));
    ASSERT_TRUE(Choose(QStringLiteral("FileSave")));
    ASSERT_FALSE(w->Document().styleruns.empty());
    // The first saved run records the size shown, in pixels.
    EXPECT_EQ(w->Document().styleruns[0].Size, shown);
    // Sent at that size, in the same unit.
    const QString html
        = modStyledTextToHTML::StyledTextToHTML(MessageContent::FromMailingDocument(w->Document()).txtWYSIWYG)
              .StyleSheet;
    EXPECT_TRUE(html.contains(QStringLiteral("font-size: %1px;").arg(shown))) << html.toStdString();
    // Reopened, it shows as it did.
    wndMain* again = Open(saveAs);
    const QTextFragment f = again->txtWYSIWYG->document()->begin().begin().fragment();
    EXPECT_EQ(f.text(), QStringLiteral("Hello"));
    EXPECT_EQ(QFontInfo(f.charFormat().font()).pixelSize(), shown);
}

// A document stored earlier keeps its numbers: each shows, saves and sends
// as that many pixels; the Set Text Size sheet offers and sets pixels too.
TEST_F(Commands, StoredSizesKeepTheirNumbersAsPixels)
{
    MailingDocument d;
    // Format 2 is the styled editor. The two runs store sizes 12 and 30.
    d.popFormat = 2;
    StyleRun small;
    small.Text = QStringLiteral("twelve ");
    small.Size = 12;
    StyleRun big = small;
    big.Text = QStringLiteral("thirty");
    big.Size = 30;
    d.styleruns = { small, big };
    FolderItem file(home.File(QStringLiteral("stored.qvb")));
    ASSERT_TRUE(d.SaveDocument(file));
    wndMain* w = Open(file);
    // The cursor goes one past the position, because charFormat reports the character before the
    // cursor. This way it reads the character at the position itself.
    auto pixelsAt = [&](int position) {
        QTextCursor c(w->txtWYSIWYG->document());
        c.setPosition(position + 1);
        return QFontInfo(c.charFormat().font()).pixelSize();
    };
    EXPECT_EQ(pixelsAt(0), 12);
    // "twelve " is 7 characters long, so "thirty" starts at 7.
    EXPECT_EQ(pixelsAt(7), 30);
    w->StoreControls();
    ASSERT_EQ(w->Document().styleruns.size(), 2u);
    EXPECT_EQ(w->Document().styleruns[0].Size, 12);
    EXPECT_EQ(w->Document().styleruns[1].Size, 30);

    // "thirty" selected: the sheet shows 30; 18 set makes it 18 pixels.
    w->xFocusControl = w->txtWYSIWYG;
    QTextCursor c = w->txtWYSIWYG->textCursor();
    // Positions 7 to 13 select "thirty".
    c.setPosition(7);
    c.setPosition(13, QTextCursor::KeepAnchor);
    w->txtWYSIWYG->setTextCursor(c);
    w->FormatTextSize();
    auto* sheet = qobject_cast<wndSetTextSize*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->txtSize->text(), QStringLiteral("30"));
    sheet->txtSize->setText(QStringLiteral("18"));
    // Only the selected run changes to 18. The first run keeps its 12.
    sheet->btnSet->click();
    EXPECT_EQ(pixelsAt(7), 18);
    EXPECT_EQ(pixelsAt(0), 12);
    w->StoreControls();
    ASSERT_EQ(w->Document().styleruns.size(), 2u);
    EXPECT_EQ(w->Document().styleruns[1].Size, 18);
}

TEST_F(Commands, EachLineEndOfAStyledRunIsOneLineEnd)
{
    MailingDocument d;
    d.popFormat = 2;
    StyleRun run;
    // CR+LF, a lone CR and a lone LF each end one line. Together they make four paragraphs.
    run.Text = QStringLiteral("one\r\ntwo\rthree\nfour");
    d.styleruns = { run };
    FolderItem file(home.File(QStringLiteral("lines.qvb")));
    ASSERT_TRUE(d.SaveDocument(file));
    wndMain* w = Open(file);
    EXPECT_EQ(w->txtWYSIWYG->document()->blockCount(), 4);
    EXPECT_EQ(w->txtWYSIWYG->toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
    saveAs = FolderItem(home.File(QStringLiteral("lines2.qvb")));
    ASSERT_TRUE(Choose(QStringLiteral("FileSaveAs")));
    QString saved;
    for (const StyleRun& r : w->Document().styleruns)
        saved += r.Text;
    // Saved again, every line end is written as a single CR.
    EXPECT_EQ(saved, QStringLiteral("one\rtwo\rthree\rfour"));
}

TEST_F(Commands, AttachmentsKeepTheirSavedOrderAndOnlyRegularFilesCount)
{
    const QString b = home.File(QStringLiteral("b.txt"));
    const QString a = home.File(QStringLiteral("a.txt"));
    // "b" is written and listed before "a", so a sorted list would show them the other way round.
    WriteAll(b, "b");
    WriteAll(a, "a");
    MailingDocument d;
    d.radAttach = 1; // one in order
    d.attachments = { { FolderItem(b), QString(), false }, { FolderItem(a), QString(), false } };
    FolderItem ordered(home.File(QStringLiteral("ordered.qvb")));
    ASSERT_TRUE(d.SaveDocument(ordered));
    wndMain* w = Open(ordered);
    ListBoxStriped* rows = w->myAddressing->lstAttachments();
    ASSERT_EQ(rows->RowCount(), 2);
    // Column 1 holds the file name, and the rows keep the saved order, b then a.
    EXPECT_EQ(rows->Cell(0, 1), QStringLiteral("b.txt"));
    EXPECT_EQ(rows->Cell(1, 1), QStringLiteral("a.txt"));
    w->StoreControls();
    ASSERT_EQ(w->Document().attachments.size(), 2u);
    EXPECT_EQ(w->Document().attachments[0].File.NativePath(), b);

    // A pipe and a device are no files to attach: marked at the load, and
    // the mailing does not start.
    const QString pipe = home.File(QStringLiteral("pipe"));
    // A named pipe made in the test's home folder, next to the device /dev/zero.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    MailingDocument odd;
    odd.attachments
        = { { FolderItem(pipe), QString(), false }, { FolderItem(QStringLiteral("/dev/zero")), QString(), false } };
    FolderItem oddFile(home.File(QStringLiteral("odd.qvb")));
    ASSERT_TRUE(odd.SaveDocument(oddFile));
    messages.Clear();
    MailingDocument reread;
    ASSERT_TRUE(reread.LoadSettings(oddFile));
    ASSERT_EQ(reread.attachments.size(), 2u);
    EXPECT_TRUE(reread.attachments[0].Missing);
    EXPECT_TRUE(reread.attachments[1].Missing);
    // A single message lists both entries, one per line, in the saved order.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("Some attachments of \"odd.qvb\" cannot be attached.\n\nThey stay in the list, marked as "
                       "missing, until you remove them or mend them:\n")
            + pipe
            + QStringLiteral(" is not a regular file (a folder, a device or a pipe)\n/dev/zero is not a regular "
                             "file (a folder, a device or a pipe)"));
    wndMain* m = MailableWindow();
    // A window that otherwise passes the send checks takes the attachments that were marked as
    // missing.
    m->myAddressing->LoadFromDocument(reread);
    // Column 0 shows "Error" for an attachment marked as missing.
    EXPECT_EQ(m->myAddressing->lstAttachments()->Cell(0, 0), QStringLiteral("Error"));
    messages.Clear();
    EXPECT_TRUE(Choose(QStringLiteral("MessageSendNow")));
    ASSERT_FALSE(messages.Messages().empty());
    // Send Now is refused, and the first message names the pipe.
    EXPECT_TRUE(messages.Messages().front().message.startsWith(
        QStringLiteral("Attachment is not a regular file!\n\nThe attachment \"") + pipe + QStringLiteral("\"")))
        << messages.Messages().front().message.toStdString();
}

TEST_F(Commands, AFilterChosenWithoutARecipientListSaysWhy)
{
    MailingDocument d;
    // The filter compares a contact field. The document has no recipient list for it to apply to.
    auto f = std::make_shared<filterCompare>();
    f->filterName = QStringLiteral("Smiths");
    f->addFilter({ QStringLiteral("Last Name"), QStringLiteral("Smith"), filterCompare::kIsEqualTo });
    d.filters = { f };
    FolderItem file(home.File(QStringLiteral("nolist.qvb")));
    ASSERT_TRUE(d.SaveDocument(file));
    wndMain* w = Open(file);
    messages.Clear();
    // The user picks the filter in the send settings.
    w->ToolbarHandleClick(QStringLiteral("TBSendMail"));
    EnhancedPopup* filters = w->mySendMail->popFilters();
    filters->setFocus();
    // At most three Down presses move the popup onto "Smiths".
    for (int i = 0; i < 3 && filters->currentText() != QStringLiteral("Smiths"); ++i)
        QTest::keyClick(filters, Qt::Key_Down);
    ASSERT_EQ(filters->currentText(), QStringLiteral("Smiths"));
    // Choosing the filter with the keys gives exactly one message, and the count field shows
    // "Error".
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message,
        QStringLiteral("Validation of this e-mail campaign failed.\n\nThe recipients list was not specifed under "
                       "the Compose panel."));
    EXPECT_EQ(w->mySendMail->txtFilterCount()->text(), QStringLiteral("Error"));
    // New and Edit say it again, and open no filter window.
    messages.Clear();
    w->mySendMail->BevelButton1()->click();
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(WNDFilterWindow::ImplicitInstance()->isVisible(), false);
}

TEST_F(Commands, ADamagedFileOpensNothingAndIsNeverSavedOver)
{
    const QString path = home.File(QStringLiteral("damaged.qvb"));
    // The XML is cut short, so loading it fails.
    WriteAll(path, QByteArray("<qvb-document><setup>"));
    wndMain* w = Open(FolderItem(path));
    EXPECT_FALSE(messages.Messages().empty());
    // The window does not take the damaged file. It stays untitled with no file, so a later Save
    // has to ask where instead of writing over the path.
    EXPECT_EQ(w->windowTitle(), "untitled");
    EXPECT_TRUE(w->GetWindowFileVRX().IsNil());
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    w->txtSubject->setText(QStringLiteral("new text"));
    saveAs = FolderItem();
    w->_FileSave_Action(); // asks where; cancelled
    EXPECT_EQ(ReadAll(path), QByteArray("<qvb-document><setup>"));
}

TEST_F(Commands, RevertWithoutAFileTellsAndKeepsTheContent)
{
    wndMain* w = Open();
    w->txtSubject->setText(QStringLiteral("keep"));
    // A document that was never saved has no file to go back to, so the content stays.
    w->_FileReverttoSaved_Action();
    EXPECT_EQ(LastMessage(),
        "Cannot revert this document to its last saved state.\n\nThe file can not be found on the disk!");
    EXPECT_EQ(w->txtSubject->text(), "keep");
}

TEST_F(Commands, RevertIsRefusedWhileTheDocumentIsMailedOrItsListsEdited)
{
    wndMain* w = Open();
    // Saved with an empty subject. The final Revert brings that empty subject back.
    saveAs = FolderItem(home.File(QStringLiteral("m.qvb")));
    w->_FileSaveAs_Action();
    w->txtSubject->setText(QStringLiteral("new"));
    auto* sender = new QWidget();
    // MarkWorker registers the widget as this document's sender. Revert is refused while it is
    // shown.
    MarkWorker(sender, w, WorkerKind::Sender);
    sender->show();
    w->_FileReverttoSaved_Action();
    EXPECT_TRUE(LastMessage().startsWith("Cannot revert this document while it is being mailed."));
    EXPECT_EQ(w->txtSubject->text(), "new");
    delete sender;
    // The same while a list editor of the document is open.
    auto* editor = new QWidget();
    // A list editor worker, given 1 as its extra argument, blocks Revert in the same way.
    MarkWorker(editor, w, WorkerKind::VariableListEditor, 1);
    editor->show();
    w->_FileReverttoSaved_Action();
    EXPECT_TRUE(LastMessage().startsWith("Cannot revert this document while one of its lists is being edited."));
    EXPECT_EQ(w->txtSubject->text(), "new");
    delete editor;
    // With both workers deleted, Revert goes through.
    w->_FileReverttoSaved_Action();
    EXPECT_TRUE(w->txtSubject->text().isEmpty());
}

TEST_F(Commands, ClosingAsksAboutChangesAndNamesTheDocument)
{
    // Not modified: closes at once.
    QPointer<wndMain> w = Open();
    EXPECT_TRUE(w->close());
    // saveAsked counts save prompts. An unmodified window closes without one.
    EXPECT_EQ(saveAsked, 0);

    // Cancel keeps the window and its changes.
    w = Open();
    w->txtSubject->setText(QStringLiteral("draft"));
    saveAnswer = wndMain::SaveAnswer::Cancel;
    EXPECT_FALSE(w->close());
    EXPECT_EQ(saveAsked, 1);
    EXPECT_TRUE(w && w->isVisible() && w->GetWindowModifiedVRX());

    // Save of an untitled document whose save dialog is cancelled: still open.
    saveAnswer = wndMain::SaveAnswer::Save;
    // An empty FolderItem makes the save dialog come back with no file, so the close stops.
    saveAs = FolderItem();
    EXPECT_FALSE(w->close());
    EXPECT_EQ(suggestedName, "untitled.qvb");
    EXPECT_TRUE(w && w->GetWindowModifiedVRX());

    // Save into a chosen file: written, then closed.
    saveAs = FolderItem(home.File(QStringLiteral("closed.qvb")));
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(QFile::exists(home.File(QStringLiteral("closed.qvb"))));

    // Don't Save: the file keeps what it had.
    w = Open(FolderItem(home.File(QStringLiteral("closed.qvb"))));
    // The file's bytes are taken before the change, so the check can show Don't Save wrote
    // nothing.
    const QByteArray before = ReadAll(home.File(QStringLiteral("closed.qvb")));
    w->txtSubject->setText(QStringLiteral("dropped"));
    saveAnswer = wndMain::SaveAnswer::DontSave;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(ReadAll(home.File(QStringLiteral("closed.qvb"))), before);
}

TEST_F(Commands, ClosingADocumentBeingMailedAsksFirstAndCancelKeepsEverythingOpen)
{
    QPointer<wndMain> w = Open();
    w->txtSubject->setText(QStringLiteral("draft"));
    QPointer<QWidget> sender = new QWidget();
    MarkWorker(sender, w, WorkerKind::Sender);
    sender->show();
    QPointer<QWidget> dialog = new QWidget();
    MarkWorker(dialog, w, WorkerKind::ComposeDialog);
    dialog->show();
    // A worker marked as Sender needs a confirmation first. Refusing it stops the close before any
    // save prompt, and every window stays open.
    confirmAnswer = false;
    EXPECT_FALSE(w->close());
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(saveAsked, 0);
    EXPECT_TRUE(sender && sender->isVisible());
    EXPECT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(w && w->isVisible());

    // Stop the mailing, then Cancel the save prompt: the sender is still open.
    confirmAnswer = true;
    saveAnswer = wndMain::SaveAnswer::Cancel;
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(sender && sender->isVisible());

    saveAnswer = wndMain::SaveAnswer::DontSave;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(sender && sender->isVisible());
    EXPECT_FALSE(dialog && dialog->isVisible());
    // Each QPointer is null if its widget was already deleted, and deleting a null pointer does
    // nothing.
    delete sender.data();
    delete dialog.data();
}

TEST_F(Commands, AShownPromptRefusesASecondCloseRequest)
{
    wndMain* w = Open();
    w->txtSubject->setText(QStringLiteral("x"));
    QWidget sheet;
    // A shown prompt in wMsg makes a second close request fail without asking.
    w->wMsg = &sheet;
    EXPECT_FALSE(w->close());
    EXPECT_EQ(saveAsked, 0);
    // Reset before the stack widget is destroyed, so the window holds no pointer to it afterwards.
    w->wMsg = nullptr;
}

// ---- sending ----

TEST_F(Commands, SendNowOpensTheSenderOnceWithTheCheckedList)
{
    wndMain* w = MailableWindow();
    const ContactListRef list = w->xContactLists().back();
    w->txtFromName->setText(QStringLiteral("Me"));

    int opened = 0;
    wndMain* sentBy = nullptr;
    QString sentName;
    QStringList stages;
    // WaitWindow records each text the wait window is given.
    wndMain::services().WaitWindow = [&](const QString& s) { stages << s; };
    // OpenSender counts the senders opened and checks the list and sender address it receives.
    wndMain::services().OpenSender
        = [&](wndMain* doc, ContactListRef l, const QString& from, const QString& name) -> QWidget* {
        ++opened;
        sentBy = doc;
        EXPECT_EQ(l, list);
        EXPECT_EQ(from, "me@example.com");
        sentName = name;
        // A stand-in sender enters its list as the real one does.
        struct Sender : QWidget {
            ListsBeingMailed::Entry mailing;
        };
        auto* s = new Sender();
        // The entry puts the list among those being mailed for as long as the widget exists.
        s->mailing = ListsBeingMailed::Entry(l, s);
        s->show();
        return s;
    };
    EXPECT_TRUE(Choose(QStringLiteral("MessageSendNow")));
    EXPECT_EQ(opened, 1) << LastMessage().toStdString();
    EXPECT_EQ(sentBy, w);
    EXPECT_EQ(sentName, "Me");
    EXPECT_FALSE(stages.isEmpty());
    EXPECT_TRUE(stages.back().isEmpty()); // the wait window closed
    ASSERT_NE(w->SenderWindow(), nullptr);
    // A second Send Now brings that sender forward.
    w->SendMessages();
    EXPECT_EQ(opened, 1);
    delete w->SenderWindow();

    // A global list mailed by one document is not mailed by another at once.
    modGlobals::GlobalContactLists.push_back(list);
    // The local lists are cleared, so "Global:People" must find the global list.
    w->xContactLists().clear();
    w->txtHeaderTo->setText(QStringLiteral("Global:People"));
    w->SendMessages();
    ASSERT_EQ(opened, 2);
    wndMain* other = Open();
    // "people" in lowercase still matches "People". The list is already being mailed from w, so
    // this send is refused.
    other->txtHeaderTo->setText(QStringLiteral("Global:people"));
    other->txtFromEmail->setText(QStringLiteral("me@example.com"));
    other->Document().cmbSMTPServer = QStringLiteral("smtp.example.com");
    other->Document().txtSMTPPort = QStringLiteral("25");
    other->Document().txtFirstRecipient = QStringLiteral("1");
    other->mySendMail->LoadFromDocument(other->Document());
    other->SendMessages();
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(LastMessage().startsWith("Cannot send this e-mail while its list is being mailed!"));
    // Once w's sender is deleted, the list is free and the other document can send.
    delete w->SenderWindow();
    other->SendMessages();
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(sentBy, other);
    delete other->SenderWindow();

    // A failing check tells and opens nothing.
    w->txtFromEmail->setText(QString());
    w->SendMessages();
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(LastMessage().startsWith("No From Email address specified."));
}

TEST_F(Commands, TheFirstMailingOfADocumentFromAFileShowsTheFilesItAttaches)
{
    // A document from elsewhere can name any local file as an attachment.
    const QString secret = home.File(QStringLiteral("notes.txt"));
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("private");
    f.close();
    wndMain* w = MailableWindow();
    // The file is attached in this window itself.
    w->myAddressing->AddDroppedFiles({ secret });
    int opened = 0;
    wndMain::services().WaitWindow = [](const QString&) {};
    wndMain::services().OpenSender = [&](wndMain*, ContactListRef, const QString&, const QString&) -> QWidget* {
        ++opened;
        auto* s = new QWidget();
        s->show();
        return s;
    };
    // Files the user attached here go without a question.
    w->SendMessages();
    ASSERT_EQ(opened, 1) << LastMessage().toStdString();
    EXPECT_TRUE(confirmations.isEmpty());
    delete w->SenderWindow();
    // Saved, the document names the file in its attachments, and the reopened copy treats it as
    // coming from a file.
    saveAs = FolderItem(home.File(QStringLiteral("received.qvb")));
    ASSERT_TRUE(Choose(QStringLiteral("FileSave")));

    wndMain* received = Open(FolderItem(home.File(QStringLiteral("received.qvb"))));
    // Declining the confirmation opens nothing. The prompt lists the file's absolute path.
    confirmAnswer = false;
    received->SendMessages();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_TRUE(confirmations[0].startsWith("This document attaches these files to every message it sends:\n\n"));
    EXPECT_TRUE(confirmations[0].contains(QFileInfo(secret).absoluteFilePath()));
    confirmAnswer = true;
    received->SendMessages();
    EXPECT_EQ(opened, 2);
    delete received->SenderWindow();
    // Once is enough.
    received->SendMessages();
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(confirmations.size(), 2);
    delete received->SenderWindow();
}

// ---- the system mail accounts ----

namespace
{
// Creates the parent folders first, so the file can be written under folders that do not exist
// yet.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteAll(path, data);
}
} // namespace

TEST_F(Commands, TheServerChoicesAreTheMailProgramsAccounts)
{
    {
        // With no mail account files present, the server list and sHosts are both empty.
        wndMain* none = Open();
        EXPECT_EQ(none->mySendMail->cmbSMTPServer()->count(), 0);
        EXPECT_TRUE(none->sHosts.isEmpty());
    }
    const QString h = home.Path();
    // The profile path is relative to the program's folder. Its prefs declare two servers: the
    // first has port 587, and the second has no port at all.
    writeFile(h + "/.thunderbird/profiles.ini", "[Profile0]\nName=default\nIsRelative=1\nPath=p.default\nDefault=1\n");
    writeFile(h + "/.thunderbird/p.default/prefs.js",
        "user_pref(\"mail.smtpserver.smtp1.hostname\", \"smtp.one.example\");\n"
        "user_pref(\"mail.smtpserver.smtp1.port\", 587);\n"
        "user_pref(\"mail.smtpserver.smtp1.username\", \"one\");\n"
        "user_pref(\"mail.smtpserver.smtp2.hostname\", \"smtp.two.example\");\n"
        "user_pref(\"mail.smtpserver.smtp2.username\", \"two\");\n"
        "user_pref(\"mail.smtpservers\", \"smtp1,smtp2\");\n");
    // A second account source under XDG_CONFIG_HOME gives a server with port 465 and user "me".
    writeFile(qEnvironmentVariable("XDG_CONFIG_HOME") + "/evolution/sources/a.source",
        "[Data Source]\nDisplayName=Work\n\n[Mail Transport]\nBackendName=smtp\n\n"
        "[Authentication]\nHost=smtp.work.example\nPort=465\nUser=me\n");
    wndMain* w = Open();
    ComboBoxUndo* servers = w->mySendMail->cmbSMTPServer();
    // The servers come in the order the profile's server list gives, then the second source's
    // server.
    ASSERT_EQ(servers->count(), 3);
    EXPECT_EQ(servers->itemText(0), "smtp.one.example");
    EXPECT_EQ(servers->itemText(1), "smtp.two.example");
    EXPECT_EQ(servers->itemText(2), "smtp.work.example");
    EXPECT_EQ(w->sHosts, QStringList({ "smtp.one.example", "smtp.two.example", "smtp.work.example" }));
    // Filling the server list does not count as a change to the document.
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    w->ToolbarHandleClick(QStringLiteral("TBSendMail"));
    servers->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, because Qt sends that only for user picks. Emitting
    // it here fills the port and user of the account that was picked.
    emit servers->activated(2); // the user's pick
    EXPECT_EQ(w->mySendMail->txtSMTPPort()->text(), "465");
    EXPECT_EQ(w->mySendMail->txtSMTPUsername()->text(), "me");
    servers->setCurrentIndex(1);
    emit servers->activated(1);
    // The second server had no port, so the port field gets 25.
    EXPECT_EQ(w->mySendMail->txtSMTPPort()->text(), "25");
    EXPECT_EQ(w->mySendMail->txtSMTPUsername()->text(), "two");
}
