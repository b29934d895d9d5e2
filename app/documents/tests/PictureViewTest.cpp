// The picture windows: pictures and Photoshop files drawn, fitted, zoomed, panned, paged,
// mirrored between tab groups and saved, read from the pixels they paint.
#include "app/documents/PictureView.h"
#include "app/browser/LumdexView.h"
#include "app/resources/Resource.h"
#include "app/shell/MainFrm.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/BitmapCanvas.h"
#include "graphics/vectorise/testsupport/OdTestPsdFixture.h"

#include <QString>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace apptest {
bool writeHalvesPicture(const std::string& path, unsigned width, unsigned height, unsigned leftRgb,
                        unsigned rightRgb);
bool writePagedTiff(const std::string& path, int pages, unsigned width, unsigned height);
bool readPicture(const std::string& path, std::string& type, unsigned& width, unsigned& height,
                 int x, int y, unsigned& rgb);
} // namespace apptest

inline void PrintTo(const CRect& rect, std::ostream* out) {
  *out << "(" << rect.left << ", " << rect.top << ")-(" << rect.right << ", " << rect.bottom << ")";
}

namespace {

namespace fs = std::filesystem;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

CString utf16(const std::string& path) {
  return CString(QString::fromStdString(path).toStdU16String());
}

std::string pictureFolder() {
  const std::string folder = apptest::tempFolder() + "/pictures";
  fs::create_directories(folder);
  return folder;
}

// Whether two colours are within `tolerance` in every channel.
bool near(COLORREF a, COLORREF b, int tolerance = 8) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class PictureWindow : public ::testing::Test {
protected:
  void SetUp() override {
    app = &apptest::startedApp();
    frame = app->mainFrame();
    ASSERT_NE(frame, nullptr);
  }
  void TearDown() override {
    for (CDocument* document : documents)
      document->OnCloseDocument();
  }
  template <class View>
  View* open(const std::string& path) {
    CDocument* document = app->OpenFileByType(utf16(path));
    if (!document)
      return nullptr;
    documents.push_back(document);
    POSITION position = document->GetFirstViewPosition();
    return dynamic_cast<View*>(document->GetNextView(position));
  }
  // The view painted onto a white canvas of its client size.
  struct Painted {
    std::unique_ptr<apptest::Canvas> canvas;
    CRect client;
    COLORREF at(int x, int y) const { return canvas->at(x, y); }
  };
  Painted paint(CPictureView* view) {
    Painted painted;
    view->GetClientRect(&painted.client);
    painted.canvas =
        std::make_unique<apptest::Canvas>(painted.client.Width(), painted.client.Height());
    // Grey first, so that what the view leaves unpainted shows.
    painted.canvas->dc()->FillSolidRect(painted.client, RGB(128, 128, 128));
    view->OnDraw(painted.canvas->dc());
    return painted;
  }
  CString outputText() {
    CString text;
    frame->m_wndOutput.m_wndOutput.GetWindowText(text);
    return text;
  }
  bool outputHas(const std::string& line) {
    return outputText().toNarrow(65001).find(line) != std::string::npos;
  }
  // The fit of a W x H picture into the client area, as the view computes it.
  static CRect fitOf(const CRect& client, double width, double height, bool strip) {
    const double scale = std::min(client.Width() / width, client.Height() / height);
    const int w = int(width * scale);
    const int h = int(scale * height);
    const int x = (client.Width() - w) / 2;
    const int y = (client.Height() - h) / 2;
    return CRect(x, y, x + w, y + h - (strip ? CPictureView::kStripHeight : 0));
  }
  CLumdexApp* app = nullptr;
  CMainFrame* frame = nullptr;
  std::vector<CDocument*> documents;
  apptest::ScriptedAnswers script;
};

class ImageViewer : public PictureWindow {};
class PsdViewer : public PictureWindow {};

TEST_F(ImageViewer, FitsZoomsPansAndReports) {
  const std::string quad = pictureFolder() + "/quad.png";
  ASSERT_TRUE(apptest::writeHalvesPicture(quad, 400, 300, 0xFF0000, 0x0000FF));
  auto* view = open<CImageViewer>(quad);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->loaded());
  EXPECT_EQ(view->pageCount(), 0);
  EXPECT_FALSE(view->pageStrip().m_hWnd) << "a single picture has no page strip";

