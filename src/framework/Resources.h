#pragma once

#include <QString>

namespace qv {

// The folder holding the program's installed data (pictures, the manual, text
// tables). It is the data directory chosen at build time; a developer or a
// test may point elsewhere with QV_DATA_DIR_OVERRIDE. Nothing is ever looked
// up beside or above the executable's own folder.
QString DataDirectory();

// Path of relativePath ("pictures/appicon.png") below the data directory, or an
// empty string when no such file or folder exists there. A path that tries to
// leave the data directory ("..", absolute) gives an empty string.
QString ResourcePath(const QString& relativePath);

} // namespace qv
