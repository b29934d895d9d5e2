/*
 * Checks the curve operations that are not computed by the entity itself but handed to a protocol
 * extension attached to its class, and those composed of simpler queries. A recording extension
 * notes each call it receives, so the tests can compare names, arguments and return codes with
 * what the curve was asked. Without an extension the same calls answer eNotImplementedYet. The
 * last test covers registering and unregistering the extension classes.
 */
#include "database/entities/curves/OdDbCurvePE.h"

#include "database/entities/curves/OdDbCurves.h"
#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"

#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs each operation it receives with the curve it was handed.
class RecordingCurvePE : public OdDbCurvePE {
public:
  // The overridden operations are const, so whatever they record has to be mutable.
  mutable std::vector<std::string> m_calls;
  mutable const OdDbCurve* m_lastCurve = nullptr;

  // Nothing is added to the output array; the distance kept is enough to show that the argument
  // arrived.
  OdResult getOffsetCurves(const OdDbCurve* curve, double offsetDist,
                           OdDbEntityPtrArray&) const override {
    note("getOffsetCurves", curve);
    m_lastValue = offsetDist;
    return eOk;
  }
  OdResult getSplitCurves(const OdDbCurve* curve, const OdGeDoubleArray& params,
                          OdDbEntityPtrArray&) const override {
    note("getSplitCurves(params)", curve);
    // Only the first parameter is kept, and 0.0 stands for an empty array so that element 0 is not
    // read from it.
    m_lastValue = params.isEmpty() ? 0.0 : params[0];
    return eOk;
  }
  OdResult extend(OdDbCurve* curve, bool extendStart, const OdGePoint3d& toPoint) const override {
    note(extendStart ? "extend(start)" : "extend(end)", curve);
    m_lastPoint = toPoint;
    // A failure code unlike both eOk and eNotImplementedYet lets the test see that the extension's
    // answer reaches the caller unchanged.
    return eInvalidInput;
  }
  OdResult getClosestPointTo(const OdDbCurve* curve, const OdGePoint3d& givenPoint,
                             OdGePoint3d& pointOnCurve, bool extend) const override {
    note(extend ? "getClosestPointTo(extend)" : "getClosestPointTo", curve);
    // Echoing the given point into the output shows that both arguments are passed through.
    pointOnCurve = givenPoint;
    return eOk;
  }

  mutable double m_lastValue = 0.0;
  mutable OdGePoint3d m_lastPoint;

private:
  void note(const char* name, const OdDbCurve* curve) const {
    m_calls.emplace_back(name);
    // The pointer is kept without a reference and is meant for comparing addresses only.
    m_lastCurve = curve;
  }
};

class CurveTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
};

TEST_F(CurveTest, WithoutExtensionForwardedOperationsAnswerNotImplemented) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  const OdGePoint3d untouched(7, 8, 9);
  OdGePoint3d point = untouched;
  EXPECT_EQ(circle->getClosestPointTo(OdGePoint3d(1, 0, 0), point), eNotImplementedYet);
  EXPECT_EQ(circle->getClosestPointTo(OdGePoint3d(1, 0, 0), OdGeVector3d::kZAxis, point),
            eNotImplementedYet);
  EXPECT_EQ(point, untouched);
  OdDbEntityPtrArray curves;
  // One null entry is put in first, so a call that cleared or extended the array would change its
  // length from 1.
  curves.append(OdDbEntityPtr());
  EXPECT_EQ(circle->getOffsetCurves(1.0, curves), eNotImplementedYet);
  EXPECT_EQ(circle->getSplitCurves(OdGeDoubleArray(), curves), eNotImplementedYet);
  EXPECT_EQ(circle->getSplitCurves(OdGePoint3dArray(), curves), eNotImplementedYet);
  EXPECT_EQ(curves.length(), 1u);
  EXPECT_EQ(circle->extend(true, OdGePoint3d(1, 1, 1)), eNotImplementedYet);
  EXPECT_EQ(circle->extend(2.0), eNotImplementedYet);
  OdDbCurvePtr projected;
  EXPECT_EQ(circle->getOrthoProjectedCurve(OdGePlane(), projected), eNotImplementedYet);
  EXPECT_TRUE(projected.isNull());
}

