/*
 * Draws the attached brep in the mode the caller selects, and finds view silhouettes from a
 * tessellation held in a render cache. drawBrep settles on one mode: shells go to wrRenderBrep and
 * isolines to wrDrawBrep, while the two edge modes walk the topology here and draw each edge by
 * its curve kind through the helpers in the unnamed namespace. Shell draws and drawViewSilhouettes
 * share one cache, which this class owns; the enabled flag decides whether shell draws may use it.
 * The brep and the parameter record are only pointed to, so both must stay alive through every
 * draw.
 */
#include "modeler/brrender/OdBrepRendererImpl.h"

#include "modeler/brrender/wrRenderBrep.h"
#include "modeler/brrender/wrRenderCache.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrTraitGuards.h"

#include "modeler/br/OdBrTraverser.h"

#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeInterval.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using CurvePtr = std::unique_ptr<OdGeCurve3d>;

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// The points of the edge's start and end vertex; false when it lacks either.
bool vertexPoints(const OdBrEdge& edge, OdGePoint3d points[2]) {
  // The points are written only after both vertices are found, so on false the caller's array is
  // unchanged.
  OdBrVertex start;
  OdBrVertex end;
  if (!edge.getVertex1(start) || !edge.getVertex2(end))
    return false;
  points[0] = start.getPoint();
  points[1] = end.getPoint();
  return true;
}

void drawVertexPair(OdGiGeometry& geometry, const OdBrEdge& edge) {
  OdGePoint3d points[2];
  if (vertexPoints(edge, points))
    geometry.polyline(2, points, nullptr, -1);
}

// The curve's sample points over its whole interval (approximation 0: the curve's own).
void drawSamples(OdGiGeometry& geometry, const OdGeCurve3d& curve) {
  OdGePoint3dArray points;
  curve.getSamplePoints(nullptr, 0.0, points);
  if (points.length() > 0)
    geometry.polyline(OdInt32(points.length()), points.asArrayPtr(), nullptr, -1);
}

// The curve as an elliptical arc when it is one (a circular arc converted); else null.
std::unique_ptr<OdGeEllipArc3d> ellipseOf(const OdGeCurve3d& curve) {
  // The type test is what makes each downcast valid. The result is a new object, so it does not
  // depend on the curve's lifetime.
  if (curve.type() == kEllipArc3d)
    return std::make_unique<OdGeEllipArc3d>(static_cast<const OdGeEllipArc3d&>(curve));
  if (curve.type() == kCircArc3d)
    return std::make_unique<OdGeEllipArc3d>(static_cast<const OdGeCircArc3d&>(curve));
  return nullptr;
}

// The edge curve rules: the edge's own curve by its kind.
void drawEdgeCurve(OdGiGeometry& geometry, const OdBrEdge& edge) {
  const OdInt32 kind = edge.getCurveType();
  // Kind 23 needs only its two vertices, so it is settled before a curve is requested.
  if (kind == 23) {
    drawVertexPair(geometry, edge);
    return;
  }
  const CurvePtr curve(edge.getCurve());
  if (!curve) {
    // Without a curve, kinds 17 and 44 draw nothing; the other kinds fall back to the straight
    // line between the vertices.
    if (kind != 17 && kind != 44)
      drawVertexPair(geometry, edge);
    return;
  }
  if (kind == 17) {
    if (const auto ellipse = ellipseOf(*curve)) {
      geometry.ellipArc(*ellipse, nullptr, kOdGiArcSimple);
      return;
    }
  } else if (kind == 44 && curve->type() == kNurbCurve3d) {
    geometry.nurbs(static_cast<const OdGeNurbCurve3d&>(*curve));
    return;
  }
  // Kinds 17 and 44 also arrive here when the curve's real type does not fit the kind, so they
  // still come out as a polyline.
  drawSamples(geometry, *curve);
}

// Kind 17 in loop order: circles, three-point arcs and elliptical arcs.
void drawOrientedArc(OdGiGeometry& geometry, const OdBrLoopEdgeTraverser& loopEdges,
                     const OdGePoint3d* ordered) {
  const CurvePtr curve(loopEdges.getOrientedCurve());
  if (!curve)
    return;
  const auto ellipse = ellipseOf(*curve);
  if (!ellipse) {
    drawSamples(geometry, *curve);
    return;
  }
  // A closed curve has no two ends to draw between: it becomes a full circle, or an elliptical arc
  // without end points.
  const bool closed = curve->isClosed();
  if (ellipse->isCircular()) {
    if (closed) {
      geometry.circle(ellipse->center(), ellipse->majorRadius(), ellipse->normal());
      return;
    }
    if (ordered) {
      OdGeInterval interval;
      curve->getInterval(interval);
      const double lower = interval.lowerBound();
      // Bounds 5.5 and 0.5 become 5.5 and 6.783, so the middle is 6.142; the plain mean, 3.0,
      // would lie on the opposite side of the circle. An infinite bound could never be passed by
      // adding turns, hence the finite check.
      double upper = interval.upperBound();
      // Raise the upper bound by whole turns until it is not below the lower one (finite only).
      if (std::isfinite(lower) && std::isfinite(upper))
        while (upper < lower)
          upper += kTwoPi;
      const OdGePoint3d middle = curve->evalPoint((lower + upper) / 2.0);
      geometry.circularArc(ordered[0], middle, ordered[1], kOdGiArcSimple);
    }
    return;
  }
  geometry.ellipArc(*ellipse, closed ? nullptr : ordered, kOdGiArcSimple);
}

} // namespace

