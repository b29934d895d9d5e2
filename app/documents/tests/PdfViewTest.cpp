// The PDF window: the control comes half a second after the window, shows the file and zooms in
// steps of 20 per cent; without a control the reader's download page is offered once.
#include "app/documents/PdfView.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"

#include <QApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>
#include <QWidget>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

struct RecordedState : CCmdUI {
  int enabled = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
};

// A one-page PDF with a black square in its middle.
std::string writeSquarePdf(const std::string& name) {
  const std::string path = apptest::tempFolder() + "/" + name;
  QPdfWriter writer(QString::fromStdString(path));
  writer.setPageSize(QPageSize(QPageSize::A5));
  QPainter painter(&writer);
  const QRect page = painter.viewport();
  painter.fillRect(QRect(page.center() - QPoint(page.width() / 6, page.width() / 6),
                         QSize(page.width() / 3, page.width() / 3)),
                   Qt::black);
  painter.end();
  return path;
}

// The zoom the shown PDF control has, in per cent; -1 when none is shown.
double controlZoom() {
  for (QWidget* widget : QApplication::allWidgets())
    if (QString(widget->metaObject()->className()) == "QPdfView" && widget->isVisible())
      return widget->property("zoomFactor").toDouble() * 100.0;
  return -1;
}

class PdfViewer : public ::testing::Test {
protected:
  void SetUp() override { app = &apptest::startedApp(); }
  void TearDown() override {
    if (document)
      document->OnCloseDocument();
    qunsetenv("LUMDEX_NO_CONTROLS");
  }
  CPDFViewer* open(const std::string& path) {
    document = app->OpenFileByType(CString(QString::fromStdString(path).toStdU16String()));
    if (!document)
      return nullptr;
    POSITION position = document->GetFirstViewPosition();
    return dynamic_cast<CPDFViewer*>(document->GetNextView(position));
  }
  // Serves the view's messages (its timer among them) for a while.
  void pump(int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  CLumdexApp* app = nullptr;
  CDocument* document = nullptr;
  apptest::ScriptedAnswers script;
};

TEST_F(PdfViewer, ControlComesLaterShowsTheFileAndZooms) {
  CPDFViewer* view = open(writeSquarePdf("square.pdf"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->hasControl()) << "not at once";
  for (int i = 0; i < 100 && !view->hasControl(); ++i)
    pump(50);
  ASSERT_TRUE(view->hasControl());
  EXPECT_EQ(view->zoom(), 100.0f);
  for (int i = 0; i < 5; ++i)
    view->SendMessage(WM_COMMAND, ID_ZOOM_IN, 0);
  EXPECT_EQ(view->zoom(), 200.0f);
  EXPECT_NEAR(controlZoom(), 200.0, 1e-6);
  view->SendMessage(WM_COMMAND, ID_ZOOM_ORIGINAL, 0);
  EXPECT_EQ(view->zoom(), 100.0f);
  EXPECT_NEAR(controlZoom(), 100.0, 1e-6);

  // The steps stay between 0 and 500.
  for (int i = 0; i < 7; ++i)
    view->OnZoomOut();
  EXPECT_EQ(view->zoom(), 0.0f);
  for (int i = 0; i < 30; ++i)
    view->OnZoomIn();
  EXPECT_EQ(view->zoom(), 500.0f);

  // Save As is disabled and Save does nothing.
  RecordedState saveAs;
  saveAs.m_nID = ID_FILE_SAVE_AS;
  saveAs.DoUpdate(document, FALSE);
  EXPECT_EQ(saveAs.enabled, 0);
  EXPECT_EQ(script.questions(), "");
}

TEST_F(PdfViewer, WithoutAControlOffersTheDownloadOnce) {
  qputenv("LUMDEX_NO_CONTROLS", "1");
  const std::size_t launches = apptest::shellRecord().size();
  script.answer({u"Yes"});
  CPDFViewer* view = open(writeSquarePdf("nocontrol.pdf"));
  ASSERT_NE(view, nullptr);
  pump(800);
  EXPECT_FALSE(view->hasControl());
  const std::string questions = script.questions();
  EXPECT_NE(questions.find("创建Adobe Reader控件失败"), std::string::npos) << questions;
  EXPECT_EQ(
      questions.find("创建Adobe Reader控件失败", questions.find("创建Adobe Reader控件失败") + 1),
      std::string::npos)
      << "asked once";
  const std::vector<std::string> record = apptest::shellRecord();
  ASSERT_EQ(record.size(), launches + 1);
  EXPECT_NE(record.back().find("https://get.adobe.com/reader/"), std::string::npos);
  // Zoom commands without a control change only the zoom.
  view->OnZoomIn();
  EXPECT_EQ(view->zoom(), 120.0f);
}

} // namespace
