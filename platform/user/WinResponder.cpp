/*
 * Lets a script answer message boxes in place of a person. MessageBoxW hands each box to
 * takeAnswer, which logs it and takes the script's next line, and messageBoxAnswer turns that line
 * into a button id. With no script, the box goes to the window host on the UI thread. The script
 * comes from the environment on first use or from setResponderForTesting, and one mutex guards its
 * state.
 */
#include "platform/user/WinResponder.h"

#include "platform/user/WinUser.h"
#include "platform/user/WinUserHost.h"
#include "platform/win32/text/WinCase.h"
#include "platform/win32/text/WinText.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>

namespace {

// active stays true after the answers run out, so later boxes get their default button instead of
// appearing. testing keeps load from reading the environment.
struct Script {
  std::mutex mutex;
  bool loaded = false;
  bool active = false;
  std::deque<std::u16string> answers;
  std::string log;
  bool testing = false;
};

Script& script() {
  static auto* const instance = new Script;
  return *instance;
}

std::u16string fromUtf8(std::string_view text) {
  std::u16string result;
  if (text.empty())
    return result;
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  result.resize(static_cast<std::size_t>(std::max(0, length)));
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                      length);
  return result;
}

std::string toUtf8(std::u16string_view text) {
  std::string result;
  if (text.empty())
    return result;
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  result.resize(static_cast<std::size_t>(std::max(0, length)));
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), length,
                      nullptr, nullptr);
  return result;
}

// Reads the environment's script once. Under the script's lock.
void load(Script& state) {
  if (state.loaded || state.testing)
    return;
  state.loaded = true;
  // Read before the path test, so requests are logged even without a script.
  if (const char* log = std::getenv("LUMDEX_RESPONDER_LOG"))
    state.log = log;
  const char* path = std::getenv("LUMDEX_RESPONDER");
  if (!path || !*path)
    return;
  // Set before the file is opened: an unreadable file still counts as a script, one with no
  // answers.
  state.active = true;
  std::ifstream file(path, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    // Empty lines are kept, since answers are matched to requests by position; an empty answer
    // selects a message box's default button.
    state.answers.push_back(fromUtf8(line));
  }
}

// Keeps a log record on one line with tabs as separators. Working on UTF-8 bytes is enough because
// these control characters do not occur inside a multi-byte sequence.
std::string escaped(std::u16string_view text) {
  std::string result;
  for (char c : toUtf8(text)) {
    if (c == '\n')
      result += "\\n";
    else if (c == '\r')
      continue;
    else if (c == '\t')
      result += ' ';
    else
      result += c;
  }
  return result;
}

bool equalNoCase(std::u16string_view a, std::u16string_view b) {
  return lumdex::compareNoCase(a.data(), static_cast<std::ptrdiff_t>(a.size()), b.data(),
                               static_cast<std::ptrdiff_t>(b.size())) == 0;
}

// The buttons of a message box type, the default first when no MB_DEFBUTTON says otherwise.
std::vector<int> buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
  case MB_OKCANCEL:
    return {IDOK, IDCANCEL};
  case MB_ABORTRETRYIGNORE:
    return {IDABORT, IDRETRY, IDIGNORE};
  case MB_YESNOCANCEL:
    return {IDYES, IDNO, IDCANCEL};
  case MB_YESNO:
    return {IDYES, IDNO};
  case MB_RETRYCANCEL:
    return {IDRETRY, IDCANCEL};
  default:
    return {IDOK};
  }
}

int defaultButton(UINT type) {
  const std::vector<int> buttons = buttonsOf(type);
  // MB_DEFBUTTON2 is 0x100 and gives index 1, so an MB_YESNO box defaults to IDNO. MB_DEFBUTTON3
  // gives 2, past its two buttons, and falls back to IDYES.
  const std::size_t index = (type & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0];
}

// Points at MessageBoxW's local strings, so the call on the UI thread must finish before
// MessageBoxW returns.
struct BoxCall {
  HWND owner;
  const std::u16string* text;
  const std::u16string* caption;
  UINT type;
};

