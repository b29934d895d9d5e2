#pragma once
// Test helpers for the per-user files and folders: a fresh folder removed at the end, and
// environment variables set for one scope. The test program runs with $LUMDEX_REGISTRY_FILE in
// a folder of its own (TestProfileFolders.cpp), so no test reaches the user's registry file.

#include <filesystem>
#include <string>

// A new, empty folder below the system's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  // The path of `name` in the folder.
  std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
  std::filesystem::path m_path;
};

// Sets (or, with a null value, removes) an environment variable and restores it at the end.
class ScopedEnvironment {
public:
  ScopedEnvironment(const char* name, const char* value);
  ScopedEnvironment(const char* name, const std::string& value)
      : ScopedEnvironment(name, value.c_str()) {}
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
  std::string m_name;
  std::string m_previous;
  bool m_wasSet;
};

// Lets no file of the process grow beyond `bytes` (a full disk), then lifts the limit again. Writes
// beyond it fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  unsigned long long m_previous;
  void (*m_handler)(int);
};

// The file's bytes; empty when it cannot be read.
std::string fileBytes(const std::string& path);
// Writes the bytes to a new file that replaces `path`.
void writeFileBytes(const std::string& path, const std::string& bytes);
// UTF-16 of UTF-8 text.
std::u16string utf16(const std::string& text);
