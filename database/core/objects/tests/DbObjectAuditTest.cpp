/*
 * Checks the audit of an object: its extension dictionary, its persistent reactors and its
 * extended data. A test damages the object on purpose, runs the audit with or without fix mode and
 * compares the reported errors and the state left behind. Without fix mode the errors are reported
 * but the object stays as it was; with it the bad parts are reset or removed. The audit info
 * collects errors over several runs, so a test that audits twice clears them in between.
 */
#include "database/core/objects/OdDbObject.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/tests/ObjectDataTestSupport.h"
#include "database/core/testsupport/OdTestAuditInfo.h"

#include <gtest/gtest.h>

namespace {

using namespace dbobjdata_test;

// Holds one resident object to be audited and the audit info that collects its errors.
struct AuditFixture : ObjectDataFixture {
  AuditFixture() { objectId = addObject(); }
  OdDbObjectImpl* impl(const OdDbObjectPtr& object) { return OdDbObjectImpl::getImpl(object); }
  // Runs the audit on the object opened for write.
  void audit(bool fix) {
    // The mode is set on the shared audit info and stays in force until it is set again.
    auditInfo.setFixMode(fix);
    open(objectId)->audit(&auditInfo);
  }
  std::vector<std::string> errors() const {
    std::vector<std::string> lines;
    // Joins the three texts of an error into one line, such as "Reactor Id ... / Invalid /
    // Removed", so that a test can compare whole lists.
    for (const OdTestAuditInfo::Error& error : auditInfo.m_errors)
      lines.push_back(narrow(error.value) + " / " + narrow(error.validation) + " / " +
                      narrow(error.defaultValue));
    return lines;
  }
  void setXData(const Chain& chain) { open(objectId)->setXData(chain.head()); }
  std::vector<std::string> xdata() { return describe(open(objectId, OdDb::kForRead)->getXData()); }
  // A resident object erased for good (erasing without undo drops it from the database).
  OdDbObjectId deletedObject() {
    const OdDbObjectId id = addObject();
    open(id)->erase();
    return id;
  }

  OdDbObjectId objectId;
  OdTestAuditInfo auditInfo;
};

TEST(DbObjectAudit, ExtensionDictionaryThatIsNoDictionary) {
  // Each mode gets a fixture of its own, because the fixing run changes the object.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    AuditFixture f;
    const OdDbObjectId xrecord = f.database->addObject(OdDbXrecord::createObject());
    // An xrecord opens without trouble but is of the wrong class, so the audit has to check more
    // than whether the id opens.
    f.impl(f.open(f.objectId))->setExtensionDictionary(xrecord);
    f.audit(fix);
    const std::string found =
        "Extension dictionary Id " + narrow(oddbFormatObject(f.open(xrecord)));
    EXPECT_EQ(f.errors(), std::vector<std::string>{found + " / Invalid / Set to Null"});
    EXPECT_EQ(f.auditInfo.errorsFound(), 1);
    // The error counts as found in both modes but as fixed only when the repair was made.
    EXPECT_EQ(f.auditInfo.errorsFixed(), fix ? 1 : 0);
    EXPECT_EQ(f.impl(f.open(f.objectId, OdDb::kForRead))->extensionDictionary(),
              fix ? OdDbObjectId() : xrecord);
  }
}

TEST(DbObjectAudit, ReactorsThatDoNotOpen) {
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    AuditFixture f;
    const OdDbObjectId live1 = f.addObject(), live2 = f.addObject();
    const OdDbObjectId gone1 = f.deletedObject(), gone2 = f.deletedObject();
    {
      OdDbObjectPtr object = f.open(f.objectId);
      // The two dead ids stand next to each other, so a loop that skipped an element after
      // removing one would miss the second.
      for (const OdDbObjectId& id : {live1, gone1, gone2, OdDbObjectId(), live2})
        f.impl(object)->m_persistentReactors.append(id);
    }
    f.audit(fix);
    const std::string text1 = "Reactor Id " + narrow(oddbFormatObjectId(gone1));
    const std::string text2 = "Reactor Id " + narrow(oddbFormatObjectId(gone2));
    EXPECT_EQ(f.errors(), (std::vector<std::string>{text1 + " / Invalid / Removed",
                                                    text2 + " / Invalid / Removed"}));
    const OdDbObjectIdArray reactors = f.open(f.objectId, OdDb::kForRead)->getPersistentReactors();
    // Only the two dead ids are reported and removed. The null id is no error and stays, so 5 - 2
    // = 3 are left.
    ASSERT_EQ(reactors.length(), fix ? 3u : 5u);
    EXPECT_EQ(reactors[0], live1);
    EXPECT_EQ(reactors[reactors.length() - 1], live2);
  }
}

