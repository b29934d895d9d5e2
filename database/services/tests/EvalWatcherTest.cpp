// Evaluation watchers in a running engine and the annotative test of object implementations.

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEvalWatcherPE.h"
#include "database/entities/curves/OdDbCurves.h"
#include "runtime/objects/RxClass.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dbobject_test;

// Records the notices it gets.
class RecordingWatcher : public OdDbEvalWatcherPE {
public:
  // Both notices land in one list, so their order is kept, and the flag tells which of the two
  // methods was called.
  void modified(OdDbObject* watcher, const OdDbObject* watched) override {
    notices.push_back({watcher, watched, true});
  }
  void openedForModify(OdDbObject* watcher, const OdDbObject* watched) override {
    notices.push_back({watcher, watched, false});
  }
  struct Notice {
    OdDbObject* watcher;
    const OdDbObject* watched;
    bool modified;
  };
  std::vector<Notice> notices;
};

class EvalWatcher : public ::testing::Test {
protected:
  // The scope is declared before the database and so exists when the host is asked for one; it is
  // also destroyed after it.
  EvalWatcher() : database(scope.host().createDatabase(true, 0)) {}

  // A new line in model space, open for write.
  OdDbLinePtr addLine() {
    const OdDbLinePtr line = OdDbLine::createObject();
    line->setDatabaseDefaults(database.get());
    // Appending makes the line resident in the database, which gives it the object id that the
    // stub test needs. The opened block record is held by a temporary only and is let go at the
    // end of the statement, so the next call can open it for writing again.
    OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
        ->appendEntity(line.get());
    return line;
  }
  void registerApp(const OdChar* name) {
    const OdDbSymbolTablePtr apps =
        OdDbSymbolTable::cast(database->getRegAppTableId().openObjectOrThrow(OdDb::kForWrite));
    // The cases below use the same names repeatedly on one database, so a name already in the
    // table is left as it is.
    if (apps->has(OdString(name)))
      return;
    const OdDbRegAppTableRecordPtr app = OdDbRegAppTableRecord::createObject();
    app->setName(OdString(name));
    apps->add(app.get());
  }
  // Extended data of the application: its name, then the 16-bit values.
  void setXData(const OdDbObjectPtr& object, const OdChar* app, std::vector<OdInt16> values) {
    // The application has to be in the table before extended data under its name is set.
    registerApp(app);
    const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, OdString(app));
    // The head owns the chain, while last is a plain pointer to its tail. Each setNext returns the
    // node just added, so the values keep their order.
    OdResBuf* last = head.get();
    for (const OdInt16 value : values)
      last = last->setNext(OdResBuf::newRbInt16(1070, value).get());
    object->setXData(head.get());
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST_F(EvalWatcher, NoticesReachTheWatchersExtensionOnly) {
  const OdDbLinePtr watcher = addLine();
  const OdDbLinePtr watched = addLine();
  // A class without the extension is left alone by both notices.
  ASSERT_TRUE(OdDbEvalWatcherPE::cast(watcher.get()).isNull());
  oddbNotifyWatcherModified(watcher.get(), watched.get());
  oddbNotifyWatcherOpenedForModify(watcher.get(), watched.get());
  EXPECT_TRUE(OdDbEvalWatcherPE::cast(nullptr).isNull());

  // Lives on the stack and is not deleted by reference counting, so the class must not keep it
  // beyond this test.
  OdStaticRxObject<RecordingWatcher> extension;
  // Attached to the class and not to one object, so it applies to each OdDbLine until it is
  // detached.
  OdDbLine::classDescriptor()->attachExtension(OdDbEvalWatcherPE::classDescriptor(), &extension);
  EXPECT_EQ(OdDbEvalWatcherPE::cast(watcher.get()).get(), &extension);
  oddbNotifyWatcherModified(watcher.get(), watched.get());
  oddbNotifyWatcherOpenedForModify(watcher.get(), watched.get());
  // Detached before the fatal check below: an early return there would otherwise leave the class
  // pointing to a destroyed object.
  OdDbLine::classDescriptor()->detachExtension(OdDbEvalWatcherPE::classDescriptor());

  // Exactly two, so the notices sent before the extension was attached were not kept for later.
  // The check also guards the indexing below.
  ASSERT_EQ(extension.notices.size(), 2u);
  EXPECT_EQ(extension.notices[0].watcher, watcher.get());
  EXPECT_EQ(extension.notices[0].watched, watched.get());
  EXPECT_TRUE(extension.notices[0].modified);
  EXPECT_FALSE(extension.notices[1].modified);
}

// The application name counts as the first item, so the fifth item is the fourth value: {0, 0, 0,
// 1} is annotative, while {0, 0, 1} ends after four items and is not. If "AcadAnnotative" is
// present it decides alone, even when its flag is 0 and the decomposition data says 1.
TEST_F(EvalWatcher, AnnotativeTestReadsTheFifthItemOfTheFirstApplicationPresent) {
  struct Case {
    const char* what;
    std::vector<OdInt16> annotative;    // "AcadAnnotative" values; none when empty
    std::vector<OdInt16> decomposition; // "AcadAnnotativeDecomposition" values
    bool expected;
  };
  const Case cases[] = {
      {"no application", {}, {}, false},
      {"fifth item 1", {0, 0, 0, 1}, {}, true},
      {"fifth item 0", {0, 0, 0, 0}, {}, false},
      {"chain stops before the fifth", {0, 0, 1}, {}, false},
      {"decomposition only", {}, {0, 0, 0, 1}, true},
      {"first application wins", {0, 0, 0, 0}, {0, 0, 0, 1}, false},
  };
  for (const Case& c : cases) {
    // A new line for each case, so no extended data is carried over from the one before.
    const OdDbLinePtr line = addLine();
    if (!c.annotative.empty())
      setXData(line, u"AcadAnnotative", c.annotative);
    if (!c.decomposition.empty())
      setXData(line, u"AcadAnnotativeDecomposition", c.decomposition);
    EXPECT_EQ(OdDbObjectImpl::getImpl(line.get())->isAnnotative(), c.expected) << c.what;
  }
  // A fifth item of another kind is no flag, and no error.
  const OdDbLinePtr line = addLine();
  registerApp(u"AcadAnnotative");
  // Builds a chain of the right length whose fifth item is the string "1" instead of a 16-bit
  // number.
  const OdResBufPtr head = OdResBuf::newRbFromOdString(1001, OdString(u"AcadAnnotative"));
  OdResBuf* last = head.get();
  for (int i = 0; i < 4; ++i)
    last = last->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"1")).get());
  line->setXData(head.get());
  EXPECT_FALSE(OdDbObjectImpl::getImpl(line.get())->isAnnotative());
}

TEST_F(EvalWatcher, SetStubErasedSetsAndClearsOnlyTheErasedBit) {
  const OdDbLinePtr line = addLine();
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(line.get());
  OdDbStub* stub = line->objectId().stub();
  // The other flags of the stub are remembered as they are, without assuming values for them, so
  // that a change to one of them shows up after setting and after clearing.
  const OdUInt32 others = stub->flags() & ~OdUInt32(OdDbStub::kErased);
  impl->setStubErased(true);
  EXPECT_TRUE(stub->hasFlag(OdDbStub::kErased));
  EXPECT_EQ(stub->flags() & ~OdUInt32(OdDbStub::kErased), others);
  impl->setStubErased(false);
  EXPECT_FALSE(stub->hasFlag(OdDbStub::kErased));
  EXPECT_EQ(stub->flags(), others);
}

} // namespace
