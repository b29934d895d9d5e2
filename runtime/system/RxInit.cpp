/*
 * Starts and stops the run time, whose state hangs on one linker pointer: the linker's reference
 * count is the number of uses, and a null pointer means stopped. The first start installs the
 * host's services, registers the root classes in four groups and fills the system registry between
 * them. A guard object undoes this work when a step throws. The last stop unloads the modules,
 * unregisters the classes in five phases and puts the earlier services back. The registry and
 * services accessors go through the linker, so they throw outside a started run time.
 */
#include "runtime/system/RxInit.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/internal/EdCommandStackImpl.h"
#include "runtime/internal/RxInit.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassImpl.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxOverrule.h"
#include "runtime/objects/RxProtocolReactor.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/EdCommandContext.h"
#include "runtime/system/EdCommandStack.h"
#include "runtime/system/EdInputTracker.h"
#include "runtime/system/EdSelectionSet.h"
#include "runtime/system/EdUserIO.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdRxVariant.h"

#include <atomic>
#include <iterator>
#include <optional>

// The descriptor of each root class by class name: the parents of the slots.
// (Each function is named after its class, hence the qualified ::OdRxClass.)
namespace descriptorOf {
namespace {
::OdRxClass* OdRxObject() {
  // Written by hand because OdRxObject has no row in the .def file: a row would make the macros
  // below define this function a second time. Rows can still name it as their parent.
  return ::OdRxObject::classDescriptor();
}
#define OD_RX_ROOT_CLASS(Group, ClassName, ParentClass)                                            \
  [[maybe_unused]] ::OdRxClass* ClassName() {                                                      \
    return ::ClassName::classDescriptor();                                                         \
  }
#define OD_RX_ROOT_SLOT(Group, ClassName, SlotName, ParentClass)                                   \
  [[maybe_unused]] ::OdRxClass* ClassName() {                                                      \
    return SlotName.descriptor();                                                                  \
  }
#define OD_RX_ROOT_SHARED_SLOT(Group, ClassName, SlotName, ParentClass)                            \
  [[maybe_unused]] ::OdRxClass* ClassName() {                                                      \
    return SlotName.descriptor();                                                                  \
  }
#include "runtime/objects/RxRootClasses.def"
} // namespace
} // namespace descriptorOf

