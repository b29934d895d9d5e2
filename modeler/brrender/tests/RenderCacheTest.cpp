/*
 * Tests the stored form of tessellated faces and what is drawn from it. Elements keep visibility
 * flags and indices in packed stores whose width follows the data, and the tests compare both the
 * raw bytes and the values read back. Triangle removal and normal computation are checked on small
 * hand-built elements. Parameter keys decide whether a cache may be reused, and cached elements
 * are replayed into a recorder that captures primitives, pushed transforms and trait changes. The
 * last tests go from the silhouette predicate for two normals to a whole renderer on a cylinder,
 * with caching off, on and interrupted.
 */
#include "modeler/brrender/OdBrepRendererImpl.h"
#include "modeler/brrender/wrRenderCache.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "graphics/vectorise/testsupport/OdTestGiDrawRecorder.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

OdArray<OdUInt8> bytesOf(std::initializer_list<int> values) {
  OdArray<OdUInt8> out;
  for (const int v : values)
    out.append(OdUInt8(v));
  return out;
}

// Widens the bytes to int so that the result compares directly with the int vectors in the case
// tables.
std::vector<int> listOf(const OdArray<OdUInt8>& values) {
  return std::vector<int>(values.begin(), values.end());
}

TEST(RenderCache, VisibilityPacking) {
  struct Case {
    std::initializer_list<int> values;
    wrVisibilityStore::Width width;
    std::vector<int> bytes;
  };
  // Values fill each byte from its lowest bits up, and a single 2 forces two bits for the whole
  // list. For {1, 0, 0, 1, 2} the first byte is 1 + (1 << 6) = 0b01000001, and the fifth value
  // starts a second byte as 0b10. Without a 2, eight flags share a byte, so the ninth flag of the
  // third case lands in bit 0 of byte 1.
  const Case cases[] = {
      {{1, 0, 0, 1, 2}, wrVisibilityStore::kTwoBits, {0b01000001, 0b10}},
      {{1, 0, 1}, wrVisibilityStore::kOneBit, {0b101}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 1}, wrVisibilityStore::kOneBit, {0, 1}},
      {{1, 1, 1, 1, 1, 1, 1, 2}, wrVisibilityStore::kTwoBits, {0b01010101, 0b10010101}},
  };
  for (const Case& c : cases) {
    wrRenderCacheElement element;
    const OdArray<OdUInt8> values = bytesOf(c.values);
    element.packVisibility(values);
    EXPECT_EQ(element.edgeVisibility.width(), c.width);
    EXPECT_EQ(listOf(element.edgeVisibility.bytes()), c.bytes);
    for (OdUInt32 i = 0; i < values.length(); ++i)
      EXPECT_EQ(element.visibilityAt(i), values[i]);
    OdArray<OdUInt8> unpacked;
    element.unpackVisibility(unpacked);
    // Unpacking may return more entries than were packed, because the last byte can have unused
    // slots. Five two-bit values take two bytes, which have room for eight. Surplus entries must
    // read 0.
    ASSERT_GE(unpacked.length(), values.length());
    for (OdUInt32 i = 0; i < unpacked.length(); ++i)
      EXPECT_EQ(unpacked[i], i < values.length() ? values[i] : 0);
  }
  wrRenderCacheElement unset;
  // An element that never had visibility packed answers 0 for an index instead of throwing.
  EXPECT_EQ(unset.visibilityAt(100), 0);
  wrRenderCacheElement small;
  small.packVisibility(bytesOf({1, 0, 1}));
  // Three one-bit flags occupy one byte with slots 0 to 7, so 8 is the first index past the stored
  // data.
  EXPECT_THROW(small.visibilityAt(8), OdError);
}

