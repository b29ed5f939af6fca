/*
 * Fixtures for editing tests of the real editor widget. EditRecorder logs the owner callbacks, and
 * EditingField exposes protected internals plus an invariant check. EditFieldTest builds a shown,
 * focused editor whose undo-run tick source reads the fixture's `ticks` field, so a test moves the
 * clock by changing that number. Helpers type keys, select a range and count the undo steps back
 * to the start.
 */
#pragma once

#include "editor/CharSelection.h"
#include "editor/CharSelectionManager.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/TextLine.h"
#include "editor/UndoManager.h"
#include "editor/gui/CustomEditField.h"
#include "editor/gui/CustomEditFieldEvents.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace qv::test
{

// Records what the editor tells its owner.
class EditRecorder : public CustomEditFieldEvents
{
public:
    // One insertion or removal as reported: where it happened and the text involved.
    struct Change {
        CharPos offset;
        QString text;
    };
    void TextChanged() override { ++textChanged; }
    void TextInserted(CharPos offset, const QString& text) override { inserted.push_back({ offset, text }); }
    void TextRemoved(CharPos offset, const QString& text) override { removed.push_back({ offset, text }); }
    void SelChanged(int32_t line, int32_t column, int32_t length) override
    {
        // Each entry is {line, column, length}, in the order of the hook's arguments.
        selChanged.push_back({ line, column, length });
    }
    bool KeyDown(const QString& key) override
    {
        keys << key;
        // Returns `takeKeys`, false by default, so key presses stay with the editor unless a test
        // sets it.
        return takeKeys;
    }
    void EnableMenuItems() override { ++enableMenuItems; }
    bool ConstructContextualMenu(QMenu&, int32_t x, int32_t y) override
    {
        // Records the point asked for as {x, y} and returns `buildsMenu`, false by default.
        menuAt = { x, y };
        return buildsMenu;
    }
    // Empties the text, selection and key logs only; takeKeys, enableMenuItems, buildsMenu and
    // menuAt keep their values.
    void clear()
    {
        textChanged = 0;
        inserted.clear();
        removed.clear();
        selChanged.clear();
        keys.clear();
    }

    int textChanged = 0;
    std::vector<Change> inserted;
    std::vector<Change> removed;
    std::vector<std::vector<int32_t>> selChanged;
    QStringList keys;
    bool takeKeys = false;
    int enableMenuItems = 0;
    bool buildsMenu = false;
    std::vector<int32_t> menuAt;
};

// The editor with its protected parts open to tests.
class EditingField : public CustomEditField
{
public:
    using CustomEditField::checkDoubleClick;
    using CustomEditField::CurrentEventID;
    using CustomEditField::CurrentWord;
    using CustomEditField::DeleteChars;
    using CustomEditField::handleDoubleClick;
    using CustomEditField::HandleKeyDown;
    using CustomEditField::HighlightedRanges;
    using CustomEditField::lines;
    using CustomEditField::Reverse;
    using CustomEditField::TextStorage;
    using CustomEditField::UndoMgr;

    // The model agrees with itself after an edit.
    void check()
    {
        // Checks the text storage first and then the line table.
        TextStorage().checkInvariants();
        lines().checkInvariants();
    }
};

// An editor in a shown, focused window, with a recorder as owner and the
// undo-run clock in the test's hand.
class EditFieldTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor = std::make_unique<EditingField>();
        editor->resize(400, 300);
        editor->setEventHandler(&events);
        // The lambda reads `ticks` on each call, so changes a test makes later are seen; the clock
        // starts at 1000.
        editor->undoRuns().SetTickSource([this] { return ticks; });
        editor->show();
        // The window is made active and the editor focused before any test sends it key clicks.
        QApplication::setActiveWindow(editor.get());
        editor->setFocus();
    }
    // Frees the editor while the recorder it reports to still exists.
    void TearDown() override { editor.reset(); }

    void type(const QString& keys) { QTest::keyClicks(editor.get(), keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(editor.get(), k, mods); }
    void select(CharPos start, CharPos length)
    {
        // The start is set before the length.
        editor->setSelStart(start);
        editor->setSelLength(length);
    }
    // The number of Undo calls that take the text back to its start.
    int undoSteps()
    {
        // Calls Undo until CanUndo is false, counting each call, so the editor is left with
        // nothing to undo.
        int n = 0;
        while (editor->CanUndo()) {
            editor->Undo();
            ++n;
        }
        return n;
    }

    EditRecorder events;
    std::unique_ptr<EditingField> editor;
    int32_t ticks = 1000;
};

} // namespace qv::test
