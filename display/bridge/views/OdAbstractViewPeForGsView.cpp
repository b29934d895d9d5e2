/*
 * Lets code written for the OdAbstractViewPE interface read and set a graphics view. One static
 * extension object serves all such views: the view comes in as an argument and gsView checks its
 * class before it is used. Copying from another view object runs through setView, which settles
 * render mode and visual style first, hands the rest to the base class and adjusts the front clip
 * last. Settings with no counterpart here, such as the UCS and the elevation, read as fixed values
 * and are ignored when set. The extension works only between odgsRegisterGsViewExtension and
 * odgsUnregisterGsViewExtension.
 */
#include "display/bridge/views/OdAbstractViewPeForGsView.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbAbstractPlotData.h"
#include "database/entities/objects/OdDbAbstractViewportDataForDbViewport.h"
#include "database/entities/objects/OdDbVisualStyle.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "graphics/system/view/OdGsBaseVectorizeView.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdAbstractViewPeForGsView, OdAbstractViewPE, nullptr)

namespace {

using GsViewPE = OdAbstractViewPeForGsView;

// Attached to the OdGsView class by address, so it has static storage and stays in place until it
// is detached.
OdStaticRxObject<OdAbstractViewPeForGsView> g_gsViewExtension;

// The object as a graphics view, counted for the call (OdError_NotThatKindOfClass otherwise).
OdGsViewPtr gsView(const OdRxObject* object) {
  return OdGsView::castChecked(object);
}

// The render mode a visual style of the type draws with.
OdUInt8 renderModeOfStyleType(OdInt32 type) {
  // Type 3 has no case of its own and gets 6, like any unknown type.
  switch (type) {
  case 0:
    return 3;
  case 1:
    return 5;
  case 2:
    return 4;
  case 4:
    return 0;
  case 5:
    return 1;
  case 6:
    return 2;
  default:
    return 6;
  }
}

// The visual style of the name in the source's drawing; null when there is none.
OdDbObjectId namedStyle(const OdRxObject* source, const OdChar* name) {
  const OdDbObjectPtr object = OdDbObject::cast(source);
  // A source that is no database object, or one outside a drawing, has no styles to search and
  // gives a null id instead of an error.
  OdDbDatabase* database = object.isNull() ? nullptr : object->database();
  if (!database)
    return OdDbObjectId();
  const OdDbObjectId dictionaryId = database->getVisualStyleDictionaryId(false);
  if (dictionaryId.isNull())
    return OdDbObjectId();
  const OdDbDictionaryPtr styles = OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow());
  return styles->getEntryId(OdString(name));
}

// While the view's context generates a plot: the render mode and visual style the source's plot
// data asks for. False when the source's own are to be copied.
bool applyShadePlot(const OdAbstractViewPE& destination, OdRxObject* object,
                    const OdAbstractViewPE* sourcePE, const OdRxObject* source, OdGsView* view) {
  // Outside plotting, or when the source has no plot data object, nothing is set and the caller
  // copies the source's own mode and style.
  OdGiContext* context = view->userGiContext();
  if (!context || !context->isPlotGeneration())
    return false;
  const OdRxObjectPtr plotObject = sourcePE->openPlotDataObject(source, OdDb::kForRead);
  if (plotObject.isNull())
    return false;
  const OdDbAbstractPlotDataPtr plotData = OdDbAbstractPlotData::castChecked(plotObject.get());
  // The hidden flag wins over the shade setting: with it on, the mode is 2 whatever shadePlot
  // would return.
  const OdInt32 mode =
      plotData->plotHidden(plotObject.get()) ? 2 : plotData->shadePlot(plotObject.get());
  switch (mode) {
  case 0:
    return false;
  case 1:
    destination.setRenderMode(object, 1);
    destination.setVisualStyle(object, namedStyle(source, u"Wireframe"));
    return true;
  case 2:
    destination.setRenderMode(object, 2);
    destination.setVisualStyle(object, namedStyle(source, u"Hidden"));
    return true;
  case 3:
  case 5:
    destination.setRenderMode(object, 4);
    destination.setVisualStyle(object, namedStyle(source, u"Gouraud"));
    return true;
  // The plot data names a style by id, and the render mode follows from that style's type: type 2,
  // for example, gives mode 4. If the style cannot be opened the mode becomes 0, but the id is
  // still handed to the view.
  case 4: {
    const OdDbObjectId styleId = plotData->shadePlotId(plotObject.get());
    const OdDbVisualStylePtr style =
        OdDbVisualStyle::cast(styleId.openObjectOrNull(OdDb::kForRead).get());
    destination.setRenderMode(object, style.isNull() ? 0 : renderModeOfStyleType(style->type()));
    destination.setVisualStyle(object, styleId);
    return true;
  }
  default:
    // Nothing is set, yet true keeps the caller from copying the source's values, so the view
    // stays with the mode and style it had.
    return true;
  }
}

} // namespace