TEST(RenderCache, IndexWidthsFollowTheCount) {
  struct Case {
    OdUInt32 count;
    wrIndexStore::Width width;
  };
  // The width changes one step before the type's maximum: a count of 255 already takes 16 bits and
  // 65535 already takes 32.
  for (const Case& c :
       {Case{0, wrIndexStore::k8}, Case{254, wrIndexStore::k8}, Case{255, wrIndexStore::k16},
        Case{65534, wrIndexStore::k16}, Case{65535, wrIndexStore::k32}}) {
    SCOPED_TRACE(c.count);
    wrIndexStore store;
    store.reset(c.count, 3);
    EXPECT_EQ(store.width(), c.width);
    EXPECT_EQ(store.size(), 3u);
    // The count itself must be storable, not just count - 1, because neighbour entries are 1-based
    // and use 0 for no neighbour.
    const OdUInt32 largest = c.count == 0 ? 0 : c.count;
    store.set(2, largest);
    EXPECT_EQ(store.at(2), largest);
    EXPECT_EQ(store.at(0), 0u);
  }
  // setIndices writes only a list of the store's length.
  wrRenderCacheElement element;
  element.indices.reset(3, 3);
  OdArray<OdInt32> list;
  list.append(1);
  list.append(2);
  // Two values for a store of three are ignored as a whole, so entry 1 stays 0 instead of becoming
  // 2.
  element.setIndices(list);
  EXPECT_EQ(element.indices.at(1), 0u);
  list.append(0);
  element.setIndices(list);
  EXPECT_EQ(element.indices.at(1), 2u);
}

// An element of n triangles whose neighbour entries are given.
wrRenderCacheElement elementWith(OdUInt32 n, const std::vector<OdUInt32>& neighbours) {
  wrRenderCacheElement element;
  element.indices.reset(3 * n, 3 * n);
  element.neighbours.reset(3 * n, 3 * n);
  // Each triangle gets three vertices of its own, and index i holds the value i. After a removal,
  // a surviving index value therefore tells which original corner it came from. Neighbour entries
  // not given become 0, meaning none.
  for (OdUInt32 i = 0; i < 3 * n; ++i) {
    element.indices.set(i, i);
    element.neighbours.set(i, i < neighbours.size() ? neighbours[i] : 0);
    element.vertices.append(OdGePoint3d(double(i), double(i * i % 7), 0.0));
  }
  // The z of each normal is the triangle's original number plus one, so a normal can be traced
  // back after triangles have moved.
  for (OdUInt32 t = 0; t < n; ++t)
    element.faceNormals.append(OdGeVector3d(0.0, 0.0, double(t + 1)));
  return element;
}

TEST(RenderCache, RemovingTrianglesRenumbersTheirNeighbours) {
  // Eight triangles; triangle 0 names 3, 6 and 7 (1-based).
  wrRenderCacheElement element = elementWith(8, {3, 6, 7});
  // Visibility has one entry per triangle edge, three per triangle, and is passed unpacked next to
  // the element. Removal shortens it in step with the indices, here from 24 to 18.
  OdArray<OdUInt8> visibility;
  visibility.resize(24, 1);
  OdArray<OdUInt32> removed;
  // Removed triangles are named 0-based, unlike the neighbour entries: 2 and 5 here are the
  // neighbours 3 and 6 above.
  removed.append(2);
  removed.append(5);
  element.removeTriangles(removed, visibility, true);
  EXPECT_EQ(element.triangleCount(), 6u);
  EXPECT_EQ(visibility.length(), 18u);
  EXPECT_EQ(element.neighbours.size(), 18u);
  EXPECT_EQ(element.neighbours.at(0), 0u); // triangle 3 was removed
  EXPECT_EQ(element.neighbours.at(1), 0u); // triangle 6 was removed
  EXPECT_EQ(element.neighbours.at(2), 5u); // triangle 7 moved down by two
  // The normals of the removed triangles went with them.
  ASSERT_EQ(element.faceNormals.length(), 6u);
  // Old triangle 3 has moved into slot 2, bringing its normal of z = 3 + 1 and its first index 3 *
  // 3 = 9. The index value is unchanged because removal does not renumber vertices.
  EXPECT_EQ(element.faceNormals[2].z, 4.0);
  EXPECT_EQ(element.indices.at(6), 9u);

  // A planar face's one normal stays.
  wrRenderCacheElement planar = elementWith(3, {});
  planar.faceNormals.clear();
  planar.faceNormals.append(OdGeVector3d::kZAxis);
  OdArray<OdUInt8> flags;
  flags.resize(9, 0);
  OdArray<OdUInt32> first;
  first.append(0);
  planar.removeTriangles(first, flags, false);
  EXPECT_EQ(planar.faceNormals.length(), 1u);
  EXPECT_EQ(planar.neighbours.size(), 9u); // not cached: the neighbours stay
  OdArray<OdUInt8> tooShort;
  // The visibility list must cover the element's triangles; an empty one is refused with an error.
  EXPECT_THROW(planar.removeTriangles(first, tooShort, false), OdError);
}

