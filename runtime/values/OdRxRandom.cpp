/*
 * Steps a per-thread linear congruential state; seeding replaces it, and each draw advances it.
 */
#include "runtime/values/OdRxRandom.h"

namespace {
thread_local OdUInt32 t_randState = 1;
} // namespace

void odrxSrand(OdUInt32 seed) {
  t_randState = seed;
}

int odrxRand() {
  t_randState = t_randState * 214013u + 2531011u;
  return static_cast<int>((t_randState >> 16) & 0x7FFFu);
}
