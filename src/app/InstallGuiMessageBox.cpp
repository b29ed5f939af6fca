/*
 * Installs a sink that turns each message-box request into a modal Qt box. The box is parented to
 * the active window and offers only an OK button.
 */
#include "app/InstallGuiMessageBox.h"

#include "app/GuiMessageBox.h"
#include "framework/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace qv
{

void InstallGuiMessageBox()
{
    SetMessageBoxSink([](const MessageBoxRequest& r) {
        QMessageBox box(QApplication::activeWindow());
        box.setIcon(IconFor(r.kind));
        box.setText(r.message);
        box.setInformativeText(r.explanation);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
    });
}

} // namespace qv
