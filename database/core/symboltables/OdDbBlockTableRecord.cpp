// Block table records: names, entities, block begin and end, drawing and extents, the list of
// block references, moving entities between blocks and the record's undo.

#include "database/core/symboltables/OdDbBlockTableRecord.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbUndoFiler.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSortentsTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "graphics/vectorise/OdGsModel.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <string_view>

// Keeps a block's names, entity list, block begin and end and the list of references to it, and
// draws and measures the block from that list. Changes to the lists open the record for write
// without a full undo image, write an opcode with its data through startUndo, and only then touch
// the list; applyPartialUndo reads that data back in the same order. Names are split into a base
// name and a full name whose number comes from the block table index. The flag kEntitiesChanged,
// raised by adoptEntity, is consumed by handleClose, which refreshes the draw order and makes a
// missing block begin or end.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockTableRecord, OdDbSymbolTableRecord, OdDbBlockTableRecordImpl)

namespace {

using Impl = OdDbBlockTableRecordImpl;

// Files up to kAC1009 use the names with a dollar sign, later ones those with an asterisk. Both
// pairs are compared without regard to case.
const OdString kModelSpace(u"*Model_Space");
const OdString kPaperSpace(u"*Paper_Space");
const OdString kOldModelSpace(u"$MODEL_SPACE");
const OdString kOldPaperSpace(u"$PAPER_SPACE");
// The drawable attribute a block adds to a record's.
constexpr OdUInt32 kDrawableIsBlock = 0x02;

// Undo opcodes of the record.
enum UndoOpcode : OdInt16 {
  // The opcode goes into the undo data ahead of its operands and applyPartialUndo switches on it,
  // so each writer and its case must agree on the operands and their order.
  kUndoFullName = 0,
  kUndoAppend = 1,
  kRedoAppend = 2,
  kUndoMove = 3,
  kRedoMove = 4,
  // Has no redo partner: undoing it writes the current list under the same opcode, so undo and
  // redo are one and the same swap.
  kUndoEntityList = 5,
  kUndoAddReference = 6,
  kRedoAddReference = 7,
  kUndoRemoveReference = 8,
  kRedoRemoveReference = 9,
};

bool sameName(const OdString& first, const OdString& second) {
  return odrxCompareNoCase(first.wideChars(), second.wideChars()) == 0;
}

// Hands out a writable implementation even for a const record, so opening the record for read or
// write stays the business of the method that calls it.
Impl* blockImpl(const OdDbBlockTableRecord* record) {
  return Impl::getImpl(record);
}

// The class registered under the name; null when it is not registered.
OdRxClass* registeredClass(const OdChar* className) {
  const OdRxDictionaryPtr classes = odrxGetClassDictionary();
  // The pointer returned by getByKey is a temporary, so the raw pointer handed on relies on the
  // dictionary to keep the class alive.
  return classes.isNull() ? nullptr
                          : static_cast<OdRxClass*>(classes->getByKey(OdString(className)).get());
}

// The entity classes live above this library: a class derives from one of them when a class of
// its parent chain has the name (a walk of a few classes, where the class dictionary would be
// searched for each name).
bool derivesFrom(const OdRxClass* objectClass, const OdChar* className) {
  // The walk starts at the class itself, so a class counts as deriving from its own name. A null
  // class gives false.
  for (const OdRxClass* level = objectClass; level; level = level->parentClass()) {
    if (level->name() == className)
      return true;
  }
  return false;
}

// Writes the header of a partial undo entry: the class, which applyPartialUndo tests first, then
// the opcode. Call it after the record is opened for write and before the change, since the caller
// adds the old state right behind the header. A null result means that no undo is recorded, and
// the caller skips its operands but still makes the change.
OdDbUndoFiler* startUndo(OdDbBlockTableRecord* record, OdInt16 opcode) {
  auto* filer = static_cast<OdDbUndoFiler*>(record->undoFiler());
  if (!filer)
    return nullptr;
  filer->writeClass(OdDbBlockTableRecord::classDescriptor());
  filer->writeInt16(opcode);
  return filer;
}

void markReferencesChanged(const Impl* impl) {
  if (OdDbDatabaseImpl* databaseImpl = impl->databaseImpl())
    databaseImpl->setLinksChanged();
}

// Appends the table index to the base name: "*U" with index 12 gives "*U12".
OdString indexedName(const OdString& baseName, OdInt32 index) {
  OdString name;
  name.format(u"%ls%d", baseName.wideChars(), index);
  return name;
}

// Prefers the table that owns the record and falls back to the database's block table for a record
// that has no owner yet. The result is null when neither is known, so callers must test it. An
// erased table is opened as well.
OdDbBlockTablePtr ownerBlockTable(const Impl* impl, OdDb::OpenMode mode) {
  OdDbObjectId tableId = impl->OdDbObjectImpl::ownerId();
  if (tableId.isNull() && impl->database())
    tableId = impl->database()->getBlockTableId();
  if (tableId.isNull())
    return OdDbBlockTablePtr();
  return OdDbBlockTable::cast(tableId.openObjectOrNull(mode, /*openErased=*/true));
}

// A new entity of the registered class, added to the database with the record as owner.
OdDbObjectId createOwnedEntity(Impl* impl, const OdChar* className) {
  // The class is looked up by name because it is registered by a library above this one. Without
  // that library the lookup gives null and the creation ends in eNotInitializedYet.
  OdRxClass* entityClass = registeredClass(className);
  if (!entityClass)
    throw OdError(eNotInitializedYet);
  // The smart pointer holds the new object until addObject has put it into the database; the plain
  // pointer below only borrows it.
  const OdRxObjectPtr created = entityClass->createInstance();
  auto* entity = dynamic_cast<OdDbObject*>(created.get());
  if (!entity)
    throw OdError_NotThatKindOfClass(entityClass, OdDbObject::classDescriptor());
  return impl->database()->addObject(entity, impl->objectId());
}

} // namespace

// --- names ---

bool oddbIsModelSpaceName(const OdString& name, OdDb::DwgVersion version) {
  // Only the spelling of the given version matches: for kAC1009 "$MODEL_SPACE" is model space and
  // "*Model_Space" is not.
  return sameName(name, version > OdDb::kAC1009 ? kModelSpace : kOldModelSpace);
}

bool oddbIsPaperSpaceName(const OdString& name, OdDb::DwgVersion version) {
  return sameName(name, version > OdDb::kAC1009 ? kPaperSpace : kOldPaperSpace);
}

// Splits a name read from a file into the base name (left in name) and the full name. True means
// that the parts are settled; false means that the number still has to come from the table, which
// setNameParts remembers as kNameNeedsNumber. A name that does not begin with an asterisk, or an
// empty one, is its own base and full name and is settled.
bool oddbSplitBlockName(OdString& name, OdString& fullName, OdDb::DwgVersion version) {
  fullName = name;
  if (name.isEmpty() || name.charAt(0) != u'*')
    return true;
  const bool old = version <= OdDb::kAC1009;
  OdString upper = name;
  upper.convertToUpper();
  // The spaces are matched as prefixes: for a later version "*Paper_Space0" leaves "*Paper_Space"
  // as the base name and keeps the digit in the full name. This has to come before the search for
  // digits, which would find the first digit too far right and leave the name unsettled.
  for (const OdString* space :
       {old ? &kOldPaperSpace : &kPaperSpace, old ? &kOldModelSpace : &kModelSpace}) {
    OdString spaceUpper = *space;
    spaceUpper.convertToUpper();
    if (upper.findSubstring(spaceUpper.wideChars()) == 0) {
      name = name.leftPart(int(space->length()));
      return true;
    }
  }
  // A lone asterisk carries no letter, so both parts become "*U" and the number is left for later.
  if (fullName.length() == 1) {
    fullName += u"U";
    name += u"U";
  }
  int firstDigit = -1;
  for (int position = 0; position < int(name.length()); ++position) {
    if (name.charAt(position) >= u'0' && name.charAt(position) <= u'9') {
      firstDigit = position;
      break;
    }
  }
  // The number counts only when it starts right behind the asterisk and one letter. "*U12" has its
  // first digit at position 2 and gives the base "*U" with the full name "*U12"; "*AB3" has it at
  // position 3 and stays whole.
  if (firstDigit == 2) {
    name = name.leftPart(2);
    return true;
  }
  // An asterisk name without a number in that place is taken as it stands for an old file, and
  // reported as unsettled for a later one.
  return old;
}

Impl::~OdDbBlockTableRecordImpl() {
  m_pXrefDatabase.release();
}

