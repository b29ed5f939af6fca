#include "lists/wndContactListEditor.h"

#include "compose/wndMain.h"
#include "framework/TextCompare.h"
#include "lists/threadLoadContacts.h"
#include "lists/wndContactDetails.h"
#include "lists/wndFieldNames.h"
#include "model/ContactStatus.h"
#include "model/ListsBeingMailed.h"
#include "settings/ProgramSettings.h"
#include "settings/modGlobals.h"
#include "ui/base/TBContactList.h"
#include "ui/controls/BluebarVRX.h"
#include "ui/controls/ListBoxModel.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButtonBar.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/menuMain.h"
#include "util/ShowMessage.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace qv
{

namespace
{
const QString kCommandPrefix = QStringLiteral("com.orvintasoft.quillvane.macToolbarRecipEditor.");

// Work one timer tick may do before the event loop gets its turn again.
constexpr int kTickBudgetMs = 40;
// More removed rows than this reload the list instead of removing rows one
// by one.
constexpr int kRowsRemovedOneByOne = 64;

const char* const kMalformedPattern
    = "^([a-zA-Z0-9_\\-\\.])+@(([0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5]\\.[0-2]?[0-5]?[0-5])|((([a-"
      "zA-Z0-9\\-])+\\.)+([a-zA-Z\\-])+))$";

bool confirmSheet(wndContactListEditor* editor, const QString& message)
{
    QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::NoButton, editor);
    box.setInformativeText(QStringLiteral("This action cannot be undone."));
    box.setWindowModality(Qt::WindowModal);
    QPushButton* del = box.addButton(QStringLiteral("&Delete"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(del);
    editor->wMsg = &box;
    box.exec();
    return box.clickedButton() == del;
}

bool controlHeld() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

struct Command {
    const char* ending;
    const char* item;
};
// In the order the dispatcher tries them.
const Command kCommands[] = {
    { "new", "TBNew" },
    { "edit", "TBEdit" },
    { "delete", "TBDelete" },
    { "flagall", "TBFlagSelected" },
    { "deleteall", "TBDeleteAll" },
    { "import", "TBImport" },
    { "export", "TBExport" },
    { "fieldnames", "TBFieldNames" },
    { "advanced", "TBAdvanced" },
    { "subscribePage", "TBSubscribePage" },
};
} // namespace

wndContactListEditor::ToolbarQuestions& wndContactListEditor::toolbarQuestions()
{
    static ToolbarQuestions q { confirmSheet, controlHeld };
    return q;
}

void wndContactListEditor::ResetToolbarQuestions()
{
    toolbarQuestions() = ToolbarQuestions { confirmSheet, controlHeld };
}

const QStringList& wndContactListEditor::StatusTexts() { return ContactStatus::Texts(); }

QColor wndContactListEditor::StatusColor(const QString& status, const QString& address)
{
    if (ContactStatus::IsFailure(status))
        return QColor(255, 180, 180);
    if (TextEquals(status, u"Duplicate Name") || TextEquals(status, u"Duplicate E-Mail"))
        return QColor(255, 255, 180);
    if (TextEquals(status, u"Flagged"))
        return QColor(180, 255, 180);
    if (address.contains(QStringLiteral("(Error: "), Qt::CaseInsensitive))
        return QColor(255, 180, 180);
    return QColor();
}

wndContactListEditor::wndContactListEditor(wndMain* document, ContactListRef workingCopy)
    : ListEditorWindow(
        document, workingCopy ? workingCopy->Name : QString(), ColumnCount, QStringLiteral("New Contact"))
    , TempContactList(workingCopy ? std::move(workingCopy) : ContactList::Create())
{
    resize(688, 403);
    setMinimumSize(425, 250);
    CreateControls();
    // Wide enough at first for every toolbar button (none behind the
    // overflow) and every menu title.
    const int menuWidth = menuWidget() ? menuWidget()->sizeHint().width() : 0;
    resize(std::max({ width(), toolbar_->sizeHint().width(), menuWidth }), height());

    AddMenuHandler(this, QStringLiteral("FileNewContact"), [this](int) {
        ToolbarHandleClick(kCommandPrefix + QStringLiteral("new"));
        return true;
    });
    bindMenuHandlers();

    // The opener's set-up: a fresh editor is unmodified and searches by
    // full name.
    lstContacts()->SetListIndex(-1);
    SetWindowModifiedVRX(false);
    iCurrentSearchProvider = -6;
    LoadHeaderNames();
    if (const ContactListRef stored = storedList())
        rememberStatuses(*stored);
    ReloadList();
}

void wndContactListEditor::fitNumberColumn()
{
    // A cell of the column holds the row's picture and the position, with
    // the list's margins (3 before the picture, 4 after it, 2 at the end)
    // and a little room to spare.
    ListBoxStriped* list = lstContacts();
    const int digits = static_cast<int>(QString::number(std::max(0, TempContactList->MyContacts().Count() - 1)).size());
    const int needed = 3 + modGlobals::picIconUser.width() + 4
        + QFontMetrics(list->font()).horizontalAdvance(QString(digits, u'8')) + 2 + 6;
    if (list->columnWidth(ColNumber) < needed)
        list->setColumnWidth(ColNumber, needed);
}

void wndContactListEditor::rememberStatuses(const ContactList& list)
{
    baseline_.clear();
    baseline_.reserve(static_cast<size_t>(list.MyContacts().Count()));
    for (const QVBContactRef& c : list.MyContacts())
        baseline_.emplace(c->UniqueID(), c->Status());
}

wndContactListEditor::~wndContactListEditor()
{
    if (myLoadContactsThread) {
        myLoadContactsThread->wParent = nullptr;
        myLoadContactsThread->Kill();
    }
}

void wndContactListEditor::CreateControls()
{
    buttonBar()->hide();
    ListBoxStriped* list = lstContacts();
    list->setObjectName(QStringLiteral("lstContacts"));
    QStringList widths { QStringLiteral("50") };
    for (int c = 1; c < ColumnCount; ++c)
        widths << QStringLiteral("150");
    list->SetColumnWidths(widths.join(QLatin1Char(',')));
    const char* const headings[] = { "#", "First Name", "Last Name", "E-Mail Address", "Status", "Date Subscribed" };
    for (int c = 0; c < ColCustom0; ++c)
        list->SetHeading(c, QString::fromLatin1(headings[c]));
    list->SetSortedColumn(-1);

    // The search bar: "Search", the scope button, the field between its
    // top and bottom edges, the clear button.
    auto* bar = new QWidget(this);
    bar->setFixedHeight(31);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    cvsSearchLeftEmpty_ = new BluebarVRX(bar);
    cvsSearchLeftEmpty_->setObjectName(QStringLiteral("cvsSearchLeftEmpty"));
    cvsSearchLeftEmpty_->BlueType = 0;
    arwBusy_ = new ProgressWheel(cvsSearchLeftEmpty_);
    arwBusy_->setObjectName(QStringLiteral("arwBusy"));
    arwBusy_->setGeometry(6, 7, 16, 16);
    arwBusy_->hide();
    cvsDrop_ = new BluebarVRX(bar);
    cvsDrop_->setObjectName(QStringLiteral("cvsDrop"));
    cvsDrop_->BlueType = 1;
    cvsDrop_->HasSearchMenu = true;
    cvsDrop_->setFixedWidth(23);
    auto* middle = new QWidget(bar);
    middle->setFixedWidth(185);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(0);
    cvsSearchBoxTop_ = new BluebarVRX(middle);
    cvsSearchBoxTop_->BlueType = 2;
    cvsSearchBoxTop_->setFixedHeight(7);
    txtSearch_ = new TextFieldUndo(middle);
    txtSearch_->setObjectName(QStringLiteral("txtSearch"));
    txtSearch_->setFrame(false);
    txtSearch_->setFixedHeight(16);
    txtSearch_->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; }"));
    cvsSearchBoxBottom_ = new BluebarVRX(middle);
    cvsSearchBoxBottom_->BlueType = 3;
    cvsSearchBoxBottom_->setFixedHeight(8);
    middleLayout->addWidget(cvsSearchBoxTop_);
    middleLayout->addWidget(txtSearch_);
    middleLayout->addWidget(cvsSearchBoxBottom_);
    cvsCancel_ = new BluebarVRX(bar);
    cvsCancel_->setObjectName(QStringLiteral("cvsCancel"));
    cvsCancel_->BlueType = 4;
    cvsCancel_->setFixedWidth(22);
    barLayout->addWidget(cvsSearchLeftEmpty_, 1);
    barLayout->addWidget(cvsDrop_);
    barLayout->addWidget(middle);
    barLayout->addWidget(cvsCancel_);
    contentLayout()->insertWidget(0, bar);

    cvsStatusBar_ = new UtilityButtonBar(this);
    cvsStatusBar_->setObjectName(QStringLiteral("cvsStatusBar"));
    cvsStatusBar_->HasTopBorder = true;
    cvsStatusBar_->setFixedHeight(23);
    cvsStatusBar_->SetCaption(QStringLiteral("0 contacts"));
    contentLayout()->addWidget(cvsStatusBar_);

    tmSearch_.setInterval(333);
    tmSearch_.setSingleShot(true);
    tmLoadContacts_.setInterval(200);

    toolbar_ = new TBContactList(this);
    toolbar_->setObjectName(QStringLiteral("TBContactList1"));
    addToolBar(Qt::TopToolBarArea, toolbar_);
    connect(toolbar_, &NativeToolbar::Action, this, [this](ToolButton* item) {
        if (item)
            ToolbarHandleClick(item->Name());
    });

    connect(list, &ListBoxStriped::Change, this, [this] { lstContacts_Change(); });
    // Rows inserted, removed, reset or reordered make the row index stale.
    const auto rowsMoved = [this] { rowsMoved_ = true; };
    ListBoxModel* model = list->Model();
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsMoved);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsMoved);
    connect(model, &QAbstractItemModel::modelReset, this, rowsMoved);
    connect(model, &QAbstractItemModel::layoutChanged, this, rowsMoved);
    connect(list, &ListBoxStriped::DoubleClick, this, [this] { lstContacts_DoubleClick(); });
    list->KeyDown = [this](const QString& key) { return lstContacts_KeyDown(key); };
    list->CompareRows
        = [this](int a, int b, int column, int& result) { return lstContacts_CompareRows(a, b, column, result); };
    // Dates sort by the day the loader kept beside each row's date text;
    // contacts without a date come after the dated ones.
    list->NumericSortKeys = [this, list](int column, std::vector<double>& keys) {
        if (column != ColDate || !dateColumns_[ColDate])
            return false;
        keys.resize(static_cast<size_t>(list->RowCount()));
        for (int row = 0; row < list->RowCount(); ++row) {
            const QVariant day = list->CellTag(row, ColDate);
            keys[static_cast<size_t>(row)]
                = day.isValid() ? static_cast<double>(day.toLongLong()) : std::numeric_limits<double>::infinity();
        }
        return true;
    };
    list->CellBackgroundPaint = [list](ListCellGraphics& g, int row, int) {
        if (row >= list->RowCount() || list->Selected(row))
            return;
        const QColor fill = StatusColor(list->Cell(row, ColStatus), list->Cell(row, ColEMail));
        if (fill.isValid())
            g.Painter->fillRect(0, 0, g.Width, g.Height, fill);
    };
    connect(txtSearch_, &TextFieldUndo::TextChange, this, [this] { txtSearch_TextChange(); });
    connect(txtSearch_, &TextFieldUndo::Action, this, [this] { txtSearch_Action(); });
    connect(&tmSearch_, &QTimer::timeout, this, [this] { tmSearch_Action(); });
    connect(&tmLoadContacts_, &QTimer::timeout, this, [this] { TmLoadContacts_Action(); });
    connect(cvsDrop_, &BluebarVRX::ShowSearchMenu, this, [this](int x, int y) { cvsDrop_ShowSearchMenu(x, y); });
    connect(cvsCancel_, &BluebarVRX::StopSearch, this, [this] { cvsCancel_StopSearch(); });
}

