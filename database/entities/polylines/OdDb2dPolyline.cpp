// 2D polyline and 2D vertex: data, accessors, DWG and DXF filing, audit and the conversions run
// when a drawing is saved to an older release or loaded.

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
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Magnitude up to which an elevation counts as zero when the R12 reader weighs groups 10 and 38
// against each other.
constexpr double kTol = 1e-10;
const OdChar k2dPolylineMarker[] = u"AcDb2dPolyline";
// Key of the extension dictionary record that carries a vertex identifier through releases whose
// own vertex data has no field for it. Saving and loading must agree on it.
const OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
// Text of the 102 group that opens the record. The loader accepts the 90 group after it only when
// this tag matches.
const OdChar kVertexIdentifierTag[] = u"VERTEXIDENTIFIER";
// Releases before AC1009 as filers report them.
constexpr OdInt32 kAC1004 = 11;
constexpr OdInt32 kAC1005 = 12;
constexpr OdInt32 kAC1006 = 13;

// The owner of a vertex that writes DXF: a 2D polyline, open for read.
OdDb2dPolylinePtr ownerPolyline(const OdDbObject* vertex) {
  // Vertex output needs the elevation and default widths of the owner, so a vertex whose owner
  // cannot be opened throws here, before its own groups are written.
  const OdDbObjectPtr owner = vertex->ownerId().openObjectOrNull();
  if (owner.isNull())
    throw OdError(eOwnerNotInDatabase);
  return OdDb2dPolyline::castChecked(owner.get());
}

// Calls the function on each vertex of the list (erased ones skipped), open in the mode.
template <class Function>
void forEachVertex(const OdPolylineBaseImpl* impl, OdDb::OpenMode mode, Function function) {
  for (OdDbObjectIteratorPtr it = impl->newIterator(true, true); !it->done();
       it->step(true, true)) {
    // The cast passes over null objects and entities of other types, so the function gets a
    // non-null 2D vertex. The local pointer holds that vertex only for one pass, and the function
    // must not keep it.
    const OdDbObjectPtr object = it->entity(mode, false);
    if (OdDb2dVertex* vertex = dynamic_cast<OdDb2dVertex*>(object.get()))
      function(vertex);
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDb2dVertexImpl

OdDb2dVertexImpl* OdDb2dVertexImpl::getImpl(const OdDb2dVertex* vertex) {
  return static_cast<OdDb2dVertexImpl*>(OdDbObjectImpl::getImpl(vertex));
}

// Writes the groups of one vertex in two styles: a bag gets every value, while other filers leave
// out values equal to a default. Both need the owning polyline, so the vertex must already belong
// to one.
void OdDb2dVertexImpl::writeDxfData(const OdDbEntity* vertex, OdDbDxfFiler* filer) const {
  const OdDb2dPolylinePtr owner = ownerPolyline(vertex);
  const OdDb2dPolylineImpl* ownerImpl = OdDb2dPolylineImpl::getImpl(owner.get());
  // The height comes from the polyline, not from the vertex: a vertex at (3, 4, 9) in a polyline
  // of elevation 2 is written as (3, 4, 2).
  filer->writePoint3d(10, OdGePoint3d(m_position.x, m_position.y, ownerImpl->m_elevation));
  // Zero stands for "no identifier" and is not written. Releases up to AC1021 have no group for it
  // here; saveVertexIdentifier covers them with a record.
  const bool identifier = filer->dwgVersion() > OdDb::kAC1021 && m_vertexId != 0;
  // Nothing is left out for a bag, because readDxfData does not mark the widths as absent when it
  // reads from one.
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeDouble(40, m_startWidth);
    filer->writeDouble(41, m_endWidth);
    filer->writeDouble(42, m_bulge);
    if (identifier)
      filer->writeInt32(91, m_vertexId);
    filer->writeInt16(70, OdInt16(m_vertexFlags));
    filer->writeAngle(50, m_tangent);
    return;
  }
  // A width equal to the polyline's default is omitted and restored on reading. With a default of
  // 2.0, a start width of 2.0 is left out, read back as -1.0 and replaced by 2.0 in
  // applyDefaultWidths; a width of 0.0 is written and stays 0.0.
  filer->writeDoubleUnlessDefault(40, m_startWidth, ownerImpl->m_defaultStartWidth);
  filer->writeDoubleUnlessDefault(41, m_endWidth, ownerImpl->m_defaultEndWidth);
  filer->writeDoubleUnlessDefault(42, m_bulge, 0.0);
  if (identifier)
    filer->writeInt32(91, m_vertexId);
  filer->writeInt16UnlessDefault(70, OdInt16(m_vertexFlags), 0);
  filer->writeAngleUnlessDefault(50, m_tangent, 0.0);
}

OdResult OdDb2dVertexImpl::readDxfData(OdDbEntity* /*vertex*/, OdDbDxfFiler* filer) {
  // A width of -1.0 marks a group that did not appear. The polyline's defaults replace it later,
  // once the whole vertex sequence has been read.
  if (filer->filerType() != OdDb::kBagFiler)
    m_startWidth = m_endWidth = -1.0;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      filer->readPoint3d(m_position);
      break;
    case 40:
      m_startWidth = filer->readDouble();
      break;
    case 41:
      m_endWidth = filer->readDouble();
      break;
    case 42:
      m_bulge = filer->readDouble();
      break;
    case 50:
      m_tangent = filer->readAngle();
      break;
    case 70:
      // The flags are held in one byte, so only the low eight bits of the 16-bit group are kept:
      // 257 becomes 1.
      m_vertexFlags = OdUInt8(filer->readInt16() & 0xFF);
      break;
    case 91:
      m_vertexId = filer->readInt32();
      break;
    // Groups not listed above are passed over without an error.
    default:
      break;
    }
  }
  return eOk;
}

