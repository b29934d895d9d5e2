/*
 * Converts doubles to digit strings and decimal text back to doubles. Towards text,
 * odrxDoubleToDigits settles the sign and the special values, lets one of the digit helpers fill a
 * RawDigits, drops trailing zeros and copies the rest into the caller's OdDigitBuffer. Towards
 * numbers, one template parses narrow and wide text alike, rewriting it into a plain form for
 * std::from_chars. Both directions share the convention that a value is 0.digits times a power of
 * ten.
 */
#include "runtime/text/OdDToStr.h"

#include "runtime/memory/OdAlloc.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

// Both directions sit on the standard library's correctly rounded, locale-free conversions
// (std::to_chars with and without a precision, std::from_chars); this file adds the digit-string
// conventions, the rounding to a negative number of places and the parser's grammar.

OdDigitBuffer::~OdDigitBuffer() {
  odrxFreeMemory(m_heap);
}

char* OdDigitBuffer::reserve(std::size_t n) {
  // The buffer goes back to its inline state before the allocation. If that throws, m_data does
  // not point at freed memory and the destructor does not free the old block again.
  m_data = m_inline;
  odrxFreeMemory(m_heap);
  m_heap = nullptr;
  // The terminator counts: 79 characters still fit inline, 80 go to the heap.
  if (n + 1 > kInline) {
    m_heap = static_cast<char*>(odrxAllocOrThrow(n + 2));
    m_data = m_heap;
  }
  m_data[0] = 0;
  return m_data;
}

namespace {

// Doubles have at most 767 significant decimal digits and 1074 fraction digits; requests beyond
// these only add zeros, which the digit strings drop.
constexpr int kMaxSignificant = 767;
constexpr int kMaxFraction = 1074;

// Digits without a terminator, standing for 0.text x 10^decimalPoint. Fixed notation is the
// longest use: 309 digits before the point, the point and 1074 places, 1384 characters in all.
struct RawDigits {
  char text[kMaxSignificant + 320 + kMaxFraction];
  std::size_t length = 0;
  int decimalPoint = 0;
};

// Splits "d.ddde+x" into digits and the position of the decimal point.
void fromScientific(const char* first, const char* last, RawDigits& out) {
  // "1.2345e+02" gives the digits "12345" and exponent 2. The point becomes 3, one more than the
  // exponent, because the digits are read as 0.12345.
  const char* e = std::find(first, last, 'e');
  out.length = 0;
  for (const char* q = first; q != e; ++q)
    if (*q != '.')
      out.text[out.length++] = *q;
  int exp = 0;
  const char* q = e + 1;
  // std::from_chars accepts a leading minus but no plus.
  if (q < last && *q == '+')
    ++q;
  std::from_chars(q, last, exp);
  out.decimalPoint = exp + 1;
}

void shortestDigits(double v, RawDigits& out) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  fromScientific(buf, r.ptr, out);
}

void significantDigits(double v, int count, RawDigits& out) {
  // A count below 1 still gives one digit. The precision passed on is count - 1 because it
  // excludes the digit before the point.
  count = std::clamp(count, 1, kMaxSignificant);
  char buf[kMaxSignificant + 32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, count - 1);
  fromScientific(buf, r.ptr, out);
}

// Digits to `places` places after the point, places >= 0.
void fixedDigits(double v, int places, RawDigits& out) {
  places = std::min(places, kMaxFraction);
  char buf[sizeof out.text];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
  out.length = 0;
  out.decimalPoint = 0;
  bool beforePoint = true;
  for (const char* q = buf; q != r.ptr; ++q) {
    if (*q == '.') {
      beforePoint = false;
      continue;
    }
    // Zeros after the point lower decimalPoint instead of being stored: 0.00123 to 5 places gives
    // "123" with point -2.
    if (out.length == 0 && *q == '0') { // leading zero
      if (!beforePoint)
        --out.decimalPoint;
      continue;
    }
    out.text[out.length++] = *q;
    if (beforePoint)
      ++out.decimalPoint;
  }
  if (out.length == 0)
    out.decimalPoint = -places;
}

