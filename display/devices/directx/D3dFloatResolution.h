#pragma once
// The spacing of single-precision floats at a magnitude.

// 2^(n − 24) for the bit length n of trunc(|x|) (x clamped to ±1e18; n = 0 below 1), and
// 2147483648 once n − 24 reaches 32: values below 1 give 2^−24, values from 2^23 up to 2^24
// give 1.
double floatResolution(double x);
