/*
 * Keeps the entries of a cloning operation on the key stubs, so a lookup reads the stub's flags
 * and extension value and never searches the key list. assign writes the entry and appends the
 * stub to the list the first time it sees it; remove takes the entry off again but leaves the stub
 * listed. The iterator and the destructor are what walk the list: the first to find the live
 * pairs, the second to take this mapping's marks off the stubs. Whether a pair is primary is held
 * in a set beside the stubs.
 */
#include "database/services/OdDbIdMappingImpl.h"

#include "database/core/objects/OdDbCloneFilers.h"
#include "database/core/objects/OdDbStub.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// What remove takes off a stub. kIdMapListed is left out because a removed key keeps its place in
// the list, and the destructor skips stubs without that bit.
constexpr OdUInt32 kEntryBits =
    OdDbStub::kIdMapMapped | OdDbStub::kIdMapOwnerXlated | OdDbStub::kIdMapCloned;
constexpr OdUInt32 kAllMappingBits = OdDbStub::kIdMapListed | kEntryBits;

// Walks the listed keys in the order of first assignment, skipping removed ones. It holds the
// mapping, so the key list outlives it.
class OdDbIdMappingIterImpl : public OdDbIdMappingIter {
public:
  explicit OdDbIdMappingIterImpl(OdDbIdMappingImpl* mapping) : m_pMapping(mapping) {}

  void start() override {
    m_next = 0;
    m_pCurrent = nullptr;
    advance();
  }
  // Both tests are needed: on the last pair the list is used up but a current stub is still held.
  // With one key, start leaves m_next at 1 of 1 with the stub current, so done is false; next then
  // clears the stub and done turns true.
  bool done() const override { return !m_pCurrent && m_next >= m_pMapping->keyCount(); }
  void next() override {
    if (!m_pCurrent && m_next >= m_pMapping->keyCount())
      throw OdError(eOutOfRange);
    advance();
  }
  // The key is set even when the result is false, which happens past the end or when the current
  // pair was removed during the walk.
  bool getPair(OdDbIdPair& pair) const override {
    pair.setKey(OdDbObjectId(m_pCurrent));
    return m_pMapping->lookup(pair);
  }

private:
  // The next listed stub that is mapped; none past the end.
  void advance() {
    m_pCurrent = nullptr;
    // The count is read afresh on each pass, so keys assigned during a walk are still reached.
    while (m_next < m_pMapping->keyCount()) {
      OdDbStub* stub = m_pMapping->keyAt(m_next++);
      if (stub && stub->hasFlag(OdDbStub::kIdMapMapped)) {
        m_pCurrent = stub;
        return;
      }
    }
  }

  OdDbIdMappingImplPtr m_pMapping;
  OdUInt64 m_next = 0;
  OdDbStub* m_pCurrent = nullptr;
};

// The mapping pointer also serves as the sign that registration has been done.
struct RegisteredClasses {
  OdRxClass* mapping = nullptr;
  OdRxClass* iterator = nullptr;
  OdRxClass* mappingImpl = nullptr;
  OdRxClass* iteratorImpl = nullptr;
};
RegisteredClasses g_classes;

OdRxObjectPtr newEmptyMapping() {
  return OdDbIdMappingImpl::createObject(nullptr, nullptr);
}

} // namespace

void OdDbIdMappingImpl::registerClass() {
  if (g_classes.mapping)
    throw OdError(eExtendedError);
  // A parent must be registered before its child, whose call takes the parent's descriptor.
  g_classes.mapping = odrxRegisterNewClass(OdString(u"OdDbIdMapping"),
                                           OdRxObject::classDescriptor(), &newEmptyMapping);
  g_classes.iterator =
      odrxRegisterNewClass(OdString(u"OdDbIdMappingIter"), OdRxObject::classDescriptor(), nullptr);
  g_classes.mappingImpl =
      odrxRegisterNewClass(OdString(u"OdDbIdMappingImpl"), g_classes.mapping, &newEmptyMapping);
  g_classes.iteratorImpl =
      odrxRegisterNewClass(OdString(u"OdDbIdMappingIterImpl"), g_classes.iterator, nullptr);
}

void OdDbIdMappingImpl::unregisterClass() {
  if (!g_classes.mapping)
    throw OdError(eNotInitializedYet);
  // Children go before their parents, the reverse of registration.
  odrxUnregisterClass(g_classes.iteratorImpl);
  odrxUnregisterClass(g_classes.mappingImpl);
  odrxUnregisterClass(g_classes.iterator);
  odrxUnregisterClass(g_classes.mapping);
  g_classes = RegisteredClasses();
}

OdDbIdMappingImplPtr OdDbIdMappingImpl::createObject(OdDbDatabase* destination,
                                                     OdDbDatabase* source, OdInt32 context,
                                                     OdInt32 duplicateRecordPolicy, OdUInt8 flags) {
  return OdRxObjectImpl<OdDbIdMappingImpl>::createObject(destination, source, context,
                                                         duplicateRecordPolicy, flags);
}

