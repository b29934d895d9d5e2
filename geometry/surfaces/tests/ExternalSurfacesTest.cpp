/*
 * Checks the plain and the bounded wrapper that present a surface made elsewhere as a library
 * surface. Two fake modeler objects answer with values the tests recognise, such as the kinds 7
 * and 9, and native planes are wrapped as well. The fakes count copies and destructions in one
 * shared tally, which shows who owns what: a referring wrapper does neither, an owning one copies
 * on the way in and deletes at its end. A test that reads the tally resets it after building its
 * own fake; where destruction matters, an inner block ends the wrappers before the last check.
 */
#include "geometry/surfaces/OdGeExternalBoundedSurface.h"
#include "geometry/surfaces/OdGeExternalSurface.h"

#include "geometry/entities/OdGePointOnSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/testsupport/GeErrorRecorder.h"
#include "geometry/testsupport/GeExpectNear.h"
#include "geometry/testsupport/GeNotImplementedCheck.h"
#include "geometry/values/OdGeInterval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Tally shared by both fakes. copies goes up in copy(), not in the copy constructor. destroyed
// goes up in the destructors, so a fake on the stack counts as well, but after the checks of its
// test have run.
struct Counts {
  int copies = 0;
  int destroyed = 0;
};

Counts& counts() {
  static Counts value;
  return value;
}

// The shape and evaluation the fakes answer with.
class FakeShape {
public:
  // Evaluation comes from this sphere whatever the flags below say; isSphereShape changes the
  // answer to isSphere and nothing else in the fake.
  OdGeSphere sphere{2.0, OdGePoint3d(1, 2, 3)};
  bool nurbs = false;
  bool isSphereShape = true;
  bool reversed = false;
};

// A modeler surface of type kExternalSurface (or of `type` to pose as another kind of object).
class FakeModelerSurface : public OdIGeExternalSurface {
public:
  // The type decides whether a wrapper forwards its queries: an object posing as kSphere can be
  // referred to but is not asked.
  explicit FakeModelerSurface(OdGeEntityKind type = kExternalSurface) : m_type(type) {}
  FakeModelerSurface(const FakeModelerSurface&) = default;
  ~FakeModelerSurface() override { ++counts().destroyed; }

  OdInt32 externalSurfaceKind() const override { return 7; }
  bool isPlane() const override { return false; }
  bool isSphere() const override { return shape.isSphereShape; }
  bool isCylinder() const override { return false; }
  bool isCone() const override { return false; }
  bool isEllipCylinder() const override { return false; }
  bool isEllipCone() const override { return false; }
  bool isTorus() const override { return false; }
  // The plain wrapper does not pass this on but answers from its own flag: a referring one says
  // false over this true.
  bool isOwnerOfSurface() const override { return true; }
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override {
    shape.sphere.getEnvelope(uRange, vRange);
  }
  bool isClosedInU(const OdGeTol& tol) const override { return shape.sphere.isClosedInU(tol); }
  bool isClosedInV(const OdGeTol& tol) const override { return shape.sphere.isClosedInV(tol); }
  OdGePoint3d evalPoint(const OdGePoint2d& param, int count, OdGeVector3dArray& derivatives,
                        OdGeVector3d& normal) const override {
    return shape.sphere.evalPoint(param, count, derivatives, normal);
  }
  OdGePoint3d evalPoint(const OdGePoint2d& param, int count,
                        OdGeVector3dArray& derivatives) const override {
    OdGeVector3d normal;
    return shape.sphere.evalPoint(param, count, derivatives, normal);
  }
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override {
    return shape.sphere.evalPoint(param);
  }
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol& tol) const override {
    return shape.sphere.paramOf(point, tol);
  }
  bool isNormalReversed() const override { return shape.reversed; }
  bool isOn(const OdGePoint3d& point, OdGePoint2d& param, const OdGeTol& tol) const override {
    param = shape.sphere.paramOf(point, tol);
    return true;
  }
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol&) const override {
    return point;
  }
  // Fixed, so the forwarding test can tell this answer from the true distance, which is 0 for its
  // point on the sphere.
  double distanceTo(const OdGePoint3d&, const OdGeTol&) const override { return 0.25; }
  void reverseNormal() override { shape.reversed = !shape.reversed; }
  void getClosestPointTo(const OdGePoint3d& point, OdGePointOnSurface& result,
                         const OdGeTol& tol) const override {
    // Sets the parameter and leaves the surface of the result alone; the forwarding test expects
    // to find the wrapper there, not the fake's sphere.
    result.setParameter(shape.sphere.paramOf(point, tol));
  }
  OdGeEntityKind type() const override { return m_type; }

  bool isNurbs() const override { return shape.nurbs; }
  bool isDefined() const override { return true; }
  bool isNativeSurface(OdGeSurface*&) const override { return false; }
  void set(void*, OdInt32, bool) override {}
  void setToOwnSurface() override {}
  // The caller owns the result. shape and m_type are copied by value, so later changes to the
  // original do not reach the copy.
  OdIGeExternalSurface* copy() const override {
    ++counts().copies;
    return new FakeModelerSurface(*this);
  }

  FakeShape shape;

