/*
 * Defines the program-wide lists, counters, settings and pictures that modGlobals.h declares, with
 * their starting values. The list helpers hand out run-time list identifiers by counting up, and
 * find a list's position in the global vectors by a linear scan. OpenGlobalListEditor reaches an
 * editor window only through the two openers another module installs. IsMalformedEMail first
 * checks the address for NUL and white space and only then checks it against a per-thread cached
 * regular expression. LoadPictures walks a fixed table of paths through LoadRequiredImage, which
 * fills each picture in place.
 */
#include "settings/modGlobals.h"

#include "framework/Regex.h"
#include "framework/Resources.h"
#include "util/ErrorTrail.h"

#include <QFile>
#include <QImageReader>
#include <memory>

namespace qv::modGlobals
{

// Entries are used through "->", and the Find functions return positions in these vectors, so a
// returned index holds only until the vector changes.
std::vector<ContactListRef> GlobalContactLists;
std::vector<VariableListRef> GlobalVariableLists;
// Both counters start at 0, so the first identifier handed out in a run is 1.
int32_t LastContactListID = 0;
int32_t LastVariableListID = 0;
std::array<QString, 12> DefaultFieldNames;
std::vector<MailboxMatch> MailboxBounceMatches;
std::vector<MailboxMatch> MailboxUnsubMatches;

// Every setting starts at false, zero or empty text; these are its values before the
// program-settings file is read.
bool CheckUpdatesAtStartup = false;
bool CompletedInitialSetup = false;
bool SCRInstallOnLaunch = false;
bool showUnsupportedWarning = false;
double softwareUpdateLastCheck = 0;
QString softwareUpdateLastMsg;
QString softwareUpdateIgnoreVersion;
bool winPrefsToolbarHidden = false;
int32_t winPrefsToolbarLastPanel = 0;
int32_t winPrefsToolbarView = 0;
int32_t winImportToolbarLastPanel = 0;
bool winMainToolbarHidden = false;
bool EnableLiveSearch = false;
QString mSMTPServer;
int32_t mSMTPPort = 0;
QString mSMTPUsername;
QString mSMTPPassword;
QString MailBoxUsername;
QString MailBoxPassword;
QString MailBoxServer;
int32_t MailBoxPort = 0;
QString MailBoxEncryption;
bool MailBoxRemoveBounceMsgs = false;
bool MailBoxRemoveBounceOnlyIfExist = false;
bool MailBoxRemoveUnsubMsgs = false;
bool MailBoxRemoveUnsubMsgsOnlyIfExist = false;
bool MailBoxFlagBouncedRecips = false;
bool MailBoxFlagUnsubRecips = false;
bool winRecipToolbarHidden = false;
int32_t winRecipToolbarView = 0;
bool winVarToolbarHidden = false;
int32_t winVarToolbarView = 0;
bool winImportToolbarHidden = false;
int32_t winImportToolbarView = 0;
bool winExportToolbarHidden = false;
int32_t winExportToolbarLastPanel = 0;
int32_t winExportToolbarView = 0;
int32_t winMainToolbarLastPanel = 0;
int32_t winMainToolbarView = 0;
bool ABImportOne = false;
QString ABLabelFilter;
bool ABLabelFilterEnabled = false;

// Default-constructed QImage objects are null, so each picture stays null until LoadPictures fills
// it.
QImage picAppIcon, picQVIcon, picIconUser, picListGlobal, picToolbarAddress, picToolbarAddressBook, picToolbarAdvanced,
    picToolbarAttachments, picToolbarCompose, picToolbarDelete, picToolbarEdit, picToolbarExport, picToolbarFields,
    picToolbarFind, picToolbarFlag, picToolbarGeneral, picToolbarHeaders, picToolbarImport, picToolbarImportCSV,
    picToolbarImportText, picToolbarListManager, picToolbarSendMail, picToolbarSoftwareUpdate, picToolbarUserAdd,
    picToolbarImportWeb, picToolbarSubscribePage;
QImage iconLocalList, iconGlobalList;

namespace
{

// Default-constructed openers hold empty std::function members, so OpenGlobalListEditor does
// nothing until a Set...Opener call installs one.
ContactListEditorOpener g_contactOpener;
VariableListEditorOpener g_variableOpener;

} // namespace

// Pre-increment: the counter goes from 0 to 1 and returns 1 on the first call, and nothing here
// ever lowers it.
int32_t NextContactListID() { return ++LastContactListID; }
int32_t NextVariableListID() { return ++LastVariableListID; }

int32_t FindGlobalContactList(int32_t uniqueID)
{
    // When two lists share a UniqueID the earlier one wins; -1 means no list has it.
    for (size_t i = 0; i < GlobalContactLists.size(); ++i)
        if (GlobalContactLists[i]->UniqueID == uniqueID)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t FindGlobalVariableList(int32_t uniqueID)
{
    for (size_t i = 0; i < GlobalVariableLists.size(); ++i)
        if (GlobalVariableLists[i]->UniqueID == uniqueID)
            return static_cast<int32_t>(i);
    return -1;
}

// The opener is moved in and replaces the old one whole, so installing an opener without
// showExisting also drops the earlier showExisting.
void SetContactListEditorOpener(ContactListEditorOpener opener) { g_contactOpener = std::move(opener); }
void SetVariableListEditorOpener(VariableListEditorOpener opener) { g_variableOpener = std::move(opener); }

void OpenGlobalListEditor(bool isContactList, int32_t uniqueID)
{
    if (isContactList) {
        const int32_t i = FindGlobalContactList(uniqueID);
        // Without openNew nothing can be opened, so the call returns before asking showExisting,
        // even when an editor is already showing.
        if (i < 0 || !g_contactOpener.openNew)
            return;
        const ContactListRef& list = GlobalContactLists[static_cast<size_t>(i)];
        // showExisting is optional; when it is set and returns true, an editor is already in front
        // and no copy is made.
        if (g_contactOpener.showExisting && g_contactOpener.showExisting(list->UniqueID))
            return;
        // The editor works on a duplicateMe copy, so the global list itself changes only when the
        // editor saves.
        g_contactOpener.openNew(list->duplicateMe());
    } else {
        const int32_t i = FindGlobalVariableList(uniqueID);
        if (i < 0 || !g_variableOpener.openNew)
            return;
        const VariableListRef& list = GlobalVariableLists[static_cast<size_t>(i)];
        if (g_variableOpener.showExisting && g_variableOpener.showExisting(list->UniqueID))
            return;
        g_variableOpener.openNew(list->duplicateMe());
    }
}

namespace
{
// NUL and the ASCII white space of QChar::isSpace (tab to carriage return,
// space), as bits by code.
constexpr uint64_t kAsciiSpaceOrNul = 1 | (uint64_t(0x1F) << 9) | (uint64_t(1) << 32);

// Whether text holds NUL or white space; surrogates tells whether it holds a
// surrogate unit (never white space).
bool holdsSpaceOrNul(QStringView text, bool& surrogates)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Codes below 64 are tested against the bit mask: a tab (9) finds bit 9 set and returns
        // true. Codes 64 to 127 hold no white space and are passed over.
        if (u < 64) {
            if ((kAsciiSpaceOrNul >> u) & 1)
                return true;
        } else if (u >= 0x80) {
            // A surrogate unit is only noted, not tested, so the caller checks UTF-16 validity
            // only for text that has one.
            if (QChar::isSurrogate(u))
                surrogates = true;
            else if (QChar::isSpace(u))
                return true;
        }
    }
    return false;
}

// The address pattern last compiled (on this thread).
struct AddressPattern {
    QString text;
    std::unique_ptr<Regex> compiled;

