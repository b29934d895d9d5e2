/*
 * Tests how a view, a caching model and a device work together when entities are recorded once and
 * replayed. A test builds fake layers and entities, adds the entities to a view together with the
 * model, and calls update() so that nodes and their recordings come into being. It then changes
 * something, often tells the model through onModified or onErased, and updates again. Draw
 * counters on the fakes show whether an entity drew itself again, the device's play counter shows
 * replays, and the painted grid or the node's metafile slot shows the result. Layers must be
 * registered before the update that opens them.
 */
#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsContainerNode.h"
#include "graphics/system/nodes/OdGsEntityNode.h"
#include "graphics/system/nodes/OdGsLayerNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/update/OdGsUpdateContext.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/vectorise/testsupport/OdTestGsModel.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// A layer drawable whose colour index and flags the test sets.
struct FakeLayer {
  OdUInt32 flags = OdGiLayerTraitsData::kPlottable;
  OdUInt16 colorIndex = 1;
  OdTestGsDrawablePtr drawable;
};

// A 100 × 100 device with one view showing world (0, 0)-(10, 10), a model caching its root
// drawables, and layers the model opens by id.
class GsModelView : public OdTestGsFixture {
protected:
  GsModelView() {
    m_device->onSize(OdGsDeviceRect{0, 100, 100, 0});
    m_view = addView(OdGsDeviceRect{0, 100, 100, 0});
    // Ten world units cover 100 pixels, so one unit is 10 pixels, and rows count downwards: world
    // y 2 lies 20 pixels above the bottom, at row 80, and y 8 at row 20.
    m_view->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
    m_model.setOpenDrawableFn(&odTestGsOpen);
    m_device->setUserGiContext(&m_context);
  }
  // The order matters: the view lets go of its drawables, then the nodes go while the fakes they
  // belong to still live in m_layers and m_entities, and only then is the table of raw pointers
  // emptied. The context is a member, destroyed before the base fixture's device, so the device
  // must drop its pointer here.
  ~GsModelView() override {
    m_view->eraseAll();
    m_model.deleteAllNodes();
    odTestGsOpenable().clear();
    m_device->setUserGiContext(nullptr);
  }

  // Registers layer n under the id odTestGsStub(n). The returned reference is live: a test that
  // changes flags or colorIndex through it changes what the drawable reports the next time its
  // attributes are asked for, but must still tell the model. A second call with the same n
  // replaces the drawable.
  FakeLayer& layer(std::uintptr_t n, OdUInt16 colorIndex) {
    FakeLayer& fake = m_layers[n];
    fake.colorIndex = colorIndex;
    fake.drawable = odTestNewGsDrawable(odTestGsStub(n));
    // The lambda keeps a bare pointer to the map entry. That holds because std::map doesn't move
    // its elements when others are inserted; a vector here would leave it dangling.
    FakeLayer* self = &fake;
    fake.drawable->m_setAttributes = [self](OdGiDrawableTraits* traits) -> OdUInt32 {
      // Only layer traits take the colour; for other traits the cast gives null and just the flags
      // are returned. The packed value has to match the one indexColour builds, or the pixel
      // searches find nothing.
      if (auto* layerTraits = dynamic_cast<OdGiLayerTraits*>(traits))
        layerTraits->setColor(OdCmPackedColor(0xC3000000u | self->colorIndex));
      return self->flags;
    };
    // The table holds a raw pointer; the FakeLayer in m_layers is the owner.
    odTestGsOpenable()[fake.drawable->id()] = fake.drawable.get();
    return fake;
  }

  // An entity drawing one ByLayer polyline per (layer, points) entry, in order.
  using Stroke = std::pair<OdDbStub*, std::vector<OdGePoint3d>>;
  OdTestGsDrawablePtr entity(std::vector<Stroke> strokes) {
    OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
    drawable->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
    // The strokes are captured by copy because the lambda runs during later updates, long after
    // the parameter is gone.
    drawable->m_worldDraw = [strokes](OdGiWorldDraw* draw) {
      for (const Stroke& stroke : strokes) {
        draw->subEntityTraits().setLayer(stroke.first);
        draw->subEntityTraits().setColor(256);
        draw->geometry().polyline(OdInt32(stroke.second.size()), stroke.second.data());
      }
      // True says the world draw is complete. An entity that returns false is asked for its
      // viewport draw as well, which the per-viewport test relies on.
      return true;
    };
    m_entities.push_back(drawable); // outlives the nodes
    return drawable;
  }

