#pragma once

#include <QImage>
#include <QString>

namespace qv::SharedGlobals
{

// The interface pictures that the program's own controls are drawn from:
// caps and strips of flat popup buttons, the rounded search box, the utility
// buttons and bars, the alert sign and a few more. They are read from PNG
// files below the data folder once, at start-up (LoadRequiredImages), and
// shared read-only by every control for the rest of the run; each is a null
// image until then. A PNG's alpha channel is the picture's transparency.

// "imgGeneral"
extern QImage picAppIcon_384x384;
// "imgGlobal/imgFlatCheckbox"
extern QImage picFlatCheckboxOnDisabled, picFlatCheckboxOnPressed, picFlatCheckboxOn, picFlatCheckboxOffDisabled,
    picFlatCheckboxOffPressed, picFlatCheckboxOff, picFlatCheckboxMixedDisabled, picFlatCheckboxMixedPressed,
    picFlatCheckboxMixed;
// "imgGlobal/imgFlatPopup"
extern QImage picFlatPopLeftDisabled, picFlatPopLeftNormal, picFlatPopLeftPressed, picFlatPopRepeatNormal,
    picFlatPopRepeatDisabled, picFlatPopRepeatPressed, picFlatPopRightDisabled, picFlatPopRightNormal,
    picFlatPopRightPressed;
// "imgGlobal/imgFlatPopupMenu"
extern QImage picFlatPopDarkLeft, picFlatPopDarkRepeat, picFlatPopDarkRightNoArrow, picFlatPopLeft, picFlatPopRepeat,
    picFlatPopRight, picFlatPopRightNoArrow;
// "imgGlobal/imgToolbar"
extern QImage arrow, arrowmask, subarrow, subarrowmask, varrow, varrowmask;
// "imgGlobal/imgUtilityButton"
extern QImage borderlessActionImage, borderlessActionImageDisabled, borderlessActionPressed, borderlessAddImage,
    borderlessAddImageDisabled, borderlessAddPressed, borderlessRemoveImage, borderlessRemoveImageDisabled,
    borderlessRemovePressed, borderlessRepeat, borderlessRepeatPressed;
// "imgGlobal/imgRoundedEditfield"
extern QImage picRoundLeft, picRoundLeftWithArrow, picRoundMiddle, picRoundRight, picRoundRightClose,
    picRoundRightPressed;
// "imgGlobal/imgUtilityButtonBar"
extern QImage picCustomPopup, picCustomPopupPressed;
// "imgGlobal/imgGeneralGlobal"
extern QImage picGlobalCards, picTypeAlert, picResizeWidget;
// "imgGlobal/imgSetup"
extern QImage picSetupFinished, picSetupActive, picSetupFinishedNot;

// Number of interface pictures, and each one's path below the data folder
// ("imgGlobal/imgFlatPopup/picFlatPopLeftNormal.png") and storage, in load
// order (index 0 is the optional large application icon).
int RequiredImageCount();
QString RequiredImagePath(int index);
QImage& RequiredImage(int index);

// Loads every interface picture, in order. The large application icon may
// be missing (logged, then left null); any other missing or unreadable file
// stops the loading there (the pictures after it stay null) and gives false.
// Each failure writes one line to the program's log: "Missing required
// image: ", "Required image not a PNG: " or "Low memory failure with
// required PNG: " and the path. Shows nothing: the caller tells the user.
bool LoadRequiredImages();

// Drops every interface picture again (at exit, and for tests).
void ReleaseRequiredImages();

// A flat popup-button picture showing icon (may be null) and caption, for
// painting into list cells. width is the picture's width, or -1 for a width
// that fits the content; state 1 is pressed, 2 disabled, anything else
// normal. The picture is as high as the middle strip. maxWidth is accepted
// for the callers' sake and does not narrow the picture. Pictures are kept
// in a small cache, so repainting a cell does not build them again.
QImage RenderFlatPopupPicture(const QString& caption, const QImage& icon, int width, int maxWidth, int state);

} // namespace qv::SharedGlobals
