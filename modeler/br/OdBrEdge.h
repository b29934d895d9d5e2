#pragma once
// Edge and vertex handles.

#include "modeler/br/OdBrEntity.h"

class OdCmPackedColor;
class OdGeCurve3d;
class OdGePoint3d;

class OdBrVertex : public OdBrEntity {
public:
  // The position; a vertex without a point fails with the model's own exception.
  OdGePoint3d getPoint() const;
};

class OdBrEdge : public OdBrEntity {
public:
  // 23 line, 17 ellipse or circle, 44 spline; 56 for any other curve and without one.
  OdInt32 getCurveType() const;
  // The curve over the edge's range in its own direction, new and owned by the caller; null
  // without a curve.
  OdGeCurve3d* getCurve() const;
  bool getOrientToCurve() const;
  // The start (1) and end (2) vertex with this handle's path; false (output untouched) without.
  bool getVertex1(OdBrVertex& vertex) const;
  bool getVertex2(OdBrVertex& vertex) const;
  // The true colour (its own, else that of its first coedge's face), or its own colour index up
  // to 256; false without either.
  bool getColor(OdCmPackedColor& color) const;
};
