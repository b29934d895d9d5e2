#pragma once
// The body of solid-model data behind every solid, body, region and surface entity: one body of
// ACIS data with the operations the entities need. The interface gives every operation its
// default answer, which the raw-data keepers below and a real modeler answer for whatever they do
// not carry out: "Not implemented yet" (3) for operations with a result code, false, 0 or nothing.
//
// OdDummyModelerGeometry keeps the bytes of one body as they were read and can only hand them back;
// OdModelerGeometryOnDemand keeps them too and puts a real modeler geometry in its owner's place
// the first time anything else is asked of it (through the service "OdModelerGeometryCreator",
// whose module "ModelerGeometry" is loaded on first use). Without one every operation answers its
// default and the bytes are written back unchanged.

#include "database/core/OdDbObjectId.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbSubentityPath.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SharedPtr.h"
#include "runtime/objects/SmartPtr.h"

class OdBrBrep;
class OdBrEntity;
class OdCmColor;
class OdGeKnotVector;
class OdGeMatrix3d;
class OdGePlane;
class OdGePoint3d;
class OdGiCommonDraw;
class OdGiViewportDraw;
class OdRxModule;
class OdStreamBuf;

// The form and version of ACIS data: the top byte is the form (kAcisSat text, kAcisSab binary, 0
// any), the low 24 bits the ACIS version written in the data's header (0 any; kAcisVersionUnknown
// when a SAT header's number did not parse).
using AcisFormatWord = OdUInt32;
constexpr AcisFormatWord kAcisSat = 0x01000000u;
constexpr AcisFormatWord kAcisSab = 0x02000000u;
constexpr AcisFormatWord kAcisFormMask = 0xFF000000u;
constexpr AcisFormatWord kAcisVersionMask = 0x00FFFFFFu;
constexpr AcisFormatWord kAcisVersionUnknown = 0x00FFFFFFu;

// A value handed through a modeler operation whose meaning no implementation here reads (a
// pointer, an integer or an enumerator), pointer-wide.
using OdModelerWord = OdIntPtr;
// The two-word answer of modelerQueryA.
struct OdModelerWordPair {
  OdModelerWord first = 0;
  OdModelerWord second = 0;
};

// A part of a modeler body: 1 face, 2 edge, 3 vertex, with its 1-based index. Its selection
// marker is 4 x index + type.
struct OdDbSubentityId {
  OdDb::SubentType m_type = OdDb::kNullSubentType;
  OdInt32 m_index = 0;
};

using OdGeCurve3dSharedPtrArray = OdArray<OdSharedPtr<OdGeCurve3d>>;

class OdModelerGeometry;
using OdModelerGeometryPtr = OdSmartPtr<OdModelerGeometry>;

class OdModelerGeometry : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdModelerGeometry);

