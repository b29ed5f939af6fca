/*
 * Tags windows with the document they serve and their role, using dynamic properties, and reads
 * those tags back. MarkWorker stores the document as a QPointer, the kind as an int, and the list
 * identifier. The readers give None, null or 0 when a property was never set. sheetsOf finds a
 * window's visible modal child windows; both WorkerShowsSheet and the closing of an editor whose
 * list is deleted rely on it.
 */
#include "compose/DocumentWorkers.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>

namespace qv
{

namespace
{
const char* const kDocument = "qvWorkerDocument";
const char* const kKind = "qvWorkerKind";
const char* const kListID = "qvWorkerListID";
} // namespace

void MarkWorker(QWidget* window, QWidget* document, WorkerKind kind, int32_t listID)
{
    // The document is held as a QPointer, so WorkerDocument yields null once the document is
    // destroyed instead of a dangling pointer.
    window->setProperty(kDocument, QVariant::fromValue(QPointer<QObject>(document)));
    window->setProperty(kKind, static_cast<int>(kind));
    window->setProperty(kListID, listID);
}

WorkerKind WorkerKindOf(const QWidget* window)
{
    const QVariant v = window->property(kKind);
    return v.isValid() ? static_cast<WorkerKind>(v.toInt()) : WorkerKind::None;
}

QWidget* WorkerDocument(const QWidget* window)
{
    const QVariant v = window->property(kDocument);
    if (!v.isValid())
        return nullptr;
    return qobject_cast<QWidget*>(v.value<QPointer<QObject>>().data());
}

// An unmarked window has no such property, and toInt of the invalid QVariant gives 0.
int32_t WorkerListID(const QWidget* window) { return window->property(kListID).toInt(); }

namespace
{
QList<QWidget*> sheetsOf(const QWidget* window)
{
    QList<QWidget*> sheets;
    for (QObject* child : window->children())
        if (auto* d = qobject_cast<QWidget*>(child))
            if (d->isWindow() && d->isVisible() && d->windowModality() != Qt::NonModal)
                sheets << d;
    return sheets;
}
} // namespace

bool WorkerShowsSheet(const QWidget* window) { return !sheetsOf(window).isEmpty(); }

void CloseEditorOfDeletedList(QWidget* editor)
{
    // doNotSave is set before any close, so it is already present whichever of the closes below
    // reaches the editor.
    editor->setProperty("doNotSave", true);
    // A question runs its own event loop below this call: closed now, it
    // returns (as Cancel) once this call is done. A save question's close
    // then goes through; otherwise the close below does.
    for (QWidget* sheet : sheetsOf(editor))
        sheet->close();
    editor->close();
}

QString EditorWaitsExplanation()
{
    return QStringLiteral("The list's editor is waiting for an answer to its question. Deleting the list closes the "
                          "editor, and its unsaved changes are lost.");
}

} // namespace qv
