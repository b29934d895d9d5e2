// The view protocol extension of paper-space viewports.

#include "database/entities/objects/OdDbAbstractViewportDataForDbViewport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdDbAbstractViewportDataForDbViewport, OdDbAbstractViewportData, nullptr)

namespace {

using VpData = OdDbAbstractViewportDataForDbViewport;

// Lengths, field sizes and offsets up to this size count as zero.
constexpr double kZero = 1e-10;

// One instance serves all viewports; the registration at the end attaches it under two protocols.
OdStaticRxObject<OdDbAbstractViewportDataForDbViewport> g_viewportData;

OdDbViewportPtr viewport(const OdRxObject* object) {
  return OdDbViewport::castChecked(object);
}

// Written as a negated comparison so that NaN counts as zero too and is kept out of the divisions
// that this test guards.
bool isZero(double value) {
  return !(std::fabs(value) > kZero);
}

bool countsAsOffset(const OdGeVector2d& offset) {
  return !isZero(offset.x) || !isZero(offset.y);
}

// A zero direction defines no view plane, so it is replaced by the Z axis, which gives a plan
// view. The result is not normalised.
OdGeVector3d directionOf(const OdDbViewport* vp) {
  const OdGeVector3d stored = vp->viewDirection();
  return stored.isZeroLength() ? OdGeVector3d::kZAxis : stored;
}

// Takes the Y axis of the plane normal to the direction as the untwisted up vector and turns it by
// the twist about the reversed direction, which is clockwise for the viewer. In a plan view with a
// twist of a quarter turn, up changes from (0,1,0) to (1,0,0).
OdGeVector3d upOf(const OdGeVector3d& direction, double twist) {
  OdGePoint3d origin;
  OdGeVector3d xAxis;
  OdGeVector3d yAxis;
  OdGeVector3d zAxis;
  OdGeMatrix3d::planeToWorld(direction).getCoordSystem(origin, xAxis, yAxis, zAxis);
  return yAxis.rotateBy(twist, -direction);
}

// The first viewport of its layout's list (erased ones counted).
bool isOverall(const OdDbViewport* vp) {
  // The null test comes first, so a viewport without an id counts as not overall and is not looked
  // up in a list.
  return !vp->objectId().isNull() && oddbViewportNumber(vp, /*skipErased=*/false) == 1;
}

// The viewport's own UCS counts: saved with it, or no database to ask.
bool usesOwnUcs(const OdDbViewport* vp) {
  // When this is false the viewport has a database, and the callers rely on that: they read the
  // drawing's variables without a null check.
  return vp->isUcsSavedWithViewport() || !vp->database();
}

// The world extents of the block from the graphics cache of a view that shows it, without
// drawing it again; false when no view of a model caching the block serves them.
bool cachedWorldExtents(const OdDbObject* block, OdGeExtents3d& world) {
  // A block without a cache node, or with a model of another class, ends with a null model here,
  // and the caller has to measure by adding the block to a view.
  const OdGsCache* node = block->gsNode();
  auto* model = node ? dynamic_cast<OdGsBaseModel*>(node->model()) : nullptr;
  if (!model)
    return false;
  // The views are tried in order and the first that can supply the extents ends the search; views
  // of another class are passed over.
  for (const OdGsBaseModel::ViewRef& ref : model->views())
    if (auto* shown = dynamic_cast<OdGsBaseVectorizeView*>(ref.view);
        shown && shown->cachedWorldExtents(block->objectId().stub(), world))
      return true;
  return false;
}

} // namespace

