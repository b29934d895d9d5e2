// The geometric and editing operations of entities: each public operation forwards to its sub*
// operation, whose defaults are here (snap, grip, stretch and intersection through the class's
// protocol extensions); copying, hand-over, identity swap and cloning of the entity data.

#include "database/entities/base/OdDbEntity.h"

#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbEntityIntersectionPE.h"
#include "database/entities/base/OdDbGripPointsPE.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>

namespace {

// The extension of class T attached to the entity's class chain; null when there is none or
// the class is not registered.
template <class T>
OdSmartPtr<T> extensionOf(const OdDbEntity* entity) {
  OdRxClass* extensionClass = T::classDescriptor();
  if (!extensionClass)
    return OdSmartPtr<T>();
  // The lookup goes through the entity object, so an extension attached to a base class also
  // serves the classes derived from it. The result is typed as a plain OdRxObject and still has to
  // be cast to T.
  const OdRxObjectPtr found = entity->queryProtocol(extensionClass);
  return T::cast(found.get());
}

// Coordinates of this size or more are damage, not drawing data.
constexpr double kBadCoordinate = 1e100;

// The test asks for "below the limit" and negates it, instead of asking for "at or above": a NaN
// fails every comparison, so this form refuses it along with the infinities. 9e99 passes, 1e100
// itself does not, and one bad coordinate is enough to refuse the point.
bool isUsable(const OdGePoint3d& point) {
  for (const double value : {point.x, point.y, point.z})
    if (!(std::fabs(value) < kBadCoordinate))
      return false;
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Public operations

bool OdDbEntity::queryDefaultTrue() const {
  return true;
}

// Goes together with getPlane below: the base answers false here and eNotApplicable there without
// writing the plane or the planarity value. A planar class has to override both to stay
// consistent.
bool OdDbEntity::isPlanar() const {
  return false;
}

OdResult OdDbEntity::getPlane(OdGePlane&, OdInt32&) const {
  return eNotApplicable;
}

// The grip and stretch fallbacks and subGetTransformedCopy come through here too, so a class that
// overrides subTransformBy gets working versions of those as well.
OdResult OdDbEntity::transformBy(const OdGeMatrix3d& transform) {
  return subTransformBy(transform);
}

OdResult OdDbEntity::getTransformedCopy(const OdGeMatrix3d& transform,
                                        OdSmartPtr<OdDbEntity>& copy) const {
  return subGetTransformedCopy(transform, copy);
}

OdResult OdDbEntity::explode(OdRxObjectPtrArray& entities) const {
  return subExplode(entities);
}

namespace {

// Appends each piece to the block, in order.
OdResult appendPieces(OdResult exploded, OdRxObjectPtrArray& pieces, OdDbBlockTableRecord* block,
                      OdDbObjectIdArray* ids) {
  // A failed explosion is passed on before the block is looked at, so a null block throws only
  // when there are pieces to place or the explosion succeeded with none. Nothing has been appended
  // at this point.
  if (exploded != eOk)
    return exploded;
  if (!block)
    throw OdError(eNullObjectPointer);
  for (OdRxObjectPtr& piece : pieces) {
    // The pieces go in one at a time with no rollback here: when an append throws, the pieces
    // before it are already in the block and their ids already in the caller's array.
    const OdDbObjectId id = block->appendEntity(OdDbEntity::cast(piece.get()).get());
    // Drops the array's own reference as soon as the block has the piece, so that finished pieces
    // are not held by this array while the later ones are appended.
    piece.release();
    // The id array is optional. New ids go behind whatever it already holds, in the order of the
    // pieces.
    if (ids)
      ids->append(id);
  }
  return eOk;
}

} // namespace

// Only the pieces are added; the exploded entity is neither erased nor changed here. The array is
// passed by reference, so it does not matter in which order the arguments are evaluated:
// appendPieces reads it after explode has filled it.
OdResult OdDbEntity::explodeToBlock(OdDbBlockTableRecord* block, OdDbObjectIdArray* ids) {
  OdRxObjectPtrArray pieces;
  return appendPieces(explode(pieces), pieces, block, ids);
}

// Unlike explode, this does not ask the class for its own decomposition: a drawing object collects
// the pieces from the entity. Overriding subExplode therefore has no direct effect on this call,
// and the open-for-read check is made here because no sub operation is there to make it.
OdResult OdDbEntity::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodeGeometry drawer;
  return drawer.explode(this, entities);
}

// The counterpart of explodeToBlock for the drawn geometry, with the same rules: an explosion
// error is returned, a null block throws, and the ids are appended in piece order.
OdResult OdDbEntity::explodeGeometryToBlock(OdDbBlockTableRecord* block, OdDbObjectIdArray* ids) {
  OdRxObjectPtrArray pieces;
  return appendPieces(explodeGeometry(pieces), pieces, block, ids);
}

void OdDbEntity::listProperties() const {
  subListProperties();
}

OdResult OdDbEntity::getOsnapPoints(OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
                                    const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                    const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
                                    const OdGeMatrix3d& insertionTransform) const {
  return subGetOsnapPoints(snapMode, selectionMarker, pickPoint, lastPoint, worldToEye, snapPoints,
                           insertionTransform);
}

// Takes the arguments of getOsnapPoints without the insertion transform. It has its own sub
// operation and its own method on the extension, so a class that customises snapping has to cover
// both paths.
OdResult OdDbEntity::getOsnapPointsWithTransform(OdDb::OsnapMode snapMode,
                                                 OdGsMarker selectionMarker,
                                                 const OdGePoint3d& pickPoint,
                                                 const OdGePoint3d& lastPoint,
                                                 const OdGeMatrix3d& worldToEye,
                                                 OdGePoint3dArray& snapPoints) const {
  return subGetOsnapPointsWithTransform(snapMode, selectionMarker, pickPoint, lastPoint, worldToEye,
                                        snapPoints);
}

bool OdDbEntity::isContentSnappable() const {
  return subIsContentSnappable();
}

OdResult OdDbEntity::getGripPointsWithInfo(OdDbGripDataPtrArray& grips, double viewUnitSize,
                                           OdInt32 gripSize, const OdGeVector3d& viewDirection,
                                           OdInt32 flags) const {
  return subGetGripPointsWithInfo(grips, viewUnitSize, gripSize, viewDirection, flags);
}

OdResult OdDbEntity::getGripPoints(OdGePoint3dArray& gripPoints) const {
  return subGetGripPoints(gripPoints);
}

OdResult OdDbEntity::moveGripPointsWithInfo(const OdDbVoidPtrArray& grips,
                                            const OdGeVector3d& offset, OdInt32 flags) {
  return subMoveGripPointsWithInfo(grips, offset, flags);
}

OdResult OdDbEntity::moveGripPointsAt(const OdGeIntArray& indices, const OdGeVector3d& offset) {
  // An offset that is not finite, or a move that would put a grip point where no coordinate is
  // finite drawing data (1e100 or more), changes nothing.
  if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
    return eInvalidInput;
  // The grip points are listed only to test where the move would put them; the local array is
  // thrown away afterwards, and the move below works from the indices alone.
  OdGePoint3dArray points;
  OdResult gripped = eNotImplementedYet;
  try {
    gripped = getGripPoints(points);
  } catch (const OdError&) {
    // The move answers for an entity whose grips cannot be listed.
  }
  // The destination test needs the list, so any other result skips it. This keeps entities without
  // a grip extension movable: getGripPoints gives eNotImplementedYet for them, while
  // subMoveGripPointsAt can still translate them whole.
  if (gripped == eOk) {
    // All indices are tested before anything moves, so a refusal leaves the entity as it was. An
    // index outside the list is passed over and left to the move itself: with three grips and
    // indices 1 and 7, just grip 1 is tested. A grip at x = 6e99 moved by 5e99 would land at
    // 1.1e100 and is refused, although both numbers are acceptable alone.
    for (const OdInt32 index : indices)
      if (index >= 0 && OdUInt32(index) < points.length() && !isUsable(points[index] + offset))
        return eInvalidInput;
  }
  return subMoveGripPointsAt(indices, offset);
}

OdResult OdDbEntity::getStretchPoints(OdGePoint3dArray& stretchPoints) const {
  return subGetStretchPoints(stretchPoints);
}

OdResult OdDbEntity::moveStretchPointsAt(const OdGeIntArray& indices, const OdGeVector3d& offset) {
  return subMoveStretchPointsAt(indices, offset);
}

void OdDbEntity::gripStatusChanged(OdInt32 status) {
  subGripStatusChanged(status);
}

bool OdDbEntity::cloneForDragging() const {
  return subCloneForDragging();
}

bool OdDbEntity::hideForDragging() const {
  return subHideForDragging();
}

OdResult OdDbEntity::subentityQuery20(OdGeMatrix3d& transform) const {
  return subSubentityQuery20(transform);
}

OdResult OdDbEntity::intersectWith(const OdDbEntity* other, OdDb::Intersect intersectType,
                                   const OdGePlane& projectionPlane, OdGePoint3dArray& points,
                                   OdGsMarker thisMarker, OdGsMarker otherMarker) const {
  return subIntersectWith(other, intersectType, projectionPlane, points, thisMarker, otherMarker);
}

OdResult OdDbEntity::intersectWithSimple(const OdDbEntity* other, OdDb::Intersect intersectType,
                                         OdGePoint3dArray& points, OdGsMarker thisMarker,
                                         OdGsMarker otherMarker) const {
  return subIntersectWithSimple(other, intersectType, points, thisMarker, otherMarker);
}

OdResult OdDbEntity::subentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                      const OdGePoint3d& pickPoint,
                                      const OdGeMatrix3d& viewTransform,
                                      OdDbSubentityPathArray& paths,
                                      const OdDbObjectIdArray* nestingPath) const {
  return subSubentityQuery17(type, selectionMarker, pickPoint, viewTransform, paths, nestingPath);
}

