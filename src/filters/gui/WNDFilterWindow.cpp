/*
 * Builds and runs the sheet that edits one recipient filter: a name field, an Any/All choice and a
 * stack of criterion rows, each made of a field popup, a test popup, a value field, a Days label
 * and remove and add buttons. The rows live in rows_, keyed by an index that only grows. Show
 * fills the sheet from a list and an optional filter, then waits in a modal loop. OK checks the
 * entries, builds a new filterCompare in compare and hides the window; Cancel only hides it, and
 * both set ButtonPressed. Adding or removing a row grows or shrinks the content height and shifts
 * every control below by the row's height. Tab moves only among the value fields, and Return and
 * Escape press OK and Cancel.
 */
#include "filters/gui/WNDFilterWindow.h"

#include "filters/FilterFieldNames.h"
#include "filters/RowTextMatch.h"
#include "filters/gui/EnhancedPopup.h"
#include "framework/Localized.h"
#include "framework/MessageBox.h"
#include "framework/TextCompare.h"
#include "ui/base/ModalLoop.h"
#include "ui/base/SingleWindow.h"
#include "ui/controls/TextFieldUndo.h"
#include "ui/shell/MenuCommands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <algorithm>
#include <array>

namespace qv
{

namespace
{
// The six text labels are added in the same order as kTextCodes, so a label's position in the test
// popup picks its code.
QV_LOCALIZED(WNDFilterWindow, kIsEqualTo, "Is equal to")
QV_LOCALIZED(WNDFilterWindow, kIsNotEqualTo, "Is not equal to")
QV_LOCALIZED(WNDFilterWindow, kContains, "Contains")
QV_LOCALIZED(WNDFilterWindow, kDoesNotContains, "Does not contain")
QV_LOCALIZED(WNDFilterWindow, kBeginsWith, "Begins with")
QV_LOCALIZED(WNDFilterWindow, kEndsWith, "Ends with")
QV_LOCALIZED(WNDFilterWindow, kIsInTheNext, "Is in the next")
QV_LOCALIZED(WNDFilterWindow, kWasInTheLast, "Was in the last")
QV_LOCALIZED(WNDFilterWindow, kFollowingCriteriaMsg, "of the following criteria are met")

constexpr int kWidth = 614;
// The content height with one row; each added row adds its add button's height plus 5.
constexpr int kHeight = 222;
constexpr int kTextValueWidth = 137;
constexpr int kDateValueWidth = 88;
const QString kDateMask = QStringLiteral("###########");
const QString kDateTag = QStringLiteral("date");
// Item data role marking a field the list no longer has.
constexpr int kMissingRole = Qt::UserRole + 1;

// Operator positions and the test code each stands for.
constexpr std::array<int32_t, 6> kTextCodes = { 0, 7, 2, 6, 3, 4 };
// Position in the test popup maps to the stored code. For example, text position 1 ("Is not equal
// to") stores 7, and date position 0 ("Is in the next") stores 9.
constexpr std::array<int32_t, 2> kDateCodes = { 9, 8 };

// Maps a code back to its position within its own table; code 8 gives 1. An unknown code gives 0,
// the first test.
int positionOfCode(int32_t code)
{
    for (size_t i = 0; i < kTextCodes.size(); ++i)
        if (kTextCodes[i] == code)
            return static_cast<int>(i);
    for (size_t i = 0; i < kDateCodes.size(); ++i)
        if (kDateCodes[i] == code)
            return static_cast<int>(i);
    return 0;
}

bool isDateCode(int32_t code) { return code == kDateCodes[0] || code == kDateCodes[1]; }

QFont systemFont(bool bold = false)
{
    QFont f = QApplication::font();
    f.setBold(bold);
    return f;
}

// Only shrinks fonts larger than 2 points, so a font is never made 1 point or smaller.
QFont smallSystemFont()
{
    QFont f = QApplication::font();
    if (f.pointSizeF() > 2)
        f.setPointSizeF(f.pointSizeF() - 1);
    return f;
}

// Places a control at its designed rectangle, taller where the control needs
// more height under the current fonts (centred on the designed line, never
// above the designed top minus the growth's half) and, for labels, wider
// where the text needs it.
void place(QWidget* w, int left, int top, int width, int height)
{
    // For example, a popup designed 20 high whose hint is 26 gets h = 26 and is moved up by 3.
    // Labels keep their designed height but may widen.
    const QSize hint = w->sizeHint();
    int h = height;
    if (qobject_cast<QLabel*>(w) == nullptr && hint.height() > h)
        h = hint.height();
    int wd = width;
    if (auto* label = qobject_cast<QLabel*>(w); label && hint.width() > wd)
        wd = hint.width();
    w->setGeometry(left, top - (h - height) / 2, wd, h);
}
} // namespace

WNDFilterWindow::WNDFilterWindow(QWidget* parent)
    : WindowMenuWindow(parent)
{
    SingleWindow::Register(this);
    // A sheet: no Window-menu entry, no title-bar buttons, fixed size.
    IgnoreFromWindowMenu = true;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Filter Window"));
    content_ = new QWidget(this);
    setCentralWidget(content_);
    // contentHeight_ is the single source of the content height; fitToContent applies it.
    contentHeight_ = kHeight;
    CreateControls();
    fitToContent();
}

WNDFilterWindow::~WNDFilterWindow() { RemoveMenuHandlers(this); }

WNDFilterWindow* WNDFilterWindow::ImplicitInstance()
{
    return SingleWindow::OpenOrMake<WNDFilterWindow>([] { return new WNDFilterWindow(); });
}

// ---------------------------------------------------------------- layout

void WNDFilterWindow::CreateControls()
{
    QWidget* c = content_;
    imageWellBack_ = new QFrame(c);
    imageWellBack_->setObjectName(QStringLiteral("ImageWellBack"));
    imageWellBack_->setFrameShape(QFrame::StyledPanel);
    imageWellBack_->setFrameShadow(QFrame::Sunken);
    imageWellBack_->setGeometry(20, 131, 574, 45);

    // The first row sits inside the sunken well, which starts at 131 and is 45 high.
    CreateRow(140);

    pushButton1_ = new QPushButton(QStringLiteral("OK"), c);
    pushButton1_->setObjectName(QStringLiteral("PushButton1"));
    pushButton1_->setFont(systemFont());
    pushButton1_->setDefault(true);
    place(pushButton1_, 498, 182, 80, 20);
    pushButton2_ = new QPushButton(QStringLiteral("Cancel"), c);
    pushButton2_->setObjectName(QStringLiteral("PushButton2"));
    pushButton2_->setFont(systemFont());
    pushButton2_->setAutoDefault(false);
    place(pushButton2_, 406, 182, 80, 20);

    staticText3_ = new QLabel(QStringLiteral("Send email only to users who match this criteria."), c);
    staticText3_->setObjectName(QStringLiteral("StaticText3"));
    staticText3_->setFont(systemFont());
    staticText3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(staticText3_, 20, 14, 574, 32);

    separator1_ = new QFrame(c);
    separator1_->setObjectName(QStringLiteral("Separator1"));
    separator1_->setFrameShape(QFrame::HLine);
    separator1_->setFrameShadow(QFrame::Sunken);
    separator1_->setGeometry(20, 91, 574, 1);

    staticText2_ = new QLabel(WNDFilterWindow_kFollowingCriteriaMsg(), c);
    staticText2_->setObjectName(QStringLiteral("StaticText2"));
    staticText2_->setFont(smallSystemFont());
    staticText2_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    popAnyAll_ = new QComboBox(c);
    popAnyAll_->setObjectName(QStringLiteral("popAnyAll"));
    popAnyAll_->setFont(systemFont());
    popAnyAll_Open();
    place(popAnyAll_, 35, 102, 65, 20);
    // Widens the popup to its hint, never below the designed 65.
    popAnyAll_->resize(std::max(65, popAnyAll_->sizeHint().width()), popAnyAll_->height());

    staticText1_ = new QLabel(QStringLiteral("If"), c);
    staticText1_->setObjectName(QStringLiteral("StaticText1"));
    staticText1_->setFont(smallSystemFont());
    staticText1_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(staticText1_, 20, 102, 15, 20);
    // The any/all popup may be wider than designed under larger fonts: the
    // line goes on after it.
    popAnyAll_->move(std::max(35, staticText1_->geometry().right() + 2), popAnyAll_->y());
    place(staticText2_, std::max(108, popAnyAll_->geometry().right() + 8), 101, 165, 20);

    txtFilterName_ = new TextFieldUndo(c);
    txtFilterName_->setObjectName(QStringLiteral("txtFilterName"));
    txtFilterName_->setFont(systemFont());

    staticText4_ = new QLabel(QStringLiteral("Filter Name:"), c);
    staticText4_->setObjectName(QStringLiteral("StaticText4"));
    staticText4_->setFont(systemFont());
    staticText4_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    place(staticText4_, 22, 58, 85, 20);
    // The name field starts 5 past the label, or at 112 if that is further right.
    place(txtFilterName_, std::max(112, staticText4_->geometry().right() + 5), 57, 232, 22);

    // Tab order: the name, the any/all choice, then the rows; the buttons
    // take no focus.
    setTabOrder(txtFilterName_, popAnyAll_);

    connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(); });
}

