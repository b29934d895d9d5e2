/*
 * Formats doubles as fixed, exponent or general text with a chosen precision. The public functions
 * all go through layOut, which picks a digit mode by the format letter, gets the digits from
 * odrxDoubleToDigits and passes them to the matching layout function. The layouts only place
 * digits, zeros, point and exponent, as the rounding is already done. The result is then widened
 * into an OdString or copied to a caller's buffer.
 */
#include "runtime/text/OdFormatDouble.h"

#include "runtime/objects/OdError.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace {

// The digits a layout works from: value = 0.d1d2d3... x 10^point.
struct Digits {
  // Borrowed from the OdDigitBuffer in layOut, which must live until the layout is finished.
  const char* text;
  int length;
  int point;
  bool negative;
};

// Sign and exactly three digits: +005, -012, +308.
void odrxWriteExponent(std::string& out, int x) {
  out += x >= 0 ? '+' : '-';
  // Negating as unsigned is defined even for the smallest int.
  const unsigned magnitude = x >= 0 ? static_cast<unsigned>(x) : 0u - static_cast<unsigned>(x);
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
  out.append(static_cast<std::size_t>(std::max<long>(0, 3 - (r.ptr - buf))), '0');
  out.append(buf, r.ptr);
}

// Callers pass plain differences, which may be negative; those add nothing.
void appendZeros(std::string& out, long count) {
  if (count > 0)
    out.append(static_cast<std::size_t>(count), '0');
}

// Exactly `places` digits after the point, no point when places is 0.
void odrxLayoutFixed(std::string& out, const Digits& d, int places) {
  if (d.negative)
    out += '-';
  if (d.point == kOdSpecialDecimalPoint) {
    out.append(d.text, d.length);
    return;
  }
  long left = places;
  int next = 0;
  if (d.point <= 0) {
    out += '0';
    if (left > 0) {
      out += '.';
      // Zeros between the point and the first digit, at most as many as there are places. 0.0123
      // to 3 places arrives as "12" with point -1 and gives "0.012"; 0.001 to 2 places arrives
      // without digits and gives "0.00".
      const long zeros = std::min<long>(-static_cast<long>(d.point), left);
      appendZeros(out, zeros);
      left -= zeros;
    }
  } else {
    // The digits may end before the decimal point because trailing zeros were dropped: 1200
    // arrives as "12" with point 4 and needs two zeros here.
    next = std::min(d.length, d.point);
    out.append(d.text, next);
    appendZeros(out, static_cast<long>(d.point) - d.length);
    if (left > 0)
      out += '.';
  }
  for (; left > 0 && next < d.length; --left)
    out += d.text[next++];
  appendZeros(out, left);
}

// One digit, the point and `places` digits, then the exponent.
void odrxLayoutExponent(std::string& out, const Digits& d, int places, char letter) {
  if (d.negative)
    out += '-';
  if (d.point == kOdSpecialDecimalPoint) {
    out.append(d.text, d.length);
    return;
  }
  out += d.text[0];
  if (places > 0)
    out += '.';
  // Fewer digits than places may arrive, again because of dropped zeros; the next step fills the
  // gap.
  const int more = static_cast<int>(std::min<long>(d.length - 1, places));
  out.append(d.text + 1, static_cast<std::size_t>(more));
  appendZeros(out, static_cast<long>(places) - more);
  out += letter;
  // One less than the point, since the first digit now stands before it: 1234.5 has point 4 and
  // with 2 places gives "1.23e+003".
  odrxWriteExponent(out, d.point - 1);
}

