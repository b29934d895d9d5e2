// The shared implementation of regions, 3D solids and bodies: the body slots, transforms,
// colours, explode, booleans and the operations handed on to the body.
#include "database/entities/solids/OdDbModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbColor.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "runtime/objects/OdError.h"

// ---------------------------------------------------------------------------------------------
// Wire records

OdGeMatrix3d wrWireTransform::matrix() const {
  // Only the axes and the translation enter the result. m_scale and the three flags are left out,
  // so a scaled placement has to carry its scale in the lengths of the axes.
  OdGeMatrix3d result;
  result.setCoordSystem(m_translation, m_xAxis, m_yAxis, m_zAxis);
  return result;
}

// The axes are stored with the lengths the matrix gives them, which is why m_scale can be 1.0: a
// uniform scale of 2 leaves three axes of length 2, and matrix() gives the same placement back.
void wrWireTransform::setMatrix(const OdGeMatrix3d& matrix) {
  matrix.getCoordSystem(m_translation, m_xAxis, m_yAxis, m_zAxis);
  m_scale = 1.0;
  m_hasRotation = false;
  m_hasReflection = false;
  m_hasShear = false;
}

void wrWireSet::clear() {
  m_isolineCount = -1;
  m_wires.clear();
  m_transform.setToIdentity();
  m_colorsVerified = false;
  m_listFiled = false;
}

// ---------------------------------------------------------------------------------------------
// The body slots

// Undo keeps whole images of these entities, not differences: drawing fills the wire caches they
// file without recording undo, and a difference taken before that no longer fits the object.
OdDbModelerGeometryImpl::OdDbModelerGeometryImpl() {
  clearFlags(kDiffUndo);
}

// Bodies are handed out as counted pointers and may outlive this object. Going through replaceBody
// makes an on-demand wrapper forget the address of a slot that is about to disappear.
OdDbModelerGeometryImpl::~OdDbModelerGeometryImpl() {
  replaceBody(m_pBody, nullptr);
  replaceBody(m_pEdgesBody, nullptr);
}

// The cast is unchecked: the entity must be one whose implementation derives from this class, such
// as a region, 3D solid or body.
OdDbModelerGeometryImpl* OdDbModelerGeometryImpl::getImpl(const OdDbEntity* entity) {
  return static_cast<OdDbModelerGeometryImpl*>(OdDbObjectImpl::getImpl(entity));
}

void OdDbModelerGeometryImpl::replaceBody(OdModelerGeometryPtr& slot, OdModelerGeometry* body) {
  // Putting the same body in again must change nothing; without this test a wrapper would be
  // detached from the slot that still holds it.
  if (slot.get() == body)
    return;
  // An empty slot or a body that is no wrapper gives null here and needs no detaching. The
  // detaching comes before the assignment below, which may release the last reference to the
  // wrapper.
  if (OdModelerGeometryOnDemand* wrapper = dynamic_cast<OdModelerGeometryOnDemand*>(slot.get()))
    wrapper->detachOwner(&slot);
  slot = body;
}

// The slot is taken by reference because the wrapper made here keeps its address as its owner.
// Test and creation run under one lock on that address, so that two callers holding it in turn do
// not each make a wrapper. The returned copy is counted before the lock is released.
OdModelerGeometryPtr OdDbModelerGeometryImpl::bodyOf(OdModelerGeometryPtr& slot) {
  const OdDbObjectMutexLock lock(&slot, database());
  if (slot.isNull() && OdModelerGeometryOnDemand::classDescriptor())
    slot = OdModelerGeometryOnDemand::createForOwner(&slot);
  return slot;
}

OdModelerGeometryPtr OdDbModelerGeometryImpl::getModelerGeometry() {
  return bodyOf(m_pBody);
}

OdModelerGeometryPtr OdDbModelerGeometryImpl::getEdgesGeometry() {
  return bodyOf(m_pEdgesBody);
}

