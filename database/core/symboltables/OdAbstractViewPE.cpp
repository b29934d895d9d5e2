// The view protocol extensions: class descriptors and the operations every implementation shares
// (whole-view copy, UCS copy, drafting-aid copy, eye matrices, fitting to extents).

#include "database/core/symboltables/OdAbstractViewPE.h"

#include "database/core/objects/OdDbObject.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <cmath>

// The parents given here form the chain from OdDbAbstractViewportData through OdAbstractViewPE to
// OdRxObject, so a viewport extension also counts as a view extension.
OD_RX_DEFINE_CLASS(OdAbstractViewPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbAbstractViewportData, OdAbstractViewPE, nullptr)

namespace {

constexpr double kOffsetTolerance = 1e-10;
// With coordinates held to this bound a box side is at most 2e101, and its square, 4e202, still
// fits a double.
constexpr double kClamp = 1e101;

// Compared with the names of extension classes at run time: renaming such a class without changing
// its string here compiles, but switches the branches of setView.
const OdChar* const kGsViewExtension = u"OdAbstractViewPeForGsView";
const OdChar* const kViewRecordExtension = u"OdDbAbstractViewportDataForDbViewTabRec";
const OdChar* const kViewportEntityExtension = u"OdDbAbstractViewportDataForDbViewport";

// The point projected onto the plane through `origin` perpendicular to `normal`.
OdGePoint3d projectOntoPlane(const OdGePoint3d& point, const OdGePoint3d& origin,
                             const OdGeVector3d& normal) {
  // The normal may have any length but zero. Point (3, 4, 5) with origin (0, 0, 0) and normal (0,
  // 0, 2) gives (3, 4, 0).
  const OdGeVector3d unit = normal.normal();
  return point - unit * (point - origin).dotProduct(unit);
}

// The offset of step 3 of the whole-view copy: the destination keeps its reference point.
OdGeVector2d keptReferenceOffset(const OdAbstractViewPE* destinationPE,
                                 const OdRxObject* destination, const OdGePoint3d& sourceTarget) {
  const OdGeVector3d direction = destinationPE->direction(destination);
  const OdGeVector3d up = destinationPE->upVector(destination);
  const OdGeVector3d xAxis = up.crossProduct(direction).normal();
  const OdGeVector2d ownOffset = destinationPE->viewOffset(destination);
  const OdGePoint3d destinationTarget = destinationPE->target(destination);
  // The reference point is the target less its offset along the view's axes. With x along world X,
  // target (10, 0, 0) and offset (4, 0) give base (6, 0, 0); a source target (9, 0, 0) then needs
  // offset (3, 0), because 9 - 3 is 6 again.
  const OdGePoint3d base = destinationTarget - xAxis * ownOffset.x - up * ownOffset.y;
  const OdGeVector3d toSource = sourceTarget - base;
  OdGeVector2d offset(toSource.dotProduct(xAxis), toSource.dotProduct(up));
  if (std::fabs(offset.x) <= kOffsetTolerance && std::fabs(offset.y) <= kOffsetTolerance)
    return OdGeVector2d();
  // An offset too small to move the target at its magnitude is no offset.
  const OdGePoint3d moved = sourceTarget - xAxis * offset.x - up * offset.y;
  if (moved == sourceTarget)
    return OdGeVector2d();
  return offset;
}

// The camera coordinate and depth in one eye plane: the meeting point of the two lines of slope
// s and -s through the corners that bound the field.
void perspectiveCamera(const OdGePoint3d* corners, bool useX, double slope, double& coordinate,
                       double& depth) {
  // The camera looks down -z, and a corner is in the field when |c - coordinate| <= slope * (depth
  // - z). The smallest c - slope * z and the largest c + slope * z therefore belong to the two
  // corners that limit the camera.
  double lowest = 1e200;
  double highest = -1e200;
  double lowC = 0.0;
  double lowZ = 0.0;
  double highC = 0.0;
  double highZ = 0.0;
  for (int index = 0; index < 8; ++index) {
    const double c = useX ? corners[index].x : corners[index].y;
    const double z = corners[index].z;
    if (c - slope * z < lowest) {
      lowest = c - slope * z;
      lowC = c;
      lowZ = z;
    }
    if (c + slope * z > highest) {
      highest = c + slope * z;
      highC = c;
      highZ = z;
    }
  }
  // Needs a slope above zero, which zoomExtents ensures. For c from -1 to 1, z from 0 to 2 and
  // slope 0.5, the limiting corners are (-1, 2) and (1, 2): depth is 2 / 1 + 4 / 2 = 4 and the
  // coordinate is -1 + 0.5 * 2 = 0. At z = 2 the half field is 0.5 * 2 = 1, just reaching both
  // corners.
  depth = (highC - lowC) / (2.0 * slope) + (lowZ + highZ) / 2.0;
  coordinate = lowC + slope * (depth - lowZ);
}

} // namespace

