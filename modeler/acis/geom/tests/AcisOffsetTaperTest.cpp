/*
 * Exercises the records of offset and taper surfaces and the geometry evaluated from them.
 * Builders make an offset of a bounded plane and tapers along a straight edge, and helpers write
 * them to bytes and read them back through the File that owns them. The first test compares names
 * and bytes at several versions. The others check evaluated points against values worked out by
 * hand, and what a surface falls back on when an old record leaves a field out or no approximation
 * is stored.
 */
#include "modeler/acis/geom/OffsetTaperSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/SplSurSubtypes.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/surfaces/ConeDef.h"
#include "modeler/acis/surfaces/PlaneDef.h"

#include "geometry/curves/OdGeEllipArc3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace ACIS;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::writeBytes;

OdGeKnotVector knotVector(std::vector<double> values) {
  OdGeDoubleArray array;
  for (double value : values)
    array.append(value);
  return OdGeKnotVector(array, 1e-9);
}

// Bilinear over [0, 2] × [0, 1].
BS3_Surface* bilinear() {
  // The height is u * v over the control point indices, so only the corner at (2, 1) is raised, to
  // z = 1. The offset test uses that corner to recognise this surface.
  OdGePoint3dArray points;
  for (int u = 0; u < 2; ++u)
    for (int v = 0; v < 2; ++v)
      points.append(OdGePoint3d(u * 2.0, v, u * v));
  auto* surface = new BS3_Surface();
  surface->set(1, 1, 0, 0, 2, 2, points, OdGeDoubleArray(), knotVector({0, 0, 2, 2}),
               knotVector({0, 0, 1, 1}));
  return surface;
}

// The line from (0, 0, 0) along x over [0, 1].
std::unique_ptr<CurveDef> edgeAlongX(File& file) {
  auto definition = std::make_unique<StraightDef>(&file);
  definition->set(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0));
  definition->setInterval(OdGeInterval(0.0, 1.0, 1e-12));
  return definition;
}

// The plane z = 0, its ranges bounded when asked.
std::unique_ptr<PlaneDef> groundPlane(File& file, bool bounded) {
  // With open ranges the plane has no surface of its own to offset, which the offset test relies
  // on for its null result.
  auto plane = std::make_unique<PlaneDef>(&file);
  plane->set(OdGePoint3d(0, 0, 0), OdGeVector3d(0, 0, 1), OdGeVector3d(1, 0, 0));
  if (bounded)
    plane->setRanges(OdGeInterval(0.0, 2.0, 1e-12), OdGeInterval(0.0, 3.0, 1e-12));
  return plane;
}

// Clearing the subtype numbers first lets blocks written in turn from one File start alike, which
// the byte comparison needs.
std::string block(File& file, SUBTYPE_OBJECT& subtype, OdInt32 version, bool binary = false) {
  file.clearSubtypeNumbers();
  return writeBytes(version, binary, [&](AUXStreamOut& out) { acisWriteSubtype(&subtype, out); });
}

// The File owns the object returned. A null result passes through the callers' pointer
// dynamic_casts as null, so one assertion covers it along with a wrong class.
SUBTYPE_OBJECT* readBlock(File& file, const std::string& bytes, OdInt32 version,
                          bool binary = false) {
  file.clearSubtypeNumbers();
  SUBTYPE_OBJECT* subtype = nullptr;
  readBytes(bytes, version, binary, [&](AUXStreamIn& in) { subtype = acisReadSubtype(&file, in); });
  return subtype;
}

// The ranges repeat those of the progenitor plane. A test that wants to know which of the two was
// used has to change one of them first.
Off_spl_sur& offset(File& file) {
  // The file owns its subtype objects.
  auto& surface = *new Off_spl_sur(&file);
  surface.progenitor = groundPlane(file, true);
  surface.distance = 0.5;
  surface.offsetRangeU = OdGeInterval(0.0, 2.0, 1e-12);
  surface.offsetRangeV = OdGeInterval(0.0, 3.0, 1e-12);
  surface.reverse1.setValue(true);
  surface.flag2.setValue(true);
  return surface;
}

