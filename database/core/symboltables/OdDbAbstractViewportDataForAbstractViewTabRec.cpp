// The view protocol extensions of view and viewport records: the mapping of the camera onto the
// view description, the view records' fixed drafting aids and the viewport records' own.

#include "database/core/symboltables/OdDbAbstractViewportDataForAbstractViewTabRec.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecordImpl.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

// Lets callers read and change the camera, UCS and drafting aids of a view or viewport record
// through one interface, without knowing which record they hold. The shared base translates
// between the caller's camera and the record's fields, with target and setView acting as inverses.
// On top of it, the view class answers with constants where its record has no such field, while
// the viewport class forwards to its record and turns to the database when the record's own UCS
// does not count. One static instance per record class is attached at registration, so the record
// classes must be registered first. Extents of a viewport also need the global measurer installed
// beforehand.
OD_RX_DEFINE_CLASS(OdDbAbstractViewportDataForAbstractViewTabRec, OdDbAbstractViewportData, nullptr)
OD_RX_DEFINE_CLASS(OdDbAbstractViewportDataForDbViewTabRec,
                   OdDbAbstractViewportDataForAbstractViewTabRec, nullptr)
OD_RX_DEFINE_CLASS(OdDbAbstractViewportDataForDbVpTabRec,
                   OdDbAbstractViewportDataForAbstractViewTabRec, nullptr)

namespace {

// Applied to each component separately, in the units of the view centre. An offset of (0, 2e-10)
// still counts, while (1e-11, 1e-11) is taken as no offset.
constexpr double kOffsetTolerance = 1e-10;

// Takes a const object yet returns a pointer that can be written through, so getters and setters
// share it. Nothing here opens the object for write: a setter relies on the caller having done so,
// because the record's own write gate is passed afterwards.
OdDbAbstractViewTableRecordPtr record(const OdRxObject* object) {
  return OdDbAbstractViewTableRecord::castChecked(object);
}

OdDbViewTableRecordPtr viewRecord(const OdRxObject* object) {
  return OdDbViewTableRecord::castChecked(object);
}

OdDbViewportTableRecordPtr viewportRecord(const OdRxObject* object) {
  return OdDbViewportTableRecord::castChecked(object);
}

// target and setView must use this same test. If one of them dropped a small offset that the other
// applied, a view written and read back would drift.
bool countsAsOffset(const OdGeVector2d& offset) {
  return std::fabs(offset.x) > kOffsetTolerance || std::fabs(offset.y) > kOffsetTolerance;
}

// The record's view direction; a record without one (a damaged drawing not audited) is seen
// from above.
OdGeVector3d usableDirection(const OdDbAbstractViewTableRecord& view) {
  // The stored direction is not normalised, so code that uses the result must not count on unit
  // length.
  const OdGeVector3d direction = view.viewDirection();
  // A zero vector has no perpendicular plane, and both upOf and the cross product in target need
  // one.
  return direction.isZeroLength() ? OdGeVector3d::kZAxis : direction;
}

// Derives the up vector from the direction and twist, since the record stores no up vector. The
// plane's y axis is the up vector at twist 0. Turning about the negated direction makes a positive
// twist run clockwise as seen by a viewer looking from the camera at the target. For direction (0,
// 0, 1) the y axis is (0, 1, 0), and a twist of pi/2 turns it to (1, 0, 0).
OdGeVector3d upOf(const OdGeVector3d& direction, double twist) {
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  OdGeMatrix3d::planeToWorld(direction).getCoordSystem(origin, xAxis, yAxis, zAxis);
  return yAxis.rotateBy(twist, -direction);
}

// True when the viewport record's own UCS counts: saved with it, or no database to ask.
bool usesOwnUcs(const OdDbViewportTableRecordPtr& viewport) {
  return viewport->isUcsSavedWithViewport() || !viewport->database();
}

// Null until oddbSetViewExtentsMeasurer is called; VpData::viewExtents throws in that state.
OdDbViewExtentsMeasurer g_measurer = nullptr;

// One instance serves all records of its class, so anything specific to a record has to be read
// from the object passed in. The addresses are handed to the class descriptors, which is why the
// instances have static storage.
OdStaticRxObject<OdDbAbstractViewportDataForDbViewTabRec> g_viewRecordData;
OdStaticRxObject<OdDbAbstractViewportDataForDbVpTabRec> g_viewportRecordData;

} // namespace

