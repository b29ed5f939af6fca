#pragma once

#include "support/TestSupport.h"
#include "ui/controls/SharedImages.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace qv::test
{

// Loads the interface pictures from the source tree once for the test
// program.
inline void LoadInterfacePictures()
{
    static bool loaded = [] {
        DataDirOverride data(SourceResources());
        return SharedGlobals::LoadRequiredImages();
    }();
    ASSERT_TRUE(loaded);
}

// Shows w as the active window (its controls draw their active look).
inline void ShowActive(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(w->isActiveWindow());
}

// What the control would show: its paint routine run into an image of its
// size.
template <typename Control>
QImage Render(Control& c)
{
    QImage img(c.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    c.PaintTo(p, c.size());
    p.end();
    return img;
}

inline QRgb Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

} // namespace qv::test
