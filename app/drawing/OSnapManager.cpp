/*
 * Finds the object snap point nearest the cursor and draws its marker. searchSnap runs a selection
 * around the cursor with this object as the reactor; onPathSelected receives each hit, collect
 * asks the entity for its snap points, and checkCandidate keeps the best one in m_bestPoint,
 * m_bestMode and m_bestDistance. These three outlive the search, since the next one starts from
 * them and subViewportDraw draws from them. Centres found on the way are remembered and drawn as
 * crosses, which can themselves be hit later.
 */
#include "app/drawing/OSnapManager.h"

#include "database/entities/base/OdDbEntity.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/select/OdGiSelectProc.h"
#include "runtime/objects/OdError.h"
#include "runtime/values/OdRoundToInt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kFarAway = 1e100;
// Higher than the snap modes, so the first candidate of a fresh search passes the mode test in
// checkCandidate. A best mode of 0 means no snap.
constexpr OdInt32 kSearching = 100;

bool isSnapMode(OdInt32 mode) {
  return mode >= 1 && mode <= 99;
}

} // namespace

OSnapManager::OSnapManager() : m_bestDistance(DBL_MAX), m_bestPoint(kFarAway, kFarAway, kFarAway) {}

void OSnapManager::beginSearch(OdGsView* view, OdGePoint3d* point, const OdGePoint3d* reference) {
  m_centresChanged = false;
  m_snapPoints.clear();
  m_view = view;
  m_point = point;
  m_reference = reference;
  // The old snap is tested against its own old distance, so it survives only if the cursor has
  // come closer. Moving from 6 to 4 pixels away, within kSnapRadius, keeps it, and a rival must
  // then be nearer than 4; moving from 4 to 6 resets everything, and the point must be found
  // again.
  if (m_bestMode == 0 || !checkCandidate(m_bestPoint, m_bestMode)) {
    m_bestMode = kSearching;
    m_bestDistance = DBL_MAX;
    m_bestPoint.set(kFarAway, kFarAway, kFarAway);
  }
}

bool OSnapManager::checkCandidate(const OdGePoint3d& candidate, OdInt32 mode) {
  if (!m_view || !m_point)
    return false;
  const OdGeMatrix3d worldToDevice = m_view->worldToDeviceMatrix();
  const OdGePoint3d cursor = worldToDevice * *m_point;
  const OdGePoint3d device = worldToDevice * candidate;
  const double distance = std::hypot(device.x - cursor.x, device.y - cursor.y);
  // A candidate must be strictly nearer than the best so far and must not have a higher mode
  // number. Distances are in device pixels without depth. The negated comparisons also refuse a
  // distance that is not a number.
  if (!(distance < kSnapRadius) || !(distance < m_bestDistance) || mode > m_bestMode)
    return false;
  m_bestDistance = distance;
  m_bestPoint = candidate;
  m_bestMode = mode;
  return true;
}

void OSnapManager::invalidateMarkerArea(const OdGePoint3d& point) const {
  if (m_bestMode == 0 || !m_view)
    return;
  const OdGePoint3d device = m_view->worldToDeviceMatrix() * point;
  const OdInt32 x = odrxRoundToInt(device.x);
  const OdInt32 y = odrxRoundToInt(device.y);
  // Ten pixels each way cover the largest marker: the triangle of mode 2 reaches 1.4 * 5 + 1 = 8
  // pixels above its point.
  m_view->invalidate(OdGsDeviceRect{x - 10, y - 10, x + 10, y + 10});
}

bool OSnapManager::searchSnap(OdGsView* view, OdGePoint3d& point, const OdGePoint3d* reference) {
  const OdGePoint3d original = point;
  const OdInt32 previousMode = m_bestMode;
  const OdGePoint3d previousPoint = m_bestPoint;
  const double previousDistance = m_bestDistance;
  beginSearch(view, &point, reference);
  try {
    const OdGePoint3d cursor = view->worldToDeviceMatrix() * point;
    const OdInt32 x = odrxRoundToInt(cursor.x);
    const OdInt32 y = odrxRoundToInt(cursor.y);
    // Asymmetric on purpose: 5 pixels towards smaller device y, 25 towards larger.
    const OdGsDevicePoint box[2] = {{x - 15, y - 5}, {x + 15, y + 25}};
    if (OdGsViewImpl* viewImpl = OdGsViewImpl::cast(view).get())
      viewImpl->select(box, 2, this, OdGiSelectProc::kCrossing);
    if (isSnapMode(m_bestMode)) {
      point = m_bestPoint;
    } else {
      // This must come before the mode is cleared, because invalidateMarkerArea does nothing while
      // m_bestMode is 0 and the old marker would stay on screen.
      if (isSnapMode(previousMode))
        invalidateMarkerArea(previousPoint);
      m_bestMode = 0;
    }
    const bool moved = !m_bestPoint.isEqualTo(previousPoint);
    if (moved) {
      if (previousPoint.x < kFarAway)
        invalidateMarkerArea(previousPoint);
      if (m_bestPoint.x < kFarAway)
        invalidateMarkerArea(m_bestPoint);
    }
    // m_point refers to the caller's variable, so it must not outlive the call; checkCandidate and
    // collect do nothing while it is null.
    m_point = nullptr;
    return m_centresChanged || moved;
  } catch (const OdError& error) {
    m_point = nullptr;
    if (error.code() != eAnArithmeticOverflow)
      throw;
    // Device coordinates beyond 32 bits (extreme zoom): no snap, and everything stays as it was.
    point = original;
    m_bestMode = previousMode;
    m_bestPoint = previousPoint;
    m_bestDistance = previousDistance;
    return false;
  }
}

