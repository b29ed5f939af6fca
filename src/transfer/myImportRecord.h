#pragma once

#include <QStringList>

namespace qv
{

// One source row of an import (a CSV record, a piece of a delimited text
// file, a subscriber of the web service): the row's field texts in
// source-column order, exactly as the reader produced them. Rows of one
// source may hold different numbers of fields; nothing pads them.
struct myImportRecord {
    QStringList myFields;
};

} // namespace qv
