#include "database/core/values/OdDbDxfLoader.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

OdSmartPtr<OdDbDxfLoader> OdDbDxfLoader::cast(OdDbFilerController* controller) {
  return OdSmartPtr<OdDbDxfLoader>(dynamic_cast<OdDbDxfLoader*>(controller));
}

void OdDbDxfLoader::addLoadResolver(DxfLoadResolver* resolver) {
  if (resolver)
    m_resolvers.append(DxfLoadResolverPtr(resolver));
}

void OdDbDxfLoader::resolveLoadResolvers() {
  // Indices, not iterators: a resolver may add another.
  for (OdUInt32 index = 0; index < m_resolvers.length(); ++index) {
    const DxfLoadResolverPtr resolver = m_resolvers[index];
    resolver->resolve();
  }
  m_resolvers.clear();
}

OdRxClass* OdDbDxfLoader::classByDxfName(const OdString& dxfName) const {
  if (dxfName.isEmpty())
    return nullptr;
  const OdSmartPtr<OdRxDictionary> classes = odrxGetClassDictionary();
  if (!classes)
    return nullptr;
  for (OdRxDictionaryIteratorPtr it = classes->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    auto* objectClass = dynamic_cast<OdRxClass*>(it->object().get());
    if (objectClass && dxfName.compareIgnoringCase(objectClass->dxfClassName()) == 0)
      return objectClass;
  }
  return nullptr;
}

void oddbRegisterDxfLoadResolver(OdDbDxfFiler* filer, DxfLoadResolver* resolver) {
  if (const OdDbDxfLoaderPtr loader = OdDbDxfLoader::cast(filer->controller())) {
    loader->addLoadResolver(resolver);
    return;
  }
  resolver->setFiler(filer);
  resolver->resolve();
}
