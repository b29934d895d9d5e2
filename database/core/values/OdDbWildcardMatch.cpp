/*
 * Matches a name against a pattern by splitting the pattern at its commas and trying the
 * alternatives in turn until one succeeds. An alternative first has its literal start compared
 * directly; from the first special character on, matchElements walks pattern and name together and
 * calls itself for a star with further wildcards behind it. Literal text is compared unit by unit
 * after lower-casing.
 */
#include "database/core/values/OdDbWildcardMatch.h"

#include "runtime/text/OdCaseFold.h"

#include <vector>

namespace {

using Units = std::vector<OdChar>;

constexpr OdChar kEscape = u'`';

// Marks where the literal start of an alternative ends. "~" counts although matchElements has no
// case for it, so outside a set it is compared as itself there.
bool isWildcard(OdChar unit) {
  switch (unit) {
  case u'*':
  case u'?':
  case u'.':
  case u'#':
  case u'@':
  case kEscape:
  case u'[':
  case u'~':
    return true;
  default:
    return false;
  }
}

bool isDigit(OdChar unit) {
  return unit >= u'0' && unit <= u'9';
}

bool isLetter(OdChar unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool sameUnit(OdChar first, OdChar second) {
  return odrxToLower(first) == odrxToLower(second);
}

bool hasWildcard(const Units& pattern, std::size_t from) {
  for (std::size_t i = from; i < pattern.size(); ++i) {
    if (isWildcard(pattern[i]))
      return true;
  }
  return false;
}

// Whether `unit` is in the set that starts after the "[" at `open`; `close` receives the position
// of its "]" (or the pattern's end when the set is not closed).
bool inSet(const Units& pattern, std::size_t open, OdChar unit, std::size_t& close) {
  std::size_t first = open + 1;
  bool negated = false;
  // Several leading "~" negate once, not alternately.
  while (first < pattern.size() && pattern[first] == u'~') {
    negated = true;
    ++first;
  }
  close = first;
  while (close < pattern.size() && pattern[close] != u']')
    ++close;
  // Tested before the negation is applied, so "[~]" matches nothing either.
  if (close == first)
    return false; // an empty set matches nothing
  const OdChar lowered = odrxToLower(unit);
  bool member = false;
  for (std::size_t i = first; i < close && !member; ++i) {
    const OdChar element = pattern[i];
    // A "-" that is first or last in the set stands for itself. For "[a-c]" and the unit B, the a
    // fails, then the "-" tests b against a to c and succeeds.
    const bool range = element == u'-' && i > first && i + 1 < close && pattern[i - 1] != u'~';
    if (range) {
      const OdChar low = odrxToLower(pattern[i - 1]);
      const OdChar high = odrxToLower(pattern[i + 1]);
      member = lowered >= low && lowered <= high;
    } else {
      member = sameUnit(element, unit);
    }
  }
  return member != negated;
}

bool onlyStars(const Units& pattern, std::size_t from) {
  for (std::size_t i = from; i < pattern.size(); ++i) {
    if (pattern[i] != u'*')
      return false;
  }
  return true;
}

// Matches the pattern from `p` against the string from `s`, one element at a time.
bool matchElements(const Units& pattern, std::size_t p, const Units& string, std::size_t s) {
  while (p < pattern.size() && s < string.size()) {
    const OdChar element = pattern[p];
    const OdChar unit = string[s];
    switch (element) {
    case u'?':
      break;
    case u'#':
      if (!isDigit(unit))
        return false;
      break;
    case u'@':
      if (!isLetter(unit))
        return false;
      break;
    case u'.':
      if (isLetter(unit) || isDigit(unit))
        return false;
      break;
    case kEscape:
      // An escape at the end of the pattern has nothing to take literally and matches nothing.
      if (p + 1 >= pattern.size() || !sameUnit(pattern[p + 1], unit))
        return false;
      ++p;
      break;
    case u'[': {
      std::size_t close = p;
      if (!inSet(pattern, p, unit, close))
        return false;
      p = close;
      break;
    }
    case u'*': {
      if (p + 1 == pattern.size())
        return true;
      if (!hasWildcard(pattern, p + 1)) {
        // The rest of the string must end with the literal rest of the pattern.
        const std::size_t tail = pattern.size() - (p + 1);
        // For "a*bc" and "axxbc" the tail is 2 units and 4 remain, so the comparison starts at
        // index 3; this one comparison replaces trying every start.
        if (string.size() - s < tail)
          return false;
        const std::size_t from = string.size() - tail;
        for (std::size_t i = 0; i < tail; ++i) {
          if (!sameUnit(pattern[p + 1 + i], string[from + i]))
            return false;
        }
        return true;
      }
      // The star covers the units from s up to start. The end of the string need not be tried:
      // runs of stars are already merged, so the next element needs a unit.
      for (std::size_t start = s; start < string.size(); ++start) {
        if (matchElements(pattern, p + 1, string, start))
          return true;
      }
      return false;
    }
    default:
      if (!sameUnit(element, unit))
        return false;
      break;
    }
    ++p;
    ++s;
  }
  if (s < string.size())
    return false;
  // A trailing star may cover nothing: "AB*" fits "AB".
  return onlyStars(pattern, p);
}

bool matchAlternative(const Units& pattern, const Units& string) {
  std::size_t literal = 0;
  while (literal < pattern.size() && !isWildcard(pattern[literal]))
    ++literal;
  // Without special characters the lengths must agree, so an empty alternative fits only an empty
  // string.
  if (literal == pattern.size()) {
    if (pattern.size() != string.size())
      return false;
    for (std::size_t i = 0; i < literal; ++i) {
      if (!sameUnit(pattern[i], string[i]))
        return false;
    }
    return true;
  }
  if (string.size() < literal)
    return false;
  for (std::size_t i = 0; i < literal; ++i) {
    if (!sameUnit(pattern[i], string[i]))
      return false;
  }
  return matchElements(pattern, literal, string, literal);
}

Units unitsOf(const OdString& text) {
  const OdChar* units = text.wideChars();
  return Units(units, units + text.length());
}

} // namespace

bool oddbWildcardMatch(const OdString& string, const OdString& pattern) {
  // Runs of stars are one star.
  Units prepared;
  for (const OdChar unit : unitsOf(pattern)) {
    if (unit == u'*' && !prepared.empty() && prepared.back() == u'*')
      continue;
    prepared.push_back(unit);
  }
  const Units text = unitsOf(string);

  // Alternatives split at every comma that does not follow the escape character.
  std::size_t begin = 0;
  // The extra step at prepared.size() closes the last alternative, so even an empty pattern yields
  // one, itself empty.
  for (std::size_t i = 0; i <= prepared.size(); ++i) {
    const bool split =
        i == prepared.size() || (prepared[i] == u',' && (i == 0 || prepared[i - 1] != kEscape));
    if (!split)
      continue;
    Units alternative(prepared.begin() + static_cast<std::ptrdiff_t>(begin),
                      prepared.begin() + static_cast<std::ptrdiff_t>(i));
    begin = i + 1;
    bool negated = false;
    // Negation applies to its own alternative alone: "~A*,AB" accepts AB through the second
    // although the first rejects it. A bare "~" accepts every string that is not empty.
    if (!alternative.empty() && alternative.front() == u'~') {
      negated = true;
      alternative.erase(alternative.begin());
    }
    if (matchAlternative(alternative, text) != negated)
      return true;
  }
  return false;
}
