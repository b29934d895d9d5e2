#include "platform/mfc/AfxEntry.h"

#include "platform/mfc/AfxWin.h"
#include "platform/mfc/internal/AfxInternal.h"
#include "platform/user/widgets/WidgetBinding.h"
#include "platform/win32/text/WinText.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

CString fromUtf8(const char* text) {
  std::u16string result;
  if (text && *text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    result.resize(static_cast<std::size_t>(std::max(1, length)));
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(static_cast<std::size_t>(std::max(0, length - 1)));
  }
  return CString(std::move(result));
}

void grabMainWindow() {
  const char* path = std::getenv("LUMDEX_GRAB");
  CWnd* main = AfxGetMainWnd();
  QWidget* widget = main ? lumdex::widgets::widgetOf(main->m_hWnd) : nullptr;
  if (path && widget) {
    if (!widget->window()->grab().save(QString::fromLocal8Bit(path), "PNG"))
      std::fprintf(stderr, "lumdex: the picture could not be written to %s\n", path);
  }
  ::PostQuitMessage(0);
}

} // namespace

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app)
    return 1;
  if (app->m_pszAppName.IsEmpty())
    app->m_pszAppName.LoadString(AFX_IDS_APP_TITLE);
  int result = 1;
  try {
    if (!app->InitInstance()) {
      if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        app->m_pMainWnd->DestroyWindow();
      return app->ExitInstance();
    }
    result = app->Run();
  } catch (CException* exception) {
    AfxReportHandlerException("the application let an exception out", exception);
    exception->Delete();
  } catch (const std::exception& error) {
    AfxReportHandlerException(error.what(), nullptr);
  }
  return result;
}

namespace lumdex::mfc {

int applicationMain(int argc, char** argv) {
  QApplication application(argc, argv);
  // Qt set the user's locale for every category: numbers are read and written in "C".
  std::setlocale(LC_NUMERIC, "C");
  QTranslator translator;
  if (translator.load(QStringLiteral("qtbase_zh_CN"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&translator);
  widgets::installBinding();
  registerFrameworkStrings();

  if (CWinApp* app = AfxGetApp()) {
    app->m_pszExeName = fromUtf8(argc > 0 ? argv[0] : "");
    app->m_hInstance = ::GetModuleHandleW(nullptr);
    app->m_arguments.clear();
    CString commandLine;
    for (int i = 1; i < argc; ++i) {
      const CString argument = fromUtf8(argv[i]);
      app->m_arguments.push_back(argument);
      if (!commandLine.IsEmpty())
        commandLine += u' ';
      // Files come quoted, as a shell passes them on Windows; switches as they are.
      if (argument.GetLength() > 0 && argument[0] == u'-')
        commandLine += argument;
      else
        commandLine += u"\"" + argument + u"\"";
    }
    app->m_lpCmdLine = commandLine;
  }
  if (std::getenv("LUMDEX_GRAB")) {
    setAfterFirstIdle([] {
      const char* delay = std::getenv("LUMDEX_GRAB_DELAY_MS");
      const int milliseconds = delay ? std::atoi(delay) : 0;
      if (milliseconds > 0)
        QTimer::singleShot(milliseconds, [] { grabMainWindow(); });
      else
        grabMainWindow();
    });
  }
  const int result = AfxWinMain();
  AfxWinTerm();
  widgets::uninstallBinding();
  return result;
}

} // namespace lumdex::mfc
