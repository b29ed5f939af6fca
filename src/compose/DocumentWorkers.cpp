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

int32_t WorkerListID(const QWidget* window) { return window->property(kListID).toInt(); }

bool WorkerShowsSheet(const QWidget* window)
{
    for (QObject* child : window->children())
        if (auto* d = qobject_cast<QWidget*>(child))
            if (d->isWindow() && d->isVisible() && d->windowModality() != Qt::NonModal)
                return true;
    return false;
}

} // namespace qv