using Base = OdDbAbstractViewportDataForAbstractViewTabRec;
using ViewData = OdDbAbstractViewportDataForDbViewTabRec;
using VpData = OdDbAbstractViewportDataForDbVpTabRec;

// --- the mapping shared by both records ---

OdGeVector3d Base::direction(const OdRxObject* object) const {
  return usableDirection(*record(object));
}

// Returns the point in the middle of the view, not the target as stored: the record keeps its view
// centre as a separate 2D offset in the view plane, which is added here. With stored target (1, 2,
// 0), centre (10, 5), direction (0, 0, 1) and twist 0, the result is (11, 7, 0).
OdGePoint3d Base::target(const OdRxObject* object) const {
  const OdDbAbstractViewTableRecordPtr view = record(object);
  OdGePoint3d result = view->target();
  const OdGePoint2d centre = view->centerPoint();
  const OdGeVector2d offset(centre.x, centre.y);
  if (!countsAsOffset(offset))
    return result;
  const OdGeVector3d direction = usableDirection(*view);
  const OdGeVector3d up = upOf(direction, view->viewTwist());
  // Up cross direction points to the right of the screen: (0, 1, 0) x (0, 0, 1) is (1, 0, 0). It
  // is normalised because the direction may have any length; with direction (0, 0, 5) an offset of
  // 10 would otherwise move the target by 50.
  const OdGeVector3d xAxis = up.crossProduct(direction).normal();
  return result + xAxis * offset.x + up * offset.y;
}

OdGeVector3d Base::upVector(const OdRxObject* object) const {
  const OdDbAbstractViewTableRecordPtr view = record(object);
  return upOf(usableDirection(*view), view->viewTwist());
}

double Base::fieldWidth(const OdRxObject* object) const {
  return record(object)->width();
}

double Base::fieldHeight(const OdRxObject* object) const {
  return record(object)->height();
}

bool Base::isPerspective(const OdRxObject* object) const {
  return record(object)->perspectiveEnabled();
}

// The centre as stored, without the tolerance test. target already includes this offset, so a
// caller must not add it to that result again.
OdGeVector2d Base::viewOffset(const OdRxObject* object) const {
  const OdGePoint2d centre = record(object)->centerPoint();
  return OdGeVector2d(centre.x, centre.y);
}

double Base::viewTwist(const OdRxObject* object) const {
  return record(object)->viewTwist();
}

// The inverse of target: the caller passes the visible middle point, and the offset is taken off
// before the target is stored. With target (11, 7, 0), offset (10, 5), direction (0, 0, 1) and up
// (0, 1, 0), the record gets target (1, 2, 0) and centre (10, 5). upVector should be of unit
// length and perpendicular to the direction, since it is scaled by the offset as it is.
void Base::setView(OdRxObject* object, const OdGePoint3d& target, const OdGeVector3d& direction,
                   const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                   bool perspective, const OdGeVector2d& viewOffset) const {
  const OdDbAbstractViewTableRecordPtr view = record(object);
  view->setViewDirection(direction);
  const OdGeVector3d xAxis = upVector.crossProduct(direction).normal();
  if (countsAsOffset(viewOffset)) {
    view->setTarget(target - xAxis * viewOffset.x - upVector * viewOffset.y);
    view->setCenterPoint(OdGePoint2d(viewOffset.x, viewOffset.y));
  } else {
    view->setTarget(target);
    // An offset below the tolerance is stored as exactly zero, so no leftover from an earlier view
    // stays in the centre.
    view->setCenterPoint(OdGePoint2d(0.0, 0.0));
  }
  // The record accepts only sizes above 1e-10 and throws OdError 5 otherwise; by then the
  // direction, target and centre have been stored.
  view->setHeight(fieldHeight);
  view->setWidth(fieldWidth);
  view->setPerspectiveEnabled(perspective);
  // Recovers the twist that upOf will apply later. The angle runs from the twisted x axis back to
  // the untwisted one about the direction, which equals the turn about the negated direction. For
  // direction (0, 0, 1) and up (1, 0, 0) the x axis is (0, -1, 0), and reaching (1, 0, 0) takes
  // pi/2. This depends on perpVector giving the same x axis as planeToWorld in upOf; change one
  // only together with the other.
  view->setViewTwist(xAxis.angleTo(direction.perpVector(), direction));
}

