// The option records of lofted, swept, extruded and revolved surfaces.

#include "database/entities/solids/OdDbSurfaceParams.h"

#include "database/core/testsupport/OdTestFilers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A sweep record with every field away from its default.
OdDbSweepParams changedSweep() {
  OdDbSweepParams sweep;
  sweep.draftAngle = 0.1;
  sweep.startDraftDistance = 2;
  sweep.endDraftDistance = 3;
  sweep.twistAngle = 0.4;
  sweep.scaleFactor = 5;
  sweep.alignAngle = 0.6;
  sweep.align = 2;
  sweep.miterOption = 3;
  sweep.checkIntersections = false;
  sweep.twistReference = OdGeVector3d(1, 2, 3);
  sweep.bankEnabled = true;
  sweep.pathOnCurve = false;
  sweep.referenceVector = OdGeVector3d(0, 0, 7);
  sweep.sweepEntityTransform = OdGeMatrix3d::translation(OdGeVector3d(1, 2, 3));
  sweep.pathEntityTransform = OdGeMatrix3d::scaling(2.0);
  sweep.alignStart = false;
  sweep.bank = true;
  sweep.basePointSet = true;
  sweep.sweepEntityTransformComputed = true;
  sweep.pathEntityTransformComputed = true;
  sweep.solid = true;
  return sweep;
}

// The filed fields equal; the in-memory ones at their defaults.
void expectFiledFieldsOnly(const OdDbSweepParams& read, const OdDbSweepParams& written) {
  EXPECT_EQ(read.draftAngle, written.draftAngle);
  EXPECT_EQ(read.startDraftDistance, written.startDraftDistance);
  EXPECT_EQ(read.endDraftDistance, written.endDraftDistance);
  EXPECT_EQ(read.twistAngle, written.twistAngle);
  EXPECT_EQ(read.scaleFactor, written.scaleFactor);
  EXPECT_EQ(read.alignAngle, written.alignAngle);
  EXPECT_EQ(read.align, written.align);
  EXPECT_EQ(read.miterOption, written.miterOption);
  EXPECT_EQ(read.referenceVector, written.referenceVector);
  EXPECT_EQ(read.sweepEntityTransform, written.sweepEntityTransform);
  EXPECT_EQ(read.pathEntityTransform, written.pathEntityTransform);
  EXPECT_EQ(read.alignStart, written.alignStart);
  EXPECT_EQ(read.bank, written.bank);
  EXPECT_EQ(read.basePointSet, written.basePointSet);
  EXPECT_EQ(read.sweepEntityTransformComputed, written.sweepEntityTransformComputed);
  EXPECT_EQ(read.pathEntityTransformComputed, written.pathEntityTransformComputed);
  EXPECT_EQ(read.solid, written.solid);
  const OdDbSweepParams defaults;
  EXPECT_EQ(read.checkIntersections, defaults.checkIntersections);
  EXPECT_EQ(read.twistReference, defaults.twistReference);
  EXPECT_EQ(read.bankEnabled, defaults.bankEnabled);
  EXPECT_EQ(read.pathOnCurve, defaults.pathOnCurve);
}

TEST(SurfaceParams, Defaults) {
  const OdDbLoftParams loft;
  EXPECT_EQ(loft.option, 0);
  EXPECT_EQ(loft.startDraftAngle, 1.5707963267948966);
  EXPECT_EQ(loft.endDraftAngle, 1.5707963267948966);
  EXPECT_EQ(loft.startDraftMagnitude, 0.0);
  EXPECT_EQ(loft.endDraftMagnitude, 0.0);
  EXPECT_EQ((std::vector<bool>{loft.arcLengthParameters, loft.noTwist, loft.alignDirection,
                               loft.simplify, loft.closed, loft.ruled, loft.virtualGuide}),
            (std::vector<bool>{false, true, true, true, false, false, true}));
  const OdDbRevolveParams revolve;
  EXPECT_EQ(revolve.draftAngle, 0.0);
  EXPECT_FALSE(revolve.closeToAxis);
  const OdDbSweepParams sweep;
  EXPECT_EQ(sweep.scaleFactor, 1.0);
  EXPECT_EQ(sweep.miterOption, 1);
  EXPECT_EQ(sweep.sweepEntityTransform, OdGeMatrix3d::kIdentity);
  EXPECT_EQ(sweep.pathEntityTransform, OdGeMatrix3d::kIdentity);
  EXPECT_TRUE(sweep.alignStart);
  EXPECT_TRUE(sweep.checkIntersections);

  // A copy is independent of its source.
  OdDbSweepParams copy;
  OdDbSweepParams source = changedSweep();
  copy.copyFrom(source);
  source.referenceVector = OdGeVector3d(9, 9, 9);
  EXPECT_EQ(copy.referenceVector, OdGeVector3d(0, 0, 7));
  EXPECT_FALSE(copy.checkIntersections);
}

TEST(SurfaceParams, SweepDwgOrderAndRoundTrip) {
  const OdDbSweepParams written = changedSweep();
  const auto filer = OdTestDwgFiler::create();
  written.writeDwg(filer.get());
  using Kind = OdTestFilerValueKind;
  std::vector<Kind> expected(6, Kind::Double);
  for (const Kind kind : {Kind::Bool, Kind::Int16, Kind::Int16, Kind::Bool, Kind::Bool, Kind::Bool,
                          Kind::Vector3d, Kind::Bool, Kind::Bool})
    expected.push_back(kind);
  expected.insert(expected.end(), 32, Kind::Double);
  EXPECT_EQ(filer->kinds(), expected);
  filer->rewind();
  OdDbSweepParams read;
  read.readDwg(filer.get());
  expectFiledFieldsOnly(read, written);
}

TEST(SurfaceParams, SweepDxfGroupsInAnyOrder) {
  const OdDbSweepParams written = changedSweep();
  const auto filer = OdTestDxfFiler::create();
  written.writeDxf(filer.get());
  std::vector<int> expected = {42, 43, 44, 45, 48, 49};
  expected.insert(expected.end(), 16, 46);
  expected.insert(expected.end(), 16, 47);
  for (const int code : {290, 70, 71, 292, 293, 294, 295, 296, 11})
    expected.push_back(code);
  EXPECT_EQ(filer->groupCodes(), expected);
  filer->rewind();
  OdDbSweepParams read;
  EXPECT_EQ(read.readDxf(filer.get()), eOk);
  expectFiledFieldsOnly(read, written);

  // Another order, an unknown group, and a matrix cut short by another group.
  const auto shuffled = OdTestDxfFiler::create();
  shuffled->writeVector3d(11, OdGeVector3d(1, 0, 0));
  shuffled->writeDouble(999, 5.0);
  shuffled->writeDouble(47, 3.0);
  shuffled->writeDouble(47, 4.0);
  shuffled->writeInt16(71, 4);
  shuffled->writeDouble(42, 0.5);
  shuffled->rewind();
  OdDbSweepParams partial;
  EXPECT_EQ(partial.readDxf(shuffled.get()), eOk);
  EXPECT_EQ(partial.referenceVector, OdGeVector3d(1, 0, 0));
  EXPECT_EQ(partial.pathEntityTransform(0, 0), 3.0);
  EXPECT_EQ(partial.pathEntityTransform(0, 1), 4.0);
  EXPECT_EQ(partial.pathEntityTransform(1, 1), 1.0);
  EXPECT_EQ(partial.miterOption, 4);
  EXPECT_EQ(partial.draftAngle, 0.5);
}

} // namespace