// Sets up a temporary view from the object and returns the block's box in that view's eye
// coordinates. Without the graphics module it returns false and leaves worldToEye as the caller
// passed it. Once the view is set, worldToEye holds the view's matrix even if the result is false,
// so callers can carry their fallback limits into the same view.
bool oddbMeasureViewExtents(const OdDbObject* object, const OdDbObjectId& blockId,
                            OdGeBoundBlock3d& extents, OdGeMatrix3d& worldToEye) {
  OdDbDatabase* database = object->database();
  // Without the graphics system nothing is measured: the callers fall back on the limits (audits
  // and UCS-follow zooms of programs without graphics keep working).
  const OdRxModulePtr module = odrxGetDynamicLinker()->loadModule(u"VO_Do.dll", true);
  if (module.isNull())
    return false;
  OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  // The context is needed only for this measurement, so it is not made a reactor of the database.
  context->setDatabase(database, /*attachReactor=*/false);
  // The class is found by name in the class dictionary after the module has loaded. From here on a
  // missing or unsuitable class is raised as an error, unlike a missing module, which only returns
  // false.
  const OdSmartPtr<OdRxClass> viewClass =
      OdRxClass::cast(odrxGetClassDictionary()->getByKey(u"OdGsViewImpl").get());
  if (viewClass.isNull())
    throw OdError(eNotInitializedYet);
  const OdRxObjectPtr created = viewClass->createInstance();
  // This derivation check is what entitles the static_cast to OdGsViewImpl below, which tests
  // nothing itself.
  if (created.isNull() || !created->getRxClass()->isDerivedFrom(viewClass.get()))
    throw OdError(eNotThatKindOfClass);
  const OdGsViewPtr view = OdGsView::cast(created.get());
  if (view.isNull())
    throw OdError(eNotThatKindOfClass);
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view.get());
  view->setUserGiContext(context.get());
  OdGsClientViewInfo info;
  info.viewportId = -1;
  context->prepareClientViewInfo(object->objectId().stub(), info);
  static_cast<OdGsViewImpl*>(view.get())->init(nullptr, &info);
  const OdDbObjectPtr block = blockId.openObjectOrThrow();
  OdGeExtents3d world;
  // A paper-space viewport shows its own frozen layers, which no cached view of the block shares.
  const bool cached = OdDbViewport::cast(object).isNull() && cachedWorldExtents(block.get(), world);
  // With cached extents the block stays out of the view, which then serves only to supply the
  // matrix.
  if (!cached)
    view->add(OdGiDrawable::cast(block.get()).get(), nullptr);
  // The camera has to be taken from the object before the matrix is read, or worldToEye would
  // describe the view's initial state.
  viewPE->setView(view.get(), object);
  // The view has no device, so a square of 1000 by 1000 is given as its screen area.
  view->setViewport(OdGsDeviceRect{0, 0, 1000, 1000});
  worldToEye = view->worldToEyeMatrix();
  if (cached) {
    // The cache can answer with an empty box, which means there is nothing to measure. The matrix
    // is already set for the caller's fallback.
    if (!world.isValidExtents())
      return false;
    // As the view measures: the world box in eye coordinates, boxed again.
    extents.set(world.minPoint(), world.maxPoint());
    // Kept as a general block during the transform so that a turned view carries its real corners;
    // the final setToBox(true) then takes the axis-aligned box around them.
    extents.setToBox(false);
    extents.transformBy(worldToEye);
    extents.setToBox(true);
    const OdGeVector3d size = extents.maxPoint() - extents.minPoint();
    // The sum of the sides rejects only a box shrunk to a point. A flat or line-like one, say 5 by
    // 0 by 0, still counts as measured.
    return size.x + size.y + size.z > OdGeContext::tol.equalPoint();
  }
  const bool measured = viewPE->viewExtents(view.get(), extents);
  // Takes the block out of the temporary view before both are released. The cached path returns
  // earlier and has nothing to take out.
  view->eraseAll();
  return measured;
}

// The view fills the whole viewport, so the corners are fixed at (0,0) and (1,1). The setter below
// accepts new ones but only checks the class of the object.
OdGePoint2d VpData::lowerLeftCorner(const OdRxObject* object) const {
  viewport(object);
  return OdGePoint2d(0.0, 0.0);
}
OdGePoint2d VpData::upperRightCorner(const OdRxObject* object) const {
  viewport(object);
  return OdGePoint2d(1.0, 1.0);
}
void VpData::setViewport(OdRxObject* object, const OdGePoint2d&, const OdGePoint2d&) const {
  viewport(object);
}

