// The hatch's DWG record and DXF groups: field order and conditions by release, round trips,
// the readers' checks, and damaged counts.

#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/hatches/tests/HatchTestSupport.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdDwgStream.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace hatch_test;

namespace {

constexpr double kPi = std::numbers::pi;

// Two paths are tested with the same sample hatches: the DWG record through a bit stream, and the
// DXF groups through a filer that keeps them as a list. Each path writes with the impl's own
// function and reads into a new hatch.
class HatchFiling : public ::testing::Test {
protected:
  HatchScope m_scope;
};

// A DWG bit stream of a chosen release.
class VersionedStream : public OdDwgStream {
public:
  // The hatch asks the stream for its release to decide which fields the record has, so overriding
  // this is enough to write or read any release. The maintenance pointer is optional and may be
  // null.
  OdDb::DwgVersion dwgVersion(OdDb::MaintReleaseVer* maintenance = nullptr) const override {
    if (maintenance)
      *maintenance = OdDb::kCurrentMaintRelease;
    return m_version;
  }
  // Has to be set before the fields are written or read, and to the same value on both sides, or
  // the reader expects other fields than the writer filed.
  OdDb::DwgVersion m_version = OdDb::kCurrentVersion;
};

// A pattern hatch with an edge loop of every kind, a polyline loop, two pattern lines and a seed.
OdDbHatchPtr patternHatch() {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  OdDbHatchImpl* impl = implOf(hatch);
  // The fields are set directly, so the hatch holds just these values and no setter derives others
  // from them.
  impl->m_normal = OdGeVector3d(0, 0, -1);
  impl->m_elevation = 1.5;
  impl->m_patternName = OdString(u"ANSI31");
  impl->m_patternType = 1;
  impl->m_angle = 0.25;
  impl->m_patternScale = 2.0;
  impl->m_hatchStyle = 1;
  // The edges need not join up: the arc and the ellipse lie apart from the lines. Filing treats
  // each edge by itself, so the loop only has to contain every kind.
  OdDbHatchImpl::Loop edges = lineLoop({{0, 0}, {10, 0}, {10, 10}}, OdDbHatchImpl::kExternalLoop);
  edges.edges.push_back(std::make_unique<OdGeCircArc2d>(OdGePoint2d(5, 5), 1.0, 0.5, 2.0,
                                                        OdGeVector2d::kXAxis, true));
  edges.edges.push_back(std::make_unique<OdGeEllipArc2d>(
      OdGePoint2d(5, 5), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 2.0, 1.0, kPi / 4, kPi));
  OdGeKnotVector knots;
  const double values[] = {0, 0, 0, 1, 1, 1};
  knots.set(6, values);
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : {OdGePoint2d(0, 0), OdGePoint2d(1, 2), OdGePoint2d(2, 0)})
    points.append(point);
  OdGeDoubleArray weights;
  for (double weight : {1.0, 0.5, 1.0})
    weights.append(weight);
  // A quadratic spline with three control points and 3 + 2 + 1 = 6 knots. The middle weight of 0.5
  // makes it rational, so the weights are filed too.
  edges.edges.push_back(std::make_unique<OdGeNurbCurve2d>(2, knots, points, weights));
  impl->m_loops.push_back(std::move(edges));
  // One bulge per vertex; the first segment is an arc with a bulge of 0.25 and the other two are
  // straight.
  impl->m_loops.push_back(
      polylineLoop({{1, 1}, {2, 1}, {2, 2}}, {0.25, 0.0, 0.0}, OdDbHatchImpl::kDerivedLoop));
  impl->m_pixelSize = 0.125;
  // The two lines differ in angle, base point and gap (-0.25 and -0.5), so lines read in the wrong
  // order or twice would be noticed.
  for (int i = 0; i < 2; ++i) {
    OdHatchPatternLine line;
    line.angle = kPi / 4 + i;
    line.basePoint = OdGePoint2d(i, 0.5);
    line.patternOffset = OdGeVector2d(-0.1, 0.1);
    line.dashes.append(0.5);
    line.dashes.append(-0.25 * (i + 1));
    impl->m_patternLines.append(line);
  }
  // A seed point of its own, so the reader has no reason to add one and the round trip can compare
  // the points as they are.
  impl->m_seedPoints.append(OdGePoint2d(3, 4));
  return hatch;
}

