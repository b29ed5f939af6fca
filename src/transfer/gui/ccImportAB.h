#pragma once

#include "transfer/gui/NotAvailablePanel.h"

namespace qv
{

// The import window's address-book page. Reading the desktop's address
// books is not part of this version; the page says so.
class ccImportAB : public NotAvailablePanel
{
    Q_OBJECT
public:
    explicit ccImportAB(QWidget* parent = nullptr);
    void Initialize() { }
};

} // namespace qv
