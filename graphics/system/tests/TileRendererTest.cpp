/*
 * Checks how a tile renderer drives a graphics device and how a printing grid cuts a target into
 * tiles. Fakes stand in for the device and its views and write each logged call as a string into
 * one shared log, so tests can compare the exact order of calls. The renderer resizes the device
 * to the tile, moves each view, updates, then asks for the properties and answers the raster image
 * found there. The remaining tests follow reference counts, errors and 32-bit overflow, and the
 * grid tests need neither a device nor the run time.
 */
#include "graphics/system/OdGsTileRenderer.h"

#include "graphics/system/OdGsDevice.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxInit.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// googletest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of OdGsDeviceRect; inside the unnamed namespace below it would not be found.
void PrintTo(const OdGsDeviceRect& rect, std::ostream* os) {
  *os << "{" << rect.x0 << ", " << rect.y0 << ", " << rect.x1 << ", " << rect.y1 << "}";
}

namespace {

std::string text(const OdGsDeviceRect& rect) {
  return "{" + std::to_string(rect.x0) + ", " + std::to_string(rect.y0) + ", " +
         std::to_string(rect.x1) + ", " + std::to_string(rect.y1) + "}";
}

class TestServices : public OdRxSystemServices {
public:
  OdString formatMessage(OdUInt32 code, const OdFormatArg* args, std::size_t argCount) override {
    return odrxFormatResultMessage(code, args, argCount);
  }
};

// The descriptors of the graphics interfaces are registered by the run-time start.
class RuntimeScope {
public:
  // The run time must be started before a test creates objects and stopped only after they are
  // gone, so a scope is declared ahead of everything that depends on it.
  RuntimeScope() { odrxStartRuntime(&services()); }
  ~RuntimeScope() { odrxStopRuntime(); }

private:
  static OdRxSystemServices& services() {
    // One static instance serves every scope, so the services outlive each start and stop of the
    // run time within the test program.
    static OdStaticRxObject<TestServices> instance;
    return instance;
  }
};

using CallLog = std::vector<std::string>;

class FakeView : public OdTestGsView {
public:
  // Keeps a reference to the log, so the log has to outlive the view.
  explicit FakeView(CallLog& log) : m_log(log) {}

  // Stores the rectangle without forwarding to the base, and viewportOf later reads back what was
  // set last. The using declaration keeps the base overloads visible, which this override would
  // otherwise hide.
  void setViewport(const OdGsDeviceRectDouble& rect) override {
    m_log.push_back("setViewport");
    m_rect = rect;
  }
  using OdGsView::setViewport;

private:
  CallLog& m_log;
};

// Records the calls it gets; resizes as the base device does, giving every view the new size.
class FakeDevice : public OdGsDevice {
public:
  explicit FakeDevice(CallLog& log, int viewCount = 2) : m_log(log) {
    for (int i = 0; i < viewCount; ++i)
      m_views.push_back(OdRxObjectImpl<FakeView>::createObject(log));
  }

  // Answers null while m_properties is unset, which is how a test gets a device without a property
  // dictionary.
  OdRxDictionaryPtr properties() override {
    m_log.push_back("properties");
    return m_properties;
  }
  // Logs before it touches the views, so the onSize entry precedes the setViewport entries it
  // causes.
  void onSize(const OdGsDeviceRect& rect) override {
    m_log.push_back("onSize " + text(rect));
    m_size = rect;
    for (const auto& view : m_views)
      view->setViewport(rect);
  }
  using OdGsDevice::onSize;
  void update(OdGsDeviceRect* updatedRect) override {
    // The log tells a null rectangle from a given one; the order test expects plain "update", so
    // the renderer has to pass null.
    m_log.push_back(updatedRect ? "update rect" : "update");
    // Fails after logging, so the call still shows in the log when it throws.
    if (m_failUpdate)
      throw OdError(eNotApplicable);
  }
  OdInt32 numViews() const override {
    m_log.push_back("numViews");
    return static_cast<OdInt32>(m_views.size());
  }
  OdGsView* viewAt(OdInt32 index) override {
    m_log.push_back("viewAt " + std::to_string(index));
    // The range check uses the quiet count, because numViews() would add an entry of its own to
    // the log and upset the expected call order. An index out of range answers null.
    return index >= 0 && index < numViewsQuietly() ? m_views[index].get() : nullptr;
  }
  // The tile renderer uses none of these: each only leaves its name in the log.
  OdGiContext* userGiContext() const override { return nullptr; }
  void setUserGiContext(OdGiContext*) override { m_log.push_back("setUserGiContext"); }
  void invalidate() override { m_log.push_back("invalidate"); }
  void invalidate(const OdGsDeviceRect&) override { m_log.push_back("invalidate rect"); }
  OdGsViewPtr createView(const OdGsClientViewInfo*, bool) override {
    m_log.push_back("createView");
    return OdGsViewPtr();
  }
  void addView(OdGsView*) override { m_log.push_back("addView"); }
  void insertView(OdInt32, OdGsView*) override { m_log.push_back("insertView"); }
  bool eraseView(OdInt32) override {
    m_log.push_back("eraseView");
    return false;
  }
  bool eraseView(OdGsView*) override {
    m_log.push_back("eraseView");
    return false;
  }
  void eraseAllViews() override { m_log.push_back("eraseAllViews"); }
  OdRxObjectPtr createModel() override {
    m_log.push_back("createModel");
    return OdRxObjectPtr();
  }
  bool isModelCompatible(OdGsModel*) const override { return false; }