TEST(RenderCache, FaceNormalsAndFaceList) {
  wrRenderCacheElement element;
  element.vertices.append(OdGePoint3d(0, 0, 0));
  element.vertices.append(OdGePoint3d(1, 0, 0));
  element.vertices.append(OdGePoint3d(0, 1, 0));
  element.indices.reset(3, 6);
  OdArray<OdInt32> list;
  // The first triangle runs counterclockwise seen from +z, which gives the +z normal. The second
  // repeats corner 1, so it has no area and gets a zero vector, which keeps normals and triangles
  // in step.
  for (const OdInt32 i : {0, 1, 2, 0, 1, 1})
    list.append(i);
  element.setIndices(list);
  element.computeFaceNormals();
  ASSERT_EQ(element.faceNormals.length(), 2u);
  EXPECT_TRUE(element.faceNormals[0].isEqualTo(OdGeVector3d::kZAxis));
  EXPECT_TRUE(element.faceNormals[1].isZeroLength()); // coincident corners
  OdArray<OdInt32> faceList;
  // The face list puts the corner count 3 before each triangle's indices, so two triangles give
  // eight entries.
  element.faceList(faceList);
  EXPECT_EQ(std::vector<OdInt32>(faceList.begin(), faceList.end()),
            (std::vector<OdInt32>{3, 0, 1, 2, 3, 0, 1, 1}));
  // A triangle with a zero normal is never a silhouette neighbour.
  EXPECT_FALSE(
      wrIsSilhouette(OdGeVector3d::kZAxis, element.faceNormals[0], element.faceNormals[1]));
}

TEST(RenderCache, KeyComparesAllButTheFlags) {
  wrRenderCache cache;
  const wrRenderParams defaults;
  EXPECT_EQ(cache.key.limitParam, 10000u);
  EXPECT_EQ(cache.key.realParamB, 15.0);
  EXPECT_EQ(cache.key.shortParam, 2);
  EXPECT_TRUE(cache.isValidFor(defaults));
  wrRenderParams changed = defaults;
  changed.flagParamA = true;
  changed.flagParamB = true;
  EXPECT_TRUE(cache.isValidFor(changed));
  // Changes one field in a fresh copy of the defaults, so each check below shows that this field
  // alone invalidates the cache.
  const auto differs = [&](auto change) {
    wrRenderParams p = defaults;
    change(p);
    return !cache.isValidFor(p);
  };
  EXPECT_TRUE(differs([](wrRenderParams& p) { p.limitParam = 1; }));
  // The comparison is exact, without a tolerance: 1e-300 here and the next double above 15.0 below
  // both count as different parameters.
  EXPECT_TRUE(differs([](wrRenderParams& p) { p.realParamA = 1e-300; }));
  EXPECT_TRUE(differs([](wrRenderParams& p) { p.realParamB = std::nextafter(15.0, 16.0); }));
  EXPECT_TRUE(differs([](wrRenderParams& p) { p.realParamC = 1.0; }));
  EXPECT_TRUE(differs([](wrRenderParams& p) { p.realParamD = 1.0; }));
  EXPECT_TRUE(differs([](wrRenderParams& p) { p.shortParam = 3; }));
  EXPECT_TRUE(differs([](wrRenderParams& p) { p.intParam = 6; }));
}

