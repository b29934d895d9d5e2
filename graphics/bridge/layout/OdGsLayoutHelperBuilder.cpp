/*
 * Turns the layout a drawing is on into a layout helper around a device. The entry point accepts
 * model space and hands it to the model builder, which gives the device its context, wraps it in a
 * helper and walks the viewport table for the views to add. Choosing the active view and linking
 * the views come last, once the loop has filled the helper. Plotting cuts the walk short after one
 * view and turns lineweight display off.
 */
#include "graphics/bridge/layout/OdGsLayoutHelperBuilder.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/OdError.h"

#include <iterator>

namespace {

constexpr OdUInt8 kLineweightFactors[24] = {2,  2,  2,  2,  2,  2,  2,  2,  6,  6,  8,  10,
                                            10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30};

} // namespace

void oddbLineweightPixelTable(OdArray<OdUInt8>& pixels, double scale) {
  pixels.resize(OdUInt32(std::size(kLineweightFactors)));
  // Adding 0.5 before the cut rounds a non-negative scale to the nearest pixel: factor 6 at scale
  // 0.6 gives 4.1 and is stored as 4. Widths past 255 wrap instead of stopping there: 30 at scale
  // 10 gives 300, stored as 44.
  for (OdUInt32 i = 0; i < pixels.length(); ++i)
    pixels[i] = OdUInt8(OdInt64(kLineweightFactors[i] * scale + 0.5) & 0xFF);
}

OdGsLayoutHelperPtr oddbBuildLayoutHelper(OdGsDevice* device, OdGiContextForDbDatabase* context) {
  OdDbDatabase* database = context ? context->getDatabase() : nullptr;
  if (!database)
    throw OdError(eNoDatabase);
  if (database->getTILEMODE())
    return oddbBuildModelLayoutHelper(device, context);
  // Paper layouts come with the paper layout helper.
  throw OdError(eNotImplementedYet);
}

OdGsLayoutHelperPtr oddbBuildModelLayoutHelper(OdGsDevice* device,
                                               OdGiContextForDbDatabase* context) {
  // A null context and a context without a database end in the same error, before the device is
  // touched.
  OdDbDatabase* database = context ? context->getDatabase() : nullptr;
  if (!database)
    throw OdError(eNoDatabase);
  device->setUserGiContext(context);
  const OdDbObjectPtr modelSpace = database->getModelSpaceId().openObjectOrThrow();
  const OdSmartPtr<OdDbBlockTableRecord> block = OdDbBlockTableRecord::castChecked(modelSpace);
  const OdGsModelLayoutHelperPtr helper = odgsCreateModelLayoutHelper(device, block->getLayoutId());
  OdGsModel* model = helper->gsModel();

  const bool plotting = context->isPlotGeneration();
  // Plotting overrides LWDISPLAY, so the pixel table then stays empty and the view takes the
  // zero-scale branch below.
  const bool lineweightDisplay = !plotting && database->getLWDISPLAY() != 0;
  OdArray<OdUInt8> pixels;
  if (lineweightDisplay)
    oddbLineweightPixelTable(pixels, database->appServices()->getLWDISPSCALE());

  const OdSmartPtr<OdDbViewportTable> table =
      OdDbViewportTable::castChecked(database->getViewportTableId().openObjectOrThrow());
  // Several records may share the name "*Active", one for each tile of the screen, so the table is
  // walked to the end instead of being searched by name.
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr object = it->getRecordId().openObjectOrNull();
    if (object.isNull())
      continue;
    const OdSmartPtr<OdDbSymbolTableRecord> record = OdDbSymbolTableRecord::castChecked(object);
    if (record->getName().compareIgnoringCase(u"*Active") != 0)
      continue;
    OdGsClientViewInfo info;
    context->prepareClientViewInfo(record->objectId().stub(), info);
    const OdGsViewPtr view = helper->createView(&info);
    helper->addView(view.get());
    OdAbstractViewPE::castChecked(view.get())->setView(view.get(), record.get());
    view->add(OdGiDrawable::cast(modelSpace.get()).get(), model);
    if (lineweightDisplay)
      view->setLineweightEnum(OdInt32(pixels.length()), pixels.asArrayPtr());
    else
      view->setLineweightToDcScale(0.0);
    view->setViewportBorderVisibility(false);
    if (plotting) {
      // Corners (0,0) and (1,1) are fractions of the device, so the view fills it whatever tile
      // its record describes.
      view->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(1.0, 1.0));
      break;
    }
  }
  helper->setActiveViewport(table->getActiveViewportId());
  helper->linkAllViews();
  return OdGsLayoutHelperPtr(helper.get());
}
