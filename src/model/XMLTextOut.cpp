/*
 * Serialises elements straight into a string buffer, which is written to the device whenever it
 * reaches a megabyte, and again at Finish. open_ is the stack of open elements and gives both the
 * indentation and the closing tags. startTagOpen_ holds back the end of each start tag until it is
 * known whether a child or a Close comes next. After a failed device write, no later write is
 * attempted, and Finish reports the failure.
 */
#include "model/XMLTextOut.h"

namespace qv
{

namespace
{
// The buffer is written out once it holds at least this many bytes (1 MiB); the reserve leaves
// room for the element that crosses the limit.
constexpr size_t kFlushBytes = 1 << 20;

// Bytes written as they are in text: all but &, <, > and the control
// characters other than tab, line feed and carriage return.
struct PlainBytes {
    bool plain[256];
    constexpr PlainBytes()
        : plain()
    {
        // Computed at compile time. Bytes 128 and above are plain, so UTF-8 sequences pass through
        // unchanged.
        for (int c = 0; c < 256; ++c)
            plain[c] = !(c < 32 && c != '\t' && c != '\n' && c != '\r') && c != '&' && c != '<' && c != '>';
    }
};
constexpr PlainBytes kPlain;
} // namespace

XMLTextOut::XMLTextOut(QIODevice& device)
    : device_(device)
{
    buffer_.reserve(kFlushBytes + 4096);
    buffer_ += "<?xml version=\"1.0\"?>\n";
}

void XMLTextOut::enterChild()
{
    // A child follows, so a pending "<name" is ended with ">" and a line break.
    if (startTagOpen_) {
        buffer_ += ">\n";
        startTagOpen_ = false;
    }
}

void XMLTextOut::indent(size_t depth) { buffer_.append(depth, '\t'); }

void XMLTextOut::Open(const char* name)
{
    enterChild();
    indent(open_.size());
    buffer_ += '<';
    buffer_ += name;
    open_.emplace_back(name);
    startTagOpen_ = true;
}

void XMLTextOut::Close()
{
    // A Close with no element open is ignored.
    if (open_.empty())
        return;
    // No child was written since Open, so the element closes itself as "<name />".
    if (startTagOpen_) {
        buffer_ += " />\n";
        startTagOpen_ = false;
    } else {
        indent(open_.size() - 1);
        buffer_ += "</";
        buffer_ += open_.back();
        buffer_ += ">\n";
    }
    open_.pop_back();
    flushIfFull();
}

void XMLTextOut::Value(const char* name, std::string_view text)
{
    enterChild();
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    indent(open_.size());
    buffer_ += '<';
    buffer_ += name;
    if (text.empty()) {
        buffer_ += " />\n";
    } else {
        buffer_ += '>';
        escaped(text);
        buffer_ += "</";
        buffer_ += name;
        buffer_ += ">\n";
    }
    flushIfFull();
}

void XMLTextOut::escaped(std::string_view text)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* run = p;
        while (p < end && kPlain.plain[static_cast<unsigned char>(*p)])
            ++p;
        buffer_.append(run, static_cast<size_t>(p - run));
        if (p == end)
            break;
        const unsigned char c = static_cast<unsigned char>(*p++);
        switch (c) {
        case '&':
            buffer_ += "&amp;";
            break;
        case '<':
            buffer_ += "&lt;";
            break;
        case '>':
            buffer_ += "&gt;";
            break;
        default: // a control character, always two decimal digits
            // For example, byte 27 becomes "&#27;".
            buffer_ += "&#";
            buffer_ += static_cast<char>('0' + c / 10);
            buffer_ += static_cast<char>('0' + c % 10);
            buffer_ += ';';
        }
    }
}

bool WriteWhole(QIODevice& device, const char* data, qint64 size)
{
    while (size > 0) {
        const qint64 written = device.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

void XMLTextOut::writeBuffer()
{
    // After a failure nothing more is sent, but the buffer is still cleared so that it does not
    // keep growing.
    if (ok_)
        ok_ = WriteWhole(device_, buffer_.data(), static_cast<qint64>(buffer_.size()));
    buffer_.clear();
}

void XMLTextOut::flushIfFull()
{
    if (buffer_.size() >= kFlushBytes)
        writeBuffer();
}

bool XMLTextOut::Finish()
{
    writeBuffer();
    // False also when elements are still open, even though everything buffered has been written.
    return ok_ && open_.empty();
}

} // namespace qv
