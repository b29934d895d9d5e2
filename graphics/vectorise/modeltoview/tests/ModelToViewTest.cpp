// The model-to-view process: the model transform stack, the view matrices, deviations, and the
// clip stages that nested boundaries insert.

#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"

#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Two points stand for opposite corners of an upright rectangle rather than for a polygon. With
// (0, 0) and (10, 10) the tests expect a horizontal line at y 5 to be cut at x 0 and x 10. The
// callers give the lower left corner first.
OdGiClipBoundary rectangleBoundary(double x0, double y0, double x1, double y1) {
  OdGiClipBoundary boundary;
  boundary.m_Points.append(OdGePoint2d(x0, y0));
  boundary.m_Points.append(OdGePoint2d(x1, y1));
  return boundary;
}

// Puts one process between two entry points, for model and eye primitives, and a recorder that
// keeps what comes out. The tests push state on the process, send primitives in and compare the
// recorded points. Each test gets a new fixture, so nothing pushed in one test reaches another.
class GiModelToViewProc : public ::testing::Test {
protected:
  // Links the process on both sides before a test body runs: the recorder as destination, the two
  // entry points as sources. View, device and model transforms stay untouched, so until a test
  // sets one, model coordinates come out as they went in.
  GiModelToViewProc() {
    m_process = OdGiModelToViewProc::createObject();
    m_process->output().setDestGeometry(m_destination);
    m_process->modelInput().addSourceNode(m_model);
    m_process->eyeInput().addSourceNode(m_eye);
    m_process->setDrawContext(&m_drawContext);
    // One value for each deviation kind, 0 to 4. The length matters, because a kind past the end
    // of the array is answered with an error.
    OdGeDoubleArray deviations;
    deviations.resize(5, 0.01);
    m_process->setDeviation(deviations);
  }
  // Undoes the links of the constructor while the process, the context and the entry points are
  // all still alive, since members are destroyed only after this body.
  ~GiModelToViewProc() override {
    m_process->setDrawContext(nullptr);
    m_process->modelInput().removeSourceNode(m_model);
    m_process->eyeInput().removeSourceNode(m_eye);
  }

  // Reaches what the interface does not offer, such as the number of clip stages. The cast is to a
  // reference, so a process of another implementation throws std::bad_cast instead of giving a
  // null pointer.
  OdGiModelToViewProcImpl& impl() { return dynamic_cast<OdGiModelToViewProcImpl&>(*m_process); }
  // The line from a to b through the model input; the points that arrive.
  std::vector<std::vector<OdGePoint3d>> modelLine(const OdGePoint3d& a, const OdGePoint3d& b) {
    // The recorder keeps its calls from one line to the next, so without this the pieces of an
    // earlier line would be counted again.
    m_destination.clear();
    const OdGePoint3d points[] = {a, b};
    // The destination is asked for at each call and not kept, so the line enters wherever the
    // model input leads at that moment, with the clip stages pushed by then.
    m_model.destGeometry().polylineProc(2, points);
    std::vector<std::vector<OdGePoint3d>> pieces;
    // One recorded call makes one piece. A line cut in two gives two entries, and a line clipped
    // away gives an empty result.
    for (const OdTestConveyorCall& call : m_destination.calls())
      pieces.push_back(call.points);
    return pieces;
  }

  // The order of these members is a rule: they are built from top to bottom and destroyed from
  // bottom to top. The runtime and the module thus come first and go last, after the objects that
  // are created under them.
  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdTestConveyorContext m_drawContext;
  OdTestConveyorRecorder m_destination;
  OdGiConveyorEntryPoint m_model;
  OdGiConveyorEntryPoint m_eye;
  // Stands last so that its reference is given up first, while the recorder and the entry points
  // it was linked to still exist.
  OdGiModelToViewProcPtr m_process;
};

