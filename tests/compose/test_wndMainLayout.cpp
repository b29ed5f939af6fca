// The document window's controls, the relayout for the five message formats,
// the splitter, and the local lists page.
#include "ComposeTestSupport.h"
#include "compose/DocumentWorkers.h"
#include "compose/NewListForm.h"
#include "compose/ccSendMail.h"
#include "compose/wndAssignContactList.h"
#include "compose/wndAssignVariableList.h"
#include "compose/wndListNewLocal.h"
#include "editor/gui/CustomEditField.h"
#include "ui/base/ContainerVRX.h"
#include "ui/base/TBMain.h"
#include "ui/controls/ActionBar.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/Splitter.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

using namespace qv;
using namespace qv::test;

namespace
{
class WindowLayout : public ComposeTest
{
};

// Qt's geometry() is relative to the parent widget, so every rectangle below is in the coordinates
// of the page that holds the control.
QRect geo(QWidget* w) { return w->geometry(); }
} // namespace

TEST_F(WindowLayout, AFreshWindowShowsTheComposePageWithNothingChosen)
{
    // Built with new instead of Open(), so these checks see the window before any document is
    // loaded; this is why the format combo still reads -1 here, while Open() selects index 0.
    auto* w = new wndMain();
    windows << w;
    EXPECT_EQ(w->panMain->currentIndex(), 0);
    EXPECT_EQ(w->panMain->count(), 7);
    EXPECT_EQ(w->popFormat->currentIndex(), -1);
    EXPECT_EQ(w->txtHeaderTo->text(), "<no list selected>");
    EXPECT_TRUE(w->txtSubject->text().isEmpty());
    EXPECT_FALSE(w->btnListsEdit->isEnabled());
    EXPECT_FALSE(w->cvsListsRemove->isEnabled());
    EXPECT_TRUE(w->cvsListsAdd->isEnabled());
    EXPECT_EQ(w->xFocusControl, nullptr);
    // The 500 by 591 content area is the base for every pixel value in the layout tests that
    // follow.
    EXPECT_EQ(w->Content()->size(), QSize(500, 591));
    // The big info labels form an array with gaps: only indexes 0 to 3 and 21 have a control, and
    // every other index returns null.
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(w->lblInfoBig(i) != nullptr, i <= 3 || i == 21) << i;
    EXPECT_EQ(w->lblInfoBig(2)->text(), "Subject:");
    EXPECT_NE(w->sepDocument(0), nullptr);
    EXPECT_EQ(w->sepDocument(1), nullptr);
    // The row order matters, because the format tests select formats by index 0 to 4 in exactly
    // this order.
    const QStringList rows
        = { "Plain Text", "Raw HTML", "Styled Text", "Plain Text & Raw HTML", "Plain Text & Styled Text" };
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(w->popFormat->itemText(i), rows[i]);
    // The subject field ends at x 480 (113 + 367), which leaves 20 pixels to the right edge; after
    // the resize test widens the window by 100, its width becomes 467.
    EXPECT_EQ(geo(w->txtSubject), QRect(113, 109, 367, 22));
    // The action bar covers y 178 to 201, so the editors that begin at 201 overlap its last row by
    // one pixel.
    EXPECT_EQ(geo(w->ABMessageControls), QRect(0, 178, 500, 24));
    EXPECT_EQ(w->ABMessageControls->ButtonCount(), 11);
    EXPECT_EQ(w->TBMain1->Count(), 6);
    EXPECT_TRUE(w->txtSubject->AutomaticallyCheckSpelling());
    EXPECT_FALSE(w->txtFromEmail->AutomaticallyCheckSpelling());
    EXPECT_FALSE(w->txtFromName->AutomaticallyCheckSpelling());
    EXPECT_TRUE(w->txtPlainText->AutomaticallyCheckSpelling());
    EXPECT_TRUE(w->txtWYSIWYG->AutomaticallyCheckSpelling());
    // Single shot with 50 ms: each start() gives exactly one width check, which the width-fix test
    // relies on.
    EXPECT_TRUE(w->TMRFixWidth->isSingleShot());
    EXPECT_EQ(w->TMRFixWidth->interval(), 50);
}

