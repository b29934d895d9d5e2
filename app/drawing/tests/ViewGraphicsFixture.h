#pragma once
// A drawing view window on its own (no document) whose graphics are a model layout helper on the
// bitmap device of "WinGDI.txv": 400 × 323 client pixels, the bottom 23 being the tab strip, so
// the device is 400 × 300; one world unit to a pixel with the world origin at pixel (200, 150).

#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/bridge/module/OdGsBridgeModule.h"
#include "graphics/system/module/OdGsModule.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/system/RxDynamicLinker.h"

#include <gtest/gtest.h>

namespace apptest {

class TestViewer : public CDwgViewer {
public:
  void UseGraphics(const OdGsLayoutHelperPtr& helper) { m_pLayoutHelper = helper; }
  using CDwgViewer::ToolPoint;
};

class ViewGraphicsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    startedApp();
    if (!OdGsModelLayoutHelper::classDescriptor()) {
      oddbStartGraphicsBridge();
      s_startedBridge = true;
    }
  }
  static void TearDownTestSuite() {
    if (s_startedBridge)
      oddbStopGraphicsBridge();
    s_startedBridge = false;
  }

  ViewGraphicsTest() : database(startedApp().createDatabase(true, 1)) {}
  ~ViewGraphicsTest() override {
    // A view deletes itself when its window goes.
    if (viewer && viewer->m_hWnd) {
      // The tool drawables leave the views before the view that owns them goes.
      viewer->CancelTool();
      viewer->UseGraphics(OdGsLayoutHelperPtr());
      document.RemoveView(viewer);
      viewer->DestroyWindow();
    } else {
      delete viewer;
    }
    helper.release();
    if (!context.isNull())
      context->setDatabase(nullptr);
  }

  // Builds the graphics once the drawing holds what the test needs.
  void ShowDrawing() {
    const OdGsModulePtr module = odrxGetDynamicLinker()->loadModule(deviceModule);
    context = OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    context->enableGsModel(true);
    context->setUseContextualColors(true);
    context->setContextFlagE(true);
    helper = oddbBuildLayoutHelper(module->createBitmapDevice().get(), context.get());
    helper->onSize(OdGsDeviceRect{0, 300, 400, 0});
    view()->setView(OdGePoint3d(0, 0, 10), OdGePoint3d(0, 0, 0), OdGeVector3d(0, 1, 0), 400, 300);
    viewer = new TestViewer;
    ASSERT_TRUE(viewer->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 323),
                               startedApp().mainFrame(), 0xE900));
    viewer->UseGraphics(helper);
    document.m_database = database;
    document.m_bAutoDelete = FALSE;
    document.AddView(viewer);
  }

  OdDbObjectId AddEntity(OdDbEntity* entity) {
    const OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::cast(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
    entity->setDatabaseDefaults(database.get());
    return modelSpace->appendEntity(entity);
  }

  OdGsView* view() const { return helper->activeView().get(); }
  // The device pixel of a world point.
  OdGePoint3d DeviceOf(const OdGePoint3d& world) const {
    return view()->worldToDeviceMatrix() * world;
  }
  // Pixels per world unit along x.
  double Scale() const { return DeviceOf(OdGePoint3d(10, 0, 0)).x / 10.0 - DeviceOf({}).x / 10.0; }

  void Send(UINT message, int x, int y, WPARAM wParam = 0) {
    viewer->SendMessage(message, wParam, MAKELPARAM(x, y));
  }
  void Command(UINT id) { viewer->SendMessage(WM_COMMAND, id, 0); }
  static CString OutputText() {
    CString text;
    startedApp().mainFrame()->m_wndOutput.m_wndOutput.GetWindowText(text);
    return text;
  }

  static inline bool s_startedBridge = false;
  // The module whose bitmap device draws the view.
  const char16_t* deviceModule = u"WinGDI.txv";
  OdDbDatabasePtr database;
  OdSmartPtr<OdGiContextForDbDatabase> context;
  OdGsLayoutHelperPtr helper;
  CDwgDoc document;
  TestViewer* viewer = nullptr;
};

} // namespace apptest
