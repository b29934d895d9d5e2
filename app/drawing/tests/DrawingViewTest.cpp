// The drawing view: its device on the window, the layout tabs, the layout switch, the background,
// the view without graphics after a failed set-up, resizing, the next file in one window and
// paper layouts on their grey ground.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/shell/OptionsDlg.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/BitmapCanvas.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/planar/OdDbMline.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "display/devices/directx/ExGsDirectXDevice.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsModel.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/plotstyles/OdPsPlotStyleValues.h"
#include "platform/d3d9/D3d9TestHooks.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

CString corpusFile(const char* name, const char* folder = "libredwg/2000") {
  const std::string path = (fs::path(LUMDEX_CORPUS_DIR) / folder / name).string();
  return CString(QString::fromStdString(path).toStdU16String());
}

int modelSpaceEntities(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::castChecked(
      database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
  int count = 0;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    ++count;
  return count;
}

std::vector<std::string> tabLabels(CDwgViewer& view) {
  std::vector<std::string> labels;
  for (int i = 0; i < view.layoutTabs().GetTabsNum(); ++i) {
    CString label;
    view.layoutTabs().GetTabLabel(i, label);
    labels.push_back(label.toNarrow(65001));
  }
  return labels;
}

OdGsBaseVectorizeDevice* screenOf(CDwgViewer& view) {
  OdGsLayoutHelper* helper = view.layoutHelper();
  return helper ? dynamic_cast<OdGsBaseVectorizeDevice*>(helper->underlyingDevice().get())
                : nullptr;
}

// A drawing opened through the application: its document and the view on it; closed at the end.
class DrawingView : public ::testing::Test {
protected:
  void SetUp() override { app = &apptest::startedApp(); }
  void TearDown() override {
    if (document)
      document->OnCloseDocument();
    app->m_strDisplayDevice = u"WinGDI.txv";
    app->m_crBackground = 0;
  }
  CDwgViewer* open(const char* name, const char* folder = "libredwg/2000") {
    document = dynamic_cast<CDwgDoc*>(app->OpenFileByType(corpusFile(name, folder)));
    if (!document)
      return nullptr;
    POSITION position = document->GetFirstViewPosition();
    view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
    if (view)
      view->UpdateWindow();
    return view;
  }
  // The view's window picture without the tab strip.
  struct Picture {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
    // The bounding box of the pixels of one colour (empty when there are none).
    CRect boxOf(COLORREF colour) const {
      CRect box(width, height, -1, -1);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          if (at(x, y) == colour)
            box = CRect(std::min<int>(box.left, x), std::min<int>(box.top, y),
                        std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1));
      return box.right < 0 ? CRect() : box;
    }
  };
  // Makes the layout of the tab with this label current.
  void showTab(const char* label) {
    const std::vector<std::string> labels = tabLabels(*view);
    const auto found = std::find(labels.begin(), labels.end(), label);
    ASSERT_NE(found, labels.end()) << label;
    view->layoutTabs().SetActiveTab(int(found - labels.begin()));
    view->UpdateWindow();
  }
  Picture grab() {
    CRect client;
    view->GetClientRect(&client);
    Picture picture;
    picture.width = client.Width();
    picture.height = client.Height() - CDwgViewer::kTabBarHeight;
    apptest::Canvas canvas(picture.width, picture.height);
    HDC window = ::GetDC(view->m_hWnd);
    BitBlt(canvas.dc()->GetSafeHdc(), 0, 0, picture.width, picture.height, window, 0, 0, SRCCOPY);
    ::ReleaseDC(view->m_hWnd, window);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        picture.pixels.push_back(canvas.at(x, y));
    return picture;
  }

  // Line.dwg's line on the window: black corners; the lit pixels lie on one straight path between
  // the outermost two, at the line's slope.
  void expectTheLine() {
    const Picture picture = grab();
    ASSERT_GT(picture.width, 100);
    ASSERT_GT(picture.height, 100);
    for (auto [x, y] : {std::pair{0, 0},
                        {picture.width - 1, 0},
                        {0, picture.height - 1},
                        {picture.width - 1, picture.height - 1}})
      EXPECT_EQ(picture.at(x, y), RGB(0, 0, 0)) << x << ", " << y;
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.at(x, y) != RGB(0, 0, 0))
          lit.push_back({x, y});
    ASSERT_GT(lit.size(), 50u);
    auto [a, b] = std::pair{lit.front(), lit.back()};
    const double length = std::hypot(b.first - a.first, b.second - a.second);
    ASSERT_GT(length, 50.0);
    // The line runs from (21.6, 2.8) to (11.0, 16.6): down and right on the screen, y down.
    ASSERT_GT(b.first, a.first);
    EXPECT_NEAR(double(b.second - a.second) / (b.first - a.first), 13.8256 / 10.577, 0.04);
    EXPECT_GE(double(lit.size()),
              std::max(std::abs(b.first - a.first), std::abs(b.second - a.second)) * 0.9);
    for (auto [x, y] : lit) {
      const double off =
          std::abs((b.first - a.first) * (a.second - y) - (a.first - x) * (b.second - a.second)) /
          length;
      EXPECT_LE(off, 1.5) << x << ", " << y;
    }
  }

  CLumdexApp* app = nullptr;
  CDwgDoc* document = nullptr;
  CDwgViewer* view = nullptr;
  apptest::ScriptedAnswers answers;
};

