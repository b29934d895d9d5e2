/*
 * Turns the drawing of an entity into a stream of binary records, each made of a 32-bit byte size,
 * a 32-bit type and a payload. drawEntity() runs the entity's world draw; shapes arrive either by
 * direct calls such as circle() or through the Proc and Out callbacks of the conveyor, and both
 * routes share the same writers. Before a shape goes out, writeTraits() records what changed since
 * m_lastTraits, so the records make sense only when replayed in order. init() has to come first,
 * because the put functions write straight to the stream it sets. OdGrDataSaverR14 replaces the
 * transform records with a matrix it accumulates itself, and a free function draws a labelled box
 * that can stand in for the entity's graphics.
 */
#include "database/entities/explode/OdGrDataSaver.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// These numbers go into the stream as they are, so renumbering an entry would make existing data
// unreadable. Where two entries cover the same shape, such as kText and kTextUnicode, the version
// given to init() decides which one is written.
enum RecordType : OdInt32 {
  kExtents = 1,
  kCircle = 2,
  kCircle3Points = 3,
  kArc = 4,
  kArc3Points = 5,
  kPolyline = 6,
  kPolygon = 7,
  kMesh = 8,
  kShell = 9,
  kText = 10,
  kStyledText = 11,
  kXline = 12,
  kRay = 13,
  kColor = 14,
  kLayer = 16,
  kLinetype = 18,
  kMarker = 19,
  kFillType = 20,
  kTrueColor = 22,
  kLineWeight = 23,
  kLinetypeScale = 24,
  kThickness = 25,
  kPlotStyle = 26,
  kPushClip = 27,
  kPopClip = 28,
  kPushMatrix = 29,
  kPushNormal = 30,
  kPopMatrix = 31,
  kPolylineWithNormal = 32,
  kLwPolyline = 33,
  kMaterial = 34,
  kMapper = 35,
  kTextUnicode = 36,
  kStyledTextUnicode = 38,
};

// Size of an int16 array padded to whole 4-byte units.
OdInt32 int16ArraySize(OdInt32 count) {
  return 2 * (count + (count & 1));
}

// Decides both how stringBytes() encodes characters and which text record type is used. The two
// must stay in step, or a reader would decode the bytes with the wrong width.
bool unicodeStrings(OdDb::DwgVersion version) {
  return version >= OdDb::kAC701a;
}

} // namespace

OdGrDataSaver::OdGrDataSaver() {
  setContext(&m_context);
  // Entities that are invisible, hidden or on a layer that is off are still drawn, so their
  // graphics reach the stream too.
  setVectorizerFlags(kDrawInvisible | kDrawLayerOff | kDrawHidden);
  // The far end of the conveyor is tied back to this object, which is why the Proc and Out methods
  // below receive what the conveyor delivers.
  output().setDestGeometry(*this);
  setDrawContext(&conveyorContext());
  m_lastTraits.m_color = OdCmPackedColor(0xC5000000u);
}

OdGrDataSaver::~OdGrDataSaver() = default;

// Records are appended from wherever the stream stands; nothing is rewound here. The traits in
// effect now become the baseline against which writeTraits() looks for changes.
void OdGrDataSaver::init(OdStreamBuf* stream, OdDbDatabase* database, OdDb::DwgVersion version) {
  m_context.setDatabase(database);
  m_pStream = stream;
  m_version = version;
  m_lastTraits = effectiveTraits();
}

// Chooses between real graphics and the substitute box. The box is drawn through the same
// worldDraw(), so it ends up as ordinary text and polyline records. Without a database there is no
// PROXYGRAPHICS value to ask, and the entity is drawn in full.
void OdGrDataSaver::saveEntity(const OdDbEntity* entity) {
  if (!entity)
    return;
  OdDbDatabase* database = m_context.getDatabase();
  if (database && database->getPROXYGRAPHICS() == 0) {
    oddbDrawBoundingBoxWithClassName(entity, &worldDraw(), database);
    return;
  }
  drawEntity(entity);
}

void OdGrDataSaver::drawEntity(const OdDbEntity* entity) {
  if (!entity)
    return;
  beginVectorization();
  try {
    resetTraitsForDrawable(entity);
    // The baseline is taken after the entity's own traits are applied and before it draws. Traits
    // the entity starts with are therefore not recorded, just the changes it makes while drawing;
    // swapping these two lines would record the starting traits as changes.
    m_lastTraits = effectiveTraits();
    entity->forwardWorldDraw(&worldDraw());
  } catch (...) {
    // beginVectorization() must be matched on the failing path as well, or the vectorizer would
    // stay in its drawing state for the next entity. The exception then goes on to the caller, and
    // records already written stay in the stream.
    endVectorization();
    throw;
  }
  endVectorization();
}

// --- Values -------------------------------------------------------------------------------

void OdGrDataSaver::beginRecord(OdInt32 size, OdInt32 type) {
  // The size counts the whole record, these 8 header bytes included: a record with one 32-bit
  // value has size 12, and one with no payload has size 8. Callers that cannot know the size yet
  // pass 0 and overwrite it afterwards.
  putInt32(size);
  putInt32(type);
  ++m_recordCount;
}

void OdGrDataSaver::putInt16(OdInt16 value) {
  // The value goes out low byte first whatever the byte order of the machine. The unsigned cast
  // keeps the shift well defined for negatives: -2 becomes 0xFFFE and is written as FE FF.
  const OdUInt8 bytes[2] = {OdUInt8(OdUInt16(value)), OdUInt8(OdUInt16(value) >> 8)};
  m_pStream->putBytes(bytes, 2);
}

