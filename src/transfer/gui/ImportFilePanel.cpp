/*
 * Builds and drives the preview and import controls that the file import panels share.
 * createPreviewControls lays out the list, the buttons, the count label, the progress bar and the
 * status timer, and wires up their handlers. goRecord shows one record's fields as rows. The "Map
 * To" popup menu and Backspace/Delete write into xFieldAssignedDestinations, which the cell paint
 * callback reads back to draw each row's caption. btnImport_Action checks the window and the
 * source file, then hands the records and destinations to a ThreadImporter; its callbacks and the
 * 500 ms timer keep the bar and the count current, and tellHowTheImportEnded reports a stop or a
 * skipped heading row.
 */
#include "transfer/gui/ImportFilePanel.h"

#include "transfer/ThreadImporter.h"
#include "transfer/gui/wndImport.h"
#include "ui/controls/ListBoxStriped.h"
#include "ui/controls/SharedImages.h"
#include "util/ShowMessage.h"
#include "util/ValueHelpers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <new>

namespace qv
{

namespace D = ImportDestinations;

namespace
{
// Preview rows 0 to this index can take a destination; rows after it show only their source text.
constexpr int kLastMappableRow = D::kColumnCount - 1;

QFont smallSystemFont()
{
    QFont f = QApplication::font();
    // One point below the application font; pointSizeF() is -1 when the font is sized in pixels,
    // so 9 points is used then.
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() - 1 : 9);
    return f;
}
} // namespace

