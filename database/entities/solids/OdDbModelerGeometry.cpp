// The entity side of regions, 3D solids and bodies: what the three share, and the 3D solid's and
// body's own filing and operations. The region's own code is in planar/OdDbRegion.cpp.
#include "database/entities/solids/OdDbModelerGeometry.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerController.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdDbSurfaceParams.h"
#include "geometry/surfaces/OdGePlane.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>

// Passes the geometric work of regions, 3D solids and bodies to the implementation object behind
// the entity, which modelerOf finds. A typical call checks the open mode and its arguments, then
// runs on the implementation either directly or through changeBody or queryBody, which take a
// lambda with the modeler operation to run on the body. changeBody goes with the write gate and
// queryBody with the read gate. Colour and material setters call the base entity first and tell
// the implementation only when that succeeds. Filing keeps one order: entity data, modeler data,
// then the history id of a 3D solid.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRegion, OdDbEntity, OdDbRegionImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDb3dSolid, OdDbEntity, OdDb3dSolidImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBody, OdDbEntity, OdDbBodyImpl)

namespace {

// Shared by the DXF reader and writer of the 3D solid, so the history id is looked for under the
// same marker it was written with.
const OdChar kSolidMarker[] = u"AcDb3dSolid";

// Takes a const entity and returns a mutable implementation, so constness does not stop a change
// made through it. The open-mode check in the calling method is what separates reading from
// writing.
OdDbModelerGeometryImpl* modelerOf(const OdDbEntity* entity) {
  return OdDbModelerGeometryImpl::getImpl(entity);
}

// The static_cast is unchecked. It holds because the parameter is already an OdDb3dSolid, and the
// class definition above pairs that class with OdDb3dSolidImpl. Only the history id needs this
// narrower type.
OdDb3dSolidImpl* solidOf(const OdDb3dSolid* solid) {
  return static_cast<OdDb3dSolidImpl*>(modelerOf(solid));
}

// A word carrying an address.
template <class T>
OdModelerWord word(T* pointer) {
  return reinterpret_cast<OdModelerWord>(pointer);
}

// The filter for the colour calls, which accept both kinds. Material and mapper calls test for a
// face alone.
bool isFaceOrEdge(const OdDbSubentityId& id) {
  return id.m_type == OdDb::kFaceSubentType || id.m_type == OdDb::kEdgeSubentType;
}

// The face of a 3D solid as a new entity; null when the entity is no 3D solid or the copy fails.
OdDbEntityPtr copySolidFace(const OdDbEntity* entity, const OdDbSubentityId& face) {
  const OdDb3dSolidPtr solid = OdDb3dSolid::cast(entity);
  OdDbEntityPtr copy;
  // The tests run left to right, so the solid is not dereferenced when the cast gave null, and no
  // copy is tried for an id that is not a face.
  if (solid.isNull() || face.m_type != OdDb::kFaceSubentType ||
      solid->copyFaceAsEntity(face, copy) != eOk)
    return OdDbEntityPtr();
  return copy;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// What the three share

OdModelerGeometryPtr OdDbModelerEntity::modelerGeometry() const {
  requireOpenForRead();
  return modelerOf(this)->getModelerGeometry();
}

OdResult OdDbModelerEntity::setModelerGeometry(OdModelerGeometry* body) {
  requireOpenForWrite();
  return modelerOf(this)->setModelerGeometry(body);
}

bool OdDbModelerEntity::isNull() const {
  requireOpenForRead();
  return !modelerOf(this)->hasBody();
}

OdModelerWordPair OdDbModelerEntity::modelerRequestL(OdModelerWord word) const {
  requireOpenForRead();
  return modelerOf(this)->modelerQueryA(word);
}

// The base call comes first because it may refuse the colour. The implementation is told only
// after eOk, so a refused colour leaves the body and its cached wires as they were. It is told
// whatever doSubents says, since that flag goes to the base alone.
OdResult OdDbModelerEntity::setColor(const OdCmColor& color, bool doSubents) {
  const OdResult result = OdDbEntity::setColor(color, doSubents);
  if (result == eOk)
    modelerOf(this)->afterColorChange();
  return result;
}

OdResult OdDbModelerEntity::setColorIndex(OdUInt16 colorIndex, bool doSubents) {
  const OdResult result = OdDbEntity::setColorIndex(colorIndex, doSubents);
  if (result == eOk)
    modelerOf(this)->afterColorChange();
  return result;
}

// Follows the same steps as the other two colour setters. A further way of setting the colour
// needs the same notification, or the cached wires would keep the old one.
OdResult OdDbModelerEntity::setColorObjectId(const OdDbObjectId& colorId, bool doSubents) {
  const OdResult result = OdDbEntity::setColorObjectId(colorId, doSubents);
  if (result == eOk)
    modelerOf(this)->afterColorChange();
  return result;
}

OdResult OdDbModelerEntity::setMaterialId(const OdDbObjectId& materialId, bool doSubents) {
  const OdResult result = OdDbEntity::setMaterialId(materialId, doSubents);
  if (result == eOk)
    modelerOf(this)->afterMaterialChange();
  return result;
}

// Reports through a different call than setMaterialId, so that the implementation can tell a new
// mapper from a new material.
OdResult OdDbModelerEntity::setMaterialMapper(const OdGiMapper* mapper, bool doSubents) {
  const OdResult result = OdDbEntity::setMaterialMapper(mapper, doSubents);
  if (result == eOk)
    modelerOf(this)->afterMaterialMapperChange();
  return result;
}

void OdDbModelerEntity::convertForSave(OdDb::DwgVersion version, OdDbObjectPtr& replacement,
                                       OdDbObjectId& replacementId, bool& exchangeXData) {
  // The outputs are cleared before the version test, so a caller gets a null replacement and no
  // exchange of extended data whenever the entity stays as it is, even if the variables held
  // something before.
  replacementId = OdDbObjectId();
  exchangeXData = false;
  replacement.release();
  if (version > OdDb::kAC1009)
    return;
  // One that draws nothing (no modeler for its data) stays, for the writer to report.
  OdRxObjectPtrArray pieces;
  // This explosion is only a test, and its pieces are dropped on return. The block is built from
  // the entity itself. An explosion that succeeds with no pieces counts as drawing nothing and
  // leaves the replacement null.
  if (explodeGeometry(pieces) == eOk && !pieces.isEmpty())
    replacement = oddbExplodeIntoAnonymousBlock(this, version, false);
}

void OdDbModelerEntity::writeDxf(OdDbDxfFiler* filer) const {
  // A newer version takes the ordinary route. For AC1009 and older not a single group is written,
  // and the entity is only noted with the controller, if the filer has one.
  if (filer->dwgVersion() > OdDb::kAC1009) {
    OdDbEntity::writeDxf(filer);
    return;
  }
  if (OdDbFilerController* controller = filer->controller())
    controller->noteEntityNotSaved(this);
}

// The base result is returned unchanged, as the sectionable mark is set on the traits and not in
// the flags. Traits that do not offer the subentity interface are left without the mark.
OdUInt32 OdDbModelerEntity::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdUInt32 result = OdDbEntity::subSetAttributes(traits);
  if (const OdSmartPtr<OdGiSubEntityTraits> subEntity = oddbQuerySubEntityTraits(traits);
      !subEntity.isNull())
    subEntity->setSectionable(true);
  return result;
}

OdResult OdDbModelerEntity::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  // The body moves first, and the extended data follows only when that worked. Otherwise a refused
  // matrix would leave the two in different places.
  const OdResult result = modelerOf(this)->transformBy(transform);
  if (result == eOk)
    transformXDataBy(transform);
  return result;
}