TEST_F(DrawingView, ModelSpaceLineIsDrawnOnTheWindowAndTheDrawingStaysUnchanged) {
  ASSERT_NE(open("Line.dwg"), nullptr);
  ASSERT_NE(view->layoutHelper(), nullptr) << answers.questions();
  EXPECT_EQ(view->m_bPaperSpace, 0);
  EXPECT_EQ(document->m_bModelBackground, 1);
  EXPECT_EQ(tabLabels(*view), (std::vector<std::string>{"Model", "Layout1", "Layout2"}));
  EXPECT_EQ(view->layoutTabs().GetActiveTab(), 0);
  EXPECT_EQ(answers.questions(), "");

  // Showing the drawing adds nothing to it.
  OdDbDatabasePtr read = app->readDrawing(OdString(corpusFile("Line.dwg").GetString()));
  EXPECT_EQ(modelSpaceEntities(document->database()), modelSpaceEntities(read.get()));
  EXPECT_FALSE(document->IsModified());

  expectTheLine();
}

TEST_F(DrawingView, LayoutTabsFollowTheTabOrderAndSwitchTheLayout) {
  ASSERT_NE(open("PolyLine2D.dwg"), nullptr);
  EXPECT_EQ(tabLabels(*view), (std::vector<std::string>{"Model", "Layout1", "Layout2", "A4", "A3",
                                                        "A2", "A1", "A0"}));
  ASSERT_NE(view->layoutHelper(), nullptr);
  const OdGsLayoutHelper* before = view->layoutHelper();

  // Choosing a tab makes its layout current and rebuilds the device.
  view->layoutTabs().SetActiveTab(7);
  EXPECT_EQ(view->m_nActiveTab, 7);
  OdDbDatabase* database = document->database();
  EXPECT_FALSE(database->getTILEMODE());
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
      database->activeLayoutBlockId().openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(database->findLayoutNamed(u"A0"), block->getLayoutId());
  ASSERT_NE(view->layoutHelper(), nullptr);
  EXPECT_NE(view->layoutHelper(), before);
  EXPECT_EQ(answers.questions(), "");

  // Back to model space: the model background again.
  view->layoutTabs().SetActiveTab(0);
  EXPECT_TRUE(database->getTILEMODE());
  EXPECT_EQ(view->m_bPaperSpace, 0);
  EXPECT_EQ(document->m_bModelBackground, 1);
}

TEST_F(DrawingView, PaperLayoutShowsItsSheetOnGrey) {
  ASSERT_NE(open("PolyLine2D.dwg"), nullptr);
  // Landscape A0 and portrait A4: a white sheet of the paper's proportions on the grey ground.
  for (auto [tab, ratio, tolerance] :
       {std::tuple{"A0", 1189.0 / 841.0, 0.03}, std::tuple{"A4", 210.0 / 297.0, 0.02}}) {
    SCOPED_TRACE(tab);
    showTab(tab);
    ASSERT_NE(view->layoutHelper(), nullptr) << answers.questions();
    EXPECT_FALSE(OdGsPaperLayoutHelper::cast(view->layoutHelper()).isNull());
    EXPECT_EQ(view->m_bPaperSpace, 1);
    EXPECT_EQ(document->m_bModelBackground, 0);
    OdGsBaseVectorizeDevice* screen = screenOf(*view);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getBackgroundColor(), 0xADAEADu);
    ASSERT_EQ(screen->logicalPalette().length(), 256u);
    EXPECT_EQ(screen->logicalPalette()[0], OdUInt32(app->m_crPaperBackground));
    EXPECT_EQ(view->backgroundColor(), OdUInt32(app->m_crPaperBackground));

    const Picture picture = grab();
    EXPECT_EQ(picture.at(2, 2), COLORREF(0xADAEAD));
    const CRect sheet = picture.boxOf(RGB(255, 255, 255));
    ASSERT_GT(sheet.Width(), 50);
    ASSERT_GT(sheet.Height(), 50);
    EXPECT_NEAR(double(sheet.Width()) / sheet.Height(), ratio, tolerance);
    // The sheet lies inside the view.
    EXPECT_GT(sheet.left, 0);
    EXPECT_GT(sheet.top, 0);
    EXPECT_LT(sheet.right, picture.width);
    EXPECT_LT(sheet.bottom, picture.height);
  }
  EXPECT_EQ(answers.questions(), "");
}

