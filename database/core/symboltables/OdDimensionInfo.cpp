/*
 * Fills a block of dimension variables with defaults and moves single variables in and out of
 * result buffers by group code. The variable table is expanded three times, as assignments, as
 * read cases and as write cases, and the kind column of a row selects the read or write helper by
 * name. A new kind therefore needs both helpers. DIMFIT and DIMUNIT are not stored: they are
 * computed from two members each, and setting one writes both of its members.
 */
#include "database/core/symboltables/OdDimensionInfo.h"

#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/values/OdResBuf.h"

namespace {

// Readers of a buffer into a variable of each kind (setByDxfCode).
OdInt16 readInt16(const OdResBuf* value, OdDbDatabase*) {
  // The generated cases call every reader with the same two arguments, so each takes a database
  // even though only object ids use it.
  return value->getInt16();
}
OdUInt8 readFlag(const OdResBuf* value, OdDbDatabase*) {
  return value->getBool() ? 1 : 0;
}
OdUInt8 readByte(const OdResBuf* value, OdDbDatabase*) {
  return static_cast<OdUInt8>(value->getInt8());
}
double readReal(const OdResBuf* value, OdDbDatabase*) {
  return value->getDouble();
}
double readAngle(const OdResBuf* value, OdDbDatabase*) {
  return value->getDouble();
}
OdString readString(const OdResBuf* value, OdDbDatabase*) {
  return value->getString();
}
OdDbObjectId readObjectId(const OdResBuf* value, OdDbDatabase* database) {
  return value->getObjectId(database);
}
OdCmColor readColor(const OdResBuf* value, OdDbDatabase*) {
  return oddbColorFromResBuf(value);
}
OdInt32 readLineWeight(const OdResBuf* value, OdDbDatabase*) {
  // Counterpart of writeLineWeight: the sign survives the trip through 16 bits, so -1 is read back
  // as -1.
  return value->getInt16();
}

// Writers of a variable of each kind into a new buffer in extended-data form (getByDxfCode).
OdResBufPtr newBuffer() {
  return OdResBuf::newRb();
}
OdResBufPtr writeInt16(OdInt16 value) {
  OdResBufPtr buffer = newBuffer();
  dimVarToResBuf(value, buffer.get(), kDimVarXDataCodes);
  return buffer;
}
OdResBufPtr writeFlag(OdUInt8 value) {
  OdResBufPtr buffer = newBuffer();
  // The comparison selects the bool overload, which writes 1 or 0; passing the byte itself would
  // select the byte overload and write a 2 as 2.
  dimVarToResBuf(value != 0, buffer.get(), kDimVarXDataCodes);
  return buffer;
}
OdResBufPtr writeByte(OdUInt8 value) {
  OdResBufPtr buffer = newBuffer();
  dimVarToResBuf(value, buffer.get(), kDimVarXDataCodes);
  return buffer;
}
OdResBufPtr writeReal(double value) {
  OdResBufPtr buffer = newBuffer();
  dimVarToResBuf(value, buffer.get(), kDimVarXDataCodes);
  return buffer;
}
OdResBufPtr writeAngle(double value) {
  return writeReal(value);
}
OdResBufPtr writeString(const OdString& value) {
  OdResBufPtr buffer = newBuffer();
  // There is no filler overload for strings, so the code and the value are set directly.
  buffer->setGroupCode(kDimVarXDataCodes[0]);
  buffer->setString(value);
  return buffer;
}
OdResBufPtr writeObjectId(const OdDbObjectId& value) {
  OdResBufPtr buffer = newBuffer();
  dimVarToResBuf(value, buffer.get(), kDimVarXDataCodes);
  return buffer;
}
OdResBufPtr writeColor(const OdCmColor& value) {
  OdResBufPtr buffer = newBuffer();
  // Only the index is written, so a colour read from a 5011 buffer leaves as a 1070 integer.
  dimVarToResBuf(value, buffer.get(), kDimVarXDataCodes);
  return buffer;
}
// A lineweight travels cut to 16 bits.
OdResBufPtr writeLineWeight(OdInt32 value) {
  OdResBufPtr buffer = newBuffer();
  // Uses the 16-bit position, not the 32-bit one, to match the 16-bit read in readLineWeight.
  buffer->setGroupCode(kDimVarXDataCodes[3]);
  buffer->setInt16(static_cast<OdInt16>(value));
  return buffer;
}

// Codes that name an arrowhead block instead of giving its id.
constexpr int kDimblkNameCode = 5;
constexpr int kDimblk1NameCode = 6;
constexpr int kDimblk2NameCode = 7;

} // namespace