void OdGrDataSaver::putInt32(OdInt32 value) {
  OdUInt8 bytes[4];
  // Low byte first here too: 258 is written as 02 01 00 00.
  for (int i = 0; i < 4; ++i)
    bytes[i] = OdUInt8(OdUInt32(value) >> (8 * i));
  m_pStream->putBytes(bytes, 4);
}

void OdGrDataSaver::putDouble(double value) {
  OdUInt64 bits = 0;
  // Copying the bits into an integer lets the shifts below fix the byte order; reading the double
  // through an integer pointer would break the aliasing rules.
  std::memcpy(&bits, &value, sizeof bits);
  OdUInt8 bytes[8];
  for (int i = 0; i < 8; ++i)
    bytes[i] = OdUInt8(bits >> (8 * i));
  m_pStream->putBytes(bytes, 8);
}

void OdGrDataSaver::putPoint(const OdGePoint3d& point) {
  putDouble(point.x);
  putDouble(point.y);
  putDouble(point.z);
}

void OdGrDataSaver::putVector(const OdGeVector3d& vector) {
  putDouble(vector.x);
  putDouble(vector.y);
  putDouble(vector.z);
}

void OdGrDataSaver::putMatrix(const OdGeMatrix3d& matrix) {
  // Sixteen doubles, row by row, 128 bytes in all. The translation sits in the last column, so it
  // lands at positions 3, 7 and 11 of the sequence, counted from 0.
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      putDouble(matrix(row, column));
}

// Gives the text without terminator or padding. stringSize() and putString() both start from this
// result, which keeps the announced size and the written bytes equal.
std::vector<OdUInt8> OdGrDataSaver::stringBytes(const OdString& text) const {
  std::vector<OdUInt8> bytes;
  if (unicodeStrings(m_version)) {
    bytes.reserve(std::size_t(text.length()) * 2);
    for (int i = 0; i < text.length(); ++i) {
      const OdUInt16 unit = OdUInt16(text.wideChars()[i]);
      // Each character takes two bytes, low byte first, so the byte count of this form is even.
      bytes.push_back(OdUInt8(unit));
      bytes.push_back(OdUInt8(unit >> 8));
    }
  } else {
    // The player reads the narrow text in the drawing's code page.
    const OdAnsiString narrow(text, oddbDrawingCodePage(m_context.getDatabase()));
    bytes.assign(narrow.chars(), narrow.chars() + narrow.length());
  }
  return bytes;
}

// Gives the size putString() will write for the same text, for headers that must state their
// length in advance. The padding rule here has to match the one there.
OdUInt32 OdGrDataSaver::stringSize(const OdString& text) const {
  const OdUInt32 count = OdUInt32(stringBytes(text).size());
  return count + 4 - count % 4;
}

OdUInt32 OdGrDataSaver::putString(const OdString& text) {
  const std::vector<OdUInt8> bytes = stringBytes(text);
  // Padding runs from 1 to 4 bytes and is not skipped when the length already divides by 4, so the
  // text ends in at least one zero. Five bytes get 3 zeros and take 8; four bytes get 4 zeros and
  // also take 8; an empty text takes 4. Two-byte text has an even length and so gets 2 or 4 zeros,
  // enough for a full zero character.
  const OdUInt32 padding = 4 - OdUInt32(bytes.size()) % 4;
  if (!bytes.empty())
    m_pStream->putBytes(bytes.data(), OdUInt32(bytes.size()));
  const OdUInt8 zeros[4] = {};
  m_pStream->putBytes(zeros, padding);
  return OdUInt32(bytes.size()) + padding;
}

// Layers and linetypes are stored as their position in the owning symbol table, not as ids. The
// table is found through the record's owner, so one method serves both kinds.
OdInt32 OdGrDataSaver::recordIndex(OdDbStub* stub) const {
  const OdDbObjectId id(stub);
  OdDbDatabase* database = m_context.getDatabase();
  const OdDbObjectPtr record = id.openObjectOrNull();
  OdDbObjectId tableId;
  if (!record.isNull())
    tableId = record->ownerId();
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull().get());
  // An id that does not open, or whose owner is not a symbol table, leaves the table null and ends
  // here as eInvalidKey. Callers must deal with null ids before they ask.
  if (!database || table.isNull())
    throw OdError(eInvalidKey);
  const OdInt32 index = OdDbSymbolTableImpl::getImpl(table.get())->indexOfId(id);
  if (index < 0)
    throw OdError(eInvalidKey);
  return index;
}

// Works on a copy, because transformBy() changes the object it is called on and the caller's point
// must stay as it was. Without a matrix the coordinates pass through unchanged.
OdGePoint3d OdGrDataSaver::mapped(const OdGePoint3d& point) const {
  const OdGeMatrix3d* matrix = geometryTransform();
  return matrix ? OdGePoint3d(point).transformBy(*matrix) : point;
}

OdGeVector3d OdGrDataSaver::mapped(const OdGeVector3d& vector) const {
  const OdGeMatrix3d* matrix = geometryTransform();
  return matrix ? OdGeVector3d(vector).transformBy(*matrix) : vector;
}

// --- Traits -------------------------------------------------------------------------------

