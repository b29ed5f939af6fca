/*
 * Routes every message box through one process-wide sink function. With no sink installed, the
 * message and explanation go to standard error as two lines. SetMessageBoxSink swaps the sink and
 * hands back the previous one.
 */
#include "framework/MessageBox.h"

#include <cstdio>

namespace qv {

namespace {
MessageBoxSink& currentSink()
{
    static MessageBoxSink sink;
    return sink;
}
} // namespace

void ShowMessageBox(const QString& message, const QString& explanation, MessageKind kind)
{
    const MessageBoxSink& sink = currentSink();
    if (sink) {
        sink(MessageBoxRequest{message, explanation, kind});
        return;
    }
    std::fprintf(stderr, "%s\n%s\n", qPrintable(message), qPrintable(explanation));
}

MessageBoxSink SetMessageBoxSink(MessageBoxSink sink)
{
    MessageBoxSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

} // namespace qv
