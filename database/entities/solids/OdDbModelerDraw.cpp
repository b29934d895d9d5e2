// The drawing of regions, 3D solids and bodies: which drawing of the body each regeneration asks
// for, the isoline cache captured once and replayed while the isoline number holds, and the
// silhouettes kept per viewport.
#include "database/entities/solids/OdDbModelerGeometryImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/entities/solids/OdGeomGrabber.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/values/OdGeContext.h"
#include "graphics/vectorise/OdGiContext.h"

namespace {

// Flags of the body's drawing.
constexpr OdUInt32 kIsolineCapture = 1;
// When isolineDrawFlags() gives this value and counts are present, the object's own two counts
// take the place of ISOLINES.
constexpr OdUInt32 kSurfaceIsolines = 16;
constexpr OdUInt32 kEdges = 2;
constexpr OdUInt32 kShaded = 4;
constexpr OdUInt32 kOtherEdges = 8;

OdDbDatabase* databaseOf(const OdGiCommonDraw* draw) {
  OdGiContext* context = draw->context();
  OdRxObject* database = context ? context->database() : nullptr;
  return database ? OdDbDatabase::castChecked(database).get() : nullptr;
}

// Without a database the answer is no, and with a database but no host it is yes. Callers may
// therefore use the database unchecked once this is true.
bool saveAsShaded(OdDbDatabase* database) {
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return database && (!host || host->getAcisSaveAsMode() == 0);
}

// Unlike saveAsShaded, a missing host means no here.
bool proxyShaded(OdDbDatabase* database) {
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return database && host && !host->getAcisProxyMode();
}

// Without a modeler nothing shades held bytes: the filed wires show the solid instead.
bool canShade(const OdModelerGeometryPtr& body) {
  return getModelerGeometryCreator() ||
         dynamic_cast<OdModelerGeometryOnDemand*>(body.get()) == nullptr;
}

// The surface counts used for extents: each at least 4.
OdUInt32 atLeastFour(OdUInt32 count) {
  return count <= 4 ? 4 : count;
}

} // namespace

// Picks between shading the body and drawing wires with edges by the regeneration type; an
// unlisted type draws nothing. The helpers lock the same body again while this lock is held, so
// the lock has to allow nesting within one thread.
bool OdDbModelerGeometryImpl::worldDraw(OdGiWorldDraw* draw) {
  if (!hasBody())
    return false;
  const OdDbObjectMutexLock lock(&m_pBody, database());
  OdDbDatabase* owner = databaseOf(draw);
  const auto shaded = [&] {
    // The body may put a real modeler into the slot: the one called stays alive.
    const OdModelerGeometryPtr body = m_pBody;
    // Held bytes with no modeler to open them fall back to the standard wire drawing.
    if (!canShade(body)) {
      drawWithWires(draw, kEdges, true, false);
      return;
    }
    if (owner)
      body->setFacetResolution(owner->getFACETRES());
    // The call goes through the slot again, not through the local copy, because setting the
    // resolution may have put another body there.
    m_pBody->worldDraw(draw, kShaded, nullptr);
  };
  switch (draw->regenType()) {
  case kOdGiRegenStandardDisplay:
    drawWithWires(draw, kEdges, true, false);
    break;
  case kOdGiRegenHideOrShade:
  case kOdGiRegenRender:
    shaded();
    break;
  case kOdGiRegenForExplode:
    if (saveAsShaded(owner))
      shaded();
    else
      drawWithWires(draw, kOtherEdges, true, false);
    break;
  case kOdGiRegenForProxyGraphics:
    if (proxyShaded(owner))
      shaded();
    else
      drawWithWires(draw, kOtherEdges, true, false);
    break;
  case kOdGiRegenForExtents:
    // Measured only: what it loses is told when it is drawn.
    drawWithWires(draw, kEdges, true, true);
    return false;
  default:
    break;
  }
  reportDrawLoss(draw);
  return false;
}

void OdDbModelerGeometryImpl::reportDrawLoss(const OdGiCommonDraw* draw) {
  const OdDbObjectMutexLock lock(&m_pBody, database());
  const OdString loss = hasBody() ? m_pBody->lastDrawLoss() : OdString();
  // A loss is told once until a different text appears: the same text on each regeneration warns a
  // single time, but A, B, A warns three times, since just the last text is remembered.
  if (loss.isEmpty() || loss == m_reportedDrawLoss)
    return;
  m_reportedDrawLoss = loss;
  // The object's own database comes first; the one being drawn serves objects that are not in a
  // database.
  OdDbDatabase* owner = database() ? database() : databaseOf(draw);
  if (OdDbHostAppServices* host = owner ? owner->appServices() : nullptr)
    host->warning("brep", oddbFormatObjectId(objectId()) + OdString(u": ") + loss);
}