TEST_F(WindowLayout, TheHiddenHtmlSkeletonIsElevenLinesWithoutAFinalLineEnd)
{
    // The skeleton uses CR line ends, and without a CR after the last line the split gives 11
    // pieces; a trailing CR would add a twelfth, empty piece.
    const QStringList lines = wndMain::HtmlSkeleton().split(QLatin1Char('\r'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"");
    EXPECT_EQ(lines[1], "\"http://www.w3.org/TR/html4/loose.dtd\">");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "<body>");
    EXPECT_EQ(lines[10], "</html>");
}

TEST_F(WindowLayout, ANewDocumentOpensInPlainTextUnmodified)
{
    wndMain* w = Open();
    EXPECT_EQ(w->popFormat->currentIndex(), 0);
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    EXPECT_TRUE(w->txtPlainText->isVisible());
    EXPECT_EQ(w->xFocusControl, w->txtPlainText);
    // The height is 374 (591 - 201 - 16), so the editor stops 16 pixels above the content bottom,
    // where the horizontal scroll bar sits in the raw formats.
    EXPECT_EQ(geo(w->txtPlainText), QRect(0, 201, 500, 591 - 201 - 16));
}

// Each format: which editors show and where (content 500 by 591, bar at 178
// and 24 high, scale 1: the editors begin at 201).
TEST_F(WindowLayout, EachFormatPlacesItsEditors)
{
    wndMain* w = Open();
    // The raw HTML editor colours its text with the built-in HTML definition.
    ASSERT_NE(w->txtRawHTML->SyntaxDefinition(), nullptr);
    // Kept as a plain QWidget pointer so it compares directly with xFocusControl and takes the
    // same geometry calls as the other editors.
    QWidget* raw = w->txtRawHTML;
    // One row per format: its index, which of the three editors shows, whether the splitter and
    // the two scroll bars show, and the caption above the editors.
    struct Case {
        int format;
        bool plain, html, styled, split, bars;
        const char* caption;
    };
    const Case cases[] = {
        { 0, true, false, false, false, false, "Message Text:" },
        { 1, false, true, false, false, true, "Message HTML:" },
        { 2, false, false, true, false, false, "Message WYSIWYG:" },
        { 3, true, true, false, true, true, "Message Text & HTML:" },
        { 4, true, false, true, true, false, "Message Text & WYSIWYG:" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Changing the combo index is the only call made here; the relayout follows from that
        // change alone.
        w->popFormat->setCurrentIndex(c.format);
        EXPECT_EQ(w->txtPlainText->isVisible(), c.plain);
        EXPECT_EQ(raw->isVisible(), c.html);
        EXPECT_EQ(w->txtWYSIWYG->isVisible(), c.styled);
        EXPECT_EQ(w->splitMessageContent->isVisible(), c.split);
        EXPECT_EQ(w->verticalSB->isVisible(), c.bars);
        EXPECT_EQ(w->horizontalSB->isVisible(), c.bars);
        EXPECT_EQ(w->lblMessageContents->text(), c.caption);
        // The hint shows with the rich formats, but nothing moves it onto the page.
        EXPECT_EQ(w->lblInfoFormat->isVisibleTo(w), c.format != 0);
        EXPECT_LT(w->lblInfoFormat->x(), 0);
        // Hidden editors are moved to their own fixed spots below the visible area (491, 486 and
        // 481, five pixels apart) rather than being given a zero size.
        if (!c.plain) {
            EXPECT_EQ(w->txtPlainText->y(), 491);
        }
        if (!c.html) {
            EXPECT_EQ(raw->y(), 486);
        }
        if (!c.styled) {
            EXPECT_EQ(w->txtWYSIWYG->y(), 481);
        }
    }
    // The combined raw format in detail.
    w->popFormat->setCurrentIndex(3);
    // Plain text runs from 201 to 310, the splitter starts at 312 and the raw editor at 319, eight
    // pixels below the plain editor's bottom.
    EXPECT_EQ(geo(w->txtPlainText), QRect(0, 201, 500, 110));
    EXPECT_EQ(w->splitMessageContent->y(), 312);
    EXPECT_EQ(w->splitMessageContent->Minimum, 221);
    // Maximum is measured up from the content bottom: the drag test stops the splitter's lower
    // edge at 591 - 80 = 511, while Minimum is an absolute top of 221.
    EXPECT_EQ(w->splitMessageContent->Maximum, 80);
    EXPECT_EQ(raw->y(), 319);
    EXPECT_EQ(raw->y() + raw->height(), 575);
    EXPECT_EQ(w->horizontalSB->y(), 575);
    // The vertical bar starts right at the raw editor's right edge.
    EXPECT_EQ(w->verticalSB->x(), raw->width());
    EXPECT_EQ(w->verticalSB->y(), 319);
    // In the combined formats the plain editor keeps the focus, even though the raw editor is
    // shown below it.
    EXPECT_EQ(w->xFocusControl, w->txtPlainText);
    // Raw HTML alone: the vertical bar one pixel below the editor's top.
    w->popFormat->setCurrentIndex(1);
    EXPECT_EQ(raw->y(), 201);
    // This one-pixel offset from the editor's top applies to raw HTML alone; in the combined
    // format above, the bar's top matches the editor's.
    EXPECT_EQ(w->verticalSB->y(), 202);
    EXPECT_EQ(w->xFocusControl, raw);
}

TEST_F(WindowLayout, SwitchingFormatsKeepsTheTextOfParkedEditors)
{
    wndMain* w = Open();
    // The text is set while format 2 is showing, then format 0 hides that editor; coming back to
    // format 2 must find the text unchanged.
    w->popFormat->setCurrentIndex(2);
    w->txtWYSIWYG->setPlainText(QStringLiteral("styled words"));
    EXPECT_EQ(w->xFocusControl, w->txtWYSIWYG);
    w->popFormat->setCurrentIndex(0);
    EXPECT_EQ(w->xFocusControl, w->txtPlainText);
    w->popFormat->setCurrentIndex(2);
    EXPECT_EQ(w->txtWYSIWYG->toPlainText(), "styled words");
    EXPECT_EQ(w->xFocusControl, w->txtWYSIWYG);
}

TEST_F(WindowLayout, TheSplitterStopsAtItsLimitsAndCarriesTheVerticalBar)
{
    wndMain* w = Open();
    w->popFormat->setCurrentIndex(3);
    QWidget* raw = w->txtRawHTML;
    const int hBar = w->horizontalSB->y();
    // A drag of 500 upward is clamped at the Minimum of 221, which leaves the plain editor 19
    // pixels high (221 - 201 - 1).
    w->splitMessageContent->DragBy(-500);
    EXPECT_EQ(w->txtPlainText->height(), 19);
    EXPECT_EQ(w->splitMessageContent->y(), 221);
    // The vertical bar moves with the lower editor's top, while the horizontal bar and the action
    // bar stay put.
    EXPECT_EQ(w->verticalSB->y(), raw->y());
    EXPECT_EQ(w->horizontalSB->y(), hBar);
    EXPECT_EQ(w->ABMessageControls->y(), 178);
    // A drag of 1000 downward is clamped so that the splitter's lower edge sits 80 pixels above
    // the content bottom.
    w->splitMessageContent->DragBy(1000);
    EXPECT_EQ(w->splitMessageContent->y() + w->splitMessageContent->height(), 591 - 80);
    EXPECT_EQ(w->horizontalSB->y(), hBar);
    EXPECT_GE(w->txtWYSIWYG->height(), 0); // parked, but never invalid
}

TEST_F(WindowLayout, ResizingFollowsTheLocks)
{
    wndMain* w = Open();
    w->popFormat->setCurrentIndex(4);
    const QRect choose = geo(w->btnHeaderToChoose);
    const QRect lists = geo(w->lstLocalLists);
    // Growing the window by 100 by 50 grows the content area by the same amounts, to 600 by 641.
    w->resize(w->width() + 100, w->height() + 50);
    EXPECT_EQ(w->Content()->size(), QSize(600, 641));
    // Controls locked to both sides widen by the full 100, the choose button locked to the right
    // moves by 100, and the label locked to the left stays at x 20.
    EXPECT_EQ(w->popFormat->width(), 330);
    EXPECT_EQ(w->txtSubject->width(), 467);
    EXPECT_EQ(w->grpRecipients->width(), 364);
    EXPECT_EQ(w->txtHeaderTo->width(), 325);
    EXPECT_EQ(w->ABMessageControls->width(), 600);
    EXPECT_EQ(w->btnHeaderToChoose->x(), choose.x() + 100);
    EXPECT_EQ(w->lblInfoBig(2)->x(), 20);
    // The lists page is checked after switching to it, and its list still grows by the full 100 by
    // 50.
    w->ToolbarHandleClick(QStringLiteral("TBListManager"));
    EXPECT_EQ(geo(w->lstLocalLists), lists.adjusted(0, 0, 100, 50));
    EXPECT_EQ(w->btnListsEdit->x(), 521);
    EXPECT_EQ(w->btnListsEdit->y(), 580);
    EXPECT_EQ(w->cvsListsBar->width(), 437);
    w->ToolbarHandleClick(QStringLiteral("TBSendMail"));
    // The send page follows the content width; its height here is 50 less than the content's 641.
    EXPECT_EQ(w->mySendMail->size(), QSize(600, 591));
    w->ToolbarHandleClick(QStringLiteral("TBCompose"));
    // Combined format: the plain editor keeps its height, the lower one grows.
    EXPECT_EQ(w->txtPlainText->height(), 110);
    EXPECT_EQ(w->txtWYSIWYG->y() + w->txtWYSIWYG->height(), 641 - 16);
    // Shrinking below the splitter's limit moves it up: the lower editor is
    // left 52 pixels high.
    w->splitMessageContent->DragBy(200);
    w->resize(w->width() - 100, w->height() - 50);
    EXPECT_EQ(w->splitMessageContent->y(), 591 - 80);
    EXPECT_EQ(w->txtWYSIWYG->height(), 52);
    // The lower editor starts eight pixels below the plain editor, the same gap as the 311-to-319
    // spacing in the combined layout.
    EXPECT_EQ(w->txtWYSIWYG->y(), w->txtPlainText->y() + w->txtPlainText->height() + 8);
}

TEST_F(WindowLayout, TheWidthFixWidensTheWindowOnceWhenThePanelLagsBehind)
{
    wndMain* w = Open();
    const int before = w->width();
    // The panel is made three pixels narrower than the content, yet the window grows by only one
    // pixel when the timer fires.
    w->panMain->resize(w->panMain->width() - 3, w->panMain->height());
    w->TMRFixWidth->start();
    // RunUntil keeps processing events until the single-shot timer has fired and stopped.
    ASSERT_TRUE(RunUntil([&] { return !w->TMRFixWidth->isActive(); }));
    EXPECT_EQ(w->width(), before + 1);
    // Once the panel matches the content width again, the next firing leaves the window width
    // alone.
    w->panMain->resize(w->Content()->width(), w->panMain->height());
    w->TMRFixWidth->start();
    ASSERT_TRUE(RunUntil([&] { return !w->TMRFixWidth->isActive(); }));
    EXPECT_EQ(w->width(), before + 1);
}

TEST_F(WindowLayout, TheLoadedFormatLeavesTheDocumentUnmodifiedAndUserChangesMarkIt)
{
    wndMain* w = Open();
    EXPECT_FALSE(w->GetWindowModifiedVRX());
    w->txtSubject->setText(QStringLiteral("Hello"));
    EXPECT_TRUE(w->GetWindowModifiedVRX());
    w->SetWindowModifiedVRX(false);
    w->txtFromName->setText(QStringLiteral("Ann"));
    EXPECT_TRUE(w->GetWindowModifiedVRX());
    w->SetWindowModifiedVRX(false);
    // While assigningValues is set, neither text changes nor a format change mark the document as
    // modified.
    w->assigningValues = true;
    w->txtFromEmail->setText(QStringLiteral("ann@example.com"));
    w->popFormat->setCurrentIndex(2);
    w->assigningValues = false;
    EXPECT_FALSE(w->GetWindowModifiedVRX());
}

// ---- the local lists page ----

namespace
{
class LocalLists : public ComposeTest
{
protected:
    // Contact lists and variable lists are numbered by separate generators, so Zeta gets 1 and
    // alpha 2 while Middle also gets 1. Pushing into the vectors alone does not refresh the list
    // box, so reloadLocalLists() is called.
    wndMain* OpenWithLists()
    {
        wndMain* w = Open();
        for (const char* name : { "Zeta", "alpha" }) {
            ContactListRef l = ContactList::Create();
            l->Name = QString::fromLatin1(name);
            l->UniqueID = w->generateNewContactListUID();
            w->xContactLists().push_back(l);
        }
        VariableListRef v = VariableList::Create();
        v->Name = QStringLiteral("Middle");
        v->UniqueID = w->generateNewVariableListUID();
        w->xVariableLists().push_back(v);
        w->reloadLocalLists();
        return w;
    }
};

// Collects one column of every row, top to bottom, for comparison as a whole.
QStringList column(ListBoxStriped* list, int c)
{
    QStringList out;
    for (int r = 0; r < list->RowCount(); ++r)
        out << list->Cell(r, c);
    return out;
}
} // namespace

TEST_F(LocalLists, RowsAreSortedByNameWithKindAndIdentifier)
{
    wndMain* w = OpenWithLists();
    // The sort ignores case: "alpha" comes before "Middle" and "Zeta", although 'Z' precedes 'a'
    // in character order.
    EXPECT_EQ(column(w->lstLocalLists, 0), QStringList({ "alpha", "Middle", "Zeta" }));
    EXPECT_EQ(column(w->lstLocalLists, 1), QStringList({ "Contacts", "Variables", "Contacts" }));
    EXPECT_EQ(column(w->lstLocalLists, 2), QStringList({ "2", "1", "1" }));
    // A reload leaves no row selected.
    EXPECT_EQ(w->lstLocalLists->ListIndex(), -1);
    EXPECT_FALSE(wndMain::LocalListPicture(true, 1).isNull());
    EXPECT_FALSE(wndMain::LocalListPicture(false, 2).isNull());
    // The same kind with a larger second argument gives a wider picture.
    EXPECT_GT(wndMain::LocalListPicture(true, 2).width(), wndMain::LocalListPicture(true, 1).width());
}

TEST_F(LocalLists, TheButtonsFollowTheSelection)
{
    wndMain* w = OpenWithLists();
    // Edit and Remove are enabled only while a row is selected.
    w->lstLocalLists->SetListIndex(1);
    EXPECT_TRUE(w->btnListsEdit->isEnabled());
    EXPECT_TRUE(w->cvsListsRemove->isEnabled());
    w->lstLocalLists->SetListIndex(-1);
    EXPECT_FALSE(w->btnListsEdit->isEnabled());
    EXPECT_FALSE(w->cvsListsRemove->isEnabled());
}

TEST_F(LocalLists, DeletingAsksFirstAndRemovesOnlyThatList)
{
    wndMain* w = OpenWithLists();
    // With false, deletion asks first; with nothing selected it shows a message and asks nothing.
    w->listsDelete(false);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message, "At least one list must be selected in order to perform this operation.");
    EXPECT_TRUE(confirmations.isEmpty());

    w->lstLocalLists->SetListIndex(2); // Zeta, contacts, id 1
    // When the answer is no, nothing is removed and the document stays unmodified.
    confirmAnswer = false;
    w->listsDelete(false);
    ASSERT_EQ(confirmations.size(), 1);
    EXPECT_EQ(confirmations[0], "Are you sure you want to permanently delete the list entitled \"Zeta\"?");
    EXPECT_EQ(w->xContactLists().size(), 2u);
    EXPECT_FALSE(w->GetWindowModifiedVRX());

    confirmAnswer = true;
    // Only the contact list is removed; the variable list with the same id 1 stays, so deletion
    // matches both kind and id.
    w->listsDelete(false);
    ASSERT_EQ(w->xContactLists().size(), 1u);
    EXPECT_EQ(w->xContactLists()[0]->Name, "alpha");
    EXPECT_EQ(w->xVariableLists().size(), 1u); // the variable list with id 1 stays
    EXPECT_EQ(column(w->lstLocalLists, 0), QStringList({ "alpha", "Middle" }));
    EXPECT_TRUE(w->GetWindowModifiedVRX());

    // Without asking, and never while the window shows a sheet.
    confirmations.clear();
    // After Zeta is gone, row 1 is Middle.
    w->lstLocalLists->SetListIndex(1);
    QWidget sheet;
    // With a non-null wMsg, deletion does nothing, even when true skips the question.
    w->wMsg = &sheet;
    w->listsDelete(true);
    EXPECT_EQ(w->xVariableLists().size(), 1u);
    w->wMsg = nullptr;
    w->listsDelete(true);
    EXPECT_TRUE(w->xVariableLists().empty());
    EXPECT_TRUE(confirmations.isEmpty());
}

