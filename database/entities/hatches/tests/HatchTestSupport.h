/*
 * Registers the classes a hatch needs, turns thrown errors into result codes, and builds and
 * compares loop geometry. A fixture keeps a HatchScope as a member, so the classes exist before
 * the test body creates its first hatch. The two loop builders return loops that own their curves
 * through unique pointers, so a test moves them into the m_loops that implOf reaches.
 */
#pragma once
// Shared pieces of the hatch tests: the classes a hatch needs registered, and loops built from
// points.

#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/hatches/HatchXDataFiler.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbMText.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "runtime/objects/OdError.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>

namespace hatch_test {

// The entity classes with the hatch, the multiline text, the hatch's extension class and its
// extended-data filer.
class HatchScope {
public:
  // m_scope is constructed before this body runs, so the general entity classes are in place when
  // the hatch and text classes register on top of them.
  HatchScope() {
    odInitFontModule();
    OdDbMText::rxInit();
    OdDbMText::classDescriptor()->setPseudoConstructor(OdDbMText::pseudoConstructor);
    OdDbHatch::rxInit();
    OdDbHatch::classDescriptor()->setPseudoConstructor(OdDbHatch::pseudoConstructor);
    oddbRegisterHatchPEClass();
    HatchXDataFiler::rxInit();
  }
  // Undoes the constructor's steps in reverse; m_scope is destroyed after this body and so
  // outlives the classes registered here.
  ~HatchScope() {
    HatchXDataFiler::rxUninit();
    oddbUnregisterHatchPEClass();
    OdDbHatch::rxUninit();
    OdDbMText::rxUninit();
    odUninitFontModule();
  }
  // A copy would unregister the same classes a second time when it is destroyed.
  HatchScope(const HatchScope&) = delete;
  HatchScope& operator=(const HatchScope&) = delete;

private:
  OdTestEntityScope m_scope;
};

// Only a thrown OdError counts: a code that the operation returns is dropped, and exceptions of
// other types pass through to the caller.
inline OdResult errorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

inline OdDbHatchImpl* implOf(const OdDbHatch* hatch) {
  return OdDbHatchImpl::getImpl(hatch);
}

// An edge loop of line segments through the points and back to the first.
inline OdDbHatchImpl::Loop lineLoop(std::initializer_list<OdGePoint2d> points,
                                    OdInt32 loopType = 0) {
  OdDbHatchImpl::Loop loop;
  loop.loopType = loopType;
  const OdGePoint2d* first = points.begin();
  for (const OdGePoint2d* p = first; p != points.end(); ++p) {
    // The last point wraps to the first, so four points give four edges. An empty list gives none,
    // and first is then not dereferenced.
    const OdGePoint2d& next = (p + 1 == points.end()) ? *first : *(p + 1);
    loop.edges.push_back(std::make_unique<OdGeLineSeg2d>(*p, next));
  }
  return loop;
}

// A closed polyline loop through the points with the bulges (missing ones 0).
inline OdDbHatchImpl::Loop polylineLoop(std::initializer_list<OdGePoint2d> points,
                                        std::initializer_list<double> bulges = {},
                                        OdInt32 loopType = OdDbHatchImpl::kPolylineLoop) {
  OdDbHatchImpl::Loop loop;
  // The polyline bit is added to whatever type the caller passes, so the type always agrees with
  // the polyline member filled below.
  loop.loopType = loopType | OdDbHatchImpl::kPolylineLoop;
  loop.polyline = std::make_unique<OdGeSegmentChain2d>();
  for (const OdGePoint2d& point : points)
    loop.polyline->vertices().append(point);
  for (const double bulge : bulges)
    loop.polyline->bulges().append(bulge);
  // Closing is a flag and adds no vertex; a list that repeats its first point keeps the repeated
  // vertex.
  loop.polyline->setClosed(true);
  return loop;
}

// Equal edges within the tolerance; splines by their definition (their own test has none).
inline bool sameEdge(const OdGeCurve2d& a, const OdGeCurve2d& b, double tolerance) {
  if (a.type() != kNurbCurve2d || b.type() != kNurbCurve2d)
    return a.isEqualTo(b, OdGeTol(tolerance));
  int degree[2] = {};
  bool rational[2] = {};
  bool periodic[2] = {};
  OdGeKnotVector knots[2];
  OdGePoint2dArray points[2];
  OdGeDoubleArray weights[2];
  const OdGeNurbCurve2d* curves[2] = {static_cast<const OdGeNurbCurve2d*>(&a),
                                      static_cast<const OdGeNurbCurve2d*>(&b)};
  for (int i = 0; i < 2; ++i)
    curves[i]->getDefinitionData(degree[i], rational[i], periodic[i], knots[i], points[i],
                                 weights[i]);
  // The lengths must agree first, because the loops below index both curves by the first one's
  // lengths.
  if (degree[0] != degree[1] || rational[0] != rational[1] || periodic[0] != periodic[1] ||
      knots[0].length() != knots[1].length() || points[0].length() != points[1].length() ||
      weights[0].length() != weights[1].length())
    return false;
  for (OdInt32 i = 0; i < knots[0].length(); ++i)
    if (std::fabs(knots[0][i] - knots[1][i]) > tolerance)
      return false;
  for (OdUInt32 i = 0; i < points[0].length(); ++i)
    if (points[0][i].distanceTo(points[1][i]) > tolerance)
      return false;
  for (OdUInt32 i = 0; i < weights[0].length(); ++i)
    if (std::fabs(weights[0][i] - weights[1][i]) > tolerance)
      return false;
  // Fit points are compared by number only, not by position.
  return curves[0]->fitPointCount() == curves[1]->fitPointCount();
}

} // namespace hatch_test