// Applies a transform whose scale and handedness the caller has already worked out. One scale
// factor serves both widths, so the transform must scale uniformly; subTransformBy checks this
// before calling.
void OdDb2dVertexImpl::transformData(const OdGeMatrix3d& transform, double scale, bool mirror) {
  m_position.transformBy(transform);
  m_startWidth *= scale;
  m_endWidth *= scale;
  // A reflection reverses the direction in which an arc turns, so a bulge of 0.5 becomes -0.5. The
  // bulge is a ratio and needs no scaling.
  if (mirror)
    m_bulge = -m_bulge;
  // The angle is turned into a direction, transformed and read back with atan2, which cancels the
  // scale and gives a result between -pi and pi. A quarter turn about Z takes angle 0 to (0, 1)
  // and so to pi/2.
  if (m_vertexFlags & OdDb2dVertex::kTangentUsed) {
    OdGeVector3d direction(std::cos(m_tangent), std::sin(m_tangent), 0.0);
    direction.transformBy(transform);
    m_tangent = std::atan2(direction.y, direction.x);
  }
}

// Stores the identifier as a two-item chain, the tag in group 102 and the number in group 90.
// loadVertexIdentifier checks for this exact order. The vertex must be open for write, since its
// extension dictionary may have to be created.
void OdDb2dVertexImpl::saveVertexIdentifier(OdDbObject* vertex) const {
  const OdDbXrecordPtr record = vertex->openOrCreateExtensionXrecord(OdString(kRoundTripRecord));
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(102, OdString(kVertexIdentifierTag));
  chain->setNext(OdResBuf::newRbInt32(90, m_vertexId).get());
  record->setFromResBufChain(chain.get());
}

// Counterpart of saveVertexIdentifier: takes the identifier back into the vertex and then removes
// the record, which is only a carrier between save and load. A vertex without the dictionary or
// the record is left unchanged.
void OdDb2dVertexImpl::loadVertexIdentifier(OdDbObject* vertex) {
  const OdDbObjectId dictionaryId = vertex->extensionDictionary();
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
  // The chain may be empty or hold one item, so both pointers are tested before the groups are
  // compared.
  const OdResBufPtr first = record->getResBufChain();
  const OdResBufPtr second = first ? first->next() : OdResBufPtr();
  if (first && first->groupCode() == 102 && first->getString() == kVertexIdentifierTag && second &&
      second->groupCode() == 90)
    m_vertexId = second->getInt32();
  // The record goes even when its content did not match, in which case the identifier keeps its
  // earlier value. The value has to be read before this point.
  record->erase(true);
  // This function still holds the dictionary open for write, so it steps down to read before the
  // vertex is asked to remove the dictionary if nothing else is left in it.
  dictionary->downgradeToRead();
  vertex->eraseEmptyExtensionDictionary();
}

void OdDb2dVertexImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  OdDbVertexImpl::decomposeForSave(object, format, version);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // AC1010 to AC1021, both included, can carry the record but not the identifier itself; later
  // releases file it with the vertex. Without a database or host the SAVEROUNDTRIP setting cannot
  // be read and nothing is stored.
  if (version >= OdDb::kAC1010 && version <= OdDb::kAC1021 && host && host->getSAVEROUNDTRIP())
    saveVertexIdentifier(object);
}

void OdDb2dVertexImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbVertexImpl::composeForLoad(object, format, version, auditInfo);
  // Needs no version test: a vertex that carries no record returns from the call unchanged.
  loadVertexIdentifier(object);
}

// ---------------------------------------------------------------------------------------------
// OdDb2dVertex

OdDb::Vertex2dType OdDb2dVertex::vertexType() const {
  requireOpenForRead();
  const OdUInt8 flags = OdDb2dVertexImpl::getImpl(this)->m_vertexFlags;
  // The order of the tests decides when several bits are set: spline control comes before spline
  // fit, and spline fit before curve fit.
  if (flags & kSplineControlVertex)
    return OdDb::k2dSplineCtlVertex;
  if (flags & kSplineFitVertex)
    return OdDb::k2dSplineFitVertex;
  if (flags & kCurveFitVertex)
    return OdDb::k2dCurveFitVertex;
  return OdDb::k2dVertex;
}

OdGePoint3d OdDb2dVertex::position() const {
  requireOpenForRead();
  return OdDb2dVertexImpl::getImpl(this)->m_position;
}

// Stores all three coordinates, but DXF output and OdDb2dPolyline::vertexPosition take the height
// from the polyline's elevation and ignore this z.
void OdDb2dVertex::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDb2dVertexImpl::getImpl(this)->m_position = position;
}

double OdDb2dVertex::startWidth() const {
  requireOpenForRead();
  return OdDb2dVertexImpl::getImpl(this)->m_startWidth;
}

