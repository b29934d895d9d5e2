/*
 * Tests the filer layer against in-memory filers that record each write as a typed value, so
 * kinds, group codes and contents can be compared afterwards. Reading back starts with rewind and
 * replays the values in the order they were written. Audit info and logged references live in a
 * controller attached to the filer, not in the filer itself. Failures are checked by running a
 * call in a lambda and comparing the error code it raises. Tests that register classes keep a
 * runtime scope alive around the rxInit and rxUninit pair.
 */
#include "database/core/values/OdDbFilerUtils.h"

#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/streams/MemoryStream.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

TEST(FilerUtils, FilerTypesAndVersions) {
  // The ten filer types must stay contiguous from 0 to 9, because the loop below casts each of
  // those integers to FilerType.
  EXPECT_EQ(OdDb::kFileFiler, 0);
  EXPECT_EQ(OdDb::kCopyFiler, 1);
  EXPECT_EQ(OdDb::kUndoFiler, 2);
  EXPECT_EQ(OdDb::kBagFiler, 3);
  EXPECT_EQ(OdDb::kIdXlateFiler, 4);
  EXPECT_EQ(OdDb::kPageFiler, 5);
  EXPECT_EQ(OdDb::kDeepCloneFiler, 6);
  EXPECT_EQ(OdDb::kIdFiler, 7);
  EXPECT_EQ(OdDb::kPurgeFiler, 8);
  EXPECT_EQ(OdDb::kWblockCloneFiler, 9);
  EXPECT_EQ(OdDb::kAC1009, 16);
  EXPECT_EQ(OdDb::kAC1015, 23);
  EXPECT_EQ(OdDb::kAC1018, 24);
  EXPECT_EQ(OdDb::kAC1018b, 25);
  EXPECT_EQ(OdDb::kAC701a, 26);
  EXPECT_EQ(OdDb::kAC1027, 31);
  EXPECT_EQ(OdDb::kDxb, 2);
  for (int type = 0; type <= 9; ++type) {
    SCOPED_TRACE(type);
    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::FilerType(type), OdDb::kAC1014);
    EXPECT_EQ(dwg->filerType(), type);
    OdDb::MaintReleaseVer maintenance = -1;
    EXPECT_EQ(dwg->dwgVersion(&maintenance), OdDb::kAC1014);
    EXPECT_EQ(maintenance, OdDb::kCurrentMaintRelease);
    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::FilerType(type));
    EXPECT_EQ(dxf->filerType(), type);
  }
}

TEST(FilerUtils, AuditInfoComesFromTheController) {
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kBagFiler);
  EXPECT_EQ(filer->getAuditInfo(), nullptr);
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  filer->setController(controller.get());
  // A controller without audit info gives the same null as having no controller.
  EXPECT_EQ(filer->getAuditInfo(), nullptr);
  OdTestAuditInfo audit;
  // This is set after the controller was attached, so the filer has to ask the controller on each
  // call instead of keeping what it saw in setController.
  controller->setAuditInfo(&audit);
  EXPECT_EQ(filer->getAuditInfo(), &audit);
}

