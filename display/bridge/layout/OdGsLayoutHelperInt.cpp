/*
 * Ties a graphics device to the database whose layout it draws. Once init has run, database
 * notices go to a graphics model, which helpers of one database can share through a cache in the
 * database's gsNode slot; without a model they invalidate the device instead. A list of link
 * reactors pairs views with viewport objects, so that a changed viewport updates its view. The
 * helper leaves either through release, which takes the reactor off the database, or through
 * databaseDestroying, which drops the links and references while the viewports can still be
 * opened.
 */
#include "display/bridge/layout/OdGsLayoutHelperImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "geometry/values/OdGePoint2d.h"

// --- Callback and cache -------------------------------------------------------------------------

void OdGsLayoutHelperIntCallback::objectModified(const OdDbObject*) {}

void OdGsLayoutHelperIntCallback::maxActiveViewportsChanged(OdInt16) {}

// The cache only occupies the database's gsNode slot and stands for no drawable, so the answer is
// null.
OdSmartPtr<OdGiDrawable> OdGsLayoutHelperIntCache::underlyingDrawable() const {
  return OdSmartPtr<OdGiDrawable>();
}

void OdGsLayoutHelperIntCache::setDrawableNull() {}

namespace {

// Null both when the database has no node and when its node is of another class.
OdGsLayoutHelperIntCache* sharedCacheOf(const OdDbDatabase* database) {
  return dynamic_cast<OdGsLayoutHelperIntCache*>(database->gsNode());
}

OdSmartPtr<OdGiDrawable> openDrawableForModel(OdDbStub* id) {
  return OdGiDrawable::cast(OdDbObjectId(id).openObjectOrNull().get());
}

// The viewport object the view's client information names, open for read; null when it does
// not open.
OdDbObjectPtr viewportObjectOf(const OdGsView* view) {
  OdGsClientViewInfo info;
  info.viewportId = -1;
  view->clientViewInfo(info);
  return OdDbObjectId(info.viewportObjectId).openObjectOrNull();
}

// A missing device or a context of another class gives null here, where init raises; managesViews
// can then simply answer no.
OdGiContextForDbDatabase* databaseContextOf(const OdGsDevice* device) {
  return device ? dynamic_cast<OdGiContextForDbDatabase*>(device->userGiContext()) : nullptr;
}

} // namespace

// --- Link reactors ------------------------------------------------------------------------------

void OdDbGsLinkReactorMS::modifiedGraphics(const OdDbObject* object) {
  // An erased viewport has no settings worth copying, and a link without a view has nowhere to
  // copy them.
  if (object->isErased() || !m_pView)
    return;
  OdAbstractViewPE::castChecked(m_pView)->setView(m_pView, object);
}

void OdDbGsLinkReactorMS::goodbye(const OdDbObject*) {
  // With the id cleared, detachLink returns early instead of opening an object that is going away.
  m_viewportId = OdDbObjectId();
}

// --- Set-up and release -------------------------------------------------------------------------

void OdGsLayoutHelperInt::init(OdGsDevice* device, const OdDbObjectId& layoutId) {
  m_pDevice = device;
  m_layoutId = layoutId;
  OdGiContext* userContext = device ? device->userGiContext() : nullptr;
  if (!userContext)
    throw OdError_NotThatKindOfClass(OdRxObject::classDescriptor(),
                                     OdGiContextForDbDatabase::classDescriptor());
  // Counted for the call; the device holds the context.
  const OdSmartPtr<OdGiContextForDbDatabase> held =
      OdGiContextForDbDatabase::castChecked(userContext);
  OdGiContextForDbDatabase* context = held.get();
  m_pDb = context->getDatabase();
  if (!m_pDb)
    throw OdError(eNoDatabase);
  // With models disabled no model is taken, and the notices below fall back on invalidating the
  // device.
  if (context->isGsModelEnabled())
    joinSharedModel(context);
  // Added last, so a throw above leaves no reactor behind on the database.
  m_pDb->addReactor(this);
}

void OdGsLayoutHelperInt::joinSharedModel(OdGiContextForDbDatabase* context) {
  if (OdGsLayoutHelperIntCache* cache = sharedCacheOf(m_pDb)) {
    // A context that changed its plot flag may not reuse the model it made itself. If context A
    // made the cache for the screen and now plots, the flags differ and the context is the same,
    // so it is refused; a plotting context B is let in. A refused helper leaves the cache to its
    // present users and works without a model.
    if (m_pDevice->isModelCompatible(cache->m_pModel.get()) &&
        (cache->m_plotGeneration == context->isPlotGeneration() || cache->m_pContext != context)) {
      ++cache->m_users;
      m_pModel = cache->m_pModel;
    }
    return;
  }
  const OdSmartPtr<OdGsModel> model = OdGsModel::cast(m_pDevice->createModel().get());
  if (model.isNull())
    return;
  // The creator is not counted here: the count in releaseDatabase relies on a new cache starting
  // with one user.
  auto* cache = new OdStaticRxObject<OdGsLayoutHelperIntCache>();
  cache->m_pModel = model;
  cache->m_plotGeneration = context->isPlotGeneration();
  cache->m_pContext = context;
  model->setOpenDrawableFn(&openDrawableForModel);
  // The slot holds a plain pointer; the last user to leave deletes the cache in releaseDatabase.
  m_pDb->setGsNode(cache);
  m_pModel = model;
}

