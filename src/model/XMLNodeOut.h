#pragma once

#include "model/XMLOut.h"

#include <pugixml.hpp>

namespace qv
{

// Appends what is written to a node of a document in memory: Open appends a
// child element and moves into it, Close moves back to its parent.
class XMLNodeOut : public XMLOut
{
public:
    explicit XMLNodeOut(pugi::xml_node parent)
        : current_(parent)
    {
    }

    void Open(const char* name) override { current_ = current_.append_child(name); }
    void Close() override { current_ = current_.parent(); }
    void Value(const char* name, std::string_view text) override;

    // The node that receives the next child.
    pugi::xml_node Current() const { return current_; }

private:
    pugi::xml_node current_;
};

} // namespace qv