  OdRxDictionaryPtr m_properties;
  std::vector<OdGsViewPtr> m_views;
  OdGsDeviceRect m_size;
  bool m_failUpdate = false;

private:
  OdInt32 numViewsQuietly() const { return static_cast<OdInt32>(m_views.size()); }

  CallLog& m_log;
};

// Adds nothing to its base; the tests look only at its identity and reference count.
class FakeImage : public OdGiRasterImage {};

// Some other object a device might publish.
class NotAnImage : public OdRxObject {};

// A device with two views and a property dictionary, and the run time started.
class TileRendererFixture {
public:
  TileRendererFixture() {
    // Created in the constructor body, when m_runtime has already started the run time and m_log
    // exists for the device to refer to.
    m_device = OdRxObjectImpl<FakeDevice>::createObject(m_log);
    device().m_properties = OdRxDictionary::createObject();
  }

  FakeDevice& device() { return static_cast<FakeDevice&>(*m_device); }
  OdRxDictionary& properties() { return *device().m_properties; }

  // The order of these members matters: they are destroyed in reverse, so the device and its views
  // go first, then the log they refer to, and the run time stops last.
  RuntimeScope m_runtime;
  CallLog m_log;
  OdSmartPtr<OdGsDevice> m_device;
};

OdGsDeviceRect viewportOf(const OdGsView* view) {
  OdGsDeviceRect rect;
  view->getViewport(rect);
  return rect;
}

// The lower x and the lower y of the tile become 0 while its orientation stays. For the first row
// the lower corner is (-8, 92): the tile becomes {0, 116, 116, 0}, and the output {0, 300, 500, 0}
// less that corner becomes {8, 208, 508, -92}. The third row has x running backwards, and the
// fourth has no width and still gets a device of {0, 0, 0, 4}.
TEST(TileRenderer, MovesTheTileToTheDeviceOriginAndTheOutputWithIt) {
  struct Row {
    OdGsDeviceRect tile;
    OdGsDeviceRect output;
    OdGsDeviceRect device;
    OdGsDeviceRect view;
  };
  // clang-format off
  const Row rows[] = {
      {{-8, 208, 108, 92}, {0, 300, 500, 0}, {0, 116, 116, 0}, {8, 208, 508, -92}},
      {{0, 0, 100, 100}, {0, 0, 300, 200}, {0, 0, 100, 100}, {0, 0, 300, 200}},
      {{108, 0, -8, 100}, {0, 0, 300, 200}, {116, 0, 0, 100}, {8, 0, 308, 200}},
      {{5, 5, 5, 9}, {0, 0, 300, 200}, {0, 0, 0, 4}, {-5, -5, 295, 195}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(text(row.tile));
    TileRendererFixture fixture;
    OdGsTileRenderer renderer(fixture.m_device, row.output);
    // The fixture's dictionary has no RasterImage entry, so the answer is null and not an error.
    EXPECT_TRUE(renderer.renderTile(row.tile).isNull());
    EXPECT_EQ(fixture.device().m_size, row.device);
    for (const auto& view : fixture.device().m_views)
      EXPECT_EQ(viewportOf(view), row.view);
  }
}

TEST(TileRenderer, CallsTheDeviceInOrder) {
  TileRendererFixture fixture;
  OdGsTileRenderer renderer(fixture.m_device, {0, 300, 500, 0});
  renderer.renderTile({-8, 208, 108, 92});
  // The resize gives each view the device rectangle first; the renderer then replaces it.
  const CallLog expected = {"onSize {0, 116, 116, 0}",
                            "setViewport",
                            "setViewport",
                            "numViews",
                            "viewAt 0",
                            "setViewport",
                            "viewAt 1",
                            "setViewport",
                            "update",
                            "properties"};
  // The whole log is compared, so an extra, missing or repeated call fails too. The properties
  // come after the update, so the image is asked for once the frame is done.
  EXPECT_EQ(fixture.m_log, expected);
}

TEST(TileRenderer, DeviceWithoutViewsIsResizedUpdatedAndAsked) {
  // No fixture here, so the test starts the run time itself, and declares it and the log before
  // the device for the same order of destruction.
  RuntimeScope runtime;
  CallLog log;
  auto device = OdRxObjectImpl<FakeDevice>::createObject(log, 0);
  OdGsTileRenderer renderer(device, {0, 0, 300, 200});
  // No property dictionary at all: no image either.
  EXPECT_TRUE(renderer.renderTile({0, 0, 100, 100}).isNull());
  EXPECT_EQ(log, (CallLog{"onSize {0, 0, 100, 100}", "numViews", "update", "properties"}));
}

TEST(TileRenderer, AnswersTheRasterImagePropertyWithItsReference) {
  TileRendererFixture fixture;
  OdGiRasterImagePtr image = OdRxObjectImpl<FakeImage, OdGiRasterImage>::createObject();
  fixture.properties().putByKey(u"RasterImage", image);
  // One reference is held by the local pointer and one by the dictionary.
  ASSERT_EQ(image->getReferenceCount(), 2);
  {
    OdGsTileRenderer renderer(fixture.m_device, {0, 0, 300, 200});
    OdGiRasterImagePtr tile = renderer.renderTile({0, 0, 100, 100});
    EXPECT_EQ(tile.get(), image.get());
    // The returned pointer adds the third reference, and the closing brace drops it again.
    EXPECT_EQ(image->getReferenceCount(), 3);
  }
  EXPECT_EQ(image->getReferenceCount(), 2);
  // Only the device's own pointer is left, so the renderer kept no reference to the dictionary it
  // asked for.
  EXPECT_EQ(fixture.properties().getReferenceCount(), 1);
}

// An entry of the wrong class is an error, unlike a missing entry, which answers null.
TEST(TileRenderer, PropertyThatIsNoImageThrowsAndLeaksNothing) {
  TileRendererFixture fixture;
  OdRxObjectPtr other = OdRxObjectImpl<NotAnImage>::createObject();
  fixture.properties().putByKey(u"RasterImage", other);
  OdGsTileRenderer renderer(fixture.m_device, {0, 0, 300, 200});
  try {
    renderer.renderTile({0, 0, 100, 100});
    // Reached only if renderTile returns, so a missing exception fails the test.
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
    const OdString description = error.description();
    // findSubstring answers a position, so 0 or more means that the message names the expected
    // class.
    EXPECT_GE(description.findSubstring(u"OdGiRasterImage"), 0);
  }
  // Still the local pointer and the dictionary: the throw left no reference behind.
  EXPECT_EQ(other->getReferenceCount(), 2);
  EXPECT_EQ(fixture.properties().getReferenceCount(), 1);
}

TEST(TileRenderer, DeviceErrorsPassThroughWithoutLeaks) {
  TileRendererFixture fixture;
  fixture.device().m_failUpdate = true;
  // Taken as a baseline, so the test depends on the change in the count and not on its absolute
  // value.
  const OdInt32 deviceReferences = fixture.m_device->getReferenceCount();
  {
    OdGsTileRenderer renderer(fixture.m_device, {0, 0, 300, 200});
    // The renderer holds one reference of its own for as long as it lives, and a failed renderTile
    // must not change that.
    EXPECT_EQ(fixture.m_device->getReferenceCount(), deviceReferences + 1);
    try {
      renderer.renderTile({0, 0, 100, 100});
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eNotApplicable);
    }
  }
  EXPECT_EQ(fixture.m_device->getReferenceCount(), deviceReferences);
  EXPECT_EQ(fixture.properties().getReferenceCount(), 1);
}

// The second row is 4294967295 wide, which does not fit 32 bits. In the third the tile itself
// fits, but moving its lower x from -10 to 0 adds 10 to an output edge already at INT_MAX.
TEST(TileRenderer, RejectsANullDeviceAndCoordinatesBeyond32Bits) {
  struct Row {
    const char* name;
    bool withDevice;
    OdGsDeviceRect output;
    OdGsDeviceRect tile;
    OdResult code;
  };
  // clang-format off
  const Row rows[] = {
      {"null device", false, {0, 0, 300, 200}, {0, 0, 100, 100}, eInvalidInput},
      {"tile extent", true, {0, 0, 300, 200}, {INT_MIN, 0, INT_MAX, 100}, eAnArithmeticOverflow},
      {"moved output", true, {INT_MAX, 0, 0, 200}, {-10, 0, 100, 100}, eAnArithmeticOverflow},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TileRendererFixture fixture;
    // Constructed outside the try block: a null device is accepted here and reported only by
    // renderTile.
    OdGsTileRenderer renderer(row.withDevice ? fixture.m_device.get() : nullptr, row.output);
    try {
      renderer.renderTile(row.tile);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), row.code);
    }
    // Nothing reached the device.
    EXPECT_TRUE(fixture.m_log.empty());
  }
}

