#pragma once

#include "framework/FolderItem.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// The program-settings file "com.orvintasoft.quillvane.xml" in the user's
// configuration folder: the global lists, the default field names, the SMTP
// and mailbox settings and rules, the update and toolbar settings and the
// recent documents (see modGlobals.h). Read once at start-up, written at
// quit, and written again (in the background) whenever a global list has
// been saved from its editor, a mailing to a global list or a mailbox check
// of one has ended, or the preferences window closes.
//
// Passwords never reach the file: their elements are written empty and the
// secrets are kept in the desktop keyring (SecretStore). A password found in
// an old file is moved to the keyring and dropped from the file at the next
// save.
//
// The file is read whatever its size (a large global list makes it large;
// nobody is asked). A settings file that exists but could not be loaded
// (damaged or unreadable) is never overwritten during that run: the
// program works with defaults, and the first attempt to save tells the user
// that the file was kept as it is.
namespace qv::modGlobals
{

// Reads the file (or takes every default when there is none). First
// removes the temporary files that settings writes killed part-way (in an
// earlier run, or in another copy of the program that has ended) left
// behind; the writer removes them after each write too.
void LoadProgramSettings();

// Saving takes a copy of every setting, rule and global list on the calling
// (user-interface) thread, and writes the file from that copy on a writer
// thread (streamed, then put in place atomically). The copy is of the moment
// the save is asked for; the contacts of large lists are copied in slices
// between the events (a million contacts never hold the window more than a
// few milliseconds at once), while the lists go on changing: their changes
// go into the next save. Saves are written in the order asked; one asked
// for while an earlier one still waits replaces it, so the last state always
// reaches the disk and is never overtaken by an older one. A write that
// fails tells the user with the messages of SaveXMLFile.

// Saves and waits until the file is written (the quit does this). True when
// the file now holds the settings; false when it could not be written or
// was kept because it failed to load (the user is told), or when
// LoadProgramSettings has not run in this run (nothing is written). With
// failure, what the user is to be told of a write that failed is put there
// instead of being shown (the quit asks what to do); it stays empty when
// saving was refused (a kept file is told of here, once).
bool SaveProgramSettings(QString* failure = nullptr);
// Saves without waiting: returns once the copy is begun (false when saving
// is refused, as above). A failed write is told to the user through the
// event loop when it ends.
bool SaveProgramSettingsInBackground();
// Makes ready, on a worker thread, the memory the next save's copy of the
// global lists fills, so that the copy (on this thread) is quick. For a
// caller that knows a save is coming (a mailbox check starting); the memory
// goes back when that save's write has ended.
void PrepareProgramSettingsSave();
// Lets go of what PrepareProgramSettingsSave made ready, when the save it
// was made for does not come (a mailbox check that flagged nothing).
void ForgoProgramSettingsSave();
// Waits for the writes still queued or under way; false when the last one
// failed (the user is told, once).
bool FinishProgramSettingsWrites();
// A copy for the file is being taken, or its write is queued or under way.
bool ProgramSettingsWriteBusy();
// Writes carried out in this run (coalesced saves count once; for tests).
int ProgramSettingsWritesDone();

// True when the file present at start-up could not be loaded, so saving is
// refused for this run.
bool ProgramSettingsFileKept();

// The application shell's recent-documents list. Without hooks the stored
// documents are kept here and written back as they were read.
struct RecentDocumentsHooks {
    // Puts an existing file first in the list (the shell's AddFileToRecent).
    std::function<void(const FolderItem&)> AddFileToRecent;
    // The list, most recent first.
    std::function<std::vector<FolderItem>()> RecentFiles;
};
void SetRecentDocumentsHooks(RecentDocumentsHooks hooks);

} // namespace qv::modGlobals
