/*
 * Checks the adapter through which a surface of revolution record answers the geometry library's
 * surface calls. The tests build a record from a straight profile, set an adapter on it, and
 * compare points, derivatives and parameters with values worked out by hand. The file object owns
 * the record and the adapter borrows it, so the file is declared first and outlives the adapter.
 * Calls the adapter does not answer go through the global error hook, which throws unless a test
 * replaces it for a scope. The last test follows the same adapter inside the surface made for the
 * engine.
 */
#include "modeler/acis/geom/spl_sur_ExternalImpl.h"

#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/definitions/ABSurface_ExternalImpl.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/SplSurSubtypes.h"

#include "geometry/entities/OdGeNotImplemented.h"
#include "geometry/surfaces/OdGeExternalSurface.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/values/OdGeContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace ACIS;

constexpr double kPi = 3.14159265358979323846;

// The geometry error hook replaced for one scope.
class HookScope {
public:
  // The initialiser runs before the body, so the old hook is saved before it is overwritten.
  explicit HookScope(OdGeErrorFunc hook) : m_saved(OdGeContext::errorFunc) {
    OdGeContext::errorFunc = hook;
  }
  // Runs on an early return or exception too, so a quiet hook cannot leak into later tests.
  ~HookScope() { OdGeContext::errorFunc = m_saved; }

private:
  OdGeErrorFunc m_saved;
};

// Returning instead of throwing lets the caller go on to its neutral return value.
void ignoreErrors(OdResult) {}

// A revolution about the z axis of the line x = radius (along z, u in [0, 1]), v in [0, 2π].
Rot_spl_sur& revolution(File& file, const OdGePoint3d& root, const OdGeVector3d& direction) {
  // The file owns its subtype objects.
  auto& rot = *new Rot_spl_sur(&file);
  // Root and direction shape the surface: (2,0,0) with (0,0,1) gives a cylinder of radius 2, and
  // (0,0,0) with (1,0,0) a flat disc of radius 1.
  auto line = std::make_unique<StraightDef>(&file);
  line->set(root, direction);
  line->setInterval(OdGeInterval(0.0, 1.0, 1e-12));
  rot.profile = std::move(line);
  rot.axisRoot = OdGePoint3d(0, 0, 0);
  rot.axisDirection = OdGeVector3d(0, 0, 1);
  rot.setRangeU(OdGeInterval(0.0, 1.0, 1e-12));
  rot.setRangeV(OdGeInterval(0.0, 2 * kPi, 1e-12));
  return rot;
}

// The last argument of set is false, so the adapter does not own the record and must not be used
// after the file is gone.
std::unique_ptr<spl_sur_ExternalImpl> adapterOn(Rot_spl_sur& rot) {
  auto adapter = std::make_unique<spl_sur_ExternalImpl>();
  adapter->set(&rot, 0, false);
  return adapter;
}

TEST(RevolutionAdapter, EvaluatesTheProfileTurnedAboutTheAxis) {
  File file;
  Rot_spl_sur& rot = revolution(file, OdGePoint3d(2, 0, 0), OdGeVector3d(0, 0, 1));
  spl_sur_ExternalImpl adapter;
  adapter.set(&rot, 0, false);
  EXPECT_TRUE(adapter.isDefined());
  EXPECT_EQ(adapter.type(), kExternalSurface);
  // Pins the number behind the enumerator, so that a reordered enum is noticed.
  EXPECT_EQ(static_cast<int>(adapter.type()), 50);
  EXPECT_FALSE(adapter.isTorus() || adapter.isCylinder() || adapter.isNurbs());

  EXPECT_TRUE(adapter.evalPoint(OdGePoint2d(0.5, 0.0)).isEqualTo(OdGePoint3d(2, 0, 0.5)));
  // The profile point (2, 0, 0.5) turned a quarter about z comes to (0, 2, 0.5).
  const OdGePoint3d quarter = adapter.evalPoint(OdGePoint2d(0.5, kPi / 2));
  EXPECT_TRUE(quarter.isEqualTo(OdGePoint3d(0, 2, 0.5))) << quarter.x << " " << quarter.y;

  OdGeVector3dArray derivatives;
  OdGeVector3d normal;
  adapter.evalPoint(OdGePoint2d(0.5, kPi / 2), 1, derivatives, normal);
  ASSERT_EQ(derivatives.length(), 2u);
  EXPECT_TRUE(derivatives[0].isEqualTo(OdGeVector3d(0, 0, 1)));
  // Entry 0 is the u derivative and entry 1 the v derivative. The latter is axis × radius vector,
  // (0,0,1) × (0,2,0) = (-2,0,0), so its length is the radius.
  EXPECT_NEAR(derivatives[1].length(), 2.0, 1e-12);
  EXPECT_TRUE(derivatives[1].isEqualTo(OdGeVector3d(-2, 0, 0)));
  // The normal is the unit vector of u derivative × v derivative: (0,0,1) × (-2,0,0) = (0,-2,0),
  // which points at the axis.
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d(0, -1, 0)));
  adapter.reverseNormal();
  adapter.evalPoint(OdGePoint2d(0.5, kPi / 2), 1, derivatives, normal);
  EXPECT_TRUE(normal.isEqualTo(OdGeVector3d(0, 1, 0)));

  // A profile point on the axis turns nowhere: the v derivative is axis × tangent.
  File radial;
  Rot_spl_sur& disc = revolution(radial, OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  const auto onAxis = adapterOn(disc);
  onAxis->evalPoint(OdGePoint2d(0.0, kPi / 2), 1, derivatives);
  // The tangent (1,0,0) turned a quarter is (0,1,0), and (0,0,1) × (0,1,0) = (-1,0,0).
  EXPECT_TRUE(derivatives[0].isEqualTo(OdGeVector3d(0, 1, 0)));
  EXPECT_TRUE(derivatives[1].isEqualTo(OdGeVector3d(-1, 0, 0)));

  // Envelope and closure come from the record.
  OdGeInterval u, v;
  adapter.getEnvelope(u, v);
  EXPECT_EQ(v.upperBound(), 2 * kPi);
  // The envelope spans a whole turn, yet the answer follows closureV and changes when that is set
  // below.
  EXPECT_FALSE(adapter.isClosedInV(OdGeContext::tol));
  rot.closureV.setValue(2);
  EXPECT_TRUE(adapter.isClosedInV(OdGeContext::tol));
}

