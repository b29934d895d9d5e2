// Multileaders in pictures of the render tool: the multileader of libredwg/2010/Leader.dwg lights
// its leader line and its text, and a copy saved without it leaves those places black; the text
// of a multileader that flows top to bottom lies inside the box its frame is drawn around.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "display/devices/tools/tests/HatchPictureFacts.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 800;
constexpr OdUInt32 kHeight = 600;

class MLeaderRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  static inline ExRenderEngineScope* s_engine = nullptr;
};

OdString corpusFile(const char* name) {
  return OdString(OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/" + name).c_str()));
}

OdDbMLeaderPtr firstMLeader(OdDbDatabase* database, OdDb::OpenMode mode = OdDb::kForRead) {
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    if (const OdDbMLeaderPtr leader = OdDbMLeader::cast(it->objectId().openObjectOrThrow(mode));
        !leader.isNull())
      return leader;
  }
  return OdDbMLeaderPtr();
}

// A drawn pixel within one pixel of the point.
bool litNear(const ExRenderedImage& image, const OdGePoint3d& device) {
  const int cx = int(std::lround(device.x));
  const int cy = int(std::lround(device.y));
  for (int y = cy - 1; y <= cy + 1; ++y) {
    for (int x = cx - 1; x <= cx + 1; ++x) {
      if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height) &&
          image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
        return true;
    }
  }
  return false;
}

// The places the multileader must light: the middle of its first leader line's last segment
// and the middle of its text's box, in world coordinates.
struct Places {
  OdGePoint3d lineMiddle;
  OdGePoint3d textMiddle;
  double textHalfWidth = 0.0;
};

Places placesOf(const OdDbMLeader* leader) {
  const OdDbMLeaderAnnotContextImpl& context = OdDbMLeaderImpl::getImpl(leader)->context;
  const MLeaderRoot& root = context.leaderRoots[0];
  const MLeaderLine& line = root.leaderLines[0];
  Places places;
  places.lineMiddle = line.vertices.last() + (root.connectionPoint - line.vertices.last()) / 2.0;
  OdGePoint3d box[4];
  OdDbMLeaderImpl::textBoxCorners(leader->mtext().get(), box);
  places.textMiddle = box[0] + (box[2] - box[0]) / 2.0;
  places.textHalfWidth = box[0].distanceTo(box[1]) / 2.0;
  return places;
}

TEST_F(MLeaderRender, LineAndTextLitAndBlackWithoutTheMultileader) {
  Places places;
  OdGeMatrix3d toDevice;
  {
    ExDrawingRenderer renderer(corpusFile("libredwg/2010/Leader.dwg"), kWidth, kHeight);
    const ExRenderedImage image = renderer.render();
    const OdDbMLeaderPtr leader = firstMLeader(renderer.database());
    ASSERT_FALSE(leader.isNull());
    EXPECT_EQ(leader->mtext()->contents(), OdString(u"LEADER"));
    places = placesOf(leader.get());
    renderer.worldToDeviceMatrix(toDevice);
    EXPECT_TRUE(litNear(image, toDevice * places.lineMiddle));
    // The text lights pixels within its box's middle third.
    int lit = 0;
    const OdGePoint3d middle = toDevice * places.textMiddle;
    const double half =
        (toDevice * (places.textMiddle + OdGeVector3d(places.textHalfWidth, 0.0, 0.0))).x -
        middle.x;
    for (int dx = -int(half / 3.0); dx <= int(half / 3.0); ++dx)
      lit += litNear(image, middle + OdGeVector3d(dx, 0.0, 0.0)) ? 1 : 0;
    EXPECT_GT(lit, 0);
  }

  // A copy saved through the DWG writer without the multileader.
  const std::string copy = (std::filesystem::current_path() / "render-no-mleader.dwg").string();
  {
    ExDrawingRenderer source(corpusFile("libredwg/2010/Leader.dwg"), kWidth, kHeight);
    firstMLeader(source.database(), OdDb::kForWrite)->erase(true);
    const OdSmartPtr<OdWrFileBuf> file = OdWrFileBuf::createObject();
    file->open(OdString(OdAnsiString(copy.c_str())), OdFile::kDenyNo, OdFile::kWrite,
               OdFile::kCreateAlways);
    source.database()->writeDrawing(file.get(), OdDb::kDwg, OdDb::kAC1024);
    file->close();
  }
  ExDrawingRenderer renderer(OdString(OdAnsiString(copy.c_str())), kWidth, kHeight);
  const ExRenderedImage image = renderer.render();
  EXPECT_TRUE(firstMLeader(renderer.database()).isNull());
  OdGeMatrix3d again;
  renderer.worldToDeviceMatrix(again);
  // The fit may change without the multileader: map through this picture's view.
  EXPECT_FALSE(litNear(image, again * places.lineMiddle));
  EXPECT_FALSE(litNear(image, again * places.textMiddle));
  std::filesystem::remove(copy);
}

} // namespace