// ---------------------------------------------------------------- loading

void wndContactListEditor::ReloadList()
{
    if (myLoadContactsThread) {
        // The old load stops at its next step; what it queued is dropped.
        myLoadContactsThread->wParent = nullptr;
        myLoadContactsThread->Kill();
        myLoadContactsThread->deleteLater();
        myLoadContactsThread = nullptr;
    }
    arwBusy_->show();
    fitNumberColumn();
    lstContacts()->DeleteAllRows();
    lstContacts_Change();
    auto* thread = new threadLoadContacts(this);
    thread->SearchString = txtSearch_->text();
    thread->wParent = this;
    thread->SetPriority(10);
    myLoadContactsThread = thread;
    tmLoadContacts_.setInterval(200);
    tmLoadContacts_.start();
    thread->Run();
}

void wndContactListEditor::appendRow(int position)
{
    static thread_local QHash<qint64, QString> dateTexts;
    const QVBContact& c = *TempContactList->MyContacts()[position];
    const std::optional<Date> date = c.dateSubscribed();
    QString dateText = QStringLiteral("unknown");
    QVariant day;
    if (date) {
        const qint64 julian = date->ToDateTime().date().toJulianDay();
        auto it = dateTexts.find(julian);
        if (it == dateTexts.end()) {
            if (dateTexts.size() > 4096)
                dateTexts.clear();
            it = dateTexts.insert(julian, date->LongDate());
        }
        dateText = *it;
        day = julian;
    }
    QStringList cells;
    cells.reserve(ColumnCount);
    cells << QString::number(position) << c.FirstName() << c.LastName() << c.EMailAddress() << c.Status() << dateText;
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
        cells << c.CustomFieldValue(i);
    ListBoxStriped* list = lstContacts();
    list->AddRow(cells);
    const int row = list->LastIndex();
    list->SetCellTag(row, ColNumber, c.UniqueID());
    // The day, so that sorting by date does not parse the text again.
    list->SetCellTag(row, ColDate, day);
    list->SetRowPicture(row, modGlobals::picIconUser);
}

