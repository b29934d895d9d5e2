/*
 * Implements the viewport entity as checked accessors over one OdDbViewportImpl, which holds the
 * geometry, view, UCS, status flags, frozen layers and linked object ids. Getters ask for read
 * access, while setters generally ask for write access and then change the fields through m_pImpl.
 * Scale is never stored: it is the ratio of height to view height, so the scale setters change the
 * view height. Turning a viewport on may only mark it as pending, and handleClose later adds it to
 * its layout, synchronises the UCS and carries erasure over to the clip entity. The functions at
 * the end register callbacks for other modules.
 */
#include "database/entities/objects/OdDbViewport.h"

#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewportImpl.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "database/entities/render/OdDbRenderSettings.h"

#include "database/core/contexts/OdDbAnnotationScaleLookup.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/layerfilters/OdLyLayerFilterExpr.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "graphics/vectorise/OdGiToneOperatorParameters.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

#include <cmath>

// Ties the class to OdDbViewportImpl as its data object, which is what the downcast in
// viewportImpl relies on.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewport, OdDbEntity, OdDbViewportImpl)

namespace {

// Sizes and custom scales must be strictly greater than this, so a later division by one of them
// cannot be a division by zero.
constexpr double kMinimumSize = 1e-10;
// Snap spacings below this on either axis are ignored by setSnapIncrement instead of raising an
// error.
constexpr double kMinimumSnap = 1e-13;
// An absolute tolerance, not a relative one: a quotient matches a standard ratio when they differ
// by at most this much.
constexpr double kScaleTolerance = 1e-10;

// Paper units per drawing unit of the standard scale types 2 to 34.
constexpr double kStandardRatios[33] = {
    1.0,       0.5,       0.25,      0.2,       0.125,    0.1,      1.0 / 16, 0.05,     1.0 / 30,
    0.025,     0.02,      0.01,      2.0,       4.0,      8.0,      10.0,     100.0,    1.0 / 1536,
    1.0 / 768, 1.0 / 384, 1.0 / 192, 1.0 / 128, 1.0 / 96, 1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24,
    1.0 / 16,  1.0 / 12,  1.0 / 8,   1.0 / 4,   1.0 / 2,  1.0};

// An unchecked downcast, valid only for the data object of a viewport. It adds no access check, so
// callers request read or write access themselves.
OdDbViewportImpl* viewportImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbViewportImpl*>(impl);
}

// The test is written as a negated comparison so that NaN is rejected too: NaN > kMinimumSize is
// false, and the function throws just as it does for zero and negative values.
void requireSize(double value) {
  if (!(value > kMinimumSize))
    throw OdError(eInvalidInput);
}

// Callback for the layer filter code, installed by oddbInstallViewportFrozenLayerTest. It throws
// when the viewport cannot be opened, rather than reporting the layer as not frozen.
bool viewportFreezesLayer(const OdDbObjectId& viewportId, const OdDbObjectId& layerId) {
  const OdDbViewportPtr viewport =
      OdDbViewport::castChecked(viewportId.openObjectOrThrow(OdDb::kForRead));
  return viewport->isLayerFrozenInViewport(layerId);
}

// Callback for the VX table code, installed by oddbInstallVXViewportSwitch. It goes through setOn
// and setOff so that the pending mark and the graphics view are handled as in a direct call.
void switchViewport(const OdDbObjectId& viewportId, bool on) {
  const OdDbObjectPtr object = viewportId.openObjectOrThrow(OdDb::kForWrite);
  // A viewport read from a file as a proxy keeps its own state.
  if (OdDbObjectImpl::getImpl(object)->isProxy())
    return;
  const OdDbViewportPtr viewport = OdDbViewport::castChecked(object);
  if (on)
    viewport->setOn();
  else
    viewport->setOff();
}

} // namespace

// --- the plain properties ---

#define OD_VIEWPORT_PROPERTY(Type, getter, setter, field)                                          \
  Type OdDbViewport::getter() const {                                                              \
    return viewportImpl(requireOpenForRead())->field;                                              \
  }                                                                                                \
  void OdDbViewport::setter(Type value) {                                                          \
    requireOpenForWrite();                                                                         \
    viewportImpl(m_pImpl)->field = value;                                                          \
  }
