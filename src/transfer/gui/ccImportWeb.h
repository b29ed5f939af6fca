#pragma once

#include "transfer/gui/NotAvailablePanel.h"

namespace qv
{

// The import window's page for the subscription web service. Fetching
// subscribers from the service is not part of this version; the page says
// so. It keeps the list's short name and password the window hands it, and
// never shows or logs the password.
class ccImportWeb : public NotAvailablePanel
{
    Q_OBJECT
public:
    explicit ccImportWeb(QWidget* parent = nullptr);

    QString ShortListName;
    QString listPassword;
    bool doUnsubscribe = false;
    int importStatus = 0;

    void Initialize() { importStatus = 0; }
    // An import started from this page ended; there is no next request.
    void FinishedImport(bool completed) { (void)completed; }
};

} // namespace qv
