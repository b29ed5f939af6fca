/*
 * Tests EnhancedPopup, a combo box that selects rows by text, by row tag or by a wholly numeric
 * value, and reports its own events. Recorder logs each Change with the index it left selected,
 * along with UserSelected, MouseDown and MouseUp, as short letters in signal order. Rows refills a
 * popup without raising Change and leaves nothing selected, and Mouse sends a synthetic
 * left-button press or release at (5, 5). The tests check match order, tag lookup, and which
 * changes count as the user's own after presses, releases, keys and a dismissed list.
 */
#include "../../support/TestSupport.h"
#include "filters/gui/EnhancedPopup.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace
{

// Records the popup's events in order.
struct Recorder {
    explicit Recorder(EnhancedPopup& p)
    {
        // The index is read inside the handler, so it shows what the change selected.
        QObject::connect(&p, &EnhancedPopup::Change, [this, &p] { log += QStringLiteral("C%1 ").arg(p.ListIndex()); });
        QObject::connect(&p, &EnhancedPopup::UserSelected, [this] { log += QStringLiteral("U "); });
        QObject::connect(&p, &EnhancedPopup::MouseDown, [this](int, int) { log += QStringLiteral("D "); });
        QObject::connect(&p, &EnhancedPopup::MouseUp, [this](int, int) { log += QStringLiteral("R "); });
    }
    QString log;
};

void Rows(EnhancedPopup& p, const QStringList& texts)
{
    // With preventChange set, the refill and the reset to -1 raise no Change.
    p.preventChange = true;
    p.DeleteAllRows();
    for (const QString& t : texts)
        p.AddRow(t);
    p.SetListIndex(-1);
    p.preventChange = false;
}

void Mouse(EnhancedPopup& p, QEvent::Type type)
{
    const QPointF at(5, 5);
    // The held-buttons state is LeftButton for a press only, as for a real click.
    QMouseEvent e(type, at, p.mapToGlobal(at), Qt::LeftButton,
        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&p, &e);
}

} // namespace

TEST(EnhancedPopup, SelectTextPrefersTheExactText)
{
    // "5" finds the exact "5" at 5, although "05" at 4 comes first. "5.0" has no exact row, so the
    // first wholly numeric row of value 5, "05" at 4, wins. "10" matches "1e1" at 7, so exponent
    // notation counts as numeric. "LAST NAME " with its trailing space matches nothing, so the
    // text is not trimmed.
    const QStringList filters { "No Filter Selected", "-", "5 star", "0", "05", "5", "Last Name", "1e1" };
    const struct {
        const char* text;
        int row;
    } cases[] = {
        { "0", 3 }, // a filter named "0" is itself, not the first row without a number
        { "5 star", 2 },
        { "5", 5 }, // the exact text before "05"
        { "5.0", 4 }, // wholly numeric: the first wholly numeric row of that value
        { "10", 7 },
        { "last name", 6 }, // letter case ignored
        { "LAST NAME ", -1 },
        { "5 stars", -1 }, // not wholly numeric: no numeric match
        { "7", -1 },
        { "", -1 },
    };
    EnhancedPopup p;
    for (const auto& c : cases) {
        // Each case refills, since a text that matches nothing leaves the old selection in place.
        Rows(p, filters);
        p.SelectText(QString::fromUtf8(c.text));
        EXPECT_EQ(p.ListIndex(), c.row) << c.text;
    }
    Rows(p, { "a", "05" });
    p.SelectText(QStringLiteral("5"));
    EXPECT_EQ(p.ListIndex(), 1) << "numeric match when no row has the exact text";
    p.SelectText(QStringLiteral("nothing"));
    EXPECT_EQ(p.ListIndex(), 1) << "no match leaves the selection";
}

