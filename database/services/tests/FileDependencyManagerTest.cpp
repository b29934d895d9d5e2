// The file dependency list of a drawing: entries by feature and name, found through the host's
// file search (a file not found drops its entry), examined for changes, walked with the lists of
// referenced drawings, and the dependent file names that keep it informed.

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbDependentFileName.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dbobject_test::DatabaseEngineScope;

// Host services that find the names they were given (as "/found/<name>") and serve in-memory
// drawings by path, counting the reads.
class FilesHost : public ExHostAppServices {
public:
  // Looks in m_real first, then in m_found; an empty string means the file was not found. Names
  // are compared exactly here, case included, although the manager's own keys ignore case.
  OdString findFile(const OdString& fileName, OdRxObject*, OdInt32 hint) override {
    // Recorded before the lookup, so a name that is not found still leaves its search kind behind;
    // the test of dropped entries reads the hint of "none.ctb" that way. A later search for the
    // same name overwrites the value.
    m_hints[std::u16string(fileName.wideChars())] = hint;
    const auto real = m_real.find(std::u16string(fileName.wideChars()));
    if (real != m_real.end())
      return OdString(real->second.c_str());
    for (const auto& name : m_found) {
      if (name == fileName.wideChars())
        return OdString(u"/found/") + fileName;
    }
    return OdString();
  }
  // The key is the path findFile returned, such as "/found/x.dwg", not the name given to addEntry.
  // An unknown path yields a null drawing, and the read is counted all the same because the
  // counter moves before the lookup.
  OdDbDatabasePtr readDrawing(const OdString& fileName, bool, bool, OdUInt32 shareMode,
                              const OdString&) override {
    ++m_reads;
    m_shareMode = shareMode;
    const auto drawing = m_drawings.find(std::u16string(fileName.wideChars()));
    return drawing == m_drawings.end() ? OdDbDatabasePtr() : drawing->second;
  }

  std::vector<std::u16string> m_found;
  std::map<std::u16string, std::u16string> m_real;
  std::map<std::u16string, OdDbDatabasePtr> m_drawings;
  std::map<std::u16string, OdInt32> m_hints;
  int m_reads = 0;
  OdUInt32 m_shareMode = 0;
};

// Binds one drawing to its dependency manager. Members are destroyed in reverse order, so the
// manager and the drawing are released while the host and the engine scope still exist; keep the
// declaration order.
struct ManagerFixture {
  ManagerFixture() {
    database = host.createDatabase(false);
    manager = oddbGetFileDependencyManager(database.get());
  }
  // Collects indexes in the order the manager yields them. startIteration has to come first, since
  // it sets the filter and the position that nextEntry goes on from.
  std::vector<OdInt32> walk(const OdString& filter = OdString(), bool xrefTree = false) {
    std::vector<OdInt32> indexes;
    manager->startIteration(filter, false, false, xrefTree);
    // Index 0 ends the walk, which works because entries are numbered from 1.
    for (OdInt32 index = manager->nextEntry(); index != 0; index = manager->nextEntry())
      indexes.push_back(index);
    return indexes;
  }

  DatabaseEngineScope scope;
  OdStaticRxObject<FilesHost> host;
  OdDbDatabasePtr database;
  OdFileDependencyManagerPtr manager;
};

const OdString kText(u"Acad:Text");
const OdString kImage(u"Acad:Image");
const OdString kXref(u"Acad:XRef");

