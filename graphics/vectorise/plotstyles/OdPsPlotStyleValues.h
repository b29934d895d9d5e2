#pragma once
// The values of one plot style: how objects that use it are plotted (colour, dithering,
// greyscale, pens, screening, linetype, lineweight, line ends and joins, fill).

#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/OdTypes.h"

struct OdPsPlotStyleValues {
  // Bits of the colour policy.
  enum ColorPolicy : OdInt16 {
    kDither = 0x1,
    kGrayscale = 0x2,
    kUseStyleColor = 0x4, // the style's colour replaces the object's
  };
  // The "use the object's" values of the linetype, fill, end and join settings.
  static constexpr OdInt16 kObjectLinetype = 31;
  static constexpr OdInt16 kObjectFillStyle = 73;
  static constexpr OdInt16 kObjectEndStyle = 4;
  static constexpr OdInt16 kObjectJoinStyle = 5;
  // The first fill style value (solid); fill style k of the name list is this plus k.
  static constexpr OdInt16 kFirstFillStyle = 64;

  // Method byte 0xC2 with an RGB value, or 0xC3 with a colour index.
  OdCmPackedColor m_color{0xC2FFFFFFu};
  OdInt16 m_colorPolicy = 0;
  bool m_adaptiveLinetype = false;
  // Intensity in per cent.
  OdInt16 m_screening = 100;
  // -1: automatic.
  OdInt16 m_physicalPenNumber = -1;
  OdInt16 m_virtualPenNumber = -1;
  OdInt16 m_linetype = kObjectLinetype;
  OdInt16 m_fillStyle = kObjectFillStyle;
  // 0 butt, 1 square, 2 round, 3 diamond, 4 the object's.
  OdInt16 m_endStyle = kObjectEndStyle;
  // 0 miter, 1 bevel, 2 round, 3 diamond, 5 the object's.
  OdInt16 m_joinStyle = kObjectJoinStyle;
  double m_linePatternSize = 0.0;
  // 0 or below: the object's own lineweight; k from 1 on: the table's custom lineweight k - 1.
  double m_lineweight = -1.0;
};
