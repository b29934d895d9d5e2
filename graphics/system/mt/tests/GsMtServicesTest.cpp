/*
 * Tests how the multithreading services are handed out. Without a thread pool service the create
 * call leaves the pointer null and neither event exists. With one, a services object reports the
 * pool's thread count, and the two events appear with the first object and stay the same for the
 * next. The last test swaps the global module table to show that a module of another kind is
 * refused with an error.
 */
#include "graphics/system/mt/OdGsMtServices.h"
#include "graphics/system/mt/tests/GsMtFixture.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <gtest/gtest.h>

namespace {

class GsMtServices : public GsMtFixture {};

class GsMtServicesWithoutPool : public GsMtFixture {
protected:
  GsMtServicesWithoutPool() : GsMtFixture(false) {}
};

TEST_F(GsMtServicesWithoutPool, NoServiceGivesNoServicesObject) {
  EXPECT_EQ(odgsThreadPoolService(), nullptr);
  OdGsMtServicesPtr services;
  odgsCreateMtServices(services);
  EXPECT_TRUE(services.isNull());
  EXPECT_EQ(odgsMtAllDoneEvent(), nullptr);
  EXPECT_EQ(odgsMtCallDoneEvent(), nullptr);
}

TEST_F(GsMtServices, ModuleStartTakesThePoolAndTheEventsAreMadeOnceAndShared) {
  // The plain create call below reports the first number, 4, and the call that passes true reports
  // the second, 2.
  TestThreadPoolCounts counts(4, 2);
  ASSERT_NE(odgsThreadPoolService(), nullptr);
  EXPECT_EQ(odgsMtAllDoneEvent(), nullptr); // until a device asks
  OdGsMtServicesPtr first;
  odgsCreateMtServices(first);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first->threadCount(), 4);
  EXPECT_EQ(first->threadPool(), odgsThreadPoolService());
  OdRxPoolEvent* allDone = odgsMtAllDoneEvent();
  OdRxPoolEvent* callDone = odgsMtCallDoneEvent();
  ASSERT_NE(allDone, nullptr);
  ASSERT_NE(callDone, nullptr);
  EXPECT_NE(allDone, callDone);

  OdGsMtServicesPtr bounded;
  odgsCreateMtServices(bounded, true);
  EXPECT_EQ(bounded->threadCount(), 2);
  EXPECT_EQ(odgsMtAllDoneEvent(), allDone);
  EXPECT_EQ(odgsMtCallDoneEvent(), callDone);

  // Releasing clears the global service and the events, so the create call at the end resets even
  // a pointer that still held an object.
  odgsReleaseThreadPoolService();
  EXPECT_EQ(odgsThreadPoolService(), nullptr);
  EXPECT_EQ(odgsMtAllDoneEvent(), nullptr);
  // A services object keeps its own reference to the service.
  EXPECT_NE(first->threadPool(), nullptr);
  odgsCreateMtServices(first);
  EXPECT_TRUE(first.isNull());
}

// A "ThreadPool" module that offers no thread-pool service.
class NotAPool : public OdRxModule {
public:
  void initApp() override {}
  void uninitApp() override {}
};
OdRxModule* createNotAPool(const OdString& name) {
  return OdRxStaticModule<NotAPool>::createModule(name);
}
// The pair of nulls closes the table, which is passed on without a length.
const OdRxStaticModuleEntry kNotAPoolModules[] = {{u"ThreadPool", &createNotAPool},
                                                  {nullptr, nullptr}};

TEST_F(GsMtServicesWithoutPool, AThreadPoolModuleOfAnotherKindIsRefused) {
  const OdRxStaticModuleEntry* previous = odrxStaticModuleTable();
  odrxSetStaticModuleTable(kNotAPoolModules);
  try {
    odgsLoadThreadPoolService();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  // The table is global, so the previous one has to be back before another test loads modules.
  odrxSetStaticModuleTable(previous);
  EXPECT_EQ(odgsThreadPoolService(), nullptr);
}

} // namespace
