#pragma once
// Colour-index look-ups of raster images: the colour of an index and the index nearest to a
// colour, over the one colour-index palette (graphics/vectorise/traits/OdCmPackedColor.h).

#include "runtime/OdTypes.h"

// The colour of an index (its low 8 bits) as red × 65536 + green × 256 + blue.
OdUInt32 odcmLookupRGB(OdUInt32 colorIndex);

// The nearest index 1 to 255 of a colour, by squared RGB distance, lowest index on a tie.
class OdCmNearestColorPalette {
public:
  // `colorRef` is a 0x00BBGGRR word.
  static OdUInt32 nearestIndex(OdUInt32 colorRef);
};
