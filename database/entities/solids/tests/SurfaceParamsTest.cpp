// The option records of lofted, swept, extruded and revolved surfaces, and the surfaces that own
// them.

#include "database/entities/solids/OdDbSurfaceParams.h"
#include "database/entities/solids/OdDbSurfaces.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// A sweep record with every field away from its default.
OdDbSweepParams changedSweep() {
  // The six doubles are all different, so two fields that trade places on only one side of a write
  // and read fail the comparison.
  OdDbSweepParams sweep;
  sweep.draftAngle = 0.1;
  sweep.startDraftDistance = 2;
  sweep.endDraftDistance = 3;
  sweep.twistAngle = 0.4;
  sweep.scaleFactor = 5;
  sweep.alignAngle = 0.6;
  sweep.align = 2;
  sweep.miterOption = 3;
  // checkIntersections, twistReference, bankEnabled and pathOnCurve are the four fields the filers
  // do not carry. They need non-default values here, or the check that a read leaves them at their
  // defaults would pass even if they were filed.
  sweep.checkIntersections = false;
  sweep.twistReference = OdGeVector3d(1, 2, 3);
  sweep.bankEnabled = true;
  sweep.pathOnCurve = false;
  sweep.referenceVector = OdGeVector3d(0, 0, 7);
  // One matrix is a translation and the other a scaling, so a reader that takes one for the other
  // is caught.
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
  // Doubles are compared exactly, without a tolerance: filing has to hand back the very value that
  // was stored, even for 0.1, which a binary double only approximates.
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
  // These four are compared with a fresh record, not with written. changedSweep sets
  // checkIntersections to false, for instance, so true in read shows that the value did not
  // travel. A field that starts being filed has to move from this group to the one above.
  const OdDbSweepParams defaults;
  EXPECT_EQ(read.checkIntersections, defaults.checkIntersections);
  EXPECT_EQ(read.twistReference, defaults.twistReference);
  EXPECT_EQ(read.bankEnabled, defaults.bankEnabled);
  EXPECT_EQ(read.pathOnCurve, defaults.pathOnCurve);
}

// The other tests lean on these values: a field set by changedSweep or changedLoft proves
// something only while it differs from the default pinned here.
TEST(SurfaceParams, Defaults) {
  const OdDbLoftParams loft;
  EXPECT_EQ(loft.option, 0);
  // The draft angles start at pi / 2, a right angle in radians, not at zero.
  EXPECT_EQ(loft.startDraftAngle, 1.5707963267948966);
  EXPECT_EQ(loft.endDraftAngle, 1.5707963267948966);
  EXPECT_EQ(loft.startDraftMagnitude, 0.0);
  EXPECT_EQ(loft.endDraftMagnitude, 0.0);
  // The seven flags are compared in one go, in the same order on both sides. The extra parentheses
  // keep the commas inside the braces from splitting the macro's arguments.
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
  // The source changes only after the copy was taken. If the two records shared storage, (9, 9, 9)
  // would show up in the copy.
  source.referenceVector = OdGeVector3d(9, 9, 9);
  EXPECT_EQ(copy.referenceVector, OdGeVector3d(0, 0, 7));
  // copyFrom also takes the fields that are not filed: false comes from changedSweep, while the
  // default is true.
  EXPECT_FALSE(copy.checkIntersections);
}

// DWG values carry no group codes, so a reader depends entirely on their order. The list of kinds
// pins the sequence of types; the round trip then shows that reader and writer agree on which
// double or flag belongs to which field.
TEST(SurfaceParams, SweepDwgOrderAndRoundTrip) {
  const OdDbSweepParams written = changedSweep();
  const auto filer = OdTestDwgFiler::create();
  written.writeDwg(filer.get());
  // The record files 47 values: six doubles, nine items for the flags, the two options and the
  // reference vector, then two matrices of 16 doubles each.
  std::vector<Kind> expected(6, Kind::Double);
  for (const Kind kind : {Kind::Bool, Kind::Int16, Kind::Int16, Kind::Bool, Kind::Bool, Kind::Bool,
                          Kind::Vector3d, Kind::Bool, Kind::Bool})
    expected.push_back(kind);
  expected.insert(expected.end(), 32, Kind::Double);
  EXPECT_EQ(filer->kinds(), expected);
  // Writing and reading share one position in the filer, so it has to go back to the start before
  // the read.
  filer->rewind();
  OdDbSweepParams read;
  read.readDwg(filer.get());
  expectFiledFieldsOnly(read, written);
}

