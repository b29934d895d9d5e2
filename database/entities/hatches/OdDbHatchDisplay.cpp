// The drawing of a hatch: extents as the loops' polygons, the fill as a shell (or as polygons in
// the fill modes of the drawing context), the pattern dashes as two-point polylines; the cache is
// evaluated again only when a finer pixel size arrives.

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/hatch/OdGeNestedShell.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <vector>

namespace {

// Marks a pixel size that has not been set by an evaluation. It is compared for exact equality, so
// it must be stored unchanged.
constexpr double kNeverEvaluated = 1e10;
// Used when there is no database or no host services to ask for the limit.
constexpr OdUInt32 kDefaultDensityLimit = 100000;
constexpr OdUInt32 kStrokesFlag = 0x2;
constexpr OdUInt32 kFillFlag = 0x10;
// Contains the bit of kFillFlag plus one more.
constexpr OdUInt32 kGradientFlag = 0x18;
constexpr OdUInt32 kBoundaryForClipping = 0x20000;
constexpr OdUInt32 kPushingBoundary = 0x40000;
constexpr OdUInt32 kBoundaryHidesAll = 0x80000;

// The hatch plane in the world: planeToWorld(normal) × translation(0, 0, elevation), each part
// only when it changes something.
OdGeMatrix3d planeMatrix(const OdDbHatchImpl* impl) {
  // Parts that change nothing are skipped, so a hatch in the world plane gets an exact identity
  // and ModelTransform pushes nothing. The elevation is multiplied on the right and thus moves
  // points along the hatch's own Z before the plane is turned.
  OdGeMatrix3d matrix;
  if (!impl->m_normal.isEqualTo(OdGeVector3d::kZAxis))
    matrix = OdGeMatrix3d::planeToWorld(impl->m_normal);
  if (std::fabs(impl->m_elevation) > 1e-10)
    matrix.postMultBy(OdGeMatrix3d::translation(OdGeVector3d(0.0, 0.0, impl->m_elevation)));
  return matrix;
}

// Pushes a model transform that is not the identity, and pops it at the end of the scope.
class ModelTransform {
public:
  ModelTransform(OdGiGeometry& geometry, const OdGeMatrix3d& matrix)
      : m_geometry(geometry), m_pushed(matrix != OdGeMatrix3d::kIdentity) {
    if (m_pushed)
      m_geometry.pushModelTransform(matrix);
  }
  ~ModelTransform() {
    if (m_pushed)
      m_geometry.popModelTransform();
  }
  // A copy would pop the same transform a second time.
  ModelTransform(const ModelTransform&) = delete;
  ModelTransform& operator=(const ModelTransform&) = delete;

private:
  OdGiGeometry& m_geometry;
  bool m_pushed;
};

// Keeps the traits' draw flags and gives them back at the end of the scope.
class SavedDrawFlags {
public:
  // The old flags are read in the initialiser list, before the body overwrites them.
  SavedDrawFlags(OdGiSubEntityTraits& traits, OdUInt32 flags)
      : m_traits(traits), m_saved(traits.drawFlags()) {
    m_traits.setDrawFlags(flags);
  }
  ~SavedDrawFlags() { m_traits.setDrawFlags(m_saved); }
  SavedDrawFlags(const SavedDrawFlags&) = delete;
  SavedDrawFlags& operator=(const SavedDrawFlags&) = delete;

private:
  OdGiSubEntityTraits& m_traits;
  OdUInt32 m_saved;
};

// While a gradient hatch is exploded it is evaluated as a plain solid fill; its gradient cache
// comes back on every way out.
class ExplodeGuard {
public:
  // An inactive guard holds null and does nothing at either end. An active one moves the gradient
  // shell aside, switches the type to 0 and marks the cache invalid, which forces a fresh
  // evaluation as a plain fill.
  ExplodeGuard(OdDbHatchImpl* impl, bool active) : m_impl(active ? impl : nullptr) {
    if (!m_impl)
      return;
    m_geometry = std::move(m_impl->m_cachedGeometry);
    m_pixelSize = m_impl->m_cachedPixelSize;
    m_valid = m_impl->m_cacheValid;
    m_impl->m_hatchObjectType = 0;
    m_impl->m_cacheValid = false;
  }
  ~ExplodeGuard() {
    if (!m_impl)
      return;
    m_impl->m_cachedGeometry = std::move(m_geometry);
    // Type 1 can be restored as a constant because drawHatch activates the guard just for hatches
    // of that type.
    m_impl->m_hatchObjectType = 1;
    m_impl->m_cachedPixelSize = m_pixelSize;
    m_impl->m_cacheValid = m_valid;
  }
  ExplodeGuard(const ExplodeGuard&) = delete;
  ExplodeGuard& operator=(const ExplodeGuard&) = delete;

private:
  OdDbHatchImpl* m_impl;
  SharedOwningPtr<OdDbHatchImpl::FillShell> m_geometry;
  double m_pixelSize = 0.0;
  bool m_valid = false;
};

// Null when the draw has no context or the context no database, which callers must allow for; a
// database object of another class throws.
OdDbDatabase* contextDatabase(const OdGiCommonDraw* draw) {
  OdGiContext* context = draw->context();
  OdRxObject* database = context ? context->database() : nullptr;
  if (!database)
    return nullptr;
  OdDbDatabase* typed = OdDbDatabase::cast(database).get();
  if (!typed)
    throw OdError_NotThatKindOfClass(database->getRxClass(), OdDbDatabase::classDescriptor());
  return typed;
}

// The height stays 0 because the elevation is already in the pushed model transform; adding it
// here would count it twice.
std::vector<OdGePoint3d> inPlane(const OdGePoint2dArray& points) {
  std::vector<OdGePoint3d> placed;
  placed.reserve(points.length());
  for (const OdGePoint2d& point : points)
    placed.emplace_back(point.x, point.y, 0.0);
  return placed;
}

void drawShell(OdGiGeometry& geometry, const OdDbHatchImpl::FillShell& shell) {
  OdGiEdgeData edges;
  edges.setVisibility(shell.edgeVisibility.isEmpty() ? nullptr : shell.edgeVisibility.asArrayPtr());
  OdGiVertexData vertexData;
  // Vertex colours are handed over just when the shell has some; otherwise a null pointer lets the
  // traits' colour apply.
  const bool colored = !shell.vertexColors.isEmpty();
  if (colored)
    vertexData.setTrueColors(shell.vertexColors.asArrayPtr());
  geometry.shell(OdInt32(shell.vertices.length()), shell.vertices.asArrayPtr(),
                 OdInt32(shell.faceList.length()), shell.faceList.asArrayPtr(), &edges, nullptr,
                 colored ? &vertexData : nullptr);
}

// The loops as polygons (fill modes 1 and 2); true when they stand for the triangulated shell.
bool drawPolygonFill(OdGiGeometry& geometry, const OdDbHatchImpl* impl, OdInt32 mode) {
  // In mode 1 the polygons replace the shell, so true is returned; in mode 2 they are drawn as
  // well and false lets the shell follow. False also comes back when no polygons can be built, so
  // the hatch is still filled.
  const double pixelSize = impl->m_cachedPixelSize;
  // A single loop has no islands to cut out, so it is drawn as one polygon without building a
  // nested shell.
  if (impl->m_loops.size() == 1) {
    OdGePoint2dArray points;
    oddbSampleHatchLoop(impl->m_loops.front(), points, pixelSize);
    if (!points.isEmpty()) {
      const std::vector<OdGePoint3d> placed = inPlane(points);
      geometry.polygon(OdInt32(placed.size()), placed.data());
    }
    return mode == 1;
  }
  // All loops are examined before anything is drawn, so giving up here leaves no partial fill
  // behind.
  for (const OdDbHatchImpl::Loop& loop : impl->m_loops) {
    if ((loop.loopType & OdDbHatchImpl::kTextboxLoop) ||
        (impl->m_hatchStyle != 0 && (loop.loopType & OdDbHatchImpl::kExternalLoop)))
      return false;
  }
  OdArray<OdGePoint2dArray> loops;
  OdGeExtents2d extents;
  for (const OdDbHatchImpl::Loop& loop : impl->m_loops) {
    const OdInt32 type = loop.loopType;
    if ((type & (OdDbHatchImpl::kNotClosedLoop | OdDbHatchImpl::kDuplicateLoop)) ||
        ((type & OdDbHatchImpl::kTextIslandLoop) && (type & OdDbHatchImpl::kTextboxLoop)))
      continue;
    OdGePoint2dArray points;
    oddbSampleHatchLoop(loop, points, pixelSize);
    if (points.isEmpty())
      continue;
    for (const OdGePoint2d& point : points)
      extents.addPoint(point);
    loops.append(points);
  }
  if (loops.isEmpty() || !extents.isValidExtents())
    return false;
  OdGePoint3dArray vertices;
  OdGeIntArray faceList;
  // Sampling and merging both scale with the pixel size, so the polygons are as fine as the cached
  // evaluation. A failed build returns false, which brings back the triangulated shell.
  if (!oddbBuildPolygonFill(vertices, loops, OdInt16(impl->m_hatchStyle), faceList,
                            OdGeTol(2e-11 / 3.0, 2.0 * pixelSize)))
    return false;
  geometry.shell(OdInt32(vertices.length()), vertices.asArrayPtr(), OdInt32(faceList.length()),
                 faceList.asArrayPtr());
  return mode == 1;
}

} // namespace

