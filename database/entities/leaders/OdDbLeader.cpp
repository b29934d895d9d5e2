// Leaders: their data, the current per-scale data, the annotation link and its notifications,
// and the dimension variables.

#include "database/entities/leaders/OdDbLeader.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeaderImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

// Keeps a leader's vertices, flags and dimension variables and its link to an annotation.
// Vertices, x direction and offsets exist per annotation scale: nearly all access goes through
// currentContextData, which picks the data of the current scale or the default data, while the
// plane, the flags and the annotation id are shared by the scales. setAnnotation makes the link
// and registers the leader as a persistent reactor. From then on a change of the annotation
// arrives in onModified and goes through the watcher to updateFromAnnotation, and its erasure or
// return arrives in onErased.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLeader, OdDbCurve, OdDbLeaderImpl)

namespace {

OdDbLeaderImpl* leaderImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLeaderImpl*>(impl);
}

// Hands out a pointer that is not const, because currentContextData updates the scale ratio even
// for a reader.
OdDbLeaderImpl* readImpl(const OdDbLeader* leader) {
  leader->requireOpenForRead();
  return OdDbLeaderImpl::getImpl(leader);
}

OdDbLeaderImpl* writeImpl(OdDbLeader* leader) {
  leader->requireOpenForWrite();
  return OdDbLeaderImpl::getImpl(leader);
}

// The orthogonal projection of the point onto the plane; the point itself for a zero normal.
OdGePoint3d projectOntoPlane(const OdGePoint3d& point, const OdGePoint3d& origin,
                             const OdGeVector3d& normal) {
  // The normal need not have unit length. The point (1, 2, 5) with origin (0, 0, 0) and normal (0,
  // 0, 2) gives the unit normal (0, 0, 1), a distance of 5 and the result (1, 2, 0).
  const double length = normal.length();
  if (length <= 1e-12)
    return point;
  const OdGeVector3d unit = normal / length;
  return point - unit * (point - origin).dotProduct(unit);
}