    // Returns the compiled form of pattern, compiling again only when the pattern differs from the
    // one kept in text.
    const Regex& of(const QString& pattern)
    {
        // The editor passes the same pattern every time: compile it once.
        const bool same = compiled
            && ((pattern.constData() == text.constData() && pattern.size() == text.size()) || pattern == text);
        if (!same) {
            text = pattern;
            // Only whether it matches counts: its groups need not capture
            // (unless it refers back to one).
            compiled = std::make_unique<Regex>(pattern, true, false, Regex::Groups::DontCapture);
            // When the non-capturing compile fails, the pattern is compiled again with capturing
            // groups. If that fails too, the invalid Regex is kept beside its text, so later calls
            // with the same pattern do not compile it again.
            if (!compiled->isValid())
                compiled = std::make_unique<Regex>(pattern, true, false);
        }
        return *compiled;
    }
};
} // namespace

bool IsMalformedEMail(const QString& pattern, QStringView address)
{
    // An address with a line break, NUL or white space can never be sent
    // safely, whatever the pattern says.
    bool surrogates = false;
    if (holdsSpaceOrNul(address, surrogates))
        return true;
    // thread_local gives each thread its own cache, so no locking is needed.
    thread_local AddressPattern last;
    const Regex& re = last.of(pattern);
    // A pattern that does not compile flags nothing but the white-space cases above: the address
    // counts as well-formed.
    if (!re.isValid())
        return false;
    // A lone surrogate is no text the engine can search: no match.
    if (surrogates && !address.isValidUtf16())
        return true;
    // The address is malformed exactly when the search from offset 0 finds no match.
    return !re.match(address, 0);
}

