#pragma once

#include <QComboBox>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

namespace qv
{

// A popup menu that selects rows by text or by row tag, finds a row by its
// text, and tells a selection the user made from one the program made.
//
// Rows are the combo box's items; a row's tag is its item data (Qt::UserRole).
// Every selection change raises Change, also those made by the Select...
// methods, unless preventChange is set: then a change raises nothing and
// updates no property. A change that arrives while UserMouseDown is true (a
// mouse press on the control, not yet released, or a pick in the list the
// press opened) raises UserSelected just before Change. Changes made with
// the keyboard or the wheel on the control count as the user's too.
//
// Text comparisons ignore letter case. Searches stop at the first match; a
// search without a match leaves the selection as it was.
class EnhancedPopup : public QComboBox
{
    Q_OBJECT
public:
    explicit EnhancedPopup(QWidget* parent = nullptr);

    bool UserMouseDown = false;
    int32_t LastSelectedIndex = -1;
    bool preventChange = false;

    // Handlers of the mouse press and release, given the position in the
    // control; returning true keeps the framework's own handling (opening
    // the list) from running. None: false.
    std::function<bool(int x, int y)> MouseDownHandler;
    std::function<bool(int x, int y)> MouseUpHandler;

    int ListCount() const { return count(); }
    QString List(int row) const { return itemText(row); }
    QVariant RowTag(int row) const { return itemData(row); }
    void SetRowTag(int row, const QVariant& tag) { setItemData(row, tag); }
    int ListIndex() const { return currentIndex(); }
    void SetListIndex(int row) { setCurrentIndex(row); }
    void AddRow(const QString& text, const QVariant& tag = QVariant()) { addItem(text, tag); }
    void DeleteAllRows() { clear(); }

    // Selects the row that FindRowByText (filters/RowTextMatch.h) finds for
    // text: its own text first, a number's value only for wholly numeric
    // texts.
    void SelectText(const QString& text);
    // Empty tag: selects row 0 when its text is "No Selection", else clears
    // the selection. Otherwise the first row whose tag, as text, equals tag.
    void SelectRowTag(const QString& tag);
    // The first row whose tag equals tag as a variant value.
    void SelectRowTagVariant(const QVariant& tag);
    // The first row whose tag, as a 64-bit integer, equals tag (a row
    // without a tag counts as 0).
    void SelectRowTagInt64(int64_t tag);
    // The index of the first row whose text equals text; -1 when none. The
    // selection is not touched.
    int IndexOf(const QString& text) const;

    void showPopup() override;
    void hidePopup() override;

signals:
    void Change();
    void UserSelected();
    void MouseDown(int x, int y);
    void MouseUp(int x, int y);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void selectionChanged();
    void selectRow(int row);

    bool byUser_ = false; // inside a key or wheel event on the control
    bool pickListOpen_ = false;
};

} // namespace qv