// The annotation kind of an entity: 0 MText, 1 tolerance frame, 2 block reference, -1 other.
int annotationKind(const OdDbObject* object) {
  // The result goes into m_annoType, where 3 stands for no annotation. updateHookLineFlag relies
  // on the order: kinds up to 1 can have a hook line.
  if (OdDbMText::cast(object).get())
    return 0;
  if (OdDbFcf::cast(object).get())
    return 1;
  if (OdDbBlockReference::cast(object).get())
    return 2;
  return -1;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Implementation

OdDbLeaderImpl::OdDbLeaderImpl() {
  // These hold for a leader that has neither data per scale nor an annotation: a horizontal x
  // direction with the hook line along it.
  m_defaultData.m_xDirection = OdGeVector3d::kXAxis;
  m_defaultData.m_bHookLineOnXDir = true;
  createContextDataManager();
}

OdDbLeaderImpl* OdDbLeaderImpl::getImpl(const OdDbLeader* leader) {
  return static_cast<OdDbLeaderImpl*>(OdDbObjectImpl::getImpl(leader));
}

// The result is never null but belongs to the leader or its context data, so callers must not keep
// it. A write through it changes the data of one scale and leaves the others as they are.
OdDbLeaderObjectContextDataImpl* OdDbLeaderImpl::currentContextData(const OdDbLeader* leader,
                                                                    const OdGiCommonDraw* draw) {
  OdDbContextDataSubManager* contexts = annotationScaleContexts();
  OdDbDatabase* owningDatabase = database();
  // Without a database or data per scale there is just one set of data.
  if (!contexts || contexts->contextCount() == 0 || !owningDatabase)
    return &m_defaultData;
  // Only an extents regeneration leaves the viewport's scale for the current one.
  const OdDbObjectContextPtr scale =
      oddbAnnotationScaleForDraw(draw, owningDatabase, leader, kOdGiRegenForExtents);
  if (scale.isNull())
    return &m_defaultData;
  if (!OdDbAnnotationScale::cast(scale.get()).get())
    throw OdError(eNotThatKindOfClass);
  const OdDbObjectContextDataPtr data = contexts->getContextData(scale.get());
  const OdDbLeaderObjectContextDataPtr leaderData = OdDbLeaderObjectContextData::cast(data.get());
  // The context of the default scale maps to m_defaultData too, so that its values are read and
  // written in one place.
  if (leaderData.isNull() || leaderData->isDefaultContext())
    return &m_defaultData;
  auto* dataImpl =
      static_cast<OdDbLeaderObjectContextDataImpl*>(OdDbObjectImpl::getImpl(leaderData.get()));
  // Worked out anew on each call, since either scale may have changed. A default scale of 1 and a
  // data scale of 0.5 give a ratio of 2; when either cannot be read, or the data scale is about
  // zero, it stays 1.
  dataImpl->m_scaleRatio = 1.0;
  double dataScale = 0.0;
  if (leaderData->getScale(dataScale) == eOk && std::fabs(dataScale) > 1e-10) {
    const OdDbAnnotScaleObjectContextDataPtr defaultData =
        OdDbAnnotScaleObjectContextData::cast(contexts->getDefaultContextData().get());
    double defaultScale = 0.0;
    if (!defaultData.isNull() && defaultData->getScale(defaultScale) == eOk)
      dataImpl->m_scaleRatio = defaultScale / dataScale;
  }
  return dataImpl;
}

void OdDbLeaderImpl::updateHookLineFlag(const OdDbLeaderObjectContextDataImpl& data) {
  m_bHasHookLine = false;
  // Block references and leaders without annotation (kinds 2 and 3), splines and leaders with
  // fewer than two vertices have no hook line.
  if (m_annoType > 1 || m_bSplined || data.m_vertices.length() < 2)
    return;
  const OdUInt32 count = data.m_vertices.length();
  // Points from the last vertex back to the one before it.
  const OdGeVector3d segment = data.m_vertices[count - 2] - data.m_vertices[count - 1];
  if (segment.isZeroLength() || data.m_xDirection.isZeroLength())
    return;
  const double angle = segment.angleTo(data.m_xDirection);
  // The limits are 15 and 165 degrees: a last segment nearly parallel to the x direction needs no
  // hook line. With the x direction (1, 0, 0), the vertices (0, 0) and (1, 1) give 135 degrees and
  // a hook line; (0, 0) and (5, 0) give 180 degrees and none.
  m_bHasHookLine = angle > 0.2617993877991494 && angle < 2.8797932657906435;
}

void OdDbLeaderImpl::setAnnotation(OdDbLeader* leader, OdDbLeaderObjectContextDataImpl& data,
                                   const OdDbObjectId& annotationId) {
  // Has to run while the old annotation is still linked, since the id is cleared below.
  measureAnnotationIfPending();
  if (!m_annotationId.isNull()) {
    // Opened even when erased, because an erased annotation still carries the leader as its
    // reactor and would bring the link back when it is unerased.
    if (const OdDbObjectPtr old = m_annotationId.openObjectOrNull(OdDb::kForWrite, true);
        !old.isNull())
      old->removePersistentReactor(leader->objectId());
    m_annoType = 3;
    m_annotationId = OdDbObjectId();
  }
  // A null id means detaching, which is complete at this point.
  if (annotationId.isNull())
    return;
  int kind = -1;
  {
    // The inner block closes the annotation again before it is opened for write below.
    const OdDbObjectPtr annotation = annotationId.openObjectOrNull(OdDb::kForRead);
    if (annotation.isNull())
      throw OdError(eInvalidInput);
    kind = annotationKind(annotation.get());
  }
  if (kind < 0)
    throw OdError(eInvalidInput);
  m_annoType = OdUInt8(kind);
  m_annotationId = annotationId;
  const OdDbObjectPtr writable = annotationId.openObjectOrThrow(OdDb::kForWrite);
  // Without this entry the leader would hear neither of changes to the annotation nor of its
  // erasure.
  writable->addPersistentReactor(leader->objectId());
  if (kind == 2) {
    // The offset is measured from the block's position to the last vertex, so a leader needs a
    // vertex before it can take a block. A last vertex (10, 5, 0) and a block at (12, 5, 0) give
    // (-2, 0, 0).
    if (data.m_vertices.isEmpty())
      throw OdError(eInvalidIndex);
    data.m_blockOffset = data.m_vertices[data.m_vertices.length() - 1] -
                         OdDbBlockReference::cast(writable.get())->position();
  }
}

// Makes the geometry of one scale the leader's default data. The scale ratio is not copied, as
// currentContextData derives it.
void OdDbLeaderImpl::copyFromContextData(const OdDbObjectContextData* context) {
  const OdDbLeaderObjectContextData* data = OdDbLeaderObjectContextData::cast(context).get();
  if (!data)
    throw OdError(eNotThatKindOfClass);
  const auto* source =
      static_cast<const OdDbLeaderObjectContextDataImpl*>(OdDbObjectImpl::getImpl(data));
  m_defaultData.m_vertices = source->m_vertices;
  m_defaultData.m_annotationOffset = source->m_annotationOffset;
  m_defaultData.m_blockOffset = source->m_blockOffset;
  m_defaultData.m_xDirection = source->m_xDirection;
  m_defaultData.m_bHookLineOnXDir = source->m_bHookLineOnXDir;
}

// ---------------------------------------------------------------------------------------------
// Entity operations

OdUInt32 OdDbLeader::subSetAttributes(OdGiDrawableTraits* traits) const {
  return OdDbCurve::subSetAttributes(traits) | 4;
}

void OdDbLeader::subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  OdDbCurve::subSetDatabaseDefaults(database, doSubents);
  // Without a database there is no current style; handleClose fills it in later if it is still
  // null.
  if (database)
    setDimensionStyle(database->getDIMSTYLE());
}

