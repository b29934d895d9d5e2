#pragma once
// OdGiGeometrySimplifier: the conveyor geometry that turns every primitive into the few a device
// draws: polylines and polygons given as points, and triangles. Circles, arcs, elliptical arcs
// and NURBS curves are sampled by a chordal deviation (kind 0 for circles and arcs, 1 for other
// curves); extruded polylines become meshes and extruded polygons closed shells; shells and
// meshes become triangles, edges and silhouettes; lightweight polylines runs, quadrilaterals and
// strips; text and shapes come back as glyphs through the drawing context, glyph outlines as
// shells, images as a white frame. Devices and the nodes that record or measure derive from it
// and override the outputs (polylineOut, polygonOut, triangleOut ...); each output has a working
// default.
//
// The simplifier is not an OdRxObject: its owner holds it. It belongs to one thread.

#include "geometry/values/OdGeDoubleArray.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGePoint3dArray.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/containers/OdArray.h"

#include <memory>

class OdGeCircArc2d;
class OdGeExtents3d;
class OdGeCircArc3d;
class OdGeEllipArc3d;
class OdGeLine2d;
class OdGeLineSeg2d;
class OdGePoint2d;
class OdGiConveyorContext;
class OdGiDeviation;
class OdGiSubEntityTraits;

class OdGiGeometrySimplifier : public OdGiConveyorGeometry {
public:
  OdGiGeometrySimplifier();
  ~OdGiGeometrySimplifier() override;
  OdGiGeometrySimplifier(const OdGiGeometrySimplifier&) = delete;
  OdGiGeometrySimplifier& operator=(const OdGiGeometrySimplifier&) = delete;

  // Binds the vectoriser that feeds the device: its traits, and the render mode of its view (0
  // without one). Null unbinds.
  virtual void setDrawContext(OdGiConveyorContext* drawContext);
  OdGiConveyorContext* drawContext() const { return m_pDrawCtx; }
  OdGiSubEntityTraits* traits() const { return m_pTraits; }
  OdInt32 renderMode() const { return m_renderMode; }

  // Shares the array (at least five values, index = deviation kind) and drops a deviation
  // object.
  void setDeviation(const OdGeDoubleArray& deviations);
  // The object answers every deviation query while it is set (not owned; null drops it).
  void setDeviation(const OdGiDeviation* deviation) { m_pDeviation = deviation; }
  // The object's answer, else the array's element; OdError 28 for a kind beyond the array.
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const;
  // The selection marker of the polyline polylineOut is drawing (-1 outside polylineProc).
  OdGsMarker currentBaseSubEntMarker() const { return m_baseSubEntMarker; }
  // 1 while the glyphs of typeface text are drawn back into the simplifier.
  OdUInt8 drawingText() const { return m_drawingText; }

  // Scratch curves, made on first use and kept.
  OdGeLineSeg2d& tempLineSeg2d();
  OdGeLineSeg2d& tempLineSeg2d(int index);
  OdGeLine2d& tempLine2d(int index);
  OdGeCircArc2d& tempCircArc2d();
  OdGeCircArc3d& tempCircArc3d();
  OdGeEllipArc3d& tempEllipArc3d();