TEST_F(GiModelToViewProc, ANewProcessChangesNothingAndClipsNothing) {
  // A second process beside the fixture's own, because that one already has a destination and
  // deviations set.
  const OdGiModelToViewProcPtr fresh = OdGiModelToViewProc::createObject();
  EXPECT_EQ(fresh->worldToEyeTransform(), OdGeMatrix3d::kIdentity);
  EXPECT_EQ(fresh->eyeToWorldTransform(), OdGeMatrix3d::kIdentity);
  EXPECT_EQ(fresh->modelToEyeTransform(), OdGeMatrix3d::kIdentity);
  EXPECT_EQ(fresh->eyeToModelTransform(), OdGeMatrix3d::kIdentity);
  EXPECT_EQ(fresh->modelToWorldTransform(), OdGeMatrix3d::kIdentity);
  EXPECT_FALSE(fresh->isClipping());
  EXPECT_FALSE(fresh->isEverythingClipped());
  // With no destination set, the output answers with the shared empty geometry, compared here by
  // address.
  EXPECT_EQ(&fresh->output().destGeometry(), &odgiEmptyGeometry);
  // No deviation was set on this process, so the five kinds answer 0.0 wherever the point lies.
  for (OdInt32 kind = 0; kind < 5; ++kind)
    EXPECT_EQ(fresh->deviation().deviation(kind, OdGePoint3d(1, 2, 3)), 0.0);
  EXPECT_EQ(fresh->modelDeviation().deviation(4, OdGePoint3d()), 0.0);
  // The two empty stacks refuse a pop with different codes: eNotApplicable for the boundaries,
  // eInvalidIndex for the transforms. ADD_FAILURE is reached only if the pop returns normally.
  try {
    fresh->popClipBoundary();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotApplicable);
  }
  try {
    fresh->popModelTransform();
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  // This line runs through the fixture's process, which has a destination to record it. With no
  // transforms set it arrives in one piece with exactly the same points.
  EXPECT_EQ(modelLine({1, 2, 3}, {4, 5, 6}),
            (std::vector<std::vector<OdGePoint3d>>{{{1, 2, 3}, {4, 5, 6}}}));
}

