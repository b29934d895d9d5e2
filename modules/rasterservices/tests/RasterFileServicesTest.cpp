#include "modules/rasterservices/ExRasterModule.h"

#include "graphics/vectorise/testsupport/OdTestPsdFixture.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxModule.h"
#include "runtime/testsupport/TestSupport.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The test services with the engine's file services.
class FileServices : public OdTestSystemServices {
public:
  OdStreamBufPtr createFile(const OdString& fileName, OdUInt32 accessMode, OdUInt32 shareMode,
                            OdUInt32 creationDisposition) override {
    return m_files.createFile(fileName, accessMode, shareMode, creationDisposition);
  }
  bool accessFile(const OdString& fileName, OdUInt32 accessMode) override {
    return m_files.accessFile(fileName, accessMode);
  }

private:
  OdStaticRxObject<ExSystemServices> m_files;
};

const OdRxStaticModuleEntry kModules[] = {
    {ExRasterModule::kModuleName, &ExRasterModule::createModule}, {nullptr, nullptr}};

std::u16string u16(const OdString& text) {
  return std::u16string(text.wideChars(), std::size_t(text.length()));
}

// A 24-bit test picture of 7 × 5 pixels whose every pixel has its own colour.
struct Picture {
  static constexpr int kWidth = 7;
  static constexpr int kHeight = 5;
  static RGBQUAD at(int x, int y) {
    return RGBQUAD{BYTE(10 + 30 * x), BYTE(200 - 40 * y), BYTE(x * y * 7), 0};
  }
  static FIBITMAP* bitmap() {
    FIBITMAP* bitmap = FreeImage_Allocate(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        RGBQUAD colour = at(x, y);
        FreeImage_SetPixelColor(bitmap, unsigned(x), unsigned(y), &colour);
      }
    return bitmap;
  }
};

class RasterFileServices : public ::testing::Test {
protected:
  RasterFileServices() {
    odrxSetStaticModuleTable(kModules);
    const std::string id = std::to_string(::getpid());
    m_folder = std::filesystem::temp_directory_path() /
               std::filesystem::path(u"lumdex 图像 " + std::u16string(id.begin(), id.end()));
    std::filesystem::create_directories(m_folder);
    m_services =
        ExRasterModule::cast(odrxGetDynamicLinker()->loadModule(ExRasterModule::kModuleName).get());
  }
  ~RasterFileServices() override {
    m_services.release();
    odrxGetDynamicLinker()->unloadModule(ExRasterModule::kModuleName);
    std::filesystem::remove_all(m_folder);
  }

  // Writes the test picture in the FreeImage format and returns its path.
  OdString write(const char* name, FREE_IMAGE_FORMAT format, int flags = 0) {
    const std::filesystem::path path = m_folder / name;
    FIBITMAP* bitmap = Picture::bitmap();
    if (format == FIF_GIF) {
      FIBITMAP* quantised = FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT);
      FreeImage_Unload(bitmap);
      bitmap = quantised;
    }
    EXPECT_TRUE(FreeImage_Save(format, bitmap, path.string().c_str(), flags));
    FreeImage_Unload(bitmap);
    const std::u16string text = path.u16string();
    return OdString(text.data(), int(text.size()));
  }

  static void expectPicture(const OdGiRasterImage* image, bool exact) {
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixelWidth(), OdUInt32(Picture::kWidth));
    EXPECT_EQ(image->pixelHeight(), OdUInt32(Picture::kHeight));
    if (!exact || image->colorDepth() < 24)
      return;
    const OdUInt32 bytes = image->colorDepth() / 8;
    std::vector<OdUInt8> line(image->scanLineSize());
    for (int y = 0; y < Picture::kHeight; ++y) {
      image->scanLines(line.data(), OdUInt32(y), 1);
      for (int x = 0; x < Picture::kWidth; ++x) {
        const RGBQUAD expected = Picture::at(x, y);
        const OdUInt8* pixel = line.data() + x * bytes;
        EXPECT_EQ(pixel[0], expected.rgbBlue) << x << "," << y;
        EXPECT_EQ(pixel[1], expected.rgbGreen) << x << "," << y;
        EXPECT_EQ(pixel[2], expected.rgbRed) << x << "," << y;
      }
    }
  }

  OdTestStartedRuntime m_runtime;
  OdStaticRxObject<FileServices> m_files;
  OdTestServicesScope m_installed{&m_files};
  std::filesystem::path m_folder;
  OdSmartPtr<ExRasterModule> m_services;
};