OdDbIdMappingImpl::OdDbIdMappingImpl(OdDbDatabase* destination, OdDbDatabase* source,
                                     OdInt32 context, OdInt32 duplicateRecordPolicy, OdUInt8 flags)
    : m_pDestination(destination), m_pSource(source), m_context(context),
      m_duplicateRecordPolicy(duplicateRecordPolicy), m_flags(flags),
      m_pKeyList(OdMemoryStream::createWithPageSize(kKeyListPageSize)) {}

OdDbIdMappingImpl::~OdDbIdMappingImpl() {
  const OdUInt64 count = keyCount();
  for (OdUInt64 index = 0; index < count; ++index) {
    OdDbStub* stub = keyAt(index);
    // Another mapping over the same key may have been destroyed first and cleared the bit; such a
    // stub is skipped.
    if (!stub || !stub->hasFlag(OdDbStub::kIdMapListed))
      continue;
    stub->clearFlags(kAllMappingBits);
    stub->removeExt(OdDbStub::kExtAssociated);
  }
}

OdUInt64 OdDbIdMappingImpl::keyCount() const {
  return m_pKeyList->length() / sizeof(OdDbStub*);
}

// Moves the stream's position although the method is const. The index must be below keyCount().
OdDbStub* OdDbIdMappingImpl::keyAt(OdUInt64 index) const {
  OdDbStub* stub = nullptr;
  m_pKeyList->seek(static_cast<OdInt64>(index * sizeof(OdDbStub*)), OdSeek::kFromStart);
  m_pKeyList->getBytes(&stub, sizeof stub);
  return stub;
}

void OdDbIdMappingImpl::assign(const OdDbIdPair& pair) {
  OdDbStub* stub = pair.key().stub();
  if (!stub)
    throw OdError(eNullObjectId);
  // A key assigned again, even after remove, keeps its first place and just has its entry
  // overwritten.
  if (m_listedKeys.insert(stub).second) {
    // keyAt may have left the position anywhere, so the append has to seek first.
    m_pKeyList->seek(0, OdSeek::kFromEnd);
    m_pKeyList->putBytes(&stub, sizeof stub);
  }
  stub->setFlags(OdDbStub::kIdMapOwnerXlated, pair.isOwnerXlated());
  stub->setFlags(OdDbStub::kIdMapCloned, pair.isCloned());
  stub->setFlags(OdDbStub::kIdMapListed | OdDbStub::kIdMapMapped);
  stub->setExtValue(OdDbStub::kExtAssociated, pair.value().stub());
  if (pair.isPrimary())
    m_primaryKeys.insert(stub);
  else
    m_primaryKeys.erase(stub);
}

// Reads the key from the pair and fills in the rest; on false the pair is left as it came.
bool OdDbIdMappingImpl::lookup(OdDbIdPair& pair) const {
  const OdDbStub* stub = pair.key().stub();
  if (!stub || !stub->hasFlag(OdDbStub::kIdMapMapped))
    return false;
  pair.setValue(OdDbObjectId(stub->associatedStub()));
  pair.setCloned(stub->hasFlag(OdDbStub::kIdMapCloned));
  pair.setOwnerXlated(stub->hasFlag(OdDbStub::kIdMapOwnerXlated));
  pair.setPrimary(m_primaryKeys.count(stub) != 0);
  return true;
}

bool OdDbIdMappingImpl::remove(const OdDbObjectId& key) {
  OdDbStub* stub = key.stub();
  if (!stub || !stub->hasFlag(OdDbStub::kIdMapMapped))
    return false;
  stub->clearFlags(kEntryBits);
  stub->removeExt(OdDbStub::kExtAssociated);
  m_primaryKeys.erase(stub);
  return true;
}

OdDbIdMappingIterPtr OdDbIdMappingImpl::newIterator() {
  const OdSmartPtr<OdDbIdMappingIterImpl> iterator =
      OdRxObjectImpl<OdDbIdMappingIterImpl>::createObject(this);
  iterator->start();
  return OdDbIdMappingIterPtr(iterator.get());
}

OdDbDeepCloneFilerPtr OdDbIdMappingImpl::newDeepCloneFiler() {
  return OdDbDeepCloneFilerImpl::createObject(*this);
}

OdDbDeepCloneFilerPtr OdDbIdMappingImpl::newWblockCloneFiler() {
  return OdDbWblockCloneFilerImpl::createObject(*this);
}

// Before registration the base class's answer is used.
OdRxClass* OdDbIdMappingImpl::getRxClass() const {
  return g_classes.mappingImpl ? g_classes.mappingImpl : OdDbIdMapping::getRxClass();
}

OdRxClass* OdDbIdMappingImpl::destinationClass(OdRxClass* representedClass) {
  // Databases keep no class list of their own yet: the class registered in the run time serves
  // every database.
  return representedClass;
}