// Tiles are 1000 units a side and a started tile counts as a whole one, so 2500 by 1200 gives 3
// columns and 2 rows. A direction with more than one tile gets a margin of 8 on both sides, signed
// by the way the output runs; a single tile gets none. The last tile of the first row thus spans x
// from 2000 - 8 to 3000 + 8 and y from 200 + 8 to -800 - 8.
TEST(TileRenderer, PrintingGridCoversTheTarget) {
  struct Row {
    const char* name;
    OdGsDeviceRect target; // {left, top, right, bottom}
    OdGsDeviceRect output;
    OdInt32 columns, rows, marginX, marginY;
    OdGsDeviceRect lastTile;
  };
  // clang-format off
  const Row rows[] = {
      {"2.5 x 1.2 tiles", {0, 0, 2500, 1200}, {0, 1200, 2500, 0}, 3, 2, 8, -8,
       {1992, 208, 3008, -808}},
      {"one tile", {0, 0, 1000, 1000}, {0, 1000, 1000, 0}, 1, 1, 0, 0, {0, 1000, 1000, 0}},
      {"one column of three", {0, 0, 1000, 3000}, {0, 3000, 1000, 0}, 1, 3, 0, -8,
       {0, 1008, 1000, -8}},
      {"right to left, bottom up", {2000, 500, 0, 0}, {2000, 0, 0, 500}, 2, 1, -8, 0,
       {1008, 0, -8, 1000}},
      {"empty", {10, 10, 10, 10}, {0, 0, 0, 0}, 0, 0, 0, 0, {0, 0, 1000, 1000}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdGsTileGrid grid = OdGsTileGrid::forTarget(row.target);
    EXPECT_EQ(grid.outputRect, row.output);
    EXPECT_EQ(grid.columns, row.columns);
    EXPECT_EQ(grid.rows, row.rows);
    EXPECT_EQ(grid.marginX, row.marginX);
    EXPECT_EQ(grid.marginY, row.marginY);
    // The empty target has no columns or rows, so the index is held at 0 instead of going to -1.
    EXPECT_EQ(grid.tileRect(std::max(row.columns - 1, 0), std::max(row.rows - 1, 0)), row.lastTile);
  }
}

// The target's corner affects only the destinations; tile rectangles start from the output's own
// origin. Column 2 lands at x = 100 + 2 * 1000 = 2100, and the rows step back from the bottom
// edge: 1250 - 1000 = 250, then -750. Destinations leave out the margin.
TEST(TileRenderer, PrintingGridPlacesTilesColumnByColumn) {
  const OdGsTileGrid grid = OdGsTileGrid::forTarget({100, 50, 2600, 1250});
  struct Row {
    OdInt32 column, row;
    OdGsDeviceRect tile;
    OdInt32 x, y;
  };
  // clang-format off
  const Row rows[] = {
      {0, 0, {-8, 1208, 1008, 192}, 100, 250},
      {0, 1, {-8, 208, 1008, -808}, 100, -750},
      {2, 0, {1992, 1208, 3008, 192}, 2100, 250},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.column) + "," + std::to_string(row.row));
    EXPECT_EQ(grid.tileRect(row.column, row.row), row.tile);
    OdInt32 x = 0;
    OdInt32 y = 0;
    grid.tileDestination(row.column, row.row, x, y);
    EXPECT_EQ(x, row.x);
    EXPECT_EQ(y, row.y);
  }
  // The width of this target overflows 32 bits, and forTarget itself throws, before a grid exists.
  EXPECT_THROW(OdGsTileGrid::forTarget({INT_MIN, 0, INT_MAX, 10}), OdError);
}

} // namespace
