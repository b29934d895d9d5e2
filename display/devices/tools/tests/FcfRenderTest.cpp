// Tolerance frames in pictures of the render tool: a frame built in code and saved as DWG draws
// its box lines in its dimension style's line colour inside its bounding rectangle, with one
// vertical edge per box boundary in each row.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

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

TEST_F(FcfRender, FrameLinesLieInsideTheBoundingRectangle) {
  const std::string path = (std::filesystem::current_path() / "render-fcf.dwg").string();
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
      // Two rows: two boxes, then one.
      frame->setText(u"A%%vB\nC");
      frame->setLocation(OdGePoint3d(1.0, 2.0, 0.0));
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
          ->appendEntity(frame);
    }
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(OdString(OdAnsiString(path.c_str())), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    database->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1024);
    file->close();
  }
  ExDrawingRenderer renderer(OdString(OdAnsiString(path.c_str())), kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  const OdDbFcfPtr frame = firstFrame(renderer.database());
  ASSERT_FALSE(frame.isNull());
  EXPECT_EQ(frame->text(), OdString(u"A%%vB\nC"));
  OdGePoint3dArray corners;
  frame->getBoundingPoints(corners);
  ASSERT_EQ(corners.length(), 4u);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (const OdGePoint3d& corner : corners) {
    const OdGePoint3d device = toDevice * corner;
    left = std::min(left, device.x);
    right = std::max(right, device.x);
    top = std::min(top, device.y);
    bottom = std::max(bottom, device.y);
  }
  ASSERT_GT(right - left, 10.0);
  ASSERT_GT(bottom - top, 10.0);
  int reds = 0;
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) != kRed)
        continue;
      ++reds;
      EXPECT_TRUE(x >= left - 2.0 && x <= right + 2.0 && y >= top - 2.0 && y <= bottom + 2.0)
          << x << ", " << y;
    }
  }
  EXPECT_GT(reds, 0);
  // Along each row's centre line the red runs are its vertical edges: three, then two.
  const auto redRuns = [&](double fraction) {
    const auto y = OdUInt32(std::lround(top + fraction * (bottom - top)));
    int runs = 0;
    bool inRun = false;
    for (OdUInt32 x = 0; x < image.width; ++x) {
      const bool isRed = image.pixel(x, y) == kRed;
      runs += isRed && !inRun ? 1 : 0;
      inRun = isRed;
    }
    return runs;
  };
  EXPECT_EQ(redRuns(0.25), 3);
  EXPECT_EQ(redRuns(0.75), 2);
  std::filesystem::remove(path);
}

} // namespace
