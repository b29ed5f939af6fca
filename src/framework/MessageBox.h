#pragma once

#include <QString>
#include <functional>

namespace qv {

// The one message-box routine. Below the windows nothing shows a dialog
// itself: everything goes through ShowMessageBox, which hands the message to
// the installed sink. The application installs a sink that shows a modal
// dialog; tests install a sink that records what would have been shown.
//
// message is the bold first line, explanation the smaller text below
// (either may be empty). kind chooses the icon: a note (plain information,
// the usual kind), a caution, or a stop for a failure.
enum class MessageKind { Note, Caution, Stop };

struct MessageBoxRequest {
    QString message;
    QString explanation;
    MessageKind kind = MessageKind::Note;
};

using MessageBoxSink = std::function<void(const MessageBoxRequest&)>;

void ShowMessageBox(const QString& message, const QString& explanation = QString(),
                    MessageKind kind = MessageKind::Note);

// Installs sink and returns the one it replaces. With no sink installed the
// message is written to standard error.
MessageBoxSink SetMessageBoxSink(MessageBoxSink sink);

} // namespace qv
