#pragma once
// Helpers of the application's tests.

#include "app/shell/LumdexApp.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

inline void PrintTo(const CString& text, std::ostream* out) {
  *out << '"' << text.toNarrow(65001) << '"';
}

namespace apptest {
// The run's own temporary folder.
std::string tempFolder();
// The application after its start-up (run once, with an empty command line).
CLumdexApp& startedApp();
// What the shell recorder took, a line each.
std::vector<std::string> shellRecord();

// Dialogs answered from a script for a while: the lines in order (then the defaults), each
// question logged; the run's own answers (none) and log come back on destruction.
class ScriptedAnswers {
public:
  ScriptedAnswers();
  // Answers `lines` from the start.
  explicit ScriptedAnswers(std::vector<std::u16string> lines) : ScriptedAnswers() {
    answer(std::move(lines));
  }
  ~ScriptedAnswers();
  ScriptedAnswers(const ScriptedAnswers&) = delete;
  ScriptedAnswers& operator=(const ScriptedAnswers&) = delete;
  // The next dialogs get these answers; the questions logged so far are forgotten.
  void answer(std::vector<std::u16string> lines);
  // The questions since the last answer(), a line each.
  std::string questions() const;

private:
  std::vector<std::u16string> m_lines;
  std::string m_log;
};
} // namespace apptest
