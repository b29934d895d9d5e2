// Fields and the field list of the corpus drawings through loads and saves, and data links
// through DWG and DXF saves.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/entities/tables/OdDbDataLink.h"
#include "database/entities/tables/OdDbDataLinkImpl.h"
#include "database/entities/tables/OdDbField.h"
#include "fileio/dxf/tests/DxfTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace dxf_test;

// What a field shows of itself, for comparing loads.
struct FieldFacts {
  std::string evaluator;
  std::string code;
  std::string text;
  OdInt32 status = 0;
  OdUInt32 children = 0;
  // Compares the members in declaration order, so a member added to the struct joins each
  // comparison below without further code. The tests rely on this when they compare whole lists of
  // handles and facts.
  bool operator==(const FieldFacts&) const = default;
};

// The fields of the drawing's list, by handle in list order; empty without a list.
std::vector<std::pair<OdUInt64, FieldFacts>> listedFields(OdDbDatabase* database) {
  std::vector<std::pair<OdUInt64, FieldFacts>> fields;
  const OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForRead);
  const OdDbObjectPtr object = named->openEntryByName(u"ACAD_FIELDLIST");
  const OdDbFieldListPtr list = OdDbFieldList::cast(object.get());
  // The cast is null for an entry of another class too, so an empty result does not tell a missing
  // list from a foreign object under that name.
  if (list.isNull())
    return fields;
  EXPECT_FALSE(OdDbObjectImpl::getImpl(list.get())->isProxy());
  for (OdUInt32 i = 0; i < list->numFields(); ++i) {
    const OdDbFieldPtr field = OdDbField::cast(list->fieldId(i).openObjectOrNull().get());
    EXPECT_FALSE(field.isNull());
    // The expectation above records the failure but does not stop the function, so a null field
    // has to be skipped before it is used below.
    if (field.isNull())
      continue;
    EXPECT_FALSE(OdDbObjectImpl::getImpl(field.get())->isProxy());
    // The handle is stored beside the facts, so two results are equal when the same fields stand
    // in the same order under the same handles.
    fields.emplace_back(OdUInt64(field->objectHandle()),
                        FieldFacts{field->evaluatorId().ansiChars(), field->fieldCode().ansiChars(),
                                   field->fieldCodeText(kOdFieldEvaluatedText).ansiChars(),
                                   field->evaluationStatus(), field->childCount()});
  }
  return fields;
}

// Whether any of the handles opens as a field.
bool anyField(OdDbDatabase* database, const std::vector<std::pair<OdUInt64, FieldFacts>>& fields) {
  for (const auto& [handle, facts] : fields) {
    const OdDbObjectId id = database->getObjectIdByHandle(OdDbHandle(handle));
    // The cast matters: a handle that now belongs to an object of another class does not count as
    // a field.
    if (!OdDbField::cast(id.openObjectOrNull().get()).isNull())
      return true;
  }
  return false;
}

// The handles of the FIELDLIST record's 330 groups in a DXF text, in file order.
std::vector<OdUInt64> fieldListHandles(const std::string& text) {
  std::istringstream lines(text);
  std::vector<std::string> items;
  for (std::string line; std::getline(lines, line);) {
    // Group codes may be padded with spaces and lines may end in a carriage return. Trimming both
    // sides lets "  0\r" compare equal to "0" below.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.pop_back();
    const std::size_t start = line.find_first_not_of(' ');
    // A blank line is kept as an empty item. Dropping it would shift the pairing, since even
    // indexes are taken as group codes and odd ones as values.
    items.push_back(start == std::string::npos ? std::string() : line.substr(start));
  }
  std::vector<OdUInt64> handles;
  for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
    if (items[i] != "0" || items[i + 1] != "FIELDLIST")
      continue;
    // Groups 330 before the AcDbIdSet marker can name the owner or reactors of the record, not its
    // fields. The flag is set anew at each 100 group, so handles count only inside that subclass.
    bool idSet = false;
    for (std::size_t j = i + 2; j + 1 < items.size() && items[j] != "0"; j += 2) {
      if (items[j] == "100")
        idSet = items[j + 1] == "AcDbIdSet";
      else if (items[j] == "330" && idSet)
        handles.push_back(std::stoull(items[j + 1], nullptr, 16));
    }
  }
  return handles;
}