TEST_F(RasterFileServices, LoadsEveryFormatByNameAndStream) {
  ASSERT_FALSE(m_services.isNull());
  struct Row {
    const char* name;
    FREE_IMAGE_FORMAT format;
    bool lossless;
  };
  const Row rows[] = {{"a.png", FIF_PNG, true},   {"a.jpg", FIF_JPEG, false},
                      {"a.tif", FIF_TIFF, true},  {"a.gif", FIF_GIF, false},
                      {"a.tga", FIF_TARGA, true}, {"a.bmp", FIF_BMP, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdString path = write(row.name, row.format);
    const OdGiRasterImagePtr byName = m_services->loadRasterImage(path);
    expectPicture(byName.get(), row.lossless);
    // From a stream: the Targa data is recognised only when the seek answers 0 on success.
    const OdStreamBufPtr stream =
        m_files.createFile(path, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
    const OdGiRasterImagePtr byStream = m_services->loadRasterImage(stream.get());
    expectPicture(byStream.get(), row.lossless);
  }
  EXPECT_TRUE(m_services->loadRasterImage(OdString(u"/no/such/file.png")).isNull());
}

TEST_F(RasterFileServices, FormatOptionAndSaving) {
  const OdString png = write("b.png", FIF_PNG);
  const OdUInt32 asJpeg[] = {ExRasterModule::kFormatKey, ExRasterModule::kJPEG, 0};
  const OdUInt32 asPng[] = {ExRasterModule::kFormatKey, OdRxRasterServices::kPNG, 0};
  EXPECT_TRUE(m_services->loadRasterImage(png, asJpeg).isNull());
  const OdGiRasterImagePtr image = m_services->loadRasterImage(png, asPng);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image->pixelFormat(), (OdGiPixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24}));

  // Saved in each writable type and read back; lossless where the format is.
  struct Row {
    OdUInt32 type;
    bool lossless;
  };
  for (const Row& row : {Row{OdRxRasterServices::kBMP, true}, Row{OdRxRasterServices::kPNG, true},
                         Row{ExRasterModule::kTIFF, true}, Row{ExRasterModule::kTGA, true},
                         Row{ExRasterModule::kJPEG, false}, Row{ExRasterModule::kGIF, false}}) {
    SCOPED_TRACE(row.type);
    const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
    ASSERT_TRUE(m_services->saveRasterImage(image, row.type, stream.get()));
    stream->rewind();
    expectPicture(m_services->loadRasterImage(stream.get()).get(), row.lossless);
  }
  // A colour picture saved as GIF keeps its colours (quantised, not grey).
  {
    const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
    ASSERT_TRUE(m_services->saveRasterImage(image, ExRasterModule::kGIF, stream.get()));
    stream->rewind();
    const OdGiRasterImagePtr gif = m_services->loadRasterImage(stream.get());
    ASSERT_FALSE(gif.isNull());
    bool coloured = false;
    for (OdUInt32 i = 0; i < gif->numColors(); ++i) {
      const OdUInt32 entry = gif->color(i);
      coloured = coloured || (entry & 0xFF) != ((entry >> 8) & 0xFF);
    }
    EXPECT_TRUE(coloured);
  }
  EXPECT_FALSE(m_services->saveRasterImage(image, ExRasterModule::kICO,
                                           OdMemoryStream::createWithPageSize(64).get()));
  EXPECT_FALSE(m_services->saveRasterImage(image, OdString(u"/no/such/folder/x.png"),
                                           OdRxRasterServices::kPNG));
}

TEST_F(RasterFileServices, TypeCodesExtensionsAndFilters) {
  EXPECT_EQ(ExRasterModule::formatToType(0), 0x20504D42u);
  EXPECT_EQ(ExRasterModule::formatToType(2), 0x4745504Au);
  EXPECT_EQ(ExRasterModule::formatToType(35), 0xFFFFFFFFu);
  EXPECT_EQ(ExRasterModule::typeToFormat(ExRasterModule::kICO), -1);
  EXPECT_EQ(m_services->mapExtensionToType(u"jpg"), ExRasterModule::kJPEG);
  EXPECT_EQ(m_services->mapExtensionToType(u"A.JPG"), ExRasterModule::kJPEG);
  EXPECT_EQ(m_services->mapExtensionToType(u"zzq"), ExRasterModule::kUnknown);
  OdString filter = u"stale";
  EXPECT_TRUE(m_services->mapTypeToExtension(ExRasterModule::kICO, &filter).isEmpty());
  EXPECT_TRUE(filter.isEmpty());
  EXPECT_EQ(m_services->mapTypeToExtension(ExRasterModule::kJPEG, &filter), OdString(u".jpg"));
  EXPECT_EQ(filter, OdString(u"JPEG - JFIF Compliant (*.jpg;*.jif;*.jpeg;*.jpe)"));
  EXPECT_EQ(m_services->mapTypeToExtension(ExRasterModule::kTIFF, nullptr), OdString(u".tif"));
  const OdArray<OdUInt32> types = m_services->getRasterImageTypes();
  ASSERT_FALSE(types.isEmpty());
  EXPECT_EQ(types[0], OdRxRasterServices::kBMP);
  EXPECT_TRUE(m_services->isRasterImageTypeSupported(OdRxRasterServices::kPNG));
  EXPECT_FALSE(m_services->isRasterImageTypeSupported(0x12345678));
}