// The counted pointer from the first call is dropped at once; it is called only to fill the slot.
// The raw pointer answered lives as long as something holds the body, so replacing the body can
// end it.
OdModelerGeometry* OdDbModelerGeometryImpl::modelerGeometry() {
  getModelerGeometry();
  return m_pBody.get();
}

void OdDbModelerGeometryImpl::invalidateDerivedData() {
  // With the last report forgotten, a loss in the changed body is told to the host again even if
  // its text is the same.
  m_reportedDrawLoss = OdString();
  m_isolines.clear();
  m_silhouetteCache.clear();
  replaceBody(m_pEdgesBody, nullptr);
  m_edgeCurves.clear();
  m_bWirePointPresent = false;
  m_wirePoint = OdGePoint3d::kOrigin;
}

// A null body empties the slot, and the next getModelerGeometry() fills it with a new wrapper.
// Caches are dropped and a change is counted even when the body passed is the one already there.
OdResult OdDbModelerGeometryImpl::setModelerGeometry(OdModelerGeometry* body) {
  replaceBody(m_pBody, body);
  invalidateWireCache();
  ++m_changeCount;
  return eOk;
}

OdResult OdDbModelerGeometryImpl::loadFromStream(OdStreamBuf* stream) {
  const OdModelerGeometryPtr body = getModelerGeometry();
  // Without a body nothing is read from the stream, and the caches stay as they are.
  if (body.isNull())
    return eOk;
  invalidateWireCache();
  return body->in(stream, nullptr, true);
}

// ---------------------------------------------------------------------------------------------
// Shape changes

OdResult OdDbModelerGeometryImpl::transformBy(const OdGeMatrix3d& transform) {
  // All checks come before the first change, so a refused matrix leaves the body and the caches as
  // they were. Scaling by (1, 1, 0) gives a zero z axis and fails in the loop as degenerate;
  // scaling by (1, 1, 2) passes the loop, its axes being non-zero and perpendicular, and is
  // refused by the uniformity test after it.
  OdGePoint3d origin;
  OdGeVector3d axes[3];
  transform.getCoordSystem(origin, axes[0], axes[1], axes[2]);
  for (int i = 0; i < 3; ++i) {
    if (axes[i].isZeroLength())
      return eDegenerateGeometry;
    for (int j = i + 1; j < 3; ++j)
      if (axes[i].isParallelTo(axes[j]))
        return eDegenerateGeometry;
  }
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  if (const OdModelerGeometryPtr body = getModelerGeometry(); !body.isNull())
    body->transformBy(transform);
  // The cached wires are kept and only their transforms change. The new matrix goes on the left
  // and so acts last: with a cached move of 5 along x and a new scale of 2, a wire point at x = 0
  // goes to 5 and then to 10.
  m_isolines.m_transform.preMultBy(transform);
  m_silhouetteCache.transformBy(transform);
  ++m_changeCount;
  return eOk;
}

OdResult OdDbModelerGeometryImpl::explode(OdRxObjectPtrArray& entities) {
  const OdModelerGeometryPtr body = getModelerGeometry();
  if (body.isNull())
    return eNotApplicable;
  // The pieces are gathered apart from the caller's array, so a body that cannot explode leaves
  // that array untouched.
  OdDbEntityPtrArray pieces;
  if (!body->explode(pieces))
    return eCanNotExplodeEntity;
  entities.setCapacity(entities.length() + pieces.length());
  for (const OdDbEntityPtr& piece : pieces) {
    OdDbEntityImpl::getImpl(piece.get())->copyPropertiesFrom(this);
    entities.append(OdRxObjectPtr(piece.get()));
  }
  return eOk;
}

OdCmColor OdDbModelerGeometryImpl::effectiveColor() {
  // The colour object goes before the entity's own colour. If it cannot be opened or is not an
  // OdDbColor, the entity's colour below is used.
  if (!m_colorId.isNull()) {
    const OdSmartPtr<OdDbColor> color = OdDbColor::cast(m_colorId.openObjectOrNull().get());
    if (!color.isNull())
      return color->cmColor();
  }
  OdCmColor color;
  color.setColor(m_entityColor.color());
  return color;
}

