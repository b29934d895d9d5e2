#pragma once
// Curve definitions: the geometry that a curve record carries, or that another record writes
// inline as its name followed by its fields. Created by name from the curve-definition table.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"

#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint3d.h"

class OdGeCurve3d;
class OdGeNurbCurve3d;

#include <memory>

namespace ACIS {

class CurveDef : public BASE_OBJECT, public NamedObjectFactory<CurveDef, AUXEntityName> {
public:
  // The interval unbounded (tolerance 1e-12).
  explicit CurveDef(File* file);

  // The base reads and writes the interval, from version 106.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out);
  // The points at startParam and endParam.
  virtual OdGePoint3d startPoint() const;
  virtual OdGePoint3d endPoint() const;
  virtual OdGePoint3d evalPoint(double param) const = 0;
  virtual double startParam() const = 0;
  virtual double endParam() const = 0;
  virtual bool isPeriodic() const = 0;
  virtual double period() const = 0;
  virtual double paramOf(const OdGePoint3d& point) const = 0;
  // The curve over the interval into the caller's curve; false when the kind cannot.
  virtual bool toNurbs(OdGeNurbCurve3d& curve, const OdGeInterval& interval) const = 0;
  // The NURBS form of the whole curve, kept by the definition; null when there is none.
  virtual const OdGeNurbCurve3d* nurbsCurve() const = 0;
  // A new engine curve over the interval (the caller owns it), or null.
  virtual OdGeCurve3d* createGeCurve(const OdGeInterval& interval) const = 0;
  virtual void setInterval(const OdGeInterval& interval);
  virtual const OdGeInterval& interval() const;

protected:
  OdGeInterval m_interval;
};

using CurveDefTable = NamedObjectFactory<CurveDef, AUXEntityName>;

// "ellipse", "intcurve", "straight", "degenerate_curve", "null_curve"; ended by an empty entry.
const CurveDefTable::Entry* acisCurveDefinitions();
// A new empty definition of the name (without regard to case), owned by the caller; null for a
// name outside the table. Allocation failure throws ABException 1.
CurveDef* acisCreateCurveDef(File* file, const char* name);
// An identifier naming the definition, then its fields: a new definition the caller owns. A name
// outside the table throws ABException 6.
CurveDef* readCurveDef(File* file, AUXStreamIn& in);
// The definition's name at the stream's version as an identifier, then its fields.
void writeNamedObject(CurveDef& definition, AUXStreamOut& out);
// The same for an owned definition; ABException 6 when there is none.
void writeNamedObject(const std::unique_ptr<CurveDef>& definition, AUXStreamOut& out);

} // namespace ACIS