void OdGrDataSaver::writeTraits() {
  // Runs before a shape's header is written, since a trait record in the middle of another record
  // would corrupt it. Each changed value is copied to m_lastTraits as it is recorded, so two
  // shapes with the same traits share one set of records.
  const OdGiSubEntityTraitsValues& current = effectiveTraits();
  OdGiSubEntityTraitsValues& last = m_lastTraits;
  const OdUInt16 index = current.m_color.colorIndex();
  if (index != last.m_color.colorIndex()) {
    // Putting the index into the remembered colour first lets the next comparison see whether the
    // index alone describes the colour. If the two still differ, a kTrueColor record follows with
    // the full packed value.
    last.m_color.setColorIndex(index);
    beginRecord(12, kColor);
    putInt32(index);
  }
  if (current.m_color != last.m_color) {
    last.m_color = current.m_color;
    beginRecord(12, kTrueColor);
    putInt32(OdInt32(current.m_color.color()));
  }
  if (current.m_layer != last.m_layer) {
    // The new layer is remembered even when it is null and no record is written. Going from layer
    // A to null and back to A therefore records A again.
    last.m_layer = current.m_layer;
    if (current.m_layer) {
      // The index is looked up before the header is written: recordIndex() can throw, and the
      // stream would otherwise be left with a header that has no payload.
      const OdInt32 layer = recordIndex(current.m_layer);
      beginRecord(12, kLayer);
      putInt32(layer);
    }
  }
  if (current.m_linetype != last.m_linetype) {
    last.m_linetype = current.m_linetype;
    // A null linetype cannot be looked up, as recordIndex() would throw, so it gets the fixed
    // value 0x7FFF. As with the layer, the lookup comes before the header.
    const OdInt32 linetype = current.m_linetype ? recordIndex(current.m_linetype) : 0x7FFF;
    beginRecord(12, kLinetype);
    putInt32(linetype);
  }
  if (current.m_fillType != last.m_fillType) {
    last.m_fillType = current.m_fillType;
    beginRecord(12, kFillType);
    putInt32(current.m_fillType);
  }
  if (current.m_lineWeight != last.m_lineWeight) {
    last.m_lineWeight = current.m_lineWeight;
    beginRecord(12, kLineWeight);
    putInt32(current.m_lineWeight);
  }
  if (current.m_linetypeScale != last.m_linetypeScale) {
    last.m_linetypeScale = current.m_linetypeScale;
    beginRecord(16, kLinetypeScale);
    putDouble(current.m_linetypeScale);
  }
  if (current.m_thickness != last.m_thickness) {
    last.m_thickness = current.m_thickness;
    beginRecord(16, kThickness);
    putDouble(current.m_thickness);
  }
  if (current.m_plotStyleNameType != last.m_plotStyleNameType ||
      current.m_plotStyleNameId != last.m_plotStyleNameId) {
    last.m_plotStyleNameType = current.m_plotStyleNameType;
    last.m_plotStyleNameId = current.m_plotStyleNameId;
    // The 0-based place of the style among the entries of "ACAD_PLOTSTYLENAME"; 0 without one.
    OdInt32 place = 0;
    if (OdDbDatabase* database = m_context.getDatabase()) {
      const OdDbDictionaryPtr styles = OdDbDictionary::cast(
          database->getPlotStyleNameDictionaryId(false).openObjectOrNull().get());
      if (!styles.isNull() && current.m_plotStyleNameId) {
        // The position advances with the iterator and follows the kDictCollated order, so a match
        // on the third entry gives 2. A style that is not found leaves place at 0, the same value
        // the first entry has.
        OdInt32 position = 0;
        for (OdDbDictionaryIteratorPtr it = styles->newEntryIterator(OdDbDictionary::kDictCollated);
             !it->atEnd(); it->advance(), ++position) {
          if (it->entryId() == OdDbObjectId(current.m_plotStyleNameId)) {
            place = position;
            break;
          }
        }
      }
    }
    beginRecord(16, kPlotStyle);
    putInt32(current.m_plotStyleNameType);
    putInt32(place);
  }
  if (current.m_material != last.m_material) {
    last.m_material = current.m_material;
    beginRecord(16, kMaterial);
    // The 64-bit handle is split into two 32-bit values, low half first: 0x10000002A is written as
    // 0x2A and then 1.
    const OdUInt64 handle = OdUInt64(OdDbObjectId(current.m_material).getHandle());
    putInt32(OdInt32(OdUInt32(handle)));
    putInt32(OdInt32(OdUInt32(handle >> 32)));
  }
  // Mappers are compared just when one is set, so stale values behind a cleared flag cause no
  // record.
  if (current.m_hasMapper != last.m_hasMapper ||
      (current.m_hasMapper && current.m_mapper != last.m_mapper)) {
    last.m_hasMapper = current.m_hasMapper;
    // Without a mapper the remembered one goes back to the default, and the record below still
    // keeps its full 160 bytes, filled with ones and an identity matrix. Its size is fixed, so
    // both cases must write the same fields.
    last.m_mapper = current.m_hasMapper ? current.m_mapper : OdGiMapper();
    beginRecord(160, kMapper);
    putInt32(0);
    putInt32(0);
    putInt32(current.m_hasMapper ? current.m_mapper.m_projection : 1);
    putInt32(current.m_hasMapper ? current.m_mapper.m_uTiling : 1);
    putInt32(current.m_hasMapper ? current.m_mapper.m_autoTransform : 1);
    putInt32(0);
    putMatrix(current.m_hasMapper ? current.m_mapper.m_transform : OdGeMatrix3d::kIdentity);
  }
}

// Markers are not part of the trait comparison: a record is written at once on each call, even
// when the value repeats.
void OdGrDataSaver::setSelectionMarker(OdGsMarker marker) {
  OdGiBaseVectorizer::setSelectionMarker(marker);
  beginRecord(12, kMarker);
  putInt32(OdInt32(marker));
}