void OdDb2dVertex::setStartWidth(double width) {
  requireOpenForWrite();
  OdDb2dVertexImpl::getImpl(this)->m_startWidth = width;
}

double OdDb2dVertex::endWidth() const {
  requireOpenForRead();
  return OdDb2dVertexImpl::getImpl(this)->m_endWidth;
}

void OdDb2dVertex::setEndWidth(double width) {
  requireOpenForWrite();
  OdDb2dVertexImpl::getImpl(this)->m_endWidth = width;
}

double OdDb2dVertex::bulge() const {
  requireOpenForRead();
  return OdDb2dVertexImpl::getImpl(this)->m_bulge;
}

void OdDb2dVertex::setBulge(double bulge) {
  requireOpenForWrite();
  OdDb2dVertexImpl::getImpl(this)->m_bulge = bulge;
}

bool OdDb2dVertex::isTangentUsed() const {
  requireOpenForRead();
  return (OdDb2dVertexImpl::getImpl(this)->m_vertexFlags & kTangentUsed) != 0;
}

// Sets only the flag. The angle stays as setTangent or a reader left it.
void OdDb2dVertex::useTangent() {
  requireOpenForWrite();
  OdDb2dVertexImpl::getImpl(this)->m_vertexFlags |= kTangentUsed;
}

void OdDb2dVertex::ignoreTangent() {
  requireOpenForWrite();
  // The complement is computed as an int, so it is cast back to the width of the flags before
  // masking.
  OdDb2dVertexImpl::getImpl(this)->m_vertexFlags &= OdUInt8(~kTangentUsed);
}

double OdDb2dVertex::tangent() const {
  requireOpenForRead();
  return OdDb2dVertexImpl::getImpl(this)->m_tangent;
}

// Stores the angle without turning its use on; call useTangent as well, or transformData will not
// rotate it.
void OdDb2dVertex::setTangent(double tangent) {
  requireOpenForWrite();
  OdDb2dVertexImpl::getImpl(this)->m_tangent = tangent;
}

OdInt32 OdDb2dVertex::vertexIdentifier() const {
  requireOpenForRead();
  return OdDb2dVertexImpl::getImpl(this)->m_vertexId;
}

// Zero means that the vertex has no identifier: DXF output omits it, and the polyline's
// decomposeForSave creates no record for it.
void OdDb2dVertex::setVertexIdentifier(OdInt32 identifier) {
  requireOpenForWrite();
  OdDb2dVertexImpl::getImpl(this)->m_vertexId = identifier;
}

OdResult OdDb2dVertex::subTransformBy(const OdGeMatrix3d& transform) {
  // Tested before the vertex is opened for write, so a refused transform changes nothing. Unequal
  // scaling would turn circular arcs into elliptical ones, which a bulge cannot describe.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  // A negative determinant means the transform mirrors. Mirroring with a scale of 2 turns widths
  // of 1.0 into 2.0 and a bulge of 0.5 into -0.5.
  OdDb2dVertexImpl::getImpl(this)->transformData(transform, transform.scale(),
                                                 transform.determinant() < 0.0);
  return eOk;
}

// The order of the fields is the format: readDwgFields takes them back in the same sequence and
// with the same version test, so both must change together.
void OdDb2dVertex::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbVertex::writeDwgFields(filer);
  const OdDb2dVertexImpl* impl = OdDb2dVertexImpl::getImpl(this);
  filer->writeUInt8(impl->m_vertexFlags);
  filer->writePoint3d(impl->m_position);
  // The reader takes a negative first width as the packed form, so a start width written on its
  // own loses its sign.
  const double start = std::fabs(impl->m_startWidth);
  // In a file, two equal widths are packed into one negative number: 0.5 and 0.5 give -0.5, while
  // 0.5 and 0.2 are written as two values. Zero is excluded because -0.0 does not test as
  // negative, and the reader would then expect a second value.
  if (filer->filerType() == OdDb::kFileFiler && impl->m_startWidth != 0.0 &&
      impl->m_startWidth == impl->m_endWidth) {
    filer->writeDouble(-start);
  } else {
    filer->writeDouble(start);
    filer->writeDouble(impl->m_endWidth);
  }
  filer->writeDouble(impl->m_bulge);
  // The identifier sits between bulge and tangent only after AC1021. A reader with a different
  // limit would take its bytes for part of the tangent.
  if (filer->dwgVersion() > OdDb::kAC1021)
    filer->writeInt32(impl->m_vertexId);
  filer->writeDouble(impl->m_tangent);
}

OdResult OdDb2dVertex::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // The base fields come first in the stream; if they fail, the members of this vertex are not
  // touched.
  const OdResult result = OdDbVertex::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDb2dVertexImpl* impl = OdDb2dVertexImpl::getImpl(this);
  impl->m_vertexFlags = filer->readUInt8();
  impl->m_position = filer->readPoint3d();
  const double start = filer->readDouble();
  // The sign alone tells the two forms apart, so the filer type need not be tested: -0.5 sets both
  // widths to 0.5, while 0.5 is followed by a separate end width.
  if (start < 0.0) {
    impl->m_startWidth = impl->m_endWidth = -start;
  } else {
    impl->m_startWidth = start;
    impl->m_endWidth = filer->readDouble();
  }
  impl->m_bulge = filer->readDouble();
  if (filer->dwgVersion() > OdDb::kAC1021)
    impl->m_vertexId = filer->readInt32();
  impl->m_tangent = filer->readDouble();
  return eOk;
}