OdBrepRendererImpl::~OdBrepRendererImpl() {
  delete m_pCache;
}

// With dropCache false the cache stays in memory. Shell draws then ignore it, but
// drawViewSilhouettes can still use it, and deletes it when it finishes if caching is still off.
void OdBrepRendererImpl::disableCache(bool dropCache) {
  m_cacheEnabled = false;
  if (dropCache) {
    delete m_pCache;
    m_pCache = nullptr;
  }
}

void OdBrepRendererImpl::transformCache(const OdGeMatrix3d& matrix) {
  if (m_pCache)
    m_pCache->transformBy(matrix);
}

bool OdBrepRendererImpl::drawBrep(OdGiCommonDraw* draw, OdUInt32 modeFlags,
                                  const OdInt32* isolineCounts) {
  // Cleared before the early return, so no report is carried over from an earlier draw.
  m_damage = OdString();
  if (modeFlags == 0 || !m_pBrep || m_pBrep->isNull())
    return true;
  const wrRenderParams defaults;
  const wrRenderParams& params = m_pParams ? *m_pParams : defaults;
  // The tests run in order of precedence and each one returns: mode word 10 (2 + 8) draws the
  // ordered edges and not the plain ones.
  if (modeFlags & kDrawShells) {
    // The address of the cache pointer is passed so that the walker can fill in a cache; null
    // keeps it away from any existing one.
    wrRenderBrep shells(params, m_cacheEnabled ? &m_pCache : nullptr);
    shells.draw(*m_pBrep, draw);
    m_damage = shells.damageReport();
    drawEdges(draw, true);
    return true;
  }
  if (modeFlags & (kDrawSurfaceIsolines | kDrawIsolines)) {
    const bool surfaceIsolines = (modeFlags & kDrawSurfaceIsolines) != 0;
    // Both counts start from the context, or 0 without one. The caller's pair replaces them in
    // mode 16 only, so a pair given with mode 1 has no effect.
    const OdInt32 contextCount = draw ? OdInt32(draw->numberOfIsolines()) : 0;
    OdInt32 u = contextCount;
    OdInt32 v = contextCount;
    if (surfaceIsolines && isolineCounts) {
      u = isolineCounts[0];
      v = isolineCounts[1];
    }
    wrDrawBrep isolines(u, v, surfaceIsolines, m_pParams && m_pParams->flagParamB);
    isolines.draw(*m_pBrep, draw);
    return true;
  }
  if (modeFlags & kDrawOrderedEdges) {
    drawOrderedEdges(draw);
    return true;
  }
  if (modeFlags & kDrawEdges) {
    drawEdges(draw, false);
    return true;
  }
  return false;
}

bool OdBrepRendererImpl::drawViewSilhouettes(OdGiViewportDraw* viewportDraw) {
  const wrRenderParams defaults;
  const wrRenderParams& params = m_pParams ? *m_pParams : defaults;
  // No cache, or one a draw left empty (aborted) or made with other parameters: tessellate.
  if (!m_pCache || m_pCache->empty() || !m_pCache->isValidFor(params)) {
    if (!m_pBrep || m_pBrep->isNull())
      return false;
    // The cache pointer is passed even with caching disabled, because the search below reads its
    // triangles from there. The null context makes this pass tessellate without drawing.
    wrRenderBrep shells(params, &m_pCache);
    shells.draw(*m_pBrep, nullptr);
  }
  if (!m_pCache)
    return false;
  // A null viewport still gets the cache prepared, and counts as success.
  if (viewportDraw) {
    const OdGeVector3d view = viewportDraw->viewport().viewDir();
    OdGiGeometry& geometry = viewportDraw->baseGeometry();
    OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
    const AutoModelTransform transform(m_pCache->transform, &geometry);
    OdArray<OdInt32> faceList;
    for (wrRenderCacheElement& element : *m_pCache) {
      element.computeFaceNormals();
      element.faceList(faceList);
      const OdUInt32 triangles = element.triangleCount();
      // The indexing below needs three neighbour entries per triangle, one for each side; an
      // element with any other count is skipped.
      if (element.neighbours.size() != 3 * triangles)
        continue;
      // A planar face's one normal stands for every triangle.
      const auto normalOf = [&](OdUInt32 t) -> const OdGeVector3d& {
        return element.faceNormals[element.faceNormals.length() == 1 ? 0 : t];
      };
      if (element.faceNormals.length() != 1 && element.faceNormals.length() != triangles)
        continue;
      for (OdUInt32 t = 0; t < triangles; ++t) {
        for (OdUInt32 i = 0; i < 3; ++i) {
          if (element.visibilityAt(3 * t + i) != 2)
            continue;
          // Neighbours are one-based, with 0 for none: side 2 of triangle 4 reads entry 14, and a
          // 7 there means triangle 6.
          const OdUInt32 n = element.neighbours.at(3 * t + i);
          if (n == 0 || n > triangles)
            continue;
          if (!wrIsSilhouette(view, normalOf(t), normalOf(n - 1)))
            continue;
          // The face list holds four entries per triangle, with the corners in the last three.
          // Side 2 of triangle 2 joins entries 11 and 9, the remainder wrapping back to the first
          // corner.
          const OdGePoint3d ends[2] = {
              element.vertices[OdUInt32(faceList[4 * t + 1 + i])],
              element.vertices[OdUInt32(faceList[4 * t + 1 + (i + 1) % 3])]};
          const AutoTrueColor color(element.color, traits);
          traits.setSelectionMarker(element.marker);
          geometry.polyline(2, ends, nullptr, -1);
        }
      }
    }
  }
  if (!m_cacheEnabled) {
    delete m_pCache;
    m_pCache = nullptr;
  }
  return true;
}

