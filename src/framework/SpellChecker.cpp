/*
 * Finds hunspell dictionaries in a list of folders, wraps one in a checker that caches answers per
 * word, and splits text into the words worth checking. ForUser keeps the first checker it gets in
 * a process-wide registry until SetSearchPaths clears it. Misspellings runs SpellWords over a
 * range and asks IsCorrect for each word. IsCorrect answers from the ignore set, then the cache,
 * then the dictionary, in the dictionary's own encoding.
 */
#include "framework/SpellChecker.h"

#include "framework/TextConverter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <hunspell.hxx>

namespace qv
{

namespace
{

// Process-wide state behind the static members: paths counts only while pathsSet is true, and
// userLooked stays set after a search that found nothing, so ForUser does not search again.
struct Registry {
    QStringList paths;
    bool pathsSet = false;
    std::shared_ptr<SpellChecker> user;
    bool userLooked = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// A word cache past this size starts again (a long session typing many
// distinct words must not grow without bound).
constexpr qsizetype kCacheLimit = 100000;

bool isWordChar(QChar c) { return c.isLetter() || c.isMark(); }
bool isApostrophe(QChar c) { return c == QLatin1Char('\'') || c == QChar(0x2019); }
bool blocksWord(QChar c) { return c.isDigit() || c == QLatin1Char('_') || c == QLatin1Char('@'); }

// An address or a link: not words.
bool isAddressOrLink(QStringView chunk)
{
    return chunk.contains(QLatin1Char('@')) || chunk.contains(QLatin1String("://"))
        || chunk.startsWith(QLatin1String("www."), Qt::CaseInsensitive);
}

// How far SpellWords reaches outside the range for a chunk, back to its start and forward to its
// end; a longer run of non-space is cut there.
constexpr qsizetype kLookAround = 512;

// The first folder holding both files wins, so an earlier search path, such as one from DICPATH,
// takes precedence over the system folders.
bool findDictionary(const QString& language, QString* aff, QString* dic)
{
    for (const QString& folder : SpellChecker::SearchPaths()) {
        const QDir d(folder);
        const QString a = d.filePath(language + QStringLiteral(".aff"));
        const QString w = d.filePath(language + QStringLiteral(".dic"));
        if (QFileInfo(a).isFile() && QFileInfo(w).isFile()) {
            *aff = a;
            *dic = w;
            return true;
        }
    }
    return false;
}

// The installed dictionary for a language without a region ("de" -> "de_DE").
QString regionalDictionary(const QString& language)
{
    for (const QString& folder : SpellChecker::SearchPaths()) {
        const QStringList found
            = QDir(folder).entryList({ language + QStringLiteral("_*.aff") }, QDir::Files, QDir::Name);
        // Entries come sorted by name, so "de" gives the alphabetically first match; chopped(4)
        // drops ".aff".
        if (!found.isEmpty())
            return found.first().chopped(4);
    }
    return QString();
}

} // namespace

// Only a non-UTF-8 dictionary gets a converter; without one, encode and decode pass words through
// as UTF-8.
SpellChecker::SpellChecker(const QString& language, std::unique_ptr<Hunspell> hunspell)
    : language_(language)
    , hunspell_(std::move(hunspell))
{
    const QString encoding = QString::fromStdString(hunspell_->get_dict_encoding());
    if (encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
        converter_ = std::make_unique<TextConverter>(encoding);
}

SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::SearchPaths()
{
    Registry& r = registry();
    if (r.pathsSet)
        return r.paths;
    // Without set paths the list is built afresh on each call, so DICPATH is read again every
    // time.
    QStringList paths;
    for (const QString& p : qEnvironmentVariable("DICPATH").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        paths << p;
    paths << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell")
          << QStringLiteral("/usr/share/myspell/dicts");
    return paths;
}

void SpellChecker::SetSearchPaths(const QStringList& folders)
{
    Registry& r = registry();
    r.paths = folders;
    // An empty list brings back the default folders rather than searching nowhere.
    r.pathsSet = !folders.isEmpty();
    r.user.reset();
    r.userLooked = false;
}

std::shared_ptr<SpellChecker> SpellChecker::ForLanguage(const QString& language)
{
    QString aff, dic;
    if (language.isEmpty() || !findDictionary(language, &aff, &dic))
        return nullptr;
    auto h = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(), QFile::encodeName(dic).constData());
    return std::shared_ptr<SpellChecker>(new SpellChecker(language, std::move(h)));
}

std::shared_ptr<SpellChecker> SpellChecker::ForUser()
{
    Registry& r = registry();
    if (r.userLooked)
        return r.user;
    r.userLooked = true;
    QStringList candidates;
    // Each language is tried as given and, when it has no region, as its first installed regional
    // variant; regionalDictionary may give an empty name, which ForLanguage turns down. US English
    // is the last resort.
    for (QString l : QLocale::system().uiLanguages()) {
        l.replace(QLatin1Char('-'), QLatin1Char('_'));
        candidates << l;
        if (!l.contains(QLatin1Char('_')))
            candidates << regionalDictionary(l);
    }
    candidates << QStringLiteral("en_US");
    for (const QString& language : candidates)
        if ((r.user = ForLanguage(language)))
            break;
    return r.user;
}

std::string SpellChecker::encode(const QString& word) const
{
    if (!converter_)
        return word.toStdString();
    TextConverter::Report report;
    const QByteArray bytes = converter_->FromUnicode(word, &report);
    // An empty result marks a word the encoding cannot hold (or an empty word); IsCorrect then
    // accepts it and Suggestions gives none.
    return report.ok() ? bytes.toStdString() : std::string();
}

QString SpellChecker::decode(const std::string& bytes) const
{
    if (!converter_)
        return QString::fromStdString(bytes);
    return converter_->ToUnicode(QByteArray::fromStdString(bytes));
}

bool SpellChecker::IsCorrect(const QString& word)
{
    if (ignored_.contains(word))
        return true;
    if (auto it = known_.constFind(word); it != known_.constEnd())
        return *it;
    const std::string bytes = encode(word);
    // A word the dictionary's encoding cannot hold is not its to judge.
    const bool ok = bytes.empty() || hunspell_->spell(bytes);
    // The whole cache is dropped at the limit, not trimmed; later answers are simply looked up
    // again.
    if (known_.size() >= kCacheLimit)
        known_.clear();
    known_.insert(word, ok);
    return ok;
}

QStringList SpellChecker::Suggestions(const QString& word, int max)
{
    QStringList out;
    const std::string bytes = encode(word);
    if (bytes.empty())
        return out;
    for (const std::string& s : hunspell_->suggest(bytes)) {
        if (out.size() >= max)
            break;
        out << decode(s);
    }
    return out;
}

void SpellChecker::Ignore(const QString& word) { ignored_.insert(word); }

std::vector<SpellRange> SpellChecker::Misspellings(QStringView text, qsizetype from, qsizetype to)
{
    std::vector<SpellRange> out;
    for (const SpellRange& w : SpellWords(text, from, to)) {
        ++examined_;
        if (!IsCorrect(text.mid(w.start, w.length).toString()))
            out.push_back(w);
    }
    return out;
}

std::vector<SpellRange> SpellWords(QStringView text, qsizetype from, qsizetype to)
{
    std::vector<SpellRange> out;
    const qsizetype n = text.size();
    from = std::clamp<qsizetype>(from, 0, n);
    to = std::clamp<qsizetype>(to, from, n);
    // Start at the beginning of the chunk (run of non-space) holding from,
    // within reach: a word cut by the range is checked whole.
    qsizetype i = from;
    // Example: in "hello world" with from 8 and to 9, i walks back from 8 to 6, the start of
    // "world", which is then taken whole as {6, 5} because it ends after from and starts before
    // to.
    const qsizetype floor = std::max<qsizetype>(0, from - kLookAround);
    while (i > floor && !text[i - 1].isSpace())
        --i;
    while (i < to) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        qsizetype ce = i;
        const qsizetype ceiling = std::min(n, i + kLookAround);
        while (ce < ceiling && !text[ce].isSpace())
            ++ce;
        if (isAddressOrLink(text.sliced(i, ce - i))) {
            i = ce;
            continue;
        }
        qsizetype j = i;
        while (j < ce) {
            // Example: for "[--First Name--]" at j, "--]" is found 10 units after the opening, so
            // j moves 16 on, past the tag; a tag may run past the chunk's end at its inner space,
            // which the max below allows for.
            if (text.sliced(j).startsWith(QLatin1String("[--"))) {
                // A merge tag may hold spaces ("[--First Name--]").
                const qsizetype close
                    = text.sliced(j + 3, std::min<qsizetype>(n - j - 3, 200)).indexOf(QLatin1String("--]"));
                if (close >= 0) {
                    j += 3 + close + 3;
                    continue;
                }
            }
            if (!isWordChar(text[j])) {
                ++j;
                continue;
            }
            const qsizetype start = j;
            qsizetype k = j + 1;
            // An apostrophe stays inside a word only between two letters ("don't"), so a trailing
            // quote is not taken in.
            while (k < n && (isWordChar(text[k]) || (isApostrophe(text[k]) && k + 1 < n && isWordChar(text[k + 1]))))
                ++k;
            j = k;
            const QChar before = start > 0 ? text[start - 1] : QChar();
            const QChar after = k < n ? text[k] : QChar();
            if (k - start < 2 || blocksWord(before) || blocksWord(after))
                continue;
            // HTML: "<b", "</b", "&amp", "href=".
            if (before == QLatin1Char('<') || before == QLatin1Char('&') || after == QLatin1Char('=')
                || (before == QLatin1Char('/') && start > 1 && text[start - 2] == QLatin1Char('<')))
                continue;
            if (k > from && start < to)
                out.push_back({ start, k - start });
        }
        i = std::max(j, ce);
    }
    return out;
}

} // namespace qv
