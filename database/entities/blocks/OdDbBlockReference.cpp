// Block references: placement data, the block transform and its decomposition, transforms and
// copies, and the sub-entity queries through nested references.

#include "database/entities/blocks/OdDbBlockReference.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/internal/OdDbUnitNormal.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

// Keeps a reference's placement as position, scale, rotation and normal, from which placement()
// builds a matrix and blockTransform() adds the shift for the block's base point.
// setBlockTransform() and decomposeBlockMatrix() go the other way and put any mirroring into the
// sign of the x factor. A current annotation-scale context that is not the default one replaces
// the stored placement in position() and blockTransform(). m_registered records whether the block
// lists this reference's id; setBlockTableRecord(), handleClose() and handOverDataTo() keep it in
// step with that list. Attributes lie in the same space as the reference, not in the block's, so
// transforms and extents handle them separately.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbSequenceEnd, OdDbEntity, OdDbSequenceEndImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockReference, OdDbEntity, OdDbBlockReferenceImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbMInsertBlock, OdDbBlockReference, OdDbMInsertBlockImpl)

namespace {

// One full turn in radians, used to bring angles into the range from 0 to 2π.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rotation readers and setters: false (and 0) for |angle| > 1e15 and for what is no number.
bool normalizeAngle(double& angle) {
  // Written as a negated comparison so that NaN, for which each comparison is false, also takes
  // this branch.
  if (!(std::fabs(angle) <= 1e15)) {
    angle = 0.0;
    return false;
  }
  // An angle of 5π becomes π and -π/2 becomes 3π/2. Exactly 2π is left as it is, so the result can
  // equal a full turn.
  if (angle > kTwoPi)
    angle = std::fmod(angle, kTwoPi);
  else if (angle < 0.0)
    angle = std::fmod(angle, kTwoPi) + kTwoPi;
  return true;
}

// A vector no longer than the tolerance comes back unchanged, which avoids dividing by a length
// near zero; callers therefore get a unit vector only for input above the tolerance.
OdGeVector3d unitOf(const OdGeVector3d& vector) {
  const double length = vector.length();
  return length > OdGeContext::tol.equalVector() ? vector / length : vector;
}

// The block's base point (the origin without a block).
OdGePoint3d blockOrigin(const OdDbBlockTableRecord* block) {
  // Callers may pass a null block and still get a usable base point, so a reference whose block
  // cannot be opened keeps a transform.
  return block ? block->origin() : OdGePoint3d::kOrigin;
}

// Whether the block allows only uniform scaling.
bool mustScaleUniformly(const OdDbBlockTableRecord* block) {
  // Without a block there is no restriction, so the callers' scale checks pass.
  return block && block->blockScaling() == 1;
}

// The matrix with each axis column divided by its factor.
void divideAxes(OdGeMatrix3d& matrix, const OdGeScale3d& scale) {
  // The factors must not be zero. A negative x factor also reverses the x column, which turns a
  // mirroring matrix into a pure rotation. The translation column is not touched.
  const double factors[3] = {scale.sx, scale.sy, scale.sz};
  for (unsigned column = 0; column < 3; ++column) {
    for (unsigned row = 0; row < 3; ++row)
      matrix(row, column) /= factors[column];
  }
}

// The lengths of the matrix's axis columns, x negated for a mirroring matrix.
OdGeScale3d axisScale(const OdGeMatrix3d& matrix) {
  // Column lengths are never negative, so a mirror has to be read from the determinant. Axes
  // (2,0,0), (0,3,0), (0,0,-4) have determinant -24 and give the factors (-2, 3, 4).
  OdGeScale3d scale(matrix.getXAxis().length(), matrix.getYAxis().length(),
                    matrix.getZAxis().length());
  if (matrix.determinant() <= 0.0)
    scale.sx = -scale.sx;
  return scale;
}

// The reference's data for the current annotation scale, when it is a block reference's.
OdDbBlkRefObjectContextDataPtr currentContext(const OdDbBlockReference* reference) {
  // The cast leaves a null pointer when there is no context data or it is of another class;
  // callers test for that and fall back on the stored fields.
  return OdDbBlkRefObjectContextData::cast(
      OdDbBlockReferenceImpl::getImpl(reference)->getCurrentContextData(reference).get());
}

// The annotation-scale contexts of a reference with the placement each one gives (steps 1 and
// 2 of the block transform), taken before a transform changes the reference's normal.
using ContextPlacements = std::vector<std::pair<OdDbBlkRefObjectContextDataPtr, OdGeMatrix3d>>;

ContextPlacements contextPlacements(OdDbBlockReferenceImpl* impl) {
  ContextPlacements placements;
  // The manager can be null, which the loop condition tests, so a reference without annotation
  // scales gives an empty list.
  OdDbContextDataSubManager* contexts = impl->annotationScaleContexts();
  for (OdUInt32 index = 0; contexts && index < contexts->contextCount(); ++index) {
    OdDbBlkRefObjectContextDataPtr context =
        OdDbBlkRefObjectContextData::cast(contexts->dataAt(index).get());
    if (!context)
      continue;
    // The context stores its position in object coordinates, so the normal it was written with has
    // to be used to find the world point.
    const OdGePoint3d position = oddbOcsToWorld(context->positionInEcs(), impl->m_normal);
    placements.emplace_back(
        context, impl->placement(position, context->scaleFactors(), context->rotation()));
  }
  return placements;
}

// Each context takes the position (in the object coordinate system of the new normal), scale
// and rotation of transform × its placement.
void transformContextData(const ContextPlacements& placements, const OdGeMatrix3d& transform) {
  // The matrices were computed beforehand, so this may run after the reference's own fields have
  // changed. Position, rotation and scale are written back to the same context objects that
  // contextPlacements() collected.
  for (const auto& [context, placement] : placements) {
    OdGePoint3d position;
    OdGeScale3d scale;
    double rotation = 0.0;
    OdGeVector3d normal;
    decomposeBlockMatrix(transform * placement, position, scale, rotation, normal);
    context->setPositionInEcs(oddbWorldToOcs(position, normal));
    context->setRotation(rotation);
    context->setScaleFactors(scale);
  }
}

// Absorbs the rounding that a rotation leaves in an axis length: 0.9999999995 becomes exactly 1.0,
// while 1.001 stays. Without it, repeated transforms could make a scale of 1 drift.
double snapToOne(double factor) {
  return std::fabs(factor - 1.0) <= 1e-8 ? 1.0 : factor;
}

} // namespace

