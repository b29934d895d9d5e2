// The recover of a 2004 or later file: the object map rebuilt from the object records when it is
// lost, the roots a lost header no longer names taken from the objects read, and the roots of the
// database that a damage took (a symbol table, the named-objects dictionary, a space) made again
// under their ids, with what named them as their owner.

#include "fileio/dwg/OdDwgFileLoader.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/services/OdDbVariableConversion.h"
#include "fileio/dwg/OdDwgFileStream.h"
#include "fileio/dwg/OdDwgObjectRecordWalk.h"
#include "fileio/dwg/OdObjLoadResolver.h"
#include "fileio/dwg/internal/OdDwgDetailedError.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "fileio/dwg/internal/OdDwgRootTables.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// A null id and an id whose object cannot be opened both give false. Where the difference matters,
// as in recreateRootObject, the caller tests isNull on its own, because a lost object still has an
// id worth keeping.
bool opens(const OdDbObjectId& id) {
  return !id.isNull() && !id.openObjectOrNull().isNull();
}

// Whether the id opens as an object of the class or of one derived from it.
bool opensAs(const OdDbObjectId& id, const OdRxClass* objectClass) {
  if (id.isNull())
    return false;
  // Opening may fail for an id that is not null, so the result is tested before its class is asked
  // for.
  const OdDbObjectPtr object = id.openObjectOrNull();
  return !object.isNull() && object->getRxClass()->isDerivedFrom(objectClass);
}

// The objects section of a paged file starts with this marker.
constexpr OdUInt32 kObjectsMarker = 0x0DCA;
// The type number of a drawing's first own class.
constexpr OdUInt32 kFirstClassType = 500;

// The objects read whose owner is `ownerId`, of the class when one is given.
std::vector<OdDbObjectPtr> ownedBy(OdDbDatabase* database, const OdDbObjectId& ownerId,
                                   const OdRxClass* objectClass) {
  // The whole object map is walked at each call, so the cost grows with the drawing and not with
  // the number of owned objects. The result follows the order of the map.
  std::vector<OdDbObjectPtr> owned;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return owned;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    // An object whose record is still waiting to be read is passed over, not loaded, so the answer
    // depends on what has been read before the call.
    if (it.stub()->hasFlag(OdDbStub::kLoadPending))
      continue;
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    // The class must match exactly, unlike in objectsOfClass: an object of a derived class is left
    // out. A null class takes whatever the owner owns, which remakeBlock uses to get entities,
    // block begin and end and dictionary in one pass.
    if (!object.isNull() && object->ownerId() == ownerId &&
        (!objectClass || object->getRxClass() == objectClass))
      owned.push_back(object);
  }
  return owned;
}

// The objects read of the class or of one derived from it.
std::vector<OdDbObjectPtr> objectsOfClass(OdDbDatabase* database, const OdRxClass* objectClass) {
  // This is the same walk as in ownedBy, but without regard to the owner and with derived classes
  // accepted.
  std::vector<OdDbObjectPtr> found;
  const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap();
  if (!map)
    return found;
  for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
    if (it.stub()->hasFlag(OdDbStub::kLoadPending))
      continue;
    const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
    if (!object.isNull() && object->getRxClass()->isDerivedFrom(objectClass))
      found.push_back(object);
  }
  return found;
}

// The standard dictionaries of the named-objects dictionary that the header keeps.
struct StandardDictionary {
  // A pointer to member, so that one table serves whichever database is at hand: impl->*field
  // gives a reference that can be read or replaced.
  OdDbObjectId OdDbDatabaseImpl::*field;
  const OdChar* name;
};
// The names serve twice: as the keys under which the named-objects dictionary holds these
// dictionaries, and as the marks by which takeRootsFromObjects tells that dictionary from other
// unowned ones. A row added here therefore also counts in that choice.
const StandardDictionary kStandardDictionaries[] = {
    {&OdDbDatabaseImpl::m_groupDictionaryId, u"ACAD_GROUP"},
    {&OdDbDatabaseImpl::m_mlineStyleDictionaryId, u"ACAD_MLINESTYLE"},
    {&OdDbDatabaseImpl::m_layoutDictionaryId, u"ACAD_LAYOUT"},
    {&OdDbDatabaseImpl::m_plotSettingsDictionaryId, u"ACAD_PLOTSETTINGS"},
    {&OdDbDatabaseImpl::m_plotStyleNameDictionaryId, u"ACAD_PLOTSTYLENAME"},
    {&OdDbDatabaseImpl::m_colorDictionaryId, u"ACAD_COLOR"},
    {&OdDbDatabaseImpl::m_materialDictionaryId, u"ACAD_MATERIAL"},
    {&OdDbDatabaseImpl::m_visualStyleDictionaryId, u"ACAD_VISUALSTYLE"},
    {&OdDbDatabaseImpl::m_tableStyleDictionaryId, u"ACAD_TABLESTYLE"},
    {&OdDbDatabaseImpl::m_mleaderStyleDictionaryId, u"ACAD_MLEADERSTYLE"},
    {&OdDbDatabaseImpl::m_scaleListDictionaryId, u"ACAD_SCALELIST"},
    {&OdDbDatabaseImpl::m_detailViewStyleDictionaryId, u"ACAD_DETAILVIEWSTYLE"},
    {&OdDbDatabaseImpl::m_sectionViewStyleDictionaryId, u"ACAD_SECTIONVIEWSTYLE"},
};

