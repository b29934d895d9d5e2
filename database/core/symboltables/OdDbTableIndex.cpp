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

namespace {

constexpr OdUInt32 kFirstUnused = 24;
constexpr OdUInt32 kByLayerCode = 29;

// clang-format off
constexpr std::array<OdInt16, 32> kLineweights = {
    0,  5,  9,  13, 15, 18, 20,  25,  30,  35,  40,  50,  53, 60, 70, 80,
    90, 100, 106, 120, 140, 158, 200, 211, 0, 0, 0, 0, 0, -1, -2, -3};
// clang-format on

} // namespace

OdInt32 oddbFindLineweightIndex(OdInt32 lineWeight) {
  for (OdUInt32 index = 0; index < kLineweights.size(); ++index) {
    if (kLineweights[index] == lineWeight)
      return OdInt32(index);
  }
  return -1;
}

OdInt32 oddbLineweightAtIndex(OdUInt32 index) {
  return index < kLineweights.size() ? kLineweights[index] : 0;
}

OdUInt8 oddbLineWeightToIndex(OdInt32 lineWeight) {
  // The unused codes 24-28 hold 0 too; the search meets code 0 first.
  const OdInt32 code = oddbFindLineweightIndex(lineWeight);
  return code < 0 ? 0 : OdUInt8(code);
}

OdInt32 oddbIndexToLineWeight(OdUInt32 code) {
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
    if (error.code() != eInvalidIndex)
      throw;
    return defaultId;
  }
}

OdUInt16 oddbTableRecordIndex(const OdDbSymbolTable* table, const OdDbObjectId& id) {
  table->requireOpenForRead();
  const OdInt32 position = OdDbSymbolTableImpl::getImpl(table)->indexOfId(id);
  if (position < 0)
    throw OdError_InvalidKey();
  return OdUInt16(position);
}

namespace {

OdDbSymbolTablePtr openTable(const OdDbObjectId& tableId) {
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
  style->addElement(0.5, byLayer, linetypeId);
  style->addElement(-0.5, byLayer, linetypeId);
  return style;
}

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
