#pragma once

#include <QString>
#include <Qt>

namespace qv
{

// The editor's key texts: a typed key is its text; an editing or navigation
// key is one control character, coded as the editor's key dispatch expects.
namespace EditorKey
{
constexpr char16_t kHome = 1;
constexpr char16_t kEnter = 3;
constexpr char16_t kEnd = 4;
constexpr char16_t kBackspace = 8;
constexpr char16_t kTab = 9;
constexpr char16_t kPageUp = 11;
constexpr char16_t kPageDown = 12;
constexpr char16_t kReturn = 13;
constexpr char16_t kFunctionKey = 16;
constexpr char16_t kEscape = 27;
constexpr char16_t kLeft = 28;
constexpr char16_t kRight = 29;
constexpr char16_t kUp = 30;
constexpr char16_t kDown = 31;
constexpr char16_t kDeleteForward = 127;

// The modifier keys of a key press. On this platform the Command key is Ctrl,
// Option is Alt, and the Control key is the Meta (Super) key.
struct Modifiers {
    bool shift = false;
    bool option = false;
    bool command = false;
    bool control = false;
    static Modifiers From(Qt::KeyboardModifiers m);
};

// The key text of a Qt key press: the control character of an editing or
// navigation key, else the text the key types. Empty for keys that type
// nothing (a modifier key alone, a dead key). A control character that the
// platform puts in the text of a Ctrl+letter press is replaced by the letter,
// so such a press never passes for an editing key.
QString TextForKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);

} // namespace EditorKey

} // namespace qv