// The finding of a root whose id names an object that cannot be it: "<root>: <object>", the id
// forgotten.
void reportRootOfOtherKind(OdAuditInfo* auditInfo, OdDbHostAppServices* services,
                           const OdString& root, const OdDbObject* object) {
  // Only the finding is written here. The callers change the field themselves: one sets it to
  // null, the other puts the entry of the named-objects dictionary in its place.
  auditInfo->addErrorsFound(1);
  auditInfo->addErrorsFixed(1);
  auditInfo->printError(OdString(u".dwg file"), root + OdString(u": ") + oddbFormatObject(object),
                        oddbFormatMessage(services, eInvalid),
                        oddbFormatMessage(services, eSetToNull));
}

} // namespace

// Gives the new object only when one had to be made. A null result means that the field already
// opens as the right class, and the callers then skip the refilling, since an intact root still
// has its contents. The field is a reference and may hold another id afterwards.
OdDbObjectPtr OdDwgFileLoader::recreateRootObject(OdDbObjectId& field, OdRxClass* objectClass,
                                                  const OdString& root) {
  if (opensAs(field, objectClass))
    return OdDbObjectPtr();
  // An id that holds an object of another class keeps it: the root takes a new one.
  if (opens(field))
    field = OdDbObjectId();
  OdDbDatabase* db = database();
  // The class is known only at run time, so the instance is made through its descriptor and must
  // then prove to be a database object.
  const OdDbObjectPtr object = OdDbObject::cast(objectClass->createInstance());
  if (object.isNull())
    throw OdError_NotThatKindOfClass(nullptr, OdDbObject::classDescriptor());
  // With no id to keep, the database gives the new object one, and the field takes it.
  if (field.isNull()) {
    field = db->addObject(object.get());
  } else {
    // With an id left, its stub is used again, so that the objects which name the lost root by
    // this id find the new one without being changed themselves.
    OdDbStub* stub = field.stub();
    // What the stub still holds is let go first. The pending and erased flags go too before the
    // new object is bound: a stub still marked as pending would be passed over by the scans of the
    // object map above.
    stub->setObject(nullptr);
    stub->clearFlags(OdDbStub::kLoadPending | OdDbStub::kErased | OdDbStub::kPermanentlyErased);
    field.bindObject(object.get());
  }
  // Without a name of its own the root is reported by its class name, as the symbol tables and the
  // named-objects dictionary are; the layout dictionary gives ACAD_LAYOUT.
  reportRootCreated(eRootObject, root.isEmpty() ? objectClass->name() : root);
  return object;
}

// Each creation counts as one error found and one fixed, so the two totals stay in step. An empty
// argument picks the message without a parameter, as the spaces use it; the detail tells which
// layout a remade block belongs to.
void OdDwgFileLoader::reportRootCreated(OdResult finding, const OdString& argument,
                                        const OdString& detail) {
  OdAuditInfo* auditInfo = getAuditInfo();
  OdDbHostAppServices* services = database()->appServices();
  auditInfo->addErrorsFound(1);
  auditInfo->addErrorsFixed(1);
  auditInfo->printError(OdString(u".dwg file"),
                        argument.isEmpty() ? oddbFormatMessage(services, finding)
                                           : oddbFormatMessage(services, finding, argument),
                        detail, oddbFormatMessage(services, eCreated));
}

