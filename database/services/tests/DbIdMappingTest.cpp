#include "database/services/OdDbIdMappingImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/services/tests/DbEngineScope.h"

#include <gtest/gtest.h>

namespace {

OdDbDatabasePtr newDatabase() {
  return OdDbDatabasePtr(new OdDbDatabase, kOdRxObjAttach);
}

TEST(DbIdMapping, MappingRecordsPairsAndCollectsReferences) {
  const DbEngineScope engine;
  OdDbDatabasePtr source = newDatabase();
  OdDbDatabasePtr destination = newDatabase();
  const OdDbObjectId dictionaryId = source->addObject(OdDbDictionary::createObject());
  OdDbObjectId entryId;
  {
    OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
    dictionary->setTreatElementsAsHard(true);
    entryId = dictionary->setEntry(u"X", OdDbXrecord::createObject());
  }

  const OdDbIdMappingImplPtr map = OdDbIdMappingImpl::createObject(destination, source, 0);
  EXPECT_EQ(map->newDeepCloneFiler()->filerType(), OdDb::kDeepCloneFiler);
  EXPECT_EQ(map->newWblockCloneFiler()->filerType(), OdDb::kWblockCloneFiler);

  const OdDbObjectPtr clone = dictionaryId.openObjectOrThrow()->deepClone(*map);
  ASSERT_FALSE(clone.isNull());
  EXPECT_EQ(clone->database(), destination.get());
  EXPECT_TRUE(clone->ownerId().isNull());
  EXPECT_TRUE(clone->hasStateFlag2());

  OdDbIdPair pair(dictionaryId);
  ASSERT_TRUE(map->lookup(pair));
  EXPECT_EQ(pair.value(), clone->objectId());
  EXPECT_TRUE(pair.isCloned());
  EXPECT_TRUE(dictionaryId.stub()->hasFlag(0x1000000 | 0x2000000 | 0x4000000));
  EXPECT_EQ(dictionaryId.stub()->associatedStub(), clone->objectId().stub());

  // The owned entry waits for its own clone; nothing else is owned.
  EXPECT_EQ(map->pendingClones(), std::vector<OdDbObjectId>{entryId});
  OdDbIdPair unmapped(entryId);
  EXPECT_FALSE(map->lookup(unmapped));
}

} // namespace
