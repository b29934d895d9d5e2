/*
 * Connects database objects to annotation contexts through runtime protocol extensions, and picks
 * the context data an annotative entity uses when drawn. Registration attaches a default extension
 * to OdDbObject that declines each request, and the free functions query objects for the richer
 * OdDbObjectContextPE. On the drawing side, an annotation scale is found first, from a paper space
 * viewport or the database's current context. That scale is then looked up in the entity's own
 * context sub-manager, with the default data as fallback. Data stored with an entity may be loaded
 * on that first lookup, so reads go through loadedContextManager().
 */
#include "database/entities/context/OdDbObjectContextPE.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/objects/OdDbViewport.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newDefaultContextPE() {
  return OdRxObjectImpl<OdDbObjectContextDefaultPE>::createObject();
}

} // namespace

// Base classes come before derived ones, matching the rxInit() order used at registration. Only
// OdDbObjectContextDefaultPE gets a factory, and it is also the only one of these classes
// instantiated here. It derives from the interface directly, not from OdDbObjectContextPE, and
// oddbObjectContextPE() relies on that difference.
OD_RX_DEFINE_CLASS(OdDbObjectContextInterface, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbObjectContextDefaultPE, OdDbObjectContextInterface, newDefaultContextPE)
OD_RX_DEFINE_CLASS(OdDbObjectContextPE, OdDbObjectContextInterface, nullptr)
OD_RX_DEFINE_CLASS(OdDbObjectContextDimPE, OdDbObjectContextPE, nullptr)
OD_RX_DEFINE_CLASS(OdDbAnnotativeObjectPE, OdRxObject, nullptr)

bool OdDbObjectContextDefaultPE::supportsCollection(const OdDbObject*, const OdString&) const {
  return false;
}

bool OdDbObjectContextDefaultPE::hasContext(const OdDbObject*, const OdDbObjectContext&) const {
  return false;
}

OdResult OdDbObjectContextDefaultPE::addContext(OdDbObject*, const OdDbObjectContext&) const {
  // The refusal is an error code, not an exception, so a caller must check the result to learn
  // that nothing was added.
  return eNotApplicable;
}

OdResult OdDbObjectContextDefaultPE::removeContext(OdDbObject*, const OdDbObjectContext&) const {
  return eNotApplicable;
}

bool OdDbObjectContextPE::supportsCollection(const OdDbObject*, const OdString&) const {
  return false;
}

bool OdDbObjectContextPE::hasContext(const OdDbObject*, const OdDbObjectContext&) const {
  return false;
}

OdResult OdDbObjectContextPE::addContext(OdDbObject*, const OdDbObjectContext&) const {
  return eNotApplicable;
}

OdResult OdDbObjectContextPE::removeContext(OdDbObject*, const OdDbObjectContext&) const {
  return eNotApplicable;
}

OdResult OdDbObjectContextPE::setDefaultContext(OdDbObject*, const OdDbObjectContext&) const {
  return eNotApplicable;
}

OdDbObjectContextDataPtr OdDbObjectContextPE::getDefaultContextData(const OdDbObject*,
                                                                    const OdString&) const {
  // The base class holds no data, so the answer is a null pointer; callers of the three data
  // getters must test for it.
  return OdDbObjectContextDataPtr();
}

OdDbObjectContextDataPtr OdDbObjectContextPE::createContextData(const OdDbObject*,
                                                                const OdDbObjectContext&) const {
  return OdDbObjectContextDataPtr();
}

OdDbObjectContextDataPtr OdDbObjectContextPE::getContextData(const OdDbObject*,
                                                             const OdDbObjectContext&) const {
  return OdDbObjectContextDataPtr();
}