OdResult OdDbEntity::getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                              OdGsMarkerArray& markers) const {
  return subGetGsMarkersAtSubentPath(path, markers);
}

OdResult OdDbEntity::getSubentGripPoints(const OdDbSubentityPath& path, OdDbGripDataPtrArray& grips,
                                         double viewUnitSize, OdInt32 gripSize,
                                         const OdGeVector3d& viewDirection, OdInt32 flags) const {
  return subGetSubentGripPoints(path, grips, viewUnitSize, gripSize, viewDirection, flags);
}

OdResult OdDbEntity::moveSubentGripPoints(const OdDbSubentityPathArray& paths,
                                          const OdDbVoidPtrArray& grips, const OdGeVector3d& offset,
                                          OdInt32 flags) {
  return subMoveSubentGripPoints(paths, grips, offset, flags);
}

OdResult OdDbEntity::subentityQuery12(const OdDbSubentityPathArray& paths) {
  return subSubentityQuery12(paths);
}

OdResult OdDbEntity::subentityQuery13(const OdDbSubentityPathArray& paths) {
  return subSubentityQuery13(paths);
}

OdDbEntityPtr OdDbEntity::subentityAsEntity(const OdDbSubentityPath& path) const {
  return subSubentityAsEntity(path);
}

OdResult OdDbEntity::subentityQuery14(const OdDbSubentityPathArray& paths,
                                      const OdGeMatrix3d& transform) {
  return subSubentityQuery14(paths, transform);
}

