// The message editors: the relayout for the five message formats, the
// splitter between the two editors of a combined format, the raw HTML
// editor's set-up and the styled editor's feedback to the formatting bar.
#include "compose/ControlLocks.h"
#include "compose/RawHTMLEditing.h"
#include "compose/StyledSelection.h"
#include "compose/wndMain.h"
#include "editor/BuiltInHtmlDefinition.h"
#include "editor/HighlightDefinition.h"
#include "editor/gui/CustomEditField.h"
#include "editor/gui/CustomEditFieldEvents.h"
#include "ui/controls/ActionBar.h"
#include "ui/controls/Splitter.h"
#include "ui/controls/TextAreaUndo.h"

#include <QComboBox>
#include <QLabel>
#include <QScrollBar>
#include <QStackedWidget>

namespace qv
{

namespace
{
// L, T, R and B name the four window edges; they are combined with | into the edge set handed to
// windowLocks_->SetLocks, so L | T | R | B locks a control to every edge while L | T | R leaves
// its bottom free.
constexpr int L = ControlLocks::Left;
constexpr int T = ControlLocks::Top;
constexpr int R = ControlLocks::Right;
constexpr int B = ControlLocks::Bottom;
// Background of the raw HTML editor's caret line, handed out by UseBackgroundColorForLine below.
constexpr uint32_t kCaretLineColour = 0xFFFEE4;

// What the raw HTML editor tells the window.
class RawHTMLEvents : public QObject, public CustomEditFieldEvents
{
public:
    // The QObject parent is the editor, so Qt deletes this handler together with the editor. The
    // changed callback is stored and run on every text change.
    RawHTMLEvents(wndMain* window, CustomEditField* editor, std::function<void()> changed)
        : QObject(editor)
        , window_(window)
        , editor_(editor)
        , changed_(std::move(changed))
    {
    }
    // Recording the raw editor as xFocusControl is what lets target() in the formatting code route
    // Format commands to raw HTML.
    void GotFocus() override { window_->xFocusControl = editor_; }
    void LostFocus() override
    {
        // Clears only while the field still names this editor, so a control that has already
        // recorded itself as focused is not wiped out.
        if (window_->xFocusControl == editor_)
            window_->xFocusControl = nullptr;
    }
    void TextChanged() override { changed_(); }
    bool UseBackgroundColorForLine(LineIndex line, Colour& color) override
    {
        // Every line but the caret line returns false and keeps the editor's normal background.
        if (line != editor_->CaretLine())
            return false;
        color = kCaretLineColour;
        return true;
    }

private:
    wndMain* window_;
    CustomEditField* editor_;
    std::function<void()> changed_;
};
} // namespace

QString wndMain::RawHTMLText() const { return txtRawHTML->Text(); }

void wndMain::SetRawHTMLText(const QString& text) { txtRawHTML->setText(text); }

// Needs to run once, before the raw editor is used. The steps install the event handler, set the
// editor's look, wire the external scroll bars, load the highlighting and clear the dirty lines.
// If the built-in HTML definition fails to load, the editor is left without a syntax definition
// and set-up still completes.
void wndMain::txtRawHTML_Open()
{
    txtRawHTML->setEventHandler(new RawHTMLEvents(this, txtRawHTML, [this] { rawTextChanged(); }));
    txtRawHTML->setTextFont(QStringLiteral("System"));
    txtRawHTML->setBorder(true);
    txtRawHTML->setBorderColor(0x888888);
    txtRawHTML->setDisplayLineNumbers(true);
    txtRawHTML->setLineNumbersColor(0x888888);
    txtRawHTML->setLineNumbersTextFont(QStringLiteral("System"));
    txtRawHTML->setLineNumbersTextSize(9);
    txtRawHTML->setGutterBackgroundColor(0xEEEEEE);
    txtRawHTML->setGutterSeparationLineColor(0x888888);
    txtRawHTML->setCaretColor(0x000000);
    txtRawHTML->setThickInsertionPoint(true);
    txtRawHTML->setLeftMarginOffset(4);
    txtRawHTML->setBackColor(0xFFFFFF);
    // The scroll bars are handed to the editor here, and their valueChanged signals scroll it
    // horizontally and vertically in the next two lines.
    txtRawHTML->SetScrollbars(horizontalSB, verticalSB);
    connect(horizontalSB, &QScrollBar::valueChanged, this, [this](int v) { txtRawHTML->setScrollPositionX(v); });
    connect(verticalSB, &QScrollBar::valueChanged, this, [this](int v) { txtRawHTML->setScrollPosition(v); });
    auto definition = std::make_shared<HighlightDefinition>();
    if (definition->loadFromXml(BuiltInHtmlDefinition()))
        RawHTMLEditing::SetSyntaxDefinition(*txtRawHTML, definition);
    // Runs last, after the syntax definition is in place.
    RawHTMLEditing::ClearDirtyLines(*txtRawHTML);
}

// Any edit of the raw text switches the bar's bold, italic and underline toggles off. A button
// that GetButtonByIdentifier does not find is skipped. The document is then marked modified.
void wndMain::rawTextChanged()
{
    for (const char* id : { "bold", "italic", "underline" })
        if (ActionButton* b = ABMessageControls->GetButtonByIdentifier(QString::fromLatin1(id)))
            b->SetVALUE(false);
    markModified();
}

void wndMain::txtWYSIWYG_SelChange()
{
    const QTextCursor c = txtWYSIWYG->textCursor();
    // A bare caret move returns early and leaves the toggles as they were.
    if (!c.hasSelection())
        return;
    // The selection counts as bold (italic, underlined) only when all of it is.
    const bool bold = WholeSelectionHas(c, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; });
    const bool italic = WholeSelectionHas(c, [](const QTextCharFormat& f) { return f.fontItalic(); });
    const bool underline = WholeSelectionHas(c, [](const QTextCharFormat& f) { return f.fontUnderline(); });
    if (ActionButton* b = ABMessageControls->GetButtonByIdentifier(QStringLiteral("bold")))
        b->SetVALUE(bold);
    if (ActionButton* b = ABMessageControls->GetButtonByIdentifier(QStringLiteral("italic")))
        b->SetVALUE(italic);
    if (ActionButton* b = ABMessageControls->GetButtonByIdentifier(QStringLiteral("underline")))
        b->SetVALUE(underline);
    // Repaints the bar so the three new toggle states show.
    ABMessageControls->update();
}