  // The first paint fitted the picture to the window as it then was; fit it to the window now.
  view->ZoomToFit();
  EXPECT_TRUE(outputHas("执行【全图显示】"));
  Painted first = paint(view);
  const CRect fit = fitOf(first.client, 400, 300, false);
  EXPECT_EQ(view->drawnRect(), fit);
  const CPoint centre = fit.CenterPoint();
  EXPECT_TRUE(near(first.at(centre.x - fit.Width() / 4, centre.y), kRed));
  EXPECT_TRUE(near(first.at(centre.x + fit.Width() / 4, centre.y), kBlue));
  // A PNG fills the whole client area white first.
  EXPECT_EQ(first.at(0, 0), kWhite);
  EXPECT_EQ(first.at(first.client.right - 1, first.client.bottom - 1), kWhite);

  view->ZoomActualSize();
  EXPECT_EQ(view->drawnRect().Width(), 400);
  EXPECT_TRUE(outputHas("执行【原始大小】，当前图像宽度：400 高度：300"));
  Painted actual = paint(view);
  const CRect drawn = view->drawnRect();
  int redColumns = 0;
  for (int x = std::max(0, int(drawn.left)); x < std::min(int(drawn.right), actual.client.right);
       ++x)
    redColumns += near(actual.at(x, actual.client.Height() / 2), kRed) ? 1 : 0;
  if (drawn.left >= 0 && drawn.right <= actual.client.right)
    EXPECT_EQ(redColumns, 200);
  view->ZoomIn();
  EXPECT_TRUE(outputHas("执行【放大显示】，当前图像宽度：444 高度：333"));
  // Zoom in keeps the centre; the wheel scales by 1/0.9 and 0.9 about the centre.
  EXPECT_EQ(view->drawnRect().left, drawn.left - 22);
  view->OnMouseWheel(0, 120, CPoint(0, 0));
  EXPECT_EQ(view->drawnRect().Width(), int(444 * CPictureView::kWheelIn));
  view->OnMouseWheel(0, -120, CPoint(0, 0));
  EXPECT_EQ(view->drawnRect().Width(), int(int(444 * CPictureView::kWheelIn) * 0.9));

  // A drag moves the picture by the pointer's way and reports the pan.
  const CRect before = view->drawnRect();
  view->OnLButtonDown(MK_LBUTTON, CPoint(10, 10));
  view->OnMouseMove(MK_LBUTTON, CPoint(30, 25));
  view->OnLButtonUp(0, CPoint(35, 25));
  EXPECT_EQ(view->drawnRect(),
            CRect(before.left + 25, before.top + 15, before.right + 25, before.bottom + 15));
  EXPECT_TRUE(outputHas("执行【平移显示】"));

  // The zoom runs below paint on the canvas only: the window itself is hidden meanwhile.
  view->ShowWindow(SW_HIDE);
  // Zooming out until the size truncates to nothing refits at the next paint.
  bool refitted = false;
  for (int i = 0; i < 200 && !refitted; ++i) {
    view->ZoomOut();
    if (view->drawnRect().Height() == 0)
      paint(view);
    refitted = i > 0 && view->drawnRect() == fit;
  }
  EXPECT_TRUE(refitted);
  // Zooming in stops short of a size the view cannot hold.
  for (int i = 0; i < 120; ++i)
    view->ZoomIn();
  EXPECT_LE(view->drawnRect().Width(), CPictureView::kMaxDrawnSize);
  EXPECT_GT(view->drawnRect().Width(), CPictureView::kMaxDrawnSize / 2);
}

