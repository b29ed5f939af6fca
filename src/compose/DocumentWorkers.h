#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

namespace qv
{

// The windows that work for one document window: its local list editors,
// its sender and its compose dialogs. Such a window is marked when it is
// opened for the document; the document finds its workers by walking the
// open windows, as the close, revert and send commands need.
enum class WorkerKind { None, ContactListEditor, VariableListEditor, Sender, ComposeDialog };

// Marks window as working for document (a list editor with the identifier
// of its list).
void MarkWorker(QWidget* window, QWidget* document, WorkerKind kind, int32_t listID = 0);
WorkerKind WorkerKindOf(const QWidget* window);
QWidget* WorkerDocument(const QWidget* window);
int32_t WorkerListID(const QWidget* window);
// True while the window shows a sheet or a modal question of its own.
bool WorkerShowsSheet(const QWidget* window);

// Closes a list editor whose list is being deleted, without its save
// question: its unsaved changes go with the list. A question it shows is
// answered Cancel first, and the editor closes as soon as that question has
// returned.
void CloseEditorOfDeletedList(QWidget* editor);
// What a deletion adds to its question when an editor of the list waits for
// the answer to a question of its own (WorkerShowsSheet): the deletion asks
// first, whatever key the user held.
QString EditorWaitsExplanation();

} // namespace qv
