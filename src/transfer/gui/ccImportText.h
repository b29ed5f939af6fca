#pragma once

#include "framework/FolderItem.h"
#include "transfer/gui/ImportFilePanel.h"

#include <optional>

class QCheckBox;
class QComboBox;

namespace qv
{

class DelimitedRecords;
class TextFieldUndo;

// The import window's panel for delimited text files: the file's text
// encoding, "Open...", the field and record delimiters (comma, space, tab,
// line break, or typed after "Other:") and "Remove quotes". The file is read
// whole (a regular file only) and decoded once into UTF-8; every change of a
// delimiter, of the typed text or of "Remove quotes" splits the stored text
// again. The text is kept once and its records are found in place
// (DelimitedRecords), so a file costs about its own size in memory. The
// column mapping survives new files and new splits.
//
// A file is read and decoded on a background thread (the controls above
// the preview wait meanwhile), and so is a large text (over a million
// characters) split; a split of such a text asked for while typing waits
// until the typing pauses. Meanwhile the earlier records stay on show and
// the import buttons only beep. A file that cannot be read, or for which
// memory runs out, is told and changes nothing.
class ccImportText : public ImportFilePanel
{
    Q_OBJECT
public:
    explicit ccImportText(QWidget* parent = nullptr);
    ~ccImportText() override;

    QComboBox* popTextEncoding() const { return popTextEncoding_; }
    QPushButton* btnImportChooseFile() const { return btnImportChooseFile_; }
    QComboBox* popTextFieldDelimiter() const { return popTextFieldDelimiter_; }
    TextFieldUndo* txtTextFieldDelimiter() const { return txtTextFieldDelimiter_; }
    QComboBox* popTextRecordDelimiter() const { return popTextRecordDelimiter_; }
    TextFieldUndo* txtTextRecordDelimiter() const { return txtTextRecordDelimiter_; }
    QCheckBox* chkStripQuotes() const { return chkStripQuotes_; }
    ListBoxStriped* lstTextData() const { return PreviewList; }
    QPushButton* btnTextLeft() const { return PrevButton; }
    QPushButton* btnTextRight() const { return NextButton; }
    QLabel* lblTextCount() const { return CountLabel; }
    QProgressBar* progImport() const { return Progress; }
    QPushButton* btnImportTextOne() const { return ImportOneButton; }
    QPushButton* btnImportTextAll() const { return ImportAllButton; }
    QLabel* lblBigInfo(int index) const { return index >= 0 && index < 4 ? lblBigInfo_[index] : nullptr; }

    void Initialize();
    // Reads and decodes the file in the selected encoding, then splits it
    // (the steps after the file dialog), in the background: Parsed follows
    // once its records are on show, or a message tells why they are not.
    void ReadFile(const FolderItem& file);
    // Splits the stored text into records and shows the first.
    void ParseFileData();
    // The decoded text of the last file read.
    QString FileText() const { return QString::fromUtf8(sFileData); }
    // True while a file is decoded or a split waits or runs.
    bool IsReading() const;

    // Texts of more characters than this are split in the background.
    static constexpr qsizetype kLargeText = 1 << 20;
    // Files larger than this are not read as text.
    static constexpr qint64 kMaxFileBytes = qint64(512) << 20;

signals:
    // The records of a split are on show.
    void Parsed();

protected:
    bool isReading() const override { return IsReading(); }

private:
    void PopulateEncodings();
    void btnImportChooseFile_Action();
    void popTextEncoding_Change();
    void popTextFieldDelimiter_Change();
    void txtTextFieldDelimiter_TextChange();
    void popTextRecordDelimiter_Change();
    void txtTextRecordDelimiter_TextChange();
    void chkStripQuotes_Action();
    // A delimiter popup changed: its "Other:" field shows for "Other:".
    void delimiterChanged(QComboBox* popup, TextFieldUndo* other);
    void otherDelimiterTyped(QComboBox* popup);

    // A file opened for reading (a descriptor of its own, which the
    // reading closes), its name and its size.
    struct FileToRead {
        int fd = -1;
        QString name;
        qint64 size = 0;
    };
    struct Job;
    // Reads and decodes (when a file is given) and splits on a background
    // thread; the latest job's result is applied.
    void runInBackground(std::optional<FileToRead> file);
    void applyRecords(std::unique_ptr<DelimitedRecords> records);
    bool acceptDecoded(QByteArray text, const QString& error);

    QLabel* lblBigInfo_[4] = {};
    QComboBox* popTextEncoding_ = nullptr;
    QPushButton* btnImportChooseFile_ = nullptr;
    QComboBox* popTextFieldDelimiter_ = nullptr;
    TextFieldUndo* txtTextFieldDelimiter_ = nullptr;
    QComboBox* popTextRecordDelimiter_ = nullptr;
    TextFieldUndo* txtTextRecordDelimiter_ = nullptr;
    QCheckBox* chkStripQuotes_ = nullptr;

    // The text of the last file read, as UTF-8 (see DelimitedRecords).
    QByteArray sFileData;
    bool fileRead_ = false;
    bool readingFile_ = false;
    bool assigningValues = false;
    QTimer* splitDelay_ = nullptr;
    int generation_ = 0;
    int jobsRunning_ = 0;
};

} // namespace qv
