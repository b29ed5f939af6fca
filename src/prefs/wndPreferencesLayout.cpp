// The preferences window's own settings and controls: places, sizes, texts,
// tab order and the wiring of every control to its handler.
#include "prefs/wndPreferences.h"

#include "framework/PortNumber.h"
#include "ui/base/TBPrefs.h"
#include "ui/controls/AccountPassword.h"
#include "ui/controls/ComboBoxUndo.h"
#include "ui/controls/TextFieldUndo.h"
#include "util/gui/LayoutHelpers.h"
#include "util/gui/PortValidator.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <algorithm>

namespace qv
{

namespace
{
// Starting height of the content and page panel, kept until ChangeTitle gives a pane its own
// height through SetContentHeight.
constexpr int kLayoutHeight = 329;

// A port is 1 to 65535: the field takes nothing else (empty while typing).
// A label of the layout: black, not selectable, grown to its text.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& r, const QString& text, const QFont& font,
    Qt::Alignment alignment, bool multiLine)
{
    // Multi-line labels align to the top and single-line ones to the vertical centre, added to the
    // horizontal alignment passed in.
    QLabel* l = layout::NamedLabel(
        name, text, font, multiLine, alignment | (multiLine ? Qt::AlignTop : Qt::AlignVCenter), parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    l->setGeometry(layout::GrownToText(l, r));
    return l;
}

// Each field gets the system font and exactly the rectangle given, with no growing to fit.
TextFieldUndo* makeField(QWidget* parent, const char* name, const QRect& r)
{
    auto* f = new TextFieldUndo(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFont(layout::SystemFont());
    f->setGeometry(r);
    return f;
}

QCheckBox* makeCheckBox(QWidget* parent, const char* name, const QRect& r, const QString& text, const QFont& font)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(font);
    // The rectangle is a minimum: a box whose size hint is 20 high against a rectangle of 18 takes
    // 20, so its text is not clipped.
    box->setGeometry(r.left(), r.top(), std::max(r.width(), box->sizeHint().width()),
        std::max(r.height(), box->sizeHint().height()));
    return box;
}
} // namespace

void wndPreferences::Layout()
{
    setObjectName(QStringLiteral("wndPreferences"));
    // Left empty here; ChangeTitle names the window after the pane it shows.
    setWindowTitle(QString());
    // An ordinary window with a close button only; the user does not resize
    // it: its height follows the pane shown.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("content"));
    content_->setFixedSize(kContentWidth, kLayoutHeight);
    setCentralWidget(content_);
    // With a fixed size constraint, the window's size follows the content's fixed size; this is
    // how SetContentHeight resizes the whole window.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void wndPreferences::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void wndPreferences::_CreateControls0()
{
    const QFont system = layout::SystemFont();
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment left = Qt::AlignLeft;

    // 1: the page panel over the whole content area.
    panMain_ = new QStackedWidget(content_);
    panMain_->setObjectName(QStringLiteral("panMain"));
    panMain_->setGeometry(0, 0, kContentWidth, kLayoutHeight);
    // Pages are added in pane order, so a stack index is the pane number that ChangeTitle and
    // panMain_Change use; the fourth page stays empty as the blank pane.
    for (int i = 0; i < kPanelCount; ++i) {
        panes_[static_cast<size_t>(i)] = new QWidget;
        panes_[static_cast<size_t>(i)]->setObjectName(QStringLiteral("pane%1").arg(i));
        panMain_->addWidget(panes_[static_cast<size_t>(i)]);
    }
    panMain_->setCurrentIndex(0);
    QWidget* general = panes_[0];

    // 2 to 11: General. The group's controls are placed in window
    // coordinates, less the group's own corner.
    groupMain_ = new QGroupBox(QStringLiteral("Default SMTP Server Settings"), general);
    groupMain_->setObjectName(QStringLiteral("groupMain"));
    groupMain_->setFont(system);
    const QRect group(20, 14, 441, 160);
    groupMain_->setGeometry(group);
    // Converts window coordinates to the group's: the server label at (40, 49) lands at (20, 35)
    // inside the group placed at (20, 14).
    const auto inGroup = [&](int l, int t, int w, int h) { return QRect(l - group.left(), t - group.top(), w, h); };
    lblInfo_[0] = makeLabel(
        groupMain_, "lblInfo0", inGroup(40, 49, 82, 16), QStringLiteral("SMTP Server:"), system, right, false);
    lblInfo_[1]
        = makeLabel(groupMain_, "lblInfo1", inGroup(40, 79, 82, 16), QStringLiteral("Port:"), system, right, false);
    txtSMTPPort_ = makeField(groupMain_, "txtSMTPPort", inGroup(134, 76, 47, 22));
    // PortNumber::kMaxDigits limits the length, and PortValidator refuses any other text.
    txtSMTPPort_->setMaxLength(PortNumber::kMaxDigits);
    txtSMTPPort_->setValidator(new PortValidator(txtSMTPPort_));
    lblInfo_[2] = makeLabel(
        groupMain_, "lblInfo2", inGroup(40, 109, 82, 16), QStringLiteral("Username:"), system, right, false);
    txtSMTPUsername_ = makeField(groupMain_, "txtSMTPUsername", inGroup(134, 106, 269, 22));
    lblInfo_[3] = makeLabel(
        groupMain_, "lblInfo3", inGroup(40, 139, 82, 16), QStringLiteral("Password:"), system, right, false);
    txtSMTPPassword_ = makeField(groupMain_, "txtSMTPPassword", inGroup(134, 136, 268, 22));
    txtSMTPPassword_->setEchoMode(QLineEdit::Password);
    cmbSMTPServer_ = new ComboBoxUndo(groupMain_);
    cmbSMTPServer_->setObjectName(QStringLiteral("cmbSMTPServer"));
    cmbSMTPServer_->setFont(system);
    cmbSMTPServer_->setGeometry(inGroup(134, 46, 269, 22));
    // No completer, so text typed in the server box is not completed from the mail programs'
    // servers.
    cmbSMTPServer_->setCompleter(nullptr);
    chkEnableLiveSearch_ = makeCheckBox(
        general, "chkEnableLiveSearch", QRect(20, 186, 441, 18), QStringLiteral("Enable Live Search"), system);

    // 12 to 24: Field Names, two columns of six.
    QWidget* fields = panes_[1];
    lblInfo_[4] = makeLabel(fields, "lblInfo4", QRect(20, 14, 441, 32),
        QStringLiteral("These are the default field names for new databases, until custom ones have been specified."),
        system, left, true);
    // Fields 0 to 5 fill the left column and 6 to 11 the right, 30 pixels apart from y 58: field 7
    // is column 1, row 1, at (252, 88) and 209 wide.
    for (int i = 0; i < 12; ++i) {
        const int column = i / 6;
        const int row = i % 6;
        const QRect r(column == 0 ? 20 : 252, 58 + 30 * row, column == 0 ? 215 : 209, 22);
        TextFieldUndo* f = makeField(fields, "txtFieldName", r);
        // All twelve share one object name; the index property is what tells them apart.
        f->setProperty("index", i);
        txtFieldName_[static_cast<size_t>(i)] = f;
    }

    // 25 to 32: Software Update.
    QWidget* update = panes_[2];
    lblInfo_[6] = makeLabel(update, "lblInfo6", QRect(20, 14, 441, 36),
        QStringLiteral("Software Update checks for new and updated versions of Quillvane by requesting "
                       "information from our website."),
        system, left, true);
    btnUpdateCheck_ = new QPushButton(QStringLiteral("Check Now"), update);
    btnUpdateCheck_->setObjectName(QStringLiteral("btnUpdateCheck"));
    btnUpdateCheck_->setFont(system);
    btnUpdateCheck_->setAutoDefault(false);
    btnUpdateCheck_->setDefault(false);
    {
        // The button keeps a 110 by 20 slot at (197, 104) and grows around its centre: a hint 130
        // wide and 24 high gives x 187 and y 102.
        const int width = std::max(110, btnUpdateCheck_->sizeHint().width());
        const int height = std::max(20, btnUpdateCheck_->sizeHint().height());
        btnUpdateCheck_->setGeometry(197 + (110 - width) / 2, 104 - (height - 20) / 2, width, height);
    }
    sepMain3_ = new QFrame(update);
    sepMain3_->setObjectName(QStringLiteral("sepMain3"));
    sepMain3_->setFrameShape(QFrame::HLine);
    sepMain3_->setFrameShadow(QFrame::Sunken);
    sepMain3_->setGeometry(20, 143, 441, 2);
    lblLastThisCheck_ = makeLabel(
        update, "lblLastThisCheck", QRect(102, 154, 359, 16), QStringLiteral("Not checked."), system, left, false);
    // Created hidden, on the same spot at y 176 that lblLastChecked occupies, with a range of 0 to
    // 100 and no text.
    progUpdates_ = new QProgressBar(update);
    progUpdates_->setObjectName(QStringLiteral("progUpdates"));
    progUpdates_->setRange(0, 100);
    progUpdates_->setValue(0);
    progUpdates_->setTextVisible(false);
    progUpdates_->setGeometry(103, 176, 250, 20);
    progUpdates_->hide();
    lblLastChecked_ = makeLabel(update, "lblLastChecked", QRect(102, 176, 359, 13), QStringLiteral("Never"),
        layout::SmallSystemFont(), left, false);
    lblInfo_[8]
        = makeLabel(update, "lblInfo8", QRect(20, 154, 74, 16), QStringLiteral("Last check:"), system, right, false);
    chkSUCheckAtStartup_ = makeCheckBox(
        update, "chkSUCheckAtStartup", QRect(20, 207, 208, 18), QStringLiteral("Check for updates on launch"), system);
}

void wndPreferences::_CreateControls1()
{
    // 33: on no pane, beyond the right edge, never shown.
    chkSCR_ = makeCheckBox(content_, "chkSCR", QRect(499, 294, 441, 18),
        QStringLiteral("Enable Smart Crash Reports support (Mac OS X)"), layout::SystemFont());
    chkSCR_->setToolTip(
        QStringLiteral("Attempts to install and/or upgrade Smart Crash Reports on launch if necessary."));
    chkSCR_->hide();

    // 34: the toolbar above the content area.
    TBPrefsBar_ = new TBPrefs(this);
    TBPrefsBar_->setObjectName(QStringLiteral("TBPrefsBar"));
    // Placed in the window's top toolbar area, outside content_, so the pane heights leave it out.
    addToolBar(Qt::TopToolBarArea, TBPrefsBar_);

    // The keyboard's way through the General pane and the field names.
    QWidget::setTabOrder(cmbSMTPServer_, txtSMTPPort_);
    QWidget::setTabOrder(txtSMTPPort_, txtSMTPUsername_);
    QWidget::setTabOrder(txtSMTPUsername_, txtSMTPPassword_);
    QWidget::setTabOrder(txtSMTPPassword_, chkEnableLiveSearch_);
    for (size_t i = 0; i + 1 < txtFieldName_.size(); ++i)
        QWidget::setTabOrder(txtFieldName_[i], txtFieldName_[i + 1]);
    // On the Software Update pane only the check button and the startup box are linked; the chains
    // of the three panes are not joined to each other.
    QWidget::setTabOrder(btnUpdateCheck_, chkSUCheckAtStartup_);

    // Events, connected after every setting above.
    connect(panMain_, &QStackedWidget::currentChanged, this, [this] { panMain_Change(); });
    connect(txtSMTPPort_, &TextFieldUndo::TextChange, this, [this] { txtSMTPPort_TextChange(); });
    connect(txtSMTPUsername_, &TextFieldUndo::TextChange, this, [this] { txtSMTPUsername_TextChange(); });
    connect(txtSMTPPassword_, &TextFieldUndo::TextChange, this, [this] { txtSMTPPassword_TextChange(); });
    // A row chosen, also the one chosen before (its account is filled in
    // again).
    connect(cmbSMTPServer_, &QComboBox::activated, this, [this] { cmbSMTPServer_Change(); });
    // Typing in the server box, as opposed to choosing a row, goes to cmbSMTPServer_TextChanged.
    connect(cmbSMTPServer_, &ComboBoxBugFix::TextChanged, this, [this] { cmbSMTPServer_TextChanged(); });
    // Given the password field and CurrentAccountKey, so it can find the keyring key of the
    // account the settings name at any moment.
    password_ = new AccountPassword(txtSMTPPassword_, &wndPreferences::CurrentAccountKey, this);
    connect(chkEnableLiveSearch_, &QCheckBox::toggled, this, [this] { chkEnableLiveSearch_Action(); });
    // Each connection captures its own i, so edits in field 3 call txtFieldName_TextChange(3).
    for (size_t i = 0; i < txtFieldName_.size(); ++i)
        connect(txtFieldName_[i], &TextFieldUndo::TextChange, this,
            [this, i] { txtFieldName_TextChange(static_cast<int>(i)); });
    connect(btnUpdateCheck_, &QPushButton::clicked, this, [this] { btnUpdateCheck_Action(); });
    connect(chkSUCheckAtStartup_, &QCheckBox::toggled, this, [this] { chkSUCheckAtStartup_Action(); });
    connect(chkSCR_, &QCheckBox::toggled, this, [this] { chkSCR_Action(); });
    // A click arrives as the ToolButton pressed; TBPrefsBar_Action maps that button's name to a
    // pane.
    connect(TBPrefsBar_, &NativeToolbar::Action, this, [this](ToolButton* item) { TBPrefsBar_Action(item); });
}

} // namespace qv
