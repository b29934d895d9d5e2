/*
 * Keeps the state of one view on a device (camera, viewport, clips, drawables, frozen layers) and
 * derives from it the matrices, device rectangles, culling volume and deviations that drawing
 * needs. setView and setViewport return early on unchanged values; otherwise they store them, drop
 * the cached matrices that depend on them, refresh the culling volume and invalidate, and a matrix
 * is rebuilt when a getter finds its valid bit off. Drawables are kept as ordered records, those
 * with a model also being counted. isValid weighs the view's flags, the state of its models and
 * the device's invalid rectangles together.
 */
#include "graphics/system/view/OdGsViewImpl.h"

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeTol.h"
#include "graphics/system/culling/OdGsCullingVolume.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/device/OdGsLineweight.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/module/OdGsBaseModule.h"
#include "graphics/system/nodes/OdGsAwareFlags.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/view/OdGsBaseViewVectorizer.h"
#include "graphics/vectorise/OdGiContext.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdDToStr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

OD_RX_DEFINE_CLASS(OdGsViewImpl, OdGsView, OdGsBaseViewVectorizer::pseudoConstructor)

namespace {

// So small that for ordinary values it means exact equality: any real change of a camera value
// counts as a change.
constexpr double kTinyTolerance = 1e-100;

bool nearlyEqual(double a, double b, double tolerance) {
  return std::fabs(a - b) <= tolerance;
}
bool nearlyEqual(const OdGePoint3d& a, const OdGePoint3d& b, double tolerance) {
  return nearlyEqual(a.x, b.x, tolerance) && nearlyEqual(a.y, b.y, tolerance) &&
         nearlyEqual(a.z, b.z, tolerance);
}
bool nearlyEqual(const OdGeVector3d& a, const OdGeVector3d& b, double tolerance) {
  return nearlyEqual(a.x, b.x, tolerance) && nearlyEqual(a.y, b.y, tolerance) &&
         nearlyEqual(a.z, b.z, tolerance);
}
bool nearlyEqual(const OdGePoint2d& a, const OdGePoint2d& b, double tolerance) {
  return nearlyEqual(a.x, b.x, tolerance) && nearlyEqual(a.y, b.y, tolerance);
}

// E1 and E2 of the field size against the aspect.
double fieldE1(double s, double t, double aspect) {
  // The field is widened in one direction until it has the viewport's aspect. A field of 10 by 10
  // at aspect 2 becomes max(10, 20) = 20 wide and stays 10 high.
  return std::max(s, aspect * t);
}
// The counterpart for a field that is already too wide: 40 by 10 at aspect 2 keeps its width of 40
// and becomes 40 / 2 = 20 high.
double fieldE2(double s, double t, double aspect) {
  return s > aspect * t ? s / aspect : t;
}

// Keeps a divisor off zero without changing its sign: 0 becomes 1e-15, -1e-20 becomes -1e-15 and 3
// stays 3.
double clampAwayFromZero(double value) {
  if (value >= 0.0 && value <= 1e-15)
    return 1e-15;
  if (value < 0.0 && value >= -1e-15)
    return -1e-15;
  return value;
}

const OdGeMatrix3d& rotationMatrix(OdInt32 degrees) {
  static const OdGeMatrix3d matrices[4] = {
      OdGeMatrix3d(),
      OdGeMatrix3d::rotation(M_PI / 2.0, OdGeVector3d::kZAxis),
      OdGeMatrix3d::rotation(M_PI, OdGeVector3d::kZAxis),
      OdGeMatrix3d::rotation(3.0 * M_PI / 2.0, OdGeVector3d::kZAxis),
  };
  // The mask wraps full turns: 270 gives index 3 and 360 gives index 0 again.
  return matrices[(degrees / 90) & 3];
}

// The device extents of the box's eight corners, each transformed with homogeneous division.
OdGeExtents3d projectBox(const OdGeExtents3d& box, const OdGeMatrix3d& matrix) {
  OdGeExtents3d result;
  const OdGePoint3d& lo = box.minPoint();
  const OdGePoint3d& hi = box.maxPoint();
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of the counter picks the low or high side of one axis: corner 5 takes hi.x, lo.y
    // and hi.z. All eight are needed because a rotation or perspective can make any of them the
    // outermost.
    OdGePoint3d point((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                      (corner & 4) ? hi.z : lo.z);
    point.transformBy(matrix);
    result.addPoint(point);
  }
  return result;
}

// Whether the ray from the point along +x crosses an odd number of the polygon's edges.
bool polygonContains(const OdGePoint2d* points, OdInt32 count, const OdGePoint2d& point) {
  bool inside = false;
  for (OdInt32 i = 0, j = count - 1; i < count; j = i++) {
    const OdGePoint2d& a = points[i];
    const OdGePoint2d& b = points[j];
    // True only when one end lies above the point's height and the other does not. A vertex at
    // that very height is therefore not counted twice, and a horizontal edge never reaches the
    // division by b.y - a.y.
    if ((a.y > point.y) != (b.y > point.y)) {
      const double crossX = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < crossX)
        inside = !inside;
    }
  }
  return inside;
}

} // namespace

OdGsViewImpl::DeviceValidityGuard::DeviceValidityGuard(OdGsViewImpl& view)
    : m_pDevice(view.baseDevice()),
      m_wasValid(m_pDevice && !(m_pDevice->flags() & OdGsBaseVectorizeDevice::kInvalid)) {}

OdGsViewImpl::DeviceValidityGuard::~DeviceValidityGuard() {
  // Works towards valid only: a device that was already invalid when the guard was made keeps
  // whatever state it has now.
  if (m_pDevice && m_wasValid)
    m_pDevice->setValidState(true);
}

OdGsViewImpl::OdGsViewImpl() = default;

OdGsViewImpl::~OdGsViewImpl() {
  if (m_pModule)
    m_pModule->fireViewDestroying(this);
  // The list holds counted references, so each table is still there to take back the view's local
  // number.
  for (const OdSmartPtr<OdGsBaseModelLocalIds>& table : m_localIdOwners)
    table->releaseViewId(this);
  m_localIdOwners.clear();
  returnIdentifier();
  if (m_pDevice)
    m_pDevice->unregisterCreatedView(this);
  m_cachedDrawables = 0;
  // The records go without a word to the models; eraseAll does that and has to run earlier, as it
  // does in the destructor of the vectorizing view.
  m_drawables.clear();
}

void OdGsViewImpl::returnIdentifier() {
  // A number set through kSetViewportId was not taken from the device, and giving it back could
  // free a number that another view uses, such as the owner of a pooled clone.
  if (m_pDevice && !(m_clientInfo.viewportFlags & OdGsClientViewInfo::kSetViewportId))
    m_pDevice->giveBackViewId(m_viewId);
}

void OdGsViewImpl::setModule(OdGsBaseModule* module) {
  m_pModule = module;
}

void OdGsViewImpl::setViewFlags(OdUInt32 mask, bool set) {
  m_viewFlags = set ? (m_viewFlags | mask) : (m_viewFlags & ~mask);
}

// --- Set-up -------------------------------------------------------------------------------------

void OdGsViewImpl::init(OdGsBaseVectorizeDevice* device, const OdGsClientViewInfo* clientInfo,
                        bool /*perViewLayers*/) {
  if (m_pDevice)
    m_pDevice->unregisterCreatedView(this);
  m_pDevice = device;
  if (clientInfo)
    m_clientInfo = *clientInfo;
  // Tests the stored info rather than the argument, so a null clientInfo keeps to what the view
  // already holds. Without a device or a set number the view is number 0.
  if (m_clientInfo.viewportFlags & OdGsClientViewInfo::kSetViewportId)
    m_viewId = static_cast<OdUInt32>(m_clientInfo.viewportId);
  else
    m_viewId = device ? device->takeViewId() : 0;
  if (device)
    device->registerCreatedView(this);
}

OdUInt32 OdGsViewImpl::localViewId(OdGsBaseModel* model) {
  // Remembers the last model asked about, so a run of drawables of one model looks the number up
  // once. A null model stands for the view's own number.
  if (model && model == m_pIdCacheModel)
    return m_nIdCacheId;
  m_pIdCacheModel = model;
  m_nIdCacheId = model ? model->localViewId(this) : m_viewId;
  return m_nIdCacheId;
}

void OdGsViewImpl::addLocalIdOwner(OdGsBaseModelLocalIds* table) {
  m_localIdOwners.append(OdSmartPtr<OdGsBaseModelLocalIds>(table));
}

bool OdGsViewImpl::isSameView(const OdGsViewImpl* other) const {
  if (!other || m_pDevice != other->m_pDevice)
    return false;
  if (m_viewId == other->m_viewId)
    return true;
  return (m_clientInfo.viewportFlags & OdGsClientViewInfo::kSharesHelperCache) && m_pDevice &&
         m_pDevice->findHelperView() == this;
}