OdResult OdDbModelerEntity::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  return modelerOf(this)->explode(entities);
}

OdSmartPtr<OdDbEntity>
OdDbModelerEntity::subSubentityAsEntity(const OdDbSubentityPath& path) const {
  requireOpenForRead();
  OdDbEntityPtr entity;
  // The status is dropped because the signature has no room for it, so the caller has only the
  // returned pointer to judge by.
  modelerOf(this)->createSubentityEntity(OdDbSubentityId{path.type(), path.index()}, entity);
  return entity;
}

// ---------------------------------------------------------------------------------------------
// 3D solid

void OdDb3dSolid::makeBox(double xLength, double yLength, double zLength) {
  // The primitives return nothing and pass their sizes on unchecked; a caller gets no status to
  // test.
  requireOpenForWrite();
  modelerOf(this)->createBox(xLength, yLength, zLength);
}

void OdDb3dSolid::makeFrustum(double height, double xRadius, double yRadius, double topXRadius) {
  requireOpenForWrite();
  modelerOf(this)->createFrustum(height, xRadius, yRadius, topXRadius);
}

void OdDb3dSolid::makeSphere(double radius) {
  requireOpenForWrite();
  modelerOf(this)->createSphere(radius);
}

void OdDb3dSolid::makeTorus(double majorRadius, double minorRadius) {
  requireOpenForWrite();
  modelerOf(this)->createTorus(majorRadius, minorRadius);
}

