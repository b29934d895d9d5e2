// Symbol tables: the name map (sorting, lookups, renames, loaded entries) and the table operations
// (finding, adding and iterating records).

#include "database/core/symboltables/OdDbSymbolTable.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectOverrule.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbRegAppTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableImpl.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbUCSTableRecord.h"
#include "database/core/symboltables/OdError_DuplicateRecordName.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdCaseFold.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <vector>

OD_DB_DEFINE_CLASS(OdDbSymbolTable, OdDbObject, .dwgVersion = 19, .className = u"AcDbSymbolTable")
OD_RX_DEFINE_CLASS(OdDbAbstractViewTable, OdDbSymbolTable, OdDbAbstractViewTable::pseudoConstructor,
                   .dwgVersion = 19, .customFlags = 0x80, .className = u"AcDbAbstractViewTable")
void OdDbAbstractViewTable::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbAbstractViewTable, OdDbAbstractViewTableImpl)

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockTable, OdDbSymbolTable, OdDbBlockTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLayerTable, OdDbSymbolTable, OdDbLayerTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbTextStyleTable, OdDbSymbolTable, OdDbTextStyleTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFontTable, OdDbSymbolTable, OdDbSymbolTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbLinetypeTable, OdDbSymbolTable, OdDbLinetypeTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewTable, OdDbAbstractViewTable, OdDbViewTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbUCSTable, OdDbSymbolTable, OdDbUCSTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbViewportTable, OdDbAbstractViewTable, OdDbViewportTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbRegAppTable, OdDbSymbolTable, OdDbRegAppTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbDimStyleTable, OdDbSymbolTable, OdDbDimStyleTableImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbVXTable, OdDbSymbolTable, OdDbVXTableImpl)

namespace {

// Text styles with the shape-file flag hold shapes, not fonts: their names need not be unique.
constexpr OdUInt8 kShapeFileStyle = 0x01;

bool sameName(const OdString& first, const OdString& second) {
  return odrxCompareNoCase(first.wideChars(), second.wideChars()) == 0;
}

bool isLive(const OdDbObjectId& id) {
  return !id.isNull() && !id.isErased();
}

bool isShapeFileStyle(const OdDbSymbolTableRecord* record) {
  return record && OdDbTextStyleTableRecord::cast(record).get() &&
         (OdDbSymbolTableRecordImpl::getImpl(record)->getFlags() & kShapeFileStyle) != 0;
}

} // namespace

// --- name map ---

// Entry numbers by the entries' stubs, for the entries [0, indexed); the first entry wins. Ids
// are equal by stub within a database; a table whose entries are not all of one database, or an
// id of another one, is searched entry by entry (ids of two databases may be equal through
// redirection).
struct OdSymbolTableNameMap::IdIndex {
  std::unordered_map<const OdDbStub*, OdUInt32> entries;
  OdUInt32 indexed = 0;
  // The entries of [0, indexed) that hold an id.
  OdUInt32 holding = 0;
  const OdDbDatabase* database = nullptr;
  bool mixed = false;

  void clear() {
    entries.clear();
    indexed = 0;
    holding = 0;
    database = nullptr;
    mixed = false;
  }
};

namespace {

// A name's hash ignoring case, as odrxCompareNoCase compares: over the lower-case code units up
// to the first zero unit.
OdUInt64 hashNoCase(const OdChar* text) {
  static const auto kLowerAscii = [] {
    std::array<OdChar, 128> lower{};
    for (OdChar unit = 0; unit < 128; ++unit)
      lower[unit] = odrxToLower(unit);
    return lower;
  }();
  OdUInt64 hash = 14695981039346656037ull;
  for (; text && *text; ++text) {
    const OdChar unit = *text;
    hash = (hash ^ (unit < 128 ? kLowerAscii[unit] : odrxToLower(unit))) * 1099511628211ull;
  }
  return hash;
}

} // namespace

// Open addressing over the names of the name index, as the index held them at `version`: each
// slot keeps a name's hash and its entry (kHeldTwice for a name two entries hold). The names
// themselves are read from the records, so a lookup checks the record it finds. `searches`
// counts the lookups the search answered since the version `searchVersion`.
struct OdSymbolTableNameMap::NameHash {
  static constexpr OdUInt32 kEmpty = 0xFFFFFFFFu;
  static constexpr OdUInt32 kHeldTwice = 0xFFFFFFFEu;
  struct Slot {
    OdUInt64 hash = 0;
    OdUInt32 entry = kEmpty;
  };

