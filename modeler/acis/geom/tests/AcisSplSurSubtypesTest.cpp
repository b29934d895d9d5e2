/*
 * Checks that spline surface and helix subtypes survive being written and read at many format
 * versions, and that the surfaces they compute from their own fields have the right shape. Record
 * tests build an object in a File, fill it from a shared table, turn it into a brace block, read
 * that back and compare bytes, class or single fields. Bad records are made by editing the text of
 * a good one and checking the error code. Geometry tests set only the defining curves, supports
 * and ranges, ask for the approximation, and measure sampled points against a known torus,
 * cylinder, pipe or ball. Tests pick table rows by position, so the order of the table matters to
 * them.
 */
#include "modeler/acis/geom/SplSurSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/EllipseDef.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/ABc_NURBSCurve.h"
#include "modeler/acis/geom/HelixSubtypes.h"
#include "modeler/acis/geom/IntCurveSubtypes.h"
#include "modeler/acis/geom/VarBlendSubtypes.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/surfaces/PlaneDef.h"
#include "modeler/acis/surfaces/SplineDef.h"

#include "geometry/curves/OdGeEllipArc3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace ACIS;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::writeBytes;

// Turns the outcome of an action into a number that a test can compare. It gives 0 when nothing is
// thrown, so an expected code of 2 or 6 also fails if the action succeeds. Exceptions of other
// types pass through and fail the test that made the call.
OdInt32 codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ABException& error) {
    return error.code();
  }
  return 0;
}

// The 1e-9 is the tolerance within which two knots count as equal. The values must already be in
// ascending order and include the repeated end knots.
OdGeKnotVector knotVector(std::vector<double> values) {
  OdGeDoubleArray array;
  for (double value : values)
    array.append(value);
  return OdGeKnotVector(array, 1e-9);
}

// Bilinear over [0, 2] × [0, 1].
BS3_Surface* bilinear() {
  // Points are appended with v running fastest: (0,0,0), (0,1,0), (2,0,0), (2,1,1). The last
  // corner is lifted, so the patch is twisted rather than flat, and swapping u and v would change
  // it. Halfway along both directions, at (1, 0.5), the height is 0.25.
  OdGePoint3dArray points;
  for (int u = 0; u < 2; ++u)
    for (int v = 0; v < 2; ++v)
      points.append(OdGePoint3d(u * 2.0, v, u * v));
  auto* surface = new BS3_Surface();
  // Degree 1 with 2 control points needs 2 + 1 + 1 = 4 knots in each direction. The empty weight
  // array makes the surface non-rational. The different upper knots, 2 for u and 1 for v, let a
  // test tell which direction a range was taken from.
  surface->set(1, 1, 0, 0, 2, 2, points, OdGeDoubleArray(), knotVector({0, 0, 2, 2}),
               knotVector({0, 0, 1, 1}));
  return surface;
}

// Runs through (1, 2, 3) along +z. Callers vary `end` to make the curves within one record
// distinguishable: if two curves with ends 1 and 2 changed places on reading, their intervals
// would show it.
std::unique_ptr<CurveDef> straight(File& file, double end = 1.0) {
  auto definition = std::make_unique<StraightDef>(&file);
  definition->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1));
  definition->setInterval(OdGeInterval(0.0, end, 1e-12));
  return definition;
}

// Null has two causes here: no creator is registered under the name, or the creator made an object
// that is not a spline surface. The caller need not delete the result, since it belongs to the
// file.
Spl_sur* create(File& file, const char* name) {
  const SubtypeFactory::CreateFn creator =
      SubtypeFactory::findCreator(acisSubtypeIdentifiers(), name);
  return creator ? dynamic_cast<Spl_sur*>(creator(&file)) : nullptr;
}

// Gives a support a surface, a curve and a point at once, so that none of the three is left empty
// in the record. The concrete class of the support is chosen by the caller.
void fillSupport(BlendSupport& support, File& file) {
  support.supportSurface = std::make_unique<PlaneDef>(&file);
  support.supportCurve = straight(file);
  support.supportPoint = OdGePoint3d(1, 0, 0);
}

// A variable blend with every field of its own away from its default.
void fillVarBlend(Spl_sur& s, File& file) {
  // The cast is unchecked, so this may only be given a Var_blend_spl_sur or a class derived from
  // it. Both variable blend rows of the table share this function.
  auto& blend = static_cast<Var_blend_spl_sur&>(s);
  blend.support1 = std::make_unique<BlendSupport_sur>(&file);
  fillSupport(*blend.support1, file);
  blend.support2 = std::make_unique<BlendSupport_sur>(&file);
  fillSupport(*blend.support2, file);
  // The spine ends at 3 like blendRangeU below, while blendCurve ends at 2. The narrower
  // blendRange, [0.5, 2.5], differs from both other ranges at both ends, so it cannot be mistaken
  // for either of them.
  blend.spine = straight(file, 3.0);
  blend.radiusCount.setValue(Blend_spl_sur::kSingleRadius);
  blend.radius1 = std::make_unique<Var_rad_fixed_width>(&file);
  blend.blendRangeU = OdGeInterval(0.0, 3.0, 1e-12);
  blend.blendRangeV = OdGeInterval(0.0, 1.0, 1e-12);
  blend.blendCurve = straight(file, 2.0);
  blend.convexity.setValue(false);
  blend.envelope.setValue(false);
  blend.blendRange = OdGeInterval(0.5, 2.5, 1e-12);
  OdGePoint3dArray points;
  points.append(OdGePoint3d(0, 0, 0));
  points.append(OdGePoint3d(1, 0.5, 0));
  // A degree 1 curve through the two points above, again with 2 + 1 + 1 = 4 knots and no weights.
  blend.pcurve1.set(1, knotVector({0, 0, 1, 1}), points, OdGeDoubleArray(), false);
}

// One row of the table that drives the tests. The long name creates the object and is the name
// expected at 21200, with the tube as the exception; the short name is the one expected at 21199.
struct Kind {
  const char* longName;
  const char* shortName;
  // Sets the subtype's own fields to values other than those after construction.
  std::function<void(Spl_sur&, File&)> fill;
};