// Draws straight from the body without reading or filling the isoline cache. The inner block
// releases the lock before reportDrawLoss takes its own.
void OdDbModelerGeometryImpl::drawRegionStandard(OdGiWorldDraw* draw) {
  if (!hasBody())
    return;
  {
    const OdDbObjectMutexLock lock(&m_pBody, database());
    const OdModelerGeometryPtr body = m_pBody;
    body->worldDraw(draw, kOtherEdges, nullptr);
  }
  reportDrawLoss(draw);
}

void OdDbModelerGeometryImpl::drawForSaveAs(OdGiWorldDraw* draw, OdDb::DwgVersion version) {
  if (!hasBody())
    return;
  OdDbDatabase* owner = databaseOf(draw);
  if (saveAsShaded(owner) && canShade(m_pBody)) {
    {
      const OdDbObjectMutexLock lock(&m_pBody, database());
      const OdModelerGeometryPtr body = m_pBody;
      body->setFacetResolution(owner->getFACETRES());
      m_pBody->worldDraw(draw, kShaded, nullptr);
    }
    reportDrawLoss(draw);
    return;
  }
  // For releases up to AC1009 the refresh argument is false, so the isolines are neither replayed
  // nor captured and the body's edges are drawn alone.
  drawWithWires(draw, kOtherEdges, version > OdDb::kAC1009, false);
  reportDrawLoss(draw);
}

// Works in two steps: with refresh, the isolines are replayed from the cache or drawn and captured
// anew; then, in either case, the body draws what the flags ask for. The result is that of the
// second step.
bool OdDbModelerGeometryImpl::drawWithWires(OdGiWorldDraw* draw, OdUInt32 flags, bool refresh,
                                            bool forExtents) {
  const OdUInt32* counts = isolineCounts();
  if (refresh) {
    OdDbDatabase* owner = databaseOf(draw);
    const OdUInt32 captureFlags = isolineDrawFlags();
    const bool surfaceCounts = captureFlags == kSurfaceIsolines && counts;
    OdUInt32 extentCounts[2] = {};
    // The isoline number is also the key of the cache. Own counts of 2 and 9 give 11 for display,
    // but 4 + 9 = 13 for extents. Without them ISOLINES is used, raised to 4 for extents, and 4
    // stands in when there is no database.
    OdInt32 isolines = 4;
    if (forExtents) {
      if (surfaceCounts) {
        extentCounts[0] = atLeastFour(counts[0]);
        extentCounts[1] = atLeastFour(counts[1]);
        isolines = OdInt32(extentCounts[0] + extentCounts[1]);
      } else if (owner && owner->getISOLINES() > 4) {
        isolines = owner->getISOLINES();
      }
    } else if (surfaceCounts) {
      isolines = OdInt32(counts[0] + counts[1]);
    } else if (owner) {
      isolines = owner->getISOLINES();
    }
    if (!drawCachedWires(draw, isolines)) {
      // The grabber hands every primitive on: the isolines are drawn while they are captured.
      wrWireSet captured;
      // A capture for extents goes into a local set, since its raised counts must not replace the
      // isolines kept for display.
      wrWireSet& target = forExtents ? captured : m_isolines;
      target.clear();
      target.m_isolineCount = isolines;
      target.m_wires = wrWireArray(0, -100);
      OdStaticRxObject<OdWorldGeomGrabber> grabber(target.m_wires, *draw);
      {
        const OdDbObjectMutexLock lock(&m_pBody, database());
        const OdModelerGeometryPtr body = m_pBody;
        body->worldDraw(&grabber, captureFlags,
                        forExtents && surfaceCounts ? extentCounts : counts);
      }
      // The capture is complete, so the spare room left by growing the array is given up.
      target.m_wires.setCapacity(target.m_wires.length());
      OdGeMatrix3d bodyTransform;
      // The slot is read again because drawing may have changed the body in it. The transform is
      // kept beside the wires, and drawCachedWires pushes it on replay.
      if (const OdModelerGeometryPtr body = m_pBody; body->getTransformation(bodyTransform))
        target.m_transform.preMultBy(bodyTransform);
    }
  }
  const OdDbObjectMutexLock lock(&m_pBody, database());
  const OdModelerGeometryPtr body = m_pBody;
  return body->worldDraw(draw, flags, counts);
}