  std::vector<Slot> slots;
  OdUInt32 used = 0;
  bool built = false;
  OdUInt32 version = 0;
  OdUInt32 indexLength = 0;
  OdUInt32 searches = 0;
  OdUInt32 searchVersion = 0;

  void clear(OdUInt32 names) {
    std::size_t capacity = 8;
    while (capacity < std::size_t(names) * 2)
      capacity *= 2;
    slots.assign(capacity, Slot());
    used = 0;
  }
  // Puts the entry under its name's hash; `sameName(other)` tells whether the entry of a slot of
  // the same hash holds the same name.
  template <class SameName>
  void put(OdUInt64 hash, OdUInt32 entry, const SameName& sameName) {
    if (std::size_t(used + 1) * 2 > slots.size())
      grow();
    const std::size_t mask = slots.size() - 1;
    for (std::size_t at = std::size_t(hash) & mask;; at = (at + 1) & mask) {
      Slot& slot = slots[at];
      if (slot.entry == kEmpty) {
        slot = Slot{hash, entry};
        ++used;
        return;
      }
      if (slot.hash == hash && (slot.entry == kHeldTwice || sameName(slot.entry))) {
        slot.entry = kHeldTwice;
        return;
      }
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots);
    slots.assign(old.size() * 2, Slot());
    const std::size_t mask = slots.size() - 1;
    for (const Slot& slot : old) {
      if (slot.entry == kEmpty)
        continue;
      std::size_t at = std::size_t(slot.hash) & mask;
      while (slots[at].entry != kEmpty)
        at = (at + 1) & mask;
      slots[at] = slot;
    }
  }
};

OdSymbolTableNameMap::OdSymbolTableNameMap() = default;
OdSymbolTableNameMap::~OdSymbolTableNameMap() = default;

void OdSymbolTableNameMap::entriesChanged() const noexcept {
  if (m_idIndex)
    m_idIndex->clear();
  nameIndexChanged();
}

namespace {

// Whether threads other than the caller's may read the database's objects (a multi-threaded load
// or regeneration): lookups then change nothing they share.
bool sharedByThreads(const OdDbStub* stub) {
  const OdDbDatabase* database = stub->database();
  if (!database)
    return false;
  const OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  return impl->threadingMode() != 0 || impl->m_mtLoadingActive.load();
}

} // namespace

OdInt32 OdSymbolTableNameMap::entryOfId(const OdDbObjectId& id) const {
  const OdDbStub* stub = id.stub();
  if (!stub)
    return -1;
  if (sharedByThreads(stub)) {
    for (OdUInt32 entry = 0; entry < m_items.length(); ++entry) {
      if (m_items[entry].m_id == id)
        return OdInt32(entry);
    }
    return -1;
  }
  if (!m_idIndex)
    m_idIndex = std::make_unique<IdIndex>();
  IdIndex& index = *m_idIndex;
  const OdUInt32 count = m_items.length();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (count < index.indexed)
      index.clear();
    for (; index.indexed < count; ++index.indexed) {
      const OdDbStub* entryStub = m_items[index.indexed].m_id.stub();
      if (!entryStub)
        continue;
      ++index.holding;
      if (!index.database)
        index.database = entryStub->database();
      else if (entryStub->database() != index.database)
        index.mixed = true;
      index.entries.try_emplace(entryStub, index.indexed);
    }
    if (index.mixed || (index.database && stub->database() != index.database)) {
      for (OdUInt32 entry = 0; entry < count; ++entry) {
        if (m_items[entry].m_id == id)
          return OdInt32(entry);
      }
      return -1;
    }
    const auto found = index.entries.find(stub);
    if (found == index.entries.end())
      return -1;
    if (found->second < count && m_items[found->second].m_id.stub() == stub)
      return OdInt32(found->second);
    // An entry given another id in place: the index is built again once.
    index.clear();
  }
  return -1;
}

