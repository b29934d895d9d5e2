/*
 * Gives tests scoped changes to state that the whole process shares: a temporary folder, an
 * environment variable and a file size limit, each undone by its destructor. Each scope remembers
 * the value it found, so nested scopes must end in reverse order. A global test environment,
 * registered before main, uses such a folder for the registry file.
 */
#include "TestProfileFolders.h"

#include "platform/win32/WinFileName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

TemporaryFolder::TemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "lumdex-profile-XXXXXX").string();
  // mkdtemp fills in the X's in place, so it needs a writable string. On failure m_path stays
  // empty and the destructor removes nothing.
  if (::mkdtemp(pattern.data()))
    m_path = pattern;
  else
    ADD_FAILURE() << "no temporary folder";
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code error;
  if (!m_path.empty()) {
    // Folders a test made unwritable or unreadable are opened again first.
    for (auto it = fs::recursive_directory_iterator(m_path, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      // The iterator gives a folder before it descends into it, so the permission comes in time.
      // Links are left out because is_directory follows them to folders that may lie elsewhere.
      if (it->is_directory(error) && !it->is_symlink(error))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(m_path, error);
  }
}

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name) {
  const char* previous = std::getenv(name);
  m_wasSet = previous != nullptr;
  // Copied, because the setenv below may invalidate the pointer from getenv.
  if (previous)
    m_previous = previous;
  if (value)
    ::setenv(name, value, 1);
  else
    ::unsetenv(name);
}

ScopedEnvironment::~ScopedEnvironment() {
  if (m_wasSet)
    ::setenv(m_name.c_str(), m_previous.c_str(), 1);
  else
    ::unsetenv(m_name.c_str());
}

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  // Ignored before the limit falls, as the signal's default action ends the process.
  m_handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  m_previous = limit.rlim_cur;
  // Only the soft limit changes; with the hard limit untouched, the destructor can raise it again
  // without privileges.
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
    ADD_FAILURE() << "no file size limit";
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = m_previous;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, m_handler);
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  // The unnamed stream is flushed and closed at the end of this statement, before the rename.
  std::ofstream(temporary, std::ios::binary) << bytes;
  fs::rename(temporary, path);
}

std::u16string utf16(const std::string& text) {
  return lumdex::utf16FromSystemName(text);
}

namespace {

// The whole program's registry file lives in a folder of its own: no test reaches the user's,
// and no machine file is read unless a test names one.
class ProfileEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
    m_folder = std::make_unique<TemporaryFolder>();
    ::setenv("LUMDEX_REGISTRY_FILE", (*m_folder / "registry.reg").c_str(), 1);
    ::unsetenv("LUMDEX_HKLM_FILE");
  }
  void TearDown() override { m_folder.reset(); }

private:
  std::unique_ptr<TemporaryFolder> m_folder;
};

// The variable exists to make the call run during static initialisation. GoogleTest owns and
// deletes the environment.
[[maybe_unused]] ::testing::Environment* const g_profileEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProfileEnvironment);

} // namespace