// Splits a matrix of the kind placement() builds. The position is the plain translation, with no
// allowance for a block base point; setBlockTransform() handles that itself.
void decomposeBlockMatrix(const OdGeMatrix3d& transform, OdGePoint3d& position, OdGeScale3d& scale,
                          double& rotation, OdGeVector3d& normal) {
  normal = unitOf(transform.getZAxis());
  // Turning the axes into the plane of the normal puts the z axis on +Z, so the rotation can be
  // read from the first two rows of the x column.
  OdGeMatrix3d planar = OdGeMatrix3d::worldToPlane(normal) * transform;
  scale = axisScale(planar);
  // Must come before the angle is read: for a mirroring matrix the x column is reversed here. With
  // axes (-1,0,0), (0,1,0), (0,0,1) the x factor is -1, the column becomes (1,0,0) and the
  // rotation is 0, not π.
  divideAxes(planar, scale);
  rotation = std::atan2(planar(1, 0), planar(0, 0));
  // atan2 answers between -π and π; negative angles are moved up one turn to match the stored
  // range.
  if (rotation < 0.0)
    rotation += kTwoPi;
  position = OdGePoint3d::kOrigin + transform.getTranslation();
}

// ---------------------------------------------------------------------------------------------
// OdDbBlockReferenceImpl

