// Dimension settings that live only in the "ACAD_DSTYLE_*" extended data of the dimension or
// of its style: jog, inspection, extension arcs and DIMTALN.

#include "database/entities/dimensions/OdDbDimension.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

const OdChar kJogPosition[] = u"ACAD_DSTYLE_DIMJAG_POSITION";
const OdChar kJog[] = u"ACAD_DSTYLE_DIMJAG";
const OdChar kAngularExtension[] = u"ACAD_DSTYLE_DIMANGULAR_EXTENSION";
const OdChar kRadialExtension[] = u"ACAD_DSTYLE_DIMRADIAL_EXTENSION";
const OdChar kInspection[] = u"ACAD_DSTYLE_DIMINSPECT";
const OdChar kTaln[] = u"ACAD_DSTYLE_DIMTALN";
const OdChar kTextFill[] = u"ACAD_DSTYLE_DIMTEXT_FILL";

constexpr int kMarkerCode = 1070;
constexpr int kApplicationCode = 1001;

OdResBufPtr valueOf(const OdDbObject* owner, const OdChar* application, int marker) {
  owner->requireOpenForRead();
  return oddbDimXDataValue(owner->getXData(application), marker);
}

OdInt16 int16Of(const OdDbObject* owner, const OdChar* application, int marker) {
  const OdResBufPtr value = valueOf(owner, application, marker);
  return value.isNull() ? OdInt16(0) : value->getInt16();
}

double doubleOf(const OdDbObject* owner, const OdChar* application, int marker) {
  const OdResBufPtr value = valueOf(owner, application, marker);
  return value.isNull() ? 0.0 : value->getDouble();
}

OdString stringOf(const OdDbObject* owner, const OdChar* application, int marker) {
  const OdResBufPtr value = valueOf(owner, application, marker);
  return value.isNull() ? OdString() : value->getString();
}

} // namespace

OdResBufPtr oddbDimXDataValue(const OdResBufPtr& section, int marker) {
  if (section.isNull())
    return OdResBufPtr();
  for (OdResBufPtr item = section->next(); !item.isNull();) {
    if (item->groupCode() != kMarkerCode)
      throw OdError(eInvalidResBuf);
    const OdResBufPtr value = item->next();
    if (item->getInt16() == marker)
      return value;
    if (value.isNull())
      break;
    item = value->next();
  }
  return OdResBufPtr();
}

void oddbWriteDimTextFillXData(OdDbObject* object) {
  const OdDbDimensionPtr dimension = OdDbDimension::cast(object);
  if (dimension.isNull() || !dimension->database())
    return;
  const OdInt16 fill = dimension->dimtfill();
  const OdCmColor colour = dimension->dimtfillclr();
  const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(
      dimension->dimensionStyle().openObjectOrNull(OdDb::kForRead).get());
  if (!style.isNull() && style->dimtfill() == fill && style->dimtfillclr() == colour)
    return;
  dimension->database()->newRegApp(kTextFill);
  const OdResBufPtr section = OdResBuf::newRbFromOdString(kApplicationCode, OdString(kTextFill));
  OdResBufPtr last = section->setNext(OdResBuf::newRbInt16(kMarkerCode, 376).get());
  last = last->setNext(OdResBuf::newRbInt16(kMarkerCode, fill).get());
  if (fill == 2) {
    // Six little-endian 32-bit integers: 24, 1, the colour's value, 0, 0, 0.
    const OdUInt32 words[6] = {24, 1, colour.color(), 0, 0, 0};
    OdBinaryData bytes;
    for (const OdUInt32 word : words)
      for (int shift = 0; shift < 32; shift += 8)
        bytes.append(OdUInt8((word >> shift) & 0xFF));
    last = last->setNext(OdResBuf::newRbInt16(kMarkerCode, 377).get());
    const OdResBufPtr value = OdResBuf::newRb(1004);
    value->setBinaryChunk(bytes);
    last->setNext(value.get());
  }
  dimension->setXData(section.get());
}