// The stored view centre is an offset within the view plane, so the point in the middle of the
// view is the stored target moved by it. In an untwisted plan view, a stored target of (10,0,0)
// with a centre of (2,3) gives (12,3,0).
OdGePoint3d VpData::target(const OdRxObject* object) const {
  const OdDbViewportPtr vp = viewport(object);
  const OdGePoint3d stored = vp->viewTarget();
  const OdGePoint2d centre = vp->viewCenter();
  const OdGeVector2d offset(centre.x, centre.y);
  if (!countsAsOffset(offset))
    return stored;
  const OdGeVector3d direction = directionOf(vp);
  const OdGeVector3d up = upOf(direction, vp->twistAngle());
  // Up cross direction points to the viewer's right. It is normalised because the stored direction
  // can have any length, which would otherwise scale the offset.
  const OdGeVector3d xAxis = up.crossProduct(direction).normal();
  return stored + xAxis * offset.x + up * offset.y;
}

OdGeVector3d VpData::direction(const OdRxObject* object) const {
  return directionOf(viewport(object));
}

OdGeVector3d VpData::upVector(const OdRxObject* object) const {
  const OdDbViewportPtr vp = viewport(object);
  return upOf(directionOf(vp), vp->twistAngle());
}

// The viewport stores only a view height, so the width follows from the proportions of its frame:
// a 200 by 100 frame with a view height of 50 shows a width of 100. A frame without height gives 0
// instead of a division by zero.
double VpData::fieldWidth(const OdRxObject* object) const {
  const OdDbViewportPtr vp = viewport(object);
  const double height = vp->height();
  if (isZero(height))
    return 0.0;
  return vp->width() * vp->viewHeight() / height;
}

double VpData::fieldHeight(const OdRxObject* object) const {
  return viewport(object)->viewHeight();
}

bool VpData::isPerspective(const OdRxObject* object) const {
  return viewport(object)->isPerspectiveOn();
}

// This is the same offset that target() has already added. For viewports other than the overall
// one, setView subtracts it again, so passing the getters' results back keeps the stored target,
// apart from rounding.
OdGeVector2d VpData::viewOffset(const OdRxObject* object) const {
  const OdGePoint2d centre = viewport(object)->viewCenter();
  return OdGeVector2d(centre.x, centre.y);
}

double VpData::viewTwist(const OdRxObject* object) const {
  return viewport(object)->twistAngle();
}

