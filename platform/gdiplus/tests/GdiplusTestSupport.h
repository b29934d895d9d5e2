#pragma once
// Helpers of the GDI+ tests: GDI+ started for each test, pictures made with FreeImage as files,
// bytes and streams, and images disposed with the scope.

#include "platform/gdiplus/GdiPlusFlat.h"

#include "platform/gdi/tests/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

struct FIBITMAP;

namespace gdiplustest {

using gditest::kBlack;
using gditest::kBlue;
using gditest::kGreen;
using gditest::kRed;
using gditest::kWhite;
using gditest::Section;

// Starts GDI+ before each test and shuts it down after; gives each test a fresh folder.
class GdiplusTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // "<the test's folder>/<name>".
  std::string pathOf(const std::string& name) const;
  std::u16string widePathOf(const std::string& name) const;

private:
  ULONG_PTR m_token = 0;
  std::string m_folder;
};

// A 24-bit picture, each pixel the colour `paint` gives for (x, y), y from the top.
FIBITMAP* makePicture(int width, int height, const std::function<COLORREF(int x, int y)>& paint);
// The left half red, the right half blue.
FIBITMAP* halves(int width, int height);
// One colour.
FIBITMAP* plain(int width, int height, COLORREF color);

// The picture encoded in a format (FreeImage's format number) with its flags; the picture stays.
std::string encode(FIBITMAP* picture, int format, int flags = 0);
// Encoded and unloaded.
std::string encodeAndFree(FIBITMAP* picture, int format, int flags = 0);
// A multi-page TIFF or GIF file of the pictures (unloaded); GIF pages are quantised to 8 bits.
std::string multiPage(const std::vector<FIBITMAP*>& pages, int format);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);

// A memory stream filled with `bytes` by writes of 1024 bytes, as a viewer copies a file, its
// position left at `position`.
IStream* streamOf(const std::string& bytes, std::uint64_t position = 0);

// An image disposed with the scope.
class Picture {
public:
  Picture() = default;
  ~Picture() { reset(); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  GpImage* get() const { return m_image; }
  GpImage** out() {
    reset();
    return &m_image;
  }
  GpBitmap** outBitmap() {
    reset();
    return reinterpret_cast<GpBitmap**>(&m_image);
  }
  operator GpImage*() const { return m_image; }
  void reset();

private:
  GpImage* m_image = nullptr;
};

// Draws the image into the section, filled white first, at (x, y, width, height).
void drawInto(Section& section, GpImage* image, int x, int y, int width, int height,
              Gdiplus::InterpolationMode mode = Gdiplus::InterpolationModeDefault);

} // namespace gdiplustest
