/*
 * Google Test cases that drive a device with two neighbouring views through update() and compare
 * the results with values worked out by hand. A test adds drawables whose draw callbacks are
 * lambdas, updates the device, then reads back the frame's primitives, the counters, the flags or
 * the pixels painted into a test rasterizer. The callbacks capture test variables by reference or
 * through shared pointers, so a test changes what is drawn by changing a variable and then
 * invalidating the device. Contexts are stack objects lent to the device with setUserGiContext()
 * and detached with a null pointer at the end of the test, because the device belongs to the
 * fixture and outlives the test body.
 */
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"

#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/vectorise/OdGiLinetype.h"
#include "graphics/vectorise/contextual/OdGiIndirectEntityAccessor.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr OdUInt32 kBorderWord = 0x0000FF; // red as 0x00BBGGRR

// Two views side by side on a 220 × 100 device whose y axis runs down, each showing world
// (0, 0)-(10, 10) in 100 × 100 pixels.
class GsVectorizer : public OdTestGsFixture {
protected:
  // Both views start with a visible border, so a test that counts primitives or expects exact
  // frame contents has to hide the borders it doesn't want. The rectangles name the bottom edge
  // first (y 100, then 0), and 20 pixels are left free between the views, x 100 to 120.
  GsVectorizer() {
    m_device->m_partialUpdate = true;
    m_device->onSize(OdGsDeviceRect{0, 100, 220, 0});
    m_left = addView(OdGsDeviceRect{0, 100, 100, 0});
    m_right = addView(OdGsDeviceRect{120, 100, 220, 0});
    for (const OdGsViewImplPtr& view : {m_left, m_right}) {
      // The camera looks down the z axis at the centre of a 10 × 10 field, which gives 10 pixels
      // per unit. World (x, y) lands on device (10x, 100 - 10y) in the left view and 120 further
      // right in the right one: (2, 2) becomes (20, 80) and (140, 80). The expected device numbers
      // in the tests follow from this.
      view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
      view->setViewportBorderProperties(kBorderWord, 1);
      view->setViewportBorderVisibility(true);
    }
  }

  // A closed square whose corner can move between updates.
  OdTestDrawablePtr movableSquare(std::shared_ptr<OdGePoint3d> corner, double side) {
    OdTestDrawablePtr drawable = odTestNewDrawable();
    // The shared pointer is captured by value, which keeps the corner alive as long as the
    // drawable. The point is read on each draw, so assigning a new corner shows up at the next
    // draw without adding the drawable again.
    drawable->m_worldDraw = [corner, side](OdGiWorldDraw* draw) {
      const OdGePoint3d c = *corner;
      const OdGePoint3d points[] = {c, c + OdGeVector3d(side, 0, 0),
                                    c + OdGeVector3d(side, side, 0), c + OdGeVector3d(0, side, 0),
                                    c};
      draw->geometry().polyline(5, points);
      return true;
    };
    return drawable;
  }

  // Pixels of the grid painted in the colour.
  static std::set<std::pair<int, int>> pixelsOf(const OdTestRasterizer& grid, OdUInt32 colour) {
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < grid.height(); ++y)
      for (int x = 0; x < grid.width(); ++x)
        if (grid.pixel(x, y) == colour)
          found.insert({x, y});
    return found;
  }

  // Distance of the pixel centre's cell to the outline of the device square [x0, x1] × [y0, y1].
  static double outlineDistance(int x, int y, double x0, double y0, double x1, double y1) {
    // The half pixel moves from the pixel's index to its centre. For pixel (20, 50) and the square
    // 20..80, px is 20.5 and dx is 0.5, while dy is 29.5, so the result is 0.5.
    const double px = x + 0.5;
    const double py = y + 0.5;
    const double dx = std::min(std::fabs(px - x0), std::fabs(px - x1));
    const double dy = std::min(std::fabs(py - y0), std::fabs(py - y1));
    // dx and dy measure to the infinite lines through the edges, so a pixel level with an edge but
    // far beyond its end would look close. The band of one pixel round the square rules that out:
    // (20, 95) has py 95.5, above 81, and gets 1e9.
    const bool withinX = px >= x0 - 1 && px <= x1 + 1;
    const bool withinY = py >= y0 - 1 && py <= y1 + 1;
    if (withinX && withinY)
      return std::min(dx, dy);
    return 1e9;
  }

  // Asks the rasterizer which pixel value it uses for red traits, so the comparison doesn't depend
  // on the grid's own colour format. The red here has to stay the same colour as kBorderWord,
  // which holds it in the other byte order, or the border pixels would be counted as pixels of the
  // squares.
  OdUInt32 borderColour(const OdTestRasterizer& grid) const {
    OdGiSubEntityTraitsValues traits;
    OdUInt32 word = 0;
    OdCmPackedColor::setRGB(word, 0xFF, 0, 0);
    traits.m_color = OdCmPackedColor(word);
    return grid.colourOf(traits);
  }

  OdGsViewImplPtr m_left;
  OdGsViewImplPtr m_right;
};