OdDbHatchPtr gradientHatch() {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  hatch->setHatchObjectType(1);
  OdCmColor colors[2];
  // One colour is given as RGB and one by index, as the two are filed differently: in DXF only the
  // first gets a group 421.
  colors[0].setRGB(1, 2, 3);
  colors[1].setColorIndex(4);
  const double positions[2] = {0.0, 1.0};
  hatch->setGradientColors(2, colors, positions);
  hatch->setGradientName(OdString(u"LINEAR"));
  OdDbHatchImpl* impl = implOf(hatch);
  impl->m_gradientShift = 0.25;
  impl->m_gradientTint = 0.75;
  impl->m_gradientOneColorMode = false;
  impl->m_angle = 0.5;
  // A single loop and no seed point, which the tests of the seed list read from a gradient rely
  // on.
  impl->m_loops.push_back(lineLoop({{0, 0}, {1, 0}, {1, 1}}));
  return hatch;
}

// The bits of the record at the release, and the hatch read back from them.
OdDbHatchPtr dwgRoundTrip(const OdDbHatch* source, OdDb::DwgVersion version,
                          OdUInt32* bitCount = nullptr) {
  // Both streams work on this buffer by address, so it is declared before them and destroyed after
  // them.
  OdBinaryData bytes;
  OdStaticRxObject<VersionedStream> out;
  out.m_version = version;
  out.openForWrite(&bytes);
  implOf(source)->dwgOutFields(&out);
  // The record ends at a bit, not at a whole byte. The reader gets this position as its limit, and
  // it is also the size by which releases are compared.
  const OdUInt32 end = out.endBit();
  if (bitCount)
    *bitCount = end;
  OdStaticRxObject<VersionedStream> in;
  in.m_version = version;
  in.openForRead(&bytes);
  in.setEndBit(end);
  const OdDbHatchPtr read = OdDbHatch::createObject();
  EXPECT_EQ(implOf(read)->dwgInFields(&in, read.get()), eOk);
  // The reader must stop exactly where the writer did. A field handled on one side only would
  // shift the position even if the compared values happened to agree.
  EXPECT_EQ(in.position(), end);
  return read;
}

// The groups of the hatch's subclass written for the release, and a hatch read from them.
OdSmartPtr<OdTestDxfFiler> dxfGroups(const OdDbHatch* source, OdDb::DwgVersion version) {
  // The filer keeps the written groups, so the returned object can be searched for its codes and
  // then read from by dxfRead.
  const OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create(OdDb::kFileFiler, version);
  implOf(source)->dxfOutFields(filer.get());
  return filer;
}

OdDbHatchPtr dxfRead(OdTestDxfFiler* filer) {
  // After writing, the filer stands behind the last group. It goes back to the start and then
  // moves to the hatch's subclass, as dxfInFields reads from there.
  filer->rewind();
  const OdDbHatchPtr read = OdDbHatch::createObject();
  EXPECT_TRUE(filer->atSubclassData(OdString(u"AcDbHatch")));
  EXPECT_EQ(implOf(read)->dxfInFields(filer, read.get()), eOk);
  return read;
}