private:
  OdGeEntityKind m_type;
};

// A modeler face of type kExternalBoundedSurface with two contours.
class FakeBoundedSurface : public OdIGeExternalBoundedSurface {
public:
  ~FakeBoundedSurface() override { ++counts().destroyed; }

  OdInt32 externalSurfaceKind() const override { return 9; }
  bool isPlane() const override { return true; }
  bool isSphere() const override { return false; }
  bool isCylinder() const override { return false; }
  bool isCone() const override { return false; }
  bool isEllipCylinder() const override { return false; }
  bool isEllipCone() const override { return false; }
  bool isTorus() const override { return false; }
  // The bounded wrapper passes this answer on, so it says false even when it owns its copy of the
  // face.
  bool isOwnerOfSurface() const override { return false; }
  void getEnvelope(OdGeInterval& uRange, OdGeInterval& vRange) const override {
    uRange.set(0, 1);
    vRange.set(0, 2);
  }
  bool isClosedInU(const OdGeTol&) const override { return false; }
  bool isClosedInV(const OdGeTol&) const override { return false; }
  OdGePoint3d evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray&,
                        OdGeVector3d&) const override {
    // The face is the plane z = 5 with x and y as parameters; the derivative overloads fill in
    // neither derivatives nor normal.
    return evalPoint(param);
  }
  OdGePoint3d evalPoint(const OdGePoint2d& param, int, OdGeVector3dArray&) const override {
    return evalPoint(param);
  }
  OdGePoint3d evalPoint(const OdGePoint2d& param) const override {
    return OdGePoint3d(param.x, param.y, 5);
  }
  OdGePoint2d paramOf(const OdGePoint3d& point, const OdGeTol&) const override {
    return OdGePoint2d(point.x, point.y);
  }
  bool isNormalReversed() const override { return false; }
  bool isOn(const OdGePoint3d&, OdGePoint2d&, const OdGeTol&) const override { return false; }
  OdGePoint3d closestPointTo(const OdGePoint3d& point, const OdGeTol&) const override {
    return OdGePoint3d(point.x, point.y, 5);
  }
  double distanceTo(const OdGePoint3d& point, const OdGeTol&) const override {
    return std::fabs(point.z - 5);
  }
  void reverseNormal() override {}
  void getClosestPointTo(const OdGePoint3d&, OdGePointOnSurface&, const OdGeTol&) const override {}
  OdGeEntityKind type() const override { return kExternalBoundedSurface; }

  bool isDefined() const override { return true; }
  void getBaseSurface(OdGeExternalSurface&) const override {}
  void getBaseSurface(OdGeSurface*& surface) const override { surface = nullptr; }
  bool isNurbs() const override { return false; }
  bool isExternalSurface() const override { return false; }
  OdInt32 numContours() const override { return 2; }
  void getContours(OdInt32& count, OdGeCurve3dPtrArray& contours) const override {
    count = 2;
    contours.clear();
  }
  OdIGeExternalBoundedSurface* copy() const override {
    ++counts().copies;
    return new FakeBoundedSurface(*this);
  }
};

// The wrappers take an untyped pointer. Converting to the common base first matters, because a
// void pointer made straight from a derived pointer may hold another address than the base
// pointer, and a cast back to the base would then be wrong.
void* definition(OdIGeExtSurface* surface) {
  return surface;
}

// Reads back the address the wrapper holds, which lets tests tell a copy from the original. The
// null start value makes an empty wrapper yield null.
void* externalSurfaceOf(const OdGeExternalSurface& surface) {
  void* def = nullptr;
  surface.getExternalSurface(def);
  return def;
}