// The same pair of accessors for class types: the setter takes a const reference, while the getter
// still returns a copy that stays valid after the viewport is closed.
#define OD_VIEWPORT_REF_PROPERTY(Type, getter, setter, field)                                      \
  Type OdDbViewport::getter() const {                                                              \
    return viewportImpl(requireOpenForRead())->field;                                              \
  }                                                                                                \
  void OdDbViewport::setter(const Type& value) {                                                   \
    requireOpenForWrite();                                                                         \
    viewportImpl(m_pImpl)->field = value;                                                          \
  }

// These setters store the value without any range check. Properties that need validation or extra
// work, such as width, view height, snap increment and render mode, are written out by hand below.
OD_VIEWPORT_REF_PROPERTY(OdDbObjectId, vxRecordId, setVxRecordId, m_vxRecordId)
OD_VIEWPORT_REF_PROPERTY(OdGePoint3d, centerPoint, setCenterPoint, m_centerPoint)
OD_VIEWPORT_REF_PROPERTY(OdGePoint3d, viewTarget, setViewTarget, m_target)
OD_VIEWPORT_REF_PROPERTY(OdGeVector3d, viewDirection, setViewDirection, m_viewDirection)
OD_VIEWPORT_REF_PROPERTY(OdGePoint2d, viewCenter, setViewCenter, m_viewCenter)
OD_VIEWPORT_PROPERTY(double, twistAngle, setTwistAngle, m_twistAngle)
OD_VIEWPORT_PROPERTY(double, lensLength, setLensLength, m_lensLength)
OD_VIEWPORT_PROPERTY(double, frontClipDistance, setFrontClipDistance, m_frontClipDistance)
OD_VIEWPORT_PROPERTY(double, backClipDistance, setBackClipDistance, m_backClipDistance)
OD_VIEWPORT_PROPERTY(OdInt16, circleSides, setCircleSides, m_circleSides)
OD_VIEWPORT_PROPERTY(double, snapAngle, setSnapAngle, m_snapAngle)
OD_VIEWPORT_REF_PROPERTY(OdGePoint2d, snapBasePoint, setSnapBasePoint, m_snapBase)
OD_VIEWPORT_PROPERTY(OdInt16, snapIsoPair, setSnapIsoPair, m_snapIsoPair)
OD_VIEWPORT_REF_PROPERTY(OdGeVector2d, gridIncrement, setGridIncrement, m_gridIncrement)
OD_VIEWPORT_PROPERTY(OdInt16, gridMajor, setGridMajor, m_gridMajor)
OD_VIEWPORT_PROPERTY(double, elevation, setElevation, m_elevation)
OD_VIEWPORT_PROPERTY(bool, isUcsSavedWithViewport, setUcsPerViewport, m_ucsPerViewport)
OD_VIEWPORT_REF_PROPERTY(OdString, plotStyleSheet, setPlotStyleSheet, m_plotStyleSheet)
OD_VIEWPORT_REF_PROPERTY(OdDbObjectId, visualStyle, setVisualStyle, m_visualStyleId)
OD_VIEWPORT_REF_PROPERTY(OdDbObjectId, background, setBackground, m_backgroundId)
OD_VIEWPORT_PROPERTY(bool, isDefaultLightingOn, setDefaultLightingOn, m_defaultLightingOn)
OD_VIEWPORT_PROPERTY(OdUInt8, defaultLightingType, setDefaultLightingType, m_defaultLightingType)
OD_VIEWPORT_PROPERTY(double, brightness, setBrightness, m_brightness)
OD_VIEWPORT_PROPERTY(double, contrast, setContrast, m_contrast)
OD_VIEWPORT_REF_PROPERTY(OdCmColor, ambientLightColor, setAmbientLightColor, m_ambientColor)
OD_VIEWPORT_PROPERTY(OdInt16, shadePlot, setShadePlot, m_shadePlotMode)

