/*
 * Shows a frameless completion list that talks to its editor only through messages routed with
 * itself as key and sender. show fetches the options with a request answered before delivery
 * returns, then fills the list. An event filter on the list turns keys and focus loss into cancel,
 * submit or a key forwarded to the editor, after which the options are fetched and loaded again.
 * submit and cancel share one flag, so only the first sends a final message. Both then start a 10
 * ms single-shot timer whose timeout closes the window, which also deletes it.
 */
#include "editor/gui/SuggestionWindow.h"

#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "ui/controls/MegaListbox.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>

namespace qv
{

namespace
{
constexpr int kWidth = 120;
constexpr int kHeight = 300;
constexpr int kMinRowHeight = 14;

} // namespace

SuggestionWindow::SuggestionWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setMinimumSize(64, 64);
    resize(kWidth, kHeight);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("optionList"));
    list_->setGeometry(0, 0, kWidth, kHeight);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setUniformItemSizes(true);
    // Key presses and focus loss of the list, which holds the focus, reach eventFilter before the
    // list handles them.
    list_->installEventFilter(this);
    connect(list_, &QListWidget::itemClicked, this, &SuggestionWindow::optionList_CellClick);
    timer_.setSingleShot(true);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &SuggestionWindow::Timer1_Action);
}

SuggestionWindow::~SuggestionWindow() { MessageRouter::SenderGone(this); }

int SuggestionWindow::DefaultRowHeight() const
{
    // Never so low that the list's font is clipped.
    return std::max(kMinRowHeight, list_->fontMetrics().height() + 2);
}

void SuggestionWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    list_->setGeometry(rect());
}

void SuggestionWindow::send(int kind, const QVariant& data)
{
    Message m(this, this);
    m.addInfo(Message::kKind, kind);
    // A QString, even an empty one, and a bool both make a valid variant, so kinds 1, 3 and 4
    // always carry data.
    if (data.isValid())
        m.addInfo(Message::kData1, data);
    MessageRouter::Deliver(m);
}

AutocompleteOptionsPtr SuggestionWindow::requestOptions()
{
    Message m(this, this);
    m.addInfo(Message::kKind, 2);
    MessageRouter::Deliver(m);
    // Receivers have already answered into this same message; when none did, the result is empty.
    return m.Info(Message::kData2).value<AutocompleteOptionsPtr>();
}

void SuggestionWindow::show(int x, int y)
{
    const AutocompleteOptionsPtr options = requestOptions();
    if (!options)
        return;
    loadSuggestions(options->Options);
    int top = y;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int screenHeight = screen->geometry().height();
        // Keeps the bottom on the main screen: on a 1080 px screen, a 300 px window asked for at y
        // 900 moves up to 780.
        if (screenHeight < top + height())
            top = screenHeight - height();
    }
    move(x, top);
    QWidget::show();
    activateWindow();
    list_->setFocus(Qt::PopupFocusReason);
}

void SuggestionWindow::loadSuggestions(const QStringList& options)
{
    list_->clear();
    const QFontMetrics metrics = fontMetrics();
    // The width starts at the current one and only grows, to the widest wider option plus 10 px.
    int w = width();
    for (const QString& option : options) {
        auto* item = new QListWidgetItem(option, list_);
        item->setSizeHint(QSize(0, DefaultRowHeight()));
        const int measured = metrics.horizontalAdvance(option);
        if (w < measured)
            w = measured + 10;
    }
    if (list_->count() > 0)
        list_->setCurrentRow(0);
    // Height is rows plus 4 px, capped at half the screen and kept at least the minimum: 3 rows of
    // 16 px give 52, raised to 64.
    int h = list_->count() * DefaultRowHeight() + 4;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        h = std::min(h, screen->geometry().height() / 2);
    resize(w, std::max(h, minimumHeight()));
}

bool SuggestionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The key as the editor's key handling takes it: typed text, or
            // the classic character code of an editing or navigation key.
            const QString text = MegaListbox::KeyText(key->key(), key->text());
            // A key with no text is left to the list.
            if (text.isEmpty())
                return false;
            return optionList_KeyDown(text);
        }
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A menu or another popup of our own does not end the choice.
            if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
                optionList_LostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SuggestionWindow::optionList_CellClick(QListWidgetItem* item)
{
    if (item)
        submit(item->text());
}

bool SuggestionWindow::optionList_KeyDown(const QString& key)
{
    // The text is never empty here because eventFilter filters out empty text. The first group of
    // codes cancels and returns the focus to the editor, the second submits the selected row, and
    // the third is left to the list.
    switch (key.at(0).unicode()) {
    case 27:
    case 8:
    case 127:
        cancel(true);
        return true;
    case 9:
    case 13:
    case 3:
    case 32:
        submit(QString());
        return true;
    case 28:
    case 29:
    case 30:
    case 31:
        return false;
    default:
        break;
    }
    // Any other key goes to the editor, then the options are fetched and reloaded; no options or
    // an empty list ends the choice.
    send(3, key);
    const AutocompleteOptionsPtr options = requestOptions();
    if (!options) {
        cancel(true);
        return true;
    }
    loadSuggestions(options->Options);
    if (list_->count() == 0)
        cancel(true);
    return true;
}

void SuggestionWindow::optionList_LostFocus() { cancel(false); }

void SuggestionWindow::submit(const QString& text)
{
    // This flag is shared with cancel, so only the first submit or cancel sends anything.
    if (optionSubmitted)
        return;
    optionSubmitted = true;
    QString chosen = text;
    // With no text given, the current row counts only while it is selected; otherwise an empty
    // choice is sent.
    if (chosen.isEmpty()) {
        if (const QListWidgetItem* item = list_->currentItem(); item && item->isSelected())
            chosen = item->text();
    }
    send(4, chosen);
    // The close comes from the timer through the event loop, after the handler that submitted has
    // returned.
    StartTimer();
}

void SuggestionWindow::cancel(bool giveFocusBack)
{
    if (optionSubmitted)
        return;
    optionSubmitted = true;
    send(1, giveFocusBack);
    StartTimer();
}

void SuggestionWindow::StartTimer() { timer_.start(); }

void SuggestionWindow::Timer1_Action() { close(); }

} // namespace qv
