#pragma once
// The intersection-curve subtypes: how an intersection curve was made (an exact spline, two
// surfaces, an offset, a law, a subset, a blend boundary, a parameter line, a silhouette, a
// projection). Each record is the common part of Int_cur followed by the subtype's own fields,
// which are kept and written back; the curve itself is always the approximating B-spline.

#include "modeler/acis/geom/Int_cur.h"
#include "modeler/acis/geom/LawDef.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include <memory>
#include <vector>

class OdGeNurbCurve3d;

namespace ACIS {

class CurveDef;

class Exact_int_cur : public Int_cur {
public:
  explicit Exact_int_cur(File* file);
  // A full curve whose approximation is a copy of the NURBS curve, over its range.
  Exact_int_cur(File* file, const OdGeNurbCurve3d& curve);

  // Both extend types are "UNEXTENDED" unless the record (from 21500) says otherwise; the exact
  // range from 201.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "exact_int_cur" above 21199, else "exactcur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  OdGeInterval exactRange;
  Enum::IntCurveExtendType extendType1;
  Enum::IntCurveExtendType extendType2;
};

class Int_int_cur : public Int_cur {
public:
  explicit Int_int_cur(File* file) : Int_cur(file) {}
  // "int_int_cur" above 21199, else "surfintcur". No fields of its own.
  OdAnsiString subtypeName(OdInt32 version) const override;
};

class Offset_int_cur : public Int_cur {
public:
  explicit Offset_int_cur(File* file);
  ~Offset_int_cur() override;

  // The curve definition, two offsets and a vector, then from 202 the two laws, before it two
  // doubles.
  void read(AUXStreamIn& in) override;
  // ABException 6 without a curve definition.
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  std::unique_ptr<CurveDef> curve;
  double offsetValue1 = 0.0;
  double offsetValue2 = 0.0;
  OdGeVector3d offsetVector;
  double legacyValue1 = 0.0;
  double legacyValue2 = 0.0;
  LawDef offsetLaw1;
  LawDef offsetLaw2;
};

class Law_int_cur : public Int_cur {
public:
  explicit Law_int_cur(File* file);
  ~Law_int_cur() override;

  // The parameter range (from the common part from 500, stored before), the law and the
  // counted sub-laws. A count below 0 or of 2^30 or more throws std::bad_alloc.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  double startParam = 0.0;
  double endParam = 0.0;
  LawDef law;
  std::vector<std::unique_ptr<LawDef>> subLaws;
};

class Subset_int_cur : public Int_cur {
public:
  explicit Subset_int_cur(File* file);
  ~Subset_int_cur() override;

  void read(AUXStreamIn& in) override;
  // ABException 6 without a curve definition.
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  Enum::CurveExtensionType extensionType;
  std::unique_ptr<CurveDef> curve;
};

class Blend_int_cur : public Int_cur {
public:
  explicit Blend_int_cur(File* file) : Int_cur(file) {}

  // The side word from 105.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  AUXLogicalSurf surfaceSide;
};

class Par_int_cur : public Int_cur {
public:
  explicit Par_int_cur(File* file);

  // The side word from 105 ("surf1" before), the flag from 21700 ("F" before).
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  AUXLogicalSurf surfaceSide;
  AUXLogicalTF parFlag;
};

class Off_int_cur : public Int_cur {
public:
  explicit Off_int_cur(File* file) : Int_cur(file) {}

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  double offsetValue1 = 0.0;
  double offsetValue2 = 0.0;
};

class Persp_silh_int_cur : public Int_cur {
public:
  explicit Persp_silh_int_cur(File* file) : Int_cur(file) {}

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  OdGePoint3d viewPoint;
};

class Off_surf_int_cur : public Int_cur {
public:
  explicit Off_surf_int_cur(File* file);
  ~Off_surf_int_cur() override;

  void read(AUXStreamIn& in) override;
  // ABException 6 without a curve definition.
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  OdGeInterval range1;
  OdGeInterval range2;
  std::unique_ptr<CurveDef> curve;
  OdGeInterval range3;
  double value1 = 0.0;
  double value2 = 0.0;
  double value3 = 1.0;
};

// A silhouette curve; no fields of its own and never written itself.
class Silh_int_cur : public Int_cur {
public:
  explicit Silh_int_cur(File* file) : Int_cur(file) {}
};

class Para_silh_int_cur : public Silh_int_cur {
public:
  explicit Para_silh_int_cur(File* file) : Silh_int_cur(file) {}

  // The common part, the view vector and a value.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "para_silh_int_cur" from 21200, else "parasil".
  OdAnsiString subtypeName(OdInt32 version) const override;

  OdGeVector3d silhouetteVector;
  double silhouetteValue = 0.0;
};

class Surf_int_cur : public Int_cur {
public:
  explicit Surf_int_cur(File* file) : Int_cur(file) {}

  // The side word from 105, as the blend curve's.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "surf_int_cur" from 21200, else "surfcur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  AUXLogicalSurf surfaceSide;
};

class Spring_int_cur : public Int_cur {
public:
  explicit Spring_int_cur(File* file);

  // From 21200 the edge word; before, "left" or "right" ("middle" is written as "left").
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  // "spring_int_cur" from 21200, else "blndsprngcur".
  OdAnsiString subtypeName(OdInt32 version) const override;

  // LeftRightEdge values.
  enum : OdInt32 { kLeft = 0, kMiddle = 1, kRight = 2 };
  Enum::LeftRightEdge edgeSide;
};

class Proj_int_cur : public Int_cur {
public:
  explicit Proj_int_cur(File* file);
  ~Proj_int_cur() override;

  // The curve definition, below 21200 an interval (skipped), then the side word.
  void read(AUXStreamIn& in) override;
  // Below 21200 the interval is the curve definition's when bounded, else the common range.
  // ABException 6 without a curve definition.
  void write(AUXStreamOut& out) override;
  OdAnsiString subtypeName(OdInt32 version) const override;

  std::unique_ptr<CurveDef> curve;
  AUXLogicalSurf surfaceSide;
};

} // namespace ACIS
