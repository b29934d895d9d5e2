/*
 * Checks the blend records (boundary geometries, supports, radii and cross sections) by writing
 * objects at a chosen file version, reading the bytes back and comparing a second write with the
 * first. The helpers at the top build small curves and turn a thrown ABException into its code,
 * and namedRoundTrip carries the write, read and rewrite cycle for the records that start with a
 * name. Other cases feed handwritten text to the readers to pin down names, version rules and
 * error codes. The objects are built against a File local to the test, declared first so that it
 * outlives them.
 */
#include "modeler/acis/geom/BlendRecords.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/surfaces/PlaneDef.h"
#include "modeler/acis/surfaces/SplineDef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::writeBytes;

// Runs the action and answers the code of the ABException it throws, or 0 when it returns
// normally, so a test expecting 6 or 2 also fails when nothing is thrown. Exceptions of other
// types pass through to the test framework.
OdInt32 codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ABException& error) {
    return error.code();
  }
  return 0;
}

// The line runs through (1, 2, 3) along z, so parameter t lies at (1, 2, 3 + t). The closest point
// test depends on these numbers, and the 106 circle test depends on no 7 appearing in them.
std::unique_ptr<CurveDef> straight(File& file) {
  auto definition = std::make_unique<StraightDef>(&file);
  definition->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1));
  definition->setInterval(OdGeInterval(0.0, 1.0, 1e-12));
  return definition;
}

// Fills the curve with a degree 1 polyline in the z = 0 plane. The knot count has to be points +
// degree + 1, here 3 + 1 + 1 = 5, so adding a point means adding a knot. The empty weight array
// makes it non-rational.
void fillPcurve(BS2_Curve& curve) {
  OdGeDoubleArray knots;
  for (double k : {0.0, 0.0, 1.0, 2.0, 2.0})
    knots.append(k);
  OdGePoint3dArray points;
  points.append(OdGePoint3d(0, 0, 0));
  points.append(OdGePoint3d(1, 2, 0));
  points.append(OdGePoint3d(3, 1, 0));
  curve.set(1, OdGeKnotVector(knots, 1e-9), points, OdGeDoubleArray(), false);
}

// Writes the named object at the version, reads it back through the reader, and checks that the
// copy writes the same bytes. Answers the first write.
template <class T>
std::string namedRoundTrip(T& original, OdInt32 version, bool binary,
                           const std::function<T*(File*, AUXStreamIn&)>& reader, File& file,
                           std::unique_ptr<T>* copyOut = nullptr) {
  // Equal bytes prove only that what the version stores survives. A field the version leaves out
  // is lost without a mismatch, so the tests check such fields on the copy.
  const std::string first =
      writeBytes(version, binary, [&](AUXStreamOut& out) { writeNamedObject(original, out); });
  // The reader hands back a raw pointer that the copy takes over, so it is deleted on return
  // unless the caller asks for it through copyOut.
  std::unique_ptr<T> copy;
  readBytes(first, version, binary, [&](AUXStreamIn& in) { copy.reset(reader(&file, in)); });
  // ASSERT_NE cannot be used in a function that returns a value, hence the non-fatal check and the
  // early return, which leaves copyOut untouched.
  EXPECT_NE(copy, nullptr);
  if (!copy)
    return first;
  EXPECT_EQ(writeBytes(version, binary, [&](AUXStreamOut& out) { writeNamedObject(*copy, out); }),
            first)
      << "version " << version << (binary ? " binary" : " text");
  if (copyOut != nullptr)
    *copyOut = std::move(copy);
  return first;
}

