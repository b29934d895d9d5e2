// The file dependency list of a real drawing: its text styles register their fonts on load, a
// 2004 save writes them into "AcDb:FileDepList" (not the fallback entry) and a re-read lists the
// same entries.

#include "database/core/values/OdFileDependencyManager.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

// A host that finds every file it is asked for in one folder.
class FindAllHost : public WarningHost {
public:
  OdString findFile(const OdString& fileName, OdRxObject*, OdInt32) override {
    return OdString(u"/fonts/") + fileName;
  }
};

std::set<std::u16string> textEntries(OdDbDatabase* database) {
  const OdFileDependencyManagerPtr manager = oddbGetFileDependencyManager(database);
  std::set<std::u16string> names;
  manager->startIteration(OdString(u"Acad:Text"));
  for (OdInt32 index = manager->nextEntry(); index != 0; index = manager->nextEntry()) {
    OdFileDependencyInfoPtr entry;
    manager->getEntryAt(index, entry, true);
    names.insert(entry->m_fullFileName.wideChars());
  }
  return names;
}

bool contains(const Bytes& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST(FileDependencyManager, CorpusFontsAreListedAndWritten) {
  CorpusScope scope;
  OdStaticRxObject<FindAllHost> host;
  const OdDbDatabasePtr database =
      host.readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
  const std::set<std::u16string> fonts = textEntries(database.get());
  ASSERT_FALSE(fonts.empty());
  for (const std::u16string& font : fonts)
    EXPECT_EQ(font.substr(font.size() - 4), u".shx") << OdString(font.c_str()).ansiChars();

  const Bytes saved = savedDrawing(database.get(), OdDb::kAC1018);
  const Bytes section = pagedSection(saved, u"AcDb:FileDepList");
  ASSERT_GE(section.size(), 8u);
  EXPECT_TRUE(contains(section, "Acad:Text"));
  // Not the fallback entry: the folder the host found the fonts in is written.
  EXPECT_TRUE(contains(section, "/fonts/"));
  for (const std::u16string& font : fonts)
    EXPECT_TRUE(contains(section, OdString(font.c_str()).ansiChars()));

  const OdDbDatabasePtr back = host.readDrawingStream(memoryStream(saved));
  EXPECT_EQ(textEntries(back.get()), fonts);
}

} // namespace
