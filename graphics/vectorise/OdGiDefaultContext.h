#pragma once
// OdGiDefaultContext: the drawing context every real context derives from. It supplies the
// default text style and the text services: text and shapes are drawn character by character
// through the fonts of their style, into a conveyor geometry (through a small chain of its own
// that places each glyph and gives glyphs of file-named fonts their thickness) or into a draw
// context; they are measured by drawing them into an extents calculator, with measured texts
// kept in the text extents cache. The database root module registers its class.
//
// The text operations read the context's own settings: databaseSettingB (text quality),
// contextFlagE (parameter flag 0x100), contextFlagJ (0x80) and contextFlagK (vertical typeface
// text centred on its column and stacked downwards).

#include "graphics/vectorise/OdGiContext.h"

class OdGiDefaultContext : public OdGiContext {
  OD_RX_DECLARE_CLASS(OdGiDefaultContext);

public:
  // "simplex.shx", no big font, size 1.0, width 1.0, no obliquing, tracking 0 (raised to the
  // style's minimum 0.75), and not backward, upside down, vertical, overlined or underlined.
  void defaultTextStyle(OdGiTextStyle& style) const override;
  // The shape as its one character, without percent codes or special-sign mapping.
  void drawShape(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                 const OdGeVector3d& direction, const OdGeVector3d& upVector, int shapeNumber,
                 const OdGiTextStyle* style, const OdGeVector3d* extrusion) override;
  void drawShape(OdGiCommonDraw* draw, OdGePoint3d& endPoint, int shapeNumber,
                 const OdGiTextStyle* style) override;
  void drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                const OdGeVector3d& direction, const OdGeVector3d& upVector, const OdChar* text,
                OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void drawText(OdGiCommonDraw* draw, const OdGePoint3d& position, double height, double width,
                double obliquingAngle, const OdString& message) override;
  void drawText(OdGiCommonDraw* draw, OdGePoint3d& endPoint, const OdChar* text, OdInt32 length,
                const OdGiTextStyle& style, OdUInt32 flags = 0) override;
  void textExtentsByVectorizing(const OdGiTextStyle& style, const OdChar* text, OdInt32 length,
                                OdUInt32 flags, OdGePoint3d& minPoint, OdGePoint3d& maxPoint,
                                OdGePoint3d* endPoint = nullptr) override;
  void shapeExtentsBox(const OdGiTextStyle& style, int shapeNumber, OdGePoint3d& minPoint,
                       OdGePoint3d& maxPoint) override;
};

// The name of code page 0 ("undefined") to 45 ("cnt"); OdError 5 for any other number.
const OdChar* odrxCodePageName(OdInt32 codePage);
