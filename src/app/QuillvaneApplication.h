#pragma once

#include <QApplication>

namespace qv
{

// The program's QApplication. An exception that escapes an event handler
// (any event, timer or queued call) is caught here and handed to the crash
// handler instead of unwinding through the event loop; the event it arose in
// is abandoned. An exception the crash handler declines (one is already
// being handled) is written to standard error and dropped.
class QuillvaneApplication : public QApplication
{
    Q_OBJECT
public:
    QuillvaneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs the event loop; an exception that reaches it outside any event
    // handler goes to the crash handler too, and the loop runs on after
    // Keep Open. Returns the event loop's exit code.
    static int Exec();
};

} // namespace qv