ImportFilePanel::ImportFilePanel(QWidget* parent)
    : ContainerVRX(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

// Adds up the positions of holder and its parents up to the panel, turning inPanel into holder's
// coordinates. For example, with holder at (10,200), a rectangle at (20,210) lands at (10,10).
// When holder is the panel itself the loop never runs and inPanel is used as it is.
void ImportFilePanel::place(QWidget* control, QWidget* holder, const QRect& inPanel)
{
    QPoint origin;
    for (QWidget* w = holder; w && !qobject_cast<ImportFilePanel*>(w); w = w->parentWidget())
        origin += w->pos();
    control->setGeometry(inPanel.translated(-origin));
}

void ImportFilePanel::createPreviewControls(const Layout& layout)
{
    cvsBottom = new QWidget(this);
    cvsBottom->setObjectName(QStringLiteral("cvsBottom"));
    place(cvsBottom, this, layout.bottom);
    // The canvas stays disabled until goRecord shows a record.
    cvsBottom->setEnabled(false);

    PreviewList = new ListBoxStriped(cvsBottom);
    place(PreviewList, cvsBottom, layout.list);
    PreviewList->SetColumnCount(2);
    PreviewList->SetHasHeading(true);
    PreviewList->SetHeading(0, QStringLiteral("Source"));
    PreviewList->SetHeading(1, QStringLiteral("Map To"));
    PreviewList->SetColumnWidths(QStringLiteral("50%,50%"));
    PreviewList->setFont(smallSystemFont());
    PreviewList->DoNotUseGradient = true;
    PreviewList->KeydownSearch = false;
    PreviewList->horizontalHeader()->setSectionsClickable(false); // a heading never sorts
    PreviewList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    PreviewList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PreviewList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Each handler returns whether it took the event, so the list skips its own handling only
    // then.
    PreviewList->MouseDown = [this](int x, int y) { return list_MouseDown(x, y); };
    PreviewList->KeyDown = [this](const QString& key) { return list_KeyDown(key); };
    PreviewList->CellBackgroundPaint
        = [this](ListCellGraphics& g, int row, int column) { list_CellBackgroundPaint(g, row, column); };
    // True exactly for the cells whose caption list_CellBackgroundPaint draws: column 1 of rows 0
    // to kLastMappableRow.
    PreviewList->CellTextPaint = [](ListCellGraphics&, int row, int column, int, int) {
        return column == 1 && row >= 0 && row <= kLastMappableRow;
    };

    // A small-font button that never takes focus, placed in cvsBottom's coordinates.
    auto bevel = [&](const QString& caption, const QRect& r) {
        auto* b = new QPushButton(caption, cvsBottom);
        place(b, cvsBottom, r);
        b->setFont(smallSystemFont());
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    PrevButton = bevel(QStringLiteral("Prev"), layout.prev);
    NextButton = bevel(QStringLiteral("Next"), layout.next);
    // The count sits over the preview canvas, not in it: during an import
    // it reads the record being imported while the canvas is disabled.
    CountLabel = new QLabel(QStringLiteral("Record 0 of 0"), this);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    place(CountLabel, this, layout.count);
    CountLabel->setAlignment(Qt::AlignCenter);
    CountLabel->setFont(smallSystemFont());
    CountLabel->setEnabled(false);

    Progress = new QProgressBar(this);
    place(Progress, this, layout.progress);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setFormat(QStringLiteral("%p%"));
    Progress->setTextVisible(true);
    // The bar shows only while an import runs, switched on and off by the thread's setImporting
    // callback.
    Progress->hide();
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    place(btnCancel, this, layout.cancel);
    ImportOneButton = new QPushButton(QStringLiteral("Import One"), this);
    place(ImportOneButton, this, layout.importOne);
    // Both import buttons stay disabled until goRecord shows a record.
    ImportOneButton->setEnabled(false);
    ImportAllButton = new QPushButton(QStringLiteral("Import"), this);
    place(ImportAllButton, this, layout.importAll);
    ImportAllButton->setEnabled(false);
    ImportAllButton->setDefault(true);

    tmrImportStatus = new QTimer(this);
    // How often "Import" polls the running thread's progress.
    tmrImportStatus->setInterval(500);

    connect(PrevButton, &QPushButton::clicked, this, &ImportFilePanel::btnLeft_Action);
    connect(NextButton, &QPushButton::clicked, this, &ImportFilePanel::btnRight_Action);
    connect(btnCancel, &QPushButton::clicked, this, &ImportFilePanel::btnCancel_Action);
    // "Import One" passes false so that only the record on show is imported.
    connect(ImportOneButton, &QPushButton::clicked, this, [this] { btnImport_Action(false); });
    connect(ImportAllButton, &QPushButton::clicked, this, [this] { btnImport_Action(true); });
    connect(tmrImportStatus, &QTimer::timeout, this, &ImportFilePanel::tmrImportStatus_Action);
}

void ImportFilePanel::keyPressEvent(QKeyEvent* event)
{
    // Return is "Import" (the default button), Escape "Cancel": keys the
    // controls leave come here.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return does nothing while "Import" is disabled, which is the case when no record is
        // shown.
        if (ImportAllButton->isEnabled())
            ImportAllButton->click();
        return;
    case Qt::Key_Escape:
        btnCancel->click();
        return;
    default:
        ContainerVRX::keyPressEvent(event);
    }
}

// True only when the window's editor has a contact list; otherwise the destinations are just
// "Nowhere" and "Value".
bool ImportFilePanel::isContactImport() const { return wParentImport && wParentImport->EditorContacts(); }

QString ImportFilePanel::DestinationCaption(int32_t code) const
{
    // Outside a contact import, every code other than kNowhere reads "Value".
    if (!isContactImport())
        return code == D::kNowhere ? QStringLiteral("Nowhere") : QStringLiteral("Value");
    // A custom field code is also its index into the list's FieldNames.
    if (code >= D::kFirstCustomField && code <= D::kLastCustomField)
        return wParentImport->EditorContacts()->FieldNames[static_cast<size_t>(code)];
    return D::FixedContactCaption(code);
}

namespace
{
// The text a preview row shows for field.
QString PreviewText(const QString& field)
{
    // A row shows one line of a few hundred characters at most; laying out
    // a field of megabytes would hold the window for seconds.
    constexpr qsizetype kShown = 200;
    if (field.size() <= kShown)
        return field;
    // For example, a 1000-character field shows its first 200 characters, an ellipsis and "(1000
    // characters)".
    return QStringLiteral("%1\u2026 (%2 characters)").arg(field.left(kShown), QString::number(field.size()));
}
} // namespace

void ImportFilePanel::goRecord(int index)
{
    // Covers -1, going past either end, and any index into an empty array: the panel goes to its
    // empty state and currentRecord_ becomes -1, so "Next" then leads to record 0.
    if (index < 0 || index > xLoadedRecords.LastIndex()) {
        PreviewList->DeleteAllRows();
        CountLabel->setText(QStringLiteral("Record 0 of 0"));
        CountLabel->setEnabled(false);
        cvsBottom->setEnabled(false);
        ImportOneButton->setEnabled(false);
        ImportAllButton->setEnabled(false);
        currentRecord_ = -1;
        return;
    }
    myImportRecord record;
    try {
        // The record is read before anything on screen changes, so a bad_alloc leaves the record
        // on show and its rows untouched.
        record = xLoadedRecords.At(index);
    } catch (const std::bad_alloc&) {
        ShowMessage(
            QStringLiteral("Record %1 cannot be shown.\n\nThere is not enough memory to read it.").arg(index + 1));
        return;
    }
    PreviewList->DeleteAllRows();
    currentRecord_ = index;
    showCount(index);
    CountLabel->setEnabled(true);
    cvsBottom->setEnabled(true);
    ImportOneButton->setEnabled(true);
    ImportAllButton->setEnabled(true);
    for (const QString& field : record.myFields)
        PreviewList->AddRow(QStringList { PreviewText(field), QString() });
    // "Prev" is off at the first record and "Next" at the last.
    PrevButton->setEnabled(index != 0);
    NextButton->setEnabled(index != xLoadedRecords.LastIndex());
}

QString ImportFilePanel::OutOfMemoryMessage(const QString& name, qint64 size)
{
    return QStringLiteral("The chosen file cannot be read.\n\nThere is not enough memory to read \"%1\" (%2).")
        .arg(name, FormatByteSize(double(size)));
}

void ImportFilePanel::showCount(int index)
{
    // For example, index 2 of ten records reads "Record 3 of 10".
    CountLabel->setText(QStringLiteral("Record %1 of %2").arg(index + 1).arg(xLoadedRecords.Count()));
}

void ImportFilePanel::btnLeft_Action() { goRecord(currentRecord_ - 1); }
void ImportFilePanel::btnRight_Action() { goRecord(currentRecord_ + 1); }

void ImportFilePanel::PopulateMenu(QMenu& menu)
{
    // Starts from every destination some column already has (except Nowhere), so AddSpecialRow
    // leaves those out and each destination goes to one column at most; the row's own current
    // destination is left out too.
    dItemDict.clear();
    for (int32_t code : xFieldAssignedDestinations) {
        if (code != D::kNowhere)
            dItemDict.insert(code);
    }
    menu.addAction(QStringLiteral("Nowhere"))->setData(D::kNowhere);
    if (isContactImport()) {
        for (int32_t code : { D::kFirstName, D::kLastName, D::kEMailAddress, D::kSubscribedDate, D::kStatus })
            AddSpecialRow(menu, D::FixedContactCaption(code), code);
        const ContactListRef list = wParentImport->EditorContacts();
        // Custom fields 0 to kLastCustomField are offered under the list's own field names.
        for (int i = 0; i <= D::kLastCustomField; ++i)
            AddSpecialRow(menu, list->FieldNames[static_cast<size_t>(i)], i);
    } else {
        AddSpecialRow(menu, QStringLiteral("Value"), D::kValue);
    }
}

void ImportFilePanel::AddSpecialRow(QMenu& menu, const QString& caption, int32_t code)
{
    // Also skips a code offered earlier in this menu, since each added code goes into dItemDict.
    if (dItemDict.contains(code))
        return;
    // "&" in a field name is text, not a mnemonic.
    QString text = caption;
    // For example, "A&B" becomes "A&&B".
    menu.addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")))->setData(code);
    dItemDict.insert(code);
}

bool ImportFilePanel::list_MouseDown(int x, int y)
{
    const int row = PreviewList->RowFromXY(x, y);
    const int column = PreviewList->ColumnFromXY_VRX(x, y);
    // Ctrl-click toggles the selection of any row instead of opening the menu.
    if (row != -1 && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier)) {
        PreviewList->SetSelected(row, !PreviewList->Selected(row));
        return true;
    }
    if (row >= 0 && row <= kLastMappableRow && row < PreviewList->RowCount() && column == 1) {
        PreviewList->SetListIndex(row);
        // Repaints right away so the row's highlight shows before the modal menu blocks.
        PreviewList->viewport()->repaint();
        openDestinationMenu(row);
        return true;
    }
    // Any other click is recorded and handed to the list's default handling.
    yLastMouseDown = y;
    return false;
}

