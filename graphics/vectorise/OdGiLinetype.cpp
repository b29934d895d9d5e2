#include "graphics/vectorise/OdGiLinetype.h"

namespace {

// Below this a pattern length counts as none.
constexpr double kZeroPatternLength = 1e-10;

} // namespace

void OdGiLinetype::assignPatternLength(double length) noexcept {
  m_patternLength = length;
  if (length > kZeroPatternLength || length < -kZeroPatternLength)
    m_flags |= kPatternLengthValid;
  else
    m_flags &= ~OdUInt32(kPatternLengthValid);
}
