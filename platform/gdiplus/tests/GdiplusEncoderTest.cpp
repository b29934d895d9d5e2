// The encoders and pictures saved with them.

#include "platform/gdiplus/tests/GdiplusTestSupport.h"

#define _WINDOWS_
#include <FreeImage.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace gdiplustest {
namespace {

using namespace Gdiplus;

// Checks the list of encoders and the files written through them. The fixture's encoders() fetches
// the list into m_buffer, and clsidOf() picks a CLSID from it by MIME type, which the saving tests
// hand to GdipSaveImageToFile. Saved files are read back, with FreeImage for the container and
// with GDI+ for the pixels. The last test saves a chosen frame, provokes refused saves and then
// counts what is left in the folder.
class GdiplusEncoders : public GdiplusTest {
protected:
  // The encoders as a viewer looks them up: the size, then the array and its texts.
  std::vector<ImageCodecInfo> encoders() {
    UINT count = 0;
    UINT size = 0;
    EXPECT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    // Rounds the byte size up to whole 64-bit words, which also align the pointers inside
    // ImageCodecInfo: 1001 bytes give 126 words, or 1008 bytes.
    m_buffer.reset(new std::uint64_t[(size + 7) / 8]);
    auto* array = reinterpret_cast<ImageCodecInfo*>(m_buffer.get());
    EXPECT_EQ(GdipGetImageEncoders(count, size, array), Ok);
    const auto* begin = reinterpret_cast<const char*>(array);
    for (UINT i = 0; i < count; ++i)
      for (const WCHAR* text : {array[i].CodecName, array[i].FormatDescription,
                                array[i].FilenameExtension, array[i].MimeType}) {
        // Every text lies inside the buffer, after the array.
        const auto* at = reinterpret_cast<const char*>(text);
        EXPECT_GE(at, begin + count * sizeof(ImageCodecInfo));
        // The + 1 counts the terminating zero, so "image/bmp" needs 10 units, or 20 bytes, before
        // the end of the buffer.
        EXPECT_LE(at + (std::char_traits<char16_t>::length(text) + 1) * sizeof(WCHAR),
                  begin + size);
      }
    // The copied entries still point at texts in m_buffer. The next call of encoders() replaces
    // that buffer, so a list must not be used after it.
    return std::vector<ImageCodecInfo>(array, array + count);
  }

  // Compares the MIME text by content and returns the CLSID by value, so it stays valid when
  // m_buffer is replaced. With no match the test is marked as failed and an all-zero CLSID comes
  // back.
  CLSID clsidOf(std::u16string_view mimeType) {
    for (const ImageCodecInfo& encoder : encoders())
      if (encoder.MimeType == mimeType)
        return encoder.Clsid;
    ADD_FAILURE() << "no encoder";
    return CLSID{};
  }