OdResult OdDbEntity::subentityQuery23(const OdDbSubentityPath& path, OdGeExtents3d& extents) const {
  return subSubentityQuery23(path, extents);
}

OdResult OdDbEntity::subentityQuery21(const OdDbSubentityPath& path,
                                      OdRxClass*& subentityClass) const {
  return subSubentityQuery21(path, subentityClass);
}

void OdDbEntity::subentityQuery22(OdInt32 status, const OdDbSubentityPath& path) {
  subSubentityQuery22(status, path);
}

void OdDbEntity::entityHookOneArg(OdRxObject*) {}

// ---------------------------------------------------------------------------------------------
// Defaults

OdResult OdDbEntity::subTransformBy(const OdGeMatrix3d& transform) {
  // The base keeps no geometry: a similarity does not apply to it, anything else cannot.
  return transform.isUniformOrthogonal() ? eNotApplicable
                                         : eCannotTransformByNonUniformScalingMatrix;
}

OdResult OdDbEntity::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                           OdSmartPtr<OdDbEntity>& copy) const {
  // The copy is transformed, never this entity, which is why the operation can be const.
  const OdRxObjectPtr clone = cloneObject();
  const OdDbEntityPtr entity = OdDbEntity::castChecked(clone.get());
  // Thrown before the caller's pointer is assigned, so it still holds its earlier value in this
  // case.
  if (entity.isNull())
    throw OdError(eNotThatKindOfClass);
  copy = entity;
  // The public operation runs the override of the clone's class. An entity that keeps the base
  // default gets eNotApplicable here even for a plain translation, and the caller then receives
  // that result with a null copy, not an untransformed one.
  const OdResult result = copy->transformBy(transform);
  if (result != eOk)
    copy = OdDbEntityPtr();
  return result;
}

