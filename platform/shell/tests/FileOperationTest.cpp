#include "platform/shell/WinShell.h"

#include "platform/shell/tests/ShellTestSupport.h"
#include "platform/user/WinResponder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The flushes of the process while a test watches them: the path of each file or folder
// flushed, and which of the watched sources still existed at that moment.
struct SyncEvent {
  std::string path;
  std::vector<bool> sourcesLeft;
};

struct SyncWatch {
  std::mutex mutex;
  std::vector<std::string> sources; // watched while not empty
  std::vector<SyncEvent> events;
};

SyncWatch& syncWatch() {
  static SyncWatch watch;
  return watch;
}

} // namespace

// Every fsync of the test program passes here on its way to the C library's.
extern "C" int fsync(int fd) {
  using Real = int (*)(int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
  SyncWatch& watch = syncWatch();
  {
    std::lock_guard lock(watch.mutex);
    if (!watch.sources.empty()) {
      SyncEvent event;
      char path[4096];
      const std::string link = "/proc/self/fd/" + std::to_string(fd);
      const ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
      event.path.assign(path, length > 0 ? static_cast<std::size_t>(length) : 0);
      struct stat status {};
      for (const std::string& source : watch.sources)
        event.sourcesLeft.push_back(::lstat(source.c_str(), &status) == 0);
      watch.events.push_back(std::move(event));
    }
  }
  return real ? real(fd) : -1;
}

namespace {

namespace fs = std::filesystem;
using lumdex::shell::test::pathList;
using lumdex::shell::test::readFile;
using lumdex::shell::test::ScopedEnv;
using lumdex::shell::test::u16;
using lumdex::shell::test::writeFile;

struct Outcome {
  int result;
  BOOL aborted;
};

// Names in the folder, sorted, folders with a trailing "/".
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string() +
                    (entry.is_directory() && !entry.is_symlink() ? "/" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

class ShellFileOperation : public lumdex::shell::test::TemporaryFolder {
protected:
  void SetUp() override {
    TemporaryFolder::SetUp();
    m_log = m_folder / "questions";
    fs::create_directory(m_folder / "src");
    writeFile(m_folder / "src" / "a.dwg", "drawing a");
    writeFile(m_folder / "src" / "b.dxf", "drawing b");
  }
  void TearDown() override {
    lumdex::user::setResponderForTesting(nullptr, {});
    TemporaryFolder::TearDown();
  }

  // The message boxes are answered with these, in order.
  void answer(std::vector<std::u16string> answers) {
    m_answers = std::move(answers);
    lumdex::user::setResponderForTesting(&m_answers, m_log.string());
  }
  // The questions asked so far, one "kind\tcaption\ttext" a line.
  std::string questions() const { return readFile(m_log); }

  // `to` is a list as the shell takes it (empty: none).
  Outcome runTo(UINT function, const std::vector<fs::path>& from, const std::u16string& to,
                FILEOP_FLAGS flags) {
    const std::u16string source = pathList(from);
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = function;
    operation.pFrom = source.c_str();
    operation.pTo = to.empty() ? nullptr : to.c_str();
    operation.fFlags = flags;
    operation.fAnyOperationsAborted = 7;
    const int result = SHFileOperationW(&operation);
    return {result, operation.fAnyOperationsAborted};
  }
  Outcome run(UINT function, const std::vector<fs::path>& from, const std::vector<fs::path>& to,
              FILEOP_FLAGS flags) {
    return runTo(function, from, to.empty() ? std::u16string() : pathList(to), flags);
  }

  fs::path src() const { return m_folder / "src"; }

  fs::path m_log;
  std::vector<std::u16string> m_answers;
};

TEST_F(ShellFileOperation, StructureAndConstantsKeepTheirWindowsLayout) {
  EXPECT_EQ(sizeof(SHFILEOPSTRUCTW), 56u);
  EXPECT_EQ(offsetof(SHFILEOPSTRUCTW, fFlags), 32u);
  EXPECT_EQ(offsetof(SHFILEOPSTRUCTW, fAnyOperationsAborted), 36u);
  EXPECT_EQ(sizeof(FILEOP_FLAGS), 2u);
  EXPECT_EQ(FOF_ALLOWUNDO | FOF_FILESONLY | FOF_NOCONFIRMMKDIR, 0x2C0);
}

TEST_F(ShellFileOperation, CopyIntoItsOwnFolderTakesAFreeNameAndMoveDoesNothing) {
  const fs::path a = src() / "a.dwg";
  ::chmod(a.c_str(), 0640);
  const auto modified = fs::last_write_time(a) - std::chrono::hours(30);
  fs::last_write_time(a, modified);
  answer({});
  for (int i = 0; i < 2; ++i) {
    const Outcome outcome = run(FO_COPY, {a}, {src()}, FOF_ALLOWUNDO);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.aborted, FALSE);
  }
  EXPECT_EQ(listing(src()),
            (std::vector<std::string>{"a - 副本 (2).dwg", "a - 副本.dwg", "a.dwg", "b.dxf"}));
  EXPECT_EQ(readFile(a), "drawing a");
  // The copy has the source's bytes, permission bits and modification time.
  const fs::path copy = src() / "a - 副本.dwg";
  EXPECT_EQ(readFile(copy), "drawing a");
  struct stat status {};
  ASSERT_EQ(::stat(copy.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(fs::last_write_time(copy), modified);
  // The same file named as its own new name, and a folder copied beside itself.
  EXPECT_EQ(run(FO_COPY, {a}, {a}, 0).result, 0);
  EXPECT_EQ(readFile(src() / "a - 副本 (3).dwg"), "drawing a");
  fs::create_directory(src() / "set");
  writeFile(src() / "set" / "c.dwg", "c");
  EXPECT_EQ(run(FO_COPY, {src() / "set"}, {src()}, 0).result, 0);
  EXPECT_EQ(readFile(src() / "set - 副本" / "c.dwg"), "c");
  // A move into its own folder changes nothing.
  EXPECT_EQ(run(FO_MOVE, {a, src() / "b.dxf"}, {src()}, 0).result, 0);
  EXPECT_EQ(readFile(a), "drawing a");
  EXPECT_EQ(listing(src()).size(), 7u);
  EXPECT_EQ(questions(), "");
}

TEST_F(ShellFileOperation, AnotherFileOfTheSameNameIsReplacedSkippedOrStopsAsAnswered) {
  struct Row {
    const char* name;
    std::u16string answer;
    FILEOP_FLAGS flags;
    int result;
    BOOL aborted;
    std::string kept; // what dst/a.dwg holds afterwards
    bool asked;
    bool renamed; // the copy went to "a - 副本.dwg"
  } rows[] = {
      {"yes", u"IDYES", 0, 0, FALSE, "drawing a", true, false},
      {"no", u"否", 0, 0, TRUE, "old", true, false},
      {"cancel", u"IDCANCEL", 0, int(ERROR_CANCELLED), TRUE, "old", true, false},
      {"unasked", u"", FOF_NOCONFIRMATION, 0, FALSE, "drawing a", false, false},
      {"renamed", u"", FOF_RENAMEONCOLLISION, 0, FALSE, "old", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path dst = m_folder / row.name;
    fs::create_directory(dst);
    writeFile(dst / "a.dwg", "old");
    fs::remove(m_log);
    answer({row.answer});
    // b.dxf comes after the question: a cancel leaves it out.
    const Outcome outcome = run(FO_COPY, {src() / "a.dwg", src() / "b.dxf"}, {dst}, row.flags);
    EXPECT_EQ(outcome.result, row.result);
    EXPECT_EQ(outcome.aborted, row.aborted);
    EXPECT_EQ(readFile(dst / "a.dwg"), row.kept);
    EXPECT_EQ(fs::exists(dst / "b.dxf"), row.result == 0);
    EXPECT_EQ(fs::exists(dst / "a - 副本.dwg"), row.renamed);
    EXPECT_EQ(questions().find("MessageBox\t确认文件替换\t目标位置已经包含名为“a.dwg”的文件") == 0,
              row.asked)
        << questions();
  }
  // A move answered Yes replaces the old file and takes the source away.
  const fs::path dst = m_folder / "yes";
  writeFile(dst / "b.dxf", "old b");
  answer({u"IDYES"});
  EXPECT_EQ(run(FO_MOVE, {src() / "b.dxf"}, {dst}, 0).result, 0);
  EXPECT_EQ(readFile(dst / "b.dxf"), "drawing b");
  EXPECT_FALSE(fs::exists(src() / "b.dxf"));
}

TEST_F(ShellFileOperation, DeleteAsksAndMovesToTheTrashOrRemoves) {
  // The trash of a profile of the test's own.
  const fs::path home = m_folder / "home";
  fs::create_directories(home / "data");
  ScopedEnv homeVariable("HOME", home.string());
  ScopedEnv data("XDG_DATA_HOME", (home / "data").string());
  fs::create_directory(src() / "set");
  writeFile(src() / "set" / "c.dwg", "c");

  // No keeps everything.
  answer({u"IDNO"});
  Outcome outcome = run(FO_DELETE, {src() / "a.dwg"}, {}, FOF_ALLOWUNDO);
  EXPECT_EQ(outcome.result, int(ERROR_CANCELLED));
  EXPECT_EQ(outcome.aborted, TRUE);
  EXPECT_TRUE(fs::exists(src() / "a.dwg"));
  EXPECT_EQ(questions(), "MessageBox\t删除文件\t确实要把这 1 个文件移到回收站吗？\n");

  // Yes moves them to the trash, each with its entry.
  fs::remove(m_log);
  answer({u"IDYES"});
  outcome = run(FO_DELETE, {src() / "a.dwg", src() / "set"}, {}, FOF_ALLOWUNDO | FOF_FILESONLY);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(outcome.aborted, FALSE);
  EXPECT_EQ(questions(), "MessageBox\t删除文件\t确实要把这 2 个文件移到回收站吗？\n");
  EXPECT_FALSE(fs::exists(src() / "a.dwg"));
  EXPECT_FALSE(fs::exists(src() / "set"));
  const fs::path trash = home / "data" / "Trash";
  EXPECT_EQ(readFile(trash / "files" / "a.dwg"), "drawing a");
  EXPECT_EQ(readFile(trash / "files" / "set" / "c.dwg"), "c");
  const std::string info = readFile(trash / "info" / "a.dwg.trashinfo");
  EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
  EXPECT_NE(info.find("Path=" + (src() / "a.dwg").string()), std::string::npos) << info;
  EXPECT_TRUE(fs::exists(trash / "info" / "set.trashinfo"));

  // Without FOF_ALLOWUNDO the question is another and the items are gone; a link goes as a link.
  fs::create_directory(m_folder / "target");
  writeFile(m_folder / "target" / "kept.dwg", "kept");
  fs::create_directory_symlink(m_folder / "target", src() / "link");
  fs::remove(m_log);
  answer({u"是"});
  outcome = run(FO_DELETE, {src() / "link", src() / "b.dxf"}, {}, 0);
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(questions(), "MessageBox\t删除文件\t确实要永久删除这 2 个文件吗？\n");
  EXPECT_EQ(listing(src()), std::vector<std::string>{});
  EXPECT_EQ(readFile(m_folder / "target" / "kept.dwg"), "kept");
  EXPECT_EQ(listing(trash / "files").size(), 2u);
}

TEST_F(ShellFileOperation, WildcardsFoldersAndLinksCopyWithoutFollowingLinks) {
  writeFile(src() / "C.DWG", "c");
  writeFile(src() / "d.txt", "d");
  fs::create_directory(src() / "sub");
  writeFile(src() / "sub" / "e.dwg", "e");
  fs::create_directory_symlink("..", src() / "sub" / "up"); // a link to its parent
  answer({});

  // A pattern: letter case ignored; a missing destination is made without asking.
  EXPECT_EQ(run(FO_COPY, {src() / "*.dwg"}, {m_folder / "one"}, FOF_NOCONFIRMMKDIR).result, 0);
  EXPECT_EQ(listing(m_folder / "one"), (std::vector<std::string>{"C.DWG", "a.dwg"}));
  // Only files with FOF_FILESONLY; a destination written with backslashes and ending in one.
  const std::u16string two = u16(m_folder) + u"\\two\\";
  EXPECT_EQ(runTo(FO_COPY, {src() / "*.*"}, two + u'\0', FOF_FILESONLY | FOF_NOCONFIRMMKDIR).result,
            0);
  EXPECT_EQ(listing(m_folder / "two"),
            (std::vector<std::string>{"C.DWG", "a.dwg", "b.dxf", "d.txt"}));
  // A folder goes with everything in it, under the new name; the link to its parent stays a link.
  EXPECT_EQ(run(FO_COPY, {src()}, {m_folder / "three"}, 0).result, 0);
  EXPECT_EQ(readFile(m_folder / "three" / "sub" / "e.dwg"), "e");
  EXPECT_TRUE(fs::is_symlink(m_folder / "three" / "sub" / "up"));
  EXPECT_EQ(fs::read_symlink(m_folder / "three" / "sub" / "up"), "..");
  EXPECT_EQ(questions(), "");

  // A missing destination folder is made after the question; No ends the operation.
  answer({u"IDNO"});
  Outcome outcome = run(FO_COPY, {src() / "a.dwg", src() / "b.dxf"}, {m_folder / "four"}, 0);
  EXPECT_EQ(outcome.result, int(ERROR_CANCELLED));
  EXPECT_EQ(outcome.aborted, TRUE);
  EXPECT_FALSE(fs::exists(m_folder / "four"));
  answer({u"IDYES"});
  EXPECT_EQ(run(FO_COPY, {src() / "a.dwg", src() / "b.dxf"}, {m_folder / "four"}, 0).result, 0);
  EXPECT_EQ(listing(m_folder / "four"), (std::vector<std::string>{"a.dwg", "b.dxf"}));

  // Paired destinations are new names; a folder moved onto one of its name merges into it.
  EXPECT_EQ(run(FO_COPY, {src() / "a.dwg", src() / "b.dxf"},
                {m_folder / "x.dwg", m_folder / "y.dxf"}, FOF_MULTIDESTFILES)
                .result,
            0);
  EXPECT_EQ(readFile(m_folder / "y.dxf"), "drawing b");
  fs::create_directory(m_folder / "merge");
  fs::create_directory(m_folder / "merge" / "sub");
  writeFile(m_folder / "merge" / "sub" / "old.dwg", "old");
  EXPECT_EQ(run(FO_MOVE, {src() / "sub"}, {m_folder / "merge"}, FOF_NOCONFIRMATION).result, 0);
  EXPECT_EQ(listing(m_folder / "merge" / "sub"),
            (std::vector<std::string>{"e.dwg", "old.dwg", "up"}));
  EXPECT_FALSE(fs::exists(src() / "sub"));
}

TEST_F(ShellFileOperation, RenameKeepsTheFolderAndRefusesATakenName) {
  answer({});
  EXPECT_EQ(runTo(FO_RENAME, {src() / "a.dwg"}, pathList({"平面 图.dwg"}), 0).result, 0);
  EXPECT_EQ(listing(src()), (std::vector<std::string>{"b.dxf", "平面 图.dwg"}));
  const Outcome taken = run(FO_RENAME, {src() / "b.dxf"}, {src() / "平面 图.dwg"}, FOF_NOERRORUI);
  EXPECT_EQ(taken.result, int(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(readFile(src() / "b.dxf"), "drawing b");
  EXPECT_EQ(questions(), "");
}

TEST_F(ShellFileOperation, BadParametersAndMissingSourcesDoNothing) {
  fs::create_directory(m_folder / "dst");
  answer({});
  struct Row {
    const char* name;
    UINT function;
    std::vector<fs::path> from;
    std::vector<fs::path> to;
    FILEOP_FLAGS flags;
    int result;
  } rows[] = {
      {"no operation", 0, {src() / "a.dwg"}, {m_folder / "dst"}, 0, 87},
      {"operation 5", 5, {src() / "a.dwg"}, {m_folder / "dst"}, 0, 87},
      {"no source", FO_COPY, {}, {m_folder / "dst"}, 0, 87},
      {"no destination", FO_COPY, {src() / "a.dwg"}, {}, 0, 87},
      {"unpaired", FO_COPY, {src() / "a.dwg"}, {m_folder / "dst", m_folder / "x"}, 0, 87},
      {"pairs short",
       FO_MOVE,
       {src() / "a.dwg", src() / "b.dxf", src()},
       {m_folder / "x", m_folder / "y"},
       FOF_MULTIDESTFILES,
       87},
      {"rename pattern", FO_RENAME, {src() / "*.dwg"}, {m_folder / "x"}, 0, 87},
      {"into itself", FO_COPY, {src()}, {src() / "inner"}, FOF_NOCONFIRMMKDIR, 87},
      {"missing", FO_COPY, {src() / "a.dwg", src() / "none.dwg"}, {m_folder / "dst"}, 0, 2},
      {"missing delete", FO_DELETE, {src() / "b.dxf", src() / "none.dwg"}, {}, 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(run(row.function, row.from, row.to, row.flags | FOF_NOERRORUI).result, row.result);
    EXPECT_EQ(listing(src()), (std::vector<std::string>{"a.dwg", "b.dxf"}));
    EXPECT_EQ(listing(m_folder / "dst"), std::vector<std::string>{});
  }
  EXPECT_EQ(SHFileOperationW(nullptr), 87);
  // Errors are shown to the owner unless FOF_NOERRORUI.
  EXPECT_EQ(questions(), "");
  EXPECT_EQ(run(FO_COPY, {src() / "none.dwg"}, {m_folder / "dst"}, 0).result, 2);
  EXPECT_EQ(questions().rfind("MessageBox\t文件操作错误\t无法", 0), 0u) << questions();
}

TEST_F(ShellFileOperation, AFailureEndsTheOperationAndKeepsTheWorkDoneBefore) {
  // b.dxf is a pipe, which no copy reads.
  writeFile(src() / "c.dwg", "c");
  fs::remove(src() / "b.dxf");
  ASSERT_EQ(::mkfifo((src() / "b.dxf").c_str(), 0600), 0);
  fs::create_directory(m_folder / "dst");
  writeFile(m_folder / "dst" / "b.dxf", "old b");
  answer({});
  const Outcome outcome = run(FO_COPY, {src() / "a.dwg", src() / "b.dxf", src() / "c.dwg"},
                              {m_folder / "dst"}, FOF_NOCONFIRMATION | FOF_NOERRORUI);
  EXPECT_EQ(outcome.result, int(ERROR_ACCESS_DENIED));
  // a.dwg stays copied, the old b.dxf whole, c.dwg not reached, no temporary file left.
  EXPECT_EQ(listing(m_folder / "dst"), (std::vector<std::string>{"a.dwg", "b.dxf"}));
  EXPECT_EQ(readFile(m_folder / "dst" / "b.dxf"), "old b");
  EXPECT_EQ(questions(), "");
}

TEST_F(ShellFileOperation, MoveAcrossFileSystemsCopiesThenRemoves) {
  // A second file system: the shared memory one, where it is another.
  struct stat here {
  }, there{};
  if (::stat(m_folder.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 ||
      here.st_dev == there.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  std::string pattern = "/dev/shm/shell-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path other = pattern;
  fs::create_directory(src() / "set");
  writeFile(src() / "set" / "c.dwg", "c");
  answer({});
  SyncWatch& watch = syncWatch();
  {
    std::lock_guard lock(watch.mutex);
    watch.sources = {src() / "a.dwg", src() / "set"};
    watch.events.clear();
  }
  EXPECT_EQ(run(FO_MOVE, {src() / "a.dwg", src() / "set"}, {other}, 0).result, 0);
  std::vector<SyncEvent> events;
  {
    std::lock_guard lock(watch.mutex);
    watch.sources.clear();
    events = std::move(watch.events);
  }
  EXPECT_EQ(readFile(other / "a.dwg"), "drawing a");
  EXPECT_EQ(readFile(other / "set" / "c.dwg"), "c");
  EXPECT_EQ(listing(src()), std::vector<std::string>{"b.dxf"});
  // Each copy and the folders that name it were flushed before its source was removed.
  const auto flushedWhileLeft = [&](const std::string& path, bool prefix, std::size_t source) {
    return std::any_of(events.begin(), events.end(), [&](const SyncEvent& event) {
      return (prefix ? event.path.starts_with(path) : event.path == path) &&
             event.sourcesLeft[source];
    });
  };
  EXPECT_TRUE(flushedWhileLeft((other / ".lumdex-copy-").string(), true, 0));
  EXPECT_TRUE(flushedWhileLeft(other.string(), false, 0));
  EXPECT_TRUE(flushedWhileLeft((other / "set" / ".lumdex-copy-").string(), true, 1));
  EXPECT_TRUE(flushedWhileLeft((other / "set").string(), false, 1));
  EXPECT_TRUE(flushedWhileLeft(other.string(), false, 1));
  fs::remove_all(other);
}

} // namespace