void OdDb3dSolid::makeWedge(double xLength, double yLength, double zLength) {
  requireOpenForWrite();
  modelerOf(this)->createWedge(xLength, yLength, zLength);
}

// Replaces the solid's shape by a region swept along its height. The write gate is on this solid,
// while the region is only looked at for a body and then handed on by address.
OdResult OdDb3dSolid::extrudeRegion(const OdDbRegion* region, double height, double taperAngle) {
  requireOpenForWrite();
  if (!region || !modelerOf(region)->hasBody())
    return eInvalidInput;
  // Both limits apply to the absolute value, so a height of -5 or a taper of -0.3 passes. A height
  // of exactly 1e-6 is refused, because the comparison includes the limit. The taper limit is pi/2
  // less 1e-6: 1.57 passes and 1.5707963 does not.
  if (std::fabs(height) <= 1e-6 || std::fabs(taperAngle) >= 1.5707953267948966)
    return eOutOfRange;
  // The lambda captures the parameters by reference, as the others here do, so it is good only
  // while this call runs and must not be kept for later.
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationA(word(region), height, taperAngle, 0);
  });
}

// Only the region is checked here. The angle and the axis, which may have any direction or length,
// reach the body's operation as given, so an error about them has to come from its result.
OdResult OdDb3dSolid::revolveRegion(const OdDbRegion* region, const OdGePoint3d& axisPoint,
                                    const OdGeVector3d& axisDirection, double angle) {
  requireOpenForWrite();
  if (!region || !modelerOf(region)->hasBody())
    return eInvalidInput;
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationB(word(region), word(&axisPoint), word(&axisDirection), angle, 0);
  });
}

// The null test stands before both gates because the second one is called on the other entity.
OdResult OdDb3dSolid::combineWith(OdDb::BoolOperType operation, OdDbEntity* other) {
  if (!other)
    return eInvalidInput;
  requireOpenForWrite();
  // The other entity's gate comes before the type test, so one of an unrelated class has to be
  // open for write before it is answered with eInvalidInput.
  other->requireOpenForWrite();
  // A dynamic_cast is used because the shared base has no class descriptor that a descriptor-based
  // cast could look for. It lets regions, 3D solids and bodies through.
  if (!dynamic_cast<OdDbModelerEntity*>(other))
    return eInvalidInput;
  return modelerOf(this)->booleanOper(operation, this, other);
}

OdResult OdDb3dSolid::extrudeRegionAlongPath(const OdDbRegion* region, const OdDbCurve* path,
                                             double taperAngle) {
  requireOpenForWrite();
  // The tests run left to right: the region must be non-null before its body is asked for. The
  // path is tested for null only, not for its shape.
  if (!region || !modelerOf(region)->hasBody() || !path)
    return eInvalidInput;
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationE(word(region), word(path), taperAngle, 0);
  });
}

OdResult OdDb3dSolid::modelerRequestA(OdRxObject* object) {
  requireOpenForWrite();
  if (!object)
    return eInvalidInput;
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationF(word(object)); });
}

// Runs through queryBody under the read gate, as do modelerRequestB, modelerRequestC and
// modelerRequestD. An operation that alters the body belongs with changeBody and the write gate
// instead.
OdResult OdDb3dSolid::regionQueryA(OdModelerWord value) const {
  requireOpenForRead();
  return modelerOf(this)->queryBody(
      [&](OdModelerGeometry* body) { return body->regionOperationA(value); });
}

OdResult OdDb3dSolid::modelerRequestB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                      OdModelerWord word4) const {
  requireOpenForRead();
  return modelerOf(this)->queryBody(
      [&](OdModelerGeometry* body) { return body->solidOperationA(word1, word2, word3, word4); });
}

OdResult OdDb3dSolid::modelerRequestC(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                      OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                                      OdModelerWord word7, OdModelerWord word8) const {
  requireOpenForRead();
  return modelerOf(this)->queryBody([&](OdModelerGeometry* body) {
    return body->solidOperationB(word1, word2, word3, word4, word5, word6, word7, word8);
  });
}