// Passes when the operation throws an OdError with the given code. A call that returns adds a
// failure, and an exception of another type goes on to the test framework.
template <class Operation>
void expectPlainError(Operation operation, OdResult code) {
  try {
    operation();
    ADD_FAILURE() << "no error was thrown";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), code);
  }
}

TEST(ExternalSurfaces, UndefinedWrapper) {
  const OdGeExternalSurface surface;
  EXPECT_EQ(surface.type(), kExternalSurface);
  EXPECT_TRUE(surface.isKindOf(kSurface));
  EXPECT_FALSE(surface.isDefined());
  EXPECT_EQ(surface.externalSurfaceKind(), kExternalSurfaceUndefined);
  EXPECT_FALSE(surface.isPlane() || surface.isSphere() || surface.isCylinder() ||
               surface.isCone() || surface.isEllipCylinder() || surface.isEllipCone() ||
               surface.isTorus() || surface.isNurbs());
  OdGeSurface* native = nullptr;
  EXPECT_FALSE(surface.isNativeSurface(native));
  EXPECT_EQ(externalSurfaceOf(surface), nullptr);
  // Plain errors, not the hook's not-implemented report.
  expectPlainError([&] { surface.evalPoint(OdGePoint2d(0, 0)); }, eNotImplementedYet);
  expectPlainError([&] { surface.paramOf(OdGePoint3d::kOrigin); }, eNotImplementedYet);
  expectPlainError([&] { surface.isClosedInU(); }, eNotImplementedYet);
  // The other surface queries are the base's.
  expectGeNotImplemented([&] { surface.distanceTo(OdGePoint3d::kOrigin); },
                         u"OdGeSurfaceImpl::distanceTo", u"kExternalSurface");
  EXPECT_FALSE(surface.isNormalReversed());
}

TEST(ExternalSurfaces, ForwardsToModelerSurface) {
  FakeModelerSurface modeler;
  // Reset after modeler is built. modeler lives until the test ends, so its own destructor does
  // not enter the counts checked below.
  counts() = {};
  {
    OdGeExternalSurface surface(definition(&modeler), kExternalModelerSurface, false);
    EXPECT_TRUE(surface.isDefined());
    EXPECT_FALSE(surface.isOwnerOfSurface());
    EXPECT_EQ(externalSurfaceOf(surface), definition(&modeler));
    EXPECT_EQ(surface.externalSurfaceKind(), 7);
    EXPECT_TRUE(surface.isSphere());
    EXPECT_FALSE(surface.isNurbs());

    const OdGePoint2d param(0.3, -1.2);
    const OdGePoint3d point = surface.evalPoint(param);
    expectNear(point, modeler.shape.sphere.evalPoint(param));
    expectNear(surface.paramOf(point), param, 1e-9);
    EXPECT_EQ(surface.isClosedInV(), modeler.shape.sphere.isClosedInV());
    OdGeInterval u, v;
    surface.getEnvelope(u, v);
    EXPECT_DOUBLE_EQ(v.upperBound(), std::numbers::pi);
    EXPECT_DOUBLE_EQ(surface.distanceTo(point), 0.25);

    OdGePointOnSurface closest;
    surface.getClosestPointTo(point, closest);
    EXPECT_EQ(closest.surface(), &surface);
    expectNear(closest.parameter(), param, 1e-9);

    surface.reverseNormal();
    EXPECT_TRUE(modeler.shape.reversed);
    EXPECT_TRUE(surface.isNormalReversed());
  }
  // A referring wrapper neither copies nor deletes.
  EXPECT_EQ(counts().copies, 0);
  EXPECT_EQ(counts().destroyed, 0);
}

TEST(ExternalSurfaces, OwningWrapperCopiesAndDeletes) {
  FakeModelerSurface modeler;
  counts() = {};
  {
    OdGeExternalSurface owner(definition(&modeler), kExternalModelerSurface, true);
    EXPECT_TRUE(owner.isOwnerOfSurface());
    EXPECT_NE(externalSurfaceOf(owner), definition(&modeler));
    EXPECT_EQ(counts().copies, 1);

    // Copying an owner copies its modeler object again; two wrappers sharing one object would both
    // delete it.
    const OdGeExternalSurface copy(owner);
    EXPECT_EQ(counts().copies, 2);
    EXPECT_NE(externalSurfaceOf(copy), externalSurfaceOf(owner));

    OdGeEntity3d* heapCopy = owner.copy();
    EXPECT_EQ(counts().copies, 3);
    delete heapCopy;
    EXPECT_EQ(counts().destroyed, 1);

    // Assigning a wrapper to itself keeps its surface.
    OdGeExternalSurface& self = owner;
    // Deleting the held surface before copying the source would destroy the source here, as both
    // are the same wrapper. The count staying at 3 shows that no copy is made either.
    owner = self;
    EXPECT_EQ(counts().copies, 3);
  }
  EXPECT_EQ(counts().destroyed, 3);
}

