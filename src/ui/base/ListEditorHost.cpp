/*
 * Keeps one installed opener per kind of editor window in a process-wide table, and opens through
 * it or, when none is installed, shows a message instead. It also counts the imports running into
 * an editor and tracks the windows an editor owns so that it can close them. The table starts
 * empty; the Set functions fill it, and ResetListEditorWindowOpeners empties it again.
 */
#include "ui/base/ListEditorHost.h"

#include "ui/base/WindowVRX.h"
#include "util/ShowMessage.h"

#include <array>

namespace qv
{

namespace
{
// The enum's order is the index into both openers() and kMissingWindow, and KindCount sizes both,
// so a new kind needs its message at the same place in kMissingWindow.
enum OpenerKind {
    ContactImport,
    ContactExport,
    MailboxChecker,
    SubscribePage,
    VariableImport,
    VariableExport,
    KindCount
};

std::array<ListEditorWindowOpener, KindCount>& openers()
{
    // A function-local static, built on the first call; each slot starts as an empty
    // std::function.
    static std::array<ListEditorWindowOpener, KindCount> table;
    return table;
}

// What the user is told when a window is not built into this program.
const char* const kMissingWindow[KindCount] = {
    "The import window is not available in this version of Quillvane yet. Nothing was imported.",
    "The export window is not available in this version of Quillvane yet. Nothing was exported.",
    "The Bounce & Unsubscribe Checker is not available in this version of Quillvane yet. No mailbox was checked.",
    "The subscription page publisher is not available in this version of Quillvane yet. Nothing was published.",
    "The import window is not available in this version of Quillvane yet. Nothing was imported.",
    "The export window is not available in this version of Quillvane yet. Nothing was exported.",
};

bool open(OpenerKind kind, ListEditorHost& editor)
{
    // An empty std::function converts to false, so a kind whose Set function was never called, or
    // was cleared by a reset, falls through to the message.
    if (const ListEditorWindowOpener& opener = openers()[kind]) {
        opener(editor);
        return true;
    }
    ShowMessage(QString::fromLatin1(kMissingWindow[kind]));
    return false;
}
} // namespace

// The editor's window is held as a QPointer, so the destructor can tell whether the editor still
// exists when the import ends.
ListEditorHost::ImportRunning::ImportRunning(ListEditorHost& editor)
    : window_(editor.EditorWindow())
    , editor_(&editor)
{
    ++editor_->importsRunning_;
}

ListEditorHost::ImportRunning::~ImportRunning()
{
    // When the editor window was deleted meanwhile, editor_ is not touched at all, and the count
    // is not decremented.
    if (window_)
        --editor_->importsRunning_;
}

void ListEditorHost::AddOwnedWindow(QWidget* window)
{
    if (window && !ownedWindows_.contains(window))
        ownedWindows_.append(window);
}

QList<QWidget*> ListEditorHost::OwnedWindows() const
{
    QList<QWidget*> open;
    for (const QPointer<QWidget>& w : ownedWindows_)
        if (w)
            open.append(w);
    return open;
}

bool ListEditorHost::CloseOwnedWindows()
{
    bool allClosed = true;
    const QList<QWidget*> windows = OwnedWindows();
    // Walks backwards, so the last registered window is closed first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QPointer<QWidget> w(*it);
        // close() may delete the window (for example one set to delete on close), so the QPointer
        // is checked again before isVisible; a window that refuses and stays shown, such as one
        // whose import is running, makes the result false.
        if (w->isVisible() && !w->close() && w && w->isVisible())
            allClosed = false;
    }
    // Drops deleted and hidden windows from the list; any that refused to close stay registered.
    ownedWindows_.removeIf([](const QPointer<QWidget>& w) { return w.isNull() || !w->isVisible(); });
    return allClosed;
}

void SetContactImportOpener(ListEditorWindowOpener opener) { openers()[ContactImport] = std::move(opener); }
void SetContactExportOpener(ListEditorWindowOpener opener) { openers()[ContactExport] = std::move(opener); }
void SetMailboxCheckerOpener(ListEditorWindowOpener opener) { openers()[MailboxChecker] = std::move(opener); }
void SetSubscribePageOpener(ListEditorWindowOpener opener) { openers()[SubscribePage] = std::move(opener); }
void SetVariableImportOpener(ListEditorWindowOpener opener) { openers()[VariableImport] = std::move(opener); }
void SetVariableExportOpener(ListEditorWindowOpener opener) { openers()[VariableExport] = std::move(opener); }

bool OpenContactImport(ListEditorHost& editor) { return open(ContactImport, editor); }
bool OpenContactExport(ListEditorHost& editor) { return open(ContactExport, editor); }
bool OpenMailboxChecker(ListEditorHost& editor) { return open(MailboxChecker, editor); }
bool OpenSubscribePage(ListEditorHost& editor) { return open(SubscribePage, editor); }
bool OpenVariableImport(ListEditorHost& editor) { return open(VariableImport, editor); }
bool OpenVariableExport(ListEditorHost& editor) { return open(VariableExport, editor); }

// Assigning {} resets every slot to an empty function.
void ResetListEditorWindowOpeners() { openers() = {}; }

} // namespace qv
