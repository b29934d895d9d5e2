/*
 * Converts dimension-variable values between legacy, result-buffer and member forms, and searches
 * or edits the override list in an object's "ACAD" extended data. A look-up fetches that chain,
 * finds the open brace and then steps over code and value two buffers at a time; the presence
 * checks run the same look-up and test for null. The typed readers share one helper that decides
 * which error becomes a plain false. The fillers take their group codes from the caller, so one
 * function serves both extended data and DXF. Apart from constant tables, no state is kept here.
 */
#include "database/core/symboltables/OdDimVarValues.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

namespace {

// Four entries per DIMTMOVE value, indexed by DIMATFIT. Once DIMTMOVE is 1 or 2 the DIMATFIT part
// is lost: DIMATFIT 2 with DIMTMOVE 1 is index 6, which gives 4, and 4 converts back to DIMATFIT 3
// with DIMTMOVE 1.
constexpr int kDimfitTable[12] = {0, 1, 2, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr int kDimatfitOfDimfit[6] = {0, 1, 2, 3, 3, 3};
constexpr int kDimtmoveOfDimfit[6] = {0, 0, 0, 0, 1, 2};
// The first row serves DIMFRAC 0 and 1, the second DIMFRAC 2. DIMLUNIT 4 gives 4 in the first and
// 6 in the second; 6 converts back to 4 and 2, but a DIMFRAC of 1 comes back as 0.
constexpr int kDimunitOfLunit[2][6] = {{1, 2, 3, 4, 5, 8}, {1, 2, 3, 6, 7, 8}};
constexpr int kDimlunitOfDimunit[8] = {1, 2, 3, 4, 5, 4, 5, 6};
constexpr int kDimfracOfDimunit[8] = {0, 0, 0, 0, 0, 2, 2, 0};

constexpr int kControlStringCode = 1002;
constexpr int kOverrideCodeCode = 1070;
constexpr OdInt16 kMaxColorIndex = 257;

bool isControlString(const OdResBuf* buffer, const OdChar* text) {
  return buffer->groupCode() == kControlStringCode && buffer->getString() == text;
}

// Runs a typed read; only OdError_InvalidResBuf turns into false.
template <class Read>
bool readTyped(OdResBufPtr& value, Read read) {
  try {
    // The readers' lambdas assign only after the getter has returned, so a throw leaves the
    // destination untouched.
    read();
  } catch (const OdError_InvalidResBuf&) {
    value.release();
    return false;
  }
  value.release();
  return true;
}

bool hasOverride(const OdDbObject* object, int groupCode) {
  // Only presence counts: an override of 0, or one equal to the style's value, still gives true.
  return !oddbGetDimVarOverride(object, groupCode).isNull();
}

} // namespace

// The fillers pick a code by position, so both sets must keep the same order: a double takes
// position 2, which is 1040 here and 40 in the DXF set.
const OdInt32 kDimVarXDataCodes[5] = {1000, 1005, 1040, 1070, 1090};
const OdInt32 kDimVarDxfCodes[5] = {1, 340, 40, 70, 90};

int oddbDimfitFromAtfitTmove(int dimatfit, int dimtmove) {
  if (static_cast<unsigned>(dimatfit) > 3 || static_cast<unsigned>(dimtmove) > 2)
    return 3;
  return kDimfitTable[dimatfit + 4 * dimtmove];
}

int oddbDimatfitFromDimfit(int dimfit) {
  return static_cast<unsigned>(dimfit) <= 5 ? kDimatfitOfDimfit[dimfit] : 3;
}

int oddbDimtmoveFromDimfit(int dimfit) {
  return static_cast<unsigned>(dimfit) <= 5 ? kDimtmoveOfDimfit[dimfit] : 0;
}

int oddbDimunitFromLunitFrac(int dimlunit, int dimfrac) {
  // Subtracting 1 first lets a single unsigned comparison refuse both ends: 0 becomes -1, a huge
  // unsigned number, and 7 becomes 6.
  if (static_cast<unsigned>(dimlunit - 1) > 5 || static_cast<unsigned>(dimfrac) > 2)
    return 2;
  return kDimunitOfLunit[dimfrac == 2 ? 1 : 0][dimlunit - 1];
}

int oddbDimlunitFromDimunit(int dimunit) {
  return static_cast<unsigned>(dimunit - 1) <= 7 ? kDimlunitOfDimunit[dimunit - 1] : 2;
}

int oddbDimfracFromDimunit(int dimunit) {
  return static_cast<unsigned>(dimunit - 1) <= 7 ? kDimfracOfDimunit[dimunit - 1] : 2;
}

void dimVarToResBuf(bool value, OdResBuf* buffer, const OdInt32* groupCodes) {
  buffer->setGroupCode(groupCodes[3]);
  buffer->setInt16(value ? 1 : 0);
}

void dimVarToResBuf(OdUInt8 value, OdResBuf* buffer, const OdInt32* groupCodes) {
  buffer->setGroupCode(groupCodes[3]);
  // Widening from an unsigned byte keeps 200 as 200 instead of a negative number.
  buffer->setInt16(static_cast<OdInt16>(value));
}

void dimVarToResBuf(OdInt16 value, OdResBuf* buffer, const OdInt32* groupCodes) {
  buffer->setGroupCode(groupCodes[3]);
  buffer->setInt16(value);
}

void dimVarToResBuf(double value, OdResBuf* buffer, const OdInt32* groupCodes) {
  buffer->setGroupCode(groupCodes[2]);
  buffer->setDouble(value);
}

void dimVarToResBuf(const OdDbObjectId& value, OdResBuf* buffer, const OdInt32* groupCodes) {
  buffer->setGroupCode(groupCodes[1]);
  buffer->setObjectId(value);
}

void dimVarToResBuf(const OdCmColor& value, OdResBuf* buffer, const OdInt32* groupCodes) {
  buffer->setGroupCode(groupCodes[3]);
  buffer->setInt16(static_cast<OdInt16>(value.colorIndex()));
}

OdCmColor oddbColorFromResBuf(const OdResBuf* value) {
  if (value->groupCode() == 5011)
    return *value->getColor();
  if (oddbDxfCodeValueType(value->groupCode()) != OdDxfValueKind::Int16)
    throw OdError(eInvalidResBuf);
  OdInt16 index = value->getInt16();
  // The range is tested while the index is still signed; after the cast below, -1 would have
  // become 65535.
  if (index < 0 || index > kMaxColorIndex)
    index = 0;
  OdCmColor color;
  color.setColorIndex(static_cast<OdUInt16>(index));
  return color;
}

OdDbObjectId oddbArrowIdFromResBuf(const OdResBuf* value, OdDbDatabase* database) {
  return oddbFindOrCreateArrowBlock(value->getString(), database);
}

bool oddbResBufToInt16(OdInt16& place, OdResBufPtr value) {
  return readTyped(value, [&] { place = value->getInt16(); });
}

bool oddbResBufToBool(bool& place, OdResBufPtr value) {
  return readTyped(value, [&] { place = value->getBool(); });
}

bool oddbResBufToInt8(OdUInt8& place, OdResBufPtr value) {
  return readTyped(value, [&] { place = static_cast<OdUInt8>(value->getInt8()); });
}

bool oddbResBufToDouble(double& place, OdResBufPtr value) {
  return readTyped(value, [&] { place = value->getDouble(); });
}

bool oddbResBufToString(OdString& place, OdResBufPtr value) {
  return readTyped(value, [&] { place = value->getString(); });
}

bool oddbResBufToColor(OdCmColor& place, OdResBufPtr value) {
  // A buffer that is neither 5011 nor 16-bit raises a plain OdError, which the helper does not
  // catch, so it reaches the caller instead of giving false.
  return readTyped(value, [&] { place = oddbColorFromResBuf(value.get()); });
}

bool oddbResBufToObjectId(OdDbObjectId& place, OdResBufPtr value, OdDbDatabase* database) {
  return readTyped(value, [&] { place = value->getObjectId(database); });
}

bool oddbResBufToLineWeight(OdInt32& place, OdResBufPtr value) {
  // The 16-bit value is widened with its sign, so a code of -1 arrives as -1.
  return readTyped(value, [&] { place = value->getInt16(); });
}

OdResBufPtr oddbFindXDataOpenBrace(OdResBuf* chain) {
  for (OdResBufPtr buffer = chain; buffer; buffer = buffer->next()) {
    if (isControlString(buffer.get(), u"{"))
      return buffer;
  }
  return OdResBufPtr();
}

OdResBufPtr oddbFindDimVarOverride(OdResBuf* openBrace, int groupCode) {
  if (!openBrace || !isControlString(openBrace, u"{"))
    return OdResBufPtr();
  OdResBufPtr code = openBrace->next();
  // A code needs a buffer after it to count as a pair, and the closing brace ends the loop because
  // it is not a 1070.
  while (code && code->next() && code->groupCode() == kOverrideCodeCode) {
    OdResBufPtr value = code->next();
    if (code->getInt16() == groupCode)
      return value;
    // Stepping past the value keeps a 1070 value from being taken for a code: in the pairs 174, 1
    // and 172, 0 a search for code 1 finds nothing.
    code = value->next();
  }
  return OdResBufPtr();
}

OdResBufPtr oddbGetDimVarOverride(const OdDbObject* object, int groupCode) {
  const OdResBufPtr xdata = object->getXData(OdLiteralString(u"ACAD"));
  if (xdata.isNull())
    return OdResBufPtr();
  // A chain without an open brace needs no test here, since the search accepts a null brace and
  // gives null.
  return oddbFindDimVarOverride(oddbFindXDataOpenBrace(xdata.get()).get(), groupCode);
}

void oddbRemoveDimVarOverride(OdDbObject* object, int groupCode) {
  const OdResBufPtr xdata = object->getXData(OdLiteralString(u"ACAD"));
  if (xdata.isNull())
    return;
  // Starting at the brace lets the first pair be unlinked in the same way as a later one.
  OdResBufPtr previous = oddbFindXDataOpenBrace(xdata.get());
  if (previous.isNull())
    return;
  OdResBufPtr code = previous->next();
  while (code && code->next()) {
    if (code->groupCode() != kOverrideCodeCode) {
      if (isControlString(code.get(), u"}"))
        return;
      // Thrown before anything is relinked or stored.
      throw OdError(eBadDxfSequence);
    }
    OdResBufPtr value = code->next();
    if (code->getInt16() == groupCode) {
      // Drops code and value together. With "{", 172, 1, 174, 0, "}" and code 174, `previous` is
      // the value 1, which is then linked to "}".
      previous->setNext(value->next().get());
      // The relinked chain has to be handed back to the object for the removal to be stored.
      object->setXData(xdata.get());
      return;
    }
    previous = value;
    code = value->next();
  }
}

bool oddbHasDimatfitOverride(const OdDbObject* object) {
  return hasOverride(object, 289);
}

bool oddbHasDimldrblkOverride(const OdDbObject* object) {
  return hasOverride(object, 341);
}

bool oddbHasDimsoxdOverride(const OdDbObject* object) {
  return hasOverride(object, 175);
}

bool oddbHasDimtixOverride(const OdDbObject* object) {
  return hasOverride(object, 174);
}

bool oddbHasDimtmoveOverride(const OdDbObject* object) {
  return hasOverride(object, 279);
}

bool oddbHasDimtoflOverride(const OdDbObject* object) {
  return hasOverride(object, 172);
}

// Each table row expands to one definition, matching the declaration the header makes from the
// same table, so a new row needs no edit here.
#define ODDB_DIM_VAR(type, name, kind, imperialValue, metricValue, dxfCode, opcode, check)         \
  type dimVarDefault##name(bool isMetric) {                                                        \
    return isMetric ? static_cast<type>(metricValue) : static_cast<type>(imperialValue);           \
  }
#include "database/core/symboltables/OdDimVars.def"
