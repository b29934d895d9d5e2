/*
 * Checks the intcurve subtypes: creation by name, round trips of their records, and the fields
 * that depend on the save version. One table lists each subtype's two names and a function that
 * fills its own fields, and the first two tests run over that table. The version test then pins
 * down single thresholds by writing a curve at one version and reading it into a new object. The
 * last two tests cover conversions, from a helix to a law curve and from a NURBS curve to an exact
 * intcurve.
 */
#include "modeler/acis/geom/IntCurveSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/CurveRecords.h"
#include "modeler/acis/curves/IntcurveDef.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/HelixSubtypes.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/subtypes/SubUnknown.h"

#include "geometry/nurbs/OdGeNurbCurve3d.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace ACIS;
using acistest::kRoundTripVersions;
using acistest::readBytes;
using acistest::roundTrip;
using acistest::writeBytes;

// Turns a thrown ABException into its code and answers 0 when nothing is thrown. Other exceptions,
// such as std::bad_alloc, pass straight through, so those need EXPECT_THROW.
OdInt32 codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ABException& error) {
    return error.code();
  }
  return 0;
}

OdGeKnotVector knotVector(std::vector<double> values) {
  OdGeDoubleArray array;
  for (double value : values)
    array.append(value);
  return OdGeKnotVector(array, 1e-9);
}

// The empty weight array makes the curve non-rational. Callers must pass nine knots, since five
// points at degree 3 need 5 + 3 + 1.
OdGeNurbCurve3d cubic(std::vector<double> knots) {
  OdGePoint3dArray points;
  for (int i = 0; i < 5; ++i)
    points.append(OdGePoint3d(i, i * i * 0.5, 1.0 - i));
  return OdGeNurbCurve3d(3, knotVector(knots), points, OdGeDoubleArray());
}

// Answers null for a name without a creator. The static_cast is unchecked, so the name must belong
// to an intcurve subtype; apart from the name test, callers dereference the result at once.
Int_cur* create(File& file, const char* name) {
  const SubtypeFactory::CreateFn creator =
      SubtypeFactory::findCreator(acisSubtypeIdentifiers(), name);
  return creator ? static_cast<Int_cur*>(creator(&file)) : nullptr;
}

// Supplies the base curve that some subtypes need before they can be written. Its interval is
// bounded so that it shows up in the text as "F 0 F 1", which the projection checks search for.
std::unique_ptr<CurveDef> straight(File& file) {
  auto definition = std::make_unique<StraightDef>(&file);
  definition->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1));
  definition->setInterval(OdGeInterval(0.0, 1.0, 1e-12));
  return definition;
}