  // Lightweight polylines: thin runs as polylines, wide segments as filled quadrilaterals and
  // strips with mitred joints, thickness as boxes and meshes.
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
  // Faces (two triangles per cell) and wires; smooth vertex normals in render modes 4 and 6.
  void meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                const OdGiVertexData* vertexData) override;
  // Faces (triangles), wires and silhouettes by fillMode. OdError 28 for a face list that runs
  // past its end or names a vertex outside the vertex list.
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
  // The glyphs come back through the drawing context's text drawing; typeface glyphs filled by
  // its textFillMode. In render mode 0 with quick text on, a box instead.
  void textProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                const OdGeVector3d* extrusion) override;
  // In render mode 0 with quick text on: the unfilled box of the extents (measured when none
  // are given); otherwise textProc.
  void textProcEx(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                  const OdChar* text, OdInt32 length, bool raw, const OdGiTextStyle* style,
                  const OdGeVector3d* extrusion, const OdGeExtents3d* extents) override;
  void shapeProc(const OdGePoint3d& position, const OdGeVector3d& u, const OdGeVector3d& v,
                 int shapeNumber, const OdGiTextStyle* style,
                 const OdGeVector3d* extrusion) override;
  // The white filled frame of the image between imageTextureBegin and imageTextureEnd; nothing
  // (and no hook) for a null image or one without pixels.
  void rasterImageProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override;
  void metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                    const OdGiMetafile* metafile, bool dcAligned, bool allowClipping) override;
  void setExtentsProc(const OdGePoint3d* points, bool transform) override;
  // The outline flattened (Bezier pieces by the deviation of kind 1) and split where it crosses
  // itself, then drawn as a shell.
  void ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                       const OdInt32* faceList, const OdUInt8* pointTypes,
                       const OdGiFaceData* faceData) override;

  virtual bool simplifierQueryA(OdUInt32 word1, OdUInt32 word2, OdUInt32 word3, OdUInt32 word4);
  // Whether lightweight polylines keep their arcs: bit 0x200 of the flags.
  virtual bool keepArcsOfPlines(OdUInt32 flags) const;
  // Gathers the indexed vertices of the current vertex list and calls the point form; OdError
  // 28 for an index outside it.
  virtual void polylineOut(OdInt32 numPoints, const OdInt32* vertexIndices);
  // The final output of every polyline; nothing in the base.
  virtual void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList);
  // Three or more points: a one-face shell; fewer: a polyline. Reached again from that shell's
  // own faces it draws nothing: a device overrides this or triangleOut.
  virtual void polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                          const OdGeVector3d* normal = nullptr);
  // The edges of a mesh: with edge data edge by edge, else as outlines of its cells or its rows
  // and columns.
  virtual void generateMeshWires(OdInt32 numRows, OdInt32 numColumns, const OdGiEdgeData* edgeData,
                                 const OdGiFaceData* faceData);
  virtual void generateMeshFaces(OdInt32 numRows, OdInt32 numColumns, const OdGiFaceData* faceData);
  // One cell (i,j), (i,j+1), (i+1,j), (i+1,j+1) as the triangles (a, b, c) and (d, c, b).
  virtual void meshFaceOut(const OdInt32* faceList, const OdGeVector3d* normal);
  virtual void generateShellWires(OdInt32 faceListSize, const OdInt32* faceList,
                                  const OdGiEdgeData* edgeData, const OdGiFaceData* faceData);
  virtual void generateShellFaces(OdInt32 faceListSize, const OdInt32* faceList,
                                  const OdGiEdgeData* edgeData, const OdGiFaceData* faceData);
  // One face with its holes (its part of the face list) as triangles: a triangle as it is, a
  // convex quadrilateral split along a diagonal, anything else through the tessellator.
  virtual void shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                            const OdGeVector3d* normal);
  // One triangle of the current vertex list, through polygonOut.
  virtual void triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal);
  // Faces for filling: each with its face data as traits, whole, or as triangles when it has
  // holes or more vertices than the limit.
  virtual void splitShellIntoFaces(OdInt32 faceListSize, const OdInt32* faceList,
                                   const OdGiFaceData* faceData, OdInt32 vertexLimit);
  // A face (its count, then its vertex indices) through the point form; the running numbers
  // (one per vertex, or -1) are for overriding devices.
  virtual void polygonOut(const OdInt32* faceList, const OdInt32* runningNumbers,
                          const OdGeVector3d* normal);
  // Hooks around the frame of an image; nothing in the base.
  virtual void imageTextureBegin(const OdGePoint3d& origin, const OdGeVector3d& u,
                                 const OdGeVector3d& v, const OdGiRasterImage* image,
                                 bool transparency, double brightness, double contrast,
                                 double fade);
  virtual void imageTextureEnd();

  // The vertices the indexed outputs refer to.
  void setVertexData(OdInt32 numVertices, const OdGePoint3d* vertexList,
                     const OdGiVertexData* vertexData = nullptr);
  // Whether closed shapes are filled (faces), outlined (edges) and drawn with an outline in the
  // primary colour over a fill in the secondary one (contour fill), from the fill type, the draw
  // flags and the render mode.
  bool fillMode(bool& drawEdges, bool& contourFill) const;
  bool fillMode(bool& drawEdges) const;
  bool fillMode() const;
  // Sets the traits of face n (marker first; false for an invisible face) and tells the draw
  // context; answers whether it is drawn. True without face data or traits.
  bool applyFaceTraits(const OdGiFaceData* faceData, OdInt32 faceIndex);
  // The same for edge n.
  bool applyEdgeTraits(const OdGiEdgeData* edgeData, OdInt32 edgeIndex);

