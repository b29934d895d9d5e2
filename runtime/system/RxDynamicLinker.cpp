/*
 * Keeps the registry of loaded modules and takes each one through loading, initialisation and
 * unloading, telling the reactors at every stage. loadModule turns a name into a key, asks the
 * system services for the module and passes it to addModule, which runs initApp and registers it.
 * The registry holds uncounted pointers, so a module stays loaded at reference count zero until
 * unloadModule or unloadUnreferenced removes it. One recursive lock guards the map and the
 * reactors, and stays held during callbacks. The free functions at the end add modules from entry
 * points and manage counted holds on them.
 */
#include "runtime/system/RxDynamicLinker.h"

#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/internal/RxInit.h"
#include "runtime/internal/RxReactorList.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdMutex.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <iterator>
#include <map>

OD_RX_DEFINE_CLASS(OdRxDLinkerReactor, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdRxDynamicLinker, OdRxObject, nullptr)

void OdRxDLinkerReactor::moduleWillBeLoaded(const OdString&) {}
void OdRxDLinkerReactor::moduleLoaded(OdRxModule*) {}
void OdRxDLinkerReactor::moduleLoadAborted(const OdString&) {}
void OdRxDLinkerReactor::moduleWillBeUnloaded(OdRxModule*) {}
void OdRxDLinkerReactor::moduleUnloaded(const OdString&) {}
void OdRxDLinkerReactor::moduleUnloadAborted(OdRxModule*) {}

namespace {

struct ModuleNames {
  // File part with its extension, no directory: the registry key.
  OdString normalised;
  // Directory, file part and extension.
  OdString full;
  bool hasDirectory = false;
};

// Splits at the last slash of either kind and adds ".tx" when the file part has no dot. For
// "C:\mods\Foo" the separator is 7, the directory "C:\mods\", the key "Foo.tx" and the full name
// "C:\mods\Foo.tx". Without a slash the separator is -1, so the directory is empty and the whole
// name is the file part.
ModuleNames normaliseName(const OdString& moduleName) {
  const int separator = std::max(moduleName.findLastChar(u'\\'), moduleName.findLastChar(u'/'));
  ModuleNames names;
  names.hasDirectory = separator >= 0;
  const OdString directory = moduleName.leftPart(separator + 1);
  names.normalised = moduleName.midPart(separator + 1);
  if (names.normalised.findChar(u'.') < 0)
    names.normalised += u".tx";
  names.full = directory + names.normalised;
  return names;
}

// Restores the current module on every way out of an initialisation.
class CurrentModuleScope {
public:
  explicit CurrentModuleScope(OdRxModule* module) : m_saved(odrxCurrentModule()) {
    odrxSetCurrentModule(module);
  }
  ~CurrentModuleScope() { odrxSetCurrentModule(m_saved); }
  CurrentModuleScope(const CurrentModuleScope&) = delete;
  CurrentModuleScope& operator=(const CurrentModuleScope&) = delete;

private:
  OdRxModule* m_saved;
};

class OdRxDynamicLinkerImpl : public OdRxDynamicLinker {
public:
  void init(OdRxSystemServices* services) {
    m_services = services;
    m_registry = odrxCreateSyncDictionary();
  }

  void addReactor(OdRxDLinkerReactor* reactor) override;
  void removeReactor(OdRxDLinkerReactor* reactor) override;
  OdRxModulePtr loadModule(const OdString& moduleName, bool silent) override;
  bool unloadModule(const OdString& moduleName) override;
  bool unloadUnreferenced() override;
  OdRxModulePtr loadApp(const OdString& appName, bool silent) override;
  OdSmartPtr<OdRxSystemServices> sysServices() const override { return m_services; }
  OdRxDictionaryPtr sysRegistry() const override { return m_registry; }
  OdRxModule* addModule(OdRxModule* module, bool silent) override;
  OdInt32 numModules() const override;
  OdRxModulePtr getModule(const OdString& moduleName) const override;
  OdRxModulePtr moduleAt(OdInt32 index, OdString& moduleName) const override;

private:
  // The pointers are not counted: a module's count says who uses it, not that it is loaded.
  using ModuleMap = std::map<OdString, OdRxModule*, lessnocase<OdString>>;