// The order matters. Surviving roots are taken first, so that none is made anew beside them; then
// come the symbol tables, because the spaces need the block table; then the spaces, the layout
// dictionary and the named-objects dictionary, which takes in the others; the linking of layouts
// to blocks comes last, when both exist.
void OdDwgFileLoader::recoverRootObjects() {
  takeRootsFromObjects();
  bool spaceRemade = false;
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  // The symbol tables (the viewport-entity table is one of files before 2004 only) take back the
  // records that name them.
  for (int row = 0; row < kR12SymbolTableCount; ++row) {
    if (row == kR12VxTable)
      continue;
    // A reference into the database: recreateRootObject may put a new id here, and the search for
    // records below then uses that one.
    OdDbObjectId& field = oddwgRootTableId(db, row);
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(recreateRootObject(field, oddwgRootTables[row].tableClass()));
    // Null here means that the table was intact, so its records are already in it and must not be
    // added again.
    if (table.isNull())
      continue;
    // Records are matched by the id the table has now. Those that name a table lost under another
    // id are not found by this search.
    for (const OdDbObjectPtr& object : ownedBy(db, field, oddwgRootTables[row].recordClass())) {
      const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(object);
      try {
        // A record the table refuses to add is still listed by its id in the handler, so one
        // refusal neither loses the record nor stops the recover.
        table->add(record.get());
      } catch (const OdError&) {
        OdDbSymbolTableImpl::getImpl(table.get())->appendLoadedId(record->objectId());
      }
    }
  }
  // The spaces: a block the drawing names as model or paper space, or a layout as its block, that
  // the damage took is made again under its id, with the entities that name it as their owner.
  const OdDbBlockTablePtr blocks =
      OdDbBlockTable::cast(impl->m_blockTableId.openObjectOrNull(OdDb::kForWrite));
  // Without a block table that opens there is nothing to list a space in, so both spaces and the
  // blocks of the other layouts are left alone.
  if (!blocks.isNull()) {
    auto* blocksImpl = static_cast<OdDbBlockTableImpl*>(OdDbSymbolTableImpl::getImpl(blocks.get()));
    // Makes an empty block under the id, or under a new id written back through the reference when
    // it is null, and then fills it from the objects that name it as their owner. The callers make
    // sure beforehand that the id does not open, as a live object there would be replaced.
    const auto remakeBlock = [&](OdDbObjectId& id, const OdString& name) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(name);
      if (id.isNull()) {
        id = blocks->add(block.get());
      } else {
        // As in recreateRootObject, the stub is emptied and its flags cleared before the block is
        // bound, so that layouts and entities naming this id reach the new block.
        OdDbStub* stub = id.stub();
        stub->setObject(nullptr);
        stub->clearFlags(OdDbStub::kLoadPending | OdDbStub::kErased | OdDbStub::kPermanentlyErased);
        id.bindObject(block.get());
        // Binding to a stub does not go through the table's add, so the owner is set by hand here.
        block->setOwnerId(impl->m_blockTableId);
        // The block table may have survived with this id in its list while only the block record
        // was lost. The test keeps the id from being listed twice.
        if (!blocks->has(id))
          blocksImpl->appendLoadedId(id);
      }
      // Its block begin and end and its extension dictionary come back too.
      OdDbBlockTableRecordImpl* blockImpl = OdDbBlockTableRecordImpl::getImpl(block.get());
      // Entities go into the block in the order of the object map. The block's own list was lost
      // with its record, so an earlier drawing order is not restored here.
      for (const OdDbObjectPtr& object : ownedBy(db, id, nullptr)) {
        if (object->getRxClass()->isDerivedFrom(OdDbBlockBegin::classDescriptor())) {
          blockImpl->m_blockBeginId = object->objectId();
          continue;
        }
        if (object->getRxClass()->isDerivedFrom(OdDbBlockEnd::classDescriptor())) {
          blockImpl->m_blockEndId = object->objectId();
          continue;
        }
        // Only the first dictionary found becomes the extension dictionary. A further one fails
        // this test and then the entity test below, and so stays out of the block.
        if (object->getRxClass()->isDerivedFrom(OdDbDictionary::classDescriptor()) &&
            blockImpl->extensionDictionary().isNull()) {
          blockImpl->setExtensionDictionary(object->objectId());
          continue;
        }
        if (OdDbEntity::cast(object).isNull())
          continue;
        try {
          // The search opened the object without asking for write access, so it is opened again
          // for writing. A failure to open ends in the same handler as a refusal by the block.
          const OdDbObjectPtr entity = object->objectId().openObjectOrThrow(OdDb::kForWrite);
          blockImpl->appendEntity(entity.get());
        } catch (const OdError&) {
          // An entity the block refuses stays out of it.
        }
      }
      // Layouts and blocks name each other, so a remade block calls for the linking at the end.
      spaceRemade = true;
    };
    for (const bool model : {true, false}) {
      // The two ids live in different places: model space in the database, paper space in the
      // block table. The reference lets the rest of the loop treat them alike and write a new id
      // straight back.
      OdDbObjectId& id = model ? impl->m_modelSpaceId : blocksImpl->m_paperSpaceId;
      if (opensAs(id, OdDbBlockTableRecord::classDescriptor())) {
        // A block table made again knows model space from the database.
        if (model)
          blocksImpl->m_modelSpaceId = id;
        continue;
      }
      // The id opens, but as something that is no block record. That object keeps its id, and the
      // space gets a fresh one from remakeBlock.
      if (opens(id))
        id = OdDbObjectId();
      // Must come before the copy of the id below, since a null id gets its value in this call.
      remakeBlock(id, OdString(model ? u"*Model_Space" : u"*Paper_Space"));
      if (model)
        blocksImpl->m_modelSpaceId = id;
      reportRootCreated(model ? eModelSpace : ePaperSpace);
    }
    // The other layouts' blocks, named as a new layout's block is.
    for (const OdDbObjectPtr& object : objectsOfClass(db, OdDbLayout::classDescriptor())) {
      // A copy is enough here: remakeBlock changes an id only when it is null, and null ids are
      // skipped next. The layout's own reference thus stays right.
      OdDbObjectId id = OdDbLayout::cast(object)->getBlockTableRecordId();
      // An id that opens is left as it is, whatever it opens as. This also covers two layouts that
      // name the same lost block: the first remakes it, and for the second it already opens.
      if (id.isNull() || opens(id))
        continue;
      // Several blocks can get this same name. They are listed in the block table by id and not
      // through add, as their ids are not null.
      remakeBlock(id, OdString(u"*Paper_Space"));
      reportRootCreated(ePaperSpace, OdString(),
                        OdDbLayout::cast(object)->getLayoutName() + oddbFormatObjectId(id));
    }
  }
  // The layouts' dictionary, which the drawing cannot do without, takes back the layouts that
  // named it as their owner (or an owner the damage took).
  const std::vector<OdDbObjectPtr> layoutsFound = objectsOfClass(db, OdDbLayout::classDescriptor());
  // A dictionary is made only if the database names one or a layout was found to put in it. As
  // elsewhere, a null result also stands for an intact dictionary, whose entries are then not
  // touched.
  const OdDbDictionaryPtr layouts =
      impl->m_layoutDictionaryId.isNull() && layoutsFound.empty()
          ? OdDbDictionaryPtr()
          : OdDbDictionary::cast(recreateRootObject(impl->m_layoutDictionaryId,
                                                    OdDbDictionary::classDescriptor(),
                                                    OdString(u"ACAD_LAYOUT")));
  if (!layouts.isNull()) {
    for (const OdDbObjectPtr& object : layoutsFound) {
      // A layout whose owner is another object that still opens stays with that owner. One whose
      // owner is null or cannot be opened is taken in.
      if (object->ownerId() != impl->m_layoutDictionaryId && opens(object->ownerId()))
        continue;
      const OdString name = OdDbLayout::cast(object)->getLayoutName();
      // Setting an entry under a name in use would displace the layout already there, so a free
      // name is sought: with Layout1 taken, the next one is entered as Layout1 (2), and a third as
      // Layout1 (3).
      OdString entry = name;
      for (int copy = 2; layouts->hasEntryNamed(entry); ++copy)
        entry.format(u"%ls (%d)", name.wideChars(), copy);
      layouts->setEntry(entry, object->objectId().openObjectOrThrow(OdDb::kForWrite).get());
    }
    // If the named-objects dictionary is lost as well, nothing happens here. It is made just
    // below, and the loop over the standard dictionaries then enters ACAD_LAYOUT with the others.
    if (const OdDbDictionaryPtr named = OdDbDictionary::cast(
            impl->m_namedObjectsDictionaryId.openObjectOrNull(OdDb::kForWrite)))
      named->setEntry(OdString(u"ACAD_LAYOUT"), layouts.get());
    // Set even when no block was remade, because the layouts in a new dictionary need linking too.
    spaceRemade = true;
  }
  // The named-objects dictionary takes back the standard dictionaries the header names.
  const OdDbDictionaryPtr named = OdDbDictionary::cast(
      recreateRootObject(impl->m_namedObjectsDictionaryId, OdDbDictionary::classDescriptor()));
  // Runs with effect only for a named-objects dictionary just made; for an intact one, named is
  // null. Ids that do not open are passed over, so no entry is made for a lost dictionary.
  for (const StandardDictionary& standard : kStandardDictionaries) {
    const OdDbObjectPtr dictionary =
        named.isNull() ? OdDbObjectPtr()
                       : (impl->*standard.field).openObjectOrNull(OdDb::kForWrite);
    if (!dictionary.isNull())
      named->setEntry(OdString(standard.name), dictionary.get());
  }
  // A space made again is its layout's block again.
  if (spaceRemade)
    oddbLinkLayoutsToBlocks(db);
}