TEST(BlendRecords, BoundaryGeometriesRoundTripAtEveryVersion) {
  File file;
  // One row per boundary kind: the name expected in text from version 200 on, the digit expected
  // below it, and a factory for a filled object. The factories capture the File by reference.
  struct Kind {
    const char* word;
    const char* digit;
    std::function<std::unique_ptr<BdyGeom>()> make;
  };
  const std::vector<Kind> kinds = {{"plane", "1",
                                    [&] {
                                      auto plane = std::make_unique<BdyGeom_Plane>(&file);
                                      plane->planeDirection = OdGeVector3d(0, 1, 0);
                                      plane->planeValue1 = 0.25;
                                      plane->planeValue2 = -4.0;
                                      plane->planeCurve = straight(file);
                                      return plane;
                                    }},
                                   {"circle", "2",
                                    [&] {
                                      auto circle = std::make_unique<BdyGeom_Circle>(&file);
                                      circle->circleCurve = straight(file);
                                      // At 106 a first integer of 0 drops the centre from the
                                      // record; 1 keeps this object out of that case, which has
                                      // its own test below.
                                      circle->circleInteger1 = 1;
                                      circle->circleInteger2 = 7;
                                      circle->circleInteger3 = 3;
                                      circle->sectionType.setValue(2);
                                      fillPcurve(circle->pipeCurve);
                                      circle->pipeReverse.setValue(true);
                                      circle->pipeValue = 1.5;
                                      circle->circleCentre = OdGePoint3d(4, 5, 6);
                                      circle->circleValue1 = 2.0;
                                      circle->circleValue2 = 3.0;
                                      circle->circleReverse.setValue(true);
                                      return circle;
                                    }},
                                   {"pcurve", "0",
                                    [&] {
                                      auto pcurve = std::make_unique<BdyGeom_PCurve>(&file);
                                      pcurve->pcurveSurface = std::make_unique<PlaneDef>(
                                          &file, OdGePoint3d(0, 0, 1), OdGeVector3d(0, 0, 1));
                                      fillPcurve(pcurve->pcurve);
                                      pcurve->pcurveReverse.setValue(true);
                                      pcurve->pcurveValue = 0.75;
                                      return pcurve;
                                    }},
                                   {"deg", "3", [&] {
                                      auto deg = std::make_unique<BdyGeom_DegPoint>(&file);
                                      deg->degVector1 = OdGeVector3d(1, 0, 0);
                                      deg->degVector3 = OdGeVector3d(0, 0, -2);
                                      return deg;
                                    }}};
  // Held as a std::function because template deduction does not look through the conversion from a
  // plain function; passing readBoundaryGeometry itself would leave T undeducible from this
  // argument.
  const std::function<BdyGeom*(File*, AUXStreamIn&)> reader = readBoundaryGeometry;
  for (const Kind& kind : kinds) {
    std::unique_ptr<BdyGeom> original = kind.make();
    original->boundaryValue = 0.5;
    original->boundaryCross.setValue(true);
    original->boundaryDirection = OdGeVector3d(1, 2, 3);
    original->boundarySmooth2.setValue(true);
    for (OdInt32 version : kRoundTripVersions) {
      for (bool binary : {false, true}) {
        std::unique_ptr<BdyGeom> copy;
        const std::string bytes = namedRoundTrip(*original, version, binary, reader, file, &copy);
        ASSERT_NE(copy, nullptr) << kind.word << " " << version;
        // The value is part of the record even at 105, where the cross flag, direction and
        // smoothness are missing, so it can be compared whatever the version.
        EXPECT_EQ(copy->boundaryValue, 0.5);
        if (!binary) {
          const std::string name = version >= 200 ? kind.word : kind.digit;
          // rfind with start position 0 can match only at the beginning, so this is a prefix test.
          // The blank after the name keeps a longer name from passing.
          EXPECT_EQ(bytes.rfind(name + " ", 0), 0u) << bytes;
        }
      }
    }
  }
  // A degenerate point written at 150 is named "3" and reads back as one.
  BdyGeom_DegPoint deg(&file);
  // The table's degenerate point sets vectors 1 and 3; this one covers the second.
  deg.degVector2 = OdGeVector3d(0, 9, 0);
  std::unique_ptr<BdyGeom> copy;
  // T is given explicitly because the object is a BdyGeom_DegPoint while the reader answers a
  // BdyGeom; deduction would find two different types and fail to compile.
  const std::string bytes = namedRoundTrip<BdyGeom>(deg, 150, false, reader, file, &copy);
  EXPECT_EQ(bytes.rfind("3 ", 0), 0u) << bytes;
  ASSERT_NE(dynamic_cast<BdyGeom_DegPoint*>(copy.get()), nullptr);
  EXPECT_EQ(static_cast<BdyGeom_DegPoint&>(*copy).degVector2, OdGeVector3d(0, 9, 0));
}