// Builds any of the taper classes over the same simple frame: the edge runs along x, the face
// normal is +z and the draw direction +y, so each contributes to one coordinate. No approximation
// is set, so callers that need a stored surface or an old exact record must add one.
template <class T>
T& taper(File& file) {
  auto& surface = *new T(&file);
  surface.faceSurface = groundPlane(file, false);
  surface.edgeCurve = edgeAlongX(file);
  surface.value = 0.25;
  surface.drawDirection = OdGeVector3d(0, 1, 0);
  surface.normalFactor = 0.25;
  surface.divisor = 0.5;
  surface.setRangeU(OdGeInterval(0.0, 1.0, 1e-12));
  surface.setRangeV(OdGeInterval(0.0, 2.0, 1e-12));
  return surface;
}

struct Kind {
  const char* longName;
  // Entries must be in ascending order of version and begin at 0, because nameAt keeps the last
  // one that applies.
  std::vector<std::pair<OdInt32, const char*>> names; // from the version on
  std::function<Spl_sur&(File&)> make;
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"off_spl_sur",
       {{0, "offsur"}, {21200, "off_spl_sur"}},
       [](File& f) -> Spl_sur& { return offset(f); }},
      {"ortho_spl_sur",
       {{0, "tapersur"}, {300, "orthosur"}, {21200, "ortho_spl_sur"}},
       [](File& f) -> Spl_sur& {
         auto& ortho = taper<Under_Taper_spl_sur>(f);
         ortho.taperFlag.setValue(true);
         return ortho;
       }},
      {"swept_tpr_spl_sur",
       {{0, "exactsur"}, {201, "swepttapersur"}, {21200, "swept_tpr_spl_sur"}},
       [](File& f) -> Spl_sur& { return taper<Swept_taper_spl_sur>(f); }},
      {"ruled_tpr_spl_sur",
       {{0, "exactsur"}, {201, "ruledtapersur"}, {21200, "ruled_tpr_spl_sur"}},
       [](File& f) -> Spl_sur& {
         // Mode 4 differs from the mode 1 that a read leaves when the record has none, so a lost
         // mode can be seen.
         auto& ruled = taper<Ruled_taper_spl_sur>(f);
         ruled.ruledMode = 4;
         ruled.taperFlag.setValue(true);
         return ruled;
       }},
  };
  return table;
}

// Goes through the whole list and keeps the last name whose starting version is not above the one
// given. For the ortho surface, 299 gives "tapersur", 300 gives "orthosur" and 21200 gives
// "ortho_spl_sur".
const char* nameAt(const Kind& kind, OdInt32 version) {
  const char* name = nullptr;
  for (const auto& [from, written] : kind.names)
    if (version >= from)
      name = written;
  return name;
}