TEST(RevolutionAdapter, ParametersOfPointsComeIntoTheEnvelope) {
  File file;
  Rot_spl_sur& rot = revolution(file, OdGePoint3d(2, 0, 0), OdGeVector3d(0, 0, 1));
  const auto owned = adapterOn(rot);
  const spl_sur_ExternalImpl& adapter = *owned;
  // u is the height along the profile, 0.25, and v the angle of (0, 2), which is π/2.
  OdGePoint2d param = adapter.paramOf(OdGePoint3d(0, 2, 0.25), OdGeContext::tol);
  EXPECT_NEAR(param.x, 0.25, 1e-9);
  EXPECT_NEAR(param.y, kPi / 2, 1e-9);
  EXPECT_TRUE(adapter.isOn(OdGePoint3d(0, 2, 0.25), param, OdGeContext::tol));
  // The first point is off the radius. The next one lies on the endless cylinder but at height
  // 1.5, beyond the u range [0, 1].
  EXPECT_FALSE(adapter.isOn(OdGePoint3d(0, 3, 0.25), param, OdGeContext::tol));
  EXPECT_FALSE(adapter.isOn(OdGePoint3d(0, 2, 1.5), param, OdGeContext::tol));

  struct Case {
    double low, high, expected;
  };
  // The angle π/2 is moved by whole turns into the range: + 2π gives 5π/2 in [π, 3π], - 4π gives
  // -7π/2 in [-4π, -3π], and [-π, π] already holds it.
  for (const Case& c : {Case{kPi, 3 * kPi, 5 * kPi / 2}, Case{-4 * kPi, -3 * kPi, -7 * kPi / 2},
                        Case{-kPi, kPi, kPi / 2}}) {
    // The adapter sees the new range without being set again, since it reads the record at the
    // call.
    rot.setRangeV(OdGeInterval(c.low, c.high, 1e-12));
    param = adapter.paramOf(OdGePoint3d(0, 2, 0.25), OdGeContext::tol);
    EXPECT_NEAR(param.y, c.expected, 1e-9) << c.low;
  }
  // An envelope narrower than a turn takes the nearer end's side.
  rot.setRangeV(OdGeInterval(0.0, 1.0, 1e-12));
  // The angle is -π/2 or 3π/2, both outside [0, 1]. The first is 1.57 below the low end, the
  // second 3.71 above the high end, so -π/2 is taken.
  EXPECT_NEAR(adapter.paramOf(OdGePoint3d(0, -2, 0), OdGeContext::tol).y, -kPi / 2, 1e-9);
  EXPECT_NEAR(adapter.paramOf(OdGePoint3d(2, -0.01, 0), OdGeContext::tol).y, -std::atan2(0.01, 2),
              1e-9);
}