  // Paints what the device holds now into a fresh grid. It doesn't update, so call it after
  // update() or redraw().
  OdTestRasterizer frame() const {
    OdTestRasterizer grid(100, 100);
    m_device->paint(grid);
    return grid;
  }
  // Asks the grid which pixel value it gives an indexed colour, so that no test has to hard-code
  // one.
  static OdUInt32 indexColour(const OdTestRasterizer& grid, OdUInt16 index) {
    OdGiSubEntityTraitsValues traits;
    traits.m_color = OdCmPackedColor(0xC3000000u | index);
    return grid.colourOf(traits);
  }
  // Returns (x, y) pairs as a set, so two frames can be compared with ==, whatever their colours.
  // The set is empty when no pixel has the colour.
  static PixelSet pixelsOf(const OdTestRasterizer& grid, OdUInt32 colour) {
    PixelSet found;
    for (int y = 0; y < grid.height(); ++y)
      for (int x = 0; x < grid.width(); ++x)
        if (grid.pixel(x, y) == colour)
          found.insert({x, y});
    return found;
  }
  // Null when the drawable has no node yet or its node is of another kind. Entities get their node
  // during update(), so call it after that.
  OdGsEntityNode* nodeOf(const OdTestGsDrawablePtr& drawable) const {
    return dynamic_cast<OdGsEntityNode*>(drawable->gsNode());
  }
  // Counts the portions that hold geometry. The first portion is a member of the metafile itself
  // and exists even when nothing was recorded, so counting list entries alone would give 1 for an
  // empty recording.
  static int portionCount(const OdGsEntityNode::Metafile& metafile) {
    int count = 0;
    for (auto* portion = &metafile.m_first; portion; portion = portion->next)
      count += portion->geometry.isNull() ? 0 : 1;
    return count;
  }
  void redraw() {
    m_device->invalidate();
    m_device->update();
  }

  OdStaticRxObject<OdTestGiContext> m_context; // opens the persistent root drawables
  OdStaticRxObject<OdGsBaseModel> m_model;
  OdGsViewImplPtr m_view;
  std::map<std::uintptr_t, FakeLayer> m_layers;
  // Locals of a test body die before the fixture's destructor runs; these references keep the
  // drawables alive until the nodes have been deleted.
  std::vector<OdTestGsDrawablePtr> m_entities;
};

// Two horizontal lines inside the view, 60 pixel rows apart, so that a pixel, a point or an
// invalid rectangle can be told to belong to one and not the other.
const std::vector<OdGePoint3d> kLow = {OdGePoint3d(1, 2, 0), OdGePoint3d(9, 2, 0)};
const std::vector<OdGePoint3d> kHigh = {OdGePoint3d(1, 8, 0), OdGePoint3d(9, 8, 0)};

