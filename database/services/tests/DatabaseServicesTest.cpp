// The database's small services (the orthographic origins, the external-reference block, the
// security parameters, the loaders' state queries, the variables of the variable dictionary), and
// the purge and hard-reference count walks
// from the header through ownership.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHeaderConversion.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryVar.h"
#include "database/core/host/OdCrypt.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "geometry/values/OdGePoint3d.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dbobject_test::DatabaseEngineScope;

// A database with two layers and three lines, all on the layer "used". Nothing refers to "unused"
// until a test adds a line to it.
struct PurgeFixture {
  PurgeFixture() : database(scope.host().createDatabase(true, 0)) {
    used = addLayer(u"used");
    unused = addLayer(u"unused");
    for (int i = 0; i < 3; ++i)
      lines.push_back(addLine(used));
  }
  OdDbObjectId addLayer(const char16_t* name) {
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(name));
    // The table takes the record and gives back its id. The local pointer then goes out of scope,
    // so the layer is closed before any purge or count looks at it.
    return oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
  }
  OdDbObjectId addLine(const OdDbObjectId& layer) {
    const OdDbLinePtr line = OdDbLine::createObject();
    // Defaults come first because they also set the layer; called after setLayerId they would
    // replace the one asked for.
    line->setDatabaseDefaults(database.get());
    line->setLayerId(layer);
    // The block is held by a temporary, so model space is closed again when the statement ends and
    // the next line can open it for write.
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(line.get());
    return line->objectId();
  }

  // Must stay ahead of the database: members are built in this order, and the constructor creates
  // the database through the scope's host.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
  OdDbObjectId used;
  OdDbObjectId unused;
  std::vector<OdDbObjectId> lines;
};

TEST(PurgeCountAudit, PurgeKeepsExactlyTheIdsNothingHardReferences) {
  PurgeFixture f;
  // An extension dictionary is owned hard by its object.
  OdDbObjectPtr line = f.lines[0].openObjectOrThrow(OdDb::kForWrite);
  line->createExtensionDictionary();
  const OdDbObjectId dictionary = line->extensionDictionary();
  // Released here because the line is open for write, and the walks below have to read it.
  line.release();

  OdArray<OdDbObjectId> ids;
  // The order matters further down, where counts[0] is read as the unused layer and counts[1] as
  // the used one.
  for (const OdDbObjectId& id :
       {f.unused, f.used, dictionary, f.lines[1], f.database->getLayerZeroId()})
    ids.append(id);
  // purge shortens the array it is given, removing the ids that are still needed. The copy leaves
  // the full list for counting.
  OdArray<OdDbObjectId> purged = ids;
  f.database->purge(purged);
  ASSERT_EQ(purged.length(), 1u);
  EXPECT_EQ(purged[0], f.unused);

  // Starts at zero because the count adds to what is already there. There must be one entry for
  // each id, in the same order.
  std::vector<OdInt32> counts(ids.length(), 0);
  f.database->countHardReferences(ids, counts.data());
  EXPECT_EQ(counts[0], 0);
  // Three lines name this layer, so the count is at least 3. It is a lower bound, leaving room for
  // other references in the default contents.
  EXPECT_GE(counts[1], 3);
  for (OdUInt32 i = 0; i < ids.length(); ++i) {
    // Ties the two walks together: an id survives the purge exactly when its hard-reference count
    // is zero.
    const bool kept = std::find(purged.begin(), purged.end(), ids[i]) != purged.end();
    EXPECT_EQ(counts[i] == 0, kept) << i;
  }
  // Counts are added to; the walk leaves no mark on the stubs.
  f.database->countHardReferences(ids, counts.data());
  // The second pass adds at least 3 to the 3 or more already counted.
  EXPECT_GE(counts[1], 6);
  for (const OdDbObjectId& id : ids)
    EXPECT_FALSE(id.stub()->hasFlag(OdDbStub::kWritten | OdDbStub::kHardPointerTarget));
}