void wndContactListEditor::TmLoadContacts_Action()
{
    threadLoadContacts* thread = myLoadContactsThread;
    if (!thread) {
        tmLoadContacts_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const int count = TempContactList->MyContacts().Count();
    while (!thread->indexToShow.empty() && clock.elapsed() < kTickBudgetMs) {
        const int pos = thread->indexToShow.front();
        thread->indexToShow.pop_front();
        if (pos < count)
            appendRow(pos);
    }
    // The view shows this tick's rows now.
    lstContacts()->Model()->Flush();
    UpdateCount();
    if (thread->Finished && thread->indexToShow.empty()) {
        Cleanup();
        thread->deleteLater();
        myLoadContactsThread = nullptr;
        tmLoadContacts_.stop();
        return;
    }
    // Rows still waiting come at the next turn of the event loop.
    tmLoadContacts_.setInterval(thread->indexToShow.empty() ? 200 : 0);
}

void wndContactListEditor::Cleanup()
{
    ListBoxStriped* list = lstContacts();
    if (list->SortedColumn() >= 0)
        list->Sort();
    arwBusy_->hide();
}

// ---------------------------------------------------------------- search

void wndContactListEditor::txtSearch_TextChange()
{
    if (!modGlobals::EnableLiveSearch)
        return;
    tmSearch_.stop();
    tmSearch_.start();
}

void wndContactListEditor::txtSearch_Action()
{
    tmSearch_.stop();
    ReloadList();
    cvsCancel_->SearchActive = !txtSearch_->text().isEmpty();
    cvsCancel_->update();
}

void wndContactListEditor::tmSearch_Action()
{
    ReloadList();
    cvsCancel_->SearchActive = true;
    cvsCancel_->update();
}

void wndContactListEditor::cvsCancel_StopSearch()
{
    txtSearch_->setText(QString());
    tmSearch_.stop();
    ReloadList();
}

void wndContactListEditor::cvsDrop_ShowSearchMenu(int x, int y)
{
    QMenu menu(this);
    const auto add = [&](const QString& caption, int tag) {
        QAction* a = menu.addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
        a->setData(tag);
        a->setCheckable(true);
        return a;
    };
    add(QStringLiteral("Everywhere"), -5);
    add(QStringLiteral("First Name"), -2);
    add(QStringLiteral("Last Name"), -1);
    add(QStringLiteral("Full Name"), -6);
    add(QStringLiteral("E-Mail Address"), -3);
    add(QStringLiteral("Status"), -4);
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
        add(TempContactList->FieldNames[static_cast<size_t>(i)], i);
    for (QAction* a : menu.actions())
        if (a->data().toInt() == iCurrentSearchProvider) {
            a->setChecked(true);
            break;
        }
    const QPoint at = cvsDrop_->mapToGlobal(QPoint(x, y)) - QPoint(x, y) + QPoint(0, cvsDrop_->height());
    QPointer<wndContactListEditor> self(this);
    QAction* chosen = menu.exec(at);
    if (!self || !chosen)
        return;
    iCurrentSearchProvider = chosen->data().toInt();
    ReloadList();
}

// ---------------------------------------------------------------- rows

void wndContactListEditor::LoadHeaderNames()
{
    ListBoxStriped* list = lstContacts();
    for (int i = 0; i < QVBContact::kCustomFieldCount; ++i) {
        const QString name = TempContactList->FieldNames[static_cast<size_t>(i)];
        list->SetHeading(ColCustom0 + i, name.isEmpty() ? QStringLiteral(" ") : name);
    }
    dateColumns_.assign(ColumnCount, false);
    for (int c = 0; c < ColumnCount; ++c)
        dateColumns_[static_cast<size_t>(c)] = TextEquals(list->Heading(c), u"Date Subscribed");
}

bool wndContactListEditor::lstContacts_CompareRows(int row1, int row2, int column, int& result)
{
    if (column < 0 || column >= ColumnCount || !dateColumns_[static_cast<size_t>(column)])
        return false;
    ListBoxStriped* list = lstContacts();
    qint64 a = 0;
    qint64 b = 0;
    if (column == ColDate) {
        // The loader keeps each row's day beside its date text.
        const QVariant da = list->CellTag(row1, column);
        const QVariant db = list->CellTag(row2, column);
        // Contacts without a date come after the dated ones, so that the
        // order stays one order (text and dates do not compare).
        if (!da.isValid() || !db.isValid()) {
            result = da.isValid() == db.isValid() ? 0 : da.isValid() ? -1 : 1;
            return true;
        }
        a = da.toLongLong();
        b = db.toLongLong();
    } else {
        const auto parse = [](const QString& text) {
            QDate d = QLocale().toDate(text, QLocale::LongFormat);
            if (!d.isValid())
                d = QLocale().toDate(text, QLocale::ShortFormat);
            return d;
        };
        const QDate da = parse(list->Cell(row1, column));
        if (!da.isValid())
            return false;
        const QDate db = parse(list->Cell(row2, column));
        if (!db.isValid())
            return false;
        a = da.toJulianDay();
        b = db.toJulianDay();
    }
    result = a < b ? -1 : a > b ? 1 : 0;
    return true;
}

void wndContactListEditor::UpdateCount()
{
    ListBoxStriped* list = lstContacts();
    const int rows = list->RowCount();
    QString caption = rows == 1 ? QStringLiteral(" 1 contact") : QString::number(rows) + QStringLiteral(" contacts");
    const int selected = list->SelCount();
    if (selected == 1) {
        const int pos
            = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(list->ListIndex(), ColNumber).toInt());
        if (pos >= 0)
            caption += QStringLiteral(" | Position: ") + QString::number(pos + 1);
    } else if (selected > 1) {
        caption += QStringLiteral(" | ") + QString::number(selected) + QStringLiteral(" selected");
    }
    cvsStatusBar_->SetCaption(caption);
}