void OdDbLeader::handleClose() {
  OdDbCurve::handleClose();
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(this);
  OdDbDatabase* owningDatabase = database();
  // Loading and undo must bring back the stored state, so nothing is completed or derived then.
  if (!owningDatabase || OdDbDatabaseImpl::isLoading(owningDatabase) || isUndoing() || isErased() ||
      !isWriteEnabled())
    return;
  // Gives a new or changed leader without a style the database's current one. It comes first
  // because the variables below are looked up through the style.
  if (impl->m_dimStyleId.isNull() && (isNewObject() || isModified() || isModifiedGraphics()))
    impl->m_dimStyleId = owningDatabase->getDIMSTYLE();
  if (!isModified())
    return;
  try {
    // hasArrowHead multiplies the arrow size by DIMSCALE, so a value of zero is replaced by 1 as
    // an override on the leader.
    if (std::fabs(dimscale()) <= 1e-10)
      setDimscale(1.0);
  } catch (const OdError&) {
    // A style that does not open leaves the overrides as they are.
  }
  // hasHookLine returns the stored flag without computing it, so a change of vertices or of the
  // spline flag shows there once the modified leader has been closed.
  impl->updateHookLineFlag(*impl->currentContextData(this));
}

OdResult OdDbLeader::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  const OdDbLeaderImpl* impl = readImpl(this);
  plane.set(impl->m_planeOrigin, impl->m_normal);
  planarity = 1;
  return eOk;
}

void OdDbLeader::setPlane(const OdGePlane& plane) {
  OdDbLeaderImpl* impl = writeImpl(this);
  OdDbLeaderObjectContextDataImpl* data = impl->currentContextData(this);
  // The vertices move with the system of the old plane onto that of the new one.
  const OdGeVector3d oldX = impl->m_normal.perpVector();
  // The old x axis is derived from the normal, as no x axis is stored with the plane; the y axis
  // completes the right-handed system.
  const OdGeVector3d oldY = impl->m_normal.crossProduct(oldX);
  OdGePoint3d newOrigin;
  OdGeVector3d newX, newY;
  plane.getCoordSystem(newOrigin, newX, newY);
  const OdGeVector3d newNormal = plane.normal();
  const OdGeMatrix3d alignment = OdGeMatrix3d::alignCoordSys(
      impl->m_planeOrigin, oldX, oldY, impl->m_normal, newOrigin, newX, newY, newNormal);
  for (OdGePoint3d& vertex : data->m_vertices)
    vertex.transformBy(alignment);
  // Stored last, because the alignment above is built from the old origin and normal.
  impl->m_planeOrigin = newOrigin;
  impl->m_normal = newNormal;
}

