/*
 * Creates, reads and writes parameter-curve definitions by name. One constant table pairs each
 * identifier with a creator, and both acisCreatePCurveDef and readPcurveDef go through it.
 * writeNamedObject puts the name from factoryName before the fields, so that name must stay in the
 * table for the definition to be read back. The fields have no tags: read and write must keep the
 * same order.
 */
#include "modeler/acis/definitions/PCurveDef.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"
#include "modeler/acis/subtypes/Subtype.h"

namespace ACIS {

namespace {

template <class T>
PCurveDef* createPCurveDef(File* file) {
  return new T(file);
}

// Filled at compile time: read without a lock from any thread.
constexpr PCurveDefTable::Entry kPCurveDefinitions[] = {
    {"pcurve", &createPCurveDef<PCurveDef>},
    {"null_pcurve", &createPCurveDef<Null_pcurveDef>},
    {nullptr, nullptr},
};

} // namespace

PCurveDef::PCurveDef(File* file) : BASE_OBJECT(file) {}

void PCurveDef::read(AUXStreamIn& in) {
  in.readLogical(m_reversal);
  // The file owns subtype objects: the one held before is only let go.
  m_subtype = acisReadSubtype(file(), in);
  in.readDouble(m_uOffset);
  in.readDouble(m_vOffset);
}

void PCurveDef::write(AUXStreamOut& out) {
  out.writeLogical(m_reversal);
  // A new definition has no subtype, so read or setSubtype must supply one before the definition
  // can be written.
  if (m_subtype == nullptr)
    throw ABException(ABException::kUnresolved);
  acisWriteSubtype(m_subtype, out);
  out.writeDouble(m_uOffset);
  out.writeDouble(m_vOffset);
}

AUXEntityName PCurveDef::factoryName(OdInt32) const {
  return AUXEntityName("pcurve");
}

void PCurveDef::setOffsets(double u, double v) {
  m_uOffset = u;
  m_vOffset = v;
}

Null_pcurveDef::Null_pcurveDef(File* file) : PCurveDef(file) {}

// The base read is left out on purpose: it would consume a reversal, a subtype and two offsets
// that write never puts out for this kind.
void Null_pcurveDef::read(AUXStreamIn&) {}

void Null_pcurveDef::write(AUXStreamOut&) {}

AUXEntityName Null_pcurveDef::factoryName(OdInt32) const {
  return AUXEntityName("null_pcurve");
}

const PCurveDefTable::Entry* acisPCurveDefinitions() {
  return kPCurveDefinitions;
}

PCurveDef* acisCreatePCurveDef(File* file, const char* name) {
  return PCurveDefTable::create(kPCurveDefinitions, name, file);
}

PCurveDef* readPcurveDef(File* file, AUXStreamIn& in) {
  return PCurveDefTable::readNamed(kPCurveDefinitions, file, in);
}

void writeNamedObject(PCurveDef& definition, AUXStreamOut& out) {
  out.writeIdentifier(definition.factoryName(out.version()).chars());
  definition.write(out);
}

} // namespace ACIS
