// Classic leaders in pictures of the render tool: the leader 9DD of libredwg/2010/Leader.dwg and
// of its DXF twin lights every segment of its path, its hook line to the tolerance frame
// included, and fills its arrowhead, the same pixels in both.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr OdUInt32 kWidth = 3200;
constexpr OdUInt32 kHeight = 2400;

bool litAt(const ExRenderedImage& image, double x, double y, int reach) {
  const int cx = int(std::lround(x));
  const int cy = int(std::lround(y));
  for (int py = cy - reach; py <= cy + reach; ++py)
    for (int px = cx - reach; px <= cx + reach; ++px)
      if (px >= 0 && py >= 0 && px < int(image.width) && py < int(image.height) &&
          image.pixel(OdUInt32(px), OdUInt32(py)) != 0)
        return true;
  return false;
}

TEST(LeaderRender, TheLeaderOfTheCorpusLightsItsPathAndFillsItsArrowhead) {
  ExRenderEngineScope engine;
  std::vector<ExRenderedImage> pictures;
  std::vector<OdGePoint3d> firstPath;
  for (const char* file : {"libredwg/2010/Leader.dwg", "libredwg/2010/Leader.dxf"}) {
    SCOPED_TRACE(file);
    ExDrawingRenderer renderer(
        OdString(OdAnsiString((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str())), kWidth,
        kHeight);
    const ExRenderedImage image = renderer.render();
    OdGeMatrix3d toDevice;
    renderer.worldToDeviceMatrix(toDevice);
    const OdDbLeaderPtr leader = OdDbLeader::cast(
        renderer.database()->getObjectIdByHandle(OdDbHandle(0x9DD)).openObjectOrThrow().get());
    ASSERT_FALSE(leader.isNull());
    ASSERT_TRUE(leader->hasArrowHead());
    // The path as the DXF twin lists it, hook line included (the DWG keeps the hook implied).
    const OdGePoint3d vertices[] = {{17.20132719194104, 17.20681379236364, 0.0},
                                    {18.62513096229394, 17.56262953500775, 0.0},
                                    {19.28618268575751, 17.56262953500775, 0.0},
                                    {19.8689346484682, 16.80016719146989, 0.0},
                                    {20.04893464846821, 16.80016719146989, 0.0}};
    std::vector<OdGePoint3d> path;
    for (const OdGePoint3d& vertex : vertices)
      path.push_back(toDevice * vertex);

    // Every segment: a lit pixel within one pixel of each point along it, the arrowhead's
    // stretch and the tip left to the check below.
    const double arrow = leader->dimasz() * leader->dimscale() * toDevice.getXAxis().length();
    ASSERT_GT(arrow, 16.0);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      const OdGeVector3d along = path[i + 1] - path[i];
      const double length = along.length();
      int points = 0;
      int lit = 0;
      for (double s = (i == 0 ? arrow : 0.0); s <= length; s += 1.0, ++points)
        lit += litAt(image, path[i].x + along.x * s / length, path[i].y + along.y * s / length, 1);
      EXPECT_EQ(lit, points) << "segment " << i;
    }
    // The arrowhead: filled across its middle, half way from the tip along the first segment.
    const OdGeVector3d back = (path[1] - path[0]).normal();
    const OdGeVector3d across(-back.y, back.x, 0.0);
    const OdGePoint3d middle = path[0] + back * (arrow / 2.0);
    int filled = 0;
    for (const double t : {-0.06, -0.03, 0.0, 0.03, 0.06})
      filled += litAt(image, middle.x + across.x * arrow * t, middle.y + across.y * arrow * t, 0);
    EXPECT_EQ(filled, 5);
    if (firstPath.empty())
      firstPath = path;
    pictures.push_back(image);
  }
  // The DXF twin draws the leader with the same pixels: within its box, grown by its arrow.
  ASSERT_EQ(pictures.size(), 2u);
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const OdGePoint3d& point : firstPath) {
    x0 = std::min(x0, point.x);
    y0 = std::min(y0, point.y);
    x1 = std::max(x1, point.x);
    y1 = std::max(y1, point.y);
  }
  int different = 0;
  for (int y = std::max(0, int(y0) - 3); y <= std::min(int(kHeight) - 1, int(y1) + 3); ++y)
    for (int x = std::max(0, int(x0) - 3); x <= std::min(int(kWidth) - 1, int(x1) + 3); ++x)
      different += pictures[0].pixel(OdUInt32(x), OdUInt32(y)) !=
                   pictures[1].pixel(OdUInt32(x), OdUInt32(y));
  EXPECT_EQ(different, 0);
}

} // namespace
