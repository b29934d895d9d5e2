/*
 * Checks ShellExecuteW and WinExec by their observable effects. An opener from the fake-open
 * folder is put first on PATH and logs its arguments to the file named by an environment variable,
 * which the fixture then reads and deletes. Refused calls are checked by their exact answer and by
 * the log staying absent. The recorder test reads a record file instead, and the restart test runs
 * a helper copied to another folder. Environment changes are scoped, so each test leaves the
 * process as it found it.
 */
#include "platform/shell/WinShell.h"

#include "platform/shell/tests/ShellTestSupport.h"
#include "platform/win32/module/WinModulePath.h"
#include "platform/win32/text/WinText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to posix_spawn below so that the helper runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using lumdex::shell::test::programFolder;
using lumdex::shell::test::readFile;
using lumdex::shell::test::ScopedEnv;

// The returned HINSTANCE is a number, not a handle: above 32 means started, while 32 and below is
// an error code, so the tests compare it as an integer.
std::intptr_t result(HINSTANCE value) {
  return reinterpret_cast<std::intptr_t>(value);
}

// The file once a detached process has made it; empty when it did not within ten seconds.
std::string awaitFile(const fs::path& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return readFile(path);
}

// The test program's path; the build folder is ASCII.
std::string programPath() {
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
  std::string narrow;
  for (DWORD i = 0; i < length; ++i)
    narrow += static_cast<char>(path[i]);
  return narrow;
}

class ShellExecute : public lumdex::shell::test::TemporaryFolder {
protected:
  void SetUp() override {
    TemporaryFolder::SetUp();
    m_log = m_folder / "opened";
  }

  // The arguments the fake opener was started with.
  std::vector<std::string> openedWith() {
    const std::string bytes = awaitFile(m_log);
    std::vector<std::string> arguments;
    std::size_t at = 0;
    // Every argument in the log ends with a NUL, so "a\0b\0" yields {"a", "b"}. Bytes after the
    // last NUL are ignored, and a missing log yields an empty list, which fails the caller's
    // comparison.
    for (std::size_t end; (end = bytes.find('\0', at)) != std::string::npos; at = end + 1)
      arguments.push_back(bytes.substr(at, end - at));
    // The log must go before the next call. Otherwise awaitFile would find the old one at once and
    // return the previous call's arguments.
    fs::remove(m_log);
    return arguments;
  }

  fs::path m_log;
};

TEST_F(ShellExecute, OpensUrlsAndPathsThroughTheOpenerAsOneArgument) {
  // The fake opener's folder comes first so that it wins over an installed one, and the old PATH
  // follows so that other commands are still found.
  ScopedEnv path("PATH", (programFolder() / "fake-open").string() + ":" + std::getenv("PATH"));
  ScopedEnv log("LUMDEX_FAKE_OPEN_LOG", m_log.string());

  EXPECT_GT(result(ShellExecuteW(nullptr, u"open", u"http://127.0.0.1:9/x?a=1&b=2", nullptr,
                                 nullptr, SW_SHOW)),
            32);
  // The ampersand and question mark come through as part of one argument, so no shell has split
  // the address.
  EXPECT_EQ(openedWith(), std::vector<std::string>{"http://127.0.0.1:9/x?a=1&b=2"});

  // A file whose name looks like an option arrives as an absolute path.
  std::ofstream(m_folder / "-x.dwg") << "x";
  // The current folder belongs to the whole process, so it is put back before the answer is
  // checked and before m_log is awaited.
  const fs::path previous = fs::current_path();
  fs::current_path(m_folder);
  const std::intptr_t opened =
      result(ShellExecuteW(nullptr, nullptr, u"-x.dwg", u"", u"", SW_SHOW));
  fs::current_path(previous);
  EXPECT_GT(opened, 32);
  EXPECT_EQ(openedWith(), std::vector<std::string>{(m_folder / "-x.dwg").string()});

  // Relative to the folder given, with either separator; Chinese and blanks unchanged.
  fs::create_directory(m_folder / "图纸 集");
  std::ofstream(m_folder / "图纸 集" / "平面 图.pdf") << "x";
  std::u16string folder;
  for (char c : m_folder.string())
    folder += static_cast<char16_t>(c); // the temporary folder is ASCII
  // The verb is matched whatever its letter case, and the backslash in the name has to reach the
  // opener as a slash.
  EXPECT_GT(result(ShellExecuteW(nullptr, u"OPEN", u"图纸 集\\平面 图.pdf", nullptr, folder.c_str(),
                                 SW_HIDE)),
            32);
  EXPECT_EQ(openedWith(), std::vector<std::string>{(m_folder / "图纸 集/平面 图.pdf").string()});
  // A folder opens too; the links of the other kinds as given.
  EXPECT_GT(result(ShellExecuteW(nullptr, u"open", folder.c_str(), nullptr, nullptr, SW_SHOW)), 32);
  EXPECT_EQ(openedWith(), std::vector<std::string>{m_folder.string()});
  // The $(id) would be replaced if a shell saw the command line. Arriving unchanged shows that the
  // argument is passed directly.
  EXPECT_GT(result(ShellExecuteW(nullptr, nullptr, u"mailto:a@b.example?subject=$(id)", nullptr,
                                 nullptr, SW_SHOW)),
            32);
  EXPECT_EQ(openedWith(), std::vector<std::string>{"mailto:a@b.example?subject=$(id)"});
}

