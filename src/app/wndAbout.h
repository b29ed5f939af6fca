#pragma once

#include "ui/base/WindowVRX.h"

class QLabel;

namespace qv
{

class ApplicationIconCanvas;

// The About box: the application icon, the product name, "Version " and the
// version, a line about the product and the notice of rights. Never listed
// in the Window menu; has no buttons and stores nothing.
class wndAbout : public WindowVRX
{
    Q_OBJECT
public:
    wndAbout();

    ApplicationIconCanvas* cvsAppIcon() const;
    QLabel* lblAppName() const;
    QLabel* lblAppVersion() const;
    QLabel* lblAppInfo() const;
    QLabel* lblCopyright() const;

protected:
    void Event_Open() override;
};

} // namespace qv