// Follows one entity with a line on each of two layers through four states: first drawing, plain
// replay, one layer off, and that layer on again in a new colour.
TEST_F(GsModelView, ARecordingPerLayerIsReplayedAndFollowsLayerChanges) {
  FakeLayer& a = layer(1, 1); // red
  layer(2, 3);                // green
  OdTestGsDrawablePtr drawable = entity({{odTestGsStub(1), kLow}, {odTestGsStub(2), kHigh}});
  m_view->add(drawable.get(), &m_model);

  m_device->update();
  EXPECT_EQ(drawable->m_worldDraws, 1);
  OdGsEntityNode* node = nodeOf(drawable);
  ASSERT_NE(node, nullptr);
  const OdGsEntityNode::Metafile* recording = node->metafileSlot().single.get();
  ASSERT_NE(recording, nullptr);
  EXPECT_EQ(portionCount(*recording), 2);
  const OdTestRasterizer first = frame();
  const PixelSet red = pixelsOf(first, indexColour(first, 1));
  const PixelSet green = pixelsOf(first, indexColour(first, 3));
  EXPECT_FALSE(red.empty());
  EXPECT_FALSE(green.empty());
  for (const auto& pixel : red) // world y 2 is device row 80
    EXPECT_NEAR(pixel.second, 80, 1);
  for (const auto& pixel : green)
    EXPECT_NEAR(pixel.second, 20, 1);

  // A whole-device invalidation replays both portions.
  const int played = m_device->m_recordingsPlayed;
  redraw();
  EXPECT_EQ(drawable->m_worldDraws, 1);
  EXPECT_EQ(m_device->m_recordingsPlayed - played, 2);
  const OdTestRasterizer second = frame();
  EXPECT_EQ(pixelsOf(second, indexColour(second, 1)), red);
  EXPECT_EQ(pixelsOf(second, indexColour(second, 3)), green);
  EXPECT_EQ(second.litPixels(), first.litPixels());

  // Switching A off only redraws: B's portion plays alone.
  a.flags |= OdGiLayerTraitsData::kOff;
  // The fake's fields were changed behind the model's back, so the model has to be told. The cast
  // gives the null parent a type, so the call resolves to the form taking a drawable.
  m_model.onModified(a.drawable.get(), static_cast<OdGiDrawable*>(nullptr));
  const int beforeOff = m_device->m_recordingsPlayed;
  redraw();
  EXPECT_EQ(drawable->m_worldDraws, 1);
  EXPECT_EQ(m_device->m_recordingsPlayed - beforeOff, 1);
  const OdTestRasterizer off = frame();
  EXPECT_TRUE(pixelsOf(off, indexColour(off, 1)).empty());
  EXPECT_EQ(pixelsOf(off, indexColour(off, 3)), green);

  // On again and blue: the entity draws again and A's pixels are blue.
  a.flags &= ~OdUInt32(OdGiLayerTraitsData::kOff);
  a.colorIndex = 5;
  m_model.onModified(a.drawable.get(), static_cast<OdGiDrawable*>(nullptr));
  redraw();
  EXPECT_EQ(drawable->m_worldDraws, 2);
  const OdTestRasterizer blue = frame();
  // Compared with the first frame's red set: the colour may change, the covered pixels may not.
  EXPECT_EQ(pixelsOf(blue, indexColour(blue, 5)), red);
  EXPECT_EQ(pixelsOf(blue, indexColour(blue, 3)), green);
  EXPECT_TRUE(pixelsOf(blue, indexColour(blue, 1)).empty());
}

// A new portion starts only where the layer differs from the stroke before. The four strokes a, a,
// b, a give three portions a, b, a: the first two merge, while the last isn't joined to the
// earlier a, which keeps the drawing order.
TEST_F(GsModelView, RecordingsSplitWhereTheLayerChangesAndEmptyEntitiesShareOneRecording) {
  layer(1, 1);
  layer(2, 3);
  OdDbStub* a = odTestGsStub(1);
  OdDbStub* b = odTestGsStub(2);
  OdTestGsDrawablePtr runs = entity({{a, kLow}, {a, kHigh}, {b, kLow}, {a, kHigh}});
  OdTestGsDrawablePtr nothing = entity({});
  m_view->add(runs.get(), &m_model);
  m_view->add(nothing.get(), &m_model);
  m_device->update();

  const OdGsEntityNode::Metafile* recording = nodeOf(runs)->metafileSlot().single.get();
  ASSERT_NE(recording, nullptr);
  std::vector<OdDbStub*> layers;
  for (auto* portion = &recording->m_first; portion; portion = portion->next)
    layers.push_back(portion->layer ? portion->layer->drawableId() : nullptr);
  EXPECT_EQ(layers, (std::vector<OdDbStub*>{a, b, a}));
  EXPECT_TRUE(recording->m_extents.isValidExtents());
  EXPECT_TRUE(nodeOf(runs)->hasFlag(OdGsEntityNode::kExtentsValid));

  OdGsEntityNode* empty = nodeOf(nothing);
  ASSERT_NE(empty, nullptr);
  // Compares pointers, not contents: an entity that drew nothing refers to the common empty
  // recording instead of owning one.
  EXPECT_EQ(empty->metafileSlot().single.get(), OdGsEntityNode::sharedEmptyMetafile(0).get());
  EXPECT_FALSE(empty->hasFlag(OdGsEntityNode::kExtentsValid));
  EXPECT_TRUE(empty->isEmpty());
}

