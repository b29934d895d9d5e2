/*
 * Checks xrecords from several sides: the packed bytes, the result-buffer chain made from them,
 * DWG and DXF filing, audit, save conversion, dictionary paths and the DXF filer that works on an
 * xrecord. Tests build a chain, pack it into a database-resident xrecord and compare the text
 * lines of the chain read back. Filing tests write into an in-memory filer, rewind it and read
 * into a second xrecord. Where the public interface cannot show or damage a state, they go through
 * the implementation object to the flags, the layout and the raw bytes.
 */
#include "database/core/xrecords/OdDbXrecord.h"

#include "database/core/objects/OdDbStub.h"
#include "database/core/objects/tests/ObjectDataTestSupport.h"
#include "database/core/testsupport/OdTestAuditInfo.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdDbXrecordIterator.h"
#include "database/core/xrecords/OdDbXrecDxfFiler.h"
#include "database/core/xrecords/OdDbXrecordImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using dbobjdata_test::Chain;
using dbobjdata_test::describe;
using dbobjdata_test::ObjectDataFixture;
using Lines = std::vector<std::string>;

// Each test makes its own fixture, so databases, object ids and the host's recorded warnings do
// not carry over from one test to the next.
struct XrecordFixture : ObjectDataFixture {
  // A new resident xrecord, open for write.
  OdDbXrecordPtr make(const OdResBuf* chain = nullptr) {
    OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
    // The xrecord joins the database before it gets any items, so it has an object id that tests
    // can reopen or check for erasure.
    database->addObject(xrecord);
    if (chain)
      xrecord->setFromResBufChain(chain);
    return xrecord;
  }
  // Gives direct access to flags, layout and bytes. Writes made this way bypass the checks of the
  // public setters, which is how the tests produce damaged data.
  static OdDbXrecordImpl* impl(const OdDbXrecordPtr& xrecord) {
    return OdDbXrecordImpl::getImpl(xrecord);
  }
};

// Three items of different shape: a string, a small integer and a point. In the current layout
// they take 10 + 4 + 26 = 40 bytes: a two-byte code each, then a two-byte length with three
// two-byte characters, a two-byte integer, and three doubles. The legacy layout packs the same
// items in 38, the string being the shorter one. The sizes expected below rest on these values.
OdResBufPtr sample() {
  return Chain().text(1, u"ABC").int16(70, 5).point(10, 1, 2, 3).head();
}

TEST(Xrecord, NewXrecordAndItsChain) {
  XrecordFixture f;
  OdDbXrecordPtr xrecord = f.make();
  EXPECT_EQ(xrecord->mergeStyle(), 1);
  // 0x81 is merge style 1 in the low bits plus bit 7, translate references. Having that bit set
  // from the start is what sends id-translating filers down the chain path instead of the
  // packed-bytes path.
  EXPECT_EQ(f.impl(xrecord)->m_flags, 0x81);
  EXPECT_EQ(f.impl(xrecord)->m_layout, 0);
  EXPECT_TRUE(xrecord->getResBufChain().isNull());

  OdResBufPtr chain = sample();
  // A buffer of code 5000 is passed over when the chain is packed, so the length stays at the 40
  // bytes of the three sample items.
  OdResBuf::lastInChain(chain)->setNext(OdResBuf::newRb(5000));
  xrecord->setFromResBufChain(chain);
  EXPECT_EQ(f.impl(xrecord)->m_data.length(), 40u);
  EXPECT_EQ(describe(xrecord->getResBufChain()), (Lines{"1:ABC", "70:5", "10:1,2,3"}));

  xrecord->appendResBufChain(Chain().real(40, 0.5).head());
  EXPECT_EQ(describe(xrecord->getResBufChain()).back(), "40:0.5");

  // The merge style takes the low byte; bit 7 stays.
  xrecord->setMergeStyle(3);
  // 3 | (0x81 & 0x80) = 0x83: the old style 1 is replaced, not merged into the new one.
  EXPECT_EQ(f.impl(xrecord)->m_flags, 0x83);
  EXPECT_EQ(xrecord->getDuplicateRecordCloning(), 3);
}