// Positions are part of the contract: tests take rows 1, 2, 6, 7, 9 and 11 directly, so a new row
// belongs at the end, or those indices have to be changed with it. Each fill function casts
// without a check and must be given an object of its own row's class. The table is built once, on
// first use.
const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"exact_spl_sur", "exactsur",
       [](Spl_sur& s, File&) {
         auto& exact = static_cast<Exact_spl_sur&>(s);
         exact.exactFlag.setValue(true);
         exact.exactRangeU = OdGeInterval(0.0, 2.0, 1e-12);
         exact.exactRangeV = OdGeInterval(0.0, 1.0, 1e-12);
         exact.extendType.setValue(1);
       }},
      {"sweep_spl_sur", "sweepsur",
       [](Spl_sur& s, File& file) {
         auto& sweep = static_cast<Sweep_spl_sur&>(s);
         sweep.normalMode1.setValue(true);
         sweep.curve1 = straight(file);
         sweep.curve2 = straight(file, 2.0);
         // The odd 7 makes "0 7 0" a text that can be searched for in a written record, which is
         // how a test sees whether this vector was written at a given version.
         sweep.direction2 = OdGeVector3d(0, 7, 0);
         sweep.origin = OdGePoint3d(4, 5, 6);
         sweep.rangeStart = 0.0;
         // Equals the upper u knot of the bilinear surface. Versions that take the range from the
         // approximation therefore give the same end as versions that store it in the record.
         sweep.rangeEnd = 2.0;
         sweep.pair2High = 7.0;
         sweep.law1.setConstant(0.5);
         sweep.law2.setVector(1, 2, 3);
         sweep.law3.setConstant(2);
       }},
      {"sweep_sur", "exactsur",
       [](Spl_sur& s, File& file) {
         auto& sweep = static_cast<Sweep_sur&>(s);
         sweep.integer1 = 3;
         // The three curves end at 1, 2 and 3, so each one can be recognised after reading.
         sweep.curve1 = straight(file);
         sweep.curve2 = straight(file, 2.0);
         sweep.curve3 = straight(file, 3.0);
         sweep.isPlanar.setValue(true);
         sweep.planePoint = OdGePoint3d(1, 1, 1);
         sweep.planeNormal = OdGeVector3d(0, 0, 1);
         sweep.frameAxis2 = OdGeVector3d(0, 1, 0);
         sweep.range2 = OdGeInterval(0.0, 2.0, 1e-12);
         // Sets one entry in the middle of the array and leaves the others as constructed, so a
         // shift by one position would change the record.
         sweep.values[5] = 9.5;
         sweep.periodic.setValue(true);
         sweep.yScaling.setValue(false);
       }},
      {"rot_spl_sur", "rotsur",
       [](Spl_sur& s, File& file) {
         auto& rot = static_cast<Rot_spl_sur&>(s);
         rot.profile = straight(file);
         rot.axisRoot = OdGePoint3d(0, 0, 1);
         rot.axisDirection = OdGeVector3d(0, 0, 1);
       }},
      {"sub_spl_sur", "subsur",
       [](Spl_sur& s, File& file) {
         auto& sub = static_cast<Sub_spl_sur&>(s);
         sub.baseSurface = std::make_unique<PlaneDef>(&file);
       }},
      {"sum_spl_sur", "sumsur",
       [](Spl_sur& s, File& file) {
         auto& sum = static_cast<Sum_spl_sur&>(s);
         sum.curve1 = straight(file);
         sum.curve2 = straight(file, 2.0);
         sum.sumPoint = OdGePoint3d(1, 2, 3);
       }},
      {"VBL_SURF", "vertexblendsur",
       [](Spl_sur& s, File& file) {
         auto& vbl = static_cast<Vbl_spl_sur&>(s);
         // Two boundaries of different classes give a record with a boundary count of 2, and the
         // reader has to pick the class for each from the record. The bad-record test looks for
         // that 2 directly after the subtype name.
         auto deg = std::make_unique<BdyGeom_DegPoint>(&file);
         deg->degVector1 = OdGeVector3d(1, 0, 0);
         vbl.boundaries.push_back(std::move(deg));
         auto plane = std::make_unique<BdyGeom_Plane>(&file);
         plane->planeCurve = straight(file);
         vbl.boundaries.push_back(std::move(plane));
         // This number and the tolerance after it form the end of the text record, " 2 0.001 }",
         // which a test searches for. Changing either value here means changing that test.
         vbl.vblNumber = 2;
         vbl.setFitTolerance(0.001);
       }},
      {"rb_blend_spl_sur", "rbblnsur",
       [](Spl_sur& s, File& file) {
         auto& blend = static_cast<Rb_Blend_spl_sur&>(s);
         blend.support1 = std::make_unique<BlendSupport_sur>(&file);
         fillSupport(*blend.support1, file);
         // A different support class from the first, so both the surface and the curve form are
         // covered by one record.
         blend.support2 = std::make_unique<BlendSupport_cur>(&file);
         fillSupport(*blend.support2, file);
         blend.spine = straight(file, 3.0);
         // The sign matters: after a read at 400 the first support holds 0.5, the magnitude of
         // this value.
         blend.supportOffset1 = -0.5;
         // Two radii call for both radius objects below, of different classes so that their order
         // shows in the record.
         blend.radiusCount.setValue(Blend_spl_sur::kTwoRadii);
         blend.radius1 = std::make_unique<Var_rad_fixed_width>(&file);
         blend.radius2 = std::make_unique<Var_rad_two_ends>(&file);
         blend.crossSectionRecord.form.setValue(1);
         // A value other than 0 shows later whether the cross section was in the record: 0.25
         // means it was read, 0 that it was not.
         blend.crossSectionRecord.thumbWeight1 = 0.25;
         blend.blendRangeU = OdGeInterval(0.0, 2.0, 1e-12);
         blend.blendRangeV = OdGeInterval(0.0, 1.0, 1e-12);
         blend.blendValue2 = 4.0;
         blend.blendInteger4 = 8;
       }},
      {"tube_spl_sur", "tubesur",
       [](Spl_sur& s, File& file) {
         auto& tube = static_cast<Tube_spl_sur&>(s);
         tube.radius = 0.5;
         tube.spine = straight(file);
       }},
      {"cyl_spl_sur", "cylsur",
       [](Spl_sur& s, File& file) {
         auto& cyl = static_cast<Cyl_sur&>(s);
         cyl.curve1 = straight(file);
         auto line = std::make_unique<StraightDef>(&file);
         // The direction has length 2 on purpose. If it were normalised on the way through a
         // record, the point at parameter 0.5 would come back as (1, 2, 3.5) instead of (1, 2, 4).
         line->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 2));
         cyl.curve2 = std::move(line);
         cyl.sumPoint = OdGePoint3d(1, 2, 3);
       }},
      {"lawsur", "lawsur",
       [](Spl_sur& s, File& file) {
         auto& law = static_cast<Law_spl_sur&>(s);
         law.law.setConstant(2.5);
         auto auxiliary = std::make_unique<LawDef>(&file);
         auxiliary->setVector(1, 2, 3);
         law.auxiliaryLaws.push_back(std::move(auxiliary));
       }},
      {"pipe_spl_sur", "pipesur",
       [](Spl_sur& s, File& file) {
         auto& pipe = static_cast<Pipe_spl_sur&>(s);
         // Negative so that the sign has to survive the record; the sign decides which way round
         // the section is traversed.
         pipe.radius = -0.5;
         pipe.spine = straight(file);
         pipe.referenceCurve = straight(file, 2.0);
         pipe.pipeRange = OdGeInterval(0.0, 2.0, 1e-12);
       }},
      {"varblendsplsur", "varblendsplsur", &fillVarBlend},
      {"srf_srf_v_bl_spl_sur", "srfsrfblndsur", &fillVarBlend},
  };
  return table;
}

