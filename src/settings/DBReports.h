#pragma once

#include "framework/Date.h"
#include "settings/cDB.h"

#include <memory>

namespace qv
{

// The history database "Quillvane History": the wrapper's options table plus
// the table "mailings", one row per sent mailing.
class DBReports : public cDB
{
public:
    DBReports() = default;

    // The columns of "mailings", in the order they are created.
    static ColumnList MailingsColumns();

    // Adds a mailing row (listName and webListId stay NULL) and returns its
    // id, or whatever LastRowID gives when the insert failed (reported by
    // the wrapper).
    virtual int64_t AddCompaign(const QString& campaignName, const QString& subject, const Date& date);

protected:
    void Event_CreateTables() override;
};

// Where the history database lives: the file kHistoryFileName in the
// program's folder kHistoryFolderName of the user's data folder.
inline constexpr char kHistoryFolderName[] = "Quillvane";
inline constexpr char kHistoryFileName[] = "Quillvane History";

// The program's one history database, from start-up to the end of the run.
// The application creates it, calls CreateDBinApplicationSupport with the
// folder and file names above, and resets it before it quits, which writes
// the options and closes the file.
extern std::unique_ptr<DBReports> HistoryDatabase;

} // namespace qv
