// A view that keeps its drawables in the graphics cache and switches between the shaded modes
// draws each mode as a view drawn in that mode from the start: flat or smooth faces, with or
// without their edges, whichever mode came first.

#include "display/devices/directx/tests/D3dBitmapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Half a cylinder side in 12 facets: flat modes show the facets, smooth ones a gradient across
// them.
void drawCylinderSide(OdGiWorldDraw* worldDraw) {
  d3dDrawCylinderSide(worldDraw, 12, 3.141592653589793);
}

class D3dShadedModes : public D3dBitmapFixture {
protected:
  std::vector<OdUInt32> picture() const {
    std::vector<OdUInt32> pixels;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        pixels.push_back(pixel(x, y));
    return pixels;
  }
  static int differing(const std::vector<OdUInt32>& a, const std::vector<OdUInt32>& b) {
    int count = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      count += a[i] != b[i];
    return count;
  }
};

TEST_F(D3dShadedModes, ACachedViewDrawsEachShadedModeItSwitchesTo) {
  const OdTestGsDrawablePtr cylinder = entity(0xFFFFFF, drawCylinderSide);
  // Each shaded mode drawn on its own, without the cache.
  std::vector<OdUInt32> alone[7];
  for (const OdInt32 mode : {3, 4, 5, 6}) {
    render({cylinder.get()}, mode, false);
    alone[mode] = picture();
  }
  // The four modes draw four pictures.
  for (const OdInt32 a : {3, 4, 5, 6})
    for (const OdInt32 b : {3, 4, 5, 6})
      if (a < b)
        EXPECT_GT(differing(alone[a], alone[b]), 20) << a << " and " << b;

  const std::vector<std::vector<OdInt32>> sequences = {
      {5, 6, 5}, {6, 5, 6}, {3, 4, 3}, {3, 5, 6, 4, 3}};
  for (const std::vector<OdInt32>& sequence : sequences) {
    std::string name;
    for (const OdInt32 mode : sequence)
      name += std::to_string(mode) + " ";
    SCOPED_TRACE(name);
    m_model.deleteAllNodes();
    render({cylinder.get()}, sequence.front(), true);
    for (std::size_t i = 0; i < sequence.size(); ++i) {
      if (i > 0) {
        m_view->setMode(OdGsView::RenderMode(sequence[i]));
        redraw();
      }
      EXPECT_EQ(differing(picture(), alone[sequence[i]]), 0) << "mode " << sequence[i];
    }
  }
}

// Two views side by side on one device, sharing the cache, each keeps its own shaded mode.
TEST_F(D3dShadedModes, ViewsSharingTheCacheKeepTheirOwnShadedModes) {
  const OdTestGsDrawablePtr cylinder = entity(0xFFFFFF, drawCylinderSide);
  const auto twoViews = [&](OdInt32 left, OdInt32 right, bool cached) {
    m_model.deleteAllNodes();
    render({cylinder.get()}, left, cached, [](OdGsView& view) {
      view.setViewport(OdGsDeviceRect{0, kHeight, kWidth / 2, 0});
      view.setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 5.0, 8.0);
    });
    OdGsViewPtr second = m_device->createView();
    m_device->addView(second.get());
    second->setViewport(OdGsDeviceRect{kWidth / 2, kHeight, kWidth, 0});
    second->setView(OdGePoint3d(0, 0, 10), OdGePoint3d::kOrigin, OdGeVector3d::kYAxis, 5.0, 8.0);
    second->setMode(OdGsView::RenderMode(right));
    second->add(cylinder.get(), cached ? &m_model : nullptr);
    m_device->update();
    return second;
  };
  struct Step {
    OdInt32 left, right;
  };
  const Step steps[] = {{5, 5}, {5, 6}, {6, 6}, {6, 5}, {5, 5}};
  std::vector<std::vector<OdUInt32>> alone;
  for (const Step& step : steps) {
    twoViews(step.left, step.right, false)->eraseAll();
    alone.push_back(picture());
  }
  EXPECT_GT(differing(alone[0], alone[1]), 20);
  const OdGsViewPtr second = twoViews(steps[0].left, steps[0].right, true);
  for (std::size_t i = 1; i < std::size(steps); ++i) {
    SCOPED_TRACE(std::to_string(steps[i].left) + " " + std::to_string(steps[i].right));
    m_view->setMode(OdGsView::RenderMode(steps[i].left));
    second->setMode(OdGsView::RenderMode(steps[i].right));
    redraw();
    EXPECT_EQ(differing(picture(), alone[i]), 0);
  }
  second->eraseAll();
}

} // namespace
