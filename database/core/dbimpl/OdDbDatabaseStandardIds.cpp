// The standard records and dictionaries of a database, reached by role and created on demand.
// Most answers are cached in the implementation and looked up again when the cached id has no
// object or its object is erased; nothing clears a cache when its object goes.

#include "database/core/dbimpl/OdDbDatabase.h"

#include "database/core/contexts/OdDbScaleList.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbStandardStyleIds.h"
#include "database/core/dbimpl/OdDbUndoSuspension.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdCmColor.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <optional>

namespace {

using CacheField = OdDbObjectId OdDbDatabaseImpl::*;
using MakeContents = OdDbObjectId (*)(OdDbDatabase* database, OdDbDictionary* named,
                                      const OdString& entryName);

// When an entry is made while creation is asked for.
enum class Remake {
  // An entry that is absent and an entry whose object is erased are both replaced; the test is
  // isErased() on the id just looked up.
  kWhenMissingOrErased,
  // Only a null id counts as missing. An entry that is still listed but whose object is erased is
  // left alone, and its id is returned even when creation was asked for.
  kWhenMissing,
};

// The null id of a cache that was never filled has to count as erased here, since this is the only
// test that sends most getters to their lookup.
bool isValidCache(const OdDbObjectId& id) {
  return !id.isErased();
}

// Takes a const database and gives back a mutable implementation, which is what lets the const
// getters below refill their caches.
OdDbDatabaseImpl* implOf(const OdDbDatabase* database) {
  return OdDbDatabaseImpl::getImpl(database);
}

// Has the signature of MakeContents so that namedEntry can call it like the makers that fill their
// dictionary; the database is not needed for an empty one.
OdDbObjectId makeEmptyDictionary(OdDbDatabase*, OdDbDictionary* named, const OdString& entryName) {
  return named->setEntry(entryName, OdDbDictionary::createObject().get());
}

// "Standard", with elements at 0.5 and -0.5 by layer on the ByLayer linetype as cached.
OdDbObjectId makeMlineStyles(OdDbDatabase* database, OdDbDictionary* named,
                             const OdString& entryName) {
  const OdDbDictionaryPtr styles = OdDbDictionary::createObject();
  // The dictionary is entered under the named objects before the style is put into it, so its id
  // is known and the style goes into a dictionary that already has its place.
  const OdDbObjectId stylesId = named->setEntry(entryName, styles.get());
  const OdDbMlineStyleBasePtr standard =
      oddbCreateStandardMlineStyle(implOf(database)->m_linetypeByLayerId);
  styles->setEntry(OdString(u"Standard"), standard.get());
  return stylesId;
}

// A dictionary with default holding the place holder "Normal", its default.
OdDbObjectId makePlotStyleNames(OdDbDatabase*, OdDbDictionary* named, const OdString& entryName) {
  const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::createObject();
  const OdDbObjectId namesId = named->setEntry(entryName, names.get());
  const OdRxObjectPtr created = odrxCreateObjectByClassName(OdString(u"AcDbPlaceHolder"));
  // The cast gives null both when no object was created and when the created one is no OdDbObject,
  // so the one test below covers both cases.
  auto* placeHolder = dynamic_cast<OdDbObject*>(created.get());
  if (!placeHolder)
    throw OdError(eNotInitializedYet);
  // The inner setEntry runs first and gives the place holder's id, which then becomes the default.
  // The entry and the default therefore name the same object.
  names->setDefaultId(names->setEntry(OdString(u"Normal"), placeHolder));
  return namesId;
}

// The named-objects dictionary's entry, cached, made by `make` when creation is asked for and
// `remake` says so, with undo suspended meanwhile unless `keepUndo`.
OdDbObjectId namedEntry(OdDbDatabase* database, CacheField cache, const OdChar* entryName,
                        bool createIfNotFound, Remake remake, MakeContents make,
                        bool keepUndo = false) {
  // A hit on the cache returns before the named-objects dictionary is opened. On a miss the entry
  // is looked up by name, and only an entry that counts as missing under `remake` is made.
  OdDbDatabaseImpl* databaseImpl = implOf(database);
  // This is a reference to the field that the member pointer selects, so each assignment to it
  // below updates the database's cache directly.
  OdDbObjectId& cached = databaseImpl->*cache;
  if (isValidCache(cached))
    return cached;
  const OdString name(entryName);
  const OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForRead);
  // The result is stored even when it is null or erased. That does no lasting harm, because
  // isValidCache refuses such an id and the next call looks the name up again.
  cached = named->getEntryId(name);
  // For example, a non-null id of an erased object gives false with kWhenMissing, so that id is
  // returned, but true with kWhenMissingOrErased, so a new entry is made.
  const bool missing = remake == Remake::kWhenMissing ? cached.isNull() : cached.isErased();
  if (!createIfNotFound || !missing)
    return cached;
  // The suspension is optional yet declared at function level, so that once started it lasts
  // through `make` until the return or a throw. A local inside the if would end before anything is
  // created.
  std::optional<OdDbUndoSuspension> suspension;
  if (!keepUndo)
    suspension.emplace(databaseImpl);
  // The dictionary was opened for read, which is enough for a lookup. It is upgraded only now,
  // because `make` enters the new object through this same pointer.
  named->upgradeToWrite();
  cached = make(database, named.get(), name);
  return cached;
}