protected:
  // Whether a closed curve is filled: fill type 1 and render mode 0 or 2, or draw flag 0x8000.
  bool fillsClosedCurves() const;
  // Draws sampled arc points by the arc type: open, sector (the centre appended) or chord.
  void arcPointsOut(OdGiArcType arcType, const OdGePoint3d& center, OdGePoint3dArray& points,
                    const OdGeVector3d* normal, const OdGeVector3d* extrusion);
  // Whether the draw context asks to stop.
  bool regenAborted() const;
  // The traits of the draw context, fetched again.
  void refreshTraits();
  // The points of the indexed vertices into the point buffer; OdError 28 for a bad index.
  void gatherPoints(OdInt32 numPoints, const OdInt32* vertexIndices);
  // The triangles of a face with holes in its plane, each handed to onTriangle(three indices).
  template <typename OnTriangle>
  void tessellateFace(OdInt32 faceListSize, const OdInt32* faceList,
                      const OdGeVector3d& projectionNormal, OnTriangle&& onTriangle);

  OdGiConveyorContext* m_pDrawCtx = nullptr;
  OdGiSubEntityTraits* m_pTraits = nullptr;
  OdGsMarker m_baseSubEntMarker = -1;
  OdUInt8 m_drawingText = 0;
  OdInt32 m_numVertices = 0;
  const OdGePoint3d* m_pVertices = nullptr;
  const OdGiVertexData* m_pVertexData = nullptr;
  OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>> m_points2d;
  OdGePoint3dArray m_points;
  const OdGiDeviation* m_pDeviation = nullptr;
  OdGeDoubleArray m_deviations;
  OdInt32 m_renderMode = 0;

private:
  struct PlineDrawer;
  friend struct PlineDrawer;

  std::unique_ptr<OdGeLineSeg2d> m_pLineSeg2d;
  std::unique_ptr<OdGeLineSeg2d> m_pLineSegs2d[2];
  std::unique_ptr<OdGeLine2d> m_pLines2d[4];
  std::unique_ptr<OdGeCircArc2d> m_pCircArc2d;
  std::unique_ptr<OdGeCircArc3d> m_pCircArc3d;
  std::unique_ptr<OdGeEllipArc3d> m_pEllipArc3d;
  // Set while the base polygonOut draws its one-face shell.
  bool m_inBasePolygonOut = false;
  // The flattened contours of the glyph outline being drawn.
  OdGePoint3dArray m_glyphPoints;
};

// Saves the lineweight, fill type and fill plane of the traits and sets others for the
// duration of a primitive (text, shapes, wide polylines); restores them when asked and when it
// goes. Each change is announced through the draw context's onTraitsModified.
class OdGiFillTraitsSaver {
public:
  OdGiFillTraitsSaver(OdGiConveyorContext* drawContext, OdGiSubEntityTraits* traits,
                      OdDb::LineWeight lineWeight, OdGiFillType fillType);
  ~OdGiFillTraitsSaver();
  OdGiFillTraitsSaver(const OdGiFillTraitsSaver&) = delete;
  OdGiFillTraitsSaver& operator=(const OdGiFillTraitsSaver&) = delete;

  // Sets what differs (a fill plane compares by presence only); true when anything was set.
  bool set(OdDb::LineWeight lineWeight, OdGiFillType fillType,
           const OdGeVector3d* fillPlane = nullptr);
  bool restore();
  // What was saved.
  OdDb::LineWeight lineWeight() const { return OdDb::LineWeight(m_lineWeight); }
  OdGiFillType fillType() const { return OdGiFillType(m_fillType); }
  const OdGeVector3d* fillPlane() const { return m_pFillPlane; }

private:
  OdInt32 m_lineWeight;
  OdInt32 m_fillType;
  OdGeVector3d m_fillNormal;
  const OdGeVector3d* m_pFillPlane = nullptr;
  OdGiSubEntityTraits* m_pTraits;
  OdGiConveyorContext* m_pDrawCtx;
};