  OdRxReactorList<OdRxDLinkerReactor> m_reactors;
  OdRxDictionaryPtr m_registry;
  OdSmartPtr<OdRxSystemServices> m_services;
  ModuleMap m_modules;
  // Re-entered from notifications and from initApp loading further modules.
  mutable OdMutex m_lock;
};

void OdRxDynamicLinkerImpl::addReactor(OdRxDLinkerReactor* reactor) {
  OdMutexAutoLock lock(m_lock);
  m_reactors.add(reactor);
}

void OdRxDynamicLinkerImpl::removeReactor(OdRxDLinkerReactor* reactor) {
  OdMutexAutoLock lock(m_lock);
  m_reactors.remove(reactor);
}

OdRxModulePtr OdRxDynamicLinkerImpl::loadModule(const OdString& moduleName, bool silent) {
  OdMutexAutoLock lock(m_lock);
  const ModuleNames names = normaliseName(moduleName);
  const auto found = m_modules.find(names.normalised);
  // A key may be registered with a null module; such a hit returns null without asking the
  // services again, even when silent is false.
  if (found != m_modules.end())
    return OdRxModulePtr(found->second);

  OdRxModule* module = nullptr;
  if (names.hasDirectory) {
    // A name with a directory is tried exactly as given first, always silently because a miss is
    // not final yet. The second try uses the name with its extension completed and follows the
    // caller's silent flag.
    module = m_services->loadModuleLib(moduleName, true);
    if (!module)
      module = m_services->loadModuleLib(names.full, silent);
  } else {
    module = m_services->loadModuleLib(names.normalised, silent);
  }
  if (!module) {
    // Covers services that answer null instead of throwing although silent is false.
    if (!silent)
      throw OdError_FileNotFound(moduleName);
    return OdRxModulePtr();
  }

  // A module whose initialisation failed is deleted by now: nothing to register or return.
  OdRxModule* added = addModule(module, silent);
  if (!added)
    return OdRxModulePtr();
  // A module registered under a name of its own leaves the requested name without a module.
  m_modules.try_emplace(names.normalised, nullptr);
  return OdRxModulePtr(added);
}

OdRxModule* OdRxDynamicLinkerImpl::addModule(OdRxModule* module, bool silent) {
  if (!module)
    throw OdError(eInvalidInput);
  OdMutexAutoLock lock(m_lock);
  // The key comes from the module's own name, not from the name it was requested by. If "Foo"
  // yields a module called "Bar", this registers "Bar.tx", and loadModule then adds "Foo.tx" with
  // a null module.
  const OdString name = normaliseName(module->moduleName()).normalised;
  if (m_modules.find(name) != m_modules.end())
    return module;

  bool entered = false;
  try {
    // Lives inside the try block, so unwinding has restored the previous current module before the
    // handler notifies reactors or unloads anything. Nested loads from initApp restore this module
    // in the same way.
    CurrentModuleScope current(module);
    m_reactors.notify([&](OdRxDLinkerReactor* reactor) { reactor->moduleWillBeLoaded(name); });
    module->initApp();
    // Registered only after initApp has returned, so lookups made during initialisation do not
    // find the module yet.
    m_modules.emplace(name, module);
    entered = true;
    m_reactors.notify([&](OdRxDLinkerReactor* reactor) { reactor->moduleLoaded(module); });
    return module;
  } catch (const OdError&) {
    // Set when a moduleLoaded reactor threw: the entry must go before the module is deleted, or
    // the map would keep a dangling pointer.
    if (entered)
      m_modules.erase(name);
    m_reactors.notify([&](OdRxDLinkerReactor* reactor) { reactor->moduleLoadAborted(name); });
    // From here on the module pointer is dead for the caller, whether null is returned or the
    // error is thrown again.
    m_services->unloadModuleLib(module);
    if (silent)
      return nullptr;
    throw;
  }
}

bool OdRxDynamicLinkerImpl::unloadModule(const OdString& moduleName) {
  OdMutexAutoLock lock(m_lock);
  const OdString key = normaliseName(moduleName).normalised;
  const auto found = m_modules.find(key);
  if (found == m_modules.end())
    return false;
  OdRxModule* module = found->second;
  // A name registered without a module has nothing to uninitialise, so dropping the entry is the
  // whole unload and no reactor is told.
  if (!module) {
    m_modules.erase(found);
    return true;
  }
  // Somebody still holds a counted pointer. The module stays registered and untouched, and the
  // caller may try again later.
  if (module->getReferenceCount() != 0)
    return false;
  // Removed before any callback runs: the lock is recursive, so a reactor or uninitApp could call
  // back in, and it must not find or unload this module a second time.
  m_modules.erase(found);

  // The key stands in for the name in the warning below if a reactor throws before the module has
  // been asked for its own name.
  OdString name = key;
  try {
    m_reactors.notify([&](OdRxDLinkerReactor* reactor) { reactor->moduleWillBeUnloaded(module); });
    name = module->moduleName();
    module->uninitApp();
    m_reactors.notify([&](OdRxDLinkerReactor* reactor) { reactor->moduleUnloaded(name); });
  } catch (const OdError& error) {
    // A failing uninitialisation does not keep the module: the host is warned and it goes.
    m_reactors.notify([&](OdRxDLinkerReactor* reactor) { reactor->moduleUnloadAborted(module); });
    const OdString description = error.description();
    m_services->warning(m_services->formatMessage(eErrorUnloadingModuleOdError, name, description));
  } catch (...) {
    m_reactors.notify([&](OdRxDLinkerReactor* reactor) { reactor->moduleUnloadAborted(module); });
    throw;
  }

  // The module's sysData decides who disposes of it: when set, the services that loaded it take it
  // back, otherwise the module deletes itself.
  if (module->sysData())
    m_services->unloadModuleLib(module);
  else
    module->deleteModule();
  return true;
}

// If "B.tx" holds the last reference to "A.tx" and releases it in uninitApp, the first pass skips
// A and unloads B, and the second unloads A. Returns true when no entry is left, false when
// referenced modules remain.
bool OdRxDynamicLinkerImpl::unloadUnreferenced() {
  OdMutexAutoLock lock(m_lock);
  // Unloading one module may release the last reference to another: start over after each.
  bool unloaded = true;
  while (unloaded) {
    unloaded = false;
    for (const auto& entry : m_modules) {
      // Copied because unloadModule erases the entry that owns the key. The erase also invalidates
      // the loop's iterator, hence the break after a success.
      const OdString name = entry.first;
      if (unloadModule(name)) {
        unloaded = true;
        break;
      }
    }
  }
  return m_modules.empty();
}

OdRxModulePtr OdRxDynamicLinkerImpl::loadApp(const OdString& appName, bool silent) {
  return loadModule(m_services->appModuleName(appName), silent);
}

OdInt32 OdRxDynamicLinkerImpl::numModules() const {
  OdMutexAutoLock lock(m_lock);
  // Names registered with a null module are counted too, matching the index range of moduleAt.
  return static_cast<OdInt32>(m_modules.size());
}

OdRxModulePtr OdRxDynamicLinkerImpl::getModule(const OdString& moduleName) const {
  OdMutexAutoLock lock(m_lock);
  // The name is looked up as given, ignoring case but without normalising: "foo.TX" finds
  // "Foo.tx", while "Foo" does not. Null means either an unknown name or one registered without a
  // module.
  const auto found = m_modules.find(moduleName);
  return found != m_modules.end() ? OdRxModulePtr(found->second) : OdRxModulePtr();
}

OdRxModulePtr OdRxDynamicLinkerImpl::moduleAt(OdInt32 index, OdString& moduleName) const {
  OdMutexAutoLock lock(m_lock);
  if (index < 0 || static_cast<std::size_t>(index) >= m_modules.size()) {
    moduleName.makeEmpty();
    return OdRxModulePtr();
  }
  // Indices follow the map's case-insensitive key order, so loading or unloading a module can
  // shift them. A valid index may still return null, with moduleName set to the key.
  const auto entry = std::next(m_modules.begin(), index);
  moduleName = entry->first;
  return OdRxModulePtr(entry->second);
}

} // namespace