// Tests the extension's own class name and does not walk up its parents, so an extension derived
// from the named class under another name does not match. A null extension answers false.
bool oddbIsViewExtensionOf(const OdRxObject* extension, const OdChar* className) {
  const OdRxClass* descriptor = extension ? extension->getRxClass() : nullptr;
  return descriptor && descriptor->name() == className;
}

// Reads the source through its own extension and writes the destination through this one, so the
// two objects may be of different kinds.
void OdAbstractViewPE::setView(OdRxObject* object, const OdRxObject* source) const {
  const OdAbstractViewPEPtr sourcePE = OdAbstractViewPE::castChecked(source);
  const bool sourceIsGsView = oddbIsViewExtensionOf(sourcePE.get(), kGsViewExtension);
  const bool destinationIsGsView = oddbIsViewExtensionOf(this, kGsViewExtension);
  if (!destinationIsGsView) {
    setRenderMode(object, sourcePE->renderMode(source));
    setVisualStyle(object, sourcePE->visualStyle(source));
  }
  const OdGePoint3d sourceTarget = sourcePE->target(source);
  OdGeVector3d sourceDirection = sourcePE->direction(source);
  const OdGeVector3d sourceUp = sourcePE->upVector(source);
  const bool perspective = sourcePE->isPerspective(source);
  OdGeVector2d offset = sourcePE->viewOffset(source);
  // Without a direction the view has no axes, so the z axis of the source's eye matrix stands in,
  // and world Z when that is zero too.
  if (sourceDirection.isZeroLength()) {
    OdGePoint3d origin;
    OdGeVector3d xAxis;
    OdGeVector3d yAxis;
    OdGeVector3d zAxis;
    sourcePE->eyeToWorld(source).getCoordSystem(origin, xAxis, yAxis, zAxis);
    sourceDirection = zAxis.isZeroLength() ? OdGeVector3d::kZAxis : zAxis;
  }
  // The kept offset is measured along the destination's present axes, so it holds only if the copy
  // leaves them unchanged: both views parallel, with equal direction and up vector. It must be
  // computed before the setView call below, which replaces the target and offset it reads.
  if (sourceIsGsView && !destinationIsGsView && !perspective && !isPerspective(object) &&
      direction(object).isEqualTo(sourceDirection) && upVector(object).isEqualTo(sourceUp)) {
    offset = keptReferenceOffset(this, object, sourceTarget);
  }
  setView(object, sourceTarget, sourceDirection, sourceUp, sourcePE->fieldWidth(source),
          sourcePE->fieldHeight(source), perspective, offset);
  setLensLength(object, sourcePE->lensLength(source));
  // The corners are not taken from view table records or viewport entities; the destination then
  // keeps its own.
  if (!oddbIsViewExtensionOf(sourcePE.get(), kViewRecordExtension) &&
      !oddbIsViewExtensionOf(sourcePE.get(), kViewportEntityExtension)) {
    setViewport(object, sourcePE->lowerLeftCorner(source), sourcePE->upperRightCorner(source));
  }
  setFrontClipOn(object, sourcePE->isFrontClipOn(source));
  setBackClipOn(object, sourcePE->isBackClipOn(source));
  setFrontClipAtEyeOn(object, sourcePE->isFrontClipAtEyeOn(source));
  const double front = sourcePE->frontClipDistance(source);
  double back = sourcePE->backClipDistance(source);
  // A back plane on the front plane would clip everything away.
  const double margin = OdGeContext::tol.equalPoint() * std::max(back, front);
  // True when the planes differ by no more than the margin either way: front 5 and back 5 store
  // back as 0.
  if (!(back - front > margin) && !(back - front < -margin))
    back = 0.0;
  setFrontClipDistance(object, front);
  setBackClipDistance(object, back);
  setElevation(object, sourcePE->elevation(source));
}