void OdGsLayoutHelperInt::releaseDatabase() {
  m_pDevice.release();
  m_layoutId = OdDbObjectId();
  m_activeViewIndex = 0;
  // A held model is the sign that this helper is counted in the cache, so m_pModel must not be
  // released before this test. A helper that was refused the model must not lower the count.
  if (m_pDb && !m_pModel.isNull()) {
    if (OdGsLayoutHelperIntCache* cache = sharedCacheOf(m_pDb)) {
      if (--cache->m_users == 0) {
        // The slot is emptied before the delete, so the database never points at a dead cache.
        m_pDb->setGsNode(nullptr);
        delete cache;
      }
    }
  }
  m_pDb = nullptr;
  m_pModel.release();
}

void OdGsLayoutHelperInt::release() {
  // After databaseDestroying m_pDb is null, and the reactor list of the vanished database is not
  // touched.
  if (m_pDb)
    m_pDb->removeReactor(this);
  releaseDatabase();
}

// --- Database notices ---------------------------------------------------------------------------

void OdGsLayoutHelperInt::objectAppended(const OdDbDatabase*, const OdDbObject* object) {
  if (m_pModel.isNull()) {
    if (!m_pDevice.isNull())
      m_pDevice->invalidate();
    return;
  }
  // Mode 0 goes with new objects and mode 1 with those whose erasing is undone. Each path sets its
  // own before onAdded, so the value left by the other does not carry over.
  m_pModel->setInsertionMode(0);
  m_pModel->onAdded(const_cast<OdDbObject*>(object), object->ownerId().stub());
}

void OdGsLayoutHelperInt::objectModified(const OdDbDatabase*, const OdDbObject* object) {
  // The callback comes before the model test, so it hears of the change with or without a model.
  if (m_pCallback)
    m_pCallback->objectModified(object);
  if (m_pModel.isNull()) {
    if (!m_pDevice.isNull())
      m_pDevice->invalidate();
    return;
  }
  m_pModel->onModified(const_cast<OdDbObject*>(object), object->ownerId().stub());
}

void OdGsLayoutHelperInt::objectErased(const OdDbDatabase*, const OdDbObject* object, bool erased) {
  if (m_pModel.isNull()) {
    if (!m_pDevice.isNull())
      m_pDevice->invalidate();
    return;
  }
  auto* drawable = const_cast<OdDbObject*>(object);
  // False means that the erasing was undone: the object is added to the model again.
  if (erased) {
    m_pModel->onErased(drawable, object->ownerId().stub());
  } else {
    m_pModel->setInsertionMode(1);
    m_pModel->onAdded(drawable, object->ownerId().stub());
  }
}

void OdGsLayoutHelperInt::changedMAXACTVP(const OdDbDatabase* database) {
  // The callback shows or hides views first; the invalidation then covers the result.
  if (m_pCallback)
    m_pCallback->maxActiveViewportsChanged(database->getMAXACTVP());
  if (!m_pDevice.isNull())
    m_pDevice->invalidate();
}

void OdGsLayoutHelperInt::databaseDestroying(const OdDbDatabase*) {
  // The viewport objects are still whole: nothing may reach them through a link afterwards.
  unlinkAllViews();
  m_pCallback = nullptr;
  // This nulls m_pDb, which keeps a later release from calling into the destroyed database.
  releaseDatabase();
}

// --- Views and links ----------------------------------------------------------------------------

bool OdGsLayoutHelperInt::managesViews() const {
  // Without a device or a context nothing forbids linking. Otherwise the context must be a
  // database context that has not unlinked its views.
  if (m_pDevice.isNull() || !m_pDevice->userGiContext())
    return true;
  const OdGiContextForDbDatabase* context = databaseContextOf(m_pDevice.get());
  return context && !context->viewsUnlinked();
}

OdInt32 OdGsLayoutHelperInt::indexOfView(const OdGsView* view) const {
  if (m_pDevice.isNull() || !view)
    return -1;
  for (OdInt32 i = 0, n = m_pDevice->numViews(); i < n; ++i)
    if (m_pDevice->viewAt(i) == view)
      return i;
  return -1;
}