OdResult OdDb3dSolid::modelerRequestD(OdModelerWord word1, OdModelerWord word2) const {
  requireOpenForRead();
  return modelerOf(this)->queryBody(
      [&](OdModelerGeometry* body) { return body->solidOperationC(word1, word2); });
}

// From here on the requests change the body, so they are not const and take the write gate. The
// words pass through unread, and their meaning is settled between the caller and the body's
// operation.
OdResult OdDb3dSolid::modelerRequestE(OdModelerWord word1, OdModelerWord word2,
                                      OdModelerWord word3) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->solidOperationD(word1, word2, word3); });
}

OdResult OdDb3dSolid::modelerRequestF(OdModelerWord word1, OdModelerWord word2,
                                      OdModelerWord word3) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->solidOperationE(word1, word2, word3); });
}

OdResult OdDb3dSolid::modelerRequestG() {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->solidOperationF(); });
}

OdResult OdDb3dSolid::modelerRequestH(double value) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->solidOperationG(value); });
}

OdResult OdDb3dSolid::modelerRequestI(OdModelerWord value) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->solidOperationH(value); });
}

// Turns a distance into a direction and then shares the profile route with makeExtrudedFromFace.
OdResult OdDb3dSolid::makeExtrudedFromFaceByDistance(const OdDbEntity* entity,
                                                     const OdDbSubentityId& face, double distance,
                                                     const OdDbSweepParams& settings) {
  requireOpenForWrite();
  // The smart pointer holds the copied face until this method returns, which keeps the address
  // passed on as the profile valid for the whole operation.
  const OdDbEntityPtr copy = copySolidFace(entity, face);
  if (copy.isNull())
    return eInvalidInput;
  OdGePlane plane;
  OdInt32 planarity = 0;
  copy->getPlane(plane, planarity);
  // The direction is the face plane's normal scaled by the distance. With a normal of (0, 0, 1)
  // and a distance of 5 it is (0, 0, 5); a distance of -5 gives (0, 0, -5), the opposite side.
  return makeExtrudedFromProfile(copy.get(), plane.normal() * distance, settings);
}

OdResult OdDb3dSolid::makeExtrudedFromFace(const OdDbEntity* entity, const OdDbSubentityId& face,
                                           const OdGeVector3d& direction,
                                           const OdDbSweepParams& settings) {
  requireOpenForWrite();
  const OdDbEntityPtr copy = copySolidFace(entity, face);
  if (copy.isNull())
    return eInvalidInput;
  return makeExtrudedFromProfile(copy.get(), direction, settings);
}

// The end point of all three extrusion calls. The profile, direction and settings go as addresses
// of the caller's own objects, so nothing is copied at this step.
OdResult OdDb3dSolid::makeExtrudedFromProfile(const OdDbEntity* profile,
                                              const OdGeVector3d& direction,
                                              const OdDbSweepParams& settings) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationG(word(profile), word(&direction), word(&settings), 0);
  });
}

// The arrays are passed as addresses of the array objects, not of their elements. The guides may
// be an empty array and the path a null pointer as far as this method is concerned; neither is
// tested here.
OdResult OdDb3dSolid::makeLoftedFromSections(const OdDbEntityPtrArray& crossSections,
                                             const OdDbEntityPtrArray& guides,
                                             const OdDbEntity* path,
                                             const OdDbLoftParams& settings) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationH(word(&crossSections), word(&guides), word(path), word(&settings),
                                   0);
  });
}

OdResult OdDb3dSolid::modelerRequestJ(double value1, OdInt32 count, double value2, double value3) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    // The count is turned into a word because the operation's slot takes one, while the three
    // doubles go through as they are.
    return body->solidOperationI(value1, OdModelerWord(count), value2, value3);
  });
}

// Copies the face and goes on as makeRevolvedFromProfile. The copy lives until that call has
// returned, and its status is passed back unchanged.
OdResult OdDb3dSolid::makeRevolvedFromFace(const OdDbEntity* entity, const OdDbSubentityId& face,
                                           const OdGePoint3d& axisPoint,
                                           const OdGeVector3d& axisDirection, double revolveAngle,
                                           double startAngle, const OdDbRevolveParams& settings) {
  requireOpenForWrite();
  const OdDbEntityPtr copy = copySolidFace(entity, face);
  if (copy.isNull())
    return eInvalidInput;
  return makeRevolvedFromProfile(copy.get(), axisPoint, axisDirection, revolveAngle, startAngle,
                                 settings);
}

