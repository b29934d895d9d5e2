/*
 * Writes ACIS data as blank-separated SAT text, formatting each value directly into the sink.
 * Vectors and positions reduce to writeDouble, which hands whole numbers on to writeLong, so the
 * number format is decided in one place. The version selects between keywords and plain numbers
 * for logicals and enumerations, and sets the string prefix. The only state added to the base
 * class is the subtype depth, which the bracket writes maintain and writeNewline turns into
 * indentation.
 */
#include "modeler/acis/streams/AUXStreamOutTextOD.h"

#include "modeler/acis/entities/Entity.h"
#include "modeler/acis/streams/AUXStreamBufODOut.h"
#include "modeler/acis/values/AUXLogical.h"
#include "modeler/acis/values/Enum.h"

#include <cmath>
#include <limits>

namespace ACIS {

namespace {

constexpr OdInt32 kLogicalKeywordVersion = 200;
constexpr OdInt32 kEnumNameVersion = 106;
constexpr OdInt32 kAtSignVersion = 700;

} // namespace

AUXStreamOutTextOD::AUXStreamOutTextOD(AUXStreamBufODOut* sink, OdInt32 version, double resabs)
    : AUXStreamOut(sink, version, false, resabs) {}

AUXStreamOut& AUXStreamOutTextOD::writeHeaderCounts(OdInt32 version, OdInt32 records,
                                                    OdInt32 bodies, OdInt32) {
  m_sink->format("%ld %ld %ld %ld ", version, records, bodies, headerFlagWord(version));
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeSubtypeEnd() {
  m_sink->writeBytes("} ", 2);
  // An end without a matching start leaves the depth at 0, so the indentation count cannot go
  // negative.
  if (m_depth > 0)
    --m_depth;
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeSubtypeStart() {
  m_sink->writeBytes("{ ", 2);
  ++m_depth;
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeRawText(const char* text) {
  m_sink->format("%s ", text ? text : "");
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeRecordNumber(OdInt32 number) {
  // The minus sign is a prefix, not part of the value: record 5 is written as "-5 ".
  m_sink->format("-%ld ", number);
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeRecordEnd() {
  m_sink->writeBytes("#\r\n", 3);
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeVector(const double xyz[3]) {
  writeDouble(xyz[0]);
  writeDouble(xyz[1]);
  return writeDouble(xyz[2]);
}

AUXStreamOut& AUXStreamOutTextOD::writePosition(const double xyz[3]) {
  // SAT has no tag to tell a position from a vector, so both are three bare numbers.
  return writeVector(xyz);
}

AUXStreamOut& AUXStreamOutTextOD::writeEnum(const Enum::Base& value) {
  if (m_version < kEnumNameVersion)
    return writeLong(value.value());
  m_sink->format("%s ", value.name().chars());
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeLogical(const AUXLogical& value) {
  if (m_version < kLogicalKeywordVersion)
    return writeLong(value.value() ? 1 : 0);
  m_sink->format("%s ", value.name());
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writePointer(const AUXPointer& pointer) {
  m_sink->format("$%ld ", pointer.index());
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeIdentifier(const char* name) {
  m_sink->format("%s ", name ? name : "");
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeNewline() {
  m_sink->writeBytes("\r\n", 2);
  // At depth 2 this gives "\r\n\t\t", and the next token follows the tabs directly.
  for (OdInt32 i = 0; i < m_depth; ++i)
    m_sink->writeBytes("\t", 1);
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeDouble(double value) {
  // Whole values within the resolution go out as integers; one that does not fit 32 bits (only
  // with a resolution below about 4.7e-10) keeps the general form.
  const bool whole = std::isfinite(value) && std::floor(value) == value &&
                     std::fabs(value) * m_resabs < 1.0 &&
                     value >= double(std::numeric_limits<OdInt32>::min()) &&
                     value <= double(std::numeric_limits<OdInt32>::max());
  // The range tests come before this cast because converting a double outside 32 bits is
  // undefined. 5.0 becomes "5 " and negative zero becomes "0 ". 0.1 goes on to the general form as
  // "0.10000000000000001 ", enough digits to read the same double back, and non-finite values go
  // there too.
  if (whole)
    return writeLong(static_cast<OdInt32>(value));
  m_sink->format("%.17lg ", value);
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeLong(OdInt32 value) {
  m_sink->format("%ld ", value);
  return *this;
}

AUXStreamOut& AUXStreamOutTextOD::writeString(const char* text, OdInt32 length) {
  if (m_version >= kAtSignVersion)
    m_sink->writeBytes("@", 1);
  m_sink->format("%ld ", length);
  // The bytes bypass format because a string may contain blanks, "#" or zero bytes; the length in
  // front tells the reader where it ends. "hello" at version 700 gives "@5 hello ".
  if (length > 0)
    m_sink->writeBytes(text, static_cast<OdUInt32>(length));
  m_sink->writeBytes(" ", 1);
  return *this;
}

} // namespace ACIS
