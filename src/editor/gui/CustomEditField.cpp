#include "editor/gui/CustomEditField.h"

#include "editor/CharSelection.h"
#include "editor/CharSelectionManager.h"
#include "editor/EditorGraphics.h"
#include "editor/GapBuffer.h"
#include "editor/HighlightDefinition.h"
#include "editor/LineHighlighter.h"
#include "editor/LineManager.h"
#include "editor/MessageRouter.h"
#include "editor/ModifiedLineRange.h"
#include "editor/ModifiedLineRangeManager.h"
#include "editor/UndoManager.h"
#include "editor/gui/CaretBlinker.h"
#include "ui/controls/TransientFocus.h"
#include "ui/shell/MenuCommands.h"
#include "util/gui/GeneralAppMethods.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QThread>

namespace qv
{

Picture CustomEditField::mBlockendimage;
Picture CustomEditField::mBlockstartimage;
QPointer<CustomEditField> CustomEditField::DragSource;
Picture CustomEditField::mRightmarginlineimage;
Picture CustomEditField::mBlockfoldedimage;
QPointer<CustomEditField> CustomEditField::mCurrentfocusedfield;
Picture CustomEditField::mBookmarkimage;

CustomEditField::CustomEditField(QWidget* parent)
    : QWidget(parent)
{
    // No repaint is requested before the control has opened.
    mIgnorerepaint = true;
    // The editor's drawing knows the desktop's font names through us.
    EditorGraphics::SetFontResolver(&CustomEditField::FontFor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Moves without a button pressed switch the cursor over the gutter.
    setMouseTracking(true);
    bindEditMenuHandlers();
}

CustomEditField::~CustomEditField()
{
    if (!closed_)
        Event_Close();
    // The highlighter works on the store, the table and the queue: it goes
    // before them.
    mHighlighter.reset();
}

void CustomEditField::setEventHandler(CustomEditFieldEvents* handler)
{
    eventHandler_ = handler;
    eventHandlerAlive_ = handler ? handler->aliveToken() : std::weak_ptr<void>();
}

CustomEditFieldEvents* CustomEditField::eventHandler() const { return events(); }

CustomEditFieldEvents* CustomEditField::events() const
{
    if (eventHandler_ == nullptr || eventHandlerAlive_.expired())
        return nullptr;
    return eventHandler_;
}

CustomEditField* CustomEditField::CurrentFocusedField() { return mCurrentfocusedfield.data(); }

// ---- Lifecycle ----

void CustomEditField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!opened_) {
        opened_ = true;
        Event_Open();
    }
}

void CustomEditField::Event_Open()
{
    retinaScalingFactor = WindowScalingFactor(this);
    // The control paints every pixel itself (set in the constructor as an
    // opaque paint); repaint requests stay suppressed while the owner opens.
    mIgnorerepaint = true;
    if (auto* handler = events())
        handler->Open();
    if (mTextFont.isEmpty())
        setTextFont(QStringLiteral("SmallSystem"));
    setCursor(Qt::IBeamCursor);
    cursorIsIbeam = true;
    setFocusPolicy(Qt::StrongFocus);
    CalculateMaxVerticalSB();
    CalculateMaxHorizontalSB();
    setAcceptDrops(true);
    enableBlinker(mHasFocus && SelLength() == 0);
    mIgnorerepaint = false;
    if (mTextselectioncolor == 0x000000)
        mTextselectioncolor = SystemHighlightColor();
}

void CustomEditField::Event_Close()
{
    closed_ = true;
    MessageRouter::UnsubscribeAll(this);
    dropHighlighter();
    caretBlinker.reset();
    mLines.reset();
    if (mCurrentfocusedfield == this)
        mCurrentfocusedfield.clear();
    if (auto* handler = events())
        handler->Close();
}

void CustomEditField::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    Event_GotFocus();
}

void CustomEditField::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // A menu, a popup or the menu bar holding the keys after a menu closed
    // with Escape only borrows the keyboard: the editor shows itself
    // unfocused but stays its window's text control, its selection there
    // for the command that follows.
    if (IsTransientFocusChange(event->reason())) {
        CurrentEventID = 0;
        mHasFocus = false;
        enableBlinker(false);
        Redraw(false);
        return;
    }
    Event_LostFocus();
}

void CustomEditField::Event_GotFocus()
{
    mHasFocus = true;
    if (auto* handler = events())
        handler->GotFocus();
    enableBlinker(SelLength() == 0);
    Redraw(false);
    mCurrentfocusedfield = this;
}

void CustomEditField::Event_LostFocus()
{
    // Ends the current run of typing: the next edit is a new undo step.
    CurrentEventID = 0;
    mHasFocus = false;
    if (auto* handler = events())
        handler->LostFocus();
    enableBlinker(false);
    Redraw(false);
}

bool CustomEditField::event(QEvent* event)
{
    // A key that may be a menu shortcut: the menus' enabled states are
    // brought up to date first, as when a menu opens, so Undo after typing,
    // Copy after selecting and Paste after another program filled the
    // clipboard work at once (a disabled menu item takes no shortcut).
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
            RunMenuEnablingPass();
    }
    // Tab is text for the editor, not a focus move.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

// ---- Painting and repaint requests ----