TEST(OffsetTaper, RecordsRoundTripUnderTheirNamesAtEveryVersion) {
  File file;
  for (const Kind& kind : kinds()) {
    Spl_sur& original = kind.make(file);
    original.setApproximation(bilinear(), true);
    original.flag().setValue(true);
    for (const auto& [from, name] : kind.names) {
      const SubtypeFactory::CreateFn creator =
          SubtypeFactory::findCreator(acisSubtypeIdentifiers(), name);
      ASSERT_NE(creator, nullptr) << name;
      // "exactsur" is shared by several kinds, so its creator cannot be expected to make the
      // original's class; for that name it is enough that a creator exists.
      if (std::string(name) != "exactsur")
        EXPECT_EQ(typeid(*creator(&file)), typeid(original)) << name;
    }
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << kind.longName << " " << version << (binary ? " binary" : " text"));
        EXPECT_STREQ(original.subtypeName(version).chars(), nameAt(kind, version));
        // The block is written, read and written again, and both texts must match. This holds even
        // where the copy is an exact surface, since it is written under the same name.
        const std::string first = block(file, original, version, binary);
        SUBTYPE_OBJECT* copy = readBlock(file, first, version, binary);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dynamic_cast<SubUnknown*>(copy), nullptr);
        EXPECT_EQ(block(file, *copy, version, binary), first);
        EXPECT_STREQ(copy->subtypeName(version).chars(), nameAt(kind, version));
      }
  }
  // A ruled taper read at 500 keeps mode 1; at 600 it reads its own.
  auto& ruled = taper<Ruled_taper_spl_sur>(file);
  ruled.setApproximation(bilinear(), true);
  ruled.ruledMode = 4;
  // The cast is to a reference, so an object of another class throws std::bad_cast here instead of
  // giving null.
  EXPECT_EQ(
      dynamic_cast<Ruled_taper_spl_sur&>(*readBlock(file, block(file, ruled, 500), 500)).ruledMode,
      1);
  EXPECT_EQ(
      dynamic_cast<Ruled_taper_spl_sur&>(*readBlock(file, block(file, ruled, 600), 600)).ruledMode,
      4);
}

TEST(OffsetTaper, TapersRuleAlongTheDrawDirectionAndTheFaceNormal) {
  // The ruling is a times the draw direction minus b times the face normal. With a divisor other
  // than 0, a is 1 / divisor and b is normalFactor / divisor: 0.5 and 0.25 give a = 2 and b = 0.5,
  // hence (0, 2, -0.5). With a divisor of 0 nothing is divided and the two values are used as they
  // are.
  struct Case {
    double divisor;
    double normalFactor;
    OdGeVector3d perUnitV; // the ruling per unit of v
  };
  // The face normal is +z, the draw direction +y.
  const Case cases[] = {
      {0.5, 0.25, OdGeVector3d(0, 2, -0.5)}, // a = 2, b = 0.5
      {0.0, -1.0, OdGeVector3d(0, 0, 1)},    // the raw values: a = 0, b = -1
      {4.0, 0.0, OdGeVector3d(0, 0.25, 0)},
  };
  File file;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    auto& surface = taper<Under_Taper_spl_sur>(file);
    surface.divisor = c.divisor;
    surface.normalFactor = c.normalFactor;
    // No approximation was set, so the surface must be built from the edge, the face and the draw
    // direction.
    const OdGeNurbSurface* built = surface.evaluatedSurface();
    ASSERT_NE(built, nullptr);
    // At v = 0 the surface must lie on the edge itself, at (u, 0, 0). At v = 2 it has moved by
    // twice the ruling, which for the first case is (0, 4, -1), whatever u is.
    for (double u : {0.0, 0.3, 1.0}) {
      const OdGePoint3d low = built->evalPoint(OdGePoint2d(u, 0.0));
      const OdGePoint3d high = built->evalPoint(OdGePoint2d(u, 2.0));
      EXPECT_TRUE(low.isEqualTo(OdGePoint3d(u, 0, 0), OdGeTol(1e-9))) << low.x << " " << low.y;
      EXPECT_TRUE((high - low).isEqualTo(c.perUnitV * 2.0, OdGeTol(1e-9)))
          << (high - low).x << " " << (high - low).y << " " << (high - low).z;
    }
  }

  // An ortho surface read from a version-700 file has divisor 0 and normal factor -1: it rules
  // along +N whatever its draw direction held.
  auto& ortho = taper<Under_Taper_spl_sur>(file);
  auto* read = dynamic_cast<Under_Taper_spl_sur*>(readBlock(file, block(file, ortho, 700), 700));
  ASSERT_NE(read, nullptr);
  // The surface written had divisor 0.5, normal factor 0.25 and draw direction +y, so these values
  // are the reader's defaults.
  EXPECT_EQ(read->divisor, 0.0);
  EXPECT_EQ(read->normalFactor, -1.0);
  EXPECT_EQ(read->drawDirection, OdGeVector3d());
  const OdGeNurbSurface* ruled = read->evaluatedSurface();
  ASSERT_NE(ruled, nullptr);
  // With a = 0 and b = -1 the ruling is +z, so going from the edge at u = 0.5 to v = 2 ends at
  // height 2.
  EXPECT_TRUE(ruled->evalPoint(OdGePoint2d(0.5, 2.0)).isEqualTo(OdGePoint3d(0.5, 0, 2)));

  // Edge tapers keep the stored approximation; without one they have no surface.
  auto& swept = taper<Swept_taper_spl_sur>(file);
  EXPECT_EQ(swept.evaluatedSurface(), nullptr);
  swept.setApproximation(bilinear(), true);
  ASSERT_NE(swept.evaluatedSurface(), nullptr);
  EXPECT_EQ(swept.evaluatedSurface()->numControlPointsInU(), 2);
  // Written below 201 they are exact surfaces.
  EXPECT_EQ(block(file, swept, 200).find("{ exactsur "), 0u);
  EXPECT_EQ(block(file, swept, 201).find("{ swepttapersur "), 0u);
}

