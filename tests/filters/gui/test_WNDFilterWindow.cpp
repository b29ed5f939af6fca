/*
 * Tests WNDFilterWindow, the window that edits a filterCompare: a name, an Any/All choice and rows
 * of field, operator and value. Window takes the implicit instance, fills it from a contact list
 * whose custom fields are named "Custom n", and deletes it afterwards. MessageRecorder captures
 * the messages the window raises. The tests check layout, how a date field changes its row, how
 * rows are added and removed, validation on OK, and the mapping of operator positions to codes and
 * back. They also check stored criteria left untouched, the modal Show ending by keys but not by
 * minimising, Tab order by row position, and that no label is clipped.
 */
#include "../../support/TestSupport.h"
#include "filters/gui/EnhancedPopup.h"
#include "filters/gui/WNDFilterWindow.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/MenuCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Names every custom field so that the field popup ends with "Custom 1", "Custom 2" and so on.
ContactListRef makeList()
{
    ContactListRef list = ContactList::Create();
    for (int k = 0; k < QVBContact::kCustomFieldCount; ++k)
        list->FieldNames[static_cast<size_t>(k)] = QStringLiteral("Custom %1").arg(k + 1);
    return list;
}

QStringList items(QComboBox* popup)
{
    QStringList out;
    for (int i = 0; i < popup->count(); ++i)
        out << popup->itemText(i);
    return out;
}

// A fresh window, filled, as the caller gets it from ImplicitInstance.
struct Window {
    // A null filter opens the window as a new filter; Fill runs before the test looks at any
    // control.
    Window(const filterCompare* filter = nullptr, ContactListRef list = makeList())
        : w(WNDFilterWindow::ImplicitInstance())
    {
        w->Fill(*list, filter);
    }
    ~Window() { delete w; }
    WNDFilterWindow* w;
};

// Operator labels in the order popType offers them for text fields; tests refer to them by index.
const QStringList kTextOps
    = { "Is equal to", "Is not equal to", "Contains", "Does not contain", "Begins with", "Ends with" };
const QStringList kDateOps = { "Is in the next", "Was in the last" };

} // namespace

