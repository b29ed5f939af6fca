#pragma once

#include "editor/DocumentSymbol.h"
#include "editor/EditorKeys.h"
#include "editor/EditorTypes.h"
#include "editor/IEditorControl.h"
#include "editor/UndoRuns.h"
#include "editor/gui/CustomEditFieldEvents.h"
#include "editor/iMessageReceiver.h"
#include "framework/FolderItem.h"
#include "ui/shell/MenuCommands.h"
#include "util/gui/ResourcePictures.h"

#include <QFont>
#include <QHash>
#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QContextMenuEvent;
class QDrag;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QScrollBar;

namespace qv
{

class AutocompleteOptions;
class CaretBlinker;
class CharSelection;
class CharSelectionManager;
class CustomEditFieldPrinter;
class DataRange;
class DocumentSymbol;
class EditorGraphics;
class GapBuffer;
class HighlightDefinition;
class LineHighlighter;
class LineManager;
class ModifiedLineRange;
class ModifiedLineRangeManager;
class SuggestionWindow;
class TextLine;
class TextPlaceholder;
class TextSegment;
class UndoManager;

// The code editor control: a widget that draws its own gutter, text,
// selection and caret over the editor's text model (a GapBuffer with its
// LineManager, a LineHighlighter colouring lines in the background and an
// UndoManager). The owner configures it through properties, hears from it
// through a CustomEditFieldEvents handler, and reads and writes its Text.
//
// Every position and size of the control is in device pixels (points times
// the window's scale factor, read when the control opens). Offsets count
// characters (code points) from 0; line indexes count from 0.
//
// Model objects are made on first use by their accessors, which never give
// nullptr. The control runs on the user-interface thread; Redraw may be
// called from any thread. The control opens when it is first shown and
// closes when it is destroyed.
class CustomEditField : public QWidget, public IEditorControl, public iMessageReceiver, public MenuEnabler
{
    Q_OBJECT

public:
    // ---- Class, model objects and lifecycle ----
    explicit CustomEditField(QWidget* parent = nullptr);
    ~CustomEditField() override;

    // The owner's hooks (nullptr: none). The handler is watched: once it is
    // destroyed, no hook is raised on it.
    void setEventHandler(CustomEditFieldEvents* handler);
    CustomEditFieldEvents* eventHandler() const;

    // Asks for a repaint, safe from any thread. blink: the request comes
    // from the caret blink and is dropped while the caret's line is off
    // screen. Nothing happens while IgnoreRepaint is set.
    virtual void Redraw(bool blink = false);
    // Marks a line for repaint at the next paint (negative: every line);
    // requests no repaint.
    void InvalidateLine(LineIndex line) override;
    virtual void InvalidateAllLines();

    ModifiedLineRange& VisibleLineRange() override;
    void setVisibleLineRange(std::unique_ptr<ModifiedLineRange> range);
    bool ReadOnly() const { return mReadOnly; }
    void setReadOnly(bool value);

    // The editor that gained the focus last and has not closed.
    static CustomEditField* CurrentFocusedField();

    // Test support: the number of repaint requests Redraw has made.
    int redrawRequests() const { return redrawRequests_; }
    // Test support: whether the control has opened and not yet closed.
    bool isOpen() const { return opened_ && !closed_; }

    // ---- Properties ----
    Colour BackColor() const { return mBackColor; }
    void setBackColor(Colour value);
    Colour CaretColor() const { return mCaretColor; }
    void setCaretColor(Colour value);
    bool DisplayLineNumbers() const { return mDisplayLineNumbers; }
    void setDisplayLineNumbers(bool value);
    QString Stats() const;
    Colour TextColor() const { return mTextColor; }
    void setTextColor(Colour value);
    int32_t LeftMarginOffset() const { return mLeftMarginOffset; }
    void setLeftMarginOffset(int32_t value);
    bool Border() const { return mDrawFrame; }
    void setBorder(bool value);
    Colour BorderColor() const { return mFrameColor; }
    void setBorderColor(Colour value);
    Colour LineNumbersColor() const { return mLineNumbersColor; }
    void setLineNumbersColor(Colour value);
    Colour GutterBackgroundColor() const { return mGutterBackgroundColor; }
    void setGutterBackgroundColor(Colour value);
    Colour GutterSeparationLineColor() const { return mGutterSeparationLineColor; }
    void setGutterSeparationLineColor(Colour value);
    bool DisplayInvisibleCharacters() const { return mDisplayInvisibleCharacters; }
    void setDisplayInvisibleCharacters(bool value);
    int32_t TabWidth() const { return mTabwidth; }
    // Values below 1 become 1; the line table gets the same value.
    void setTabWidth(int32_t value);
    bool ThickInsertionPoint() const { return mThickInsertionPoint; }
    void setThickInsertionPoint(bool value) { mThickInsertionPoint = value; }
    // The right margin in device pixels; 0 stored means the default page
    // width of the printer.
    int32_t RightMarginAtPixel();
    void setRightMarginAtPixel(int32_t value);
    bool DisplayRightMarginMarker() const { return mDisplayrightmarginmarker; }
    void setDisplayRightMarginMarker(bool value);
    bool IgnoreRepaint() const { return mIgnorerepaint; }
    void setIgnoreRepaint(bool value) { mIgnorerepaint = value; }
    // Never black: black stands for the system's highlight colour.
    Colour TextSelectionColor() const { return mTextselectioncolor; }
    void setTextSelectionColor(Colour value);
    QString LineNumbersTextFont() const { return mLinenumberstextfont; }
    void setLineNumbersTextFont(const QString& value);
    // Scaled to device pixels.
    int32_t LineNumbersTextSize();
    void setLineNumbersTextSize(int32_t value);
    // The system's highlight colour, as the control uses it for selections.
    static Colour SystemHighlightColor();

