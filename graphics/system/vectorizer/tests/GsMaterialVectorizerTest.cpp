/*
 * Checks when a material vectorizer makes, processes and caches material items, and how it lays
 * its mappers. A module puts a recording vectorizer behind the device's view, so its hooks append
 * to plain vectors that the tests read afterwards. Some tests draw squares through a device
 * update; others call the material hook directly with nodes from a model's material cache. Options
 * and view mode are set before the draw or hook call they should affect. The records pile up over
 * a whole test, so a later check must either count the earlier entries or clear them first.
 */
#include "graphics/system/vectorizer/OdGsBaseMaterialVectorizer.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/nodes/OdGsMaterialNode.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/system/view/OdGsBaseMaterialView.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// A material vectorizer that makes material items through their class and notes what the
// shading hooks are given.
class RecordingMaterialVectorizer : public OdGsBaseMaterialViewPC {
public:
  // Noting the id before the item is made gives one entry per creation, so the vector's length
  // counts the items made. The default item shows up as a null id.
  OdGiMaterialItemPtr createMaterialItem(OdGiMaterialItem*, const OdGiMapper&,
                                         OdDbStub* materialId) override {
    m_created.push_back(materialId);
    return OdGiMaterialItem::createObject();
  }
  // The material ids of the items processed (items live only while current).
  void processMaterialItem(OdGiMaterialItem* item, OdDbStub* materialId) override {
    // A null item is recorded as a null id, so finding a material's id here proves that an item
    // came with it.
    m_processed.push_back(item ? materialId : nullptr);
  }
  void delayedEntriesDone(const OdGiDrawable* drawable) override {
    m_done.push_back(drawable);
    // The smart pointer keeps the entry alive while the reference to its transform is used below.
    // The corners are computed inside the hook, so the record holds the mapper as it was when this
    // drawable finished.
    const OdGiMapperItemEntryPtr entry = getMapperItem(false)->mapperItemEntry();
    const OdGeMatrix3d& object = entry->objectTransform();
    m_mapperExtents.emplace_back(object * OdGePoint3d(0, 0, 0), object * OdGePoint3d(1, 1, 1));
  }
  std::vector<OdDbStub*> m_created;
  std::vector<OdDbStub*> m_processed;
  std::vector<const OdGiDrawable*> m_done;
  // The unit cube's corners under the mapper's object transform: the extents it was given.
  std::vector<OdGeExtents3d> m_mapperExtents;
};
using MaterialView = OdGsBaseVectorizeViewJoinMT<RecordingMaterialVectorizer>;

// Verified at compile time: the joined view type must serve both as a view and as a material
// vectorizer, since callers reach one side from the other.
static_assert(std::is_base_of_v<OdGsViewImpl, OdGsBaseMaterialViewMT> &&
              std::is_base_of_v<OdGsBaseMaterialVectorizer, OdGsBaseMaterialViewMT>);

// Replacing the view object here is what makes createView return a view that the fixture can cast
// to the recording vectorizer.
class MaterialModule : public OdTestGsModule {
protected:
  OdSmartPtr<OdGsViewImpl> newViewObject() override {
    return OdRxObjectImpl<MaterialView, OdGsViewImpl>::createObject();
  }
};

// A drawable with the material that draws a square of side 4 from (2, 2); then it asks the
// vectorizer for the prepared mapper, as a shading device does for what it draws.
OdTestDrawablePtr materialSquare(OdDbStub* material, const OdGiMapper* mapper) {
  OdTestDrawablePtr drawable = odTestNewDrawable();
  // The lambda keeps both pointers as they are, so the mapper passed in must outlive every draw of
  // this drawable.
  drawable->m_setAttributes = [material, mapper](OdGiDrawableTraits* traits) -> OdUInt32 {
    if (auto* entity = dynamic_cast<OdGiSubEntityTraits*>(traits)) {
      entity->setMaterial(material);
      entity->setMapper(mapper);
    }
    return 0;
  };
  drawable->m_worldDraw = [](OdGiWorldDraw* draw) {
    // The fifth point repeats the first to close the outline. All points have z = 0, so the
    // measured extents are flat, a case the delayed mapper test depends on.
    const OdGePoint3d points[5] = {{2, 2, 0}, {6, 2, 0}, {6, 6, 0}, {2, 6, 0}, {2, 2, 0}};
    draw->geometry().polyline(5, points);
    if (auto* vectorizer = dynamic_cast<RecordingMaterialVectorizer*>(draw))
      vectorizer->getMapperItem(true);
    return true;
  };
  return drawable;
}

