/*
 * Exercises the records of net, closed loft, loft and skin surfaces across format versions.
 * Builder functions fill one surface of each kind with mostly non-default values, so that a field
 * lost or defaulted on the way shows up. The block and readBlock helpers then write a surface to
 * bytes and read it back through the same File, which owns the subtype objects. One test compares
 * whole blocks byte for byte, while the others check single fields on either side of a version
 * boundary. The last test also damages good text records and surface fields to check the error
 * codes.
 */
#include "modeler/acis/geom/NetSkinSubtypes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/definitions/PCurveDef.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/geom/Par_cur.h"
#include "modeler/acis/geom/SplSurSubtypes.h"
#include "modeler/acis/geom/tests/AcisGeomRoundTrip.h"
#include "modeler/acis/subtypes/SubUnknown.h"
#include "modeler/acis/surfaces/NullSurfaceDef.h"
#include "modeler/acis/surfaces/PlaneDef.h"

#include <gtest/gtest.h>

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

// Returns the code of the ABException that the action throws, or 0 when it returns normally.
// Exceptions of another type pass through and fail the test.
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

// Bilinear over [0, 2] × [0, 1].
BS3_Surface* bilinear() {
  // The v index runs fastest, so the control points are (0,0,0), (0,1,0), (2,0,0) and (2,1,1).
  // Only the last one has height, which keeps the surface from being flat.
  OdGePoint3dArray points;
  for (int u = 0; u < 2; ++u)
    for (int v = 0; v < 2; ++v)
      points.append(OdGePoint3d(u * 2.0, v, u * v));
  auto* surface = new BS3_Surface();
  surface->set(1, 1, 0, 0, 2, 2, points, OdGeDoubleArray(), knotVector({0, 0, 2, 2}),
               knotVector({0, 0, 1, 1}));
  return surface;
}

// Passing bounded as false leaves the interval unset; SectionsByVersion needs such a curve to see
// where a range comes from when the curve has none of its own.
std::unique_ptr<CurveDef> straight(File& file, double end = 1.0, bool bounded = true) {
  auto definition = std::make_unique<StraightDef>(&file);
  definition->set(OdGePoint3d(1, 2, 3), OdGeVector3d(0, 0, 1));
  if (bounded)
    definition->setInterval(OdGeInterval(0.0, end, 1e-12));
  return definition;
}

std::unique_ptr<BS3_Curve> spline(double z) {
  OdGePoint3dArray points;
  points.append(OdGePoint3d(0, 0, z));
  points.append(OdGePoint3d(1, 1, z));
  return std::make_unique<BS3_Curve>(
      OdGeNurbCurve3d(1, knotVector({0, 0, 1, 1}), points, OdGeDoubleArray()));
}

void setLine(BS2_Curve& curve) {
  // The points are three-dimensional only because the array type is; z stays 0 for a curve in
  // parameter space.
  OdGePoint3dArray points;
  points.append(OdGePoint3d(0, 0, 0));
  points.append(OdGePoint3d(1, 0.5, 0));
  curve.set(1, knotVector({0, 0, 1, 1}), points, OdGeDoubleArray(), false);
}

// A grid section (form 213, one row and one column: six values) that carries a surface.
std::unique_ptr<NetSkinSection> section(File& file, double end) {
  auto result = std::make_unique<NetSkinSection>();
  // The end of the curve's interval marks the section, so a test can tell which of several
  // sections survived a round trip.
  result->curve = straight(file, end);
  result->sectionCode = 3;
  result->surface = std::make_unique<PlaneDef>(&file);
  setLine(result->pcurve);
  result->sectionFlag.setValue(true);
  result->rowCount = 1;
  result->columnCount = 1;
  result->gridValues = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5};
  result->hasSurface = 1;
  return result;
}

// The sections end at 1, 2 and so on in order, while the base curve itself ends at 4, so the
// curves can be told apart by their upper bounds.
void fillBase(NetSkinBaseCurve& curve, File& file, int sections) {
  for (int i = 0; i < sections; ++i)
    curve.sections.push_back(section(file, 1.0 + i));
  curve.curve = straight(file, 4.0);
  curve.splines.push_back(spline(1.0));
  curve.mode = 2;
}

