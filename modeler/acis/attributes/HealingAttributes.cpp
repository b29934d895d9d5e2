/*
 * Streams the one logical of the healing attributes, tolerating records that lack it.
 */
#include "modeler/acis/attributes/HealingAttributes.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

constexpr OdInt32 kFlagVersion = 500;

} // namespace

void Attrib_HH::read(AUXStreamIn& in) {
  Attrib::read(in);
  // Set before the version test, so older records also end with false.
  m_flag.setValue(false);
  if (in.version() < kFlagVersion)
    return;
  // Taken before the attempt, because a failed read may already have consumed data that belongs to
  // what follows.
  const OdUInt64 position = in.tell();
  try {
    in.readLogical(m_flag);
  } catch (const ABException&) {
    in.seek(static_cast<OdInt64>(position), 0);
    m_flag.setValue(false);
  }
}

void Attrib_HH::write(AUXStreamOut& out) {
  Attrib::write(out);
  if (out.version() >= kFlagVersion)
    out.writeLogical(m_flag);
}

OdAnsiString Attrib_HH::typeName(OdInt32 version) const {
  return joinTypeName("attrib_HH", Attrib::typeName(version));
}

} // namespace ACIS
