/*
 * Exercises the host's system services and its console progress meter against real files, pseudo
 * terminals and a process-wide module table. The fixture owns one services object, installs it as
 * the engine's for the test and provides a fresh temporary folder. Small scope objects swap a
 * global pointer or standard output on construction and put the former one back on destruction, so
 * they have to end in the reverse order of their creation. The meter tests drive a meter inside
 * such a redirect, then read back what was printed and compare it byte by byte.
 */
#include "runtime/system/ExSystemServices.h"

#include "runtime/internal/RxInit.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFileBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/system/RxModule.h"
#include "runtime/system/RxStaticModuleTable.h"

#include "runtime/testsupport/TestSupport.h"

#include "platform/tests/TerminalFixture.h"
#include "platform/win32/console/WinConsole.h"
#include "platform/win32/text/WinText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// File names here are ASCII: they pass through as they are.
OdString pathText(const fs::path& path) {
  // Each byte is widened to one UTF-16 unit with no decoding, so a temporary folder with other
  // characters in its path would give a wrong name.
  const std::string text = path.string();
  return OdString(std::u16string(text.begin(), text.end()).c_str());
}

// Installs a services object as the engine's for the life of the scope.
class ServicesScope {
public:
  // The former pointer is read in the initializer list, before the body replaces it; the other way
  // round, the destructor would put back the scope's own services.
  explicit ServicesScope(OdRxSystemServices* services) : m_previous(odrxSystemServices()) {
    odrxSetSystemServices(services);
  }
  ~ServicesScope() { odrxSetSystemServices(m_previous); }

private:
  // Borrowed, not owned: the services installed before must outlive this scope.
  OdRxSystemServices* m_previous;
};

