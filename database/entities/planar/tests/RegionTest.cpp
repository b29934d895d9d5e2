// Regions without a modeler, the classes of OLE frames, and the ACIS data version of filers.

#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbFrame.h"
#include "database/entities/solids/OdDbAcisStream.h"
#include "database/entities/solids/OdDbModelerGeometry.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "geometry/surfaces/OdGePlane.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// The scope is declared ahead of the drawing, so it is constructed first and destroyed last; the
// drawing and the objects a test makes live entirely within it.
class RegionTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
};

// Stands for a modeler body: every operation answers its default.
class Body : public OdModelerGeometry {
public:
  // Both calls report success without touching the stream, so a region can hold this body although
  // it has no geometry.
  OdResult in(OdStreamBuf*, AcisFormatWord*, bool) override { return eOk; }
  OdResult out(OdStreamBuf*, AcisFormatWord, bool) override { return eOk; }
};

// A region just created has no body. The test fixes which error each operation then gives and what
// it leaves in its output arguments.
TEST_F(RegionTest, WithoutABodyTheModelingOperationsFail) {
  const OdDbRegionPtr region = OdDbRegion::createObject();
  EXPECT_TRUE(region->isNull());
  // The starting value is deliberately not the Z axis: the later comparison shows that the call
  // overwrites its argument even though it fails.
  OdGeVector3d normal(1, 2, 3);
  EXPECT_EQ(region->getNormal(normal), eGeneralModelingFailure);
  EXPECT_EQ(normal, OdGeVector3d::kZAxis);
  OdGePlane plane;
  // Starting at 0 makes the 1 below proof that getPlane sets the planarity on the failing path as
  // well.
  OdInt32 planarity = 0;
  EXPECT_EQ(region->getPlane(plane, planarity), eGeneralModelingFailure);
  EXPECT_EQ(planarity, 1);

  // A null operand is refused as invalid input, while a region without a body, as below, is a
  // valid operand.
  EXPECT_EQ(region->booleanOper(OdDb::kBoolUnite, nullptr), eInvalidInput);
  // Without a body on the other side there is nothing to subtract.
  const OdDbRegionPtr other = OdDbRegion::createObject();
  EXPECT_EQ(region->booleanOper(OdDb::kBoolSubtract, other.get()), eOk);
  EXPECT_TRUE(region->isNull());

  // Intersections: only with planar entities.
  const OdDbLinePtr line = OdDbLine::createObject();
  // The curve's type decides the error even without a body: the line gets the modeling failure,
  // the ray is turned down as not implemented.
  const OdDbRayPtr ray = OdDbRay::createObject();
  OdGePoint3dArray points;
  EXPECT_EQ(region->intersectWithSimple(line.get(), OdDb::kIntersectOnBoth, points),
            eGeneralModelingFailure);
  EXPECT_EQ(region->intersectWithSimple(ray.get(), OdDb::kIntersectOnBoth, points),
            eNotImplementedYet);

  OdDbSubentityPathArray paths;
  EXPECT_EQ(
      region->subentityQuery17(OdDb::kEdgeSubentType, 1, OdGePoint3d(), OdGeMatrix3d(), paths),
      eGeneralModelingFailure);
  // Drawing an empty region is not a failure: the draw answer is true although no primitive was
  // emitted.
  OdTestGiRecorder recorder;
  recorder.draw(region.get());
  EXPECT_TRUE(recorder.m_drawAnswer);
  EXPECT_TRUE(recorder.primitives().empty());
}

TEST_F(RegionTest, SettingABodyCountsAChange) {
  const OdDbRegionPtr region = OdDbRegion::createObject();
  // The count is compared relative to this value, so the test does not depend on what creation
  // itself may have counted.
  const OdUInt32 before = region->numChanges();
  const OdModelerGeometryPtr body = OdRxObjectImpl<Body>::createObject();
  region->setModelerGeometry(body.get());
  EXPECT_FALSE(region->isNull());
  // The region hands back the very object it was given, not a copy.
  EXPECT_EQ(region->modelerGeometry().get(), body.get());
  EXPECT_EQ(region->numChanges(), before + 1);
  // A body this engine cannot model with.
  OdGePlane plane;
  OdInt32 planarity = 0;
  // With a body present the error changes from eGeneralModelingFailure to eNotImplementedYet, so a
  // caller can tell an empty region from one whose body cannot be evaluated.
  EXPECT_EQ(region->getPlane(plane, planarity), eNotImplementedYet);
  region->setModelerGeometry(nullptr);
  EXPECT_TRUE(region->isNull());
}