OdResult OdDbEntity::subExplode(OdRxObjectPtrArray&) const {
  return eNotApplicable;
}

void OdDbEntity::subListProperties() const {}

// The matrix is set to identity although the answer is eNotApplicable, so a caller that goes on to
// use it applies no change.
OdResult OdDbEntity::subSubentityQuery20(OdGeMatrix3d& transform) const {
  requireOpenForRead();
  transform.setToIdentity();
  return eNotApplicable;
}

bool OdDbEntity::subCloneForDragging() const {
  return true;
}

bool OdDbEntity::subHideForDragging() const {
  return false;
}

void OdDbEntity::subGripStatusChanged(OdInt32) {}

OdResult OdDbEntity::subGetOsnapPoints(OdDb::OsnapMode snapMode, OdGsMarker selectionMarker,
                                       const OdGePoint3d& pickPoint, const OdGePoint3d& lastPoint,
                                       const OdGeMatrix3d& worldToEye, OdGePoint3dArray& snapPoints,
                                       const OdGeMatrix3d& insertionTransform) const {
  // The extension is found through the class and not stored in the entity, so the entity is handed
  // over as the first argument. The smart pointer declared in the condition holds the extension
  // until the call has returned. The other extension lookups below follow the same pattern.
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->getOsnapPoints(this, snapMode, selectionMarker, pickPoint, lastPoint,
                                     worldToEye, snapPoints, insertionTransform);
  return eNotImplementedYet;
}

OdResult OdDbEntity::subGetOsnapPointsWithTransform(OdDb::OsnapMode snapMode,
                                                    OdGsMarker selectionMarker,
                                                    const OdGePoint3d& pickPoint,
                                                    const OdGePoint3d& lastPoint,
                                                    const OdGeMatrix3d& worldToEye,
                                                    OdGePoint3dArray& snapPoints) const {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->getOsnapPointsWithTransform(this, snapMode, selectionMarker, pickPoint,
                                                  lastPoint, worldToEye, snapPoints);
  return eNotImplementedYet;
}

bool OdDbEntity::subIsContentSnappable() const {
  return true;
}

// There is no step down to subGetGripPoints when the extension is missing: the caller sees
// eNotImplementedYet and has to ask for the plain points itself.
OdResult OdDbEntity::subGetGripPointsWithInfo(OdDbGripDataPtrArray& grips, double viewUnitSize,
                                              OdInt32 gripSize, const OdGeVector3d& viewDirection,
                                              OdInt32 flags) const {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->getGripPointsWithInfo(this, grips, viewUnitSize, gripSize, viewDirection,
                                            flags);
  return eNotImplementedYet;
}