TEST_F(LocalLists, KeysOpenAndDelete)
{
    wndMain* w = OpenWithLists();
    int opened = 0;
    // Counts how often an editor opens, and titles each editor with its list's name so the check
    // at the end can find it among the top-level windows.
    wndMain::services().OpenVariableListEditor = [&](wndMain*, VariableListRef copy) -> QWidget* {
        ++opened;
        auto* editor = new QWidget();
        editor->setWindowTitle(copy->Name);
        editor->show();
        return editor;
    };
    // Return is reported as handled even when no row is selected, but no editor opens.
    EXPECT_TRUE(w->lstLocalLists->KeyDown(QStringLiteral("\r"))); // nothing selected: nothing happens
    EXPECT_EQ(opened, 0);
    w->lstLocalLists->SetListIndex(1);
    // Character 3 opens the selected list's editor just as Return does.
    EXPECT_TRUE(w->lstLocalLists->KeyDown(QString(QChar(3))));
    EXPECT_EQ(opened, 1);
    // The same list again: its editor comes forward, no second one.
    EXPECT_TRUE(w->lstLocalLists->KeyDown(QStringLiteral("\r")));
    EXPECT_EQ(opened, 1);
    // Other keys are not handled and return false.
    EXPECT_FALSE(w->lstLocalLists->KeyDown(QStringLiteral("x")));
    confirmAnswer = true;
    // Character 127 goes through the asking delete, so one confirmation is recorded before the
    // list goes.
    EXPECT_TRUE(w->lstLocalLists->KeyDown(QString(QChar(127))));
    EXPECT_EQ(confirmations.size(), 1);
    EXPECT_TRUE(w->xVariableLists().empty());
    // Its editor closed with the list, without saving.
    for (QWidget* x : QApplication::topLevelWidgets())
        if (x->windowTitle() == "Middle") {
            EXPECT_FALSE(x->isVisible());
        }
}

