/*
 * Keeps the fixed table of encoding captions offered for text import, with the iconv name for
 * each. All builds the full list once, on its first call: the primary rows, the last of them
 * followed by a menu separator, then the others. Available narrows that list to rows that have a
 * converter name which TextConverter recognises at run time. SystemIconvName turns the empty name
 * of "System Default" into the locale's character set. DelimitedText::Decode uses SystemIconvName
 * when it is given no name.
 */
#include "transfer/ImportEncodings.h"

#include "framework/TextConverter.h"

#include <langinfo.h>

namespace qv
{

namespace
{

// One table line; both pointers refer to string literals, which live for the whole program.
struct Row {
    const char* caption;
    const char* iconv; // nullptr: the C library has no converter for it
};

// Mac OS script encodings other than Roman, Central European, Cyrillic and
// Icelandic have no iconv converter in the C library; they are left out.
const Row kPrimary[] = {
    { "System Default", "" },
    { "ASCII", "ASCII" },
    { "Chinese Simplified (Mac OS)", "EUC-CN" },
    { "Chinese Traditional (Mac OS)", "BIG5" },
    { "Japanese (Mac OS)", "SHIFT_JIS" },
    { "Japanese (Shift JIS)", "SHIFT_JIS" },
    { "Korean (Mac OS)", "EUC-KR" },
    { "Unicode (UTF-16)", "UTF-16" },
    { "Unicode (UTF-8)", "UTF-8" },
    { "Western (Mac OS Roman)", "MACINTOSH" },
    { "Western (Windows Latin 1)", "CP1252" },
};

// Rows with no converter are kept so All lists them, marked unavailable. Several captions share an
// iconv name (CP1252, SHIFT_JIS), so only the caption tells the rows apart.
const Row kOthers[] = {
    { "ANSI (Windows)", "CP1252" },
    { "Arabic (MS-DOS)", "CP864" },
    { "Arabic (Mac OS)", nullptr },
    { "Arabic (Windows)", "CP1256" },
    { "Armenian (Mac OS)", nullptr },
    { "Baltic Rim (MS-DOS)", "CP775" },
    { "Baltic Rim (Windows)", "CP1257" },
    { "Bengali (Mac OS)", nullptr },
    { "Burmese (Mac OS)", nullptr },
    { "Canadian French (MS-DOS)", "CP863" },
    { "Celtic (Mac OS)", nullptr },
    { "Central European Roman (Mac OS)", "MAC-CENTRALEUROPE" },
    { "Chinese Simplified (MS-DOS)", "CP936" },
    { "Chinese Traditional (MS-DOS)", "CP950" },
    { "Croatian (Mac OS)", nullptr },
    { "Cyrillic (MS-DOS)", "CP855" },
    { "Cyrillic (Mac OS)", "MAC-CYRILLIC" },
    { "Cyrillic (Windows)", "CP1251" },
    { "Devanagari (Mac OS)", nullptr },
    { "Dingbats (Mac OS)", nullptr },
    { "Ethiopic (Mac OS)", nullptr },
    { "ExtArabic (Mac OS)", nullptr },
    { "Gaelic (Mac OS)", nullptr },
    { "Georgian (Mac OS)", nullptr },
    { "Greek (MS-DOS)", "CP737" },
    { "Greek (Mac OS)", nullptr },
    { "Greek (Windows)", "CP1253" },
    { "Greek1 (MS-DOS)", "CP851" },
    { "Greek2 (MS-DOS)", "CP869" },
    { "Gujarati (Mac OS)", nullptr },
    { "Gurmukhi (Mac OS)", nullptr },
    { "Hebrew (MS-DOS)", "CP862" },
    { "Hebrew (Mac OS)", nullptr },
    { "Hebrew (Windows)", "CP1255" },
    { "Icelandic (MS-DOS)", "CP861" },
    { "Icelandic (Mac OS)", "MAC-IS" },
    { "Japanese (MS-DOS)", "CP932" },
    { "Kannada (Mac OS)", nullptr },
    { "Khmer (Mac OS)", nullptr },
    { "KOI8_R", "KOI8-R" },
    { "Korean (MS-DOS)", "CP949" },
    { "Korean Johab (Windows)", "JOHAB" },
    { "Laotian (Mac OS)", nullptr },
    { "Latin1 (MS-DOS)", "CP850" },
    { "Latin1 (ISO)", "ISO-8859-1" },
    { "Latin2 (MS-DOS)", "CP852" },
    { "Latin2 (ISO)", "ISO-8859-2" },
    { "Latin2 (Windows)", "CP1250" },
    { "Latin3 (ISO)", "ISO-8859-3" },
    { "Latin4 (ISO)", "ISO-8859-4" },
    { "Latin5 (ISO)", "ISO-8859-9" },
    { "Latin5 (Windows)", "CP1254" },
    { "Latin6 (ISO)", "ISO-8859-10" },
    { "Latin7 (ISO)", "ISO-8859-13" },
    { "Latin8 (ISO)", "ISO-8859-14" },
    { "Latin9 (ISO)", "ISO-8859-15" },
    { "Latin Arabic (ISO)", "ISO-8859-6" },
    { "Latin Cyrillic (ISO)", "ISO-8859-5" },
    { "Latin Greek (ISO)", "ISO-8859-7" },
    { "Latin Hebrew (ISO)", "ISO-8859-8" },
    { "Latin US (MS-DOS)", "CP437" },
    { "Malayalam (Mac OS)", nullptr },
    { "Mongolian (Mac OS)", nullptr },
    { "Nordic (MS-DOS)", "CP865" },
    { "Oriya (Mac OS)", nullptr },
    { "Portuguese (MS-DOS)", "CP860" },
    { "Romanian (Mac OS)", nullptr },
    // Mac OS Roman rearranged to hold ISO Latin 1: no converter.
    { "Roman Latin1 (Mac OS)", nullptr },
    { "Russian (MS-DOS)", "CP866" },
    { "Sinhalese (Mac OS)", nullptr },
    { "Symbol (Mac OS)", nullptr },
    { "Tamil (Mac OS)", nullptr },
    { "Telugu (Mac OS)", nullptr },
    { "Thai (MS-DOS)", "CP874" },
    { "Thai (Mac OS)", nullptr },
    { "Tibetan (Mac OS)", nullptr },
    { "Turkish (MS-DOS)", "CP857" },
    { "Turkish (Mac OS)", nullptr },
    { "Vietnamese (Mac OS)", nullptr },
    { "Vietnamese (Windows)", "CP1258" },
};

// "System Default" has a non-null empty name, so it stays available with an empty iconvName.
ImportEncoding entry(const Row& row, bool separatorAfter)
{
    ImportEncoding e;
    e.caption = QString::fromLatin1(row.caption);
    e.iconvName = row.iconv ? QString::fromLatin1(row.iconv) : QString();
    // Availability follows the pointer, not the string's content.
    e.available = row.iconv != nullptr;
    e.separatorAfter = separatorAfter;
    return e;
}

} // namespace

const std::vector<ImportEncoding>& ImportEncodings::All()
{
    // A function-local static is initialised once even with concurrent first calls, and the
    // returned reference stays valid for the life of the program.
    static const std::vector<ImportEncoding> all = [] {
        std::vector<ImportEncoding> list;
        const size_t primary = std::size(kPrimary);
        for (size_t i = 0; i < primary; ++i)
            list.push_back(entry(kPrimary[i], i + 1 == primary));
        for (const Row& row : kOthers)
            list.push_back(entry(row, false));
        return list;
    }();
    return all;
}

// Entries are copied out, so callers can change the result freely.
std::vector<ImportEncoding> ImportEncodings::Available()
{
    std::vector<ImportEncoding> offered;
    for (const ImportEncoding& e : All()) {
        if (!e.available)
            continue;
        // An empty name skips the run-time check because it follows the locale.
        if (!e.iconvName.isEmpty() && !TextConverter::IsKnownEncoding(e.iconvName))
            continue;
        offered.push_back(e);
    }
    return offered;
}

QString ImportEncodings::SystemIconvName()
{
    // glibc reports "ANSI_X3.4-1968" as the codeset of the C locale. Reading as UTF-8 instead
    // decodes plain ASCII files the same, and UTF-8 files decode as well.
    const QString codeset = QString::fromLatin1(nl_langinfo(CODESET));
    if (codeset.isEmpty() || codeset == QLatin1String("ANSI_X3.4-1968")
        || codeset.compare(u"ASCII", Qt::CaseInsensitive) == 0)
        return QStringLiteral("UTF-8");
    return codeset;
}

} // namespace qv