    // ---- Scrolling and view geometry ----
    // The host's scroll bars (either may be nullptr). The host connects
    // their valueChanged back to setScrollPositionX / setScrollPosition.
    virtual void SetScrollbars(QScrollBar* horizontal, QScrollBar* vertical);
    int32_t ScrollPosition() const { return mscrollPosition; }
    void setScrollPosition(int32_t row);
    int32_t ScrollPositionX() const { return mScrollPositionX; }
    void setScrollPositionX(int32_t x);
    // Whole rows that fit in the view, at most the line count.
    int32_t MaxVisibleLines();
    // Height of one row: the font's text height plus 1.
    int32_t TextHeight();
    // Stores the font's text height (0: measure again).
    void setTextHeight(int32_t value) { mTextHeight = value; }
    // The text size in device pixels (0: the default size).
    int32_t TextSize();
    void setTextSize(int32_t points);
    QString TextFont() const { return mTextFont; }
    void setTextFont(const QString& name);
    int32_t GutterWidth() { return LineNumOffset(); }
    // The font for a name and a size in device pixels, as the control draws
    // and measures with it ("System" and "SmallSystem" are the desktop's).
    static QFont FontFor(const QString& name, int32_t pixelSize, bool bold = false);

    // ---- Caret, selection and coordinates ----
    CharPos CaretPos() const override { return mCaretPos; }
    void setCaretPos(CharPos offset);
    CharPos SelStart() const { return mSelStart; }
    void setSelStart(CharPos offset) override;
    CharPos SelLength() const { return mSelLength; }
    void setSelLength(CharPos length);
    LineIndex CaretLine() const { return mCaretline; }
    // The point at which offset is drawn (top of its row); false (x and y
    // unchanged) when the offset has no line.
    virtual bool XYAtCharPos(CharPos offset, int32_t& x, int32_t& y);
    // The offset nearest the point, -1 when no line is there.
    virtual CharPos CharPosAtXY(int32_t x, int32_t y);
    // Offset of the first character of the line, -1 when there is none.
    virtual CharPos CharPosAtLineNum(LineIndex line);
    virtual LineIndex LineNumAtCharPos(CharPos offset);
    // The line's text with its line break; empty when there is none.
    virtual QString GetLine(LineIndex line);
    virtual LineIndex LineCount();
    virtual void SelectLine(LineIndex line, bool redraw);

    // ---- Text changes and undo ----
    QString Text();
    // Replaces the whole text: no undo record, caret to 0.
    void setText(const QString& text);
    CharPos TextLength() const override;
    void Insert(CharPos offset, const QString& text) override;
    void Replace(CharPos offset, CharPos length, const QString& text, int32_t eventId) override;
    void Remove(CharPos offset, CharPos length, bool moveCaret) override;
    // Changes text, about to replace [offset, offset + length), so that no
    // lone CR comes to stand right before an LF (they would join into one
    // break); the caret position after the edit when it did, else -1.
    CharPos keepLineBreaksApart(CharPos offset, CharPos length, QString& text);
    // The selected text; setting it replaces the selection as an undo step
    // of its own.
    QString SelText();
    void setSelText(const QString& text);
    void AppendText(const QString& text);
    // Undo (redo) the last group of edits: a run of typing or deleting, or
    // one edit of its own.
    void Undo();
    void Redo();
    bool CanUndo();
    bool CanRedo();
    // Forgets the undo history; the text counts as unchanged.
    void ResetUndo();
    // The text differs from the state of the last save (or load, or reset).
    bool IsDirty();
    // The current text counts as saved; the history stays.
    void ResetUndoDirtyFlag();
    // Test support: the number of beeps given so far (a refused edit, a
    // wrapped find).
    int beepCount() const { return beeps_; }

