#pragma once
// The errors of a failed access to a system variable: an unknown name, and a value the variable
// refuses. Both report result code 5; callers tell them apart by type and show the description.

#include "runtime/objects/OdError.h"
#include "runtime/objects/SmartPtr.h"

class OdResBuf;
class OdString;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

// No variable of that name: "Unknown System Variable <name>".
class OdError_UnknownSysvar : public OdError {
public:
  explicit OdError_UnknownSysvar(const OdString& name);
  OdString name() const;
};

// A value outside what the variable accepts. The limits travel as result buffers: an integer
// range as two buffers of group 5010, a real range as two of group 5001; the form with the name
// only has none.
class OdError_InvalidSysvarValue : public OdError {
public:
  // "Cannot set <name> to that value."
  explicit OdError_InvalidSysvarValue(const OdString& name);
  // "Requires <lower> or <upper> only." when upper is lower + 1, else "Requires an integer
  // between <lower> and <upper>."
  OdError_InvalidSysvarValue(const OdString& name, OdInt32 lowerBound, OdInt32 upperBound);
  // "Requires a real between <lower> and <upper>."
  OdError_InvalidSysvarValue(const OdString& name, double lowerBound, double upperBound);

  OdString name() const;
  // New references to the limit buffers; null for the form without range.
  OdResBufPtr lowerLimit() const;
  OdResBufPtr upperLimit() const;
};
