/*
 * Exercises the folder chooser in two ways: with scripted answers that replace the dialog, and
 * with a real Qt dialog that a timer accepts. The responder is shared global state, so the
 * scripted test removes it before it ends and the dialog test depends on none being set. Both
 * compare the returned flag and the chosen path.
 */
#include "platform/mfc/AfxShellManager.h"

#include "platform/user/WinResponder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string u16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

TEST(FolderBrowser, TheAnswerScriptChoosesOrCancels) {
  QTemporaryDir folder;
  const QString log = folder.filePath(QStringLiteral("questions"));
  // Passed by address, so it must outlive the responder. An accepted answer may be "OK", a tab and
  // a path, or just a path; the first one also loses its trailing slash.
  const std::vector<std::u16string> answers{u"OK\t/data/转换 结果/", u"Cancel", u"/data/plain",
                                            u"IDCANCEL\t/data/ignored"};
  lumdex::user::setResponderForTesting(&answers, log.toStdString());
  CShellManager shell;
  CString chosen(u"unchanged");
  // The variable chosen is carried from row to row, so a cancelled row expects the folder of the
  // last accepted one.
  struct Row {
    const char16_t* initial;
    BOOL result;
    const char16_t* folder;
  } rows[] = {
      {u"D:\\out", TRUE, u"/data/转换 结果"},
      {nullptr, FALSE, u"/data/转换 结果"},
      {u"", TRUE, u"/data/plain"},
      {nullptr, FALSE, u"/data/plain"},
      {nullptr, FALSE, u"/data/plain"}, // no answer left: a cancel
  };
  for (const Row& row : rows) {
    EXPECT_EQ(shell.BrowseForFolder(chosen, nullptr, row.initial, u"选择转换保存目录",
                                    BIF_EDITBOX | BIF_NEWDIALOGSTYLE),
              row.result);
    EXPECT_EQ(chosen, row.folder);
  }
  lumdex::user::setResponderForTesting(nullptr, {});
  QFile questions(log);
  ASSERT_TRUE(questions.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(questions.readLine()),
            QString::fromUtf16(u"BrowseForFolder\t选择转换保存目录\tD:/out\n"));
}

TEST(FolderBrowser, QtsFolderDialogShowsWithoutAScript) {
  QTemporaryDir folder;
  QDir(folder.path()).mkdir(QStringLiteral("目标"));
  const QString start = folder.filePath(QStringLiteral("目标"));
  QString title;
  QString shown;
  bool directoriesOnly = false;
  // Accepts the dialog as soon as it shows.
  QTimer timer;
  // BrowseForFolder blocks in the dialog's own event loop, so only something running inside that
  // loop can close it. Ticks before the dialog is up do nothing.
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    timer.stop();
    title = dialog->windowTitle();
    shown = dialog->directory().absolutePath();
    directoriesOnly = dialog->fileMode() == QFileDialog::Directory;
    // QFileDialog's accept is protected; calling through QDialog reaches the same virtual
    // function.
    static_cast<QDialog*>(dialog)->accept();
  });
  timer.start(10);
  CShellManager shell;
  CString chosen;
  EXPECT_TRUE(shell.BrowseForFolder(chosen, nullptr, u16(start).c_str(), u"选择文件夹"));
  EXPECT_EQ(title, QString::fromUtf16(u"选择文件夹"));
  EXPECT_EQ(shown, start);
  EXPECT_TRUE(directoriesOnly);
  EXPECT_EQ(chosen, u16(start).c_str());
}

} // namespace
