#pragma once
// The base of the spline-surface subtypes that a spline definition holds: an engine surface of
// the subtype's own or the B-spline surface that approximates it. In this form no subtype record
// is modelled (their blocks are kept as SubUnknown), so there is neither; the subtype classes
// complete it.

#include "modeler/acis/subtypes/Subtype.h"

class OdGeNurbSurface;
class OdGeSurface;

namespace ACIS {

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
};

} // namespace ACIS