// The subtype written as a brace block at the version, with the framework's common part and flag.
std::string block(File& file, SUBTYPE_OBJECT& subtype, OdInt32 version, bool binary) {
  // Numbering restarts for each block, so the bytes do not depend on what was written from the
  // same file before. Without this, two writes of equal objects could not be compared byte for
  // byte.
  file.clearSubtypeNumbers();
  return writeBytes(version, binary, [&](AUXStreamOut& out) { acisWriteSubtype(&subtype, out); });
}

// Clears the numbering as the writer does, so the block is read on its own terms. The result
// belongs to the file, and its class may differ from that of the object written, because older
// versions store some subtypes under another name. Callers therefore cast it and check for null.
SUBTYPE_OBJECT* readBlock(File& file, const std::string& bytes, OdInt32 version, bool binary) {
  file.clearSubtypeNumbers();
  SUBTYPE_OBJECT* subtype = nullptr;
  readBytes(bytes, version, binary, [&](AUXStreamIn& in) { subtype = acisReadSubtype(&file, in); });
  return subtype;
}

TEST(SplSurSubtypes, EveryNameCreatesItsClass) {
  File file;
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.longName);
    Spl_sur* subtype = create(file, kind.longName);
    ASSERT_NE(subtype, nullptr);
    // 21200 is the first version with long names and 21199 the last without, so the two checks pin
    // both sides of the switch. The std::string in the condition makes it compare characters; two
    // plain pointers would compare addresses.
    EXPECT_STREQ(subtype->subtypeName(21200).chars(),
                 kind.longName == std::string("tube_spl_sur") ? "tubesur" : kind.longName);
    EXPECT_STREQ(subtype->subtypeName(21199).chars(), kind.shortName);
  }
  // Short names read as their own class; the sweep writes "sweepsur" from 400 only, and the
  // tube's long name is read but never written.
  const std::vector<std::pair<const char*, const std::type_info*>> accepted = {
      {"exactsur", &typeid(Exact_spl_sur)}, {"sweepsur", &typeid(Sweep_spl_sur)},
      {"rotsur", &typeid(Rot_spl_sur)},     {"subsur", &typeid(Sub_spl_sur)},
      {"sumsur", &typeid(Sum_spl_sur)},     {"vertexblendsur", &typeid(Vbl_spl_sur)},
      {"vbl_surf", &typeid(Vbl_spl_sur)},   {"rbblnsur", &typeid(Rb_Blend_spl_sur)},
      {"tubesur", &typeid(Tube_spl_sur)},   {"tube_spl_sur", &typeid(Tube_spl_sur)},
      {"pipesur", &typeid(Pipe_spl_sur)},   {"sweep_sur", &typeid(Sweep_sur)},
      {"CYLSUR", &typeid(Cyl_sur)},         {"law_spl_sur", &typeid(Law_spl_sur)}};
  for (const auto& [name, type] : accepted) {
    Spl_sur* subtype = create(file, name);
    ASSERT_NE(subtype, nullptr) << name;
    // Comparing typeid asks for the exact class, whereas a dynamic_cast would also accept a
    // derived one. The dereferenced pointer yields the type of the object itself, since the class
    // is polymorphic.
    EXPECT_EQ(typeid(*subtype), *type) << name;
  }
  // The pair 400 and 399 marks the boundary: one version earlier the same object goes out under
  // the exact surface's name.
  EXPECT_STREQ(create(file, "sweepsur")->subtypeName(400).chars(), "sweepsur");
  EXPECT_STREQ(create(file, "sweepsur")->subtypeName(399).chars(), "exactsur");
  EXPECT_EQ(create(file, "sweep_sur")->recordSubtypeNumber(), 21201);
  EXPECT_EQ(create(file, "rotsur")->recordSubtypeNumber(), 20900);
}

TEST(SplSurSubtypes, RecordsRoundTripAtEveryVersion) {
  File file;
  for (const Kind& kind : kinds())
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        // Names the row, version and format in a failure message, which the nested loops would
        // otherwise hide.
        SCOPED_TRACE(::testing::Message()
                     << kind.longName << " " << version << (binary ? " binary" : " text"));
        Spl_sur& original = *create(file, kind.longName);
        original.setApproximation(bilinear(), true);
        kind.fill(original, file);
        original.flag().setValue(true);
        // The first write decides what the version can hold. Fields it leaves out are missing from
        // the copy too, so comparing the second write with this one works at old versions, where
        // comparing fields with the original would not.
        const std::string first = block(file, original, version, binary);
        auto* copy = dynamic_cast<Spl_sur*>(readBlock(file, first, version, binary));
        ASSERT_NE(copy, nullptr);
        // An unknown subtype could keep its raw content and write it back unchanged, which would
        // satisfy the byte comparison without any field having been understood. This check rules
        // that out.
        EXPECT_EQ(dynamic_cast<SubUnknown*>(static_cast<SUBTYPE_OBJECT*>(copy)), nullptr);
        EXPECT_EQ(block(file, *copy, version, binary), first);
        // The record reads back as a class of the name it was written under.
        EXPECT_STREQ(copy->subtypeName(version).chars(), original.subtypeName(version).chars());
      }
}

