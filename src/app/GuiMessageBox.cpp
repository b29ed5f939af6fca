/*
 * Maps the framework's message kinds to Qt's standard icons. Note, and any value outside the enum,
 * falls through to Information.
 */
#include "app/GuiMessageBox.h"

#include "framework/MessageBox.h"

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

} // namespace qv
