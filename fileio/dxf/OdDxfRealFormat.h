#pragma once
// The two texts of reals in ASCII DXF files, independent of the process locale.
//
// Precise form (values, points, angles), for `precision` decimal places:
//   "0.0" for zero, NaN and magnitudes below 0.5 x 10^-precision;
//   from 1e16 on the exponent form with `precision` decimals (15 at precision 16), an upper-case
//   E and the exponent with all its digits, at least two (E+16, E+308); infinity is written as
//   the largest finite real of its sign;
//   else fixed with `precision` decimals, fewer when the digits before the point and the
//   decimals would exceed 16; trailing zeros cut down to one decimal, no point at precision 0.
// Full form (vectors): 16 significant digits; "0.0" for zero and NaN; the exponent form below
// 1e-4 and from 1e16 on, with the mantissa's zeros kept and the exponent without leading zeros
// (E+20, E-5); else fixed with trailing zeros cut down to one decimal (a value of 16 digits
// keeps its final point).
// A text of 16 digits that would read back as infinity gets 17.

#include <cstddef>

// Room for any text of either form and its terminator.
inline constexpr std::size_t kOdDxfRealTextSize = 128;

// Writes the text and a terminator into `out` (kOdDxfRealTextSize bytes); returns its length.
// Precisions above 64 count as 64, below 0 as 0.
std::size_t oddbDxfFormatPreciseReal(char* out, double value, int precision);
std::size_t oddbDxfFormatFullReal(char* out, double value);

// 0.5 x 10^-precision: magnitudes below it are written as "0.0".
double oddbDxfZeroThreshold(int precision);