TEST_F(DrawingView, PaperViewportsShowTheirModelContent) {
  ASSERT_NE(open("sample_AC1018.dwg", "acadsharp"), nullptr);
  showTab("Layout1");
  ASSERT_NE(view->layoutHelper(), nullptr) << answers.questions();
  ASSERT_GT(view->layoutHelper()->numViews(), 1);
  // Ink on the sheet with the viewports' model views shown, and with them hidden: the frames
  // and the paper's own entities stay, the model's drawing goes.
  auto inkOnSheet = [this] {
    const Picture picture = grab();
    const CRect sheet = picture.boxOf(RGB(255, 255, 255));
    EXPECT_GT(sheet.Width(), 50);
    int ink = 0;
    for (int y = sheet.top + 2; y < sheet.bottom - 2; ++y)
      for (int x = sheet.left + 2; x < sheet.right - 2; ++x)
        ink += picture.at(x, y) != RGB(255, 255, 255) ? 1 : 0;
    return ink;
  };
  const int shown = inkOnSheet();
  OdGsLayoutHelper* helper = view->layoutHelper();
  const OdGsView* overall = OdGsPaperLayoutHelper::cast(helper)->overallView();
  for (OdInt32 i = 0; i < helper->numViews(); ++i)
    if (helper->viewAt(i) != overall)
      helper->viewAt(i)->hide();
  helper->invalidate();
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  const int frames = inkOnSheet();
  EXPECT_GT(shown, frames + 300) << shown << " with the model, " << frames << " without";
}

TEST_F(DrawingView, ToolsWorkInTheActiveViewportsView) {
  ASSERT_NE(open("sample_AC1018.dwg", "acadsharp"), nullptr);
  showTab("Layout1");
  OdGsLayoutHelper* helper = view->layoutHelper();
  ASSERT_NE(helper, nullptr);
  OdDbDatabase* database = document->database();
  auto shownViewport = [](OdGsView* shown) {
    OdGsClientViewInfo info;
    shown->clientViewInfo(info);
    return OdDbObjectId(info.viewportObjectId);
  };
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
      database->activeLayoutBlockId().openObjectOrThrow(OdDb::kForRead));
  const OdDbObjectId layoutId = block->getLayoutId();
  auto activate = [&](const OdDbObjectId& viewport) {
    OdDbLayout::castChecked(layoutId.openObjectOrThrow(OdDb::kForWrite).get())
        ->setActiveViewport(viewport);
  };
  OdGsView* overall = OdGsPaperLayoutHelper::cast(helper)->overallView().get();
  const OdDbObjectId overallViewport = shownViewport(overall);
  // The layout draws its viewports first: the sheet's entities go to a top view after the
  // viewport views, and the overall viewport reports that view.
  ASSERT_TRUE(OdDbLayout::castChecked(layoutId.openObjectOrThrow().get())->isPaperSpaceLast());
  ASSERT_EQ(helper->numViews(), 3);
  OdGsView* top = helper->viewAt(helper->numViews() - 1);
  ASSERT_NE(top, overall);
  EXPECT_EQ(shownViewport(top), overallViewport);

  // Each viewport made active in turn: the tools take the view that shows it on top.
  for (OdInt32 i = 0; i < helper->numViews() - 1; ++i) {
    OdGsView* shown = helper->viewAt(i);
    activate(shownViewport(shown));
    EXPECT_EQ(view->GetActiveGsView(), shown == overall ? top : shown) << i;
  }

  // A rubber band over the sheet with the overall viewport active shows.
  activate(overallViewport);
  const Picture before = grab();
  view->SendMessage(WM_COMMAND, ID_MARKUP_RECTANGLE, 0);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
  for (int step = 10; step <= 160; step += 10)
    view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40 + step, 40 + step / 2));
  view->UpdateWindow();
  const Picture during = grab();
  int changed = 0;
  for (std::size_t k = 0; k < during.pixels.size(); ++k)
    changed += during.pixels[k] != before.pixels[k] ? 1 : 0;
  EXPECT_GT(changed, 200);
  view->CancelTool();

  // Drawn last no more: the top view goes and the overall view is the overall viewport's again.
  OdDbLayout::castChecked(layoutId.openObjectOrThrow(OdDb::kForWrite).get())
      ->setPaperSpaceLast(false);
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(helper->numViews(), 2);
  EXPECT_EQ(view->GetActiveGsView(), overall);
}

TEST_F(DrawingView, MarkUpIsDrawnAndDeletedOnTheDoubleBufferedWindow) {
  // A polyline mark-up made first (it creates the mark-up layer) through the tools shows in the
  // layer's red, never white; a delete click on the stroke takes its pixels away.
  auto redIn = [](const Picture& picture) {
    int red = 0;
    for (int y = 30; y < 130; ++y)
      for (int x = 30; x < 210; ++x)
        red += picture.at(x, y) == RGB(255, 0, 0) ? 1 : 0;
    return red;
  };
  for (const bool rectangle : {false, true}) {
    SCOPED_TRACE(rectangle ? "rectangle" : "pen");
    ASSERT_NE(open("Line.dwg"), nullptr);
    if (rectangle) {
      view->SendMessage(WM_COMMAND, ID_MARKUP_RECTANGLE, 0);
      view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
      view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
      for (int step = 10; step <= 160; step += 10)
        view->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40 + step, 40 + step / 2));
      view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 120));
      view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 120));
    } else {
      view->SendMessage(WM_COMMAND, ID_MARKUP_PEN, 0);
      view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
      for (int step = 10; step <= 160; step += 10)
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40 + step, 40 + step / 2));
      view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, 120));
    }
    view->UpdateWindow();
    const Picture drawn = grab();
    EXPECT_GE(redIn(drawn), 150);
    int white = 0;
    for (int y = 30; y < 130; ++y)
      for (int x = 30; x < 210; ++x)
        white += drawn.at(x, y) == RGB(255, 255, 255) ? 1 : 0;
    EXPECT_EQ(white, 0);

    if (!rectangle) {
      view->SendMessage(WM_COMMAND, ID_MARKUP_DELETE, 0);
      view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 80));
      view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(120, 80));
      view->UpdateWindow();
      EXPECT_EQ(redIn(grab()), 0);
    }
    document->OnCloseDocument();
    document = nullptr;
  }
}

