// A save converts the drawing for the release and converts it back: the open drawing, its undo
// and redo steps and the caller's suspension of undo recording are as they were, after a save
// that succeeds and after one that fails half-way.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "fileio/dwg/tests/DwgRecordSupport.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"
#include "runtime/streams/MemoryStreamImpl.h"

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

// Every object and the header variables as a copy filer of the current release writes them.
std::map<OdUInt64, Bytes> snapshot(OdDbDatabase* database) {
  std::map<OdUInt64, Bytes> state;
  const auto filed = [](const auto& write) {
    OdBinaryData bytes;
    const OdSmartPtr<OdDwgStream> filer = OdRxObjectImpl<OdDwgStream>::createObject();
    filer->openForWrite(&bytes);
    write(filer.get());
    filer->releaseBuffer();
    return Bytes(bytes.begin(), bytes.end());
  };
  for (const OdDbObjectId& id : allIds(database)) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    if (!object.isNull())
      state[OdUInt64(id.getHandle())] = filed([&](OdDwgStream* filer) { object->dwgOut(filer); });
  }
  // The header variables but the update time, which a save sets.
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  const OdJulianDateTime updated = impl->m_header.m_TDUUPDATE;
  impl->m_header.m_TDUUPDATE = OdJulianDateTime();
  state[0] = filed([&](OdDwgStream* filer) { impl->writeDwgHeader(filer); });
  impl->m_header.m_TDUUPDATE = updated;
  return state;
}

std::string changes(const std::map<OdUInt64, Bytes>& before,
                    const std::map<OdUInt64, Bytes>& after) {
  std::ostringstream text;
  int shown = 0;
  for (const auto& [handle, bytes] : before) {
    const auto found = after.find(handle);
    if ((found == after.end() || found->second != bytes) && shown++ < 6)
      text << std::hex << handle << (found == after.end() ? " gone; " : " changed; ");
  }
  for (const auto& [handle, bytes] : after) {
    if (!before.count(handle) && shown++ < 6)
      text << std::hex << handle << " added; ";
  }
  return text.str();
}

// A new drawing with entities of kinds the older releases hold otherwise.
OdDbDatabasePtr drawingWithEntities(OdDbHostAppServices& host) {
  const OdDbDatabasePtr database = host.createDatabase(true);
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull(OdDb::kForWrite));
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(0, 0));
  polyline->addVertexAt(1, OdGePoint2d(10, 5), 0.5);
  polyline->setColorIndex(3);
  modelSpace->appendEntity(polyline);
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setEndPoint(OdGePoint3d(4, 4, 0));
  line->setLineWeight(OdDb::kLnWt050);
  modelSpace->appendEntity(line);
  return database;
}

// The first save makes the standard dictionaries a drawing makes when first asked for them (the
// style dictionaries of the header conversion); from then on each save leaves the drawing as it
// found it, the named-objects dictionary included.
TEST(DwgSaveRollBack, DrawingsSavedAsOlderReleasesStayUnchanged) {
  CorpusScope scope;
  const OdDbDatabasePtr database = drawingWithEntities(scope.host());
  database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1015);
  for (const OdDb::DwgVersion release : {OdDb::kAC1012, OdDb::kAC1014, OdDb::kAC1015,
                                         OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1027}) {
    SCOPED_TRACE(release);
    auto before = snapshot(database.get());
    database->writeDrawing(memoryStream({}), OdDb::kDwg, release);
    auto after = snapshot(database.get());
    EXPECT_EQ(changes(before, after), "");
    EXPECT_EQ(database->version(), OdDb::kCurrentVersion);
  }
}

// Extended data set on an entity before it joined the drawing names its application by name; a
// save that changes the data's string form keeps the entries readable.
TEST(DwgSaveRollBack, ExtendedDataSetOutsideTheDrawingStaysReadable) {
  CorpusScope scope;
  const OdDbDatabasePtr database = drawingWithEntities(scope.host());
  database->newRegApp(OdString(u"MY_APP"));
  const OdDbLinePtr line = OdDbLine::createObject();
  const OdResBufPtr chain = OdResBuf::newRbFromOdString(1001, OdString(u"MY_APP"));
  chain->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"kept")))
      ->setNext(OdResBuf::newRbInt16(1070, 7));
  line->setXData(chain.get());
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull(OdDb::kForWrite));
  const OdDbObjectId lineId = modelSpace->appendEntity(line);
  line->downgradeToRead();
  modelSpace->downgradeToRead();
  for (const OdDb::DwgVersion release : {OdDb::kAC1015, OdDb::kAC1027}) {
    SCOPED_TRACE(release);
    database->writeDrawing(memoryStream({}), OdDb::kDwg, release);
    const OdResBufPtr back = lineId.openObjectOrThrow()->getXData(OdString(u"MY_APP"));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->getString(), OdString(u"MY_APP"));
    ASSERT_FALSE(back->next().isNull());
    EXPECT_EQ(back->next()->getString(), OdString(u"kept"));
    ASSERT_FALSE(back->next()->next().isNull());
    EXPECT_EQ(back->next()->next()->getInt16(), 7);
  }
}

