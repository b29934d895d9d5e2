/*
 * Keeps camera entities in step with the views of a drawing. A perspective view outside paper
 * space gets a camera in model space, and a view that has lost its perspective loses its camera.
 * The table walk and the installable step both end in the same function for one view, which
 * creates, updates or erases the camera. View and camera refer to each other by id, so both links
 * have to change together. A separate helper adds a view to the table under a free name.
 */
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/render/OdDbCamera.h"
#include "database/entities/render/OdDbCameraImpl.h"
#include "database/entities/render/OdDbSun.h"
#include "runtime/text/OdFormat.h"

namespace {

constexpr const OdChar kCameraLayer[] = u"*temporary_system_cameras_layer";

OdDbCameraImpl* cameraImpl(OdDbCamera* camera) {
  return static_cast<OdDbCameraImpl*>(OdDbObjectImpl::getImpl(camera));
}

bool isLiveId(const OdDbObjectId& id) {
  return !id.isNull() && !id.isErased();
}

OdDbObjectId cameraLayer(OdDbDatabase* database) {
  const OdDbLayerTablePtr layers =
      OdDbLayerTable::cast(database->getLayerTableId().openObjectOrThrow(OdDb::kForRead));
  // An existing layer is reused as it is. The table is open for read up to here and is upgraded
  // only when a layer has to be added.
  if (const OdDbObjectId id = layers->getAt(OdString(kCameraLayer)); !id.isNull())
    return id;
  const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(OdString(kCameraLayer));
  layers->upgradeToWrite();
  return layers->add(layer.get());
}

} // namespace

void oddbSyncCameraWithView(OdDbViewTableRecord* view) {
  OdDbDatabase* database = view->database();
  // A view outside a database has no model space to put a camera in, and paper space views are
  // left without one.
  if (!database || view->isPaperspaceView())
    return;
  const OdDbObjectId cameraId = view->cameraId();
  if (!view->perspectiveEnabled()) {
    if (!isLiveId(cameraId))
      return;
    const OdDbCameraPtr camera =
        OdDbCamera::castChecked(cameraId.openObjectOrThrow(OdDb::kForWrite).get());
    // The view may be open for read only (a walk over the table).
    OdDbViewTableRecord::cast(view->objectId().openObjectOrThrow(OdDb::kForWrite))
        ->setCameraId(OdDbObjectId());
    camera->requireOpenForWrite();
    // The view has dropped its camera id by now; the camera drops its view id too before it is
    // erased, so neither keeps a link to the other.
    cameraImpl(camera)->setViewId(camera, OdDbObjectId());
    camera->erase();
    return;
  }
  // A null id and the id of an erased camera are treated alike: the view gets a new camera.
  if (!isLiveId(cameraId)) {
    const OdDbObjectId layerId = cameraLayer(database);
    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbCameraPtr camera = OdDbCamera::createObject();
    camera->setDatabaseDefaults(database);
    camera->setLayerId(layerId, true, true);
    // The camera joins the database before it is linked to the view record by id.
    modelSpace->appendEntity(camera.get());
    camera->requireOpenForWrite();
    cameraImpl(camera)->setViewId(camera, view->objectId());
    // The view is copied right here only while a transaction is active; a later sync that finds
    // the camera's id live copies it below.
    if (database->numActiveTransactions() != 0)
      cameraImpl(camera)->updateFromView();
    return;
  }
  const OdDbCameraPtr camera = OdDbCamera::cast(cameraId.openObjectOrThrow(OdDb::kForWrite));
  // An id that leads to an object of another class is left alone.
  if (camera.isNull())
    return;
  camera->requireOpenForWrite();
  cameraImpl(camera)->updateFromView();
}

void oddbSyncAllViewCameras(OdDbDatabase* database) {
  if (!database)
    return;
  const OdDbViewTablePtr table =
      OdDbViewTable::cast(database->getViewTableId().openObjectOrNull(OdDb::kForRead));
  if (table.isNull())
    return;
  for (const OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    // Records that are not views are stepped over.
    if (const OdDbViewTableRecordPtr view = OdDbViewTableRecord::cast(it->getRecord());
        !view.isNull())
      oddbSyncCameraWithView(view.get());
  }
}

void oddbUpdateNamedViewCameras(OdDbDatabase* database) {
  oddbSyncAllViewCameras(database);
}

OdDbObjectId oddbAddViewWithUniqueName(OdDbViewTable* table, OdDbViewTableRecord* view) {
  // The first name is kept as the base of each attempt, so prefixes do not pile up: with "Plan"
  // taken it tries "Copy of Plan", then "Copy (1) of Plan", "Copy (2) of Plan" and so on.
  const OdString name = view->getName();
  OdString unique = name;
  if (table->has(unique)) {
    unique = OdString(u"Copy of ") + name;
    // The smallest free number: a taken "Copy (1) of" name is never added a second time.
    for (int number = 1; table->has(unique); ++number) {
      std::u16string text;
      odFormatWide(text, u"Copy (%d) of %ls", odFormatArgs(number, name));
      unique = OdString(text.c_str());
    }
  }
  // The name has to be set before the view is added, as the search only proved it free in this
  // table.
  view->setName(unique);
  return table->add(view);
}

namespace {

void syncStep(OdDbViewTableRecord* view) {
  oddbSyncCameraWithView(view);
}

} // namespace

void oddbInstallViewCameraStep() {
  // Hands the sync over as a function pointer; oddbRemoveViewCameraStep puts null in its place.
  oddbSetViewCameraStep(&syncStep);
}

void oddbRemoveViewCameraStep() {
  oddbSetViewCameraStep(nullptr);
}