void Base::setLensLength(OdRxObject* object, double lensLength) const {
  record(object)->setLensLength(lensLength);
}
double Base::lensLength(const OdRxObject* object) const {
  return record(object)->lensLength();
}
bool Base::isFrontClipOn(const OdRxObject* object) const {
  return record(object)->frontClipEnabled();
}
void Base::setFrontClipOn(OdRxObject* object, bool on) const {
  record(object)->setFrontClipEnabled(on);
}
bool Base::isBackClipOn(const OdRxObject* object) const {
  return record(object)->backClipEnabled();
}
void Base::setBackClipOn(OdRxObject* object, bool on) const {
  record(object)->setBackClipEnabled(on);
}
bool Base::isFrontClipAtEyeOn(const OdRxObject* object) const {
  return record(object)->frontClipAtEye();
}
void Base::setFrontClipAtEyeOn(OdRxObject* object, bool on) const {
  record(object)->setFrontClipAtEye(on);
}
double Base::frontClipDistance(const OdRxObject* object) const {
  return record(object)->frontClipDistance();
}
void Base::setFrontClipDistance(OdRxObject* object, double distance) const {
  record(object)->setFrontClipDistance(distance);
}
double Base::backClipDistance(const OdRxObject* object) const {
  return record(object)->backClipDistance();
}
void Base::setBackClipDistance(OdRxObject* object, double distance) const {
  record(object)->setBackClipDistance(distance);
}
// A mode above 6 reads back as 0, because the record's setter replaces it.
void Base::setRenderMode(OdRxObject* object, OdUInt8 renderMode) const {
  record(object)->setRenderMode(renderMode);
}
OdUInt8 Base::renderMode(const OdRxObject* object) const {
  return record(object)->renderMode();
}
void Base::setVisualStyle(OdRxObject* object, const OdDbObjectId& visualStyleId) const {
  record(object)->setVisualStyle(visualStyleId);
}
OdDbObjectId Base::visualStyle(const OdRxObject* object) const {
  return record(object)->visualStyle();
}
// The id is dropped, and background answers null accordingly; the call to record is kept only for
// its type check.
void Base::setBackground(OdRxObject* object, const OdDbObjectId& /*backgroundId*/) const {
  record(object);
}
OdDbObjectId Base::background(const OdRxObject* object) const {
  record(object);
  return OdDbObjectId();
}
OdInt32 Base::isUcsOrthographic(const OdRxObject* object, const OdDbDatabase* database) const {
  OdInt32 type = 0;
  // The record writes its stored type even when it returns false, so the type may only be passed
  // on after a true result. A stored type of 3 whose base UCS does not match gives 0 here.
  return record(object)->isUcsOrthographic(type, database) ? type : 0;
}
// On a view record this also marks the UCS as saved with the view, so ViewData::isUcsDefined turns
// true. On a viewport record, whether the new UCS is read back depends on its UCS-saved flag; see
// VpData::getUcs.
void Base::setUcs(OdRxObject* object, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                  const OdGeVector3d& yAxis) const {
  record(object)->setUcs(origin, xAxis, yAxis);
}
void Base::setUcs(OdRxObject* object, const OdDbObjectId& ucsId) const {
  record(object)->setUcs(ucsId);
}
void Base::setUcs(OdRxObject* object, OdInt32 orthographicType,
                  const OdDbDatabase* database) const {
  record(object)->setUcs(orthographicType, database);
}
OdDbObjectId Base::ucsName(const OdRxObject* object) const {
  return record(object)->ucsName();
}
// For a view that carries no UCS of its own the record throws OdError 162, whereas ucsName gives a
// null id. Ask isUcsDefined first.
void Base::getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
                  OdGeVector3d& yAxis) const {
  record(object)->getUcs(origin, xAxis, yAxis);
}
double Base::elevation(const OdRxObject* object) const {
  return record(object)->elevation();
}
void Base::setElevation(OdRxObject* object, double elevation) const {
  record(object)->setElevation(elevation);
}

// --- view records ---

