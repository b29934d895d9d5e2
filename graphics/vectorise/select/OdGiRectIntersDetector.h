#pragma once
// OdGiRectIntersDetector: a filter node in front of a terminal selection node (an OdGiSelector)
// that decides whether primitives meet an axis-aligned rectangle of its input, optionally bounded
// in z. A primitive that surely meets the box is signalled to the destination by an empty
// polyline (no points, marker -1); one that cannot be decided cheaply goes, segment by segment
// or face by face, to an embedded prism intersector that clips it to the box and sends what
// survives to the same destination; one that surely misses produces nothing. Segments are
// classified by the zones of their end points (27 zones, 13 the inside) through a 27 x 27 table.
// With a degenerate rectangle and no limit the node is transparent.

#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/simplifier/OdGiGeometrySimplifier.h"

class OdGiRectIntersDetector : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiRectIntersDetector);

public:
  using Point2dArray = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

  // The first two points are opposite corners, in any order. OdError 28 for fewer than two
  // points; nothing changes then.
  virtual void set(const Point2dArray& corners, bool lowerEnabled, double lowerZ, bool upperEnabled,
                   double upperZ) = 0;
  // The same from two points; OdError 5 for a null pointer.
  virtual void set(const OdGePoint2d* corners, bool lowerEnabled, double lowerZ, bool upperEnabled,
                   double upperZ) = 0;
  // The corners ordered (minimum, maximum) and the flags; a limit is written only when enabled.
  virtual void get(Point2dArray& corners, bool& lowerEnabled, double& lowerZ, bool& upperEnabled,
                   double& upperZ) const = 0;
  virtual void setDeviation(const OdGiDeviation* deviation) = 0;
  virtual void setDeviation(const OdGeDoubleArray& deviations) = 0;
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiRectIntersDetectorPtr = OdSmartPtr<OdGiRectIntersDetector>;

class OdGiRectIntersDetectorImpl
    : public OdGiConveyorNodeImpl<OdGiRectIntersDetectorImpl, OdGiRectIntersDetector>,
      public OdGiGeometrySimplifier {
public:
  // Outcomes of the segment table.
  enum SegmentOutcome : OdInt32 { kMisses = 0, kUndecided = 1, kMeets = 2 };

  // OdError 254 when the prism intersector's class is not registered.
  OdGiRectIntersDetectorImpl();
  ~OdGiRectIntersDetectorImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  void set(const Point2dArray& corners, bool lowerEnabled, double lowerZ, bool upperEnabled,
           double upperZ) override;
  void set(const OdGePoint2d* corners, bool lowerEnabled, double lowerZ, bool upperEnabled,
           double upperZ) override;
  void get(Point2dArray& corners, bool& lowerEnabled, double& lowerZ, bool& upperEnabled,
           double& upperZ) const override;
  void setDeviation(const OdGiDeviation* deviation) override;
  void setDeviation(const OdGeDoubleArray& deviations) override;
  void setDrawContext(OdGiConveyorContext* drawContext) override;
  // The prism intersector's output follows the destination.
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override;

  // A rectangle wider than the point tolerance, or an enabled limit.
  bool isActive() const;
  // The node while active, else the destination.
  OdGiConveyorGeometry& inputGeometry();
  // 9·zx + 3·zy + zz; 13 inside (equal counts as inside).
  OdInt32 zone(const OdGePoint3d& point) const;
  OdInt32 segmentOutcome(OdInt32 fromZone, OdInt32 toZone) const {
    return m_segmentTable[fromZone][toZone];
  }

  // --- primitives ---
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  // The image's frame in pixel coordinates (or its clip boundary), mapped by origin + x·u + y·v.
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;

  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override;
  void shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                    const OdGeVector3d* normal) override;
  void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) override;
  using OdGiGeometrySimplifier::polylineOut;

private:
  void buildSegmentTable();
  void afterSet(bool wasActive);
  OdGiConveyorGeometry& toIntersector() { return m_connector.destGeometry(); }
  bool drawableSelected() const;
  void signalHit();
  // True on a hit (signalled, or the node behind marked the drawable).
  bool polylineTest(OdInt32 count, const OdGePoint3d* points, bool closed);
  bool areaTest(OdInt32 count, const OdGePoint3d* points);
  bool edgeOnAreaTest(OdInt32 count, const OdGePoint3d* points);
  // The rectangle moved along z onto the plane and cut by the enabled limits, in the plane's
  // coordinates (x and y of the mapped points).
  void footprint(const OdGePoint3d& origin, const OdGeVector3d& normal, const OdGeMatrix3d& toPlane,
                 OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>& result) const;

  OdGePoint2d m_min;
  OdGePoint2d m_max;
  double m_lowerZ = 0.0;
  double m_upperZ = 0.0;
  bool m_lowerEnabled = false;
  bool m_upperEnabled = false;
  OdGiOrthoPrismIntersectorPtr m_pIntersector;
  OdGiConveyorConnector m_connector;
  OdInt32 m_segmentTable[27][27];
};

// The overlap of two 2D polygons: 0 none (or either has two points or fewer), 1 a point of P in
// Q or crossing edges (closing edges not tested), 2 the first point of Q inside P.
OdInt32 odgiPolygonsOverlap(const OdGePoint2d* p, OdUInt32 n, const OdGePoint2d* q, OdUInt32 m);