OdDbGsLinkReactorMS* OdGsLayoutHelperInt::linkView(OdGsView* view,
                                                   OdGsPaperLayoutHelperImpl* paperHelper) {
  // A view that is already linked keeps its link, so linking twice adds no second reactor to the
  // viewport.
  for (const OdDbGsLinkReactorMSPtr& link : m_links)
    if (link->m_pView == view)
      return link.get();
  if (!view)
    throw OdError(eInvalidInput);
  const OdDbObjectPtr viewport = viewportObjectOf(view);
  if (viewport.isNull())
    throw OdError(eInvalidInput);
  OdDbGsLinkReactorMSPtr link;
  // The paper link also follows erasing and its undoing, for which it needs the helper.
  if (paperHelper) {
    OdSmartPtr<OdDbGsLinkReactor> paperLink = OdRxObjectImpl<OdDbGsLinkReactor>::createObject();
    paperLink->m_pPaperHelper = paperHelper;
    link = paperLink.get();
  } else {
    link = OdRxObjectImpl<OdDbGsLinkReactorMS>::createObject();
  }
  viewport->addReactor(link.get());
  link->m_pView = view;
  link->m_viewportId = viewport->objectId();
  // The newest link takes over the viewport's view pointer; detachLink hands it back.
  OdDbAbstractViewportData::castChecked(viewport.get())->setGsView(viewport.get(), view);
  m_links.append(link);
  return link.get();
}

void OdGsLayoutHelperInt::linkAllViews(OdGsPaperLayoutHelperImpl* paperHelper) {
  if (m_pDevice.isNull())
    return;
  // A view whose viewport does not open makes linkView throw, and the views before it stay linked.
  for (OdInt32 i = 0, n = m_pDevice->numViews(); i < n; ++i)
    linkView(m_pDevice->viewAt(i), paperHelper);
}

void OdGsLayoutHelperInt::detachLink(OdDbGsLinkReactorMS* link) {
  if (link->m_viewportId.isNull())
    return;
  // Erased viewports are opened too, since their links stay in the list and the reactor still has
  // to come off.
  const OdDbObjectPtr viewport = link->m_viewportId.openObjectOrNull(OdDb::kForRead, true);
  if (viewport.isNull())
    return;
  viewport->removeReactor(link);
  const OdDbAbstractViewportDataPtr data = OdDbAbstractViewportData::castChecked(viewport.get());
  // Another view has taken the viewport over, and its pointer must stay.
  if (data->gsView(viewport.get()) != link->view())
    return;
  data->setGsView(viewport.get(), nullptr);
  // The earliest link left on the viewport shows it now.
  const OdArray<OdSmartPtr<OdDbObjectReactor>> reactors = viewport->getTransientReactors();
  // Running backwards lets the lowest index write last: with links A and B left, B's view is set
  // first and then replaced by A's.
  for (OdUInt32 i = reactors.length(); i > 0; --i)
    if (auto* other = dynamic_cast<OdDbGsLinkReactorMS*>(reactors[i - 1].get()))
      data->setGsView(viewport.get(), other->view());
}

void OdGsLayoutHelperInt::unlinkView(OdGsView* view) {
  for (OdUInt32 i = 0; i < m_links.length(); ++i) {
    if (m_links[i]->m_pView == view) {
      // This reference keeps the link alive once the list has dropped it, until detachLink is
      // done.
      const OdDbGsLinkReactorMSPtr link = m_links[i];
      m_links.removeAt(i);
      detachLink(link.get());
      return;
    }
  }
}

void OdGsLayoutHelperInt::unlinkAllViews() {
  while (!m_links.isEmpty()) {
    const OdDbGsLinkReactorMSPtr link = m_links[m_links.length() - 1];
    m_links.removeAt(m_links.length() - 1);
    detachLink(link.get());
  }
}

bool OdGsLayoutHelperInt::activateViewAtPoint(const OdGePoint2d& point, OdInt32 skipFirst,
                                              OdInt32 skipSecond) {
  if (m_pDevice.isNull())
    return false;
  // Going from the last view down, the higher index wins where views overlap.
  for (OdInt32 i = m_pDevice->numViews() - 1; i >= 0; --i) {
    if (i == skipFirst || i == skipSecond)
      continue;
    OdGsView* view = m_pDevice->viewAt(i);
    if (view->isVisible() && view->pointInView(point)) {
      m_activeViewIndex = i;
      return true;
    }
  }
  // No view was hit: skipFirst serves as the fallback, and a negative one means that there is
  // none.
  if (skipFirst < 0)
    return false;
  m_activeViewIndex = skipFirst;
  return true;
}

// Points the viewports at this device's views again without touching links or reactors. Unlike
// linkView, it passes over a view whose viewport does not open.
void odgsRelinkViewports(OdGsLayoutHelperInt& helperInt) {
  if (helperInt.m_pDevice.isNull() || !helperInt.m_pDb)
    return;
  for (OdInt32 i = 0, n = helperInt.m_pDevice->numViews(); i < n; ++i) {
    OdGsView* view = helperInt.m_pDevice->viewAt(i);
    const OdDbObjectPtr viewport = viewportObjectOf(view);
    if (viewport.isNull())
      continue;
    OdDbAbstractViewportData::castChecked(viewport.get())->setGsView(viewport.get(), view);
  }
}
