/*
 * Checks that the caller is on the application's thread, cleans the text and hands it to
 * ShowMessageBox with no second text.
 */
#include "util/ShowMessage.h"

#include "framework/Exceptions.h"
#include "framework/MessageBox.h"

#include <QCoreApplication>
#include <QThread>

namespace qv
{

void ShowMessage(const QString& text, bool apostrophesToQuotes, MessageKind kind)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application instance the thread check is skipped.
    if (app && QThread::currentThread() != app->thread())
        throw ThreadAccessingUIException(QStringLiteral("ShowMessage was called outside the user-interface thread"));

    QString shown = text;
    // NUL characters are removed before the optional apostrophe swap, and the result is passed on.
    shown.remove(QChar(u'\0'));
    if (apostrophesToQuotes)
        shown.replace(u'\'', u'"');
    ShowMessageBox(shown, QString(), kind);
}

} // namespace qv