TEST_F(DrawingView, AtMostTwentyLayoutsGetATab) {
  // A new drawing (Model, Layout1, Layout2) with 22 more layouts: tab orders 0 to 24.
  CDwgDoc source;
  source.m_bAutoDelete = FALSE;
  source.m_database = app->createDatabase(true, 1);
  for (int i = 3; i <= 24; ++i)
    source.m_database->createLayout(OdString(QString("L%1").arg(i).toStdU16String().c_str()));
  source.m_saveVersion = 23;
  const std::string path = apptest::tempFolder() + "/layouts25.dwg";
  const CString file(QString::fromStdString(path).toStdU16String().c_str());
  ASSERT_TRUE(source.OnSaveDocument(file));

  document = dynamic_cast<CDwgDoc*>(app->OpenFileByType(file));
  ASSERT_NE(document, nullptr);
  POSITION position = document->GetFirstViewPosition();
  view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
  ASSERT_NE(view, nullptr);
  const std::vector<std::string> labels = tabLabels(*view);
  ASSERT_EQ(labels.size(), 20u);
  EXPECT_EQ(labels[0], "Model");
  EXPECT_EQ(labels[2], "Layout2");
  EXPECT_EQ(labels[19], "L19");

  // A damaged tab order far beyond the tabs sizes nothing: set up again, the tabs are the same.
  OdDbLayout::cast(
      document->database()->findLayoutNamed(u"L24").openObjectOrThrow(OdDb::kForWrite).get())
      ->storeTabOrder(2000000000);
  EXPECT_EQ(
      OdDbLayout::cast(
          document->database()->findLayoutNamed(u"L24").openObjectOrThrow(OdDb::kForRead).get())
          ->getTabOrder(),
      2000000000);
  view->layoutTabs().RemoveAllTabs();
  view->SetupView();
  EXPECT_EQ(tabLabels(*view), labels);
}

TEST_F(DrawingView, BackgroundRecoloursTheDeviceAndItsFirstPaletteEntry) {
  ASSERT_NE(open("Line.dwg"), nullptr);
  OdGsBaseVectorizeDevice* screen = screenOf(*view);
  ASSERT_NE(screen, nullptr);
  // At set-up entry 0 is the standard palette's.
  EXPECT_EQ(screen->getBackgroundColor(), 0u);
  app->m_crBackground = RGB(255, 0, 0);
  view->ApplyBackground();
  EXPECT_EQ(screen->getBackgroundColor(), OdUInt32(RGB(255, 0, 0)));
  ASSERT_EQ(screen->logicalPalette().length(), 256u);
  EXPECT_EQ(screen->logicalPalette()[0], OdUInt32(RGB(255, 0, 0)));
  EXPECT_EQ(view->backgroundColor(), OdUInt32(RGB(255, 0, 0)));
  const Picture picture = grab();
  EXPECT_EQ(picture.at(2, 2), RGB(255, 0, 0));
  EXPECT_EQ(picture.at(picture.width - 3, picture.height - 3), RGB(255, 0, 0));
}

TEST_F(DrawingView, UnknownDisplayDeviceLeavesAViewWithoutGraphics) {
  for (const char16_t* device : {u"NoSuch.txv"}) {
    SCOPED_TRACE(CString(device).toNarrow(65001));
    app->m_strDisplayDevice = device;
    const std::size_t asked = answers.questions().size();
    ASSERT_NE(open("Line.dwg"), nullptr);
    EXPECT_NE(answers.questions().find("获取图形显示视图失败!", asked), std::string::npos);
    EXPECT_EQ(view->layoutHelper(), nullptr);
    // Its handlers do nothing and nothing throws.
    view->SendMessage(WM_SIZE, 0, MAKELPARAM(300, 200));
    view->Invalidate();
    view->UpdateWindow();
    view->ApplyBackground();
    view->RegenerateView();
    view->UpdateViewportBorders();
    view->LoadLayoutPlotStyles();
    EXPECT_EQ(view->layoutHelper(), nullptr);
    EXPECT_EQ(view->GetActiveGsView(), nullptr);
    document->OnCloseDocument();
    document = nullptr;
  }
}

TEST_F(DrawingView, TheDirectXDeviceDrawsTheView) {
  app->m_strDisplayDevice = u"WinDirectX.txv";
  ASSERT_NE(open("Line.dwg"), nullptr);
  ASSERT_NE(view->layoutHelper(), nullptr) << answers.questions();
  EXPECT_EQ(answers.questions(), "");
  EXPECT_NE(dynamic_cast<ExGsDirectXDevice*>(screenOf(*view)), nullptr);
  expectTheLine();
}

