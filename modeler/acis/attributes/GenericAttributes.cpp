/*
 * Moves the shared fields of named generic attributes and their typed values between record and
 * stream. The value template in the header calls the AttribGenValueIO functions here after
 * Attrib_Gen_Name has handled the actions and the name, so reading and writing must keep the same
 * order.
 */
#include "modeler/acis/attributes/GenericAttributes.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

constexpr OdInt32 kCopyActionVersion = 600;

// The index is the template argument N of Attrib_Gen_Value, so reordering this table would write
// values under another kind's name.
constexpr const char* kValueNames[] = {"integer_attrib",  "entity_attrib", "pointer_attrib",
                                       "position_attrib", "real_attrib",   "string_attrib",
                                       "vector_attrib"};

} // namespace

const char* acisGenericValueName(int index) {
  // With seven names the valid indices are 0 to 6; -1 or 7 gives an empty string instead of
  // reading outside the table.
  return index >= 0 && index < static_cast<int>(sizeof(kValueNames) / sizeof(kValueNames[0]))
             ? kValueNames[index]
             : "";
}

Attrib_Gen_Name::Attrib_Gen_Name(File* file) : Attrib_Generic(file) {}

void Attrib_Gen_Name::read(AUXStreamIn& in) {
  Attrib_Generic::read(in);
  in.readEnum(m_split);
  in.readEnum(m_merge);
  in.readEnum(m_trans);
  // A version 500 record has its name directly after three actions; reading a fourth there would
  // consume the name. m_copy then keeps the value it had.
  if (in.version() >= kCopyActionVersion)
    in.readEnum(m_copy);
  in.readString(m_name);
}

void Attrib_Gen_Name::write(AUXStreamOut& out) {
  Attrib_Generic::write(out);
  out.writeEnum(m_split);
  out.writeEnum(m_merge);
  out.writeEnum(m_trans);
  // Saving below version 600 leaves the copy action out, so a value set through copyAction is not
  // in that record.
  if (out.version() >= kCopyActionVersion)
    out.writeEnum(m_copy);
  out.writeAnsiString(m_name);
}

OdAnsiString Attrib_Gen_Name::typeName(OdInt32 version) const {
  return joinTypeName("name_attrib", Attrib_Generic::typeName(version));
}

void AttribGenValueIO<OdInt32>::read(AUXStreamIn& in, OdInt32& value) {
  in.readLong(value);
}

void AttribGenValueIO<OdInt32>::write(AUXStreamOut& out, OdInt32 value) {
  out.writeLong(value);
}

void AttribGenValueIO<AUXPointer>::read(AUXStreamIn& in, AUXPointer& value) {
  in.readPointer(value);
}

void AttribGenValueIO<AUXPointer>::write(AUXStreamOut& out, const AUXPointer& value) {
  out.writePointer(value);
}

// Of the value kinds, only references have work to do after reading.
void AttribGenValueIO<AUXPointer>::resolve(AUXPointer& value, File* file, bool collect) {
  value.resolve(file, collect);
}

void AttribGenValueIO<OdGePoint3d>::read(AUXStreamIn& in, OdGePoint3d& value) {
  in.readPosition(value);
}

void AttribGenValueIO<OdGePoint3d>::write(AUXStreamOut& out, const OdGePoint3d& value) {
  out.writePosition(value);
}

void AttribGenValueIO<double>::read(AUXStreamIn& in, double& value) {
  in.readDouble(value);
}

void AttribGenValueIO<double>::write(AUXStreamOut& out, double value) {
  out.writeDouble(value);
}

void AttribGenValueIO<OdAnsiString>::read(AUXStreamIn& in, OdAnsiString& value) {
  in.readString(value);
}

void AttribGenValueIO<OdAnsiString>::write(AUXStreamOut& out, const OdAnsiString& value) {
  out.writeAnsiString(value);
}

void AttribGenValueIO<OdGeVector3d>::read(AUXStreamIn& in, OdGeVector3d& value) {
  in.readVector(value);
}

void AttribGenValueIO<OdGeVector3d>::write(AUXStreamOut& out, const OdGeVector3d& value) {
  out.writeVector(value);
}

} // namespace ACIS
