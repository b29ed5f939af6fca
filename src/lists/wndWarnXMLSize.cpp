/*
 * Builds a fixed-size modal question out of an icon, a bold warning, a smaller note, Yes and No
 * buttons and a check box, all placed at absolute coordinates inside a 458 by 169 area. Yes and No
 * set StillLoad and close the window. Each toggle of the check box copies its state into
 * RememberDecision. SetFileDetails fills the placeholders into the warning and then calls
 * FitTexts, which grows the labels and moves everything below them down so the window's height
 * follows the text.
 */
#include "lists/wndWarnXMLSize.h"

#include "framework/Resources.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

namespace qv
{

namespace
{
// The designed size of the content area; FitTexts only ever adds to the height.
constexpr int kWidth = 458;
constexpr int kHeight = 169;
} // namespace

wndWarnXMLSize::wndWarnXMLSize(QWidget* parent)
    : WindowVRX(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    IncludeInWindowMenu = false;
    // A movable modal dialog without close, minimise or maximise buttons,
    // fixed in size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QString());
    setCentralWidget(new QWidget(this));
    CreateControls();
    // Fits the window to the placeholder text at once, so it is the right size even if
    // SetFileDetails is never called.
    FitTexts();
}

void wndWarnXMLSize::CreateControls()
{
    QWidget* content = centralWidget();
    cvsAppIcon_ = new QLabel(content);
    cvsAppIcon_->setGeometry(16, 14, 64, 64);
    cvsAppIcon_->setFocusPolicy(Qt::NoFocus);
    // The label stays blank when ResourcePath gives an empty path.
    const QString icon = ResourcePath(QStringLiteral("imgGeneral/picAppIcon.png"));
    if (!icon.isEmpty())
        cvsAppIcon_->setPixmap(QPixmap(icon).scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    lblWarning_ = new QLabel(content);
    lblWarning_->setGeometry(92, 14, 346, 48);
    lblWarning_->setWordWrap(true);
    lblWarning_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont bold = lblWarning_->font();
    bold.setBold(true);
    lblWarning_->setFont(bold);
    lblWarning_->setText(QStringLiteral("The XML file \"[FILENAME]\" is over 50 MB in size ([FILESIZE]). Are you sure "
                                        "you wish to load it?"));

    // 85% of the window's font, e.g. 13 pt becomes 11.05 pt; the note and the check box share it.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);

    lblSmallInfo_ = new QLabel(content);
    lblSmallInfo_->setGeometry(92, 70, 346, 39);
    lblSmallInfo_->setWordWrap(true);
    lblSmallInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSmallInfo_->setFont(small);
    lblSmallInfo_->setText(QStringLiteral("Loading files too large into memory can cause significant computer "
                                          "slowdown, or even crashes. If you choose not to load this file, defaults "
                                          "will be used."));

    btnNo_ = new QPushButton(QStringLiteral("No"), content);
    btnNo_->setGeometry(359, 129, 75, 24);
    btnNo_->setDefault(true);
    btnNo_->setAutoDefault(true);

    btnYes_ = new QPushButton(QStringLiteral("Yes"), content);
    btnYes_->setGeometry(272, 129, 75, 24);
    btnYes_->setAutoDefault(false);

    chkRemember_ = new QCheckBox(QStringLiteral("Remember this decision"), content);
    chkRemember_->setFont(small);
    chkRemember_->setGeometry(92, 131, 168, 20);
    // The check box is sized to its text, then capped at 176 wide, so its right edge (92 + 176 =
    // 268) stays left of Yes at x 272.
    chkRemember_->adjustSize();
    if (chkRemember_->width() > 176)
        chkRemember_->resize(176, chkRemember_->height());

    setTabOrder(btnNo_, btnYes_);
    setTabOrder(btnYes_, chkRemember_);

    // Keeps RememberDecision in step on every toggle, so the value read after closing is the box's
    // last state, whichever way the window closed.
    connect(chkRemember_, &QCheckBox::toggled, this, [this] { chkRemember_Action(); });
    connect(btnYes_, &QPushButton::clicked, this, [this] { btnYes_Action(); });
    connect(btnNo_, &QPushButton::clicked, this, [this] { btnNo_Action(); });
    btnNo_->setFocus();

    // The File menu's close command closes the window like "No".
    auto* close = new QAction(this);
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &wndWarnXMLSize::btnNo_Action);
    addAction(close);
}

void wndWarnXMLSize::chkRemember_Action() { RememberDecision = chkRemember_->isChecked(); }

void wndWarnXMLSize::btnYes_Action()
{
    StillLoad = true;
    close();
}

void wndWarnXMLSize::btnNo_Action()
{
    StillLoad = false;
    close();
}

void wndWarnXMLSize::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Return, Enter and Escape all answer No, so the keyboard alone never answers Yes; other keys
    // go to the base window.
    case Qt::Key_Escape:
        btnNo_->click();
        return;
    default:
        WindowVRX::keyPressEvent(event);
    }
}

void wndWarnXMLSize::SetFileDetails(const QString& displayName, const QString& sizeText)
{
    QString text = lblWarning_->text();
    for (const auto& [placeholder, value] : { std::pair { QStringLiteral("[FILENAME]"), displayName },
             std::pair { QStringLiteral("[FILESIZE]"), sizeText } }) {
        // Only the first occurrence of each placeholder is replaced; a second call finds none and
        // leaves the text as the first call left it.
        const qsizetype at = text.indexOf(placeholder);
        if (at >= 0)
            text.replace(at, placeholder.size(), value);
    }
    lblWarning_->setText(text);
    FitTexts();
}

void wndWarnXMLSize::FitTexts()
{
    // Designed heights: 48 and 39; what lies below a grown label moves down.
    const int growWarning = std::max(0, lblWarning_->heightForWidth(lblWarning_->width()) - 48);
    const int growInfo = std::max(0, lblSmallInfo_->heightForWidth(lblSmallInfo_->width()) - 39);
    // Example: a warning needing 64 px gives growWarning 16 and moves the note to y 86; a note
    // needing 52 px adds growInfo 13, so shift is 29, the buttons go to y 158 and the area becomes
    // 198 high.
    lblWarning_->setGeometry(92, 14, 346, 48 + growWarning);
    lblSmallInfo_->setGeometry(92, 70 + growWarning, 346, 39 + growInfo);
    const int shift = growWarning + growInfo;
    btnNo_->move(359, 129 + shift);
    btnYes_->move(272, 129 + shift);
    chkRemember_->move(92, 131 + shift);
    centralWidget()->setFixedSize(kWidth, kHeight + shift);
    // The window is fixed to the content's new hint, so it cannot be resized by hand.
    setFixedSize(sizeHint());
}

} // namespace qv
