#pragma once
// A record that may carry a pattern reference (from version 700, after the entity fields).

#include "modeler/acis/entities/Entity.h"

namespace ACIS {

class ENTITYPatTemplate : public ENTITY {
public:
  explicit ENTITYPatTemplate(File* file) : ENTITY(file) {}

  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;
  void resolvePointers(bool collect) override;

  AUXPointer& pattern() { return m_pattern; }
  const AUXPointer& pattern() const { return m_pattern; }

private:
  AUXPointer m_pattern;
};

} // namespace ACIS
