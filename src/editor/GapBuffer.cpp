#include "editor/GapBuffer.h"

#include "editor/MemoryBlockStorageWide.h"
#include "editor/TextChars.h"
#include "framework/Exceptions.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace qv
{

namespace
{
// The gap grows to at least this many characters and is cut back when it is
// longer than this.
constexpr CharPos kGrowTo = 256;
// A gap shorter than this grows before an insertion; a cut-back gap keeps it.
constexpr CharPos kMinGap = 32;
} // namespace

GapBuffer::GapBuffer()
    : buffer(getBufferStorage(0))
{
}

std::unique_ptr<IBufferStorage> GapBuffer::getBufferStorage(CharPos size) const
{
    return std::make_unique<MemoryBlockStorageWide>(size);
}

CharPos GapBuffer::Length() const { return buffer->Size() - GapLength(); }

void GapBuffer::setGapEnd(CharPos value) { mgapEnd = std::min(value, buffer->Size()); }

void GapBuffer::checkBounds(CharPos offset) const
{
    if (offset < 0 || offset > Length())
        throw OutOfBoundsException(
            QStringLiteral("Tried to access the buffer at invalid index.\nLogic length = %1, index = %2")
                .arg(Length())
                .arg(offset));
}

void GapBuffer::placeGap(CharPos offset)
{
    if (offset == gapStart && GapLength() > 0)
        return;
    if (buffer->Size() == 0)
        return;
    if (offset < gapStart) {
        const CharPos c = gapStart - offset;
        buffer->Copy(*buffer, offset, offset + GapLength(), c);
        gapStart -= c;
        setGapEnd(gapEnd() - c);
    } else {
        const CharPos c = offset - gapStart;
        buffer->Copy(*buffer, gapEnd(), gapStart, c);
        gapStart += c;
        setGapEnd(gapEnd() + c);
    }
}

void GapBuffer::ensureBufferSize(CharPos needed)
{
    // On small texts the gap grows to 256 characters and is cut back to 32
    // when it is longer than 256. On large texts those bounds scale with the
    // text (an eighth of it to grow, a quarter to cut back), so reallocating
    // the whole array stays rare: a run of typing or deleting costs amortised
    // constant time per character, never a copy of the text per keystroke.
    const CharPos g = GapLength();
    const CharPos p = buffer->Size();
    const CharPos growTo = std::max(kGrowTo, p / 8);
    const CharPos shrinkAbove = std::max(kGrowTo, p / 4);
    const CharPos shrinkTo = std::max(kMinGap, (p - g) / 16);
    CharPos d = 0;
    if (g < needed || g < kMinGap)
        d = std::max(needed, growTo) - g;
    else if (g > shrinkAbove)
        d = std::max(needed, shrinkTo) - g;
    else
        return;
    auto grown = getBufferStorage(p + d);
    grown->Copy(*buffer, 0, 0, gapStart);
    const CharPos after = p - gapEnd();
    grown->Copy(*buffer, gapEnd(), (p + d) - after, after);
    buffer = std::move(grown);
    setGapEnd(gapEnd() + d);
}

void GapBuffer::replace(CharPos offset, CharPos length, const QString& text)
{
    checkBounds(offset);
    if (length < 0)
        throw OutOfBoundsException(
            QStringLiteral("Tried to replace a negative length (%1) in the buffer.").arg(length));
    // A length past the end replaces up to the end (measured from the
    // offset, so a huge length cannot overflow).
    length = std::min(length, Length() - offset);
    const std::u32string chars = ToChars(text);
    const CharPos k = static_cast<CharPos>(chars.size());
    ++revision_;
    placeGap(offset);
    ensureBufferSize(k);
    setGapEnd(gapEnd() + length);
    buffer->setStringValue(gapStart, chars.data(), k);
    gapStart += k;
}

void GapBuffer::insert(CharPos offset, const QString& text) { replace(offset, 0, text); }

bool GapBuffer::remove(CharPos offset, CharPos length)
{
    if (offset < 0 || offset > Length() || Length() == 0 || length < 0)
        return false;
    replace(offset, length, QString());
    return true;
}

void GapBuffer::setText(const QString& text)
{
    // One pass from UTF-16 straight into a store sized for the UTF-16 length
    // (never fewer than the characters) behind a gap at the start, where the
    // caret lands. The gap is as long as a first edit would make it: the
    // first key after loading a large text then copies no more than any
    // other key does, instead of the whole text into a grown store (the gap
    // is written once here, so that a first jump away does not meet fresh
    // memory either). When
    // surrogate pairs made fewer characters than units, the text moves up
    // to the end and the gap takes the room. Blocks without surrogates
    // (nearly all text) are widened as a whole, which the compiler turns
    // into vector code.
    const auto units = static_cast<CharPos>(text.size());
    const CharPos gap = std::min(std::max(kGrowTo, units / 8), std::numeric_limits<CharPos>::max() - units);
    ++revision_;
    buffer = getBufferStorage(gap + units);
    std::fill(buffer->data(), buffer->data() + gap, U'\0');
    char32_t* out = buffer->data() + gap;
    const char16_t* in = reinterpret_cast<const char16_t*>(text.utf16());
    constexpr CharPos kBlock = 32;
    const auto isSurrogate = [](char16_t c) { return (c & 0xF800) == 0xD800; };
    CharPos count = 0;
    CharPos i = 0;
    while (i < units) {
        if (i + kBlock <= units) {
            unsigned surrogates = 0;
            for (CharPos k = 0; k < kBlock; ++k)
                surrogates |= isSurrogate(in[i + k]) ? 1u : 0u;
            if (surrogates == 0) {
                for (CharPos k = 0; k < kBlock; ++k)
                    out[count + k] = in[i + k];
                count += kBlock;
                i += kBlock;
                continue;
            }
        }
        const QChar c(in[i]);
        char32_t code = c.unicode();
        if (c.isSurrogate()) {
            if (c.isHighSurrogate() && i + 1 < units && QChar(in[i + 1]).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, QChar(in[i + 1]));
                ++i;
            } else {
                code = U'\uFFFD';
            }
        }
        out[count++] = code;
        ++i;
    }
    if (count < units)
        buffer->Copy(*buffer, gap, gap + (units - count), count);
    gapStart = 0;
    mgapEnd = gap + (units - count);
}