OdUInt32 oddbHatchDensityLimit(OdDbDatabase* database) {
  OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  if (!host)
    return kDefaultDensityLimit;
  const OdInt32 limit = host->getMAXHATCHDENSITY();
  // A negative setting becomes 0; cast directly, -1 would turn into the largest unsigned value and
  // act as no limit.
  return limit < 0 ? 0 : OdUInt32(limit);
}

// Appends to the points without clearing them, edge after edge in stored order. Missing polylines
// and edges are skipped, so the list may stay empty and callers test for that.
void oddbSampleHatchLoop(const OdDbHatchImpl::Loop& loop, OdGePoint2dArray& points,
                         double deviation) {
  if (loop.isPolyline()) {
    if (!loop.polyline)
      return;
    OdGeInterval interval;
    loop.polyline->getInterval(interval);
    loop.polyline->appendSamplePoints(interval.lowerBound(), interval.upperBound(), deviation,
                                      points);
    return;
  }
  for (const auto& edge : loop.edges) {
    if (!edge)
      continue;
    OdGeInterval interval;
    edge->getInterval(interval);
    edge->appendSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, points);
  }
}

bool oddbBuildPolygonFill(OdGePoint3dArray& points, const OdArray<OdGePoint2dArray>& loops,
                          OdInt16 hatchStyle, OdGeIntArray& faceList, const OdGeTol& tolerance) {
  // The result goes into a local list first, so the caller's points are untouched when the build
  // throws.
  OdGePoint2dArray flat;
  try {
    odgeBuildNestedShell(loops, hatchStyle, flat, faceList, tolerance);
  } catch (const OdError&) {
    return false;
  }
  points.clear();
  for (const OdGePoint2d& point : flat)
    points.append(OdGePoint3d(point.x, point.y, 0.0));
  return true;
}