TEST(Xrecord, RefusedChainsAndDamagedData) {
  XrecordFixture f;
  OdDbXrecordPtr xrecord = f.make(sample());
  // A binary value too long for its one-byte length: nothing changes.
  OdBinaryData chunk;
  // 300 bytes exceed the limit of 255 for one binary value.
  chunk.resize(300, 1);
  OdResBufPtr binary = OdResBuf::newRb(310);
  binary->setBinaryChunk(chunk);
  // The valid text stands before the oversized value on purpose: if items were stored as they are
  // met, "X" would already have replaced the old data when the error comes.
  OdResBufPtr refused = Chain().text(1, u"X").add(binary).head();
  EXPECT_EQ(odTestCodeOf([&] { xrecord->setFromResBufChain(refused); }), eInvalidInput);
  // Still the three sample items, so the refusal came before the old data was cleared.
  EXPECT_EQ(describe(xrecord->getResBufChain()).size(), 3u);

  // A code of no kind stops the append; the items before it stay.
  OdResBufPtr stopped = Chain().int16(70, 1).add(OdResBuf::newRb(84)).text(1, u"never").head();
  // Unlike the oversized binary value, this error comes during packing, after the old items are
  // gone. The xrecord is left with 70:1 alone, neither the sample nor the full new chain.
  EXPECT_EQ(odTestCodeOf([&] { xrecord->setFromResBufChain(stopped); }), eInvalidIndex);
  EXPECT_EQ(describe(xrecord->getResBufChain()), (Lines{"70:1"}));

  // A cut buffer: with a result pointer the code comes back, without it the error goes on.
  f.impl(xrecord)->m_data.resize(3);
  OdResult status = eOk;
  EXPECT_TRUE(xrecord->getResBufChain(nullptr, &status).isNull());
  EXPECT_EQ(status, eInvalidIndex);
  EXPECT_EQ(odTestCodeOf([&] { xrecord->getResBufChain(); }), eInvalidIndex);
}

TEST(Xrecord, DwgFilingByReleaseAndFiler) {
  XrecordFixture f;
  OdDbXrecordPtr source = f.make(sample());
  source->setMergeStyle(2);
  // One release to file in: whether the packed bytes use the legacy layout, how many there are,
  // and the merge style the copy ends up with.
  struct Row {
    OdDb::DwgVersion version;
    bool legacy;
    OdUInt32 bytes;
    OdInt32 mergeStyle;
  };
  // The source has merge style 2 throughout. AC1014 does not file the style, so the reader falls
  // back to 1; AC1018 files it but still uses the legacy layout; AC1024 has both the style and the
  // current layout.
  const Row rows[] = {
      {OdDb::kAC1014, true, 38, 1}, {OdDb::kAC1018, true, 38, 2}, {OdDb::kAC1024, false, 40, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.version));
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, row.version, f.database);
    source->dwgOut(filer);
    // Guards the loop below, whose size check would pass unnoticed if the filer had received no
    // byte run at all.
    bool sawBytes = false;
    for (const OdTestFilerValue& value : filer->values()) {
      if (value.kind == OdTestFilerValueKind::Bytes) {
        EXPECT_EQ(value.bytes.size(), row.bytes);
        sawBytes = true;
      }
    }
    EXPECT_TRUE(sawBytes);
    filer->rewind();
    OdDbXrecordPtr copy = f.make();
    ASSERT_EQ(copy->dwgIn(filer), eOk);
    // The reader keeps the bytes in the layout they were filed in and only notes which one it is;
    // the chain compared below must come out the same from either.
    EXPECT_EQ(f.impl(copy)->isLegacyLayout(), row.legacy);
    EXPECT_EQ(copy->mergeStyle(), row.mergeStyle);
    EXPECT_EQ(describe(copy->getResBufChain()), (Lines{"1:ABC", "70:5", "10:1,2,3"}));
  }

  // An in-memory copy keeps the stored layout's bytes.
  OdTestDwgFilerPtr copyFiler =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kCurrentVersion, f.database);
  source->dwgOut(copyFiler);
  copyFiler->rewind();
  OdDbXrecordPtr copy = f.make();
  copy->dwgIn(copyFiler);
  EXPECT_EQ(f.impl(copy)->m_data.length(), 40u);
}