// One row of the table that drives the tests. The fill function downcasts without a check, so it
// may only be given an object created under the names in the same row.
struct Kind {
  const char* longName;
  const char* shortName;
  // Sets the subtype's own fields to values other than those after construction.
  std::function<void(Int_cur&, File&)> fill;
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"exact_int_cur", "exactcur",
       [](Int_cur& c, File&) {
         auto& exact = static_cast<Exact_int_cur&>(c);
         exact.exactRange = OdGeInterval(1.0, 2.0, 1e-12);
         exact.extendType2.setValue(1);
       }},
      {"int_int_cur", "surfintcur", [](Int_cur&, File&) {}},
      {"offset_int_cur", "offsetintcur",
       [](Int_cur& c, File& file) {
         auto& offset = static_cast<Offset_int_cur&>(c);
         // Without a curve definition the write throws code 6, so the table has to supply one
         // here.
         offset.curve = straight(file);
         offset.offsetValue1 = 0.5;
         offset.offsetVector = OdGeVector3d(1, 0, 0);
         // Both the old number and a law are set because the record holds one or the other
         // depending on the version: numbers at 201, laws at 202.
         offset.legacyValue2 = 3.0;
         offset.offsetLaw1.setConstant(0.25);
       }},
      {"law_int_cur", "lawintcur",
       [](Int_cur& c, File& file) {
         auto& law = static_cast<Law_int_cur&>(c);
         // The two ends differ because equal ones are replaced on reading at version 400, where
         // the end is moved by the length of the approximation.
         law.startParam = 1.0;
         law.endParam = 4.0;
         law.law.setVector(1, 2, 3);
         law.subLaws.emplace_back(new LawDef(&file));
         law.subLaws.back()->setConstant(7);
       }},
      {"subset_int_cur", "subsetintcur",
       [](Int_cur& c, File& file) {
         auto& subset = static_cast<Subset_int_cur&>(c);
         subset.extensionType.setValue(1);
         subset.curve = straight(file);
       }},
      {"blend_int_cur", "bldcur",
       [](Int_cur& c, File&) { static_cast<Blend_int_cur&>(c).surfaceSide.setValue(true); }},
      {"par_int_cur", "parcur",
       [](Int_cur& c, File&) {
         auto& par = static_cast<Par_int_cur&>(c);
         par.surfaceSide.setValue(false);
         par.parFlag.setValue(true);
       }},
      {"off_int_cur", "offintcur",
       [](Int_cur& c, File&) { static_cast<Off_int_cur&>(c).offsetValue2 = -2.5; }},
      {"persp_silh_int_cur", "perspsil",
       [](Int_cur& c, File&) {
         static_cast<Persp_silh_int_cur&>(c).viewPoint = OdGePoint3d(4, 5, 6);
       }},
      {"off_surf_int_cur", "offsurfintcur",
       [](Int_cur& c, File& file) {
         auto& off = static_cast<Off_surf_int_cur&>(c);
         off.range1 = OdGeInterval(0.0, 1.0, 1e-12);
         off.curve = straight(file);
         off.value3 = 2.0;
       }},
      {"proj_int_cur", "projcur",
       [](Int_cur& c, File& file) {
         auto& proj = static_cast<Proj_int_cur&>(c);
         proj.curve = straight(file);
         proj.surfaceSide.setValue(true);
       }},
      {"para_silh_int_cur", "parasil",
       [](Int_cur& c, File&) {
         auto& silhouette = static_cast<Para_silh_int_cur&>(c);
         silhouette.silhouetteVector = OdGeVector3d(0, 0, 1);
         silhouette.silhouetteValue = 0.5;
       }},
      {"surf_int_cur", "surfcur",
       [](Int_cur& c, File&) { static_cast<Surf_int_cur&>(c).surfaceSide.setValue(true); }},
      {"spring_int_cur", "blndsprngcur",
       [](Int_cur& c, File&) {
         // A new spring curve is in the middle, and below 21200 that is written as "left". Right
         // is the side that differs from both.
         static_cast<Spring_int_cur&>(c).edgeSide.setValue(Spring_int_cur::kRight);
       }},
  };
  return table;
}

std::string upper(std::string text) {
  // The cast to unsigned char is required, since std::toupper is undefined for negative char
  // values.
  for (char& c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(IntCurveSubtypes, EveryNameCreatesItsClass) {
  File file;
  for (const Kind& kind : kinds())
    for (const std::string& name :
         {std::string(kind.longName), std::string(kind.shortName), upper(kind.longName)}) {
      SCOPED_TRACE(name);
      Int_cur* curve = create(file, name.c_str());
      ASSERT_NE(curve, nullptr);
      // The long name is used from 21200 on and the short one up to 21199, so this pair of checks
      // sits right on the boundary.
      EXPECT_STREQ(curve->subtypeName(21200).chars(), kind.longName);
      EXPECT_STREQ(curve->subtypeName(21199).chars(), kind.shortName);
    }
  // The reader makes the class too, and keeps names it does not know.
  std::string block = writeBytes(
      700, false, [&](AUXStreamOut& out) { acisWriteSubtype(create(file, "surfintcur"), out); });
  // At 700 the record carries the short name. The replacement has the same ten characters in
  // capitals, so only the case changes.
  block.replace(block.find("surfintcur"), 10, "SURFINTCUR");
  block += "{ keptcur 1 2 } ";
  readBytes(block, 700, false, [&](AUXStreamIn& in) {
    // The order matters: the second block can only be recognised if reading the first one stops
    // exactly at its closing brace.
    EXPECT_NE(dynamic_cast<Int_int_cur*>(acisReadSubtype(&file, in)), nullptr);
    EXPECT_NE(dynamic_cast<SubUnknown*>(acisReadSubtype(&file, in)), nullptr);
  });
}

TEST(IntCurveSubtypes, RecordsRoundTripAtEveryVersion) {
  File file;
  for (const Kind& kind : kinds())
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << kind.longName << " " << version << (binary ? " binary" : " text"));
        // Below 106 a projection's extra interval comes from data the record does not carry
        // (the curve definition's interval), so it cannot be written back the same.
        if (std::string(kind.longName) == "proj_int_cur" && version < 106)
          continue;
        // New objects for every version and form, so that nothing set or read in one pass can hide
        // a loss in the next.
        Int_cur& original = *create(file, kind.longName);
        original.setRangeAndClosure(OdGeInterval(0.0, 3.0, 1e-12), Enum::Bs_BigForm(1));
        kind.fill(original, file);
        Int_cur& copy = *create(file, kind.longName);
        std::string bytes;
        ASSERT_TRUE(roundTrip(original, copy, version, binary, &bytes));
        // The subtype's fields are in the record: a fresh object writes other bytes (or, needing
        // a curve definition, none).
        Int_cur& fresh = *create(file, kind.longName);
        // The same range and closure as the original, so any difference in the bytes has to come
        // from the fields that fill has set.
        fresh.setRangeAndClosure(OdGeInterval(0.0, 3.0, 1e-12), Enum::Bs_BigForm(1));
        // The int_int_cur row fills nothing, so its bytes could not differ. Older versions are
        // left out because some fields are not written there; parFlag, for one, appears only from
        // 21700.
        if (std::string(kind.longName) != "int_int_cur" && version >= 21700) {
          std::string freshBytes;
          const OdInt32 code = codeOf([&] {
            freshBytes = writeBytes(version, binary, [&](AUXStreamOut& out) { fresh.write(out); });
          });
          // Code 6 is the case where the fresh object lacks the curve definition its record needs,
          // as with an offset curve.
          EXPECT_TRUE(code == 6 || freshBytes != bytes);
        }
      }
}

