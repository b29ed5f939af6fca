#pragma once

#include <QLabel>

namespace qv
{

// A one-line label that never clips its text: when the text is wider than
// the label, it shows as much as fits with "…" at the end, and pointing at
// it shows the whole text as a tooltip. text() is always the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The width the whole text needs in the label's font.
    int TextWidth() const;
    // True when the label is too narrow for its whole text.
    bool Elided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace qv
