#pragma once

namespace qv
{

// Makes ReadXMLFile (model/LargeXMLPrompt.h) ask through wndWarnXMLSize
// before it loads a large list file.
void InstallLargeXMLWindowPrompt();

} // namespace qv