TEST(IntCurveSubtypes, VersionRulesOfTheRecords) {
  File file;
  const auto text = [](Int_cur& curve, OdInt32 version) {
    return writeBytes(version, false, [&](AUXStreamOut& out) { curve.write(out); });
  };
  // Writes one curve and reads the text into a new object of the named class. The name only
  // selects that class and must match the type of the source, as the callers downcast the result.
  const auto reread = [&](Int_cur& from, const char* name, OdInt32 version) -> Int_cur& {
    Int_cur& copy = *create(file, name);
    readBytes(text(from, version), version, false, [&](AUXStreamIn& in) { copy.read(in); });
    return copy;
  };

  // An exact curve from 21400 is unextended and says so twice at 21500.
  auto& exact = static_cast<Exact_int_cur&>(*create(file, "exact_int_cur"));
  exact.extendType1.setValue(0);
  // The 0 set above does not come back: reading at 21400 yields 4, the value that is written as
  // UNEXTENDED.
  auto& exact21400 = static_cast<Exact_int_cur&>(reread(exact, "exactcur", 21400));
  EXPECT_EQ(exact21400.extendType1.value(), 4);
  EXPECT_NE(text(exact21400, 21500).find("I I UNEXTENDED UNEXTENDED"), std::string::npos)
      << text(exact21400, 21500);

  // A law curve from 400 whose start and end agree runs over the approximation's length.
  auto& law = static_cast<Law_int_cur&>(*create(file, "law_int_cur"));
  // The knots run from 0 to 4, so the approximation has length 4. With both ends at 2.5, the end
  // read back at 400 is 2.5 + 4 = 6.5.
  law.setApproximation(new BS3_Curve(cubic({0, 0, 0, 0, 1, 4, 4, 4, 4})), true);
  law.startParam = law.endParam = 2.5;
  auto& law400 = static_cast<Law_int_cur&>(reread(law, "lawintcur", 400));
  EXPECT_EQ(law400.startParam, 2.5);
  EXPECT_EQ(law400.endParam, 6.5);
  // From 500 the ends are the range's.
  law.setRangeAndClosure(OdGeInterval(1.0, 3.0, 1e-12), Enum::Bs_BigForm(0));
  // The end of 2.5 set earlier plays no part at 700; the upper bound of the range, 3, comes back.
  EXPECT_EQ(static_cast<Law_int_cur&>(reread(law, "law_int_cur", 700)).endParam, 3.0);

  // An offset curve at 201 writes two doubles in place of its laws.
  auto& offset = static_cast<Offset_int_cur&>(*create(file, "offset_int_cur"));
  offset.curve = straight(file);
  offset.offsetLaw1.setConstant(0.5);
  offset.legacyValue1 = 1.5;
  offset.legacyValue2 = 2.5;
  // Taken with the read at 202 below, this fixes the switch: at 201 the law is lost and 2.5
  // survives, at 202 the law "0.5" survives and the number is back to 0.
  auto& offset201 = static_cast<Offset_int_cur&>(reread(offset, "offsetintcur", 201));
  EXPECT_TRUE(offset201.offsetLaw1.isNull());
  EXPECT_EQ(offset201.legacyValue2, 2.5);
  auto& offset202 = static_cast<Offset_int_cur&>(reread(offset, "offsetintcur", 202));
  EXPECT_STREQ(offset202.offsetLaw1.expression().chars(), "0.5");
  EXPECT_EQ(offset202.legacyValue2, 0.0);
  offset.curve.reset();
  // With the curve definition removed, the record cannot be written and the attempt ends in code
  // 6.
  EXPECT_EQ(codeOf([&] { text(offset, 700); }), 6);

  // A projection curve carries the curve's interval below 21200, and skips it on reading.
  auto& proj = static_cast<Proj_int_cur&>(*create(file, "proj_int_cur"));
  proj.curve = straight(file);
  // The interval 0 to 1 stands twice in a row, once for the straight curve itself and once as the
  // extra copy. From 21200 the pair is gone.
  EXPECT_NE(text(proj, 21100).find("F 0 F 1 F 0 F 1 surf2"), std::string::npos)
      << text(proj, 21100);
  EXPECT_EQ(text(proj, 21200).find("F 0 F 1 F 0 F 1"), std::string::npos);
  proj.surfaceSide.setValue(true);
  // The side is stored after the extra interval, so getting it back as true shows that exactly the
  // interval was skipped.
  auto& proj21100 = static_cast<Proj_int_cur&>(reread(proj, "projcur", 21100));
  EXPECT_NE(proj21100.curve, nullptr);
  EXPECT_TRUE(proj21100.surfaceSide.value());

  // A parameter curve's flag is written from 21700 and is false before.
  auto& par = static_cast<Par_int_cur&>(*create(file, "par_int_cur"));
  par.parFlag.setValue(true);
  EXPECT_FALSE(static_cast<Par_int_cur&>(reread(par, "par_int_cur", 21600)).parFlag.value());
  EXPECT_TRUE(static_cast<Par_int_cur&>(reread(par, "par_int_cur", 21700)).parFlag.value());

  // A spring curve in the middle is written as "left" below 21200 and reads back so.
  auto& spring = static_cast<Spring_int_cur&>(*create(file, "spring_int_cur"));
  EXPECT_EQ(spring.edgeSide.value(), Spring_int_cur::kMiddle);
  // The middle position is lost here, as the older record has no word for it; at 21200 it
  // survives.
  EXPECT_EQ(static_cast<Spring_int_cur&>(reread(spring, "blndsprngcur", 21100)).edgeSide.value(),
            Spring_int_cur::kLeft);
  EXPECT_EQ(static_cast<Spring_int_cur&>(reread(spring, "spring_int_cur", 21200)).edgeSide.value(),
            Spring_int_cur::kMiddle);
  // A surface curve from 104 carries no side and keeps "surf2".
  auto& surface = static_cast<Surf_int_cur&>(*create(file, "surf_int_cur"));
  surface.surfaceSide.setValue(true);
  EXPECT_FALSE(static_cast<Surf_int_cur&>(reread(surface, "surfcur", 104)).surfaceSide.value());
  const std::string parText = text(par, 21700);
  // The last eight characters are the side followed by the flag, which shows that the flag comes
  // at the end of the record.
  EXPECT_EQ(parText.substr(parText.size() - 8), "surf1 T ") << parText;

  // An unknown curve-definition name throws 6; a sub-law count that no list can hold is an
  // allocation failure.
  auto& subset = static_cast<Subset_int_cur&>(*create(file, "subset_int_cur"));
  subset.curve = straight(file);
  std::string record = text(subset, 700);
  record.replace(record.find("straight"), 8, "STRAIGHT");
  // Reading the capitalised name must still produce a definition, so curve names are matched
  // without regard to case.
  readBytes(record, 700, false, [&](AUXStreamIn& in) { subset.read(in); });
  ASSERT_NE(subset.curve, nullptr);
  record.replace(record.find("STRAIGHT"), 8, "straightx");
  EXPECT_EQ(
      codeOf([&] { readBytes(record, 700, false, [&](AUXStreamIn& in) { subset.read(in); }); }), 6);
  // The curve from the successful read above is gone: a failed read leaves no definition behind,
  // not the old one.
  EXPECT_EQ(subset.curve, nullptr);
  std::string laws = text(law, 700);
  // This law has no sub-laws, so the last "0 " in its text is their count. Turning it into -1 asks
  // for a list too large to allocate.
  laws.replace(laws.rfind("0 "), 2, "-1 ");
  EXPECT_THROW(
      readBytes(laws, 700, false, [&](AUXStreamIn& in) { create(file, "law_int_cur")->read(in); }),
      std::bad_alloc);
}