class GsMaterialVectorizer : public OdTestGsFixture {
protected:
  // The device is made from the module inside the initializer list, which works because the module
  // is declared, and so initialized, before it.
  GsMaterialVectorizer()
      : m_materialModule(OdRxObjectImpl<MaterialModule>::createObject()),
        m_materialDevice(dynamic_cast<OdTestGsDevice*>(m_materialModule->createDevice().get())) {
    m_materialDevice->setUserGiContext(&m_context);
    m_materialDevice->onSize(OdGsDeviceRect{0, 100, 100, 0});
    OdGsViewImplPtr view = OdGsViewImpl::cast(m_materialDevice->createView().get());
    m_materialDevice->addView(view.get());
    view->setViewport(OdGsDeviceRect{0, 100, 100, 0});
    // The 10 by 10 field centred on (5, 5) shows world 0 to 10 on a device 100 pixels wide, so the
    // square from 2 to 6 lies wholly in view.
    view->setView(OdGePoint3d(5, 5, 10), OdGePoint3d(5, 5, 0), OdGeVector3d(0, 1, 0), 10, 10);
    m_view = view;
  }
  // Teardown runs from the inside out: the view drops its drawables, then the view is released,
  // and the device last.
  ~GsMaterialVectorizer() override {
    m_view->eraseAll();
    m_view.release();
    m_materialDevice.release();
  }
  // A cast to a reference throws when the view is of another class, so a wrongly built fixture
  // fails at once instead of yielding a null pointer.
  RecordingMaterialVectorizer& vectorizer() const {
    return dynamic_cast<RecordingMaterialVectorizer&>(*m_view);
  }
  // Replaces the view's contents and redraws. The view is invalidated so that the update also
  // repeats drawables whose mode or options alone changed. The recorded vectors are not cleared.
  void draw(const std::vector<OdTestDrawablePtr>& drawables) {
    m_view->eraseAll();
    for (const OdTestDrawablePtr& drawable : drawables)
      m_view->add(drawable.get(), nullptr);
    m_view->invalidate();
    m_materialDevice->update();
  }

  OdStaticRxObject<OdTestGiContext> m_context;
  OdSmartPtr<MaterialModule> m_materialModule;
  OdTestGsDevicePtr m_materialDevice;
  OdGsViewImplPtr m_view;
};

TEST_F(GsMaterialVectorizer, MaterialItemsOnlyInShadedModesOncePerMaterial) {
  vectorizer().setMaterialOptions(OdGsBaseMaterialVectorizer::kMaterialItems);
  const OdTestDrawablePtr first = materialSquare(odTestGsStub(7), nullptr);
  const OdTestDrawablePtr second = materialSquare(odTestGsStub(7), nullptr);
  // 2D, wireframe and hidden line: no item.
  for (const OdInt32 mode : {0, 1, 2}) {
    m_view->setMode(mode);
    draw({first, second});
    EXPECT_TRUE(vectorizer().m_created.empty()) << mode;
    EXPECT_EQ(vectorizer().currentMaterialItem(), nullptr) << mode;
  }
  // Shaded: one item for two drawables of the same material.
  m_view->setMode(4);
  draw({first, second});
  // Nothing was recorded in the earlier modes, so the whole vector must be this single entry,
  // although two drawables used the material.
  EXPECT_EQ(vectorizer().m_created, std::vector<OdDbStub*>{odTestGsStub(7)});
  // Guards the call to front, which is undefined on an empty vector. How often the item is
  // processed is left open.
  ASSERT_FALSE(vectorizer().m_processed.empty());
  EXPECT_EQ(vectorizer().m_processed.front(), odTestGsStub(7));
}

