// Lightweight polyline: DWG and DXF filing, audit, the conversions run when a drawing is saved to
// an older release or loaded, and the conversion from and to the 2D polyline.

#include "database/entities/polylines/OdDbPolylines.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Moves a lightweight polyline between its arrays and its outside forms: DWG data, DXF groups, a
// round-trip record and a 2D polyline with vertex objects. Vertices, bulges, widths and
// identifiers lie in parallel arrays indexed by vertex. The last three may be shorter than the
// first, and a missing entry then means bulge 0, the constant width or identifier 0. Each reader
// mirrors its writer, so a change of order, flag or group code on one side needs the same change
// on the other. Reading from a file and converting from a 2D polyline both end with at least two
// vertices.
constexpr double kTol = 1e-10;
// Bulges from this size on are refused when read: the DWG path stores 0 for them, the DXF path
// passes over the group.
constexpr double kBulgeLimit = 1e16;
// The DXF vertex count is only a hint: room for at most this many vertices is reserved.
constexpr OdUInt32 kReserveCap = 65536;
const OdChar kPolylineMarker[] = u"AcDbPolyline";
const OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kVertexIdentifierTag[] = u"VERTEXIDENTIFIER";
constexpr OdUInt32 kChunkSize = 127;

// Bits of the 16-bit word that opens the DWG data. The kHas bits tell which optional fields follow
// and steer the reader; kPlinegen and kClosed are complete values with no field behind them.
enum : OdUInt16 {
  kHasNormal = 0x0001,
  kHasThickness = 0x0002,
  kHasConstantWidth = 0x0004,
  kHasElevation = 0x0008,
  kHasBulges = 0x0010,
  kHasWidths = 0x0020,
  kPlinegen = 0x0100,
  kClosed = 0x0200,
  kHasIdentifiers = 0x0400,
};

// A bulge as it is read: 1e16 and more, infinite or NaN give 0.
double readableBulge(double bulge) {
  return std::isfinite(bulge) && std::fabs(bulge) < kBulgeLimit ? bulge : 0.0;
}

// These filers get the base class part only. The polyline's own data holds numbers and no object
// ids, and reader and writer use the same test, so they stay in step.
bool skipsData(const OdDbFiler* filer) {
  const OdDb::FilerType type = filer->filerType();
  return type == OdDb::kIdXlateFiler || type == OdDb::kIdFiler || type == OdDb::kPurgeFiler;
}

// Whether the width pairs count as one common width, and that width.
bool uniformWidths(const OdDbPolylineImpl* impl, double& width) {
  if (impl->m_widths.isEmpty()) {
    width = impl->m_constantWidth;
    return true;
  }
  // A tapered first segment rules out a common width at once; after this test the other pairs only
  // need to equal the first.
  const OdGePoint2d first = impl->m_widths[0];
  if (std::fabs(first.x - first.y) > kTol)
    return false;
  for (const OdGePoint2d& pair : impl->m_widths) {
    if (!pair.isEqualTo(first))
      return false;
  }
  width = first.x;
  // A short width array leaves the remaining vertices at the constant width, so that must agree
  // too. With 4 vertices, pairs (2,2), (2,2) and constant width 0, the last two vertices are 0
  // wide and the result is false.
  return impl->m_widths.length() >= impl->m_vertices.length() ||
         std::fabs(width - impl->m_constantWidth) <= kTol;
}

// The identifiers as the round-trip record holds them: the count n + 1 and the n values, 32-bit
// little-endian each.
OdBinaryData identifierBuffer(const OdDbPolylineImpl* impl) {
  const OdUInt32 count = impl->m_vertexIds.length();
  OdBinaryData buffer;
  // Identifiers 7 and 9 give 12 bytes holding the values 3, 7, 9. The leading number counts
  // itself, which lets the load check it against the buffer size.
  buffer.resize((count + 1) * 4);
  auto put = [&](OdUInt32 index, OdUInt32 value) {
    for (int byte = 0; byte < 4; ++byte)
      buffer[index * 4 + byte] = OdUInt8(value >> (8 * byte));
  };
  put(0, count + 1);
  for (OdUInt32 i = 0; i < count; ++i)
    put(i + 1, OdUInt32(impl->m_vertexIds[i]));
  return buffer;
}

