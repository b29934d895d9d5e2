#include "database/services/OdDbIdMappingImpl.h"

#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// Stub bits kept by the mapping: mapped (0x1000000, 0x2000000) and the pair's flags.
constexpr OdUInt32 kStubMapped = 0x1000000 | 0x2000000;
constexpr OdUInt32 kStubCloned = 0x4000000;
constexpr OdUInt32 kStubPrimary = 0x8000000;

// The filer of both clone kinds: values stay in memory; ids are collected as they are written.
class CloneFiler : public OdDbCloneFiler {
public:
  CloneFiler(OdDbIdMappingImpl& idMap, OdDb::FilerType type)
      : OdDbCloneFiler(idMap, idMap.sourceDatabase()), m_type(type) {}

  OdDb::FilerType filerType() const override { return m_type; }

  void writeSoftOwnershipId(const OdDbObjectId& id) override {
    note(id, true);
    OdDbCloneFiler::writeSoftOwnershipId(id);
  }
  void writeHardOwnershipId(const OdDbObjectId& id) override {
    note(id, true);
    OdDbCloneFiler::writeHardOwnershipId(id);
  }
  void writeSoftPointerId(const OdDbObjectId& id) override {
    note(id, false);
    OdDbCloneFiler::writeSoftPointerId(id);
  }
  void writeHardPointerId(const OdDbObjectId& id) override {
    note(id, false);
    OdDbCloneFiler::writeHardPointerId(id);
  }
  void addReference(const OdDbObjectId& id, OdDb::ReferenceType type) override {
    note(id, type == OdDb::kSoftOwnershipRef || type == OdDb::kHardOwnershipRef);
  }

  void finish() override {
    OdDbIdMappingImpl& idMap = static_cast<OdDbIdMappingImpl&>(idMapping());
    for (const auto& [id, owned] : m_references)
      idMap.addPending(id, owned);
    m_references.clear();
  }

private:
  void note(const OdDbObjectId& id, bool owned) {
    if (!id.isNull())
      m_references.emplace_back(id, owned);
  }

  OdDb::FilerType m_type;
  std::vector<std::pair<OdDbObjectId, bool>> m_references;
};

OdRxClass* g_mappingClass = nullptr;

OdRxObjectPtr newEmptyMapping() {
  return OdDbIdMappingImpl::createObject(nullptr, nullptr, 0);
}

} // namespace

void OdDbIdMappingImpl::registerClass() {
  if (g_mappingClass)
    throw OdError(eExtendedError);
  g_mappingClass = odrxRegisterNewClass(OdString(u"OdDbIdMapping"), OdRxObject::classDescriptor(),
                                        &newEmptyMapping);
}

void OdDbIdMappingImpl::unregisterClass() {
  if (!g_mappingClass)
    throw OdError(eNotInitializedYet);
  odrxUnregisterClass(g_mappingClass);
  g_mappingClass = nullptr;
}

OdDbIdMappingImplPtr OdDbIdMappingImpl::createObject(OdDbDatabase* destination,
                                                     OdDbDatabase* origin, OdInt32 context,
                                                     OdInt32 duplicateRecordPolicy) {
  return OdRxObjectImpl<OdDbIdMappingImpl>::createObject(destination, origin, context,
                                                         duplicateRecordPolicy);
}

bool OdDbIdMappingImpl::lookup(OdDbIdPair& pair) const {
  const auto found = m_map.find(pair.key());
  if (found == m_map.end())
    return false;
  pair.setValue(found->second.m_value);
  pair.setCloned(found->second.m_cloned);
  pair.setOwnerXlated(found->second.m_ownerXlated);
  pair.setPrimary(found->second.m_primary);
  return true;
}

void OdDbIdMappingImpl::assign(const OdDbIdPair& pair) {
  m_map[pair.key()] = Value{pair.value(), pair.isCloned(), pair.isOwnerXlated(), pair.isPrimary()};
  if (OdDbStub* stub = pair.key().stub()) {
    stub->setFlags(kStubMapped);
    stub->setFlags(kStubCloned, pair.isCloned());
    stub->setFlags(kStubPrimary, pair.isPrimary());
    stub->setAssociatedStub(pair.value().stub());
  }
}

void OdDbIdMappingImpl::addPending(const OdDbObjectId& id, bool owned) {
  if (owned)
    m_pendingClones.push_back(id);
  m_pendingTranslations.push_back(id);
}

OdDbCloneFilerPtr OdDbIdMappingImpl::newDeepCloneFiler() {
  return OdRxObjectImpl<CloneFiler, OdDbCloneFiler>::createObject(*this, OdDb::kDeepCloneFiler);
}

OdDbCloneFilerPtr OdDbIdMappingImpl::newWblockCloneFiler() {
  return OdRxObjectImpl<CloneFiler, OdDbCloneFiler>::createObject(*this, OdDb::kWblockCloneFiler);
}

OdRxClass* OdDbIdMappingImpl::destinationClass(OdRxClass* representedClass) {
  // Databases keep no class list of their own yet: the class registered in the run time serves
  // every database.
  return representedClass;
}

namespace {

// Holds the mapping while it walks it.
class OdDbIdMappingImplIter : public OdDbIdMappingIter {
public:
  using Map = std::map<OdDbObjectId, OdDbIdPair>;

  void start() override { m_position = m_pairs.begin(); }
  bool done() const override { return m_position == m_pairs.end(); }
  void next() override {
    if (m_position != m_pairs.end())
      ++m_position;
  }
  bool getPair(OdDbIdPair& pair) const override {
    if (m_position == m_pairs.end())
      return false;
    pair = m_position->second;
    return true;
  }

  Map m_pairs;
  Map::const_iterator m_position;
};

} // namespace

OdDbIdMappingIterPtr OdDbIdMappingImpl::newIterator() {
  const OdSmartPtr<OdDbIdMappingImplIter> iterator =
      OdRxObjectImpl<OdDbIdMappingImplIter>::createObject();
  for (const auto& [key, value] : m_map)
    iterator->m_pairs.emplace(
        key, OdDbIdPair(key, value.m_value, value.m_cloned, value.m_ownerXlated, value.m_primary));
  iterator->start();
  return OdDbIdMappingIterPtr(iterator.get());
}
