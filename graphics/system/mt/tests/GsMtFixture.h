#pragma once
// The graphics system started with the test "ThreadPool" module offered (or not), a test module
// and one recording device.

#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "runtime/testsupport/TestThreadPool.h"

#include <memory>

class GsMtFixture : public testing::Test {
protected:
  explicit GsMtFixture(bool withPool = true)
      : m_pool(withPool ? std::make_unique<ThreadPoolModuleScope>() : nullptr),
        m_system(std::make_unique<OdTestGsSystemScope>()), m_module(OdTestGsModule::create()),
        m_device(dynamic_cast<OdTestGsDevice*>(m_module->createDevice().get())) {}
  ~GsMtFixture() override {
    m_device.release();
    m_module.release();
    m_system.reset();
  }

  std::unique_ptr<ThreadPoolModuleScope> m_pool;
  std::unique_ptr<OdTestGsSystemScope> m_system;
  OdSmartPtr<OdTestGsModule> m_module;
  OdTestGsDevicePtr m_device;
};
