// Tolerance frames in pictures of the render tool: a frame built in code and saved as DWG draws
// its box lines in its dimension style's line colour inside its bounding rectangle, with one
// vertical edge per box boundary in each row; annotative at 1:2 it is twice as high.

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;
constexpr OdUInt32 kRed = 0xFF0000;

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

class FcfRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  static inline ExRenderEngineScope* s_engine = nullptr;
};

// The first tolerance frame of model space.
OdDbFcfPtr firstFrame(OdDbDatabase* database) {
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    if (const OdDbFcfPtr frame = OdDbFcf::cast(it->objectId().openObjectOrThrow()); !frame.isNull())
      return frame;
  }
  return OdDbFcfPtr();
}

// The frame's corners and the red pixels of a picture, in device pixels (y down).
struct FramePicture {
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9; // the bounding rectangle
  int redLeft = INT32_MAX, redRight = -1, redTop = INT32_MAX, redBottom = -1;
  int reds = 0, strays = 0;
  double pixelsPerUnit = 0.0;
  int runsAtQuarter = 0, runsAtThreeQuarters = 0;
};

// Renders a drawing with one frame of two rows (two boxes, then one), DIMCLRD red, saved as DWG;
// annotative, it also has the scale 1:2, which is made current.
FramePicture renderFrame(bool annotativeAtHalf) {
  // One file per process: shards of this program run side by side in one folder.
  const std::string path =
      (std::filesystem::current_path() / ("render-fcf-" + std::to_string(::getpid()) + ".dwg"))
          .string();
  {
    OdStaticRxObject<QuietHost> host;
    const OdDbDatabasePtr database = host.createDatabase(true);
    OdCmColor red;
    red.setColorIndex(1);
    OdDbDimStyleTableRecord::cast(
        database->getDimStyleStandardId().openObjectOrThrow(OdDb::kForWrite))
        ->setDimclrd(red);
    {
      const OdDbFcfPtr frame = OdDbFcf::createObject();
      frame->setDatabaseDefaults(database);
      frame->setText(u"A%%vB\nC");
      frame->setLocation(OdGePoint3d(1.0, 2.0, 0.0));
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
          ->appendEntity(frame);
      if (annotativeAtHalf) {
        // The data of 1:1 (the default) and of 1:2, which is made current.
        database->setCANNOSCALE(OdDbAnnotationScalePtr());
        const OdDbObjectContextCollection* scales =
            database->objectContextManager()->getContextCollection(
                OdString(kAnnotationScalesCollectionName));
        const OdDbObjectContextPtr full = scales->getContext(OdString(u"1:1"));
        const OdDbObjectContextPtr half = scales->getContext(OdString(u"1:2"));
        EXPECT_FALSE(full.isNull());
        EXPECT_FALSE(half.isNull());
        EXPECT_EQ(oddbObjectContextPE(frame.get())->addContext(frame.get(), *full), eOk);
        EXPECT_EQ(oddbObjectContextPE(frame.get())->addContext(frame.get(), *half), eOk);
        database->setCANNOSCALE(OdDbAnnotationScale::cast(half.get()));
      }
    }
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(OdString(OdAnsiString(path.c_str())), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1024);
    file->close();
  }
  FramePicture picture;
  ExDrawingRenderer renderer(OdString(OdAnsiString(path.c_str())), kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  const OdDbFcfPtr frame = firstFrame(renderer.database());
  EXPECT_FALSE(frame.isNull());
  if (frame.isNull())
    return picture;
  EXPECT_EQ(frame->text(), OdString(u"A%%vB\nC"));
  OdGePoint3dArray corners;
  frame->getBoundingPoints(corners);
  EXPECT_EQ(corners.length(), 4u);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  picture.pixelsPerUnit = (toDevice * OdGePoint3d(1, 0, 0)).distanceTo(toDevice * OdGePoint3d());
  for (const OdGePoint3d& corner : corners) {
    const OdGePoint3d device = toDevice * corner;
    picture.left = std::min(picture.left, device.x);
    picture.right = std::max(picture.right, device.x);
    picture.top = std::min(picture.top, device.y);
    picture.bottom = std::max(picture.bottom, device.y);
  }
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) != kRed)
        continue;
      ++picture.reds;
      const bool inside = x >= picture.left - 2.0 && x <= picture.right + 2.0 &&
                          y >= picture.top - 2.0 && y <= picture.bottom + 2.0;
      picture.strays += inside ? 0 : 1;
      picture.redLeft = std::min(picture.redLeft, int(x));
      picture.redRight = std::max(picture.redRight, int(x));
      picture.redTop = std::min(picture.redTop, int(y));
      picture.redBottom = std::max(picture.redBottom, int(y));
    }
  }
  // Along a horizontal line the red runs are the vertical edges it crosses.
  const auto redRuns = [&](double fraction) {
    const auto y = OdUInt32(std::lround(picture.top + fraction * (picture.bottom - picture.top)));
    int runs = 0;
    bool inRun = false;
    for (OdUInt32 x = 0; x < image.width; ++x) {
      const bool isRed = image.pixel(x, y) == kRed;
      runs += isRed && !inRun ? 1 : 0;
      inRun = isRed;
    }
    return runs;
  };
  picture.runsAtQuarter = redRuns(0.25);
  picture.runsAtThreeQuarters = redRuns(0.75);
  std::filesystem::remove(path);
  return picture;
}