// Digits rounded to a multiple of 10^-places, places < 0, from the exact decimal expansion.
void roundedToTens(double v, int places, RawDigits& out) {
  significantDigits(v, kMaxSignificant, out); // exact: no double has more digits
  // The number of leading digits that stay. For 1234.5 and places -2 the point is 4, so 2 digits
  // stay and the result is 12 hundreds.
  const long keep = static_cast<long>(out.decimalPoint) + places;
  // Below zero, the value is less than a tenth of the rounding unit and cannot round up. Exactly
  // zero goes on, since 51 to hundreds must still become 100.
  if (keep < 0 || out.length == 0) {
    out.length = 0;
    out.decimalPoint = -places;
    return;
  }
  // Nearest, ties to even: the dropped part against one half of the last kept unit.
  const std::size_t k = static_cast<std::size_t>(keep);
  bool up = false;
  if (k < out.length) {
    const char first = out.text[k];
    bool restNonZero = false;
    for (std::size_t i = k + 1; i < out.length; ++i)
      restNonZero = restNonZero || out.text[i] != '0';
    // Decides exact ties: 1250 to hundreds stays at 12 because 2 is even, 1350 goes up to 14. With
    // nothing kept the last digit counts as an even zero, so 50 gives no digits.
    const bool lastOdd = k > 0 && ((out.text[k - 1] - '0') & 1) != 0;
    up = first > '5' || (first == '5' && (restNonZero || lastOdd));
    out.length = k;
  }
  if (up) {
    // Trailing nines would turn into zeros, so they are cut off and the digit before them goes up:
    // 1996 to tens leaves "2" with point 4. With 9960 to hundreds both kept digits are nines,
    // which gives "1" and moves the point from 4 to 5.
    std::size_t i = out.length;
    while (i > 0 && out.text[i - 1] == '9')
      --i;
    if (i == 0) { // all nines, or nothing kept: carries into a new leading digit
      out.text[0] = '1';
      out.length = 1;
      ++out.decimalPoint;
    } else {
      ++out.text[i - 1];
      out.length = i;
    }
  } else if (out.length == 0) {
    out.decimalPoint = -places;
  }
}

void dropTrailingZeros(RawDigits& d) {
  while (d.length > 0 && d.text[d.length - 1] == '0')
    --d.length;
}

// The source must not lie in `buffer`, because reserve discards the old content before the copy.
const char* store(OdDigitBuffer& buffer, const char* text, std::size_t length, int point,
                  int* decimalPoint, const char** end) {
  char* out = buffer.reserve(length);
  std::memcpy(out, text, length);
  out[length] = 0;
  if (decimalPoint)
    *decimalPoint = point;
  if (end)
    *end = out + length;
  return out;
}

// --- Parser ---------------------------------------------------------------------------------

template <class CharT>
bool isDigit(CharT c) {
  return c >= CharT('0') && c <= CharT('9');
}

// Collects the significant digits, tracks the decimal point as a count and hands std::from_chars a
// normalised text. "-012.50e3" leaves the digits "125" and point 5, is read as 0.125e5 and is
// negated to -12500.
template <class CharT>
double parseDecimal(const CharT* text, const CharT** end) {
  // Set first, so that each early return below reports that nothing was read.
  if (end)
    *end = text;
  if (text == nullptr)
    return 0.0;
  const CharT* p = text;
  while (*p == CharT(' ') || *p == CharT('\t') || *p == CharT('\n') || *p == CharT('\v') ||
         *p == CharT('\f') || *p == CharT('\r'))
    ++p;
  bool negative = false;
  if (*p == CharT('+') || *p == CharT('-')) {
    negative = *p == CharT('-');
    ++p;
  }
  // Hexadecimal forms are no numbers here.
  if (*p == CharT('0') && (p[1] == CharT('x') || p[1] == CharT('X')))
    return 0.0;

  std::string digits; // significant digits
  bool sawZero = false;
  long long intDigits = 0;
  long long fractionZeros = 0; // zeros between the point and the first significant digit
  while (*p == CharT('0')) {
    sawZero = true;
    ++p;
  }
  for (; isDigit(*p); ++p, ++intDigits)
    digits.push_back(static_cast<char>(*p));
  if (*p == CharT('.')) {
    ++p;
    // Only zeros ahead of the first significant digit are counted: ".0025" gives "25" with two
    // zeros, hence point -2. Once a digit is stored, later zeros are digits themselves.
    if (digits.empty()) {
      for (; *p == CharT('0'); ++p, ++fractionZeros)
        sawZero = true;
    }
    for (; isDigit(*p); ++p)
      digits.push_back(static_cast<char>(*p));
  }
  if (digits.empty() && !sawZero)
    return 0.0; // no number: 0 with the end at the start

  long long exponent = 0;
  if (*p == CharT('e') || *p == CharT('E')) {
    const CharT* q = p + 1;
    bool exponentNegative = false;
    if (*q == CharT('+') || *q == CharT('-')) {
      exponentNegative = *q == CharT('-');
      ++q;
    }
    // Without a digit the letter is not part of the number: "3em" gives 3 with the end at the "e".
    if (isDigit(*q)) {
      while (*q == CharT('0'))
        ++q;
      const CharT* first = q;
      long long v = 0;
      // The value stops growing once past the cap, so it cannot overflow, yet the remaining digits
      // are still consumed and `end` lies behind them.
      for (; isDigit(*q); ++q)
        if (v <= 19999)
          v = v * 10 + (*q - CharT('0'));
      if (q - first > 8 || v > 19999)
        v = 19999;
      exponent = exponentNegative ? -v : v;
      p = q;
    }
  }
  if (end)
    *end = p;

  // The scale is not lost, because intDigits has already counted these zeros: "1500" becomes "15"
  // with point 4.
  while (!digits.empty() && digits.back() == '0')
    digits.pop_back();
  if (digits.empty())
    return negative ? -0.0 : 0.0;
  // The value is 0.digits x 10^point.
  const long long point = (intDigits > 0 ? intDigits : -fractionZeros) + exponent;
  double value;
  // The first digit is not zero, so the value lies between 10^(point-1) and 10^point. Beyond 400
  // either way it is outside the range of a double, and no conversion is needed.
  if (point > 400) {
    value = HUGE_VAL;
  } else if (point < -400) {
    value = 0.0;
  } else {
    std::string normal = "0.";
    normal += digits;
    normal += 'e';
    normal += std::to_string(point);
    const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    // Overflow and underflow report the same error and leave `value` unset, so the sign of the
    // point tells them apart.
    if (r.ec == std::errc::result_out_of_range)
      value = point > 0 ? HUGE_VAL : 0.0;
  }
  return negative ? -value : value;
}

} // namespace