// Follows a full first update by a partial one and checks both the work done and the pixels. The
// second half plays the caller's part: it merges the updated rectangle of the new frame into the
// earlier screen and expects a complete picture.
TEST_F(GsVectorizer, TwoViewsDrawTheirSquaresAndBordersThenRedrawOnlyTheInvalidPart) {
  auto leftCorner = std::make_shared<OdGePoint3d>(2, 2, 0);
  auto rightCorner = std::make_shared<OdGePoint3d>(2, 2, 0);
  OdTestDrawablePtr leftSquare = movableSquare(leftCorner, 6);
  OdTestDrawablePtr rightSquare = movableSquare(rightCorner, 6);
  m_left->add(leftSquare.get(), nullptr);
  m_right->add(rightSquare.get(), nullptr);

  OdGsDeviceRect updated;
  m_device->update(&updated);
  // The reported rectangle has its smaller coordinates first, unlike the {0, 100, 220, 0} given to
  // onSize(). The inside test further down relies on this order.
  EXPECT_EQ(updated, (OdGsDeviceRect{0, 0, 220, 100}));
  // One recording for each of the two squares, each played once, and one worldDraw call behind
  // each recording.
  EXPECT_EQ(m_device->m_recordingsMade, 2);
  EXPECT_EQ(m_device->m_recordingsPlayed, 2);
  EXPECT_EQ(leftSquare->m_worldDraws, 1);
  EXPECT_EQ(rightSquare->m_worldDraws, 1);
  EXPECT_EQ(m_device->m_emptyRecordings, 0);
  EXPECT_TRUE(m_left->isValid());
  EXPECT_TRUE(m_right->isValid());

  // Device coordinates 0..220 and 0..100 are both inclusive, hence one column and one row more
  // than the size of the device.
  OdTestRasterizer screen(221, 101);
  m_device->paint(screen);
  const OdUInt32 border = borderColour(screen);
  // Each square's pixels lie within a pixel of its outline, inside its own view.
  const struct {
    // The world square 2..8 covers device 20..80, in the right view shifted by 120 to 140..200.
    // Its y range is 20..80 in both views.
    double x0;
    double x1;
    int viewX0;
    int viewX1;
  } squares[] = {{20, 80, 0, 100}, {140, 200, 120, 220}};
  std::size_t squarePixels = 0;
  for (const auto& lit : screen.litPixels()) {
    if (screen.pixel(lit.first, lit.second) == border)
      continue;
    ++squarePixels;
    // x 110 is the middle of the gap between the views, so it tells their pixels apart without
    // depending on where either square lies.
    const auto& square = lit.first < 110 ? squares[0] : squares[1];
    EXPECT_GE(lit.first, square.viewX0);
    EXPECT_LE(lit.first, square.viewX1);
    EXPECT_LE(outlineDistance(lit.first, lit.second, square.x0, 20, square.x1, 80), 1.0)
        << lit.first << ", " << lit.second;
  }
  // Two outlines of 4 × 60 pixels make about 480. The lower bound leaves room for shared corners
  // and rounding, yet fails if one square is missing, which the distance check alone wouldn't
  // notice.
  EXPECT_GT(squarePixels, 400u);
  // Border pixels run along each view rectangle's edge.
  const auto borderPixels = pixelsOf(screen, border);
  // Two borders of 4 × 100 pixels make about 800, so a single border of about 400 fails.
  EXPECT_GT(borderPixels.size(), 700u);
  for (const auto& pixel : borderPixels) {
    const bool left = pixel.first <= 100;
    const int x0 = left ? 0 : 120;
    const int x1 = left ? 100 : 220;
    const bool onEdge = std::abs(pixel.first - x0) <= 1 || std::abs(pixel.first - x1) <= 1 ||
                        pixel.second <= 1 || pixel.second >= 99;
    EXPECT_TRUE(onEdge) << pixel.first << ", " << pixel.second;
  }

  // Move the left square and invalidate a small rectangle inside the left view only.
  *leftCorner = OdGePoint3d(3, 3, 0);
  // Assigning the corner tells the device nothing. This call makes the left view invalid, and the
  // whole view is then drawn again, with the square at its new place.
  m_device->invalidate(OdGsDeviceRect{40, 40, 45, 45});
  EXPECT_FALSE(m_left->isValid());
  EXPECT_TRUE(m_right->isValid());
  // The old square and the new one together span x 20..90 and y 10..80. One pixel out on each side
  // gives 19..91 and 9..81, and the small rectangle 40..45 already lies within that.
  m_device->update(&updated);
  EXPECT_EQ(m_device->primitivesOfView(m_right->viewId()), 0u);
  EXPECT_GT(m_device->primitivesOfView(m_left->viewId()), 0u);
  // The old square (device 20..80) and the new one (x 30..90, y 10..70), one pixel out, and the
  // small rectangle.
  EXPECT_EQ(updated, (OdGsDeviceRect{19, 9, 91, 81}));

  // The caller copies the updated rectangle from the device's new frame onto the screen.
  OdTestRasterizer offscreen(221, 101);
  m_device->paint(offscreen);
  std::vector<OdUInt32> next(std::size_t(221) * 101);
  auto nextAt = [&next](int x, int y) -> OdUInt32& { return next[std::size_t(y) * 221 + x]; };
  for (int y = 0; y < 101; ++y) {
    for (int x = 0; x < 221; ++x) {
      // Both ends of the updated rectangle count as inside, matching the extra row and column of
      // the rasterizer.
      const bool inside = x >= updated.x0 && x <= updated.x1 && y >= updated.y0 && y <= updated.y1;
      nextAt(x, y) = inside ? offscreen.pixel(x, y) : screen.pixel(x, y);
      // Unlit pixels are left out of the comparison because this frame holds nothing of the right
      // view: its pixels are background here while the screen still shows them.
      if (!inside && offscreen.isLit(x, y)) {
        // What the device drew outside the rectangle is what the screen already shows.
        EXPECT_EQ(offscreen.pixel(x, y), screen.pixel(x, y)) << x << ", " << y;
      }
    }
  }
  // The old square's left edge is gone, the new square's right edge is there.
  EXPECT_EQ(nextAt(20, 50), screen.background());
  // The right edge falls exactly on x 90, the boundary between two pixel columns, so either column
  // may hold it.
  EXPECT_TRUE(nextAt(90, 40) != screen.background() || nextAt(89, 40) != screen.background());
  // The right view is untouched.
  for (int y = 0; y < 101; ++y)
    for (int x = 111; x < 221; ++x)
      ASSERT_EQ(nextAt(x, y), screen.pixel(x, y));
}

