#pragma once

#include "model/ContactList.h"

namespace qv
{

// What the addressing and send-settings panels need of the document window
// that places them (wndMain implements it; tests give their own). The window
// links itself to each panel before it fills the panels from a document.
class PanelHost
{
public:
    virtual ~PanelHost() = default;

    // True while the window fills its controls itself (assigningValues):
    // the panels' edit handlers then leave the modified mark alone.
    virtual bool IsAssigningValues() const = 0;
    // Sets the window's modified mark (SetWindowModifiedVRX with true).
    virtual void MarkDocumentModified() = 0;

    // Opens the list chooser for the sender list (kind 1) of the document.
    // The window's default does nothing.
    virtual void ChooseSenderList() { }

    // The document's recipient list as its reference names it, resolved
    // without marking any contact (PrepareList with "Contacts" and the
    // window's txtHeaderTo); null when it names none, or no usable list, after
    // the window told the user why.
    virtual ContactListRef RecipientList() { return {}; }
    // The send button: the window's checks before a mailing (SendMessages).
    virtual void SendMessages() { }
};

} // namespace qv
