// Clipped block references in pictures of the render tool: the clipped reference of a corpus
// drawing lights no pixel outside its clip rectangle and some inside it; an inverted clip hides
// the middle of a block of lines and shows the rest, through DWG 2000 and through an R14 file
// that keeps the inversion in its round-trip record.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbInvertedClip.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/services/ExHostAppServices.h"
#include "database/services/index/OdDbFilterAttach.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The line tests render at this size. The corpus test triples both sides, to 1200 by 900, so that
// its clip box covers more pixels.
constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

class ClipRender : public ::testing::Test {
protected:
  // One engine scope serves the whole suite. GoogleTest calls this before the first fixture is
  // built and the teardown after the last one is destroyed, so m_host and the renderers local to a
  // test are gone before the scope is deleted.
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  ClipRender() {
    // The process id keeps test processes that run at the same time out of each other's folders.
    // Within one process the tests share the name, but they run in turn and each removes the
    // folder at its end.
    m_folder =
        std::filesystem::temp_directory_path() / ("lumdex-clip-" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
  }
  // Runs after the test body has returned, so its databases and renderers are already destroyed
  // when their files are deleted.
  ~ClipRender() override { std::filesystem::remove_all(m_folder); }

  OdString pathOf(const char* name) const {
    return OdString(OdAnsiString((m_folder / name).string().c_str()));
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  std::filesystem::path m_folder;
  OdStaticRxObject<QuietHost> m_host;
};

void writeTo(OdDbDatabase* database, const OdString& path, OdDb::SaveType type,
             OdDb::DwgVersion version) {
  const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
  file->open(path, OdFile::kDenyNo, OdFile::kWrite, OdFile::kCreateAlways);
  database->writeDrawing(file.get(), type, version);
  // Closed before returning because the callers go on to load the same path in a renderer.
  file->close();
}

// The spatial filter of a reference, or null.
OdDbSpatialFilterPtr filterOf(const OdDbBlockReference* reference) {
  // The filter sits three levels down: extension dictionary, ACAD_FILTER dictionary, SPATIAL
  // entry. A missing level or an entry of another class gives null, but the reference itself must
  // not be null.
  const OdDbDictionaryPtr extension =
      OdDbDictionary::cast(reference->extensionDictionary().openObjectOrNull().get());
  if (extension.isNull())
    return OdDbSpatialFilterPtr();
  const OdDbDictionaryPtr filters =
      OdDbDictionary::cast(extension->openEntryByName(OdString(u"ACAD_FILTER")).get());
  return filters.isNull()
             ? OdDbSpatialFilterPtr()
             : OdDbSpatialFilter::cast(filters->openEntryByName(OdString(u"SPATIAL")).get());
}

// The first block reference of model space.
OdDbBlockReferencePtr firstReference(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    // The cast gives null for entities of other classes, so they are skipped. With no reference in
    // the space the loop runs out and the result is null.
    if (const OdDbBlockReferencePtr reference =
            OdDbBlockReference::cast(it->objectId().openObjectOrThrow());
        !reference.isNull())
      return reference;
  }
  return OdDbBlockReferencePtr();
}

// The device box of the clip polygon's world image.
struct DeviceBox {
  // The box starts inside out, so the first point sets all four sides. With no points it contains
  // nothing and its width is negative, which fails the caller's width check.
  double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
  bool contains(double x, double y, double margin) const {
    return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
  }
};

DeviceBox clipBoxOnDevice(const OdDbBlockReference* reference, const OdDbSpatialFilter* filter,
                          const OdGeMatrix3d& worldToDevice) {
  OdDbSpatialFilter::Points points;
  OdGeVector3d normal;
  double elevation = 0, front = 0, back = 0;
  bool enabled = false;
  filter->getBoundary(points, normal, elevation, front, back, enabled);
  // Read from right to left: clip space back to the space the clip was defined in, then into the
  // block's own coordinates, then to the world through the reference's present transform, and last
  // to device pixels. The order matters, since matrix products do not commute.
  const OdGeMatrix3d toDevice = worldToDevice * reference->blockTransform() *
                                filter->inverseBlockMatrix() *
                                filter->toClipSpaceMatrix().inverse();
  DeviceBox box;
  for (const OdGePoint2d& point : points) {
    // The polygon is taken in the plane z = 0 of clip space; elevation and the front and back
    // distances do not enter the box.
    const OdGePoint3d device = toDevice * OdGePoint3d(point.x, point.y, 0.0);
    // The box is parallel to the pixel axes, so for a polygon that is turned on the device it is
    // larger than the polygon itself.
    box.left = std::min(box.left, device.x);
    box.right = std::max(box.right, device.x);
    box.top = std::min(box.top, device.y);
    box.bottom = std::max(box.bottom, device.y);
  }
  return box;
}

TEST_F(ClipRender, CorpusClippedReferenceLightsPixelsOnlyInsideItsClip) {
  // Object ids belong to one loaded database, so the filter is found by its handle both in the
  // corpus drawing and in the copy written from it.
  constexpr OdUInt64 kFilterHandle = 0xD32;
  const OdString drawing = pathOf("clipped.dxf");
  {
    // The corpus drawing without the model-space entities that can be erased, so that the
    // clipped reference takes more of the picture.
    const OdDbDatabasePtr database = m_host.readDrawing(OdString(OdAnsiString(
        (std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018_ascii.dxf").c_str())));
    const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::cast(
        database->getObjectIdByHandle(OdDbHandle(kFilterHandle)).openObjectOrNull().get());
    ASSERT_FALSE(filter.isNull());
    OdGeMatrix3d blockTransform;
    OdDbObjectId referenceId;
    // Only the id is used afterwards; the transform is just an output of the call. The id marks
    // the one entity that the erasing below must spare.
    ASSERT_TRUE(oddbFindClippedReference(filter, blockTransform, referenceId));
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
    // The ids are collected first and erased afterwards, so that the iterator does not walk a
    // space that is changing under it.
    std::vector<OdDbObjectId> others;
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      if (it->objectId() != referenceId)
        others.push_back(it->objectId());
    }
    for (const OdDbObjectId& id : others) {
      // One refusal must not end the loop. An entity that stays is drawn in both pictures, so it
      // does not count as a difference by itself.
      try {
        id.openObjectOrThrow(OdDb::kForWrite)->erase();
      } catch (const OdError&) {
        // Proxies of classes that refuse erasing stay.
      }
    }
    writeTo(database, drawing, OdDb::kDxf, database->originalFileVersion());
  }
  ExDrawingRenderer renderer(drawing, 3 * kWidth, 3 * kHeight);
  const ExRenderedImage withReference = renderer.render();
  const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::cast(
      renderer.database()->getObjectIdByHandle(OdDbHandle(kFilterHandle)).openObjectOrNull().get());
  ASSERT_FALSE(filter.isNull());
  OdGeMatrix3d blockTransform;
  OdDbObjectId referenceId;
  ASSERT_TRUE(oddbFindClippedReference(filter, blockTransform, referenceId));
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  // The box is computed before the erase below, while the reference can still be opened and its
  // transform read.
  const DeviceBox box = clipBoxOnDevice(
      OdDbBlockReference::cast(referenceId.openObjectOrThrow().get()), filter, toDevice);
  // Guards against an empty or degenerate box, for which the pixel counts would say little about
  // clipping.
  ASSERT_GT(box.right - box.left, 20.0);
  // The reference's pixels: those that change when it is erased.
  referenceId.openObjectOrThrow(OdDb::kForWrite)->erase();
  const ExRenderedImage without = renderer.render();
  ASSERT_EQ(without.width, withReference.width);
  int inside = 0;
  int outside = 0;
  for (OdUInt32 y = 0; y < withReference.height; ++y) {
    for (OdUInt32 x = 0; x < withReference.width; ++x) {
      // Equal pixels are background or other entities, so only what the reference contributes is
      // counted.
      if (withReference.pixel(x, y) == without.pixel(x, y))
        continue;
      // Pixels are tested at their centres with a margin of one pixel for rasterising. With a left
      // side at 100, pixel 99 (centre 99.5) still counts as inside and pixel 98 (centre 98.5) as
      // outside.
      if (box.contains(x + 0.5, y + 0.5, 1.0))
        ++inside;
      else
        ++outside;
    }
  }
  EXPECT_EQ(outside, 0) << "clip box " << box.left << ".." << box.right << " x " << box.top << ".."
                        << box.bottom;
  // Without this check a reference that draws nothing at all would pass the one above.
  EXPECT_GT(inside, 0);
}

// A block of horizontal lines 3 units apart filling the square 0..90, referenced once and clipped
// to the square's middle third (30..60).
void makeLinesClippedInTheMiddle(OdDbDatabase* database, bool inverted) {
  // With the value 0 the clip's outline is not drawn, so the block's lines are all there is to
  // see.
  database->setXCLIPFRAME(0);
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(u"LINES");
  const OdDbObjectId blockId = oddbSymbolTableAdd(database->getBlockTableId(), block.get());
  // The 31 lines lie at y = 0, 3, ..., 90. Row 5 gives y = 15 and row 15 gives y = 45, the heights
  // of the two points the test probes.
  for (int row = 0; row <= 30; ++row) {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database);
    line->setStartPoint(OdGePoint3d(0, 3.0 * row, 0));
    line->setEndPoint(OdGePoint3d(90, 3.0 * row, 0));
    block->appendEntity(line.get());
  }
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite));
  // No position, scale or rotation is set, so block and world coordinates coincide and the clip
  // square can be given in either.
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setDatabaseDefaults(database);
  space->appendEntity(reference.get());
  reference->setBlockTableRecord(blockId);
  const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::createObject();
  OdDbSpatialFilter::Points points;
  points.append(OdGePoint2d(30, 30));
  points.append(OdGePoint2d(60, 30));
  points.append(OdGePoint2d(60, 60));
  points.append(OdGePoint2d(30, 60));
  // The reference is already in the database here, as it must be to own the extension dictionary
  // under which filterOf looks for the filter.
  oddbAttachFilter(reference.get(), filter.get());
  // With front and back clipping off, only the square's outline in the XY plane cuts the lines.
  filter->setBoundary(points, OdGeVector3d::kZAxis, 0.0, OdDbSpatialFilter::kClipOff,
                      OdDbSpatialFilter::kClipOff, true);
  filter->setInverted(inverted);
}

// Whether any pixel within one of the world point's pixel is lit.
bool litNear(const ExRenderedImage& image, const OdGeMatrix3d& toDevice, const OdGePoint3d& at) {
  const OdGePoint3d device = toDevice * at;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      // Pixel n spans n to n + 1, so half a pixel is taken off before rounding: 100.7 becomes
      // 100.2 and gives pixel 100. The signed type lets a position left of or above the image fail
      // the range check instead of wrapping round.
      const long x = std::lround(device.x - 0.5) + dx;
      const long y = std::lround(device.y - 0.5) + dy;
      if (x >= 0 && y >= 0 && x < long(image.width) && y < long(image.height) &&
          image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
        return true;
    }
  }
  return false;
}