TEST(FileDependencyManager, EntriesAreCountedByKeyIgnoringCase) {
  ManagerFixture f;
  // The manager belongs to the drawing: asking again returns the same object, so entries added
  // through one pointer are seen through the other.
  EXPECT_EQ(f.manager, oddbGetFileDependencyManager(f.database.get()));
  const OdInt32 first = f.manager->addEntry(kText, OdString(u"txt.shx"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(f.manager->addEntry(kText, OdString(u"TXT.SHX")), first);
  // With noIncrement the existing entry is found and its index returned, but the count stays as it
  // was: two counted adds and this one give 2 below.
  EXPECT_EQ(f.manager->addEntry(kText, OdString(u"txt.shx"), false, /*noIncrement=*/true), first);
  OdFileDependencyInfoPtr entry;
  // The final true reads the entry as it is stored, without examining the file. The host finds no
  // files in this test, and the entry is still returned.
  ASSERT_EQ(f.manager->getEntry(kText, OdString(u"Txt.Shx"), entry, true), eOk);
  EXPECT_EQ(entry->m_referenceCount, 2);
  EXPECT_EQ(entry->m_isModified, 1);

  // Released below one reference it goes; added again it gets its index back.
  EXPECT_EQ(f.manager->releaseEntry(kText, OdString(u"txt.shx")), eOk);
  // The count goes from 2 to 1 with the release by key, and from 1 to 0 here, which removes the
  // entry.
  EXPECT_EQ(f.manager->releaseEntryAt(first), eOk);
  EXPECT_EQ(f.manager->getEntryAt(first, entry, true), eInvalidIndex);
  // A failed lookup clears the pointer passed in, so the entry fetched earlier does not linger in
  // it.
  EXPECT_TRUE(entry.isNull());
  EXPECT_EQ(f.manager->releaseEntry(kText, OdString(u"txt.shx")), eKeyNotFound);
  // The freed index 1 is not handed to a different key: the new image gets 2, and 1 waits for
  // "txt.shx" to return.
  EXPECT_EQ(f.manager->addEntry(kImage, OdString(u"a.png")), 2);
  EXPECT_EQ(f.manager->addEntry(kText, OdString(u"txt.shx")), first);
  EXPECT_EQ(f.manager->releaseEntry(kText, OdString(u"txt.shx"), /*force=*/true), eOk);
  // Valid indexes start at 1; both 0 and a number past the last entry are refused with the same
  // code.
  EXPECT_EQ(f.manager->getEntryAt(0, entry, true), eInvalidIndex);
  EXPECT_EQ(f.manager->getEntryAt(99, entry, true), eInvalidIndex);
}

TEST(FileDependencyManager, FilesNotFoundDropTheirEntries) {
  ManagerFixture f;
  // Of the five names added below, "gone.shx" and "none.ctb" are absent here, which leaves three
  // entries.
  f.host.m_found = {u"txt.shx", u"a.png", u"b.png"};
  const OdInt32 font = f.manager->addEntry(kText, OdString(u"txt.shx"));
  const OdInt32 missing = f.manager->addEntry(kText, OdString(u"gone.shx"));
  const OdInt32 image = f.manager->addEntry(kImage, OdString(u"a.png"));
  const OdInt32 other = f.manager->addEntry(OdString(u"acad:image"), OdString(u"b.png"));
  f.manager->addEntry(OdString(u"Acad:PlotStyle"), OdString(u"none.ctb"));
  // Adding accepts a name whether or not its file exists. By the time entryCount returns, the
  // files have been searched for and the two not found are gone, so the hints and found paths
  // checked below are filled in too.
  EXPECT_EQ(f.manager->entryCount(), 3);
  OdFileDependencyInfoPtr entry;
  EXPECT_EQ(f.manager->getEntryAt(missing, entry, true), eInvalidIndex);

  // The search kind follows the feature; the found file splits into folder and name.
  EXPECT_EQ(f.host.m_hints[u"txt.shx"], 1);
  EXPECT_EQ(f.host.m_hints[u"a.png"], 4);
  EXPECT_EQ(f.host.m_hints[u"none.ctb"], 0);
  ASSERT_EQ(f.manager->getEntryAt(font, entry, true), eOk);
  EXPECT_EQ(entry->m_foundPath, OdString(u"/found/"));
  EXPECT_EQ(entry->m_foundFileName, OdString(u"txt.shx"));

  // The feature filter compares exactly, while keys do not.
  EXPECT_EQ(f.walk(kImage), std::vector<OdInt32>{image});
  EXPECT_EQ(f.walk(), (std::vector<OdInt32>{font, image, other}));
  EXPECT_EQ(oddbFindFileHintOfFeature(kXref), 5);

  OdSmartPtr<OdRxDictionary> features;
  // The pointer goes in null and comes back holding a dictionary. Its keys follow the order in
  // which the features were first added.
  f.manager->collectFeatures(features);
  ASSERT_EQ(features->entryCount(), 3u);
  EXPECT_EQ(features->keyOf(0), kText);
  EXPECT_EQ(features->keyOf(1), kImage);
}

TEST(FileDependencyManager, ExaminingARealFileMarksItsChanges) {
  // Static, so it outlives the scope below that installs it as the system services. Sizes are then
  // read from the disk.
  static OdStaticRxObject<ExSystemServices> files;
  ManagerFixture f;
  const OdTestServicesScope filesScope(&files);
  const fs::path folder = fs::temp_directory_path() / "lumdex_file_dependencies";
  // An existing folder is accepted, and the stream below truncates an existing picture, so
  // leftovers of a run that stopped at an ASSERT do no harm.
  fs::create_directories(folder);
  const fs::path image = folder / "picture.png";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file; the four bytes are on disk before the entry is examined.
  std::ofstream(image) << "1234";
  f.host.m_real[u"picture.png"] = OdString(image.string().c_str()).wideChars();
  const OdInt32 index = f.manager->addEntry(kImage, OdString(u"picture.png"));

  OdFileDependencyInfoPtr entry;
  // Called without the final true, so the file itself is examined and the size becomes 4.
  ASSERT_EQ(f.manager->getEntryAt(index, entry), eOk);
  EXPECT_EQ(entry->m_fileSize, 4);
  // Refreshing accepts the file's present state as the reference, which clears the mark; examining
  // the unchanged file afterwards leaves it clear.
  EXPECT_EQ(f.manager->refreshEntryAt(index), eOk);
  EXPECT_EQ(entry->m_isModified, 0);
  ASSERT_EQ(f.manager->getEntryAt(index, entry), eOk);
  EXPECT_EQ(entry->m_isModified, 0);

  std::ofstream(image) << "123456789";
  // The examination sees nine bytes where the reference had four, so the entry takes the new size
  // and is marked until the next refresh.
  ASSERT_EQ(f.manager->getEntryAt(index, entry), eOk);
  EXPECT_EQ(entry->m_fileSize, 9);
  EXPECT_EQ(entry->m_isModified, 1);
  EXPECT_EQ(f.manager->refreshEntry(kImage, OdString(u"PICTURE.png")), eOk);
  // The entry is not fetched again: the pointer refers to the manager's own object, so the refresh
  // shows through it.
  EXPECT_EQ(entry->m_isModified, 0);
  fs::remove_all(folder);
}

TEST(FileDependencyManager, WalkingTheXrefTreeReadsEachDrawingOnce) {
  ManagerFixture f;
  f.host.m_found = {u"x.dwg", u"host.png", u"inner.png", u"shared.png"};
  // The referenced drawing has a manager of its own with its own numbering, in which "inner.png"
  // gets index 2.
  const OdDbDatabasePtr xref = f.host.createDatabase(false);
  const OdFileDependencyManagerPtr nested = oddbGetFileDependencyManager(xref.get());
  nested->addEntry(kImage, OdString(u"shared.png"));
  const OdInt32 innerIndex = nested->addEntry(kImage, OdString(u"inner.png"));
  f.host.m_drawings[u"/found/x.dwg"] = xref;

  const OdInt32 xrefIndex = f.manager->addEntry(kXref, OdString(u"x.dwg"));
  const OdInt32 shared = f.manager->addEntry(kImage, OdString(u"shared.png"));
  const OdInt32 next = f.manager->addEntry(kImage, OdString(u"host.png"));
  // The xref, then its image's copy (one the host holds already is not repeated), then the
  // host's next entries.
  const std::vector<OdInt32> first = f.walk(OdString(), /*xrefTree=*/true);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], xrefIndex);
  // Copies are numbered above 65536, apart from the host's own entries, which are numbered from 1.
  EXPECT_GT(first[1], 65536);
  EXPECT_EQ(first[2], shared);
  EXPECT_EQ(first[3], next);
  EXPECT_EQ(f.host.m_reads, 1);
  EXPECT_EQ(f.host.m_shareMode, 64u);
  OdFileDependencyInfoPtr copy;
  ASSERT_EQ(f.manager->getEntryAt(first[1], copy, true), eOk);
  EXPECT_EQ(copy->m_fullFileName, OdString(u"inner.png"));
  // The copy keeps the file name but not the index it had in the referenced drawing.
  EXPECT_NE(copy->m_index, innerIndex);

  // A second walk reads nothing again and meets the copy among the entries; without the tree
  // the copy is passed over; detached, it is gone.
  const std::vector<OdInt32> second = f.walk(OdString(), true);
  EXPECT_EQ(f.host.m_reads, 1);
  // The copy is now an entry of the host's list and comes last, after the host's own three, where
  // the first walk met it right behind its xref.
  EXPECT_EQ(second, (std::vector<OdInt32>{xrefIndex, shared, next, first[1]}));
  EXPECT_EQ(f.walk(), (std::vector<OdInt32>{xrefIndex, shared, next}));
  f.manager->detachNestedEntries();
  // The xref entry has been walked already, so even a tree walk does not bring the detached copy
  // back.
  EXPECT_EQ(f.walk(OdString(), true), (std::vector<OdInt32>{xrefIndex, shared, next}));
}

