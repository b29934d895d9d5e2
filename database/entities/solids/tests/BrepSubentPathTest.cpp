// Sub-entity paths of the brep handles: the database's id paths in and out.

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include "database/entities/base/OdDbSubentityPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Hands sub-entity paths to brep handles backed by a box model and reads them back, expecting the
// same object ids, type and index. It also checks what a handle holds after a path is refused.
OdDbStub* fakeStub(std::uintptr_t number) {
  // Distinct non-null values with no object behind them (1 gives 0x10, 2 gives 0x20), so the ids
  // may only be compared, not opened.
  return reinterpret_cast<OdDbStub*>(number * 16);
}

std::vector<OdDbStub*> stubsOf(const OdDbObjectIdArray& ids) {
  std::vector<OdDbStub*> stubs;
  for (const OdDbObjectId& id : ids)
    stubs.push_back(id.stub());
  return stubs;
}

OdDbSubentityPath pathOf(OdDb::SubentType type, OdInt32 index) {
  OdDbObjectIdArray ids;
  ids.append(OdDbObjectId(fakeStub(1)));
  ids.append(OdDbObjectId(fakeStub(2)));
  return OdDbSubentityPath(ids, type, index);
}

TEST(BrepEntities, SubentPathsRoundTripThroughTheHandles) {
  brtest::Model model;
  model.addBox();
  OdBrBrep brep;
  // The model is declared before the brep, so it is destroyed after it.
  brep.setImplementation(&model);

  // A brep without path has none to give.
  OdDbSubentityPath out;
  EXPECT_EQ(brep.getSubentPath(out), eUnrecoverableErrors);

  struct Case {
    OdDb::SubentType type;
    OdInt32 index;
    OdResult set;
  };
  // Indices count from 1: a box has 6 faces and 12 edges, so face 6 and edge 12 are the last
  // accepted, while edge 13 and face 0 fall just outside.
  const Case cases[] = {{OdDb::kFaceSubentType, 6, eOk},
                        {OdDb::kEdgeSubentType, 12, eOk},
                        {OdDb::kVertexSubentType, 1, eOk},
                        {OdDb::kNullSubentType, 0, eOk},
                        {OdDb::kEdgeSubentType, 13, eWrongSubentityType},
                        {OdDb::kFaceSubentType, 0, eWrongSubentityType}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.index);
    OdDbSubentityPath in = pathOf(c.type, c.index);
    OdBrEntity entity;
    EXPECT_EQ(entity.setSubentPath(brep, in), c.set);
    // Checked before the branch on the result because a refused path is kept too, with both its
    // ids.
    ASSERT_FALSE(entity.idPath().isNull());
    EXPECT_EQ(entity.idPath()->length(), 2u);
    if (c.set != eOk) {
      EXPECT_TRUE(entity.isNull());
      continue;
    }
    ASSERT_EQ(entity.getSubentPath(out), eOk);
    EXPECT_EQ(stubsOf(out.objectIds()), stubsOf(in.objectIds()));
    EXPECT_EQ(out.type(), c.type);
    EXPECT_EQ(out.index(), c.index);
  }

  // An uninitialised brep: 3021, the path kept.
  OdDbSubentityPath in = pathOf(OdDb::kFaceSubentType, 1);
  OdBrFace face;
  // The temporary brep lives until the whole statement ends, which covers the call.
  EXPECT_EQ(face.setSubentPath(*std::make_unique<OdBrBrep>(), in), brErrNotInitialised);
  EXPECT_TRUE(face.isNull());
  EXPECT_FALSE(face.idPath().isNull());
}

} // namespace
