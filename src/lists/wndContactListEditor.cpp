/*
 * Builds the contact list editor window and holds its small helpers: row colours by status, the
 * width of the "#" column and the remembered statuses of the stored list. The constructor passes
 * the list's name to ListEditorWindow, builds the controls and toolbar, and registers its own menu
 * handler before bindMenuHandlers, as the base requires. It then sets the opening state, remembers
 * the stored statuses and starts the first load with ReloadList. The destructor detaches and kills
 * the loading thread and stops the row timer.
 */
#include "lists/wndContactListEditor.h"

#include "compose/wndMain.h"
#include "framework/TextCompare.h"
#include "lists/threadLoadContacts.h"
#include "model/ContactStatus.h"
#include "settings/modGlobals.h"
#include "ui/base/TBContactList.h"
#include "ui/controls/BluebarVRX.h"
#include "ui/controls/ListBoxModel.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/ProgressWheel.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButtonBar.h"
#include "ui/shell/MenuCommands.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace qv
{

const QStringList& wndContactListEditor::StatusTexts() { return ContactStatus::Texts(); }

// The checks run in this order and the first match wins: a failure status is red, a duplicate
// status yellow, Flagged green, and only then an address containing "(Error: " red. So a Flagged
// contact with an error address is green. Anything else gives an invalid colour, meaning no fill.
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

// A null working copy gives an editor with an empty name over a new list from ContactList::Create.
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
    // Only ever widens: with the 688 set above, a toolbar hint of 750 gives 750, while hints below
    // 688 keep 688.
    resize(std::max({ width(), toolbar_->sizeHint().width(), menuWidth }), height());

    // File > New Contact runs the same command as the toolbar's New button.
    AddMenuHandler(this, QStringLiteral("FileNewContact"), [this](int) {
        ToolbarHandleClick(CommandID("new"));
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
    // The highest position shown is Count − 1: 1,234 contacts give 1233, so 4 digits and "8888" is
    // measured. An empty list gives max(0, −1) = 0, one digit.
    const int digits = static_cast<int>(QString::number(std::max(0, TempContactList->MyContacts().Count() - 1)).size());
    const int needed = 3 + modGlobals::picIconUser.width() + 4
        + QFontMetrics(list->font()).horizontalAdvance(QString(digits, u'8')) + 2 + 6;
    if (list->columnWidth(ColNumber) < needed)
        list->setColumnWidth(ColNumber, needed);
}

void wndContactListEditor::rememberStatuses(const ContactList& list)
{
    // Cleared so that a later call replaces the old baseline instead of merging into it.
    baseline_.clear();
    baseline_.reserve(static_cast<size_t>(list.MyContacts().Count()));
    for (const QVBContactRef& c : list.MyContacts())
        baseline_.emplace(c->UniqueID(), c->Status());
}

wndContactListEditor::~wndContactListEditor()
{
    // wParent is cleared before Kill, so a step that still runs finds no editor and returns Done
    // without touching this half-destroyed window.
    if (myLoadContactsThread) {
        myLoadContactsThread->wParent = nullptr;
        myLoadContactsThread->Kill();
    }
    tmLoadContacts_.Kill();
}

void wndContactListEditor::CreateControls()
{
    // The base class's bar (New, Delete, count) is hidden; the toolbar and cvsStatusBar_ take its
    // place.
    buttonBar()->hide();
    ListBoxStriped* list = lstContacts();
    list->setObjectName(QStringLiteral("lstContacts"));
    // Gives "50,150,…,150": 50 for "#" and 150 for each of the other 17 columns.
    QStringList widths { QStringLiteral("50") };
    for (int c = 1; c < ColumnCount; ++c)
        widths << QStringLiteral("150");
    list->SetColumnWidths(widths.join(QLatin1Char(',')));
    const char* const headings[] = { "#", "First Name", "Last Name", "E-Mail Address", "Status", "Date Subscribed" };
    // Only the six fixed columns are named here; the custom-field headings come from
    // LoadHeaderNames.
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
    // Stretch 1 puts all the spare width into the left blank, so the scope button, field and clear
    // button stay at the right edge.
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

    // Single shot: each start gives at most one timeout.
    tmSearch_.setInterval(333);
    tmSearch_.setSingleShot(true);
    // 40 ms of rows at a time keeps the window answering while a large list
    // fills it.
    tmLoadContacts_.SetPriority(40);
    tmLoadContacts_.SetBody([this] { return TmLoadContacts_Action(); });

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
        // Only the Date Subscribed column, and only while dateColumns_ marks it, gets numeric
        // keys; any other column gets false and no keys.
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
        // Selected rows and rows past the end keep the normal painting, so the selection highlight
        // is never covered by a status colour.
        if (row >= list->RowCount() || list->Selected(row))
            return;
        const QColor fill = StatusColor(list->Cell(row, ColStatus), list->Cell(row, ColEMail));
        if (fill.isValid())
            g.Painter->fillRect(0, 0, g.Width, g.Height, fill);
    };
    connect(txtSearch_, &TextFieldUndo::TextChange, this, [this] { txtSearch_TextChange(); });
    connect(txtSearch_, &TextFieldUndo::Action, this, [this] { txtSearch_Action(); });
    connect(&tmSearch_, &QTimer::timeout, this, [this] { tmSearch_Action(); });
    // What a slice added shows at once, with the count.
    connect(&tmLoadContacts_, &CooperativeThread::SliceEnded, this, [this] {
        lstContacts()->Model()->Flush();
        UpdateCount();
    });
    connect(cvsDrop_, &BluebarVRX::ShowSearchMenu, this, [this](int x, int y) { cvsDrop_ShowSearchMenu(x, y); });
    connect(cvsCancel_, &BluebarVRX::StopSearch, this, [this] { cvsCancel_StopSearch(); });
}

} // namespace qv
