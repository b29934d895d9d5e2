/*
 * Finds the objects a clone operation has to copy, clones them, and afterwards rewrites the ids
 * inside the copies. While an object is written to a clone filer, the ids it owns or refers to are
 * entered in the id mapping and queued; processQueue then clones the queued objects, which can
 * queue more. OdDbXlateFilerImpl works on finished copies, so translateAll belongs after the
 * cloning. The id mapping is the state these steps share: it tells which objects have a copy and
 * whose owner is already settled. Two functions at the end register and unregister the filer
 * classes.
 */
#include "database/core/objects/OdDbCloneFilers.h"

#include "database/core/objects/OdDbObject.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdError_WithId.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

constexpr OdUInt32 kClonePageSize = 256;

// The mapping's non-null value for the id, or the null id.
OdDbObjectId mappedValue(const OdDbIdMapping& mapping, const OdDbObjectId& id) {
  // The pair goes in with only its key; a successful lookup fills in the rest.
  OdDbIdPair pair(id);
  return mapping.lookup(pair) ? pair.value() : OdDbObjectId();
}

// An owned (or, in wblock cloning, hard-pointed) object: queued unless it has a copy, and
// entered as pending. `ownerXlated` marks owned objects: their copies' owner comes with the copy.
void queueObject(OdDbIdMapping& mapping, OdDbCloneQueue& queue, const OdDbObjectId& id,
                 bool ownerXlated) {
  // Erased objects are neither queued nor entered in the mapping.
  if (id.isErased())
    return;
  OdDbIdPair pair(id);
  const bool known = mapping.lookup(pair);
  // With a copy in place there is nothing to queue. The owner mark is only ever raised here, so a
  // later plain reference does not undo what an owning one has set.
  if (known && !pair.value().isNull()) {
    if (ownerXlated && !pair.isOwnerXlated()) {
      pair.setOwnerXlated(true);
      mapping.assign(pair);
    }
    return;
  }
  // Reached by ids without an entry and by ids whose entry has no copy yet; the latter keep their
  // existing pair.
  queue.append(id);
  if (!known)
    pair = OdDbIdPair(id);
  if (ownerXlated)
    pair.setOwnerXlated(true);
  mapping.assign(pair);
}

// Clones each queued object that opens with the counterpart of its owner (null when the owner
// has none or it does not open); the queue may grow meanwhile.
void processCloneQueue(OdDbDeepCloneFiler& filer, bool wblock) {
  OdDbIdMapping& mapping = filer.idMapping();
  // Starts from the front, so that ids queued before this call are handled too.
  filer.rewindQueue();
  OdDbObjectId id;
  // Cloning an object can append ids to the queue, so the end is tested afresh on each pass rather
  // than counted beforehand.
  while (filer.nextQueued(id)) {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    if (object.isNull())
      continue;
    const OdDbObjectId ownerCopy = mappedValue(mapping, OdDbObjectImpl::getImpl(object)->ownerId());
    const OdDbObjectPtr owner = ownerCopy.openObjectOrNull(OdDb::kForRead);
    // The two calls differ in the cloning rules of the object; the owner's copy is passed in the
    // same way.
    if (wblock)
      object->wblockClone(mapping, owner.get());
    else
      object->deepClone(mapping, owner.get());
  }
}

// Kept so that the classes can be unregistered later; a non-null deepClone also marks the set as
// registered.
struct FilerClasses {
  OdRxClass* deepClone = nullptr;
  OdRxClass* wblockClone = nullptr;
  OdRxClass* translation = nullptr;
};
FilerClasses g_filerClasses;

} // namespace

// --- queue ---

OdDbCloneQueue::OdDbCloneQueue() : m_pStream(OdMemoryStream::createWithPageSize(kClonePageSize)) {}

// Stores the stub pointer itself, not the object. The seek is needed because next shares the
// stream and leaves its position elsewhere.
void OdDbCloneQueue::append(const OdDbObjectId& id) {
  OdDbStub* stub = id.stub();
  m_pStream->seek(0, OdSeek::kFromEnd);
  m_pStream->putBytes(&stub, sizeof stub);
}