// Without a host no box appears and the default button is the answer. An owner that is no longer a
// window is replaced by null.
LRESULT showOnUiThread(void* context) {
  const auto* call = static_cast<BoxCall*>(context);
  auto* host = lumdex::user::windowHost();
  return host ? host->messageBox(IsWindow(call->owner) ? call->owner : nullptr, *call->text,
                                 *call->caption, call->type)
              : defaultButton(call->type);
}

} // namespace

namespace lumdex::user {

bool responderActive() {
  Script& state = script();
  std::lock_guard lock(state.mutex);
  load(state);
  return state.active;
}

std::optional<std::u16string> takeAnswer(std::u16string_view kind, std::u16string_view caption,
                                         std::u16string_view text) {
  Script& state = script();
  std::lock_guard lock(state.mutex);
  load(state);
  if (!state.log.empty()) {
    if (FILE* file = std::fopen(state.log.c_str(), "ab")) {
      const std::string line =
          escaped(kind) + "\t" + escaped(caption) + "\t" + escaped(text) + "\n";
      std::fwrite(line.data(), 1, line.size(), file);
      std::fclose(file);
    }
  }
  // No script and a used-up script give the same result here; responderActive tells them apart.
  if (!state.active || state.answers.empty())
    return std::nullopt;
  std::u16string answer = std::move(state.answers.front());
  state.answers.pop_front();
  return answer;
}

// A null list ends testing and clears loaded, so the next request reads the environment again. An
// empty list is an active script without answers.
void setResponderForTesting(const std::vector<std::u16string>* answers, const std::string& log) {
  Script& state = script();
  std::lock_guard lock(state.mutex);
  state.answers.clear();
  state.log = log;
  state.testing = answers != nullptr;
  state.active = answers != nullptr;
  state.loaded = false;
  if (answers)
    state.answers.assign(answers->begin(), answers->end());
}

bool waitsForPerson(std::u16string_view answer) {
  while (!answer.empty() && (answer.back() == u' ' || answer.back() == u'\t'))
    answer.remove_suffix(1);
  return equalNoCase(answer, u"WAIT");
}

int messageBoxAnswer(std::u16string_view answer) {
  while (!answer.empty() && (answer.front() == u' ' || answer.front() == u'\t'))
    answer.remove_prefix(1);
  while (!answer.empty() && (answer.back() == u' ' || answer.back() == u'\t'))
    answer.remove_suffix(1);
  // The digits are the values of the button ids, from IDOK as 1 to IDNO as 7.
  if (answer.size() == 1 && answer[0] >= u'1' && answer[0] <= u'7')
    return answer[0] - u'0';
  // "idYes" becomes "Yes", which then matches YES without regard to case.
  if (answer.size() > 2 && equalNoCase(answer.substr(0, 2), u"ID"))
    answer.remove_prefix(2);
  static const struct {
    const char16_t* name;
    const char16_t* text;
    int id;
  } kButtons[] = {
      {u"OK", u"确定", IDOK},       {u"CANCEL", u"取消", IDCANCEL}, {u"ABORT", u"中止", IDABORT},
      {u"RETRY", u"重试", IDRETRY}, {u"IGNORE", u"忽略", IDIGNORE}, {u"YES", u"是", IDYES},
      {u"NO", u"否", IDNO}};
  for (const auto& button : kButtons) {
    if (equalNoCase(answer, button.name) || answer == button.text)
      return button.id;
  }
  return 0;
}

} // namespace lumdex::user

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::u16string message = text ? text : u"";
  const std::u16string title = caption ? caption : u"错误";
  // Asked before responderActive, so a box shown to a person is logged too.
  const auto answer = lumdex::user::takeAnswer(u"MessageBox", title, message);
  if (lumdex::user::responderActive()) {
    const int chosen = answer ? lumdex::user::messageBoxAnswer(*answer) : 0;
    // A known button id is not enough: "YES" gives 6, which an MB_OKCANCEL box lacks, so that box
    // answers with its default.
    const std::vector<int> buttons = buttonsOf(type);
    for (int button : buttons) {
      if (button == chosen)
        return chosen;
    }
    // An answer that names none of the box's buttons gets its default.
    return defaultButton(type);
  }
  BoxCall call{owner, &message, &title, type};
  return static_cast<int>(lumdex::user::callOnUiThread(showOnUiThread, &call));
}