// Builds two V curves and one U curve, with two crossings and two crossing vectors to match. These
// sizes have to agree: removing one crossing makes the write fail, as the last test shows. Only
// law 2 is given a value, so checks for a law that survives look at that one.
Net_spl_sur& net(File& file) {
  // The file owns its subtype objects.
  auto& surface = *new Net_spl_sur(&file);
  for (int j = 0; j < 2; ++j) {
    NetSplineCurveV curve;
    curve.parameter = 0.25 * (j + 1);
    fillBase(curve, file, 1);
    curve.surface = std::make_unique<PlaneDef>(&file);
    surface.curvesV.push_back(std::move(curve));
  }
  NetSplineCurveU across;
  across.parameter = 0.5;
  fillBase(across, file, 2);
  surface.curvesU.push_back(std::move(across));
  surface.crossings = {{0.1, 0.2}, {0.3, 0.4}};
  surface.vEndValues = {1, 2, 3, 4};
  surface.gridMode = 3;
  surface.crossingVectors = {OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0)};
  surface.laws[2]->setConstant(2.5);
  return surface;
}

// The path kind selects which path member is recorded: 1 goes with pathSpline, as here, and 0 with
// pathVector. LoftsBelow21200AndBadRecords switches between them and relies on 1 being the
// starting state.
Cl_loft_spl_sur& closedLoft(File& file) {
  auto& surface = *new Cl_loft_spl_sur(&file);
  fillBase(surface.guide, file, 1);
  for (int i = 0; i < 2; ++i) {
    NetSkinBaseCurve curve;
    fillBase(curve, file, i + 1);
    surface.sections.push_back(std::move(curve));
    surface.sectionParams.push_back(0.5 * i);
  }
  surface.flag2.setValue(true);
  surface.flag4.setValue(true);
  surface.count2 = 4;
  surface.pathKind = 1;
  surface.pathSpline = *spline(2.0);
  surface.loftRange = OdGeInterval(0.0, 3.0, 1e-12);
  return surface;
}

// Leaves the surface without an approximation, which callers must set before writing below 21200.
// The single V entry has two sections ending at 1 and 2; SectionsByVersion adds a third to it.
Loft_spl_sur& loft(File& file) {
  auto& surface = *new Loft_spl_sur(&file);
  for (int i = 0; i < 2; ++i) {
    NetSkinBaseCurve curve;
    fillBase(curve, file, 1);
    surface.sectionsU.push_back(std::move(curve));
    surface.paramsU.push_back(i);
  }
  NetSkinBaseCurve curve;
  fillBase(curve, file, 2);
  surface.sectionsV.push_back(std::move(curve));
  surface.paramsV.push_back(0.75);
  surface.loftRangeU = OdGeInterval(0.0, 1.0, 1e-12);
  surface.flag3.setValue(true);
  surface.loftMode = 5;
  surface.extra = 7;
  return surface;
}

// The three words are set to true because a read at an old version leaves them false, which makes
// the difference visible. Each curve also carries a law and a parameter curve nested as a subtype
// of its own, so one block holds subtypes within a subtype.
Skin_spl_sur& skin(File& file) {
  auto& surface = *new Skin_spl_sur(&file);
  surface.skinFlag.setValue(true);
  surface.parameterization.setValue(true);
  surface.option.setValue(true);
  for (int i = 0; i < 2; ++i) {
    SkinSurCurve curve;
    fillBase(curve, file, 1);
    curve.value1 = 1;
    curve.value4 = 4;
    curve.parameter = 0.5 * i;
    curve.vector = OdGeVector3d(0, 0, 1);
    curve.surface = std::make_unique<PlaneDef>(&file);
    curve.value5 = 5;
    curve.law = std::make_unique<LawDef>(&file);
    curve.law->setConstant(1.5);
    auto pcurve = std::make_unique<PCurveDef>(&file);
    auto* parameterCurve = new Exp_par_cur(&file);
    setLine(parameterCurve->curve);
    parameterCurve->setSurface(std::make_unique<PlaneDef>(&file));
    pcurve->setSubtype(parameterCurve);
    curve.pcurveDef = std::move(pcurve);
    surface.curves.push_back(std::move(curve));
  }
  surface.pathCurves.push_back(straight(file, 2.0));
  return surface;
}

