// The value operations that reach a database: ids of handle codes, the id array writer with
// erased ids, the object named by the colour-index check, and the file dependency list with the
// dependent file names that register in it.

#include "database/core/dbimpl/tests/DbImplTestSupport.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbDependentFileName.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "database/core/values/OdResBuf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using dbimpl_test::DbImplScope;
using Kind = OdTestFilerValueKind;

// Brackets a test with OdResBuf::rxInit and rxUninit. The base scope is constructed before this
// constructor runs and destroyed after this destructor, so both calls are made while the base
// scope is in force.
class ResBufDatabaseScope : public DbImplScope {
public:
  ResBufDatabaseScope() { OdResBuf::rxInit(); }
  ~ResBufDatabaseScope() { OdResBuf::rxUninit(); }
};

TEST(ResBuf, GetObjectIdLooksUpTheHandleInTheDatabase) {
  const ResBufDatabaseScope scope;
  OdDbDatabasePtr database = DbImplScope::newDatabase();
  const OdDbObjectId id = dbimpl_test::addStateObject(database.get(), 1);

  // Code 330 keeps the id as a handle, so getObjectId has to look that handle up in the database
  // it is given.
  OdResBufPtr pointer = OdResBuf::newRbObjectId(330, id);
  EXPECT_EQ(pointer->getHandle(), id.getHandle());
  EXPECT_EQ(pointer->getObjectId(database.get()), id);

  // Code 1005 keeps the same handle as hexadecimal text, which getObjectId turns back into a
  // handle before the lookup.
  OdResBufPtr text = OdResBuf::newRbObjectId(1005, id);
  EXPECT_EQ(text->getString(), id.getHandle().toHexString());
  EXPECT_EQ(text->getObjectId(database.get()), id);

  // A handle that no object has gives a null id, not an error. A null database is an error,
  // because a handle alone cannot be resolved.
  OdResBufPtr unknown = OdResBuf::newRb(330);
  unknown->setHandle(OdDbHandle(0xFFFF0));
  EXPECT_TRUE(unknown->getObjectId(database.get()).isNull());
  EXPECT_EQ(odTestCodeOf([&] { unknown->getObjectId(nullptr); }), eNoDatabase);

  // A buffer of code -1 answers with a null database, so its id comes from the buffer itself and
  // no lookup takes place.
  OdResBufPtr stored = OdResBuf::newRbObjectId(-1, id);
  EXPECT_EQ(stored->getObjectId(nullptr), id);
}

TEST(FilerUtils, WriteIdArraySkipsErasedIdsOnlyForFiles) {
  const DbImplScope scope;
  OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdDbObjectIdArray ids;
  ids.append(dbimpl_test::addStateObject(database.get(), 1));
  ids.append(dbimpl_test::addStateObject(database.get(), 2));
  ids.append(dbimpl_test::addStateObject(database.get(), 3));
  // The erased id is the middle one, so skipping it shows as ids[2] standing directly after ids[0]
  // and cannot be mistaken for a list cut short at its end.
  ids[1].openObjectOrThrow(OdDb::kForWrite)->erase();
  ASSERT_TRUE(ids[1].isErased());

  OdTestDwgFilerPtr file = OdTestDwgFiler::create(OdDb::kFileFiler);
  oddbWriteIdArray(file.get(), ids);
  // For a file the count comes after the ids and covers only those written: two soft pointers,
  // then 2.
  ASSERT_EQ(file->kinds(),
            (std::vector<Kind>{Kind::SoftPointerId, Kind::SoftPointerId, Kind::Int32}));
  EXPECT_EQ(file->values()[0].id, ids[0]);
  EXPECT_EQ(file->values()[1].id, ids[2]);
  EXPECT_EQ(file->values()[2].integer, 2);

  OdTestDwgFilerPtr undo = OdTestDwgFiler::create(OdDb::kUndoFiler);
  oddbWriteIdArray(undo.get(), ids);
  // For undo the count comes first and includes the erased id: 3, then all three ids in their
  // array order.
  ASSERT_EQ(undo->kinds(), (std::vector<Kind>{Kind::Int32, Kind::SoftPointerId, Kind::SoftPointerId,
                                              Kind::SoftPointerId}));
  EXPECT_EQ(undo->values()[0].integer, 3);
  EXPECT_EQ(undo->values()[2].id, ids[1]);
}

