#pragma once

#include <QWidget>

namespace qv
{

// Draws the program's icon in a square as wide as the control, 2 pixels
// below its top edge, taken at twice the size on a high-resolution screen.
// Nothing is drawn when the program has no icon.
class cAppIconAnySize : public QWidget
{
    Q_OBJECT
public:
    explicit cAppIconAnySize(QWidget* parent = nullptr);
    // Decided when the control is first shown.
    bool isRetina = false;
    // The icon's pixel width asked for.
    int RequestedIconWidth() const { return isRetina ? 2 * width() : width(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool opened_ = false;
};

} // namespace qv