TEST(Xrecord, IdFilersCarryTheChainAndReferences) {
  XrecordFixture f;
  const OdDbObjectId owned = f.addObject();
  // 360 is a hard owner and 340 a hard pointer, so one chain holds both an owning and a non-owning
  // reference.
  OdResBufPtr hardOwner = OdResBuf::newRb(360);
  hardOwner->setHandle(owned.getHandle());
  OdResBufPtr pointer = OdResBuf::newRb(340);
  pointer->setHandle(f.wallsId.getHandle());
  OdDbXrecordPtr source = f.make(Chain().text(1, u"A").add(hardOwner).add(pointer).head());

  OdTestDwgFilerPtr filer =
      OdTestDwgFiler::create(OdDb::kIdXlateFiler, OdDb::kCurrentVersion, f.database);
  source->dwgOut(filer);
  filer->rewind();
  // The reader chooses between chain and packed bytes by the receiving xrecord's own translate
  // bit, not by anything in the data. A new xrecord has the bit set, which matches how the source
  // was written.
  OdDbXrecordPtr copy = f.make();
  copy->dwgIn(filer);
  EXPECT_EQ(describe(copy->getResBufChain()), describe(source->getResBufChain()));

  // A purge filer sees only the references.
  OdTestDwgFilerPtr purge =
      OdTestDwgFiler::create(OdDb::kPurgeFiler, OdDb::kCurrentVersion, f.database);
  source->writeDwgFields(purge);
  std::vector<OdDb::ReferenceType> kinds;
  // Filters by the two known ids, so that references filed by the object base do not disturb the
  // comparison. The order left is the item order: owner first, then pointer.
  for (const OdTestDwgFiler::Reference& reference : purge->references()) {
    if (reference.id == owned || reference.id == f.wallsId)
      kinds.push_back(reference.type);
  }
  EXPECT_EQ(kinds,
            (std::vector<OdDb::ReferenceType>{OdDb::kHardOwnershipRef, OdDb::kHardPointerRef}));

  // A file filer reports the owned objects to its controller.
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  OdTestDwgFilerPtr file =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  file->setController(controller);
  source->dwgOut(file);
  const auto& told = controller->references();
  // Searches by id instead of expecting a single entry, since the whole object is filed here and
  // other references may be reported too.
  const auto found = std::find_if(told.begin(), told.end(),
                                  [&](const auto& reference) { return reference.id == owned; });
  ASSERT_NE(found, told.end());
  EXPECT_EQ(found->type, OdDb::kHardOwnershipRef);
}

// A file read reports the objects an xrecord owns, soft and hard, in item order, in both
// layouts, stepping over items of every size; a damaged end stops the report quietly.
TEST(Xrecord, FileReadReportsOwnedObjectsInBothLayouts) {
  XrecordFixture f;
  const OdDbObjectId hard = f.addObject();
  const OdDbObjectId soft = f.addObject();
  const auto handleItem = [](int code, const OdDbObjectId& id) {
    OdResBufPtr item = OdResBuf::newRb(code);
    item->setHandle(id.getHandle());
    return item;
  };
  OdResBufPtr binary = OdResBuf::newRb(310);
  OdBinaryData bytes;
  bytes.resize(7, 0xAB);
  binary->setBinaryChunk(bytes);
  for (const bool legacy : {false, true}) {
    SCOPED_TRACE(legacy);
    OdDbXrecordPtr xrecord = f.make();
    // The layout must be set before the chain is stored: items are packed in whatever layout the
    // xrecord has at that moment, and changing it afterwards would make the bytes unreadable.
    f.impl(xrecord)->m_layout = legacy ? 1 : 0;
    // The owners 360 and 350 stand between strings, points, binary, integers and reals, so a wrong
    // step over any item before an owner loses it. The 330 item is a pointer, not an owner, and
    // must not be reported.
    xrecord->setFromResBufChain(Chain()
                                    .text(1, u"Text")
                                    .point(10, 1, 2, 3)
                                    .add(binary)
                                    .add(handleItem(360, hard))
                                    .int16(70, 5)
                                    .add(handleItem(330, f.wallsId))
                                    .real(40, 0.5)
                                    .int32(90, 7)
                                    .add(handleItem(350, soft))
                                    .text(2, u"after")
                                    .head());
    ASSERT_EQ(f.impl(xrecord)->isLegacyLayout(), legacy);
    // Uses a new controller on each call, so the report after the cut does not contain the owners
    // found before it.
    const auto reported = [&] {
      OdTestFilerControllerPtr controller = OdTestFilerController::create();
      OdTestDwgFilerPtr file =
          OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
      file->setController(controller);
      oddbXrecordReportOwnerReferences(xrecord, file);
      std::vector<std::pair<OdDbObjectId, OdDb::ReferenceType>> told;
      for (const auto& reference : controller->references())
        told.emplace_back(reference.id, reference.type);
      return told;
    };
    EXPECT_EQ(reported(), (std::vector<std::pair<OdDbObjectId, OdDb::ReferenceType>>{
                              {hard, OdDb::kHardOwnershipRef}, {soft, OdDb::kSoftOwnershipRef}}));
    // Cut inside the last owner's handle: only the first is reported.
    OdBinaryData& data = f.impl(xrecord)->m_data;
    // Takes 16 bytes off the current layout or 12 off the legacy one. The closing text item fills
    // 14 or 10 of them, so in both cases the last two bytes of the 350 item's handle are lost.
    const OdUInt32 cut = data.length() - (legacy ? 8u : 12u) - 4u;
    data.resize(cut);
    EXPECT_EQ(reported(), (std::vector<std::pair<OdDbObjectId, OdDb::ReferenceType>>{
                              {hard, OdDb::kHardOwnershipRef}}));
  }
}