#undef OD_VIEWPORT_PROPERTY
#undef OD_VIEWPORT_REF_PROPERTY

double OdDbViewport::width() const {
  return viewportImpl(requireOpenForRead())->m_width;
}

void OdDbViewport::setWidth(double width) {
  // The check comes before the write request, so a rejected width throws without touching the
  // viewport.
  requireSize(width);
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_width = width;
}

double OdDbViewport::height() const {
  return viewportImpl(requireOpenForRead())->m_height;
}

void OdDbViewport::setHeight(double height) {
  requireSize(height);
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_height = height;
}

double OdDbViewport::viewHeight() const {
  return viewportImpl(requireOpenForRead())->m_viewHeight;
}

void OdDbViewport::setViewHeight(double height) {
  // A view height near zero is refused because customScale and standardScale divide by this field.
  requireSize(height);
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_viewHeight = height;
}

OdGeVector2d OdDbViewport::snapIncrement() const {
  return viewportImpl(requireOpenForRead())->m_snapIncrement;
}

// Unlike the size setters, this one returns silently when either spacing is below kMinimumSnap,
// and the old increment stays. A caller that must know whether it took effect has to read the
// value back.
void OdDbViewport::setSnapIncrement(const OdGeVector2d& increment) {
  if (increment.x < kMinimumSnap || increment.y < kMinimumSnap)
    return;
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_snapIncrement = increment;
}

OdUInt8 OdDbViewport::renderMode() const {
  return viewportImpl(requireOpenForRead())->m_renderMode;
}

void OdDbViewport::setRenderMode(OdUInt8 mode) {
  requireOpenForWrite();
  // Goes through the data object's own setter rather than assigning m_renderMode directly, so keep
  // this call when changing the method.
  viewportImpl(m_pImpl)->setRenderMode(mode);
}

OdDbObjectId OdDbViewport::shadePlotId() const {
  return viewportImpl(requireOpenForRead())->m_shadePlotId;
}

// Sets the mode and the object id together. The one-argument setShadePlot changes only the mode
// and leaves the id as it was, and isPlotWireframe looks at the id first.
void OdDbViewport::setShadePlot(OdInt16 mode, const OdDbObjectId& shadePlotId) {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_shadePlotMode = mode;
  viewportImpl(m_pImpl)->m_shadePlotId = shadePlotId;
}

OdGsView* OdDbViewport::gsView() const {
  return viewportImpl(requireOpenForRead())->m_gsView;
}

// Read access is enough here, so a graphics view can be attached or detached without opening the
// viewport for write. setOn and setOff later show or hide this view when it is not null.
void OdDbViewport::setGsView(OdGsView* view) {
  viewportImpl(requireOpenForRead())->m_gsView = view;
}

// --- status bits ---

#define OD_VIEWPORT_BIT(getter, on, off, bit, set)                                                 \
  bool OdDbViewport::getter() const {                                                              \
    return viewportImpl(requireOpenForRead())->hasFlag(OdDbViewportImpl::bit) == set;              \
  }                                                                                                \
  void OdDbViewport::on() {                                                                        \
    requireOpenForWrite();                                                                         \
    viewportImpl(m_pImpl)->setFlag(OdDbViewportImpl::bit, set);                                    \
  }                                                                                                \
  void OdDbViewport::off() {                                                                       \
    requireOpenForWrite();                                                                         \
    viewportImpl(m_pImpl)->setFlag(OdDbViewportImpl::bit, !set);                                   \
  }
// The form with one bool setter. Comparing the value with the set argument handles inverted bits:
// setGridBoundToLimits(true) evaluates true == false and so clears kGridBeyondLimits.
#define OD_VIEWPORT_BOOL_BIT(getter, setter, bit, set)                                             \
  bool OdDbViewport::getter() const {                                                              \
    return viewportImpl(requireOpenForRead())->hasFlag(OdDbViewportImpl::bit) == set;              \
  }                                                                                                \
  void OdDbViewport::setter(bool value) {                                                          \
    requireOpenForWrite();                                                                         \
    viewportImpl(m_pImpl)->setFlag(OdDbViewportImpl::bit, value == set);                           \
  }

