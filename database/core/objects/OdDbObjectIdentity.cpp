// Identity transfer and identity swap of database objects, and the replay of their undo records
// (with id translation and the repeating record).

#include "database/core/objects/OdDbObject.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbMemoryFilers.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/objects/OdDbObjectUndo.h"
#include "database/core/objects/OdDbStub.h"
#include "graphics/vectorise/OdGsModel.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <utility>

namespace {

// Every record begins with the OdDbObject class descriptor and then the opcode. Whatever the
// opcode needs is appended by the caller, in the order in which the replay reads it.
void writeRecordStart(OdDbDwgFiler* filer, OdInt16 opcode) {
  filer->writeAddress(OdDbObject::classDescriptor());
  filer->writeInt16(opcode);
}

// Does nothing for an object without a database implementation.
void markLinksChanged(const OdDbObjectImpl* impl) {
  if (OdDbDatabaseImpl* dbImpl = impl->databaseImpl())
    dbImpl->setLinksChanged();
}

} // namespace

void oddbUndoRecordErase(OdDbDwgFiler* undoFiler, bool erasing) {
  writeRecordStart(undoFiler, erasing ? OdDbObjectUndo::kErase : OdDbObjectUndo::kUnerase);
}

// The flag has the opposite sense to the one in oddbUndoRecordErase: true means unerase here,
// erase there.
void oddbUndoRecordAppendState(OdDbDwgFiler* undoFiler, bool unerasing) {
  writeRecordStart(undoFiler, unerasing ? OdDbObjectUndo::kUneraseAppendState
                                        : OdDbObjectUndo::kEraseAppendState);
}

// The transaction level goes first and the undo level second; a reader has to take them in that
// order.
void oddbUndoRecordLevels(OdDbDwgFiler* undoFiler, OdInt32 transactionLevel, OdInt32 undoLevel) {
  writeRecordStart(undoFiler, OdDbObjectUndo::kLevels);
  undoFiler->writeInt32(transactionLevel);
  undoFiler->writeInt32(undoLevel);
}

// Writes the record start only. The caller must append the id pairs and then a null id, because
// the replay reads pairs until it meets a null key.
void oddbUndoRecordIdTranslation(OdDbDwgFiler* undoFiler) {
  writeRecordStart(undoFiler, OdDbObjectUndo::kIdTranslation);
}

void oddbUndoRecordRepeat(OdDbDwgFiler* undoFiler) {
  writeRecordStart(undoFiler, OdDbObjectUndo::kRepeat);
}

void OdDbObject::handOverDataTo(OdDbObject*) {}

void OdDbObject::swapIdentityWith(const OdDbObjectId&, bool, bool) {}