void OdDwgFileLoader::rebuildObjectMap(OdStreamBuf* objects) {
  OdDbDatabase* db = database();
  OdAuditInfo* auditInfo = getAuditInfo();
  OdDbHostAppServices* services = db->appServices();
  // The whole section is held in memory and read with a 32-bit count, so an empty one or one above
  // 0x7FFFFFFF bytes, 2 GB less one, ends the recover here.
  const OdUInt64 length = objects->length();
  if (length == 0 || length > 0x7FFFFFFF)
    throw OdError(eRecoveryFailed);
  // A damaged page of the section gives what it still holds.
  std::vector<OdUInt8> bytes(static_cast<std::size_t>(length));
  objects->seek(0, OdDb::kSeekFromStart);
  objects->getBytes(bytes.data(), static_cast<OdUInt32>(length));
  // The walk begins behind the marker when it is there: a section that opens with the bytes CA 0D
  // 00 00 starts at 4, any other at 0. The length is tested first, so that fewer than four bytes
  // are never read as a marker.
  const OdUInt64 start = length >= 4 && OdDwgLE::getUInt32(bytes.data()) == kObjectsMarker ? 4 : 0;

  // Records whose handle the map's intact pages gave keep the map's place; a handle met again
  // keeps its first record.
  class Walk : public OdDwgObjectRecordWalk {
  public:
    // The class is local to a member function of the loader and so may use the loader's private
    // members, which it fills directly.
    Walk(OdDwgFileLoader* loader, OdDbDatabase* db, OdDbHostAppServices* services)
        : OdDwgObjectRecordWalk(loader), m_pLoader(loader), m_pDb(db), m_pServices(services) {}
    // Counts handles that the walk added, not records: a later record for a handle already walked
    // leaves it unchanged.
    OdUInt32 m_found = 0;

  private:
    OdSmartPtr<OdDwgFileSplitStream> newRecordStream() override {
      return m_pLoader->createObjectStream();
    }
    // When the class list is unknown, a type from 500 on cannot be resolved and gives null instead
    // of an error. Lower numbers do not depend on that list, so their failure is passed on, as is
    // any failure while the list is known.
    OdRxClass* classOfType(OdUInt32 type) override {
      try {
        return OdDwgObjectRecordWalk::classOfType(type);
      } catch (const OdError&) {
        if (!m_pLoader->m_classesUnknown || type < kFirstClassType)
          throw;
        return nullptr;
      }
    }
    void recordFound(const Record& record) override {
      const OdDbObjectId id = m_pDb->getObjectIdByHandle(record.handle, true);
      if (id.isNull())
        return;
      // A record met again supersedes the one the walk found before it: a save that changes an
      // object writes it after the records it leaves in place.
      const auto walked = m_walked.find(OdUInt64(record.handle));
      // The later offset takes the place of the earlier one at the same index. With records of one
      // handle at 100 and then at 900, the offset list keeps one entry, now 900, and the counts
      // and the list of walked ids do not change.
      if (walked != m_walked.end()) {
        const OdRxObjectPtr resolver = OdObjLoadResolver::create(id, record.offset, false);
        id.stub()->setObject(resolver.get());
        m_pLoader->m_recordOffsets[walked->second] = record.offset;
        return;
      }
      // A stub that holds something at this point got it from the pages of the map that could be
      // read, and keeps it. The test must stay behind the one above: stubs filled by this walk
      // hold a resolver too, and later records would otherwise be ignored.
      if (id.stub()->object())
        return;
      // The object itself is not read here. The resolver remembers the offset, and the pending
      // flag marks the stub as not yet loaded.
      const OdRxObjectPtr resolver = OdObjLoadResolver::create(id, record.offset, false);
      id.stub()->setObject(resolver.get());
      id.stub()->setFlags(OdDbStub::kLoadPending);
      ++m_pLoader->m_objectMapCount;
      // The index is taken before the offset is appended, so it is the position the offset is
      // about to get. Swapping the two lines would make it point one too far.
      m_walked.emplace(OdUInt64(record.handle), m_pLoader->m_recordOffsets.size());
      m_pLoader->m_recordOffsets.push_back(record.offset);
      // Kept for dropUnlistedEntities, which looks at the objects found by the walk alone and not
      // at those the map itself named.
      m_pLoader->m_walkedIds.push_back(id);
      ++m_found;
    }
    void damageFound(OdUInt64 at, OdUInt64 size, bool fits) override {
      OdString address;
      // The address is written as eight hex digits, so 0x1A2C reads 00001A2C. The section's length
      // limit above keeps offsets within it inside 32 bits.
      address.format(u"Object at address %08X", OdUInt32(at));
      // A record that fits is reported for its checksum, one that does not for its size. Either
      // way the walk only reports it here, and no stub is filled for it.
      m_pLoader->reportDamagedObject(
          fits ? oddbFormatMessage(m_pServices, eCRCDoesNotMatchIn, address)
               : oddbFormatMessage(m_pServices, eObjectAtAddressHasInvalidSize, OdUInt32(at),
                                   OdInt32(size)),
          eSkip, true);
    }

    // The pointers are borrowed: the walk lives on the stack of rebuildObjectMap and ends before
    // the loader and the database do.
    OdDwgFileLoader* m_pLoader;
    OdDbDatabase* m_pDb;
    OdDbHostAppServices* m_pServices;
    // The handles of the records found, each with the index of its offset in the record offsets.
    std::map<OdUInt64, std::size_t> m_walked;
  };
  Walk walk(this, db, services);
  walk.walk(bytes.data(), start, length);
  // Set before the test for an empty result, so the loader is marked as having rebuilt its map
  // even if the error below is thrown.
  m_objectMapRebuilt = true;
  // Finding nothing new is no failure as long as the intact pages of the map gave objects.
  if (walk.m_found == 0 && m_objectMapCount == 0)
    throw oddwgDetailedError(eRecoveryFailed,
                             OdString(u"the object map is lost and no object record can be read"));
  auditInfo->printInfo(oddbFormatMessage(services, eHandleTableObjectMapWasReconstructedFromObje));
}

