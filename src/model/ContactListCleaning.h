#pragma once

#include "model/ContactList.h"

#include <QStringView>
#include <functional>

// The contact list editor's cleaning commands, on a whole list and without a
// window; each answers how many contacts it changed.
namespace qv::ContactListCleaning
{

// Takes blanks, CR, LF and NUL out of every address.
int RemoveWhitespaceFromEMails(ContactList& list);

// Flags "Duplicate E-Mail" (or, byName, "Duplicate Name") every contact
// whose address (or name) an earlier contact has: the first of each keeps
// its status. Letter case is ignored; "Unnamed Contact" is never a name
// duplicate.
int FlagDuplicates(ContactList& list, bool byName);

// Flags "Malformed Address" every contact whose address malformed answers
// true for.
int FlagMalformedAddresses(ContactList& list, const std::function<bool(QStringView address)>& malformed);

} // namespace qv::ContactListCleaning
