/*
 * Writes fields and field lists to in-memory DWG and DXF filers, reads them back into fresh
 * objects and checks what survived. The round trips write the object that was read a second time
 * and compare the logs of both writes, so a member lost in reading shows up as a difference. A
 * filer has to be rewound between writing and reading. Streams put together by hand cover input
 * that the objects' own writers would not give, such as more children than announced. Ids come
 * from entities that the fixture adds to its drawing under fixed handles.
 */
#include "database/entities/tables/OdDbField.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// What a filer log holds, value by value, for comparing two writes.
std::vector<std::string> logOf(const std::vector<OdTestFilerValue>& values) {
  std::vector<std::string> lines;
  for (const OdTestFilerValue& value : values) {
    // Ids and handles are logged as numbers, so logs of different objects can be compared as text.
    // Of the reals just the first is logged, and of a byte block its length.
    std::string line = std::to_string(int(value.kind)) + "/" + std::to_string(value.groupCode) +
                       ":" + std::to_string(value.integer) + ":" + std::to_string(value.reals[0]) +
                       ":" + value.text.ansiChars() + ":" + std::to_string(value.bytes.size()) +
                       ":" + std::to_string(OdUInt64(value.id.getHandle())) + ":" +
                       std::to_string(OdUInt64(value.handle));
    lines.push_back(line);
  }
  return lines;
}

// Writes one value as a run of groups that ends with "ACVALUE_END". The data comes from a callback
// because its group code and type depend on the data type: 330 for an object id, 140 for a double,
// 1 for a string, 91 for a long.
void writeValueGroups(OdDbDxfFiler* filer, OdInt32 dataType, const std::function<void()>& data,
                      const OdChar* format) {
  filer->writeInt32(93, 2);
  filer->writeInt32(90, dataType);
  data();
  filer->writeInt32(94, 0);
  filer->writeString(300, format);
  filer->writeString(302, u"");
  filer->writeString(304, u"ACVALUE_END");
}

class FieldFiling : public ::testing::Test {
protected:
  FieldFiling() {
    OdDbField::registerClass();
    // Fixed handles make the logged numbers the same in every run, and ids[0] to ids[2] follow the
    // handle order.
    for (const OdUInt64 handle : {0x40, 0x41, 0x42})
      ids.push_back(drawing.database->addObject(drawing.newEntity().get(), drawing.modelSpaceId,
                                                OdDbHandle(handle)));
  }
  ~FieldFiling() override { OdDbField::unregisterClass(); }

  static OdDbFieldPtr newField() { return OdDbField::pseudoConstructor(); }

  // A field with every member set, as a file of AC1021 or later gives it.
  OdDbFieldPtr fullField() const {
    // Filling the field through the DXF reader sets all members in one pass, including the error
    // text and the cached value. The tests that start from it therefore depend on readDxfFields
    // working.
    OdTestDxfFilerPtr dxf =
        OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
    dxf->writeSubclassMarker(u"AcDbField");
    dxf->writeString(1, u"AcVar");
    dxf->writeString(2, u"\\AcVar Date \\f \"%tc1\"");
    dxf->writeString(4, u"%tc1");
    // Counts come before what they count: 90 announces the two children in 360, and 97 the one
    // object in 331.
    dxf->writeInt32(90, 2);
    dxf->writeObjectId(360, ids[0]);
    dxf->writeObjectId(360, ids[1]);
    dxf->writeInt32(97, 1);
    dxf->writeObjectId(331, ids[2]);
    dxf->writeInt32(91, 5);
    dxf->writeInt32(92, 1);
    dxf->writeInt32(94, 2);
    dxf->writeInt32(95, 2);
    dxf->writeInt32(96, 7);
    dxf->writeString(300, u"no error");
    // Here 93 is the number of named values that follow, each led by its name in group 6. Inside
    // writeValueGroups the same code opens a single value, so its meaning depends on where it
    // stands.
    dxf->writeInt32(93, 2);
    dxf->writeString(6, u"ObjectPropertyId");
    writeValueGroups(
        dxf, kOdValueObjectId, [&] { dxf->writeObjectId(330, ids[2]); }, u"");
    dxf->writeString(6, u"ACFD_FIELDTEXT_CHECKSUM");
    writeValueGroups(
        dxf, kOdValueDouble, [&] { dxf->writeDouble(140, 350.0); }, u"");
    // Group 7 names the key of the field's own value, where group 6 names the entries of its data.
    dxf->writeString(7, u"ACFD_FIELD_VALUE");
    writeValueGroups(
        dxf, kOdValueString, [&] { dxf->writeString(1, u"cached"); }, u"%tc1");
    // Differs from the value "cached" in case alone, so a test can tell whether the shown text
    // came from here or from the value. The 6 that follows equals its length.
    dxf->writeString(301, u"CACHED");
    dxf->writeInt32(98, 6);
    dxf->rewind();
    OdDbFieldPtr field = newField();
    // EXPECT and not ASSERT: a fatal googletest assertion returns without a value, which does not
    // compile in a function that returns one.
    EXPECT_EQ(field->readDxfFields(dxf), eOk);
    return field;
  }

  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  std::vector<OdDbObjectId> ids;
};