void OdDb2dVertex::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbVertex::writeDxfFieldsR12(filer);
  const OdDb2dVertexImpl* impl = OdDb2dVertexImpl::getImpl(this);
  const OdDb2dPolylinePtr owner = ownerPolyline(this);
  const OdDb2dPolylineImpl* ownerImpl = OdDb2dPolylineImpl::getImpl(owner.get());
  // Releases before AC1005 get a plain 2D point, without a height. From AC1005 on, z is the
  // polyline's elevation, as in writeDxfData.
  if (filer->dwgVersion() < kAC1005)
    filer->writePoint2d(10, OdGePoint2d(impl->m_position.x, impl->m_position.y));
  else
    filer->writePoint3d(
        10, OdGePoint3d(impl->m_position.x, impl->m_position.y, ownerImpl->m_elevation));
  // Widths are left out against the polyline's defaults, here as well; the reader's -1.0 marker
  // brings them back.
  filer->writeDoubleUnlessDefault(40, impl->m_startWidth, ownerImpl->m_defaultStartWidth);
  filer->writeDoubleUnlessDefault(41, impl->m_endWidth, ownerImpl->m_defaultEndWidth);
  filer->writeDoubleUnlessDefault(42, impl->m_bulge, 0.0);
  filer->writeInt16UnlessDefault(70, OdInt16(impl->m_vertexFlags), 0);
  filer->writeAngleUnlessDefault(50, impl->m_tangent, 0.0);
}

// Reads the flat R12 layout, which has no subclass sections: own and common groups arrive mixed,
// and the ones not handled here go to readDxfGroup.
OdResult OdDb2dVertex::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDb2dVertexImpl* impl = OdDb2dVertexImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  // Marks both widths as absent until groups 40 and 41 appear. A bag skips this and keeps the
  // current widths for groups it lacks.
  if (!bag)
    impl->m_startWidth = impl->m_endWidth = -1.0;
  OdBinaryData dropped;
  // Stops in front of extended data too, which is not consumed here.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      // A bag delivers the point whole under group 10. Other filers deliver x, y and z as separate
      // groups 10, 20 and 30.
      if (bag)
        filer->readPoint3d(impl->m_position);
      else
        impl->m_position.x = filer->readDouble();
      break;
    case 20:
      impl->m_position.y = filer->readDouble();
      break;
    case 30:
      impl->m_position.z = filer->readDouble();
      break;
    case 40:
      impl->m_startWidth = filer->readDouble();
      break;
    case 41:
      impl->m_endWidth = filer->readDouble();
      break;
    case 42:
      impl->m_bulge = filer->readDouble();
      break;
    case 50:
      impl->m_tangent = filer->readAngle();
      break;
    // The value is read only to move past it.
    case 67:
      filer->readInt16();
      break;
    case 70:
      impl->m_vertexFlags = OdUInt8(filer->readInt16() & 0xFF);
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDb2dPolylineImpl

OdDb2dPolylineImpl* OdDb2dPolylineImpl::getImpl(const OdDb2dPolyline* polyline) {
  return static_cast<OdDb2dPolylineImpl*>(OdDbObjectImpl::getImpl(polyline));
}

// Lifts the point to the polyline's elevation in its own plane and then converts it to world
// coordinates through the normal.
OdGePoint3d OdDb2dPolylineImpl::toWorld(const OdGePoint2d& point) const {
  return oddbOcsToWorld(OdGePoint3d(point.x, point.y, m_elevation), m_normal);
}

// Last step of reading vertices: puts the polyline's default wherever a width is still negative,
// the marker for a group that was missing. It must run after both the defaults and the vertices
// have been read.
void OdDb2dPolylineImpl::applyDefaultWidths() {
  forEachVertex(this, OdDb::kForWrite, [&](OdDb2dVertex* vertex) {
    OdDb2dVertexImpl* vertexImpl = OdDb2dVertexImpl::getImpl(vertex);
    // Only negative widths are replaced. With a default of 0.5, a width of -1.0 becomes 0.5, but
    // an explicit 0.0 stays, since zero is a valid width.
    if (vertexImpl->m_startWidth < 0.0)
      vertexImpl->m_startWidth = m_defaultStartWidth;
    if (vertexImpl->m_endWidth < 0.0)
      vertexImpl->m_endWidth = m_defaultEndWidth;
  });
}