TEST(BlendRecords, BoundaryRecordsFollowTheirVersionRules) {
  File file;
  const auto read = [&](const std::string& text, OdInt32 version) {
    std::unique_ptr<BdyGeom> boundary;
    readBytes(text, version, false,
              [&](AUXStreamIn& in) { boundary.reset(readBoundaryGeometry(&file, in)); });
    return boundary;
  };
  // At 105 the record starts with its value: no cross flag, direction or smoothness.
  auto deg105 = read("3 2.5 1 0 0 0 1 0 0 0 1 ", 105);
  EXPECT_EQ(deg105->boundaryValue, 2.5);
  // After the name 3 and the value 2.5 come nine numbers, three vectors in order, so the last
  // triple 0 0 1 is the third vector.
  EXPECT_EQ(static_cast<BdyGeom_DegPoint&>(*deg105).degVector3, OdGeVector3d(0, 0, 1));

  // A 106 circle whose first integer is 0 has no centre: the two values and the second integer
  // follow the integer directly.
  BdyGeom_Circle original(&file);
  original.boundarySmooth1.setValue(true);
  original.circleCurve = straight(file);
  original.circleCentre = OdGePoint3d(7, 7, 7);
  original.circleValue1 = 4.0;
  original.circleValue2 = 5.0;
  original.circleInteger2 = 9;
  const std::string text106 =
      writeBytes(106, false, [&](AUXStreamOut& out) { writeNamedObject(original, out); });
  // The run is the first integer 0, the two values 4 and 5, then the second integer 9.
  EXPECT_NE(text106.find(" 0 4 5 9 "), std::string::npos) << text106;
  // The centre (7, 7, 7) is the sole source of the digit 7 in this object, so its absence shows
  // the centre was not written. Giving another field a value with a 7 in it would break this
  // check.
  EXPECT_EQ(text106.find("7"), std::string::npos) << text106;
  auto circle106 = read(text106, 106);
  auto& circle = static_cast<BdyGeom_Circle&>(*circle106);
  EXPECT_TRUE(circle.boundarySmooth1.value());
  EXPECT_EQ(circle.circleValue2, 5.0);
  EXPECT_EQ(circle.circleInteger2, 9);
  // Nothing was read for the centre, so it keeps its default instead of the original's (7, 7, 7).
  EXPECT_EQ(circle.circleCentre, OdGePoint3d());

  // A 700 cylinder section carries nothing between its type word and the values.
  circle.sectionType.setValue(0);
  // This writes the object reread from the 106 text, so the 4 and 5 expected below have already
  // come through one read.
  const std::string text700 =
      writeBytes(700, false, [&](AUXStreamOut& out) { writeNamedObject(circle, out); });
  EXPECT_NE(text700.find("cylinder 4 5 forward"), std::string::npos) << text700;

  // An unknown name, or a circle without its curve, fails the read or the write.
  EXPECT_EQ(codeOf([&] { read("ellipse 0 ", 700); }), 6);
  // Without its curve the circle must refuse to write. write is called directly, so the failure
  // comes from the record's body and not from writing its name.
  circle.circleCurve.reset();
  EXPECT_EQ(codeOf([&] { writeBytes(700, false, [&](AUXStreamOut& o) { circle.write(o); }); }), 6);
}

