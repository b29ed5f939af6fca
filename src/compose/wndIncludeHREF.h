#pragma once

#include "compose/ComposeSheet.h"

class QLineEdit;

namespace qv
{

// The "Include HREF" sheet: a link (URL and text) put at the saved selection
// of the raw HTML editor (modType 2) as an "a" element, or of the styled
// editor (any other modType) as a "[HYPERLINK url=(...) text=(...)]" tag.
class wndIncludeHREF : public ComposeSheet
{
    Q_OBJECT
public:
    explicit wndIncludeHREF(wndMain* parent);

    int modType = 1;
    int SavedSelStart = 0;
    int SavedSelLength = 0;
    QLineEdit* txtURL = nullptr;
    QLineEdit* txtText = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnSet = nullptr;

    void btnSet_Action();
};

} // namespace qv
