#pragma once
// Parameter-space curve subtypes that a pcurve definition holds: a 2D B-spline in the parameter
// space of a surface. The explicit curve stores the spline and the surface; the law curve adds a
// law and its range; the implicit curve takes both from one side of an intersection curve.

#include "modeler/acis/curves/IntcurveDef.h"
#include "modeler/acis/geom/BsplineRecords.h"
#include "modeler/acis/geom/LawDef.h"
#include "modeler/acis/subtypes/Subtype.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeInterval.h"

#include <memory>

class OdGeNurbCurve2d;

namespace ACIS {

class SurfaceDef;

class Par_cur : public SUBTYPE_OBJECT {
public:
  explicit Par_cur(File* file);

  // No record of its own: ABException 3.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "par_cur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  // The 2D B-spline, owned by the subtype; null when there is none.
  virtual const OdGeNurbCurve2d* parameterCurve() const;
  // The surface the curve lies on, owned by the subtype; null when there is none.
  virtual const SurfaceDef* surface() const;
};

class Exp_par_cur : public Par_cur {
public:
  explicit Exp_par_cur(File* file);
  ~Exp_par_cur() override;

  // The spline, the value and the named surface (ABException 6 for an unknown name).
  void read(AUXStreamIn& in) override;
  // ABException 6 without a surface.
  void write(AUXStreamOut& out) override;
  // "exp_par_cur" from 21200, else "exppc".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // The stored spline; null while it is empty.
  const OdGeNurbCurve2d* parameterCurve() const override;
  const SurfaceDef* surface() const override;
  // Deletes the surface held and takes the given one.
  void setSurface(std::unique_ptr<SurfaceDef> surface);
  void setValue(double value) { this->value = value; }

  BS2_Curve curve;
  double value = 0.0;

private:
  std::unique_ptr<SurfaceDef> m_surface;
};

class Law_par_cur : public Exp_par_cur {
public:
  explicit Law_par_cur(File* file);
  ~Law_par_cur() override;

  // The explicit record, the law and the two bounds of its range.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "law_par_cur" from 21200, else "lawpc".
  OdAnsiString subtypeName(OdInt32 version) const override;

  LawDef law;
  OdGeInterval lawRange;
};

class Imp_par_cur : public Par_cur {
public:
  explicit Imp_par_cur(File* file);
  ~Imp_par_cur() override;

  // The intersection-curve record and the side.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "imp_par_cur" from 21200, else "imppc".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // The intersection curve's first (surf1) or second (surf2) parameter-space curve and surface;
  // null when it holds no intersection curve.
  const OdGeNurbCurve2d* parameterCurve() const override;
  const SurfaceDef* surface() const override;

  IntcurveDef intcurve;
  // True: "surf1".
  AUXLogicalSurf surfaceSide;
};

} // namespace ACIS