// --- Geometry -----------------------------------------------------------------------------

void OdGrDataSaver::writeCircle(const OdGePoint3d& center, double radius,
                                const OdGeVector3d& normal) {
  OdGePoint3d c = center;
  double r = radius;
  OdGeVector3d n = normal;
  if (const OdGeMatrix3d* matrix = geometryTransform()) {
    // The arc object carries centre, radius and normal through the matrix together, so the radius
    // picks up the scale. It needs a direction to be built, hence the Z axis for a zero normal;
    // without a matrix the normal is written just as it was passed.
    OdGeCircArc3d arc(center, normal.isZeroLength() ? OdGeVector3d::kZAxis : normal, radius);
    arc.transformBy(*matrix);
    c = arc.center();
    r = arc.radius();
    n = arc.normal();
  }
  writeTraits();
  beginRecord(64, kCircle);
  putPoint(c);
  putDouble(r);
  putVector(n);
}

void OdGrDataSaver::writeArc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                             const OdGeVector3d& startVector, double sweepAngle,
                             OdGiArcType arcType) {
  OdGePoint3d c = center;
  double r = radius;
  OdGeVector3d n = normal;
  OdGeVector3d start = startVector;
  double sweep = sweepAngle;
  if (const OdGeMatrix3d* matrix = geometryTransform()) {
    // Building the arc needs an axis and a reference direction in its plane. A zero normal falls
    // back to Z, and a zero start vector to some perpendicular of the axis.
    const OdGeVector3d axis = normal.isZeroLength() ? OdGeVector3d::kZAxis : normal;
    const OdGeVector3d reference = startVector.isZeroLength() ? axis.perpVector() : startVector;
    OdGeCircArc3d arc(center, axis, reference, radius, 0.0, sweepAngle);
    arc.transformBy(*matrix);
    c = arc.center();
    r = arc.radius();
    n = arc.normal();
    // After the transform the start vector is rebuilt from the arc: the reference direction turned
    // by the start angle about the new normal, stretched to the new radius. The sweep is taken
    // from the arc as well, so the written values all describe the same transformed shape.
    start = arc.refVec().rotateBy(arc.startAng(), n) * r;
    sweep = arc.endAng() - arc.startAng();
  }
  writeTraits();
  beginRecord(100, kArc);
  putPoint(c);
  putDouble(r);
  putVector(n);
  putVector(start);
  putDouble(sweep);
  putInt32(OdInt32(arcType));
}

void OdGrDataSaver::writePoints(OdInt32 type, OdInt32 numVertices, const OdGePoint3d* vertexList,
                                const OdGeVector3d* normal) {
  // Bad input is dropped before writeTraits(), so it leaves no trace in the stream. A count of
  // zero is accepted and gives a record without points.
  if (numVertices < 0 || (numVertices > 0 && !vertexList))
    return;
  writeTraits();
  // The 12 covers the header and the point count. Two points with a normal give 12 + 48 + 24 = 84
  // bytes, and the normal comes last.
  beginRecord(12 + 24 * numVertices + (normal ? 24 : 0), type);
  putInt32(numVertices);
  for (OdInt32 i = 0; i < numVertices; ++i)
    putPoint(mapped(vertexList[i]));
  if (normal)
    putVector(mapped(*normal));
}

void OdGrDataSaver::writeTwoPoints(OdInt32 type, const OdGePoint3d& first,
                                   const OdGePoint3d& second) {
  writeTraits();
  beginRecord(56, type);
  putPoint(mapped(first));
  putPoint(mapped(second));
}

void OdGrDataSaver::circle(const OdGePoint3d& center, double radius, const OdGeVector3d& normal) {
  writeCircle(center, radius, normal);
}

void OdGrDataSaver::circle(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                           const OdGePoint3d& thirdPoint) {
  writeTraits();
  beginRecord(80, kCircle3Points);
  putPoint(mapped(firstPoint));
  putPoint(mapped(secondPoint));
  putPoint(mapped(thirdPoint));
}

void OdGrDataSaver::circularArc(const OdGePoint3d& center, double radius,
                                const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                double sweepAngle, OdGiArcType arcType) {
  writeArc(center, radius, normal, startVector, sweepAngle, arcType);
}

void OdGrDataSaver::circularArc(const OdGePoint3d& start, const OdGePoint3d& point,
                                const OdGePoint3d& end, OdGiArcType arcType) {
  writeTraits();
  beginRecord(84, kArc3Points);
  putPoint(mapped(start));
  putPoint(mapped(point));
  putPoint(mapped(end));
  putInt32(OdInt32(arcType));
}

void OdGrDataSaver::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                             const OdGeVector3d* normal, OdGsMarker) {
  // The record that carries a normal is used just for versions after kAC1014; for older ones the
  // normal is left out and the plain form written. The marker argument is not used.
  const bool withNormal = normal && m_version > OdDb::kAC1014;
  writePoints(withNormal ? kPolylineWithNormal : kPolyline, numVertices, vertexList,
              withNormal ? normal : nullptr);
}

void OdGrDataSaver::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) {
  writePoints(kPolygon, numVertices, vertexList, nullptr);
}

