#pragma once
// The base of the spline-surface subtypes that a spline definition holds: an engine surface of
// the subtype's own or the B-spline surface that approximates it. In this form no subtype record
// is modelled (their blocks are kept as SubUnknown), so there is neither; the subtype classes
// complete it.

#include "modeler/acis/subtypes/Subtype.h"

#include <memory>

class OdGeNurbSurface;
class OdGeSurface;

namespace ACIS {

class ABc_NURBSCurve;
class ABc_NURBSSurface;

class Spl_sur : public SUBTYPE_OBJECT {
public:
  explicit Spl_sur(File* file);

  // No record of its own in this form: ABException 3.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "spl_sur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  // A new engine surface that stands for the whole subtype (the caller owns it), or null.
  virtual OdGeSurface* makeGeSurface() const;
  // The B-spline surface, owned by the subtype; null when there is none.
  virtual const OdGeNurbSurface* evaluatedSurface();

  // The section curve of a swept subtype at parameter t of its path; null when the subtype has
  // none there (always, in the base).
  virtual std::unique_ptr<ABc_NURBSCurve> crossSection(const ABc_NURBSCurve& path, double t) const;
  // A surface swept along the path through the subtype's sections at the ends of the path's
  // Bezier pieces (u across the sections, v along the path); inner rows project the sections
  // along the path's control polygon onto bisecting planes and blend them. Null when a section
  // is missing or differs from the first in its count or knots, or the polygon degenerates.
  std::unique_ptr<ABc_NURBSSurface> sweptSurfaceFromSections(const ABc_NURBSCurve& path) const;
};

} // namespace ACIS