TEST(Xrecord, DxfFiling) {
  XrecordFixture f;
  // Longer than the 2047 characters a file filer accepts as one string, so the writer has to split
  // it.
  const OdString long3000(u'x', 3000);
  OdDbXrecordPtr source = f.make(Chain().text(1, long3000).int16(70, 5).head());
  OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  source->writeDxfFields(filer);
  std::vector<int> codes = filer->groupCodes();
  const auto marker = std::find(codes.begin(), codes.end(), 100);
  ASSERT_NE(marker, codes.end());
  // 3000 characters: eleven groups of 255 and one of 195.
  std::vector<int> expected = {100, 280};
  // 3000 = 11 * 255 + 195, hence twelve groups, all repeating the item's own code 1.
  expected.insert(expected.end(), 12, 1);
  expected.push_back(70);
  EXPECT_EQ(std::vector<int>(marker, codes.end()), expected);
  EXPECT_EQ(filer->items().back().integer, 5);
  EXPECT_EQ(filer->items()[filer->items().size() - 2].text.length(), 195);
  // The warning is given once for the long item, not once for each of its twelve pieces.
  EXPECT_EQ(f.host.m_warnings.size(), 1u);

  // Read back: one item per group; without 280 the merge style is 1.
  OdTestDxfFilerPtr input =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, f.database);
  // Filed by hand without a 280 group. The reader looks for 280 first, meets code 1 instead and
  // has to push it back, or the first item would be lost.
  input->writeString(100, OdString(u"AcDbXrecord"));
  input->writeString(1, OdString(u"A"));
  input->writeInt16(70, 7);
  input->rewind();
  OdDbXrecordPtr copy = f.make();
  // A style other than 1, so that the 1 expected after reading can only come from the reader.
  copy->setMergeStyle(4);
  ASSERT_EQ(copy->readDxfFields(input), eOk);
  EXPECT_EQ(copy->mergeStyle(), 1);
  EXPECT_EQ(describe(copy->getResBufChain()), (Lines{"1:A", "70:7"}));

  // A release up to 21 writes no merge style.
  OdTestDxfFilerPtr old = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1014, f.database);
  source->writeDxfFields(old);
  codes = old->groupCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 280), 0);
}

TEST(Xrecord, CodesThatFitARelease) {
  XrecordFixture f;
  struct Row {
    int code;
    OdDb::DwgVersion version;
    bool fits;
  };
  // Up to AC1014 the codes 290..299 and 370..998 are missing; after it 290 is allowed, but
  // 420..998 are not, except 460..469. Codes 300 and 1 fit on either side.
  const Row rows[] = {{300, OdDb::kAC1014, true},  {290, OdDb::kAC1014, false},
                      {370, OdDb::kAC1014, false}, {290, OdDb::kAC1015, true},
                      {420, OdDb::kAC1015, false}, {1, OdDb::kAC1015, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    OdResBufPtr item = OdResBuf::newRb(row.code);
    if (row.code == 290)
      item->setBool(true);
    OdDbXrecordPtr xrecord = f.make(item);
    EXPECT_EQ(oddbXrecordFitsVersion(xrecord, row.version), row.fits);
  }
}

TEST(Xrecord, AuditRepairsMergeStyleAndDamagedData) {
  XrecordFixture f;
  OdDbObjectId id;
  {
    OdDbXrecordPtr xrecord = f.make(sample());
    xrecord->setMergeStyle(9);
    // Overwrites the low byte of the first item's code, turning 1 into 84. The buffer keeps its
    // length, so the audit meets a bad code and not a cut item.
    f.impl(xrecord)->m_data[0] = 84; // a code of no kind
    // Only the id leaves this block: the write-open pointer must be gone before the loop opens the
    // xrecord again.
    id = xrecord->objectId();
  }
  // Reporting runs first and must change nothing, since the fixing pass expects to find the same
  // two errors again.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix ? "fix" : "report");
    OdTestAuditInfo audit;
    audit.setFixMode(fix);
    const OdDbXrecordPtr xrecord = OdDbXrecord::cast(id.openObjectOrThrow(OdDb::kForWrite));
    xrecord->audit(&audit);
    ASSERT_EQ(audit.m_errors.size(), 2u);
    EXPECT_EQ(odTestPrintable(audit.m_errors[0].value),
              "Duplicate record cloning (merge) flag (9)");
    EXPECT_EQ(odTestPrintable(audit.m_errors[0].validation), "Not 0..5");
    EXPECT_EQ(odTestPrintable(audit.m_errors[0].defaultValue), "Set to 1");
    EXPECT_EQ(odTestPrintable(audit.m_errors[1].value), "XRecord contains invalid groupcode");
    EXPECT_EQ(odTestPrintable(audit.m_errors[1].defaultValue), "Removed");
    EXPECT_EQ(audit.errorsFound(), 2);
    EXPECT_EQ(audit.errorsFixed(), fix ? 2 : 0);
  }
  const OdDbXrecordPtr xrecord = OdDbXrecord::cast(id.openObjectOrThrow(OdDb::kForRead));
  EXPECT_EQ(xrecord->mergeStyle(), 1);
  // The repair drops all the items, not just the damaged one: past a code of no kind the size of
  // the item, and so the start of the next, is unknown.
  EXPECT_TRUE(xrecord->getResBufChain().isNull());
}