// Stores a whole lightweight polyline as its own DWG data instead of single segments. That works
// from kAC1018 on, when the source is an OdDbPolyline and the full range is asked for, meaning
// both fromIndex and numSegs are 0. Other cases go to the base class.
void OdGrDataSaver::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdDbPolylinePtr source = OdDbPolyline::cast(polyline.polyline().get());
  if (m_version < OdDb::kAC1018 || source.isNull() || fromIndex != 0 || numSegs != 0) {
    OdGiBaseVectorizer::pline(polyline, fromIndex, numSegs);
    return;
  }
  OdDbPolylinePtr written = source;
  const OdGeMatrix3d* matrix = geometryTransform();
  if (matrix && !matrix->isEqualTo(OdGeMatrix3d::kIdentity)) {
    // The transformed copy, the source left as it is.
    written = OdDbPolyline::cast(source->cloneObject().get());
    // When the copy cannot be made or refuses the matrix, the base class takes over. Nothing has
    // been written up to this point, so the stream is still in order.
    if (written.isNull() || written->transformBy(*matrix) != eOk) {
      OdGiBaseVectorizer::pline(polyline, fromIndex, numSegs);
      return;
    }
  }
  OdBinaryData bytes;
  OdStaticRxObject<OdDwgStream> stream;
  stream.openForWrite(&bytes);
  OdDbPolylineImpl::getImpl(written.get())->writeDwgData(&stream);
  // The DWG data ends on a bit, not a byte, so the length is rounded up: 1001 bits give (1001 + 7)
  // / 8 = 126 bytes.
  const OdInt32 count = OdInt32((stream.endBit() + 7) / 8);
  writeTraits();
  // The 15 is made of the 8 header bytes, the 4-byte count and the three zeros that close the
  // record. The count itself covers the DWG data without those zeros.
  beginRecord(15 + count, kLwPolyline);
  putInt32(count);
  if (count > 0)
    m_pStream->putBytes(bytes.asArrayPtr(), OdUInt32(count));
  const OdUInt8 zeros[3] = {};
  m_pStream->putBytes(zeros, 3);
}

void OdGrDataSaver::putInt16Array(const std::vector<OdInt16>& values) {
  for (const OdInt16 value : values)
    putInt16(value);
  // A zero is added after an odd number of values so that the next field starts on a 4-byte
  // boundary: three values take 8 bytes, the same as four.
  if (values.size() & 1)
    putInt16(0);
}

std::vector<OdInt16> OdGrDataSaver::recordIndices(OdDbStub* const* ids, OdInt32 count) const {
  std::vector<OdInt16> indices;
  for (OdInt32 i = 0; i < count; ++i)
    indices.push_back(OdInt16(recordIndex(ids[i])));
  return indices;
}

// Writes three blocks for mesh() and shell(): edges, faces, vertices. Each starts with a flag word
// telling which arrays follow, and a null data pointer gives a lone 0. The arrays carry no length
// of their own, so a reader must derive the counts from the geometry, and the caller's arrays must
// hold at least as many entries as the counts passed in.
void OdGrDataSaver::writeDataBlocks(const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                    const OdGiVertexData* vertexData, OdInt32 edges, OdInt32 faces,
                                    OdInt32 vertices) {
  OdInt32 flags = 0;
  if (edgeData) {
    flags |= edgeData->colors() ? 0x1 : 0;
    flags |= edgeData->layerIds() ? 0x2 : 0;
    flags |= edgeData->linetypeIds() ? 0x4 : 0;
    flags |= edgeData->selectionMarkers() ? 0x20 : 0;
    flags |= edgeData->visibility() ? 0x40 : 0;
  }
  putInt32(flags);
  if (flags & 0x1)
    putInt16Array(std::vector<OdInt16>(edgeData->colors(), edgeData->colors() + edges));
  if (flags & 0x2)
    putInt16Array(recordIndices(edgeData->layerIds(), edges));
  if (flags & 0x4)
    putInt16Array(recordIndices(edgeData->linetypeIds(), edges));
  if (flags & 0x20)
    for (OdInt32 i = 0; i < edges; ++i)
      putInt32(OdInt32(edgeData->selectionMarkers()[i]));
  if (flags & 0x40)
    for (OdInt32 i = 0; i < edges; ++i)
      putInt32(edgeData->visibility()[i]);

  flags = 0;
  if (faceData) {
    flags |= faceData->colors() ? 0x1 : 0;
    flags |= faceData->layerIds() ? 0x2 : 0;
    flags |= faceData->selectionMarkers() ? 0x20 : 0;
    flags |= faceData->normals() ? 0x80 : 0;
    flags |= faceData->visibility() ? 0x40 : 0;
  }
  putInt32(flags);
  if (flags & 0x1)
    putInt16Array(std::vector<OdInt16>(faceData->colors(), faceData->colors() + faces));
  if (flags & 0x2)
    putInt16Array(recordIndices(faceData->layerIds(), faces));
  if (flags & 0x20)
    for (OdInt32 i = 0; i < faces; ++i)
      putInt32(OdInt32(faceData->selectionMarkers()[i]));
  // Face normals come before face visibility although their flag is the higher bit. The order of
  // the arrays is part of the format and does not follow the bit values.
  if (flags & 0x80)
    for (OdInt32 i = 0; i < faces; ++i)
      putVector(faceData->normals()[i]);
  if (flags & 0x40)
    for (OdInt32 i = 0; i < faces; ++i)
      putInt32(faceData->visibility()[i]);

  flags = 0;
  if (vertexData) {
    flags |= vertexData->normals() ? 0x80 : 0;
    flags |= vertexData->orientationFlag() != 0 ? 0x400 : 0;
  }
  putInt32(flags);
  if (flags & 0x80)
    for (OdInt32 i = 0; i < vertices; ++i)
      putVector(vertexData->normals()[i]);
  if (flags & 0x400)
    putInt32(vertexData->orientationFlag());
}

