// OdValue::format: a value's display text from its data type, its unit and the format codes of a
// format string ("%lu2", "%pr3", "%tc1" ...), with dates through the locale's pictures or a C
// strftime pattern.

#include "database/entities/tables/OdValue.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/entities/tables/internal/OdValueImpl.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdFormat.h"
#include "runtime/text/OdFormatDouble.h"
#include "runtime/values/OdJulianDateTime.h"
#include "runtime/values/OdUnitsFormatter.h"

#include "platform/win32/time/WinDateFormat.h"
#include "platform/win32/time/WinTime.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using Text = std::u16string;
constexpr auto npos = Text::npos;

// The largest width or precision a printf conversion of a format string may ask for.
constexpr int kMaxPrintfWidth = 1000;
// The buffer of the locale calls, and of strftime.
constexpr int kDateBufferSize = 256;

Text textOf(const OdString& text) {
  return Text(text.wideChars(), static_cast<std::size_t>(text.length()));
}

OdString stringOf(const Text& text) {
  return OdString(text.data(), static_cast<int>(text.size()));
}

bool contains(const Text& format, const char16_t* code) {
  return format.find(code) != npos;
}

// ASCII digits only, so `ch - u'0'` is from 0 to 9 wherever a digit that passed this test is added
// to a number.
bool isDigit(char16_t ch) {
  return ch >= u'0' && ch <= u'9';
}

// The integer right after the first occurrence of `code`, read as swscanf's "%d" reads it
// (blanks, a sign, digits; saturated); `end` is the position after it. False when the code is
// missing or no digits follow.
bool codeNumber(const Text& format, const char16_t* code, int& value, std::size_t* end = nullptr) {
  // Codes are found by a plain search, so they may stand in any order in the format. Only the
  // first occurrence is looked at: when no number follows it, a later one is not tried, and
  // `value` and `end` stay as the caller set them.
  const std::size_t at = format.find(code);
  if (at == npos)
    return false;
  std::size_t pos = at + std::char_traits<char16_t>::length(code);
  while (pos < format.size() &&
         (format[pos] == u' ' || format[pos] == u'\t' || format[pos] == u'\n'))
    ++pos;
  bool negative = false;
  if (pos < format.size() && (format[pos] == u'-' || format[pos] == u'+'))
    negative = format[pos++] == u'-';
  if (pos >= format.size() || !isDigit(format[pos]))
    return false;
  long long number = 0;
  for (; pos < format.size() && isDigit(format[pos]); ++pos) {
    // Past INT_MAX the digits are still consumed but no longer added, so the sum cannot overflow
    // and `end` still lies after the whole run. "99999999999" stops growing at 9999999999 and is
    // then clamped to INT_MAX.
    if (number <= INT_MAX)
      number = number * 10 + (format[pos] - u'0');
  }
  number = negative ? -number : number;
  value = number > INT_MAX ? INT_MAX : (number < INT_MIN ? INT_MIN : static_cast<int>(number));
  if (end)
    *end = pos;
  return true;
}

int codeNumberOr(const Text& format, const char16_t* code, int fallback) {
  int value = fallback;
  return codeNumber(format, code, value) ? value : fallback;
}

// Character arguments are given by their code; only the low byte counts.
OdChar codeCharacter(const Text& format, const char16_t* code, int fallback) {
  // The mask keeps the low eight bits: "%ds44" gives a comma, and 300 gives one too, since 300 &
  // 0xFF is 44. A result of 0 means no character to the callers that take a thousands or list
  // separator.
  return static_cast<OdChar>(codeNumberOr(format, code, fallback) & 0xFF);
}

// The size is compared first because the subtraction is unsigned: a text shorter than `count`
// gives an empty text instead of wrapping round to a huge length.
Text withoutLast(const Text& text, std::size_t count) {
  return text.substr(0, text.size() > count ? text.size() - count : 0);
}

// ---------------------------------------------------------------------------------------------
// printf patterns from format strings

enum class ArgKind { kInteger, kReal };

