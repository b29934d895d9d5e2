/*
 * Reads and writes a counted list of three-long entries behind the base attribute's fields. Each
 * read and write calls its base first, so a record runs from base fields to derived ones, and the
 * two methods must keep the same order.
 */
#include "modeler/acis/attributes/SolidHistory.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

OdAnsiString Adesksolidhistory::typeName(OdInt32 version) const {
  return joinTypeName("acadsolidhistory", Attrib::typeName(version));
}

void Adesksolidhistory_persubent::read(AUXStreamIn& in) {
  Adesksolidhistory::read(in);
  OdInt32 count = 0;
  in.readCount(count);
  // Replaces the entries of an earlier read; a count of 2 means six longs follow.
  m_entries.assign(static_cast<std::size_t>(count), Entry{0, 0, 0});
  for (Entry& entry : m_entries) {
    for (OdInt32& value : entry)
      in.readLong(value);
  }
}

void Adesksolidhistory_persubent::write(AUXStreamOut& out) {
  Adesksolidhistory::write(out);
  out.writeLong(static_cast<OdInt32>(m_entries.size()));
  for (const Entry& entry : m_entries) {
    for (const OdInt32 value : entry)
      out.writeLong(value);
  }
}

OdAnsiString Adesksolidhistory_persubent::typeName(OdInt32 version) const {
  return joinTypeName("persubent", Adesksolidhistory::typeName(version));
}

} // namespace ACIS