TEST(WNDFilterWindow, NewFilterShowsOneEmptyRow)
{
    Window win;
    WNDFilterWindow* w = win.w;
    EXPECT_EQ(WNDFilterWindow::ImplicitInstance(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Filter Window"));
    // The centre is fixed at 614 by 222, and equal minimum and maximum sizes keep the window from
    // being resized.
    EXPECT_EQ(w->centralWidget()->size(), QSize(614, 222));
    EXPECT_EQ(w->minimumSize(), w->maximumSize()); // not resizable
    // A new filter has the single row 0. Accessors for a row that does not exist return null.
    EXPECT_EQ(w->RowIndexes(), std::vector<int> { 0 });
    EXPECT_EQ(w->popCriteria(1), nullptr);
    EXPECT_EQ(w->txtContent(1), nullptr);
    EXPECT_EQ(w->popCriteria(0)->currentText(), QStringLiteral("First Name"));
    // 5 built-in fields followed by 12 custom ones, 17 entries in all.
    QStringList fields = { "First Name", "Last Name", "E-mail Address", "Status", "Date Subscribed" };
    for (int k = 1; k <= 12; ++k)
        fields << QStringLiteral("Custom %1").arg(k);
    EXPECT_EQ(items(w->popCriteria(0)), fields);
    EXPECT_EQ(items(w->popType(0)), kTextOps);
    EXPECT_EQ(w->popType(0)->currentIndex(), 0);
    EXPECT_EQ(w->txtContent(0)->text(), QString());
    EXPECT_EQ(w->txtContent(0)->width(), 137);
    EXPECT_EQ(w->ValueMask(0), QString());
    EXPECT_TRUE(w->lblDaysOld(0)->isHidden());
    // The only row cannot be removed.
    EXPECT_FALSE(w->BBRemove(0)->isEnabled());
    EXPECT_EQ(w->popAnyAll()->currentText(), QStringLiteral("Any"));
    EXPECT_EQ(w->txtFilterName()->text(), QString());
    EXPECT_EQ(w->StaticText3()->text(), QStringLiteral("Send email only to users who match this criteria."));
    EXPECT_EQ(w->StaticText2()->text(), QStringLiteral("of the following criteria are met"));
    EXPECT_EQ(w->ButtonPressed, QString());
    EXPECT_EQ(w->compare, nullptr);
    EXPECT_TRUE(w->PushButton1()->isDefault());
    // The text fields serve Select All and Speech from the menu bar; an added
    // row's value field too.
    w->BBAdd(0)->click();
    for (QWidget* field : std::initializer_list<QWidget*> { w->txtFilterName(), w->txtContent(0), w->txtContent(1) })
        for (const char* item : { "EditSelectAll", "SpeechStartSpeaking", "SpeechStopSpeaking" })
            EXPECT_TRUE(HasMenuHandler(field, QString::fromLatin1(item))) << item;
}

TEST(WNDFilterWindow, ChoosingDateSubscribedSwitchesTheRowToDays)
{
    Window win;
    WNDFilterWindow* w = win.w;
    // The value and an operator are set first, so the test can see which of them the field switch
    // keeps.
    w->txtContent(0)->setText(QStringLiteral("30"));
    w->popType(0)->setCurrentIndex(3);
    w->popCriteria(0)->SetListIndex(4); // "Date Subscribed"
    // Choosing Date Subscribed swaps in the date operators and resets the choice to the first. It
    // also shows "Days", narrows the value field from 137 to 88 and sets a mask of eleven digits,
    // while keeping the typed "30".
    EXPECT_EQ(items(w->popType(0)), kDateOps);
    EXPECT_EQ(w->popType(0)->currentIndex(), 0);
    EXPECT_FALSE(w->lblDaysOld(0)->isHidden());
    EXPECT_EQ(w->lblDaysOld(0)->text(), QStringLiteral("Days"));
    EXPECT_EQ(w->txtContent(0)->width(), 88);
    EXPECT_EQ(w->ValueMask(0), QStringLiteral("###########"));
    EXPECT_EQ(w->txtContent(0)->text(), QStringLiteral("30"));
    // The mask lets digits in only, eleven at most.
    QString typed = QStringLiteral("12a");
    int pos = 0;
    // "12a" is not Acceptable because of the letter; eleven digits are.
    EXPECT_NE(w->txtContent(0)->validator()->validate(typed, pos), QValidator::Acceptable);
    typed = QStringLiteral("12345678901");
    EXPECT_EQ(w->txtContent(0)->validator()->validate(typed, pos), QValidator::Acceptable);

    w->popType(0)->setCurrentIndex(1);
    // Back to a text field: text operators at index 0, no mask, no validator, and the value still
    // "30".
    w->popCriteria(0)->SetListIndex(6); // a custom field: text again
    EXPECT_EQ(items(w->popType(0)), kTextOps);
    EXPECT_EQ(w->popType(0)->currentIndex(), 0);
    EXPECT_TRUE(w->lblDaysOld(0)->isHidden());
    EXPECT_EQ(w->txtContent(0)->width(), 137);
    EXPECT_EQ(w->ValueMask(0), QString());
    EXPECT_EQ(w->txtContent(0)->validator(), nullptr);
    EXPECT_EQ(w->txtContent(0)->text(), QStringLiteral("30"));
}

TEST(WNDFilterWindow, AddingAndRemovingRowsMovesWhatLiesBelow)
{
    Window win;
    WNDFilterWindow* w = win.w;
    const int height = w->centralWidget()->height();
    const int okTop = w->PushButton1()->y();
    const int cancelTop = w->PushButton2()->y();
    const int wellHeight = w->ImageWellBack()->height();
    const int addTop = w->BBAdd(0)->y();
    // Row 0's "+" sits at 140, and each row adds 31 pixels below it.
    ASSERT_EQ(addTop, 140);

    // The centre, both buttons and the well all grow or move by 31, and the new row 1 takes y 171.
    w->BBAdd(0)->click();
    EXPECT_EQ(w->RowIndexes(), (std::vector<int> { 0, 1 }));
    EXPECT_EQ(w->centralWidget()->height(), height + 31);
    EXPECT_EQ(w->PushButton1()->y(), okTop + 31);
    EXPECT_EQ(w->PushButton2()->y(), cancelTop + 31);
    EXPECT_EQ(w->ImageWellBack()->height(), wellHeight + 31);
    EXPECT_EQ(w->BBAdd(1)->y(), 171);
    EXPECT_EQ(w->BBRemove(1)->y(), 171);
    for (QWidget* c : std::initializer_list<QWidget*> { w->popCriteria(1), w->popType(1), w->txtContent(1) })
        EXPECT_GE(c->y(), 171);
    EXPECT_TRUE(w->BBRemove(0)->isEnabled());
    EXPECT_TRUE(w->BBRemove(1)->isEnabled());
    EXPECT_TRUE(w->lblDaysOld(1)->isHidden());
    EXPECT_EQ(w->popCriteria(1)->currentText(), QStringLiteral("First Name"));
    EXPECT_EQ(items(w->popCriteria(1)).size(), 17);

    // "+" on row 0 again: the new row lands below row 0, row 1 moves down.
    w->BBAdd(0)->click();
    EXPECT_EQ(w->BBAdd(2)->y(), 171);
    EXPECT_EQ(w->BBAdd(1)->y(), 202);
    EXPECT_EQ(w->centralWidget()->height(), height + 62);
    w->BBAdd(1)->click();
    EXPECT_EQ(w->RowIndexes(), (std::vector<int> { 0, 1, 2, 3 }));

    // Remove the middle row (2, at 171): everything below moves up.
    w->BBRemove(2)->click();
    EXPECT_EQ(w->popCriteria(2), nullptr);
    EXPECT_EQ(w->BBAdd(1)->y(), 171);
    EXPECT_EQ(w->BBAdd(3)->y(), 202);
    EXPECT_EQ(w->centralWidget()->height(), height + 62);
    EXPECT_EQ(w->PushButton1()->y(), okTop + 62);
    w->BBRemove(0)->click();
    EXPECT_EQ(w->BBAdd(1)->y(), 140);
    EXPECT_EQ(w->BBAdd(3)->y(), 171);
    w->BBRemove(3)->click();
    // With one row left its remove is disabled, and the window and buttons return to their first
    // sizes.
    EXPECT_EQ(w->RowIndexes(), std::vector<int> { 1 });
    EXPECT_FALSE(w->BBRemove(1)->isEnabled());
    EXPECT_EQ(w->centralWidget()->height(), height);
    EXPECT_EQ(w->PushButton1()->y(), okTop);
    EXPECT_EQ(w->ImageWellBack()->height(), wellHeight);
    // A row added after a removal takes the next index after the highest.
    w->BBAdd(1)->click();
    EXPECT_EQ(w->RowIndexes(), (std::vector<int> { 1, 2 }));
}

TEST(WNDFilterWindow, OkChecksTheNameAndTheCriteria)
{
    MessageRecorder messages;
    Window win;
    WNDFilterWindow* w = win.w;
    // OK with an empty name raises the name message and leaves ButtonPressed empty and compare
    // null.
    w->PushButton1()->click();
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message, QStringLiteral("Please enter a name for this filter."));
    EXPECT_EQ(messages.Messages()[0].explanation,
        QStringLiteral("Please enter a descriptive name for this filter in the Filter Name field."));
    EXPECT_EQ(w->ButtonPressed, QString());
    EXPECT_EQ(w->compare, nullptr);

    // A name of only spaces passes the name check; the failure now comes from the single row's
    // empty value.
    w->txtFilterName()->setText(QStringLiteral("  "));
    w->PushButton1()->click();
    ASSERT_EQ(messages.Messages().size(), 2u);
    EXPECT_EQ(messages.Messages()[1].message, QStringLiteral("No criteria has been specified for this filter."));
    EXPECT_EQ(messages.Messages()[1].explanation,
        QStringLiteral("Specify criteria for this filter that must be met in order for a subscriber to be sent your "
                       "email."));
    EXPECT_EQ(w->ButtonPressed, QString());
}

TEST(WNDFilterWindow, ThreeRowsWithAnEmptyMiddleGiveTwoCriteria)
{
    MessageRecorder messages;
    Window win;
    WNDFilterWindow* w = win.w;
    // These add rows 1 and 2 below row 0 in that order.
    w->BBAdd(0)->click();
    w->BBAdd(1)->click();
    w->txtFilterName()->setText(QStringLiteral("  Spaces kept "));
    w->popAnyAll()->setCurrentIndex(1);
    w->popCriteria(0)->SetListIndex(2);
    w->popType(0)->setCurrentIndex(5);
    w->txtContent(0)->setText(QStringLiteral("@x.org"));
    // Row 1 with an empty value is left out of the result.
    w->txtContent(1)->setText(QString());
    w->popCriteria(2)->SetListIndex(4);
    w->popType(2)->setCurrentIndex(1);
    w->txtContent(2)->setText(QStringLiteral("30"));
    // Any/All index 1 gives isAnd true, and the name keeps its spaces. "Ends with" (position 5) on
    // E-mail Address stores code 4, and "Was in the last" (position 1) on Date Subscribed stores
    // 8.
    w->PushButton1()->click();

    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_EQ(w->ButtonPressed, QStringLiteral("OK"));
    ASSERT_NE(w->compare, nullptr);
    EXPECT_EQ(w->compare->filterName, QStringLiteral("  Spaces kept "));
    EXPECT_TRUE(w->compare->isAnd);
    ASSERT_EQ(w->compare->Count(), 2);
    EXPECT_EQ(w->compare->Item(0), (filterItem { "E-mail Address", "@x.org", 4 }));
    EXPECT_EQ(w->compare->Item(1), (filterItem { "Date Subscribed", "30", 8 }));
}

TEST(WNDFilterWindow, OperatorPositionsMapToCodesAndBack)
{
    struct Case {
        const char* field;
        int32_t code;
        int position;
        const char* value;
    };
    // Text positions 0 to 5 map to codes 0, 7, 2, 6, 3, 4, and date positions 0 and 1 to 9 and 8.
    // A value of one space, as for Custom 3, is kept as a criterion.
    const Case cases[] = { { "First Name", 0, 0, "a" }, { "Last Name", 7, 1, "b" }, { "Status", 2, 2, "c" },
        { "Custom 3", 6, 3, " " }, { "E-mail Address", 3, 4, "e" }, { "Custom 12", 4, 5, "f" },
        { "Date Subscribed", 9, 0, "7" }, { "date subscribed", 8, 1, "14" } };
    filterCompare original;
    original.filterName = QStringLiteral("Round trip");
    original.isAnd = true;
    for (const Case& c : cases)
        original.addFilter({ c.field, c.value, c.code });

    MessageRecorder messages;
    Window win(&original);
    WNDFilterWindow* w = win.w;
    // isAnd true shows as "All".
    EXPECT_EQ(w->popAnyAll()->currentText(), QStringLiteral("All"));
    EXPECT_EQ(w->txtFilterName()->text(), QStringLiteral("Round trip"));
    const std::vector<int> rows = w->RowIndexes();
    ASSERT_EQ(rows.size(), std::size(cases));
    // Rows stand in criterion order from top to bottom.
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].field);
        EXPECT_EQ(rows[i], static_cast<int>(i));
        // Criteria fill rows 0 to 7 top down, 31 pixels apart from 140.
        EXPECT_EQ(w->BBAdd(rows[i])->y(), 140 + 31 * static_cast<int>(i));
        EXPECT_EQ(w->popType(rows[i])->currentIndex(), cases[i].position);
        EXPECT_EQ(w->txtContent(rows[i])->text(), QString::fromUtf8(cases[i].value));
    }
    // Row 7's field "date subscribed" matches Date Subscribed without regard to case, so it gets
    // the date operators and "Days".
    EXPECT_EQ(w->popType(7)->currentText(), QStringLiteral("Was in the last"));
    EXPECT_FALSE(w->lblDaysOld(7)->isHidden());

    w->PushButton1()->click();
    ASSERT_NE(w->compare, nullptr);
    // OK builds a new filterCompare rather than writing into the one passed in.
    EXPECT_NE(w->compare.get(), &original);
    // The case-insensitive match stores the offered field's own text.
    filterCompare expected = original;
    expected.filterName = original.filterName;
    // The expected result is the original with row 7's field name changed to the offered text.
    filterCompare rebuilt;
    rebuilt.filterName = original.filterName;
    rebuilt.isAnd = true;
    for (int32_t i = 0; i < original.Count(); ++i) {
        filterItem item = original.Item(i);
        if (i == 7)
            item.FieldName = QStringLiteral("Date Subscribed");
        rebuilt.addFilter(item);
    }
    EXPECT_EQ(*w->compare, rebuilt);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(WNDFilterWindow, CriterionOfAFieldTheListLacksIsKeptAndMarked)
{
    // "Renamed Field" and "Gone Text" are not fields of the list; one carries the date code 8, the
    // other the text code 6.
    filterCompare original;
    original.filterName = QStringLiteral("Old field");
    original.addFilter({ "First Name", "Ann", 0 });
    original.addFilter({ "Renamed Field", "12", 8 });
    original.addFilter({ "Gone Text", "x", 6 });
    MessageRecorder messages;
    Window win(&original);
    WNDFilterWindow* w = win.w;
    // One message is raised, and it names "Renamed Field".
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_TRUE(messages.Messages()[0].explanation.contains(QStringLiteral("Renamed Field")));
    EXPECT_FALSE(w->IsMissingField(0));
    EXPECT_TRUE(w->IsMissingField(1));
    // A row keeps its stored field name and shows the operator its code maps to.
    EXPECT_EQ(w->popCriteria(1)->currentText(), QStringLiteral("Renamed Field"));
    EXPECT_EQ(w->popType(1)->currentText(), QStringLiteral("Was in the last"));
    EXPECT_EQ(w->popCriteria(2)->currentText(), QStringLiteral("Gone Text"));
    EXPECT_EQ(w->popType(2)->currentText(), QStringLiteral("Does not contain"));
    // The stored field is offered in its own row only.
    EXPECT_EQ(w->popCriteria(0)->count(), 17);

    // Unchanged rows go back exactly as stored, unknown fields included.
    w->PushButton1()->click();
    ASSERT_NE(w->compare, nullptr);
    EXPECT_EQ(*w->compare, original);
}

