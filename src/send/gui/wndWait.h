#pragma once

#include "ui/base/WindowVRX.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qv
{

// The small "Please Wait" window shown while the document window checks a
// mailing before the sender opens: an indeterminate progress bar, one status
// line the caller writes (lblInfo) and a Cancel button.
//
// It does no work of its own. The caller creates it, sets lblInfo's text,
// shows it without waiting (show()), and closes it on every way out of its
// checks. Cancel is created disabled; a caller that enables it reads
// bCancelPressed, which is all a click does. While it is up the window
// returns to the front whenever another window of the program (other than
// another wait window) becomes the active one.
class wndWait : public WindowVRX
{
    Q_OBJECT
public:
    explicit wndWait(QWidget* parent = nullptr);

    // Set when the user clicks Cancel.
    bool bCancelPressed = false;

    QProgressBar* progStatus() const { return progStatus_; }
    QLabel* lblInfo() const { return lblInfo_; }
    QPushButton* btnCancel() const { return btnCancel_; }

    // Sets the status line and repaints the window at once (the caller's
    // checks run without returning to the event loop).
    void SetInfo(const QString& text);

    void btnCancel_Action();

protected:
    void Event_Deactivate() override;

private:
    void CreateControls();
    void BringBack();

    QProgressBar* progStatus_ = nullptr;
    QLabel* lblInfo_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

} // namespace qv