OdRxDynamicLinkerPtr odrxCreateDynamicLinker(OdRxSystemServices* services) {
  if (!services)
    throw OdError(eInvalidInput);
  OdSmartPtr<OdRxDynamicLinkerImpl> linker = OdRxObjectImpl<OdRxDynamicLinkerImpl>::createObject();
  // The services must be in place before the linker is handed out, since loading and unloading go
  // through them.
  linker->init(services);
  return linker;
}

// Looks for the module by name first, then by entry point in the static table, and finally builds
// it from the entry point and adds it directly. The returned pointer is not counted; a caller that
// keeps it must add its own reference, as odrxAcquireHeldModule does.
OdRxModule* odrxLoadStaticModule(const OdString& moduleName, OdRxModuleEntryPoint entryPoint) {
  OdRxDynamicLinker* linker = odrxGetDynamicLinker();
  // Silent, because a miss here only moves on to the entry point.
  if (OdRxModulePtr module = linker->loadModule(moduleName, true))
    return module.get();
  if (!entryPoint)
    return nullptr;
  for (const OdRxStaticModuleEntry* entry = odrxStaticModuleTable(); entry && entry->name;
       ++entry) {
    // The table may list the module under another name than the one requested, so it is loaded by
    // the table's name. Errors are thrown from here on.
    if (entry->entryPoint == entryPoint)
      return linker->loadModule(OdString(entry->name), false).get();
  }
  return linker->addModule(entryPoint(moduleName), false);
}

void odrxAcquireHeldModule(OdRxModule*& held, const OdString& moduleName,
                           OdRxModuleEntryPoint entryPoint) {
  // The module is looked up only while held is null; later calls just add a reference. held is
  // assigned after the null check, so a failed load leaves it null and the next call tries again.
  if (!held) {
    OdRxModule* module = odrxLoadStaticModule(moduleName, entryPoint);
    if (!module)
      throw OdError(eNotInitializedYet);
    held = module;
  }
  held->addReference();
}

void odrxReleaseHeldModule(OdRxModule* held) {
  if (!held)
    throw OdError(eNotInitializedYet);
  // Gives back one reference taken by odrxAcquireHeldModule. It has to be dropped before the
  // unload, because unloadModule refuses a module whose count is not zero.
  held->releaseReference();
  if (held->getReferenceCount() == 0)
    odrxGetDynamicLinker()->unloadModule(held->moduleName());
}