void CustomEditField::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter g(this);
    Event_Paint(g);
}

void CustomEditField::Event_Paint(QPainter& g)
{
    // The marked lines decide what is drawn again, not the exposed area.
    DrawContents(g);
}

void CustomEditField::Redraw(bool blink)
{
    if (mIgnorerepaint)
        return;
    if (QThread::currentThread() != thread()) {
        // A request from work on another thread is handed to ours.
        QMetaObject::invokeMethod(
            this, [this, blink] { Redraw(blink); }, Qt::QueuedConnection);
        return;
    }
    if (blink) {
        LineIndex first = ScrollPosition();
        if (EnableLineFoldings())
            first = lines().getNumberOfLinesNeededToView(first);
        const LineIndex caretLine = CaretLine();
        if (caretLine < first || caretLine > first + linesOnScreen)
            return;
    }
    ++redrawRequests_;
    update();
}

void CustomEditField::InvalidateLine(LineIndex line)
{
    fullRefresh = fullRefresh || line < 0;
    invalidLines().insert(line);
}

void CustomEditField::InvalidateAllLines() { InvalidateLine(-1); }

// ---- Model objects ----

GapBuffer& CustomEditField::TextStorage()
{
    if (!mTextstorage) {
        mTextstorage = std::make_unique<GapBuffer>();
        caretBlinker = std::make_unique<CaretBlinker>(*this);
    }
    return *mTextstorage;
}

void CustomEditField::setTextStorage(std::unique_ptr<GapBuffer> store)
{
    dropHighlighter();
    mTextstorage = std::move(store);
}

LineManager& CustomEditField::lines()
{
    if (!mLines) {
        mLines = std::make_unique<LineManager>(TextStorage(), TabWidth());
        MessageRouter::Subscribe(this, mLines.get());
    }
    return *mLines;
}

void CustomEditField::setLines(std::unique_ptr<LineManager> table)
{
    dropHighlighter();
    mLines = std::move(table);
    if (mLines)
        MessageRouter::Subscribe(this, mLines.get());
}

QSet<LineIndex>& CustomEditField::invalidLines()
{
    if (!mInvalidlines)
        mInvalidlines = std::make_unique<QSet<LineIndex>>();
    return *mInvalidlines;
}

ModifiedLineRangeManager& CustomEditField::modifiedLines()
{
    if (!mModifiedlines)
        mModifiedlines = std::make_unique<ModifiedLineRangeManager>();
    return *mModifiedlines;
}

void CustomEditField::setModifiedLines(std::unique_ptr<ModifiedLineRangeManager> queue)
{
    dropHighlighter();
    mModifiedlines = std::move(queue);
}

LineHighlighter& CustomEditField::highlighter()
{
    if (!mHighlighter) {
        // Read in this order, so whatever is missing is made first.
        auto definition = mSyntaxDefinition;
        auto& queue = modifiedLines();
        auto& store = TextStorage();
        auto& table = lines();
        mHighlighter = std::make_unique<LineHighlighter>(*this, definition, queue, store, table);
        MessageRouter::Subscribe(this, mHighlighter.get());
    }
    return *mHighlighter;
}

void CustomEditField::dropHighlighter()
{
    if (!mHighlighter)
        return;
    if (mHighlighter->GetState() == CooperativeThread::State::Running)
        mHighlighter->Kill();
    MessageRouter::Unsubscribe(this, mHighlighter.get());
    mHighlighter.reset();
}

UndoManager& CustomEditField::UndoMgr()
{
    if (!mUndomgr)
        mUndomgr = std::make_unique<UndoManager>();
    return *mUndomgr;
}

void CustomEditField::setUndoMgr(std::unique_ptr<UndoManager> manager) { mUndomgr = std::move(manager); }

CharSelectionManager& CustomEditField::HighlightedRanges()
{
    if (!mHighlightedranges)
        mHighlightedranges = std::make_unique<CharSelectionManager>();
    return *mHighlightedranges;
}

QSet<LineIndex>& CustomEditField::BookmarkTable()
{
    if (!mBookmarktable)
        mBookmarktable = std::make_unique<QSet<LineIndex>>();
    return *mBookmarktable;
}

ModifiedLineRange& CustomEditField::VisibleLineRange()
{
    if (!mVisibleLineRange)
        mVisibleLineRange = std::make_unique<ModifiedLineRange>();
    return *mVisibleLineRange;
}

void CustomEditField::setVisibleLineRange(std::unique_ptr<ModifiedLineRange> range)
{
    mVisibleLineRange = std::move(range);
}

void CustomEditField::setReadOnly(bool value)
{
    mReadOnly = value;
    // The caret does not blink in a read-only editor; it comes back at once
    // when editing is allowed again.
    enableBlinker(!value && mHasFocus && SelLength() == 0);
}

EditorGraphics& CustomEditField::tmpPicture()
{
    if (!sharedTmpPicture)
        sharedTmpPicture = std::make_unique<EditorGraphics>();
    EditorGraphics& g = *sharedTmpPicture;
    g.setTextFont(mTextFont);
    g.setTextSize(TextSize());
    g.setBold(false);
    g.setItalic(false);
    g.setUnderline(false);
    return g;
}

} // namespace qv