// The walk also finds records that a save left behind after their entity was removed. They show in
// that their owner block does not list them: if a block lists A and B and the walk found A, B and
// C, all naming that block, C is dropped.
void OdDwgFileLoader::dropUnlistedEntities() {
  OdDbDatabase* db = database();
  OdDbHostAppServices* services = db->appServices();
  // The entities each block record lists, by the block; null for an owner that is no block record.
  std::map<OdDbStub*, std::unique_ptr<std::set<OdDbStub*>>> listedBy;
  // Builds the set of a block at the first entity that asks for it, so a block with many walked
  // entities is iterated once. An owner that is no block record leaves its slot null.
  const auto listed = [&](const OdDbObjectId& ownerId) {
    // The reference stays valid while further owners are added, since a std::map does not move its
    // elements.
    std::unique_ptr<std::set<OdDbStub*>>& entities = listedBy[ownerId.stub()];
    if (!entities) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(ownerId.openObjectOrNull());
      if (block.isNull())
        return static_cast<const std::set<OdDbStub*>*>(nullptr);
      entities = std::make_unique<std::set<OdDbStub*>>();
      for (OdDbObjectIteratorPtr it = block->newIterator(true, false); !it->done(); it->step())
        entities->insert(it->objectId().stub());
    }
    return static_cast<const std::set<OdDbStub*>*>(entities.get());
  };
  for (const OdDbObjectId& id : m_walkedIds) {
    // Opening loads the record if it is still pending. Objects that are no entities, or that
    // cannot be opened, are left alone.
    const OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrNull());
    // A block's begin and end belong to it without being listed.
    if (entity.isNull() || entity->getRxClass()->isDerivedFrom(OdDbBlockBegin::classDescriptor()) ||
        entity->getRxClass()->isDerivedFrom(OdDbBlockEnd::classDescriptor()))
      continue;
    const OdDbObjectId ownerId = entity->ownerId();
    // A null set means that there is no list to judge by: the owner is null, does not open or is
    // no block record. Such an entity is kept.
    const std::set<OdDbStub*>* entities = ownerId.isNull() ? nullptr : listed(ownerId);
    if (!entities || entities->count(id.stub()))
      continue;
    const OdDbSymbolTableRecordPtr owner = OdDbSymbolTableRecord::cast(ownerId.openObjectOrNull());
    OdString detail;
    detail.format(u"%ls%ls does not list it: a record the drawing had dropped",
                  owner.isNull() ? u"" : owner->getName().wideChars(),
                  oddbFormatObjectId(ownerId).wideChars());
    // Reported before the stub lets go of its object, because the message describes the entity.
    reportDamagedObject(oddbFormatMessage(services, eObject, oddbFormatObject(entity)), eRemoved,
                        true, detail);
    id.stub()->detachObject();
  }
  // The ids are used up, so a second call finds nothing to do.
  m_walkedIds.clear();
}

