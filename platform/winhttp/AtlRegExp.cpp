// ATL patterns translated into ECMAScript expressions of std::regex. The text is searched as
// wchar_t, one UTF-16 unit a character, so positions carry over unchanged.

#include "platform/winhttp/AtlRegExp.h"

#include "platform/win32/text/WinCase.h"

#include <algorithm>
#include <regex>
#include <string>

namespace lumdex::winhttp {

class RegExpCore {
public:
  std::wregex expression;
  unsigned groups = 0;
};

namespace {

// Characters ECMAScript takes as operators, written with a backslash to stand for themselves.
bool isEcmaSpecial(char16_t c) {
  return std::u16string_view(u"\\^$.|?*+()[]{}/").find(c) != std::u16string_view::npos;
}

void appendLiteral(std::wstring& out, char16_t c) {
  if (isEcmaSpecial(c))
    out += L'\\';
  out += static_cast<wchar_t>(c);
}

// A character of a class as itself: letters and digits plain, others as "\uHHHH", which no
// class takes for an operator.
void appendClassMember(std::wstring& out, char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
    out += static_cast<wchar_t>(c);
    return;
  }
  static const wchar_t hex[] = L"0123456789ABCDEF";
  out += L"\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += hex[(c >> shift) & 15];
}

// The ECMAScript form of an ATL pattern; REPARSE_ERROR_OK or why it is refused.
REParseError translate(std::u16string_view pattern, std::wstring& out, unsigned& groups) {
  std::vector<char16_t> open; // '{' and '(' not closed yet
  bool canRepeat = false;     // whether an operand stands before a repeat operator
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    switch (c) {
    case u'{':
      out += L'(';
      open.push_back(c);
      ++groups;
      canRepeat = false;
      break;
    case u'(':
      out += L"(?:";
      open.push_back(c);
      canRepeat = false;
      break;
    case u'}':
    case u')':
      if (open.empty() || open.back() != (c == u'}' ? u'{' : u'('))
        return c == u'}' ? REPARSE_ERROR_BRACE_EXPECTED : REPARSE_ERROR_PAREN_EXPECTED;
      open.pop_back();
      out += L')';
      canRepeat = true;
      break;
    case u'[': {
      std::size_t j = i + 1;
      out += L'[';
      if (j < pattern.size() && pattern[j] == u'^') {
        out += L'^';
        ++j;
      }
      const std::size_t first = j;
      for (; j < pattern.size() && pattern[j] != u']'; ++j) {
        if (pattern[j] == u'\\') {
          if (++j == pattern.size())
            return REPARSE_ERROR_BRACKET_EXPECTED;
          if (pattern[j] == u'd')
            out += L"0-9";
          else
            appendClassMember(out, pattern[j]);
        } else if (pattern[j] == u'-' && j > first && j + 1 < pattern.size() &&
                   pattern[j + 1] != u']') {
          // A range; its end may not lie before its start.
          const char16_t end =
              pattern[j + 1] == u'\\' && j + 2 < pattern.size() ? pattern[j + 2] : pattern[j + 1];
          if (end < pattern[j - 1])
            return REPARSE_ERROR_INVALID_RANGE;
          out += L'-';
        } else {
          appendClassMember(out, pattern[j]);
        }
      }
      if (j == pattern.size())
        return REPARSE_ERROR_BRACKET_EXPECTED;
      if (j == first)
        return REPARSE_ERROR_EMPTY_RANGE;
      out += L']';
      i = j;
      canRepeat = true;
      break;
    }
    case u'+':
    case u'*':
    case u'?':
      if (!canRepeat)
        return REPARSE_ERROR_EMPTY_REPEATOP;
      out += static_cast<wchar_t>(c);
      if (i + 1 < pattern.size() && pattern[i + 1] == u'?') {
        out += L'?'; // lazy
        ++i;
      }
      canRepeat = false;
      break;
    case u'\\':
      if (++i == pattern.size())
        return REPARSE_ERROR_UNEXPECTED;
      if (pattern[i] == u'b')
        out += L"(?:[ \\t]+)";
      else if (pattern[i] == u'd')
        out += L"[0-9]";
      else
        appendLiteral(out, pattern[i]);
      canRepeat = true;
      break;
    case u'|':
      out += L'|';
      canRepeat = false;
      break;
    case u'^':
    case u'$':
      out += static_cast<wchar_t>(c);
      canRepeat = false;
      break;
    case u'.':
      out += L"[\\s\\S]"; // any character, line breaks included
      canRepeat = true;
      break;
    case u'!':
      // ATL's negation has no translation here.
      return REPARSE_ERROR_UNEXPECTED;
    case u']':
      return REPARSE_ERROR_UNEXPECTED;
    default:
      appendLiteral(out, c);
      canRepeat = true;
      break;
    }
  }
  if (!open.empty())
    return open.back() == u'{' ? REPARSE_ERROR_BRACE_EXPECTED : REPARSE_ERROR_PAREN_EXPECTED;
  return REPARSE_ERROR_OK;
}

} // namespace