// The caller must make sure that four bytes follow the offset. The cast before the shift keeps a
// top byte of 0x80 or more out of signed arithmetic.
OdUInt32 getLittleEndian(const OdBinaryData& buffer, OdUInt32 offset) {
  OdUInt32 value = 0;
  for (int byte = 0; byte < 4; ++byte)
    value |= OdUInt32(buffer[offset + byte]) << (8 * byte);
  return value;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbPolylineImpl::writeDwgData(OdDbDwgFiler* filer) const {
  // Writes the flag word, the optional single values, all the counts and then the arrays. The
  // counts come first so that readDwgData can check them together before it makes room.
  const OdInt32 version = filer->dwgVersion();
  const OdUInt32 count = m_vertices.length();
  const bool bulges = hasBulges();
  const bool widths = hasWidths();
  // Releases up to kAC1021 get no identifiers here; decomposeForSave puts them in an extension
  // record for those. An array of zeros is left out as well, since zero is the default.
  const bool identifiers =
      version > OdDb::kAC1021 &&
      std::any_of(m_vertexIds.begin(), m_vertexIds.end(), [](OdInt32 id) { return id != 0; });
  OdUInt16 flags = 0;
  if (m_normal != OdGeVector3d::kZAxis)
    flags |= kHasNormal;
  if (std::fabs(m_thickness) >= kTol)
    flags |= kHasThickness;
  // The constant width is written only when no width pairs are, because the pairs already include
  // it for vertices without an entry of their own.
  if (!widths && m_constantWidth >= kTol)
    flags |= kHasConstantWidth;
  if (std::fabs(m_elevation) >= kTol)
    flags |= kHasElevation;
  if (bulges)
    flags |= kHasBulges;
  if (widths)
    flags |= kHasWidths;
  if (m_plinegen)
    flags |= kPlinegen;
  if (m_closed)
    flags |= kClosed;
  if (identifiers)
    flags |= kHasIdentifiers;

  filer->writeInt16(OdInt16(flags));
  if (flags & kHasConstantWidth)
    filer->writeDouble(m_constantWidth);
  if (flags & kHasElevation)
    filer->writeDouble(m_elevation);
  if (flags & kHasThickness)
    filer->writeDouble(m_thickness);
  if (flags & kHasNormal)
    oddbWriteNormal(filer, m_normal);
  filer->writeInt32(OdInt32(count));
  // Each optional array is written with the full vertex count, even if it is shorter in memory;
  // the loops below fill in the defaults.
  if (bulges)
    filer->writeInt32(OdInt32(count));
  if (identifiers)
    filer->writeInt32(OdInt32(count));
  if (widths)
    filer->writeInt32(OdInt32(count));

  OdDwgStream* stream = OdDwgStream::cast(filer).get();
  for (OdUInt32 i = 0; i < count; ++i) {
    const OdGePoint2d& point = m_vertices[i];
    if (!stream) {
      filer->writeDouble(point.x);
      filer->writeDouble(point.y);
    } else if (i > 0 && version > OdDb::kAC1014) {
      stream->writeDoubleWithDefault(point.x, m_vertices[i - 1].x);
      stream->writeDoubleWithDefault(point.y, m_vertices[i - 1].y);
    } else {
      stream->writeRawDouble(point.x);
      stream->writeRawDouble(point.y);
    }
  }
  if (bulges) {
    for (OdUInt32 i = 0; i < count; ++i)
      filer->writeDouble(bulgeAt(i));
  }
  if (identifiers) {
    for (OdUInt32 i = 0; i < count; ++i)
      filer->writeInt32(i < m_vertexIds.length() ? m_vertexIds[i] : 0);
  }
  if (widths) {
    for (OdUInt32 i = 0; i < count; ++i) {
      const OdGePoint2d pair =
          i < m_widths.length() ? m_widths[i] : OdGePoint2d(m_constantWidth, m_constantWidth);
      filer->writeDouble(pair.x);
      filer->writeDouble(pair.y);
    }
  }
}

// Reads in the order of writeDwgData. Single values whose flag is missing are reset to their
// defaults, so nothing remains from an earlier state of the object.
OdResult OdDbPolylineImpl::readDwgData(OdDbDwgFiler* filer, const OdDbObjectId& objectId) {
  const OdInt32 version = filer->dwgVersion();
  const OdUInt16 flags = OdUInt16(filer->readInt16());
  m_closed = (flags & kClosed) ? 1 : 0;
  m_plinegen = (flags & kPlinegen) ? 1 : 0;
  m_constantWidth = (flags & kHasConstantWidth) ? filer->readDouble() : 0.0;
  m_elevation = (flags & kHasElevation) ? filer->readDouble() : 0.0;
  setThickness((flags & kHasThickness) ? filer->readDouble() : 0.0);
  m_normal = OdGeVector3d::kZAxis;
  if (flags & kHasNormal) {
    OdGeVector3d normal;
    oddbReadNormal(filer, normal);
    m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId);
  }

  // Counts are unsigned and must fit what is left: a vertex takes at least two default-double
  // codes, a bulge and an identifier one code each, a width pair two.
  const OdUInt32 count = filer->checkedCount(OdUInt32(filer->readInt32()), 4);
  const OdUInt32 bulgeCount =
      (flags & kHasBulges) ? filer->checkedCount(OdUInt32(filer->readInt32()), 2) : 0;
  const OdUInt32 identifierCount = (version > OdDb::kAC1021 && (flags & kHasIdentifiers))
                                       ? filer->checkedCount(OdUInt32(filer->readInt32()), 2)
                                       : 0;
  const OdUInt32 widthCount =
      (flags & kHasWidths) ? filer->checkedCount(OdUInt32(filer->readInt32()), 4) : 0;
  // Each count may fit alone while all of them together do not, so the sum is tested too, before
  // any array is sized. For 10 vertices with bulges and widths it is 40 + 20 + 40 = 100. The
  // products are 64-bit because a count of 2^30 times 4 no longer fits in 32 bits.
  filer->checkedCount(OdInt64(count) * 4 + OdInt64(bulgeCount) * 2 + OdInt64(identifierCount) * 2 +
                      OdInt64(widthCount) * 4);

  OdGePoint2dArray vertices;
  vertices.resize(count);
  OdDwgStream* stream = OdDwgStream::cast(filer).get();
  for (OdUInt32 i = 0; i < count; ++i) {
    OdGePoint2d& point = vertices[i];
    if (!stream) {
      point.x = filer->readDouble();
      point.y = filer->readDouble();
    } else if (i > 0 && version > OdDb::kAC1014) {
      // The default is the vertex just read, so the vertices must be decoded in order.
      point.x = stream->readDoubleWithDefault(vertices[i - 1].x);
      point.y = stream->readDoubleWithDefault(vertices[i - 1].y);
    } else {
      point.x = stream->readRawDouble();
      point.y = stream->readRawDouble();
    }
  }
  OdGeDoubleArray bulges;
  bulges.resize(bulgeCount);
  for (OdUInt32 i = 0; i < bulgeCount; ++i)
    bulges[i] = readableBulge(filer->readDouble());
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> identifiers;
  identifiers.resize(identifierCount);
  for (OdUInt32 i = 0; i < identifierCount; ++i)
    identifiers[i] = filer->readInt32();
  OdGePoint2dArray widths;
  widths.resize(widthCount);
  for (OdUInt32 i = 0; i < widthCount; ++i) {
    widths[i].x = filer->readDouble();
    widths[i].y = filer->readDouble();
  }
  // The arrays are read into locals and assigned together here, so an exception while reading them
  // leaves the old arrays in place.
  m_vertices = vertices;
  m_bulges = bulges;
  m_vertexIds = identifiers;
  m_widths = widths;
  // Only a load from a file is brought up to two vertices; other filers get back exactly what was
  // written.
  if (filer->filerType() == OdDb::kFileFiler)
    ensureTwoVertices();
  return eOk;
}