TEST(SurfaceParams, SweepDxfGroupsInAnyOrder) {
  const OdDbSweepParams written = changedSweep();
  const auto filer = OdTestDxfFiler::create();
  written.writeDxf(filer.get());
  // DXF places the matrices straight after the six doubles, while DWG keeps them for the end. Each
  // matrix repeats one code 16 times: 46 for sweepEntityTransform, 47 for pathEntityTransform.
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
  // The reader has to go by code here, not by position: the vector that is normally written last
  // comes first, 999 matches no field and is skipped, and the 71 group arrives after two of the 16
  // values of matrix 47.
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
  // The two values fill the first row from the left, giving 3 at (0, 0) and 4 at (0, 1). Entries
  // that never arrived keep the identity they started with, hence 1 at (1, 1).
  EXPECT_EQ(partial.pathEntityTransform(0, 0), 3.0);
  EXPECT_EQ(partial.pathEntityTransform(0, 1), 4.0);
  EXPECT_EQ(partial.pathEntityTransform(1, 1), 1.0);
  // The group that ends the matrix early must not be swallowed with it: 71 still reaches
  // miterOption, and the 42 after it is read as well.
  EXPECT_EQ(partial.miterOption, 4);
  EXPECT_EQ(partial.draftAngle, 0.5);
}

TEST(SurfaceParams, MatricesAreFiledRowByRow) {
  OdGeMatrix3d matrix;
  // Each entry gets its own number, counted along the rows: i = 6 lands in row 1, column 2, with
  // the value 7. A round trip alone would still pass if writer and reader both went column by
  // column; the shortened read at the end of this test is what fixes the direction.
  for (unsigned i = 0; i < 16; ++i)
    matrix(i / 4, i % 4) = i + 1;
  const auto dwg = OdTestDwgFiler::create();
  oddbWriteMatrixDwg(dwg.get(), matrix);
  EXPECT_EQ(dwg->kinds(), std::vector<Kind>(16, Kind::Double));
  dwg->rewind();
  OdGeMatrix3d fromDwg;
  oddbReadMatrixDwg(dwg.get(), fromDwg);
  EXPECT_EQ(fromDwg, matrix);

  const auto dxf = OdTestDxfFiler::create();
  // The group code is an argument, so the same pair of functions serves different matrices, such
  // as 46 and 47 in the sweep record.
  oddbWriteMatrixDxf(dxf.get(), 46, matrix);
  EXPECT_EQ(dxf->groupCodes(), std::vector<int>(16, 46));
  dxf->rewind();
  OdGeMatrix3d fromDxf;
  EXPECT_EQ(oddbReadMatrixDxf(dxf.get(), 46, fromDxf), eOk);
  EXPECT_EQ(fromDxf, matrix);

  // Another group ends the read: what was read stays, the group is left for the caller.
  const auto cut = OdTestDxfFiler::create();
  cut->writeDouble(40, 7.0);
  cut->writeDouble(40, 8.0);
  cut->writeInt16(70, 1);
  cut->rewind();
  OdGeMatrix3d partial;
  // Called directly, the matrix reader reports a cut matrix as an error, whereas the sweep
  // record's readDxf returned eOk for one.
  EXPECT_EQ(oddbReadMatrixDxf(cut.get(), 40, partial), eBadDxfSequence);
  EXPECT_EQ(partial(0, 0), 7.0);
  EXPECT_EQ(partial(0, 1), 8.0);
  // No third value was read, so this entry is still the 0 of the identity matrix.
  EXPECT_EQ(partial(0, 2), 0.0);
  // Group 70 is the next item the caller gets, so a caller that goes on reading after the error
  // loses nothing.
  EXPECT_EQ(cut->nextItem(), 70);
}