// A folder of files for one test, with the services installed.
class SystemServices : public ::testing::Test {
protected:
  SystemServices() : m_scope(&m_services) {
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. If it
    // fails, m_dir stays empty and SetUp reports it.
    std::string pattern = (fs::temp_directory_path() / "lumdex-services-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
      m_dir = pattern;
  }
  // The error_code overload keeps remove_all from throwing out of a destructor. This body runs
  // before the members are destroyed, so the services are still installed while the folder goes.
  ~SystemServices() override {
    std::error_code ignored;
    if (!m_dir.empty())
      fs::remove_all(m_dir, ignored);
  }
  // A fatal assertion returns from its function, which GoogleTest doesn't allow in a constructor,
  // so the folder is checked here. A failure here also keeps the test body from running without a
  // folder.
  void SetUp() override { ASSERT_FALSE(m_dir.empty()); }

  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path path = m_dir / name;
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before its path is returned. Binary mode keeps them unchanged.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Must stay declared before m_scope: members are built in this order and destroyed in reverse,
  // so the services exist for as long as they are installed.
  ExSystemServices m_services;
  ServicesScope m_scope;
  fs::path m_dir;
};

// The ids don't follow from the page number by a fixed offset: 1252 gives 30 but 1253 gives 32.
// Pages without an engine id, such as 1258, 437 and 65001, give 0, and so does page 0.
TEST_F(SystemServices, AnsiCodePageGivesTheEngineId) {
  struct Row {
    OdUInt32 ansiCodePage;
    OdInt32 id;
  } const rows[] = {{874, 37},  {932, 38},  {936, 39},  {949, 40},  {950, 41},  {1200, 43},
                    {1250, 28}, {1251, 29}, {1252, 30}, {1253, 32}, {1254, 33}, {1255, 34},
                    {1256, 35}, {1257, 36}, {1258, 0},  {437, 0},   {65001, 0}, {0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ansiCodePage);
    EXPECT_EQ(ExSystemServices::codePageIdOf(row.ansiCodePage), row.id);
  }
}

TEST_F(SystemServices, CodePageIsTakenAtConstruction) {
  EXPECT_EQ(m_services.systemCodePage(), 39); // 936, the default
  // The call returns the page it replaces. Only the object built between the two calls may see
  // 1252; the page is put back before the checks so that later tests find the default again.
  const UINT previous = SetProcessACP(1252);
  const ExSystemServices western;
  SetProcessACP(previous);
  EXPECT_EQ(western.systemCodePage(), 30);
  // The fixture's object was built under 936, so it keeps 39 whatever happened to the process page
  // since.
  EXPECT_EQ(m_services.systemCodePage(), 39);
}

TEST_F(SystemServices, MessagesComeFromTheResultTable) {
  EXPECT_EQ(m_services.formatMessage(0), OdString(u"No error"));
  EXPECT_EQ(m_services.formatMessage(837), OdString(u"Unknown message (code: 837)"));
  // The code is passed unsigned but printed as a signed number, so 0xFFFFFFFF shows as -1.
  EXPECT_EQ(m_services.formatMessage(0xFFFFFFFFu), OdString(u"Unknown message (code: -1)"));
  // The arguments fill the two %ls places of message 798 in the order given.
  EXPECT_EQ(m_services.formatMessage(798, OdString(u"GripPoints.tx"), OdString(u"Not applicable")),
            OdString(u"Error unloading module \"GripPoints.tx\"\nOdError: Not applicable"));
  // Without arguments the text stays a format.
  EXPECT_EQ(m_services.formatMessage(798),
            OdString(u"Error unloading module \"%ls\"\nOdError: %ls"));
}

// A counted object that starts at 1 would stand at 2 after two adds and one release. The services
// object is a member of the fixture, so its lifetime must not depend on a count.
TEST_F(SystemServices, ServicesAreNotCounted) {
  m_services.addReference();
  m_services.addReference();
  m_services.releaseReference();
  EXPECT_EQ(m_services.getReferenceCount(), 1);
}

TEST_F(SystemServices, AccessFileAnswersForFilesOnly) {
  const fs::path file = write("data.bin", "abc");
  // Mode 0 asks for no access right, only whether the name is an existing file. The folder below
  // fails even this mildest question.
  EXPECT_TRUE(m_services.accessFile(pathText(file), 0));
  EXPECT_TRUE(m_services.accessFile(pathText(file), OdFile::kRead));
  EXPECT_TRUE(m_services.accessFile(pathText(file), OdFile::kRead | OdFile::kWrite));
  EXPECT_FALSE(m_services.accessFile(pathText(m_dir), 0));
  EXPECT_FALSE(m_services.accessFile(pathText(m_dir), OdFile::kRead));
  EXPECT_FALSE(m_services.accessFile(pathText(m_dir / "missing.bin"), 0));
  // Replacing the permissions leaves only the owner's read bit, so a request to write has to be
  // refused.
  fs::permissions(file, fs::perms::owner_read, fs::perm_options::replace);
  if (::geteuid() != 0) { // root may write anyway
    EXPECT_FALSE(m_services.accessFile(pathText(file), OdFile::kWrite));
  }
}

TEST_F(SystemServices, FileTimesAndSizes) {
  // 70000 doesn't fit in 16 bits: a size cut to that width would come back as 4464.
  const fs::path file = write("sized.bin", std::string(70000, 'z'));
  EXPECT_EQ(m_services.getFileSize(pathText(file)), 70000);
  // The file clock may count from another epoch than the system clock, so the time is converted
  // first and then cut to whole seconds, the unit the service returns.
  const auto mtime = std::chrono::duration_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(fs::last_write_time(file)).time_since_epoch());
  EXPECT_EQ(m_services.getFileMTime(pathText(file)), mtime.count());
  // The exact creation time isn't known to the test, so it is only bounded: after the epoch and at
  // most one second past the last write.
  const OdInt64 created = m_services.getFileCTime(pathText(file));
  EXPECT_GT(created, 0);
  EXPECT_LE(created, mtime.count() + 1);

  const OdString missing = pathText(m_dir / "missing.bin");
  // For a missing file the three queries answer -1 instead of throwing, so a caller can tell it
  // from an empty file of size 0.
  EXPECT_EQ(m_services.getFileSize(missing), -1);
  EXPECT_EQ(m_services.getFileMTime(missing), -1);
  EXPECT_EQ(m_services.getFileCTime(missing), -1);
}

