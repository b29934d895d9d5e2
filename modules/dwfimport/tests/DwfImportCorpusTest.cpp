// The corpus package imported, saved by the DWG and DXF writers and read again, and the saved
// drawing drawn: the copies keep the viewport block, its clip, the named view and the summary
// information, and the picture shows the stream's rectangle where the drawing puts it.

#include "modules/dwfimport/import/DwfImporter.h"
#include "modules/dwfimport/module/DwfProperties.h"
#include "modules/dwfimport/tests/W3dModelFixture.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "platform/dwf/tests/W2dStreamWriter.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/system/OdRxSystemServices.h"

#include <LumdexTestPaths.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

OdString underlayPath() {
  return OdString(
      (std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/examples/entities/underlay.dwf").c_str(), 0);
}

// Opens an object and casts it to T. An id that cannot be opened throws, while an object of
// another class gives a null pointer.
template <class T>
OdSmartPtr<T> openAs(const OdDbObjectId& id) {
  return T::cast(id.openObjectOrThrow());
}

// The id is null if the block table has no such name; importFacts tests for that before it opens
// the block.
OdDbObjectId viewportBlock(OdDbDatabase* database) {
  return openAs<OdDbBlockTable>(database->getBlockTableId())->getAt(u"Viewport1");
}

// What the import left that a saved copy must keep, as text.
std::string importFacts(OdDbDatabase* database) {
  std::ostringstream facts;
  // Four significant digits hide the small differences a coordinate may pick up when it is written
  // and read: 98.3012 and 98.3009 both print as 98.3.
  facts.precision(4);
  const OdDbObjectId blockId = viewportBlock(database);
  if (blockId.isNull())
    return "no Viewport1";
  // The map sorts by class name, so the text depends on how many entities of each class there are
  // and not on their order in the block.
  std::map<std::string, int> classes;
  OdDbBlockTableRecordPtr block = openAs<OdDbBlockTableRecord>(blockId);
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    ++classes[it->objectId().openObjectOrThrow()->getRxClass()->name().ansiChars()];
  for (const auto& [name, count] : classes)
    facts << name << " " << count << "\n";

  OdDbBlockTableRecordPtr model = openAs<OdDbBlockTableRecord>(database->getModelSpaceId());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    // Other entities of model space give a null cast and other blocks' references a different id;
    // only references to the viewport block have their clip printed.
    OdDbBlockReferencePtr reference = OdDbBlockReference::cast(it->objectId().openObjectOrThrow());
    if (reference.isNull() || reference->blockTableRecord() != blockId)
      continue;
    // The clip hangs on the reference and not on the block: extension dictionary, then
    // ACAD_FILTER, then the filter under SPATIAL.
    OdDbDictionaryPtr extension = openAs<OdDbDictionary>(reference->extensionDictionary());
    OdDbDictionaryPtr filters = OdDbDictionary::cast(extension->openEntryByName(u"ACAD_FILTER"));
    OdSmartPtr<OdDbSpatialFilter> filter =
        OdDbSpatialFilter::cast(filters->openEntryByName(u"SPATIAL"));
    OdDbSpatialFilter::Points points;
    OdGeVector3d normal;
    double elevation = 0.0, front = 0.0, back = 0.0;
    bool enabled = false;
    filter->getBoundary(points, normal, elevation, front, back, enabled);
    facts << "clip";
    // Points are rounded to hundredths and printed in their stored order, so a copy that starts
    // the boundary at another corner gives different text.
    for (const OdGePoint2d& point : points)
      facts << " (" << std::round(point.x * 100) / 100 << ", " << std::round(point.y * 100) / 100
            << ")";
    facts << "\n";
  }

  OdDbViewTablePtr views = openAs<OdDbViewTable>(database->getViewTableId());
  // A missing view just leaves its line out, so a copy that lost the view no longer matches the
  // original's text.
  if (const OdDbObjectId initialId = views->getAt(u"INITIAL"); !initialId.isNull()) {
    OdDbViewTableRecordPtr initial = openAs<OdDbViewTableRecord>(initialId);
    facts << "INITIAL " << initial->width() << " x " << initial->height() << "\n";
  }

  OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database);
  facts << "title " << info->getTitle().ansiChars() << "\n";
  // Custom properties are printed by index, so their order has to survive the save as well as
  // their keys and values.
  for (OdInt32 i = 0; i < info->customCount(); ++i) {
    OdString key, value;
    info->getCustomAt(i, key, value);
    facts << key.ansiChars() << " = " << value.ansiChars() << "\n";
  }
  return facts.str();
}