TEST(OffsetTaper, OffsetsTakeTheirRangesAndSurfaceFromTheProgenitor) {
  File file;
  Off_spl_sur& original = offset(file);
  // At 400 the ranges are in the record.
  original.offsetRangeU = OdGeInterval(0.0, 5.0, 1e-12);
  auto* at400 = dynamic_cast<Off_spl_sur*>(readBlock(file, block(file, original, 400), 400));
  ASSERT_NE(at400, nullptr);
  EXPECT_EQ(at400->offsetRangeU.upperBound(), 5.0);
  // The builder set reverse1 and flag2 but not reverse2. At this version both reverse words come
  // back true, and flag2 comes back false.
  EXPECT_TRUE(at400->reverse1.value());
  EXPECT_TRUE(at400->reverse2.value());
  EXPECT_FALSE(at400->flag2.value());
  // At 700 they come from the progenitor's ranges.
  auto* at700 = dynamic_cast<Off_spl_sur*>(readBlock(file, block(file, original, 700), 700));
  ASSERT_NE(at700, nullptr);
  // The surface's own u range was widened to 5 above while the plane's ends at 2, so the 2 can
  // only come from the progenitor.
  EXPECT_EQ(at700->offsetRangeU.upperBound(), 2.0);
  EXPECT_EQ(at700->offsetRangeV.upperBound(), 3.0);
  // Its surface is the progenitor's moved by the distance along the normal.
  const OdGeNurbSurface* moved = at700->evaluatedSurface();
  ASSERT_NE(moved, nullptr);
  OdGeInterval u, v;
  moved->getEnvelope(u, v);
  EXPECT_EQ(u.upperBound(), 2.0);
  EXPECT_EQ(v.upperBound(), 3.0);
  // The absolute value checks the distance of 0.5 from the plane z = 0 without fixing the side on
  // which the offset lies.
  for (double s : {0.0, 1.0, 2.0})
    EXPECT_NEAR(std::fabs(moved->evalPoint(OdGePoint2d(s, 1.5)).z), 0.5, 1e-12);

  // At level "full" the stored approximation holds, whatever the progenitor.
  Off_spl_sur& stored = offset(file);
  stored.setApproximation(bilinear(), true);
  // An offset worked out from the plane would now lie 9 away from it. The point (2, 1, 1) below
  // belongs to the bilinear surface, so the stored one was used.
  stored.distance = 9.0;
  const OdGeNurbSurface* approximation = stored.evaluatedSurface();
  ASSERT_NE(approximation, nullptr);
  EXPECT_TRUE(approximation->evalPoint(OdGePoint2d(2, 1)).isEqualTo(OdGePoint3d(2, 1, 1)));

  // A progenitor without a surface of its own leaves none; writing needs a progenitor.
  Off_spl_sur& open = offset(file);
  open.progenitor = groundPlane(file, false);
  EXPECT_EQ(open.evaluatedSurface(), nullptr);
  // A missing progenitor is an error when writing, while open ranges merely give no surface.
  open.progenitor.reset();
  EXPECT_THROW(block(file, open, 21500), ABException);
}

