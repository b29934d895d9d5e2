#pragma once
// The vertex template record ("vertex_template"): a count and that many longs, kept and written
// back.

#include "modeler/acis/entities/Entity.h"

#include <vector>

namespace ACIS {

// A list of integers after the entity fields.
class Af_Node_Mapping : public ENTITY {
public:
  explicit Af_Node_Mapping(File* file) : ENTITY(file) {}

  // A count beyond the data throws ABException 2 before anything is allocated.
  void read(AUXStreamIn& in) override;
  void write(AUXStreamOut& out) override;

  const std::vector<OdInt32>& values() const { return m_values; }
  std::vector<OdInt32>& values() { return m_values; }

private:
  std::vector<OdInt32> m_values;
};

class VertexTemplate : public Af_Node_Mapping {
public:
  explicit VertexTemplate(File* file) : Af_Node_Mapping(file) {}
  OdAnsiString typeName(OdInt32 version) const override;
};

} // namespace ACIS
