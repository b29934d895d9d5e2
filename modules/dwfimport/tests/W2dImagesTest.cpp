// W2D images as raster images over embedded definitions: the image files they carry, how sheets
// share them, and the files written beside a saved drawing.

#include "modules/dwfimport/tests/DwfImportFixture.h"

#include "modules/dwfimport/w2d/W2dImages.h"
#include "modules/rasterservices/ExRasterModule.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "platform/dwf/W2dObjects.h"
#include "platform/dwf/tests/W2dStreamWriter.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <FreeImage.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace dwfimport_test;
using lumdex::dwf::test::ImageFields;
using lumdex::dwf::test::W2dStreamWriter;
using TD_DWF_IMPORT::buildImageStream;

namespace {

// Pairs a module's name with the function that creates it; the pair of nulls ends the table. With
// it in place the raster module comes from this program, with no library to load. It has static
// storage because SetUp hands out its address.
const OdRxStaticModuleEntry kModules[] = {
    {ExRasterModule::kModuleName, &ExRasterModule::createModule}, {nullptr, nullptr}};

// A null stream gives no bytes, the same as an empty one, so tests for refused input check
// isNull() instead. The stream is rewound before reading and again afterwards, which leaves it
// ready for another reader. It is borrowed, not owned.
std::vector<std::uint8_t> bytesOf(OdStreamBuf* stream) {
  if (!stream)
    return {};
  stream->rewind();
  std::vector<std::uint8_t> bytes(std::size_t(stream->length()));
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  stream->rewind();
  return bytes;
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  // Each byte is widened before the shift; as a plain int, a byte of 0x80 or more shifted by 24
  // would reach the sign bit. The index is not checked, so callers assert the size first.
  return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
         std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

// A PNG of the size, every pixel one colour, made by FreeImage.
std::vector<std::uint8_t> pngOf(int width, int height) {
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 24);
  RGBQUAD colour{40, 80, 160, 0};
  FreeImage_FillBackground(bitmap, &colour);
  FIMEMORY* memory = FreeImage_OpenMemory();
  FreeImage_SaveToMemory(FIF_PNG, bitmap, memory);
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  // The bytes are copied here because `data` points into the memory stream's own buffer, which
  // FreeImage_CloseMemory frees.
  std::vector<std::uint8_t> bytes(data, data + size);
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  return bytes;
}

// Three by two RGB pixels, top row first.
const std::vector<std::uint8_t> kRgbPixels = {255, 0,  0,  0,  255, 0,  0,  0,  255,
                                              10,  20, 30, 40, 50,  60, 70, 80, 90};

// Swaps in the module table for the length of a test and gives each process its own folder, so
// test programs running side by side do not see each other's image files.
class W2dImages : public DwfImportFixture {
protected:
  void SetUp() override {
    DwfImportFixture::SetUp();
    m_previous = odrxStaticModuleTable();
    odrxSetStaticModuleTable(kModules);
    const std::string id = std::to_string(::getpid());
    folder = std::filesystem::temp_directory_path() / ("lumdex_w2d_images_" + id);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    // The order matters: the database goes first, so its images are gone before the module that
    // serves them is unloaded, and the module is unloaded while the table that names it is still
    // in force.
    database.release();
    odrxGetDynamicLinker()->unloadModule(ExRasterModule::kModuleName);
    odrxSetStaticModuleTable(m_previous);
    std::filesystem::remove_all(folder);
  }

  std::vector<OdDbRasterImagePtr> images() const {
    std::vector<OdDbRasterImagePtr> found;
    // Keeps the order of the block and passes over other kinds of entity, so placed[i] in the
    // tests is the i-th image placed.
    for (const OdDbObjectId& id : entitiesOf(database->getModelSpaceId())) {
      OdDbRasterImagePtr image = OdDbRasterImage::cast(id.openObjectOrThrow());
      if (!image.isNull())
        found.push_back(image);
    }
    return found;
  }

  OdString nameOf(const OdDbObjectId& definitionId) const {
    OdDbDictionaryPtr dictionary = OdDbDictionary::cast(
        OdDbRasterImageDef::imageDictionary(database.get()).openObjectOrThrow());
    return dictionary->nameOfEntry(definitionId);
  }

