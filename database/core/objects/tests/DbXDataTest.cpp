/*
 * Checks extended data on objects: storing and reading it by application, transforming it,
 * limiting its size, and moving it through DWG and DXF filers. Most tests build a chain of items,
 * store it and compare the text lines that describe makes of the chain read back, in the form
 * "code:value". The filer tests write an entry by hand, rewind, and let the object's
 * implementation read it. Bad input shows up as a thrown code, a host warning or an audit entry,
 * depending on the input and on whether the filer has a controller with audit information.
 */
#include "database/core/objects/tests/ObjectDataTestSupport.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestStreamDwgFiler.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace dbobjdata_test;

using Lines = std::vector<std::string>;

// Covers text with non-ASCII characters, a list in braces, both integer sizes, a real, a point, a
// layer name and binary data, all under one application.
OdResBufPtr sampleChain() {
  Chain chain;
  chain.app(u"APP1")
      .text(1000, u"text 文字")
      .text(1002, u"{")
      .int16(1070, -7)
      .int32(1071, 123456)
      .real(1040, 2.5)
      .point(1010, 1, 2, 3)
      .text(1003, u"WALLS")
      .text(1002, u"}");
  OdBinaryData bytes;
  bytes.append(1);
  // 255 tells unsigned bytes from signed ones, which would read back as -1.
  bytes.append(255);
  OdResBufPtr binary = OdResBuf::newRb(1004);
  binary->setBinaryChunk(bytes);
  chain.add(binary);
  return chain.head();
}

// Non-ASCII characters appear as escapes with their code, and the bytes of binary data are each
// followed by a blank, hence the one at the end of the last line.
const Lines kSampleLines = {"1001:APP1",   "1000:text \\u6587\\u5b57",
                            "1002:{",      "1070:-7",
                            "1071:123456", "1040:2.5",
                            "1010:1,2,3",  "1003:WALLS",
                            "1002:}",      "1004:1 255 "};

TEST(DbXData, StoresAndReturnsEveryKind) {
  ObjectDataFixture f;
  const OdDbObjectId id = f.addObject();
  {
    // The object is written in a scope of its own, so it is closed before it is opened again for
    // reading.
    OdDbObjectPtr object = f.open(id);
    object->setXData(sampleChain());
    EXPECT_TRUE(OdDbObjectImpl::getImpl(object)->hasFlag(OdDbObjectImpl::kXDataModified));
  }
  OdDbObjectPtr object = f.open(id, OdDb::kForRead);
  EXPECT_EQ(describe(object->getXData(u"APP1")), kSampleLines);
  // Names are matched ignoring case; all applications for an empty name.
  EXPECT_EQ(describe(object->getXData(u"app1")), kSampleLines);
  EXPECT_EQ(describe(object->getXData()), kSampleLines);
  // An application the object has no data for gives null, not a chain holding just the name.
  EXPECT_TRUE(object->getXData(u"ACAD").isNull());
}

TEST(DbXData, ApplicationsKeepTheirOrderAndEmptyGroupsRemoveThem) {
  ObjectDataFixture f;
  const OdDbObjectId id = f.addObject();
  OdDbObjectPtr object = f.open(id);
  object->setXData(Chain().app(u"acad").int16(1070, 1).app(u"APP1").int16(1070, 2).head());
  // The chain said "acad", yet "ACAD" comes back: the name is taken from the registered
  // application, not from the chain.
  EXPECT_EQ(describe(object->getXData()), (Lines{"1001:ACAD", "1070:1", "1001:APP1", "1070:2"}));
  // Replacing one application keeps its place; a group without items removes it.
  object->setXData(Chain().app(u"ACAD").int16(1070, 3).int16(1070, 4).head());
  EXPECT_EQ(describe(object->getXData()),
            (Lines{"1001:ACAD", "1070:3", "1070:4", "1001:APP1", "1070:2"}));
  // A 1001 item with nothing behind it is the way to remove an application; the other one stays.
  object->setXData(Chain().app(u"Acad").head());
  EXPECT_EQ(describe(object->getXData()), (Lines{"1001:APP1", "1070:2"}));
}

