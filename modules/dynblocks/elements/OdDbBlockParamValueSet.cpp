/*
 * Restricts a real property value to a list, to bounds or to steps of an increment, and files that
 * restriction. The flags decide which fields count: a list overrides everything else, and
 * otherwise bounds are tested before steps. snapValue moves a value to a permitted one and
 * measures steps from the base it is given, while isValueAllowed only tests and measures them from
 * the minimum. The DXF group codes come from the caller, so reader and writer must be given the
 * same ones.
 */
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Below this an increment counts as none.
constexpr double kZeroIncrement = 1e-10;

// The quotient truncated toward zero to 32 bits; false when it lies beyond them (or is no
// number), where a truncation would be undefined.
bool truncatedSteps(double quotient, OdInt32& steps) {
  // Written as a negated range test so that a quotient that is not a number fails too. The limits
  // are one wider than the integer range because truncation follows: 2147483647.5 passes and gives
  // 2147483647, while 2147483648.0 is refused.
  if (!(quotient > double(INT32_MIN) - 1.0 && quotient < double(INT32_MAX) + 1.0))
    return false;
  steps = OdInt32(quotient);
  return true;
}

} // namespace

// The base is default constructed and only the five value fields are copied, so whatever the base
// object holds stays with each instance. A new field must be added here and in the assignment
// operator.
OdDbBlockParamValueSet::OdDbBlockParamValueSet(const OdDbBlockParamValueSet& other)
    : OdRxObject(), m_flags(other.m_flags), m_minimum(other.m_minimum), m_maximum(other.m_maximum),
      m_increment(other.m_increment), m_values(other.m_values) {}

OdDbBlockParamValueSet& OdDbBlockParamValueSet::operator=(const OdDbBlockParamValueSet& other) {
  m_flags = other.m_flags;
  m_minimum = other.m_minimum;
  m_maximum = other.m_maximum;
  m_increment = other.m_increment;
  m_values = other.m_values;
  return *this;
}

double OdDbBlockParamValueSet::snapValue(double value, double base) const {
  if (m_flags & kList) {
    const double* nearest = nullptr;
    double distance = 0.0;
    for (const double& entry : m_values) {
      const double d = std::fabs(entry - value);
      // The strict comparison keeps the earlier entry on a tie: for entries 5 and 10 and the value
      // 7.5, 5 stays.
      if (!nearest || d < distance) {
        nearest = &entry;
        distance = d;
      }
    }
    // The base competes with the list though it need not be in it. With entries 5 and 10, value 7
    // and base 6, the base is 1 away and 5 is 2 away, so 6 is returned.
    return !nearest || std::fabs(base - value) < distance ? base : *nearest;
  }
  // A value beyond a bound becomes the bound itself, without being moved to a step.
  if ((m_flags & kMaximum) && value > m_maximum)
    return m_maximum;
  if ((m_flags & kMinimum) && value < m_minimum)
    return m_minimum;
  OdInt32 steps = 0;
  // The size test on the increment comes first, so the division never runs with a zero increment.
  if ((m_flags & kIncrement) && std::fabs(m_increment) > kZeroIncrement &&
      truncatedSteps((value - base) / m_increment, steps)) {
    const double below = base + steps * m_increment;
    // Adding 1 in double keeps the largest step count from overflowing the integer. With base 1,
    // increment 2 and value 4.5, the quotient 1.75 gives 1 step, so the candidates are 3 and 5 and
    // 5 wins.
    const double above = base + (double(steps) + 1.0) * m_increment;
    return std::fabs(above - value) > std::fabs(below - value) ? below : above;
  }
  return value;
}

