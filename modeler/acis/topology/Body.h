#pragma once
// The body record: the root of a solid model, with its lumps, its wires and its transform.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/topology/TopologyRecord.h"

namespace ACIS {

class Lump;
class Wire;

class Body : public TopologyRecord<ENTITYPatTemplate, OdIBrBrep> {
public:
  explicit Body(File* file);

  // First lump, first wire, transform.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  // False: the body carries no transform the model reads.
  bool getTransformation(OdGeMatrix3d& matrix) const override;

  Lump* lump() const;
  // Stores the lump and gives it this body.
  void setLump(Lump* lump);
  Wire* wire() const;
  void setWire(Wire* wire);
  AUXPointer& transformPointer() { return m_transform; }

private:
  AUXPointer m_lump;
  AUXPointer m_wire;
  AUXPointer m_transform;
};

} // namespace ACIS
