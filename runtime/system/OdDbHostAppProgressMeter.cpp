/*
 * Reports progress either to nobody or as text lines on standard output. In the printing meter,
 * `setLimit` resets the counters, `meterProgress` advances them and decides whether a line is due,
 * and `start` and `stop` print without touching them.
 */
#include "runtime/system/OdDbHostAppProgressMeter.h"

#include "platform/win32/console/WinConsole.h"

namespace {

// Progress lines are printed only when the per cent grows by more than this.
constexpr double kShownStep = 0.7;

void writeToStandardOutput(const OdString& text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  // WriteConsoleW fails on a handle redirected to a file or pipe, so those get bytes through
  // WriteFile.
  if (GetFileType(output) == FILE_TYPE_CHAR) {
    WriteConsoleW(output, text.wideChars(), static_cast<DWORD>(text.length()), &written, nullptr);
  } else {
    WriteFile(output, text.ansiChars(), static_cast<DWORD>(text.ansiLength()), &written, nullptr);
  }
}

} // namespace

OdDbHostAppProgressMeter::~OdDbHostAppProgressMeter() = default;

void DefProgressMeter::start(const OdString&) {}

void DefProgressMeter::stop() {}

void DefProgressMeter::meterProgress() {}

void DefProgressMeter::setLimit(OdInt32) {}

DefProgressMeter* odrxDefaultProgressMeter() {
  // Built on the first call and shared by all callers, who must not delete it.
  static DefProgressMeter meter;
  return &meter;
}

void ExHostAppProgressMeter::start(const OdString& displayString) {
  if (m_bOutputOff)
    return;
  OdString text;
  writeToStandardOutput(text.formatPrintf(u"%ls------- Started %ls\n", m_msgPrefix, displayString));
}

void ExHostAppProgressMeter::stop() {
  if (m_bOutputOff)
    return;
  OdString text;
  writeToStandardOutput(text.formatPrintf(u"%ls------- Stopped\n", m_msgPrefix));
}

void ExHostAppProgressMeter::meterProgress() {
  ++m_nCount;
  // The zero test also guards the divisions below.
  if (m_bOutputOff || m_nLimit == 0)
    return;
  const double percent = static_cast<double>(m_nCount) / m_nLimit * 100.0;
  const double shown = static_cast<double>(m_nLastShown) / m_nLimit * 100.0;
  // Growth is measured from the last printed line, not the last step. With a limit of 200, step 1
  // (0.5) prints nothing and step 2 (1.0) prints.
  if (percent - shown > kShownStep) {
    OdString text;
    writeToStandardOutput(text.formatPrintf(u"%lsProgress: %2.2lf%%\n", m_msgPrefix, percent));
    m_nLastShown = m_nCount;
  }
}

void ExHostAppProgressMeter::setLimit(OdInt32 max) {
  m_nLimit = max;
  m_nCount = 0;
  m_nLastShown = 0;
  if (m_bOutputOff)
    return;
  OdString text;
  writeToStandardOutput(text.formatPrintf(u"%lsMeter Limit: %d\n", m_msgPrefix, max));
}
