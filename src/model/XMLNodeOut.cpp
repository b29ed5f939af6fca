/*
 * Adds a value element under the current node, cutting the text at its first NUL and leaving an
 * element with empty text childless.
 */
#include "model/XMLNodeOut.h"

namespace qv
{

void XMLNodeOut::Value(const char* name, std::string_view text)
{
    pugi::xml_node element = current_.append_child(name);
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos)
        text = text.substr(0, nul);
    if (!text.empty())
        element.append_child(pugi::node_pcdata).set_value(text.data(), text.size());
}

} // namespace qv