bool OdSymbolTableNameMap::hasIndexedId(const OdDbObjectId& id) const {
  if (entryOfId(id) < 0)
    return false;
  // The name index holds distinct entries that hold ids: as many as there are such entries, it
  // holds them all. Otherwise (shape-file styles stay out of it) it is searched.
  if (m_idIndex && m_idIndex->indexed == m_items.length() &&
      m_sortedItems.length() == m_idIndex->holding)
    return true;
  OdUInt32 position = 0;
  return findId(id, position);
}

void OdSymbolTableNameMap::sort() const {
  if (m_sorted)
    return;
  nameIndexChanged();
  // Each record is opened once for its name, not once per comparison.
  const OdUInt32 count = m_items.length();
  std::vector<OdString> names;
  names.reserve(count);
  for (OdUInt32 item = 0; item < count; ++item)
    names.push_back(itemName(item));
  OdUInt32* first = m_sortedItems.begin(); // unshares the index
  std::sort(first, first + m_sortedItems.length(), [&](OdUInt32 a, OdUInt32 b) {
    if (a >= count || b >= count)
      throw OdError_InvalidIndex();
    return odrxCompareNoCase(names[a].wideChars(), names[b].wideChars()) < 0;
  });
  m_sorted = true;
}

bool OdSymbolTableNameMap::isValidRecordClass(const OdRxClass* recordClass) const {
  const OdRxClass* own = this->recordClass();
  return recordClass && own && recordClass->isDerivedFrom(own);
}

OdString OdSymbolTableNameMap::dxfTableName() const {
  return OdString(u"SYMBOL_TABLE_RECORD");
}

bool OdSymbolTableNameMap::requiresUniqueName(const OdDbSymbolTableRecord* /*record*/) const {
  return true;
}

OdRxClass* OdSymbolTableNameMap::recordClass() const {
  return OdDbSymbolTableRecord::classDescriptor();
}

namespace {

// The stored name of an object looked at in place when it is a symbol-table record; null
// otherwise.
const OdString* recordNameOf(const OdDbObject* object) {
  if (!object)
    return nullptr;
  const OdRxClass* objectClass = object->getRxClass();
  const OdRxClass* recordClass = OdDbSymbolTableRecord::classDescriptor();
  if (!objectClass || !recordClass || !objectClass->isDerivedFrom(recordClass))
    return nullptr;
  return &OdDbSymbolTableRecordImpl::getImpl(static_cast<const OdDbSymbolTableRecord*>(object))
              ->storedName();
}

} // namespace

const OdString* OdSymbolTableItem::keyInPlace() const {
  // A lookup reads a name for each comparison: a record in memory gives its name in place,
  // without the bookkeeping of an open and a close.
  return recordNameOf(oddbObjectInPlace(m_id));
}

// A record that cannot be opened sorts as if its name were empty.
OdString OdSymbolTableItem::getKey() const {
  if (const OdString* name = keyInPlace())
    return *name;
  return oddbSymbolRecordName(m_id);
}

OdString OdSymbolTableNameMap::itemName(OdUInt32 item) const {
  return m_items[item].getKey();
}

bool OdSymbolTableNameMap::isBefore(OdUInt32 first, OdUInt32 second) const {
  if (second >= m_items.length() || first >= m_items.length())
    throw OdError_InvalidIndex();
  const OdString secondName = itemName(second);
  const OdString firstName = itemName(first);
  return odrxCompareNoCase(firstName.wideChars(), secondName.wideChars()) < 0;
}

OdDbObjectId OdSymbolTableNameMap::idAt(OdUInt32 entry) const {
  if (entry >= m_items.length())
    throw OdError_InvalidIndex();
  return m_items[entry].m_id;
}

OdInt32 OdSymbolTableNameMap::indexOfId(const OdDbObjectId& id) const {
  return hasIndexedId(id) ? entryOfId(id) : -1;
}

OdString OdSymbolTableNameMap::nameAt(OdUInt32 entry) const {
  if (entry >= m_items.length())
    throw OdError_InvalidIndex();
  return itemName(entry);
}

OdInt32 OdSymbolTableNameMap::indexOfName(const OdString& name) const {
  OdUInt32 position = 0;
  if (!findEntry(name, position, /*getErased=*/false))
    return -1;
  return static_cast<OdInt32>(m_sortedItems[position]);
}

