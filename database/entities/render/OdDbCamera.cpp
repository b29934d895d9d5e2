/*
 * Implements a camera entity whose real data lives in a view: either the table record named by
 * m_viewId or, for a camera outside a database, the in-memory m_pendingView. openView chooses
 * between the two, and copy filing, transforms and updateFromView go through it. Position, target,
 * lens, twist and clip fields are a copy that updateFromView takes from the view, so drawing from
 * them is only as fresh as the last update. Closing a camera that has joined a database moves the
 * pending view into the view table and keeps its id instead; closing an erased one erases the view
 * or unlinks it.
 */
#include "database/entities/render/OdDbCamera.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/render/OdDbCameraImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include <cmath>

namespace {

// The cast is unchecked: it relies on the camera being built with an OdDbCameraImpl, as the
// pseudo-constructor below pairs them.
OdDbCameraImpl* cameraImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbCameraImpl*>(impl);
}

const OdDbCameraImpl* cameraImpl(const OdDbObjectImpl* impl) {
  return static_cast<const OdDbCameraImpl*>(impl);
}

bool isLiveId(const OdDbObjectId& id) {
  return !id.isNull() && !id.isErased();
}

} // namespace

// A set view id wins over the pending view. A null camera makes this a pure lookup: the pending
// view is returned as it is, possibly null, and none is created.
OdDbViewTableRecordPtr OdDbCameraImpl::openView(const OdDbCamera* camera, OdDb::OpenMode mode) {
  if (!m_viewId.isNull())
    return OdDbViewTableRecord::castChecked(m_viewId.openObjectOrThrow(mode).get());
  // A camera that already has an object id gets null here, so no in-memory view is started for it.
  if (camera && !camera->objectId().isNull())
    return OdDbViewTableRecordPtr();
  if (m_pendingView.isNull() && camera)
    m_pendingView = OdDbViewTableRecord::createObject();
  return m_pendingView;
}

// Links both ways: the camera stores the view id and the view stores the camera id. The camera may
// be null only when the view id is null, because its object id is read below.
void OdDbCameraImpl::setViewId(const OdDbCamera* camera, const OdDbObjectId& viewId) {
  if (viewId != m_viewId) {
    m_viewId = viewId;
    // The pending view belonged to the old state; keeping it would make later tests of
    // m_pendingView treat the camera as still holding its view in memory.
    m_pendingView.release();
  }
  if (viewId.isNull())
    return;
  const OdDbViewTableRecordPtr view =
      OdDbViewTableRecord::castChecked(viewId.openObjectOrThrow(OdDb::kForWrite).get());
  // The view is written only when its link differs, so setting the same id again leaves it
  // unchanged.
  if (view->cameraId() != camera->objectId())
    view->setCameraId(camera->objectId());
}

void OdDbCameraImpl::updateFromView() {
  // Only a view the camera has already: no view is made here.
  const OdDbViewTableRecordPtr view = openView(nullptr, OdDb::kForRead);
  if (view.isNull())
    return;
  m_target = OdAbstractViewPE::castChecked(view.get())->target(view.get());
  // The view direction runs from the target to the eye: target (1,0,0) with direction (0,-10,5)
  // puts the camera at (1,-10,5).
  m_position = m_target + view->viewDirection();
  m_lensLength = view->lensLength();
  // Angles in radians across a 35 by 24 frame. A lens length of 50 gives 2·atan(0.35), about 0.673
  // (38.6 degrees), horizontally and 2·atan(0.24), about 0.471 (27 degrees), vertically.
  m_horizontalFov = 2.0 * std::atan(35.0 / (2.0 * m_lensLength));
  m_verticalFov = 2.0 * std::atan(24.0 / (2.0 * m_lensLength));
  m_twist = view->viewTwist();
  m_plottable = view->isCameraPlottable();
  m_frontClipOn = view->frontClipEnabled();
  m_frontClipDistance = view->frontClipDistance();
  m_backClipOn = view->backClipEnabled();
  m_backClipDistance = view->backClipDistance();
}

void OdDbCameraImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version) {
  // Only a wblock-cloned camera saved to DWG is kept; in every other case the camera is erased for
  // the save.
  if ((m_flags & kWblockCloned) && format == OdDb::kDwg) {
    OdDbEntityImpl::decomposeForSave(object, format, version);
    return;
  }
  // The erase leaves the view alone: the link is cut while it runs.
  const OdDbObjectId viewId = m_viewId;
  // With a null id, the isLiveId test in handleClose stops before the step that would erase or
  // unlink the view.
  m_viewId = OdDbObjectId();
  try {
    object->erase(true);
  } catch (...) {
    // The id is restored on failure too, otherwise a camera that could not be erased would have
    // lost its view.
    m_viewId = viewId;
    throw;
  }
  m_viewId = viewId;
}