// The four surface classes and their base, registered for the test.
class SurfaceClasses : public ::testing::Test {
protected:
  // The base class is registered before the four classes derived from it. This body runs after the
  // members below are constructed, so the scope and the drawing already exist at this point.
  SurfaceClasses() {
    OdDbSurface::registerClass();
    OdDbLoftedSurface::registerClass();
    OdDbRevolvedSurface::registerClass();
    OdDbExtrudedSurface::registerClass();
    OdDbSweptSurface::registerClass();
  }
  // Unregisters in the reverse order, derived classes first and the base last. The members are
  // destroyed after this body, so the drawing outlives the registrations. Each test gets a fixture
  // of its own and goes through the whole cycle again.
  ~SurfaceClasses() override {
    OdDbSweptSurface::unregisterClass();
    OdDbExtrudedSurface::unregisterClass();
    OdDbRevolvedSurface::unregisterClass();
    OdDbLoftedSurface::unregisterClass();
    OdDbSurface::unregisterClass();
  }

  // All twelve fields differ from the defaults pinned in the Defaults test, including the flags,
  // each of which is inverted. A field that a copy or a reader forgets therefore shows up.
  static OdDbLoftParams changedLoft() {
    OdDbLoftParams loft;
    loft.option = 3;
    loft.startDraftAngle = 0.1;
    loft.endDraftAngle = 0.2;
    loft.startDraftMagnitude = 3;
    loft.endDraftMagnitude = 4;
    loft.arcLengthParameters = true;
    loft.noTwist = false;
    loft.alignDirection = false;
    loft.simplify = false;
    loft.closed = true;
    loft.ruled = true;
    loft.virtualGuide = false;
    return loft;
  }
  // Both sides list the fields in the same order, so a new field has to be added at the same place
  // in each list.
  static void expectSameLoft(const OdDbLoftParams& read, const OdDbLoftParams& written) {
    EXPECT_EQ(read.option, written.option);
    EXPECT_EQ((std::vector<double>{read.startDraftAngle, read.endDraftAngle,
                                   read.startDraftMagnitude, read.endDraftMagnitude}),
              (std::vector<double>{written.startDraftAngle, written.endDraftAngle,
                                   written.startDraftMagnitude, written.endDraftMagnitude}));
    EXPECT_EQ(
        (std::vector<bool>{read.arcLengthParameters, read.noTwist, read.alignDirection,
                           read.simplify, read.closed, read.ruled, read.virtualGuide}),
        (std::vector<bool>{written.arcLengthParameters, written.noTwist, written.alignDirection,
                           written.simplify, written.closed, written.ruled, written.virtualGuide}));
  }

