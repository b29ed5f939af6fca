#pragma once

#include <QString>

namespace qv
{

// The folder holding the program's installed data (pictures, the manual, text
// tables): "share/quillvane" beside the executable's own "bin" folder
// (../share/quillvane from the executable), so that a tree installed under
// any prefix or moved as a whole finds its data; when there is none, the
// data directory chosen at build time. A developer or a test may point
// elsewhere with QV_DATA_DIR_OVERRIDE.
QString DataDirectory();

// The data directory for an executable in executableFolder (see
// DataDirectory, without the override).
QString DataDirectoryFor(const QString& executableFolder);

// Path of relativePath ("pictures/appicon.png") below the data directory, or an
// empty string when no such file or folder exists there. A path that tries to
// leave the data directory ("..", absolute) gives an empty string.
QString ResourcePath(const QString& relativePath);

} // namespace qv
