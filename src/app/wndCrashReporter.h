#pragma once

#include "ui/base/WindowVRX.h"

#include <QByteArray>
#include <QLabel>

class QPushButton;
class QTabWidget;

namespace qv
{

class AlertCanvas;
class ApplicationIconCanvas;
class HTTPSocketVRX;
class InternetHeaders;
class ProgressWheel;
class TextAreaUndo;
class TextFieldUndo;

// The crash report form. The first tab takes the user's name, e-mail address
// and what they were doing; the second shows the crash log, which the crash
// handler writes into txtCrashReport before showing the window modally.
// "Submit Report" sends everything to the crash-report server (see
// CrashReport.h) and closes the window once the server accepted it;
// "Dismiss", Escape, Ctrl+. and File > Close close it without sending.
// Closing abandons a report under way: no reply or error of it is shown.
// Nothing of the form is saved. Deleted when it closes.
class wndCrashReporter : public WindowVRX
{
    Q_OBJECT
public:
    // A member of the label array lblSmallBoldInfo, told apart by Index.
    class lblSmallBoldInfoLabel : public QLabel
    {
    public:
        lblSmallBoldInfoLabel(int index, const QString& text);
        int Index() const { return index_; }

    private:
        int index_;
    };

    wndCrashReporter();

    ApplicationIconCanvas* cvsAppIcon() const;
    HTTPSocketVRX* sktReport() const { return sktReport_; }
    QLabel* lblBigBoldInfo() const;
    QLabel* lblSmallInfo() const;
    QTabWidget* tabCrashReporter() const;
    lblSmallBoldInfoLabel* lblSmallBoldInfo(int index) const;
    TextFieldUndo* txtName() const;
    TextFieldUndo* txtEMail() const;
    TextAreaUndo* txtActivity() const;
    TextAreaUndo* txtCrashReport() const;
    AlertCanvas* cvsAlert() const;
    QLabel* lblSmallBlueInfo1() const;
    QPushButton* btnQuit() const;
    ProgressWheel* arwBusy() const;
    QPushButton* btnSubmitReport() const;

    void btnQuit_Action();
    void btnSubmitReport_Action();
    void sktReport_PageReceived(
        const QString& url, int status, const InternetHeaders& headers, const QByteArray& content);
    void sktReport_Error(int code);

protected:
    void Event_Close() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    HTTPSocketVRX* sktReport_ = nullptr;
};

} // namespace qv