const char* odrxDoubleToDigits(OdDigitBuffer& buffer, double value, int mode, int ndigits,
                               int* decimalPoint, int* sign, const char** end) {
  // Read before fabs removes it; signbit also sees the sign of -0.0, which a comparison with zero
  // would miss.
  if (sign)
    *sign = std::signbit(value) ? 1 : 0;
  value = std::fabs(value);
  if (std::isinf(value))
    return store(buffer, "Infinity", 8, kOdSpecialDecimalPoint, decimalPoint, end);
  if (std::isnan(value))
    return store(buffer, "NaN", 3, kOdSpecialDecimalPoint, decimalPoint, end);
  if (value == 0.0)
    return store(buffer, "0", 1, 1, decimalPoint, end);

  if (mode < 0 || mode > 9)
    mode = 0;
  if (mode > 5)
    mode -= 4;

  RawDigits d;
  if (mode == 0 || mode == 1) {
    shortestDigits(value, d);
  } else {
    bool done = false;
    if (mode == 4 || mode == 5) {
      // The shortest digits when they need no more than the requested digits or places.
      shortestDigits(value, d);
      dropTrailingZeros(d);
      // For mode 5 this is the number of places the shortest digits use: 12.5 is "125" with point
      // 2 and needs 1, while 1200 is "12" with point 4 and needs -2.
      const long long need = mode == 4 ? static_cast<long long>(d.length)
                                       : static_cast<long long>(d.length) - d.decimalPoint;
      done = need <= (mode == 4 ? std::max(1, ndigits) : ndigits);
    }
    if (!done) {
      if (mode == 2 || mode == 4)
        significantDigits(value, std::max(1, ndigits), d);
      else if (ndigits >= 0)
        fixedDigits(value, ndigits, d);
      else
        roundedToTens(value, ndigits, d);
    }
  }
  dropTrailingZeros(d);
  return store(buffer, d.text, d.length, d.decimalPoint, decimalPoint, end);
}

double odrxStrToD(const char* text, const char** end) {
  return parseDecimal(text, end);
}

double odrxParseDouble(const char* text, const char** end) {
  const char* numberEnd = nullptr;
  const double value = parseDecimal(text, &numberEnd);
  if (end)
    *end = numberEnd;
  // The words are tried only when the parser consumed nothing. The null test must come first, as
  // the code below reads the text.
  if (text == nullptr || numberEnd != text)
    return value;
  // No number: the special words of the digit writer.
  const char* p = text;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
    ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-')
    ++p;
  double special = 0.0;
  std::size_t wordLength = 0;
  // The comparison is case-sensitive and looks at the prefix only, so letters after the word are
  // left at `end`.
  if (std::strncmp(p, "Infinity", 8) == 0) {
    special = std::numeric_limits<double>::infinity();
    wordLength = 8;
  } else if (std::strncmp(p, "NaN", 3) == 0) {
    special = std::numeric_limits<double>::quiet_NaN();
    wordLength = 3;
  } else {
    return value;
  }
  if (end)
    *end = p + wordLength;
  return negative ? -special : special;
}

double odrxWcsToD(const OdChar* text, const OdChar** end) {
  return parseDecimal(text, end);
}

double odrxStringToDouble(const OdString& text) {
  return odrxWcsToD(text.wideChars());
}

double odrxAnsiStringToDouble(const OdAnsiString& text) {
  return odrxStrToD(text.chars());
}

// The corners are rounded one by one and not reordered: (0.5, -0.5, 2.4, 2.6) gives {1, -1, 2, 3}.
std::array<OdInt32, 4> odrxRoundRect(double x0, double y0, double x1, double y1) {
  return {odrxRoundToIntSaturated(x0), odrxRoundToIntSaturated(y0), odrxRoundToIntSaturated(x1),
          odrxRoundToIntSaturated(y1)};
}
