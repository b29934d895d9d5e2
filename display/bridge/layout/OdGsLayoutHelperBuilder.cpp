/*
 * Builds the views that show one layout of a drawing on a device. A dispatcher picks the model or
 * paper builder from TILEMODE or from the layout's block. Both builders first put the context on
 * the device, then wrap the device in a helper, fill it with views that share the helper's
 * graphics model, choose the active view and finally link the views to their viewport objects.
 * That order matters, because the helper reads its database from the device's context and linking
 * covers the views present at that moment. The paper builder may also write to the drawing, adding
 * an overall viewport or default paper, but not while undo or redo runs.
 */
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/objects/OdAveModule.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/containers/RxArrayIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

#include <cmath>
#include <iterator>

namespace {

// Sizes within 1e-10 of zero count as zero, whatever their sign; NaN fails the comparison and
// counts as zero too.
bool nonZeroSize(double value) {
  return std::fabs(value) > 1e-10;
}

constexpr OdUInt8 kLineweightFactors[24] = {2,  2,  2,  2,  2,  2,  2,  2,  6,  6,  8,  10,
                                            10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30};

} // namespace

// Adding 0.5 before the truncation rounds to the nearest pixel: at scale 0.4 the factor 2 gives
// 1.3, so 1, and the factor 30 gives 12.5, so 12.
void oddbLineweightPixelTable(OdArray<OdUInt8>& pixels, double scale) {
  pixels.resize(OdUInt32(std::size(kLineweightFactors)));
  for (OdUInt32 i = 0; i < pixels.length(); ++i)
    pixels[i] = OdUInt8(OdInt64(kLineweightFactors[i] * scale + 0.5) & 0xFF);
}

OdRxIteratorPtr oddbCollectLegacyLights(OdDbDatabase* database) {
  const OdRxModulePtr module = odrxGetDynamicLinker()->loadApp(u"RO_Ziz", true);
  if (module.isNull())
    return OdRxIteratorPtr();
  const OdAveModulePtr renderModule = OdAveModule::castChecked(module.get());
  OdRxObjectPtrArray lights;
  renderModule->collectLights(database, lights);
  // No lights gives the same null as no module, so callers have one case to test before they touch
  // the iterator.
  if (lights.isEmpty())
    return OdRxIteratorPtr();
  return odrxCreateArrayIterator(lights);
}

OdGsLayoutHelperPtr oddbBuildLayoutHelper(OdGsDevice* device, OdGiContextForDbDatabase* context) {
  OdDbDatabase* database = context ? context->getDatabase() : nullptr;
  if (!database)
    throw OdError(eNoDatabase);
  if (database->getTILEMODE())
    return oddbBuildModelLayoutHelper(device, context);
  // A block that does not open is no error here: the device may already be a layout helper and is
  // then handed back unchanged.
  const OdDbObjectPtr paperSpace = database->getPaperSpaceId().openObjectOrNull();
  if (paperSpace.isNull()) {
    if (!device)
      return OdGsLayoutHelperPtr();
    return OdGsLayoutHelper::castChecked(device);
  }
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(paperSpace.get());
  return oddbBuildPaperLayoutHelper(device, block->getLayoutId(), context);
}

OdGsLayoutHelperPtr oddbBuildLayoutHelperForLayout(const OdDbObjectId& layoutId, OdGsDevice* device,
                                                   OdGiContextForDbDatabase* context) {
  const OdDbLayoutPtr layout = OdDbLayout::castChecked(layoutId.openObjectOrThrow().get());
  OdDbDatabase* database = layout->database();
  // The TILEMODE setting plays no part; the layout's own block decides. A layout that belongs to
  // no database takes the paper path.
  if (database && layout->getBlockTableRecordId() == database->getModelSpaceId())
    return oddbBuildModelLayoutHelper(device, context);
  return oddbBuildPaperLayoutHelper(device, layoutId, context);
}

namespace {

// Guards the steps that create or change objects for the paper sheet, so that building a helper in
// the middle of an undo or redo does not add edits of its own.
bool undoRunning(OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database)->isStateFlag(OdDbDatabaseImpl::kUndoRedoRunning);
}

