// Tolerance frames in the viewer: the frame of a corpus drawing is drawn where its outline lies,
// and nothing is left there once it (and the leader ending on it) is erased.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A pixel that is not the black background within one pixel of the point.
bool drawnNear(const ExRenderedImage& image, const OdGePoint3d& point) {
  const int cx = int(std::lround(point.x));
  const int cy = int(std::lround(point.y));
  for (int y = cy - 1; y <= cy + 1; ++y)
    for (int x = cx - 1; x <= cx + 1; ++x)
      if (x >= 0 && y >= 0 && x < int(image.width) && y < int(image.height) &&
          image.pixel(OdUInt32(x), OdUInt32(y)) != 0)
        return true;
  return false;
}

} // namespace

TEST(FcfView, TheCorpusFrameIsDrawnAlongItsOutline) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2010/Leader.dwg";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  OdDbObjectId frameId;
  const OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    if (!OdDbFcf::cast(it->objectId().openObjectOrNull()).isNull())
      frameId = it->objectId();
  }
  ASSERT_FALSE(frameId.isNull()) << "the frame loads as a tolerance frame";
  OdGePoint3dArray corners, outline;
  {
    const OdDbFcfPtr frame = OdDbFcf::cast(frameId.openObjectOrThrow());
    frame->getBoundingPoints(corners);
    frame->getBoundingPline(outline);
  }
  ASSERT_EQ(corners.length(), 4u);
  ASSERT_GE(outline.length(), 4u);

  // The camera on the frame's bounding points, 0.01 units to a pixel.
  OdGePoint3d low = corners[0], high = corners[0];
  for (const OdGePoint3d& corner : corners) {
    low.set(std::min(low.x, corner.x), std::min(low.y, corner.y), 0.0);
    high.set(std::max(high.x, corner.x), std::max(high.y, corner.y), 0.0);
  }
  apptest::BitmapDrawingView picture(database, 400, 300);
  picture.lookAt((low.x + high.x) / 2.0, (low.y + high.y) / 2.0, 0.01);
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();
  std::vector<OdGePoint3d> middles;
  for (unsigned i = 0; i < outline.length(); ++i) {
    const OdGePoint3d& from = outline[i];
    const OdGePoint3d& to = outline[(i + 1) % outline.length()];
    middles.push_back(toDevice * (from + (to - from) / 2.0));
  }
  const ExRenderedImage drawn = picture.render();
  for (const OdGePoint3d& middle : middles)
    EXPECT_TRUE(drawnNear(drawn, middle)) << middle.x << ", " << middle.y;

  // Erased in memory, the frame leaves the background there. Its leader, which ends on the
  // middle of the frame's left edge, goes with it.
  std::vector<OdDbObjectId> leaders;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    const OdDbLeaderPtr leader = OdDbLeader::cast(it->objectId().openObjectOrNull());
    if (!leader.isNull() && leader->annotationId() == frameId)
      leaders.push_back(it->objectId());
  }
  EXPECT_EQ(leaders.size(), 1u);
  for (const OdDbObjectId& id : leaders)
    ASSERT_EQ(id.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  ASSERT_EQ(frameId.openObjectOrThrow(OdDb::kForWrite)->erase(), eOk);
  const ExRenderedImage erased = picture.render();
  for (const OdGePoint3d& middle : middles)
    EXPECT_FALSE(drawnNear(erased, middle)) << middle.x << ", " << middle.y;
}