// Gives both names the same text without telling the block table. It suits records that have no
// table entry to move and the two spaces, whose names never carry an index.
void Impl::setNameRaw(const OdString& name) {
  m_fullName = name;
  m_name = name;
}

void Impl::validateName(const OdString& name) const {
  OdDbSymbolTableRecordImpl::validateName(name);
}

// Renames the record and, for one that sits in a table, its table entry. The caller passes the
// base name: the number of an anonymous block is derived here from its index.
void Impl::setName(const OdString& name) {
  // The comparison is with the base name, so setting "*U" on a block whose full name is "*U12"
  // changes nothing and keeps its number.
  if (name == m_name)
    return;
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  // An asterisk is accepted for the two spaces, which do not count as anonymous, and for names of
  // at most two characters such as "*U". "*U12" is refused, because a number given by the caller
  // could disagree with the table index.
  if (name.charAt(0) == u'*' && !sameName(name, kModelSpace) && !sameName(name, kPaperSpace)) {
    if (name.length() > 2)
      throw OdError(eInvalidBlockName);
    m_flags |= kAnonymous;
  } else {
    m_flags &= OdUInt8(~kAnonymous);
  }
  // A record outside a database has no table entry, so its names can be set directly.
  if (!isResident()) {
    setNameRaw(name);
    return;
  }
  const OdDbBlockTablePtr table = ownerBlockTable(this, OdDb::kForWrite);
  if (table.isNull()) {
    setNameRaw(name);
    return;
  }
  const OdDbBlockTableImpl* tableImpl = OdDbBlockTableImpl::getImpl(table.get());
  // The table knows model space and paper space by id, so their names change without renaming an
  // entry or adding an index.
  if (m_id == tableImpl->m_modelSpaceId || m_id == tableImpl->m_paperSpaceId) {
    setNameRaw(name);
    return;
  }
  table->requireOpenForWrite();
  OdString newFullName = name;
  // The number is the index of the record in the table: "*D" at index 7 becomes "*D7". A record
  // that the table does not hold yet keeps the bare name.
  if (name.charAt(0) == u'*' && table->has(m_id)) {
    const OdInt32 index = tableImpl->itemIndex(m_id);
    if (index >= 0)
      newFullName = indexedName(name, index);
  }
  const OdString oldFullName = m_fullName;
  OdDbObjectId holder;
  // The table is asked before either name changes, so a refused rename leaves m_name and
  // m_fullName as they were and the table and record still agree.
  const OdResult result = OdDbBlockTableImpl::getImpl(table.get())
                              ->renameEntry(oldFullName, newFullName, m_id, &holder);
  switch (result) {
  case eOk:
    m_fullName = newFullName;
    break;
  // The table has no entry under the old full name, so there is nothing to move and the record
  // simply takes the new name.
  case eKeyNotFound:
    m_fullName = newFullName;
    break;
  case eDuplicateRecordName:
    // The error carries the id of the record that already holds the name.
    throw OdError_DuplicateRecordName(holder);
  default:
    throw OdError(result);
  }
  m_name = name;
}

// Reduces a numbered space name to its base before setName sees it: "*Paper_Space0" becomes
// "*Paper_Space", where the longer form would be refused with eInvalidBlockName. Other names are
// passed on whole, also those that could be split.
void Impl::setOldReleaseName(OdDbSymbolTableRecord* record, const OdString& name) {
  OdString baseName = name;
  OdString fullName;
  if (oddbSplitBlockName(baseName, fullName, OdDb::kAC1027) && baseName != name &&
      (sameName(baseName, kModelSpace) || sameName(baseName, kPaperSpace))) {
    record->setName(baseName);
    return;
  }
  record->setName(name);
}

// Splits by the rules of the later versions whatever the version of the record's own database.
void Impl::restoreLongName(const OdString& name) {
  setNameParts(name, OdDb::kAC1027);
}

// Stores both parts directly, without validation or a table rename, and remembers in
// kNameNeedsNumber whether updateIndexedName must shorten the base name before it adds the index.
void Impl::setNameParts(const OdString& name, OdDb::DwgVersion version) {
  OdString baseName = name;
  OdString fullName;
  if (oddbSplitBlockName(baseName, fullName, version))
    m_stateFlags &= OdUInt16(~kNameNeedsNumber);
  else
    m_stateFlags |= kNameNeedsNumber;
  m_name = baseName;
  m_fullName = fullName;
}

// Renews the number of an asterisk name once the record's place in the table is known. Other names
// are left alone, since their full name does not depend on the index.
void Impl::updateIndexedName(const OdDbBlockTable* table, OdInt32 index) {
  if (m_name.isEmpty() || m_name.charAt(0) != u'*')
    return;
  // A flagged name is split once more by the version of the file it came from. If it is still
  // unsettled, only the asterisk and the letter survive: "*ABC5" becomes "*A", and at index 9 the
  // full name is then "*A9".
  if (m_stateFlags & kNameNeedsNumber) {
    OdString baseName = m_name;
    OdString fullName;
    const OdDb::DwgVersion version = database() ? database()->originalFileVersion() : OdDb::kAC1027;
    if (!oddbSplitBlockName(baseName, fullName, version))
      m_name = m_name.leftPart(2);
  }
  composeIndexedName(table, index);
}

// Builds the full name from the base name and the table index. A null table means the record's own
// table, and a negative index means that it is looked up; where either cannot be found, the full
// name stays equal to the base name.
void Impl::composeIndexedName(const OdDbBlockTable* table, OdInt32 index) {
  m_fullName = m_name;
  // Holds the table opened here until the method returns, as table is only a plain pointer into
  // it.
  OdDbBlockTablePtr ownTable;
  if (!table) {
    ownTable = ownerBlockTable(this, OdDb::kForRead);
    table = ownTable.get();
  }
  if (!table)
    return;
  const OdDbBlockTableImpl* tableImpl = OdDbBlockTableImpl::getImpl(table);
  // The two spaces keep their bare names, whatever their index.
  if (m_id == tableImpl->m_modelSpaceId || m_id == tableImpl->m_paperSpaceId)
    return;
  if (index < 0)
    index = tableImpl->itemIndex(m_id);
  if (index < 0)
    return;
  m_fullName = indexedName(m_name, index);
}

// --- container slots ---

namespace {

// The class names that decide: the entity class allows, a class below it refuses. A level whose
// name is shorter or longer than all of them is passed over.
struct DecidingName {
  std::u16string_view name;
  bool allowed;
};
constexpr DecidingName kEntityLevelNames[] = {
    {u"AcDbEntity", true},      {u"AcDbVertex", false},     {u"AcDbBlockEnd", false},
    {u"AcDbAttribute", false},  {u"AcDbBlockBegin", false}, {u"AcDbFaceRecord", false},
    {u"AcDbSequenceEnd", false}};
// These bounds follow the table above: "AcDbEntity" has 10 characters and "AcDbSequenceEnd" 15. A
// name outside them that is added to the table is never compared until the bounds are widened too.
constexpr std::size_t kShortestLevelName = 10;
constexpr std::size_t kLongestLevelName = 15;

} // namespace

// Decides by the first known name met on the way up from the class to its parents. The order
// matters: a vertex class also has the entity class above it, and is refused because its own level
// is met first. A class that meets none of the names, or a null class, is refused.
bool Impl::isAllowedEntityClass(const OdRxClass* entityClass) const {
  // Only allowed classes are remembered, so a refused class takes the walk again each time.
  if (entityClass && m_allowedClasses.holds(entityClass))
    return true;
  // One walk of the parent chain: a refused class below the entity class, then the entity class.
  for (const OdRxClass* level = entityClass; level; level = level->parentClass()) {
    const OdString name = level->name();
    const std::size_t length = static_cast<std::size_t>(name.length());
    if (length < kShortestLevelName || length > kLongestLevelName)
      continue;
    const std::u16string_view text(name.wideChars(), length);
    for (const DecidingName& known : kEntityLevelNames) {
      if (known.name.size() == length && known.name == text) {
        if (known.allowed)
          m_allowedClasses.add(entityClass);
        return known.allowed;
      }
    }
  }
  return false;
}

// The block begin has its own field outside the entity list, so the step after it is passed on
// with a null id instead of an id that the container does not hold.
OdDbObjectId Impl::nextEntityId(const OdDbObjectId& id) {
  return OdEntityContainer::nextEntityId(id == m_blockBeginId ? OdDbObjectId() : id);
}

