#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

namespace qv
{

class TextFieldUndo;

// Keeps the password field of an account form (the SMTP account of the
// preferences and of a document's send settings) with the account it
// belongs to: its server, port and user name.
//
// A password is never shown, sent or saved for another account. When the
// form's server, port or user changes, the password shown goes at once, and
// once the typing pauses (kLookupDelayMs) the new account's own password
// from the keyring is shown, or none. Choosing an account from a list shows
// its own password at once, whatever was typed.
//
// A password the user types while setting the account up goes with the
// account as the user finishes it (server, port and user may be typed in
// any order) until it is used: Settle, called before the form's values are
// sent, saved or the window closes, makes it the account's own, and a later
// change of account takes it away like any other.
//
// The form calls Reset after filling its fields (a load, the window's
// opening), AccountEdited from the change handlers of its server, port and
// user (not while it fills them), AccountChosen after filling port and user
// from a chosen account. The keeper watches the password field for typing
// and sets the field's text itself: the field's own change handler then
// stores what it shows, as for typing. The field and the keeper belong to
// the same window.
class AccountPassword : public QObject
{
    Q_OBJECT
public:
    // accountKey gives the keyring key of the account the form names now,
    // or an empty text when it names none (no server and no user).
    AccountPassword(TextFieldUndo* field, std::function<QString()> accountKey, QObject* parent = nullptr);

    // The form was filled: the password it shows is the named account's.
    void Reset();
    // The user changed the server, the port or the user name.
    void AccountEdited();
    // The user chose an account from a list (its fields are filled).
    void AccountChosen();
    // The form's values are about to be used: a pending look-up is made now,
    // and a typed password becomes the account's own.
    void Settle();

    // The pause in typing after which the account's password is looked up.
    static constexpr int kLookupDelayMs = 400;

private:
    void passwordTyped();
    void showStoredPassword();
    void show(const QString& password);

    TextFieldUndo* field_;
    std::function<QString()> accountKey_;
    // The account the password shown belongs to; empty while the field
    // shows none of its own (cleared, the look-up still to come).
    QString account_;
    bool typed_ = false;
    bool lookupDue_ = false;
    bool showing_ = false;
    QTimer lookup_;
};

} // namespace qv