// True means that the isolines need no new capture. A set captured with 4 isolines is refused once
// 8 are asked for.
bool OdDbModelerGeometryImpl::drawCachedWires(OdGiCommonDraw* draw, OdInt32 isolines) {
  // -1 marks a set that was never captured. That differs from an empty set with a matching number,
  // which counts as drawn so that a body without isolines is not captured again each time.
  if (m_isolines.m_isolineCount == -1)
    return false;
  if (m_isolines.m_wires.isEmpty())
    return isolines == m_isolines.m_isolineCount;
  if (isolines != m_isolines.m_isolineCount)
    return false;
  // The colour check asks the body, so a passed check is remembered with the set; a failed one
  // sends the caller back to a fresh capture.
  if (!m_isolines.m_colorsVerified) {
    const OdDbObjectMutexLock lock(&m_pBody, database());
    if (colorsNeedBody())
      return false;
    m_isolines.m_colorsVerified = true;
  }
  const bool transformed = !m_isolines.m_transform.isEqualTo(OdGeMatrix3d::kIdentity);
  if (transformed)
    draw->geometry().pushModelTransform(m_isolines.m_transform);
  drawWires(draw, m_isolines.m_wires);
  if (transformed)
    draw->geometry().popModelTransform();
  return true;
}

void OdDbModelerGeometryImpl::drawWires(OdGiCommonDraw* draw, const wrWireArray& wires) {
  OdGiSubEntityTraits& traits = draw->subEntityTraits();
  OdGiGeometry& geometry = draw->geometry();
  const OdCmPackedColor kept = traits.trueColor();
  for (const wrWire& wire : wires) {
    traits.setTrueColor(wire.m_color);
    traits.setSelectionMarker(wire.replayMarker());
    // Edge curves are left out because their case builds a different matrix from the same
    // transform and pushes it itself.
    const bool placed = wire.m_transform.has_value() && wire.m_type != wrWire::kEdgeCurve;
    if (placed)
      geometry.pushModelTransform(wire.m_transform->matrix());
    const OdUInt32 count = wire.m_points.length();
    switch (wire.m_type) {
    case wrWire::kPolyline:
      if (count >= 2)
        geometry.polyline(OdInt32(count), wire.m_points.asArrayPtr(), nullptr, -1);
      break;
    case wrWire::kCircle:
      if (count == 3)
        geometry.circle(wire.m_points[0], wire.m_points[1], wire.m_points[2]);
      break;
    case wrWire::kArc:
      if (count == 3)
        geometry.circularArc(wire.m_points[0], wire.m_points[1], wire.m_points[2], kOdGiArcSimple);
      break;
    case wrWire::kEdgeCurve: {
      // The curves are fetched when the first edge wire needs them and then shared by later wires
      // and draws. A failed fetch leaves the array empty, so the index test below skips the wire.
      if (m_edgeCurves.isEmpty() && !m_pEdgesBody.isNull() &&
          !m_pEdgesBody->getEdgeCurves(m_edgeCurves))
        m_edgeCurves.clear();
      // The negative test has to come first: cast to unsigned, -1 would be a huge index.
      if (wire.m_acisIndex < 0 || OdUInt32(wire.m_acisIndex) >= m_edgeCurves.length())
        break;
      const OdSharedPtr<OdGeCurve3d> curve = m_edgeCurves[OdUInt32(wire.m_acisIndex)];
      if (curve.isNull())
        break;
      if (wire.m_transform) {
        OdGeMatrix3d axes;
        // The matrix holds the axes as columns; its inverse is applied first and the translation
        // after it. With x axis (0,1,0), y axis (-1,0,0), z axis (0,0,1) and translation (5,0,0),
        // the point (0,1,0) turns to (1,0,0) and ends at (6,0,0).
        axes.setCoordSystem(OdGePoint3d::kOrigin, wire.m_transform->m_xAxis,
                            wire.m_transform->m_yAxis, wire.m_transform->m_zAxis);
        geometry.pushModelTransform(
            OdGeMatrix3d::translation(wire.m_transform->m_translation.asVector()) * axes.inverse());
      }
      // The type test is what makes each cast below valid. Curves of other types draw nothing, but
      // the transform is still popped.
      if (curve->type() == kNurbCurve3d) {
        const auto& nurbs = static_cast<const OdGeNurbCurve3d&>(*curve);
        if (nurbs.numControlPoints() > 0)
          geometry.nurbs(nurbs);
      } else if (curve->type() == kEllipArc3d) {
        geometry.ellipArc(static_cast<const OdGeEllipArc3d&>(*curve), nullptr, kOdGiArcSimple);
      }
      if (wire.m_transform)
        geometry.popModelTransform();
      break;
    }
    default:
      break;
    }
    if (placed)
      geometry.popModelTransform();
  }
  // Each wire set its own colour, so the caller's is put back for whatever it draws next.
  traits.setTrueColor(kept);
}

