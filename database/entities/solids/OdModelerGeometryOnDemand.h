#pragma once
// The two modeler geometries that work without a modeler: the raw-data keeper and the wrapper
// that loads a real modeler on demand.

#include "database/entities/solids/OdModelerGeometry.h"
#include "runtime/streams/MemoryStreamImpl.h"

// Keeps the bytes of one body exactly as they were read (SAT text up to the end of its input,
// SAB binary up to its end marker) and writes them back when the wanted form matches.
class OdDummyModelerGeometry : public OdModelerGeometry {
  OD_RX_DECLARE_CLASS(OdDummyModelerGeometry);

public:
  // With a null stream only reports the held format word. Otherwise the held bytes are replaced:
  // fewer than 15 bytes hold nothing (word 0); "ACIS BinaryFile" starts SAB data, read up to its
  // end marker (OdError 83 when the input ends before it), anything else SAT text read to the
  // end, its version parsed from the first 15 bytes.
  OdResult in(OdStreamBuf* stream, AcisFormatWord* format = nullptr,
              bool standardSave = true) override;
  // The held bytes when the wanted form is 0 or the held one (the version is not looked at);
  // nothing otherwise. Always 0.
  OdResult out(OdStreamBuf* stream, AcisFormatWord wanted, bool standardSave = true) override;
  // Releases the object; "Not implemented yet".
  virtual OdResult dummyOperationA(OdModelerWord word, OdRxObjectPtr object);

  // 0xFFFFFFFF before the first read.
  AcisFormatWord heldFormat() const noexcept { return m_format; }

protected:
  OdDummyModelerGeometry() = default;

  AcisFormatWord m_format = 0xFFFFFFFFu;
  OdMemoryStreamImpl<OdStaticRxObject<OdStreamBuf>> m_data;
};
using OdDummyModelerGeometryPtr = OdSmartPtr<OdDummyModelerGeometry>;

// The raw-data keeper of an entity's body: every operation but reading and writing the held
// bytes first obtains a real modeler geometry from the creator service and puts it into the
// owner's slot (which releases the wrapper); without a creator it answers the default.
class OdModelerGeometryOnDemand : public OdDummyModelerGeometry {
  OD_RX_DECLARE_CLASS(OdModelerGeometryOnDemand);

public:
  // A wrapper through the class descriptor that replaces itself in `ownerSlot` (may be null);
  // standard-save flag true.
  static OdModelerGeometryPtr createForOwner(OdModelerGeometryPtr* ownerSlot);
  // The owner gives its slot up: a later real geometry is no longer put there.
  void detachOwner(const OdModelerGeometryPtr* ownerSlot) noexcept;

  // As the raw keeper; SAB data without its end marker goes to a real modeler, which reads the
  // stream again (83 without one).
  OdResult in(OdStreamBuf* stream, AcisFormatWord* format = nullptr,
              bool standardSave = true) override;
  // The held bytes when the flag is the one read with and the wanted form and version are 0 or
  // the held ones; otherwise the real modeler converts (the held bytes as the raw keeper writes
  // them without one).
  OdResult out(OdStreamBuf* stream, AcisFormatWord wanted, bool standardSave = true) override;
  // Obtains the real geometry (into the owner's slot) and releases it.
  virtual void loadRealModeler();

