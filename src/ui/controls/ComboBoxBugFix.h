#pragma once

#include <QComboBox>
#include <functional>

namespace qv
{

// An editable combo box whose owner hears of every change of the edit text:
// TextChanged follows each change Qt reports, and once more when the focus
// leaves (or RaiseNeededTextChange is called) while the text differs from
// the one of the last reported change (letter case ignored). A press gives
// the box the focus before it is handled.
class ComboBoxBugFix : public QComboBox
{
    Q_OBJECT
public:
    explicit ComboBoxBugFix(QWidget* parent = nullptr);

    // The edit text at the last change Qt reported.
    QString LastChangedText;
    bool pHasFocus = false;

    void RaiseNeededTextChange();

signals:
    void TextChanged();
    void LostFocus();
    void GotFocus();

protected:
    // A change reported by Qt; subclasses extend it and raise TextChanged.
    virtual void Event_TextChanged();
    // A press; answer true when it was handled (Qt then does nothing more).
    virtual bool Event_MouseDown(QMouseEvent* event);
    // Raises TextChanged to the owner (a subclass may record first).
    virtual void RaiseTextChanged() { emit TextChanged(); }

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lostFocus();
    void gotFocus();
};

} // namespace qv
