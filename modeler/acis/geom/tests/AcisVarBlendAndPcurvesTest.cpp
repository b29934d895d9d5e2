/*
 * Checks that variable blend and parameter curve subtypes keep their data when written and read
 * back, in text and binary and across format versions. Builder functions create objects that a
 * File owns and give them recognisable values; block() turns one into a string and readBlock()
 * parses such a string back into the same File. The tests then compare class, fields, record names
 * or the bytes of a second write. Both helpers clear the subtype numbers in the File first, so one
 * test can write many records in a row. The last test reads a real drawing instead and checks its
 * faces, parameter curves and spline surfaces.
 */
#include "modeler/acis/geom/Par_cur.h"
#include "modeler/acis/geom/VarBlendSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/IntCurveSubtypes.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/surfaces/PlaneDef.h"
#include "modeler/acis/surfaces/SphereDef.h"
#include "modeler/acis/surfaces/SplineDef.h"
#include "modeler/acis/surfaces/SurfaceRecords.h"
#include "modeler/acis/testsupport/AcisCorpus.h"
#include "modeler/acis/topology/Face.h"

#include "geometry/nurbs/OdGeNurbSurface.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using namespace ACIS;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::writeBytes;

// Copies the values into the array type that the knot vector is built from, so that callers can
// write the knots as a braced list.
OdGeKnotVector knotVector(std::vector<double> values) {
  OdGeDoubleArray array;
  for (double value : values)
    array.append(value);
  return OdGeKnotVector(array, 1e-9);
}

// A degree-1 parameter-space line from (u0, v0) to (u1, v1).
void setLine(BS2_Curve& curve, double u0, double v0, double u1, double v1) {
  OdGePoint3dArray points;
  points.append(OdGePoint3d(u0, v0, 0));
  points.append(OdGePoint3d(u1, v1, 0));
  // Degree 1 with two points needs 2 + 1 + 1 = 4 knots. The parameter runs from 0 to 1, so
  // evaluating at 1.0 gives (u1, v1), which the tests rely on. The empty weight array leaves the
  // curve non-rational.
  curve.set(1, knotVector({0, 0, 1, 1}), points, OdGeDoubleArray(), false);
}

// The line is the same for every caller and only the upper bound differs: 1 for the supports, 2
// for the blend curve, 3 for the spine. That bound tells a test which curve it has read.
std::unique_ptr<CurveDef> straight(File& file, double end) {
  auto definition = std::make_unique<StraightDef>(&file);
  definition->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1));
  definition->setInterval(OdGeInterval(0.0, end, 1e-12));
  return definition;
}

// Clearing the numbers makes the result independent of what the file wrote before. The byte
// comparisons and the checks for a name at position 0 need that.
std::string block(File& file, SUBTYPE_OBJECT& subtype, OdInt32 version, bool binary) {
  file.clearSubtypeNumbers();
  return writeBytes(version, binary, [&](AUXStreamOut& out) { acisWriteSubtype(&subtype, out); });
}

// The version and binary flag must be those the bytes were written with. The result belongs to the
// file, so callers do not delete it, and an ABException from the reader passes through to the
// caller.
SUBTYPE_OBJECT* readBlock(File& file, const std::string& bytes, OdInt32 version, bool binary) {
  file.clearSubtypeNumbers();
  SUBTYPE_OBJECT* subtype = nullptr;
  readBytes(bytes, version, binary, [&](AUXStreamIn& in) { subtype = acisReadSubtype(&file, in); });
  return subtype;
}

// A variable blend on two planes with its own fields set away from their defaults.
Var_blend_spl_sur& varBlend(File& file, bool surfaceSurface) {
  // The file owns its subtype objects.
  Var_blend_spl_sur& blend =
      surfaceSurface ? *new Srf_srf_v_bl_spl_sur(&file) : *new Var_blend_spl_sur(&file);
  // The loop goes over the addresses of the two members, so each assignment fills the blend
  // itself. Each support gets its own plane and curve because it holds them through unique
  // pointers.
  for (std::unique_ptr<BlendSupport>* support : {&blend.support1, &blend.support2}) {
    *support = std::make_unique<BlendSupport_sur>(&file);
    (*support)->supportSurface = std::make_unique<PlaneDef>(&file);
    (*support)->supportCurve = straight(file, 1.0);
  }
  blend.spine = straight(file, 3.0);
  blend.radius1 = std::make_unique<Var_rad_fixed_width>(&file);
  blend.blendRangeU = OdGeInterval(0.0, 3.0, 1e-12);
  blend.blendRangeV = OdGeInterval(0.0, 1.0, 1e-12);
  blend.blendCurve = straight(file, 2.0);
  blend.convexity.setValue(false);
  blend.envelope.setValue(false);
  // A bounded range can be told from the default, which is unbounded. The same idea holds for the
  // envelope: it is false here, so a true after reading can only be the default.
  blend.blendRange = OdGeInterval(0.5, 2.5, 1e-12);
  setLine(blend.pcurve2, 0, 0, 1, 1);
  return blend;
}

