#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDefaultContext.h"

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiExtentsCollector.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <numbers>

OD_RX_DEFINE_SLOT_CLASS(OdGiContext, OdRxObject, odrxGiContextClass)

namespace {

class DummyContext : public OdGiContext {
public:
  OdRxObject* database() const override { return nullptr; }
};

constexpr double kMaxObliquing = 1.4835298641951802; // 85 degrees

double heightOf(const OdFont* font) {
  const double height = font ? font->getAbove() : 1.0;
  return std::fabs(height) <= 1e-10 ? 1.0 : height;
}

OdGeMatrix3d translation(double x, double y) {
  return OdGeMatrix3d::translation(OdGeVector3d(x, y, 0.0));
}

// Glyph units of a font of that height to text space: the style's size and width, obliquing
// within 85 degrees of upright, backward and upside down as mirrors.
OdGeMatrix3d glyphTransform(const OdGiTextStyle& style, double height) {
  const double s = style.textSize() / height;
  OdGeMatrix3d transform = OdGeMatrix3d::scaling(OdGeScale3d(s * style.xScale(), s, s));
  const double angle = style.obliquingAngle();
  if (angle != 0.0 && (angle <= kMaxObliquing || angle >= 2.0 * std::numbers::pi - kMaxObliquing)) {
    OdGeMatrix3d shear;
    shear(0, 1) = std::tan(angle);
    transform = shear * transform;
  }
  if (style.isBackward() || style.isUpsideDown()) {
    OdGeMatrix3d mirror;
    if (style.isBackward())
      mirror(0, 0) = -1.0;
    if (style.isUpsideDown())
      mirror(1, 1) = -1.0;
    transform = mirror * transform;
  }
  return transform;
}
} // namespace

OdGiDrawablePtr OdGiContext::openDrawable(OdDbStub*) {
  return OdGiDrawablePtr();
}

OdDb::LineWeight OdGiContext::hostSettingA() const {
  return OdDb::LineWeight(0);
}

OdGiContext& odgiDummyContext() {
  static OdStaticRxObject<DummyContext> s_context;
  return s_context;
}

bool OdGiContext::isPlotGeneration() const {
  return false;
}

OdUInt32 OdGiContext::numberOfIsolines() const {
  return 4;
}

bool OdGiContext::regenAbort() const {
  return false;
}

void OdGiContext::defaultTextStyle(OdGiTextStyle& style) const {
  // A tracking factor of 0 is raised to the style's minimum.
  style.set(OdString(u"simplex.shx"), OdString(), 1.0, 1.0, 0.0, 0.0, false, false, false, false,
            false);
}