// Returns null for a null object, for missing class descriptors, and for an object whose extension
// is not an OdDbObjectContextPE.
OdDbObjectContextPEPtr oddbObjectContextPE(const OdDbObject* object) {
  OdRxClass* interfaceClass = OdDbObjectContextInterface::classDescriptor();
  if (!object || !interfaceClass || !OdDbObjectContextPE::classDescriptor())
    return OdDbObjectContextPEPtr();
  // The query is made by interface, so it can return the default extension attached to OdDbObject.
  // The cast then yields null, because that class is a sibling of OdDbObjectContextPE; a null
  // result therefore means "no real context support".
  return OdDbObjectContextPE::cast(object->queryProtocol(interfaceClass).get());
}

OdDbObjectContextDataPtr oddbCreateContextDataThroughPE(const OdDbObject* object,
                                                        const OdDbObjectContext& context) {
  const OdDbObjectContextPEPtr extension = oddbObjectContextPE(object);
  // A null object also ends up here, since the lookup returns null for it; the exception then
  // carries a null source class instead of dereferencing the object.
  if (extension.isNull())
    throw OdError_NotThatKindOfClass(object ? object->getRxClass() : nullptr,
                                     OdDbObjectContextPE::classDescriptor());
  // A non-null extension does not guarantee data: the base createContextData() returns a null
  // pointer, which is passed on unchanged.
  return extension->createContextData(object, context);
}

// Initialises base classes before derived ones and undoes completed steps if a later one throws.
// For example, if OdDbObjectContextDimPE fails, OdDbObjectContextPE is uninitialised, then the
// extension is detached and the default class and the interface follow. Each handler rethrows, so
// the caller still sees the failure.
void oddbRegisterObjectContextInterface() {
  OdDbObjectContextInterface::rxInit();
  try {
    OdDbObjectContextDefaultPE::rxInit();
    try {
      const OdSmartPtr<OdDbObjectContextDefaultPE> extension =
          OdDbObjectContextDefaultPE::createObject();
      OdDbObject::classDescriptor()->attachExtension(OdDbObjectContextInterface::classDescriptor(),
                                                     extension.get());
      OdDbObjectContextPE::rxInit();
      try {
        OdDbObjectContextDimPE::rxInit();
      } catch (...) {
        OdDbObjectContextPE::rxUninit();
        throw;
      }
    } catch (...) {
      OdDbObject::classDescriptor()->detachExtension(OdDbObjectContextInterface::classDescriptor());
      OdDbObjectContextDefaultPE::rxUninit();
      throw;
    }
  } catch (...) {
    OdDbObjectContextInterface::rxUninit();
    throw;
  }
}

// Runs in the reverse order of registration. The extension is detached first, while the interface
// descriptor that keys it still exists, and derived classes go before their bases.
void oddbUnregisterObjectContextInterface() {
  if (OdRxClass* objectClass = OdDbObject::classDescriptor()) {
    if (OdRxClass* interfaceClass = OdDbObjectContextInterface::classDescriptor())
      objectClass->detachExtension(interfaceClass);
  }
  OdDbObjectContextDimPE::rxUninit();
  OdDbObjectContextPE::rxUninit();
  OdDbObjectContextDefaultPE::rxUninit();
  OdDbObjectContextInterface::rxUninit();
}

bool OdDbAnnotativeObjectPE::annotative(const OdDbObject*) const {
  return false;
}

OdResult OdDbAnnotativeObjectPE::setAnnotative(OdDbObject*, bool) const {
  return eNotImplementedYet;
}

OdResult OdDbAnnotativeObjectPE::annotativeQueryA(const OdDbObject*, bool& result) const {
  // The output is set even though the call reports failure, so a caller that ignores the code
  // still reads a defined value.
  result = false;
  return eNotImplementedYet;
}

bool OdDbAnnotativeObjectPE::isShownAtAllScales(const OdDbObject*) const {
  return false;
}

OdResult OdDbAnnotativeObjectPE::setShownAtAllScales(OdDbObject*, bool) const {
  return eNotImplementedYet;
}

OdResult OdDbAnnotativeObjectPE::annotativeHookB(const OdDbObject*) const {
  return eNotImplementedYet;
}

