#pragma once
// The shell record: a connected set of faces (and wires) of a lump.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/topology/TopologyRecord.h"

namespace ACIS {

class Face;
class Lump;
class Wire;

class Shell : public TopologyRecord<ENTITYPatTemplate, OdIBrShell> {
public:
  explicit Shell(File* file);
  // A shell in the face's file holding the face, which is given the shell.
  explicit Shell(Face* face);

  // Next shell, subshell (kept, never followed), first face, above version 106 the first wire,
  // owning lump.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  OdIBrComplex* getComplex() const override;
  OdIBrFace* nextFace(OdIBrFace* start, OdIBrFace*& current) override;

  Shell* next() const;
  void setNext(Shell* shell);
  Face* face() const;
  void setFace(Face* face);
  Wire* wire() const;
  void setWire(Wire* wire);
  Lump* lump() const;
  void setLump(Lump* lump);
  AUXPointer& subshell() { return m_subshell; }

private:
  AUXPointer m_next;
  AUXPointer m_subshell;
  AUXPointer m_face;
  AUXPointer m_wire;
  AUXPointer m_lump;
};

} // namespace ACIS