TEST_F(SystemServices, CreateFileWritesThenReadsTheSameBytes) {
  std::string bytes;
  // 7919 is odd, so each run of 256 steps yields every byte value once, including zero and those
  // above 127. The largest product, 19999 * 7919, still fits in an int.
  for (int i = 0; i < 20000; ++i)
    bytes += static_cast<char>((i * 7919) & 0xFF);
  const OdString name = pathText(m_dir / "round.bin");
  {
    // The inner block drops the writer before the file is opened again below, since it was opened
    // with a share mode that denies others both reading and writing.
    OdStreamBufPtr out =
        m_services.createFile(name, OdFile::kWrite, OdFile::kDenyReadWrite, OdFile::kCreateAlways);
    out->putBytes(bytes.data(), static_cast<OdUInt32>(bytes.size()));
  }
  OdStreamBufPtr in = m_services.createFile(name);
  // With only a name given, the defaults have to yield the read-only buffer class and, as checked
  // at the end, the share mode that denies nothing.
  ASSERT_TRUE(dynamic_cast<OdRdFileBuf*>(in.get()));
  // Fatal on purpose: reading a full buffer from a stream of another length would make the later
  // checks meaningless.
  ASSERT_EQ(in->length(), bytes.size());
  std::string back(bytes.size(), '\0');
  in->getBytes(back.data(), static_cast<OdUInt32>(back.size()));
  EXPECT_EQ(back, bytes);
  EXPECT_TRUE(in->isEof());
  EXPECT_EQ(in->getShareMode(), OdFile::kDenyNo);
}

TEST_F(SystemServices, CreateFileWithWriteAccessWrites) {
  const OdString name = pathText(m_dir / "both.bin");
  // Asking for write access along with read has to select the writing buffer class. kCreateNew
  // suits the test's own folder, where the name isn't taken yet.
  OdStreamBufPtr stream = m_services.createFile(name, OdFile::kRead | OdFile::kWrite,
                                                OdFile::kDenyNo, OdFile::kCreateNew);
  EXPECT_TRUE(dynamic_cast<OdWrFileBuf*>(stream.get()));
  EXPECT_EQ(stream->fileName(), name);
}

TEST_F(SystemServices, CreateFileReportsNamelessAndMissingFiles) {
  // The second string is built from five units of which the first is zero. It has to count as
  // nameless just like the default string, although text follows the zero.
  const OdString empties[] = {OdString(), OdString(u"\0name", 5)};
  for (const OdString& empty : empties) {
    try {
      m_services.createFile(empty);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eNoFilename);
    }
  }
  const OdString missing = pathText(m_dir / "missing.dwg");
  try {
    m_services.createFile(missing);
    ADD_FAILURE() << "no error";
  } catch (const OdError_FileException& error) {
    const OdString description = error.description();
    // Only the end of the description is compared: it has to be the full path in double quotes.
    // The wording before it is left open.
    OdString quoted(u"\"");
    quoted += missing;
    quoted += u"\"";
    // Guards the rightPart call below against a description shorter than the quoted name.
    ASSERT_GE(description.length(), quoted.length());
    EXPECT_EQ(description.rightPart(quoted.length()), quoted) << odTestPrintable(description);
  }
}

TEST_F(SystemServices, GuidsAreBracedUpperCaseAndNew) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 16; ++i) {
    const OdString guid = m_services.createGuid();
    // 38 is 32 hexadecimal digits, 4 hyphens and 2 braces. The brace at index 0 moves each hyphen
    // one place on, from 8, 13, 18 and 23 to 9, 14, 19 and 24.
    ASSERT_EQ(guid.length(), 38);
    EXPECT_EQ(guid.charAt(0), u'{');
    EXPECT_EQ(guid.charAt(37), u'}');
    for (int at : {9, 14, 19, 24})
      EXPECT_EQ(guid.charAt(at), u'-');
    EXPECT_EQ(guid.charAt(15), u'4'); // version 4
    for (int at = 1; at < 37; ++at) {
      const OdChar unit = guid.charAt(at);
      EXPECT_TRUE(unit == u'-' || (unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'F'));
    }
    seen.insert(guid.wideChars());
  }
  // A set drops duplicates, so 16 entries mean that no two of the 16 calls gave the same text.
  EXPECT_EQ(seen.size(), 16u);
}

TEST_F(SystemServices, AppModuleNameTrimsAndAddsTheExtension) {
  EXPECT_EQ(m_services.appModuleName(OdString(u"  GripPoints  ")), OdString(u"GripPoints.tx"));
  // Only the spaces at both ends go; the one inside the name stays.
  EXPECT_EQ(m_services.appModuleName(OdString(u"Raster Tools")), OdString(u"Raster Tools.tx"));
}