// Fills root ids from the objects already read; it creates nothing. The order counts: the ids of
// the tables and of the named-objects dictionary come first, because the later steps open these to
// find standard dictionaries, spaces and linetypes. Apart from the standard dictionaries, ids that
// are set are left alone, so the method can run from both readRootCandidates and
// recoverRootObjects.
void OdDwgFileLoader::takeRootsFromObjects() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  OdAuditInfo* auditInfo = getAuditInfo();
  OdDbHostAppServices* services = db->appServices();
  const auto taken = [&](const OdString& finding, const OdDbObjectId& id) {
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
    auditInfo->printError(OdString(u".dwg file"), finding, oddbFormatObjectId(id),
                          oddbFormatMessage(services, eRecover));
  };
  // A root whose id the header gives is made again under that id, which other objects name.
  bool lost = impl->m_namedObjectsDictionaryId.isNull();
  // One null id is enough to make the scan worthwhile, so the loop stops there. An id that is set
  // but does not open is not counted as lost.
  for (int row = 0; row < kR12SymbolTableCount && !lost; ++row)
    lost = row != kR12VxTable && oddwgRootTableId(db, row).isNull();
  // The map is scanned only when an id is missing, as the scan opens every object already read.
  if (lost && impl->objectMap()) {
    // The objects that nothing owns, the first of each class; the dictionaries among them.
    std::map<const OdRxClass*, OdDbObjectId> unowned;
    std::vector<OdDbDictionaryPtr> dictionaries;
    const OdDbHandleTree* map = impl->objectMap();
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next()) {
      if (it.stub()->hasFlag(OdDbStub::kLoadPending))
        continue;
      const OdDbObjectPtr object = OdDbObjectId(it.stub()).openObjectOrNull();
      if (object.isNull() || !object->ownerId().isNull())
        continue;
      // emplace does not replace an entry, which is what keeps the first object of a class when
      // several have no owner.
      unowned.emplace(object->getRxClass(), object->objectId());
      if (object->getRxClass() == OdDbDictionary::classDescriptor())
        dictionaries.push_back(OdDbDictionary::cast(object));
    }
    for (int row = 0; row < kR12SymbolTableCount; ++row) {
      OdRxClass* tableClass = oddwgRootTables[row].tableClass();
      OdDbObjectId& field = oddwgRootTableId(db, row);
      const auto found = unowned.find(tableClass);
      // Only null fields are filled. The lookup is by exact class, because the objects were stored
      // under their own class above.
      if (row == kR12VxTable || !field.isNull() || found == unowned.end())
        continue;
      field = found->second;
      taken(oddbFormatMessage(services, eRootObject, tableClass->name()), field);
    }
    // The named-objects dictionary: the unowned one that holds the most standard dictionaries.
    if (impl->m_namedObjectsDictionaryId.isNull()) {
      OdDbDictionaryPtr best;
      // Starting at -1 lets a dictionary with none of the names win if nothing better comes. The
      // comparison is strict, so with counts of 0, 5 and 5 the second dictionary is taken and the
      // third does not displace it.
      int bestCount = -1;
      for (const OdDbDictionaryPtr& dictionary : dictionaries) {
        int count = 0;
        for (const StandardDictionary& standard : kStandardDictionaries)
          count += dictionary->hasEntryNamed(OdString(standard.name)) ? 1 : 0;
        if (count > bestCount) {
          best = dictionary;
          bestCount = count;
        }
      }
      if (!best.isNull()) {
        impl->m_namedObjectsDictionaryId = best->objectId();
        taken(oddbFormatMessage(services, eRootObject, OdDbDictionary::classDescriptor()->name()),
              impl->m_namedObjectsDictionaryId);
      }
    }
  }
  // The standard dictionaries, as the named-objects dictionary names them.
  if (const OdDbDictionaryPtr named =
          OdDbDictionary::cast(impl->m_namedObjectsDictionaryId.openObjectOrNull())) {
    for (const StandardDictionary& standard : kStandardDictionaries) {
      OdDbObjectId& field = impl->*standard.field;
      const OdDbObjectId entry = named->getEntryId(OdString(standard.name));
      // The entry wins over the id held so far, even one that is set, but only if it opens as a
      // dictionary. Otherwise the field keeps what it has.
      if (entry == field || !opensAs(entry, OdDbDictionary::classDescriptor()))
        continue;
      // Reported only when the old id opens. An id that is null or leads to nothing is replaced
      // without a finding.
      if (const OdDbObjectPtr other = field.openObjectOrNull())
        reportRootOfOtherKind(auditInfo, services, OdString(standard.name), other.get());
      field = entry;
    }
  }
  // The spaces, as the block table names them or by their names.
  if (const OdDbBlockTablePtr blocks =
          OdDbBlockTable::cast(impl->m_blockTableId.openObjectOrNull())) {
    auto* blocksImpl = static_cast<OdDbBlockTableImpl*>(OdDbSymbolTableImpl::getImpl(blocks.get()));
    for (const bool model : {true, false}) {
      OdDbObjectId& field = model ? impl->m_modelSpaceId : blocksImpl->m_paperSpaceId;
      if (!field.isNull())
        continue;
      // For model space the block table's own id is tried before the name. For paper space the
      // field being filled is that very id and is null, so the search goes by name at once.
      OdDbObjectId found = model ? blocksImpl->m_modelSpaceId : OdDbObjectId();
      if (!opensAs(found, OdDbBlockTableRecord::classDescriptor()))
        found = blocks->getAt(OdString(model ? u"*Model_Space" : u"*Paper_Space"));
      if (!opensAs(found, OdDbBlockTableRecord::classDescriptor()))
        continue;
      field = found;
      // Model space is held in both the database and the block table, and the two must agree.
      if (model)
        blocksImpl->m_modelSpaceId = found;
      taken(oddbFormatMessage(services, model ? eModelSpace : ePaperSpace), found);
    }
  }
  // The linetypes ByBlock and ByLayer the linetype table names, and Continuous by its name.
  if (const OdDbLinetypeTablePtr linetypes =
          OdDbLinetypeTable::cast(impl->m_linetypeTableId.openObjectOrNull())) {
    auto* linetypesImpl =
        static_cast<OdDbLinetypeTableImpl*>(OdDbSymbolTableImpl::getImpl(linetypes.get()));
    // Each row pairs the database field with the id the linetype table itself keeps. Continuous
    // has no such id, so its null value sends it on to the search by name.
    const struct {
      OdDbObjectId OdDbDatabaseImpl::*field;
      OdDbObjectId kept;
      const OdChar* name;
      OdResult finding;
    } standards[] = {
        {&OdDbDatabaseImpl::m_linetypeByBlockId, linetypesImpl->m_byBlockId, u"ByBlock",
         eLineTypeByBlock},
        {&OdDbDatabaseImpl::m_linetypeByLayerId, linetypesImpl->m_byLayerId, u"ByLayer",
         eLineTypeByLayer},
        {&OdDbDatabaseImpl::m_linetypeContinuousId, OdDbObjectId(), u"Continuous",
         eLineTypeContinuous},
    };
    for (const auto& standard : standards) {
      OdDbObjectId& field = impl->*standard.field;
      if (!field.isNull())
        continue;
      const OdRxClass* linetypeClass = OdDbLinetypeTableRecord::classDescriptor();
      // The table's id is preferred, and the name is used when that id does not open as a linetype
      // record.
      const OdDbObjectId found = opensAs(standard.kept, linetypeClass)
                                     ? standard.kept
                                     : linetypes->getAt(OdString(standard.name));
      if (!opensAs(found, linetypeClass))
        continue;
      field = found;
      taken(oddbFormatMessage(services, standard.finding), found);
    }
  }
}