// Choosing the three-dimensional driver in the options rebuilds an open view on it at once,
// keeping its camera: the window shows the new device's picture of the same view, drawn once;
// the shaded styles then shade.
TEST_F(DrawingView, ChoosingAnotherDisplayDeviceRebuildsTheOpenView) {
  ASSERT_NE(open("Line.dwg"), nullptr);
  ASSERT_EQ(dynamic_cast<ExGsDirectXDevice*>(screenOf(*view)), nullptr);
  OdGsView* before = view->GetActiveGsView();
  ASSERT_NE(before, nullptr);
  before->zoom(0.5);
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const OdGePoint3d position = before->position(), target = before->target();
  const double width = before->fieldWidth(), height = before->fieldHeight();
  const auto litBox = [](const Picture& picture) {
    CRect box(picture.width, picture.height, -1, -1);
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.at(x, y) != RGB(0, 0, 0))
          box = CRect(std::min<int>(box.left, x), std::min<int>(box.top, y),
                      std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1));
    return box;
  };
  const CRect gdiBox = litBox(grab());
  ASSERT_GT(gdiBox.Width(), 20);
  CMainFrame* frame = app->mainFrame();
  COptionsPage general(frame->ribbonMode() ? 0 : 1);
  general.m_nDisplay = 1;
  const unsigned presented = lumdex::d3d9::presentedFrames();
  frame->ApplyOptions(general);
  app->WriteProfileString(u"Options", u"DisplayDevice", u"WinGDI.txv");
  EXPECT_NE(dynamic_cast<ExGsDirectXDevice*>(screenOf(*view)), nullptr);
  EXPECT_EQ(lumdex::d3d9::presentedFrames(), presented + 1);
  const CRect directXBox = litBox(grab());
  for (const auto [gdi, directX] : {std::pair{gdiBox.left, directXBox.left},
                                    {gdiBox.top, directXBox.top},
                                    {gdiBox.right, directXBox.right},
                                    {gdiBox.bottom, directXBox.bottom}})
    EXPECT_NEAR(directX, gdi, 2);
  OdGsView* after = view->GetActiveGsView();
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(after->position().isEqualTo(position));
  EXPECT_TRUE(after->target().isEqualTo(target));
  EXPECT_DOUBLE_EQ(after->fieldWidth(), width);
  EXPECT_DOUBLE_EQ(after->fieldHeight(), height);
  view->SendMessage(WM_COMMAND, ID_VIEW_REALISTIC);
  EXPECT_EQ(view->GetActiveGsView()->mode(), OdGsView::kGouraudShadedWithWireframe);
  EXPECT_EQ(answers.questions(), "");
}

TEST_F(DrawingView, ResizingFollowsTheClientAreaButNotToZero) {
  ASSERT_NE(open("Line.dwg"), nullptr);
  OdGsBaseVectorizeDevice* screen = screenOf(*view);
  ASSERT_NE(screen, nullptr);
  CRect client;
  view->GetClientRect(&client);
  const OdGsDeviceRect whole{client.left, client.bottom, client.right, client.top};
  EXPECT_EQ(screen->outputRect(), whole);
  view->SendMessage(WM_SIZE, 0, MAKELPARAM(0, 200));
  EXPECT_EQ(screen->outputRect(), whole);
  // The tab strip keeps the bottom of the view.
  CRect strip;
  view->layoutTabs().GetWindowRect(&strip);
  view->ScreenToClient(&strip);
  EXPECT_EQ(strip.bottom, client.bottom);
  EXPECT_EQ(strip.Height(), CDwgViewer::kTabBarHeight);
}

TEST_F(DrawingView, NextFileLoadsIntoTheSameWindow) {
  ASSERT_NE(open("Line.dwg"), nullptr);
  view->m_nMode = 1;
  view->LoadOtherFile(corpusFile("PolyLine2D.dwg"));
  EXPECT_EQ(document->GetPathName(), corpusFile("PolyLine2D.dwg"));
  EXPECT_EQ(document->GetTitle(), CString(u"PolyLine2D.dwg"));
  EXPECT_EQ(view->m_nMode, 6);
  EXPECT_EQ(tabLabels(*view).size(), 8u);
  EXPECT_NE(view->layoutHelper(), nullptr);
  EXPECT_EQ(answers.questions(), "");
  // Its own path again changes nothing.
  const OdGsLayoutHelper* helper = view->layoutHelper();
  view->LoadOtherFile(corpusFile("PolyLine2D.dwg"));
  EXPECT_EQ(view->layoutHelper(), helper);
  // A file that is no drawing: the window takes its name and has no graphics.
  const CString junk(
      QString::fromStdString(apptest::tempFolder() + "/junk.dwg").toStdU16String().c_str());
  FILE* written =
      std::fopen(QString::fromStdU16String(junk.GetString()).toUtf8().constData(), "wb");
  ASSERT_NE(written, nullptr);
  std::fputs("no drawing", written);
  std::fclose(written);
  view->LoadOtherFile(junk);
  EXPECT_EQ(document->GetPathName(), junk);
  EXPECT_EQ(view->layoutHelper(), nullptr);
  EXPECT_NE(answers.questions().find("不是 DWG/DXF 图纸文件"), std::string::npos);
  view->SendMessage(WM_SIZE, 0, MAKELPARAM(300, 200));
  view->UpdateWindow();
}