// Exact comparison where the value is filed as it is, and a tolerance where it may be converted on
// the way, as for angles and edges.
void expectSameHatch(const OdDbHatchImpl& a, const OdDbHatchImpl& b) {
  EXPECT_EQ(a.m_normal, b.m_normal);
  EXPECT_EQ(a.m_elevation, b.m_elevation);
  EXPECT_EQ(a.m_patternName, b.m_patternName);
  EXPECT_EQ(a.m_patternType, b.m_patternType);
  EXPECT_EQ(a.m_solidFill, b.m_solidFill);
  EXPECT_EQ(a.m_hatchStyle, b.m_hatchStyle);
  EXPECT_DOUBLE_EQ(a.m_angle, b.m_angle);
  EXPECT_EQ(a.m_patternScale, b.m_patternScale);
  // Asserted because the loops below index both hatches up to this size. An assertion in a helper
  // ends only the helper; the calling test goes on.
  ASSERT_EQ(a.m_loops.size(), b.m_loops.size());
  for (std::size_t i = 0; i < a.m_loops.size(); ++i) {
    SCOPED_TRACE(i);
    const OdDbHatchImpl::Loop& x = a.m_loops[i];
    const OdDbHatchImpl::Loop& y = b.m_loops[i];
    EXPECT_EQ(x.loopType, y.loopType);
    ASSERT_EQ(x.edges.size(), y.edges.size());
    for (std::size_t j = 0; j < x.edges.size(); ++j)
      EXPECT_TRUE(sameEdge(*x.edges[j], *y.edges[j], 1e-12)) << "edge " << j;
    // Both must have a polyline or both must lack one before it is dereferenced on the next lines.
    ASSERT_EQ(bool(x.polyline), bool(y.polyline));
    if (x.polyline)
      EXPECT_TRUE(x.polyline->isEqualTo(*y.polyline));
  }
  ASSERT_EQ(a.m_patternLines.length(), b.m_patternLines.length());
  for (OdUInt32 i = 0; i < a.m_patternLines.length(); ++i) {
    EXPECT_DOUBLE_EQ(a.m_patternLines[i].angle, b.m_patternLines[i].angle);
    EXPECT_EQ(a.m_patternLines[i].basePoint, b.m_patternLines[i].basePoint);
    ASSERT_EQ(a.m_patternLines[i].dashes.length(), b.m_patternLines[i].dashes.length());
    for (OdUInt32 j = 0; j < a.m_patternLines[i].dashes.length(); ++j)
      EXPECT_EQ(a.m_patternLines[i].dashes[j], b.m_patternLines[i].dashes[j]);
  }
  ASSERT_EQ(a.m_seedPoints.length(), b.m_seedPoints.length());
  for (OdUInt32 i = 0; i < a.m_seedPoints.length(); ++i)
    EXPECT_EQ(a.m_seedPoints[i], b.m_seedPoints[i]);
  EXPECT_EQ(a.m_pixelSize, b.m_pixelSize);
}

} // namespace