void ImportFilePanel::openDestinationMenu(int row)
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("DestinationMenu"));
    PopulateMenu(menu);
    // aboutToShow comes before the menu is on screen; the zero-delay timer emits
    // DestinationMenuShown from inside the menu's own event loop, once it is up. The timer is tied
    // to the menu, so it goes when the menu does.
    connect(&menu, &QMenu::aboutToShow, this,
        [this, &menu] { QTimer::singleShot(0, &menu, [this, &menu] { emit DestinationMenuShown(&menu); }); });
    const QRect cell = PreviewList->visualRect(PreviewList->Model()->index(row, 1));
    // Opens at the cell's top left and blocks until an item is chosen or the menu is dismissed.
    QAction* chosen = menu.exec(PreviewList->viewport()->mapToGlobal(cell.topLeft()));
    // Nothing changes when the menu was dismissed, the window has gone, or an import started while
    // the menu was open.
    if (!chosen || !wParentImport || wParentImport->isImporting)
        return;
    // The choice belongs to source column row, so it holds for every record.
    xFieldAssignedDestinations[static_cast<size_t>(row)] = chosen->data().toInt();
    PreviewList->viewport()->update();
}

bool ImportFilePanel::list_KeyDown(const QString& key)
{
    // Only a Backspace (8) or Delete (127) character is handled; other keys go to the list.
    if (key.isEmpty() || (key.at(0).unicode() != 8 && key.at(0).unicode() != 127))
        return false;
    const int row = PreviewList->ListIndex();
    if (row < 0 || row > kLastMappableRow)
        return false;
    // Maps the selected column back to Nowhere, which puts its old destination back in the menus.
    xFieldAssignedDestinations[static_cast<size_t>(row)] = D::kNowhere;
    PreviewList->viewport()->update();
    return true;
}

