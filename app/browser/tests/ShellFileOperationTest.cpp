// The shell file operation's wrapper and the clipboard's file list.

#include "app/browser/ShellFileOperation.h"
#include "app/tests/AppTestSupport.h"
#include "platform/user/WinClipboard.h"

#include <QString>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// fromStdString reads the path's bytes as UTF-8, so a name outside ASCII would arrive as proper
// UTF-16.
CString utf16(const fs::path& path) {
  return CString(QString::fromStdString(path.string()).toStdU16String());
}

// Removing the folder first keeps files of an earlier run out of the directory count and the
// free-name search checked below.
fs::path freshFolder(const char* name) {
  const fs::path folder = fs::path(apptest::tempFolder()) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// A missing file reads as an empty string, so comparing with non-empty text also proves that the
// file exists.
std::string contents(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShellFileOperation, PathListsEndWithTwoNuls) {
  CStringList paths;
  paths.AddTail(u"a");
  paths.AddTail(u"bc");
  const std::vector<char16_t> list = BuildShellPathList(paths);
  // The explicit length 6 is needed because the literal holds NULs: a, NUL, b, c, NUL, NUL.
  // Without it the string would stop after the a.
  EXPECT_EQ(std::u16string(list.begin(), list.end()), std::u16string(u"a\0bc\0\0", 6));
  // In bytes, "a" with its NUL takes 4, "bc" with its NUL takes 6 and the closing NUL 2, so 12 in
  // all.
  EXPECT_EQ(list.size() * 2, (2 * 1 + 2) + (2 * 2 + 2) + 2u);
}

// Each case spoils one field of an otherwise complete operation, and Execute must refuse it
// without changing the folder.
TEST(ShellFileOperation, ParameterErrorsNeverReachTheShell) {
  const fs::path folder = freshFolder("fileop.params");
  const fs::path file = folder / "a.dwg";
  std::ofstream(file) << "a";
  struct Case {
    const char* name;
    int valid;
    UINT operation;
    int sources, destinations;
  } cases[] = {
      {"not valid", 0, FO_COPY, 1, 1},      {"no operation", 1, 0, 1, 1},
      {"unknown operation", 1, 5, 1, 1},    {"no source", 1, FO_COPY, 0, 1},
      {"no destination", 1, FO_MOVE, 1, 0}, {"destinations that do not pair", 1, FO_COPY, 3, 2},
  };
  for (const Case& c : cases) {
    CShellFileOperation operation;
    operation.m_bValid = c.valid;
    operation.m_operation.wFunc = c.operation;
    operation.m_operation.fFlags = FOF_NOCONFIRMATION;
    for (int i = 0; i < c.sources; ++i)
      operation.AddSource(utf16(file));
    for (int i = 0; i < c.destinations; ++i)
      operation.AddDestination(utf16(folder / ("d" + std::to_string(i))));
    // Starting at TRUE shows that Execute itself writes FALSE on a refusal.
    BOOL executed = TRUE;
    EXPECT_FALSE(operation.Execute(&executed)) << c.name;
    EXPECT_FALSE(executed) << c.name;
    EXPECT_EQ(operation.m_bExecuted, 0) << c.name;
  }
  EXPECT_EQ(contents(file), "a");
  // The one entry is a.dwg: no destination d0 or d1 was created.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1);
}

TEST(ShellFileOperation, CopiesMovesAndNeverTruncatesTheSource) {
  const fs::path from = freshFolder("fileop.from"), to = freshFolder("fileop.to");
  std::ofstream(from / "a.dwg") << "alpha";
  std::ofstream(from / "b.dxf") << "beta";
  auto run = [](UINT kind, std::vector<fs::path> sources, std::vector<fs::path> targets) {
    CShellFileOperation operation;
    operation.m_operation.wFunc = kind;
    operation.m_operation.fFlags = FOF_ALLOWUNDO | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;
    for (const fs::path& source : sources)
      operation.AddSource(utf16(source));
    for (const fs::path& target : targets)
      operation.AddDestination(utf16(target));
    operation.m_bValid = 1;
    // Starting at -1, the result passes only if Execute stored 0 in it.
    int result = -1;
    const bool done = operation.Execute(nullptr, &result);
    EXPECT_EQ(operation.m_bExecuted, 1);
    return done && result == 0;
  };
  // Two files copied into a folder.
  ASSERT_TRUE(run(FO_COPY, {from / "a.dwg", from / "b.dxf"}, {to}));
  EXPECT_EQ(contents(to / "a.dwg"), "alpha");
  EXPECT_EQ(contents(to / "b.dxf"), "beta");
  // A copy into its own folder takes a free name and keeps the source whole.
  ASSERT_TRUE(run(FO_COPY, {from / "a.dwg"}, {from}));
  // The repeat finds the first copy's name taken, so the free name moves on to the one with (2).
  ASSERT_TRUE(run(FO_COPY, {from / "a.dwg"}, {from}));
  EXPECT_EQ(contents(from / "a.dwg"), "alpha");
  EXPECT_EQ(contents(from / u8"a - 副本.dwg"), "alpha");
  EXPECT_EQ(contents(from / u8"a - 副本 (2).dwg"), "alpha");
  // A move onto itself does nothing; a paired move renames each file.
  ASSERT_TRUE(run(FO_MOVE, {from / "b.dxf"}, {from}));
  EXPECT_EQ(contents(from / "b.dxf"), "beta");
  // Sources and targets pair by position when their counts match: a.dwg becomes x.dwg and b.dxf
  // becomes y.dxf.
  ASSERT_TRUE(run(FO_MOVE, {to / "a.dwg", to / "b.dxf"}, {to / "x.dwg", to / "y.dxf"}));
  EXPECT_FALSE(fs::exists(to / "a.dwg"));
  EXPECT_EQ(contents(to / "x.dwg"), "alpha");
  EXPECT_EQ(contents(to / "y.dxf"), "beta");
}

TEST(FileClipboard, CutAndCopyPublishAShellFileList) {
  apptest::startedApp();
  const UINT effectFormat = RegisterClipboardFormatW(u"Preferred DropEffect");
  for (BOOL copy : {TRUE, FALSE}) {
    CStringArray paths;
    paths.Add(u"/tmp/a.DWG");
    paths.Add(u"/tmp/图/b.dxf");
    ASSERT_TRUE(CopyFilesToClipboard(copy, paths));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE files = GetClipboardData(CF_HDROP);
    HANDLE effect = GetClipboardData(effectFormat);
    ASSERT_NE(files, nullptr);
    ASSERT_NE(effect, nullptr);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(files));
    // A 20-byte header, names of 10 and 12 units with a NUL each, and a closing NUL: 20 + 22 + 26
    // + 2 = 70 bytes. That leaves (70 - 20) / 2 = 25 units for the names compared below.
    const std::size_t size = 20 + (10 + 1) * 2 + (12 + 1) * 2 + 2;
    ASSERT_EQ(GlobalSize(files), size);
    DROPFILES header;
    std::memcpy(&header, bytes, 20);
    EXPECT_EQ(header.pFiles, 20u);
    EXPECT_EQ(header.pt.x, 0);
    EXPECT_EQ(header.pt.y, 0);
    EXPECT_EQ(header.fNC, 0);
    EXPECT_EQ(header.fWide, 1);
    std::u16string names(reinterpret_cast<const char16_t*>(bytes + 20), (size - 20) / 2);
    EXPECT_EQ(names, std::u16string(u"/tmp/a.DWG\0/tmp/图/b.dxf\0\0", 25));
    GlobalUnlock(files);
    DWORD value = 0;
    ASSERT_EQ(GlobalSize(effect), 4u);
    std::memcpy(&value, GlobalLock(effect), 4);
    GlobalUnlock(effect);
    // 1 is the shell's copy effect and 2 its move effect, so a paste can tell a copied list from a
    // cut one.
    EXPECT_EQ(value, copy ? 1u : 2u);
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(files), 0xFFFFFFFF, nullptr, 0), 2u);
    CloseClipboard();
  }
}

} // namespace