// Tries the application names in the listed order and returns the first extended data found, so an
// entity carrying several markers yields only the earliest. Null means that none is present.
OdResBufPtr findDecompositionMarker(const OdDbEntity* entity) {
  for (const OdChar* application :
       {u"AcadAnnotativeDecomposition", u"AcadAnnotativeMTextDecomposition",
        u"AcadNonAnnoHatchDecomposition"}) {
    if (OdResBufPtr data = entity->getXData(OdLiteralString(application)))
      return data;
  }
  return OdResBufPtr();
}

namespace {

// The show-all setting: ANNOALLVISIBLE in model space, else the paper layout's "AcadAnnoAV".
bool showAllAnnotative(OdDbDatabase* database) {
  // TILEMODE is non-zero in model space, where the database variable decides alone and no layout
  // is opened.
  if (database->getTILEMODE())
    return database->getANNOALLVISIBLE() != 0;
  const OdDbBlockTableRecordPtr paper =
      OdDbBlockTableRecord::cast(database->getPaperSpaceId().openObjectOrNull(OdDb::kForRead));
  if (paper.isNull())
    return false;
  const OdDbObjectPtr layout = paper->getLayoutId().openObjectOrNull(OdDb::kForRead);
  if (layout.isNull())
    return false;
  const OdResBufPtr data = layout->getXData(OdLiteralString(u"AcadAnnoAV"));
  // The walk starts at the second item, skipping the head of the chain, which names the
  // application. The first 1070 item settles the answer: a value of 1 gives true, while 0 gives
  // false at once, even if another 1070 follows. Missing data or no 1070 item also gives false.
  for (OdResBufPtr item = data.isNull() ? data : data->next(); !item.isNull();
       item = item->next()) {
    if (item->groupCode() == 1070)
      return item->getInt16() == 1;
  }
  return false;
}

} // namespace

// Finds the scale in two stages: the viewport's own scale, then the database's current context for
// the object. The result is null without a database, or when the annotation scale collection
// cannot be reached.
OdDbObjectContextPtr oddbAnnotationScaleForDraw(const OdGiCommonDraw* draw, OdDbDatabase* database,
                                                const OdDbObject* object,
                                                OdGiRegenType currentFrom) {
  if (!database)
    return OdDbObjectContextPtr();
  // The viewport is consulted only in paper space and only for regeneration types below
  // currentFrom; a type equal to currentFrom already goes to the current context.
  if (draw && draw->regenType() < currentFrom && !database->getTILEMODE()) {
    if (const auto* viewportDraw = dynamic_cast<const OdGiViewportDraw*>(draw)) {
      const OdDbViewportPtr viewport = OdDbViewport::cast(
          OdDbObjectId(viewportDraw->viewportObjectId()).openObjectOrNull(OdDb::kForRead));
      if (!viewport.isNull()) {
        // A viewport without a scale does not end the search; control falls through to the
        // database's current context.
        if (OdDbObjectContextPtr scale(viewport->annotationScale().get()); !scale.isNull())
          return scale;
      }
    }
  }
  const OdDbObjectContextManagerPtr contexts = database->objectContextManager();
  const OdDbObjectContextCollection* collection =
      contexts ? contexts->getContextCollection(OdString(kAnnotationScalesCollectionName))
               : nullptr;
  return collection ? collection->currentContext(object) : OdDbObjectContextPtr();
}