TEST(CmColor, CheckNamesTheObjectBeingRead) {
  const DbImplScope scope;
  OdDbDatabasePtr database = DbImplScope::newDatabase();
  const OdDbObjectId id = dbimpl_test::addStateObject(database.get(), 1);
  // Both checks below have to build this same name, one from the open object and one from the id
  // held by the controller.
  const OdString expectedName =
      OdString(u"StateObject(") + id.getHandle().toHexString() + OdString(u")");

  OdTestAuditInfo audit;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  // The filer is given no audit info directly; the check reaches it through the filer's
  // controller, so both links have to be set before the first check.
  controller->setAuditInfo(&audit);
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  filer->setController(controller.get());

  OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
  OdInt16 index = -5;
  oddbCheckColorIndex(index, filer.get(), object.get());
  EXPECT_EQ(index, 256);
  // Closes the object before the second check, which gets only the id and has to find the name
  // from that.
  object.release();

  // Without an object, a DXF loader's current object is named.
  controller->setDxfLoaderObjectId(id);
  OdInt16 loaded = 999;
  oddbCheckColorIndex(loaded, filer.get(), nullptr);
  EXPECT_EQ(loaded, 256);

  // Each rejected index leaves one entry, in call order. The texts keep the rejected values -5 and
  // 999, although the variables themselves already hold 256.
  ASSERT_EQ(audit.m_errors.size(), 2u);
  EXPECT_EQ(audit.m_errors[0].name, expectedName);
  EXPECT_EQ(audit.m_errors[0].value, OdString(u"Color index -5"));
  EXPECT_EQ(audit.m_errors[1].name, expectedName);
  EXPECT_EQ(audit.m_errors[1].value, OdString(u"Color index 999"));
}

// Host services that keep the warnings handed to them.
class WarningHost : public OdDbHostAppServices {
public:
  using OdDbHostAppServices::warning;
  // Overriding one overload would hide the others of the base class; the using declaration above
  // keeps them callable. The first argument is ignored, so only the text is kept.
  void warning(const char*, const OdString& text) override { m_warnings.push_back(text); }
  std::vector<OdString> m_warnings;
};

TEST(CmColor, CheckWithoutAuditInfoWarnsTheHost) {
  const DbImplScope scope;
  OdDbDatabasePtr database = DbImplScope::newDatabase();
  OdStaticRxObject<WarningHost> host;
  OdDbDatabaseImpl::getImpl(database.get())->m_pAppServices = &host;
  const OdDbObjectId id = dbimpl_test::addStateObject(database.get(), 1);

  // This filer has a database but is given no controller with audit info, so the message goes to
  // the host services set on the database.
  OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1014, database.get());
  OdInt16 index = 300;
  oddbCheckColorIndex(index, filer.get(), nullptr);
  EXPECT_EQ(index, 256);

  OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
  OdInt16 second = 258;
  oddbCheckColorIndex(second, filer.get(), object.get());
  object.release();

  ASSERT_EQ(host.m_warnings.size(), 2u);
  // Without an object the text is the bare message; with one, the object's name and a colon come
  // in front of it.
  EXPECT_EQ(host.m_warnings[0], OdString(u"Color index 300"));
  EXPECT_EQ(host.m_warnings[1], OdString(u"StateObject(") + id.getHandle().toHexString() +
                                    OdString(u"): Color index 258"));
  // The host is a local declared after the database and so is destroyed before it. Clearing the
  // pointer keeps the database from holding the address of a dead host while it is being destroyed
  // itself.
  OdDbDatabaseImpl::getImpl(database.get())->m_pAppServices = nullptr;
}