TEST(SplSurSubtypes, OlderVersionsWriteOlderForms) {
  File file;
  // The file owns its subtype objects.
  auto& sweep = *new Sweep_spl_sur(&file);
  sweep.setApproximation(bilinear(), true);
  kinds()[1].fill(sweep, file);
  // Written at 300 the sweep is an exact surface over the approximation's knot ranges.
  const std::string at300 = block(file, sweep, 300, false);
  // Position 0 means that the block begins with this name; a match further in, such as a nested
  // subtype, would not pass.
  EXPECT_EQ(at300.find("{ exactsur "), 0u) << at300;
  auto* exact = dynamic_cast<Exact_spl_sur*>(readBlock(file, at300, 300, false));
  ASSERT_NE(exact, nullptr);
  // The 2 comes from the u knots {0, 0, 2, 2} of the bilinear surface.
  EXPECT_EQ(exact->exactRangeU.upperBound(), 2.0);
  // At 400 a "sweepsur" without direction2, with its range in the record.
  const std::string at400 = block(file, sweep, 400, false);
  EXPECT_EQ(at400.find("{ sweepsur "), 0u) << at400;
  EXPECT_EQ(at400.find("0 7 0"), std::string::npos) << at400;
  // The same search succeeds at 21200, which shows that its failure at 400 comes from the version
  // and not from a vector that was missing or formatted differently.
  EXPECT_NE(block(file, sweep, 21200, false).find("0 7 0"), std::string::npos);
  auto* sweep400 = dynamic_cast<Sweep_spl_sur*>(readBlock(file, at400, 400, false));
  ASSERT_NE(sweep400, nullptr);
  EXPECT_EQ(sweep400->direction2, OdGeVector3d());
  EXPECT_EQ(sweep400->rangeEnd, 2.0);
  // From 500 the range is the approximation's u knot range; without a bounded one the read fails.
  sweep.rangeEnd = 5.0;
  // The object now says 5 while the knots end at 2, so the value read back tells which of the two
  // was used.
  auto* sweep700 =
      dynamic_cast<Sweep_spl_sur*>(readBlock(file, block(file, sweep, 700, false), 700, false));
  ASSERT_NE(sweep700, nullptr);
  EXPECT_EQ(sweep700->rangeEnd, 2.0);
  sweep.resetApproximation();
  // The write stays outside codeOf: it is expected to succeed, and only the read below is expected
  // to fail, with code 6.
  const std::string unbounded = block(file, sweep, 700, false);
  EXPECT_EQ(codeOf([&] { readBlock(file, unbounded, 700, false); }), 6);

  // A swept surface below 21200 is an exact surface too.
  // The file owns its subtype objects.
  auto& swept = *new Sweep_sur(&file);
  swept.setApproximation(bilinear(), true);
  kinds()[2].fill(swept, file);
  EXPECT_EQ(block(file, swept, 21100, false).find("{ exactsur "), 0u);
  // At 21400 a record without plane or frame keeps the origin for both points.
  swept.isPlanar.setValue(false);
  auto* swept21400 =
      dynamic_cast<Sweep_sur*>(readBlock(file, block(file, swept, 21400, false), 21400, false));
  ASSERT_NE(swept21400, nullptr);
  // The fill function set this point to (1, 1, 1), so finding the origin shows that the value did
  // not travel through the record.
  EXPECT_EQ(swept21400->planePoint, OdGePoint3d());
  EXPECT_EQ(swept21400->framePoint, OdGePoint3d());

  // A pipe from 400 takes its u range from the record and its v range from the spine.
  // The file owns its subtype objects.
  auto& pipe = *new Pipe_spl_sur(&file);
  kinds()[11].fill(pipe, file);
  // With the spine ending at 4 and pipeRange at 2, each bound points to its source. No
  // approximation has been set, so neither can have come from a knot range.
  pipe.spine = straight(file, 4.0);
  auto* pipe400 =
      dynamic_cast<Pipe_spl_sur*>(readBlock(file, block(file, pipe, 400, false), 400, false));
  ASSERT_NE(pipe400, nullptr);
  EXPECT_EQ(pipe400->rangeU().upperBound(), 2.0);
  EXPECT_EQ(pipe400->rangeV().upperBound(), 4.0);
}

TEST(SplSurSubtypes, BlendRecords) {
  File file;
  // The file owns its subtype objects.
  auto& blend = *new Rb_Blend_spl_sur(&file);
  kinds()[7].fill(blend, file);
  // At 400, with unbounded ranges, the spine's range [0, 3] completes both v ranges.
  blend.blendRangeU = OdGeInterval(1e-12);
  // An interval built from a tolerance alone is unbounded at both ends, which leaves the reader
  // nothing but the spine to take bounds from.
  blend.blendRangeV = OdGeInterval(1e-12);
  auto* blend400 =
      dynamic_cast<Rb_Blend_spl_sur*>(readBlock(file, block(file, blend, 400, false), 400, false));
  ASSERT_NE(blend400, nullptr);
  EXPECT_EQ(blend400->rangeV().upperBound(), 3.0);
  EXPECT_EQ(blend400->blendRangeV.upperBound(), 3.0);
  // The table row set supportOffset1 to -0.5; at this version the support receives it without the
  // sign.
  EXPECT_EQ(blend400->support1->supportOffset, 0.5);

  // The radius count decides how many radii follow, and whether a cross section does.
  blend.setApproximation(bilinear(), true);
  // Each text pairs the count's word with what follows it. For two radii only the first is matched
  // here; the second is checked on the object that is read back.
  const std::vector<std::pair<OdInt32, const char*>> counts = {
      {Blend_spl_sur::kSingleRadius, "single_radius fixed_width"},
      {Blend_spl_sur::kTwoRadii, "two_radii fixed_width"},
      {Blend_spl_sur::kNoRadius, "no_radius"}};
  // The same blend is reused and keeps both radius objects and its cross section throughout. Only
  // the count changes, so anything missing from a copy was left out because of the count.
  for (const auto& [count, words] : counts) {
    blend.radiusCount.setValue(count);
    const std::string text = block(file, blend, 700, false);
    EXPECT_NE(text.find(words), std::string::npos) << text;
    auto* copy = dynamic_cast<Rb_Blend_spl_sur*>(readBlock(file, text, 700, false));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->radius1 != nullptr, count != Blend_spl_sur::kNoRadius);
    EXPECT_EQ(copy->radius2 != nullptr, count == Blend_spl_sur::kTwoRadii);
    EXPECT_EQ(copy->crossSectionRecord.thumbWeight1,
              count == Blend_spl_sur::kNoRadius ? 0.0 : 0.25);
  }
  // "one_radius" reads as a single radius.
  blend.radiusCount.setValue(Blend_spl_sur::kSingleRadius);
  std::string text = block(file, blend, 700, false);
  // 13 is the length of "single_radius". The replacement is shorter, which is harmless because the
  // text form separates words by spaces and holds no length for this one.
  text.replace(text.find("single_radius"), 13, "one_radius");
  EXPECT_EQ(dynamic_cast<Rb_Blend_spl_sur*>(readBlock(file, text, 700, false))->radiusCount.value(),
            Blend_spl_sur::kSingleRadius);
  // The blend carries its subtype flag inside the record, from 21500.
  blend.flag().setValue(true);
  auto* flagged = readBlock(file, block(file, blend, 21500, false), 21500, false);
  EXPECT_TRUE(flagged->flag().value());
  // The flag is still set on the blend, so false here means that the 21400 record did not carry it
  // over.
  EXPECT_FALSE(readBlock(file, block(file, blend, 21400, false), 21400, false)->flag().value());
}

