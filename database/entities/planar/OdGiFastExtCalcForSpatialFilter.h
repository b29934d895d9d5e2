#pragma once
// OdGiFastExtCalcForSpatialFilter: the fast extents calculator that measures a clipped block
// reference for the outer polygon of its inverted clip. It keeps the first model transform pushed
// (the reference's block transform), notes xlines and rays instead of bounding them, and after
// the outermost drawable adds the corners of that drawable's clip polygon (its spatial filter
// under "ACAD_FILTER"/"SPATIAL") in world coordinates. Used as
// OdStaticRxObject<OdGiFastExtCalcForSpatialFilter>.

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/extents/OdGiFastExtCalc.h"

class OdGiFastExtCalcForSpatialFilter : public OdGiFastExtCalc {
public:
  // The first matrix pushed; the identity until one is.
  const OdGeMatrix3d& capturedTransform() const { return m_capturedTransform; }
  bool transformCaptured() const { return m_transformCaptured; }
  // Whether an xline or a ray was drawn.
  bool unboundedSeen() const { return m_unboundedSeen; }

  void pushModelTransform(const OdGeMatrix3d& transform) override;
  using OdGiFastExtCalc::pushModelTransform;
  void xline(const OdGePoint3d& firstPoint, const OdGePoint3d& secondPoint) override;
  void ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) override;
  // After the outermost drawable, its clip polygon joins the extents. OdError
  // eNotThatKindOfClass for a non-dictionary under "ACAD_FILTER" or a non-filter under "SPATIAL".
  void draw(const OdGiDrawable* drawable) override;

private:
  OdGeMatrix3d m_capturedTransform;
  bool m_transformCaptured = false;
  bool m_unboundedSeen = false;
  OdUInt32 m_depth = 0; // drawables being drawn, the outermost counted
};