// The pattern for one argument of the kind: literal text and "%%" stay, the first conversion of
// the argument's kind stays, every other conversion prints nothing (one of another kind, one
// past the first, "%n", one whose width or precision is "*"). False when a width or precision
// is above kMaxPrintfWidth.
bool boundPattern(const Text& pattern, ArgKind kind, Text& out) {
  // For an integer argument, "%d of %d %s" becomes "%d of " and one more blank: the first "%d" is
  // kept, the second is past the first and "%s" is of another kind. What is left never asks for
  // more than the one argument that printOne passes.
  out.clear();
  bool used = false;
  for (std::size_t pos = 0; pos < pattern.size();) {
    if (pattern[pos] != u'%') {
      out += pattern[pos++];
      continue;
    }
    if (pos + 1 < pattern.size() && pattern[pos + 1] == u'%') {
      out += u"%%";
      pos += 2;
      continue;
    }
    // The position of the "%" is kept so that an accepted conversion can be copied whole, with its
    // flags, width, precision and length letters.
    const std::size_t start = pos++;
    bool star = false;
    while (pos < pattern.size() && Text(u"-+ 0#").find(pattern[pos]) != npos)
      ++pos;
    // Reads a width or a precision. No digits count as 0 and succeed. A "*" is only noted here,
    // because it would take an argument of its own from the list; the conversion is then dropped
    // once its letter is known.
    const auto number = [&]() {
      if (pos < pattern.size() && pattern[pos] == u'*') {
        star = true;
        ++pos;
        return true;
      }
      long long value = 0;
      for (; pos < pattern.size() && isDigit(pattern[pos]); ++pos) {
        // Adding stops once the limit is passed, so the value stays at 10009 or less however many
        // digits follow, and the test below still refuses it.
        if (value <= kMaxPrintfWidth)
          value = value * 10 + (pattern[pos] - u'0');
      }
      return value <= kMaxPrintfWidth;
    };
    if (!number())
      return false;
    if (pos < pattern.size() && pattern[pos] == u'.') {
      ++pos;
      if (!number())
        return false;
    }
    while (pos < pattern.size() && Text(u"hlLIjztw").find(pattern[pos]) != npos) {
      // "I32" and "I64" are length prefixes of three characters. An "I" followed by anything else
      // is stepped over alone, so that the character after it can still be read as the conversion
      // letter.
      if (pattern[pos] == u'I' && pattern.compare(pos + 1, 2, u"32") != 0 &&
          pattern.compare(pos + 1, 2, u"64") != 0) {
        ++pos;
        continue;
      }
      pos += pattern[pos] == u'I' ? 3 : 1;
    }
    // A conversion cut off by the end of the pattern has no letter, so nothing of it is copied.
    if (pos >= pattern.size())
      break;
    const char16_t letter = pattern[pos++];
    const bool integer = Text(u"diuoxX").find(letter) != npos;
    const bool real = Text(u"eEfFgGaA").find(letter) != npos;
    const bool matches = kind == ArgKind::kInteger ? integer : real;
    if (matches && !star && !used) {
      out.append(pattern, start, pos - start);
      used = true;
    }
  }
  return true;
}

// The text of the pattern with the one argument; false when the pattern is refused.
template <class Arg>
bool printOne(const Text& pattern, ArgKind kind, Arg argument, Text& out) {
  // The pattern goes to the formatter only after boundPattern has cut it down to one conversion of
  // the argument's kind. On a refusal `out` is left as it was, which byteSize and lineweight rely
  // on to return an empty text.
  Text bounded;
  if (!boundPattern(pattern, kind, bounded))
    return false;
  std::u16string text;
  odFormatWide(text, bounded.c_str(), odFormatArgs(argument));
  out = text;
  return true;
}

Text decimalText(OdInt32 value) {
  // The digits and the sign are ASCII, so widening them character by character is exact.
  const std::string digits = std::to_string(value);
  return Text(digits.begin(), digits.end());
}

// The printf rule of long values: from the first "%", "%%" is an escape; a conversion of
// digits, ".", "+", "-", "l" and "L" ending in "d" or "i" is accepted once; anything else, or a
// second such conversion, refuses the pattern.
bool acceptsOneIntegerConversion(const Text& format) {
  int accepted = 0;
  bool other = false;
  // "%%%d" passes: the first two characters are skipped as an escape and "%d" is accepted. "%x",
  // "% d" and a lone "%" at the end each set `other`, since the character reached is neither "d"
  // nor "i" or there is none.
  for (std::size_t pos = format.find(u'%'); pos != npos; pos = format.find(u'%', pos)) {
    if (pos + 1 < format.size() && format[pos + 1] == u'%') {
      pos += 2;
      continue;
    }
    std::size_t at = pos + 1;
    while (at < format.size() && (isDigit(format[at]) || Text(u".+-lL").find(format[at]) != npos))
      ++at;
    if (at < format.size() && (format[at] == u'd' || format[at] == u'i'))
      ++accepted;
    else
      other = true;
    pos = at < format.size() ? at + 1 : at;
  }
  return accepted == 1 && !other;
}

