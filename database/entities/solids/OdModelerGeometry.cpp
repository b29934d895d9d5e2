/*
 * Gives the modeler interface a harmless default for its operations and finds the real modeler
 * behind it at run time. A body class overrides what it supports; the rest refuses, answers with
 * an empty value or does nothing. The creator and the tools are looked up by name in the service
 * dictionary, and asking for the creator loads the modeler module if it is not registered yet.
 * Reading a body goes through the creator when there is one and falls back to a raw body
 * otherwise. Tools values attached before a creator exists wait in a list guarded by a mutex.
 */
#include "database/entities/solids/OdModelerGeometry.h"

#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxGlobalState.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"

#include <mutex>
#include <vector>

// The rxInit functions of these three classes run in oddbRegisterModelerGeometryClasses at the
// end, which has to happen before the classes are used.
OD_RX_DEFINE_CLASS(OdModelerGeometry, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdModelerGeometryCreator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdModelerTools, OdRxObject, nullptr)

// ---------------------------------------------------------------------------------------------
// The default answers

bool OdModelerGeometry::brep(OdBrBrep&) {
  // The brep passed in is left as it was, so a caller must test the result before using it.
  return false;
}
OdResult OdModelerGeometry::setSubentPath(OdBrEntity&, const OdDbSubentityPath&) {
  return eNotImplementedYet;
}
bool OdModelerGeometry::setFacetResolution(double) {
  return false;
}
bool OdModelerGeometry::worldDraw(OdGiCommonDraw*, OdUInt32, const OdUInt32*) {
  // True although nothing was drawn; the result alone does not tell a caller that geometry came
  // out.
  return true;
}
OdString OdModelerGeometry::lastDrawLoss() const {
  return OdString();
}

