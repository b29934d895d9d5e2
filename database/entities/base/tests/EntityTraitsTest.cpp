/*
 * The tests check what an entity hands to the graphics side: its traits and their order, its
 * stored graphics, its extents and the paths used for highlighting. The drawing tests open or
 * create an entity from the fixture's database, change it through setters or its implementation
 * object, draw it into an OdTestGiRecorder and then compare what the recorder kept. The
 * highlighting test replaces the recorder with a fake model that writes each path down as text.
 * Objects on the stack are lent to entities and classes by pointer, so a test takes them back
 * before it ends.
 */
#include "database/entities/base/OdDbEntity.h"

#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/base/OdDbEntityWithGrDataPE.h"
#include "database/entities/base/OdDbGsPath.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/testsupport/OdTestGsModel.h"
#include "runtime/objects/RxClass.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A graphics model that keeps the paths it is asked to highlight, node by node from the
// innermost: "<handle or t>:<marker>".
class RecordingModel : public OdTestGsModelBase {
public:
  // Follows parent() from the innermost node outwards, so entry 0 of a recorded path is the
  // drawable itself. An entity with handle 2A and marker 7 becomes "2A:7"; a transient drawable
  // without an id becomes "t:0" when its marker is 0.
  void highlight(const OdGiPathNode& path, bool highlightOn, const OdGsView* view) override {
    std::vector<std::string> nodes;
    for (const OdGiPathNode* node = &path; node; node = node->parent()) {
      std::string text = node->transientDrawable() ? "t" : "";
      if (node->persistentDrawableId())
        text += OdDbObjectId(node->persistentDrawableId()).getHandle().toHexString().ansiChars();
      text += ":" + std::to_string(node->selectionMarker());
      nodes.push_back(text);
    }
    // The three lists grow together: entry i of each describes the same call.
    m_calls.push_back(nodes);
    m_on.push_back(highlightOn);
    m_views.push_back(view);
  }
  std::vector<std::vector<std::string>> m_calls;
  std::vector<bool> m_on;
  std::vector<const OdGsView*> m_views;
};

// A graphics node reduced to the one thing the highlighting test needs, the way from an entity to
// its model.
class ModelNode : public OdGsCache {
public:
  // Keeps a plain pointer, so the model has to outlive the node.
  explicit ModelNode(OdGsModel* model) : m_pModel(model) {}
  OdSmartPtr<OdGiDrawable> underlyingDrawable() const override { return nullptr; }
  void setDrawableNull() override {}
  OdGsModel* model() const override { return m_pModel; }
  OdGsModel* m_pModel;
};

// Draws the stored graphics as a polyline of its byte count; remembers the entity it was given.
class StoredGraphicsDrawer : public OdDbEntityWithGrDataPE {
public:
  // The byte count becomes the x of the second point, which lets a test read the size back from
  // the extents. The false returned here comes back as the recorder's draw answer.
  bool draw(const OdDbEntity* entity, OdGiWorldDraw* worldDraw) const override {
    m_pLast = entity;
    OdUInt32 size = 0;
    OdDbEntityImpl::getImpl(entity)->graphicsData(size);
    const OdGePoint3d points[] = {{0, 0, 0}, {double(size), 1, 0}};
    worldDraw->geometry().polyline(2, points);
    return false;
  }
  // Mutable because draw() is const; the test only compares the address.
  mutable const OdDbEntity* m_pLast = nullptr;
};

// Gives the same text as RecordingModel writes for an id, so expected and recorded nodes can be
// compared as strings.
std::string hex(const OdDbObjectId& id) {
  return id.getHandle().toHexString().ansiChars();
}

class EntityTraitsTest : public ::testing::Test {
protected:
  // Members are built in declaration order and destroyed in reverse, so the scope is there before
  // the drawing and outlasts it.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  // Yields a changeable implementation from a const entity, so tests can set fields directly.
  static OdTestEntityImpl* impl(const OdTestEntity* entity) { return entity->testImpl(); }
};