// ---------------------------------------------------------------------------------------------
// Numbers

// 0 gives "0.000000000000000"; above 999998 or at most 0.00001 the exponent form with 15 digits;
// otherwise 19 fixed digits cut to 17 characters (18 with a "-"), one more for each leading zero
// of a value below 1.
Text fullPrecisionText(double value) {
  if (value == 0.0)
    return u"0.000000000000000";
  Text out;
  // The budget counts characters, the point included, so 12.5 gives "12.50000000000000": two
  // digits, the point and fourteen decimals.
  std::size_t budget = 17;
  if (value < 0.0) {
    out = u"-";
    value = -value;
    ++budget;
  }
  // The sign has been taken off by now, so both limits apply to the magnitude and the "-" is put
  // back in front of the exponent form.
  if (value > 999998.0 || value <= 0.00001)
    return out + textOf(odrxFormatDouble(value, 'E', 15));
  // For 0.05 the logarithm is about -1.3, its ceiling is -1, and the budget grows to 18:
  // "0.0500000000000000". For 0.5 the ceiling is 0 and the budget stays 17. Leading zeros thus do
  // not use up significant digits.
  if (value < 1.0)
    budget += static_cast<std::size_t>(-std::ceil(std::log10(value)));
  out += textOf(odrxFormatDouble(value, 'f', 19));
  // The surplus digits are cut off, not rounded.
  return out.substr(0, budget);
}

// The thousands separator goes into the first run of digits, the integer digits of the number
// (of its feet in the engineering and architectural styles), every three digits from its right.
void insertThousands(Text& number, char16_t separator) {
  if (separator == 0)
    return;
  std::size_t start = 0;
  while (start < number.size() && !isDigit(number[start]))
    ++start;
  std::size_t end = start;
  while (end < number.size() && isDigit(number[end]))
    ++end;
  // Working from the right keeps the positions still to come valid after an insertion. For
  // "1234567.5" the separators go in at 4 and then at 1, giving "1,234,567.5". The strict
  // comparison with `start + 3` keeps one from being put before the first digit, so "123" stays as
  // it is.
  for (std::size_t at = end; at > start + 3;) {
    at -= 3;
    number.insert(at, 1, separator);
  }
}

// The distance formatter; its errors leave the number out.
Text linearText(double value, int unitsMode, int precision, int zeroSuppression, OdChar decimal,
                OdChar thousands) {
  // On an error the caller still adds what surrounds the number, such as the prefix and suffix of
  // distanceText or the brackets of pointText.
  try {
    OdString out;
    odrxFormatLinear(out, value, unitsMode, precision, zeroSuppression, 0, decimal);
    Text number = textOf(out);
    insertThousands(number, thousands);
    return number;
  } catch (const OdError&) {
    return Text();
  }
}

// There is no catch here, unlike in linearText: an OdError from the angle formatter passes on to
// the caller of OdValue::format.
Text angleText(double value, int unitsMode, int precision, int zeroSuppression, OdChar decimal) {
  OdString out;
  odrxFormatAngle(out, value, unitsMode, precision, zeroSuppression, 0, decimal);
  return textOf(out);
}

// "%ps[prefix,suffix]".
void prefixAndSuffix(const Text& format, Text& prefix, Text& suffix) {
  // Without a complete "%ps[...]" both outputs keep what the caller gave them.
  const std::size_t at = format.find(u"%ps");
  if (at == npos || at + 3 >= format.size() || format[at + 3] != u'[')
    return;
  const std::size_t open = at + 3;
  const std::size_t close = format.find(u']', open + 1);
  if (close == npos)
    return;
  // Only the first comma splits, and only when it lies inside the brackets: "[a,b,c]" gives the
  // prefix "a" and the suffix "b,c". Without a comma the whole text is the prefix.
  const std::size_t comma = format.find(u',', open + 1);
  if (comma != npos && comma < close) {
    prefix = format.substr(open + 1, comma - open - 1);
    suffix = format.substr(comma + 1, close - comma - 1);
  } else {
    prefix = format.substr(open + 1, close - open - 1);
  }
}

