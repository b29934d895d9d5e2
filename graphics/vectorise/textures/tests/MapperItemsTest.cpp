// Mapper items and render items: the diffuse entry laid from the material, override and key
// sameness, transforms reaching only the entries that want them, the render item's channels and
// their combined answers, and copies.
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiModule.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/textures/OdGiMapperItem.h"
#include "graphics/vectorise/traits/OdGiMaterialTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

OdGiMapperSettings settings(OdInt32 projection, OdInt32 autoTransform,
                            const OdGeMatrix3d& transform = OdGeMatrix3d()) {
  OdGiMapperSettings s;
  s.m_projection = projection;
  s.m_autoTransform = autoTransform;
  s.m_transform = transform;
  return s;
}

// A material whose channels of `flags` are on, each map with its own projection: diffuse
// planar, specular box following the object, reflection cylinder, opacity sphere, bump planar
// following a model matrix, refraction box, extra (normal) map cylinder.
OdGiMaterialTraitsData material(OdUInt32 flags) {
  OdGiMaterialTraitsData m;
  m.m_channelFlags = flags;
  m.m_diffuseMap.m_mapper = settings(1, 1);
  m.m_specularMap.m_mapper = settings(2, 2);
  m.m_reflectionMap.m_mapper = settings(3, 1);
  m.m_opacityMap.m_mapper = settings(4, 1);
  m.m_bumpMap.m_mapper = settings(1, 4);
  m.m_refractionMap.m_mapper = settings(2, 1);
  m.m_normalMap.m_mapper = settings(3, 1);
  return m;
}

constexpr OdGiMapperItem::MaterialKey kKey = 0x1234567890ULL;

class MapperItems : public ::testing::Test {
protected:
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
};