void OdDbPolyline::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  if (!skipsData(filer))
    OdDbPolylineImpl::getImpl(this)->writeDwgData(filer);
}

OdResult OdDbPolyline::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDwgFields(filer);
  // A failure in the base class ends the read here, because the filer's position is then no longer
  // the start of the polyline's data.
  if (result != eOk || skipsData(filer))
    return result;
  return OdDbPolylineImpl::getImpl(this)->readDwgData(filer, objectId());
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbPolyline::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFields(filer);
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  const OdUInt32 count = impl->m_vertices.length();
  filer->writeSubclassMarker(OdString(kPolylineMarker));
  filer->writeInt32(90, OdInt32(count));
  // Closed adds 1 and linetype generation 128, so a polyline with both writes 129.
  filer->writeInt16(70, OdInt16((impl->m_closed ? 1 : 0) + (impl->m_plinegen ? 128 : 0)));
  double width = 0.0;
  const bool uniform = uniformWidths(impl, width);
  // With a common width one group 43 replaces the pairs at the vertices. Without one, each vertex
  // writes its own pair, so the constant width itself need not be stored.
  if (uniform)
    filer->writeDouble(43, width);
  // A bag filer receives values that equal their defaults as well, including width pairs next to a
  // common width; other filers leave defaults out.
  if (bag) {
    filer->writeDouble(38, impl->m_elevation);
    filer->writeDouble(39, impl->m_thickness);
  } else {
    filer->writeDoubleUnlessDefault(38, impl->m_elevation, 0.0);
    filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  }
  const bool identifiers = filer->dwgVersion() > OdDb::kAC1021;
  for (OdUInt32 i = 0; i < count; ++i) {
    filer->writePoint2d(10, impl->m_vertices[i]);
    if (!uniform || bag) {
      const OdGePoint2d pair = i < impl->m_widths.length()
                                   ? impl->m_widths[i]
                                   : OdGePoint2d(impl->m_constantWidth, impl->m_constantWidth);
      filer->writeDouble(40, pair.x);
      filer->writeDouble(41, pair.y);
    }
    if (bag)
      filer->writeDouble(42, impl->bulgeAt(i));
    else
      filer->writeDoubleUnlessDefault(42, impl->bulgeAt(i), 0.0);
    // The identifier follows its own vertex's group 10 because the reader gives it to the last
    // vertex read. Zero is left out, being the default.
    if (identifiers && i < impl->m_vertexIds.length() && impl->m_vertexIds[i] != 0)
      filer->writeInt32(91, impl->m_vertexIds[i]);
  }
  if (bag)
    filer->writeVector3d(210, impl->m_normal, 16);
  else
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis);
}