// The formats every saved copy is written in.
struct Save {
  OdDb::SaveType type;
  OdDb::DwgVersion version;
};
// Five DWG versions from 2000 to 2013 and DXF in the newest of them. The tests go through the
// whole list, so a format added here is covered by each of them.
constexpr Save kSaves[] = {{OdDb::kDwg, OdDb::kAC1015}, {OdDb::kDwg, OdDb::kAC1018},
                           {OdDb::kDwg, OdDb::kAC1021}, {OdDb::kDwg, OdDb::kAC1024},
                           {OdDb::kDwg, OdDb::kAC1027}, {OdDb::kDxf, OdDb::kAC1027}};

// Host services whose progress meter says nothing.
struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

class DwfImportCorpus : public ::testing::Test {
protected:
  // One engine scope serves the whole suite. It is made before the first test and deleted after
  // the last, when the databases held by the fixtures are gone.
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }

  // Runs before every test, so those that import a stream of their own do it into a second
  // database beside this one.
  void SetUp() override {
    database = host.createDatabase(true);
    OdSmartPtr<TD_DWF_IMPORT::DwfImporter> importer =
        OdRxObjectImpl<TD_DWF_IMPORT::DwfImporter>::createObject();
    importer->dwfProperties().setDatabase(database.get());
    importer->dwfProperties().setDwfPath(underlayPath());
    // A fatal failure in SetUp keeps the test body from running, so the tests can take a finished
    // import for granted.
    ASSERT_EQ(importer->import(), OdDwfImport::success);
  }

  OdSmartPtr<OdStreamBuf> saved(OdDb::SaveType type, OdDb::DwgVersion version) const {
    OdSmartPtr<OdStreamBuf> stream = OdMemoryStream::createWithPageSize(65536);
    database->writeDrawing(stream, type, version);
    // Readers start at the current position, which writing has left at the end.
    stream->rewind();
    return stream;
  }

  // The drawing written in the format and read again.
  OdDbDatabasePtr copyOf(OdDbDatabase* source, const Save& save) {
    OdSmartPtr<OdStreamBuf> stream = OdMemoryStream::createWithPageSize(65536);
    source->writeDrawing(stream, save.type, save.version);
    stream->rewind();
    // Created without default content, since readStream fills it from the drawing.
    OdDbDatabasePtr copy = host.createDatabase(false);
    copy->readStream(stream.get());
    return copy;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  // Declared before the database so that it is destroyed after it; the database was created by
  // this host.
  OdStaticRxObject<QuietHost> host;
  OdDbDatabasePtr database;
};

} // namespace

TEST_F(DwfImportCorpus, SavedCopiesKeepTheImport) {
  const std::string facts = importFacts(database.get());
  // The clip is checked on the original first. If the import left nothing, original and copies
  // would all give "no Viewport1" and the comparisons below would pass.
  ASSERT_NE(facts.find("clip (93.3, -17.76) (93.3, 43.07) (-5, 43.07) (-5, -17.76)"),
            std::string::npos)
      << facts;
  for (const Save& save : kSaves) {
    OdDbDatabasePtr copy = copyOf(database.get(), save);
    EXPECT_EQ(importFacts(copy.get()), facts) << save.type << " " << save.version;
  }
}