// DXF files a script writes: without any table, the R10 one with its release only, and with a
// stored view far from the line or centred on it. A view that shows none of the drawing opens at
// the drawing's extents; one that shows some of it is kept.
TEST_F(DrawingView, ADrawingWhoseViewShowsNothingOpensAtItsExtents) {
  const std::string entities = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n5000\n20\n5000\n30\n0"
                               "\n11\n5100\n21\n5060\n31\n0\n0\nENDSEC\n0\nEOF\n";
  const auto header = [](const char* release) {
    return std::string("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\n") + release + "\n0\nENDSEC\n";
  };
  // The VPORT table with "*ACTIVE" looking at the centre, 10 units high.
  const auto viewport = [](const char* x, const char* y) {
    return std::string("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVPORT\n70\n1\n0\nVPORT\n2\n*ACTIVE\n"
                       "70\n0\n10\n0\n20\n0\n11\n1\n21\n1\n12\n") +
           x + "\n22\n" + y +
           "\n13\n0\n23\n0\n14\n1\n24\n1\n15\n0\n25\n0\n16\n0\n26\n0\n36\n1\n"
           "17\n0\n27\n0\n37\n0\n40\n10\n41\n1.5\n42\n50\n43\n0\n44\n0\n50\n0\n51\n0\n71\n0\n72\n"
           "100\n73\n1\n74\n3\n75\n0\n76\n0\n77\n0\n78\n0\n0\nENDTAB\n0\nENDSEC\n";
  };
  const struct Case {
    const char* name;
    std::string text;
    bool fitted;
    const char16_t* release;
  } cases[] = {
      {"script.dxf", entities, true, u"当前打开的图纸是<AutoCAD R11/R12>版本文件"},
      {"r10.dxf", header("AC1006") + entities, true, u"当前打开的图纸是<AutoCAD R10>版本文件"},
      {"away.dxf", header("AC1009") + viewport("-9000", "-9000") + entities, true, nullptr},
      {"onit.dxf", header("AC1009") + viewport("5050", "5030") + entities, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = fs::path(apptest::tempFolder()) / c.name;
    FILE* written = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(written, nullptr);
    std::fputs(c.text.c_str(), written);
    std::fclose(written);
    apptest::startedApp().mainFrame()->m_wndOutput.m_wndOutput.SetWindowText(u"");
    document = dynamic_cast<CDwgDoc*>(
        app->OpenFileByType(CString(QString::fromStdString(path.string()).toStdU16String())));
    ASSERT_NE(document, nullptr) << answers.questions();
    POSITION position = document->GetFirstViewPosition();
    view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
    ASSERT_NE(view, nullptr);
    view->UpdateWindow();
    ASSERT_NE(view->layoutHelper(), nullptr);
    const OdGsView* shown = view->layoutHelper()->activeView().get();
    if (c.fitted) {
      // The 100 × 60 line fills the view's width with the margin.
      EXPECT_NEAR(shown->fieldWidth(), 102.0, 1.0);
      const Picture picture = grab();
      int lit = 0;
      for (COLORREF pixel : picture.pixels)
        lit += pixel != RGB(0, 0, 0);
      EXPECT_GT(lit, 100);
    } else {
      // The stored 15 × 10 view, widened to the window's shape only.
      EXPECT_LT(shown->fieldWidth(), 30.0);
    }
    if (c.release) {
      CString output;
      apptest::startedApp().mainFrame()->m_wndOutput.m_wndOutput.GetWindowText(output);
      EXPECT_GE(output.Find(c.release), 0) << output.toNarrow(65001);
    }
    document->OnCloseDocument();
    document = nullptr;
  }
}

// A DXF of only an ENTITIES section, a square of four lines and two 3DFACEs: opened at its
// extents, the whole square shows above the tab strip, its margins alike on all sides.
TEST_F(DrawingView, ASquareOpenedAtItsExtentsShowsAllItsEdges) {
  // The square's corners from (5000, 5000), away from the default view.
  const auto corner = [](int code, int x, int y) {
    return std::to_string(code) + "\n" + std::to_string(5000 + x) + "\n" +
           std::to_string(code + 10) + "\n" + std::to_string(5000 + y) + "\n" +
           std::to_string(code + 20) + "\n0\n";
  };
  std::string text = "0\nSECTION\n2\nENTITIES\n";
  const int square[5][2] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  for (int side = 0; side < 4; ++side)
    text += "0\nLINE\n8\n0\n" + corner(10, square[side][0], square[side][1]) +
            corner(11, square[side + 1][0], square[side + 1][1]);
  text += "0\n3DFACE\n8\n0\n" + corner(10, 0, 0) + corner(11, 100, 0) + corner(12, 100, 100) +
          corner(13, 100, 100);
  text += "0\n3DFACE\n8\n0\n" + corner(10, 0, 0) + corner(11, 100, 100) + corner(12, 0, 100) +
          corner(13, 0, 100);
  text += "0\nENDSEC\n0\nEOF\n";
  const fs::path path = fs::path(apptest::tempFolder()) / "square.dxf";
  FILE* written = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(written, nullptr);
  std::fputs(text.c_str(), written);
  std::fclose(written);
  document = dynamic_cast<CDwgDoc*>(
      app->OpenFileByType(CString(QString::fromStdString(path.string()).toStdU16String())));
  ASSERT_NE(document, nullptr) << answers.questions();
  POSITION position = document->GetFirstViewPosition();
  view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
  ASSERT_NE(view, nullptr);
  view->UpdateWindow();
  const Picture picture = grab();
  CRect lit(picture.width, picture.height, -1, -1);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y) != RGB(0, 0, 0))
        lit = CRect(std::min<int>(lit.left, x), std::min<int>(lit.top, y),
                    std::max<int>(lit.right, x + 1), std::max<int>(lit.bottom, y + 1));
  ASSERT_GT(lit.Height(), picture.height / 2);
  // The bottom edge is drawn: a lit row across the square's width.
  int bottomRow = 0;
  for (int x = lit.left; x < lit.right; ++x)
    bottomRow += picture.at(x, lit.bottom - 1) != RGB(0, 0, 0);
  EXPECT_GT(bottomRow, lit.Width() * 9 / 10);
  EXPECT_NEAR(lit.top, picture.height - lit.bottom, 2);
  EXPECT_NEAR(lit.left, picture.width - lit.right, 2);
  EXPECT_GT(lit.top, 0);
  document->OnCloseDocument();
  document = nullptr;
}