RegExp::RegExp() = default;
RegExp::~RegExp() = default;

REParseError RegExp::parse(const WCHAR* pattern, bool caseSensitive) {
  m_core.reset();
  if (!pattern)
    return REPARSE_ERROR_INVALID_INPUT;
  std::wstring translated;
  unsigned groups = 0;
  const REParseError error = translate(pattern, translated, groups);
  if (error != REPARSE_ERROR_OK)
    return error;
  auto core = std::make_unique<RegExpCore>();
  try {
    auto flags = std::regex_constants::ECMAScript;
    if (!caseSensitive)
      flags |= std::regex_constants::icase;
    core->expression.assign(translated, flags);
  } catch (const std::regex_error&) {
    return REPARSE_ERROR_UNEXPECTED;
  } catch (const std::bad_alloc&) {
    return REPARSE_ERROR_OUTOFMEMORY;
  }
  core->groups = groups;
  m_core = std::move(core);
  return REPARSE_ERROR_OK;
}

bool RegExp::match(const WCHAR* text, RegExpMatch& whole, std::vector<RegExpMatch>& groups) const {
  whole = {};
  groups.clear();
  if (!m_core || !text)
    return false;
  std::size_t length = 0;
  while (text[length])
    ++length;
  const std::wstring wide(text, text + length);
  std::wsmatch found;
  try {
    if (!std::regex_search(wide, found, m_core->expression))
      return false;
  } catch (const std::regex_error&) {
    return false; // a search too complex for the matcher's limits finds nothing
  }
  whole.start = text + found.position(0);
  whole.end = whole.start + found.length(0);
  for (std::size_t i = 1; i < found.size(); ++i) {
    if (found[i].matched)
      groups.push_back({text + found.position(i), text + found.position(i) + found.length(i)});
    else
      groups.push_back({});
  }
  return true;
}

unsigned RegExp::groupCount() const {
  return m_core ? m_core->groups : 0;
}

} // namespace lumdex::winhttp

namespace lumdex::winhttp {

bool matchRegexGroups(const std::u16string& text, const std::u16string& pattern,
                      std::vector<std::u16string>& groups) {
  groups.clear();
  if (text.empty() || pattern.empty())
    return false;
  CAtlRegExp<> expression;
  if (expression.Parse(pattern.c_str(), TRUE) != REPARSE_ERROR_OK)
    return false;
  const WCHAR* from = text.c_str();
  const WCHAR* const end = text.c_str() + text.size();
  CAtlREMatchContext<> context;
  while (from < end) {
    const WCHAR* matchEnd = nullptr;
    if (!expression.Match(from, &context, &matchEnd))
      break;
    // An empty match moves on by one character.
    from = matchEnd > from ? matchEnd : from + 1;
    const WCHAR* start = nullptr;
    const WCHAR* stop = nullptr;
    context.GetMatch(0, &start, &stop);
    if (!start)
      continue;
    std::u16string group(start, stop);
    if (std::none_of(groups.begin(), groups.end(), [&](const std::u16string& known) {
          return compareNoCase(known.c_str(), -1, group.c_str(), -1) == 0;
        }))
      groups.push_back(std::move(group));
  }
  return true;
}

} // namespace lumdex::winhttp