TEST(WNDFilterWindow, WhatTheUserDoesNotTouchIsStoredAsItWas)
{
    // A date test of a text field, a text test of the date under its other
    // name, and other names the evaluation knows built-in values by.
    filterCompare original;
    original.filterName = QStringLiteral("As stored");
    // A date code on a text field keeps its date operator, and the other names are kept as written
    // rather than replaced by the list's own fields.
    original.addFilter({ "First Name", "7", 9 });
    original.addFilter({ "Email Address", "a@b.org", 0 });
    original.addFilter({ "Subscribed Date", "3", 8 });
    original.addFilter({ "Full Name", "Ann Lee", 2 });
    MessageRecorder messages;
    Window win(&original);
    WNDFilterWindow* w = win.w;
    // None of these names counts as a missing field, so no message is raised.
    EXPECT_TRUE(messages.Messages().empty()) << "no field is missing";
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(w->IsMissingField(row)) << row;
    EXPECT_EQ(w->popType(0)->currentText(), QStringLiteral("Is in the next"));
    EXPECT_FALSE(w->lblDaysOld(0)->isHidden());
    EXPECT_EQ(w->popCriteria(1)->currentText(), QStringLiteral("Email Address"));
    EXPECT_EQ(w->popType(2)->currentText(), QStringLiteral("Was in the last"));
    w->PushButton1()->click();
    EXPECT_EQ(w->ButtonPressed, QStringLiteral("OK"));
    ASSERT_NE(w->compare, nullptr);
    EXPECT_EQ(*w->compare, original);
}

