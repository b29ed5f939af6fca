#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

// The statuses this program gives contacts (imports, mailings, list checks,
// bounce processing), in one table that everything reading them uses: the
// contact's compact status storage, the required-status filter of a mailing,
// the list editor's status menu and colours, and the export's status filter.
// A contact may hold any other text as well; these are the ones the program
// writes and offers.
//
// Each row says whether the status reports a failure (the editor shows such
// rows in red) and whether the required-status filters offer it (all but
// "Unsubscribe"). The filters offer "Protocol Error" as "Protocol Error "
// with a trailing blank, the text stored documents hold; a contact's
// "Protocol Error" meets it.
namespace qv::ContactStatus
{

struct Row {
    QString text;
    bool failure;
    bool offeredAsRequired;
};

constexpr int kCount = 18;

// The rows, in the order menus show them ("OK" first).
const std::array<Row, kCount>& Table();

// Every status text, in table order.
const QStringList& Texts();

// What a required-status filter offers: anyStatus first, then every status
// it may require, as the filters show them.
QStringList RequiredChoices(const QString& anyStatus);

// True when status names a failure: it holds the text of a failure row, in
// any letter case ("Send Error: 550 ..." too).
bool IsFailure(QStringView status);

} // namespace qv::ContactStatus
