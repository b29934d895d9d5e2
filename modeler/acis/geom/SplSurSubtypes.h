#pragma once
// The spline-surface subtypes that record how a surface was made: an exact spline, a sweep, a
// surface of revolution, a sub surface, a sum of two curves, a vertex blend, a rolling-ball blend,
// a tube and a pipe. Each record keeps its own fields and writes them back for the target
// version; a record a version cannot express is written as an exact surface.

#include "modeler/acis/geom/BlendRecords.h"
#include "modeler/acis/geom/LawDef.h"
#include "modeler/acis/geom/Spl_sur.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <memory>
#include <vector>

namespace ACIS {

class CurveDef;
class SurfaceDef;

class Exact_spl_sur : public Spl_sur {
public:
  explicit Exact_spl_sur(File* file);
  ~Exact_spl_sur() override;

  // The common part, then the flag from 21500, the exact ranges from 201 and the extension type
  // from 21200 ("UNEXTENDED" before).
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "exact_spl_sur" from 21200, else "exactsur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  AUXLogicalTF exactFlag;
  OdGeInterval exactRangeU;
  OdGeInterval exactRangeV;
  Enum::ExactSplSurExtendType extendType;
};

class Sweep_spl_sur : public Spl_sur {
public:
  explicit Sweep_spl_sur(File* file);
  ~Sweep_spl_sur() override;

  // The two curves and the frame, the ranges below 500, the pairs and the laws (from 202), then
  // the common part. From 500 the range is the common part's u range, which must be bounded
  // (else ABException 6).
  void read(AUXStreamIn& in) override;
  // Below 400 the exact record only; from 400 without direction2 below 21200.
  void write(AUXStreamOut& out) override;
  // "sweep_spl_sur" from 21200, "sweepsur" from 400, "exactsur" below.
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;

  AUXLogicalNormal normalMode1;
  std::unique_ptr<CurveDef> curve1;
  std::unique_ptr<CurveDef> curve2;
  AUXLogicalNormal normalMode2;
  OdGeVector3d direction1;
  OdGeVector3d direction2;
  OdGePoint3d origin;
  OdGeVector3d axisX;
  OdGeVector3d axisY;
  OdGeVector3d axisZ;
  double rangeStart = 0.0;
  double rangeEnd = 1.0;
  double pair1Low = 0.0;
  double pair1High = 1.0;
  double pair2Low = 0.0;
  double pair2High = 1.0;
  LawDef law1;
  LawDef law2;
  LawDef law3;
};

class Sweep_sur : public Spl_sur {
public:
  explicit Sweep_sur(File* file);
  ~Sweep_sur() override;

  void read(AUXStreamIn& in) override;
  // Below 21200 the exact record only.
  void write(AUXStreamOut& out) override;
  // "sweep_sur" from 21200, "exactsur" below.
  OdAnsiString subtypeName(OdInt32 version) const override;
  // 21201.
  OdInt32 defaultSubtypeNumber() const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;

  AUXLogicalNotOnXY onXY;
  OdInt32 integer1 = 0;
  std::unique_ptr<CurveDef> curve1;
  OdGeInterval range1;
  AUXLogicalIsPlanar isPlanar;
  OdGePoint3d planePoint;
  OdGeVector3d planeNormal;
  OdGePoint3d framePoint;
  OdGeVector3d frameAxis1;
  OdGeVector3d frameAxis2;
  OdGeVector3d frameAxis3;
  OdInt32 integer2 = 0;
  AUXLogicalHasZ noZ;
  std::unique_ptr<CurveDef> curve2;
  OdGeInterval range2;
  double value1 = 0.0;
  AUXLogicalHasScale hasScale;
  AUXLogicalHasRail noRail;
  std::unique_ptr<CurveDef> curve3;
  OdGeInterval range3;
  OdInt32 integer3 = 0;
  OdInt32 integer4 = 0;
  // value2 .. value7.
  double values[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  AUXLogicalPeriodic periodic;
  AUXLogicalYesXScaling xScaling;
  AUXLogicalYesYScaling yScaling;

private:
  void reset();
};

class Rot_spl_sur : public Spl_sur {
public:
  explicit Rot_spl_sur(File* file);
  ~Rot_spl_sur() override;

