/*
 * Adds a pattern reference to the entity record, stored after the entity fields from version 700
 * and resolved together with them; for older streams it is neither read nor written.
 */
#include "modeler/acis/entities/ENTITYPatTemplate.h"

#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

constexpr OdInt32 kPatternVersion = 700;

} // namespace

void ENTITYPatTemplate::read(AUXStreamIn& in) {
  ENTITY::read(in);
  if (in.version() >= kPatternVersion)
    in.readPointer(m_pattern);
}

void ENTITYPatTemplate::write(AUXStreamOut& out) {
  ENTITY::write(out);
  if (out.version() >= kPatternVersion)
    out.writePointer(m_pattern);
}

void ENTITYPatTemplate::resolvePointers(bool collect) {
  ENTITY::resolvePointers(collect);
  m_pattern.resolve(file(), collect);
}

} // namespace ACIS