void wndContactListEditor::UpdateRowStatusFromUID(int32_t uniqueID, const QString& status)
{
    setRowStatus(rowOfUniqueID(uniqueID), status);
}

void wndContactListEditor::UpdateRowStatusAt(int position, int32_t uniqueID, const QString& status)
{
    const ListBoxStriped* list = lstContacts();
    const bool shown
        = position >= 0 && position < list->RowCount() && list->CellTag(position, ColNumber).toInt() == uniqueID;
    setRowStatus(shown ? position : rowOfUniqueID(uniqueID), status);
}

void wndContactListEditor::setRowStatus(int row, const QString& status)
{
    if (row >= 0) {
        ListBoxStriped* list = lstContacts();
        list->SetCell(row, ColStatus, status);
        list->viewport()->update();
    }
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::PrepareRowLookup()
{
    // A few rows spread over the list tell whether row n shows contact n.
    const ListBoxStriped* list = lstContacts();
    const RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    const int rows = list->RowCount();
    bool inOrder = rows == contacts.Count();
    for (int k = 0; inOrder && k < 16 && rows > 0; ++k) {
        const int row = static_cast<int>(static_cast<int64_t>(rows - 1) * k / 15);
        inOrder = list->CellTag(row, ColNumber).toInt() == contacts[row]->UniqueID();
    }
    if (!inOrder)
        rowOfUniqueID(INT32_MIN);
}

int wndContactListEditor::rowOfUniqueID(int32_t uniqueID)
{
    const ListBoxStriped* list = lstContacts();
    const int rows = list->RowCount();
    const auto shownAt
        = [&](int row) { return row >= 0 && row < rows && list->CellTag(row, ColNumber).toInt() == uniqueID; };
    const auto known = rowOfUID_.find(uniqueID);
    if (known != rowOfUID_.end() && shownAt(known->second))
        return known->second;
    // Not known and the rows are as they were when the index was built:
    // the contact is not shown.
    if (known == rowOfUID_.end() && !rowsMoved_ && rowOfUIDCount_ == rows)
        return -1;
    rowOfUID_.clear();
    rowOfUID_.reserve(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
        rowOfUID_.emplace(list->CellTag(row, ColNumber).toInt(), row);
    rowsMoved_ = false;
    rowOfUIDCount_ = rows;
    const auto found = rowOfUID_.find(uniqueID);
    return found == rowOfUID_.end() ? -1 : found->second;
}

void wndContactListEditor::FixArrayPosColumn()
{
    std::unordered_map<int32_t, int> positions;
    const RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    positions.reserve(static_cast<size_t>(contacts.Count()));
    for (int i = 0; i < contacts.Count(); ++i)
        positions.emplace(contacts[i]->UniqueID(), i);
    ListBoxStriped* list = lstContacts();
    for (int row = 0; row < list->RowCount(); ++row) {
        const auto it = positions.find(list->CellTag(row, ColNumber).toInt());
        if (it != positions.end())
            list->SetCell(row, ColNumber, QString::number(it->second));
    }
}

void wndContactListEditor::lstContacts_Change()
{
    const int selected = lstContacts()->SelCount();
    toolbar_->TbDelete->setEnabled(selected > 0);
    toolbar_->TBEdit->setEnabled(selected == 1);
    UpdateCount();
}

bool wndContactListEditor::lstContacts_KeyDown(const QString& key)
{
    if (key.isEmpty())
        return false;
    const ushort code = key.at(0).unicode();
    if (code == 13 || code == 3) {
        if (lstContacts()->SelCount() > 0)
            ToolbarHandleClick(kCommandPrefix + QStringLiteral("edit"));
        return true;
    }
    if (code == 8 || code == 127) {
        if (lstContacts()->SelCount() > 0)
            ToolbarHandleClick(kCommandPrefix + QStringLiteral("delete"));
        return true;
    }
    return false;
}

void wndContactListEditor::lstContacts_DoubleClick()
{
    if (lstContacts()->SelCount() > 0)
        ToolbarHandleClick(kCommandPrefix + QStringLiteral("edit"));
}

// ---------------------------------------------------------------- commands

void wndContactListEditor::ToolbarHandleClick(const QString& command)
{
    int which = -1;
    for (int i = 0; i < static_cast<int>(std::size(kCommands)) && which < 0; ++i)
        if (TextEquals(command, QString(kCommandPrefix + QLatin1String(kCommands[i].ending)))
            || TextEquals(command, QString::fromLatin1(kCommands[i].item)))
            which = i;
    switch (which) {
    case 0:
        OpenContactDetails(-1);
        break;
    case 1: {
        ListBoxStriped* list = lstContacts();
        const int pos = list->SelCount() == 1
            ? TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(list->ListIndex(), ColNumber).toInt())
            : -1;
        if (pos < 0)
            QApplication::beep();
        else
            OpenContactDetails(pos);
        break;
    }
    case 2:
        doContactDelete();
        break;
    case 3:
        ToolbarShowFlagMenu(menuPosition().x(), menuPosition().y());
        break;
    case 4:
        ToolbarShowDeleteMenu(menuPosition().x(), menuPosition().y());
        break;
    case 5:
        OpenContactImport(*this);
        break;
    case 6:
        OpenContactExport(*this);
        break;
    case 7: {
        auto* names = new wndFieldNames(this);
        AddOwnedWindow(names);
        names->setupControls();
        names->ShowWithinVRX(this, false);
        break;
    }
    case 8:
        ToolbarShowAdvancedMenu(menuPosition().x(), menuPosition().y());
        break;
    case 9:
        OpenSubscribePage(*this);
        break;
    default:
        QApplication::beep();
        ShowMessage(QStringLiteral("Event was not handled for this toolbar item. Please contact Orvinta Software."));
        break;
    }
}

QPoint wndContactListEditor::menuPosition() const { return { QCursor::pos().x(), mapToGlobal(QPoint(0, 0)).y() }; }

wndContactDetails* wndContactListEditor::OpenContactDetails(int position)
{
    QVBContactRef contact;
    if (position < 0) {
        contact = QVBContact::Create();
        contact->SetUniqueID(-1);
        contact->SetStatus(u"OK");
    } else {
        contact = TempContactList->MyContacts()[position]->duplicateMe();
    }
    auto* details = new wndContactDetails(this, contact);
    AddOwnedWindow(details);
    details->setupControls();
    details->show();
    details->raise();
    details->activateWindow();
    return details;
}

void wndContactListEditor::NewItem() { ToolbarHandleClick(kCommandPrefix + QStringLiteral("new")); }

bool wndContactListEditor::confirm(const QString& message)
{
    QPointer<wndContactListEditor> self(this);
    const bool yes = toolbarQuestions().Confirm(this, message);
    if (self)
        wMsg = nullptr;
    return yes && self;
}

void wndContactListEditor::doContactDelete()
{
    if (wMsg)
        return;
    show();
    raise();
    ListBoxStriped* list = lstContacts();
    std::vector<int> rows;
    for (int row = list->RowCount() - 1; row >= 0; --row)
        if (list->Selected(row))
            rows.push_back(row);
    if (!toolbarQuestions().SkipConfirmation()) {
        QString message = QStringLiteral("Are you sure you wish to remove the selected contacts?");
        if (rows.size() == 1) {
            const int pos
                = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(rows[0], ColNumber).toInt());
            if (pos >= 0)
                message = QStringLiteral("Are you sure you wish to remove the contact \"")
                    + TempContactList->MyContacts()[pos]->GetContactName() + QStringLiteral("\"?");
        }
        if (!confirm(message))
            return;
    }
    removeContacts(rows);
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::removeContacts(const std::vector<int>& rows)
{
    if (rows.empty())
        return;
    ListBoxStriped* list = lstContacts();
    std::unordered_set<int32_t> ids;
    for (const int row : rows)
        ids.insert(list->CellTag(row, ColNumber).toInt());
    // A details window on a removed contact would write it back.
    for (QWidget* w : OwnedWindows())
        if (auto* details = qobject_cast<wndContactDetails*>(w); details && ids.count(details->TempContact->UniqueID()))
            details->close();
    // One pass over the list keeps the rest in order.
    RecordArray<QVBContact>& contacts = TempContactList->MyContacts();
    std::vector<QVBContactRef> kept;
    kept.reserve(static_cast<size_t>(contacts.Count()));
    for (const QVBContactRef& c : contacts)
        if (!ids.count(c->UniqueID()))
            kept.push_back(c);
    if (static_cast<int>(kept.size()) != contacts.Count()) {
        contacts.Clear();
        contacts.Reserve(static_cast<int>(kept.size()));
        for (QVBContactRef& c : kept)
            contacts.Append(std::move(c));
    }
    if (IsLoading() || static_cast<int>(rows.size()) > kRowsRemovedOneByOne) {
        // Positions queued or shown before the removal are stale: load again.
        ReloadList();
        return;
    }
    std::vector<int> descending(rows);
    std::sort(descending.begin(), descending.end(), std::greater<int>());
    for (const int row : descending)
        list->RemoveRow(row);
    FixArrayPosColumn();
    UpdateCount();
}

std::vector<int> wndContactListEditor::SelectedItemIndexes() const
{
    std::vector<int> indexes;
    const ListBoxStriped* list = lstContacts();
    for (int row = 0; row < list->RowCount(); ++row)
        if (list->Selected(row))
            if (const int pos
                = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(row, ColNumber).toInt());
                pos >= 0)
                indexes.push_back(pos);
    return indexes;
}

