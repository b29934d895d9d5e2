/*
 * Checks the view test of a cached silhouette record and the upkeep of the cache that holds such
 * records. Small builders make records from a camera or from a string of index marks, and the
 * tests then compare views, drop records without a viewport index, and renumber the rest for a
 * save. Renumbering happens in prepareForSave, and only after invalidateIndices has marked the
 * indices as out of date.
 */
#include "database/entities/solids/OdDbModelerGeometryImpl.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

wrSilhouette recordFor(const OdGePoint3d& camera, const OdGeVector3d& up, bool perspective) {
  wrSilhouette record;
  record.m_cameraLocation = camera;
  record.m_upVector = up;
  record.m_perspective = perspective;
  return record;
}

TEST(SilhouetteCache, NewRecordMatchesNoView) {
  const wrSilhouette record;
  EXPECT_EQ(record.m_transform, OdGeMatrix3d::kIdentity);
  EXPECT_EQ(record.m_viewportIndex, 0);
  EXPECT_TRUE(record.m_viewportId.isNull());
  EXPECT_TRUE(record.m_wires.isEmpty());
  EXPECT_EQ(record.m_wires.growLength(), -100);
  EXPECT_FALSE(record.m_wiresConfirmed);
  EXPECT_FALSE(record.isSameView(OdGeVector3d::kZAxis, OdGeVector3d::kYAxis, false));
  // The default index 0 counts as indexed, so a fresh record would survive removeUnindexed.
  EXPECT_FALSE(wrIsUnindexedSilhouette(record));
}

// Camera and up vector are normalised on the record's side: (0, 0, 10) matches direction (0, 0,
// 1). A deviation of 1e-7 still matches, 2e-7 does not.
TEST(SilhouetteCache, ViewTestWithinTolerance) {
  // Camera 10 above the target, up vector of length 3.
  const wrSilhouette record = recordFor(OdGePoint3d(0, 0, 10), OdGeVector3d(0, 3, 0), false);
  struct Case {
    OdGeVector3d direction;
    OdGeVector3d up;
    bool perspective;
    bool same;
  };
  const Case cases[] = {
      {OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0), false, true},
      {OdGeVector3d(0, 0, 1 - 1e-7), OdGeVector3d(1e-7, 1, 0), false, true},
      {OdGeVector3d(0, 0, 1 - 2e-7), OdGeVector3d(0, 1, 0), false, false},
      {OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1 + 2e-7, 0), false, false},
      // Given vectors are not normalised.
      {OdGeVector3d(0, 0, 2), OdGeVector3d(0, 1, 0), false, false},
      {OdGeVector3d(0, 0, 1), OdGeVector3d(0, 1, 0), true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(record.isSameView(c.direction, c.up, c.perspective), c.same)
        << c.direction.z << " " << c.up.y << " " << c.perspective;
  // A zero up vector cannot be normalised.
  const wrSilhouette noUp = recordFor(OdGePoint3d(0, 0, 10), OdGeVector3d(0, 0, 0), false);
  // The direction differs as well, yet the call throws instead of returning false.
  EXPECT_THROW(noUp.isSameView(OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), false), OdError);
}

// The cache's records as letters, by their transforms' translation x.
std::string lettersOf(const wrSilhouetteCache& cache) {
  // Translation x = 2 gives 'C', so a letter names the place a record had when cacheOf built it.
  std::string letters;
  for (const wrSilhouette& record : cache.m_silhouettes)
    letters += char('A' + int(record.m_transform(0, 3)));
  return letters;
}

// One record per character: '-' gives viewport index -1, anything else 0.
wrSilhouetteCache cacheOf(const char* indices) {
  wrSilhouetteCache cache;
  for (int i = 0; indices[i]; ++i) {
    wrSilhouette record;
    record.m_transform = OdGeMatrix3d::translation(OdGeVector3d(i, 0, 0));
    record.m_viewportIndex = indices[i] == '-' ? -1 : 0;
    // A wire gives each list a buffer of its own, whose address can be compared later.
    record.m_wires.append(wrWire());
    cache.m_silhouettes.append(record);
  }
  return cache;
}

TEST(SilhouetteCache, RemovalOfUnindexedRecordsKeepsOrder) {
  struct Case {
    const char* indices;
    const char* kept;
  };
  const Case cases[] = {
      {"0-0-0", "ACE"}, {"00000", "ABCDE"}, {"0----", "A"}, {"-----", ""}, {"", ""},
  };
  for (const Case& c : cases) {
    wrSilhouetteCache cache = cacheOf(c.indices);
    cache.removeUnindexed();
    EXPECT_EQ(lettersOf(cache), c.kept) << c.indices;
  }
  // Moved records share their wire lists with the places they came from.
  wrSilhouetteCache cache = cacheOf("0-0");
  // Read through const access, so that looking at the address does not make the shared array copy
  // itself.
  const wrWire* wires = std::as_const(cache.m_silhouettes)[2].m_wires.asArrayPtr();
  // Starting at the second record, B is dropped and C moves into its place, so the new end is
  // begin + 2.
  wrSilhouette* end = wrCompactSilhouettes(cache.m_silhouettes.begin() + 1,
                                           cache.m_silhouettes.end(), &wrIsUnindexedSilhouette);
  EXPECT_EQ(end, cache.m_silhouettes.begin() + 2);
  EXPECT_EQ(std::as_const(cache.m_silhouettes)[1].m_wires.asArrayPtr(), wires);
}

TEST(SilhouetteCache, IndicesRenumberedOnlyWhenInvalidated) {
  const OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  const OdDbObjectId ids[3] = {drawing.addEntity(), drawing.addEntity(), drawing.addEntity()};
  wrSilhouetteCache cache = cacheOf("000");
  for (int i = 0; i < 3; ++i)
    cache.m_silhouettes[i].m_viewportId = ids[i];
  OdArray<OdDbObjectId> viewports;
  viewports.append(ids[2]);
  viewports.append(ids[0]);
  // The indices still count as current, so even the record whose viewport is not in the list
  // stays.
  cache.prepareForSave(viewports);
  EXPECT_EQ(lettersOf(cache), "ABC");
  cache.invalidateIndices();
  EXPECT_FALSE(cache.m_indicesCurrent);
  // Each index becomes the viewport's position in the list: ids[0] is at 1, ids[2] at 0. B's
  // viewport is not listed, so B goes.
  cache.prepareForSave(viewports);
  EXPECT_EQ(lettersOf(cache), "AC");
  EXPECT_EQ(cache.m_silhouettes[0].m_viewportIndex, 1);
  EXPECT_EQ(cache.m_silhouettes[1].m_viewportIndex, 0);
  cache.clear();
  EXPECT_TRUE(cache.m_indicesCurrent);
  EXPECT_TRUE(cache.m_idsPending);
}

} // namespace