TEST(RevolutionAdapter, UnansweredOperationsReportThroughTheHook) {
  File file;
  Rot_spl_sur& rot = revolution(file, OdGePoint3d(2, 0, 0), OdGeVector3d(0, 0, 1));
  const auto owned = adapterOn(rot);
  spl_sur_ExternalImpl& adapter = *owned;
  try {
    adapter.distanceTo(OdGePoint3d(), OdGeContext::tol);
    // Reached when distanceTo returns, which would otherwise let the test pass without a report.
    ADD_FAILURE() << "no report";
  } catch (const OdError_GeNotImplemted& error) {
    EXPECT_EQ(error.code(), eNotImplementedYet);
    EXPECT_EQ(error.description(), OdString(u"Not implemented yet method "
                                            u"ACIS::spl_sur_ExternalImpl::distanceTo for Ge "
                                            u"type kExternalSurface"));
  }
  OdGeVector3dArray derivatives;
  // Derivatives are answered up to order 1; order 2 is reported.
  EXPECT_THROW(adapter.evalPoint(OdGePoint2d(0.5, 0.0), 2, derivatives), OdError_GeNotImplemted);
  EXPECT_THROW(adapter.closestPointTo(OdGePoint3d(), OdGeContext::tol), OdError_GeNotImplemted);
  // Asking the adapter to own the record is refused, and the ownership flag stays false.
  EXPECT_THROW(adapter.set(&rot, 0, true), OdError_GeNotImplemted);
  EXPECT_FALSE(adapter.isOwnerOfSurface());

  // Another kind of adapter is refused and changes nothing.
  OdGeSphere sphere;
  ABSurface_ExternalImpl other(sphere, true);
  EXPECT_THROW(adapter = other, OdError_GeNotImplemted);
  EXPECT_EQ(adapter.surface(), &rot);

  // With a hook that returns, each answers its neutral value.
  const HookScope quiet(&ignoreErrors);
  // No real distance is negative, so -1 cannot be mistaken for an answer.
  EXPECT_EQ(adapter.distanceTo(OdGePoint3d(1, 1, 1), OdGeContext::tol), -1.0);
  EXPECT_EQ(adapter.closestPointTo(OdGePoint3d(1, 1, 1), OdGeContext::tol), OdGePoint3d());
  // Here the point is still right and the two first derivatives are filled in; just the second
  // order is left out.
  EXPECT_TRUE(
      adapter.evalPoint(OdGePoint2d(0.5, 0.0), 2, derivatives).isEqualTo(OdGePoint3d(2, 0, 0.5)));
  EXPECT_EQ(derivatives.length(), 2u);
}

TEST(RevolutionAdapter, TheSurfaceOfRevolutionReachesTheEngineAsAnExternalSurface) {
  File file;
  Rot_spl_sur& rot = revolution(file, OdGePoint3d(2, 0, 0), OdGeVector3d(0, 0, 1));
  const std::unique_ptr<OdGeSurface> surface(rot.makeGeSurface());
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->type(), kExternalSurface);
  // The static cast relies on the type check just above.
  auto& external = static_cast<OdGeExternalSurface&>(*surface);
  void* definition = nullptr;
  external.getExternalSurface(definition);
  // dynamic_cast cannot start from a void pointer, so the pointer is first cast to the interface
  // type.
  const auto* adapter =
      dynamic_cast<const spl_sur_ExternalImpl*>(static_cast<OdIGeExtSurface*>(definition));
  ASSERT_NE(adapter, nullptr);
  // Ownership is a chain: the surface owns the adapter, the adapter borrows the record, and the
  // file owns the record.
  EXPECT_EQ(adapter->surface(), &rot);
  EXPECT_FALSE(adapter->isOwnerOfSurface());
  EXPECT_TRUE(external.isOwnerOfSurface());
  // Points on it are those of the exact revolution.
  for (int i = 0; i <= 8; ++i) {
    // Nine angles from 0 to 2π in steps of π/4, so both ends of the turn are included.
    const double angle = i * kPi / 4;
    const OdGePoint3d point = surface->evalPoint(OdGePoint2d(0.75, angle));
    EXPECT_NEAR(std::hypot(point.x, point.y), 2.0, 1e-12);
    EXPECT_NEAR(point.z, 0.75, 1e-12);
  }
  // Without a profile there is no exact surface (the spline definition offers its approximation).
  File bare;
  EXPECT_EQ(std::unique_ptr<OdGeSurface>((*new Rot_spl_sur(&bare)).makeGeSurface()), nullptr);

  // Copies carry the normal direction.
  const auto ownedReversed = adapterOn(rot);
  spl_sur_ExternalImpl& reversed = *ownedReversed;
  reversed.reverseNormal();
  const std::unique_ptr<OdIGeExternalSurface> copy(reversed.copy());
  EXPECT_TRUE(copy->isNormalReversed());
  spl_sur_ExternalImpl assigned;
  // The argument has the interface type. It is accepted because the object behind it is the same
  // kind of adapter, and both then refer to one record.
  assigned = *copy;
  EXPECT_TRUE(assigned.isNormalReversed());
  EXPECT_EQ(assigned.surface(), &rot);
}

} // namespace
