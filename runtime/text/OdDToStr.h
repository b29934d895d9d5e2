#pragma once
// Exact conversion between doubles and decimal text, and rounding to 32-bit integers.
//
// Text to double gives the correctly rounded double; double to text gives the shortest digits
// that read back as the same double, or the requested number of correctly rounded digits. Both
// directions are independent of the process locale ('.' is the only decimal point).

#include "runtime/OdTypes.h"

#include <array>
#include <cstddef>

class OdString;
class OdAnsiString;

// Digits written by odrxDoubleToDigits: 80 characters inline, a heap block for longer results
// (freed with the buffer).
class OdDigitBuffer {
public:
  OdDigitBuffer() = default;
  ~OdDigitBuffer();
  OdDigitBuffer(const OdDigitBuffer&) = delete;
  OdDigitBuffer& operator=(const OdDigitBuffer&) = delete;

  // Room for n characters and a terminator; the old content is not kept. A failed allocation
  // throws std::bad_alloc ("bad allocation").
  char* reserve(std::size_t n);
  const char* chars() const { return m_data; }

private:
  static constexpr std::size_t kInline = 80;
  char m_inline[kInline] = {};
  char* m_heap = nullptr;
  char* m_data = m_inline;
};

// The decimal point odrxDoubleToDigits reports for infinity and NaN.
inline constexpr int kOdSpecialDecimalPoint = 9999;

// Decimal digits of `value` into `buffer`, zero-terminated, without leading or trailing zeros;
// the value is 0.d1d2d3... x 10^decimalPoint. Modes (others count as 0; 6 to 9 act as 2 to 5):
//   0, 1  the shortest digits that read back as the same double;
//   2     max(1, ndigits) significant digits;
//   3     digits up to ndigits places after the decimal point (ndigits may be negative);
//   4, 5  as 2 and 3, or the shortest digits when those are fewer.
// The last digit is rounded to nearest, ties to even. Infinity and NaN give the texts "Infinity"
// and "NaN" with decimal point 9999; zero gives "0" with decimal point 1. A value that rounds to
// nothing in mode 3 or 5 gives no digits with decimal point -ndigits. `sign` is 1 when the sign
// bit is set. Each out pointer may be null; `end` receives the terminator's address.
const char* odrxDoubleToDigits(OdDigitBuffer& buffer, double value, int mode, int ndigits,
                               int* decimalPoint, int* sign, const char** end = nullptr);

// Parses [blanks][+|-]digits[.digits][(e|E)[+|-]digits] and returns the correctly rounded
// double. Blanks are tab, line feed, vertical tab, form feed, carriage return and space.
// Exponents beyond 19999 count as 19999. Too large gives infinity, too small zero, both with the
// text's sign. Text that is no number (including "inf", "nan" and hexadecimal forms) gives 0
// with `end` at the start. `end` receives the address behind the last character read.
double odrxStrToD(const char* text, const char** end = nullptr);
// As odrxStrToD, and also reads the words "Infinity" and "NaN" (after the blanks and an optional
// sign) as infinity and a quiet NaN with that sign.
double odrxParseDouble(const char* text, const char** end = nullptr);
double odrxWcsToD(const OdChar* text, const OdChar** end = nullptr);

// The number at the start of the string; 0 when there is none.
double odrxStringToDouble(const OdString& text);
double odrxAnsiStringToDouble(const OdAnsiString& text);

// Half values round away from zero; results beyond the 32-bit range saturate; NaN gives 0.
// Inline: the devices round every point they draw.
inline OdInt32 odrxRoundToIntSaturated(double value) {
  if (value != value)
    return 0;
  if (value >= 0) {
    const double y = value + 0.5;
    return y > 2147483647.0 ? OdInt32(2147483647) : static_cast<OdInt32>(y);
  }
  const double y = value - 0.5;
  return y < -2147483648.0 ? OdInt32(-2147483647 - 1) : static_cast<OdInt32>(y);
}

// {x0, y0, x1, y1}, each rounded with odrxRoundToIntSaturated.
std::array<OdInt32, 4> odrxRoundRect(double x0, double y0, double x1, double y1);