// This answer also decides how much moveGripPointsAt can check: an override that returns eOk has
// its points tested against the coordinate limit before each move. The order of the points must
// match the indices the move accepts, since the test looks them up by index.
OdResult OdDbEntity::subGetGripPoints(OdGePoint3dArray& gripPoints) const {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->getGripPoints(this, gripPoints);
  return eNotImplementedYet;
}

// The grips arrive as untyped pointers that the base cannot interpret, so without an extension it
// reports eNotImplementedYet and does not translate the entity as the index-based move does.
OdResult OdDbEntity::subMoveGripPointsWithInfo(const OdDbVoidPtrArray& grips,
                                               const OdGeVector3d& offset, OdInt32 flags) {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->moveGripPointsWithInfo(this, grips, offset, flags);
  return eNotImplementedYet;
}

OdResult OdDbEntity::subMoveGripPointsAt(const OdGeIntArray& indices, const OdGeVector3d& offset) {
  // An extension has the last word: whatever it returns is the result, even an error, and the
  // translation below is not tried after it. It also receives an empty index list unfiltered.
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->moveGripPointsAt(this, indices, offset);
  // With no index nothing has been grabbed, and the fallback would still move the whole entity, so
  // an empty list is refused.
  if (indices.isEmpty())
    return eInvalidInput;
  // The base does not know what a single grip shapes, so it moves the entity as a whole. The index
  // values do not matter: index 0 alone and indices 0, 1 and 2 together both give one translation
  // by the offset. A class that does not override subTransformBy answers eNotApplicable here.
  return transformBy(OdGeMatrix3d::translation(offset));
}

OdResult OdDbEntity::subGetStretchPoints(OdGePoint3dArray& stretchPoints) const {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->getStretchPoints(this, stretchPoints);
  return eNotImplementedYet;
}

// Follows the rule of subMoveGripPointsAt: the extension first, then a move of the whole entity
// for a list that is not empty. A class whose stretch points shape it separately needs an override
// or an extension, or stretching one point shifts everything.
OdResult OdDbEntity::subMoveStretchPointsAt(const OdGeIntArray& indices,
                                            const OdGeVector3d& offset) {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->moveStretchPointsAt(this, indices, offset);
  if (indices.isEmpty())
    return eInvalidInput;
  return transformBy(OdGeMatrix3d::translation(offset));
}

OdResult OdDbEntity::subIntersectWith(const OdDbEntity* other, OdDb::Intersect intersectType,
                                      const OdGePlane& projectionPlane, OdGePoint3dArray& points,
                                      OdGsMarker thisMarker, OdGsMarker otherMarker) const {
  // An attached extension that keeps its class's default body gives eNotImplementedYet too, so
  // callers cannot tell it from an entity with no extension.
  if (const OdDbEntityIntersectionPEPtr extension = extensionOf<OdDbEntityIntersectionPE>(this))
    return extension->intersectWith(this, other, intersectType, projectionPlane, points, thisMarker,
                                    otherMarker);
  return eNotImplementedYet;
}

OdResult OdDbEntity::subIntersectWithSimple(const OdDbEntity* other, OdDb::Intersect intersectType,
                                            OdGePoint3dArray& points, OdGsMarker thisMarker,
                                            OdGsMarker otherMarker) const {
  if (const OdDbEntityIntersectionPEPtr extension = extensionOf<OdDbEntityIntersectionPE>(this))
    return extension->intersectWithSimple(this, other, intersectType, points, thisMarker,
                                          otherMarker);
  return eNotImplementedYet;
}

