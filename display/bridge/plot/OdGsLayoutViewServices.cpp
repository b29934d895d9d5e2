/*
 * Builds layout helpers over a device and aims their main view, either at the drawing's extents or
 * at the area to be plotted. Both aiming methods first find the helper's view through
 * helperViewOf(), then take a source object from the drawing (viewport table record, viewport or
 * named view) and read it through its view extension. For a plot, the field from the source and
 * the layout's settings go through odgsPlacePlot(), whose result sets the view, the printable area
 * and the device size. Nothing is kept between calls.
 */
#include "display/bridge/plot/OdGsLayoutViewServices.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/plot/OdGsPlotPlacement.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdGsLayoutViewServices, OdRxObject, OdGsLayoutViewServices::pseudoConstructor)

namespace {

// The helper's view that set-ups aim: a model helper's active view, a paper helper's overall
// view; OdError_NotThatKindOfClass for any other device.
struct HelperView {
  // After helperViewOf() exactly one of model and paper is set, and view is not null; callers test
  // model to tell the two cases apart.
  OdGsModelLayoutHelperPtr model;
  OdGsPaperLayoutHelperPtr paper;
  OdGsViewPtr view;
};

HelperView helperViewOf(OdGsDevice* device) {
  HelperView result;
  result.model = OdGsModelLayoutHelper::cast(device);
  if (!result.model.isNull()) {
    result.view = result.model->activeView();
  } else {
    result.paper = OdGsPaperLayoutHelper::castChecked(device);
    result.view = result.paper->overallView();
  }
  if (result.view.isNull())
    throw OdError(eNullObjectId);
  return result;
}

// The device's context is reused only if it serves this very database. A context of another kind
// casts to null, and one tied to another drawing fails the comparison; both get a fresh context.
OdSmartPtr<OdGiContextForDbDatabase> contextFor(OdGsDevice* device, OdDbDatabase* database) {
  OdSmartPtr<OdGiContextForDbDatabase> context =
      OdGiContextForDbDatabase::cast(device->userGiContext());
  if (context.isNull() || context->getDatabase() != database) {
    context = OdGiContextForDbDatabase::createObject();
    context->setDatabase(database, true);
  }
  return context;
}

// The stored target of a view record or viewport entity; `fallback` for other sources.
OdGePoint3d storedTarget(const OdDbObject* source, const OdGePoint3d& fallback) {
  if (auto* record = dynamic_cast<const OdDbAbstractViewTableRecord*>(source))
    return record->target();
  if (auto* viewport = dynamic_cast<const OdDbViewport*>(source))
    return viewport->viewTarget();
  return fallback;
}

// Copies the layout's plot settings. The field width and height stay unset here; setupPlotView()
// fills them in once the plot type has decided them, and must do so before calling
// odgsPlacePlot().
OdGsPlotPlacementInput placementInput(const OdDbLayout& layout) {
  OdGsPlotPlacementInput in;
  layout.paperSize(in.paperWidth, in.paperHeight);
  layout.paperMargins(in.leftMargin, in.bottomMargin, in.rightMargin, in.topMargin);
  layout.plotOrigin(in.originX, in.originY);
  layout.paperImageOrigin(in.imageOriginX, in.imageOriginY);
  in.rotation = layout.plotRotation();
  in.paperUnits = layout.paperUnits();
  in.plotType = layout.plotType();
  in.useStandardScale = layout.useStandardScale();
  in.standardScaleType = layout.standardScaleType();
  in.standardScaleFactor = layout.standardScaleFactor();
  layout.customScale(in.customNumerator, in.customDenominator);
  in.centered = layout.isPlotCentered();
  return in;
}

// True only when looking straight down the Z axis, whatever the length: (0, 0, 5) passes, while
// (0, 0, -1) fails because its z is 2 away from 1.
bool isPlanView(const OdGeVector3d& direction) {
  const OdGeVector3d unit = direction.normal();
  return std::fabs(unit.x) <= 1e-10 && std::fabs(unit.y) <= 1e-10 &&
         std::fabs(unit.z - 1.0) <= 1e-10;
}

} // namespace

OdRxObjectPtr OdGsLayoutViewServices::pseudoConstructor() {
  return OdRxObjectImpl<OdGsLayoutViewServices>::createObject();
}