  // Members are constructed in declaration order and destroyed in reverse, so the scope is set up
  // before the drawing and is still there when the drawing goes. Keep them in this order.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

TEST_F(SurfaceClasses, NewSurfacesHoldTheDefaultsAndCopiesTakeEveryField) {
  EXPECT_EQ(OdDbLoftedSurface::createObject()->loftParams().startDraftAngle, 1.5707963267948966);
  EXPECT_FALSE(OdDbLoftedSurface::createObject()->isSolid());
  EXPECT_FALSE(OdDbRevolvedSurface::createObject()->revolveParams().closeToAxis);
  EXPECT_EQ(OdDbExtrudedSurface::createObject()->sweepParams().scaleFactor, 1.0);
  EXPECT_EQ(OdDbSweptSurface::createObject()->sweepParams().pathEntityTransform,
            OdGeMatrix3d::kIdentity);

  const OdDbLoftedSurfacePtr loft = OdDbLoftedSurface::createObject();
  loft->setLoftParams(changedLoft());
  loft->setIsSolid(true);
  const OdDbLoftedSurfacePtr loftCopy = OdDbLoftedSurface::createObject();
  // The target is a new surface with default options and isSolid false, so whatever matches
  // afterwards came from the copy.
  loftCopy->copyFromObject(loft);
  expectSameLoft(loftCopy->loftParams(), changedLoft());
  EXPECT_TRUE(loftCopy->isSolid());

  // The sweep surfaces' copies take the fields their records keep in memory only, and stay
  // independent of their source.
  for (const bool swept : {false, true}) {
    SCOPED_TRACE(swept);
    // Both branches are converted to OdDbEntityPtr because the conditional operator needs one
    // common type. The two lambdas below cast back to the concrete class to reach its sweep
    // record.
    const OdDbEntityPtr source = swept ? OdDbEntityPtr(OdDbSweptSurface::createObject())
                                       : OdDbEntityPtr(OdDbExtrudedSurface::createObject());
    const OdDbEntityPtr copy = swept ? OdDbEntityPtr(OdDbSweptSurface::createObject())
                                     : OdDbEntityPtr(OdDbExtrudedSurface::createObject());
    const auto set = [&](OdDbEntity* entity, const OdDbSweepParams& params) {
      if (swept)
        OdDbSweptSurface::cast(entity)->setSweepParams(params);
      else
        OdDbExtrudedSurface::cast(entity)->setSweepParams(params);
    };
    // The lambda declares no return type, so it returns the record by value, and the result does
    // not depend on the entity any more.
    const auto get = [&](const OdDbEntity* entity) {
      return swept ? OdDbSweptSurface::cast(entity)->sweepParams()
                   : OdDbExtrudedSurface::cast(entity)->sweepParams();
    };
    set(source, changedSweep());
    // The source is put back to the defaults right after this copy. A copy that shared its record
    // would then read the defaults as well and fail below.
    copy->copyFromObject(source);
    set(source, OdDbSweepParams());
    const OdDbSweepParams copied = get(copy);
    EXPECT_EQ(copied.referenceVector, OdGeVector3d(0, 0, 7));
    EXPECT_FALSE(copied.checkIntersections);
    EXPECT_EQ(copied.twistReference, OdGeVector3d(1, 2, 3));
    EXPECT_TRUE(copied.bankEnabled);
    EXPECT_FALSE(copied.pathOnCurve);
  }
}

TEST_F(SurfaceClasses, LoftAndRevolveRecordsAreFiledByTheirSurfaces) {
  const OdDbLoftedSurfacePtr loft = OdDbLoftedSurface::createObject();
  loft->setLoftParams(changedLoft());
  loft->setIsSolid(true);
  // The surfaces file more than their option record, so this filer is given a format version and a
  // database, unlike the bare filers of the record tests.
  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
  loft->writeDwgFields(dwg.get());
  // The loft data closes the DWG output with 13 values: four doubles, eight bools, one more than
  // the record has flags, and an Int16 at the very end.
  std::vector<Kind> own(4, Kind::Double);
  own.insert(own.end(), 8, Kind::Bool);
  own.push_back(Kind::Int16);
  const std::vector<Kind> kinds = dwg->kinds();
  // Without this stop, a shorter output would move the iterator below to a place before the
  // beginning. Only the tail is compared, so what is filed ahead of it may change freely.
  ASSERT_GE(kinds.size(), own.size());
  EXPECT_EQ(std::vector<Kind>(kinds.end() - std::ptrdiff_t(own.size()), kinds.end()), own);
  dwg->rewind();
  const OdDbLoftedSurfacePtr fromDwg = OdDbLoftedSurface::createObject();
  EXPECT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
  expectSameLoft(fromDwg->loftParams(), changedLoft());
  EXPECT_TRUE(fromDwg->isSolid());

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
  loft->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // The DXF tail has 30 groups: the marker 100, a matrix of sixteen 40s, then 13 single groups.
  // The 70 group comes ahead of the doubles here, while the DWG Int16 follows them.
  std::vector<int> loftCodes = {100};
  loftCodes.insert(loftCodes.end(), 16, 40);
  for (const int code : {70, 41, 42, 43, 44, 290, 291, 292, 293, 294, 295, 296, 297})
    loftCodes.push_back(code);
  ASSERT_GE(codes.size(), loftCodes.size());
  EXPECT_EQ(std::vector<int>(codes.end() - std::ptrdiff_t(loftCodes.size()), codes.end()),
            loftCodes);
  dxf->rewind();
  const OdDbLoftedSurfacePtr fromDxf = OdDbLoftedSurface::createObject();
  EXPECT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  expectSameLoft(fromDxf->loftParams(), changedLoft());
  EXPECT_TRUE(fromDxf->isSolid());

  OdDbRevolveParams turned;
  // 0.25 and 0.5 differ, so the start and end angles cannot be exchanged unnoticed, and
  // closeToAxis is true against a default of false.
  turned.draftAngle = 0.25;
  turned.endDraftAngle = 0.5;
  turned.closeToAxis = true;
  const OdDbRevolvedSurfacePtr revolved = OdDbRevolvedSurface::createObject();
  revolved->setRevolveParams(turned);
  const OdTestDxfFilerPtr revolvedDxf =
      OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
  revolved->writeDxfFields(revolvedDxf.get());
  const std::vector<int> revolvedCodes = revolvedDxf->groupCodes();
  // The revolved surface closes with 28 groups: six up to 41, sixteen 42s for a matrix, and six
  // more that end in the two flags 290 and 291.
  std::vector<int> revolvedTail = {100, 90, 10, 11, 40, 41};
  revolvedTail.insert(revolvedTail.end(), 16, 42);
  for (const int code : {43, 44, 45, 46, 290, 291})
    revolvedTail.push_back(code);
  ASSERT_GE(revolvedCodes.size(), revolvedTail.size());
  EXPECT_EQ(std::vector<int>(revolvedCodes.end() - std::ptrdiff_t(revolvedTail.size()),
                             revolvedCodes.end()),
            revolvedTail);
  const OdTestDwgFilerPtr revolvedDwg =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
  revolved->writeDwgFields(revolvedDwg.get());
  // The casts give both filers the common base type that the braced list needs. Comparing the
  // pointer then tells which read method to call; either way a new surface receives the data.
  for (OdDbFiler* filer :
       {static_cast<OdDbFiler*>(revolvedDxf.get()), static_cast<OdDbFiler*>(revolvedDwg.get())}) {
    const OdDbRevolvedSurfacePtr back = OdDbRevolvedSurface::createObject();
    if (filer == revolvedDxf.get()) {
      revolvedDxf->rewind();
      EXPECT_EQ(back->readDxfFields(revolvedDxf.get()), eOk);
    } else {
      revolvedDwg->rewind();
      EXPECT_EQ(back->readDwgFields(revolvedDwg.get()), eOk);
    }
    EXPECT_EQ(back->revolveParams().draftAngle, 0.25);
    EXPECT_EQ(back->revolveParams().endDraftAngle, 0.5);
    EXPECT_TRUE(back->revolveParams().closeToAxis);
  }
}

TEST_F(SurfaceClasses, SweepRecordsTravelWithTheirSurfaces) {
  const OdDbExtrudedSurfacePtr extruded = OdDbExtrudedSurface::createObject();
  extruded->setSweepParams(changedSweep());
  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
  extruded->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // The marker, the (empty) profile record, the direction, the transform, then the record's
  // groups (the sweep record's own order, last 11).
  const auto marker = std::find(codes.rbegin(), codes.rend(), 100);
  // The search runs backwards, so it stops at the last 100 marker, the one that opens the extruded
  // surface's own data. Because marker is a reverse iterator, subtracting from it moves towards
  // the end of the list.
  ASSERT_NE(marker, codes.rend());
  EXPECT_EQ(*(marker - 1), 90);
  EXPECT_EQ(*(marker - 2), 10);
  // After 90 and 10 the transform takes the 16 places from marker - 3 to marker - 18, so marker -
  // 19 is the first group of the sweep record, its 42.
  EXPECT_EQ(*(marker - 19), 42);
  EXPECT_EQ(codes.back(), 11);
  dxf->rewind();
  const OdDbExtrudedSurfacePtr fromDxf = OdDbExtrudedSurface::createObject();
  EXPECT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  // The four unfiled fields stay behind even though the filer is a copy filer; only copyFromObject
  // carries them over.
  expectFiledFieldsOnly(fromDxf->sweepParams(), changedSweep());

  const OdDbSweptSurfacePtr swept = OdDbSweptSurface::createObject();
  swept->setSweepParams(changedSweep());
  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1021, drawing.database);
  swept->writeDwgFields(dwg.get());
  dwg->rewind();
  const OdDbSweptSurfacePtr fromDwg = OdDbSweptSurface::createObject();
  EXPECT_EQ(fromDwg->readDwgFields(dwg.get()), eOk);
  // The sweep record comes back whole from the middle of a longer DWG stream, which works only if
  // the surface reads exactly as many values as it wrote before it.
  expectFiledFieldsOnly(fromDwg->sweepParams(), changedSweep());
}

} // namespace
