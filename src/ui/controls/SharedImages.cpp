/*
 * Holds the shared interface pictures as globals, with a fixed table that ties each one to its PNG
 * path, and loads, releases and composes them. The table is built on first use and is the single
 * source of paths and load order. RequiredImagePath and RequiredImage index into it,
 * LoadRequiredImages walks it after treating entry 0 as optional, and ReleaseRequiredImages resets
 * every entry. RenderFlatPopupPicture builds button pictures from the loaded caps and strip and
 * caches them; loading and releasing both empty that cache.
 */
#include "ui/controls/SharedImages.h"

#include "settings/modGlobals.h"
#include "util/gui/LayoutHelpers.h"

#include <QApplication>
#include <QCache>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <array>

namespace qv::SharedGlobals
{

QImage picAppIcon_384x384;
QImage picFlatCheckboxOnDisabled, picFlatCheckboxOnPressed, picFlatCheckboxOn, picFlatCheckboxOffDisabled,
    picFlatCheckboxOffPressed, picFlatCheckboxOff, picFlatCheckboxMixedDisabled, picFlatCheckboxMixedPressed,
    picFlatCheckboxMixed;
QImage picFlatPopLeftDisabled, picFlatPopLeftNormal, picFlatPopLeftPressed, picFlatPopRepeatNormal,
    picFlatPopRepeatDisabled, picFlatPopRepeatPressed, picFlatPopRightDisabled, picFlatPopRightNormal,
    picFlatPopRightPressed;
QImage picFlatPopDarkLeft, picFlatPopDarkRepeat, picFlatPopDarkRightNoArrow, picFlatPopLeft, picFlatPopRepeat,
    picFlatPopRight, picFlatPopRightNoArrow;
QImage arrow, arrowmask, subarrow, subarrowmask, varrow, varrowmask;
QImage borderlessActionImage, borderlessActionImageDisabled, borderlessActionPressed, borderlessAddImage,
    borderlessAddImageDisabled, borderlessAddPressed, borderlessRemoveImage, borderlessRemoveImageDisabled,
    borderlessRemovePressed, borderlessRepeat, borderlessRepeatPressed;
QImage picRoundLeft, picRoundLeftWithArrow, picRoundMiddle, picRoundRight, picRoundRightClose, picRoundRightPressed;
QImage picCustomPopup, picCustomPopupPressed;
QImage picGlobalCards, picTypeAlert, picResizeWidget;
QImage picSetupFinished, picSetupActive, picSetupFinishedNot;

namespace
{

// One table row: the global to fill, plus the folder and the file name (without .png) it is read
// from.
struct Entry {
    QImage* picture;
    const char* folder;
    const char* name;
};

// Stringizes the variable, so each file name is exactly the global's name:
// QV_IMAGE("imgGlobal/imgToolbar", arrow) reads imgGlobal/imgToolbar/arrow.png into arrow.
#define QV_IMAGE(folder, name)                                                                                         \
    Entry { &name, folder, #name }

// The 57 must equal the number of entries. More entries fail to compile; fewer leave trailing rows
// with a null picture pointer that RequiredImage would dereference. The order is the load order,
// and index 0 must stay the application icon.
const std::array<Entry, 57>& table()
{
    static const std::array<Entry, 57> t = {
        QV_IMAGE("imgGeneral", picAppIcon_384x384),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxOnDisabled),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxOnPressed),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxOn),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxOffDisabled),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxOffPressed),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxOff),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxMixedDisabled),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxMixedPressed),
        QV_IMAGE("imgGlobal/imgFlatCheckbox", picFlatCheckboxMixed),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopLeftDisabled),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopLeftNormal),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopLeftPressed),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopRepeatNormal),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopRepeatDisabled),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopRepeatPressed),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopRightDisabled),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopRightNormal),
        QV_IMAGE("imgGlobal/imgFlatPopup", picFlatPopRightPressed),
        QV_IMAGE("imgGlobal/imgFlatPopupMenu", picFlatPopDarkLeft),
        QV_IMAGE("imgGlobal/imgFlatPopupMenu", picFlatPopDarkRepeat),
        QV_IMAGE("imgGlobal/imgFlatPopupMenu", picFlatPopDarkRightNoArrow),
        QV_IMAGE("imgGlobal/imgFlatPopupMenu", picFlatPopLeft),
        QV_IMAGE("imgGlobal/imgFlatPopupMenu", picFlatPopRepeat),
        QV_IMAGE("imgGlobal/imgFlatPopupMenu", picFlatPopRight),
        QV_IMAGE("imgGlobal/imgFlatPopupMenu", picFlatPopRightNoArrow),
        QV_IMAGE("imgGlobal/imgToolbar", arrow),
        QV_IMAGE("imgGlobal/imgToolbar", arrowmask),
        QV_IMAGE("imgGlobal/imgToolbar", subarrow),
        QV_IMAGE("imgGlobal/imgToolbar", subarrowmask),
        QV_IMAGE("imgGlobal/imgToolbar", varrow),
        QV_IMAGE("imgGlobal/imgToolbar", varrowmask),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessActionImage),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessActionImageDisabled),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessActionPressed),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessAddImage),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessAddImageDisabled),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessAddPressed),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessRemoveImage),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessRemoveImageDisabled),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessRemovePressed),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessRepeat),
        QV_IMAGE("imgGlobal/imgUtilityButton", borderlessRepeatPressed),
        QV_IMAGE("imgGlobal/imgRoundedEditfield", picRoundLeft),
        QV_IMAGE("imgGlobal/imgRoundedEditfield", picRoundLeftWithArrow),
        QV_IMAGE("imgGlobal/imgRoundedEditfield", picRoundMiddle),
        QV_IMAGE("imgGlobal/imgRoundedEditfield", picRoundRight),
        QV_IMAGE("imgGlobal/imgRoundedEditfield", picRoundRightClose),
        QV_IMAGE("imgGlobal/imgRoundedEditfield", picRoundRightPressed),
        QV_IMAGE("imgGlobal/imgUtilityButtonBar", picCustomPopup),
        QV_IMAGE("imgGlobal/imgUtilityButtonBar", picCustomPopupPressed),
        QV_IMAGE("imgGlobal/imgGeneralGlobal", picGlobalCards),
        QV_IMAGE("imgGlobal/imgGeneralGlobal", picTypeAlert),
        QV_IMAGE("imgGlobal/imgGeneralGlobal", picResizeWidget),
        QV_IMAGE("imgGlobal/imgSetup", picSetupFinished),
        QV_IMAGE("imgGlobal/imgSetup", picSetupActive),
        QV_IMAGE("imgGlobal/imgSetup", picSetupFinishedNot),
    };
    return t;
}