  // The profile and the axis, then the common part from 500, the ranges before.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "rot_spl_sur" from 21200, else "rotsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;
  // The profile revolved about the axis over the ranges (u along the profile, v the angle, [0,
  // 2π] where rangeV is open); a rangeU that mirrors the profile's range reverses the profile.
  // Without a profile or a spline for it, the record's approximation (false without one).
  bool copyApproximationTo(BS3_Surface& target) const override;
  // A new external surface (the caller owns it) over an adapter that evaluates the revolution
  // exactly; it refers to this surface, which must outlive it. Null without a profile that gives
  // a curve.
  OdGeSurface* makeGeSurface() const override;

  std::unique_ptr<CurveDef> profile;
  OdGePoint3d axisRoot;
  OdGeVector3d axisDirection;
};

class Sub_spl_sur : public Spl_sur {
public:
  explicit Sub_spl_sur(File* file);
  ~Sub_spl_sur() override;

  // The two ranges and the base surface; no common part.
  void read(AUXStreamIn& in) override;
  // ABException 6 without a base surface.
  void write(AUXStreamOut& out) override;
  // "sub_spl_sur" from 21200, else "subsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // A copy of the evaluated surface of a spline base surface; else (also for a base that leads
  // back to this surface) the record's approximation, false without one.
  bool copyApproximationTo(BS3_Surface& target) const override;

  std::unique_ptr<SurfaceDef> baseSurface;

private:
  mutable bool m_evaluating = false;
};

class Sum_spl_sur : public Spl_sur {
public:
  explicit Sum_spl_sur(File* file);
  ~Sum_spl_sur() override;

  // The two curves and the point, then the common part from 500, the ranges before.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "sum_spl_sur" from 21200, else "sumsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;
  // curve1(u) + curve2(v) − sumPoint: ruled along a straight curve, else the sum of the two
  // splines. For two straight curves or a curve without a spline, the record's approximation
  // (false without one).
  bool copyApproximationTo(BS3_Surface& target) const override;

  std::unique_ptr<CurveDef> curve1;
  std::unique_ptr<CurveDef> curve2;
  OdGePoint3d sumPoint;
};

// A profile swept along a straight line: a sum surface whose second curve is the line it makes
// itself, rooted at the sum point.
class Cyl_sur : public Sum_spl_sur {
public:
  explicit Cyl_sur(File* file);
  ~Cyl_sur() override;

  // The profile, the line's direction and root, then the common part.
  void read(AUXStreamIn& in) override;
  // Below 20800 the sum surface's record; ABException 6 without the profile or the line.
  void write(AUXStreamOut& out) override;
  // "cyl_spl_sur" from 21200, "cylsur" from 20800, "sumsur" below.
  OdAnsiString subtypeName(OdInt32 version) const override;
  // 21201.
  OdInt32 defaultSubtypeNumber() const override;
};

class Law_spl_sur : public Spl_sur {
public:
  explicit Law_spl_sur(File* file);
  ~Law_spl_sur() override;

  // Below 500 the four range bounds; the law, the counted auxiliary laws, the common part. A
  // negative count or one beyond the stream throws ABException 2.
  void read(AUXStreamIn& in) override;
  // Below 400 the exact record.
  void write(AUXStreamOut& out) override;
  // "lawsur" from 400, else "exactsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;

  LawDef law;
  std::vector<std::unique_ptr<LawDef>> auxiliaryLaws;
};

class Vbl_spl_sur : public Spl_sur {
public:
  explicit Vbl_spl_sur(File* file);
  ~Vbl_spl_sur() override;

  // The counted boundary geometries, a number and the fit tolerance; no common part. A negative
  // count or one beyond the stream throws ABException 2.
  void read(AUXStreamIn& in) override;
  // ABException 6 for a missing boundary.
  void write(AUXStreamOut& out) override;
  // "VBL_SURF" from 21200, else "vertexblendsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // No surface.
  bool copyApproximationTo(BS3_Surface& target) const override;

  std::vector<std::unique_ptr<BdyGeom>> boundaries;
  OdInt32 vblNumber = 0;
};

class Blend_spl_sur : public Spl_sur {
public:
  explicit Blend_spl_sur(File* file);
  ~Blend_spl_sur() override;

