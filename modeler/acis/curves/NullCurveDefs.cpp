#include "modeler/acis/curves/NullCurveDefs.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

Null_curveDef::Null_curveDef(File* file) : CurveDef(file) {}

// CurveDef::read is deliberately not called, so no interval is consumed at any version and
// m_interval keeps its value. write leaves it out too; the two must stay in step or the fields
// that follow would shift.
void Null_curveDef::read(AUXStreamIn&) {}

void Null_curveDef::write(AUXStreamOut&) {}

AUXEntityName Null_curveDef::factoryName(OdInt32) const {
  return AUXEntityName("null_curve");
}

OdGePoint3d Null_curveDef::evalPoint(double) const {
  return OdGePoint3d::kOrigin;
}

// The range is constant and ignores m_interval, so setInterval does not change it.
double Null_curveDef::startParam() const {
  return 0.0;
}

double Null_curveDef::endParam() const {
  return 1.0;
}

bool Null_curveDef::isPeriodic() const {
  return true;
}

double Null_curveDef::period() const {
  return 1.0;
}

// evalPoint maps each parameter to the origin, so no point has a single parameter to return.
double Null_curveDef::paramOf(const OdGePoint3d&) const {
  throw ABException(ABException::kUnresolved);
}

bool Null_curveDef::toNurbs(OdGeNurbCurve3d&, const OdGeInterval&) const {
  return false;
}

const OdGeNurbCurve3d* Null_curveDef::nurbsCurve() const {
  return nullptr;
}

OdGeCurve3d* Null_curveDef::createGeCurve(const OdGeInterval&) const {
  return nullptr;
}

Degenerate_curveDef::Degenerate_curveDef(File* file) : CurveDef(file) {}

// The base adds the interval only from version 106; in an older stream the point is the whole
// definition.
void Degenerate_curveDef::read(AUXStreamIn& in) {
  in.readPosition(m_position);
  CurveDef::read(in);
}

void Degenerate_curveDef::write(AUXStreamOut& out) {
  out.writePosition(m_position);
  CurveDef::write(out);
}

AUXEntityName Degenerate_curveDef::factoryName(OdInt32) const {
  return AUXEntityName("degenerate_curve");
}

OdGePoint3d Degenerate_curveDef::evalPoint(double) const {
  throw ABException(ABException::kNotSupported);
}

// The inherited startPoint and endPoint ask for these parameters first, so they throw as well;
// position() is the way to get the point.
double Degenerate_curveDef::startParam() const {
  throw ABException(ABException::kNotSupported);
}

double Degenerate_curveDef::endParam() const {
  throw ABException(ABException::kNotSupported);
}

bool Degenerate_curveDef::isPeriodic() const {
  return false;
}

double Degenerate_curveDef::period() const {
  throw ABException(ABException::kNotSupported);
}

double Degenerate_curveDef::paramOf(const OdGePoint3d&) const {
  throw ABException(ABException::kNotSupported);
}

bool Degenerate_curveDef::toNurbs(OdGeNurbCurve3d&, const OdGeInterval&) const {
  return false;
}

const OdGeNurbCurve3d* Degenerate_curveDef::nurbsCurve() const {
  return nullptr;
}

OdGeCurve3d* Degenerate_curveDef::createGeCurve(const OdGeInterval&) const {
  return nullptr;
}

} // namespace ACIS
