#include "app/GuiMessageBox.h"

#include "framework/MessageBox.h"

#include <QApplication>
#include <QMessageBox>

namespace qv
{

QMessageBox::Icon IconFor(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Caution:
        return QMessageBox::Warning;
    case MessageKind::Stop:
        return QMessageBox::Critical;
    case MessageKind::Note:
        break;
    }
    return QMessageBox::Information;
}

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