TEST(ExternalSurfaces, NativeSurface) {
  const OdGePlane plane(OdGePoint3d(0, 0, 4), OdGeVector3d::kZAxis);
  const OdGePoint2d param(1.5, -2);
  {
    // A pointer to const does not convert to a void pointer, hence the cast. The owner copies the
    // plane, so native below has another address but gives the same points.
    OdGeExternalSurface owner(const_cast<OdGePlane*>(&plane), kExternalNativeSurface, true);
    EXPECT_EQ(owner.externalSurfaceKind(), kExternalNativeSurface);
    expectNear(owner.evalPoint(param), plane.evalPoint(param));
    OdGeSurface* native = nullptr;
    EXPECT_TRUE(owner.isNativeSurface(native));
    ASSERT_NE(native, nullptr);
    EXPECT_NE(native, &plane);
    EXPECT_EQ(native, externalSurfaceOf(owner));
    expectNear(native->evalPoint(param), plane.evalPoint(param));
    EXPECT_FALSE(owner.isSphere());
    // Queries a native surface does not pass on are the base's.
    expectGeNotImplemented([&] { owner.distanceTo(OdGePoint3d::kOrigin); },
                           u"OdGeSurfaceImpl::distanceTo", u"kExternalSurface");
  }
  // The original outlives the owning wrapper.
  expectNear(plane.evalPoint(param), OdGePoint3d(1.5, -2, 4));

  // Referring this time: the address given out is that of plane itself, which must therefore
  // outlive the wrapper.
  OdGeExternalSurface referring(const_cast<OdGePlane*>(&plane), kExternalNativeSurface, false);
  OdGeSurface* native = nullptr;
  EXPECT_TRUE(referring.isNativeSurface(native));
  EXPECT_EQ(native, &plane);
}

TEST(ExternalSurfaces, SetToOwnSurfaceOnce) {
  FakeModelerSurface modeler;
  counts() = {};
  {
    OdGeExternalSurface surface(definition(&modeler), kExternalModelerSurface, false);
    // Turns the reference into an owned copy. modeler is not deleted, as it was not owned, and the
    // second call finds an owned surface and does nothing.
    surface.setToOwnSurface();
    EXPECT_TRUE(surface.isOwnerOfSurface());
    void* owned = externalSurfaceOf(surface);
    EXPECT_NE(owned, definition(&modeler));
    EXPECT_EQ(counts().copies, 1);
    surface.setToOwnSurface();
    EXPECT_EQ(externalSurfaceOf(surface), owned);
    EXPECT_EQ(counts().copies, 1);
    EXPECT_EQ(counts().destroyed, 0);
  }
  EXPECT_EQ(counts().destroyed, 1);
}

TEST(ExternalSurfaces, RefusedSetLeavesWrapperUnchanged) {
  FakeModelerSurface modeler;
  counts() = {};
  {
    OdGeExternalSurface surface(definition(&modeler), kExternalModelerSurface, true);
    void* owned = externalSurfaceOf(surface);
    // The held address, kind, ownership and destruction count together show that a refused set
    // fails before it releases the old surface.
    auto expectUnchanged = [&] {
      EXPECT_EQ(externalSurfaceOf(surface), owned);
      EXPECT_EQ(surface.externalSurfaceKind(), 7);
      EXPECT_TRUE(surface.isOwnerOfSurface());
      EXPECT_EQ(counts().destroyed, 0);
    };
    // An unsupported kind to own.
    expectPlainError([&] { surface.set(definition(&modeler), 1, true); }, eNotImplementedYet);
    expectUnchanged();
    // Nothing to copy.
    expectPlainError([&] { surface.set(nullptr, kExternalModelerSurface, true); }, eInvalidInput);
    expectUnchanged();
    {
      GeErrorRecorder recorder;
      // A null native surface is reported in a way the recorder collects, and the call returns,
      // whereas the null modeler surface above throws a plain error. In both cases the held copy
      // stays.
      surface.set(nullptr, kExternalNativeSurface, true);
      EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eInvalidInput});
    }
    expectUnchanged();
    // Back to no surface: the owned copy goes.
    surface.set(definition(&modeler), kExternalSurfaceUndefined, true);
    // The undefined kind clears the wrapper whatever pointer and ownership flag come with it: both
    // are given here and neither is kept.
    EXPECT_FALSE(surface.isDefined());
    EXPECT_FALSE(surface.isOwnerOfSurface());
    EXPECT_EQ(counts().destroyed, 1);
  }
  // Still one: the cleared wrapper has nothing left to delete when the block ends. The copy count
  // of 1 shows that the refused sets copied nothing.
  EXPECT_EQ(counts().destroyed, 1);
  EXPECT_EQ(counts().copies, 1);
}