// The overall viewport of a layout whose list has none, zoomed to fit.
OdDbObjectId addOverallViewport(OdDbDatabase* database, const OdDbObjectId& blockId) {
  OdDbObjectId id;
  {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::castChecked(blockId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbViewportPtr viewport = OdDbViewport::createObject();
    id = block->appendEntity(viewport.get());
    viewport->setDatabaseDefaults(database);
    const bool metric = database->getMEASUREMENT() != 0;
    viewport->setWidth(metric ? 205.6 : 8.4);
    viewport->setHeight(metric ? 156.0 : 6.4);
    // View height equal to paper height starts the viewport at a scale of one to one, until the
    // zoom below replaces it.
    viewport->setViewHeight(viewport->height());
  }
  // Closed first, so that its layout lists it as the overall viewport.
  OdDbViewport::castChecked(id.openObjectOrThrow(OdDb::kForWrite).get())->zoomToFit();
  return id;
}

// The default paper of a layout without one; with a validator its scale to fit, plot type
// extents and paper limits from the paper's corners.
void applyDefaultPaper(OdDbDatabase* database, const OdDbLayoutPtr& layout) {
  // A false result ends the work here, so the plot settings and paper limits of such a layout stay
  // untouched.
  if (!oddbInitDefaultLayoutPaper(layout.get(), database))
    return;
  OdDbPlotSettingsValidator* validator =
      database->appServices() ? database->appServices()->defaultPlotSettingsValidator() : nullptr;
  if (!validator)
    return;
  // Callers pass the layout open for read, and the validator calls below change it.
  if (!layout->isWriteEnabled())
    layout->upgradeToWrite();
  validator->setStandardScaleType(layout.get(), 0);
  validator->setPlotType(layout.get(), 1);
  // Starts as an inverted, empty box, with its minimum above its maximum.
  OdGeExtents2d box(OdGePoint2d(1e20, 1e20), OdGePoint2d(-1e20, -1e20));
  layout->getPaperExtents(box);
  database->setPLIMMIN(box.minPoint());
  database->setPLIMMAX(box.maxPoint());
}

} // namespace

OdGsLayoutHelperPtr oddbBuildPaperLayoutHelper(OdGsDevice* device, const OdDbObjectId& layoutId,
                                               OdGiContextForDbDatabase* context) {
  OdDbDatabase* database = context ? context->getDatabase() : nullptr;
  if (!database)
    throw OdError(eNoDatabase);
  // Must precede the helper's creation, which rejects a device whose context is not a database
  // context.
  device->setUserGiContext(context);
  const OdGsPaperLayoutHelperPtr helper = odgsCreatePaperLayoutHelper(device, layoutId);
  // Null when the context has no model cache; the views then receive their drawables with a null
  // model.
  OdGsModel* model = helper->gsModel();
  OdDbObjectId overallId;
  OdDbObjectId blockId;
  {
    // This scope closes the layout before a viewport is appended, since the append changes the
    // layout's viewport lists.
    const OdDbLayoutPtr layout = OdDbLayout::castChecked(layoutId.openObjectOrThrow().get());
    blockId = layout->getBlockTableRecordId();
    overallId = layout->getFirstViewportId();
    if (!undoRunning(database)) {
      if (overallId.isNull() || overallId.isErased()) {
        // The layout is reopened after the viewport joined its lists.
        overallId = OdDbObjectId();
      } else {
        // Only for a layout that already has its overall viewport; otherwise the paper waits until
        // the new viewport exists.
        applyDefaultPaper(database, layout);
      }
    }
  }
  if (overallId.isNull() && !undoRunning(database)) {
    overallId = addOverallViewport(database, blockId);
    applyDefaultPaper(database, OdDbLayout::castChecked(layoutId.openObjectOrThrow().get()));
  }
  const OdDbLayoutPtr layout = OdDbLayout::castChecked(layoutId.openObjectOrThrow().get());
  oddbEnsureActiveViewportSun(layout.get());

  // The overall view: the paper and the sheet's own entities.
  const OdDbObjectPtr overallObject = overallId.openObjectOrNull(OdDb::kForRead, true);
  // The cast serves only as a type check: its result is dropped, and an object that is no viewport
  // raises an error.
  if (!overallObject.isNull())
    OdDbViewport::castChecked(overallObject.get());
  OdGsClientViewInfo info;
  context->prepareClientViewInfo(overallId.stub(), info);
  info.viewportFlags |= OdGsClientViewInfo::kHelperView;
  const OdGsViewPtr overall = device->createView(&info);
  // The view has to be on the device before the next two calls, which refuse a view the device
  // does not hold.
  helper->addView(overall.get());
  helper->setOverallView(overall.get());
  oddbLinkOverallViewport(helper.get(), overall.get());
  overall->add(OdGiDrawable::cast(layout.get()).get(), model);
  const OdDbObjectPtr block = blockId.openObjectOrThrow();
  overall->add(OdGiDrawable::cast(block.get()).get(), model);

  // The viewports, in activation order, while fewer than MAXACTVP views count.
  OdInt32 counted = 1;
  // The count starts at 1 for the overall view, so a MAXACTVP of 3 leaves room for two counted
  // viewports. Views hidden in the loop do not raise it, so the device can end up with more views
  // than the limit.
  const OdInt32 maximum = database->getMAXACTVP();
  for (OdDbObjectIteratorPtr it = layout->newActivationIterator(); !it->done() && counted < maximum;
       it->step()) {
    const OdDbViewportPtr viewport =
        OdDbViewport::castChecked(it->objectId().openObjectOrThrow().get());
    // The overall viewport already has its view, and a second one would draw the sheet inside
    // itself.
    if (it->objectId() == overallId || !nonZeroSize(viewport->viewHeight()) ||
        !nonZeroSize(viewport->width()) || !nonZeroSize(viewport->height()))
      continue;
    const OdGsViewPtr view = helper->addViewportView(viewport.get());
    if (!viewport->isOn() && view->isVisible())
      view->hide();
    else
      ++counted;
  }
  // Comes after the loop because each added viewport view makes itself active. When no view shows
  // the layout's active viewport, the last one added stays active.
  helper->setActiveViewport(layout->findActiveViewportId());
  helper->linkAllViews();
  return OdGsLayoutHelperPtr(helper.get());
}