// Forgets root ids that open as an object of the wrong class and tells whether there was one. An
// id that is null or does not open is no reason to drop it.
bool OdDwgFileLoader::dropRootsOfOtherClasses() {
  OdDbDatabase* db = database();
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  OdAuditInfo* auditInfo = getAuditInfo();
  OdDbHostAppServices* services = db->appServices();
  bool dropped = false;
  const auto drop = [&](OdDbObjectId& field, const OdDbObject* object, const OdString& root) {
    reportRootOfOtherKind(auditInfo, services, root, object);
    field = OdDbObjectId();
    dropped = true;
  };
  // The object of the id when it is of the class; the id is forgotten when it is not.
  const auto check = [&](OdDbObjectId& field, const OdRxClass* rootClass,
                         const OdString& root) -> OdDbObjectPtr {
    if (field.isNull())
      return OdDbObjectPtr();
    const OdDbObjectPtr object = field.openObjectOrNull();
    // An object that cannot be opened leaves the field as it is, so that recreateRootObject can
    // make the root again under the same id.
    if (object.isNull() || object->getRxClass()->isDerivedFrom(rootClass))
      return object;
    drop(field, object.get(), root);
    return OdDbObjectPtr();
  };
  const auto rootObject = [&](const OdRxClass* rootClass) {
    return oddbFormatMessage(services, eRootObject, rootClass->name());
  };
  for (int row = 0; row < kR12SymbolTableCount; ++row) {
    const OdRxClass* tableClass = oddwgRootTables[row].tableClass();
    check(oddwgRootTableId(db, row), tableClass, rootObject(tableClass));
  }
  // The named-objects dictionary is no entry of another dictionary.
  const OdRxClass* dictionaryClass = OdDbDictionary::classDescriptor();
  const OdDbObjectPtr named =
      check(impl->m_namedObjectsDictionaryId, dictionaryClass, rootObject(dictionaryClass));
  // A dictionary owned by a different dictionary is an entry somewhere, so it cannot be the root,
  // though its class is right. One that names itself as its owner is accepted.
  if (!named.isNull() && named->ownerId() != named->objectId() &&
      opensAs(named->ownerId(), dictionaryClass))
    drop(impl->m_namedObjectsDictionaryId, named.get(), rootObject(dictionaryClass));
  for (const StandardDictionary& standard : kStandardDictionaries)
    check(impl->*standard.field, dictionaryClass, OdString(standard.name));
  const OdRxClass* blockClass = OdDbBlockTableRecord::classDescriptor();
  // The spaces are named both by the database and by the block table, so the two sets of ids are
  // checked one after the other. The block table's own id was checked in the loop above; if it was
  // dropped there, the table does not open and its ids are skipped.
  check(impl->m_modelSpaceId, blockClass, oddbFormatMessage(services, eModelSpace));
  check(impl->m_filePaperSpaceId, blockClass, oddbFormatMessage(services, ePaperSpace));
  if (const OdDbBlockTablePtr blocks =
          OdDbBlockTable::cast(impl->m_blockTableId.openObjectOrNull())) {
    auto* blocksImpl = static_cast<OdDbBlockTableImpl*>(OdDbSymbolTableImpl::getImpl(blocks.get()));
    check(blocksImpl->m_modelSpaceId, blockClass, oddbFormatMessage(services, eModelSpace));
    check(blocksImpl->m_paperSpaceId, blockClass, oddbFormatMessage(services, ePaperSpace));
  }
  const OdRxClass* linetypeClass = OdDbLinetypeTableRecord::classDescriptor();
  check(impl->m_linetypeByBlockId, linetypeClass, oddbFormatMessage(services, eLineTypeByBlock));
  check(impl->m_linetypeByLayerId, linetypeClass, oddbFormatMessage(services, eLineTypeByLayer));
  check(impl->m_linetypeContinuousId, linetypeClass,
        oddbFormatMessage(services, eLineTypeContinuous));
  return dropped;
}

