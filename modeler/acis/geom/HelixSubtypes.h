#pragma once
// Helices: a spline surface swept by a straight profile along a helix, and a helical
// intersection curve. Neither record keeps an approximation: both rebuild a cubic B-spline whose
// control points sample the helix twenty times a turn.

#include "modeler/acis/geom/Int_cur.h"
#include "modeler/acis/geom/Spl_sur.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <memory>

namespace ACIS {

class Law_int_cur;
class SurfaceDef;

class Helix_spl_line : public Spl_sur {
public:
  explicit Helix_spl_line(File* file);
  ~Helix_spl_line() override;

  // The three ranges, the helix, the two surfaces and 2d curves and the profile direction.
  void read(AUXStreamIn& in) override;
  // Below 21200 the exact record of the approximation this surface builds; from 21200 the helix
  // record. ABException 6 without two surfaces (or, below 21200, without a surface).
  void write(AUXStreamOut& out) override;
  // "helix_spl_line" from 21200, else "exactsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // 21201.
  OdInt32 defaultSubtypeNumber() const override;
  // The profile over rangeU along the helix over rangeV: degree 1 across, cubic along. False
  // when rangeV is not increasing, either range is open or the sample count is beyond reason.
  bool copyApproximationTo(BS3_Surface& target) const override;

  OdGeInterval range3;
  OdGePoint3d centre;
  OdGeVector3d radialAxis;
  OdGeVector3d secondAxis;
  OdGeVector3d axis;
  double taper = 0.0;
  OdGeVector3d vector5;
  std::unique_ptr<SurfaceDef> surface1;
  std::unique_ptr<SurfaceDef> surface2;
  BS2_Curve pcurve1;
  BS2_Curve pcurve2;
  // Coordinates along radialAxis, secondAxis and the unit axis.
  OdGeVector3d profileDirection;
};

class Helix_int_cur : public Int_cur {
public:
  explicit Helix_int_cur(File* file);
  ~Helix_int_cur() override;

  // The number, the helix, from 21200 the unit axis, surfaces and 2d curves (null surfaces and
  // the normalised axis before); then the approximating curve is built.
  void read(AUXStreamIn& in) override;
  // Below 20800 as the equivalent law curve; from 21200 with the unit axis, surfaces and 2d
  // curves.
  void write(AUXStreamOut& out) override;
  // "helix_int_cur" from 21200, "helixintcur" from 20800, "lawintcur" below.
  OdAnsiString subtypeName(OdInt32 version) const override;

  // Sets the helix and builds its curve (none for a range that is not increasing).
  void setHelix(const OdGePoint3d& centre, const OdGeVector3d& radialAxis,
                const OdGeVector3d& secondAxis, const OdGeVector3d& axis, double taper,
                const OdGeInterval& range);
  OdGePoint3d centre() const { return m_centre; }
  OdGeVector3d radialAxis() const { return m_radialAxis; }
  OdGeVector3d secondAxis() const { return m_secondAxis; }
  OdGeVector3d axis() const { return m_axis; }
  double taper() const { return m_taper; }
  void range(OdGeInterval& out) const { out = m_helixRange; }
  using Int_cur::range;
  const OdGeVector3d& unitAxis() const { return m_unitAxis; }

private:
  void restoreDefaults();
  void buildCurve();

  OdGePoint3d m_centre;
  OdGeVector3d m_radialAxis;
  OdGeVector3d m_secondAxis;
  OdGeVector3d m_axis;
  OdGeVector3d m_unitAxis;
  double m_taper = 0.0;
  OdGeInterval m_helixRange;
};

// A new law curve of the file (which may be null) for the helix: at angle X the point
// (B cos X + C sin X)(1 + kX) + X D / 2π + centre, with k = taper / 2π. Its range is the helix's,
// its level "none".
Law_int_cur* lawCurveFromHelix(File* file, const Helix_int_cur& helix);

} // namespace ACIS
