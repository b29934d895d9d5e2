/*
 * Plays the user's side of a command from two queues, one of answers and one of selections. The
 * prompts other than select take their text through answer(), which also logs the prompt; they
 * then deal with an empty text, look for a keyword and only after that convert what is left. The
 * answers must therefore be queued in the order in which the command asks.
 */
#include "modules/testsupport/OdScriptedUserIO.h"

#include "runtime/system/EdException.h"
#include "runtime/text/OdDToStr.h"

#include <cstdlib>
#include <vector>

namespace {

// Empty words are dropped, so doubled spaces do not shift the keyword indexes: "Yes  No" gives Yes
// 0 and No 1.
std::vector<OdString> splitKeywords(const OdString& keywords) {
  std::vector<OdString> words;
  OdString word;
  for (int i = 0; i < keywords.length(); ++i) {
    const OdChar c = keywords.wideChars()[i];
    if (c == u' ') {
      if (!word.isEmpty())
        words.push_back(word);
      word = OdString();
    } else {
      word += c;
    }
  }
  if (!word.isEmpty())
    words.push_back(word);
  return words;
}

} // namespace

OdString OdScriptedUserIO::answer(const OdString& prompt) {
  // Logged before the queue is checked, so the prompt that found no answer is the last one in the
  // list.
  m_prompts.push_back(prompt);
  if (m_answers.empty())
    throw OdEdEmptyInput();
  OdString next = m_answers.front();
  m_answers.pop_front();
  return next;
}

// Returns normally when nothing matches. Only the whole word counts, so "Y" does not match "Yes";
// the exception carries the word as the list spells it.
void OdScriptedUserIO::throwKeyword(const OdString& answer, const OdString& keywords) {
  const std::vector<OdString> words = splitKeywords(keywords);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (answer.compareIgnoringCase(words[i]) == 0)
      throw OdEdKeyword(static_cast<OdInt32>(i), words[i]);
  }
}

OdString OdScriptedUserIO::getString(const OdString& prompt, OdInt32, const OdString& defaultValue,
                                     const OdString& keywords) {
  const OdString given = answer(prompt);
  if (given.isEmpty())
    return defaultValue;
  throwKeyword(given, keywords);
  return given;
}

OdInt32 OdScriptedUserIO::getKeyword(const OdString& prompt, const OdString& keywords,
                                     OdInt32 defaultIndex, OdInt32) {
  const OdString given = answer(prompt);
  if (given.isEmpty()) {
    // A negative index means that the prompt has no default.
    if (defaultIndex < 0)
      throw OdEdEmptyInput();
    return defaultIndex;
  }
  const std::vector<OdString> words = splitKeywords(keywords);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (given.compareIgnoringCase(words[i]) == 0)
      return static_cast<OdInt32>(i);
  }
  // This prompt accepts nothing but its keywords, so other text is an error.
  throw OdError(eInvalidInput);
}

OdInt32 OdScriptedUserIO::getInt(const OdString& prompt, OdInt32, OdInt32 defaultValue,
                                 const OdString& keywords) {
  const OdString given = answer(prompt);
  if (given.isEmpty())
    return defaultValue;
  throwKeyword(given, keywords);
  const double value = odrxStringToDouble(given);
  // The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<OdInt32>(value);
}

double OdScriptedUserIO::getReal(const OdString& prompt, OdInt32, double defaultValue,
                                 const OdString& keywords) {
  const OdString given = answer(prompt);
  if (given.isEmpty())
    return defaultValue;
  throwKeyword(given, keywords);
  return odrxStringToDouble(given);
}

OdString OdScriptedUserIO::getFilePath(const OdString& prompt, OdInt32, const OdString&,
                                       const OdString&, const OdString& fileName, const OdString&,
                                       const OdString& keywords) {
  const OdString given = answer(prompt);
  // The proposed file name serves as the default.
  if (given.isEmpty())
    return fileName;
  throwKeyword(given, keywords);
  return given;
}

OdGePoint3d OdScriptedUserIO::getPoint(const OdString& prompt, OdInt32,
                                       const OdGePoint3d* defaultValue, const OdString& keywords) {
  const OdString given = answer(prompt);
  if (given.isEmpty()) {
    if (!defaultValue)
      throw OdEdEmptyInput();
    return *defaultValue;
  }
  throwKeyword(given, keywords);
  double coordinates[3] = {0.0, 0.0, 0.0};
  int axis = 0;
  OdString part;
  // Runs one step past the last character so that the part after the last comma is stored too.
  // "1,2" fills two axes and leaves z at 0, "5" fills one and is rejected below, and a fourth part
  // is ignored.
  for (int i = 0; i <= given.length() && axis < 3; ++i) {
    if (i == given.length() || given.wideChars()[i] == u',') {
      coordinates[axis++] = odrxStringToDouble(part);
      part = OdString();
    } else {
      part += given.wideChars()[i];
    }
  }
  if (axis < 2)
    throw OdError(eInvalidInput);
  return OdGePoint3d(coordinates[0], coordinates[1], coordinates[2]);
}

OdRxObjectPtr OdScriptedUserIO::select(const OdString& prompt, OdInt32, const OdRxObject*,
                                       const OdString&, const OdRxObject*) {
  // Shares the prompt log with answer() but not its queue, so a selection uses up no text answer.
  m_prompts.push_back(prompt);
  if (m_selections.empty())
    throw OdEdEmptyInput();
  OdRxObjectPtr next = m_selections.front();
  m_selections.pop_front();
  return next;
}
