// Block references exploded: into new entities through the explode drawers (the attributes
// becoming texts), or into a block record of the database through clones of the block's
// entities placed by the block transform.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/events/OdRxEventImpl.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/text/OdDbText.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/MemoryStream.h"

#include <utility>
#include <vector>

namespace {

// Pages of the list of clones still to be placed.
constexpr OdUInt32 kCloneListPageSize = 256;

// The block record of the reference for exploding: null when it cannot be opened.
OdDbBlockTableRecordPtr explodableBlock(const OdDbBlockReference* reference, OdResult& result) {
  const OdDbBlockTableRecordPtr block = OdDbBlockReferenceImpl::getImpl(reference)->blockRecord();
  result = !block || !block->explodable() ? eCanNotExplodeEntity : eOk;
  return block;
}

// Whether the attribute carries the invisible attribute flag (not the entity's visibility).
bool isInvisibleAttribute(const OdDbEntity* attribute) {
  const OdDbAttributePtr flagged = OdDbAttribute::cast(attribute);
  return !flagged.isNull() && flagged->isInvisible();
}

// The clones still to be placed: their ids in a paged memory stream.
class CloneList {
public:
  CloneList() : m_stream(OdMemoryStream::createWithPageSize(kCloneListPageSize)) {}

  void append(const OdDbObjectId& id) {
    OdDbStub* stub = id.stub();
    m_stream->putBytes(&stub, sizeof(stub));
  }
  std::vector<OdDbObjectId> ids() const {
    std::vector<OdDbObjectId> result;
    m_stream->rewind();
    const OdUInt64 count = m_stream->length() / sizeof(OdDbStub*);
    for (OdUInt64 index = 0; index < count; ++index) {
      OdDbStub* stub = nullptr;
      m_stream->getBytes(&stub, sizeof(stub));
      result.emplace_back(stub);
    }
    return result;
  }

private:
  OdMemoryStreamPtr m_stream;
};

// The entity moved by the matrix: itself when it takes the matrix in place (uniform scaling
// without mirroring), else a transformed copy.
OdResult transformOrCopy(OdDbEntity* entity, const OdGeMatrix3d& transform, OdDbEntityPtr& result) {
  if (transform.isUniformOrthogonal() && transform.determinant() > 0.0) {
    const OdResult status = entity->transformBy(transform);
    if (status == eOk)
      result = entity;
    return status;
  }
  return entity->getTransformedCopy(transform, result);
}

// The entity's pieces, each moved by the matrix; false (and no pieces) when it has none or a
// piece does not move. Block references are not exploded when `skipBlockReferences` is set.
bool explodeAndTransform(OdDbEntity* entity, const OdGeMatrix3d& transform,
                         OdRxObjectPtrArray& pieces, bool skipBlockReferences) {
  if (skipBlockReferences && OdDbBlockReference::cast(entity))
    return false;
  if (entity->explode(pieces) != eOk || pieces.isEmpty()) {
    pieces.clear();
    return false;
  }
  for (OdRxObjectPtr& piece : pieces) {
    const OdDbEntityPtr pieceEntity = OdDbEntity::cast(piece.get());
    OdDbEntityPtr moved;
    if (!pieceEntity || transformOrCopy(pieceEntity.get(), transform, moved) != eOk) {
      pieces.clear();
      return false;
    }
    piece = moved;
  }
  return true;
}

void appendPieces(OdDbBlockTableRecord* target, const OdRxObjectPtrArray& pieces,
                  OdDbObjectIdArray* ids) {
  for (const OdRxObjectPtr& piece : pieces) {
    const OdDbObjectId id = target->appendEntity(OdDbEntity::cast(piece.get()).get());
    if (ids)
      ids->append(id);
  }
}

// Places the clones into the target by the matrix: moved, or exploded and moved, or kept in a
// new "*E" block inserted with the matrix. False when nothing was placed or the holding block's
// reference refuses the matrix.
bool transformClones(const std::vector<OdDbObjectId>& clones, OdDbBlockTableRecord* target,
                     const OdGeMatrix3d& transform, OdDbObjectIdArray* ids,
                     OdDbIdMapping& mapping) {
  OdDbDatabase* database = target->database();
  bool placed = false;
  OdDbBlockTableRecordPtr holder;
  OdDbBlockReferencePtr holderReference;
  std::vector<std::pair<OdDbObjectId, OdDbObjectId>> replaced;
  const auto insertHolder = [&] {
    holderReference = OdDbBlockReference::createObject();
    holderReference->setDatabaseDefaults(database);
    const OdDbObjectId id = target->appendEntity(holderReference.get());
    if (ids)
      ids->append(id);
  };
  const auto firstPlacement = [&] {
    if (!placed && holder && !holderReference)
      insertHolder();
    placed = true;
  };
  for (const OdDbObjectId& cloneId : clones) {
    const OdDbEntityPtr clone =
        OdDbEntity::castChecked(cloneId.openObjectOrThrow(OdDb::kForWrite).get());
    OdDbObjectImpl::getImpl(clone.get())->setOwnerId(OdDbObjectId());
    OdDbEntityPtr moved;
    if (transformOrCopy(clone.get(), transform, moved) == eOk && moved) {
      firstPlacement();
      const OdDbObjectId id = target->appendEntity(moved.get());
      if (ids)
        ids->append(id);
      if (moved.get() != clone.get()) {
        replaced.emplace_back(cloneId, id);
        clone->erase(true);
      }
      continue;
    }
    OdRxObjectPtrArray pieces;
    if (explodeAndTransform(clone.get(), transform, pieces,
                            mapping.cloneContext() == OdDb::kDcExplode)) {
      firstPlacement();
      const OdResBufPtr xdata = clone->getXData();
      for (OdUInt32 index = 1; xdata && index < pieces.length(); ++index)
        OdDbEntity::cast(pieces[index].get())->setXData(xdata.get());
      // The first piece takes the clone's place under its id.
      const OdDbEntityPtr first = OdDbEntity::cast(pieces[0].get());
      clone->transferIdentityTo(first.get());
      OdDbObjectImpl::getImpl(first.get())->setOwnerId(OdDbObjectId());
      const OdDbObjectId firstId = target->appendEntity(first.get());
      if (ids)
        ids->append(firstId);
      pieces.removeAt(0);
      appendPieces(target, pieces, ids);
      continue;
    }
    if (!holder) {
      holder = OdDbBlockTableRecord::createObject();
      holder->setName(OdString(u"*E"));
      database->addObject(holder.get());
      if (placed)
        insertHolder();
    }
    holder->appendEntity(clone.get());
  }
  bool answer = placed;
  if (placed && holder) {
    if (holderReference->setBlockTransform(transform) != eOk) {
      answer = false;
    } else {
      const OdDbBlockTablePtr table = OdDbBlockTable::castChecked(
          database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
      table->add(holder.get());
      holderReference->setBlockTableRecord(holder->objectId());
    }
  }
  // Pairs that lead to a clone that was replaced lead to its replacement.
  if (!replaced.empty()) {
    OdDbIdMappingIterPtr it;
    try {
      it = mapping.newIterator();
    } catch (const OdError&) {
    }
    std::vector<OdDbIdPair> redirected;
    for (; it && !it->done(); it->next()) {
      OdDbIdPair pair;
      if (!it->getPair(pair))
        break;
      for (const auto& [from, to] : replaced) {
        if (pair.value() == from) {
          pair.setValue(to);
          redirected.push_back(pair);
        }
      }
    }
    for (const OdDbIdPair& pair : redirected)
      mapping.assign(pair);
  }
  return answer;
}

} // namespace

OdResult OdDbBlockReference::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdResult result = eOk;
  explodableBlock(this, result);
  if (result != eOk)
    return result;
  OdGiDrawObjectForExplode drawer;
  return drawer.explode(this, entities);
}

