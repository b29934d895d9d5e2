#pragma once
// The id mapping of cloning and the clone filers, as the object base uses them. The mapping
// records, per source id, the clone's id and whether the clone was made; the clone filers carry
// an object's fields into its clone and collect the references to clone or translate later.
// The concrete mapping and filers come with the cloning drivers.

#include "database/core/OdDbObjectId.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdRxClass;

// One entry of an id mapping: the source id (key), the clone's id (value) and its flags: the
// clone was made, its owner reference was translated, and the key is primary (one of the objects
// the clone operation was asked for, or a record that stands for one, rather than an object
// reached through references).
class OdDbIdPair {
public:
  OdDbIdPair() = default;
  explicit OdDbIdPair(const OdDbObjectId& key) : m_key(key) {}
  OdDbIdPair(const OdDbObjectId& key, const OdDbObjectId& value, bool cloned,
             bool ownerXlated = false, bool primary = false)
      : m_key(key), m_value(value), m_cloned(cloned), m_ownerXlated(ownerXlated),
        m_primary(primary) {}

  const OdDbObjectId& key() const { return m_key; }
  const OdDbObjectId& value() const { return m_value; }
  bool isCloned() const { return m_cloned; }
  bool isOwnerXlated() const { return m_ownerXlated; }
  bool isPrimary() const { return m_primary; }
  void setKey(const OdDbObjectId& key) { m_key = key; }
  void setValue(const OdDbObjectId& value) { m_value = value; }
  void setCloned(bool cloned) { m_cloned = cloned; }
  void setOwnerXlated(bool ownerXlated) { m_ownerXlated = ownerXlated; }
  void setPrimary(bool primary) { m_primary = primary; }

private:
  OdDbObjectId m_key;
  OdDbObjectId m_value;
  bool m_cloned = false;
  bool m_ownerXlated = false;
  bool m_primary = false;
};

namespace OdDb {
// Deep-clone contexts the object base tells apart.
enum DeepCloneContext : OdInt32 {
  kDcExplode = 1,      // explode into a block
  kDcWriteBlock = 3,   // write-block cloning skips paper space; xref names take "$n$"
  kDcBindXref = 4,     // records become dependent: the xref block's name, "|" and the name
  kDcMove = 6,         // write-block cloning hands over the object itself
  kDcDeepClone = 8,    // deep clone of object sets; the default of a new mapping
  kDcXrefInsert = 9,   // xref names are kept as they are
  kDcWblkObjects = 11, // write-block of selected objects
};
// Duplicate-record cloning: what a clone does when its owner already holds its name.
enum DuplicateRecordCloning : OdInt32 {
  kDrcIgnore = 1,     // the existing record stands for the clone
  kDrcReplace = 2,    // the clone takes the existing record's id and place
  kDrcXrefPrefix = 3, // the xref block's name and "$n$" (or "|") go in front of the name
  kDrcNumbered = 4,   // "$n$" goes in front of the name until it is free
  kDrcUnnumbered = 5, // a leading "$n$" is taken off the name
};
} // namespace OdDb

class OdDbDeepCloneFiler;

// Walks the pairs of an id mapping.
class OdDbIdMappingIter : public OdRxObject {
public:
  virtual void start() = 0;
  virtual bool done() const = 0;
  virtual void next() = 0;
  // The current pair; false past the last.
  virtual bool getPair(OdDbIdPair& pair) const = 0;
};
using OdDbIdMappingIterPtr = OdSmartPtr<OdDbIdMappingIter>;