TEST_F(MapperItems, TheDiffuseEntryFollowsTheMaterial) {
  const OdGiMapperItemPtr item = OdGiMapperItem::createObject();
  // Without a diffuse map: no entry; has fallback true, the other queries false.
  item->setMapper(material(0x02), kKey);
  EXPECT_TRUE(item->mapperItemEntry().isNull());
  EXPECT_TRUE(item->hasFallbackMapper());
  EXPECT_FALSE(item->isObjectAutoTransform());
  EXPECT_FALSE(item->isModelAutoTransform());
  EXPECT_FALSE(item->acceptsObjectData());
  EXPECT_FALSE(item->acceptsInputOrigin());
  // Without entry nothing is handed on, and nothing fails.
  item->setObjectExtents(OdGeExtents3d({0, 0, 0}, {1, 1, 1}), true);
  item->setInputTransform(OdGeMatrix3d::scaling(2), false);

  // The diffuse map's mapper, laid and updated.
  item->setMapper(material(0x01), kKey);
  OdGiMapperItemEntryPtr entry = item->mapperItemEntry();
  ASSERT_FALSE(entry.isNull());
  EXPECT_EQ(entry->mapper().m_projection, 1);
  EXPECT_FALSE(item->hasFallbackMapper());
  EXPECT_TRUE(item->acceptsInputOrigin());
  const OdGePoint3d tri[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  OdGePoint2d uv[3];
  entry->mapTriangle(tri, OdGeVector3d::kZAxis, uv);
  EXPECT_NEAR(uv[2].x, 1.0, 1e-9);
  EXPECT_NEAR(uv[2].y, 1.0, 1e-9);

  // An override is the primary over the map's mapper; the entry is kept and laid again.
  const OdGiMapperSettings cylinder = settings(3, 0);
  item->setMapper(&cylinder, material(0x01), kKey);
  EXPECT_EQ(item->mapperItemEntry().get(), entry.get());
  EXPECT_EQ(entry->mapper().m_projection, 3);
  EXPECT_EQ(entry->mapper().m_autoTransform, 1); // 0 takes the fallback's code
  EXPECT_TRUE(item->hasFallbackMapper());
  EXPECT_FALSE(item->acceptsInputOrigin());

  // A null override acts as the form without one.
  item->setMapper(nullptr, material(0x01), kKey);
  EXPECT_EQ(entry->mapper().m_projection, 1);
  EXPECT_TRUE(item->isSame(nullptr, kKey));

  // The matrix forms give the object transform; losing the diffuse flag releases the entry.
  const OdGeMatrix3d shift = OdGeMatrix3d::translation({5, 0, 0});
  item->setMapper(material(0x01), shift, kKey);
  EXPECT_EQ(entry->objectTransform(), shift);
  item->setMapper(material(0x7E), kKey);
  EXPECT_TRUE(item->mapperItemEntry().isNull());
  EXPECT_EQ(entry->getReferenceCount(), 1);
}

TEST_F(MapperItems, SamenessByOverrideKeyAndMatrix) {
  const OdGiMapperSettings o = settings(2, 1, OdGeMatrix3d::scaling(2));
  const OdGeMatrix3d m = OdGeMatrix3d::translation({1, 2, 3});
  const OdGiMapperItemPtr item = OdGiMapperItem::createObject();
  item->setMapper(&o, material(0x01), m, kKey);

  OdGiMapperSettings otherTiling = o;
  otherTiling.m_uTiling = 2;
  OdGiMapperSettings otherTransform = o;
  otherTransform.m_transform = OdGeMatrix3d::scaling(2.001);
  OdGiMapperSettings nearTransform = o;
  nearTransform.m_transform(0, 3) = 1e-12;
  const OdGeMatrix3d nearM = OdGeMatrix3d::translation({1, 2, 3 + 1e-12});
  const OdGeMatrix3d farM = OdGeMatrix3d::translation({1, 2, 3.001});
  // The upper bits of the key count: a truncated pointer is no key.
  const OdGiMapperItem::MaterialKey lowBitsOnly = kKey & 0xFFFFFFFFu;

  struct Case {
    const char* what;
    bool same;
  } const cases[] = {
      {"override and key", item->isSame(&o, kKey)},
      {"equal override copy", item->isSame(&nearTransform, kKey)},
      {"all three", item->isSame(&o, kKey, m)},
      {"matrix within tolerance", item->isSame(&o, kKey, nearM)},
      {"key and matrix", item->isSame(kKey, m)},
      {"key", item->isSame(kKey)},
      {"object matrix", item->isSameObjectMatrix(m)},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(c.same) << c.what;
  const Case differ[] = {
      {"no override given", item->isSame(nullptr, kKey)},
      {"other key", item->isSame(&o, kKey + 1)},
      {"truncated key", item->isSame(lowBitsOnly)},
      {"other tiling", item->isSame(&otherTiling, kKey)},
      {"other transform", item->isSame(&otherTransform, kKey)},
      {"other matrix", item->isSame(&o, kKey, farM)},
      {"identity matrix", item->isSame(kKey, OdGeMatrix3d())},
  };
  for (const Case& c : differ)
    EXPECT_FALSE(c.same) << c.what;

  // Laid without override and matrix: only a null override matches, the matrix is the identity.
  item->setMapper(material(0x01), kKey);
  EXPECT_TRUE(item->isSame(nullptr, kKey, OdGeMatrix3d()));
  EXPECT_FALSE(item->isSame(&o, kKey));
  EXPECT_FALSE(item->isSameObjectMatrix(m));
}

TEST_F(MapperItems, TransformsReachOnlyEntriesThatWantThem) {
  const OdGeExtents3d box({2, 2, 0}, {6, 4, 8});
  const OdGeMatrix3d m = OdGeMatrix3d::translation({0, 0, 7});
  OdGiMaterialTraitsData data = material(0x01);

  // A plain mapper (auto 1): neither extents nor a model matrix change entry or object matrix.
  const OdGiMapperItemPtr item = OdGiMapperItem::createObject();
  item->setMapper(data, kKey);
  const OdGiMapperItemEntryPtr entry = item->mapperItemEntry();
  item->setObjectExtents(box, true);
  item->setObjectTransform(m, true);
  item->setModelTransform(m, true);
  EXPECT_EQ(entry->objectTransform(), OdGeMatrix3d());
  EXPECT_TRUE(item->isSameObjectMatrix(OdGeMatrix3d()));
  // It accepts an input origin; the vertex transform reaches any entry.
  EXPECT_TRUE(item->acceptsObjectData());
  item->setInputOrigin(box);
  EXPECT_EQ(entry->inputTransform(), OdGeMatrix3d::translation({-2, -2, 0}));
  item->setInputTransform(m, true);
  EXPECT_EQ(entry->inputTransform(), m);
  item->setVertexTransform(m, true);
  EXPECT_EQ(entry->vertexTransform(), m);

  // Following the object: the extents' unit-cube matrix becomes the object matrix.
  data.m_diffuseMap.m_mapper = settings(1, 2);
  item->setMapper(data, kKey);
  EXPECT_TRUE(item->isObjectAutoTransform());
  EXPECT_FALSE(item->acceptsInputOrigin());
  const OdGeMatrix3d input = entry->inputTransform();
  item->setInputOrigin(box); // refused
  item->setInputTransform(OdGeMatrix3d::scaling(3), true);
  EXPECT_EQ(entry->inputTransform(), input);
  item->setInputTransform(OdGeMatrix3d::scaling(3), false); // taken
  EXPECT_EQ(entry->inputTransform(), OdGeMatrix3d::scaling(3));
  item->setObjectExtents(box, true);
  EXPECT_EQ(entry->objectTransform() * OdGePoint3d(1, 1, 1), OdGePoint3d(6, 4, 8));
  EXPECT_TRUE(item->isSameObjectMatrix(entry->objectTransform()));
  const OdGePoint3d points[2] = {{0, 0, 0}, {1, 2, 0}};
  item->setObjectPoints(2, points, true);
  EXPECT_EQ(entry->objectTransform() * OdGePoint3d(1, 1, 1), OdGePoint3d(1, 2, 1));
  item->setModelTransform(m, true); // not a model mapper
  EXPECT_FALSE(item->isSameObjectMatrix(m));
  item->setObjectTransform(m, true);
  EXPECT_TRUE(item->isSameObjectMatrix(m));

  // Following a model matrix.
  data.m_diffuseMap.m_mapper = settings(1, 4);
  item->setMapper(data, kKey);
  item->setObjectExtents(box, true);
  EXPECT_TRUE(item->isSameObjectMatrix(OdGeMatrix3d()));
  item->setModelTransform(m, true);
  EXPECT_EQ(entry->objectTransform(), m);
  EXPECT_TRUE(item->isSameObjectMatrix(m));
}

TEST_F(MapperItems, RenderItemChannels) {
  const OdGiMapperRenderItemPtr item = OdGiMapperRenderItem::createObject();
  const auto channels = [&item]() {
    return std::vector<OdGiMapperItemEntryPtr>{
        item->specularMapperItemEntry(),   item->reflectionMapperItemEntry(),
        item->opacityMapperItemEntry(),    item->bumpMapperItemEntry(),
        item->refractionMapperItemEntry(), item->extraMapMapperItemEntry()};
  };
  // Only a diffuse map: six null channels, the base item's answers.
  const OdGiMapperSettings o = settings(3, 0);
  item->setMapper(&o, material(0x01), kKey);
  for (const OdGiMapperItemEntryPtr& channel : channels())
    EXPECT_TRUE(channel.isNull());
  ASSERT_FALSE(item->mapperItemEntry().isNull());
  EXPECT_TRUE(item->hasFallbackMapper());
  EXPECT_TRUE(item->isSame(&o, kKey));

  // Every channel, each from its own map, the override over all of them.
  item->setMapper(&o, material(0x7F), kKey);
  const std::vector<OdGiMapperItemEntryPtr> all = channels();
  const OdInt32 autos[6] = {2, 1, 1, 4, 1, 1};
  for (int i = 0; i < 6; ++i) {
    ASSERT_FALSE(all[i].isNull()) << i;
    EXPECT_EQ(all[i]->mapper().m_projection, 3) << i;
    EXPECT_EQ(all[i]->mapper().m_autoTransform, autos[i]) << i;
    EXPECT_TRUE(all[i]->hasFallbackMapper()) << i;
  }
  EXPECT_TRUE(item->hasFallbackMapper());
  // "Any" answers come from the channels: the base entry follows neither object nor model.
  EXPECT_TRUE(item->isObjectAutoTransform());
  EXPECT_TRUE(item->isModelAutoTransform());
  EXPECT_TRUE(item->acceptsObjectData());
  EXPECT_FALSE(item->acceptsInputOrigin());
  // "All": one channel without fallback makes the item's answer false.
  item->setBumpFromMaterial(material(0x10));
  EXPECT_FALSE(item->hasFallbackMapper());
  EXPECT_EQ(item->bumpMapperItemEntry().get(), all[3].get());
  EXPECT_EQ(all[3]->mapper().m_projection, 1);

  // Transforms reach only the channel entries that want them.
  const OdGeExtents3d box({2, 2, 0}, {6, 4, 8});
  const OdGeMatrix3d m = OdGeMatrix3d::translation({0, 0, 7});
  item->setObjectExtents(box, true);
  EXPECT_EQ(all[0]->objectTransform() * OdGePoint3d(1, 1, 1), OdGePoint3d(6, 4, 8));
  EXPECT_EQ(all[3]->objectTransform(), OdGeMatrix3d());
  item->setModelTransform(m, true);
  EXPECT_EQ(all[3]->objectTransform(), m);
  EXPECT_NE(all[0]->objectTransform(), m);
  item->setVertexTransform(m, true);
  for (const OdGiMapperItemEntryPtr& channel : all)
    EXPECT_EQ(channel->vertexTransform(), m);
  item->setInputTransform(OdGeMatrix3d::scaling(3), false);
  for (const OdGiMapperItemEntryPtr& channel : all)
    EXPECT_EQ(channel->inputTransform(), OdGeMatrix3d::scaling(3));

  // A channel whose flag goes is released at the next setMapper.
  item->setMapper(material(0x01 | 0x40), kKey);
  const std::vector<OdGiMapperItemEntryPtr> left = channels();
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(left[i].isNull()) << i;
  EXPECT_EQ(left[5].get(), all[5].get());
  EXPECT_FALSE(item->isSame(&o, kKey));
}

TEST_F(MapperItems, CopiesCloneTheEntries) {
  const OdGiMapperSettings o = settings(4, 2);
  const OdGeMatrix3d m = OdGeMatrix3d::translation({1, 0, 0});
  const OdGiMapperItemPtr source = OdGiMapperItem::createObject();
  source->setMapper(&o, material(0x01), m, kKey);

  const OdGiMapperItemPtr copy = OdGiMapperItem::createObject();
  copy->copyFromObject(source.get());
  EXPECT_TRUE(copy->isSame(&o, kKey, m));
  ASSERT_FALSE(copy->mapperItemEntry().isNull());
  EXPECT_NE(copy->mapperItemEntry().get(), source->mapperItemEntry().get());
  EXPECT_EQ(copy->mapperItemEntry()->mapper().m_projection, 4);
  // A copied entry is the copy's own.
  copy->setObjectExtents(OdGeExtents3d({0, 0, 0}, {2, 2, 2}), true);
  EXPECT_EQ(source->mapperItemEntry()->objectTransform(), m);
  copy->copyFromObject(copy.get());
  EXPECT_TRUE(copy->isSame(&o, kKey));
  // A source without entry leaves none.
  const OdGiMapperItemPtr empty = OdGiMapperItem::createObject();
  copy->copyFromObject(empty.get());
  EXPECT_TRUE(copy->mapperItemEntry().isNull());
  EXPECT_TRUE(copy->isSame(nullptr, 0, OdGeMatrix3d()));
  EXPECT_THROW(copy->copyFromObject(OdGiMapperItemEntry::createObject().get()), OdError);

  // Render items copy base item and channels; a plain item takes a render item's base state.
  const OdGiMapperRenderItemPtr render = OdGiMapperRenderItem::createObject();
  render->setMapper(&o, material(0x01 | 0x08), kKey);
  const OdGiMapperRenderItemPtr renderCopy = OdGiMapperRenderItem::createObject();
  renderCopy->copyFromObject(render.get());
  EXPECT_TRUE(renderCopy->isSame(&o, kKey));
  ASSERT_FALSE(renderCopy->opacityMapperItemEntry().isNull());
  EXPECT_NE(renderCopy->opacityMapperItemEntry().get(), render->opacityMapperItemEntry().get());
  EXPECT_TRUE(renderCopy->specularMapperItemEntry().isNull());
  copy->copyFromObject(render.get());
  EXPECT_TRUE(copy->isSame(&o, kKey));
  EXPECT_THROW(renderCopy->copyFromObject(source.get()), OdError);

  // Created by name through the registered classes.
  const OdGiMapperItemPtr byName =
      OdGiMapperItem::cast(odrxCreateObjectByClassName(u"OdGiMapperRenderItem").get());
  ASSERT_FALSE(OdGiMapperRenderItem::cast(byName.get()).isNull());
  byName->setMapper(material(0x01), kKey);
  EXPECT_TRUE(byName->isSame(kKey));
}

} // namespace
