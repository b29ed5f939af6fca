#pragma once

#include "framework/CooperativeThread.h"

#include <QPointer>
#include <QString>
#include <deque>

namespace qv
{

class wndContactListEditor;

// Finds the contacts of a contact list editor's working list that match the
// editor's search text and scope, one contact per step, and queues their
// positions for the editor's TmLoadContacts, which turns them into rows. It
// never touches the list box. Clearing wParent (or closing the editor) stops
// it at its next step.
class threadLoadContacts : public CooperativeThread
{
    Q_OBJECT
public:
    using CooperativeThread::CooperativeThread;

    QPointer<wndContactListEditor> wParent;
    // Every contact has been tested.
    bool Finished = false;
    // Positions in the working list's MyContacts of the matching contacts,
    // in ascending order; the editor takes them from the front.
    std::deque<int> indexToShow;
    // Set before the thread runs; matched literally, letter case ignored.
    QString SearchString;

    // True when contact position pos of the editor's list matches text in
    // scope (the editor's iCurrentSearchProvider codes).
    static bool Matches(const wndContactListEditor& editor, int pos, const QString& text, int scope);

protected:
    StepResult Step() override;

private:
    int next_ = 0;
    int upper_ = -1;
    bool started_ = false;
};

} // namespace qv