// Stores the view in one of two ways. The overall viewport looks at the origin, carries the target
// in its view centre and takes its frame size from the field. Other viewports keep their frame,
// store the target itself, and get a view height that fits the field into the frame. The up vector
// is used as given, so it must have unit length and be perpendicular to the direction.
void VpData::setView(OdRxObject* object, const OdGePoint3d& target, const OdGeVector3d& direction,
                     const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                     bool perspective, const OdGeVector2d& viewOffset) const {
  const OdDbViewportPtr vp = viewport(object);
  vp->setViewDirection(direction);
  const OdGeVector3d xAxis = upVector.crossProduct(direction).normal();
  const bool overall = isOverall(vp);
  if (overall) {
    // The target is projected on the view's two axes: in plan view with up along Y, (12,3,5)
    // becomes the centre (12,3). The part along the direction is not kept, and the viewOffset
    // argument plays no role in this branch.
    vp->setViewTarget(OdGePoint3d::kOrigin);
    vp->setViewCenter(
        OdGePoint2d(target.asVector().dotProduct(xAxis), target.asVector().dotProduct(upVector)));
    vp->setCenterPoint(OdGePoint3d::kOrigin);
  } else if (countsAsOffset(viewOffset)) {
    // Undoes in advance what target() adds: in an untwisted plan view, a target of (12,3,0) with
    // an offset of (2,3) is stored as (10,0,0) and read back as (12,3,0).
    vp->setViewTarget(target - xAxis * viewOffset.x - upVector * viewOffset.y);
    vp->setViewCenter(OdGePoint2d(viewOffset.x, viewOffset.y));
  } else {
    // A centre left from an earlier view would shift the result of target(), so it is cleared
    // along with setting the new target.
    vp->setViewTarget(target);
    vp->setViewCenter(OdGePoint2d(0.0, 0.0));
  }
  double height = fieldHeight;
  if (!overall) {
    const double w = vp->width();
    const double h = vp->height();
    // A field wider in proportion than the frame needs more height for its width to fit: 300 by
    // 100 in a 200 by 100 frame gives 300 * 100 / 200 = 150. A narrower field keeps its height and
    // leaves room at the sides. With no field height, the height is derived from the width and the
    // frame's proportions. If the frame has no size, the requested height stays.
    if (!isZero(fieldHeight) && !isZero(w) && !isZero(h) && fieldWidth / fieldHeight > w / h)
      height = fieldWidth * h / w;
    else if (isZero(fieldHeight) && !isZero(fieldWidth) && !isZero(w) && !isZero(h))
      height = h / w * fieldWidth;
  }
  vp->setViewHeight(height);
  if (perspective)
    vp->setPerspectiveOn();
  else
    vp->setPerspectiveOff();
  // Measured from the view's X axis to the untwisted one, about the direction, which matches the
  // turn made in upOf. In plan view with up along (1,0,0) the X axis is (0,-1,0), and from there
  // to (1,0,0) is a quarter turn.
  vp->setTwistAngle(xAxis.angleTo(direction.perpVector(), direction));
  // The fitting step was skipped for the overall viewport, so height is still the requested field
  // height, and the frame gets exactly the proportions of the field.
  if (overall) {
    vp->setWidth(fieldWidth);
    vp->setHeight(height);
  }
}

void VpData::setLensLength(OdRxObject* object, double lensLength) const {
  viewport(object)->setLensLength(lensLength);
}
double VpData::lensLength(const OdRxObject* object) const {
  return viewport(object)->lensLength();
}
bool VpData::isFrontClipOn(const OdRxObject* object) const {
  return viewport(object)->isFrontClipOn();
}
void VpData::setFrontClipOn(OdRxObject* object, bool on) const {
  const OdDbViewportPtr vp = viewport(object);
  on ? vp->setFrontClipOn() : vp->setFrontClipOff();
}
bool VpData::isBackClipOn(const OdRxObject* object) const {
  return viewport(object)->isBackClipOn();
}
void VpData::setBackClipOn(OdRxObject* object, bool on) const {
  const OdDbViewportPtr vp = viewport(object);
  on ? vp->setBackClipOn() : vp->setBackClipOff();
}
bool VpData::isFrontClipAtEyeOn(const OdRxObject* object) const {
  return viewport(object)->isFrontClipAtEyeOn();
}
void VpData::setFrontClipAtEyeOn(OdRxObject* object, bool on) const {
  const OdDbViewportPtr vp = viewport(object);
  on ? vp->setFrontClipAtEyeOn() : vp->setFrontClipAtEyeOff();
}
double VpData::frontClipDistance(const OdRxObject* object) const {
  return viewport(object)->frontClipDistance();
}
void VpData::setFrontClipDistance(OdRxObject* object, double distance) const {
  viewport(object)->setFrontClipDistance(distance);
}
double VpData::backClipDistance(const OdRxObject* object) const {
  return viewport(object)->backClipDistance();
}
void VpData::setBackClipDistance(OdRxObject* object, double distance) const {
  viewport(object)->setBackClipDistance(distance);
}
void VpData::setRenderMode(OdRxObject* object, OdUInt8 renderMode) const {
  viewport(object)->setRenderMode(renderMode);
}
OdUInt8 VpData::renderMode(const OdRxObject* object) const {
  return viewport(object)->renderMode();
}
void VpData::setVisualStyle(OdRxObject* object, const OdDbObjectId& visualStyleId) const {
  viewport(object)->setVisualStyle(visualStyleId);
}
OdDbObjectId VpData::visualStyle(const OdRxObject* object) const {
  return viewport(object)->visualStyle();
}
void VpData::setBackground(OdRxObject* object, const OdDbObjectId& backgroundId) const {
  viewport(object)->setBackground(backgroundId);
}
OdDbObjectId VpData::background(const OdRxObject* object) const {
  return viewport(object)->background();
}
void VpData::frozenLayers(const OdRxObject* object, OdArray<OdDbObjectId>& layers) const {
  viewport(object)->getFrozenLayerList(layers);
}
// Thawing first makes the list replace the viewport's frozen layers; freezing alone would add to
// them.
void VpData::setFrozenLayers(OdRxObject* object, const OdArray<OdDbObjectId>& layers) const {
  const OdDbViewportPtr vp = viewport(object);
  vp->thawAllLayersInViewport();
  vp->freezeLayersInViewport(layers);
}