    // ---- Highlighting, messages and document symbols ----
    void receiveMessage(Message& message) override;
    bool EnableLineFoldings() const override { return mEnablelinefoldings; }
    // Starts the highlighter over the queued lines unless it runs.
    void Highlight();
    // Clears the changed-line marks of the gutter.
    void ClearDirtyLines();
    // Re-highlights every line in the background.
    void ReHighlight();
    // The installed syntax definition (nullptr: plain text).
    std::shared_ptr<HighlightDefinition> SyntaxDefinition() const { return mSyntaxDefinition; }
    // Installs a definition (the same one again re-highlights): unfolds
    // every line and highlights the whole text again, the caret line at
    // once. With nullptr, HighlightingComplete is raised at once.
    void setSyntaxDefinition(std::shared_ptr<HighlightDefinition> definition);
    // Every symbol of the lines that carry symbols, with offsets in the
    // whole text; none (not an empty list) before the first such line was
    // highlighted.
    std::optional<std::vector<DocumentSymbol>> DocumentSymbols();
    // The symbol that owns a line: its own first symbol, else the one of the
    // nearest enclosing block's opening line (or the line above it).
    std::optional<DocumentSymbol> SymbolAtLine(LineIndex index);
    std::optional<DocumentSymbol> CaretSymbol();
    // The number of lines that carry symbols.
    int32_t SymbolCount();
    bool DisplayDirtyLines() const { return mDisplaydirtylines; }
    void setDisplayDirtyLines(bool value);
    Colour DirtyLinesColor() const { return mDirtylinescolor; }
    void setDirtyLinesColor(Colour value);

    // ---- Highlighted ranges, bookmarks, line icons and placeholders ----
    // Puts a background colour behind length characters from start (cut at
    // the end of the text; nothing for a start outside the text or a length
    // below 1). A range of the same colour that it overlaps merges with it;
    // ranges of other colours give way. Ranges follow their text through
    // edits, and every edit clears them while ClearHighlightedRangesOnTextChange
    // is on. Shows with the next repaint.
    void HighlightCharacterRange(CharPos start, CharPos length, Colour colour, bool rounded);
    void ClearHighlightedCharacterRanges();
    // Bookmarks: line indexes shown with a mark in the gutter. A bookmark
    // follows its line when lines are inserted or removed above it and goes
    // with its line when that line is deleted. Each change is repainted.
    void AddBookmark(LineIndex line);
    void ClearBookmark(LineIndex line);
    void ClearBookmarks();
    // Ascending.
    std::vector<LineIndex> BookmarkList();
    bool LineHasBookmark(LineIndex line);
    // The picture the gutter shows in place of a line's number (nullptr:
    // none, or no such line). It follows its line like a bookmark.
    Picture LineIcon(LineIndex line);
    void setLineIcon(LineIndex line, Picture icon);
    void ClearLineIcons();
    // Selects the first placeholder after the caret, in lines that are not
    // folded away, wrapping round to the start of the text.
    void SelectNextPlaceholder();

    // ---- Keyboard input ----
    // The clock by which typing is grouped into undo runs (tests replace
    // its tick source).
    UndoRuns& undoRuns();

    // ---- Edit commands, clipboard, find and save ----
    void SelectAll();
    // Puts the selected text on the clipboard (nothing without a selection).
    void Copy();
    // Replaces the selection by the clipboard's text (one undo step).
    void Paste();
    // Selects the next occurrence of searchText (a literal text) from
    // startOffset (negative: the end of the selection), revealing a folded
    // line that holds it; with wrap, beeps and searches again from the start.
    // Its offset, or -1.
    CharPos Find(const QString& searchText, bool ignoreCase, bool wrap, bool redraw, CharPos startOffset);
    // Writes the text to file as it stands (line breaks unchanged, no
    // byte-order mark), in encoding (an iconv name; empty: UTF-8). The new
    // content replaces the old file atomically, and only then the editor
    // counts as saved. False, with the old file unchanged, on any failure.
    bool Save(FolderItem file, const QString& fileTypeName, const QString& encoding);
    bool Save(FolderItem file, const QString& encoding = QString());
    // The Edit menu while the editor has the focus: enabling and handlers
    // (each answers true: handled).
    void EnableMenuItems() override;
    bool _EditSelectAll_Action();
    bool _EditCopy_Action();
    bool _EditClear_Action();
    bool _EditCut_Action();
    bool _EditPaste_Action();
    bool _EditUndo_Action();
    // Fills the contextual menu (x, y in points): the owner's items, or Cut,
    // Copy, Paste, Delete and Select All. True: show it.
    bool Event_ConstructContextualMenu(QMenu& base, int32_t x, int32_t y);

    // ---- Folding and indentation ----
    // Turning folding off shows every folded line again.
    void setEnableLineFoldings(bool value);
    // Folds the block that starts or ends at the line, or unfolds it; a
    // caret left in hidden lines moves to the start of the block.
    virtual void ToggleLineFold(LineIndex lineIndex);
    virtual void FoldAllLines();
    virtual void UnfoldAllLines();
    // Toggles the block around the caret line.
    virtual void FoldBlockAtCaretPos();
    // Gives each line of first..last the indentation its place in the
    // blocks calls for, judged by the lines' text; one undo step. The caret
    // keeps its offset.
    virtual void ReindentText(LineIndex first, LineIndex last);
    virtual void ReindentText();