OdUInt32 OSnapManager::onPathSelected(const OdGiPathNode& path, const OdGiViewport& viewport) {
  if (path.transientDrawable() == static_cast<const OdGiDrawable*>(this)) {
    // Over one of the centre crosses: its marker is the centre's index.
    const OdGsMarker marker = path.selectionMarker();
    // The snap marker is drawn with selection marker -1, so the lower bound keeps it from being
    // taken for a centre.
    if (marker >= 0 && (m_modeMask & (1u << OdDb::kOsnapCenter)) &&
        marker < OdGsMarker(m_centres.length()))
      checkCandidate(m_centres[OdUInt32(marker)].point, OdDb::kOsnapCenter);
    return 0;
  }
  const OdDbEntityPtr entity = OdDbEntity::cast(
      OdDbObjectId(path.persistentDrawableId()).openObjectOrNull(OdDb::kForRead).get());
  if (entity.isNull())
    return OdGsSelectionReactor::kSelected;
  // The rightmost matrix applies first: model to eye, then eye to world. An entity inside a block
  // reports its snap points in its own model space, while candidates are compared in world space.
  const OdGeMatrix3d modelToWorld =
      viewport.getEyeToWorldTransform() * viewport.getModelToEyeTransform();
  const OdGeMatrix3d worldToModel =
      viewport.getEyeToModelTransform() * viewport.getWorldToEyeTransform();
  OdUInt32 mask = m_modeMask;
  // Perpendicular and tangent snaps are built from the previous point; without one, collect would
  // pass the origin and yield meaningless points.
  if (!m_reference)
    mask &= ~((1u << OdDb::kOsnapPerpendicular) | (1u << OdDb::kOsnapTangent));
  collect(*entity, path, mask, modelToWorld, worldToModel, viewport.getWorldToEyeTransform());
  return OdGsSelectionReactor::kContinue;
}

void OSnapManager::collect(const OdDbEntity& entity, const OdGiPathNode& path, OdUInt32 mask,
                           const OdGeMatrix3d& modelToWorld, const OdGeMatrix3d& worldToModel,
                           const OdGeMatrix3d& worldToEye) {
  if (!m_point)
    return;
  const OdGePoint3d pickPoint = worldToModel * *m_point;
  const OdGePoint3d lastPoint = m_reference ? worldToModel * *m_reference : OdGePoint3d::kOrigin;
  const OdGsMarker marker = path.selectionMarker();
  for (OdInt32 mode = OdDb::kOsnapEnd; mode <= OdDb::kOsnapNear; ++mode) {
    if (!(mask & (1u << mode)))
      continue;
    // Cleared for each mode, so that no point is tested under another mode's number.
    m_snapPoints.clear();
    if (entity.getOsnapPoints(OdDb::OsnapMode(mode), marker, pickPoint, lastPoint, worldToEye,
                              m_snapPoints, OdGeMatrix3d::kIdentity) != eOk) {
      m_snapPoints.clear();
      continue;
    }
    for (OdGePoint3d& point : m_snapPoints) {
      point.transformBy(modelToWorld);
      checkCandidate(point, mode);
      // Each centre is remembered even when checkCandidate refused it, so its cross can appear
      // while the cursor is still on the curve, and can be snapped to later.
      if (mode == OdDb::kOsnapCenter) {
        CentreEntry entry;
        // The ids from the hit entity up through its parents tell apart the same entity seen
        // through different block references.
        for (const OdGiPathNode* node = &path; node; node = node->parent())
          entry.path.append(OdDbObjectId(node->persistentDrawableId()));
        entry.marker = marker;
        entry.point = point;
        rememberCentre(entry);
        m_centresChanged = true;
      }
    }
    m_snapPoints.clear();
  }
}

void OSnapManager::rememberCentre(const CentreEntry& entry) {
  for (const CentreEntry& known : m_centres) {
    if (known.marker == entry.marker && known.path.length() == entry.path.length() &&
        std::equal(known.path.begin(), known.path.end(), entry.path.begin()))
      return;
  }
  // Entries stand in the order they were first found, so the oldest is at index 0.
  if (m_centres.length() >= kMaxCentres)
    m_centres.removeAt(0);
  m_centres.append(entry);
}