int WNDFilterWindow::CreateRow(int top)
{
    // The new key is one past the last key, so a removed row's index is never reused: with rows 0
    // and 2, the next row is 3.
    const int index = rows_.empty() ? 0 : rows_.rbegin()->first + 1;
    Row r;
    QWidget* c = content_;
    r.popCriteria = new EnhancedPopup(c);
    r.popCriteria->setObjectName(QStringLiteral("popCriteria"));
    r.popCriteria->setFont(systemFont());
    r.popType = new QComboBox(c);
    r.popType->setObjectName(QStringLiteral("popType"));
    r.popType->setFont(systemFont());
    r.txtContent = new TextFieldUndo(c);
    r.txtContent->setObjectName(QStringLiteral("txtContent"));
    r.txtContent->setFont(systemFont());
    r.lblDaysOld = new QLabel(QStringLiteral("Days"), c);
    r.lblDaysOld->setObjectName(QStringLiteral("lblDaysOld"));
    r.lblDaysOld->setFont(smallSystemFont());
    r.lblDaysOld->setAlignment(Qt::AlignCenter);
    // Stays hidden until setRowKind switches the row to a date test.
    r.lblDaysOld->hide();
    r.BBRemove = new QToolButton(c);
    r.BBRemove->setObjectName(QStringLiteral("BBRemove"));
    r.BBRemove->setText(QStringLiteral("-"));
    // Disabled while this is the only row; AddControl enables it.
    r.BBRemove->setEnabled(false);
    r.BBAdd = new QToolButton(c);
    r.BBAdd->setObjectName(QStringLiteral("BBAdd"));
    r.BBAdd->setText(QStringLiteral("+"));
    for (QToolButton* b : { r.BBRemove, r.BBAdd }) {
        b->setFont(systemFont(true));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(false);
    }

    // The popups are filled before place so that sizeHint reflects their items.
    popCriteria_Open(r.popCriteria);
    popType_Open(r.popType);
    // Designed tops relative to the row's add button.
    place(r.popCriteria, 37, top + 4, 180, 22);
    place(r.popType, 229, top + 4, 134, 20);
    place(r.txtContent, 376, top + 3, kTextValueWidth, 22);
    place(r.lblDaysOld, 463, top + 3, 50, 22);
    place(r.BBRemove, 524, top, 27, 26);
    place(r.BBAdd, 551, top, 27, 26);
    // A control grown taller than the row stays within its row.
    for (QWidget* w : std::initializer_list<QWidget*> { r.popCriteria, r.popType, r.txtContent, r.lblDaysOld })
        if (w->y() < top)
            w->move(w->x(), top);
    // A popup wider than designed pushes nothing: it keeps its design width
    // and shows the rest of a long name elided.

    connect(r.popCriteria, &EnhancedPopup::Change, this, [this, index] { popCriteria_Change(index); });
    // The lambdas capture the key, not the Row, so each handler finds the row again and returns
    // harmlessly once it is gone.
    connect(r.BBAdd, &QToolButton::clicked, this, [this, index] { BBAdd_Action(index); });
    connect(r.BBRemove, &QToolButton::clicked, this, [this, index] { BBRemove_Action(index); });
    rows_.emplace(index, r);
    return index;
}

