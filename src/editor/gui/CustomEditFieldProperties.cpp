/*
 * Setters and lazy getters for the editor control's display settings. Most setters store the
 * value, invalidate every cached line when the change affects how lines or the gutter are painted,
 * and then redraw. Settings that change text geometry (line numbers, invisible characters, tab
 * width) also call updateDesiredColumn(-1). The right margin, the line-number size and the marker
 * pictures are filled in on first read and then kept. A zero colour or margin stands for "not
 * set".
 */
#include "editor/gui/CustomEditField.h"

#include "editor/EditorPaintUtils.h"
#include "editor/GapBuffer.h"
#include "editor/LineManager.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPageSize>
#include <QPalette>
#include <QPrinterInfo>

namespace qv
{

namespace
{

// Drops the alpha byte, keeping only 0xRRGGBB.
Colour toColour(const QColor& colour) { return static_cast<Colour>(colour.rgb() & 0xFFFFFF); }

// The page width, in points, of the default printer's default paper (the
// locale's usual paper when no printer is set up).
int32_t defaultPageWidth()
{
    QPageSize size = QPrinterInfo::defaultPrinter().defaultPageSize();
    // Without a usable printer size, the fallback is Letter (612 points wide) for the US
    // measurement system and A4 (595 points) elsewhere.
    if (!size.isValid()) {
        size = QPageSize(
            QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
    }
    return size.sizePoints().width();
}

} // namespace

void CustomEditField::setBackColor(Colour value)
{
    mBackColor = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setCaretColor(Colour value)
{
    mCaretColor = value;
    Redraw(false);
}

void CustomEditField::setDisplayLineNumbers(bool value)
{
    mDisplayLineNumbers = value;
    // The same -1 call appears in every setter here that changes text geometry.
    updateDesiredColumn(-1);
    InvalidateAllLines();
    Redraw(false);
}

QString CustomEditField::Stats() const
{
    // Without a store, the statistics of an empty GapBuffer are shown, so this works before any
    // text is loaded.
    const QString store = mTextstorage ? mTextstorage->Stats() : GapBuffer().Stats();
    // keyDownTime and redrawTime are divided by 1000 to print milliseconds.
    return store + QStringLiteral("\n") + QStringLiteral("Last keydown (ms): ") + QString::number(keyDownTime / 1000)
        + QStringLiteral(", last redraw (ms): ") + QString::number(redrawTime / 1000) + QStringLiteral(" Sel start: ")
        + QString::number(mSelStart) + QStringLiteral(", Sel length: ") + QString::number(mSelLength)
        + QStringLiteral(", CaretPos:") + QString::number(mCaretPos);
}

void CustomEditField::setTextColor(Colour value)
{
    mTextColor = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setLeftMarginOffset(int32_t value)
{
    mLeftMarginOffset = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setBorder(bool value)
{
    mDrawFrame = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setBorderColor(Colour value)
{
    mFrameColor = value;
    Redraw(false);
}

void CustomEditField::setLineNumbersColor(Colour value)
{
    mLineNumbersColor = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setGutterBackgroundColor(Colour value)
{
    mGutterBackgroundColor = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setGutterSeparationLineColor(Colour value)
{
    mGutterSeparationLineColor = value;
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setDisplayInvisibleCharacters(bool value)
{
    mDisplayInvisibleCharacters = value;
    updateDesiredColumn(-1);
    InvalidateAllLines();
    Redraw(false);
}

void CustomEditField::setTabWidth(int32_t value)
{
    // Values below 1 become 1. The line table gets the same width, so its columns agree with the
    // field's.
    mTabwidth = std::max(value, 1);
    lines().setTabWidth(mTabwidth);
    updateDesiredColumn(-1);
    InvalidateAllLines();
    Redraw(false);
}

int32_t CustomEditField::RightMarginAtPixel()
{
    // 0 means not set: the first read stores the page width in points (for example 595 for A4) and
    // keeps it.
    if (mRightmargin == 0)
        mRightmargin = defaultPageWidth();
    return mRightmargin;
}

void CustomEditField::setRightMarginAtPixel(int32_t value)
{
    mRightmargin = value;
    Redraw(false);
}

void CustomEditField::setDisplayRightMarginMarker(bool value)
{
    mDisplayrightmarginmarker = value;
    Redraw(false);
}

void CustomEditField::setTextSelectionColor(Colour value)
{
    // Black (0) means "use the system colour". The value is stored without a redraw.
    mTextselectioncolor = value == 0x000000 ? SystemHighlightColor() : value;
}

Colour CustomEditField::SystemHighlightColor()
{
    const Colour colour = toColour(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    // Black would read as "not set"; keep the colour just above it.
    return colour == 0x000000 ? 0x000001 : colour;
}

void CustomEditField::setLineNumbersTextFont(const QString& value)
{
    mLinenumberstextfont = value;
    setLineNumOffset(0);
    InvalidateAllLines();
    Redraw(false);
}

int32_t CustomEditField::LineNumbersTextSize()
{
    // On a scaled display an unset size becomes 11 before scaling. The factor is never taken below
    // 1: size 11 at factor 2 gives 22. Unscaled, an unset size stays 0.
    if (retinaScalingFactor > 1 && mLinenumberstextsize == 0)
        mLinenumberstextsize = 11;
    return static_cast<int32_t>(mLinenumberstextsize * std::max(retinaScalingFactor, 1.0f));
}

void CustomEditField::setLineNumbersTextSize(int32_t value)
{
    mLinenumberstextsize = value;
    setLineNumOffset(0);
    InvalidateAllLines();
    Redraw(false);
}

Picture CustomEditField::BlockEndImage()
{
    // Each marker picture is built once from its resource with SplitMaskedPicture and then cached
    // in its field.
    if (!mBlockendimage)
        mBlockendimage = EditorPaintUtils::SplitMaskedPicture(ResourcePictures::blockEndMarker());
    return mBlockendimage;
}

Picture CustomEditField::BlockStartImage()
{
    if (!mBlockstartimage)
        mBlockstartimage = EditorPaintUtils::SplitMaskedPicture(ResourcePictures::blockStartMarker());
    return mBlockstartimage;
}

Picture CustomEditField::BlockFoldedImage()
{
    if (!mBlockfoldedimage)
        mBlockfoldedimage = EditorPaintUtils::SplitMaskedPicture(ResourcePictures::blockFoldedMarker());
    return mBlockfoldedimage;
}

Picture CustomEditField::BookmarkImage()
{
    if (!mBookmarkimage)
        mBookmarkimage = EditorPaintUtils::SplitMaskedPicture(ResourcePictures::bookmarksimg());
    return mBookmarkimage;
}

Picture CustomEditField::RightMarginLineImage()
{
    if (!mRightmarginlineimage) {
        // Red, drawn through a mask of &hAAAAAA: a third opaque.
        mRightmarginlineimage = std::make_shared<QImage>(1, 1, QImage::Format_ARGB32);
        // Alpha 255 - 0xAA = 0x55, which is 85 of 255.
        mRightmarginlineimage->setPixel(0, 0, qRgba(0xFF, 0, 0, 255 - 0xAA));
    }
    return mRightmarginlineimage;
}

} // namespace qv