OdResult OdDbEntity::subGetSubentGripPoints(const OdDbSubentityPath& path,
                                            OdDbGripDataPtrArray& grips, double viewUnitSize,
                                            OdInt32 gripSize, const OdGeVector3d& viewDirection,
                                            OdInt32 flags) const {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->getSubentGripPoints(this, path, grips, viewUnitSize, gripSize, viewDirection,
                                          flags);
  return eNotImplementedYet;
}

// No whole-entity translation stands in here, unlike in subMoveGripPointsAt: the paths name parts
// of the entity, and moving all of it would shift parts the caller did not choose.
OdResult OdDbEntity::subMoveSubentGripPoints(const OdDbSubentityPathArray& paths,
                                             const OdDbVoidPtrArray& grips,
                                             const OdGeVector3d& offset, OdInt32 flags) {
  if (const OdDbGripPointsPEPtr extension = extensionOf<OdDbGripPointsPE>(this))
    return extension->moveSubentGripPoints(this, paths, grips, offset, flags);
  return eNotImplementedYet;
}

// From here on the defaults return eNotApplicable, where the extension-based ones return
// eNotImplementedYet: no extension is looked up for these operations, so a class supports them by
// overriding. Output arguments are left as the caller passed them.
OdResult OdDbEntity::subSubentityQuery12(const OdDbSubentityPathArray&) {
  return eNotApplicable;
}

OdResult OdDbEntity::subSubentityQuery13(const OdDbSubentityPathArray&) {
  return eNotApplicable;
}

OdResult OdDbEntity::subSubentityQuery17(OdDb::SubentType, OdGsMarker, const OdGePoint3d&,
                                         const OdGeMatrix3d&, OdDbSubentityPathArray&,
                                         const OdDbObjectIdArray*) const {
  return eNotApplicable;
}

OdResult OdDbEntity::subGetGsMarkersAtSubentPath(const OdDbSubentityPath&, OdGsMarkerArray&) const {
  return eNotApplicable;
}

// A null pointer is the answer for "no such sub-entity", since this operation has no result code;
// callers must test it.
OdDbEntityPtr OdDbEntity::subSubentityAsEntity(const OdDbSubentityPath&) const {
  return OdDbEntityPtr();
}

OdResult OdDbEntity::subSubentityQuery14(const OdDbSubentityPathArray&, const OdGeMatrix3d&) {
  return eNotApplicable;
}

OdResult OdDbEntity::subSubentityQuery23(const OdDbSubentityPath&, OdGeExtents3d&) const {
  return eNotApplicable;
}

OdResult OdDbEntity::subSubentityQuery21(const OdDbSubentityPath&, OdRxClass*&) const {
  return eNotApplicable;
}

void OdDbEntity::subSubentityQuery22(OdInt32, const OdDbSubentityPath&) {}

// ---------------------------------------------------------------------------------------------
// Copying, hand-over and cloning

void OdDbEntity::copyFromObject(const OdRxObject* source) {
  // An entity without a container skips the cast, so for it the kind of source is left to the
  // object-level copy.
  OdEntityContainer* container = entityImpl()->entityContainer();
  // The source of an entity with sub-entities must be an entity; checked before anything is
  // copied.
  const OdDbEntityPtr sourceEntity =
      container && source ? OdDbEntity::castChecked(source) : OdDbEntityPtr();
  // The container pointer fetched above is used again after this call, so the object-level copy
  // must leave this entity's container in place. The sub-entities follow last, once the common
  // data has been copied.
  OdDbObject::copyFromObject(source);
  if (container)
    container->copyFrom(sourceEntity->entityImpl()->entityContainer());
}

void OdDbEntity::handOverDataTo(OdDbObject* newObject) {
  // Cast before the links are taken: taking them empties this entity, and a failed cast afterwards
  // would lose the pair.
  const OdDbEntityPtr target = OdDbEntity::castChecked(newObject);
  OdDbEntityImpl* impl = entityImpl();
  // The links describe a place in the owner's sequence, and the new object takes that place, so
  // the pair is moved and this entity keeps none. With no pair to give, value_or supplies two null
  // ids, which also clears any pair the target had.
  target->entityImpl()->m_entityLinks = impl->takeEntityLinks().value_or(OdDbEntityLinks());
  // The sub-entities stay with this entity's container; its chain, which runs through the previous
  // and next ids of the sub-entities, is turned into a list so that it no longer depends on them.
  if (OdEntityContainer* container = impl->entityContainer())
    container->convertChainToList();
}