  // Tells the database's reactors that it is being saved into the file, as the writers do once
  // they have created it.
  void announceSave(const std::filesystem::path& path) {
    // The temporary stream closes at the end of this statement, so the file is on disk when the
    // event fires. No drawing is written; any image that appears comes from a reactor to the
    // event.
    std::ofstream(path).put('x');
    odrxGetEventImpl()->fireSaveBegin(database.get(), OdString(path.u16string().c_str()));
  }

  std::filesystem::path folder;

private:
  const OdRxStaticModuleEntry* m_previous = nullptr;
};

} // namespace

TEST(W2dImageStreams, BmpFilesFollowTheImageFormat) {
  // RGB: 54-byte header, bottom row first, BGR, rows of 9 bytes padded to 12.
  const auto rgb = bytesOf(
      buildImageStream(6, kRgbPixels.data(), OdUInt32(kRgbPixels.size()), 3, 2, nullptr).get());
  // Three pixels of 3 bytes make 9, padded to 12 because BMP rows end on a multiple of four. Two
  // rows and the header give the 78 bytes expected in the size field below.
  ASSERT_EQ(rgb.size(), 54u + 2 * 12);
  EXPECT_EQ(rgb[0], 'B');
  EXPECT_EQ(rgb[1], 'M');
  EXPECT_EQ(le32(rgb, 2), 78u);
  EXPECT_EQ(le32(rgb, 10), 54u);
  EXPECT_EQ(le32(rgb, 14), 40u);
  EXPECT_EQ(le32(rgb, 18), 3u);
  // A positive height tells readers that the rows run from the bottom up, which fits the row order
  // checked next.
  EXPECT_EQ(le32(rgb, 22), 2u);
  EXPECT_EQ(rgb[28], 24);
  // The first row stored is the last of the source: 10, 20, 30 becomes 30, 20, 10, and three zero
  // bytes fill the row.
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin() + 54, rgb.begin() + 66),
            (std::vector<std::uint8_t>{30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0}));
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin() + 66, rgb.begin() + 69),
            (std::vector<std::uint8_t>{0, 0, 255}));

  // Mapped: the colour map as palette (blue, green, red, alpha), one byte per pixel.
  const WT_Color_Map map({{1, 2, 3, 4}, {5, 6, 7, 8}});
  const std::vector<std::uint8_t> indices = {0, 1, 1, 0, 1, 0};
  const auto mapped =
      bytesOf(buildImageStream(5, indices.data(), OdUInt32(indices.size()), 3, 2, &map).get());
  // The palette has just the two entries of the map, 4 bytes each, so the pixels start at 54 + 8 =
  // 62. Each row of three indices is padded to 4.
  ASSERT_EQ(mapped.size(), 54u + 8 + 2 * 4);
  EXPECT_EQ(le32(mapped, 10), 62u);
  EXPECT_EQ(mapped[28], 8);
  // After the palette comes the bottom row 0, 1, 0 and then the top row 0, 1, 1, each with one
  // byte of padding.
  EXPECT_EQ(std::vector<std::uint8_t>(mapped.begin() + 54, mapped.end()),
            (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 0, 1, 0, 0, 0, 1, 1, 0}));

  // Kept formats keep their bytes; codes past the table read as code 0.
  EXPECT_EQ(bytesOf(buildImageStream(12, indices.data(), 4, 3, 2, nullptr).get()),
            (std::vector<std::uint8_t>{0, 1, 1, 0}));
  EXPECT_EQ(TD_DWF_IMPORT::w2dImageFormat(40).extension, OdString(u""));
  EXPECT_TRUE(TD_DWF_IMPORT::w2dImageFormat(12).transparent);

  // Data shorter than the header says: no stream.
  EXPECT_TRUE(buildImageStream(6, kRgbPixels.data(), 17, 3, 2, nullptr).isNull());
  // The same 18 bytes are enough for format 6 at this size but not for format 7, so the length
  // needed depends on the format.
  EXPECT_TRUE(buildImageStream(7, kRgbPixels.data(), 18, 3, 2, nullptr).isNull());
  EXPECT_TRUE(buildImageStream(6, nullptr, 0, 3, 2, nullptr).isNull());
}

