// The main of the application's tests: GoogleTest inside a QApplication on the offscreen
// platform, with a registry, answer script and shell recorder of the run's own, and the one
// application object.

#include "app/tests/AppTestSupport.h"

#include "app/resources/Resource.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"

#include <QApplication>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <utility>

#include <gtest/gtest.h>

CLumdexApp theApp;

namespace lumdex::mfc {
// The framework's own strings, as the program's entry registers them.
void registerFrameworkStrings();
} // namespace lumdex::mfc

namespace apptest {

namespace {
QTemporaryDir* s_folder = nullptr;
std::vector<std::u16string> s_answers;
bool s_started = false;
} // namespace

std::string tempFolder() {
  return s_folder->path().toStdString();
}

CLumdexApp& startedApp() {
  if (!s_started) {
    s_started = true;
    // Message boxes and dialogs answer with their default buttons (a dialog's is mostly OK).
    lumdex::user::setResponderForTesting(&s_answers, tempFolder() + "/responder.log");
    EXPECT_TRUE(theApp.InitInstance());
  }
  return theApp;
}

ScriptedAnswers::ScriptedAnswers() : m_log(tempFolder() + "/scripted.questions") {
  // The start-up sets the run's own answers: it comes first.
  startedApp();
  answer({});
}

ScriptedAnswers::~ScriptedAnswers() {
  lumdex::user::setResponderForTesting(&s_answers, tempFolder() + "/responder.log");
}

void ScriptedAnswers::answer(std::vector<std::u16string> lines) {
  m_lines = std::move(lines);
  std::remove(m_log.c_str());
  lumdex::user::setResponderForTesting(&m_lines, m_log);
}

std::string ScriptedAnswers::questions() const {
  QFile file(QString::fromStdString(m_log));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::vector<std::string> shellRecord() {
  std::vector<std::string> lines;
  QFile file(QString::fromStdString(tempFolder() + "/shell.record"));
  if (file.open(QIODevice::ReadOnly))
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.isEmpty())
        lines.push_back(line.toStdString());
  return lines;
}

} // namespace apptest

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir folder;
  apptest::s_folder = &folder;
  qputenv("LUMDEX_REGISTRY_FILE", QFile::encodeName(folder.filePath("registry.reg")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath("config")));
  qputenv("LUMDEX_SHELL_RECORD", QFile::encodeName(folder.filePath("shell.record")));
  // The update download of the frame's timer never leaves the machine.
  qputenv("LUMDEX_UPDATE_HOST", "127.0.0.1:1");
  if (qEnvironmentVariableIsEmpty("LUMDEX_SPOOLER"))
    qputenv("LUMDEX_SPOOLER", "fake:" + QFile::encodeName(folder.filePath("spool")));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  // As the program's entry does: Qt took the user's locale, numbers keep ".".
  std::setlocale(LC_NUMERIC, "C");
  lumdex::widgets::installBinding();
  lumdex::app::registerResources();
  lumdex::mfc::registerFrameworkStrings();
  const int result = RUN_ALL_TESTS();
  if (theApp.m_pMainWnd && theApp.m_pMainWnd->m_hWnd)
    theApp.m_pMainWnd->DestroyWindow();
  theApp.ExitInstance();
  AfxWinTerm();
  lumdex::widgets::uninstallBinding();
  return result;
}
