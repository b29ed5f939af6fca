#pragma once

#include <QImage>
#include <QString>

namespace qv
{

// One button of an ActionBar: its faces (up, pressed or on, hover), width,
// group, identifier, help tag, whether it is a toggle, and its pressed or on
// state VALUE. Not a control: the bar lays it out, hit-tests it, paints its
// faces and changes VALUE. Shared (std::shared_ptr) between the owner, which
// sets it up, and the bar.
class ActionButton
{
public:
    // 0: the bar's left group; anything else: its right group.
    int Align = 0;
    // Width of the faces in pixels.
    int pWidth = 0;
    // The owner's name for the button (GetButtonByIdentifier).
    QString Identifier;
    // True: the button keeps its VALUE after a click; false: VALUE goes back
    // to false at the release.
    bool Toggle = false;
    QString helptag;
    // Pixels per point of the bar's window, set by the bar before it draws
    // the button (1, or 2 on a high-resolution window; 0 before).
    float scaleFactor = 0;

    bool VALUE() const { return mVALUE; }
    void SetVALUE(bool value) { mVALUE = value; }

    // Stores the three faces; the width becomes the normal face's.
    void SetPicture(const QImage& normal, const QImage& down, const QImage& over);
    const QImage& GetPictureNormal() const { return pPictureNormal; }
    const QImage& GetPictureDown() const { return pPictureDown; }
    const QImage& GetPictureOver() const { return pPictureOver; }
    // The width in points: pWidth divided by scaleFactor (fraction dropped)
    // when that is above 1, else pWidth.
    int GetWidth() const;
    int Left() const { return pLeft; }
    void SetLeft(int left) { pLeft = left; }

    // Builds the normal and pressed faces from an icon: the bar's background
    // strip (the double-resolution one for icons taller than 20 pixels) with
    // the icon centred (two pixels higher on the normal face of a tall icon)
    // and grey lines at both sides; the pressed face over the pressed strip.
    // width is the face width in pixels, or 0 or less for the icon's width
    // plus 10. The hover face is left as it was.
    void CreateStandardButtonWithImage(const QImage& image, int width);

private:
    QImage pPictureOver;
    QImage pPictureNormal;
    QImage pPictureDown;
    int pLeft = 0;
    bool mVALUE = false;
};

} // namespace qv