TEST_F(FcfRender, FrameLinesLieInsideTheBoundingRectangle) {
  const FramePicture picture = renderFrame(false);
  ASSERT_GT(picture.right - picture.left, 10.0);
  ASSERT_GT(picture.bottom - picture.top, 10.0);
  EXPECT_GT(picture.reds, 0);
  EXPECT_EQ(picture.strays, 0) << "red pixels more than two pixels outside the frame";
  // Along each row's centre line the red runs are its vertical edges: three, then two.
  EXPECT_EQ(picture.runsAtQuarter, 3);
  EXPECT_EQ(picture.runsAtThreeQuarters, 2);
}

// Annotative and shown at 1:2, the frame is laid out twice as large: its red area is twice as high
// in drawing units, with the same boxes.
TEST_F(FcfRender, AnnotativeFrameAtHalfScaleIsTwiceAsHigh) {
  const FramePicture full = renderFrame(false);
  const FramePicture half = renderFrame(true);
  ASSERT_GT(half.reds, 0);
  EXPECT_EQ(half.strays, 0);
  EXPECT_EQ(half.runsAtQuarter, 3);
  EXPECT_EQ(half.runsAtThreeQuarters, 2);
  ASSERT_GT(full.pixelsPerUnit, 0.0);
  ASSERT_GT(half.pixelsPerUnit, 0.0);
  const double fullHeight = (full.redBottom - full.redTop) / full.pixelsPerUnit;
  const double halfHeight = (half.redBottom - half.redTop) / half.pixelsPerUnit;
  // Two pixels of either picture as the tolerance.
  EXPECT_NEAR(halfHeight, 2.0 * fullHeight, 2.0 / full.pixelsPerUnit + 2.0 / half.pixelsPerUnit);
}

// The frame of the corpus drawing in the tool's picture (800 x 600, as lumdex-render writes
// it): a lit pixel within one pixel of the middle of every edge of its outline.
TEST_F(FcfRender, TheToolsPictureOfTheCorpusFrameLightsItsOutline) {
  const OdString drawing(
      OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2010/Leader.dwg").c_str()));
  const std::string png = (std::filesystem::current_path() /
                           ("render-leader-fcf-" + std::to_string(::getpid()) + ".png"))
                              .string();
  exRenderDrawingToPng(drawing, png, 800, 600);
  FIBITMAP* picture = FreeImage_Load(FIF_PNG, png.c_str(), 0);
  ASSERT_NE(picture, nullptr);
  const auto lit = [&](const OdGePoint3d& device) {
    const int cx = int(std::lround(device.x));
    const int cy = int(std::lround(device.y));
    for (int y = cy - 1; y <= cy + 1; ++y) {
      for (int x = cx - 1; x <= cx + 1; ++x) {
        if (x < 0 || y < 0 || x >= 800 || y >= 600)
          continue;
        const BYTE* row = FreeImage_GetScanLine(picture, 599 - y); // bottom-up
        if (row[x * 3] != 0 || row[x * 3 + 1] != 0 || row[x * 3 + 2] != 0)
          return true;
      }
    }
    return false;
  };
  // The fitted view of the same drawing maps the outline.
  ExDrawingRenderer renderer(drawing, 800, 600);
  const OdDbFcfPtr frame = firstFrame(renderer.database());
  ASSERT_FALSE(frame.isNull()) << "the frame loads as a tolerance frame";
  OdGePoint3dArray outline;
  frame->getBoundingPline(outline);
  ASSERT_GE(outline.length(), 4u);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  for (unsigned i = 0; i < outline.length(); ++i) {
    const OdGePoint3d& from = outline[i];
    const OdGePoint3d& to = outline[(i + 1) % outline.length()];
    const OdGePoint3d middle = toDevice * (from + (to - from) / 2.0);
    EXPECT_TRUE(lit(middle)) << i << ": " << middle.x << ", " << middle.y;
  }
  FreeImage_Unload(picture);
  std::filesystem::remove(png);
}

} // namespace