TEST_F(DrawingView, PlotStylesOnlyWhereTheLayoutAsksForThem) {
  CDwgViewer context;
  OdDbDatabasePtr database = app->readDrawing(OdString(corpusFile("Line.dwg").GetString()));
  context.setDatabase(database.get());
  // Without a table the type is 0 whatever the flags say.
  context.m_bShowPlotStyles = 1;
  EXPECT_EQ(context.plotStyleType(), 0);
  const std::string ctb =
      (fs::path(LUMDEX_CORPUS_DIR) / "ezdxf" / "tests" / "test_08_addons" / "ctbtest.ctb").string();
  context.loadPlotStyleTable(
      odrxSystemServices()
          ->createFile(OdString(QString::fromStdString(ctb).toStdU16String().c_str()))
          .get());
  ASSERT_NE(context.plotStyleTable(), nullptr);
  const OdInt32 tableType = database->getPSTYLEMODE() ? 1 : 2;
  struct Case {
    bool plotting;
    BYTE plotWithStyles, showPlotStyles;
    OdInt32 type;
  } cases[] = {
      {false, 0, 0, 0}, {false, 1, 0, 0},        {false, 0, 1, tableType},
      {true, 0, 1, 0},  {true, 1, 0, tableType},
  };
  for (const Case& c : cases) {
    context.setPlotGeneration(c.plotting);
    context.m_bPlotWithStyles = c.plotWithStyles;
    context.m_bShowPlotStyles = c.showPlotStyles;
    EXPECT_EQ(context.plotStyleType(), c.type)
        << c.plotting << int(c.plotWithStyles) << int(c.showPlotStyles);
  }
  // Named styles print grey on a monochrome printer; pens stay as their table has them.
  std::vector<OdInt16> penPolicies;
  for (bool monochrome : {false, true}) {
    context.m_bMonochromePrinter = monochrome;
    OdPsPlotStyleValues named, pen;
    context.plotStyleById(nullptr, named);
    context.plotStyleByColorIndex(3, pen);
    EXPECT_EQ((named.m_colorPolicy & OdPsPlotStyleValues::kGrayscale) != 0, monochrome);
    penPolicies.push_back(pen.m_colorPolicy);
  }
  EXPECT_EQ(penPolicies[0], penPolicies[1]);
  context.setDatabase(nullptr);
}