  bool brep(OdBrBrep& brep) override;
  OdResult setSubentPath(OdBrEntity& entity, const OdDbSubentityPath& path) override;
  bool setFacetResolution(double resolution) override;
  bool worldDraw(OdGiCommonDraw* draw, OdUInt32 geometryFlags,
                 const OdUInt32* isolineCounts) override;
  bool drawSilhouettes(OdGiViewportDraw* draw) override;
  bool explode(OdDbEntityPtrArray& entities) override;
  bool getTransformation(OdGeMatrix3d& transform) override;
  void transformBy(const OdGeMatrix3d& transform) override;
  void createBox(double xLength, double yLength, double zLength) override;
  void createFrustum(double height, double xRadius, double yRadius, double topXRadius) override;
  void createSphere(double radius) override;
  void createTorus(double majorRadius, double minorRadius) override;
  void createWedge(double xLength, double yLength, double zLength) override;
  OdResult modelerOperationA(OdModelerWord word1, double value1, double value2,
                             OdModelerWord word2) override;
  OdResult modelerOperationB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             double value, OdModelerWord word4) override;
  void clearColorAttributes() override;
  void clearMaterialAttributes() override;
  void clearMaterialMapperAttributes() override;
  bool hasTrueColorAttributes() override;
  OdResult getPlane(OdGePlane& plane) override;
  bool setMmPerUnit(double mmPerUnit) override;
  bool getMmPerUnit(double& mmPerUnit) override;
  OdUInt32 bodyKind() override;
  OdResult modelerOperationC(OdModelerWord word1, OdModelerGeometryPtr body,
                             OdModelerWord word2) override;
  OdResult modelerOperationD(OdModelerWord word, OdModelerGeometryPtr body) override;
  OdResult regionOperationA(OdModelerWord word) override;
  OdResult getPerimeter(double& perimeter) override;
  OdResult regionOperationB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                            OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                            OdModelerWord word7, OdModelerWord word8, OdModelerWord word9,
                            OdModelerWord word10, OdModelerWord word11, OdModelerWord word12,
                            OdModelerWord word13) override;
  OdResult clearBody() override;
  OdResult modelerOperationE(OdModelerWord word1, OdModelerWord word2, double value,
                             OdModelerWord word3) override;
  OdResult modelerOperationF(OdModelerWord word) override;
  OdResult solidOperationA(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                           OdModelerWord word4) override;
  OdResult solidOperationB(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                           OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                           OdModelerWord word7, OdModelerWord word8) override;
  OdResult solidOperationC(OdModelerWord word1, OdModelerWord word2) override;
  OdResult solidOperationD(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3) override;
  OdResult solidOperationE(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3) override;
  OdResult solidOperationF() override;
  OdResult solidOperationG(double value) override;
  OdResult solidOperationH(OdModelerWord word) override;
  OdResult modelerOperationG(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             OdModelerWord word4) override;
  OdResult modelerOperationH(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             OdModelerWord word4, OdModelerWord word5) override;
  OdResult solidOperationI(double value1, OdModelerWord word, double value2,
                           double value3) override;
  OdResult modelerOperationI(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             double value1, double value2, OdModelerWord word4,
                             OdModelerWord word5) override;
  OdResult modelerOperationJ(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             OdModelerWord word4) override;
  OdResult reservedOperationA(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                              OdModelerWord word4, OdModelerWord word5) override;
  OdResult reservedOperationB(OdModelerWord word1, OdModelerWord word2) override;
  OdResult reservedOperationC(OdModelerWord word1, OdModelerWord word2) override;
  OdResult reservedOperationD(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                              OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                              OdModelerWord word7) override;
  OdResult reservedOperationE(OdModelerWord word1, OdModelerWord word2) override;
  OdResult reservedOperationF(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                              OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                              OdModelerWord word7) override;
  OdResult modelerOperationK(OdModelerWord word) override;
  OdResult surfaceOperationA(OdModelerWord word) override;
  OdResult surfaceOperationB(double value, OdModelerWord word1, OdModelerWord word2) override;
  OdResult regionOperationC(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                            OdModelerWord word4, OdModelerWord word5, OdModelerWord word6) override;
  OdResult regionOperationD(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                            OdModelerWord word4, OdModelerWord word5) override;
  OdResult createSubentityEntity(const OdDbSubentityId& subentity, OdDbEntityPtr& entity) override;
  OdResult modelerOperationL(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             double value) override;
  OdResult modelerOperationM(OdModelerWord word) override;
  OdResult modelerOperationN(OdModelerWord word, double value) override;
  OdResult modelerOperationO(OdModelerWord word, double value) override;
  OdResult modelerOperationP(OdModelerWord word1, OdModelerWord word2) override;
  OdResult getSubentPathsAtGsMarker(OdDb::SubentType type, OdGsMarker marker,
                                    const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                                    OdDbSubentityPathArray& paths,
                                    const OdDbObjectIdArray* entityPath) override;
  OdResult getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                    OdGsMarkerArray& markers) override;
  OdModelerWordPair modelerQueryA(OdModelerWord word) override;
  OdUInt32 modelerQueryB(OdModelerWord word) override;
  bool getEdgeCurves(OdGeCurve3dSharedPtrArray& curves) override;
  OdResult reservedOperationG(OdModelerWord word) override;
  OdUInt32 reservedQueryA() override;
  OdResult setSubentColor(const OdDbSubentityId& subentity, const OdCmColor& color) override;
  OdResult getSubentColor(const OdDbSubentityId& subentity, OdCmColor& color) override;
  OdResult setSubentMaterial(const OdDbSubentityId& subentity, OdDbObjectId materialId) override;
  OdResult getSubentMaterial(const OdDbSubentityId& subentity, OdUInt64& materialHandle) override;
  OdResult setSubentMaterialMapper(const OdDbSubentityId& subentity, const OdGeMatrix3d& transform,
                                   const OdUInt8* projection, const OdUInt8* tiling,
                                   const OdUInt8* autoTransform) override;
  OdResult getSubentMaterialMapper(const OdDbSubentityId& subentity, OdGeMatrix3d& transform,
                                   OdUInt8& projection, OdUInt8& tiling,
                                   OdUInt8& autoTransform) override;
  OdResult modelerOperationQ(OdModelerWord word1, OdModelerWord word2, double value1,
                             double value2) override;
  OdResult modelerOperationR(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             OdModelerWord word4) override;
  OdResult modelerOperationS(OdModelerWord word1, OdModelerWord word2) override;
  OdResult modelerOperationT(OdModelerWord word1, OdRxObjectPtr object,
                             OdModelerWord word2) override;
  OdResult surfaceOperationC(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             OdModelerWord word4) override;
  OdResult surfaceOperationD(OdRxObjectPtr object, OdModelerWord word1, OdModelerWord word2,
                             OdModelerWord word3) override;
  OdResult modelerOperationU(OdModelerWord word, double value1, double value2) override;
  OdResult modelerOperationV(OdModelerWord word1, OdModelerWord word2) override;
  OdResult setFacesDoubleSided(OdModelerWord flag) override;
  OdResult surfaceOperationE(OdModelerWord word) override;
  OdResult getNurbSurfaceData(int& degreeInU, int& degreeInV, bool& rational, int& controlPointsInU,
                              int& controlPointsInV, OdGePoint3dArray& controlPoints,
                              OdGeDoubleArray& weights, OdGeKnotVector& knotsInU,
                              OdGeKnotVector& knotsInV) override;
  OdResult nurbSurfaceOperationA(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                 OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                                 OdModelerWord word7, OdModelerWord word8,
                                 OdModelerWord word9) override;
  OdResult nurbSurfaceQueryA(int& count) override;
  OdResult nurbSurfaceQueryB(int& count) override;
  OdResult nurbSurfaceQueryC(int& count) override;
  OdResult nurbSurfaceQueryD(int& count) override;
  OdResult getUKnots(OdGeKnotVector& knots) override;
  OdResult getVKnots(OdGeKnotVector& knots) override;
  OdResult nurbSurfaceQueryE(int& degree) override;
  OdResult nurbSurfaceQueryF(int& degree) override;
  OdResult nurbSurfaceQueryG(bool& closed) override;
  OdResult nurbSurfaceQueryH(bool& closed) override;
  OdResult isPeriodicInU(bool& periodic) override;
  OdResult isPeriodicInV(bool& periodic) override;
  OdResult getPeriodInU(double& period) override;
  OdResult getPeriodInV(double& period) override;
  OdResult nurbSurfaceOperationB(double value1, double value2, OdModelerWord word1,
                                 OdModelerWord word2, OdModelerWord word3) override;
  OdResult nurbSurfaceOperationC(double value1, double value2, OdModelerWord word1,
                                 OdModelerWord word2, OdModelerWord word3, OdModelerWord word4,
                                 OdModelerWord word5, OdModelerWord word6) override;
  OdResult nurbSurfaceOperationD(double value1, double value2, OdModelerWord word1,
                                 OdModelerWord word2, OdModelerWord word3) override;
  OdResult nurbSurfaceOperationE(double value1, double value2, OdModelerWord word) override;
  OdResult nurbSurfaceQueryI(bool& closed) override;
  OdResult nurbSurfaceOperationF(OdModelerWord word1, OdModelerWord word2,
                                 OdModelerWord word3) override;
  OdResult nurbSurfaceOperationG(OdModelerWord word1, OdModelerWord word2) override;
  OdResult nurbSurfaceOperationH(double value1, double value2, OdModelerWord word) override;
  OdResult nurbSurfaceOperationI(OdModelerWord word) override;
  OdResult nurbSurfaceOperationJ(OdModelerWord word) override;
  OdResult nurbSurfaceOperationK(double value, OdModelerWord word) override;
  OdResult nurbSurfaceOperationL(double value, OdModelerWord word) override;
  OdResult nurbSurfaceOperationM(double value, OdModelerWord word) override;
  OdResult nurbSurfaceOperationN(double value, OdModelerWord word1, OdModelerWord word2) override;
  OdResult nurbSurfaceOperationO(double value, OdModelerWord word1, OdModelerWord word2) override;
  OdResult nurbSurfaceOperationP(OdModelerWord word) override;
  OdResult nurbSurfaceOperationQ(OdModelerWord word) override;
  OdResult nurbSurfaceOperationR(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                 OdModelerWord word4, OdModelerWord word5) override;
  OdResult nurbSurfaceOperationS(double value1, double value2, OdModelerWord word1,
                                 OdModelerWord word2, OdModelerWord word3) override;
  OdResult nurbSurfaceOperationT(OdModelerWord word1, OdModelerWord word2,
                                 OdModelerWord word3) override;
  OdResult getControlPoints(int& countInU, int& countInV, OdGePoint3dArray& points) override;
  OdResult nurbSurfaceOperationU(OdModelerWord word1, OdModelerWord word2,
                                 OdModelerWord word3) override;
  OdResult getControlPointAt(int indexInU, int indexInV, OdGePoint3d& point, double& weight,
                             bool& flag) override;
  OdResult nurbSurfaceOperationV(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                                 double value) override;
  OdResult setBodyColor(const OdCmColor& color) override;
  OdResult setBodyMaterial(OdDbObjectId materialId) override;
  OdResult setBodyMaterialMapper(const OdGeMatrix3d& transform, const OdUInt8* projection,
                                 const OdUInt8* tiling, const OdUInt8* autoTransform) override;
  OdResult modelerOperationW(OdModelerWord word1, OdModelerWord word2, OdModelerWord word3,
                             OdModelerWord word4, OdModelerWord word5, OdModelerWord word6,
                             OdModelerWord word7, OdModelerWord word8) override;
  // After a draw that found a modeler which could not read the held bytes: that nothing of them
  // was drawn. (After a draw through a real geometry the owner holds that one.)
  OdString lastDrawLoss() const override;

protected:
  OdModelerGeometryOnDemand() = default;

private:
  // The real geometry read from the held bytes, put into the owner's slot; null without a
  // creator or a body. Once it is in the slot this wrapper may be gone.
  OdModelerGeometryPtr realModeler();
  // An operation's answer: the real geometry's, else the default of the interface.
  template <typename Result, typename... Parameters, typename... Arguments>
  Result answer(Result (OdModelerGeometry::*operation)(Parameters...), Arguments&&... arguments);

  OdModelerGeometryPtr* m_pOwner = nullptr;
  bool m_standardSave = true;
  // The last draw found a modeler that could not read the held bytes.
  bool m_unreadable = false;
};
