#pragma once

#include "ui/base/WindowVRX.h"

class QLabel;
class QPushButton;

namespace qv
{

class ApplicationIconCanvas;

// The question asked after a crash report: end the program now ("Force
// Quit") or let it run on ("Keep Open"). It only records the answer in
// iChoice and closes; the crash handler acts on it. Like every base window it
// is deleted when it closes: read the answer from the Closing signal.
class wndCrashQuit : public WindowVRX
{
    Q_OBJECT
public:
    wndCrashQuit();

    // 1 = Force Quit, 0 = Keep Open (also when closed any other way).
    int iChoice = 0;

    ApplicationIconCanvas* cvsAppIcon() const;
    QLabel* lblBigBoldInfo() const;
    QLabel* lblSmallInfo() const;
    QPushButton* btnForceQuit() const;
    QPushButton* btnKeepOpen() const;

    void btnForceQuit_Action();
    void btnKeepOpen_Action();

signals:
    // The window is closing with this answer.
    void Closing(int choice);

protected:
    void Event_Close() override;
};

} // namespace qv
