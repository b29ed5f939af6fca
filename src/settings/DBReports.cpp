/*
 * Keeps a "mailings" table in the history database and adds one row per call to AddCompaign.
 * Event_CreateTables creates the table from MailingsColumns, and AddCompaign inserts a campaign's
 * name, subject and date.
 */
#include "settings/DBReports.h"

namespace qv
{

std::unique_ptr<DBReports> HistoryDatabase;

ColumnList DBReports::MailingsColumns()
{
    return {
        { QStringLiteral("id"), QStringLiteral("INTEGER PRIMARY KEY") },
        { QStringLiteral("campaignName"), QStringLiteral("string") },
        { QStringLiteral("subject"), QStringLiteral("string") },
        { QStringLiteral("dateSent"), QStringLiteral("datetime") },
        { QStringLiteral("listName"), QStringLiteral("string") },
        { QStringLiteral("webListId"), QStringLiteral("string") },
    };
}

void DBReports::Event_CreateTables() { CreateTable(QStringLiteral("mailings"), MailingsColumns()); }

int64_t DBReports::AddCompaign(const QString& campaignName, const QString& subject, const Date& date)
{
    QString name = campaignName;
    QString subjectText = subject;
    // NUL characters are stripped from local copies, so the caller's strings stay unchanged.
    name.remove(QChar(u'\0'));
    subjectText.remove(QChar(u'\0'));
    // The listName and webListId columns are left unset by this insert.
    SQLExecute(QStringLiteral("Insert INTO mailings (campaignName,subject,datesent) VALUES(?,?,?)"),
        { QVariant(name), QVariant(subjectText), QVariant(date.SQLDateTime()) });
    return LastRowID();
}

} // namespace qv