OdResult OdDb3dSolid::makeRevolvedFromProfile(const OdDbEntity* profile,
                                              const OdGePoint3d& axisPoint,
                                              const OdGeVector3d& axisDirection,
                                              double revolveAngle, double startAngle,
                                              const OdDbRevolveParams& settings) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    // The order of the two angles matters, as both are doubles and the compiler would not notice a
    // swap: first how far to turn, then where to start.
    return body->modelerOperationI(word(profile), word(&axisPoint), word(&axisDirection),
                                   revolveAngle, startAngle, word(&settings), 0);
  });
}

OdResult OdDb3dSolid::makeSweptFromProfile(const OdDbEntity* profile, const OdDbEntity* path,
                                           OdDbSweepParams& settings) {
  requireOpenForWrite();
  // The flag is set in the caller's own settings object, which is why that parameter is not const.
  // It stays set after the call, also when the operation fails.
  settings.solid = true;
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationJ(word(profile), word(path), word(&settings), 0);
  });
}

// The solid flag is set by makeSweptFromProfile, so when the face cannot be copied the caller's
// settings are left untouched.
OdResult OdDb3dSolid::makeSweptFromFace(const OdDbEntity* entity, const OdDbSubentityId& face,
                                        const OdDbEntity* path, OdDbSweepParams& settings) {
  requireOpenForWrite();
  const OdDbEntityPtr copy = copySolidFace(entity, face);
  if (copy.isNull())
    return eInvalidInput;
  return makeSweptFromProfile(copy.get(), path, settings);
}

void OdDb3dSolid::modelerRequestK() const {
  requireOpenForRead();
}

// Needs only the read gate, since the edge becomes a separate entity and this solid stays as it
// is.
OdResult OdDb3dSolid::copyEdgeAsEntity(const OdDbSubentityId& edge, OdDbEntityPtr& entity) const {
  requireOpenForRead();
  if (edge.m_type != OdDb::kEdgeSubentType)
    return eInvalidInput;
  return modelerOf(this)->createSubentityEntity(edge, entity);
}

// Besides serving callers directly, this is the step copySolidFace builds on, so a change to what
// it accepts also reaches the extrusions, revolutions and sweeps that start from a face.
OdResult OdDb3dSolid::copyFaceAsEntity(const OdDbSubentityId& face, OdDbEntityPtr& entity) const {
  requireOpenForRead();
  if (face.m_type != OdDb::kFaceSubentType)
    return eInvalidInput;
  return modelerOf(this)->createSubentityEntity(face, entity);
}

OdUInt32 OdDb3dSolid::modelerQueryB(OdModelerWord value) const {
  requireOpenForRead();
  return modelerOf(this)->modelerQueryB(value);
}

OdResult OdDb3dSolid::modelerRequestM(OdInt32 value, double value1, double value2) {
  // The absolute value is tested, so -1 passes and 0 does not. The test precedes the gate: a value
  // this small is answered with eInvalidInput whatever the open mode.
  if (std::fabs(value1) <= 1e-10)
    return eInvalidInput;
  requireOpenForWrite();
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationU(OdModelerWord(value), value1, value2);
  });
}

OdResult OdDb3dSolid::modelerRequestN(OdModelerWord word1, OdModelerWord word2) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationV(word1, word2); });
}

// The body's operation letters do not follow the request letters from here on: this one calls
// modelerOperationL and modelerRequestP calls modelerOperationP. Check the pairing before adding
// or moving a request.
OdResult OdDb3dSolid::modelerRequestO(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                      double value) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationL(word1, word2, word3, value); });
}

OdResult OdDb3dSolid::modelerRequestP(OdModelerWord word1, OdModelerWord word2) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationP(word1, word2); });
}

OdResult OdDb3dSolid::modelerRequestQ(OdModelerWord value) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationM(value); });
}

OdResult OdDb3dSolid::modelerRequestR(OdModelerWord value, double number) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationN(value, number); });
}

OdResult OdDb3dSolid::modelerRequestS(OdModelerWord value, double number) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationO(value, number); });
}

// A caller can keep the number and compare it later to learn whether the body has changed, without
// comparing the geometry.
OdUInt32 OdDb3dSolid::modificationCount() const {
  requireOpenForRead();
  return modelerOf(this)->changeCount();
}

