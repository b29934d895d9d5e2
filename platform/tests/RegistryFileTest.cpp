/*
 * Exercises registry calls whose tree is stored as regedit text in a file named by an environment
 * variable. The tests work from two sides: through the Reg functions, mostly by way of small
 * helpers that open and close a key for each call, and directly on the bytes of the file.
 * Comparing the sides shows what is written, when the file is read again, and what happens to
 * damaged or unwritable files. The last part starts this same program as child processes that
 * write to one file at the same time.
 */
#include "platform/win32/registry/WinRegistry.h"

#include "platform/win32/file/WinFile.h"

#include "TestProfileFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. The helper start copies its entries for the child
// processes.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The helper processes and the test that counts their values must use the same key, so it is named
// once.
constexpr const char16_t* kRaceKey = u"Software\\Quenrix\\Race";

// The registry file of one test, in a fresh folder.
class RegistryFile : public ::testing::Test {
protected:
  // path() reads m_folder while m_file is being initialised. Members are initialised in the order
  // of their declaration, so m_folder has to stay declared before m_file.
  RegistryFile() : m_file("LUMDEX_REGISTRY_FILE", path()) {}

  std::string path() const { return m_folder / "registry.reg"; }

  // Creates the key if needed, stores one string and returns the first status that is not success.
  // The key is closed on both outcomes of the write.
  static LSTATUS setText(const char16_t* keyPath, const char16_t* name,
                         const std::u16string& text) {
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS)
      return status;
    // The size is in bytes and includes the terminator: "first" is stored as (5 + 1) * 2 = 12
    // bytes.
    status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * 2));
    RegCloseKey(key);
    return status;
  }

  // Returns different markers for a missing key and a missing value, so a test can tell which of
  // them is gone.
  static std::u16string text(const char16_t* keyPath, const char16_t* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
      return u"<no key>";
    char16_t data[128] = {};
    // Offers 254 of the 256 zeroed bytes. The last unit stays 0, so the text ends inside the
    // buffer even if the stored data has no terminator.
    DWORD bytes = sizeof data - 2;
    const LSTATUS status =
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(data) : u"<no value>";
  }

  TemporaryFolder m_folder;
  ScopedEnvironment m_file;
};

TEST_F(RegistryFile, IsRegeditTextOnlyTheUserReads) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quenrix\\Plenvo Plus\\Options", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Holds a quote, a backslash and a non-ASCII character: the first two must be escaped in the
  // file, the third written as UTF-8.
  const std::u16string device = u"Win\"GDI\\.txv 中";
  const DWORD look = 216;
  const BYTE blob[] = {0x01, 0xAB};
  const char16_t expand[] = u"%HOME%";
  // With the terminator that the compiler adds, the literal is a, 0, b, 0, 0: five units, the 10
  // bytes passed below.
  const char16_t multi[] = u"a\0b\0";
  RegSetValueExW(key, u"DisplayDevice", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                 static_cast<DWORD>((device.size() + 1) * 2));
  RegSetValueExW(key, u"ApplicationLook", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&look), 4);
  RegSetValueExW(key, u"State", 0, REG_BINARY, blob, 2);
  // A null name addresses the default value of the key, which the file shows as "@". The 14 bytes
  // are the six characters of "%HOME%" and a terminator.
  RegSetValueExW(key, nullptr, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(expand), 14);
  RegSetValueExW(key, u"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), 10);
  RegCloseKey(key);

  // Each parent key gets a header of its own, and the values follow in the order they were set.
  // 216 appears as 000000d8. The expandable string and the list have no text form and are written
  // as bytes, low byte first, so "%" is 25,00.
  EXPECT_EQ(fileBytes(path()), "REGEDIT4\n"
                               "\n[HKEY_CURRENT_USER\\Software]\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Quenrix]\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus]\n"
                               "\n[HKEY_CURRENT_USER\\Software\\Quenrix\\Plenvo Plus\\Options]\n"
                               "\"DisplayDevice\"=\"Win\\\"GDI\\\\.txv 中\"\n"
                               "\"ApplicationLook\"=dword:000000d8\n"
                               "\"State\"=hex:01,ab\n"
                               "@=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n"
                               "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\n");
  struct stat info;
  ASSERT_EQ(::stat(path().c_str(), &info), 0);
  // Only the owner may read and write the file; group and others get nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(RegistryFile, FollowsTheFileWhenAnotherWriterChangesIt) {
  ASSERT_EQ(setText(u"Software\\Quenrix", u"Name", u"first"), ERROR_SUCCESS);
  // Reads the value before the file is changed, so the next read has to notice the change and
  // cannot answer from what it saw here.
  EXPECT_EQ(text(u"Software\\Quenrix", u"Name"), u"first");
  writeFileBytes(path(), "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quenrix]\r\n"
                         "\"name\"=\"second\"\r\n");
  EXPECT_EQ(text(u"Software\\Quenrix", u"Name"), u"second");
  // A write starts from the file as it is now.
  ASSERT_EQ(setText(u"Software\\Quenrix", u"Other", u"x"), ERROR_SUCCESS);
  // The value of the other writer survives the write of "Other". A write based on the older tree
  // would have brought "first" back.
  EXPECT_EQ(text(u"Software\\Quenrix", u"NAME"), u"second");
  fs::remove(path());
  // Deleting the file removes its keys too; nothing read earlier lingers.
  EXPECT_EQ(text(u"Software\\Quenrix", u"Name"), u"<no key>");
}

