#pragma once

#include "model/XMLOut.h"

#include <QIODevice>
#include <string>
#include <vector>

namespace qv
{

// Writes a document as text to a device as it is produced, without a tree in
// memory. The bytes are those that SaveXMLFile writes for the same tree (the
// XML declaration, one element per line indented by tabs, a value element on
// one line, "<name />" for an element without children, text escaped as
// &amp; &lt; &gt; and control characters as "&#NN;"), so a file may be
// written either way and read back alike.
//
// The XML declaration is written at construction; Finish writes what is
// still buffered once every element is closed. Any thread may use its own
// writer: nothing is shared.
class XMLTextOut : public XMLOut
{
public:
    explicit XMLTextOut(QIODevice& device);
    XMLTextOut(const XMLTextOut&) = delete;
    XMLTextOut& operator=(const XMLTextOut&) = delete;

    void Open(const char* name) override;
    void Close() override;
    void Value(const char* name, std::string_view text) override;

    // Writes what is buffered; true when every byte so far reached the
    // device (and no element is left open).
    bool Finish();

private:
    void enterChild();
    void indent(size_t depth);
    void escaped(std::string_view text);
    void flushIfFull();
    void writeBuffer();

    QIODevice& device_;
    std::string buffer_;
    std::vector<std::string> open_; // names of the open elements
    bool startTagOpen_ = false; // "<name" written, its ">" or " />" not yet
    bool ok_ = true;
};

// Writes size bytes to device, trying again after a short write, so that a
// write that cannot go on (a full disk writes what fits first) fails with
// the device's error. False when not every byte was written.
bool WriteWhole(QIODevice& device, const char* data, qint64 size);

} // namespace qv