// An offset of an elliptical cylinder whose ranges are open: only a record at level "summary"
// gives it a surface, over the summary's u range and once around; reversed, its net runs back
// in u.
TEST(OffsetTaper, OffsetsOfOpenEllipticalCylindersUseTheSummary) {
  File file;
  // The surfaces built, owned by their subtypes.
  std::vector<const OdGeNurbSurface*> surfaces;
  // An ASSERT that fails inside the lambda leaves only the lambda. The surface is then not added,
  // and the size check after both calls stops the test before it indexes the vector.
  const auto record = [&](bool reversed) {
    auto& surface = *new Off_spl_sur(&file);
    auto cylinder = std::make_unique<ConeDef>(&file);
    cylinder->set(
        OdGeEllipArc3d(OdGePoint3d(), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0), 2.0, 1.0), 0.0,
        1.0);
    ASSERT_EQ(cylinder->surfaceType(), static_cast<OdInt32>(kEllipCylinder));
    surface.progenitor = std::move(cylinder);
    surface.distance = 0.25;
    surface.reverse1.setValue(reversed);
    // At level "none", then made a summary over u [0, 1].
    std::string text = block(file, surface, 700);
    const std::size_t none = text.find("none ");
    // If "none " is not found, this search starts at npos and also gives npos, so both results can
    // be asserted afterwards.
    const std::size_t words = text.find("NON_SINGULAR NON_SINGULAR", none);
    ASSERT_NE(none, std::string::npos) << text;
    ASSERT_NE(words, std::string::npos) << text;
    // Everything from "none" up to the two NON_SINGULAR words is replaced. The summary lists two u
    // values, 0 and 1, then two v values, -π and π, and marks u as open and v as periodic; the
    // words already in the text finish the record.
    text.replace(none, words - none,
                 "summary 2 0 1 2 -3.141592653589793 3.141592653589793 0.001 OPEN PERIODIC ");
    auto* read = dynamic_cast<Off_spl_sur*>(readBlock(file, text, 700));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->approxLevel().value(), Spl_sur::kSummary);
    // The offset's own u range is still open, so the bounds of 0 and 1 checked below can only come
    // from the summary.
    EXPECT_FALSE(read->offsetRangeU.isBounded());
    const OdGeNurbSurface* built = read->evaluatedSurface();
    ASSERT_NE(built, nullptr);
    OdGeInterval u, v;
    built->getEnvelope(u, v);
    EXPECT_NEAR(u.lowerBound(), 0.0, 1e-12);
    EXPECT_NEAR(u.upperBound(), 1.0, 1e-12);
    // The pointer stays usable after the lambda returns because the File declared at the top of
    // the test owns the subtype, which owns the surface.
    surfaces.push_back(built);
  };
  record(false);
  record(true);
  ASSERT_EQ(surfaces.size(), 2u);
  // Over the u range [0, 1], running back means that u = s on the reversed surface is u = 1 - s on
  // the other: 0.25 must match 0.75. The v parameter t is the same on both.
  for (double s : {0.0, 0.25, 1.0})
    for (double t : {-2.0, 0.0, 1.0})
      EXPECT_TRUE(surfaces[1]
                      ->evalPoint(OdGePoint2d(s, t))
                      .isEqualTo(surfaces[0]->evalPoint(OdGePoint2d(1.0 - s, t)), OdGeTol(1e-9)))
          << s << " " << t;
}

} // namespace
