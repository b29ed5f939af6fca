#pragma once

#include "model/ContactList.h"
#include "model/VariableList.h"
#include "settings/MailboxMatch.h"

#include <QImage>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// The program's global state for the whole run: the global contact and
// variable lists, the default custom-field names, the program settings (the
// update, toolbar and set-up settings, the default SMTP account, the mailbox
// settings and rules, the toolbar settings that are only carried from file
// to file), and the interface pictures. Other parts read and change these
// directly, on the user-interface thread only.
//
// Reaching a setting
// ------------------
// A stored setting is reached only through its typed accessor in this
// folder; no code outside src/settings names the key a setting is stored
// under, and each key is written once, beside its default:
//   - a setting of the program-settings file is a typed variable declared
//     below, named after its element in the file. Its element name and the
//     default it takes when the element is missing are written once, in the
//     row table of ProgramSettings.cpp, which the reader and the writer both
//     walk. LoadProgramSettings fills the variables, SaveProgramSettings
//     writes them (ProgramSettings.h); in between the program reads and sets
//     them directly.
//   - a value of the Preferences file (window places, update time, skipped
//     versions, service addresses) is a typed getter and setter pair of
//     Preferences.h. Its key and default are written once, in the key table
//     of Preferences.cpp.
// A new setting gets a variable and a row (program-settings file) or an
// accessor pair and a key (Preferences file), never a lookup by name. The
// XML file layer, below this folder, keeps its two flags the same way: a
// getter and setter pair each, keys written once (model/SystemPreferences.h).
namespace qv::modGlobals
{

// Lists and counters.
extern std::vector<ContactListRef> GlobalContactLists;
extern std::vector<VariableListRef> GlobalVariableLists;
extern int32_t LastContactListID;
extern int32_t LastVariableListID;
extern std::array<QString, 12> DefaultFieldNames;
extern std::vector<MailboxMatch> MailboxBounceMatches;
extern std::vector<MailboxMatch> MailboxUnsubMatches;

// Settings, named after their elements in the program-settings file.
// The update, set-up and preferences-window settings.
extern bool CheckUpdatesAtStartup;
extern bool CompletedInitialSetup;
extern bool SCRInstallOnLaunch;
extern bool showUnsupportedWarning;
// When the update list was last asked for (Date::TotalSeconds; 0 never), and
// the outcome shown for it.
extern double softwareUpdateLastCheck;
extern QString softwareUpdateLastMsg;
// The version the user asked not to be reminded of again.
extern QString softwareUpdateIgnoreVersion;
extern bool winPrefsToolbarHidden;
extern int32_t winPrefsToolbarLastPanel;
extern int32_t winPrefsToolbarView;
extern int32_t winImportToolbarLastPanel;
extern bool winMainToolbarHidden;
extern bool EnableLiveSearch;
extern QString mSMTPServer;
extern int32_t mSMTPPort;
extern QString mSMTPUsername;
// Held in memory only; kept in the desktop keyring between runs.
extern QString mSMTPPassword;
extern QString MailBoxUsername;
// Held in memory only; kept in the desktop keyring between runs.
extern QString MailBoxPassword;
extern QString MailBoxServer;
extern int32_t MailBoxPort;
extern QString MailBoxEncryption;
extern bool MailBoxRemoveBounceMsgs;
extern bool MailBoxRemoveBounceOnlyIfExist;
extern bool MailBoxRemoveUnsubMsgs;
extern bool MailBoxRemoveUnsubMsgsOnlyIfExist;
extern bool MailBoxFlagBouncedRecips;
extern bool MailBoxFlagUnsubRecips;
// Carried from file to file; nothing else uses them.
extern bool winRecipToolbarHidden;
extern int32_t winRecipToolbarView;
extern bool winVarToolbarHidden;
extern int32_t winVarToolbarView;
extern bool winImportToolbarHidden;
extern int32_t winImportToolbarView;
extern bool winExportToolbarHidden;
extern int32_t winExportToolbarLastPanel;
extern int32_t winExportToolbarView;
extern int32_t winMainToolbarLastPanel;
extern int32_t winMainToolbarView;
extern bool ABImportOne;
extern QString ABLabelFilter;
extern bool ABLabelFilterEnabled;

// Pictures (null until LoadPictures) and the two list icons.
extern QImage picAppIcon, picQVIcon, picIconUser, picListGlobal, picToolbarAddress, picToolbarAddressBook,
    picToolbarAdvanced, picToolbarAttachments, picToolbarCompose, picToolbarDelete, picToolbarEdit, picToolbarExport,
    picToolbarFields, picToolbarFind, picToolbarFlag, picToolbarGeneral, picToolbarHeaders, picToolbarImport,
    picToolbarImportCSV, picToolbarImportText, picToolbarListManager, picToolbarSendMail, picToolbarSoftwareUpdate,
    picToolbarUserAdd, picToolbarImportWeb, picToolbarSubscribePage;
extern QImage iconLocalList, iconGlobalList;

// The next run-time identifier of a global contact (variable) list: 1, 2,
// 3... in every run; never reset.
int32_t NextContactListID();
int32_t NextVariableListID();

// Index of the first global list with that UniqueID, or -1.
int32_t FindGlobalContactList(int32_t uniqueID);
int32_t FindGlobalVariableList(int32_t uniqueID);

// How the list editor windows are reached: the editors' module installs one
// opener per kind. showExisting brings forward an open editor of the global
// list with that identifier and tells whether there was one; openNew opens a
// new editor (with no owning document) on the working copy it is given.
struct ContactListEditorOpener {
    std::function<bool(int32_t uniqueID)> showExisting;
    std::function<void(ContactListRef workingCopy)> openNew;
};
struct VariableListEditorOpener {
    std::function<bool(int32_t uniqueID)> showExisting;
    std::function<void(VariableListRef workingCopy)> openNew;
};
void SetContactListEditorOpener(ContactListEditorOpener opener);
void SetVariableListEditorOpener(VariableListEditorOpener opener);

// Brings forward the editor of the global list with that identifier, or
// opens a new one on a duplicateMe copy of the list (the global list changes
// only when the editor saves). Does nothing for an identifier no global list
// of that kind has, or when no editor of that kind is installed.
void OpenGlobalListEditor(bool isContactList, int32_t uniqueID);

// True when the address does not match pattern (a Perl-compatible regular
// expression searched anywhere in the address), and always true when the
// address holds CR, LF, NUL or white space. A pattern that does not compile
// flags nothing else; an address with a lone surrogate matches no pattern.
// The pattern last given is kept compiled (per thread).
bool IsMalformedEMail(const QString& pattern, QStringView address);

// Loads the 26 pictures from the program's data folder, in order, stopping
// at the first that is missing or not a PNG image (logged). On success sets
// iconLocalList and iconGlobalList and returns true.
bool LoadPictures();

// Reads a required PNG picture below the data folder; false (and one log
// line) when it is missing or not a PNG image.
bool LoadRequiredImage(const QString& resourcePath, QImage& picture);

// Puts every global back to its state before loading (for tests).
void ResetForTests();

} // namespace qv::modGlobals