OdDbBlockReferenceImpl* OdDbBlockReferenceImpl::getImpl(const OdDbBlockReference* reference) {
  return static_cast<OdDbBlockReferenceImpl*>(OdDbObjectImpl::getImpl(reference));
}

// Restricts the container to attributes and classes derived from them; a null class is refused.
bool OdDbBlockReferenceImpl::isAllowedEntityClass(const OdRxClass* entityClass) const {
  const OdRxClass* attributeClass = OdDbAttribute::classDescriptor();
  return entityClass && attributeClass && entityClass->isDerivedFrom(attributeClass);
}

// Does nothing until the container is resident, so callers may call it at any time. The qualified
// call is needed because this method has the same name as the base one and would otherwise call
// itself.
void OdDbBlockReferenceImpl::ensureSequenceEnd() {
  if (needsSequenceEnd() && isResident())
    OdEntitySeqEndContainer::ensureSequenceEnd();
}

// The base step runs first because ensureSequenceEnd() acts only on a resident container.
void OdDbBlockReferenceImpl::makeDbResident() {
  OdEntitySeqEndContainer::makeDbResident();
  ensureSequenceEnd();
}

// Called from handleClose(); a reference without attributes gets no sequence end here.
void OdDbBlockReferenceImpl::closeAttributes() {
  if (hasAttributes())
    ensureSequenceEnd();
}

void OdDbBlockReferenceImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  audit(auditInfo);
}

// A held block takes precedence over the stored id. The result can be null, and callers here
// handle that.
OdDbBlockTableRecordPtr OdDbBlockReferenceImpl::blockRecord() const {
  if (m_pHeldBlock)
    return m_pHeldBlock;
  return OdDbBlockTableRecord::castChecked(m_blockRecordId.openObjectOrNull().get());
}

OdGeMatrix3d OdDbBlockReferenceImpl::placement() const {
  return placement(m_position, m_scale, m_rotation);
}

// Reads right to left: scale in block space, carry the plane of the normal into world space, then
// turn about the normal. With scale 2, rotation π/2, normal +Z and position (10,0,0), the point
// (1,0,0) goes to (2,0,0), then (0,2,0), then (10,2,0). The base point is not included;
// blockTransform() adds it.
OdGeMatrix3d OdDbBlockReferenceImpl::placement(const OdGePoint3d& position,
                                               const OdGeScale3d& scale, double rotation) const {
  OdGeMatrix3d matrix = OdGeMatrix3d::rotation(rotation, m_normal) *
                        OdGeMatrix3d::planeToWorld(m_normal) * OdGeMatrix3d::scaling(scale);
  // Set last so that the position is neither scaled nor turned by the other factors.
  matrix.setTranslation(position - OdGePoint3d::kOrigin);
  return matrix;
}

// ---------------------------------------------------------------------------------------------
// OdDbBlockReference: data

OdDbObjectId OdDbBlockReference::blockTableRecord() const {
  requireOpenForRead();
  return OdDbBlockReferenceImpl::getImpl(this)->m_blockRecordId;
}

// Moves this reference's id from the old block's list to the new one's. A reference that has no id
// yet, or whose new block cannot be opened, stays unregistered, and handleClose() tries again.
void OdDbBlockReference::setBlockTableRecord(const OdDbObjectId& blockId) {
  requireOpenForWrite();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  if (blockId == impl->m_blockRecordId)
    return;
  const OdDbObjectId id = objectId();
  if (!id.isNull()) {
    if (const OdDbBlockTableRecordPtr old = OdDbBlockTableRecord::cast(
            impl->m_blockRecordId.openObjectOrNull(OdDb::kForWrite).get()))
      old->removeBlockReferenceId(id);
  }
  impl->m_blockRecordId = blockId;
  // Cleared before the new block is opened, so a failure there leaves the flag saying that
  // registration is still due.
  impl->m_registered = false;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForWrite).get());
  if (block && !id.isNull())
    impl->m_registered = block->addBlockReferenceId(id);
}

