#pragma once

#include "filters/filterCompare.h"
#include "model/ContactList.h"
#include "ui/base/WindowMenuWindow.h"

#include <QStringList>
#include <map>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace qv
{

class EnhancedPopup;
class TextFieldUndo;

// The modal editor of one recipient filter: a name, Any or All, and criterion
// rows (field, operator, value; "Days" beside the value of a date field; "-"
// and "+" to remove the row or add one below it).
//
// Use: ImplicitInstance(), then Show(list, filter) with the contact list the
// filter is for and the filter to edit (nullptr for a new one). Show returns
// when the user pressed OK or Cancel and the window is hidden; ButtonPressed
// then says which, and after OK compare holds a new filter built from the
// rows (the filter passed in is never changed). The caller then closes the
// window, so that the next use starts from a fresh one.
//
// A row is addressed by the index its six controls share: row 0 comes with
// the window, added rows take the next index after the highest in use.
// Accessors of a row control answer nullptr for an index no row has.
//
// The name and value fields are the program's undoable text fields (Select All
// and Speech from the menu bar act on the focused one).
//
// A criterion naming a field the list no longer has is kept as it is: its row
// offers the stored name as an extra field, marked in red, and a message says
// so when the window opens; OK stores the criterion unchanged unless the user
// picks another field.
class WNDFilterWindow : public WindowMenuWindow
{
    Q_OBJECT
public:
    explicit WNDFilterWindow(QWidget* parent = nullptr);
    ~WNDFilterWindow() override;

    // The one filter window: the open one (shown or hidden), else a new one.
    static WNDFilterWindow* ImplicitInstance();

    // "OK" or "Cancel" once the window was left; empty before.
    QString ButtonPressed;
    // The filter built by OK; null until then.
    filterCompareRef compare;
    // The names of the document's other filters: OK refuses a name equal to
    // one of them, letter case ignored (a mailing finds its filter by name).
    QStringList OtherFilterNames;

    // Fills the window for list and, when filter is not null, from it; then
    // shows it modally (a sheet of parent when there is one) and returns
    // when it is hidden.
    void Show(const ContactList& list, const filterCompare* filter, QWidget* parent = nullptr);
    // The filling part of Show, without showing the window.
    void Fill(const ContactList& list, const filterCompare* filter);

    // Adds a criterion row directly below row index.
    void AddControl(int index);

    // ---- controls
    QFrame* ImageWellBack() const { return imageWellBack_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QLabel* StaticText1() const { return staticText1_; }
    QLabel* StaticText2() const { return staticText2_; }
    QLabel* StaticText3() const { return staticText3_; }
    QLabel* StaticText4() const { return staticText4_; }
    QFrame* Separator1() const { return separator1_; }
    QComboBox* popAnyAll() const { return popAnyAll_; }
    TextFieldUndo* txtFilterName() const { return txtFilterName_; }
    EnhancedPopup* popCriteria(int index) const;
    QComboBox* popType(int index) const;
    TextFieldUndo* txtContent(int index) const;
    QLabel* lblDaysOld(int index) const;
    QToolButton* BBRemove(int index) const;
    QToolButton* BBAdd(int index) const;
    // The row indexes in use, lowest first.
    std::vector<int> RowIndexes() const;
    // The value field's mask: "###########" (digits only) on a date row,
    // empty on a text row; empty for an index no row has.
    QString ValueMask(int index) const;
    // True when the field picked in the row is one the list no longer has.
    bool IsMissingField(int index) const;

    // ---- handlers
    void popCriteria_Change(int index);
    void BBAdd_Action(int index);
    void BBRemove_Action(int index);
    void PushButton1_Action();
    void PushButton2_Action();
    // The window's key handler: Tab (Shift+Tab with backwards) moves the
    // focus to the value field of the row below (above); always true for Tab.
    bool Event_KeyDown(const QString& key, bool backwards = false);
    // Puts the focus back in the value field that had it; otherwise no
    // control keeps it.
    void Event_Activate();

protected:
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent* event) override;

private:
    struct Row {
        EnhancedPopup* popCriteria = nullptr;
        QComboBox* popType = nullptr;
        TextFieldUndo* txtContent = nullptr;
        QLabel* lblDaysOld = nullptr;
        QToolButton* BBRemove = nullptr;
        QToolButton* BBAdd = nullptr;
        bool dateKind = false;
    };

    void CreateControls();
    int CreateRow(int top);
    void popType_Open(QComboBox* popup) const;
    void popCriteria_Open(EnhancedPopup* popup) const;
    void popAnyAll_Open();
    // Offers the tests of dates ("Days" beside the value) or of texts in
    // the row's operator popup.
    void setRowKind(int index, bool dateKind);
    const Row* row(int index) const;
    void moveControlsFrom(int y, int delta);
    void fitToContent();

    QWidget* content_ = nullptr;
    QFrame* imageWellBack_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QLabel* staticText1_ = nullptr;
    QLabel* staticText2_ = nullptr;
    QLabel* staticText3_ = nullptr;
    QLabel* staticText4_ = nullptr;
    QFrame* separator1_ = nullptr;
    QComboBox* popAnyAll_ = nullptr;
    TextFieldUndo* txtFilterName_ = nullptr;
    std::map<int, Row> rows_;
    QStringList customFieldNames;
    // Sizes of the content area; the window grows and shrinks with it.
    int contentHeight_ = 0;
};

} // namespace qv