TEST_F(ImageViewer, PagesThroughATiff) {
  const struct {
    int pages;
    int tabs;
  } cases[] = {{1, 0}, {3, 3}, {25, 20}};
  for (const auto& row : cases) {
    const std::string path = pictureFolder() + "/pages" + std::to_string(row.pages) + ".tif";
    ASSERT_TRUE(apptest::writePagedTiff(path, row.pages, 200, 150));
    auto* view = open<CImageViewer>(path);
    ASSERT_NE(view, nullptr) << row.pages;
    EXPECT_EQ(view->pageCount(), row.pages);
    CMFCTabCtrl& strip = view->pageStrip();
    EXPECT_EQ(strip.m_hWnd ? strip.GetTabsNum() : 0, row.tabs) << row.pages;
    if (row.tabs == 0)
      continue;
    CString label;
    ASSERT_TRUE(strip.GetTabLabel(row.tabs - 1, label));
    EXPECT_EQ(label, CString(std::to_string(row.tabs).c_str()));
    view->ZoomToFit();
    Painted first = paint(view);
    // The strip squeezes the fitted picture by its height.
    EXPECT_EQ(view->drawnRect(), fitOf(first.client, 200, 150, true));
    const CPoint centre = view->drawnRect().CenterPoint();
    EXPECT_TRUE(near(first.at(centre.x, centre.y), kRed));
    strip.SetActiveTab(1);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_TRUE(near(paint(view).at(centre.x, centre.y), kGreen));
  }
}

TEST_F(ImageViewer, SaveAsWritesTheChosenFormatOnly) {
  const std::string folder = pictureFolder();
  const std::string quad = folder + "/quad.png";
  ASSERT_TRUE(apptest::writeHalvesPicture(quad, 400, 300, 0xFF0000, 0x0000FF));
  auto* view = open<CImageViewer>(quad);
  ASSERT_NE(view, nullptr);
  auto* document = dynamic_cast<CImageDoc*>(view->GetDocument());
  ASSERT_NE(document, nullptr);

  // The proposal is cut at the first '.'; a name without one gets the row's extension.
  CString name = utf16(folder + "/a.b.png");
  script.answer({u"Cancel"});
  EXPECT_FALSE(document->PromptSaveAsPicture(AFX_IDS_SAVEFILE, name, document));
  EXPECT_EQ(name, utf16(folder + "/a.bmp"));

  const std::string x = folder + "/x";
  fs::remove(x + ".jpg");
  script.answer({u"OK\t" + std::u16string(utf16(x).GetString()) + u"\tfilter=2"});
  EXPECT_FALSE(document->DoSave(nullptr, TRUE)) << "the document stays the file opened";
  EXPECT_EQ(document->encoderMimeType, CString(u"image/jpeg"));
  std::string type;
  unsigned width = 0, height = 0, rgb = 0;
  ASSERT_TRUE(apptest::readPicture(x + ".jpg", type, width, height, 50, 150, rgb));
  EXPECT_EQ(type, "JPEG");
  EXPECT_EQ(width, 400u);
  EXPECT_EQ(height, 300u);
  EXPECT_TRUE(near(RGB(rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF), kRed, 24));
  EXPECT_EQ(document->GetTitle(), CString(u"quad.png"));

  // Save does nothing for a picture.
  const auto files = [&] {
    return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
  };
  const auto count = files();
  view->GetParentFrame()->SendMessage(WM_COMMAND, ID_FILE_SAVE, 0);
  EXPECT_EQ(files(), count);
}

// The replay entry of synchronised browsing: a replayed zoom command zooms, and a replayed drag
// (press and release, no moves) shifts the picture by the whole drag at the release.
TEST_F(ImageViewer, ReplaysMirroredInput) {
  const std::string folder = pictureFolder();
  ASSERT_TRUE(apptest::writeHalvesPicture(folder + "/mirrored.bmp", 400, 300, 0x00FF00, 0x0000FF));
  auto* view = open<CImageViewer>(folder + "/mirrored.bmp");
  ASSERT_NE(view, nullptr);
  view->ZoomToFit();
  const CRect before = view->drawnRect();
  view->HandleMirroredInput(ID_ZOOM_IN, 0, 0, 0, 0);
  EXPECT_EQ(view->drawnRect().Width(), int(before.Width() / 0.9));
  EXPECT_TRUE(outputHas("执行【放大显示】"));
  const CRect zoomed = view->drawnRect();
  view->HandleMirroredInput(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10, 0);
  view->HandleMirroredInput(WM_LBUTTONUP, 0, 40, 30, 0);
  EXPECT_EQ(view->drawnRect().left, zoomed.left + 30);
  EXPECT_EQ(view->drawnRect().top, zoomed.top + 20);
  view->HandleMirroredInput(WM_MOUSEWHEEL, 0, 0, 0, -120);
  EXPECT_EQ(view->drawnRect().Width(), int(zoomed.Width() * 0.9));
}