TEST(DependentFileName, OwnersKeepTheManagerInformed) {
  ManagerFixture f;
  OdDbDatabase* database = f.database.get();
  // An entry whose count reached zero no longer exists, so a null result counts as 0. The entry is
  // read as stored, because the host would find none of these files.
  const auto count = [&](const char16_t* name) {
    OdFileDependencyInfoPtr entry;
    f.manager->getEntry(kXref, OdString(name), entry, true);
    return entry.isNull() ? 0 : entry->m_referenceCount;
  };
  OdDbDependentFileName file(u"Acad:XRef");
  file.assign(OdString(), database, true); // empty over empty: nothing
  EXPECT_FALSE(file.isRegistered());
  file.assign(OdString(u"a.dwg"), database, true);
  file.assign(OdString(u"a.dwg"), database, true); // the same name again: the count stays
  EXPECT_EQ(count(u"a.dwg"), 1);
  // A new name releases the old entry and adds the new one, so a single owner never holds two.
  file.assign(OdString(u"b.dwg"), database, true);
  EXPECT_EQ(count(u"a.dwg"), 0);
  EXPECT_EQ(count(u"b.dwg"), 1);
  file.setErased(true, database);
  EXPECT_EQ(count(u"b.dwg"), 0);
  EXPECT_FALSE(file.isRegistered());
  // Erasing released the entry but kept the name, so un-erasing can register "b.dwg" again without
  // being told it.
  file.setErased(false, database);
  EXPECT_EQ(count(u"b.dwg"), 1);
  file.registerEntry(database); // registered already: nothing
  EXPECT_EQ(count(u"b.dwg"), 1);

  OdDbDependentFileName later(u"Acad:XRef");
  // With update false the name is stored without telling the manager, and the registerEntry that
  // follows does not add it either: the count stays 0.
  later.assign(OdString(u"c.dwg"), database, /*update=*/false);
  later.registerEntry(database);
  EXPECT_EQ(count(u"c.dwg"), 0);

  // An empty name stays empty, and the extensions "shx" and "ttf" are kept. Having a dot is not
  // enough: "b" is not taken for a font extension, so "a.b" becomes "a.b.shx".
  const struct {
    const char16_t* name;
    const char16_t* expected;
  } names[] = {{u"", u""},
               {u"txt", u"txt.shx"},
               {u"txt.shx", u"txt.shx"},
               {u"arial.ttf", u"arial.ttf"},
               {u"a.b", u"a.b.shx"}};
  for (const auto& n : names)
    EXPECT_EQ(oddbFontFileNameWithShx(OdString(n.name)), OdString(n.expected))
        << odTestPrintable(OdString(n.name));
}

} // namespace