TEST(SplSurSubtypes, CylindersAndLawSurfaces) {
  File file;
  auto& cyl = *new Cyl_sur(&file);
  cyl.setApproximation(bilinear(), true);
  kinds()[9].fill(cyl, file);
  EXPECT_EQ(cyl.recordSubtypeNumber(), 21201);
  // Below 20800 a sum surface; at 21000 the cylinder record, its line rebuilt from the record.
  EXPECT_NE(
      dynamic_cast<Sum_spl_sur*>(readBlock(file, block(file, cyl, 20700, false), 20700, false)),
      nullptr);
  const std::string at21000 = block(file, cyl, 21000, false);
  EXPECT_EQ(at21000.find("{ cylsur "), 0u) << at21000;
  // The direction appears as 0 0 2, not normalised, followed by the coordinates 1 2 3.
  EXPECT_NE(at21000.find("0 0 2 1 2 3"), std::string::npos) << at21000;
  auto* copy = dynamic_cast<Cyl_sur*>(readBlock(file, at21000, 21000, false));
  ASSERT_NE(copy, nullptr);
  const auto& line = dynamic_cast<const StraightDef&>(*copy->curve2);
  EXPECT_EQ(line.root(), OdGePoint3d(1, 2, 3));
  // Worked through: (1, 2, 3) + 0.5 · (0, 0, 2) = (1, 2, 4). The root alone would not reveal a
  // lost direction length.
  EXPECT_TRUE(line.evalPoint(0.5).isEqualTo(OdGePoint3d(1, 2, 4)));

  // A law surface from 450 keeps the ranges of its record.
  auto& law = *new Law_spl_sur(&file);
  law.setApproximation(bilinear(), true);
  // Both ranges differ from the knot ranges of the approximation, which are [0, 2] and [0, 1]. An
  // upper u bound of 1 and a lower v bound of 2 can thus only come from the record.
  law.setRangeU(OdGeInterval(0.0, 1.0, 1e-12));
  law.setRangeV(OdGeInterval(2.0, 3.0, 1e-12));
  const std::string at450 = block(file, law, 450, false);
  EXPECT_EQ(at450.find("{ lawsur 0 1 2 3"), 0u) << at450;
  auto* law450 = dynamic_cast<Law_spl_sur*>(readBlock(file, at450, 450, false));
  ASSERT_NE(law450, nullptr);
  EXPECT_EQ(law450->rangeU().upperBound(), 1.0);
  EXPECT_EQ(law450->rangeV().lowerBound(), 2.0);
  EXPECT_EQ(block(file, *law450, 450, false), at450);
  // A negative count of auxiliary laws fails the read.
  std::string bad = block(file, law, 700, false);
  // This law surface has no auxiliary laws, so its count is the 0 just before "full". Replacing
  // that one character leaves the rest of the record valid, and the error can be put down to the
  // count.
  bad.replace(bad.find("0 full"), 1, "-1");
  EXPECT_EQ(codeOf([&] { readBlock(file, bad, 700, false); }), 2) << bad;
}

TEST(SplSurSubtypes, VertexBlendsAndBadRecords) {
  File file;
  // The file owns its subtype objects.
  auto& vbl = *new Vbl_spl_sur(&file);
  kinds()[6].fill(vbl, file);
  // The fit tolerance is the last number; the vertex blend gives no surface.
  const std::string text = block(file, vbl, 700, false);
  EXPECT_NE(text.find(" 2 0.001 }"), std::string::npos) << text;
  // Unlike the subtypes tested further down, this one offers no computed surface even when its
  // fields are filled.
  EXPECT_EQ(vbl.evaluatedSurface(), nullptr);
  // A negative or impossible boundary count fails the read.
  for (const char* count : {"-1", "100000"}) {
    std::string bad = text;
    // "vertexblendsur " is 15 characters long, so the offset lands on the count digit 2. Each pass
    // edits a fresh copy of the good text, because the replacement changes its length.
    bad.replace(bad.find("vertexblendsur 2") + 15, 1, count);
    EXPECT_EQ(codeOf([&] { readBlock(file, bad, 700, false); }), 2) << bad;
  }
  // A record without a sub-object it needs cannot be written.
  // The file owns its subtype objects.
  auto& sum = *new Sum_spl_sur(&file);
  sum.setApproximation(bilinear(), true);
  // The approximation is present but both curves are missing, so the writer itself throws, with
  // code 6. The bad counts above fail on reading instead, with code 2.
  EXPECT_EQ(codeOf([&] { block(file, sum, 700, false); }), 6);
}

} // namespace

namespace {

// The two axes must be perpendicular unit vectors; their order sets the direction of travel. Equal
// radii make the ellipse a circle, and without angles the arc is a full turn.
std::unique_ptr<EllipseDef> circle(File& file, const OdGePoint3d& centre, const OdGeVector3d& major,
                                   const OdGeVector3d& minor, double radius) {
  auto definition = std::make_unique<EllipseDef>(&file);
  definition->setArc(OdGeEllipArc3d(centre, major, minor, radius, radius));
  return definition;
}

// 100 parameter pairs over the surface's knot box.
template <class Check>
void sampleGrid(const BS3_Surface& surface, Check check) {
  // Samples lie in the surface's own parameter box rather than in [0, 1], so the same function
  // serves surfaces whose ranges are angles or lengths.
  const OdGeInterval u = surface.uKnotRange();
  const OdGeInterval v = surface.vKnotRange();
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j) {
      // Dividing by 9 with i from 0 to 9 includes both ends of the range, so borders and the seam
      // of a closed surface are sampled too.
      const double s = u.lowerBound() + u.length() * i / 9.0;
      const double t = v.lowerBound() + v.length() * j / 9.0;
      check(surface.evalPoint(OdGePoint2d(s, t)));
    }
}

TEST(ExactSplineSurfaces, RevolutionsAndSumsLieOnTheirAnalyticSurfaces) {
  File file;
  // A circle of radius 1 about (3, 0, 0) in the xz plane, revolved about z: a torus.
  auto& torus = *new Rot_spl_sur(&file);
  // No approximation is set anywhere in this test; the surface has to be computed from the profile
  // and axis alone. The axis root keeps its default, which puts the axis through the origin.
  torus.profile =
      circle(file, OdGePoint3d(3, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 0, 1), 1);
  torus.axisDirection = OdGeVector3d(0, 0, 1);
  BS3_Surface surface;
  ASSERT_TRUE(torus.copyApproximationTo(surface));
  // With no v range given the revolution covers a full turn, and v is the angle itself, in
  // radians.
  EXPECT_NEAR(surface.vKnotRange().length(), 2 * M_PI, 1e-12);
  sampleGrid(surface, [](const OdGePoint3d& p) {
    // Distance from the tube's centre circle, measured in the plane through the axis. At the
    // outermost point (4, 0, 0), ring is 4 − 3 = 1 and z is 0, so the sum is 1, the square of the
    // tube radius.
    const double ring = std::hypot(p.x, p.y) - 3.0;
    EXPECT_NEAR(ring * ring + p.z * p.z, 1.0, 1e-9);
  });
  ASSERT_NE(torus.evaluatedSurface(), nullptr);

  // A line along z over [0, 2] plus a circle of radius 2 about z: a ruled cylinder.
  auto& sum = *new Sum_spl_sur(&file);
  sum.curve1 = straight(file, 2.0);
  // Moves the line onto the z axis but leaves its interval [0, 2] as it was. The height limits
  // checked below depend on that.
  static_cast<StraightDef&>(*sum.curve1).set(OdGePoint3d(), OdGeVector3d(0, 0, 1));
  sum.curve2 = circle(file, OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), 2);
  ASSERT_TRUE(sum.copyApproximationTo(surface));
  // The first curve runs along u: the straight line gives degree 1 there, and the circle goes to
  // v.
  EXPECT_EQ(surface.degreeInU(), 1);
  sampleGrid(surface, [](const OdGePoint3d& p) {
    EXPECT_NEAR(p.x * p.x + p.y * p.y, 4.0, 1e-9);
    EXPECT_GE(p.z, -1e-9);
    EXPECT_LE(p.z, 2.0 + 1e-9);
  });
  // Two lines have no exact surface.
  sum.curve2 = straight(file);
  EXPECT_FALSE(sum.copyApproximationTo(surface));
}