void GapBuffer::Runs(CharPos offset, CharPos length, std::u32string_view& first, std::u32string_view& second) const
{
    first = {};
    second = {};
    if (length <= 0 || Length() == 0)
        return;
    checkBounds(offset);
    length = std::min(length, Length() - offset);
    const char32_t* base = buffer->data();
    if (offset + length <= gapStart) {
        first = std::u32string_view(base + offset, static_cast<size_t>(length));
    } else if (offset >= gapStart) {
        first = std::u32string_view(base + offset + GapLength(), static_cast<size_t>(length));
    } else {
        first = std::u32string_view(base + offset, static_cast<size_t>(gapStart - offset));
        second = std::u32string_view(base + gapEnd(), static_cast<size_t>(offset + length - gapStart));
    }
}

QString GapBuffer::getText(CharPos offset, CharPos length) const
{
    if (length <= 0 || Length() == 0)
        return QString();
    checkBounds(offset);
    length = std::min(length, Length() - offset);
    if (offset + length < gapStart)
        return buffer->StringValue(offset, length);
    if (gapStart < offset)
        return buffer->StringValue(offset + GapLength(), length);
    // The run touches or spans the gap: join its two halves.
    std::u32string joined;
    joined.reserve(static_cast<size_t>(length));
    const char32_t* base = buffer->data();
    joined.append(base + offset, static_cast<size_t>(gapStart - offset));
    joined.append(base + gapEnd(), static_cast<size_t>(offset + length - gapStart));
    return FromChars(joined.data(), static_cast<CharPos>(joined.size()));
}

QString GapBuffer::getCharAt(CharPos offset) const
{
    if (offset < 0 || offset >= Length())
        return QString();
    const char32_t c = charAt(offset);
    return FromChars(&c, 1);
}

char32_t GapBuffer::charAt(CharPos offset) const
{
    return buffer->data()[offset < gapStart ? offset : offset + GapLength()];
}

int GapBuffer::getByteAt(CharPos offset) const
{
    return buffer->ByteAt(offset < gapStart ? offset : offset + GapLength());
}

QString GapBuffer::Stats() const
{
    return QStringLiteral("buffer physical: %1, logical: %2, gap: %3, lastOp \u00B5s: %4")
        .arg(buffer->Size())
        .arg(Length())
        .arg(GapLength())
        .arg(lastOpMicros);
}

void GapBuffer::checkInvariants() const
{
    if (!(0 <= gapStart && gapStart <= gapEnd() && gapEnd() <= buffer->Size()))
        throw std::logic_error("gap buffer: gap out of bounds");
    if (Length() != buffer->Size() - GapLength())
        throw std::logic_error("gap buffer: length mismatch");
}

} // namespace qv