// Serves both the world and the viewport drawing. The order matters: clip boundary, plane
// transform, explode guard, pixel size, evaluation, fill, and last the dashes, which thus lie over
// a background fill.
void OdDbHatchImpl::drawHatch(OdGiCommonDraw* draw, OdGiGeometry& geometry, const OdDbHatch* hatch,
                              bool /*viewport*/) {
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  const OdGeMatrix3d toWorld = planeMatrix(this);

  // The boundary a device asks for to clip with: the box of the loops.
  if (traits.drawFlags() & kBoundaryForClipping) {
    // Runs before the plane transform is pushed, so the boundary carries its own matrix into the
    // hatch plane. Two opposite corners describe the box; an empty box skips this step and the
    // hatch is drawn as usual.
    OdGeExtents2d box;
    loopsExtents(box);
    if (box.isValidExtents()) {
      OdGiClipBoundary boundary;
      boundary.m_vNormal = m_normal;
      boundary.m_ptPoint = OdGePoint3d(0.0, 0.0, m_elevation);
      boundary.m_Points.append(box.minPoint());
      boundary.m_Points.append(box.maxPoint());
      boundary.m_xToClipSpace = toWorld.inverse();
      boundary.m_xInverseBlockRefXForm = OdGeMatrix3d::kIdentity;
      OdGiGeometry& base = draw->baseGeometry();
      try {
        // The extra bit is up just while the boundary is being pushed, and is masked out again so
        // the other flags keep their state.
        traits.setDrawFlags(traits.drawFlags() | kPushingBoundary);
        base.pushClipBoundary(&boundary);
        traits.setDrawFlags(traits.drawFlags() & ~kPushingBoundary);
      } catch (const OdError&) {
        traits.setDrawFlags(traits.drawFlags() & ~kPushingBoundary);
        base.popClipBoundary();
        return;
      }
      base.popClipBoundary();
      // Read after the push, so that a device can set it in response; the hatch then has nothing
      // left to draw.
      if (traits.drawFlags() & kBoundaryHidesAll)
        return;
    }
  }

  const ModelTransform transform(geometry, toWorld);
  // Has to exist before the evaluation and the gradient test below, since both are to see type 0
  // during an explode. It stays in scope until the drawing is done, because its destructor brings
  // the gradient shell back.
  const ExplodeGuard guard(this, m_solidFill && m_hatchObjectType == 1 &&
                                     draw->regenType() == kOdGiRegenForExplode);

  // The pixel size in the hatch plane: a finer one than the cache's evaluates again.
  OdGeMatrix3d modelToWorld;
  // Fetched after the push above, so the scale includes the hatch's own transform. The deviation
  // is measured at a world point and divided by that scale: 0.5 at scale 10 gives 0.05 in hatch
  // units.
  geometry.getModelToWorldTransform(modelToWorld);
  const double modelScale = modelToWorld.scale();
  double pixelSize = draw->deviation(1, OdGePoint3d::kOrigin + m_normal * m_elevation);
  if (modelScale > 0.0)
    pixelSize /= modelScale;
  // With 0.1 cached, 0.05 evaluates again and 0.2 reuses the cache. A size of practically 0 does
  // not displace an earlier one, whereas a cached 0 gives way to any size above the tolerance. The
  // first drawing evaluates in every case.
  bool finer = false;
  if (m_cachedPixelSize == kNeverEvaluated)
    finer = true;
  else if (std::fabs(pixelSize) > 1e-10)
    finer = pixelSize < m_cachedPixelSize || std::fabs(m_cachedPixelSize) <= 1e-10;
  if (finer) {
    // Size, dashes, shell and valid flag are reset together, since they all describe one
    // evaluation.
    m_cachedPixelSize = pixelSize;
    m_segmentStartPoints.clear();
    m_segmentEndPoints.clear();
    m_cachedGeometry = SharedOwningPtr<FillShell>();
    m_cacheValid = false;
  }
  if (!m_cacheValid) {
    OdDbDatabase* database = this->database();
    if (!database)
      database = contextDatabase(draw);
    // The evaluation stands on the left of the condition so that it runs without a database too;
    // just the warning needs one.
    if (evaluateHatch(oddbHatchDensityLimit(database)) == eHatchIsTooDenseIgnoring && database)
      if (OdDbHostAppServices* host = database->appServices())
        host->warning(eHatchIsTooDenseIgnoring, objectId());
  }

  const OdCmColor background = backgroundColor();
  // A pattern hatch with a background colour needs the shell as well. The test below keeps the
  // drawing code from dereferencing a missing one.
  const bool fillRequired = m_solidFill || !background.isNone();
  if (fillRequired && (m_cachedGeometry.isNull() || m_cachedGeometry->faceList.isEmpty()))
    return;
  if (fillRequired) {
    const bool gradient = m_hatchObjectType == 1;
    traits.setFillType(kOdGiFillAlways);
    // Lives until the end of this block, so the fill flag is gone before the dashes set their own.
    const SavedDrawFlags flags(traits, gradient ? kGradientFlag : kFillFlag);
    if (gradient) {
      // A gradient without colours is filled in the entity's colour.
      if (!m_gradientColors.isEmpty())
        traits.setTrueColor(m_gradientColors[0].entityColor());
    } else if (!m_solidFill) {
      traits.setTrueColor(background.entityColor());
    } else if (hatch->objectId().isNull()) {
      traits.setTrueColor(traits.trueColor());
    }
    bool shellReplaced = false;
    if (!gradient) {
      // Another kind of context has no draw mode and counts as 0, which draws the shell. Gradients
      // skip the polygons because these carry no vertex colours.
      const auto* context = dynamic_cast<const OdGiContextForDbDatabase*>(draw->context());
      const OdInt32 mode = context ? context->hatchDrawMode() : 0;
      if (mode == 1 || mode == 2)
        shellReplaced = drawPolygonFill(geometry, this, mode);
    }
    if (!shellReplaced)
      drawShell(geometry, *m_cachedGeometry);
  }

  if (m_solidFill)
    return;
  // The background fill changed the traits' colour, so the entity's own is put back for the
  // dashes.
  if (!background.isNone())
    traits.setTrueColor(m_entityColor);
  const SavedDrawFlags flags(traits, kStrokesFlag);
  const OdGePoint2dArray& starts = m_segmentStartPoints;
  const OdGePoint2dArray& ends = m_segmentEndPoints;
  // Start i and end i form one dash, so the two lists must run in parallel; a missing end throws
  // instead of drawing a wrong line.
  for (OdUInt32 i = 0; i < starts.length(); ++i) {
    if (i >= ends.length())
      throw OdError_InvalidIndex();
    // Markers begin at 1: the dash at index 0 gets 1, and 0 remains free.
    traits.setSelectionMarker(OdGsMarker(i) + 1);
    const OdGePoint3d points[2] = {OdGePoint3d(starts[i].x, starts[i].y, 0.0),
                                   OdGePoint3d(ends[i].x, ends[i].y, 0.0)};
    geometry.polyline(2, points, nullptr, -1);
  }
}