OdDbObjectId Impl::adoptEntity(OdDbObject* entity) {
  const OdDbObjectId value = OdEntityContainer::adoptEntity(entity);
  // The database's last appended entity follows only blocks with a layout, and not while a file is
  // loading. Undo of an append clears it again if it still names the removed entity.
  if (!m_layoutId.isNull() && !OdDbDatabaseImpl::isLoading(database()))
    if (OdDbDatabaseImpl* databaseImpl = this->databaseImpl())
      databaseImpl->m_lastAppendedEntityId = value;
  // Makes handleClose refresh the draw order once, however many entities were added while the
  // record was open.
  m_stateFlags |= kEntitiesChanged;
  return value;
}

// --- entities ---

OdDbObjectId OdDbBlockTableRecord::appendEntity(OdDbObject* entity) {
  requireOpenForWrite(/*recordFullUndo=*/false);
  Impl* impl = blockImpl(this);
  // The old state of the attribute flag goes into the undo entry, because after the entity is gone
  // the list alone does not tell whether the flag had been set before it.
  if (OdDbUndoFiler* undo = startUndo(this, kUndoAppend))
    undo->writeBool((impl->m_flags & Impl::kHasAttributeDefinitions) != 0);
  const OdDbObjectId id = impl->OdEntityContainer::appendEntity(entity);
  // The class matters only while it can still change the answer: a block that already has the flag
  // and a block with a layout skip the test.
  if (!(impl->m_flags & Impl::kHasAttributeDefinitions) && impl->m_layoutId.isNull()) {
    const OdRxClass* entityClass = entity->getRxClass();
    // The test goes from cheap to dear: the memo of this block, then the memo shared by all
    // blocks, then the walk through the parents. Only classes that are not attribute definitions
    // enter the memos; a definition sets the flag, which ends further tests for this block.
    if (!entityClass || !impl->m_plainClasses.holds(entityClass)) {
      // Classes that no block found to be attribute definitions, so that each new block (a
      // drawing may have thousands) walks a class's parents once per process, not once per block.
      static OdDbBlockClassMemo s_plainClasses;
      if (entityClass && s_plainClasses.holds(entityClass)) {
        impl->m_plainClasses.add(entityClass);
      } else if (derivesFrom(entityClass, u"AcDbAttributeDefinition")) {
        impl->m_flags |= Impl::kHasAttributeDefinitions;
      } else if (entityClass) {
        impl->m_plainClasses.add(entityClass);
        s_plainClasses.add(entityClass);
      }
    }
  }
  return id;
}

namespace {

constexpr const OdChar* kSortentsKey = u"ACAD_SORTENTS";

// The draw-order table of the block's extension dictionary (not erased), opened in the mode;
// null when there is none.
OdDbSortentsTablePtr existingSortentsTable(const OdDbObjectImpl* impl, OdDb::OpenMode mode) {
  const OdDbObjectId dictionaryId = impl->extensionDictionary();
  if (dictionaryId.isNull() || dictionaryId.isErased())
    return OdDbSortentsTablePtr();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForRead).get());
  if (dictionary.isNull())
    return OdDbSortentsTablePtr();
  const OdDbObjectId tableId = dictionary->getEntryId(OdString(kSortentsKey));
  return OdDbSortentsTable::cast(tableId.openObjectOrNull(mode).get());
}

} // namespace

OdDbObjectIteratorPtr OdDbBlockTableRecord::newIterator(bool atBeginning, bool skipErased,
                                                        bool sorted) const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  // With a drawing attached, the iterator runs over the model space of that drawing and not over
  // this record's own list. Code that iterates an external reference therefore gets entities of
  // another database.
  if (auto* xref = static_cast<OdDbDatabase*>(impl->m_pXrefDatabase.get())) {
    const OdDbObjectPtr modelSpace = xref->getModelSpaceId().openObjectOrThrow(OdDb::kForRead);
    return OdDbBlockTableRecord::castChecked(modelSpace.get())
        ->newIterator(atBeginning, skipErased, sorted);
  }
  // Sorted order needs a draw-order table. Without one the request quietly falls back to the order
  // of the entity list.
  if (sorted) {
    if (const OdDbSortentsTablePtr table = existingSortentsTable(impl, OdDb::kForRead))
      return OdDbSortedEntitiesIterator::createObject(table, this, atBeginning, skipErased);
  }
  return impl->OdEntityContainer::newIterator(atBeginning, skipErased);
}

// Returns the draw-order table, and makes one with its extension dictionary if create is set. The
// record need only be open for read at the call; it is upgraded to write only when something has
// to be made. A record outside a database gets null even with create.
OdDbSortentsTablePtr OdDbBlockTableRecord::getSortentsTable(OdDb::OpenMode mode, bool create) {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  if (!impl->isResident())
    return OdDbSortentsTablePtr();
  if (OdDbSortentsTablePtr table = existingSortentsTable(impl, mode))
    return table;
  if (!create)
    return OdDbSortentsTablePtr();
  if (!isWriteEnabled())
    upgradeToWrite();
  createExtensionDictionary();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(impl->extensionDictionary().openObjectOrThrow(OdDb::kForWrite));
  const OdDbSortentsTablePtr table = OdDbSortentsTable::createObject();
  // Ties the new table to this block before the dictionary takes it.
  OdDbSortentsTableImpl::getImpl(table)->m_blockId = impl->objectId();
  dictionary->setEntry(OdString(kSortentsKey), table);
  // The new table is still open for write, so it is lowered for a caller that asked for another
  // mode.
  if (mode != OdDb::kForWrite)
    table->downgradeToRead();
  return table;
}

// Has the existing draw-order table drop its stored order after the entity list changed. It never
// makes a table, and it does nothing during a load or for a record without a database.
void OdDbBlockTableRecord::refreshDrawOrderTable() const {
  const Impl* impl = static_cast<const Impl*>(m_pImpl);
  OdDbDatabase* database = impl->database();
  if (!database || OdDbDatabaseImpl::isLoading(database) || !impl->isResident())
    return;
  if (const OdDbSortentsTablePtr table = existingSortentsTable(impl, OdDb::kForWrite))
    OdDbSortentsTableImpl::getImpl(table)->dropDrawOrder();
}

namespace {

// Whether a block begin or end is missing: no id, or an id whose object is erased or gone (a
// bracket made during a save is taken back by the save's undo, while the record keeps its id).
bool bracketMissing(const OdDbObjectId& id) {
  if (id.isNull())
    return true;
  const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  return object.isNull() || object->isErased();
}

// Opens the block begin or end that the field names, and makes it first when it is missing. As a
// result even an open for read can upgrade the record to write. Null comes back for a missing one
// without a database to put it in; an object of another class raises an error.
OdDbObjectPtr openBracket(OdDbBlockTableRecord* record, OdDbObjectId Impl::*field,
                          const OdChar* className, OdDb::OpenMode mode) {
  Impl* impl = blockImpl(record);
  if (bracketMissing(impl->*field)) {
    if (!impl->database())
      return OdDbObjectPtr();
    if (!impl->isWriteEnabled())
      record->upgradeToWrite();
    // The record's undo is off while it opens for write, so filling the field leaves no image of
    // the record behind. Both suspensions are lifted before an exception goes on, as undo would
    // otherwise stay off for later edits.
    record->suspendUndoRecording(true);
    try {
      record->requireOpenForWrite();
    } catch (...) {
      record->suspendUndoRecording(false);
      throw;
    }
    record->suspendUndoRecording(false);
    // Made on demand, the bracket is no edit: no undo takes it back (a save would otherwise
    // leave the record naming a bracket its undo took).
    OdDbDatabase* database = impl->database();
    database->suspendUndoRecording(true);
    try {
      impl->*field = createOwnedEntity(impl, className);
    } catch (...) {
      database->suspendUndoRecording(false);
      throw;
    }
    database->suspendUndoRecording(false);
  }
  const OdDbObjectPtr object = (impl->*field).openObjectOrNull(mode);
  if (object.isNull())
    return object;
  if (!derivesFrom(object->getRxClass(), className))
    throw OdError_NotThatKindOfClass(object->getRxClass(), registeredClass(className));
  return object;
}

} // namespace

// Finishes a block from an old file in three steps: the chain of entities becomes a list, the
// container completes its load, and the block begin then corrects owner and names. With an audit
// running, the conversion takes the variant that reports to it.
void OdDbBlockTableRecord::completeOldFormatLoad(OdDb::SaveType format, OdDb::DwgVersion version) {
  Impl* impl = blockImpl(this);
  // The entity chain of the file becomes the list now that every entity is read.
  const OdDbDatabaseImpl* databaseImpl = impl->databaseImpl();
  if (OdAuditInfo* auditInfo = databaseImpl ? databaseImpl->m_pAuditInfo : nullptr)
    impl->convertChainToListAudited(auditInfo);
  else
    impl->convertChainToList();
  impl->OdEntityContainer::composeForLoad(format, version);
  impl->completeBlockBegin(version);
}