TEST(VarBlendAndPcurves, VariableBlendFieldsFollowTheVersion) {
  File file;
  Var_blend_spl_sur& blend = varBlend(file, false);
  // Below 400 the envelope is not in the record, below 21200 neither the range nor the curves.
  auto* old =
      dynamic_cast<Var_blend_spl_sur*>(readBlock(file, block(file, blend, 300, false), 300, false));
  ASSERT_NE(old, nullptr);
  // The cast above would also accept the surface-surface class, which derives from this one, so
  // the exact type is compared as well.
  EXPECT_EQ(typeid(*old), typeid(Var_blend_spl_sur));
  EXPECT_TRUE(old->envelope.value());
  EXPECT_FALSE(old->convexity.value());
  EXPECT_FALSE(old->blendRange.isBounded());
  EXPECT_TRUE(old->pcurve2.isNull());
  ASSERT_NE(old->blendCurve, nullptr);
  // The blend curve is in the record even at 300. The bound 2.0 is the one varBlend gave it, which
  // rules out a mix-up with the spine (3.0) or a support curve (1.0).
  EXPECT_EQ(old->blendCurve->interval().upperBound(), 2.0);
  // Written at 21500 it states the defaults it kept.
  const std::string at21500 = block(file, *old, 21500, false);
  EXPECT_NE(at21500.find("concave"), std::string::npos) << at21500;
  EXPECT_NE(at21500.find("rb_envelope"), std::string::npos) << at21500;
  // Both parameter curves are empty after the read at 300, so their two null words stand side by
  // side.
  EXPECT_NE(at21500.find("nullbs nullbs"), std::string::npos) << at21500;
  // The full record at 21500 keeps every field.
  auto* full = dynamic_cast<Var_blend_spl_sur*>(
      readBlock(file, block(file, blend, 21500, true), 21500, true));
  ASSERT_NE(full, nullptr);
  EXPECT_FALSE(full->envelope.value());
  EXPECT_EQ(full->blendRange.lowerBound(), 0.5);
  EXPECT_EQ(full->blendRange.upperBound(), 2.5);
  ASSERT_FALSE(full->pcurve2.isNull());
  EXPECT_EQ(full->pcurve2.numControlPoints(), 2);

  // The name of the plain variable blend never changes; the surface-surface one has two.
  EXPECT_EQ(block(file, blend, 20800, false).find("{ varblendsplsur "), 0u);
  EXPECT_EQ(block(file, blend, 21500, false).find("{ varblendsplsur "), 0u);
  Var_blend_spl_sur& between = varBlend(file, true);
  EXPECT_EQ(block(file, between, 21100, false).find("{ srfsrfblndsur "), 0u);
  const std::string at21200 = block(file, between, 21200, false);
  EXPECT_EQ(at21200.find("{ srf_srf_v_bl_spl_sur "), 0u);
  // If the read returned null, typeid would throw std::bad_typeid and the test would fail there.
  EXPECT_EQ(typeid(*readBlock(file, at21200, 21200, false)), typeid(Srf_srf_v_bl_spl_sur));

  // Every accepted name creates its class.
  for (const auto& [name, type] : std::vector<std::pair<const char*, const std::type_info*>>{
           {"varblendsplsur", &typeid(Var_blend_spl_sur)},
           {"var_blend_spl_sur", &typeid(Var_blend_spl_sur)},
           {"srfsrfblndsur", &typeid(Srf_srf_v_bl_spl_sur)},
           {"SRF_SRF_V_BL_SPL_SUR", &typeid(Srf_srf_v_bl_spl_sur)}}) {
    // The last name in the table is in upper case, so the lookup has to accept that spelling too.
    const SubtypeFactory::CreateFn creator =
        SubtypeFactory::findCreator(acisSubtypeIdentifiers(), name);
    ASSERT_NE(creator, nullptr) << name;
    EXPECT_EQ(typeid(*creator(&file)), *type) << name;
  }

  // Without its curve the record cannot be written.
  blend.blendCurve.reset();
  // This check comes last because it leaves the blend without a curve that every earlier write
  // needs.
  EXPECT_THROW(block(file, blend, 21500, false), ABException);
}

// One row of the round trip table. The short name is written below version 21200 and the long one
// from there on, while both are accepted for creation.
struct PcurveKind {
  const char* longName;
  const char* shortName;
  std::function<Par_cur&(File&)> make;
};

