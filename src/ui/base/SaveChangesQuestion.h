#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace qv
{

enum class SaveChangesAnswer { Save, DontSave, Cancel };

// Asks, in a sheet on `parent`, whether to save the changes to `what` ("this
// document", "this list") before closing; Save is the default button. While
// the question shows, `shown` (when given) points at it, so that the caller
// can close it from elsewhere.
SaveChangesAnswer AskSaveChanges(
    QWidget* parent, const QString& what, const QString& title = {}, QPointer<QWidget>* shown = nullptr);

} // namespace qv