  // The supports, spine, offsets, radii and cross section, the ranges by version, the common
  // part from 500, the subtype flag from 21500 and three integers from 21200.
  void read(AUXStreamIn& in) override;
  // Writes to 400 and below complete the ranges first. ABException 6 without a support, the
  // spine or a radius the count calls for.
  void write(AUXStreamOut& out) override;

  std::unique_ptr<BlendSupport> support1;
  std::unique_ptr<BlendSupport> support2;
  std::unique_ptr<CurveDef> spine;
  double supportOffset1 = 0.0;
  double supportOffset2 = 0.0;
  Enum::RadiusCount radiusCount;
  std::unique_ptr<Var_Radius> radius1;
  std::unique_ptr<Var_Radius> radius2;
  // Named apart from Spl_sur::crossSection, which the rolling-ball blend overrides.
  Var_Cross_Section crossSectionRecord;
  OdGeInterval blendRangeU;
  OdInt32 closedU = 0;
  OdInt32 closedV = 0;
  OdGeInterval blendRangeV;
  OdInt32 blendInteger1 = 0;
  double blendValue1 = 0.0;
  double blendValue2 = 0.0;
  OdInt32 blendInteger2 = 0;
  OdInt32 blendInteger3 = 0;
  OdInt32 blendInteger4 = 0;
  OdInt32 blendInteger5 = 0;

  // RadiusCount values.
  enum : OdInt32 { kNoRadius = -1, kSingleRadius = 0, kTwoRadii = 1 };

private:
  // The ranges an old record cannot leave open, taken from each other and the spine.
  void completeRanges();
};

class Rb_Blend_spl_sur : public Blend_spl_sur {
public:
  explicit Rb_Blend_spl_sur(File* file) : Blend_spl_sur(file) {}
  // "rb_blend_spl_sur" from 21200, else "rbblnsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // The ball's arcs swept along the spine (an ellipse spine refined into 20 spans). Without a
  // spine, a spline for it, a contact point at the first knot or a swept surface, the record's
  // approximation (false without one).
  bool copyApproximationTo(BS3_Surface& target) const override;
  // The shorter arc between the two contact points of the ball at t, in at least spanCount
  // segments; null without a contact point.
  std::unique_ptr<ABc_NURBSCurve> crossSection(const ABc_NURBSCurve& path, double t) const override;
  // Raises spanCount to the segments the widest arc at a distinct knot of the path needs, up to
  // the first knot without a contact point. Never lowers it.
  void updateSpanCount(const ABc_NURBSCurve& path) const;

  // Not stored; only grows.
  mutable OdInt32 spanCount = 0;
};

class Tube_spl_sur : public Spl_sur {
public:
  explicit Tube_spl_sur(File* file);
  ~Tube_spl_sur() override;

  // The common part, the radius and the spine.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "tubesur" at every version.
  OdAnsiString subtypeName(OdInt32 version) const override;
  // Deletes the curves the subtype owns.
  virtual void clearCurves();

  double radius = 0.0;
  std::unique_ptr<CurveDef> spine;
};

class Pipe_spl_sur : public Tube_spl_sur {
public:
  explicit Pipe_spl_sur(File* file);
  ~Pipe_spl_sur() override;

  // The radius, spine, reference curve and range, then the common part from 500; before, the
  // ranges come from the stored range and the spine.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "pipe_spl_sur" from 21200, else "pipesur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;
  void clearCurves() override;
  // Circles of |radius| about the spine, turned by the reference curve, swept along the spine.
  // Without either curve's NURBS form or a swept surface, the record's approximation (false
  // without one).
  bool copyApproximationTo(BS3_Surface& target) const override;
  // The circle about the path at t in the plane of its tangent (turned back for a negative
  // radius), starting towards the reference curve, over pipeRange (−π to π where open).
  std::unique_ptr<ABc_NURBSCurve> crossSection(const ABc_NURBSCurve& path, double t) const override;

  std::unique_ptr<CurveDef> referenceCurve;
  OdGeInterval pipeRange;
};

} // namespace ACIS
