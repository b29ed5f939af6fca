#pragma once

#include <QString>
#include <vector>

namespace qv
{

// The text encodings a delimited text file can be read in, in the order the
// import offers them, each with the C library iconv name that decodes it.
// An encoding iconv does not provide (most Mac OS script encodings) has an
// empty iconv name and is never offered: it is not decoded as something
// near to it.
struct ImportEncoding {
    QString caption;
    // The iconv name; "" for the caption "System Default", which follows
    // the locale (see SystemIconvName()).
    QString iconvName;
    bool available = true;
    // A separator follows this entry in the menu.
    bool separatorAfter = false;
};

class ImportEncodings
{
public:
    // All 91 captions, available or not.
    static const std::vector<ImportEncoding>& All();
    // The captions offered: those whose converter the C library provides.
    static std::vector<ImportEncoding> Available();
    // The iconv name of the system default: the locale's character set, or
    // UTF-8 where the locale names plain ASCII (the C locale).
    static QString SystemIconvName();
};

} // namespace qv
