/*
 * Drives the caret blink: a repeating 500 ms timer whose timeouts ask the editor, while it lives,
 * for a blink repaint.
 */
#include "editor/gui/CaretBlinker.h"

#include "editor/gui/CustomEditField.h"

namespace qv
{

CaretBlinker::CaretBlinker(CustomEditField& editor)
    : editor_(&editor)
{
    setInterval(500);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &CaretBlinker::blink);
    start();
}

void CaretBlinker::Reset()
{
    // start() on a running timer restarts its interval.
    if (isActive())
        start();
}

void CaretBlinker::setBlinking(bool on)
{
    if (on && !isActive())
        start();
    else if (!on)
        stop();
}

void CaretBlinker::blink()
{
    if (CustomEditField* editor = owner())
        editor->Redraw(true);
}

} // namespace qv