// Brings the owner of the block begin and the names of the record into line with what the file
// stored in the block begin. A block begin that cannot be opened leaves everything as it is.
void Impl::completeBlockBegin(OdDb::DwgVersion version) {
  const OdDbObjectPtr begin = m_blockBeginId.openObjectOrNull(OdDb::kForRead, true);
  if (begin.isNull())
    return;
  if (!derivesFrom(begin->getRxClass(), u"AcDbBlockBegin")) {
    // While recovering, the audit of the record replaces it.
    const OdDbDatabaseImpl* databaseImpl = this->databaseImpl();
    if (databaseImpl && databaseImpl->m_pAuditInfo)
      return;
    throw OdError_NotThatKindOfClass(begin->getRxClass(), registeredClass(u"AcDbBlockBegin"));
  }
  OdDbStub* beginStub = m_blockBeginId.stub();
  // The owner is set on the stub itself, so the block begin need not be opened for write.
  if (beginStub->owner() != m_id)
    beginStub->setOwner(m_id);
  const OdString name = OdDbObjectImpl::getImpl(begin.get())->blockBeginName();
  // Only an asterisk name from the block begin is used, as an ordinary name adds nothing to the
  // one the record has.
  if (name.isEmpty() || name.charAt(0) != u'*')
    return;
  // If the record has no asterisk name, both parts are taken from the block begin, except for a
  // true dynamic block name, which must survive. If it has one, only the full name is replaced:
  // record "*U" with block begin "*U12" keeps "*U" as its base and gets "*U12" as its full name.
  if (m_name.isEmpty() || m_name.charAt(0) != u'*') {
    if (!hasTrueDynamicBlockName())
      setNameParts(name, version);
  } else {
    m_fullName = name;
  }
}

OdDbObjectPtr OdDbBlockTableRecord::openBlockBegin(OdDb::OpenMode mode) {
  return openBracket(this, &Impl::m_blockBeginId, u"AcDbBlockBegin", mode);
}

OdDbObjectPtr OdDbBlockTableRecord::openBlockEnd(OdDb::OpenMode mode) {
  return openBracket(this, &Impl::m_blockEndId, u"AcDbBlockEnd", mode);
}

void OdDbBlockTableRecord::removeAllEntityIds() {
  requireOpenForWrite();
  blockImpl(this)->removeAll();
}

// Works only on a record outside a database. For a resident record the test ends before the list
// is touched and the answer is false.
bool OdDbBlockTableRecord::removeTransientEntity(OdDbObject* entity) {
  requireOpenForWrite();
  Impl* impl = blockImpl(this);
  return !impl->isResident() && impl->removeHeldEntity(entity);
}

// Saves the whole entity list for undo. Call it before changing the list, since what it writes is
// what undo puts back.
void OdDbBlockTableRecord::recordEntityListUndo() {
  markReferencesChanged(blockImpl(this));
  requireOpenForWrite(/*recordFullUndo=*/false);
  if (OdDbUndoFiler* undo = startUndo(this, kUndoEntityList))
    blockImpl(this)->writeAllIds(undo);
}

// --- moving entities ---

OdResult OdDbBlockTableRecord::assumeOwnershipOf(const OdArray<OdDbObjectId>& entitiesToMove) {
  // Checks the entire array before moving anything, so an error code means that no entity has
  // changed its block. An empty array passes the checks and moves nothing.
  Impl* impl = blockImpl(this);
  if (!impl->isResident())
    return eTheInvokedBlockTableRecordIsNotDatabaseResid;
  // Keeps the entities open until the move is over.
  OdArray<OdDbObjectPtr> opened;
  // Runs parallel to entitiesToMove: the same index gives an entity and the block it came from.
  // The undo entry and the move both rely on this.
  OdArray<OdDbObjectId> oldBlocks;
  for (const OdDbObjectId& id : entitiesToMove) {
    const OdDbObjectPtr entity = id.openObjectOrNull(OdDb::kForWrite);
    if (entity.isNull() || !oddbIsEntity(entity.get()))
      return eAnObjectInEntitiesToMoveIsNotAnEntity;
    if (!entity->isWriteEnabled())
      return eNotOpenedForWrite;
    if (entity->objectId().isNull())
      return eNoDatabase;
    if (entity->database() != impl->database())
      return eWrongDatabase;
    const OdRxClass* entityClass = entity->getRxClass();
    // Viewports and the begin and end of a block belong to their block and cannot be moved.
    if (derivesFrom(entityClass, u"AcDbViewport") || derivesFrom(entityClass, u"AcDbBlockBegin") ||
        derivesFrom(entityClass, u"AcDbBlockEnd"))
      return eIllegalEntityType;
    // The owner is opened for write because the entity has to leave its list. An owner that cannot
    // be opened that way is reported like one that is not a block.
    const OdDbObjectPtr owner = entity->ownerId().openObjectOrNull(OdDb::kForWrite);
    if (owner.isNull() || !dynamic_cast<OdDbBlockTableRecord*>(owner.get()))
      return eNotInBlock;
    opened.append(entity);
    oldBlocks.append(entity->ownerId());
  }
  moveEntitiesHere(entitiesToMove, oldBlocks);
  return eOk;
}

void OdDbBlockTableRecord::moveEntitiesHere(const OdArray<OdDbObjectId>& entities,
                                            const OdArray<OdDbObjectId>& oldBlocks) {
  requireOpenForWrite(/*recordFullUndo=*/false);
  Impl* impl = blockImpl(this);
  // The entry holds a count and then pairs, old block first and entity second, which is the order
  // applyPartialUndo reads.
  if (OdDbUndoFiler* undo = startUndo(this, kUndoMove)) {
    undo->writeInt32(OdInt32(entities.length()));
    for (OdUInt32 index = 0; index < entities.length(); ++index) {
      undo->writeSoftPointerId(oldBlocks[index]);
      undo->writeSoftPointerId(entities[index]);
    }
  }
  // The graphics model showing this block takes the entities that were shown nowhere.
  OdGsModel* blockModel = impl->m_pGsNode ? impl->m_pGsNode->model() : nullptr;
  for (OdUInt32 index = 0; index < entities.length(); ++index) {
    const OdDbBlockTableRecordPtr oldBlock = OdDbBlockTableRecord::castChecked(
        oldBlocks[index].openObjectOrThrow(OdDb::kForWrite, /*openErased=*/true).get());
    oldBlock->requireOpenForWrite();
    // Removal comes before the append. For an entity that already belongs to this block the other
    // order would have the id in the list twice at the time of removal.
    blockImpl(oldBlock.get())->removeEntity(entities[index]);
    const OdDbObjectPtr entity = entities[index].openObjectOrThrow(OdDb::kForWrite, true);
    entity->requireOpenForWrite();
    OdDbObjectImpl::getImpl(entity.get())->setOwnerId(impl->objectId());
    impl->OdEntityContainer::appendEntity(entity.get());
    OdGsModel* model = blockModel;
    // An entity that is already displayed stays with its own graphics model: the model hears that
    // it left the old block and then that it joined this one. An entity without a model goes to
    // the model of this block, if there is one.
    if (OdGsCache* node = entity->gsNode()) {
      if (OdGsModel* entityModel = node->model()) {
        entityModel->onErased(entity.get(), oldBlocks[index].stub());
        model = entityModel;
      }
    }
    if (model)
      model->onAdded(entity.get(), impl->objectId().stub());
  }
  // Every block involved takes its new entity list into its draw order.
  refreshDrawOrderTable();
  for (OdUInt32 index = 0; index < oldBlocks.length(); ++index) {
    // This record had its draw order refreshed above, so it is passed over when it is also an old
    // block.
    if (oldBlocks[index] == impl->objectId())
      continue;
    const OdDbObjectPtr oldBlock = oldBlocks[index].openObjectOrNull(OdDb::kForRead, true);
    if (const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(oldBlock.get()))
      block->refreshDrawOrderTable();
  }
}

// --- settings ---

OdDbObjectId OdDbBlockTableRecord::getLayoutId() const {
  return static_cast<Impl*>(requireOpenForRead())->m_layoutId;
}

// A layout id does more than answer isLayout: it also makes adoptEntity record the last appended
// entity and appendEntity skip its search for attribute definitions.
void OdDbBlockTableRecord::setLayoutId(const OdDbObjectId& layoutId) {
  requireOpenForWrite();
  blockImpl(this)->m_layoutId = layoutId;
}

bool OdDbBlockTableRecord::isLayout() const {
  return !getLayoutId().isNull();
}

