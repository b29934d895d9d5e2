/*
 * Stores a node mapping as a count followed by that many integers, and supplies the vertex
 * template's type name.
 */
#include "modeler/acis/transforms/VertexTemplate.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

void Af_Node_Mapping::read(AUXStreamIn& in) {
  ENTITY::read(in);
  OdInt32 count = 0;
  in.readCount(count);
  // Replaces earlier values and sizes the list for the loop; 7 and 9 travel as 2, 7, 9.
  m_values.assign(static_cast<std::size_t>(count), 0);
  for (OdInt32& value : m_values)
    in.readLong(value);
}

void Af_Node_Mapping::write(AUXStreamOut& out) {
  ENTITY::write(out);
  out.writeLong(static_cast<OdInt32>(m_values.size()));
  for (const OdInt32 value : m_values)
    out.writeLong(value);
}

OdAnsiString VertexTemplate::typeName(OdInt32 version) const {
  return joinTypeName("vertex_template", ENTITY::typeName(version));
}

} // namespace ACIS