// Answers true whether the UCS is the viewport's own or the drawing's, since getUcs has a source
// for either case.
bool VpData::isUcsDefined(const OdRxObject* object) const {
  viewport(object);
  return true;
}

// A result of 0 means not orthographic. It is also the answer for a viewport without a saved UCS,
// because the type it stores is then not the one in effect.
OdInt32 VpData::isUcsOrthographic(const OdRxObject* object, const OdDbDatabase* database) const {
  const OdDbViewportPtr vp = viewport(object);
  if (!vp->isUcsSavedWithViewport())
    return 0;
  OdInt32 type = 0;
  vp->isUcsOrthographic(type, database);
  return type;
}

void VpData::setUcs(OdRxObject* object, const OdGePoint3d& origin, const OdGeVector3d& xAxis,
                    const OdGeVector3d& yAxis) const {
  viewport(object)->setUcs(origin, xAxis, yAxis);
}
void VpData::setUcs(OdRxObject* object, const OdDbObjectId& ucsId) const {
  viewport(object)->setUcs(ucsId);
}
void VpData::setUcs(OdRxObject* object, OdInt32 orthographicType,
                    const OdDbDatabase* database) const {
  viewport(object)->setUcs(orthographicType, database);
}

// A viewport that does not keep its own UCS shows the drawing's current one: the paper-space
// variables for the overall viewport, the model-space ones for the others. getUcs and elevation
// make the same choice, and the three must stay in step or name, axes and elevation would describe
// different systems.
OdDbObjectId VpData::ucsName(const OdRxObject* object) const {
  const OdDbViewportPtr vp = viewport(object);
  if (usesOwnUcs(vp))
    return vp->ucsName();
  return isOverall(vp) ? vp->database()->getPUCSNAME() : vp->database()->getUCSNAME();
}

// The setters above write to the viewport, whatever source is in use. What they store is returned
// here only while usesOwnUcs holds; otherwise the drawing's variables are returned.
void VpData::getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
                    OdGeVector3d& yAxis) const {
  const OdDbViewportPtr vp = viewport(object);
  if (usesOwnUcs(vp)) {
    vp->getUcs(origin, xAxis, yAxis);
    return;
  }
  const OdDbDatabase* database = vp->database();
  if (isOverall(vp)) {
    origin = database->getPUCSORG();
    xAxis = database->getPUCSXDIR();
    yAxis = database->getPUCSYDIR();
  } else {
    origin = database->getUCSORG();
    xAxis = database->getUCSXDIR();
    yAxis = database->getUCSYDIR();
  }
}

// Follows the same choice as ucsName, so the elevation belongs to the UCS reported there.
double VpData::elevation(const OdRxObject* object) const {
  const OdDbViewportPtr vp = viewport(object);
  if (usesOwnUcs(vp))
    return vp->elevation();
  return isOverall(vp) ? vp->database()->getPELEVATION() : vp->database()->getELEVATION();
}
void VpData::setElevation(OdRxObject* object, double elevation) const {
  viewport(object)->setElevation(elevation);
}