OdDbDatabasePtr saved(DxfEngineScope& scope, OdDbDatabase* database, OdDb::SaveType type,
                      OdDb::DwgVersion version) {
  const OdStreamBufPtr written = memoryStream(std::string());
  database->writeDrawing(written, type, version);
  // Writing leaves the position at the end of the stream, and the same stream is read next. An
  // OdError of the save or the load is not caught here and leaves through the calling test.
  written->rewind();
  return scope.host().readDrawingStream(written.get());
}

struct CorpusCase {
  const char* file;
  OdDb::SaveType type;
};

// Runs the same checks on the DXF and the DWG form of one drawing: first the loaded fields, then a
// save at the drawing's own release, then saves for AC1015 with SAVEROUNDTRIP off and on.
TEST(FieldList, Ts1FieldsLoadSaveAndDropForOlderReleases) {
  DxfEngineScope scope;
  for (const CorpusCase& c : {CorpusCase{"libredwg/2000/TS1.dxf", OdDb::kDxf},
                              CorpusCase{"libredwg/2000/TS1.dwg", OdDb::kDwg}}) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file).get());
    const auto fields = listedFields(database.get());
    ASSERT_EQ(fields.size(), 4u);
    // The DXF file is text, so its own FIELDLIST record can be read independently of the loader
    // and gives the expected order. The DWG form has no such text to compare with.
    if (c.type == OdDb::kDxf) {
      std::vector<OdUInt64> order;
      for (const auto& field : fields)
        order.push_back(field.first);
      EXPECT_EQ(order, fieldListHandles(readText(corpusPath(c.file))));
    }
    int sheets = 0;
    int texts = 0;
    for (const auto& [handle, facts] : fields) {
      SCOPED_TRACE(handle);
      if (facts.evaluator == "AcSm") {
        ++sheets;
        EXPECT_EQ(facts.code, "\\AcSm Sheet.Number \\f \"%tc1\"");
        EXPECT_EQ(facts.text, "####");
        EXPECT_EQ(facts.children, 0u);
      } else {
        ++texts;
        EXPECT_EQ(facts.evaluator, "_text");
        EXPECT_EQ(facts.text, "####");
        EXPECT_EQ(facts.children, 1u);
      }
      // Nothing evaluates them: the status is the file's.
      EXPECT_NE(facts.status, 4);
    }
    EXPECT_EQ(sheets, 2);
    EXPECT_EQ(texts, 2);
    const OdDbFieldPtr sheet = OdDbField::cast(
        database->getObjectIdByHandle(OdDbHandle(fields[0].first)).openObjectOrNull().get());

    // At its own release the drawing comes back with every field and the list.
    const OdDb::DwgVersion release = database->originalFileVersion();
    // The comparison covers handles and order as well as facts, so a field saved under a new
    // handle would fail here.
    EXPECT_EQ(listedFields(saved(scope, database.get(), c.type, release).get()), fields);

    // AC1015 without SAVEROUNDTRIP holds neither; the open drawing keeps both.
    database->appServices()->setSAVEROUNDTRIP(false);
    for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
      SCOPED_TRACE(int(type));
      const OdDbDatabasePtr back = saved(scope, database.get(), type, OdDb::kAC1015);
      EXPECT_TRUE(listedFields(back.get()).empty());
      // An empty list does not show that the fields are gone, as they could remain without a list.
      // Their old handles are therefore looked up one by one.
      EXPECT_FALSE(anyField(back.get(), fields));
      EXPECT_EQ(listedFields(database.get()), fields);
    }
    // The setting lives in the application services, outside the database. Setting it back serves
    // the check on the next line and the second file of the loop.
    database->appServices()->setSAVEROUNDTRIP(true);
    EXPECT_EQ(listedFields(saved(scope, database.get(), OdDb::kDwg, OdDb::kAC1015).get()), fields);
  }
}