TEST(RenderCache, DrawnUnderItsTransformWithMappersComposed) {
  wrRenderCache cache;
  wrRenderCacheElement element = elementWith(1, {});
  element.marker = 9;
  element.color = OdCmPackedColor(0xC3000003u);
  OdGiMapper mapper;
  mapper.m_transform = OdGeMatrix3d::translation(OdGeVector3d(0.0, 1.0, 0.0));
  element.mapper = std::make_shared<const OdGiMapper>(mapper);
  element.packVisibility(bytesOf({1, 1, 0}));
  cache.push_back(element);

  // The identity pushes nothing and sets the mapper as stored.
  {
    // The recorder lives in its own scope so that the second draw starts with empty records.
    OdTestGiDrawRecorder recorder;
    drawCache(cache, &recorder.draw());
    EXPECT_TRUE(recorder.m_pushed.empty());
    ASSERT_EQ(recorder.m_primitives.size(), 1u);
    const OdTestGiPrimitive& shell = recorder.m_primitives[0];
    EXPECT_EQ(shell.kind, "shell");
    EXPECT_EQ(shell.marker, 9);
    EXPECT_EQ(shell.color, 0xC3000003u);
    EXPECT_EQ(shell.edgeVisibility, (std::vector<OdUInt8>{1, 1, 0}));
    EXPECT_EQ(shell.faceNormals.size(), 1u);
    ASSERT_GE(recorder.m_mappersSet.size(), 1u);
    ASSERT_TRUE(recorder.m_mappersSet[0].has_value());
    EXPECT_EQ(*recorder.m_mappersSet[0], mapper);
    // The guards put the traits back.
    EXPECT_FALSE(recorder.m_mapper.has_value());
    EXPECT_EQ(recorder.m_color.color(), 0xC3000007u);
  }
  // A transform is pushed and composed into the mapper.
  const OdGeMatrix3d move = OdGeMatrix3d::translation(OdGeVector3d(5.0, 0.0, 0.0));
  // Successive transforms accumulate in the cache: two moves by 5 are drawn as a single pushed
  // translation by 10, not as two pushes. With the element's own shift of 1 in y, the mapper that
  // is set translates by (10, 1, 0).
  cache.transformBy(move);
  cache.transformBy(move);
  OdTestGiDrawRecorder recorder;
  drawCache(cache, &recorder.draw());
  const OdGeMatrix3d twice = OdGeMatrix3d::translation(OdGeVector3d(10.0, 0.0, 0.0));
  ASSERT_EQ(recorder.m_pushed.size(), 1u);
  EXPECT_TRUE(recorder.m_pushed[0].isEqualTo(twice));
  ASSERT_TRUE(recorder.m_mappersSet[0].has_value());
  EXPECT_TRUE(recorder.m_mappersSet[0]->m_transform.isEqualTo(twice * mapper.m_transform));
}

TEST(ViewSilhouettes, SignChangesAgainstTheView) {
  const OdGeVector3d view(0.0, 0.0, 1.0);
  struct Case {
    OdGeVector3d a;
    OdGeVector3d b;
    bool silhouette;
  };
  // An edge is a silhouette when exactly one of its two normals points away from the view. A
  // perpendicular normal sides with those towards it, so perpendicular and away is a silhouette
  // while perpendicular and towards is not. A zero normal rules the edge out.
  const Case cases[] = {
      {{0, 1, 1}, {0, 1, -1}, true},    // opposite sides of the view
      {{0, 1, 1}, {0, 1, 0.5}, false},  // both towards it
      {{0, 1, 0}, {0, 1, -1}, true},    // perpendicular and away
      {{0, 1, -1}, {0, 1, 0}, true},    // away and perpendicular
      {{0, 1, 0}, {0, 1, 1}, false},    // perpendicular and towards
      {{0, 1, 0}, {1, 0, 0}, false},    // both perpendicular
      {{0, 1, 1e-9}, {0, 1, -1}, true}, // within 1e-8 counts as perpendicular
      {{0, 0, 0}, {0, 1, -1}, false},   // a zero normal
  };
  for (const Case& c : cases)
    EXPECT_EQ(wrIsSilhouette(view, c.a, c.b), c.silhouette) << c.a.y << " " << c.a.z;
}