// Covers the entries that start as an empty dictionary. It leaves keepUndo at false, so their
// creation always runs with undo suspended.
OdDbObjectId plainEntry(OdDbDatabase* database, CacheField cache, const OdChar* entryName,
                        bool createIfNotFound, Remake remake = Remake::kWhenMissingOrErased) {
  return namedEntry(database, cache, entryName, createIfNotFound, remake, &makeEmptyDictionary);
}

// Refreshes the ByLayer and ByBlock caches from the linetype table.
void refreshLinetypeCaches(const OdDbDatabase* database, const OdDbSymbolTable* linetypes) {
  // Both ids are taken from the one open table and both fields are overwritten, even if only one
  // was stale.
  OdDbDatabaseImpl* databaseImpl = implOf(database);
  databaseImpl->m_linetypeByLayerId = oddbSymbolTableRecordId(linetypes, OdString(u"ByLayer"));
  databaseImpl->m_linetypeByBlockId = oddbSymbolTableRecordId(linetypes, OdString(u"ByBlock"));
}

// A record of the table found by name, cached.
OdDbObjectId cachedRecord(const OdDbDatabase* database, CacheField cache,
                          const OdDbObjectId& tableId, const OdChar* recordName) {
  // Nothing is created here: a name the table does not hold leaves an id that fails the cache
  // test, and the next call searches again.
  OdDbObjectId& cached = implOf(database)->*cache;
  if (!isValidCache(cached)) {
    const OdDbSymbolTablePtr table = oddbOpenSymbolTable(tableId);
    cached = oddbSymbolTableRecordId(table.get(), OdString(recordName));
  }
  return cached;
}

} // namespace

OdDbObjectId OdDbDatabase::getLayoutDictionaryId(bool createIfNotFound) {
  return plainEntry(this, &OdDbDatabaseImpl::m_layoutDictionaryId, u"ACAD_LAYOUT",
                    createIfNotFound);
}

OdDbObjectId OdDbDatabase::getPlotSettingsDictionaryId(bool createIfNotFound) {
  return plainEntry(this, &OdDbDatabaseImpl::m_plotSettingsDictionaryId, u"ACAD_PLOTSETTINGS",
                    createIfNotFound);
}

OdDbObjectId OdDbDatabase::getColorDictionaryId(bool createIfNotFound) {
  return plainEntry(this, &OdDbDatabaseImpl::m_colorDictionaryId, u"ACAD_COLOR", createIfNotFound);
}

// Goes to namedEntry directly because plainEntry cannot pass keepUndo; the dictionary is made
// without suspending undo.
OdDbObjectId OdDbDatabase::getGroupDictionaryId(bool createIfNotFound) {
  return namedEntry(this, &OdDbDatabaseImpl::m_groupDictionaryId, u"ACAD_GROUP", createIfNotFound,
                    Remake::kWhenMissingOrErased, &makeEmptyDictionary, /*keepUndo=*/true);
}

// Like the group dictionary it is made with undo left running, but makeMlineStyles also puts the
// style "Standard" into it, which oddbStandardMLineStyleId relies on.
OdDbObjectId OdDbDatabase::getMLineStyleDictionaryId(bool createIfNotFound) {
  return namedEntry(this, &OdDbDatabaseImpl::m_mlineStyleDictionaryId, u"ACAD_MLINESTYLE",
                    createIfNotFound, Remake::kWhenMissingOrErased, &makeMlineStyles,
                    /*keepUndo=*/true);
}