// The "%ct" factor the distance is multiplied by.
double conversionFactor(const Text& format) {
  int code = 1;
  std::size_t end = 0;
  if (!codeNumber(format, u"%ct", code, &end))
    return 1.0;
  switch (code) {
  case 2:
    return 12.0;
  case 3:
    return 1.0 / 12.0;
  case 4:
    return 1.0 / 144.0;
  case 8:
  case 9: {
    // The factor follows the code number in brackets, which is why codeNumber reports where it
    // stopped: "%ct8[2.54]" multiplies by 2.54. Without the bracket the value is not scaled, and
    // without a closing one the rest of the format is read as the number.
    if (end >= format.size() || format[end] != u'[')
      return 1.0;
    const std::size_t close = format.find(u']', end + 1);
    const Text number = format.substr(end + 1, close == npos ? npos : close - end - 1);
    return odrxStringToDouble(stringOf(number));
  }
  default:
    return 1.0;
  }
}

struct LinearSettings {
  int unitsMode;
  int precision;
  int zeroSuppression;
  OdChar decimal;
};

// The settings of the plain form for a units mode.
LinearSettings plainSettings(int unitsMode) {
  if (unitsMode == 3 || unitsMode == 4)
    return {unitsMode, 15, 11, u'.'};
  // Units mode 5 is turned into 2 here, and the callers test the mode after this call, so in the
  // plain form such values are written by fullPrecisionText as well.
  if (unitsMode == 5)
    return {2, 16, 0, u'.'};
  return {unitsMode, 16, 0, u'.'};
}

Text distanceText(double value, const Text& format, OdInt32 flags) {
  const bool plain = (flags & kOdValueFormatPlain) != 0;
  // These are the values for codes the format leaves out: units mode 2, precision 4, no zero
  // suppression and 46, the full stop, as the decimal character. kOdValueFormatMaxPrecision
  // overrides "%pr" with 16.
  LinearSettings settings{codeNumberOr(format, u"%lu", 2),
                          (flags & kOdValueFormatMaxPrecision) ? 16
                                                               : codeNumberOr(format, u"%pr", 4),
                          codeNumberOr(format, u"%zs", 0), codeCharacter(format, u"%ds", 46)};
  OdChar thousands = codeCharacter(format, u"%th", 0);
  // The plain form shows the stored value, so the factor is applied to the other form only: 24
  // with "%ct3" goes on as 2.
  if (!plain)
    value *= conversionFactor(format);
  Text prefix;
  Text suffix;
  // This code brings its own fixed suffix and takes the place of "%ps", whose prefix and suffix
  // are then not read.
  if (contains(format, u"%qf1 SQ. FT."))
    suffix = u" SQ. FT.";
  else if (!plain)
    prefixAndSuffix(format, prefix, suffix);
  // Of the format's settings only the units mode counts in the plain form. Precision, zero
  // suppression and decimal character are replaced, and the thousands separator is dropped.
  if (plain) {
    settings = plainSettings(settings.unitsMode);
    thousands = 0;
  }
  Text out = plain ? Text() : prefix;
  if (plain && settings.unitsMode == 2)
    out += fullPrecisionText(value);
  else
    out += linearText(value, settings.unitsMode, settings.precision, settings.zeroSuppression,
                      settings.decimal, thousands);
  if (!plain)
    out += suffix;
  return out;
}

Text angleForm(double value, const Text& format, OdInt32 flags) {
  // The plain form looks at no code of the format, not even "%au". OdValue::format(OdInt32) passes
  // the same arguments for an angle without a format, so the two must be changed together.
  if (flags & kOdValueFormatPlain)
    return angleText(value, 0, 16, 8, u'.');
  Text prefix;
  Text suffix;
  prefixAndSuffix(format, prefix, suffix);
  // An angle without "%pr" gets no decimals, whereas a distance gets four.
  const int precision = (flags & kOdValueFormatMaxPrecision) ? 16 : codeNumberOr(format, u"%pr", 0);
  return prefix +
         angleText(value, codeNumberOr(format, u"%au", 2), precision,
                   codeNumberOr(format, u"%zs", 0), codeCharacter(format, u"%ds", 46)) +
         suffix;
}