TEST_F(ShellExecute, RefusesWhatItCannotOpenAndStartsNothing) {
  ScopedEnv path("PATH", (programFolder() / "fake-open").string() + ":" + std::getenv("PATH"));
  ScopedEnv log("LUMDEX_FAKE_OPEN_LOG", m_log.string());
  struct Row {
    const WCHAR* verb;
    const WCHAR* file;
    std::intptr_t answer;
  } rows[] = {
      {u"print", u"/", SE_ERR_NOASSOC},
      {u"edit", u"http://127.0.0.1:9/", SE_ERR_NOASSOC},
      {nullptr, u"", SE_ERR_NOASSOC},
      {nullptr, nullptr, SE_ERR_NOASSOC},
      {nullptr, u"javascript:alert(1)", SE_ERR_NOASSOC},
      {nullptr, u"ftp://127.0.0.1/", SE_ERR_NOASSOC},
      {nullptr, u"/no/such/file.dwg", ERROR_FILE_NOT_FOUND},
      {u"open", u"-no-such-option", ERROR_FILE_NOT_FOUND},
      {u"open", u"C:\\drawings\\a.dwg", ERROR_FILE_NOT_FOUND},
  };
  // The answers must match exactly: SE_ERR_NOASSOC is 31 for a verb, an empty name or a scheme
  // that is not accepted, and ERROR_FILE_NOT_FOUND is 2 for a path that does not exist. Both are
  // below the limit of 32.
  for (const Row& row : rows)
    EXPECT_EQ(result(ShellExecuteW(nullptr, row.verb, row.file, nullptr, nullptr, SW_SHOW)),
              row.answer);
  // Without an opener on PATH nothing starts.
  ScopedEnv noOpener("PATH", m_folder.string());
  // PATH now names only the temporary folder, which holds no opener. The inner ScopedEnv is
  // destroyed first, so the fake path returns before the original one does.
  EXPECT_EQ(
      result(ShellExecuteW(nullptr, u"open", u"https://127.0.0.1:9/", nullptr, nullptr, SW_SHOW)),
      SE_ERR_NOASSOC);
  // An absence cannot be awaited, so this gives a wrongly started opener time to write its log.
  // The check after it covers the table's calls as well.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(m_log));
}

// An opener that ends at once with a failure (xdg-open finding no browser) is a link nothing opens;
// one that goes on running (a browser in the foreground) has opened it.
TEST_F(ShellExecute, AnOpenerThatFailsAtOnceIsAFailure) {
  ScopedEnv path("PATH", (programFolder() / "fake-open").string() + ":" + std::getenv("PATH"));
  ScopedEnv log("LUMDEX_FAKE_OPEN_LOG", m_log.string());
  {
    ScopedEnv status("LUMDEX_FAKE_OPEN_STATUS", "3");
    EXPECT_EQ(result(ShellExecuteW(nullptr, nullptr, u"https://127.0.0.1:9/CheckNewVer.asp",
                                   nullptr, nullptr, 0)),
              SE_ERR_NOASSOC);
    // The log exists although the call failed, so the failure came from the opener's exit status
    // and not from a failure to start it.
    EXPECT_EQ(openedWith(), std::vector<std::string>{"https://127.0.0.1:9/CheckNewVer.asp"});
  }
  ScopedEnv status("LUMDEX_FAKE_OPEN_STATUS", "3");
  ScopedEnv sleep("LUMDEX_FAKE_OPEN_SLEEP", "3");
  // The failing status is the same as above, but the opener is still asleep when the call has to
  // answer, so the call counts as a success.
  EXPECT_GT(result(ShellExecuteW(nullptr, nullptr, u"https://127.0.0.1:9/", nullptr, nullptr, 0)),
            32);
  EXPECT_EQ(openedWith(), std::vector<std::string>{"https://127.0.0.1:9/"});
}