TEST_F(GsModelView, ARootEntityThatThrowsIsReportedOnceAndKeepsWhatItDrewBefore) {
  layer(1, 1);
  OdTestGsDrawablePtr failing = odTestNewGsDrawable(odTestGsStub(7));
  failing->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 1; };
  // The return type is spelled out because the body has no return statement; it would otherwise be
  // deduced as void. The line is drawn before the throw, so there is something to keep.
  failing->m_worldDraw = [](OdGiWorldDraw* draw) -> bool {
    draw->subEntityTraits().setLayer(odTestGsStub(1));
    draw->geometry().polyline(OdInt32(kLow.size()), kLow.data());
    throw OdError(eInvalidInput);
  };
  m_entities.push_back(failing);
  // This root has an id, unlike those from entity(), so it is entered both in the context, which
  // opens persistent roots, and in the table of openable drawables.
  m_context.m_drawables[failing->id()] = failing;
  odTestGsOpenable()[failing->id()] = failing.get();
  OdTestGsDrawablePtr other = entity({{odTestGsStub(1), kHigh}});
  m_view->add(failing.get(), &m_model);
  m_view->add(other.get(), &m_model);
  m_device->update();

  // An assertion rather than an expectation, since the next lines index the first error. The
  // entity added after the failing one must still draw.
  ASSERT_EQ(m_device->m_errors.size(), 1u);
  EXPECT_EQ(m_device->m_errors[0].drawableId, failing->id());
  EXPECT_EQ(m_device->m_errors[0].code, eInvalidInput);
  EXPECT_EQ(other->m_worldDraws, 1);
  const OdGsEntityNode::Metafile* kept = nodeOf(failing)->metafileSlot().single.get();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(portionCount(*kept), 1);
}