// Answers regenAbort true from its n-th question on while armed.
class AbortingContext : public OdTestGiContext {
public:
  // The test of m_armed comes first, so questions asked while disarmed aren't counted. With
  // m_abortAt at 2, the first armed question still gets false and the second and later ones get
  // true, which stops the update after it has begun. Disarming doesn't reset the count.
  bool regenAbort() const override { return m_armed && ++m_questions >= m_abortAt; }

  bool m_armed = false;
  int m_abortAt = 2;
  // Mutable because regenAbort() is const and still has to count its calls.
  mutable int m_questions = 0;
};

// An update that is cut short must leave the pending work as it was, so that the next one can do
// it. The test completes one update, makes a change, aborts, and then lets the same work finish.
TEST_F(GsVectorizer, AbortedUpdateKeepsTheViewsInvalid) {
  OdStaticRxObject<AbortingContext> context;
  m_device->setUserGiContext(&context);
  m_left->add(square(OdGePoint3d(2, 2, 0), 6).get(), nullptr);
  OdGsDeviceRect updated;
  m_device->update(&updated);
  m_left->setViewport(OdGePoint2d(0.0, 0.0), OdGePoint2d(0.5, 0.5));
  // The completed update left nothing pending, so the single rectangle comes from the viewport
  // change. It is copied because the list is compared with it after the aborted update.
  ASSERT_EQ(m_device->invalidRects().length(), 1u);
  const OdGsDeviceRect pending = m_device->invalidRects()[0];
  context.m_armed = true;
  m_device->update(&updated);
  EXPECT_NE(m_left->viewFlags() & OdGsViewImpl::kInvalid, 0u);
  EXPECT_NE(m_left->viewFlags() & OdGsViewImpl::kRegenNeeded, 0u);
  ASSERT_EQ(m_device->invalidRects().length(), 1u);
  EXPECT_EQ(m_device->invalidRects()[0], pending);
  // Nothing of the interrupted pass may reach the frame, not even the part drawn before the abort.
  EXPECT_TRUE(m_device->frame().empty());
  context.m_armed = false;
  m_device->update(&updated);
  EXPECT_TRUE(m_left->isValid());
  EXPECT_TRUE(m_device->invalidRects().isEmpty());
  EXPECT_GT(m_device->primitivesOfView(m_left->viewId()), 0u);
  m_device->setUserGiContext(nullptr);
}

// Two failing drawables are added ahead of a good one, so the square appears in the frame only if
// drawing continues after both errors. The first failure carries a code and belongs to a drawable
// with an id; the second has the code eOk and no id, and must be reported with a null id and a
// general text.
TEST_F(GsVectorizer, DrawingErrorsGoToTheDeviceAndDrawingGoesOn) {
  OdTestDrawablePtr failing = odTestGsFailingDrawable(eInvalidInput);
  failing->m_id = odTestStub(9);
  OdStaticRxObject<OdTestGiContext> context;
  // Registers the drawable under its id, so that the context can find it by that id.
  context.m_drawables[failing->m_id] = failing;
  m_device->setUserGiContext(&context);
  OdTestDrawablePtr odd = odTestGsFailingDrawable(eOk);
  m_left->add(failing.get(), nullptr);
  m_left->add(odd.get(), nullptr);
  m_left->add(square(OdGePoint3d(2, 2, 0), 6).get(), nullptr);
  m_device->update();
  // Each drawable is drawn once, into its recording.
  ASSERT_EQ(m_device->m_errors.size(), 2u);
  EXPECT_EQ(m_device->m_errors.front().drawableId, odTestStub(9));
  EXPECT_EQ(m_device->m_errors.front().code, eInvalidInput);
  EXPECT_EQ(m_device->m_errors.back().drawableId, nullptr);
  EXPECT_EQ(m_device->m_errors.back().text, OdString(u"Unknown error"));
  // The border alone is one primitive, so a count above 1 shows that the square was drawn as well.
  EXPECT_GT(m_device->primitivesOfView(m_left->viewId()), 1u);
  m_device->setUserGiContext(nullptr);
}

// In the first update the left border is suppressed by plotting and the right one by its own
// setting, which leaves the frame empty. The second update lifts just the plotting, so the left
// border alone must appear.
TEST_F(GsVectorizer, BorderIsNotDrawnWhilePlottingOrHidden) {
  OdStaticRxObject<OdTestGiContext> context;
  context.m_plotGeneration = true;
  m_device->setUserGiContext(&context);
  m_right->setViewportBorderVisibility(false);
  m_device->update();
  EXPECT_TRUE(m_device->frame().empty());
  context.m_plotGeneration = false;
  // Changing a plain member of the context doesn't reach the device, so the views have to be
  // invalidated by hand before the border can be drawn.
  m_device->invalidate();
  m_device->update();
  EXPECT_EQ(m_device->primitivesOfView(m_left->viewId()), 1u);
  EXPECT_EQ(m_device->primitivesOfView(m_right->viewId()), 0u);
  // Without a clip region: one closed loop of five points round the viewport, in its colour.
  ASSERT_EQ(m_device->frame().size(), 1u);
  const OdTestSimplifiedPrimitive& border = m_device->frame()[0].primitive;
  ASSERT_EQ(border.points.size(), 5u);
  EXPECT_EQ(border.points.front(), border.points.back());
  // The border colour was given as 0x0000FF with red in the low byte. In the packed form red sits
  // in the third byte under the top byte 0xC2, hence 0xC2FF0000.
  EXPECT_EQ(border.traits.m_color.color(), 0xC2FF0000u);
  m_device->setUserGiContext(nullptr);
}