TEST_F(W2dImages, ImagesShareDefinitionsByIdentifierWithinASheet) {
  W2dStreamWriter stream;
  // Each corner is an offset from the point before it, across images too. The first image covers
  // (0, 0) to (300, 200), the second (300, 200) to (600, 400), and the first PNG starts at (700,
  // 500). The identifier is 7 here and 0 for the PNG.
  ImageFields rgb{6, 3, 2, {0, 0}, {300, 200}, 7, {}, kRgbPixels};
  ImageFields png{12, 4, 3, {100, 100}, {400, 400}, 0, {}, pngOf(4, 3)};
  stream.header()
      .ascii("(Units '' ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))")
      .image(rgb)
      .image(rgb)
      .image(png)
      .image(png)
      .ascii("(BlockRef Thumbnail 12 (Block 0,0 10,10) 'x')")
      .image(rgb)
      .endOfDwf();
  ASSERT_EQ(importBytes(stream.data()), OdDwfImport::success);
  auto placed = images();
  // Five images are in the stream; the one after the Thumbnail block reference is not placed.
  ASSERT_EQ(placed.size(), 4u);
  // One definition for identifier 7, one for each image of identifier 0.
  EXPECT_EQ(placed[0]->imageDefId(), placed[1]->imageDefId());
  EXPECT_NE(placed[2]->imageDefId(), placed[3]->imageDefId());
  EXPECT_EQ(nameOf(placed[0]->imageDefId()), OdString(u"Image1"));
  // The number counts definitions, not images: the second image reuses Image1, so the third gets
  // Image2.
  EXPECT_EQ(nameOf(placed[2]->imageDefId()), OdString(u"Image2"));
  EXPECT_EQ(nameOf(placed[3]->imageDefId()), OdString(u"Image3"));

  // Decoded through the raster services: the pixel sizes.
  OdDbRasterImageDefPtr small =
      OdDbRasterImageDef::cast(placed[0]->imageDefId().openObjectOrThrow());
  EXPECT_EQ(small->size(), OdGeVector2d(3, 2));
  // The cast would also accept a derived class. Comparing the class itself shows that the
  // definition presents itself as the plain one.
  EXPECT_EQ(small->getRxClass(), OdDbRasterImageDef::classDescriptor());
  OdDbRasterImageDefPtr picture =
      OdDbRasterImageDef::cast(placed[2]->imageDefId().openObjectOrThrow());
  EXPECT_EQ(picture->size(), OdGeVector2d(4, 3));

  OdGePoint3d origin;
  OdGeVector3d u, v;
  placed[2]->getOrientation(origin, u, v);
  // Corners are relative: the third image starts 100, 100 past the second's (600, 400).
  EXPECT_TRUE(origin.isEqualTo(OdGePoint3d(700, 500, 0)));
  // The vectors span the whole image, not one pixel, so their lengths are the width and height of
  // its rectangle on the sheet.
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(400, 0, 0)));
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(0, 400, 0)));
  EXPECT_EQ(placed[0]->brightness(), 50);
  EXPECT_EQ(placed[0]->contrast(), 50);
  EXPECT_TRUE(placed[0]->isSetDisplayOpt(OdDbRasterImage::kShow));
  EXPECT_FALSE(placed[0]->isSetDisplayOpt(OdDbRasterImage::kTransparent));
  EXPECT_TRUE(placed[2]->isSetDisplayOpt(OdDbRasterImage::kTransparent));
  const OdGePoint2dArray& clip = placed[0]->clipBoundary();
  // Two points stand for opposite corners of a rectangle, in pixels and not in drawing units: the
  // full 3 by 2 image.
  ASSERT_EQ(clip.length(), 2u);
  EXPECT_EQ(clip[0], OdGePoint2d(0, 0));
  EXPECT_EQ(clip[1], OdGePoint2d(3, 2));

  // The next sheet makes its own definition for identifier 7.
  W2dStreamWriter next;
  next.header().ascii("(Units '' ((1 0 0 0)(0 1 0 0)(0 0 1 0)(0 0 0 1)))").image(rgb).endOfDwf();
  ASSERT_EQ(importBytes(next.data()), OdDwfImport::success);
  placed = images();
  ASSERT_EQ(placed.size(), 5u);
  // The identifier is forgotten between sheets, but the names go on, since both sheets fill the
  // same image dictionary.
  EXPECT_EQ(nameOf(placed[4]->imageDefId()), OdString(u"Image4"));
}