void OdBrepRendererImpl::drawEdges(OdGiCommonDraw* draw, bool freeOnly) const {
  if (!draw)
    return;
  OdGiGeometry& geometry = draw->baseGeometry();
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  const AutoModelTransform transform(*m_pBrep, &geometry);
  OdBrBrepEdgeTraverser edges;
  if (edges.setBrep(*m_pBrep) != eOk)
    return;
  // k also advances over skipped edges, so an edge has the same marker in both uses: edge 2 gets
  // 14.
  for (OdInt32 k = 0; !edges.done(); edges.next(), ++k) {
    const OdBrEdge edge = edges.getEdge();
    if (freeOnly) {
      // Edges that bound a face are the shells'.
      OdBrEdgeLoopTraverser loops;
      // Only this status marks an edge as free; any other result, success or failure, leaves it
      // out.
      if (loops.setEdge(edge) != brErrTopologyUnsuited)
        continue;
    }
    const AutoTrueColor color(edge, traits);
    traits.setSelectionMarker(edgeMarker(k));
    drawEdgeCurve(geometry, edge);
  }
}

void OdBrepRendererImpl::drawOrderedEdges(OdGiCommonDraw* draw) const {
  if (!draw)
    return;
  OdGiGeometry& geometry = draw->baseGeometry();
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  const AutoModelTransform transform(*m_pBrep, &geometry);
  // Collected in the order drawEdges counts in, so that an edge's position here yields the same
  // marker in both modes.
  std::vector<OdBrEdge> allEdges;
  OdBrBrepEdgeTraverser edges;
  if (edges.setBrep(*m_pBrep) == eOk)
    for (; !edges.done(); edges.next())
      allEdges.push_back(edges.getEdge());

  OdBrBrepFaceTraverser faces;
  if (faces.setBrep(*m_pBrep) != eOk)
    return;
  // An edge used by several loops is drawn once for each. A face or loop whose traverser fails is
  // skipped without ending the walk.
  for (; !faces.done(); faces.next()) {
    OdBrFaceLoopTraverser loops;
    if (loops.setFace(faces.getFace()) != eOk)
      continue;
    for (; !loops.done(); loops.next()) {
      OdBrLoopEdgeTraverser loopEdges;
      if (loopEdges.setLoop(loops.getLoop()) != eOk)
        continue;
      for (; !loopEdges.done(); loopEdges.next()) {
        const OdBrEdge edge = loopEdges.getEdge();
        for (std::size_t k = 0; k < allEdges.size(); ++k) {
          if (allEdges[k].isEqualTo(edge)) {
            traits.setSelectionMarker(edgeMarker(OdInt32(k)));
            break;
          }
        }
        const AutoTrueColor color(edge, traits);
        const OdInt32 kind = edge.getCurveType();
        OdGePoint3d ordered[2];
        const bool hasPoints = vertexPoints(edge, ordered);
        // When the loop runs against the edge the points are swapped, so ordered[0] is where the
        // loop enters the edge.
        if (hasPoints && !loopEdges.getEdgeOrientToLoop())
          std::swap(ordered[0], ordered[1]);
        if (kind == 17) {
          drawOrientedArc(geometry, loopEdges, hasPoints ? ordered : nullptr);
        } else if (kind == 23) {
          if (hasPoints)
            geometry.polyline(2, ordered, nullptr, -1);
        } else if (kind == 44) {
          const CurvePtr curve(loopEdges.getOrientedCurve());
          if (curve && curve->type() == kNurbCurve3d)
            geometry.nurbs(static_cast<const OdGeNurbCurve3d&>(*curve));
          else if (curve)
            drawSamples(geometry, *curve);
        } else {
          const CurvePtr curve(edge.getCurve());
          if (curve)
            drawSamples(geometry, *curve);
          else
            drawVertexPair(geometry, edge);
        }
      }
    }
  }
}
