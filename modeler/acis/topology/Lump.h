#pragma once
// The lump record: a connected part of a body, made of shells.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/topology/TopologyRecord.h"

namespace ACIS {

class Body;
class Shell;

class Lump : public TopologyRecord<ENTITYPatTemplate, OdIBrComplex> {
public:
  explicit Lump(File* file);
  // A lump in the shell's file holding the shell, which is given the lump.
  explicit Lump(Shell* shell);

  // Next lump, first shell, owning body.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  OdIBrShell* nextShell(OdIBrShell* start, OdIBrShell*& current) override;

  Lump* next() const;
  void setNext(Lump* lump);
  Shell* shell() const;
  void setShell(Shell* shell);
  Body* body() const;
  void setBody(Body* body);

private:
  AUXPointer m_next;
  AUXPointer m_shell;
  AUXPointer m_body;
};

} // namespace ACIS