OdGePoint3d OdDbBlockTableRecord::origin() const {
  return static_cast<Impl*>(requireOpenForRead())->m_origin;
}

void OdDbBlockTableRecord::setOrigin(const OdGePoint3d& origin) {
  requireOpenForWrite();
  blockImpl(this)->m_origin = origin;
}

OdString OdDbBlockTableRecord::comments() const {
  return static_cast<Impl*>(requireOpenForRead())->m_comments;
}

void OdDbBlockTableRecord::setComments(const OdString& comments) {
  requireOpenForWrite();
  blockImpl(this)->m_comments = comments;
}

OdUInt8 OdDbBlockTableRecord::blockScaling() const {
  return static_cast<Impl*>(requireOpenForRead())->m_blockScaling;
}

void OdDbBlockTableRecord::setBlockScaling(OdUInt8 scaling) {
  requireOpenForWrite();
  blockImpl(this)->m_blockScaling = scaling;
}

bool OdDbBlockTableRecord::explodable() const {
  return static_cast<Impl*>(requireOpenForRead())->m_explodable;
}

void OdDbBlockTableRecord::setExplodable(bool explodable) {
  requireOpenForWrite();
  blockImpl(this)->m_explodable = explodable;
}

OdInt16 OdDbBlockTableRecord::blockInsertUnits() const {
  return static_cast<Impl*>(requireOpenForRead())->m_insertUnits;
}

void OdDbBlockTableRecord::setBlockInsertUnits(OdInt16 units) {
  requireOpenForWrite();
  blockImpl(this)->m_insertUnits = units;
}

void OdDbBlockTableRecord::getPreviewIcon(OdBinaryData& previewIcon) const {
  previewIcon = static_cast<Impl*>(requireOpenForRead())->m_previewData;
}

void OdDbBlockTableRecord::setPreviewIcon(const OdBinaryData& previewIcon) {
  requireOpenForWrite();
  blockImpl(this)->m_previewData = previewIcon;
}

bool OdDbBlockTableRecord::isAnonymous() const {
  return static_cast<Impl*>(requireOpenForRead())->isAnonymous();
}

// Answers from the flag that appendEntity raises and the undo of an append restores, without going
// through the entities.
bool OdDbBlockTableRecord::hasAttributeDefinitions() const {
  return (static_cast<Impl*>(requireOpenForRead())->m_flags & Impl::kHasAttributeDefinitions) != 0;
}

bool OdDbBlockTableRecord::isFromExternalReference() const {
  return (static_cast<Impl*>(requireOpenForRead())->m_flags & Impl::kXref) != 0;
}

bool OdDbBlockTableRecord::isFromOverlayReference() const {
  return (static_cast<Impl*>(requireOpenForRead())->m_flags & Impl::kOverlay) != 0;
}

// Changes the full name alone: neither the base name nor the table entry follows, unlike in
// setName. The undo entry holds the old name, and undo calls this method again, which records the
// name being replaced for redo.
void OdDbBlockTableRecord::setFullName(const OdString& fullName) {
  requireOpenForWrite(/*recordFullUndo=*/false);
  Impl* impl = blockImpl(this);
  if (OdDbUndoFiler* undo = startUndo(this, kUndoFullName))
    undo->writeString(impl->m_fullName);
  impl->m_fullName = fullName;
}

// --- external references ---

OdDbDatabase* OdDbBlockTableRecord::xrefDatabase() const {
  return static_cast<OdDbDatabase*>(
      static_cast<Impl*>(requireOpenForRead())->m_pXrefDatabase.get());
}

bool OdDbBlockTableRecord::isUnloaded() const {
  return (static_cast<Impl*>(requireOpenForRead())->m_stateFlags & Impl::kXrefUnloaded) != 0;
}

void OdDbBlockTableRecord::setIsUnloaded(bool unloaded) {
  requireOpenForWrite();
  Impl* impl = blockImpl(this);
  if (unloaded)
    impl->m_stateFlags |= Impl::kXrefUnloaded;
  else
    impl->m_stateFlags &= OdUInt16(~Impl::kXrefUnloaded);
}

OdString OdDbBlockTableRecord::pathName() const {
  return static_cast<Impl*>(requireOpenForRead())->m_xrefPath.fileName();
}

void OdDbBlockTableRecord::setPathName(const OdString& pathName) {
  requireOpenForWrite();
  Impl* impl = blockImpl(this);
  // A different path gives up the finding that the old file was not found; setting the same path
  // again keeps it.
  if (pathName != impl->m_xrefPath.fileName())
    impl->m_stateFlags &= OdUInt16(~Impl::kXrefNotFound);
  impl->m_xrefPath.assign(pathName, impl->database(), /*update=*/true);
}

// Attaches a drawing to the record, or detaches it with null. Attaching overwrites the record's
// origin and insertion units with those of the drawing. The record need only be open for read.
void OdDbBlockTableRecord::setXrefDatabase(OdDbDatabase* database) {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  if (impl->m_pXrefDatabase.get() != database)
    impl->m_pXrefDatabase = database;
  if (!database) {
    // Without a drawing the reference is no longer resolved, and an earlier failure to load is
    // forgotten.
    impl->m_flags &= OdUInt8(~Impl::kResolved);
    impl->m_stateFlags &= OdUInt16(~Impl::kXrefLoadFailed);
    return;
  }
  OdDbDatabase* host = impl->database();
  const bool hostThreaded = host && host->threadingMode() != 0;
  // The attached drawing has to follow the host, as both are drawn in one pass and subWorldDraw
  // picks its recursion guard by the threading mode. The mode is set only if one of the two is
  // threaded and the other is not.
  if (hostThreaded != (database->threadingMode() != 0))
    database->setThreadingMode(hostThreaded ? 1 : 0);
  impl->m_origin = database->getINSBASE();
  impl->m_insertUnits = OdInt16(database->getINSUNITS());
  impl->m_flags |= Impl::kResolved;
  impl->m_stateFlags &= OdUInt16(~Impl::kXrefLoadFailed);
}

// The order of the tests is the meaning of the result: 0 for a block that is no external
// reference, 2 for unloaded even if also resolved, 1 for resolved, 3 for one without a live
// reference, 4 for a file not found, and 5 for the rest.
OdInt32 OdDbBlockTableRecord::xrefStatus() const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  if (!(impl->m_flags & Impl::kXref))
    return 0;
  if (impl->m_stateFlags & Impl::kXrefUnloaded)
    return 2;
  if (impl->m_flags & Impl::kResolved)
    return 1;
  // The flag settles the question without a search; otherwise one id that is not erased is enough.
  if (!(impl->m_flags & Impl::kReferenced)) {
    bool referenced = false;
    for (const OdDbObjectId& id : impl->m_blockReferenceIds)
      referenced = referenced || !id.isErased();
    if (!referenced)
      return 3;
  }
  if (impl->m_stateFlags & Impl::kXrefNotFound)
    return 4;
  return 5;
}

namespace {
// One loader serves the whole process. It is null until oddbSetXrefDrawingLoader is called.
OdDbXrefDrawingLoader g_xrefDrawingLoader = nullptr;
} // namespace

void oddbSetXrefDrawingLoader(OdDbXrefDrawingLoader loader) {
  g_xrefDrawingLoader = loader;
}

OdDbXrefDrawingLoader oddbXrefDrawingLoader() {
  return g_xrefDrawingLoader;
}

// Called by subWorldDraw, so the cheap refusals come first. eOk also covers the cases where
// nothing was loaded; whether a drawing is attached has to be read from the record and not from
// the result.
OdResult OdDbBlockTableRecord::resolveXrefOnDemand() {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  constexpr OdUInt16 kNoLoad = Impl::kXrefUnloaded | Impl::kXrefLoadFailed | Impl::kXrefNotFound;
  // Any one of the three flags is enough to hold the load back.
  if (!impl->isXref() || (impl->m_stateFlags & kNoLoad) || impl->isResolved())
    return eOk;
  if (g_xrefDrawingLoader)
    return g_xrefDrawingLoader(this);
  // Without a loader the load fails as for a file that is not found, so that it is not tried
  // again on every draw.
  impl->m_stateFlags |= Impl::kXrefLoadFailed | Impl::kXrefNotFound;
  return eOk;
}

void OdDbBlockTableRecord::getNestedXrefIds(OdArray<OdDbObjectId>& ids) const {
  ids = static_cast<Impl*>(requireOpenForRead())->m_nestedXrefIds;
}

void OdDbBlockTableRecord::appendNestedXrefId(const OdDbObjectId& id) {
  requireOpenForWrite();
  blockImpl(this)->m_nestedXrefIds.append(id);
}