TEST_F(GsVectorizer, BorderOfAClipRegionHasOneLoopEach) {
  // The counts split the seven points in order: the first four form one loop and the last three
  // the other.
  const OdInt32 counts[] = {4, 3};
  const OdGsDevicePoint points[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50},
                                    {60, 60}, {90, 60}, {90, 90}};
  m_left->setViewportClipRegion(2, counts, points);
  m_right->setViewportBorderVisibility(false);
  m_device->update();
  ASSERT_EQ(m_device->frame().size(), 2u);
  const auto& first = m_device->frame()[0].primitive.points;
  // The loops hold just the points given, without the first one repeated at the end. The border of
  // a plain rectangular viewport, by contrast, has five points for four corners.
  ASSERT_EQ(first.size(), 4u);
  // Clip points are already device coordinates and must come through unchanged and in order, so
  // the second point is still (50, 10).
  EXPECT_NEAR(first[1].x, 50.0, 1e-6);
  EXPECT_NEAR(first[1].y, 10.0, 1e-6);
  EXPECT_EQ(m_device->frame()[1].primitive.points.size(), 3u);
}

// Drawing the border needs a line width of its own, and the view's settings must read the same
// before and after. This is checked first with an empty lineweight table and then with one set by
// the caller.
TEST_F(GsVectorizer, BorderLeavesTheLineweightSettingsAsTheyWere) {
  m_left->setLineweightToDcScale(0.5);
  m_right->setViewportBorderVisibility(false);
  m_device->update();
  EXPECT_TRUE(m_left->lineweightEnum().isEmpty());
  EXPECT_EQ(m_left->lineweightToDcScale(), 0.5);
  // A lineweight with a standard index must not fall on a table made for the border.
  m_device->invalidate(OdGsDeviceRect{1, 1, 2, 2});
  EXPECT_NO_THROW(
      m_left->invalidateExtents(OdGeExtents3d(OdGePoint3d(1, 1, 0), OdGePoint3d(2, 2, 0)), 25));
  // The first entry, 9, differs from the border width of 1, so a table replaced by the border and
  // not put back would show.
  const OdUInt8 widths[] = {9, 1, 2};
  m_left->setLineweightEnum(3, widths);
  m_device->update();
  ASSERT_EQ(m_left->lineweightEnum().length(), 3u);
  EXPECT_EQ(m_left->lineweightEnum()[0], 9);
}

// With a plot style type set in the context, the border's width of 50 arrives in the traits as a
// lineweight. The view's own scale of 0.5 must neither alter that number nor be altered by it.
TEST_F(GsVectorizer, BorderWithPlotStylesTakesItsWidthAsLineweight) {
  OdStaticRxObject<OdTestGiContext> context;
  context.m_plotStyleType = 1;
  m_device->setUserGiContext(&context);
  m_left->setViewportBorderProperties(kBorderWord, 50);
  m_left->setLineweightToDcScale(0.5);
  m_right->setViewportBorderVisibility(false);
  m_device->update();
  ASSERT_EQ(m_device->frame().size(), 1u);
  EXPECT_EQ(m_device->frame()[0].primitive.traits.m_lineWeight, 50);
  EXPECT_EQ(m_left->lineweightToDcScale(), 0.5);
  EXPECT_TRUE(m_left->lineweightEnum().isEmpty());
  m_device->setUserGiContext(nullptr);
}

// Questions a drawable puts to the viewport leave bits in the aware flags. The test reads them
// once inside the draw call and once on the device view after the update, and both must hold the
// same 0x4000 and 0x0800.
TEST_F(GsVectorizer, AwarenessOfViewportQuestions) {
  OdTestGsDeviceView& join = joinOf(m_left);
  OdTestDrawablePtr asking = odTestNewDrawable();
  OdDbStub* layer = odTestStub(5);
  OdUInt32 afterLayers = 0;
  // Returning false says that the world drawing isn't enough, which brings the viewportDraw
  // callback into play.
  asking->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  asking->m_viewportDraw = [&](OdGiViewportDraw* draw) {
    draw->viewport().getCameraLocation();
    draw->viewport().viewDir();
    draw->viewport().layerVisible(layer);
    // The layer is thawed between two visibility questions, so the second is asked in a different
    // layer state from the first. The flags must come out the same all the same.
    m_left->thawLayer(layer);
    draw->viewport().layerVisible(layer);
    // The viewport handed to the drawable is the vectorizer itself, so the cast reaches its flags
    // while the drawing is still under way.
    afterLayers = static_cast<const OdGiBaseVectorizerImpl&>(draw->viewport()).awareFlags();
  };
  m_left->freezeLayer(layer);
  m_left->setViewportBorderVisibility(false);
  m_left->add(asking.get(), nullptr);
  // Clears the bits gathered earlier, so that those read after the update come from this drawing.
  join.setAwareFlags(0);
  m_device->update();
  EXPECT_EQ(afterLayers, 0x4800u);
  EXPECT_EQ(join.awareFlags(), 0x4800u);
}

TEST_F(GsVectorizer, RegenTypeColoursAndFill) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  OdGiRegenType regenType = kOdGiRegenStandardDisplay;
  // Starts at the opposite of what the first update must give, so kOdGiFillNever can only have
  // come from the draw callback.
  OdGiFillType fill = kOdGiFillAlways;
  drawable->m_worldDraw = [&](OdGiWorldDraw* draw) {
    regenType = draw->regenType();
    fill = draw->subEntityTraits().fillType();
    draw->subEntityTraits().setTrueColor(OdCmPackedColor(0xC4000001u));
    const OdGePoint3d points[] = {OdGePoint3d(1, 1, 0), OdGePoint3d(4, 4, 0)};
    draw->geometry().polyline(2, points);
    return true;
  };
  m_left->add(drawable.get(), nullptr);
  m_right->setViewportBorderVisibility(false);
  m_left->setViewportBorderVisibility(false);
  m_device->update();
  EXPECT_EQ(regenType, kOdGiRegenStandardDisplay);
  EXPECT_EQ(fill, kOdGiFillNever);
  ASSERT_EQ(m_device->frame().size(), 1u);
  const OdCmRgb& red = odcmAciPalette()[1];
  OdUInt32 word = 0;
  OdCmPackedColor::setRGB(word, red.red, red.green, red.blue);
  // The index in the low byte of 0xC4000001 is 1, and in this mode it is resolved to the RGB of
  // palette entry 1 before the primitive reaches the frame.
  EXPECT_EQ(m_device->frame()[0].primitive.traits.m_color.color(), word);

  // No invalidate() follows: the new regen type can be seen only if changing the mode makes the
  // view draw again. The same colour must now come out as 0xC5000000 and not as the palette's red.
  m_left->setMode(OdGsView::kHiddenLine);
  joinOf(m_left).setAwareFlags(0);
  m_device->update();
  EXPECT_EQ(regenType, kOdGiRegenHideOrShade);
  EXPECT_NE(joinOf(m_left).awareFlags() & 0x2u, 0u);
  EXPECT_EQ(fill, kOdGiFillAlways);
  ASSERT_EQ(m_device->frame().size(), 1u);
  EXPECT_EQ(m_device->frame()[0].primitive.traits.m_color.color(), 0xC5000000u);
}