// A field written, read into a fresh one and written again gives the same data, by release and
// filer; files before AC1021 carry the format string beside the code.
TEST_F(FieldFiling, DwgRoundTripKeepsEveryMember) {
  const OdDbFieldPtr full = fullField();
  // Runs eight combinations, both filer types with four releases, because the layout depends on
  // the release and the copy filer has rules of its own.
  for (const OdDb::FilerType type : {OdDb::kFileFiler, OdDb::kCopyFiler}) {
    for (const OdDb::DwgVersion version :
         {OdDb::kAC1015, OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1027}) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(version));
      OdTestDwgFilerPtr first = OdTestDwgFiler::create(type, version, drawing.database);
      full->writeDwgFields(first);
      first->rewind();
      const OdDbFieldPtr read = newField();
      ASSERT_EQ(read->readDwgFields(first), eOk);
      // Every value written has to be consumed. A reader that skipped or added a step would stop
      // at another position even if the members looked right.
      EXPECT_EQ(first->readPosition(), first->values().size());
      OdTestDwgFilerPtr second = OdTestDwgFiler::create(type, version, drawing.database);
      read->writeDwgFields(second);
      EXPECT_EQ(logOf(second->values()), logOf(first->values()));

      EXPECT_EQ(read->fieldCode(), u"\\AcVar Date \\f \"%tc1\"");
      EXPECT_EQ(read->evaluatorId(), u"AcVar");
      EXPECT_EQ(read->fieldCodeText(kOdFieldEvaluatedText), u"CACHED");
      EXPECT_EQ(read->evaluationOptions(), 5);
      ASSERT_EQ(read->childCount(), 2u);
      EXPECT_EQ(read->childId(1), ids[1]);
      EXPECT_EQ(read->dataValue(u"ACFD_FIELDTEXT_CHECKSUM").getDouble(), 350.0);
      EXPECT_EQ(read->dataValue(u"ObjectPropertyId").objectIdOrNull(), ids[2]);
      // Data keys are case-sensitive: the lower-case spelling finds nothing and gives an invalid
      // value.
      EXPECT_FALSE(read->dataValue(u"acfd_fieldtext_checksum").isValid());

      // The object ids are followed by the format string only before AC1021.
      std::size_t at = 0;
      // ids[2] is also the data of ObjectPropertyId, so the search stops at the first soft pointer
      // to it, the entry in the list of objects.
      while (at < first->values().size() &&
             (first->values()[at].kind != Kind::SoftPointerId || first->values()[at].id != ids[2]))
        ++at;
      // Guards the read of the following value and also stops the test when the search ran off the
      // end.
      ASSERT_LT(at + 1, first->values().size());
      const OdTestFilerValue& next = first->values()[at + 1];
      if (version < OdDb::kAC1021) {
        EXPECT_EQ(next.kind, Kind::String);
        EXPECT_EQ(next.text, u"%tc1");
      } else {
        // From AC1021 on, an integer follows the object ids directly, so a reader that expected
        // the format string there would lose its place.
        EXPECT_EQ(next.kind, Kind::Int32);
      }
    }
  }
}