OdGePoint2d GsViewPE::lowerLeftCorner(const OdRxObject* object) const {
  OdGePoint2d lowerLeft, upperRight;
  gsView(object)->getViewport(lowerLeft, upperRight);
  return lowerLeft;
}

OdGePoint2d GsViewPE::upperRightCorner(const OdRxObject* object) const {
  OdGePoint2d lowerLeft, upperRight;
  gsView(object)->getViewport(lowerLeft, upperRight);
  return upperRight;
}

void GsViewPE::setViewport(OdRxObject* object, const OdGePoint2d& lowerLeft,
                           const OdGePoint2d& upperRight) const {
  gsView(object)->setViewport(lowerLeft, upperRight);
}

OdGePoint3d GsViewPE::target(const OdRxObject* object) const {
  return gsView(object)->target();
}

// Points from the target to the eye and is not normalized: its length is the eye distance, which
// setView uses when it reads a source's direction for the front clip.
OdGeVector3d GsViewPE::direction(const OdRxObject* object) const {
  const OdGsViewPtr view = gsView(object);
  return view->position() - view->target();
}

OdGeVector3d GsViewPE::upVector(const OdRxObject* object) const {
  return gsView(object)->upVector();
}

double GsViewPE::fieldWidth(const OdRxObject* object) const {
  return gsView(object)->fieldWidth();
}

double GsViewPE::fieldHeight(const OdRxObject* object) const {
  return gsView(object)->fieldHeight();
}

bool GsViewPE::isPerspective(const OdRxObject* object) const {
  return gsView(object)->isPerspective();
}

// The offset passed to setView is dropped, so there is nothing to read back and the object is not
// looked at.
OdGeVector2d GsViewPE::viewOffset(const OdRxObject*) const {
  return OdGeVector2d();
}

// Up crossed with the direction to the eye gives the view's own x axis; for up (0,1,0) and eye
// direction (0,0,1) that is (1,0,0). The twist is the angle from this axis to the one perpVector
// derives from the direction alone, measured around the direction. Swapping the two would reverse
// its sense.
double GsViewPE::viewTwist(const OdRxObject* object) const {
  const OdGsViewPtr view = gsView(object);
  const OdGeVector3d toEye = view->position() - view->target();
  const OdGeVector3d xAxis = view->upVector().crossProduct(toEye);
  return xAxis.angleTo(toEye.perpVector(), toEye);
}

void GsViewPE::setView(OdRxObject* object, const OdRxObject* source) const {
  const OdAbstractViewPEPtr sourcePE = OdAbstractViewPE::castChecked(source);
  const OdGsViewPtr view = gsView(object);
  // While plotting, the plot data may replace the source's render mode and style, so these are
  // copied only when applyShadePlot reports that it did not decide them.
  if (!applyShadePlot(*this, object, sourcePE.get(), source, view.get())) {
    setRenderMode(object, sourcePE->renderMode(source));
    setVisualStyle(object, sourcePE->visualStyle(source));
  }
  OdAbstractViewPE::setView(object, source);
  // A graphics view has no setting for clipping at the eye, so it is expressed as a distance: with
  // the eye 10 units from the target the front clip is set to 10. This comes after the base class
  // call so that this distance is the one that remains.
  if (sourcePE->isFrontClipOn(source) && sourcePE->isFrontClipAtEyeOn(source))
    view->setFrontClip(sourcePE->direction(source).length());
}

