/*
 * Implements the shared test helpers: scoped environment changes, whole-file reading and writing,
 * path conversion to UTF-16 and a temporary folder per test.
 */
#include "platform/shell/tests/ShellTestSupport.h"

#include "platform/win32/WinFileName.h"
#include "platform/win32/module/WinModulePath.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace lumdex::shell::test {

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : m_name(name) {
  // The old value is copied before setenv can invalidate the pointer. m_had keeps a variable that
  // was set but empty apart from one that was unset.
  if (const char* old = std::getenv(name)) {
    m_old = old;
    m_had = true;
  }
  ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
  if (m_had)
    ::setenv(m_name, m_old.c_str(), 1);
  else
    ::unsetenv(m_name);
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A missing or empty file gives an empty string, not an error.
  bytes << in.rdbuf();
  return bytes.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

fs::path programFolder() {
  WCHAR path[4096];
  const DWORD length = GetModuleFileNameW(nullptr, path, 4096);
  return fs::path(lumdex::utf8FromUtf16(std::u16string_view(path, length))).parent_path();
}

std::u16string u16(const fs::path& path) {
  std::u16string text;
  lumdex::utf16FromUtf8(path.string(), text);
  return text;
}

std::u16string pathList(const std::vector<fs::path>& paths) {
  std::u16string list;
  // For a and b the result is "a\0b\0\0"; an empty list gives a single NUL.
  for (const fs::path& path : paths)
    list += u16(path) + u'\0';
  return list + u'\0';
}

void TemporaryFolder::SetUp() {
  std::string pattern = ::testing::TempDir() + "shell-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real folder name afterwards.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  m_folder = pattern;
}

void TemporaryFolder::TearDown() {
  std::error_code ignored;
  // A test may have taken away permissions that removal needs. Errors are ignored so that cleaning
  // up does not throw.
  fs::permissions(m_folder, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(m_folder, ignored);
}

} // namespace lumdex::shell::test