TEST(ExactSplineSurfaces, RangesOrientTheRevolution) {
  File file;
  auto& rot = *new Rot_spl_sur(&file);
  auto line = std::make_unique<StraightDef>(&file);
  line->set(OdGePoint3d(3, 0, 0), OdGeVector3d(0, 0, 1));
  line->setInterval(OdGeInterval(0.0, 1.0, 1e-12));
  rot.profile = std::move(line);
  rot.axisDirection = OdGeVector3d(0, 0, 1);
  BS3_Surface surface;
  // The mirror of the profile's range reverses the profile; rangeV bounds the angle.
  rot.setRangeU(OdGeInterval(-1.0, 0.0, 1e-12));
  // A quarter turn, short enough that the default full turn cannot be mistaken for it.
  rot.setRangeV(OdGeInterval(0.0, M_PI / 2, 1e-12));
  ASSERT_TRUE(rot.copyApproximationTo(surface));
  // The profile runs upwards from (3, 0, 0) to (3, 0, 1) over [0, 1]. In the mirrored range, u =
  // -1 stands for profile parameter 1 and u = 0 for parameter 0, so the surface starts at the
  // upper end.
  EXPECT_TRUE(surface.evalPoint(OdGePoint2d(-1.0, 0.0)).isEqualTo(OdGePoint3d(3, 0, 1), 1e-9));
  EXPECT_TRUE(surface.evalPoint(OdGePoint2d(0.0, 0.0)).isEqualTo(OdGePoint3d(3, 0, 0), 1e-9));
  EXPECT_NEAR(surface.vKnotRange().upperBound(), M_PI / 2, 1e-12);
  // Without a profile there is no surface.
  rot.profile.reset();
  EXPECT_FALSE(rot.copyApproximationTo(surface));
}

TEST(ExactSplineSurfaces, SubSurfacesCopyTheirBase) {
  File file;
  auto& sub = *new Sub_spl_sur(&file);
  BS3_Surface surface;
  sub.baseSurface = std::make_unique<PlaneDef>(&file);
  // A plane base yields no spline surface to copy, so the call reports false. The spline base
  // below is the case that succeeds.
  EXPECT_FALSE(sub.copyApproximationTo(surface));
  auto spline = std::make_unique<SplineDef>(&file);
  auto* exact = new Exact_spl_sur(&file);
  exact->setApproximation(bilinear(), true);
  spline->setSubtype(exact);
  sub.baseSurface = std::move(spline);
  ASSERT_TRUE(sub.copyApproximationTo(surface));
  EXPECT_EQ(surface.uKnotRange().upperBound(), 2.0);
  // A base that leads back to the sub surface has none.
  auto& loop = *new Sub_spl_sur(&file);
  auto back = std::make_unique<SplineDef>(&file);
  // Closes a ring: the sub surface holds the spline definition, which refers back to the sub
  // surface. Following bases without noticing this would not end; both calls below have to return
  // with no surface.
  back->setSubtype(&loop);
  loop.baseSurface = std::move(back);
  EXPECT_FALSE(loop.copyApproximationTo(surface));
  EXPECT_EQ(loop.evaluatedSurface(), nullptr);
}

} // namespace