// Puts newObject in this object's place under the same id: the stub, reactors, undo levels and
// graphics node move over, and this object is left without an id. This object must be resident and
// newObject must not be; otherwise eIllegalReplacement is thrown before anything changes.
void OdDbObject::transferIdentityTo(OdDbObject* newObject, bool keepXData, bool keepExtDict) {
  OdDbObjectImpl* impl = requireOpenForRead();
  if (!impl->isResident())
    throw OdError(eIllegalReplacement);
  if (!newObject)
    throw OdError(eNullObjectPointer);
  OdDbObjectImpl* newImpl = newObject->requireOpenForRead();
  if (newImpl->isResident())
    throw OdError(eIllegalReplacement);

  markLinksChanged(impl);
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);

  // The record is written before anything moves, so dwgOut still sees the complete old state. Its
  // order is class, original class for a proxy, object data, then container ids; applyIdentityUndo
  // reads it back in the same order.
  if (OdDbDwgFiler* undo = undoFiler()) {
    writeRecordStart(undo, OdDbObjectUndo::kTransferIdentity);
    undo->writeAddress(getRxClass());
    if (impl->isProxy())
      undo->writeAddress(impl->proxyOriginalClass());
    dwgOut(undo);
    if (OdEntityContainer* container = impl->entityContainer())
      container->writeAllIds(undo);
  }

  handOverDataTo(newObject);

  if (keepXData) {
    newImpl->clearXData();
    newImpl->m_pXData = std::exchange(impl->m_pXData, nullptr);
  }
  // Both extension words are emptied here and settled near the end, where keepExtDict decides
  // which of the two the new object gets.
  void* const extensionWord = std::exchange(impl->m_pXDicOrFields, nullptr);
  // The new object's in-memory fields; its extension word means a dictionary once it is resident.
  OdRxObject* const newFields =
      static_cast<OdRxObject*>(std::exchange(newImpl->m_pXDicOrFields, nullptr));

  // The new object's own reactor lists are replaced, not merged.
  newImpl->m_persistentReactors = impl->m_persistentReactors;
  impl->m_persistentReactors.clear();
  newImpl->m_transientReactors = impl->m_transientReactors;
  impl->m_transientReactors.clear();

  const OdDbObjectId id = impl->m_id;
  newImpl->m_id = id;
  newImpl->m_pDatabase = impl->m_pDatabase;

  // What this object owned is nobody's until the new object claims it below.
  oddbUpdateOwnedObjects(this, OdDbObjectId());

  impl->m_id.setNull();
  // The stub's reference moves to the new object; the caller's reference keeps this one alive.
  const OdDbObjectPtr holdThis(this);
  id.stub()->setObject(newObject);

  constexpr OdUInt32 kCopied =
      OdDbObjectImpl::kNew | OdDbObjectImpl::kUndoing | OdDbObjectImpl::kErasedAtOpen;
  // For these three flags the new object's own values are dropped and the old object's taken. If
  // the old one has only kNew and the new one only kUndoing, the result has kNew without kUndoing;
  // all other flags of the new object stay.
  newImpl->m_nFlags = (newImpl->m_nFlags & ~kCopied) | (impl->m_nFlags & kCopied);
  newObject->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  // The levels are copied after the write open, so the old object's values are the ones that
  // stand.
  newImpl->m_nTransactionLevel = impl->m_nTransactionLevel;
  newImpl->m_nUndoLevel = impl->m_nUndoLevel;
  impl->clearFlags(OdDbObjectImpl::kInTransaction);
  impl->setFlags(OdDbObjectImpl::kNew);
  impl->m_nTransactionLevel = 0;
  impl->m_nUndoLevel = 0;

  if (OdEntityContainer* container = newImpl->entityContainer())
    container->ownerChanged(newObject);

  // With keepExtDict the old extension word replaces the new object's in-memory fields, which are
  // released first. Without it the fields are put back and then moved to the database, which needs
  // the id and database set above.
  if (keepExtDict) {
    if (newFields)
      newFields->releaseReference();
    newImpl->m_pXDicOrFields = extensionWord;
    if (OdDbContextDataManager* manager = newImpl->contextDataManager())
      manager->objectChanged(newObject);
  } else {
    newImpl->m_pXDicOrFields = newFields;
    newImpl->moveFieldsToDatabase(newObject);
  }

  oddbUpdateOwnedObjects(newObject, id);

  // The graphics node follows the id, so its model is told of a modification rather than of an
  // erase and an add.
  if (OdGsCache* node = std::exchange(impl->m_pGsNode, nullptr)) {
    newImpl->m_pGsNode = node;
    if (OdGsModel* model = node->model())
      model->onModified(newObject, newImpl->ownerId().stub());
  }
}

