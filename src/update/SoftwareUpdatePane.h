#pragma once

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qv
{

// The software-update controls of a window that shows the state of the
// version checks (the preferences window's Software Update pane). The update
// code finds such windows among the open ones and writes to these controls;
// the window owns them. Every accessor returns a control that lives as long
// as the window.
class SoftwareUpdatePane
{
public:
    virtual ~SoftwareUpdatePane() = default;

    // "Check Now".
    virtual QPushButton* btnUpdateCheck() const = 0;
    // The outcome of the last check.
    virtual QLabel* lblLastThisCheck() const = 0;
    // Progress of a page being received (hidden unless one is).
    virtual QProgressBar* progUpdates() const = 0;
    // The time of the last check.
    virtual QLabel* lblLastChecked() const = 0;
    // "Check for updates on launch".
    virtual QCheckBox* chkSUCheckAtStartup() const = 0;
};

} // namespace qv