const OdDbDatabase* OdSymbolTableNameMap::inPlaceDatabase() const {
  if (m_items.isEmpty())
    return nullptr;
  const OdDbStub* stub = m_items[0].m_id.stub();
  const OdDbDatabase* database = stub ? stub->database() : nullptr;
  return oddbObjectsInPlace(database) ? database : nullptr;
}

int OdSymbolTableNameMap::compareItemName(OdUInt32 item, const OdChar* name,
                                          const OdDbDatabase* inPlaceDb) const {
  if (inPlaceDb) {
    if (const OdString* stored = recordNameOf(oddbObjectInPlaceOf(m_items[item].m_id, inPlaceDb)))
      return odrxCompareNoCase(stored->wideChars(), name);
  }
  if (const OdString* inPlace = m_items[item].keyInPlace())
    return odrxCompareNoCase(inPlace->wideChars(), name);
  return odrxCompareNoCase(m_items[item].getKey().wideChars(), name);
}

bool OdSymbolTableNameMap::findByName(const OdString& name, OdUInt32& indexPosition) const {
  // The base's search, reading names in place where it can.
  sort();
  const OdChar* key = name.wideChars();
  const OdDbDatabase* inPlaceDb = inPlaceDatabase();
  const OdUInt32* first = m_sortedItems.begin();
  const OdUInt32* last = m_sortedItems.end();
  const OdUInt32* found =
      std::lower_bound(first, last, key, [this, inPlaceDb](OdUInt32 item, const OdChar* value) {
        return compareItemName(item, value, inPlaceDb) < 0;
      });
  indexPosition = static_cast<OdUInt32>(found - first);
  return found != last && compareItemName(*found, key, inPlaceDb) <= 0;
}

bool OdSymbolTableNameMap::findEntry(const OdString& name, OdUInt32& indexPosition,
                                     bool getErased) const {
  if (!findByName(name, indexPosition))
    return false;
  const OdUInt32 first = indexPosition;
  for (OdUInt32 position = first; position < m_sortedItems.length(); ++position) {
    if (position != first && compareItemName(m_sortedItems[position], name.wideChars()) != 0)
      break;
    if (isLive(m_items[m_sortedItems[position]].m_id)) {
      indexPosition = position;
      return true;
    }
  }
  indexPosition = first;
  return getErased;
}

bool OdSymbolTableNameMap::nameHashCurrent() const noexcept {
  return m_nameHash && m_nameHash->built && m_nameHash->version == m_nameIndexVersion &&
         m_nameHash->indexLength == m_sortedItems.length();
}

bool OdSymbolTableNameMap::findByHash(const OdString& name, OdDbObjectId& id) const {
  const SortedItemsArr& index = m_sortedItems; // read without unsharing
  const OdUInt32 length = index.length();
  if (!m_sorted || length == 0 || index[0] >= m_items.length())
    return false;
  // Lookups from other threads change nothing the table shares.
  const OdDbStub* stub = m_items[index[0]].m_id.stub();
  if (!stub || sharedByThreads(stub))
    return false;
  if (!m_nameHash)
    m_nameHash = std::make_unique<NameHash>();
  NameHash& hash = *m_nameHash;
  if (!nameHashCurrent()) {
    // Built once the searches since the last change cost about as much as building it.
    if (hash.searchVersion != m_nameIndexVersion) {
      hash.searchVersion = m_nameIndexVersion;
      hash.searches = 0;
    }
    if (++hash.searches <= length / 4)
      return false;
    // The names are read first: a record opened for its name may look names up meanwhile.
    const OdUInt32 version = m_nameIndexVersion;
    std::vector<OdString> names(m_items.length());
    for (OdUInt32 position = 0; position < length; ++position) {
      const OdUInt32 entry = index[position];
      if (entry >= m_items.length())
        return false;
      names[entry] = itemName(entry);
    }
    if (version != m_nameIndexVersion || length != index.length() ||
        names.size() != m_items.length())
      return false;
    hash.built = false;
    hash.clear(length);
    for (OdUInt32 position = 0; position < length; ++position) {
      const OdUInt32 entry = index[position];
      hash.put(hashNoCase(names[entry].wideChars()), entry, [&](OdUInt32 other) {
        return odrxCompareNoCase(names[other].wideChars(), names[entry].wideChars()) == 0;
      });
    }
    hash.built = true;
    hash.version = version;
    hash.indexLength = length;
  }
  const OdChar* key = name.wideChars();
  const OdUInt64 keyHash = hashNoCase(key);
  const OdDbDatabase* inPlaceDb = inPlaceDatabase();
  const OdUInt32 version = m_nameIndexVersion;
  const std::size_t mask = hash.slots.size() - 1;
  for (std::size_t at = std::size_t(keyHash) & mask;; at = (at + 1) & mask) {
    const NameHash::Slot slot = hash.slots[at];
    if (slot.entry == NameHash::kEmpty)
      return false;
    if (slot.hash != keyHash)
      continue;
    if (slot.entry == NameHash::kHeldTwice || slot.entry >= m_items.length())
      return false;
    // The record must still hold the name: one renamed without the table's knowledge is passed
    // over, one erased left to the search. A record opened for the comparison may change the
    // table: the search decides then.
    const int order = compareItemName(slot.entry, key, inPlaceDb);
    if (version != m_nameIndexVersion || hash.slots.size() != mask + 1 ||
        slot.entry >= m_items.length())
      return false;
    if (order != 0)
      continue;
    const OdDbObjectId& candidate = m_items[slot.entry].m_id;
    if (!isLive(candidate))
      return false;
    id = candidate;
    return true;
  }
}

