#pragma once

#include <QTimer>
#include <QWidget>

namespace qv
{

// A small spinning busy indicator: it turns whenever it is visible.
class ProgressWheel : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);
    bool IsSpinning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace qv