// Each row writes an empty region, compares the kinds of the last values written with the row,
// then reads the same filer into a second region and checks whether that one counts as null.
TEST_F(RegionTest, DwgFormWithoutSolidModelData) {
  struct Row {
    OdDb::FilerType type;
    OdDb::DwgVersion version;
    // The kinds expected at the end of the record; what the base classes write comes before them
    // and is not compared.
    std::vector<Kind> own;
    // False means that the region read back is not yet considered empty, although the one written
    // was.
    bool nullAfterRead;
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kFileFiler, OdDb::kAC1014, {Kind::Bool, Kind::Bool}, true},
      {OdDb::kCopyFiler, OdDb::kAC1027,
       {Kind::Bool, Kind::Bool, Kind::UInt32, Kind::Bool, Kind::UInt32, Kind::UInt16,
        Kind::UInt16, Kind::UInt8, Kind::UInt8, Kind::UInt8, Kind::UInt8, Kind::UInt8,
        Kind::UInt8, Kind::UInt8, Kind::UInt8, Kind::UInt32}, true},
      // From AC1027 on the file keeps the solid-model data apart: the body waits for it.
      {OdDb::kFileFiler, OdDb::kAC1027,
       {Kind::Bool, Kind::UInt32, Kind::Bool, Kind::UInt32, Kind::UInt16,
        Kind::UInt16, Kind::UInt8, Kind::UInt8, Kind::UInt8, Kind::UInt8, Kind::UInt8,
        Kind::UInt8, Kind::UInt8, Kind::UInt8, Kind::UInt32}, false},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.type) * 100 + int(row.version));
    const OdDbRegionPtr region = OdDbRegion::createObject();
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(row.type, row.version, drawing.database);
    region->writeDwgFields(filer.get());
    const std::vector<Kind> kinds = filer->kinds();
    // This has to stop the test: with fewer values than expected, the iterator arithmetic below
    // would start before the beginning of the vector.
    ASSERT_GE(kinds.size(), row.own.size());
    EXPECT_EQ(std::vector<Kind>(kinds.end() - std::ptrdiff_t(row.own.size()), kinds.end()),
              row.own);
    // One filer serves both directions, so it must go back to its first value before reading.
    filer->rewind();
    const OdDbRegionPtr copy = OdDbRegion::createObject();
    EXPECT_EQ(copy->readDwgFields(filer.get()), eOk);
    EXPECT_EQ(copy->isNull(), row.nullAfterRead);
  }

  // A block of an unknown form is refused.
  const OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  // The qualified call writes the entity part alone, so that the region's own values can be put
  // behind it by hand.
  OdDbRegion::createObject()->OdDbEntity::writeDwgFields(filer.get());
  filer->writeBool(false);
  filer->writeBool(false);
  // After the two flags comes the number of the form; 3 is the one the reader must refuse.
  filer->writeInt16(3);
  filer->rewind();
  // The refusal arrives as a thrown OdError, not as a returned code, so reaching the line after
  // the read is itself a failure.
  try {
    OdDbRegion::createObject()->readDwgFields(filer.get());
    ADD_FAILURE() << "form 3 read";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

TEST_F(RegionTest, DxfNothingUpToAC1009) {
  const OdDbRegionPtr region = OdDbRegion::createObject();
  // For this release the region writes no group whatsoever, not even a subclass marker.
  const OdTestDxfFilerPtr r12 =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1009, drawing.database);
  region->writeDxfFields(r12.get());
  EXPECT_TRUE(r12->groupCodes().empty());

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1015, drawing.database);
  region->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // An empty region ends with its subclass marker, group 100, and one group 70; no body data
  // follows.
  EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()), (std::vector<int>{100, 70}));
  // Files and other filers read it.
  dxf->rewind();
  EXPECT_EQ(OdDbRegion::createObject()->readDxfFields(dxf.get()), eOk);
  const OdTestDxfFilerPtr copy =
      OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1015, drawing.database);
  region->writeDxfFields(copy.get());
  copy->rewind();
  EXPECT_EQ(OdDbRegion::createObject()->readDxfFields(copy.get()), eOk);
}

