#pragma once
// ATL's regular expressions for the patterns the HTTP client parses headers with: literal text,
// "{…}" capture groups, "(…)" groups, "[…]" classes with ranges, negation and "\-", "+", "*",
// "?" (each also lazy with a further "?"), "|", ".", "^", "$", and the abbreviations "\b" (a run
// of blanks) and "\d" (a digit); "\" before any other character takes it literally. A search
// reads the text in place, in time linear in its length, and never recurses: texts come from the
// network.

#include "platform/win32/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

enum REParseError {
  REPARSE_ERROR_OK = 0,
  REPARSE_ERROR_OUTOFMEMORY = 1,
  REPARSE_ERROR_BRACE_EXPECTED = 2,
  REPARSE_ERROR_PAREN_EXPECTED = 3,
  REPARSE_ERROR_BRACKET_EXPECTED = 4,
  REPARSE_ERROR_UNEXPECTED = 5,
  REPARSE_ERROR_EMPTY_RANGE = 6,
  REPARSE_ERROR_INVALID_GROUP = 7,
  REPARSE_ERROR_INVALID_RANGE = 8,
  REPARSE_ERROR_EMPTY_REPEATOP = 9,
  REPARSE_ERROR_INVALID_INPUT = 10,
};

struct CAtlRECharTraitsW {
  using RECHARTYPE = WCHAR;
};
using CAtlRECharTraits = CAtlRECharTraitsW;

namespace lumdex::winhttp {

class RegExpCore;

// Where a match and its groups lie in the searched text.
struct RegExpMatch {
  const WCHAR* start = nullptr;
  const WCHAR* end = nullptr;
};

// The non-template part of CAtlRegExp.
class RegExp {
public:
  RegExp();
  ~RegExp();
  RegExp(const RegExp&) = delete;
  RegExp& operator=(const RegExp&) = delete;

  REParseError parse(const WCHAR* pattern, bool caseSensitive);
  // The first match in `text` (up to `end`, or up to its NUL when `end` is null) with its
  // groups; false when there is none or no pattern was parsed. "^" matches at `text`, "$" at the
  // end.
  bool match(const WCHAR* text, const WCHAR* end, RegExpMatch& whole,
             std::vector<RegExpMatch>& groups) const;
  unsigned groupCount() const;

private:
  std::unique_ptr<RegExpCore> m_core;
};

} // namespace lumdex::winhttp

// The groups of the last match.
template <class CharTraits = CAtlRECharTraits>
class CAtlREMatchContext {
public:
  using RECHAR = typename CharTraits::RECHARTYPE;
  struct MatchGroup {
    const RECHAR* szStart;
    const RECHAR* szEnd;
  };

  UINT m_uNumGroups = 0;
  MatchGroup m_Match = {nullptr, nullptr}; // the whole match

  // Group `index` (from 0); both null for a group that took no part or does not exist.
  void GetMatch(UINT index, const RECHAR** start, const RECHAR** end) const {
    const bool known = index < m_groups.size();
    if (start)
      *start = known ? m_groups[index].start : nullptr;
    if (end)
      *end = known ? m_groups[index].end : nullptr;
  }
  void GetMatch(UINT index, MatchGroup* group) const {
    if (group)
      GetMatch(index, &group->szStart, &group->szEnd);
  }

private:
  template <class>
  friend class CAtlRegExp;
  std::vector<lumdex::winhttp::RegExpMatch> m_groups;
};

template <class CharTraits = CAtlRECharTraits>
class CAtlRegExp {
public:
  using RECHAR = typename CharTraits::RECHARTYPE;

  // REPARSE_ERROR_OK, or why the pattern is refused (a refused pattern matches nothing).
  REParseError Parse(const RECHAR* pattern, BOOL caseSensitive = TRUE) {
    return m_regExp.parse(pattern, caseSensitive != FALSE);
  }
  // Searches `text` for the first match: TRUE with the groups in `context` and, in *end, where
  // the match ends (the place to search on from).
  BOOL Match(const RECHAR* text, CAtlREMatchContext<CharTraits>* context,
             const RECHAR** end = nullptr) const {
    if (!context)
      return FALSE;
    lumdex::winhttp::RegExpMatch whole;
    const bool found = m_regExp.match(text, nullptr, whole, context->m_groups);
    context->m_uNumGroups = found ? static_cast<UINT>(context->m_groups.size()) : 0;
    context->m_Match = {whole.start, whole.end};
    if (found && end)
      *end = whole.end;
    return found ? TRUE : FALSE;
  }
  UINT GetParenCount() const { return m_regExp.groupCount(); }

private:
  lumdex::winhttp::RegExp m_regExp;
};

namespace lumdex::winhttp {
// Every first group of `pattern`'s matches (case-sensitive) in `text`, each search starting where
// the previous match ended (an empty match moves on by one character), without repeats (letter
// case ignored). False for an empty text or pattern, or a pattern that does not parse.
bool matchRegexGroups(const std::u16string& text, const std::u16string& pattern,
                      std::vector<std::u16string>& groups);
} // namespace lumdex::winhttp