TEST_F(ClipRender, InvertedClipHidesTheMiddleThroughDwg2000AndR14) {
  // On lines: the clip's centre (45, 45) and a point outside the clip (15, 15).
  const OdGePoint3d centre(45, 45, 0);
  const OdGePoint3d outside(15, 15, 0);
  // Kept outside the loop because the R14 picture is compared with it at the end.
  ExRenderedImage inverted2000;
  // The plain clip is the control: it must light the centre and leave the outer point dark, the
  // reverse of the inverted one. This shows that both points lie on drawn lines and that the flag
  // makes the difference.
  for (const bool inverted : {true, false}) {
    SCOPED_TRACE(inverted ? "inverted" : "plain");
    const OdString drawing = pathOf(inverted ? "inverted.dwg" : "plain.dwg");
    {
      const OdDbDatabasePtr database = m_host.createDatabase(true);
      makeLinesClippedInTheMiddle(database, inverted);
      writeTo(database, drawing, OdDb::kDwg, OdDb::kAC1015);
    }
    // The renderer loads the written file, so the picture and the flag checked below have both
    // been through saving and reading.
    ExDrawingRenderer renderer(drawing, kWidth, kHeight);
    const ExRenderedImage image = renderer.render();
    OdGeMatrix3d toDevice;
    renderer.worldToDeviceMatrix(toDevice);
    EXPECT_EQ(litNear(image, toDevice, centre), !inverted);
    EXPECT_EQ(litNear(image, toDevice, outside), inverted);
    if (inverted) {
      const OdDbSpatialFilterPtr filter = filterOf(firstReference(renderer.database()));
      ASSERT_FALSE(filter.isNull());
      EXPECT_TRUE(filter->isInverted());
      inverted2000 = image;
    }
  }

  // R14 keeps the inversion in the round-trip record: read back, the filter is inverted again
  // and the picture is the same.
  const OdString r14 = pathOf("inverted-r14.dwg");
  {
    const OdDbDatabasePtr database = m_host.createDatabase(true);
    // The same content is built anew, so the file version is the only intended difference from the
    // DWG 2000 drawing.
    makeLinesClippedInTheMiddle(database, true);
    writeTo(database, r14, OdDb::kDwg, OdDb::kAC1014);
  }
  ExDrawingRenderer renderer(r14, kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  const OdDbBlockReferencePtr reference = firstReference(renderer.database());
  ASSERT_FALSE(reference.isNull());
  const OdDbSpatialFilterPtr filter = filterOf(reference);
  ASSERT_FALSE(filter.isNull());
  EXPECT_TRUE(filter->isInverted());
  OdDbSpatialFilter::Points points;
  OdGeVector3d normal;
  double elevation = 0, front = 0, back = 0;
  bool enabled = false;
  filter->getBoundary(points, normal, elevation, front, back, enabled);
  // Four points are the square as it was set; any other count would mean that the boundary came
  // back in a changed form.
  EXPECT_EQ(points.length(), 4u);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  EXPECT_FALSE(litNear(image, toDevice, centre));
  EXPECT_TRUE(litNear(image, toDevice, outside));
  ASSERT_EQ(image.width, inverted2000.width);
  ASSERT_EQ(image.height, inverted2000.height);
  // The match is exact, bit for bit, which is possible because both files hold the same drawing
  // and are rendered at the same size.
  EXPECT_TRUE(image.bits == inverted2000.bits);
}

} // namespace