void OdSymbolTableNameMap::nameAdded(const OdString& name, OdUInt32 entry) const {
  const bool current = m_nameHash && m_nameHash->built &&
                       m_nameHash->version == m_nameIndexVersion &&
                       m_nameHash->indexLength + 1 == m_sortedItems.length();
  nameIndexChanged();
  if (!current)
    return;
  m_nameHash->put(hashNoCase(name.wideChars()), entry,
                  [&](OdUInt32 other) { return compareItemName(other, name.wideChars()) == 0; });
  m_nameHash->version = m_nameIndexVersion;
  m_nameHash->indexLength = m_sortedItems.length();
}

OdDbObjectId OdSymbolTableNameMap::getIdByName(const OdString& name, bool getErased) const {
  sort();
  OdDbObjectId found;
  if (findByHash(name, found))
    return found;
  OdUInt32 position = 0;
  if (!findEntry(name, position, getErased))
    return OdDbObjectId();
  return m_items[m_sortedItems[position]].m_id;
}

bool OdSymbolTableNameMap::findId(const OdDbObjectId& id, OdUInt32& indexPosition) const {
  const OdUInt32 count = m_sortedItems.length();
  for (indexPosition = 0; indexPosition < count; ++indexPosition) {
    const OdUInt32 entry = m_sortedItems[indexPosition];
    if (entry < m_items.length() && m_items[entry].m_id == id)
      return true;
  }
  return false;
}

OdResult OdSymbolTableNameMap::renameEntry(const OdString& oldName, const OdString& newName,
                                           const OdDbObjectId& recordId, OdDbObjectId* holder) {
  OdUInt32 position = 0;
  if (!findByName(oldName, position))
    return eKeyNotFound;
  for (; position < m_sortedItems.length(); ++position) {
    const OdUInt32 entry = m_sortedItems[position];
    if (m_items[entry].m_id == recordId)
      break;
    if (!sameName(itemName(entry), oldName))
      return eKeyNotFound;
  }
  if (position == m_sortedItems.length())
    return eKeyNotFound;

  const OdUInt32 entry = m_sortedItems[position];
  // The record's own entry leaves the index first, so that it may take its own name in another
  // letter case.
  nameIndexChanged();
  m_sortedItems.removeAt(position);
  const bool erased = recordId.isErased();
  OdUInt32 newPosition = 0;
  if (findEntry(newName, newPosition, erased) && !erased) {
    if (holder)
      *holder = m_items[m_sortedItems[newPosition]].m_id;
    m_sortedItems.insertAt(position, entry);
    return eDuplicateRecordName;
  }
  m_sortedItems.insertAt(newPosition, entry);
  const OdDbObjectPtr record = recordId.openObjectOrThrow(OdDb::kForWrite, /*openErased=*/true);
  const OdDbSymbolTableRecordPtr typed = OdDbSymbolTableRecord::cast(record);
  if (typed.isNull())
    throw OdError_NotThatKindOfClass(record->getRxClass(),
                                     OdDbSymbolTableRecord::classDescriptor());
  OdDbSymbolTableRecordImpl::getImpl(typed)->setNameRaw(newName);
  return eOk;
}

