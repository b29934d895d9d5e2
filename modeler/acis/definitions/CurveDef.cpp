/*
 * Holds what curve definitions have in common: the parameter interval with its version rule, and
 * creation by name. A name read from the stream is looked up in a constant table whose function
 * makes the matching object, which then reads its own fields. Writing mirrors this, with the name
 * first and the fields after it.
 */
#include "modeler/acis/definitions/CurveDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/curves/EllipseDef.h"
#include "modeler/acis/curves/IntcurveDef.h"
#include "modeler/acis/curves/NullCurveDefs.h"
#include "modeler/acis/curves/StraightDef.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

// Reading and writing must use the same limit: at version 105 no interval is in the stream, at 106
// it is.
constexpr OdInt32 kIntervalVersion = 106;
constexpr double kIntervalTolerance = 1e-12;

// Gives the constructors one common function signature, so that the table can store them as plain
// pointers. A new definition class needs an entry there to be created by name.
template <class T>
CurveDef* createCurveDef(File* file) {
  return new T(file);
}

// Filled at compile time: read without a lock from any thread.
constexpr CurveDefTable::Entry kCurveDefinitions[] = {
    {"ellipse", &createCurveDef<EllipseDef>},
    {"intcurve", &createCurveDef<IntcurveDef>},
    {"straight", &createCurveDef<StraightDef>},
    {"degenerate_curve", &createCurveDef<Degenerate_curveDef>},
    {"null_curve", &createCurveDef<Null_curveDef>},
    {nullptr, nullptr},
};

} // namespace

CurveDef::CurveDef(File* file) : BASE_OBJECT(file), m_interval(kIntervalTolerance) {}

// Below the limit m_interval is left as it was, which is unbounded for a new definition.
void CurveDef::read(AUXStreamIn& in) {
  if (in.version() >= kIntervalVersion)
    in.readInterval(m_interval);
}

void CurveDef::write(AUXStreamOut& out) {
  if (out.version() >= kIntervalVersion)
    out.writeInterval(m_interval);
}

// Both calls are virtual, so an exception from the derived class's parameter or point query passes
// through to the caller.
OdGePoint3d CurveDef::startPoint() const {
  return evalPoint(startParam());
}

OdGePoint3d CurveDef::endPoint() const {
  return evalPoint(endParam());
}

void CurveDef::setInterval(const OdGeInterval& interval) {
  m_interval = interval;
}

const OdGeInterval& CurveDef::interval() const {
  return m_interval;
}

const CurveDefTable::Entry* acisCurveDefinitions() {
  return kCurveDefinitions;
}

CurveDef* acisCreateCurveDef(File* file, const char* name) {
  return CurveDefTable::create(kCurveDefinitions, name, file);
}

CurveDef* readCurveDef(File* file, AUXStreamIn& in) {
  return CurveDefTable::readNamed(kCurveDefinitions, file, in);
}

// The name must come first, since readCurveDef chooses the class by it before any field is read.
void writeNamedObject(CurveDef& definition, AUXStreamOut& out) {
  out.writeIdentifier(definition.factoryName(out.version()).chars());
  definition.write(out);
}

// The check comes before any output, so a missing definition leaves the stream untouched.
void writeNamedObject(const std::unique_ptr<CurveDef>& definition, AUXStreamOut& out) {
  if (!definition)
    throw ABException(ABException::kUnresolved);
  writeNamedObject(*definition, out);
}

} // namespace ACIS