// The cached picture stays right as the drawing changes: after a layer goes off and on, an
// entity is highlighted, the view pans along a construction line and an entity of a block moves,
// the window shows what a drawing of the same state from nothing (every cache dropped) shows.
TEST_F(DrawingView, ThePictureFollowsLayerHighlightPanAndBlockEdits) {
  ASSERT_NE(open("example_2000.dwg", "libredwg"), nullptr);
  OdGsLayoutHelper* helper = view->layoutHelper();
  ASSERT_NE(helper, nullptr) << answers.questions();
  OdGsModel* model = helper->gsModel();
  ASSERT_NE(model, nullptr);
  OdDbDatabase* database = document->database();
  const auto repaint = [&] {
    view->Invalidate();
    view->UpdateWindow();
    return grab();
  };
  const auto fresh = [&] {
    model->invalidate(OdGsModel::kInvalidateAll);
    helper->invalidate();
    return repaint();
  };
  const auto differing = [](const Picture& a, const Picture& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
      count += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return count;
  };
  const auto expectFresh = [&](const char* step) {
    SCOPED_TRACE(step);
    const Picture shown = repaint();
    EXPECT_EQ(differing(shown, fresh()), 0);
  };
  // A view that shows the construction line "8C" and the block references near it.
  const OdDbObjectId xlineId = database->getObjectIdByHandle(OdDbHandle(0x8C));
  ASSERT_FALSE(xlineId.isNull());
  const OdGePoint3d xlinePoint(207.6485042514573, 690.2639886533395, 0.0);
  const OdGeVector3d xlineDirection(0.4474991275049089, -0.8942843680185545, 0.0);
  OdGsView* gsView = helper->activeView().get();
  gsView->setView(xlinePoint + OdGeVector3d::kZAxis, xlinePoint, OdGeVector3d::kYAxis, 2000.0,
                  1500.0);
  const Picture first = repaint();
  EXPECT_EQ(differing(first, fresh()), 0);

  // A layer off and on: the one of the construction line.
  const OdDbObjectId layerId = OdDbEntity::cast(xlineId.openObjectOrThrow())->layerId();
  for (const bool off : {true, false}) {
    OdDbLayerTableRecord::cast(layerId.openObjectOrThrow(OdDb::kForWrite))->setIsOff(off);
    expectFresh(off ? "layer off" : "layer on");
  }
  EXPECT_EQ(differing(repaint(), first), 0);

  // One entity highlighted, as a pick for the properties pane does.
  OdDbEntity::cast(xlineId.openObjectOrThrow())->highlight(true);
  expectFresh("highlighted");
  OdDbEntity::cast(xlineId.openObjectOrThrow())->highlight(false);
  expectFresh("highlight gone");

  // A pan along the construction line by 40 % of the view.
  const OdGeVector3d shift = xlineDirection * 0.4 * 1500.0;
  gsView->setView(gsView->position() + shift, gsView->target() + shift, gsView->upVector(),
                  gsView->fieldWidth(), gsView->fieldHeight());
  expectFresh("panned");

  // An entity of a block that model space references moves.
  OdDbObjectId blockEntity;
  {
    const OdDbBlockTableRecordPtr modelSpace = OdDbBlockTableRecord::castChecked(
        database->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
    for (OdDbObjectIteratorPtr it = modelSpace->newIterator(); !it->done() && blockEntity.isNull();
         it->step()) {
      const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(it->entity().get());
      if (reference.isNull())
        continue;
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
          reference->blockTableRecord().openObjectOrThrow(OdDb::kForRead));
      const OdDbObjectIteratorPtr inside = block->newIterator();
      if (!inside->done()) {
        blockEntity = inside->objectId();
        // The view shows the reference.
        const OdGePoint3d at = reference->position();
        gsView->setView(at + OdGeVector3d::kZAxis, at, OdGeVector3d::kYAxis, 2000.0, 1500.0);
      }
    }
  }
  ASSERT_FALSE(blockEntity.isNull());
  repaint();
  OdDbEntity::cast(blockEntity.openObjectOrThrow(OdDb::kForWrite))
      ->transformBy(OdGeMatrix3d::translation(OdGeVector3d(50.0, 25.0, 0.0)));
  expectFresh("block entity moved");
}

} // namespace

namespace {

// The multiline of libredwg/2010/Multiline.dwg, alone in model space, zoomed to its extents: the
// midpoints of its first segment's element lines are lit, the corners black.
TEST_F(DrawingView, AMultilineShowsItsElementLines) {
  ASSERT_NE(open("Multiline.dwg", "libredwg/2010"), nullptr);
  ASSERT_NE(view->layoutHelper(), nullptr) << answers.questions();
  view->ZoomExtents();
  view->UpdateWindow();
  const Picture picture = grab();
  ASSERT_GT(picture.width, 100);
  ASSERT_GT(picture.height, 100);
  for (auto [x, y] : {std::pair{0, 0},
                      {picture.width - 1, 0},
                      {0, picture.height - 1},
                      {picture.width - 1, picture.height - 1}})
    EXPECT_EQ(picture.at(x, y), RGB(0, 0, 0)) << x << ", " << y;

  OdDbMlinePtr mline;
  const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::castChecked(
      document->database()->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step())
    if (const OdDbMlinePtr found = OdDbMline::cast(it->objectId().openObjectOrNull());
        !found.isNull())
      mline = found;
  ASSERT_FALSE(mline.isNull());
  const OdDbMlineImpl* data = OdDbMlineImpl::getImpl(mline);
  ASSERT_GE(data->m_vertices.length(), 2u);
  const OdDbMlineVertex& a = data->m_vertices[0];
  const OdDbMlineVertex& b = data->m_vertices[1];
  const OdGeMatrix3d worldToDevice = view->layoutHelper()->activeView()->worldToDeviceMatrix();
  for (OdUInt32 e = 0; e < a.elements.length() && e < b.elements.length(); ++e) {
    const OdGePoint3d start = a.position + a.miter * a.elements[e].elementParams[0];
    const OdGePoint3d end = b.position + b.miter * b.elements[e].elementParams[0];
    const OdGePoint3d device = worldToDevice * (start + (end - start) / 2.0);
    bool lit = false;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const int x = int(std::lround(device.x)) + dx;
        const int y = int(std::lround(device.y)) + dy;
        lit = lit || (x >= 0 && y >= 0 && x < picture.width && y < picture.height &&
                      picture.at(x, y) != RGB(0, 0, 0));
      }
    EXPECT_TRUE(lit) << e;
  }
}

} // namespace
