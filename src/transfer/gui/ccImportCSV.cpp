/*
 * Implements the CSV page. Choosing a file opens a CSVRecordSet and checks that it is open and
 * holds at least one record. The reader then goes into a Reading whose CooperativeThread skips
 * through the file 256 records per step and gathers each record's start offset. When the thread
 * finishes, finishReading runs queued: on failure it reports and keeps the earlier load; otherwise
 * it gives the reader and offsets to xLoadedRecords, resets the mapping to Nowhere and shows
 * record 0. reading_ is set for the whole read and blocks another ImportCSVFile meanwhile.
 */
#include "transfer/gui/ccImportCSV.h"

#include "transfer/CSVRecordSet.h"
#include "transfer/gui/wndImport.h"
#include "ui/controls/ListBoxStriped.h"
#include "util/ShowMessage.h"
#include "util/gui/FileDialogs.h"

#include <QLabel>
#include <QPushButton>
#include <new>

namespace qv
{

// Owns the reader and the offsets until finishReading moves them into xLoadedRecords. unterminated
// becomes true if any skipped record was left inside an open quote.
struct ccImportCSV::Reading {
    std::unique_ptr<CSVRecordSet> reader;
    ImportRecordArray::RecordStarts offsets;
    bool unterminated = false;
    // Why the reading stopped before the end of the file, if it did.
    QString failure;
    CooperativeThread thread;
};

ccImportCSV::ccImportCSV(QWidget* parent)
    : ImportFilePanel(parent)
{
    resize(422, 294);
    cvsTop = new QWidget(this);
    cvsTop->setObjectName(QStringLiteral("cvsTop"));
    place(cvsTop, this, QRect(10, 10, 402, 41));
    lblBigInfo0_ = new QLabel(QStringLiteral("Import data from a comma separated values (CSV) database."), cvsTop);
    place(lblBigInfo0_, cvsTop, QRect(10, 10, 291, 32));
    lblBigInfo0_->setWordWrap(true);
    lblBigInfo0_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnImportChooseCSV_ = new QPushButton(QStringLiteral("Open File..."), cvsTop);
    place(btnImportChooseCSV_, cvsTop, QRect(313, 16, 99, 20));

    // These rectangles go to ImportFilePanel::createPreviewControls, after which PreviewList and
    // the shared buttons exist.
    Layout layout;
    layout.bottom = QRect(10, 51, 402, 193);
    layout.list = QRect(10, 54, 402, 153);
    layout.prev = QRect(10, 215, 48, 19);
    layout.count = QRect(70, 217, 283, 13);
    layout.next = QRect(364, 215, 48, 19);
    layout.progress = QRect(10, 254, 101, 20);
    layout.cancel = QRect(122, 254, 80, 20);
    layout.importOne = QRect(214, 254, 106, 20);
    layout.importAll = QRect(332, 254, 80, 20);
    createPreviewControls(layout);
    PreviewList->setObjectName(QStringLiteral("lstCSVData"));
    connect(btnImportChooseCSV_, &QPushButton::clicked, this, &ccImportCSV::btnImportChooseCSV_Action);
}

ccImportCSV::~ccImportCSV() = default;

// Each initialization sends every column back to Nowhere.
void ccImportCSV::Initialize() { xFieldAssignedDestinations = ImportDestinations::Nowhere(); }

void ccImportCSV::btnImportChooseCSV_Action()
{
    const FolderItem file = AskForFile(QStringLiteral("Choose a CSV File"), QString(), QString(), window());
    if (file.IsNil())
        return;
    ImportCSVFile(file);
}

void ccImportCSV::ImportCSVFile(const FolderItem& file)
{
    // While a file is being read or the window imports, the call is ignored: no message and no
    // FileRead.
    if (reading_ || (wParentImport && wParentImport->isImporting))
        return;
    // The first record is read here; one too large for the memory left
    // changes nothing loaded before.
    std::unique_ptr<CSVRecordSet> reader;
    try {
        // bad_alloc can come from opening the file or from reading its first record.
        reader = std::make_unique<CSVRecordSet>(file);
        if (reader->IsOpen())
            reader->MoveFirst();
    } catch (const std::bad_alloc&) {
        reader.reset();
        ShowMessage(OutOfMemoryMessage(file.DisplayName(), file.Length()));
        emit FileRead(false);
        return;
    }
    if (!reader->IsOpen()) {
        ShowMessage(reader->NotRegularFile()
                ? NotRegularFileMessage()
                : QStringLiteral("The chosen file cannot be read.\n\nPlease ensure you have adequate permissions to "
                                 "access this file and it is indeed a valid CSV database. ")
                    + reader->OpenError());
        emit FileRead(false);
        return;
    }
    if (reader->EndOfFile()) {
        reader->Close();
        ShowMessage(QStringLiteral("This file does not contain any valid records."));
        emit FileRead(false);
        return;
    }

    // Record starts are gathered a slice at a time; the file's earlier
    // records, mapping and preview stay until the new ones are complete.
    const bool wasAssigning = assigningValues;
    assigningValues = true;
    reading_ = std::make_unique<Reading>();
    reading_->reader = std::move(reader);
    // The probe at MoveFirst used up the first record, so the reader goes back to the start and
    // SkipRecord collects every record's start.
    reading_->reader->Rewind();
    cvsTop->setEnabled(false);
    CountLabel->setText(QStringLiteral("Reading the file..."));
    Reading* r = reading_.get();
    r->thread.SetPriority(20);
    // Each step skips at most 256 records; a negative offset marks the end of the file. Example
    // for the percentage: position 5,000,000 of 20,000,000 gives 25%. The Size() > 0 test keeps an
    // empty size from dividing by zero.
    r->thread.SetBody([this, r] {
        CSVRecordSet& csv = *r->reader;
        for (int i = 0; i < 256; ++i) {
            const qint64 at = csv.SkipRecord();
            r->unterminated = r->unterminated || csv.UnterminatedQuote();
            if (at < 0)
                return CooperativeThread::StepResult::Done;
            try {
                r->offsets.push_back(at);
            } catch (const std::bad_alloc&) {
                r->failure = QStringLiteral("There is not enough memory to hold where its records start (%1 records "
                                            "read so far).")
                                 .arg(r->offsets.size());
                return CooperativeThread::StepResult::Done;
            }
        }
        if (csv.Size() > 0)
            CountLabel->setText(QStringLiteral("Reading the file... %1%").arg(csv.Position() * 100 / csv.Size()));
        return CooperativeThread::StepResult::Continue;
    });
    connect(&r->thread, &CooperativeThread::Failed, this, [r](const QString& message) { r->failure = message; });
    connect(&r->thread, &CooperativeThread::Finished, this, [this, wasAssigning] {
        assigningValues = wasAssigning;
        // Leave the thread's own signal before it is deleted.
        QMetaObject::invokeMethod(this, &ccImportCSV::finishReading, Qt::QueuedConnection);
    });
    r->thread.Run();
}

void ccImportCSV::finishReading()
{
    // IsReading turns false here; the Reading and its thread are destroyed when this method
    // returns.
    std::unique_ptr<Reading> done = std::move(reading_);
    cvsTop->setEnabled(true);
    // On failure, goRecord shows again the record on show, or -1 when there is none.
    if (!done->failure.isEmpty()) {
        // Never shown as if the records read so far were the whole file.
        ShowMessage(QStringLiteral("The chosen file could not be read to its end, so none of it was loaded.\n\n")
            + done->failure);
        goRecord(RecordOnShow() < 0 ? -1 : RecordOnShow());
        emit FileRead(false);
        return;
    }
    // A read error with no record found is treated as unreadable. With records found, the ones
    // before the fault are loaded and the error is reported afterwards.
    if (!done->reader->ReadError().isEmpty() && done->offsets.empty()) {
        ShowMessage(QStringLiteral("The chosen file cannot be read.\n\n") + done->reader->ReadError());
        goRecord(RecordOnShow() < 0 ? -1 : RecordOnShow());
        emit FileRead(false);
        return;
    }
    xFieldAssignedDestinations = ImportDestinations::Nowhere();
    const QString readError = done->reader->ReadError();
    xLoadedRecords.AssignCSV(std::move(done->reader), std::move(done->offsets));
    goRecord(0);
    if (!readError.isEmpty())
        ShowMessage(QStringLiteral("The chosen file could not be read to its end.\n\nThe records before the fault were "
                                   "loaded. ")
            + readError);
    else if (done->unterminated)
        ShowMessage(QStringLiteral("The last record of this file opens a quoted field that is never closed.\n\nIts "
                                   "last field holds the rest of the file. Check that record before you import it."));
    emit FileRead(true);
}

} // namespace qv