void OdGrDataSaver::mesh(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                         const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                         const OdGiVertexData* vertexData) {
  if (numRows < 0 || numColumns < 0 || (numRows * numColumns > 0 && !vertexList))
    return;
  const OdInt32 vertices = numRows * numColumns;
  // Edges along the rows come first, then those along the columns. For 3 rows and 4 columns that
  // is 3 * 3 + 4 * 2 = 17 edges, with 12 vertices and 2 * 3 = 6 faces. The max() calls keep an
  // empty mesh from giving negative counts.
  const OdInt32 edges =
      numRows * std::max(numColumns - 1, 0) + numColumns * std::max(numRows - 1, 0);
  const OdInt32 faces = std::max(numRows - 1, 0) * std::max(numColumns - 1, 0);
  writeTraits();
  // The position is taken after writeTraits(), so it points at this record's own size field and
  // not at a trait record.
  const OdUInt64 start = m_pStream->tell();
  beginRecord(0, kMesh);
  putInt32(numRows);
  putInt32(numColumns);
  for (OdInt32 i = 0; i < vertices; ++i)
    putPoint(mapped(vertexList[i]));
  writeDataBlocks(edgeData, faceData, vertexData, edges, faces, vertices);
  const OdUInt64 end = m_pStream->tell();
  // With the payload written, the size is known and replaces the 0 in the header. The second seek
  // matters as much as the first: without it the next record would overwrite this one from its
  // type field on.
  m_pStream->seek(OdInt64(start), OdSeek::kFromStart);
  putInt32(OdInt32(end - start));
  m_pStream->seek(OdInt64(end), OdSeek::kFromStart);
}

void OdGrDataSaver::shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                          const OdInt32* faceList, const OdGiEdgeData* edgeData,
                          const OdGiFaceData* faceData, const OdGiVertexData* vertexData) {
  if (numVertices < 0 || faceListSize < 0 || (numVertices > 0 && !vertexList) ||
      (faceListSize > 0 && !faceList))
    return;
  // Edges: the loops' vertex counts; faces: the loops, holes included.
  OdInt32 edges = 0;
  OdInt32 faces = 0;
  for (OdInt32 i = 0; i < faceListSize;) {
    // Each loop in the list is a vertex count followed by that many indices, and the sign of the
    // count does not matter here. The list 4,0,1,2,3,-3,4,5,6 gives 7 edges and 2 faces. The step
    // of count + 1 jumps over the indices to the next count.
    const OdInt32 count = std::abs(faceList[i]);
    edges += count;
    ++faces;
    i += count + 1;
  }
  writeTraits();
  const OdUInt64 start = m_pStream->tell();
  beginRecord(0, kShell);
  putInt32(numVertices);
  for (OdInt32 i = 0; i < numVertices; ++i)
    putPoint(mapped(vertexList[i]));
  putInt32(faceListSize);
  for (OdInt32 i = 0; i < faceListSize; ++i)
    putInt32(faceList[i]);
  writeDataBlocks(edgeData, faceData, vertexData, edges, faces, numVertices);
  const OdUInt64 end = m_pStream->tell();
  m_pStream->seek(OdInt64(start), OdSeek::kFromStart);
  putInt32(OdInt32(end - start));
  m_pStream->seek(OdInt64(end), OdSeek::kFromStart);
}

void OdGrDataSaver::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                         const OdGeVector3d& direction, double height, double width,
                         double obliquingAngle, const OdString& message) {
  // Directions go through mapped(), but height and width are plain lengths, so they are multiplied
  // by the scale of the matrix instead.
  double scale = 1.0;
  if (const OdGeMatrix3d* matrix = geometryTransform())
    scale = matrix->scale();
  writeTraits();
  // The size can be stated in advance: 8 for the header, 72 for a point and two vectors, 24 for
  // three doubles, then the padded string. A four-letter text in the two-byte form takes 8 + 4 =
  // 12 there, 116 in total.
  beginRecord(OdInt32(8 + 72 + 24 + stringSize(message)),
              unicodeStrings(m_version) ? kTextUnicode : kText);
  putPoint(mapped(position));
  putVector(mapped(normal));
  putVector(mapped(direction));
  putDouble(height * scale);
  putDouble(width * scale);
  putDouble(obliquingAngle);
  putString(message);
}

void OdGrDataSaver::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                         const OdGeVector3d& direction, const OdChar* text, OdInt32 length,
                         bool raw, const OdGiTextStyle* style) {
  if (!text || !style)
    return;
  // A negative length means the text runs to its terminating zero; otherwise just that many
  // characters are taken.
  const OdString message = length < 0 ? OdString(text) : OdString(text, length);
  const bool unicode = unicodeStrings(m_version);
  writeTraits();
  // This record holds up to four strings of varying length, so its size is filled in at the end,
  // as in mesh().
  const OdUInt64 start = m_pStream->tell();
  beginRecord(0, unicode ? kStyledTextUnicode : kStyledText);
  putPoint(mapped(position));
  putVector(mapped(normal));
  putVector(mapped(direction));
  putString(message);
  // The character count is written separately because the string before it is padded and its byte
  // length does not tell where the text ends.
  putInt32(message.length());
  putInt32(raw ? 1 : 0);
  putDouble(style->textSize());
  putDouble(style->xScale());
  putDouble(style->obliquingAngle());
  putDouble(style->trackingPercent());
  putInt32(style->isBackward() ? 1 : 0);
  putInt32(style->isUpsideDown() ? 1 : 0);
  putInt32(style->isVertical() ? 1 : 0);
  putInt32(style->isUnderlined() ? 1 : 0);
  putInt32(style->isOverlined() ? 1 : 0);
  bool bold = false, italic = false;
  int charset = 0, pitchAndFamily = 0;
  const OdString typeface = style->typeface(bold, italic, charset, pitchAndFamily);
  // The newer form stores the typeface with its attributes and the font file as well. The older
  // one has room for a single name: the typeface if the font is not SHX and has one, else the font
  // file. The big font file name closes both forms.
  if (unicode) {
    putInt32(bold ? 1 : 0);
    putInt32(italic ? 1 : 0);
    putInt32(charset);
    putInt32(pitchAndFamily);
    putString(typeface);
    putString(style->fontFileName());
  } else {
    putString(!style->isShxFont() && !typeface.isEmpty() ? typeface : style->fontFileName());
  }
  putString(style->bigFontFileName());
  const OdUInt64 end = m_pStream->tell();
  m_pStream->seek(OdInt64(start), OdSeek::kFromStart);
  putInt32(OdInt32(end - start));
  m_pStream->seek(OdInt64(end), OdSeek::kFromStart);
}

