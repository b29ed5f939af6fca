#pragma once

#include "ui/controls/ActionButton.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace qv
{

// A strip of picture buttons (ActionButton) in two groups, one laid out from
// the left edge and one from the right, over a tiled background strip. A
// button shows its pressed face while the mouse is down on it and while a
// toggle is on, shows its help tag while the pointer is over it, and a click
// (a release within 5 points of the press) emits ButtonAction. A press
// released farther away puts the button back as it was at the press.
//
// With IncludeResizer the bar has a grip at its right end: dragging it
// changes the bar's width (within Minimum and Maximum) and moves or widens
// the registered controls with it.
//
// The owner fills the bar when it emits Open (at its first showing); a bar
// with a grip but no grip picture then tells the user and quits.
class ActionBar : public QWidget
{
    Q_OBJECT
public:
    explicit ActionBar(QWidget* parent = nullptr);
    ~ActionBar() override;

    bool IncludeResizer = false;
    int Minimum = 0;
    int Maximum = 0;
    int AnchorOffset = 0;
    bool DontDrawRightBorder = false;
    // 0: tiled picture background; anything else: flat drawn background
    // with vertically centred left-group buttons.
    int DrawStyle = 0;
    int ButtonStartLeft = 0;
    int ButtonBuffer = 0;
    // Chosen when the bar opens.
    QImage ActionBarBackground;
    bool isRetina = false;

    void AddButton(const std::shared_ptr<ActionButton>& button);
    int ButtonCount() const { return static_cast<int>(Buttons.size()); }
    ActionButton* ButtonPressed() const { return buttonPressed_; }
    // The first button whose laid-out extent (from the last painting)
    // holds x, both ends included; nullptr when none does.
    ActionButton* InTab(int x) const;
    // The first button of that identifier (letter case ignored); nullptr
    // for an empty identifier or when none matches.
    ActionButton* GetButtonByIdentifier(const QString& identifier) const;

    void SetResizerPic(const QImage& picture) { ResizerImage = picture; }
    // Registers a control that follows the grip: one starting left of the
    // bar's right edge widens; one right of it moves (by half the change
    // with keepCenter; moving and narrowing with adjustWidth).
    void AddControl(QWidget* control, bool adjustWidth, bool keepCenter);
    // Registers instead every control of the bar's container within the band
    // top to bottom that starts at or right of the bar's left edge and no
    // more than 5 points right of its right edge (no action bars, no page
    // panels).
    void CollectNearbyControls(int top, int bottom);
    int ResizeControlCount() const { return static_cast<int>(resizeControls_.size()); }

    // Paints the whole bar into g, whose device is size large.
    void DrawActionBar(QPainter& g, const QSize& size);

signals:
    void Open();
    void ButtonAction(ActionButton* button);
    void ControlsResized(int delta);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ResizeControls(int delta);
    void drawFace(QPainter& g, const QImage& face, int x, int y) const;

    std::vector<std::shared_ptr<ActionButton>> Buttons;
    struct Registered {
        QPointer<QWidget> control;
        bool adjustWidth;
        bool keepCenter;
    };
    std::vector<Registered> resizeControls_;
    QImage ResizerImage;
    ActionButton* buttonPressed_ = nullptr;
    bool valueAtPress_ = false;
    int mLastX = 0;
    int mLastY = 0;
    bool DoResize = false;
    int mXAnchor = 0;
    bool opened_ = false;
    QPixmap tile_;
};

} // namespace qv