// The last argument is the bit value that means "on". Where it is false the stored bit has the
// opposite sense: isFrontClipAtEyeOn returns true while kFrontClipNotAtEye is clear, and
// setFrontClipAtEyeOn clears that bit.
OD_VIEWPORT_BIT(isPerspectiveOn, setPerspectiveOn, setPerspectiveOff, kPerspective, true)
OD_VIEWPORT_BIT(isFrontClipOn, setFrontClipOn, setFrontClipOff, kFrontClip, true)
OD_VIEWPORT_BIT(isBackClipOn, setBackClipOn, setBackClipOff, kBackClip, true)
OD_VIEWPORT_BIT(isUcsFollowModeOn, setUcsFollowModeOn, setUcsFollowModeOff, kUcsFollow, true)
OD_VIEWPORT_BIT(isFrontClipAtEyeOn, setFrontClipAtEyeOn, setFrontClipAtEyeOff, kFrontClipNotAtEye,
                false)
OD_VIEWPORT_BIT(isUcsIconVisible, setUcsIconVisible, setUcsIconInvisible, kUcsIconVisible, true)
OD_VIEWPORT_BIT(isUcsIconAtOrigin, setUcsIconAtOrigin, setUcsIconAtCorner, kUcsIconAtOrigin, true)
OD_VIEWPORT_BIT(isSnapOn, setSnapOn, setSnapOff, kSnap, true)
OD_VIEWPORT_BIT(isGridOn, setGridOn, setGridOff, kGrid, true)
OD_VIEWPORT_BIT(isSnapIsometric, setSnapIsometric, setSnapStandard, kIsometricSnap, true)
OD_VIEWPORT_BIT(hiddenLinesRemoved, removeHiddenLines, showHiddenLines, kHiddenLines, true)
OD_VIEWPORT_BOOL_BIT(isGridBoundToLimits, setGridBoundToLimits, kGridBeyondLimits, false)
OD_VIEWPORT_BOOL_BIT(isGridAdaptive, setGridAdaptive, kAdaptiveGrid, true)
OD_VIEWPORT_BOOL_BIT(isGridSubdivisionRestricted, setGridSubdivisionRestricted, kGridSubdivision,
                     false)
OD_VIEWPORT_BOOL_BIT(isGridFollow, setGridFollow, kGridFollow, true)

#undef OD_VIEWPORT_BIT
#undef OD_VIEWPORT_BOOL_BIT

void OdDbViewport::setFastZoomOn() {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->setFlag(OdDbViewportImpl::kFastZoom, true);
}

void OdDbViewport::setFastZoomOff() {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->setFlag(OdDbViewportImpl::kFastZoom, false);
}

// --- on, off and number ---

OdInt16 OdDbViewport::number() const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  // An off or erased viewport reports -1 without any search for its position.
  if (!impl->isOn() || isErased())
    return -1;
  // Erased viewports are not skipped in this count, whereas isOn skips them, so the two calls can
  // see different positions for the same viewport.
  return oddbViewportNumber(this, /*skipErased=*/false);
}

bool OdDbViewport::isOn() const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  // Being on takes two things: the kOff flag is clear and the viewport has a positive number. A
  // viewport with the flag clear but no number yet therefore reads as off.
  return impl->isOn() && oddbViewportNumber(this, /*skipErased=*/true) > 0;
}

void OdDbViewport::setOn() {
  // Uses the full test, not just the flag, so a viewport whose flag is clear but which has no
  // number still continues and gets marked as pending.
  if (isOn())
    return;
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  impl->m_flags &= ~OdDbViewportImpl::kOff;
  // With no position yet, the viewport cannot count as on. The mark makes handleClose add it to
  // the layout when the modified viewport closes.
  if (oddbViewportNumber(this, /*skipErased=*/true) <= 0)
    impl->m_pendingOn = true;
  if (impl->m_gsView && !impl->m_gsView->isVisible())
    impl->m_gsView->show();
}

