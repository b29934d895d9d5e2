// The summary information of real 2000 and R14 drawings, which keep it in the "DWGPROPS"
// xrecord: read into the database on load, written back by a save to 2000 and read again the same.

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbDatabaseReactor.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

std::vector<std::u16string> factsOf(OdDbDatabase* database) {
  const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database);
  std::vector<std::u16string> facts{
      info->getTitle().wideChars(),          info->getSubject().wideChars(),
      info->getAuthor().wideChars(),         info->getKeywords().wideChars(),
      info->getComments().wideChars(),       info->getLastSavedBy().wideChars(),
      info->getRevisionNumber().wideChars(), info->getHyperlinkBase().wideChars()};
  for (OdInt32 i = 0; i < info->customCount(); ++i) {
    OdString key;
    OdString value;
    info->getCustomAt(i, key, value);
    facts.push_back(std::u16string(key.wideChars()) + u"=" + value.wideChars());
  }
  return facts;
}

// The group codes of the last "DWGPROPS COOKIE" xrecord that a save wrote into the database.
class DwgPropsWatcher : public OdDbDatabaseReactor {
public:
  void objectModified(const OdDbDatabase*, const OdDbObject* object) override {
    const auto* xrecord = dynamic_cast<const OdDbXrecord*>(object);
    if (!xrecord)
      return;
    const OdResBufPtr chain = xrecord->getResBufChain();
    if (chain.isNull() || chain->groupCode() != 1 ||
        chain->getString() != OdString(u"DWGPROPS COOKIE"))
      return;
    codes.clear();
    for (OdResBufPtr item = chain; !item.isNull(); item = item->next())
      codes.push_back(item->groupCode());
  }
  std::vector<int> codes;
};

bool hasDwgProps(OdDbDatabase* database) {
  return oddbOpenNamedObjects(database, OdDb::kForRead)->hasEntryNamed(OdString(u"DWGPROPS"));
}

TEST(DwgPropsXrecord, CorpusDrawingsLoadAndSaveTheirProperties) {
  struct Case {
    const char* file;
    const char16_t* lastSavedBy; // null: not pinned
  };
  const std::vector<Case> cases{
      {"libredwg/example_2000.dwg", u"rurban"},
      {"acadsharp/sample_AC1015.dwg", nullptr},
      {"acadsharp/sample_AC1014.dwg", nullptr},
  };
  CorpusScope scope;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file));
    EXPECT_FALSE(hasDwgProps(database.get()));
    const std::vector<std::u16string> facts = factsOf(database.get());
    if (c.lastSavedBy)
      EXPECT_EQ(facts[5], c.lastSavedBy);
    EXPECT_FALSE(facts[5].empty());

    OdStaticRxObject<DwgPropsWatcher> watcher;
    database->addReactor(&watcher);
    const Bytes saved = savedDrawing(database.get(), OdDb::kAC1015);
    database->removeReactor(&watcher);
    // The save wrote the whole chain: cookie, texts, ten custom slots, dates, base and count.
    EXPECT_EQ(watcher.codes,
              (std::vector<int>{1,   2,   3,   4,   6,   7,   8,  9,  300, 301, 302, 303,
                                304, 305, 306, 307, 308, 309, 40, 41, 42,  1,   90}));
    // The save's conversion is undone after the write: the entry is gone again.
    EXPECT_FALSE(hasDwgProps(database.get()));
    const OdDbDatabasePtr back = scope.host().readDrawingStream(memoryStream(saved));
    EXPECT_FALSE(hasDwgProps(back.get()));
    EXPECT_EQ(factsOf(back.get()), facts);
  }
}

} // namespace
