/*
 * Provides the plain document window and the question it asks before closing with unsaved changes.
 * The question is a replaceable function held in a function-local static and shared by every
 * wndMain. Event_CancelClose asks it only when the window is marked modified.
 */
#include "app/wndMain.h"

#include "util/ShowMessage.h"

#include <QMessageBox>
#include <QWidget>

namespace qv
{

namespace
{
wndMain::SaveAnswer askSave(wndMain* w)
{
    QMessageBox box(w);
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Do you want to save changes to \"%1\" before closing?")
                    .arg(QString(w->windowTitle()).remove(QStringLiteral("[*]"))));
    box.setInformativeText(QStringLiteral("If you don't save, your changes will be lost."));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return wndMain::SaveAnswer::Save;
    case QMessageBox::Discard:
        return wndMain::SaveAnswer::DontSave;
    default:
        // Any other result counts as Cancel, so the window stays open.
        return wndMain::SaveAnswer::Cancel;
    }
}

wndMain::SaveQuestion& question()
{
    static wndMain::SaveQuestion q = askSave;
    return q;
}
} // namespace

wndMain::wndMain()
{
    setCentralWidget(new QWidget(this));
    resize(800, 600);
}

void wndMain::ToolbarInitialize() { }

void wndMain::setupControls() { }

void wndMain::LoadSettings()
{
    const FolderItem f = GetWindowFileVRX();
    if (!f.IsNil())
        setWindowTitle(f.DisplayName());
}

wndMain::SaveQuestion wndMain::SetSaveQuestion(SaveQuestion q)
{
    SaveQuestion old = question();
    // A null function restores the default message box rather than leaving no question at all.
    question() = q ? std::move(q) : SaveQuestion(askSave);
    return old;
}

bool wndMain::Event_CancelClose(bool)
{
    if (!GetWindowModifiedVRX())
        return false;
    // Returning true cancels the close; Don't Save lets the close go on and drops the changes.
    switch (question()(this)) {
    case SaveAnswer::DontSave:
        return false;
    case SaveAnswer::Cancel:
        return true;
    case SaveAnswer::Save:
        break;
    }
    // This window holds no document content it could write yet; keeping it
    // open keeps the user's changes.
    ShowMessage(QStringLiteral("The document could not be saved."), false);
    return true;
}

} // namespace qv
