/*
 * Decides which account the password field's text belongs to, using account_, typed_ and
 * lookupDue_. Account edits clear the field and start the one-shot timer, and showStoredPassword
 * reads the keyring only when a look-up is due and nothing was typed.
 */
#include "ui/controls/AccountPassword.h"

#include "settings/SecretStore.h"
#include "ui/controls/TextFieldUndo.h"

namespace qv
{

AccountPassword::AccountPassword(TextFieldUndo* field, std::function<QString()> accountKey, QObject* parent)
    : QObject(parent)
    , field_(field)
    , accountKey_(std::move(accountKey))
{
    lookup_.setSingleShot(true);
    lookup_.setInterval(kLookupDelayMs);
    connect(&lookup_, &QTimer::timeout, this, [this] { showStoredPassword(); });
    // Text the keeper sets itself goes through show, whose showing_ flag keeps it from counting as
    // typing.
    connect(field_, &TextFieldUndo::TextChange, this, [this] { passwordTyped(); });
}

void AccountPassword::Reset()
{
    lookup_.stop();
    lookupDue_ = false;
    typed_ = false;
    account_ = accountKey_();
}

void AccountPassword::passwordTyped()
{
    if (showing_)
        return;
    typed_ = true;
    lookupDue_ = false;
    lookup_.stop();
}

void AccountPassword::AccountEdited()
{
    // A typed password stays with the account being set up, and an edit that leaves the key as it
    // was changes nothing.
    if (typed_ || accountKey_() == account_)
        return;
    // Another account's password is neither shown nor used for this one.
    // The keyring is asked once the typing has paused, not for every
    // character typed.
    account_.clear();
    lookupDue_ = true;
    lookup_.start();
    show(QString());
}

void AccountPassword::AccountChosen()
{
    typed_ = false;
    account_.clear();
    lookupDue_ = true;
    showStoredPassword();
}

void AccountPassword::Settle()
{
    showStoredPassword();
    if (typed_) {
        typed_ = false;
        account_ = accountKey_();
    }
}

// Reached from the timer and from Settle, it reads the keyring at most once for each due flag and
// never replaces typed text.
void AccountPassword::showStoredPassword()
{
    lookup_.stop();
    if (typed_ || !lookupDue_)
        return;
    lookupDue_ = false;
    account_ = accountKey_();
    // An empty key, or a key with nothing stored, leaves the field empty.
    show(account_.isEmpty() ? QString() : SecretStore::Instance().Read(account_).value_or(QString()));
}

void AccountPassword::show(const QString& password)
{
    if (field_->text() == password)
        return;
    showing_ = true;
    field_->setText(password);
    showing_ = false;
}

} // namespace qv