void OdDbViewport::setOff() {
  // Tests the flag alone, unlike setOn, so a viewport that has no number can still be switched
  // off.
  if (!viewportImpl(requireOpenForRead())->isOn())
    return;
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  impl->m_flags |= OdDbViewportImpl::kOff;
  if (impl->m_gsView && impl->m_gsView->isVisible())
    impl->m_gsView->hide();
}

// --- scales ---

double OdDbViewport::customScale() const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  const double height = impl->m_height;
  const double viewHeight = impl->m_viewHeight;
  // A zero height gives scale 0 even when the view height is zero too, which avoids computing 0 /
  // 0.
  if (height == 0.0)
    return 0.0;
  int heightExponent = 0;
  int viewExponent = 0;
  // Only the binary exponents are needed, to estimate the size of the quotient before dividing.
  std::frexp(height, &heightExponent);
  std::frexp(viewHeight, &viewExponent);
  // Caps a quotient that would be undefined or huge. With an exponent difference of 997 the
  // quotient is at least about 2^996, near 6.7e299, so 1e300 with the proper sign is returned
  // instead. Ordinary values pass through: height 10 and view height 20 give 0.5.
  if (viewHeight == 0.0 || heightExponent - viewExponent >= 997)
    return (height < 0.0) != (viewHeight < 0.0) ? -1e300 : 1e300;
  return height / viewHeight;
}

void OdDbViewport::setCustomScale(double scale) {
  requireSize(scale);
  const double height = viewportImpl(requireOpenForRead())->m_height;
  requireOpenForWrite();
  // The paper size stays fixed and the view height follows: height 10 at scale 0.5 shows 20
  // drawing units.
  viewportImpl(m_pImpl)->m_viewHeight = height / scale;
}

OdInt32 OdDbViewport::standardScale() const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  const double quotient = impl->m_height / impl->m_viewHeight;
  // The lowest matching type wins, because some ratios occur twice in the table. Height 10 over
  // view height 80 gives 0.125 and returns 6, never 31, which is also 1/8. A type set as 34 reads
  // back as 2 for the same reason.
  for (OdInt32 type = 2; type <= 34; ++type) {
    if (std::fabs(quotient - kStandardRatios[type - 2]) <= kScaleTolerance)
      return type;
  }
  return kCustomScale;
}

void OdDbViewport::setStandardScale(OdInt32 type) {
  // Handled before the range check because fitting has no fixed ratio; the view is worked out from
  // the extents instead.
  if (type == kScaleToFit) {
    zoomToFit();
    return;
  }
  if (type < 2 || type > 34)
    throw OdError(eInvalidInput);
  const double height = viewportImpl(requireOpenForRead())->m_height;
  requireOpenForWrite();
  // Types start at 2, hence the offset: type 4 reads index 2, a ratio of 0.25, and a height of 10
  // gives a view height of 40.
  viewportImpl(m_pImpl)->m_viewHeight = height / kStandardRatios[type - 2];
}

void OdDbViewport::zoomToFit() {
  requireOpenForWrite();
  oddbZoomViewportExtents(this);
}

// --- UCS ---

void OdDbViewport::getUcs(OdGePoint3d& origin, OdGeVector3d& xAxis, OdGeVector3d& yAxis) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  origin = impl->m_origin;
  xAxis = impl->m_xAxis;
  yAxis = impl->m_yAxis;
}

void OdDbViewport::setUcs(const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                          const OdGeVector3d& yAxis) {
  // The axes are stored as unit vectors: (2,0,0) and (0,3,0) become (1,0,0) and (0,1,0). The
  // perpendicular test uses the unit vectors and throws before anything is written.
  const OdGeVector3d unitX = xAxis.normal();
  const OdGeVector3d unitY = yAxis.normal();
  if (!unitX.isPerpendicularTo(unitY))
    throw OdError(eInvalidAxis);
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  impl->m_origin = origin;
  impl->m_xAxis = unitX;
  impl->m_yAxis = unitY;
  // Axes given directly belong to no named or orthographic UCS, so the old links are dropped. The
  // two other setUcs overloads depend on this reset and fill in their own links afterwards.
  impl->m_namedUcsId = OdDbObjectId();
  impl->m_baseUcsId = OdDbObjectId();
  impl->m_orthographicType = 0;
}

