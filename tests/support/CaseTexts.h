#pragma once

#include <QString>
#include <random>
#include <vector>

namespace qv::test
{

// Groups of texts for testing case-insensitive equality and the hashes that
// must agree with it: each group holds a text and variants of it in which
// every letter may be swapped for another form of it (other case, the
// Kelvin sign for K, long s for s, final sigma, title case, a letter outside
// the Basic Multilingual Plane as a surrogate pair...), next to look-alikes
// that differ (dotless i, sharp s, the characters either side of A-Z and
// a-z, lone surrogates, NUL). Lengths run from 0 to 17 units, so that every
// character falls on each position of a run of four units.
inline std::vector<std::vector<QString>> CaseTextGroups(unsigned seed, int groupsPerLength = 40, int variants = 6)
{
    // Each entry: forms of one letter (or one character without case).
    static const std::vector<std::vector<QString>> kForms = {
        { "a", "A" },
        { "z", "Z" },
        { "k", "K", QString(QChar(0x212A)) },
        { "s", "S", QString(QChar(0x017F)) },
        { "i", "I" },
        { QString(QChar(0x0130)) },
        { QString(QChar(0x0131)) },
        { QString(QChar(0x00DF)), QString(QChar(0x1E9E)) },
        { QString(QChar(0x03C3)), QString(QChar(0x03C2)), QString(QChar(0x03A3)) },
        { QString(QChar(0x00E4)), QString(QChar(0x00C4)) },
        { QString(QChar(0x00FF)), QString(QChar(0x0178)) },
        { QString(QChar(0xFF41)), QString(QChar(0xFF21)) },
        { QString(QChar(0x01C4)), QString(QChar(0x01C5)), QString(QChar(0x01C6)) },
        { QString::fromUcs4(U"\U00010400"), QString::fromUcs4(U"\U00010428") },
        { QString::fromUcs4(U"\U0001E900"), QString::fromUcs4(U"\U0001E922") },
        { QString(QChar(0xD801)) },
        { QString(QChar(0xDC00)), QString(QChar(0xDC28)) },
        { "@" },
        { "." },
        { "[" },
        { "`" },
        { "{" },
        { "_" },
        { "0" },
        { QString(QChar(0x007F)) },
        { QString(QChar(0x0080)) },
        { QString(QChar(0)) },
    };
    std::mt19937 rng(seed);
    std::vector<std::vector<QString>> groups;
    for (int length = 0; length <= 17; ++length) {
        for (int g = 0; g < groupsPerLength; ++g) {
            // Mostly plain ASCII letters, as addresses are, with a few others.
            std::vector<size_t> letters;
            int units = 0;
            while (units < length) {
                const size_t f = rng() % 4 != 0 ? rng() % 5 : rng() % kForms.size();
                const int size = static_cast<int>(kForms[f][0].size());
                if (units + size > length)
                    continue;
                letters.push_back(f);
                units += size;
            }
            std::vector<QString> group;
            for (int v = 0; v <= variants; ++v) {
                QString text;
                for (const size_t f : letters)
                    text += v == 0 ? kForms[f][0] : kForms[f][rng() % kForms[f].size()];
                group.push_back(text);
            }
            // A near miss: one letter of the first text replaced.
            if (!letters.empty()) {
                QString miss;
                const size_t at = rng() % letters.size();
                for (size_t k = 0; k < letters.size(); ++k)
                    miss += kForms[k == at ? rng() % kForms.size() : letters[k]][0];
                group.push_back(miss);
            }
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

} // namespace qv::test