// A module that counts the instances alive.
class CountedModule : public OdRxModule {
public:
  explicit CountedModule(const OdString& name) : m_name(name) { ++s_alive; }
  ~CountedModule() override { --s_alive; }
  // The reference calls do nothing, so dropping a reference can't end the module. It lives until
  // deleteModule, which unloading has to reach.
  void addReference() override {}
  void releaseReference() override {}
  void* sysData() override { return nullptr; }
  void deleteModule() override { delete this; }
  void initApp() override {}
  void uninitApp() override {}
  OdString moduleName() const override { return m_name; }

  static OdRxModule* create(const OdString& name) { return new CountedModule(name); }
  // Shared by all instances, so a test that leaves a module loaded would upset the counts of the
  // next one.
  static inline int s_alive = 0;

private:
  OdString m_name;
};

// The entry of two nulls marks the end of the table. One name carries an extension and the other
// doesn't, which the lookups below depend on.
const OdRxStaticModuleEntry kModules[] = {
    {u"WinGDI.txv", &CountedModule::create},
    {u"GripPoints", &CountedModule::create},
    {nullptr, nullptr},
};

// Swaps in kModules for the life of the scope. The table is a static array, so the global pointer
// to it can't dangle.
class ModuleTable {
public:
  ModuleTable() : m_previous(odrxStaticModuleTable()) { odrxSetStaticModuleTable(kModules); }
  ~ModuleTable() { odrxSetStaticModuleTable(m_previous); }

private:
  const OdRxStaticModuleEntry* m_previous;
};

TEST_F(SystemServices, ModulesComeFromTheProgramsTable) {
  const ModuleTable table;
  // "GripPoints.tx" has no entry of its own and is found under "GripPoints", while "WinGDI.txv"
  // matches its entry in full.
  for (const char16_t* name : {u"GripPoints", u"GripPoints.tx", u"WinGDI.txv"}) {
    SCOPED_TRACE(odTestPrintable(OdString(name)));
    OdRxModule* module = m_services.loadModuleLib(OdString(name), false);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->moduleName(), OdString(name)); // created with the name asked for
    EXPECT_EQ(CountedModule::s_alive, 1);
    m_services.unloadModuleLib(module);
    EXPECT_EQ(CountedModule::s_alive, 0);
  }
  // Table names are exact.
  for (const char16_t* name : {u"gripPoints", u"WinGDI.tx", u"GripPoints.dll", u""}) {
    SCOPED_TRACE(odTestPrintable(OdString(name)));
    // The second argument chooses how a failure is told: true gives a null pointer, false throws.
    EXPECT_EQ(m_services.loadModuleLib(OdString(name), true), nullptr);
    try {
      m_services.loadModuleLib(OdString(name), false);
      ADD_FAILURE() << "no error";
    } catch (const OdError_FileNotFound& error) {
      EXPECT_EQ(error.code(), eFileNotFound);
    }
  }
  // Unloading null has to be accepted, so a caller may pass on the result of a silent load that
  // failed.
  m_services.unloadModuleLib(nullptr);
}

// Opens the protected members of the meter, so that tests can set its prefix and output switch and
// read its step count.
class TestMeter : public ExHostAppProgressMeter {
public:
  void setPrefix(const OdString& prefix) { m_msgPrefix = prefix; }
  void setOutputOff(bool off) { m_bOutputOff = off; }
  OdInt32 count() const { return m_nCount; }
};

// What the meter prints while `run` drives it, seen on a terminal.
template <class F>
std::string printedOnTerminal(const Terminal& terminal, F run) {
  {
    // The redirect ends with the inner block, so standard output is back in place before the
    // terminal is read.
    StdoutRedirect redirect(terminal.slave());
    run();
  }
  return terminal.read();
}