TEST(IntCurveSubtypes, HelixBecomesALawCurve) {
  const OdGeInterval range(0.0, 4 * M_PI, 1e-12);
  File file;
  auto& helix = *new Helix_int_cur(&file);
  // The range of 4 pi covers two turns. The axis vector of 20 pi is the rise for one turn, so the
  // law multiplies X by 20 pi / 2 pi = 10.
  helix.setHelix(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0),
                 OdGeVector3d(0, 0, 20 * M_PI), 0.0, range);
  // The unique_ptr takes over the returned curve and deletes it at the end of the test. No file is
  // given, so the conversion has to work without one.
  std::unique_ptr<Law_int_cur> curve(lawCurveFromHelix(nullptr, helix));
  EXPECT_STREQ(
      curve->law.expression().chars(),
      "(VEC(1.000000,0.000000,0.000000)*COS(X)+VEC(0.000000,1.000000,0.000000)*SIN(X))"
      "*(1+X*0.000000)+X*VEC(0.000000,0.000000,10.000000)+VEC(0.000000,0.000000,0.000000)");
  // The parameters of the law are the helix angles unchanged, so start, end and range all follow
  // the interval passed to setHelix.
  EXPECT_EQ(curve->startParam, 0.0);
  EXPECT_EQ(curve->endParam, 4 * M_PI);
  EXPECT_EQ(curve->approxLevel().value(), 2);
  EXPECT_EQ(curve->range().upperBound(), 4 * M_PI);
  EXPECT_TRUE(curve->subLaws.empty());
}