void odrxLayoutGeneral(std::string& out, Digits d, int significant, char letter, int zeroMode) {
  if (d.point == kOdSpecialDecimalPoint) {
    out.append(d.text, d.length);
    return;
  }
  if (zeroMode != 1) {
    while (d.length > 1 && d.text[d.length - 1] == '0')
      --d.length;
  }
  if (d.negative)
    out += '-';
  const long n = significant;
  // Very small values and those with more integer digits than requested take an exponent. With 4
  // digits 123456 has point 6 and becomes "1.235e+005"; 0.00012 has point -3 and stays plain,
  // 0.000012 has -4 and becomes "1.2e-005".
  if (d.point < -3 || d.point > n) {
    out += d.text[0];
    // For 1e10 with 3 digits, zeroMode 1 gives "1.00e+010", zeroMode 2 gives "1.0e+010" and other
    // modes give "1e+010".
    if (d.length == 1) {
      if (zeroMode == 1) {
        out += '.';
        appendZeros(out, n - 1);
      } else if (zeroMode == 2) {
        out += ".0";
      }
    } else {
      out += '.';
      const long more = std::min<long>(d.length - 1, n - 1);
      out.append(d.text + 1, static_cast<std::size_t>(more));
      if (zeroMode == 1)
        appendZeros(out, n - 1 - more);
    }
    out += letter;
    odrxWriteExponent(out, d.point - 1);
  } else if (d.point <= 0) {
    out += "0.";
    appendZeros(out, -static_cast<long>(d.point));
    const long written = std::min<long>(d.length, n);
    out.append(d.text, static_cast<std::size_t>(written));
    if (zeroMode == 1)
      appendZeros(out, n - written);
  } else {
    // A whole number such as 1200 arrives as "12" and is filled up to its point. With 6 digits
    // zeroMode 1 then gives "1200.00" and zeroMode 2 "1200.0".
    const int copied = std::min(d.length, d.point);
    out.append(d.text, static_cast<std::size_t>(copied));
    appendZeros(out, static_cast<long>(d.point) - copied);
    long left = n - d.point;
    if (copied < d.length) {
      out += '.';
      for (int next = copied; left > 0 && next < d.length; --left)
        out += d.text[next++];
    } else if (zeroMode == 1) {
      out += '.';
      appendZeros(out, left);
    } else if (zeroMode == 2) {
      out += ".0";
    }
  }
}

std::string layOut(double value, char letter, int precision, int zeroMode) {
  if (precision < 0)
    odrxThrowOdError(eInvalidInput);
  OdDigitBuffer buffer;
  int point = 0;
  int sign = 0;
  const char* end = nullptr;
  std::string out;
  switch (letter) {
  case 'f': {
    const char* text = odrxDoubleToDigits(buffer, value, 3, precision, &point, &sign, &end);
    odrxLayoutFixed(out, {text, static_cast<int>(end - text), point, sign != 0}, precision);
    break;
  }
  case 'e':
  case 'E': {
    // One digit stands before the point, hence the extra one; the largest precision is passed
    // unchanged because adding 1 would overflow.
    const int count = precision == INT32_MAX ? precision : precision + 1;
    const char* text = odrxDoubleToDigits(buffer, value, 2, count, &point, &sign, &end);
    odrxLayoutExponent(out, {text, static_cast<int>(end - text), point, sign != 0}, precision,
                       letter);
    break;
  }
  case 'g':
  case 'G': {
    const char* text = odrxDoubleToDigits(buffer, value, 2, precision, &point, &sign, &end);
    odrxLayoutGeneral(out, {text, static_cast<int>(end - text), point, sign != 0}, precision,
                      letter == 'g' ? 'e' : 'E', zeroMode);
    break;
  }
  default:
    odrxThrowOdError(eInvalidInput);
  }
  return out;
}

} // namespace

OdString& odrxFormatDouble(OdString& out, double value, char letter, int precision, int zeroMode) {
  // Formatting comes first, so an invalid letter or precision throws before `out` is touched.
  const std::string text = layOut(value, letter, precision, zeroMode);
  // The layouts write ASCII only, so each byte widens to one code unit.
  const std::u16string wide(text.begin(), text.end());
  out = OdString(wide.c_str(), static_cast<int>(wide.size()));
  return out;
}

OdString odrxFormatDouble(double value, char letter, int precision, int zeroMode) {
  OdString out;
  odrxFormatDouble(out, value, letter, precision, zeroMode);
  return out;
}

std::size_t odrxFormatDoubleToBuffer(char* buffer, std::size_t bufferSize, double value,
                                     char letter, int precision, int zeroMode) {
  if (buffer == nullptr)
    odrxThrowOdError(eInvalidInput);
  const std::string text = layOut(value, letter, precision, zeroMode);
  // The terminator needs room too: "1.5" takes a buffer of 4, though 3 is returned. Nothing is
  // written when the space is short.
  if (text.size() + 1 > bufferSize)
    odrxThrowOdError(eBufferIsTooSmall);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return text.size();
}
