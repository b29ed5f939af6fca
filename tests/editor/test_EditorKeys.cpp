/*
 * Checks how Qt key events become the editor's key texts and modifier flags. TextForKey gives
 * navigation and editing keys a fixed one-character text whatever the modifiers, and with control
 * held takes a letter from the key code rather than from Qt's text, so a control character typed
 * by the platform never passes for one of those fixed codes. Modifiers::From turns Qt's modifier
 * flags into the editor's flags.
 */
#include "editor/EditorKeys.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::EditorKey;

TEST(EditorKeys, QtKeysBecomeTheEditorsKeyTexts)
{
    // Return gives 13 but keypad Enter gives 3, Tab keeps its own text, a lone modifier key gives
    // nothing, and a letter with Shift follows the typed case.
    const struct {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        QString expected;
    } cases[] = {
        { Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"), QString(QChar(8)) },
        { Qt::Key_Delete, Qt::AltModifier, QString(), QString(QChar(127)) },
        { Qt::Key_Left, Qt::ShiftModifier, QString(), QString(QChar(28)) },
        { Qt::Key_Right, Qt::NoModifier, QString(), QString(QChar(29)) },
        { Qt::Key_Up, Qt::ControlModifier, QString(), QString(QChar(30)) },
        { Qt::Key_Down, Qt::NoModifier, QString(), QString(QChar(31)) },
        { Qt::Key_Home, Qt::NoModifier, QString(), QString(QChar(1)) },
        { Qt::Key_End, Qt::NoModifier, QString(), QString(QChar(4)) },
        { Qt::Key_PageUp, Qt::NoModifier, QString(), QString(QChar(11)) },
        { Qt::Key_PageDown, Qt::NoModifier, QString(), QString(QChar(12)) },
        { Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), QString(QChar(13)) },
        { Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), QString(QChar(3)) },
        { Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"), QString(QChar(27)) },
        { Qt::Key_F5, Qt::NoModifier, QString(), QString(QChar(16)) },
        { Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), QStringLiteral("\t") },
        { Qt::Key_A, Qt::NoModifier, QStringLiteral("a"), QStringLiteral("a") },
        { Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"), QStringLiteral("A") },
        // Ctrl+D types "\x04" on X11; it must not pass for End.
        { Qt::Key_D, Qt::ControlModifier, QStringLiteral("\x04"), QStringLiteral("d") },
        { Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x1a"), QStringLiteral("Z") },
        { Qt::Key_Shift, Qt::ShiftModifier, QString(), QString() },
        { Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"), QStringLiteral("\u00e9") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextForKey(c.key, c.mods, c.text), c.expected) << "key " << c.key;
}

TEST(EditorKeys, ModifiersOfThisPlatform)
{
    // Qt's Control flag becomes command and Alt becomes option, while Meta maps to control.
    const Modifiers m = Modifiers::From(Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(m.command);
    EXPECT_TRUE(m.option);
    EXPECT_FALSE(m.shift);
    EXPECT_FALSE(m.control);
    EXPECT_TRUE(Modifiers::From(Qt::MetaModifier).control);
}
