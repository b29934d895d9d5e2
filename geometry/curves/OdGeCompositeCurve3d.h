#pragma once
// A chain of 3d curves that acts as one curve. Its parameter is the arc length along the chain:
// it runs from 0 to the sum of the members' lengths, and each operation maps its parameter onto
// one member and that member's own parameter. The composite owns its members through shared
// pointers; copying a composite clones them.

#include "geometry/curves/OdGeCurve3d.h"
#include "runtime/objects/SharedPtr.h"

using OdGeCurve3dSharedPtrArray = OdArray<OdSharedPtr<OdGeCurve3d>>;

class OdGeCompositeCurve3d : public OdGeCurve3d {
public:
  // No members: the interval [0, 0].
  OdGeCompositeCurve3d();
  // Shares the array (and so the members) with the caller. A member with an unbounded interval
  // reports 5.
  explicit OdGeCompositeCurve3d(const OdGeCurve3dSharedPtrArray& curveList);
  // Clones every member.
  OdGeCompositeCurve3d(const OdGeCompositeCurve3d& source) = default;

  OdGeCompositeCurve3d& operator=(const OdGeCompositeCurve3d& curve);

  // The member array itself (shared, not cloned).
  void getCurveList(OdGeCurve3dSharedPtrArray& curveList) const;
  // Shares the given array.
  OdGeCompositeCurve3d& setCurveList(const OdGeCurve3dSharedPtrArray& curveList);
  // Clones the `count` curves.
  OdGeCompositeCurve3d& setCurveList(const OdGeCurve3d* const* curves, int count);

  // The member holding the composite parameter (segNum) and the member's own parameter there.
  // A closed composite wraps the parameter into its range first. No members, or a parameter past
  // the end by more than 1e-10: OdError 5 (through the geometry error hook first).
  double globalToLocalParam(double param, int& segNum) const;
  // The composite parameter of a member's own parameter; OdError_InvalidIndex for a bad index.
  double localToGlobalParam(double param, int segNum) const;
};