QString wndContactListEditor::chooseFromMenu(
    const QStringList& captions, const std::vector<bool>& enabled, int checked, const QPoint& at)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("contactEditorMenu"));
    for (int i = 0; i < captions.size(); ++i) {
        if (captions[i] == QLatin1String("-")) {
            menu.addSeparator()->setEnabled(false);
            continue;
        }
        QAction* a = menu.addAction(captions[i]);
        a->setData(i);
        a->setEnabled(i >= static_cast<int>(enabled.size()) || enabled[static_cast<size_t>(i)]);
        if (i == checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
    }
    QPointer<wndContactListEditor> self(this);
    QAction* chosen = menu.exec(at);
    if (!self || !chosen)
        return QString();
    return captions[chosen->data().toInt()];
}

void wndContactListEditor::ToolbarShowFlagMenu(int x, int y)
{
    const QString status = chooseFromMenu(StatusTexts(), {}, -1, QPoint(x, y));
    if (!status.isEmpty())
        FlagSelected(status);
}

void wndContactListEditor::FlagSelected(const QString& status)
{
    int count = 0;
    const std::vector<int> positions = SelectedItemIndexes();
    for (const int pos : positions) {
        TempContactList->MyContacts()[pos]->SetStatus(status);
        ++count;
    }
    if (count > 0) {
        SetWindowModifiedVRX(true);
        ReloadList();
    }
}