OdGePoint3d OdDbBlockReference::position() const {
  requireOpenForRead();
  const OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  const OdDbBlkRefObjectContextDataPtr context = currentContext(this);
  // Context positions are in object coordinates, while callers get world coordinates.
  if (context && !context->isDefaultContext())
    return oddbOcsToWorld(context->positionInEcs(), impl->m_normal);
  return impl->m_position;
}

void OdDbBlockReference::setPosition(const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // Mirrors position(): a non-default context takes the new point alone, while the default context
  // and m_position are written together so that they stay equal.
  if (const OdDbBlkRefObjectContextDataPtr context = currentContext(this)) {
    context->setPositionInEcs(oddbWorldToOcs(position, impl->m_normal));
    if (!context->isDefaultContext())
      return;
  }
  impl->m_position = position;
}

OdGeScale3d OdDbBlockReference::scaleFactors() const {
  requireOpenForRead();
  return OdDbBlockReferenceImpl::getImpl(this)->m_scale;
}

void OdDbBlockReference::setScaleFactors(const OdGeScale3d& scale) {
  requireOpenForWrite();
  // All three factors are checked before anything is stored, so a bad one leaves the reference as
  // it was. Negative factors pass, because mirroring is expressed by sign; zero and NaN fail the
  // range test.
  for (const double factor : {scale.sx, scale.sy, scale.sz}) {
    const double size = std::fabs(factor);
    if (!(size > 1e-15 && size < 1e99))
      throw OdError(eInvalidInput);
  }
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  if (!scale.isUniform() && mustScaleUniformly(impl->blockRecord().get()))
    throw OdError(eCannotTransformByNonUniformScalingMatrix);
  impl->m_scale = scale;
  // Each annotation scale keeps the factors divided by its own scale.
  OdDbContextDataSubManager* contexts = impl->annotationScaleContexts();
  for (OdUInt32 index = 0; contexts && index < contexts->contextCount(); ++index) {
    const OdDbBlkRefObjectContextDataPtr context =
        OdDbBlkRefObjectContextData::cast(contexts->dataAt(index).get());
    if (!context)
      continue;
    const OdDbScalePtr annotationScale =
        OdDbScale::cast(context->annotationScaleId().openObjectOrNull().get());
    // A scale object that cannot be opened counts as 0, and its context then keeps its old
    // factors. With a new factor of 3 and an annotation scale of 0.5, the context stores 6.
    const double factor = annotationScale ? annotationScale->scale() : 0.0;
    if (factor != 0.0)
      context->setScaleFactors(scale * (1.0 / factor));
  }
}

double OdDbBlockReference::rotation() const {
  requireOpenForRead();
  return OdDbBlockReferenceImpl::getImpl(this)->m_rotation;
}

void OdDbBlockReference::setRotation(double angle) {
  // Infinity and NaN are refused before the object is opened for write.
  if (!std::isfinite(angle))
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  // The return value is not used: a finite angle beyond 1e15 in size is stored as 0.
  normalizeAngle(angle);
  if (const OdDbBlkRefObjectContextDataPtr context = currentContext(this)) {
    context->setRotation(angle);
    if (!context->isDefaultContext())
      return;
  }
  OdDbBlockReferenceImpl::getImpl(this)->m_rotation = angle;
}

OdGeVector3d OdDbBlockReference::normal() const {
  requireOpenForRead();
  return OdDbBlockReferenceImpl::getImpl(this)->m_normal;
}

// A zero vector would make a degenerate plane and a NaN position: refused like the lightweight
// polyline's normal.
void OdDbBlockReference::setNormal(const OdGeVector3d& normal) {
  // Throws before the object is opened for write, so a refused normal changes nothing.
  const OdGeVector3d unit = oddbUnitNormalOrThrow(normal);
  requireOpenForWrite();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // Keeps the object coordinates and reinterprets them under the new normal, so the world position
  // may move. This needs the old m_normal and must precede its assignment. Context positions are
  // already stored in object coordinates and follow the new normal without an update.
  impl->m_position = oddbOcsToWorld(oddbWorldToOcs(impl->m_position, impl->m_normal), unit);
  impl->m_normal = unit;
}