// Tries the most specific form first: an orthographic type, then a named UCS, then plain origin
// and axes. A source without a UCS leaves the destination untouched, its elevation included.
void OdAbstractViewPE::setUcs(OdRxObject* object, const OdRxObject* source) const {
  const OdAbstractViewPEPtr sourcePE = OdAbstractViewPE::castChecked(source);
  if (!sourcePE->isUcsDefined(source))
    return;
  const OdDbDatabase* database = nullptr;
  // The orthographic test is asked against the source's database; the destination's serves when
  // the source is not a database object or belongs to no database.
  if (const OdDbObjectPtr sourceObject = OdDbObject::cast(source); !sourceObject.isNull())
    database = sourceObject->database();
  if (!database) {
    if (const OdDbObjectPtr destination = OdDbObject::cast(object); !destination.isNull())
      database = destination->database();
  }
  const OdInt32 orthographicType = sourcePE->isUcsOrthographic(source, database);
  if (orthographicType >= 1) {
    setUcs(object, orthographicType, database);
  } else {
    const OdDbObjectId named = sourcePE->ucsName(source);
    // An erased named UCS is not referred to; its origin and axes are copied instead.
    if (!named.isNull() && !named.isErased()) {
      setUcs(object, named);
    } else {
      OdGePoint3d origin;
      OdGeVector3d xAxis;
      OdGeVector3d yAxis;
      sourcePE->getUcs(source, origin, xAxis, yAxis);
      setUcs(object, origin, xAxis, yAxis);
    }
  }
  setElevation(object, sourcePE->elevation(source));
}

// Defaults for objects without frozen layers: the caller's array is left as it was, not emptied,
// and setting does nothing.
void OdAbstractViewPE::frozenLayers(const OdRxObject*, OdArray<OdDbObjectId>&) const {}

void OdAbstractViewPE::setFrozenLayers(OdRxObject*, const OdArray<OdDbObjectId>&) const {}

bool OdAbstractViewPE::plotExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const {
  return viewExtents(object, extents);
}

bool OdAbstractViewPE::extentsWithViewports(const OdRxObject* object,
                                            OdGeBoundBlock3d& extents) const {
  return viewExtents(object, extents);
}

OdRxObjectPtr OdAbstractViewPE::openPlotDataObject(const OdRxObject*, OdDb::OpenMode) const {
  return OdRxObjectPtr();
}

// The eye system has its origin at the target, not at the camera, and z points from the target
// towards the viewer. Direction (0, 0, 1) and up (0, 1, 0) give x = (1, 0, 0). Up is taken to be
// perpendicular to the direction; nothing here corrects it.
OdGeMatrix3d OdAbstractViewPE::eyeToWorld(const OdRxObject* object) const {
  const OdGeVector3d zAxis = direction(object).normal();
  const OdGeVector3d yAxis = upVector(object).normal();
  const OdGeVector3d xAxis = yAxis.crossProduct(zAxis);
  OdGeMatrix3d matrix;
  matrix.setCoordSystem(target(object), xAxis, yAxis, zAxis);
  return matrix;
}

