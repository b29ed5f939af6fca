/*
 * Two text helpers: a case-insensitive replace-all that copies the text between matches, and a
 * whole-text replacement that goes through the selection unless the field is read-only.
 */
#include "ui/controls/TextReplace.h"

#include <QLineEdit>

namespace qv
{

QString ReplaceAllCaseInsensitive(const QString& text, const QString& find, const QString& replacement)
{
    if (find.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += QStringView(text).mid(from, at - from);
        out += replacement;
        // Resuming after the match keeps a replacement from being searched again: "aa" with find
        // "a" and replacement "ba" gives "baba".
        from = at + find.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

void ReplaceWholeText(QLineEdit* field, const QString& text)
{
    if (field->isReadOnly()) {
        field->setText(text);
        return;
    }
    field->selectAll();
    field->insert(text);
}

} // namespace qv