// Reads at its own offset, since append moves the stream position in between. With 8-byte
// pointers, two reads leave the offset at 16, and a third succeeds only if the stream holds at
// least 24 bytes. On false, id stays unchanged.
bool OdDbCloneQueue::next(OdDbObjectId& id) {
  if (m_readOffset + sizeof(OdDbStub*) > m_pStream->length())
    return false;
  OdDbStub* stub = nullptr;
  m_pStream->seek(static_cast<OdInt64>(m_readOffset), OdSeek::kFromStart);
  m_pStream->getBytes(&stub, sizeof stub);
  m_readOffset += sizeof stub;
  id = OdDbObjectId(stub);
  return true;
}

// --- deep clone filer ---

OdDbDeepCloneFilerImpl::OdDbDeepCloneFilerImpl(OdDbIdMapping& idMapping)
    : OdDbDeepCloneFiler(idMapping, idMapping.sourceDatabase()), m_pMappingRef(&idMapping) {}

OdDbDeepCloneFilerPtr OdDbDeepCloneFilerImpl::createObject(OdDbIdMapping& idMapping) {
  return OdRxObjectImpl<OdDbDeepCloneFilerImpl, OdDbDeepCloneFiler>::createObject(idMapping);
}

// The base class handles the id first; then the owned object is queued, with its owner marked as
// coming from the copy.
void OdDbDeepCloneFilerImpl::writeSoftOwnershipId(const OdDbObjectId& id) {
  OdDbDeepCloneFiler::writeSoftOwnershipId(id);
  queueObject(idMapping(), m_queue, id, /*ownerXlated=*/true);
}

void OdDbDeepCloneFilerImpl::writeHardOwnershipId(const OdDbObjectId& id) {
  OdDbDeepCloneFiler::writeHardOwnershipId(id);
  queueObject(idMapping(), m_queue, id, /*ownerXlated=*/true);
}

void OdDbDeepCloneFilerImpl::addReference(const OdDbObjectId& id,
                                          OdDb::ReferenceType referenceType) {
  // Only ownership is followed in a deep clone; pointer references queue nothing. The owner mark
  // stays off because the reference does not come from the owner's own data.
  if (referenceType == OdDb::kSoftOwnershipRef || referenceType == OdDb::kHardOwnershipRef)
    queueObject(idMapping(), m_queue, id, /*ownerXlated=*/false);
}

void OdDbDeepCloneFilerImpl::processQueue() {
  processCloneQueue(*this, /*wblock=*/false);
}

// --- wblock clone filer ---

OdDbWblockCloneFilerImpl::OdDbWblockCloneFilerImpl(OdDbIdMapping& idMapping)
    : OdDbWblockCloneFiler(idMapping, idMapping.sourceDatabase()), m_pMappingRef(&idMapping) {}

OdDbDeepCloneFilerPtr OdDbWblockCloneFilerImpl::createObject(OdDbIdMapping& idMapping) {
  return OdRxObjectImpl<OdDbWblockCloneFilerImpl, OdDbDeepCloneFiler>::createObject(idMapping);
}

void OdDbWblockCloneFilerImpl::writeSoftOwnershipId(const OdDbObjectId& id) {
  OdDbWblockCloneFiler::writeSoftOwnershipId(id);
  if (id.isErased())
    return;
  // Soft-owned objects are not cloned here; when something else clones them, their owner stays.
  OdDbIdMapping& mapping = idMapping();
  OdDbIdPair pair(id);
  if (!mapping.lookup(pair))
    pair = OdDbIdPair(id);
  // The mark is already there, so the mapping need not be written again.
  if (pair.isOwnerXlated())
    return;
  pair.setOwnerXlated(true);
  mapping.assign(pair);
}

void OdDbWblockCloneFilerImpl::writeHardOwnershipId(const OdDbObjectId& id) {
  OdDbWblockCloneFiler::writeHardOwnershipId(id);
  queueObject(idMapping(), m_queue, id, /*ownerXlated=*/true);
}

// Unlike the deep clone filer, this one also follows hard pointers, so that the objects they name
// are copied along. They belong to another owner, hence no owner mark.
void OdDbWblockCloneFilerImpl::writeHardPointerId(const OdDbObjectId& id) {
  OdDbWblockCloneFiler::writeHardPointerId(id);
  queueObject(idMapping(), m_queue, id, /*ownerXlated=*/false);
}