// A flag (290) and a double of the 460 range: R12 files hold no xrecords, R13 and R14 DXF files
// neither of the codes, DXF files from 2000 on both.
TEST(Xrecord, SaveConversionForOldReleases) {
  XrecordFixture f;
  OdResBufPtr flag = OdResBuf::newRb(290);
  flag->setBool(true);
  struct Row {
    const char* name;
    OdDb::SaveType format;
    OdDb::DwgVersion version;
    bool erased;
  };
  // R12 drops the xrecord in both formats. For R14 only DXF checks the codes, and 290 fails there;
  // R14 DWG keeps the data as it is. From 2000 on DXF skips the check, so 290 and 460 both stay.
  const Row rows[] = {{"R12 DXF", OdDb::kDxf, OdDb::kAC1009, true},
                      {"R12 DWG", OdDb::kDwg, OdDb::kAC1009, true},
                      {"R14 DXF", OdDb::kDxf, OdDb::kAC1014, true},
                      {"R14 DWG", OdDb::kDwg, OdDb::kAC1014, false},
                      {"2000 DXF", OdDb::kDxf, OdDb::kAC1015, false},
                      {"2004 DXF", OdDb::kDxf, OdDb::kAC1018, false}};
  OdResBufPtr value = OdResBuf::newRb(460);
  value->setDouble(100.0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdDbXrecordPtr xrecord = f.make(Chain().add(flag).add(value).head());
    const OdDbObjectId id = xrecord->objectId();
    OdDbObjectImpl::getImpl(xrecord)->decomposeForSave(xrecord, row.format, row.version);
    // The xrecord is dropped by erasing it, so its id still exists and answers whether it was
    // erased.
    EXPECT_EQ(id.isErased(), row.erased);
  }
}

TEST(Xrecord, PathsOfDictionaries) {
  XrecordFixture f;
  OdDbObjectPtr object = f.open(f.addObject());
  OdArray<OdString> keys;
  keys.append(OdString(u"A"));
  keys.append(OdString(u"B"));
  keys.append(OdString(u"C"));
  // A walk without create gives null for a missing path and does not throw.
  EXPECT_TRUE(oddbOpenXrecordByPath(object, keys, /*create=*/false).isNull());
  OdDbObjectId made;
  {
    // Makes the extension dictionary, dictionaries A and B, and the xrecord under C. Only the last
    // key names an xrecord.
    OdDbXrecordPtr xrecord = oddbOpenXrecordByPath(object, keys, /*create=*/true, 4);
    ASSERT_FALSE(xrecord.isNull());
    EXPECT_EQ(xrecord->mergeStyle(), 4);
    made = xrecord->objectId();
  }
  // Found again, with its own merge style.
  OdDbXrecordPtr again = oddbOpenXrecordByPath(object, keys, /*create=*/false, 2);
  ASSERT_FALSE(again.isNull());
  EXPECT_EQ(again->objectId(), made);
  EXPECT_EQ(again->mergeStyle(), 4);
  EXPECT_TRUE(again->isWriteEnabled());
  again.release();

  // A dictionary where an xrecord is asked for.
  EXPECT_EQ(odTestCodeOf([&] { oddbOpenXrecord(object, OdString(u"A"), false); }),
            eNotThatKindOfClass);
  // With create the dictionary under A is not replaced either; doing so would lose B and C beneath
  // it.
  EXPECT_EQ(odTestCodeOf([&] { oddbOpenXrecord(object, OdString(u"A"), true); }),
            eNotThatKindOfClass);
}

} // namespace