OdGePoint2d ViewData::lowerLeftCorner(const OdRxObject* object) const {
  viewRecord(object);
  return OdGePoint2d(0.0, 0.0);
}
OdGePoint2d ViewData::upperRightCorner(const OdRxObject* object) const {
  viewRecord(object);
  return OdGePoint2d(1.0, 1.0);
}
void ViewData::setViewport(OdRxObject* object, const OdGePoint2d&, const OdGePoint2d&) const {
  viewRecord(object);
}
bool ViewData::isUcsDefined(const OdRxObject* object) const {
  return viewRecord(object)->isUcsAssociatedToView();
}
// Extents are not computed for a view record; the caller's block is left untouched and must not be
// used after false.
bool ViewData::viewExtents(const OdRxObject* object, OdGeBoundBlock3d&) const {
  viewRecord(object);
  return false;
}
OdDbObjectId ViewData::layoutId(const OdRxObject* object) const {
  viewRecord(object);
  return OdDbObjectId();
}
bool ViewData::isUcsSavedWithViewport(const OdRxObject* object) const {
  return viewRecord(object)->isUcsAssociatedToView();
}
// Works in one direction only. Clearing detaches the UCS, while true does nothing, since a view's
// flag comes with the UCS itself through setUcs.
void ViewData::setUcsPerViewport(OdRxObject* object, bool saved) const {
  const OdDbViewTableRecordPtr view = viewRecord(object);
  if (!saved)
    view->disassociateUcsFromView();
}
// From here to setGsView the view record has no matching fields: setters drop their value and
// getters return constants. Setting a snap increment of (2, 2), for example, still reads back as
// (1, 1). Code that copies settings from a view to a viewport therefore carries these constants
// over.
bool ViewData::isUcsFollowModeOn(const OdRxObject* object) const {
  viewRecord(object);
  return false;
}
void ViewData::setUcsFollowModeOn(OdRxObject* object, bool /*on*/) const {
  viewRecord(object);
}
OdUInt16 ViewData::circleSides(const OdRxObject* object) const {
  viewRecord(object);
  return 100;
}
void ViewData::setCircleSides(OdRxObject* object, OdUInt16 /*sides*/) const {
  viewRecord(object);
}
bool ViewData::isGridOn(const OdRxObject* object) const {
  viewRecord(object);
  return false;
}
void ViewData::setGridOn(OdRxObject* object, bool /*on*/) const {
  viewRecord(object);
}
OdGeVector2d ViewData::gridIncrement(const OdRxObject* object) const {
  viewRecord(object);
  return OdGeVector2d(0.0, 0.0);
}
void ViewData::setGridIncrement(OdRxObject* object, const OdGeVector2d& /*increment*/) const {
  viewRecord(object);
}
bool ViewData::isGridBoundToLimits(const OdRxObject* object) const {
  viewRecord(object);
  return true;
}
void ViewData::setGridBoundToLimits(OdRxObject* object, bool /*bound*/) const {
  viewRecord(object);
}
bool ViewData::isGridAdaptive(const OdRxObject* object) const {
  viewRecord(object);
  return true;
}
void ViewData::setGridAdaptive(OdRxObject* object, bool /*adaptive*/) const {
  viewRecord(object);
}
bool ViewData::isGridSubdivisionRestricted(const OdRxObject* object) const {
  viewRecord(object);
  return true;
}
void ViewData::setGridSubdivisionRestricted(OdRxObject* object, bool /*restricted*/) const {
  viewRecord(object);
}
bool ViewData::isGridFollow(const OdRxObject* object) const {
  viewRecord(object);
  return false;
}
void ViewData::setGridFollow(OdRxObject* object, bool /*follow*/) const {
  viewRecord(object);
}
OdInt16 ViewData::gridMajor(const OdRxObject* object) const {
  viewRecord(object);
  return 5;
}
void ViewData::setGridMajor(OdRxObject* object, OdInt16 /*gridMajor*/) const {
  viewRecord(object);
}
bool ViewData::iconEnabled(const OdRxObject* object) const {
  viewRecord(object);
  return true;
}
void ViewData::setIconEnabled(OdRxObject* object, bool /*enabled*/) const {
  viewRecord(object);
}
bool ViewData::iconAtOrigin(const OdRxObject* object) const {
  viewRecord(object);
  return true;
}
void ViewData::setIconAtOrigin(OdRxObject* object, bool /*atOrigin*/) const {
  viewRecord(object);
}
bool ViewData::isSnapOn(const OdRxObject* object) const {
  viewRecord(object);
  return false;
}
void ViewData::setSnapOn(OdRxObject* object, bool /*on*/) const {
  viewRecord(object);
}
bool ViewData::isIsometricSnap(const OdRxObject* object) const {
  viewRecord(object);
  return false;
}
void ViewData::setIsometricSnap(OdRxObject* object, bool /*isometric*/) const {
  viewRecord(object);
}
double ViewData::snapAngle(const OdRxObject* object) const {
  viewRecord(object);
  return 0.0;
}
void ViewData::setSnapAngle(OdRxObject* object, double /*angle*/) const {
  viewRecord(object);
}
OdGePoint2d ViewData::snapBase(const OdRxObject* object) const {
  viewRecord(object);
  return OdGePoint2d(0.0, 0.0);
}
void ViewData::setSnapBase(OdRxObject* object, const OdGePoint2d& /*base*/) const {
  viewRecord(object);
}
OdGeVector2d ViewData::snapIncrement(const OdRxObject* object) const {
  viewRecord(object);
  return OdGeVector2d(1.0, 1.0);
}
void ViewData::setSnapIncrement(OdRxObject* object, const OdGeVector2d& /*increment*/) const {
  viewRecord(object);
}
OdInt16 ViewData::snapIsoPair(const OdRxObject* object) const {
  viewRecord(object);
  return 0;
}
void ViewData::setSnapIsoPair(OdRxObject* object, OdInt16 /*pair*/) const {
  viewRecord(object);
}
OdGsView* ViewData::gsView(const OdRxObject* object) const {
  viewRecord(object);
  return nullptr;
}
void ViewData::setGsView(OdRxObject* object, OdGsView* /*view*/) const {
  viewRecord(object);
}