TEST(FilerUtils, WriteIdArrayByFilerType) {
  // Ids that are never opened: null ids count as erased, so the file filer drops them.
  // A real erased stub needs a database; the null id exercises the same branch.
  OdDbObjectIdArray ids;
  ids.append(OdDbObjectId());
  ids.append(OdDbObjectId());
  ids.append(OdDbObjectId());

  OdTestDwgFilerPtr file = OdTestDwgFiler::create(OdDb::kFileFiler);
  oddbWriteIdArray(file.get(), ids);
  ASSERT_EQ(file->kinds(), std::vector<Kind>{Kind::Int32});
  // The count describes the ids that are really written, not the array length: three go in, all
  // are dropped, and 0 is stored with no id after it.
  EXPECT_EQ(file->values()[0].integer, 0);

  OdTestDwgFilerPtr undo = OdTestDwgFiler::create(OdDb::kUndoFiler);
  oddbWriteIdArray(undo.get(), ids);
  ASSERT_EQ(undo->kinds(), (std::vector<Kind>{Kind::Int32, Kind::SoftPointerId, Kind::SoftPointerId,
                                              Kind::SoftPointerId}));
  // An undo filer keeps null ids, so the count is 3 and three soft pointer ids follow it.
  EXPECT_EQ(undo->values()[0].integer, 3);
  // Writing a soft pointer id also logs a reference, one per id, even when the id is null.
  ASSERT_EQ(undo->references().size(), 3u);
  EXPECT_EQ(undo->references()[0].type, OdDb::kSoftPointerRef);

  OdTestDwgFilerPtr empty = OdTestDwgFiler::create(OdDb::kCopyFiler);
  // An empty array still writes its count, so a reader always finds a number before the ids.
  oddbWriteIdArray(empty.get(), OdDbObjectIdArray());
  ASSERT_EQ(empty->kinds(), std::vector<Kind>{Kind::Int32});
  EXPECT_EQ(empty->values()[0].integer, 0);
}

TEST(FilerUtils, WritersLeaveOutDefaults) {
  // One writer call with a value and its default. The expectation in written holds for a filer
  // that leaves defaults out; one that includes them records an item for every row.
  struct Row {
    const char* name;
    std::function<void(OdDbDxfFiler*)> write;
    bool written; // when the filer leaves defaults out
  };
  // Scalars are compared exactly. 1.0 and 1.0 + 1e-15 are distinct doubles, so that row is
  // written, while -0.0 compares equal to 0.0 and is left out.
  const Row rows[] = {
      {"int16 0/0", [](OdDbDxfFiler* f) { f->writeInt16UnlessDefault(70, 0, 0); }, false},
      {"int16 1/0", [](OdDbDxfFiler* f) { f->writeInt16UnlessDefault(70, 1, 0); }, true},
      {"bool", [](OdDbDxfFiler* f) { f->writeBoolUnlessDefault(290, true, true); }, false},
      {"bool differs", [](OdDbDxfFiler* f) { f->writeBoolUnlessDefault(290, false, true); }, true},
      {"int8", [](OdDbDxfFiler* f) { f->writeInt8UnlessDefault(280, -1, -1); }, false},
      {"uint8", [](OdDbDxfFiler* f) { f->writeUInt8UnlessDefault(280, 2, 1); }, true},
      {"uint16", [](OdDbDxfFiler* f) { f->writeUInt16UnlessDefault(70, 9, 9); }, false},
      {"int32", [](OdDbDxfFiler* f) { f->writeInt32UnlessDefault(90, 7, 7); }, false},
      {"uint32", [](OdDbDxfFiler* f) { f->writeUInt32UnlessDefault(90, 7, 8); }, true},
      {"double exact", [](OdDbDxfFiler* f) { f->writeDoubleUnlessDefault(40, 1.0, 1.0 + 1e-15); },
       true},
      {"double zeros", [](OdDbDxfFiler* f) { f->writeDoubleUnlessDefault(40, -0.0, 0.0); }, false},
      {"double nan",
       [](OdDbDxfFiler* f) {
         // NaN is unequal even to itself, so a NaN value is written although its default is NaN
         // too.
         const double nan = std::numeric_limits<double>::quiet_NaN();
         f->writeDoubleUnlessDefault(40, nan, nan);
       },
       true},
      {"angle", [](OdDbDxfFiler* f) { f->writeAngleUnlessDefault(50, 0.5, 0.5); }, false},
      {"vector within",
       [](OdDbDxfFiler* f) {
         // Vectors are compared with a tolerance, unlike doubles: a difference of 1e-12 in z still
         // counts as the default.
         f->writeVector3dUnlessDefault(210, OdGeVector3d(0, 0, 1 + 1e-12), OdGeVector3d(0, 0, 1));
       },
       false},
      {"vector outside",
       [](OdDbDxfFiler* f) {
         // A difference of 1e-9 is already outside the tolerance, so the vector is written.
         f->writeVector3dUnlessDefault(210, OdGeVector3d(0, 0, 1 + 1e-9), OdGeVector3d(0, 0, 1));
       },
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // File and bag filers both leave defaults out unless told otherwise.
    for (OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kBagFiler}) {
      OdTestDxfFilerPtr filer = OdTestDxfFiler::create(type);
      row.write(filer.get());
      EXPECT_EQ(filer->items().size(), row.written ? 1u : 0u);
    }
    OdTestDxfFilerPtr keeping = OdTestDxfFiler::create();
    // With this switch on, the comparison with the default no longer matters, so rows marked false
    // also produce their item.
    keeping->setIncludesDefaultValues(true);
    row.write(keeping.get());
    EXPECT_EQ(keeping->items().size(), 1u);
  }
}