Text pointText(const OdGePoint3d& point, const Text& format, OdInt32 flags) {
  const bool plain = (flags & kOdValueFormatPlain) != 0;
  LinearSettings settings{codeNumberOr(format, u"%lu", 2),
                          (flags & kOdValueFormatMaxPrecision) ? 16
                                                               : codeNumberOr(format, u"%pr", 4),
                          codeNumberOr(format, u"%zs", 0), codeCharacter(format, u"%ds", 46)};
  // A bit set of the axes to show: 1 for x, 2 for y, 4 for z. "%pt3" shows x and y, and 7 shows
  // all three.
  int coordinates = codeNumberOr(format, u"%pt", 7);
  OdChar separator = codeCharacter(format, u"%ls", 44);
  Text out;
  // The plain form has a fixed shape, three coordinates in square brackets separated by commas,
  // whatever "%pt" and "%ls" say.
  if (plain) {
    settings = plainSettings(settings.unitsMode);
    separator = u',';
    coordinates = 7;
    out = u"[";
  }
  const double values[3] = {point.x, point.y, point.z};
  for (int axis = 0; axis < 3; ++axis) {
    if ((coordinates & (1 << axis)) == 0)
      continue;
    if (plain && settings.unitsMode == 2)
      out += fullPrecisionText(values[axis]);
    else
      out += linearText(values[axis], settings.unitsMode, settings.precision,
                        settings.zeroSuppression, settings.decimal, 0);
    // A separator when an axis of the set follows.
    const bool more = axis == 0 ? (coordinates & 6) != 0 : axis == 1 && (coordinates & 4) != 0;
    // With "%pt5" x is followed by a separator because z is still to come, y is skipped, and z
    // ends the list. "%ls0" leaves out the blank along with the separator.
    if (more && separator != 0) {
      out += separator;
      out += u' ';
    }
  }
  if (plain)
    out += u']';
  return out;
}

// ---------------------------------------------------------------------------------------------
// Words and texts

// "%tc": 1 upper case, 2 lower case, 3 the first character upper case, 4 that and every
// character after a space upper case.
Text letterCase(const Text& text, const Text& format) {
  int mode = 0;
  if (text.empty() || !codeNumber(format, u"%tc", mode))
    return text;
  OdString result = stringOf(text);
  // Changes one character through a string of its own, so the rest of the text keeps its case:
  // modes 3 and 4 do not lower the other letters.
  const auto upperAt = [&result](int index) {
    OdString one(result.charAt(index), 1);
    one.convertToUpper();
    result.setCharAt(index, one.charAt(0));
  };
  switch (mode) {
  case 1:
    result.convertToUpper();
    break;
  case 2:
    result.convertToLower();
    break;
  case 3:
    upperAt(0);
    break;
  case 4:
    for (int i = 0; i < result.length(); ++i) {
      // The test for the first character comes first, so that the character before index 0 is not
      // read.
      if (i == 0 || result.charAt(i - 1) == u' ')
        upperAt(i);
    }
    break;
  default:
    break;
  }
  return textOf(result);
}

// "%fn": which part of a file path stays.
Text filePath(const Text& text, const Text& format) {
  int bits = 0;
  if (!codeNumber(format, u"%fn", bits))
    return text;
  // Bit 4 keeps the extension. Without it a fixed four characters go, the length of a point and
  // three letters. For "C:\a\b.dwg" the number 7 keeps everything, 6 gives "b.dwg", 2 gives "b"
  // and 1 gives "C:\a".
  Text path = (bits & 4) ? text : withoutLast(text, 4);
  const std::size_t backslash = path.rfind(u'\\');
  const std::size_t slash = path.rfind(u'/');
  std::size_t separator = backslash;
  // Both kinds of slash may occur in one path, and the last of either kind ends the folder part.
  if (separator == npos || (slash != npos && slash > separator))
    separator = slash;
  if (separator == npos)
    return path;
  if ((bits & 2) == 0)
    return path.substr(0, separator);
  if ((bits & 1) == 0)
    return path.substr(separator + 1);
  return path;
}