TEST(BlendRecords, SupportsByVersionAndName) {
  File file;
  const std::function<BlendSupport*(File*, AUXStreamIn&)> reader = readBlendSupport;
  BlendSupport_sur support(&file);
  support.supportSurface = std::make_unique<PlaneDef>(&file);
  support.supportCurve = straight(file);
  fillPcurve(support.supportPcurve);
  fillPcurve(support.supportPcurve2);
  fillPcurve(support.supportPcurve3);
  support.supportInteger = 4;
  support.supportPoint = OdGePoint3d(1, 1, 1);

  for (OdInt32 version : kRoundTripVersions)
    for (bool binary : {false, true})
      namedRoundTrip<BlendSupport>(support, version, binary, reader, file);

  // Below 21200 the short name and neither extra curve nor the integer; from 21200 all three.
  std::unique_ptr<BlendSupport> copy;
  const std::string old = namedRoundTrip<BlendSupport>(support, 21199, false, reader, file, &copy);
  EXPECT_EQ(old.rfind("@11 blendsupsur ", 0), 0u) << old;
  // The original holds 4 and a filled second curve; the copy shows the defaults because 21199
  // stores neither.
  EXPECT_EQ(copy->supportInteger, 0);
  EXPECT_EQ(copy->supportPcurve2.numControlPoints(), 0);
  const std::string now = namedRoundTrip<BlendSupport>(support, 21200, false, reader, file, &copy);
  EXPECT_EQ(now.rfind("@21 blend_support_surface ", 0), 0u) << now;
  EXPECT_EQ(copy->supportInteger, 4);
  EXPECT_EQ(copy->supportPcurve3.numControlPoints(), 3);
  // In the text form the integer opens a new line and a curve follows it directly.
  EXPECT_NE(now.find("\n4 nubs"), std::string::npos) << now;

  // Every name of the table makes its kind; names are matched exactly.
  const std::vector<std::pair<const char*, const char*>> names = {
      {"blendsupsur", "blend_support_surface"},
      {"blendsupcur", "blend_support_curve"},
      {"blendsupzro", "blend_support_zero_curve"},
      {"blendsupcos", "blend_support_cos_curve"},
      {"blendsuppnt", "blend_support_point_curve"}};
  // The body is written without a name so that it can be put behind each name in turn. The same
  // body serves all five kinds, which therefore have to read the same layout at 21200.
  const std::string body = writeBytes(21200, false, [&](AUXStreamOut& out) { support.write(out); });
  for (const auto& [shortName, longName] : names) {
    for (const char* name : {shortName, longName}) {
      readBytes("@" + std::to_string(std::strlen(name)) + " " + name + " " + body, 21200, false,
                [&](AUXStreamIn& in) { copy.reset(readBlendSupport(&file, in)); });
      // The name answered depends on the version asked for and not on the spelling that was read:
      // an object read as "blendsupsur" still answers the long name at 21200.
      EXPECT_STREQ(copy->factoryName(21200).chars(), longName);
      EXPECT_STREQ(copy->factoryName(21199).chars(), shortName);
    }
  }
  // The length 11 is right for this name, so only the difference in case can make the lookup fail.
  EXPECT_EQ(codeOf([&] {
              readBytes("@11 BlendSupSur " + body, 21200, false,
                        [&](AUXStreamIn& in) { copy.reset(readBlendSupport(&file, in)); });
            }),
            6);
}

TEST(BlendRecords, SupportsAnswerTheirClosestPoint) {
  File file;
  OdGePoint3d result;
  BlendSupport_cur onCurve(&file);
  EXPECT_FALSE(onCurve.closestPoint(OdGePoint3d(5, 5, 5), result));
  onCurve.supportCurve = straight(file);
  ASSERT_TRUE(onCurve.closestPoint(OdGePoint3d(4, 2, 7), result));
  // The foot of (4, 2, 7) lies at parameter 7 - 3 = 4, outside the curve's interval 0 to 1, so the
  // expected answer is on the unbounded line and not clamped to an end.
  EXPECT_TRUE(result.isEqualTo(OdGePoint3d(1, 2, 7))) << result.x << " " << result.z;

  BlendSupport_sur onPlane(&file);
  onPlane.supportSurface =
      std::make_unique<PlaneDef>(&file, OdGePoint3d(0, 0, 2), OdGeVector3d(0, 0, 1));
  ASSERT_TRUE(onPlane.closestPoint(OdGePoint3d(3, 4, 9), result));
  EXPECT_TRUE(result.isEqualTo(OdGePoint3d(3, 4, 2)));

  // A spline support without an approximating surface, and the kinds without a query, say no.
  BlendSupport_sur onSpline(&file);
  onSpline.supportSurface = std::make_unique<SplineDef>(&file);
  EXPECT_FALSE(onSpline.closestPoint(OdGePoint3d(), result));
  BlendSupport_zro zero(&file);
  // The curve is supplied so that the refusal comes from the kind itself, not from a missing curve
  // as in the first check.
  zero.supportCurve = straight(file);
  EXPECT_FALSE(zero.closestPoint(OdGePoint3d(), result));
}