// A line in the colour on the left view; the right view and the borders stay dark.
TEST_F(GsVectorizer, PlotStyleColoursFollowTheStyleOfTheTraits) {
  // One drawable serves the whole test. Its callback reads colour, styleId and lines by reference,
  // and the context's plot style type decides whether a style is looked up by colour index (1) or
  // by id (2).
  OdStaticRxObject<OdTestGiContext> context;
  m_device->setUserGiContext(&context);
  m_right->setViewportBorderVisibility(false);
  m_left->setViewportBorderVisibility(false);
  OdCmPackedColor colour(0xC3000001u);
  OdDbStub* styleId = nullptr;
  int lines = 2;
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_worldDraw = [&](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setTrueColor(colour);
    draw->subEntityTraits().setPlotStyleName(OdDb::PlotStyleNameType(3), styleId); // by id
    const OdGePoint3d points[] = {OdGePoint3d(1, 1, 0), OdGePoint3d(4, 4, 0)};
    for (int i = 0; i < lines; ++i)
      draw->geometry().polyline(2, points);
    return true;
  };
  m_left->add(drawable.get(), nullptr);
  // Builds a style whose policy makes its own colour replace that of the traits.
  const auto styled = [](OdUInt32 word) {
    OdPsPlotStyleValues values;
    values.m_color = OdCmPackedColor(word);
    values.m_colorPolicy = OdPsPlotStyleValues::kUseStyleColor;
    return values;
  };
  // Palette words keep red in the low byte, so entry 3, 0x00FF0000, is blue. The packed form has
  // blue there instead, which is why the case with style 7 expects 0xC20000FF.
  const OdUInt32 palette[] = {0x00FFFFFF, 0x000000FF, 0x0000FF00, 0x00FF0000};
  m_device->setLogicalPalette(palette, 4);
  context.m_plotStylesByIndex[1] = styled(0xC200FF00u);
  context.m_plotStylesById[odTestStub(7)] = styled(0xC3000003u);
  context.m_plotStylesById[odTestStub(8)] = styled(0xC2FFFFFFu);
  // Index 9 lies beyond the four palette entries and is kept for the error case at the end.
  context.m_plotStylesById[odTestStub(9)] = styled(0xC3000009u);

  // Redraws everything and returns the colour of each primitive in the frame. The invalidation is
  // needed because the variables and context members changed between calls don't mark a view as
  // invalid. With both borders hidden, the words are those of the lines alone.
  const auto drawnColours = [&]() {
    m_device->invalidate();
    m_device->update();
    std::vector<OdUInt32> words;
    for (const OdTestGsDrawn& drawn : m_device->frame())
      words.push_back(drawn.primitive.traits.m_color.color());
    return words;
  };
  struct Case {
    OdInt32 type;
    OdUInt32 colour;
    int styleStub;
    OdUInt32 expected;
  } cases[] = {
      {0, 0xC3000001u, 0, 0xC3000001u}, // no plot styles: the traits' colour
      {1, 0xC3000001u, 0, 0xC200FF00u}, // pen 1
      {1, 0xC3000002u, 0, 0xC3000002u}, // pen 2 has the default style
      {1, 0xC2123456u, 0, 0xC2123456u}, // a true colour has no pen
      {2, 0xC3000001u, 7, 0xC20000FFu}, // index 3 of the palette, red in its low byte
      {2, 0xC3000001u, 8, 0xC2000000u}, // white on a white background becomes black
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " colour " << std::hex << c.colour);
    context.m_plotStyleType = c.type;
    colour = OdCmPackedColor(c.colour);
    // Stub number 0 stands for no style and becomes a null id.
    styleId = c.styleStub ? odTestStub(c.styleStub) : nullptr;
    const std::vector<OdUInt32> words = drawnColours();
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0], c.expected);
    EXPECT_EQ(words[1], c.expected);
  }

  // A style is fetched when its key changes, not for each primitive.
  context.m_plotStyleType = 1;
  colour = OdCmPackedColor(0xC3000001u);
  context.m_plotStyleFetches = 0;
  drawnColours();
  // Takes the count for two lines as the measure; six lines with the same colour and style must
  // need no more fetches than that.
  const int fetchesOfTwoLines = context.m_plotStyleFetches;
  lines = 6;
  context.m_plotStyleFetches = 0;
  drawnColours();
  EXPECT_EQ(context.m_plotStyleFetches, fetchesOfTwoLines);
  lines = 2;

  // Outside render mode 0 the style is not fetched again.
  m_left->setMode(OdGsView::kHiddenLine);
  context.m_plotStyleFetches = 0;
  drawnColours();
  EXPECT_EQ(context.m_plotStyleFetches, 0);
  m_left->setMode(OdGsView::k2DOptimized);

  // An index colour beyond the palette is reported and drawing goes on.
  context.m_plotStyleType = 2;
  styleId = odTestStub(9);
  // Drops earlier errors, so that the front one belongs to the draw that follows.
  m_device->m_errors.clear();
  drawnColours();
  ASSERT_FALSE(m_device->m_errors.empty());
  EXPECT_EQ(m_device->m_errors.front().code, eInvalidIndex);
  m_device->setUserGiContext(nullptr);
}