TEST(WNDFilterWindow, AStoredFilterWithoutCriteriaOpensWithAField)
{
    // A stored filter with no criteria still opens with one First Name row, and a value typed
    // there becomes its only criterion.
    filterCompare empty;
    empty.filterName = QStringLiteral("Empty");
    MessageRecorder messages;
    Window win(&empty);
    WNDFilterWindow* w = win.w;
    EXPECT_EQ(w->popCriteria(0)->currentText(), QStringLiteral("First Name"));
    w->txtContent(0)->setText(QStringLiteral("Ann"));
    w->PushButton1()->click();
    ASSERT_NE(w->compare, nullptr);
    ASSERT_EQ(w->compare->Count(), 1);
    EXPECT_EQ(w->compare->Item(0).FieldName, QStringLiteral("First Name"));
}

TEST(WNDFilterWindow, ANameAnotherFilterHasIsRefusedWhateverTheCase)
{
    MessageRecorder messages;
    Window win;
    WNDFilterWindow* w = win.w;
    // "gold" is refused against "Gold": other filters' names are compared without regard to case.
    w->OtherFilterNames = { QStringLiteral("Gold"), QStringLiteral("Silver") };
    w->txtFilterName()->setText(QStringLiteral("gold"));
    w->txtContent(0)->setText(QStringLiteral("Ann"));
    w->PushButton1()->click();
    EXPECT_TRUE(w->ButtonPressed.isEmpty());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].message, QStringLiteral("Another filter already has this name."));
    w->txtFilterName()->setText(QStringLiteral("Bronze"));
    w->PushButton1()->click();
    EXPECT_EQ(w->ButtonPressed, QStringLiteral("OK"));
    EXPECT_EQ(w->compare->filterName, QStringLiteral("Bronze"));
}

