#pragma once

#include "util/gui/ResourcePictures.h"

#include <QWidget>

namespace qv
{

// Shows the application icon of the resource pictures "AppIcon.jpg" (with
// "AppIconMask.jpg" as its transparency: black opaque, white transparent)
// scaled into the 64 by 64 square at the canvas's top-left corner, whatever
// the canvas's size. A missing icon leaves the canvas blank; a missing mask
// leaves the icon opaque. Takes no focus and lets clicks through.
class cAppIcon : public QWidget
{
    Q_OBJECT
public:
    explicit cAppIcon(QWidget* parent = nullptr);
    QSize sizeHint() const override { return { 64, 64 }; }

    // Free for the owner's use; the canvas never reads it.
    Picture MyIcon;

    // The icon as drawn: the picture with the mask applied, or null when the
    // icon file is missing. Built once per pair of pictures and kept.
    static QImage MaskedIcon();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace qv
