/*
 * Translates between small stored numbers and the values they select: lineweights and codes of a
 * 32-entry table, plot scales and standard scale indexes, and linetype, layer or plot style name
 * ids and their positions. A record position out of range yields the caller's default id, while an
 * id missing from its table throws. The layer and linetype functions open the database's table for
 * read and pass it to one shared pair of helpers. The remaining functions build a two-line
 * multiline style and edit the "ACAD" extended data, where a marker pair can be appended and later
 * taken out.
 */
#include "database/core/symboltables/OdDbTableIndex.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/objects/OdError.h"

#include <array>
#include <cmath>

namespace {

// Codes 24 to 29 form one range that oddbIndexToLineWeight answers with -1, although the table
// holds 0 at 24 to 28.
constexpr OdUInt32 kFirstUnused = 24;
constexpr OdUInt32 kByLayerCode = 29;

// clang-format off
constexpr std::array<OdInt16, 32> kLineweights = {
    0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,  53, 60, 70, 80,
    90, 100, 106, 120, 140, 158, 200, 211, 0, 0, 0, 0, 0, -1, -2, -3};
// clang-format on

} // namespace

// Compares the full 32-bit value and returns the first match, so 25 gives 7 and -3 gives 31. A
// weight that is not listed, such as 26, gives -1.
OdInt32 oddbFindLineweightIndex(OdInt32 lineWeight) {
  for (OdUInt32 index = 0; index < kLineweights.size(); ++index) {
    if (kLineweights[index] == lineWeight)
      return OdInt32(index);
  }
  return -1;
}

// Codes 24 to 28 and codes past the table all give 0 here, so the result alone does not tell them
// from a real weight of 0.
OdInt32 oddbLineweightAtIndex(OdUInt32 index) {
  return index < kLineweights.size() ? kLineweights[index] : 0;
}

namespace {

// Differs from the search table only at index 28, which holds -1 here and 0 there. Searching this
// table instead would turn -1 into 28 rather than 29.
constexpr std::array<OdInt16, 32> kLineweightByIndex = {
    0,  5,   9,   13,  15,  18,  20,  25,  30, 35, 40, 50, 53, 60, 70, 80,
    90, 100, 106, 120, 140, 158, 200, 211, 0,  0,  0,  0,  -1, -1, -2, -3};
constexpr std::array<OdInt16, 32> kLineweightSearch = {
    0,  5,   9,   13,  15,  18,  20,  25,  30, 35, 40, 50, 53, 60, 70, 80,
    90, 100, 106, 120, 140, 158, 200, 211, 0,  0,  0,  0,  0,  -1, -2, -3};

// The stored factors of the standard plot scales 0 to 33.
constexpr std::array<double, 34> kStandardScaleFactors = {1.0,
                                                          0.0006510416666667,
                                                          0.0013020833333333,
                                                          0.0026041666666667,
                                                          0.0052083333333333,
                                                          0.0078125,
                                                          0.0104166666666667,
                                                          0.015625,
                                                          0.0208333333333333,
                                                          0.03125,
                                                          0.0416666666666667,
                                                          0.0625,
                                                          0.0833333333333333,
                                                          0.25,
                                                          0.5,
                                                          1.0,
                                                          1.0,
                                                          0.5,
                                                          0.25,
                                                          0.2,
                                                          0.125,
                                                          0.1,
                                                          0.0625,
                                                          0.05,
                                                          0.03333333333333,
                                                          0.025,
                                                          0.02,
                                                          0.01,
                                                          2.0,
                                                          4.0,
                                                          8.0,
                                                          10.0,
                                                          100.0,
                                                          1000.0};

} // namespace

OdInt32 oddbLineWeightByIndex(OdInt16 index) {
  // The unsigned cast turns a negative index into 32768 or more, so the single upper bound test
  // rejects it too.
  const OdUInt16 unsignedIndex = OdUInt16(index);
  return unsignedIndex < kLineweightByIndex.size() ? kLineweightByIndex[unsignedIndex] : 0;
}