TEST_F(FieldFiling, CopyFilerDropsNullChildren) {
  const OdDbFieldPtr field = newField();
  field->appendChildField(ids[0]);
  // A null id is accepted as a child in memory; the difference appears when the field is filed. Of
  // the two children a copy keeps one, while a file keeps both.
  field->appendChildField(OdDbObjectId());
  for (const OdDb::FilerType type : {OdDb::kCopyFiler, OdDb::kFileFiler}) {
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, OdDb::kAC1027, drawing.database);
    field->writeDwgFields(filer);
    filer->rewind();
    const OdDbFieldPtr read = newField();
    read->readDwgFields(filer);
    EXPECT_EQ(read->childCount(), type == OdDb::kCopyFiler ? 1u : 2u);
  }
}

TEST_F(FieldFiling, DxfRoundTripAndCacheKey) {
  const OdDbFieldPtr full = fullField();
  OdTestDxfFilerPtr first = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  full->writeDxfFields(first);
  first->rewind();
  const OdDbFieldPtr read = newField();
  ASSERT_EQ(read->readDxfFields(first), eOk);
  OdTestDxfFilerPtr second = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  read->writeDxfFields(second);
  // Comparing whole logs covers the members that have no check of their own here, such as the
  // error text.
  EXPECT_EQ(logOf(second->items()), logOf(first->items()));

  // A DXF field keeps the key it names; a DWG field is read under the default key.
  auto cacheKeyOf = [](const OdDbField* field) {
    // The key is looked for in the field's output: the first group 7 is taken, and an empty string
    // means that none was written.
    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
    field->writeDxfFields(dxf);
    for (const OdTestFilerValue& item : dxf->items())
      if (item.groupCode == 7)
        return item.text;
    return OdString();
  };
  // The smallest field that shows the key: the subclass marker, the key and one value.
  OdTestDxfFilerPtr keyed = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  keyed->writeSubclassMarker(u"AcDbField");
  keyed->writeString(7, u"MY_KEY");
  writeValueGroups(
      keyed, kOdValueLong, [&] { keyed->writeInt32(91, 3); }, u"");
  keyed->rewind();
  const OdDbFieldPtr field = newField();
  field->readDxfFields(keyed);
  EXPECT_EQ(cacheKeyOf(field), u"MY_KEY");
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  field->writeDwgFields(dwg);
  dwg->rewind();
  // Read back into the same object, which held MY_KEY until now, so the default key has to replace
  // the old one and not merely fill an empty place.
  field->readDwgFields(dwg);
  EXPECT_EQ(cacheKeyOf(field), u"ACFD_FIELD_VALUE");
}

TEST_F(FieldFiling, DxfCodePiecesFormatAndChildren) {
  OdString code;
  // Long enough to be split, and the running alphabet makes a lost or swapped piece visible in the
  // comparison below.
  for (int i = 0; i < 600; ++i)
    code += OdChar(u'A' + i % 26);
  const OdDbFieldPtr field = newField();
  field->setFieldCode(code);
  struct Row {
    OdDb::DwgVersion version;
    const OdChar* format;
    bool groupFour;
  };
  // Group 4 needs both an older release and a format to write. The second row lacks the format and
  // the third is too new.
  const Row rows[] = {
      {OdDb::kAC1018, u"%lu2", true}, {OdDb::kAC1018, u"", false}, {OdDb::kAC1021, u"%lu2", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.version) + OdString(row.format).ansiChars());
    field->setFormatString(row.format);
    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, row.version);
    field->writeDxfFields(dxf);
    const std::vector<int> codes = dxf->groupCodes();
    // Protects the reads below, which use the first five codes and codes[5].
    ASSERT_GE(codes.size(), 6u);
    // After the marker and the evaluator id in group 1, the 600 characters take three groups: two
    // leading pieces in 3 and the last one in 2.
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 5),
              (std::vector<int>{100, 1, 3, 3, 2}));
    EXPECT_EQ(codes[5] == 4, row.groupFour);
    dxf->rewind();
    const OdDbFieldPtr read = newField();
    // With a code already present, the check also shows that the pieces replace it and are not
    // appended to it.
    read->setFieldCode(u"old code");
    read->readDxfFields(dxf);
    EXPECT_EQ(read->fieldCode(), code);
  }

  // More children than announced: the extra ones are skipped.
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  dxf->writeSubclassMarker(u"AcDbField");
  // Announces one child although two follow, so ids[0] is kept and ids[1] is passed over.
  dxf->writeInt32(90, 1);
  dxf->writeObjectId(360, ids[0]);
  dxf->writeObjectId(360, ids[1]);
  dxf->rewind();
  const OdDbFieldPtr read = newField();
  read->readDxfFields(dxf);
  ASSERT_EQ(read->childCount(), 1u);
  EXPECT_EQ(read->childId(0), ids[0]);

  // Without the subclass the field stays as it was.
  OdTestDxfFilerPtr other = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  // The object read just before is used again because it holds a child, so an unwanted reset would
  // show in the count.
  other->writeSubclassMarker(u"AcDbOther");
  other->writeString(2, u"x");
  other->rewind();
  read->readDxfFields(other);
  EXPECT_EQ(read->childCount(), 1u);
}

