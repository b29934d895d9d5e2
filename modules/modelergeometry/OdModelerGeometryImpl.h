#pragma once
// The real modeler geometry: OdModelerGeometryNRImpl owns one ACIS file (one body) and carries out
// the body's operations on it and through the brep handles; OdModelerGeometryImpl adds the brep
// renderer (drawing, silhouettes, the render cache and the facet resolution). Exceptions of the
// ACIS and brep layers never leave an operation: a result code becomes 144, a bool false.

#include "database/entities/solids/OdModelerGeometry.h"
#include "modeler/br/OdBrBrep.h"

#include <memory>

namespace ACIS {
class File;
}
class OdBrepRendererImpl;
class OdRxModule;

class OdModelerGeometryNRImpl : public OdModelerGeometry {
  OD_RX_DECLARE_CLASS(OdModelerGeometryNRImpl);

public:
  OdModelerGeometryNRImpl();
  ~OdModelerGeometryNRImpl() override;
  OdModelerGeometryNRImpl(const OdModelerGeometryNRImpl&) = delete;
  OdModelerGeometryNRImpl& operator=(const OdModelerGeometryNRImpl&) = delete;

  OdResult in(OdStreamBuf* stream, AcisFormatWord* format = nullptr,
              bool standardSave = true) override;
  OdResult out(OdStreamBuf* stream, AcisFormatWord wanted, bool standardSave = true) override;
  bool brep(OdBrBrep& brep) override;
  OdResult setSubentPath(OdBrEntity& entity, const OdDbSubentityPath& path) override;
  // Single-face bodies (regions, bodies), curve entities and points, transformed by the body's
  // transformation; false without a file.
  bool explode(OdDbEntityPtrArray& entities) override;
  bool getTransformation(OdGeMatrix3d& transform) override;
  void transformBy(const OdGeMatrix3d& transform) override;
  void createBox(double xLength, double yLength, double zLength) override;
  void createFrustum(double height, double xRadius, double yRadius, double topXRadius) override;
  void createSphere(double radius) override;
  void createTorus(double majorRadius, double minorRadius) override;
  void createWedge(double xLength, double yLength, double zLength) override;
  void clearColorAttributes() override;
  void clearMaterialAttributes() override;
  void clearMaterialMapperAttributes() override;
  bool hasTrueColorAttributes() override;
  OdResult getPlane(OdGePlane& plane) override;
  bool setMmPerUnit(double mmPerUnit) override;
  bool getMmPerUnit(double& mmPerUnit) override;
  OdUInt32 bodyKind() override;
  OdResult getPerimeter(double& perimeter) override;
  OdResult clearBody() override;
  OdResult createSubentityEntity(const OdDbSubentityId& subentity, OdDbEntityPtr& entity) override;
  OdResult getSubentPathsAtGsMarker(OdDb::SubentType type, OdGsMarker marker,
                                    const OdGePoint3d& pickPoint, const OdGeMatrix3d& viewTransform,
                                    OdDbSubentityPathArray& paths,
                                    const OdDbObjectIdArray* entityPath) override;
  OdResult getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                    OdGsMarkerArray& markers) override;
  bool getEdgeCurves(OdGeCurve3dSharedPtrArray& curves) override;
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
  OdResult setFacesDoubleSided(OdModelerWord flag) override;
  OdResult getNurbSurfaceData(int& degreeInU, int& degreeInV, bool& rational, int& controlPointsInU,
                              int& controlPointsInV, OdGePoint3dArray& controlPoints,
                              OdGeDoubleArray& weights, OdGeKnotVector& knotsInU,
                              OdGeKnotVector& knotsInV) override;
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
  OdResult nurbSurfaceQueryI(bool& closed) override;
  OdResult getControlPoints(int& countInU, int& countInV, OdGePoint3dArray& points) override;
  // OdError 28 for an index pair outside the control points (either index negative included).
  OdResult getControlPointAt(int indexInU, int indexInV, OdGePoint3d& point, double& weight,
                             bool& flag) override;

  OdResult setBodyColor(const OdCmColor& color) override;
  OdResult setBodyMaterial(OdDbObjectId materialId) override;
  OdResult setBodyMaterialMapper(const OdGeMatrix3d& transform, const OdUInt8* projection,
                                 const OdUInt8* tiling, const OdUInt8* autoTransform) override;

  // The operations both classes add, in this order.
  virtual void clearCache();
  virtual bool isNull() const;
  // Adopts the file (null empties the geometry); the old one is destroyed.
  virtual void setFile(ACIS::File* file);
  virtual void enableRenderCache();
  virtual void disableRenderCache(bool free);
  virtual bool isRenderCacheEnabled() const;

  ACIS::File* file() const { return m_pFile.get(); }

private:
  std::unique_ptr<ACIS::File> m_pFile;
};

class OdModelerGeometryImpl : public OdModelerGeometryNRImpl {
  OD_RX_DECLARE_CLASS(OdModelerGeometryImpl);

public:
  OdModelerGeometryImpl();
  ~OdModelerGeometryImpl() override;

  // With the module's facet flag set: a resolution r in [0.01, 10] sets the module's normal
  // tolerance to 12.342 - 8.8289 log10(r) degrees for every geometry.
  bool setFacetResolution(double resolution) override;
  bool worldDraw(OdGiCommonDraw* draw, OdUInt32 geometryFlags,
                 const OdUInt32* isolineCounts) override;
  bool drawSilhouettes(OdGiViewportDraw* draw) override;
  // The damaged topology the renderer's last draw left out.
  OdString lastDrawLoss() const override;
  void transformBy(const OdGeMatrix3d& transform) override;

  void clearCache() override;
  void enableRenderCache() override;
  void disableRenderCache(bool free) override;
  bool isRenderCacheEnabled() const override;

  // The normal tolerance of a facet resolution; false outside [0.01, 10].
  static bool normalToleranceOfResolution(double resolution, double& degrees);

private:
  // Binds the embedded brep and hands it to the renderer when it is unbound; false without one.
  bool prepareRenderer();

  std::unique_ptr<OdBrepRendererImpl> m_pRenderer;
  OdBrBrep m_brep;
  OdRxModule* m_pModule = nullptr;
};
