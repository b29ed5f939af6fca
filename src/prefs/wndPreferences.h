#pragma once

#include "ui/base/WindowVRX.h"
#include "update/SoftwareUpdatePane.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace qv
{

class ComboBoxUndo;
class AccountPassword;
class TBPrefs;
class TextFieldUndo;
class ToolButton;

// The preferences window: the program-wide settings in three panes chosen
// with its toolbar. General holds the default SMTP account (offering the
// SMTP servers of the user's mail programs) and live search; Field Names the
// twelve default custom-field names; Software Update the automatic version
// check, "Check Now" and the outcome of the last check.
//
// Every edit goes into its setting at once, so the rest of the program sees
// it immediately. When the window closes the settings are written to the
// program-settings file (the atomic save), the password under the keyring
// key of its own server, port and user. A password belongs to its account:
// choosing another account (or typing another server, port or user) shows
// that account's stored password, or none, unless the user types one; a
// password is never carried to another server, and every account's entry
// stays with it.
//
// At most one exists: Open makes it, FindOpen finds it. It deletes itself
// when it closes.
class wndPreferences : public WindowVRX, public SoftwareUpdatePane
{
    Q_OBJECT
public:
    // Panes: 0 General, 1 Field Names, 2 Software Update, 3 blank (shown
    // while the window changes its height).
    static constexpr int kPanelCount = 4;
    static constexpr int kContentWidth = 481;

    wndPreferences();
    ~wndPreferences() override;

    // The open preferences window, or nullptr.
    static wndPreferences* FindOpen();
    // Brings the open window forward, or makes, fills and shows a new one on
    // pane (0 to 2). Returns the window.
    static wndPreferences* Open(int pane);

    // True while the window's own code fills its controls: the handlers
    // then store nothing.
    bool assigningValues = false;

    // ---- controls ----
    QStackedWidget* panMain() const { return panMain_; }
    QGroupBox* groupMain() const { return groupMain_; }
    // Members 0 to 4, 6 and 8; nullptr for any other index.
    QLabel* lblInfo(int index) const;
    TextFieldUndo* txtSMTPPort() const { return txtSMTPPort_; }
    TextFieldUndo* txtSMTPUsername() const { return txtSMTPUsername_; }
    TextFieldUndo* txtSMTPPassword() const { return txtSMTPPassword_; }
    ComboBoxUndo* cmbSMTPServer() const { return cmbSMTPServer_; }
    QCheckBox* chkEnableLiveSearch() const { return chkEnableLiveSearch_; }
    // Members 0 to 11; nullptr for any other index.
    TextFieldUndo* txtFieldName(int index) const;
    QPushButton* btnUpdateCheck() const override { return btnUpdateCheck_; }
    // Member 3 only.
    QFrame* sepMain(int index) const { return index == 3 ? sepMain3_ : nullptr; }
    QLabel* lblLastThisCheck() const override { return lblLastThisCheck_; }
    QProgressBar* progUpdates() const override { return progUpdates_; }
    QLabel* lblLastChecked() const override { return lblLastChecked_; }
    QCheckBox* chkSUCheckAtStartup() const override { return chkSUCheckAtStartup_; }
    QCheckBox* chkSCR() const { return chkSCR_; }
    TBPrefs* TBPrefsBar() const { return TBPrefsBar_; }
    // The content area (below the menu bar and toolbar).
    QWidget* Content() const { return content_; }

    // ---- opening and panes ----
    void ToolbarInitialize() { }
    void SetupControls();
    void ConfigureControls();
    // Shows pane (0 to 2) with its title, pushed toolbar button and height;
    // animate goes through the blank pane.
    void ChangeTitle(int pane, bool animate);
    void ToolbarHandleClick(const QString& identifier);
    void ToolbarMenuBarEnabler() { }
    // Offers the SMTP servers of the user's mail programs in the server box.
    void populateSMTPServers();

    // The pane ChangeTitle sizes the window for, by the last control of each
    // pane (bottom + 20).
    int PaneHeight(int pane) const;

    // ---- handlers ----
    void panMain_Change();
    void txtSMTPPort_TextChange();
    void txtSMTPUsername_TextChange();
    void txtSMTPPassword_TextChange();
    void cmbSMTPServer_Change();
    void cmbSMTPServer_TextChanged();
    void chkEnableLiveSearch_Action();
    void txtFieldName_TextChange(int index);
    void btnUpdateCheck_Action();
    void chkSUCheckAtStartup_Action();
    void chkSUCheckAtStartup_Open() { }
    void chkSCR_Action();
    void TBPrefsBar_Action(ToolButton* item);
    void TBPrefsBar_Open() { }

    // The mail programs' accounts offered in the server box, row by row.
    const QStringList& Hosts() const { return sHosts; }
    const std::vector<int32_t>& Ports() const { return sPorts; }
    const QStringList& Usernames() const { return sUsernames; }

protected:
    void Event_Open() override;
    void Event_EnableMenuItems() override { ToolbarMenuBarEnabler(); }
    void Event_Close() override;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    void AddMenuHandlers();
    void SetContentHeight(int height);
    void CenterOnFrontmostScreen();
    // The keyring key of the account the settings name now (empty for
    // none).
    static QString CurrentAccountKey();

    QStringList sHosts;
    std::vector<int32_t> sPorts;
    QStringList sUsernames;
    // Keeps the password field with the account it belongs to.
    AccountPassword* password_ = nullptr;

    QWidget* content_ = nullptr;
    QStackedWidget* panMain_ = nullptr;
    std::array<QWidget*, kPanelCount> panes_ {};
    QGroupBox* groupMain_ = nullptr;
    std::array<QLabel*, 9> lblInfo_ {};
    TextFieldUndo* txtSMTPPort_ = nullptr;
    TextFieldUndo* txtSMTPUsername_ = nullptr;
    TextFieldUndo* txtSMTPPassword_ = nullptr;
    ComboBoxUndo* cmbSMTPServer_ = nullptr;
    QCheckBox* chkEnableLiveSearch_ = nullptr;
    std::array<TextFieldUndo*, 12> txtFieldName_ {};
    QPushButton* btnUpdateCheck_ = nullptr;
    QFrame* sepMain3_ = nullptr;
    QLabel* lblLastThisCheck_ = nullptr;
    QProgressBar* progUpdates_ = nullptr;
    QLabel* lblLastChecked_ = nullptr;
    QCheckBox* chkSUCheckAtStartup_ = nullptr;
    QCheckBox* chkSCR_ = nullptr;
    TBPrefs* TBPrefsBar_ = nullptr;
};

} // namespace qv
