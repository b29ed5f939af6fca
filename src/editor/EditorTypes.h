#pragma once

#include <cstdint>

namespace qv
{

// Offsets and lengths in the editor's text count characters (Unicode code
// points) from 0, never UTF-16 units or bytes.
using CharPos = int32_t;
// A line number from 0; -1 means no such line.
using LineIndex = int32_t;
// A 24-bit RGB colour (&hRRGGBB) in a 32-bit word; 0 is black, and a
// background of 0 counts as none.
using Colour = uint32_t;

} // namespace qv