    // ---- Bracket and block matching ----
    // Frames the block (block-start line to its end line) that holds the
    // line, for the painting; nothing changes when there is none, and no
    // repaint is asked for when the same block is already framed.
    virtual void CreateMouseOverBlockHighlight(LineIndex lineIndex);
    // The first line of the block framed by CreateMouseOverBlockHighlight.
    LineIndex MouseOverBlockStartLine() const { return mouseOverBlockStartLine_; }

    // ---- Rendering ----
    // A printer of this editor's lines onto g (usually a painter on a
    // QPrinter): g takes the editor's font and size, plain, and the printer
    // the editor's text colour and invisible-character setting. The printer
    // must not outlive the editor.
    std::unique_ptr<qv::CustomEditFieldPrinter> CustomEditFieldPrinter(std::shared_ptr<EditorGraphics> g);

protected:
    // ---- Class, model objects and lifecycle ----
    virtual void Event_Open();
    virtual void Event_Close();
    virtual void Event_GotFocus();
    virtual void Event_LostFocus();
    virtual void Event_Paint(QPainter& g);

    // Model objects, made on first read (never nullptr). A setter replaces
    // the object; the highlighter is dropped first when the text store, the
    // line table or the queue is replaced, since it works on them.
    GapBuffer& TextStorage();
    void setTextStorage(std::unique_ptr<GapBuffer> store);
    LineManager& lines();
    void setLines(std::unique_ptr<LineManager> table);
    QSet<LineIndex>& invalidLines();
    ModifiedLineRangeManager& modifiedLines();
    void setModifiedLines(std::unique_ptr<ModifiedLineRangeManager> queue);
    LineHighlighter& highlighter();
    // Kills a running highlighter and drops it.
    void dropHighlighter();
    bool hasHighlighter() const { return mHighlighter != nullptr; }
    UndoManager& UndoMgr();
    void setUndoMgr(std::unique_ptr<UndoManager> manager);
    CharSelectionManager& HighlightedRanges();
    QSet<LineIndex>& BookmarkTable();
    // The measuring graphics, with the text's font (TextFont at TextSize,
    // plain) set on every call. Callers may change its style; the next call
    // sets the text style again.
    virtual EditorGraphics& tmpPicture();

    // The owner's handler while it lives, else nullptr.
    CustomEditFieldEvents* events() const;

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

    // ---- Properties ----
    static Picture BlockEndImage();
    static Picture BlockStartImage();
    static Picture BlockFoldedImage();
    static Picture BookmarkImage();
    static Picture RightMarginLineImage();

    // ---- Scrolling and view geometry ----
    // The one place where the scroll positions change (clamped to the text).
    virtual void changeScrollValues(int32_t x, int32_t y);
    virtual void CalculateMaxVerticalSB();
    virtual void CalculateMaxHorizontalSB();
    int32_t LineNumOffset();
    // Clears the cached gutter width (the value is ignored).
    void setLineNumOffset(int32_t value);
    virtual void LineCountChanged(int32_t count);
    virtual void MaxLineLengthChanged(LineIndex lineIndex);
    virtual void PageUp();
    virtual void PageDown();
    virtual void ScrollHome();
    virtual void ScrollEnd();
    virtual void HandleVerticalMouseDrag(int32_t x, int32_t y);
    virtual void HandleHorizontalMouseDrag(int32_t x, int32_t y);
    virtual bool Event_MouseWheel(int32_t x, int32_t y, int32_t deltaX, int32_t deltaY);
    void wheelEvent(QWheelEvent* event) override;
    // The widget's size in device pixels.
    double WidthPixels() const;
    double HeightPixels() const;
    // Ticks (sixtieths of a second) since the program started.
    static int32_t Ticks();

    // ---- Caret, selection and coordinates ----
    virtual void changeSelection(CharPos start, CharPos length, bool doubleClick = false);
    // The caret line is the line of the caret, whatever moved the text.
    void followCaretLine();
    int32_t caretDesiredColumn();
    virtual void updateDesiredColumn(CharPos offset = -1);
    virtual bool XYAtCharPos(CharPos offset, LineIndex line, int32_t& x, int32_t& y);
    virtual double XposForOffset(TextLine& line, CharPos offset);
    virtual CharPos offsetForXPos(TextLine& line, int32_t linePos);
    virtual void ViewToCharPos(LineIndex line, CharPos offset);
    virtual void ViewToCharPos(CharPos offset);
    // Draws the caret at offset into g (device pixels), inverting the blink
    // state.
    virtual void PaintCaret(CharPos offset, EditorGraphics& g);
    virtual void enableBlinker(bool on);

    // ---- Rendering ----
    // Paints the whole control into the back buffer and shows it.
    virtual void DrawContents(QPainter& g);
    // Width in pixels of the line's first count characters as drawn (tabs
    // expanded, the line break as a space when invisible characters show);
    // a negative count measures the whole line.
    virtual double LineTextWidth(TextLine& line, int32_t count);