void oddbReadDimTextFillXData(OdDbObject* object) {
  const OdResBufPtr section = object->getXData(kTextFill);
  const OdDbDimensionPtr dimension = OdDbDimension::cast(object);
  if (section.isNull() || dimension.isNull())
    return;
  for (OdResBufPtr item = section->next(); !item.isNull(); item = item->next()) {
    if (item->groupCode() != kMarkerCode)
      continue;
    const OdInt16 marker = item->getInt16();
    const OdResBufPtr value = item->next();
    if (value.isNull())
      break;
    if (marker == 377) {
      // The colour is the third integer; a shorter value holds none.
      const OdBinaryData& bytes = value->getBinaryChunk();
      if (bytes.length() >= 12) {
        const OdUInt32 word = OdUInt32(bytes[8]) | (OdUInt32(bytes[9]) << 8) |
                              (OdUInt32(bytes[10]) << 16) | (OdUInt32(bytes[11]) << 24);
        OdCmColor colour;
        colour.setColor(word);
        dimension->setDimtfillclr(colour);
      }
      item = value;
    } else if (marker == 376 && value->groupCode() == kMarkerCode) {
      dimension->setDimtfill(value->getInt16());
      item = value;
    }
  }
  dimension->setXData(OdResBuf::newRbFromOdString(kApplicationCode, OdString(kTextFill)).get());
}

double oddbDimStyleJogHeightFactor(const OdDbObject* style) {
  const double factor = doubleOf(style, kJog, 388);
  return std::fabs(factor) <= 1e-10 ? 1.5 : factor;
}

bool oddbDimStyleDimtaln(const OdDbObject* style) {
  return int16Of(style, kTaln, 392) != 0;
}

bool OdDbDimension::inspectionOn() const {
  return int16Of(this, kInspection, 393) == 1;
}

OdInt32 OdDbDimension::inspectionFlags() const {
  return int16Of(this, kInspection, 394);
}

OdString OdDbDimension::inspectionLabel() const {
  return stringOf(this, kInspection, 395);
}

OdString OdDbDimension::inspectionRate() const {
  return stringOf(this, kInspection, 396);
}

bool OdDbDimension::hasJog() const {
  return (int16Of(this, kJogPosition, 387) & 1) != 0;
}

OdGePoint3d OdDbDimension::jogPosition() const {
  const OdResBufPtr value = valueOf(this, kJogPosition, 389);
  return value.isNull() ? OdGePoint3d::kOrigin : value->getPoint3d();
}

void OdDbDimension::setJogPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdResBufPtr section = getXData(kJogPosition);
  if (section.isNull()) {
    if (OdDbDatabase* db = database())
      db->newRegApp(kJogPosition);
    section = OdResBuf::newRbFromOdString(kApplicationCode, OdString(kJogPosition));
  }
  if (const OdResBufPtr flags = oddbDimXDataValue(section, 387)) {
    flags->setInt16(OdInt16(flags->getInt16() | 2));
  } else {
    OdResBufPtr last = OdResBuf::lastInChain(section.get());
    last = last->setNext(OdResBuf::newRbInt16(kMarkerCode, 387).get());
    last->setNext(OdResBuf::newRbInt16(kMarkerCode, 3).get());
  }
  if (const OdResBufPtr point = oddbDimXDataValue(section, 389)) {
    point->setPoint3d(position);
  } else {
    OdResBufPtr last = OdResBuf::lastInChain(section.get());
    last = last->setNext(OdResBuf::newRbInt16(kMarkerCode, 389).get());
    last->setNext(OdResBuf::newRbPoint(1010, position).get());
  }
  setXData(section.get());
}

void OdDbDimension::transformJogBy(const OdGeMatrix3d& transform) {
  if (!hasJog())
    return;
  const OdResBufPtr section = getXData(kJogPosition);
  if (const OdResBufPtr point = oddbDimXDataValue(section, 389)) {
    OdGePoint3d position = point->getPoint3d();
    point->setPoint3d(position.transformBy(transform));
    setXData(section.get());
  }
}

double OdDbDimension::jogHeightFactor() const {
  return doubleOf(this, kJog, 388);
}

bool OdDbDimension::angularExtensionOn() const {
  return int16Of(this, kAngularExtension, 387) != 0;
}

bool OdDbDimension::radialExtensionOn() const {
  return int16Of(this, kRadialExtension, 387) != 0;
}

double OdDbDimension::radialExtensionStart() const {
  return doubleOf(this, kRadialExtension, 388);
}

double OdDbDimension::radialExtensionEnd() const {
  return doubleOf(this, kRadialExtension, 390);
}

bool OdDbDimension::dimtaln() const {
  if (const OdResBufPtr value = valueOf(this, kTaln, 392))
    return value->getInt16() != 0;
  const OdDbObjectPtr style =
      OdDbDimensionImpl::getImpl(this)->dimStyleId().openObjectOrNull(OdDb::kForRead);
  return !style.isNull() && oddbDimStyleDimtaln(style.get());
}