std::uint32_t crc32Of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// A PNG whose header says 20000 x 20000, interlaced RGB, with one small IDAT.
std::string hugeInterlacedPng() {
  const auto big = [](std::string& out, std::uint32_t value) {
    for (int i = 3; i >= 0; --i)
      out.push_back(char(value >> (8 * i)));
  };
  const auto chunk = [&](std::string& out, const std::string& typed) {
    big(out, std::uint32_t(typed.size() - 4));
    out += typed;
    big(out, crc32Of(typed));
  };
  std::string header = "IHDR";
  big(header, 20000);
  big(header, 20000);
  header += std::string{8, 2, 0, 0, 1};
  std::string png = "\x89PNG\r\n\x1A\n";
  chunk(png, header);
  chunk(png, std::string("IDAT\x78\x01\x01\x04\x00\xFB\xFF\0\0\0\0\0\x04\0\x01", 19));
  chunk(png, "IEND");
  return png;
}

// A GIF of a 40 x 30 screen whose one frame says 65535 x 30 pixels (its data: a clear code and
// the end), as the damaged file of 394 bytes.
std::string gifFramePastItsScreen() {
  return std::string("GIF89a\x28\0\x1E\0\x80\0\0"
                     "\0\0\0\xFF\xFF\xFF"
                     "\x2C\0\0\0\0\xFF\xFF\x1E\0\0"
                     "\x02\x01\x2C\0;",
                     34);
}

void writeBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// A picture that GDI+ refuses (a GIF frame past its screen, a PNG past the size bound, bytes of
// no picture) and a Photoshop file whose sizes overflow open a window that says why in Chinese,
// painted on white and written to the output pane, with no question; the file list makes no
// thumbnail of them.
TEST_F(ImageViewer, RefusedPicturesSayWhy) {
  using namespace psdfixture;
  PsdFile overflowing;
  overflowing.channels = 160;
  overflowing.height = 0x6FA1B4F6;
  overflowing.width = 0x7F000028;
  overflowing.depth = 16;
  overflowing.mode = 4;
  const Bytes psd = overflowing.bytes();
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } rows[] = {
      {"frame.gif", gifFramePastItsScreen(), "已损坏或格式不受支持，无法显示。"},
      {"large.png", hugeInterlacedPng(), "的尺寸过大，无法显示。"},
      {"text.jpg", "no picture at all", "已损坏或格式不受支持，无法显示。"},
      {"overflow.psd", std::string(psd.begin(), psd.end()), "的尺寸过大，无法显示。"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = pictureFolder() + "/" + row.name;
    writeBytes(path, row.bytes);
    const std::string expected = std::string("图片<") + row.name + ">" + row.reason;
    CDocument* document = app->OpenFileByType(utf16(path));
    ASSERT_NE(document, nullptr);
    documents.push_back(document);
    POSITION position = document->GetFirstViewPosition();
    auto* view = dynamic_cast<CPictureView*>(document->GetNextView(position));
    ASSERT_NE(view, nullptr);
    if (auto* image = dynamic_cast<CImageViewer*>(view))
      EXPECT_FALSE(image->loaded());
    EXPECT_EQ(view->loadFailure().toNarrow(65001), expected);
    EXPECT_TRUE(outputHas(expected));
    EXPECT_EQ(script.questions(), "");
    // White, with dark ink of the text in the middle band.
    Painted painted = paint(view);
    EXPECT_EQ(painted.at(2, 2), kWhite);
    const int middle = painted.client.Height() / 2;
    int ink = 0;
    for (int y = middle - 10; y <= middle + 10; ++y)
      for (int x = 0; x < painted.client.Width(); ++x)
        ink += GetRValue(painted.at(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(ink, 20);
    if (row.name != std::string("overflow.psd")) {
      HDC screen = GetDC(nullptr);
      EXPECT_EQ(CreatePictureThumbnail(screen, utf16(path), 120, 90), nullptr);
      ReleaseDC(nullptr, screen);
    }
  }
}

TEST_F(PsdViewer, DrawsDecodedPicturesAndSavesThem) {
  using namespace psdfixture;
  // 64 x 48, left half red, right half blue, raw and PackBits.
  PsdFile raw;
  raw.width = 64;
  raw.height = 48;
  raw.data = planar(3, 64, 48, 8, [](int channel, int x) {
    const std::uint32_t red[3] = {255, 0, 0};
    const std::uint32_t blue[3] = {0, 0, 255};
    return x < 32 ? red[channel] : blue[channel];
  });
  PsdFile cmyk;
  cmyk.channels = 4;
  cmyk.mode = 4;
  cmyk.data = planar(4, 2, 2, 8, [](int, int) { return 255u; });
  PsdFile zip = raw;
  zip.compression = 2;
  zip.data.clear();
  const struct {
    const char* name;
    const PsdFile* file;
    int result;
    COLORREF left, right;
  } cases[] = {{"halves.psd", &raw, 0, kRed, kBlue},
               {"cmyk.psd", &cmyk, 0, RGB(253, 253, 253), RGB(253, 253, 253)},
               {"zip.psd", &zip, -10, 0, 0}};
  CImagePSDViewer* halves = nullptr;
  for (const auto& row : cases) {
    const std::string path = writeFile(row.name, row.file->bytes());
    auto* view = open<CImagePSDViewer>(path);
    if (!halves)
      halves = view;
    ASSERT_NE(view, nullptr) << row.name;
    EXPECT_EQ(view->loadResult(), row.result) << row.name;
    view->ZoomToFit();
    Painted painted = paint(view);
    if (row.result != 0) {
      // White with the reason, and no question.
      EXPECT_EQ(painted.at(2, 2), kWhite);
      EXPECT_FALSE(view->loadFailure().IsEmpty());
      EXPECT_EQ(script.questions(), "");
      continue;
    }
    const CRect drawn = view->drawnRect();
    const CPoint centre = drawn.CenterPoint();
    EXPECT_TRUE(near(painted.at(centre.x - drawn.Width() / 4, centre.y), row.left))
        << row.name << " " << std::hex << painted.at(centre.x - drawn.Width() / 4, centre.y)
        << " in " << ::testing::PrintToString(drawn);
    EXPECT_TRUE(near(painted.at(centre.x + drawn.Width() / 4, centre.y), row.right)) << row.name;
    if (drawn.left > 0)
      EXPECT_EQ(painted.at(0, centre.y), kWhite) << "the margins are white";
  }
  // Save As PNG writes the decoded picture.
  CImagePSDViewer* view = halves;
  ASSERT_NE(view, nullptr);
  const std::string png = pictureFolder() + "/halves";
  fs::remove(png + ".png");
  script.answer({u"OK\t" + std::u16string(utf16(png).GetString()) + u"\tfilter=4"});
  view->GetDocument()->DoSave(nullptr, TRUE);
  std::string type;
  unsigned width = 0, height = 0, left = 0, right = 0;
  ASSERT_TRUE(apptest::readPicture(png + ".png", type, width, height, 5, 20, left));
  ASSERT_TRUE(apptest::readPicture(png + ".png", type, width, height, 60, 20, right));
  EXPECT_EQ(type, "PNG");
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 48u);
  EXPECT_EQ(left, 0xFF0000u);
  EXPECT_EQ(right, 0x0000FFu);
}

} // namespace