TEST(DbXData, RefusesBadChains) {
  ObjectDataFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  // A chain has to begin with an application name, since items belong to the name before them.
  EXPECT_EQ(codeOf([&] { object->setXData(Chain().int16(1070, 1).head()); }), eInvalidResBuf);
  // Null is an error and does not mean "remove everything".
  EXPECT_EQ(codeOf([&] { object->setXData(nullptr); }), eInvalidResBuf);
  // On an object in a database, the application must be registered there before data can be stored
  // under it.
  EXPECT_EQ(codeOf([&] { object->setXData(Chain().app(u"NOT_REGISTERED").int16(1070, 1).head()); }),
            eInvalidRegApp);
  EXPECT_EQ(
      codeOf([&] { object->setXData(Chain().app(u"APP1").add(OdResBuf::newRb(1099)).head()); }),
      eInvalidGroupCode);
  // Objects without a database keep applications by name.
  TestObjectPtr loose = TestObject::create();
  loose->setXData(Chain().app(u"ANY").real(1041, 4).head());
  EXPECT_EQ(describe(loose->getXData(u"any")), (Lines{"1001:ANY", "1041:4"}));
}

TEST(DbXData, OversizedApplicationIsDroppedWithAWarning) {
  ObjectDataFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  Chain chain;
  chain.app(u"ACAD");
  // 100 strings of 200 characters: 40300 bytes of items.
  for (int i = 0; i < 100; ++i)
    chain.text(1000, OdString(u'x', 200));
  // A small, valid application follows the oversized one, to show what happens to the rest of the
  // chain.
  chain.app(u"APP1").int16(1070, 1);
  object->setXData(chain.head());
  // Nothing of the chain is stored, not even the APP1 group.
  EXPECT_TRUE(object->getXData().isNull());
  ASSERT_EQ(f.host.m_warnings.size(), 1u);
  EXPECT_NE(f.host.m_warnings[0].find("XData size exceeded"), std::string::npos);
  // Just below the limit is kept.
  Chain fits;
  fits.app(u"ACAD");
  // At 403 bytes a string, by the figure given above, 40 strings take 16120 bytes.
  for (int i = 0; i < 40; ++i)
    fits.text(1000, OdString(u'x', 200));
  object->setXData(fits.head());
  // One line for the application name and 40 for the strings.
  EXPECT_EQ(describe(object->getXData()).size(), 41u);
}