// A little-endian TIFF of 3 × 2 pixels, 8 bits grey, with the orientation tag.
std::string tiffWithOrientation(OdUInt16 orientation, OdUInt16 bitsPerSample = 8) {
  std::string bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put16 = [&](OdUInt32 v) {
    bytes += char(v & 0xFF);
    bytes += char((v >> 8) & 0xFF);
  };
  const auto put32 = [&](OdUInt32 v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const OdUInt16 entries = 9;
  const OdUInt32 dataOffset = 8 + 2 + entries * 12 + 4;
  const OdUInt32 rowBytes = (3 * bitsPerSample + 7) / 8;
  const auto entry = [&](OdUInt16 tag, OdUInt16 type, OdUInt32 value) {
    put16(tag);
    put16(type);
    put32(1);
    if (type == 3) {
      put16(value);
      put16(0);
    } else {
      put32(value);
    }
  };
  put16(entries);
  entry(256, 3, 3);             // width
  entry(257, 3, 2);             // height
  entry(258, 3, bitsPerSample); // bits per sample
  entry(259, 3, 1);             // no compression
  entry(262, 3, 1);             // black is zero
  entry(273, 4, dataOffset);    // strip offset
  entry(274, 3, orientation);   // orientation
  entry(278, 3, 2);             // rows per strip
  entry(279, 4, rowBytes * 2);  // strip bytes
  put32(0);
  for (OdUInt32 i = 0; i < rowBytes * 2; ++i)
    bytes += char(i * 40);
  return bytes;
}

TEST_F(RasterFileServices, TiffOrientationTurnsTiffOnly) {
  struct Row {
    OdUInt16 orientation;
    OdUInt16 bits;
    OdUInt32 width;
  };
  // FreeImage cannot turn 4 bits: the picture comes back as stored. 16-bit grey turns.
  for (const Row& row : {Row{1, 8, 3}, Row{6, 8, 2}, Row{8, 8, 2}, Row{6, 4, 3}, Row{6, 16, 2}}) {
    SCOPED_TRACE(testing::Message() << row.orientation << "/" << row.bits);
    const std::string bytes = tiffWithOrientation(row.orientation, row.bits);
    const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
    stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
    stream->rewind();
    const OdGiRasterImagePtr image = m_services->loadRasterImage(stream.get());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image->pixelWidth(), row.width);
  }
}

} // namespace

namespace {

// A JPEG of the test picture with an EXIF segment holding orientation 6, after its start marker.
std::string jpegWithOrientation6() {
  FIBITMAP* bitmap = Picture::bitmap();
  FIMEMORY* memory = FreeImage_OpenMemory();
  EXPECT_TRUE(FreeImage_SaveToMemory(FIF_JPEG, bitmap, memory, JPEG_QUALITYSUPERB));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  std::string jpeg(reinterpret_cast<const char*>(data), size);
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  // Big-endian TIFF header and one directory entry: tag 274, type 3, count 1, value 6.
  const std::string exif(
      "Exif\0\0MM\0\x2A\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 32);
  std::string segment = "\xFF\xE1";
  segment += char((exif.size() + 2) >> 8);
  segment += char((exif.size() + 2) & 0xFF);
  segment += exif;
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

} // namespace

TEST_F(RasterFileServices, JpegOrientationIsLeftAsStored) {
  const std::string bytes = jpegWithOrientation6();
  // FreeImage sees the tag...
  FIMEMORY* memory = FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          DWORD(bytes.size()));
  FIBITMAP* bitmap = FreeImage_LoadFromMemory(FIF_JPEG, memory, 0);
  ASSERT_NE(bitmap, nullptr);
  FITAG* tag = nullptr;
  EXPECT_TRUE(FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag));
  FreeImage_Unload(bitmap);
  FreeImage_CloseMemory(memory);
  // ...and the services turn TIFF data only.
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
  stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
  stream->rewind();
  const OdGiRasterImagePtr image = m_services->loadRasterImage(stream.get());
  expectPicture(image.get(), false);
}