TEST(DbObjectAudit, ExtendedDataItems) {
  struct Row {
    const char* what;
    std::function<void(Chain&)> items;
    std::vector<std::string> errors;
    // Kept apart from the errors, because a closing brace before its opening one reports nothing,
    // yet the data is gone after a fix.
    bool removedWhenFixed;
    std::vector<std::string> fixedItems; // after the application line
  };
  // The limit for reals is 1e100 in size: 1e100 itself is reset to 0 and 9.9e99 is kept. In a
  // point only the bad coordinates are reset, so (1e100, 2, -3e100) becomes (0, 2, 0).
  const Row rows[] = {
      {"paired braces",
       [](Chain& c) { c.text(1002, u"{").int16(1070, 1).text(1002, u"}"); },
       {},
       false,
       {"1002:{", "1070:1", "1002:}"}},
      {"unpaired braces",
       [](Chain& c) { c.text(1002, u"{").text(1002, u"{").text(1002, u"}"); },
       {"XData contains unpaired \"{\" \"}\" brackets / Invalid / Removed"},
       true,
       {}},
      {"closing brace first", [](Chain& c) { c.text(1002, u"}").text(1002, u"{"); }, {}, true, {}},
      {"real at the limit",
       [](Chain& c) { c.real(1040, 1e100).real(1041, 9.9e99); },
       {"XData 1040 (1e+100) / Invalid / Set to 0"},
       false,
       {"1040:0", "1041:9.9e+99"}},
      {"point",
       [](Chain& c) { c.point(1010, 1e100, 2, -3e100); },
       {"XData 1010 (1e+100,2,-3e+100) / Invalid / Set to 0"},
       false,
       {"1010:0,2,0"}},
  };
  for (const Row& row : rows) {
    for (const bool fix : {false, true}) {
      SCOPED_TRACE(std::string(row.what) + (fix ? " fix" : ""));
      AuditFixture f;
      Chain chain;
      chain.app(u"APP1");
      row.items(chain);
      f.setXData(chain);
      // Taken after storing and before the audit, so the run without fix mode can be compared with
      // what was really stored.
      const std::vector<std::string> before = f.xdata();
      f.audit(fix);
      EXPECT_EQ(f.errors(), row.errors);
      EXPECT_EQ(f.auditInfo.errorsFound(), static_cast<OdInt32>(row.errors.size()));
      if (!fix) {
        EXPECT_EQ(f.xdata(), before);
      } else if (row.removedWhenFixed) {
        EXPECT_TRUE(f.xdata().empty());
      } else {
        // The application line comes first and survives the repair, so the rows list only the
        // items after it.
        std::vector<std::string> expected{"1001:APP1"};
        expected.insert(expected.end(), row.fixedItems.begin(), row.fixedItems.end());
        EXPECT_EQ(f.xdata(), expected);
      }
    }
  }
}

TEST(DbObjectAudit, HandleOfNoObject) {
  AuditFixture f;
  const OdDbObjectId gone = f.deletedObject();
  Chain chain;
  // The first handle leads to no object, the second to the audited object itself, which must not
  // be reported.
  chain.app(u"APP1")
      .text(1005, gone.getHandle().toHexString())
      .text(1005, f.objectId.getHandle().toHexString());
  f.setXData(chain);
  f.audit(true);
  EXPECT_EQ(f.errors(),
            std::vector<std::string>{"XData handle " + narrow(gone.getHandle().toHexString()) +
                                     " / Invalid / Set to Null"});
  const std::vector<std::string> items = f.xdata();
  // The bad item is set to a null handle and not removed, so the application and both handles are
  // still there.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], "1005:0");
}