TEST_F(GsMaterialVectorizer, OptionsZeroDoNothingAndRenderMappersAreMadeAgain) {
  RecordingMaterialVectorizer& v = vectorizer();
  m_view->setMode(4);
  // No options have been set yet, so this draw runs in a shaded mode with the vectorizer's initial
  // options.
  draw({materialSquare(odTestGsStub(7), nullptr)});
  EXPECT_TRUE(v.m_created.empty());
  EXPECT_TRUE(v.getMapperItem(false).isNull());
  EXPECT_FALSE(v.isMaterialInUse());

  v.setMaterialOptions(OdGsBaseMaterialVectorizer::kMapping);
  // Holding the plain item keeps its address from being reused, so the later comparison of
  // pointers really tells two items apart.
  const OdGiMapperItemPtr plain = v.getMapperItem(false);
  ASSERT_FALSE(plain.isNull());
  EXPECT_EQ(OdGiMapperRenderItem::cast(plain.get()).get(), nullptr);
  v.setMaterialOptions(OdGsBaseMaterialVectorizer::kMapping |
                       OdGsBaseMaterialVectorizer::kRenderMappers);
  const OdGiMapperItemPtr render = v.getMapperItem(false);
  ASSERT_FALSE(render.isNull());
  EXPECT_NE(render.get(), plain.get());
  EXPECT_NE(OdGiMapperRenderItem::cast(render.get()).get(), nullptr);
}

TEST_F(GsMaterialVectorizer, ADelayedMapperTakesTheExtentsMeasuredAfterTheDraw) {
  RecordingMaterialVectorizer& v = vectorizer();
  v.setMaterialOptions(OdGsBaseMaterialVectorizer::kMapping |
                       OdGsBaseMaterialVectorizer::kDelayMapping);
  m_view->setMode(4);
  OdGiMapper objectMapper;
  objectMapper.m_autoTransform = 2; // follows the object's extents
  const OdTestDrawablePtr drawable = materialSquare(odTestGsStub(7), &objectMapper);
  draw({drawable});
  // The hook fills both vectors together, so one entry here also makes front of the extents vector
  // valid.
  ASSERT_EQ(v.m_done.size(), 1u);
  EXPECT_EQ(v.m_done.front(), drawable.get());
  const OdGeExtents3d& extents = v.m_mapperExtents.front();
  // The square spans 2 to 6, so the transform moves the origin to (2, 2, 0) and scales x and y by
  // 4: the corner (1, 1, 1) lands on (2 + 4, 2 + 4, 0 + 1).
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(2, 2, 0)));
  // Zero height keeps the unit scale in z.
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(6, 6, 1)));
  // An item is matched by object mapper and material together; the key is the material id's
  // pointer value. With the same key but no mapper, the match must fail.
  const auto key = reinterpret_cast<OdGiMapperItem::MaterialKey>(odTestGsStub(7));
  EXPECT_TRUE(v.getMapperItem(false)->isSame(&objectMapper, key));
  EXPECT_FALSE(v.getMapperItem(false)->isSame(nullptr, key));

  // In 2D nothing is delayed.
  v.m_done.clear();
  m_view->setMode(0);
  draw({drawable});
  EXPECT_TRUE(v.m_done.empty());
}

TEST_F(GsMaterialVectorizer, AMaterialsItemIsCachedInItsNodeForTheModule) {
  OdStaticRxObject<OdGsBaseModel> model;
  model.setOpenDrawableFn(&odTestGsOpen);
  OdTestGsDrawablePtr material = odTestNewGsDrawable(odTestGsStub(30));
  // The model opens drawables by id through this table, so the material must be entered before
  // setCurrent asks for its node.
  odTestGsOpenable()[material->id()] = material.get();
  RecordingMaterialVectorizer& v = vectorizer();
  v.setMaterialOptions(OdGsBaseMaterialVectorizer::kMaterialItems);
  m_view->setMode(4);
  model.materialCache().setCurrent(v, material->id());
  OdGsMaterialNode* node = model.materialCache().current();
  ASSERT_NE(node, nullptr);

  v.materialHook(nullptr, node); // the id comes from the node
  EXPECT_EQ(v.m_created, std::vector<OdDbStub*>{odTestGsStub(30)});
  ASSERT_NE(v.currentMaterialItem(), nullptr);
  // The current item must be the very object stored on the node, which is how a later hook call
  // finds it without making another.
  EXPECT_EQ(node->deviceDataOf(v).get(), v.currentMaterialItem());
  v.materialHook(nullptr, nullptr); // no material: the default item, made once
  v.materialHook(nullptr, nullptr);
  // Two calls without a material add just one null entry, so the default item was kept between
  // them.
  EXPECT_EQ(v.m_created, (std::vector<OdDbStub*>{odTestGsStub(30), nullptr}));
  v.materialHook(nullptr, node); // the node's item again
  EXPECT_EQ(v.m_created.size(), 2u);
  ASSERT_NE(v.currentMaterialItem(), nullptr);
  EXPECT_EQ(node->deviceDataOf(v).get(), v.currentMaterialItem());
  EXPECT_EQ(v.m_processed.back(), odTestGsStub(30));

  // The nodes go while the material is still held and listed. The table outlives the test, so it
  // is emptied to keep this id out of the next one.
  model.deleteAllNodes();
  odTestGsOpenable().clear();
}

