// The lights a drawing hands the view: one with a value that is not finite, as a double or as the
// float Direct3D takes, is left out, so that the default light keeps shading the faces.

#include "display/devices/directx/tests/D3dBitmapFixture.h"
#include "graphics/vectorise/traits/OdGiLightTraitsImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The side of a cylinder about y of radius 2 from y = -1.5 to 1.5, in 64 facets with radial
// vertex normals.
void drawCylinderSide(OdGiWorldDraw* worldDraw) {
  constexpr int kFacets = 64;
  std::vector<OdGePoint3d> points;
  std::vector<OdGeVector3d> normals;
  std::vector<OdInt32> faces;
  for (int i = 0; i <= kFacets; ++i) {
    const double a = 2.0 * 3.141592653589793 * i / kFacets;
    const OdGeVector3d n(std::cos(a), 0.0, std::sin(a));
    for (const double y : {-1.5, 1.5}) {
      points.push_back(OdGePoint3d(2.0 * n.x, y, 2.0 * n.z));
      normals.push_back(n);
    }
  }
  for (int i = 0; i < kFacets; ++i)
    faces.insert(faces.end(), {4, 2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
  OdGiVertexData vertexData;
  vertexData.setNormals(normals.data());
  worldDraw->subEntityTraits().setFillType(kOdGiFillAlways);
  worldDraw->geometry().shell(OdInt32(points.size()), points.data(), OdInt32(faces.size()),
                              faces.data(), nullptr, nullptr, &vertexData);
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