// The pattern hatch goes through five releases. The gradient needs a release that files its block
// and is checked field by field.
TEST_F(HatchFiling, DwgRoundTrip) {
  const OdDbHatchPtr source = patternHatch();
  for (const OdDb::DwgVersion version :
       {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(int(version));
    const OdDbHatchPtr read = dwgRoundTrip(source, version);
    expectSameHatch(*implOf(source), *implOf(read));
  }
  const OdDbHatchPtr gradient = gradientHatch();
  const OdDbHatchPtr read = dwgRoundTrip(gradient, OdDb::kAC1018b);
  const OdDbHatchImpl* impl = implOf(read);
  EXPECT_TRUE(impl->isGradient());
  EXPECT_EQ(impl->m_gradientName, OdString(u"LINEAR"));
  EXPECT_EQ(impl->m_gradientShift, 0.25);
  EXPECT_EQ(impl->m_gradientTint, 0.75);
  EXPECT_FALSE(impl->m_gradientOneColorMode);
  EXPECT_EQ(impl->m_angle, 0.5);
  ASSERT_EQ(impl->m_gradientColors.length(), 2u);
  EXPECT_EQ(impl->m_gradientColors[0].color(), implOf(gradient)->m_gradientColors[0].color());
  EXPECT_EQ(impl->m_gradientColors[1].colorIndex(), 4);
  EXPECT_EQ(impl->m_gradientValues[1], 1.0);
  // An associative hatch read without seed points gets the origin.
  EXPECT_EQ(impl->m_seedPoints.length(), 1u);
  EXPECT_EQ(impl->m_seedPoints[0], OdGePoint2d(0, 0));
}

TEST_F(HatchFiling, DwgGradientBlockByRelease) {
  // From code 24 on the gradient block comes first, for pattern hatches too.
  const OdDbHatchPtr pattern = patternHatch();
  OdUInt32 before = 0;
  OdUInt32 after = 0;
  // The same hatch is written at both releases, so the larger bit count shows what the newer
  // record adds.
  dwgRoundTrip(pattern, OdDb::kAC1015, &before);
  const OdDbHatchPtr read = dwgRoundTrip(pattern, OdDb::kAC1018b, &after);
  EXPECT_GT(after, before);
  // The block of a pattern hatch carries type 0 and an empty name, so reading it must not turn the
  // hatch into a gradient.
  EXPECT_EQ(implOf(read)->m_hatchObjectType, 0);
  EXPECT_TRUE(implOf(read)->m_gradientOneColorMode);
  EXPECT_TRUE(implOf(read)->m_gradientName.isEmpty());
  // Before code 24 a gradient's colours are not filed.
  const OdDbHatchPtr old = dwgRoundTrip(gradientHatch(), OdDb::kAC1015);
  // The object type belongs to the block as well, so the gradient comes back as an ordinary hatch.
  EXPECT_FALSE(implOf(old)->isGradient());
  EXPECT_TRUE(implOf(old)->m_gradientColors.isEmpty());
  // Values fewer than colours: an index error.
  const OdDbHatchPtr broken = gradientHatch();
  // Leaves two colours with one value, so the second colour has no position to go with it. The
  // round trip ends in an error instead of filing a made-up value.
  implOf(broken)->m_gradientValues.removeAt(1);
  EXPECT_EQ(errorOf([&] { dwgRoundTrip(broken, OdDb::kAC1018b); }), eInvalidIndex);
}

TEST_F(HatchFiling, DwgGradientCheck) {
  // A gradient that is not solid in the file is repaired on reading.
  const OdDbHatchPtr gradient = gradientHatch();
  // Written into the fields directly, so the record really holds a gradient that claims to be a
  // pattern of type 0. The reader sets the solid flag and type 1; the source hatch is not touched.
  implOf(gradient)->m_solidFill = false;
  implOf(gradient)->m_patternType = 0;
  const OdDbHatchPtr read = dwgRoundTrip(gradient, OdDb::kAC1018b);
  EXPECT_TRUE(implOf(read)->m_solidFill);
  EXPECT_EQ(implOf(read)->m_patternType, 1);
}

// A filer of this kind gets only what concerns object ids. The ids appear in loop order, and the
// whole output is four values, two of them the ids, so no geometry of this rather full hatch is
// filed.
TEST_F(HatchFiling, IdOnlyFilersSeeTheLoopIds) {
  OdTestEntityDatabase drawing;
  const OdDbHatchPtr hatch = patternHatch();
  OdDbHatchImpl* impl = implOf(hatch);
  const OdDbObjectId first = drawing.addEntity();
  const OdDbObjectId second = drawing.addEntity();
  // One id in the edge loop and one in the polyline loop, so both loop forms are covered.
  impl->m_loops[0].sourceIds.append(first);
  impl->m_loops[1].sourceIds.append(second);
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kIdFiler);
  impl->dwgOutFields(filer.get());
  std::vector<OdDbObjectId> ids;
  for (const OdTestFilerValue& value : filer->values())
    if (value.kind == OdTestFilerValueKind::SoftPointerId)
      ids.push_back(value.id);
  EXPECT_EQ(ids, (std::vector<OdDbObjectId>{first, second}));
  EXPECT_EQ(filer->values().size(), 4u);
}