bool OdDbBlockTableRecord::removeNestedXrefId(const OdDbObjectId& id) {
  requireOpenForWrite();
  OdArray<OdDbObjectId>& ids = blockImpl(this)->m_nestedXrefIds;
  const auto found = std::find(ids.begin(), ids.end(), id);
  if (found == ids.end())
    return false;
  // Removes the first match only and closes the gap, so the ids behind it move up.
  ids.removeAt(OdUInt32(found - ids.begin()));
  return true;
}

void OdDbBlockTableRecord::clearNestedXrefIds() {
  requireOpenForWrite();
  blockImpl(this)->m_nestedXrefIds.clear();
}

// --- block references ---

bool OdDbBlockTableRecord::addBlockReferenceId(const OdDbObjectId& id) {
  if (id.isNull())
    return false;
  Impl* impl = blockImpl(this);
  if (impl->isResident()) {
    markReferencesChanged(impl);
    requireOpenForWrite(/*recordFullUndo=*/false);
    if (OdDbUndoFiler* undo = startUndo(this, kUndoAddReference))
      undo->writeSoftPointerId(id);
  }
  impl->m_blockReferenceIds.append(id);
  impl->m_stateFlags |= Impl::kReferencesChanged;
  return true;
}

// Empties the slot of the first match instead of closing the gap. From the list A, B, C the
// removal of B records B with position 1 and leaves A, null, C, so the other positions stay valid
// and undo can put B back where it was. Readers of the list must expect null ids.
bool OdDbBlockTableRecord::removeBlockReferenceId(const OdDbObjectId& id) {
  if (id.isNull())
    return false;
  Impl* impl = blockImpl(this);
  OdArray<OdDbObjectId>& ids = impl->m_blockReferenceIds;
  const auto found = std::find(ids.begin(), ids.end(), id);
  if (found == ids.end())
    return false;
  const OdInt32 position = OdInt32(found - ids.begin());
  if (impl->isResident()) {
    markReferencesChanged(impl);
    requireOpenForWrite(/*recordFullUndo=*/false);
    if (OdDbUndoFiler* undo = startUndo(this, kUndoRemoveReference)) {
      undo->writeSoftPointerId(id);
      undo->writeInt32(position);
    }
  }
  ids[OdUInt32(position)] = OdDbObjectId();
  return true;
}

bool OdDbBlockTableRecord::hasBlockReferences() const {
  const Impl* impl = static_cast<Impl*>(requireOpenForRead());
  // Reference lists of an R14 or older file are filled by the load completion.
  OdDbDatabase* database = impl->database();
  if (database && database->isLoadingDeferred() && database->originalFileVersion() <= OdDb::kAC1014)
    database->recomposeData();
  return !impl->m_blockReferenceIds.isEmpty();
}

void OdDbBlockTableRecord::getBlockReferenceIds(OdArray<OdDbObjectId>& ids, bool directOnly,
                                                bool forceValidity) {
  Impl* impl = blockImpl(this);
  // Asks for a list that is complete: the database finishes its pending load before the list is
  // read. This needs a database and opens the record for write.
  if (forceValidity) {
    if (!impl->database())
      throw OdError(eNoDatabase);
    requireOpenForWrite();
    impl->database()->recomposeData();
  } else {
    requireOpenForRead();
  }
  ids.clear();
  if (directOnly) {
    for (const OdDbObjectId& id : impl->m_blockReferenceIds) {
      if (!id.isErased())
        ids.append(id);
    }
    return;
  }
  // For nested references the blocks form a work list that starts with this one. If block A is
  // inserted in block B and B in model space, the insert of A is listed first; its owner B then
  // joins the list, and the insert of B follows.
  OdArray<OdDbObjectId> blocks;
  blocks.append(impl->objectId());
  // The list grows inside the loop, so it is walked by index and its length is read anew each
  // round.
  for (OdUInt32 next = 0; next < blocks.length(); ++next) {
    const OdDbObjectPtr object = blocks[next].openObjectOrNull(OdDb::kForRead);
    const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(object.get());
    if (!block)
      continue;
    // This record is open for write already; its list is read directly.
    const Impl* current = blockImpl(block);
    for (const OdDbObjectId& id : current->m_blockReferenceIds) {
      if (id.isErased())
        continue;
      ids.append(id);
      const OdDbObjectPtr reference = id.openObjectOrNull(OdDb::kForRead);
      if (!reference.isNull() && derivesFrom(reference->getRxClass(), u"AcDbBlockReference")) {
        const OdDbObjectId owner = reference->ownerId();
        // Each block enters the list once. This ends the walk when blocks refer to each other in a
        // circle and keeps a block with many inserts from being searched again.
        if (!owner.isNull() && std::find(blocks.begin(), blocks.end(), owner) == blocks.end())
          blocks.append(owner);
      }
    }
  }
}

// Does nothing when the block cannot be opened for write or the id names something else. Undo is
// recorded by removeBlockReferenceId.
void oddbRemoveBlockReferenceFromBlock(const OdDbObjectId& blockId, const OdDbObjectId& refId) {
  const OdDbObjectPtr object = blockId.openObjectOrNull(OdDb::kForWrite);
  if (auto* block = dynamic_cast<OdDbBlockTableRecord*>(object.get()))
    block->removeBlockReferenceId(refId);
}

// --- write-block cloning ---

OdDbObjectPtr OdDbBlockTableRecord::subWblockClone(OdDbIdMapping& idMap, OdDbObject* owner) const {
  const Impl* impl = static_cast<const Impl*>(requireOpenForRead());
  const OdDbObjectId id = impl->objectId();
  OdDbIdPair pair(id);
  if (idMap.lookup(pair) && (pair.isCloned() || !pair.value().isNull()))
    return OdDbObjectPtr();
  OdDbDatabase* destination = idMap.destinationDatabase();
  // An overlay found while an external reference is cloned is not copied. All such overlays of one
  // destination are mapped to a single anonymous placeholder block.
  if (!idMap.xrefBlockId().isNull() && (impl->m_flags & Impl::kOverlay)) {
    if (!destination)
      throw OdError(eNoDatabase);
    // A reference to the field of the destination database, so the block made below is remembered
    // there and used for the next overlay.
    OdDbObjectId& placeholder = OdDbDatabaseImpl::getImpl(destination)->m_overlayPlaceholderBlockId;
    if (placeholder.isNull()) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
      block->setName(OdString(u"*U"));
      const OdDbSymbolTablePtr table =
          OdDbSymbolTable::cast(destination->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
      placeholder = table->add(block.get());
    }
    idMap.assign(OdDbIdPair(id, placeholder, /*cloned=*/true, /*ownerXlated=*/false,
                            /*primary=*/true));
    return OdDbObjectPtr();
  }
  OdDbIdPair tablePair(impl->database() ? impl->database()->getBlockTableId() : OdDbObjectId());
  // Tells whether the whole block table is being cloned, in which case the records keep their full
  // names and no match is searched for in the destination.
  const bool tableCloned = idMap.lookup(tablePair) && tablePair.isCloned();
  if (impl->isXref() && !tableCloned && destination) {
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(destination->getBlockTableId().openObjectOrThrow(OdDb::kForRead));
    const OdDbObjectId existing = table->getAt(impl->m_fullName);
    // The destination already has a block with this full name, so the external reference is mapped
    // to it instead of being added a second time. The pair is marked as not cloned.
    if (!existing.isNull() && existing.database() == destination) {
      idMap.assign(OdDbIdPair(id, existing, /*cloned=*/false, /*ownerXlated=*/false,
                              /*primary=*/true));
      return OdDbObjectPtr();
    }
  }
  const OdDbObjectPtr clone = OdDbSymbolTableRecord::subWblockClone(idMap, owner);
  if (clone.isNull())
    return clone;
  auto* record = dynamic_cast<OdDbBlockTableRecord*>(clone.get());
  if (!record)
    throw OdError_NotThatKindOfClass(clone->getRxClass(), classDescriptor());
  Impl* cloneImpl = blockImpl(record);
  // The copy has no drawing attached.
  if (cloneImpl->isXref() && !(cloneImpl->m_stateFlags & Impl::kXrefUnloaded) &&
      cloneImpl->isResolved()) {
    record->requireOpenForWrite();
    // If the flag stayed, xrefStatus would report the copy as resolved and resolveXrefOnDemand
    // would never load its drawing.
    cloneImpl->m_flags &= OdUInt8(~Impl::kResolved);
    cloneImpl->m_stateFlags &= OdUInt16(~Impl::kXrefLoadFailed);
  }
  if (tableCloned)
    cloneImpl->m_fullName = impl->m_fullName;
  return clone;
}

