#pragma once

#include "transfer/ImportDestinations.h"
#include "ui/base/ContainerVRX.h"

#include <QPointer>
#include <QStringList>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;

namespace qv
{

class AddressBookReading;
class ComboBoxUndo;
class ThreadImporterAB;
class wndImport;

// The import window's address-book page. It offers the user's address
// books on this desktop (Thunderbird's, Evolution's and a vCard file or
// folder of the user's choice, remembered in the Preferences; read on a
// thread of their own, with progress, when the window opens: what could
// not be read is said on the page, with the reasons one button away) for import
// into the contact list whose editor opened the window: the first address
// of each person, those with one label, or all of them; from the whole book
// or one group; appended, or synchronised with the last address-book
// import (optionally erasing the contacts no longer in the book, after the
// user confirms). The work is ThreadImporterAB's; a 200 ms timer follows
// it, gives its progress to the bar and shows its error text.
//
// For a variable list the page only says that address books cannot be
// imported into one.
class ccImportAB : public ContainerVRX
{
    Q_OBJECT
public:
    explicit ccImportAB(QWidget* parent = nullptr);
    ~ccImportAB() override;

    QPointer<wndImport> wParentImport;
    ImportDestinations::Array xFieldAssignedDestinations {};

    QStackedWidget* tabMain() const { return tabMain_; }
    QRadioButton* radImportMode(int index) const { return radImportMode_.at(static_cast<size_t>(index)); }
    QLabel* lblSmallInfo() const { return lblSmallInfo_; }
    QCheckBox* chkImportOnlyFromGroup() const { return chkImportOnlyFromGroup_; }
    QComboBox* popGroup() const { return popGroup_; }
    QCheckBox* chkSyncLast() const { return chkSyncLast_; }
    QCheckBox* chkSyncEraseNonExistant() const { return chkSyncEraseNonExistant_; }
    QProgressBar* progImport() const { return progImport_; }
    QPushButton* btnCancel(int index) const { return btnCancel_.at(static_cast<size_t>(index)); }
    QPushButton* btnImportABAll() const { return btnImportABAll_; }
    QLabel* lblBigInfo() const { return lblBigInfo_; }
    QLabel* lblBigInfo1() const { return lblBigInfo1_; }
    ComboBoxUndo* cmbABLabelFilter() const { return cmbABLabelFilter_; }
    QTimer* tmrImportStatus() const { return tmrImportStatus_; }
    // Chooses the vCard file or folder that belongs to the address book.
    QPushButton* btnVCards() const { return btnVCards_; }
    // Tells how the reading of the book goes, and what could not be read.
    QLabel* lblBookStatus() const { return lblBookStatus_; }
    // Shows why each book named there could not be read whole.
    QPushButton* btnBookDetails() const { return btnBookDetails_; }
    // Whether the book is being read for the page's lists.
    bool IsReadingBook() const { return reading_ != nullptr; }

    // The import this panel started last, while the panel holds it.
    ThreadImporterAB* myThread() const { return myThread_.get(); }

    void Initialize();

signals:
    // The status timer found the import ended and finished its work.
    void ImportFollowed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void tabMain_Change();
    void radImportMode_Action(int index);
    void chkImportOnlyFromGroup_Action();
    void chkSyncLast_Action();
    void btnCancel_Action(int index);
    void btnImportABAll_Action();
    void tmrImportStatus_Action();
    void btnVCards_Action();
    void readAddressBook();
    void bookRead();
    void showUnread();
    void releaseThread();

    QStackedWidget* tabMain_ = nullptr;
    std::array<QRadioButton*, 3> radImportMode_ {};
    QLabel* lblSmallInfo_ = nullptr;
    QCheckBox* chkImportOnlyFromGroup_ = nullptr;
    QComboBox* popGroup_ = nullptr;
    QCheckBox* chkSyncLast_ = nullptr;
    QCheckBox* chkSyncEraseNonExistant_ = nullptr;
    QProgressBar* progImport_ = nullptr;
    std::array<QPushButton*, 3> btnCancel_ {};
    QPushButton* btnImportABAll_ = nullptr;
    QLabel* lblBigInfo_ = nullptr;
    QLabel* lblBigInfo1_ = nullptr;
    ComboBoxUndo* cmbABLabelFilter_ = nullptr;
    QTimer* tmrImportStatus_ = nullptr;
    QPushButton* btnVCards_ = nullptr;
    QLabel* lblBookStatus_ = nullptr;
    QPushButton* btnBookDetails_ = nullptr;

    std::unique_ptr<ThreadImporterAB> myThread_;
    std::unique_ptr<AddressBookReading> reading_;
    QStringList unread_;
};

} // namespace qv