// Runs one loop over the groups for both DXF forms. Groups 42 and 91 apply to the vertex of the
// last group 10 and are ignored before the first one. The arrays are cleared at the start, while
// single values keep their current state if their group does not appear.
OdResult OdDbPolylineImpl::readDxfData(OdDbEntity* entity, OdDbDxfFiler* filer, bool r12) {
  m_vertices.clear();
  m_bulges.clear();
  m_vertexIds.clear();
  m_widths.clear();
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  bool hasVertex = false;
  double startWidth = 0.0;
  double endWidth = 0.0;
  bool startSeen = false;
  bool endSeen = false;
  bool constantSeen = false;
  // Start and end width arrive as separate groups, so a vertex's pair is settled only when the
  // next vertex begins or the data ends. Both must have been seen, and a pair equal to the
  // constant width is not stored: with 43 = 0.5, the pair 0.5, 0.5 adds nothing, while 0.5, 0.2
  // does. In a bag, a group 43 read so far overrules the pairs.
  const auto settleWidths = [&] {
    if (hasVertex && startSeen && endSeen && (!bag || !constantSeen) &&
        !(std::fabs(startWidth - m_constantWidth) <= kTol &&
          std::fabs(endWidth - m_constantWidth) <= kTol))
      setWidths(m_vertices.length() - 1, startWidth, endWidth);
  };
  OdBinaryData graphics;
  const auto atEnd = [&] {
    // The R12 form has no subclass markers, so the end of the object or the start of extended data
    // ends the loop there.
    return r12 ? filer->atEndOfObject() || filer->atExtendedData() : filer->atSubclassDataEnd();
  };
  while (!atEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10: {
      // This must run before the new point is appended, since settleWidths writes to the last
      // vertex in the array.
      settleWidths();
      OdGePoint2d point;
      filer->readPoint2d(point);
      m_vertices.append(point);
      hasVertex = true;
      // Without this reset a vertex that has no widths of its own would take over those of the
      // vertex before it.
      startSeen = endSeen = false;
      break;
    }
    case 38:
      m_elevation = filer->readDouble();
      break;
    case 39:
      setThickness(filer->readDouble());
      break;
    case 40:
      startWidth = filer->readDouble();
      startSeen = true;
      break;
    case 41:
      endWidth = filer->readDouble();
      endSeen = true;
      break;
    case 42: {
      const double bulge = filer->readDouble();
      // An unusable bulge is passed over, which leaves the vertex with the bulge it had.
      if (hasVertex && std::isfinite(bulge) && std::fabs(bulge) < kBulgeLimit)
        setBulge(m_vertices.length() - 1, bulge);
      break;
    }
    case 43:
      m_constantWidth = filer->readDouble();
      constantSeen = true;
      break;
    case 70: {
      const OdInt16 flags = filer->readInt16();
      m_closed = (flags & 1) ? 1 : 0;
      m_plinegen = (flags & 128) ? 1 : 0;
      break;
    }
    case 90: {
      // A negative count turns into a very large unsigned number and is then cut to the cap: -1
      // reserves room for 65536 vertices. The real length comes from the group 10 entries alone.
      const OdUInt32 hint = OdUInt32(filer->readInt32());
      const OdUInt32 room = std::min(hint, kReserveCap);
      if (m_vertices.physicalLength() < room)
        m_vertices.setCapacity(room);
      break;
    }
    case 91: {
      const OdInt32 identifier = filer->readInt32();
      if (hasVertex)
        setVertexIdentifier(m_vertices.length() - 1, identifier);
      break;
    }
    case 210:
      m_normal = oddbReadDxfExtrusion(filer, entity->objectId());
      break;
    default:
      readDxfGroup(entity, filer, groupCode, graphics);
      break;
    }
  }
  // The last vertex has no group 10 after it, so its widths are settled here.
  settleWidths();
  if (filer->filerType() == OdDb::kFileFiler)
    ensureTwoVertices();
  return eOk;
}