TEST_F(RegistryFile, ReadsWhatRegeditWrites) {
  // Comments, a byte-order mark, CR LF, hex data continued over lines, names in any case.
  writeFileBytes(path(), "\xEF\xBB\xBFREGEDIT4\r\n; exported\r\n\r\n"
                         "[hkey_current_user\\Software\\Quenrix]\r\n"
                         "\"Blob\"=hex:01,02,\\\r\n  03\r\n"
                         "\"Word\"=dword:0000002a\r\n"
                         "@=\"\\\\\\\\server\\\\share\"\r\n");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Quenrix", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  BYTE data[8];
  DWORD bytes = sizeof data, type = 0;
  // The name is stored as "Blob" and asked for as "blob".
  ASSERT_EQ(RegQueryValueExW(key, u"blob", nullptr, &type, data, &bytes), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  // The third byte stands on the continued line, so it is present only if the two lines were
  // joined.
  EXPECT_EQ(std::vector<BYTE>(data, data + bytes), (std::vector<BYTE>{1, 2, 3}));
  DWORD word = 0;
  // The size serves as input and output. The previous call left 3 in it, too small for a DWORD, so
  // it has to be set again.
  bytes = 4;
  ASSERT_EQ(RegQueryValueExW(key, u"Word", nullptr, &type, reinterpret_cast<BYTE*>(&word), &bytes),
            ERROR_SUCCESS);
  EXPECT_EQ(word, 42u);
  RegCloseKey(key);
  // A null name reads the "@" value. The file doubles each backslash, and reading halves them
  // again.
  EXPECT_EQ(text(u"Software\\Quenrix", nullptr), u"\\\\server\\share");
}

// The names of the values of a key, in order; "<no key>" when it does not exist.
std::vector<std::string> valueNames(const char16_t* keyPath) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return {"<no key>"};
  std::vector<std::string> names;
  char16_t name[64];
  // On input this is the capacity, on output the length of the name, so the loop restores 64
  // before the next call. Without that, a name longer than its predecessor would not fit and would
  // end the list early.
  DWORD chars = 64;
  for (DWORD i = 0;
       RegEnumValueW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       ++i, chars = 64)
    names.emplace_back(name, name + chars);
  RegCloseKey(key);
  return names;
}

