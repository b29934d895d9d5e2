/*
 * Tests a proposed system variable value and throws OdError_InvalidSysvarValue when it does not
 * fit, so that a setter can stop before it changes anything. Numbers are compared with inclusive
 * bounds and lineweights with a fixed list, neither of which needs a database. Id checks first
 * settle which database to work in, take the id of a table or dictionary from it, and then test
 * whether the new id is a member. The oddbCheck functions choose the container and say whether a
 * null id passes; the shared path lies in checkTable and checkDictionary.
 */
#include "database/core/sysvars/OdSysVarValueCheck.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"
#include "runtime/objects/OdError.h"

#include <algorithm>
#include <iterator>

namespace {

// The search in validate is linear, so the ascending order helps the reader but is not required.
constexpr OdInt32 kStandardLineWeights[] = {-3, -2, -1,  0,   5,   9,   13,  15,  18,
                                            20, 25, 30,  35,  40,  50,  53,  60,  70,
                                            80, 90, 100, 106, 120, 140, 158, 200, 211};

// Being noreturn lets checkDatabase end in this call without a return statement.
[[noreturn]] void refuse(const OdChar* name) {
  throw OdError_InvalidSysvarValue(OdString(name));
}

// The bounds are widened to OdInt32 for the error, which selects its integer form; both 16-bit
// types fit without loss, 65535 included.
template <class T>
void checkIntegerRange(const OdChar* name, T value, T min, T max) {
  if (value < min || value > max)
    throw OdError_InvalidSysvarValue(OdString(name), OdInt32(min), OdInt32(max));
}

// The database a check works in: the record's, else the new id's.
OdDbDatabase* checkDatabase(const OdSysVarIdCheck& check) {
  if (OdDbDatabase* database = check.database())
    return database;
  // The record may carry no database, while an id that belongs to one can still name it. A null id
  // gives none, so a null id in a record without a database ends in the refusal below.
  if (OdDbDatabase* database = check.value().database())
    return database;
  refuse(check.name());
}

// The member pointer names the getter of the table id, so one body serves every symbol table whose
// null rule is settled before the database is looked up.
void checkTable(const OdSysVarIdCheck& check, bool allowNull,
                OdDbObjectId (OdDbDatabase::*tableId)() const) {
  // This has to come before checkDatabase: a permitted null id must pass even when no database can
  // be found.
  if (allowNull && check.value().isNull())
    return;
  OdDbDatabase* database = checkDatabase(check);
  // A permitted null id has already returned, so a null id that gets this far must not be exempted
  // by the table test.
  check.validateTableMember((database->*tableId)(), /*allowNull=*/false);
}

// The counterpart of checkTable for dictionaries. The null test has to be made here because
// validateDictionaryEntry has no exemption of its own.
void checkDictionary(const OdSysVarIdCheck& check, bool allowNull,
                     OdDbObjectId (OdDbDatabase::*dictionaryId)(bool)) {
  if (allowNull && check.value().isNull())
    return;
  OdDbDatabase* database = checkDatabase(check);
  // The dictionary is requested before membership is tested, so a check can add a missing
  // dictionary to the database even when it then refuses the value.
  check.validateDictionaryEntry((database->*dictionaryId)(/*createIfNotFound=*/true));
}

} // namespace

template <>
void OdSysVarValueCheck<double>::validateRange(double min, double max) const {
  if (m_value < min || m_value > max)
    throw OdError_InvalidSysvarValue(OdString(m_name), min, max);
}

template <>
void OdSysVarValueCheck<OdInt16>::validateRange(OdInt16 min, OdInt16 max) const {
  checkIntegerRange(m_name, m_value, min, max);
}

template <>
void OdSysVarValueCheck<OdUInt16>::validateRange(OdUInt16 min, OdUInt16 max) const {
  checkIntegerRange(m_name, m_value, min, max);
}

