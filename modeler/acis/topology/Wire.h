#pragma once
// The wire record: a chain of coedges without faces, owned by a shell or a body.

#include "modeler/acis/entities/ENTITYPatTemplate.h"
#include "modeler/acis/values/AUXLogical.h"

namespace ACIS {

class Coedge;

class Wire : public ENTITYPatTemplate {
public:
  explicit Wire(File* file);

  // Next wire, first coedge, owner; above version 106 the subshell and the containment.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  OdAnsiString typeName(OdInt32 version) const override;
  void resolvePointers(bool collect) override;

  Wire* next() const;
  void setNext(Wire* wire);
  Coedge* coedge() const;
  void setCoedge(Coedge* coedge);
  AUXPointer& owner() { return m_owner; }
  AUXPointer& subshell() { return m_subshell; }
  AUXLogicalContainment& containment() { return m_containment; }

private:
  AUXPointer m_next;
  AUXPointer m_coedge;
  AUXPointer m_owner;
  AUXPointer m_subshell;
  AUXLogicalContainment m_containment;
};

} // namespace ACIS
