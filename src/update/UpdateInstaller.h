#pragma once

#include <QString>
#include <functional>

namespace qv
{

class ZipArchive;

// The steps of putting an unpacked update in place of the installed
// program, each safe to interrupt.
namespace UpdateInstaller
{

// The archive's top item: the first path component of its first entry.
// Empty, with why set, when any entry lies outside it: a ".." component, an
// absolute name, a NUL, another first component, or a link whose target
// leaves the top item. Such an archive is not unpacked at all.
QString CheckArchive(ZipArchive& archive, QString* why);

// Where the program's own installation lists the files it put into the
// folder it was installed to, relative to that folder: one path a line,
// "/" between components, lines starting with "#" ignored; the list names
// itself. The install rules write it (src/app/CMakeLists.txt), and an update
// archive's top item carries its own.
inline constexpr const char* kManifestPath = "share/quillvane/installed-files";

// True when folder holds the program and nothing else: it has the list of
// the program's files (kManifestPath), and every item in it is a listed
// file or a folder on the way to one. A shared prefix (~/.local,
// /usr/local), a package manager's installation or a folder with anything
// else in it is not the program's: false, with why set.
bool IsProgramFolder(const QString& folder, QString* why);

// True when the user may replace the installed program: it is a program
// folder (IsProgramFolder), and it and the folder holding it are writable.
// Otherwise false, with why set.
bool CanReplace(const QString& installed, QString* why = nullptr);

// Replaces the folder installed by newItem (an unpacked top item, anywhere;
// both must be program folders, see CanReplace and IsProgramFolder):
// newItem is copied (or moved) to a hidden staging name beside installed,
// the two are swapped in one atomic rename, and the old program then goes
// to the trash (deleted when there is none). Whenever the process stops,
// installed holds either the old or the new program, complete. The
// installed program keeps its own name. False, with why set and the old
// program in place, when a step fails.
//
// afterStep, when set, is called after each step ("staged", "swapped") (for
// tests that interrupt the installation there).
bool Install(const QString& newItem, const QString& installed, QString* why,
    const std::function<void(const char* step)>& afterStep = {});

} // namespace UpdateInstaller

} // namespace qv