// The subtype numbers are cleared before each write, so that blocks written one after another from
// the same File start alike and can be compared byte for byte.
std::string block(File& file, SUBTYPE_OBJECT& subtype, OdInt32 version, bool binary = false) {
  file.clearSubtypeNumbers();
  return writeBytes(version, binary, [&](AUXStreamOut& out) { acisWriteSubtype(&subtype, out); });
}

// The returned object belongs to the File, so callers do not delete it. They pass the result
// through dynamic_cast and assert that it is not null, which catches both a missing object and one
// of the wrong class.
SUBTYPE_OBJECT* readBlock(File& file, const std::string& bytes, OdInt32 version,
                          bool binary = false) {
  file.clearSubtypeNumbers();
  SUBTYPE_OBJECT* subtype = nullptr;
  readBytes(bytes, version, binary, [&](AUXStreamIn& in) { subtype = acisReadSubtype(&file, in); });
  return subtype;
}

// Pairs a surface builder with the names its record carries: longName from version 21200 on,
// shortName below it. Each call of make adds a new object to the given File.
struct Kind {
  const char* longName;
  const char* shortName;
  std::function<Spl_sur&(File&)> make;
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> table = {
      {"net_spl_sur", "netsur", [](File& f) -> Spl_sur& { return net(f); }},
      {"cl_loft_spl_sur", "exactsur", [](File& f) -> Spl_sur& { return closedLoft(f); }},
      {"loft_spl_sur", "exactsur", [](File& f) -> Spl_sur& { return loft(f); }},
      {"skin_spl_sur", "skinsur", [](File& f) -> Spl_sur& { return skin(f); }},
  };
  return table;
}

TEST(NetLoftSkin, RecordsRoundTripAtEveryVersion) {
  File file;
  for (const Kind& kind : kinds()) {
    Spl_sur& original = kind.make(file);
    // The approximation is needed here because below 21200 the lofts are written as exact
    // surfaces, which cannot be done without one.
    original.setApproximation(bilinear(), true);
    original.flag().setValue(true);
    // 21200 and 21199 are the two sides of the version at which the name changes.
    EXPECT_STREQ(original.subtypeName(21200).chars(), kind.longName);
    EXPECT_STREQ(original.subtypeName(21199).chars(), kind.shortName);
    const SubtypeFactory::CreateFn creator =
        SubtypeFactory::findCreator(acisSubtypeIdentifiers(), kind.longName);
    ASSERT_NE(creator, nullptr) << kind.longName;
    EXPECT_EQ(typeid(*creator(&file)), typeid(original));
    for (OdInt32 version : kRoundTripVersions)
      for (bool binary : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << kind.longName << " " << version << (binary ? " binary" : " text"));
        // Write, read and write again must give the same bytes. Comparing bytes instead of fields
        // lets one check serve every version, since a field that a version does not record cannot
        // cause a difference.
        const std::string first = block(file, original, version, binary);
        SUBTYPE_OBJECT* copy = readBlock(file, first, version, binary);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(dynamic_cast<SubUnknown*>(copy), nullptr);
        EXPECT_EQ(block(file, *copy, version, binary), first);
        EXPECT_STREQ(copy->subtypeName(version).chars(), original.subtypeName(version).chars());
        // Below 21200 a loft comes back as an exact surface, so the class is compared only from
        // that version on.
        if (version >= 21200)
          EXPECT_EQ(typeid(*copy), typeid(original));
      }
  }
  // The short names of the net and the skin lead back to their own classes. "exactsur" is not
  // checked this way because both lofts share it.
  EXPECT_EQ(typeid(*SubtypeFactory::findCreator(acisSubtypeIdentifiers(), "netsur")(&file)),
            typeid(Net_spl_sur));
  EXPECT_EQ(typeid(*SubtypeFactory::findCreator(acisSubtypeIdentifiers(), "skinsur")(&file)),
            typeid(Skin_spl_sur));
  EXPECT_EQ(closedLoft(file).recordSubtypeNumber(), 21201);
  EXPECT_EQ(loft(file).recordSubtypeNumber(), 21201);
  EXPECT_EQ(net(file).recordSubtypeNumber(), 20900);
  EXPECT_EQ(skin(file).recordSubtypeNumber(), 20900);
}