// As with worldDraw, true is returned without touching the draw object.
bool OdModelerGeometry::drawSilhouettes(OdGiViewportDraw*) {
  return true;
}
// Nothing is added to or removed from the array; entities already in it stay.
bool OdModelerGeometry::explode(OdDbEntityPtrArray&) {
  return false;
}
// The matrix is not set to identity on refusal, so it may be read only after a true result.
bool OdModelerGeometry::getTransformation(OdGeMatrix3d&) {
  return false;
}
// From here to createWedge the functions return nothing, so a body that does not override them
// ignores the request without any sign of it. A caller that has to know must check the body
// afterwards.
void OdModelerGeometry::transformBy(const OdGeMatrix3d&) {}
void OdModelerGeometry::createBox(double, double, double) {}
void OdModelerGeometry::createFrustum(double, double, double, double) {}
void OdModelerGeometry::createSphere(double) {}
void OdModelerGeometry::createTorus(double, double) {}
void OdModelerGeometry::createWedge(double, double, double) {}
// The first of the refusing operations. They ignore their arguments, write to no output and return
// eNotImplementedYet. An override has to repeat the parameter list exactly, since one
// OdModelerWord more or less declares a different function and leaves this default in force.
OdResult OdModelerGeometry::modelerOperationA(OdModelerWord, double, double, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationB(OdModelerWord, OdModelerWord, OdModelerWord, double,
                                              OdModelerWord) {
  return eNotImplementedYet;
}
// Consistent with hasTrueColorAttributes below: a body that reports no colour attributes has none
// to clear.
void OdModelerGeometry::clearColorAttributes() {}
void OdModelerGeometry::clearMaterialAttributes() {}
void OdModelerGeometry::clearMaterialMapperAttributes() {}
bool OdModelerGeometry::hasTrueColorAttributes() {
  return false;
}
// The plane keeps the caller's value, so the result code must be tested before it is used.
OdResult OdModelerGeometry::getPlane(OdGePlane&) {
  return eNotImplementedYet;
}
// The setter and getter refuse as a pair: a scale offered here is not kept, and the getter does
// not write to its argument.
bool OdModelerGeometry::setMmPerUnit(double) {
  return false;
}
bool OdModelerGeometry::getMmPerUnit(double&) {
  return false;
}
// Zero is the answer of any body that does not override this; there is no error code to tell it
// from a real zero.
OdUInt32 OdModelerGeometry::bodyKind() {
  return 0;
}
OdResult OdModelerGeometry::modelerOperationC(OdModelerWord, OdModelerGeometryPtr, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationD(OdModelerWord, OdModelerGeometryPtr) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::regionOperationA(OdModelerWord) {
  return eNotImplementedYet;
}
// The perimeter is not set to 0, so a caller that skips the result code reads whatever its
// variable held before.
OdResult OdModelerGeometry::getPerimeter(double&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::regionOperationB(OdModelerWord, OdModelerWord, OdModelerWord,
                                             OdModelerWord, OdModelerWord, OdModelerWord,
                                             OdModelerWord, OdModelerWord, OdModelerWord,
                                             OdModelerWord, OdModelerWord, OdModelerWord,
                                             OdModelerWord) {
  return eNotImplementedYet;
}
// Unlike the attribute clearing functions above, this one reports that it did nothing, so a caller
// can notice that the body is still there.
OdResult OdModelerGeometry::clearBody() {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationE(OdModelerWord, OdModelerWord, double, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationF(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationA(OdModelerWord, OdModelerWord, OdModelerWord,
                                            OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationB(OdModelerWord, OdModelerWord, OdModelerWord,
                                            OdModelerWord, OdModelerWord, OdModelerWord,
                                            OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationC(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationD(OdModelerWord, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationE(OdModelerWord, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationF() {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationG(double) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationH(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationG(OdModelerWord, OdModelerWord, OdModelerWord,
                                              OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationH(OdModelerWord, OdModelerWord, OdModelerWord,
                                              OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::solidOperationI(double, OdModelerWord, double, double) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationI(OdModelerWord, OdModelerWord, OdModelerWord, double,
                                              double, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationJ(OdModelerWord, OdModelerWord, OdModelerWord,
                                              OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::reservedOperationA(OdModelerWord, OdModelerWord, OdModelerWord,
                                               OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::reservedOperationB(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::reservedOperationC(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::reservedOperationD(OdModelerWord, OdModelerWord, OdModelerWord,
                                               OdModelerWord, OdModelerWord, OdModelerWord,
                                               OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::reservedOperationE(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::reservedOperationF(OdModelerWord, OdModelerWord, OdModelerWord,
                                               OdModelerWord, OdModelerWord, OdModelerWord,
                                               OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationK(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::surfaceOperationA(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::surfaceOperationB(double, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::regionOperationC(OdModelerWord, OdModelerWord, OdModelerWord,
                                             OdModelerWord, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::regionOperationD(OdModelerWord, OdModelerWord, OdModelerWord,
                                             OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
// The entity pointer is not reset; an entity it held before the call is still there after the
// refusal.
OdResult OdModelerGeometry::createSubentityEntity(const OdDbSubentityId&, OdDbEntityPtr&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationL(OdModelerWord, OdModelerWord, OdModelerWord, double) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationM(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationN(OdModelerWord, double) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationO(OdModelerWord, double) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationP(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
// The path array is neither filled nor emptied. A caller that reuses one array over several calls
// would otherwise take the paths of an earlier call for the answer to this one.
OdResult OdModelerGeometry::getSubentPathsAtGsMarker(OdDb::SubentType, OdGsMarker,
                                                     const OdGePoint3d&, const OdGeMatrix3d&,
                                                     OdDbSubentityPathArray&,
                                                     const OdDbObjectIdArray*) {
  return eNotImplementedYet;
}
// The reverse lookup, from a path to its markers, with the same rule: the array is left alone.
OdResult OdModelerGeometry::getGsMarkersAtSubentPath(const OdDbSubentityPath&, OdGsMarkerArray&) {
  return eNotImplementedYet;
}
// Returns a default-constructed pair in place of an error, so a refusal cannot be told from a body
// that answers with such a pair.
OdModelerWordPair OdModelerGeometry::modelerQueryA(OdModelerWord) {
  return OdModelerWordPair();
}
OdUInt32 OdModelerGeometry::modelerQueryB(OdModelerWord) {
  return 0;
}
// No curves are appended, and curves already in the array are kept.
bool OdModelerGeometry::getEdgeCurves(OdGeCurve3dSharedPtrArray&) {
  return false;
}
OdResult OdModelerGeometry::reservedOperationG(OdModelerWord) {
  return eNotImplementedYet;
}
OdUInt32 OdModelerGeometry::reservedQueryA() {
  return 0;
}
// The colour, material and mapper functions for a single subentity come in pairs that refuse
// together, so a body should override both halves: a setter alone would leave the value
// unreadable.
OdResult OdModelerGeometry::setSubentColor(const OdDbSubentityId&, const OdCmColor&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::getSubentColor(const OdDbSubentityId&, OdCmColor&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::setSubentMaterial(const OdDbSubentityId&, OdDbObjectId) {
  return eNotImplementedYet;
}
// The material comes back as a 64-bit number, while the setter takes an object id; an override has
// to convert between the two.
OdResult OdModelerGeometry::getSubentMaterial(const OdDbSubentityId&, OdUInt64&) {
  return eNotImplementedYet;
}
// The three byte settings are pointers here and references in the getter, so only the setter can
// be called with one of them null.
OdResult OdModelerGeometry::setSubentMaterialMapper(const OdDbSubentityId&, const OdGeMatrix3d&,
                                                    const OdUInt8*, const OdUInt8*,
                                                    const OdUInt8*) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::getSubentMaterialMapper(const OdDbSubentityId&, OdGeMatrix3d&, OdUInt8&,
                                                    OdUInt8&, OdUInt8&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationQ(OdModelerWord, OdModelerWord, double, double) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationR(OdModelerWord, OdModelerWord, OdModelerWord,
                                              OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationS(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationT(OdModelerWord, OdRxObjectPtr, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::surfaceOperationC(OdModelerWord, OdModelerWord, OdModelerWord,
                                              OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::surfaceOperationD(OdRxObjectPtr, OdModelerWord, OdModelerWord,
                                              OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationU(OdModelerWord, double, double) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationV(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::setFacesDoubleSided(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::surfaceOperationE(OdModelerWord) {
  return eNotImplementedYet;
}
// Nine outputs, none of them written on refusal. The counts and arrays belong together, so a
// caller should use them only after eOk.
OdResult OdModelerGeometry::getNurbSurfaceData(int&, int&, bool&, int&, int&, OdGePoint3dArray&,
                                               OdGeDoubleArray&, OdGeKnotVector&, OdGeKnotVector&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationA(OdModelerWord, OdModelerWord, OdModelerWord,
                                                  OdModelerWord, OdModelerWord, OdModelerWord,
                                                  OdModelerWord, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryA(int&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryB(int&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryC(int&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryD(int&) {
  return eNotImplementedYet;
}
// The knot vector of the caller is not cleared, here or in the V counterpart.
OdResult OdModelerGeometry::getUKnots(OdGeKnotVector&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::getVKnots(OdGeKnotVector&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryE(int&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryF(int&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryG(bool&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryH(bool&) {
  return eNotImplementedYet;
}
// Two answers in one call: the result says whether the question could be answered, the bool what
// the answer is. A refusal therefore does not mean that the surface is not periodic.
OdResult OdModelerGeometry::isPeriodicInU(bool&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::isPeriodicInV(bool&) {
  return eNotImplementedYet;
}
// The period is left unset, which is not the same as a period of 0.
OdResult OdModelerGeometry::getPeriodInU(double&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::getPeriodInV(double&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationB(double, double, OdModelerWord, OdModelerWord,
                                                  OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationC(double, double, OdModelerWord, OdModelerWord,
                                                  OdModelerWord, OdModelerWord, OdModelerWord,
                                                  OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationD(double, double, OdModelerWord, OdModelerWord,
                                                  OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationE(double, double, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceQueryI(bool&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationF(OdModelerWord, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationG(OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationH(double, double, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationI(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationJ(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationK(double, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationL(double, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationM(double, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationN(double, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationO(double, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationP(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationQ(OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationR(OdModelerWord, OdModelerWord, OdModelerWord,
                                                  OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationS(double, double, OdModelerWord, OdModelerWord,
                                                  OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationT(OdModelerWord, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::getControlPoints(int&, int&, OdGePoint3dArray&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationU(OdModelerWord, OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}
// The first two arguments are indices passed by value; the point, the double and the bool are
// outputs that stay untouched here.
OdResult OdModelerGeometry::getControlPointAt(int, int, OdGePoint3d&, double&, bool&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::nurbSurfaceOperationV(OdModelerWord, OdModelerWord, OdModelerWord,
                                                  double) {
  return eNotImplementedYet;
}
// The whole-body forms of the subentity setters above; they take no subentity id and have no
// getters beside them.
OdResult OdModelerGeometry::setBodyColor(const OdCmColor&) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::setBodyMaterial(OdDbObjectId) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::setBodyMaterialMapper(const OdGeMatrix3d&, const OdUInt8*,
                                                  const OdUInt8*, const OdUInt8*) {
  return eNotImplementedYet;
}
OdResult OdModelerGeometry::modelerOperationW(OdModelerWord, OdModelerWord, OdModelerWord,
                                              OdModelerWord, OdModelerWord, OdModelerWord,
                                              OdModelerWord, OdModelerWord) {
  return eNotImplementedYet;
}

// ---------------------------------------------------------------------------------------------
// The creator service and the tools hooks

namespace {

// Both service names lead to a class descriptor in the dictionary, not to an object; the functions
// below make an instance from it. The third name is the module to load when the creator is absent.
const OdChar kCreatorService[] = u"OdModelerGeometryCreator";
const OdChar kToolsService[] = u"OdModelerTools";
const OdChar kModelerModule[] = u"ModelerGeometry";

// The values attach keeps while no creator is registered.
std::mutex g_pendingLock;
// In order of attachment and with duplicates kept. Touch it only with g_pendingLock held.
std::vector<OdUInt32> g_pendingTools;

OdRxObjectPtr lookUpService(const OdChar* name) {
  return odrxGetServiceDictionary()->getByKey(OdString(name));
}

// The creator class under the service name; null when absent.
OdRxClass* creatorClassOf(const OdRxObjectPtr& service) {
  // An unregistered service is the normal state before the module is loaded, so null is an answer
  // here and not an error.
  if (service.isNull())
    return nullptr;
  // The raw pointer holds no reference of its own and stays good only while the class remains
  // registered.
  return OdRxClass::castChecked(service.get()).get();
}

void loadModelerModule() {
  // The outcome is not examined here; getModelerGeometryCreator looks the service up again to
  // learn whether a creator has appeared.
  odrxGetDynamicLinker()->loadModule(OdString(kModelerModule), true);
}

// Run on the driving thread: the module, then the pending tools list.
void loadModelerModuleOnMainThread(void*) {
  loadModelerModule();
  // A copy, so g_pendingLock is free again when modelerToolsAttach runs. That function may take
  // the same lock, and a std::mutex must not be locked twice by one thread.
  const OdArray<OdUInt32> pending = modelerToolsPending();
  // An empty list is passed as a null pointer with length 0, so asArrayPtr is called only on an
  // array that has elements.
  modelerToolsAttach(pending.length(), pending.isEmpty() ? nullptr : pending.asArrayPtr());
}

// Makes a fresh tools object on each call, or returns null when the service is not registered.
// Callers must test for null before using it.
OdModelerToolsPtr newTools() {
  const OdRxObjectPtr service = lookUpService(kToolsService);
  if (service.isNull())
    return OdModelerToolsPtr();
  const OdRxClass* toolsClass = OdRxClass::castChecked(service.get()).get();
  return OdModelerTools::castChecked(toolsClass->createInstance().get());
}

} // namespace

OdRxClass* getModelerGeometryCreator() {
  // The usual case once the module is loaded: the creator is found without taking the lock.
  if (OdRxClass* found = creatorClassOf(lookUpService(kCreatorService)))
    return found;
  // A critical section of its own, made on first use and gone at exit.
  static OdMutex lookupLock;
  // Held through the load, so that two threads arriving together do not both load the module.
  // Initialising the static itself is thread-safe in C++.
  const OdMutexAutoLock<OdMutex> lock(lookupLock);
  // Looked up again under the lock, since another thread may have finished loading while this one
  // waited.
  if (OdRxClass* found = creatorClassOf(lookUpService(kCreatorService)))
    return found;
  // Read once into a local, so the hook that is tested is the hook that is called even if the
  // global changes in between.
  const OdRxExecuteOnMainThreadHook onMainThread =
      odrxGetGlobalState().executeOnMainThreadHook.load();
  // With a single thread counted, the module is loaded directly. With three threads and a hook
  // installed the load is passed to the hook; with three and no hook it is again done on the
  // calling thread.
  if (odThreadsCounter().load() >= 2 && onMainThread)
    onMainThread(&loadModelerModuleOnMainThread, nullptr);
  else
    loadModelerModule();
  // Null when the load brought no creator. Nothing remembers the failure, so the next call tries
  // again.
  return creatorClassOf(lookUpService(kCreatorService));
}

// Null means failure: either the creator found several bodies or the raw read did not return eOk.
// Otherwise the caller gets exactly one body.
OdModelerGeometryPtr createModelerFromStream(OdStreamBuf* stream, bool standardSave) {
  if (const OdRxClass* creatorClass = getModelerGeometryCreator()) {
    // An instance made for this one read and released on return.
    const OdModelerGeometryCreatorPtr creator =
        OdModelerGeometryCreator::castChecked(creatorClass->createInstance().get());
    OdArray<OdModelerGeometryPtr> bodies;
    creator->readModelers(bodies, stream, standardSave);
    // The function can return only one body, so two or more count as a failure and the first is
    // not picked. One body is returned as it is; with none, control falls through to the raw read
    // below.
    if (bodies.length() >= 2)
      return OdModelerGeometryPtr();
    if (bodies.length() == 1)
      return bodies[0];
  }
  // Reached when there is no creator or when it read no body.
  const OdModelerGeometryPtr raw = OdDummyModelerGeometry::createObject();
  // A body whose read failed is dropped here, so a half-read one never reaches the caller.
  if (raw->in(stream, nullptr, standardSave) != eOk)
    return OdModelerGeometryPtr();
  return raw;
}

// Decides by the creator service whether to queue or to deliver, and does not load the module
// itself. False is returned only when a creator is registered but the tools service is not.
bool modelerToolsAttach(OdUInt32 count, const OdUInt32* values) {
  if (lookUpService(kCreatorService).isNull()) {
    const std::lock_guard<std::mutex> lock(g_pendingLock);
    // With {4} waiting, attaching {7, 9} leaves {4, 7, 9}. A null pointer adds nothing, whatever
    // the count, and the call still returns true.
    if (values)
      g_pendingTools.insert(g_pendingTools.end(), values, values + count);
    return true;
  }
  const OdModelerToolsPtr tools = newTools();
  if (tools.isNull())
    return false;
  tools->attach(count, values);
  return true;
}

bool modelerToolsDetach(OdUInt32 count, const OdUInt32* values) {
  {
    // The waiting list is emptied whole, whichever values are named. The inner block releases the
    // lock before the tools are created and called.
    const std::lock_guard<std::mutex> lock(g_pendingLock);
    g_pendingTools.clear();
  }
  // Without a tools service the result is false, even though waiting values may just have been
  // dropped.
  const OdModelerToolsPtr tools = newTools();
  if (tools.isNull())
    return false;
  tools->detach(count, values);
  return true;
}

bool modelerToolsQueryA() {
  const OdModelerToolsPtr tools = newTools();
  // The null test comes first and short-circuits, so queryA is never called without an object.
  // False can mean no tools or a no from the tools.
  return !tools.isNull() && tools->queryA();
}

bool modelerToolsQueryB() {
  const OdModelerToolsPtr tools = newTools();
  return !tools.isNull() && tools->queryB();
}

// Copies under the lock and keeps the order, so the caller may walk the result while other threads
// attach or detach. Changing the copy does not change the waiting list.
OdArray<OdUInt32> modelerToolsPending() {
  const std::lock_guard<std::mutex> lock(g_pendingLock);
  OdArray<OdUInt32> pending;
  for (const OdUInt32 value : g_pendingTools)
    pending.append(value);
  return pending;
}

// ---------------------------------------------------------------------------------------------
// Registration

void oddbRegisterModelerGeometryClasses() {
  // OdModelerGeometry goes first because it is the base of the raw body class registered after it.
  OdModelerGeometry::rxInit();
  OdModelerGeometryCreator::rxInit();
  OdDummyModelerGeometry::rxInit();
  OdModelerTools::rxInit();
  OdModelerGeometryOnDemand::rxInit();
}

void oddbUnregisterModelerGeometryClasses() {
  // The exact reverse of the registration order, so a derived class is gone before its base. A
  // class added above belongs here too, at the mirrored place.
  OdModelerGeometryOnDemand::rxUninit();
  OdModelerTools::rxUninit();
  OdDummyModelerGeometry::rxUninit();
  OdModelerGeometryCreator::rxUninit();
  OdModelerGeometry::rxUninit();
}
