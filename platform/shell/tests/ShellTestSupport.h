#pragma once
// Helpers of the shell's tests: temporary folders, environment variables, UTF-16 paths.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace lumdex::shell::test {

namespace fs = std::filesystem;

// Sets an environment variable for the scope, restoring the old value.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::string& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& bytes);
// The test program's folder, where the build puts the helpers.
fs::path programFolder();
// A UTF-8 path in UTF-16.
std::u16string u16(const fs::path& path);
// Paths as the shell's lists take them: each ended by a NUL, and a final NUL.
std::u16string pathList(const std::vector<fs::path>& paths);

// A fixture with a new temporary folder, removed afterwards.
class TemporaryFolder : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  fs::path m_folder;
};

} // namespace lumdex::shell::test
