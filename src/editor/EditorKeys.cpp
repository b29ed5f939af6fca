/*
 * Turns Qt key events into the editor's key texts. Modifiers maps Qt's flags to the editor's four
 * modifier names. TextForKey gives each editing or navigation key its one control character and
 * keeps typed text as it is. It replaces the control character of a Ctrl+letter press with the
 * letter itself.
 */
#include "editor/EditorKeys.h"

namespace qv::EditorKey
{

Modifiers Modifiers::From(Qt::KeyboardModifiers m)
{
    Modifiers out;
    out.shift = m.testFlag(Qt::ShiftModifier);
    out.option = m.testFlag(Qt::AltModifier);
    out.command = m.testFlag(Qt::ControlModifier);
    out.control = m.testFlag(Qt::MetaModifier);
    return out;
}

QString TextForKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    const auto one = [](char16_t c) { return QString(QChar(c)); };
    switch (qtKey) {
    case Qt::Key_Backspace:
        return one(kBackspace);
    case Qt::Key_Delete:
        return one(kDeleteForward);
    case Qt::Key_Left:
        return one(kLeft);
    case Qt::Key_Right:
        return one(kRight);
    case Qt::Key_Up:
        return one(kUp);
    case Qt::Key_Down:
        return one(kDown);
    case Qt::Key_Home:
        return one(kHome);
    case Qt::Key_End:
        return one(kEnd);
    case Qt::Key_PageUp:
        return one(kPageUp);
    case Qt::Key_PageDown:
        return one(kPageDown);
    case Qt::Key_Return:
        return one(kReturn);
    case Qt::Key_Enter:
        return one(kEnter);
    case Qt::Key_Escape:
        return one(kEscape);
    case Qt::Key_Tab:
    // Backtab (Shift+Tab) gives the same tab character as Tab.
    case Qt::Key_Backtab:
        return one(kTab);
    case Qt::Key_Insert:
    case Qt::Key_Help:
        return one(kFunctionKey);
    default:
        break;
    }
    // The function keys form one range of Qt key codes, so they are tested after the switch.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return one(kFunctionKey);
    if (text.isEmpty())
        return QString();
    const char16_t first = text.front().unicode();
    if (first < 0x20 || first == 0x7F) {
        // Ctrl+letter and the like: the platform gives a control character.
        if (qtKey >= 0x20 && qtKey <= 0x7E) {
            QChar c(static_cast<char16_t>(qtKey));
            return QString(modifiers.testFlag(Qt::ShiftModifier) ? c.toUpper() : c.toLower());
        }
        // A control character from any other key types nothing.
        return QString();
    }
    return text;
}

} // namespace qv::EditorKey