void WNDFilterWindow::fitToContent()
{
    // The fixed content size is set first so that the window's sizeHint includes it. The position
    // is saved and restored around the resize.
    content_->setFixedSize(kWidth, contentHeight_);
    const QPoint topLeft = pos();
    setFixedSize(sizeHint());
    move(topLeft);
}

// ---------------------------------------------------------------- accessors

const WNDFilterWindow::Row* WNDFilterWindow::row(int index) const
{
    const auto it = rows_.find(index);
    return it == rows_.end() ? nullptr : &it->second;
}

EnhancedPopup* WNDFilterWindow::popCriteria(int index) const
{
    const Row* r = row(index);
    return r ? r->popCriteria : nullptr;
}

QComboBox* WNDFilterWindow::popType(int index) const
{
    const Row* r = row(index);
    return r ? r->popType : nullptr;
}

TextFieldUndo* WNDFilterWindow::txtContent(int index) const
{
    const Row* r = row(index);
    return r ? r->txtContent : nullptr;
}

QLabel* WNDFilterWindow::lblDaysOld(int index) const
{
    const Row* r = row(index);
    return r ? r->lblDaysOld : nullptr;
}

QToolButton* WNDFilterWindow::BBRemove(int index) const
{
    const Row* r = row(index);
    return r ? r->BBRemove : nullptr;
}