// --- the xrecord DXF filer ---

TEST(XrecDxfFiler, WritesOneBufferPerGroupAndReadsThemBack) {
  XrecordFixture f;
  OdDbXrecordPtr xrecord = f.make();
  const OdDbXrecDxfFilerPtr writer = OdDbXrecDxfFiler::createForWrite(f.database);
  // Since this is not a file filer, OdDbXrecord::writeDxfFields neither splits long strings nor
  // gives a warning when it writes to one.
  EXPECT_EQ(writer->filerType(), OdDb::kCopyFiler);
  writer->writeString(1, OdString(u"name"));
  writer->writePoint2d(10, OdGePoint2d(1, 2));
  writer->writeVector2d(11, OdGeVector2d(3, 4));
  writer->writeAngle(50, 1.5);
  writer->writeInt16(70, 7);
  // The groups reach the xrecord here. 2D points and vectors are stored as three coordinates with
  // z = 0.
  writer->storeTo(xrecord);
  EXPECT_EQ(describe(xrecord->getResBufChain()),
            (Lines{"1:name", "10:1,2,0", "11:3,4,0", "50:1.5", "70:7"}));

  const OdDbXrecDxfFilerPtr reader = OdDbXrecDxfFiler::createForRead(xrecord, f.database);
  EXPECT_EQ(reader->filerType(), OdDb::kCopyFiler);
  EXPECT_EQ(reader->nextItem(), 1);
  EXPECT_EQ(reader->readStringValue(), OdString(u"name"));
  EXPECT_EQ(reader->nextItem(), 10);
  OdGePoint3d point;
  reader->readPoint3d(point);
  EXPECT_EQ(point, OdGePoint3d(1, 2, 0));
  OdGePoint2d flat;
  // Reading a value does not move on: the same item is read as a 3D and then as a 2D point, and
  // only nextItem advances.
  reader->readPoint2d(flat);
  EXPECT_EQ(flat, OdGePoint2d(1, 2));
  EXPECT_EQ(reader->nextItem(), 11);
  // The value of group 11 was never read; nextItem steps over it all the same.
  EXPECT_EQ(reader->nextItem(), 50);
  EXPECT_EQ(reader->readAngle(), 1.5);
  EXPECT_FALSE(reader->atEndOfData());
  EXPECT_EQ(reader->nextItem(), 70);
  EXPECT_EQ(reader->readInt16(), 7);
  EXPECT_TRUE(reader->atEndOfData());
}

TEST(XrecDxfFiler, PushBackReturnsTheItemOnceMore) {
  XrecordFixture f;
  OdDbXrecordPtr xrecord = f.make(sample());
  const OdDbXrecDxfFilerPtr reader = OdDbXrecDxfFiler::createForRead(xrecord, f.database);
  EXPECT_EQ(reader->nextItem(), 1);
  EXPECT_EQ(reader->nextItem(), 70);
  EXPECT_EQ(reader->nextItem(), 10);
  // The end is reached once the last item has been fetched, even though its value is still unread.
  // A loop must therefore read the current item before it tests for the end.
  EXPECT_TRUE(reader->atEndOfData());
  reader->pushBackItem();
  // A pushed-back item keeps the data open even at its end; a second push-back is refused.
  EXPECT_FALSE(reader->atEndOfData());
  EXPECT_EQ(odTestCodeOf([&] { reader->pushBackItem(); }), eNotApplicable);
  // Returns the pushed-back 10 again, with its value still readable; after that the reader is at
  // its end as before.
  EXPECT_EQ(reader->nextItem(), 10);
  OdGePoint3d point;
  reader->readPoint3d(point);
  EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
  EXPECT_TRUE(reader->atEndOfData());

  // An empty xrecord is at its end at once.
  OdDbXrecordPtr empty = f.make();
  EXPECT_TRUE(OdDbXrecDxfFiler::createForRead(empty, f.database)->atEndOfData());
}