void OdDimensionInfo::setDefaults(int measurement) {
  // Any non-zero measurement counts as metric.
  const bool isMetric = measurement != 0;
#define ODDB_DIM_VAR(type, name, kind, imperialValue, metricValue, dxfCode, opcode, check)         \
  m_##name = isMetric ? static_cast<type>(metricValue) : static_cast<type>(imperialValue);
#include "database/core/symboltables/OdDimVars.def"
}

int OdDimensionInfo::dimfit() const {
  return oddbDimfitFromAtfitTmove(m_DIMATFIT, m_DIMTMOVE);
}

int OdDimensionInfo::dimunit() const {
  return oddbDimunitFromLunitFrac(m_DIMLUNIT, m_DIMFRAC);
}

void OdDimensionInfo::setDimfit(int value) {
  // Values 0 to 5 survive a round trip: 4 stores DIMTMOVE 1 and DIMATFIT 3, from which dimfit()
  // gives 4 again. Anything else stores 0 and 3, which reads as 3.
  m_DIMTMOVE = static_cast<OdInt16>(oddbDimtmoveFromDimfit(value));
  m_DIMATFIT = static_cast<OdInt16>(oddbDimatfitFromDimfit(value));
}

void OdDimensionInfo::setDimunit(int value) {
  // Values 1 to 8 survive a round trip: 7 stores DIMFRAC 2 and DIMLUNIT 5, which dimunit() turns
  // back into 7. Anything else stores 2 and 2, which reads as 2.
  m_DIMFRAC = static_cast<OdInt16>(oddbDimfracFromDimunit(value));
  m_DIMLUNIT = static_cast<OdInt16>(oddbDimlunitFromDimunit(value));
}

void OdDimensionInfo::setByDxfCode(int groupCode, const OdResBuf* value, OdDbDatabase* database) {
  // Tested before the code is looked at, so a null value throws even for a code that would be
  // ignored.
  if (!value)
    throw OdError_InvalidResBuf();
  switch (groupCode) {
  // The name codes set the same members as the id codes, so when both forms are applied the later
  // one wins. Resolving a name may add a standard block to the drawing.
  case kDimblkNameCode:
    m_DIMBLK = oddbArrowIdFromResBuf(value, database);
    return;
  case kDimblk1NameCode:
    m_DIMBLK1 = oddbArrowIdFromResBuf(value, database);
    return;
  case kDimblk2NameCode:
    m_DIMBLK2 = oddbArrowIdFromResBuf(value, database);
    return;
// The member is assigned only after its reader returns, so a refused value leaves it unchanged.
// Group codes must be unique in the table and differ from 5, 6 and 7, or the case labels would
// clash.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  case dxfCode:                                                                                    \
    m_##name = read##kind(value, database);                                                        \
    return;
#include "database/core/symboltables/OdDimVars.def"
  default:
    return;
  }
}

OdResBufPtr OdDimensionInfo::getByDxfCode(int groupCode) const {
  switch (groupCode) {
// The kind decides the code of the new buffer, not `groupCode`: a real variable comes back as
// 1040. Codes 5, 6 and 7 have no case here and give null, as arrowheads are returned by id.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  case dxfCode:                                                                                    \
    return write##kind(m_##name);
#include "database/core/symboltables/OdDimVars.def"
  default:
    return OdResBufPtr();
  }
}
