#pragma once
// Spline surfaces derived from another surface of the model: the offset surface (a progenitor
// moved along its normals) and the taper surfaces (an edge curve swept off a face by a draw
// direction and the face normal). The offset and the taper and ortho surfaces build their own
// surface; the swept and ruled tapers keep the stored approximation.

#include "modeler/acis/geom/BsplineRecords.h"
#include "modeler/acis/geom/Spl_sur.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeVector3d.h"

#include <memory>

namespace ACIS {

class CurveDef;
class SurfaceDef;

class Off_spl_sur : public Spl_sur {
public:
  explicit Off_spl_sur(File* file);
  ~Off_spl_sur() override;

  // The progenitor and distance, the ranges below 500 (from 500 taken from the progenitor), the
  // reversal words and flags by version, the common part from 500.
  void read(AUXStreamIn& in) override;
  // Below 500 unbounded ranges are first filled from the progenitor's surface. ABException 6
  // without a progenitor.
  void write(AUXStreamOut& out) override;
  // "off_spl_sur" from 21200, else "offsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;
  // The stored approximation at level "full"; else the progenitor's surface over its ranges
  // offset by the distance (an elliptical cylinder at level "summary" over the summary's u range
  // and [-π, π]), set to the offset ranges where both are bounded. False when neither can be
  // made, or the progenitor leads back to this surface.
  bool copyApproximationTo(BS3_Surface& target) const override;

  std::unique_ptr<SurfaceDef> progenitor;
  double distance = 0.0;
  OdGeInterval offsetRangeU;
  OdGeInterval offsetRangeV;
  // True: "reversed".
  AUXLogicalReverse reverse1;
  AUXLogicalReverse reverse2;
  AUXLogicalTF flag1;
  AUXLogicalTF flag2;

private:
  // The offset ranges from the progenitor's ranges, widened to its surface's envelope where they
  // are open.
  void rangesFromProgenitor();

  mutable bool m_evaluating = false;
};

class Taper_spl_sur : public Spl_sur {
public:
  explicit Taper_spl_sur(File* file);
  ~Taper_spl_sur() override;

  // Restores the defaults the record may leave out (unbounded ranges, "open", empty
  // discontinuities, zero draw direction, normal factor -1 and divisor 0), then the face surface
  // and edge curve, the draw direction below 300, and from 500 the pcurve, value and common part
  // (ranges from the summary at level "summary"), else the ranges, closure and (from 300) the
  // discontinuities.
  void read(AUXStreamIn& in) override;
  // ABException 6 without the face surface or the edge curve.
  void write(AUXStreamOut& out) override;
  // "tapersur" at every version.
  OdAnsiString subtypeName(OdInt32 version) const override;
  // The edge curve sampled over the u range and moved, for each end of the v range, by
  // v × (a × drawDirection − b × N) with N the face normal, a = 1/divisor and b =
  // normalFactor/divisor (the raw values for |divisor| <= 1e-10); linear in v between the two
  // fitted curves. Else the stored approximation; false without one.
  bool copyApproximationTo(BS3_Surface& target) const override;

  std::unique_ptr<CurveDef> edgeCurve;
  std::unique_ptr<SurfaceDef> faceSurface;
  BS2_Curve pcurve;
  double value = 0.0;
  OdGeVector3d drawDirection;
  double normalFactor = 2.0;
  double divisor = 2.0;

protected:
  bool taperSweep(BS3_Surface& target) const;
};

class Under_Taper_spl_sur : public Taper_spl_sur {
public:
  explicit Under_Taper_spl_sur(File* file) : Taper_spl_sur(file) {}

  // The taper record, then the flag from 300.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "ortho_spl_sur" from 21200, "orthosur" from 300, else "tapersur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;

  AUXLogicalTF taperFlag;
};

class Edge_taper_spl_sur : public Taper_spl_sur {
public:
  explicit Edge_taper_spl_sur(File* file) : Taper_spl_sur(file) {}

  // The taper record, the flag from 21500, the draw direction, normal factor and divisor from
  // 300.
  void read(AUXStreamIn& in) override;
  // Below 201 the exact record.
  void write(AUXStreamOut& out) override;
  // The stored approximation; false without one (the sweep is not built for edge tapers).
  bool copyApproximationTo(BS3_Surface& target) const override;

  AUXLogicalTF taperFlag;
};

class Swept_taper_spl_sur : public Edge_taper_spl_sur {
public:
  explicit Swept_taper_spl_sur(File* file) : Edge_taper_spl_sur(file) {}
  // "swept_tpr_spl_sur" from 21200, "swepttapersur" from 201, else "exactsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
};

class Ruled_taper_spl_sur : public Edge_taper_spl_sur {
public:
  explicit Ruled_taper_spl_sur(File* file) : Edge_taper_spl_sur(file) {}

  // The edge taper's record, then the mode from 600 (1 before).
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "ruled_tpr_spl_sur" from 21200, "ruledtapersur" from 201, else "exactsur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  OdInt32 ruledMode = 1;
};

} // namespace ACIS