TEST(NetLoftSkin, OlderNetsAndSkinsGetTheirDefaults) {
  File file;
  Net_spl_sur& original = net(file);
  original.setApproximation(bilinear(), true);
  // Below 21200 the end values, grid mode and vectors are not in the record; below 700 the laws.
  auto* at21199 = dynamic_cast<Net_spl_sur*>(readBlock(file, block(file, original, 21199), 21199));
  ASSERT_NE(at21199, nullptr);
  // The original holds 1, 2, 3 and 4 here and grid mode 3, so the values below can only be the
  // reader's defaults.
  EXPECT_EQ(at21199->vEndValues, (std::vector<double>{-1.0, -1.0, -1.0, -1.0}));
  EXPECT_EQ(at21199->gridMode, 1);
  EXPECT_EQ(at21199->crossingVectors, (std::vector<OdGeVector3d>{OdGeVector3d(), OdGeVector3d()}));
  EXPECT_FALSE(at21199->laws[2]->isNull());
  EXPECT_EQ(at21199->crossings[1], (std::pair<double, double>(0.3, 0.4)));
  // Written back at 21500 it writes those values.
  const std::string at21500 = block(file, *at21199, 21500);
  // The text is the four end values of -1, grid mode 1, and six zeros for the two null crossing
  // vectors.
  EXPECT_NE(at21500.find("-1 -1 -1 -1 1 0 0 0 0 0 0"), std::string::npos) << at21500;
  auto* at699 = dynamic_cast<Net_spl_sur*>(readBlock(file, block(file, original, 699), 699));
  ASSERT_NE(at699, nullptr);
  for (const auto& law : at699->laws)
    EXPECT_TRUE(law->isNull());

  // Each V curve's surface is in the record only for 20800 <= V < 21200.
  auto* at20800 = dynamic_cast<Net_spl_sur*>(readBlock(file, block(file, original, 20800), 20800));
  ASSERT_NE(at20800, nullptr);
  EXPECT_NE(dynamic_cast<PlaneDef*>(at20800->curvesV[0].surface.get()), nullptr);
  EXPECT_NE(dynamic_cast<PlaneDef*>(at21199->curvesV[0].surface.get()), nullptr);
  EXPECT_NE(dynamic_cast<Null_surfaceDef*>(at699->curvesV[0].surface.get()), nullptr);
  // The second V curve was built with 0.25 * (1 + 1) = 0.5.
  EXPECT_EQ(at21199->curvesV[1].parameter, 0.5);

  // A skin read at 201 keeps its three words at FALSE, ISO and SKIN.
  Skin_spl_sur& skinned = skin(file);
  skinned.setApproximation(bilinear(), true);
  auto* at201 = dynamic_cast<Skin_spl_sur*>(readBlock(file, block(file, skinned, 201), 201));
  ASSERT_NE(at201, nullptr);
  // The builder set these three words to true, and gave the skin one path curve, so the false
  // values and the empty list show that the record at 201 supplied neither.
  EXPECT_FALSE(at201->skinFlag.value());
  EXPECT_FALSE(at201->parameterization.value());
  EXPECT_FALSE(at201->option.value());
  EXPECT_TRUE(at201->pathCurves.empty());
  ASSERT_EQ(at201->curves.size(), 2u);
  // Below 400 a default law, below 600 a null pcurve definition.
  ASSERT_NE(at201->curves[0].law, nullptr);
  EXPECT_NE(dynamic_cast<Null_pcurveDef*>(at201->curves[0].pcurveDef.get()), nullptr);
  // Fifteen characters are the brace, a space, the twelve letters of the name and a space.
  EXPECT_STREQ(block(file, skinned, 21500).substr(0, 15).c_str(), "{ skin_spl_sur ");
}

