/*
 * Builds the controls of the mailing-document window and handles a few of its layout events. The
 * constructor makes a fixed-size content area and creates the controls in two passes. Each control
 * goes either onto one of seven panMain pages or straight into the content area, and is registered
 * with that parent's ControlLocks. Header fields and text areas share change and focus handlers:
 * these mark the document modified unless assigningValues is set, and keep xFocusControl up to
 * date. A single-shot timer widens the window by one pixel when the page panel has not taken the
 * content area's width.
 */
#include "compose/wndMain.h"

#include "compose/ControlLocks.h"
#include "compose/StyledSizes.h"
#include "compose/ccAddressing.h"
#include "compose/ccSendMail.h"
#include "editor/gui/CustomEditField.h"
#include "settings/modGlobals.h"
#include "ui/base/ContainerVRX.h"
#include "ui/base/TBMain.h"
#include "ui/controls/ActionBar.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/Splitter.h"
#include "ui/controls/TextAreaUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"
#include "ui/shell/MenuCommands.h"
#include "util/gui/GeneralAppMethods.h"
#include "util/gui/LayoutHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <algorithm>

namespace qv
{

namespace
{
// The default and minimum size of the content area, used also for panMain and every page.
constexpr int kWidth = 500;
constexpr int kHeight = 591;
// Short names for the lock flags, OR-ed together into the locks argument of placeOnPage and
// placeInWindow.
constexpr int L = ControlLocks::Left;
constexpr int T = ControlLocks::Top;
constexpr int R = ControlLocks::Right;
constexpr int B = ControlLocks::Bottom;

// Every label made here is vertically centred and gets an empty name; callers set object names
// where they need them.
QLabel* makeLabel(QWidget* parent, const QString& text, Qt::Alignment align, const QFont& font)
{
    return layout::NamedLabel("", text, font, false, align | Qt::AlignVCenter, parent);
}
} // namespace

// The lines are separated by a lone carriage return, not CR LF.
QString wndMain::HtmlSkeleton()
{
    return QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\r"
                          "\"http://www.w3.org/TR/html4/loose.dtd\">\r"
                          "<html>\r"
                          "<head>\r"
                          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r"
                          "<title>Untitled Document</title>\r"
                          "</head>\r"
                          "\r"
                          "<body>\r"
                          "</body>\r"
                          "</html>");
}

