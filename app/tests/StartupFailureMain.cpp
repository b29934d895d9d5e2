// Start-up whose engine start fails: InitInstance shows text 361 and returns FALSE, and
// ExitInstance then leaves the engine alone (it never started). A program of its own: the
// application object and the engine start once per process.

#include "app/shell/LumdexApp.h"
#include "platform/user/WinResponder.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "runtime/system/RxModule.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <stdexcept>

CLumdexApp theApp;

namespace {

// The file readers' module fails to start.
OdRxModule* throwingEntry(const OdString&) {
  throw std::runtime_error("the module cannot start");
}

const OdRxStaticModuleEntry kThrowingTable[] = {{u"DwgFileIo", &throwingEntry}, {nullptr, nullptr}};

int failures = 0;

void expect(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "StartupFailure: %s\n", what);
    ++failures;
  }
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir folder;
  qputenv("LUMDEX_REGISTRY_FILE", QFile::encodeName(folder.filePath("registry.reg")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  lumdex::widgets::installBinding();
  const std::vector<std::u16string> answers;
  const std::string log = folder.filePath("responder.log").toStdString();
  lumdex::user::setResponderForTesting(&answers, log);
  CLumdexApp::SetModuleTableForTest(kThrowingTable);
  expect(!theApp.InitInstance(), "InitInstance succeeded");
  expect(!theApp.engineStarted(), "the engine counts as started");
  expect(theApp.m_pMainWnd == nullptr, "a main window exists");
  QFile answered(QString::fromStdString(log));
  expect(answered.open(QIODevice::ReadOnly) &&
             QString::fromUtf8(answered.readAll()).contains(u"图形引擎初始化失败！"),
         "no message 361");
  theApp.ExitInstance();
  lumdex::widgets::uninstallBinding();
  return failures ? 1 : 0;
}
