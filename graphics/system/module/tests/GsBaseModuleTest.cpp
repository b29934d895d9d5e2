/*
 * Checks that devices and views end up bound to the fixture's module and that reactors hear of
 * creation, destruction and unloading in order. Logging reactors append to one shared log, and the
 * test compares the whole log, so a missing, repeated or extra notification shows up. One reactor
 * removes another from inside a notification to exercise a list that changes during the walk.
 */
#include "graphics/system/module/OdGsBaseModule.h"

#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GsBaseModule = OdTestGsFixture;

// Logs the notifications; removes a reactor of the module when told to.
class LoggingReactor : public OdGsModuleReactor {
public:
  void onViewCreated(OdGsView*) override {
    m_log->push_back(m_name + " created");
    if (m_removeOnCreate)
      m_module->removeReactor(m_removeOnCreate);
  }
  void onViewDestroying(OdGsView*) override { m_log->push_back(m_name + " destroying"); }
  void onModuleUnloading(OdGsModule*) override { m_log->push_back(m_name + " unloading"); }

  std::string m_name;
  std::vector<std::string>* m_log = nullptr;
  OdGsModule* m_module = nullptr;
  OdGsModuleReactor* m_removeOnCreate = nullptr;
};

TEST_F(GsBaseModule, DevicesAndViewsAreBoundToTheModule) {
  EXPECT_EQ(m_device->module(), m_module.get());
  // The fixture's bitmap hook supplies no device, and the null comes back without an error.
  EXPECT_TRUE(m_module->createBitmapDevice().isNull());
  OdGsViewImplPtr view = OdGsViewImpl::cast(m_device->createView().get());
  EXPECT_EQ(view->module(), m_module.get());
  EXPECT_FALSE(OdGsModule::cast(m_module.get()).isNull());
  EXPECT_EQ(m_module->getRxClass()->name(), OdString(u"OdGsBaseModule"));
  EXPECT_EQ(m_device->getRxClass()->name(), OdString(u"OdGsBaseVectorizeDevice"));
  EXPECT_EQ(view->getRxClass()->name(), OdString(u"OdGsViewImpl"));
}

TEST_F(GsBaseModule, ReactorsHearOfViewsAndUnloading) {
  std::vector<std::string> log;
  OdStaticRxObject<LoggingReactor> first;
  OdStaticRxObject<LoggingReactor> second;
  first.m_name = "first";
  second.m_name = "second";
  for (LoggingReactor* reactor : {&first, &second}) {
    reactor->m_log = &log;
    reactor->m_module = m_module.get();
  }
  m_module->addReactor(&first);
  // Adding the same reactor again must not make a second entry, or "first created" would be logged
  // twice.
  m_module->addReactor(&first);
  m_module->addReactor(&second);
  // The first removes the second during the walk: the second is skipped.
  first.m_removeOnCreate = &second;
  OdGsViewPtr view = m_device->createView();
  EXPECT_EQ(log, (std::vector<std::string>{"first created"}));
  // Dropping the view brings "first destroying"; the uninitApp call below then adds "first
  // unloading".
  view.release();
  m_module->initApp();
  m_module->uninitApp();
  EXPECT_EQ(log,
            (std::vector<std::string>{"first created", "first destroying", "first unloading"}));
  // The reactors are local to the test while the module belongs to the fixture, so the entry must
  // go before they do. The second call covers removing an absent reactor, which does nothing.
  m_module->removeReactor(&first);
  m_module->removeReactor(&first);
}

} // namespace
