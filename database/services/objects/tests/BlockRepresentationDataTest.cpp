// The bookkeeping objects of dynamic blocks: representation data and the purge preventer.

#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dbobject_test;
using Kind = OdTestFilerValueKind;

// Each test gets a running engine and one fresh database. The helpers supply what both tested
// classes need: a block record whose extension dictionary can own them, and the size of the part
// the object base files before theirs.
class BlockRepresentationData : public ::testing::Test {
protected:
  // The database comes from the host of scope, so this initialiser relies on scope being declared
  // before database.
  BlockRepresentationData() : database(scope.host().createDatabase(true, 0)) {}

  // A new block record's extension dictionary, open for write, and the record's id.
  OdDbDictionaryPtr blockDictionary(OdDbObjectId& blockId) {
    // The record joins the block table before its extension dictionary is made, so the dictionary
    // is created in the database and has an id that can be opened.
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"DYN");
    blockId = OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite))
                  ->add(block.get());
    block->createExtensionDictionary();
    return OdDbDictionary::cast(block->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
  }
  // The number of values the object base writes for the object.
  std::size_t baseKinds(const OdDbObjectPtr& object, OdDb::FilerType type) {
    // The qualified call below bypasses the virtual override, so only the base part is filed. The
    // count serves as an offset into a full record, so it holds only for the same object, filer
    // type and version.
    const auto filer = OdTestDwgFiler::create(type, OdDb::kAC1018, database.get());
    object->OdDbObject::writeDwgFields(filer.get());
    return filer->kinds().size();
  }

  // Members are destroyed in reverse order: the database is let go first and the engine stops
  // last.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST_F(BlockRepresentationData, RegistrationAndDefaults) {
  struct Case {
    OdRxClass* descriptor;
    const OdChar *name, *dxfName;
    OdInt32 maintenance;
  };
  const Case cases[] = {
      {OdDbBlockRepresentationData::classDescriptor(), u"AcDbBlockRepresentationData",
       u"ACDB_BLOCKREPRESENTATION_DATA", 58},
      {OdDbDynamicBlockPurgePreventer::classDescriptor(), u"AcDbDynamicBlockPurgePreventer",
       u"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION", 61},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.descriptor, nullptr);
    EXPECT_EQ(c.descriptor->name(), OdString(c.name));
    EXPECT_EQ(c.descriptor->dxfClassName(), OdString(c.dxfName));
    // Starts at 0, which neither class expects, so a classVersion that left the argument alone
    // would fail the check below.
    OdInt32 maintenance = 0;
    EXPECT_EQ(c.descriptor->classVersion(&maintenance), 25);
    EXPECT_EQ(maintenance, c.maintenance);
    EXPECT_EQ(c.descriptor->proxyFlags(), 1153u);
  }

  const OdDbBlockRepresentationDataPtr data = OdDbBlockRepresentationData::createObject();
  database->addObject(data.get());
  EXPECT_EQ(data->version(), 1);
  EXPECT_TRUE(data->blockId().isNull());
  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, database.get());
  data->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // Guards the end() - 3 below, which needs at least three codes.
  ASSERT_GE(codes.size(), 3u);
  // Only the tail is compared because the object base writes its groups first. Group 340 is
  // present although the block id is still null.
  EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 70, 340}));
}

TEST_F(BlockRepresentationData, DwgFormsAndThePurgeFiler) {
  OdDbObjectId blockId;
  const OdDbDictionaryPtr dictionary = blockDictionary(blockId);
  const OdDbBlockRepresentationDataPtr data = OdDbBlockRepresentationData::createObject();
  dictionary->setEntry(u"AcDbRepData", data.get());
  data->setBlockId(blockId);
  const OdDbDynamicBlockPurgePreventerPtr preventer =
      OdDbDynamicBlockPurgePreventer::createObject();
  dictionary->setEntry(u"AcDbDynamicBlockPurgePreventer", preventer.get());
  preventer->setBlockId(blockId);

  // Two filer types by two objects give four cases, and just one of them, the preventer with the
  // purge filer, is expected to add nothing.
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kPurgeFiler}) {
    for (const OdDbBlockRepresentationDataPtr& object :
         {data, OdDbBlockRepresentationDataPtr(preventer)}) {
      // Measured anew for every case, since what the base writes may depend on the object and on
      // the filer type.
      const std::size_t base = baseKinds(object, type);
      const auto filer = OdTestDwgFiler::create(type, OdDb::kAC1018, database.get());
      object->writeDwgFields(filer.get());
      const std::vector<Kind> all = filer->kinds();
      const std::vector<Kind> own(all.begin() + static_cast<std::ptrdiff_t>(base), all.end());
      // With the purge filer the preventer keeps back its hard pointer, so that filer never sees a
      // reference from the preventer to its block. The plain representation data files its pointer
      // in both cases.
      const bool silent = type == OdDb::kPurgeFiler && object == preventer;
      const std::vector<Kind> expected =
          silent ? std::vector<Kind>() : std::vector<Kind>{Kind::Int16, Kind::HardPointerId};
      EXPECT_EQ(own, expected) << int(type);
    }
  }
}

TEST_F(BlockRepresentationData, PurgePreventerTakesItsBlockFromItsOwner) {
  OdDbObjectId blockId;
  const OdDbDictionaryPtr dictionary = blockDictionary(blockId);
  const OdDbDynamicBlockPurgePreventerPtr preventer =
      OdDbDynamicBlockPurgePreventer::createObject();
  // The entry makes the dictionary the owner of the preventer, and the dictionary in turn belongs
  // to the block record. The read below depends on this chain.
  dictionary->setEntry(u"AcDbDynamicBlockPurgePreventer", preventer.get());

  const auto dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, database.get());
  preventer->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // Unlike the representation data, the preventer writes no 340 group, so its DXF form does not
  // name the block.
  EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()), (std::vector<int>{100, 70}));
  dxf->rewind();
  EXPECT_EQ(preventer->readDxfFields(dxf.get()), eOk);
  // No setBlockId was called and the file holds no id, so the value can only have come from the
  // owners.
  EXPECT_EQ(preventer->blockId(), blockId);

  // Without the marker the record is out of sequence, for both classes.
  const auto bare = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, database.get());
  // Files the base groups alone, so a reader gets through the base part and then finds no subclass
  // marker.
  preventer->OdDbObject::writeDxfFields(bare.get());
  bare->rewind();
  EXPECT_EQ(preventer->readDxfFields(bare.get()), eBadDxfSequence);
  // The failed read above has moved the filer on, so it goes back to the start for the second
  // class.
  bare->rewind();
  const OdDbBlockRepresentationDataPtr data = OdDbBlockRepresentationData::createObject();
  database->addObject(data.get());
  EXPECT_EQ(data->readDxfFields(bare.get()), eBadDxfSequence);
}

} // namespace
