#pragma once
// Helpers of the application's tests.

#include "app/shell/LumdexApp.h"

#include <ostream>
#include <string>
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

// Dialogs and message boxes answered by `lines` while it lives; by their default buttons after,
// and once the lines are used up.
struct Answers {
  explicit Answers(std::vector<std::u16string> given);
  ~Answers();
  Answers(const Answers&) = delete;
  Answers& operator=(const Answers&) = delete;
  std::vector<std::u16string> lines;
};
} // namespace apptest