void GsViewPE::setView(OdRxObject* object, const OdGePoint3d& target, const OdGeVector3d& direction,
                       const OdGeVector3d& upVector, double fieldWidth, double fieldHeight,
                       bool perspective, const OdGeVector2d&) const {
  const OdGsViewPtr view = gsView(object);
  // A zero direction has no eye: look along +z.
  const OdGeVector3d toEye = direction.length() > 0.0 ? direction : OdGeVector3d::kZAxis;
  const double targetDistance = target.asVector().length();
  const double eyeDistance = toEye.length();
  OdGePoint3d position = target + toEye;
  // Far from the origin, a very short direction would be lost to rounding when added to the
  // target. The eye is then moved out along the same direction until it is as far from the target
  // as the target is from the origin. With the target at 1e9 and a direction of length 1 the ratio
  // is 1e-9, so the eye ends 1e9 away; at 1e6 the ratio is 1e-6 and the eye stays. Afterwards
  // direction returns the longer vector.
  if (targetDistance > 1.0 && std::fabs(eyeDistance / targetDistance) <= 1e-7)
    position = target + toEye * (targetDistance / eyeDistance);
  view->setView(position, target, upVector, fieldWidth, fieldHeight,
                perspective ? OdGsView::kPerspective : OdGsView::kParallel);
}

void GsViewPE::setLensLength(OdRxObject* object, double lensLength) const {
  gsView(object)->setLensLength(lensLength);
}

double GsViewPE::lensLength(const OdRxObject* object) const {
  return gsView(object)->lensLength();
}

bool GsViewPE::isFrontClipOn(const OdRxObject* object) const {
  return gsView(object)->isFrontClipped();
}

void GsViewPE::setFrontClipOn(OdRxObject* object, bool on) const {
  gsView(object)->setEnableFrontClip(on);
}

bool GsViewPE::isBackClipOn(const OdRxObject* object) const {
  return gsView(object)->isBackClipped();
}

void GsViewPE::setBackClipOn(OdRxObject* object, bool on) const {
  gsView(object)->setEnableBackClip(on);
}

bool GsViewPE::isFrontClipAtEyeOn(const OdRxObject* object) const {
  // The result is dropped on purpose: the call remains for its class check, which throws for
  // anything but a graphics view. The UCS, elevation and layout methods below do the same.
  gsView(object);
  return false;
}

void GsViewPE::setFrontClipAtEyeOn(OdRxObject* object, bool) const {
  gsView(object);
}

double GsViewPE::frontClipDistance(const OdRxObject* object) const {
  return gsView(object)->frontClip();
}

void GsViewPE::setFrontClipDistance(OdRxObject* object, double distance) const {
  gsView(object)->setFrontClip(distance);
}

double GsViewPE::backClipDistance(const OdRxObject* object) const {
  return gsView(object)->backClip();
}

void GsViewPE::setBackClipDistance(OdRxObject* object, double distance) const {
  gsView(object)->setBackClip(distance);
}

void GsViewPE::setRenderMode(OdRxObject* object, OdUInt8 renderMode) const {
  const OdGsViewPtr view = gsView(object);
  // A larger value is ignored and the view keeps its current mode. No lower bound is needed
  // because the type is unsigned.
  if (renderMode <= OdGsView::kGouraudShadedWithWireframe)
    view->setMode(renderMode);
}

OdUInt8 GsViewPE::renderMode(const OdRxObject* object) const {
  const OdInt32 mode = gsView(object)->mode();
  // The range is checked before narrowing to eight bits, as otherwise a mode of 257 would come
  // back as 1. Anything outside the range reads as 0.
  return (mode >= OdGsView::kWireframe && mode <= OdGsView::kGouraudShadedWithWireframe)
             ? OdUInt8(mode)
             : OdUInt8(0);
}

void GsViewPE::setVisualStyle(OdRxObject* object, const OdDbObjectId& visualStyleId) const {
  // The view stores object stubs rather than ids, so the setter unwraps the id and the getter
  // wraps it again. The background pair works the same way.
  gsView(object)->setVisualStyle(visualStyleId.stub());
}

OdDbObjectId GsViewPE::visualStyle(const OdRxObject* object) const {
  return OdDbObjectId(gsView(object)->visualStyle());
}

void GsViewPE::setBackground(OdRxObject* object, const OdDbObjectId& backgroundId) const {
  gsView(object)->setBackground(backgroundId.stub());
}

OdDbObjectId GsViewPE::background(const OdRxObject* object) const {
  return OdDbObjectId(gsView(object)->background());
}