OdResult OdDbPolyline::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Data without the polyline's marker is not an error; the object then keeps the vertices it had.
  if (!filer->atSubclassData(OdLiteralString(kPolylineMarker)))
    return eOk;
  return OdDbPolylineImpl::getImpl(this)->readDxfData(this, filer, false);
}

// Unlike readDxfFields it neither calls the base class nor looks for a marker; groups the loop
// does not know go to readDxfGroup.
OdResult OdDbPolyline::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  return OdDbPolylineImpl::getImpl(this)->readDxfData(this, filer, true);
}

// ---------------------------------------------------------------------------------------------
// Audit

void OdDbPolylineImpl::ensureTwoVertices() {
  // An empty polyline becomes (0,0), (0,0), and a single vertex (3,4) becomes (3,4), (3,4). The
  // added vertex has no bulge, width or identifier. With two or more vertices nothing changes.
  if (m_vertices.isEmpty())
    m_vertices.append(OdGePoint2d(0.0, 0.0));
  if (m_vertices.length() == 1)
    insertVertex(1, m_vertices[0], 0.0, 0.0, 0.0, 0);
}

void OdDbPolylineImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbCurveImpl::audit(entity, auditInfo);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  OdUInt32 count = m_vertices.length();
  // Prints and counts one error. The result is true only in fix mode, after the entity has been
  // opened for repair, so the && chains below resize an array only when a repair is allowed.
  const auto report = [&](OdResult first, OdInt32 a, OdInt32 b, OdResult second, OdResult third) {
    auditInfo->printError(entity, oddbFormatMessage(host, first, a, b),
                          oddbFormatMessage(host, second), oddbFormatMessage(host, third));
    auditInfo->addErrorsFound(1);
    if (!auditInfo->isFixMode())
      return false;
    oddbOpenForRepair(entity);
    auditInfo->addErrorsFixed(1);
    return true;
  };
  if (count < 2) {
    auditInfo->printError(entity, oddbFormatMessage(host, eHasOnlyVertices, OdInt32(count)),
                          oddbFormatMessage(host, eNot_495, OdInt32(2)),
                          oddbFormatMessage(host, eVerticesAdded, OdInt32(2 - count)));
    auditInfo->addErrorsFound(1);
    if (auditInfo->isFixMode()) {
      oddbOpenForRepair(entity);
      const OdGePoint2d point = count == 1 ? m_vertices[0] : OdGePoint2d(0.0, 0.0);
      while (m_vertices.length() < 2)
        m_vertices.append(point);
      // The checks below compare with the repaired count, so one vertex with two bulges leaves no
      // surplus bulge to report after the fix.
      count = 2;
      auditInfo->addErrorsFixed(1);
    }
  }
  // Only arrays longer than the vertices are errors. A shorter one is valid, because its missing
  // entries stand for defaults.
  if (m_bulges.length() > count &&
      report(eHasVerticesButBulges, OdInt32(count), OdInt32(m_bulges.length()),
             eNumBulgesNumVertices, eSetNumBulgesToNumVertices))
    m_bulges.resize(count);
  if (m_widths.length() > count &&
      report(eHasVerticesButWidths, OdInt32(count), OdInt32(m_widths.length()),
             eNumWidthsNumVertices, eSetNumWidthsToNumVertices))
    m_widths.resize(count);
  if (m_vertexIds.length() > count &&
      report(eHasVerticesButVertexIdentifiers, OdInt32(count), OdInt32(m_vertexIds.length()),
             eNumIdentifiersNumVertices, eSetNumIdentifiersToNumVertices))
    m_vertexIds.resize(count);
}