TEST_F(W2dImages, SavingWritesTheImagesBesideTheDrawing) {
  W2dStreamWriter stream;
  stream.header().image({12, 4, 3, {0, 0}, {40, 30}, 0, {}, pngOf(4, 3)}).endOfDwf();

  // Without stable names every save takes the next free number.
  properties().setUseStableImageNames(false);
  ASSERT_EQ(importBytes(stream.data()), OdDwfImport::success);
  announceSave(folder / "plan.dwg");
  announceSave(folder / "plan.dwg");
  EXPECT_TRUE(std::filesystem::exists(folder / "image0.png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "image1.png"));
  OdDbRasterImageDefPtr definition =
      OdDbRasterImageDef::cast(images()[0]->imageDefId().openObjectOrThrow());
  // The definition follows the latest save: its source is the second file, though the first still
  // exists.
  EXPECT_EQ(definition->sourceFileName(), OdString((folder / "image1.png").u16string().c_str()));
  // Another database's save writes nothing of this one's.
  OdDbDatabasePtr other = host.createDatabase(true);
  std::ofstream(folder / "x.dwg").put('x');
  // The event goes out through one shared object for whichever database is saved, so the reactor
  // has to compare databases before it writes.
  odrxGetEventImpl()->fireSaveBegin(other.get(), OdString((folder / "x.dwg").u16string().c_str()));
  EXPECT_FALSE(std::filesystem::exists(folder / "image2.png"));

  // With stable names the drawing's name and the definition's name, replaced on every save.
  database = host.createDatabase(true);
  // The importer takes its target from the properties, so they must be pointed at the new database
  // before the next import.
  properties().setDatabase(database.get());
  properties().setUseStableImageNames(true);
  ASSERT_EQ(importBytes(stream.data()), OdDwfImport::success);
  announceSave(folder / "plan.dwg");
  const auto written = folder / "plan_Image1.png";
  ASSERT_TRUE(std::filesystem::exists(written));
  // Removing the file before the second save shows that this save writes it again under the same
  // name; otherwise the first copy would satisfy the check.
  std::filesystem::remove(written);
  announceSave(folder / "plan.dwg");
  // A drawing written to a memory stream names no folder: nothing is written.
  odrxGetEventImpl()->fireSaveBegin(database.get(), u"MemoryStream0x1");
  EXPECT_FALSE(std::filesystem::exists(u"MemoryStream0x1_Image1.png"));
  ASSERT_TRUE(std::filesystem::exists(written));
  // Loading the file proves that it is a readable PNG of the right size and not merely a file with
  // the right name.
  FIBITMAP* read = FreeImage_Load(FIF_PNG, written.c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(read), 4u);
  EXPECT_EQ(FreeImage_GetHeight(read), 3u);
  FreeImage_Unload(read);
}

TEST_F(W2dImages, CorpusSheetImageLiesInsideItsViewport) {
  properties().setDwfPath(OdString(underlayPath().c_str(), 0));
  ASSERT_EQ(importer->import(), OdDwfImport::success);
  // Here the sheet's contents are looked up in the block Viewport1, not in model space, so
  // images() would not serve.
  const OdDbObjectId block = blockNamed(u"Viewport1");
  ASSERT_FALSE(block.isNull());
  std::vector<OdDbRasterImagePtr> found;
  for (const OdDbObjectId& id : entitiesOf(block)) {
    OdDbRasterImagePtr image = OdDbRasterImage::cast(id.openObjectOrThrow());
    if (!image.isNull())
      found.push_back(image);
  }
  ASSERT_EQ(found.size(), 1u);
  // Only the first five characters are compared, because the number after them depends on how many
  // definitions were made earlier.
  EXPECT_EQ(nameOf(found[0]->imageDefId()).leftPart(5), OdString(u"Image"));
  OdDbRasterImageDefPtr definition =
      OdDbRasterImageDef::cast(found[0]->imageDefId().openObjectOrThrow());
  EXPECT_EQ(definition->size(), OdGeVector2d(808, 571));
  OdGePoint3d origin;
  OdGeVector3d u, v;
  found[0]->getOrientation(origin, u, v);
  EXPECT_NEAR(origin.x, 0.0, 0.02);
  EXPECT_NEAR(origin.y, 0.0, 0.02);
  // The far edges are the origin plus the side vectors: u leads to the right edge and v to the
  // top.
  EXPECT_NEAR(origin.x + u.x, 41.34, 0.02);
  EXPECT_NEAR(origin.y + v.y, 29.23, 0.02);
}
