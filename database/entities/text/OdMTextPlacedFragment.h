#pragma once
// OdMTextPlacedFragment: one laid-out piece of a multi-line text, the output element of every
// MText layout and what an MText caches until its next layout. It is also the leading part of
// the parser's fragment record (TextProps), copied out when the fragment is placed.

#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/OdTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdRxObject;

class OdMTextPlacedFragment {
public:
  // Measures m_text raw, once: box width and height, and the end point's x as the advance. The
  // halves of a stacked fraction keep the box they were given.
  void measureBox(OdRxObject* database);

  // Formatting: fonts, text size, width factor, obliquing, tracking and the vertical, underline,
  // overline and strike-through flags.
  OdGiTextStyle m_style;
  OdGePoint3d m_position;
  // The characters when they are not a plain slice of the contents (percent codes replaced,
  // stacked texts); empty otherwise.
  OdString m_text;
  // Entity colour word, method in the top byte; true colour black by default.
  OdUInt32 m_color = 0xC2000000u;
  double m_boxWidth = 0.0;
  double m_boxHeight = 0.0;
  double m_boxAdvance = 0.0;
  // The upper or lower half of a split stacked fraction.
  bool m_stackTop = false;
  bool m_stackBottom = false;
  bool m_hasLine1 = false;
  bool m_hasLine2 = false;
  bool m_hasLine3 = false;
  // Underline (or fraction bar), overline and strike-through segments.
  OdGePoint3d m_line1[2];
  OdGePoint3d m_line2[2];
  OdGePoint3d m_line3[2];
  bool m_boxMeasured = false; // m_boxWidth, m_boxHeight and m_boxAdvance are valid
  bool m_lineBreak = false;   // a line ends after this fragment
  bool m_tab = false;
  // Ends a paragraph in a parsed fragment; starts one in a placed fragment.
  bool m_paragraphEnd = false;
  bool m_columnBreak = false;
  bool m_fieldText = false;
  // Owned by the layout (the four corners of a field box).
  OdArray<OdGePoint3d> m_placementData;
  OdUInt16 m_verticalAlignment = 0; // 0 bottom, 1 centre, 2 top
};