// Checks that the polyline has at least two vertices and, in fix mode, appends the missing ones.
void OdDb2dPolylineImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdPolylineBaseImpl::audit(entity, auditInfo);
  OdInt32 count = 0;
  OdGePoint3d onlyPosition;
  // Two vertices are enough to pass, so the walk ends there and a long polyline costs no more than
  // a short one.
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done() && count < 2;
       it->step(true, true)) {
    // The position of the first vertex is kept in case it turns out to be the only one and has to
    // be repeated.
    if (count == 0) {
      const OdDb2dVertexPtr vertex = OdDb2dVertex::cast(it->entity(OdDb::kForRead, false));
      if (vertex)
        onlyPosition = vertex->position();
    }
    ++count;
  }
  if (count >= 2)
    return;
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // The message reports the number found and the number to add: one vertex found gives 1 and 2 - 1
  // = 1, none gives 0 and 2.
  auditInfo->printError(entity, oddbFormatMessage(host, eHasOnlyVertices, count),
                        oddbFormatMessage(host, eNot_495, OdInt32(2)),
                        oddbFormatMessage(host, eVerticesAdded, OdInt32(2 - count)));
  auditInfo->addErrorsFound(1);
  // Without fix mode the error is reported and counted, and the polyline is left as it is.
  if (!auditInfo->isFixMode())
    return;
  oddbOpenForRepair(entity);
  // A single vertex gets a twin at the same position, so the repair adds no new location to the
  // drawing. An empty polyline gets two vertices at the position a new vertex starts with.
  for (OdInt32 added = count; added < 2; ++added) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    if (count == 1)
      OdDb2dVertexImpl::getImpl(vertex.get())->m_position = onlyPosition;
    vertex->setPropertiesFrom(entity, false);
    appendEntity(vertex.get());
  }
  // Counts one repair per polyline, matching the one error found, even when two vertices were
  // added.
  auditInfo->addErrorsFixed(1);
}

void OdDb2dPolylineImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                          OdDb::DwgVersion version) {
  OdPolylineBaseImpl::decomposeForSave(object, format, version);
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // The same release range and setting as in OdDb2dVertexImpl::decomposeForSave, turned round into
  // an early return.
  if (version < OdDb::kAC1010 || version > OdDb::kAC1021 || !host || !host->getSAVEROUNDTRIP())
    return;
  forEachVertex(this, OdDb::kForRead, [&](OdDb2dVertex* vertex) {
    const OdDb2dVertexImpl* vertexImpl = OdDb2dVertexImpl::getImpl(vertex);
    // A vertex without an identifier is skipped, so it gets neither a record nor an extension
    // dictionary from this pass.
    if (vertexImpl->m_vertexId == 0)
      return;
    // The vertices are walked open for read, and only those that receive a record are upgraded;
    // creating the record modifies the vertex.
    vertex->upgradeToWrite();
    vertexImpl->saveVertexIdentifier(vertex);
  });
}

void OdDb2dPolylineImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdPolylineBaseImpl::composeForLoad(object, format, version, auditInfo);
  // For formats other than DWG the polyline collects the identifiers of its vertices itself.
  // Vertices whose record is already gone return at once.
  if (version <= OdDb::kAC1021 && format != OdDb::kDwg) {
    forEachVertex(this, OdDb::kForWrite, [&](OdDb2dVertex* vertex) {
      OdDb2dVertexImpl::getImpl(vertex)->loadVertexIdentifier(vertex);
    });
  }
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  // Older releases with PLINETYPE 2: a simple or fit-curve polyline becomes a lightweight one
  // under the same handle. A recovering load (with audit information) keeps the polyline: its
  // lists still hold the objects it read.
  if (version <= OdDb::kAC1014 && !auditInfo && host && host->getPLINETYPE() == 2 &&
      convertToLightweight(object))
    return;
  // Reached only when the polyline stays. After a conversion the object has been replaced, and a
  // cache for it would serve nothing.
  if (host && host->getPLINECACHE())
    buildVertexCache(object);
}

// Replaces the polyline with a lightweight one and erases its vertices and SEQEND. Returns false
// when it declines or the conversion fails, and the caller then goes on with the old polyline.
bool OdDb2dPolylineImpl::convertToLightweight(OdDbObject* object) {
  // Only a polyline with an id has one to hand over (a recovering load composes some before).
  if (!isResident())
    return false;
  // A record of a 3D polyline or mesh kept in a 2D polyline keeps its heights and faces.
  constexpr OdUInt16 kPolygonMeshFlag = 0x10;
  if ((m_polyFlags & (k3dPolyline | kPolygonMeshFlag | kPolyFaceMesh)) != 0)
    return false;
  // The ids are collected before the conversion, while the polyline still owns its vertices and
  // can be walked.
  OdDbObjectIdArray parts;
  for (OdDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true))
    parts.append(it->objectId());
  // The SEQEND goes with the vertices: the polyline that owned them leaves the database.
  parts.append(sequenceEndId());
  const OdDbPolylinePtr lightweight = OdDbPolyline::createObject();
  // The parts are erased only after this succeeds; a failure returns with all vertices still in
  // place.
  if (lightweight->convertFrom(static_cast<OdDbEntity*>(object), true) != eOk)
    return false;
  for (const OdDbObjectId& id : parts) {
    // An id that does not open is passed over, so a missing part does not stop the others from
    // being erased.
    if (const OdDbObjectPtr part = id.openObjectOrNull(OdDb::kForWrite))
      part->erase();
  }
  return true;
}

void OdDb2dPolylineImpl::onSubObjectModified(OdDbObject* object, const OdDbObject* subObject) {
  // With a cache present, a change to one vertex is passed to it right away. Without one there is
  // nothing to update, and the base class is notified in both cases.
  if (m_pVertexCache && OdDb2dPolyline::cast(object) && OdDb2dVertex::cast(subObject))
    oddbUpdate2dPolylineCache(object, subObject);
  OdPolylineBaseImpl::onSubObjectModified(object, subObject);
}

