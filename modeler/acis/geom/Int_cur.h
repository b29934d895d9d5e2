#pragma once
// The base of the intersection-curve subtypes that an intcurve definition holds. Every subtype
// record starts with the common part read and written here: the record number, how much of the
// approximating B-spline the record carries ("full", "summary" or none), the two supporting
// surfaces with the curve's parameter-space curves on them, a secondary range, the discontinuity
// record and a trailing number. When the record kept only a summary, the approximating curve is
// built on demand from a parameter-space curve on its surface.

#include "modeler/acis/geom/BsplineRecords.h"
#include "modeler/acis/geom/Discontinuity_info.h"
#include "modeler/acis/subtypes/Subtype.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGeInterval.h"

#include <memory>

class OdGeCurve3d;
class OdGeNurbCurve2d;
class OdGeNurbCurve3d;
class OdGePoint3d;

namespace ACIS {

class SurfaceDef;

class Int_cur : public SUBTYPE_OBJECT {
public:
  explicit Int_cur(File* file);
  ~Int_cur() override;

  // The common part of the record; the subtype's own fields follow it.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "int_cur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  // The record number: defaultValue, read from version 21500; written from 21500.
  void readNumber(AUXStreamIn& in, OdInt32 defaultValue);
  void writeNumber(AUXStreamOut& out) const;

  // A new empty owned approximating curve, stored through `out`. A null `out` throws
  // ABException 6.
  void newApproximation(BS3_Curve** out);
  // A null curve throws ABException 6.
  void setApproximation(BS3_Curve* curve, bool owns);
  // No approximating curve (the old one deleted if owned).
  void clearApproximation();
  // Deletes the old definition if owned.
  void setSurface1(SurfaceDef* surface, bool owns);
  void setSurface2(SurfaceDef* surface, bool owns);

  // The approximating curve, built from a parameter-space curve first at level "summary"; null
  // when that fails or the curve is "nullbs".
  const BS3_Curve* approximation() const;
  // Its NURBS curve, or null.
  virtual const OdGeNurbCurve3d* approximatingCurve() const;
  // Last minus first knot of the approximating curve; 0 without one.
  double approximationParamLength() const;
  // From the approximating curve; false and 0 without one.
  virtual bool isPeriodic() const;
  virtual double period() const;
  // The parameter of a point on the approximating curve; ABException 6 without one.
  virtual double paramOf(const OdGePoint3d& point) const;
  // Whether the approximating curve closes within 1e-6; ABException 6 without one.
  bool isClosed() const;
  // A new copy of the curve that follows a parameter-space curve on its surface (the caller owns
  // it), made when no approximating curve could be built; null otherwise.
  virtual OdGeCurve3d* curveOnSurface() const;
  // The first (1) or second (2) parameter-space curve, owned by the subtype; null when absent.
  virtual const OdGeNurbCurve2d* parameterCurve(OdInt32 which) const;

  // At level "summary" with a "nullbs" approximating curve: the curve of a parameter-space curve
  // on the NURBS form of its surface, as an iso-parameter curve of that surface or as a curve
  // that follows it. True when there is a curve already or one was made. A trim that yields no
  // piece throws ABException 7.
  bool buildCurveFromPCurve() const;
  // The parameter-space curves and surface definitions themselves (not copies).
  void supportData(BS2_Curve*& pcurve1, SurfaceDef*& surface1, BS2_Curve*& pcurve2,
                   SurfaceDef*& surface2);
  // Level "none" with the range and closure.
  void setRangeAndClosure(const OdGeInterval& range, const Enum::Bs_BigForm& closure);

  const Enum::Save_Approx_Level& approxLevel() const { return m_approxLevel; }
  OdInt32 recordSubtypeNumber() const { return m_recordSubtypeNumber; }
  void setRecordSubtypeNumber(OdInt32 number) { m_recordSubtypeNumber = number; }
  double fitTolerance() const { return m_fitTolerance; }
  void setFitTolerance(double tolerance) { m_fitTolerance = tolerance; }
  const OdGeInterval& range() const { return m_range; }
  const Enum::Bs_BigForm& closure() const { return m_closure; }
  Summary_BS3_Curve& summary() { return m_summary; }
  const SurfaceDef* surface1() const { return m_surface1; }
  const SurfaceDef* surface2() const { return m_surface2; }
  BS2_Curve pcurve1;
  BS2_Curve pcurve2;
  OdGeInterval secondaryRange;
  Discontinuity_info discontinuity;
  OdInt32 trailingNumber = 0;

protected:
  void setApproxLevel(OdInt32 level) { m_approxLevel.setValue(level); }

private:
  void releaseApproximation();
  // The two constructions of buildCurveFromPCurve.
  bool isoParameterCurve(const OdGeNurbCurve2d& pcurve, const OdGeNurbSurface& surface) const;
  bool curveOnSurfaceConstruction(const OdGeNurbCurve2d& pcurve, const SurfaceDef& surface) const;

  Enum::Save_Approx_Level m_approxLevel;
  OdInt32 m_recordSubtypeNumber = 21500;
  mutable std::unique_ptr<OdGeCurve3d> m_curveOnSurface;
  BS3_Curve* m_approximation = nullptr;
  bool m_ownsApproximation = true;
  Summary_BS3_Curve m_summary;
  double m_fitTolerance = 0.0;
  OdGeInterval m_range;
  Enum::Bs_BigForm m_closure;
  SurfaceDef* m_surface1 = nullptr;
  bool m_ownsSurface1 = true;
  SurfaceDef* m_surface2 = nullptr;
  bool m_ownsSurface2 = true;
};

} // namespace ACIS
