#pragma once
// OdGiXformImpl: the transform node. The matrix is classified once when it is set:
//   kind 0 the identity: the node bypasses itself;
//   kind 1 a similarity (rotation, mirror, uniform scale): circles stay circles, arcs arcs;
//   kinds 2-4 any other affine matrix (2 orthogonal axes, 3 skewed, 4 degenerate): circles and
//     arcs become elliptical arcs;
//   kind 5 a pure translation: handed to an OdGiTranslationXform companion.
// A projective matrix (bottom row other than 0 0 0 1) samples circles, arcs and elliptical arcs
// into polylines first; everything else is carried point by point and vector by vector.
//
// What the node hands on (points, normals, face lists, attribute arrays, curves) lives in its
// scratch members: valid during the call to the destination only. A node is not reentrant.
//
// OdGiTranslationXformImpl: the companion that adds a vector to every point.

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "graphics/vectorise/xform/OdGiXform.h"
#include "runtime/containers/OdArray.h"

#include <memory>
#include <vector>

class OdGeCircArc3d;
class OdGeEllipArc3d;
class OdGeNurbCurve3d;

class OdGiXformImpl : public OdGiConveyorNodeImpl<OdGiXformImpl, OdGiXform>,
                      public OdGiConveyorGeometry {
public:
  enum Kind : OdInt32 {
    kIdentity = 0,
    kSimilarity = 1,
    kOrthogonal = 2,
    kSkewed = 3,
    kDegenerate = 4,
    kTranslation = 5,
  };

  OdGiXformImpl();
  ~OdGiXformImpl() override;

  // Creates and hands out a counted node (OdRxObjectImpl); the pseudo-constructor of the class.
  static OdRxObjectPtr pseudoConstructor();

  void setTransform(const OdGeMatrix3d& transform) override;
  OdGeMatrix3d transform() const override { return m_matrix; }
  void setFlattenZ(bool flattenZ) override { m_flattenZ = flattenZ; }
  bool flattenZ() const override { return m_flattenZ; }

  Kind kind() const { return Kind(m_kind); }
  bool isMirror() const { return m_mirror; }
  bool isProjective() const { return m_projective; }
  // The companion made for a pure translation; null before the first one.
  OdGiXformOptimizer* optimizer() const { return m_pOptimizer.get(); }
  // The destination for kind 0, the companion's geometry for kind 5, else the node itself.
  OdGiConveyorGeometry& inputGeometry();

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
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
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
  OdUInt32 boundBlockSupport() const override;
  bool boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                      const OdGeBoundBlock3d* block) override;
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

