#pragma once
// The tessellator of OdGeTess2.h over counted contours and single heap vertices.

#include "geometry/hatch/OdGeTess2.h"
#include "runtime/objects/RxObject.h"

class OdGeTess {
public:
  class Contour;
  using ContourPtr = OdSmartPtr<Contour>;
  using Vertex = OdGeTessVertex<Contour>;

  class Contour : public OdRxObject {
  public:
    // Releases a long chain behind it without recursion, then its vertices.
    ~Contour() override;

    Vertex* head = nullptr;
    ContourPtr next;
    const void* points = nullptr;
    OdUInt32 flags = 0;
    double tolerance = 0.0;

    // Appends a vertex at the end of the ring (before head) and returns it.
    Vertex* addVertex(OdInt32 pointIndex, OdInt32 edgeTag = 0);
    // As OdGeTess2::Contour::tessellate.
    ContourPtr tessellate(OdUInt32 flags = 0, double tolerance = -1.0);

  protected:
    Contour() = default;
  };

  // A counted contour over the caller's points (OdGePoint2d when is2d, else OdGePoint3d).
  static ContourPtr createContour(const void* points, bool is2d);
};