TEST(EnhancedPopup, RowTagsAndIndexOf)
{
    EnhancedPopup p;
    p.AddRow(QStringLiteral("No Selection"));
    p.AddRow(QStringLiteral("one"), QStringLiteral("Key"));
    // A tag above 32 bits checks that tags compare as 64-bit values.
    p.AddRow(QStringLiteral("two"), qint64(1) << 40);
    p.AddRow(QStringLiteral("three"), 0);
    p.AddRow(QStringLiteral("one"), QStringLiteral("key2"));

    // "key" selects the row tagged "Key", so tag text is compared without regard to case.
    p.SelectRowTag(QStringLiteral("key"));
    EXPECT_EQ(p.ListIndex(), 1);
    // An empty tag selects the row whose text is "No Selection"; once that row is renamed, the
    // selection is cleared instead.
    p.SelectRowTag(QString());
    EXPECT_EQ(p.ListIndex(), 0) << "the No Selection row";
    p.SelectRowTagInt64(qint64(1) << 40);
    EXPECT_EQ(p.ListIndex(), 2);
    // Rows 0 and 3 both count as 0, and row 0 is picked as the first.
    p.SelectRowTagInt64(0);
    EXPECT_EQ(p.ListIndex(), 0) << "a row without a tag counts as 0";
    p.SelectRowTagVariant(QVariant(QStringLiteral("key2")));
    EXPECT_EQ(p.ListIndex(), 4);
    // A tag no row has leaves the selection at 4.
    p.SelectRowTagVariant(QVariant(QStringLiteral("absent")));
    EXPECT_EQ(p.ListIndex(), 4);
    // IndexOf ignores case and returns the first of the two "one" rows.
    EXPECT_EQ(p.IndexOf(QStringLiteral("ONE")), 1);
    EXPECT_EQ(p.IndexOf(QStringLiteral("four")), -1);
    EXPECT_EQ(p.ListIndex(), 4) << "IndexOf does not select";

    p.setItemText(0, QStringLiteral("Everyone"));
    p.SelectRowTag(QString());
    EXPECT_EQ(p.ListIndex(), -1) << "without a No Selection row the selection is cleared";
    EXPECT_EQ(p.LastSelectedIndex, -1);

    // On a popup without rows, every lookup fails without raising any event.
    EnhancedPopup none;
    Recorder r(none);
    none.SelectText(QStringLiteral("0"));
    none.SelectRowTag(QStringLiteral("x"));
    none.SelectRowTag(QString());
    none.SelectRowTagVariant(QVariant(1));
    none.SelectRowTagInt64(0);
    EXPECT_EQ(none.ListIndex(), -1);
    EXPECT_EQ(none.IndexOf(QString()), -1);
    EXPECT_EQ(r.log, QString());
}

TEST(EnhancedPopup, ChangeEventsAndTheUsersChoice)
{
    EnhancedPopup p;
    Rows(p, { "a", "b", "c" });
    Recorder r(p);

    // One programmatic selection raises one Change and updates LastSelectedIndex.
    p.SelectText(QStringLiteral("b"));
    EXPECT_EQ(r.log, QStringLiteral("C1 "));
    EXPECT_EQ(p.LastSelectedIndex, 1);

    // A press that neither was released nor changed anything: the next
    // change, even a programmatic one, is reported as the user's.
    bool consumed = true;
    // A handler that returns true consumes the press, so no list opens and the press stays pending
    // until a release or a change.
    p.MouseDownHandler = [&](int, int) { return consumed; };
    r.log.clear();
    Mouse(p, QEvent::MouseButtonPress);
    EXPECT_TRUE(p.UserMouseDown);
    p.SelectText(QStringLiteral("c"));
    EXPECT_EQ(r.log, QStringLiteral("D U C2 "));
    EXPECT_FALSE(p.UserMouseDown);
    p.SelectText(QStringLiteral("a"));
    EXPECT_EQ(r.log, QStringLiteral("D U C2 C0 "));

    // A release ends the press.
    r.log.clear();
    // Press then release logs D R and clears UserMouseDown, so the next change is not reported as
    // the user's.
    Mouse(p, QEvent::MouseButtonPress);
    Mouse(p, QEvent::MouseButtonRelease);
    EXPECT_FALSE(p.UserMouseDown);
    p.SelectText(QStringLiteral("b"));
    EXPECT_EQ(r.log, QStringLiteral("D R C1 "));

    // While preventChange is set nothing is raised or updated.
    r.log.clear();
    Mouse(p, QEvent::MouseButtonPress);
    // A press, then a change with preventChange set: no Change, LastSelectedIndex stays 1, and the
    // pending press stays. The release that follows clears it before the next part.
    p.preventChange = true;
    p.SelectText(QStringLiteral("c"));
    p.preventChange = false;
    EXPECT_EQ(r.log, QStringLiteral("D "));
    EXPECT_EQ(p.LastSelectedIndex, 1);
    EXPECT_TRUE(p.UserMouseDown);
    Mouse(p, QEvent::MouseButtonRelease);

    // A press that opened the list and was dismissed no longer counts.
    consumed = false;
    // The popup must be shown for the press to open its list.
    p.show();
    r.log.clear();
    Mouse(p, QEvent::MouseButtonPress);
    EXPECT_TRUE(p.view()->isVisible());
    p.hidePopup();
    // The press is cleared only after the dismissal is processed by the event loop, hence the
    // wait.
    ASSERT_TRUE(RunUntil([&] { return !p.UserMouseDown; }));
    p.SelectText(QStringLiteral("a"));
    EXPECT_EQ(r.log, QStringLiteral("D C0 "));

    // Keys on the control are the user's choice.
    r.log.clear();
    // Down moves from row 0 to 1, and UserSelected comes before the Change.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&p, &down);
    EXPECT_EQ(r.log, QStringLiteral("U C1 "));
}