TEST_F(GiModelToViewProc, ModelTransformsComposeWithThePreviousTop) {
  // A translation and a rotation do not commute, so the check on a * b would fail if the stack
  // multiplied in the other order. The matrix pushed last acts on a point first.
  const OdGeMatrix3d a = OdGeMatrix3d::translation({1, 2, 3});
  const OdGeMatrix3d b = OdGeMatrix3d::rotation(0.5, OdGeVector3d::kZAxis);
  m_process->pushModelTransform(a);
  m_process->pushModelTransform(b);
  EXPECT_TRUE(m_process->modelToWorldTransform().isEqualTo(a * b));
  EXPECT_TRUE(m_process->worldToModelTransform().isEqualTo((a * b).inverse()));
  m_process->popModelTransform();
  EXPECT_TRUE(m_process->modelToWorldTransform().isEqualTo(a));
  // Empties the stack, so that the loop below starts from the same identity as its own running
  // product.
  m_process->popModelTransform();
  // Five levels: the fifth grows the stack past its first block and still composes.
  OdGeMatrix3d expected;
  for (int level = 1; level <= 5; ++level) {
    const OdGeMatrix3d step =
        OdGeMatrix3d::scaling(1.0 + level) * OdGeMatrix3d::translation({double(level), 0.0, 0.0});
    m_process->pushModelTransform(step);
    // Keeps the product beside the stack, with the new step on the right as in the push. Each
    // level is then checked against all the levels under it.
    expected = expected * step;
    EXPECT_TRUE(m_process->modelToWorldTransform().isEqualTo(expected)) << level;
  }
  // A line enters under the five levels and leaves in world coordinates.
  const auto pieces = modelLine({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(pieces.size(), 1u);
  // The last level acts first: 6 * (1 + 5) = 36, then 5 * (36 + 4) = 200, 4 * (200 + 3) = 812, 3 *
  // (812 + 2) = 2442 and 2 * (2442 + 1) = 4886. The view is still the identity, so x 4886 is also
  // what comes out.
  EXPECT_TRUE(pieces[0][1].isEqualTo(expected * OdGePoint3d(1, 0, 0)));
  for (int level = 0; level < 5; ++level)
    m_process->popModelTransform();
}

TEST_F(GiModelToViewProc, TheViewMatricesReachBothInputs) {
  const OdGeMatrix3d view = OdGeMatrix3d::translation({0, 0, -10});
  const OdGeMatrix3d device = OdGeMatrix3d::scaling(2.0);
  m_process->setWorldToEyeTransform(view);
  // Every device transform set, the same one too, gives a new stamp.
  const OdUInt64 stamp = m_process->eyeToOutputStamp();
  m_process->setEyeToOutputTransform(device);
  EXPECT_NE(m_process->eyeToOutputStamp(), stamp);
  const OdUInt64 second = m_process->eyeToOutputStamp();
  m_process->setEyeToOutputTransform(device);
  EXPECT_NE(m_process->eyeToOutputStamp(), second);
  // Compared with the first stamp as well, so a stamp that merely switched between two values
  // would not pass.
  EXPECT_NE(m_process->eyeToOutputStamp(), stamp);
  m_process->pushModelTransform(OdGeMatrix3d::translation({5, 0, 0}));
  EXPECT_TRUE(m_process->eyeToWorldTransform().isEqualTo(view.inverse()));
  // The model transform acts first and the view after it, hence the view on the left.
  EXPECT_TRUE(
      m_process->modelToEyeTransform().isEqualTo(view * OdGeMatrix3d::translation({5, 0, 0})));
  EXPECT_TRUE(m_process->eyeToModelTransform().isEqualTo(
      (view * OdGeMatrix3d::translation({5, 0, 0})).inverse()));
  const auto pieces = modelLine({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(pieces.size(), 1u);
  // The origin is moved to (5, 0, 0) by the model transform, to (5, 0, -10) by the view and
  // doubled to (10, 0, -20) by the device transform.
  EXPECT_TRUE(pieces[0][0].isEqualTo({10, 0, -20}));
  // Eye primitives only get the device transform.
  m_destination.clear();
  const OdGePoint3d eyePoints[] = {{1, 1, 1}, {2, 2, 2}};
  m_eye.destGeometry().polylineProc(2, eyePoints);
  ASSERT_EQ(m_destination.calls().size(), 1u);
  // (1, 1, 1) is only doubled. Had the view been applied too, z would be -18.
  EXPECT_TRUE(m_destination.calls()[0].points[0].isEqualTo({2, 2, 2}));
  // The checks at the end expect eye to model to be the identity, which needs an empty model
  // stack.
  m_process->popModelTransform();

  // The eye system given by its axes; back to the identity, twice.
  m_process->setEyeCoordinateSystem({0, 0, 5}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
  // The eye origin is (0, 0, 5) and its x axis is world y. The world point (0, 1, 5) lies one unit
  // along that axis, so it has the eye coordinates (1, 0, 0).
  EXPECT_TRUE((m_process->worldToEyeTransform() * OdGePoint3d(0, 1, 5)).isEqualTo({1, 0, 0}));
  // The second call sets the identity over an identity, and the inverse matrices must hold after
  // that as well.
  m_process->setWorldToEyeTransform(OdGeMatrix3d::kIdentity);
  m_process->setWorldToEyeTransform(OdGeMatrix3d::kIdentity);
  EXPECT_EQ(m_process->eyeToWorldTransform(), OdGeMatrix3d::kIdentity);
  EXPECT_EQ(m_process->eyeToModelTransform(), OdGeMatrix3d::kIdentity);
  // The device transform outlives the changes of view: x 1 still comes out as 2.
  EXPECT_TRUE(modelLine({1, 0, 0}, {2, 0, 0})[0][0].isEqualTo({2, 0, 0}));
}

TEST_F(GiModelToViewProc, DeviationsFollowTheModelScaleAndTheEyeSystem) {
  OdGeDoubleArray values;
  // Five different values, so that an answer also shows which kind was read.
  for (double value : {0.5, 1.0, 2.0, 4.0, 8.0})
    values.append(value);
  m_process->setDeviation(values);
  m_process->pushModelTransform(OdGeMatrix3d::scaling(3.0));
  // Kind 1 has the value 1.0, and the model scale of 3 makes it 3.0. The eye deviation on the next
  // line stays at 1.0, as the model stack has no part in it.
  EXPECT_DOUBLE_EQ(m_process->modelDeviation().deviation(1, OdGePoint3d()), 3.0);
  EXPECT_DOUBLE_EQ(m_process->eyeDeviation().deviation(1, OdGePoint3d()), 1.0);
  // While no deviation object is set, the process implementation itself serves as the deviation.
  // The cast gives the address of that base part, which is what has to be compared.
  EXPECT_EQ(&m_process->deviation(), static_cast<const OdGiDeviation*>(&impl()));
  try {
    // Kinds run from 0 to 4, so 5 is the first one out of range.
    m_process->modelDeviation().deviation(5, OdGePoint3d());
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }

  // A deviation object answers for world points, scaled back to model units.
  class ByDistance : public OdGiDeviation {
  public:
    // Ignores the kind and answers with the distance from the world origin, so the result shows
    // which point the process handed over.
    double deviation(OdInt32, const OdGePoint3d& point) const override {
      return point.asVector().length();
    }
  } source;
  // The process refers to this very object, as the next check by address shows. The object is
  // local to the test, so the array set further down replaces it before it goes.
  m_process->setDeviation(&source);
  EXPECT_EQ(&m_process->deviation(), &source);
  // The model point (1, 0, 0) is (3, 0, 0) in the world, so the object answers 3. The factor of 3
  // between the units then gives 9.
  EXPECT_DOUBLE_EQ(m_process->modelDeviation().deviation(0, OdGePoint3d(1, 0, 0)), 9.0);
  m_process->popModelTransform();
  m_process->setWorldToEyeTransform(OdGeMatrix3d::translation({0, 0, -10}));
  // The view lowers z by 10, so the eye point z -7 is z 3 in the world, at distance 3. The view
  // has no scale, and the answer stays 3.
  EXPECT_DOUBLE_EQ(m_process->eyeDeviation().deviation(0, OdGePoint3d(0, 0, -7)), 3.0);
  // The array form drops the object.
  m_process->setDeviation(values);
  // Kind 2 of the array is 2.0 whatever the point. The object would have answered 3 here.
  EXPECT_DOUBLE_EQ(m_process->eyeDeviation().deviation(2, OdGePoint3d(0, 0, -7)), 2.0);
}

TEST_F(GiModelToViewProc, NestedBoundariesCutAndPopsRestore) {
  OdGiClipBoundary outer = rectangleBoundary(0, 0, 10, 10);
  // Reaches past the outer boundary on the left and ends inside it on the right, so the common
  // part runs from x 0 to 6 and each boundary makes one of the cuts.
  OdGiClipBoundary inner = rectangleBoundary(-5, 2, 6, 8);
  m_process->pushClipBoundary(&outer);
  EXPECT_TRUE(m_process->isClipping());
  auto pieces = modelLine({-20, 5, 0}, {20, 5, 0});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0][0].isEqualTo({0, 5, 0}));
  EXPECT_TRUE(pieces[0][1].isEqualTo({10, 5, 0}));
  m_process->pushClipBoundary(&inner);
  EXPECT_FALSE(m_process->isEverythingClipped());
  pieces = modelLine({-20, 5, 0}, {20, 5, 0});
  ASSERT_EQ(pieces.size(), 1u);
  // The left end is cut by the outer boundary at 0, the right end by the inner one at 6. With the
  // inner boundary alone the line would begin at -5.
  EXPECT_TRUE(pieces[0][0].isEqualTo({0, 5, 0}));
  EXPECT_TRUE(pieces[0][1].isEqualTo({6, 5, 0}));
  // Also under a model transform pushed after the boundaries.
  m_process->pushModelTransform(OdGeMatrix3d::translation({0, 1, 0}));
  // The model transform lifts y from 4 to 5, so this is the same world line as before and must end
  // at the same x 6.
  pieces = modelLine({-20, 4, 0}, {20, 4, 0});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0][1].isEqualTo({6, 5, 0}));
  m_process->popModelTransform();
  m_process->popClipBoundary();
  pieces = modelLine({-20, 5, 0}, {20, 5, 0});
  // Reading with at() makes a missing piece throw and fail the test, where a plain index into an
  // empty vector would be undefined.
  EXPECT_TRUE(pieces.at(0)[1].isEqualTo({10, 5, 0}));
  m_process->popClipBoundary();
  EXPECT_FALSE(m_process->isClipping());
  pieces = modelLine({-20, 5, 0}, {20, 5, 0});
  EXPECT_TRUE(pieces.at(0)[0].isEqualTo({-20, 5, 0}));

  // A process that goes with its stages still pushed takes them down.
  {
    // Has no destination. Only its end matters, which comes with the closing brace while two
    // stages are still pushed.
    const OdGiModelToViewProcPtr other = OdGiModelToViewProc::createObject();
    OdGiConveyorEntryPoint source;
    other->modelInput().addSourceNode(source);
    other->pushClipBoundary(&outer);
    other->pushClipBoundary(&inner);
    // The entry point is declared after the process and so is destroyed before it, which is why it
    // has to be unlinked by hand first.
    other->modelInput().removeSourceNode(source);
  }
}

TEST_F(GiModelToViewProc, AnInvertedBoundaryKeepsWhatLiesOutsideIt) {
  OdGiClipBoundary boundary = rectangleBoundary(0, 0, 10, 10);
  OdGiInvertedClipBoundary inverted;
  // Both boundaries carry the same points. The plain one is pushed together with the inverted one,
  // and the checks show that the inverted one decides what is kept.
  inverted.setPoints(boundary.m_Points);
  m_process->pushClipBoundary(&boundary, &inverted);
  // A line through the hole keeps its two ends.
  auto pieces = modelLine({-20, 5, 0}, {20, 5, 0});
  ASSERT_EQ(pieces.size(), 2u);
  // The ends are read with front and back, so a piece may carry further points in between.
  EXPECT_TRUE(pieces[0].front().isEqualTo({-20, 5, 0}));
  EXPECT_TRUE(pieces[0].back().isEqualTo({0, 5, 0}));
  EXPECT_TRUE(pieces[1].front().isEqualTo({10, 5, 0}));
  EXPECT_TRUE(pieces[1].back().isEqualTo({20, 5, 0}));
  // Wholly inside: gone; wholly outside, also far away: whole.
  EXPECT_TRUE(modelLine({2, 2, 0}, {8, 8, 0}).empty());
  // Passes above the hole, with y going from 30 to 40 while the hole ends at 10. Its ends at x
  // -500 and 500 show that the outer side has no near limit.
  pieces = modelLine({-500, 30, 0}, {500, 40, 0});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0].back().isEqualTo({500, 40, 0}));
  // A fill half inside keeps its outer half.
  m_destination.clear();
  // Ten wide and six high, with the hole's left edge at x 0 running through its middle. The half
  // from x 0 to 5 falls into the hole.
  const OdGePoint3d square[] = {{-5, 2, 0}, {5, 2, 0}, {5, 8, 0}, {-5, 8, 0}};
  m_model.destGeometry().polygonProc(4, square);
  double area = 0.0;
  for (const OdTestConveyorCall& call : m_destination.calls()) {
    for (const OdGePoint3d& point : call.points)
      EXPECT_LE(point.x, 1e-6);
    // Sums the signed cross products of neighbouring points, which is twice the area. The outer
    // half may come as several polygons, so the sum runs over all the calls, and the index wraps
    // round to close each polygon.
    for (std::size_t i = 0; i < call.points.size(); ++i) {
      const OdGePoint3d& a = call.points[i];
      const OdGePoint3d& b = call.points[(i + 1) % call.points.size()];
      area += a.x * b.y - b.x * a.y;
    }
  }
  // The whole square has the area 10 * 6 = 60, and 30 of it is left. Taking the absolute value at
  // the end allows either direction of the points.
  EXPECT_NEAR(std::fabs(area) / 2.0, 30.0, 1e-6);
  m_process->popClipBoundary();
  // One pop takes down what the push of the two boundaries put up.
  EXPECT_FALSE(m_process->isClipping());
}