TEST_F(SystemServices, ConsoleGetsTheFourTexts) {
  Terminal terminal;
  if (!terminal.available())
    GTEST_SKIP() << "no pseudo terminal";
  // The three steps of a limit of 3 give 33.33, 66.67 and 100.00 per cent, and the prefix stands
  // before each line. The title arrives as UTF-8, three bytes for each Chinese character, although
  // the ANSI page is 936.
  TestMeter meter;
  meter.setPrefix(OdString(u"> "));
  const std::string printed = printedOnTerminal(terminal, [&] {
    meter.start(OdString(u"读取 a.dwg"));
    meter.setLimit(3);
    meter.meterProgress();
    meter.meterProgress();
    meter.meterProgress();
    meter.stop();
  });
  EXPECT_EQ(printed, "> ------- Started \xE8\xAF\xBB\xE5\x8F\x96 a.dwg\n"
                     "> Meter Limit: 3\n"
                     "> Progress: 33.33%\n"
                     "> Progress: 66.67%\n"
                     "> Progress: 100.00%\n"
                     "> ------- Stopped\n");
}

TEST_F(SystemServices, ProgressLinesNeedMoreThanSevenTenthsOfAPerCent) {
  Terminal terminal;
  if (!terminal.available())
    GTEST_SKIP() << "no pseudo terminal";
  // With a limit of 100 each step adds a whole per cent and prints. With 1000 a step adds 0.1, so
  // only steps 7 and 14 print; the next would be 21, and the run stops at 20. A limit of 0 prints
  // no progress at all.
  struct Row {
    OdInt32 limit;
    int steps;
    const char* printed;
  } const rows[] = {
      {100, 3, "Meter Limit: 100\nProgress: 1.00%\nProgress: 2.00%\nProgress: 3.00%\n"},
      // 7 / 1000 * 100 is 0.7000000000000001 in doubles: just above the step.
      {1000, 20, "Meter Limit: 1000\nProgress: 0.70%\nProgress: 1.40%\n"},
      {0, 5, "Meter Limit: 0\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.limit);
    // A new meter for each row, so that neither the count nor the last printed percentage carries
    // over.
    TestMeter meter;
    EXPECT_EQ(printedOnTerminal(terminal,
                                [&] {
                                  meter.setLimit(row.limit);
                                  for (int i = 0; i < row.steps; ++i)
                                    meter.meterProgress();
                                }),
              row.printed);
    // Steps that print nothing are counted too.
    EXPECT_EQ(meter.count(), row.steps);
  }
}

TEST_F(SystemServices, OutputOffStillCounts) {
  Terminal terminal;
  if (!terminal.available())
    GTEST_SKIP() << "no pseudo terminal";
  TestMeter meter;
  // The switch silences the start, limit, progress and stop texts alike, but the two steps still
  // reach the count.
  meter.setOutputOff(true);
  EXPECT_EQ(printedOnTerminal(terminal,
                              [&] {
                                meter.start(OdString(u"x"));
                                meter.setLimit(10);
                                meter.meterProgress();
                                meter.meterProgress();
                                meter.stop();
                              }),
            "");
  EXPECT_EQ(meter.count(), 2);
}

TEST_F(SystemServices, OtherOutputGetsTheAnsiForm) {
  // An array and not a pointer to a literal, because mkstemp writes the final name into it.
  char path[] = "/tmp/lumdex-meter-XXXXXX";
  const int file = ::mkstemp(path);
  ASSERT_GE(file, 0);
  TestMeter meter;
  {
    // A plain file isn't a terminal, so the text goes out in the ANSI code page: two bytes for
    // each character, where the console test gets three.
    StdoutRedirect redirect(file);
    meter.start(OdString(u"读取"));
  }
  ::close(file);
  std::ifstream in(path, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(path);
  // Code page 936, the default.
  EXPECT_EQ(printed, "------- Started \xB6\xC1\xC8\xA1\n");
}

TEST_F(SystemServices, DefaultMeterIsSilentAndShared) {
  Terminal terminal;
  if (!terminal.available())
    GTEST_SKIP() << "no pseudo terminal";
  // Both calls have to return the same object. One step of a limit of 1 is 100 per cent, which a
  // printing meter would show, so the empty output comes from the meter and not from the step
  // size.
  DefProgressMeter* meter = odrxDefaultProgressMeter();
  EXPECT_EQ(meter, odrxDefaultProgressMeter());
  EXPECT_EQ(printedOnTerminal(terminal,
                              [&] {
                                meter->start(OdString(u"x"));
                                meter->setLimit(1);
                                meter->meterProgress();
                                meter->stop();
                              }),
            "");
}

} // namespace