OdResult OdDb3dSolid::setSubentityColor(const OdDbSubentityId& subentity, const OdCmColor& color) {
  // The type is tested before the gate, so an id of another kind, a vertex for example, is refused
  // without regard to the open mode.
  if (!isFaceOrEdge(subentity))
    return eInvalidInput;
  requireOpenForWrite();
  return modelerOf(this)->setSubentColor(subentity, color);
}

OdResult OdDb3dSolid::subentityColor(const OdDbSubentityId& subentity, OdCmColor& color) const {
  if (!isFaceOrEdge(subentity))
    return eInvalidInput;
  requireOpenForRead();
  return modelerOf(this)->getSubentColor(subentity, color);
}

OdResult OdDb3dSolid::setFaceMaterial(const OdDbSubentityId& face, const OdDbObjectId& materialId) {
  if (face.m_type != OdDb::kFaceSubentType)
    return eInvalidInput;
  requireOpenForWrite();
  return modelerOf(this)->setSubentMaterial(face, materialId);
}

OdResult OdDb3dSolid::faceMaterial(const OdDbSubentityId& face, OdDbObjectId& materialId) const {
  requireOpenForRead();
  // The body gives the material as a bare handle, which means something only within one database.
  // Without an owner it could not be turned into an object id, hence the test.
  OdDbDatabase* owner = database();
  if (face.m_type != OdDb::kFaceSubentType || !owner)
    return eInvalidInput;
  const OdDbObjectId dictionaryId = owner->getMaterialDictionaryId(false);
  if (!dictionaryId.isNull())
    OdDbDictionary::castChecked(dictionaryId.openObjectOrNull().get());
  OdUInt64 handle = 0;
  // The handle is read into a local first, so the caller's id is assigned only on eOk and keeps
  // its old value after a failure.
  const OdResult result = modelerOf(this)->getSubentMaterial(face, handle);
  if (result == eOk)
    materialId = owner->getObjectIdByHandle(OdDbHandle(handle), false);
  return result;
}

OdResult OdDb3dSolid::setFaceMapper(const OdDbSubentityId& face, const OdGiMapper& mapper) {
  if (face.m_type != OdDb::kFaceSubentType)
    return eInvalidInput;
  requireOpenForWrite();
  // One tiling value is stored for a face, and it is taken from the u direction; the v tiling is
  // not passed. The casts bring the mapper's settings to the byte size the implementation takes.
  return modelerOf(this)->setSubentMaterialMapper(
      face, mapper.m_transform, OdUInt8(mapper.m_projection), OdUInt8(mapper.m_uTiling),
      OdUInt8(mapper.m_autoTransform));
}

OdResult OdDb3dSolid::faceMapper(const OdDbSubentityId& face, OdGiMapper& mapper) const {
  if (face.m_type != OdDb::kFaceSubentType)
    return eInvalidInput;
  requireOpenForRead();
  OdUInt8 projection = 0;
  OdUInt8 tiling = 0;
  OdUInt8 autoTransform = 0;
  // The transform is handed straight to the implementation, while the three byte settings go
  // through locals. Only those are held back until the result is known.
  const OdResult result = modelerOf(this)->getSubentMaterialMapper(
      face, mapper.m_transform, projection, tiling, autoTransform);
  // The single stored tiling fills both directions. A mapper set with different u and v values
  // therefore comes back with the u value in both.
  if (result == eOk) {
    mapper.m_projection = projection;
    mapper.m_uTiling = tiling;
    mapper.m_vTiling = tiling;
    mapper.m_autoTransform = autoTransform;
  }
  return result;
}

OdResult OdDb3dSolid::modelerRequestT(OdModelerWord word1, OdModelerWord word2, double value1,
                                      double value2) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody([&](OdModelerGeometry* body) {
    return body->modelerOperationQ(word1, word2, value1, value2);
  });
}

OdResult OdDb3dSolid::modelerRequestU(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                      OdModelerWord word4) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationR(word1, word2, word3, word4); });
}

OdResult OdDb3dSolid::modelerRequestV(OdModelerWord value) {
  requireOpenForWrite();
  return modelerOf(this)->changeBody(
      [&](OdModelerGeometry* body) { return body->modelerOperationK(value); });
}

