/*
 * Gives the font base class its fallback behaviour, picks the codes a font uses for the degree,
 * plus-minus and diameter signs, and finds the registered font services. Each sign function reads
 * the font's kind bits through kindOf and tests them in a fixed order, so the first matching bit
 * decides. odgiMapSpecialCharacter sits on top of the three and is the entry for callers that hold
 * a plain character.
 */
#include "graphics/vectorise/OdFont.h"

#include "graphics/vectorise/OdFontServices.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/system/RxInit.h"

OD_RX_DEFINE_SLOT_CLASS(OdFont, OdRxObject, odrxFontClass)
OD_RX_DEFINE_SLOT_CLASS(OdFontServices, OdRxObject, odrxFontServicesClass)

OdUInt16 OdFont::shapeNumberByName(const OdString&) const {
  return 0;
}

OdString OdFont::shapeNameByNumber(OdUInt16) const {
  return OdString();
}

void OdPolyPolygon3d::appendPoint(const OdGePoint3d& point) {
  m_points.append(point);
  // A count must exist before it is raised, as last() needs an element. After clear(), three
  // points give counts {3}; startPolyline() and one more point give {3, 1}, so the counts still
  // add up to the number of points.
  if (m_counts.isEmpty())
    m_counts.append(0);
  ++m_counts.last();
}

void OdPolyPolygon3d::clear() {
  m_points.clear();
  m_counts.clear();
}

namespace {
// Bits no font of the engine sets but the sign codes test.
constexpr OdUInt32 kPlusMinus177Font = 0x0080;
constexpr OdUInt32 kSymbolPageFont = 0x0200;

OdUInt32 kindOf(const OdFont* font) {
  return font ? font->flags() : 0;
}
} // namespace

OdChar odgiDegreeSignCode(const OdFont* font) {
  const OdUInt32 kind = kindOf(font);
  if (kind & OdFont::kBuiltInSymbols)
    return 126;
  if (kind & OdFont::kExtendedShapes)
    return 248;
  if (kind & OdFont::kShapes10)
    return 127;
  if (kind & (OdFont::kTrueType | OdFont::kUnifont))
    return 176;
  if (kind & kSymbolPageFont)
    return 94;
  return 256;
}

OdChar odgiPlusMinusSignCode(const OdFont* font) {
  const OdUInt32 kind = kindOf(font);
  // Tested before the built-in symbols, so flags 0x00C0 give 177 and not 96.
  if (kind & kPlusMinus177Font)
    return 177;
  if (kind & OdFont::kBuiltInSymbols)
    return 96;
  if (kind & OdFont::kExtendedShapes)
    return 241;
  if (kind & OdFont::kShapes10)
    return 128;
  if (kind & (OdFont::kTrueType | OdFont::kUnifont))
    return 177;
  if (kind & kSymbolPageFont)
    return 200;
  return 257;
}

OdChar odgiDiameterSignCode(const OdFont* font) {
  const OdUInt32 kind = kindOf(font);
  if (kind & OdFont::kBuiltInSymbols)
    return 110;
  if (kind & OdFont::kExtendedShapes)
    return 237;
  if (kind & OdFont::kShapes10)
    return 129;
  // Unlike for the other two signs, TrueType and Unifont differ here; a font with both bits gets
  // 216.
  if (kind & OdFont::kTrueType)
    return 216;
  if (kind & OdFont::kUnifont)
    return 8709;
  if (kind & kSymbolPageFont)
    return 201;
  return 258;
}

// True means the character was recognised, not that its value changed: 0x00B0 in a font with only
// the TrueType bit gives 176, the same number.
bool odgiMapSpecialCharacter(const OdFont* font, OdChar character, OdChar& code) {
  switch (character) {
  case 0x00B0:
    code = odgiDegreeSignCode(font);
    return true;
  case 0x00B1:
    code = odgiPlusMinusSignCode(font);
    return true;
  case 0x00D8:
  case 0x2205:
    code = odgiDiameterSignCode(font);
    return true;
  default:
    code = character;
    return false;
  }
}

OdFontServicesPtr odgiFontServices() {
  OdRxObjectPtr service;
  try {
    service = odrxGetSystemRegistry()->getByKey(odrxFontServicesKey());
  } catch (const OdError& error) {
    // Before the run time starts there is no registry and so no service.
    if (error.code() != eNotInitializedYet)
      throw;
    return OdFontServicesPtr();
  }
  // The cast stands outside the try block, so its error for an object of another class reaches the
  // caller unfiltered.
  return odrxCastChecked<OdFontServices>(service.get());
}

OdResult OdFont::drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                                   OdGiConveyorGeometry* geometry,
                                   const OdCharProperties& properties) {
  OdGePoint2d first(0.0, 0.0);
  OdGePoint2d second(0.0, 0.0);
  // The second unit is drawn even when the first fails; the first failure is the one returned.
  const OdResult result = drawCharacterToConveyor(high, first, geometry, properties);
  const OdResult other = drawCharacterToConveyor(low, second, geometry, properties);
  advance.set(first.x + second.x, first.y + second.y);
  return result != eOk ? result : other;
}

OdResult OdFont::drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                                   OdGiCommonDraw* draw, const OdCharProperties& properties) {
  OdGePoint2d first(0.0, 0.0);
  OdGePoint2d second(0.0, 0.0);
  const OdResult result = drawCharacter(high, first, draw, properties);
  const OdResult other = drawCharacter(low, second, draw, properties);
  // Replaces what the caller had in advance: (0.6, 0) and (0.4, 0) give (1.0, 0).
  advance.set(first.x + second.x, first.y + second.y);
  return result != eOk ? result : other;
}