Text booleanWords(OdInt32 value, const Text& format) {
  int kind = 0;
  if (!codeNumber(format, u"%bl", kind))
    return Text();
  const bool truth = value != 0;
  Text words;
  switch (kind) {
  case 1:
    words = truth ? u"True" : u"False";
    break;
  case 2:
    words = truth ? u"Yes" : u"No";
    break;
  case 3:
    words = truth ? u"On" : u"Off";
    break;
  case 4:
    words = truth ? u"Enabled" : u"Disabled";
    break;
  default:
    words = truth ? u"1" : u"0";
    break;
  }
  // Four characters are the length of "%bl" with one digit, so the code is taken to end the format
  // and what stands before it gives the letter case: "%tc1%bl2" with a true value gives "YES".
  return letterCase(words, withoutLast(format, 4));
}

Text byteSize(OdInt32 value, const Text& format) {
  int unit = 0;
  if (!codeNumber(format, u"%by", unit))
    return Text();
  // What stands before a closing "%by" and its digit is the printf pattern: "%.1f KB%by2" with
  // 1536 prints 1.5 as "1.5 KB". Unit 1 needs an integer conversion in the pattern, units 2 and 3
  // a real one.
  const Text pattern = withoutLast(format, 4);
  Text out;
  switch (unit) {
  case 1:
    printOne(pattern, ArgKind::kInteger, value, out);
    break;
  case 2:
    printOne(pattern, ArgKind::kReal, value / 1024.0, out);
    break;
  case 3:
    printOne(pattern, ArgKind::kReal, value / 1048576.0, out);
    break;
  default:
    break;
  }
  return out;
}

Text lineweight(OdInt32 value, Text format) {
  switch (value) {
  case -3:
    return u"Default";
  case -2:
    return u"ByBlock";
  case -1:
    return u"ByLayer";
  default:
    break;
  }
  // The three negative values with a name are dealt with above; a lower one has no text.
  if (value < 0)
    return Text();
  int removed = 0;
  char16_t unit = 0;
  // Takes out every "%lw" with the character after it, so that only the printf pattern is left;
  // when there are several, the last one sets the unit. A code at the very end has no such
  // character, so three characters go instead of four. The search resumes at the same position
  // because the text has moved up.
  for (std::size_t at = format.find(u"%lw"); at != npos; at = format.find(u"%lw", at)) {
    unit = at + 3 < format.size() ? format[at + 3] : 0;
    format.erase(at, at + 4 <= format.size() ? 4 : 3);
    ++removed;
  }
  std::erase(format, u'\\');
  if (removed < 1 || removed > 6)
    return u"0.00";
  // With unit 1 the value 25 is shown as 0.25. Unit 2 also divides by 25.4, the millimetres of an
  // inch, which gives about 0.0098. For another unit the number is printed undivided.
  double shown = value;
  if (unit == u'1')
    shown = value / 100.0;
  else if (unit == u'2')
    shown = value / 25.4 / 100.0;
  Text out;
  printOne(format, ArgKind::kReal, shown, out);
  return out;
}

Text longText(OdInt32 value, const Text& format, OdInt32 flags) {
  // The first code found decides, so the order of these tests matters: a format with both "%ds"
  // and "%lu" prints the bare digits, because "%ds" is tested earlier.
  if (contains(format, u"%by"))
    return byteSize(value, format);
  if (contains(format, u"%bl"))
    return booleanWords(value, format);
  if (contains(format, u"%lw"))
    return lineweight(value, format);
  if (contains(format, u"%ds"))
    return decimalText(value);
  if (contains(format, u"%lu"))
    return distanceText(value, format, flags);
  if (contains(format, u"%au"))
    return angleForm(value, format, flags);
  Text out;
  // All three conditions must hold, else the bare digits are returned. "%05d" prints 42 as
  // "00042". "%2000d" passes the conversion rule but is refused by printOne for its width.
  if (contains(format, u"%") && acceptsOneIntegerConversion(format) &&
      printOne(format, ArgKind::kInteger, value, out))
    return out;
  return decimalText(value);
}