// content_ and windowLocks_ must exist before CreateControls, because placeInWindow parents
// controls to content_ and registers them with windowLocks_.
wndMain::wndMain()
{
    setObjectName(QStringLiteral("wndMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setMinimumSize(kWidth, kHeight);
    content_->resize(kWidth, kHeight);
    setCentralWidget(content_);
    windowLocks_ = new ControlLocks(content_);
    CreateControls();
    AddMenuHandlersMain();
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);
}

wndMain::~wndMain()
{
    // Menu handlers are removed before the children's connections are cut.
    RemoveMenuHandlers(this);
    // The controls outlive this part of the window for a moment and still
    // signal (focus and selection changes while they go): nothing may reach
    // the window's handlers any more.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // Clears the raw HTML editor's event handler, so the editor keeps no handler that points into
    // this window.
    if (txtRawHTML)
        txtRawHTML->setEventHandler(nullptr);
}

QLabel* wndMain::lblInfoBig(int index) const
{
    // The valid range 0 to 21 matches the array size. Only entries 0, 1, 2, 3 and 21 are ever
    // filled, so any other index also yields nullptr.
    if (index < 0 || index >= 22)
        return nullptr;
    return lblInfoBig_[index];
}

// Only separator 0 exists; every other index gives nullptr.
QFrame* wndMain::sepDocument(int index) const { return index == 0 ? sepDocument0_ : nullptr; }

double wndMain::ScalingFactor() const { return WindowScalingFactor(this); }

// The page index is not checked and must be 0 to 6. The geometry is in page coordinates, and the
// locks go to that page's own ControlLocks.
void wndMain::placeOnPage(QWidget* w, int page, int left, int top, int width, int height, int locks)
{
    w->setParent(pages_[page]);
    w->setGeometry(left, top, width, height);
    pageLocks_[page]->SetLocks(w, locks);
}

void wndMain::placeInWindow(QWidget* w, int left, int top, int width, int height, int locks)
{
    // Same as placeOnPage, but in content-area coordinates with the window's ControlLocks.
    w->setParent(content_);
    w->setGeometry(left, top, width, height);
    windowLocks_->SetLocks(w, locks);
}

void wndMain::CreateControls()
{
    // Order matters: _CreateControls1 sets up the raw HTML editor with scroll bars, and relies on
    // the window made here.
    _CreateControls0();
    _CreateControls1();
}

void wndMain::_CreateControls0()
{
    const QFont system = layout::SystemFont();
    const QFont small = layout::SmallSystemFont();

    // 1: the page panel.
    panMain = new QStackedWidget(content_);
    panMain->setObjectName(QStringLiteral("panMain"));
    panMain->setGeometry(0, 0, kWidth, kHeight);
    windowLocks_->SetLocks(panMain, L | T | R | B);
    // pages_ and pageLocks_ are parallel: index i of each belongs to page i.
    for (int i = 0; i < 7; ++i) {
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("page%1").arg(i));
        panMain->addWidget(page);
        page->resize(kWidth, kHeight);
        pages_.push_back(page);
        pageLocks_.push_back(new ControlLocks(page));
    }
    // Page 0 is the Compose page.
    panMain->setCurrentIndex(0);
    // Every page follows the panel's size, not only the one shown.
    panMain->installEventFilter(this);
    // Connected only after the pages are added, so the currentChanged that an empty stack emits
    // when it gets its first page never reaches panMain_Change.
    connect(panMain, &QStackedWidget::currentChanged, this, [this] { panMain_Change(); });

    // 2-15: the Compose page's header.
    lblInfoBig_[0] = makeLabel(nullptr, QStringLiteral("Format:"), Qt::AlignRight, system);
    placeOnPage(lblInfoBig_[0], 0, 105, 14, 52, 16, 0);
    popFormat = new QComboBox();
    popFormat->setObjectName(QStringLiteral("popFormat"));
    popFormat->setFont(system);
    // A doubled ampersand in a row text shows as one, so "A && B" appears as "A & B".
    for (const QString& row : FormatRows())
        popFormat->addItem(QString(row).replace(QStringLiteral("&&"), QStringLiteral("&")));
    // The first addItem made row 0 current; -1 clears that so no format is chosen. This runs
    // before the change handler is connected, so it triggers nothing.
    popFormat->setCurrentIndex(-1);
    placeOnPage(popFormat, 0, 165, 12, 230, 20, L | R);
    connect(popFormat, &QComboBox::currentIndexChanged, this, [this] { popFormat_Change(); });
    sepDocument0_ = new QFrame();
    sepDocument0_->setFrameShape(QFrame::HLine);
    sepDocument0_->setFrameShadow(QFrame::Sunken);
    placeOnPage(sepDocument0_, 0, 20, 40, 460, 2, L | R);
    lblInfoBig_[1] = makeLabel(nullptr, QStringLiteral("From Email:"), Qt::AlignRight, system);
    placeOnPage(lblInfoBig_[1], 0, 20, 82, 85, 19, 0);
    lblInfoBig_[2] = makeLabel(nullptr, QStringLiteral("Subject:"), Qt::AlignRight, system);
    placeOnPage(lblInfoBig_[2], 0, 20, 112, 85, 19, 0);
    txtSubject = new TextFieldUndo();
    txtSubject->setObjectName(QStringLiteral("txtSubject"));
    txtSubject->SetAutomaticallyCheckSpelling(true);
    placeOnPage(txtSubject, 0, 113, 109, 367, 22, L | R);
    bindTextControl(txtSubject);

    ABMessageControls = new ActionBar();
    ABMessageControls->setObjectName(QStringLiteral("ABMessageControls"));
    ABMessageControls->setFocusPolicy(Qt::NoFocus);
    placeOnPage(ABMessageControls, 0, 0, 178, 500, 24, L | T | R);
    connect(ABMessageControls, &ActionBar::ButtonAction, this,
        [this](ActionButton* b) { ABMessageControls_ButtonAction(b); });
    createActionButtons();

    txtFromEmail = new TextFieldUndo();
    txtFromEmail->setObjectName(QStringLiteral("txtFromEmail"));
    placeOnPage(txtFromEmail, 0, 113, 79, 367, 22, L | R);
    bindTextControl(txtFromEmail);

    Label1 = makeLabel(nullptr, QStringLiteral("Recipients:"), Qt::AlignRight, system);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeOnPage(Label1, 0, 20, 144, 85, 21, 0);
    grpRecipients = new QGroupBox();
    grpRecipients->setObjectName(QStringLiteral("grpRecipients"));
    placeOnPage(grpRecipients, 0, 112, 141, 264, 24, L | R);
    groupLocks_ = new ControlLocks(grpRecipients);
    // Children of the group box are placed relative to it.
    cvsRecipIcon1 = new QLabel(grpRecipients);
    // Group-box children use the layout's window coordinates less the group's origin (112, 141).
    // For example, 120 - 112 = 8 and 145 - 141 = 4.
    cvsRecipIcon1->setGeometry(120 - 112, 145 - 141, 16, 16);
    // Starts with the no-list text until a recipient list is chosen.
    txtHeaderTo = makeLabel(grpRecipients, MailingDocument::NoListSelected(), Qt::AlignLeft, small);
    txtHeaderTo->setObjectName(QStringLiteral("txtHeaderTo"));
    txtHeaderTo->setGeometry(143 - 112, 145 - 141, 225, 16);
    groupLocks_->SetLocks(txtHeaderTo, L | R);
    cvsRecipIcon = new QLabel(grpRecipients);
    cvsRecipIcon->setObjectName(QStringLiteral("cvsRecipIcon"));
    // Sits one pixel left of cvsRecipIcon1 at the same height and size, so the two icons overlap.
    cvsRecipIcon->setGeometry(119 - 112, 145 - 141, 16, 16);
    cvsRecipIcon->setScaledContents(true);
    btnHeaderToChoose = new QPushButton(QStringLiteral("Choose..."));
    btnHeaderToChoose->setObjectName(QStringLiteral("btnHeaderToChoose"));
    btnHeaderToChoose->setFont(small);
    btnHeaderToChoose->setAutoDefault(false);
    placeOnPage(btnHeaderToChoose, 0, 391, 141, 89, 22, R);
    connect(btnHeaderToChoose, &QPushButton::clicked, this, [this] { btnHeaderToChoose_Action(); });

    // 16-21: the local lists page.
    lblInfoBig_[21] = makeLabel(nullptr,
        QStringLiteral("The lists below are only available to this one document. Unlike those below, Global Lists "
                       "(see the Global Lists menu), are lists which are made available to any document opened "
                       "within Quillvane."),
        Qt::AlignLeft, system);
    lblInfoBig_[21]->setWordWrap(true);
    lblInfoBig_[21]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeOnPage(lblInfoBig_[21], 1, 19, 14, 460, 48, L | T | R);
    btnListsEdit = new UtilityButtonBar();
    btnListsEdit->setObjectName(QStringLiteral("btnListsEdit"));
    btnListsEdit->SetCaption(QStringLiteral("Edit"));
    btnListsEdit->IsButton = true;
    btnListsEdit->HasLeftBorder = btnListsEdit->HasBottomBorder = btnListsEdit->HasRightBorder = true;
    // Starts disabled because the list starts with no selection.
    btnListsEdit->setEnabled(false);
    placeOnPage(btnListsEdit, 1, 421, 530, 58, 23, R | B);
    connect(btnListsEdit, &UtilityButtonBar::Action, this, [this](int, int) { listsEdit(); });
    cvsListsBar = new UtilityButtonBar();
    cvsListsBar->HasBottomBorder = true;
    placeOnPage(cvsListsBar, 1, 84, 530, 337, 23, L | R | B);
    cvsListsRemove = new UtilityButton();
    cvsListsRemove->setObjectName(QStringLiteral("cvsListsRemove"));
    cvsListsRemove->Type = 1;
    cvsListsRemove->HasBorder = true;
    cvsListsRemove->SetEnabled(false);
    placeOnPage(cvsListsRemove, 1, 52, 530, 32, 23, L | B);
    // Holding Control while clicking Remove passes true and skips the confirmation.
    connect(cvsListsRemove, &UtilityButton::Action, this,
        [this](int, int) { listsDelete(QApplication::keyboardModifiers() & Qt::ControlModifier); });
    cvsListsAdd = new UtilityButton();
    cvsListsAdd->setObjectName(QStringLiteral("cvsListsAdd"));
    cvsListsAdd->Type = 0;
    cvsListsAdd->HasBorder = true;
    placeOnPage(cvsListsAdd, 1, 19, 530, 33, 23, L | B);
    connect(cvsListsAdd, &UtilityButton::Action, this, [this](int, int) { cvsListsAdd_Action(); });
    lstLocalLists = new ListBoxStriped();
    lstLocalLists->setObjectName(QStringLiteral("lstLocalLists"));
    lstLocalLists->SetColumnCount(3);
    lstLocalLists->SetHasHeading(true);
    lstLocalLists->SetHeading(0, QStringLiteral("Name"));
    lstLocalLists->SetHeading(1, QStringLiteral("Type"));
    // The name column takes the remaining width, the type column 70 pixels, and the third column
    // none; it is also hidden.
    lstLocalLists->SetColumnWidths(QStringLiteral("*,70,0"));
    lstLocalLists->setColumnHidden(2, true);
    lstLocalLists->setFont(small);
    lstLocalLists->DoNotUseGradient = true;
    lstLocalLists->KeydownSearch = false;
    lstLocalLists->LastListIndex = 0;
    lstLocalLists->SetSortedColumn(0);
    lstLocalLists->SetColumnSortDirection(1);
    placeOnPage(lstLocalLists, 1, 19, 74, 460, 456, L | T | R | B);
    lstLocalLists->KeyDown = [this](const QString& key) { return lstLocalLists_KeyDown(key); };
    // Draws a picture only in column 0 of an existing row. The picture is chosen by the Type cell,
    // "Contacts" or "Variables" in any case; any other text draws nothing. The image is drawn at
    // its size divided by the scale at x = 2, centred vertically. For example, a 32x32 image at
    // scale 2 in a 20-pixel row is drawn 16x16 at y = (20 - 16) / 2 = 2.
    lstLocalLists->CellBackgroundPaint = [this](ListBoxStriped::CellGraphics& g, int row, int column) {
        if (column != 0 || row >= lstLocalLists->RowCount())
            return;
        const double s = ScalingFactor();
        const QString kind = lstLocalLists->Cell(row, 1);
        QImage pic;
        if (kind.compare(QLatin1String("Contacts"), Qt::CaseInsensitive) == 0)
            pic = LocalListPicture(true, s);
        else if (kind.compare(QLatin1String("Variables"), Qt::CaseInsensitive) == 0)
            pic = LocalListPicture(false, s);
        if (pic.isNull())
            return;
        const int w = static_cast<int>(pic.width() / s);
        const int h = static_cast<int>(pic.height() / s);
        g.Painter->drawImage(QRect(2, static_cast<int>((g.Height - h) / 2), w, h), pic);
    };
    // The list's name stands right of its picture.
    lstLocalLists->CellTextPaint = [this](ListBoxStriped::CellGraphics& g, int row, int column, int, int) {
        // Text starts at x = 22, clear of the picture. The width is clamped at 0 for cells
        // narrower than 22.
        if (column != 0)
            return false;
        g.Painter->setPen(g.ForeColor);
        g.Painter->drawText(QRect(22, 0, std::max(0, g.Width - 22), g.Height), Qt::AlignLeft | Qt::AlignVCenter,
            lstLocalLists->Cell(row, 0));
        return true;
    };
    connect(lstLocalLists, &ListBoxStriped::Change, this, [this] { lstLocalLists_Change(); });
    connect(lstLocalLists, &ListBoxStriped::DoubleClick, this, [this] { listsEdit(); });

    // 22-23: the embedded panels. Their contents are their own.
    mySendMail = new ccSendMail();
    mySendMail->setObjectName(QStringLiteral("mySendMail"));
    placeOnPage(mySendMail, 2, 0, 0, 500, 541, L | T | R | B);
    myAddressing = new ccAddressing();
    myAddressing->setObjectName(QStringLiteral("myAddressing"));
    placeOnPage(myAddressing, 4, 0, 1, 500, 583, L | T | R | B);

    // 24-25: the sender name.
    txtFromName = new TextFieldUndo();
    txtFromName->setObjectName(QStringLiteral("txtFromName"));
    placeOnPage(txtFromName, 0, 113, 50, 367, 22, L | R);
    bindTextControl(txtFromName);
    lblInfoBig_[3] = makeLabel(nullptr, QStringLiteral("From Name:"), Qt::AlignRight, system);
    placeOnPage(lblInfoBig_[3], 0, 20, 53, 85, 19, 0);
    // Runs after label 3 exists, and names just the labels that are built.
    for (int i : { 0, 1, 2, 3, 21 })
        lblInfoBig_[i]->setObjectName(QStringLiteral("lblInfoBig%1").arg(i));

    // 26-30: the editors and their captions belong to the window itself.
    txtPlainText = new TextAreaUndo();
    txtPlainText->setObjectName(QStringLiteral("txtPlainText"));
    txtPlainText->setAccessibleName(QStringLiteral("Message Text"));
    txtPlainText->setAcceptRichText(false);
    txtPlainText->setFont(small);
    txtPlainText->SetAutomaticallyCheckSpelling(true);
    // The editors start outside the visible content area; their shown place is set later.
    placeInWindow(txtPlainText, -381, -366, 500, 327, 0);
    bindTextControl(txtPlainText);
    txtRawHTML1_ = new TextAreaUndo();
    txtRawHTML1_->setAcceptRichText(false);
    // This hidden area is never bound to the change handlers, so edits to it do not mark the
    // document modified.
    txtRawHTML1_->setPlainText(HtmlSkeleton());
    txtRawHTML1_->SetAutomaticallyCheckSpelling(true);
    placeInWindow(txtRawHTML1_, -409, -259, 500, 5, L | T | R | B);
    txtRawHTML1_->hide();
    splitMessageContent = new Splitter();
    splitMessageContent->setObjectName(QStringLiteral("splitMessageContent"));
    splitMessageContent->DrawTransparent = true;
    placeInWindow(splitMessageContent, -409, -412, 605, 6, L | T | R);
    splitMessageContent->hide();
    // Parked (hidden) editors stay where the relayout put them, so a drag
    // can neither be stopped by them nor leave them with no height.
    splitMessageContent->PreventMoving = [this](QWidget* c) {
        if (c->isHidden() && c != verticalSB)
            return true;
        return !(qobject_cast<TextAreaUndo*>(c) || qobject_cast<CustomEditField*>(c) || c == verticalSB);
    };
    connect(splitMessageContent, &Splitter::Split, this, [this] { splitterDragged(); });
    lblMessageContents = makeLabel(nullptr, QStringLiteral("Message Text:"), Qt::AlignLeft, system);
    placeInWindow(lblMessageContents, -409, -412, 178, 16, 0);
    lblMessageContents->hide();
    lblInfoFormat = makeLabel(nullptr, QStringLiteral("See the Format menu for styling options."), Qt::AlignRight,
        layout::SmallSystemFont(10));
    placeInWindow(lblInfoFormat, -409, -412, 271, 13, R);
    lblInfoFormat->hide();
}

