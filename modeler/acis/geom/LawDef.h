#pragma once
// Laws of solid-model data: an expression held as text (stored and written back unchanged, not
// evaluated) with the data objects it refers to: a transformation ("TRANS"), a curve ("EDGE") or
// a surface ("SURF").

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"
#include "modeler/acis/values/AUXLogical.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdAnsiString.h"

#include <memory>
#include <vector>

namespace ACIS {

class AUXStreamIn;
class AUXStreamOut;
class CurveDef;
class SurfaceDef;

class Law_Data : public BASE_OBJECT, public NamedObjectFactory<Law_Data, OdAnsiString> {
public:
  explicit Law_Data(File* file) : BASE_OBJECT(file) {}
  virtual void read(AUXStreamIn& in) = 0;
  virtual void write(AUXStreamOut& out) = 0;
};

class Transform_Law_Data : public Law_Data {
public:
  explicit Transform_Law_Data(File* file) : Law_Data(file) {}
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString factoryName(OdInt32 version) const override;

  OdGeMatrix3d lawTransform;
  double lawScale = 1.0;
  AUXLogicalRotate lawRotate;
  AUXLogicalReflect lawReflect;
  AUXLogicalShear lawShear;
};

class Curve_law_data : public Law_Data {
public:
  explicit Curve_law_data(File* file);
  ~Curve_law_data() override;
  // The named curve definition, then the two values.
  void read(AUXStreamIn& in) override;
  // ABException 6 without a curve.
  void write(AUXStreamOut& out) override;
  OdAnsiString factoryName(OdInt32 version) const override;

  std::unique_ptr<CurveDef> lawCurve;
  double lawCurveValue1 = 0.0;
  double lawCurveValue2 = 0.0;
};

class Surface_law_data : public Law_Data {
public:
  explicit Surface_law_data(File* file);
  ~Surface_law_data() override;
  // The named surface definition, then the u and v ranges.
  void read(AUXStreamIn& in) override;
  // ABException 6 without a surface.
  void write(AUXStreamOut& out) override;
  OdAnsiString factoryName(OdInt32 version) const override;

  std::unique_ptr<SurfaceDef> lawSurface;
  OdGeInterval lawRangeU{1e-12};
  OdGeInterval lawRangeV{1e-12};
};

class LawDef : public BASE_OBJECT {
public:
  explicit LawDef(File* file) : BASE_OBJECT(file) {}
  ~LawDef() override;

  // The counted expression; unless it is "null_law" (any case), the data count (a negative or
  // oversized one throws ABException 2) and each datum by its kind name.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out);

  const OdAnsiString& expression() const { return m_expression; }
  // "null_law" in any case.
  bool isNull() const;
  // "%lg" through the engine's formatter, every ',' made '.'.
  void setConstant(double value);
  // "VEC(%lg;%lg;%lg)", every ',' made '.' and then every ';' made ','.
  void setVector(double x, double y, double z);
  void setExpression(const OdAnsiString& text) { m_expression = text; }
  void setNull() { m_expression = "null_law"; }

  OdInt32 dataCount() const { return static_cast<OdInt32>(m_data.size()); }
  Law_Data* dataAt(OdInt32 index) const;
  // Takes ownership.
  void appendData(Law_Data* data);
  void clearData();

private:
  OdAnsiString m_expression = "null_law";
  std::vector<std::unique_ptr<Law_Data>> m_data;
};

// A new law of the file that has read itself; the caller owns it.
LawDef* readLaw(File* file, AUXStreamIn& in);
void writeLaw(LawDef& law, AUXStreamOut& out);
// A new datum by its kind name, matched exactly ("TRANS", "EDGE", "SURF"), that has read itself;
// any other name throws ABException 6.
Law_Data* readLawData(File* file, AUXStreamIn& in);

} // namespace ACIS
