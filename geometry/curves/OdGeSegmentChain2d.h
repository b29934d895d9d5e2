#pragma once
// A 2d polyline with a closed flag of its own, as hatch boundaries keep their loops: a closed
// chain has a real segment from its last vertex back to the first (with the last bulge).

#include "geometry/curves/OdGePolyline2d.h"

class OdGeSegmentChain2d : public OdGePolyline2d {
public:
  // No vertices, no bulges, open.
  OdGeSegmentChain2d();
  OdGeSegmentChain2d(const OdGeSegmentChain2d& source);

  OdGeSegmentChain2d& operator=(const OdGeSegmentChain2d& chain);

  OdGeSegmentChain2d& setClosed(bool closed);
  // The chain's own arrays, for filling in place. Bulge i belongs to the segment from vertex i to
  // vertex i + 1; missing bulges count as 0.
  OdGeDoubleArray& bulges();
  OdGePoint2dArray& vertices();
  // Any bulge outside ±1e-10.
  bool hasBulges() const;
};