private:
  OdGePoint3d carry(const OdGePoint3d& point) const;
  OdGeVector3d carryDirection(const OdGeVector3d& vector) const;
  // The matrix image of a normal, normalised; null when it is zero-length.
  const OdGeVector3d* carryNormal(const OdGeVector3d* normal);
  // The matrix image of an extrusion; null when it is zero-length.
  const OdGeVector3d* carryExtrusion(const OdGeVector3d* extrusion);
  // The points into m_points, flattened to z = 0 when asked (affine matrices only).
  const OdGePoint3d* carryPoints(OdInt32 count, const OdGePoint3d* points, bool flatten);
  // Face normals (one per face with a positive count) into m_faceNormals; OdError 28 when a loop
  // runs past the face list.
  const OdGiFaceData* carryShellFaceData(OdInt32 faceListSize, const OdInt32* faceList,
                                         const OdGiFaceData* faceData);
  const OdGiVertexData* carryVertexData(OdInt32 numVertices, const OdGiVertexData* vertexData);
  // The face list with every loop turned the other way into m_faceList, and the edge arrays
  // reversed per loop into the scratch edge arrays (when edge data is given).
  const OdInt32* mirrorFaceList(OdInt32 faceListSize, const OdInt32* faceList,
                                const OdGiEdgeData* edgeData, const OdGiEdgeData** mirroredEdges);
  // Projective matrices: the curve sampled at π/16 steps, drawn through this node.
  void drawSampled(const OdGeEllipArc3d& curve, double from, double to, bool closed,
                   const OdGeVector3d* normal, const OdGeVector3d* extrusion);
  OdGeCircArc3d& tempCircArc();
  OdGeEllipArc3d& tempEllipArc();
  OdGeNurbCurve3d& tempNurbCurve();

  OdGeMatrix3d m_matrix;
  double m_scale = 1.0;
  OdInt32 m_kind = kIdentity;
  bool m_mirror = false;
  bool m_projective = false;
  bool m_diagonal = true;
  bool m_flattenZ = false;

  // Grows only; carryPoints uses its first points.
  std::vector<OdGePoint3d> m_points;
  OdArray<OdGeVector3d> m_faceNormals;
  OdArray<OdGeVector3d> m_vertexNormals;
  OdArray<OdInt32> m_faceList;
  OdArray<OdUInt8> m_edgeVisibility;
  OdArray<OdGsMarker> m_edgeMarkers;
  OdArray<OdDbStub*> m_edgeLinetypes;
  OdArray<OdDbStub*> m_edgeLayers;
  OdArray<OdCmPackedColor> m_edgeTrueColors;
  OdArray<OdUInt16> m_edgeColors;
  OdGeVector3d m_extrusion;
  OdGeVector3d m_normal;
  OdGiEdgeData m_edgeData;
  OdGiFaceData m_faceData;
  OdGiVertexData m_vertexData;

  OdGiXformOptimizerPtr m_pOptimizer;
  OdInt32 m_optimizerKind = kIdentity;

  std::unique_ptr<OdGeCircArc3d> m_pCircArc;
  std::unique_ptr<OdGeEllipArc3d> m_pEllipArc;
  std::unique_ptr<OdGeNurbCurve3d> m_pNurbCurve;
};

class OdGiTranslationXformImpl
    : public OdGiConveyorNodeImpl<OdGiTranslationXformImpl, OdGiTranslationXform>,
      public OdGiConveyorGeometry {
public:
  OdGiTranslationXformImpl();
  ~OdGiTranslationXformImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  // Attached, the input and output are the owner's.
  void addSourceNode(OdGiConveyorOutput& sourceNode) override;
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override;
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  OdGiConveyorGeometry& destGeometry() const override;
  // Standing alone: its own geometry while enabled, else the destination.
  OdGiConveyorGeometry& inputGeometry();

  void setTransform(const OdGeMatrix3d& transform) override;
  OdGeMatrix3d transform() const override;
  void attach(OdGiXformImpl* owner) override;
  OdGiConveyorGeometry* optimizedGeometry() override;
  void setTranslation(const OdGeVector3d& translation) override;
  bool setOffset(const OdGeVector3d& offset) override;
  const OdGeVector3d& translation() const override { return m_translation; }
  const OdGeVector3d& offset() const override { return m_translation; }
  bool isEnabled() const { return m_enabled; }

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
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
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
  OdUInt32 boundBlockSupport() const override;
  bool boundBlockProc(OdUInt32 character, const OdGePoint3d& origin,
                      const OdGeBoundBlock3d* block) override;
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

private:
  // The geometry primitives are handed to: the node's own destination (the owner's, taken by
  // optimizedGeometry, while attached).
  OdGiConveyorGeometry& target() const { return *m_pDestGeom; }
  const OdGePoint3d* moved(OdInt32 count, const OdGePoint3d* points);
  OdGePoint3d moved(const OdGePoint3d& point) const { return point + m_translation; }

  bool m_enabled = false;
  OdGeVector3d m_translation;
  OdGiXformImpl* m_pOwner = nullptr;
  OdArray<OdGePoint3d> m_points;
  std::unique_ptr<OdGeEllipArc3d> m_pEllipArc;
  std::unique_ptr<OdGeNurbCurve3d> m_pNurbCurve;
};
