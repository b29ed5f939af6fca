#pragma once

#include <string_view>

namespace qv
{

// Where the element writers of XMLFiles.h put a document: into a tree in
// memory (XMLNodeOut) or straight out as the text the tree's serialisation
// would give (XMLTextOut). A writer of a format written through this
// interface gives the same bytes either way, so a large file can be written
// without building its tree first.
class XMLOut
{
public:
    virtual ~XMLOut() = default;

    // Starts a child element of the element open now (or the root element at
    // the top); what follows goes into it until the matching Close.
    virtual void Open(const char* name) = 0;
    virtual void Close() = 0;
    // A child element of the element open now whose only child is a text
    // node holding text (UTF-8); an element without any child when text is
    // empty. A text holding a NUL byte counts up to the NUL, as XML can
    // carry no NUL.
    virtual void Value(const char* name, std::string_view text) = 0;
};

} // namespace qv
