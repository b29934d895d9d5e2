// Hot paths of the database core that later work leans on: dictionary look-up and insertion,
// finding objects by handle and filling the handle map.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdString.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The run time started with the classes a database, its dictionaries and their xrecords need.
class DatabaseScope {
public:
  // Only the run time starts in the initialiser list; the classes registered in the body need it
  // running, and the database comes last because it needs them all.
  DatabaseScope() : m_started(&m_services) {
    OdDbDictionary::rxInit();
    OdDbDictionaryIterator::registerClass();
    m_xrecordClass = odTestRegisterCoreClass(u"OdDbXrecord", OdDbObject::classDescriptor(),
                                             &OdDbXrecord::pseudoConstructor);
    OdDbXrecord::setClassDescriptor(m_xrecordClass);
    m_database = OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach);
  }
  ~DatabaseScope() {
    // The database has to go first, while the classes of its objects are still registered. The
    // rest undoes the constructor's body in reverse.
    m_database.release();
    OdDbXrecord::setClassDescriptor(nullptr);
    odrxUnregisterClass(m_xrecordClass);
    OdDbDictionaryIterator::unregisterClass();
    OdDbDictionary::rxUninit();
  }
  DatabaseScope(const DatabaseScope&) = delete;
  DatabaseScope& operator=(const DatabaseScope&) = delete;

  OdDbDatabase* database() const { return m_database.get(); }

private:
  // Being a member, this stops the run time after the destructor's body and after m_classes is
  // gone, and also when the constructor's body throws.
  struct Started {
    explicit Started(OdRxSystemServices* services) { odrxStartRuntime(services); }
    ~Started() { odrxStopRuntime(); }
  };
  OdStaticRxObject<ExSystemServices> m_services;
  // Members are built in the order of declaration and destroyed in reverse, so the services must
  // stay above this line and the class scope below it.
  Started m_started;
  OdTestDatabaseClassesScope m_classes;
  OdRxClass* m_xrecordClass = nullptr;
  OdDbDatabasePtr m_database;
};

// Gives distinct names in scrambled order, so insertion does not follow the sort order. As 7919 is
// prime, the remainders are a permutation of 0 to count - 1 unless count is a multiple of it: for
// 5000 they begin 0, 2919, 838. The product fits a 32-bit int up to an i of about 271000.
std::vector<OdString> keys(int count) {
  std::vector<OdString> result;
  for (int i = 0; i < count; ++i)
    result.push_back(OdString().format(u"KEY_%d", (i * 7919) % count));
  return result;
}

// A resident dictionary holding one xrecord under each name.
OdDbDictionaryPtr filledDictionary(OdDbDatabase* database, const std::vector<OdString>& names) {
  OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  database->addObject(dictionary);
  for (const OdString& name : names)
    dictionary->setEntry(name, OdDbXrecord::createObject());
  return dictionary;
}

void dictionaryLookUp(benchmark::State& state) {
  const DatabaseScope scope;
  const std::vector<OdString> names = keys(static_cast<int>(state.range(0)));
  const OdDbDictionaryPtr dictionary = filledDictionary(scope.database(), names);
  for (auto _ : state) {
    // One iteration looks up every name, hence iterations times names as the item count.
    // DoNotOptimize keeps the compiler from dropping the unused ids.
    for (const OdString& name : names)
      benchmark::DoNotOptimize(dictionary->getEntryId(name));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(dictionaryLookUp)->Arg(5000);

// Look-ups between insertions: a dictionary that sorted on every look-up would show here.
void dictionaryInsertAndLookUp(benchmark::State& state) {
  const DatabaseScope scope;
  const std::vector<OdString> names = keys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
    scope.database()->addObject(dictionary);
    for (const OdString& name : names) {
      dictionary->setEntry(name, OdDbXrecord::createObject());
      // The looked-up name is the first one inserted, so it is present from the first round on.
      benchmark::DoNotOptimize(dictionary->getEntryId(names.front()));
    }
    // Clean-up stays out of the measured time; creating the dictionary and adding it to the
    // database stay in.
    state.PauseTiming();
    dictionary->erase();
    dictionary.release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(dictionaryInsertAndLookUp)->Arg(1000);

void handleLookUp(benchmark::State& state) {
  const DatabaseScope scope;
  // The handles are copied out beforehand, so that the loop measures just the way from handle to
  // id.
  std::vector<OdDbHandle> handles;
  for (int i = 0; i < state.range(0); ++i)
    handles.push_back(scope.database()->addObject(OdDbXrecord::createObject()).getHandle());
  for (auto _ : state) {
    for (const OdDbHandle& handle : handles)
      benchmark::DoNotOptimize(scope.database()->getObjectIdByHandle(handle));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(handleLookUp)->Arg(10000);

// The handle map filled in the order a DXF file gives the handles (the blocks' handles, spread
// over the range, before the entities that fill the gaps between them), then walked once.
void handleMapFillAndWalk(benchmark::State& state) {
  // With a count of 100000 the first loop gives 1, 21, 41 up to 99981, which is 5000 handles, and
  // the second the other 95000, so each handle occurs once.
  std::vector<OdUInt64> handles;
  const auto count = static_cast<OdUInt64>(state.range(0));
  for (OdUInt64 handle = 1; handle <= count; handle += 20)
    handles.push_back(handle);
  for (OdUInt64 handle = 1; handle <= count; ++handle)
    if (handle % 20 != 1)
      handles.push_back(handle);
  for (auto _ : state) {
    OdDbStubExtFactory* factory = oddbCreateStubFactory();
    OdDbHandleTree map(factory);
    // Drops the local reference before the fill; from here on the map has to keep the factory
    // alive.
    factory->release();
    for (OdUInt64 handle : handles)
      map.addStub(nullptr, handle);
    OdUInt64 walked = 0;
    for (OdDbHandleTreeIterator it(map); !it.done(); it.next())
      ++walked;
    benchmark::DoNotOptimize(walked);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(handleMapFillAndWalk)->Arg(100000);

} // namespace
