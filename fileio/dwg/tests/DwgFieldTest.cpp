// Fields through the DWG object streams of 2004, 2007 and 2010, damaged field records, and the
// fields of a corpus drawing.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dwg_test;

// One record's parts as written.
struct Record {
  // The record's bytes; once the writer has released its buffer this holds the whole record, so
  // reading back needs only this member and, for 2010 and later, the handle start.
  OdBinaryData data;
  OdBinaryData handles;
  OdBinaryData strings;
  // Bit at which the references begin. Records of 2010 and later carry no size field to derive it
  // from, so it has to travel beside the bytes.
  OdUInt32 handleStart = 0;
};

// Builds a parent field under handle 0x50 whose code points at child 0 under 0x51, with a double,
// a long and an object id among its data values, so that one record holds text, numbers and
// references at once.
class DwgFieldRecords : public ::testing::Test {
protected:
  DwgFieldRecords() {
    oddwgInitStreamClasses();
    OdDbField::registerClass();
    controller->startDbLoading(drawing.database.get());
    const OdDbFieldPtr child = OdDbField::pseudoConstructor();
    child->setFieldCode(u"\\AcVar Filename \\f \"%fn2\"");
    child->setEvaluatorId(u"AcVar");
    child->setEvaluatedText(u"图纸.dwg");
    // The child goes in first because the parent stores its id, both as a child and as a data
    // value below.
    childId = drawing.database->addObject(child.get(), OdDbObjectId(), OdDbHandle(0x51));
    field = OdDbField::pseudoConstructor();
    fieldId = drawing.database->addObject(field.get(), OdDbObjectId(), OdDbHandle(0x50));
    field->setEvaluatorId(u"_text");
    field->setFieldCode(u"File: %<\\_FldIdx 0>%");
    field->appendChildField(childId);
    field->setEvaluatedText(u"File: 图纸.dwg");
    field->setFormatString(u"%fn2");
    OdFieldValue checksum;
    checksum.setDouble(350.0);
    field->setDataValue(u"ACFD_FIELDTEXT_CHECKSUM", checksum);
    OdFieldValue attdef;
    attdef.setLong(1);
    field->setDataValue(u"ACFD_FIELDTEXT_ATTDEF", attdef);
    // An id as a data value makes the record file a reference from inside the value data, apart
    // from the one in the child list.
    const OdValue owner(childId);
    field->setDataValue(u"ObjectPropertyId", owner);
  }
  ~DwgFieldRecords() override {
    // Members are destroyed only after this body, so the field has to be let go here, before its
    // class is unregistered.
    field.release();
    controller->startDbLoading(nullptr);
    OdDbDatabaseImpl::getImpl(drawing.database)->m_pFilerController.release();
    OdDbField::unregisterClass();
    oddwgUninitStreamClasses();
  }

  // Tests the newest release first, since each comparison also accepts everything later: 2010 and
  // up, then 2007, then the older split stream.
  OdDwgFileSplitStreamPtr newStream(OdDb::DwgVersion version) const {
    if (version >= OdDb::kAC1024)
      return OdRxObjectImpl<OdDwgR24FileSplitStream>::createObject();
    if (version >= OdDb::kAC1021)
      return OdRxObjectImpl<OdDwgR21FileSplitStream>::createObject();
    return OdRxObjectImpl<OdDwgFileSplitStream>::createObject();
  }