// Two views with the same rectangle and camera show the same two entities. The first is drawn once
// for both; the second asks for the viewport id while drawing, so each view needs a recording of
// its own.
TEST_F(GsModelView, ViewsShareARecordingUnlessItAskedForTheViewport) {
  OdGsViewImplPtr second = addView(OdGsDeviceRect{0, 100, 100, 0});
  second->setView(OdGePoint3d(5, 5, 1), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
  layer(1, 1);
  OdTestGsDrawablePtr shared = entity({{odTestGsStub(1), kLow}});
  OdTestGsDrawablePtr perView = entity({});
  perView->m_worldDraw = [](OdGiWorldDraw*) { return false; };
  perView->m_viewportDraw = [](OdGiViewportDraw* draw) {
    draw->viewportObjectId(); // the recording depends on the viewport
    draw->subEntityTraits().setLayer(odTestGsStub(1));
    draw->geometry().polyline(OdInt32(kHigh.size()), kHigh.data());
  };
  for (const OdGsViewImplPtr& view : {m_view, second}) {
    view->add(shared.get(), &m_model);
    view->add(perView.get(), &m_model);
  }
  m_device->update();

  EXPECT_EQ(shared->m_worldDraws, 1);
  EXPECT_EQ(nodeOf(shared)->metafileSlot().mode, 0);
  EXPECT_EQ(perView->m_worldDraws, 2);
  const OdGsEntityNode::MetafileSlot& slot = nodeOf(perView)->metafileSlot();
  // Mode 0 above is the plain single recording; here the slot has turned into an array with one
  // entry per view, and the entries must be different objects.
  EXPECT_EQ(slot.mode, OdGsEntityNode::kSlotArray | OdGsEntityNode::kSlotPerViewport);
  ASSERT_EQ(slot.array.length(), 2u);
  EXPECT_NE(slot.array[0].get(), slot.array[1].get());
  // One line from the shared entity and one from the per-viewport entity.
  for (const OdGsViewImplPtr& view : {m_view, second})
    EXPECT_EQ(m_device->primitivesOfView(view->viewId()), 2u);
  // The fixture's destructor erases only m_view, so this view has to let go of its drawables
  // before the model's nodes are deleted.
  second->eraseAll();
}

TEST_F(GsModelView, AModifiedEntityRedrawsItsRegionAndOnlyItRegenerates) {
  m_device->m_partialUpdate = true;
  layer(1, 1);
  OdTestGsDrawablePtr low = entity({{odTestGsStub(1), kLow}});
  OdTestGsDrawablePtr high = entity({{odTestGsStub(1), kHigh}});
  m_view->add(low.get(), &m_model);
  m_view->add(high.get(), &m_model);
  m_device->update();
  // Nothing may be pending here, or the rectangle found after the modification could stem from
  // something else.
  ASSERT_TRUE(m_device->invalidRects().isEmpty());

  m_model.onModified(low.get(), static_cast<OdGiDrawable*>(nullptr));
  ASSERT_EQ(m_device->invalidRects().length(), 1u);
  // Normalized so that y0 is the smaller row. The rectangle must contain row 80 and end before
  // reaching row 20, where the untouched line lies.
  const OdGsDeviceRect rect = m_device->invalidRects()[0].normalized();
  EXPECT_LE(rect.y0, 80); // world y 2 is device row 80; y 8 is row 20
  EXPECT_GE(rect.y1, 80);
  EXPECT_GT(rect.y0, 20);
  // The recording is dropped by onModified itself, before any update; the update below then makes
  // the entity draw again.
  EXPECT_EQ(nodeOf(low)->metafileSlot().single.get(), nullptr);

  m_device->update();
  EXPECT_EQ(low->m_worldDraws, 2);
  EXPECT_EQ(high->m_worldDraws, 1);
}

// The entity node has no drawable and was never drawn, so it has no region to invalidate. The
// container is marked instead, but only if its view list has an entry.
TEST_F(GsModelView, ANodeWithoutExtentsMarksOnlyAContainerThatAViewShows) {
  for (const bool shown : {false, true}) {
    OdGsContainerNode container(&m_model, nullptr);
    if (shown)
      container.viewList().addRef(0);
    OdGsEntityNode node(&m_model, nullptr);
    m_model.invalidateNodeRegion(&node, &container, true);
    EXPECT_EQ(container.isInvalid(), shown);
  }
}

// Each entity draws the low line as selection geometry, and only the cached one adds an ordinary
// high line. Of the three lines just one may reach the frame, also after redraw() has replayed the
// recording.
TEST_F(GsModelView, SelectionOnlyGeometryIsNeitherRecordedNorDrawn) {
  layer(1, 1);
  OdTestGsDrawablePtr drawable = entity({});
  drawable->m_worldDraw = [](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setLayer(odTestGsStub(1));
    draw->subEntityTraits().setSelectionGeom(true);
    draw->geometry().polyline(OdInt32(kLow.size()), kLow.data());
    draw->subEntityTraits().setSelectionGeom(false);
    draw->geometry().polyline(OdInt32(kHigh.size()), kHigh.data());
    return true;
  };
  OdTestDrawablePtr plain = odTestNewDrawable(); // drawn directly, without a model
  plain->m_worldDraw = [](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setSelectionGeom(true);
    draw->geometry().polyline(OdInt32(kLow.size()), kLow.data());
    return true;
  };
  m_view->add(drawable.get(), &m_model);
  m_view->add(plain.get(), nullptr);
  m_device->update();
  redraw();
  ASSERT_EQ(m_device->frame().size(), 1u);
  for (const auto& point : m_device->frame()[0].primitive.points)
    EXPECT_NEAR(point.y, 20, 1e-6); // the line at world y 8
}

TEST_F(GsModelView, AMaterialOfARecordedEntityBecomesTheCachesCurrentOne) {
  layer(1, 1);
  OdTestGsDrawablePtr material = odTestNewGsDrawable(odTestGsStub(9));
  // The model reaches the material by id, so it must be in the table before the update.
  odTestGsOpenable()[material->id()] = material.get();
  m_entities.push_back(material);
  OdTestGsDrawablePtr drawable = entity({});
  drawable->m_worldDraw = [](OdGiWorldDraw* draw) {
    draw->subEntityTraits().setLayer(odTestGsStub(1));
    draw->subEntityTraits().setMaterial(odTestGsStub(9));
    draw->geometry().polyline(OdInt32(kLow.size()), kLow.data());
    return true;
  };
  m_view->add(drawable.get(), &m_model);
  m_device->update();
  ASSERT_NE(m_model.materialCache().current(), nullptr);
  EXPECT_EQ(m_model.materialCache().current()->drawableId(), material->id());
}

TEST_F(GsModelView, TheHitTestPlaysTheRecordingForADrawingPassOrDrawsTheEntity) {
  layer(1, 1);
  OdTestGsDrawablePtr drawable = entity({{odTestGsStub(1), kLow}});
  OdTestGsDrawablePtr nothing = entity({});
  m_view->add(drawable.get(), &m_model);
  m_view->add(nothing.get(), &m_model);
  m_device->update();
  OdGsEntityNode* node = nodeOf(drawable);
  // The view object is itself the vectorizer. A cast to a reference throws if that stops being
  // true, rather than handing on a null.
  auto& vectorizer = dynamic_cast<OdGsBaseVectorizer&>(*m_view);
  // hitTest is called directly here, outside an update, so the test opens the vectorization and
  // sets the model itself, and undoes both in reverse order at the end.
  vectorizer.beginVectorization();
  vectorizer.setCurrentModel(&m_model);

  m_device->m_queryC = true; // a drawing pass: the recording plays
  // One baseline serves the three drawing passes: the difference is 1 after the first, still 1
  // after the skipped one and 2 after the last.
  const int played = m_device->m_recordingsPlayed;
  node->hitTest(vectorizer);
  EXPECT_FALSE(node->hasFlag(OdGsEntityNode::kNotHit));
  EXPECT_EQ(m_device->m_recordingsPlayed - played, 1);
  EXPECT_EQ(drawable->m_worldDraws, 1);
  nodeOf(nothing)->hitTest(vectorizer); // no extents, bounded: not hit
  EXPECT_TRUE(nodeOf(nothing)->hasFlag(OdGsEntityNode::kNotHit));
  // Traits that skip the entity (its attributes 0x85) leave the recording unplayed: not hit; a
  // pass where it draws again clears the mark.
  const auto attributes = drawable->m_setAttributes;
  drawable->m_setAttributes = [](OdGiDrawableTraits*) -> OdUInt32 { return 0x85; };
  node->hitTest(vectorizer);
  EXPECT_TRUE(node->hasFlag(OdGsEntityNode::kNotHit));
  EXPECT_EQ(m_device->m_recordingsPlayed - played, 1);
  drawable->m_setAttributes = attributes;
  node->hitTest(vectorizer);
  EXPECT_FALSE(node->hasFlag(OdGsEntityNode::kNotHit));
  EXPECT_EQ(m_device->m_recordingsPlayed - played, 2);

  m_device->m_queryC = false; // otherwise the entity draws itself
  // Here worldDraws rises from 1 to 2, whereas the passes above left it alone.
  node->hitTest(vectorizer);
  EXPECT_FALSE(node->hasFlag(OdGsEntityNode::kNotHit));
  EXPECT_EQ(drawable->m_worldDraws, 2);
  vectorizer.setCurrentModel(nullptr);
  vectorizer.endVectorization();
}

TEST_F(GsModelView, RecordingsOnAnErasedLayerGoWithItsNode) {
  FakeLayer& a = layer(1, 1);
  OdTestGsDrawablePtr drawable = entity({{odTestGsStub(1), kLow}});
  m_view->add(drawable.get(), &m_model);
  m_device->update();
  ASSERT_NE(nodeOf(drawable)->metafileSlot().single.get(), nullptr);

  // Portions point to their layer's node, so erasing the layer must drop each recording that uses
  // it along with the node.
  m_model.onErased(a.drawable.get(), static_cast<OdGiDrawable*>(nullptr));
  EXPECT_EQ(a.drawable->gsNode(), nullptr);
  EXPECT_FALSE(nodeOf(drawable)->metafileSlot().hasContent());
  redraw(); // nothing plays a portion of the deleted node
  // With its recording gone the entity had to draw a second time, and its line still reaches the
  // frame.
  EXPECT_EQ(drawable->m_worldDraws, 2);
  EXPECT_EQ(m_device->frame().size(), 1u);
}

TEST_F(GsModelView, ViewsTakeOnlyBaseModelsAndGiveTheirNodesBackOnErase) {
  OdStaticRxObject<OdTestGsModelBase> foreign;
  OdTestGsDrawablePtr drawable = entity({});
  // Caught by hand instead of with a throw macro, so that the error's code can be checked. The
  // refused drawable must not stay in the view's list.
  try {
    m_view->add(drawable.get(), &foreign);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotThatKindOfClass);
  }
  EXPECT_TRUE(m_view->drawables().isEmpty());

  m_view->add(drawable.get(), &m_model);
  EXPECT_EQ(m_view->cachedDrawablesCount(), 1);
  // The model keeps a list of the views that use it; the view enters with its first cached
  // drawable and must be gone again once the last is erased.
  ASSERT_EQ(m_model.views().length(), 1u);
  m_device->update();
  ASSERT_NE(nodeOf(drawable), nullptr);
  EXPECT_TRUE(m_view->erase(drawable.get()));
  EXPECT_EQ(drawable->gsNode(), nullptr); // a transient root's node goes back to the model
  EXPECT_EQ(m_model.firstNode(OdGsNode::kEntityNodeType), nullptr);
  EXPECT_EQ(m_view->cachedDrawablesCount(), 0);
  EXPECT_TRUE(m_model.views().isEmpty());
}

} // namespace
