#include "transfer/gui/ccImportAB.h"

namespace qv
{

ccImportAB::ccImportAB(QWidget* parent)
    : NotAvailablePanel(parent, QSize(423, 284),
        QStringLiteral("Importing from an address book is not available in this version of Quillvane. Export the "
                       "contacts from your address book program as a CSV file and import that file on the CSV page."),
        QRect(10, 10, 403, 80), QRect(333, 244, 80, 20))
{
}

} // namespace qv
