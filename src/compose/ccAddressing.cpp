/*
 * Builds a mailing document's header-settings panel. It holds Reply-To, Return-Path, Return
 * Receipt and organization fields, priority and precedence choices, an attachment list with add,
 * remove and verify buttons, a custom header list edited in place, and a hidden column of sender,
 * Cc and Bcc controls. The constructor calls CreateControls, which places each control at fixed
 * design coordinates and registers it through lock with an EdgeLocks edge mask and a tab index. It
 * then sets the tab order and connects handlers last. LoadFromDocument fills the controls from a
 * MailingDocument; SaveToDocument writes them back. Edits reach myMainWindow through markModified.
 */
#include "compose/ccAddressing.h"

#include "compose/PanelHost.h"
#include "document/MailingDocument.h"
#include "settings/modGlobals.h"
#include "ui/controls/AlertCanvas.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/controls/TextFieldUndo_OLD.h"
#include "ui/controls/UtilityButton.h"
#include "ui/controls/UtilityButtonBar.h"
#include "util/RegularFile.h"
#include "util/gui/EdgeLocks.h"
#include "util/gui/LayoutHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace qv
{

namespace
{

// Short aliases for the EdgeLocks edge flags, OR-ed into the masks passed to lock; a mask of 0
// locks no edge.
constexpr int L = EdgeLocks::Left;
constexpr int T = EdgeLocks::Top;
constexpr int R = EdgeLocks::Right;
constexpr int B = EdgeLocks::Bottom;

// Style sheet that greys the example hint labels.
const QString kGrey = QStringLiteral("color: #7F7F7F;");

QString exampleHint(const QString& name, const QString& address)
{
    return QStringLiteral("Example: \"") + name + QStringLiteral("\" <") + address + QStringLiteral(">");
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, bool multiLine,
    Qt::Alignment alignment = Qt::AlignLeft)
{
    QLabel* label = layout::NamedLabel(name, text, font, multiLine, alignment, parent);
    // Plain text, so the angle brackets of the example hints are shown as typed and not read as
    // rich-text tags.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void placeLabel(QLabel* label, int left, int top, int width, int height)
{
    // The design rectangle goes through layout::GrownToText before it becomes the label's
    // geometry.
    label->setGeometry(layout::GrownToText(label, QRect(left, top, width, height)));
}

// Used for both TextFieldUndo and TextFieldUndo_OLD fields; each gets its object name and the
// system font.
template <typename Field> Field* makeField(QWidget* parent, const char* name)
{
    auto* field = new Field(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setFont(layout::SystemFont());
    return field;
}

} // namespace

ccAddressing::ccAddressing(QWidget* parent)
    : ContainerVRX(parent)
{
    setObjectName(QStringLiteral("ccAddressing"));
    setAttribute(Qt::WA_TranslucentBackground, false);
    setFocusPolicy(Qt::NoFocus);
    // Every geometry below is given in this design size, and EdgeLocks is created with the same
    // size.
    resize(kDesignWidth, kDesignHeight);
    locks_ = new EdgeLocks(this, QSize(kDesignWidth, kDesignHeight));
    CreateControls();
}

ccAddressing::~ccAddressing() = default;

// ---------------------------------------------------------------- layout

void ccAddressing::lock(QWidget* control, int locks, int tabIndex)
{
    // Besides the edge locks, the control's tab index is recorded; applyTabOrder sorts these pairs
    // after all controls exist.
    locks_->Add(control, locks);
    tabOrder_.emplace_back(tabIndex, control);
}

void ccAddressing::CreateControls()
{
    // applyTabOrder must come after every create step, since it orders only the controls
    // registered so far.
    createHiddenColumn();
    createHeaderFields();
    createAttachments();
    createCustomHeaders();
    applyTabOrder();
    // Every control has its settings; only now do its events reach the
    // panel, so the initial values run no handler.
    connectHandlers();
}

void ccAddressing::createHiddenColumn()
{
    const QFont sys = layout::SystemFont();
    const QFont small = layout::SmallSystemFont();
    // Right-aligned caption in the system font, stored in lblBigInfo_ under its index and locked
    // to no edge. The label is returned so the caller can hide it.
    auto big = [&](int index, const QString& text, int left, int top, int width, int height, int tab) {
        QLabel* label = makeLabel(this, "lblBigInfo", text, sys, false, Qt::AlignRight);
        label->setProperty("index", index);
        placeLabel(label, left, top, width, height);
        lblBigInfo_[index] = label;
        lock(label, 0, tab);
        return label;
    };
    // Multi-line small-font info label, greyed on request, stored in lblSmallInfo_ under its
    // index.
    auto smallInfo
        = [&](int index, const QString& text, bool grey, int left, int top, int width, int height, int locks, int tab) {
              QLabel* label = makeLabel(this, "lblSmallInfo", text, small, true);
              label->setProperty("index", index);
              if (grey)
                  label->setStyleSheet(kGrey);
              placeLabel(label, left, top, width, height);
              lblSmallInfo_[index] = label;
              lock(label, locks, tab);
              return label;
          };

    // The whole sender, Cc and Bcc column is created hidden. LoadFromDocument and SaveToDocument
    // still read and write its controls.
    big(1, QStringLiteral("Senders:"), 508, 2, 100, 16, 3)->hide();

    grpSenders_ = new QGroupBox(this);
    grpSenders_->setObjectName(QStringLiteral("grpSenders"));
    grpSenders_->setFont(sys);
    grpSenders_->setGeometry(616, 0, 252, 24);
    lock(grpSenders_, L | R, 4);
    grpSenders_->hide();

    // The group's children are given in the panel's coordinates.
    cvsSenderIcon_ = new QLabel(grpSenders_);
    cvsSenderIcon_->setObjectName(QStringLiteral("cvsSenderIcon"));
    // Each x is the panel x minus the group's left edge 616; for example, 648 - 616 = 32 for the
    // sender text.
    cvsSenderIcon_->setGeometry(624 - 616, 4, 16, 16);
    txtHeaderFrom_DEP_ = makeLabel(grpSenders_, "txtHeaderFrom_DEP", QString(), small, false);
    txtHeaderFrom_DEP_->setGeometry(648 - 616, 4, 212, 16);

    // The button is created without a parent and then reparented to the panel.
    btnHeaderFromChoose_ = layout::NamedButton("btnHeaderFromChoose", QStringLiteral("Choose..."));
    btnHeaderFromChoose_->setParent(this);
    btnHeaderFromChoose_->setGeometry(880, 0, 88, 20);
    lock(btnHeaderFromChoose_, R, 5);
    btnHeaderFromChoose_->hide();

    smallInfo(1,
        QStringLiteral("The senders list, under normal circumstances, should only contain one entry: yourself. "
                       "Alternatively, it can be useful to give recipients a variety of agents to reply to, "
                       "instead of all reply traffic going to one person."),
        false, 616, 31, 352, 60, L | R, 6)
        ->hide();

    chkRotateSequentially_ = new QCheckBox(QStringLiteral("Choose a sender randomly instead of in sequence"), this);
    chkRotateSequentially_->setObjectName(QStringLiteral("chkRotateSequentially"));
    chkRotateSequentially_->setFont(sys);
    chkRotateSequentially_->setGeometry(616, 95, 352, 16);
    lock(chkRotateSequentially_, L, 7);
    chkRotateSequentially_->hide();

    big(2, QStringLiteral("Cc:"), 512, 145, 100, 16, 8)->hide();
    // Cc and Bcc use TextFieldUndo_OLD, like the Reply-To, Return-Path and Return Receipt fields
    // below.
    txtHeaderCC_ = makeField<TextFieldUndo_OLD>(this, "txtHeaderCC");
    txtHeaderCC_->setGeometry(620, 142, 352, 22);
    lock(txtHeaderCC_, L | R, 9);
    txtHeaderCC_->hide();
    smallInfo(2, exampleHint(QStringLiteral("Mailing Copies"), QStringLiteral("copies@example.com")), true, 620, 168,
        352, 18, L | R, 10)
        ->hide();

    big(3, QStringLiteral("Bcc:"), 512, 192, 100, 16, 11)->hide();
    txtHeaderBCC_ = makeField<TextFieldUndo_OLD>(this, "txtHeaderBCC");
    txtHeaderBCC_->setGeometry(620, 189, 352, 22);
    lock(txtHeaderBCC_, L | R, 12);
    txtHeaderBCC_->hide();
    smallInfo(3, exampleHint(QStringLiteral("Secret Agent"), QStringLiteral("agent@example.com")), true, 620, 215, 352,
        17, L | R, 13)
        ->hide();

    // Error icon beside the Cc and Bcc note, hidden with the rest of the column.
    cvsError_ = new AlertCanvas(this);
    cvsError_->setObjectName(QStringLiteral("cvsError"));
    cvsError_->setGeometry(620, 236, 16, 16);
    lock(cvsError_, 0, 14);
    cvsError_->hide();
    smallInfo(6,
        QStringLiteral("Both the Cc and Bcc addresses will receive copies of every message sent to recipients."), false,
        644, 236, 328, 29, L | R, 15)
        ->hide();
}

void ccAddressing::createHeaderFields()
{
    const QFont sys = layout::SystemFont();
    const QFont small = layout::SmallSystemFont();
    // Captions of this column share left 20 and width 100; only top and height differ.
    auto big = [&](int index, const QString& text, int top, int height, int tab) {
        QLabel* label = makeLabel(this, "lblBigInfo", text, sys, false, Qt::AlignRight);
        label->setProperty("index", index);
        placeLabel(label, 20, top, 100, height);
        lblBigInfo_[index] = label;
        lock(label, 0, tab);
    };
    auto hint = [&](int index, const QString& text, int top, int tab) {
        QLabel* label = makeLabel(this, "lblSmallInfo", text, small, true);
        label->setProperty("index", index);
        label->setStyleSheet(kGrey);
        placeLabel(label, 128, top, 352, 16);
        lblSmallInfo_[index] = label;
        lock(label, L | R, tab);
    };
    // A field is at least 22 high, or as tall as its size hint if that is taller.
    auto field = [&](auto* f, int top, int tab) {
        f->setGeometry(128, top, 352, std::max(22, f->sizeHint().height()));
        lock(f, L | R, tab);
    };

    // Indexes are map keys, not positions: Reply-To uses caption 5 and hint 4, and Return-Path
    // uses caption 4 and hint 5.
    big(5, QStringLiteral("Reply-To:"), 51, 19, 16);
    txtHeaderReplyTo_ = makeField<TextFieldUndo_OLD>(this, "txtHeaderReplyTo");
    field(txtHeaderReplyTo_, 48, 17);
    hint(4, exampleHint(QStringLiteral("Mr. Big Shot"), QStringLiteral("bigshot@example.com")), 74, 18);

    big(4, QStringLiteral("Return-Path:"), 98, 19, 19);
    txtHeaderReturnPath_ = makeField<TextFieldUndo_OLD>(this, "txtHeaderReturnPath");
    field(txtHeaderReturnPath_, 95, 20);
    hint(5, exampleHint(QStringLiteral("List Owner"), QStringLiteral("owner@example.com")), 121, 21);

    big(6, QStringLiteral("Return Receipt:"), 145, 19, 22);
    txtHeaderReturnReceipt_ = makeField<TextFieldUndo_OLD>(this, "txtHeaderReturnReceipt");
    field(txtHeaderReturnReceipt_, 142, 23);
    hint(7, exampleHint(QStringLiteral("Confirmations"), QStringLiteral("receipts@example.com")), 168, 24);

    Label1_ = makeLabel(
        this, "Label1", QStringLiteral("Set optional advanced settings for your mailing list below."), sys, true);
    placeLabel(Label1_, 20, 15, 460, 21);
    lock(Label1_, L | T, 25);

    // The organization field is a plain TextFieldUndo, so connectHandlers adds it without a cast.
    txtOrganization_ = makeField<TextFieldUndo>(this, "txtOrganization");
    field(txtOrganization_, 189, 26);

    Label2_ = makeLabel(this, "Label2", QStringLiteral("Priority:"), sys, false, Qt::AlignRight);
    placeLabel(Label2_, 31, 242, 85, 17);
    lock(Label2_, 0, 27);

    popPriority_ = new QComboBox(this);
    popPriority_->setObjectName(QStringLiteral("popPriority"));
    popPriority_->setFont(sys);
    // Five items, indexes 0 to 4; LoadFromDocument only accepts stored values in that range.
    popPriority_->addItems({ QStringLiteral("Highest"), QStringLiteral("High"), QStringLiteral("Normal"),
        QStringLiteral("Low"), QStringLiteral("Lowest") });
    popPriority_->setCurrentIndex(2);
    popPriority_->setGeometry(128, 239, 95, std::max(20, popPriority_->sizeHint().height()));
    lock(popPriority_, 0, 28);

    Label3_ = makeLabel(this, "Label3", QStringLiteral("Precedence:"), sys, false, Qt::AlignRight);
    placeLabel(Label3_, 265, 242, 97, 18);
    lock(Label3_, R, 29);

    popPrecedence_ = new QComboBox(this);
    popPrecedence_->setObjectName(QStringLiteral("popPrecedence"));
    popPrecedence_->setFont(sys);
    popPrecedence_->addItems({ QStringLiteral("Normal"), QStringLiteral("Bulk"), QStringLiteral("Junk"),
        QStringLiteral("List"), QStringLiteral("First-Class") });
    popPrecedence_->setCurrentIndex(0);
    popPrecedence_->setGeometry(374, 239, 106, std::max(20, popPrecedence_->sizeHint().height()));
    lock(popPrecedence_, R, 30);

    // The caption keeps the spelling users of the program know.
    big(7, QStringLiteral("Organizaton:"), 192, 19, 31);
    // Built inline rather than with hint, with index 8, at top 216 under the organization field.
    QLabel* orgHint = makeLabel(this, "lblSmallInfo", QStringLiteral("Example: \"Orvinta Software\""), small, true);
    orgHint->setProperty("index", 8);
    orgHint->setStyleSheet(kGrey);
    placeLabel(orgHint, 128, 216, 352, 16);
    lblSmallInfo_[8] = orgHint;
    lock(orgHint, L | R, 32);
}

void ccAddressing::createAttachments()
{
    const QFont sys = layout::SystemFont();
    const QFont small = layout::SmallSystemFont();

    Label4_ = makeLabel(this, "Label4", QStringLiteral("Attachments:"), sys, false);
    placeLabel(Label4_, 31, 283, 89, 16);
    lock(Label4_, L | T | R, 33);

    // All three buttons share one object name, so the "index" property and radAttach_ tell them
    // apart. Each is as wide as the given width or its size hint, whichever is larger.
    auto radio = [&](int index, const QString& text, int left, int width, int tab) {
        auto* r = new QRadioButton(text, this);
        r->setObjectName(QStringLiteral("radAttach"));
        r->setProperty("index", index);
        r->setFont(small);
        r->setGeometry(left, 283, std::max(width, r->sizeHint().width()), 18);
        radAttach_[index] = r;
        lock(r, L | T, tab);
    };
    // This button is made before the list, but its tab index 34 places it first; the other two get
    // 40 and 41.
    radio(0, QStringLiteral("Attach 1 at random"), 345, 135, 34);

    lstAttachments_ = new ListBoxStriped(this);
    lstAttachments_->setObjectName(QStringLiteral("lstAttachments"));
    lstAttachments_->setFont(small);
    lstAttachments_->SetColumnCount(3);
    lstAttachments_->SetHeading(0, QStringLiteral("Status"));
    lstAttachments_->SetHeading(1, QStringLiteral("Name"));
    lstAttachments_->SetHeading(2, QStringLiteral("Path"));
    lstAttachments_->SetHasHeading(true);
    lstAttachments_->SetColumnWidths(QStringLiteral("55,200"));
    lstAttachments_->SetMultipleSelection(true);
    lstAttachments_->SetSortedColumn(1);
    lstAttachments_->DoNotUseGradient = true;
    // Locked to left, top and right, so the list widens with the panel but keeps its height.
    lstAttachments_->setGeometry(31, 313, 449, 90);
    lock(lstAttachments_, L | T | R, 35);

    cvsAttachmentsAdd_ = new UtilityButton(this);
    cvsAttachmentsAdd_->setObjectName(QStringLiteral("cvsAttachmentsAdd"));
    cvsAttachmentsAdd_->Type = 0;
    cvsAttachmentsAdd_->HasBorder = true;
    cvsAttachmentsAdd_->setGeometry(31, 403, 33, 23);
    lock(cvsAttachmentsAdd_, L, 36);

    cvsAttachmentsRemove_ = new UtilityButton(this);
    cvsAttachmentsRemove_->setObjectName(QStringLiteral("cvsAttachmentsRemove"));
    cvsAttachmentsRemove_->Type = 1;
    cvsAttachmentsRemove_->HasBorder = true;
    cvsAttachmentsRemove_->setGeometry(64, 403, 32, 23);
    // Starts disabled; LoadFromDocument calls lstAttachments_Change after filling the list.
    cvsAttachmentsRemove_->SetEnabled(false);
    lock(cvsAttachmentsRemove_, L, 37);

    cvsAttachmentsBar_ = new UtilityButtonBar(this);
    cvsAttachmentsBar_->setObjectName(QStringLiteral("cvsAttachmentsBar"));
    cvsAttachmentsBar_->TextFont = QStringLiteral("System");
    cvsAttachmentsBar_->HasBottomBorder = true;
    cvsAttachmentsBar_->setGeometry(96, 403, 203, 23);
    lock(cvsAttachmentsBar_, L | R, 38);

    btnAttachmentsVerify_ = new UtilityButtonBar(this);
    btnAttachmentsVerify_->setObjectName(QStringLiteral("btnAttachmentsVerify"));
    btnAttachmentsVerify_->IsButton = true;
    btnAttachmentsVerify_->SetCaption(QStringLiteral("Verify Attachment Integrity"));
    btnAttachmentsVerify_->TextFont = QStringLiteral("SmallSystem");
    btnAttachmentsVerify_->HasLeftBorder = true;
    btnAttachmentsVerify_->HasBottomBorder = true;
    btnAttachmentsVerify_->HasRightBorder = true;
    btnAttachmentsVerify_->setGeometry(299, 403, 181, 23);
    lock(btnAttachmentsVerify_, R, 39);

    radio(2, QStringLiteral("Attach all"), 122, 84, 40);
    radio(1, QStringLiteral("Attach 1 in order"), 210, 120, 41);
    // Indexes 0, 1 and 2 are the values SaveToDocument stores in radAttach; "Attach all" is
    // checked until a document is loaded.
    radAttach_[2]->setChecked(true);

    Separator1_ = new QFrame(this);
    Separator1_->setObjectName(QStringLiteral("Separator1"));
    Separator1_->setFrameShape(QFrame::HLine);
    Separator1_->setFrameShadow(QFrame::Sunken);
    Separator1_->setGeometry(31, 272, 449, 1);
    lock(Separator1_, L | T | R, 42);
}

void ccAddressing::createCustomHeaders()
{
    const QFont sys = layout::SystemFont();
    const QFont small = layout::SmallSystemFont();

    btnHeaderEdit_ = new UtilityButtonBar(this);
    btnHeaderEdit_->setObjectName(QStringLiteral("btnHeaderEdit"));
    btnHeaderEdit_->IsButton = true;
    btnHeaderEdit_->SetCaption(QStringLiteral("Edit"));
    btnHeaderEdit_->TextFont = QStringLiteral("System");
    btnHeaderEdit_->HasLeftBorder = true;
    btnHeaderEdit_->HasBottomBorder = true;
    btnHeaderEdit_->HasRightBorder = true;
    btnHeaderEdit_->setGeometry(422, 551, 58, 23);
    // Starts disabled, like the header remove button below; LoadFromDocument then calls
    // lstHeaders_Change.
    btnHeaderEdit_->setEnabled(false);
    lock(btnHeaderEdit_, R | B, 43);

    cvsHeadersBar_ = new UtilityButtonBar(this);
    cvsHeadersBar_->setObjectName(QStringLiteral("cvsHeadersBar"));
    cvsHeadersBar_->TextFont = QStringLiteral("System");
    cvsHeadersBar_->HasBottomBorder = true;
    cvsHeadersBar_->setGeometry(96, 551, 326, 23);
    lock(cvsHeadersBar_, L | R | B, 44);

    cvsHeaderRemove_ = new UtilityButton(this);
    cvsHeaderRemove_->setObjectName(QStringLiteral("cvsHeaderRemove"));
    cvsHeaderRemove_->Type = 1;
    cvsHeaderRemove_->HasBorder = true;
    cvsHeaderRemove_->setGeometry(64, 551, 32, 23);
    cvsHeaderRemove_->SetEnabled(false);
    lock(cvsHeaderRemove_, L | B, 45);

    lstHeaders_ = new ListBoxStriped(this);
    lstHeaders_->setObjectName(QStringLiteral("lstHeaders"));
    lstHeaders_->setFont(small);
    lstHeaders_->SetColumnCount(2);
    lstHeaders_->SetHeading(0, QStringLiteral("Name"));
    lstHeaders_->SetHeading(1, QStringLiteral("Value"));
    lstHeaders_->SetHasHeading(true);
    lstHeaders_->SetMultipleSelection(true);
    lstHeaders_->DoNotUseGradient = true;
    lstHeaders_->setGeometry(31, 461, 449, 90);
    // The only control locked to all four edges, so it takes the panel's extra height. The bar and
    // buttons under it lock to the bottom and follow it down.
    lock(lstHeaders_, L | T | R | B, 47);

    Label5_ = makeLabel(this, "Label5", QStringLiteral("Custom Headers:"), sys, false);
    placeLabel(Label5_, 34, 438, 460, 16);
    lock(Label5_, L | T | R, 48);

    cvsHeaderAdd_ = new UtilityButton(this);
    cvsHeaderAdd_->setObjectName(QStringLiteral("cvsHeaderAdd"));
    cvsHeaderAdd_->Type = 0;
    cvsHeaderAdd_->HasBorder = true;
    cvsHeaderAdd_->setGeometry(31, 551, 33, 23);
    // Created last, but its tab index 46 puts it between the remove button (45) and the list (47).
    lock(cvsHeaderAdd_, L | B, 46);
}

void ccAddressing::applyTabOrder()
{
    // stable_sort keeps controls with equal tab indexes in the order they were registered.
    std::stable_sort(
        tabOrder_.begin(), tabOrder_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QWidget* previous = nullptr;
    for (const auto& [tab, control] : tabOrder_) {
        // Controls that take no focus, such as the labels, are skipped, so the chain links only
        // focusable controls in index order.
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous != nullptr)
            setTabOrder(previous, control);
        previous = control;
    }
}

void ccAddressing::connectHandlers()
{
    connect(btnHeaderFromChoose_, &QPushButton::clicked, this, [this] { btnHeaderFromChoose_Action(); });
    connect(chkRotateSequentially_, &QCheckBox::toggled, this, [this] { fieldChanged(); });
    // Each field is cast to TextFieldUndo so that all six fit in one initializer list and share
    // one TextChange connection.
    for (TextFieldUndo* f : { static_cast<TextFieldUndo*>(txtHeaderCC_), static_cast<TextFieldUndo*>(txtHeaderBCC_),
             static_cast<TextFieldUndo*>(txtHeaderReplyTo_), static_cast<TextFieldUndo*>(txtHeaderReturnPath_),
             static_cast<TextFieldUndo*>(txtHeaderReturnReceipt_), txtOrganization_ })
        connect(f, &TextFieldUndo::TextChange, this, [this] { fieldChanged(); });
    connect(popPriority_, &QComboBox::currentIndexChanged, this, [this] { fieldChanged(); });
    connect(popPrecedence_, &QComboBox::currentIndexChanged, this, [this] { fieldChanged(); });

    // Files of every type may be dropped on the attachment list; the rows
    // of both lists can be put in another order by dragging them, which
    // changes what the document sends.
    lstAttachments_->AcceptFileDrop();
    lstAttachments_->SetDragReorder(true);
    lstHeaders_->SetDragReorder(true);
    connect(lstAttachments_, &ListBoxStriped::RowsReordered, this, [this] { fieldChanged(); });
    connect(lstHeaders_, &ListBoxStriped::RowsReordered, this, [this] { fieldChanged(); });
    connect(lstAttachments_, &ListBoxStriped::DropObject, this,
        [this](const QStringList& paths) { lstAttachments_DropObject(paths); });
    connect(lstAttachments_, &ListBoxStriped::Change, this, [this] { lstAttachments_Change(); });
    // KeyDown is a single callable member, not a signal; assigning it replaces any earlier
    // handler.
    lstAttachments_->KeyDown = [this](const QString& key) { return lstAttachments_KeyDown(key); };
    connect(cvsAttachmentsAdd_, &UtilityButton::Action, this, &ccAddressing::cvsAttachmentsAdd_Action);
    connect(cvsAttachmentsRemove_, &UtilityButton::Action, this, &ccAddressing::cvsAttachmentsRemove_Action);
    connect(btnAttachmentsVerify_, &UtilityButtonBar::Action, this, &ccAddressing::btnAttachmentsVerify_Action);

    connect(btnHeaderEdit_, &UtilityButtonBar::Action, this, &ccAddressing::btnHeaderEdit_Action);
    connect(cvsHeaderRemove_, &UtilityButton::Action, this, &ccAddressing::cvsHeaderRemove_Action);
    connect(lstHeaders_, &ListBoxStriped::Change, this, [this] { lstHeaders_Change(); });
    lstHeaders_->KeyDown = [this](const QString& key) { return lstHeaders_KeyDown(key); };
    connect(lstHeaders_, &ListBoxStriped::CellAction, this, &ccAddressing::lstHeaders_CellAction);
    // Both columns of the custom header list are edited in place.
    lstHeaders_->SetColumnType(0, 3);
    lstHeaders_->SetColumnType(1, 3);
    // Each in-place edit of a header cell is committed only as far as headerCellAcceptable's
    // result allows.
    lstHeaders_->Model()->EditCommit
        = [this](int row, int column, const QString& text) { return headerCellAcceptable(row, column, text); };
    connect(cvsHeaderAdd_, &UtilityButton::Action, this, &ccAddressing::cvsHeaderAdd_Action);
}

// ---------------------------------------------------------------- accessors

QLabel* ccAddressing::lblBigInfo(int index) const
{
    // find rather than operator[], so an unknown index returns nullptr without adding an empty
    // entry.
    const auto it = lblBigInfo_.find(index);
    return it == lblBigInfo_.end() ? nullptr : it->second;
}

QLabel* ccAddressing::lblSmallInfo(int index) const
{
    const auto it = lblSmallInfo_.find(index);
    return it == lblSmallInfo_.end() ? nullptr : it->second;
}

QRadioButton* ccAddressing::radAttach(int index) const
{
    const auto it = radAttach_.find(index);
    return it == radAttach_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- handlers

void ccAddressing::markModified(bool always)
{
    // With no main window, changes are not reported.
    if (myMainWindow == nullptr)
        return;
    // Unless always is set, changes made while the main window is assigning values are ignored, so
    // loading a document does not mark it modified.
    if (always || !myMainWindow->IsAssigningValues())
        myMainWindow->MarkDocumentModified();
}

void ccAddressing::fieldChanged() { markModified(); }

void ccAddressing::btnHeaderFromChoose_Action()
{
    if (myMainWindow != nullptr)
        myMainWindow->ChooseSenderList();
}

// Shows the reference as text and picks the icon by case-insensitive substring. "Local" is checked
// before "Global", so a reference holding both gets the local icon. A reference holding neither
// keeps the previous pixmap.
void ccAddressing::SetSenderList(const QString& reference)
{
    txtHeaderFrom_DEP_->setText(reference);
    if (reference.isEmpty())
        cvsSenderIcon_->clear();
    else if (reference.contains(QStringLiteral("Local"), Qt::CaseInsensitive))
        cvsSenderIcon_->setPixmap(QPixmap::fromImage(modGlobals::iconLocalList));
    else if (reference.contains(QStringLiteral("Global"), Qt::CaseInsensitive))
        cvsSenderIcon_->setPixmap(QPixmap::fromImage(modGlobals::iconGlobalList));
}

// ---------------------------------------------------------------- the document

void ccAddressing::LoadFromDocument(const MailingDocument& d)
{
    txtOrganization_->setText(d.txtOrganization);
    // A stored value outside 0 to 4 selects index 0.
    popPriority_->setCurrentIndex(d.popPriority >= 0 && d.popPriority <= 4 ? d.popPriority : 0);
    popPrecedence_->setCurrentIndex(d.popPrecedence >= 0 && d.popPrecedence <= 4 ? d.popPrecedence : 0);
    SetSenderList(d.txtHeaderFrom);
    chkRotateSequentially_->setChecked(d.chkRotateSequentially);
    txtHeaderCC_->setText(d.txtHeaderCC);
    txtHeaderBCC_->setText(d.txtHeaderBCC);
    txtHeaderReturnPath_->setText(d.txtHeaderReturnPath);
    txtHeaderReturnReceipt_->setText(d.txtHeaderReturnReceipt);
    txtHeaderReplyTo_->setText(d.txtHeaderReplyTo);
    // A stored 0 or 1 is kept; any other value checks index 2, "Attach all".
    radAttach_[d.radAttach == 0 || d.radAttach == 1 ? d.radAttach : 2]->setChecked(true);

    // Rows are rebuilt from the document; an attachment marked Missing is added with the present
    // flag false.
    lstAttachments_->DeleteAllRows();
    for (const Attachment& a : d.attachments)
        addAttachmentRow(a.File, a.SavedPath, !a.Missing);
    // In the saved order, which "Attach 1 in order" follows.
    lstAttachments_Change();

    lstHeaders_->DeleteAllRows();
    for (const CustomHeader& h : d.headers)
        lstHeaders_->AddRow(QStringList { h.name, h.value });
    lstHeaders_Change();

    // The loaded values become the undo base, so undo cannot step back into the previous document.
    ResetUndo();
}

void ccAddressing::SaveToDocument(MailingDocument& d) const
{
    d.txtOrganization = txtOrganization_->text();
    d.popPriority = popPriority_->currentIndex();
    d.popPrecedence = popPrecedence_->currentIndex();
    d.txtHeaderFrom = txtHeaderFrom_DEP_->text();
    d.chkRotateSequentially = chkRotateSequentially_->isChecked();
    d.txtHeaderCC = txtHeaderCC_->text();
    d.txtHeaderBCC = txtHeaderBCC_->text();
    d.txtHeaderReturnPath = txtHeaderReturnPath_->text();
    d.txtHeaderReturnReceipt = txtHeaderReturnReceipt_->text();
    d.txtHeaderReplyTo = txtHeaderReplyTo_->text();
    // Stays -1 if no button is checked.
    d.radAttach = -1;
    for (int i = 0; i <= 2; ++i)
        if (radAttach_.at(i)->isChecked()) {
            d.radAttach = i;
            break;
        }

    d.attachments.clear();
    for (int row = 0; row < lstAttachments_->RowCount(); ++row) {
        Attachment a;
        // The file path is kept in column 0's cell tag and the saved path in the row tag. An empty
        // path gives a default FolderItem.
        const QString path = lstAttachments_->CellTag(row, 0).toString();
        a.File = path.isEmpty() ? FolderItem() : FolderItem(path);
        a.SavedPath = lstAttachments_->RowTag(row).toString();
        // Missing is worked out again at save time from the file system: it is set if the path is
        // not a regular file or cannot be read.
        a.Missing = !IsRegularFile(a.File) || !a.File.IsReadable();
        d.attachments.push_back(std::move(a));
    }

    d.headers.clear();
    for (int row = 0; row < lstHeaders_->RowCount(); ++row)
        d.headers.push_back({ lstHeaders_->Cell(row, 0), lstHeaders_->Cell(row, 1) });
}

} // namespace qv