TEST_F(RasterFileServices, ImageFormatsConversionAndSavingByName) {
  const OdString png = write("c.png", FIF_PNG);
  EXPECT_EQ(m_services->getImageFormat(png), OdRxRasterServices::kPNG);
  EXPECT_EQ(m_services->getImageFormat(write("c.bmp", FIF_BMP)), OdRxRasterServices::kBMP);
  EXPECT_EQ(m_services->getImageFormat(OdString(u"/no/such/file.png")), ExRasterModule::kUnknown);

  // The stream form keeps the position.
  const OdStreamBufPtr source =
      m_files.createFile(png, OdFile::kRead, OdFile::kDenyNo, OdFile::kOpenExisting);
  EXPECT_EQ(m_services->getImageFormat(source.get()), OdRxRasterServices::kPNG);
  EXPECT_EQ(source->tell(), 0u);

  // Stream to stream: the destination holds the new format, rewound.
  const OdMemoryStreamPtr converted = OdMemoryStream::createWithPageSize(4096);
  ASSERT_TRUE(m_services->convertRasterImage(source.get(), converted.get(), ExRasterModule::kTGA));
  EXPECT_EQ(converted->tell(), 0u);
  expectPicture(m_services->loadRasterImage(converted.get()).get(), true);
  source->seek(0, 0);
  const OdUInt32 asJpeg[] = {ExRasterModule::kFormatKey, ExRasterModule::kJPEG, 0};
  const OdMemoryStreamPtr refused = OdMemoryStream::createWithPageSize(4096);
  EXPECT_FALSE(
      m_services->convertRasterImage(source.get(), refused.get(), ExRasterModule::kTGA, asJpeg));
  EXPECT_FALSE(m_services->convertRasterImage(source.get(), refused.get(), ExRasterModule::kICO));
  EXPECT_FALSE(m_services->convertRasterImage(source.get(), nullptr, ExRasterModule::kTGA));

  // By name: ".BMP" by the module's own writer, other names by FreeImage's format of the name.
  const OdGiRasterImagePtr image = m_services->loadRasterImage(png);
  ASSERT_FALSE(image.isNull());
  struct Row {
    const char16_t* name;
    OdUInt32 type; // kUnknown: refused
  };
  for (const Row& row :
       {Row{u"d.BMP", OdRxRasterServices::kBMP}, Row{u"d.tif", ExRasterModule::kTIFF},
        Row{u"d.zzq", ExRasterModule::kUnknown}, Row{u"d.ico", ExRasterModule::kUnknown}}) {
    SCOPED_TRACE(odTestPrintable(row.name));
    const std::u16string path = (m_folder / std::filesystem::path(row.name)).u16string();
    const OdString name(path.data(), int(path.size()));
    const OdRxRasterServicesPtr services = m_services.get(); // through the interface
    EXPECT_EQ(services->saveRasterImage(image, name, nullptr),
              row.type != ExRasterModule::kUnknown);
    if (row.type != ExRasterModule::kUnknown) {
      EXPECT_EQ(services->getImageFormat(name), row.type);
      expectPicture(services->loadRasterImage(name).get(), true);
    }
  }
}

// Under AddressSanitizer its allocator reports every allocation to a hook: the largest one made
// while a load is watched.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*,
                                                                  std::size_t),
                                                         void (*)(const volatile void*));
#endif

