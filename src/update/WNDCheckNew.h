#pragma once

#include "ui/base/WindowMenuWindow.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv
{

class cAppIconAnySize;

// The new-version window: which version is offered and which one runs, the
// release notes, and Install Update, Remind Me Later and Skip This Version.
// One window at most (a SingleWindow); Instance() gives the open one or
// makes it.
class WNDCheckNew : public WindowMenuWindow
{
    Q_OBJECT
public:
    static WNDCheckNew* Instance();
    static WNDCheckNew* OpenInstance(); // null when none is open
    ~WNDCheckNew() override;

    // Fills the window for an offered version. force hides the ways to put
    // the update off. sha256, signature and size (-1: none stated) are the
    // version list's for the download; without the first two the update is
    // not installed here.
    void NewVersion(const QString& version, const QString& releaseNotes, const QString& productPage,
        const QString& downloadURL, bool force, const QString& sha256 = QString(), const QString& signature = QString(),
        qint64 size = -1);

    // "Install Update": downloads the update when the download address is
    // on the version list's own server (https, same host and port) and the
    // list gives its checksum and signature; for any other address, or a
    // download without them, the user is told why nothing is downloaded and
    // offered the product page. Without a download address the product page
    // opens.
    void PBGetUpdate_Action();
    void PBRemindMeLater_Action();
    void PBSkipThisVersion_Action();

    QLabel* TxtINfo = nullptr;
    QLabel* s1 = nullptr;
    QPushButton* PBGetUpdate = nullptr;
    QPushButton* PBRemindMeLater = nullptr;
    cAppIconAnySize* Canvas1 = nullptr;
    QLabel* StaticText1 = nullptr;
    QPushButton* PBSkipThisVersion = nullptr;
    QPlainTextEdit* EditField1 = nullptr;
    QLabel* Label1 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    WNDCheckNew();
    void CreateControls();
    void openProductPage();
    // Says why the update cannot be installed here, offers the product page
    // (opened for the dialog's action button) and closes the window.
    void askDownloadOnline(const QString& why);

    QString pMoreInfo;
    QString pDownloadURL;
    QString pNewVersion;
    QString pSha256;
    QString pSignature;
    qint64 pSize = -1;
};

} // namespace qv