QToolButton* WNDFilterWindow::BBAdd(int index) const
{
    const Row* r = row(index);
    return r ? r->BBAdd : nullptr;
}

std::vector<int> WNDFilterWindow::RowIndexes() const
{
    std::vector<int> out;
    for (const auto& [index, r] : rows_)
        out.push_back(index);
    return out;
}

QString WNDFilterWindow::ValueMask(int index) const
{
    const Row* r = row(index);
    return r && r->dateKind ? kDateMask : QString();
}

bool WNDFilterWindow::IsMissingField(int index) const
{
    const Row* r = row(index);
    // A missing row, or a popup with no selection, counts as not missing.
    if (!r || r->popCriteria->currentIndex() < 0)
        return false;
    return r->popCriteria->itemData(r->popCriteria->currentIndex(), kMissingRole).toBool();
}

// ---------------------------------------------------------------- open handlers

void WNDFilterWindow::popType_Open(QComboBox* popup) const
{
    popup->addItems({ WNDFilterWindow_kIsEqualTo(), WNDFilterWindow_kIsNotEqualTo(), WNDFilterWindow_kContains(),
        WNDFilterWindow_kDoesNotContains(), WNDFilterWindow_kBeginsWith(), WNDFilterWindow_kEndsWith() });
    popup->setCurrentIndex(0);
}

void WNDFilterWindow::popCriteria_Open(EnhancedPopup* popup) const
{
    // preventChange keeps the additions from raising Change, so setRowKind is not run while the
    // popup is being filled.
    popup->preventChange = true;
    const QString kString = QStringLiteral("string");
    popup->AddRow(QStringLiteral("First Name"), kString);
    popup->AddRow(QStringLiteral("Last Name"), kString);
    popup->AddRow(QStringLiteral("E-mail Address"), kString);
    popup->AddRow(QStringLiteral("Status"), kString);
    popup->AddRow(QStringLiteral("Date Subscribed"), kDateTag);
    // Rows created later get the custom names that Fill stored.
    for (const QString& name : customFieldNames)
        popup->AddRow(name);
    popup->SetListIndex(-1);
    popup->preventChange = false;
}

void WNDFilterWindow::popAnyAll_Open()
{
    popAnyAll_->addItems({ QStringLiteral("Any"), QStringLiteral("All") });
    popAnyAll_->setCurrentIndex(0);
}

// ---------------------------------------------------------------- Show