// When reading from a bag, the SEQEND is the point where the vertices before it are complete, so
// the missing widths are filled in here. For other filers only the base read happens, and
// OdDb2dPolyline::readDxf does that work.
OdResult OdDbSequenceEnd::readDxf(OdDbDxfFiler* filer) {
  const OdResult result = OdDbEntity::readDxf(filer);
  if (result != eOk || filer->filerType() != OdDb::kBagFiler)
    return result;
  const OdDb2dPolylinePtr owner =
      OdDb2dPolyline::cast(ownerId().openObjectOrNull(OdDb::kForRead).get());
  // The owner may be another kind of entity or may not open; there are then no 2D widths to fill
  // in.
  if (owner)
    OdDb2dPolylineImpl::getImpl(owner.get())->applyDefaultWidths();
  return result;
}

// ---------------------------------------------------------------------------------------------
// OdDb2dPolyline: data

OdDb::Poly2dType OdDb2dPolyline::polyType() const {
  requireOpenForRead();
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  // Curve fit is tested first and wins if both fit bits are set.
  if (impl->m_polyFlags & OdPolylineBaseImpl::kCurveFit)
    return OdDb::k2dFitCurvePoly;
  // The smoothing type matters only with the spline bit: 5 gives the quadratic spline, and any
  // other value counts as cubic.
  if (impl->m_polyFlags & OdPolylineBaseImpl::kSplineFit)
    return impl->m_smoothType == 5 ? OdDb::k2dQuadSplinePoly : OdDb::k2dCubicSplinePoly;
  return OdDb::k2dSimplePoly;
}

// Changes only the flags and the smoothing type; the vertices are neither recomputed nor added to.
// Both fit bits are cleared before one is set, so they exclude each other.
void OdDb2dPolyline::setPolyType(OdDb::Poly2dType type) {
  requireOpenForWrite();
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const OdUInt16 fitBits = OdPolylineBaseImpl::kCurveFit | OdPolylineBaseImpl::kSplineFit;
  switch (type) {
  case OdDb::k2dSimplePoly:
    // The smoothing type keeps its old value, which polyType does not look at while the spline bit
    // is clear.
    impl->m_polyFlags &= OdUInt16(~fitBits);
    break;
  case OdDb::k2dFitCurvePoly:
    impl->m_polyFlags = OdUInt16((impl->m_polyFlags & ~fitBits) | OdPolylineBaseImpl::kCurveFit);
    break;
  case OdDb::k2dQuadSplinePoly:
  case OdDb::k2dCubicSplinePoly:
    impl->m_polyFlags = OdUInt16((impl->m_polyFlags & ~fitBits) | OdPolylineBaseImpl::kSplineFit);
    impl->m_smoothType = type == OdDb::k2dQuadSplinePoly ? 5 : 6;
    break;
  default:
    break;
  }
}

void OdDb2dPolyline::makeClosed() {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_polyFlags |= OdPolylineBaseImpl::kClosed;
}

void OdDb2dPolyline::makeOpen() {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_polyFlags &= OdUInt16(~OdPolylineBaseImpl::kClosed);
}

double OdDb2dPolyline::defaultStartWidth() const {
  requireOpenForRead();
  return OdDb2dPolylineImpl::getImpl(this)->m_defaultStartWidth;
}

void OdDb2dPolyline::setDefaultStartWidth(double width) {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_defaultStartWidth = width;
}

double OdDb2dPolyline::defaultEndWidth() const {
  requireOpenForRead();
  return OdDb2dPolylineImpl::getImpl(this)->m_defaultEndWidth;
}

void OdDb2dPolyline::setDefaultEndWidth(double width) {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_defaultEndWidth = width;
}

OdGeVector3d OdDb2dPolyline::normal() const {
  requireOpenForRead();
  return OdDb2dPolylineImpl::getImpl(this)->m_normal;
}

void OdDb2dPolyline::setNormal(const OdGeVector3d& normal) {
  // The unit vector is computed before the object is opened for write, so a normal that is
  // rejected leaves the polyline unchanged.
  const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_normal = unit;
}

double OdDb2dPolyline::elevation() const {
  requireOpenForRead();
  return OdDb2dPolylineImpl::getImpl(this)->m_elevation;
}

// The one height shared by the whole polyline. The z values stored in the vertices are not changed
// along with it.
void OdDb2dPolyline::setElevation(double elevation) {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_elevation = elevation;
}

double OdDb2dPolyline::thickness() const {
  requireOpenForRead();
  return OdDb2dPolylineImpl::getImpl(this)->m_thickness;
}

void OdDb2dPolyline::setThickness(double thickness) {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->setThickness(thickness);
}

bool OdDb2dPolyline::isLinetypeGenerationOn() const {
  requireOpenForRead();
  return (OdDb2dPolylineImpl::getImpl(this)->m_polyFlags & OdPolylineBaseImpl::kPlinegen) != 0;
}

void OdDb2dPolyline::setLinetypeGenerationOn() {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_polyFlags |= OdPolylineBaseImpl::kPlinegen;
}

