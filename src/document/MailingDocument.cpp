/*
 * Holds a mailing document's settings, lists and filters, reads them from and writes them to the
 * XML document file, and moves the SMTP and web-list passwords between the document and the
 * keyring. LoadSettings resets the fields, reads the setup and root elements, makes filter names
 * unique, then takes the secrets. A file that fails to read is kept in protected_, so a plain Save
 * to it is refused. SaveDocument writes the file first and stores the secrets only after that
 * succeeds. storedSecrets_ records what the keyring is known to hold, so only changed secrets are
 * written.
 */
#include "document/MailingDocument.h"

#include "document/AttachmentCheck.h"
#include "filters/RowTextMatch.h"
#include "framework/TextCompare.h"
#include "settings/SecretStore.h"
#include "settings/modGlobals.h"
#include "util/FileHelpers.h"
#include "util/RegularFile.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"

#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>

namespace qv
{

namespace
{

QString Name(const char* name) { return QString::fromLatin1(name); }

// A text value: an element that is present but empty gives the empty text
// (an emptied batch size stays empty, meaning all); a missing element gives
// the default.
QString ReadText(const XMLData& data, const char* name, const QString& defaultValue)
{
    const QString n = Name(name);
    if (!data.HasValue(n))
        return defaultValue;
    // An element that is present is decoded with an empty default, so its empty text survives
    // rather than becoming defaultValue.
    return data.GetURLDecodedString(n, QString(), false);
}

bool ReadBoolean(const XMLData& data, const char* name, bool defaultValue)
{
    return data.GetBoolean(Name(name), defaultValue);
}

int32_t ReadInteger(const XMLData& data, const char* name, int32_t defaultValue)
{
    return data.GetInteger(Name(name), defaultValue);
}

// A popup row index, row 0 for a value outside the popup's rows.
int32_t ReadRowIndex(const XMLData& data, const char* name, int32_t rowCount)
{
    const int32_t row = ReadInteger(data, name, 0);
    // With rowCount 5, a stored 7 or -1 becomes row 0.
    return row >= 0 && row < rowCount ? row : 0;
}

// Filters are chosen, stored and mailed by name: a later filter whose name
// repeats an earlier one's (letter case ignored, as the filter editor
// compares names) gets a name of its own, "Name (2)", "Name (3)"... that no
// other filter has. Returns one line per renamed filter, for the user.
QStringList MakeFilterNamesUnique(std::vector<filterCompareRef>& filters)
{
    // taken starts with every filter's name, so a generated name never collides with any filter,
    // including ones later in the list. Example: "A", "A", "A (2)": the second "A" finds "A (2)"
    // taken and becomes "A (3)", and the third keeps "A (2)" since that name was not yet seen.
    QSet<QString> taken;
    for (const filterCompareRef& f : filters)
        taken.insert(TextKey(f->filterName));
    QSet<QString> seen;
    QStringList renamed;
    for (const filterCompareRef& f : filters) {
        // The first filter with a name keeps it; only later repeats are renamed.
        if (!seen.contains(TextKey(f->filterName))) {
            seen.insert(TextKey(f->filterName));
            continue;
        }
        QString name;
        for (int n = 2;; ++n) {
            name = f->filterName + QStringLiteral(" (%1)").arg(n);
            if (!taken.contains(TextKey(name)))
                break;
        }
        renamed << QStringLiteral("\"") + f->filterName + QStringLiteral("\" is now \"") + name + QStringLiteral("\"");
        f->filterName = name;
        // The new name enters both sets, so a later filter can neither take it nor count as its
        // first holder.
        taken.insert(TextKey(name));
        seen.insert(TextKey(name));
    }
    return renamed;
}

// The indexes of lists in the order of their names (letter case ignored;
// equal names keep their order).
template <class Ref> std::vector<size_t> SortedByName(const std::vector<Ref>& lists)
{
    // Sorting indexes leaves the lists themselves in their order, and the stable sort keeps equal
    // names in input order.
    std::vector<size_t> order(lists.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
        [&](size_t a, size_t b) { return TextCompare(lists[a]->Name, lists[b]->Name) < 0; });
    return order;
}

// Reads the port text's leading number, truncated to 32 bits; it is used for the keyring keys and
// the saved port.
int32_t PortNumber(const QString& text) { return TruncateToInt32(LeadingNumber(text)); }

void AppendText(pugi::xml_node parent, const char* name, const QString& value)
{
    AppendXMLTextElement(parent, name, value, true);
}

} // namespace

// resetForLoad leaves popFormat alone, so a new object starts with popFormat's declared value
// until LoadSettings clamps it.
MailingDocument::MailingDocument() { resetForLoad(); }

const QStringList& MailingDocument::FormatRows()
{
    // A row's index is the popFormat value (0 plain to 4 plain with styled), which readSetup and
    // WriteToXML map to the three send flags. "&&" shows as a single "&" in Qt item text.
    static const QStringList rows { QStringLiteral("Plain Text"), QStringLiteral("Raw HTML"),
        QStringLiteral("Styled Text"), QStringLiteral("Plain Text && Raw HTML"),
        QStringLiteral("Plain Text && Styled Text") };
    return rows;
}

const QStringList& MailingDocument::SSLModeRows()
{
    // popSSLMode holds the row's text, not its index; readSetup matches stored text against these
    // rows.
    static const QStringList rows { QStringLiteral("No encryption"), QStringLiteral("Security Socket Layer (v2)"),
        QStringLiteral("SSLv3 with SSLv2 compatibility"), QStringLiteral("Security Socket Layer (v3)"),
        QStringLiteral("Transport Layer Security (v1)") };
    return rows;
}

void MailingDocument::resetForLoad()
{
    // The format choice is kept: a file without format flags leaves it.
    txtSubject.clear();
    txtFromEmail.clear();
    txtFromName.clear();
    bodyPlainText.clear();
    bodyHTMLText.clear();
    styleruns.clear();
    WYSIWYGBackColor = 0xFFFFFF;
    txtOrganization.clear();
    popPriority = 0;
    popPrecedence = 0;
    chkRotateSequentially = false;
    txtHeaderFrom.clear();
    // An empty To is never left; the no-list reference stands in its place, as readSetup also
    // ensures.
    txtHeaderTo = NoListSelected();
    txtHeaderCC.clear();
    txtHeaderBCC.clear();
    txtHeaderReturnPath.clear();
    txtHeaderReturnReceipt.clear();
    txtHeaderReplyTo.clear();
    // 2 is also the value readSetup gives for any stored number other than 0 or 1.
    radAttach = 2;
    attachments.clear();
    headers.clear();
    popSSLMode = SSLModeRows().first();
    cmbSMTPServer.clear();
    txtSMTPPort = QStringLiteral("25");
    txtSMTPUsername.clear();
    txtSMTPPassword.clear();
    cmbRequiredStatus = AnyStatus();
    // With chkEndOfList set no final recipient is needed, so txtFinalRecip may stay empty.
    chkEndOfList = true;
    txtFinalRecip.clear();
    txtFirstRecipient = QStringLiteral("1");
    txtQueueSize = QStringLiteral("20");
    txtSendLimit = QStringLiteral("0");
    lblLastSent.clear();
    chkSupportUTF8 = false;
    filters.clear();
    selectedFilter = NoFilterSelected();
    xContactLists.clear();
    xVariableLists.clear();
}

int32_t MailingDocument::returnContactListArrayPosFromUID(int32_t identifier) const
{
    // A linear search that gives the position, or -1 when no list has the ID.
    for (size_t i = 0; i < xContactLists.size(); ++i)
        if (xContactLists[i]->UniqueID == identifier)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t MailingDocument::returnVariableListArrayPosFromUID(int32_t identifier) const
{
    for (size_t i = 0; i < xVariableLists.size(); ++i)
        if (xVariableLists[i]->UniqueID == identifier)
            return static_cast<int32_t>(i);
    return -1;
}

std::vector<LocalListRow> MailingDocument::reloadLocalLists() const
{
    std::vector<LocalListRow> rows;
    rows.reserve(xContactLists.size() + xVariableLists.size());
    for (const ContactListRef& list : xContactLists)
        rows.push_back({ list->Name, true, list->UniqueID });
    for (const VariableListRef& list : xVariableLists)
        rows.push_back({ list->Name, false, list->UniqueID });
    // The sort is stable and contact lists are added first, so a contact list stays above a
    // variable list of the same name.
    std::stable_sort(rows.begin(), rows.end(),
        [](const LocalListRow& a, const LocalListRow& b) { return TextCompare(a.Name, b.Name) < 0; });
    return rows;
}

filterCompareRef MailingDocument::SelectedFilter() const
{
    // The rows of the filter popup: "No Filter Selected", then the filters.
    if (FindRowByText({ NoFilterSelected() }, selectedFilter) == 0)
        return nullptr;
    QStringList names;
    for (const filterCompareRef& f : filters)
        names.append(f->filterName);
    const int row = FindFilterByName(names, selectedFilter);
    // No filter matching the name also gives null.
    return row >= 0 ? filters[static_cast<size_t>(row)] : nullptr;
}

// Pads a one-digit component to two, e.g. "A" becomes "0A"; two digits pass unchanged.
QString MailingDocument::hexPad(const QString& text) { return text.size() == 2 ? text : QStringLiteral("0") + text; }

QString MailingDocument::ColorToString(uint32_t color)
{
    // Each component is masked to 8 bits, so 0x0A0BFF gives "0A", "0B", "FF" and the text
    // "0A0BFF"; bits above the lowest 24 are ignored.
    auto hex = [](uint32_t component) { return QString::number(component & 0xFF, 16).toUpper(); };
    return hexPad(hex(color >> 16)) + hexPad(hex(color >> 8)) + hexPad(hex(color));
}

// ---- loading ----

bool MailingDocument::LoadSettings(const FolderItem& file, bool quiet)
{
    // assigningValues stays true for the whole load and is restored on every return.
    const QScopedValueRollback<bool> assigning(assigningValues, true);

    XMLData root;
    XMLFileOutcome outcome = XMLFileOutcome::Missing;
    QStringList renamedFilters;
    // A nil or absent file leaves outcome Missing and root empty, which takes the new-document
    // branch below.
    if (!file.IsNil() && file.Exists()) {
        root = ReadXMLFile(file, false, &outcome);
        // The return comes before resetForLoad, so every field keeps its current value; Skipped is
        // protected as well but shows no message.
        if (outcome == XMLFileOutcome::Failed || outcome == XMLFileOutcome::Skipped) {
            // Keep what the document holds, and never let a plain save
            // replace the file with it.
            lastOutcome_ = outcome;
            protected_ = file;
            if (!quiet && outcome == XMLFileOutcome::Failed)
                ShowMessage(QStringLiteral("The document \"") + file.DisplayName()
                    + QStringLiteral("\" could not be opened.\n\nIt is damaged, empty or not a mailing document, or "
                                     "you may not have permission to read it. The file was left as it is."));
            return false;
        }
    }
    lastOutcome_ = outcome;

    resetForLoad();
    if (root.Exists()) {
        readSetup(root.GetXMLData(QStringLiteral("setup")));
        readRoot(root);
        // The chosen filter is resolved before renaming because renaming can move the name. If the
        // chosen filter was renamed to "A (2)", selectedFilter becomes "A (2)" so the same filter
        // stays chosen.
        const filterCompareRef chosen = SelectedFilter();
        renamedFilters = MakeFilterNamesUnique(filters);
        if (chosen && SelectedFilter() != chosen)
            selectedFilter = chosen->filterName;
        // Runs after readSetup and readRoot, since the SMTP key and the web lists come from them.
        takeSecrets();
        file_ = file;
        // Reading the protected file successfully lifts its protection.
        if (IsSameFile(protected_, file))
            protected_ = FolderItem();
    } else {
        // A new document: the program-wide SMTP account, and "Normal"
        // priority (no X-Priority header) until the user picks another;
        // a saved document keeps the row it stored.
        popPriority = 2;
        namespace g = modGlobals;
        cmbSMTPServer = g::mSMTPServer;
        txtSMTPPort = QString::number(g::mSMTPPort);
        txtSMTPUsername = g::mSMTPUsername;
        txtSMTPPassword = g::mSMTPPassword;
        // The global password is recorded under its key, so storeSecrets writes it only if the
        // user changes it.
        storedSecrets_.insert(SecretStore::SMTPKey(g::mSMTPServer, g::mSMTPPort, g::mSMTPUsername), g::mSMTPPassword);
    }
    // The clamp covers both branches: a value outside the five format rows becomes plain text.
    if (popFormat < 0 || popFormat >= FormatRows().size())
        popFormat = 0;

    if (!quiet && !renamedFilters.isEmpty())
        ShowMessage(QStringLiteral("Some filters of \"") + file.DisplayName()
            + QStringLiteral("\" had the name of another filter.\n\nEach now has a name of its own, so that the "
                             "filter you choose is the one counted and mailed:\n")
            + renamedFilters.join(QLatin1Char('\n')));
    if (!quiet) {
        // Each named with what keeps it from being sent: gone, or there but
        // no regular file or not readable.
        QStringList missing;
        // allNotFound picks the wording. A file marked Missing when read but attachable now is
        // listed by path alone, like a file not found.
        bool allNotFound = true;
        for (const Attachment& a : attachments) {
            // Missing was set by readRoot when the file was read.
            if (!a.Missing)
                continue;
            const QString path = a.File.IsNil() ? a.SavedPath : a.File.NativePath();
            const AttachmentState state = CheckAttachment(a.File);
            if (state == AttachmentState::NotFound || state == AttachmentState::Attachable) {
                missing.append(path);
            } else {
                allNotFound = false;
                missing.append(path + QStringLiteral(" ") + AttachmentStateText(state));
            }
        }
        if (!missing.isEmpty())
            ShowMessage(QStringLiteral("Some attachments of \"") + file.DisplayName()
                + (allNotFound ? QStringLiteral("\" could not be found.\n\nThey stay in the list, marked as missing, "
                                                "until you remove them or put the files back:\n")
                               : QStringLiteral("\" cannot be attached.\n\nThey stay in the list, marked as missing, "
                                                "until you remove them or mend them:\n"))
                + missing.join(QLatin1Char('\n')));
    }
    return true;
}

void MailingDocument::readSetup(const XMLData& setup)
{
    // The format from its three flags; none keeps the current choice.
    const bool plain = ReadBoolean(setup, "sendAsPlain", false);
    const bool styled = ReadBoolean(setup, "sendAsWYSIWYG", false);
    const bool html = ReadBoolean(setup, "sendAsHTML", false);
    // Plain with styled wins over plain with HTML, so all three flags give 4; without plain,
    // styled wins over HTML and gives 2.
    if (plain && styled)
        popFormat = 4;
    else if (plain && html)
        popFormat = 3;
    else if (plain)
        popFormat = 0;
    else if (styled)
        popFormat = 2;
    else if (html)
        popFormat = 1;

    txtSubject = ReadText(setup, "txtSubject", QString());
    txtOrganization = ReadText(setup, "txtOrganization", QString());
    txtFromEmail = ReadText(setup, "txtFromEmail", QString());
    txtFromName = ReadText(setup, "txtFromName", QString());
    // Priority and precedence have five rows each, and anything else becomes row 0.
    popPriority = ReadRowIndex(setup, "popPriority", 5);
    popPrecedence = ReadRowIndex(setup, "popPrecedence", 5);
    bodyPlainText = ReadText(setup, "bodyPlainText", QString());
    bodyHTMLText = ReadText(setup, "bodyHTMLText", QString());

    // The styled body: an old document's styled content, when it has one,
    // stands in the way of the runs.
    if (ReadText(setup, "bodyStyledTextContent", QString()).isEmpty()) {
        // The start and length written with each run are not read back; a run's place follows from
        // the texts before it.
        for (const pugi::xml_node node : XmlChildrenNamed(setup.GetNode(QStringLiteral("styleruns")), "run")) {
            const XMLData run = setup.Over(node);
            StyleRun r;
            r.Bold = ReadBoolean(run, "bold", false);
            r.Font = ReadText(run, "font", QString());
            r.Italic = ReadBoolean(run, "italic", false);
            r.Size = ReadInteger(run, "size", 14);
            r.Text = ReadText(run, "text", QString());
            r.TextColor = run.GetColor(QStringLiteral("color"), 0);
            r.Underline = ReadBoolean(run, "underline", false);
            styleruns.push_back(std::move(r));
        }
    }
    WYSIWYGBackColor = setup.GetColor(QStringLiteral("WYSIWYGBackColor"), 0xFFFFFF);

    txtHeaderTo = ReadText(setup, "txtHeaderTo", QString());
    // An empty To gets the no-list reference, as resetForLoad gives.
    if (txtHeaderTo.isEmpty())
        txtHeaderTo = NoListSelected();
    txtHeaderFrom = ReadText(setup, "txtHeaderFrom", QString());

    chkRotateSequentially = ReadBoolean(setup, "chkRotateSequentially", false);
    txtHeaderCC = ReadText(setup, "txtHeaderCC", QString());
    txtHeaderBCC = ReadText(setup, "txtHeaderBCC", QString());
    txtHeaderReturnPath = ReadText(setup, "txtHeaderReturnPath", QString());
    txtHeaderReplyTo = ReadText(setup, "txtHeaderReplyTo", QString());
    txtHeaderReturnReceipt = ReadText(setup, "txtHeaderReturnReceipt", QString());

    const QString ssl = ReadText(setup, "popSSLMode", QString());
    popSSLMode = SSLModeRows().first();
    // Unmatched or missing text keeps the first row.
    for (const QString& row : SSLModeRows())
        if (TextEquals(row, ssl)) {
            popSSLMode = row;
            break;
        }

    cmbSMTPServer = ReadText(setup, "cmbSMTPServer", QString());
    // The port is stored as a number and held as text, 25 when absent.
    txtSMTPPort = QString::number(ReadInteger(setup, "txtSMTPPort", 25));
    txtSMTPUsername = ReadText(setup, "txtSMTPUsername", QString());
    // Only files that still store a password fill this; takeSecrets then moves the password into
    // the keyring.
    txtSMTPPassword = ReadText(setup, "txtSMTPPassword", QString());

    cmbRequiredStatus = ReadText(setup, "cmbRequiredStatus", AnyStatus());
    chkEndOfList = ReadBoolean(setup, "chkEndOfList", true);
    txtFirstRecipient = ReadText(setup, "txtFirstRecipient", QStringLiteral("1"));
    txtFinalRecip = ReadText(setup, "txtFinalRecip", QString());
    txtQueueSize = ReadText(setup, "txtQueueSize", QStringLiteral("20"));
    txtSendLimit = ReadText(setup, "txtSendLimit", QStringLiteral("0"));
    lblLastSent = ReadText(setup, "lblLastSent", QString());
    chkSupportUTF8 = ReadBoolean(setup, "chkSupportUTF8", false);

    const int32_t attach = ReadInteger(setup, "radAttach", -1);
    // Only 0 and 1 are kept; the missing value (-1) and any other give 2.
    radAttach = attach == 0 || attach == 1 ? attach : 2;

    selectedFilter = ReadText(setup, "selectedFilter", NoFilterSelected());
}

void MailingDocument::readRoot(const XMLData& root)
{
    for (const QString& text : root.GetArray(QStringLiteral("attachments"), QStringLiteral("path"), true, true)) {
        Attachment a;
        a.SavedPath = text;
        a.File = FolderItemFromPathOrURL(text);
        // SavedPath keeps the text as stored, so a missing attachment can be written back
        // unchanged.
        a.Missing = !IsRegularFile(a.File) || !a.File.IsReadable();
        attachments.push_back(std::move(a));
    }

    for (const pugi::xml_node node : XmlChildrenNamed(root.GetNode(QStringLiteral("headers")), "header")) {
        const XMLData header = root.Over(node);
        headers.push_back({ ReadText(header, "name", QString()), ReadText(header, "value", QString()) });
    }

    for (const pugi::xml_node node :
        XmlChildrenNamed(root.GetNode(QStringLiteral("recipient-lists")), "recipient-list")) {
        auto list = ContactList::Create();
        list->SetupFromXML(root.Over(node));
        // Each list gets a fresh ID from the document's generator, replacing any that SetupFromXML
        // set.
        list->UniqueID = generateNewContactListUID();
        xContactLists.push_back(std::move(list));
    }
    for (const pugi::xml_node node :
        XmlChildrenNamed(root.GetNode(QStringLiteral("variable-lists")), "variable-list")) {
        auto list = VariableList::Create();
        list->SetupFromXML(root.Over(node));
        list->UniqueID = generateNewVariableListUID();
        xVariableLists.push_back(std::move(list));
    }

    // Every child of filter-lists is a filter, whatever its name.
    const pugi::xml_node filterLists = root.GetNode(QStringLiteral("filter-lists"));
    // Text and comment nodes are skipped, so only element children become filters.
    for (pugi::xml_node node = filterLists.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        auto filter = std::make_shared<filterCompare>();
        filter->SetupFromXML(root.Over(node));
        filters.push_back(std::move(filter));
    }
    // A selection naming no filter falls back to the no-filter row.
    if (!SelectedFilter())
        selectedFilter = NoFilterSelected();
}

// ---- secrets ----

QString MailingDocument::SMTPSecretKey(const QString& server, const QString& port, const QString& user)
{
    // The port is taken as a number, so the key matches the one LoadSettings builds from the
    // global integer port.
    return SecretStore::SMTPKey(server, PortNumber(port), user);
}

void MailingDocument::takeSecrets()
{
    // One keyring round trip for everything the document needs: its SMTP
    // password and the one item of every document list's password (a
    // document may hold a thousand lists). Passwords an old file still
    // holds move into the keyring, in one more round trip.
    SecretStore& store = SecretStore::Instance();
    // Any of server, user or password counts as an account.
    const bool hasAccount = !cmbSMTPServer.isEmpty() || !txtSMTPUsername.isEmpty() || !txtSMTPPassword.isEmpty();
    const QString smtpKey = SMTPSecretKey(cmbSMTPServer, txtSMTPPort, txtSMTPUsername);
    std::vector<ContactList*> webLists;
    for (const ContactListRef& list : xContactLists)
        if (!list->WebIDSecret.isEmpty() || !list->UniqueWebID.isEmpty())
            webLists.push_back(list.get());
    QStringList reads;
    // The keyring is read for the SMTP password only when the file held none; a password in the
    // file is moved there instead.
    if (hasAccount && txtSMTPPassword.isEmpty())
        reads << smtpKey;
    if (!webLists.empty())
        reads << SecretStore::DocumentListsKey();
    // With nothing to read, the keyring is not called at all.
    const QHash<QString, QString> found = reads.isEmpty() ? QHash<QString, QString>() : store.ReadMany(reads);

    std::vector<std::pair<QString, QString>> moves;
    if (hasAccount) {
        if (txtSMTPPassword.isEmpty())
            txtSMTPPassword = found.value(smtpKey);
        else
            moves.emplace_back(smtpKey, txtSMTPPassword);
        // The value is recorded even when empty, so storeSecrets compares against it.
        storedSecrets_.insert(smtpKey, txtSMTPPassword);
    }
    // One keyring item holds the secrets of every document's lists as text, parsed here into a map
    // from list key to secret.
    QHash<QString, QString> listSecrets = SecretStore::SecretsFromText(found.value(SecretStore::DocumentListsKey()));
    bool listsMoved = false;
    for (ContactList* list : webLists) {
        const QString key = SecretStore::ListSecretKey(*list);
        // A list with no secret takes the keyring's. A list whose secret differs updates the map
        // and forces the shared item to be rewritten.
        if (list->WebIDSecret.isEmpty()) {
            list->WebIDSecret = listSecrets.value(key);
        } else if (listSecrets.value(key) != list->WebIDSecret) {
            listSecrets.insert(key, list->WebIDSecret);
            listsMoved = true;
        }
        storedSecrets_.insert(key, list->WebIDSecret);
    }
    if (listsMoved)
        moves.emplace_back(SecretStore::DocumentListsKey(), SecretStore::SecretsText(listSecrets));
    if (!moves.empty())
        store.WriteMany(moves);
}

void MailingDocument::storeSecrets()
{
    // What changed goes to the keyring in one round trip.
    std::vector<std::pair<QString, QString>> changed;
    auto differs = [&](const QString& key, const QString& secret) {
        const auto known = storedSecrets_.constFind(key);
        // A key never recorded counts as changed only when its secret is non-empty, so an empty
        // password that was never stored is not written.
        return known == storedSecrets_.constEnd() ? !secret.isEmpty() : known.value() != secret;
    };
    // The same account test as in takeSecrets, so a document without an account writes no SMTP
    // key.
    if (!cmbSMTPServer.isEmpty() || !txtSMTPUsername.isEmpty() || !txtSMTPPassword.isEmpty()) {
        const QString key = SMTPSecretKey(cmbSMTPServer, txtSMTPPort, txtSMTPUsername);
        if (differs(key, txtSMTPPassword)) {
            changed.emplace_back(key, txtSMTPPassword);
            storedSecrets_.insert(key, txtSMTPPassword);
        }
    }
    // Lists of the same web list keep its password while one of them has it.
    const QHash<QString, QString> listSecrets = SecretStore::ListSecrets(xContactLists);
    QStringList changedLists;
    for (auto it = listSecrets.cbegin(); it != listSecrets.cend(); ++it)
        if (differs(it.key(), it.value()))
            changedLists << it.key();
    if (!changedLists.isEmpty()) {
        // The one item of every document's lists: this document's changes
        // go into what it holds (known since it was read or written in this
        // run, or read now).
        SecretStore& store = SecretStore::Instance();
        // The shared item is read again so other documents' entries survive; only this document's
        // changed keys are overwritten, and a failed read starts from an empty map.
        QHash<QString, QString> all
            = SecretStore::SecretsFromText(store.Read(SecretStore::DocumentListsKey()).value_or(QString()));
        for (const QString& key : changedLists) {
            all.insert(key, listSecrets.value(key));
            storedSecrets_.insert(key, listSecrets.value(key));
        }
        changed.emplace_back(SecretStore::DocumentListsKey(), SecretStore::SecretsText(all));
    }
    if (!changed.empty())
        SecretStore::Instance().WriteMany(changed);
}

// ---- saving ----

void MailingDocument::WriteToXML(pugi::xml_document& document) const
{
    // Everything goes under the single root element "qvb-document", with the scalar settings in
    // its "setup" child.
    pugi::xml_node root = document.append_child("qvb-document");
    pugi::xml_node setup = root.append_child("setup");

    AppendText(setup, "bodyHTMLText", bodyHTMLText);
    AppendText(setup, "bodyPlainText", bodyPlainText);
    pugi::xml_node runs = setup.append_child("styleruns");
    // start adds up the run lengths, e.g. runs "Hi" and "there" get start 0, length 2 and then
    // start 2, length 5.
    int32_t start = 0;
    for (const StyleRun& r : styleruns) {
        pugi::xml_node run = runs.append_child("run");
        AppendText(run, "text", r.Text);
        AppendXMLBooleanElement(run, "bold", r.Bold);
        AppendText(run, "font", r.Font);
        AppendXMLBooleanElement(run, "italic", r.Italic);
        AppendXMLIntegerElement(run, "size", r.Size);
        AppendXMLColorElement(run, "color", r.TextColor);
        AppendXMLBooleanElement(run, "underline", r.Underline);
        const int32_t length = static_cast<int32_t>(r.Text.size());
        AppendXMLIntegerElement(run, "start", start);
        AppendXMLIntegerElement(run, "length", length);
        start += length;
    }
    AppendXMLColorElement(setup, "WYSIWYGBackColor", WYSIWYGBackColor);
    // The inverse of readSetup's mapping, e.g. 3 sets sendAsPlain and sendAsHTML.
    AppendXMLBooleanElement(setup, "sendAsPlain", popFormat == 0 || popFormat == 3 || popFormat == 4);
    AppendXMLBooleanElement(setup, "sendAsWYSIWYG", popFormat == 2 || popFormat == 4);
    AppendXMLBooleanElement(setup, "sendAsHTML", popFormat == 1 || popFormat == 3);
    AppendText(setup, "txtOrganization", txtOrganization);
    AppendText(setup, "txtFromEmail", txtFromEmail);
    AppendText(setup, "txtFromName", txtFromName);
    AppendText(setup, "txtSubject", txtSubject);
    AppendXMLIntegerElement(setup, "popPriority", popPriority);
    AppendXMLIntegerElement(setup, "popPrecedence", popPrecedence);
    AppendXMLBooleanElement(setup, "chkRotateSequentially", chkRotateSequentially);
    AppendText(setup, "txtHeaderFrom", txtHeaderFrom);
    AppendText(setup, "txtHeaderTo", txtHeaderTo);
    AppendText(setup, "txtHeaderCC", txtHeaderCC);
    AppendText(setup, "txtHeaderBCC", txtHeaderBCC);
    AppendText(setup, "txtHeaderReturnPath", txtHeaderReturnPath);
    AppendText(setup, "txtHeaderReturnReceipt", txtHeaderReturnReceipt);
    AppendText(setup, "txtHeaderReplyTo", txtHeaderReplyTo);
    AppendText(setup, "popSSLMode", popSSLMode);
    // A value outside 0 to 2 is left out, and readSetup then reads it as 2.
    if (radAttach >= 0 && radAttach <= 2)
        AppendXMLIntegerElement(setup, "radAttach", radAttach);
    AppendText(setup, "cmbSMTPServer", cmbSMTPServer);
    AppendXMLIntegerElement(setup, "txtSMTPPort", PortNumber(txtSMTPPort));
    AppendText(setup, "txtSMTPUsername", txtSMTPUsername);
    // The element is written empty, so the file never holds the password.
    AppendText(setup, "txtSMTPPassword", QString()); // kept in the keyring
    AppendText(setup, "cmbRequiredStatus", cmbRequiredStatus);
    AppendXMLBooleanElement(setup, "chkEndOfList", chkEndOfList);
    AppendText(setup, "txtFinalRecip", txtFinalRecip);
    AppendText(setup, "txtFirstRecipient", txtFirstRecipient);
    AppendText(setup, "txtQueueSize", txtQueueSize);
    AppendText(setup, "txtSendLimit", txtSendLimit);
    AppendText(setup, "lblLastSent", lblLastSent);
    AppendXMLBooleanElement(setup, "chkSupportUTF8", chkSupportUTF8);

    QStringList paths;
    for (const Attachment& a : attachments)
        paths.append(a.Missing || a.File.IsNil() ? a.SavedPath : SaveInfoText(a.File));
    AppendXMLStringArray(root, "attachments", "path", paths, true);

    pugi::xml_node headerList = root.append_child("headers");
    for (const CustomHeader& h : headers) {
        pugi::xml_node header = headerList.append_child("header");
        AppendText(header, "name", h.name);
        AppendText(header, "value", h.value);
    }

    // In the order of the window's rows (sorted by name), each list once.
    pugi::xml_node contactLists = root.append_child("recipient-lists");
    for (const size_t i : SortedByName(xContactLists))
        xContactLists[i]->WriteToXML(contactLists);
    pugi::xml_node variableLists = root.append_child("variable-lists");
    for (const size_t i : SortedByName(xVariableLists))
        xVariableLists[i]->WriteToXML(variableLists);

    pugi::xml_node filterLists = root.append_child("filter-lists");
    for (const filterCompareRef& f : filters)
        f->WriteToXML(filterLists);
    AppendText(setup, "selectedFilter", selectedFilter);
}

bool MailingDocument::SaveDocument(FolderItem& file, SaveMode mode)
{
    // A nil file saves nothing and reports failure.
    if (file.IsNil())
        return false;
    // Only a plain Save is blocked. Save As to the protected file goes ahead and, on success,
    // lifts the protection below.
    if (mode == SaveMode::Save && !protected_.IsNil() && IsSameFile(protected_, file)) {
        ShowMessage(QStringLiteral("The document could not be saved to \"") + file.DisplayName()
            + QStringLiteral("\".\n\nThat file could not be read when it was opened, so it is not replaced. "
                             "Use Save As to save the document under another name, or choose this file "
                             "there to replace it."));
        return false;
    }
    pugi::xml_document document;
    WriteToXML(document);
    // A failed write returns before storeSecrets and before file_ changes, so the keyring and the
    // document's file stay as they were.
    if (!SaveXMLFile(&document, file, false, QStringLiteral("XML?"), QStringLiteral("QVEC")))
        return false;
    storeSecrets();
    file_ = file;
    if (IsSameFile(protected_, file))
        protected_ = FolderItem();
    return true;
}

} // namespace qv