void ImportFilePanel::list_CellBackgroundPaint(ListCellGraphics& g, int row, int column)
{
    // Paints only "Map To" cells of rows that both exist and can be mapped.
    if (column != 1 || row < 0 || row > std::min(kLastMappableRow, PreviewList->RowCount() - 1))
        return;
    const QString caption = DestinationCaption(xFieldAssignedDestinations[static_cast<size_t>(row)]);
    const QImage picture = SharedGlobals::RenderFlatPopupPicture(caption, QImage(), -1, g.Width, 0);
    if (picture.isNull()) {
        // When no popup picture could be rendered, the caption is drawn as plain text 4 pixels
        // from the left.
        g.Painter->drawText(QRect(4, 0, g.Width - 4, g.Height), Qt::AlignVCenter | Qt::AlignLeft, caption);
        return;
    }
    const qreal ratio = picture.devicePixelRatio() > 0 ? picture.devicePixelRatio() : 1.0;
    // Centres in logical pixels. For example, a picture 40 pixels high at ratio 2 is 20 logical
    // pixels high, so in a 24-pixel cell it starts at y 2.
    g.Painter->drawImage(0, static_cast<int>((g.Height - picture.height() / ratio) / 2), picture);
}

void ImportFilePanel::btnCancel_Action()
{
    // The window decides whether this stops an import or closes.
    if (wParentImport)
        wParentImport->CancelOrClose();
}