  // The object's record: type, size, then what `write` files.
  Record write(OdDb::DwgVersion version, const std::function<void(OdDbDwgFiler*)>& body) {
    // The version is set before the stream opens on the controller, and the same version picks the
    // stream class.
    controller->setDwgVersion(version, 0);
    Record record;
    const OdDwgFileSplitStreamPtr out = newStream(version);
    out->setObjectId(fieldId);
    if (version >= OdDb::kAC1021) {
      // The branch also takes streams of 2010 and later, so the cast relies on that class deriving
      // from the 2007 one.
      auto* split = static_cast<OdDwgR21FileSplitStream*>(out.get());
      split->openWriteSplit(&record.data, &record.handles, &record.strings, controller.get());
    } else {
      out->openWriteSplit(&record.data, &record.handles, controller.get());
    }
    out->writeObjectType(0x1F4);
    // Only records before 2010 reserve room for a size directly after the type.
    if (version < OdDb::kAC1024)
      out->writeSizePlaceholder();
    body(out);
    // Releasing completes the record, so the handle start is taken after it and not before.
    out->releaseBuffer();
    record.handleStart = out->handleStart();
    return record;
  }

  // A stream positioned at the record's data.
  OdDwgFileSplitStreamPtr reader(OdDb::DwgVersion version, Record& record) {
    controller->setDwgVersion(version, 0);
    const OdDwgFileSplitStreamPtr in = newStream(version);
    // Split mode and the object id are set before the buffer opens; the object id is the base for
    // references stored relative to the filed object.
    in->setSplitHandles(true);
    in->setObjectId(fieldId);
    in->openBuffer(&record.data, controller.get());
    // The type has to be consumed before the streams are set up. ASSERT macros cannot be used here
    // because the function returns a value.
    EXPECT_EQ(in->readObjectType(), 0x1F4);
    // For 2010 and later the start comes from the writer and must be known before
    // readObjectStreams; older records derive it from their size field.
    if (version >= OdDb::kAC1024)
      in->setHandleStart(record.handleStart);
    in->readObjectStreams();
    return in;
  }

  // Members are built in this order and destroyed in reverse, so the scope outlives the drawing
  // and the drawing outlives the controller.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;
  OdTestFilerControllerPtr controller = OdTestFilerController::create();
  OdDbObjectId childId;
  OdDbObjectId fieldId;
  OdDbFieldPtr field;
};

// The record is read to its last bit, and the field read back writes the same record again.
TEST_F(DwgFieldRecords, FieldWithChildDataAndCachedValueRoundTrips) {
  // One release for each of the three stream classes newStream can return.
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1021, OdDb::kAC1024}) {
    SCOPED_TRACE(version);
    Record record = write(version, [&](OdDbDwgFiler* filer) { field->writeDwgFields(filer); });
    const OdDwgFileSplitStreamPtr in = reader(version, record);
    const OdDbFieldPtr read = OdDbField::pseudoConstructor();
    ASSERT_EQ(read->readDwgFields(in), eOk);
    EXPECT_TRUE(in->isAtEnd());
    // The references may be followed by padding up to the next full byte, so fewer than eight bits
    // may remain.
    EXPECT_LT(in->bitsLeft(OdDbDwgFiler::RecordPart::kReferences), 8u);
    // Only some releases keep text in a stream of its own; for the others there is nothing to
    // measure.
    if (in->stringStream()) {
      EXPECT_EQ(in->bitsLeft(OdDbDwgFiler::RecordPart::kStrings), 0u);
    }

    EXPECT_EQ(read->fieldCode(), u"File: %<\\_FldIdx 0>%");
    EXPECT_EQ(read->fieldCodeText(kOdFieldEvaluatedText), u"File: 图纸.dwg");
    EXPECT_TRUE(read->isTextWithChildren());
    ASSERT_EQ(read->childCount(), 1u);
    EXPECT_EQ(read->childId(0), childId);
    EXPECT_EQ(read->dataValue(u"ACFD_FIELDTEXT_CHECKSUM").getDouble(), 350.0);
    OdInt32 attdef = 0;
    EXPECT_TRUE(read->dataValue(u"ACFD_FIELDTEXT_ATTDEF").getLong(attdef));
    EXPECT_EQ(attdef, 1);
    EXPECT_EQ(read->dataValue(u"ObjectPropertyId").objectIdOrNull(), childId);

    // The copy is written under the same object id as the original, so equal content has to give
    // equal bytes. The handle start is compared too, as it is not part of the bytes.
    const Record again = write(version, [&](OdDbDwgFiler* filer) { read->writeDwgFields(filer); });
    EXPECT_EQ(again.handleStart, record.handleStart);
    EXPECT_EQ(std::vector<OdUInt8>(again.data.begin(), again.data.end()),
              std::vector<OdUInt8>(record.data.begin(), record.data.end()));
  }
}

