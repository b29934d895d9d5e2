#pragma once
// Spline surfaces recorded by the curves they were built from: a net of two crossing curve
// families, a closed loft along a guide, a loft through sections in two directions and a skin
// through section curves. Their geometry is the stored approximation; what matters here is that
// every defining field is read and written back for its version. The section-curve objects they
// share own a list of section records.

#include "modeler/acis/geom/BsplineRecords.h"
#include "modeler/acis/geom/LawDef.h"
#include "modeler/acis/geom/Spl_sur.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeVector3d.h"

#include <memory>
#include <utility>
#include <vector>

namespace ACIS {

class CurveDef;
class File;
class PCurveDef;
class SurfaceDef;

// One section of a section curve.
struct NetSkinSection {
  // Back to the defaults; the curve and surface are deleted.
  void reset();
  // Reading restores the defaults first and ends with a null surface when none was read. Counts
  // out of range throw ABException 2, unknown definition names ABException 6.
  void read(File* file, AUXStreamIn& in);
  // Form 213 is written as 212 for 21200 <= V < 21500; a missing surface as the null surface.
  // ABException 6 without the curve.
  void write(AUXStreamOut& out) const;

  std::unique_ptr<CurveDef> curve;
  OdInt32 sectionCode = 1;
  std::unique_ptr<SurfaceDef> surface;
  BS2_Curve pcurve;
  AUXLogicalTF sectionFlag;
  OdInt32 formCode = 213;
  OdInt32 rowCount = 0;
  OdInt32 columnCount = 0;
  // 2 × (columnCount + 2) × rowCount values.
  std::vector<double> gridValues;
  double plainValues[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  OdInt32 hasSurface = 0;
};

// The sections, curve and splines a net, loft or skin keeps per defining curve.
class NetSkinBaseCurve {
public:
  NetSkinBaseCurve() = default;
  virtual ~NetSkinBaseCurve();
  NetSkinBaseCurve(NetSkinBaseCurve&&) noexcept = default;
  NetSkinBaseCurve& operator=(NetSkinBaseCurve&&) noexcept = default;

  // From 21200 the counted sections, the curve, the counted splines and (from 21500) the mode;
  // below, one section and nothing else. Reading clears first and gives a null curve when none
  // was read.
  virtual void read(File* file, AUXStreamIn& in);
  // Below 21200 only the first section (ABException 6 without one: that record always holds
  // one); a missing curve is written as the null curve.
  virtual void write(File* file, AUXStreamOut& out) const;
  // Deletes every section, spline, the surface and the curve; mode -1.
  void clear();

  std::vector<std::unique_ptr<NetSkinSection>> sections;
  std::unique_ptr<CurveDef> curve;
  OdInt32 mode = -1;
  std::vector<std::unique_ptr<BS3_Curve>> splines;
  std::unique_ptr<SurfaceDef> surface;
};

class NetSplineCurveU : public NetSkinBaseCurve {
public:
  // The parameter, then the base record.
  void read(File* file, AUXStreamIn& in) override;
  void write(File* file, AUXStreamOut& out) const override;

  double parameter = 0.0;
};

class NetSplineCurveV : public NetSplineCurveU {
public:
  // As the U curve, then for 20800 <= V < 21200 the surface (else a null surface is given).
  void read(File* file, AUXStreamIn& in) override;
  // A missing surface is written as the null surface.
  void write(File* file, AUXStreamOut& out) const override;
};

class SkinSurCurve : public NetSkinBaseCurve {
public:
  // Four values and the parameter, the base record, the vector, the surface below 21200, a value,
  // the law from 400 and the pcurve definition from 600; what a version lacks reads as a null
  // surface, a default law and a null pcurve definition.
  void read(File* file, AUXStreamIn& in) override;
  // A missing surface is written as the null surface; ABException 6 for a missing law or pcurve
  // definition the version calls for.
  void write(File* file, AUXStreamOut& out) const override;

  double parameter = 0.0;
  double value1 = 0.0;
  double value2 = 0.0;
  double value3 = 0.0;
  double value4 = 0.0;
  OdGeVector3d vector;
  double value5 = 0.0;
  std::unique_ptr<LawDef> law;
  std::unique_ptr<PCurveDef> pcurveDef;
};

class Net_spl_sur : public Spl_sur {
public:
  explicit Net_spl_sur(File* file);
  ~Net_spl_sur() override;