// Measures the block that the viewport looks at: its own paper-space block for the overall
// viewport, model space for the others. If nothing can be measured, the drawing's limits are used
// at zero height, so the method returns true in both cases and reports trouble only by exception.
bool VpData::viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const {
  const OdDbViewportPtr vp = viewport(object);
  OdDbDatabase* database = vp->database();
  // Both the model-space block and the fallback limits come from the database, so there is no
  // answer without one.
  if (!database)
    throw OdError(eNoDatabase);
  const bool overall = isOverall(vp);
  // Stays the identity if the graphics module cannot be loaded; the limits then pass through the
  // transform below unchanged.
  OdGeMatrix3d worldToEye;
  if (oddbMeasureViewExtents(vp, overall ? vp->ownerId() : database->getModelSpaceId(), extents,
                             worldToEye))
    return true;
  const OdGePoint2d low = overall ? database->getPLIMMIN() : database->getLIMMIN();
  const OdGePoint2d high = overall ? database->getPLIMMAX() : database->getLIMMAX();
  extents.set(OdGePoint3d(low.x, low.y, 0.0), OdGePoint3d(high.x, high.y, 0.0));
  // The limits become a general block so that the transform turns their corners exactly. They are
  // made a box again only if oddbIsAxialBlock accepts the result, so a view at an odd angle can
  // return a tilted block, whereas cached extents are boxed in every case.
  extents.setToBox(false);
  extents.transformBy(worldToEye);
  if (oddbIsAxialBlock(extents))
    extents.setToBox(true);
  return true;
}

// The object is passed twice below: once as the viewport whose layout is searched, once as the
// source of the eye matrix, so the frames land in the same coordinates as the extents.
bool VpData::extentsWithViewports(const OdRxObject* object, OdGeBoundBlock3d& extents) const {
  if (!viewExtents(object, extents))
    return false;
  return oddbAddFloatingViewportFrames(object, object, extents);
}

// Returns the object that holds the plot settings in effect: the layout for viewport number 1, the
// viewport itself for the others. The pointer is null if the owner is not a block table record.
// The open mode applies to the layout only; a viewport is handed back as the caller opened it.
OdRxObjectPtr VpData::openPlotDataObject(const OdRxObject* object, OdDb::OpenMode openMode) const {
  const OdDbViewportPtr vp = viewport(object);
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(vp->ownerId().openObjectOrNull(OdDb::kForRead).get());
  if (block.isNull())
    return OdRxObjectPtr();
  // A layout that cannot be opened in the requested mode raises an error here, while a missing
  // block above only gives a null pointer.
  if (vp->number() == 1)
    return OdRxObjectPtr(block->getLayoutId().openObjectOrThrow(openMode).get());
  return OdRxObjectPtr(vp.get());
}

// An owner that cannot be opened as a block gives a null id, not an error.
OdDbObjectId VpData::layoutId(const OdRxObject* object) const {
  const OdDbViewportPtr vp = viewport(object);
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(vp->ownerId().openObjectOrNull(OdDb::kForRead).get());
  return block.isNull() ? OdDbObjectId() : block->getLayoutId();
}