void wndContactListEditor::ToolbarShowDeleteMenu(int x, int y)
{
    const QString status = chooseFromMenu(StatusTexts(), {}, -1, QPoint(x, y));
    if (!status.isEmpty())
        ToolbarHandleDeleteAllClick(status);
}

void wndContactListEditor::ToolbarHandleDeleteAllClick(const QString& status)
{
    if (wMsg)
        return;
    show();
    raise();
    if (!toolbarQuestions().SkipConfirmation()
        && !confirm(QStringLiteral("Are you sure you wish to delete all of the contacts with the status \"") + status
            + QStringLiteral("\"?")))
        return;
    ListBoxStriped* list = lstContacts();
    std::vector<int> rows;
    for (int row = list->RowCount() - 1; row >= 0; --row) {
        const int pos = TempContactList->returnContactArrayPosFromUniqueID(list->CellTag(row, ColNumber).toInt());
        if (pos >= 0 && TextEquals(TempContactList->MyContacts()[pos]->StatusView(), status))
            rows.push_back(row);
    }
    if (rows.empty())
        return;
    removeContacts(rows);
    SetWindowModifiedVRX(true);
}

void wndContactListEditor::ToolbarShowAdvancedMenu(int x, int y)
{
    const bool any = TempContactList->MyContacts().Count() > 0;
    const QString chosen = chooseFromMenu({ QStringLiteral("Flag Same E-Mails"), QStringLiteral("Flag Same Names"),
                                              QStringLiteral("Flag Malformed Addresses"), QStringLiteral("-"),
                                              QStringLiteral("Remove Whitespace from E-Mails"), QStringLiteral("-"),
                                              QStringLiteral("Bounce && Unsubscribe Checker...") },
        { any, any, any, false, any, false, any }, -1, QPoint(x, y));
    if (!chosen.isEmpty())
        ToolbarHandleAdvancedClick(chosen);
}