void OdDbEntity::swapIdentityWith(const OdDbObjectId& otherId, bool, bool) {
  requireOpenForWrite();
  // The partner may be erased and is still opened, for writing because its links change as well.
  // Opening and casting come before the swap, so a failure in either leaves both entities as they
  // were.
  const OdDbEntityPtr other = OdDbEntity::castChecked(
      otherId.openObjectOrThrow(OdDb::kForWrite, /*openErased=*/true).get());
  OdDbEntityImpl* impl = entityImpl();
  OdDbEntityImpl* otherImpl = other->entityImpl();
  // Neighbours refer to an entity by id, so the links belong to the identity and not to the data.
  // If this entity stood between ids 1 and 2 and the other between 7 and 8, this one now holds 7
  // and 8 and the other 1 and 2.
  std::swap(impl->m_entityLinks, otherImpl->m_entityLinks);
  // Both sides are converted, each if it has a container, so that neither entity goes on with a
  // chain of sub-entities after the exchange.
  if (OdEntityContainer* container = impl->entityContainer())
    container->convertChainToList();
  if (OdEntityContainer* container = otherImpl->entityContainer())
    container->convertChainToList();
}

OdDbObjectPtr OdDbEntity::subDeepClone(OdDbIdMapping& idMap, OdDbObject* owner) const {
  // The object level does the actual cloning; this override only adjusts the result. A null clone
  // is passed on as it is, because there is no object to adjust.
  const OdDbObjectPtr clone = OdDbObject::subDeepClone(idMap, owner);
  if (clone.isNull())
    return clone;
  const OdDbEntityPtr entity = OdDbEntity::castChecked(clone.get());
  // The clone takes over the modified state of its source in either direction, so a copy of an
  // unmodified entity does not count as modified merely because cloning wrote to it.
  entity->setModifiedFlagIfWritable(isModified());
  return clone;
}

OdDbObjectPtr OdDbEntity::subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const {
  // Same steps as subDeepClone around the other cloning routine of the object level; a change to
  // how the modified state is carried over belongs in both.
  const OdDbObjectPtr clone = OdDbObject::subWblockClone(idMap, owner);
  if (clone.isNull())
    return clone;
  const OdDbEntityPtr entity = OdDbEntity::castChecked(clone.get());
  entity->setModifiedFlagIfWritable(isModified());
  return clone;
}

void OdDbEntity::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject, OdDbIdMapping& idMap) {
  // The owner is judged by whether its implementation has an entity container, not by its class. A
  // null owner counts as having none and takes the object-level route.
  OdEntityContainer* container =
      ownerObject ? OdDbObjectImpl::getImpl(ownerObject)->entityContainer() : nullptr;
  if (!container) {
    OdDbObject::appendToOwner(idPair, ownerObject, idMap);
    return;
  }
  // Has to come before the append: the full undo record must hold the owner's state without the
  // new entity, or undoing would not take the entity out again. The owner is marked modified in
  // the same call.
  ownerObject->requireOpenForWrite(/*recordFullUndo=*/true, /*markModified=*/true);
  container->appendEntity(this);
}

void OdDbEntity::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) {
  // An undo record names the class level that wrote it. Records of other levels go on with the
  // filer unread, because the level that handles them has to read the opcode itself. For a record
  // of this level the opcode is read and dropped, which leaves the filer at the end of the record.
  if (classObj != OdDbEntity::classDescriptor()) {
    OdDbObject::applyPartialUndo(undoFiler, classObj);
    return;
  }
  // The entity level records no data of its own behind the opcode.
  undoFiler->readInt16();
}