// The left view shows world (0, 0)-(10, 10) on device pixels (0, 100)-(100, 0).
TEST_F(GsVectorizer, InfiniteLinesAreCutAtTheViewField) {
  // With both borders hidden, the frame holds the clipped line or nothing at all.
  m_right->setViewportBorderVisibility(false);
  m_left->setViewportBorderVisibility(false);
  // Points are world coordinates and the ends are device pixels, with a ray's own start first when
  // it is in view. The ray from (5, 2) upwards starts at (50, 80) and is cut at the top, y 0. In
  // the moved block the origin shifts to (3, 4), so the ray starts at (30, 60) and ends at the
  // right edge, x 100. A ray starting at x 12 and heading right never meets the field 0..10.
  struct Case {
    const char* name;
    bool isRay;
    OdGePoint3d first;
    OdGePoint3d second;
    OdGeVector3d offset;           // a model transform
    std::vector<OdGePoint2d> ends; // device points, none when nothing shows
  } cases[] = {
      {"xline across",
       false,
       OdGePoint3d(2, 5, 0),
       OdGePoint3d(3, 5, 0),
       OdGeVector3d(),
       {OdGePoint2d(0, 50), OdGePoint2d(100, 50)}},
      {"ray upwards",
       true,
       OdGePoint3d(5, 2, 0),
       OdGePoint3d(5, 3, 0),
       OdGeVector3d(),
       {OdGePoint2d(50, 80), OdGePoint2d(50, 0)}},
      {"ray in a moved block",
       true,
       OdGePoint3d(0, 0, 0),
       OdGePoint3d(1, 0, 0),
       OdGeVector3d(3, 4, 0),
       {OdGePoint2d(30, 60), OdGePoint2d(100, 60)}},
      {"ray leaving the field",
       true,
       OdGePoint3d(12, 5, 0),
       OdGePoint3d(13, 5, 0),
       OdGeVector3d(),
       {}},
      {"xline beside the field",
       false,
       OdGePoint3d(-1, 0, 0),
       OdGePoint3d(-1, 1, 0),
       OdGeVector3d(),
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_worldDraw = [&c](OdGiWorldDraw* draw) {
      draw->geometry().pushModelTransform(OdGeMatrix3d::translation(c.offset));
      if (c.isRay)
        draw->geometry().ray(c.first, c.second);
      else
        draw->geometry().xline(c.first, c.second);
      draw->geometry().popModelTransform();
      return true;
    };
    m_left->add(drawable.get(), nullptr);
    joinOf(m_left).setAwareFlags(0);
    m_device->invalidate();
    m_device->update();
    // Both bits must be set even where the line misses the field, since finding that out depends
    // on the view as well.
    EXPECT_EQ(joinOf(m_left).awareFlags() & 0x408000u, 0x408000u);
    if (c.ends.empty()) {
      EXPECT_TRUE(m_device->frame().empty());
    } else {
      ASSERT_EQ(m_device->frame().size(), 1u);
      const std::vector<OdGePoint3d>& points = m_device->frame()[0].primitive.points;
      ASSERT_EQ(points.size(), 2u);
      for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(points[i].x, c.ends[i].x, 1e-6);
        EXPECT_NEAR(points[i].y, c.ends[i].y, 1e-6);
      }
    }
    // Takes the drawable out again, so that the next case finds nothing but its own line in the
    // frame.
    m_left->erase(drawable.get());
  }
}

// An accessor that makes a new section geometry map on each request.
class CountingAccessor : public OdGiIndirectEntityAccessor {
public:
  OdGiSectionGeometryMapPtr newSectionGeometryMap() override {
    ++m_requests;
    // A fresh object for each request means that two equal map pointers prove sharing, while the
    // counter shows how often a map was asked for.
    return OdRxObjectImpl<OdGiSectionGeometryMap>::createObject();
  }
  int m_requests = 0;
};

// A drawing context that offers the accessor.
class AccessorContext : public OdTestGiContext {
public:
  // Offers the accessor for its own protocol and leaves the others to the base class. The method
  // is const but the accessor has to be usable for counting, hence the const_cast.
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    if (protocolClass == OdGiIndirectEntityAccessor::classDescriptor())
      return OdRxObjectPtr(const_cast<OdStaticRxObject<CountingAccessor>*>(&m_accessor));
    return OdTestGiContext::queryProtocol(protocolClass);
  }
  OdStaticRxObject<CountingAccessor> m_accessor;
};

// The same drawable is in both views, so its callback runs once for each view in an update and
// notes the map it sees. Three passes follow: shared map wanted, not wanted, and wanted with a
// single view left.
TEST_F(GsVectorizer, ViewsOfOnePassShareTheSectionGeometryMap) {
  OdStaticRxObject<AccessorContext> context;
  m_device->setUserGiContext(&context);
  OdStaticRxObject<OdGiSectionGeometryMap> section;
  bool useShared = true;
  std::vector<OdGiSectionGeometryMap*> maps;
  OdTestDrawablePtr drawable = odTestNewDrawable();
  drawable->m_worldDraw = [&](OdGiWorldDraw* draw) {
    auto& vectorizer = dynamic_cast<OdGiBaseVectorizerImpl&>(*draw);
    vectorizer.setSectionGeometry(&section, useShared);
    // The pointers are kept for comparison only and not followed after the update, as the map
    // doesn't outlive the pass.
    maps.push_back(vectorizer.sectionGeometryMap());
    // Clearing the section must also drop the map, even though sharing is still asked for.
    vectorizer.setSectionGeometry(nullptr, true);
    EXPECT_EQ(vectorizer.sectionGeometryMap(), nullptr);
    return true;
  };
  m_left->add(drawable.get(), nullptr);
  m_right->add(drawable.get(), nullptr);

  m_device->update();
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_NE(maps[0], nullptr);
  EXPECT_EQ(maps[0], maps[1]);
  EXPECT_EQ(context.m_accessor.m_requests, 1);

  // The map lives for one pass; without the shared map asked for, none is taken.
  useShared = false;
  maps.clear();
  m_device->invalidate();
  m_device->update();
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(maps[0], nullptr);
  EXPECT_EQ(maps[1], nullptr);

  // One view alone shares nothing.
  useShared = true;
  maps.clear();
  m_device->eraseView(m_right.get());
  m_device->invalidate();
  m_device->update();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(maps[0], nullptr);
  // The count is still 1 from the first pass, so neither of the later passes requested a map.
  EXPECT_EQ(context.m_accessor.m_requests, 1);
  m_device->addView(m_right.get());
  m_device->setUserGiContext(nullptr);
}