void OdSymbolTableNameMap::moveToFront(const OdDbObjectId& id) {
  OdUInt32 position = 0;
  if (!findId(id, position))
    return;
  const OdUInt32 entry = m_sortedItems[position];
  if (entry == 0)
    return;
  for (OdUInt32& designated : m_sortedItems) {
    if (designated == 0) {
      designated = entry;
      break;
    }
  }
  m_sortedItems[position] = 0;
  const OdDbObjectId front = m_items[0].m_id;
  m_items[0].m_id = m_items[entry].m_id;
  m_items[entry].m_id = front;
  m_sorted = false;
  entriesChanged();
}

void OdSymbolTableNameMap::appendLoadedId(const OdDbObjectId& id) {
  const bool first = m_sortedItems.isEmpty();
  m_items.append(OdSymbolTableItem{id});
  if (id.isNull())
    return;
  m_sortedItems.append(m_items.length() - 1);
  nameIndexChanged();
  if (!first)
    m_sorted = false;
}

OdDbSymbolTableImpl* OdDbSymbolTableImpl::getImpl(const OdDbSymbolTable* table) {
  return static_cast<OdDbSymbolTableImpl*>(OdDbObjectImpl::getImpl(table));
}

void OdDbSymbolTableImpl::collectLongNameXrefBlocks(OdArray<OdDbObjectId>& ids) {
  const OdSymbolTableItemArray items = m_items;
  for (const OdSymbolTableItem& item : items) {
    if (!isLive(item.m_id))
      continue;
    const OdDbSymbolTableRecordPtr record =
        OdDbSymbolTableRecord::cast(item.m_id.openObjectOrNull(OdDb::kForRead));
    if (!record.isNull())
      OdDbSymbolTableRecordImpl::getImpl(record)->flagXrefBlockForLongNames(ids);
  }
}

// --- the tables' own answers ---

#define ODDB_TABLE_IMPL_NAME(ImplClass, DxfName)                                                   \
  OdString ImplClass::dxfTableName() const {                                                       \
    return OdString(DxfName);                                                                      \
  }
#define ODDB_TABLE_IMPL_RECORD(ImplClass, RecordClass)                                             \
  OdRxClass* ImplClass::recordClass() const {                                                      \
    return RecordClass::classDescriptor();                                                         \
  }

ODDB_TABLE_IMPL_NAME(OdDbBlockTableImpl, u"BLOCK_RECORD")
ODDB_TABLE_IMPL_NAME(OdDbTextStyleTableImpl, u"STYLE")
ODDB_TABLE_IMPL_NAME(OdDbViewportTableImpl, u"VPORT")
ODDB_TABLE_IMPL_NAME(OdDbViewTableImpl, u"VIEW")
ODDB_TABLE_IMPL_NAME(OdDbDimStyleTableImpl, u"DIMSTYLE")
ODDB_TABLE_IMPL_NAME(OdDbUCSTableImpl, u"UCS")
ODDB_TABLE_IMPL_NAME(OdDbRegAppTableImpl, u"APPID")
ODDB_TABLE_IMPL_NAME(OdDbLayerTableImpl, u"LAYER")
ODDB_TABLE_IMPL_NAME(OdDbLinetypeTableImpl, u"LTYPE")

ODDB_TABLE_IMPL_RECORD(OdDbBlockTableImpl, OdDbBlockTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbTextStyleTableImpl, OdDbTextStyleTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbViewportTableImpl, OdDbViewportTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbViewTableImpl, OdDbViewTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbDimStyleTableImpl, OdDbDimStyleTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbUCSTableImpl, OdDbUCSTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbRegAppTableImpl, OdDbRegAppTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbLayerTableImpl, OdDbLayerTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbLinetypeTableImpl, OdDbLinetypeTableRecord)
ODDB_TABLE_IMPL_RECORD(OdDbAbstractViewTableImpl, OdDbAbstractViewTableRecord)

// The VX table takes every record.
OdRxClass* OdDbVXTableImpl::recordClass() const {
  return OdDbSymbolTableRecord::classDescriptor();
}

bool OdDbVXTableImpl::requiresUniqueName(const OdDbSymbolTableRecord* /*record*/) const {
  return false;
}

