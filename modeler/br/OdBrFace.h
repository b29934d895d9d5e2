#pragma once
// Face and loop handles.

#include "modeler/br/OdBrEntity.h"

class OdCmPackedColor;
class OdGeMatrix3d;
class OdGeNurbSurface;
class OdGeSurface;

class OdBrFace : public OdBrEntity {
public:
  // 0 and the kind; 121 (kind 60) without a known surface; 3021 when uninitialised (no throw).
  OdResult getSurfaceType(OdInt32& kind) const;
  // A new surface the caller deletes. Planes and cones come as bounded external surfaces.
  OdGeSurface* getSurface() const;
  // 0, or 121 when there is no surface or it cannot be converted.
  OdResult getSurfaceAsNurb(OdGeNurbSurface& surface) const;
  // True when the face's normal runs with its surface's.
  bool getOrientToSurface() const;
  // The true colour (the whole word), else a colour index up to 256; false (colour untouched)
  // without either.
  bool getColor(OdCmPackedColor& color) const;
  // The 64-bit material identifier; false without one.
  bool getMaterial(OdUInt64& materialId) const;
  // The mapper transform and its three settings; false (outputs untouched) without a mapper.
  bool getMaterialMapper(OdGeMatrix3d& matrix, OdInt32& projection, OdInt32& tiling,
                         OdInt32& autoTransform) const;
};

class OdBrLoop : public OdBrEntity {
public:
  // The face that owns the loop (null handle when none).
  OdBrFace getFace() const;
};