void OdGsViewImpl::clientViewInfo(OdGsClientViewInfo& info) const {
  info = m_clientInfo;
  // The number in use replaces the stored one, because a number taken from the device is never
  // written into m_clientInfo.
  info.viewportId = static_cast<OdInt32>(m_viewId);
}

// --- Lineweights --------------------------------------------------------------------------------

void OdGsViewImpl::setLineweightToDcScale(double scale) {
  // With a width table present even the same scale goes on, since the scale takes effect only once
  // the table is cleared.
  if (m_lineweightEnum.isEmpty() && scale == m_lineweightToDcScale)
    return;
  m_lineweightEnum.clear();
  m_lineweightToDcScale = scale;
  invalidate();
}

void OdGsViewImpl::setLineweightEnum(OdInt32 count, const OdUInt8* widths) {
  // A count of 0 leaves the table empty, which sends lineweightToPixels back to the scale.
  m_lineweightEnum.clear();
  for (OdInt32 i = 0; i < count; ++i)
    m_lineweightEnum.append(widths[i]);
  invalidate();
}

OdInt32 OdGsViewImpl::lineweightToPixels(OdInt32 lineweight) const {
  if (!m_lineweightEnum.isEmpty()) {
    const OdInt32 index = odgsLineweightIndex(lineweight);
    // A table shorter than the index is an error of the caller and throws instead of falling back
    // to the scale.
    if (index >= static_cast<OdInt32>(m_lineweightEnum.length()))
      throw OdError(eInvalidIndex);
    return m_lineweightEnum[static_cast<OdUInt32>(index)];
  }
  // Rounds in steps of 1/256 pixel and then drops the fraction: weight 25 at scale 0.1 gives 640
  // and so 2 pixels, while 2.999 pixels give 768 and so 3.
  return odrxRoundToIntSaturated(double(lineweight) * m_lineweightToDcScale * 256.0) >> 8;
}

double OdGsViewImpl::linetypeGenerationCriteria() const {
  OdGePoint2d density;
  getPixelDensity(OdGePoint3d::kOrigin, density, false);
  const double largest = std::max(std::fabs(density.x), std::fabs(density.y));
  // The density is in pixels per unit, so this is the length of 0.3 pixel: 0.03 at 10 pixels per
  // unit. A density of zero gives 0 instead of a division by zero.
  return largest == 0.0 ? 0.0 : 0.3 / largest;
}

// --- Viewport, clips, border --------------------------------------------------------------------

void OdGsViewImpl::setViewport(const OdGsDeviceRectDouble& rect) {
  const OdGePoint2d lowerLeft(rect.x0, rect.y0);
  const OdGePoint2d upperRight(rect.x1, rect.y1);
  // The device rectangle is compared with the general point tolerance, coarser than the near-exact
  // one used for the normalized viewport and the camera.
  const double tolerance = OdGeContext::tol.equalPoint();
  if (nearlyEqual(lowerLeft, m_dcLowerLeft, tolerance) &&
      nearlyEqual(upperRight, m_dcUpperRight, tolerance))
    return;
  m_dcLowerLeft = lowerLeft;
  m_dcUpperRight = upperRight;
  // The viewport enters only the world-to-device matrix, so the eye matrices stay cached. The view
  // properties follow because the aspect, and with it the field of the culling volume, may have
  // changed.
  dropCaches(kWorldToDeviceValid);
  updateViewProps();
  invalidate();
}

void OdGsViewImpl::getViewport(OdGsDeviceRectDouble& rect) const {
  rect = OdGsDeviceRectDouble{m_dcLowerLeft.x, m_dcLowerLeft.y, m_dcUpperRight.x, m_dcUpperRight.y};
}

void OdGsViewImpl::setViewport(const OdGePoint2d& lowerLeft, const OdGePoint2d& upperRight) {
  if (nearlyEqual(lowerLeft, m_normLowerLeft, kTinyTolerance) &&
      nearlyEqual(upperRight, m_normUpperRight, kTinyTolerance))
    return;
  m_normLowerLeft = lowerLeft;
  m_normUpperRight = upperRight;
  dropCaches(kWorldToDeviceValid);
  updateViewProps();
  invalidate();
}

