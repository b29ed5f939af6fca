#pragma once

#include "ui/base/WindowVRX.h"
#include "update/HTMLViewerVRX.h"

#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv
{

class ApplicationIconCanvas;
class EdgeLocks;

// The update-available window of the update feed: the offered version and
// the running one, the offered version's release notes, whether to check for
// updates at launch, whether to be reminded of this version again, and
// Ignore or Download (which opens the download address in the browser; the
// program downloads nothing here). Made, filled and shown by the feed
// client; several may be open. It deletes itself when it closes.
class wndUpdateAvailable : public WindowVRX
{
    Q_OBJECT
public:
    wndUpdateAvailable();
    ~wndUpdateAvailable() override;

    // The address Download opens (the feed's macpath); empty: the maker's
    // web site.
    QString downloadURL;
    // True while the program itself sets control values: the check boxes
    // then change no setting.
    bool assigningValues = false;
    // The offered version (what "do not remind me" stores).
    QString foundVersion;

    // ---- controls ----
    ApplicationIconCanvas* cvsAppIcon() const { return cvsAppIcon_; }
    QLabel* lblMessage() const { return lblMessage_; }
    QLabel* lblThixVersionName() const { return lblThixVersionName_; }
    QLabel* lblCurrentVersion() const { return lblCurrentVersion_; }
    QCheckBox* chkUpdates() const { return chkUpdates_; }
    QCheckBox* chkDoNotRemind() const { return chkDoNotRemind_; }
    QPushButton* btnIgnore() const { return btnIgnore_; }
    QPushButton* btnClose() const { return btnClose_; }
    HTMLViewerVRX* htmlReleaseNotes() const { return htmlReleaseNotes_; }

    // ---- handlers ----
    void chkUpdates_Open();
    void chkUpdates_Action();
    void chkDoNotRemind_Action();
    void btnIgnore_Action();
    void btnClose_Action();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void AddMenuHandlers();
    // The window's own texts, set as it is made (before its opener fills
    // in the offered version).
    void OpenTexts();
    // The frame just outside the release notes.
    void Event_Paint();

    EdgeLocks* locks_ = nullptr;
    ApplicationIconCanvas* cvsAppIcon_ = nullptr;
    QLabel* lblMessage_ = nullptr;
    QLabel* lblThixVersionName_ = nullptr;
    QLabel* lblCurrentVersion_ = nullptr;
    QCheckBox* chkUpdates_ = nullptr;
    QCheckBox* chkDoNotRemind_ = nullptr;
    QPushButton* btnIgnore_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    HTMLViewerVRX* htmlReleaseNotes_ = nullptr;
};

} // namespace qv
