#include "graphics/system/nodes/OdGsContainerNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "spatialindex/OdSiSpatialIndex.h"

#include <gtest/gtest.h>

namespace {

class GsContainerNode : public testing::Test {
protected:
  OdTestGsSystemScope m_system;
  OdStaticRxObject<OdGsBaseModel> model;
};

TEST_F(GsContainerNode, IsBoundAtConstructionWithAnEmptyIndex) {
  const OdTestGsDrawablePtr block = odTestNewGsDrawable(odTestGsStub(1));
  auto* container = new OdGsContainerNode(&model, block.get());
  EXPECT_EQ(container->nodeType(), OdGsNode::kContainerNodeType);
  EXPECT_EQ(container->flags() & 0x1F, OdGsNode::kDrawableById | OdGsContainerNode::kContainerNode |
                                           OdGsNode::kBoundToDrawable);
  EXPECT_EQ(block->gsNode(), container);
  EXPECT_EQ(model.firstNode(OdGsNode::kContainerNodeType), container);
  ASSERT_NE(container->spatialIndex(), nullptr);
  OdGeExtents3d extents;
  EXPECT_FALSE(container->extents(extents));
  EXPECT_FALSE(container->spatialIndex()->extents(extents));
  EXPECT_NE(OdGsContainerNode::classDescriptor(), nullptr); // registered by the module
  model.setOpenDrawableFn(nullptr);
  model.deleteAllNodes();
}

TEST_F(GsContainerNode, ViewportStateWordsKeepTheirInvalidBit) {
  OdGsContainerNode container(&model, nullptr);
  EXPECT_TRUE(container.needsUpdate(0)); // no word
  container.setViewportAwareness(2, 0x8);
  EXPECT_EQ(container.viewportStateCount(), 3u);
  EXPECT_EQ(container.viewportState(0), 0xFFFFFFFFu);
  EXPECT_EQ(container.viewportState(2), 0x80000008u);
  container.setViewportValid(true, 2);
  EXPECT_EQ(container.viewportState(2), 0x8u);
  EXPECT_FALSE(container.needsUpdate(2));
  container.setViewportAwareness(2, 0xFFFFFFFF);
  EXPECT_EQ(container.viewportState(2), 0x7FFFFFFFu);
  container.setViewportValid(true); // without an id: every word out of date
  EXPECT_EQ(container.viewportState(2), 0xFFFFFFFFu);
  EXPECT_TRUE(container.needsUpdate(2));
  container.setViewportValid(true, 2);
  container.setViewportAwareness(2, 0x10);
  container.invalidate(nullptr, nullptr, 0);
  EXPECT_EQ(container.viewportStateCount(), 0u);
}

} // namespace
