/*
 * Keeps one process-wide table of translated texts. The table is filled on the first lookup and
 * replaced whenever LoadLocalizedTable is called. loadFor picks the language from the argument,
 * then QV_LANGUAGE, then the system locale, and reads key-tab-text lines from the matching strings
 * file. LocalizedText returns the table's text for a key, or the caller's English when the table
 * has none.
 */
#include "framework/Localized.h"

#include "framework/Resources.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTextStream>

namespace qv {

namespace {

struct Table {
    bool loaded = false;
    QHash<QString, QString> entries;
};

Table& table()
{
    static Table t;
    return t;
}

QString unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar c = s[++i];
            // Any other escaped character stands for itself, so "\\" gives one backslash; a lone
            // backslash at the end is kept as is.
            out += c == u'n' ? QChar(u'\n') : c == u't' ? QChar(u'\t') : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

void loadFor(const QString& language)
{
    Table& t = table();
    t.entries.clear();
    // Set before any early return, so a missing file or an English locale is not retried on every
    // lookup.
    t.loaded = true;
    QString lang = language;
    if (lang.isEmpty())
        lang = qEnvironmentVariable("QV_LANGUAGE");
    if (lang.isEmpty())
        lang = QLocale::system().name().section(u'_', 0, 0);
    if (lang.isEmpty() || lang == u"en" || lang == u"C")
        return;
    const QString path = ResourcePath(QStringLiteral("strings/") + lang + QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype tab = line.indexOf(u'\t');
        // Lines with no tab, a tab first (an empty key), or a leading # are skipped; a repeated
        // key keeps its last text.
        if (tab <= 0 || line.startsWith(u'#'))
            continue;
        t.entries.insert(line.left(tab), unescape(line.mid(tab + 1)));
    }
}

} // namespace

QString LocalizedText(const QString& key, const QString& english)
{
    Table& t = table();
    if (!t.loaded)
        loadFor(QString());
    const auto it = t.entries.constFind(key);
    return it == t.entries.constEnd() ? english : it.value();
}

QString LocalizedText(const char* key, const char* english)
{
    return LocalizedText(QString::fromUtf8(key), QString::fromUtf8(english));
}

void LoadLocalizedTable(const QString& language)
{
    loadFor(language);
}

} // namespace qv