TEST(WNDFilterWindow, CancelLeavesNoFilter)
{
    filterCompare original;
    original.filterName = QStringLiteral("Kept");
    original.addFilter({ "Status", "OK", 0 });
    const filterCompare before = original;
    Window win(&original);
    WNDFilterWindow* w = win.w;
    // After an edit and Cancel, compare is null and the filter passed in is unchanged.
    w->txtContent(0)->setText(QStringLiteral("changed"));
    w->PushButton2()->click();
    EXPECT_EQ(w->ButtonPressed, QStringLiteral("Cancel"));
    EXPECT_EQ(w->compare, nullptr);
    EXPECT_EQ(original, before);
}

TEST(WNDFilterWindow, ShowReturnsWhenTheUserLeavesByKey)
{
    struct Case {
        int key;
        const char* expected;
    };
    for (const Case c : { Case { Qt::Key_Escape, "Cancel" }, Case { Qt::Key_Return, "OK" } }) {
        WNDFilterWindow* w = WNDFilterWindow::ImplicitInstance();
        ContactListRef list = makeList();
        // Both timers are posted before Show and run inside its event loop in the order posted:
        // first the fields are filled and focused, then the key is sent.
        QTimer::singleShot(0, w, [w] {
            w->txtFilterName()->setText(QStringLiteral("Name"));
            w->txtContent(0)->setText(QStringLiteral("Ann"));
            w->txtContent(0)->setFocus();
        });
        QTimer::singleShot(0, w, [w, c] {
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
            QApplication::sendEvent(w->txtContent(0), &press);
        });
        // Show returns only once the key ends the editing; Escape gives Cancel, Return gives OK,
        // and the window is hidden by then.
        w->Show(*list, nullptr);
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(WNDFilterWindow::ImplicitInstance(), w);
        EXPECT_EQ(w->ButtonPressed, QString::fromLatin1(c.expected));
        w->close();
        ASSERT_TRUE(RunUntil([] { return true; }));
        delete w;
    }
}

