/*
 * Opens, fills, switches and closes the single preferences window. Open reuses the window FindOpen
 * finds or builds a new one, then fills its controls under Assigning. The change handlers test
 * assigningValues, so they store nothing while the window's own code writes; after that, each
 * handler copies its control into modGlobals at once. ChangeTitle moves between the three panes,
 * sizing the content to PaneHeight and remembering the pane in winPrefsToolbarLastPanel. Toolbar
 * clicks reach it through TBPrefsBar_Action and ToolbarHandleClick, which map a button name to an
 * identifier and the identifier to a pane.
 */
#include "prefs/wndPreferences.h"

#include "framework/Date.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/base/TBPrefs.h"
#include "ui/base/WindowList.h"
#include "ui/controls/AccountPassword.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/MenuCommands.h"
#include "update/OnOpenVersionCheck.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace qv
{

namespace
{
// Indexed by pane: entry n is the identifier ToolbarHandleClick turns into pane n, and
// kPaneTitles[n] is that pane's window title.
const char* const kToolbarIdentifiers[3] = {
    "com.orvintasoft.quillvane.macToolbarPreferences.general",
    "com.orvintasoft.quillvane.macToolbarPreferences.fieldnames",
    "com.orvintasoft.quillvane.macToolbarPreferences.softwareupdate",
};
const char* const kPaneTitles[3] = { "General", "Field Names", "Software Update" };

// Restores a remembered assigningValues however the filling ends.
class Assigning
{
public:
    // The earlier value is kept rather than false, so a fill inside another fill leaves the flag
    // true until the outer guard ends.
    explicit Assigning(bool& flag)
        : flag_(flag)
        , was_(flag)
    {
        flag_ = true;
    }
    ~Assigning() { flag_ = was_; }
    Assigning(const Assigning&) = delete;
    Assigning& operator=(const Assigning&) = delete;

private:
    bool& flag_;
    bool was_;
};
} // namespace

wndPreferences::wndPreferences()
{
    Layout();
    CreateControls();
    AddMenuHandlers();
}

wndPreferences::~wndPreferences()
{
    RemoveMenuHandlers(this);
    // Controls still signal while they go (focus, text): nothing may reach
    // the window's handlers any more.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void wndPreferences::AddMenuHandlers() { WindowVRX::AddMenuHandlers(); }

// A negative or too large index gives nullptr, and so do members 5 and 7, which the layout never
// sets.
QLabel* wndPreferences::lblInfo(int index) const
{
    return index >= 0 && index < static_cast<int>(lblInfo_.size()) ? lblInfo_[static_cast<size_t>(index)] : nullptr;
}

TextFieldUndo* wndPreferences::txtFieldName(int index) const
{
    return index >= 0 && index < static_cast<int>(txtFieldName_.size()) ? txtFieldName_[static_cast<size_t>(index)]
                                                                        : nullptr;
}

// ---- opening ----

wndPreferences* wndPreferences::FindOpen()
{
    // Only a preferences window not yet closed for sure counts, so a window on its way out does
    // not stop a new one from opening.
    for (QWidget* w : WindowList::AllWindows())
        if (auto* p = qobject_cast<wndPreferences*>(w); p && !p->bClosedForSure)
            return p;
    return nullptr;
}

wndPreferences* wndPreferences::Open(int pane)
{
    if (wndPreferences* open = FindOpen()) {
        WindowList::BringToFront(open);
        return open;
    }
    auto* w = new wndPreferences();
    w->ToolbarInitialize();
    w->SetupControls();
    w->ConfigureControls();
    // kPanelCount - 2 is 2, so the pane is clamped to a real one: 5 becomes 2, -1 becomes 0, and
    // the blank pane 3 is never asked for here.
    w->ChangeTitle(std::max(0, std::min(pane, kPanelCount - 2)), false);
    // The keyboard starts where the General pane's tab order does.
    w->cmbSMTPServer_->setFocus(Qt::OtherFocusReason);
    w->CenterOnFrontmostScreen();
    WindowList::BringToFront(w);
    w->panMain_->update();
    return w;
}

void wndPreferences::CenterOnFrontmostScreen()
{
    // Uses the screen of the front window in WindowList, or the primary screen when there is none;
    // with no screen at all the window is not moved.
    QWidget* front = WindowList::Window(0);
    QScreen* screen = front ? front->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Sized first, so width() and height() are the final ones the centre is computed from.
    adjustSize();
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void wndPreferences::Event_Open()
{
    IncludeInWindowMenu = false;
    UseGreyBackdrop = true;
}

void wndPreferences::SetupControls()
{
    // Held for the whole fill; populateSMTPServers saves and restores the flag itself, nested
    // inside this guard.
    Assigning filling(assigningValues);
    populateSMTPServers();
}

void wndPreferences::ConfigureControls()
{
    Assigning filling(assigningValues);
    chkEnableLiveSearch_->setChecked(modGlobals::EnableLiveSearch);
    txtSMTPPassword_->setText(modGlobals::mSMTPPassword);
    txtSMTPPort_->setText(QString::number(modGlobals::mSMTPPort));
    cmbSMTPServer_->setEditText(modGlobals::mSMTPServer);
    txtSMTPUsername_->setText(modGlobals::mSMTPUsername);
    chkSCR_->setChecked(modGlobals::SCRInstallOnLaunch);
    chkSCR_->setEnabled(true);
    for (size_t i = 0; i < txtFieldName_.size(); ++i)
        txtFieldName_[i]->setText(modGlobals::DefaultFieldNames[i]);
    lblLastThisCheck_->setText(modGlobals::softwareUpdateLastMsg);
    const double last = modGlobals::softwareUpdateLastCheck;
    // A last check of 0 means none was ever made; any other value is read as total seconds.
    if (last == 0) {
        lblLastChecked_->setText(QStringLiteral("Never"));
    } else {
        const Date when = Date::FromTotalSeconds(last);
        lblLastChecked_->setText(when.ShortDate() + QLatin1Char(' ') + when.ShortTime());
    }
    chkSUCheckAtStartup_->setChecked(modGlobals::CheckUpdatesAtStartup);
    ResetUndo();
    // The password shown is the stored account's.
    password_->Reset();
}

// ---- panes ----

int wndPreferences::PaneHeight(int pane) const
{
    // For pane 0 the live-search box at y 186, at least 18 high, gives at least 224; for pane 1
    // field 11 (right column, sixth row, y 208, 22 high) gives 250; any other pane uses the
    // startup box at y 207, giving at least 245.
    const QWidget* last = pane == 0 ? static_cast<const QWidget*>(chkEnableLiveSearch_)
        : pane == 1                 ? static_cast<const QWidget*>(txtFieldName_[11])
                                    : static_cast<const QWidget*>(chkSUCheckAtStartup_);
    return last->y() + last->height() + 20;
}

void wndPreferences::SetContentHeight(int height)
{
    content_->setFixedSize(kContentWidth, height);
    panMain_->setGeometry(0, 0, kContentWidth, height);
    // The window follows its content at once (its size is fixed to it).
    if (QLayout* l = layout())
        l->activate();
}

void wndPreferences::ChangeTitle(int pane, bool animate)
{
    // The blank pane 3 and anything outside 0 to 2 are ignored.
    if (pane < 0 || pane > 2)
        return;
    const int H = PaneHeight(pane);
    setWindowTitle(QString::fromLatin1(kPaneTitles[pane]));
    // One pushed button: the pane's.
    for (int i = 0; i < TBPrefsBar_->Count(); ++i)
        if (ToolButton* b = TBPrefsBar_->Item(i))
            b->SetPushed(i == pane);
    // Only an animated move to another pane that needs a new height passes through the blank pane,
    // repainted at once so the resize happens with nothing drawn.
    if (animate && pane != panMain_->currentIndex() && H != content_->height()) {
        panMain_->setCurrentIndex(kPanelCount - 1);
        repaint();
    }
    // Compared before the switch below, so the pane is recorded only when it really changes.
    if (pane != panMain_->currentIndex())
        modGlobals::winPrefsToolbarLastPanel = pane;
    // The height is set before the pane becomes current, so the pane appears at its own size.
    if (H != content_->height())
        SetContentHeight(H);
    if (pane != panMain_->currentIndex())
        panMain_->setCurrentIndex(pane);
}

void wndPreferences::ToolbarHandleClick(const QString& identifier)
{
    // An identifier matching no pane is not ignored: the user gets a beep and a message.
    for (int pane = 0; pane < 3; ++pane)
        if (identifier == QLatin1String(kToolbarIdentifiers[pane])) {
            ChangeTitle(pane, true);
            return;
        }
    QApplication::beep();
    ShowMessage(QStringLiteral("Event was not handled for this toolbar item. Please contact Orvinta Software."), false);
}

void wndPreferences::TBPrefsBar_Action(ToolButton* item)
{
    // A null item, or a button whose name matches none of the three, does nothing.
    if (!item)
        return;
    static const char* const names[3] = { "TBGeneral", "TBFieldNames", "TBSoftwareUpdate" };
    for (int pane = 0; pane < 3; ++pane)
        if (item->Name() == QLatin1String(names[pane])) {
            ToolbarHandleClick(QString::fromLatin1(kToolbarIdentifiers[pane]));
            return;
        }
}

// The server box is visible only while General is current, so it is hidden on the blank pane too.
void wndPreferences::panMain_Change() { cmbSMTPServer_->setVisible(panMain_->currentIndex() == 0); }

// ---- handlers ----

void wndPreferences::chkEnableLiveSearch_Action()
{
    // Only the user's own changes are stored; the other handlers keep the same rule.
    if (assigningValues)
        return;
    modGlobals::EnableLiveSearch = chkEnableLiveSearch_->isChecked();
}

void wndPreferences::txtFieldName_TextChange(int)
{
    if (assigningValues)
        return;
    // The index is not used: all twelve names are copied each time, so DefaultFieldNames matches
    // every field.
    for (size_t i = 0; i < txtFieldName_.size(); ++i)
        modGlobals::DefaultFieldNames[i] = txtFieldName_[i]->text();
}

void wndPreferences::chkSUCheckAtStartup_Action()
{
    if (assigningValues)
        return;
    modGlobals::CheckUpdatesAtStartup = chkSUCheckAtStartup_->isChecked();
}

void wndPreferences::chkSCR_Action()
{
    if (assigningValues)
        return;
    modGlobals::SCRInstallOnLaunch = chkSCR_->isChecked();
}

void wndPreferences::btnUpdateCheck_Action() { CheckForUpdates(true); }

// ---- closing ----

void wndPreferences::Event_Close()
{
    // Saved with the account it belongs to.
    password_->Settle();
    // The quit sequence writes the settings itself once its windows have
    // closed.
    if (!WindowVRX::ApplicationQuitting())
        modGlobals::SaveProgramSettingsInBackground();
}

} // namespace qv