TEST_F(HatchFiling, DamagedDwgCountsFailCleanly) {
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  // Release 2000: elevation, normal, name, flags, then a loop count of 2^31 - 1.
  OdBinaryData bytes;
  OdStaticRxObject<VersionedStream> out;
  out.m_version = OdDb::kAC1015;
  out.openForWrite(&bytes);
  // These calls have to follow the field order of the reader. At this release no gradient block
  // comes first, so the record begins with the elevation.
  out.writeDouble(0.0);
  out.writeVector3d(OdGeVector3d::kZAxis);
  out.writeString(OdString(u"SOLID"));
  out.writeBool(true);
  out.writeBool(false);
  // The stream ends one integer after this count. The reader has to report the record as damaged
  // instead of reserving or reading that many loops.
  out.writeInt32(0x7FFFFFFF);
  out.writeInt32(0);
  OdStaticRxObject<VersionedStream> in;
  in.m_version = OdDb::kAC1015;
  in.openForRead(&bytes);
  in.setEndBit(out.endBit());
  EXPECT_EQ(errorOf([&] { implOf(hatch)->dwgInFields(&in, hatch.get()); }), eObjectImproperlyRead);

  // A gradient colour count of 2^31 - 1 at release 2004.
  OdBinaryData gradientBytes;
  OdStaticRxObject<VersionedStream> gradientOut;
  gradientOut.m_version = OdDb::kAC1018;
  gradientOut.openForWrite(&gradientBytes);
  // At this release the gradient block comes first. Its order matches that of the DXF groups 450,
  // 451, 460, 461, 452, 462 and 453, so the seventh value is the number of colours.
  gradientOut.writeInt32(1);
  gradientOut.writeInt32(0);
  gradientOut.writeDouble(0.0);
  gradientOut.writeDouble(0.0);
  gradientOut.writeInt32(1);
  gradientOut.writeDouble(0.0);
  gradientOut.writeInt32(0x7FFFFFFF);
  OdStaticRxObject<VersionedStream> gradientIn;
  gradientIn.m_version = OdDb::kAC1018;
  gradientIn.openForRead(&gradientBytes);
  gradientIn.setEndBit(gradientOut.endBit());
  // The hatch of the first failed read is used again: a failed read must leave an object that can
  // still be read into.
  EXPECT_EQ(errorOf([&] { implOf(hatch)->dwgInFields(&gradientIn, hatch.get()); }),
            eObjectImproperlyRead);
}

TEST_F(HatchFiling, DxfGroupsInOrder) {
  const OdSmartPtr<OdTestDxfFiler> filer = dxfGroups(patternHatch(), OdDb::kAC1018);
  const std::vector<int> codes = filer->groupCodes();
  // Subclass, elevation point, normal, name, flags, loop count, then the first loop.
  const std::vector<int> head = {100, 10, 210, 2, 70, 71, 91, 92, 93, 72, 10, 11};
  ASSERT_GE(codes.size(), head.size());
  // Compared from the front and below from the back, so the edges in the middle are left to the
  // round trip at the end of this test.
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + long(head.size())), head);
  // The polyline loop, the pattern and the pixel size, the seed point; no gradient groups.
  const std::vector<int> tail = {92, 72, 73, 93, 10, 42, 10, 42, 10, 42, 97, 75,
                                 76, 52, 41, 77, 78, 53, 43, 44, 45, 46, 79, 49,
                                 49, 53, 43, 44, 45, 46, 79, 49, 49, 47, 98, 10};
  ASSERT_GE(codes.size(), tail.size());
  // The run 53, 43, 44, 45, 46, 79, 49, 49 appears twice, once per pattern line with its two
  // dashes. Each polyline vertex is a 10 with its bulge in 42.
  EXPECT_EQ(std::vector<int>(codes.end() - long(tail.size()), codes.end()), tail);
  // Item 3 is the name, after the subclass marker, the elevation point and the normal.
  const OdTestFilerValue& name = filer->items()[3];
  EXPECT_EQ(name.text, OdString(u"ANSI31"));
  const OdDbHatchPtr read = dxfRead(filer.get());
  // patternHatch builds equal hatches on each call, so a new one serves as the reference.
  expectSameHatch(*implOf(patternHatch()), *implOf(read));
}

