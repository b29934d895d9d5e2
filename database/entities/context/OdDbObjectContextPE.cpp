#include "database/entities/context/OdDbObjectContextPE.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbObjectContextPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbAnnotativeObjectPE, OdRxObject, nullptr)

bool OdDbObjectContextPE::hasContext(const OdDbObject*, const OdDbObjectContext&) const {
  return false;
}

OdDbObjectContextDataPtr OdDbObjectContextPE::getContextData(const OdDbObject*,
                                                             const OdDbObjectContext&) const {
  return OdDbObjectContextDataPtr();
}

OdResult OdDbObjectContextPE::addContext(OdDbObject*, const OdDbObjectContext&) const {
  return eNotImplementedYet;
}

OdDbObjectContextDataPtr OdDbObjectContextPE::getDefaultContextData(const OdDbObject*,
                                                                    const OdString&) const {
  return OdDbObjectContextDataPtr();
}

bool OdDbAnnotativeObjectPE::annotative(const OdDbObject*) const {
  return false;
}

OdResult OdDbAnnotativeObjectPE::setAnnotative(OdDbObject*, bool) const {
  return eNotImplementedYet;
}

OdResBufPtr findDecompositionMarker(const OdDbEntity* entity) {
  for (const OdChar* application :
       {u"AcadAnnotativeDecomposition", u"AcadAnnotativeMTextDecomposition",
        u"AcadNonAnnoHatchDecomposition"}) {
    if (OdResBufPtr data = entity->getXData(OdString(application)))
      return data;
  }
  return OdResBufPtr();
}

bool oddbAnnotationVisibleInViewport(OdGiViewportDraw* /*draw*/, const OdDbEntity* entity,
                                     OdDbObjectContextDataPtr& context) {
  context = OdDbEntityImpl::getImpl(entity)->getCurrentContextData(entity);
  return true;
}

void OdDbEntityImpl::createContextDataManager() {
  std::unique_ptr<OdDbContextDataManager>& manager = extras().contextDataManager;
  if (!manager)
    manager = std::make_unique<OdDbObjectContextDataManager>();
}

OdDbContextDataSubManager* OdDbEntityImpl::annotationScaleContexts() const {
  OdDbContextDataManager* manager = contextManager();
  return manager ? manager->findSubManager(OdString(kAnnotationScalesCollectionName)) : nullptr;
}

bool OdDbEntityImpl::isAnnotative() const {
  const OdDbContextDataSubManager* contexts = annotationScaleContexts();
  return contexts && contexts->contextCount() != 0;
}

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
      if (const OdDbObjectContextDataPtr data =
              OdDbObjectContextData::cast(subManager->getContextData(current.get()).get()))
        return data;
    }
  }
  for (OdUInt32 index = 0; index < subManager->contextCount(); ++index) {
    const OdDbObjectContextDataPtr data =
        OdDbObjectContextData::cast(subManager->dataAt(index).get());
    if (data && data->isDefaultContext())
      return data;
  }
  return OdDbObjectContextDataPtr();
}