// Registrations are counted per feature and name (letter case ignored); the last release drops
// the entry, whose key gives its index back. No file is searched for yet, so lookups that would
// search one, the count and the walks see no entry, and the entry stays.
TEST(FileDependencyManager, CountsRegistrationsByKey) {
  const DbImplScope scope;
  OdDbDatabasePtr database = DbImplScope::newDatabase();
  EXPECT_EQ(odTestCodeOf([] { oddbGetFileDependencyManager(nullptr); }), eNullObjectPointer);
  const OdFileDependencyManagerPtr manager = oddbGetFileDependencyManager(database.get());
  // The second call returns the same manager, so registrations made through either pointer add up
  // in one list.
  EXPECT_EQ(oddbGetFileDependencyManager(database.get()).get(), manager.get());
  const OdString feature(u"Acad:PlotConfig");
  // Reads the count through the cached lookup, because a lookup that searches for the file would
  // drop the entry being counted. A result of 0 stands for no entry.
  const auto references = [&](const OdString& name) {
    OdFileDependencyInfoPtr entry;
    return manager->getEntry(feature, name, entry, /*useCached=*/true) == eOk
               ? entry->m_referenceCount
               : 0;
  };

  const OdInt32 first = manager->addEntry(feature, OdString(u"a.pc3"));
  EXPECT_GT(first, 0);
  // The counting runs as follows: the first add gives 1, the add in other letter case gives 2, and
  // the add with noIncrement leaves 2 while still returning the index.
  EXPECT_EQ(manager->addEntry(OdString(u"ACAD:PLOTCONFIG"), OdString(u"A.PC3")), first);
  EXPECT_EQ(manager->addEntry(feature, OdString(u"a.pc3"), false, /*noIncrement=*/true), first);
  EXPECT_EQ(references(OdString(u"a.pc3")), 2);
  const OdInt32 second = manager->addEntry(feature, OdString(u"b.pc3"), /*affectsGraphics=*/true);
  EXPECT_NE(second, first);

  OdFileDependencyInfoPtr entry;
  // Adding 65536 leaves the low 16 bits of the index unchanged, and the lookup still finds the
  // entry of `first`.
  ASSERT_EQ(manager->getEntryAt(first + 65536, entry, true), eOk);
  EXPECT_EQ(entry->m_fullFileName, OdString(u"a.pc3"));
  EXPECT_EQ(entry->m_index, first);
  EXPECT_EQ(entry->m_isModified, 1);
  // A failed lookup also resets the output pointer, which still held the entry found just before.
  EXPECT_EQ(manager->getEntryAt(0, entry, true), eInvalidIndex);
  EXPECT_TRUE(entry.isNull());
  EXPECT_EQ(manager->getEntryAt(second + 1, entry, true), eInvalidIndex);

  // Two registrations take two releases. The second one removes the entry, so its index stops
  // working and a third release finds no key; adding the name again reuses the index and starts at
  // 1, not 3.
  EXPECT_EQ(manager->releaseEntry(feature, OdString(u"a.pc3")), eOk);
  EXPECT_EQ(references(OdString(u"a.pc3")), 1);
  EXPECT_EQ(manager->releaseEntry(feature, OdString(u"a.pc3")), eOk);
  EXPECT_EQ(manager->getEntryAt(first, entry, true), eInvalidIndex);
  EXPECT_EQ(manager->releaseEntry(feature, OdString(u"a.pc3")), eKeyNotFound);
  EXPECT_EQ(manager->addEntry(feature, OdString(u"a.pc3")), first);
  EXPECT_EQ(references(OdString(u"a.pc3")), 1);
  // This second registration brings b.pc3 to a count of 2, so an ordinary release would leave 1.
  // The forced release removes the entry whatever its count.
  manager->addEntry(feature, OdString(u"b.pc3"));
  EXPECT_EQ(manager->releaseEntry(feature, OdString(u"b.pc3"), /*force=*/true), eOk);
  EXPECT_EQ(references(OdString(u"b.pc3")), 0);

  // Files the host cannot find: a lookup that searches drops the entry, and neither the count
  // nor a walk sees it.
  EXPECT_EQ(manager->getEntry(feature, OdString(u"a.pc3"), entry, false), eKeyNotFound);
  // This looks only at the cached entries, so the 0 shows that the failed search removed the entry
  // and did not merely pass over it.
  EXPECT_EQ(references(OdString(u"a.pc3")), 0);
  manager->addEntry(feature, OdString(u"c.pc3"));
  EXPECT_EQ(manager->entryCount(), 0);
  manager->startIteration();
  EXPECT_EQ(manager->nextEntry(), 0);
}

// A dependent file name moves its registration with the name, and drops and makes it again.
TEST(FileDependencyManager, DependentFileNamesRegisterTheirNames) {
  const DbImplScope scope;
  OdDbDatabasePtr database = DbImplScope::newDatabase();
  const OdFileDependencyManagerPtr manager = oddbGetFileDependencyManager(database.get());
  // Asks for the cached entry, since these names belong to no file that a search could find and a
  // search would remove the entry under test.
  const auto registered = [&](const char16_t* name) {
    OdFileDependencyInfoPtr entry;
    return manager->getEntry(OdString(u"Acad:PlotStyle"), OdString(name), entry, true) == eOk;
  };
  OdDbDependentFileName file(u"Acad:PlotStyle");
  file.assign(OdString(u"one.ctb"), database.get(), /*update=*/true);
  EXPECT_TRUE(registered(u"one.ctb"));
  file.assign(OdString(u"two.ctb"), database.get(), true);
  EXPECT_FALSE(registered(u"one.ctb"));
  EXPECT_TRUE(registered(u"two.ctb"));
  // Erasing releases the registration but keeps the name, so the later call with false can
  // register two.ctb again without being told it.
  file.setErased(/*erasing=*/true, database.get());
  EXPECT_FALSE(registered(u"two.ctb"));
  EXPECT_FALSE(file.isRegistered());
  file.setErased(false, database.get());
  EXPECT_TRUE(registered(u"two.ctb"));
  file.assign(OdString(), database.get(), true);
  EXPECT_FALSE(registered(u"two.ctb"));
  // Without `update` the flag is set and no entry made.
  OdDbDependentFileName unregistered(u"Acad:PlotStyle");
  unregistered.assign(OdString(u"three.ctb"), database.get(), false);
  EXPECT_TRUE(unregistered.isRegistered());
  EXPECT_FALSE(registered(u"three.ctb"));
}

} // namespace
