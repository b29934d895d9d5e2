/*
 * Exercises the host services as a whole: variables reached by name or by setter, the release
 * texts, font substitution and mapping, the file search, and helper objects made on first use. The
 * file search is tested twice, once against recorded system services that show the exact order of
 * places tried, and once against a real temporary folder tree. Environment variables, system
 * services and class registrations are global state, so scope objects set them up and put them
 * back, and they must be created before the calls that depend on them.
 */
#include "database/core/host/OdDbHostAppServices.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdCrypt.h"
#include "database/core/host/OdDbLayoutManager.h"
#include "database/core/host/OdDbLibraryInfo.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/host/OdFontMapper.h"
#include "database/core/host/OdPwdCache.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/values/OdVariant.h"

#include "runtime/testsupport/TestSupport.h"

#include "platform/win32/registry/WinRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string narrow(const OdString& text) {
  return odTestPrintable(text);
}

// The code page is named so that the conversion does not depend on the system's own setting.
OdString wide(const std::string& text) {
  return OdString(text.c_str(), CP_ANSI_1252);
}

// Sets an environment variable for the life of the scope.
class EnvironmentScope {
public:
  // Only the pointer to the name is kept, so the name must outlive the scope; the string literals
  // passed in this file do.
  EnvironmentScope(const char* name, const std::string& value) : m_name(name) {
    // The old value is copied before setenv runs, since setenv may change or invalidate the string
    // that getenv returned.
    if (const char* previous = std::getenv(name))
      m_previous = previous;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentScope() {
    // An empty optional means the variable did not exist, which differs from one set to an empty
    // text, so it is removed again and not set to "".
    if (m_previous)
      setenv(m_name, m_previous->c_str(), 1);
    else
      unsetenv(m_name);
  }

private:
  const char* m_name;
  std::optional<std::string> m_previous;
};

OdDbDatabasePtr databaseNamed(const std::string& fileName) {
  OdDbDatabasePtr database(new OdDbDatabase, kOdRxObjAttach);
  // The name is put straight into the implementation object, so no drawing has to be opened or
  // even exist; the file search takes the drawing's folder from it.
  OdDbDatabaseImpl::getImpl(database.get())->m_fileName = wide(fileName);
  return database;
}

// System services that log every file the engine tests and find only the listed files.
class RecordingFileServices : public OdTestSystemServices {
public:
  // The names are logged in call order, which makes m_tried the exact search sequence. A file
  // counts as found only when its full text is in m_existing; with that set empty, a search runs
  // through all its places.
  bool accessFile(const OdString& fileName, OdUInt32 accessMode) override {
    EXPECT_EQ(accessMode, static_cast<OdUInt32>(OdFile::kRead));
    m_tried.push_back(narrow(fileName));
    return m_existing.count(narrow(fileName)) != 0;
  }
  std::vector<std::string> m_tried;
  std::set<std::string> m_existing;
};

// A temporary folder removed at the end of the scope.
class TemporaryFolder {
public:
  TemporaryFolder() {
    // mkdtemp replaces the six X characters in place with a unique ending, so it needs a writable
    // string and not a literal.
    std::string pattern = (fs::temp_directory_path() / "hostservicesXXXXXX").string();
    m_path = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() {
    // The overload with an error code is used because a failed removal must not throw out of a
    // destructor.
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
  }
  // Creates the file (and its folders) with the given contents; returns its path.
  std::string add(const std::string& relative, const std::string& contents = "x") const {
    const fs::path file = m_path / relative;
    // An output file stream does not create folders, so they have to exist before it opens the
    // file.
    fs::create_directories(file.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the contents are
    // written out before the path is returned.
    std::ofstream(file, std::ios::binary) << contents;
    return file.string();
  }
  std::string path(const std::string& relative = "") const {
    // Joining an empty path would leave a separator at the end, so the folder itself is returned
    // without joining.
    return relative.empty() ? m_path.string() : (m_path / relative).string();
  }

private:
  fs::path m_path;
};

TEST(HostAppServices, HostVariablesByNameHaveTheirDefaults) {
  using Value = std::variant<bool, OdInt16, OdInt32, double, std::string>;
  struct Row {
    const char* name;
    Value value;
  };
  // The order counts as well as the content: row i is compared with hostVariableAt(i), so a
  // variable added to the services must be added here at the same place. The type of each value
  // counts too, since OdInt16{1} and OdInt32{1} expect different variant types.
  const Row rows[] = {
      {"ATTREQ", true},
      {"ATTDIA", false},
      {"BLIPMODE", false},
      {"DELOBJ", true},
      {"FILEDIA", true},
      {"COORDS", OdInt16{1}},
      {"DRAGMODE", OdInt16{2}},
      {"OSMODE", OdInt16{37}},
      {"PICKFIRST", true},
      {"PICKBOX", OdInt16{3}},
      {"PICKADD", OdInt16{2}},
      {"PICKSTYLE", OdInt16{1}},
      {"LWDISPSCALE", 0.55},
      {"LWDEFAULT", OdInt32{25}},
      {"FONTALT", std::string("simplex.shx")},
      {"PLINETYPE", OdInt16{2}},
      {"SAVEROUNDTRIP", true},
      {"PROXYSHOW", OdInt32{1}},
      {"TEXTFILL", true},
      {"PREVIEW_WIDTH", OdInt32{180}},
      {"PREVIEW_HEIGHT", OdInt32{85}},
      {"GRIPHOVER", OdInt16{3}},
      {"GRIPOBJLIMIT", OdInt16{100}},
      {"GRIPTIPS", OdInt16{1}},
      {"HPASSOC", OdInt16{1}},
      {"LOCALROOTPREFIX", std::string()},
      {"LOGFILEMODE", OdInt16{0}},
      {"MAXHATCHDENSITY", OdInt32{1000000}},
      {"FIELDDISPLAY", OdInt16{1}},
      {"R12SaveDeviation", 0.0},
      {"R12SaveAccuracy", OdInt16{8}},
      {"AcisSaveAsMode", OdInt16{0}},
      {"AcisProxyMode", true},
      {"UCSVIEW", OdInt16{1}},
      {"SAVEDWGCHECKSUM", true},
      {"GRIPBLOCK", OdInt16{0}},
      {"GRIPCOLOR", OdInt16{160}},
      {"GRIPDYNCOLOR", OdInt16{140}},
      {"GRIPHOT", OdInt16{1}},
      {"GRIPS", OdInt16{1}},
      {"GRIPSIZE", OdInt16{5}},
      {"SAVEFIDELITY", OdInt16{1}},
      {"DWFOSNAP", true},
      {"DGNOSNAP", true},
      {"THUMBSIZE", OdInt16{3}},
      {"PUBLISHHATCH", OdInt16{1}},
      {"OPENPARTIAL", OdInt16{1}},
      {"DGNIMPORTMAX", 0.0},
      {"PDFOSNAP", true},
      {"XFADECTL", OdInt16{50}},
      {"PLINECACHE", false},
      {"DxfTextAdjustAlignment", false},
      {"RecomputeDimBlocksRequired", true},
      {"MtMode", OdInt16{0}},
  };
  // Both counts are checked before the loop, so a variable that exists in the services but not in
  // these rows cannot go unnoticed.
  ASSERT_EQ(std::size(rows), 54u);
  ASSERT_EQ(OdDbHostAppServices::numHostVariables(), 54u);

  OdStaticRxObject<OdDbHostAppServices> services;
  for (OdUInt32 index = 0; index < std::size(rows); ++index) {
    const Row& row = rows[index];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(narrow(OdDbHostAppServices::hostVariableAt(index).name), row.name);
    const OdVariant value = services.getHostVariable(wide(row.name));
    // get_if gives null unless the row holds that very type, so one branch runs for each row. The
    // variant's type is asserted before its value is read, which ends the test at a wrong type.
    if (const bool* flag = std::get_if<bool>(&row.value)) {
      ASSERT_EQ(value.varType(), OdVariant::kBool);
      EXPECT_EQ(value.getBool(), *flag);
    } else if (const OdInt16* small = std::get_if<OdInt16>(&row.value)) {
      ASSERT_EQ(value.varType(), OdVariant::kInt16);
      EXPECT_EQ(value.getInt16(), *small);
    } else if (const OdInt32* large = std::get_if<OdInt32>(&row.value)) {
      ASSERT_EQ(value.varType(), OdVariant::kInt32);
      EXPECT_EQ(value.getInt32Value(), *large);
    } else if (const double* real = std::get_if<double>(&row.value)) {
      ASSERT_EQ(value.varType(), OdVariant::kDouble);
      EXPECT_EQ(value.getDouble(), *real);
    } else {
      ASSERT_EQ(value.varType(), OdVariant::kString);
      EXPECT_EQ(narrow(value.getString()), std::get<std::string>(row.value));
    }
  }
  EXPECT_EQ(OdDbHostAppServices::findHostVariable(u"ATTREQ")->type, OdDbHostVarType::kBool);
  EXPECT_EQ(OdDbHostAppServices::findHostVariable(u"FONTALT")->type, OdDbHostVarType::kString);
  EXPECT_EQ(OdDbHostAppServices::findHostVariable(u"NOSUCHVAR"), nullptr);
  // Valid indexes are 0 to 53, so 54 is the first one refused.
  EXPECT_THROW(OdDbHostAppServices::hostVariableAt(54), OdError);
}

TEST(HostAppServices, HostVariablesAreSetByNameThroughTheSetters) {
  OdStaticRxObject<OdDbHostAppServices> services;
  OdVariant value;
  // Names are found whatever their letter case. The setters of the variant return the variant
  // itself, so a single object is refilled with another type for each call.
  services.setHostVariable(u"osmode", value.setInt16(-5));
  EXPECT_EQ(services.getOSMODE(), -5);
  services.setHostVariable(u"SaveRoundTrip", value.setBool(false));
  EXPECT_FALSE(services.getSAVEROUNDTRIP());
  services.setHostVariable(u"FONTALT", value.setString(u"txt.shx"));
  // The value set by name is seen through the function that the font code asks, so both use the
  // same storage.
  EXPECT_EQ(narrow(services.alternateFontName()), "txt.shx");
  // The opposite direction: a value set by its own setter is read back by name.
  services.setLWDISPSCALE(2.5);
  EXPECT_EQ(services.getHostVariable(u"LWDISPSCALE").getDouble(), 2.5);

  struct Bad {
    const char16_t* name;
    OdResult code;
  };
  // Both rows are given a 32-bit 1. The unknown name fails at the search, while OSMODE is found
  // but holds a 16-bit value; the types must match exactly, and even a number that would fit is
  // not converted.
  const Bad bad[] = {{u"NOSUCHVAR", eKeyNotFound}, {u"OSMODE", eInvalidInput}};
  for (const Bad& row : bad) {
    SCOPED_TRACE(narrow(row.name));
    try {
      services.setHostVariable(row.name, OdVariant().setInt32(1));
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), row.code);
    }
  }
  EXPECT_THROW(services.getHostVariable(u"NOSUCHVAR"), OdError);
  // A refused value must leave the variable alone, so the -5 set at the start is still there.
  EXPECT_EQ(services.getOSMODE(), -5);
}

TEST(HostAppServices, ThumbnailSizeFollowsThumbsize) {
  struct Row {
    OdInt16 thumbSize;
    OdInt32 size;
  };
  // Settings 0 to 8 have sizes of their own. Any other value, such as 9, 12 or -1, gets the
  // largest size, 2560.
  const Row rows[] = {{0, 64},   {1, 128},  {2, 256},  {3, 512},  {4, 1024},  {5, 1440},
                      {6, 1600}, {7, 1920}, {8, 2560}, {9, 2560}, {12, 2560}, {-1, 2560}};
  OdStaticRxObject<OdDbHostAppServices> services;
  OdInt32 width = 0;
  OdInt32 height = 0;
  // Before any setter runs, the default THUMBSIZE of 3 applies, giving 512 by 512.
  services.thumbnailSize(width, height);
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 512);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.thumbSize);
    services.setTHUMBSIZE(row.thumbSize);
    services.thumbnailSize(width, height);
    EXPECT_EQ(width, row.size);
    EXPECT_EQ(height, row.size);
  }
}