namespace {

// A line along y through (x, 0, z) over [0, 2].
std::unique_ptr<CurveDef> alongY(File& file, double x, double z) {
  // Unlike `straight`, the direction and position suit pipes and blends, whose sections then lie
  // in planes of constant y and can be checked in x and z alone.
  auto definition = std::make_unique<StraightDef>(&file);
  definition->set(OdGePoint3d(x, 0, z), OdGeVector3d(0, 1, 0));
  definition->setInterval(OdGeInterval(0.0, 2.0, 1e-12));
  return definition;
}

// Leaves y out, which gives the true distance only because the line is parallel to the y axis. The
// line is treated as unbounded.
double distanceFromLineAlongY(const OdGePoint3d& p, double x, double z) {
  return std::hypot(p.x - x, p.z - z);
}

TEST(ExactSplineSurfaces, PipesSweepCirclesTurnedByTheirRadiusSign) {
  File file;
  auto& pipe = *new Pipe_spl_sur(&file);
  // The spine is the y axis and the reference curve runs parallel to it, 1 away in +x, so the
  // section's starting direction is +x all along the pipe.
  pipe.spine = alongY(file, 0, 0);
  pipe.referenceCurve = alongY(file, 1, 0);
  pipe.radius = 0.5;
  BS3_Surface surface;
  ASSERT_TRUE(pipe.copyApproximationTo(surface));
  sampleGrid(surface,
             [](const OdGePoint3d& p) { EXPECT_NEAR(distanceFromLineAlongY(p, 0, 0), 0.5, 1e-9); });
  // The section starts towards the reference curve; a negative radius turns it the other way
  // round the tangent.
  const std::unique_ptr<ABc_NURBSCurve> path =
      ABc_NURBSCurve::line(OdGePoint3d(0, 0, 0), OdGePoint3d(0, 2, 0), &pipe.spine->interval());
  for (double radius : {0.5, -0.5}) {
    pipe.radius = radius;
    // Spine parameter 1 corresponds to y = 1, the middle of the path, which is why the expected
    // start point has that y.
    const std::unique_ptr<ABc_NURBSCurve> section = pipe.crossSection(*path, 1.0);
    ASSERT_NE(section, nullptr);
    OdGePoint3d start;
    OdGePoint3d quarter;
    ASSERT_TRUE(section->pointAt(0.0, start));
    ASSERT_TRUE(section->pointAt(M_PI / 2, quarter));
    // The start is the same for both signs: a negative radius does not move it to (-0.5, 1, 0).
    // Only the quarter point tells the two apart.
    EXPECT_TRUE(start.isEqualTo(OdGePoint3d(0.5, 1, 0), 1e-9));
    // With the tangent along +y, the circle turns from +x towards −z; against it, towards +z.
    EXPECT_NEAR(quarter.z, radius > 0 ? -0.5 : 0.5, 1e-9) << radius;
  }
  // Without a reference curve there is neither section nor surface.
  pipe.referenceCurve.reset();
  EXPECT_EQ(pipe.crossSection(*path, 1.0), nullptr);
  EXPECT_FALSE(pipe.copyApproximationTo(surface));
}

// A rolling-ball blend of radius 1 between the plane z = 0 and a plane through the y axis whose
// normal lies `degrees` from +z: the contact arc spans that angle.
Rb_Blend_spl_sur& ballBetweenPlanes(File& file, double degrees) {
  const double angle = degrees * M_PI / 180.0;
  // The angle must lie strictly between 0 and 180 degrees, because the centre's x below divides by
  // the sine. The centre has z = 1, so its distance from this plane is x · sin + cos, which equals
  // 1 when x = (1 − cos) / sin. For 80 degrees x is about 0.839.
  const OdGeVector3d normal(std::sin(angle), 0, std::cos(angle));
  // The centre line lies at distance 1 from both planes.
  const double x = (1.0 - normal.z) / normal.x;
  auto& blend = *new Rb_Blend_spl_sur(&file);
  blend.support1 = std::make_unique<BlendSupport_sur>(&file);
  blend.support1->supportSurface =
      std::make_unique<PlaneDef>(&file, OdGePoint3d(), OdGeVector3d(0, 0, 1));
  blend.support2 = std::make_unique<BlendSupport_sur>(&file);
  blend.support2->supportSurface = std::make_unique<PlaneDef>(&file, OdGePoint3d(), normal);
  blend.spine = alongY(file, x, 1.0);
  // The ball's size enters through this offset alone; no radius object is set on the blend. It has
  // to agree with the distance 1 used to place the centre line.
  blend.supportOffset1 = -1.0;
  return blend;
}

TEST(ExactSplineSurfaces, RollingBallsTakeTheShorterArc) {
  File file;
  // The two angles lie on either side of a right angle: 80 degrees is covered by one span and 100
  // needs two.
  struct Case {
    double degrees;
    OdInt32 spans;
  };
  for (const Case& c : {Case{80.0, 1}, Case{100.0, 2}}) {
    SCOPED_TRACE(c.degrees);
    Rb_Blend_spl_sur& blend = ballBetweenPlanes(file, c.degrees);
    const double x = static_cast<StraightDef&>(*blend.spine).line().pointOnLine().x;
    BS3_Surface surface;
    ASSERT_TRUE(blend.copyApproximationTo(surface));
    EXPECT_EQ(blend.spanCount, c.spans);
    // The shorter arc stays within half its angle of the direction between the contact points.
    const double angle = c.degrees * M_PI / 180.0;
    // Each contact point lies one radius from the centre against the plane's normal, so the sum of
    // the two negated normals points to the middle of the shorter arc.
    const OdGeVector3d between =
        (-OdGeVector3d(0, 0, 1) - OdGeVector3d(std::sin(angle), 0, std::cos(angle))).normal();
    sampleGrid(surface, [&](const OdGePoint3d& p) {
      EXPECT_NEAR(distanceFromLineAlongY(p, x, 1.0), 1.0, 1e-9);
      const OdGeVector3d radial(p.x - x, 0, p.z - 1.0);
      // The radial vector has length 1, so the product is the cosine of its angle to the middle
      // direction. For 80 degrees it must be at least cos 40°, about 0.766. The longer arc would
      // pass through the opposite side, where the product reaches −1.
      EXPECT_GE(radial.dotProduct(between), std::cos(angle / 2) - 1e-9);
    });
    // The span count only grows.
    blend.spanCount = 3;
    // The angle itself calls for 1 or 2 spans, so keeping 3 shows that a larger count is not
    // lowered again.
    blend.updateSpanCount(*ABc_NURBSCurve::line(OdGePoint3d(x, 0, 1), OdGePoint3d(x, 2, 1)));
    EXPECT_EQ(blend.spanCount, 3);
  }
  // Contact points 0.0005 rad apart give an arc widened by 0.001 rad at each end.
  Rb_Blend_spl_sur& narrow = ballBetweenPlanes(file, 0.0005 * 180.0 / M_PI);
  const double x = static_cast<StraightDef&>(*narrow.spine).line().pointOnLine().x;
  const auto path = ABc_NURBSCurve::line(OdGePoint3d(x, 0, 1), OdGePoint3d(x, 2, 1));
  const std::unique_ptr<ABc_NURBSCurve> section = narrow.crossSection(*path, 0.5);
  ASSERT_NE(section, nullptr);
  OdGePoint3d first;
  OdGePoint3d last;
  ASSERT_TRUE(section->pointAt(section->startParam(), first));
  ASSERT_TRUE(section->pointAt(section->endParam(), last));
  const OdGePoint3d centre(x, 1, 1);
  // The total is 0.0005 + 2 · 0.001 = 0.0025 rad. Without the widening it would be 0.0005, well
  // outside the tolerance.
  EXPECT_NEAR((first - centre).angleTo(last - centre), 0.0025, 1e-9);
  // A support without a contact point gives no section.
  narrow.support2 = std::make_unique<BlendSupport_zro>(&file);
  // The first support is still complete, so one missing contact point is enough to leave the
  // section out.
  EXPECT_EQ(narrow.crossSection(*path, 0.5), nullptr);
}

} // namespace