bool VpData::isUcsSavedWithViewport(const OdRxObject* object) const {
  return viewport(object)->isUcsSavedWithViewport();
}
void VpData::setUcsPerViewport(OdRxObject* object, bool saved) const {
  viewport(object)->setUcsPerViewport(saved);
}
bool VpData::isUcsFollowModeOn(const OdRxObject* object) const {
  return viewport(object)->isUcsFollowModeOn();
}
void VpData::setUcsFollowModeOn(OdRxObject* object, bool on) const {
  const OdDbViewportPtr vp = viewport(object);
  on ? vp->setUcsFollowModeOn() : vp->setUcsFollowModeOff();
}
OdUInt16 VpData::circleSides(const OdRxObject* object) const {
  return OdUInt16(viewport(object)->circleSides());
}
// The protocol counts in unsigned 16-bit numbers and the viewport takes signed ones, so counts up
// to 32767 pass unchanged.
void VpData::setCircleSides(OdRxObject* object, OdUInt16 sides) const {
  viewport(object)->setCircleSides(OdInt16(sides));
}
bool VpData::isGridOn(const OdRxObject* object) const {
  return viewport(object)->isGridOn();
}
void VpData::setGridOn(OdRxObject* object, bool on) const {
  const OdDbViewportPtr vp = viewport(object);
  on ? vp->setGridOn() : vp->setGridOff();
}
OdGeVector2d VpData::gridIncrement(const OdRxObject* object) const {
  return viewport(object)->gridIncrement();
}
void VpData::setGridIncrement(OdRxObject* object, const OdGeVector2d& increment) const {
  viewport(object)->setGridIncrement(increment);
}
bool VpData::isGridBoundToLimits(const OdRxObject* object) const {
  return viewport(object)->isGridBoundToLimits();
}
void VpData::setGridBoundToLimits(OdRxObject* object, bool bound) const {
  viewport(object)->setGridBoundToLimits(bound);
}
bool VpData::isGridAdaptive(const OdRxObject* object) const {
  return viewport(object)->isGridAdaptive();
}
void VpData::setGridAdaptive(OdRxObject* object, bool adaptive) const {
  viewport(object)->setGridAdaptive(adaptive);
}
bool VpData::isGridSubdivisionRestricted(const OdRxObject* object) const {
  return viewport(object)->isGridSubdivisionRestricted();
}
void VpData::setGridSubdivisionRestricted(OdRxObject* object, bool restricted) const {
  viewport(object)->setGridSubdivisionRestricted(restricted);
}
bool VpData::isGridFollow(const OdRxObject* object) const {
  return viewport(object)->isGridFollow();
}
void VpData::setGridFollow(OdRxObject* object, bool follow) const {
  viewport(object)->setGridFollow(follow);
}
OdInt16 VpData::gridMajor(const OdRxObject* object) const {
  return viewport(object)->gridMajor();
}
void VpData::setGridMajor(OdRxObject* object, OdInt16 gridMajor) const {
  viewport(object)->setGridMajor(gridMajor);
}
bool VpData::iconEnabled(const OdRxObject* object) const {
  return viewport(object)->isUcsIconVisible();
}
void VpData::setIconEnabled(OdRxObject* object, bool enabled) const {
  const OdDbViewportPtr vp = viewport(object);
  enabled ? vp->setUcsIconVisible() : vp->setUcsIconInvisible();
}
bool VpData::iconAtOrigin(const OdRxObject* object) const {
  return viewport(object)->isUcsIconAtOrigin();
}
void VpData::setIconAtOrigin(OdRxObject* object, bool atOrigin) const {
  const OdDbViewportPtr vp = viewport(object);
  atOrigin ? vp->setUcsIconAtOrigin() : vp->setUcsIconAtCorner();
}
bool VpData::isSnapOn(const OdRxObject* object) const {
  return viewport(object)->isSnapOn();
}
void VpData::setSnapOn(OdRxObject* object, bool on) const {
  const OdDbViewportPtr vp = viewport(object);
  on ? vp->setSnapOn() : vp->setSnapOff();
}
bool VpData::isIsometricSnap(const OdRxObject* object) const {
  return viewport(object)->isSnapIsometric();
}
void VpData::setIsometricSnap(OdRxObject* object, bool isometric) const {
  const OdDbViewportPtr vp = viewport(object);
  isometric ? vp->setSnapIsometric() : vp->setSnapStandard();
}
double VpData::snapAngle(const OdRxObject* object) const {
  return viewport(object)->snapAngle();
}
void VpData::setSnapAngle(OdRxObject* object, double angle) const {
  viewport(object)->setSnapAngle(angle);
}
OdGePoint2d VpData::snapBase(const OdRxObject* object) const {
  return viewport(object)->snapBasePoint();
}
void VpData::setSnapBase(OdRxObject* object, const OdGePoint2d& base) const {
  viewport(object)->setSnapBasePoint(base);
}
OdGeVector2d VpData::snapIncrement(const OdRxObject* object) const {
  return viewport(object)->snapIncrement();
}
void VpData::setSnapIncrement(OdRxObject* object, const OdGeVector2d& increment) const {
  viewport(object)->setSnapIncrement(increment);
}
OdInt16 VpData::snapIsoPair(const OdRxObject* object) const {
  return viewport(object)->snapIsoPair();
}
void VpData::setSnapIsoPair(OdRxObject* object, OdInt16 pair) const {
  viewport(object)->setSnapIsoPair(pair);
}
OdGsView* VpData::gsView(const OdRxObject* object) const {
  return viewport(object)->gsView();
}
void VpData::setGsView(OdRxObject* object, OdGsView* view) const {
  viewport(object)->setGsView(view);
}