OdGsDevicePtr OdGsLayoutViewServices::setupActiveLayoutViews(OdGsDevice* device,
                                                             OdDbDatabase* database) {
  const OdSmartPtr<OdGiContextForDbDatabase> context = contextFor(device, database);
  return OdGsDevicePtr(oddbBuildLayoutHelper(device, context.get()).get());
}

OdGsDevicePtr OdGsLayoutViewServices::setupLayoutViews(OdGsDevice* device, OdDbDatabase* database,
                                                       const OdDbObjectId& layoutId) {
  const OdDbLayoutPtr layout = OdDbLayout::castChecked(layoutId.openObjectOrThrow());
  if (layout->getBlockTableRecordId() == database->getModelSpaceId())
    return OdGsDevicePtr(odgsCreateModelLayoutHelper(device, layoutId).get());
  return OdGsDevicePtr(odgsCreatePaperLayoutHelper(device, layoutId).get());
}

void OdGsLayoutViewServices::zoomToExtents(const OdGsDeviceRect& rect, OdGsDevice* layoutHelper,
                                           OdDbDatabase* database, bool exact) {
  // The size is set before the view is aimed, so that the zoom works with the new rectangle.
  layoutHelper->onSize(rect);
  const HelperView helper = helperViewOf(layoutHelper);
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(helper.view.get());
  OdDbObjectId sourceId;
  if (!helper.model.isNull()) {
    const OdSmartPtr<OdDbViewportTable> table =
        OdDbViewportTable::castChecked(database->getViewportTableId().openObjectOrThrow());
    sourceId = table->getActiveViewportId();
  } else {
    const OdDbLayoutPtr layout =
        OdDbLayout::castChecked(database->getActiveLayoutId().openObjectOrThrow());
    sourceId = layout->getFirstViewportId();
  }
  if (sourceId.isNull())
    throw OdError(eNullObjectId);
  const OdDbObjectPtr source = sourceId.openObjectOrThrow();
  viewPE->setView(helper.view.get(), source.get());
  // A viewport table record may cover just part of the screen; in model space the view is
  // therefore spread over the whole device. A paper view keeps its place.
  if (!helper.model.isNull())
    helper.view->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
  OdGeBoundBlock3d extents;
  OdAbstractViewPE::castChecked(source.get())->extentsWithViewports(source.get(), extents);
  // An exact zoom fits the extents with factor 1.0; otherwise 1.02 leaves a margin of 2 percent.
  viewPE->zoomExtents(helper.view.get(), &extents, exact ? 1.0 : 1.02);
}