void OdDb2dPolyline::setLinetypeGenerationOff() {
  requireOpenForWrite();
  OdDb2dPolylineImpl::getImpl(this)->m_polyFlags &= OdUInt16(~OdPolylineBaseImpl::kPlinegen);
}

// Only x and y of the vertex are used. With elevation 2 and a normal along Z, a vertex stored as
// (3, 4, 9) is reported at (3, 4, 2).
OdGePoint3d OdDb2dPolyline::vertexPosition(const OdDb2dVertex& vertex) const {
  requireOpenForRead();
  const OdGePoint3d position = vertex.position();
  return OdDb2dPolylineImpl::getImpl(this)->toWorld(OdGePoint2d(position.x, position.y));
}

OdDbObjectId OdDb2dPolyline::appendVertex(OdDb2dVertex* vertex) {
  requireOpenForWrite();
  return OdDb2dPolylineImpl::getImpl(this)->appendEntity(vertex);
}

OdDbObjectIteratorPtr OdDb2dPolyline::vertexIterator() const {
  requireOpenForRead();
  return OdDb2dPolylineImpl::getImpl(this)->newIterator(true, true);
}

bool OdDb2dPolyline::isClosed() const {
  requireOpenForRead();
  return (OdDb2dPolylineImpl::getImpl(this)->m_polyFlags & OdPolylineBaseImpl::kClosed) != 0;
}

bool OdDb2dPolyline::isPeriodic() const {
  return false;
}

bool OdDb2dPolyline::isPlanar() const {
  return true;
}

OdResult OdDb2dPolyline::subOpen(OdDb::OpenMode mode) {
  // Opening for write lets the setters change members that the cache was built from, so the cache
  // is dropped first instead of going stale. Opening for read keeps it.
  if (mode == OdDb::kForWrite && OdDb2dPolylineImpl::getImpl(this)->m_pVertexCache)
    oddbDrop2dPolylineCache(this);
  return OdDbCurve::subOpen(mode);
}

void OdDb2dPolyline::handleClose() {
  OdDbCurve::handleClose();
  OdDb2dPolylineImpl::getImpl(this)->closeVertices(this);
}

// ---------------------------------------------------------------------------------------------
// OdDb2dPolyline: filing

void OdDb2dPolyline::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDwgFields(filer);
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  filer->writeInt16(OdInt16(impl->m_polyFlags));
  filer->writeInt16(OdInt16(impl->m_smoothType));
  filer->writeDouble(impl->m_defaultStartWidth);
  filer->writeDouble(impl->m_defaultEndWidth);
  oddbWriteThickness(filer, impl->m_thickness);
  filer->writeDouble(impl->m_elevation);
  oddbWriteExtrusion(filer, impl->m_normal);
  impl->dwgOutFields(filer);
}

OdResult OdDb2dPolyline::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  impl->m_polyFlags = OdUInt16(filer->readInt16());
  impl->m_smoothType = OdUInt16(filer->readInt16());
  impl->m_defaultStartWidth = filer->readDouble();
  impl->m_defaultEndWidth = filer->readDouble();
  impl->setThickness(oddbReadThickness(filer));
  impl->m_elevation = filer->readDouble();
  OdGeVector3d normal;
  oddbReadExtrusion(filer, normal);
  // The stored direction is checked before it becomes the normal. The audit information and the
  // object's id go along, so that a problem can be tied to this polyline.
  impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  impl->dwgInFields(filer);
  return eOk;
}

void OdDb2dPolyline::writeDxf(OdDbDxfFiler* filer) const {
  OdDbCurve::writeDxf(filer);
  // The vertices are separate entities in DXF and have to follow the polyline's own groups.
  OdDb2dPolylineImpl::getImpl(this)->writeEntitiesDxf(filer);
}

OdResult OdDb2dPolyline::readDxf(OdDbDxfFiler* filer) {
  const OdResult result = OdDbCurve::readDxf(filer);
  if (result != eOk)
    return result;
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  // Reads the entities after the polyline, which arrive with -1.0 for omitted widths.
  const OdResult sequence = impl->readVertexSequence(this, filer);
  // Runs even if the sequence ended with an error, so the vertices read up to then do not keep the
  // -1.0 marker. The error is returned afterwards.
  impl->applyDefaultWidths();
  return sequence;
}

void OdDb2dPolyline::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFields(filer);
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(k2dPolylineMarker));
  // Group 66 announces that vertices follow. It is constant, and the readers do not store it.
  filer->writeInt16(66, 1);
  // Only z carries information, the elevation; x and y are placeholders, and readDxfFields ignores
  // them.
  filer->writePoint3d(10, OdGePoint3d(0.0, 0.0, impl->m_elevation));
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeInt16(70, OdInt16(impl->m_polyFlags));
    filer->writeDouble(40, impl->m_defaultStartWidth);
    filer->writeDouble(41, impl->m_defaultEndWidth);
    // No member stands behind groups 71 to 74 here. A bag gets them as zeros, and other filers
    // omit them because zero is their default.
    for (int groupCode = 71; groupCode <= 74; ++groupCode)
      filer->writeInt16(groupCode, 0);
    filer->writeVector3d(210, impl->m_normal, 16);
    filer->writeInt16(75, OdInt16(impl->m_smoothType));
    return;
  }
  filer->writeInt16UnlessDefault(70, OdInt16(impl->m_polyFlags), 0);
  filer->writeDoubleUnlessDefault(40, impl->m_defaultStartWidth, 0.0);
  filer->writeDoubleUnlessDefault(41, impl->m_defaultEndWidth, 0.0);
  for (int groupCode = 71; groupCode <= 74; ++groupCode)
    filer->writeInt16UnlessDefault(groupCode, 0, 0);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
  filer->writeInt16UnlessDefault(75, OdInt16(impl->m_smoothType), 0);
}