TEST_F(GiModelToViewProc, ABoundaryApartFromTheOneBelowClipsEverything) {
  OdGiClipBoundary outer = rectangleBoundary(0, 0, 10, 10);
  // Leaves a gap from x 10 to 20 to the outer boundary, while the next one shares its edge at x
  // 10.
  OdGiClipBoundary apart = rectangleBoundary(20, 0, 30, 10);
  OdGiClipBoundary touching = rectangleBoundary(10, 0, 30, 10);
  m_process->pushClipBoundary(&outer);
  m_process->pushClipBoundary(&apart);
  EXPECT_TRUE(m_process->isEverythingClipped());
  // Pushes on an empty stage only count; it stays until the pop at count 1.
  m_process->pushClipBoundary(&outer);
  // The empty stage had count 1, the push made it 2 and this pop brings it back to 1. Everything
  // therefore stays clipped until the next pop.
  m_process->popClipBoundary();
  EXPECT_TRUE(m_process->isEverythingClipped());
  m_process->popClipBoundary();
  EXPECT_FALSE(m_process->isEverythingClipped());
  // Only the stage of the outer boundary is left. The push made while everything was clipped added
  // no stage of its own.
  EXPECT_EQ(impl().clipStageCount(), 1);
  // The stage below works as before.
  EXPECT_TRUE(modelLine({-20, 5, 0}, {20, 5, 0}).at(0)[1].isEqualTo({10, 5, 0}));

  // Touching boxes are not apart, nor are boundaries whose clip directions differ.
  m_process->pushClipBoundary(&touching);
  EXPECT_FALSE(m_process->isEverythingClipped());
  m_process->popClipBoundary();
  OdGiClipBoundary tilted = apart;
  // Turning about x tilts the direction of clipping. The boxes are still apart as numbers, but
  // they lie in different planes and cannot be compared, so the stage must not count as empty.
  tilted.m_xToClipSpace = OdGeMatrix3d::rotation(0.3, OdGeVector3d::kXAxis);
  m_process->pushClipBoundary(&tilted);
  EXPECT_FALSE(m_process->isEverythingClipped());
  m_process->popClipBoundary();

  // A boundary of one point bounds no region.
  OdGiClipBoundary single;
  single.m_Points.append(OdGePoint2d(5, 5));
  m_process->pushClipBoundary(&single);
  EXPECT_TRUE(m_process->isEverythingClipped());
  m_process->popClipBoundary();
  // The second pop takes down the outer boundary, which has been pushed since the start of the
  // test.
  m_process->popClipBoundary();
  EXPECT_FALSE(m_process->isClipping());
}