TEST(PurgeCountAudit, CountingSkipsErasedIdsAndNeedsCounts) {
  PurgeFixture f;
  // Gives the layer "unused" exactly one reference, so the count that starts at 7 must end at 8.
  f.addLine(f.unused);
  OdArray<OdDbObjectId> ids;
  ids.append(f.unused);
  OdInt32 count = 7;
  // Without an array for the counts the call returns and raises nothing.
  f.database->countHardReferences(ids, nullptr);
  f.database->countHardReferences(ids, &count);
  EXPECT_EQ(count, 8);
  // The temporary closes the line at the end of the statement, so it is both erased and closed
  // when counted.
  f.lines[0].openObjectOrThrow(OdDb::kForWrite)->erase();
  ids[0] = f.lines[0];
  count = 0;
  f.database->countHardReferences(ids, &count);
  // A live line in model space has a nonzero count, as the previous test shows for lines[1]; once
  // erased it is passed over and stays at 0.
  EXPECT_EQ(count, 0);
  // Layers used only by erased entities are purgeable again.
  f.lines[1].openObjectOrThrow(OdDb::kForWrite)->erase();
  f.lines[2].openObjectOrThrow(OdDb::kForWrite)->erase();
  OdArray<OdDbObjectId> layers;
  layers.append(f.used);
  f.database->purge(layers);
  EXPECT_EQ(layers.length(), 1u);
}

TEST(DatabaseServices, OrthographicOriginsByViewKind) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // An ordinary database, not attached to another as an external reference, has no such block.
  EXPECT_TRUE(database->xrefBlockId().isNull());
  // Pairs each view number from 1 to 6 with its model and paper setters, held as member function
  // pointers so that one loop can call them all.
  const struct {
    OdInt32 view;
    void (OdDbDatabase::*setModel)(OdGePoint3d);
    void (OdDbDatabase::*setPaper)(OdGePoint3d);
  } views[] = {
      {1, &OdDbDatabase::setUCSORGTOP, &OdDbDatabase::setPUCSORGTOP},
      {2, &OdDbDatabase::setUCSORGBOTTOM, &OdDbDatabase::setPUCSORGBOTTOM},
      {3, &OdDbDatabase::setUCSORGFRONT, &OdDbDatabase::setPUCSORGFRONT},
      {4, &OdDbDatabase::setUCSORGBACK, &OdDbDatabase::setPUCSORGBACK},
      {5, &OdDbDatabase::setUCSORGLEFT, &OdDbDatabase::setPUCSORGLEFT},
      {6, &OdDbDatabase::setUCSORGRIGHT, &OdDbDatabase::setPUCSORGRIGHT},
  };
  // All twelve origins are set before the first is read, so two kinds sharing one field would be
  // noticed. The view number goes into x for the model and y for paper: view 3 stores (3, 0, 0)
  // and (0, 3, 0), which also tells the two spaces apart.
  for (const auto& v : views) {
    (database.get()->*v.setModel)(OdGePoint3d(v.view, 0, 0));
    (database.get()->*v.setPaper)(OdGePoint3d(0, v.view, 0));
  }
  for (const auto& v : views) {
    EXPECT_EQ(database->getUcsOriginForView(v.view), OdGePoint3d(v.view, 0, 0));
    EXPECT_EQ(database->getPaperUcsOriginForView(v.view), OdGePoint3d(0, v.view, 0));
  }
  // 0 and 7 lie just outside the accepted range of 1 to 6, and -1 covers negative numbers.
  for (const OdInt32 bad : {0, 7, -1}) {
    EXPECT_EQ(odTestCodeOf([&] { database->getUcsOriginForView(bad); }), eInvalidInput);
    EXPECT_EQ(odTestCodeOf([&] { database->getPaperUcsOriginForView(bad); }), eInvalidInput);
  }
}

// The record is copied in and out whole; it counts as protection only with both flags and a
// password.
TEST(DatabaseServices, SecurityParamsCopyAndProtection) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  OdDbSecurityParams out;
  // The result tells whether the drawing is protected, not whether the output was filled. Here it
  // is false, yet the defaults can be read from the structure.
  EXPECT_FALSE(database->securityParams(out));
  EXPECT_EQ(out.m_flags, 0u);
  EXPECT_EQ(out.m_algorithmId, OdDbSecurityParams::kRc4AlgorithmId);

  const struct {
    OdUInt32 flags;
    const char16_t* password;
    bool protectedDrawing;
  } cases[] = {{1, u"secret", true}, {1, u"", false}, {0, u"secret", false}};
  for (const auto& c : cases) {
    OdDbSecurityParams in;
    in.m_flags = c.flags;
    in.m_password = OdString(c.password);
    in.m_providerType = 13;
    in.m_providerName = OdString(u"provider");
    in.m_keyLength = 128;
    // Filling the entry at index 4 checks that the array of texts is copied beyond its first
    // element.
    in.m_texts[4] = OdString(u"last");
    database->setSecurityParams(in);
    // A new structure for each case, so the values compared can only have come from the database.
    // They must match even when the call returns false.
    OdDbSecurityParams back;
    EXPECT_EQ(database->securityParams(back), c.protectedDrawing) << c.flags;
    EXPECT_EQ(back.m_flags, c.flags);
    EXPECT_EQ(back.m_password, in.m_password);
    EXPECT_EQ(back.m_providerType, 13u);
    EXPECT_EQ(back.m_providerName, OdString(u"provider"));
    EXPECT_EQ(back.m_keyLength, 128u);
    EXPECT_EQ(back.m_texts[4], OdString(u"last"));
  }
}