void OdDbViewport::setUcs(const OdDbObjectId& ucsRecordId) {
  const OdDbUCSTableRecordPtr ucs =
      OdDbUCSTableRecord::castChecked(ucsRecordId.openObjectOrThrow(OdDb::kForRead));
  // Copies the axes as they are now, so later edits to the record do not reach this viewport by
  // themselves. The id must be stored after this call, which clears it.
  setUcs(ucs->origin(), ucs->xAxis(), ucs->yAxis());
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  impl->m_namedUcsId = ucsRecordId;
  impl->m_baseUcsId = OdDbObjectId();
}

void OdDbViewport::setUcs(OdInt32 orthographicView, const OdDbDatabase* database) {
  requireOpenForRead();
  // The given database is used only when the viewport has no object id yet; otherwise its own
  // database applies, as it does when none is given.
  const OdDbDatabase* db = (!objectId().isNull() || !database) ? this->database() : database;
  if (orthographicView < 1 || orthographicView > 6)
    throw OdError(eInvalidInput);
  if (!db)
    throw OdError(eNoDatabase);
  // Viewport number 1 takes its base from the paper space UCS settings, and the others from the
  // model space ones.
  const bool overall = oddbViewportNumber(this, /*skipErased=*/true) == 1;
  OdGePoint3d origin;
  OdGeVector3d baseX;
  OdGeVector3d baseY;
  OdDbObjectId baseId;
  oddbOrthographicBase(db, !overall, orthographicView, origin, baseX, baseY, baseId);
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  oddbOrthographicAxes(orthographicView, baseX, baseY, xAxis, yAxis);
  // Must come before the next assignments, since it resets the orthographic type and both UCS ids.
  // The named id stays null for an orthographic UCS.
  setUcs(origin, xAxis, yAxis);
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  impl->m_orthographicType = orthographicView;
  impl->m_baseUcsId = overall ? db->getPUCSBASE() : db->getUCSBASE();
}

bool OdDbViewport::isUcsOrthographic(OdInt32& orthographicView,
                                     const OdDbDatabase* database) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  orthographicView = impl->m_orthographicType;
  // Values outside 1 to 6 mean the UCS is not orthographic. The out parameter still receives the
  // stored value, so callers should check the result first.
  if (orthographicView < 1 || orthographicView > 6)
    return false;
  const OdDbDatabase* db = (!objectId().isNull() || !database) ? this->database() : database;
  if (!db)
    return false;
  const OdInt16 position = oddbViewportNumber(this, /*skipErased=*/true);
  // An off viewport, or one numbered below 2, is compared with the paper space base. If the base
  // setting of the database has changed since setUcs, the ids differ and the result is false.
  const bool paper = position < 2 || !impl->isOn();
  return impl->m_baseUcsId == (paper ? db->getPUCSBASE() : db->getUCSBASE());
}

OdDbObjectId OdDbViewport::ucsName() const {
  return viewportImpl(requireOpenForRead())->m_namedUcsId;
}

// --- frozen layers ---

bool OdDbViewport::isLayerFrozenInViewport(const OdDbObjectId& layerId) const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  OdUInt32 index = 0;
  return impl->m_frozenLayers.find(layerId, index);
}

void OdDbViewport::freezeLayersInViewport(const OdArray<OdDbObjectId>& layerIds) {
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  for (const OdDbObjectId& id : layerIds) {
    OdUInt32 index = 0;
    // Skipping ids already present keeps the list free of duplicates, so thawing can remove a
    // single entry.
    if (!impl->m_frozenLayers.find(id, index))
      impl->m_frozenLayers.append(id);
  }
}

void OdDbViewport::thawLayersInViewport(const OdArray<OdDbObjectId>& layerIds) {
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  for (const OdDbObjectId& id : layerIds) {
    OdUInt32 index = 0;
    if (impl->m_frozenLayers.find(id, index))
      impl->m_frozenLayers.removeAt(index);
  }
}

