/*
 * Support for widget tests of the editor control. DropOnto plays a drag-and-drop at a single
 * point, and RecordingEditorOwner logs owner hooks into counters and lists. TestEditField exposes
 * protected members and adds readers and setters for internal state such as the blinker, the lines
 * shown and the drag state. EditorWidgetTest shows a 400 x 300 editor with the recorder as owner,
 * frees it after each test and closes all windows.
 */
#pragma once

#include "editor/gui/CaretBlinker.h"
#include "editor/gui/CustomEditField.h"
#include "support/WindowTestSupport.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace qv::test
{

// Plays a drag of data over target out as the user would end it: it enters
// at `at`, moves there and is dropped there.
inline void DropOnto(QWidget& target, const QMimeData* data, QPoint at)
{
    // Enter, move and drop are sent in that order, each offering copy or move with the left button
    // and no modifiers. sendEvent delivers each one before returning.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &move);
    // The drop event takes a floating-point position, so `at` is converted.
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

// Records the owner hooks a test cares about.
class RecordingEditorOwner : public CustomEditFieldEvents
{
public:
    // The arguments of one SelChanged call.
    struct Selection {
        int32_t line, column, length;
    };
    void Open() override { ++opened; }
    void Close() override { ++closed; }
    void TextChanged() override { ++textChanged; }
    void SelChanged(int32_t line, int32_t column, int32_t length) override
    {
        selections.push_back({ line, column, length });
    }
    void PlaceholderSelected(
        const QString& text, LineIndex line, TextLine&, TextPlaceholder&, bool doubleClick) override
    {
        placeholders << QStringLiteral("%1@%2%3").arg(text).arg(line).arg(doubleClick ? "+" : "");
    }
    // All three scroll hooks append to one list, so tests can check the order in which they fired.
    void HorizontalScrollValueChanged() override { order << QStringLiteral("h"); }
    void VerticalScrollValueChanged() override { order << QStringLiteral("v"); }
    void ScrollValuesChanged() override { order << QStringLiteral("both"); }
    // Every reported line count and longest-line width is kept in order, not only the last.
    void LineCountChanged(int32_t count) override { lineCounts.push_back(count); }
    void MaxLineLengthChanged(double width) override { widths.push_back(width); }

    int opened = 0;
    int closed = 0;
    int textChanged = 0;
    std::vector<Selection> selections;
    QStringList placeholders;
    QStringList order;
    std::vector<int32_t> lineCounts;
    std::vector<double> widths;
};

// The control with its protected operations opened up for tests.
class TestEditField : public CustomEditField
{
public:
    using CustomEditField::BookmarkTable;
    using CustomEditField::CalculateMaxHorizontalSB;
    using CustomEditField::CalculateMaxVerticalSB;
    using CustomEditField::caretDesiredColumn;
    using CustomEditField::changeScrollValues;
    using CustomEditField::changeSelection;
    using CustomEditField::enableBlinker;
    using CustomEditField::Event_MouseWheel;
    using CustomEditField::HandleHorizontalMouseDrag;
    using CustomEditField::HandleVerticalMouseDrag;
    using CustomEditField::HighlightedRanges;
    using CustomEditField::highlighter;
    using CustomEditField::invalidLines;
    using CustomEditField::LineNumOffset;
    using CustomEditField::lines;
    using CustomEditField::modifiedLines;
    using CustomEditField::offsetForXPos;
    using CustomEditField::PageDown;
    using CustomEditField::PageUp;
    using CustomEditField::ScrollEnd;
    using CustomEditField::ScrollHome;
    using CustomEditField::setLineNumOffset;
    using CustomEditField::TextStorage;
    using CustomEditField::Ticks;
    using CustomEditField::tmpPicture;
    using CustomEditField::UndoMgr;
    using CustomEditField::updateDesiredColumn;
    using CustomEditField::XYAtCharPos;

    using CustomEditField::BlockEndImage;
    using CustomEditField::BlockFoldedImage;
    using CustomEditField::BlockStartImage;
    using CustomEditField::BookmarkImage;
    using CustomEditField::RightMarginLineImage;

    // Folding is switched by its own topic; tests may force it.
    bool EnableLineFoldings() const override { return foldingOn || CustomEditField::EnableLineFoldings(); }
    // False by default, so folding follows the base control unless a test sets it.
    bool foldingOn = false;

    // Direct reads of protected state. blinking() is false when no blinker has been made yet.
    bool fullRefreshPending() const { return fullRefresh; }
    bool hasBlinker() const { return caretBlinker != nullptr; }
    bool blinking() const { return caretBlinker && caretBlinker->isBlinking(); }
    int32_t shownLines() const { return linesOnScreen; }
    // Overwrites the count of lines on screen without a repaint.
    void setShownLines(int32_t n) { linesOnScreen = n; }
    void setLastDragTicks(int32_t ticks) { lastDragTicks = ticks; }
    // Public wrapper over the protected drag-image builder.
    Picture SelectedTextDragImagePublic() { return SelectedTextDragImage(); }
    // A text drag is armed or under way.
    bool textDragState() const { return DragTextOnDrag || DragTextSelection != nullptr; }
    // Width in pixels of the longest line as last measured by the control.
    double longestLinePixels() const { return lastLongestLinePixels; }
};

// A shown editor of 400 x 300 points with a recording owner attached.
class EditorWidgetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The owner is attached before show, so its Open hook fires when the control opens.
        editor = std::make_unique<TestEditField>();
        editor->setEventHandler(&owner);
        editor->resize(400, 300);
        editor->show();
    }
    void TearDown() override
    {
        // The editor is destroyed before the windows are closed and before the owner goes.
        editor.reset();
        CloseAllWindows();
    }

    RecordingEditorOwner owner;
    std::unique_ptr<TestEditField> editor;
};

} // namespace qv::test