void OdGsViewImpl::getViewport(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const {
  lowerLeft = m_normLowerLeft;
  upperRight = m_normUpperRight;
}

void OdGsViewImpl::setViewportClipRegion(OdInt32 numContours, const OdInt32* counts,
                                         const OdGePoint2d* points) {
  // A negative count adds no points but is stored with the others; pointInView steps over it by
  // the same rule, which keeps counts and points in line.
  OdUInt32 total = 0;
  for (OdInt32 i = 0; i < numContours; ++i)
    total += static_cast<OdUInt32>(std::max(counts[i], 0));
  const bool sameCounts =
      m_clipCounts.length() == static_cast<OdUInt32>(std::max(numContours, 0)) &&
      (numContours <= 0 ||
       std::memcmp(m_clipCounts.asArrayPtr(), counts, sizeof(OdInt32) * numContours) == 0);
  // Compared byte by byte, so 0.0 against -0.0 counts as a change, at the cost of one redraw.
  const bool samePoints = m_clipPoints.length() == total &&
                          (total == 0 || std::memcmp(m_clipPoints.asArrayPtr(), points,
                                                     sizeof(OdGePoint2d) * total) == 0);
  if (sameCounts && samePoints)
    return;
  m_clipCounts.clear();
  for (OdInt32 i = 0; i < numContours; ++i)
    m_clipCounts.append(counts[i]);
  m_clipPoints.clear();
  for (OdUInt32 i = 0; i < total; ++i)
    m_clipPoints.append(points[i]);
  invalidate();
}

void OdGsViewImpl::setViewportClipRegion(OdInt32 numContours, const OdInt32* counts,
                                         const OdGsDevicePoint* points) {
  OdUInt32 total = 0;
  for (OdInt32 i = 0; i < numContours; ++i)
    total += static_cast<OdUInt32>(std::max(counts[i], 0));
  OdGsClipPoints converted;
  converted.setCapacity(total);
  for (OdUInt32 i = 0; i < total; ++i)
    converted.append(OdGePoint2d(points[i].x, points[i].y));
  // The double overload does the comparing and storing, so both forms of the call share one notion
  // of an unchanged region.
  setViewportClipRegion(numContours, counts, converted.asArrayPtr());
}

void OdGsViewImpl::viewportClipRegion(OdGsClipCounts& counts, OdGsClipPoints& points) const {
  counts = m_clipCounts;
  points = m_clipPoints;
}

void OdGsViewImpl::viewportClipRegion(OdGsClipCounts& counts, OdGsDeviceClipPoints& points) const {
  counts = m_clipCounts;
  points.clear();
  // The contours are kept as doubles, so fractional points come back rounded here and values
  // outside the integer range saturate.
  for (const OdGePoint2d& point : m_clipPoints)
    points.append(
        OdGsDevicePoint{odrxRoundToIntSaturated(point.x), odrxRoundToIntSaturated(point.y)});
}

void OdGsViewImpl::setViewportBorderProperties(OdUInt32 color, OdInt32 width) {
  m_borderColor = color;
  m_borderWeight = width;
}

void OdGsViewImpl::getViewportBorderProperties(OdUInt32& color, OdInt32& width) const {
  color = m_borderColor;
  width = m_borderWeight;
}

void OdGsViewImpl::setViewportBorderVisibility(bool visible) {
  setViewFlags(kBorderVisible, visible);
}

void OdGsViewImpl::setDeviceAxesInverted(bool xInverted, bool yInverted) {
  m_deviceXInverted = xInverted;
  m_deviceYInverted = yInverted;
}

bool OdGsViewImpl::pointInView(const OdGePoint2d& point) const {
  if (!m_clipCounts.isEmpty()) {
    OdUInt32 containing = 0;
    OdUInt32 start = 0;
    for (OdInt32 count : m_clipCounts) {
      // A contour that is empty or reaches past the stored points is skipped, yet the start still
      // moves on below so that the next contour finds its own points.
      if (count > 0 && start + count <= m_clipPoints.length() &&
          polygonContains(m_clipPoints.asArrayPtr() + start, count, point))
        ++containing;
      start += static_cast<OdUInt32>(std::max(count, 0));
    }
    // Even-odd rule over the contours: a point inside an outer contour counts 1 and is in view,
    // one inside a hole in it counts 2 and is not.
    return (containing & 1) != 0;
  }
  OdGsDeviceRect rect;
  getViewport(rect);
  // The corners may come in either order, so they are sorted before the test, which includes the
  // edges.
  rect = rect.normalized();
  return point.x >= rect.x0 && point.x <= rect.x1 && point.y >= rect.y0 && point.y <= rect.y1;
}

// --- Camera -------------------------------------------------------------------------------------

void OdGsViewImpl::setView(const OdGePoint3d& position, const OdGePoint3d& target,
                           const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                           Projection projection) {
  const bool perspective = projection == kPerspective;
  if (nearlyEqual(position, m_position, kTinyTolerance) &&
      nearlyEqual(target, m_target, kTinyTolerance) &&
      nearlyEqual(upVector, m_upVector, kTinyTolerance) &&
      nearlyEqual(fieldWidth, m_fieldWidth, kTinyTolerance) &&
      nearlyEqual(fieldHeight, m_fieldHeight, kTinyTolerance) && perspective == isPerspective())
    return;
  m_position = position;
  m_target = target;
  m_upVector = upVector;
  m_eyeVector = position - target;
  // The length is taken as the vector becomes a unit vector: position (0, 0, 5) with the target at
  // the origin gives the direction (0, 0, 1) and the distance 5.
  m_eyeDistance = m_eyeVector.normalizeGetLength(1e-300);
  // Up (0, 1, 0) and eye (0, 0, 1) give x (1, 0, 0). The up vector is used as given, neither
  // scaled nor squared up, so the caller has to pass a unit vector at right angles to the viewing
  // direction or the eye frame is skewed.
  m_xVector = m_upVector.crossProduct(m_eyeVector);
  m_fieldWidth = fieldWidth;
  m_fieldHeight = fieldHeight;
  setViewFlags(kPerspectiveOn, perspective);
  onCameraChanged();
}

void OdGsViewImpl::onCameraChanged() {
  // All three matrices go: eye-to-world is built from the camera, world-to-eye is its inverse, and
  // world-to-device contains the latter.
  dropCaches(kWorldToDeviceValid | kEyeToWorldValid | kWorldToEyeValid);
  updateViewProps();
  invalidate();
}

void OdGsViewImpl::setLensLength(double lensLength) {
  if (lensLength == m_lensLength)
    return;
  m_lensLength = lensLength;
  // The lens length works through the focal length, which enters the projection but not the eye
  // matrices.
  dropCaches(kWorldToDeviceValid);
  invalidate();
}

void OdGsViewImpl::setEnableFrontClip(bool enable) {
  if (enable == isFrontClipped())
    return;
  setViewFlags(kFrontClipOn, enable);
  invalidate();
}

void OdGsViewImpl::setFrontClip(double distance) {
  if (distance == m_frontClip)
    return;
  m_frontClip = distance;
  invalidate();
}

void OdGsViewImpl::setEnableBackClip(bool enable) {
  if (enable == isBackClipped())
    return;
  setViewFlags(kBackClipOn, enable);
  invalidate();
}

void OdGsViewImpl::setBackClip(double distance) {
  if (distance == m_backClip)
    return;
  m_backClip = distance;
  invalidate();
}

OdInt32 OdGsViewImpl::deviceRotation() const {
  // The order of the device corners encodes a rotation: upright is 0, x reversed 90, both reversed
  // 180, y reversed 270. An inverted device axis flips its sign first, so corners at y 600 and 0
  // on a device with inverted y still mean 0.
  double sx = m_dcUpperRight.x > m_dcLowerLeft.x ? 1.0 : -1.0;
  double sy = m_dcUpperRight.y > m_dcLowerLeft.y ? 1.0 : -1.0;
  if (m_deviceXInverted)
    sx = -sx;
  if (m_deviceYInverted)
    sy = -sy;
  if (sx > 0.0)
    return sy > 0.0 ? 0 : 270;
  return sy > 0.0 ? 90 : 180;
}

double OdGsViewImpl::viewportAspect() const {
  double h = (m_normUpperRight.y - m_normLowerLeft.y) * (m_dcUpperRight.y - m_dcLowerLeft.y);
  // Sizes under half a pixel count as half a pixel, which keeps the aspect finite. A viewport of
  // 800 by 400 gives 2, one of 800 by 0 gives 1600.
  if (h >= -0.5 && h <= 0.5)
    h = 0.5;
  const double w = (m_normUpperRight.x - m_normLowerLeft.x) * (m_dcUpperRight.x - m_dcLowerLeft.x);
  return std::fabs(w) > 0.5 ? std::fabs(w / h) : std::fabs(0.5 / h);
}

void OdGsViewImpl::fieldExtents(double& x, double& y) const {
  const double aspect = viewportAspect();
  const OdInt32 rotation = deviceRotation();
  // On a quarter turn the field's width and height change places, because the result is along the
  // device's axes. A field of 30 by 10 at aspect 2, turned by 90 degrees, gives x = max(10, 60) =
  // 60 and y = 30.
  if (rotation == 0 || rotation == 180) {
    x = fieldE1(m_fieldWidth, m_fieldHeight, aspect);
    y = fieldE2(m_fieldWidth, m_fieldHeight, aspect);
  } else {
    x = fieldE1(m_fieldHeight, m_fieldWidth, aspect);
    y = fieldE2(m_fieldHeight, m_fieldWidth, aspect);
  }
}

double OdGsViewImpl::fieldWidth() const {
  const double aspect = viewportAspect();
  const OdInt32 rotation = deviceRotation();
  if (rotation == 0 || rotation == 180)
    return fieldE1(m_fieldWidth, m_fieldHeight, aspect);
  // Stays with the camera's own axes, so on a quarter turn this is the y of fieldExtents and
  // fieldHeight is its x.
  return fieldE2(m_fieldHeight, m_fieldWidth, aspect);
}

double OdGsViewImpl::fieldHeight() const {
  const double aspect = viewportAspect();
  const OdInt32 rotation = deviceRotation();
  if (rotation == 0 || rotation == 180)
    return fieldE2(m_fieldWidth, m_fieldHeight, aspect);
  return fieldE1(m_fieldHeight, m_fieldWidth, aspect);
}

double OdGsViewImpl::focalLength() const {
  double x = 0.0;
  double y = 0.0;
  fieldExtents(x, y);
  // Proportional to the diagonal of the fitted field, not of the field as set: extents of 30 by 40
  // and a lens length of 84 give 2 * 50 = 100.
  return m_lensLength / 42.0 * std::sqrt(x * x + y * y);
}

// --- Matrices -----------------------------------------------------------------------------------

OdGeMatrix3d OdGsViewImpl::eyeToWorldMatrix() const {
  if (!(m_viewFlags & kEyeToWorldValid)) {
    // The origin of the eye frame is the target, not the camera. The target lies at z 0, the
    // camera at z m_eyeDistance, and points nearer to the viewer have a greater z.
    m_eyeToWorld.setCoordSystem(m_target, m_xVector, m_upVector, m_eyeVector);
    const_cast<OdGsViewImpl*>(this)->m_viewFlags |= kEyeToWorldValid;
  }
  return m_eyeToWorld;
}

OdGeMatrix3d OdGsViewImpl::worldToEyeMatrix() const {
  // Called for its side effect: it rebuilds m_worldToEye when the valid bit is off.
  worldToEyeStamp();
  return m_worldToEye;
}

OdUInt64 OdGsViewImpl::worldToEyeStamp() const {
  if (!(m_viewFlags & kWorldToEyeValid)) {
    m_worldToEye = eyeToWorldMatrix().inverse();
    // Grows with each rebuild, so whoever keeps an old stamp can tell that the camera has moved
    // without comparing matrices.
    ++m_worldToEyeStamp;
    const_cast<OdGsViewImpl*>(this)->m_viewFlags |= kWorldToEyeValid;
  }
  return m_worldToEyeStamp;
}

OdGeMatrix3d OdGsViewImpl::screenMatrix() const {
  OdGeMatrix3d matrix;
  const double width = std::fabs(m_dcUpperRight.x - m_dcLowerLeft.x);
  const double height = std::fabs(m_dcUpperRight.y - m_dcLowerLeft.y);
  matrix(0, 0) = m_deviceXInverted ? -width : width;
  matrix(1, 1) = m_deviceYInverted ? -height : height;
  double minDepth = 0.0;
  double maxDepth = 0.0;
  // Without a depth range, z takes the scale of y and is always turned round, whether or not the y
  // axis is inverted.
  if (!depthRange(minDepth, maxDepth))
    matrix(2, 2) = -std::fabs(matrix(1, 1));
  const double minX = std::min(m_dcLowerLeft.x, m_dcUpperRight.x);
  const double maxX = std::max(m_dcLowerLeft.x, m_dcUpperRight.x);
  const double minY = std::min(m_dcLowerLeft.y, m_dcUpperRight.y);
  const double maxY = std::max(m_dcLowerLeft.y, m_dcUpperRight.y);
  // An inverted axis starts from its far edge: with y from 0 to 600 inverted, normalized 0 lands
  // on 600 and normalized 1 on 0.
  matrix(0, 3) = m_deviceXInverted ? maxX : minX;
  matrix(1, 3) = m_deviceYInverted ? maxY : minY;
  return matrix;
}

OdGeMatrix3d OdGsViewImpl::perspectiveMatrix() const {
  OdGeMatrix3d matrix;
  // Makes w = 1 - z / focal. With a focal length of 100 a point at x 10 and z 50 gets w 0.5 and
  // moves out to x 20; at z 100 w would be 0.
  if (isPerspective())
    matrix(3, 2) = -1.0 / focalLength();
  return matrix;
}

OdGeMatrix3d OdGsViewImpl::projectionMatrix() const {
  OdGeMatrix3d matrix;
  double x = 0.0;
  double y = 0.0;
  fieldExtents(x, y);
  // A field of zero size would otherwise divide by zero in the scales below.
  x = clampAwayFromZero(x);
  y = clampAwayFromZero(y);
  matrix(0, 0) = (m_normUpperRight.x - m_normLowerLeft.x) / x;
  matrix(1, 1) = (m_normUpperRight.y - m_normLowerLeft.y) / y;
  double front = 0.0;
  double back = 1.0;
  double minDepth = 0.0;
  double maxDepth = 0.0;
  auto* self = const_cast<OdGsViewImpl*>(this);
  // The depthRange defined below answers false and leads to the else branch; the scene's depth
  // matters only where it answers true.
  if (depthRange(minDepth, maxDepth)) {
    if (sceneDepth(front, back)) {
      // One unit of room on each side keeps content off the end planes and a flat scene from
      // having no depth: z from 0 to 0 becomes front 1 and back -1.
      front += 1.0;
      back -= 1.0;
      // The clip planes can only narrow the range; one that lies outside the scene changes
      // nothing.
      if (isBackClipped() && m_backClip > back)
        back = m_backClip;
      if (isFrontClipped() && m_frontClip < front)
        front = m_frontClip;
      if (isPerspective()) {
        const double focal = focalLength();
        // The perspective divides by zero at z equal to the focal length, so the front is drawn
        // back to just before it.
        if (focal < front)
          front = focal * (1.0 - 1e-10);
        OdGePoint3d backPoint(0.0, 0.0, back);
        OdGePoint3d frontPoint(0.0, 0.0, front);
        doPerspective(backPoint);
        doPerspective(frontPoint);
        back = backPoint.z;
        front = frontPoint.z;
        // A span beyond about 8388608 is cut to 838860.8, measured from the back.
        if (std::fabs(1.0 / (front - back)) < 1.1920929e-7)
          front = back + 838860.8;
      }
      front = std::clamp(front, minDepth, maxDepth);
      if (back < minDepth)
        back = minDepth;
      if (back > maxDepth)
        back = maxDepth;
      self->m_viewFlags &= ~OdUInt32(kNoSceneDepth);
    } else {
      // The scene has no extents yet, so a unit range stands in. The flag lets setViewExtents drop
      // the finished matrix as soon as valid extents arrive.
      self->m_viewFlags |= kNoSceneDepth;
      front = 1.0;
      back = 0.0;
    }
  } else {
    front = 0.0;
    // Here z gets the scale of y, negated when x alone is mirrored: a viewport of height 1 on a
    // field 20 high gives l = 0.05, back = 20 and a z scale of 1 / 20. A y scale close to zero
    // falls back to a depth of 1.
    double l = matrix(1, 1);
    if (matrix(0, 0) < 0.0 && l > 0.0)
      l = -l;
    back = std::fabs(l) > 1e-10 ? 1.0 / l : 1.0;
  }
  matrix(2, 2) = 1.0 / (back - front);
  matrix(2, 3) = -front / (back - front);
  // The eye origin is the target, so this puts the target in the middle of the normalized
  // viewport, at 0.5 for one from 0 to 1.
  matrix(0, 3) = (m_normLowerLeft.x + m_normUpperRight.x) / 2.0;
  matrix(1, 3) = (m_normLowerLeft.y + m_normUpperRight.y) / 2.0;
  // Both factors are multiplied on the right, so a point is first rotated, then put in
  // perspective, and only then scaled and moved.
  if (isPerspective())
    matrix.postMultBy(perspectiveMatrix());
  matrix.postMultBy(rotationMatrix(deviceRotation()));
  return matrix;
}

OdGeMatrix3d OdGsViewImpl::worldToDeviceMatrix() const {
  if (!(m_viewFlags & kWorldToDeviceValid)) {
    // Read from the right: world to eye, eye to the normalized viewport, and that to device units.
    m_worldToDevice = screenMatrix() * projectionMatrix() * worldToEyeMatrix();
    const_cast<OdGsViewImpl*>(this)->m_viewFlags |= kWorldToDeviceValid;
  }
  return m_worldToDevice;
}

bool OdGsViewImpl::doPerspective(OdGePoint3d& point) const {
  // A point level with or behind the viewer has no image; it is left untouched and the answer is
  // false, as it is in a parallel view.
  if (!isPerspective() || !(focalLength() > point.z))
    return false;
  point.transformBy(perspectiveMatrix());
  return true;
}

bool OdGsViewImpl::doInversePerspective(OdGePoint3d& point) const {
  const double focal = focalLength();
  if (!isPerspective() || !(std::fabs(focal + point.z) > 1e-10))
    return false;
  // Undoes z' = focal * z / (focal - z). With a focal length of 100, a projected z of 100 goes
  // back to 50, and the factor 0.5 brings x from 20 back to 10. z must be restored first, because
  // the factor is computed from it.
  point.z = focal * point.z / (focal + point.z);
  const double factor = 1.0 - point.z / focal;
  point.x *= factor;
  point.y *= factor;
  return true;
}

void OdGsViewImpl::viewportEyeCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const {
  OdGePoint3d target = m_target;
  target.transformBy(worldToEyeMatrix());
  const double halfWidth = fieldWidth() / 2.0;
  const double halfHeight = fieldHeight() / 2.0;
  lowerLeft = OdGePoint2d(target.x - halfWidth, target.y - halfHeight);
  upperRight = OdGePoint2d(target.x + halfWidth, target.y + halfHeight);
}

void OdGsViewImpl::getPixelDensity(const OdGePoint3d& point, OdGePoint2d& density,
                                   bool usePerspective) const {
  double x = 0.0;
  double y = 0.0;
  fieldExtents(x, y);
  x = clampAwayFromZero(x);
  y = clampAwayFromZero(y);
  const double deviceWidth = m_dcUpperRight.x - m_dcLowerLeft.x;
  const double deviceHeight = m_dcUpperRight.y - m_dcLowerLeft.y;
  // Pixels per unit of the field: 800 pixels over a field of 40 in a full viewport give 20. The
  // absolute value makes the order of the corners irrelevant.
  density.x = std::fabs(deviceWidth / x * (m_normUpperRight.x - m_normLowerLeft.x));
  density.y = std::fabs(deviceHeight / y * (m_normUpperRight.y - m_normLowerLeft.y));
  if (usePerspective && isPerspective()) {
    OdGePoint3d eyePoint = point;
    eyePoint.transformBy(worldToEyeMatrix());
    // Nearer points are drawn larger and so have more pixels per unit: z 50 at a focal length of
    // 100 gives the factor 0.5 and turns a density of 20 into 40.
    const double factor = 1.0 - eyePoint.z / focalLength();
    density.x = std::fabs(density.x / factor);
    density.y = std::fabs(density.y / factor);
  }
}

bool OdGsViewImpl::sceneDepth(double& front, double& back) const {
  OdGeExtents3d extents;
  getViewExtents(extents);
  if (!extents.isValidExtents())
    return false;
  extents.transformBy(worldToEyeMatrix());
  // Eye z grows towards the viewer, so the front is the maximum and the back the minimum.
  front = extents.maxPoint().z;
  back = extents.minPoint().z;
  return true;
}

bool OdGsViewImpl::depthRange(double&, double&) const {
  return false;
}

void OdGsViewImpl::setViewExtents(const OdGeExtents3d& extents, bool merge) {
  OdMutexAutoLock<OdMutexAux> lock(m_extentsLock);
  if (merge)
    m_viewExtents.addExt(extents);
  else
    m_viewExtents = extents;
  if ((m_viewFlags & kNoSceneDepth) && m_viewExtents.isValidExtents()) {
    m_viewFlags &= ~OdUInt32(kNoSceneDepth);
    m_viewFlags &= ~OdUInt32(kWorldToDeviceValid);
  }
}

void OdGsViewImpl::getViewExtents(OdGeExtents3d& extents) const {
  OdMutexAutoLock<OdMutexAux> lock(m_extentsLock);
  extents = m_viewExtents;
}

// --- Rectangles on the device -------------------------------------------------------------------

void OdGsViewImpl::viewportScreenCorners(OdGePoint2d& lowerLeft, OdGePoint2d& upperRight) const {
  const OdGeMatrix3d screen = screenMatrix();
  auto map = [&screen](const OdGePoint2d& point) {
    return OdGePoint2d(screen(0, 3) + screen(0, 0) * point.x + screen(0, 1) * point.y,
                       screen(1, 3) + screen(1, 0) * point.x + screen(1, 1) * point.y);
  };
  lowerLeft = map(m_normLowerLeft);
  upperRight = map(m_normUpperRight);
  // Puts the corners in the order the device axis asks for: lower x first on a plain axis, higher
  // x first on an inverted one. Equal values are left alone, since neither order is wrong for
  // them.
  if ((lowerLeft.x > upperRight.x) != m_deviceXInverted && lowerLeft.x != upperRight.x)
    std::swap(lowerLeft.x, upperRight.x);
  if ((lowerLeft.y > upperRight.y) != m_deviceYInverted && lowerLeft.y != upperRight.y)
    std::swap(lowerLeft.y, upperRight.y);
}

OdGsDeviceRect OdGsViewImpl::viewportDcRect() const {
  OdGePoint2d a;
  OdGePoint2d b;
  viewportScreenCorners(a, b);
  // Rounds outwards so that partly covered pixels belong to the rectangle: 10.2 to 20.1 becomes 10
  // to 21.
  return OdGsDeviceRect{odrxRoundToIntSaturated(std::floor(std::min(a.x, b.x))),
                        odrxRoundToIntSaturated(std::floor(std::min(a.y, b.y))),
                        odrxRoundToIntSaturated(std::ceil(std::max(a.x, b.x))),
                        odrxRoundToIntSaturated(std::ceil(std::max(a.y, b.y)))};
}

void OdGsViewImpl::viewportDcCorners(OdGsDevicePoint& lowerLeft,
                                     OdGsDevicePoint& upperRight) const {
  OdGePoint2d a;
  OdGePoint2d b;
  viewportScreenCorners(a, b);
  // Rounds to the nearest pixel and keeps the corners as they are, so on an inverted axis the
  // lower left may hold the greater value; viewportDcRect sorts and rounds outwards instead.
  lowerLeft = OdGsDevicePoint{odrxRoundToIntSaturated(a.x), odrxRoundToIntSaturated(a.y)};
  upperRight = OdGsDevicePoint{odrxRoundToIntSaturated(b.x), odrxRoundToIntSaturated(b.y)};
}

bool OdGsViewImpl::isOnDevice() const {
  if (m_dcLowerLeft.x == m_dcUpperRight.x || m_dcLowerLeft.y == m_dcUpperRight.y)
    return false;
  // With no output rectangle to compare against, a viewport that has an area is enough.
  if (!m_pDevice)
    return true;
  const OdGsDeviceRect overlap =
      viewportDcRect().intersectWith(m_pDevice->outputRect().normalized());
  return overlap.x1 >= overlap.x0;
}

// --- Mode, drawables, validity ------------------------------------------------------------------

void OdGsViewImpl::setMode(OdInt32 mode) {
  if (mode == m_renderMode)
    return;
  OdGiContext* context = userGiContext();
  // The mode is exchanged before it is stored, so the regeneration kind below follows the 2D mode.
  if (mode == kWireframe && context && context->isPlotGeneration())
    mode = k2DOptimized;
  m_renderMode = mode;
  switch (mode) {
  case kHiddenLine:
    m_regenKind = 3;
    break;
  case kFlatShaded:
  case kGouraudShaded:
  case kFlatShadedWithWireframe:
  case kGouraudShadedWithWireframe:
    m_regenKind = 4;
    break;
  case kBoundingBox:
    m_regenKind = 7;
    break;
  default:
    m_regenKind = 2;
  }
  invalidate();
}

bool OdGsViewImpl::add(OdGiDrawable* drawable, OdGsModel* model) {
  if (!drawable)
    throw OdError(eNullObjectPointer);
  OdGsBaseModel* baseModel = nullptr;
  if (model) {
    // The class is checked before anything is stored, so a rejected model leaves the view as it
    // was.
    baseModel = dynamic_cast<OdGsBaseModel*>(model);
    if (!baseModel)
      throw OdError(eNotThatKindOfClass);
  }
  DrawableHolder holder;
  // A record holds either the id or the drawable, never both. A persistent drawable is opened by
  // its id whenever it is needed, and openRootDrawable and erase tell the two kinds apart by the
  // id.
  if (drawable->isPersistent() && drawable->id())
    holder.drawableId = drawable->id();
  else
    holder.drawable = drawable;
  holder.model = model;
  OdUInt32 index = m_drawables.length();
  if (m_pDevice && (m_pDevice->flags() & OdGsBaseVectorizeDevice::kSortRenderTypes)) {
    // Before the first record whose render type comes later in the device's order.
    const OdInt32 place = renderPlace(holder);
    for (OdUInt32 i = 0; i < m_drawables.length(); ++i) {
      // The comparison is strict, so drawables of equal place keep the order in which they were
      // added: a new 2 among 1, 2, 2, 3 goes to index 3.
      if (renderPlace(m_drawables[i]) > place) {
        index = i;
        break;
      }
    }
  }
  m_drawables.insertAt(index, holder);
  if (baseModel) {
    // Counts the records that have a model. Zero lets the model loops return at once, and isValid
    // compares it with the number of records.
    ++m_cachedDrawables;
    baseModel->addView(this);
  }
  invalidate();
  return true;
}

// Uses m_pDevice untested; add calls it only after checking that there is a device.
OdInt32 OdGsViewImpl::renderPlace(const DrawableHolder& holder) const {
  // A model is placed by its render type, a record without one by the device's default.
  if (const auto* model = static_cast<const OdGsBaseModel*>(modelOf(holder)))
    return m_pDevice->mapValue(model->renderType());
  return m_pDevice->mapValue(m_pDevice->queryZeroA());
}

OdGsBaseModel* OdGsViewImpl::modelOf(const DrawableHolder& holder) {
  // The downcast needs no check because add rejects a model of another class; a record without a
  // model gives null.
  return static_cast<OdGsBaseModel*>(static_cast<OdGsModel*>(holder.model.get()));
}

OdGiDrawablePtr OdGsViewImpl::openRootDrawable(const DrawableHolder& holder) const {
  if (holder.drawableId) {
    OdGiContext* context = userGiContext();
    // Null without a context, so each caller has to test the result before using it.
    return context ? context->openDrawable(holder.drawableId) : OdGiDrawablePtr();
  }
  return holder.drawable;
}

void OdGsViewImpl::invalidateDrawable(const OdGiPathNode& path) {
  // Only a whole redraw already pending makes the region redundant: stale cached content (a
  // container out of date after an erase) does not get the region redrawn by itself.
  if ((m_viewFlags & kInvalid) ||
      (m_pDevice && (m_pDevice->flags() & OdGsBaseVectorizeDevice::kInvalid)))
    return;
  // The view's records hold roots only, so a change deep in the path is traced to its topmost
  // drawable and redraws that drawable's region.
  const OdGiPathNode* root = &path;
  while (root->parent())
    root = root->parent();
  OdDbStub* id = root->persistentDrawableId();
  const OdGiDrawable* transient = root->transientDrawable();
  for (OdUInt32 i = m_drawables.length(); i-- > 0;) {
    const DrawableHolder& holder = m_drawables[i];
    // A root with an id is looked up by the id, one without by its address.
    if (id ? holder.drawableId != id : holder.drawable.get() != transient)
      continue;
    const OdGiDrawablePtr drawable = openRootDrawable(holder);
    const auto* node = drawable.isNull() ? nullptr : dynamic_cast<OdGsNode*>(drawable->gsNode());
    OdGeExtents3d extents;
    if (node && node->extents(extents))
      invalidateExtents(extents, node->maxLineweightUsed());
    else if (node)
      invalidate(); // a container rebuilt without extents yet: its region is unknown
    return;
  }
}

void* OdGsViewImpl::rootNode(DrawableHolder& holder) {
  OdGsBaseModel* model = modelOf(holder);
  if (holder.rootNode || !model)
    return holder.rootNode;
  const OdGiDrawablePtr drawable = openRootDrawable(holder);
  // Nothing is remembered on failure, so the next call tries to open the drawable again.
  if (drawable.isNull())
    return nullptr;
  OdGsNode* node = model->newNode(drawable.get());
  if (!node || !holder.drawableId)
    return node; // a transient drawable's node is not remembered
  holder.rootNode = node;
  // Reached once for each record, since a remembered node returns further up. The reference taken
  // here is released by erase or eraseAll.
  if (node->hasFlag(OdGsContainerNode::kContainerNode))
    static_cast<OdGsContainerNode*>(node)->viewList().addRef(localViewId(model));
  return node;
}

bool OdGsViewImpl::erase(OdGiDrawable* drawable) {
  if (!drawable)
    throw OdError(eNullObjectPointer);
  const bool persistent = drawable->isPersistent() && drawable->id();
  // Searches from the end and stops at the first match, so of a drawable added twice only the
  // later record goes with each call.
  for (OdUInt32 i = m_drawables.length(); i-- > 0;) {
    DrawableHolder& holder = m_drawables[i];
    bool match = false;
    if (persistent && holder.drawableId == drawable->id())
      match = true;
    else if (!holder.drawableId)
      match = holder.drawable.get() == drawable;
    else
      match = openRootDrawable(holder).get() == drawable;
    if (!match)
      continue;
    OdInt32 lineweight = 0;
    if (OdGsBaseModel* model = modelOf(holder)) {
      --m_cachedDrawables;
      // For a persistent drawable the remembered node is used, since that is the one on which
      // rootNode took its reference; a transient one has to be asked for its node.
      auto* node = holder.drawableId ? static_cast<OdGsNode*>(holder.rootNode)
                                     : dynamic_cast<OdGsNode*>(drawable->gsNode());
      if (node && node->baseModel() == model) {
        // Read before the node can be deleted below, because the redrawn region needs it
        // afterwards.
        lineweight = node->maxLineweightUsed();
        if (holder.drawableId) {
          if (node->hasFlag(OdGsContainerNode::kContainerNode))
            static_cast<OdGsContainerNode*>(node)->viewList().release(localViewId(model));
        } else {
          // Both links are cut before the deletion, so the drawable is not left with a pointer to
          // a deleted node.
          drawable->setGsNode(nullptr);
          node->forgetDrawable();
          model->deleteNode(node);
        }
      }
      model->removeView(this);
    }
    // Where the drawable was drawn is redrawn; without its extents (a drawable of a model that
    // kept none on the record), the whole view.
    if (holder.lastExtents.isValidExtents())
      invalidateExtents(holder.lastExtents, lineweight);
    else
      invalidate();
    // Comes last because holder refers into the array and its extents are read just above.
    m_drawables.removeAt(i);
    return true;
  }
  return false;
}

void OdGsViewImpl::eraseAll() {
  // Set to zero at once instead of being counted down with each record, as erase does.
  m_cachedDrawables = 0;
  while (!m_drawables.isEmpty()) {
    DrawableHolder& holder = m_drawables[m_drawables.length() - 1];
    if (OdGsBaseModel* model = modelOf(holder)) {
      model->removeView(this);
      const OdGiDrawablePtr drawable = openRootDrawable(holder);
      auto* node = drawable.isNull() ? nullptr : dynamic_cast<OdGsNode*>(drawable->gsNode());
      if (node && node->baseModel() == model) {
        if (holder.drawableId && node == holder.rootNode) {
          if (node->hasFlag(OdGsContainerNode::kContainerNode))
            static_cast<OdGsContainerNode*>(node)->viewList().release(localViewId(model));
        } else if (!holder.drawableId) {
          // A transient drawable's node is only invalidated for this view, while erase deletes it.
          node->invalidate(nullptr, this, kAwareEverything);
        }
      }
    }
    m_drawables.removeAt(m_drawables.length() - 1);
  }
  invalidate();
}

void OdGsViewImpl::invalidate() {
  // Makes repeated calls cheap: setters call this freely, and only the first call on a view not
  // yet invalid reaches the device.
  if (m_viewFlags & kInvalid)
    return;
  if (m_pDevice)
    m_pDevice->invalidate(viewportDcRect());
  m_viewFlags |= kInvalid;
}

void OdGsViewImpl::invalidate(const OdGsDeviceRect& screenRect) {
  if (m_viewFlags & kInvalid)
    return;
  // Regions are kept by the device, so without one the only way to note a change is to mark the
  // whole view.
  if (!m_pDevice) {
    m_viewFlags |= kInvalid;
    return;
  }
  // Clipped to the viewport, so that a region reaching beyond it does not cause redrawing in
  // neighbouring views.
  const OdGsDeviceRect area = screenRect.normalized().intersectWith(viewportDcRect());
  if (!area.isEmpty())
    m_pDevice->invalidate(area);
}

bool OdGsViewImpl::isValid() const {
  if (m_viewFlags & (kInvalid | kRegenNeeded))
    return false;
  if (!m_pDevice)
    return true;
  if (m_pDevice->flags() & OdGsBaseVectorizeDevice::kInvalid)
    return false;
  if (m_cachedDrawables != 0) {
    // The state of a drawable without a model cannot be asked for, so a mixture counts as invalid:
    // 2 cached out of 3 gives false. With none cached the whole block is skipped.
    if (m_cachedDrawables < static_cast<OdInt32>(m_drawables.length()))
      return false;
    auto* self = const_cast<OdGsViewImpl*>(this);
    for (DrawableHolder& holder : self->m_drawables) {
      OdGsBaseModel* model = modelOf(holder);
      if (!model)
        continue;
      const OdUInt32 id = self->localViewId(model);
      const auto* node = static_cast<OdGsNode*>(self->rootNode(holder));
      if (!model->isViewPropsValid(id) || model->isViewMarkedInvalid(id) ||
          (node && node->isInvalid())) {
        // Remembers the finding, so further calls answer at the first test until the flag is
        // cleared again.
        self->m_viewFlags |= kRegenNeeded;
        return false;
      }
    }
  }
  const OdGsDeviceRect own = viewportDcRect();
  for (const OdGsDeviceRect& rect : m_pDevice->invalidRects()) {
    // Touching edges count as overlap: a rectangle that ends at 100 makes a view that starts at
    // 100 invalid.
    if (rect.x0 <= own.x1 && rect.x1 >= own.x0 && rect.y0 <= own.y1 && rect.y1 >= own.y0)
      return false;
  }
  return true;
}

OdArray<OdGsDeviceRect, OdMemoryAllocator<OdGsDeviceRect>> OdGsViewImpl::invalidRects() const {
  OdArray<OdGsDeviceRect, OdMemoryAllocator<OdGsDeviceRect>> result;
  if (!m_pDevice)
    return result;
  const OdGsDeviceRect own = viewportDcRect();
  for (const OdGsDeviceRect& rect : m_pDevice->invalidRects()) {
    const OdGsDeviceRect clipped = rect.intersectWith(own);
    if (!clipped.isEmpty())
      result.append(clipped);
  }
  return result;
}

void OdGsViewImpl::invalidateExtents(const OdGeExtents3d& extents, OdInt32 lineweight) {
  if (m_viewFlags & kInvalid)
    return;
  OdGeExtents3d box;
  if (!isPerspective()) {
    box = projectBox(extents, worldToDeviceMatrix());
  } else {
    OdGeExtents3d eyeBox = extents;
    eyeBox.transformBy(worldToEyeMatrix());
    // The farthest z towards the viewer that can still be projected. A box wholly beyond it has no
    // image, so nothing is invalidated.
    const double limit = focalLength() - 1e-10;
    if (limit < eyeBox.minPoint().z)
      return;
    // A box that reaches past the viewer is cut off at the limit first; corners behind the viewer
    // would come out mirrored. The cut box is already in eye coordinates and needs the matrix that
    // starts from there.
    if (limit < eyeBox.maxPoint().z) {
      OdGePoint3d top = eyeBox.maxPoint();
      top.z = limit;
      eyeBox.set(eyeBox.minPoint(), top);
      box = projectBox(eyeBox, eyeToScreenMatrix());
    } else {
      box = projectBox(extents, worldToDeviceMatrix());
    }
  }
  // Points close to the viewer can project to enormous values, and converting a double outside the
  // integer range is undefined.
  auto clampCoordinate = [](double value) { return std::clamp(value, -65533.0, 65533.0); };
  const double minX = clampCoordinate(box.minPoint().x);
  const double minY = clampCoordinate(box.minPoint().y);
  const double maxX = clampCoordinate(box.maxPoint().x);
  const double maxY = clampCoordinate(box.maxPoint().y);
  const double half = lineweightToPixels(lineweight) / 2.0;
  // Widened by half the line width and one more pixel, rounded outwards: 10 to 20 with a width of
  // 3 pixels becomes 7 to 23.
  const OdGsDeviceRect rect{static_cast<OdInt32>(std::floor(minX - half)) - 1,
                            static_cast<OdInt32>(std::floor(minY - half)) - 1,
                            static_cast<OdInt32>(std::ceil(maxX + half)) + 1,
                            static_cast<OdInt32>(std::ceil(maxY + half)) + 1};
  if (m_pDevice)
    m_pDevice->invalidate(rect);
}

// --- Layers -------------------------------------------------------------------------------------

void OdGsViewImpl::freezeLayer(OdDbStub* layerId) {
  if (!layerId)
    return;
  auto* begin = m_frozenLayers.begin();
  auto* end = m_frozenLayers.end();
  // The list is kept sorted and free of duplicates, which the binary search in isLayerVisible
  // depends on.
  auto* place = std::lower_bound(begin, end, layerId, std::less<OdDbStub*>());
  if (place != end && *place == layerId)
    return;
  m_frozenLayers.insertAt(static_cast<OdUInt32>(place - begin), layerId);
  // Only asks for a check: updateFrozenLayers decides at the next update whether the list really
  // differs from the applied one.
  m_viewFlags |= kRegenNeeded;
}

void OdGsViewImpl::thawLayer(OdDbStub* layerId) {
  OdUInt32 index = 0;
  if (layerId && m_frozenLayers.find(layerId, index))
    m_frozenLayers.removeAt(index);
  m_viewFlags |= kRegenNeeded;
}

void OdGsViewImpl::clearFrozenLayers() {
  m_frozenLayers.clear();
  m_viewFlags |= kRegenNeeded;
}

bool OdGsViewImpl::isLayerVisible(OdDbStub* layerId) const {
  // A null id is never stored by freezeLayer, so an entity without a layer counts as visible.
  return !std::binary_search(m_frozenLayers.begin(), m_frozenLayers.end(), layerId,
                             std::less<OdDbStub*>());
}

void OdGsViewImpl::updateFrozenLayers() {
  // The lengths are compared first because std::equal reads as many applied entries as there are
  // frozen ones.
  const bool same =
      m_appliedFrozenLayers.length() == m_frozenLayers.length() &&
      std::equal(m_frozenLayers.begin(), m_frozenLayers.end(), m_appliedFrozenLayers.begin());
  if (m_cachedDrawables != 0 && !same) {
    invalidate();
  } else if (m_cachedDrawables != 0 && same) {
    // Freezing a layer and thawing it again leaves the lists equal; the request for regeneration
    // is then withdrawn, unless the view is invalid for another reason.
    if (!(m_viewFlags & kInvalid))
      m_viewFlags &= ~OdUInt32(kRegenNeeded);
    return;
  }
  m_appliedFrozenLayers = m_frozenLayers;
}

void OdGsViewImpl::invalidateCachedGeometry() {
  invalidate();
}

void OdGsViewImpl::updateModelViewProps() {
  if (m_cachedDrawables == 0)
    return;
  OdArray<OdGsBaseModel*, OdMemoryAllocator<OdGsBaseModel*>> done;
  for (const DrawableHolder& holder : m_drawables) {
    OdGsBaseModel* model = modelOf(holder);
    // Several records may share a model, which is updated once.
    if (!model || std::find(done.begin(), done.end(), model) != done.end())
      continue;
    done.append(model);
    model->updateViewProps(this);
  }
}

void OdGsViewImpl::cachingModels(
    OdArray<OdGsBaseModel*, OdMemoryAllocator<OdGsBaseModel*>>& models) const {
  models.clear();
  if (m_cachedDrawables == 0)
    return;
  for (const DrawableHolder& holder : m_drawables) {
    OdGsBaseModel* model = modelOf(holder);
    // Each model is listed once, in record order; a regeneration pass depends on this, since it
    // begins and ends a pass for each entry.
    if (model && std::find(models.begin(), models.end(), model) == models.end())
      models.append(model);
  }
}

void OdGsViewImpl::setModelsValid() {
  if (m_cachedDrawables == 0)
    return;
  for (DrawableHolder& holder : m_drawables) {
    OdGsBaseModel* model = modelOf(holder);
    if (!model)
      continue;
    model->clearViewInvalidMark(localViewId(model));
    // rootNode may create a missing node here, so validating the models can also build the roots'
    // nodes.
    if (auto* node = static_cast<OdGsNode*>(rootNode(holder)))
      node->setFlags(OdGsNode::kInvalid, false);
  }
}

void OdGsViewImpl::updateViewProps() {
  // Assumed until shown otherwise: only a volume taken from the helper view can fail to cover this
  // view.
  m_viewFlags |= kCullingCoversView;
  if (!m_pDevice || !(m_pDevice->flags() & OdGsBaseVectorizeDevice::kCullingVolumes)) {
    m_cullingVolume.release();
    return;
  }
  if (takeHelperCullingVolume())
    return;
  const OdInt32 type = isPerspective() ? OdGsCullingVolume::kFrustum : OdGsCullingVolume::kOrtho;
  // An existing volume of the right kind is set up anew in place; switching between parallel and
  // perspective needs another class and so a new object.
  if (!m_cullingVolume || cullingVolume()->volumeType() != type) {
    OdRxClass* descriptor = isPerspective() ? OdGsFrustumCullingVolume::classDescriptor()
                                            : OdGsOrthoCullingVolume::classDescriptor();
    OdRxObjectPtr made = OdRxClassMembers::createInstanceOf(descriptor);
    m_cullingVolume = OdGsCullingVolume::castChecked(made.get());
  }
  if (isPerspective()) {
    // The apex lies at the focal length from the target, not at the stored position, to agree with
    // the perspective matrix. A field 84 high at a focal length of 42 gives 2 * atan(1), an angle
    // of 90 degrees.
    const double focal = focalLength();
    OdGsFrustumCullingVolume::cast(m_cullingVolume.get())
        ->init(m_target + m_eyeVector * focal, -m_eyeVector, m_upVector,
               2.0 * std::atan(fieldHeight() / (2.0 * focal)), viewportAspect(), 4, focal, 1e20);
  } else {
    OdGsOrthoCullingVolume::cast(m_cullingVolume.get())
        ->init(m_position, -m_eyeVector, m_upVector, fieldWidth(), fieldHeight());
  }
}

namespace {

// A camera frame: origin the position, axes the x vector by the field width, the up vector by
// the field height and the eye vector.
OdGeMatrix3d cameraFrame(const OdGsViewImpl& view) {
  OdGeMatrix3d frame;
  // The axes carry the field's size, so one unit in this frame is the whole width or height of the
  // field, as one unit in a screen frame is the whole viewport.
  frame.setCoordSystem(view.position(), view.xVector() * view.fieldWidth(),
                       view.upVector() * view.fieldHeight(), view.eyeVector());
  return frame;
}

// The identity with the scale and centre of a pair of screen corners.
OdGeMatrix3d screenFrame(const OdGePoint2d& lower, const OdGePoint2d& upper) {
  OdGeMatrix3d frame;
  // Corners at x 100 and 300 give a scale of 200 and a centre of 200.
  frame(0, 0) = upper.x - lower.x;
  frame(1, 1) = lower.y - upper.y;
  frame(0, 3) = lower.x + (upper.x - lower.x) * 0.5;
  frame(1, 3) = upper.y + (lower.y - upper.y) * 0.5;
  return frame;
}

} // namespace

bool OdGsViewImpl::takeHelperCullingVolume() {
  const OdUInt32 flags = m_clientInfo.viewportFlags;
  if (!(flags & OdGsClientViewInfo::kDependentViewport) ||
      (flags & OdGsClientViewInfo::kHelperView) || isPerspective())
    return false;
  OdGsViewImpl* helper = m_pDevice->findHelperView();
  // Answering false makes updateViewProps build a volume from this view's own camera.
  if (!helper || helper == this || !helper->hasCullingVolume())
    return false;
  // A copy, because the transformation below must not move the volume that the helper still uses.
  OdRxObjectPtr clone = helper->cullingVolume()->cloneObject();
  OdGsCullingVolumePtr volume = OdGsCullingVolume::castChecked(clone.get());
  OdGePoint2d a1, a2, b1, b2;
  helper->viewportScreenCorners(a1, a2);
  viewportScreenCorners(b1, b2);
  // This view's corners reflected about the helper's first y and exchanged.
  const double b1y = a1.y - b2.y, b2y = a1.y - b1.y;
  // Both values were worked out before either is stored, as each needs the other's old one: with
  // a1.y 600, b1.y 600 and b2.y 400 they become 200 and 0.
  b1.y = b1y;
  b2.y = b2y;
  const OdGeMatrix3d g = screenFrame(b1, b2);
  // A frame without width or height has no inverse. Answering true also keeps updateViewProps from
  // building another volume.
  if (g(0, 0) == 0.0 || g(1, 1) == 0.0)
    return true; // the volume the view had stays
  // Read from the right: out of the helper's camera frame onto its screen corners, from there into
  // this view's screen frame, and through this view's camera back to the world.
  volume->transformBy(cameraFrame(*this) * g.inverse() * screenFrame(a1, a2) *
                      cameraFrame(*helper).inverse());
  m_cullingVolume = volume;
  // The helper's volume serves the whole view only if the view's rectangle lies inside the
  // helper's. In y the first corner holds the greater value, hence the reversed comparisons.
  const bool covers = a1.x <= b1.x && a2.x >= b2.x && a1.y >= b1.y && a2.y <= b2.y;
  setViewFlags(kCullingCoversView, covers);
  return true;
}

OdGsCullingVolume* OdGsViewImpl::cullingVolume() const {
  return static_cast<OdGsCullingVolume*>(m_cullingVolume.get());
}

bool OdGsViewImpl::cullingVolumeQuickTest(const OdGsCullingPrimitive& primitive) const {
  // Without a volume nothing is culled.
  return m_cullingVolume ? cullingVolume()->intersects(primitive) : true;
}

OdInt32 OdGsViewImpl::cullingVolumeTest(const OdGsCullingPrimitive& primitive) const {
  return m_cullingVolume ? cullingVolume()->classify(primitive) : OdInt32(2);
}

void OdGsViewImpl::transformCullingVolume(const OdGeMatrix3d& matrix) {
  if (m_cullingVolume)
    cullingVolume()->transformBy(matrix);
}

// --- Linetypes, clear mode ----------------------------------------------------------------------

void OdGsViewImpl::setLinetypeScaleMultiplier(double multiplier) {
  if (multiplier == m_linetypeScaleMultiplier)
    return;
  m_linetypeScaleMultiplier = multiplier;
  invalidate();
}

void OdGsViewImpl::setAlternateLinetypeScaleMultiplier(double multiplier) {
  if (multiplier == m_alternateLinetypeScaleMultiplier)
    return;
  m_alternateLinetypeScaleMultiplier = multiplier;
  invalidate();
}

void OdGsViewImpl::setClearMode(OdInt32 mode) {
  // Two bits hold three states: neither bit set reads back as 2, and so does any mode other than 0
  // and 1.
  m_viewFlags &= ~OdUInt32(kClearMode0 | kClearMode1);
  if (mode == 0)
    m_viewFlags |= kClearMode0;
  else if (mode == 1)
    m_viewFlags |= kClearMode1;
}

OdInt32 OdGsViewImpl::clearMode() const {
  if (m_viewFlags & kClearMode0)
    return 0;
  return (m_viewFlags & kClearMode1) ? 1 : 2;
}

void OdGsViewImpl::viewOperationE() {
  throw OdError(eNotImplementedYet);
}

// --- Deviations ---------------------------------------------------------------------------------

double OdGsViewImpl::computeDeviation(OdInt32 kind, const OdGePoint3d& point) const {
  // A viewport without an area has no pixel density; the huge deviation avoids dividing by it.
  if (std::fabs(m_dcUpperRight.x - m_dcLowerLeft.x) <= 1e-10 ||
      std::fabs(m_dcUpperRight.y - m_dcLowerLeft.y) <= 1e-10)
    return 1e100;
  OdGePoint2d density;
  // Asked for without perspective, because the perspective factor is applied once at the end.
  getPixelDensity(point, density, false);
  double dx = std::fabs(density.x);
  double dy = std::fabs(density.y);
  if (kind == 0) {
    OdUInt32 percent = 100;
    if (OdGiContext* context = userGiContext())
      percent = context->idSettingPercent(m_clientInfo.viewportObjectId);
    // A percentage of 0 or above 20000 counts as 100. At 200 the density doubles and the deviation
    // is halved.
    if (percent == 0 || percent > 20000)
      percent = 100;
    dx *= percent / 100.0;
    dy *= percent / 100.0;
  }
  // Half a pixel in world units, by the denser axis: 20 pixels per unit give 0.025.
  const double d = 0.5 / std::max(dx, dy);
  if (!isPerspective())
    return d;
  OdGePoint3d eyePoint = point;
  eyePoint.transformBy(worldToEyeMatrix());
  // The tolerance shrinks towards the viewer, where things are drawn larger: z 50 at a focal
  // length of 100 halves it.
  return std::fabs((1.0 - eyePoint.z / focalLength()) * d);
}

void OdGsViewImpl::updateDeviations() {
  OdGePoint3d origin = OdGePoint3d::kOrigin;
  // In perspective the result depends on depth, so it is taken at the eye frame's origin, which is
  // the target.
  if (isPerspective())
    origin.transformBy(eyeToWorldMatrix());
  // Rounds down to a power of two, so small zoom steps leave the value unchanged: 0.025 gives
  // 0.015625, as does everything from there up to just below 0.03125.
  auto cached = [](double d) { return 0.5 * std::exp2(std::floor(std::log2(d)) + 1.0); };
  m_deviations[0] = cached(computeDeviation(0, origin));
  const double others = cached(computeDeviation(1, origin));
  // Only kind 0 is computed in a way of its own, so one value serves the other four.
  for (int kind = 1; kind < 5; ++kind)
    m_deviations[kind] = others;
}

double OdGsViewImpl::deviation(OdInt32 kind, const OdGePoint3d& point, bool recompute) const {
  if (recompute)
    return computeDeviation(kind, point);
  // The stored values ignore the point and are as recent as the last updateDeviations. A kind out
  // of range takes the nearest slot: 7 reads slot 4.
  return m_deviations[std::clamp(kind, 0, 4)];
}

// --- Cloning ------------------------------------------------------------------------------------

OdGsViewPtr OdGsViewImpl::cloneView(bool cloneViewParameters, bool cloneGeometry) {
  // Callers have to allow for a null result, since it is the device that creates views.
  if (!m_pDevice)
    return OdGsViewPtr();
  // The stored info is passed as it stands, so a caller can steer the clone by changing it for the
  // length of the call, as the pool of joined views does to give its clones the owner's number.
  OdGsViewPtr clone = m_pDevice->createView(&m_clientInfo, false);
  if (cloneViewParameters)
    viewParameters(clone.get());
  if (cloneGeometry) {
    for (const DrawableHolder& holder : m_drawables) {
      // Added without a model, so the clone does not share the cached nodes; a drawable that
      // cannot be opened is left out.
      if (OdGiDrawablePtr drawable = openRootDrawable(holder))
        clone->add(drawable.get(), nullptr);
    }
  }
  return clone;
}

void OdGsViewImpl::viewParameters(OdGsView* otherView) const {
  OdGsView& other = *otherView;
  other.setMode(mode());
  other.setView(m_position, m_target, m_upVector, m_fieldWidth, m_fieldHeight,
                isPerspective() ? kPerspective : kParallel);
  other.setViewport(m_normLowerLeft, m_normUpperRight);
  OdGsDeviceRectDouble rect;
  getViewport(rect);
  other.setViewport(rect);
  // The inversion is set on the implementation class, so a view of another class is left without
  // it.
  if (auto* impl = dynamic_cast<OdGsViewImpl*>(otherView))
    impl->setDeviceAxesInverted(m_deviceXInverted, m_deviceYInverted);
  other.setEnableFrontClip(isFrontClipped());
  other.setFrontClip(m_frontClip);
  other.setEnableBackClip(isBackClipped());
  other.setBackClip(m_backClip);
  other.setViewportClipRegion(static_cast<OdInt32>(m_clipCounts.length()),
                              m_clipCounts.asArrayPtr(), m_clipPoints.asArrayPtr());
  other.setLensLength(m_lensLength);
  other.setViewportBorderProperties(m_borderColor, m_borderWeight);
  other.setViewportBorderVisibility(isViewportBorderVisible());
  other.setClearMode(clearMode());
  // The other view's own frozen layers go first, so that it ends up with exactly this view's list.
  other.clearFrozenLayers();
  for (OdDbStub* layer : m_frozenLayers)
    other.freezeLayer(layer);
  // Only the one in force is passed on: setting the scale clears the other view's table, and a
  // table takes precedence over its scale.
  if (!m_lineweightEnum.isEmpty())
    other.setLineweightEnum(static_cast<OdInt32>(m_lineweightEnum.length()),
                            m_lineweightEnum.asArrayPtr());
  else
    other.setLineweightToDcScale(m_lineweightToDcScale);
  other.setLinetypeScaleMultiplier(m_linetypeScaleMultiplier);
  other.setAlternateLinetypeScaleMultiplier(m_alternateLinetypeScaleMultiplier);
  if (m_viewFlags & kHidden)
    other.hide();
  else
    other.show();
}