bool OdDbBlockParamValueSet::isValueAllowed(double value, double tolerance) const {
  if (m_flags & kList) {
    return std::any_of(m_values.begin(), m_values.end(),
                       [&](double entry) { return std::fabs(entry - value) <= tolerance; });
  }
  // The tolerance does not widen the bounds: a value barely above the maximum is refused.
  if (((m_flags & kMaximum) && value > m_maximum) || ((m_flags & kMinimum) && value < m_minimum))
    return false;
  if (m_flags & kIncrement) {
    if (m_increment == 0.0)
      return std::fabs(m_minimum - value) <= tolerance;
    OdInt32 steps = 0;
    if (!truncatedSteps((value - m_minimum) / m_increment, steps))
      return true;
    // Both neighbours are tested because truncation can land one step short. With minimum 1,
    // increment 2, tolerance 0.01 and value 4.999, the quotient 1.9995 gives 1 step; 3 does not
    // fit but 5 does.
    return std::fabs(m_minimum + steps * m_increment - value) <= tolerance ||
           std::fabs(m_minimum + (double(steps) + 1.0) * m_increment - value) <= tolerance;
  }
  return true;
}

// Works on a copy, so the stored list keeps its order. Equality is exact, and duplicates already
// in the list remain.
OdDbBlockParamValueArray OdDbBlockParamValueSet::valuesIncluding(double value) const {
  std::vector<double> sorted(m_values.begin(), m_values.end());
  if (std::find(sorted.begin(), sorted.end(), value) == sorted.end())
    sorted.push_back(value);
  std::stable_sort(sorted.begin(), sorted.end());
  OdDbBlockParamValueArray result;
  for (const double entry : sorted)
    result.append(entry);
  return result;
}

void OdDbBlockParamValueSet::readDwg(OdDbDwgFiler* filer) {
  m_flags = filer->readUInt32();
  m_minimum = filer->readDouble();
  m_maximum = filer->readDouble();
  m_increment = filer->readDouble();
  const OdUInt32 count = filer->checkedCount(filer->readInt32(), 2);
  m_values.clear();
  for (OdUInt32 i = 0; i < count; ++i)
    m_values.append(filer->readDouble());
}

void OdDbBlockParamValueSet::writeDwg(OdDbDwgFiler* filer) const {
  filer->writeUInt32(m_flags);
  filer->writeDouble(m_minimum);
  filer->writeDouble(m_maximum);
  filer->writeDouble(m_increment);
  filer->writeInt32(OdInt32(m_values.length()));
  for (const double value : m_values)
    filer->writeDouble(value);
}

void OdDbBlockParamValueSet::readDxf(OdDbDxfFiler* filer, int flagsCode, int minimumCode,
                                     int countCode, int nameCode) {
  // Only the list is emptied at the start; a flag, bound or increment whose group is absent keeps
  // its earlier value.
  m_values.clear();
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    if (code == flagsCode) {
      m_flags = filer->readUInt32();
    } else if (code == minimumCode) {
      m_minimum = filer->readDouble();
    } else if (code == minimumCode + 1) {
      m_maximum = filer->readDouble();
    } else if (code == minimumCode + 2) {
      m_increment = filer->readDouble();
    } else if (code == nameCode) {
      // The text is read only to consume its group; nothing keeps it.
      filer->readStringValue();
    } else if (code == countCode) {
      const OdInt16 count = filer->readInt16();
      for (OdInt16 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
        // List entries are accepted only directly after the count. A group of another code goes
        // back to be judged by the outer loop, so a short list does not swallow what follows it.
        if (filer->nextItem() != minimumCode + 3) {
          filer->pushBackItem();
          break;
        }
        m_values.append(filer->readDouble());
      }
    } else {
      filer->pushBackItem();
      return;
    }
  }
}

void OdDbBlockParamValueSet::writeDxf(OdDbDxfFiler* filer, int flagsCode, int minimumCode,
                                      int countCode, int nameCode) const {
  filer->writeString(nameCode, OdString());
  filer->writeUInt32(flagsCode, m_flags);
  filer->writeDouble(minimumCode, m_minimum);
  filer->writeDouble(minimumCode + 1, m_maximum);
  filer->writeDouble(minimumCode + 2, m_increment);
  filer->writeInt16(countCode, OdInt16(m_values.length()));
  for (const double value : m_values)
    filer->writeDouble(minimumCode + 3, value);
}

// Entries already in the output stay in front of the new ones.
void appendAsValues(const OdDbBlockParamValueArray& values, OdArray<OdResBufPtr>& out) {
  for (const double value : values)
    out.append(OdResBuf::newRbDouble(40, value));
}
