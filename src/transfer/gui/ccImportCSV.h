#pragma once

#include "framework/CooperativeThread.h"
#include "framework/FolderItem.h"
#include "transfer/gui/ImportFilePanel.h"

#include <memory>
#include <vector>

namespace qv
{

class CSVRecordSet;

// The import window's panel for comma-separated files: "Open File..." asks
// for a file (any name), reads its records, sets every column back to
// "Nowhere" and shows the first record; the preview, mapping and import are
// ImportFilePanel's. A file is read in the background, a slice at a time,
// and only where each record starts is kept: the rows are read again from
// the file when shown or imported, so a file of any size can be used.
class ccImportCSV : public ImportFilePanel
{
    Q_OBJECT
public:
    explicit ccImportCSV(QWidget* parent = nullptr);
    ~ccImportCSV() override;

    // The CSV page's own names for the shared controls of ImportFilePanel.
    ListBoxStriped* lstCSVData() const { return PreviewList; }
    QPushButton* btnCSVLeft() const { return PrevButton; }
    QPushButton* btnCSVRight() const { return NextButton; }
    QLabel* lblCSVCount() const { return CountLabel; }
    QProgressBar* progCSVImport() const { return Progress; }
    QPushButton* btnCSVImportOne() const { return ImportOneButton; }
    QPushButton* btnCSVImportAll() const { return ImportAllButton; }
    QLabel* lblBigInfo(int index) const { return index == 0 ? lblBigInfo0_ : nullptr; }
    QPushButton* btnImportChooseCSV() const { return btnImportChooseCSV_; }

    void Initialize();
    // Reads the file's records (in the background); messages when it
    // cannot be read or holds no record.
    void ImportCSVFile(const FolderItem& file);
    // True while a file is being read.
    bool IsReading() const { return reading_ != nullptr; }

signals:
    // A file was read (loaded: it held records and they are on show).
    void FileRead(bool loaded);

protected:
    bool isReading() const override { return IsReading(); }

private:
    void btnImportChooseCSV_Action();
    void finishReading();

    QLabel* lblBigInfo0_ = nullptr;
    QPushButton* btnImportChooseCSV_ = nullptr;
    bool assigningValues = false;

    // The file being read: its reader, where each record starts, and the
    // thread that reads it.
    struct Reading;
    std::unique_ptr<Reading> reading_;
};

} // namespace qv
