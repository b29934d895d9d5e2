// A drawing read on a thread of its own: the window answers and shows the read's progress
// meanwhile, Esc stops the read, an open stopped in its read or in its first drawing leaves no
// document, and files asked for meanwhile open afterwards.

#include "app/drawing/DrawingRead.h"
#include "app/drawing/DwgDoc.h"
#include "app/drawing/DwgViewer.h"
#include "app/resources/Resource.h"
#include "app/shell/ChildFrm.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "display/bridge/layout/OdGsLayoutHelper.h"
#include "fileio/dxf/bench/SyntheticDxf.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/vectorise/OdGsView.h"
#include "platform/user/WinUserHost.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include <LumdexTestPaths.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

CString utf16(const fs::path& path) {
  return CString(QString::fromStdString(path.string()).toStdU16String());
}

// Handles the messages of this thread until `done` holds or 30 s have passed.
template <class Done>
bool pumpUntil(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits on the worker for `done`, at most 30 s.
template <class Done>
bool waitFor(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::atomic<bool> g_progressShown{false};

// A timer of the main frame: the progress bar at half and the meter's text in the status bar.
void lookAtTheProgress(HWND, UINT, UINT_PTR, DWORD) {
  CMainFrame* frame = lumdexApp()->mainFrame();
  if (frame->m_wndStatusBar.GetPaneProgress(2) == 50 &&
      frame->m_wndStatusBar.GetPaneText(1).Find(u"已完成 50%") >= 0)
    g_progressShown = true;
}

class DrawingRead : public ::testing::Test {
protected:
  void SetUp() override {
    app = &apptest::startedApp();
    frame = app->mainFrame();
    ASSERT_NE(frame, nullptr);
    frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
    folder = fs::path(apptest::tempFolder()) / "drawing-read.d";
    fs::create_directories(folder);
  }
  CString outputText() {
    CString text;
    frame->m_wndOutput.m_wndOutput.GetWindowText(text);
    text.Remove(u'\r');
    return text;
  }
  // The drawing documents the application holds.
  int drawingDocuments() {
    int count = 0;
    for (POSITION position = app->m_pDrawingTemplate->GetFirstDocPosition(); position;)
      if (dynamic_cast<CDwgDoc*>(app->m_pDrawingTemplate->GetNextDoc(position)))
        ++count;
    return count;
  }
  // The drawing example_2000, whose first drawing a test catches while it runs.
  static CString pendingDrawingPath() {
    return utf16(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2000.dwg");
  }
  // That drawing opened, its first drawing still to come: the document and its view.
  void openPendingDrawing(CDwgDoc*& document, CDwgViewer*& view) {
    const CString path = pendingDrawingPath();
    document = dynamic_cast<CDwgDoc*>(app->OpenFileByType(path));
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->m_bFirstDrawPending);
    POSITION position = document->GetFirstViewPosition();
    view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
    ASSERT_NE(view, nullptr);
  }
  CLumdexApp* app = nullptr;
  CMainFrame* frame = nullptr;
  fs::path folder;
  apptest::ScriptedAnswers answers;
};

// While the work runs, this thread serves its window: the frame's timer comes and finds the
// worker's meter in the status bar's progress bar and text.
TEST_F(DrawingRead, TheWindowAnswersAndShowsTheProgressWhileTheWorkRuns) {
  g_progressShown = false;
  const UINT_PTR timer = ::SetTimer(frame->m_hWnd, 0x5EAD, 20, &lookAtTheProgress);
  CDrawingRead read;
  bool seen = false;
  EXPECT_TRUE(read.Run([&] {
    OdDbHostAppProgressMeter* meter = app->newProgressMeter();
    ASSERT_NE(meter, static_cast<OdDbHostAppProgressMeter*>(app));
    meter->start(OdString(u"Loading .dwg file..."));
    meter->setLimit(10);
    for (int i = 0; i < 5; ++i)
      meter->meterProgress();
    seen = waitFor([] { return g_progressShown.load(); });
  }));
  ::KillTimer(frame->m_hWnd, timer);
  EXPECT_TRUE(seen);
  // This thread keeps the application's own meter.
  EXPECT_EQ(app->newProgressMeter(), static_cast<OdDbHostAppProgressMeter*>(app));
}

// Esc stops the work at its meter's next step; the read answers that it was cancelled. The
// work's own error comes back to the caller.
TEST_F(DrawingRead, EscStopsTheReadAndTheWorksErrorComesBack) {
  frame->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
  CDrawingRead read;
  OdResult stoppedBy = eOk;
  EXPECT_FALSE(read.Run([&] {
    OdDbHostAppProgressMeter* meter = app->newProgressMeter();
    meter->setLimit(1000000);
    try {
      for (int i = 0; i < 1000000; ++i) {
        meter->meterProgress();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } catch (const OdError& error) {
      stoppedBy = error.code();
      throw;
    }
  }));
  EXPECT_TRUE(read.Cancelled());
  EXPECT_EQ(stoppedBy, eUserBreak);

  CDrawingRead failing;
  try {
    failing.Run([] { throw OdError(eInvalidInput); });
    ADD_FAILURE() << "nothing thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

// The read's figure over its phases never falls: each phase goes on from where the one before it
// left the bar, a DWG file's object map (its first phase) filling the first fifth.
TEST_F(DrawingRead, TheFigureOfAReadRisesOverItsPhasesAndNeverFalls) {
  struct Case {
    const char* file;
    std::vector<int> expected; // after the map's steps, a phase of one step, half the objects, all
  };
  for (const Case& row : {Case{"libredwg/2000/Leader.dwg", {20, 20, 60, 100}},
                          Case{"libredwg/2000/Leader.dxf", {100, 100, 100, 100}}}) {
    SCOPED_TRACE(row.file);
    CDrawingRead read;
    std::vector<int> figures;
    std::vector<int> marks;
    EXPECT_TRUE(read.Run([&] {
      read.OpenFile(OdString(utf16(fs::path(LUMDEX_CORPUS_DIR) / row.file).GetString()));
      OdDbHostAppProgressMeter* meter = app->newProgressMeter();
      const auto phase = [&](int limit, int steps) {
        meter->start(OdString(u"phase"));
        meter->setLimit(limit);
        for (int i = 0; i < steps; ++i) {
          meter->meterProgress();
          figures.push_back(read.Percent());
        }
        meter->stop();
        figures.push_back(read.Percent());
      };
      phase(10, 10);
      marks.push_back(read.Percent());
      phase(1000, 1);
      marks.push_back(read.Percent());
      meter->start(OdString(u"objects"));
      meter->setLimit(100);
      for (int i = 0; i < 100; ++i) {
        meter->meterProgress();
        figures.push_back(read.Percent());
        if (i == 49 || i == 99)
          marks.push_back(read.Percent());
      }
    }));
    EXPECT_EQ(marks, row.expected);
    EXPECT_TRUE(std::is_sorted(figures.begin(), figures.end()));
  }
}

// The main window's bar and status text, read by a timer of the main frame while a drawing opens;
// the read's hold and the first drawing's are let go once each is seen.
struct BarReading {
  int position;
  CString text;
};
struct OpenWatch {
  fs::path readHold;
  fs::path drawHold;
  // What the status text of the drawing's hold holds.
  const char16_t* drawnText;
  std::vector<BarReading> readings;
  int readSeen = 0;
  int drawSeen = 0;
};
OpenWatch* g_watch = nullptr;

void watchTheOpen(HWND, UINT, UINT_PTR, DWORD) {
  CMainFrame* frame = lumdexApp()->mainFrame();
  const CString text = frame->m_wndStatusBar.GetPaneText(1);
  const bool reading = text.Find(u"正在打开图纸：已完成") == 0;
  if (!reading && !CDwgViewer::FirstDrawRunning())
    return;
  OpenWatch& watch = *g_watch;
  watch.readings.push_back({int(frame->m_wndStatusBar.GetPaneProgress(2)), text});
  std::error_code error;
  if (reading && ++watch.readSeen == 3)
    fs::remove(watch.readHold, error);
  if (CDwgViewer::FirstDrawRunning() && text.Find(watch.drawnText) >= 0 && ++watch.drawSeen == 3)
    fs::remove(watch.drawHold, error);
}

// The bar rises over the whole open and never falls: the read (held in its course) fills it up to
// its share, its text the read's own per cent, and the first drawing (held at its start, or too
// short to be seen) goes on from there, its text naming it; a drawing by the pool's threads shows
// the entities drawn of those to draw. DWG files read on the pool's threads, DXF files on one.
TEST_F(DrawingRead, TheOpensBarRisesOverTheReadAndTheFirstDrawingAndNeverFalls) {
  struct Case {
    const char* file;
    const char* holdEnv; // the first drawing's hold, or none for a drawing too short to be seen
  };
  constexpr int kShare = CDrawingRead::kOpenReadShare;
  for (const Case& row : {Case{"libredwg/example_2013.dwg", "LUMDEX_DRAW_HOLD"},
                          Case{"libredwg/example_2000.dwg", "LUMDEX_DRAW_HOLD"},
                          Case{"libredwg/sample_2004.dxf", "LUMDEX_DRAW_HOLD"},
                          Case{"libredwg/example_2013.dwg", "LUMDEX_THREADS_HOLD"},
                          Case{"libredwg/example_2000.dwg", nullptr}}) {
    SCOPED_TRACE(std::string(row.file) + " " + (row.holdEnv ? row.holdEnv : "no hold"));
    const bool threads = row.holdEnv && std::string(row.holdEnv) == "LUMDEX_THREADS_HOLD";
    OpenWatch watch{folder / "read-hold",
                    folder / "draw-hold",
                    threads ? u"已绘制" : u"正在绘制图形",
                    {},
                    0,
                    0};
    g_watch = &watch;
    std::ofstream(watch.readHold) << "hold";
    ::setenv("LUMDEX_READ_HOLD", watch.readHold.string().c_str(), 1);
    if (row.holdEnv) {
      std::ofstream(watch.drawHold) << "hold";
      ::setenv(row.holdEnv, watch.drawHold.string().c_str(), 1);
    }
    const int before = drawingDocuments();
    // Nothing of an earlier read is left in the status bar.
    frame->ShowProgress(FALSE);
    frame->SetStatusText(u"");
    const UINT_PTR timer = ::SetTimer(frame->m_hWnd, 0x5EB1, 10, &watchTheOpen);
    const CString path = utf16(fs::path(LUMDEX_CORPUS_DIR) / row.file);
    auto* document = dynamic_cast<CDwgDoc*>(app->OpenFileByType(path));
    CDwgViewer* view = nullptr;
    if (document) {
      POSITION position = document->GetFirstViewPosition();
      view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
    }
    if (view)
      view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::KillTimer(frame->m_hWnd, timer);
    ::unsetenv("LUMDEX_READ_HOLD");
    if (row.holdEnv)
      ::unsetenv(row.holdEnv);
    std::error_code error;
    fs::remove(watch.readHold, error);
    fs::remove(watch.drawHold, error);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(document->m_bFirstDrawPending);

    std::string trail;
    for (const BarReading& reading : watch.readings)
      trail += std::to_string(reading.position) + " " + reading.text.toNarrow(65001) + "\n";
    SCOPED_TRACE(trail);
    for (std::size_t i = 1; i < watch.readings.size(); ++i)
      EXPECT_GE(watch.readings[i].position, watch.readings[i - 1].position) << "at " << i;
    // The read's text is its own per cent; the bar holds the read's share of it.
    EXPECT_GE(watch.readSeen, 3);
    for (const BarReading& reading : watch.readings) {
      int percent = -1;
      if (std::sscanf(reading.text.toNarrow(65001).c_str(), "正在打开图纸：已完成 %d%%",
                      &percent) == 1) {
        EXPECT_EQ(reading.position, percent * kShare / 100);
      }
    }
    if (row.holdEnv) {
      ASSERT_GE(watch.drawSeen, 3);
      const BarReading& drawing = watch.readings.back();
      EXPECT_GE(drawing.position, kShare);
      EXPECT_EQ(drawing.text.Find(u"正在绘制图形"), 0);
      if (threads) {
        int drawn = -1, total = -1;
        ASSERT_EQ(std::sscanf(drawing.text.toNarrow(65001).c_str(),
                              "正在绘制图形：已绘制 %d / %d 个实体", &drawn, &total),
                  2);
        EXPECT_GT(total, 0);
        EXPECT_EQ(drawing.position, kShare + drawn * (100 - kShare) / total);
      }
    }
    document->OnCloseDocument();
    ASSERT_EQ(drawingDocuments(), before);
  }
  g_watch = nullptr;
}

// The camera of a view: its target and field.
struct Camera {
  double x = 0.0, y = 0.0, field = 0.0;
  static Camera of(OdGsView* view) {
    return view ? Camera{view->target().x, view->target().y, view->fieldHeight()} : Camera{};
  }
  bool near(const Camera& other) const {
    const double tolerance = 1e-9 * std::max(1.0, field);
    return std::fabs(x - other.x) <= tolerance && std::fabs(y - other.y) <= tolerance &&
           std::fabs(field - other.field) <= tolerance;
  }
};

// The fill of the cache behind a large drawing's first picture, held by the threads' hold, and
// input that moves the view given into it: the camera before and once its change was seen (or 3 s
// had passed), and the bar meanwhile.
struct FillWatch {
  CDwgViewer* view = nullptr;
  void (*input)(CDwgViewer& view) = nullptr;
  fs::path hold;
  int state = 0;
  int waited = 0;
  Camera before;
  Camera seen;
  std::vector<int> bar;
};
FillWatch* g_fill = nullptr;

void watchTheFill(HWND, UINT, UINT_PTR, DWORD) {
  FillWatch& watch = *g_fill;
  if (!CDwgViewer::FirstDrawRunning() || watch.state == 2 || !watch.view->layoutHelper())
    return;
  watch.bar.push_back(int(lumdexApp()->mainFrame()->m_wndStatusBar.GetPaneProgress(2)));
  auto* device =
      dynamic_cast<OdGsBaseVectorizeDevice*>(watch.view->layoutHelper()->underlyingDevice().get());
  OdGsView* view = watch.view->layoutHelper()->activeView().get();
  std::error_code error;
  const auto letGo = [&] {
    watch.seen = Camera::of(view);
    watch.state = 2;
    fs::remove(watch.hold, error);
  };
  if (watch.state == 0) {
    // The first pass of the view's part goes on; the threads are held again once the fill runs,
    // which it does once that pass has left entities out.
    if (!device || !view || device->viewPartFirst() || device->viewPartLeftOut() == 0) {
      fs::remove(watch.hold, error);
      if (++watch.waited > 3000)
        letGo();
      return;
    }
    std::ofstream(watch.hold) << "hold";
    watch.waited = 0;
    watch.before = Camera::of(view);
    watch.input(*watch.view);
    watch.state = 1;
    return;
  }
  if (!Camera::of(view).near(watch.before) || ++watch.waited > 300)
    letGo();
}

// Opens the drawing with the pool's threads held at the fill behind its first picture, the watch
// giving its input there, and ends the first drawing: the opened view, or null.
CDwgViewer* openWatchingTheFill(const fs::path& file, FillWatch& watch, CDwgDoc*& document) {
  g_fill = &watch;
  std::ofstream(watch.hold) << "hold";
  ::setenv("LUMDEX_THREADS_HOLD", watch.hold.string().c_str(), 1);
  document = dynamic_cast<CDwgDoc*>(lumdexApp()->OpenFileByType(utf16(file)));
  CDwgViewer* view = nullptr;
  if (document) {
    POSITION position = document->GetFirstViewPosition();
    view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
  }
  if (view) {
    watch.view = view;
    const HWND frame = lumdexApp()->mainFrame()->m_hWnd;
    const UINT_PTR timer = ::SetTimer(frame, 0x5EB2, 10, &watchTheFill);
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::KillTimer(frame, timer);
  }
  ::unsetenv("LUMDEX_THREADS_HOLD");
  std::error_code error;
  fs::remove(watch.hold, error);
  g_fill = nullptr;
  return view;
}

// The view's centre on the screen.
CPoint screenCentre(CDwgViewer& view) {
  CRect client;
  view.GetClientRect(&client);
  CPoint centre = client.CenterPoint();
  view.ClientToScreen(&centre);
  return centre;
}

// Input that moves the view, given while the cache of a large drawing is filled behind its first
// picture (the pool's threads held at the fill): the view moves while the first drawing still
// runs, once; the drawing then ends with every entity drawn, and the bar never fell. A wheel
// notch, a middle-button drag and the typed ZOOM with its option I.
TEST_F(DrawingRead,
       InputThatMovesTheViewDuringTheFillBehindTheFirstPictureMovesItBeforeTheFillEnds) {
  const fs::path file = folder / "fill-behind.dxf";
  constexpr int kEntities = 21000;
  std::ofstream(file, std::ios::binary) << exSyntheticDxf(kEntities);
  struct Case {
    const char* name;
    void (*input)(CDwgViewer& view);
  };
  for (const Case& row :
       {Case{"wheel",
             [](CDwgViewer& view) {
               const CPoint centre = screenCentre(view);
               ::PostMessageW(view.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120),
                              MAKELPARAM(WORD(centre.x), WORD(centre.y)));
             }},
        Case{"middle-button pan",
             [](CDwgViewer& view) {
               CRect client;
               view.GetClientRect(&client);
               const CPoint at = client.CenterPoint();
               ::PostMessageW(view.m_hWnd, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(at.x, at.y));
               for (int step = 20; step <= 100; step += 20)
                 ::PostMessageW(view.m_hWnd, WM_MOUSEMOVE, MK_MBUTTON,
                                MAKELPARAM(at.x + step, at.y));
               ::PostMessageW(view.m_hWnd, WM_MBUTTONUP, 0, MAKELPARAM(at.x + 100, at.y));
             }},
        Case{"typed ZOOM I", [](CDwgViewer&) {
               lumdexApp()->ExecuteCommandLine(u"Z");
               lumdexApp()->ExecuteCommandLine(u"I");
             }}}) {
    SCOPED_TRACE(row.name);
    FillWatch watch;
    watch.input = row.input;
    watch.hold = folder / "fill-hold";
    const int before = drawingDocuments();
    CDwgDoc* document = nullptr;
    CDwgViewer* view = openWatchingTheFill(file, watch, document);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(document->m_bFirstDrawPending);
    ASSERT_EQ(watch.state, 2);
    EXPECT_FALSE(watch.seen.near(watch.before));
    // What waited comes after the drawing: the input is not taken twice.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    EXPECT_TRUE(Camera::of(view->layoutHelper()->activeView().get()).near(watch.seen));
    EXPECT_TRUE(std::is_sorted(watch.bar.begin(), watch.bar.end()));
    EXPECT_EQ(outputText().Find(u"正在打开图纸，命令未执行"), -1) << outputText().toNarrow(65001);
    // Every entity is drawn into the cache.
    const OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(
        document->database()->getModelSpaceId().openObjectOrThrow(OdDb::kForRead));
    int entities = 0;
    int drawn = 0;
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
      const OdDbEntityPtr entity = it->entity();
      ++entities;
      const auto* node = dynamic_cast<const OdGsEntityNode*>(entity->gsNode());
      OdGeExtents3d extents;
      drawn += node && node->viewExtents(nullptr, extents) ? 1 : 0;
    }
    EXPECT_EQ(entities, kEntities);
    EXPECT_EQ(drawn, entities);
    document->OnCloseDocument();
    EXPECT_EQ(drawingDocuments(), before);
  }
}

// A command's keys (Ctrl+P) pressed in the command window or in the view while the cache is
// filled behind the first picture: nothing is typed, and the command comes once the drawing has
// ended.
TEST_F(DrawingRead, ACommandsKeysDuringTheFillWaitForItsEndAndAreNeverTyped) {
  const fs::path file = folder / "fill-keys.dxf";
  std::ofstream(file, std::ios::binary) << exSyntheticDxf(21000);
  const auto chord = [](HWND window) {
    auto modifiers = std::make_shared<lumdex::user::MessageExtra>();
    modifiers->control = true;
    modifiers->text = u"p";
    lumdex::user::postInputMessage(window, WM_KEYDOWN, 'P', 1, {0, 0}, modifiers);
    lumdex::user::postInputMessage(window, WM_KEYUP, 'P', 1, {0, 0}, modifiers);
  };
  struct Case {
    const char* name;
    void (*input)(CDwgViewer& view);
  };
  static decltype(chord)* pressed = &chord;
  for (const Case& row :
       {Case{"command window",
             [](CDwgViewer&) {
               (*pressed)(lumdexApp()->mainFrame()->m_wndOutput.m_wndInput.m_hWnd);
             }},
        Case{"view", [](CDwgViewer& view) { (*pressed)(view.m_hWnd); }}}) {
    SCOPED_TRACE(row.name);
    FillWatch watch;
    watch.input = row.input;
    watch.hold = folder / "fill-keys-hold";
    CDwgDoc* document = nullptr;
    CDwgViewer* view = openWatchingTheFill(file, watch, document);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(document->m_bFirstDrawPending);
    EXPECT_EQ(watch.state, 2);
    bool printAsked = false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_COMMAND && LOWORD(message.wParam) == ID_FILE_PRINT) {
        printAsked = true; // not run: it would open the print's dialogs
      } else {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
    EXPECT_TRUE(printAsked);
    CString typed;
    frame->m_wndOutput.m_wndInput.GetWindowText(typed);
    EXPECT_EQ(typed.Find(u'p'), -1) << typed.toNarrow(65001);
    document->OnCloseDocument();
  }
}

// The classes of a drawing's objects by handle.
std::map<OdUInt64, std::string> objectsOf(OdDbDatabase* database) {
  std::map<OdUInt64, std::string> objects;
  for (OdDbHandleTreeIterator it(*OdDbDatabaseImpl::getImpl(database)->objectMap()); !it.done();
       it.next()) {
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    objects[OdUInt64(it.stub()->handle())] =
        object.isNull() ? std::string("-")
                        : CString(object->getRxClass()->name().wideChars()).toNarrow(65001);
  }
  return objects;
}

// A drawing read on the worker holds what the same read on this thread holds: every object under
// the same handle with the same class.
TEST_F(DrawingRead, TheWorkersReadEqualsTheReadOnThisThread) {
  for (const char* name :
       {"libredwg/example_2000.dwg", "libredwg/example_2004.dwg", "libredwg/example_2013.dwg",
        "libredwg/sample_2004.dxf", "acadsharp/sample_AC1018.dwg"}) {
    SCOPED_TRACE(name);
    const OdString path(utf16(fs::path(LUMDEX_CORPUS_DIR) / name).GetString());
    const OdDbDatabasePtr here = app->readDrawing(path);
    CDrawingRead read;
    OdDbDatabasePtr there;
    ASSERT_TRUE(read.Run([&] {
      there = app->readDrawingStream(read.OpenFile(path).get(), true, false, OdString());
    }));
    ASSERT_FALSE(there.isNull());
    const std::map<OdUInt64, std::string> objects = objectsOf(here.get());
    EXPECT_GT(objects.size(), 100u);
    EXPECT_EQ(objectsOf(there.get()), objects);
  }
}

// An open stopped while its file is read leaves no document and no box, only a line in the
// command window; a file asked for meanwhile is held, then opened once the open has ended.
TEST_F(DrawingRead, AnOpenStoppedInItsReadLeavesNoDocumentAndTheHeldFileOpensAfter) {
  const fs::path hold = folder / "hold";
  std::ofstream(hold) << "hold";
  ::setenv("LUMDEX_READ_HOLD", hold.string().c_str(), 1);
  const int before = drawingDocuments();
  static CString s_later;
  s_later = utf16(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2000.dwg");
  // Once the read waits at its hold: another file is asked for, then Esc.
  const UINT_PTR timer =
      ::SetTimer(frame->m_hWnd, 0x5EAE, 50, [](HWND window, UINT, UINT_PTR id, DWORD) {
        CLumdexApp* app = lumdexApp();
        if (app->mainFrame()->m_wndStatusBar.GetPaneText(1).Find(u"已完成 30%") < 0)
          return;
        ::KillTimer(window, id);
        EXPECT_EQ(app->OpenFileByType(s_later), nullptr);
        ::PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
      });
  const CString path = utf16(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/sample_2004.dxf");
  EXPECT_EQ(app->OpenFileByType(path), nullptr);
  ::KillTimer(frame->m_hWnd, timer);
  ::unsetenv("LUMDEX_READ_HOLD");
  EXPECT_EQ(drawingDocuments(), before);
  EXPECT_EQ(answers.questions(), "");
  const CString output = outputText();
  EXPECT_GE(output.Find(u"将在正在打开的图纸打开之后打开"), 0) << output.toNarrow(65001);
  EXPECT_GE(output.Find(u"已取消打开图纸<" + path + u">"), 0) << output.toNarrow(65001);
  // The held file opens now.
  EXPECT_TRUE(pumpUntil([&] { return drawingDocuments() == before + 1; }));
  for (POSITION position = app->m_pDrawingTemplate->GetFirstDocPosition(); position;) {
    CDocument* document = app->m_pDrawingTemplate->GetNextDoc(position);
    if (document->GetPathName() == s_later)
      document->OnCloseDocument();
  }
  EXPECT_EQ(drawingDocuments(), before);
}

// An open stopped while the drawing is first drawn closes its document: the drawing serves the
// window's messages from its first entity on, and Esc or the document window's close box among
// them ends it.
TEST_F(DrawingRead, AnOpenStoppedInItsFirstDrawingClosesTheDocument) {
  for (const bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Esc");
    frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
    const int before = drawingDocuments();
    CDwgDoc* document = nullptr;
    CDwgViewer* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPendingDrawing(document, view));
    if (closeBox)
      view->GetParentFrame()->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    else
      frame->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    // What the stopped drawing says (a font it substitutes) is not written after the cancel.
    app->warning(OdString(u"said by the stopped drawing"));
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(pumpUntil([&] { return drawingDocuments() == before; }));
    app->FlushWarnings();
    const CString output = outputText();
    EXPECT_GE(output.Find(u"已取消打开图纸<"), 0) << output.toNarrow(65001);
    EXPECT_EQ(output.Find(u"said by the stopped drawing"), -1) << output.toNarrow(65001);
  }
}

// While a drawing is first drawn its menus offer their commands: one chosen (posted as the menu
// bar posts it) is held and runs once the drawing has ended; 关闭 stops the open as a close does.
TEST_F(DrawingRead, AMenuCommandChosenDuringTheFirstDrawingRunsAfterItAndACloseStopsTheOpen) {
  const fs::path hold = folder / "draw-hold";
  ::setenv("LUMDEX_DRAW_HOLD", hold.string().c_str(), 1);
  struct Chosen {
    UINT command = 0;
    fs::path hold;
    bool seen = false;
    UINT closeState = 0;
    UINT chosenState = 0;
    bool ranDuring = false;
    bool outputVisible = false;
  };
  static Chosen s_chosen;
  for (const UINT command : {UINT(ID_VIEW_COMMANDWND), UINT(ID_FILE_CLOSE)}) {
    SCOPED_TRACE(command == ID_FILE_CLOSE ? "close" : "command window");
    frame->m_wndOutput.m_wndOutput.SetWindowText(u"");
    const int before = drawingDocuments();
    const bool outputVisible = frame->m_wndOutput.IsVisible() != FALSE;
    std::ofstream(hold) << "hold";
    s_chosen = Chosen{command, hold, false, 0, 0, false, outputVisible};
    CDwgDoc* document = nullptr;
    CDwgViewer* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(openPendingDrawing(document, view));
    // In the drawing's hold: the menus are opened (their items updated), the command chosen.
    const UINT_PTR timer =
        ::SetTimer(frame->m_hWnd, 0x5EAF, 20, [](HWND window, UINT, UINT_PTR id, DWORD) {
          if (!CDwgViewer::FirstDrawRunning())
            return;
          ::KillTimer(window, id);
          const HMENU bar = ::GetMenu(window);
          for (int index = 0; bar && index < ::GetMenuItemCount(bar); ++index)
            ::SendMessageW(window, WM_INITMENUPOPUP,
                           reinterpret_cast<WPARAM>(::GetSubMenu(bar, index)), index);
          s_chosen.closeState = ::GetMenuState(bar, ID_FILE_CLOSE, MF_BYCOMMAND);
          s_chosen.chosenState = ::GetMenuState(bar, s_chosen.command, MF_BYCOMMAND);
          ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(s_chosen.command, 0), 0);
          // A few rounds of the drawing's serving: the command waits meanwhile.
          ::SetTimer(window, 0x5EB0, 150, [](HWND window, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(window, id);
            CMainFrame* main = lumdexApp()->mainFrame();
            s_chosen.ranDuring = (main->m_wndOutput.IsVisible() != FALSE) != s_chosen.outputVisible;
            s_chosen.seen = true;
            std::error_code error;
            fs::remove(s_chosen.hold, error);
          });
        });
    view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ::KillTimer(frame->m_hWnd, timer);
    ::KillTimer(frame->m_hWnd, 0x5EB0);
    std::error_code error;
    fs::remove(hold, error);
    EXPECT_FALSE(s_chosen.closeState & (MF_GRAYED | MF_DISABLED));
    EXPECT_FALSE(s_chosen.chosenState & (MF_GRAYED | MF_DISABLED));
    if (command == ID_FILE_CLOSE) {
      // The close ends the drawing at once.
      EXPECT_TRUE(pumpUntil([&] { return drawingDocuments() == before; }));
      const CString output = outputText();
      EXPECT_GE(output.Find(u"已取消打开图纸<" + pendingDrawingPath() + u">"), 0)
          << output.toNarrow(65001);
    } else {
      EXPECT_TRUE(s_chosen.seen);
      EXPECT_FALSE(s_chosen.ranDuring);
      EXPECT_TRUE(
          pumpUntil([&] { return (frame->m_wndOutput.IsVisible() != FALSE) != outputVisible; }));
      frame->SendMessage(WM_COMMAND, ID_VIEW_COMMANDWND);
      EXPECT_EQ(frame->m_wndOutput.IsVisible() != FALSE, outputVisible);
      EXPECT_EQ(drawingDocuments(), before + 1);
      document->OnCloseDocument();
    }
    ASSERT_EQ(drawingDocuments(), before);
  }
  ::unsetenv("LUMDEX_DRAW_HOLD");
}

// A menu of the menu bar opened while the drawing is first drawn offers its commands; still open
// when the drawing has ended, it shows them as they are then at the next idle pass.
TEST_F(DrawingRead, AMenuOpenWhenTheFirstDrawingEndsShowsItsItemsAsTheyAreThen) {
  QMenuBar* bar = lumdex::widgets::menuBarOf(frame->m_hWnd);
  ASSERT_NE(bar, nullptr);
  const fs::path hold = folder / "menu-hold";
  std::ofstream(hold) << "hold";
  ::setenv("LUMDEX_DRAW_HOLD", hold.string().c_str(), 1);
  struct Opened {
    QMenuBar* bar = nullptr;
    fs::path hold;
    QMenu* menu = nullptr;
    bool allOffered = false;
  };
  static Opened s_opened;
  s_opened = Opened{bar, hold, nullptr, false};
  CDwgDoc* document = nullptr;
  CDwgViewer* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(openPendingDrawing(document, view));
  // In the drawing's hold: the third menu (some of whose commands are unavailable once the drawing
  // is shown) is opened, then the drawing let go.
  const UINT_PTR timer =
      ::SetTimer(frame->m_hWnd, 0x5EB2, 20, [](HWND window, UINT, UINT_PTR id, DWORD) {
        if (!CDwgViewer::FirstDrawRunning())
          return;
        ::KillTimer(window, id);
        QAction* third = s_opened.bar->actions().value(2);
        s_opened.bar->setActiveAction(third);
        s_opened.menu =
            third && third->menu() && third->menu()->isVisible() ? third->menu() : nullptr;
        s_opened.allOffered = s_opened.menu != nullptr;
        for (QAction* action : s_opened.menu ? s_opened.menu->actions() : QList<QAction*>())
          if (!action->isSeparator() && !action->isEnabled())
            s_opened.allOffered = false;
        std::error_code error;
        fs::remove(s_opened.hold, error);
      });
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::KillTimer(frame->m_hWnd, timer);
  ::unsetenv("LUMDEX_DRAW_HOLD");
  std::error_code error;
  fs::remove(hold, error);
  ASSERT_FALSE(CDwgViewer::FirstDrawRunning());
  QMenu* menu = s_opened.menu;
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(s_opened.allOffered);
  ASSERT_TRUE(menu->isVisible());
  app->OnIdle(0);
  // The states the menu's update gives now.
  HMENU source = ::GetSubMenu(::GetMenu(frame->m_hWnd), 2);
  frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(source), 2);
  int unavailable = 0;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || action->menu() || !action->data().isValid())
      continue;
    const UINT command = action->data().toUInt();
    const UINT state = ::GetMenuState(source, command, MF_BYCOMMAND);
    EXPECT_EQ(action->isEnabled(), !(state & MF_GRAYED)) << command;
    unavailable += action->isEnabled() ? 0 : 1;
  }
  EXPECT_GT(unavailable, 0);
  menu->hide();
  document->OnCloseDocument();
}