OdInt32 oddbLineWeightIndex(OdInt32 lineWeight) {
  // Only the low 16 bits take part in the search, unlike in oddbFindLineweightIndex: 65561 is
  // looked up as 25 and gives 7.
  const OdInt16 value = OdInt16(lineWeight);
  for (std::size_t index = 0; index < kLineweightSearch.size(); ++index) {
    if (kLineweightSearch[index] == value)
      return OdInt32(index);
  }
  return -1;
}

OdInt32 oddbStandardScaleIndex(double scale) {
  // Both tolerance tests below are false for NaN, so without this exit it would match the first
  // factor tried.
  if (std::isnan(scale))
    return -1;
  // Runs downwards so that a factor listed more than once gives its highest index: 1.0 stands at
  // 0, 15 and 16 and gives 16, and 0.5 gives 17 rather than 14.
  for (OdInt32 index = 32; index >= 0; --index) {
    const double difference = kStandardScaleFactors[std::size_t(index)] - scale;
    if (!(difference > 1e-5) && !(difference < -1e-5))
      return index;
  }
  return -1;
}

OdUInt8 oddbLineWeightToIndex(OdInt32 lineWeight) {
  // The unused codes 24-28 hold 0 too; the search meets code 0 first.
  const OdInt32 code = oddbFindLineweightIndex(lineWeight);
  // An unlisted weight becomes code 0, the same code as weight 0, so it does not survive a round
  // trip.
  return code < 0 ? 0 : OdUInt8(code);
}

OdInt32 oddbIndexToLineWeight(OdUInt32 code) {
  // Only the low byte counts: 0x11F is read as 31 and gives -3. Codes of 32 and above after the
  // mask give -1.
  code &= 0xFF;
  if ((code >= kFirstUnused && code <= kByLayerCode) || code >= kLineweights.size())
    return -1;
  return kLineweights[code];
}

OdDbObjectId oddbTableRecordIdAtIndex(const OdDbSymbolTable* table, OdUInt16 index,
                                      const OdDbObjectId& defaultId) {
  table->requireOpenForRead();
  try {
    return OdDbSymbolTableImpl::getImpl(table)->idAt(index);
  } catch (const OdError& error) {
    // Only an invalid index is answered with the default; other errors reach the caller, as does a
    // failure of the read check made before the try block.
    if (error.code() != eInvalidIndex)
      throw;
    return defaultId;
  }
}

OdUInt16 oddbTableRecordIndex(const OdDbSymbolTable* table, const OdDbObjectId& id) {
  table->requireOpenForRead();
  const OdInt32 position = OdDbSymbolTableImpl::getImpl(table)->indexOfId(id);
  // There is no default in this direction: an id the table does not hold, possibly a null one,
  // ends in an exception instead of a made-up position.
  if (position < 0)
    throw OdError_InvalidKey();
  return OdUInt16(position);
}

namespace {

OdDbSymbolTablePtr openTable(const OdDbObjectId& tableId) {
  // The returned pointer holds the table. Callers use it as a temporary, which lives until the end
  // of the full expression and so covers the whole lookup.
  return OdDbSymbolTable::castChecked(tableId.openObjectOrThrow(OdDb::kForRead).get());
}

} // namespace

OdDbObjectId oddbLinetypeIdAtIndex(OdUInt16 index, OdDbDatabase* database,
                                   const OdDbObjectId& defaultId) {
  return oddbTableRecordIdAtIndex(openTable(database->getLinetypeTableId()).get(), index,
                                  defaultId);
}

OdDbObjectId oddbLayerIdAtIndex(OdUInt16 index, OdDbDatabase* database,
                                const OdDbObjectId& defaultId) {
  return oddbTableRecordIdAtIndex(openTable(database->getLayerTableId()).get(), index, defaultId);
}

