// The helix in a picture of the render tool: the pixels along its spline differ from the
// background, and a helix given another turn count in memory draws along its new spline.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/curves/OdDbHelix.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 400;
constexpr OdUInt32 kHeight = 300;

// Whether a pixel within one of the device point differs from the background.
bool lit(const ExRenderedImage& image, const OdGePoint3d& device, OdUInt32 background) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const double x = std::floor(device.x) + dx;
      const double y = std::floor(device.y) + dy;
      if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        continue;
      if (image.pixel(OdUInt32(x), OdUInt32(y)) != background)
        return true;
    }
  }
  return false;
}

OdDbObjectId helixOf(OdDbDatabase* database) {
  const OdUInt64 end = OdUInt64(OdDbDatabaseImpl::getImpl(database)->nextHandle());
  for (OdUInt64 handle = 1; handle < end; ++handle) {
    const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
    if (!OdDbHelix::cast(id.openObjectOrNull().get()).isNull())
      return id;
  }
  return OdDbObjectId();
}

// Points on the helix's spline, projected to device pixels: the spline's own points at
// 64 steps of its parameter range.
std::vector<OdGePoint3d> devicePointsOf(const OdDbHelix* helix, const OdGeMatrix3d& toDevice) {
  double start = 0.0;
  double end = 0.0;
  helix->getStartParam(start);
  helix->getEndParam(end);
  std::vector<OdGePoint3d> points;
  for (int k = 0; k <= 64; ++k) {
    OdGePoint3d point;
    if (helix->getPointAtParam(start + (end - start) * k / 64, point) == eOk)
      points.push_back(toDevice * point);
  }
  return points;
}

TEST(HelixRender, TheHelixDrawsItsOwnSpline) {
  const ExRenderEngineScope engine;
  const OdString path(
      OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Helix.dwg").c_str()));
  ExDrawingRenderer renderer(path, kWidth, kHeight);
  const OdDbObjectId id = helixOf(renderer.database());
  ASSERT_FALSE(id.isNull());
  renderer.fitToExtents();
  const ExRenderedImage image = renderer.render();
  const OdUInt32 background = image.pixel(0, 0);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const std::vector<OdGePoint3d> before =
      devicePointsOf(OdDbHelix::cast(id.openObjectOrThrow().get()), toDevice);
  ASSERT_GT(before.size(), 32u);
  for (const OdGePoint3d& device : before)
    EXPECT_TRUE(lit(image, device, background)) << device.x << ", " << device.y;

  // Half the turns, the spline rebuilt from the parameters: the picture follows the new spline.
  {
    const OdDbHelixPtr helix = OdDbHelix::cast(id.openObjectOrThrow(OdDb::kForWrite).get());
    OdDbHelixImpl* impl = OdDbHelixImpl::getImpl(helix.get());
    impl->m_turns /= 2.0;
    impl->setParamsLoaded();
    impl->rebuildCurve();
  }
  const ExRenderedImage changed = renderer.render();
  EXPECT_NE(changed.bits, image.bits);
  const std::vector<OdGePoint3d> after =
      devicePointsOf(OdDbHelix::cast(id.openObjectOrThrow().get()), toDevice);
  int newlyLit = 0;
  int onPicture = 0;
  for (const OdGePoint3d& device : after) {
    // The new spline may reach past the picture fitted to the old one.
    if (device.x < 0 || device.y < 0 || device.x >= kWidth || device.y >= kHeight)
      continue;
    ++onPicture;
    EXPECT_TRUE(lit(changed, device, background)) << device.x << ", " << device.y;
    newlyLit += lit(image, device, background) ? 0 : 1;
  }
  EXPECT_GT(onPicture, 16);
  EXPECT_GT(newlyLit, 0);
}

} // namespace