// Widens eye-space extents by the paper frames of the other viewports in the layout. An object
// that is not an overall viewport, or a layout without further viewports, returns true with the
// extents untouched; false means only that the layout could not be found.
bool oddbAddFloatingViewportFrames(const OdRxObject* viewportObject, const OdRxObject* matrixSource,
                                   OdGeBoundBlock3d& extents) {
  const OdDbViewportPtr overall = OdDbViewport::cast(viewportObject);
  if (overall.isNull() || !isOverall(overall))
    return true;
  const OdDbObjectPtr owner = overall->ownerId().openObjectOrNull();
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(owner.get());
  const OdDbLayoutPtr layout =
      block.isNull() ? OdDbLayoutPtr()
                     : OdDbLayout::cast(block->getLayoutId().openObjectOrNull().get());
  if (layout.isNull())
    return false;
  const OdDbObjectIdArray viewports = layout->getViewportArray();
  // The array counts the overall viewport as well, so with fewer than two entries there is no
  // other frame to add.
  if (viewports.length() < 2)
    return true;
  extents.setToBox(false);
  // Frames are stored in paper coordinates while the extents are in eye coordinates, so the
  // corners need the matrix of the view that the extents were measured in.
  const OdGeMatrix3d worldToEye =
      OdAbstractViewPE::castChecked(matrixSource)->worldToEye(matrixSource);
  for (const OdDbObjectId& id : viewports) {
    const OdDbViewportPtr frame = OdDbViewport::cast(id.openObjectOrNull().get());
    // Entries that do not open as viewports are skipped. The overall viewport is skipped too,
    // since its frame represents the view of the sheet and is not something placed on it.
    if (frame.isNull() || frame.get() == overall.get())
      continue;
    const OdGePoint3d c = frame->centerPoint();
    const double hw = frame->width() / 2.0;
    const double hh = frame->height() / 2.0;
    // All four corners are added because in a twisted view any of them can be the outermost. A 40
    // by 20 frame centred at (100,50) contributes (80,40), (80,60), (120,40) and (120,60), each
    // carried into eye coordinates.
    for (const OdGeVector3d& corner : {OdGeVector3d(-hw, -hh, 0), OdGeVector3d(-hw, hh, 0),
                                       OdGeVector3d(hw, -hh, 0), OdGeVector3d(hw, hh, 0)})
      extents.extend((c + corner).transformBy(worldToEye));
  }
  if (oddbIsAxialBlock(extents))
    extents.setToBox(true);
  return true;
}

// The instance is attached under both protocol classes, so a query for either one finds it.
// OdDbViewport and the two protocols must be registered beforehand, because their descriptors are
// used here.
void oddbRegisterViewportViewExtension() {
  OdDbAbstractViewportDataForDbViewport::rxInit();
  for (OdRxClass* protocol :
       {OdAbstractViewPE::classDescriptor(), OdDbAbstractViewportData::classDescriptor()})
    OdDbViewport::classDescriptor()->attachExtension(protocol, &g_viewportData);
}

// Detaches under both protocols before the extension's class is unregistered. The null check
// covers the case where OdDbViewport is already gone and has nothing left to detach from.
void oddbUnregisterViewportViewExtension() {
  if (OdRxClass* viewports = OdDbViewport::classDescriptor())
    for (OdRxClass* protocol :
         {OdAbstractViewPE::classDescriptor(), OdDbAbstractViewportData::classDescriptor()})
      viewports->detachExtension(protocol);
  OdDbAbstractViewportDataForDbViewport::rxUninit();
}
