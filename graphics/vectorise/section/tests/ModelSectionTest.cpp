// The model section: identity pass-through when new, the prism cut along the section normal,
// the enabled flag, and the clipper keeping its boundary while the section is disabled.

#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/section/OdGiModelSection.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Each test draws into m_source, which feeds the section, and reads what reaches m_destination.
class GiModelSection : public ::testing::Test {
protected:
  GiModelSection() {
    m_section = OdGiModelSection::createObject();
    m_section->output().setDestGeometry(m_destination);
    m_section->input().addSourceNode(m_source);
    m_drawContext.m_pContext = &m_context;
    m_section->setDrawContext(&m_drawContext);
  }
  ~GiModelSection() override {
    // The context and the source link are dropped while the section, the context and the source
    // still exist; the members go after this body.
    m_section->setDrawContext(nullptr);
    m_section->input().removeSourceNode(m_source);
  }

  OdGiModelSectionImpl& impl() { return dynamic_cast<OdGiModelSectionImpl&>(*m_section); }
  void line(const OdGePoint3d& from, const OdGePoint3d& to) {
    const OdGePoint3d points[] = {from, to};
    m_source.destGeometry().polylineProc(2, points);
  }
  static OdGiClipBoundary square(const OdGeVector3d& normal) {
    // Two opposite corners describe the rectangle from (-1, -1) to (1, 1). The limits along the
    // normal stay as the record sets them up, and a test that needs them fills them in afterwards.
    OdGiClipBoundary boundary;
    boundary.m_vNormal = normal;
    boundary.m_Points.append(OdGePoint2d(-1, -1));
    boundary.m_Points.append(OdGePoint2d(1, 1));
    return boundary;
  }
  // The points of the one polyline that arrived.
  std::vector<OdGePoint3d> arrivedLine() {
    EXPECT_EQ(m_destination.calls().size(), 1u) << m_destination.describe();
    // EXPECT_EQ records a failure and runs on, so this check keeps calls()[0] from being read when
    // nothing arrived. The empty result then fails the caller's point count.
    if (m_destination.calls().size() != 1)
      return {};
    std::vector<OdGePoint3d> points = m_destination.calls()[0].points;
    // Emptied so that a test can draw again and once more expect a single call.
    m_destination.clear();
    return points;
  }

  // Declared first, so the runtime and the module are up before the section is created and outlast
  // the other members.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdTestConveyorContext m_drawContext;
  OdTestConveyorRecorder m_destination;
  OdGiConveyorEntryPoint m_source;
  OdGiModelSectionPtr m_section;
};

void expectPoints(const std::vector<OdGePoint3d>& actual,
                  const std::vector<OdGePoint3d>& expected) {
  // A size mismatch leaves this function before expected[i] could run past its end; the calling
  // test itself goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(actual[i].isEqualTo(expected[i], OdGeTol(1e-9)))
        << i << ": " << actual[i].x << ", " << actual[i].y << ", " << actual[i].z;
}

TEST_F(GiModelSection, ANewSectionIsDisabledAndPassesGeometryUnchanged) {
  EXPECT_FALSE(m_section->isEnabled());
  // The fixture's smart pointer is the one owner, so linking the source and the destination must
  // not have added a reference.
  EXPECT_EQ(m_section->getReferenceCount(), 1);
  EXPECT_EQ(&m_section->output().destGeometry(), &m_destination);
  line(OdGePoint3d(-5, 0, 1), OdGePoint3d(5, 0, 1));
  expectPoints(arrivedLine(), {{-5, 0, 1}, {5, 0, 1}});
}

TEST_F(GiModelSection, ASquareAlongZCutsALineToItsInside) {
  const OdGiClipBoundary boundary = square(OdGeVector3d::kZAxis);
  m_section->setClipBoundary(&boundary);
  EXPECT_TRUE(m_section->isEnabled());
  line(OdGePoint3d(-2, 0, 5), OdGePoint3d(2, 0, 5));
  expectPoints(arrivedLine(), {{-1, 0, 5}, {1, 0, 5}});
}