OdGeMatrix3d OdAbstractViewPE::worldToEye(const OdRxObject* object) const {
  return eyeToWorld(object).inverse();
}

// The block is in eye coordinates; null means the object's own extents. The direction, up vector
// and lens length stay as they are, while target, field and offset are computed anew. Each false
// return comes before setView, so a failed zoom changes nothing. The factor scales the field of
// parallel views only.
bool OdAbstractViewPE::zoomExtents(OdRxObject* object, const OdGeBoundBlock3d* extents,
                                   double factor) const {
  const bool perspective = isPerspective(object);
  OdGeBoundBlock3d box;
  if (extents) {
    // A copy, so that setToBox below does not alter the caller's block.
    box = *extents;
  } else {
    if (!viewExtents(object, box))
      return false;
    if (!perspective)
      box.setToBox(true);
  }
  const OdGePoint3d currentTarget = target(object);
  const OdGeVector3d viewDir = direction(object);
  const OdGeVector3d up = upVector(object);
  const OdGeMatrix3d eyeToWorldMatrix = eyeToWorld(object);

  OdGePoint3d newTarget;
  double width = 0.0;
  double height = 0.0;
  if (!perspective) {
    // Only the minimum and maximum corners are used below, so an oblique block must first become a
    // box along the eye axes.
    if (!box.isBox())
      box.setToBox(true);
    OdGePoint3d minPoint;
    OdGePoint3d maxPoint;
    box.getMinMaxPoints(minPoint, maxPoint);
    const auto clamp = [](double value) { return std::clamp(value, -kClamp, kClamp); };
    minPoint.set(clamp(minPoint.x), clamp(minPoint.y), clamp(minPoint.z));
    maxPoint.set(clamp(maxPoint.x), clamp(maxPoint.y), clamp(maxPoint.z));
    OdGePoint3d centre((minPoint.x + maxPoint.x) / 2.0, (minPoint.y + maxPoint.y) / 2.0,
                       (minPoint.z + maxPoint.z) / 2.0);
    centre.transformBy(eyeToWorldMatrix);
    // The centre's depth along the view direction is dropped: the target slides within its own
    // plane and the view only pans.
    newTarget = projectOntoPlane(centre, currentTarget, viewDir);
    width = maxPoint.x - minPoint.x;
    height = maxPoint.y - minPoint.y;
    if (std::fabs(factor - 1.0) > 1e-10) {
      width *= factor;
      height *= factor;
    }
  } else {
    const double currentWidth = fieldWidth(object);
    const double currentHeight = fieldHeight(object);
    // The camera's distance from the target, proportional to the field's diagonal. Lens length 84
    // with a field of 30 by 40 gives 84 / 42 * 50 = 100.
    const double focal = lensLength(object) / 42.0 *
                         std::sqrt(currentWidth * currentWidth + currentHeight * currentHeight);
    // A zero lens or field gives no camera; the view stays as it is rather than turn to NaN.
    if (!(focal > 1e-10) || !(currentWidth > 0.0) || !(currentHeight > 0.0))
      return false;
    OdGePoint3d base;
    OdGeVector3d side1;
    OdGeVector3d side2;
    OdGeVector3d side3;
    box.get(base, side1, side2, side3);
    OdGePoint3d corners[8];
    // Each bit of the index adds one side, so index 5 is base + side1 + side3. All eight corners
    // are needed because the block may be oblique.
    for (int index = 0; index < 8; ++index) {
      corners[index] = base;
      if (index & 1)
        corners[index] += side1;
      if (index & 2)
        corners[index] += side2;
      if (index & 4)
        corners[index] += side3;
    }
    double cameraX = 0.0;
    double depthX = 0.0;
    double cameraY = 0.0;
    double depthY = 0.0;
    // The slope is half the field over the distance: width 30 at distance 100 gives 0.15.
    perspectiveCamera(corners, /*useX=*/true, currentWidth / (2.0 * focal), cameraX, depthX);
    perspectiveCamera(corners, /*useX=*/false, currentHeight / (2.0 * focal), cameraY, depthY);
    // The greater depth fits both planes: moving the camera back along its axis only widens the
    // field at every corner, whereas the smaller depth would cut off corners in the other plane.
    OdGePoint3d camera(cameraX, cameraY, std::max(depthX, depthY));
    camera.transformBy(eyeToWorldMatrix);
    newTarget = projectOntoPlane(camera, currentTarget, viewDir);
    const double distance = camera.distanceTo(newTarget);
    // Keeping the ratio of field to distance keeps the lens length. Continuing the example,
    // distance 200 gives 60 by 80, whose diagonal 100 leads back to 84 / 42 * 100 = 200.
    width = distance * currentWidth / focal;
    height = distance * currentHeight / focal;
  }
  const OdGeVector3d xAxis = up.crossProduct(viewDir);
  // The offset is the target's position along the view's axes, measured from the world origin.
  // Seen from above with up along Y, target (5, 7, 0) gives (5, 7).
  const OdGeVector2d offset(newTarget.asVector().dotProduct(xAxis),
                            newTarget.asVector().dotProduct(up));
  setView(object, newTarget, viewDir, up, width, height, perspective, offset);
  return true;
}

