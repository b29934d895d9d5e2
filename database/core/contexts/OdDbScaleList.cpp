/*
 * Keeps a database's scale list and its annotation-scale collections in step, in both directions
 * of need. A list without entries is filled from a constant table: scale objects are built, stored
 * in the list in one call, then opened again by id so that each gives a context to the
 * collections. A list that already has entries is instead walked entry by entry to fill an empty
 * collection. The database's context manager supplies the collections, and either may be absent,
 * so each pointer is tested before use. The table's order carries meaning, since its first row
 * becomes both the unit scale and the current annotation scale.
 */
#include "database/core/contexts/OdDbScaleList.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "runtime/text/OdString.h"

#include <array>
#include <iterator>
#include <utility>

namespace {

// One row of the table below. The ratio is paper units by drawing units, so "1/8\" = 1'-0\"" with
// 0.125 and 12 stands for 0.125 / 12 = 1/96.
struct DefaultScale {
  const OdChar* key;
  const OdChar* name;
  double paperUnits;
  double drawingUnits;
};

// Imperial scales are kept in inches against twelve inches of drawing.
constexpr DefaultScale kDefaultScales[] = {
    {u"A0", u"1:1", 1, 1},
    {u"A1", u"1:2", 1, 2},
    {u"A2", u"1:4", 1, 4},
    {u"A3", u"1:5", 1, 5},
    {u"A4", u"1:8", 1, 8},
    {u"A5", u"1:10", 1, 10},
    {u"A6", u"1:16", 1, 16},
    {u"A7", u"1:20", 1, 20},
    {u"A8", u"1:30", 1, 30},
    {u"A9", u"1:40", 1, 40},
    {u"B0", u"1:50", 1, 50},
    {u"B1", u"1:100", 1, 100},
    {u"B2", u"2:1", 2, 1},
    {u"B3", u"4:1", 4, 1},
    {u"B4", u"8:1", 8, 1},
    {u"B5", u"10:1", 10, 1},
    {u"B6", u"100:1", 100, 1},
    {u"B7", u"1/128\" = 1'-0\"", 0.0078125, 12},
    {u"B8", u"1/64\" = 1'-0\"", 0.015625, 12},
    {u"B9", u"1/32\" = 1'-0\"", 0.03125, 12},
    {u"C0", u"1/16\" = 1'-0\"", 0.0625, 12},
    {u"C1", u"3/32\" = 1'-0\"", 0.09375, 12},
    {u"C2", u"1/8\" = 1'-0\"", 0.125, 12},
    {u"C3", u"3/16\" = 1'-0\"", 0.1875, 12},
    {u"C4", u"1/4\" = 1'-0\"", 0.25, 12},
    {u"C5", u"3/8\" = 1'-0\"", 0.375, 12},
    {u"C6", u"1/2\" = 1'-0\"", 0.5, 12},
    {u"C7", u"3/4\" = 1'-0\"", 0.75, 12},
    {u"C8", u"1\" = 1'-0\"", 1, 12},
    {u"C9", u"1-1/2\" = 1'-0\"", 1.5, 12},
    {u"D0", u"3\" = 1'-0\"", 3, 12},
    {u"D1", u"6\" = 1'-0\"", 6, 12},
    {u"D2", u"1'-0\" = 1'-0\"", 12, 12},
};

// Sizes each parallel array in this file, so a row added to the table is carried through without
// another change.
constexpr std::size_t kDefaultScaleCount = std::size(kDefaultScales);

// The table's keys and names in static storage, shared by the entries and scales without a copy.
template <std::size_t... I>
constexpr std::array<OdSharedLiteral, kDefaultScaleCount> makeKeyTexts(std::index_sequence<I...>) {
  return {OdSharedLiteral(kDefaultScales[I].key)...};
}
template <std::size_t... I>
constexpr std::array<OdSharedLiteral, kDefaultScaleCount> makeNameTexts(std::index_sequence<I...>) {
  return {OdSharedLiteral(kDefaultScales[I].name)...};
}
// constinit makes the compiler reject the table unless it is initialized statically, so its use
// does not depend on the order in which other static objects are constructed.
constinit std::array<OdSharedLiteral, kDefaultScaleCount> g_keyTexts =
    makeKeyTexts(std::make_index_sequence<kDefaultScaleCount>());
constinit std::array<OdSharedLiteral, kDefaultScaleCount> g_nameTexts =
    makeNameTexts(std::make_index_sequence<kDefaultScaleCount>());

struct Collections {
  OdDbAnnotationScaleCollection* scales = nullptr;
  OdDbAnnotationScaleCollection* views = nullptr;
};

// Both pointers stay null without a context manager. The dynamic_cast also gives null for a
// collection that is missing or of another type, so callers treat these cases alike.
Collections collectionsOf(OdDbDatabase* database) {
  Collections result;
  const OdDbObjectContextManagerPtr manager = database->objectContextManager();
  if (manager.isNull())
    return result;
  result.scales = dynamic_cast<OdDbAnnotationScaleCollection*>(
      manager->getContextCollection(OdString(kAnnotationScalesCollectionName)));
  result.views = dynamic_cast<OdDbAnnotationScaleCollection*>(
      manager->getContextCollection(OdString(kAnnotationScaleViewCollectionName)));
  return result;
}

} // namespace

