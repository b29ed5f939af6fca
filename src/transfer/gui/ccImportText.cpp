/*
 * Implements the text-file page. ReadFile checks the file (regular, openable, at most
 * kMaxFileBytes) and passes a duplicated descriptor to runInBackground. The worker there reads the
 * file, decodes it to UTF-8 with the chosen encoding and splits it with the current delimiters.
 * Changes to the encoding popup, a delimiter or the quotes box call ParseFileData to split
 * sFileData again: right away for texts up to kLargeText bytes, otherwise in the background after
 * a 300 ms pause. Each background job carries a generation number, and only the latest job's
 * result is applied. applyRecords hands that result to xLoadedRecords and shows record 0.
 */
#include "transfer/gui/ccImportText.h"

#include "framework/BackgroundWork.h"
#include "transfer/DelimitedRecords.h"
#include "transfer/DelimitedText.h"
#include "transfer/ImportEncodings.h"
#include "transfer/gui/wndImport.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/PopupHelpers.h"
#include "ui/controls/TextFieldUndo.h"
#include "util/RegularFile.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"
#include "util/gui/FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

namespace qv
{

namespace
{
// Both delimiter popups use these rows. Tab (2) and Linebreak (3) are the defaults, and choosing
// "Other:" shows the matching text field.
const QStringList kDelimiterRows { QStringLiteral("Comma"), QStringLiteral("Space"), QStringLiteral("Tab"),
    QStringLiteral("Linebreak"), QStringLiteral("Other:") };
// Compared against the popup's current text to decide whether the typed delimiter is in use.
const QString kOther = QStringLiteral("Other:");

// Restores a flag when it goes out of scope.
struct FlagGuard {
    bool& flag;
    bool saved;
    // Saves the flag and sets it to true. A nested guard (ReadFile called from
    // btnImportChooseFile_Action) saves true, so only the outermost guard brings back false.
    explicit FlagGuard(bool& f)
        : flag(f)
        , saved(f)
    {
        flag = true;
    }
    ~FlagGuard() { flag = saved; }
};
} // namespace

// The input and output of one background read, decode and split.
struct ccImportText::Job {
    // Compared with generation_ when the job returns; any later job makes this one's result be
    // dropped.
    int generation = 0;
    std::optional<FileToRead> file; // read and decoded first, when given
    QString iconvName, caption;
    QByteArray text; // UTF-8
    QString recordDelimiter, fieldDelimiter;
    bool strip = false;
    // Set when bad_alloc ends the job, so memory is reported instead of a generic error.
    bool outOfMemory = false;
    QString error;
    std::unique_ptr<DelimitedRecords> records;
};

ccImportText::ccImportText(QWidget* parent)
    : ImportFilePanel(parent)
{
    resize(423, 409);
    cvsTop = new QWidget(this);
    cvsTop->setObjectName(QStringLiteral("cvsTop"));
    // cvsTop holds the file, encoding and delimiter controls and is disabled while a file is read.
    place(cvsTop, this, QRect(0, 0, 423, 165));

    auto label = [&](int i, const QString& text, const QRect& r, Qt::Alignment align) {
        lblBigInfo_[i] = new QLabel(text, cvsTop);
        place(lblBigInfo_[i], cvsTop, r);
        lblBigInfo_[i]->setAlignment(align | Qt::AlignVCenter);
    };
    label(0,
        QStringLiteral("Import data from a text file. This includes common formats like tab-delimited. Escaped "
                       "characters are not supported."),
        QRect(10, 10, 403, 32), Qt::AlignLeft);
    lblBigInfo_[0]->setWordWrap(true);
    lblBigInfo_[0]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label(1, QStringLiteral("File & Encoding:"), QRect(34, 56, 111, 16), Qt::AlignRight);
    popTextEncoding_ = new QComboBox(cvsTop);
    popTextEncoding_->setObjectName(QStringLiteral("popTextEncoding"));
    place(popTextEncoding_, cvsTop, QRect(151, 54, 151, 20));
    popTextEncoding_->setMaxVisibleItems(24);
    btnImportChooseFile_ = new QPushButton(QStringLiteral("Open..."), cvsTop);
    place(btnImportChooseFile_, cvsTop, QRect(314, 54, 74, 20));
    label(2, QStringLiteral("Field Delimiter:"), QRect(34, 85, 111, 16), Qt::AlignRight);
    popTextFieldDelimiter_ = new QComboBox(cvsTop);
    popTextFieldDelimiter_->setObjectName(QStringLiteral("popTextFieldDelimiter"));
    place(popTextFieldDelimiter_, cvsTop, QRect(151, 83, 127, 20));
    popTextFieldDelimiter_->addItems(kDelimiterRows);
    // Default field delimiter: Tab.
    popTextFieldDelimiter_->setCurrentIndex(2);
    txtTextFieldDelimiter_ = new TextFieldUndo(cvsTop);
    txtTextFieldDelimiter_->setObjectName(QStringLiteral("txtTextFieldDelimiter"));
    place(txtTextFieldDelimiter_, cvsTop, QRect(286, 82, 53, 22));
    txtTextFieldDelimiter_->hide();
    label(3, QStringLiteral("Record Delimiter:"), QRect(34, 114, 111, 16), Qt::AlignRight);
    popTextRecordDelimiter_ = new QComboBox(cvsTop);
    popTextRecordDelimiter_->setObjectName(QStringLiteral("popTextRecordDelimiter"));
    place(popTextRecordDelimiter_, cvsTop, QRect(151, 112, 127, 20));
    popTextRecordDelimiter_->addItems(kDelimiterRows);
    // Default record delimiter: Linebreak.
    popTextRecordDelimiter_->setCurrentIndex(3);
    txtTextRecordDelimiter_ = new TextFieldUndo(cvsTop);
    txtTextRecordDelimiter_->setObjectName(QStringLiteral("txtTextRecordDelimiter"));
    place(txtTextRecordDelimiter_, cvsTop, QRect(286, 112, 53, 22));
    txtTextRecordDelimiter_->hide();
    chkStripQuotes_ = new QCheckBox(QStringLiteral("Remove quotes"), cvsTop);
    chkStripQuotes_->setObjectName(QStringLiteral("chkStripQuotes"));
    place(chkStripQuotes_, cvsTop, QRect(151, 142, 127, 18));

    Layout layout;
    layout.bottom = QRect(0, 165, 423, 192);
    layout.list = QRect(10, 169, 403, 153);
    layout.prev = QRect(10, 330, 48, 19);
    layout.count = QRect(70, 332, 283, 13);
    layout.next = QRect(365, 330, 48, 19);
    layout.progress = QRect(10, 369, 101, 20);
    layout.cancel = QRect(123, 369, 80, 20);
    layout.importOne = QRect(215, 369, 106, 20);
    layout.importAll = QRect(333, 369, 80, 20);
    createPreviewControls(layout);
    PreviewList->setObjectName(QStringLiteral("lstTextData"));

    splitDelay_ = new QTimer(this);
    // The timer fires once, and QTimer::start restarts it while it is active. Quick changes
    // therefore add up to one split 300 ms after the last of them.
    splitDelay_->setSingleShot(true);
    splitDelay_->setInterval(300);
    connect(splitDelay_, &QTimer::timeout, this, [this] { runInBackground(std::nullopt); });

    connect(popTextEncoding_, &QComboBox::currentIndexChanged, this, &ccImportText::popTextEncoding_Change);
    connect(btnImportChooseFile_, &QPushButton::clicked, this, &ccImportText::btnImportChooseFile_Action);
    connect(popTextFieldDelimiter_, &QComboBox::currentIndexChanged, this, &ccImportText::popTextFieldDelimiter_Change);
    connect(txtTextFieldDelimiter_, &TextFieldUndo::TextChange, this, &ccImportText::txtTextFieldDelimiter_TextChange);
    connect(
        popTextRecordDelimiter_, &QComboBox::currentIndexChanged, this, &ccImportText::popTextRecordDelimiter_Change);
    connect(
        txtTextRecordDelimiter_, &TextFieldUndo::TextChange, this, &ccImportText::txtTextRecordDelimiter_TextChange);
    connect(chkStripQuotes_, &QCheckBox::clicked, this, &ccImportText::chkStripQuotes_Action);
}

ccImportText::~ccImportText() = default;

void ccImportText::Initialize()
{
    xFieldAssignedDestinations = ImportDestinations::Nowhere();
    PopulateEncodings();
    // Going to -1 and then to 0 makes currentIndexChanged fire even if row 0 was already current.
    // With no file read yet, ParseFileData then clears the records.
    popTextEncoding_->setCurrentIndex(-1);
    popTextEncoding_->setCurrentIndex(0);
}

void ccImportText::PopulateEncodings()
{
    for (const ImportEncoding& e : ImportEncodings::Available()) {
        // Each row carries its iconv name as data, which runInBackground passes to the decoder.
        SharedGlobals::AddPopupRowWithTag(popTextEncoding_, e.caption, e.iconvName);
        if (e.separatorAfter)
            popTextEncoding_->insertSeparator(popTextEncoding_->count());
    }
}

// Also true while a split waits for the pause in typing to end.
bool ccImportText::IsReading() const { return jobsRunning_ > 0 || splitDelay_->isActive(); }

void ccImportText::btnImportChooseFile_Action()
{
    // assigningValues stays true through the dialog and the start of the read, so popup changes
    // meanwhile do not split the text again.
    FlagGuard guard(assigningValues);
    const FolderItem file = AskForFile(QStringLiteral("Choose a Flat Text File"), QString(), QString(), window());
    if (file.IsNil())
        return;
    ReadFile(file);
}

void ccImportText::ReadFile(const FolderItem& file)
{
    // Ignored while the window imports or a file is still being read.
    if ((wParentImport && wParentImport->isImporting) || readingFile_)
        return;
    FlagGuard guard(assigningValues);
    // A pipe would hold the window until something writes to it, and a
    // device never ends.
    if (!IsRegularFile(file) && QFileInfo::exists(file.NativePath())) {
        ShowMessage(NotRegularFileMessage());
        return;
    }
    QFile f(file.NativePath());
    // Sequential devices are refused too, since the size check and readAll need a file with an
    // end.
    if (!f.open(QIODevice::ReadOnly) || f.isSequential()) {
        ShowMessage(QStringLiteral(
            "The chosen file cannot be read.\n\nPlease ensure you have adequate permissions to access this file."));
        return;
    }
    // Sizes are shown in whole MB by shifting 20 bits: a file of 314,572,800 bytes is reported as
    // 300 MB.
    if (f.size() > kMaxFileBytes) {
        ShowMessage(QStringLiteral("The chosen file is too large to import as text (%1 MB).\n\nText files of up to "
                                   "%2 MB can be imported; a larger comma-separated file can be imported on the "
                                   "CSV page.")
                        .arg(f.size() >> 20)
                        .arg(kMaxFileBytes >> 20));
        return;
    }
    // The worker reads the very file opened here, whatever the name comes to
    // stand for meanwhile.
    const int fd = ::dup(f.handle());
    // If dup fails, errno's text is shown and nothing starts.
    if (fd < 0) {
        ShowMessage(QStringLiteral("The chosen file cannot be read.\n\n") + QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // The worker's QFile takes ownership of the duplicate with AutoCloseHandle; f closes its own
    // handle when this method returns.
    runInBackground(FileToRead { fd, file.DisplayName(), f.size() });
}

// Takes a decoded text as the file's, or tells why not; the earlier text
// stays unless the new one is good.
bool ccImportText::acceptDecoded(QByteArray text, const QString& error)
{
    // On error or empty text, sFileData and fileRead_ keep their earlier values.
    if (!error.isEmpty()) {
        ShowMessage(QStringLiteral("The chosen file cannot be read.\n\n") + error);
        return false;
    }
    if (text.isEmpty()) {
        ShowMessage(QStringLiteral("The chosen file was empty!\n\nPlease choose an alternative file to import."));
        return false;
    }
    sFileData = std::move(text);
    fileRead_ = true;
    return true;
}

void ccImportText::ParseFileData()
{
    // Before any file has been read, the records are cleared and Parsed is still emitted.
    if (!fileRead_) {
        xLoadedRecords.Clear();
        goRecord(0);
        emit Parsed();
        return;
    }
    // Large texts are split in the background after the pause; splitDelay_ runs runInBackground
    // with no file.
    if (sFileData.size() > kLargeText) {
        splitDelay_->start();
        return;
    }
    // Small texts are split at once, on this thread, with the current delimiters.
    applyRecords(std::make_unique<DelimitedRecords>(sFileData,
        DelimitedText::DelimiterFor(popTextRecordDelimiter_->currentText(), txtTextRecordDelimiter_->text()),
        DelimitedText::DelimiterFor(popTextFieldDelimiter_->currentText(), txtTextFieldDelimiter_->text()),
        chkStripQuotes_->isChecked()));
}

void ccImportText::applyRecords(std::unique_ptr<DelimitedRecords> records)
{
    xLoadedRecords.AssignText(std::move(records));
    goRecord(0);
    emit Parsed();
}

void ccImportText::runInBackground(std::optional<FileToRead> file)
{
    auto job = std::make_shared<Job>();
    // A superseded job still does its bookkeeping (jobsRunning_, readingFile_) when it returns;
    // only its result is ignored.
    job->generation = ++generation_;
    const bool reading = file.has_value();
    if (reading) {
        job->file = std::move(file);
        job->iconvName = popTextEncoding_->currentData().toString();
        job->caption = popTextEncoding_->currentText();
        // The encoding and the delimiters stay as they are until the file
        // is read; a split waiting for a pause in typing is overtaken.
        readingFile_ = true;
        splitDelay_->stop();
        cvsTop->setEnabled(false);
    } else {
        // Only a split job takes sFileData; a file job gets its text from the decoder.
        job->text = sFileData;
    }
    job->recordDelimiter
        = DelimitedText::DelimiterFor(popTextRecordDelimiter_->currentText(), txtTextRecordDelimiter_->text());
    job->fieldDelimiter
        = DelimitedText::DelimiterFor(popTextFieldDelimiter_->currentText(), txtTextFieldDelimiter_->text());
    job->strip = chkStripQuotes_->isChecked();
    CountLabel->setText(reading ? QStringLiteral("Reading the file...") : QStringLiteral("Splitting the text..."));

    // The worker touches only the job; the result comes back to this panel
    // (and is dropped when the panel is gone). Memory running out anywhere
    // on the way (a large file needs its bytes and its text side by side)
    // is told as such, and the text and records on show stay.
    ++jobsRunning_;
    BackgroundWork::Start(
        this,
        [job] {
            try {
                if (job->file) {
                    QFile in;
                    // When the open fails, QFile has not taken the descriptor, so it is closed
                    // here.
                    if (!in.open(job->file->fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                        ::close(job->file->fd);
                        job->error = in.errorString();
                        return;
                    }
                    QByteArray bytes = in.readAll();
                    if (in.error() != QFileDevice::NoError) {
                        job->error = in.errorString();
                        return;
                    }
                    in.close();
                    auto decoded = DelimitedText::Decode(std::move(bytes), job->iconvName, job->caption);
                    job->error = decoded.error;
                    job->text = std::move(decoded.utf8);
                    // After an error or an empty text, records stay null; the completion handler
                    // then shows the message through acceptDecoded.
                    if (!job->error.isEmpty() || job->text.isEmpty())
                        return;
                }
                job->records = std::make_unique<DelimitedRecords>(
                    job->text, job->recordDelimiter, job->fieldDelimiter, job->strip);
            } catch (const std::bad_alloc&) {
                job->records.reset();
                job->text = QByteArray();
                job->outOfMemory = true;
            } catch (...) {
                job->records.reset();
                job->text = QByteArray();
                job->error = BackgroundWork::DescribeCurrentException();
            }
        },
        [this, job] {
            // A file job enables the controls again whatever its generation, because readingFile_
            // blocks any other read until then.
            --jobsRunning_;
            if (job->file) {
                readingFile_ = false;
                cvsTop->setEnabled(true);
            }
            if (job->generation != generation_)
                return; // a later job supersedes it
            if (job->outOfMemory) {
                ShowMessage(job->file
                        ? OutOfMemoryMessage(job->file->name, job->file->size)
                        : QStringLiteral("The text could not be split into records.\n\nThere is not enough memory "
                                         "to split a text of %1.")
                              .arg(FormatByteSize(double(sFileData.size()))));
                // The record on show is shown again; the earlier text and records are kept.
                goRecord(RecordOnShow());
                return;
            }
            // Only file jobs go through acceptDecoded; a refused text leaves the earlier one in
            // place.
            if (job->file && !acceptDecoded(std::move(job->text), job->error)) {
                goRecord(RecordOnShow());
                return;
            }
            if (!job->records) {
                ShowMessage(QStringLiteral("The text could not be split into records.\n\n") + job->error);
                goRecord(RecordOnShow());
                return;
            }
            // Example of the whole path: a 200 MB file is read, decoded, accepted as sFileData and
            // split, and its records then reach this line together.
            applyRecords(std::move(job->records));
        });
}

void ccImportText::popTextEncoding_Change()
{
    // When values are being set in code, the encoding change does not split the text again.
    if (!assigningValues)
        ParseFileData();
}

void ccImportText::delimiterChanged(QComboBox* popup, TextFieldUndo* other)
{
    // The text field is shown only while "Other:" is chosen, and it is shown even during
    // assigning.
    other->setVisible(popup->currentText() == kOther);
    if (!assigningValues)
        ParseFileData();
}

void ccImportText::otherDelimiterTyped(QComboBox* popup)
{
    // Typing splits the text again only while the popup says "Other:", since otherwise the field's
    // text is not used.
    if (popup->currentText() == kOther)
        ParseFileData();
}

void ccImportText::popTextFieldDelimiter_Change() { delimiterChanged(popTextFieldDelimiter_, txtTextFieldDelimiter_); }
void ccImportText::txtTextFieldDelimiter_TextChange() { otherDelimiterTyped(popTextFieldDelimiter_); }
void ccImportText::popTextRecordDelimiter_Change()
{
    delimiterChanged(popTextRecordDelimiter_, txtTextRecordDelimiter_);
}
void ccImportText::txtTextRecordDelimiter_TextChange() { otherDelimiterTyped(popTextRecordDelimiter_); }

// This action does not check assigningValues; each click splits the text again.
void ccImportText::chkStripQuotes_Action() { ParseFileData(); }

} // namespace qv
