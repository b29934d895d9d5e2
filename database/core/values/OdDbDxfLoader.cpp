/*
 * Queues the resolvers that a DXF read hands in and runs them when loading ends. Readers enter
 * through oddbAddDxfLoadResolver, which looks for a loader behind the filer and otherwise resolves
 * on the spot. The class descriptor is registered separately; until then cast relies on
 * dynamic_cast and getRxClass answers with the parent's class.
 */
#include "database/core/values/OdDbDxfLoader.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"

namespace {

// Null while the class is not registered; set by rxInit and cleared by rxUninit.
OdRxClass* g_dxfLoaderClass = nullptr;

} // namespace

OdSmartPtr<OdDbDxfLoader> OdDbDxfLoader::cast(OdDbFilerController* controller) {
  // A controller of the loader's class is a loader (the class check is cheaper than the cast);
  // any other is cast.
  const OdRxClass* controllerClass = controller ? controller->getRxClass() : nullptr;
  if (controllerClass && g_dxfLoaderClass && controllerClass->isDerivedFrom(g_dxfLoaderClass))
    return OdSmartPtr<OdDbDxfLoader>(static_cast<OdDbDxfLoader*>(controller));
  return OdSmartPtr<OdDbDxfLoader>(dynamic_cast<OdDbDxfLoader*>(controller));
}

OdRxClass* OdDbDxfLoader::classDescriptor() {
  return g_dxfLoaderClass;
}

void OdDbDxfLoader::rxInit(OdPseudoConstructorType pseudoConstructor) {
  g_dxfLoaderClass = OdRxClassMembers::registerClass(g_dxfLoaderClass, u"OdDbDxfLoader",
                                                     OdDbFilerController::classDescriptor(),
                                                     pseudoConstructor, OdRxClassInfo{});
}

void OdDbDxfLoader::rxUninit() {
  OdRxClassMembers::unregisterClass(g_dxfLoaderClass);
  g_dxfLoaderClass = nullptr;
}

OdRxObjectPtr OdDbDxfLoader::queryProtocol(const OdRxClass* protocolClass) const {
  // This class's own level is asked first, then the parent's.
  if (OdRxObjectPtr found = OdRxClassMembers::queryOwnLevel(this, g_dxfLoaderClass, protocolClass))
    return found;
  return OdDbFilerController::queryProtocol(protocolClass);
}

OdRxClass* OdDbDxfLoader::getRxClass() const {
  return g_dxfLoaderClass ? g_dxfLoaderClass : OdDbFilerController::getRxClass();
}

void OdDbDxfLoader::addLoadResolver(DxfLoadResolver* resolver) {
  // Null is dropped here, so resolveLoadResolvers can call each entry without a test.
  if (resolver)
    m_resolvers.append(DxfLoadResolverPtr(resolver));
}

void OdDbDxfLoader::resolveLoadResolvers() {
  // The newest first; one taken off before it runs, so that a resolver it adds runs next.
  while (!m_resolvers.isEmpty()) {
    // The local pointer keeps the resolver alive once it is off the list. With A and B queued, B
    // runs first; if B adds C, the order is B, C, A.
    const DxfLoadResolverPtr resolver = m_resolvers.last();
    m_resolvers.removeAt(m_resolvers.length() - 1);
    resolver->resolve();
  }
}

OdRxClass* OdDbDxfLoader::classByDxfName(const OdString& dxfName) const {
  if (dxfName.isEmpty())
    return nullptr;
  const OdSmartPtr<OdRxDictionary> classes = odrxGetClassDictionary();
  if (!classes)
    return nullptr;
  // A linear search in id order; of several classes with the same DXF name, the first one met is
  // returned.
  for (OdRxDictionaryIteratorPtr it = classes->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    auto* objectClass = dynamic_cast<OdRxClass*>(it->object().get());
    if (objectClass && dxfName.compareIgnoringCase(objectClass->dxfClassName()) == 0)
      return objectClass;
  }
  return nullptr;
}

void oddbAddDxfLoadResolver(OdDbDxfFiler* filer, DxfLoadResolver* resolver) {
  // A filer without a controller also ends up in the immediate branch, since cast takes null.
  if (const OdDbDxfLoaderPtr loader = OdDbDxfLoader::cast(filer->controller())) {
    loader->addLoadResolver(resolver);
    return;
  }
  // The filer is stored first because resolve takes no argument and may ask for it.
  resolver->setFiler(filer);
  resolver->resolve();
}