OdGeMatrix3d OdDbBlockReference::blockTransform() const {
  requireOpenForRead();
  const OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  const OdDbBlkRefObjectContextDataPtr context = currentContext(this);
  OdGeMatrix3d matrix =
      context && !context->isDefaultContext()
          ? impl->placement(oddbOcsToWorld(context->positionInEcs(), impl->m_normal),
                            context->scaleFactors(), context->rotation())
          : impl->placement();
  // The base point has to land on the position. With base (5,0,0), scale 2, no rotation and
  // position (10,0,0), the block point (6,0,0) becomes (1,0,0), then (2,0,0), then (12,0,0).
  const OdGePoint3d base = blockOrigin(impl->blockRecord().get());
  if (!base.isEqualTo(OdGePoint3d::kOrigin))
    matrix = matrix * OdGeMatrix3d::translation(OdGePoint3d::kOrigin - base);
  return matrix;
}

// The reverse of blockTransform() for the stored fields. Attributes and extended data are not
// moved, so subGetTransformedCopy() does that itself. Both refusals come before any field is
// changed.
OdResult OdDbBlockReference::setBlockTransform(const OdGeMatrix3d& transform) {
  // Sheared axes cannot be expressed by three factors and a rotation, so only perpendicular axes
  // are accepted.
  if (!transform.isScaledOrthogonal())
    return eInvalidInput;
  requireOpenForWrite();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  const OdDbBlockTableRecordPtr block = impl->blockRecord();
  if (block && mustScaleUniformly(block.get()) && !transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  // Cancels the base shift that blockTransform() adds. For base (5,0,0) and a pure scaling by 2,
  // the translation here becomes (10,0,0), which is the position to store.
  OdGeMatrix3d placing = transform;
  const OdGePoint3d base = blockOrigin(block.get());
  if (block && !base.isEqualTo(OdGePoint3d::kOrigin))
    placing = transform * OdGeMatrix3d::translation(base - OdGePoint3d::kOrigin);
  const OdGeScale3d scale = axisScale(placing);
  divideAxes(placing, scale);
  impl->m_scale = scale;
  impl->m_position = OdGePoint3d::kOrigin + placing.getTranslation();
  impl->m_normal = unitOf(placing.getZAxis());
  // The axis has been divided by its signed factor, so for a mirroring matrix it already points
  // along the rotation rather than against it.
  OdGeVector3d xAxis = placing.getXAxis();
  xAxis.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  double rotation = std::atan2(xAxis.y, xAxis.x);
  if (rotation < 0.0)
    rotation += kTwoPi;
  impl->m_rotation = rotation;
  return eOk;
}

OdDbObjectId OdDbBlockReference::appendAttribute(OdDbAttribute* attribute) {
  requireOpenForWrite();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  const OdDbObjectId id = impl->appendEntity(attribute);
  // Follows the append so that a resident reference gets its closing entity at once; for one that
  // is not resident, makeDbResident() does it later.
  impl->ensureSequenceEnd();
  return id;
}

OdDbObjectIteratorPtr OdDbBlockReference::attributeIterator() const {
  requireOpenForRead();
  return OdDbBlockReferenceImpl::getImpl(this)->newIterator();
}

bool OdDbBlockReference::reservedQuery() const {
  return false;
}

OdResult OdDbBlockReference::explodeToOwnerSpace() const {
  requireOpenForRead();
  if (objectId().isNull())
    return eObjectNotInDatabase;
  // Only uniformly scaled references are accepted; others are refused before the owner is opened.
  if (!OdDbBlockReferenceImpl::getImpl(this)->m_scale.isUniform())
    return eNotApplicable;
  // Opened for write because the exploded entities go into this block; an owner that is not a
  // block table record is refused.
  const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForWrite);
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(owner.get());
  if (!block)
    return eInvalidOwnerObject;
  return const_cast<OdDbBlockReference*>(this)->explodeToBlock(block.get(), nullptr);
}