void wndMain::_CreateControls1()
{
    horizontalSB = new QScrollBar(Qt::Horizontal);
    horizontalSB->setObjectName(QStringLiteral("horizontalSB"));
    // A range of 0 to 0 leaves nothing to scroll until the editor sets a range.
    horizontalSB->setRange(0, 0);
    horizontalSB->setPageStep(20);
    placeInWindow(horizontalSB, -409, -263, 484, 16, L | R | B);
    horizontalSB->hide();

    txtRawHTML = new CustomEditField();
    txtRawHTML->setObjectName(QStringLiteral("txtRawHTML"));
    placeInWindow(txtRawHTML, -409, -412, 484, 283, L | T | R | B);
    txtRawHTML->hide();

    TBMain1 = new TBMain(this);
    TBMain1->setObjectName(QStringLiteral("TBMain1"));
    addToolBar(Qt::TopToolBarArea, TBMain1);
    // A click with no item is ignored; items are dispatched by their name.
    connect(TBMain1, &NativeToolbar::Action, this, [this](ToolButton* item) {
        if (item)
            ToolbarHandleClick(item->Name());
    });

    verticalSB = new QScrollBar(Qt::Vertical);
    verticalSB->setObjectName(QStringLiteral("verticalSB"));
    verticalSB->setRange(0, 0);
    verticalSB->setPageStep(20);
    placeInWindow(verticalSB, -409, -412, 16, 282, T | R | B);
    verticalSB->hide();
    // The editor's set-up takes both of its scroll bars.
    txtRawHTML_Open();

    // Single-shot with a 50 ms interval, started here and again by Event_Open, so each start gives
    // at most one width check.
    TMRFixWidth = new QTimer(this);
    TMRFixWidth->setSingleShot(true);
    TMRFixWidth->setInterval(50);
    connect(TMRFixWidth, &QTimer::timeout, this, [this] { TMRFixWidth_Action(); });
    TMRFixWidth->start();

    txtWYSIWYG = new TextAreaUndo();
    txtWYSIWYG->setObjectName(QStringLiteral("txtWYSIWYG"));
    // Named for screen readers after the label above it, as the plain-text
    // editor is.
    txtWYSIWYG->setAccessibleName(QStringLiteral("Message Text"));
    txtWYSIWYG->setAcceptRichText(true);
    // Sizes in pixels, as runs store them and the message sends them; text
    // without a size of its own is saved at the size it shows in.
    txtWYSIWYG->setFont(StyledSizes::EditorFont(txtWYSIWYG));
    txtWYSIWYG->SetAutomaticallyCheckSpelling(true);
    placeInWindow(txtWYSIWYG, 0, -70, 500, 5, L | T | R | B);
    txtWYSIWYG->hide();
    bindTextControl(txtWYSIWYG);
    connect(txtWYSIWYG, &QTextEdit::selectionChanged, this, [this] { txtWYSIWYG_SelChange(); });

    // The plain-text editor has the focus when the window opens.
    setFocusProxy(nullptr);
    txtPlainText->setFocus();
}