TEST(FilerUtils, SubclassMarkerAndPrecision) {
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  filer->writeSubclassMarker(u"AcDbEntity");
  // 2.0 differs from the default 1.0 and is therefore written; the last argument is the precision,
  // which the filer records beside the value.
  filer->writeDoubleUnlessDefault(40, 2.0, 1.0, 6);
  // The subclass marker is stored as an ordinary item under group code 100.
  ASSERT_EQ(filer->groupCodes(), (std::vector<int>{100, 40}));
  EXPECT_EQ(filer->items()[0].text, OdString(u"AcDbEntity"));
  EXPECT_EQ(filer->items()[1].precision, 6);
}

TEST(FilerUtils, WriteResBufUsesTheWriterOfTheKind) {
  const OdTestRuntimeScope runtime;
  OdResBuf::rxInit();
  {
    // The filer and the buffers live in this inner block so that they are released before
    // OdResBuf::rxUninit runs.
    OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
    filer->writeResBuf(*OdResBuf::newRbFromOdString(1, u"TEXT"));
    filer->writeResBuf(*OdResBuf::newRbInt8(280, 3));
    filer->writeResBuf(*OdResBuf::newRbInt16(70, 4));
    filer->writeResBuf(*OdResBuf::newRbInt32(90, 5));
    filer->writeResBuf(*OdResBuf::newRbDouble(40, 1.5));
    // Built by the same function as the buffer with code 40, yet recorded as an angle: the group
    // code selects the writer, not the way the buffer was made.
    filer->writeResBuf(*OdResBuf::newRbDouble(50, 0.5));
    filer->writeResBuf(*OdResBuf::newRbPoint(10, OdGePoint3d(1, 2, 3)));
    filer->writeResBuf(*OdResBuf::newRbBool(290, true));
    OdResBufPtr handle = OdResBuf::newRb(330);
    handle->setHandle(OdDbHandle(0x2A));
    filer->writeResBuf(*handle);
    // Code 5000 has no writer and is skipped without an error, so ten calls leave nine items and
    // the handle is the last, at index 8.
    filer->writeResBuf(*OdResBuf::newRb(5000));
    std::vector<Kind> kinds;
    for (const OdTestFilerValue& item : filer->items())
      kinds.push_back(item.kind);
    EXPECT_EQ(kinds,
              (std::vector<Kind>{Kind::String, Kind::Int8, Kind::Int16, Kind::Int32, Kind::Double,
                                 Kind::Angle, Kind::Point3d, Kind::Bool, Kind::Handle}));
    EXPECT_EQ(filer->items()[8].handle, OdDbHandle(0x2A));

    // Read back as buffers.
    filer->rewind();
    OdResBufPtr first = filer->readResBuf();
    EXPECT_EQ(first->getString(), OdString(u"TEXT"));
    OdResBufPtr second = filer->readResBuf();
    EXPECT_EQ(second->getInt8(), 3);
  }
  OdResBuf::rxUninit();
}