TEST_F(RegistryFile, DamagedLinesAreSkippedAndTheDamagedFileKeptAside) {
  std::string twenty = "REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n";
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    if (i == 10)
      twenty += "\"Cut\"=\"no closing quote\n";
    names.push_back("V" + std::to_string(i));
    twenty += "\"" + names.back() + "\"=\"value\"\n";
  }
  const struct {
    std::string text;
    std::vector<std::string> kept; // the values of HKCU\Software
    const char* lines;             // as the diagnostic lists them
  } cases[] = {
      {"not a registry\n", {"<no key>"}, "line 1"},
      {"REGEDIT4\n\"Orphan\"=\"value before any key\"\n", {"<no key>"}, "line 2"},
      {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n\"A\"=dword:1\n[HKEY_CURRENT_USER\\Software]\n"
       "\"B\"=dword:2\n",
       {"B"},
       "lines 2, 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Bad\"=hex:1g\n\"Good\"=hex:01\n",
       {"Good"},
       "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Word\"=dword:123456789\n\"W\"=dword:1\n",
       {"W"},
       "line 3"},
      {"REGEDIT4\n[HKEY_CURRENT_USER\\Software]\n\"Bytes\"=\"\xFF\xFE\"\n\"Hex\"=hex:01,\\\n"
       "  02\n\"Tail\"=hex:0z,\\\n  03\n",
       {"Hex"},
       "lines 3, 6"},
      {twenty, names, "line 13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Removes the copies of the previous case, as the names expected below depend on which ones
    // are taken.
    for (const char* copy : {".bad", ".bad.1", ".bad.2"})
      fs::remove(path() + copy);
    // Takes the first name, so the damaged file has to be kept as ".bad.1".
    writeFileBytes(path() + ".bad", "an older damaged file");
    writeFileBytes(path(), c.text);
    ::testing::internal::CaptureStderr();
    // Listing the values is what loads the file, and so what triggers the report, the copy and the
    // repair.
    EXPECT_EQ(valueNames(u"Software"), c.kept);
    const std::string diagnostic = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(diagnostic, "registry file \"" + path() + "\": skipped unreadable " + c.lines +
                              "; the file as it was is kept as \"" + path() + ".bad.1\"\n");
    // No copy is replaced; the file is written again without the damage.
    EXPECT_EQ(fileBytes(path() + ".bad"), "an older damaged file");
    // The copy holds the damaged text exactly as it was, before the repair.
    EXPECT_EQ(fileBytes(path() + ".bad.1"), c.text);
    EXPECT_EQ(fileBytes(path()).find("REGEDIT4\n"), 0u);
    ASSERT_EQ(setText(u"Software", u"New", u"value"), ERROR_SUCCESS);
    EXPECT_EQ(this->text(u"Software", u"New"), u"value");
    // The repaired file is read without a complaint, so neither the write nor the read makes a
    // further copy.
    EXPECT_FALSE(fs::exists(path() + ".bad.2"));

    // Damage found by a write is kept aside the same way, and reported once.
    writeFileBytes(path(), c.text);
    ::testing::internal::CaptureStderr();
    // This time nothing has read the damaged file beforehand, so the write itself has to find the
    // damage.
    ASSERT_EQ(setText(u"Software", u"Newer", u"value"), ERROR_SUCCESS);
    EXPECT_EQ(this->text(u"Software", u"Newer"), u"value");
    // ".bad" and ".bad.1" are both taken by now, so the next free name is ".bad.2".
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(".bad.2\""), std::string::npos);
    EXPECT_EQ(fileBytes(path() + ".bad.1"), c.text);
    EXPECT_EQ(fileBytes(path() + ".bad.2"), c.text);
    fs::remove(path());
  }
}

TEST_F(RegistryFile, AMachineFileWithDamageIsReadButNeverTouched) {
  const std::string machine = m_folder / "machine.reg";
  const std::string text = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"A\"=dword:1\n"
                           "\"B\"=bad\n\"C\"=\"c\"\n";
  writeFileBytes(machine, text);
  // Points the machine tree at its own file, separate from the user's file that the fixture sets.
  const ScopedEnvironment hklm("LUMDEX_HKLM_FILE", machine);
  ::testing::internal::CaptureStderr();
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD count = 0;
  char16_t name[8];
  // The capacity is set anew for each call, as the call replaces it with the length of the name.
  for (DWORD chars = 8;
       RegEnumValueW(key, count, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
       chars = 8)
    ++count;
  RegCloseKey(key);
  EXPECT_EQ(count, 2u);
  // The message ends after the line number, with no mention of a copy, since none is made for this
  // file.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "registry file \"" + machine + "\": skipped unreadable line 4\n");
  EXPECT_EQ(fileBytes(machine), text);
  EXPECT_FALSE(fs::exists(machine + ".bad"));
}

TEST_F(RegistryFile, ABatchOfChangesIsWrittenOnce) {
  // Makes sure that the file exists before the batch, so there is an inode and a content to
  // compare with.
  ASSERT_EQ(setText(u"Software\\Quenrix", u"Before", u"x"), ERROR_SUCCESS);
  const std::string before = fileBytes(path());
  struct stat first;
  ASSERT_EQ(::stat(path().c_str(), &first), 0);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Quenrix", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  {
    RegWriteBatch batch;
    {
      // Batches may be nested. Finishing the inner one succeeds but writes nothing yet, as the
      // checks after it show.
      RegWriteBatch nested;
      for (DWORD i = 0; i < 200; ++i) {
        const std::u16string name = utf16("Value" + std::to_string(i));
        ASSERT_EQ(
            RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
            ERROR_SUCCESS);
      }
      EXPECT_EQ(nested.finish(), ERROR_SUCCESS);
    }
    // Goes through a key handle of its own, so the batch has to hold back changes to other keys as
    // well, new keys included.
    ASSERT_EQ(setText(u"Software\\Quenrix\\Sub", u"Made", u"in the batch"), ERROR_SUCCESS);
    // Readers of this process see the changes; the file is the same file, not yet written.
    EXPECT_EQ(text(u"Software\\Quenrix\\Sub", u"Made"), u"in the batch");
    struct stat during;
    ASSERT_EQ(::stat(path().c_str(), &during), 0);
    // The same inode shows that the file was not replaced, and the same bytes show that it was not
    // rewritten in place.
    EXPECT_EQ(during.st_ino, first.st_ino);
    EXPECT_EQ(fileBytes(path()), before);
    // Finishing the outermost batch performs the one write, and its status tells whether the
    // changes reached the file.
    EXPECT_EQ(batch.finish(), ERROR_SUCCESS);
  }
  RegCloseKey(key);
  const std::string after = fileBytes(path());
  // 199 is c7 in hex, so the last value of the loop has reached the file.
  EXPECT_NE(after.find("\"Value199\"=dword:000000c7"), std::string::npos);
  EXPECT_NE(after.find("[HKEY_CURRENT_USER\\Software\\Quenrix\\Sub]"), std::string::npos);
  // The 200 values of the loop and "Before" make 201. "Sub" is a key and not counted among the
  // values.
  EXPECT_EQ(valueNames(u"Software\\Quenrix").size(), 201u);
  // After the batch every change is written at once again.
  ASSERT_EQ(setText(u"Software", u"Later", u"y"), ERROR_SUCCESS);
  EXPECT_NE(fileBytes(path()).find("\"Later\"=\"y\""), std::string::npos);
}