OdResult OdDbBlockReference::explodeGeometry(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodeBlockRefGeometry drawer;
  drawer.explode(this, entities);
  OdDbDatabase* database = OdDbBlockReferenceImpl::getImpl(this)->database();
  const OdInt16 mode = database ? database->getATTMODE() : 1;
  for (OdDbObjectIteratorPtr it = attributeIterator(); !it->done(); it->step()) {
    const OdDbTextPtr attribute = OdDbText::cast(it->entity(OdDb::kForRead).get());
    if (!attribute)
      continue;
    const OdDbTextPtr text = OdDbText::createObject();
    text->setPropertiesFrom(attribute.get());
    OdDbTextImpl::getImpl(text.get())->copyFrom(OdDbTextImpl::getImpl(attribute.get()));
    OdGiDrawObjectForExplodeBlockRefGeometry::inheritProperties(text.get(), this);
    if (mode == 0 || (mode == 1 && isInvisibleAttribute(attribute.get())))
      text->setVisibility(OdDb::kInvisible);
    entities.append(text);
  }
  return eOk;
}

OdResult OdDbBlockReference::explodeToBlock(OdDbBlockTableRecord* target, OdDbObjectIdArray* ids) {
  if (!target)
    throw OdError(eNullObjectPointer);
  requireOpenForRead();
  OdResult result = eOk;
  const OdDbBlockTableRecordPtr block = explodableBlock(this, result);
  if (result != eOk)
    return result;
  OdDbDatabase* source = database();
  if (block->isFromExternalReference() || block->isFromOverlayReference())
    source = block->xrefDatabase();
  OdDbDatabase* destination = target->database();
  const OdDbIdMappingPtr mapping = OdDbIdMapping::createObject();
  if (!source)
    throw OdError(eNoDatabase);
  if (!destination)
    throw OdError(eInvalidInput);
  // Clones of another drawing's entities need write-block cloning, which is not here yet.
  if (source != destination)
    return eWrongDatabase;
  mapping->setSourceDatabase(source);
  mapping->setDestinationDatabase(destination);
  mapping->setCloneContext(OdDb::kDcExplode);
  mapping->setDuplicateRecordPolicy(1);

  const bool sorted = ids && destination->getDRAWORDERCTL() >= 2 && ownerId() == target->objectId();
  OdDbObjectIteratorPtr it = block->newIterator(true, true, sorted);
  if (it->done())
    return eOk;
  const OdGeMatrix3d transform = blockTransform();
  const bool identity = transform.isEqualTo(OdGeMatrix3d::kIdentity);

  // The editor's reactors see a deep clone that always ends or aborts.
  const OdRxEventImplPtr events = odrxGetEventImpl();
  if (events)
    events->fireDeepCloneBegin(destination, *mapping);
  const auto abort = [&] {
    if (events)
      events->fireDeepCloneAbort(*mapping);
  };
  CloneList clones;
  OdDbObjectIdArray placed;
  try {
    for (; !it->done(); it->step()) {
      const OdDbEntityPtr entity = it->entity(OdDb::kForRead);
      if (!entity)
        continue;
      const OdDbEntityPtr clone = OdDbEntity::cast(entity->cloneObject().get());
      if (!clone)
        continue;
      if (identity) {
        const OdDbObjectId id = target->appendEntity(clone.get());
        mapping->assign(OdDbIdPair(entity->objectId(), id, true, false));
        if (ids)
          placed.append(id);
      } else {
        const OdDbObjectId id = destination->addObject(clone.get());
        mapping->assign(OdDbIdPair(entity->objectId(), id, true, true));
        clones.append(id);
      }
    }
    if (events)
      events->fireDeepCloneTranslation(*mapping);
    if (identity) {
      if (ids)
        ids->append(placed);
    } else if (!transformClones(clones.ids(), target, transform, ids, *mapping)) {
      abort();
      return eCanNotExplodeEntity;
    }
  } catch (const OdError& error) {
    abort();
    return error.code();
  } catch (...) {
    abort();
    throw;
  }
  if (events)
    events->fireDeepCloneEnd(*mapping);
  return eOk;
}