// ---------------------------------------------------------------------------------------------
// Vertices and flags

OdGeVector3d OdDbLeader::normal() const {
  return readImpl(this)->m_normal;
}

// The count is that of the current scale and may differ from scale to scale.
int OdDbLeader::numVertices() const {
  return int(readImpl(this)->currentContextData(this)->m_vertices.length());
}

bool OdDbLeader::appendVertex(const OdGePoint3d& point) {
  OdDbLeaderImpl* impl = writeImpl(this);
  OdDbLeaderObjectContextDataImpl* data = impl->currentContextData(this);
  const OdGePoint3d projected = projectOntoPlane(point, impl->m_planeOrigin, impl->m_normal);
  // Compared after the projection: on the plane z = 0 with the last vertex (1, 1, 0), the point
  // (1, 1, 7) falls on that vertex and is refused. This keeps segments of zero length out.
  if (!data->m_vertices.isEmpty() && data->m_vertices.last().isEqualTo(projected))
    return false;
  data->m_vertices.append(projected);
  return true;
}

void OdDbLeader::removeLastVertex() {
  OdDbLeaderObjectContextDataImpl* data = writeImpl(this)->currentContextData(this);
  // On a leader without vertices this does nothing, unlike firstVertex and lastVertex, which
  // throw.
  if (!data->m_vertices.isEmpty())
    data->m_vertices.resize(data->m_vertices.length() - 1);
}

OdGePoint3d OdDbLeader::firstVertex() const {
  const OdDbLeaderObjectContextDataImpl* data = readImpl(this)->currentContextData(this);
  if (data->m_vertices.isEmpty())
    throw OdError(eInvalidIndex);
  return data->m_vertices[0];
}

OdGePoint3d OdDbLeader::lastVertex() const {
  const OdDbLeaderObjectContextDataImpl* data = readImpl(this)->currentContextData(this);
  if (data->m_vertices.isEmpty())
    throw OdError(eInvalidIndex);
  return data->m_vertices.last();
}

OdGePoint3d OdDbLeader::vertexAt(int index) const {
  const OdDbLeaderObjectContextDataImpl* data = readImpl(this)->currentContextData(this);
  // The sign is tested first, since a negative index would turn into a huge unsigned number.
  if (index < 0 || OdUInt32(index) >= data->m_vertices.length())
    throw OdError(eInvalidIndex);
  return data->m_vertices[OdUInt32(index)];
}

// Returns false and changes nothing when the projected point would coincide with the vertex before
// or after it; an index outside the list throws.
bool OdDbLeader::setVertexAt(int index, const OdGePoint3d& point) {
  OdDbLeaderImpl* impl = writeImpl(this);
  OdDbLeaderObjectContextDataImpl* data = impl->currentContextData(this);
  const OdUInt32 count = data->m_vertices.length();
  if (index < 0 || OdUInt32(index) >= count)
    throw OdError(eInvalidIndex);
  const OdUInt32 at = OdUInt32(index);
  const OdGePoint3d projected = projectOntoPlane(point, impl->m_planeOrigin, impl->m_normal);
  // The tests on the position come first, so that neither end of the list is overrun.
  if ((at > 0 && data->m_vertices[at - 1].isEqualTo(projected)) ||
      (at + 1 < count && data->m_vertices[at + 1].isEqualTo(projected)))
    return false;
  data->m_vertices[at] = projected;
  return true;
}