TEST(DbXData, TransformsWorldItemsByTheMatrixKind) {
  ObjectDataFixture f;
  struct Row {
    const char* name;
    OdGeMatrix3d matrix;
    Lines expected; // 1010, 1011, 1012, 1013, 1041, 1042
  };
  // A default matrix is the identity, so one changed entry is enough: this one negates x.
  OdGeMatrix3d mirror;
  mirror.entry[0][0] = -1.0;
  // A quarter turn about the z axis: x becomes -y and y becomes x, so (1, 2, 3) goes to (-2, 1,
  // 3).
  OdGeMatrix3d rotation;
  rotation.entry[0][0] = 0.0;
  rotation.entry[0][1] = -1.0;
  rotation.entry[1][0] = 1.0;
  rotation.entry[1][1] = 0.0;
  OdGeMatrix3d translation;
  // The last column holds the translation, here 10 along x, which takes 1 to 11.
  translation.entry[0][3] = 10.0;
  // Each code follows its own rule. 1010 is a plain point and stays as it is. 1011 is a position
  // and takes the whole matrix. 1012 is a displacement and ignores the translation. 1013 is a
  // direction and keeps its length. 1041 and 1042 are multiplied by the scale, so a factor of 2
  // turns 2 and 3 into 4 and 6, and the mirror negates them. With factors 2, 1, 2 the matrix does
  // not count as scaling, and just 1011 changes.
  const Row rows[] = {
      {"translation",
       translation,
       {"1010:1,2,3", "1011:11,2,3", "1012:1,2,3", "1013:1,0,0", "1041:2", "1042:3"}},
      {"uniform scale",
       OdGeMatrix3d::scaling(OdGeScale3d(2, 2, 2)),
       {"1010:1,2,3", "1011:2,4,6", "1012:2,4,6", "1013:1,0,0", "1041:4", "1042:6"}},
      {"one axis at 1 is no scaling",
       OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 2)),
       {"1010:1,2,3", "1011:2,2,6", "1012:1,2,3", "1013:1,0,0", "1041:2", "1042:3"}},
      {"mirror",
       mirror,
       {"1010:1,2,3", "1011:-1,2,3", "1012:-1,2,3", "1013:-1,0,0", "1041:-2", "1042:-3"}},
      {"rotation",
       rotation,
       {"1010:1,2,3", "1011:-2,1,3", "1012:-2,1,3", "1013:0,1,0", "1041:2", "1042:3"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new object for each row, so that one transformation does not build on another.
    OdDbObjectPtr object = f.open(f.addObject());
    object->setXData(Chain()
                         .app(u"APP1")
                         .point(1010, 1, 2, 3)
                         .point(1011, 1, 2, 3)
                         .point(1012, 1, 2, 3)
                         .point(1013, 1, 0, 0)
                         .real(1041, 2)
                         .real(1042, 3)
                         .head());
    object->transformXDataBy(row.matrix);
    Lines lines = describe(object->getXData());
    // The application name comes first and is not part of the expected lines.
    lines.erase(lines.begin());
    EXPECT_EQ(lines, row.expected);
  }
}

// Writes the items of one application by hand, the way a file delivers them.
void writeEntry(OdDbDwgFiler* filer, const OdDbObjectId& appId, const OdBinaryData& items) {
  // An entry is its byte count, the application's handle and the items. The cast wraps for large
  // entries: 32769 is written as -32767, and the reader has to take the two bytes as unsigned to
  // get the length back.
  filer->writeInt16(static_cast<OdInt16>(items.length()));
  filer->writeHardPointerId(appId);
  filer->writeBytes(items.asArrayPtr(), items.length());
}

// Builds items of three bytes, one for the code and two for the value, so the size of the result
// is three times the count.
OdBinaryData int16Items(int count) {
  OdBinaryData items;
  OdXDataIteratorPtr writer = oddbNewXDataWriter(items, false);
  for (int i = 0; i < count; ++i) {
    writer->impl()->setInt16(1070, static_cast<OdInt16>(i));
    writer->next();
  }
  return items;
}

TEST(DbXData, FileWithAnUnknownApplicationHandleGetsARecord) {
  // The repair is the same in both runs; what differs is whether it is reported to the audit or to
  // the host.
  for (bool audit : {false, true}) {
    SCOPED_TRACE(audit ? "audit" : "host");
    ObjectDataFixture f;
    OdTestAuditInfo auditInfo;
    OdTestFilerControllerPtr controller = OdTestFilerController::create();
    controller->setAuditInfo(&auditInfo);
    OdTestStreamDwgFilerPtr filer =
        OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
    if (audit)
      filer->setController(controller.get());
    // The second argument asks for an id even though no object has this handle, so the reader
    // meets an application without a record.
    const OdDbObjectId unknown = f.database->getObjectIdByHandle(OdDbHandle(0x5AB), true);
    writeEntry(filer, unknown, int16Items(2));
    // A count of zero ends the list of entries.
    filer->writeInt16(0);
    filer->rewind();

    OdDbObjectPtr object = f.open(f.addObject());
    OdDbObjectImpl::getImpl(object)->readXDataDwg(filer, object);
    // The name of the new record is "_APP" followed by the handle in hexadecimal, so 0x5AB gives
    // _APP5AB.
    EXPECT_EQ(describe(object->getXData()), (Lines{"1001:_APP5AB", "1070:0", "1070:1"}));
    // The record is registered in the database itself, not just named in the chain.
    EXPECT_FALSE(oddbRegAppIdByName(f.database, u"_APP5AB").isNull());
    if (audit) {
      ASSERT_EQ(auditInfo.m_errors.size(), 1u);
      EXPECT_EQ(narrow(auditInfo.m_errors[0].value), "XData item RegApp \"5AB\"");
      EXPECT_EQ(narrow(auditInfo.m_errors[0].validation), "Invalid");
      EXPECT_EQ(narrow(auditInfo.m_errors[0].defaultValue), "Created");
      EXPECT_EQ(auditInfo.errorsFixed(), 1);
    } else {
      // Without a controller the same text goes to the host as a single warning.
      ASSERT_EQ(f.host.m_warnings.size(), 1u);
      EXPECT_NE(f.host.m_warnings[0].find(": XData item RegApp \"5AB\" Invalid"),
                std::string::npos);
    }
  }
}

