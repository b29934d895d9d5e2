#pragma once
// The base of the spline-surface subtypes that a spline definition holds. Every subtype record
// starts with the common part read and written here: how much of the approximating B-spline
// surface the record carries ("full", "summary" or none), its fit tolerance, the parameter
// ranges, closures and singularities and the discontinuity records. The rest of the engine sees
// the subtype as the NURBS surface of its approximation (evaluatedSurface).

#include "modeler/acis/geom/BsplineRecords.h"
#include "modeler/acis/geom/Discontinuity_info.h"
#include "modeler/acis/subtypes/Subtype.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGeInterval.h"

#include <memory>

class OdGeNurbSurface;
class OdGeSurface;

namespace ACIS {

class ABc_NURBSCurve;
class ABc_NURBSSurface;

class Spl_sur : public SUBTYPE_OBJECT {
public:
  explicit Spl_sur(File* file);
  ~Spl_sur() override;

  // The common part of the record: the level word (from version 500; "full" before), then the
  // approximation and fit tolerance, the summary, or the two ranges, with the closure and
  // singularity words, then (from 300) the two discontinuity records. Writing a level other
  // than "full" below version 500 throws ABException 6.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "spl_sur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // The record's subtype number: the default below version 21200, read from 21200, written
  // above 21199.
  void initBelow21200() override;
  void readCommon(AUXStreamIn& in) override;
  void writeCommon(AUXStreamOut& out) override;
  // 20900 in the base.
  virtual OdInt32 defaultSubtypeNumber() const;

  // A new empty owned approximation, stored through `out`; level "full". A null `out` throws
  // ABException 6.
  void newApproximation(BS3_Surface** out);
  // Level "full". A null surface throws ABException 6.
  void setApproximation(BS3_Surface* surface, bool owns);
  const BS3_Surface* approximation() const { return m_approximation; }

  const OdGeInterval& rangeU() const { return m_rangeU; }
  const OdGeInterval& rangeV() const { return m_rangeV; }
  void setRangeU(const OdGeInterval& range) { m_rangeU = range; }
  void setRangeV(const OdGeInterval& range) { m_rangeV = range; }

  // A new engine surface that stands for the whole subtype (the caller owns it), or null.
  virtual OdGeSurface* makeGeSurface() const;
  // The subtype's surface into `target`: in the base a copy of the approximation with its four
  // words; false without one.
  virtual bool copyApproximationTo(BS3_Surface& target) const;
  // The surface that stands for the subtype, made once by copyApproximationTo and kept until the
  // next reset; at level "summary" its knots are moved onto the summary's ranges when these are
  // the same ranges shifted by whole periods. Null when the subtype gives no surface (a later
  // call tries again).
  virtual const OdGeNurbSurface* evaluatedSurface();
  // Replaces the approximation by a copy of the evaluated surface; level "full". False without
  // an evaluated surface.
  virtual bool makeApproximationFull();
  bool hasApproximationData() const { return m_approxLevel.value() != kNone; }
  // Back to the state after construction (no approximation, level "none", empty summary and
  // discontinuities, unbounded ranges, default subtype number).
  void resetApproximation();
  // The base record, then from version 201 the u and v knot ranges of the evaluated surface
  // (ABException 6 when there is none).
  void writeWithApproximationRanges(AUXStreamOut& out);
  // The summary's ranges at level "summary"; unbounded otherwise.
  void summaryRanges(OdGeInterval& u, OdGeInterval& v) const;

  const Enum::Save_Approx_Level& approxLevel() const { return m_approxLevel; }
  double fitTolerance() const { return m_fitTolerance; }
  void setFitTolerance(double tolerance) { m_fitTolerance = tolerance; }
  const Summary_BS3_Surface& summary() const { return m_summary; }
  Enum::Bs_BigForm closureU, closureV;
  Enum::Bs_BigSing singularityU, singularityV;
  Discontinuity_info discontinuityU;
  Discontinuity_info discontinuityV;
  OdInt32 recordSubtypeNumber() const { return m_recordSubtypeNumber; }
  void setRecordSubtypeNumber(OdInt32 number) { m_recordSubtypeNumber = number; }

  // The section curve of a swept subtype at parameter t of its path; null when the subtype has
  // none there (always, in the base).
  virtual std::unique_ptr<ABc_NURBSCurve> crossSection(const ABc_NURBSCurve& path, double t) const;
  // A surface swept along the path through the subtype's sections at the ends of the path's
  // Bezier pieces (u across the sections, v along the path); inner rows project the sections
  // along the path's control polygon onto bisecting planes and blend them. Null when a section
  // is missing or differs from the first in its count or knots, or the polygon degenerates.
  std::unique_ptr<ABc_NURBSSurface> sweptSurfaceFromSections(const ABc_NURBSCurve& path) const;

  // Save_Approx_Level values.
  enum Level : OdInt32 { kFull = 0, kSummary = 1, kNone = 2, kHistorical = 3, kOptimal = 4 };

private:
  void releaseApproximation();
  // The words and ranges taken from the approximation after a full read.
  void deriveFromApproximation();

  std::unique_ptr<BS3_Surface> m_evaluatedCache;
  Enum::Save_Approx_Level m_approxLevel;
  double m_fitTolerance = 0.0;
  BS3_Surface* m_approximation = nullptr;
  bool m_ownsApproximation = true;
  Summary_BS3_Surface m_summary;
  OdGeInterval m_rangeU;
  OdGeInterval m_rangeV;
  OdInt32 m_recordSubtypeNumber = 20900;
};

} // namespace ACIS