TEST(NetLoftSkin, SectionsByVersion) {
  File file;
  // A section curve with three sections keeps only its first below 21200.
  Loft_spl_sur& lofted = loft(file);
  lofted.setApproximation(bilinear(), true);
  // The V entry now has sections ending at 1, 2 and 9, so the upper bound tells which one is kept.
  lofted.sectionsV[0].sections.push_back(section(file, 9.0));
  auto* loftCopy = dynamic_cast<Loft_spl_sur*>(readBlock(file, block(file, lofted, 21500), 21500));
  ASSERT_NE(loftCopy, nullptr);
  EXPECT_EQ(loftCopy->sectionsV[0].sections.size(), 3u);
  EXPECT_EQ(loftCopy->extra, 0); // below 21600
  // This refers to an element inside sectionsV, so that vector must not grow while the reference
  // is in use.
  NetSkinBaseCurve& three = lofted.sectionsV[0];
  const auto written = [&](OdInt32 version) {
    return writeBytes(version, false, [&](AUXStreamOut& out) { three.write(&file, out); });
  };
  NetSkinBaseCurve readBack;
  readBytes(written(21100), 21100, false, [&](AUXStreamIn& in) { readBack.read(&file, in); });
  ASSERT_EQ(readBack.sections.size(), 1u);
  // An upper bound of 1 identifies the first section; the added one would give 9.
  EXPECT_EQ(readBack.sections[0]->curve->interval().upperBound(), 1.0);
  EXPECT_NE(readBack.curve, nullptr); // a null curve
  // Without a section the older record cannot be written; from 21200 the count says none.
  NetSkinBaseCurve none;
  EXPECT_EQ(
      codeOf([&] { writeBytes(21100, false, [&](AUXStreamOut& out) { none.write(&file, out); }); }),
      6);
  NetSkinBaseCurve noneRead;
  readBytes(writeBytes(21200, false, [&](AUXStreamOut& out) { none.write(&file, out); }), 21200,
            false, [&](AUXStreamIn& in) { noneRead.read(&file, in); });
  EXPECT_TRUE(noneRead.sections.empty());

  // Form 213 is written as 212 for 21200 <= V < 21500 and keeps its grid.
  NetSkinSection& grid = *three.sections[0];
  const auto sectionBytes = [&](OdInt32 version) {
    return writeBytes(version, false, [&](AUXStreamOut& out) { grid.write(out); });
  };
  const std::string at21300 = sectionBytes(21300);
  EXPECT_NE(at21300.find("212 1 1 0.5 1.5 2.5 3.5 4.5 5.5"), std::string::npos) << at21300;
  EXPECT_NE(sectionBytes(21500).find("213 1 1"), std::string::npos);
  NetSkinSection gridCopy;
  readBytes(at21300, 21300, false, [&](AUXStreamIn& in) { gridCopy.read(&file, in); });
  // The form stays 212 after reading; it is not turned back into 213.
  EXPECT_EQ(gridCopy.formCode, 212);
  EXPECT_EQ(gridCopy.gridValues, grid.gridValues);
  EXPECT_NE(dynamic_cast<PlaneDef*>(gridCopy.surface.get()), nullptr);

  // Another form carries six plain values; an unbounded curve takes the last two as its range.
  NetSkinSection plain;
  plain.curve = straight(file, 1.0, false);
  plain.formCode = 7;
  // The values are 0.5, 1.5 and so on up to 5.5, so the last two, 4.5 and 5.5, are the range
  // expected below.
  for (int i = 0; i < 6; ++i)
    plain.plainValues[i] = i + 0.5;
  const std::string plainBytes =
      writeBytes(21500, false, [&](AUXStreamOut& out) { plain.write(out); });
  NetSkinSection plainCopy;
  readBytes(plainBytes, 21500, false, [&](AUXStreamIn& in) { plainCopy.read(&file, in); });
  EXPECT_EQ(plainCopy.curve->interval().lowerBound(), 4.5);
  EXPECT_EQ(plainCopy.curve->interval().upperBound(), 5.5);
  // A section marked as having no surface still gets a surface object, so the pointer can be used
  // without a null check after a read.
  EXPECT_EQ(plainCopy.hasSurface, 0);
  ASSERT_NE(plainCopy.surface, nullptr);

  // Grid counts beyond the stream fail before anything is allocated.
  std::string huge = sectionBytes(21500);
  // Only the two counts change, and the six values after them stay. The claimed grid of 100000 by
  // 100000 has 10,000,000,000 cells, more than a 32-bit product can hold, so the check has to cope
  // with the overflow too.
  huge.replace(huge.find("213 1 1"), 7, "213 100000 100000");
  NetSkinSection refused;
  EXPECT_EQ(codeOf([&] {
              readBytes(huge, 21500, false, [&](AUXStreamIn& in) { refused.read(&file, in); });
            }),
            2);
}