TEST(FilerUtils, RecordingDwgFilerReplaysTypedValues) {
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  filer->writeInt16(7);
  filer->writeString(u"name");
  filer->writePoint3d(OdGePoint3d(1, 2, 3));
  filer->rewind();
  EXPECT_EQ(filer->readInt16(), 7);
  // A read of the wrong type fails without consuming the value, which is why the string can still
  // be read on the next line.
  EXPECT_EQ(odTestCodeOf([&] { filer->readInt32(); }), eObjectImproperlyRead);
  EXPECT_EQ(filer->readString(), OdString(u"name"));
  EXPECT_EQ(filer->readPoint3d(), OdGePoint3d(1, 2, 3));
  // The three recorded values are used up, so another read reports the end of the data.
  EXPECT_EQ(odTestCodeOf([&] { filer->readBool(); }), eUnexpectedEndOfFile);
  // Positions count values, not bytes: 1 is the string, just after the 16-bit integer at 0.
  filer->seek(1, OdDb::kSeekFromStart);
  EXPECT_EQ(filer->tell(), 1u);
  EXPECT_EQ(filer->readString(), OdString(u"name"));
}

TEST(FilerUtils, BaseFilerDefaults) {
  // The default slots of the interfaces: seek, tell and raw addresses are not applicable.
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  EXPECT_EQ(odTestCodeOf([&] { filer->seek(0, OdDb::kSeekFromStart); }), eNotApplicable);
  EXPECT_EQ(odTestCodeOf([&] { filer->tell(); }), eNotApplicable);
  // The qualified name calls the base implementation directly, so an override in the test filer
  // would not take part.
  EXPECT_EQ(filer->OdDbDxfFiler::dwgVersion(), OdDb::kCurrentVersion);
}

TEST(FilerUtils, DwgFilerPointerCountsAndRecordsReferences) {
  // Both addReference forms stay reachable through the base: the count and the reference log.
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  filer->setController(controller.get());
  {
    OdDbDwgFilerPtr base = filer.get();
    const OdDbDwgFilerPtr copy = base;
    // Three holders share the object here: filer, base and copy.
    EXPECT_EQ(filer->getReferenceCount(), 3);
    // This overload logs an id reference with the controller and leaves the lifetime count alone.
    // Had it raised the count, the release below would leave 3 instead of 2.
    base->addReference(OdDbObjectId(), OdDb::kHardPointerRef);
    base.release();
    EXPECT_EQ(filer->getReferenceCount(), 2);
  }
  // The end of the block destroyed copy, leaving filer as the only holder.
  EXPECT_EQ(filer->getReferenceCount(), 1);
  ASSERT_EQ(controller->references().size(), 1u);
  EXPECT_EQ(controller->references()[0].type, OdDb::kHardPointerRef);
}

TEST(FilerUtils, StreamReadRaw64IsLittleEndian) {
  OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(1024);
  const OdUInt8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 0x80};
  stream->putBytes(bytes, 8);
  // Writing leaves the position behind the eight bytes, so the stream must be rewound before
  // reading.
  stream->rewind();
  // The first byte, 1, ends up lowest and the last, 0x80, becomes the top byte.
  EXPECT_EQ(odrxStreamReadRaw64(stream.get()), 0x8007060504030201ull);
}

TEST(FilerUtils, FilerClassRegistration) {
  const OdTestRuntimeScope runtime;
  // Registration is strictly paired: removing a class that was not registered fails, and so does
  // registering it twice.
  EXPECT_EQ(odTestCodeOf([] { OdDbFiler::rxUninit(); }), eNotInitializedYet);
  OdDbFiler::rxInit();
  EXPECT_EQ(odTestCodeOf([] { OdDbFiler::rxInit(); }), eExtendedError);
  ASSERT_NE(OdDbFiler::classDescriptor(), nullptr);
  EXPECT_EQ(OdDbFiler::classDescriptor()->name(), OdString(u"OdDbFiler"));
  EXPECT_EQ(OdDbFiler::classDescriptor()->parentClass(), OdRxObject::classDescriptor());
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create();
  // The cast succeeds for a derived filer and yields the same object, not a copy.
  EXPECT_EQ(OdDbFiler::cast(filer.get()).get(), filer.get());
  OdDbFiler::rxUninit();
}

} // namespace