void OdGrDataSaver::xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  writeTwoPoints(kXline, firstPoint, secondPoint);
}

void OdGrDataSaver::ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  writeTwoPoints(kRay, basePoint, throughPoint);
}

void OdGrDataSaver::setExtents(const OdGeExtents3d& extents) {
  OdGeExtents3d box = extents;
  if (const OdGeMatrix3d* matrix = geometryTransform())
    box.transformBy(*matrix);
  writeTraits();
  beginRecord(56, kExtents);
  putPoint(box.minPoint());
  putPoint(box.maxPoint());
}

// The transform is recorded, not applied: a reader must apply it to the records that follow, up to
// the matching pop. No traits are written here, so a pending trait change appears with the next
// shape, inside the pushed transform.
void OdGrDataSaver::pushModelTransform(const OdGeVector3d& normal) {
  beginRecord(32, kPushNormal);
  putVector(normal);
}

void OdGrDataSaver::pushModelTransform(const OdGeMatrix3d& transform) {
  beginRecord(136, kPushMatrix);
  putMatrix(transform);
}

void OdGrDataSaver::popModelTransform() {
  beginRecord(8, kPopMatrix);
}

// The second argument is not recorded; just the basic boundary has a place in the stream.
void OdGrDataSaver::pushClipBoundary(OdGiClipBoundary* boundary, OdGiAbstractClipBoundary*) {
  pushClipBoundary(boundary);
}

void OdGrDataSaver::pushClipBoundary(OdGiClipBoundary* boundary) {
  if (!boundary)
    return;
  const OdInt32 count = OdInt32(boundary->m_Points.length());
  // The fixed part is 344 bytes, header included, and each 2D point adds 16, so a boundary given
  // by two corners takes 376. A change to the fields below has to be matched in this number.
  beginRecord(344 + 16 * count, kPushClip);
  putVector(boundary->m_vNormal);
  putPoint(boundary->m_ptPoint);
  putInt32(count);
  for (const OdGePoint2d& point : boundary->m_Points) {
    putDouble(point.x);
    putDouble(point.y);
  }
  putMatrix(boundary->m_xToClipSpace);
  putMatrix(boundary->m_xInverseBlockRefXForm);
  putInt32(boundary->m_bClippingFront ? 1 : 0);
  putInt32(boundary->m_bDrawBoundary ? 1 : 0);
  putDouble(boundary->m_dFrontClipZ);
  putDouble(boundary->m_dBackClipZ);
  putInt32(boundary->m_bClippingBack ? 1 : 0);
}

// Nothing here checks that a boundary is open, so pushes and pops have to be paired by the caller.
void OdGrDataSaver::popClipBoundary() {
  beginRecord(8, kPopClip);
}

// --- What the conveyor passes on ----------------------------------------------------------

void OdGrDataSaver::circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                               const OdGeVector3d*) {
  writeCircle(center, radius, normal);
}

void OdGrDataSaver::circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                               const OdGePoint3d& thirdPoint, const OdGeVector3d*) {
  circle(firstPoint, secondPoint, thirdPoint);
}

void OdGrDataSaver::circularArcProc(const OdGePoint3d& center, double radius,
                                    const OdGeVector3d& normal, const OdGeVector3d& startVector,
                                    double sweepAngle, OdGiArcType arcType, const OdGeVector3d*) {
  writeArc(center, radius, normal, startVector, sweepAngle, arcType);
}

void OdGrDataSaver::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                    const OdGePoint3d& end, OdGiArcType arcType,
                                    const OdGeVector3d*) {
  circularArc(start, point, end, arcType);
}

void OdGrDataSaver::polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                 const OdGeVector3d* normal, const OdGeVector3d*,
                                 OdGsMarker marker) {
  polyline(numVertices, vertexList, normal, marker);
}

// The normal and the extrusion are dropped, as the polygon record has room for points alone.
void OdGrDataSaver::polygonProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                const OdGeVector3d*, const OdGeVector3d*) {
  polygon(numVertices, vertexList);
}

void OdGrDataSaver::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  polyline(numPoints, vertexList, nullptr, -1);
}

void OdGrDataSaver::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                               const OdGeVector3d*) {
  polygon(numPoints, vertexList);
}