TEST(DbXData, FileApplicationOf32768BytesIsDroppedAndTheNextKept) {
  ObjectDataFixture f;
  OdTestAuditInfo auditInfo;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&auditInfo);
  OdTestStreamDwgFilerPtr filer =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  filer->setController(controller.get());
  const OdDbObjectId acad = oddbRegAppIdByName(f.database, u"ACAD");
  const OdDbObjectId app1 = oddbRegAppIdByName(f.database, u"APP1");
  // 32768 / 3 is 10922, and one more item makes 10923 * 3 = 32769 bytes, one over the limit. It is
  // the smallest excess that items of three bytes can reach.
  writeEntry(filer, acad, int16Items(32768 / 3 + 1)); // 32769 bytes
  // This entry can be found only if the reader skips exactly the bytes of the dropped one.
  writeEntry(filer, app1, int16Items(1));
  filer->writeInt16(0);
  filer->rewind();

  OdDbObjectPtr object = f.open(f.addObject());
  OdDbObjectImpl::getImpl(object)->readXDataDwg(filer, object);
  EXPECT_EQ(describe(object->getXData()), (Lines{"1001:APP1", "1070:0"}));
  ASSERT_EQ(auditInfo.m_errors.size(), 1u);
  // The size is reported as 32769, which shows that the count was read as unsigned.
  EXPECT_EQ(narrow(auditInfo.m_errors[0].value), "XData size (32769) exceeded");
  EXPECT_EQ(narrow(auditInfo.m_errors[0].validation), "Not <= 32768");
  EXPECT_EQ(narrow(auditInfo.m_errors[0].defaultValue), "Removed");
}

TEST(DbXData, ItemRunningPastItsEntryIsInvalid) {
  ObjectDataFixture f;
  OdTestStreamDwgFilerPtr filer =
      OdTestStreamDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  // A string item declaring 10 characters in an entry of 4 bytes; the next entry follows.
  OdBinaryData bad;
  // One byte is enough for the code: 1000 + 24 is 1024, whose low byte is 0.
  bad.append(0); // code 1000: the low byte of 1000 + 24
  // The length takes two bytes, low byte first, and promises 10 characters where a single one
  // follows.
  bad.append(10);
  bad.append(0);
  bad.append('a');
  writeEntry(filer, oddbRegAppIdByName(f.database, u"ACAD"), bad);
  writeEntry(filer, oddbRegAppIdByName(f.database, u"APP1"), int16Items(3));
  filer->writeInt16(0);
  filer->rewind();
  OdDbObjectPtr object = f.open(f.addObject());
  // Reading from the filer does not fail, since it goes by the byte count of the entry and does
  // not decode the items.
  OdDbObjectImpl::getImpl(object)->readXDataDwg(filer, object);
  // The damage comes to light when the items are decoded on request.
  EXPECT_EQ(codeOf([&] { object->getXData(u"ACAD"); }), eInvalidIndex);
  // The following application is intact, because the damaged item could not run into it.
  EXPECT_EQ(describe(object->getXData(u"APP1")),
            (Lines{"1001:APP1", "1070:0", "1070:1", "1070:2"}));
}

