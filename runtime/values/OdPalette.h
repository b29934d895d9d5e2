#pragma once
// The two fixed 256-entry palettes that map colour indices to screen colours: one for dark
// backgrounds and one for light backgrounds (index 7 black, darker low brightness levels).
// Entries are colour words 0x00BBGGRR (red in the low byte). The tables are constant and live
// for the whole run.

#include "runtime/OdTypes.h"

// The light-background palette when the red, green or blue component of the background colour
// word is 128 or more, else the dark-background palette.
const OdUInt32* odcmPaletteForBackground(OdUInt32 backgroundColour);
const OdUInt32* odcmLightBackgroundPalette();
