#pragma once

#include "editor/gui/AutocompleteOptions.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QListWidget;
class QListWidgetItem;

namespace qv
{

// The small floating list of completions that an editor opens under its
// caret. It never holds a reference to the editor: it talks to whoever
// subscribed to it on the editor's message bus (routing key and sender: the
// window), always delivered at once. Key 1 holds the kind:
//   1 cancelled (key 2: whether the editor takes the keyboard focus back);
//   2 asks for the current options (the receiver adds key 3, an
//     AutocompleteOptionsPtr, or leaves it out when there are none);
//   3 a key typed into the list that the editor should handle as its own
//     (key 2: the key's text);
//   4 an option was chosen (key 2: its text; empty when no row was selected).
// After the first choice or cancellation it sends nothing more and closes
// itself 10 ms later (it deletes itself on close).
class SuggestionWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SuggestionWindow(QWidget* parent = nullptr);
    ~SuggestionWindow() override;

    // Asks for the options, fills the list and shows the window with its
    // top-left corner at (x, y) in screen coordinates, moved up when its
    // bottom would fall below the main screen; the list takes the focus.
    // Nothing is shown when there are no options.
    void show(int x, int y);

    QListWidget* optionList() const { return list_; }
    QTimer* Timer1() { return &timer_; }
    // The height of one row of the list.
    int DefaultRowHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    void optionList_CellClick(QListWidgetItem* item);
    // True when the key was consumed.
    bool optionList_KeyDown(const QString& key);
    void optionList_LostFocus();
    void Timer1_Action();

private:
    void submit(const QString& text);
    void cancel(bool giveFocusBack);
    void loadSuggestions(const QStringList& options);
    void StartTimer();
    AutocompleteOptionsPtr requestOptions();
    void send(int kind, const QVariant& data);

    QListWidget* list_ = nullptr;
    QTimer timer_;
    bool optionSubmitted = false;
};

} // namespace qv
