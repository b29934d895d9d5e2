/*
 * The tests draw short polylines and a text through geometry() with a fake context whose traits
 * record they edit directly. They check that extents come back from the inner accumulator and that
 * the lineweight follows the tracking switch, the reset and the text flag.
 */
#include "graphics/system/cache/OdGsExtAccum.h"

#include "graphics/system/testsupport/OdTestGsFixture.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include <gtest/gtest.h>

namespace {

class GsExtAccum : public testing::Test {
protected:
  // The context is declared after the accumulator, but all members are built before this body
  // runs, so its address is ready to use.
  GsExtAccum() : m_accumulator(OdGsExtAccum::createObject()) {
    m_accumulator->setDrawContext(&m_context);
  }

  // The lineweight goes into the traits record first, because the accumulator reads it during the
  // polylineProc call.
  void polylineWithLineweight(OdInt32 lineweight) {
    m_context.m_record.m_lineWeight = lineweight;
    const OdGePoint3d points[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(2, 3, 1)};
    m_accumulator->geometry().polylineProc(2, points, nullptr, nullptr, -1);
  }

  // Declared before the accumulator so that the system is up when the accumulator is created and
  // is torn down after it.
  OdTestGsSystemScope m_system;
  OdGsExtAccumPtr m_accumulator;
  OdTestConveyorContext m_context;
};

TEST_F(GsExtAccum, MeasuresThroughTheCoreAccumulator) {
  OdGeExtents3d extents;
  EXPECT_FALSE(m_accumulator->getExtents(extents));
  polylineWithLineweight(25);
  ASSERT_TRUE(m_accumulator->getExtents(extents));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(2, 3, 1));
  // The added box reaches below the polyline, so the merged minimum must move to -1 on each axis.
  m_accumulator->addExtents(OdGeExtents3d(OdGePoint3d(-1, -1, -1), OdGePoint3d(0, 0, 0)));
  ASSERT_TRUE(m_accumulator->getExtents(extents));
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(-1, -1, -1));
}

TEST_F(GsExtAccum, TracksTheLargestLineweightOnlyWhenAsked) {
  // Tracking is still off, so a lineweight of 50 must leave the result at 0.
  polylineWithLineweight(50);
  EXPECT_EQ(m_accumulator->maxLineweight(), 0);
  m_accumulator->setTrackLineweight(true);
  polylineWithLineweight(211);
  EXPECT_EQ(m_accumulator->maxLineweightIndex(), 23);
  EXPECT_EQ(m_accumulator->maxLineweight(), 211);
  // By layer and lower lineweights leave it.
  polylineWithLineweight(-1);
  polylineWithLineweight(25);
  EXPECT_EQ(m_accumulator->maxLineweight(), 211);
  // The reset is checked with tracking still on: the index drops although the switch does not.
  m_accumulator->setExtents(OdGeExtents3d());
  EXPECT_EQ(m_accumulator->maxLineweight(), 0);
}

TEST_F(GsExtAccum, TextRaisesTheLineweightOnlyWithItsFlag) {
  m_accumulator->setTrackLineweight(true);
  m_context.m_record.m_lineWeight = 30;
  // A default style is expected to lack bit 0x20, so the 30 in the traits must not count.
  OdGiTextStyle style;
  m_accumulator->geometry().textProc(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis,
                                     OdGeVector3d::kYAxis, u"A", 1, true, &style, nullptr);
  EXPECT_EQ(m_accumulator->maxLineweight(), 0);
}

} // namespace