    // ---- Text changes and undo ----
    // Backspace (false) or Delete (true): the selection, else one character
    // (a CR LF line break counts as one), with Option the word.
    virtual void DeleteChars(bool forward);
    virtual void HandleTextChanged();
    // The system beep (counted for tests).
    void Beep();
    // Suppresses repaint requests while it lives and restores the earlier
    // state after.
    class RepaintHold
    {
    public:
        explicit RepaintHold(CustomEditField& editor);
        ~RepaintHold();
        RepaintHold(const RepaintHold&) = delete;
        RepaintHold& operator=(const RepaintHold&) = delete;

    private:
        CustomEditField& editor_;
        bool saved_;
    };

    // ---- Keyboard input ----
    void keyPressEvent(QKeyEvent* event) override;
    // The owner's KeyDown first, then HandleKeyDown; true when handled.
    virtual bool Event_KeyDown(const QString& key);
    // Dispatches a key text (see EditorKeys): deletion, paging, caret moves,
    // typing. False for keys left to the menus (Command or Control with a
    // typing key, Escape, function keys).
    virtual bool HandleKeyDown(const QString& key);
    // The same, recognising the editing keys by the physical key pressed.
    virtual bool HandleKeyDownOriginal(const QString& key);
    // The modifier keys of the key being handled (none outside key handling).
    EditorKey::Modifiers keyState() const;
    // Text composed by an input method is typed as one key.
    void inputMethodEvent(QInputMethodEvent* event) override;

    // ---- Caret movement and word navigation ----
    virtual void moveCaretLeft();
    virtual void moveCaretRight();
    virtual void moveCaretUp();
    virtual void moveCaretDown();
    static bool matchesRegex(const QString& pattern, const QString& text);
    static bool IsAlpha(const QString& text);
    static bool IsWhitespace(const QString& text);
    // Word scanners over the text (see WordScanner).
    CharPos nextNonAlpha(CharPos offset);
    CharPos nextAlpha(CharPos offset);
    CharPos nextNonWhitespace(CharPos offset, CharPos limit);
    CharPos nextCharInSet(CharPos offset, const QString& pattern);
    CharPos previousNonAlpha(CharPos offset);
    CharPos previousAlpha(CharPos offset);
    CharPos previousNonWhitespace(CharPos offset);
    CharPos previousCharInSet(CharPos offset, const QString& pattern);
    // The run of word characters and dots touching the caret.
    std::shared_ptr<TextSegment> CurrentWord();
    // Selects the word, white space, punctuation, bracket contents or
    // placeholder at the caret.
    virtual void handleDoubleClick();
    // A mouse-up at (x, y) (scaled pixels) that completes a double click
    // selects as handleDoubleClick does: true.
    bool checkDoubleClick(int32_t x, int32_t y);

    // ---- Edit commands, clipboard, find and save ----
    void Event_EnableMenuItems();
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The characters in reverse order.
    static QString Reverse(const QString& text);
    // Binds the Edit menu's handlers to this control (at construction).
    void bindEditMenuHandlers();

    // ---- Highlighting, messages and document symbols ----
    virtual void LineHighlighted(LineIndex lineIndex);
    virtual void LineSymbolsRemoved(const std::vector<std::shared_ptr<TextLine>>& going);
    // The line table reports changed lines: they are queued for the
    // highlighter.
    virtual void LinesChanged(LineIndex first, LineIndex count);
    // An edit moved the lines from old index `from` on by delta.
    void LinesMoved(LineIndex from, LineIndex delta);

    // ---- Folding and indentation ----
    QString indentStr(int32_t count);
    // After a Return: gives the new line the indentation of the line above
    // (one step deeper under a block opener); the length given, or 0.
    virtual int32_t IndentNewLine(LineIndex lineIndex, std::shared_ptr<TextLine> line, bool moveCaret);
    // Gives a line that closes a block the indentation of the line that
    // opens it; the length of the new indentation, or 0 when unchanged.
    virtual int32_t IndentBlockEndLine(LineIndex lineIndex, bool moveCaret);
    // Gives a line the indentation the line above calls for.
    virtual int32_t ReindentLine(LineIndex lineIndex);