OD_RX_DEFINE_CLASS(OdDbCamera, OdDbEntity, &OdDbCamera::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 0, .proxyFlags = 0xC3, .dxfName = u"CAMERA",
                   .appName = u"ACCAMERA", .customFlags = 0x83, .className = u"AcDbCamera")

void OdDbCamera::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbCamera, OdDbCameraImpl)

void OdDbCamera::registerClass() {
  rxInit();
}

void OdDbCamera::unregisterClass() {
  rxUninit();
}

OdDbViewTableRecordPtr OdDbCamera::openView(OdDb::OpenMode mode) const {
  return cameraImpl(requireOpenForRead())->openView(this, mode);
}

void OdDbCamera::updateFromView() {
  OdDbCameraImpl* impl = cameraImpl(requireOpenForRead());
  // A camera linked to a table record is left untouched here; only the pending view is copied.
  if (!impl->m_pendingView.isNull())
    impl->updateFromView();
}

OdResult OdDbCamera::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbCameraImpl* impl = cameraImpl(m_pImpl);
  switch (filer->filerType()) {
  case OdDb::kWblockCloneFiler:
    // The mark is what later lets decomposeForSave keep this camera in a DWG; the id is then read
    // as for a file.
    impl->m_flags |= OdDbCameraImpl::kWblockCloned;
    [[fallthrough]];
  case OdDb::kFileFiler:
  case OdDb::kIdXlateFiler:
    impl->m_viewId = filer->readHardPointerId();
    if (!impl->m_viewId.isNull()) {
      // The view may not be openable at this point; the back link is then skipped and the read
      // still succeeds.
      if (const OdDbViewTableRecordPtr view =
              OdDbViewTableRecord::cast(impl->m_viewId.openObjectOrNull(OdDb::kForWrite));
          !view.isNull())
        view->setCameraId(objectId());
    }
    break;
  case OdDb::kCopyFiler:
    // The view's fields follow the entity's own only if the writer had a view, so reader and
    // writer must agree on having one or the filer gets out of step. Outside a database openView
    // creates the view to read into.
    if (const OdDbViewTableRecordPtr view = impl->openView(this, OdDb::kForWrite); !view.isNull()) {
      if (const OdResult result = view->readDwgFields(filer); result != eOk)
        return result;
      if (!impl->m_pendingView.isNull())
        impl->updateFromView();
    }
    break;
  default:
    break;
  }
  return eOk;
}

void OdDbCamera::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbEntity::writeDwgFields(filer);
  OdDbCameraImpl* impl = cameraImpl(m_pImpl);
  switch (filer->filerType()) {
  case OdDb::kFileFiler:
  case OdDb::kIdXlateFiler:
  case OdDb::kWblockCloneFiler:
    filer->writeSoftPointerId(impl->m_viewId);
    break;
  case OdDb::kCopyFiler:
    // Although the method is const, this can create the pending view of a camera outside a
    // database.
    if (const OdDbViewTableRecordPtr view = impl->openView(this, OdDb::kForRead); !view.isNull())
      view->writeDwgFields(filer);
    break;
  default:
    break;
  }
}

OdResult OdDbCamera::readDxfFields(OdDbDxfFiler* filer) {
  return OdDbEntity::readDxfFields(filer);
}

void OdDbCamera::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbEntity::writeDxfFields(filer);
}

