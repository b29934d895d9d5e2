/*
 * Builds light nodes over fake drawables and checks which record a drawable type leads to, when it
 * is read again and how a type that is no light is refused. A node takes its data when constructed
 * and keeps showing it until invalidate is called. The nodes come from new and are freed by the
 * model through deleteAllNodes.
 */
#include "graphics/system/nodes/OdGsLightNode.h"

#include "graphics/system/model/OdGsBaseModel.h"
#include "graphics/system/testsupport/OdTestGsCacheFakes.h"
#include "graphics/system/testsupport/OdTestGsDevice.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

namespace {

class GsLightNode : public testing::Test {
protected:
  // A light of the drawable type whose intensity the test sets.
  OdTestGsDrawablePtr light(OdInt32 type) {
    OdTestGsDrawablePtr drawable = odTestNewGsDrawable();
    drawable->m_type = type;
    // Captures the fixture, so a later change of m_intensity is seen the next time the traits are
    // taken.
    drawable->m_setAttributes = [this](OdGiDrawableTraits* traits) -> OdUInt32 {
      if (auto* lightTraits = dynamic_cast<OdGiLightTraits*>(traits))
        lightTraits->setIntensity(m_intensity);
      return 1;
    };
    return drawable;
  }

  // Declared ahead of model, so it is set up first and is still there while model is destroyed.
  OdTestGsSystemScope m_system;
  OdStaticRxObject<OdGsBaseModel> model;
  double m_intensity = 2.0;
};

TEST_F(GsLightNode, KeepsTheRecordOfItsKind) {
  struct Case {
    OdInt32 type;
    std::size_t alternative;
  };
  // The second number is the index into the record's variant. Type 10 shares index 2 with type 2,
  // yet m_kind still says 10.
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{10, 2}}) {
    const OdTestGsDrawablePtr drawable = light(c.type);
    auto* node = new OdGsLightNode(&model, drawable.get());
    EXPECT_TRUE(node->isLight());
    EXPECT_EQ(drawable->gsNode(), node);
    EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), node);
    // Without a view the plain traits are used: a web light is kept as a point light.
    EXPECT_EQ(node->lightData().index(), c.alternative) << c.type;
    ASSERT_NE(node->commonData(), nullptr);
    EXPECT_EQ(node->commonData()->m_kind, c.type);
    EXPECT_EQ(node->commonData()->m_intensity, 2.0);
    EXPECT_TRUE(node->lightTransform().isEqualTo(OdGeMatrix3d::kIdentity));
    // The node has to go before the drawable leaves scope at the end of the pass, since it refers
    // to the drawable without holding a reference.
    model.deleteAllNodes();
    EXPECT_EQ(drawable->gsNode(), nullptr);
  }
}

TEST_F(GsLightNode, InvalidationRereadsTheLight) {
  const OdTestGsDrawablePtr drawable = light(2);
  auto* node = new OdGsLightNode(&model, drawable.get());
  m_intensity = 5.0;
  // The drawable would report 5.0 by now, but the node still shows the 2.0 it took at
  // construction.
  EXPECT_EQ(node->commonData()->m_intensity, 2.0);
  node->invalidate(nullptr, nullptr, 0);
  EXPECT_EQ(node->commonData()->m_intensity, 5.0);
  model.deleteAllNodes();
}

TEST_F(GsLightNode, ADrawableThatIsNoLightIsInvalidInput) {
  const OdTestGsDrawablePtr drawable = light(4);
  try {
    // Type 4 makes the constructor throw. The language then frees the memory, so there is no
    // pointer to clean up here.
    new OdGsLightNode(&model, drawable.get());
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
  // Nothing is left listed or bound.
  EXPECT_EQ(model.firstNode(OdGsNode::kEntityNodeType), nullptr);
  EXPECT_EQ(drawable->gsNode(), nullptr);
}

} // namespace