TEST_F(HatchFiling, DxfGradientGroups) {
  const OdDbHatchPtr gradient = gradientHatch();
  const OdSmartPtr<OdTestDxfFiler> filer = dxfGroups(gradient, OdDb::kAC1018b);
  const std::vector<int> codes = filer->groupCodes();
  // No seed point: 98 with the count 0.
  const std::vector<int> expected = {76,  98,  450, 451, 460, 461, 452, 462,
                                     453, 463, 63,  421, 463, 63,  470};
  ASSERT_GE(codes.size(), expected.size());
  // Each colour begins with its position in 463. The first, an RGB colour, has 63 and 421; the
  // second, given by index, has 63 alone. The name in 470 closes the list.
  EXPECT_EQ(std::vector<int>(codes.end() - long(expected.size()), codes.end()), expected);
  // The solid fill's name is "SOLID" and no pattern groups are written.
  for (int code : {52, 41, 77, 78})
    EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << code;
  const OdDbHatchPtr read = dxfRead(filer.get());
  const OdDbHatchImpl* impl = implOf(read);
  EXPECT_TRUE(impl->isGradient());
  EXPECT_EQ(impl->m_angle, 0.5);
  EXPECT_EQ(impl->m_gradientName, OdString(u"LINEAR"));
  ASSERT_EQ(impl->m_gradientColors.length(), 2u);
  EXPECT_EQ(impl->m_gradientColors[1].colorIndex(), 4);

  // Release code 23 and older: none of them.
  const std::vector<int> old = dxfGroups(gradient, OdDb::kAC1015)->groupCodes();
  EXPECT_EQ(std::count(old.begin(), old.end(), 450), 0);
  // A pattern hatch never gets them.
  const std::vector<int> pattern = dxfGroups(patternHatch(), OdDb::kAC1018b)->groupCodes();
  // This differs from DWG, where pattern hatches carry the gradient block at this release too.
  EXPECT_EQ(std::count(pattern.begin(), pattern.end(), 450), 0);
}

// Values and colours are separate lists that may differ in length after a read, so code that pairs
// them must check both.
TEST_F(HatchFiling, DxfGradientValueWithoutColour) {
  // 463 followed by 421 (no 63): a value, no colour; the 421 group is left alone.
  const OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
  filer->writeSubclassMarker(OdString(u"AcDbHatch"));
  filer->writeInt32(450, 1);
  // Announces one colour; the 421 below is not accepted as one without a 63 before it.
  filer->writeInt32(453, 1);
  filer->writeDouble(463, 0.0);
  filer->writeInt32(421, 0x123456);
  filer->writeString(470, OdString(u"CURVED"));
  const OdDbHatchPtr read = dxfRead(filer.get());
  const OdDbHatchImpl* impl = implOf(read);
  EXPECT_EQ(impl->m_gradientValues.length(), 1u);
  EXPECT_TRUE(impl->m_gradientColors.isEmpty());
  // The name follows the stray group, so finding it shows that the reader passed over 421 and went
  // on.
  EXPECT_EQ(impl->m_gradientName, OdString(u"CURVED"));
  // The gradient flags were repaired.
  EXPECT_TRUE(impl->m_solidFill);
}

