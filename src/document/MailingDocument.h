#pragma once

#include "filters/filterCompare.h"
#include "framework/FolderItem.h"
#include "model/ContactList.h"
#include "model/VariableList.h"
#include "model/XMLFiles.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qv
{

// One stretch of the styled body with a single font, size, colour and style.
struct StyleRun {
    QString Text;
    bool Bold = false;
    QString Font;
    bool Italic = false;
    int32_t Size = 14;
    uint32_t TextColor = 0; // &hRRGGBB
    bool Underline = false;

    friend bool operator==(const StyleRun&, const StyleRun&) = default;
};

// A custom header of the mailing: name and value as the user typed them.
struct CustomHeader {
    QString name;
    QString value;

    friend bool operator==(const CustomHeader&, const CustomHeader&) = default;
};

// A file attached to the mailing. SavedPath is the stored reference
// (SaveInfoText of the file); Missing marks a file that could not be found
// or read when the document was opened: it stays in the list with its path
// and is written back unchanged, so that nothing the user chose is lost.
struct Attachment {
    FolderItem File;
    QString SavedPath;
    bool Missing = false;
};

// A row of the document window's list of local lists.
struct LocalListRow {
    QString Name;
    bool IsContacts = true; // "Contacts", else "Variables"
    int32_t UniqueID = 0;
};

// A mailing document: everything a document window shows for one mailing,
// as plain values named after the window's controls, and its file format
// (a "qvb-document" XML file, extension .qvb).
//
// The window fills its controls from a document after LoadSettings and
// writes them back into it before SaveDocument; the document itself knows
// nothing of windows. Popup choices are held as the window shows them:
// popFormat, popPriority and popPrecedence as row indexes, popSSLMode as the
// row text, selectedFilter as the text of the chosen filter row.
//
// Secrets: the SMTP password and the local lists' web-service passwords are
// kept in the desktop keyring (SecretStore), never in the file: their
// elements are written empty. A password found in an old file moves to the
// keyring when the file is loaded (and leaves the file at the next save).
//
// Loading never loses what was saved: a file that cannot be read leaves the
// document as it was, is reported to the user, and is protected: a later
// SaveDocument over it fails with a message unless the user chose that file
// in a save dialog (SaveMode::SaveAs).
class MailingDocument
{
public:
    MailingDocument();

    // The rows of the message format popup, the connection security popup,
    // and the fixed texts of a new document.
    static const QStringList& FormatRows();
    static const QStringList& SSLModeRows();
    static QString NoListSelected() { return QStringLiteral("<no list selected>"); }
    static QString AnyStatus() { return QStringLiteral("(Any Status)"); }
    static QString NoFilterSelected() { return QStringLiteral("No Filter Selected"); }

    // ---- the message ----
    int32_t popFormat = -1; // 0 to 4 (FormatRows), -1 none selected
    QString txtSubject;
    QString txtFromEmail;
    QString txtFromName;
    QString bodyPlainText;
    QString bodyHTMLText;
    std::vector<StyleRun> styleruns;
    uint32_t WYSIWYGBackColor = 0xFFFFFF;

    // ---- addressing ----
    QString txtOrganization;
    int32_t popPriority = 0; // 0 "Highest" to 4 "Lowest"
    int32_t popPrecedence = 0; // 0 "Normal" to 4 "First-Class"
    bool chkRotateSequentially = false;
    QString txtHeaderFrom; // the older sender list reference
    QString txtHeaderTo; // recipient list reference (ListReference), or NoListSelected()
    QString txtHeaderCC;
    QString txtHeaderBCC;
    QString txtHeaderReturnPath;
    QString txtHeaderReturnReceipt;
    QString txtHeaderReplyTo;
    int32_t radAttach = 2; // 0 one at random, 1 one in order, 2 all; -1 none on
    std::vector<Attachment> attachments;
    std::vector<CustomHeader> headers;

    // ---- sending ----
    QString popSSLMode;
    QString cmbSMTPServer;
    QString txtSMTPPort; // as typed; saved as its numeric value
    QString txtSMTPUsername;
    QString txtSMTPPassword; // in memory only
    QString cmbRequiredStatus;
    bool chkEndOfList = true;
    QString txtFinalRecip;
    QString txtFirstRecipient;
    QString txtQueueSize; // empty: all recipients in one batch
    QString txtSendLimit;
    QString lblLastSent;
    bool chkSupportUTF8 = false;
    std::vector<filterCompareRef> filters;
    QString selectedFilter;

    // ---- local lists, in the order they joined the document ----
    std::vector<ContactListRef> xContactLists;
    std::vector<VariableListRef> xVariableLists;

    // True while LoadSettings fills the document (and while a window fills
    // its controls from it): change handlers then do not mark the document
    // modified. Every load puts back the value it found, on every path.
    bool assigningValues = false;

    // Local list identifiers: each kind has its own counter, starting at 1
    // and only growing (deleting a list does not lower it; loading does not
    // reset it). Identifiers live only at run time.
    int32_t generateNewContactListUID() { return ++iMasterContactListCount_; }
    int32_t generateNewVariableListUID() { return ++iMasterVariableListCount_; }
    // The index in xContactLists (xVariableLists) of the first list with the
    // identifier; -1 when none.
    int32_t returnContactListArrayPosFromUID(int32_t identifier) const;
    int32_t returnVariableListArrayPosFromUID(int32_t identifier) const;
    int32_t iMasterContactListCount() const { return iMasterContactListCount_; }
    int32_t iMasterVariableListCount() const { return iMasterVariableListCount_; }

    // One row per local list, as the window's list shows them: contact lists,
    // then variable lists, sorted by name (letter case ignored; equal names
    // keep that order). The save writes the lists in this order.
    std::vector<LocalListRow> reloadLocalLists() const;

    // The filter that selectedFilter names (the same rule a popup uses to
    // pick a row by text); null for "No Filter Selected" or an unknown name.
    filterCompareRef SelectedFilter() const;

    // Reads file into the document. No file, or a file that does not exist:
    // the values of a new document, the SMTP account from the program-wide
    // settings; true. A file that cannot be used (damaged, not XML, empty,
    // unreadable, or refused as too large): the document is left as it was,
    // the user is told (unless quiet) and the file is protected from later
    // saves; false. Attachments that cannot be found are kept, marked
    // Missing, and the user is told which. A filter whose name repeats an
    // earlier filter's (letter case ignored) is given a name of its own, the
    // stored choice kept on the filter it named, and the user is told.
    bool LoadSettings(const FolderItem& file, bool quiet = false);
    // What the last LoadSettings did with its file.
    XMLFileOutcome LastLoadOutcome() const { return lastOutcome_; }

    enum class SaveMode {
        Save, // File > Save, the close prompt: the document's own file
        SaveAs, // a file the user chose in a save dialog
    };
    // Writes the document to file, atomically (the old file stays whole on
    // any failure), and stores the secrets in the keyring. False when nothing
    // was written: a nil file (no message), a failed write (the writer told
    // the user), or a file that failed to load and so must not be replaced
    // by a plain Save (the user is told to use Save As). On success the file
    // becomes the document's file.
    bool SaveDocument(FolderItem& file, SaveMode mode = SaveMode::Save);
    // The XML the document saves as.
    void WriteToXML(pugi::xml_document& document) const;
    // The keyring key of the SMTP password of an account given as the
    // document holds it (the port as typed).
    static QString SMTPSecretKey(const QString& server, const QString& port, const QString& user);

    // The document's file: the last one loaded or saved; nil for a new one.
    const FolderItem& File() const { return file_; }

    // Six upper-case hexadecimal digits of a &hRRGGBB colour ("0A0B0C").
    static QString ColorToString(uint32_t color);
    // text unchanged when it is two characters long, else "0" and text.
    static QString hexPad(const QString& text);

private:
    void resetForLoad();
    void readSetup(const XMLData& setup);
    void readRoot(const XMLData& root);
    void takeSecrets();
    void storeSecrets();

    FolderItem file_;
    FolderItem protected_; // a file that failed to load
    XMLFileOutcome lastOutcome_ = XMLFileOutcome::Missing;
    int32_t iMasterContactListCount_ = 0;
    int32_t iMasterVariableListCount_ = 0;
    // What the keyring holds for each key this document used, so that an
    // unchanged secret is not written again.
    QHash<QString, QString> storedSecrets_;
};

} // namespace qv
