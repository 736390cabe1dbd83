#pragma once

#include <QPalette>

#include "app/settings/connectionsettings.h"

// The console's appearance for the theme chosen in the View menu, set on
// the application at start-up before the first window: the dark palette
// for dark, the style's own light one for light, and for system the
// desktop's palette where the platform tells it (Qt's light one where it
// does not). Only a palette is set: no style or file is loaded for it.
void ApplyTheme(ThemeMode theme);

// The palette of the dark theme.
QPalette DarkPalette();