// The reserved calls have no open-mode check and do not touch the implementation, so their answers
// are the same in any state of the solid.
bool OdDb3dSolid::reservedQueryA() const {
  return false;
}

bool OdDb3dSolid::reservedQueryB() const {
  return false;
}

OdResult OdDb3dSolid::reservedRequestA() {
  return eNotImplementedYet;
}

OdResult OdDb3dSolid::reservedRequestB() {
  return eNotImplementedYet;
}

OdResult OdDb3dSolid::reservedRequestC() {
  return eNotImplementedYet;
}

// The order of the reads must match writeDwgFields, since the fields carry no tags. Each failure
// ends the reading at once, because the position of what follows would no longer be known.
OdResult OdDb3dSolid::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  result = modelerOf(this)->readDwgFields(filer);
  if (result != eOk)
    return result;
  // An older drawing holds no such id, and trying to read one would consume data that belongs to
  // something else. The stored link is then left as it was.
  if (filer->dwgVersion() >= OdDb::kAC701a)
    solidOf(this)->m_historyId = filer->readHardOwnershipId();
  return eOk;
}

void OdDb3dSolid::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  modelerOf(this)->writeDwgFields(filer);
  // Must use the same version limit as readDwgFields. If one side moved alone, the reader would
  // either miss the id or take other data for it.
  if (filer->dwgVersion() >= OdDb::kAC701a)
    filer->writeHardOwnershipId(solidOf(this)->m_historyId);
}

OdResult OdDb3dSolid::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  result = modelerOf(this)->readDxfFields(filer);
  if (result != eOk)
    return result;
  // A missing marker is no error: files from before the history link have none, and the solid is
  // complete without it.
  if (!filer->atSubclassData(OdString(kSolidMarker)))
    return eOk;
  // Each turn has to take an item, or the loop would never reach the end. Groups other than 350
  // are taken and ignored, so unknown data in this section does not stop the reading.
  while (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() == 350)
      solidOf(this)->m_historyId = filer->readObjectId();
  }
  return eOk;
}

void OdDb3dSolid::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  modelerOf(this)->writeDxfFields(filer);
  // The marker and the id are left out together for older versions, so such a file does not carry
  // an empty section.
  if (filer->dwgVersion() < OdDb::kAC701a)
    return;
  filer->writeSubclassMarker(OdString(kSolidMarker));
  filer->writeObjectId(350, solidOf(this)->m_historyId);
}

bool OdDb3dSolid::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  return modelerOf(this)->worldDraw(worldDraw);
}

void OdDb3dSolid::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  modelerOf(this)->viewportDraw(viewportDraw);
}

// Repeats the shared transform instead of calling it, with the history link dropped in between.
OdResult OdDb3dSolid::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  const OdResult result = modelerOf(this)->transformBy(transform);
  // The history describes how the solid was built in its old place, so the link is cleared before
  // the result is looked at. The extended data below still moves only on success.
  solidOf(this)->m_historyId = OdDbObjectId();
  if (result == eOk)
    transformXDataBy(transform);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Body

OdResult OdDbBody::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  return modelerOf(this)->readDwgFields(filer);
}

void OdDbBody::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  modelerOf(this)->writeDwgFields(filer);
}

OdResult OdDbBody::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  return modelerOf(this)->readDxfFields(filer);
}

void OdDbBody::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  // The test stands before the base call, so neither the entity's groups nor the modeler's are
  // written for the old format.
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  OdDbEntity::writeDxfFields(filer);
  modelerOf(this)->writeDxfFields(filer);
}

bool OdDbBody::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  return modelerOf(this)->worldDraw(worldDraw);
}

void OdDbBody::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  modelerOf(this)->viewportDraw(viewportDraw);
}

OdResult OdDbBody::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  // The caller's array may already hold entries. The starting length separates them from what this
  // explosion adds, so the test below looks at the new ones only.
  const OdUInt32 before = entities.length();
  const OdResult result = modelerOf(this)->explode(entities);
  // With 3 entries before and 4 after, the new one is at index 3. If it is a body, nothing was
  // taken apart. One new entry of another class, or two new entries, counts as a real explosion
  // and stays.
  if (result == eOk && entities.length() == before + 1 &&
      !OdDbBody::cast(entities[before].get()).isNull()) {
    // Taking the piece out again restores the array, so a caller that gets eNotApplicable finds
    // just its own entries.
    entities.removeAt(before);
    return eNotApplicable;
  }
  return result;
}