// --- viewport records ---

OdGePoint2d VpData::lowerLeftCorner(const OdRxObject* object) const {
  return viewportRecord(object)->lowerLeftCorner();
}
OdGePoint2d VpData::upperRightCorner(const OdRxObject* object) const {
  return viewportRecord(object)->upperRightCorner();
}
// The record checks each corner for coordinates within [0, 1] and throws OdError 5 otherwise. The
// lower-left corner is stored first, so it has already changed if the upper-right one is refused.
// Whether the corners are in order is not checked here.
void VpData::setViewport(OdRxObject* object, const OdGePoint2d& lowerLeft,
                         const OdGePoint2d& upperRight) const {
  const OdDbViewportTableRecordPtr viewport = viewportRecord(object);
  viewport->setLowerLeftCorner(lowerLeft);
  viewport->setUpperRightCorner(upperRight);
}
// True even when the record's UCS is not saved with it, because getUcs then supplies the drawing's
// current UCS.
bool VpData::isUcsDefined(const OdRxObject* object) const {
  viewportRecord(object);
  return true;
}
OdDbObjectId VpData::ucsName(const OdRxObject* object) const {
  const OdDbViewportTableRecordPtr viewport = viewportRecord(object);
  return usesOwnUcs(viewport) ? viewport->ucsName() : viewport->database()->getUCSNAME();
}
// Gives the UCS in effect for the viewport, which need not be the one stored in the record. While
// the UCS-saved flag is clear and there is a database, values written through setUcs stay in the
// record but are not what this returns.
void VpData::getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
                    OdGeVector3d& yAxis) const {
  const OdDbViewportTableRecordPtr viewport = viewportRecord(object);
  if (usesOwnUcs(viewport)) {
    viewport->getUcs(origin, xAxis, yAxis);
    return;
  }
  const OdDbDatabase* database = viewport->database();
  origin = database->getUCSORG();
  xAxis = database->getUCSXDIR();
  yAxis = database->getUCSYDIR();
}
// Follows the same choice as getUcs, so elevation and UCS come from the same source. setElevation
// writes the record in either case, so its value shows here only when the record's own UCS counts.
double VpData::elevation(const OdRxObject* object) const {
  const OdDbViewportTableRecordPtr viewport = viewportRecord(object);
  return usesOwnUcs(viewport) ? viewport->elevation() : viewport->database()->getELEVATION();
}
// Measures model space in eye coordinates and falls back to the drawing limits when the measurer
// finds nothing to report. The fallback returns false only when both limit corners coincide; the
// block has been overwritten by then as well.
bool VpData::viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const {
  const OdDbViewportTableRecordPtr viewport = viewportRecord(object);
  OdDbDatabase* database = viewport->database();
  if (!database)
    throw OdError(eNoDatabase);
  if (!g_measurer)
    throw OdError(eNotInitializedYet);
  // The measurer has to fill this matrix even when it returns false, as the fallback uses it to
  // bring the limits into eye space.
  OdGeMatrix3d worldToEye;
  if (g_measurer(viewport.get(), database->getModelSpaceId(), extents, worldToEye))
    return true;
  const OdGePoint2d low = database->getLIMMIN();
  const OdGePoint2d high = database->getLIMMAX();
  extents.set(OdGePoint3d(low.x, low.y, 0.0), OdGePoint3d(high.x, high.y, 0.0));
  // Must come before the transform: as a general block the rectangle keeps its true shape under
  // rotation, whereas an axis-aligned box would grow to enclose the turned corners.
  extents.setToBox(false);
  extents.transformBy(worldToEye);
  // When the view leaves the edges parallel to the axes, the block goes back to being a plain box.
  if (oddbIsAxialBlock(extents))
    extents.setToBox(true);
  return !low.isEqualTo(high);
}
// Opens the layout that belongs to model space in the requested mode; model space itself is opened
// only to reach its id. Any missing step throws, unlike layoutId, which answers null for a
// viewport outside a database.
OdRxObjectPtr VpData::openPlotDataObject(const OdRxObject* object, OdDb::OpenMode openMode) const {
  const OdDbViewportTableRecordPtr viewport = viewportRecord(object);
  OdDbDatabase* database = viewport->database();
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbObjectPtr modelSpace = database->getModelSpaceId().openObjectOrThrow();
  return OdRxObjectPtr(
      oddbLayoutIdOfBlock(modelSpace->objectId()).openObjectOrThrow(openMode).get());
}
OdDbObjectId VpData::layoutId(const OdRxObject* object) const {
  const OdDbViewportTableRecordPtr viewport = viewportRecord(object);
  OdDbDatabase* database = viewport->database();
  // The model-space id is tested as well, so that a database without a model space yet gives a
  // null id.
  if (!database || database->getModelSpaceId().isNull())
    return OdDbObjectId();
  return oddbLayoutIdOfBlock(database->getModelSpaceId());
}
bool VpData::isUcsSavedWithViewport(const OdRxObject* object) const {
  return viewportRecord(object)->isUcsSavedWithViewport();
}
void VpData::setUcsPerViewport(OdRxObject* object, bool saved) const {
  viewportRecord(object)->setUcsPerViewport(saved);
}
bool VpData::isUcsFollowModeOn(const OdRxObject* object) const {
  return viewportRecord(object)->isUcsFollowModeOn();
}
void VpData::setUcsFollowModeOn(OdRxObject* object, bool on) const {
  viewportRecord(object)->setUcsFollowModeOn(on);
}
OdUInt16 VpData::circleSides(const OdRxObject* object) const {
  return viewportRecord(object)->circleSides();
}
void VpData::setCircleSides(OdRxObject* object, OdUInt16 sides) const {
  viewportRecord(object)->setCircleSides(sides);
}
bool VpData::isGridOn(const OdRxObject* object) const {
  return viewportRecord(object)->gridEnabled();
}
void VpData::setGridOn(OdRxObject* object, bool on) const {
  viewportRecord(object)->setGridEnabled(on);
}
OdGeVector2d VpData::gridIncrement(const OdRxObject* object) const {
  return viewportRecord(object)->gridIncrements();
}
void VpData::setGridIncrement(OdRxObject* object, const OdGeVector2d& increment) const {
  viewportRecord(object)->setGridIncrements(increment);
}
bool VpData::isGridBoundToLimits(const OdRxObject* object) const {
  return viewportRecord(object)->isGridBoundToLimits();
}
void VpData::setGridBoundToLimits(OdRxObject* object, bool bound) const {
  viewportRecord(object)->setGridBoundToLimits(bound);
}
bool VpData::isGridAdaptive(const OdRxObject* object) const {
  return viewportRecord(object)->isGridAdaptive();
}
void VpData::setGridAdaptive(OdRxObject* object, bool adaptive) const {
  viewportRecord(object)->setGridAdaptive(adaptive);
}
bool VpData::isGridSubdivisionRestricted(const OdRxObject* object) const {
  return viewportRecord(object)->isGridSubdivisionRestricted();
}
void VpData::setGridSubdivisionRestricted(OdRxObject* object, bool restricted) const {
  viewportRecord(object)->setGridSubdivisionRestricted(restricted);
}
bool VpData::isGridFollow(const OdRxObject* object) const {
  return viewportRecord(object)->isGridFollow();
}
void VpData::setGridFollow(OdRxObject* object, bool follow) const {
  viewportRecord(object)->setGridFollow(follow);
}
OdInt16 VpData::gridMajor(const OdRxObject* object) const {
  return viewportRecord(object)->gridMajor();
}
void VpData::setGridMajor(OdRxObject* object, OdInt16 gridMajor) const {
  viewportRecord(object)->setGridMajor(gridMajor);
}
bool VpData::iconEnabled(const OdRxObject* object) const {
  return viewportRecord(object)->iconEnabled();
}
void VpData::setIconEnabled(OdRxObject* object, bool enabled) const {
  viewportRecord(object)->setIconEnabled(enabled);
}
bool VpData::iconAtOrigin(const OdRxObject* object) const {
  return viewportRecord(object)->iconAtOrigin();
}
void VpData::setIconAtOrigin(OdRxObject* object, bool atOrigin) const {
  viewportRecord(object)->setIconAtOrigin(atOrigin);
}
bool VpData::isSnapOn(const OdRxObject* object) const {
  return viewportRecord(object)->snapEnabled();
}
void VpData::setSnapOn(OdRxObject* object, bool on) const {
  viewportRecord(object)->setSnapEnabled(on);
}
bool VpData::isIsometricSnap(const OdRxObject* object) const {
  return viewportRecord(object)->isometricSnapEnabled();
}
void VpData::setIsometricSnap(OdRxObject* object, bool isometric) const {
  viewportRecord(object)->setIsometricSnapEnabled(isometric);
}
double VpData::snapAngle(const OdRxObject* object) const {
  return viewportRecord(object)->snapAngle();
}
void VpData::setSnapAngle(OdRxObject* object, double angle) const {
  viewportRecord(object)->setSnapAngle(angle);
}
OdGePoint2d VpData::snapBase(const OdRxObject* object) const {
  return viewportRecord(object)->snapBase();
}
void VpData::setSnapBase(OdRxObject* object, const OdGePoint2d& base) const {
  viewportRecord(object)->setSnapBase(base);
}
OdGeVector2d VpData::snapIncrement(const OdRxObject* object) const {
  return viewportRecord(object)->snapIncrements();
}
void VpData::setSnapIncrement(OdRxObject* object, const OdGeVector2d& increment) const {
  viewportRecord(object)->setSnapIncrements(increment);
}
OdInt16 VpData::snapIsoPair(const OdRxObject* object) const {
  return viewportRecord(object)->snapPair();
}
void VpData::setSnapIsoPair(OdRxObject* object, OdInt16 pair) const {
  viewportRecord(object)->setSnapPair(pair);
}
OdGsView* VpData::gsView(const OdRxObject* object) const {
  return viewportRecord(object)->gsView();
}
void VpData::setGsView(OdRxObject* object, OdGsView* view) const {
  viewportRecord(object)->setGsView(view);
}

