#include "lists/threadLoadContacts.h"

#include "lists/wndContactListEditor.h"

namespace qv
{

namespace
{
bool has(QStringView field, const QString& text) { return field.contains(text, Qt::CaseInsensitive); }
} // namespace

bool threadLoadContacts::Matches(const wndContactListEditor& editor, int pos, const QString& text, int scope)
{
    const QVBContact& c = *editor.TempContactList->MyContacts()[pos];
    switch (scope) {
    case -5:
        for (int i = 0; i < QVBContact::kCustomFieldCount; ++i)
            if (has(c.CustomFieldValueView(i), text))
                return true;
        return has(c.FirstNameView(), text) || has(c.LastNameView(), text) || has(c.EMailAddressView(), text)
            || has(c.StatusView(), text);
    case -2:
        return has(c.FirstNameView(), text);
    case -1:
        return has(c.LastNameView(), text);
    case -6:
        return has(c.GetContactName(), text);
    case -3:
        return has(c.EMailAddressView(), text);
    case -4:
        return has(c.StatusView(), text);
    default:
        return scope >= 0 && scope < QVBContact::kCustomFieldCount && has(c.CustomFieldValueView(scope), text);
    }
}

CooperativeThread::StepResult threadLoadContacts::Step()
{
    wndContactListEditor* editor = wParent.data();
    if (!editor)
        return StepResult::Done;
    const int count = editor->TempContactList->MyContacts().Count();
    if (!started_) {
        started_ = true;
        indexToShow.clear();
        upper_ = count - 1;
        next_ = 0;
    }
    if (next_ > upper_) {
        Finished = true;
        // The editor shows the last rows and ends the load at its next turn,
        // not a whole wait later.
        editor->tmLoadContacts_.Resume();
        return StepResult::Done;
    }
    const int pos = next_++;
    // Contacts removed meanwhile shorten the list: positions past its end
    // are skipped.
    if (pos < count
        && (SearchString.isEmpty() || Matches(*editor, pos, SearchString, editor->iCurrentSearchProvider))) {
        indexToShow.push_back(pos);
        // Rows found after a quiet spell are shown at the editor's next turn.
        editor->tmLoadContacts_.Resume();
    }
    return StepResult::Continue;
}

} // namespace qv
