#pragma once

#include "editor/EditorTypes.h"

#include <QImage>
#include <QString>
#include <memory>

namespace qv
{

// Small colour and picture operations shared by the editor's line painting,
// its control drawing, its printing and its autocompletion. Colours are
// &hRRGGBB values; every result has the alpha byte 0 (opaque).
namespace EditorPaintUtils
{

// Each of red, green and blue lowered by amount, not below 0.
Colour DarkenColor(Colour c, int amount);
// Each channel raised by amount, not above 255.
Colour LightenColor(Colour c, int amount);
// Each channel replaced by 255 minus it.
Colour InvertColor(Colour c);

// The program's gutter pictures hold the image in their left half and its
// mask in their right half (black opaque, white transparent, greys in
// between). The result is the left half with the mask as its alpha channel;
// nullptr for nullptr.
std::shared_ptr<QImage> SplitMaskedPicture(const std::shared_ptr<QImage>& picture);

// Where the folded-block trail marker's two-halves picture comes from: the
// control installs the program's picture before it first paints. Without a
// source there is no marker.
using PictureSource = std::shared_ptr<QImage> (*)();
void SetTrailMarkerSource(PictureSource source);
// The trail marker drawn after a folded line, split once and kept for the
// whole run; nullptr while the picture cannot be had (asked again next time).
std::shared_ptr<QImage> FoldedTrailMarkerImage();

// Number of leading characters two texts share, letter case ignored.
int CommonPrefixLength(const QString& a, const QString& b);

} // namespace EditorPaintUtils
} // namespace qv