OdDbObjectId OdDbDatabase::getPlotStyleNameDictionaryId(bool createIfNotFound) {
  // The cache is tested here as well as in namedEntry, so that the extra open of the named-objects
  // dictionary below is paid only on a miss.
  OdDbObjectId& cached = impl()->m_plotStyleNameDictionaryId;
  if (isValidCache(cached))
    return cached;
  // Unlike the other entries, a named-objects dictionary that does not open gives the null id
  // and leaves the cache alone.
  const OdDbObjectPtr object = getNamedObjectsDictionaryId().openObjectOrNull(OdDb::kForRead);
  // The cast fails for an object that did not open and for one of another class alike; both return
  // before namedEntry can write to the cache.
  if (!dynamic_cast<OdDbDictionary*>(object.get()))
    return OdDbObjectId();
  return namedEntry(this, &OdDbDatabaseImpl::m_plotStyleNameDictionaryId, u"ACAD_PLOTSTYLENAME",
                    createIfNotFound, Remake::kWhenMissingOrErased, &makePlotStyleNames);
}

// With kWhenMissing, an entry whose object is erased is not replaced: the caller gets the erased
// id, even with createIfNotFound set. The three style dictionaries that follow behave the same
// way.
OdDbObjectId OdDbDatabase::getTableStyleDictionaryId(bool createIfNotFound) {
  return plainEntry(this, &OdDbDatabaseImpl::m_tableStyleDictionaryId, u"ACAD_TABLESTYLE",
                    createIfNotFound, Remake::kWhenMissing);
}

OdDbObjectId OdDbDatabase::getMLeaderStyleDictionaryId(bool createIfNotFound) {
  return plainEntry(this, &OdDbDatabaseImpl::m_mleaderStyleDictionaryId, u"ACAD_MLEADERSTYLE",
                    createIfNotFound, Remake::kWhenMissing);
}

OdDbObjectId OdDbDatabase::getDetailViewStyleDictionaryId(bool createIfNotFound) {
  return plainEntry(this, &OdDbDatabaseImpl::m_detailViewStyleDictionaryId, u"ACAD_DETAILVIEWSTYLE",
                    createIfNotFound, Remake::kWhenMissing);
}

OdDbObjectId OdDbDatabase::getSectionViewStyleDictionaryId(bool createIfNotFound) {
  return plainEntry(this, &OdDbDatabaseImpl::m_sectionViewStyleDictionaryId,
                    u"ACAD_SECTIONVIEWSTYLE", createIfNotFound, Remake::kWhenMissing);
}

// A valid cache is not enough here when creation is asked for: the list is opened on each such
// call to see that it has entries. Without creation the id is returned unexamined, so it may
// belong to an empty list.
OdDbObjectId OdDbDatabase::getScaleListDictionaryId(bool createIfNotFound) {
  OdDbDatabaseImpl* databaseImpl = impl();
  OdDbObjectId& cached = databaseImpl->m_scaleListDictionaryId;
  const OdString name(u"ACAD_SCALELIST");
  if (!isValidCache(cached))
    cached = oddbOpenNamedObjects(this, OdDb::kForRead)->getEntryId(name);
  if (!createIfNotFound)
    return cached;
  // An empty list, or an entry that is no dictionary, is replaced like a missing one.
  if (!cached.isNull()) {
    const OdDbObjectPtr object = cached.openObjectOrNull(OdDb::kForRead);
    // A list with one entry is returned as it is; one with none falls through and is replaced by a
    // new dictionary under the same name.
    if (const auto* list = dynamic_cast<const OdDbDictionary*>(object.get());
        list && list->numEntries() != 0)
      return cached;
  }
  // Declared before both steps, so replacing the dictionary and filling it are covered by the same
  // suspension.
  const OdDbUndoSuspension suspension(databaseImpl);
  // The cache is set before the default scales are made. While the new list is still empty, a call
  // back into this getter with createIfNotFound true would replace it once more, so code that
  // fills the list must not make one.
  cached = oddbOpenNamedObjects(this, OdDb::kForWrite)
               ->setEntry(name, OdDbDictionary::createObject().get());
  odDbCreateDefaultScaleList(this);
  return cached;
}

OdDbObjectId OdDbDatabase::getMaterialDictionaryId(bool createIfNotFound) {
  OdDbDatabaseImpl* databaseImpl = impl();
  // The helper below returns nothing that is used here. As this is a reference to the field, the
  // id returned at the end is whatever m_materialDictionaryId holds after the helper has run.
  OdDbObjectId& cached = databaseImpl->m_materialDictionaryId;
  if (isValidCache(cached))
    return cached;
  cached = oddbOpenNamedObjects(this, OdDb::kForRead)->getEntryId(OdString(u"ACAD_MATERIAL"));
  if (createIfNotFound && cached.isErased()) {
    const OdDbUndoSuspension suspension(databaseImpl);
    oddbCreateDefaultMaterials(this);
  }
  return cached;
}