TEST(HostAppServices, LibraryReleaseAndFixedAnswers) {
  OdTestStartedRuntime runtime;
  OdStaticRxObject<OdDbHostAppServices> services;
  // The minor release is written with two digits, so major 3 and minor 8 read as 3.08.
  EXPECT_EQ(narrow(services.libraryReleaseText()), "3.08");
  EXPECT_EQ(narrow(services.libraryVersionText()), "3.08");
  EXPECT_EQ(services.libraryProductCode(), 3);
  EXPECT_EQ(services.libraryMajorRelease(), 3);
  EXPECT_EQ(services.libraryMinorRelease(), 8);
  EXPECT_FALSE(services.libraryProductName().isEmpty());
  EXPECT_FALSE(services.libraryCompanyName().isEmpty());
  const OdString fullVersion = oddbGetLibraryInfo()->fullVersion();
  // The full version is compared with the product name the services give, so the test does not
  // depend on what that name is.
  EXPECT_EQ(narrow(fullVersion), narrow(services.libraryProductName()) + " 3.08.1.0");
  EXPECT_EQ(narrow(services.unsupportedQuery()), "*unsupported*");
  EXPECT_EQ(narrow(services.messageOfCode(eInvalidInput)), "Invalid input");
  // A null object is reported through the return value, not by an exception.
  EXPECT_EQ(services.pageOutObjects(nullptr), eInvalidInput);
}