#undef QV_IMAGE

// Holds up to 256 pictures, each inserted at the default cost of 1. QCache owns them and deletes
// the least recently used one when full.
QCache<QString, QImage>& popupCache()
{
    static QCache<QString, QImage> cache(256);
    return cache;
}

// Leaves a faint, mostly transparent copy: every pixel keeps its colour and
// loses 220 of its 255 steps of opacity.
void fadeToWatermark(QImage& picture)
{
    // A non-premultiplied format is needed so that lowering alpha leaves the colour channels
    // valid: alpha 255 becomes 35, and any alpha of 220 or less becomes 0.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), std::max(0, qAlpha(p) - 220));
        }
    }
}

} // namespace

int RequiredImageCount() { return static_cast<int>(table().size()); }

QString RequiredImagePath(int index)
{
    // at() throws std::out_of_range for an index outside 0..56 instead of reading past the table.
    const Entry& e = table().at(static_cast<size_t>(index));
    return QString::fromLatin1(e.folder) + QLatin1Char('/') + QString::fromLatin1(e.name) + QStringLiteral(".png");
}

QImage& RequiredImage(int index) { return *table().at(static_cast<size_t>(index)).picture; }

bool LoadRequiredImages()
{
    // Cached popup pictures were drawn from the previous caps and strip, so they are dropped
    // before the new images arrive.
    popupCache().clear();
    // The large icon is optional: its failure is logged and otherwise ignored.
    if (modGlobals::LoadRequiredImage(RequiredImagePath(0), picAppIcon_384x384))
        fadeToWatermark(picAppIcon_384x384);
    // Stops at the first failure, so the entries after it keep whatever they held before.
    for (int i = 1; i < RequiredImageCount(); ++i)
        if (!modGlobals::LoadRequiredImage(RequiredImagePath(i), RequiredImage(i)))
            return false;
    return true;
}