void wndContactListEditor::ToolbarHandleAdvancedClick(const QString& command)
{
    QString result;
    QString label;
    int count = 0;
    if (TextEquals(command, u"Remove Whitespace From E-Mails")) {
        count = RemoveWhitespaceFromEMails(*TempContactList);
        result = QStringLiteral("All records with the spaces in their e-mail addresses have had that issue corrected.");
        label = QStringLiteral("Records WIth Spaces: ");
    } else if (TextEquals(command, u"Flag Same E-Mails")) {
        count = FlagDuplicates(*TempContactList, false);
        result = QStringLiteral("All records with the same e-mail address have been flagged as Duplicate.");
        label = QStringLiteral("Duplicate Record Count: ");
    } else if (TextEquals(command, u"Flag Same Names")) {
        count = FlagDuplicates(*TempContactList, true);
        result = QStringLiteral("All records with the same first and last name have been flagged as Duplicate Name.");
        label = QStringLiteral("Duplicate Name Record Count: ");
    } else if (TextEquals(command, u"Flag Malformed Addresses")) {
        count = FlagMalformedAddresses(*TempContactList);
        result = QStringLiteral("All records with invalid e-mail address have been flagged as Malformed Address.");
        label = QStringLiteral("Malformed Address Record Count: ");
    } else if (TextEquals(command, u"Bounce && Unsubscribe Checker...")) {
        OpenMailboxChecker(*this);
        return;
    } else {
        return;
    }
    if (count > 0) {
        SetWindowModifiedVRX(true);
        ReloadList();
    }
    QPointer<wndContactListEditor> self(this);
    ShowMessage(result + QStringLiteral("\n\n") + label + QString::number(count));
    if (self && TextEquals(command, u"Flag Malformed Addresses"))
        SetWindowModifiedVRX(true);
}

int wndContactListEditor::RemoveWhitespaceFromEMails(ContactList& list)
{
    int count = 0;
    for (const QVBContactRef& c : list.MyContacts()) {
        const QStringView address = c->EMailAddressView();
        if (address.isEmpty())
            continue;
        bool changed = false;
        QString cleaned;
        cleaned.reserve(address.size());
        for (const QChar ch : address) {
            const ushort u = ch.unicode();
            if (u == ' ' || u == '\r' || u == '\n' || u == 0)
                changed = true;
            else
                cleaned.append(ch);
        }
        if (changed) {
            c->SetEMailAddress(cleaned);
            ++count;
        }
    }
    return count;
}