TEST(DbObjectAudit, ErasedApplicationIsRevived) {
  AuditFixture f;
  f.database->suspendUndoRecording(false);
  f.database->startUndoRecord(); // erased records stay in the database
  Chain chain;
  chain.app(u"APP1").int16(1070, 3);
  f.setXData(chain);
  // The application was registered when the extended data was stored, so its name can be looked up
  // here, while the record is alive.
  const OdDbObjectId app = oddbRegAppIdByName(f.database, u"APP1");
  EXPECT_EQ(f.open(app)->erase(), eOk);
  f.audit(true);
  EXPECT_EQ(f.errors(),
            std::vector<std::string>{"XData item RegApp \"" + narrow(oddbFormatObjectId(app)) +
                                     "\" / Invalid / Created"});
  // The same record is back under its old id, and the group stays whole.
  EXPECT_FALSE(app.isErased());
  EXPECT_EQ(f.auditInfo.errorsFixed(), 1);
  EXPECT_EQ(f.xdata(), (std::vector<std::string>{"1001:APP1", "1070:3"}));
}

TEST(DbObjectAudit, ApplicationGoneForGoodTakesItsGroup) {
  AuditFixture f;
  Chain chain;
  // Two groups, so that the test shows the repair removing the first and leaving the second alone.
  chain.app(u"APP1").int16(1070, 3).app(u"ACAD").int16(1070, 4);
  f.setXData(chain);
  // Erased with no undo to keep it: the entry's id leads nowhere and no name is left.
  const OdDbObjectId app = oddbRegAppIdByName(f.database, u"APP1");
  EXPECT_EQ(f.open(app)->erase(), eOk);
  f.audit(true);
  EXPECT_EQ(f.errors(),
            std::vector<std::string>{"XData item RegApp \"" + narrow(oddbFormatObjectId(app)) +
                                     "\" / Invalid / Removed"});
  // The application line and its items go together; the group that follows is untouched.
  EXPECT_EQ(f.xdata(), (std::vector<std::string>{"1001:ACAD", "1070:4"}));
  // The repair leaves nothing for the next audit to find.
  f.auditInfo.m_errors.clear();
  f.audit(true);
  EXPECT_TRUE(f.errors().empty());
}

TEST(DbObjectAudit, SoundObjectStaysUnmodified) {
  AuditFixture f;
  Chain chain;
  chain.app(u"APP1").real(1040, 1.5);
  f.setXData(chain);
  auto object = f.open(f.objectId);
  // Storing the data may have marked the object, so the mark is cleared and only the audit could
  // set it again.
  f.impl(object)->setModified(false);
  f.auditInfo.setFixMode(true);
  object->audit(&f.auditInfo);
  EXPECT_TRUE(f.auditInfo.m_errors.empty());
  // Even in fix mode an object without errors must not be marked as modified.
  EXPECT_FALSE(object->isAnyModified());
}

TEST(DbObjectAudit, NeedsAnOpenObject) {
  AuditFixture f;
  OdDbObjectPtr object = f.open(f.objectId, OdDb::kForRead);
  f.auditInfo.setFixMode(true);
  // Fix mode may change the object, so read access is not enough.
  EXPECT_EQ(codeOf([&] { object->audit(&f.auditInfo); }), eNotOpenedForWrite);
  TestObjectPtr loose = TestObject::create();
  f.impl(loose)->setOpenMode(OdDb::kNotOpen);
  // Without fix mode reading would do, but this object is not open at all, which gives the other
  // error.
  f.auditInfo.setFixMode(false);
  EXPECT_EQ(codeOf([&] { loose->audit(&f.auditInfo); }), eNotOpenedForRead);
  // The open mode is set back before the pointer lets go of the object.
  f.impl(loose)->setOpenMode(OdDb::kForWrite);
}

} // namespace