// Renames a cloned record under the given policy; false means that the record keeps its name.
// External references are left alone, except overlays under kDrcNumbered or kDrcIgnore.
bool Impl::renameForBind(OdInt32 cloneContext, OdInt32 duplicateRecordPolicy,
                         const OdString& baseName, OdInt32 number, const OdString& prefix) {
  const bool overlay = (m_flags & kOverlay) != 0;
  if (isXref() && !(overlay && (duplicateRecordPolicy == OdDb::kDrcNumbered ||
                                duplicateRecordPolicy == OdDb::kDrcIgnore)))
    return false;
  // Anonymous names take no prefix or number from the policy. Only binding with the prefix policy
  // marks them, so "*U" becomes "*U|REF".
  if (isAnonymous() || (!m_name.isEmpty() && m_name.charAt(0) == u'*')) {
    if (duplicateRecordPolicy == OdDb::kDrcXrefPrefix && cloneContext == OdDb::kDcBindXref)
      m_name += OdString(u"|REF");
  } else {
    // An overlay that gets this far is numbered even if the policy was to ignore duplicates.
    OdDbSymbolTableRecordImpl::renameForBind(
        cloneContext, overlay ? OdInt32(OdDb::kDrcNumbered) : duplicateRecordPolicy, baseName,
        number, prefix);
  }
  // The old full name is dropped with any number in it, so an anonymous block is left with its
  // base name.
  m_fullName = m_name;
  return true;
}

void Impl::afterXrefClone(OdDbIdPair& idPair, OdDbSymbolTable* ownerTable, OdDbIdMapping& idMap,
                          OdDbSymbolTableRecord* record) {
  OdDbSymbolTableRecordImpl::afterXrefClone(idPair, ownerTable, idMap, record);
  if (!isXref())
    return;
  const OdDbObjectPtr object = idMap.xrefBlockId().openObjectOrThrow(OdDb::kForRead);
  auto* xrefBlock = dynamic_cast<OdDbBlockTableRecord*>(object.get());
  if (!xrefBlock)
    throw OdError_NotThatKindOfClass(object->getRxClass(), OdDbBlockTableRecord::classDescriptor());
  // The caller holds the xref block open for write.
  xrefBlock->requireOpenForWrite();
  // The clone of a nested external reference is entered in the list of the block through which it
  // came in.
  blockImpl(xrefBlock)->m_nestedXrefIds.append(idPair.value());
}

// --- drawing and extents ---

OdUInt32 OdDbBlockTableRecord::subSetAttributes(OdGiDrawableTraits* traits) const {
  return OdDbSymbolTableRecord::subSetAttributes(traits) | kDrawableIsBlock;
}

bool oddbIsBlockInDrawablePath(const OdGiPathNode* path, const OdDbStub* blockId) {
  // The first link is the drawable being drawn: the search starts at the one containing it.
  for (const OdGiPathNode* node = path ? path->parent() : nullptr; node; node = node->parent()) {
    if (node->persistentDrawableId() == blockId)
      return true;
  }
  return false;
}

// Draws the entities one after the other and returns true even when the block is skipped because
// it is already being drawn. Without that stop, a block that contains itself would recurse without
// end.
bool OdDbBlockTableRecord::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  const auto* database = dynamic_cast<const OdDbDatabase*>(worldDraw->context()->database());
  if (!database)
    database = impl->database();
  // Threads drawing one block at once cannot share a flag: the drawable path tells a block
  // that contains itself.
  const bool perThread = database && database->threadingMode() == 1;
  if (perThread) {
    if (oddbIsBlockInDrawablePath(worldDraw->geometry().currentDrawablePath(),
                                  impl->objectId().stub()))
      return true;
  } else if (impl->m_stateFlags & Impl::kDrawing) {
    return true;
  }
  // Other threads may draw the block too: only a single-threaded draw writes its flags.
  const OdUInt16 drawingFlag = perThread ? 0 : Impl::kDrawing;
  if (drawingFlag)
    impl->m_stateFlags |= drawingFlag;
  // Clears the flag on every way out, also when an entity throws while drawing; a flag left behind
  // would keep the block from being drawn again. With a zero flag it does nothing.
  struct Guard {
    Impl* impl;
    OdUInt16 flag;
    ~Guard() {
      if (flag)
        impl->m_stateFlags &= OdUInt16(~flag);
    }
  } guard{impl, drawingFlag};
  // Has to run before the iterator is made, because newIterator turns to the attached drawing only
  // once there is one.
  const_cast<OdDbBlockTableRecord*>(this)->resolveXrefOnDemand();
  // The draw order matters for display. Exploding takes the plain order of the entity list, as
  // does a block without a database.
  const bool sorted = impl->database() && worldDraw->regenType() != kOdGiRegenForExplode;
  const OdDbStub* ownStub = impl->objectId().stub();
  // A block drawn in a multithreaded pass passes the lock exemption on to its entities.
  const bool passFlag = ownStub && ownStub->hasFlag(OdDbStub::kNoLock);
  for (OdDbObjectIteratorPtr it = newIterator(true, true, sorted);
       !it->done() && !worldDraw->regenAbort(); it->step(true, true)) {
    if (passFlag) {
      const OdDbObjectId target = it->objectId().resolveRedirection();
      if (OdDbStub* stub = target.stub())
        stub->setFlags(OdDbStub::kNoLock);
    }
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead, false);
    // An entity that cannot be opened is left out and the drawing goes on with the next.
    if (!entity.isNull())
      worldDraw->geometry().draw(entity.get());
  }
  return true;
}

// Unites the extents of the entities and expresses them relative to the block's origin. A block
// that is empty, or whose entities all have no extents, gives eInvalidExtents.
OdResult OdDbBlockTableRecord::getGeomExtents(OdGeExtents3d& extents) const {
  Impl* impl = static_cast<Impl*>(requireOpenForRead());
  // A block met again inside itself reports no extents, so the outer call skips it like any entity
  // without extents.
  if (impl->m_stateFlags & Impl::kComputingExtents)
    return eInvalidExtents;
  impl->m_stateFlags |= Impl::kComputingExtents;
  struct Guard {
    Impl* impl;
    ~Guard() { impl->m_stateFlags &= OdUInt16(~Impl::kComputingExtents); }
  } guard{impl};
  extents = OdGeExtents3d();
  OdResult result = eInvalidExtents;
  for (OdDbObjectIteratorPtr it = newIterator(true, true, false); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead, false);
    if (entity.isNull())
      continue;
    OdGeExtents3d entityExtents;
    if (entity->getGeomExtents(entityExtents) == eOk) {
      extents.addExt(entityExtents);
      result = eOk;
    }
  }
  // The origin is the point of the block that lands on the insertion point, so it is subtracted
  // from both corners. With origin (10, 0, 0), extents from (10, 10, 0) to (20, 15, 0) become (0,
  // 10, 0) to (10, 15, 0).
  if (result == eOk && !impl->m_origin.isEqualTo(OdGePoint3d::kOrigin)) {
    const OdGeVector3d shift = impl->m_origin.asVector();
    extents.set(extents.minPoint() - shift, extents.maxPoint() - shift);
  }
  return result;
}

// --- object overrides ---

void OdDbBlockTableRecord::copyFromObject(const OdRxObject* source) {
  // The class of the source is checked before anything in this record changes.
  const OdDbBlockTableRecordPtr other = OdDbBlockTableRecord::castChecked(source);
  OdDbSymbolTableRecord::copyFromObject(source);
  blockImpl(this)->OdEntityContainer::copyFrom(blockImpl(other.get()));
}

void OdDbBlockTableRecord::handleClose() {
  OdDbSymbolTableRecord::handleClose();
  Impl* impl = blockImpl(this);
  // The flag is read here and cleared on the last line, so one refresh covers all changes made
  // during this opening.
  if (impl->m_stateFlags & Impl::kEntitiesChanged)
    refreshDrawOrderTable();
  impl->m_xrefPath.registerEntry(impl->database());
  // The block begin and end are made at the end of a real edit only: not during a load, for an
  // erased record, or without a database. Here only the ids are tested, which avoids opening two
  // objects at every close; openBracket looks closer when they are asked for.
  if ((isModified() || isModifiedGraphics()) && impl->database() &&
      !OdDbDatabaseImpl::isLoading(impl->database()) && !isErased()) {
    if (impl->m_blockBeginId.isNull())
      openBlockBegin(OdDb::kForRead);
    if (impl->m_blockEndId.isNull())
      openBlockEnd(OdDb::kForRead);
  }
  impl->m_stateFlags &= OdUInt16(~Impl::kEntitiesChanged);
}