TEST_F(DwfImportCorpus, PictureShowsTheRectangle) {
  const std::string path = ::testing::TempDir() + "dwfimport_underlay_2010.dwg";
  {
    // The renderer takes a path and not a database, so the saved stream is put into a file first.
    OdSmartPtr<OdStreamBuf> stream = saved(OdDb::kDwg, OdDb::kAC1024);
    std::vector<OdUInt8> bytes(static_cast<std::size_t>(stream->length()));
    stream->getBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  ExDrawingRenderer renderer(OdString(path.c_str(), 0), 800, 600);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d toDevice;
  // The matrix belongs to the picture just rendered and takes drawing coordinates to its pixels;
  // the expected positions below are all computed with it.
  renderer.worldToDeviceMatrix(toDevice);

  // The rectangle's corners on the picture.
  OdDbBlockTableRecordPtr block = openAs<OdDbBlockTableRecord>(viewportBlock(database.get()));
  // The box starts inside out, so the first vertex sets both corners.
  OdGePoint2d low(1e300, 1e300), high(-1e300, -1e300);
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    OdDbPolylinePtr polyline = OdDbPolyline::cast(it->objectId().openObjectOrThrow());
    // The null test sits in the loop condition, so entities that are not polylines add no points.
    for (OdUInt32 i = 0; !polyline.isNull() && i < polyline->numVerts(); ++i) {
      OdGePoint2d point;
      polyline->getPointAt(i, point);
      low.set(std::min(low.x, point.x), std::min(low.y, point.y));
      high.set(std::max(high.x, point.x), std::max(high.y, point.y));
    }
  }
  // The block's own coordinates go straight through the world matrix. That holds only as long as
  // the reference in model space neither moves nor scales the block.
  const OdGePoint3d a = OdGePoint3d(low.x, low.y, 0).transformBy(toDevice);
  const OdGePoint3d b = OdGePoint3d(high.x, high.y, 0).transformBy(toDevice);
  const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  // The device's y runs down, so the corner with the lower drawing y has the larger device y.
  // Taking the minimum and maximum makes top and bottom right in either case.
  const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);

  // Looks for any lit pixel in the 5 by 5 square around a point, so a line that is rounded one or
  // two pixels away still counts. Pixels off the picture are skipped before the conversion to
  // unsigned, where a negative value would become a huge one.
  const auto inkNear = [&](double x, double y) {
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        const long px = std::lround(x) + dx, py = std::lround(y) + dy;
        if (px >= 0 && py >= 0 && px < long(image.width) && py < long(image.height) &&
            image.pixel(OdUInt32(px), OdUInt32(py)) != 0)
          return true;
      }
    }
    return false;
  };
  const double midX = (left + right) / 2, midY = (top + bottom) / 2;
  // The middle of each side is tested, so one side cannot pass for another by sharing a corner
  // with it.
  EXPECT_TRUE(inkNear(left, midY));
  EXPECT_TRUE(inkNear(right, midY));
  EXPECT_TRUE(inkNear(midX, top));
  EXPECT_TRUE(inkNear(midX, bottom));
  // The picture is relatively taller than the rectangle: the bands above and below are black but
  // for the frame of the block's clip boundary (on screen while XCLIPFRAME is not 0).
  const OdGePoint3d clipLow = OdGePoint3d(-5.00, -17.76, 0).transformBy(toDevice);
  // The two corners are the clip values that SavedCopiesKeepTheImport expects; if the sample's
  // clip changes, both places have to follow.
  const OdGePoint3d clipHigh = OdGePoint3d(93.30, 43.07, 0).transformBy(toDevice);
  // Measures the distance to the four edge lines as if they ran across the whole picture, so a
  // pixel beyond a corner but in line with an edge is left out too.
  const auto nearFrame = [&](double x, double y) {
    const auto near = [](double value, double edge) { return std::abs(value - edge) <= 2.0; };
    return near(x, clipLow.x) || near(x, clipHigh.x) || near(y, clipLow.y) || near(y, clipHigh.y);
  };
  for (OdUInt32 y = 0; y < image.height; ++y) {
    // Skips the rows of the rectangle and three more on each side for the width of its lines. With
    // top at 100 and bottom at 500, rows 97 to 503 are not checked.
    if (y + 3 >= top && y <= bottom + 3)
      continue;
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (!nearFrame(x, y)) {
        // Stops at the first lit pixel instead of reporting a whole band of them.
        ASSERT_EQ(image.pixel(x, y), 0u) << x << ", " << y;
      }
    }
  }
  std::remove(path.c_str());
}