namespace {

std::atomic<bool> g_watching{false};
std::atomic<std::size_t> g_largest{0};

void onAllocation(const volatile void*, std::size_t size) {
  if (g_watching.load() && size > g_largest.load())
    g_largest.store(size);
}
void onRelease(const volatile void*) {}

// The largest allocation of the operation; 0 where allocations cannot be watched.
std::size_t largestAllocationOf(const std::function<void()>& operation) {
#if defined(__SANITIZE_ADDRESS__)
  static const bool installed =
      __sanitizer_install_malloc_and_free_hooks(&onAllocation, &onRelease) != 0;
  EXPECT_TRUE(installed);
#endif
  g_largest = 0;
  g_watching = true;
  operation();
  g_watching = false;
  return g_largest;
}

OdUInt32 pngCrc(const OdUInt8* bytes, std::size_t size) {
  OdUInt32 crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(std::vector<OdUInt8>& bytes, std::size_t at, OdUInt32 value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = OdUInt8(value >> (24 - 8 * i));
}

// The test picture as a PNG in memory.
std::vector<OdUInt8> pngOfPicture() {
  FIBITMAP* bitmap = Picture::bitmap();
  FIMEMORY* memory = FreeImage_OpenMemory();
  EXPECT_TRUE(FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  std::vector<OdUInt8> bytes(data, data + size);
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  return bytes;
}

OdStreamBufPtr streamOf(const std::vector<OdUInt8>& bytes) {
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(4096);
  stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
  stream->rewind();
  return stream;
}

// PNG pictures that promise far more than they hold: a text chunk after the image data whose
// length says 0x7F000025 bytes, and a header that states 100,000 × 100,000 pixels (its CRC made
// right). Neither gives an image, and no allocation on the way is larger than a megabyte.
TEST_F(RasterFileServices, PicturesThatPromiseMoreThanTheyHoldAllocateLittle) {
  ASSERT_FALSE(m_services.isNull());
  const std::vector<OdUInt8> picture = pngOfPicture();
  ASSERT_GT(picture.size(), 60u);
  expectPicture(m_services->loadRasterImage(streamOf(picture).get()).get(), true);

  std::vector<OdUInt8> longText = picture;
  const std::size_t end = longText.size() - 12; // the IEND chunk
  const OdUInt8 chunk[] = {0x7F, 0x00, 0x00, 0x25, 't', 'E', 'X', 't', 'C', 'o', 'm', 0};
  longText.insert(longText.begin() + std::ptrdiff_t(end), std::begin(chunk), std::end(chunk));

  std::vector<OdUInt8> huge = picture;
  putBigEndian(huge, 16, 100000); // IHDR width and height
  putBigEndian(huge, 20, 100000);
  putBigEndian(huge, 29, pngCrc(huge.data() + 12, 17));

  for (const auto& bytes : {longText, huge}) {
    OdGiRasterImagePtr image;
    const std::size_t largest =
        largestAllocationOf([&] { image = m_services->loadRasterImage(streamOf(bytes).get()); });
    EXPECT_TRUE(image.isNull());
    EXPECT_LT(largest, std::size_t(1) << 20);
    const OdMemoryStreamPtr converted = OdMemoryStream::createWithPageSize(4096);
    EXPECT_FALSE(m_services->convertRasterImage(streamOf(bytes).get(), converted.get(),
                                                ExRasterModule::kBMP));
  }
}

// The test picture as a GIF in memory, as FreeImage writes it: its frame is the graphic control
// extension, the image descriptor and the image data, up to the trailer.
std::vector<OdUInt8> gifOfPicture() {
  FIBITMAP* bitmap = Picture::bitmap();
  FIBITMAP* quantised = FreeImage_ColorQuantize(bitmap, FIQ_WUQUANT);
  FIMEMORY* memory = FreeImage_OpenMemory();
  EXPECT_TRUE(FreeImage_SaveToMemory(FIF_GIF, quantised, memory, 0));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  std::vector<OdUInt8> bytes(data, data + size);
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(quantised);
  FreeImage_Unload(bitmap);
  return bytes;
}

// Pictures whose header is small and whose decoding would not be: a GIF whose logical screen is
// 7 x 5 and whose first frame, or second, says 65535 x 65535 pixels, or 4000 x 4000 (past the
// screen); a GIF whose screen says 65535 x 65535; a 223-byte icon of
// 1 x 223,183,231 pixels of one bit (each row padded to 4 bytes by the decoder: 892 MB). None
// gives an image, and no allocation on the way is larger than a megabyte.
TEST_F(RasterFileServices, FramesAndPaddedRowsCountAgainstTheLimit) {
  ASSERT_FALSE(m_services.isNull());
  const std::vector<OdUInt8> gif = gifOfPicture();
  const OdUInt8 control[] = {0x21, 0xF9, 0x04};
  const auto frame = std::search(gif.begin(), gif.end(), std::begin(control), std::end(control));
  ASSERT_NE(frame, gif.end());
  ASSERT_EQ(gif.back(), 0x3B);
  const std::size_t descriptor = std::size_t(frame - gif.begin()) + 8;
  ASSERT_EQ(gif[descriptor], 0x2C);
  const auto hugeFrame = [](std::vector<OdUInt8>& bytes, std::size_t at) {
    for (std::size_t i = at + 5; i < at + 9; ++i)
      bytes[i] = 0xFF;
  };
  std::vector<OdUInt8> hugeFirst = gif;
  hugeFrame(hugeFirst, descriptor);
  // A frame of 4000 x 4000 (16 MB) on the screen of 7 x 5; the screen of 65535 x 65535.
  std::vector<OdUInt8> pastTheScreen = gif;
  for (std::size_t i : {descriptor + 5, descriptor + 7}) {
    pastTheScreen[i] = 4000 & 0xFF;
    pastTheScreen[i + 1] = 4000 >> 8;
  }
  std::vector<OdUInt8> hugeScreen = gif;
  std::fill(hugeScreen.begin() + 6, hugeScreen.begin() + 10, 0xFF);
  // The frame again, as a second one: two frames of 7 x 5 read; a second of 65535 x 65535 not.
  std::vector<OdUInt8> twoFrames(gif.begin(), gif.end() - 1);
  twoFrames.insert(twoFrames.end(), frame, gif.end());
  const OdGiRasterImagePtr two = m_services->loadRasterImage(streamOf(twoFrames).get());
  ASSERT_FALSE(two.isNull());
  EXPECT_EQ(two->pixelWidth(), OdUInt32(Picture::kWidth));
  std::vector<OdUInt8> hugeSecond = twoFrames;
  hugeFrame(hugeSecond, gif.size() - 1 + descriptor - std::size_t(frame - gif.begin()));

  // An icon directory of one entry, then a bitmap header of 1 x 2 * 223,183,231 (the image and
  // its mask) at one bit a pixel, padded to 223 bytes.
  std::vector<OdUInt8> icon = {0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 201, 0, 0, 0, 22, 0, 0, 0};
  std::vector<OdUInt8> info(201, 0);
  const OdUInt32 fields[] = {40, 1, 2 * 223183231u};
  std::memcpy(info.data(), fields, sizeof fields);
  info[12] = 1; // planes
  info[14] = 1; // bits a pixel
  icon.insert(icon.end(), info.begin(), info.end());
  ASSERT_EQ(icon.size(), 223u);

  const struct {
    const char* what;
    const std::vector<OdUInt8>& bytes;
  } rows[] = {{"a first frame of 65535 x 65535", hugeFirst},
              {"a frame of 4000 x 4000 on 7 x 5", pastTheScreen},
              {"a screen of 65535 x 65535", hugeScreen},
              {"a second frame of 65535 x 65535", hugeSecond},
              {"an icon of 1 x 223,183,231", icon}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    OdGiRasterImagePtr image;
    const std::size_t largest = largestAllocationOf(
        [&] { image = m_services->loadRasterImage(streamOf(row.bytes).get()); });
    EXPECT_TRUE(image.isNull());
    EXPECT_LT(largest, std::size_t(1) << 20);
  }
}

// The limit refuses only what would not fit: GIFs of ordinary sizes, a single frame and two frames,
// load whole with their size and colours.
TEST_F(RasterFileServices, OrdinaryGifsLoadUnderTheLimit) {
  ASSERT_FALSE(m_services.isNull());
  const struct { unsigned width, height; } sizes[] = {{100, 100}, {640, 480}, {1920, 1080}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    FIBITMAP* bitmap = FreeImage_Allocate(int(size.width), int(size.height), 8);
    RGBQUAD* palette = FreeImage_GetPalette(bitmap);
    for (unsigned index = 0; index < 256; ++index)
      palette[index] = RGBQUAD{BYTE(index), BYTE(255 - index), BYTE(index / 2), 0};
    for (unsigned y = 0; y < size.height; ++y)
      for (unsigned x = 0; x < size.width; ++x) {
        BYTE index = BYTE((x + y) % 256);
        FreeImage_SetPixelIndex(bitmap, x, y, &index);
      }
    FIMEMORY* memory = FreeImage_OpenMemory();
    ASSERT_TRUE(FreeImage_SaveToMemory(FIF_GIF, bitmap, memory, 0));
    BYTE* data = nullptr;
    DWORD bytes = 0;
    FreeImage_AcquireMemory(memory, &data, &bytes);
    std::vector<OdUInt8> gif(data, data + bytes);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    // The frame again as a second one (before the trailer), as an animation holds it.
    const OdUInt8 descriptor[] = {0x2C, 0, 0, 0, 0};
    const auto frame =
        std::search(gif.begin(), gif.end(), std::begin(descriptor), std::end(descriptor));
    ASSERT_NE(frame, gif.end());
    std::vector<OdUInt8> twoFrames(gif.begin(), gif.end() - 1);
    twoFrames.insert(twoFrames.end(), frame, gif.end());
    for (const std::vector<OdUInt8>* file : {&gif, &twoFrames}) {
      const OdGiRasterImagePtr image = m_services->loadRasterImage(streamOf(*file).get());
      ASSERT_FALSE(image.isNull());
      EXPECT_EQ(image->pixelWidth(), size.width);
      EXPECT_EQ(image->pixelHeight(), size.height);
      // The pixel at (3, 2) holds palette entry 5.
      std::vector<OdUInt8> line(image->scanLineSize());
      image->scanLines(line.data(), 2, 1);
      const OdUInt32 depth = image->colorDepth();
      if (depth == 8) {
        EXPECT_EQ(line[3], 5);
      } else {
        ASSERT_GE(depth, 24u);
        const OdUInt8* pixel = line.data() + 3 * (depth / 8);
        EXPECT_EQ(pixel[0], 5);   // blue
        EXPECT_EQ(pixel[1], 250); // green
        EXPECT_EQ(pixel[2], 2);   // red
      }
    }
  }
}

// Photoshop pictures go to the program's own decoder: a good one reads with its colours; damaged
// ones that make FreeImage's reader fault (a height cut to 1 under RLE rows, a CMYK depth of 56)
// give no image or what the data holds, and the process lives on.
TEST_F(RasterFileServices, PhotoshopPicturesThroughTheOwnDecoder) {
  ASSERT_FALSE(m_services.isNull());
  using namespace psdfixture;
  // PackBits rows of three bytes each: a run of 40 of the channel's value, then the no-op code.
  const auto rows = [](const std::vector<OdUInt8>& values) {
    Bytes out;
    for (std::size_t i = 0; i < values.size() * 30; ++i)
      putBig(out, 3, 2);
    for (const OdUInt8 value : values)
      for (int y = 0; y < 30; ++y)
        out.insert(out.end(), {OdUInt8(257 - 40), value, 0x80});
    return out;
  };
  PsdFile rgb;
  rgb.width = 40;
  rgb.height = 30;
  rgb.compression = 1;
  rgb.addResource(1005, Bytes(16, 0));
  rgb.data = rows({200, 100, 50});
  PsdFile cmyk = rgb;
  cmyk.channels = 4;
  cmyk.mode = 4;
  // Samples count ink from the full value down: red is no cyan, full magenta and yellow, no black.
  cmyk.data = rows({255, 0, 0, 255});

  const OdGiRasterImagePtr good = m_services->loadRasterImage(streamOf(rgb.bytes()).get());
  ASSERT_FALSE(good.isNull());
  EXPECT_EQ(good->pixelWidth(), 40u);
  EXPECT_EQ(good->pixelHeight(), 30u);
  ASSERT_EQ(good->colorDepth(), 24u);
  std::vector<OdUInt8> line(good->scanLineSize());
  good->scanLines(line.data(), 29, 1);
  EXPECT_EQ((std::vector<OdUInt8>(line.begin(), line.begin() + 3)),
            (std::vector<OdUInt8>{50, 100, 200}));
  const OdGiRasterImagePtr red = m_services->loadRasterImage(streamOf(cmyk.bytes()).get());
  ASSERT_FALSE(red.isNull());
  red->scanLines(line.data(), 0, 1);
  EXPECT_EQ((std::vector<OdUInt8>(line.begin(), line.begin() + 3)),
            (std::vector<OdUInt8>{0, 0, 253}));
  // The "FMT " option names the type; a conversion decodes the same way.
  const OdUInt32 asPng[] = {ExRasterModule::kFormatKey, ExRasterModule::kPNG, 0};
  EXPECT_TRUE(m_services->loadRasterImage(streamOf(rgb.bytes()).get(), asPng).isNull());
  const OdMemoryStreamPtr bmp = OdMemoryStream::createWithPageSize(4096);
  ASSERT_TRUE(
      m_services->convertRasterImage(streamOf(rgb.bytes()).get(), bmp.get(), ExRasterModule::kBMP));
  const OdGiRasterImagePtr converted = m_services->loadRasterImage(bmp.get());
  ASSERT_FALSE(converted.isNull());
  EXPECT_EQ(converted->pixelHeight(), 30u);

  Bytes lowHeight = rgb.bytes();
  putBigEndian(lowHeight, 14, 1);
  Bytes deepCmyk = cmyk.bytes();
  deepCmyk[22] = 0;
  deepCmyk[23] = 56;
  const struct {
    const char* name;
    Bytes bytes;
    OdUInt32 height; // 0: no image
  } damaged[] = {{"height 1", lowHeight, 1}, {"CMYK depth 56", deepCmyk, 0}};
  for (const auto& c : damaged) {
    SCOPED_TRACE(c.name);
    const OdGiRasterImagePtr image = m_services->loadRasterImage(streamOf(c.bytes).get());
    EXPECT_EQ(image.isNull() ? 0u : image->pixelHeight(), c.height);
    const OdMemoryStreamPtr out = OdMemoryStream::createWithPageSize(4096);
    EXPECT_EQ(
        m_services->convertRasterImage(streamOf(c.bytes).get(), out.get(), ExRasterModule::kPNG),
        c.height != 0);
  }
}

// Targa pictures whose run-length packets reach past the last pixel, or whose identification runs
// past the data, make FreeImage write past its buffer: they are refused before it reads them. A
// picture whose data ends early is cut to the whole rows it holds, or refused when it holds none:
// its header alone would make FreeImage allocate the whole picture.
// FreeImage's PNG writer reads a 16-bit picture's rows as if they had 24 bits a pixel: such a
// picture is written as 24 bits, converted or saved.
TEST_F(RasterFileServices, SixteenBitPicturesAreWrittenAsPngSafely) {
  ASSERT_FALSE(m_services.isNull());
  // 64 x 64 of 5-5-5 red, uncompressed, top row first.
  std::vector<OdUInt8> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0, 16, 0x20};
  for (int i = 0; i < 64 * 64; ++i)
    tga.insert(tga.end(), {0x00, 0x7C});
  const OdGiRasterImagePtr image = m_services->loadRasterImage(streamOf(tga).get());
  ASSERT_FALSE(image.isNull());
  ASSERT_EQ(image->colorDepth(), 16u);
  const OdMemoryStreamPtr converted = OdMemoryStream::createWithPageSize(4096);
  ASSERT_TRUE(
      m_services->convertRasterImage(streamOf(tga).get(), converted.get(), ExRasterModule::kPNG));
  const OdMemoryStreamPtr saved = OdMemoryStream::createWithPageSize(4096);
  ASSERT_TRUE(m_services->saveRasterImage(image.get(), ExRasterModule::kPNG, saved.get()));
  saved->rewind();
  for (OdStreamBuf* png :
       {static_cast<OdStreamBuf*>(converted.get()), static_cast<OdStreamBuf*>(saved.get())}) {
    const OdGiRasterImagePtr read = m_services->loadRasterImage(png);
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read->pixelWidth(), 64u);
    ASSERT_EQ(read->colorDepth(), 24u);
    std::vector<OdUInt8> line(read->scanLineSize());
    read->scanLines(line.data(), 63, 1);
    EXPECT_EQ((std::vector<OdUInt8>(line.begin() + 189, line.begin() + 192)),
              (std::vector<OdUInt8>{0, 0, 255}));
  }
}

TEST_F(RasterFileServices, DamagedTargaPicturesAreRefusedOrCut) {
  ASSERT_FALSE(m_services.isNull());
  // 40 x 30, 24 bits, run-length coded, top row first: one run packet per row, row y of colour
  // (blue, green, red) = (8y, 20, 255 - 8y).
  std::vector<OdUInt8> tga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 30, 0, 24, 0x20};
  for (int y = 0; y < 30; ++y)
    tga.insert(tga.end(), {OdUInt8(0x80 | 39), OdUInt8(8 * y), 20, OdUInt8(255 - 8 * y)});
  const OdGiRasterImagePtr good = m_services->loadRasterImage(streamOf(tga).get());
  ASSERT_FALSE(good.isNull());
  EXPECT_EQ(good->pixelWidth(), 40u);
  EXPECT_EQ(good->pixelHeight(), 30u);

