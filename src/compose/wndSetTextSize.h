#pragma once

#include "compose/ComposeSheet.h"

class QLineEdit;

namespace qv
{

// The "Set Text Size" sheet: a size of up to three digits applied to the
// saved selection of the styled editor (modType 1) or wrapped around the
// saved selection of the raw HTML editor as a font-size span (modType 2).
class wndSetTextSize : public ComposeSheet
{
    Q_OBJECT
public:
    explicit wndSetTextSize(wndMain* parent);

    int modType = 1;
    int SavedSelStart = 0;
    int SavedSelLength = 0;
    QLineEdit* txtSize = nullptr;
    QPushButton* btnSet = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnSet_Action();
};

} // namespace qv
