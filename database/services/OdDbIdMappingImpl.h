#pragma once
// The id mapping of cloning. Entries live on the key stubs themselves: stub bit 24 says the stub
// is in this mapping's key list, bit 25 that it has a live entry, bit 26 owner translated, bit 27
// cloned, and the value is the stub's extension value of kind 0x20000. The key list is a paged
// memory stream (pages of 256 bytes) of stub pointers in the order of first assignment. A stub can
// hold the entry of one live mapping at a time: mappings over the same keys share the entries.
// Destroying the mapping clears bits 24 to 27 and the value of every listed stub.

#include "database/core/objects/OdDbIdMapping.h"
#include "runtime/streams/MemoryStream.h"

#include <set>
#include <unordered_set>

class OdDbStub;

class OdDbIdMappingImpl : public OdDbIdMapping {
public:
  static constexpr OdUInt32 kKeyListPageSize = 256;

  // A new mapping (count 1). `flags` is kept for the callers that set it.
  static OdSmartPtr<OdDbIdMappingImpl>
  createObject(OdDbDatabase* destination, OdDbDatabase* source,
               OdInt32 context = OdDb::kDcDeepClone,
               OdInt32 duplicateRecordPolicy = OdDb::kDrcIgnore, OdUInt8 flags = 0);
  ~OdDbIdMappingImpl() override;

  // OdError 21 for a null key.
  void assign(const OdDbIdPair& pair) override;
  bool lookup(OdDbIdPair& pair) const override;
  bool remove(const OdDbObjectId& key) override;
  // A new iterator, started; it keeps the mapping alive.
  OdDbIdMappingIterPtr newIterator() override;

  // The destination when set, else the source.
  OdDbDatabase* destinationDatabase() const override {
    return m_pDestination ? m_pDestination : m_pSource;
  }
  OdDbDatabase* sourceDatabase() const override { return m_pSource; }
  OdInt32 cloneContext() const override { return m_context; }
  OdInt32 duplicateRecordPolicy() const override { return m_duplicateRecordPolicy; }
  OdDbObjectId xrefBlockId() const override { return m_xrefBlockId; }
  void setXrefBlockId(const OdDbObjectId& id) override { m_xrefBlockId = id; }
  void setDestinationDatabase(OdDbDatabase* database) override { m_pDestination = database; }
  void setSourceDatabase(OdDbDatabase* database) override { m_pSource = database; }
  void setCloneContext(OdInt32 context) override { m_context = context; }
  void setDuplicateRecordPolicy(OdInt32 duplicateRecordPolicy) override {
    m_duplicateRecordPolicy = duplicateRecordPolicy;
  }
  OdUInt8 flags() const { return m_flags; }
  // The destination as set, null when none was.
  OdDbDatabase* explicitDestination() const { return m_pDestination; }

  OdDbDeepCloneFilerPtr newDeepCloneFiler() override;
  OdDbDeepCloneFilerPtr newWblockCloneFiler() override;
  OdRxClass* destinationClass(OdRxClass* representedClass) override;
  // The registered class "OdDbIdMappingImpl", which the cloning of object sets asks for.
  OdRxClass* getRxClass() const override;

  // Keys ever listed (removed ones included), and the one at a place of the list.
  OdUInt64 keyCount() const;
  OdDbStub* keyAt(OdUInt64 index) const;

  // Registers "OdDbIdMapping" (with the pseudo-constructor that makes an empty mapping of this
  // kind), "OdDbIdMappingIter", "OdDbIdMappingImpl" and "OdDbIdMappingIterImpl": 312 when
  // registered already; unregisterClass: 254 when not.
  static void registerClass();
  static void unregisterClass();

protected:
  OdDbIdMappingImpl(OdDbDatabase* destination, OdDbDatabase* source, OdInt32 context,
                    OdInt32 duplicateRecordPolicy, OdUInt8 flags);

private:
  OdDbDatabase* m_pDestination;
  OdDbDatabase* m_pSource;
  OdInt32 m_context;
  OdInt32 m_duplicateRecordPolicy;
  OdUInt8 m_flags;
  OdDbObjectId m_xrefBlockId;
  OdMemoryStreamPtr m_pKeyList;
  // The stubs in this mapping's key list: a key that another live mapping listed (bit 24 set) is
  // listed here as well, so that this mapping's walk meets it.
  std::unordered_set<const OdDbStub*> m_listedKeys;
  // Keys of primary pairs; kept by the mapping, not on the stubs.
  std::set<const OdDbStub*> m_primaryKeys;
};
using OdDbIdMappingImplPtr = OdSmartPtr<OdDbIdMappingImpl>;
