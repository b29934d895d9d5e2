#pragma once
// OdGiContext: what a drawing is drawn for: the database the drawables belong to, the settings a
// vectoriser asks about, and the text services (drawing and measuring text and shapes through
// their fonts). The interface answers the settings with their defaults; the text services are
// OdGiDefaultContext's, from which every real context derives.

#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdGePoint3d;
class OdGeVector3d;
class OdGiCommonDraw;
class OdGiConveyorGeometry;
class OdGiTextStyle;
class OdGsModel;
struct OdPsPlotStyleValues;
class OdString;

class OdGiContext : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiContext);

public:
  // Bits of the text drawing flags.
  enum : OdUInt32 {
    kTextRaw = 4,     // percent codes are not decoded
    kTextBoxOnly = 8, // SHX glyphs measure by their boxes, pen-up moves included
  };

  // The database of the drawables (a database object; the drawing interfaces do not know its
  // class); null when the drawing belongs to none.
  virtual OdRxObject* database() const = 0;
  // The drawable of an id of the database (a layer, a material, a block), opened for read; null
  // when it cannot be opened. Null by default.
  virtual OdGiDrawablePtr openDrawable(OdDbStub* id);
  // The lineweight that stands for "default" (LWDEFAULT of the host); 0 by default.
  virtual OdDb::LineWeight hostSettingA() const;
  virtual double globalLinetypeScale() const;
  // Fills the style with the default text style.
  virtual void defaultTextStyle(OdGiTextStyle& style) const = 0;
  // Shape `shapeNumber` of the style's shape file drawn into the geometry at the position, along
  // the direction with the up vector (they carry the size: the font's full height maps onto the
  // up vector).
  virtual void drawShape(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                         const OdGeVector3d& direction, const OdGeVector3d& upVector,
                         int shapeNumber, const OdGiTextStyle* style,
                         const OdGeVector3d* extrusion) = 0;
  // The shape at the origin of the current model space, sized as the style's characters are;
  // the pen position after it goes to endPoint.
  virtual void drawShape(OdGiCommonDraw* draw, OdGePoint3d& endPoint, int shapeNumber,
                         const OdGiTextStyle* style) = 0;
  // The characters (length -1: up to the terminating 0) drawn into the geometry as drawShape's
  // conveyor form places them; `raw` leaves percent codes undecoded.
  virtual void drawText(OdGiConveyorGeometry* geometry, const OdGePoint3d& position,
                        const OdGeVector3d& direction, const OdGeVector3d& upVector,
                        const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                        const OdGeVector3d* extrusion) = 0;
  // The message as raw text of the given height in the default style, at the position along x
  // in the plane of z.
  virtual void drawText(OdGiCommonDraw* draw, const OdGePoint3d& position, double height,
                        double width, double obliquingAngle, const OdString& message) = 0;
  // The characters in the style at the origin of the current model space, one glyph at a time
  // through the draw context; the pen position after the text goes to endPoint. `flags` are the
  // text drawing flags above.
  virtual void drawText(OdGiCommonDraw* draw, OdGePoint3d& endPoint, const OdChar* text,
                        OdInt32 length, const OdGiTextStyle& style, OdUInt32 flags = 0) = 0;
  // The box of the text in text space, found by drawing it into an extents calculator (upside
  // down and backward ignored); the origin for a text that draws nothing.
  virtual void textExtentsByVectorizing(const OdGiTextStyle& style, const OdChar* text,
                                        OdInt32 length, OdUInt32 flags, OdGePoint3d& minPoint,
                                        OdGePoint3d& maxPoint, OdGePoint3d* endPoint = nullptr) = 0;
  // The box of the shape in text space; the origin for a shape that draws nothing.
  virtual void shapeExtentsBox(const OdGiTextStyle& style, int shapeNumber, OdGePoint3d& minPoint,
                               OdGePoint3d& maxPoint) = 0;
  virtual OdUInt32 idSettingPercent(OdDbStub* id) const;
  // The id of the database object with the 64-bit handle; null without a database or for a
  // handle not in it. Nothing is created. Null by default.
  virtual OdDbStub* stubByHandle(OdUInt64 handle) const;
  // Whether the drawing is made for a plot; false by default.
  virtual bool isPlotGeneration() const;
  virtual OdGsModel* gsModelHint() const = 0;
  // Whether glyph outlines of typeface text are filled; true by default.
  virtual bool textFillMode() const;
  // Isolines per surface direction; 4 by default.
  virtual OdUInt32 numberOfIsolines() const;
  // Whether text is drawn as boxes; false by default.
  virtual bool quickTextMode() const;
  // The text quality handed to the fonts; 50 by default.
  virtual OdInt32 databaseSettingB() const;
  virtual OdInt32 lookupInDictionary() const;
  virtual OdInt32 hostSettingC() const;
  // 50 for kind 1, else 0.
  virtual OdInt32 fadingPercentage(OdInt32 kind) const;
  // 2 for a non-zero value, else 1.
  virtual OdInt32 objectKindCode(OdInt32 value) const;
  // Text drawing parameter 0x100 of TrueType fonts; false by default.
  virtual bool contextFlagE() const;
  // Whether the drawing should stop (the user gave up on it); false by default.
  virtual bool regenAbort() const;
  virtual OdInt32 plotStyleType() const;
  virtual void plotStyleById(OdDbStub* plotStyleId, OdPsPlotStyleValues& data) const;
  virtual void plotStyleByColorIndex(OdInt32 colorIndex, OdPsPlotStyleValues& data) const;
  virtual OdUInt32 databaseLookupG(OdDbStub* id, OdUInt32 key) const;
  // Without a drawable: whether the context tests drawables; with one: whether it is drawn.
  // False by default.
  virtual bool contextFlagH(const OdGiDrawable* drawable = nullptr) const;
  // Whether silhouette edges of shells are evaluated; false by default.
  virtual bool computeSilhouettes() const;
  virtual void setPlotGeneration(bool plotGeneration) = 0;
  virtual void setGsModelHint(OdGsModel* model) = 0;
  // Text drawing parameter 0x80 of TrueType fonts; false by default.
  virtual bool contextFlagJ() const;
  // Whether vertical typeface text is placed by the context (centred, stacked downwards); false
  // by default.
  virtual bool contextFlagK() const;
};
using OdGiContextPtr = OdSmartPtr<OdGiContext>;

// The context a vectoriser falls back to: no database, nothing opens, every setting its default,
// text and shapes neither drawn nor measured. It lives for the whole run.
OdGiContext& odgiDummyContext();