    // ---- Bracket and block matching ----
    bool IsBlockChar(const QString& text);
    CharPos PreviousBlockChar(const QString& closing, CharPos offset, QString& opening);
    CharPos NextBlockChar(const QString& opening, CharPos offset, QString& closing);
    // Shows the opening partner of a closing bracket (beeps when there is
    // none), or the closing partner of an opening one, for one paint.
    // Nothing happens while HighlightMatchingBrackets is off.
    virtual void HighlightOpeningBlock(const QString& closing, CharPos offset);
    virtual void HighlightClosingBlock(const QString& opening, CharPos offset);
    // Circles the partner bracket found last (blockBeginPosX/Y).
    virtual void PaintHighlightedBlock(EditorGraphics& g);
    // The line that opens the block around a line, or -1.
    LineIndex OpeningBlockLineForLine(LineIndex lineIndex);
    // ---- Mouse, gutter and drag and drop ----
    // The control's mouse and drag handlers, in points as the events bring
    // them (each converts to device pixels first).
    virtual bool Event_MouseDown(int32_t X, int32_t Y);
    virtual void Event_MouseMove(int32_t X, int32_t Y);
    virtual void Event_MouseDrag(int32_t X, int32_t Y);
    virtual void Event_MouseUp(int32_t X, int32_t Y);
    virtual bool Event_DragEnter();
    virtual bool Event_DragOver(int32_t X, int32_t Y);
    // A drop of text: a move when the text came from this editor, else a
    // copy; one undo step either way.
    virtual void Event_DropObject(const QString& text);
    // Extends the selection while the mouse drags (whole lines from a
    // gutter click, else from the caret).
    virtual void HandleDragOnGutter(int32_t x, int32_t y);
    // Starts dragging the selected text out of the control.
    virtual void HandleTextDrag(int32_t x, int32_t y);
    // The picture under the pointer while the selected text is dragged.
    virtual Picture SelectedTextDragImage();
    // Runs the drag until it ends (tests replace it).
    virtual void runTextDrag(QDrag& drag);
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The pointer leaving the control takes the block highlight with it.
    void leaveEvent(QEvent* event) override;

    // ---- Autocomplete ----
    // Computes the inline suggestion for the word before the caret (the
    // caret stands at the end of its line): the options' common part, with
    // an ellipsis when several options remain, or the rest of the one option.
    virtual void AutocompleteEOL();
    // Accepts the inline suggestion, else opens the suggestion window under
    // the caret with every option for the word at the caret.
    virtual void AutocompleteManual();
    // Asks the owner for the options for the word at the caret; they become
    // CurrentAutocompleteOptions. False (and no options) when there is no
    // word before the caret or the owner offers nothing.
    virtual bool fetchAutocompleteOptions();
    // The control's top-left corner in screen coordinates (points).
    virtual void getFieldXY(int32_t& x, int32_t& y);
    // Puts the chosen text in place of the selection or of the typed part of
    // the word (one undo step), releases the suggestion window and takes the
    // keyboard focus. An empty text inserts nothing.
    virtual void AutocompleteOptionSelected(const QString& text);
    // Releases the suggestion window; takeFocus: the control takes the
    // keyboard focus back.
    virtual void AutocompleteCancelled(bool takeFocus);
    virtual std::shared_ptr<AutocompleteOptions> CurrentAutocompleteOptions();

private:
    // ---- Class, model objects and lifecycle ----
    // Instance fields: the control's whole state. Each topic's code reads
    // and writes the fields it needs.
    QString mTextFont;
    int32_t mTextSize = 0;
    std::unique_ptr<LineManager> mLines;
    bool mDisplayLineNumbers = false;
    int32_t mLeftMarginOffset = 0;
    int32_t mscrollPosition = 0;
    bool mDrawFrame = false;
    Colour mBackColor = 0x000000;
    Colour mFrameColor = 0x000000;
    int32_t mTextHeight = 0;
    std::unique_ptr<GapBuffer> mTextstorage;
    int32_t mlineNumOffset = 0;
    CharPos mSelStart = 0;
    CharPos mSelLength = 0;

protected:
    std::unique_ptr<CaretBlinker> caretBlinker;

private:
    bool CaretState = false;

protected:
    bool mHasFocus = false;
    bool cursorIsIbeam = true;

private:
    Colour mCaretColor = 0x000000;
    Colour mGutterBackgroundColor = 0x000000;
    Colour mLineNumbersColor = 0x000000;
    Colour mGutterSeparationLineColor = 0x000000;
    LineIndex selectedLine = 0;
    CharPos mCaretPos = 0;
    double redrawTime = 0;

protected:
    double keyDownTime = 0;

private:
    int32_t mScrollPositionX = 0;
    Colour mTextColor = 0x000000;

protected:
    Picture Gutter;

private:
    LineIndex mCaretline = 0;

protected:
    double lastLongestLinePixels = 0;
    CharPos lastLongestLineLength = 0;
    QPointer<QScrollBar> horizontalSB;
    QPointer<QScrollBar> verticalSB;

private:
    bool mIgnorerepaint = false;
    int32_t lastMouseDownX = 0;
    int32_t lastMouseDownY = 0;

public:
    bool EnableAutocomplete = false;

protected:
    QString trailingSuggestion;
    int32_t AutocompleteSuggestionInsertionX = 0;

private:
    std::shared_ptr<AutocompleteOptions> mCurrentAutocompleteOptions;
    std::shared_ptr<HighlightDefinition> mSyntaxDefinition;
    std::unique_ptr<LineHighlighter> mHighlighter;
    std::unique_ptr<ModifiedLineRangeManager> mModifiedlines;

protected:
    int32_t lastClickTicks = 0;

private:
    Picture mBackBuffer;
    std::unique_ptr<QSet<LineIndex>> mInvalidlines;

protected:
    bool fullRefresh = false;
    LineIndex lastDrawnTopLine = 0;
    std::shared_ptr<CharSelection> previouslyDrawnSelection;

private:
    bool mDisplayInvisibleCharacters = false;
    int32_t lastMouseUpX = 0;
    int32_t lastMouseUpY = 0;

protected:
    int32_t blockBeginPosX = -1;
    int32_t blockBeginPosY = -1;

public:
    bool HighlightMatchingBrackets = true;
    bool AutoIndentNewLines = true;

protected:
    bool DragTextOnDrag = false;
    std::shared_ptr<DataRange> DragTextSelection;
    CharPos DragTextPos = 0;

private:
    std::unique_ptr<UndoManager> mUndomgr;
    // The measuring graphics of tmpPicture.
    std::unique_ptr<EditorGraphics> sharedTmpPicture;

public:
    bool AutoCloseBrackets = false;

protected:
    QPointer<SuggestionWindow> currentSuggestionWindow;

private:
    int32_t mTabwidth = 4;
    bool mThickInsertionPoint = true;
    QString blockCharsPattern;

protected:
    int32_t CurrentEventID = 0;
    bool typing = false;

private:
    bool mEnablelinefoldings = false;

protected:
    int32_t linesOnScreen = 0;
    CharPos desiredColumnCharPos = 0;

private:
    int32_t mRightmargin = 0;
    bool mDisplayrightmarginmarker = false;

protected:
    // Document symbols found by the highlighter, by name.
    QMap<QString, std::shared_ptr<DocumentSymbol>> CurrentDocumentSymbols;
    int32_t lastDragTicks = 0;

private:
    bool mDisplaydirtylines = false;
    Colour mDirtylinescolor = 0xFF9999;
    Colour mTextselectioncolor = 0x000000;
    std::unique_ptr<CharSelectionManager> mHighlightedranges;

public:
    bool AutocompleteAppliesStandardCase = true;

private:
    QString OptionForTrailingSuggestion;

public:
    bool ClearHighlightedRangesOnTextChange = true;
    int32_t HighlightMatchingBracketsMode = 0;

protected:
    std::shared_ptr<CharSelection> MatchingBlockHighlight;

private:
    std::unique_ptr<QSet<LineIndex>> mBookmarktable;

public:
    Colour BracketHighlightColor = 0xFFFF00;

private:
    QString mLinenumberstextfont = QStringLiteral("System");
    int32_t mLinenumberstextsize = 9;

public:
    int32_t RightScrollMargin = 150;
    // The block highlighted while the mouse rests over the gutter (x, y,
    // width, height), none otherwise.
    std::optional<QRect> MouseOverBlock;
    bool HighlightBlocksOnMouseOverGutter = false;

private:
    bool Dragging = false;
    bool mReadOnly = false;
    std::unique_ptr<ModifiedLineRange> mVisibleLineRange;
    bool loadingDocument = false;
    float retinaScalingFactor = 0;