// Copies the UCS flags, icon, snap and grid settings only. The view and the UCS itself are copied
// by setView and setUcs.
void OdDbAbstractViewportData::setProps(OdRxObject* object, const OdRxObject* source) const {
  const OdDbAbstractViewportDataPtr from = OdDbAbstractViewportData::castChecked(source);
  setUcsPerViewport(object, from->isUcsSavedWithViewport(source));
  setUcsFollowModeOn(object, from->isUcsFollowModeOn(source));
  setIconEnabled(object, from->iconEnabled(source));
  setIconAtOrigin(object, from->iconAtOrigin(source));
  setCircleSides(object, from->circleSides(source));
  setSnapOn(object, from->isSnapOn(source));
  setIsometricSnap(object, from->isIsometricSnap(source));
  setSnapAngle(object, from->snapAngle(source));
  setSnapBase(object, from->snapBase(source));
  setSnapIncrement(object, from->snapIncrement(source));
  setSnapIsoPair(object, from->snapIsoPair(source));
  setGridOn(object, from->isGridOn(source));
  setGridIncrement(object, from->gridIncrement(source));
  setGridBoundToLimits(object, from->isGridBoundToLimits(source));
  setGridAdaptive(object, from->isGridAdaptive(source));
  setGridSubdivisionRestricted(object, from->isGridSubdivisionRestricted(source));
  setGridFollow(object, from->isGridFollow(source));
  setGridMajor(object, from->gridMajor(source));
}

// True when each side runs along one coordinate axis, in whatever order: (0, 3, 0) passes and (2,
// 3, 0) fails. A side of zero length passes too, so flat blocks count as axial.
bool oddbIsAxialBlock(const OdGeBoundBlock3d& block) {
  OdGePoint3d base;
  OdGeVector3d sides[3];
  block.get(base, sides[0], sides[1], sides[2]);
  for (const OdGeVector3d& side : sides) {
    int nonZero = 0;
    for (double c : {side.x, side.y, side.z})
      nonZero += std::fabs(c) > kOffsetTolerance ? 1 : 0;
    if (nonZero > 1)
      return false;
  }
  return true;
}

bool oddbZoomViewportExtents(OdRxObject* object) {
  const OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::castChecked(object);
  // Fits the object's own extents; in a parallel view the factor leaves a small border, so extents
  // 100 wide get a field of 102, one unit more on either side.
  return data->zoomExtents(object, nullptr, 1.02);
}