// Bit 4 of the state word is the loaders' preview step; a database built in memory keeps no
// loader for deferred reads.
TEST(DatabaseServices, StateBit4AndDeferredLoading) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database.get());
  EXPECT_EQ(OdUInt32(OdDbDatabaseImpl::kReadPreview), 1u << 4);
  // The flag is set by hand through the implementation, standing in for a loader, and is cleared
  // again so that the database ends in its usual state.
  impl->setFlags(OdDbDatabaseImpl::kReadPreview, true);
  EXPECT_TRUE(database->stateBit4());
  impl->setFlags(OdDbDatabaseImpl::kReadPreview, false);
  EXPECT_FALSE(database->stateBit4());
  EXPECT_FALSE(database->isLoadingDeferred());
  // Nor is a database write-block cloned as an object.
  const OdDbDatabasePtr destination = scope.host().createDatabase(true, 0);
  const OdSmartPtr<OdDbIdMapping> mapping = OdDbIdMapping::createObject();
  mapping->setDestinationDatabase(destination.get());
  // The context asks for a write-block copy and the destination is set, yet the database still
  // returns null when asked to clone itself as an object.
  mapping->setCloneContext(OdDb::kDcWriteBlock);
  EXPECT_TRUE(database->wblockClone(*mapping).isNull());
}

// Reading a missing variable makes nothing; opening it for write makes the variable dictionary
// and the variable, which later reads find.
TEST(DatabaseServices, DictionaryVariablesByOpenMode) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true, 0);
  // Opens the named objects dictionary anew at each call and closes it on return, so it reports
  // the current state and does not stand in the way of a later write.
  const auto hasVariables = [&] {
    return OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrThrow())
        ->hasEntryNamed(OdString(u"AcDbVariableDictionary"));
  };
  const OdString name(u"TESTVARIABLE");
  EXPECT_TRUE(oddbGetDictionaryVar(database.get(), name, OdDb::kForRead).isNull());
  OdDbObjectId variableId;
  {
    // The inner scope closes the variable after writing. The read below then opens it afresh and
    // can be checked for not being write enabled.
    const OdDbDictionaryVarPtr made = oddbGetDictionaryVar(database.get(), name, OdDb::kForWrite);
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made->isWriteEnabled());
    made->setValue(OdString(u"7"));
    variableId = made->objectId();
  }
  EXPECT_TRUE(hasVariables());
  const OdDbDictionaryVarPtr read = oddbGetDictionaryVar(database.get(), name, OdDb::kForRead);
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->objectId(), variableId);
  EXPECT_FALSE(read->isWriteEnabled());
  EXPECT_EQ(read->value(), OdString(u"7"));
  // The variable dictionary exists by now, so this covers a missing name inside it, where the
  // first read had no entry to find at all.
  EXPECT_TRUE(oddbGetDictionaryVar(database.get(), OdString(u"OTHER"), OdDb::kForRead).isNull());
  // A read in another database adds nothing to its named objects.
  const OdDbDatabasePtr empty = scope.host().createDatabase(true, 0);
  const OdDbDictionaryPtr named =
      OdDbDictionary::cast(empty->getNamedObjectsDictionaryId().openObjectOrThrow());
  // The number of entries is taken before the read and compared after it, so an entry made under
  // any name would be noticed.
  const OdUInt32 entries = named->numEntries();
  EXPECT_TRUE(oddbGetDictionaryVar(empty.get(), name, OdDb::kForRead).isNull());
  EXPECT_EQ(named->numEntries(), entries);
}

} // namespace