// Linetype generation 1 stays in force when the fill plane, after the model transform, faces along
// the view direction; otherwise it turns into 2. Neither the sign nor the length of the normal
// matters, as (0, 0, 2) and (0, 0, -1) both keep 1. Rotating (1, 0, 0) by 90 degrees about y gives
// (0, 0, -1), so that case keeps 1 too. Where the answer doesn't depend on the plane, the view
// direction must not be recorded as used.
TEST_F(GsVectorizer, AFillPlaneFacingTheViewerKeepsTheLinetypeInThePlane) {
  m_right->setViewportBorderVisibility(false);
  m_left->setViewportBorderVisibility(false);
  struct Case {
    const char* name;
    std::optional<OdGeVector3d> plane;
    OdUInt8 generation;
    OdGeMatrix3d model;
    OdGsView::RenderMode mode;
    OdUInt8 expected;
    bool viewDirAware;
  } cases[] = {
      {"facing", OdGeVector3d(0, 0, 2), 1, OdGeMatrix3d(), OdGsView::k2DOptimized, 1, true},
      {"facing away", OdGeVector3d(0, 0, -1), 1, OdGeMatrix3d(), OdGsView::k2DOptimized, 1, true},
      {"edge on", OdGeVector3d(1, 0, 0), 1, OdGeMatrix3d(), OdGsView::k2DOptimized, 2, true},
      {"turned to face", OdGeVector3d(1, 0, 0), 1,
       OdGeMatrix3d::rotation(std::acos(0.0), OdGeVector3d::kYAxis), OdGsView::k2DOptimized, 1,
       true},
      {"shaded", OdGeVector3d(1, 0, 0), 1, OdGeMatrix3d(), OdGsView::kHiddenLine, 1, false},
      {"no plane", std::nullopt, 1, OdGeMatrix3d(), OdGsView::k2DOptimized, 1, false},
      {"in the view", OdGeVector3d(1, 0, 0), 2, OdGeMatrix3d(), OdGsView::k2DOptimized, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OdUInt8 settled = 0;
    OdUInt32 aware = 0;
    bool planeKept = false;
    OdTestDrawablePtr drawable = odTestNewDrawable();
    drawable->m_worldDraw = [&](OdGiWorldDraw* draw) {
      auto& vectorizer = dynamic_cast<OdGiBaseVectorizerImpl&>(*draw);
      draw->geometry().pushModelTransform(c.model);
      // Reset inside the callback, so that the bits read below come from this line and not from
      // earlier steps of the update.
      vectorizer.setAwareFlags(0);
      draw->subEntityTraits().setFillPlane(c.plane ? &*c.plane : nullptr);
      vectorizer.setLinetypeGeneration(c.generation);
      const OdGePoint3d points[] = {OdGePoint3d(1, 1, 0), OdGePoint3d(4, 4, 0)};
      draw->geometry().polyline(2, points);
      // Read after the polyline, because drawing is what settles the traits set above.
      settled = vectorizer.effectiveLinetypeGeneration();
      aware = vectorizer.awareFlags();
      OdGeVector3d normal;
      // fillPlane() must return false when no plane was set, and the && then keeps the empty
      // optional from being dereferenced. The normal has to come back as it was given, neither
      // scaled to unit length nor turned by the model transform.
      planeKept = draw->subEntityTraits().fillPlane(normal) && normal == *c.plane;
      draw->geometry().popModelTransform();
      return true;
    };
    m_left->setMode(c.mode);
    m_left->add(drawable.get(), nullptr);
    m_device->invalidate();
    m_device->update();
    EXPECT_EQ(settled, c.expected);
    EXPECT_EQ((aware & 0x4000u) != 0, c.viewDirAware);
    EXPECT_EQ(planeKept, c.plane.has_value());
    // The callback refers to variables of this loop pass, so the drawable has to leave the view
    // before they go out of scope.
    m_left->erase(drawable.get());
  }

  // The next drawable starts without the plane.
  bool hasPlane = true;
  OdTestDrawablePtr first = odTestNewDrawable();
  first->m_worldDraw = [](OdGiWorldDraw* draw) {
    const OdGeVector3d normal(0, 0, 1);
    draw->subEntityTraits().setFillPlane(&normal);
    return true;
  };
  OdTestDrawablePtr second = odTestNewDrawable();
  second->m_worldDraw = [&hasPlane](OdGiWorldDraw* draw) {
    OdGeVector3d normal;
    hasPlane = draw->subEntityTraits().fillPlane(normal);
    return true;
  };
  m_left->add(first.get(), nullptr);
  m_left->add(second.get(), nullptr);
  m_device->invalidate();
  m_device->update();
  EXPECT_FALSE(hasPlane);
}

TEST_F(GsVectorizer, ValidIdsAreThoseOfLiveViews) {
  OdTestGsDeviceView& join = joinOf(m_left);
  // Widens the numeric view id to pointer size first, then passes it off as a stub pointer, the
  // form isValidId() takes.
  const auto idOf = [](OdUInt32 id) { return reinterpret_cast<OdDbStub*>(std::uintptr_t(id)); };
  EXPECT_TRUE(join.isValidId(idOf(m_right->viewId())));
  EXPECT_FALSE(join.isValidId(idOf(7)));
  // The id is read while m_right still refers to the view; afterwards the device and the fixture
  // both give the view up, and the same id must no longer count as valid.
  const OdUInt32 gone = m_right->viewId();
  m_device->eraseView(m_right.get());
  m_right.release();
  EXPECT_FALSE(join.isValidId(idOf(gone)));
}

} // namespace

