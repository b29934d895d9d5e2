// File lists exchanged with another program through the desktop's clipboard. These run only on a
// real display (CTest's Shell.DesktopClipboard runs them under a virtual X server).

#include "platform/shell/WinShell.h"

#include "platform/shell/tests/ShellTestSupport.h"
#include "platform/user/WinClipboard.h"
#include "platform/user/widgets/testsupport/WidgetTestSupport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using lumdex::shell::test::pathList;
using lumdex::shell::test::programFolder;
using lumdex::shell::test::u16;
using lumdex::shell::test::writeFile;
using lumdex::widgets::test::pumpUntil;

class DesktopClipboard : public lumdex::shell::test::TemporaryFolder {
protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
      GTEST_SKIP() << "needs the desktop's clipboard (an X display)";
    TemporaryFolder::SetUp();
  }

  // Starts the helper; its output lines once it has said `until` (or ended).
  QStringList startHelper(QProcess& helper, const QStringList& arguments, const QString& until) {
    helper.setProgram(
        QString::fromStdString((programFolder() / "shell_clipboard_helper").string()));
    helper.setArguments(arguments);
    helper.start();
    // The clipboard is served by this process's event loop while the helper asks for it.
    pumpUntil(
        [&] {
          return helper.state() == QProcess::NotRunning ||
                 (!until.isEmpty() && helper.canReadLine() &&
                  QString::fromUtf8(helper.peek(4096)).contains(until));
        },
        20000);
    QStringList lines;
    while (helper.canReadLine())
      lines << QString::fromUtf8(helper.readLine()).trimmed();
    return lines;
  }
};

std::vector<std::u16string> dropList(HANDLE block) {
  std::vector<std::u16string> paths;
  const UINT count = DragQueryFileW(block, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    WCHAR name[260];
    DragQueryFileW(block, i, name, 260);
    paths.emplace_back(name);
  }
  return paths;
}

TEST_F(DesktopClipboard, FileListsTravelBothWaysAndACutPastesAsAMove) {
  const fs::path source = m_folder / "源 文件夹";
  const fs::path target = m_folder / "target";
  fs::create_directory(source);
  fs::create_directory(target);
  writeFile(source / "平面 图.dwg", "a");
  writeFile(source / "b.dxf", "b");

  // Copied here, as the browser list does it.
  const UINT effectFormat = RegisterClipboardFormatW(u"Preferred DropEffect");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_HDROP,
                   lumdex::user::makeDropFiles({u16(source / "平面 图.dwg"), u16(source / "b.dxf")},
                                               {0, 0}, false));
  HGLOBAL effect = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
  *static_cast<DWORD*>(GlobalLock(effect)) = 1;
  GlobalUnlock(effect);
  SetClipboardData(effectFormat, effect);
  CloseClipboard();
  QProcess lister;
  const QStringList listed = startHelper(lister, {QStringLiteral("list")}, {});
  EXPECT_EQ(lister.exitCode(), 0);
  EXPECT_EQ(listed, (QStringList{
                        QStringLiteral("copy"),
                        QStringLiteral("file://") + QString::fromStdString(m_folder.string()) +
                            QStringLiteral("/%E6%BA%90%20%E6%96%87%E4%BB%B6%E5%A4%B9/"
                                           "%E5%B9%B3%E9%9D%A2%20%E5%9B%BE.dwg"),
                        QStringLiteral("file://") + QString::fromStdString(m_folder.string()) +
                            QStringLiteral("/%E6%BA%90%20%E6%96%87%E4%BB%B6%E5%A4%B9/b.dxf"),
                    }));

  // Cut in the other program, pasted here.
  QProcess cutter;
  const QStringList ready =
      startHelper(cutter,
                  {QStringLiteral("cut"), QString::fromStdString((source / "平面 图.dwg").string()),
                   QString::fromStdString((source / "b.dxf").string())},
                  QStringLiteral("ready"));
  ASSERT_EQ(ready, QStringList{QStringLiteral("ready")});
  // This process learns of the other's clipboard through the X server's events (until then it
  // may see its own copy, or be refused as asking before the other took the clipboard): they are
  // handled until the clipboard holds the cut.
  pumpUntil(
      [&] {
        if (!OpenClipboard(nullptr))
          return false;
        bool cut = false;
        if (IsClipboardFormatAvailable(CF_HDROP)) {
          if (HANDLE block = GetClipboardData(effectFormat)) {
            cut = *static_cast<const DWORD*>(GlobalLock(block)) == 2;
            GlobalUnlock(block);
          }
        }
        CloseClipboard();
        return cut;
      },
      5000);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
  const std::vector<std::u16string> files = dropList(GetClipboardData(CF_HDROP));
  HANDLE effectBlock = GetClipboardData(effectFormat);
  ASSERT_NE(effectBlock, nullptr);
  const DWORD pasted = *static_cast<const DWORD*>(GlobalLock(effectBlock));
  GlobalUnlock(effectBlock);
  CloseClipboard();
  cutter.closeWriteChannel();
  pumpUntil([&] { return cutter.state() == QProcess::NotRunning; }, 20000);
  EXPECT_EQ(pasted, 2u);
  ASSERT_EQ(files,
            (std::vector<std::u16string>{u16(source / "平面 图.dwg"), u16(source / "b.dxf")}));
  const std::u16string from = pathList(std::vector<fs::path>(files.begin(), files.end()));
  const std::u16string to = pathList({target});
  SHFILEOPSTRUCTW operation{};
  operation.wFunc = (pasted & 2) ? FO_MOVE : FO_COPY;
  operation.pFrom = from.c_str();
  operation.pTo = to.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_FILESONLY | FOF_NOCONFIRMMKDIR;
  EXPECT_EQ(SHFileOperationW(&operation), 0);
  EXPECT_TRUE(fs::is_empty(source));
  EXPECT_TRUE(fs::exists(target / "平面 图.dwg"));
  EXPECT_TRUE(fs::exists(target / "b.dxf"));
}

} // namespace