    // Class-wide fields.
    static Picture mBlockendimage;
    static Picture mBlockstartimage;
    static QPointer<CustomEditField> DragSource;
    static Picture mRightmarginlineimage;
    static Picture mBlockfoldedimage;
    static QPointer<CustomEditField> mCurrentfocusedfield;
    static Picture mBookmarkimage;

    // The owner's handler and its liveness token.
    CustomEditFieldEvents* eventHandler_ = nullptr;
    std::weak_ptr<void> eventHandlerAlive_;
    bool opened_ = false;
    bool closed_ = false;
    int redrawRequests_ = 0;
    // Wheel movement below one whole unit, kept for the next wheel event.
    QPoint wheelRemainder_;

    // ---- Rendering ----
    // Width of the fold column at the gutter's right edge (0 without folding).
    int32_t FoldingOffset();
    // Makes the gutter picture anew when its size no longer fits.
    void PrepareGutter(int bufferHeight);
    void PaintGutterBackground(EditorGraphics& g);
    void PaintGutterCell(
        EditorGraphics& g, LineIndex i, TextLine& line, double top, double bottom, int textHeight, int lineHeight);
    // The coloured ranges behind line i's text; selection is the one made
    // for this paint.
    void PaintCharacterRanges(
        EditorGraphics& g, LineIndex i, TextLine& line, const CharSelection& selection, double top, int lineHeight);
    // Dims the text area but for the block under the mouse (g in back-buffer pixels).
    void PaintMouseOverBlock(QPainter& g);
    // The closing line of folded line i's block, in italics behind the fold.
    void PaintFoldTrail(EditorGraphics& g, LineIndex i, TextLine& line, double textX, double baseline);
    // After a sideways scroll: moves the picture of the text area's rows
    // with the text and returns the columns it uncovered, which are to be
    // painted anew (empty: nothing moved, or everything is repainted).
    QRect ShiftTextArea(int bufferW, int bufferH);
    // The horizontal scroll position the back buffer's text area shows.
    int32_t drawnScrollX_ = 0;
    // Where the rows of the lines last painted end (back-buffer pixels).
    int drawnRowsBottom_ = 0;
    // How far (from the line's text start) the block end shown behind each
    // folded line reaches, as painted last: a strip that misses it need not
    // look for the block's end, a walk over every line the fold hides.
    QHash<LineIndex, double> foldTrailRight_;