namespace {

// Builds a helix about the z axis with radius 2 and a rise of 3 per turn; t0 and t1 are angles in
// radians. The length of the first axis is the radius, while `second` sets the sense of rotation.
Helix_int_cur& helixCurve(File& file, double t0, double t1, double taper = 0.0,
                          const OdGeVector3d& second = OdGeVector3d(0, 1, 0)) {
  auto& helix = *new Helix_int_cur(&file);
  helix.setHelix(OdGePoint3d(), OdGeVector3d(2, 0, 0), second, OdGeVector3d(0, 0, 3), taper,
                 OdGeInterval(t0, t1, 1e-12));
  return helix;
}

TEST(HelixSubtypes, SamplingCountsTurnsAndTaper) {
  File file;
  // Pairs a number of turns with the expected control point count. A full turn gives 20 and three
  // turns give 60, but a quarter turn gives 10 rather than the 5 this rate would suggest, so short
  // helices keep a minimum.
  struct Case {
    double turns;
    int samples;
  };
  for (const Case& c : {Case{0.25, 10}, Case{3.0, 60}, Case{1.0, 20}}) {
    const OdGeNurbCurve3d* curve = helixCurve(file, 0.0, c.turns * 2 * M_PI).approximatingCurve();
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->numControlPoints(), c.samples) << c.turns;
    EXPECT_EQ(curve->degree(), 3);
  }
  // Taper 0.5: radius R at angle 0, 1.5 R at 2π, and a full turn's advance along the axis.
  const OdGeNurbCurve3d* tapered = helixCurve(file, 0.0, 2 * M_PI, 0.5).approximatingCurve();
  ASSERT_NE(tapered, nullptr);
  const OdGePoint3d first = tapered->controlPointAt(0);
  // Index 19 is the last of the 20 points that one turn produces; the end points of the control
  // polygon lie on the curve, so they can be checked exactly.
  const OdGePoint3d last = tapered->controlPointAt(19);
  EXPECT_NEAR(std::hypot(first.x, first.y), 2.0, 1e-9);
  // The radius grows from 2 to 2 · 1.5 = 3 over the turn, while the rise checked below stays at
  // the full 3 of the axis.
  EXPECT_NEAR(std::hypot(last.x, last.y), 3.0, 1e-9);
  EXPECT_NEAR(last.z, 3.0, 1e-9);
  // The second axis decides which way the helix turns.
  for (double sign : {1.0, -1.0}) {
    const OdGeNurbCurve3d* curve =
        helixCurve(file, 0.0, 2 * M_PI, 0.0, OdGeVector3d(0, sign, 0)).approximatingCurve();
    // Control point 0 lies on the x axis, so the sign of y at the next one shows which way the
    // curve sets off.
    EXPECT_GT(curve->controlPointAt(1).y * sign, 0.0) << sign;
  }
  // An empty or reversed range has no curve.
  EXPECT_EQ(helixCurve(file, 1.0, 1.0).approximatingCurve(), nullptr);
  // The ends are not swapped for a reversed range: from 2 to 1 gives no curve instead of a helix
  // running from 1 to 2.
  EXPECT_EQ(helixCurve(file, 2.0, 1.0).approximatingCurve(), nullptr);
}

TEST(HelixSubtypes, RecordsByVersion) {
  File file;
  Helix_int_cur& helix = helixCurve(file, 0.0, 4 * M_PI);
  // Below 20800 a law curve; from 20800 the helix.
  const std::string old = block(file, helix, 20700, false);
  EXPECT_EQ(old.find("{ lawintcur "), 0u) << old;
  EXPECT_NE(dynamic_cast<Law_int_cur*>(readBlock(file, old, 20700, false)), nullptr);
  // Read at 21000: null surfaces and the axis normalised; written at 21500 with both.
  const std::string at21000 = block(file, helix, 21000, false);
  EXPECT_EQ(at21000.find("{ helixintcur "), 0u) << at21000;
  // The copy is used for the rest of the record checks, so what is written at 21500 includes
  // values that were filled in while reading the older record.
  auto* copy = dynamic_cast<Helix_int_cur*>(readBlock(file, at21000, 21000, false));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->unitAxis(), OdGeVector3d(0, 0, 1));
  ASSERT_NE(copy->approximatingCurve(), nullptr);
  const std::string at21500 = block(file, *copy, 21500, false);
  // The unit axis, two null surfaces and two empty 2d curves follow the taper.
  const std::size_t taper = at21500.find("0 0 3 ");
  // The position found is that of the axis vector 0 0 3, with the taper as the next number.
  // Stopping here keeps substr from being called with npos, which would throw.
  ASSERT_NE(taper, std::string::npos) << at21500;
  const std::string tail = at21500.substr(taper);
  std::istringstream words(tail);
  std::vector<std::string> tokens{std::istream_iterator<std::string>(words), {}};
  // Splitting on white space makes the comparison independent of line breaks, and comparing the
  // whole tail through the brace also shows that nothing else is written after these values.
  EXPECT_EQ(tokens, (std::vector<std::string>{"0", "0", "3", "0", "0", "0", "1", "null_surface",
                                              "null_surface", "nullbs", "nullbs", "}"}));
  for (OdInt32 version : kRoundTripVersions)
    for (bool binary : {false, true}) {
      // Older records come back as a law curve, so the cast to the helix class below would fail
      // for them.
      if (version < 20800)
        continue;
      const std::string first = block(file, *copy, version, binary);
      SUBTYPE_OBJECT* again = readBlock(file, first, version, binary);
      ASSERT_NE(dynamic_cast<Helix_int_cur*>(again), nullptr) << version;
      EXPECT_EQ(block(file, *again, version, binary), first) << version;
    }

  // The helical surface: a straight profile along the helix, "exactsur" below 21200.
  auto& surface = *new Helix_spl_line(&file);
  // The same helix as above, with radius 2 and a rise of 3. The profile direction is parallel to
  // the axis, so the profile at any angle is an upright segment.
  surface.radialAxis = OdGeVector3d(2, 0, 0);
  surface.secondAxis = OdGeVector3d(0, 1, 0);
  surface.axis = OdGeVector3d(0, 0, 3);
  surface.profileDirection = OdGeVector3d(0, 0, 1);
  surface.setRangeU(OdGeInterval(0.0, 1.0, 1e-12));
  surface.setRangeV(OdGeInterval(0.0, 2 * M_PI, 1e-12));
  surface.surface1 = std::make_unique<PlaneDef>(&file);
  surface.surface2 = std::make_unique<PlaneDef>(&file);
  BS3_Surface net;
  ASSERT_TRUE(surface.copyApproximationTo(net));
  EXPECT_EQ(net.degreeInU(), 1);
  EXPECT_EQ(net.degreeInV(), 3);
  // The helix runs along v with the same 20 points for one turn as the curve has; the straight
  // profile along u needs only degree 1.
  EXPECT_EQ(net.numControlPointsInV(), 20);
  OdGePoint3dArray points;
  net.getControlPoints(points);
  // At angle 0 the helix is at (2, 0, 0), and the end of the profile adds 1 · (0, 0, 1), giving
  // (2, 0, 1). The index comes from the surface, so the test does not depend on the order in which
  // points are stored.
  EXPECT_TRUE(points[static_cast<OdUInt32>(net.controlPointIndex(1, 0))].isEqualTo(
      OdGePoint3d(2, 0, 1), 1e-9));
  EXPECT_EQ(surface.recordSubtypeNumber(), 21201);
  EXPECT_EQ(block(file, surface, 21100, false).find("{ exactsur "), 0u);
  EXPECT_NE(dynamic_cast<Exact_spl_sur*>(
                readBlock(file, block(file, surface, 21100, false), 21100, false)),
            nullptr);
  // Starts at 21200 because earlier versions write an exact surface, which would read back as
  // another class.
  for (OdInt32 version : {21200, 21500, 21700})
    for (bool binary : {false, true}) {
      const std::string first = block(file, surface, version, binary);
      SUBTYPE_OBJECT* again = readBlock(file, first, version, binary);
      ASSERT_NE(dynamic_cast<Helix_spl_line*>(again), nullptr) << version;
      EXPECT_EQ(block(file, *again, version, binary), first) << version;
    }
}

} // namespace
