// The lights a drawing hands the view: one with a value that is not finite, as a double or as the
// float Direct3D takes, is left out, so that the default light keeps shading the faces.

#include "display/devices/directx/tests/D3dBitmapFixture.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A full cylinder side in 64 facets.
void drawCylinderSide(OdGiWorldDraw* worldDraw) {
  d3dDrawCylinderSide(worldDraw, 64, 2.0 * 3.141592653589793);
}

class D3dLights : public D3dBitmapFixture {
protected:
  // The pixels across the middle of the picture, over the cylinder's side.
  std::vector<OdUInt32> middleRow() const {
    std::vector<OdUInt32> row;
    for (int x = 12; x < 88; ++x)
      row.push_back(pixel(x, 40));
    return row;
  }
};

TEST_F(D3dLights, ALightThatIsNotFiniteIsLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* name;
    OdGeVector3d direction;
    double intensity;
    bool kept;
  };
  const Row rows[] = {
      {"sound", OdGeVector3d(0, 0, -1), 1.0, true},
      {"direction NaN", OdGeVector3d(nan, 0, -1), 1.0, false},
      {"direction infinite", OdGeVector3d(0, inf, -1), 1.0, false},
      {"intensity NaN", OdGeVector3d(0, 0, -1), nan, false},
      {"intensity infinite", OdGeVector3d(0, 0, -1), inf, false},
      // Finite as a double, beyond the largest float: the light's colour would be infinite.
      {"intensity 1e39", OdGeVector3d(0, 0, -1), 1e39, false},
  };
  // The white cylinder under the default light alone.
  render({entity(0xFFFFFF, drawCylinderSide).get()}, 6, false);
  const std::vector<OdUInt32> headLit = middleRow();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdUInt32 lights = 0;
    // A red distant light handed to the view before the cylinder is drawn: a sound one is taken.
    const OdTestGsDrawablePtr lit = entity(0xFFFFFF, [&](OdGiWorldDraw* worldDraw) {
      auto* view = dynamic_cast<ExGsDirectXView*>(worldDraw);
      ASSERT_NE(view, nullptr);
      OdRxObjectImpl<OdGiDistantLightTraitsImpl> light;
      light.setLightDirection(row.direction);
      light.setIntensity(row.intensity);
      OdCmPackedColor red;
      red.setRGB(255, 0, 0);
      light.setLightColor(red);
      view->addDistantLight(&light);
      lights = view->lightCount();
      drawCylinderSide(worldDraw);
    });
    render({lit.get()}, 6, false);
    EXPECT_EQ(lights, row.kept ? 1u : 0u);
    // Left out, the light leaves the default light shading the side as before.
    if (!row.kept)
      EXPECT_EQ(middleRow(), headLit);
  }
}

} // namespace