TEST_F(RegistryFile, AFailedWriteKeepsTheFileAndTheTree) {
  ASSERT_EQ(setText(u"Software", u"Kept", u"yes"), ERROR_SUCCESS);
  const std::string before = fileBytes(path());
  {
    // A full disk: no file may grow beyond the one there is.
    const FileSizeLimit full(before.size());
    // The value makes the file longer than the limit allows, so the write must fail and report it.
    EXPECT_EQ(setText(u"Software", u"Lost", u"no"), ERROR_DISK_FULL);
  }
  EXPECT_EQ(fileBytes(path()), before);
  // The refused value must vanish from memory too; otherwise this process would see a value that
  // the file lacks.
  EXPECT_EQ(text(u"Software", u"Lost"), u"<no value>");
  EXPECT_EQ(text(u"Software", u"Kept"), u"yes");
  // Besides the registry file only its ".lock" companion may remain, so a half-written temporary
  // file would be found here.
  for (const auto& entry : fs::directory_iterator(m_folder.path()))
    EXPECT_TRUE(entry.path() == path() || entry.path() == path() + ".lock") << entry.path();

  // What cannot be read is neither set aside nor replaced.
  fs::remove(path());
  // A folder in place of the file cannot be read as a registry. Reading then finds no keys, while
  // writing is refused and leaves the folder alone.
  fs::create_directory(path());
  EXPECT_EQ(text(u"Software", u"Kept"), u"<no key>");
  EXPECT_EQ(setText(u"Software", u"Lost", u"no"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(fs::is_directory(path()));
  EXPECT_FALSE(fs::exists(path() + ".bad"));
}

TEST_F(RegistryFile, TheDefaultFileLiesInTheConfigFolder) {
  // The fixture names a file for every test; that setting has to be out of the way before the
  // default location applies.
  const ScopedEnvironment noFile("LUMDEX_REGISTRY_FILE", nullptr);
  const ScopedEnvironment config("XDG_CONFIG_HOME", m_folder / "config");
  ASSERT_EQ(setText(u"Software", u"Where", u"config"), ERROR_SUCCESS);
  const std::string file = m_folder / "config/Quenrix/registry.reg";
  EXPECT_NE(fileBytes(file).find("\"Where\"=\"config\""), std::string::npos);
  struct stat info;
  ASSERT_EQ(::stat((m_folder / "config/Quenrix").c_str(), &info), 0);
  // The folder created on the way is open to its owner only, like the file inside it.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A relative XDG_CONFIG_HOME is ignored, so the path falls back to .config below HOME.
  const ScopedEnvironment relative("XDG_CONFIG_HOME", "relative/ignored");
  const ScopedEnvironment home("HOME", m_folder / "home");
  ASSERT_EQ(setText(u"Software", u"Where", u"home"), ERROR_SUCCESS);
  EXPECT_TRUE(fs::exists(m_folder / "home/.config/Quenrix/registry.reg"));
}

// Started as a child process by the two-process test: writes 100 values (writer) or checks that
// all 200 are there (reader).
TEST(RegistryFileHelper, DISABLED_WriterOrReader) {
  const char* file = std::getenv("LUMDEX_TEST_REGISTRY_FILE");
  const char* prefix = std::getenv("LUMDEX_TEST_REGISTRY_WRITER");
  // Without the variable set by startHelper, a run that includes disabled tests skips this one and
  // leaves the registry alone.
  if (!file)
    GTEST_SKIP() << "runs only as a helper process";
  const ScopedEnvironment registry("LUMDEX_REGISTRY_FILE", file);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kRaceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  // A writer name makes the process a writer; without one it is the reader.
  if (prefix) {
    for (DWORD i = 0; i < 100; ++i) {
      const std::u16string name = utf16(prefix + std::to_string(i));
      ASSERT_EQ(
          RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4),
          ERROR_SUCCESS);
    }
  } else {
    for (const char* writer : {"A", "B"}) {
      for (DWORD i = 0; i < 100; ++i) {
        const std::u16string name = utf16(writer + std::to_string(i));
        // 0xFFFF lies outside the 0 to 99 that are stored, so a call that fills in nothing cannot
        // pass as a correct value.
        DWORD value = 0xFFFF, bytes = 4;
        EXPECT_EQ(RegQueryValueExW(key, name.c_str(), nullptr, nullptr,
                                   reinterpret_cast<BYTE*>(&value), &bytes),
                  ERROR_SUCCESS);
        EXPECT_EQ(value, i);
      }
    }
  }
  RegCloseKey(key);
}

// Starts this test program running the helper above; its process id.
pid_t startHelper(const std::string& file, const char* writer) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    // Drops inherited helper variables, so that a reader cannot pick up a writer name and turn
    // into a writer.
    if (!std::string(*entry).starts_with("LUMDEX_TEST_REGISTRY_"))
      variables.emplace_back(*entry);
  }
  variables.push_back("LUMDEX_TEST_REGISTRY_FILE=" + file);
  if (writer)
    variables.push_back(std::string("LUMDEX_TEST_REGISTRY_WRITER=") + writer);
  // Holds pointers into the strings above. It is filled only once that list is complete, as adding
  // a string could move the others and leave the pointers dangling.
  std::vector<char*> environment;
  for (std::string& variable : variables)
    environment.push_back(variable.data());
  // posix_spawn finds the end of the environment by this null pointer.
  environment.push_back(nullptr);
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=RegistryFileHelper.DISABLED_WriterOrReader";
  // The helper has a DISABLED_ name, so the filter alone would not run it.
  std::string disabled = "--gtest_also_run_disabled_tests";
  std::string brief = "--gtest_brief=1";
  char* arguments[] = {program.data(), filter.data(), disabled.data(), brief.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Hides the child's normal output; its error output still reaches the console.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  // posix_spawn returns an error number instead of setting errno. A failed start is turned into
  // -1, which succeeded() treats as a failure.
  if (posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environment.data()) != 0)
    child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