// ---------------------------------------------------------------------------------------------
// Conversion for older releases

void OdDbPolylineImpl::writeProxyGraphics(const OdDbEntity* entity, OdBinaryData& buffer,
                                          OdDb::DwgVersion version) const {
  // The comparison is for the exact class: a plain polyline gets an empty buffer, while an object
  // of a derived class goes on to the base implementation.
  if (entity->getRxClass() == OdDbPolyline::classDescriptor()) {
    buffer.clear();
    return;
  }
  OdDbCurveImpl::writeProxyGraphics(entity, buffer, version);
}

void OdDbPolylineImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  OdDbCurveImpl::decomposeForSave(object, format, version);
  OdDbPolyline* polyline = static_cast<OdDbPolyline*>(object);
  // For releases up to kAC1012 the polyline is replaced by a 2D polyline that takes over its id.
  // This object no longer stands for the entity after that, so nothing else is done with it.
  if (version <= OdDb::kAC1012) {
    if (isResident())
      polyline->convertTo(true);
    return;
  }
  OdDbDatabase* db = database();
  const OdDbHostAppServices* host = db ? db->appServices() : nullptr;
  // Newer releases store the identifiers in the entity data itself. The record is therefore made
  // only for releases after kAC1012 up to kAC1021, for a resident polyline with identifiers, and
  // unless the host has switched SAVEROUNDTRIP off.
  if (version > OdDb::kAC1021 || (host && !host->getSAVEROUNDTRIP()) || m_vertexIds.isEmpty() ||
      !isResident())
    return;
  const OdBinaryData buffer = identifierBuffer(this);
  const OdResBufPtr head = OdResBuf::newRbFromOdString(102, OdString(kVertexIdentifierTag));
  OdResBufPtr last = head;
  // Up to 127 bytes make one group; a longer buffer is cut into 127-byte groups followed by one
  // group with the remaining bytes, possibly none.
  const auto appendChunk = [&](OdUInt32 offset, OdUInt32 length) {
    OdBinaryData chunk;
    chunk.resize(length);
    if (length > 0)
      std::memcpy(chunk.asArrayPtr(), buffer.asArrayPtr() + offset, length);
    const OdResBufPtr group = OdResBuf::newRb(310);
    group->setBinaryChunk(chunk);
    last = last->setNext(group.get());
  };
  const OdUInt32 size = buffer.length();
  OdUInt32 offset = 0;
  if (size > kChunkSize) {
    // With 31 identifiers the buffer has 128 bytes and gives groups of 127 and 1. With 126 it has
    // 508 bytes, exactly four full groups, and the call after the loop adds an empty fifth. The
    // offset never passes the size, so the unsigned difference cannot wrap.
    for (; size - offset >= kChunkSize; offset += kChunkSize)
      appendChunk(offset, kChunkSize);
  }
  appendChunk(offset, size - offset);
  object->openOrCreateExtensionXrecord(OdString(kRoundTripRecord))->setFromResBufChain(head.get());
  // Adding the record is part of saving and not an edit, so the polyline is left unmodified.
  setModified(false);
}

void OdDbPolylineImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbCurveImpl::composeForLoad(object, format, version, auditInfo);
  // Takes back the record that decomposeForSave leaves in the extension dictionary. A polyline
  // without that dictionary or record keeps the identifiers it was read with.
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (dictionaryId.isNull())
    return;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  const OdDbXrecordPtr record = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripRecord), OdDb::kForWrite).get());
  if (record.isNull())
    return;
  const OdResBufPtr first = record->getResBufChain();
  if (!first.isNull() && first->groupCode() == 102 && first->getString() == kVertexIdentifierTag) {
    OdBinaryData buffer;
    // The chunks are joined before decoding because a 127-byte cut can fall inside a 4-byte value.
    for (OdResBufPtr item = first->next(); !item.isNull() && item->groupCode() == 310;
         item = item->next()) {
      const OdBinaryData& chunk = item->getBinaryChunk();
      buffer.append(chunk);
    }
    const OdUInt32 size = buffer.length();
    // The buffer counts only if it holds whole 32-bit values and its first value equals their
    // number: 12 bytes must start with 3. Anything else leaves the identifiers alone. The size
    // test comes first because getLittleEndian needs four bytes.
    if (size >= 4 && size % 4 == 0 && size / 4 == getLittleEndian(buffer, 0)) {
      const OdUInt32 count = m_vertices.length();
      OdUInt32 stored = size / 4 - 1;
      m_vertexIds.resize(count, 0);
      // The vertex count may differ from the one at saving. Clearing first keeps old values out of
      // the entries that get none: 5 vertices and 3 stored identifiers give those three and two
      // zeros, while 3 vertices and 5 stored take the first three.
      if (stored != count) {
        for (OdInt32& identifier : m_vertexIds)
          identifier = 0;
        stored = std::min(stored, count);
      }
      for (OdUInt32 i = 0; i < stored; ++i)
        m_vertexIds[i] = OdInt32(getLittleEndian(buffer, (i + 1) * 4));
    }
  }
  // The record goes even when its content was not accepted. It is erased before the dictionary is
  // tested for being empty, and the dictionary gives up its write access before the object may
  // erase it.
  record->erase(true);
  dictionary->downgradeToRead();
  object->eraseEmptyExtensionDictionary();
  setModified(false);
}

// ---------------------------------------------------------------------------------------------
// Conversion from and to the 2D polyline

OdDb2dPolylinePtr OdDbPolyline::convertTo(bool transferId) {
  // Builds a new 2D polyline with one vertex object for each point. With transferId and an id
  // present, the new polyline takes over this object's identity; otherwise this polyline keeps its
  // id.
  requireOpenForRead();
  const OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
  polyline->setPropertiesFrom(this, false);
  polyline->setPolyType(OdDb::k2dSimplePoly);
  if (impl->m_closed)
    polyline->makeClosed();
  if (impl->m_plinegen)
    polyline->setLinetypeGenerationOn();
  if (impl->m_widths.isEmpty()) {
    polyline->setDefaultStartWidth(impl->m_constantWidth);
    polyline->setDefaultEndWidth(impl->m_constantWidth);
  }
  polyline->setThickness(impl->m_thickness);
  polyline->setNormal(impl->m_normal);
  polyline->setElevation(impl->m_elevation);

  // What the vertices need, taken before the identity goes.
  const OdGePoint2dArray vertices = impl->m_vertices;
  const OdGeDoubleArray bulges = impl->m_bulges;
  const OdGePoint2dArray widths = impl->m_widths;
  const auto identifiers = impl->m_vertexIds;
  const double constantWidth = impl->m_constantWidth;
  const OdUInt16 colorIndex = this->colorIndex();
  const OdDbObjectId layer = layerId();
  const OdDbObjectId linetype = linetypeId();
  // The identity moves before the loop, so the vertices are appended to a polyline that already
  // has its id.
  if (transferId && !objectId().isNull())
    transferIdentityTo(polyline, true, true);

  for (OdUInt32 i = 0; i < vertices.length(); ++i) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    if (!layer.isNull())
      vertex->setLayerId(layer, false);
    if (!linetype.isNull())
      vertex->setLinetypeId(linetype, false);
    vertex->setColorIndex(colorIndex, false);
    // The vertex z stays 0 because the height is carried by the polyline's elevation, set above.
    vertex->setPosition(OdGePoint3d(vertices[i].x, vertices[i].y, 0.0));
    const OdGePoint2d pair =
        i < widths.length() ? widths[i] : OdGePoint2d(constantWidth, constantWidth);
    vertex->setStartWidth(pair.x);
    vertex->setEndWidth(pair.y);
    vertex->setBulge(i < bulges.length() ? bulges[i] : 0.0);
    vertex->setVertexIdentifier(i < identifiers.length() ? identifiers[i] : 0);
    vertex->ignoreTangent();
    polyline->appendVertex(vertex);
  }
  return polyline;
}

