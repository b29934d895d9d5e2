#pragma once
// Parameter-curve definitions: a curve in the (u, v) parameter space of a surface, held as a
// parameter-space subtype object (Par_cur) with a reversal and a (u, v) offset. Created by name
// from the pcurve-definition table.

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/entities/NamedObjectFactory.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class SUBTYPE_OBJECT;

class PCurveDef : public BASE_OBJECT, public NamedObjectFactory<PCurveDef, AUXEntityName> {
public:
  // Forward, no subtype, offsets 0.
  explicit PCurveDef(File* file);

  // Reversal, subtype object, u offset, v offset.
  virtual void read(AUXStreamIn& in);
  virtual void write(AUXStreamOut& out);
  AUXEntityName factoryName(OdInt32 version) const override;

  bool isReversed() const { return m_reversal.value(); }
  void setReversed(bool reversed) { m_reversal.setValue(reversed); }
  AUXLogicalReverse& reversal() { return m_reversal; }
  // The parameter-space curve; owned by the file, null when there is none.
  SUBTYPE_OBJECT* subtype() const { return m_subtype; }
  void setSubtype(SUBTYPE_OBJECT* subtype) { m_subtype = subtype; }
  double uOffset() const { return m_uOffset; }
  double vOffset() const { return m_vOffset; }
  void setOffsets(double u, double v);

private:
  AUXLogicalReverse m_reversal;
  SUBTYPE_OBJECT* m_subtype = nullptr;
  double m_uOffset = 0.0;
  double m_vOffset = 0.0;
};

class Null_pcurveDef : public PCurveDef {
public:
  explicit Null_pcurveDef(File* file);

  // Nothing.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  AUXEntityName factoryName(OdInt32 version) const override;
};

using PCurveDefTable = NamedObjectFactory<PCurveDef, AUXEntityName>;

// "pcurve", "null_pcurve"; ended by an empty entry.
const PCurveDefTable::Entry* acisPCurveDefinitions();
// A new empty definition of the name (without regard to case), owned by the caller; null for a
// name outside the table. Allocation failure throws ABException 1.
PCurveDef* acisCreatePCurveDef(File* file, const char* name);
// An identifier naming the definition ("pcurve" or "null_pcurve", without regard to case), then
// its fields: a new definition the caller owns. A name outside the table throws ABException 6.
PCurveDef* readPcurveDef(File* file, AUXStreamIn& in);
// The definition's name as an identifier, then its fields.
void writeNamedObject(PCurveDef& definition, AUXStreamOut& out);

} // namespace ACIS