// Waits for the child and accepts only a normal exit with code 0, not an end by signal. The test
// for a positive id comes first because waitpid would take -1 to mean any child. The wait also
// collects the child, so it works once per process.
bool succeeded(pid_t child) {
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST_F(RegistryFile, TwoProcessesWritingAtOnceLoseNothing) {
  // Both writers are started before either is waited for, so their writes can overlap.
  const pid_t first = startHelper(path(), "A");
  const pid_t second = startHelper(path(), "B");
  ASSERT_TRUE(succeeded(first));
  ASSERT_TRUE(succeeded(second));
  // A third process started afterwards reads all 200, and so does this one.
  EXPECT_TRUE(succeeded(startHelper(path(), nullptr)));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kRaceKey, 0, KEY_READ, &key), ERROR_SUCCESS);
  DWORD count = 0;
  char16_t name[16];
  // Reset after each name, because the call replaces the capacity with the length of the name.
  DWORD chars = 16;
  while (RegEnumValueW(key, count, name, &chars, nullptr, nullptr, nullptr, nullptr) ==
         ERROR_SUCCESS) {
    ++count;
    chars = 16;
  }
  // The names A0 to A99 and B0 to B99 never collide, so a smaller count means that one writer
  // overwrote what the other had stored.
  EXPECT_EQ(count, 200u);
  RegCloseKey(key);
}

} // namespace