void ImportFilePanel::btnImport_Action(bool all)
{
    if (!wParentImport)
        return;
    // Beeps instead of importing while an import runs, while the file is still being read, or once
    // the editor is gone.
    if (wParentImport->isImporting || isReading() || !wParentImport->EditorAlive()) {
        QApplication::beep();
        return;
    }
    const QString changed = xLoadedRecords.SourceChanged();
    // A non-empty text means the file on disk differs from the records read, so nothing is
    // imported.
    if (!changed.isEmpty()) {
        ShowMessage(QStringLiteral("The file is no longer the one shown: nothing was imported.\n\n%1 Open the file "
                                   "again to import what it holds now.")
                        .arg(changed));
        return;
    }
    auto* thread = new ThreadImporter(this);
    thread->guessHeaderRow = true;
    // -1 imports every record; otherwise only the record on show is imported.
    thread->ImportRecord = all ? -1 : currentRecord_;
    thread->wParentImport = wParentImport.data();
    thread->wParentWin = wParentImport->EditorLink();
    // The thread works on the panel's own records and destinations through these pointers.
    thread->passedRecords = &xLoadedRecords;
    thread->passedFieldDestinations = &xFieldAssignedDestinations;
    // Locks both canvases, shows the bar and renames "Cancel" to "Stop"; when the import ends, the
    // count goes back to the record on show.
    thread->controls.setImporting = [this](bool on) {
        cvsTop->setEnabled(!on);
        cvsBottom->setEnabled(!on);
        Progress->setVisible(on);
        btnCancel->setText(on ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
        if (!on && currentRecord_ >= 0)
            showCount(currentRecord_);
    };
    // Negative values are clamped to 0. The count treats value as an index, so value 4 reads
    // "Record 5 of n".
    thread->controls.progress = [this](int maximum, int value) {
        Progress->setRange(0, std::max(0, maximum));
        Progress->setValue(std::max(0, value));
        showCount(std::max(0, value));
    };
    connect(thread, &ThreadImporter::ImportEnded, this,
        [this, thread](bool completed) { tellHowTheImportEnded(*thread, completed); });
    // A thread that could not start is deleted at once, and the user hears a beep.
    if (!thread->Start()) {
        delete thread;
        QApplication::beep();
        return;
    }
    // Only "Import" is polled by the timer; myThread becomes null by itself if the thread object
    // is deleted.
    if (all) {
        myThread = thread;
        tmrImportStatus->start();
    }
}

void ImportFilePanel::tmrImportStatus_Action()
{
    // Stops polling once the thread is gone or no longer running.
    if (!myThread || !myThread->IsRunning()) {
        tmrImportStatus->stop();
        myThread = nullptr;
        return;
    }
    Progress->setValue(myThread->importValue);
    showCount(myThread->importValue);
}

void ImportFilePanel::tellHowTheImportEnded(const ThreadImporter& thread, bool completed)
{
    QString text;
    // In order of precedence: a stop on a changed file, then running out of memory on a record
    // (numbered from 1), then a completed run that skipped the heading row.
    if (!thread.StopReason().isEmpty()) {
        text = QStringLiteral("The import stopped: the file is no longer the one shown.\n\n%1 %2 records were "
                              "imported before it stopped. Open the file again to import what it holds now.")
                   .arg(thread.StopReason())
                   .arg(thread.ImportedRows());
    } else if (thread.OutOfMemoryRecord() > 0) {
        text = QStringLiteral("The import stopped: there is not enough memory to read record %1.\n\n%2 records "
                              "were imported before it stopped.")
                   .arg(thread.OutOfMemoryRecord())
                   .arg(thread.ImportedRows());
    } else if (completed && thread.SkippedHeaderRow()) {
        QString heading = xLoadedRecords.At(0).myFields.join(QStringLiteral(", "));
        // Keeps the headings to 80 characters: the first 79 and an ellipsis.
        if (heading.size() > 80)
            heading = heading.left(79) + QChar(0x2026);
        text = QStringLiteral("%1 records were imported.\n\nThe first row of the file was left out: it was taken "
                              "for the column headings (\"%2\").")
                   .arg(thread.ImportedRows())
                   .arg(heading);
    }
    // Any other ending shows no message.
    if (text.isEmpty())
        return;
    // Once the import window has closed (a completed import closes it).
    QTimer::singleShot(0, qApp, [text] { ShowMessage(text); });
}

} // namespace qv
