/*
 * Starts the modules in the constructor, so derived fixtures can already fill the drawing in their
 * own constructors or in SetUp. The start order is file engine, graphics system, bridge, and the
 * destructor stops them in reverse.
 */
#pragma once
// A test fixture with the file engine, the graphics system and the bridge module started, a new
// drawing, its drawing context and a recording device using that context.

#include "display/bridge/module/OdGsBridgeModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/services/ExHostAppServices.h"
#include "fileio/dwg/OdDwgFileIoModule.h"
#include "graphics/system/module/OdGsModuleObject.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include <gtest/gtest.h>

class OdTestBridgeEngine : public testing::Test {
protected:
  OdTestBridgeEngine() {
    oddbStartFileIoEngine(&s_services);
    odgsAcquireModule();
    oddbStartGraphicsBridge();
    m_module = OdTestGsModule::create();
    // The temporary returned by createDevice lives to the end of the statement, so the device
    // still exists when m_device takes it.
    m_device = OdTestGsDevicePtr(dynamic_cast<OdTestGsDevice*>(m_module->createDevice().get()));
    m_database = m_host.createDatabase(true);
    m_context = OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    m_context->setDatabase(m_database.get());
    m_device->setUserGiContext(m_context.get());
  }
  ~OdTestBridgeEngine() override {
    // Members are destroyed only after this body, when the modules have stopped, so they are
    // released by hand: the device before its context, the context before its drawing.
    m_device.release();
    m_context.release();
    m_database.release();
    m_module.release();
    oddbStopGraphicsBridge();
    odgsReleaseModule();
    oddbStopFileIoEngine();
  }

  static inline OdStaticRxObject<ExSystemServices> s_services;
  OdStaticRxObject<ExHostAppServices> m_host;
  OdSmartPtr<OdTestGsModule> m_module;
  OdTestGsDevicePtr m_device;
  OdDbDatabasePtr m_database;
  OdSmartPtr<OdGiContextForDbDatabase> m_context;
};
