/*
 * Keeps the lists of evaluator loaders and reactors and publishes the engine that owns those lists
 * in the system registry. A lookup asks the loaders in the order they were added and stops at the
 * first evaluator returned, so an earlier loader takes precedence over a later one. Registration
 * must come before the engine can be fetched, since the engine is created through its own class
 * descriptor. Unregistration takes the engine out of the registry first and then undoes the
 * classes in reverse order.
 */
#include "database/entities/tables/OdFdFieldEngine.h"

#include "database/entities/tables/internal/OdFdFieldResultImpl.h"
#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxInit.h"

#include <iterator>

namespace {

constinit OdLiteralString kFieldEngineName(u"FieldEngine");

class OdFdFieldEngineImpl : public OdFdFieldEngine {
public:
  void addLoader(OdFdFieldEvaluatorLoader* loader) override { addOnce(m_loaders, loader); }
  void removeLoader(OdFdFieldEvaluatorLoader* loader) override { removeFrom(m_loaders, loader); }
  OdInt32 loaderCount() const override { return OdInt32(m_loaders.length()); }
  OdFdFieldEvaluatorLoader* loaderAt(OdInt32 index) const override {
    // The sign is tested before the cast, because -1 as an unsigned number would be a huge index.
    return index >= 0 && OdUInt32(index) < m_loaders.length() ? m_loaders[OdUInt32(index)]
                                                              : nullptr;
  }
  OdFdFieldEvaluator* findEvaluatorById(const OdString& evaluatorId) const override {
    for (OdFdFieldEvaluatorLoader* loader : m_loaders)
      if (OdFdFieldEvaluator* evaluator = loader->evaluatorForId(evaluatorId))
        return evaluator;
    return nullptr;
  }
  OdFdFieldEvaluator* findEvaluatorForField(OdDbField* field,
                                            OdString& evaluatorId) const override {
    for (OdFdFieldEvaluatorLoader* loader : m_loaders)
      if (OdFdFieldEvaluator* evaluator = loader->evaluatorForField(field, evaluatorId))
        return evaluator;
    return nullptr;
  }
  void addReactor(OdFdFieldReactor* reactor) override { addOnce(m_reactors, reactor); }
  void removeReactor(OdFdFieldReactor* reactor) override { removeFrom(m_reactors, reactor); }

private:
  // Ignores null and an item already listed, so one removal undoes any number of additions of the
  // same pointer.
  template <class T>
  static void addOnce(OdArray<T*>& items, T* item) {
    OdUInt32 index = 0;
    if (item && !items.find(item, index))
      items.append(item);
  }
  // An item that is not listed is ignored, so removing twice does no harm.
  template <class T>
  static void removeFrom(OdArray<T*>& items, T* item) {
    OdUInt32 index = 0;
    if (items.find(item, index))
      items.removeAt(index);
  }

  OdArray<OdFdFieldEvaluatorLoader*> m_loaders;
  OdArray<OdFdFieldReactor*> m_reactors;
};

OdRxObjectPtr newEngine() {
  return OdRxObjectImpl<OdFdFieldEngineImpl, OdFdFieldEngineImpl>::createObject();
}

} // namespace

// Only the engine is given a creation function; the other four are interfaces with no instance to
// make here.
OD_RX_DEFINE_CLASS(OdFdFieldEvaluator, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdFdFieldEvaluatorLoader, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdFdFieldReactor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdFdFieldEngine, OdRxObject, &newEngine)
OD_RX_DEFINE_CLASS(OdFdFieldResult, OdRxObject, nullptr)

OdString OdFdFieldEvaluator::evaluatorId() const {
  return OdString();
}

// An evaluator that overrides only the version without a field answers that id for every field.
OdString OdFdFieldEvaluator::evaluatorId(OdDbField*) const {
  return evaluatorId();
}

// Null without a system registry; otherwise the entry is cast to the engine class.
OdFdFieldEnginePtr oddbGetFieldEngine() {
  OdRxDictionary* registry = odrxGetSystemRegistry();
  if (!registry)
    return OdFdFieldEnginePtr();
  return OdFdFieldEngine::cast(registry->getByKey(kFieldEngineName).get());
}

// Either completes or undoes its class registrations and rethrows. The two arrays must list the
// classes in the same order, because the rollback uses an index into one as an index into the
// other.
void oddbRegisterFieldEngineClasses() {
  void (*const inits[])() = {&OdFdFieldEvaluator::rxInit, &OdFdFieldEvaluatorLoader::rxInit,
                             &OdFdFieldReactor::rxInit, &OdFdFieldEngine::rxInit,
                             &OdFdFieldResult::rxInit};
  void (*const uninits[])() = {&OdFdFieldEvaluator::rxUninit, &OdFdFieldEvaluatorLoader::rxUninit,
                               &OdFdFieldReactor::rxUninit, &OdFdFieldEngine::rxUninit,
                               &OdFdFieldResult::rxUninit};
  // Counts the classes initialised so far. If the third init throws, it is 2 and the rollback runs
  // entries 1 and 0; if creating or publishing the engine throws, it is 5 and all five are undone.
  std::size_t done = 0;
  try {
    for (; done < std::size(inits); ++done)
      inits[done]();
    const OdRxObjectPtr engine = OdFdFieldEngine::classDescriptor()->createInstance();
    if (OdRxDictionary* registry = odrxGetSystemRegistry())
      registry->putByKey(kFieldEngineName, engine.get());
  } catch (...) {
    while (done-- > 0)
      uninits[done]();
    throw;
  }
}

void oddbUnregisterFieldEngineClasses() {
  if (OdRxDictionary* registry = odrxGetSystemRegistry())
    registry->removeByKey(kFieldEngineName);
  OdFdFieldResult::rxUninit();
  OdFdFieldEngine::rxUninit();
  OdFdFieldReactor::rxUninit();
  OdFdFieldEvaluatorLoader::rxUninit();
  OdFdFieldEvaluator::rxUninit();
}
