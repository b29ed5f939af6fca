/*
 * Builds the list editor's Export window and turns its controls into ListExportWriter options. The
 * constructor lays out fixed-position controls on a 498×383 page and wires the two delimiter
 * popups, the field list, the buttons and the keyboard shortcuts. The field list stays empty until
 * setupControls fills it from the editor's working list; until then Export can only warn that no
 * field is checked. Options() reads the controls anew on each call, so the export uses what is on
 * screen at the moment of the click. btnExportText_Action checks the fields, asks for a file
 * through the test hook or the system dialog, optionally collects the selected items' IDs, writes
 * the text and closes.
 */
#include "transfer/gui/wndExport.h"

#include "framework/MessageBox.h"
#include "model/ContactStatus.h"
#include "ui/base/ListEditorHost.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/FileTypes.h"
#include "util/FileHelpers.h"
#include "util/ShowMessage.h"
#include "util/gui/FileDialogs.h"
#include "util/gui/LayoutHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>

namespace qv
{

namespace
{
// The CSV row's text is compared in delimiterOf, the change handler, Options and the export
// action, so this one constant keeps all of them in step.
const QString kCSV = QStringLiteral("Comma (CSV)");
const QString kOther = QStringLiteral("Other:");
const QString kPCLinebreak = QStringLiteral("PC Linebreak");

// A function-local static, so the hook exists on first use. It is empty by default, and
// btnExportText_Action then falls back to the system save dialog. It is shared by every Export
// window.
wndExport::SaveFileQuestion& saveFileQuestion()
{
    static wndExport::SaveFileQuestion question;
    return question;
}

// Popup rows are matched ignoring case, so "comma" and "Comma" both map to ",".
bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The delimiter a popup row stands for ("Other:" the text of its field).
QString delimiterOf(const QString& row, const TextFieldUndo* other)
{
    // The field popup's "Comma (CSV)" and the record popup's "Comma" both give ",". A row that
    // matches nothing falls through to an empty delimiter.
    if (same(row, kCSV) || same(row, QStringLiteral("Comma")))
        return QStringLiteral(",");
    if (same(row, QStringLiteral("Space")))
        return QStringLiteral(" ");
    if (same(row, QStringLiteral("Tab")))
        return QStringLiteral("\t");
    if (same(row, QStringLiteral("Mac Linebreak")))
        return QStringLiteral("\r");
    if (same(row, kPCLinebreak))
        return QStringLiteral("\r\n");
    if (same(row, QStringLiteral("UNIX Linebreak")))
        return QStringLiteral("\n");
    if (same(row, kOther))
        return other->text();
    return QString();
}

// Makes an unnamed, left-aligned, vertically centred label in the parent's font at a fixed
// rectangle. The constructor later grows each label to fit its final text.
QLabel* label(const QString& text, QWidget* parent, int x, int y, int w, int h)
{
    QLabel* l = layout::NamedLabel("", text, parent->font(), false, Qt::AlignLeft | Qt::AlignVCenter, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

QFont smallFont(QFont f)
{
    f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}
} // namespace

// Replacing the hook affects every later export, including exports from windows already open. An
// empty function brings back the system dialog.
void wndExport::SetSaveFileQuestion(SaveFileQuestion question) { saveFileQuestion() = std::move(question); }

wndExport::wndExport(ListEditorHost& editor)
    : WindowVRX(editor.EditorWindow())
    , wParent(editor.EditorWindow())
    , editor_(&editor)
{
    // With WA_DeleteOnClose, both Cancel and a successful export destroy the window, so nothing
    // may touch it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // ApplicationModal blocks every other window, the editor included, while this one is open.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Export"));
    editor.AddOwnedWindow(this);
    auto* page = new QWidget(this);
    setCentralWidget(page);
    // All geometry below is absolute within this fixed page size.
    page->setFixedSize(498, 383);

    QFont bold = font();
    bold.setBold(true);
    lblBigInfoBold[0] = label(QStringLiteral("Export items to a flat text file."), page, 20, 14, 458, 16);
    lblSmallInfo = label(QStringLiteral("Drag and reorder fields to specify a new export order. Only checked fields "
                                        "will be exported."),
        page, 20, 36, 458, 26);
    lblSmallInfo->setWordWrap(true);
    lblSmallInfo->setFont(smallFont(font()));
    // A delimiter choice: its heading, its popup and its "Other:" field.
    const auto delimiter = [page](const QString& heading, const QString& name, int top, QLabel*& title,
                               QComboBox*& popup, TextFieldUndo*& other) {
        // The popup sits 20 px below its heading, and the "Other:" field sits to its right at x
        // 163.
        title = label(heading, page, 20, top, 196, 16);
        popup = new QComboBox(page);
        popup->setObjectName(QStringLiteral("pop") + name);
        popup->setGeometry(20, top + 20, 135, 24);
        other = new TextFieldUndo(page);
        other->setObjectName(QStringLiteral("txt") + name);
        other->setGeometry(163, top + 21, 53, 22);
        // The field stays hidden until the matching change handler shows it for the "Other:" row.
        other->hide();
    };
    delimiter(QStringLiteral("Field Delimiter"), QStringLiteral("TextFieldDelimiter"), 74, lblBigInfoBold[1],
        popTextFieldDelimiter, txtTextFieldDelimiter);
    delimiter(QStringLiteral("Record Delimiter"), QStringLiteral("TextRecordDelimiter"), 128, lblBigInfoBold[2],
        popTextRecordDelimiter, txtTextRecordDelimiter);
    lblBigInfoBold[4] = label(QStringLiteral("Options"), page, 20, 183, 196, 16);
    chkTextSelectedItemsOnly = new QCheckBox(QStringLiteral("Selected items only"), page);
    chkTextSelectedItemsOnly->setGeometry(20, 205, 196, 18);
    chkTextIncludeHeaderRow = new QCheckBox(QStringLiteral("Include header row"), page);
    chkTextIncludeHeaderRow->setGeometry(20, 227, 196, 18);
    lblFilter = label(QStringLiteral("Filter"), page, 20, 257, 196, 16);
    cmbStatus = new ComboBoxUndo(page);
    cmbStatus->setObjectName(QStringLiteral("cmbStatus"));
    cmbStatus->setGeometry(20, 277, 196, 24);
    // The box is editable with no completer and NoInsert, so a typed status is never added as a
    // row. Options passes the text exactly as typed.
    cmbStatus->setEditable(true);
    cmbStatus->setCompleter(nullptr);
    cmbStatus->setInsertPolicy(QComboBox::NoInsert);
    lstTextExportFields = new QTreeWidget(page);
    lstTextExportFields->setObjectName(QStringLiteral("lstTextExportFields"));
    lstTextExportFields->setGeometry(228, 74, 250, 258);
    lstTextExportFields->setColumnCount(2);
    lstTextExportFields->setHeaderHidden(true);
    lstTextExportFields->setRootIsDecorated(false);
    lstTextExportFields->setAlternatingRowColors(true);
    lstTextExportFields->setSelectionMode(QAbstractItemView::SingleSelection);
    // InternalMove lets the user drag rows into a new order. Options reads the rows top to bottom,
    // so the order on screen is the export order.
    lstTextExportFields->setDragDropMode(QAbstractItemView::InternalMove);
    lstTextExportFields->setDefaultDropAction(Qt::MoveAction);
    lstTextExportFields->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstTextExportFields->header()->setStretchLastSection(false);
    lstTextExportFields->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Column 1 always holds empty text (see AddSpecialRow). It keeps a fixed 84 px width while
    // column 0 stretches.
    lstTextExportFields->setColumnWidth(1, 84);
    lstTextExportFields->setFont(smallFont(font()));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), page);
    btnCancel->setGeometry(306, 341, 80, 24);
    btnExportText = new QPushButton(QStringLiteral("Export"), page);
    btnExportText->setObjectName(QStringLiteral("btnExportText"));
    btnExportText->setGeometry(398, 341, 80, 24);
    btnExportText->setDefault(true);
    StaticText1 = label(QStringLiteral("Only export contacts matching this status."), page, 20, 307, 196, 32);
    StaticText1->setWordWrap(true);
    StaticText1->setFont(smallFont(font()));
    // Fonts are set before the growing step below, because that step measures each label in its
    // final font.
    for (QLabel* l : { lblBigInfoBold[0], lblBigInfoBold[1], lblBigInfoBold[2], lblBigInfoBold[4], lblFilter })
        l->setFont(bold);
    // Each label at its final font, grown to its text.
    for (QLabel* l : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        l->setGeometry(layout::GrownToText(l, l->geometry()));

    // The shared rows go after a different first row in each popup: "Comma (CSV)" for fields,
    // "Comma" for records.
    const QStringList rows = { QStringLiteral("Space"), QStringLiteral("Tab"), QStringLiteral("Mac Linebreak"),
        kPCLinebreak, QStringLiteral("UNIX Linebreak"), kOther };
    popTextFieldDelimiter->addItem(kCSV);
    popTextFieldDelimiter->addItems(rows);
    popTextRecordDelimiter->addItem(QStringLiteral("Comma"));
    popTextRecordDelimiter->addItems(rows);
    // The field popup starts on "Comma (CSV)", so the record popup starts locked at PC Linebreak,
    // just as popTextFieldDelimiter_Change would leave it.
    popTextRecordDelimiter->setCurrentText(kPCLinebreak);
    popTextRecordDelimiter->setEnabled(false);
    cmbStatus->addItems(ContactStatus::RequiredChoices(QStringLiteral("(Any Status)")));
    cmbStatus->setCurrentIndex(0);

    setTabOrder(popTextFieldDelimiter, txtTextFieldDelimiter);
    setTabOrder(txtTextFieldDelimiter, popTextRecordDelimiter);
    setTabOrder(popTextRecordDelimiter, txtTextRecordDelimiter);
    setTabOrder(txtTextRecordDelimiter, chkTextSelectedItemsOnly);
    setTabOrder(chkTextSelectedItemsOnly, chkTextIncludeHeaderRow);
    setTabOrder(chkTextIncludeHeaderRow, cmbStatus);
    setTabOrder(cmbStatus, lstTextExportFields);
    setTabOrder(lstTextExportFields, btnCancel);
    setTabOrder(btnCancel, btnExportText);

    // The signals are connected only after the popups are filled, so the setup calls above run no
    // handlers.
    connect(popTextFieldDelimiter, &QComboBox::currentIndexChanged, this, &wndExport::popTextFieldDelimiter_Change);
    connect(popTextRecordDelimiter, &QComboBox::currentIndexChanged, this, &wndExport::popTextRecordDelimiter_Change);
    connect(lstTextExportFields, &QTreeWidget::itemDoubleClicked, this, &wndExport::lstTextExportFields_DoubleClick);
    // Cancel only closes the window. Because of WA_DeleteOnClose, closing also deletes it.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(btnExportText, &QPushButton::clicked, this, &wndExport::btnExportText_Action);
    // Escape and Return/Enter click the buttons, so they take exactly the click path, including
    // Export's no-field check.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, btnCancel, &QPushButton::click);
    for (const int key : { Qt::Key_Return, Qt::Key_Enter })
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, btnExportText, &QPushButton::click);
    AddMenuHandlers();
}

// wParent is a QPointer. Once the editor window is gone, this returns false without dereferencing
// editor_.
bool wndExport::isContactList() const { return wParent && editor_->WorkingContactList(); }

void wndExport::setupControls()
{
    if (!isContactList()) {
        lblFilter->hide();
        cmbStatus->hide();
        chkTextIncludeHeaderRow->hide();
        StaticText1->hide(); // it speaks of the status filter hidden above
    }
    // Checks are saved by row text before clear() and restored after it. Running setupControls
    // again therefore keeps the user's checks for rows whose names remain. When two rows share a
    // name, the later row's state wins.
    QHash<QString, Qt::CheckState> checks;
    for (int i = 0; i < lstTextExportFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstTextExportFields->topLevelItem(i);
        checks.insert(item->text(0), item->checkState(0));
    }
    lstTextExportFields->clear();
    // There are six fixed rows, then one row per custom field, named from the list. Each custom
    // row's tag is its custom-field index.
    if (isContactList()) {
        AddSpecialRow(QStringLiteral("First Name"), ExportFieldTag::FirstName);
        AddSpecialRow(QStringLiteral("Last Name"), ExportFieldTag::LastName);
        AddSpecialRow(QStringLiteral("Full Name"), ExportFieldTag::FullName);
        AddSpecialRow(QStringLiteral("E-Mail Address"), ExportFieldTag::EMailAddress);
        AddSpecialRow(QStringLiteral("Status"), ExportFieldTag::Status);
        AddSpecialRow(QStringLiteral("Subscribed Date"), ExportFieldTag::SubscribedDate);
        const ContactListRef list = editor_->WorkingContactList();
        for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
            AddSpecialRow(list->FieldNames[static_cast<size_t>(i)], i);
    } else {
        // The one field a variable list has: unchecked, Export would write
        // nothing but line ends.
        AddSpecialRow(QStringLiteral("Value"), ExportFieldTag::Value);
        // This happens before the restore below, so a saved check state for "Value" overrides this
        // default.
        lstTextExportFields->topLevelItem(0)->setCheckState(0, Qt::Checked);
    }
    for (int i = 0; i < lstTextExportFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstTextExportFields->topLevelItem(i);
        if (const auto it = checks.constFind(item->text(0)); it != checks.cend())
            item->setCheckState(0, *it);
    }
}

void wndExport::AddSpecialRow(const QString& name, int tag)
{
    auto* item = new QTreeWidgetItem(lstTextExportFields, { name, QString() });
    // Rows can be dragged but nothing can be dropped onto them, so InternalMove only reorders
    // top-level rows and never nests one row under another.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    item->setCheckState(0, Qt::Unchecked);
    // Options sends this tag together with the row name.
    item->setData(0, Qt::UserRole, tag);
}

void wndExport::popTextFieldDelimiter_Change()
{
    const QString row = popTextFieldDelimiter->currentText();
    txtTextFieldDelimiter->setVisible(same(row, kOther));
    // CSV forces and locks PC Linebreak. Any other choice unlocks the record popup but keeps its
    // current row.
    if (same(row, kCSV)) {
        // Changing the row fires popTextRecordDelimiter_Change, which hides the record "Other:"
        // field.
        popTextRecordDelimiter->setCurrentText(kPCLinebreak);
        popTextRecordDelimiter->setEnabled(false);
    } else {
        popTextRecordDelimiter->setEnabled(true);
    }
}

void wndExport::popTextRecordDelimiter_Change()
{
    txtTextRecordDelimiter->setVisible(same(popTextRecordDelimiter->currentText(), kOther));
}

void wndExport::lstTextExportFields_DoubleClick()
{
    // Only a current item that is also selected is toggled, so a double-click that left no
    // selection does nothing.
    QTreeWidgetItem* item = lstTextExportFields->currentItem();
    if (!item || !item->isSelected())
        return;
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

ListExportOptions wndExport::Options() const
{
    ListExportOptions o;
    // With CSV, csv is true and fieldDelimiter is also ",".
    o.csv = same(popTextFieldDelimiter->currentText(), kCSV);
    o.fieldDelimiter = delimiterOf(popTextFieldDelimiter->currentText(), txtTextFieldDelimiter);
    o.recordDelimiter = delimiterOf(popTextRecordDelimiter->currentText(), txtTextRecordDelimiter);
    // A header row is written only for contact lists, even if the hidden checkbox is checked.
    o.headerRow = isContactList() && chkTextIncludeHeaderRow->isChecked();
    for (int i = 0; i < lstTextExportFields->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = lstTextExportFields->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            o.fields.push_back({ item->text(0), item->data(0, Qt::UserRole).toInt() });
    }
    if (isContactList())
        o.statusFilter = cmbStatus->currentText();
    return o;
}

void wndExport::btnExportText_Action()
{
    // If the editor window is gone, nothing happens.
    if (!wParent)
        return;
    // A file of empty lines says nothing; the user is told before choosing
    // a file, and the window stays as it is.
    if (Options().fields.empty()) {
        ShowMessageBox(QStringLiteral("No field is checked for export."),
            QStringLiteral("Check the fields to write in the list on the right, then click Export again."),
            MessageKind::Caution);
        return;
    }
    const bool csv = same(popTextFieldDelimiter->currentText(), kCSV);
    const ContactListRef contacts = editor_->WorkingContactList();
    const VariableListRef variables = editor_->WorkingVariableList();
    // A contact list wins over a variable list. With neither, the name is empty.
    const QString listName = contacts ? contacts->Name : variables ? variables->Name : QString();
    const QString extension = csv ? QStringLiteral(".csv") : QStringLiteral(".txt");
    // For a list named "News" with CSV chosen, "News Export.csv" is passed to
    // ReplaceFileExtension.
    const QString suggested = ReplaceFileExtension(listName + QStringLiteral(" Export") + extension, extension);
    const FileType* type = csv ? FileTypes::CSVFile() : FileTypes::TextFile();
    const QString filter = type ? type->DialogFilter() : QString();
    FolderItem file = saveFileQuestion()
        ? saveFileQuestion()(QStringLiteral("Export List"), filter, suggested)
        : AskForSaveFile(QStringLiteral("Export List"), QString(), filter, suggested, this);
    // wParent is checked again because the editor can close while the save dialog is open.
    if (file.IsNil() || !wParent)
        return;

    const ListExportOptions options = Options();
    std::vector<int32_t> ids;
    const bool selectedOnly = chkTextSelectedItemsOnly->isChecked();
    // The editor's selected indexes are turned into UniqueIDs of the working list's items. A null
    // chosen means every item is exported.
    if (selectedOnly)
        for (const int index : editor_->SelectedItemIndexes())
            ids.push_back(
                contacts ? contacts->MyContacts()[index]->UniqueID() : variables->MyVariables()[index]->UniqueID());
    const std::vector<int32_t>* chosen = selectedOnly ? &ids : nullptr;
    const QByteArray text = contacts ? ListExportWriter::ContactsText(*contacts, chosen, options)
        : variables                  ? ListExportWriter::VariablesText(*variables, chosen, options)
                                     : QByteArray();
    QString error;
    // On failure the window stays open. It beeps and shows the error only when there is error
    // text; an empty error fails silently.
    if (!ListExportWriter::WriteFile(file, text, &error)) {
        if (!error.isEmpty()) {
            QApplication::beep();
            ShowMessage(error, false);
        }
        return;
    }
    // Closing after a successful write also deletes the window.
    close();
}

} // namespace qv