bool LoadRequiredImage(const QString& resourcePath, QImage& picture)
{
    const QString path = ResourcePath(resourcePath);
    // An empty path from ResourcePath or a file that does not exist is logged and leaves picture
    // unchanged.
    if (path.isEmpty() || !QFile::exists(path)) {
        ErrorTrail::LogMessage(QStringLiteral("Missing required image: ") + resourcePath);
        return false;
    }
    // The PNG format is fixed and content detection is off, so a file holding any other format
    // fails to read and is reported as not a PNG.
    QImageReader reader(path, "png");
    reader.setDecideFormatFromContent(false);
    const QImage image = reader.read();
    if (image.isNull()) {
        ErrorTrail::LogMessage(QStringLiteral("Required image not a PNG: ") + resourcePath);
        return false;
    }
    // Pictures are drawn with their alpha channel as the mask; a picture
    // that cannot be given one (no memory for the copy) is not kept.
    picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        ErrorTrail::LogMessage(QStringLiteral("Low memory failure with required PNG: ") + resourcePath);
        return false;
    }
    return true;
}

bool LoadPictures()
{
    struct Entry {
        QImage* picture;
        const char* path;
    };
    const Entry entries[] = {
        { &picAppIcon, "imgGeneral/picAppIcon.png" },
        { &picQVIcon, "imgGeneral/picQVIcon.png" },
        { &picIconUser, "imgGeneral/picIconUser.png" },
        { &picListGlobal, "imgGeneral/picListGlobal.png" },
        { &picToolbarAddress, "imgToolbarButtons/picToolbarAddress.png" },
        { &picToolbarAddressBook, "imgToolbarButtons/picToolbarAddressBook.png" },
        { &picToolbarAdvanced, "imgToolbarButtons/picToolbarAdvanced.png" },
        { &picToolbarAttachments, "imgToolbarButtons/picToolbarAttachments.png" },
        { &picToolbarCompose, "imgToolbarButtons/picToolbarCompose.png" },
        { &picToolbarDelete, "imgToolbarButtons/picToolbarDelete.png" },
        { &picToolbarEdit, "imgToolbarButtons/picToolbarEdit.png" },
        { &picToolbarExport, "imgToolbarButtons/picToolbarExport.png" },
        { &picToolbarFields, "imgToolbarButtons/picToolbarFields.png" },
        { &picToolbarFind, "imgToolbarButtons/picToolbarFind.png" },
        { &picToolbarFlag, "imgToolbarButtons/picToolbarFlag.png" },
        { &picToolbarGeneral, "imgToolbarButtons/picToolbarGeneral.png" },
        { &picToolbarHeaders, "imgToolbarButtons/picToolbarHeaders.png" },
        { &picToolbarImport, "imgToolbarButtons/picToolbarImport.png" },
        { &picToolbarImportCSV, "imgToolbarButtons/picToolbarImportCSV.png" },
        { &picToolbarImportText, "imgToolbarButtons/picToolbarImportText.png" },
        { &picToolbarListManager, "imgToolbarButtons/picToolbarListManager.png" },
        { &picToolbarSendMail, "imgToolbarButtons/picToolbarSendMail.png" },
        { &picToolbarSoftwareUpdate, "imgToolbarButtons/picToolbarSoftwareUpdate.png" },
        { &picToolbarUserAdd, "imgToolbarButtons/picToolbarUserAdd.png" },
        { &picToolbarImportWeb, "imgToolbarButtons/picToolbarImportWeb.png" },
        { &picToolbarSubscribePage, "imgToolbarButtons/picToolbarSubscribePage.png" },
    };
    // Stops at the first failure: pictures earlier in the table stay loaded, later ones stay null,
    // and the two list icons are not set.
    for (const Entry& e : entries)
        if (!LoadRequiredImage(QString::fromLatin1(e.path), *e.picture))
            return false;
    // QImage assignment shares the image data; the local-list icon is the QV icon picture.
    iconLocalList = picQVIcon;
    iconGlobalList = picListGlobal;
    return true;
}

} // namespace qv::modGlobals
