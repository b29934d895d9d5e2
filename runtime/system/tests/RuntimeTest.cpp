// Run-time start-up and shutdown: root classes, registry, nesting, locked modules, accessors.

#include "runtime/containers/RxDictionary.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/internal/EdCommandStackImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxClassSlot.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxOverrule.h"
#include "runtime/objects/RxProtocolReactor.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/EdCommandContext.h"
#include "runtime/system/EdCommandStack.h"
#include "runtime/system/EdSelectionSet.h"
#include "runtime/system/EdUserIO.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"
#include "runtime/system/RxModule.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdRxVariant.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <set>
#include <string>

namespace {

// One root class as the .def file lists it. `className` is the C++ name, used for traces and
// comparisons, while `name` is the one it is registered under; for a shared slot that comes from
// the slot and may differ.
struct RootRow {
  const char* className;
  int group;
  OdRxClass* (*descriptor)();
  const OdChar* name;
  const OdChar* parent;
};

// The three macros turn each registration line of the .def file into a row, so the table follows
// that file by itself. The u prefix carries over to the stringised name beside it, which makes the
// joined literal UTF-16.
const RootRow kRootRows[] = {
#define OD_RX_ROOT_CLASS(Group, ClassName, ParentClass)                                            \
  {#ClassName, Group, &ClassName::classDescriptor, u"" #ClassName, u"" #ParentClass},
#define OD_RX_ROOT_SLOT(Group, ClassName, SlotName, ParentClass)                                   \
  {#ClassName, Group, [] { return SlotName.descriptor(); }, u"" #ClassName, u"" #ParentClass},
#define OD_RX_ROOT_SHARED_SLOT(Group, ClassName, SlotName, ParentClass)                            \
  {#ClassName, Group, [] { return SlotName.descriptor(); }, SlotName.name(), u"" #ParentClass},
#include "runtime/objects/RxRootClasses.def"
};

// Passes only for an OdError with the code eNotInitializedYet. ADD_FAILURE records the failure
// without throwing, so the remaining checks still run.
void expectNotInitialized(const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
}

// Describes the stopped state in full: the listed accessors throw, as does a stop without a start,
// every root descriptor is null, and the last two queries give empty strings instead of throwing.
// The tests use it before a start, after the last stop and after a failed start.
void expectStopped() {
  const std::pair<const char*, std::function<void()>> accessors[] = {
      {"odrxGetDynamicLinker", [] { odrxGetDynamicLinker(); }},
      {"odrxGetSystemRegistry", [] { odrxGetSystemRegistry(); }},
      {"odrxGetServiceDictionary", [] { odrxGetServiceDictionary(); }},
      {"odrxGetSystemServices", [] { odrxGetSystemServices(); }},
      {"odrxGetClassDictionary", [] { odrxGetClassDictionary(); }},
      {"odedRegCmds", [] { odedRegCmds(); }},
      {"odrxStopRuntime", [] { odrxStopRuntime(); }},
  };
  for (const auto& [name, call] : accessors) {
    SCOPED_TRACE(name);
    expectNotInitialized(call);
  }
  for (const RootRow& row : kRootRows) {
    SCOPED_TRACE(row.className);
    EXPECT_EQ(row.descriptor(), nullptr);
  }
  EXPECT_TRUE(odrxFontServicesKey().isEmpty());
  EXPECT_TRUE(odrxLoadedModuleNames().isEmpty());
}

TEST(Runtime, StartFillsRegistryAndDictionaries) {
  const OdTestStartedRuntime runtime;
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  // Fewer than the 96 root classes, because those of group 1 get no entry in this dictionary.
  EXPECT_EQ(classes->entryCount(), 89u);
  EXPECT_TRUE(classes->hasKey(u"OdEdCommandContext"));
  // The database layer registers the input trackers and the units formatter.
  EXPECT_FALSE(classes->hasKey(u"OdEdInputTracker"));
  EXPECT_FALSE(classes->hasKey(u"OdUnitsFormatter"));
  EXPECT_TRUE(classes->hasKey(u"OdFontServices"));
  EXPECT_TRUE(classes->hasKey(u"AcGiDrawable"));
  EXPECT_FALSE(classes->hasKey(u"OdGiDrawable"));
  EXPECT_FALSE(classes->hasKey(u"OdRxClass"));
  EXPECT_FALSE(classes->hasKey(u"OdRxDictionary"));

  OdRxDictionary* registry = odrxGetSystemRegistry();
  EXPECT_EQ(registry->entryCount(), 3u);
  // The registry entry and the accessor must lead to the same dictionary object.
  EXPECT_EQ(registry->getByKey(u"classdictionary").get(), classes.get());
  EXPECT_TRUE(registry->hasKey(u"ServiceDictionary"));
  EXPECT_FALSE(odedRegCmds().isNull());
  EXPECT_TRUE(odrxGetServiceDictionary()->hasKey(u"ProtocolReactorManager"));

  EXPECT_EQ(odrxGetSystemServices(), &OdTestServicesScope::services());
  EXPECT_EQ(odrxSystemServices(), &OdTestServicesScope::services());
  EXPECT_EQ(odrxFontServicesKey(), OdString(u"OdDbFontServices"));
}

TEST(Runtime, RootClassesHaveTheirNamesParentsAndGroups) {
  // Adding or removing a root class in the .def file changes this number, and also the 89 expected
  // in several tests when the class is not in group 1.
  ASSERT_EQ(std::size(kRootRows), 96u);
  const OdTestStartedRuntime runtime;
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  for (const RootRow& row : kRootRows) {
    SCOPED_TRACE(row.className);
    OdRxClass* descriptor = row.descriptor();
    // An ASSERT, since the lines below dereference the pointer; the parent is guarded in the same
    // way.
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->name(), OdString(row.name));
    ASSERT_NE(descriptor->parentClass(), nullptr);
    EXPECT_EQ(descriptor->parentClass()->name(), OdString(row.parent));
    // Root classes belong to the run time itself, not to a loaded module.
    EXPECT_EQ(descriptor->owningModule(), nullptr);
    // The classes of group 1 are registered before the class dictionary exists.
    EXPECT_EQ(classes->getByKey(row.name).get(), row.group == 1 ? nullptr : descriptor);

    const std::string className = row.className;
    // Only these three can create instances right after the start; for the other rows
    // createInstance must give null.
    const bool creatable = className == "OdRxDictionary" || className == "OdEdCommandStack" ||
                           className == "OdRxVariant";
    EXPECT_EQ(descriptor->createInstance().isNull(), !creatable);
  }
}

TEST(Runtime, StopOrderListsEveryRootClassOnce) {
  // A multiset keeps repeats, so a class stopped twice shows up as a difference just as a
  // forgotten one does. A plain set would hide the repeat.
  std::multiset<std::string> stopped;
#define OD_RX_ROOT_STOP(Phase, ClassName) stopped.insert(#ClassName);
#include "runtime/objects/RxRootClasses.def"
  std::multiset<std::string> registered;
  for (const RootRow& row : kRootRows)
    registered.insert(row.className);
  EXPECT_EQ(stopped, registered);
}

TEST(Runtime, NestedStartsAreCounted) {
  const OdTestServicesScope services;
  expectStopped();
  // The result is true only for the start that really brings the run time up; the nested one
  // returns false and is merely counted.
  ASSERT_TRUE(odrxStartRuntime(&OdTestServicesScope::services()));
  EXPECT_FALSE(odrxStartRuntime(&OdTestServicesScope::services()));
  // The first of two stops only takes back the nested start, so the dictionary must still be
  // complete after it.
  odrxStopRuntime();
  EXPECT_EQ(odrxGetClassDictionary()->entryCount(), 89u);
  odrxStopRuntime();
  expectStopped();
  // The services belong to the scope object and stay set after a stop, although
  // odrxGetSystemServices() throws by then.
  EXPECT_EQ(odrxSystemServices(), &OdTestServicesScope::services());

  // A new start after a full stop must reach the same 89 entries, which shows that no registration
  // was left behind.
  ASSERT_TRUE(odrxStartRuntime(&OdTestServicesScope::services()));
  EXPECT_EQ(odrxGetClassDictionary()->entryCount(), 89u);
  odrxStopRuntime();
  expectStopped();
}

// Holds a reference to itself from its initialisation on, as a module that stays in use does.
class SelfLockingModule : public OdRxModule {
public:
  // The added reference has no counterpart in uninitApp, so the module stays locked until the test
  // releases it by hand.
  void initApp() override { addReference(); }
  void uninitApp() override {}
};

// The row of null pointers ends the table.
const OdRxStaticModuleEntry kLockingModules[] = {
    {u"GripPoints", &OdRxStaticModule<SelfLockingModule>::createModule},
    {nullptr, nullptr},
};

TEST(Runtime, LockedModuleMakesStopFailUntilReleased) {
  const OdTestServicesScope services;
  odrxSetStaticModuleTable(kLockingModules);
  ASSERT_TRUE(odrxStartRuntime(&OdTestServicesScope::services()));
  // The returned pointer is a temporary that is gone after this statement, so the module's
  // reference to itself is what blocks the stop.
  ASSERT_FALSE(odrxGetDynamicLinker()->loadModule(u"GripPoints", false).isNull());

  try {
    odrxStopRuntime();
    ADD_FAILURE() << "the stop ignored a locked module";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
    // The message gives the module's file name with its .tx ending, although it was loaded as
    // plain "GripPoints".
    EXPECT_EQ(error.description(),
              OdString(u"Can't unload locked modules\nLocked modules:\nGripPoints.tx\n"));
  }
  // A refused stop must leave the run time fully running, so that it can be tried again.
  EXPECT_EQ(odrxGetClassDictionary()->entryCount(), 89u);

  // Gives back the reference taken in initApp; the stop that follows can then unload the module.
  odrxGetDynamicLinker()->getModule(u"GripPoints.tx")->releaseReference();
  odrxStopRuntime();
  // The table setting outlives the run time, so it is cleared to keep this module out of later
  // tests.
  odrxSetStaticModuleTable(nullptr);
  expectStopped();
}

TEST(Runtime, FailedStartLeavesTheRunTimeStopped) {
  const OdTestServicesScope services;
  // Occupies one root class in advance, so the start fails when it comes to register the same
  // class.
  odrxFontServicesClass.rxInit();
  try {
    odrxStartRuntime(&OdTestServicesScope::services());
    ADD_FAILURE() << "a class registered twice went unnoticed";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
  // The failed start undoes its own work but not this earlier registration. Without this call
  // expectStopped would find a descriptor that is not null.
  odrxFontServicesClass.rxUninit();
  expectStopped();
  EXPECT_EQ(odrxSystemServices(), &OdTestServicesScope::services());

  // True means that the failed start was not counted; otherwise this one would pass for a nested
  // start.
  ASSERT_TRUE(odrxStartRuntime(&OdTestServicesScope::services()));
  odrxStopRuntime();
}

// A class of a later subsystem answering the run time's descriptor.
class OdGsModel : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsModel);
};

// The class gets the slot's descriptor and not a new one, so it is registered and unregistered
// together with the run time.
OD_RX_DEFINE_SLOT_CLASS(OdGsModel, OdRxObject, odrxGsModelClass)

OdRxObjectPtr newStandIn() {
  // The test sets this for another class and only asks for an object that is not null, so any
  // object will do.
  return OdRxObjectImpl<OdGsModel, OdRxObject>::createObject();
}

TEST(Runtime, LaterSubsystemsShareTheRunTimesDescriptors) {
  {
    const OdTestStartedRuntime runtime;
    OdRxClass* descriptor = OdGsModel::classDescriptor();
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(odrxGetClassDictionary()->getByKey(u"OdGsModel").get(), descriptor);
    // The start has already registered the slot, so the library's own registration must be
    // refused.
    EXPECT_THROW(OdGsModel::rxInit(), OdError);

    OdStaticRxObject<OdGsModel> model;
    EXPECT_EQ(model.getRxClass(), descriptor);
    EXPECT_EQ(OdGsModel::cast(&model).get(), &model);
    // Null although the class is registered: its descriptor has no pseudo-constructor.
    EXPECT_TRUE(OdGsModel::createObject().isNull());

    // A creatable class gets its pseudo-constructor when its library comes.
    OdRxClass* variant = odrxGiVariantClass.descriptor();
    EXPECT_TRUE(variant->createInstance().isNull());
    // The function is stored in the run time's own descriptor, so creation by class name finds it
    // too.
    variant->setPseudoConstructor(&newStandIn);
    EXPECT_FALSE(odrxCreateObjectByClassName(u"OdGiVariant").isNull());
  }
  // The scope above has ended and stopped the run time, which empties the slot behind the class.
  EXPECT_EQ(OdGsModel::classDescriptor(), nullptr);
  const OdTestStartedRuntime again;
  // The pseudo-constructor went away with the first run's registration, so a library has to set it
  // again after each new start.
  EXPECT_TRUE(odrxCreateObjectByClassName(u"OdGiVariant").isNull());
}

} // namespace