// Works as getMaterialDictionaryId does: the lookup result goes into the field, the helper runs
// with undo suspended if that id is erased, and the field is read again for the return.
OdDbObjectId OdDbDatabase::getVisualStyleDictionaryId(bool createIfNotFound) {
  OdDbDatabaseImpl* databaseImpl = impl();
  OdDbObjectId& cached = databaseImpl->m_visualStyleDictionaryId;
  if (isValidCache(cached))
    return cached;
  cached = oddbOpenNamedObjects(this, OdDb::kForRead)->getEntryId(OdString(u"ACAD_VISUALSTYLE"));
  if (createIfNotFound && cached.isErased()) {
    const OdDbUndoSuspension suspension(databaseImpl);
    oddbEnsureDefaultVisualStyles(this);
  }
  return cached;
}

// Neither cached nor created: each call opens the named-objects dictionary and returns what it
// holds under that name.
OdDbObjectId OdDbDatabase::getSectionManagerId() const {
  return oddbOpenNamedObjects(this, OdDb::kForRead)->getEntryId(OdString(u"ACAD_SECTION_MANAGER"));
}

OdDbObjectId OdDbDatabase::getLayerZeroId() const {
  return cachedRecord(this, &OdDbDatabaseImpl::m_layerZeroId, getLayerTableId(), u"0");
}

// Looked up by name on every call, with no cache. Without creation the caller gets the found id as
// it is, which may be null or erased.
OdDbObjectId OdDbDatabase::getLayerDefpointsId(bool createIfNotFound) {
  const OdString name(u"Defpoints");
  const OdDbObjectId found = oddbFindLayerId(this, name);
  if (!createIfNotFound || !found.isErased())
    return found;
  const OdDbUndoSuspension suspension(impl());
  const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  // The name is set before the record is added, because the table finds its records by name.
  layer->setName(name);
  return oddbSymbolTableAdd(getLayerTableId(), layer.get());
}

// On a miss, the ByLayer and ByBlock caches are refreshed too, while the linetype table is open
// anyway. On a hit they are left as they are.
OdDbObjectId OdDbDatabase::getLinetypeContinuousId() const {
  OdDbObjectId& cached = impl()->m_linetypeContinuousId;
  if (!isValidCache(cached)) {
    const OdDbSymbolTablePtr linetypes = oddbOpenSymbolTable(getLinetypeTableId());
    cached = oddbSymbolTableRecordId(linetypes.get(), OdString(u"Continuous"));
    refreshLinetypeCaches(this, linetypes.get());
  }
  return cached;
}

OdDbObjectId OdDbDatabase::getLinetypeByLayerId() const {
  const OdDbDatabaseImpl* databaseImpl = impl();
  // The temporary table pointer lives until the end of the whole expression, so the table stays
  // open while both names are looked up.
  if (!isValidCache(databaseImpl->m_linetypeByLayerId))
    refreshLinetypeCaches(this, oddbOpenSymbolTable(getLinetypeTableId()).get());
  return databaseImpl->m_linetypeByLayerId;
}

OdDbObjectId OdDbDatabase::getLinetypeByBlockId() const {
  const OdDbDatabaseImpl* databaseImpl = impl();
  if (!isValidCache(databaseImpl->m_linetypeByBlockId))
    refreshLinetypeCaches(this, oddbOpenSymbolTable(getLinetypeTableId()).get());
  return databaseImpl->m_linetypeByBlockId;
}

// Returns the first record of the table, whatever its name. oddbStandardTextStyleId searches for
// "Standard" instead, so the two can give different ids.
OdDbObjectId OdDbDatabase::getTextStyleStandardId() const {
  return oddbSymbolTableFirstRecordId(oddbOpenSymbolTable(getTextStyleTableId()).get());
}

// Also the first record by position, whereas oddbStandardDimStyleId searches by a name that
// depends on MEASUREMENT.
OdDbObjectId OdDbDatabase::getDimStyleStandardId() const {
  return oddbSymbolTableFirstRecordId(oddbOpenSymbolTable(getDimStyleTableId()).get());
}

