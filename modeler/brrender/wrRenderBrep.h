#pragma once
// The two face renderers of the brep renderer: shaded triangle shells, one per face, that fill
// the render cache on the way (wrRenderBrep), and isolines clipped to the faces (wrDrawBrep). A
// face whose tessellation fails draws nothing and the walk goes on with the next face.

#include "runtime/OdTypes.h"

#include "modeler/brrender/wrMesh.h"
#include "modeler/brrender/wrRenderParams.h"

#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/text/OdString.h"

class OdBrBrep;
class OdBrFace;
class OdGiCommonDraw;
class wrEdgeTable;
class wrFaceTable;
class wrFaceLoops;
class wrMeshVertices;
class wrRenderCache;
class wrSurface;

class wrBaseRender {
public:
  virtual ~wrBaseRender() = default;
};

class wrRenderBrep : public wrBaseRender {
public:
  // Creates a cache in the slot when it holds none; no slot: no cache.
  wrRenderBrep(const wrRenderParams& params, wrRenderCache** cacheSlot);

  // True when the cache answered (and was drawn when there is a context); resets an invalid one.
  bool useCache(const OdBrBrep& brep, OdGiCommonDraw* draw);
  // Draws (or, without a context, only caches) every face. A cache the walk did not finish is
  // emptied, so that the next draw tessellates again. Faces whose loops, and shells whose face
  // chains, circle short of their start (damaged topology) are drawn no further; damageReport
  // says so.
  void draw(const OdBrBrep& brep, OdGiCommonDraw* draw);
  // What the last draw left out of damaged topology, in words for the user; empty when it met
  // none.
  OdString damageReport() const;

  // Loops, repair, seams and graph of a face; true when it has loops to mesh or nothing at all.
  bool prepareFace(wrFaceLoops& loops, const OdBrFace& face, const wrEdgeTable& edgeTable,
                   wrEdgePool& edgePool, wrNodePool& nodePool);
  // min((0.001·d)², 1e-7), d the diagonal of the loops' extents.
  static double faceDeviation(wrFaceLoops& loops);
  // The outer loop (first loop marked 2) and the holes (marked 1) through the tessellator.
  static void triangulatePlanarFace(wrFaceLoops& loops, wrTriangleList& triangles,
                                    wrEdgePool& edgePool);
  // Makes the triangles on both sides of a seam neighbours through both copies of its edge.
  static void linkSplitEdges(const wrTriangleList& triangles);
  void outputFace(OdGiCommonDraw* draw, wrTriangleList& triangles, const OdBrFace& face,
                  wrSurface& surface, wrMeshVertices& sharedVertices, wrRenderCache* cache,
                  OdInt32 marker, double deviation);
  // Exchanges the outer and hole marks when the largest loop is not marked outer; true then.
  static bool checkPlanarOuterLoop(wrFaceLoops& loops);

private:
  // One face of the walk; false when it failed.
  void drawFace(const OdBrFace& face, OdUInt32 index, OdGiCommonDraw* draw, wrFaceTable& faces,
                wrEdgeTable& edgeTable, wrMeshVertices& vertices, wrEdgePool& edgePool,
                wrNodePool& nodePool, wrRenderCache* cache);

  wrRenderParams m_params;
  wrRenderCache** m_cacheSlot;
  OdGeLineSeg2d m_workSegment;
  // Faces of the current draw left out because their loops could not be walked, and whether a
  // chain of complexes, shells or faces circled short of its start.
  OdUInt32 m_cutFaces = 0;
  bool m_chainCut = false;
};

class wrDrawBrep : public wrBaseRender {
public:
  wrDrawBrep(OdInt32 uCount, OdInt32 vCount, bool surfaceIsolines, bool paramFlag);

  // Nothing without a context.
  void draw(const OdBrBrep& brep, OdGiCommonDraw* draw);
  void buildIsolineLoops(wrFaceLoops& loops, wrSurface& surface, const OdBrFace& face,
                         OdGiCommonDraw* draw, bool skipIsolines);
  void drawFaceIsolines(wrFaceLoops& loops, wrSurface& surface, bool noU, bool noV,
                        OdGiCommonDraw* draw);
  // The loops as segments, a collinear run along u or v as one; each with its loop's number.
  static void boundarySegments(const wrFaceLoops& loops, OdGeLineSeg2dArray& segments,
                               OdGeIntArray& segmentLoops);
  // Keeps the strokes whose ends lie within 0.01 of the surface's envelope.
  static void dropStrokesOutsideEnvelope(OdGeLineSeg2dArray& strokes, const wrSurface& surface,
                                         int k);

  OdInt32 m_uCount;
  OdInt32 m_vCount;
  bool m_surfaceIsolines;
  bool m_paramFlag;

private:
  OdGeNurbCurve2d m_workCurve;
};