class OdDbIdMapping : public OdRxObject {
public:
  // Fills `pair` for its key: whether the key is mapped, with the value and the cloned, primary
  // and owner-translated flags.
  virtual bool lookup(OdDbIdPair& pair) const = 0;
  virtual void assign(const OdDbIdPair& pair) = 0;
  virtual OdDbDatabase* destinationDatabase() const = 0;
  virtual OdDbDatabase* sourceDatabase() const = 0;
  virtual OdInt32 cloneContext() const = 0;
  virtual OdInt32 duplicateRecordPolicy() const = 0;
  // The external-reference block being bound or inserted; the null id when none.
  virtual OdDbObjectId xrefBlockId() const = 0;
  // The filers an object's fields travel through into its clone (filer types 6 and 9).
  virtual OdSmartPtr<OdDbDeepCloneFiler> newDeepCloneFiler() = 0;
  virtual OdSmartPtr<OdDbDeepCloneFiler> newWblockCloneFiler() = 0;
  // The class a write-block clone of a proxy uses for `representedClass` in the destination
  // database: the destination's own class of that name, else a copy registered there.
  virtual OdRxClass* destinationClass(OdRxClass* representedClass) = 0;

  // What an undo record of a binding carries back into a new mapping. OdError 4 unless the
  // mapping supports them.
  virtual void setDestinationDatabase(OdDbDatabase* database);
  virtual void setSourceDatabase(OdDbDatabase* database);
  virtual void setCloneContext(OdInt32 context);
  virtual void setDuplicateRecordPolicy(OdInt32 duplicateRecordPolicy);
  virtual void setXrefBlockId(const OdDbObjectId& id);
  // Takes the key's entry out; false when it has none. OdError 4 unless the mapping supports it.
  virtual bool remove(const OdDbObjectId& key);
  // An iterator over the pairs, at the first; OdError 4 unless the mapping supports it.
  virtual OdDbIdMappingIterPtr newIterator();

  // A new, empty mapping of the class registered as "OdDbIdMapping" (no databases, context 8,
  // duplicate-record policy 1); OdError 254 while there is none, OdError_NotThatKindOfClass when
  // it makes something else.
  static OdSmartPtr<OdDbIdMapping> createObject();
};
using OdDbIdMappingPtr = OdSmartPtr<OdDbIdMapping>;

// A clone filer: an in-memory DWG filer (pages of 256 bytes) over the mapping that carries an
// object's values into its copy and queues the objects the copy needs as well.
class OdDbDeepCloneFiler : public OdDbPagedDwgFiler {
public:
  static constexpr OdUInt32 kPageSize = 256;

  // The mapping's deep clone filer. OdError_NotThatKindOfClass when it makes another kind.
  static OdSmartPtr<OdDbDeepCloneFiler> createObject(OdDbIdMapping& idMapping);

  OdDbIdMapping& idMapping() const { return *m_pIdMapping; }
  // The queue of objects to clone: back to its first entry, and the next one (false at the end).
  virtual void rewindQueue() {}
  virtual bool nextQueued(OdDbObjectId& id);
  // Clones each queued object with the counterpart of its owner; the queue may grow meanwhile.
  virtual void processQueue() = 0;

protected:
  OdDbDeepCloneFiler(OdDbIdMapping& idMapping, OdDbDatabase* database)
      : OdDbPagedDwgFiler(database, kPageSize), m_pIdMapping(&idMapping) {}

private:
  OdDbIdMapping* m_pIdMapping;
};
using OdDbDeepCloneFilerPtr = OdSmartPtr<OdDbDeepCloneFiler>;

class OdDbWblockCloneFiler : public OdDbDeepCloneFiler {
public:
  // The mapping's wblock clone filer. OdError_NotThatKindOfClass when it makes another kind.
  static OdSmartPtr<OdDbWblockCloneFiler> createObject(OdDbIdMapping& idMapping);

protected:
  using OdDbDeepCloneFiler::OdDbDeepCloneFiler;
};
using OdDbWblockCloneFilerPtr = OdSmartPtr<OdDbWblockCloneFiler>;

// The deep-clone context of a clone filer's id mapping; -1 for any other filer.
OdInt32 oddbCloneContextOf(const OdDbDwgFiler* filer);