  // The V curves, the U curves, the crossings; from 21200 the end values, grid mode and crossing
  // vectors (below: -1.0, 1 and zero vectors); from 700 the four laws (below: null laws); the
  // common part. Counts and their products beyond the stream throw ABException 2.
  void read(AUXStreamIn& in) override;
  // ABException 6 when the arrays do not match the curve counts.
  void write(AUXStreamOut& out) override;
  // "net_spl_sur" from 21200, else "netsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;

  std::vector<NetSplineCurveV> curvesV;
  std::vector<NetSplineCurveU> curvesU;
  // The pair of U curve k and V curve j at k × nV + j.
  std::vector<std::pair<double, double>> crossings;
  std::vector<double> vEndValues;
  OdInt32 gridMode = 1;
  std::vector<OdGeVector3d> crossingVectors;
  // Owned laws, made for the file by the constructor.
  std::unique_ptr<LawDef> laws[4];
};

class Cl_loft_spl_sur : public Spl_sur {
public:
  explicit Cl_loft_spl_sur(File* file);
  ~Cl_loft_spl_sur() override;

  // The common part, a flag from 21500, the guide, the counted sections with their parameters,
  // two flags, from 21500 a count and two flags, the path (kind 1 a spline, 0 a vector, any
  // other ABException 6) and the range.
  void read(AUXStreamIn& in) override;
  // Below 21200 the exact record; a path kind other than 0 or 1 throws ABException 6.
  void write(AUXStreamOut& out) override;
  // "cl_loft_spl_sur" from 21200, else "exactsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // 21201.
  OdInt32 defaultSubtypeNumber() const override;

  NetSkinBaseCurve guide;
  std::vector<NetSkinBaseCurve> sections;
  std::vector<double> sectionParams;
  AUXLogicalTF flag1;
  AUXLogicalTF flag2;
  // 1: spline path, 0: vector path.
  OdInt32 pathKind = 0;
  OdGeInterval loftRange;
  BS3_Curve pathSpline;
  OdGeVector3d pathVector;
  AUXLogicalTF flag3;
  OdInt32 count2 = 0;
  AUXLogicalTF flag4;
  AUXLogicalTF flag5;
};

class Loft_spl_sur : public Spl_sur {
public:
  explicit Loft_spl_sur(File* file);
  ~Loft_spl_sur() override;

  // The counted U and V sections with their parameters, the two ranges, four flags, the mode,
  // from 21600 one more integer, then the common part.
  void read(AUXStreamIn& in) override;
  // Below 21200 the exact record; ABException 6 when a parameter array and its sections differ
  // in length.
  void write(AUXStreamOut& out) override;
  // "loft_spl_sur" from 21200, else "exactsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  // 21201.
  OdInt32 defaultSubtypeNumber() const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;

  std::vector<double> paramsU;
  std::vector<double> paramsV;
  std::vector<NetSkinBaseCurve> sectionsU;
  std::vector<NetSkinBaseCurve> sectionsV;
  OdInt32 loftMode = 0;
  OdGeInterval loftRangeU;
  OdGeInterval loftRangeV;
  AUXLogicalTF flag1;
  AUXLogicalTF flag2;
  AUXLogicalTF flag3;
  AUXLogicalTF flag4;
  OdInt32 extra = 0;
};

class Skin_spl_sur : public Spl_sur {
public:
  explicit Skin_spl_sur(File* file);
  ~Skin_spl_sur() override;

  // From 202 the three words, the counted curves, from 400 the counted path curves, then the
  // common part.
  void read(AUXStreamIn& in) override;
  // ABException 6 for a missing path curve.
  void write(AUXStreamOut& out) override;
  // "skin_spl_sur" from 21200, else "skinsur".
  OdAnsiString subtypeName(OdInt32 version) const override;
  void readExtra(AUXStreamIn& in) override;
  void writeExtra(AUXStreamOut& out) override;

  AUXLogicalSkin2p1Surface skinFlag;
  AUXLogicalArcLengthParameter parameterization;
  AUXLogicalPerpendicularOption option;
  std::vector<SkinSurCurve> curves;
  std::vector<std::unique_ptr<CurveDef>> pathCurves;
};

} // namespace ACIS