TEST_F(LocalLists, TheEditorOfAListGetsACopyAndBelongsToTheDocument)
{
    wndMain* w = OpenWithLists();
    ContactListRef given;
    QPointer<QWidget> editor;
    // Checks that the hook receives the document window itself along with a copy of the list.
    wndMain::services().OpenContactListEditor = [&](wndMain* doc, ContactListRef copy) -> QWidget* {
        EXPECT_EQ(doc, w);
        given = copy;
        editor = new QWidget();
        editor->show();
        return editor;
    };
    w->lstLocalLists->SetListIndex(0);
    w->listsEdit();
    ASSERT_TRUE(given);
    // Row 0 is alpha, which is at vector index 1 because Zeta was pushed first; the editor gets a
    // separate object, not that stored list.
    EXPECT_NE(given, w->xContactLists()[1]);
    EXPECT_EQ(given->Name, "alpha");
    // The editor is registered with the document as a contact-list editor and is kept among its
    // worker windows.
    EXPECT_EQ(WorkerDocument(editor), w);
    EXPECT_EQ(WorkerKindOf(editor), WorkerKind::ContactListEditor);
    EXPECT_TRUE(w->WorkerWindows().contains(editor.data()));
}

TEST_F(LocalLists, ANewListJoinsInSortedPosition)
{
    wndMain* w = OpenWithLists();
    // The New List sheet becomes the document's first worker window, and it stays open after each
    // rejected name so the next attempt can reuse it.
    w->cvsListsAdd_Action();
    auto* sheet = qobject_cast<wndListNewLocal*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    sheet->form->txtName->setText(QStringLiteral("a:b"));
    sheet->btnOK_Action();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(
        messages.Messages()[0].message, "List names cannot contain colons.\n\nPlease remove the colon and try again.");
    // "[--Variable:...:NAME--]" ends at its first "--]": brackets would cut it.
    for (const char* name : { "news--]", "a[b" }) {
        sheet->form->txtName->setText(QString::fromUtf8(name));
        sheet->btnOK_Action();
        EXPECT_EQ(messages.Messages().back().message,
            "List names cannot contain brackets.\n\nPlease remove the brackets and try again.")
            << name;
    }
    // After three rejections there are still only the two original contact lists.
    ASSERT_EQ(messages.Messages().size(), 3u);
    EXPECT_EQ(w->xContactLists().size(), 2u);
    // "ZETA" clashes with "Zeta", so the name check ignores case.
    sheet->form->txtName->setText(QStringLiteral("ZETA"));
    sheet->btnOK_Action();
    ASSERT_EQ(messages.Messages().size(), 4u);
    EXPECT_EQ(messages.Messages()[3].message, "A list with this name already exists.\n\nEach name must be unique.");
    sheet->form->txtName->setText(QStringLiteral("Beta"));
    sheet->btnOK_Action();
    EXPECT_EQ(column(w->lstLocalLists, 0), QStringList({ "alpha", "Beta", "Middle", "Zeta" }));
    // The default type is a contact list, and its id 3 follows the existing 1 and 2.
    EXPECT_EQ(w->xContactLists().back()->UniqueID, 3);
    EXPECT_EQ(w->lstLocalLists->ListIndex(), -1);
    EXPECT_TRUE(w->GetWindowModifiedVRX());
}