Text doubleText(double value, const Text& format, OdInt32 flags) {
  if (contains(format, u"%lu"))
    return distanceText(value, format, flags);
  if (contains(format, u"%au"))
    return angleForm(value, format, flags);
  // Without a units code the format string has no say: "%g" gives six significant digits, so
  // 1234567 becomes "1.23457e+06".
  std::u16string out;
  odFormatWide(out, u"%g", odFormatArgs(value));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Dates

// The local time of seconds since 1970 UTC; false outside the file-time range.
bool localTimeOf(OdInt64 seconds, SYSTEMTIME& local) {
  constexpr OdInt64 kEpochSeconds = 11644473600; // 1601-01-01 to 1970-01-01
  constexpr OdInt64 kTicksPerSecond = 10000000;
  // The lower limit keeps the sum below from being negative, and the upper one keeps its product
  // with the ticks per second within 64 signed bits. The division makes the test without
  // overflowing itself.
  if (seconds < -kEpochSeconds || seconds > INT64_MAX / kTicksPerSecond - kEpochSeconds)
    return false;
  const OdUInt64 ticks = OdUInt64(seconds + kEpochSeconds) * kTicksPerSecond;
  // A FILETIME holds the tick count in two 32-bit halves, the low one first.
  const FILETIME universal{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  FILETIME localTicks{};
  return FileTimeToLocalFileTime(&universal, &localTicks) &&
         FileTimeToSystemTime(&localTicks, &local);
}

// One locale call with a buffer of 256 characters, then, when that is too small, one of the
// length it asks for.
template <class Call>
Text localeText(Call call, const SYSTEMTIME& time, const Text& picture) {
  std::vector<WCHAR> buffer(kDateBufferSize);
  int written =
      call(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), buffer.data(), kDateBufferSize);
  // The error code is read straight after the failed call, before another call can replace it.
  // Only a buffer that is too small is worth a second try; other failures give an empty text.
  if (written == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
    // Called with a size of 0, the function writes nothing and returns the length it needs, the
    // closing zero included.
    const int needed = call(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), nullptr, 0);
    if (needed <= 0)
      return Text();
    buffer.assign(static_cast<std::size_t>(needed), 0);
    written = call(LOCALE_USER_DEFAULT, 0, &time, picture.c_str(), buffer.data(), needed);
  }
  return written > 0 ? Text(buffer.data()) : Text();
}

Text pictureDate(const SYSTEMTIME& time, const Text& format) {
  // The letters are case sensitive: "m" is minutes and belongs to the time, "M" is the month and
  // belongs to the date.
  const std::size_t timeAt = format.find_first_of(u"hHmst");
  const std::size_t dateAt = format.find_first_of(u"dMyg");
  Text datePicture = format;
  Text timePicture;
  if (timeAt != npos && dateAt == npos) {
    datePicture.clear();
    timePicture = format;
  } else if (timeAt != npos) {
    // The picture is split where the second of the two parts begins, and the one character before
    // it, normally a blank, is dropped. "M/d/yyyy h:mm" has its first date letter at 0 and its
    // first time letter at 9, giving "M/d/yyyy" and "h:mm". The two positions differ, so `later`
    // is at least 1 and `later - 1` does not wrap.
    const std::size_t later = timeAt > dateAt ? timeAt : dateAt;
    const Text first = format.substr(0, later - 1);
    const Text second = format.substr(later);
    datePicture = timeAt > dateAt ? first : second;
    timePicture = timeAt > dateAt ? second : first;
  }
  const Text date = datePicture.empty() ? Text() : localeText(&GetDateFormatW, time, datePicture);
  const Text timeOfDay =
      timePicture.empty() ? Text() : localeText(&GetTimeFormatW, time, timePicture);
  // The date comes first in the result even when the time came first in the format. A part that
  // came out empty is left out together with the blank.
  if (date.empty())
    return timeOfDay;
  return timeOfDay.empty() ? date : date + u" " + timeOfDay;
}

Text dateText(OdInt64 seconds, Text format) {
  if (format.empty())
    format = u"%#c";
  SYSTEMTIME local{};
  if (!localTimeOf(seconds, local))
    return Text();
  // A "%" anywhere decides between the two kinds of format: without one the text is a locale
  // picture, with one it is a strftime pattern. The default set above therefore takes the strftime
  // way.
  if (!contains(format, u"%"))
    return pictureDate(local, format);
  // Only the text from the last "%" is the strftime pattern.
  const Text pattern = format.substr(format.rfind(u'%'));
  OdJulianDateTime stamp;
  try {
    stamp.setDate(static_cast<OdInt16>(local.wMonth), static_cast<OdInt16>(local.wDay),
                  static_cast<OdInt16>(local.wYear));
    stamp.setTime(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds);
  } catch (const OdError&) {
    return Text();
  }
  OdString out;
  stamp.strftime(stringOf(pattern), out);
  return textOf(out);
}