TEST(IntCurveSubtypes, NurbsCurvesBecomeExactIntcurves) {
  File file;
  const OdGeNurbCurve3d nurbs = cubic({0, 0, 0, 0, 1.5, 3, 3, 3, 3});
  // The cast doubles as a check: a NURBS curve has to become an intcurve and not some other kind
  // of curve.
  auto* intcurve = dynamic_cast<Intcurve*>(acisCurveFromGeCurve(&file, nurbs));
  ASSERT_NE(intcurve, nullptr);
  for (OdInt32 version : {400, 700, 21500})
    for (bool binary : {false, true}) {
      SCOPED_TRACE(::testing::Message() << version << (binary ? " binary" : " text"));
      // One file serves all six writes, so its subtype numbers are cleared to let each write begin
      // from the same state.
      file.clearSubtypeNumbers();
      const std::string bytes = writeBytes(
          version, binary, [&](AUXStreamOut& out) { intcurve->intcurveDef().write(out); });
      // Reading into a separate file means the copy can rely only on the bytes, not on anything
      // the writing file still holds.
      File other;
      IntcurveDef copy(&other);
      readBytes(bytes, version, binary, [&](AUXStreamIn& in) { copy.read(in); });
      ASSERT_NE(dynamic_cast<Exact_int_cur*>(copy.subtype()), nullptr);
      const OdGeNurbCurve3d* read = copy.nurbsCurve();
      ASSERT_NE(read, nullptr);
      ASSERT_EQ(read->numControlPoints(), nurbs.numControlPoints());
      for (int i = 0; i < nurbs.numControlPoints(); ++i)
        EXPECT_TRUE(read->controlPointAt(i).isEqualTo(nurbs.controlPointAt(i)));
      ASSERT_EQ(read->knots().length(), nurbs.knots().length());
      // Knots are compared exactly, while points are compared with a tolerance. The values 0, 1.5
      // and 3 have exact double forms, so neither text nor binary may change them.
      for (int i = 0; i < nurbs.knots().length(); ++i)
        EXPECT_EQ(read->knots()[i], nurbs.knots()[i]);
    }
}

} // namespace