// Makes the same class test as dropRootsOfOtherClasses on the database it is given, but changes no
// field and opens no object. Each finding carries the accessor of its field, the id and the text
// to report.
std::vector<OdDwgFileLoader::RootOfOtherClass>
OdDwgFileLoader::rootsNamingOtherClasses(OdDbDatabase* read) {
  OdDbHostAppServices* services = database()->appServices();
  OdStreamBuf* objects = objectsStream() ? objectsStream() : stream();
  std::vector<RootOfOtherClass> found;
  const auto check = [&](RootOfOtherClass::Field field, const OdRxClass* rootClass,
                         const OdString& root) {
    const OdDbObjectId id = field(read);
    if (id.isNull() || !id.stub()->object())
      return;
    const OdRxClass* objectClass = nullptr;
    // A root not yet loaded has a resolver in its stub, and its class is found from the type of
    // the record at that offset. A loaded root is asked for its class directly.
    if (const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(id.stub()->object()))
      objectClass = recordClassAt(objects, resolver->offset());
    else if (const auto* object = dynamic_cast<const OdDbObject*>(id.stub()->object()))
      objectClass = object->getRxClass();
    // A class that could not be found is no proof of a wrong one, so such a root is not listed.
    if (objectClass && !objectClass->isDerivedFrom(rootClass))
      found.push_back(
          {field, id, root + OdString(u": ") + objectClass->name() + oddbFormatObjectId(id)});
  };
  const auto member = [](OdDbObjectId OdDbDatabaseImpl::*field) -> RootOfOtherClass::Field {
    // The member pointer is captured by value, as is the row below, because the accessors are
    // returned in the result and outlive this call.
    return [field](OdDbDatabase* database) -> OdDbObjectId& {
      return OdDbDatabaseImpl::getImpl(database)->*field;
    };
  };
  const auto rootObject = [&](const OdRxClass* rootClass) {
    return oddbFormatMessage(services, eRootObject, rootClass->name());
  };
  for (int row = 0; row < kR12SymbolTableCount; ++row) {
    const OdRxClass* tableClass = oddwgRootTables[row].tableClass();
    check(
        [row](OdDbDatabase* database) -> OdDbObjectId& { return oddwgRootTableId(database, row); },
        tableClass, rootObject(tableClass));
  }
  const OdRxClass* dictionaryClass = OdDbDictionary::classDescriptor();
  check(member(&OdDbDatabaseImpl::m_namedObjectsDictionaryId), dictionaryClass,
        rootObject(dictionaryClass));
  for (const StandardDictionary& standard : kStandardDictionaries)
    check(member(standard.field), dictionaryClass, OdString(standard.name));
  const OdRxClass* blockClass = OdDbBlockTableRecord::classDescriptor();
  // Only the ids held by the database are looked at here, not those the block table keeps.
  check(member(&OdDbDatabaseImpl::m_modelSpaceId), blockClass,
        oddbFormatMessage(services, eModelSpace));
  check(member(&OdDbDatabaseImpl::m_filePaperSpaceId), blockClass,
        oddbFormatMessage(services, ePaperSpace));
  const OdRxClass* linetypeClass = OdDbLinetypeTableRecord::classDescriptor();
  check(member(&OdDbDatabaseImpl::m_linetypeByBlockId), linetypeClass,
        oddbFormatMessage(services, eLineTypeByBlock));
  check(member(&OdDbDatabaseImpl::m_linetypeByLayerId), linetypeClass,
        oddbFormatMessage(services, eLineTypeByLayer));
  check(member(&OdDbDatabaseImpl::m_linetypeContinuousId), linetypeClass,
        oddbFormatMessage(services, eLineTypeContinuous));
  return found;
}

// Gives null both for a type of 0 and for a type whose class lookup fails, so the callers have a
// single case for an unknown class.
OdRxClass* OdDwgFileLoader::recordClassAt(OdStreamBuf* objects, OdUInt64 offset) {
  const OdUInt32 type = recordTypeAt(objects, offset);
  try {
    return type ? classForType(type) : nullptr;
  } catch (const OdError&) {
    return nullptr;
  }
}

// Loads just those pending objects that could be roots, so that takeRootsFromObjects, which passes
// over pending ones, can see them.
void OdDwgFileLoader::readRootCandidates() {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database());
  OdStreamBuf* objects = objectsStream();
  if (!objects || !impl->objectMap())
    return;
  // The candidates are gathered first and opened afterwards, since opening loads objects and
  // should not happen while the map is being iterated.
  std::vector<OdDbObjectId> candidates;
  for (OdDbHandleTreeIterator it(*impl->objectMap()); !it.done(); it.next()) {
    const auto* resolver = dynamic_cast<const OdObjLoadResolver*>(it.stub()->object());
    if (!resolver || !it.stub()->hasFlag(OdDbStub::kLoadPending))
      continue;
    const OdRxClass* objectClass = recordClassAt(objects, resolver->offset());
    // Table classes derive from the symbol table class, so derivation is tested for them. A
    // dictionary must match exactly, as it must in the search for the named-objects dictionary.
    if (objectClass && (objectClass->isDerivedFrom(OdDbSymbolTable::classDescriptor()) ||
                        objectClass == OdDbDictionary::classDescriptor()))
      candidates.emplace_back(it.stub());
  }
  for (const OdDbObjectId& id : candidates) {
    // Tested again because loading an earlier candidate may have loaded this one too. The opened
    // object is not used; the loading is what counts.
    if (id.stub()->hasFlag(OdDbStub::kLoadPending))
      id.openObjectOrNull();
  }
  takeRootsFromObjects();
}
