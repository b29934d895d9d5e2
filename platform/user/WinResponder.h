#pragma once
// The answer script: the one reader through which message boxes and dialogs are answered
// without a person. $LUMDEX_RESPONDER names a UTF-8 file with one answer a line, taken in order;
// every question is appended to $LUMDEX_RESPONDER_LOG as one line "<kind>\t<caption>\t<text>"
// (line breaks of the text written as "\n"). While a script is set no dialog waits: a question
// with no answer left gets the dialog's default.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumdex::user {

// True while an answer script is set (the environment's or a test's).
bool responderActive();
// Logs the question and takes the next answer; none when no script is set or none is left.
std::optional<std::u16string> takeAnswer(std::u16string_view kind, std::u16string_view caption,
                                         std::u16string_view text);
// Tests: these answers and this log file in place of the environment's; null and an empty path
// go back to the environment.
void setResponderForTesting(const std::vector<std::u16string>* answers, const std::string& log);

// A message box's answer for a script line: a button id ("1" … "7"), its name ("OK", "IDYES",
// "cancel" …) or its text ("确定", "取消", "是", "否"); 0 for a line that names none.
int messageBoxAnswer(std::u16string_view answer);
// Whether a dialog's script line is "Wait" (letter case ignored): the dialog stays up for a person
// (or a test that works the screen) instead of being answered.
bool waitsForPerson(std::u16string_view answer);

} // namespace lumdex::user