namespace {

// The classes of model space, the gradients' names and colours and the image definitions' files.
std::string sheetFacts(OdDbDatabase* database) {
  std::ostringstream facts;
  std::map<std::string, int> classes;
  OdDbBlockTableRecordPtr model = openAs<OdDbBlockTableRecord>(database->getModelSpaceId());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrThrow());
    ++classes[entity->getRxClass()->name().ansiChars()];
    // Solid and pattern hatches are only counted by class; the gradient's name and colours are
    // printed in stored order, so swapped ends would show.
    if (OdDbHatchPtr hatch = OdDbHatch::cast(entity); !hatch.isNull() && hatch->isGradient()) {
      OdArray<OdCmColor> colors;
      OdGeDoubleArray values;
      hatch->getGradientColors(colors, values);
      facts << "gradient " << hatch->gradientName().ansiChars();
      for (const OdCmColor& color : colors)
        facts << " " << int(color.red()) << "," << int(color.green()) << "," << int(color.blue());
      facts << "\n";
    }
    if (OdDbRasterImagePtr image = OdDbRasterImage::cast(entity); !image.isNull()) {
      OdDbRasterImageDefPtr definition = openAs<OdDbRasterImageDef>(image->imageDefId());
      // Only the file name is kept, without its folder. Image lines follow the order of model
      // space, on which the test below relies when it looks for two of them in a row.
      facts << "image "
            << std::filesystem::path(definition->sourceFileName().wideChars()).filename().string()
            << "\n";
    }
  }
  for (const auto& [name, count] : classes)
    facts << name << " " << count << "\n";
  return facts.str();
}