// The layout is the database's active one and not read from the helper, so the helper must have
// been built for that layout.
void OdGsLayoutViewServices::setupPlotView(OdGsDeviceRect& printable, OdGsDevice* layoutHelper,
                                           OdDbDatabase* database) {
  const HelperView helper = helperViewOf(layoutHelper);
  const OdDbLayoutPtr layout =
      OdDbLayout::castChecked(database->getActiveLayoutId().openObjectOrThrow());
  OdGsPlotPlacementInput in = placementInput(*layout);

  OdDbObjectPtr source;
  // A named view comes first for both kinds of helper, so on a sheet too the source may be a view
  // record instead of the overall viewport.
  if (in.plotType == OdDbPlotSettings::kView) {
    const OdSmartPtr<OdDbViewTable> table =
        OdDbViewTable::castChecked(database->getViewTableId().openObjectOrThrow());
    source = table->getAt(layout->plotViewName()).openObjectOrThrow();
  } else if (!helper.model.isNull()) {
    const OdSmartPtr<OdDbViewportTable> table =
        OdDbViewportTable::castChecked(database->getViewportTableId().openObjectOrThrow());
    source = table->getActiveViewportId().openObjectOrThrow();
  } else {
    source = layout->getFirstViewportId().openObjectOrThrow();
  }
  const OdAbstractViewPEPtr sourcePE = OdAbstractViewPE::castChecked(source.get());
  const OdGePoint3d t = sourcePE->target(source.get());
  // t is the target as the view extension gives it, t0 the one stored in the object. They may
  // differ, and the steps below use the difference as a correction.
  const OdGePoint3d t0 = storedTarget(source.get(), t);
  const bool perspective = sourcePE->isPerspective(source.get());
  const OdGeVector3d direction = sourcePE->direction(source.get());
  const OdGeVector3d up = sourcePE->upVector(source.get());
  const OdGeMatrix3d eyeToWorld = sourcePE->eyeToWorld(source.get());

  // The stored target and the source's own field are the starting values. They stand when no case
  // below replaces them, as with extents of a view that has none.
  OdGePoint3d target = t0;
  double width = sourcePE->fieldWidth(source.get());
  double height = sourcePE->fieldHeight(source.get());
  // Takes a window in the view's own plane and moves its centre to world coordinates. Window (0,
  // 0) to (10, 4) gives a field of 10 × 4 and centre (5, 2, 0); with an identity matrix, t = (1,
  // 0, 0) and t0 at the origin, the target becomes (4, 2, 0).
  const auto windowPlot = [&](double x1, double y1, double x2, double y2) {
    width = x2 - x1;
    height = y2 - y1;
    target = eyeToWorld * OdGePoint3d((x1 + x2) / 2.0, (y1 + y2) / 2.0, 0.0) - (t - t0);
  };
  // The extents are measured along the view's axes, so their x and y sizes are the field directly,
  // and only the centre has to be turned into world coordinates.
  const auto extentsPlot = [&] {
    OdGeBoundBlock3d extents;
    if (!sourcePE->viewExtents(source.get(), extents))
      return;
    OdGePoint3d low;
    OdGePoint3d high;
    extents.getMinMaxPoints(low, high);
    target = eyeToWorld *
             OdGePoint3d((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, (low.z + high.z) / 2.0);
    width = std::fabs(high.x - low.x);
    height = std::fabs(high.y - low.y);
  };
  switch (in.plotType) {
  case OdDbPlotSettings::kDisplay:
  case OdDbPlotSettings::kView:
    target = t;
    break;
  case OdDbPlotSettings::kExtents:
    extentsPlot();
    break;
  case OdDbPlotSettings::kLimits:
    // The limits are a rectangle in the XY plane and match a window only when seen from straight
    // above; any other direction plots the extents instead.
    if (isPlanView(direction)) {
      const OdGePoint2d low = database->getLIMMIN();
      const OdGePoint2d high = database->getLIMMAX();
      windowPlot(low.x, low.y, high.x, high.y);
    } else {
      extentsPlot();
    }
    break;
  case OdDbPlotSettings::kWindow: {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    layout->plotWindow(x1, y1, x2, y2);
    windowPlot(x1, y1, x2, y2);
    break;
  }
  default:
    break;
  }
  in.fieldWidth = width;
  in.fieldHeight = height;
  const OdGsPlotPlacement placement = odgsPlacePlot(in);
  // For a layout plot the placement works out target and field on the sheet itself, replacing what
  // the switch found.
  if (placement.layoutPlot) {
    target.set(placement.targetX, placement.targetY, 0.0);
    width = placement.fieldWidth;
    height = placement.fieldHeight;
  }
  // Takes out the part of the shift that runs along the line of sight, so the target stays in the
  // plane through t0. With direction (0, 0, 1), t0 at the origin and target (5, 2, 7), the product
  // is 7 and the target becomes (5, 2, 0). Named views keep their target, and a zero direction has
  // no normal to work with.
  if (in.plotType != OdDbPlotSettings::kView && !direction.isZeroLength()) {
    const OdGeVector3d normal = direction.normal();
    target -= normal * normal.dotProduct(target - t0);
  }
  // Adding the unscaled direction keeps the camera as far from the target as in the source, which
  // matters for perspective views.
  helper.view->setView(target + direction, target, up, width, height,
                       perspective ? OdGsView::kPerspective : OdGsView::kParallel);
  // The printable area only goes back to the caller; the device is sized by the plot rectangle
  // below.
  printable = {placement.printable[0], placement.printable[1], placement.printable[2],
               placement.printable[3]};
  helper.view->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
  // For a rotation outside 0 to 3 the device keeps the size it had.
  if (in.rotation >= 0 && in.rotation <= 3)
    layoutHelper->onSize(OdGsDeviceRect{placement.plotRect[0], placement.plotRect[1],
                                        placement.plotRect[2], placement.plotRect[3]});
}

void odgsRegisterLayoutViewServices() {
  OdGsLayoutViewServices::rxInit();
}

void odgsUnregisterLayoutViewServices() {
  OdGsLayoutViewServices::rxUninit();
}