TEST_F(GiModelToViewProc, AStageTessellatesWithDeviationsInItsOwnUnits) {
  // The clip space is half the model's size: the clipper gets half the deviation, so the
  // circle's chords stray at most the model deviation from it.
  const double deviation = 0.1;
  // The scale of 1 is the plain case, where both spaces have the same units.
  for (const double clipScale : {0.5, 1.0}) {
    SCOPED_TRACE(clipScale);
    OdGeDoubleArray values;
    values.resize(5, deviation);
    m_process->setDeviation(values);
    // Only the right edge meets the circle. It is given in clip space, 2.5 at scale 0.5, and so
    // lies at x 5 in the model for both scales. The other edges are at least 100 away from the
    // centre, for a radius of 10.
    OdGiClipBoundary boundary = rectangleBoundary(-100, -100, 5 * clipScale, 100);
    boundary.m_xToClipSpace = OdGeMatrix3d::scaling(clipScale);
    m_process->pushClipBoundary(&boundary);
    m_destination.clear();
    m_model.destGeometry().circleProc({0, 0, 0}, 10.0, {0, 0, 1});
    double worst = 0.0;
    ASSERT_FALSE(m_destination.calls().empty());
    for (const OdTestConveyorCall& call : m_destination.calls())
      for (std::size_t i = 0; i + 1 < call.points.size(); ++i) {
        // A chord is furthest from its arc at its middle, so the radius less the distance of the
        // middle from the centre is the error of that chord.
        const OdGePoint3d middle = call.points[i] + (call.points[i + 1] - call.points[i]) / 2;
        EXPECT_LE(call.points[i].x, 5 + 1e-9);
        // Chords touching the cut at x 5 are left out, since they do not follow the whole arc. One
        // running along the edge would have its middle at (5, 0) and look like an error of 5.
        if (call.points[i].x < 5 - 1e-6 && call.points[i + 1].x < 5 - 1e-6)
          worst = std::max(worst, 10.0 - middle.asVector().length());
      }
    EXPECT_LE(worst, deviation * (1 + 1e-9));
    // The lower limit catches a circle cut far too finely, which would pass the upper one. For
    // radius 10 and deviation 0.1 a chord may span about 0.28 radians, so about 23 chords make a
    // full circle.
    EXPECT_GT(worst, deviation / 4);
    m_process->popClipBoundary();
  }
}

TEST_F(GiModelToViewProc, AViewChangeLeavesTheOldestStageAlone) {
  OdGiClipBoundary boundary = rectangleBoundary(0, 0, 10, 10);
  m_process->pushClipBoundary(&boundary);
  // Moves the view by 100 while the boundary is already pushed.
  m_process->setWorldToEyeTransform(OdGeMatrix3d::translation({100, 0, 0}));
  // The stage keeps the view of its push.
  auto pieces = modelLine({-20, 5, 0}, {20, 5, 0});
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_TRUE(pieces[0][0].isEqualTo({0, 5, 0}));
  m_process->popClipBoundary();
  m_process->pushClipBoundary(&boundary);
  pieces = modelLine({-20, 5, 0}, {20, 5, 0});
  // The new stage is made under the new view: the line is cut at world x 0, which the view moves
  // to 100.
  EXPECT_TRUE(pieces.at(0)[0].isEqualTo({100, 5, 0}));
  m_process->popClipBoundary();
}

} // namespace
