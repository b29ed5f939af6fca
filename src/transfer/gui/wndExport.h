#pragma once

#include "framework/FolderItem.h"
#include "transfer/ListExportWriter.h"
#include "ui/base/WindowVRX.h"

#include <QPointer>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv
{

class ComboBoxUndo;
class ListEditorHost;
class TextFieldUndo;

// The "Export" window of a list editor: the field and record delimiters
// ("Comma (CSV)" writes CSV and keeps the record delimiter at "PC
// Linebreak"), which fields go out in which order (checked rows of the field
// list, reordered by dragging), the rows selected in the editor only, a
// header row and, for a contact list, one status. With no field checked,
// Export says so and writes nothing; otherwise it asks for the file
// ("Export List"), writes the editor's working copy there (ListExportWriter)
// and closes; a cancelled dialog or a failed write leaves it open as it was.
// The window belongs to its editor, which closes it when it closes.
class wndExport : public WindowVRX
{
    Q_OBJECT
public:
    explicit wndExport(ListEditorHost& editor);

    // The editor's window (wParent); null once it is gone.
    QPointer<WindowVRX> wParent;

    QLabel* lblBigInfoBold[5] = {};
    QLabel* lblSmallInfo = nullptr;
    QComboBox* popTextFieldDelimiter = nullptr;
    TextFieldUndo* txtTextFieldDelimiter = nullptr;
    QComboBox* popTextRecordDelimiter = nullptr;
    TextFieldUndo* txtTextRecordDelimiter = nullptr;
    QCheckBox* chkTextSelectedItemsOnly = nullptr;
    QCheckBox* chkTextIncludeHeaderRow = nullptr;
    QLabel* lblFilter = nullptr;
    ComboBoxUndo* cmbStatus = nullptr;
    QTreeWidget* lstTextExportFields = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnExportText = nullptr;
    QLabel* StaticText1 = nullptr;

    // Fills the field list from the editor's list (a contact list's rows
    // unchecked, a variable list's one row checked; the checks of rows
    // already there are kept by name) and hides the contact-only controls
    // for a variable list.
    void setupControls();
    void popTextFieldDelimiter_Change();
    void popTextRecordDelimiter_Change();
    void lstTextExportFields_DoubleClick();
    void btnExportText_Action();

    // The options the controls say now (the fields: checked rows, in order).
    ListExportOptions Options() const;

    // The save dialog (title, file-type filter, suggested name); tests
    // answer it. A nil file means cancelled.
    using SaveFileQuestion
        = std::function<FolderItem(const QString& title, const QString& filter, const QString& name)>;
    static void SetSaveFileQuestion(SaveFileQuestion question);

private:
    void AddSpecialRow(const QString& name, int tag);
    bool isContactList() const;

    ListEditorHost* editor_;
};

} // namespace qv