// The curve stores its angles as ellipse parameters, while the file holds the angle of the
// direction from the centre. Writing converts one into the other and reading converts back.
TEST_F(HatchFiling, DxfEllipseAnglesAndUnknownEdges) {
  const OdGeEllipArc2d arc(OdGePoint2d(0, 0), OdGeVector2d(1, 0), OdGeVector2d(0, 1), 2.0, 1.0,
                           kPi / 4, kPi);
  const OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
  writeHatchEllipseEdge(filer.get(), arc);
  const OdTestFilerValue& start = filer->items()[3];
  ASSERT_EQ(start.groupCode, 50);
  EXPECT_EQ(start.kind, OdTestFilerValueKind::Angle);
  // At parameter 45 degrees with radii 2 and 1, the point lies in the direction whose tangent is 1
  // / 2, which is 26.565 degrees. The end at 180 degrees is the same in both measures.
  EXPECT_NEAR(start.reals[0] * 180.0 / kPi, 26.565051177, 1e-8);
  filer->rewind();
  OdGeEllipArc2d read;
  readHatchEllipseEdge(filer.get(), read);
  EXPECT_NEAR(read.startAng(), kPi / 4, 1e-12);
  EXPECT_NEAR(read.endAng(), kPi, 1e-12);

  // An edge of another curve class: 72 -1 and no groups; reading it is error 67.
  const OdDbHatchPtr hatch = OdDbHatch::createObject();
  OdDbHatchImpl::Loop loop = lineLoop({{0, 0}, {1, 0}, {1, 1}});
  // A segment chain is none of the four edge kinds that can be filed: line, arc, ellipse or
  // spline.
  loop.edges.push_back(std::make_unique<OdGeSegmentChain2d>());
  implOf(hatch)->m_loops.push_back(std::move(loop));
  const OdSmartPtr<OdTestDxfFiler> groups = dxfGroups(hatch, OdDb::kAC1015);
  const std::vector<int> codes = groups->groupCodes();
  const auto other = std::find_if(
      groups->items().begin(), groups->items().end(),
      [](const OdTestFilerValue& item) { return item.groupCode == 72 && item.integer == -1; });
  ASSERT_NE(other, groups->items().end());
  // The next group is already the count of source objects, so the unknown edge wrote nothing after
  // its kind.
  EXPECT_EQ((other + 1)->groupCode, 97);
  groups->rewind();
  const OdDbHatchPtr read2 = OdDbHatch::createObject();
  ASSERT_TRUE(groups->atSubclassData(OdString(u"AcDbHatch")));
  // Writing such an edge succeeds, but reading it does not: the reader cannot tell what an edge of
  // kind -1 consists of and gives up on the hatch.
  EXPECT_EQ(errorOf([&] { implOf(read2)->dxfInFields(groups.get(), read2.get()); }),
            eInvalidGroupCode);
}

