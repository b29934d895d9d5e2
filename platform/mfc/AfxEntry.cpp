/*
 * Brings the program up on Qt and takes it down again. applicationMain sets up Qt, the locale and
 * the widget binding, fills in the global application object from the arguments and calls
 * AfxWinMain, which runs that object and turns escaping exceptions into an exit code. Cleanup then
 * goes in reverse while the QApplication still exists. Environment variables can add timing lines
 * on standard error and a picture of the main window, both driven by a hook on the first idle
 * pass.
 */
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
#include <ctime>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

CString fromUtf8(const char* text) {
  std::u16string result;
  if (text && *text) {
    // With length -1 the count includes the closing null: "abc" gives 4, the buffer takes 4 units
    // and is cut back to 3. A failed conversion gives 0 and ends as an empty string.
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
    // window() is the top-level widget, so the picture shows the whole window even if the main
    // widget is nested. The quit below is posted whether or not a picture was taken.
    if (!widget->window()->grab().save(QString::fromLocal8Bit(path), "PNG"))
      std::fprintf(stderr, "lumdex: the picture could not be written to %s\n", path);
  }
  ::PostQuitMessage(0);
}

// Milliseconds since the process began: its start time in clock ticks since boot against the
// boot-time clock; 0 when the process's record cannot be read.
double millisecondsSinceStart() {
  std::ifstream record("/proc/self/stat");
  std::string line;
  std::getline(record, line);
  // The process name stands in parentheses and may itself contain spaces or ")", so counting
  // fields starts after the last one.
  const std::size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos)
    return 0.0;
  // After the name come the state (field 3) and the others up to the start time (field 22).
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string skipped;
  // Skips 19 fields, 3 to 21, which leaves the stream at field 22.
  for (int index = 3; index < 22; ++index)
    fields >> skipped;
  double ticks = 0.0;
  if (!(fields >> ticks))
    return 0.0;
  const long perSecond = sysconf(_SC_CLK_TCK);
  timespec now{};
  if (perSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
    return 0.0;
  const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
  // Both times count from boot. At 100 ticks a second, a start at tick 500 is 5000 ms; with the
  // clock at 5.25 s the result is 250 ms.
  return nowMs - ticks * 1000.0 / double(perSecond);
}

// With LUMDEX_STARTUP_TRACE set, each phase of the start goes to standard error with the
// milliseconds since the process began.
void tracePhase(const char* phase) {
  // The variable is looked up once, at the first phase.
  static const bool tracing = std::getenv("LUMDEX_STARTUP_TRACE") != nullptr;
  if (tracing)
    std::fprintf(stderr, "lumdex startup: %-14s %8.0f ms\n", phase, millisecondsSinceStart());
}

void afterFirstIdle() {
  tracePhase("first idle");
  // The hook is also installed for tracing alone, and then no picture is wanted.
  if (!std::getenv("LUMDEX_GRAB"))
    return;
  const char* delay = std::getenv("LUMDEX_GRAB_DELAY_MS");
  // Text that is not a number reads as 0, which takes the picture at once.
  const int milliseconds = delay ? std::atoi(delay) : 0;
  if (milliseconds > 0)
    QTimer::singleShot(milliseconds, [] { grabMainWindow(); });
  else
    grabMainWindow();
}

} // namespace

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app)
    return 1;
  if (app->m_pszAppName.IsEmpty())
    app->m_pszAppName.LoadString(AFX_IDS_APP_TITLE);
  // Stays 1 when an exception ends the run, so the caller sees a failure.
  int result = 1;
  try {
    const bool started = app->InitInstance();
    tracePhase("InitInstance");
    // InitInstance may refuse after it has created the main window, so the window is destroyed
    // before ExitInstance supplies the exit code.
    if (!started) {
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
  tracePhase("main");
  QApplication application(argc, argv);
  tracePhase("QApplication");
  // Qt set the user's locale for every category: numbers are read and written in "C".
  std::setlocale(LC_NUMERIC, "C");
  // The translator has to live as long as the program shows text; as a local here it outlasts
  // AfxWinMain.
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
    // The program's own name, argv[0], is left out. The arguments -p and my file.txt become -p "my
    // file.txt".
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
  tracePhase("framework");
  if (std::getenv("LUMDEX_GRAB") || std::getenv("LUMDEX_STARTUP_TRACE"))
    setAfterFirstIdle(&afterFirstIdle);
  const int result = AfxWinMain();
  // The framework ends before the widget binding it works on is removed.
  AfxWinTerm();
  widgets::uninstallBinding();
  return result;
}

} // namespace lumdex::mfc