// A file that cannot be opened gives an empty vector, so a missing image fails a size or content
// check instead of throwing.
std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST_F(DwfImportCorpus, SavedSheetWritesItsImagesAndKeepsItsGradient) {
  using lumdex::dwf::test::W2dStreamWriter;
  // The bytes of a PNG image, written out as they are.
  const std::vector<std::uint8_t> png = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7B,
      0x40, 0xE8, 0xDD, 0x00, 0x00, 0x00, 0x0F, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8,
      0xCF, 0xC0, 0x00, 0x44, 0x40, 0x00, 0x00, 0x13, 0xF0, 0x03, 0xFD, 0x31, 0x2D, 0xE5, 0x3C,
      0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  // Three columns and two rows of three bytes each: red, green, blue above; greys of 9, 99 and 200
  // below. The middle column is therefore green over grey 99.
  const std::vector<std::uint8_t> rgb = {255, 0, 0, 0,  255, 0,  0,   0,   255,
                                         9,   9, 9, 99, 99,  99, 200, 200, 200};
  W2dStreamWriter stream;
  // The first image is raw samples and the second an already encoded PNG. The triangle's points
  // are offsets from one another, which puts the apex at (500, 800) above the middle of the base;
  // the two base corners are red and the apex is blue.
  stream.header()
      .image({6, 3, 2, {0, 0}, {300, 200}, 5, {}, rgb})
      .image({12, 2, 1, {100, 100}, {200, 100}, 0, {}, png})
      .gouraudPolytriangle32({{0, 0}, {1000, 0}, {-500, 800}},
                             {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu})
      .endOfDwf();
  const std::vector<std::uint8_t>& bytes = stream.data();
  OdSmartPtr<OdStreamBuf> input = OdMemoryStream::createWithPageSize(4096);
  input->putBytes(bytes.data(), OdUInt32(bytes.size()));
  input->rewind();

  OdDbDatabasePtr sheet = host.createDatabase(true);
  OdSmartPtr<TD_DWF_IMPORT::DwfImporter> importer =
      OdRxObjectImpl<TD_DWF_IMPORT::DwfImporter>::createObject();
  importer->dwfProperties().setDatabase(sheet.get());
  importer->dwfProperties().setStream(input.get());
  // The files are looked up by fixed names further down, so the names must not vary between runs.
  importer->dwfProperties().setUseStableImageNames(true);
  ASSERT_EQ(importer->import(), OdDwfImport::success);

  // The process id in the name keeps test processes that run at the same time out of each other's
  // files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("lumdex_dwf_sheet_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path plan = folder / "plan.dwg";
  {
    // The drawing goes to a real file because the save also writes the images into the drawing's
    // folder. The inner scope lets go of the file before it is read back.
    OdStreamBufPtr file = odrxSystemServices()->createFile(
        OdString(plan.u16string().c_str()), OdFile::kWrite, OdFile::kDenyNo, OdFile::kCreateAlways);
    sheet->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1024);
  }
  const auto bmp = fileBytes(folder / "plan_Image1.bmp");
  // A BMP header holds the width at byte 18 and the height at byte 22, four bytes each with the
  // low byte first, so 26 bytes must be there. For 3 by 2 the low bytes are enough.
  ASSERT_GE(bmp.size(), 26u);
  EXPECT_EQ(bmp[18], 3);
  EXPECT_EQ(bmp[22], 2);
  // The PNG has to arrive byte for byte, not decoded and encoded again.
  EXPECT_EQ(fileBytes(folder / "plan_Image2.png"), png);

  const std::string facts = sheetFacts(sheet.get());
  EXPECT_NE(facts.find("gradient LINEAR 255,0,0 0,0,255"), std::string::npos) << facts;
  EXPECT_NE(facts.find("image plan_Image1.bmp\nimage plan_Image2.png"), std::string::npos) << facts;

  OdDbDatabasePtr reread = host.createDatabase(false);
  // The temporary file pointer lives until the end of the whole statement, so the stream stays
  // open while readStream runs.
  reread->readStream(
      odrxSystemServices()->createFile(OdString(plan.u16string().c_str()), OdFile::kRead).get());
  EXPECT_EQ(sheetFacts(reread.get()), facts);

  for (const Save& save : kSaves) {
    OdDbDatabasePtr copy = copyOf(sheet.get(), save);
    EXPECT_EQ(sheetFacts(copy.get()), facts) << save.type << " " << save.version;
  }

  // Drawn at 800 x 600: the image's centre shows one of its middle column's samples, and the
  // gradient runs from red at its equal-coloured bottom edge to blue at its apex.
  ExDrawingRenderer renderer(OdString(plan.u16string().c_str()), 800, 600);
  const ExRenderedImage picture = renderer.render();
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  // Rounds to the nearest pixel and does not check the range, so it may only be given points that
  // lie on the picture.
  const auto colourAt = [&](const OdGePoint3d& device) {
    return picture.pixel(OdUInt32(std::lround(device.x)), OdUInt32(std::lround(device.y)));
  };
  // Compares the three low bytes one by one and allows each to differ by 8, which leaves room for
  // blending. 0x5F6666 passes for 0x636363, with differences of 4, 3 and 3.
  const auto near = [](OdUInt32 colour, OdUInt32 expected) {
    for (int shift = 0; shift <= 16; shift += 8) {
      if (std::abs(int((colour >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 8)
        return false;
    }
    return true;
  };
  OdDbRasterImagePtr small;
  OdDbHatchPtr gradient;
  OdDbBlockTableRecordPtr model = openAs<OdDbBlockTableRecord>(reread->getModelSpaceId());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrThrow());
    // Keeps the first image in model space, which is the 3 by 2 one; the PNG comes after it.
    if (OdDbRasterImagePtr image = OdDbRasterImage::cast(entity); !image.isNull() && small.isNull())
      small = image;
    if (OdDbHatchPtr hatch = OdDbHatch::cast(entity); !hatch.isNull())
      gradient = hatch;
  }
  ASSERT_FALSE(small.isNull());
  ASSERT_FALSE(gradient.isNull());
  OdGePoint3d origin;
  OdGeVector3d u, v;
  small->getOrientation(origin, u, v);
  // The vectors span the image's full width and height, so half of each leads to its centre.
  const OdUInt32 centre = colourAt((origin + u / 2 + v / 2).transformBy(toDevice));
  // With three columns the centre falls in the middle one, but with two rows it falls on the
  // border between them, so either green or grey 99 (0x63) is right.
  EXPECT_TRUE(near(centre, 0x00FF00u) || near(centre, 0x636363u)) << std::hex << centre;

  OdGePoint2dArray corners;
  OdGeDoubleArray bulges;
  gradient->getLoopAt(0, corners, bulges);
  ASSERT_EQ(corners.length(), 3u);
  OdGePoint3d low(1e300, 1e300, 0), high(-1e300, -1e300, 0), apex;
  for (const OdGePoint2d& corner : corners) {
    const OdGePoint3d device = OdGePoint3d(corner.x, corner.y, 0).transformBy(toDevice);
    low.set(std::min(low.x, device.x), std::min(low.y, device.y), 0);
    high.set(std::max(high.x, device.x), std::max(high.y, device.y), 0);
    // Exact comparison works because the maximum is one of the three values compared. The test
    // uses the drawing's y, where the apex is highest.
    if (corner.y == std::max({corners[0].y, corners[1].y, corners[2].y}))
      apex = device;
  }
  // The device's y runs down: the bottom edge is at high.y, the apex at low.y.
  const OdUInt32 bottom = colourAt(OdGePoint3d(apex.x, high.y - 2, 0));
  // Three pixels below the tip, since the triangle is too narrow at the apex itself to be sure of
  // a filled pixel.
  const OdUInt32 top = colourAt(OdGePoint3d(apex.x, low.y + 3, 0));
  EXPECT_TRUE(near(bottom, 0xFF0000u)) << std::hex << bottom;
  EXPECT_TRUE(near(top, 0x0000FFu)) << std::hex << top;

  // Both databases are let go before the folder with their drawing and images is deleted.
  reread.release();
  sheet.release();
  std::filesystem::remove_all(folder);
}