// Empty operands are settled first by set rules. Otherwise colours, materials and mappers move
// into the bodies, so that each part of the merged result keeps its look, and then the body does
// the operation. On success the other entity ends up without a body.
OdResult OdDbModelerGeometryImpl::booleanOper(OdInt32 operation, OdDbEntity* self,
                                              OdDbEntity* otherEntity) {
  if (operation < 0 || operation > 2 || !self || !otherEntity)
    return eInvalidInput;
  OdDbModelerGeometryImpl* other = getImpl(otherEntity);
  // hasBody() is asked before getModelerGeometry(), which would fill an empty slot with a wrapper
  // and hide that there was nothing in it. With the other side empty, an intersection is empty,
  // while a union or subtraction leaves this body as it is.
  if (!other->hasBody()) {
    if (operation == OdDb::kBoolIntersect)
      setModelerGeometry(nullptr);
    return eOk;
  }
  // Nothing united with the other body is the other body, so it moves over; an intersection or
  // subtraction stays empty. The union has to take the body before the other entity lets go of it.
  // The other entity is emptied in all three cases.
  if (!hasBody()) {
    if (operation == OdDb::kBoolUnite)
      setModelerGeometry(other->m_pBody.get());
    other->setModelerGeometry(nullptr);
    return eOk;
  }
  const OdModelerGeometryPtr body = getModelerGeometry();
  const OdModelerGeometryPtr otherBody = other->getModelerGeometry();
  if (body->setBodyColor(effectiveColor()) != eOk ||
      otherBody->setBodyColor(other->effectiveColor()) != eOk)
    return eInvalidInput;
  OdDbEntityImpl::setColor(OdCmColor(), true);
  // A null material id leaves the body's materials alone. Once the body has the material, the
  // entity goes back to the database's by-layer material, or to a null id when it is in no
  // database.
  if (!m_materialId.isNull()) {
    if (body->setBodyMaterial(m_materialId) != eOk)
      return eInvalidInput;
    OdDbDatabase* owner = database();
    setMaterialId(owner ? owner->getMaterialByLayerId() : OdDbObjectId(), true);
  }
  if (!other->m_materialId.isNull() && otherBody->setBodyMaterial(other->m_materialId) != eOk)
    return eInvalidInput;
  for (OdDbEntity* side : {self, otherEntity}) {
    const OdGiMapper* mapper = side->materialMapper();
    if (!mapper)
      continue;
    // The values are copied to bytes because the body takes them by address. The mapper comes from
    // the entity, so it is read and passed on before the entity is told to drop it.
    const OdUInt8 projection = OdUInt8(mapper->m_projection);
    const OdUInt8 tiling = OdUInt8(mapper->m_uTiling);
    const OdUInt8 autoTransform = OdUInt8(mapper->m_autoTransform);
    const OdModelerGeometryPtr& sideBody = side == self ? body : otherBody;
    if (sideBody->setBodyMaterialMapper(mapper->m_transform, &projection, &tiling,
                                        &autoTransform) != eOk)
      return eInvalidInput;
    // The entity's own mapper goes; the body keeps the one just given.
    side->OdDbEntity::setMaterialMapper(nullptr);
  }
  // The caches go before the operation and stay dropped if it fails. In that case no change is
  // counted and the other entity keeps its body.
  invalidateWireCache();
  const OdResult result = body->modelerOperationD(OdModelerWord(operation), otherBody);
  if (result == eOk) {
    ++m_changeCount;
    other->setModelerGeometry(nullptr);
  }
  return result;
}

OdResult OdDbModelerGeometryImpl::booleanOperWithBody(OdInt32 operation, OdModelerGeometry* body) {
  // Checked here because changeBody drops the wire caches before it runs the operation; refused
  // arguments thus leave them in place. Unlike booleanOper, no colours, materials or mappers are
  // written into either body first.
  if (operation < 0 || operation > 2 || !body)
    return eInvalidInput;
  return changeBody([&](OdModelerGeometry* own) {
    return own->modelerOperationC(OdModelerWord(operation), OdModelerGeometryPtr(body), 0);
  });
}

