#pragma once

#include "transfer/ImportDestinations.h"
#include "transfer/ImportRecordArray.h"
#include "ui/base/ContainerVRX.h"

#include <QPointer>
#include <QRect>
#include <QSet>
#include <memory>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qv
{

class ListBoxStriped;
class ListCellGraphics;
class ThreadImporter;
class wndImport;

// What the CSV and the text import panels share once a file is read into
// records: the preview of one record (a row per source column, "Source"
// and "Map To"), the column mapping through a popup menu in the "Map To"
// column (Backspace or Delete maps a column back to "Nowhere"), "Prev" and
// "Next", and the import of the record on show ("Import One") or of every
// record ("Import") on a ThreadImporter, with progress ("Record i of n" and
// the bar's percentage), "Stop" and "Cancel". Before and during an import
// the file the records came from is checked: once it has changed, nothing
// more is imported and the user is told to open it again.
//
// The destinations belong to source columns, not to records: moving to
// another record keeps them. Only columns 0 to 128 can be mapped.
class ImportFilePanel : public ContainerVRX
{
    Q_OBJECT
public:
    QPointer<wndImport> wParentImport;
    // The rows read from the file, and the destination of each column.
    ImportRecordArray xLoadedRecords;
    ImportDestinations::Array xFieldAssignedDestinations = ImportDestinations::Nowhere();

    // Index of the record on show, -1 when none is.
    int RecordOnShow() const { return currentRecord_; }
    // The import "Import" started, while it runs.
    ThreadImporter* RunningImport() const { return myThread.data(); }

    // The shared controls (the panels give them their own names too).
    QWidget* cvsTop = nullptr;
    QWidget* cvsBottom = nullptr;
    ListBoxStriped* PreviewList = nullptr;
    QPushButton* PrevButton = nullptr;
    QLabel* CountLabel = nullptr;
    QPushButton* NextButton = nullptr;
    QProgressBar* Progress = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* ImportOneButton = nullptr;
    QPushButton* ImportAllButton = nullptr;
    QTimer* tmrImportStatus = nullptr;

    // The caption of a destination code for the list being imported into.
    QString DestinationCaption(int32_t code) const;

signals:
    // The destination menu of a "Map To" cell is about to show (for tests
    // and the run-as-user script, which choose from it like a user).
    void DestinationMenuShown(QMenu* menu);

protected:
    explicit ImportFilePanel(QWidget* parent = nullptr);

    // Places a control at its rectangle in the panel's coordinates, inside
    // holder (the panel or one of its canvases).
    static void place(QWidget* control, QWidget* holder, const QRect& inPanel);

    struct Layout {
        QRect bottom, list, prev, count, next, progress, cancel, importOne, importAll;
    };
    // Creates the preview canvas and the controls below it.
    void createPreviewControls(const Layout& layout);

    // What a panel says when the chosen file is a pipe, a device or a
    // folder: that alone, since neither permissions nor the file's content
    // are the matter.
    static QString NotRegularFileMessage()
    {
        return QStringLiteral("The chosen file cannot be read.\n\nIt is not a regular file.");
    }

    // What a panel says when memory runs out while it reads the chosen file
    // (name, of size bytes); what was loaded before stays.
    static QString OutOfMemoryMessage(const QString& name, qint64 size);

    // Shows record index, or the empty state when there is no such record.
    // When memory runs out while the record is read, that is told and the
    // record on show stays.
    void goRecord(int index);
    // Appends the destinations not yet taken to menu.
    void PopulateMenu(QMenu& menu);
    void AddSpecialRow(QMenu& menu, const QString& caption, int32_t code);

    bool isContactImport() const;
    void keyPressEvent(QKeyEvent* event) override;
    // True while a file is being read or split (the panel refuses to import
    // from half-read rows).
    virtual bool isReading() const { return false; }

private:
    bool list_MouseDown(int x, int y);
    bool list_KeyDown(const QString& key);
    void list_CellBackgroundPaint(ListCellGraphics& g, int row, int column);
    void btnLeft_Action();
    void btnRight_Action();
    void btnCancel_Action();
    void btnImport_Action(bool all);
    void tmrImportStatus_Action();
    // "Record i of n" for record index.
    void showCount(int index);
    // The end message of an import that stopped on a changed file, or that
    // left out the file's heading row; none otherwise.
    void tellHowTheImportEnded(const ThreadImporter& thread, bool completed);
    void openDestinationMenu(int row);

    int currentRecord_ = 0;
    QSet<int32_t> dItemDict;
    QPointer<ThreadImporter> myThread;
    int yLastMouseDown = 0;
};

} // namespace qv
