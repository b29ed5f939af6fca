#pragma once

#include <QString>
#include <QVariant>

// Small conversions between texts, numbers and truth values. All are pure
// functions and may run on any thread.
namespace qv
{

// Percent-decodes text ("%C3%A9" -> "é"); the decoded bytes are read as
// UTF-8. Anything but "%" and two hexadecimal digits is kept as it is ("+"
// stays "+"); invalid UTF-8 becomes replacement characters.
QString DecodeURLText(const QString& text);

// The reading of a truth value stored as text: false for the empty text, for
// "false", "no" and "off" (letter case ignored, whole text) and for a number
// whose value is 0 ("0", "0.00"); true for anything else ("yes", "1", "-3",
// " no").
bool IsTrueValue(const QVariant& value);

// "Yes" or "No".
QString YesNoText(bool flag);

// Compares the first three dot-separated numeric fields of two version texts
// (each field by its leading number; missing or non-numeric gives 0; further
// fields are ignored): -1 when first is older, 0 when they count as the same,
// 1 when first is newer. "1.2" and "1.2.0" are the same; "1.10" is newer than
// "1.9".
int CompareVersionStrings(const QString& first, const QString& second);

// 1 for true, 0 for false.
int BoolToInt(bool flag);

// The size text shown to the user: "1023 bytes", "2 KB", "1.5 MB", "1.0 GB";
// from 2^40 bytes up the count in bytes directly followed by the bytes word.
// A negative count gets a leading "-".
QString FormatByteSize(double bytes);

// The leading number of text as the program's number reading takes it:
// leading white space (blanks, tabs, line ends) skipped, an optional sign, digits, an optional fraction and
// exponent; 0 when text does not begin with a number ("2b" -> 2, "b2" -> 0).
double LeadingNumber(QStringView text);

} // namespace qv