TEST_F(CurveTest, AttachedExtensionReceivesTheCurveFirst) {
  // The extension lives on the stack while the class descriptor refers to it, so it must be
  // detached before this test ends. The checks in between are EXPECTs, which carry on after a
  // failure and so still reach the detach.
  OdStaticRxObject<RecordingCurvePE> extension;
  OdRxClass* circleClass = OdDbCircle::classDescriptor();
  circleClass->attachExtension(OdDbCurvePE::classDescriptor(), &extension);
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  OdDbEntityPtrArray curves;
  OdGePoint3d point;

  EXPECT_EQ(circle->getOffsetCurves(2.5, curves), eOk);
  EXPECT_EQ(extension.m_lastValue, 2.5);
  OdGeDoubleArray params;
  params.append(0.75);
  EXPECT_EQ(circle->getSplitCurves(params, curves), eOk);
  EXPECT_EQ(extension.m_lastValue, 0.75);
  EXPECT_EQ(circle->extend(true, OdGePoint3d(1, 2, 3)), eInvalidInput);
  EXPECT_EQ(extension.m_lastPoint, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(circle->getClosestPointTo(OdGePoint3d(4, 5, 6), point, true), eOk);
  EXPECT_EQ(point, OdGePoint3d(4, 5, 6));
  EXPECT_EQ(extension.m_lastCurve, circle.get());
  // The log has to match in full and in order, so an extra or repeated forward would also fail
  // here.
  EXPECT_EQ(extension.m_calls,
            (std::vector<std::string>{"getOffsetCurves", "getSplitCurves(params)", "extend(start)",
                                      "getClosestPointTo(extend)"}));
  // Operations the extension leaves to its base answer 3 through it.
  EXPECT_EQ(circle->extend(1.0), eNotImplementedYet);

  circleClass->detachExtension(OdDbCurvePE::classDescriptor());
  EXPECT_EQ(circle->getOffsetCurves(2.5, curves), eNotImplementedYet);
}

TEST_F(CurveTest, ComposedOperationsStopAtTheFirstFailure) {
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setRadius(2.0);
  double dist = -1.0;
  // The centre has no parameter.
  EXPECT_EQ(circle->getDistAtPoint(OdGePoint3d::kOrigin, dist), eInvalidInput);
  EXPECT_EQ(dist, -1.0);
  // The point gives parameter pi/2, and pi/2 times radius 2 is a distance of pi.
  EXPECT_EQ(circle->getDistAtPoint(OdGePoint3d(0, 2, 0), dist), eOk);
  EXPECT_NEAR(dist, 3.14159265358979, 1e-12);
  OdGeVector3d deriv;
  // The point (2,0,0) has parameter 0, where the derivative is (0, 2, 0).
  EXPECT_EQ(circle->getFirstDeriv(OdGePoint3d(2, 0, 0), deriv), eOk);
  EXPECT_TRUE(deriv.isEqualTo(OdGeVector3d(0, 2, 0)));

  const OdDbLinePtr line = OdDbLine::createObject();
  line->setEndPoint(OdGePoint3d(3, 4, 0));
  OdGePoint3d point;
  // The line from the origin to (3,4,0) has length 5, so distance 2.5 is its midpoint.
  EXPECT_EQ(line->getPointAtDist(2.5, point), eOk);
  EXPECT_EQ(point, OdGePoint3d(1.5, 2, 0));
}

// Registration must strictly alternate: a second rxInit fails with eExtendedError, and a second
// rxUninit with eNotInitializedYet.
TEST(CurveRegistration, ExtensionClassesRegisterOnce) {
  const OdTestRuntimeScope runtime;
  OdDbCurvePE::rxInit();
  OdDbSplinePE::rxInit();
  EXPECT_EQ(OdDbCurvePE::classDescriptor()->name(), OdString(u"OdDbCurvePE"));
  EXPECT_EQ(OdDbSplinePE::classDescriptor()->parentClass(), OdRxObject::classDescriptor());
  EXPECT_EQ(odTestCodeOf([] { OdDbCurvePE::rxInit(); }), eExtendedError);
  // Classes are removed in the reverse order of registration.
  OdDbSplinePE::rxUninit();
  OdDbCurvePE::rxUninit();
  EXPECT_EQ(OdDbCurvePE::classDescriptor(), nullptr);
  EXPECT_EQ(odTestCodeOf([] { OdDbCurvePE::rxUninit(); }), eNotInitializedYet);
}

} // namespace