OdResult OdDb2dPolyline::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbCurve::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the subclass section the object keeps its current values, and this is not an error.
  if (!filer->atSubclassData(OdString(k2dPolylineMarker)))
    return eOk;
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10: {
      OdGePoint3d point;
      filer->readPoint3d(point);
      impl->m_elevation = point.z;
      break;
    }
    case 39:
      impl->setThickness(filer->readDouble());
      break;
    case 40:
      impl->m_defaultStartWidth = filer->readDouble();
      break;
    case 41:
      impl->m_defaultEndWidth = filer->readDouble();
      break;
    // These values are read only to move past them; 66 and 71 to 74 have no member to go to.
    case 66:
    case 71:
    case 72:
    case 73:
    case 74:
      filer->readInt16();
      break;
    case 70:
      impl->m_polyFlags = OdUInt16(filer->readInt16());
      break;
    case 75:
      impl->m_smoothType = OdUInt16(filer->readInt16());
      break;
    case 210:
      impl->m_normal = oddbReadDxfExtrusion(filer, objectId());
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  return eOk;
}

// Writes the flat layout and drops groups that the target release does not get. Releases are
// compared as numbers: AC1006 is 13, so it gets the elevation point (above 11) but not the
// thickness (needs more than 13).
void OdDb2dPolyline::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbCurve::writeDxfFieldsR12(filer);
  const OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const OdInt32 version = filer->dwgVersion();
  filer->writeInt16(66, 1);
  if (version > kAC1004)
    filer->writePoint3d(10, OdGePoint3d(0.0, 0.0, impl->m_elevation));
  if (version > kAC1006)
    filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  filer->writeInt16UnlessDefault(70, OdInt16(impl->m_polyFlags), 0);
  filer->writeDoubleUnlessDefault(40, impl->m_defaultStartWidth, 0.0);
  filer->writeDoubleUnlessDefault(41, impl->m_defaultEndWidth, 0.0);
  // AC1004 and older end with the default widths; the normal and the smoothing type are not
  // written for them.
  if (version <= kAC1004)
    return;
  for (int groupCode = 71; groupCode <= 74; ++groupCode)
    filer->writeInt16UnlessDefault(groupCode, 0, 0);
  filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
  filer->writeInt16UnlessDefault(75, OdInt16(impl->m_smoothType), 0);
}

// Reads groups in whatever order they come. Normal and elevation can be spread over several
// groups, so both are settled only after the loop.
OdResult OdDb2dPolyline::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDb2dPolylineImpl* impl = OdDb2dPolylineImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  // A zero vector stands for "no normal given" and is told apart from a real one after the loop.
  OdGeVector3d normal(0.0, 0.0, 0.0);
  bool elevationGiven = false;
  double alternativeElevation = 0.0;
  OdBinaryData dropped;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 10:
      if (bag) {
        OdGePoint3d point;
        filer->readPoint3d(point);
        // A zero height in a bag's point is not treated as given, so that group 38 can still
        // supply the elevation.
        if (std::fabs(point.z) > kTol) {
          impl->m_elevation = point.z;
          elevationGiven = true;
        }
      } else {
        // Outside a bag the height comes separately in group 30; the x here and the y in group 20
        // are read and dropped.
        filer->readDouble();
      }
      break;
    case 20:
      filer->readDouble();
      break;
    case 30:
      impl->m_elevation = filer->readDouble();
      elevationGiven = true;
      break;
    // An alternative source for the elevation. It is held back because group 30 may still follow
    // and takes precedence.
    case 38:
      alternativeElevation = filer->readDouble();
      break;
    case 40:
      impl->m_defaultStartWidth = filer->readDouble();
      break;
    case 41:
      impl->m_defaultEndWidth = filer->readDouble();
      break;
    case 70:
      impl->m_polyFlags = OdUInt16(filer->readInt16());
      break;
    case 71:
    case 72:
    case 73:
    case 74:
      filer->readInt16();
      break;
    case 75:
      impl->m_smoothType = OdUInt16(filer->readInt16());
      break;
    case 210:
      if (bag)
        filer->readVector3d(normal);
      else
        normal.x = filer->readDouble();
      break;
    case 220:
      normal.y = filer->readDouble();
      break;
    case 230:
      normal.z = filer->readDouble();
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  // Checked only once all three components are in, since a partly read vector could point the
  // wrong way. With no normal in the input, the current one stays.
  if (!normal.isZeroLength())
    impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  // Group 38 counts only if no other group gave the elevation. A 38 of 5 alone sets 5; together
  // with a 30 of 0, the elevation stays 0, whichever came first.
  if (std::fabs(alternativeElevation) > kTol && !elevationGiven)
    impl->m_elevation = alternativeElevation;
  return eOk;
}