TEST_F(FieldFiling, FieldListDropsIdsWithoutObjects) {
  // Gives an id for a handle that no object in the drawing has.
  const OdDbObjectId missing = drawing.database->getObjectIdByHandle(OdDbHandle(0x999), true);
  const OdDbFieldListPtr list = OdDbFieldList::pseudoConstructor();
  for (const OdDbObjectId& id : {ids[1], missing, ids[0], ids[1]})
    list->addFieldId(id);
  // Four ids were added and three are listed: the repeated ids[1] is refused, while the id without
  // an object is accepted, since adding does not look behind the id.
  ASSERT_EQ(list->numFields(), 3u);

  // DWG: ids without an object are dropped.
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  list->writeDwgFields(dwg);
  dwg->rewind();
  const OdDbFieldListPtr fromDwg = OdDbFieldList::pseudoConstructor();
  ASSERT_EQ(fromDwg->readDwgFields(dwg), eOk);
  ASSERT_EQ(fromDwg->numFields(), 2u);
  // The remaining ids keep their order after the one between them is dropped.
  EXPECT_EQ(fromDwg->fieldId(0), ids[1]);
  EXPECT_EQ(fromDwg->fieldId(1), ids[0]);

  // The flag between the count and the ids comes back from DWG.
  OdTestDwgFilerPtr flagged =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  const OdDbFieldListPtr withFlag = OdDbFieldList::pseudoConstructor();
  // The qualified call writes just the base object's part. The list's own part follows by hand,
  // which makes it possible to set the flag to true.
  withFlag->OdDbObject::writeDwgFields(flagged);
  flagged->writeInt32(1);
  flagged->writeBool(true);
  flagged->writeSoftPointerId(ids[0]);
  flagged->rewind();
  ASSERT_EQ(withFlag->readDwgFields(flagged), eOk);
  OdTestDwgFilerPtr rewritten =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  withFlag->writeDwgFields(rewritten);
  // The flag is checked through the rewritten log: had it been lost, the second write would differ
  // from the stream made by hand.
  EXPECT_EQ(logOf(rewritten->values()), logOf(flagged->values()));

  // DXF: the handles resolve in order once read (at once without a loader).
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1018, drawing.database);
  list->writeDxfFields(dxf);
  // The count in 90 is followed by three ids, so the DXF writer still puts out the one without an
  // object. It disappears on reading.
  EXPECT_EQ(dxf->groupCodes(), (std::vector<int>{100, 90, 330, 330, 330, 100}));
  dxf->rewind();
  const OdDbFieldListPtr fromDxf = OdDbFieldList::pseudoConstructor();
  // An entry present before the read has to be gone afterwards: reading replaces the list and does
  // not add to it.
  fromDxf->addFieldId(ids[2]);
  ASSERT_EQ(fromDxf->readDxfFields(dxf), eOk);
  ASSERT_EQ(fromDxf->numFields(), 2u);
  EXPECT_EQ(fromDxf->fieldId(0), ids[1]);
  EXPECT_EQ(fromDxf->fieldId(1), ids[0]);
}

} // namespace
