/*
 * Plays the graphics stored with an entity, a little-endian byte stream of sized records, as calls
 * on a world draw. The extension's draw decides from the PROXYSHOW setting and the regeneration
 * type whether to play them, to draw a bounding box or to draw nothing. GrDataDrawer then walks
 * the records, and playRecord decodes each known one through read functions that share the
 * position m_pos and throw on short or bad data. Such a record marks the playback as faulty, and
 * play goes on where the next record starts if that can be told. Attaching hooks one shared player
 * to the proxy entity and SubD mesh classes, and detaching undoes it.
 */
#include "database/services/proxy/OdDbEntityWithGrDataPEImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/explode/OdGrDataSaver.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/solids/OdDbSubDMesh.h"
#include "database/services/OdDbProxy.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Kinds 0 to 38 go to playRecord; others are stepped over by their size.
constexpr OdInt32 kFirstUnknownKind = 39;

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8. Strings in the stream are filled up to
// this length.
OdUInt64 padded4(OdUInt64 count) {
  return (count + 3) & ~OdUInt64(3);
}

// Per-element arrays of a mesh or shell as read; absent ones stay empty.
struct PrimitiveArrays {
  // The drawing call gets pointers into these vectors, so they must stay alive and unchanged until
  // it returns.
  std::vector<OdUInt16> colors;
  std::vector<OdDbStub*> layers;
  std::vector<OdDbStub*> linetypes;
  std::vector<OdGsMarker> markers;
  std::vector<OdUInt8> visibility;
  std::vector<OdGeVector3d> normals;
};

} // namespace

// The bytes are not copied, so they must outlive the drawer. A null pointer counts as an empty
// stream whatever the count says.
GrDataDrawer::GrDataDrawer(const OdUInt8* bytes, OdUInt64 count, OdDbDatabase* database)
    : m_bytes(bytes), m_count(bytes ? count : 0), m_pDatabase(database) {}

// A database given at construction wins; the one of the drawing context is set by draw only when
// none was given.
OdDbDatabase* GrDataDrawer::database() const {
  return m_pDatabase ? m_pDatabase : m_pContextDatabase;
}

// Checks against the whole stream and not the current record, so a read can run past the end of
// its record; draw detects that afterwards.
void GrDataDrawer::need(OdUInt64 count) const {
  // The min keeps the unsigned subtraction from wrapping when m_pos lies beyond the end; nothing
  // is left then.
  if (count > m_count - std::min(m_pos, m_count))
    throw OdError(eUnexpectedEndOfFile);
}

// Built byte by byte, low byte first, so neither the host's byte order nor the alignment matters:
// 2C 01 00 00 gives 300.
OdInt32 GrDataDrawer::readInt() {
  need(4);
  OdUInt32 value = 0;
  for (int i = 0; i < 4; ++i)
    value |= OdUInt32(m_bytes[m_pos + i]) << (8 * i);
  m_pos += 4;
  return OdInt32(value);
}