TEST(BlendRecords, CrossSectionsAndRadii) {
  File file;
  const std::function<Var_Radius*(File*, AUXStreamIn&)> reader = readRadius;
  // Kept in a unique_ptr because the chamfer section below takes it over; it is null after that
  // move, so its own checks must come first.
  auto twoEnds = std::make_unique<Var_rad_two_ends>(&file);
  twoEnds->calibrated.setValue(true);
  twoEnds->radiusValue1 = 1.0;
  twoEnds->endRadius2 = 3.0;
  Var_rad_rot_ellipse ellipse(&file);
  for (int i = 0; i < 6; ++i)
    ellipse.ellipseValues[i] = i + 0.5;
  ellipse.ellipseSide.setValue(false);
  Var_rad_fixed_width fixed(&file);
  fixed.fixedWidth = 0.125;
  Var_rad_functional functional(&file);
  fillPcurve(functional.radiusFunction);
  Var_Radius plain(&file);
  plain.radiusValue2 = -2.0;
  // The list holds base pointers so that T is Var_Radius for all five, matching the type the
  // reader answers.
  for (Var_Radius* radius :
       std::vector<Var_Radius*>{twoEnds.get(), &ellipse, &fixed, &functional, &plain})
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true})
        namedRoundTrip(*radius, version, binary, reader, file);

  // An elliptical radius starts with its numbers, a two-ends radius with the calibration word.
  const auto text = [](Var_Radius& radius) {
    return writeBytes(700, false, [&](AUXStreamOut& out) { writeNamedObject(radius, out); });
  };
  EXPECT_EQ(text(ellipse).rfind("elliptical 0.5 1.5 ", 0), 0u) << text(ellipse);
  EXPECT_EQ(text(*twoEnds).rfind("two_ends calibrated 1 ", 0), 0u) << text(*twoEnds);

  const auto readSection = [&](const std::string& bytes) {
    auto section = std::make_unique<Var_Cross_Section>(&file);
    readBytes(bytes, 700, false, [&](AUXStreamIn& in) { section->read(in); });
    return section;
  };
  const auto writeSection = [](Var_Cross_Section& section) {
    return writeBytes(700, false, [&](AUXStreamOut& out) { section.write(out); });
  };
  // "rnd_chamfer" is read and written back as "rounded_chamfer" with its radius.
  Var_Cross_Section chamfer(&file);
  chamfer.form.setValue(3);
  chamfer.crossRadius = std::move(twoEnds);
  const std::string written = writeSection(chamfer);
  EXPECT_EQ(written.rfind("rounded_chamfer radius two_ends ", 0), 0u) << written;
  // Only the leading word is exchanged: cutting the 15 characters of "rounded_chamfer" leaves the
  // text from " radius two_ends" on, which is then read behind the short spelling.
  auto reread = readSection("rnd_chamfer" + written.substr(std::string("rounded_chamfer").size()));
  ASSERT_NE(dynamic_cast<Var_rad_two_ends*>(reread->crossRadius.get()), nullptr);
  EXPECT_EQ(writeSection(*reread), written);
  // Without a radius nothing follows the word.
  auto noRadius = readSection("rounded_chamfer no_radius thumbweights ");
  EXPECT_FALSE(noRadius->hasRadius.value());
  EXPECT_EQ(noRadius->crossRadius, nullptr);
  auto weights = readSection("thumbweights 0.25 0.75 ");
  EXPECT_EQ(weights->thumbWeight2, 0.75);
  // Compares one write with the write of its own reread, not with the handwritten input, whose
  // layout need not match the writer's.
  EXPECT_EQ(writeSection(*weights), writeSection(*readSection(writeSection(*weights))));

  // The forms that cannot be written read well and throw 2 on writing.
  for (const char* word : {"rot_ellipse", "g2_continuous", "chamfer"}) {
    auto section = readSection(std::string(word) + " ");
    EXPECT_EQ(codeOf([&] { writeSection(*section); }), 2) << word;
  }
  EXPECT_EQ(readSection("chamfer ")->form.value(), 5);
  // The section word and "radius" are valid here; the unknown radius name "tapered" is what raises
  // 6, passed up through the section's read.
  EXPECT_EQ(codeOf([&] { readSection("rounded_chamfer radius tapered 1 "); }), 6);
}

} // namespace