// Accepts exactly the 2D polyline class, and of its types only simple and curve-fit. These
// refusals come before anything is changed. Taking over the identity also requires that this
// polyline has no id yet.
OdResult OdDbPolyline::convertFrom(OdDbEntity* source, bool transferId) {
  if (transferId && !objectId().isNull())
    return eAlreadyInDatabase;
  if (!source || source->getRxClass() != OdDb2dPolyline::classDescriptor())
    return eIllegalEntityType;
  OdDb2dPolyline* polyline = static_cast<OdDb2dPolyline*>(source);
  const OdDb::Poly2dType type = polyline->polyType();
  if (type != OdDb::k2dSimplePoly && type != OdDb::k2dFitCurvePoly)
    return eNotApplicable;

  requireOpenForWrite();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(this);
  setPropertiesFrom(polyline, false);
  impl->m_closed = polyline->isClosed() ? 1 : 0;
  impl->m_plinegen = polyline->isLinetypeGenerationOn() ? 1 : 0;
  impl->m_elevation = polyline->elevation();
  impl->setThickness(polyline->thickness());
  setNormal(polyline->normal());

  OdGePoint2dArray vertices;
  OdGeDoubleArray bulges;
  OdGePoint2dArray widths;
  OdArray<OdInt32, OdMemoryAllocator<OdInt32>> identifiers;
  bool anyBulge = false;
  bool anyIdentifier = false;
  bool uniform = true;
  for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step()) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity(OdDb::kForRead));
    // Control points of a spline frame do not lie on the drawn curve, so they are left out.
    if (vertex.isNull() || vertex->vertexType() == OdDb::k2dSplineCtlVertex)
      continue;
    // A lightweight polyline has no vertex objects that could carry extended data, so one such
    // vertex refuses the conversion. The arrays of this polyline are still the old ones here, as
    // they are assigned only after the loop.
    if (!vertex->getXData().isNull())
      return eNotApplicable;
    const OdGePoint3d position = vertex->position();
    vertices.append(OdGePoint2d(position.x, position.y));
    const double bulge = vertex->bulge();
    anyBulge = anyBulge || std::fabs(bulge) > kTol;
    bulges.append(bulge);
    const OdGePoint2d pair(vertex->startWidth(), vertex->endWidth());
    // Widths are uniform if each pair has equal ends and matches the first start width: (1,1),
    // (1,1) becomes a constant width of 1, while (1,1), (1,2) keeps the pairs.
    if (std::fabs(pair.x - pair.y) > kTol ||
        (!widths.isEmpty() && std::fabs(pair.x - widths[0].x) > kTol))
      uniform = false;
    widths.append(pair);
    const OdInt32 identifier = vertex->vertexIdentifier();
    anyIdentifier = anyIdentifier || identifier != 0;
    identifiers.append(identifier);
  }
  impl->m_vertices = vertices;
  // An empty array stands for all zeros, so bulges that are all within 1e-10 of zero are not
  // stored.
  impl->m_bulges = anyBulge ? bulges : OdGeDoubleArray();
  if (uniform) {
    impl->m_widths.clear();
    // Without any vertex there is no first width to read, and the constant width stays as it was.
    if (!widths.isEmpty())
      setConstantWidth(widths[0].x);
  } else {
    impl->m_widths = widths;
  }
  impl->m_vertexIds = anyIdentifier ? identifiers : decltype(identifiers)();
  impl->ensureTwoVertices();
  // The identity moves last, when the vertices have been read through the source, so a refusal
  // above leaves the source with its id.
  if (transferId)
    polyline->transferIdentityTo(this, true, true);
  return eOk;
}