OdResult OdDbBlockTableRecord::handleErase(bool erasing) {
  // While undoing, the base class step is skipped, but the path entry still follows the erased
  // state below.
  if (!isUndoing()) {
    if (const OdResult result = OdDbSymbolTableRecord::handleErase(erasing); result != eOk)
      return result;
  }
  Impl* impl = blockImpl(this);
  impl->m_xrefPath.setErased(erasing, impl->database());
  return eOk;
}

void OdDbBlockTableRecord::handOverDataTo(OdDbObject* newObject) {
  Impl* impl = blockImpl(this);
  // Marks this record's path entry as erased before the data passes to the new object.
  impl->m_xrefPath.setErased(/*erasing=*/true, impl->database());
  OdDbSymbolTableRecord::handOverDataTo(newObject);
}

// Takes back one partial entry. Entries of other classes go to the base class. Each case reads its
// operands in the order they were written, and the current state goes out as the entry for the
// opposite direction.
void OdDbBlockTableRecord::applyPartialUndo(OdDbDwgFiler* undoFiler, OdRxClass* classObj) {
  if (classObj != classDescriptor()) {
    OdDbSymbolTableRecord::applyPartialUndo(undoFiler, classObj);
    return;
  }
  Impl* impl = blockImpl(this);
  switch (undoFiler->readInt16()) {
  case kUndoFullName:
    // No redo is written here, because setFullName records the name it replaces.
    setFullName(undoFiler->readString());
    break;
  case kUndoAppend: {
    // Read first, as it was written first; it is applied only after the entity has been removed.
    const bool hadAttributeDefinitions = undoFiler->readBool();
    requireOpenForWrite(/*recordFullUndo=*/false);
    // Undo runs backwards, so the entity to take back is the last one in the list. Its id is
    // needed for redo and to clear the database's last appended entity.
    const OdDbObjectId id = impl->removeLastEntity();
    if (OdDbDatabaseImpl* databaseImpl = impl->databaseImpl())
      if (databaseImpl->m_lastAppendedEntityId == id)
        databaseImpl->m_lastAppendedEntityId = OdDbObjectId();
    impl->m_stateFlags |= Impl::kEntitiesChanged;
    if (OdDbUndoFiler* redo = startUndo(this, kRedoAppend))
      redo->writeSoftPointerId(id);
    if (hadAttributeDefinitions)
      impl->m_flags |= Impl::kHasAttributeDefinitions;
    else
      impl->m_flags &= OdUInt8(~Impl::kHasAttributeDefinitions);
    break;
  }
  case kRedoAppend: {
    const OdDbObjectId id = undoFiler->readSoftPointerId();
    // Opened even if erased, since the entity may still be in that state when the append is
    // repeated. appendEntity then writes a fresh undo entry itself.
    const OdDbObjectPtr entity = id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    if (!entity.isNull())
      appendEntity(entity.get());
    break;
  }
  case kUndoMove:
  case kRedoMove: {
    const OdInt32 count = undoFiler->readInt32();
    OdArray<OdDbObjectId> oldBlocks;
    OdArray<OdDbObjectId> entities;
    for (OdInt32 index = 0; index < count; ++index) {
      // The old block comes before its entity in each pair, as moveEntitiesHere wrote them.
      oldBlocks.append(undoFiler->readSoftPointerId());
      entities.append(undoFiler->readSoftPointerId());
    }
    requireOpenForWrite(/*recordFullUndo=*/false);
    if (OdDbUndoFiler* redo = startUndo(this, kRedoMove)) {
      redo->writeInt32(count);
      for (OdInt32 index = 0; index < count; ++index) {
        redo->writeSoftPointerId(oldBlocks[OdUInt32(index)]);
        redo->writeSoftPointerId(entities[OdUInt32(index)]);
      }
    }
    // Undo of a move gives each entity back to its old block; redo of that undo moves again.
    for (OdInt32 index = 0; index < count; ++index) {
      const OdDbBlockTableRecordPtr oldBlock = OdDbBlockTableRecord::castChecked(
          oldBlocks[OdUInt32(index)].openObjectOrThrow(OdDb::kForWrite, true).get());
      const OdDbObjectPtr entity =
          entities[OdUInt32(index)].openObjectOrThrow(OdDb::kForWrite, true);
      OdDbObjectImpl::getImpl(entity.get())->setOwnerId(oldBlock->objectId());
      blockImpl(oldBlock.get())->OdEntityContainer::appendEntity(entity.get());
      impl->removeEntity(entities[OdUInt32(index)]);
    }
    break;
  }
  case kUndoEntityList: {
    markReferencesChanged(impl);
    requireOpenForWrite(/*recordFullUndo=*/false);
    // The current list must be written before readAllIds replaces it, or there would be nothing
    // left to redo.
    if (OdDbUndoFiler* redo = startUndo(this, kUndoEntityList))
      impl->writeAllIds(redo);
    impl->readAllIds(undoFiler);
    impl->m_pXrefDatabase.release();
    break;
  }
  case kUndoAddReference: {
    const OdDbObjectId id = undoFiler->readSoftPointerId();
    // The added id was appended, so it is the last one when its entry is undone. The id in the
    // entry is needed only to write the redo.
    if (!impl->m_blockReferenceIds.isEmpty())
      impl->m_blockReferenceIds.removeAt(impl->m_blockReferenceIds.length() - 1);
    markReferencesChanged(impl);
    requireOpenForWrite(/*recordFullUndo=*/false);
    if (OdDbUndoFiler* redo = startUndo(this, kRedoAddReference))
      redo->writeSoftPointerId(id);
    break;
  }
  case kRedoAddReference:
    addBlockReferenceId(undoFiler->readSoftPointerId());
    break;
  case kUndoRemoveReference: {
    const OdDbObjectId id = undoFiler->readSoftPointerId();
    const OdInt32 position = undoFiler->readInt32();
    OdArray<OdDbObjectId>& ids = impl->m_blockReferenceIds;
    // The id goes back to its old slot only if that slot still exists and is empty. Otherwise it
    // is appended, so that no other reference is overwritten.
    if (position >= 0 && OdUInt32(position) < ids.length() && ids[OdUInt32(position)].isNull()) {
      markReferencesChanged(impl);
      requireOpenForWrite(/*recordFullUndo=*/false);
      if (OdDbUndoFiler* redo = startUndo(this, kRedoRemoveReference))
        redo->writeSoftPointerId(id);
      ids[OdUInt32(position)] = id;
    } else {
      addBlockReferenceId(id);
    }
    break;
  }
  case kRedoRemoveReference:
    removeBlockReferenceId(undoFiler->readSoftPointerId());
    break;
  default:
    break;
  }
}

// --- annotative blocks ---

bool oddbGetDecompositionXData(const OdDbObject* object) {
  for (const OdChar* application :
       {u"AcadAnnotativeDecomposition", u"AcadAnnotativeMTextDecomposition",
        u"AcadNonAnnoHatchDecomposition"}) {
    if (!object->getXData(OdLiteralString(application)).isNull())
      return true;
  }
  return false;
}

// An anonymous block may stand for another block, and then that block is asked. The fallback is
// the record's own answer, used when there is no tag, when its last item is no handle, or when the
// handle leads to no block.
bool Impl::isAnnotative() const {
  const OdDbObjectPtr self = m_id.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
  if (self.isNull())
    return false;
  if (isAnonymous() && database()) {
    // The group's last item: the handle of the annotative block this one stands for.
    constexpr int kXDataHandle = 1005;
    const OdResBufPtr tag = self->getXData(OdLiteralString(u"AcDbBlockRepBTag"));
    if (!tag.isNull()) {
      const OdResBufPtr last = OdResBuf::lastInChain(tag.get());
      if (last->groupCode() == kXDataHandle) {
        const OdDbObjectId id = database()->getObjectIdByHandle(last->getHandle());
        const OdDbObjectPtr original = id.openObjectOrNull(OdDb::kForRead);
        if (const auto* block = dynamic_cast<const OdDbBlockTableRecord*>(original.get()))
          return OdDbObjectImpl::getImpl(block)->isAnnotative();
      }
    }
  }
  return OdDbObjectImpl::getImpl(self.get())->isAnnotative();
}

// The first reference alone answers for the block. A block without references counts as true, and
// a first reference that cannot be opened raises an error.
bool Impl::firstReferenceHasDecomposition() const {
  if (m_blockReferenceIds.isEmpty())
    return true;
  const OdDbObjectPtr reference = m_blockReferenceIds[0].openObjectOrThrow(OdDb::kForRead);
  return oddbGetDecompositionXData(reference.get());
}
