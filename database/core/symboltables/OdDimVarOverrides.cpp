// Dimension-variable overrides: writing one pair of the DSTYLE section, effective values over the
// entity's dimension style, the effective set as a style record, the section of a record's
// differences, the 78 per-variable getters and setters, and the audit of a section.

#include "database/core/symboltables/OdDimVarOverrides.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHeaderCheck.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/core/symboltables/OdDimensionInfo.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdString.h"

#include <cmath>
#include <type_traits>

namespace {

// Overrides sit in the object's extended data as one chain: 1001 "ACAD", 1000 "DSTYLE", 1002 "{",
// then pairs of a 1070 item holding the variable's group code and an item holding its value, then
// 1002 "}". The writers edit this chain through its links and hand it back with setXData; the
// readers take the pair's value first and fall back on the dimension style.
const OdChar kAcad[] = u"ACAD";
const OdChar kDstyle[] = u"DSTYLE";
constexpr int kApplicationCode = 1001;
constexpr int kStringCode = 1000;
constexpr int kControlCode = 1002;
constexpr int kPairCode = 1070;
constexpr int kDimblkCode = 342;
constexpr int kDimblk2Code = 344;
// An arrowhead's code less this is the code of its name pair (342 DIMBLK: 5).
constexpr int kArrowNameOffset = 337;

// The three arrowhead ids have consecutive codes, 342 to 344, so a range test is enough; less the
// offset of 337 their name pairs are 5, 6 and 7.
bool isArrowCode(int groupCode) {
  return groupCode >= kDimblkCode && groupCode <= kDimblk2Code;
}

// Code 1002 carries the opening brace as well, so the text has to be compared too.
bool isClosingBrace(const OdResBuf* item) {
  return item->groupCode() == kControlCode && item->getString() == u"}";
}

// A value of the wrong kind: OdError_InvalidResBuf, or the plain OdError 68 of the colour
// reading, which carries nothing more.
bool isWrongKind(const OdError& error) {
  return error.code() == eInvalidResBuf;
}

// The database the lookups of an entity work in: the style's, else the entity's.
OdDbDatabase* databaseOf(const OdDbObjectId& styleId, const OdDbObject* object) {
  if (OdDbDatabase* database = styleId.database())
    return database;
  return object ? object->database() : nullptr;
}

// The result refers into the record itself and can be written through even though the record is
// passed as const. It is valid only while the caller keeps the record's smart pointer.
OdDimensionInfo& blockOf(const OdDbDimStyleTableRecord* record) {
  return OdDbDimStyleTableRecordImpl::getImpl(record)->m_dimInfo;
}

// The first dimension style of the database that is not erased; null for none.
OdDbObjectId firstDimStyleId(OdDbDatabase* database) {
  const OdSmartPtr<OdDbSymbolTable> table = oddbOpenSymbolTable(database->getDimStyleTableId());
  return oddbSymbolTableFirstRecordId(table.get());
}

// The style of the id, else the first style of the database (OdError_WithId when that does not
// open, OdError_NotThatKindOfClass when it is another kind of object).
OdDbDimStyleTableRecordPtr openStyleOrFirst(const OdDbObjectId& styleId, OdDbDatabase* database) {
  // A style that cannot be had from the id is no error here: the pointer stays null and the first
  // style stands in. The database is therefore needed only on that second path.
  OdDbDimStyleTableRecordPtr style =
      OdDbDimStyleTableRecord::cast(styleId.openObjectOrNull(OdDb::kForRead).get());
  if (!style.isNull())
    return style;
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbObjectPtr first = firstDimStyleId(database).openObjectOrThrow(OdDb::kForRead);
  return OdDbDimStyleTableRecord::castChecked(first.get());
}

// --- damaged values ---

// Values of this size or more are damage, not drawing data.
constexpr double kBadReal = 1e100;

// One row for isDamagedReal: the group code to match, the check to run on the number, and the
// variable's name, which is passed on to that check.
struct RealRow {
  int groupCode;
  OdDbHeaderCheck check;
  const OdChar* key;
};

// Each variable's row passes through the macro of its kind. Real and Angle give the row and a
// comma, the other kinds give nothing, so the table holds real variables alone. The row is wrapped
// in a second pair of parentheses because the commas inside its braces would otherwise split it
// into several macro arguments.
#define ODDB_DIM_REAL_Real(row) row,
#define ODDB_DIM_REAL_Angle(row) row,
#define ODDB_DIM_REAL_Int16(row)
#define ODDB_DIM_REAL_Flag(row)
#define ODDB_DIM_REAL_Byte(row)
#define ODDB_DIM_REAL_String(row)
#define ODDB_DIM_REAL_ObjectId(row)
#define ODDB_DIM_REAL_Color(row)
#define ODDB_DIM_REAL_LineWeight(row)
// The real variables with the check their setters apply.
constexpr RealRow kRealRows[] = {
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  ODDB_DIM_REAL_##kind((RealRow{dxfCode, OdDbHeaderChecks::check, u"" #key}))
#include "database/core/symboltables/OdDimVars.def"
#undef ODDB_DIM_VAR_ROW
};
#undef ODDB_DIM_REAL_Real
#undef ODDB_DIM_REAL_Angle
#undef ODDB_DIM_REAL_Int16
#undef ODDB_DIM_REAL_Flag
#undef ODDB_DIM_REAL_Byte
#undef ODDB_DIM_REAL_String
#undef ODDB_DIM_REAL_ObjectId
#undef ODDB_DIM_REAL_Color
#undef ODDB_DIM_REAL_LineWeight

// Whether the override of a real variable holds damage: a value that is not finite, of 1e100 or
// more in magnitude, or one its variable's setter refuses (a negative DIMSCALE). Overrides of
// other kinds, and values of the wrong kind, are not judged here.
bool isDamagedReal(int groupCode, const OdResBuf* value, OdDbDatabase* database) {
  // A linear search by group code; the first matching row decides. A code without a row belongs to
  // another kind, or to no variable, and falls through to false.
  for (const RealRow& row : kRealRows) {
    if (row.groupCode != groupCode)
      continue;
    double real = 0.0;
    try {
      real = value->getDouble();
    } catch (const OdError&) {
      // A value that does not read as a real is left to the caller. The audit has already caught
      // it through readAsVariable; the repair on load leaves such a pair as it is.
      return false;
    }
    // The size is tested before the variable's own check: 1e100 or an infinity is damage for every
    // real variable, while 9e99 goes on to the check, which may still refuse it.
    if (!std::isfinite(real) || std::fabs(real) >= kBadReal)
      return true;
    try {
      // The check speaks by throwing, so an error means that the setter would have refused this
      // number.
      oddbCheckAccessorValue(row.check, row.key, database, real);
    } catch (const OdError&) {
      return true;
    }
    return false;
  }
  return false;
}

// --- readers of an effective value by kind ---

OdInt16 readInt16(const OdResBuf* value, OdDbDatabase*) {
  return value->getInt16();
}
// The readers share one signature, even where the database goes unused, so that the per-variable
// macros can choose one by joining "read" and the kind, and effectiveValue can take it as a plain
// function pointer.
bool readFlag(const OdResBuf* value, OdDbDatabase*) {
  return value->getBool();
}
OdUInt8 readByte(const OdResBuf* value, OdDbDatabase*) {
  // The cast turns a negative byte into its unsigned counterpart: -1 becomes 255.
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
// This reader does use the database: the buffer needs it to give an object id.
OdDbObjectId readObjectId(const OdResBuf* value, OdDbDatabase* database) {
  return value->getObjectId(database);
}
OdCmColor readColor(const OdResBuf* value, OdDbDatabase*) {
  return oddbColorFromResBuf(value);
}
OdDb::LineWeight readLineWeight(const OdResBuf* value, OdDbDatabase*) {
  return static_cast<OdDb::LineWeight>(value->getInt16());
}

// The getter of one variable: the effective value read by its kind; a value of the wrong kind is
// reported and gives the default of the drawing's measurement system.
template <class T, class Default>
T effectiveValue(const OdDbObjectId& styleId, const OdDbObject* object, int groupCode,
                 T (*read)(const OdResBuf*, OdDbDatabase*), Default (*defaultOf)(bool)) {
  // Fetched before the try block because the fallback below needs it as well, for the warning and
  // for the measurement system.
  OdDbDatabase* database = databaseOf(styleId, object);
  try {
    // Compiled only for id variables, as the returned id would not convert to the other value
    // types. Arrowheads take their own route because their override may be a block name instead of
    // an id; other ids go on to the general look-up.
    if constexpr (std::is_same_v<T, OdDbObjectId>) {
      if (isArrowCode(groupCode))
        return oddbGetEffectiveArrowBlockId(styleId, object, groupCode);
    }
    const OdResBufPtr value = oddbGetEffectiveDimVar(styleId, groupCode, object);
    // A missing value is thrown as a wrong kind so that it ends in the same warning and default as
    // an unreadable one.
    if (value.isNull())
      throw OdError_InvalidResBuf();
    return read(value.get(), database);
  } catch (const OdError& error) {
    // Only a wrong kind is answered with a default. Other failures, such as a missing database or
    // a style that does not open, reach the caller.
    if (!isWrongKind(error))
      throw;
  }
  // Without a database there is no host to warn and no MEASUREMENT to ask, so the default for
  // false is given, the same one that a MEASUREMENT other than 1 gives.
  if (!database)
    return static_cast<T>(defaultOf(false));
  if (OdDbHostAppServices* services = database->appServices())
    services->warning(eInvalidResBufWithDimensionStyleData, object->objectId());
  return static_cast<T>(defaultOf(database->getMEASUREMENT() == 1));
}

// --- setters ---

// The override of one variable: checked, then written in its extended-data form (the block's
// own exchange form of the value).
template <class Field, class T>
void setOverride(OdDbObject* object, int groupCode, Field OdDimensionInfo::*field, const T& value,
                 const OdDbHeaderCheck& check, const OdChar* key, bool validate) {
  // Undo puts back values that were there before, so they are not checked again. With validate
  // false the caller takes on the check.
  if (validate && !object->isUndoing())
    oddbCheckAccessorValue(check, key, object->database(), value);
  // A temporary block serves as the converter: the value goes into its field and comes out as the
  // buffer that belongs to the group code. Its other fields play no part.
  OdDimensionInfo form;
  form.*field = static_cast<Field>(value);
  const OdResBufPtr buffer = form.getByDxfCode(groupCode);
  // An arrowhead can be overridden by id or by name. Setting the id 343 removes the name pair 6;
  // otherwise the old name would come back into effect once the id pair was removed.
  if (isArrowCode(groupCode))
    oddbRemoveDimVarOverride(object, groupCode - kArrowNameOffset);
  oddbSetDimVarOverride(object, groupCode, buffer.get());
}

// Whether the record's variable differs from the style's: reals exactly, strings by code
// units, colours and ids by equality.
template <class T>
bool differs(const T& recordValue, const T& styleValue) {
  // Written as a negated equality so that the field types need only ==. A NaN is unequal even to
  // itself and so counts as a difference.
  return !(recordValue == styleValue);
}

} // namespace

// Replaces the value of an existing pair or links in a new one, creating the application's chain
// and the section where they are missing. In the replacing case the value is copied into the
// chain's own item; in the other the passed buffer itself becomes part of the chain and its next
// link is overwritten, so it should not belong to another chain.
void oddbSetDimVarOverride(OdDbObject* object, int groupCode, OdResBuf* value) {
  OdResBufPtr chain = object->getXData(OdString(kAcad));
  if (chain.isNull())
    chain = OdResBuf::newRbFromOdString(kApplicationCode, OdString(kAcad));
  OdResBufPtr openBrace = oddbFindXDataOpenBrace(chain.get());
  if (!openBrace.isNull()) {
    const OdResBufPtr existing = oddbFindDimVarOverride(openBrace.get(), groupCode);
    if (!existing.isNull()) {
      existing->copyFrom(value);
      object->setXData(chain.get());
      return;
    }
  } else {
    // A new section goes first among the application's items.
    const OdResBufPtr section = OdResBuf::newRbFromOdString(kStringCode, OdString(kDstyle));
    openBrace = OdResBuf::newRbFromOdString(kControlCode, OdString(u"{"));
    const OdResBufPtr closeBrace = OdResBuf::newRbFromOdString(kControlCode, OdString(u"}"));
    // The links are made from the back: the closing brace takes over the application's other items
    // before the chain's first link is changed, or those items would be lost. The result is
    // "ACAD", "DSTYLE", "{", "}", then the old items.
    closeBrace->setNext(chain->next().get());
    openBrace->setNext(closeBrace.get());
    section->setNext(openBrace.get());
    chain->setNext(section.get());
  }
  // The newest pair comes first.
  const OdResBufPtr code = OdResBuf::newRbInt16(kPairCode, static_cast<OdInt16>(groupCode));
  // Here too the value takes over the rest of the list before the brace is pointed at the new
  // pair. Setting code 40 in front of a 41 pair gives "{", 1070 40, value, 1070 41, value, "}".
  value->setNext(openBrace->next().get());
  code->setNext(value);
  openBrace->setNext(code.get());
  object->setXData(chain.get());
}

OdResBufPtr oddbGetStyleDimVar(const OdDbObjectId& styleId, int groupCode, OdDbDatabase* database) {
  const OdDbDimStyleTableRecordPtr style = openStyleOrFirst(styleId, database);
  return blockOf(style.get()).getByDxfCode(groupCode);
}

// An override wins over the style. The fallback style is looked for in the object's database, and
// the result may be null if the style's block gives nothing for the code.
OdResBufPtr oddbGetEffectiveDimVar(const OdDbObjectId& styleId, int groupCode,
                                   const OdDbObject* object) {
  const OdResBufPtr value = oddbGetDimVarOverride(object, groupCode);
  if (!value.isNull())
    return value;
  return oddbGetStyleDimVar(styleId, groupCode, object->database());
}

// Three sources in order: the id pair, the name pair, the style. For code 342 the name is looked
// for under 5. A name that is empty or "." gives a null id at once, without asking the style, so
// it works as an override to the default arrowhead. Reading a name can also add a block to the
// drawing, since a missing one is built if a builder is set.
OdDbObjectId oddbGetEffectiveArrowBlockId(const OdDbObjectId& styleId, const OdDbObject* object,
                                          int groupCode) {
  OdDbDatabase* database = databaseOf(styleId, object);
  if (const OdResBufPtr value = oddbGetDimVarOverride(object, groupCode); !value.isNull())
    return value->getObjectId(database);
  if (const OdResBufPtr name = oddbGetDimVarOverride(object, groupCode - kArrowNameOffset);
      !name.isNull())
    return oddbFindOrCreateArrowBlock(name->getString(), database);
  const OdResBufPtr styleValue = oddbGetStyleDimVar(styleId, groupCode, object->database());
  return styleValue.isNull() ? OdDbObjectId() : styleValue->getObjectId(database);
}

// Fills the record with the style's whole block and then lays the object's pairs over it. The
// record must be open for write. A pair of the wrong kind is skipped and noted in the result, and
// the others still apply.
OdResult oddbApplyDimVarOverrides(const OdDbObjectId& styleId, const OdDbObject* object,
                                  OdDbDimStyleTableRecord* record) {
  record->requireOpenForWrite();
  OdDimensionInfo& block = blockOf(record);
  OdDbDatabase* database = styleId.database();
  OdDbObjectId style = styleId;
  // Only a null id is replaced by the first style. An id that is set but does not open leaves the
  // record's own values as the base for the overrides.
  if (style.isNull()) {
    database = object->database();
    if (database)
      style = firstDimStyleId(database);
  }
  if (const OdDbObjectPtr opened = style.openObjectOrNull(OdDb::kForRead); !opened.isNull())
    block = blockOf(OdDbDimStyleTableRecord::castChecked(opened.get()).get());

  const OdResBufPtr chain = object->getXData(OdString(kAcad));
  if (chain.isNull())
    return eOk;
  const OdResBufPtr openBrace = oddbFindXDataOpenBrace(chain.get());
  OdResult result = eOk;
  // The walk takes two items at a time and ends at the first item that is not a 1070 where a code
  // is due, normally the closing brace.
  for (OdResBufPtr code = openBrace.isNull() ? OdResBufPtr() : openBrace->next();
       !code.isNull() && code->groupCode() == kPairCode;) {
    const OdResBufPtr value = code->next();
    // A code without a value ends the walk; the pairs before it have already been applied to the
    // record.
    if (value.isNull())
      return eInvalidResBufWithDimensionStyleData;
    try {
      block.setByDxfCode(code->getInt16(), value.get(), database);
    } catch (const OdError& error) {
      if (!isWrongKind(error))
        throw;
      result = eInvalidResBufWithDimensionStyleData;
    }
    code = value->next();
  }
  return result;
}

// Gives one warning for the object however many pairs were of the wrong kind; the record keeps
// what could be applied.
void oddbGetDimStyleData(const OdDbObjectId& styleId, const OdDbObject* object,
                         OdDbDimStyleTableRecord* record) {
  if (oddbApplyDimVarOverrides(styleId, object, record) == eOk)
    return;
  OdDbDatabase* database = object->database();
  if (OdDbHostAppServices* services = database ? database->appServices() : nullptr)
    services->warning(eInvalidResBufWithDimensionStyleData, object->objectId());
}

// Rewrites the section so that it holds just the variables in which the record differs from the
// style; overrides equal to the style's values disappear. The style must open, as there is nothing
// to compare with otherwise.
void oddbSetDimStyleData(const OdDbObjectId& styleId, OdDbObject* object,
                         const OdDbDimStyleTableRecord* record) {
  record->requireOpenForRead();
  const OdDbObjectPtr opened = styleId.openObjectOrThrow(OdDb::kForRead);
  const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::castChecked(opened.get());
  const OdDimensionInfo& wanted = blockOf(record);
  const OdDimensionInfo& given = blockOf(style.get());

  // The old section goes: from its "DSTYLE" through its "}" (the rest of the chain without one).
  OdResBufPtr chain = object->getXData(OdString(kAcad));
  // Remembers that the chain was changed, so that removing the old section is stored even when no
  // new one follows.
  bool unlinked = false;
  OdResBufPtr found;
  OdResBufPtr previous;
  if (!chain.isNull() &&
      OdResBuf::findCodeWithString(chain.get(), kStringCode, OdString(kDstyle), found, previous) &&
      !previous.isNull()) {
    // The walk stops on the closing brace, and the item before the section is then linked to what
    // comes after it: "ACAD", "DSTYLE", "{", pairs, "}", X becomes "ACAD", X.
    OdResBufPtr last = found;
    while (!last->next().isNull() && !isClosingBrace(last.get()))
      last = last->next();
    previous->setNext(last->next().get());
    unlinked = true;
  }

  const OdResBufPtr section = OdResBuf::newRbFromOdString(kStringCode, OdString(kDstyle));
  // The tail is the last item linked so far, which is what setNext hands back; each pair is added
  // behind it.
  OdResBufPtr tail =
      section->setNext(OdResBuf::newRbFromOdString(kControlCode, OdString(u"{")).get());
  bool anyPair = false;
// Expands to one comparison per variable, so the pairs follow the order of the table of variables.
// A differing variable adds its code first and then its value, the order the readers expect.
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  if (differs(wanted.m_##name, given.m_##name)) {                                                  \
    tail = tail->setNext(OdResBuf::newRbInt16(kPairCode, OdInt16(dxfCode)).get());                 \
    tail = tail->setNext(wanted.getByDxfCode(dxfCode).get());                                      \
    anyPair = true;                                                                                \
  }
#include "database/core/symboltables/OdDimVars.def"

  // With no difference the new section is dropped. The object is written only if an old section
  // was taken out, so an object without overrides stays untouched.
  if (!anyPair) {
    if (unlinked)
      object->setXData(chain.get());
    return;
  }
  tail = tail->setNext(OdResBuf::newRbFromOdString(kControlCode, OdString(u"}")).get());
  if (chain.isNull())
    chain = OdResBuf::newRbFromOdString(kApplicationCode, OdString(kAcad));
  // The new section's end takes over the application's remaining items before the chain's head is
  // pointed at the section.
  tail->setNext(chain->next().get());
  chain->setNext(section.get());
  object->setXData(chain.get());
}

// Makes a getter and a setter from each row of the table. The row with the key Dimscale gives
// oddbDimscale and oddbSetDimscale; the kind selects the value type and the reader, and the key
// also becomes the text handed to the setter's check.
#define ODDB_DIM_VAR_ROW(type, name, key, accessor, kind, imperial, metric, dxfCode, opcode,       \
                         check)                                                                    \
  ODDB_DIM_VAR_VALUE(kind) oddb##key(const OdDbObjectId& styleId, const OdDbObject* object) {      \
    return effectiveValue<ODDB_DIM_VAR_VALUE(kind)>(styleId, object, dxfCode, &read##kind,         \
                                                    &dimVarDefault##name);                         \
  }                                                                                                \
  void oddbSet##key(OdDbObject* object, ODDB_DIM_VAR_PARAM(kind) value, bool validate) {           \
    setOverride(object, dxfCode, &OdDimensionInfo::m_##name, value, OdDbHeaderChecks::check,       \
                u"" #key, validate);                                                               \
  }
#include "database/core/symboltables/OdDimVars.def"

void oddbSetDimscaleOverride(OdDbObject* object, double value, bool validate) {
  oddbSetDimscale(object, value, validate);
}

namespace {

// Reads the value as the variable of the code takes it; codes of no variable are not read.
void readAsVariable(int groupCode, const OdResBuf* value, OdDbDatabase* database) {
  // The value read is thrown away: what matters is whether reading it throws. As each variable
  // becomes a case label, two variables with the same group code would not compile.
  switch (groupCode) {
#define ODDB_DIM_VAR(type, name, kind, imperial, metric, dxfCode, opcode, check)                   \
  case dxfCode:                                                                                    \
    static_cast<void>(read##kind(value, database));                                                \
    return;
#include "database/core/symboltables/OdDimVars.def"
  default:
    return;
  }
}

} // namespace

// Walks the pairs and repairs them in the chain; the object itself is opened for repair and
// written once, at the end, and only in fix mode with findings. A damaged value costs that pair
// its value, while a broken structure costs the whole list.
void oddbAuditDimVarOverrides(OdAuditInfo* auditInfo, const OdDbObjectId& objectId) {
  const OdDbObjectPtr object = objectId.openObjectOrNull(OdDb::kForRead);
  if (object.isNull())
    return;
  const OdResBufPtr chain = object->getXData(OdString(kAcad));
  if (chain.isNull())
    return;
  OdDbDatabase* database = objectId.database();
  const bool fix = auditInfo->isFixMode();
  OdDimensionInfo defaults;
  defaults.setDefaults(database && database->getMEASUREMENT() == 1 ? 1 : 0);
  const OdString invalid = oddbAuditText(database, eInvalid);
  OdInt32 findings = 0;
  // Counts and prints together, so the totals given to the audit at the end match the messages.
  const auto report = [&](const OdString& value, OdUInt32 fixText) {
    ++findings;
    auditInfo->printError(object.get(), value, invalid, oddbAuditText(database, fixText));
  };
  // What a broken section leaves in fix mode: the application's name alone.
  const auto removeSection = [&] {
    report(oddbAuditText(database, eDimensionOverrides), eRemoved);
    chain->setNext(nullptr);
  };

  OdResBufPtr code;
  try {
    // The search for the section can itself throw on a malformed chain. The code item then stays
    // null and the loop below is passed over.
    const OdResBufPtr openBrace = oddbFindXDataOpenBrace(chain.get());
    code = openBrace.isNull() ? OdResBufPtr() : openBrace->next();
  } catch (const OdError&) {
    removeSection();
  }
  while (!code.isNull() && code->groupCode() == kPairCode) {
    try {
      const int groupCode = code->getInt16();
      const OdResBufPtr value = code->next();
      // Thrown to reach the outer handler, which treats a code without a value as a broken section
      // and not as one bad value.
      if (value.isNull())
        throw OdError(eInvalidInput);
      bool damaged = false;
      try {
        // The kind is tested first, because isDamagedReal answers false for a real variable whose
        // value does not read as a number. Text stored under DIMSCALE is thus caught here, and a
        // negative number by the second call.
        readAsVariable(groupCode, value.get(), database);
        damaged = isDamagedReal(groupCode, value.get(), database);
      } catch (const OdError& error) {
        if (!isWrongKind(error))
          throw;
        damaged = true;
      }
      if (damaged) {
        report(oddbAuditText(database, eDimensionOverridesDataWithGroupCode, groupCode),
               eSetToDefault);
        // Only the value item is overwritten; its code item stays, so the override remains but now
        // holds the default. A damaged value always belongs to a known variable, as codes of no
        // variable are neither read nor judged.
        if (fix)
          value->copyFrom(defaults.getByDxfCode(groupCode).get());
      }
      code = value->next();
    } catch (const OdError&) {
      // In fix mode the items have just been cut off the chain, so the walk must end. Otherwise it
      // moves on by one item, not two, and continues only if that item is a 1070.
      if (fix) {
        removeSection();
        break;
      }
      report(oddbAuditText(database, eDimensionOverrides), eRemoved);
      code = code->next();
    }
  }

  if (findings == 0)
    return;
  auditInfo->addErrorsFound(findings);
  if (!fix)
    return;
  // The object was opened for read only, so it has to be made writable before the repaired chain
  // is stored.
  oddbOpenForRepair(object.get());
  object->setXData(chain.get());
  auditInfo->addErrorsFixed(findings);
}

bool oddbRepairDimVarOverridesOnLoad(OdDbObject* object, OdAuditInfo* auditInfo) {
  return oddbRepairDimVarOverridesOnLoad(object, auditInfo, object->getXData(OdString(kAcad)));
}

// A narrower pass than the audit: it replaces damaged reals and leaves wrong kinds and broken
// structure alone. It returns true only if something was replaced and stored. The object is not
// opened for writing here, so the caller must pass it in a state that setXData accepts.
bool oddbRepairDimVarOverridesOnLoad(OdDbObject* object, OdAuditInfo* auditInfo,
                                     const OdResBufPtr& chain) {
  if (chain.isNull())
    return false;
  OdDbDatabase* database = object->database();
  OdDimensionInfo defaults;
  defaults.setDefaults(database && database->getMEASUREMENT() == 1 ? 1 : 0);
  OdResBufPtr code;
  try {
    const OdResBufPtr openBrace = oddbFindXDataOpenBrace(chain.get());
    code = openBrace.isNull() ? OdResBufPtr() : openBrace->next();
  } catch (const OdError&) {
    // A broken section is the audit's to judge; drawing falls back on the style.
    return false;
  }
  OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  OdInt32 repaired = 0;
  while (!code.isNull() && code->groupCode() == kPairCode) {
    const OdResBufPtr value = code->next();
    // An incomplete pair ends the walk without an error; the values replaced before it are still
    // stored below.
    if (value.isNull())
      break;
    int groupCode = 0;
    try {
      groupCode = code->getInt16();
    } catch (const OdError&) {
      break;
    }
    if (isDamagedReal(groupCode, value.get(), database)) {
      ++repaired;
      value->copyFrom(defaults.getByDxfCode(groupCode).get());
      const OdString what =
          oddbAuditText(database, eDimensionOverridesDataWithGroupCode, groupCode);
      // With an audit under way the finding goes into its report; otherwise the host, if there is
      // one, gets a warning that names the object.
      if (auditInfo) {
        auditInfo->printError(object, what, oddbAuditText(database, eInvalid),
                              oddbAuditText(database, eSetToDefault));
      } else if (host) {
        host->warning(oddbFormatObject(object) + OdString(u": ") + what + OdString(u" - ") +
                      oddbAuditText(database, eSetToDefault));
      }
    }
    code = value->next();
  }
  if (repaired == 0)
    return false;
  object->setXData(chain.get());
  // The values are already replaced at this point, so the same number counts as found and as
  // fixed.
  if (auditInfo) {
    auditInfo->addErrorsFound(repaired);
    auditInfo->addErrorsFixed(repaired);
  }
  return true;
}