// Exchanges the ids of two resident objects of one database; each object keeps its own data except
// for the parts chosen by the flags. The other object is opened even if erased, and a null or
// unopenable id ends in eNoDatabase.
void OdDbObject::swapIdWith(const OdDbObjectId& otherId, bool swapXData, bool swapExtDict) {
  const OdDbObjectPtr other = otherId.openObjectOrNull(OdDb::kForWrite, /*openErased=*/true);
  if (other.isNull())
    throw OdError(eNoDatabase);
  OdDbObjectImpl* impl = requireOpenForRead();
  if (!impl->isResident())
    throw OdError(eNoDatabase);
  OdDbObjectImpl* otherImpl = other->requireOpenForRead();
  if (!otherImpl->isResident())
    throw OdError(eNoDatabase);
  if (impl->database() != otherImpl->database())
    throw OdError(eWrongDatabase);

  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/false);
  swapIdentityWith(otherId, swapXData, swapExtDict);
  const OdDbObjectPtr holdThis(this);

  markLinksChanged(impl);
  requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
  const OdDbObjectId thisId = impl->m_id;
  if (OdDbDwgFiler* undo = undoFiler()) {
    // The two flags are folded into the opcode: neither gives kSwapId, xdata adds 1, the
    // dictionary adds 2, both add 3.
    writeRecordStart(undo, static_cast<OdInt16>(OdDbObjectUndo::kSwapId + (swapXData ? 1 : 0) +
                                                (swapExtDict ? 2 : 0)));
    undo->writeSoftPointerId(otherId);
    // The id pair that the undo controller keeps with a swap.
    undo->writeSoftPointerId(thisId);
    undo->writeSoftPointerId(otherImpl->m_id);
  }

  other->requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/false);
  otherImpl->setModified(true);

  if (swapXData)
    std::swap(impl->m_pXData, otherImpl->m_pXData);
  if (swapExtDict)
    std::swap(impl->m_pXDicOrFields, otherImpl->m_pXDicOrFields);
  std::swap(impl->m_id, otherImpl->m_id);
  // Each stub now lets go of the object it held before; other and holdThis keep both objects alive
  // through the exchange.
  impl->m_id.stub()->setObject(this);
  otherImpl->m_id.stub()->setObject(other.get());

  // An object with a pending clone is skipped; for the rest, what they own is pointed at the new
  // id.
  if (!impl->hasFlag(OdDbObjectImpl::kClonePending))
    oddbUpdateOwnedObjects(this, impl->m_id);
  if (!otherImpl->hasFlag(OdDbObjectImpl::kClonePending))
    oddbUpdateOwnedObjects(other.get(), otherImpl->m_id);

  OdDbDatabase* database = impl->database();
  // Listeners hear of the swap only while a transaction is active, and by then both stubs and the
  // owned objects are up to date.
  if (database && database->numActiveTransactions() > 0)
    OdDbDatabaseImpl::getImpl(database)->fireObjectIdSwapped(this, other.get(), database);

  OdGsCache* node = impl->m_pGsNode;
  OdGsCache* otherNode = otherImpl->m_pGsNode;
  if (node != otherNode) {
    OdGsModel* model = node ? node->model() : nullptr;
    OdGsModel* otherModel = otherNode ? otherNode->model() : nullptr;
    // With one model, or none on either side, exchanging the nodes is enough. Otherwise each model
    // drops its object and receives the other one, and both nodes are cleared, since a node
    // belongs to its own model. If only this object has a modelled node, that model gets one erase
    // and one add.
    if (model == otherModel) {
      std::swap(impl->m_pGsNode, otherImpl->m_pGsNode);
    } else {
      OdDbStub* owner = impl->ownerId().stub();
      OdDbStub* otherOwner = otherImpl->ownerId().stub();
      if (model) {
        model->onErased(this, owner);
        model->onAdded(other.get(), otherOwner);
      }
      if (otherModel) {
        otherModel->onErased(other.get(), otherOwner);
        otherModel->onAdded(this, owner);
      }
      impl->m_pGsNode = nullptr;
      otherImpl->m_pGsNode = nullptr;
    }
  }
}