  std::vector<OdUInt8> narrow = tga;
  narrow[12] = 1; // 30 pixels, the first packet 40
  std::vector<OdUInt8> longId = tga;
  longId[0] = 0xFF;
  std::vector<OdUInt8> longRun = tga;
  longRun[18 + 4 * 29] = 0xFF; // the last row's packet 128 pixels
  // 78 bytes: 8192 x 8192 pixels of 16 bits declared (128 MiB), 20 packets of 128 pixels held.
  std::vector<OdUInt8> huge = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0, 0x20, 16, 0x20};
  for (int i = 0; i < 20; ++i)
    huge.insert(huge.end(), {0xFF, 0x1F, 0x7C});
  ASSERT_EQ(huge.size(), 78u);
  for (const auto& bytes : {narrow, longId, longRun, huge}) {
    EXPECT_TRUE(m_services->loadRasterImage(streamOf(bytes).get()).isNull());
    const OdMemoryStreamPtr out = OdMemoryStream::createWithPageSize(4096);
    EXPECT_FALSE(
        m_services->convertRasterImage(streamOf(bytes).get(), out.get(), ExRasterModule::kPNG));
  }

  // Cut short: the whole rows held, the last packet shortened where it crosses the last of them.
  std::vector<OdUInt8> wideRuns = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 30, 0, 24, 0x20};
  for (int y = 0; y < 30; y += 3) {
    const OdUInt8 colour[3] = {OdUInt8(8 * y), 20, OdUInt8(255 - 8 * y)};
    // Three rows as a run of 100 pixels and a literal packet of 20.
    wideRuns.insert(wideRuns.end(), {OdUInt8(0x80 | 99), colour[0], colour[1], colour[2], 19});
    for (int i = 0; i < 20; ++i)
      wideRuns.insert(wideRuns.end(), colour, colour + 3);
  }
  std::vector<OdUInt8> raw = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 30, 0, 24, 0x20};
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      raw.insert(raw.end(), {OdUInt8(8 * y), 20, OdUInt8(255 - 8 * y)});
  const struct {
    const char* what;
    std::vector<OdUInt8> bytes;
    OdUInt32 rows;
  } cuts[] = {
      {"after 20 packets", {tga.begin(), tga.begin() + 18 + 4 * 20}, 20},
      {"inside the 21st packet", {tga.begin(), tga.begin() + 18 + 4 * 20 + 2}, 20},
      // The run of the 7th to 9th rows held whole, the literal packet after it not: the 8th row
      // ends inside the run.
      {"inside a run across rows", {wideRuns.begin(), wideRuns.begin() + 18 + 2 * 65 + 10}, 8},
      {"raw after 10.5 rows", {raw.begin(), raw.begin() + 18 + 120 * 10 + 60}, 10},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    const OdGiRasterImagePtr image = m_services->loadRasterImage(streamOf(cut.bytes).get());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image->pixelWidth(), 40u);
    ASSERT_EQ(image->pixelHeight(), cut.rows);
    ASSERT_EQ(image->colorDepth(), 24u);
    // The first row of the stream on top, the last one held at the bottom.
    std::vector<OdUInt8> line(image->scanLineSize());
    image->scanLines(line.data(), cut.rows - 1, 1);
    EXPECT_EQ((std::vector<OdUInt8>(line.begin(), line.begin() + 3)),
              (std::vector<OdUInt8>{0, 20, 255}));
    image->scanLines(line.data(), 0, 1);
    const int last = int(cut.rows) - 1;
    const int source = cut.bytes == cuts[2].bytes ? last / 3 * 3 : last;
    EXPECT_EQ((std::vector<OdUInt8>(line.begin() + 117, line.begin() + 120)),
              (std::vector<OdUInt8>{OdUInt8(8 * source), 20, OdUInt8(255 - 8 * source)}));
  }
}

} // namespace