// A render mapper item is laid from the material node's traits: the diffuse map's mapper under
// the traits' override, and an entry for each further map the material's channel flags name.
TEST_F(GsMaterialVectorizer, RenderMappersTakeEveryMappedChannelOfTheMaterial) {
  OdStaticRxObject<OdGsBaseModel> model;
  model.setOpenDrawableFn(&odTestGsOpen);
  const auto materialWith = [](OdDbStub* id, OdInt32 projection) {
    OdTestGsDrawablePtr material = odTestNewGsDrawable(id);
    material->m_setAttributes = [projection](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* taker = dynamic_cast<OdGiMaterialTraitsTaker*>(traits)) {
        OdGiMaterialTraitsData data;
        // Two channels are flagged and two maps filled. The opacity map gets neither, which is why
        // its entry is expected to be null further down.
        data.m_channelFlags = 0x01 | 0x02;
        data.m_diffuseMap.m_mapper.m_projection = projection;
        // This projection differs from both diffuse values used, 3 and 2, so swapped entries would
        // show in the checks.
        data.m_specularMap.m_mapper.m_projection = 4;
        taker->setMaterialTraitsData(data);
      }
      return 0;
    };
    odTestGsOpenable()[id] = material.get();
    return material;
  };
  const OdTestGsDrawablePtr first = materialWith(odTestGsStub(31), 3);
  const OdTestGsDrawablePtr second = materialWith(odTestGsStub(32), 2);
  RecordingMaterialVectorizer& v = vectorizer();
  v.setMaterialOptions(OdGsBaseMaterialVectorizer::kMapping |
                       OdGsBaseMaterialVectorizer::kRenderMappers);
  m_view->setMode(4);

  model.materialCache().setCurrent(v, first->id());
  v.materialHook(nullptr, model.materialCache().current());
  // The item and its diffuse entry are held across the change of material, so the checks at the
  // end look at the same objects.
  const OdGiMapperRenderItemPtr item = OdGiMapperRenderItem::cast(v.getMapperItem(false).get());
  ASSERT_FALSE(item.isNull());
  const OdGiMapperItemEntryPtr diffuse = item->mapperItemEntry();
  ASSERT_FALSE(diffuse.isNull());
  EXPECT_EQ(diffuse->mapper().m_projection, 3);
  ASSERT_FALSE(item->specularMapperItemEntry().isNull());
  EXPECT_EQ(item->specularMapperItemEntry()->mapper().m_projection, 4);
  EXPECT_TRUE(item->opacityMapperItemEntry().isNull());
  EXPECT_TRUE(item->isSame(nullptr, reinterpret_cast<OdGiMapperItem::MaterialKey>(first->id())));

  // Another material lays the same item again.
  model.materialCache().setCurrent(v, second->id());
  v.materialHook(nullptr, model.materialCache().current());
  // The same entry address with its projection changed from 3 to 2 shows that the entry was
  // refilled in place, not replaced.
  EXPECT_EQ(item->mapperItemEntry().get(), diffuse.get());
  EXPECT_EQ(diffuse->mapper().m_projection, 2);
  EXPECT_TRUE(item->isSame(nullptr, reinterpret_cast<OdGiMapperItem::MaterialKey>(second->id())));

  model.deleteAllNodes();
  odTestGsOpenable().clear();
}

} // namespace