TEST(HostAppServices, SubstituteFontName) {
  struct Row {
    const char* name;
    OdInt32 kind;
    const char* expected;
  };
  // The gdt font gets no substitute under kind 1, with or without its extension and in either
  // letter case, but under kind 2 it is treated like the others. Kinds 3 and 4 get none at all.
  const Row rows[] = {
      {"gdt", 1, ""},
      {"GDT.SHX", 1, ""},
      {"gdt.shx", 2, "simplex.shx"},
      {"romans", 1, "simplex.shx"},
      {"romans.shx", 2, "simplex.shx"},
      {"arial.ttf", 3, ""},
      {"bigfont", 4, ""},
  };
  OdStaticRxObject<OdDbHostAppServices> services;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " kind " + std::to_string(row.kind));
    EXPECT_EQ(narrow(services.substituteFontName(wide(row.name), row.kind)), row.expected);
  }
  services.setFONTALT(u"txt.shx");
  // The substitute is taken from FONTALT at the time of the call, so a change shows at once.
  EXPECT_EQ(narrow(services.substituteFontName(u"romans", 1)), "txt.shx");
}

TEST(HostAppServices, FindFileTriesPlacesInOrder) {
  OdTestStartedRuntime runtime;
  const OdTestDatabaseClassesScope classes;
  OdStaticRxObject<RecordingFileServices> files;
  OdTestServicesScope servicesScope(&files);
  // Three entries parted by semicolons: the empty one in the middle is skipped, and the last is
  // searched as C:/acad/two/, with its backslashes turned and its closing separator not doubled.
  EnvironmentScope acad("ACAD", "/acad/one;;C:\\acad\\two\\");
  OdStaticRxObject<OdDbHostAppServices> services;
  services.setSystemFontFolder(u"/sys/fonts");
  // The separators are mixed on purpose of the case: the drawing's folder must still come out as
  // /dwg/host.
  const OdDbDatabasePtr database = databaseNamed("/dwg/host\\main.dwg");

  struct Row {
    const char* name;
    OdInt32 hint;
    bool withDatabase;
    std::vector<std::string> tried;
  };
  // Each search starts with the name as given and then the bare file name. Hint 5 goes on to the
  // drawing's folder, with the whole relative path first and the bare name after it, each also
  // with ".dwg" when it has no extension. The font hints go through the ACAD folders, and hints 1
  // and 3 end in the system font folder. Duplicate tries, as with arial.ttf, are kept, so the
  // lists compare the calls one for one.
  const Row rows[] = {
      {"a/b/c",
       5,
       true,
       {"a/b/c", "c", "/dwg/host/a/b/c", "/dwg/host/a/b/c.dwg", "/dwg/host/c", "/dwg/host/c.dwg"}},
      {"x/../y/./z.png",
       4,
       true,
       {"x/../y/./z.png", "z.png", "/dwg/host/y/z.png", "/dwg/host/z.png"}},
      {"a\\b", 5, false, {"a/b", "b"}},
      {"arial",
       3,
       true,
       {"arial.ttf", "arial.ttf", "/acad/one/arial.ttf", "C:/acad/two/arial.ttf",
        "/sys/fonts/arial.ttf"}},
      {"gdt",
       1,
       true,
       {"gdt", "gdt", "/acad/one/gdt.shx", "C:/acad/two/gdt.shx", "/dwg/host/gdt.shx",
        "/sys/fonts/gdt.shx.ttf"}},
      {"ltypeshp",
       2,
       false,
       {"ltypeshp.shx", "ltypeshp.shx", "/acad/one/ltypeshp.shx", "C:/acad/two/ltypeshp.shx"}},
      {"pats\\hatch.pat",
       6,
       false,
       {"pats/hatch.pat", "hatch.pat", "/acad/one/hatch.pat", "C:/acad/two/hatch.pat"}},
      {"fonts/sim.TtC",
       1,
       true,
       {"fonts/sim.TtC", "sim.TtC", "/acad/one/sim.TtC", "C:/acad/two/sim.TtC",
        "/sys/fonts/sim.TtC"}},
      {"notes.txt", 0, true, {"notes.txt", "notes.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " hint " + std::to_string(row.hint));
    files.m_tried.clear();
    const OdString found =
        services.findFile(wide(row.name), row.withDatabase ? database.get() : nullptr, row.hint);
    // No file is listed as existing yet, so each search fails and shows its full sequence.
    EXPECT_TRUE(found.isEmpty());
    EXPECT_EQ(files.m_tried, row.tried);
  }

  // An object that is no database is not searched.
  files.m_tried.clear();
  const OdPwdCachePtr notADatabase = OdPwdCacheImpl::createObject();
  services.findFile(u"c", notADatabase.get(), 5);
  // Without a drawing's folder, only the given name and the bare name are tried, and here they are
  // the same.
  EXPECT_EQ(files.m_tried, (std::vector<std::string>{"c", "c"}));

  // The first place that has the file wins.
  files.m_existing = {"C:/acad/two/gdt.shx", "/dwg/host/gdt.shx"};
  // The file is missing from /acad/one and present in the next two places; the second ACAD folder
  // comes before the drawing's folder, so it wins.
  EXPECT_EQ(narrow(services.findFile(u"gdt", database.get(), 1)), "C:/acad/two/gdt.shx");
}

TEST(HostAppServices, FindFileOnAFolderTree) {
  OdTestStartedRuntime runtime;
  const OdTestDatabaseClassesScope classes;
  ExSystemServices system;
  OdTestServicesScope servicesScope(&system);
  TemporaryFolder tree;
  // romans.shx is put into both support folders, so the result shows that the order of the entries
  // in ACAD decides.
  const std::string firstShx = tree.add("support/romans.shx");
  tree.add("extra/romans.shx");
  const std::string shape = tree.add("extra/ltypeshp.shx");
  const std::string pattern = tree.add("extra/hatches.pat");
  const std::string trueType = tree.add("fonts/arial.ttf");
  const std::string hostShx = tree.add("drawings/gdt.shx");
  tree.add("drawings/main.dwg");
  const std::string xref = tree.add("drawings/parts/wheel.dwg");
  tree.add("drawings/parts/bare.dwg");
  // One entry ends in a separator and the other does not; both have to work.
  EnvironmentScope acad("ACAD", tree.path("support") + ";" + tree.path("extra") + "/");
  OdStaticRxObject<OdDbHostAppServices> services;
  services.setSystemFontFolder(wide(tree.path("fonts")));
  const OdDbDatabasePtr database = databaseNamed(tree.path("drawings/main.dwg"));

  struct Row {
    const char* name;
    OdInt32 hint;
    std::string expected;
  };
  // Hint 3 looks for a TrueType file, so gdt finds nothing although gdt.shx lies beside the
  // drawing. Of a path from another machine only the bare name is tried beside the drawing:
  // wheel.dwg and bare.dwg are in the parts folder below it, so those two rows come back empty,
  // while the relative parts\wheel is found.
  const Row rows[] = {
      {"romans", 1, firstShx},
      {"ltypeshp", 2, shape},
      {"hatches.pat", 6, pattern},
      {"arial", 3, trueType},
      {"arial.ttf", 1, trueType},
      {"gdt", 1, hostShx},
      {"gdt", 3, ""},
      {"parts\\wheel", 5, xref},
      {"C:\\old\\place\\parts\\wheel.dwg", 5, ""},
      {"C:\\old\\place\\bare", 5, ""},
      {"missing", 1, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " hint " + std::to_string(row.hint));
    EXPECT_EQ(narrow(services.findFile(wide(row.name), database.get(), row.hint)), row.expected);
  }
  // A drawing found beside the host drawing by its bare name, with ".dwg" added.
  tree.add("drawings/bare.dwg");
  // This name found nothing in the table above; the one change is the new file in the drawing's
  // own folder.
  EXPECT_EQ(narrow(services.findFile(u"C:\\old\\place\\bare", database.get(), 5)),
            tree.path("drawings/bare.dwg"));
}

TEST(HostAppServices, ObjectsMadeOnFirstUse) {
  OdTestStartedRuntime runtime;
  OdStaticRxObject<OdDbHostAppServices> services;

  // The validator's implementation lives above this layer: without its class there is none.
  EXPECT_EQ(services.defaultPlotSettingsValidator(), nullptr);

  const OdPwdCachePtr cache = services.defaultPasswordCache();
  ASSERT_FALSE(cache.isNull());
  // The second call must return the same cache, or passwords added through one pointer would be
  // lost to the next caller.
  EXPECT_EQ(services.defaultPasswordCache().get(), cache.get());

  try {
    // A missing layout manager class is an error, unlike the missing validator class above, which
    // just gives null.
    services.defaultLayoutManager();
    ADD_FAILURE() << "a layout manager without its class";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
  // The services are asked again after the failed try, so a failure must not be remembered.
  OdDbLayoutManager::registerClass();
  {
    const OdDbLayoutManagerPtr manager = services.defaultLayoutManager();
    ASSERT_FALSE(manager.isNull());
    EXPECT_EQ(services.defaultLayoutManager().get(), manager.get());
  }
  OdDbLayoutManager::unregisterClass();
}

TEST(HostAppServices, FirstUseFromTwoThreadsMakesOneObject) {
  OdStaticRxObject<OdDbHostAppServices> services;
  OdPwdCache* caches[2] = {};
  // Each thread writes its own array element, so the array needs no lock, and join makes the other
  // thread's result visible before the comparison. Plain pointers are enough because the services
  // keep the cache alive.
  std::thread other([&] { caches[1] = services.defaultPasswordCache().get(); });
  caches[0] = services.defaultPasswordCache().get();
  other.join();
  EXPECT_EQ(caches[0], caches[1]);
}

// Walks from wherever the iterator stands and leaves it at the end, so a second walk over the same
// iterator returns just the passwords added in between.
std::vector<std::string> walk(OdPwdIterator* iterator) {
  std::vector<std::string> passwords;
  for (; !iterator->isAtEnd(); iterator->stepForward()) {
    OdString password;
    iterator->currentPassword(password);
    passwords.push_back(narrow(password));
  }
  return passwords;
}

TEST(HostAppServices, PasswordCacheKeepsPasswordsInOrder) {
  OdPwdCachePtr cache = OdPwdCacheImpl::createObject();
  OdPwdIteratorPtr empty = cache->createIterator();
  EXPECT_TRUE(empty->isAtEnd());
  OdString untouched(u"keep");
  empty->currentPassword(untouched);
  EXPECT_EQ(narrow(untouched), "keep");

  cache->addPassword(u"first");
  cache->addPassword(u"秘密");
  cache->addPassword(u"first");
  OdPwdIteratorPtr iterator = cache->createIterator();
  // The duplicate "first" is kept, and characters outside ASCII are printed as escapes, which is
  // why the second entry looks different from the one added.
  EXPECT_EQ(walk(iterator.get()), (std::vector<std::string>{"first", "\\u79D8\\u5BC6", "first"}));
  OdString afterEnd(u"same");
  iterator->currentPassword(afterEnd);
  EXPECT_EQ(narrow(afterEnd), "same");

  // The iterator reads the live list: a password added later is met at the old end.
  cache->addPassword(u"late");
  // The walk stopped at position 3 with three passwords. The fourth is stored at index 3, so the
  // same position is no longer the end.
  EXPECT_FALSE(iterator->isAtEnd());
  EXPECT_EQ(walk(iterator.get()), std::vector<std::string>{"late"});
  // The empty iterator made first sees every password now.
  EXPECT_EQ(walk(empty.get()).size(), 4u);

  // An iterator stays valid when the cache is released before it.
  OdPwdIteratorPtr survivor = cache->createIterator();
  // This drops the local reference to the cache; the iterators hold their own, so the list is
  // still there to walk.
  cache.release();
  EXPECT_EQ(walk(survivor.get()).size(), 4u);
}

TEST(HostAppServices, SecurityParameterDefaultsAndCryptClass) {
  // A new record is blank in its flags, provider and texts, but the algorithm and the key length
  // start with values of their own.
  const OdDbSecurityParams record;
  EXPECT_EQ(record.m_flags, 0u);
  EXPECT_TRUE(record.m_password.isEmpty());
  EXPECT_EQ(record.m_providerType, 0u);
  EXPECT_TRUE(record.m_providerName.isEmpty());
  EXPECT_EQ(record.m_algorithmId, 0x6801u);
  EXPECT_EQ(record.m_keyLength, 40u);
  for (const OdString& text : record.m_texts)
    EXPECT_TRUE(text.isEmpty());

  OdTestStartedRuntime runtime;
  OdCrypt::registerClass();
  ASSERT_NE(OdCrypt::classDescriptor(), nullptr);
  EXPECT_EQ(narrow(OdCrypt::classDescriptor()->name()), "OdCrypt");
  EXPECT_EQ(OdCrypt::classDescriptor()->parentClass(), OdRxObject::classDescriptor());
  // Registering and unregistering must come in pairs. A second registration throws eExtendedError,
  // and unregistering a class that is not registered throws eNotInitializedYet.
  try {
    OdCrypt::registerClass();
    ADD_FAILURE() << "registered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eExtendedError);
  }
  OdCrypt::unregisterClass();
  try {
    OdCrypt::unregisterClass();
    ADD_FAILURE() << "unregistered twice";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eNotInitializedYet);
  }
}

// Host services that name a font map file.
class MappedHostServices : public OdDbHostAppServices {
public:
  // This override is how the services learn of a map; while m_mapFile is empty no map is used.
  OdString fontMapFileName() const override { return m_mapFile; }
  OdString m_mapFile;
};

TEST(HostAppServices, MappedFontNameGoesThroughTheHostsFontMap) {
  OdTestStartedRuntime runtime;
  ExSystemServices system;
  OdTestServicesScope servicesScope(&system);
  OdStaticRxObject<MappedHostServices> services;
  // No map file: names come back unchanged, and nothing is loaded.
  EXPECT_EQ(narrow(services.mappedFontName(u"romans", 1)), "romans");

  TemporaryFolder folder;
  services.m_mapFile = wide(folder.add("fonts.fmp", "ROMANS;TXT\r\nTXT.SHX;SIMPLEX.SHX\r\n"));
  // The name goes through two entries: ROMANS gives TXT, and TXT.SHX gives SIMPLEX.SHX. A name
  // without an entry is returned as it came, as the next check shows.
  EXPECT_EQ(narrow(services.mappedFontName(u"romans", 1)), "SIMPLEX.SHX");
  EXPECT_EQ(narrow(services.mappedFontName(u"other.shx", 2)), "other.shx");
  // For kind 3 the answer is empty even though the map has an entry for the name.
  EXPECT_EQ(narrow(services.mappedFontName(u"romans", 3)), "");
  // The map read from the temporary file is shared beyond these services, so it is released before
  // other tests ask for fonts.
  oddbReleaseFontMapper();
}

// The installed file the registry's Fonts key gives for a value, or "".
std::string installedFontFile(const char16_t* value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                    0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::string();
  // Registry text may be stored without a closing zero, so the buffer is zeroed first to end the
  // string.
  char16_t data[1024] = {};
  // The size is given in bytes, not characters, and the call overwrites it with the number of
  // bytes it stored.
  DWORD bytes = sizeof data;
  const LSTATUS status =
      RegQueryValueExW(key, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &bytes);
  // The key is closed before the status is looked at, so it is released whether or not the value
  // was found.
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? narrow(OdString(data)) : std::string();
}

TEST(HostAppServices, FindFileServesWindowsFontsFromTheFontsFolder) {
  OdTestStartedRuntime runtime;
  ExSystemServices system;
  OdTestServicesScope servicesScope(&system);
  TemporaryFolder windows;
  // The Windows folder is pointed at an empty temporary folder and ACAD is emptied, so a font
  // cannot be found by way of a support folder.
  EnvironmentScope windowsFolder("LUMDEX_WINDOWS_DIR", windows.path());
  EnvironmentScope acad("ACAD", "");
  OdStaticRxObject<OdDbHostAppServices> services;
  // fonts-liberation2 comes with the install script.
  const std::string liberation = installedFontFile(u"Liberation Sans (TrueType)");
  // The later steps open this file and take its size, so the test ends here when the font is not
  // installed.
  ASSERT_FALSE(liberation.empty());

  const OdString found = services.findFile(u"ARIAL.TTF", nullptr, 3);
  // The test never puts a file at this path. The search still reports it, and opening it gives the
  // contents of the installed Liberation Sans.
  EXPECT_EQ(narrow(found), windows.path() + "/fonts/ARIAL.TTF");
  const OdStreamBufPtr stream = system.createFile(found);
  // The length and the first 64 bytes are compared with the installed file, which shows that the
  // font's own data comes through the stream.
  ASSERT_EQ(stream->length(), fs::file_size(liberation));
  std::string head(64, '\0');
  stream->getBytes(head.data(), static_cast<OdUInt32>(head.size()));
  std::ifstream file(liberation, std::ios::binary);
  std::string expected(64, '\0');
  file.read(expected.data(), 64);
  EXPECT_EQ(head, expected);
  EXPECT_EQ(narrow(services.findFile(u"simsun.ttc", nullptr, 1)),
            windows.path() + "/fonts/simsun.ttc");
}

} // namespace
