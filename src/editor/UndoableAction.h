#pragma once

#include <cstdint>

namespace qv
{

// One recorded edit that can be reversed and made again on its control.
// Actions sharing a non-zero event id are undone and redone as one group.
class UndoableAction
{
public:
    virtual ~UndoableAction() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    int32_t EventID() const { return EventDesc; }
    void setEventID(int32_t id) { EventDesc = id; }

protected:
    int32_t EventDesc = 0;
};

} // namespace qv
