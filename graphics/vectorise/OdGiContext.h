#pragma once
// OdGiContext: what a drawing is drawn for: the database the drawables belong to and whether the
// drawing generates a plot. The graphics layers bound to a database implement it.

#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

class OdGeMatrix3d;
class OdGePoint3d;
class OdGiCommonDraw;
class OdGiTextStyle;

class OdGiContext : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiContext);

public:
  // The database of the drawables (a database object; the drawing interfaces do not know its
  // class); null when the drawing belongs to none.
  virtual OdRxObject* database() const = 0;
  // The drawable of an id of the database (a layer, a material, a block), opened for read; null
  // when it cannot be opened. Null by default.
  virtual OdGiDrawablePtr openDrawable(OdDbStub* id);
  // The lineweight that stands for "default" (LWDEFAULT of the host); 0 by default.
  virtual OdDb::LineWeight hostSettingA() const;
  // Whether the drawing is made for a plot; false by default.
  virtual bool isPlotGeneration() const;
  // Isolines per surface direction; 4 by default.
  virtual OdUInt32 numberOfIsolines() const;
  // Whether the drawing should stop (the user gave up on it); false by default.
  virtual bool regenAbort() const;
  // Fills the style with the default text style: "simplex.shx", no big font, size and width 1,
  // no slant, and no backward, upside-down, vertical, overlined or underlined text.
  virtual void defaultTextStyle(OdGiTextStyle& style) const;

  // Bits of the text drawing flags.
  enum : OdUInt32 {
    kTextRaw = 4,     // percent codes are not decoded
    kTextBoxOnly = 8, // SHX glyphs measure by their boxes, pen-up moves included
  };
  // Draws the characters (length -1: up to the terminating 0) in the style at the origin of the
  // current model space, one glyph at a time through the draw context; the pen position after
  // the text goes to endPoint. A style whose fonts are not loaded loads them for this
  // context's database.
  virtual void drawText(OdGiCommonDraw* draw, OdGePoint3d& endPoint, const OdChar* text,
                        OdInt32 length, const OdGiTextStyle& style, OdUInt32 flags = 0);
  // Draws shape `shapeNumber` of the style's shape file at `position` of the current model
  // space, sized, widened, obliqued and mirrored as the style's characters are. A style whose
  // fonts are not loaded loads them for this context's database; nothing without a font.
  virtual void drawShape(OdGiCommonDraw* draw, const OdGePoint3d& position, int shapeNumber,
                         const OdGiTextStyle* style);
  // The box of the text in text space, found by drawing it into an extents calculator (upside
  // down and backward ignored); the origin for a text that draws nothing.
  virtual void textExtentsByVectorizing(const OdGiTextStyle& style, const OdChar* text,
                                        OdInt32 length, OdUInt32 flags, OdGePoint3d& minPoint,
                                        OdGePoint3d& maxPoint, OdGePoint3d* endPoint = nullptr);
};
using OdGiContextPtr = OdSmartPtr<OdGiContext>;

// The context a vectoriser falls back to: no database, nothing opens, default lineweight 0, no
// plot, no abort, 4 isolines. It lives for the whole run.
OdGiContext& odgiDummyContext();