OdUInt16 oddbLinetypeIndex(const OdDbObjectId& id, OdDbDatabase* database) {
  return oddbTableRecordIndex(openTable(database->getLinetypeTableId()).get(), id);
}

OdUInt16 oddbLayerIndex(const OdDbObjectId& id, OdDbDatabase* database) {
  return oddbTableRecordIndex(openTable(database->getLayerTableId()).get(), id);
}

OdDbObjectId oddbPlotStyleNameIdAtIndex(OdUInt32 index, OdDbDatabase* database) {
  const OdDbObjectId dictionaryId = database->getPlotStyleNameDictionaryId(false);
  if (dictionaryId.isNull())
    return OdDbObjectId();
  const OdDbDictionaryWithDefaultPtr dictionary =
      OdDbDictionaryWithDefault::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForRead).get());
  // The position is counted along the iterator's collated order, so an index is meaningful only
  // for that order and the dictionary's present entries. An index past the last entry gives the
  // dictionary's default entry.
  OdUInt32 position = 0;
  for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(OdDbDictionary::kDictCollated);
       !it->atEnd(); it->advance(), ++position) {
    if (position == index)
      return it->entryId();
  }
  return dictionary->defaultId();
}

OdDbMlineStyleBasePtr oddbCreateStandardMlineStyle(const OdDbObjectId& linetypeId) {
  const OdDbMlineStyleBasePtr style = OdDbMlineStyleBase::createObject();
  style->setName(OdString(u"Standard"));
  const OdCmColor byLayer(OdCmPackedColor::kByLayer);
  // The two lines lie 0.5 to either side of the axis, 1.0 apart, and share the ByLayer colour and
  // the given linetype. The style is returned without being added to a database here.
  style->addElement(0.5, byLayer, linetypeId);
  style->addElement(-0.5, byLayer, linetypeId);
  return style;
}

// The chain must come without its own 1001 group: it is linked behind the existing "ACAD" data, or
// behind a new header when the object has none.
void oddbAppendAcadXData(OdDbObject* object, OdResBuf* chain) {
  const OdString acad(u"ACAD");
  OdResBufPtr xdata = object->getXData(acad);
  if (xdata.isNull()) {
    xdata = OdResBuf::newRb(1001); // the application name group
    xdata->setString(acad);
  }
  OdResBuf::lastInChain(xdata.get())->setNext(chain);
  object->setXData(xdata.get());
}

namespace {

const OdChar kSavedByObjectVersion[] = u"AcDbSavedByObjectVersion";

} // namespace

// The marker is two adjacent items, the name (1000) followed by a 0 (1070). Each call appends
// another pair; existing ones are not looked for.
void oddbAppendSavedByObjectVersion(OdDbObject* object) {
  const OdResBufPtr marker = OdResBuf::newRbFromWideChars(1000, kSavedByObjectVersion);
  marker->setNext(OdResBuf::newRbInt16(1070, 0).get());
  oddbAppendAcadXData(object, marker.get());
}

bool oddbRemoveSavedByObjectVersion(OdDbObject* object) {
  const OdResBufPtr xdata = object->getXData(OdLiteralString(u"ACAD"));
  if (xdata.isNull())
    return false;
  OdResBufPtr previous = xdata;
  // The walk starts after the 1001 header, so there is always a previous item to relink. The group
  // code is tested first, so the string is read from 1000 items only.
  for (OdResBufPtr item = xdata->next(); !item.isNull(); previous = item, item = item->next()) {
    if (item->groupCode() != 1000 || item->getString() != kSavedByObjectVersion)
      continue;
    const OdResBufPtr after = item->next();
    // Drops the name together with the item behind it, relying on the pair staying adjacent:
    // header, A, name, 0, B becomes header, A, B. A name at the very end simply ends the chain at
    // its predecessor.
    previous->setNext(after.isNull() ? nullptr : after->next().get());
    object->setXData(xdata.get());
    // Stops at the first pair; a second one would need another call.
    return true;
  }
  return false;
}