OdResult OdDbBlockReference::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  requireOpenForRead();
  if (OdDbBlockReferenceImpl::getImpl(this)->blockRecord().isNull())
    return eNotApplicable;
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  // The origin is the image of the block-space origin, which differs from position() when the
  // block has another base point. The normal comes from the x and y axes, so it points against the
  // z axis for a mirroring transform.
  blockTransform().getCoordSystem(origin, xAxis, yAxis, zAxis);
  plane.set(origin, xAxis.crossProduct(yAxis));
  planarity = 1;
  return eOk;
}

// m_registered is deliberately absent from the copied fields: it concerns this object's own id in
// the block's list, not the source's.
void OdDbBlockReference::copyFromObject(const OdRxObject* source) {
  if (!source)
    throw OdError(eNullObjectPointer);
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(source);
  if (!reference)
    throw OdError(eWrongObjectType);
  OdDbEntity::copyFromObject(source);
  const OdDbBlockReferenceImpl* from = OdDbBlockReferenceImpl::getImpl(reference.get());
  OdDbBlockReferenceImpl* to = OdDbBlockReferenceImpl::getImpl(this);
  to->m_position = from->m_position;
  to->m_scale = from->m_scale;
  to->m_rotation = from->m_rotation;
  to->m_normal = from->m_normal;
  to->m_blockRecordId = from->m_blockRecordId;
  to->m_pHeldBlock = from->m_pHeldBlock;
}

void OdDbBlockReference::handleClose() {
  OdDbEntity::handleClose();
  // An unmodified reference skips both the sequence end and the registration.
  if (!isAnyModified())
    return;
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // A SEQEND made while the file is read would stand beside the one the file brings.
  if (!OdDbDatabaseImpl::isLoading(impl->database()))
    impl->closeAttributes();
  // Catches references that could not register in setBlockTableRecord(). If the block still cannot
  // be opened the flag stays false, and the next close after a change tries again.
  if (!impl->m_registered) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(impl->m_blockRecordId.openObjectOrNull(OdDb::kForWrite).get());
    impl->m_registered = block && block->addBlockReferenceId(objectId());
  }
}

void OdDbBlockReference::handOverDataTo(OdDbObject* newObject) {
  OdDbEntity::handOverDataTo(newObject);
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  impl->m_registered = false;
  // A reference of another block joins that block's list on its own close.
  if (const OdDbBlockReferencePtr other = OdDbBlockReference::cast(newObject)) {
    OdDbBlockReferenceImpl* otherImpl = OdDbBlockReferenceImpl::getImpl(other.get());
    // With the same block the list entry is kept and the new object is marked as registered, so
    // its close does not add the id a second time.
    if (otherImpl->m_blockRecordId == impl->m_blockRecordId) {
      otherImpl->m_registered = true;
      return;
    }
    otherImpl->m_registered = false;
  }
  // Reached when the new object uses another block or is no block reference; the old block must
  // then drop this id.
  if (const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(impl->m_blockRecordId.openObjectOrNull(OdDb::kForWrite).get()))
    block->removeBlockReferenceId(objectId());
}

// ---------------------------------------------------------------------------------------------
// OdDbBlockReference: transforms