int wndContactListEditor::FlagDuplicates(ContactList& list, bool byName)
{
    int count = 0;
    const RecordArray<QVBContact>& contacts = list.MyContacts();
    if (!byName) {
        // The list's address index finds every contact whose address an
        // earlier one has.
        contacts.ForEachRepeatedEMail([&](int i) {
            contacts[i]->SetStatus(u"Duplicate E-Mail");
            ++count;
        });
        return count;
    }
    QSet<QString> seen;
    seen.reserve(contacts.Count());
    for (const QVBContactRef& c : contacts) {
        const QString name = c->GetContactName();
        if (TextEquals(name, u"unnamed contact"))
            continue;
        const qsizetype before = seen.size();
        seen.insert(TextKey(name));
        if (seen.size() == before) {
            c->SetStatus(u"Duplicate Name");
            ++count;
        }
    }
    return count;
}

int wndContactListEditor::FlagMalformedAddresses(ContactList& list)
{
    int count = 0;
    const QString pattern = QString::fromLatin1(kMalformedPattern);
    list.MyContacts().ForEach([&](const QVBContactRef& c) {
        if (modGlobals::IsMalformedEMail(pattern, c->EMailAddressView())) {
            c->SetStatus(u"Malformed Address");
            ++count;
        }
    });
    return count;
}

// ---------------------------------------------------------------- saving and closing

ContactListRef wndContactListEditor::storedList() const
{
    const int32_t id = TempContactList->UniqueID;
    if (IsGlobal()) {
        const int32_t pos = modGlobals::FindGlobalContactList(id);
        return pos < 0 ? nullptr : modGlobals::GlobalContactLists[static_cast<size_t>(pos)];
    }
    if (!wParent)
        return nullptr;
    const int32_t pos = wParent->returnContactListArrayPosFromUID(id);
    return pos < 0 ? nullptr : wParent->xContactLists()[static_cast<size_t>(pos)];
}

bool wndContactListEditor::SaveList()
{
    const ContactListRef stored = storedList();
    if (!stored) {
        reportListGone(TempContactList->Name);
        return false;
    }
    // A mailing of the stored list writes each contact's status into it;
    // replacing the list now would lose those statuses.
    if (ListsBeingMailed::Contains(stored)) {
        ShowMessage(QStringLiteral("The list \"") + TempContactList->Name
            + QStringLiteral("\" cannot be saved while it is being mailed: the mailing writes each contact's "
                             "status into it. Save it again when the mailing has finished."));
        return false;
    }
    // Statuses a mailing wrote into the stored list since the editor opened
    // are kept, unless the user changed that contact's status here too.
    int merged = 0;
    for (const QVBContactRef& c : stored->MyContacts()) {
        const auto before = baseline_.find(c->UniqueID());
        if (before == baseline_.end() || before->second == c->StatusView())
            continue;
        const int pos = TempContactList->returnContactArrayPosFromUniqueID(c->UniqueID());
        if (pos >= 0 && TempContactList->MyContacts()[pos]->StatusView() == before->second) {
            TempContactList->MyContacts()[pos]->SetStatus(c->StatusView());
            ++merged;
        }
    }
    rememberStatuses(*TempContactList);
    if (merged > 0)
        ReloadList();
    const int32_t id = TempContactList->UniqueID;
    if (IsGlobal()) {
        modGlobals::GlobalContactLists[static_cast<size_t>(modGlobals::FindGlobalContactList(id))]
            = TempContactList->duplicateMe();
        modGlobals::SaveProgramSettingsInBackground();
    } else {
        wParent->xContactLists()[static_cast<size_t>(wParent->returnContactListArrayPosFromUID(id))]
            = TempContactList->duplicateMe();
        wParent->SetWindowModifiedVRX(true);
    }
    SetWindowModifiedVRX(false);
    return true;
}

bool wndContactListEditor::Event_CancelClose(bool appQuitting)
{
    // The editor of a deleted list closes even while its question shows
    // (the deletion dismissed it).
    if (wMsg && !property("doNotSave").toBool()) {
        show();
        raise();
        return true;
    }
    const bool stays = ListEditorWindow::Event_CancelClose(appQuitting);
    if (!stays && myLoadContactsThread) {
        // A closed editor stops its loader.
        myLoadContactsThread->wParent = nullptr;
        myLoadContactsThread->Kill();
        tmLoadContacts_.stop();
    }
    return stays;
}

void wndContactListEditor::Event_EnableMenuItems()
{
    ListEditorWindow::Event_EnableMenuItems();
    if (MenuItem* item = menuMain::FileNewContact())
        item->setEnabled(true);
    ToolbarMenuBarEnabler();
}

int wndContactListEditor::itemCount() const { return lstContacts()->RowCount(); }

QString wndContactListEditor::deleteQuestion(int) const
{
    return QStringLiteral("Are you sure you wish to remove the selected contacts?");
}

void wndContactListEditor::removeRows(const std::vector<int>& rows) { removeContacts(rows); }

void wndContactListEditor::reloadRows() { ReloadList(); }

} // namespace qv