  std::unique_ptr<std::uint64_t[]> m_buffer;
};

TEST_F(GdiplusEncoders, FiveEncodersInOrderWithTheirPublicNames) {
  const std::vector<ImageCodecInfo> list = encoders();
  ASSERT_EQ(list.size(), 5u);
  struct Row {
    std::uint32_t clsid;
    const GUID* format;
    std::u16string_view mimeType;
    std::u16string_view extension; // one of its patterns
  } rows[] = {
      {0x557CF400, &ImageFormatBMP, u"image/bmp", u"*.BMP"},
      {0x557CF401, &ImageFormatJPEG, u"image/jpeg", u"*.JPG"},
      {0x557CF402, &ImageFormatGIF, u"image/gif", u"*.GIF"},
      {0x557CF405, &ImageFormatTIFF, u"image/tiff", u"*.TIF"},
      {0x557CF406, &ImageFormatPNG, u"image/png", u"*.PNG"},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    // The five CLSIDs differ only in their first field; the rest is shared.
    const CLSID expected{rows[i].clsid, 0x1A04, 0x11D3, {0x9A, 0x73, 0, 0, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_TRUE(list[i].Clsid == expected) << i;
    EXPECT_TRUE(list[i].FormatID == *rows[i].format) << i;
    EXPECT_EQ(list[i].MimeType, rows[i].mimeType);
    // FilenameExtension may hold several patterns in one text, hence a search and not a
    // comparison.
    EXPECT_NE(std::u16string_view(list[i].FilenameExtension).find(rows[i].extension),
              std::u16string_view::npos);
    EXPECT_TRUE(list[i].Flags & ImageCodecFlagsEncoder);
  }

  UINT count = 0;
  UINT size = 0;
  ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
  std::vector<std::uint64_t> buffer(size);
  auto* array = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  // One byte or one entry less than the size call reported is refused, so callers must pass both
  // numbers on unchanged.
  EXPECT_EQ(GdipGetImageEncoders(count, size - 1, array), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncoders(count - 1, size, array), InvalidParameter);
  EXPECT_EQ(GdipGetImageEncoders(count, size, nullptr), InvalidParameter);
}

TEST_F(GdiplusEncoders, EachEncoderWritesAFileOfItsFormat) {
  // A picture with transparency: JPEG and GIF drop it.
  FIBITMAP* source = FreeImage_Allocate(60, 40, 32);
  // FreeImage counts scan lines from the bottom, so the five transparent rows are the lowest of
  // the picture. The samples at y 20 below stay clear of them.
  for (int y = 0; y < 40; ++y) {
    BYTE* row = FreeImage_GetScanLine(source, y);
    for (int x = 0; x < 60; ++x) {
      row[x * 4 + FI_RGBA_RED] = x < 30 ? 255 : 0;
      row[x * 4 + FI_RGBA_GREEN] = 0;
      row[x * 4 + FI_RGBA_BLUE] = x < 30 ? 0 : 255;
      row[x * 4 + FI_RGBA_ALPHA] = y < 5 ? 0 : 255;
    }
  }
  IStream* stream = streamOf(encodeAndFree(source, FIF_PNG));
  Picture picture;
  ASSERT_EQ(GdipLoadImageFromStream(stream, picture.out()), Ok);
  stream->Release();
  struct Row {
    std::u16string_view mimeType;
    const char* name;
    FREE_IMAGE_FORMAT format;
    // The depth expected in the saved file: 32 where alpha is kept, 24 for JPEG, 8 for the GIF
    // palette.
    unsigned depth;
  } rows[] = {
      {u"image/bmp", "保存.bmp", FIF_BMP, 32}, {u"image/jpeg", "保存.jpg", FIF_JPEG, 24},
      {u"image/gif", "保存.gif", FIF_GIF, 8},  {u"image/tiff", "保存.tif", FIF_TIFF, 32},
      {u"image/png", "保存.png", FIF_PNG, 32},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CLSID clsid = clsidOf(row.mimeType);
    ASSERT_EQ(GdipSaveImageToFile(picture, widePathOf(row.name).c_str(), &clsid, nullptr), Ok);
    const std::string bytes = readFile(pathOf(row.name));
    // FreeImage reads straight from this memory without owning it, so bytes must outlive the
    // handle.
    FIMEMORY* memory = FreeImage_OpenMemory(
        reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), static_cast<DWORD>(bytes.size()));
    // The type is taken from the content, so a wrong encoder behind a right file name would show
    // here.
    EXPECT_EQ(FreeImage_GetFileTypeFromMemory(memory, 0), row.format);
    FIBITMAP* back = FreeImage_LoadFromMemory(row.format, memory, 0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(back), 60u);
    EXPECT_EQ(FreeImage_GetHeight(back), 40u);
    EXPECT_EQ(FreeImage_GetBPP(back), row.depth);
    FreeImage_Unload(back);
    FreeImage_CloseMemory(memory);

    // And it reads back through GDI+ as the same picture.
    Picture again;
    ASSERT_EQ(GdipLoadImageFromFile(widePathOf(row.name).c_str(), again.out()), Ok);
    Section target(60, 40, 24);
    drawInto(target, again, 0, 0, 60, 40);
    // The mask keeps the top three bits of each channel, which lets JPEG loss and palette rounding
    // pass: a red of 250 (0xFA) becomes 0xE0, just as 255 does.
    EXPECT_EQ(target.color(10, 20) & 0xE0E0E0, kRed & 0xE0E0E0);
    EXPECT_EQ(target.color(50, 20) & 0xE0E0E0, kBlue & 0xE0E0E0);
  }
}

TEST_F(GdiplusEncoders, TheActiveFrameIsSavedAndFailuresLeaveOldFilesWhole) {
  IStream* stream = streamOf(
      multiPage({plain(10, 10, kRed), plain(30, 20, kGreen), plain(5, 5, kBlue)}, FIF_TIFF));
  Picture pages;
  ASSERT_EQ(GdipLoadImageFromStream(stream, pages.out()), Ok);
  stream->Release();
  // Frame indexes start at 0, so this is the page 30 pixels wide. The three widths differ, and the
  // saved width alone tells which page was written.
  ASSERT_EQ(GdipImageSelectActiveFrame(pages, &FrameDimensionPage, 1), Ok);
  const CLSID png = clsidOf(u"image/png");
  ASSERT_EQ(GdipSaveImageToFile(pages, widePathOf("page.png").c_str(), &png, nullptr), Ok);
  Picture saved;
  ASSERT_EQ(GdipLoadImageFromFile(widePathOf("page.png").c_str(), saved.out()), Ok);
  UINT width = 0;
  GdipGetImageWidth(saved, &width);
  EXPECT_EQ(width, 30u);

  // An encoder that does not exist writes nothing.
  const CLSID unknown{0x557CF403, 0x1A04, 0x11D3, {0x9A, 0x73, 0, 0, 0xF8, 0x1E, 0xF3, 0x2E}};
  // The CLSID has the same shape as the real ones, but its first field, 0x557CF403, is not in the
  // list.
  EXPECT_EQ(GdipSaveImageToFile(pages, widePathOf("other.emf").c_str(), &unknown, nullptr),
            UnknownImageFormat);
  EXPECT_FALSE(std::filesystem::exists(pathOf("other.emf")));
  // A parameter list that is not null is refused, even with an encoder that exists.
  EncoderParameters parameters{1, {}};
  EXPECT_EQ(GdipSaveImageToFile(pages, widePathOf("q.png").c_str(), &png, &parameters),
            NotImplemented);
  // A missing folder: the last error tells.
  SetLastError(0);
  EXPECT_EQ(GdipSaveImageToFile(pages, widePathOf("missing/page.png").c_str(), &png, nullptr),
            Win32Error);
  // The last error was cleared before the save, so this value cannot be left over from an earlier
  // call.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // A folder in the file's place: refused, and it stays.
  std::filesystem::create_directory(pathOf("taken.png"));
  EXPECT_EQ(GdipSaveImageToFile(pages, widePathOf("taken.png").c_str(), &png, nullptr), Win32Error);
  EXPECT_TRUE(std::filesystem::is_directory(pathOf("taken.png")));
  // Nothing of the attempts is left beside the files.
  std::size_t entries = 0;
  // The iteration does not enter subfolders. A leftover temporary file, other.emf or q.png would
  // each raise the count above 2.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(pathOf("")))
    ++entries;
  EXPECT_EQ(entries, 2u) << "page.png and the folder";
}

} // namespace
} // namespace gdiplustest
