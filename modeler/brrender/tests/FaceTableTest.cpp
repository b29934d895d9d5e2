#include "modeler/brrender/wrFaceTable.h"
#include "modeler/brrender/wrRenderParams.h"
#include "modeler/brrender/wrSurface.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/testsupport/OdTestBrModel.h"

#include <gtest/gtest.h>

namespace {

using brtest::handleOn;

TEST(FaceTable, OneEntryPerFaceInTraversalOrder) {
  brtest::Model model;
  model.addBox();
  model.addNurbsPatch(1.0);
  model.m_faces[2]->m_surface.reset(); // no wrapper for it
  const wrRenderParams params;
  wrFaceTable table;
  table.build(handleOn<OdBrBrep>(&model), &params);
  const auto& entries = table.entries();
  ASSERT_EQ(entries.length(), 7u);

  // The face without surface keeps a default entry; the others keep their positions.
  EXPECT_EQ(entries[2].surface, nullptr);
  EXPECT_TRUE(entries[2].face.isNull());
  EXPECT_FALSE(entries[2].paramCurvesUsable);
  OdUInt32 index = 99;
  EXPECT_FALSE(table.findFace(handleOn<OdBrFace>(model.m_faces[2]), index));
  EXPECT_EQ(index, 99u);

  for (OdUInt32 j : {0u, 1u, 3u, 6u}) {
    SCOPED_TRACE(j);
    ASSERT_NE(entries[j].surface, nullptr);
    EXPECT_TRUE(entries[j].face.isEqualTo(handleOn<OdBrFace>(model.m_faces[j])));
    EXPECT_EQ(entries[j].surface->m_pRenderParams, &params);
    EXPECT_FALSE(entries[j].surface->isolineMode());
    EXPECT_EQ(entries[j].surface->m_reversed, !model.m_faces[j]->m_orientToSurface);
    // Only the patch has usable parameter curves.
    EXPECT_EQ(entries[j].paramCurvesUsable, j == 6);
    ASSERT_TRUE(table.findFace(handleOn<OdBrFace>(model.m_faces[j]), index));
    EXPECT_EQ(index, j);
    ASSERT_TRUE(table.findFace(handleOn<OdBrFace>(model.m_faces[j]), index));
    EXPECT_EQ(index, j);
  }
  EXPECT_TRUE(entries[1].surface->m_reversed); // the box's top is built reversed

  // A rebuild on a brep without faces empties the table.
  brtest::Model empty;
  table.build(handleOn<OdBrBrep>(&empty), &params);
  EXPECT_TRUE(table.entries().isEmpty());
}

} // namespace