TEST_F(EntityTraitsTest, TraitsComeInTheirOrderWithTheEntityValues) {
  drawing.setNamedPlotStyles(true);
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  entity->setColorIndex(3);
  entity->setLineWeight(OdDb::kLnWt050);
  entity->setLinetypeScale(2.0);
  entity->setTransparency(OdCmPackedTransparency(0x02000010));
  entity->setPlotStyleByName(u"Thick");
  // With only bit 0 set, the exchange checked below turns 0x1 into 0x2, which a plain copy would
  // not give.
  entity->setOptionB(false); // shadow bit 0
  impl(entity)->m_thickness = 3.0;

  OdTestGiRecorder recorder(drawing.database);
  recorder.draw(entity);
  const OdTestSubEntityTraits& traits = recorder.traits();
  // Comparing the whole list catches an extra, a missing and a moved call alike. "mapper" is
  // expected even though the entity has none; the value passed is then empty.
  EXPECT_EQ(traits.m_calls,
            (std::vector<std::string>{"layer", "trueColor", "lineType", "material", "mapper",
                                      "shadowFlags", "lineWeight", "lineTypeScale", "thickness",
                                      "transparency", "plotStyleName"}));
  // Layer, linetype and material were not set above, so these are the values an entity has after
  // being added to the drawing.
  EXPECT_EQ(traits.m_layer, drawing.layerZeroId.stub());
  EXPECT_EQ(traits.m_linetype, drawing.byLayerId.stub());
  EXPECT_EQ(traits.m_material, drawing.database->getMaterialByLayerId().stub());
  // The low byte is the colour index 3 set above.
  EXPECT_EQ(traits.m_trueColor, 0xC3000003u);
  EXPECT_FALSE(traits.m_mapper.has_value());
  // The two shadow bits arrive exchanged.
  EXPECT_EQ(traits.m_shadowFlags, 0x2);
  EXPECT_EQ(traits.m_lineWeight, 50);
  EXPECT_EQ(traits.m_linetypeScale, 2.0);
  EXPECT_EQ(traits.m_thickness, 3.0);
  EXPECT_EQ(traits.m_transparency, 0x02000010u);
  EXPECT_EQ(traits.m_plotStyleNameType, OdDb::kPlotStyleNameById);
  EXPECT_EQ(traits.m_plotStyleNameId, impl(entity)->m_plotStyleNameId.stub());
  EXPECT_EQ(recorder.m_attributeFlags, 0x01u);
}

TEST_F(EntityTraitsTest, OptionalTraitsOnlyWhenAskedFor) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  entity->setPlotStyleName(OdDb::kPlotStyleNameByBlock);
  struct Row {
    OdUInt32 auxMode;
    bool material;
    bool plotStyle;
  };
  // Material, mapper and shadow flags come and go together with mode 2, the plot style with mode
  // 1, and mode 0 asks for neither group.
  for (const Row& row : {Row{0, false, false}, Row{1, false, true}, Row{2, true, false}}) {
    SCOPED_TRACE(row.auxMode);
    // A new recorder for each row keeps the calls of one mode out of the next.
    OdTestGiRecorder recorder(drawing.database);
    recorder.traits().m_auxMode = row.auxMode;
    recorder.draw(entity);
    const std::vector<std::string>& calls = recorder.traits().m_calls;
    const auto has = [&](const char* name) {
      return std::find(calls.begin(), calls.end(), name) != calls.end();
    };
    EXPECT_EQ(has("material"), row.material);
    EXPECT_EQ(has("mapper"), row.material);
    EXPECT_EQ(has("shadowFlags"), row.material);
    EXPECT_EQ(has("plotStyleName"), row.plotStyle);
    if (row.plotStyle) {
      // A style by block names no style object, so the id stays null.
      EXPECT_EQ(recorder.traits().m_plotStyleNameId, nullptr);
    }
  }
}

TEST_F(EntityTraitsTest, InvisibleEntityAnswersItsFlagAndLooseEntityHasNoLayer) {
  const OdTestEntityPtr loose = drawing.newEntity();
  loose->setVisibility(OdDb::kInvisible);
  OdTestGiRecorder recorder;
  recorder.draw(loose);
  // 0x11 is the 0x01 of a visible entity plus 0x10 for being invisible.
  EXPECT_EQ(recorder.m_attributeFlags, 0x11u);
  EXPECT_EQ(recorder.traits().m_layer, nullptr);
  EXPECT_EQ(recorder.traits().m_linetype, nullptr);
}

TEST_F(EntityTraitsTest, StoredGraphicsAreDrawnThroughTheClassExtension) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  impl(entity)->resizeGraphicsData(4);
  OdTestGiRecorder recorder(drawing.database);
  recorder.draw(entity);
  // Without an extension the stored bytes produce no primitives, the draw answers true and the
  // extents stay null.
  EXPECT_TRUE(recorder.m_drawAnswer);
  EXPECT_TRUE(recorder.primitives().empty());
  OdGeExtents3d extents;
  EXPECT_EQ(entity->getGeomExtents(extents), eNullExtents);

  OdStaticRxObject<StoredGraphicsDrawer> drawer;
  // The extension is attached to the class, not to this entity, so it affects all OdTestEntity
  // objects until it is detached.
  OdTestEntity::classDescriptor()->attachExtension(OdDbEntityWithGrDataPE::classDescriptor(),
                                                   &drawer);
  OdTestGiRecorder second(drawing.database);
  second.draw(entity);
  EXPECT_FALSE(second.m_drawAnswer);
  EXPECT_EQ(drawer.m_pLast, entity.get());
  EXPECT_EQ(second.primitives(), std::vector<std::string>{"polyline(2)"});
  EXPECT_EQ(entity->getGeomExtents(extents), eOk);
  // Four stored bytes put the second point at (4, 1, 0).
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(4, 1, 0));
  // Has to run before the drawer leaves the scope, since the class holds its address.
  OdTestEntity::classDescriptor()->detachExtension(OdDbEntityWithGrDataPE::classDescriptor());
}