OdDbObjectId OdDbDatabase::getRegAppAcadId() const {
  return cachedRecord(this, &OdDbDatabaseImpl::m_acadRegAppId, getRegAppTableId(), u"ACAD");
}

OdDbObjectId OdDbDatabase::getModelSpaceId() const {
  OdDbObjectId& cached = implOf(this)->m_modelSpaceId;
  if (!isValidCache(cached)) {
    const OdDbSymbolTablePtr table = oddbOpenSymbolTable(getBlockTableId());
    const auto* blocks = dynamic_cast<const OdDbBlockTable*>(table.get());
    // If the block table opens as some other class the null id is stored, which makes the next
    // call try again.
    cached = blocks ? blocks->getModelSpaceId() : OdDbObjectId();
  }
  return cached;
}

// Unlike the model space id this one is not cached, so each call gives the block table's present
// answer.
OdDbObjectId OdDbDatabase::getPaperSpaceId() const {
  const OdDbSymbolTablePtr table = oddbOpenSymbolTable(getBlockTableId());
  const auto* blocks = dynamic_cast<const OdDbBlockTable*>(table.get());
  return blocks ? blocks->getPaperSpaceId() : OdDbObjectId();
}

// The field is read again after the helper, because the helper reports its result only through the
// database. The ByBlock and Global getters below rely on the same helper.
OdDbObjectId OdDbDatabase::getMaterialByLayerId() {
  if (!isValidCache(impl()->m_materialByLayerId))
    oddbEnsureDefaultMaterials(this);
  return impl()->m_materialByLayerId;
}

OdDbObjectId OdDbDatabase::getMaterialByBlockId() {
  if (!isValidCache(impl()->m_materialByBlockId))
    oddbEnsureDefaultMaterials(this);
  return impl()->m_materialByBlockId;
}

OdDbObjectId OdDbDatabase::getMaterialGlobalId() {
  if (!isValidCache(impl()->m_materialGlobalId))
    oddbEnsureDefaultMaterials(this);
  return impl()->m_materialGlobalId;
}

void oddbCreateMaterials(OdDbDatabase* database) {
  oddbCreateDefaultMaterials(database);
}

void oddbCreateVisualStyles(OdDbDatabase* database) {
  oddbEnsureDefaultVisualStyles(database);
}

namespace {

// The record of the name in the table, cached in the field while it is found.
OdDbObjectId standardRecord(OdDbDatabase* database, CacheField field, const OdDbObjectId& tableId,
                            const OdString& name) {
  OdDbObjectId& cached = implOf(database)->*field;
  // Tests for null only, unlike isValidCache: once a record was found its id keeps being returned,
  // even if the record is erased later. A name that was not found leaves null and is searched
  // again.
  if (cached.isNull()) {
    const OdDbObjectPtr object = tableId.openObjectOrNull();
    if (object) {
      // A table that does not open leaves the null id, but an object that opens as something other
      // than a symbol table is refused by the checked cast.
      const OdDbSymbolTablePtr table = OdDbSymbolTable::castChecked(object.get());
      cached = table->getAt(name);
    }
  }
  return cached;
}

} // namespace

OdDbObjectId oddbStandardTextStyleId(OdDbDatabase* database) {
  return standardRecord(database, &OdDbDatabaseImpl::m_standardTextStyleId,
                        database->getTextStyleTableId(), OdString(u"Standard"));
}

OdDbObjectId oddbStandardDimStyleId(OdDbDatabase* database) {
  // A MEASUREMENT of 0 selects "Standard" and any other value, such as 1, selects "ISO-25". The
  // choice counts only for the lookup that fills the cache.
  const OdString name(database->getMEASUREMENT() != 0 ? u"ISO-25" : u"Standard");
  return standardRecord(database, &OdDbDatabaseImpl::m_standardDimStyleId,
                        database->getDimStyleTableId(), name);
}

OdDbObjectId oddbStandardMLineStyleId(OdDbDatabase* database) {
  // Asking with creation means that a missing dictionary is made together with its "Standard"
  // style before the search below.
  const OdDbObjectPtr object =
      database->getMLineStyleDictionaryId(/*createIfNotFound=*/true).openObjectOrNull();
  if (object.isNull())
    return OdDbObjectId();
  const OdDbDictionaryPtr styles = OdDbDictionary::castChecked(object.get());
  // An empty dictionary throws, while one that has entries but none named "Standard" goes on to
  // the lookup and returns its result.
  if (styles->numEntries() == 0)
    throw OdError(eInvalidDrawing);
  return styles->getEntryId(OdString(u"Standard"));
}