// --- registration ---

void oddbSetViewExtentsMeasurer(OdDbViewExtentsMeasurer measurer) {
  g_measurer = measurer;
}

OdDbViewExtentsMeasurer oddbViewExtentsMeasurer() {
  return g_measurer;
}

// Attaches the same instance under both protocol classes, so a lookup by the general view protocol
// and one by the viewport-data protocol reach the same code. The record descriptors are
// dereferenced unchecked, so both record classes and both protocols must be registered before this
// runs.
void oddbAttachViewRecordExtensions() {
  for (OdRxClass* protocol :
       {OdAbstractViewPE::classDescriptor(), OdDbAbstractViewportData::classDescriptor()}) {
    OdDbViewTableRecord::classDescriptor()->attachExtension(protocol, &g_viewRecordData);
    OdDbViewportTableRecord::classDescriptor()->attachExtension(protocol, &g_viewportRecordData);
  }
}

void oddbDetachViewRecordExtensions() {
  for (OdRxClass* protocol :
       {OdAbstractViewPE::classDescriptor(), OdDbAbstractViewportData::classDescriptor()}) {
    // The record classes may already be unregistered at shutdown, in which case the descriptor is
    // null and there is nothing to detach from. The protocol classes must still be registered,
    // since their descriptors serve as the keys.
    if (OdRxClass* views = OdDbViewTableRecord::classDescriptor())
      views->detachExtension(protocol);
    if (OdRxClass* viewports = OdDbViewportTableRecord::classDescriptor())
      viewports->detachExtension(protocol);
  }
}
