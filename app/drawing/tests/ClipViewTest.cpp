// Clipped block references in the viewer: the clipped reference of a corpus drawing lights no
// pixel outside its clip rectangle (one pixel of margin) and some inside it.

#include "app/drawing/DwgDoc.h"
#include "app/drawing/tests/BitmapDrawingView.h"
#include "app/tests/AppTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/planar/OdDbInvertedClip.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <LumdexTestPaths.h>

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Draws the same view with the reference and again after erasing it, then sorts the differing
// pixels by whether they fall in the clip box.
TEST(ClipView, ClippedReferenceLightsPixelsOnlyInsideItsClip) {
  apptest::startedApp();
  apptest::ScriptedAnswers script;
  const std::string path = std::string(LUMDEX_CORPUS_DIR) + "/acadsharp/sample_AC1018_ascii.dxf";
  CDwgDoc document;
  ASSERT_TRUE(document.LoadDrawing(CString(QString::fromStdString(path).toStdU16String())));
  OdDbDatabase* database = document.database();
  ASSERT_NE(database, nullptr);

  const OdDbSpatialFilterPtr filter = OdDbSpatialFilter::cast(
      database->getObjectIdByHandle(OdDbHandle(0xD32)).openObjectOrNull().get());
  ASSERT_FALSE(filter.isNull());
  OdGeMatrix3d blockTransform;
  OdDbObjectId referenceId;
  ASSERT_TRUE(oddbFindClippedReference(filter, blockTransform, referenceId));
  // The clip rectangle in world coordinates.
  OdDbSpatialFilter::Points points;
  OdGeVector3d normal;
  double elevation = 0, front = 0, back = 0;
  bool enabled = false;
  filter->getBoundary(points, normal, elevation, front, back, enabled);
  // Applied right to left: out of clip space, through the inverse block matrix, then by the block
  // transform into world coordinates.
  const OdGeMatrix3d clipToWorld =
      blockTransform * filter->inverseBlockMatrix() * filter->toClipSpaceMatrix().inverse();
  OdGeExtents3d clip;
  for (const OdGePoint2d& point : points)
    clip.addPoint(clipToWorld * OdGePoint3d(point.x, point.y, 0.0));
  const OdGePoint3d centre = clip.minPoint() + (clip.maxPoint() - clip.minPoint()) / 2.0;

  // The clip takes a third of the picture's width; the reference's pixels are those that change
  // when it is erased.
  apptest::BitmapDrawingView picture(database, 400, 300);
  // A clip 40 units wide gives 3 * 40 / 400 = 0.3 units per pixel, so it covers about 133 of the
  // 400 pixels.
  picture.lookAt(centre.x, centre.y, 3.0 * (clip.maxPoint().x - clip.minPoint().x) / 400.0);
  const ExRenderedImage withReference = picture.render();
  referenceId.openObjectOrThrow(OdDb::kForWrite)->erase();
  const ExRenderedImage without = picture.render();

  // Device y runs down while world y runs up, so the lower world corner has the larger device y;
  // the min and max below put the edges in order.
  const OdGeMatrix3d toDevice = picture.view()->worldToDeviceMatrix();
  const OdGePoint3d corners[2] = {toDevice * clip.minPoint(), toDevice * clip.maxPoint()};
  const double left = std::min(corners[0].x, corners[1].x);
  const double right = std::max(corners[0].x, corners[1].x);
  const double top = std::min(corners[0].y, corners[1].y);
  const double bottom = std::max(corners[0].y, corners[1].y);
  ASSERT_GT(right - left, 100.0);
  int inside = 0;
  int outside = 0;
  for (OdUInt32 y = 0; y < withReference.height; ++y) {
    for (OdUInt32 x = 0; x < withReference.width; ++x) {
      // A pixel the reference paints in the colour already behind it does not differ and is not
      // counted.
      if (withReference.pixel(x, y) == without.pixel(x, y))
        continue;
      // Pixels are judged by their centres: with left at 133.3, pixel 132 (centre 132.5) is still
      // within the margin and pixel 131 is not.
      const double cx = x + 0.5;
      const double cy = y + 0.5;
      if (cx >= left - 1.0 && cx <= right + 1.0 && cy >= top - 1.0 && cy <= bottom + 1.0)
        ++inside;
      else
        ++outside;
    }
  }
  EXPECT_EQ(outside, 0) << "clip box " << left << ".." << right << " x " << top << ".." << bottom;
  // Without this check a reference that draws nothing would pass.
  EXPECT_GT(inside, 0);
}