void OSnapManager::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  const OdGiViewport& viewport = viewportDraw->viewport();
  OdGePoint2d density;
  viewport.getPixelDensity(OdGePoint3d::kOrigin, density);
  if (!(density.x > 0.0))
    return;
  // One pixel in drawing units, which keeps markers the same size on screen at every zoom. At 20
  // pixels per unit p is 0.05 and w, five pixels, is 0.25.
  const double p = 1.0 / density.x;
  const double w = 5.0 * p;
  const OdGeMatrix3d worldToEye = viewport.getWorldToEyeTransform();
  OdGiViewportGeometry& geometry = viewportDraw->geometry();
  OdGiSubEntityTraits& traits = viewportDraw->subEntityTraits();
  traits.setFillType(kOdGiFillNever);

  // Takes at most four corners, the size of the array; the polyline helper below takes at most
  // three. Two corners give a single stroke.
  auto polygon = [&geometry](std::initializer_list<OdGePoint2d> corners) {
    OdGePoint3d points[4];
    OdUInt32 count = 0;
    for (const OdGePoint2d& corner : corners)
      points[count++] = OdGePoint3d(corner.x, corner.y, 0.0);
    geometry.polygonEye(count, points);
  };
  auto polyline = [&geometry](std::initializer_list<OdGePoint2d> corners) {
    OdGePoint3d points[3];
    OdUInt32 count = 0;
    for (const OdGePoint2d& corner : corners)
      points[count++] = OdGePoint3d(corner.x, corner.y, 0.0);
    geometry.polylineEye(count, points);
  };
  auto square = [&polygon](double X, double Y, double half) {
    polygon(
        {{X - half, Y - half}, {X + half, Y - half}, {X + half, Y + half}, {X - half, Y + half}});
  };
  // circle takes model coordinates, so the eye-to-world transform is pushed to let the centre be
  // given in eye space. The pop must match it, or later geometry would be transformed too.
  auto eyeCircle = [&geometry, &viewport](const OdGePoint3d& centre, double radius) {
    geometry.pushModelTransform(viewport.getEyeToWorldTransform());
    geometry.circle(centre, radius, OdGeVector3d::kZAxis);
    geometry.popModelTransform();
  };

  if (m_bestMode != 0) {
    traits.setColor(OdUInt16(2));
    traits.setSelectionMarker(-1);
    const OdGePoint3d eye = worldToEye * m_bestPoint;
    const double X = eye.x;
    const double Y = eye.y;
    switch (m_bestMode) {
    case 1:
      square(X, Y, w);
      // The second outline, one pixel further out, thickens the line; several of the other markers
      // do the same.
      square(X, Y, w + p);
      break;
    case 2:
      polygon({{X - 1.2 * w, Y - 0.6 * w}, {X, Y + 1.4 * w}, {X + 1.2 * w, Y - 0.6 * w}});
      polygon({{X - 1.2 * w - p, Y - 0.6 * w - p},
               {X, Y + 1.4 * w + p},
               {X + 1.2 * w + p, Y - 0.6 * w - p}});
      break;
    case 3:
      eyeCircle(eye, 1.4 * w);
      break;
    case 5:
      polygon({{X, Y - w}, {X - w, Y}, {X, Y + w}, {X + w, Y}});
      polygon({{X, Y - w - p}, {X - w - p, Y}, {X, Y + w + p}, {X + w + p, Y}});
      break;
    case 8:
      polyline({{X - w, Y + w + p}, {X - w, Y - w}, {X + w + p, Y - w}});
      polyline({{X - w - p, Y + w + p}, {X - w - p, Y - w - p}, {X + w + p, Y - w - p}});
      polyline({{X - w, Y}, {X, Y}, {X, Y - w}});
      polyline({{X - w - p, Y + p}, {X + p, Y + p}, {X + p, Y - w}});
      break;
    case 9:
      eyeCircle(eye, w);
      polyline({{X - w, Y + w}, {X + w, Y + w}});
      polyline({{X - w, Y + w + p}, {X + w, Y + w + p}});
      break;
    case 10:
      polygon({{X + w, Y + w}, {X - w, Y + w}, {X + w, Y - w}, {X - w, Y - w}});
      polygon({{X + w + p, Y + w + p},
               {X - w - p, Y + w + p},
               {X + w + p, Y - w - p},
               {X - w - p, Y - w - p}});
      break;
    default:
      polygon({{X - w, Y + w}, {X + w, Y - w}});
      polygon({{X - w, Y - w}, {X + w, Y + w}});
      square(X, Y, w + p);
      break;
    }
  }
  if (!m_centres.isEmpty()) {
    traits.setColor(OdUInt16(7));
    for (OdUInt32 i = 0; i < m_centres.length(); ++i) {
      // The index becomes the selection marker, by which onPathSelected finds the centre when its
      // cross is hit.
      traits.setSelectionMarker(OdGsMarker(i));
      const OdGePoint3d eye = worldToEye * m_centres[i].point;
      polygon({{eye.x, eye.y + w}, {eye.x, eye.y - w}});
      polygon({{eye.x - w, eye.y}, {eye.x + w, eye.y}});
    }
  }
}