void WNDFilterWindow::Fill(const ContactList& list, const filterCompare* filter)
{
    // Row 0 already exists, so it gets the custom names directly. Rows added later get them from
    // customFieldNames.
    customFieldNames.clear();
    EnhancedPopup* first = popCriteria(0);
    for (const QString& name : list.FieldNames) {
        customFieldNames << name;
        if (first)
            first->AddRow(name);
    }
    // A new filter, or a stored one without criteria: the first row offers
    // its first field, never none.
    if (!filter || filter->Count() == 0) {
        if (first)
            first->SetListIndex(0);
        if (!filter)
            return;
    }
    // isAnd selects "All", at index 1.
    popAnyAll_->setCurrentIndex(filter->isAnd ? 1 : 0);
    txtFilterName_->setText(filter->filterName);
    QStringList missing;
    int previous = 0;
    for (int32_t i = 0; i < filter->Count(); ++i) {
        const filterItem& item = filter->Item(i);
        if (i > 0) {
            // Each further criterion gets a new row below the previous one, and previous then
            // holds the new row's key.
            AddControl(previous);
            previous = rows_.rbegin()->first;
        }
        const Row& r = rows_.at(previous);
        QStringList texts;
        for (int k = 0; k < r.popCriteria->count(); ++k)
            texts << r.popCriteria->itemText(k);
        // FindRowByText matches a row's own text first, and matches by number only for wholly
        // numeric texts.
        if (FindRowByText(texts, item.FieldName) < 0) {
            // Keep the criterion as it is: the stored field is offered in this
            // row, with the kind its test needs, and marked unless the
            // evaluation knows it by that name ("Email Address" is another
            // name of "E-mail Address", not a missing field).
            const bool known = BuiltInFilterFieldNamed(item.FieldName) != BuiltInFilterField::None;
            r.popCriteria->preventChange = true;
            // A field under a date test gets the date tag, so selecting it below gives the row
            // date tests.
            r.popCriteria->AddRow(item.FieldName, isDateCode(item.compareType) ? kDateTag : QStringLiteral("string"));
            const int at = r.popCriteria->count() - 1;
            if (!known) {
                // kMissingRole is what IsMissingField reads; the red colour and the tooltip mark
                // only this entry in the list.
                r.popCriteria->setItemData(at, true, kMissingRole);
                r.popCriteria->setItemData(at, QColor(Qt::red), Qt::ForegroundRole);
                r.popCriteria->setItemData(
                    at, QStringLiteral("This field is not in the list any more."), Qt::ToolTipRole);
                missing << item.FieldName;
            }
            r.popCriteria->preventChange = false;
        }
        // SelectText raises Change, which calls popCriteria_Change and sets the row's kind from
        // the field's tag.
        r.popCriteria->SelectText(item.FieldName);
        // A stored test of the other kind (a date test of a text field, or
        // the reverse) stays that test: what the user does not touch is
        // stored back as it was.
        if (isDateCode(item.compareType) != r.dateKind)
            setRowKind(previous, isDateCode(item.compareType));
        // The text is set after the kind is settled, because a date row has a digits-only
        // validator.
        r.txtContent->setText(item.FieldValue);
        // The test is set last because setRowKind clears the test popup. For example, code 4 gives
        // position 5 ("Ends with"); the min keeps the position within the popup.
        r.popType->setCurrentIndex(std::min(positionOfCode(item.compareType), r.popType->count() - 1));
    }
    if (!missing.isEmpty())
        ShowMessageBox(QStringLiteral("Some criteria of this filter test fields that this list does not have."),
            QStringLiteral("They are kept as they are and marked in red (%1). Choose another field for them, "
                           "or remove them, if they should change.")
                .arg(missing.join(QStringLiteral(", "))),
            MessageKind::Caution);
}

void WNDFilterWindow::Show(const ContactList& list, const filterCompare* filter, QWidget* parent)
{
    Fill(list, filter);
    if (parent) {
        // With a parent, the window becomes a window-modal sheet on the parent's window; otherwise
        // it is application-modal.
        setParent(parent->window(), (windowFlags() & ~Qt::WindowType_Mask) | Qt::Sheet);
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    raise();
    activateWindow();
    // OK and Cancel both end with hide(), which leaves ButtonPressed set and, for OK, compare too.
    RunUntilClosedOrHidden(this);
}

// ---------------------------------------------------------------- rows

void WNDFilterWindow::popCriteria_Change(int index)
{
    auto it = rows_.find(index);
    if (it == rows_.end())
        return;
    Row& r = it->second;
    const int selected = r.popCriteria->currentIndex();
    // Custom fields carry no tag, so they read as an empty tag and get text tests.
    const QString tag = selected >= 0 ? r.popCriteria->itemData(selected).toString() : QString();
    setRowKind(index, tag == kDateTag);
    const bool missing = IsMissingField(index);
    // The style sheet colours the shown text red; the item's ForegroundRole only colours the entry
    // in the open list.
    r.popCriteria->setStyleSheet(missing ? QStringLiteral("QComboBox { color: red; }") : QString());
    r.popCriteria->setToolTip(missing ? QStringLiteral("This field is not in the list any more.") : QString());
}

void WNDFilterWindow::setRowKind(int index, bool dateKind)
{
    Row& r = rows_.at(index);
    // clear() drops the selection and refills the popup with the other kind's tests, so switching
    // kind always resets the test to the first one.
    r.popType->clear();
    r.dateKind = dateKind;
    if (r.dateKind) {
        r.popType->addItems({ WNDFilterWindow_kIsInTheNext(), WNDFilterWindow_kWasInTheLast() });
        r.lblDaysOld->show();
        r.txtContent->resize(kDateValueWidth, r.txtContent->height());
        // The validator is a child of the value field, and leaving the date kind removes and
        // deletes it. A date value is up to 11 digits.
        r.txtContent->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}")), r.txtContent));
    } else {
        if (const QValidator* v = r.txtContent->validator()) {
            r.txtContent->setValidator(nullptr);
            delete v;
        }
        popType_Open(r.popType);
        r.lblDaysOld->hide();
        r.txtContent->resize(kTextValueWidth, r.txtContent->height());
    }
    r.popType->setCurrentIndex(0);
}

