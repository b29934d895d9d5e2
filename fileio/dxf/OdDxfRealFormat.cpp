#include "fileio/dxf/OdDxfRealFormat.h"

#include "runtime/text/OdDToStr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kMaxPrecision = 64;

// 0.5 x 10^-n for n = 0..16.
constexpr double kThresholds[] = {0.5,   5e-2,  5e-3,  5e-4,  5e-5,  5e-6,  5e-7,  5e-8, 5e-9,
                                  5e-10, 5e-11, 5e-12, 5e-13, 5e-14, 5e-15, 5e-16, 5e-17};

std::size_t writeZero(char* out) {
  std::memcpy(out, "0.0", 4);
  return 3;
}

// "E", the sign and the exponent's digits, at least `minDigits` of them.
char* appendExponent(char* at, int exponent, int minDigits) {
  *at++ = 'E';
  *at++ = exponent < 0 ? '-' : '+';
  unsigned magnitude = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count < minDigits)
    digits[count++] = '0';
  while (count > 0)
    *at++ = digits[--count];
  return at;
}

// d.ddd...E+xx with `decimals` digits after the point (all kept, padded with zeros).
std::size_t writeExponentForm(char* out, double value, int decimals, int minExponentDigits) {
  OdDigitBuffer buffer;
  int point = 0;
  int sign = 0;
  const char* end = nullptr;
  const char* digits = odrxDoubleToDigits(buffer, value, 2, decimals + 1, &point, &sign, &end);
  const int count = static_cast<int>(end - digits);
  char* at = out;
  if (sign)
    *at++ = '-';
  *at++ = count > 0 ? digits[0] : '0';
  if (decimals > 0) {
    *at++ = '.';
    for (int i = 1; i <= decimals; ++i)
      *at++ = i < count ? digits[i] : '0';
  }
  at = appendExponent(at, point - 1, minExponentDigits);
  *at = '\0';
  return static_cast<std::size_t>(at - out);
}

// Whether the text would read back as an infinity.
bool readsAsInfinity(const char* text) {
  return std::isinf(odrxStrToD(text));
}

// The exponent form with `decimals` digits after the point, or 16 (17 significant digits) when
// those would read as infinity.
std::size_t writeExponentChecked(char* out, double value, int decimals, int minExponentDigits) {
  const std::size_t length = writeExponentForm(out, value, decimals, minExponentDigits);
  if (decimals < 16 && readsAsInfinity(out))
    return writeExponentForm(out, value, 16, minExponentDigits);
  return length;
}

// Fixed notation with `decimals` digits after the point, correctly rounded, and trailing zeros
// of the fraction cut down to one digit. Without decimals the point is left out, unless
// `finalPoint` asks for it.
std::size_t writeFixedForm(char* out, double value, int decimals, bool finalPoint) {
  OdDigitBuffer buffer;
  int point = 0;
  int sign = 0;
  const char* end = nullptr;
  const char* digits = odrxDoubleToDigits(buffer, value, 3, decimals, &point, &sign, &end);
  const int count = static_cast<int>(end - digits);
  char* at = out;
  // A value that rounds to nothing is written without its sign.
  if (sign && count > 0)
    *at++ = '-';
  if (count == 0 || point <= 0) {
    *at++ = '0';
  } else {
    for (int i = 0; i < point; ++i)
      *at++ = i < count ? digits[i] : '0';
  }
  if (decimals > 0 || finalPoint)
    *at++ = '.';
  if (decimals > 0) {
    char* fraction = at;
    for (int i = 0; i < decimals; ++i) {
      const int index = point + i;
      *at++ = (count > 0 && index >= 0 && index < count) ? digits[index] : '0';
    }
    while (at - fraction > 1 && at[-1] == '0')
      --at;
  }
  *at = '\0';
  return static_cast<std::size_t>(at - out);
}

// The decimal exponent of the shortest digits: the value is 0.ddd x 10^point.
int decimalPointOf(double value) {
  OdDigitBuffer buffer;
  int point = 0;
  odrxDoubleToDigits(buffer, value, 0, 0, &point, nullptr);
  return point;
}

} // namespace

double oddbDxfZeroThreshold(int precision) {
  precision = std::clamp(precision, 0, kMaxPrecision);
  if (precision <= 16)
    return kThresholds[precision];
  double threshold = kThresholds[16];
  for (int i = 16; i < precision; ++i)
    threshold *= 0.1;
  return threshold;
}

std::size_t oddbDxfFormatPreciseReal(char* out, double value, int precision) {
  precision = std::clamp(precision, 0, kMaxPrecision);
  if (std::isnan(value) || value == 0.0 || std::fabs(value) < oddbDxfZeroThreshold(precision))
    return writeZero(out);
  if (std::isinf(value))
    value = std::copysign(std::numeric_limits<double>::max(), value);
  const double magnitude = std::fabs(value);
  if (magnitude >= 1e16)
    return writeExponentChecked(out, value, precision == 16 ? 15 : precision, 2);
  int decimals = precision;
  if (magnitude >= 1.0) {
    const int before = decimalPointOf(magnitude);
    if (before + decimals > 16)
      decimals = std::max(0, 16 - before);
  }
  return writeFixedForm(out, value, decimals, /*finalPoint=*/false);
}

std::size_t oddbDxfFormatFullReal(char* out, double value) {
  if (std::isnan(value) || value == 0.0)
    return writeZero(out);
  if (std::isinf(value))
    value = std::copysign(std::numeric_limits<double>::max(), value);
  OdDigitBuffer buffer;
  int point = 0;
  odrxDoubleToDigits(buffer, value, 2, 16, &point, nullptr);
  const int exponent = point - 1;
  if (exponent < -4 || exponent >= 16)
    return writeExponentChecked(out, value, 15, 1);
  // 16 significant digits: 15 - exponent of them after the point.
  return writeFixedForm(out, value, 15 - exponent, /*finalPoint=*/true);
}