TEST(DbXData, LegacyFormForOldReleasesKeepsTheText) {
  ObjectDataFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  object->setXData(sampleChain());
  struct Row {
    OdDb::DwgVersion version;
    bool legacy;
  };
  // The passes share one object, so each starts from the form the previous one left. The last row
  // goes back to an old release, which covers the way from the newer form to the legacy one.
  for (const Row& row : {Row{OdDb::kAC1015, true}, Row{OdDb::kAC1018, true},
                         Row{OdDb::kAC1021, false}, Row{OdDb::kAC1015, true}}) {
    SCOPED_TRACE(row.version);
    OdTestStreamDwgFilerPtr filer =
        OdTestStreamDwgFiler::create(OdDb::kCopyFiler, row.version, f.database);
    OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
    impl->writeXDataDwg(filer);
    // Checked before anything is read back: writing already converts the block stored in the
    // object.
    EXPECT_EQ(impl->xDataBlock()->m_legacy != 0, row.legacy);
    filer->rewind();
    impl->readXDataDwg(filer, object);
    // Reading keeps the form that belongs to the filer's version.
    EXPECT_EQ(impl->xDataBlock()->m_legacy != 0, row.legacy);
    EXPECT_EQ(describe(object->getXData()), kSampleLines);
  }
}

TEST(DbXData, DxfReadRegistersApplicationsAndReportsBadGroups) {
  ObjectDataFixture f;
  OdTestAuditInfo auditInfo;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  controller->setAuditInfo(&auditInfo);
  OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  filer->setController(controller.get());
  // Groups ahead of the first 1001 are skipped and cause no audit entry.
  filer->writeString(8, u"ignored before the extended data");
  filer->writeString(1001, u"NEWAPP");
  filer->writeInt16(1070, 5);
  // Just this group is dropped; the string after it still belongs to NEWAPP.
  filer->writeInt16(1099, 1);
  filer->writeString(1000, u"after");
  filer->writeString(1001, u"acad");
  filer->writeDouble(1040, 1.5);
  // Group 0 starts the next object and so ends the extended data.
  filer->writeString(0, u"NEXTOBJECT");
  filer->rewind();
  OdDbObjectPtr object = f.open(f.addObject());
  OdDbObjectImpl::getImpl(object)->readXDataDxf(filer, true, object);
  // The new application keeps the spelling of the file, while "acad" takes that of the registered
  // one.
  EXPECT_EQ(describe(object->getXData()),
            (Lines{"1001:NEWAPP", "1070:5", "1000:after", "1001:ACAD", "1040:1.5"}));
  // Two entries are expected, in file order: the application created and the group removed.
  ASSERT_EQ(auditInfo.m_errors.size(), 2u);
  EXPECT_EQ(narrow(auditInfo.m_errors[0].value), "XData item RegApp \"NEWAPP\"");
  EXPECT_EQ(narrow(auditInfo.m_errors[0].defaultValue), "Created");
  EXPECT_EQ(narrow(auditInfo.m_errors[1].value), "XData contains invalid groupcode (1099)");
  EXPECT_EQ(narrow(auditInfo.m_errors[1].validation), "Invalid");
  EXPECT_EQ(narrow(auditInfo.m_errors[1].defaultValue), "Removed");
  // The reader must leave group 0 unread, since the caller needs it to start the next object.
  EXPECT_EQ(filer->nextItem(), 0);

  // Without audit info an unregistered application cannot be stored.
  OdTestDxfFilerPtr plain = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  plain->writeString(1001, u"UNKNOWN_APP");
  plain->writeInt16(1070, 1);
  plain->rewind();
  // Unlike the DWG reader, which creates a record even without an audit, this one throws.
  EXPECT_EQ(codeOf([&] { OdDbObjectImpl::getImpl(object)->readXDataDxf(plain, true, object); }),
            eInvalidRegApp);
}

} // namespace