OdResult OdDbBlockReference::subTransformBy(const OdGeMatrix3d& transform) {
  // A non-uniform transform could shear a rotated reference, which the stored fields cannot
  // express.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbBlockReferenceImpl* impl = OdDbBlockReferenceImpl::getImpl(this);
  // Must be taken before m_normal changes below, since the context placements are built from it.
  const ContextPlacements contexts = contextPlacements(impl);
  OdGeScale3d& scale = impl->m_scale;
  // The signs are saved first because scale refers to m_scale itself and is overwritten with
  // unsigned lengths further down.
  const bool xPositive = scale.sx > 0.0;
  const bool yPositive = scale.sy > 0.0;
  const bool zPositive = scale.sz > 0.0;
  OdGeVector3d xAxis(scale.sx, 0.0, 0.0);
  const OdGeVector3d yAxis(0.0, scale.sy, 0.0);
  const OdGeVector3d zAxis(0.0, 0.0, scale.sz);
  // Only the x axis is turned, as its direction later gives the rotation. The y and z axes serve
  // only for their lengths, which a turn does not change.
  if (std::fabs(impl->m_rotation) > 1e-10)
    xAxis.set(scale.sx * std::cos(impl->m_rotation), scale.sx * std::sin(impl->m_rotation), 0.0);
  const OdGeMatrix3d placing = transform * OdGeMatrix3d::planeToWorld(impl->m_normal);
  OdGeVector3d placedX = xAxis;
  placedX.transformBy(placing);
  OdGeVector3d placedY = yAxis;
  placedY.transformBy(placing);
  OdGeVector3d placedZ = zAxis;
  placedZ.transformBy(placing);
  scale.sx = snapToOne(placedX.length());
  scale.sy = snapToOne(placedY.length());
  scale.sz = snapToOne(placedZ.length());
  if (!yPositive)
    scale.sy = -scale.sy;
  if (!zPositive)
    scale.sz = -scale.sz;
  impl->m_position.transformBy(transform);
  OdGeVector3d normal = impl->m_normal;
  normal.transformBy(transform);
  impl->m_normal = unitOf(normal);
  // Uses the new normal, so it has to follow the assignment to m_normal.
  placedX.transformBy(OdGeMatrix3d::worldToPlane(impl->m_normal));
  double rotation = std::atan2(placedX.y, placedX.x);
  const double determinant = transform.determinant();
  // The x factor ends up negative if exactly one of the old factor and the transform mirrors; two
  // mirrorings cancel. Half a turn makes up for the reversed axis: factor 2 at rotation 0,
  // mirrored in x, gives the axis (-2,0,0) and angle π, which becomes 2π, wrapped to 0 below, with
  // factor -2.
  if ((xPositive && determinant < 0.0) || (!xPositive && determinant >= 0.0)) {
    rotation += std::numbers::pi;
    scale.sx = -scale.sx;
  }
  // After the possible half turn the angle lies between -π and 2π, so a single correction is
  // enough.
  if (rotation < 0.0)
    rotation += kTwoPi;
  else if (rotation >= kTwoPi)
    rotation -= kTwoPi;
  impl->m_rotation = rotation;
  // Attributes carry their own geometry and do not follow the block transform, so each one is
  // transformed too.
  for (OdDbObjectIteratorPtr it = attributeIterator(); !it->done(); it->step()) {
    if (const OdDbEntityPtr attribute = OdDbEntity::cast(it->entity(OdDb::kForWrite).get())) {
      attribute->transformBy(transform);
      attribute->downgradeToRead();
    }
  }
  transformContextData(contexts, transform);
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbBlockReference::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                                   OdSmartPtr<OdDbEntity>& copy) const {
  // The two tests separate the errors: sheared axes give eInvalidInput, perpendicular axes of
  // unequal length the non-uniform scaling error.
  if (!transform.isScaledOrthogonal())
    return eInvalidInput;
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  const OdDbBlockReferencePtr clone = OdDbBlockReference::castChecked(cloneObject().get());
  // The source's full transform is applied first and the new one after it. The copy is handed out
  // only if this succeeds; otherwise the caller's pointer is not assigned.
  const OdResult result = clone->setBlockTransform(transform * blockTransform());
  if (result == eOk) {
    clone->transformXDataBy(transform);
    for (OdDbObjectIteratorPtr it = clone->attributeIterator(); !it->done(); it->step()) {
      if (const OdDbEntityPtr attribute = OdDbEntity::cast(it->entity(OdDb::kForWrite).get()))
        attribute->transformBy(transform);
    }
    copy = clone;
  }
  return result;
}

