// The main of the framework's test programs: GoogleTest inside a QApplication on the offscreen
// platform with the widget binding, the framework's strings, and a registry file, answer script
// and fake print spooler of the test run's own.

#include "platform/mfc/AfxWin.h"
#include "platform/mfc/internal/AfxInternal.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/winspool/testsupport/SpoolerTestSupport.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir profile;
  qputenv("LUMDEX_REGISTRY_FILE", QFile::encodeName(profile.filePath("registry.reg")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(profile.path()));
  lumdex::winspool::test::useFakeSpooler(profile.filePath("spool"));
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  lumdex::widgets::installBinding();
  lumdex::mfc::registerFrameworkStrings();
  const int result = RUN_ALL_TESTS();
  if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
    app->m_pMainWnd->DestroyWindow();
  AfxWinTerm();
  lumdex::widgets::uninstallBinding();
  return result;
}