// Replays one record whose class and opcode have already been read, so the filer stands at the
// data after them. Each case also records its own reverse when this object has an undo filer,
// which makes the replay itself undoable. The parameter hides the method of the same name, hence
// this->undoFiler() below.
void OdDbObject::applyIdentityUndo(OdDbDwgFiler* undoFiler, OdInt16 opcode) {
  OdDbObjectImpl* impl = m_pImpl;
  switch (opcode) {
  case OdDbObjectUndo::kTransferIdentity: {
    OdRxClass* recordedClass = static_cast<OdRxClass*>(undoFiler->readAddress());
    const OdRxObjectPtr created = recordedClass ? recordedClass->createInstance() : OdRxObjectPtr();
    const OdDbObjectPtr newObject = OdDbObject::cast(created.get());
    // A null class, a failed creation and an object of another kind all end here, before this
    // object is touched.
    if (newObject.isNull())
      throw OdError_NotThatKindOfClass(created.isNull() ? recordedClass : created->getRxClass(),
                                       OdDbObject::classDescriptor());
    OdDbObject* restored = newObject.get();
    OdDbObjectImpl* newImpl = OdDbObjectImpl::getImpl(restored);
    if (newImpl->isProxy())
      newImpl->setProxyOriginalClass(static_cast<OdRxClass*>(undoFiler->readAddress()));
    // Neither xdata nor dictionary is carried over, because the state comes from the record read
    // below. This call also records the current state, so it must run before recording is
    // suspended.
    transferIdentityTo(restored, /*keepXData=*/false, /*keepExtDict=*/false);
    // The state read back is the record itself; closing clears the suspension again.
    restored->suspendUndoRecording(true);
    restored->dwgIn(undoFiler);
    if (OdEntityContainer* container = newImpl->entityContainer())
      container->readAllIds(undoFiler);
    // The transfer updated ownership before the data was read, so it is repeated for the objects
    // that the record brought in.
    oddbUpdateOwnedObjects(restored, newImpl->objectId());
    break;
  }
  case OdDbObjectUndo::kSwapId:
  case OdDbObjectUndo::kSwapId + 1:
  case OdDbObjectUndo::kSwapId + 2:
  case OdDbObjectUndo::kSwapId + 3: {
    const OdDbObjectId otherId = undoFiler->readSoftPointerId();
    // The id pair stored with the record; the swap below records its own.
    undoFiler->readSoftPointerId();
    undoFiler->readSoftPointerId();
    // These tests reverse the sum formed in swapIdWith and hold only while kSwapId is 5: then 5
    // swaps neither part, 6 the xdata, 7 the dictionary and 8 both. Changing the constant means
    // changing this line.
    swapIdWith(otherId, /*swapXData=*/opcode % 2 == 0, /*swapExtDict=*/opcode >= 7);
    break;
  }
  case OdDbObjectUndo::kIdTranslation: {
    const OdSmartPtr<OdDbUndoXlateFiler> xlate = OdDbUndoXlateFiler::createObject(impl->database());
    // The map is a reference into the filer, so filling it prepares the translation that runs at
    // the end of this case.
    OdDbUndoXlateFiler::IdMap& map = xlate->idMap();
    for (;;) {
      const OdDbObjectId key = undoFiler->readSoftPointerId();
      if (key.isNull())
        break;
      map[key] = undoFiler->readSoftPointerId();
    }
    markLinksChanged(impl);
    requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
    if (OdDbDwgFiler* undo = this->undoFiler()) {
      oddbUndoRecordIdTranslation(undo);
      for (const auto& [key, value] : map) {
        // The pairs are written reversed: a map from A to B is recorded as B, A, so the next
        // replay turns B back into A.
        undo->writeSoftPointerId(value);
        undo->writeSoftPointerId(key);
      }
      // The null id ends the reading loop of the next replay.
      undo->writeSoftPointerId(OdDbObjectId());
    }
    oddbRoundTripObject(xlate.get(), this);
    break;
  }
  // This record has no data after its opcode; replaying it only opens the object for write and
  // records the same again.
  case OdDbObjectUndo::kRepeat:
    requireOpenForWrite(/*recordFullUndo=*/false, /*markModified=*/true);
    if (OdDbDwgFiler* undo = this->undoFiler())
      oddbUndoRecordRepeat(undo);
    break;
  default:
    break;
  }
}