// For file filers the number changes at releases 22, 24, 26, 28 and 31 and holds in between; copy
// and undo filers answer 0. The rows sit on both sides of these steps.
TEST(AcisVersion, ByFilerTypeAndRelease) {
  struct Row {
    OdDb::FilerType type;
    int version;
    OdInt32 acis;
  };
  // clang-format off
  const Row rows[] = {
      {OdDb::kCopyFiler, 23, 0},   {OdDb::kUndoFiler, 31, 0},  {OdDb::kFileFiler, 16, 106},
      {OdDb::kFileFiler, 21, 106}, {OdDb::kFileFiler, 22, 400}, {OdDb::kFileFiler, 23, 400},
      {OdDb::kFileFiler, 24, 20800}, {OdDb::kFileFiler, 25, 20800},
      {OdDb::kFileFiler, 26, 21200}, {OdDb::kFileFiler, 27, 21200},
      {OdDb::kFileFiler, 28, 21500}, {OdDb::kFileFiler, 29, 21500},
      {OdDb::kFileFiler, 30, 21500}, {OdDb::kFileFiler, 31, 21800},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(row.type, OdDb::DwgVersion(row.version), nullptr);
    EXPECT_EQ(acisVersionForFiler(filer.get()), row.acis);
  }
  // 32 lies one above the highest release in the table and -1 below zero: neither is clamped to a
  // neighbour, both throw.
  for (const int version : {32, -1}) {
    const OdTestDwgFilerPtr filer =
        OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::DwgVersion(version), nullptr);
    try {
      acisVersionForFiler(filer.get());
      ADD_FAILURE() << version;
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
}

TEST(AcisVersion, ByteStreamReadsThroughTheFiler) {
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1015, nullptr);
  filer->writeUInt8(0x41);
  filer->writeUInt8(0x42);
  filer->writeUInt8(0x43);
  filer->rewind();
  const DwgAcisStreamPtr stream = DwgAcisStream::createObject();
  // The last argument bounds the stream: its length is 3, the number of bytes written above.
  stream->attachForReading(filer.get(), 1, 3);
  EXPECT_EQ(stream->length(), 3u);
  EXPECT_EQ(stream->getByte(), 0x41);
  EXPECT_EQ(stream->tell(), 1u);
  EXPECT_FALSE(stream->isEof());
  // Position 2 is the third byte, 0x43. Reading it moves the position to 3, the length, which is
  // where isEof turns true.
  stream->seek(2, OdSeek::kFromStart);
  EXPECT_EQ(stream->getByte(), 0x43);
  EXPECT_TRUE(stream->isEof());
  // The stream supports neither seeking from the end nor truncating; both throw instead of being
  // ignored.
  EXPECT_THROW(stream->seek(0, OdSeek::kFromEnd), OdError);
  EXPECT_THROW(stream->truncate(), OdError);
}

TEST_F(RegionTest, OleFrameClassesAnswerForTheirBases) {
  const OdDbOleFramePtr frame = OdDbOleFrame::createObject();
  // Asking for its own class or one of its bases must return the frame itself, so the pointers are
  // compared and not just tested for null.
  for (OdRxClass* base : {OdDbOleFrame::classDescriptor(), OdDbFrame::classDescriptor(),
                          OdDbEntity::classDescriptor(), OdDbObject::classDescriptor()}) {
    SCOPED_TRACE(base->name().ansiChars());
    EXPECT_EQ(frame->queryProtocol(base).get(), frame.get());
  }
  EXPECT_TRUE(frame->queryProtocol(OdDbOle2Frame::classDescriptor()).isNull());
  EXPECT_EQ(OdDbFrame::classDescriptor()->name(), OdString(u"AcDbFrame"));
  EXPECT_EQ(OdDbFrame::classDescriptor()->parentClass(), OdDbEntity::classDescriptor());
  // Abstract: no instances.
  EXPECT_TRUE(OdDbFrame::classDescriptor()->createInstance().isNull());
  // The class is already registered when the test runs, and a second registration throws rather
  // than being accepted silently.
  try {
    OdDbFrame::registerClass();
    ADD_FAILURE() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
  EXPECT_TRUE(OdDbOle2Frame::classDescriptor()->isDerivedFrom(OdDbOleFrame::classDescriptor()));
  // Without the class of its OLE item handler no frame can be made: the error comes out, and the
  // half-made frame is not taken apart twice.
  try {
    OdDbOle2Frame::createObject();
    ADD_FAILURE() << "made without an item handler";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
}

} // namespace