void ReleaseRequiredImages()
{
    popupCache().clear();
    for (int i = 0; i < RequiredImageCount(); ++i)
        RequiredImage(i) = QImage();
}

QImage RenderFlatPopupPicture(const QString& caption, const QImage& icon, int width, int maxWidth, int state)
{
    Q_UNUSED(maxWidth)
    const QImage* left = &picFlatPopLeftNormal;
    const QImage* middle = &picFlatPopRepeatNormal;
    const QImage* right = &picFlatPopRightNormal;
    // Only 1 and 2 select other images; every other state is folded to 0 so that all normal
    // requests share one cache key.
    if (state == 2) {
        left = &picFlatPopLeftDisabled;
        middle = &picFlatPopRepeatDisabled;
        right = &picFlatPopRightDisabled;
    } else if (state == 1) {
        left = &picFlatPopLeftPressed;
        middle = &picFlatPopRepeatPressed;
        right = &picFlatPopRightPressed;
    } else {
        state = 0;
    }

    const QFont font = layout::SmallSystemFont();
    // The key holds everything that changes the pixels: caption, icon identity, width, normalized
    // state and font. The control character keeps the caption from running into the icon number,
    // and a null icon counts as 0.
    const QString key = caption + QLatin1Char('\x1f') + QString::number(icon.isNull() ? 0 : icon.cacheKey())
        + QLatin1Char('/') + QString::number(width) + QLatin1Char('/') + QString::number(state) + QLatin1Char('/')
        + font.key();
    if (const QImage* cached = popupCache().object(key))
        return *cached;

    const QFontMetrics fm(font);
    const int iconW = icon.isNull() ? 0 : icon.width() + 4;
    const int textW = fm.horizontalAdvance(caption);
    const int textH = fm.height();
    const int ascent = fm.ascent();
    // Content width, for example: a left cap of 8, a 16-pixel icon (iconW 20), text 50 wide and a
    // right cap of 12 give W = 8+2+20+50+4+12 = 96.
    const int W = width == -1 ? left->width() + 2 + iconW + textW + 4 + right->width() : width;
    const int H = middle->height();
    // Before the images are loaded the strip is null and H is 0, so a null image is returned and
    // nothing is cached.
    if (W < 1 || H < 1)
        return QImage();

    QImage result(W, H, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    p.drawImage(0, 0, *left);
    // The strip runs under the right cap, which is drawn over it.
    if (middle->width() > 0)
        for (int x = left->width(); x <= W - right->width(); x += middle->width())
            p.drawImage(x, 0, *middle);
    p.drawImage(W - right->width(), 0, *right);

    // Centres the text line vertically: H 22, text height 14 and ascent 11 give a baseline of 4 +
    // 11 = 15.
    const int baseline = static_cast<int>((H - textH) / 2.0 + ascent);
    // The icon sits 2 pixels right of the left cap, centred vertically; an icon taller than H gets
    // a negative top and is clipped.
    if (!icon.isNull())
        p.drawImage(left->width() + 2, static_cast<int>((H - icon.height()) / 2.0), icon);
    // Room left for text at a fixed width: width 80 with the numbers above leaves 80 - 30 - 4 - 12
    // = 34 pixels. When this is 0 or less, no text is drawn.
    const int wrap = width == -1 ? textW : width - (left->width() + 2 + iconW) - 4 - right->width();
    p.setFont(font);
    // Normal and pressed captions are always black, not the palette's text colour.
    p.setPen(state == 2 ? QApplication::palette().color(QPalette::Disabled, QPalette::WindowText) : QColor(Qt::black));
    // A picture sized to its caption shows it whole (the rounded advance
    // can fall a fraction of a pixel short of the text, which eliding would
    // take for too narrow); a fixed width elides what does not fit.
    if (width == -1)
        p.drawText(left->width() + 2 + iconW, baseline, caption);
    else if (wrap > 0)
        p.drawText(left->width() + 2 + iconW, baseline, fm.elidedText(caption, Qt::ElideRight, wrap));
    // Finishes painting before the image is copied into the cache.
    p.end();

    // The cache takes ownership of the heap copy while the caller gets its own copy, so a later
    // eviction does not affect what was returned.
    popupCache().insert(key, new QImage(result));
    return result;
}

} // namespace qv::SharedGlobals