Exp_par_cur& explicitCurve(File& file) {
  // The file owns its subtype objects.
  auto& curve = *new Exp_par_cur(&file);
  setLine(curve.curve, 0, 0.25, 1, 0.75);
  curve.setValue(0.125);
  curve.setSurface(std::make_unique<PlaneDef>(&file));
  return curve;
}

Law_par_cur& lawCurve(File& file) {
  auto& curve = *new Law_par_cur(&file);
  setLine(curve.curve, 0, 0, 2, 1);
  curve.setSurface(std::make_unique<PlaneDef>(&file));
  // The constant 1.5 and the range 0 to 2 reappear as literal text in the pattern that checks the
  // written record.
  curve.law.setConstant(1.5);
  curve.lawRange = OdGeInterval(0.0, 2.0, 1e-12);
  return curve;
}

// An implicit curve on one side of an exact intersection curve between a plane and a sphere.
Imp_par_cur& implicitCurve(File& file) {
  auto& curve = *new Imp_par_cur(&file);
  auto* intersection = new Exact_int_cur(&file);
  intersection->setSurface1(new PlaneDef(&file), true);
  intersection->setSurface2(new SphereDef(&file), true);
  // The two sides end at different points, (1, 0) on the plane and (1, 1) on the sphere, so
  // evaluating at 1.0 shows which side answered.
  setLine(intersection->pcurve1, 0, 0, 1, 0);
  setLine(intersection->pcurve2, 0, 1, 1, 1);
  curve.intcurve.setSubtype(intersection);
  return curve;
}

const std::vector<PcurveKind>& pcurveKinds() {
  // Each lambda states its reference return type. A deduced one would drop the reference and
  // return a copy instead of the object the file owns.
  static const std::vector<PcurveKind> table = {
      {"exp_par_cur", "exppc", [](File& f) -> Par_cur& { return explicitCurve(f); }},
      {"law_par_cur", "lawpc", [](File& f) -> Par_cur& { return lawCurve(f); }},
      {"imp_par_cur", "imppc", [](File& f) -> Par_cur& { return implicitCurve(f); }},
  };
  return table;
}

TEST(VarBlendAndPcurves, ParameterCurvesRoundTripUnderTheirNames) {
  File file;
  for (const PcurveKind& kind : pcurveKinds()) {
    Par_cur& original = kind.make(file);
    for (const char* name : {kind.longName, kind.shortName}) {
      const SubtypeFactory::CreateFn creator =
          SubtypeFactory::findCreator(acisSubtypeIdentifiers(), name);
      ASSERT_NE(creator, nullptr) << name;
      EXPECT_EQ(typeid(*creator(&file)), typeid(original)) << name;
    }
    // 21199 and 21200 are the neighbouring versions on either side of the name change.
    EXPECT_STREQ(original.subtypeName(21199).chars(), kind.shortName);
    EXPECT_STREQ(original.subtypeName(21200).chars(), kind.longName);
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << kind.longName << " " << version << (binary ? " binary" : " text"));
        const std::string first = block(file, original, version, binary);
        SUBTYPE_OBJECT* copy = readBlock(file, first, version, binary);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(typeid(*copy), typeid(original));
        // Writing the copy again covers fields not named here: one lost or altered by the read
        // would change the second output.
        EXPECT_EQ(block(file, *copy, version, binary), first);
        const auto& read = static_cast<const Par_cur&>(*copy);
        ASSERT_NE(read.parameterCurve(), nullptr);
        // At 1.0 the originals give (1, 0.75), (2, 1) and (1, 0), in table order.
        EXPECT_TRUE(read.parameterCurve()->evalPoint(1.0).isEqualTo(
            original.parameterCurve()->evalPoint(1.0)));
        EXPECT_NE(read.surface(), nullptr);
      }
  }
}