// Counts beyond the data left end the read with OdError 83 before they size anything.
TEST_F(DwgFieldRecords, DamagedCountsAreImproperlyRead) {
  // 2147483632, still positive as a signed 32-bit number but far beyond what these short records
  // could hold.
  constexpr OdInt32 kHuge = 0x7FFFFFF0;
  // Each tail writes a whole body that stops at the damaged count; its flag tells whether the
  // release is 2007 or later.
  struct Row {
    const char* name;
    std::function<void(OdDbDwgFiler*, bool)> tail;
  };
  // The field's record up to its value, with no children and objects.
  const auto head = [&](OdDbDwgFiler* filer, bool r21) {
    // The qualified call skips the field's own override and files only the base object's part,
    // leaving the rest to be written by hand.
    field->OdDbObject::writeDwgFields(filer);
    filer->writeString(u"AcVar");
    filer->writeString(u"\\AcVar Date");
    // The child count, the same place where the first row puts its huge number, followed by the
    // object count.
    filer->writeInt32(0);
    filer->writeInt32(0);
    // Releases before 2007 have one more string here; leaving it out would shift all that follows,
    // and the damaged count would be read as something else.
    if (!r21)
      filer->writeString(u"");
    for (int i = 0; i < 5; ++i)
      filer->writeInt32(0);
    filer->writeString(u"");
  };
  const Row rows[] = {
      {"children",
       [&](OdDbDwgFiler* filer, bool) {
         field->OdDbObject::writeDwgFields(filer);
         filer->writeString(u"AcVar");
         filer->writeString(u"code");
         filer->writeInt32(kHuge);
       }},
      {"text bytes",
       [&](OdDbDwgFiler* filer, bool r21) {
         head(filer, r21);
         // From 2007 on a value starts with an extra number before its type.
         if (r21)
           filer->writeInt32(2);
         filer->writeInt32(kOdValueString);
         filer->writeInt32(kHuge);
       }},
      {"data entries",
       [&](OdDbDwgFiler* filer, bool r21) {
         head(filer, r21);
         // An intact empty value lets the read get as far as the entry count.
         OdFieldValue().dwgOutFields(filer);
         filer->writeString(u"");
         filer->writeInt32(0);
         filer->writeInt32(kHuge);
       }},
      {"negative data entries",
       [&](OdDbDwgFiler* filer, bool r21) {
         head(filer, r21);
         OdFieldValue().dwgOutFields(filer);
         filer->writeString(u"");
         filer->writeInt32(0);
         // Taken as unsigned, -1 would become 4294967295, so the sign has to be caught as well as
         // the size.
         filer->writeInt32(-1);
       }},
  };
  // One release from each side of the 2007 layout change, so that both forms of head are read.
  for (const OdDb::DwgVersion version : {OdDb::kAC1018, OdDb::kAC1027}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + " " + std::to_string(version));
      Record record =
          write(version, [&](OdDbDwgFiler* filer) { row.tail(filer, version >= OdDb::kAC1021); });
      const OdDwgFileSplitStreamPtr in = reader(version, record);
      const OdDbFieldPtr read = OdDbField::pseudoConstructor();
      // The lambda drops the return value, so the code can only arrive as a thrown error.
      EXPECT_EQ(odTestCodeOf([&] { read->readDwgFields(in); }), eObjectImproperlyRead);
    }
  }
}