// ---------------------------------------------------------------------------------------------
// Colours and materials

void OdDbModelerGeometryImpl::afterColorChange() {
  // An empty slot is left empty: recolouring gives no reason to make a wrapper. The cached wires
  // are recoloured in place, since their geometry has not changed.
  if (hasBody())
    m_pBody->clearColorAttributes();
  const OdCmPackedColor color = m_entityColor;
  for (wrWire& wire : m_isolines.m_wires)
    wire.m_color = color;
  m_isolines.m_colorsVerified = true;
  m_silhouetteCache.setWireColor(color);
  ++m_changeCount;
}

void OdDbModelerGeometryImpl::afterMaterialChange() {
  if (hasBody())
    m_pBody->clearMaterialAttributes();
  ++m_changeCount;
}

void OdDbModelerGeometryImpl::afterMaterialMapperChange() {
  if (hasBody())
    m_pBody->clearMaterialMapperAttributes();
  ++m_changeCount;
}

// ---------------------------------------------------------------------------------------------
// Operations handed on to the body

void OdDbModelerGeometryImpl::createBox(double xLength, double yLength, double zLength) {
  // The lambda answers eOk so that changeBody counts the change; the other create methods work the
  // same way. If the body throws, the caches are already gone but no change is counted. Without a
  // body nothing is created, and the error code ends here because the method returns nothing.
  changeBody([&](OdModelerGeometry* body) {
    body->createBox(xLength, yLength, zLength);
    return eOk;
  });
}

// The top is given by its x radius alone; no y radius for it is passed to the body.
void OdDbModelerGeometryImpl::createFrustum(double height, double xRadius, double yRadius,
                                            double topXRadius) {
  changeBody([&](OdModelerGeometry* body) {
    body->createFrustum(height, xRadius, yRadius, topXRadius);
    return eOk;
  });
}

void OdDbModelerGeometryImpl::createSphere(double radius) {
  changeBody([&](OdModelerGeometry* body) {
    body->createSphere(radius);
    return eOk;
  });
}

void OdDbModelerGeometryImpl::createTorus(double majorRadius, double minorRadius) {
  changeBody([&](OdModelerGeometry* body) {
    body->createTorus(majorRadius, minorRadius);
    return eOk;
  });
}

void OdDbModelerGeometryImpl::createWedge(double xLength, double yLength, double zLength) {
  changeBody([&](OdModelerGeometry* body) {
    body->createWedge(xLength, yLength, zLength);
    return eOk;
  });
}

OdResult OdDbModelerGeometryImpl::getPlane(OdGePlane& plane) {
  // Asking hasBody() instead of going through queryBody answers for an empty slot without making a
  // wrapper.
  if (!hasBody())
    return eGeneralModelingFailure;
  return m_pBody->getPlane(plane);
}

OdResult OdDbModelerGeometryImpl::createSubentityEntity(const OdDbSubentityId& subentity,
                                                        OdDbEntityPtr& entity) {
  return queryBody(
      [&](OdModelerGeometry* body) { return body->createSubentityEntity(subentity, entity); });
}

OdResult OdDbModelerGeometryImpl::getSubentPathsAtGsMarker(OdDb::SubentType type, OdGsMarker marker,
                                                           const OdGePoint3d& pickPoint,
                                                           const OdGeMatrix3d& viewTransform,
                                                           OdDbSubentityPathArray& paths,
                                                           const OdDbObjectIdArray* entityPath) {
  // Without a body the answer is eGeneralModelingFailure and the caller's paths are left as they
  // were.
  return queryBody([&](OdModelerGeometry* body) {
    return body->getSubentPathsAtGsMarker(type, marker, pickPoint, viewTransform, paths,
                                          entityPath);
  });
}

