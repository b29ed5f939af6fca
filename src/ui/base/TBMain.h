#pragma once

#include "ui/base/NativeToolbar.h"

namespace qv
{

// The toolbar of the main document window: TBCompose, TBListManager, TBSendMail, ToolItem8, TBAdvanced, TBHelp, in that order.
class TBMain : public NativeToolbar
{
    Q_OBJECT
public:
    explicit TBMain(QWidget* parent = nullptr);

    ToolButton* TBCompose = nullptr;
    ToolButton* TBListManager = nullptr;
    ToolButton* TBSendMail = nullptr;
    ToolButton* ToolItem8 = nullptr;
    ToolButton* TBAdvanced = nullptr;
    ToolButton* TBHelp = nullptr;
};

} // namespace qv