// The group 2 of the FIELD record with the handle in a DXF file.
std::string dxfFieldCode(const std::string& path, const std::string& handle) {
  const std::vector<OdUInt8> bytes = readBytes(path);
  std::istringstream lines(std::string(bytes.begin(), bytes.end()));
  std::vector<std::string> items;
  for (std::string line; std::getline(lines, line);) {
    // Files with CRLF line ends leave the carriage return behind getline, which would spoil each
    // comparison below.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    items.push_back(line);
  }
  // Lines come in pairs of group code and value, so even indexes are codes. A match needs FIELD as
  // the value at i + 1 and the handle in the very next pair, at i + 3.
  for (std::size_t i = 0; i + 3 < items.size(); i += 2) {
    if (items[i + 1] != "FIELD" || items[i + 3] != handle)
      continue;
    // Group 0 starts the next record and ends the search. Codes are compared with their padding to
    // three columns.
    for (std::size_t j = i + 4; j + 1 < items.size() && items[j] != "  0"; j += 2) {
      if (items[j] == "  2")
        return items[j + 1];
    }
  }
  // An empty result means no such record or no group 2 in it.
  return std::string();
}

// The four fields of TS1 read whole: no proxy, no warning, the codes of the same drawing's DXF.
TEST(DwgCorpusFields, Ts1FieldsReadWhole) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/TS1.dwg"));
  for (const OdUInt64 handle : {0x14E, 0x14F, 0x15E, 0x15F}) {
    SCOPED_TRACE(handle);
    const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
    const OdDbFieldPtr field = OdDbField::cast(id.openObjectOrNull().get());
    ASSERT_FALSE(field.isNull());
    EXPECT_FALSE(OdDbObjectImpl::getImpl(field)->isProxy());
  }
  EXPECT_TRUE(std::find(scope.host().m_warnings.begin(), scope.host().m_warnings.end(),
                        std::make_pair(eObjectImproperlyRead,
                                       database->getObjectIdByHandle(OdDbHandle(0x15F)))) ==
              scope.host().m_warnings.end());

  const OdDbFieldPtr sheet =
      OdDbField::cast(database->getObjectIdByHandle(OdDbHandle(0x15F)).openObjectOrNull().get());
  const std::string expected = dxfFieldCode(corpusPath("libredwg/2000/TS1.dxf"), "15F");
  // Pins the text taken from the DXF first, so a failed lookup stops the test here instead of
  // blaming the DWG read.
  ASSERT_EQ(expected, "\\AcSm Sheet.Number \\f \"%tc1\"");
  EXPECT_EQ(std::string(sheet->fieldCode().ansiChars()), expected);
  EXPECT_EQ(sheet->evaluatorId(), u"AcSm");
  EXPECT_EQ(sheet->fieldCodeText(kOdFieldEvaluatedText), u"####");
  OdString property;
  EXPECT_TRUE(sheet->dataValue(u"SheetSetPropertyName").getString(property));
  EXPECT_EQ(property, u"Number");

  const OdDbFieldPtr text =
      OdDbField::cast(database->getObjectIdByHandle(OdDbHandle(0x15E)).openObjectOrNull().get());
  // The text field holds only a placeholder; index 0 leads to its first child, the sheet field
  // above.
  EXPECT_EQ(text->fieldCode(), u"%<\\_FldIdx 0>%");
  EXPECT_TRUE(text->isTextWithChildren());
  EXPECT_EQ(text->childId(0), sheet->objectId());
  EXPECT_EQ(text->evaluationOptions(), 63);
  EXPECT_EQ(text->dataValue(u"ACFD_FIELDTEXT_CHECKSUM").getDouble(), 350.0);

  const OdDbFieldListPtr list = OdDbFieldList::cast(
      database->getObjectIdByHandle(OdDbHandle(0x150)).openObjectOrNull().get());
  ASSERT_FALSE(list.isNull());
  ASSERT_EQ(list->numFields(), 4u);
  // Indexes count from zero, so 2 is the third entry, as 0x15E is third among the handles checked
  // above.
  EXPECT_EQ(list->fieldId(2), text->objectId());
}

} // namespace