TEST(DataLink, MadeInMemoryRoundTripsAndLeavesR14Saves) {
  DxfEngineScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/TS1.dwg").get());
  // The link as made, kept for comparing; the resident one is closed before each save.
  const auto fill = [](OdDbDataLinkImpl* impl) {
    impl->m_leadText = u"Excel";
    impl->m_secondText = u"D:\\表格\\book.xlsx";
    // The custom data flag goes together with the one item appended at the end of this function.
    impl->m_optionFlags = 0x11 | OdDbDataLinkImpl::kHasCustomData;
    impl->m_firstSetting = 3;
    impl->m_thirdSetting = 5;
    impl->m_timeStamp.setDate(6, 30, 2023);
    impl->m_timeStamp.setTime(8, 15, 0, 500);
    OdCustomDataItem item{u"Key", OdValue(2.5)};
    impl->m_customData.append(item);
  };
  const OdDbDataLinkPtr made = OdDbDataLink::createObject();
  OdDbDataLinkImpl* impl = OdDbDataLinkImpl::getImpl(made.get());
  fill(impl);
  OdUInt64 handle = 0;
  {
    const OdDbDataLinkPtr link = OdDbDataLink::createObject();
    fill(OdDbDataLinkImpl::getImpl(link.get()));
    const OdDbDictionaryPtr named = oddbOpenNamedObjects(database.get(), OdDb::kForWrite);
    const OdDbDictionaryPtr links = OdDbDictionary::createObject();
    named->setEntry(u"ACAD_DATALINK", links.get());
    links->setEntry(u"Link 1", link.get());
    // The handle is read last, when the dictionary is in the database and the link in the
    // dictionary, because a handle belongs to a database object.
    handle = OdUInt64(link->objectHandle());
  }
  // Finds the link by its handle, so the checks also rely on saves keeping handles.
  const auto linkIn = [&](OdDbDatabase* back) {
    return OdDbDataLink::cast(
        back->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull().get());
  };
  for (const OdDb::SaveType type : {OdDb::kDwg, OdDb::kDxf}) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1024, OdDb::kAC1027}) {
      SCOPED_TRACE(::testing::Message() << int(type) << " " << int(version));
      const OdDbDatabasePtr back = saved(scope, database.get(), type, version);
      const OdDbDataLinkPtr read = linkIn(back.get());
      ASSERT_FALSE(read.isNull());
      const OdDbDataLinkImpl* readImpl = OdDbDataLinkImpl::getImpl(read.get());
      EXPECT_EQ(readImpl->m_leadText, impl->m_leadText);
      EXPECT_EQ(readImpl->m_secondText, impl->m_secondText);
      EXPECT_EQ(readImpl->m_optionFlags, impl->m_optionFlags);
      EXPECT_EQ(readImpl->m_firstSetting, 3);
      EXPECT_EQ(readImpl->m_thirdSetting, 5);
      EXPECT_EQ(readImpl->m_timeStamp, impl->m_timeStamp);
      // Stops the test when the count differs, since the next two lines index the first item.
      ASSERT_EQ(readImpl->m_customData.length(), 1u);
      EXPECT_EQ(readImpl->m_customData[0].key, u"Key");
      EXPECT_EQ(readImpl->m_customData[0].value.getDouble(), 2.5);
    }
  }
  // R14: kept by a DWG save with SAVEROUNDTRIP, erased otherwise; the open drawing keeps it.
  struct Case {
    OdDb::SaveType type;
    bool roundTrip;
    // Whether an object with the link's handle is expected in the drawing read back.
    bool kept;
  };
  for (const Case& c : {Case{OdDb::kDwg, true, true}, Case{OdDb::kDxf, true, false},
                        Case{OdDb::kDwg, false, false}}) {
    SCOPED_TRACE(::testing::Message() << int(c.type) << " " << c.roundTrip);
    database->appServices()->setSAVEROUNDTRIP(c.roundTrip);
    const OdDbDatabasePtr back = saved(scope, database.get(), c.type, OdDb::kAC1014);
    // Opened without a cast to a data link: the question is whether any object still has the
    // handle, whatever class it has after an R14 save.
    const OdDbObjectPtr object =
        back->getObjectIdByHandle(OdDbHandle(handle)).openObjectOrNull().get();
    EXPECT_EQ(!object.isNull(), c.kept);
    EXPECT_FALSE(linkIn(database.get()).isNull());
  }
}

} // namespace
