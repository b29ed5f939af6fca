#pragma once

#include "ui/base/WindowVRX.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv
{

class ApplicationIconCanvas;

// The warning shown at start-up on a system older than the program
// supports: Quit ends the process at once and saves nothing; "Continue..."
// closes it, and every close stores the check box in modGlobals::showUnsupportedWarning.
class wndSuggestUpgrade : public WindowVRX
{
    Q_OBJECT
public:
    wndSuggestUpgrade();

    ApplicationIconCanvas* cvsAppIcon() const;
    QLabel* lblBigBoldInfo() const;
    QLabel* lblSmallInfo() const;
    QCheckBox* chkTigerWarning() const;
    QPushButton* btnQuit() const;
    QPushButton* btnSubmitReport() const;

    void btnQuit_Action();
    void btnSubmitReport_Action();

    // How Quit ends the process (tests replace it); gets the exit code.
    static void SetExitFunction(std::function<void(int)> exitNow);

protected:
    bool Event_CancelClose(bool appQuitting) override;
};

} // namespace qv