void OdDbViewport::thawAllLayersInViewport() {
  requireOpenForWrite();
  viewportImpl(m_pImpl)->m_frozenLayers.clear();
}

// Appends to the caller's array without clearing it. Null and erased layers are left out here but
// stay in the stored list, so isLayerFrozenInViewport can still return true for them.
void OdDbViewport::getFrozenLayerList(OdArray<OdDbObjectId>& layerIds) const {
  for (const OdDbObjectId& id : viewportImpl(requireOpenForRead())->m_frozenLayers) {
    if (!id.isNull() && !id.isErased())
      layerIds.append(id);
  }
}

// --- clip entity ---

OdDbObjectId OdDbViewport::nonRectClipEntityId() const {
  return viewportImpl(requireOpenForRead())->m_clipEntityId;
}

bool OdDbViewport::isNonRectClipOn() const {
  return viewportImpl(requireOpenForRead())->hasFlag(OdDbViewportImpl::kNonRectClip);
}

// Moves the viewport's persistent reactor from the old clip entity to the new one and keeps the
// clip flag in step with the id. A null id ends the clipping. With no object id of its own yet,
// the viewport only stores the new id and flag, since there is no id to register.
void OdDbViewport::setNonRectClipEntityId(const OdDbObjectId& clipId) {
  if (viewportImpl(requireOpenForRead())->m_clipEntityId == clipId)
    return;
  requireOpenForWrite();
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  const OdDbObjectId self = objectId();
  if (!impl->m_clipEntityId.isNull() && !self.isNull()) {
    if (const OdDbObjectPtr old = impl->m_clipEntityId.openObjectOrNull(OdDb::kForWrite, true))
      old->removePersistentReactor(self);
  }
  if (!clipId.isNull() && !self.isNull()) {
    // Opened for read first and upgraded only if the reactor is missing, so a clip entity that
    // already has it is not modified.
    if (const OdDbObjectPtr clip = clipId.openObjectOrNull(OdDb::kForRead, true)) {
      OdDbObjectIdArray reactors = clip->getPersistentReactors();
      OdUInt32 index = 0;
      if (!reactors.find(self, index)) {
        clip->upgradeToWrite();
        clip->addPersistentReactor(self);
      }
    }
  }
  impl->m_clipEntityId = clipId;
  impl->setFlag(OdDbViewportImpl::kNonRectClip, !clipId.isNull());
}

// --- scale, plot, sun ---

OdDbAnnotationScalePtr OdDbViewport::annotationScale() const {
  // A viewport outside a database gets a null pointer, so callers must test the result.
  if (!database())
    return OdDbAnnotationScalePtr();
  return oddbGetAnnotationScale(this, OdString(u"ASDK_XREC_ANNOTATION_SCALE_INFO"));
}

void OdDbViewport::toneOperatorParameters(OdGiToneOperatorParameters& parameters) const {
  requireOpenForRead();
  OdStaticRxObject<OdGiToneOperatorParameters> read;
  // Reads into a local object and replaces it with a fresh default when the read fails, so the
  // caller never receives half-read values.
  if (!oddbReadToneOperatorParameters(this, read))
    read = OdStaticRxObject<OdGiToneOperatorParameters>();
  parameters = read;
}

// The shade plot object decides when it can be opened: render settings mean not wireframe, and a
// visual style answers for itself. Without such an object, render modes 0 and 1 count as
// wireframe. An object of another class raises an error, which isPlotRaster passes on.
bool OdDbViewport::isPlotWireframe() const {
  const OdDbViewportImpl* impl = viewportImpl(requireOpenForRead());
  const OdDbObjectPtr object = impl->m_shadePlotId.openObjectOrNull(OdDb::kForRead);
  if (object.isNull())
    return impl->m_renderMode <= 1;
  if (OdDbRenderSettings::cast(object.get()))
    return false;
  if (const OdDbVisualStylePtr style = OdDbVisualStyle::cast(object.get()))
    return style->isWireframe();
  throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbVisualStyle::classDescriptor());
}

bool OdDbViewport::isPlotRaster() const {
  return !isPlotWireframe();
}

