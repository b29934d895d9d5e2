/*
 * Keeps the stored pattern length in step with the dashes through one flag bit: changing a dash
 * clears the bit, and the next query sums the dashes again and sets it.
 */
#include "graphics/vectorise/OdGiLinetype.h"

#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Below this a pattern length counts as none.
constexpr double kZeroPatternLength = 1e-10;

} // namespace

void OdGiLinetype::assignPatternLength(double length) noexcept {
  m_patternLength = length;
  // A NaN fails both comparisons, so it clears the bit as a zero length does.
  if (length > kZeroPatternLength || length < -kZeroPatternLength)
    m_flags |= kPatternLengthValid;
  else
    m_flags &= ~OdUInt32(kPatternLengthValid);
}

double OdGiLinetype::patternLength() {
  if ((m_flags & kPatternLengthValid) != 0)
    return m_patternLength;
  m_patternLength = 0.0;
  // Gaps count by absolute value: dashes 0.5, -0.25 and 0 give 0.75.
  for (OdUInt32 i = m_dashes.length(); i > 0; --i)
    m_patternLength += std::fabs(m_dashes[i - 1].m_length);
  m_flags |= kPatternLengthValid;
  return m_patternLength;
}

void OdGiLinetype::setDashAt(OdUInt32 index, double length) {
  m_flags &= ~OdUInt32(kPatternLengthValid);
  OdGiLinetypeDashEntry& dash = m_dashes.at(index);
  dash = OdGiLinetypeDashEntry();
  dash.m_length = length;
}
