#pragma once
// A conveyor geometry for tests that keeps a deep copy of every primitive it is given (the
// points, vectors, face lists, attribute arrays, curves, text and image boundaries are lent only
// for the call) and prints the calls as a readable list when an expectation fails. textProcEx,
// ttfPolyDrawProc and the base forms it does not override arrive as the plain primitives they
// call.

#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiMapper.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct OdTestConveyorCall {
  // The primitive's name as in OdGiConveyorGeometry ("polylineProc", "circleProc" ...); the
  // three-point forms of circles and arcs are "circleProc3" and "circularArcProc3".
  std::string name;
  // Points in the order the primitive takes them: vertices, or centre, or the three points, or
  // position / origin / base point.
  std::vector<OdGePoint3d> points;
  std::optional<OdGeVector3d> normal;
  std::optional<OdGeVector3d> extrusion;
  // Start vector of an arc, direction of xlines and rays, u and v of text, shapes and images.
  std::vector<OdGeVector3d> vectors;
  double radius = 0.0;
  double sweep = 0.0;
  OdInt32 arcType = -1;
  OdGsMarker marker = -1;
  OdInt32 rows = 0;
  OdInt32 columns = 0;
  std::vector<OdInt32> faceList;
  // Attribute arrays of shells and meshes, counted from the primitive's own arguments; `arrays`
  // names those given ("edge colors", "face normals", "vertex true colors" ...), in the order of
  // the records' fields.
  std::vector<std::string> arrays;
  std::vector<OdUInt16> edgeColors;
  std::vector<OdUInt32> edgeTrueColors;
  std::vector<const void*> edgeLayers;
  std::vector<const void*> edgeLinetypes;
  std::vector<OdGsMarker> edgeMarkers;
  std::vector<OdUInt8> edgeVisibility;
  std::vector<OdUInt16> faceColors;
  std::vector<OdUInt32> faceTrueColors;
  std::vector<const void*> faceLayers;
  std::vector<OdGsMarker> faceMarkers;
  std::vector<OdGeVector3d> faceNormals;
  std::vector<OdUInt8> faceVisibility;
  std::vector<const void*> faceMaterials;
  std::vector<OdGiMapper> faceMappers;
  std::vector<OdUInt32> faceTransparencies;
  std::vector<OdGeVector3d> vertexNormals;
  std::vector<OdUInt32> vertexTrueColors;
  OdInt32 vertexOrientation = 0;
  bool hasEdgeData = false;
  bool hasFaceData = false;
  bool hasVertexData = false;
  // The text style, raster image or metafile passed (compared by address).
  const void* object = nullptr;
  // NURBS curves: degree, knots and weights (the control points are the points), periodic flag.
  OdInt32 degree = 0;
  std::vector<double> knots;
  std::vector<double> weights;
  bool periodic = false;
  // The pixel boundary of an image.
  std::vector<OdGePoint2d> boundary;
  // Images: transparency, brightness, contrast and fade; metafiles: dcAligned and
  // allowClipping (0 or 1).
  std::vector<double> scalars;
  std::optional<OdGeEllipArc3d> ellipArc;
  std::vector<OdGePoint3d> endPoints;
  std::optional<OdGeMatrix3d> transform;
  std::u16string text;
  bool raw = false;
  int shapeNumber = 0;
  OdUInt32 firstSegment = 0;
  OdUInt32 numSegments = 0;
  bool flag = false;
};

std::ostream& operator<<(std::ostream& out, const OdTestConveyorCall& call);

// Whether two calls carry the same arguments: doubles within the tolerance, everything else
// exactly.
bool odTestSameCall(const OdTestConveyorCall& a, const OdTestConveyorCall& b,
                    double tolerance = 0.0);

class OdTestConveyorRecorder : public OdGiConveyorGeometry {
public:
  const std::vector<OdTestConveyorCall>& calls() const { return m_calls; }
  void clear() { m_calls.clear(); }
  // The calls, one per line.
  std::string describe() const;
  // The calls of that name.
  std::vector<OdTestConveyorCall> callsNamed(const std::string& name) const;
  // What boundBlockSupport answers.
  OdUInt32 m_boundBlockSupport = 0;

  void plineProc(const OdGiPolyline& polyline, const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                 OdUInt32 numSegments) override;
  void reservedPrimitiveProc(OdUInt32 word1, OdUInt32 word2, OdUInt32 word3, OdUInt32 word4,
                             OdUInt32 word5) override;
  void polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                    const OdGeVector3d* extrusion, OdGsMarker baseSubEntMarker) override;
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override;
  void xlineProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void rayProc(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override;
  void circleProc(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint,
                  const OdGePoint3d& thirdPoint, const OdGeVector3d* extrusion) override;
  void circleProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                  const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point, const OdGePoint3d& end,
                       OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void circularArcProc(const OdGePoint3d& center, double radius, const OdGeVector3d& normal,
                       const OdGeVector3d& startVector, double sweepAngle, OdGiArcType arcType,
                       const OdGeVector3d* extrusion) override;
  void ellipArcProc(const OdGeEllipArc3d& ellipArc, const OdGePoint3d* endPointOverrides,
                    OdGiArcType arcType, const OdGeVector3d* extrusion) override;
  void nurbsProc(const OdGeNurbCurve3d& nurbsCurve) override;
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void xlineDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void rayDirProc(const OdGePoint3d& point, const OdGeVector3d& direction) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  OdUInt32 boundBlockSupport() const override { return m_boundBlockSupport; }

private:
  OdTestConveyorCall& add(const char* name);

  std::vector<OdTestConveyorCall> m_calls;
};