// ---------------------------------------------------------------------------------------------
// The entity's drawing

bool OdDbHatch::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbHatchImpl* impl = OdDbHatchImpl::getImpl(this);
  // Extents come straight from the loops, ahead of the FILLMODE and annotation tests, so they do
  // not depend on either. The cache is neither read nor changed.
  if (worldDraw->regenType() == kOdGiRegenForExtents) {
    OdGiWorldGeometry& geometry = worldDraw->geometry();
    const ModelTransform transform(geometry, planeMatrix(impl));
    for (const OdDbHatchImpl::Loop& loop : impl->m_loops) {
      OdGePoint2dArray points;
      oddbSampleHatchLoop(loop, points, 0.0);
      if (points.isEmpty())
        continue;
      const std::vector<OdGePoint3d> placed = inPlane(points);
      geometry.polygon(OdInt32(placed.size()), placed.data());
    }
    return true;
  }
  OdDbDatabase* database = contextDatabase(worldDraw);
  // True reports the drawing as finished, so with fills switched off no viewport drawing is asked
  // for.
  if (database && database->getFILLMODE() == 0)
    return true;
  // False asks for subViewportDraw, which draws the annotative hatch for each viewport.
  if (impl->isAnnotative())
    return false;
  // Held across drawHatch because that call, although reached from a const method, replaces the
  // cached shell, dashes and pixel size.
  OdDbObjectMutexLock lock(impl, this->database());
  impl->drawHatch(worldDraw, worldDraw->geometry(), this, false);
  return true;
}

// The viewport half of the drawing, reached when subWorldDraw has returned false. It uses the same
// cache, so a viewport with a finer pixel size evaluates the hatch again.
void OdDbHatch::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  requireOpenForRead();
  OdDbHatchImpl::getImpl(this)->drawHatch(viewportDraw, viewportDraw->geometry(), this, true);
}