void OdDbWblockCloneFilerImpl::addReference(const OdDbObjectId& id,
                                            OdDb::ReferenceType referenceType) {
  // Hard references of both kinds are followed here; soft ones are ignored.
  if (referenceType == OdDb::kHardPointerRef || referenceType == OdDb::kHardOwnershipRef)
    queueObject(idMapping(), m_queue, id, /*ownerXlated=*/false);
}

void OdDbWblockCloneFilerImpl::processQueue() {
  processCloneQueue(*this, /*wblock=*/true);
}

// --- translation filer ---

OdDbObjectId OdDbXlateFilerImpl::translate(const OdDbObjectId& id) const {
  if (id.isNull())
    return id;
  OdDbIdPair pair(id);
  // A mapping entry decides even when its value is null, so the database test below concerns only
  // ids without an entry.
  if (m_pIdMapping && m_pIdMapping->lookup(pair))
    return pair.value();
  // An unmapped id survives only within the database the filer is currently set to, which
  // translateObject switches between writing and reading.
  return id.database() == database() ? id : OdDbObjectId();
}

// Writes the object into this filer and reads it back into the same object, so that its ids can be
// translated on the way. With m_bOnlyFlaggedObjects set, objects not marked as pending are left
// alone.
void OdDbXlateFilerImpl::translateObject(OdDbObject* object) {
  OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
  if (m_bOnlyFlaggedObjects && !impl->hasFlag(OdDbObjectImpl::kClonePending))
    return;
  // Remembered because reading the data back may change the flag, although the content is only
  // being translated.
  const bool modified = impl->hasFlag(OdDbObjectImpl::kModifiedGraphics);
  seek(0, OdDb::kSeekFromStart);
  // The data goes out with the source database set and comes back in with the destination, if
  // there is one.
  setDatabase(m_pIdMapping->sourceDatabase());
  object->dwgOut(this);
  seek(0, OdDb::kSeekFromStart);
  if (OdDbDatabase* destination = m_pIdMapping->destinationDatabase())
    setDatabase(destination);
  const OdResult result = object->dwgIn(this);
  // The flags are put right before the result is tested, so they are settled even when the read
  // failed.
  impl->clearFlags(OdDbObjectImpl::kClonePending);
  impl->setFlags(OdDbObjectImpl::kModifiedGraphics, modified);
  if (result != eOk)
    throw OdError_WithId(result, impl->objectId());
}

void OdDbXlateFilerImpl::translateAll(OdDbIdMapping& idMapping) {
  setIdMapping(&idMapping);
  OdDbIdPair pair;
  for (OdDbIdMappingIterPtr it = idMapping.newIterator(); !it->done(); it->next()) {
    it->getPair(pair);
    // Entries without a clone have nothing to translate.
    if (!pair.isCloned())
      continue;
    const OdDbObjectPtr copy = pair.value().openObjectOrThrow(OdDb::kForWrite);
    translateObject(copy.get());
    const OdDbObjectPtr source = pair.key().openObjectOrThrow(OdDb::kForRead);
    // Sent after the translation, so that whoever is notified sees the copy with its final ids.
    OdDbObjectImpl::getImpl(source)->fireCopied(source.get(), copy.get());
  }
}

// --- registration ---

void oddbRegisterCloneFilerClasses() {
  // Registering twice would overwrite the descriptors needed to unregister the first set.
  if (g_filerClasses.deepClone)
    throw OdError(eExtendedError);
  g_filerClasses.deepClone =
      odrxRegisterNewClass(OdString(u"OdDbDeepCloneFiler"), OdDbFiler::classDescriptor());
  // Derives from the class registered just before, so that one has to come first.
  g_filerClasses.wblockClone =
      odrxRegisterNewClass(OdString(u"OdDbWblockCloneFiler"), g_filerClasses.deepClone);
  g_filerClasses.translation =
      odrxRegisterNewClass(OdString(u"OdDbXlateFilerImpl"), OdDbFiler::classDescriptor());
}

void oddbUnregisterCloneFilerClasses() {
  if (!g_filerClasses.deepClone)
    throw OdError(eNotInitializedYet);
  // Goes in the reverse order of registration, so the derived wblock class is gone before its
  // parent.
  odrxUnregisterClass(g_filerClasses.translation);
  odrxUnregisterClass(g_filerClasses.wblockClone);
  odrxUnregisterClass(g_filerClasses.deepClone);
  // Cleared so that a later registration is accepted again.
  g_filerClasses = FilerClasses();
}