OdResult OdDbModelerGeometryImpl::getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                           OdGsMarkerArray& markers) {
  return queryBody(
      [&](OdModelerGeometry* body) { return body->getGsMarkersAtSubentPath(path, markers); });
}

OdModelerWordPair OdDbModelerGeometryImpl::modelerQueryA(OdModelerWord word) {
  const OdModelerGeometryPtr body = getModelerGeometry();
  return body.isNull() ? OdModelerWordPair() : body->modelerQueryA(word);
}

OdUInt32 OdDbModelerGeometryImpl::modelerQueryB(OdModelerWord word) {
  const OdModelerGeometryPtr body = getModelerGeometry();
  // 0 is also the answer when there is no body, so it does not by itself show that a body was
  // asked.
  return body.isNull() ? 0 : body->modelerQueryB(word);
}

OdResult OdDbModelerGeometryImpl::setSubentColor(const OdDbSubentityId& subentity,
                                                 const OdCmColor& color) {
  // This goes through queryBody although the body is altered, because changeBody would drop the
  // wire caches, and on a 3D solid the history link too. The matching wires are recoloured below
  // instead.
  const OdResult result =
      queryBody([&](OdModelerGeometry* body) { return body->setSubentColor(subentity, color); });
  if (result != eOk)
    return result;
  for (wrWire& wire : m_isolines.m_wires)
    if (wire.m_selectionMarker == -subentity.m_index)
      wire.m_color = OdCmPackedColor(color.color());
  ++m_changeCount;
  return eOk;
}

OdResult OdDbModelerGeometryImpl::getSubentColor(const OdDbSubentityId& subentity,
                                                 OdCmColor& color) {
  return queryBody([&](OdModelerGeometry* body) { return body->getSubentColor(subentity, color); });
}

OdResult OdDbModelerGeometryImpl::setSubentMaterial(const OdDbSubentityId& subentity,
                                                    const OdDbObjectId& materialId) {
  // The cached wires hold no material, so they stay valid and only the change count moves, and
  // that only on success.
  const OdResult result = queryBody(
      [&](OdModelerGeometry* body) { return body->setSubentMaterial(subentity, materialId); });
  if (result == eOk)
    ++m_changeCount;
  return result;
}

OdResult OdDbModelerGeometryImpl::getSubentMaterial(const OdDbSubentityId& subentity,
                                                    OdUInt64& materialHandle) {
  return queryBody(
      [&](OdModelerGeometry* body) { return body->getSubentMaterial(subentity, materialHandle); });
}

OdResult OdDbModelerGeometryImpl::setSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                          const OdGeMatrix3d& transform,
                                                          OdUInt8 projection, OdUInt8 tiling,
                                                          OdUInt8 autoTransform) {
  // The three bytes are this method's own copies; their addresses are good only for the length of
  // the call.
  const OdResult result = queryBody([&](OdModelerGeometry* body) {
    return body->setSubentMaterialMapper(subentity, transform, &projection, &tiling,
                                         &autoTransform);
  });
  if (result == eOk)
    ++m_changeCount;
  return result;
}

OdResult OdDbModelerGeometryImpl::getSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                          OdGeMatrix3d& transform,
                                                          OdUInt8& projection, OdUInt8& tiling,
                                                          OdUInt8& autoTransform) {
  return queryBody([&](OdModelerGeometry* body) {
    return body->getSubentMaterialMapper(subentity, transform, projection, tiling, autoTransform);
  });
}

// ---------------------------------------------------------------------------------------------
// 3D solids

void OdDb3dSolidImpl::invalidateDerivedData() {
  // Reached by virtual dispatch from each change that drops the wire caches, such as a new body, a
  // boolean or a create call. transformBy and the subentity setters do not come here and keep the
  // link. Only the id is cleared; the history object itself is not touched.
  OdDbModelerGeometryImpl::invalidateDerivedData();
  m_historyId = OdDbObjectId();
}