void OdGiContext::drawText(OdGiCommonDraw* draw, OdGePoint3d& endPoint, const OdChar* text,
                           OdInt32 length, const OdGiTextStyle& style, OdUInt32 flags) {
  endPoint = OdGePoint3d::kOrigin;
  if (!draw || !text || length == 0)
    return;
  OdGiTextStyle loaded;
  const OdGiTextStyle* source = &style;
  if (!style.font()) {
    loaded = style;
    loaded.loadFonts(database());
    source = &loaded;
  }
  OdFont* font = source->font();
  OdFont* bigFont = source->bigFont();
  if (!font)
    return;
  const double h = heightOf(font);
  const double hb = heightOf(bigFont);
  OdGeMatrix3d f = glyphTransform(*source, h);
  OdGeMatrix3d b = glyphTransform(*source, hb);
  const bool raw = (flags & kTextRaw) != 0;
  OdTextIterator iterator(text, length, raw, source->codePage(), font, bigFont);
  OdCharProperties properties;
  properties.tracking = source->trackingPercent();
  if (source->isVertical())
    properties.flags |= OdCharProperties::kVertical;
  if (flags & kTextBoxOnly)
    properties.flags |= OdCharProperties::kBoxOnly;
  if (raw || draw->regenType() == kOdGiRegenForExtents) {
    if (source->isUnderlined())
      properties.flags |= OdCharProperties::kUnderlined;
    if (source->isOverlined())
      properties.flags |= OdCharProperties::kOverlined;
    if (source->isStrikethrough())
      properties.flags |= OdCharProperties::kStrikethrough;
  }
  OdGiGeometry& geometry = draw->geometry();
  for (OdUInt16 code = iterator.nextChar(); code != 0; code = iterator.nextChar()) {
    if (!raw) {
      const OdUInt16 lines = OdCharProperties::kUnderlined | OdCharProperties::kOverlined |
                             OdCharProperties::kStrikethrough;
      properties.flags &= static_cast<OdUInt16>(~lines);
      if (iterator.isUnderlined())
        properties.flags |= OdCharProperties::kUnderlined;
      if (iterator.isOverlined())
        properties.flags |= OdCharProperties::kOverlined;
      if (iterator.isStrikethrough())
        properties.flags |= OdCharProperties::kStrikethrough;
    }
    const bool last = iterator.isEndOfText();
    OdUInt16 partner = 0;
    if (code >= 0xD800 && code <= 0xDBFF && !last && !font->isShxFont() &&
        font->supportsSurrogates())
      partner = iterator.nextChar();
    if (!iterator.isVisible())
      continue;
    const bool big = iterator.isFromBigFont() && bigFont;
    OdGePoint2d advance(0.0, 0.0);
    geometry.pushModelTransform(big ? b : f);
    try {
      if (partner != 0)
        font->drawSurrogatePair(code, partner, advance, draw, properties);
      else
        (big ? bigFont : font)->drawCharacter(code, advance, draw, properties);
    } catch (const OdError&) {
      // A glyph the font cannot draw (a damaged definition) costs its character, not the text.
      advance = OdGePoint2d(0.0, 0.0);
    } catch (...) {
      geometry.popModelTransform();
      throw;
    }
    geometry.popModelTransform();
    if (big) {
      b = b * translation(advance.x, advance.y);
      f = f * translation(advance.x * h / hb, advance.y * h / hb);
    } else {
      f = f * translation(advance.x, advance.y);
      if (bigFont)
        b = b * translation(advance.x * hb / h, advance.y * hb / h);
    }
    if (iterator.isEndOfText())
      break;
  }
  endPoint = f * OdGePoint3d::kOrigin;
}

void OdGiContext::drawShape(OdGiCommonDraw* draw, const OdGePoint3d& position, int shapeNumber,
                            const OdGiTextStyle* style) {
  if (!draw || !style || shapeNumber <= 0 || shapeNumber > 0xFFFF)
    return;
  OdGiTextStyle loaded;
  const OdGiTextStyle* source = style;
  if (!style->font()) {
    loaded = *style;
    loaded.loadFonts(database());
    source = &loaded;
  }
  OdFont* font = source->font();
  if (!font)
    return;
  OdGiGeometry& geometry = draw->geometry();
  geometry.pushModelTransform(OdGeMatrix3d::translation(position.asVector()) *
                              glyphTransform(*source, heightOf(font)));
  try {
    OdGePoint2d advance(0.0, 0.0);
    font->drawCharacter(OdChar(shapeNumber), advance, draw, OdCharProperties());
  } catch (const OdError&) {
    // A damaged shape definition draws nothing.
  } catch (...) {
    geometry.popModelTransform();
    throw;
  }
  geometry.popModelTransform();
}

void OdGiContext::textExtentsByVectorizing(const OdGiTextStyle& style, const OdChar* text,
                                           OdInt32 length, OdUInt32 flags, OdGePoint3d& minPoint,
                                           OdGePoint3d& maxPoint, OdGePoint3d* endPoint) {
  OdGiExtentsCollector collector(database());
  OdGiTextStyle measured = style;
  measured.setUpsideDown(false);
  measured.setBackward(false);
  OdGePoint3d end;
  drawText(&collector.worldDraw(), end, text, length, measured, flags);
  if (endPoint)
    *endPoint = end;
  const OdGeExtents3d& extents = collector.extents();
  if (extents.isValidExtents()) {
    minPoint = extents.minPoint();
    maxPoint = extents.maxPoint();
  } else {
    minPoint = OdGePoint3d::kOrigin;
    maxPoint = OdGePoint3d::kOrigin;
  }
}

OD_RX_DEFINE_CLASS(OdGiDefaultContext, OdGiContext, nullptr)