// ---------------------------------------------------------------------------------------------

// The text of the value by the format and flags; false for a data type without a text form.
bool formatValue(const OdValueImpl& impl, const OdString& formatString, OdInt32 flags,
                 OdString& result) {
  Text format = textOf(formatString);
  Text leading;
  // The leading text is taken out of the format before anything else, so that codes inside it are
  // not obeyed. "%tf[Sum: ]%lu2" leaves "Sum: " to be put in front and "%lu2" as the format.
  if (const std::size_t at = format.find(u"%tf"); at != npos) {
    // "%tf", one character (normally "["), then the text up to the next "]".
    const std::size_t start = at + 4;
    // The bound is checked because a format ending right after "%tf" puts `start` beyond its end;
    // that case goes the way of a missing "]".
    const std::size_t close = start <= format.size() ? format.find(u']', start) : npos;
    if (close != npos) {
      leading = format.substr(start, close - start);
      format.erase(at, close - at + 1);
    } else {
      // Without a closing bracket there is no leading text, and five characters from the "%" on,
      // or as many as there are, are removed.
      format.erase(at, 5);
    }
  }
  Text text;
  switch (impl.m_dataType) {
  case kOdValueLong:
    text = longText(impl.getInt32Value(), format, flags);
    break;
  case kOdValueDouble:
    text = doubleText(impl.OdVariant::getDouble(), format, flags);
    break;
  case kOdValueString:
    // The path is cut first and the letter case changed afterwards, on what is left. Each step
    // returns its text unchanged when its code is missing.
    text = letterCase(filePath(textOf(impl.OdVariant::getString()), format), format);
    break;
  case kOdValueDate:
    text = dateText(impl.getInt64(), format);
    break;
  case kOdValuePoint2d: {
    const OdGePoint2d& point = impl.OdFieldVariant::getPoint2d();
    // A 2d point is written as a 3d one with z 0, so that 0 is shown wherever pointText prints the
    // third axis.
    text = pointText(OdGePoint3d(point.x, point.y, 0.0), format, flags);
    break;
  }
  case kOdValuePoint3d:
    text = pointText(impl.OdFieldVariant::getPoint3d(), format, flags);
    break;
  case kOdValueObjectId:
    // The handle is written in hexadecimal, and neither the remaining format nor the flags change
    // it.
    text = textOf(impl.OdFieldVariant::getObjectId().getHandle().toHexString());
    break;
  default:
    // `result` is not touched here, so both callers hand in an empty string and can ignore the
    // return value.
    return false;
  }
  result = stringOf(leading + text);
  return true;
}

} // namespace

// Works on a format given by the caller and leaves the stored format and the stored text alone,
// which is why it can be const.
OdString OdValue::format(const OdString& formatString, OdInt32 flags) const {
  OdString text;
  formatValue(*m_pImpl, formatString, flags, text);
  return text;
}

OdString OdValue::format() {
  return format(kOdValueFormatDefault);
}

OdString OdValue::format(OdInt32 flags) {
  OdValueImpl& impl = *m_pImpl;
  // Cleared first, so that a data type without a text form leaves an empty text and not that of an
  // earlier call.
  impl.m_formattedText.makeEmpty();
  // Without a format there is no "%lu" or "%au" to tell a distance from an angle, so the unit type
  // decides here. Left to formatValue, such a double would be printed by "%g" with six digits in
  // spite of the plain flag.
  if ((flags & kOdValueFormatPlain) && impl.m_format.isEmpty() &&
      impl.m_dataType == kOdValueDouble) {
    const double value = impl.OdVariant::getDouble();
    impl.m_formattedText =
        stringOf(impl.m_unitType == kOdValueAngle ? angleText(value, 0, 16, 8, u'.')
                                                  : fullPrecisionText(value));
  } else {
    formatValue(impl, impl.m_format, flags, impl.m_formattedText);
  }
  return impl.m_formattedText;
}