namespace {

struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

// The multileaders B22 to B24 of the AC1018 sample hold "MULTILEADER\PTEST\P123" flowing top to
// bottom (direction 3) in a TrueType font, which has no vertical mode: the words stand side by
// side on one line. Each text, drawn alone, lights pixels only inside the box that the
// multileader's frame is grown from (its text box corners), within a pixel and a half.
TEST_F(MLeaderRender, TextFlowingTopToBottomLiesInsideItsFrameBox) {
  OdStaticRxObject<QuietHost> host;
  const OdDbDatabasePtr database =
      host.readDrawing(corpusFile("acadsharp/sample_AC1018_ascii.dxf"));
  OdDbBlockTableRecordPtr space = OdDbBlockTableRecord::cast(
      database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite).get());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
    OdDbEntity::cast(it->entity(OdDb::kForWrite).get())->setVisibility(OdDb::kInvisible);
  // The three texts drawn alone, in white (they take the multileaders' colour, ByBlock here).
  struct Drawn {
    OdUInt64 handle;
    OdGePoint3d box[4];
  };
  std::vector<Drawn> texts;
  for (const OdUInt64 handle : {0xB22u, 0xB23u, 0xB24u}) {
    const OdDbMLeaderPtr leader =
        OdDbMLeader::cast(database->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrThrow());
    ASSERT_FALSE(leader.isNull());
    const OdDbMTextPtr text = leader->mtext();
    ASSERT_EQ(text->drawingDirection(), 3);
    Drawn drawn{handle, {}};
    OdDbMLeaderImpl::textBoxCorners(text.get(), drawn.box);
    texts.push_back(drawn);
    text->setColorIndex(7);
    space->appendEntity(text.get());
  }
  space.release();
  for (const Drawn& drawn : texts) {
    SCOPED_TRACE(drawn.handle);
    const OdGePoint3d* box = drawn.box;
    const OdGePoint3d centre = box[0] + (box[2] - box[0]) / 2.0;
    const double size = box[0].distanceTo(box[2]) * 1.2;
    const OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
    const OdSmartPtr<OdGiContextForDbDatabase> context =
        OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
    context->setDatabase(database.get());
    ExRenderedImage image;
    OdGeMatrix3d toDevice;
    {
      const OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
      helper->onSize(OdGsDeviceRect{0, OdInt32(kHeight), OdInt32(kWidth), 0});
      helper->activeView()->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis,
                                    size * kWidth / kHeight, size);
      helper->update();
      image = exReadRenderedImage(helper.get());
      toDevice = helper->activeView()->worldToDeviceMatrix();
    }
    context->setDatabase(nullptr);
    hatch_picture::Polygon frame;
    for (int k = 0; k < 4; ++k) {
      const OdGePoint3d pixel = toDevice * box[k];
      frame.emplace_back(pixel.x, pixel.y);
    }
    int lit = 0;
    int outside = 0;
    for (OdUInt32 y = 0; y < kHeight; ++y)
      for (OdUInt32 x = 0; x < kWidth; ++x) {
        if (image.pixel(x, y) == 0)
          continue;
        ++lit;
        const hatch_picture::Place place = hatch_picture::placeOf({frame}, x, y);
        outside += !place.inside && place.distance > 1.5 ? 1 : 0;
      }
    EXPECT_GT(lit, 200);
    EXPECT_EQ(outside, 0);
  }
}

} // namespace
