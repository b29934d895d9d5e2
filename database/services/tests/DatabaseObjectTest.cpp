/*
 * Drives a database through its public calls and checks the outcome both there and in its
 * implementation object: handles and added classes, undo and redo, records built by hand, and
 * dimension variables. Every test opens a DatabaseEngineScope before it makes a database or
 * object, so the engine is still up when those are released. The undo tests share one order:
 * startUndoRecord, then the change, then undo, and in several of them redo. Where a reader is
 * under test, a filer or a chain of result buffers is filled field by field in the order that
 * reader expects, then handed over.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseUndo.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimensionInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdResBuf.h"
#include "database/services/OdDbIdMappingImpl.h"
#include "database/services/OdDbSmallObjects.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobject_test;

// A database object of a class of its own, registered for the test.
class Custom : public OdDbObject {
  OD_RX_DECLARE_CLASS(Custom);

public:
  // The base class is given a plain OdDbObjectImpl, so Custom differs from a bare database object
  // only by its registered class.
  Custom() : OdDbObject(new OdDbObjectImpl) {}
};

OD_RX_DEFINE_CLASS(Custom, OdDbObject, nullptr)

// The registered class of Custom for the life of a scope.
struct CustomClassScope {
  // Registration and removal are tied to the scope. Declare it after the engine scope and before
  // any database or Custom object, so that those are gone before the class is unregistered.
  CustomClassScope() { Custom::rxInit(); }
  ~CustomClassScope() { Custom::rxUninit(); }
};

OdSmartPtr<Custom> newCustom() {
  // Attaching takes over the reference that new already holds. Adding a second one here would keep
  // the object alive after the last smart pointer is gone.
  return OdSmartPtr<Custom>(new Custom, kOdRxObjAttach);
}

OdRxDictionary* classesOf(OdDbDatabase* database) {
  // The pointer is borrowed: the implementation's smart pointer keeps the dictionary, so use the
  // result only while the database lives.
  return OdDbDatabaseImpl::getImpl(database)->m_pClassesDictionary.get();
}

TEST(DatabaseObject, HandlesAndAddedObjects) {
  DatabaseEngineScope scope;
  const CustomClassScope custom;
  const OdDbDatabasePtr database = scope.newDatabase();
  // A null handle gives a null id when only looked up, but is refused as invalid input when the
  // second argument asks for a stub to be made.
  EXPECT_TRUE(database->getObjectIdByHandle(OdDbHandle()).isNull());
  EXPECT_EQ(odTestCodeOf([&] { database->getObjectIdByHandle(OdDbHandle(), true); }),
            eInvalidInput);
  const OdUInt32 stubs = database->stubCount();
  // An unknown handle gets a stub although no object exists for it. This adds one stub and moves
  // the seed past the handle: asking for 0x500 leaves the seed at 0x501.
  const OdDbObjectId far = database->getObjectIdByHandle(OdDbHandle(0x500), true);
  EXPECT_FALSE(far.isNull());
  EXPECT_EQ(database->stubCount(), stubs + 1);
  EXPECT_EQ(OdUInt64(database->handseed()), 0x501u);

  const OdSmartPtr<Custom> object = newCustom();
  // The new object takes the seed's handle, 0x501, and does not fill the gap below 0x500.
  const OdDbObjectId id = database->addObject(object.get());
  EXPECT_EQ(OdUInt64(id.getHandle()), 0x501u);
  EXPECT_TRUE(object->isNewObject());
  // Its class goes into the database's classes; built-in classes do not.
  EXPECT_FALSE(classesOf(database)->getByKey(OdString(u"Custom")).isNull());
  database->addObject(OdDbDictionary::createObject().get());
  EXPECT_TRUE(classesOf(database)->getByKey(OdString(u"AcDbDictionary")).isNull());

  // Adding it again changes nothing and records nothing.
  database->startUndoRecord();
  OdDbUndoFiler* undo = OdDbDatabaseImpl::getImpl(database)->m_pUndoFiler.get();
  // Counted after startUndoRecord, so that anything starting a record may write is not mistaken
  // for a record of the second addObject.
  const OdUInt32 records = undo->pendingRecordCount();
  EXPECT_EQ(database->addObject(object.get()), id);
  EXPECT_EQ(undo->pendingRecordCount(), records);
}

// A proxy-like object: its implementation stands for another class.
class StandInImpl : public OdDbObjectImpl {
public:
  bool isProxy() const override { return true; }
  OdRxClass* proxyOriginalClass() const override { return m_pOriginal; }
  // Null stands for a proxy whose original class is not known, the case that must be refused.
  OdRxClass* m_pOriginal = nullptr;
};

class StandIn : public OdDbObject {
public:
  explicit StandIn(OdRxClass* original) : OdDbObject(new StandInImpl) {
    // The cast holds because the base constructor has just been given a StandInImpl. Keep the two
    // together if the implementation class changes.
    static_cast<StandInImpl*>(m_pImpl)->m_pOriginal = original;
  }
};

TEST(DatabaseObject, ProxyRecordsTheClassItStandsFor) {
  DatabaseEngineScope scope;
  const CustomClassScope custom;
  const OdDbDatabasePtr database = scope.newDatabase();
  const OdSmartPtr<StandIn> proxy(new StandIn(Custom::classDescriptor()), kOdRxObjAttach);
  // The entry appears under the name Custom although no Custom object is ever added: the class
  // comes from proxyOriginalClass, not from the StandIn object itself.
  database->addObject(proxy.get());
  EXPECT_FALSE(classesOf(database)->getByKey(OdString(u"Custom")).isNull());
  const OdSmartPtr<StandIn> orphan(new StandIn(nullptr), kOdRxObjAttach);
  // The recording step is called directly here, and with no original class to record it raises
  // eNoClassId.
  EXPECT_EQ(odTestCodeOf([&] { oddbRecordObjectClass(database, orphan.get()); }), eNoClassId);
}

TEST(DatabaseObject, AdditionIsUndone) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  database->startUndoRecord();
  const OdDbObjectId id = database->addObject(OdDbDictionary::createObject().get());
  database->undo();
  // Undoing an addition erases the object but leaves its id usable, which is why redo can bring
  // the same id back below.
  EXPECT_TRUE(id.isErased());
  database->redo();
  EXPECT_FALSE(id.isErased());
}

TEST(DatabaseObject, VersionChangeIsUndone) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  database->startUndoRecord();
  database->setVersion(OdDb::kAC1015, 3);
  OdDb::MaintReleaseVer maintRelease = 0;
  EXPECT_EQ(database->version(&maintRelease), OdDb::kAC1015);
  EXPECT_EQ(maintRelease, 3);
  database->undo();
  // A new database starts at kAC1027 with maintenance release 8. Both numbers must return
  // together, since setVersion replaced both.
  EXPECT_EQ(database->version(&maintRelease), OdDb::kAC1027);
  EXPECT_EQ(maintRelease, 8);
  database->redo();
  EXPECT_EQ(database->version(&maintRelease), OdDb::kAC1015);

  // Nothing is recorded while undo is suspended.
  database->startUndoRecord();
  OdDbUndoFiler* undo = OdDbDatabaseImpl::getImpl(database)->m_pUndoFiler.get();
  const OdUInt32 records = undo->pendingRecordCount();
  // Suspension encloses just the setVersion call. The count is taken after startUndoRecord and
  // compared once recording is on again, so a difference could come only from that call.
  database->suspendUndoRecording(true);
  database->setVersion(OdDb::kAC1018, 0);
  database->suspendUndoRecording(false);
  EXPECT_EQ(undo->pendingRecordCount(), records);
}

TEST(DatabaseObject, LongTransactionIdIsUndone) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  // Added before startUndoRecord, so undo takes back the setting alone and not the object it
  // points to. A plain dictionary is enough, as only its id is stored.
  const OdDbObjectId transaction = database->addObject(OdDbDictionary::createObject().get());
  database->startUndoRecord();
  database->setLongTransactionId(transaction);
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(database)->m_currentLongTransactionId, transaction);
  database->undo();
  EXPECT_TRUE(OdDbDatabaseImpl::getImpl(database)->m_currentLongTransactionId.isNull());
}

TEST(DatabaseObject, DimensionVariablesRecordedByGroupCodeAreRestored) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  database->startUndoRecord();
  // The record holds the values to restore: DIMALTD 3 and DIMPOST "mm".
  const OdResBufPtr chain = OdResBuf::newRbInt16(1070, 171);
  chain->setNext(OdResBuf::newRbInt16(1070, 3))
      ->setNext(OdResBuf::newRbInt16(1070, 3))
      ->setNext(OdResBuf::newRbFromOdString(1000, u"mm"))
      ->setNext(OdResBuf::newRbInt16(1070, 0));
  oddbRecordDimVarsUndo(database, chain);
  // These values are set after the record is made. The record carries its own values and does not
  // read them from the database, so undo must give 3 and "mm", and redo must return to 7 and "in".
  impl->m_DIMALTD = 7;
  impl->setDimpost(OdString(u"in"));
  database->undo();
  EXPECT_EQ(impl->m_DIMALTD, 3);
  EXPECT_EQ(impl->dimpost(), OdString(u"mm"));
  // The replay recorded what it replaced.
  database->redo();
  EXPECT_EQ(impl->m_DIMALTD, 7);
  EXPECT_EQ(impl->dimpost(), OdString(u"in"));
}

TEST(DatabaseObject, IdMappingReadBackFromAnUndoRecord) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr source = scope.newDatabase();
  const OdDbDatabasePtr destination = scope.newDatabase();
  const OdDbObjectId key = source->addObject(OdDbDictionary::createObject().get());
  const OdDbObjectId value = destination->addObject(OdDbDictionary::createObject().get());
  const OdDbObjectId block = destination->addObject(OdDbDictionary::createObject().get());

  const OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kUndoFiler);
  // The order is the reader's: destination, clone context 3, duplicate policy 2, source,
  // external-reference block, then key, value and flags for each pair. Objects are written as
  // memory addresses, so such a record has meaning only while both databases are alive in this
  // process.
  filer->writeAddress(destination.get());
  filer->writeInt32(3);
  filer->writeInt32(2);
  filer->writeAddress(source.get());
  filer->writeHardPointerId(block);
  filer->writeAddress(key.stub());
  filer->writeAddress(value.stub());
  // One word carries the state of the pair and a flag for the key's stub. After reading, the pair
  // is cloned but neither owner-translated nor primary, and 0x100 is set on the key's stub.
  filer->writeInt32(static_cast<OdInt32>(0x1000000 | 0x8000000 | 0x100));
  // A null key ends the list of pairs.
  filer->writeAddress(nullptr);
  filer->rewind();

  const OdSmartPtr<OdDbIdMapping> mapping = oddbReadIdMappingForUndo(filer);
  EXPECT_EQ(mapping->destinationDatabase(), destination.get());
  EXPECT_EQ(mapping->sourceDatabase(), source.get());
  EXPECT_EQ(mapping->cloneContext(), 3);
  EXPECT_EQ(mapping->duplicateRecordPolicy(), 2);
  EXPECT_EQ(mapping->xrefBlockId(), block);
  // Only the key is filled in; a successful lookup supplies the value and the flags.
  OdDbIdPair pair(key);
  ASSERT_TRUE(mapping->lookup(pair));
  EXPECT_EQ(pair.value(), value);
  EXPECT_TRUE(pair.isCloned());
  EXPECT_FALSE(pair.isOwnerXlated());
  EXPECT_FALSE(pair.isPrimary());
  EXPECT_TRUE(key.stub()->hasFlag(0x100));
  // The read set this flag on a stub that belongs to the source database, so it is taken off again
  // before that database is released.
  key.stub()->clearFlags(0x100);
}

TEST(DatabaseObject, FontTableMadeOnce) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  OdDbObjectId tableId;
  {
    // The inner scope lets go of the table before the second call, which must then find the
    // existing one by itself. Equal ids show that no second table was made.
    const OdDbFontTablePtr table = oddbOpenFontTable(database);
    ASSERT_FALSE(table.isNull());
    tableId = table->objectId();
  }
  const OdDbFontTablePtr again = oddbOpenFontTable(database);
  EXPECT_EQ(again->objectId(), tableId);
  EXPECT_TRUE(again->isWriteEnabled());
}

TEST(DatabaseObject, DimensionVariablesCopiedToAStyle) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  Drawing drawing(database);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // The 2.5 expected for DIMTXT comes from these defaults, while DIMMZS is set by hand, so one
  // number and one string are followed into the style.
  impl->setDefaults(1);
  impl->setDimmzs(OdString(u"cm"));
  const OdDbObjectId styleId =
      drawing.record<OdDbDimStyleTableRecord>(database->getDimStyleTableId(), u"ISO");
  {
    // The style must be released at the end of this block, since it is opened for write right
    // after it.
    const OdDbObjectPtr readOnly = styleId.openObjectOrThrow(OdDb::kForRead);
    EXPECT_EQ(odTestCodeOf([&] {
                database->copyDimVarsToStyle(static_cast<OdDbDimStyleTableRecord*>(readOnly.get()));
              }),
              eNotOpenedForWrite);
  }
  const OdDbObjectPtr style = styleId.openObjectOrThrow(OdDb::kForWrite);
  auto* record = static_cast<OdDbDimStyleTableRecord*>(style.get());
  database->copyDimVarsToStyle(record);
  const OdDimensionInfo& copied =
      static_cast<OdDbDimStyleTableRecordImpl*>(OdDbObjectImpl::getImpl(record))->m_dimInfo;
  EXPECT_EQ(copied.m_DIMTXT, 2.5);
  EXPECT_EQ(copied.dimmzs(), OdString(u"cm"));
  // Copying replaces the dimension values and leaves the record's own name alone.
  EXPECT_EQ(record->getName(), OdString(u"ISO"));
}

TEST(DatabaseObject, LegacyDimensionValues) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.newDatabase();
  // The one old value is spread over two newer variables and must be rebuilt from them: DIMFIT 4
  // becomes DIMATFIT 3 with DIMTMOVE 1, and DIMUNIT 7 becomes DIMLUNIT 5 with DIMFRAC 2.
  database->setDIMFIT(4);
  EXPECT_EQ(database->getDIMATFIT(), 3);
  EXPECT_EQ(database->getDIMTMOVE(), 1);
  EXPECT_EQ(database->getDIMFIT(), 4);
  database->setDIMUNIT(7);
  EXPECT_EQ(database->getDIMLUNIT(), 5);
  EXPECT_EQ(database->getDIMFRAC(), 2);
  EXPECT_EQ(database->getDIMUNIT(), 7);
}

} // namespace

// A VBA project record whose byte count is negative (a damaged file) is refused as invalid input.
TEST(DatabaseObject, AVbaProjectWithANegativeByteCountIsRefused) {
  DatabaseEngineScope scope;
  const OdDbVbaProjectPtr project = OdDbVbaProject::createObject();
  const OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1015);
  // The qualified call writes the base object's fields alone, so the -5 that follows lies exactly
  // where the project's reader looks for its byte count.
  project->OdDbObject::writeDwgFields(filer);
  filer->writeInt32(-5);
  filer->rewind();
  // The reader reports the bad count through its return value, so no exception is expected here.
  EXPECT_EQ(OdDbVbaProject::createObject()->readDwgFields(filer), eInvalidInput);
}