namespace {

// The blocks of a model import by name with their classes, the meshes' vertex and face counts,
// the coloured entities and the named views.
std::string modelFacts(OdDbDatabase* database) {
  std::ostringstream facts;
  OdDbBlockTablePtr blocks = openAs<OdDbBlockTable>(database->getBlockTableId());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr block = openAs<OdDbBlockTableRecord>(it->getRecordId());
    // Model and paper space are layout blocks too; leaving them out limits the text to the named
    // blocks.
    if (block->isLayout())
      continue;
    std::map<std::string, int> classes;
    int coloured = 0;
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      OdDbEntityPtr entity = OdDbEntity::cast(entities->objectId().openObjectOrThrow());
      ++classes[entity->getRxClass()->name().ansiChars()];
      // Counts entities that carry a colour of their own in place of one taken from a layer, a
      // block or the index table.
      if (entity->color().isByColor())
        ++coloured;
      // Mesh lines come out while the block is walked, so they stand before the line of the block
      // they belong to.
      if (OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(entity); !mesh.isNull())
        facts << "mesh " << mesh->numVertices() << " vertices " << mesh->numFaces() << " faces\n";
    }
    facts << block->getName().ansiChars() << ":";
    for (const auto& [name, count] : classes)
      facts << " " << name << " " << count;
    facts << " coloured " << coloured << "\n";
  }
  OdDbViewTablePtr views = openAs<OdDbViewTable>(database->getViewTableId());
  // Prints 1 if the view exists and 0 if not; the test below looks for the 1.
  facts << "view Front " << !views->getAt(u"Front").isNull() << "\n";
  return facts.str();
}

} // namespace

TEST_F(DwfImportCorpus, SavedModelKeepsItsBlocksAndMeshes) {
  // The fixture's model is first turned into a stream and then wrapped in a package, and the
  // importer gets that package as a stream and not as a path.
  const std::vector<std::uint8_t> package =
      dwfimport_test::modelPackage(dwfimport_test::streamOf(dwfimport_test::modelFixture()));
  OdSmartPtr<OdStreamBuf> input = OdMemoryStream::createWithPageSize(4096);
  input->putBytes(package.data(), OdUInt32(package.size()));
  input->rewind();
  OdDbDatabasePtr model = host.createDatabase(true);
  OdSmartPtr<TD_DWF_IMPORT::DwfImporter> importer =
      OdRxObjectImpl<TD_DWF_IMPORT::DwfImporter>::createObject();
  importer->dwfProperties().setDatabase(model.get());
  importer->dwfProperties().setStream(input.get());
  ASSERT_EQ(importer->import(), OdDwfImport::success);
  const std::string facts = modelFacts(model.get());
  // The mesh and the view are required in the original first, so that copies which merely lack the
  // same things cannot pass.
  ASSERT_NE(facts.find("mesh 14 vertices 12 faces"), std::string::npos) << facts;
  ASSERT_NE(facts.find("view Front 1"), std::string::npos) << facts;

  for (const Save& save : kSaves) {
    OdDbDatabasePtr copy = copyOf(model.get(), save);
    // Blocks are listed in the order their table yields them, so a copy must keep that order as
    // well as the contents.
    EXPECT_EQ(modelFacts(copy.get()), facts) << save.type << " " << save.version;
  }
}