namespace {

TEST_F(GsVectorizer, LinetypesAreLaidAlongTheCurves) {
  // Dash 2, gap 2 in drawing units: 20 pixels each in the view.
  OdTestDrawablePtr dashed = odTestNewDrawable();
  dashed->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    // The cast yields null for traits of another kind, and the callback then sets nothing.
    if (const OdGiLinetypeTraitsPtr linetype = OdGiLinetypeTraits::cast(traits)) {
      OdGiLinetypeDashEntryArray dashes;
      // A positive length is a dash and a negative one a gap.
      for (double length : {2.0, -2.0}) {
        OdGiLinetypeDashEntry dash;
        dash.m_length = length;
        dashes.append(dash);
      }
      linetype->setDashes(dashes);
    }
    return 0;
  };
  OdStaticRxObject<OdTestGiContext> context;
  // The linetype is found by id: the line names stub 20 and the context returns the dashed
  // drawable for it.
  context.m_drawables[odTestStub(20)] = dashed;
  m_device->setUserGiContext(&context);
  OdTestDrawablePtr line = odTestNewDrawable();
  line->m_worldDraw = [](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setLineType(odTestStub(20));
    const OdGePoint3d points[] = {OdGePoint3d(0, 5, 0), OdGePoint3d(10, 5, 0)};
    draw->geometry().polyline(2, points);
    return true;
  };
  m_left->add(line.get(), nullptr);
  m_left->setViewportBorderVisibility(false);
  m_right->setViewportBorderVisibility(false);
  m_device->update();
  OdTestRasterizer grid(221, 101);
  m_device->paint(grid);
  // The line runs along pixel row 50 from x 0 to 100. Dashes cover 0..20 and 40..60, gaps 20..40
  // and 60..80, and the four samples lie in the middle of each.
  EXPECT_TRUE(grid.isLit(10, 50));
  EXPECT_FALSE(grid.isLit(30, 50));
  EXPECT_TRUE(grid.isLit(50, 50));
  EXPECT_FALSE(grid.isLit(70, 50));
  // Bit 0x100 marks the linetype as continuous, so it must be clear once dashes are in use.
  EXPECT_EQ(joinOf(m_left).traitsFlags() & 0x100u, 0u);
  m_device->setUserGiContext(nullptr);
}

// Uses the same dashed line as the test before, but resolves its traits while the linetyper is
// bypassed. The dashes must still reach the linetyper when the bypass ends, although no trait
// changes in between.
TEST_F(GsVectorizer, ALinetypeResolvedWhileBypassedIsSettledWhenDrawingReachesTheLinetyper) {
  OdTestDrawablePtr dashed = odTestNewDrawable();
  dashed->m_setAttributes = [](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (const OdGiLinetypeTraitsPtr linetype = OdGiLinetypeTraits::cast(traits)) {
      OdGiLinetypeDashEntryArray dashes;
      for (double length : {2.0, -2.0}) {
        OdGiLinetypeDashEntry dash;
        dash.m_length = length;
        dashes.append(dash);
      }
      linetype->setDashes(dashes);
    }
    return 0;
  };
  OdStaticRxObject<OdTestGiContext> context;
  context.m_drawables[odTestStub(20)] = dashed;
  m_device->setUserGiContext(&context);
  bool continuousWhileBypassed = false;
  OdTestDrawablePtr line = odTestNewDrawable();
  line->m_worldDraw = [&](OdGiWorldDraw* draw) {
    auto& vectorizer = dynamic_cast<OdTestGsVectorizer&>(*draw);
    // Resolves the traits as they stand, so that the linetype set below is the change left for the
    // next call to take up.
    vectorizer.effectiveTraits();
    // Resolved while bypassed (as a played recording's traits are), the dashes are not given to
    // the linetyper; the traits are not set again before the line.
    vectorizer.setLinetypeBypassed(true);
    draw->subEntityTraits().setLineType(odTestStub(20));
    vectorizer.effectiveTraits();
    // While bypassed, the dashed linetype must count as continuous. The flag is kept for checking
    // after the update.
    continuousWhileBypassed = (vectorizer.traitsFlags() & 0x100u) != 0;
    // From here drawing goes through the linetyper again, so the polyline has to settle the
    // linetype by itself.
    vectorizer.setLinetypeBypassed(false);
    const OdGePoint3d points[] = {OdGePoint3d(0, 5, 0), OdGePoint3d(10, 5, 0)};
    draw->geometry().polyline(2, points);
    return true;
  };
  m_left->add(line.get(), nullptr);
  m_left->setViewportBorderVisibility(false);
  m_right->setViewportBorderVisibility(false);
  m_device->update();
  OdTestRasterizer grid(221, 101);
  m_device->paint(grid);
  EXPECT_TRUE(continuousWhileBypassed);
  EXPECT_TRUE(grid.isLit(10, 50));
  EXPECT_FALSE(grid.isLit(30, 50));
  EXPECT_TRUE(grid.isLit(50, 50));
  EXPECT_FALSE(grid.isLit(70, 50));
  EXPECT_EQ(joinOf(m_left).traitsFlags() & 0x100u, 0u);
  m_device->setUserGiContext(nullptr);
}

} // namespace