public:
  // Reads one body from the stream; with a null stream only reports the held format word. The
  // standard-save flag travels with every read and write of the data.
  virtual OdResult in(OdStreamBuf* stream, AcisFormatWord* format = nullptr,
                      bool standardSave = true) = 0;
  // Writes the body in the wanted form and version (0: as held, or as the writer chooses).
  virtual OdResult out(OdStreamBuf* stream, AcisFormatWord wanted, bool standardSave = true) = 0;

  // The operations in their fixed order; the bodies here are the defaults.
  virtual bool brep(OdBrBrep& brep);
  virtual OdResult setSubentPath(OdBrEntity& entity, const OdDbSubentityPath& path);
  virtual bool setFacetResolution(double resolution);
  virtual bool worldDraw(OdGiCommonDraw* draw, OdUInt32 geometryFlags,
                         const OdUInt32* isolineCounts);
  virtual bool drawSilhouettes(OdGiViewportDraw* draw);
  virtual bool explode(OdDbEntityPtrArray& entities);
  virtual bool getTransformation(OdGeMatrix3d& transform);
  virtual void transformBy(const OdGeMatrix3d& transform);
  virtual void createBox(double xLength, double yLength, double zLength);
  virtual void createFrustum(double height, double xRadius, double yRadius, double topXRadius);
  virtual void createSphere(double radius);
  virtual void createTorus(double majorRadius, double minorRadius);
  virtual void createWedge(double xLength, double yLength, double zLength);
  virtual OdResult modelerOperationA(OdModelerWord word1, double value1, double value2,
                                     OdModelerWord word2);
  virtual OdResult modelerOperationB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     double value, OdModelerWord word4);
  virtual void clearColorAttributes();
  virtual void clearMaterialAttributes();
  virtual void clearMaterialMapperAttributes();
  virtual bool hasTrueColorAttributes();
  virtual OdResult getPlane(OdGePlane& plane);
  virtual bool setMmPerUnit(double mmPerUnit);
  virtual bool getMmPerUnit(double& mmPerUnit);
  virtual OdUInt32 bodyKind();
  virtual OdResult modelerOperationC(OdModelerWord word1, OdModelerGeometryPtr body,
                                     OdModelerWord word2);
  virtual OdResult modelerOperationD(OdModelerWord word, OdModelerGeometryPtr body);
  virtual OdResult regionOperationA(OdModelerWord word);
  virtual OdResult getPerimeter(double& perimeter);
  virtual OdResult regionOperationB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                    OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                                    OdModelerWord word7, OdModelerWord word8, OdModelerWord word9,
                                    OdModelerWord word10, OdModelerWord word11,
                                    OdModelerWord word12, OdModelerWord word13);
  virtual OdResult clearBody();
  virtual OdResult modelerOperationE(OdModelerWord word1, OdModelerWord word2, double value,
                                     OdModelerWord word3);
  virtual OdResult modelerOperationF(OdModelerWord word);
  virtual OdResult solidOperationA(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                   OdModelerWord word4);
  virtual OdResult solidOperationB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                   OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                                   OdModelerWord word7, OdModelerWord word8);
  virtual OdResult solidOperationC(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult solidOperationD(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3);
  virtual OdResult solidOperationE(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3);
  virtual OdResult solidOperationF();
  virtual OdResult solidOperationG(double value);
  virtual OdResult solidOperationH(OdModelerWord word);
  virtual OdResult modelerOperationG(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     OdModelerWord word4);
  virtual OdResult modelerOperationH(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     OdModelerWord word4, OdModelerWord word5);
  virtual OdResult solidOperationI(double value1, OdModelerWord word, double value2, double value3);
  virtual OdResult modelerOperationI(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     double value1, double value2, OdModelerWord word4,
                                     OdModelerWord word5);
  virtual OdResult modelerOperationJ(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     OdModelerWord word4);
  virtual OdResult reservedOperationA(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                      OdModelerWord word4, OdModelerWord word5);
  virtual OdResult reservedOperationB(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult reservedOperationC(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult reservedOperationD(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                      OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                                      OdModelerWord word7);
  virtual OdResult reservedOperationE(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult reservedOperationF(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                      OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                                      OdModelerWord word7);
  virtual OdResult modelerOperationK(OdModelerWord word);
  virtual OdResult surfaceOperationA(OdModelerWord word);
  virtual OdResult surfaceOperationB(double value, OdModelerWord word1, OdModelerWord word2);
  virtual OdResult regionOperationC(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                    OdModelerWord word4, OdModelerWord word5, OdModelerWord word6);
  virtual OdResult regionOperationD(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                    OdModelerWord word4, OdModelerWord word5);
  virtual OdResult createSubentityEntity(const OdDbSubentityId& subentity, OdDbEntityPtr& entity);
  virtual OdResult modelerOperationL(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     double value);
  virtual OdResult modelerOperationM(OdModelerWord word);
  virtual OdResult modelerOperationN(OdModelerWord word, double value);
  virtual OdResult modelerOperationO(OdModelerWord word, double value);
  virtual OdResult modelerOperationP(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult getSubentPathsAtGsMarker(OdDb::SubentType type, OdGsMarker marker,
                                            const OdGePoint3d& pickPoint,
                                            const OdGeMatrix3d& viewTransform,
                                            OdDbSubentityPathArray& paths,
                                            const OdDbObjectIdArray* entityPath);
  virtual OdResult getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                            OdGsMarkerArray& markers);
  virtual OdModelerWordPair modelerQueryA(OdModelerWord word);
  virtual OdUInt32 modelerQueryB(OdModelerWord word);
  virtual bool getEdgeCurves(OdGeCurve3dSharedPtrArray& curves);
  virtual OdResult reservedOperationG(OdModelerWord word);
  virtual OdUInt32 reservedQueryA();
  virtual OdResult setSubentColor(const OdDbSubentityId& subentity, const OdCmColor& color);
  virtual OdResult getSubentColor(const OdDbSubentityId& subentity, OdCmColor& color);
  virtual OdResult setSubentMaterial(const OdDbSubentityId& subentity, OdDbObjectId materialId);
  virtual OdResult getSubentMaterial(const OdDbSubentityId& subentity, OdUInt64& materialHandle);
  virtual OdResult setSubentMaterialMapper(const OdDbSubentityId& subentity,
                                           const OdGeMatrix3d& transform, const OdUInt8* projection,
                                           const OdUInt8* tiling, const OdUInt8* autoTransform);
  virtual OdResult getSubentMaterialMapper(const OdDbSubentityId& subentity,
                                           OdGeMatrix3d& transform, OdUInt8& projection,
                                           OdUInt8& tiling, OdUInt8& autoTransform);
  virtual OdResult modelerOperationQ(OdModelerWord word1, OdModelerWord word2, double value1,
                                     double value2);
  virtual OdResult modelerOperationR(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     OdModelerWord word4);
  virtual OdResult modelerOperationS(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult modelerOperationT(OdModelerWord word1, OdRxObjectPtr object,
                                     OdModelerWord word2);
  virtual OdResult surfaceOperationC(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     OdModelerWord word4);
  virtual OdResult surfaceOperationD(OdRxObjectPtr object, OdModelerWord word1, OdModelerWord word2,
                                     OdModelerWord word3);
  virtual OdResult modelerOperationU(OdModelerWord word, double value1, double value2);
  virtual OdResult modelerOperationV(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult setFacesDoubleSided(OdModelerWord flag);
  virtual OdResult surfaceOperationE(OdModelerWord word);
  virtual OdResult getNurbSurfaceData(int& degreeInU, int& degreeInV, bool& rational,
                                      int& controlPointsInU, int& controlPointsInV,
                                      OdGePoint3dArray& controlPoints, OdGeDoubleArray& weights,
                                      OdGeKnotVector& knotsInU, OdGeKnotVector& knotsInV);
  virtual OdResult nurbSurfaceOperationA(OdModelerWord word1, OdModelerWord word2,
                                         OdModelerWord word3, OdModelerWord word4,
                                         OdModelerWord word5, OdModelerWord word6,
                                         OdModelerWord word7, OdModelerWord word8,
                                         OdModelerWord word9);
  virtual OdResult nurbSurfaceQueryA(int& count);
  virtual OdResult nurbSurfaceQueryB(int& count);
  virtual OdResult nurbSurfaceQueryC(int& count);
  virtual OdResult nurbSurfaceQueryD(int& count);
  virtual OdResult getUKnots(OdGeKnotVector& knots);
  virtual OdResult getVKnots(OdGeKnotVector& knots);
  virtual OdResult nurbSurfaceQueryE(int& degree);
  virtual OdResult nurbSurfaceQueryF(int& degree);
  virtual OdResult nurbSurfaceQueryG(bool& closed);
  virtual OdResult nurbSurfaceQueryH(bool& closed);
  virtual OdResult isPeriodicInU(bool& periodic);
  virtual OdResult isPeriodicInV(bool& periodic);
  virtual OdResult getPeriodInU(double& period);
  virtual OdResult getPeriodInV(double& period);
  virtual OdResult nurbSurfaceOperationB(double value1, double value2, OdModelerWord word1,
                                         OdModelerWord word2, OdModelerWord word3);
  virtual OdResult nurbSurfaceOperationC(double value1, double value2, OdModelerWord word1,
                                         OdModelerWord word2, OdModelerWord word3,
                                         OdModelerWord word4, OdModelerWord word5,
                                         OdModelerWord word6);
  virtual OdResult nurbSurfaceOperationD(double value1, double value2, OdModelerWord word1,
                                         OdModelerWord word2, OdModelerWord word3);
  virtual OdResult nurbSurfaceOperationE(double value1, double value2, OdModelerWord word);
  virtual OdResult nurbSurfaceQueryI(bool& closed);
  virtual OdResult nurbSurfaceOperationF(OdModelerWord word1, OdModelerWord word2,
                                         OdModelerWord word3);
  virtual OdResult nurbSurfaceOperationG(OdModelerWord word1, OdModelerWord word2);
  virtual OdResult nurbSurfaceOperationH(double value1, double value2, OdModelerWord word);
  virtual OdResult nurbSurfaceOperationI(OdModelerWord word);
  virtual OdResult nurbSurfaceOperationJ(OdModelerWord word);
  virtual OdResult nurbSurfaceOperationK(double value, OdModelerWord word);
  virtual OdResult nurbSurfaceOperationL(double value, OdModelerWord word);
  virtual OdResult nurbSurfaceOperationM(double value, OdModelerWord word);
  virtual OdResult nurbSurfaceOperationN(double value, OdModelerWord word1, OdModelerWord word2);
  virtual OdResult nurbSurfaceOperationO(double value, OdModelerWord word1, OdModelerWord word2);
  virtual OdResult nurbSurfaceOperationP(OdModelerWord word);
  virtual OdResult nurbSurfaceOperationQ(OdModelerWord word);
  virtual OdResult nurbSurfaceOperationR(OdModelerWord word1, OdModelerWord word2,
                                         OdModelerWord word3, OdModelerWord word4,
                                         OdModelerWord word5);
  virtual OdResult nurbSurfaceOperationS(double value1, double value2, OdModelerWord word1,
                                         OdModelerWord word2, OdModelerWord word3);
  virtual OdResult nurbSurfaceOperationT(OdModelerWord word1, OdModelerWord word2,
                                         OdModelerWord word3);
  virtual OdResult getControlPoints(int& countInU, int& countInV, OdGePoint3dArray& points);
  virtual OdResult nurbSurfaceOperationU(OdModelerWord word1, OdModelerWord word2,
                                         OdModelerWord word3);
  virtual OdResult getControlPointAt(int indexInU, int indexInV, OdGePoint3d& point, double& weight,
                                     bool& flag);
  virtual OdResult nurbSurfaceOperationV(OdModelerWord word1, OdModelerWord word2,
                                         OdModelerWord word3, double value);
  virtual OdResult setBodyColor(const OdCmColor& color);
  virtual OdResult setBodyMaterial(OdDbObjectId materialId);
  virtual OdResult setBodyMaterialMapper(const OdGeMatrix3d& transform, const OdUInt8* projection,
                                         const OdUInt8* tiling, const OdUInt8* autoTransform);
  virtual OdResult modelerOperationW(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                     OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                                     OdModelerWord word7, OdModelerWord word8);
  // What the last worldDraw left out (damaged topology, or data that cannot be read), in words for
  // the user; empty when it drew all there is. The entity tells its drawing's host. Empty by
  // default.
  virtual OdString lastDrawLoss() const;
};

// A factory of modeler geometries: the service "OdModelerGeometryCreator" holds the class of the
// modeler module's creator; users create one from it for each request.
class OdModelerGeometryCreator : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdModelerGeometryCreator);

public:
  // Appends one geometry per body read from the stream.
  virtual OdResult readModelers(OdArray<OdModelerGeometryPtr>& modelers, OdStreamBuf* stream,
                                bool standardSave) = 0;
  virtual OdResult writeEntities(const OdDbEntityPtrArray& entities, OdStreamBuf* stream,
                                 AcisFormatWord format, bool standardSave) = 0;
  virtual OdResult writeModelers(const OdArray<OdModelerGeometryPtr>& modelers, OdStreamBuf* stream,
                                 AcisFormatWord format, bool standardSave) = 0;
  virtual OdResult createRegionsFromCurves(const OdDbEntityPtrArray& curves,
                                           OdArray<OdModelerGeometryPtr>& regions) = 0;
  virtual OdModelerGeometryPtr createModeler() = 0;
};
using OdModelerGeometryCreatorPtr = OdSmartPtr<OdModelerGeometryCreator>;

// The optional tools service "OdModelerTools"; no module here provides one.
class OdModelerTools : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdModelerTools);

public:
  virtual void attach(OdUInt32 count, const OdUInt32* values) = 0;
  virtual void detach(OdUInt32 count, const OdUInt32* values) = 0;
  virtual bool queryA() = 0;
  virtual bool queryB() = 0;
};
using OdModelerToolsPtr = OdSmartPtr<OdModelerTools>;

// The class registered as the service "OdModelerGeometryCreator", loading the module
// "ModelerGeometry" when the service is missing; null when neither gives one. Another kind of
// object under the service name: OdError_NotThatKindOfClass.
OdRxClass* getModelerGeometryCreator();
// A new body read from the stream: through a creator when there is one (null when the stream
// holds two or more bodies), else a raw-data body (null when it cannot read the stream; 254
// when its class is not registered).
OdModelerGeometryPtr createModelerFromStream(OdStreamBuf* stream, bool standardSave);

// The hooks of the optional service "OdModelerTools". While the creator service is missing,
// attach keeps the values in a pending list (true); otherwise they go to a tools instance when the
// service exists (false without it). Detach empties the pending list first. The queries answer
// false without the service.
bool modelerToolsAttach(OdUInt32 count, const OdUInt32* values);
bool modelerToolsDetach(OdUInt32 count, const OdUInt32* values);
bool modelerToolsQueryA();
bool modelerToolsQueryB();
// The values attach kept while no creator was registered.
OdArray<OdUInt32> modelerToolsPending();
// The same pair under the global hook's names.
inline bool oddbModelerGlobalHookOn(OdUInt32 count, const OdUInt32* values) {
  return modelerToolsAttach(count, values);
}
inline bool oddbModelerGlobalHookOff(OdUInt32 count, const OdUInt32* values) {
  return modelerToolsDetach(count, values);
}

// The entry of the module "ModelerGeometry" for static module tables; defined by the module's
// library (modules/modelergeometry), which a program links to have real modeler geometry.
OdRxModule* odrxCreateModelerGeometryModule(const OdString& moduleName);

// Registration of the five interface classes (the database module's start and stop): the
// interfaces without a constructor, the two raw-data keepers with one, each with the parent
// OdModelerGeometry. 312 when a class is registered already, 254 on unregistering an absent one.
void oddbRegisterModelerGeometryClasses();
void oddbUnregisterModelerGeometryClasses();
