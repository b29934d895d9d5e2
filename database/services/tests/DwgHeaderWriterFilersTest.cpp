// The drawing header written to in-memory filers: read back it gives the same header, id-only
// filers see the ids alone, and a wblock clone filer is told about "ACAD".

#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/testsupport/OdTestFilers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

// Soft pointers and soft ownership ids do not count here, so one of those in an id-only filer's
// data would be taken for a plain value by the test below.
bool isId(OdTestFilerValueKind kind) {
  return kind == OdTestFilerValueKind::HardPointerId ||
         kind == OdTestFilerValueKind::HardOwnershipId;
}

// The filer is returned positioned after the last value, so a caller that wants to read from it
// has to rewind it first.
OdSmartPtr<OdTestDwgFiler> writtenHeader(OdDbDatabase* database, OdDb::FilerType type,
                                         OdDb::DwgVersion version = OdDb::kCurrentVersion) {
  const OdSmartPtr<OdTestDwgFiler> filer = OdTestDwgFiler::create(type, version, database);
  OdDbDatabaseImpl::getImpl(database)->writeDwgHeader(filer.get());
  return filer;
}

// Values as comparable text: kind, integer, reals, text and id.
std::vector<std::string> flattened(const OdTestDwgFiler& filer) {
  // Ids are compared by handle because object ids belong to one database, whereas two databases
  // created alike give the same handles. Reals go through std::to_string with its six decimals, so
  // smaller differences do not show.
  std::vector<std::string> result;
  for (const OdTestFilerValue& value : filer.values()) {
    std::string text = std::to_string(int(value.kind)) + ":" + std::to_string(value.integer);
    for (double real : value.reals)
      text += "," + std::to_string(real);
    text += ":" + narrow(value.text) + ":" + std::to_string(OdUInt64(value.id.getHandle()));
    result.push_back(text);
  }
  return result;
}

TEST(DwgHeaderWriterFilers, AnInMemoryCopyReadsBackToTheSameHeader) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr source = scope.host().createDatabase(true);
  // Three settings changed from those of a new database; otherwise a reader that dropped them
  // would go unnoticed, as the copy starts out with the same defaults.
  source->setLTSCALE(2.5);
  source->setCELWEIGHT(OdDb::kLnWt050);
  source->setDIMASZ(0.75);
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015, OdDb::kCurrentVersion}) {
    SCOPED_TRACE(int(version));
    const OdSmartPtr<OdTestDwgFiler> filer = writtenHeader(source.get(), OdDb::kCopyFiler, version);
    // A new database has the kept defaults at the start.
    if (version == OdDb::kCurrentVersion) {
      const std::vector<OdTestFilerValue>& values = filer->values();
      // Stops the test before the fixed indexes below could run past the end of the vector.
      ASSERT_GT(values.size(), 11u);
      EXPECT_EQ(values[0].integer, 0); // REQUIREDVERSIONS
      EXPECT_EQ(values[1].reals[0], 412148564080.0);
      EXPECT_EQ(values[2].reals[0], 1.0);
      EXPECT_EQ(values[5].text, OdString(u"m"));
      EXPECT_TRUE(values[6].text.isEmpty());
    }
    const OdDbDatabasePtr copy = scope.host().createDatabase(true);
    filer->rewind();
    // No array for the arrow names is passed, not even for the oldest release in the list, and the
    // read must still succeed.
    ASSERT_EQ(OdDbDatabaseImpl::getImpl(copy.get())->readDwgHeader(filer.get(), nullptr), eOk);
    // The reader must take exactly as many values as the writer wrote; a leftover means that the
    // two disagree on the layout.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    // Writing the copy out again compares the whole header value by value, including fields
    // without a check of their own here.
    EXPECT_EQ(flattened(*writtenHeader(copy.get(), OdDb::kCopyFiler, version)), flattened(*filer));
    EXPECT_EQ(copy->getLTSCALE(), 2.5);
  }
}

TEST(DwgHeaderWriterFilers, IdOnlyFilersSeeTheIdsAlone) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  // The copy filer gets values and ids together, so its id count is the base for the id-only
  // filers.
  const OdSmartPtr<OdTestDwgFiler> copy = writtenHeader(database.get(), OdDb::kCopyFiler);
  std::size_t copyIds = 0;
  for (const OdTestFilerValue& value : copy->values())
    copyIds += isId(value.kind) ? 1 : 0;
  for (const OdDb::FilerType type : {OdDb::kIdFiler, OdDb::kPurgeFiler}) {
    SCOPED_TRACE(int(type));
    const OdSmartPtr<OdTestDwgFiler> filer = writtenHeader(database.get(), type);
    const std::vector<OdTestFilerValue>& values = filer->values();
    // Before the camera values of the last group nothing but ids.
    const auto firstValue = std::find_if(values.begin(), values.end(),
                                         [](const OdTestFilerValue& v) { return !isId(v.kind); });
    // Has to be fatal, since the next line dereferences the iterator.
    ASSERT_NE(firstValue, values.end());
    EXPECT_EQ(firstValue->kind, OdTestFilerValueKind::Bool); // CAMERADISPLAY
    std::size_t ids = 0;
    for (const OdTestFilerValue& value : values)
      ids += isId(value.kind) ? 1 : 0;
    // The font table and the viewport entity header table come in addition.
    EXPECT_EQ(ids, copyIds + 2);
    // The count alone would not tell which ids were added, so the font table is looked for by its
    // object id.
    const auto fontTable = std::find_if(values.begin(), values.end(), [&](const auto& v) {
      return v.id == oddbOpenFontTable(database.get())->objectId();
    });
    EXPECT_NE(fontTable, values.end());
  }
}

TEST(DwgHeaderWriterFilers, AWblockFilerIsToldAboutAcad) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdTestFilerControllerPtr controller = OdTestFilerController::create();
  const OdSmartPtr<OdTestDwgFiler> withController =
      OdTestDwgFiler::create(OdDb::kWblockCloneFiler, OdDb::kCurrentVersion, database.get());
  // The controller has to be attached before the header is written, because the references are
  // reported to it during the write.
  withController->setController(controller.get());
  OdDbDatabaseImpl::getImpl(database.get())->writeDwgHeader(withController.get());
  // Calling back() on an empty vector is undefined, so an empty list must end the test here.
  ASSERT_FALSE(controller->references().empty());
  // The registered application is the last reference reported; a reference reported after it would
  // break this check.
  EXPECT_EQ(controller->references().back().id, database->getRegAppAcadId());
  EXPECT_EQ(controller->references().back().type, OdDb::kHardPointerRef);
  // A copy filer is told nothing.
  const OdTestFilerControllerPtr quiet = OdTestFilerController::create();
  const OdSmartPtr<OdTestDwgFiler> copy =
      OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kCurrentVersion, database.get());
  copy->setController(quiet.get());
  OdDbDatabaseImpl::getImpl(database.get())->writeDwgHeader(copy.get());
  EXPECT_TRUE(quiet->references().empty());
}

} // namespace