std::string ansiPathOfProgram() {
  WCHAR path[4096];
  GetModuleFileNameW(nullptr, path, 4096);
  char narrow[8192];
  // The length of -1 converts up to and including the terminating NUL, which the std::string made
  // from the buffer relies on.
  WideCharToMultiByte(CP_ACP, 0, path, -1, narrow, sizeof narrow, nullptr, nullptr);
  return narrow;
}

TEST_F(ShellExecute, RecorderTakesTheCallsInsteadOfStarting) {
  const fs::path record = m_folder / "record";
  ScopedEnv recording("LUMDEX_SHELL_RECORD", record.string());
  ScopedEnv path("PATH", (programFolder() / "fake-open").string() + ":" + std::getenv("PATH"));
  ScopedEnv log("LUMDEX_FAKE_OPEN_LOG", m_log.string());
  EXPECT_GT(
      result(ShellExecuteW(nullptr, nullptr, u"https://127.0.0.1:9/a\tb", u"-p", nullptr, SW_HIDE)),
      32);
  EXPECT_EQ(WinExec((ansiPathOfProgram() + " -r").c_str(), SW_SHOW), 33u);
  // Refused calls write nothing.
  EXPECT_EQ(WinExec("/bin/sh -c true", SW_SHOW), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(result(ShellExecuteW(nullptr, nullptr, u"/no/such/file", nullptr, nullptr, SW_SHOW)),
            ERROR_FILE_NOT_FOUND);
  // A record line has five fields divided by tabs: function, verb, file or command, parameters and
  // show value. A null verb leaves its field empty, a tab inside a field is written as \t so that
  // it cannot divide it, and SW_HIDE and SW_SHOW appear as 0 and 5.
  EXPECT_EQ(readFile(record), "ShellExecuteW\t\thttps://127.0.0.1:9/a\\tb\t-p\t0\n"
                              "WinExec\t\t" +
                                  programPath() + " -r\t\t5\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(fs::exists(m_log));
}

TEST_F(ShellExecute, WinExecStartsOnlyThisProgramWithItsArguments) {
  const std::string self = ansiPathOfProgram();
  struct Row {
    std::string command;
  } refused[] = {
      {"/bin/sh -c true"},
      {self + "-r"},            // another program whose name begins with ours
      {self.substr(1) + " -r"}, // a relative name
      {""},
  };
  // No row may match the program by prefix or by a relative name: without the blank, "-r" becomes
  // part of the file name, and substr(1) removes the leading slash.
  for (const Row& row : refused)
    EXPECT_EQ(WinExec(row.command.c_str(), SW_SHOW), ERROR_FILE_NOT_FOUND) << row.command;
  EXPECT_EQ(WinExec(nullptr, SW_SHOW), ERROR_FILE_NOT_FOUND);

  // The restart as the options dialog makes it, from a folder whose names hold blanks and
  // Chinese: the helper, copied there, starts itself again with its arguments.
  const fs::path folder = m_folder / "程序 目录";
  fs::create_directory(folder);
  const fs::path helper = folder / "restart helper";
  // The copy keeps the file's permissions, so it can be executed. Its own name also holds a blank,
  // so cutting the command at the first blank would name the wrong program.
  fs::copy_file(programFolder() / "shell_restart_helper", helper);
  const fs::path written = m_folder / "written";
  const std::string helperPath = helper.string();
  const std::string writtenPath = written.string();
  // The array points into helperPath and writtenPath, which must outlive the spawn, and ends with
  // a null pointer as posix_spawn requires.
  char* arguments[] = {const_cast<char*>(helperPath.c_str()), const_cast<char*>("restart"),
                       const_cast<char*>(writtenPath.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, helperPath.c_str(), nullptr, nullptr, arguments, environ), 0);
  int status = 0;
  // This waits only for the first helper, whose exit status tells whether WinExec accepted the
  // path. The restarted one is no child of this process and is awaited through the file it writes.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "WinExec refused the helper's own path";
  EXPECT_EQ(awaitFile(written), writtenPath + "\n-r\n");
}

} // namespace