// Hides an editor and moves it to x 0 at the given top, 5 px high, keeping its width.
// popFormat_Change parks unused editors at 491, 486 and 481.
void wndMain::park(QWidget* editor, int top)
{
    editor->setVisible(false);
    editor->setGeometry(0, top, editor->width(), 5);
}

// By the captions below, format 0 is plain text, 1 raw HTML, 2 styled, 3 text and HTML, and 4 text
// and styled. E is the editors' top: the bar's bottom minus 5 px when scaled, else minus 1. For a
// bar at y 100, 30 high, at scale 2, E is 125.
void wndMain::popFormat_Change()
{
    const int E = ABMessageControls->y() + ABMessageControls->height() - (ScalingFactor() > 1 ? 5 : 1);
    markModified();
    // The splitter is hidden for every format and shown again only for formats 3 and 4.
    splitMessageContent->hide();
    const int format = popFormat->currentIndex();
    // An index outside 0..4, such as -1 with no current item, returns here. The document is
    // already marked modified and the splitter hidden, but the editors stay as they were.
    if (format < 0 || format > 4)
        return;
    const int H = content_->height();
    const int W = content_->width();
    // Layout is done on every page, but editors become visible only on page 0.
    const bool onCompose = CurrentPage() == 0;
    const auto show = [onCompose](QWidget* w) { w->setVisible(onCompose); };
    // Places an editor 8 px under P and down to 16 px above the content's bottom. With H 600 and P
    // 235 it gets y 243 and height 341.
    const auto below = [&](QWidget* editor, int P) {
        editor->setGeometry(0, P + 8, editor->width(), H - (P + 8) - 16);
        windowLocks_->SetLocks(editor, L | T | R | B);
        show(editor);
    };
    auto* raw = static_cast<QWidget*>(txtRawHTML);

    if (format == 0 || format == 3 || format == 4) {
        // Alone, the plain text editor fills down to 16 px above the bottom and is locked to all
        // four edges. In a combined format it is 110 high with its bottom free, and with format 4
        // it keeps its current width.
        const int height = format == 0 ? H - E - 16 : 110;
        const int width = format == 4 ? txtPlainText->width() : W;
        txtPlainText->setGeometry(0, E, width, height);
        windowLocks_->SetLocks(txtPlainText, format == 0 ? (L | T | R | B) : (L | T | R));
        show(txtPlainText);
    } else {
        // Format 1 additionally locks the parked plain text editor to all edges.
        park(txtPlainText, 491);
        if (format == 1)
            windowLocks_->SetLocks(txtPlainText, L | T | R | B);
    }
    // For formats 1 and 2 this comes from the parked geometry (491 + 5 = 496), but only below(),
    // used by formats 3 and 4, reads it.
    const int P = txtPlainText->y() + txtPlainText->height();

    if (format == 1) {
        raw->setGeometry(0, E, raw->width(), H - E - 16);
        windowLocks_->SetLocks(raw, L | T | R | B);
        show(raw);
    } else if (format == 3) {
        below(raw, P);
    } else {
        park(raw, 486);
    }

    if (format == 2) {
        txtWYSIWYG->setGeometry(0, E, txtWYSIWYG->width(), H - E - 16);
        windowLocks_->SetLocks(txtWYSIWYG, L | T | R | B);
        show(txtWYSIWYG);
    } else if (format == 4) {
        below(txtWYSIWYG, P);
    } else {
        park(txtWYSIWYG, 481);
    }

    const bool rawShown = format == 1 || format == 3;
    if (rawShown) {
        // The vertical bar sits at the raw editor's right edge (it starts at x 0), 1 px lower for
        // format 1. The horizontal bar sits directly under the editor at its width.
        verticalSB->setGeometry(raw->width(), raw->y() + (format == 1 ? 1 : 0), verticalSB->width(), raw->height());
        horizontalSB->setGeometry(raw->x(), raw->y() + raw->height(), raw->width(), horizontalSB->height());
        show(verticalSB);
        show(horizontalSB);
    } else {
        verticalSB->hide();
        horizontalSB->hide();
    }

    if (format == 3 || format == 4) {
        // Sits 1 px under the plain text editor at its width. Minimum is 20 px below that editor's
        // top, and Maximum is 80.
        splitMessageContent->setGeometry(
            txtPlainText->x(), P + 1, txtPlainText->width(), splitMessageContent->height());
        splitMessageContent->Minimum = txtPlainText->y() + 20;
        splitMessageContent->Maximum = 80;
        show(splitMessageContent);
    }

    static const char* const kCaptions[]
        = { "Message Text:", "Message HTML:", "Message WYSIWYG:", "Message Text && HTML:", "Message Text && WYSIWYG:" };
    // The captions are written with && and reduced to a single & before display.
    lblMessageContents->setText(
        QString::fromLatin1(kCaptions[format]).replace(QStringLiteral("&&"), QStringLiteral("&")));
    lblInfoFormat->setVisible(format != 0);

    if (!onCompose)
        return;
    // Formats 3 and 4 also focus the plain text editor, the upper of the two.
    QWidget* focus = format == 1 ? raw : format == 2 ? static_cast<QWidget*>(txtWYSIWYG) : txtPlainText;
    focus->setFocus();
    // Tracked at once, also while the window is not active yet.
    xFocusControl = focus;
}

// A drag may reach a parked editor too; keep its geometry valid.
void wndMain::splitterDragged()
{
    // Each of the three editors is checked, visible or parked. A negative height becomes 0 and the
    // width is kept.
    for (QWidget* w :
        { static_cast<QWidget*>(txtPlainText), static_cast<QWidget*>(txtWYSIWYG), static_cast<QWidget*>(txtRawHTML) })
        if (w->height() < 0)
            w->resize(w->width(), 0);
}

} // namespace qv