bool OdDbViewportTableImpl::requiresUniqueName(const OdDbSymbolTableRecord* /*record*/) const {
  return false;
}

bool OdDbTextStyleTableImpl::requiresUniqueName(const OdDbSymbolTableRecord* record) const {
  if (record && OdDbTextStyleTableRecord::cast(record).isNull())
    throw OdError_NotThatKindOfClass(record->getRxClass(),
                                     OdDbTextStyleTableRecord::classDescriptor());
  return !isShapeFileStyle(record);
}

// --- table operations ---

namespace {

const OdDbSymbolTableImpl* tableImpl(const OdDbSymbolTable* table) {
  return OdDbSymbolTableImpl::getImpl(table);
}

// The record becomes the table's: made resident with the table as owner, or, when it has an id,
// given the table as owner. Returns its id.
OdDbObjectId adopt(OdDbSymbolTable* table, OdDbSymbolTableRecord* record) {
  if (!record->objectId().isNull()) {
    record->setOwnerId(table->objectId());
    return record->objectId();
  }
  return table->database()->addObject(record, table->objectId());
}

} // namespace

OdDbObjectId OdDbSymbolTable::getAt(const OdString& name, bool getErased) const {
  requireOpenForRead();
  return tableImpl(this)->getIdByName(name, getErased);
}

OdDbSymbolTableRecordPtr OdDbSymbolTable::getAt(const OdString& name, OdDb::OpenMode mode,
                                                bool getErased) const {
  const OdDbObjectId id = getAt(name, getErased);
  if (id.isNull())
    return OdDbSymbolTableRecordPtr();
  return OdDbSymbolTableRecord::cast(id.openObjectOrNull(mode, getErased));
}

bool OdDbSymbolTable::has(const OdDbObjectId& id) const {
  requireOpenForRead();
  return tableImpl(this)->hasIndexedId(id);
}

bool OdDbSymbolTable::has(const OdString& name) const {
  return !getAt(name, /*getErased=*/false).isNull();
}

OdDbSymbolTableIteratorPtr OdDbSymbolTable::newIterator(bool atBeginning, bool skipErased) const {
  requireOpenForRead();
  const OdDbSymbolTableIteratorPtr iterator =
      OdDbSymbolTableIterator::create(&tableImpl(this)->m_items);
  iterator->start(atBeginning, skipErased);
  return iterator;
}

OdDbObjectId OdDbSymbolTable::add(OdDbSymbolTableRecord* record) {
  OdDbObjectImpl* objectImpl = requireOpenForRead();
  if (!record)
    throw OdError(eNullObjectPointer);
  if (!objectImpl->database())
    throw OdError(eNoDatabase);
  OdDbSymbolTableImpl* impl = OdDbSymbolTableImpl::getImpl(this);
  if (!impl->isValidRecordClass(record->getRxClass()))
    throw OdError_NotThatKindOfClass(record->getRxClass(), impl->recordClass());
  const OdString name = record->getName();
  if (name.isEmpty())
    throw OdError(eEmptyRecordName);
  requireOpenForWrite();
  OdUInt32 position = 0;
  if (impl->findEntry(name, position, /*getErased=*/false))
    throw OdError_DuplicateRecordName(impl->m_items[impl->m_sortedItems[position]].m_id);
  const OdDbObjectId id = adopt(this, record);
  impl->m_items.append(OdSymbolTableItem{id});
  impl->m_sortedItems.insertAt(position, impl->m_items.length() - 1);
  impl->nameAdded(name, impl->m_items.length() - 1);
  return id;
}

OdDbObjectId OdDbTextStyleTable::add(OdDbSymbolTableRecord* record) {
  if (record && OdDbTextStyleTableRecord::cast(record).isNull())
    throw OdError_NotThatKindOfClass(record->getRxClass(),
                                     OdDbTextStyleTableRecord::classDescriptor());
  if (!isShapeFileStyle(record))
    return OdDbSymbolTable::add(record);
  requireOpenForRead();
  if (!database())
    throw OdError(eNoDatabase);
  requireOpenForWrite();
  const OdDbObjectId id = adopt(this, record);
  OdDbSymbolTableImpl::getImpl(this)->m_items.append(OdSymbolTableItem{id});
  return id;
}
