/*
 * Stores one text after the entity fields, under the type name "asmheader"; a new record starts
 * with a default text, which read replaces and write puts out unchanged.
 */
#include "modeler/acis/entities/Attrib_Unknown_AsmHeader.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

Attrib_Unknown_AsmHeader::Attrib_Unknown_AsmHeader(File* file)
    : ENTITY(file), m_text("208.0.4.7009") {}

void Attrib_Unknown_AsmHeader::read(AUXStreamIn& in) {
  ENTITY::read(in);
  in.readString(m_text);
}

void Attrib_Unknown_AsmHeader::write(AUXStreamOut& out) {
  ENTITY::write(out);
  out.writeAnsiString(m_text);
}

OdAnsiString Attrib_Unknown_AsmHeader::typeName(OdInt32) const {
  return OdAnsiString("asmheader");
}

} // namespace ACIS