// Returns whether to draw the entity and passes back the data to draw it with. True with a null
// context is possible, for instance for an entity without annotation contexts, so callers must
// test both.
bool oddbAnnotationVisibleInViewport(OdGiViewportDraw* draw, const OdDbEntity* entity,
                                     OdDbObjectContextDataPtr& context) {
  // Cleared first, so that a false result never leaves data from an earlier call in the caller's
  // pointer.
  context = OdDbObjectContextDataPtr();
  const OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(entity);
  OdDbContextDataSubManager* subManager = impl->annotationScaleContexts();
  if (!subManager || subManager->contextCount() == 0)
    return true;
  OdDbDatabase* database = entity->database();
  if (!database) {
    context = subManager->getDefaultContextData();
    return true;
  }
  if (const OdDbObjectContextPtr scale = oddbAnnotationScaleForDraw(draw, database, entity);
      !scale.isNull()) {
    if (OdDbObjectContextDataPtr data = subManager->getContextData(scale.get())) {
      context = data;
      return true;
    }
  }
  // Reached when the entity has no data for the scale found, or no scale was found. Say the entity
  // holds data for 1:10 only and the viewport is at 1:50: it is hidden unless the regeneration
  // type is above kOdGiRegenRender, there is no draw object, or the show-all setting is on. When
  // shown, it uses its default data.
  const bool shown =
      (draw && draw->regenType() > kOdGiRegenRender) || !draw || showAllAnnotative(database);
  if (!shown)
    return false;
  context = subManager->getDefaultContextData();
  return true;
}

void OdDbEntityImpl::createContextDataManager() {
  std::unique_ptr<OdDbContextDataManager>& manager = extras().contextDataManager;
  // Repeated calls are harmless: an existing manager is kept together with the data it holds.
  if (!manager)
    manager = std::make_unique<OdDbObjectContextDataManager>();
}

OdDbContextDataManager* OdDbEntityImpl::loadedContextManager() const {
  OdDbContextDataManager* manager = contextManager();
  // An entity with a null id has no stub to reach its object through, so its manager is returned
  // as it stands, with no load attempted.
  if (!manager || m_id.isNull())
    return manager;
  // The data stored with a drawing read from a file join the manager on first use. A stub that
  // waits for no load or conversion holds a database object itself (the cast is dearer).
  OdDbStub* stub = m_id.stub();
  OdRxObject* held = stub->object();
  // The static cast is valid only when neither pending flag is set; with either one set, the held
  // object may be of another type and needs the checked cast. A stub holding nothing gives a null
  // owner, which skips the load.
  auto* owner = held && !stub->hasFlag(OdDbStub::kLoadPending | OdDbStub::kConversionPending)
                    ? static_cast<OdDbObject*>(held)
                    : dynamic_cast<OdDbObject*>(held);
  if (owner) {
    try {
      manager->loadIfPending(owner);
    } catch (const OdError&) {
      // A damaged tree leaves the manager as it was.
    }
  }
  return manager;
}

// Although const, this can trigger the pending load, so counts and lookups made on the result see
// the stored data. Null means no manager or no annotation scale collection.
OdDbContextDataSubManager* OdDbEntityImpl::annotationScaleContexts() const {
  OdDbContextDataManager* manager = loadedContextManager();
  return manager ? manager->findSubManager(OdString(kAnnotationScalesCollectionName)) : nullptr;
}

bool OdDbEntityImpl::isAnnotative() const {
  const OdDbContextDataSubManager* contexts = annotationScaleContexts();
  // An existing but empty sub-manager does not make the entity annotative; at least one context is
  // needed.
  return contexts && contexts->contextCount() != 0;
}

// Unlike the viewport check, this ignores viewport scales and the show-all setting: it takes the
// data for the database's current context, else the default data. Null is returned without a
// database or when the entity has no contexts.
OdDbObjectContextDataPtr OdDbEntityImpl::getCurrentContextData(const OdDbEntity* entity) const {
  OdDbDatabase* owningDatabase = database();
  if (!owningDatabase)
    return OdDbObjectContextDataPtr();
  const OdString collectionName(kAnnotationScalesCollectionName);
  OdDbContextDataSubManager* subManager = annotationScaleContexts();
  if (!subManager || subManager->contextCount() == 0)
    return OdDbObjectContextDataPtr();
  if (const OdDbObjectContextManagerPtr contexts = owningDatabase->objectContextManager()) {
    if (const OdDbObjectContextCollection* collection =
            contexts->getContextCollection(collectionName)) {
      const OdDbObjectContextPtr current = collection->currentContext(entity);
      if (const OdDbObjectContextDataPtr data = subManager->getContextData(current.get()))
        return data;
    }
  }
  return subManager->getDefaultContextData();
}