OdDbObjectId OdDbViewport::sunId() const {
  return viewportImpl(requireOpenForRead())->m_sunId;
}

OdDbObjectId OdDbViewport::setSun(OdDbObject* sun) {
  OdDbDatabase* db = database();
  if (!db)
    throw OdError(eNoDatabase);
  requireOpenForWrite();
  // The viewport becomes the owner of the added sun. Both the database test and the write request
  // come earlier, so a failure there leaves the sun out of the database.
  const OdDbObjectId sunId = db->addObject(sun, objectId());
  viewportImpl(m_pImpl)->m_sunId = sunId;
  return sunId;
}

void OdDbViewport::subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  OdDbEntity::subSetDatabaseDefaults(database, doSubents);
  OdDbDatabase* db = database ? database : this->database();
  if (!db)
    throw OdError(eNoDatabase);
  // The starting snap and grid spacing follows the measurement setting: 10 units when it is
  // nonzero (metric), otherwise 0.5, equal on both axes.
  const double value = db->getMEASUREMENT() != 0 ? 10.0 : 0.5;
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  impl->m_snapIncrement = OdGeVector2d(value, value);
  impl->m_gridIncrement = OdGeVector2d(value, value);
}

// --- close ---

void OdDbViewport::handleClose() {
  // Read before the base class close, so the clip step at the end does not depend on what that
  // call does to the erase status.
  const bool eraseChanged = isEraseStatusChanged();
  OdDbEntity::handleClose();
  OdDbDatabase* db = m_pImpl->database();
  // While a file is loading, layouts and clip entities may not be complete, so none of the
  // follow-up work is done.
  if (!db || OdDbDatabaseImpl::isLoading(db))
    return;
  OdDbViewportImpl* impl = viewportImpl(m_pImpl);
  const bool fresh = isNewObject();
  // Adds a new viewport, or one that setOn left pending, to its layout. Erased viewports and undo
  // are excluded, since undo must not trigger fresh changes. The mark is cleared first, so the
  // request is handled once.
  if (!isErased() && !isUndoing() && (fresh || (impl->m_pendingOn && isModified()))) {
    impl->m_pendingOn = false;
    oddbAddViewportToLayout(this);
  }
  if (!isModified() || isUndoing())
    return;
  // Only a live viewport owned by the current paper space, with TILEMODE off, affects the UCS. At
  // status 1, number 1 updates the paper space UCS and other numbers the model space UCS; a new
  // viewport with another status gets its sun ensured instead.
  if (!db->getTILEMODE() && ownerId() == db->getPaperSpaceId() && !isErased()) {
    if (oddbViewportStatus(this) == 1) {
      if (oddbViewportNumber(this, /*skipErased=*/true) == 1)
        oddbSyncPaperSpaceUcs(this);
      else
        oddbSyncModelSpaceUcs(this, /*quiet=*/false);
    } else if (fresh) {
      oddbEnsureSun(this);
    }
  }
  // Erasing or restoring the viewport does the same to its clip entity. The clip is opened even if
  // erased, as restoring requires, and it is left alone when its state already matches.
  if (eraseChanged && !impl->m_clipEntityId.isNull()) {
    const OdDbObjectPtr clip = impl->m_clipEntityId.openObjectOrNull(OdDb::kForWrite, true);
    if (!clip.isNull() && clip->isErased() != isErased())
      clip->erase(isErased());
  }
}

// Hands the file-local function to the VX table code, which can then switch viewports without
// depending on this class.
void oddbInstallVXViewportSwitch() {
  oddbSetVXViewportSwitch(&switchViewport);
}

// Resets the callback to null, undoing the matching install call.
void oddbRemoveVXViewportSwitch() {
  oddbSetVXViewportSwitch(nullptr);
}

// Lets layer filters ask whether a viewport freezes a layer, again through a callback instead of a
// direct dependency.
void oddbInstallViewportFrozenLayerTest() {
  oddbLySetViewportFreezesLayer(&viewportFreezesLayer);
}

void oddbRemoveViewportFrozenLayerTest() {
  oddbLySetViewportFreezesLayer(nullptr);
}