void WNDFilterWindow::moveControlsFrom(int y, int delta)
{
    // Moves every direct child at or below y; the well is not moved, because the callers resize it
    // instead.
    for (QObject* o : content_->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && w != imageWellBack_ && w->y() >= y)
            w->move(w->x(), w->y() + delta);
    }
}

void WNDFilterWindow::AddControl(int index)
{
    const Row* below = row(index);
    if (!below)
        return;
    // For example, an add button 26 high at 140 puts the new row at 171. The content grows by 31,
    // and OK and Cancel at 182 move down to 213.
    const int h = below->BBAdd->height();
    const int y = below->BBAdd->y() + h + 5;
    contentHeight_ += h + 5;
    // The content is enlarged before the controls are moved so that the moved controls stay inside
    // it.
    fitToContent();
    moveControlsFrom(y, h + 5);
    const int added = CreateRow(y);
    const Row& r = rows_.at(added);
    // The Days label is left hidden until the row becomes a date row.
    for (QWidget* w : std::initializer_list<QWidget*> { r.popCriteria, r.popType, r.txtContent, r.BBRemove, r.BBAdd })
        w->show();
    r.BBRemove->setEnabled(true);
    // With two or more rows, every row can be removed, including the one above.
    below->BBRemove->setEnabled(true);
    imageWellBack_->resize(imageWellBack_->width(), imageWellBack_->height() + h + 5);
    // The new row's controls come after the row above in the tab order.
    QWidget::setTabOrder(below->txtContent, r.popCriteria);
    QWidget::setTabOrder(r.popCriteria, r.popType);
    QWidget::setTabOrder(r.popType, r.txtContent);
    // Selecting row 0 raises Change, which sets the new row's kind from its first field.
    r.popCriteria->SetListIndex(0);
}

void WNDFilterWindow::BBAdd_Action(int index) { AddControl(index); }

void WNDFilterWindow::BBRemove_Action(int index)
{
    auto it = rows_.find(index);
    // The last remaining row is never removed.
    if (it == rows_.end() || rows_.size() < 2)
        return;
    // The Row is copied before erase, which destroys the map's copy.
    Row r = it->second;
    rows_.erase(it);
    const int h = r.BBRemove->height();
    // y is the button's bottom edge. Controls below it move up by h + 5; with h = 26, that is 31.
    const int y = r.BBRemove->y() + h;
    // The pressed button goes last: it is the sender of this call.
    for (QWidget* w : std::initializer_list<QWidget*> { r.txtContent, r.popCriteria, r.popType, r.lblDaysOld, r.BBAdd })
        delete w;
    r.BBRemove->hide();
    // Deleted later because the clicked signal is still being delivered from this button.
    r.BBRemove->deleteLater();
    contentHeight_ -= h + 5;
    moveControlsFrom(y, -(h + 5));
    fitToContent();
    if (rows_.size() == 1)
        rows_.begin()->second.BBRemove->setEnabled(false);
    imageWellBack_->resize(imageWellBack_->width(), imageWellBack_->height() - (h + 5));
}

// ---------------------------------------------------------------- OK and Cancel

