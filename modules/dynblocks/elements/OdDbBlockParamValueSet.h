#pragma once
// OdDbBlockParamValueSet: the values a parameter's property may take: bounds, steps of an
// increment from a base, or a list. A parameter holds one by value (in an OdStaticRxObject) per
// restricted property and files it within its own record under group codes of its choice.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdResBuf;

using OdDbBlockParamValueArray = OdArray<double, OdMemoryAllocator<double>>;

class OdDbBlockParamValueSet : public OdRxObject {
public:
  enum Flags : OdUInt32 {
    kMinimum = 0x1,   // the minimum applies
    kMaximum = 0x2,   // the maximum applies
    kIncrement = 0x4, // the steps of the increment apply
    kList = 0x8,      // only the list applies
  };

  OdDbBlockParamValueSet() = default;
  OdDbBlockParamValueSet(const OdDbBlockParamValueSet& other);
  OdDbBlockParamValueSet& operator=(const OdDbBlockParamValueSet& other);

  // With the list: its entry nearest to the value (the earlier on a tie), or the base when that
  // is strictly nearer still (always for an empty list). Otherwise the value held within the
  // bounds that apply, or else moved to the nearer of the two steps from the base around it (the
  // upper on a tie); a value whose count of steps is beyond 32 bits stays as it is.
  virtual double snapValue(double value, double base) const;
  // Flags (32-bit), minimum, maximum, increment, the count (32-bit) and the values.
  virtual void readDwg(OdDbDwgFiler* filer);
  virtual void writeDwg(OdDbDwgFiler* filer) const;
  // Name code: an empty text; flags code: the flags; minimum code and the two after it:
  // minimum, maximum, increment; count code: the count, then one group of minimum code + 3 per
  // value. Reading takes the groups in any order until another group, which goes back to the
  // filer; a list ends at the first group out of place and keeps what it read.
  virtual void readDxf(OdDbDxfFiler* filer, int flagsCode, int minimumCode, int countCode,
                       int nameCode);
  virtual void writeDxf(OdDbDxfFiler* filer, int flagsCode, int minimumCode, int countCode,
                        int nameCode) const;
  // With the list: an entry lies within the tolerance. Otherwise false beyond the bounds that
  // apply; with the increment, one of the two steps from the minimum around the value lies
  // within the tolerance (an increment of 0 has only the minimum; a value whose count of steps is
  // beyond 32 bits is not checked against the steps).
  virtual bool isValueAllowed(double value, double tolerance) const;

  bool hasValueList() const { return (m_flags & kList) != 0; }
  // The list with the value added when no entry equals it, sorted ascending (stable).
  OdDbBlockParamValueArray valuesIncluding(double value) const;

  OdUInt32 flags() const { return m_flags; }
  void setFlags(OdUInt32 flags) { m_flags = flags; }
  double minimum() const { return m_minimum; }
  void setMinimum(double minimum) { m_minimum = minimum; }
  double maximum() const { return m_maximum; }
  void setMaximum(double maximum) { m_maximum = maximum; }
  double increment() const { return m_increment; }
  void setIncrement(double increment) { m_increment = increment; }
  const OdDbBlockParamValueArray& values() const { return m_values; }
  void setValues(const OdDbBlockParamValueArray& values) { m_values = values; }

private:
  OdUInt32 m_flags = 0;
  double m_minimum = 0.0;
  double m_maximum = 0.0;
  double m_increment = 0.0;
  OdDbBlockParamValueArray m_values;
};

// Appends one real (group 40) per value, in order.
void appendAsValues(const OdDbBlockParamValueArray& values, OdArray<OdSmartPtr<OdResBuf>>& out);