bool OdDbLeader::hasArrowHead() const {
  const OdDbLeaderImpl* impl = readImpl(this);
  if (!impl->m_bArrowHeadEnabled)
    return false;
  // The size comes from the style or its override, and zero means no arrow.
  const double arrowSize = dimasz();
  if (std::fabs(arrowSize) <= 1e-10)
    return false;
  const OdDbLeaderObjectContextDataImpl* data =
      OdDbLeaderImpl::getImpl(this)->currentContextData(this);
  if (data->m_vertices.length() < 2)
    return false;
  const double firstSegment = data->m_vertices[0].distanceTo(data->m_vertices[1]);
  // The scaled arrow may take up at most half of the first segment. With DIMASZ 0.18 and DIMSCALE
  // 1 the segment must be at least 0.36 long; at 0.3 the arrow is left out although it is enabled.
  return dimscale() * arrowSize <= firstSegment / 2.0;
}

void OdDbLeader::enableArrowHead() {
  writeImpl(this)->m_bArrowHeadEnabled = true;
}

void OdDbLeader::disableArrowHead() {
  writeImpl(this)->m_bArrowHeadEnabled = false;
}

bool OdDbLeader::hasHookLine() const {
  return readImpl(this)->m_bHasHookLine;
}

bool OdDbLeader::isHookLineOnXDir() const {
  return readImpl(this)->currentContextData(this)->m_bHookLineOnXDir;
}

// Sets the flag alone. The vertices stay, and the hook line of a splined leader goes away when the
// leader is closed.
void OdDbLeader::setToSplineLeader() {
  writeImpl(this)->m_bSplined = true;
}

void OdDbLeader::setToStraightLeader() {
  writeImpl(this)->m_bSplined = false;
}

bool OdDbLeader::isSplined() const {
  return readImpl(this)->m_bSplined;
}

OdDbObjectId OdDbLeader::dimensionStyle() const {
  return readImpl(this)->m_dimStyleId;
}

// The id is stored unchecked. A null id does not last, as handleClose puts the current style in
// its place.
void OdDbLeader::setDimensionStyle(const OdDbObjectId& styleId) {
  writeImpl(this)->m_dimStyleId = styleId;
}

// ---------------------------------------------------------------------------------------------
// The annotation

void OdDbLeader::attachAnnotation(const OdDbObjectId& annotationId) {
  OdDbLeaderImpl* impl = writeImpl(this);
  impl->setAnnotation(this, *impl->currentContextData(this), annotationId);
}

void OdDbLeader::attachAnnotation(const OdDbObjectId& annotationId, const OdGeVector3d& xDirection,
                                  double width, double height, bool hookOnXDir) {
  OdDbLeaderImpl* impl = writeImpl(this);
  OdDbLeaderObjectContextDataImpl* data = impl->currentContextData(this);
  // Comes before the assignments below, because it may still measure the old annotation.
  impl->setAnnotation(this, *data, annotationId);
  data->m_xDirection = xDirection;
  data->m_bHookLineOnXDir = hookOnXDir;
  impl->m_annoWidth = width;
  impl->m_annoHeight = height;
  // The caller has given the size, so the annotation need not be measured later.
  impl->m_annoSizePending = false;
}

void OdDbLeader::detachAnnotation() {
  // Returns before the write access, so a leader without an annotation is not marked as modified.
  if (readImpl(this)->m_annotationId.isNull())
    return;
  OdDbLeaderImpl* impl = writeImpl(this);
  // The data is used for a block's offset alone, so with a null id it does not matter which set is
  // passed.
  impl->setAnnotation(this, impl->m_defaultData, OdDbObjectId());
}

OdDbObjectId OdDbLeader::annotationId() const {
  return readImpl(this)->m_annotationId;
}

OdGeVector3d OdDbLeader::annotationXDirection() const {
  return readImpl(this)->currentContextData(this)->m_xDirection;
}

OdGeVector3d OdDbLeader::annotationOffset() const {
  return readImpl(this)->currentContextData(this)->m_annotationOffset;
}

void OdDbLeader::setAnnotationOffset(const OdGeVector3d& offset) {
  writeImpl(this)->currentContextData(this)->m_annotationOffset = offset;
}