OdUInt16 GrDataDrawer::readUInt16() {
  need(2);
  const OdUInt16 value = OdUInt16(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
  m_pos += 2;
  return value;
}

double GrDataDrawer::readDouble() {
  need(8);
  OdUInt64 bits = 0;
  for (int i = 0; i < 8; ++i)
    bits |= OdUInt64(m_bytes[m_pos + i]) << (8 * i);
  m_pos += 8;
  // Zero, subnormal, infinite and not-a-number values read as 0.
  const OdUInt64 exponent = (bits >> 52) & 0x7FF;
  if (exponent == 0 || exponent == 0x7FF)
    return 0.0;
  double value = 0.0;
  // Copying the bits turns the integer into a double without breaking the aliasing rules.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The named locals fix the reading order, since C++ leaves the order in which call arguments are
// evaluated open. Only the last read may stand inside the call.
OdGePoint3d GrDataDrawer::readPoint() {
  const double x = readDouble();
  const double y = readDouble();
  return OdGePoint3d(x, y, readDouble());
}

OdGeVector3d GrDataDrawer::readVector() {
  const double x = readDouble();
  const double y = readDouble();
  return OdGeVector3d(x, y, readDouble());
}

// The sixteen values are stored row by row.
OdGeMatrix3d GrDataDrawer::readMatrix() {
  OdGeMatrix3d matrix;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      matrix(row, column) = readDouble();
  return matrix;
}

// The low half comes first. Going through the unsigned type keeps a low half with its top bit set
// from spreading ones into the high half.
OdUInt64 GrDataDrawer::readHandle() {
  const OdUInt64 low = OdUInt32(readInt());
  const OdUInt64 high = OdUInt32(readInt());
  return low | (high << 32);
}

void GrDataDrawer::skip(OdUInt64 count) {
  need(count);
  m_pos += count;
}

// Tests the count against the bytes left before the caller allocates anything: 10 items of 24
// bytes need 240. The product is formed in 64 bits, so a large count does not wrap.
OdInt32 GrDataDrawer::readCount(OdUInt64 itemSize) {
  const OdInt32 count = readInt();
  if (count < 0 || OdUInt64(count) * itemSize > left())
    throw OdError(eInvalidInput);
  return count;
}

OdString GrDataDrawer::readNarrowString() {
  // The terminator is searched for only within what both the record and the stream still allow; a
  // string without one throws.
  const OdUInt64 available = std::min(left(), m_count - std::min(m_pos, m_count));
  const void* end = std::memchr(m_bytes + m_pos, 0, std::size_t(available));
  if (!end)
    throw OdError(eInvalidInput);
  const OdUInt64 length = OdUInt64(static_cast<const OdUInt8*>(end) - (m_bytes + m_pos));
  const OdString text(reinterpret_cast<const char*>(m_bytes + m_pos), int(length),
                      oddbDrawingCodePage(database()));
  // Steps over the terminator and the filling: 5 characters and the terminator make 6 bytes, so 8
  // are passed. The min lets a last string go without its filling.
  skip(std::min(padded4(length + 1), available));
  return text;
}

OdString GrDataDrawer::readWideString() {
  const OdUInt64 available = std::min(left(), m_count - std::min(m_pos, m_count));
  std::u16string units;
  OdUInt64 offset = 0;
  // The offset counts bytes, two per unit, and at the break it is the length without the
  // terminator.
  for (;; offset += 2) {
    if (offset + 2 > available)
      throw OdError(eInvalidInput);
    const char16_t unit = char16_t(m_bytes[m_pos + offset] | (m_bytes[m_pos + offset + 1] << 8));
    if (unit == 0)
      break;
    units.push_back(unit);
  }
  // Two characters take 4 bytes and the terminator 2, which is filled up to 8.
  skip(std::min(padded4(offset + 2), available));
  return OdString(units.c_str());
}

namespace {

// Gives null without a database; recordOf accepts that and answers null in turn.
OdDbSymbolTablePtr openTable(OdDbDatabase* db, bool layers) {
  if (!db)
    return OdDbSymbolTablePtr();
  return OdDbSymbolTable::cast(
      (layers ? db->getLayerTableId() : db->getLinetypeTableId()).openObjectOrNull());
}

OdDbStub* recordOf(const OdDbSymbolTable* table, OdInt32 index) {
  if (!table || index < 0)
    return nullptr;
  // An index the table refuses gives null instead of ending the record, so the caller chooses the
  // fallback.
  try {
    return OdDbSymbolTableImpl::getImpl(table)->idAt(OdUInt32(index)).stub();
  } catch (const OdError&) {
    return nullptr;
  }
}

} // namespace

OdDbStub* GrDataDrawer::layerAt(OdInt32 index) const {
  return index < 0 ? nullptr : recordOf(openTable(database(), true).get(), index);
}

OdDbStub* GrDataDrawer::linetypeAt(OdInt32 index) const {
  return index < 0 ? nullptr : recordOf(openTable(database(), false).get(), index);
}

// The result has one entry per index, null where no record was found. The table is opened once for
// the whole array.
std::vector<OdDbStub*> GrDataDrawer::recordsAt(const std::vector<OdUInt16>& indexes,
                                               bool layers) const {
  std::vector<OdDbStub*> ids(indexes.size(), nullptr);
  if (indexes.empty())
    return ids;
  const OdDbSymbolTablePtr table = openTable(database(), layers);
  // The cast makes the index signed, so 0xFFFF becomes -1 and gives null.
  for (std::size_t i = 0; i < indexes.size(); ++i)
    ids[i] = recordOf(table.get(), OdInt16(indexes[i]));
  return ids;
}

void GrDataDrawer::popOwn(OdGiWorldDraw* worldDraw, bool transform) {
  // Only a push of this playback is popped, never one of the caller's.
  for (auto it = m_pushes.rbegin(); it != m_pushes.rend(); ++it) {
    // The newest push of the wanted sort is taken even if one of the other sort lies above it.
    // With a transform and then a clip pushed, a transform pop removes the first entry and leaves
    // the clip.
    if (*it != transform)
      continue;
    // The base of a reverse iterator points one element further on, hence the step by next.
    // Erasing invalidates the iterator, so the function must return without another turn of the
    // loop.
    m_pushes.erase(std::next(it).base());
    if (transform)
      worldDraw->geometry().popModelTransform();
    else
      worldDraw->geometry().popClipBoundary();
    return;
  }
}

// Starts from a clean state, so one drawer can play more than once. The result is true even after
// bad records; they show only in m_faulty.
bool GrDataDrawer::draw(OdGiWorldDraw* worldDraw) {
  m_faulty = false;
  m_pushes.clear();
  m_pos = 0;
  if (!worldDraw || m_count == 0)
    return true;
  if (!m_pDatabase && worldDraw->context())
    m_pContextDatabase = dynamic_cast<OdDbDatabase*>(worldDraw->context()->database());
  // The first 8 bytes hold no record and are passed over. A stream of 8 bytes or fewer plays
  // nothing and is not marked as faulty.
  m_pos = std::min<OdUInt64>(8, m_count);
  while (m_pos < m_count) {
    const OdUInt64 start = m_pos;
    OdInt32 size = 0;
    OdInt32 kind = 0;
    try {
      size = readInt();
      kind = readInt();
    } catch (const OdError&) {
      m_faulty = true;
      break;
    }
    // The size includes its own 4 bytes and the 4 of the kind: size 32 at position 8 ends at 40
    // and leaves 24 bytes of data. A size below 8 puts the end before m_pos, which stops the loop
    // below instead of letting it run on the same spot.
    m_recordEnd = size < 8 ? start : start + OdUInt64(size);
    if (m_recordEnd < m_pos) {
      m_faulty = true;
      break;
    }
    if (kind >= 0 && kind < kFirstUnknownKind) {
      // The exception stays within the record, so one bad record does not cost the rest of the
      // drawing.
      try {
        playRecord(worldDraw, kind);
      } catch (const OdError&) {
        m_faulty = true;
      }
    } else if (m_recordEnd > m_pos) {
      // A kind outside the known range is marked only if it carries data; an empty one passes
      // silently.
      m_faulty = true;
    }
    // The record has read into the bytes of the next one, so its size and its content disagree and
    // play stops.
    if (m_pos > m_recordEnd) {
      m_faulty = true;
      break;
    }
    // A known kind that leaves bytes unread is marked as well. The jump to the record's end keeps
    // the loop in step with the stream.
    if (m_pos != m_recordEnd) {
      m_faulty = m_faulty || kind < kFirstUnknownKind;
      m_pos = m_recordEnd;
    }
  }
  // Undoes whatever the records left pushed, newest first, so the caller's stacks are as before.
  // Each call removes one entry, which ends the loop.
  while (!m_pushes.empty())
    popOwn(worldDraw, m_pushes.back());
  return true;
}

// Operands are read in stream order, and draw checks afterwards how far the reading went. Records
// that set traits draw nothing; they change the state used by the records after them.
void GrDataDrawer::playRecord(OdGiWorldDraw* worldDraw, OdInt32 kind) {
  OdGiWorldGeometry& geometry = worldDraw->geometry();
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  switch (kind) {
  case 1: {
    const OdGePoint3d low = readPoint();
    const OdGePoint3d high = readPoint();
    geometry.setExtents(OdGeExtents3d(low, high));
    break;
  }
  case 2: {
    const OdGePoint3d center = readPoint();
    const double radius = readDouble();
    const OdGeVector3d normal = readVector();
    // The operands are already read at this point, so a circle without a direction is dropped and
    // the record still ends where it should.
    if (!normal.isZeroLength())
      geometry.circle(center, radius, normal);
    break;
  }
  case 3: {
    const OdGePoint3d first = readPoint();
    const OdGePoint3d second = readPoint();
    geometry.circle(first, second, readPoint());
    break;
  }
  case 4: {
    const OdGePoint3d center = readPoint();
    const double radius = readDouble();
    const OdGeVector3d normal = readVector();
    const OdGeVector3d start = readVector();
    const double sweep = readDouble();
    const OdInt32 arcType = readInt();
    geometry.circularArc(center, radius, normal, start, sweep, OdGiArcType(arcType));
    break;
  }
  case 5: {
    const OdGePoint3d start = readPoint();
    const OdGePoint3d middle = readPoint();
    const OdGePoint3d end = readPoint();
    geometry.circularArc(start, middle, end, OdGiArcType(readInt()));
    break;
  }
  case 6:
  case 7:
  case 32: {
    // A point is three doubles, 24 bytes. The kinds share this layout; only kind 32 has a normal
    // after the points.
    const OdInt32 count = readCount(24);
    std::vector<OdGePoint3d> points(static_cast<std::size_t>(count));
    for (OdGePoint3d& point : points)
      point = readPoint();
    if (kind == 7) {
      geometry.polygon(count, points.data());
    } else if (kind == 6) {
      geometry.polyline(count, points.data(), nullptr, -1);
    } else {
      const OdGeVector3d normal = readVector();
      geometry.polyline(count, points.data(), &normal, -1);
    }
    break;
  }
  case 8:
  case 9:
    playMeshOrShell(worldDraw, kind == 8);
    break;
  case 10:
  case 11:
  case 36:
  case 38:
    playText(worldDraw, kind);
    break;
  case 12:
  case 13: {
    const OdGePoint3d first = readPoint();
    const OdGePoint3d second = readPoint();
    if (kind == 12)
      geometry.xline(first, second);
    else
      geometry.ray(first, second);
    break;
  }
  case 14:
    traits.setColor(OdUInt16(readInt()));
    break;
  case 16:
    // An index without a record leaves the current layer in place, while the line type below is
    // passed on even when it is null.
    if (OdDbStub* layer = layerAt(readInt()))
      traits.setLayer(layer);
    break;
  case 18:
    // The mask keeps the low 15 bits, so the index is never negative; -1 turns into 32767.
    traits.setLineType(linetypeAt(readInt() & 0x7FFF));
    break;
  case 19:
    traits.setSelectionMarker(readInt());
    break;
  case 20:
    traits.setFillType(OdGiFillType(readInt()));
    break;
  case 22: {
    const OdUInt32 word = OdUInt32(readInt());
    // The top byte chooses the colour method and the low 24 bits hold its value. For an RGB
    // colour, FF8000 gives red 255, green 128 and blue 0.
    const OdUInt8 method = OdUInt8(word >> 24);
    const OdUInt32 value = word & 0xFFFFFF;
    OdCmPackedColor color;
    switch (method) {
    case OdCmPackedColor::kByLayer:
    case OdCmPackedColor::kByBlock:
    case OdCmPackedColor::kForeground:
      color.setColorMethod(OdCmPackedColor::ColorMethod(method));
      traits.setTrueColor(color);
      break;
    case OdCmPackedColor::kByColor:
      color.setRGB(OdUInt8(value >> 16), OdUInt8(value >> 8), OdUInt8(value));
      traits.setTrueColor(color);
      break;
    case OdCmPackedColor::kByACI:
      // A larger index, like an unknown method, leaves the colour as the earlier records set it.
      if (value <= 257) {
        color.setColorIndex(OdUInt16(value));
        traits.setTrueColor(color);
      }
      break;
    default:
      break;
    }
    break;
  }
  case 23:
    traits.setLineWeight(OdDb::LineWeight(readInt()));
    break;
  case 24:
    traits.setLineTypeScale(readDouble());
    break;
  case 25:
    traits.setThickness(readDouble());
    break;
  case 26: {
    const OdInt32 type = readInt();
    const OdInt32 index = readInt();
    OdDbStub* styleId = nullptr;
    if (OdDbDatabase* db = database()) {
      const OdDbDictionaryPtr styles =
          OdDbDictionary::cast(db->getPlotStyleNameDictionaryId(false).openObjectOrNull());
      if (!styles.isNull()) {
        OdInt32 position = 0;
        bool found = false;
        // The index is a position in the collated order of the dictionary, so the iteration must
        // use that order or another style would be found.
        for (OdDbDictionaryIteratorPtr it = styles->newEntryIterator(OdDbDictionary::kDictCollated);
             !it->atEnd(); it->advance(), ++position) {
          if (position == index) {
            styleId = it->entryId().stub();
            found = true;
            break;
          }
        }
        // With no entry at that position, a dictionary that has a default supplies it; otherwise
        // the id stays null.
        if (!found) {
          if (const OdDbDictionaryWithDefaultPtr withDefault =
                  OdDbDictionaryWithDefault::cast(styles.get()))
            styleId = withDefault->defaultId().stub();
        }
      }
    }
    traits.setPlotStyleName(OdDb::PlotStyleNameType(type), styleId);
    break;
  }
  case 27: {
    OdGiClipBoundary boundary;
    boundary.m_vNormal = readVector();
    boundary.m_ptPoint = readPoint();
    // A clip point is two doubles, 16 bytes.
    const OdInt32 count = readCount(16);
    for (OdInt32 i = 0; i < count; ++i) {
      const double x = readDouble();
      boundary.m_Points.append(OdGePoint2d(x, readDouble()));
    }
    boundary.m_xToClipSpace = readMatrix();
    boundary.m_xInverseBlockRefXForm = readMatrix();
    boundary.m_bClippingFront = readInt() != 0;
    boundary.m_bClippingBack = readInt() != 0;
    boundary.m_dFrontClipZ = readDouble();
    boundary.m_dBackClipZ = readDouble();
    boundary.m_bDrawBoundary = readInt() != 0;
    geometry.pushClipBoundary(&boundary);
    // Noted only after everything was read and pushed, so a record that breaks off earlier leaves
    // no entry without a push behind it.
    m_pushes.push_back(false);
    break;
  }
  case 28:
    // Without an open clip push of this playback, this does nothing.
    popOwn(worldDraw, false);
    break;
  case 29:
    geometry.pushModelTransform(readMatrix());
    m_pushes.push_back(true);
    break;
  case 30:
    geometry.pushModelTransform(readVector());
    m_pushes.push_back(true);
    break;
  case 31:
    popOwn(worldDraw, true);
    break;
  case 33: {
    const OdInt32 count = readCount(1);
    OdBinaryData bytes;
    bytes.resize(OdUInt32(count));
    if (count > 0)
      std::memcpy(bytes.asArrayPtr(), m_bytes + m_pos, std::size_t(count));
    skip(OdUInt64(count));
    // Three more bytes are passed after the data whatever the count: 10 bytes of data take 13.
    skip(3);
    // The polyline is a temporary outside any database. It decodes the bytes from its own DWG form
    // and then draws itself.
    const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    OdStaticRxObject<OdDwgStream> stream;
    stream.openForRead(&bytes);
    const OdResult status =
        OdDbPolylineImpl::getImpl(polyline.get())->readDwgData(&stream, OdDbObjectId());
    // Thrown on, so that draw marks the record and goes on with the next.
    if (status != eOk)
      throw OdError(status);
    polyline->worldDraw(worldDraw);
    break;
  }
  case 34: {
    const OdUInt64 handle = readHandle();
    OdDbDatabase* db = database();
    traits.setMaterial(db ? db->getObjectIdByHandle(OdDbHandle(handle)).stub() : nullptr);
    break;
  }
  case 35: {
    skip(8);
    OdGiMapper mapper;
    mapper.m_projection = readInt();
    // One stored value sets the tiling in both directions.
    const OdInt32 tiling = readInt();
    mapper.m_uTiling = tiling;
    mapper.m_vTiling = tiling;
    mapper.m_autoTransform = readInt();
    skip(4);
    mapper.m_transform = readMatrix();
    traits.setMapper(&mapper);
    break;
  }
  default: // 0, 15, 17, 21, 37: nothing
    break;
  }
}

// Kinds 10 and 11 hold narrow strings, 36 and 38 wide ones. Kinds 10 and 36 carry only height,
// width and slant, while 11 and 38 carry a full text style.
void GrDataDrawer::playText(OdGiWorldDraw* worldDraw, OdInt32 kind) {
  OdGiWorldGeometry& geometry = worldDraw->geometry();
  const OdGePoint3d position = readPoint();
  OdGeVector3d normal = readVector();
  OdGeVector3d direction = readVector();
  // A zero vector has no direction to normalise and is passed on as it is.
  if (!normal.isZeroLength())
    normal.normalize();
  if (!direction.isZeroLength())
    direction.normalize();
  const bool wide = kind == 36 || kind == 38;
  if (kind == 10 || kind == 36) {
    const double height = readDouble();
    const double width = readDouble();
    const double oblique = readDouble();
    const OdString message = wide ? readWideString() : readNarrowString();
    geometry.text(position, normal, direction, height, width, oblique, message);
    return;
  }
  const OdString message = wide ? readWideString() : readNarrowString();
  OdInt32 length = readInt();
  const bool raw = readInt() != 0;
  const double height = readDouble();
  const double width = readDouble();
  const double oblique = readDouble();
  const double tracking = readDouble();
  const bool backward = readInt() != 0;
  const bool upsideDown = readInt() != 0;
  const bool vertical = readInt() != 0;
  const bool underlined = readInt() != 0;
  const bool overlined = readInt() != 0;
  OdGiTextStyle style;
  // The stream holds underlined before overlined, but the style takes them the other way round;
  // all are plain flags, so the compiler would not notice a swap.
  style.set(OdString(), OdString(), height, width, oblique, tracking, backward, upsideDown,
            vertical, overlined, underlined);
  if (wide) {
    const bool bold = readInt() != 0;
    const bool italic = readInt() != 0;
    const OdInt32 charset = readInt();
    const OdInt32 pitchAndFamily = readInt();
    const OdString typeface = readWideString();
    const OdString fontFile = readWideString();
    const OdString bigFontFile = readWideString();
    // The style keeps its empty font names if both files are empty; one name is enough to set
    // both.
    if (!fontFile.isEmpty() || !bigFontFile.isEmpty()) {
      style.setFontFileName(fontFile);
      style.setBigFontFileName(bigFontFile);
    }
    if (!typeface.isEmpty())
      style.setTypeface(typeface, bold, italic, charset, pitchAndFamily);
  } else {
    const OdString fontFile = readNarrowString();
    const OdString bigFontFile = readNarrowString();
    if (!fontFile.isEmpty() || !bigFontFile.isEmpty()) {
      style.setFontFileName(fontFile);
      style.setBigFontFileName(bigFontFile);
    }
    // A length that does not fit the narrow message becomes -1, which stands for the text up to
    // its terminator. For a message of 5 characters, 9 turns into -1 and 3 stays.
    if (length < 0 || length > message.length())
      length = -1;
  }
  // Comes after all names are set, since the fonts are loaded from them, and before the text is
  // drawn with the style.
  style.loadFonts(database());
  geometry.text(position, normal, direction, message.wideChars(), length, raw, &style);
}

// Reads vertices, then for a shell the face list, then three flag words, each followed by the
// arrays it announces. These arrays carry no counts, so the numbers of edges and faces must be
// worked out first.
void GrDataDrawer::playMeshOrShell(OdGiWorldDraw* worldDraw, bool mesh) {
  OdInt32 rows = 0;
  OdInt32 columns = 0;
  OdInt32 vertexCount = 0;
  if (mesh) {
    rows = readInt();
    columns = readInt();
    if (rows < 0 || columns < 0 || OdUInt64(rows) * OdUInt64(columns) * 24 > left())
      throw OdError(eInvalidInput);
    vertexCount = rows * columns;
  } else {
    vertexCount = readCount(24);
  }
  std::vector<OdGePoint3d> vertices(static_cast<std::size_t>(vertexCount));
  for (OdGePoint3d& point : vertices)
    point = readPoint();
  std::vector<OdInt32> faceList;
  OdInt64 edges = 0;
  OdInt64 faces = 0;
  if (mesh) {
    // Edges along the rows plus edges along the columns: 3 rows of 4 vertices give 3 * 3 + 4 * 2 =
    // 17 edges and 2 * 3 = 6 faces. The max keeps an empty grid from giving negative numbers.
    edges = OdInt64(rows) * std::max(columns - 1, 0) + OdInt64(columns) * std::max(rows - 1, 0);
    faces = OdInt64(std::max(rows - 1, 0)) * std::max(columns - 1, 0);
  } else {
    const OdInt32 length = readCount(4);
    faceList.resize(static_cast<std::size_t>(length));
    for (OdInt32& value : faceList)
      value = readInt();
    // Each loop is a count followed by that many vertex indexes. A negative count is a hole, which
    // adds edges but no face: 4 0 1 2 3 -3 4 5 6 gives 7 edges and 1 face.
    for (std::size_t i = 0; i < faceList.size();) {
      // Widened before the sign is changed, because the smallest 32-bit value has no positive
      // counterpart.
      const OdInt64 count = faceList[i] < 0 ? -OdInt64(faceList[i]) : OdInt64(faceList[i]);
      if (OdUInt64(count) > faceList.size() - i - 1)
        throw OdError(eInvalidInput);
      // The vertex indexes of the loop lie within the vertex list.
      for (std::size_t k = i + 1; k <= i + std::size_t(count); ++k)
        if (faceList[k] < 0 || faceList[k] >= vertexCount)
          throw OdError(eInvalidInput);
      edges += count;
      if (faceList[i] > 0)
        ++faces;
      // Steps over the count as well, so the loop moves on even for a count of 0.
      i += std::size_t(count) + 1;
    }
  }
  OdDbDatabase* db = database();
  // Fallbacks of out-of-range indexes: layer "0" and ByLayer for meshes, null for shells.
  OdDbStub* layerFallback = mesh && db ? db->getLayerZeroId().stub() : nullptr;
  OdDbStub* linetypeFallback = mesh && db ? db->getLinetypeByLayerId().stub() : nullptr;
  // At the end of the stream a missing flag word reads as 0, so a primitive may stop after its
  // vertices and faces.
  auto flagWord = [&]() { return m_pos >= m_count ? 0 : readInt(); };
  // Runs before each resize, so a count the data cannot fill throws instead of allocating.
  auto checkCount = [&](OdInt64 count, OdUInt64 itemSize) {
    if (count < 0 || OdUInt64(count) * itemSize > left())
      throw OdError(eInvalidInput);
  };
  auto readShorts = [&](OdInt64 count, std::vector<OdUInt16>& out) {
    checkCount(count, 2);
    out.resize(std::size_t(count));
    for (OdUInt16& value : out)
      value = readUInt16();
    // An odd number of shorts is filled up to 4 bytes: 3 values take 6 bytes and 2 more are passed
    // over.
    if (count & 1)
      skip(2);
  };
  auto readIds = [&](OdInt64 count, std::vector<OdDbStub*>& out, bool layers) {
    std::vector<OdUInt16> indexes;
    readShorts(count, indexes);
    out = recordsAt(indexes, layers);
    // Runs after the whole array is read, so a bad index costs only its own entry.
    for (OdDbStub*& id : out)
      if (!id)
        id = layers ? layerFallback : linetypeFallback;
  };
  auto readMarkers = [&](OdInt64 count, std::vector<OdGsMarker>& out) {
    checkCount(count, 4);
    out.resize(std::size_t(count));
    for (OdGsMarker& value : out)
      value = readInt();
  };
  // Each flag takes 4 bytes in the stream but is kept in one.
  auto readVisibility = [&](OdInt64 count, std::vector<OdUInt8>& out) {
    checkCount(count, 4);
    out.resize(std::size_t(count));
    for (OdUInt8& value : out)
      value = OdUInt8(readInt());
  };
  auto readNormals = [&](OdInt64 count, std::vector<OdGeVector3d>& out) {
    checkCount(count, 24);
    out.resize(std::size_t(count));
    for (OdGeVector3d& value : out)
      value = readVector();
  };

  PrimitiveArrays edge, face, vertex;
  OdInt32 flags = flagWord();
  // The order of these tests is the order of the arrays in the stream and must not change.
  if (flags & 0x1)
    readShorts(edges, edge.colors);
  if (flags & 0x2)
    readIds(edges, edge.layers, true);
  if (flags & 0x4)
    readIds(edges, edge.linetypes, false);
  if (flags & 0x20)
    readMarkers(edges, edge.markers);
  if (flags & 0x40)
    readVisibility(edges, edge.visibility);
  flags = flagWord();
  if (flags & 0x1)
    readShorts(faces, face.colors);
  if (flags & 0x2)
    readIds(faces, face.layers, true);
  if (flags & 0x20)
    readMarkers(faces, face.markers);
  // Normals come before visibility although their bit is the higher one. Faces have no line type
  // array.
  if (flags & 0x80)
    readNormals(faces, face.normals);
  if (flags & 0x40)
    readVisibility(faces, face.visibility);
  flags = flagWord();
  OdInt32 orientation = 0;
  bool orientationSet = false;
  if (flags & 0x80)
    readNormals(vertexCount, vertex.normals);
  // The separate flag tells a stored orientation of 0 from none at all.
  if (flags & 0x400) {
    orientation = readInt();
    orientationSet = true;
  }

  // Only arrays that were filled are set. The has flags decide below whether a whole block is
  // passed or null, so the geometry sees no empty blocks.
  OdGiEdgeData edgeData;
  bool hasEdges = false;
  if (!edge.colors.empty())
    edgeData.setColors(edge.colors.data()), hasEdges = true;
  if (!edge.layers.empty())
    edgeData.setLayers(edge.layers.data()), hasEdges = true;
  if (!edge.linetypes.empty())
    edgeData.setLinetypes(edge.linetypes.data()), hasEdges = true;
  if (!edge.markers.empty())
    edgeData.setSelectionMarkers(edge.markers.data()), hasEdges = true;
  if (!edge.visibility.empty())
    edgeData.setVisibility(edge.visibility.data()), hasEdges = true;
  OdGiFaceData faceData;
  bool hasFaces = false;
  if (!face.colors.empty())
    faceData.setColors(face.colors.data()), hasFaces = true;
  if (!face.layers.empty())
    faceData.setLayers(face.layers.data()), hasFaces = true;
  if (!face.markers.empty())
    faceData.setSelectionMarkers(face.markers.data()), hasFaces = true;
  if (!face.normals.empty())
    faceData.setNormals(face.normals.data()), hasFaces = true;
  if (!face.visibility.empty())
    faceData.setVisibility(face.visibility.data()), hasFaces = true;
  OdGiVertexData vertexData;
  // An orientation alone is reason enough to pass the vertex data, even without normals.
  const bool hasVertexes = !vertex.normals.empty() || orientationSet;
  if (!vertex.normals.empty())
    vertexData.setNormals(vertex.normals.data());
  vertexData.setOrientationFlag(orientation);

  OdGiWorldGeometry& geometry = worldDraw->geometry();
  if (mesh)
    geometry.mesh(rows, columns, vertices.data(), hasEdges ? &edgeData : nullptr,
                  hasFaces ? &faceData : nullptr, hasVertexes ? &vertexData : nullptr);
  else
    geometry.shell(vertexCount, vertices.data(), OdInt32(faceList.size()), faceList.data(),
                   hasEdges ? &edgeData : nullptr, hasFaces ? &faceData : nullptr,
                   hasVertexes ? &vertexData : nullptr);
}

// ---------------------------------------------------------------------------------------------

bool OdDbEntityWithGrDataPEImpl::draw(const OdDbEntity* entity, OdGiWorldDraw* worldDraw) const {
  if (!entity || !worldDraw)
    return true;
  OdRxObject* contextDatabase = worldDraw->context() ? worldDraw->context()->database() : nullptr;
  OdDbDatabase* database = dynamic_cast<OdDbDatabase*>(contextDatabase);
  // A context whose database is of another class is an error; a context without a database falls
  // back to that of the entity.
  if (contextDatabase && !database)
    throw OdError_NotThatKindOfClass(contextDatabase->getRxClass(),
                                     OdDbDatabase::classDescriptor());
  if (!database)
    database = entity->database();
  // Without a database or its services the setting counts as 1, which plays the graphics.
  const OdInt32 show =
      database && database->appServices() ? database->appServices()->getPROXYSHOW() : 1;
  const OdGiRegenType regen = worldDraw->regenType();
  // These regenerations need the real geometry, so they play it whatever the setting says.
  const bool alwaysPlay = regen == kOdGiRegenForExplode || regen == kOdGiRegenForProxyGraphics ||
                          regen == kOdGiRegenForExtents;
  if (show != 1 && !alwaysPlay) {
    // Setting 2 draws the box, and other values besides 1 draw nothing. The entity counts as drawn
    // in both cases.
    if (show == 2)
      oddbDrawBoundingBoxWithClassName(entity, worldDraw, database);
    return true;
  }
  OdUInt32 count = 0;
  const OdUInt8* bytes = OdDbEntityImpl::getImpl(entity)->graphicsData(count);
  // The drawer gets the entity's own database, because the layer and line type indexes in the
  // records are looked up there. That of the context is used only if the entity has none.
  GrDataDrawer drawer(bytes, count, entity->database());
  return drawer.draw(worldDraw);
}

namespace {

// Built on the first call and shared by both classes.
OdDbEntityWithGrDataPEImpl* playerInstance() {
  static OdStaticRxObject<OdDbEntityWithGrDataPEImpl> instance;
  return &instance;
}

} // namespace

// A class without a descriptor is passed over silently, so this must run after the classes are
// registered or nothing is attached.
void oddbAttachProxyGraphicsPlayer() {
  for (OdRxClass* drawn : {OdDbProxyEntity::classDescriptor(), OdDbSubDMesh::classDescriptor()})
    if (drawn)
      drawn->attachExtension(OdDbEntityWithGrDataPE::classDescriptor(), playerInstance());
}

// Must run while the descriptors still exist; a class whose descriptor is null is passed over.
void oddbDetachProxyGraphicsPlayer() {
  for (OdRxClass* drawn : {OdDbProxyEntity::classDescriptor(), OdDbSubDMesh::classDescriptor()})
    if (drawn)
      drawn->detachExtension(OdDbEntityWithGrDataPE::classDescriptor());
}
