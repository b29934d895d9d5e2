/*
 * The fixture brackets a test with GDI+ startup and shutdown and owns a temporary folder for its
 * files. The painters build FreeImage bitmaps and the encoders turn them into file bytes, which
 * can then reach GDI+ as a file on disk or as a memory stream. drawInto renders an image into a
 * section whose pixels can be checked. A bitmap given to encode stays the caller's, while
 * encodeAndFree and multiPage unload theirs.
 */
#include "platform/gdiplus/tests/GdiplusTestSupport.h"

#include "platform/win32/WinFileName.h"

// FreeImage takes the Windows types of our own headers instead of declaring its own.
#define _WINDOWS_
#include <FreeImage.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace gdiplustest {

void GdiplusTest::SetUp() {
  const Gdiplus::GdiplusStartupInput input;
  ASSERT_EQ(GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
  std::string pattern = ::testing::TempDir() + "gdiplus-XXXXXX";
  // mkdtemp replaces the six X's in the string itself, so pattern holds the real folder name only
  // after this call.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  m_folder = pattern;
}

void GdiplusTest::TearDown() {
  // Images have to be disposed before this call; a Picture local to the test body is, because the
  // body ends before TearDown runs.
  GdiplusShutdown(m_token);
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

std::string GdiplusTest::pathOf(const std::string& name) const {
  return m_folder + "/" + name;
}

std::u16string GdiplusTest::widePathOf(const std::string& name) const {
  std::u16string wide;
  EXPECT_TRUE(lumdex::utf16FromUtf8(pathOf(name), wide));
  return wide;
}

FIBITMAP* makePicture(int width, int height, const std::function<COLORREF(int x, int y)>& paint) {
  FIBITMAP* picture = FreeImage_Allocate(width, height, 24);
  for (int y = 0; y < height; ++y) {
    // FreeImage's rows run from the bottom.
    BYTE* row = FreeImage_GetScanLine(picture, height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const COLORREF color = paint(x, y);
      // COLORREF keeps red in its lowest byte while FreeImage's channel order depends on the
      // platform, so the bytes are placed through the FI_RGBA indices.
      row[x * 3 + FI_RGBA_BLUE] = GetBValue(color);
      row[x * 3 + FI_RGBA_GREEN] = GetGValue(color);
      row[x * 3 + FI_RGBA_RED] = GetRValue(color);
    }
  }
  return picture;
}

FIBITMAP* halves(int width, int height) {
  // Integer division gives an odd column to blue: width 5 paints columns 0 and 1 red, 2 to 4 blue.
  return makePicture(width, height, [width](int x, int) { return x < width / 2 ? kRed : kBlue; });
}

FIBITMAP* plain(int width, int height, COLORREF color) {
  return makePicture(width, height, [color](int, int) { return color; });
}

std::string encode(FIBITMAP* picture, int format, int flags) {
  FIMEMORY* memory = FreeImage_OpenMemory(nullptr, 0);
  std::string bytes;
  BYTE* data = nullptr;
  DWORD size = 0;
  // The acquired pointer leads into the memory stream, so the bytes are copied before the stream
  // is closed; a failure leaves the string empty, which the expectation below reports.
  if (FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format), picture, memory, flags) &&
      FreeImage_AcquireMemory(memory, &data, &size))
    bytes.assign(reinterpret_cast<const char*>(data), size);
  FreeImage_CloseMemory(memory);
  EXPECT_FALSE(bytes.empty()) << "FreeImage could not encode format " << format;
  return bytes;
}

std::string encodeAndFree(FIBITMAP* picture, int format, int flags) {
  std::string bytes = encode(picture, format, flags);
  FreeImage_Unload(picture);
  return bytes;
}

std::string multiPage(const std::vector<FIBITMAP*>& pages, int format) {
  const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
  std::string path = ::testing::TempDir() + "pages-XXXXXX";
  const int descriptor = ::mkstemp(path.data());
  EXPECT_GE(descriptor, 0);
  ::close(descriptor);
  // mkstemp only reserves a unique name; FreeImage opens the file by path and, with the first
  // TRUE, creates it anew.
  FIMULTIBITMAP* file = FreeImage_OpenMultiBitmap(fif, path.c_str(), TRUE, FALSE, FALSE);
  EXPECT_NE(file, nullptr);
  for (FIBITMAP* page : pages) {
    if (fif == FIF_GIF) {
      FIBITMAP* quantised = FreeImage_ColorQuantize(page, FIQ_WUQUANT);
      FreeImage_AppendPage(file, quantised);
      FreeImage_Unload(quantised);
    } else {
      FreeImage_AppendPage(file, page);
    }
    FreeImage_Unload(page);
  }
  // Closing writes the pages out, so the file can be read only afterwards.
  FreeImage_CloseMultiBitmap(file, 0);
  std::string bytes = readFile(path);
  std::remove(path.c_str());
  return bytes;
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

IStream* streamOf(const std::string& bytes, std::uint64_t position) {
  IStream* stream = nullptr;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  for (std::size_t at = 0; at < bytes.size(); at += 1024) {
    const auto piece = static_cast<UINT>(std::min<std::size_t>(1024, bytes.size() - at));
    EXPECT_EQ(stream->Write(bytes.data() + at, piece, nullptr), S_OK);
  }
  LARGE_INTEGER move{};
  move.QuadPart = static_cast<std::int64_t>(position);
  // The writes moved the position to the end, so even position 0 needs this seek.
  EXPECT_EQ(stream->Seek(move, STREAM_SEEK_SET, nullptr), S_OK);
  return stream;
}

void Picture::reset() {
  if (m_image) {
    EXPECT_EQ(GdipDisposeImage(m_image), Gdiplus::Ok);
  }
  // Cleared so that the destructor or the next out() does not dispose the same image twice.
  m_image = nullptr;
}

void drawInto(Section& section, GpImage* image, int x, int y, int width, int height,
              Gdiplus::InterpolationMode mode) {
  section.fill(kWhite);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipCreateFromHDC(section, &graphics), Gdiplus::Ok);
  EXPECT_EQ(GdipSetInterpolationMode(graphics, mode), Gdiplus::Ok);
  EXPECT_EQ(GdipDrawImageRectI(graphics, image, x, y, width, height), Gdiplus::Ok);
  EXPECT_EQ(GdipDeleteGraphics(graphics), Gdiplus::Ok);
}

} // namespace gdiplustest
