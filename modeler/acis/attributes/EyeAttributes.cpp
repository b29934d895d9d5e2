/*
 * Builds the version-dependent eye names and carries the two references of Ref_vt, which follow
 * the attribute fields in the record and are resolved after them.
 */
#include "modeler/acis/attributes/EyeAttributes.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

constexpr OdInt32 kEyeNameVersion = 107;

} // namespace

OdAnsiString Eye::typeName(OdInt32 version) const {
  // Version 106 gives "lwd" and 107 gives "eye"; classes that chain through this name change with
  // it.
  return joinTypeName(version >= kEyeNameVersion ? "eye" : "lwd", Attrib::typeName(version));
}

void Ref_vt::read(AUXStreamIn& in) {
  Eye::read(in);
  in.readPointer(m_first);
  in.readPointer(m_second);
}

void Ref_vt::write(AUXStreamOut& out) {
  Eye::write(out);
  out.writePointer(m_first);
  out.writePointer(m_second);
}

OdAnsiString Ref_vt::typeName(OdInt32 version) const {
  return joinTypeName("ref_vt", Eye::typeName(version));
}

void Ref_vt::resolvePointers(bool collect) {
  Eye::resolvePointers(collect);
  m_first.resolve(file(), collect);
  m_second.resolve(file(), collect);
}

} // namespace ACIS