TEST(VarBlendAndPcurves, ParameterCurvesAnswerTheirSplineAndSurface) {
  File file;
  // The law curve writes its range after its law.
  const std::string law = block(file, lawCurve(file), 21500, false);
  // The prefix @3 counts the three characters of 1.5. The closing 0 2 is the law range, and the
  // end anchor makes sure nothing follows it but the brace.
  EXPECT_TRUE(std::regex_search(law, std::regex(R"(@3 1\.5\s+0\s+0 2 \}\s*$)"))) << law;
  auto* readLaw = dynamic_cast<Law_par_cur*>(readBlock(file, law, 21500, false));
  ASSERT_NE(readLaw, nullptr);
  EXPECT_EQ(readLaw->lawRange.upperBound(), 2.0);
  EXPECT_NE(dynamic_cast<const PlaneDef*>(readLaw->surface()), nullptr);

  // The implicit curve answers the side it names.
  Imp_par_cur& implicit = implicitCurve(file);
  EXPECT_NE(dynamic_cast<const PlaneDef*>(implicit.surface()), nullptr);
  EXPECT_TRUE(implicit.parameterCurve()->evalPoint(1.0).isEqualTo(OdGePoint2d(1, 0)));
  // The side starts on the first surface, the plane; false switches both the surface and the
  // spline to the second, the sphere.
  implicit.surfaceSide.setValue(false);
  EXPECT_NE(dynamic_cast<const SphereDef*>(implicit.surface()), nullptr);
  EXPECT_TRUE(implicit.parameterCurve()->evalPoint(1.0).isEqualTo(OdGePoint2d(1, 1)));
  const std::string side = block(file, implicit, 21200, false);
  EXPECT_NE(side.find("surf2 }"), std::string::npos) << side;
  // Without an intersection curve there is neither.
  const auto& empty = *new Imp_par_cur(&file);
  EXPECT_EQ(empty.parameterCurve(), nullptr);
  EXPECT_EQ(empty.surface(), nullptr);

  // An explicit curve without its surface cannot be written; an unknown surface name fails
  // the read.
  auto& bare = *new Exp_par_cur(&file);
  // The curve is set, so the missing surface is what makes the write throw.
  setLine(bare.curve, 0, 0, 1, 1);
  EXPECT_THROW(block(file, bare, 21200, false), ABException);
  std::string unknown = block(file, explicitCurve(file), 21200, false);
  // The replacement has the same length, so only the surface name changes and the rest of the
  // record still parses as before.
  unknown.replace(unknown.find("plane"), 5, "plank");
  try {
    readBlock(file, unknown, 21200, false);
    ADD_FAILURE() << "read";
  } catch (const ABException& error) {
    // EXPECT_THROW would check only the type. Catching by hand also checks the code, so a read
    // that fails for another reason does not pass.
    EXPECT_EQ(error.code(), 6);
  }
}

TEST(VarBlendAndPcurves, TheSurfaceDrawingsPcurvesAndFacesAreModelled) {
  std::size_t pcurves = 0;
  std::size_t exact = 0;
  std::size_t bicubicBodies = 0;
  for (const acistest::CorpusBody& body : acistest::corpusSatBodies(LUMDEX_CORPUS_DIR)) {
    if (body.file != "libredwg/2004/Surface.dxf")
      continue;
    // Counted per body, because the four bicubic faces have to belong to one body.
    std::size_t bicubic = 0;
    File file;
    ASSERT_TRUE(acistest::readModel(file, body.sat, true));
    for (OdInt32 i = 0; i < file.entityCount(); ++i) {
      // Every face of the drawing's surfaces gives its NURBS form.
      if (const auto* face = dynamic_cast<const Face*>(file.entityAt(i))) {
        OdGeNurbSurface nurbs;
        EXPECT_TRUE(face->getSurfaceAsNurb(nurbs)) << i;
        EXPECT_GT(nurbs.numControlPointsInU() * nurbs.numControlPointsInV(), 0) << i;
      }
      if (const auto* pcurve = dynamic_cast<const PCurve*>(file.entityAt(i))) {
        const auto* subtype = pcurve->definition().subtype();
        EXPECT_EQ(dynamic_cast<const SubUnknown*>(subtype), nullptr);
        const auto* curve = dynamic_cast<const Exp_par_cur*>(subtype);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->curve.degree(), 1);
        // The word nubs marks a spline without weights; a rational one is written as nurbs.
        EXPECT_STREQ(curve->curve.formWord().chars(), "nubs");
        EXPECT_NE(curve->surface(), nullptr);
        ++pcurves;
      }
      if (const auto* spline = dynamic_cast<const Spline*>(file.entityAt(i))) {
        const auto* surface = dynamic_cast<const Exact_spl_sur*>(spline->splineDef().subtype());
        // Only exact spline surfaces in version 20800 data are counted. The face and parameter
        // curve checks above run for every version.
        if (surface == nullptr || file.version() != 20800)
          continue;
        ASSERT_NE(surface->approximation(), nullptr);
        EXPECT_EQ(surface->approxLevel().value(), Spl_sur::kFull);
        ++exact;
        const BS3_Surface& approximation = *surface->approximation();
        if (approximation.degreeInU() == 3 && approximation.degreeInV() == 3 &&
            !approximation.isRationalInU() && !approximation.isRationalInV())
          ++bicubic;
      }
    }
    // A body counts only with exactly four such surfaces.
    bicubicBodies += bicubic == 4 ? 1 : 0;
  }
  // The totals also guard against an empty run: without them the test would pass if the drawing
  // were not found and the loop checked nothing.
  EXPECT_EQ(pcurves, 16u);
  EXPECT_GE(exact, 4u);
  // The lofted surface: four spline faces with full non-rational bicubic approximations.
  EXPECT_EQ(bicubicBodies, 1u);
}

} // namespace
