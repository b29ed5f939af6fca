#pragma once

#include <QString>

namespace qv::SharedGlobals
{

// The name of the desktop's current appearance, as the owner-drawn lists and
// bars ask for it: GraphiteAppearance when the desktop's selection colour
// is a grey (the bars and selections are then drawn in grey-blue), else
// "com.apple.theme.appearance.aqua.blue". Read at every call, so a change
// of the desktop's colours shows at the next redraw.
QString CurrentAppearanceTheme();
extern const QString GraphiteAppearance;

// Answers name instead of asking the desktop (an empty name ends that);
// for tests.
void SetAppearanceThemeOverride(const QString& name);

} // namespace qv::SharedGlobals