OdGsLayoutHelperPtr oddbBuildModelLayoutHelper(OdGsDevice* device,
                                               OdGiContextForDbDatabase* context) {
  OdDbDatabase* database = context ? context->getDatabase() : nullptr;
  if (!database)
    throw OdError(eNoDatabase);
  device->setUserGiContext(context);
  const OdDbObjectPtr modelSpace = database->getModelSpaceId().openObjectOrThrow();
  const OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::castChecked(modelSpace);
  const OdGsModelLayoutHelperPtr helper = odgsCreateModelLayoutHelper(device, block->getLayoutId());
  OdGsModel* model = helper->gsModel();

  const bool plotting = context->isPlotGeneration();
  // Plotting turns the pixel widths off even with LWDISPLAY on; the views then get a lineweight
  // scale of 0.
  const bool lineweightDisplay = !plotting && database->getLWDISPLAY() != 0;
  OdArray<OdUInt8> pixels;
  if (lineweightDisplay)
    oddbLineweightPixelTable(pixels, database->appServices()->getLWDISPSCALE());
  // Each view gets the lights from the first one.
  OdRxObjectPtrArray lights;
  // The iterator can be walked once, so its lights are kept in an array from which each view gets
  // a fresh iterator.
  for (OdRxIteratorPtr it = oddbCollectLegacyLights(database); !it.isNull() && !it->isDone();
       it->advance())
    lights.append(it->object());

  const OdSmartPtr<OdDbViewportTable> table =
      OdDbViewportTable::castChecked(database->getViewportTableId().openObjectOrThrow());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr object = it->getRecordId().openObjectOrNull();
    if (object.isNull())
      continue;
    const OdSmartPtr<OdDbSymbolTableRecord> record = OdDbSymbolTableRecord::castChecked(object);
    // Several records can bear this name, one for each tile of a split screen, so the loop goes on
    // after a match.
    if (record->getName().compareIgnoringCase(u"*Active") != 0)
      continue;
    OdGsClientViewInfo info;
    context->prepareClientViewInfo(record->objectId().stub(), info);
    const OdGsViewPtr view = helper->createView(&info);
    helper->addView(view.get());
    // A record whose view cannot be set (damaged values) leaves the view as made, rather than
    // no picture at all.
    try {
      // Only an OdError is swallowed; the view is already on the device and still gets its
      // drawable and settings below.
      OdAbstractViewPE::castChecked(view.get())->setView(view.get(), record.get());
    } catch (const OdError&) {
    }
    view->add(OdGiDrawable::cast(modelSpace.get()).get(), model);
    if (lineweightDisplay)
      view->setLineweightEnum(OdInt32(pixels.length()), pixels.asArrayPtr());
    else
      view->setLineweightToDcScale(0.0);
    view->setViewportBorderVisibility(false);
    if (!lights.isEmpty())
      view->setLegacyLights(odrxCreateArrayIterator(lights).get());
    if (plotting) {
      // The corners are fractions of the device, so 0,0 to 1,1 covers it whole, whatever tile the
      // record describes.
      view->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
      break;
    }
  }
  // A layout that does not open only skips the sun; the helper is still completed.
  if (const OdDbLayoutPtr layout = OdDbLayout::cast(block->getLayoutId().openObjectOrNull().get());
      !layout.isNull())
    oddbEnsureActiveViewportSun(layout.get());
  // Without a matching view, as when plotting stopped at another record's view, the active index
  // stays as it was.
  helper->setActiveViewport(table->getActiveViewportId());
  helper->linkAllViews();
  return OdGsLayoutHelperPtr(helper.get());
}