// A stream that fails once a number of bytes went through.
class FailingStream : public OdMemoryStreamImpl<OdMemoryStream> {
public:
  static OdSmartPtr<FailingStream> create(OdUInt64 limit) {
    OdSmartPtr<FailingStream> stream = OdRxObjectImpl<FailingStream>::createObject();
    stream->m_limit = limit;
    return stream;
  }
  void putBytes(const void* buffer, OdUInt32 count) override {
    if (tell() + count > m_limit)
      throw OdError(eFileWriteError);
    OdMemoryStreamImpl<OdMemoryStream>::putBytes(buffer, count);
  }
  void putByte(OdUInt8 value) override { putBytes(&value, 1); }

private:
  OdUInt64 m_limit = 0;
};

TEST(DwgSaveRollBack, FailedSaveLeavesTheDrawing) {
  CorpusScope scope;
  const OdDbDatabasePtr database = drawingWithEntities(scope.host());
  database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1015);
  auto before = snapshot(database.get());
  for (const OdDb::DwgVersion release :
       {OdDb::kAC1014, OdDb::kAC1018b, OdDb::kAC1021, OdDb::kAC1027}) {
    SCOPED_TRACE(release);
    EXPECT_EQ(errorCodeOf([&] {
                database->writeDrawing(FailingStream::create(3000), OdDb::kDwg, release);
              }),
              eFileWriteError);
  }
  auto after = snapshot(database.get());
  EXPECT_EQ(changes(before, after), "");
}

// A lightweight polyline becomes a 2D polyline for R13 and is a lightweight polyline again after
// the save, whatever the caller's undo state; the caller's undo and redo steps stay.
TEST(DwgSaveRollBack, UndoAndRedoStateStays) {
  CorpusScope scope;
  for (const bool suspended : {false, true}) {
    SCOPED_TRACE(suspended);
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    polyline->addVertexAt(0, OdGePoint2d(0, 0));
    polyline->addVertexAt(1, OdGePoint2d(10, 5));
    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull(OdDb::kForWrite));
    const OdDbObjectId id = modelSpace->appendEntity(polyline);
    polyline->downgradeToRead();
    modelSpace->downgradeToRead();

    // An edit undone: its redo step waits.
    database->startUndoRecord();
    database->setLTSCALE(3.0);
    database->undo();
    ASSERT_EQ(database->getLTSCALE(), 1.0);
    if (suspended)
      database->suspendUndoRecording(true);
    const bool hadUndo = database->hasUndo();

    database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1012);
    EXPECT_EQ(id.openObjectOrNull()->getRxClass(), OdDbPolyline::classDescriptor());
    EXPECT_EQ(database->hasUndo(), hadUndo);
    if (suspended)
      database->suspendUndoRecording(false);
    // The redo step is the edit's, not the save's.
    database->redo();
    EXPECT_EQ(database->getLTSCALE(), 3.0);
    EXPECT_EQ(id.openObjectOrNull()->getRxClass(), OdDbPolyline::classDescriptor());
  }
}

// R12 likewise: the lightweight polyline becomes a 2D polyline with vertices and a SEQEND, and
// is itself again afterwards.
TEST(DwgSaveRollBack, DrawingSavedAsR12StaysUnchanged) {
  CorpusScope scope;
  const OdDbDatabasePtr database = drawingWithEntities(scope.host());
  database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1015);
  for (int save = 0; save < 2; ++save) {
    auto before = snapshot(database.get());
    database->writeDrawing(memoryStream({}), OdDb::kDwg, OdDb::kAC1009);
    auto after = snapshot(database.get());
    EXPECT_EQ(changes(before, after), "");
  }
  EXPECT_EQ(errorCodeOf([&] {
              database->writeDrawing(FailingStream::create(3000), OdDb::kDwg, OdDb::kAC1009);
            }),
            eFileWriteError);
}

} // namespace