// Breaks a polyline into separate arc and two-point polyline records. Segments that are neither
// arc nor line are passed over.
void OdGrDataSaver::plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform,
                              OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdUInt32 count = polyline.numVerts();
  // A closed polyline has as many segments as vertices, an open one has one less; the test for 0
  // keeps the unsigned subtraction from wrapping around.
  const OdUInt32 segments = polyline.isClosed() || count == 0 ? count : count - 1;
  // A numSegs of 0 means up to the end. For an open polyline of 4 vertices, starting at 1 with
  // numSegs 5 gives min(3, 6) = 3, so segments 1 and 2 are written.
  const OdUInt32 last = numSegs == 0 ? segments : std::min(segments, fromIndex + numSegs);
  OdGeVector3d normal = polyline.normal();
  if (transform)
    normal.transformBy(*transform);
  for (OdUInt32 index = fromIndex; index < last; ++index) {
    if (polyline.segType(index) == OdGiPolyline::kArc) {
      OdGeCircArc3d arc;
      polyline.getArcSegAt(index, arc);
      if (transform)
        arc.transformBy(*transform);
      // writeArc() wants a vector from the centre to the start point, so the reference direction
      // is turned to the start angle and stretched to the radius.
      const OdGeVector3d start = arc.refVec().rotateBy(arc.startAng(), arc.normal()) * arc.radius();
      writeArc(arc.center(), arc.radius(), arc.normal(), start, arc.endAng() - arc.startAng(),
               kOdGiArcSimple);
    } else if (polyline.segType(index) == OdGiPolyline::kLine) {
      OdGeLineSeg3d line;
      polyline.getLineSegAt(index, line);
      if (transform)
        line.transformBy(*transform);
      const OdGePoint3d points[2] = {line.startPoint(), line.endPoint()};
      // The parameter named polyline hides the method of that name, so the call needs the explicit
      // this.
      this->polyline(2, points, &normal, -1);
    }
  }
}

void OdGrDataSaver::rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  ray(basePoint, throughPoint);
}

void OdGrDataSaver::xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) {
  xline(firstPoint, secondPoint);
}

// --- The R14 form -------------------------------------------------------------------------

void OdGrDataSaverR14::pushModelTransform(const OdGeVector3d& normal) {
  // Reduces the normal to a matrix, so that both kinds of push share one stack and one pop.
  pushModelTransform(OdGeMatrix3d::planeToWorld(normal));
}

void OdGrDataSaverR14::pushModelTransform(const OdGeMatrix3d& transform) {
  // The full product is saved before each push, so a pop restores the exact earlier matrix and
  // needs no inverse.
  m_saved.push_back(m_matrix);
  // The new transform goes on the right and so acts on points first, the outer ones after it. With
  // an outer shift of 10 along X and an inner scale of 2, x = 1 becomes 2 and then 12.
  m_matrix = m_matrix * transform;
}

void OdGrDataSaverR14::popModelTransform() {
  // A pop without a push is ignored and leaves the current matrix as it is.
  if (m_saved.empty())
    return;
  m_matrix = m_saved.back();
  m_saved.pop_back();
}

// --- Bounding box -------------------------------------------------------------------------

OdResult oddbDrawBoundingBoxWithClassName(const OdDbEntity* entity, OdGiWorldDraw* worldDraw,
                                          OdDbDatabase* database) {
  if (!entity || !worldDraw)
    return eNullObjectPointer;
  // The box starts inside out, with its minimum above its maximum, so that extending it by a first
  // point puts both corners on that point.
  OdGeExtents3d box(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  const OdResult status = entity->getGeomExtents(box);
  // An entity without usable extents draws nothing, not even its name; the caller gets the status.
  if (status != eOk)
    return status;
  // For a proxy the name of the class it stands for is shown, since the proxy's own class name
  // would say nothing about the object.
  OdRxClass* original = OdDbObjectImpl::getImpl(entity)->proxyOriginalClass();
  const OdString name = original ? original->name() : entity->getRxClass()->name();
  OdGiTextStyle style;
  try {
    if (database)
      oddbGetGiTextStyle(database->getTextStyleStandardId(), style);
  } catch (const OdError&) {
    // Fonts that do not load leave the name in the default style; the box is drawn all the same.
  }
  OdGiWorldGeometry& geometry = worldDraw->geometry();
  const OdGePoint3d low = box.minPoint();
  const OdGePoint3d high = box.maxPoint();
  // The label sits at the lowest corner and reads along X; the length of -1 asks for the whole
  // name.
  geometry.text(low, OdGeVector3d::kZAxis, OdGeVector3d::kXAxis, name.wideChars(), -1, false,
                &style);
  // The first corner is repeated at the end, because the outline is drawn as an open polyline and
  // would otherwise lack its fourth side.
  const OdGePoint3d bottom[5] = {{low.x, low.y, low.z},
                                 {high.x, low.y, low.z},
                                 {high.x, high.y, low.z},
                                 {low.x, high.y, low.z},
                                 {low.x, low.y, low.z}};
  geometry.polyline(5, bottom, nullptr, -1);
  // A flat box needs just the one rectangle. Otherwise the top rectangle and four vertical edges
  // follow, six polylines in total for the twelve edges of the box.
  if (high.z != low.z) {
    const OdGePoint3d top[5] = {{high.x, high.y, high.z},
                                {low.x, high.y, high.z},
                                {low.x, low.y, high.z},
                                {high.x, low.y, high.z},
                                {high.x, high.y, high.z}};
    geometry.polyline(5, top, nullptr, -1);
    const double corners[4][2] = {
        {high.x, high.y}, {high.x, low.y}, {low.x, low.y}, {low.x, high.y}};
    for (const auto& corner : corners) {
      const OdGePoint3d edge[2] = {{corner[0], corner[1], high.z}, {corner[0], corner[1], low.z}};
      geometry.polyline(2, edge, nullptr, -1);
    }
  }
  return eOk;
}