void WNDFilterWindow::PushButton1_Action()
{
    if (txtFilterName_->text().isEmpty()) {
        ShowMessageBox(QStringLiteral("Please enter a name for this filter."),
            QStringLiteral("Please enter a descriptive name for this filter in the Filter Name field."));
        txtFilterName_->setFocus();
        return;
    }
    // Names are compared without regard to letter case.
    for (const QString& other : OtherFilterNames)
        if (TextEquals(other, txtFilterName_->text())) {
            ShowMessageBox(QStringLiteral("Another filter already has this name."),
                QStringLiteral("Please enter a name that no other filter of this document has, whatever the letter "
                               "case."));
            txtFilterName_->setFocus();
            txtFilterName_->selectAll();
            return;
        }
    // Each OK builds a new filter. Criteria follow key order, which is the order of creation and
    // can differ from screen order when a row was added under a row above others.
    compare = std::make_shared<filterCompare>();
    compare->filterName = txtFilterName_->text();
    compare->isAnd = popAnyAll_->currentIndex() != 0;
    for (const auto& [index, r] : rows_) {
        const QString value = r.txtContent->text();
        // A row with an empty value is skipped, whatever field and test it shows.
        if (value.isEmpty())
            continue;
        filterItem item;
        item.FieldName = r.popCriteria->currentText();
        item.FieldValue = value;
        const int position = r.popType->currentIndex();
        // A position outside the table leaves compareType at 0.
        if (r.dateKind) {
            if (position >= 0 && position < static_cast<int>(kDateCodes.size()))
                item.compareType = kDateCodes[static_cast<size_t>(position)];
        } else if (position >= 0 && position < static_cast<int>(kTextCodes.size())) {
            item.compareType = kTextCodes[static_cast<size_t>(position)];
        }
        compare->addFilter(item);
    }
    // With no criteria, the window stays open and nothing is hidden.
    if (compare->Count() == 0) {
        ShowMessageBox(QStringLiteral("No criteria has been specified for this filter."),
            QStringLiteral("Specify criteria for this filter that must be met in order for a subscriber to be sent "
                           "your email."));
        return;
    }
    ButtonPressed = QStringLiteral("OK");
    hide();
}

void WNDFilterWindow::PushButton2_Action()
{
    ButtonPressed = QStringLiteral("Cancel");
    hide();
}

// ---------------------------------------------------------------- keys and focus

bool WNDFilterWindow::Event_KeyDown(const QString& key, bool backwards)
{
    // Returning true for every Tab keeps focus moving only among the value fields.
    if (key != QStringLiteral("\t"))
        return false;
    // Value fields by their place on screen, top first.
    std::vector<TextFieldUndo*> fields;
    for (const auto& [index, r] : rows_)
        fields.push_back(r.txtContent);
    // Sorted by position because key order is not screen order.
    std::sort(fields.begin(), fields.end(), [](TextFieldUndo* a, TextFieldUndo* b) { return a->y() < b->y(); });
    QWidget* focused = focusWidget();
    const auto at = std::find(fields.begin(), fields.end(), focused);
    TextFieldUndo* target = nullptr;
    if (at != fields.end()) {
        if (!backwards && at + 1 != fields.end())
            target = *(at + 1);
        else if (backwards && at != fields.begin())
            target = *(at - 1);
    }
    // When focus is outside the value fields or at either end, Tab goes back to row 0's value
    // field.
    if (!target)
        target = txtContent(0);
    if (!target && !fields.empty())
        target = fields.front(); // row 0 was removed: the top row serves
    if (target) {
        target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        target->selectAll();
    }
    return true;
}

void WNDFilterWindow::Event_Activate()
{
    QWidget* focused = focusWidget();
    bool valueField = false;
    // The window's own value fields keep focus when it is activated; any other focused control
    // loses it.
    for (const auto& [index, r] : rows_)
        valueField = valueField || r.txtContent == focused;
    if (valueField)
        focused->setFocus(Qt::ActiveWindowFocusReason);
    else if (focused)
        focused->clearFocus();
}

// Returning true stops Qt's own focus chain.
bool WNDFilterWindow::focusNextPrevChild(bool next)
{
    // Every Tab of a control in the window arrives here.
    return Event_KeyDown(QStringLiteral("\t"), !next);
}

bool WNDFilterWindow::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only presses with no modifiers, or with only Shift or Keypad, are handled here.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            break;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pushButton1_->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            pushButton2_->click();
            return true;
        }
        break;
    }
    case QEvent::Close:
        // Closed from outside while shown (the window manager): a Cancel.
        if (isVisible()) {
            // The close is refused; Cancel hides the window instead, so the modal loop still ends
            // through hide().
            event->ignore();
            PushButton2_Action();
            return true;
        }
        break;
    default:
        break;
    }
    const bool result = WindowMenuWindow::event(event);
    // Runs after the base class has handled the activation, so the focus adjustment has the last
    // word.
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return result;
}

} // namespace qv
