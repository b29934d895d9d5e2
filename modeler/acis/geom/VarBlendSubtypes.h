#pragma once
// Variable-radius blend surfaces: the blend record followed by a curve, the convexity and
// envelope words, a parameter range and two parameter-space curves. Their geometry is the
// stored approximation.

#include "modeler/acis/geom/SplSurSubtypes.h"

namespace ACIS {

class Var_blend_spl_sur : public Blend_spl_sur {
public:
  explicit Var_blend_spl_sur(File* file);
  ~Var_blend_spl_sur() override;

  // The blend record, the curve and the convexity; the envelope from 400; the range and the two
  // parameter-space curves from 21200. ABException 6 for an unknown curve name.
  void read(AUXStreamIn& in) override;
  // ABException 6 without the curve.
  void write(AUXStreamOut& out) override;
  // "varblendsplsur" at every version.
  OdAnsiString subtypeName(OdInt32 version) const override;

  std::unique_ptr<CurveDef> blendCurve;
  AUXLogicalConvex convexity;
  AUXLogicalEnvelope envelope;
  OdGeInterval blendRange;
  BS2_Curve pcurve1;
  BS2_Curve pcurve2;
};

// A variable blend between two surfaces: the same record under its own name.
class Srf_srf_v_bl_spl_sur : public Var_blend_spl_sur {
public:
  explicit Srf_srf_v_bl_spl_sur(File* file) : Var_blend_spl_sur(file) {}
  // "srf_srf_v_bl_spl_sur" from 21200, else "srfsrfblndsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
};

} // namespace ACIS