// Change and focus handlers shared by the header fields and the text areas.
void wndMain::bindTextControl(QWidget* control)
{
    // Only TextFieldUndo and TextAreaUndo controls are bound; any other widget passed here is left
    // without handlers.
    if (auto* f = qobject_cast<TextFieldUndo*>(control)) {
        connect(f, &TextFieldUndo::TextChange, this, [this] { markModified(); });
        connect(f, &TextFieldUndo::GotFocus, this, [this, f] { xFocusControl = f; });
        connect(f, &TextFieldUndo::LostFocus, this, [this] { xFocusControl = nullptr; });
    } else if (auto* a = qobject_cast<TextAreaUndo*>(control)) {
        connect(a, &TextAreaUndo::TextChange, this, [this] { markModified(); });
        connect(a, &TextAreaUndo::GotFocus, this, [this, a] { xFocusControl = a; });
        connect(a, &TextAreaUndo::LostFocus, this, [this] { xFocusControl = nullptr; });
    }
}

void wndMain::markModified()
{
    // Text set by the program while assigningValues is true leaves the modified state as it is.
    if (!assigningValues)
        SetWindowModifiedVRX(true);
}

void wndMain::Event_Open()
{
    UseGreyBackdrop = true;
    TMRFixWidth->start();
}

void wndMain::TMRFixWidth_Action()
{
    // A one-pixel widening forces a new layout. For example, with panMain 500 wide and the content
    // 520, the window grows by one pixel.
    if (panMain->width() != content_->width())
        resize(width() + 1, height());
}

void wndMain::resizeEvent(QResizeEvent* event)
{
    WindowVRX::resizeEvent(event);
    winResized();
}

bool wndMain::eventFilter(QObject* watched, QEvent* event)
{
    // The filter always returns the base class's result, so the panel's own resize still goes
    // through.
    if (watched == panMain && event->type() == QEvent::Resize)
        for (QWidget* page : pages_)
            page->resize(panMain->size());
    return WindowVRX::eventFilter(watched, event);
}

} // namespace qv