// Only OD_RX_ROOT_SLOT rows get their slot object here; the slots of shared rows must be defined
// elsewhere. The slot keeps the address of the parent's function, not the descriptor itself, so it
// can be constant-initialised before any class is registered.
#define OD_RX_ROOT_SLOT(Group, ClassName, SlotName, ParentClass)                                   \
  constinit OdRxClassSlot SlotName(u"" #ClassName, &descriptorOf::ParentClass);
#include "runtime/objects/RxRootClasses.def"

namespace {

// The unregistration of each root class by class name, for the rows and the shutdown order.
namespace unregister {
// Plain functions named after the class let the stop order refer to a class by its name alone,
// without knowing whether a static member or a slot does the work.
#define OD_RX_ROOT_CLASS(Group, ClassName, ParentClass)                                            \
  void ClassName() {                                                                               \
    ::ClassName::rxUninit();                                                                       \
  }
#define OD_RX_ROOT_SLOT(Group, ClassName, SlotName, ParentClass)                                   \
  void ClassName() {                                                                               \
    SlotName.rxUninit();                                                                           \
  }
#define OD_RX_ROOT_SHARED_SLOT(Group, ClassName, SlotName, ParentClass)                            \
  void ClassName() {                                                                               \
    SlotName.rxUninit();                                                                           \
  }
#include "runtime/objects/RxRootClasses.def"
} // namespace unregister

struct RootClassRow {
  int group;
  void (*registerClass)();
  void (*unregisterClass)();
};

// The rows stand in the order of the .def file. The lambdas capture nothing, so they convert to
// plain function pointers and the table stays constexpr.
constexpr RootClassRow kRootClasses[] = {
#define OD_RX_ROOT_CLASS(Group, ClassName, ParentClass)                                            \
  {Group, &::ClassName::rxInit, &unregister::ClassName},
#define OD_RX_ROOT_SLOT(Group, ClassName, SlotName, ParentClass)                                   \
  {Group, [] { SlotName.rxInit(); }, &unregister::ClassName},
#define OD_RX_ROOT_SHARED_SLOT(Group, ClassName, SlotName, ParentClass)                            \
  {Group, [] { SlotName.rxInit(); }, &unregister::ClassName},
#include "runtime/objects/RxRootClasses.def"
};
constexpr int kRootClassCount = static_cast<int>(std::size(kRootClasses));

struct RootClassStop {
  int phase;
  void (*unregisterClass)();
};

constexpr RootClassStop kStopOrder[] = {
#define OD_RX_ROOT_STOP(Phase, ClassName) {Phase, &unregister::ClassName},
#include "runtime/objects/RxRootClasses.def"
};
// A class added to the rows but not to the stop order, or the other way round, stops the build
// here; only the two counts are compared, not the names.
static_assert(std::size(kStopOrder) == std::size(kRootClasses));

// The dynamic linker: the root of the started run time. Its reference count is the use count.
constinit std::atomic<OdRxDynamicLinker*> g_linker{nullptr};

// The system services installed before the start, put back by the last stop.
constinit OdRxSystemServices* g_servicesBeforeStart = nullptr;

// The string is constructed on the first call, so it needs no initialisation at program start.
OdString& fontServicesKeyString() {
  static OdString key;
  return key;
}

OdRxDynamicLinker* requireLinker() {
  OdRxDynamicLinker* linker = g_linker.load();
  if (!linker)
    throw OdError(eNotInitializedYet);
  return linker;
}

constexpr const OdChar* kClassDictionaryKey = u"ClassDictionary";
constexpr const OdChar* kServiceDictionaryKey = u"ServiceDictionary";
constexpr const OdChar* kCommandStackKey = u"ODRX_REGISTERED_COMMANDS";
constexpr const OdChar* kProtocolReactorManagerKey = u"ProtocolReactorManager";

// Undoes a start-up that failed half-way: the classes it registered go in reverse order, those
// of group 1 after the linker; nothing here may throw over the start-up's own error.
class StartupRollback {
public:
  // Called after registerClass has returned, so a class whose registration threw is not counted.
  // The value is one past the row: after row 4 it is 5, and the rollback loops begin at row 4
  // again.
  void registered(int row) { m_registered = row + 1; }
  void dismiss() { m_active = false; }

  // Runs on every way out of the start-up but acts only while the guard is active. The classes
  // outside group 1 go while the linker still exists, then the linker, then group 1, which was
  // registered before the linker was created.
  ~StartupRollback() {
    if (!m_active)
      return;
    for (int row = m_registered - 1; row >= 0; --row) {
      if (kRootClasses[row].group != 1)
        quietly(kRootClasses[row].unregisterClass);
    }
    odrxSetClassDictionary(nullptr);
    // The linker is null when group 1 itself failed. The exchange clears the global pointer before
    // the reference is dropped, so nothing can reach a linker that is being destroyed.
    if (OdRxDynamicLinker* linker = g_linker.exchange(nullptr))
      linker->releaseReference();
    for (int row = m_registered - 1; row >= 0; --row) {
      if (kRootClasses[row].group == 1)
        quietly(kRootClasses[row].unregisterClass);
    }
    fontServicesKeyString().makeEmpty();
    odrxUninitCodePages();
    odrxSetSystemServices(g_servicesBeforeStart);
  }

private:
  static void quietly(void (*step)()) {
    try {
      step();
    } catch (...) {
    }
  }

  int m_registered = 0;
  bool m_active = true;
};

void registerGroup(int group, StartupRollback& rollback) {
  // Goes through the whole table for each group, so within a group the classes are registered in
  // row order. An exception from registerClass leaves the loop and reaches the caller's rollback.
  for (int row = 0; row < kRootClassCount; ++row) {
    if (kRootClasses[row].group != group)
      continue;
    kRootClasses[row].registerClass();
    rollback.registered(row);
  }
}

// Runs every shutdown step even when one fails, and keeps the first failure to report at the
// end: a shutdown that stopped half-way would leave a run time that can neither start nor stop.
class ShutdownSteps {
public:
  template <class Step>
  void run(Step step) {
    try {
      step();
    } catch (const OdError& error) {
      // Later failures are dropped, since they may only follow from the first one.
      if (!m_failure)
        m_failure = error;
    }
  }
  void unregisterPhase(int phase) {
    // Classes of one phase go in the order of the stop list, each as a step of its own, so an
    // OdError from one does not keep the next from being unregistered.
    for (const RootClassStop& stop : kStopOrder) {
      if (stop.phase == phase)
        run(stop.unregisterClass);
    }
  }
  void reportFailure() const {
    if (m_failure)
      throw *m_failure;
  }

private:
  std::optional<OdError> m_failure;
};

// Overrule chains hold nodes of overrules that go with their modules.
void freeOverruleChains(OdRxDictionary* classDictionary) {
  for (OdRxDictionaryIteratorPtr it = classDictionary->newIterator(kOdRxDictIdOrder); !it->isDone();
       it->advance()) {
    // Entries that are not OdRxBaseClassImpl objects give null here and are passed over.
    if (auto* descriptor = dynamic_cast<OdRxBaseClassImpl*>(it->object().get()))
      descriptor->freeOverruleChains();
  }
}

} // namespace

bool odrxStartRuntime(OdRxSystemServices* services) {
  // A nested start only adds a use: its services argument is ignored, even when null, and the
  // services of the first start stay in place.
  if (OdRxDynamicLinker* linker = g_linker.load()) {
    linker->addReference();
    return false;
  }
  if (!services)
    throw OdError(eInvalidInput);

  // Error texts are formatted by the services from here on.
  g_servicesBeforeStart = odrxSystemServices();
  odrxSetSystemServices(services);
  // Declared after the services are exchanged, because its destructor puts back what
  // g_servicesBeforeStart holds. From here on an exception undoes the start-up.
  StartupRollback rollback;

  odrxInitCodePages();
  // Numbers are converted by the C++ library's exact conversions: no table to check here.
  odrxSetClassDictionary(nullptr);
  fontServicesKeyString() = u"OdDbFontServices";

  registerGroup(1, rollback);
  // detach hands the linker's first reference from the smart pointer to g_linker, which makes the
  // use count 1. This must come before the next line, because odrxGetSystemRegistry throws while
  // g_linker is null.
  g_linker.store(odrxCreateDynamicLinker(services).detach());

  OdRxDictionary* registry = odrxGetSystemRegistry();
  const OdRxDictionaryPtr classDictionary = odrxCreateSyncDictionary();
  // The engine's own classes, registered at its start, fit without growing the dictionary.
  classDictionary->reserveHint(1024);
  registry->putByKey(kClassDictionaryKey, classDictionary.get());
  registry->putByKey(kServiceDictionaryKey, odrxCreateSyncDictionary().get());
  // Both dictionaries are in the registry by now. Group 2 is registered with the class dictionary
  // in place, while group 1 was registered with none.
  odrxSetClassDictionary(classDictionary.get());

  registerGroup(2, rollback);
  registry->putByKey(kCommandStackKey, OdEdCommandStack::createObject().get());

  registerGroup(3, rollback);
  odrxGetServiceDictionary()->putByKey(kProtocolReactorManagerKey,
                                       odrxCreateProtocolReactorManagerFactory().get());

  registerGroup(4, rollback);
  // Nothing after this line may fail: the guard no longer undoes anything.
  rollback.dismiss();
  return true;
}

void odrxStopRuntime() {
  OdRxDynamicLinker* linker = requireLinker();
  // After two starts the count is 2: the first stop takes it to 1 and returns here, and the second
  // finds 1 and shuts the run time down.
  if (linker->getReferenceCount() != 1) {
    linker->releaseReference();
    return;
  }

  // The nodes belong to overrules that live in modules, so the chains are freed before the
  // unloading below deletes those modules.
  freeOverruleChains(odrxGetClassDictionary().get());
  // A locked module ends the stop before any root class is unregistered or the linker released.
  // The use count is still 1, so the stop can be called again once the module is free.
  if (!linker->unloadUnreferenced()) {
    OdString text(u"Can't unload locked modules\n");
    const OdString lockedModules = odrxLoadedModuleNames();
    if (!lockedModules.isEmpty()) {
      text += u"Locked modules:\n";
      text += lockedModules;
    }
    throw OdError(text);
  }

  // An uncounted pointer is enough, as the linker keeps the registry until its release below.
  OdRxDictionary* registry = linker->sysRegistry().get();
  ShutdownSteps steps;
  steps.unregisterPhase(1);
  // Looks the dictionary up through the linker and the registry, so it has to run before the
  // service dictionary is removed and g_linker is cleared.
  steps.run([] { odrxGetServiceDictionary()->removeByKey(kProtocolReactorManagerKey); });
  steps.unregisterPhase(2);
  steps.run([&] { registry->removeByKey(kCommandStackKey); });
  steps.unregisterPhase(3);
  steps.unregisterPhase(4);

  odrxSetClassDictionary(nullptr);
  steps.run([&] {
    registry->removeByKey(kServiceDictionaryKey);
    registry->removeByKey(kClassDictionaryKey);
  });
  // Cleared before the release, so that the accessors throw from here on instead of reaching a
  // linker that is going away.
  g_linker.store(nullptr);
  linker->releaseReference();
  // These classes outlast the linker, like those of group 1 in the rollback.
  steps.unregisterPhase(5);

  fontServicesKeyString().makeEmpty();
  odrxUninitCodePages();
  odrxSetSystemServices(g_servicesBeforeStart);
  g_servicesBeforeStart = nullptr;
  // Thrown last, when the services are back and the linker is gone: the caller gets the error, yet
  // the run time is stopped and can be started again.
  steps.reportFailure();
}

OdRxDynamicLinker* odrxGetDynamicLinker() {
  return requireLinker();
}

OdRxDictionary* odrxGetSystemRegistry() {
  return requireLinker()->sysRegistry().get();
}

OdRxDictionaryPtr odrxGetServiceDictionary() {
  return OdRxDictionary::cast(odrxGetSystemRegistry()->getByKey(kServiceDictionaryKey).get());
}

OdRxSystemServices* odrxGetSystemServices() {
  return requireLinker()->sysServices().get();
}

OdRxSystemServices* odrxGetSystemServicesThunk() {
  return odrxGetSystemServices();
}

const OdString& odrxFontServicesKey() {
  return fontServicesKeyString();
}

OdString odrxLoadedModuleNames() {
  OdString names;
  // Reads the pointer directly instead of through requireLinker, because a stopped run time
  // answers an empty string here and does not throw.
  OdRxDynamicLinker* linker = g_linker.load();
  if (!linker)
    return names;
  const OdInt32 count = linker->numModules();
  for (OdInt32 index = 0; index < count; ++index) {
    OdString name;
    // Only the name is wanted, so the returned module pointer is dropped. Two modules a.tx and
    // b.tx give "a.tx\nb.tx\n".
    linker->moduleAt(index, name);
    names += name;
    names += u'\n';
  }
  return names;
}