    // ---- Text changes and undo ----
    void undoOrRedo(bool undo);
    // The placeholder of the caret's line that strictly holds offset.
    std::shared_ptr<TextPlaceholder> placeholderAround(CharPos offset);
    int beeps_ = 0;

    // ---- Keyboard input ----
    bool dispatchKey(const QString& key, const QString& typed, bool refreshMouseOverBlock);
    // The typing path of a key; false when the key is left to others.
    bool typeKey(const QString& key);
    // Automatic indentation after a typed key: a new line, or a line that
    // now closes a block.
    void indentAfterKey(const QString& key);
    std::unique_ptr<UndoRuns> undoRuns_;
    EditorKey::Modifiers keyModifiers_;
    int keyQtKey_ = 0;

    // ---- Caret movement and word navigation ----
    std::shared_ptr<TextLine> lineAt(CharPos offset);
    void moveCaretVertically(bool up);
    // Shows the partner of a bracket at offset, if one stands there.
    void bracketCheckAt(CharPos offset);

    // ---- Highlighting, messages and document symbols ----
    struct SymbolLine {
        std::weak_ptr<TextLine> line;
        // Where the line was last seen; lines move with edits above them.
        LineIndex hint = 0;
    };
    LineIndex locateLine(const TextLine* line, LineIndex hint);
    std::vector<std::pair<LineIndex, std::shared_ptr<TextLine>>> symbolLinesInOrder();
    std::optional<DocumentSymbol> firstSymbolOf(LineIndex index);
    // The lines that carry document symbols (by identity).
    QHash<const TextLine*, SymbolLine> symbolLines_;
    bool symbolsMade_ = false;
    // The lines changed by the edit under way that Highlight colours at
    // once (none: -1).
    LineIndex pendingFirst_ = -1;
    LineIndex pendingLast_ = -1;
    // The edit Highlight follows: removed characters at offset replaced by
    // inserted ones (offset -1: none).
    struct Edit {
        CharPos offset = -1;
        CharPos removed = 0;
        CharPos inserted = 0;
    } lastEdit_;
    // Lines at least this long are not coloured again as a key goes in.
    static constexpr CharPos kLongLine = 20000;
    bool followEditInLongLine(LineIndex line);
    static constexpr LineIndex kLinesHighlightedAtOnce = 8;
    // How long background highlighting waits after a key press.
    static constexpr int kTypingPauseMs = 200;

    // ---- Folding and indentation ----
    void moveCaretOutOfFolds();
    QString lineContent(LineIndex index);
    QString lineWhole(LineIndex index);
    // The indentation the line below `above` starts with.
    QString indentBelow(LineIndex above);
    // Replaces the line's indentation; the change in length.
    int32_t setLineIndentation(LineIndex index, const QString& indent);
    int32_t indentBlockEndFrom(LineIndex lineIndex, LineIndex opening, bool moveCaret);

    // ---- Bracket and block matching ----
    void markPartnerBracket(CharPos partner);
    // The bracket check of typing and caret moves: the partner of the
    // bracket at offset (a closing one beeps when it has none).
    void showPartnerOf(const QString& bracket, CharPos offset);
    LineIndex mouseOverBlockStartLine_ = -1;
    // ---- Mouse, gutter and drag and drop ----
    // Points to device pixels.
    int32_t scaled(double points) const;
    // The keyboard modifiers of the mouse event being handled.
    Qt::KeyboardModifiers mouseModifiers_;
    bool mouseDownHandled_ = false;
    // Where the fold column starts (device pixels from the control's left).
    int32_t foldColumnLeft();

    // ---- Highlighted ranges, bookmarks, line icons and placeholders ----
    // Brings the line table in step with an edit of the store (length
    // characters at offset replaced by text) and moves the bookmarks, line
    // icons and highlighted ranges with the text they belong to.
    void replaceLinesKeepingMarks(CharPos offset, CharPos length, const QString& text);

    // ---- Autocomplete ----
    // The typing path's trigger: with autocomplete on, the owner may start
    // completion with this key; true when it did (the key is not typed).
    bool autocompleteTrigger(const QString& key);
    // After every selection change: the inline suggestion at the end of a
    // line, and the suggestion window closes once the caret leaves its word.
    void autocompleteAfterSelectionChange();
    // A message of the current suggestion window; false for other senders.
    bool suggestionWindowMessage(Message& message);
    // Closes the suggestion window on the editor's own account.
    void dismissSuggestionWindow();
    void takeKeyboardFocus();
    // Where the word being completed in the suggestion window starts.
    CharPos suggestionWordStart_ = -1;
};

} // namespace qv
