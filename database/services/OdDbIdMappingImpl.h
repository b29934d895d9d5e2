#pragma once
// The id mapping of cloning with its deep-clone (type 6) and write-block-clone (type 9) filers.
// The filers keep an object's values for its clone and collect the references met: owned
// objects are queued for cloning, every reference for translation once the clones exist.

#include "database/core/objects/OdDbIdMapping.h"

#include <map>
#include <vector>

class OdDbIdMappingImpl : public OdDbIdMapping {
public:
  static OdSmartPtr<OdDbIdMappingImpl> createObject(OdDbDatabase* destination, OdDbDatabase* origin,
                                                    OdInt32 context,
                                                    OdInt32 duplicateRecordPolicy = 1);

  bool lookup(OdDbIdPair& pair) const override;
  void assign(const OdDbIdPair& pair) override;
  OdDbDatabase* destinationDatabase() const override { return m_pDestination; }
  OdDbDatabase* sourceDatabase() const override { return m_pOrigin; }
  OdInt32 cloneContext() const override { return m_context; }
  OdInt32 duplicateRecordPolicy() const override { return m_duplicateRecordCloning; }
  OdDbObjectId xrefBlockId() const override { return m_xrefBlockId; }
  void setXrefBlockId(const OdDbObjectId& id) override { m_xrefBlockId = id; }
  void setDestinationDatabase(OdDbDatabase* database) override { m_pDestination = database; }
  void setSourceDatabase(OdDbDatabase* database) override { m_pOrigin = database; }
  void setCloneContext(OdInt32 context) override { m_context = context; }
  void setDuplicateRecordPolicy(OdInt32 duplicateRecordPolicy) override {
    m_duplicateRecordCloning = duplicateRecordPolicy;
  }

  // Registers the class "OdDbIdMapping", whose objects are empty mappings of this kind (312
  // when registered already); unregisterClass: 254 when not.
  static void registerClass();
  static void unregisterClass();
  OdDbCloneFilerPtr newDeepCloneFiler() override;
  OdDbCloneFilerPtr newWblockCloneFiler() override;
  OdRxClass* destinationClass(OdRxClass* representedClass) override;

  // What the filers collected: objects owned by clones, still to be cloned, and the ids whose
  // references are to be translated, in the order met.
  const std::vector<OdDbObjectId>& pendingClones() const { return m_pendingClones; }
  const std::vector<OdDbObjectId>& pendingTranslations() const { return m_pendingTranslations; }
  void addPending(const OdDbObjectId& id, bool owned);
  // Walks the pairs in key order.
  OdDbIdMappingIterPtr newIterator() override;

protected:
  OdDbIdMappingImpl(OdDbDatabase* destination, OdDbDatabase* origin, OdInt32 context,
                    OdInt32 duplicateRecordPolicy)
      : m_pDestination(destination), m_pOrigin(origin), m_context(context),
        m_duplicateRecordCloning(duplicateRecordPolicy) {}

private:
  struct Value {
    OdDbObjectId m_value;
    bool m_cloned = false;
    bool m_ownerXlated = false;
    bool m_primary = false;
  };
  OdDbDatabase* m_pDestination;
  OdDbDatabase* m_pOrigin;
  OdInt32 m_context;
  OdInt32 m_duplicateRecordCloning;
  OdDbObjectId m_xrefBlockId;
  std::map<OdDbObjectId, Value> m_map;
  std::vector<OdDbObjectId> m_pendingClones;
  std::vector<OdDbObjectId> m_pendingTranslations;
};
using OdDbIdMappingImplPtr = OdSmartPtr<OdDbIdMappingImpl>;