void GsViewPE::setFrozenLayers(OdRxObject* object, const OdArray<OdDbObjectId>& layers) const {
  const OdGsViewPtr view = gsView(object);
  // The array is the complete new list, not an addition: without clearing, layers frozen earlier
  // would stay frozen. An empty array leaves none frozen.
  view->clearFrozenLayers();
  for (const OdDbObjectId& layer : layers)
    view->freezeLayer(layer.stub());
}

bool GsViewPE::isUcsDefined(const OdRxObject* object) const {
  gsView(object);
  return false;
}

OdInt32 GsViewPE::isUcsOrthographic(const OdRxObject* object, const OdDbDatabase*) const {
  gsView(object);
  return 0;
}

void GsViewPE::setUcs(OdRxObject* object, const OdGePoint3d&, const OdGeVector3d&,
                      const OdGeVector3d&) const {
  gsView(object);
}

void GsViewPE::setUcs(OdRxObject* object, const OdDbObjectId&) const {
  gsView(object);
}

void GsViewPE::setUcs(OdRxObject* object, OdInt32, const OdDbDatabase*) const {
  gsView(object);
}

OdDbObjectId GsViewPE::ucsName(const OdRxObject* object) const {
  gsView(object);
  return OdDbObjectId();
}

void GsViewPE::getUcs(const OdRxObject* object, OdGePoint3d& origin, OdGeVector3d& xAxis,
                      OdGeVector3d& yAxis) const {
  // The outputs are filled with the world axes even though isUcsDefined is false, so a caller that
  // skips that question still gets a usable system.
  gsView(object);
  origin = OdGePoint3d::kOrigin;
  xAxis = OdGeVector3d::kXAxis;
  yAxis = OdGeVector3d::kYAxis;
}

double GsViewPE::elevation(const OdRxObject* object) const {
  gsView(object);
  return 0.0;
}

void GsViewPE::setElevation(OdRxObject* object, double) const {
  gsView(object);
}

bool GsViewPE::viewExtents(const OdRxObject* object, OdGeBoundBlock3d& extents) const {
  const OdGsViewPtr view = gsView(object);
  // Asking for extents before the graphics system's view class is registered is an error, not an
  // empty result.
  if (!OdGsViewImpl::classDescriptor())
    throw OdError(eNotInitializedYet);
  // Every view of the graphics system measures its extents as a vectorizing view.
  auto* vectorizeView = dynamic_cast<OdGsBaseVectorizeView*>(view.get());
  // A view that does not vectorize gives false and leaves the extents as they were.
  return vectorizeView && vectorizeView->eyeExtents(extents);
}

bool GsViewPE::extentsWithViewports(const OdRxObject* object, OdGeBoundBlock3d& extents) const {
  // Without extents of the view itself there is nothing to enlarge, so the viewport frames are not
  // looked at.
  if (!viewExtents(object, extents))
    return false;
  OdGsClientViewInfo info;
  info.viewportId = -1;
  gsView(object)->clientViewInfo(info);
  // Opening does not throw here: when no viewport object can be opened, a null pointer is passed
  // on to the frame function, whose answer is returned.
  const OdDbObjectPtr viewport = OdDbObjectId(info.viewportObjectId).openObjectOrNull();
  return oddbAddFloatingViewportFrames(viewport.get(), object, extents);
}

OdGeMatrix3d GsViewPE::worldToEye(const OdRxObject* object) const {
  return gsView(object)->worldToEyeMatrix();
}

OdDbObjectId GsViewPE::layoutId(const OdRxObject* object) const {
  gsView(object);
  return OdDbObjectId();
}

void odgsRegisterGsViewExtension() {
  // The extension's class is registered before the object is attached. OdGsView has to be
  // registered already, since its descriptor is used without a null test.
  OdAbstractViewPeForGsView::rxInit();
  OdGsView::classDescriptor()->attachExtension(OdAbstractViewPE::classDescriptor(),
                                               &g_gsViewExtension);
}

void odgsUnregisterGsViewExtension() {
  // If the graphics system has already unregistered its view class, there is nothing left to
  // detach from and only the extension's own class is taken down.
  if (OdRxClass* views = OdGsView::classDescriptor())
    views->detachExtension(OdAbstractViewPE::classDescriptor());
  OdAbstractViewPeForGsView::rxUninit();
}