void OdDbCamera::handleClose() {
  OdDbEntity::handleClose();
  OdDbCameraImpl* impl = cameraImpl(m_pImpl);
  OdDbDatabase* database = impl->database();
  if (!database)
    return;
  // The camera has entered a database since its view was made in memory, so the view now needs a
  // record of its own.
  if (!impl->m_pendingView.isNull() && !objectId().isNull()) {
    const OdDbViewTablePtr table =
        OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow(OdDb::kForWrite));
    // This local pointer keeps the view usable after m_pendingView is released; from then on
    // openView finds the view through m_viewId.
    const OdDbViewTableRecordPtr view = impl->m_pendingView;
    impl->m_viewId = oddbAddViewWithUniqueName(table.get(), view.get());
    view->setCameraId(objectId());
    impl->m_pendingView.release();
  }
  // Past this point the camera was erased in this very open, outside loading and conversion, and
  // its view still exists. Without the erase-status test, each later close of an erased camera
  // would act on the view again.
  if (OdDbDatabaseImpl::isLoading(database) || !isAnyModified() || !isEraseStatusChanged() ||
      !isErased() || oddbIsDatabaseConverting(database) || !isLiveId(impl->m_viewId))
    return;
  const OdDbViewTableRecordPtr view =
      OdDbViewTableRecord::cast(impl->m_viewId.openObjectOrNull(OdDb::kForWrite));
  if (view.isNull())
    return;
  if (database->numActiveTransactions() != 0)
    view->setCameraId(OdDbObjectId());
  else
    view->erase();
}

OdResult OdDbCamera::handleErase(bool erasing) {
  // Unerasing does not bring the highlight back.
  if (erasing)
    cameraImpl(m_pImpl)->m_flags &= OdUInt16(~OdDbCameraImpl::kHighlighted);
  return eOk;
}

OdUInt32 OdDbCamera::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdUInt32 flags = OdDbEntity::subSetAttributes(traits);
  if (const OdSmartPtr<OdGiSubEntityTraits> entityTraits = OdGiSubEntityTraits::cast(traits);
      !entityTraits.isNull()) {
    entityTraits->setThickness(0.0);
    entityTraits->setShadowFlags(3);
  }
  return flags | 0x1800;
}

bool OdDbCamera::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbCameraImpl* impl = cameraImpl(requireOpenForRead());
  switch (worldDraw->regenType()) {
  case kOdGiRegenStandardDisplay:
  case kOdGiRegenHideOrShade:
  case kOdGiRegenRender:
    // False asks for the per-viewport pass, where the camera is actually drawn.
    return false;
  case kOdGiRegenForExtents: {
    worldDraw->subEntityTraits().setLineWeight(OdDb::kLnWt000);
    // Two equal points add just the eye position to the extents, so the size of the glyph never
    // counts.
    const OdGePoint3d points[2] = {impl->m_position, impl->m_position};
    worldDraw->geometry().polyline(2, points);
    return true;
  }
  default:
    return true;
  }
}

void OdDbCamera::subHighlight(bool highlightOn, const OdDbSubentityPath* subentityPath,
                              bool highlightAll) const {
  OdDbCameraImpl* impl = cameraImpl(m_pImpl);
  if (highlightOn)
    impl->m_flags |= OdDbCameraImpl::kHighlighted;
  else
    impl->m_flags &= OdUInt16(~OdDbCameraImpl::kHighlighted);
  // The frustum shows at the next draw: the camera counts as changed, without undo.
  const_cast<OdDbCamera*>(this)->upgradeToWrite();
  impl->setModified(true);
  OdDbEntity::subHighlight(highlightOn, subentityPath, highlightAll);
}

OdResult OdDbCamera::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  OdDbCameraImpl* impl = cameraImpl(m_pImpl);
  // Tested before openView, which would otherwise create a view for a camera outside a database or
  // try to open an erased record.
  if (!isLiveId(impl->m_viewId) && impl->m_pendingView.isNull())
    return eOk;
  const OdDbViewTableRecordPtr view = impl->openView(this, OdDb::kForWrite);
  if (view.isNull())
    return eOk;
  const OdAbstractViewPEPtr viewPE = OdAbstractViewPE::castChecked(view.get());
  OdGePoint3d target = viewPE->target(view.get());
  OdGeVector3d direction = viewPE->direction(view.get());
  OdGeVector3d up = viewPE->upVector(view.get());
  // The target is a point and takes the whole matrix, while the two vectors ignore translation: a
  // move by (10,0,0) shifts the target and leaves direction and up as they were.
  target.transformBy(transform);
  direction.transformBy(transform);
  up.transformBy(transform);
  // Field width, height and perspective are passed back unchanged, so a scaling matrix does not
  // resize the view field.
  viewPE->setView(view.get(), target, direction, up, viewPE->fieldWidth(view.get()),
                  viewPE->fieldHeight(view.get()), viewPE->isPerspective(view.get()));
  // Only the pending view is copied back at once; for a table record the camera's copy is not
  // refreshed here.
  if (!impl->m_pendingView.isNull())
    impl->updateFromView();
  return eOk;
}