TEST(ViewSilhouettes, ACylinderSeenFromTheSide) {
  // The model, brep and renderer refer to one another by address, so they are declared in this
  // order and destroyed in reverse.
  brtest::Model model;
  model.addCylinder(OdGePoint3d(0.0, 0.0, 0.0), 1.0, 2.0);
  OdBrBrep brep;
  brep.setImplementation(&model);
  OdBrepRendererImpl renderer;
  renderer.attachBrep(&brep);
  OdTestGiDrawRecorder recorder;
  recorder.m_viewDir = OdGeVector3d(1.0, 0.0, 0.0);
  // Caching disabled: the query tessellates and keeps nothing.
  EXPECT_TRUE(renderer.drawViewSilhouettes(&recorder.draw()));
  EXPECT_EQ(renderer.renderCache(), nullptr);
  ASSERT_FALSE(recorder.m_primitives.empty());
  for (const OdTestGiPrimitive& p : recorder.m_primitives) {
    EXPECT_EQ(p.kind, "polyline");
    // Each silhouette edge is drawn as its own two-point polyline, not joined into longer chains.
    ASSERT_EQ(p.points.size(), 2u);
    EXPECT_EQ(p.marker, 4 * 2 + 5); // the side
    // Along the axis where the side turns away from the view.
    for (const OdGePoint3d& q : p.points)
      EXPECT_LE(std::fabs(q.x), std::sin(15.0 * std::acos(-1.0) / 180.0) + 1e-9);
    EXPECT_NEAR(p.points[0].x, p.points[1].x, 1e-9);
    EXPECT_NEAR(p.points[0].y, p.points[1].y, 1e-9);
  }
  const std::size_t count = recorder.m_primitives.size();

  // Caching enabled: the second query draws the same without tessellating again.
  renderer.enableCache();
  OdTestGiDrawRecorder first;
  first.m_viewDir = recorder.m_viewDir;
  EXPECT_TRUE(renderer.drawViewSilhouettes(&first.draw()));
  ASSERT_NE(renderer.renderCache(), nullptr);
  // Compares the address of the vertex buffer, not its contents, since tessellating again would
  // produce equal points and go unnoticed.
  const OdGePoint3d* vertices = renderer.renderCache()->back().vertices.asArrayPtr();
  OdTestGiDrawRecorder second;
  second.m_viewDir = recorder.m_viewDir;
  EXPECT_TRUE(renderer.drawViewSilhouettes(&second.draw()));
  EXPECT_EQ(renderer.renderCache()->back().vertices.asArrayPtr(), vertices);
  EXPECT_EQ(first.m_primitives.size(), count);
  EXPECT_EQ(second.m_primitives.size(), count);

  // A shaded draw aborted at once leaves an empty cache: the query tessellates again.
  renderer.disableCache(true);
  renderer.enableCache();
  OdTestGiDrawRecorder aborted;
  aborted.m_regenAbort = true;
  renderer.drawBrep(&aborted.draw(), OdBrepRenderer::kDrawShells);
  // The cache object exists here but has no elements, so the query must treat an empty cache like
  // an absent one; otherwise it would draw nothing.
  EXPECT_TRUE(renderer.renderCache()->empty());
  OdTestGiDrawRecorder third;
  third.m_viewDir = recorder.m_viewDir;
  EXPECT_TRUE(renderer.drawViewSilhouettes(&third.draw()));
  EXPECT_EQ(third.m_primitives.size(), count);

  // Without a brep no cache can be built.
  OdBrepRendererImpl empty;
  EXPECT_FALSE(empty.drawViewSilhouettes(&recorder.draw()));
}

} // namespace