// The splash stays over a drawing read but not yet drawn and goes at the first idle pass after its
// first picture, or at once with no drawing to wait for; the bulletins still wait for timer 100.
TEST_F(DrawingRead, TheSplashGoesOnceTheFirstDrawingIsOnScreen) {
  const bool firstBulletin = frame->m_bFirstBulletin;
  auto showSplash = [&] {
    if (!frame->m_pSplash) {
      frame->m_pSplash = new CSplashDlg;
      ASSERT_TRUE(frame->m_pSplash->Create(IDD_SPLASH, frame));
      frame->m_pSplash->ShowWindow(SW_SHOW);
    }
  };
  showSplash();
  const int before = drawingDocuments();
  const CString path = utf16(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2000.dwg");
  auto* document = dynamic_cast<CDwgDoc*>(app->OpenFileByType(path));
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(document->m_bFirstDrawPending);
  app->OnIdle(0);
  EXPECT_NE(frame->m_pSplash, nullptr);
  POSITION position = document->GetFirstViewPosition();
  auto* view = dynamic_cast<CDwgViewer*>(document->GetNextView(position));
  ASSERT_NE(view, nullptr);
  view->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_FALSE(document->m_bFirstDrawPending);
  app->OnIdle(0);
  EXPECT_EQ(frame->m_pSplash, nullptr);
  EXPECT_EQ(frame->m_bFirstBulletin, firstBulletin);
  document->OnCloseDocument();
  ASSERT_EQ(drawingDocuments(), before);

  showSplash();
  app->OnIdle(0);
  EXPECT_EQ(frame->m_pSplash, nullptr);
}

// A warning of the drawing shown (given after its open, when it was drawn) is written before the
// line of the next open, never after it where it reads as the next drawing's.
TEST_F(DrawingRead, AWarningComesBeforeTheNextOpensLine) {
  const int before = drawingDocuments();
  app->ForgetWarnings();
  app->warning(OdString(u"said by the drawing shown"));
  const CString path = utf16(fs::path(LUMDEX_CORPUS_DIR) / "libredwg/example_2000.dwg");
  CDocument* document = app->OpenFileByType(path);
  ASSERT_NE(document, nullptr);
  const CString output = outputText();
  const int warning = output.Find(u"警告：said by the drawing shown\n");
  const int open = output.Find(u"打开文件<" + path + u">");
  EXPECT_GE(warning, 0) << output.toNarrow(65001);
  EXPECT_GT(open, warning) << output.toNarrow(65001);
  document->OnCloseDocument();
  EXPECT_EQ(drawingDocuments(), before);
}

} // namespace