// True makes both caches refuse a replay whose colours are not yet confirmed. It reads the body,
// so callers hold the body's lock.
bool OdDbModelerGeometryImpl::colorsNeedBody() {
  if (m_entityColor.colorMethod() == OdCmPackedColor::kByColor)
    return true;
  return hasBody() && m_pBody->hasTrueColorAttributes();
}

// Silhouettes are drawn in standard and hidden display while DISPSILH is on. The body's lock is
// taken before the silhouette cache's; other code that needs both has to keep that order to avoid
// a deadlock.
void OdDbModelerGeometryImpl::viewportDraw(OdGiViewportDraw* draw) {
  if (!hasBody())
    return;
  const OdDbObjectMutexLock bodyLock(&m_pBody, database());
  OdDbDatabase* owner = databaseOf(draw);
  const OdGiRegenType regenType = draw->regenType();
  if (regenType != kOdGiRegenStandardDisplay && regenType != kOdGiRegenHideOrShade)
    return;
  if (!owner || !owner->getDISPSILH())
    return;
  const OdDbObjectMutexLock silhouetteLock(&m_silhouetteCache, database());
  const OdModelerGeometryPtr body = m_pBody;
  body->setFacetResolution(owner->getFACETRES());
  // Entries are found by viewport id, so the ids have to be resolved before the lookup in
  // drawCachedSilhouette.
  m_silhouetteCache.resolveViewportIds(owner);
  if (drawCachedSilhouette(draw))
    return;
  m_silhouetteCache.invalidateIndices();
  const OdDbObjectId viewportId(draw->viewportObjectId());
  wrSilhouette* entry = m_silhouetteCache.findByViewportId(viewportId);
  wrWireArray unstored;
  // A viewport without an id has no key to store under: its silhouettes are collected in the local
  // array and dropped after the draw.
  if (!entry && !viewportId.isNull()) {
    m_silhouetteCache.m_silhouettes.append(wrSilhouette());
    entry = &m_silhouetteCache.m_silhouettes.last();
  }
  if (entry) {
    const OdGiViewport& viewport = draw->viewport();
    // The wires are about to come from the body itself, so their colours need no later check. The
    // view is stored with them because isSameView compares it on the next draw.
    entry->m_wiresConfirmed = true;
    entry->m_wires.clear();
    entry->m_viewportId = viewportId;
    entry->m_cameraTarget = viewport.getCameraTarget();
    entry->m_cameraLocation = viewport.getCameraLocation();
    entry->m_upVector = viewport.getCameraUpVector();
    entry->m_perspective = viewport.isPerspective();
    if (!m_pBody->getTransformation(entry->m_transform))
      entry->m_transform.setToIdentity();
  }
  wrWireArray& wires = entry ? entry->m_wires : unstored;
  OdStaticRxObject<OdViewportGeomGrabber> grabber(wires, *draw);
  // No replay follows, so the grabber has to hand the silhouettes on to the draw while it stores
  // them.
  m_pBody->drawSilhouettes(&grabber);
  wires.setCapacity(wires.length());
}

bool OdDbModelerGeometryImpl::drawCachedSilhouette(OdGiViewportDraw* draw) {
  // True tells the caller that nothing is left to draw, which also holds when there is no body.
  if (!hasBody())
    return true;
  wrSilhouette* entry = m_silhouetteCache.findByViewportId(OdDbObjectId(draw->viewportObjectId()));
  if (!entry)
    return false;
  const OdGiViewport& viewport = draw->viewport();
  OdGeVector3d direction = viewport.viewDir();
  OdGeVector3d up = viewport.getCameraUpVector();
  // Both vectors are brought to unit length, so a view that differs just in their length still
  // matches; zero vectors are left alone because they have no direction.
  if (!direction.isZeroLength())
    direction.normalize();
  if (!up.isZeroLength())
    up.normalize();
  if (!entry->isSameView(direction, up, viewport.isPerspective()))
    return false;
  if (!entry->m_wiresConfirmed) {
    if (colorsNeedBody())
      return false;
    entry->m_wiresConfirmed = true;
  }
  const bool transformed = !entry->m_transform.isEqualTo(OdGeMatrix3d::kIdentity);
  if (transformed)
    draw->geometry().pushModelTransform(entry->m_transform);
  drawWires(draw, entry->m_wires);
  if (transformed)
    draw->geometry().popModelTransform();
  return true;
}