TEST_F(HatchFiling, DamagedDxfCountsStopAtTheNextGroup) {
  // Loop, edge, vertex, id, seed and pattern counts of 2^31 - 1 with one item each: every list
  // ends at the group that does not belong to it, and the reading goes on.
  const OdSmartPtr<OdTestDxfFiler> filer = OdTestDxfFiler::create();
  filer->writeSubclassMarker(OdString(u"AcDbHatch"));
  filer->writeString(2, OdString(u"ANSI31"));
  filer->writeInt16(70, 0);
  filer->writeInt16(71, 1);
  filer->writeInt32(91, 0x7FFFFFFF);
  // The first loop: one line edge, although the edge count promises far more. The 97 ends the
  // edges, and the 92 after it ends the list of ids, which has no entries.
  filer->writeInt32(92, 1);
  filer->writeInt32(93, 0x7FFFFFFF);
  filer->writeInt16(72, 1);
  filer->writePoint2d(10, OdGePoint2d(0, 0));
  filer->writePoint2d(11, OdGePoint2d(1, 0));
  filer->writeInt32(97, 0x7FFFFFFF);
  // The second loop is a polyline with three vertices, again under a far larger count; the 97
  // after them ends the list.
  filer->writeInt32(92, 2);
  filer->writeInt16(72, 0);
  filer->writeInt16(73, 1);
  filer->writeInt32(93, 0x7FFFFFFF);
  filer->writePoint2d(10, OdGePoint2d(0, 0));
  filer->writePoint2d(10, OdGePoint2d(1, 0));
  filer->writePoint2d(10, OdGePoint2d(1, 1));
  filer->writeInt32(97, 0);
  filer->writeInt16(75, 0);
  filer->writeInt16(76, 1);
  filer->writeAngle(52, 0.0);
  filer->writeDouble(41, 1.0);
  filer->writeInt16(77, 0);
  // This count and the dash count in 79 are 16-bit groups, so 0x7FFF is the largest number they
  // can hold.
  filer->writeInt16(78, 0x7FFF);
  filer->writeAngle(53, 0.0);
  filer->writeDouble(43, 0.0);
  filer->writeDouble(44, 0.0);
  filer->writeDouble(45, 0.0);
  filer->writeDouble(46, 1.0);
  filer->writeInt16(79, 0x7FFF);
  filer->writeDouble(49, 0.5);
  filer->writeInt32(98, 0x7FFFFFFF);
  filer->writePoint2d(10, OdGePoint2d(5, 5));
  // As a signed number this count of colours is -1, which must be taken as no colours. The group
  // also ends the seed points after the first.
  filer->writeInt32(453, OdInt32(0xFFFFFFFF));
  const OdDbHatchPtr read = dxfRead(filer.get());
  const OdDbHatchImpl* impl = implOf(read);
  // The announced number of loops is ignored once group 75 appears where a further loop would have
  // to begin with 92.
  ASSERT_EQ(impl->m_loops.size(), 2u);
  EXPECT_EQ(impl->m_loops[0].edges.size(), 1u);
  ASSERT_TRUE(impl->m_loops[1].polyline);
  EXPECT_EQ(impl->m_loops[1].polyline->vertices().length(), 3u);
  ASSERT_EQ(impl->m_patternLines.length(), 1u);
  EXPECT_EQ(impl->m_patternLines[0].dashes.length(), 1u);
  ASSERT_EQ(impl->m_seedPoints.length(), 1u);
  EXPECT_EQ(impl->m_seedPoints[0], OdGePoint2d(5, 5));
  // The style and the type come after the damaged lists, so their values show that the reader was
  // still in step with the groups.
  EXPECT_EQ(impl->m_hatchStyle, 0);
  EXPECT_EQ(impl->m_patternType, 1);
}

// The fit points and end tangents of a spline edge are written from kAC1024 on and not for
// kAC1021.
TEST_F(HatchFiling, DxfSplineFitDataByRelease) {
  OdGeKnotVector knots;
  const double values[] = {0, 0, 0, 1, 1, 1};
  knots.set(6, values);
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : {OdGePoint2d(0, 0), OdGePoint2d(1, 1), OdGePoint2d(2, 0)})
    points.append(point);
  OdGePoint2dArray fit;
  fit.append(OdGePoint2d(0, 0));
  fit.append(OdGePoint2d(2, 0));
  OdGeNurbCurve2d spline;
  // The empty weight array makes the spline non-rational. The last three arguments are the fit
  // points and the start and end tangents, the data this test is about.
  spline.set(2, knots, points, OdGeDoubleArray(), false, fit, OdGeVector2d(1, 0),
             OdGeVector2d(0, -1));
  const OdSmartPtr<OdTestDxfFiler> old = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  writeHatchSplineEdge(old.get(), spline);
  std::vector<int> codes = old->groupCodes();
  // Group 97 inside a spline edge is the number of fit points, unlike the 97 behind a loop's
  // edges, which counts source objects. Only the edge is written here, so any 97 would be the
  // former.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 97), 0);
  const OdSmartPtr<OdTestDxfFiler> recent = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1024);
  writeHatchSplineEdge(recent.get(), spline);
  codes = recent->groupCodes();
  // The count, the two fit points as 11, then the start tangent as 12 and the end tangent as 13.
  EXPECT_EQ(std::vector<int>(codes.end() - 5, codes.end()), (std::vector<int>{97, 11, 11, 12, 13}));
  recent->rewind();
  OdGeNurbCurve2d read;
  readHatchSplineEdge(recent.get(), read);
  EXPECT_EQ(read.fitPointCount(), 2);
  // The fit data is read in addition to the control points and does not replace them.
  EXPECT_EQ(read.numControlPoints(), 3);
}
