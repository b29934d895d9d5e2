#pragma once
// Doubles laid out as text from correctly rounded digits (runtime/text/OdDToStr.h), in one of three
// forms chosen by a printf-style letter. File writers use these, never printf: exponents always
// have a sign and three digits (1.235E+004) and nothing depends on the process locale.
//
//   'f'       fixed: exactly `precision` digits after the point, no point for precision 0;
//   'e', 'E'  exponent: one digit, the point and `precision` digits, the letter, the exponent;
//   'g', 'G'  general: `precision` significant digits; the exponent form (with 'e' or 'E') when
//             the decimal exponent is below -4 or not below the precision, else the fixed form.
// The zero mode applies to the general form only:
//   0  trailing zeros dropped, no point without fraction digits (3 -> "3");
//   1  trailing zeros kept and padded to the precision, the point always shown (3 -> "3.00000");
//   2  trailing zeros dropped, but a value without fraction digits gets ".0" (3 -> "3.0").
// Infinity and NaN write "Infinity" and "NaN" (in the fixed and exponent forms after a "-" when
// the sign bit is set). Another letter, or a negative precision, throws OdError 5.

#include "runtime/OdTypes.h"

#include <cstddef>

class OdString;

// The text of `value` in `out`; returns `out`.
OdString& odrxFormatDouble(OdString& out, double value, char letter, int precision,
                           int zeroMode = 0);
OdString odrxFormatDouble(double value, char letter, int precision, int zeroMode = 0);

// The same characters, zero-terminated, into a buffer of `bufferSize` bytes; returns the text's
// length. A buffer too small for the text and its terminator throws OdError 11 and is left
// unwritten.
std::size_t odrxFormatDoubleToBuffer(char* buffer, std::size_t bufferSize, double value,
                                     char letter, int precision, int zeroMode = 0);