TEST_F(EntityTraitsTest, ExtentsOfWhatTheEntityDraws) {
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  impl(entity)->m_points.append(OdGePoint3d(1, 2, 3));
  impl(entity)->m_points.append(OdGePoint3d(-1, 5, 0));
  OdGeExtents3d extents;
  EXPECT_EQ(entity->getGeomExtents(extents), eOk);
  // Each coordinate is taken on its own: from (1, 2, 3) and (-1, 5, 0) the corners are (-1, 2, 0)
  // and (1, 5, 3), neither of them a drawn point.
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(-1, 2, 0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(1, 5, 3));

  // forwardWorldDraw draws the entity as its own world draw does.
  OdTestGiRecorder recorder(drawing.database);
  entity->forwardWorldDraw(&recorder.worldDraw());
  EXPECT_EQ(recorder.primitives(), std::vector<std::string>{"polyline(2)"});
}

TEST_F(EntityTraitsTest, PathFromIdsLeadsFromTheOwnerToTheLastId) {
  OdDbGsPath path;
  // An empty list has no last id for the path to end at.
  EXPECT_EQ(odTestCodeOf([&] { path.setFromIds(OdDbObjectIdArray(), 5); }), eInvalidInput);
  const OdDbObjectId id = drawing.addEntity();
  OdDbObjectIdArray ids;
  ids.append(id);
  path.setFromIds(ids, 7);
  // The head is the innermost node and alone carries the marker. Its parent, model space, was not
  // in the list; it comes from the owner of the first id.
  const OdGiPathNode* node = path.head();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->persistentDrawableId(), id.stub());
  EXPECT_EQ(node->selectionMarker(), 7);
  node = node->parent();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->persistentDrawableId(), drawing.modelSpaceId.stub());
  EXPECT_EQ(node->selectionMarker(), 0);
  EXPECT_EQ(node->parent(), nullptr);

  const OdDbObjectId inner = drawing.addEntity();
  ids.append(inner);
  // Setting the path again replaces the old nodes: the first entity held marker 7 as the head and
  // now holds 0 as a parent.
  path.setFromIds(ids, 9);
  EXPECT_EQ(path.head()->persistentDrawableId(), inner.stub());
  EXPECT_EQ(path.head()->parent()->persistentDrawableId(), id.stub());
  EXPECT_EQ(path.head()->parent()->selectionMarker(), 0);
  path.clear();
  EXPECT_TRUE(path.isEmpty());
}

TEST_F(EntityTraitsTest, HighlightHandsThePathToTheGraphicsModel) {
  OdStaticRxObject<RecordingModel> model;
  OdStaticRxObject<ModelNode> node(&model);
  const OdTestEntityPtr entity = drawing.open(drawing.addEntity());
  // Without a node nothing happens.
  entity->highlight();
  EXPECT_TRUE(model.m_calls.empty());

  // From here the entity reaches the model through its node.
  entity->setGsNode(&node);
  entity->highlight();
  entity->highlight(false);
  ASSERT_EQ(model.m_calls.size(), 2u);
  EXPECT_EQ(model.m_calls[0], (std::vector<std::string>{hex(entity->objectId()) + ":0",
                                                        hex(drawing.modelSpaceId) + ":0"}));
  EXPECT_EQ(model.m_on, (std::vector<bool>{true, false}));
  EXPECT_EQ(model.m_views, (std::vector<const OdGsView*>{nullptr, nullptr})); // every view

  // A part: the default entity has no markers for it, so the path gets marker 0.
  OdDbObjectIdArray ids;
  ids.append(entity->objectId());
  const OdDbSubentityPath part(ids, OdDb::kEdgeSubentType, 1);
  entity->highlight(true, &part);
  ASSERT_EQ(model.m_calls.size(), 3u);
  EXPECT_EQ(model.m_calls[2][0], hex(entity->objectId()) + ":0");
  // The node lives on the stack, so the entity must let go of it.
  entity->setGsNode(nullptr);

  // A transient entity is its own node.
  const OdTestEntityPtr loose = drawing.newEntity();
  loose->setGsNode(&node);
  loose->highlight();
  ASSERT_EQ(model.m_calls.size(), 4u);
  EXPECT_EQ(model.m_calls[3][0], "t:0");
  loose->setGsNode(nullptr);
}

} // namespace
