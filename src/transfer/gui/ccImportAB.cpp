/*
 * Builds the import window's address-book page as three stacked pages. Page 0 holds the import
 * options; pages 1 and 2 each hold a message and a Cancel. Initialize shows page 2 when the parent
 * window has no contact editor. Otherwise it calls readAddressBook, which resets the options and
 * starts an AddressBookReading; that reading's Done signal reaches bookRead, which fills the label
 * and group lists and the status line. Import copies the option state into a new ThreadImporterAB
 * and starts it. The 200 ms tmrImportStatus_ then polls that thread for progress and, once it
 * stops, releases it or shows its Error. reading_ and myThread_ are each released before being
 * replaced.
 */
#include "transfer/gui/ccImportAB.h"

#include "framework/addressbook/ABAddressBook.h"
#include "framework/addressbook/AddressBookReading.h"
#include "settings/Preferences.h"
#include "transfer/ThreadImporterAB.h"
#include "transfer/gui/wndImport.h"
#include "ui/controls/ComboBoxUndo.h"
#include "util/ShowMessage.h"
#include "util/gui/FileDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>

namespace qv
{

namespace
{
// One point below the application font, e.g. 13 becomes 12. A font sized in pixels reports a point
// size of -1, and 9 points is used instead.
QFont smallSystemFont()
{
    QFont f = QApplication::font();
    f.setPointSizeF(f.pointSizeF() > 0 ? f.pointSizeF() - 1 : 9);
    return f;
}
} // namespace

ccImportAB::ccImportAB(QWidget* parent)
    : ContainerVRX(parent)
{
    resize(423, 284);
    setFocusPolicy(Qt::NoFocus);
    xFieldAssignedDestinations.fill(0);

    tabMain_ = new QStackedWidget(this);
    tabMain_->setObjectName(QStringLiteral("tabMain"));
    tabMain_->setGeometry(0, 0, 423, 284);
    // The pages are added in order, so the stack index is the page number that keyPressEvent,
    // Initialize (page 2) and tabMain_Change rely on.
    QWidget* pages[3];
    for (QWidget*& page : pages) {
        page = new QWidget;
        tabMain_->addWidget(page);
    }
    tabMain_->setCurrentIndex(0);

    auto radio = [&](int index, const QString& caption, const QRect& r) {
        auto* b = new QRadioButton(caption, pages[0]);
        b->setObjectName(QStringLiteral("radImportMode%1").arg(index));
        b->setGeometry(r);
        radImportMode_[static_cast<size_t>(index)] = b;
    };
    radio(0, QStringLiteral("Import first e-mail per contact only"), QRect(10, 10, 403, 18));
    // Mode 0 is the starting choice, and readAddressBook checks it again before every reading.
    radImportMode_[0]->setChecked(true);
    lblSmallInfo_ = new QLabel(
        QStringLiteral("Only use the first address listed for each contact instead of all available."), pages[0]);
    lblSmallInfo_->setGeometry(30, 32, 383, 26);
    lblSmallInfo_->setFont(smallSystemFont());
    lblSmallInfo_->setWordWrap(true);
    lblSmallInfo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    radio(1, QStringLiteral("Import all e-mails per contact matching the label:"), QRect(10, 66, 403, 18));
    radio(2, QStringLiteral("Import all contact e-mails"), QRect(10, 122, 403, 18));
    chkImportOnlyFromGroup_ = new QCheckBox(QStringLiteral("Only import from group:"), pages[0]);
    chkImportOnlyFromGroup_->setGeometry(10, 154, 178, 18);
    popGroup_ = new QComboBox(pages[0]);
    popGroup_->setObjectName(QStringLiteral("popGroup"));
    popGroup_->setGeometry(196, 153, 167, 20);
    // popGroup_ is enabled only while chkImportOnlyFromGroup_ is checked
    // (chkImportOnlyFromGroup_Action); bookRead also turns it off when the book has no named
    // group.
    popGroup_->setEnabled(false);
    chkSyncLast_ = new QCheckBox(QStringLiteral("Synchronize with last import"), pages[0]);
    chkSyncLast_->setGeometry(10, 184, 403, 18);
    chkSyncEraseNonExistant_
        = new QCheckBox(QStringLiteral("Erase local contacts which do not exist in the Address Book"), pages[0]);
    chkSyncEraseNonExistant_->setGeometry(30, 206, 383, 18);
    // The erase option is enabled only while chkSyncLast_ is checked (chkSyncLast_Action).
    chkSyncEraseNonExistant_->setEnabled(false);
    chkSyncEraseNonExistant_->setFont(smallSystemFont());
    progImport_ = new QProgressBar(pages[0]);
    progImport_->setGeometry(10, 244, 101, 20);
    progImport_->setRange(0, 100);
    progImport_->setValue(0);
    progImport_->setTextVisible(false);
    // The bar is hidden until an import runs. It shares its corner with btnVCards_ (both at 10,
    // 244), and the setImporting callback shows one and hides the other.
    progImport_->hide();
    // Page 0's Cancel sits left of Import at x 241; the Cancels of pages 1 and 2 take Import's
    // place at x 333.
    auto cancel = [&](int index, QWidget* page) {
        auto* b = new QPushButton(QStringLiteral("Cancel"), page);
        b->setObjectName(QStringLiteral("btnCancel%1").arg(index));
        b->setGeometry(index == 0 ? QRect(241, 244, 80, 20) : QRect(333, 244, 80, 20));
        btnCancel_[static_cast<size_t>(index)] = b;
    };
    cancel(0, pages[0]);
    btnImportABAll_ = new QPushButton(QStringLiteral("Import"), pages[0]);
    btnImportABAll_->setGeometry(333, 244, 80, 20);
    btnImportABAll_->setDefault(true);
    lblBigInfo_ = new QLabel(QStringLiteral("Address Book import is only available on Mac OS X."), pages[1]);
    lblBigInfo_->setGeometry(10, 10, 403, 16);
    cancel(1, pages[1]);
    // On the message pages Cancel is the default button, so Return leaves the window there.
    btnCancel_[1]->setDefault(true);
    lblBigInfo1_ = new QLabel(QStringLiteral("Address Book import is not available for Variable Lists."), pages[2]);
    lblBigInfo1_->setGeometry(10, 10, 403, 16);
    cancel(2, pages[2]);
    btnCancel_[2]->setDefault(true);
    cmbABLabelFilter_ = new ComboBoxUndo(pages[0]);
    cmbABLabelFilter_->setObjectName(QStringLiteral("cmbABLabelFilter"));
    cmbABLabelFilter_->setGeometry(40, 92, 169, 22);
    cmbABLabelFilter_->setCompleter(nullptr);
    // The filter starts empty and without a completer; it is enabled only while mode 1 is checked.
    cmbABLabelFilter_->setCurrentIndex(-1);
    cmbABLabelFilter_->setEditText(QString());
    cmbABLabelFilter_->setEnabled(false);
    tmrImportStatus_ = new QTimer(this);
    tmrImportStatus_->setInterval(200);

    // The vCard file or folder that belongs to the address book (where the
    // progress bar shows while importing).
    btnVCards_ = new QPushButton(QStringLiteral("vCard Files..."), pages[0]);
    btnVCards_->setObjectName(QStringLiteral("btnVCards"));
    btnVCards_->setGeometry(10, 244, 120, 20);
    auto* vcardMenu = new QMenu(btnVCards_);
    vcardMenu->setObjectName(QStringLiteral("VCardMenu"));
    // The menu is rebuilt each time it opens, so "Stop Using vCard Files" is enabled according to
    // the preference as it is at that moment. Each choice stores the path in Preferences and reads
    // the book again; any reading still going is dropped.
    connect(vcardMenu, &QMenu::aboutToShow, this, [this, vcardMenu] {
        vcardMenu->clear();
        connect(vcardMenu->addAction(QStringLiteral("Choose a vCard File...")), &QAction::triggered, this, [this] {
            const FolderItem f = AskForFile(QStringLiteral("Choose a vCard File"), QString(),
                QStringLiteral("vCard Files (*.vcf *.vcard);;All Files (*)"), window());
            // A cancelled dialog gives a nil item, and then nothing changes.
            if (!f.IsNil()) {
                Preferences::SetAddressBookVCardPath(f.NativePath());
                readAddressBook();
            }
        });
        connect(vcardMenu->addAction(QStringLiteral("Choose a Folder of vCard Files...")), &QAction::triggered, this,
            [this] {
                const FolderItem f = AskForFolder(QStringLiteral("Choose a Folder of vCard Files"), window());
                if (!f.IsNil()) {
                    Preferences::SetAddressBookVCardPath(f.NativePath());
                    readAddressBook();
                }
            });
        const QString path = Preferences::AddressBookVCardPath();
        QAction* forget = vcardMenu->addAction(QStringLiteral("Stop Using vCard Files"));
        forget->setEnabled(!path.isEmpty());
        connect(forget, &QAction::triggered, this, [this] {
            // Stores an empty path, which also disables this item the next time the menu opens.
            Preferences::SetAddressBookVCardPath(QString());
            readAddressBook();
        });
    });
    btnVCards_->setMenu(vcardMenu);

    // Between the options and the buttons: the reading's progress, then
    // what could not be read.
    lblBookStatus_ = new QLabel(pages[0]);
    lblBookStatus_->setObjectName(QStringLiteral("lblBookStatus"));
    lblBookStatus_->setGeometry(10, 224, 313, 18);
    lblBookStatus_->setFont(smallSystemFont());
    // PlainText keeps paths and reasons from being taken as rich text.
    lblBookStatus_->setTextFormat(Qt::PlainText);
    btnBookDetails_ = new QPushButton(QStringLiteral("Details..."), pages[0]);
    btnBookDetails_->setObjectName(QStringLiteral("btnBookDetails"));
    btnBookDetails_->setGeometry(333, 222, 80, 20);
    btnBookDetails_->setFont(smallSystemFont());
    // Details stays hidden until bookRead has something to report.
    btnBookDetails_->hide();
    connect(btnBookDetails_, &QPushButton::clicked, this, &ccImportAB::showUnread);

    // Events are connected once the initial values are set.
    connect(tabMain_, &QStackedWidget::currentChanged, this, &ccImportAB::tabMain_Change);
    // Each lambda captures i by value, so every radio button and Cancel passes its own index.
    for (int i = 0; i < 3; ++i) {
        connect(radImportMode_[static_cast<size_t>(i)], &QRadioButton::clicked, this,
            [this, i] { radImportMode_Action(i); });
        connect(btnCancel_[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { btnCancel_Action(i); });
    }
    connect(chkImportOnlyFromGroup_, &QCheckBox::clicked, this, &ccImportAB::chkImportOnlyFromGroup_Action);
    connect(chkSyncLast_, &QCheckBox::clicked, this, &ccImportAB::chkSyncLast_Action);
    connect(btnImportABAll_, &QPushButton::clicked, this, &ccImportAB::btnImportABAll_Action);
    connect(tmrImportStatus_, &QTimer::timeout, this, &ccImportAB::tmrImportStatus_Action);
}

ccImportAB::~ccImportAB()
{
    // reading_ is null once bookRead has run; a reading still in progress is handed to Release
    // here.
    AddressBookReading::Release(std::move(reading_));
    // A thread still held ended with an error: it is let go now.
    if (myThread_ && !myThread_->IsRunning())
        myThread_->Finish();
}

void ccImportAB::keyPressEvent(QKeyEvent* event)
{
    // Page 0: Return is Import, Escape Cancel; pages 1 and 2: Return is
    // their Cancel.
    const int page = tabMain_->currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        (page == 0 ? btnImportABAll_ : btnCancel_[static_cast<size_t>(page)])->click();
        return;
    case Qt::Key_Escape:
        // Escape on pages 1 and 2 is left to ContainerVRX::keyPressEvent.
        if (page == 0) {
            btnCancel_[0]->click();
            return;
        }
        break;
    default:
        break;
    }
    ContainerVRX::keyPressEvent(event);
}

// The label filter is shown only on the options page.
void ccImportAB::tabMain_Change() { cmbABLabelFilter_->setVisible(tabMain_->currentIndex() == 0); }

// The index is ignored: enablement follows button 1's state, so a click on any mode updates it.
void ccImportAB::radImportMode_Action(int) { cmbABLabelFilter_->setEnabled(radImportMode_[1]->isChecked()); }

void ccImportAB::chkImportOnlyFromGroup_Action() { popGroup_->setEnabled(chkImportOnlyFromGroup_->isChecked()); }

void ccImportAB::chkSyncLast_Action() { chkSyncEraseNonExistant_->setEnabled(chkSyncLast_->isChecked()); }

void ccImportAB::btnCancel_Action(int)
{
    // All three Cancels share this action, which does nothing once the parent window is gone (the
    // QPointer is null).
    if (wParentImport)
        wParentImport->CancelOrClose();
}

void ccImportAB::Initialize()
{
    // Without a contact editor the page switches to page 2 and the book is never read.
    if (wParentImport && !wParentImport->EditorContacts()) {
        tabMain_->setCurrentIndex(2);
        return;
    }
    readAddressBook();
}

void ccImportAB::readAddressBook()
{
    // The preference is read afresh each time, so a choice made from the vCard menu takes effect
    // here.
    const QString vCardPath = Preferences::AddressBookVCardPath();
    btnVCards_->setToolTip(vCardPath);
    // The lists are emptied before a new reading, so entries from an earlier book never mix with
    // the next one.
    cmbABLabelFilter_->clear();
    cmbABLabelFilter_->setEditText(QString());
    popGroup_->clear();
    // The options are set now: the user may choose while the book is read.
    radImportMode_[0]->setChecked(true);
    for (QRadioButton* r : radImportMode_)
        r->setEnabled(true);
    // Mode 0 is checked, so the filter is disabled to match what radImportMode_Action would set.
    cmbABLabelFilter_->setEnabled(false);
    unread_.clear();
    btnBookDetails_->hide();
    // A reading still going for an earlier choice is let go unheard.
    AddressBookReading::Release(std::move(reading_));
    reading_ = std::make_unique<AddressBookReading>(AddressBookReading::UserBook(vCardPath));
    // Reports reading progress, e.g. 40 gives "Reading your address books... 40%".
    connect(reading_.get(), &AddressBookReading::Progress, this, [this](int percent) {
        lblBookStatus_->setText(QStringLiteral("Reading your address books... %1%").arg(percent));
    });
    connect(reading_.get(), &AddressBookReading::Done, this, &ccImportAB::bookRead);
    lblBookStatus_->setText(QStringLiteral("Reading your address books..."));
    // Start runs only after both signals are connected, so no Progress or Done signal is missed.
    reading_->Start();
}

void ccImportAB::bookRead()
{
    // Its Done is being emitted: the reading goes once that is over.
    AddressBookReading* reading = reading_.release();
    // deleteLater defers deletion to the event loop, so the raw pointer stays valid for the rest
    // of this method.
    reading->deleteLater();
    // Take moves the book out of the reading; the unique_ptr frees the book when bookRead returns.
    const std::unique_ptr<ABAddressBook> book = reading->Take();
    lblBookStatus_->clear();
    // With no usable book the lists stay empty. Details is offered only when the reading gave a
    // failure text.
    if (!book || book->Handle() == 0) {
        if (!reading->Failure().isEmpty()) {
            unread_ = QStringList { reading->Failure() };
            lblBookStatus_->setText(QStringLiteral("Your address books could not be read."));
            btnBookDetails_->show();
        }
        return;
    }

    // Labels are kept in first-seen order without duplicates: e-mails labelled Home, Work, Home
    // give Home, Work.
    QStringList labels;
    QSet<QString> seen;
    for (const ABPerson& person : book->people()) {
        for (const ABEmail& email : person.emails) {
            const QString label = ABAddressBook::LocalizedPropertyOrLabel(email.label);
            if (!seen.contains(label)) {
                seen.insert(label);
                labels.append(label);
            }
        }
    }
    // What the user typed meanwhile stays.
    const QString typed = cmbABLabelFilter_->currentText();
    cmbABLabelFilter_->addItems(labels);
    // Index -1 followed by setEditText restores the text typed while the book was read, instead of
    // selecting the first label.
    cmbABLabelFilter_->setCurrentIndex(-1);
    cmbABLabelFilter_->setEditText(typed);

    // Groups of one name (in several books, or a list and a category) are
    // offered each under a title of its own, and known by its id.
    const QStringList titles = ABAddressBook::GroupTitles(book->groups());
    for (size_t i = 0; i < book->groups().size(); ++i) {
        const ABGroup& group = book->groups()[i];
        if (!group.name.isEmpty())
            popGroup_->addItem(titles.at(static_cast<qsizetype>(i)), group.id);
    }
    // With at least one group the first is selected and the box is enabled; popGroup_ itself waits
    // for the box to be checked.
    if (popGroup_->count() > 0) {
        popGroup_->setCurrentIndex(0);
        chkImportOnlyFromGroup_->setEnabled(true);
    } else {
        chkImportOnlyFromGroup_->setChecked(false);
        chkImportOnlyFromGroup_->setEnabled(false);
        popGroup_->setEnabled(false);
    }

    // Said here, once, not in a box at every opening of the window.
    unread_ = book->Refusals();
    QStringList status;
    // Example: 3 refusals and 1 cut value give "3 address books could not be read whole. One long
    // value was cut."
    if (!unread_.isEmpty())
        status << (unread_.size() == 1
                ? QStringLiteral("One address book could not be read whole.")
                : QStringLiteral("%1 address books could not be read whole.").arg(unread_.size()));
    if (book->CutValues() > 0) {
        status << (book->CutValues() == 1 ? QStringLiteral("One long value was cut.")
                                          : QStringLiteral("%1 long values were cut.").arg(book->CutValues()));
        // The cut note also goes into unread_, so Details lists it together with the refusals.
        unread_ << QStringLiteral("%1 values of your address books were longer than a contact's field holds (%2 "
                                  "characters) and were cut.")
                       .arg(book->CutValues())
                       .arg(kMaximumFieldCharacters);
    }
    lblBookStatus_->setText(status.join(u' '));
    // Details is shown only when the status line says something.
    btnBookDetails_->setVisible(!status.isEmpty());
}

void ccImportAB::showUnread()
{
    // The reasons are shown one per line.
    ShowMessage(QStringLiteral("Some of your address books could not be read whole.\n\n") + unread_.join(u'\n'));
}

void ccImportAB::btnImportABAll_Action()
{
    // Beeps when the window is gone, an import is already running, or there is no contact editor.
    if (!wParentImport || wParentImport->isImporting || !wParentImport->EditorContacts()) {
        QApplication::beep();
        return;
    }
    // Confirmation is asked only when both sync and erase are checked. Cancel is the default
    // button.
    if (chkSyncLast_->isChecked() && chkSyncEraseNonExistant_->isChecked()) {
        QMessageBox box(QMessageBox::Warning, QString(),
            QStringLiteral("Erase the contacts of this list that are not in your address book?"), QMessageBox::NoButton,
            window());
        box.setObjectName(QStringLiteral("EraseQuestion"));
        box.setInformativeText(QStringLiteral("Contacts you typed in or imported from files or the web are erased "
                                              "too. Nothing is saved until you save the list."));
        box.setWindowModality(Qt::WindowModal);
        QPushButton* erase = box.addButton(QStringLiteral("&Erase and Import"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        // The window or an import may change during the modal exec, so both are checked again
        // after it returns.
        if (box.clickedButton() != erase || !wParentImport || wParentImport->isImporting)
            return;
    }

    // A thread still held from an earlier import is let go first.
    releaseThread();
    // The new thread receives a snapshot of the page's current choices; later changes on the page
    // do not reach it.
    myThread_ = std::make_unique<ThreadImporterAB>();
    ThreadImporterAB& t = *myThread_;
    t.SetPriority(10);
    t.wParentImport = wParentImport.data();
    t.wContactList = wParentImport->EditorLink();
    t.ImportOnlyFromGroup = chkImportOnlyFromGroup_->isChecked();
    t.popGroupIndex = popGroup_->currentIndex();
    // Example: with the third button checked importMode is 2; with neither button 1 nor button 2
    // checked it is 0.
    t.importMode = radImportMode_[1]->isChecked() ? 1 : radImportMode_[2]->isChecked() ? 2 : 0;
    t.syncLast = chkSyncLast_->isChecked();
    t.SyncEraseNonExistant = chkSyncEraseNonExistant_->isChecked();
    t.labelFilterText = cmbABLabelFilter_->currentText();
    // When no group is selected (index -1), the name and id are empty.
    t.groupName = popGroup_->currentIndex() >= 0 ? popGroup_->currentText() : QString();
    t.groupId = popGroup_->currentIndex() >= 0 ? popGroup_->currentData().toString() : QString();
    t.vCardPath = Preferences::AddressBookVCardPath();
    // These callbacks let the thread drive the page. setImporting turns Cancel into Stop and swaps
    // the progress bar with btnVCards_.
    t.controls.setImporting = [this](bool on) {
        btnCancel_[0]->setText(on ? QStringLiteral("Stop") : QStringLiteral("Cancel"));
        progImport_->setVisible(on);
        btnVCards_->setVisible(!on);
    };
    t.controls.progress = [this](int maximum, int value) {
        progImport_->setMaximum(maximum);
        progImport_->setValue(value);
    };
    // If the thread fails to start it is dropped, the user hears a beep and the timer is not
    // started.
    if (!t.Start()) {
        myThread_.reset();
        QApplication::beep();
        return;
    }
    tmrImportStatus_->start();
}

void ccImportAB::tmrImportStatus_Action()
{
    // With no thread to follow, the timer stops.
    if (!myThread_) {
        tmrImportStatus_->stop();
        return;
    }
    // While the thread runs, the bar is updated from ImportValue on each tick.
    if (myThread_->IsRunning()) {
        progImport_->setValue(myThread_->ImportValue);
        return;
    }
    tmrImportStatus_->stop();
    // After it stops, the controls are restored first. Without an error the thread is released;
    // with one, its Error is shown and the thread is kept until the next import or the destructor.
    // ImportFollowed is emitted in both cases.
    myThread_->CleanUpControls();
    if (myThread_->Error.isEmpty()) {
        releaseThread();
    } else {
        ShowMessage(QStringLiteral("An error occurred while importing from your Address Book\n\n") + myThread_->Error);
    }
    emit ImportFollowed();
}

void ccImportAB::releaseThread()
{
    // myThread_ is already null when Finish runs, because the thread is moved out first.
    std::unique_ptr<ThreadImporterAB> thread = std::move(myThread_);
    if (thread)
        thread->Finish();
}

} // namespace qv