TEST(NetLoftSkin, LoftsBelow21200AndBadRecords) {
  File file;
  // Lofts below 21200 are exact surfaces over the approximation's ranges.
  Cl_loft_spl_sur& closed = closedLoft(file);
  closed.setApproximation(bilinear(), true);
  EXPECT_EQ(block(file, closed, 21100).find("{ exactsur "), 0u);
  EXPECT_NE(dynamic_cast<Exact_spl_sur*>(readBlock(file, block(file, closed, 21100), 21100)),
            nullptr);
  // Without an approximation the older form cannot be written.
  Loft_spl_sur& bare = loft(file);
  EXPECT_EQ(codeOf([&] { block(file, bare, 21100); }), 6);

  // A path kind other than 0 or 1 fails the write and the read.
  const std::string good = block(file, closed, 21500);
  // The good text above had to be taken first, while the kind was still 1, because from here on
  // the surface is changed.
  closed.pathKind = 2;
  EXPECT_EQ(codeOf([&] { block(file, closed, 21500); }), 6);
  closed.pathKind = 0;
  // With kind 0 the path is a vector, and the value 9 is one that no builder uses, so it must have
  // come through the record.
  closed.pathVector = OdGeVector3d(0, 0, 9);
  auto* vectorPath =
      dynamic_cast<Cl_loft_spl_sur*>(readBlock(file, block(file, closed, 21500), 21500));
  ASSERT_NE(vectorPath, nullptr);
  EXPECT_EQ(vectorPath->pathVector, OdGeVector3d(0, 0, 9));
  std::string bad = good;
  // The search runs from the end because splines of the sections appear earlier in the block,
  // while the path's kind and spline come late. The match is the kind 1 on its own line, followed
  // by the spline.
  const std::size_t kind = bad.rfind("\t1 \r\n\tnubs");
  ASSERT_NE(kind, std::string::npos) << good;
  // Three characters replace three, so only the digit changes and the rest of the record stays in
  // place.
  bad.replace(kind, 3, "\t2 ");
  EXPECT_EQ(codeOf([&] { readBlock(file, bad, 21500); }), 6);

  // Net counts beyond the stream, and their product, fail with 2.
  Net_spl_sur& netted = net(file);
  netted.setApproximation(bilinear(), true);
  std::string nets = block(file, netted, 21500);
  // The 19 characters are the name, the record number 20900 and the first count, 2, which becomes
  // -2.
  nets.replace(nets.find("net_spl_sur 20900 2"), 19, "net_spl_sur 20900 -2");
  EXPECT_EQ(codeOf([&] { readBlock(file, nets, 21500); }), 2);
  // Mismatched arrays are not written.
  netted.crossings.pop_back();
  EXPECT_EQ(codeOf([&] { block(file, netted, 21500); }), 6);
}

} // namespace