TEST(ExternalSurfaces, ObjectOfAnotherTypeIsNotForwarded) {
  FakeModelerSurface other(kSphere);
  OdGeExternalSurface surface(definition(&other), kExternalModelerSurface, false);
  // The fake would answer true, but it is not asked. The kind below is likewise the one passed in
  // and not the fake's 7.
  EXPECT_FALSE(surface.isSphere());
  EXPECT_EQ(surface.externalSurfaceKind(), kExternalModelerSurface);
  expectGeNotImplemented([&] { surface.evalPoint(OdGePoint2d(0, 0)); },
                         u"OdGeSurfaceImpl::evalPoint", u"kExternalSurface");

  // The bounded wrapper treats the same object differently: where the plain one answers false, it
  // reports the query as not implemented.
  OdGeExternalBoundedSurface bounded(definition(&other), kExternalModelerSurface, false);
  expectGeNotImplemented([&] { bounded.isSphere(); }, u"OdGeExternalBoundedSurfaceImpl::isSphere",
                         u"kExternalBoundedSurface");
  // Owning a copy of such an object keeps nothing.
  counts() = {};
  OdGeExternalSurface owner(definition(&other), kExternalModelerSurface, true);
  EXPECT_FALSE(owner.isDefined());
  EXPECT_EQ(counts().copies, 0);
}

TEST(ExternalSurfaces, BoundedOverPlainModelerSurface) {
  FakeModelerSurface modeler;
  // With isSphereShape and nurbs both off, the fake claims no known shape, and isExternalSurface
  // answers true. Turning nurbs on further down makes it false.
  modeler.shape.isSphereShape = false;
  counts() = {};
  {
    OdGeExternalBoundedSurface bounded(definition(&modeler), kExternalModelerSurface, true);
    EXPECT_EQ(bounded.type(), kExternalBoundedSurface);
    EXPECT_TRUE(bounded.isDefined());
    EXPECT_TRUE(bounded.isExternalSurface());
    EXPECT_EQ(bounded.externalSurfaceKind(), 7);
    EXPECT_TRUE(bounded.isOwnerOfSurface());
    expectGeNotImplemented([&] { bounded.numContours(); },
                           u"OdGeExternalBoundedSurfaceImpl::numContours",
                           u"kExternalBoundedSurface");
    {
      GeErrorRecorder recorder;
      EXPECT_EQ(bounded.numContours(), 0);
      EXPECT_EQ(GeErrorRecorder::codes(), std::vector<OdResult>{eNotImplementedYet});
    }
    const OdGePoint2d param(0.5, 0.5);
    expectNear(bounded.evalPoint(param), modeler.shape.sphere.evalPoint(param));

    // The base surface is an external surface owning a further copy.
    OdGeExternalSurface base;
    bounded.getBaseSurface(base);
    EXPECT_TRUE(base.isOwnerOfSurface());
    EXPECT_EQ(base.externalSurfaceKind(), 7);
    EXPECT_EQ(counts().copies, 2);
    OdGeSurface* heapBase = nullptr;
    bounded.getBaseSurface(heapBase);
    ASSERT_NE(heapBase, nullptr);
    // Asserted before the static_cast below, which does not check the type. getBaseSurface hands
    // over a heap object that the caller deletes, and with it goes the copy it owns.
    ASSERT_TRUE(heapBase->isKindOf(kExternalSurface));
    expectNear(heapBase->evalPoint(param), modeler.shape.sphere.evalPoint(param));
    delete static_cast<OdGeExternalSurface*>(heapBase);
    EXPECT_EQ(counts().destroyed, 1);

    // Changes the original alone; bounded already holds its own copy, so a temporary wrapper that
    // refers to modeler is used to see the flag.
    modeler.shape.nurbs = true;
    EXPECT_FALSE(OdGeExternalBoundedSurface(definition(&modeler), kExternalModelerSurface, false)
                     .isExternalSurface());
  }
  // Equal counts mean that the copies held by bounded, base and heapBase are gone, while modeler
  // is still alive outside the block.
  EXPECT_EQ(counts().destroyed, counts().copies);
}