TEST(WNDFilterWindow, MinimisingDoesNotEndTheEditing)
{
    // Sees the window system hide the filter window.
    struct HideWatch : QObject {
        bool hidden = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide && e->spontaneous())
                hidden = true;
            return false;
        }
    } watch;
    QMainWindow document;
    document.resize(500, 400);
    document.show();
    ContactListRef list = makeList();
    WNDFilterWindow* w = WNDFilterWindow::ImplicitInstance();
    w->installEventFilter(&watch);
    bool returned = false;
    bool openAfterMinimise = false;
    bool restored = false;
    QTimer::singleShot(0, w, [&] {
        w->txtFilterName()->setText(QStringLiteral("Spring"));
        w->txtContent(0)->setText(QStringLiteral("Ann"));
        // The user minimises the document window, and its sheet with it.
        document.showMinimized();
        w->showMinimized();
        EXPECT_TRUE(RunUntil([&] { return watch.hidden; }, 10000)) << "the window system hid the window";
        // Two turns of the event loop later, the editing still goes on.
        QTimer::singleShot(0, w, [&] {
            QTimer::singleShot(0, w, [&] {
                // Still false from its start value if Show has already returned, which would mean
                // minimising ended the editing.
                openAfterMinimise = !returned;
                document.showNormal();
                w->showNormal();
                restored = true;
                w->PushButton1()->click();
            });
        });
    });
    // Show blocks until the OK click in the innermost timer; returned is set only after that.
    w->Show(*list, nullptr, &document);
    returned = true;
    ASSERT_TRUE(RunUntil([&] { return restored; }));
    EXPECT_TRUE(openAfterMinimise) << "Show returned when the window was only minimised";
    EXPECT_EQ(w->ButtonPressed, QStringLiteral("OK"));
    ASSERT_NE(w->compare, nullptr);
    EXPECT_EQ(w->compare->filterName, QStringLiteral("Spring"));
    ASSERT_EQ(w->compare->Count(), 1);
    EXPECT_EQ(w->compare->Item(0).FieldValue, QStringLiteral("Ann"));
    w->close();
    delete w;
}