void OdDbLeader::onErased(const OdDbObject* object, bool erasing) {
  OdDbCurve::onErased(object, erasing);
  requireOpenForNotify();
  OdDbDatabase* owningDatabase = database();
  // Undo and loading restore the leader's own link, so notifications caused by them are ignored.
  if (!object || object->isUndoing() ||
      (owningDatabase && OdDbDatabaseImpl::isLoading(owningDatabase)))
    return;
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(this);
  if (erasing) {
    if (object->objectId() != impl->m_annotationId)
      return;
    requireOpenForWrite();
    // The size is taken while the id still leads to the annotation.
    impl->measureAnnotationIfPending();
    impl->m_annoType = 3;
    // The leader stays registered with the erased annotation; the branch below uses that entry to
    // recognise it when it returns.
    impl->m_annotationId = OdDbObjectId();
    return;
  }
  // An unerased object is linked again only when the leader has found no other annotation since
  // and is still registered with the object.
  if (!impl->m_annotationId.isNull() || impl->m_annoType != 3 ||
      !object->hasPersistentReactor(objectId()))
    return;
  const int kind = annotationKind(object);
  if (kind < 0)
    return;
  requireOpenForWrite();
  impl->m_annoType = OdUInt8(kind);
  if (kind == 2) {
    OdDbLeaderObjectContextDataImpl* data = impl->currentContextData(this);
    // The vertices may have changed while the block was erased, so its offset is measured again.
    // Without vertices the old offset stays.
    if (!data->m_vertices.isEmpty())
      data->m_blockOffset = data->m_vertices.last() - OdDbBlockReference::cast(object)->position();
  }
  impl->m_annotationId = object->objectId();
}

void OdDbLeader::onModified(const OdDbObject* object) {
  OdDbCurve::onModified(object);
  requireOpenForNotify();
  const OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(this);
  OdDbDatabase* owningDatabase = database();
  // The leader may be notified by other objects as well; just its annotation matters here.
  if (!object || object->objectId() != impl->m_annotationId || object->isUndoing())
    return;
  if (owningDatabase &&
      (OdDbDatabaseImpl::isLoading(owningDatabase) || oddbIsDatabaseConverting(owningDatabase)))
    return;
  // Leads to OdDbLeaderWatcherPE::modified, which does the actual update.
  oddbNotifyWatcherModified(this, object);
}

OdResult OdDbLeader::updateFromAnnotation() {
  OdDbLeaderImpl* impl = writeImpl(this);
  // Having nothing attached is reported as a result, whereas an annotation that does not open
  // throws.
  if (impl->m_annoType == 3 || impl->m_annotationId.isNull())
    return eNotApplicable;
  const OdDbObjectPtr annotation = impl->m_annotationId.openObjectOrThrow(OdDb::kForWrite);
  return impl->updateFromAnnotation(*impl->currentContextData(this), annotation.get(), this);
}

// ---------------------------------------------------------------------------------------------
// Dimension variables. Only DIMASZ, DIMLWD, DIMSCALE, DIMTAD and DIMTXT are checked on setting.

double OdDbLeader::dimasz() const {
  // This and the getters below pass the leader along with the style id, so that an override on the
  // leader can take the place of the style's value.
  return oddbDimasz(readImpl(this)->m_dimStyleId, this);
}
OdCmColor OdDbLeader::dimclrd() const {
  return oddbDimclrd(readImpl(this)->m_dimStyleId, this);
}
double OdDbLeader::dimgap() const {
  return oddbDimgap(readImpl(this)->m_dimStyleId, this);
}
OdDb::LineWeight OdDbLeader::dimlwd() const {
  return OdDb::LineWeight(oddbDimlwd(readImpl(this)->m_dimStyleId, this));
}
OdDbObjectId OdDbLeader::dimldrblk() const {
  return oddbDimldrblk(readImpl(this)->m_dimStyleId, this);
}
bool OdDbLeader::dimsah() const {
  return oddbDimsah(readImpl(this)->m_dimStyleId, this);
}
double OdDbLeader::dimscale() const {
  return oddbDimscale(readImpl(this)->m_dimStyleId, this);
}
OdInt16 OdDbLeader::dimtad() const {
  return oddbDimtad(readImpl(this)->m_dimStyleId, this);
}
OdDbObjectId OdDbLeader::dimtxsty() const {
  return oddbDimtxsty(readImpl(this)->m_dimStyleId, this);
}
double OdDbLeader::dimtxt() const {
  return oddbDimtxt(readImpl(this)->m_dimStyleId, this);
}