TEST(ExternalSurfaces, BoundedOverModelerFace) {
  FakeBoundedSurface face;
  counts() = {};
  {
    OdGeExternalBoundedSurface bounded(definition(&face), kExternalModelerSurface, true);
    EXPECT_EQ(counts().copies, 1);
    EXPECT_EQ(bounded.numContours(), 2);
    OdInt32 count = 0;
    OdGeCurve3dPtrArray contours;
    bounded.getContours(count, contours);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bounded.externalSurfaceKind(), 9);
    EXPECT_TRUE(bounded.isPlane());
    EXPECT_FALSE(bounded.isExternalSurface());
    // The face's own answer, not the wrapper's flag.
    EXPECT_FALSE(bounded.isOwnerOfSurface());
    OdGeInterval u, v;
    bounded.getEnvelope(u, v);
    EXPECT_DOUBLE_EQ(v.upperBound(), 2.0);
    expectNear(bounded.evalPoint(OdGePoint2d(1, 2)), OdGePoint3d(1, 2, 5));
    EXPECT_DOUBLE_EQ(bounded.distanceTo(OdGePoint3d(0, 0, 8)), 3.0);

    const OdGeExternalBoundedSurface copy(bounded);
    EXPECT_EQ(counts().copies, 2);
  }
  EXPECT_EQ(counts().destroyed, 2);
}

TEST(ExternalSurfaces, BoundedWithOtherKinds) {
  const OdGePlane plane(OdGePoint3d(0, 0, 4), OdGeVector3d::kZAxis);
  OdGeExternalBoundedSurface bounded(const_cast<OdGePlane*>(&plane), kExternalNativeSurface, false);
  EXPECT_EQ(bounded.externalSurfaceKind(), kExternalNativeSurface);
  // A native surface leaves the bounded wrapper undefined by this query, and yet it is kept and
  // evaluated: the point (1, 1, 4) below comes from plane.
  EXPECT_FALSE(bounded.isDefined());
  EXPECT_FALSE(bounded.isPlane());
  // Returns 0 without a report here, unlike the same query over a plain modeler surface.
  EXPECT_EQ(bounded.numContours(), 0);
  expectNear(bounded.evalPoint(OdGePoint2d(1, 1)), OdGePoint3d(1, 1, 4));
  expectGeNotImplemented(
      [&] {
        OdGeInterval u, v;
        bounded.getEnvelope(u, v);
      },
      u"OdGeExternalBoundedSurfaceImpl::getEnvelope", u"kExternalBoundedSurface");
  {
    GeErrorRecorder recorder;
    // Start values that make a write visible: the unsupported query must leave both ranges alone.
    // The two codes counted below come from getEnvelope and getExternalSurface, one each.
    OdGeInterval u(7, 8), v(9, 10);
    bounded.getEnvelope(u, v);
    EXPECT_DOUBLE_EQ(u.lowerBound(), 7);
    EXPECT_DOUBLE_EQ(v.upperBound(), 10);
    // Reported, then the surface is given out all the same.
    void* def = nullptr;
    bounded.getExternalSurface(def);
    EXPECT_EQ(def, &plane);
    EXPECT_EQ(GeErrorRecorder::codes().size(), 2u);
  }
  // Owning a native surface is not provided by the bounded wrapper; the wrapper stays.
  expectGeNotImplemented(
      [&] { bounded.set(const_cast<OdGePlane*>(&plane), kExternalNativeSurface, true); },
      u"OdGeExternalBoundedSurfaceImpl::set", u"kExternalBoundedSurface");
  EXPECT_EQ(bounded.externalSurfaceKind(), kExternalNativeSurface);
  EXPECT_FALSE(bounded.isOwnerOfSurface());

  const OdGeExternalBoundedSurface undefined;
  EXPECT_FALSE(undefined.isDefined());
  EXPECT_EQ(undefined.externalSurfaceKind(), kExternalSurfaceUndefined);
  // An empty bounded wrapper throws a plain error, as an empty plain one does, instead of the
  // not-implemented report.
  expectPlainError([&] { undefined.evalPoint(OdGePoint2d(0, 0)); }, eNotImplementedYet);
}

} // namespace
