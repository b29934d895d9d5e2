#pragma once

#include "runtime/OdTypes.h"

// The run time's pseudo-random generator: one state per thread (initially 1);
// each draw sets state = state × 214013 + 2531011 (mod 2^32) and answers bits 16-30 of it
// (0 to 32767). Seeding on one thread leaves every other thread's sequence alone.
void odrxSrand(OdUInt32 seed);
int odrxRand();