TEST_F(GiModelSection, ANormalAlongXMeasuresTheLimitsAlongX) {
  OdGiClipBoundary boundary = square(OdGeVector3d::kXAxis);
  boundary.m_bClippingBack = true;
  boundary.m_dBackClipZ = 0.0;
  boundary.m_bClippingFront = true;
  boundary.m_dFrontClipZ = 3.0;
  m_section->setClipBoundary(&boundary);
  // Along the normal: only x in [0, 3] remains.
  line(OdGePoint3d(-5, 0, 0), OdGePoint3d(5, 0, 0));
  expectPoints(arrivedLine(), {{0, 0, 0}, {3, 0, 0}});
  // Across the normal the square bounds y and z to [-1, 1].
  line(OdGePoint3d(1, 0, -4), OdGePoint3d(1, 0, 4));
  const std::vector<OdGePoint3d> cut = arrivedLine();
  ASSERT_EQ(cut.size(), 2u);
  // Magnitudes are compared, so the two ends may arrive in either order.
  EXPECT_NEAR(std::fabs(cut[0].z), 1.0, 1e-9);
  EXPECT_NEAR(std::fabs(cut[1].z), 1.0, 1e-9);
  EXPECT_NEAR(cut[0].x, 1.0, 1e-9);
}

TEST_F(GiModelSection, TheTransformAndItsInverseFrameTheClipper) {
  const OdGiClipBoundary boundary = square(OdGeVector3d::kZAxis);
  m_section->setClipBoundary(&boundary);
  const OdGeMatrix3d shift = OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0));
  // Has to follow setClipBoundary(), which resets the transform to the identity.
  m_section->setTransform(shift);
  EXPECT_TRUE(impl().sectionTransform().isEqualTo(shift));
  EXPECT_TRUE(impl().backTransform().isEqualTo(shift.inverse()));
  // In section space the square sits around x = -10 of the model.
  line(OdGePoint3d(-12, 0, 0), OdGePoint3d(-8, 0, 0));
  // The end at x = -12 moves to -2, is cut at -1 and comes back as -11; the end at -8 moves to 2,
  // is cut at 1 and comes back as -9.
  expectPoints(arrivedLine(), {{-11, 0, 0}, {-9, 0, 0}});
}

TEST_F(GiModelSection, ANullBoundaryDisablesButTheOldBoundaryStillClips) {
  const OdGiClipBoundary boundary = square(OdGeVector3d::kZAxis);
  m_section->setClipBoundary(&boundary);
  // The null call returns before it reaches the clipper, so the two corner points stay there and
  // the line below is still cut.
  m_section->setClipBoundary(nullptr);
  EXPECT_FALSE(m_section->isEnabled());
  OdGiClip::Point2dArray points;
  bool lowerEnabled = true;
  bool upperEnabled = true;
  double lowerZ = 0.0;
  double upperZ = 0.0;
  impl().clipper().get(points, lowerEnabled, lowerZ, upperEnabled, upperZ);
  EXPECT_EQ(points.length(), 2u);
  line(OdGePoint3d(-2, 0, 5), OdGePoint3d(2, 0, 5));
  expectPoints(arrivedLine(), {{-1, 0, 5}, {1, 0, 5}});
}

TEST_F(GiModelSection, ReplacingTheDestinationKeepsTheRoute) {
  OdTestConveyorRecorder other;
  m_section->replaceDestGeometry(other);
  line(OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0));
  EXPECT_EQ(m_destination.calls().size(), 1u);
  EXPECT_TRUE(other.calls().empty());
}

TEST_F(GiModelSection, RegisteringTwiceFails) {
  try {
    // The class was registered before the fixture created its section, so a second registration
    // has to throw. FAIL() reports a call that returns normally.
    OdGiModelSection::rxInit();
    FAIL() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
}

} // namespace
