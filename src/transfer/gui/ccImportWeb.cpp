#include "transfer/gui/ccImportWeb.h"

namespace qv
{

ccImportWeb::ccImportWeb(QWidget* parent)
    : NotAvailablePanel(parent, QSize(443, 135),
        QStringLiteral("Importing subscribers from the subscription web service is not available in this version "
                       "of Quillvane."),
        QRect(20, 10, 403, 60), QRect(343, 95, 80, 20))
{
}

} // namespace qv