// Safe to repeat in effect: a list with entries is left as it is, and the collections and current
// scale are then not touched either.
void odDbCreateDefaultScaleList(OdDbDatabase* database) {
  const OdDbDictionaryPtr named = OdDbDictionary::castChecked(
      database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite).get());
  const Collections collections = collectionsOf(database);
  const OdString listName(u"ACAD_SCALELIST");
  const OdDbObjectId entryId = named->getEntryId(listName);
  OdDbDictionaryPtr scaleList;
  if (entryId.isValid()) {
    scaleList = OdDbDictionary::castChecked(entryId.openObjectOrThrow(OdDb::kForWrite).get());
  } else {
    scaleList = OdDbDictionary::createObject();
    // The new list enters the named-objects dictionary while still empty, so the scales added
    // below join a list that is already in place.
    named->setEntry(listName, scaleList.get());
  }
  // A single entry is enough to stop here; missing defaults are not added to a partly filled list.
  if (scaleList->numEntries() != 0)
    return;
  std::array<OdString, kDefaultScaleCount> keys;
  std::array<OdDbObjectPtr, kDefaultScaleCount> scales;
  for (std::size_t index = 0; index < kDefaultScaleCount; ++index) {
    const DefaultScale& entry = kDefaultScales[index];
    const OdDbScalePtr scale = OdDbScale::createObject();
    scale->setScaleName(g_nameTexts[index].string());
    scale->setDrawingUnits(entry.drawingUnits);
    scale->setPaperUnits(entry.paperUnits);
    // Row 0 is "1:1"; moving another row to the front would change which scale is marked as the
    // unit scale and made current.
    scale->setIsUnitScale(index == 0);
    g_keyTexts[index].shareInto(keys[index]);
    scales[index] = scale;
  }
  std::array<OdDbObjectId, kDefaultScaleCount> ids;
  // The four arrays are parallel: ids[i] receives the id of scales[i], and the loop below depends
  // on that match to recognise "1:1" by its index.
  scaleList->setNewEntries(keys.data(), scales.data(), kDefaultScaleCount, ids.data());
  if (!collections.scales && !collections.views)
    return;
  for (std::size_t index = 0; index < kDefaultScaleCount; ++index) {
    const OdDbScalePtr scale =
        OdDbScale::castChecked(ids[index].openObjectOrThrow(OdDb::kForRead).get());
    // Stays null when only the view collection exists; the current annotation scale is then left
    // unchanged, because it is taken from the scale collection's context.
    OdDbAnnotationScalePtr context;
    if (collections.scales)
      context = collections.scales->setScaleContext(scale.get());
    if (collections.views)
      collections.views->setScaleContext(scale.get());
    if (index == 0 && !context.isNull())
      OdDbDatabaseImpl::getImpl(database)->setCurrentAnnoScale(context);
  }
}

// Meant for a list that came with entries. It never writes to the list itself, which is opened for
// read, though a proxy entry may be converted.
void odDbSyncScaleCollections(const OdDbObjectId& scaleListId) {
  if (!scaleListId.isValid())
    return;
  OdDbDatabase* database = scaleListId.database();
  const Collections collections = collectionsOf(database);
  // The scale collection alone decides: if it is missing or already holds a context, the view
  // collection is not filled either, and a second call does nothing.
  if (!collections.scales || !collections.scales->isEmpty())
    return;
  const OdDbDictionaryPtr scaleList =
      OdDbDictionary::castChecked(scaleListId.openObjectOrThrow(OdDb::kForRead).get());
  for (OdDbDictionaryIteratorPtr entry = scaleList->newEntryIterator(); !entry->atEnd();
       entry->advance()) {
    OdDbScalePtr scale = OdDbScale::cast(entry->openObjectInMode(OdDb::kForRead).get());
    if (scale.isNull()) {
      // A proxy of a scale converts with the parameters of the database's own loading.
      const OdDbObjectPtr object = entry->openObjectInMode(OdDb::kForWrite);
      // Entries that do not open, or that open as an ordinary object of another class, are passed
      // over without an error.
      if (object.isNull() || !OdDbObjectImpl::getImpl(object.get())->isProxy())
        continue;
      object->convertAfterLoad(OdDb::kDwg, database->originalFileVersion());
      // The id is opened afresh rather than casting `object`, which still refers to what was
      // opened before the conversion.
      scale = OdDbScale::cast(entry->entryId().openObjectOrNull(OdDb::kForRead).get());
      if (scale.isNull())
        continue;
    }
    collections.scales->setScaleContext(scale.get());
    if (collections.views)
      collections.views->setScaleContext(scale.get());
  }
}

// The id is opened and checked before the collection is tested, so a wrong id throws even when the
// collection is null.
void odDbAddScaleById(OdDbAnnotationScaleCollection* collection, const OdDbObjectId& scaleId) {
  const OdDbScalePtr scale =
      OdDbScale::castChecked(scaleId.openObjectOrThrow(OdDb::kForRead).get());
  if (collection)
    collection->setScaleContext(scale.get());
}