template <>
OdDb::LineWeight OdSysVarValueCheck<OdDb::LineWeight>::validate() const {
  // Membership decides, not a range: 5 passes and 6 is refused although it lies between two listed
  // widths.
  if (std::find(std::begin(kStandardLineWeights), std::end(kStandardLineWeights),
                static_cast<OdInt32>(m_value)) == std::end(kStandardLineWeights))
    refuse(m_name);
  return m_value;
}

template <>
void OdSysVarValueCheck<OdDbObjectId>::validateTableMember(const OdDbObjectId& tableId,
                                                           bool allowNull) const {
  if (allowNull && m_value.isNull())
    return;
  // The smart pointer holds the table during the test and lets go of it on both ways out,
  // including the throw in refuse.
  const OdDbSymbolTablePtr table = oddbOpenSymbolTable(tableId);
  if (!oddbSymbolTableHasRecordId(table.get(), m_value))
    refuse(m_name);
}

template <>
void OdSysVarValueCheck<OdDbObjectId>::validateDictionaryEntry(
    const OdDbObjectId& dictionaryId) const {
  const OdDbObjectPtr object = dictionaryId.openObjectOrThrow(OdDb::kForRead);
  const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(object.get());
  if (!dictionary->hasEntryWithId(m_value))
    refuse(m_name);
}

void oddbCheckTextStyleId(const OdSysVarIdCheck& check, bool allowNull) {
  // The flag goes on to the table test instead of returning here, so a null id without a
  // database is refused even when null is allowed.
  OdDbDatabase* database = checkDatabase(check);
  // With a database at hand, a null id and allowNull set, this returns before the table is opened.
  check.validateTableMember(database->getTextStyleTableId(), allowNull);
}

void oddbCheckLayerId(const OdSysVarIdCheck& check) {
  checkTable(check, false, &OdDbDatabase::getLayerTableId);
}

void oddbCheckLinetypeId(const OdSysVarIdCheck& check) {
  checkTable(check, true, &OdDbDatabase::getLinetypeTableId);
}

void oddbCheckDimStyleId(const OdSysVarIdCheck& check) {
  checkTable(check, false, &OdDbDatabase::getDimStyleTableId);
}

void oddbCheckUcsId(const OdSysVarIdCheck& check) {
  checkTable(check, true, &OdDbDatabase::getUCSTableId);
}

void oddbCheckBlockId(const OdSysVarIdCheck& check) {
  checkTable(check, true, &OdDbDatabase::getBlockTableId);
}

void oddbCheckMaterialId(const OdSysVarIdCheck& check) {
  checkDictionary(check, true, &OdDbDatabase::getMaterialDictionaryId);
}

void oddbCheckMLineStyleId(const OdSysVarIdCheck& check) {
  checkDictionary(check, false, &OdDbDatabase::getMLineStyleDictionaryId);
}

void oddbCheckPlotStyleNameId(const OdSysVarIdCheck& check) {
  checkDictionary(check, true, &OdDbDatabase::getPlotStyleNameDictionaryId);
}

void oddbCheckTableStyleId(const OdSysVarIdCheck& check) {
  checkDictionary(check, false, &OdDbDatabase::getTableStyleDictionaryId);
}

void oddbCheckMLeaderStyleId(const OdSysVarIdCheck& check) {
  checkDictionary(check, false, &OdDbDatabase::getMLeaderStyleDictionaryId);
}

void oddbCheckDetailViewStyleId(const OdSysVarIdCheck& check) {
  checkDictionary(check, false, &OdDbDatabase::getDetailViewStyleDictionaryId);
}

void oddbCheckSectionViewStyleId(const OdSysVarIdCheck& check) {
  checkDictionary(check, false, &OdDbDatabase::getSectionViewStyleDictionaryId);
}

void oddbCheckVisualStyleId(const OdSysVarIdCheck& check) {
  checkDictionary(check, true, &OdDbDatabase::getVisualStyleDictionaryId);
}