OdResult OdDbBlockReference::subGetGeomExtents(OdGeExtents3d& extents) const {
  requireOpenForRead();
  const OdDbBlockTableRecordPtr block = OdDbBlockReferenceImpl::getImpl(this)->blockRecord();
  // An external reference whose drawing was not found or is unresolved has no block extents.
  const OdInt32 xrefStatus = block ? block->xrefStatus() : 0;
  if (!block || xrefStatus == 4 || xrefStatus == 5)
    return OdDbEntity::subGetGeomExtents(extents);
  // Stays an error until the block or at least one attribute contributes extents.
  OdResult result = eInvalidExtents;
  OdGeExtents3d total;
  // The block reports its entities' extents less its base point.
  OdGeExtents3d part;
  if (block->getGeomExtents(part) == eOk) {
    // Adds back the base point that blockTransform() subtracts again. With base (5,0,0), scale 2
    // and position (10,0,0), entities from x = 6 to 8 are reported as 1 to 3, restored to 6 to 8
    // and placed at 12 to 16.
    part.transformBy(blockTransform() *
                     OdGeMatrix3d::translation(blockOrigin(block.get()) - OdGePoint3d::kOrigin));
    total.addExt(part);
    result = eOk;
  }
  for (OdDbObjectIteratorPtr it = attributeIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr attribute = OdDbEntity::cast(it->entity(OdDb::kForRead).get());
    OdGeExtents3d attributeExtents;
    if (!attribute.isNull() && attribute->getGeomExtents(attributeExtents) == eOk) {
      // Added without the block transform, since attributes already lie in the reference's own
      // space.
      total.addExt(attributeExtents);
      result = eOk;
    }
  }
  // The caller's extents are written only on success.
  if (result == eOk)
    extents = total;
  return result;
}

OdResult OdDbBlockReference::subSubentityQuery20(OdGeMatrix3d& transform) const {
  transform = blockTransform();
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// OdDbBlockReference: sub-entities

OdResult OdDbBlockReference::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                                 const OdGePoint3d& pickPoint,
                                                 const OdGeMatrix3d& viewTransform,
                                                 OdDbSubentityPathArray& paths,
                                                 const OdDbObjectIdArray* nestingPath) const {
  if (!nestingPath)
    return eInvalidInput;
  // An empty path throws, whereas a null pointer is returned as an error code.
  if (nestingPath->isEmpty())
    throw OdError(eInvalidIndex);
  const OdDbObjectId first = (*nestingPath)[0];
  if (first.isNull())
    return eNullObjectId;
  const OdDbEntityPtr entity = OdDbEntity::cast(first.openObjectOrNull().get());
  // The query is passed on to a plain entity only; a nested block reference at the head of the
  // path is refused.
  if (!entity || OdDbBlockReference::cast(entity.get()))
    return eInvalidInput;
  return entity->subentityQuery17(type, selectionMarker, pickPoint, viewTransform, paths,
                                  nestingPath);
}

OdResult OdDbBlockReference::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                         OdGsMarkerArray& markers) const {
  const OdDbObjectIdArray& ids = path.objectIds();
  if (ids.isEmpty())
    return eInvalidInput;
  if (ids[0].isNull())
    return eNullObjectId;
  // A path that starts at this reference means the reference as a whole, so a specific sub-entity
  // type is refused. Index 0 adds no marker but still counts as success.
  if (ids[0] == objectId()) {
    if (path.type() != OdDb::kNullSubentType)
      return eIllegalEntityType;
    if (path.index() != 0)
      markers.append(path.index());
    return eOk;
  }
  const OdDbEntityPtr entity = OdDbEntity::cast(ids[0].openObjectOrNull().get());
  if (!entity)
    return eNullObjectId;
  // As in subSubentityQuery17(), a nested reference is refused and another entity gets the path
  // unchanged.
  if (OdDbBlockReference::cast(entity.get()))
    return eIllegalEntityType;
  return entity->getGsMarkersAtSubentPath(path, markers);
}
