#pragma once
// What the tests of the prism intersector share: a node made through its class, fed by an entry
// point and drawing into a recording geometry, with a draw context and a deviation.

#include "graphics/vectorise/clip/OdGiOrthoPrismIntersector.h"
#include "graphics/vectorise/testsupport/OdTestConveyorChecks.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

inline OdGiClip::Point2dArray odTestPoints2d(std::initializer_list<OdGePoint2d> points) {
  OdGiClip::Point2dArray array;
  for (const OdGePoint2d& point : points)
    array.append(point);
  return array;
}

inline OdGiClip::Point2dArray odTestReversed(const OdGiClip::Point2dArray& points) {
  OdGiClip::Point2dArray result;
  for (OdUInt32 i = points.length(); i-- > 0;)
    result.append(points[i]);
  return result;
}

// Twice the signed area of the xy projection (positive counter-clockwise).
template <class Points>
double odTestTwiceArea(const Points& points) {
  double sum = 0.0;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i)
    sum += points[i].x * points[(i + 1) % n].y - points[(i + 1) % n].x * points[i].y;
  return sum;
}

// The area of the faces of a recorded shell (projected on xy).
inline double odTestShellArea(const OdTestConveyorCall& shell) {
  double area = 0.0;
  for (std::size_t at = 0; at < shell.faceList.size();) {
    const OdInt32 count = std::abs(shell.faceList[at]);
    std::vector<OdGePoint3d> face;
    for (OdInt32 i = 0; i < count; ++i)
      face.push_back(shell.points[std::size_t(shell.faceList[at + 1 + i])]);
    area += (shell.faceList[at] < 0 ? -1.0 : 1.0) * std::fabs(odTestTwiceArea(face)) / 2.0;
    at += std::size_t(count) + 1;
  }
  return area;
}

class OdTestPrismFixture : public ::testing::Test {
protected:
  static constexpr double kMax = std::numeric_limits<double>::max();

  OdTestPrismFixture() {
    m_node = OdGiOrthoPrismIntersector::createObject();
    m_node->output().setDestGeometry(m_destination);
    m_node->input().addSourceNode(m_source);
    m_drawContext.m_pContext = &m_context;
    m_drawContext.m_pView = &m_view;
    m_node->setDrawContext(&m_drawContext);
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_node->setDeviation(deviations);
  }
  ~OdTestPrismFixture() override {
    m_node->setDrawContext(nullptr);
    m_node->input().removeSourceNode(m_source);
  }

  OdGiOrthoPrismIntersectorImpl& impl() {
    return dynamic_cast<OdGiOrthoPrismIntersectorImpl&>(*m_node);
  }
  OdGiConveyorGeometry& input() { return m_source.destGeometry(); }
  // Sets the prism and checks that the source follows the node's link.
  void setPrism(const OdGiClip::Point2dArray& points, bool lower = false, double lowerZ = 0.0,
                bool upper = false, double upperZ = 0.0) {
    m_node->set(points, lower, lowerZ, upper, upperZ);
    EXPECT_TRUE(odTestSourcesPointAtInput(impl()));
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_context;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_drawContext;
  OdTestConveyorRecorder m_destination;
  OdGiConveyorEntryPoint m_source;
  OdGiOrthoPrismIntersectorPtr m_node;
};