void OdDbLeader::setDimasz(double value) {
  requireOpenForWrite();
  // While undoing, the check is off, so that a recorded value goes back as it was. The other
  // checked setters do the same.
  oddbSetDimasz(this, value, !isUndoing());
}
void OdDbLeader::setDimclrd(const OdCmColor& value) {
  requireOpenForWrite();
  oddbSetDimclrd(this, value, false);
}
void OdDbLeader::setDimgap(double value) {
  requireOpenForWrite();
  oddbSetDimgap(this, value, false);
}
void OdDbLeader::setDimldrblk(const OdString& name) {
  requireOpenForWrite();
  OdDbDatabase* owningDatabase = database();
  // The arrow block is looked up or created by name, which needs a database; the overload with an
  // id does not.
  if (!owningDatabase)
    throw OdError(eNoDatabase);
  oddbSetDimldrblk(this, oddbFindOrCreateArrowBlock(name, owningDatabase), false);
}
void OdDbLeader::setDimldrblk(const OdDbObjectId& blockId) {
  requireOpenForWrite();
  oddbSetDimldrblk(this, blockId, false);
}
void OdDbLeader::setDimlwd(OdDb::LineWeight value) {
  requireOpenForWrite();
  oddbSetDimlwd(this, value, !isUndoing());
}
void OdDbLeader::setDimsah(bool value) {
  requireOpenForWrite();
  oddbSetDimsah(this, value, false);
}
void OdDbLeader::setDimscale(double value) {
  requireOpenForWrite();
  oddbSetDimscale(this, value, !isUndoing());
}
void OdDbLeader::setDimtad(OdInt16 value) {
  requireOpenForWrite();
  oddbSetDimtad(this, value, !isUndoing());
}
void OdDbLeader::setDimtxsty(const OdDbObjectId& value) {
  requireOpenForWrite();
  oddbSetDimtxsty(this, value, false);
}
void OdDbLeader::setDimtxt(double value) {
  requireOpenForWrite();
  oddbSetDimtxt(this, value, !isUndoing());
}

// ---------------------------------------------------------------------------------------------
// The watcher

void OdDbLeaderWatcherPE::modified(OdDbObject* watcher, const OdDbObject* watched) {
  OdDbLeader* leader = OdDbLeader::cast(watcher).get();
  if (!leader || !watched)
    throw OdError(eNotThatKindOfClass);
  // An erased annotation is dealt with in onErased, and there is no geometry left to follow.
  if (watched->isErased())
    return;
  // The leader may be open for reading or notification when this runs, and the update writes its
  // data.
  if (!leader->isWriteEnabled())
    leader->upgradeToWrite();
  leader->requireOpenForWrite();
  OdDbLeaderImpl* impl = OdDbLeaderImpl::getImpl(leader);
  // The annotation is still open for write while it notifies; only then may an MText get a
  // new attachment.
  impl->updateFromAnnotation(*impl->currentContextData(leader), const_cast<OdDbObject*>(watched),
                             leader);
}

namespace {
// One object without state serves all leaders.
OdStaticRxObject<OdDbLeaderWatcherPE> s_leaderWatcher;
} // namespace

void oddbAttachLeaderWatcher() {
  OdDbLeader::classDescriptor()->attachExtension(OdDbEvalWatcherPE::classDescriptor(),
                                                 &s_leaderWatcher);
}

void oddbDetachLeaderWatcher() {
  // Either class may already be unregistered at shutdown, and its descriptor is then null.
  if (OdDbLeader::classDescriptor() && OdDbEvalWatcherPE::classDescriptor())
    OdDbLeader::classDescriptor()->detachExtension(OdDbEvalWatcherPE::classDescriptor());
}