TEST(WNDFilterWindow, TabMovesBetweenValueFieldsByPlace)
{
    Window win;
    WNDFilterWindow* w = win.w;
    w->show();
    w->activateWindow();
    w->BBAdd(0)->click();
    w->BBAdd(0)->click(); // rows top to bottom: 0, 2, 1
    w->txtContent(2)->setFocus();
    ASSERT_TRUE(RunUntil([&] { return w->focusWidget() == w->txtContent(2); }));
    // Tab goes by place on screen, not by index: from row 2 to row 1 below it, then from the
    // lowest row back to row 0. The key handler returns true for the Tab it handles and false for
    // "a".
    EXPECT_TRUE(w->Event_KeyDown(QStringLiteral("\t")));
    EXPECT_EQ(w->focusWidget(), w->txtContent(1));
    EXPECT_TRUE(w->Event_KeyDown(QStringLiteral("\t")));
    EXPECT_EQ(w->focusWidget(), w->txtContent(0)); // wraps from the lowest row
    EXPECT_TRUE(w->Event_KeyDown(QStringLiteral("\t"), true));
    EXPECT_EQ(w->focusWidget(), w->txtContent(0)); // Shift+Tab stays in the top row
    w->txtContent(1)->setFocus();
    // Shift+Tab from row 1 goes up to row 2.
    EXPECT_TRUE(w->Event_KeyDown(QStringLiteral("\t"), true));
    EXPECT_EQ(w->focusWidget(), w->txtContent(2));
    EXPECT_FALSE(w->Event_KeyDown(QStringLiteral("a")));
    // A real Tab key in a value field goes the same way.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w->txtContent(2), &tab);
    EXPECT_EQ(w->focusWidget(), w->txtContent(1));
    // From the name field Tab goes to the first row's value.
    w->txtFilterName()->setFocus();
    QApplication::sendEvent(w->txtFilterName(), &tab);
    EXPECT_EQ(w->focusWidget(), w->txtContent(0));

    // Activation keeps a value field's focus and drops the name field's.
    w->txtContent(1)->setFocus();
    // Activation keeps the focus in a value field but moves it off the name field.
    w->Event_Activate();
    EXPECT_EQ(w->focusWidget(), w->txtContent(1));
    w->txtFilterName()->setFocus();
    w->Event_Activate();
    EXPECT_FALSE(w->txtFilterName()->hasFocus());
}

TEST(WNDFilterWindow, NoTextIsClipped)
{
    Window win;
    WNDFilterWindow* w = win.w;
    // Date Subscribed makes lblDaysOld visible with its text, so it can be measured too.
    w->popCriteria(0)->SetListIndex(4);
    for (QLabel* l : { w->StaticText1(), w->StaticText2(), w->StaticText3(), w->StaticText4(), w->lblDaysOld(0) }) {
        SCOPED_TRACE(l->text().toStdString());
        // Each label is at least as wide as its text and as tall as a line in its own font.
        EXPECT_GE(l->width(), QFontMetrics(l->font()).horizontalAdvance(l->text()));
        EXPECT_GE(l->height(), QFontMetrics(l->font()).height());
    }
    for (QPushButton* b : { w->PushButton1(), w->PushButton2() })
        EXPECT_GE(b->height(), b->minimumSizeHint().height());
    // Labels on one line do not overlap their neighbours.
    EXPECT_LE(w->StaticText1()->geometry().right(), w->popAnyAll()->x());
    EXPECT_LE(w->popAnyAll()->geometry().right(), w->StaticText2()->x());
    EXPECT_LE(w->StaticText4()->geometry().right(), w->txtFilterName()->x());
}