TEST_F(LocalLists, ANewListTakesTheDefaultsAndShowsInTheOpenAssignSheets)
{
    // Set before the document opens; a contact list created later copies this value as its first
    // field name.
    modGlobals::DefaultFieldNames[0] = QStringLiteral("Tier");
    wndMain* w = OpenWithLists();
    // The subject field is given the focus first so that inserting a variable has a target field.
    w->xFocusControl = w->txtSubject;
    w->InsertVariable(false);
    w->btnHeaderToChoose_Action();
    wndAssignVariableList* variables = nullptr;
    wndAssignContactList* contacts = nullptr;
    // Each pointer is kept once found, so later worker windows cannot overwrite it.
    for (QWidget* x : w->WorkerWindows()) {
        variables = variables ? variables : qobject_cast<wndAssignVariableList*>(x);
        contacts = contacts ? contacts : qobject_cast<wndAssignContactList*>(x);
    }
    ASSERT_TRUE(variables && contacts);
    EXPECT_EQ(variables->windowTitle(), QStringLiteral("Choose List Variable"));
    EXPECT_EQ(contacts->windowTitle(), QStringLiteral("Assign List"));
    // The variable chooser shows only variable lists, each with the scope "Local".
    EXPECT_EQ(column(variables->lstLists, 0), QStringList({ "Middle" }));
    EXPECT_EQ(column(variables->lstLists, 1), QStringList({ "Local" }));
    contacts->lstLists->SetListIndex(0);
    EXPECT_TRUE(contacts->btnChoose->isEnabled());

    // Each call opens a new sheet; it returns the visible one, because an earlier sheet may
    // remain, hidden, among the worker windows.
    const auto newListSheet = [w]() -> wndListNewLocal* {
        w->cvsListsAdd_Action();
        for (QWidget* x : w->WorkerWindows())
            if (auto* found = qobject_cast<wndListNewLocal*>(x); found && found->isVisible())
                return found;
        return nullptr;
    };
    wndListNewLocal* sheet = newListSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("New List"));
    EXPECT_EQ(sheet->form->radType[0]->text(), QStringLiteral("Contact List"));
    EXPECT_EQ(sheet->form->radType[1]->text(), QStringLiteral("Variables List"));
    sheet->form->txtName->setText(QStringLiteral("News"));
    sheet->form->radType[1]->click();
    QTest::mouseClick(sheet->btnOK, Qt::LeftButton);
    // The sheet that is already open picks up the new variable list without being reopened.
    EXPECT_EQ(column(variables->lstLists, 0), QStringList({ "Middle", "News" }));
    // A reload leaves no row chosen.
    EXPECT_EQ(contacts->lstLists->ListIndex(), -1);
    EXPECT_FALSE(contacts->btnChoose->isEnabled());

    sheet = newListSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->form->txtName->setText(QStringLiteral("News"));
    QTest::mouseClick(sheet->btnOK, Qt::LeftButton);
    ASSERT_EQ(w->xContactLists().size(), 3u) << "a contact list may share a variable list's name";
    EXPECT_EQ(w->xContactLists().back()->FieldNames[0], QStringLiteral("Tier"));
    // Unlike the local lists page, this sheet keeps the lists in the order they were added rather
    // than sorting them.
    EXPECT_EQ(column(contacts->lstLists, 0), QStringList({ "Zeta", "alpha", "News" }));
    // The reference is built from the scope kept with the row.
    contacts->lstLists->SetListIndex(2);
    QTest::mouseClick(contacts->btnChoose, Qt::LeftButton);
    EXPECT_EQ(w->txtHeaderTo->text(), QStringLiteral("Local:News"));
}

TEST_F(LocalLists, TheRecipientChoiceWritesTheReference)
{
    wndMain* w = OpenWithLists();
    w->btnHeaderToChoose_Action();
    auto* sheet = qobject_cast<wndAssignContactList*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->lstLists->RowCount(), 2);
    sheet->lstLists->SetListIndex(1);
    sheet->btnChoose_Action();
    EXPECT_EQ(w->txtHeaderTo->text(), "Local:alpha");
    EXPECT_TRUE(w->GetWindowModifiedVRX());
    w->SetWindowModifiedVRX(false);
    w->btnHeaderToChoose_Action();
    sheet = qobject_cast<wndAssignContactList*>(w->WorkerWindows().value(0));
    ASSERT_NE(sheet, nullptr);
    sheet->btnNone_Action();
    EXPECT_EQ(w->txtHeaderTo->text(), "<no list selected>");
    EXPECT_TRUE(w->GetWindowModifiedVRX());
}
