/*
 * Gives a block reference its own evaluated form of a dynamic block. attach binds the context to a
 * reference, makes the dictionaries that hold its data and clones the definition's graph, into
 * which the saved element states are loaded. evaluateFromNode then secures a block that only this
 * reference shows, evaluates the clone and has commitEvaluation write the results back. The steps
 * share the ids of reference, definition, representation and instance data. A reference outside a
 * database is kept as a pointer and works on a private block instead of an anonymous one.
 */
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "modules/dynblocks/elements/OdDbBlockBasepointParameter.h"
#include "modules/dynblocks/elements/OdDbBlockElement.h"
#include "modules/dynblocks/elements/OdDbBlockParameter.h"
#include "modules/dynblocks/graph/OdDbEvalContext.h"
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbIdMapping.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/objects/OdDbBlockRepresentationData.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <map>
#include <vector>

namespace {

// These names are stored in drawings: with a changed name, data saved earlier would no longer be
// found.
const OdChar kGraphKey[] = u"ACAD_ENHANCEDBLOCK";
const OdChar kPurgePreventerKey[] = u"AcDbDynamicBlockRoundTripPurgePreventer";
const OdChar kRepresentationKey[] = u"AcDbBlockRepresentation";
const OdChar kRepDataKey[] = u"AcDbRepData";
const OdChar kAppDataKey[] = u"AppDataCache";
const OdChar kInstanceDataKey[] = u"ACAD_ENHANCEDBLOCKDATA";
const OdChar kHistoryKey[] = u"ACAD_ENHANCEDBLOCKHISTORY";
const OdChar kTrueNameApp[] = u"AcDbDynamicBlockTrueName";
const OdChar kRepBTagApp[] = u"AcDbBlockRepBTag";
const OdChar kArrayTagApp[] = u"AcDbBlockArrayActionTag";
const OdChar kArrayEditTagApp[] = u"AcDbBlockArrayActionBEDITTag";
// The extended data a representation does not keep, removed in this order.
const OdChar* const kStrippedApps[] = {u"AcDbBlockRepETag", u"ACAD", u"AcDbDynamicBlockGUID",
                                       kTrueNameApp};
// The class of the array actions, whose copies are made again after each evaluation.
const OdChar kArrayActionClass[] = u"AcDbBlockArrayAction";
// The first entry of the history.
constexpr OdInt16 kHistoryVersion = 2;

bool hasXData(const OdDbObject* object, const OdChar* application) {
  return !object->getXData(OdString(application)).isNull();
}

// The dictionary stored under the key, opened in the mode (OdError_NotThatKindOfClass for an
// object of another class); with `create` a missing one is made, hard-owning, the parent being
// upgraded to write meanwhile. Null when missing and not asked for.
OdDbDictionaryPtr entryDictionary(OdDbDictionary* parent, const OdChar* key, OdDb::OpenMode mode,
                                  bool create) {
  const OdDbObjectId id = parent->getEntryId(OdString(key));
  if (!id.isNull() && !id.isErased())
    return OdDbDictionary::castChecked(id.openObjectOrThrow(mode).get());
  if (!create)
    return OdDbDictionaryPtr();
  const bool wasWritable = parent->isWriteEnabled();
  if (!wasWritable)
    parent->upgradeToWrite();
  // The mode applies only to a dictionary that exists already; a new one is returned as it was
  // created. Hard ownership is set before setEntry puts it under the parent.
  const OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  dictionary->setHardOwnership(true);
  parent->setEntry(OdString(key), dictionary);
  // The parent goes back to the mode in which the caller opened it.
  if (!wasWritable)
    parent->downgradeToRead();
  return dictionary;
}

// The object's extension dictionary opened in the mode; with `create` made when missing.
OdDbDictionaryPtr extensionDictionaryOf(OdDbObject* object, OdDb::OpenMode mode, bool create) {
  if (object->extensionDictionary().isNull()) {
    if (!create)
      return OdDbDictionaryPtr();
    const bool wasWritable = object->isWriteEnabled();
    if (!wasWritable)
      object->upgradeToWrite();
    object->createExtensionDictionary();
    if (!wasWritable)
      object->downgradeToRead();
  }
  return OdDbDictionary::castChecked(object->extensionDictionary().openObjectOrThrow(mode).get());
}

// Whether the object is of the class of that registered name or derives from it.
bool isOfClass(const OdRxObject* object, const OdChar* className) {
  // Walks up the parent classes and compares names, so the class itself need not be known here. A
  // null object skips the loop and gives false.
  for (const OdRxClass* rxClass = object ? object->getRxClass() : nullptr; rxClass;
       rxClass = rxClass->parentClass()) {
    if (rxClass->name() == className)
      return true;
  }
  return false;
}

// The base-10 number of a key; 0 when it has none.
OdDbEvalNodeId keyNodeId(const OdString& key) {
  // "12" becomes 1 and then 12; an empty key, or one with a sign or a letter, gives 0. The limit
  // is tested before each multiplication, so value stays below about 4.3e10 and cannot overflow 64
  // bits. A key such as "4294967296" passes the loop and is turned into 0 by the last test.
  OdInt64 value = 0;
  for (int i = 0; i < key.length(); ++i) {
    const OdChar c = key.charAt(i);
    if (c < u'0' || c > u'9' || value > 0xFFFFFFFFll)
      return 0;
    value = value * 10 + (c - u'0');
  }
  return value > 0xFFFFFFFFll ? 0 : OdDbEvalNodeId(value);
}

// Node 12 gives the key "12", which keyNodeId reads back as 12.
OdString nodeKey(OdDbEvalNodeId nodeId) {
  OdString key;
  return key.format(u"%d", OdInt32(nodeId));
}

} // namespace

// --- creation ---

void OdDbBlockRepresentationContext::eraseOwnedObject(const OdDbObjectId& id) {
  // Erases from the inside out: what a dictionary or graph holds goes before the container itself.
  // An id that cannot be opened is passed over, so the recursion copes with entries that are gone
  // already.
  const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForWrite);
  if (object.isNull())
    return;
  if (const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(object.get())) {
    // A dictionary drops the entry of an object erased: the entries are taken first.
    OdDbObjectIdArray entries;
    for (OdDbDictionaryIteratorPtr it = dictionary->newEntryIterator(); !it->atEnd(); it->advance())
      entries.append(it->entryId());
    for (const OdDbObjectId& entry : entries)
      eraseOwnedObject(entry);
  } else if (const OdDbEvalGraphPtr graph = OdDbEvalGraph::cast(object.get())) {
    // The nodes are objects of their own and are erased separately from the graph. Those outside
    // the database have nothing to erase.
    OdDbEvalNodeIdArray nodes;
    graph->listNodeIds(nodes);
    for (const OdDbEvalNodeId nodeId : nodes) {
      const OdDbEvalExprPtr expression = graph->openNode(nodeId, OdDb::kForWrite);
      if (!expression.isNull() && expression->isInDatabase())
        expression->erase();
    }
  }
  object->erase();
}

OdDbBlockRepresentationContextPtr OdDbBlockRepresentationContext::createRepresentationContext() {
  return OdRxObjectImpl<OdDbBlockRepresentationContext>::createObject();
}

// Gives null for a null reference, for one that holds no context and for one that holds an object
// of another class.
OdDbBlockRepresentationContextPtr
OdDbBlockRepresentationContext::getRepresentationContext(const OdDbBlockReference* reference) {
  if (!reference)
    return OdDbBlockRepresentationContextPtr();
  const OdRxObjectPtr& held = OdDbBlockReferenceImpl::getImpl(reference)->representationContext();
  return OdDbBlockRepresentationContextPtr(
      dynamic_cast<OdDbBlockRepresentationContext*>(held.get()));
}

// --- the definition's marks ---

bool OdDbBlockRepresentationContext::isDynamicBlockDefinition(const OdDbObjectId& blockId) {
  // The true-name data is the mark of a definition. stripDynamicBlockData removes it, so a
  // representation made from a definition no longer passes this test.
  const OdDbObjectPtr block = blockId.openObjectOrNull(OdDb::kForRead);
  return !block.isNull() && hasXData(block, kTrueNameApp);
}

void OdDbBlockRepresentationContext::tagRepresentationBlock(OdDbBlockTableRecord* block,
                                                            const OdDbObjectId& definitionId) {
  // Extended data needs its application name registered in the database first; a block without a
  // database has nowhere to register it.
  if (OdDbDatabase* database = block->database())
    database->newRegApp(OdString(kRepBTagApp));
  // The chain holds the application name (1001), the number 1 (1070) and the definition's handle
  // (1005), which leads from the representation back to its definition. Each setNext returns the
  // item just added, so setHandle acts on the 1005 item.
  const OdResBufPtr chain = OdResBuf::newRbFromWideChars(1001, kRepBTagApp);
  chain->setNext(OdResBuf::newRbInt16(1070, 1))
      ->setNext(OdResBuf::newRb(1005))
      ->setHandle(definitionId.getHandle());
  block->setXData(chain);
}

void OdDbBlockRepresentationContext::stripDynamicBlockData(OdDbBlockTableRecord* block) {
  block->requireOpenForWrite();
  // updateRepresentation passes a fresh clone that no reference inserts yet. Listed references
  // left in it would spoil the later test for a block with a single reference.
  OdArray<OdDbObjectId> references;
  block->getBlockReferenceIds(references, /*directOnly=*/true, /*forceValidity=*/false);
  for (const OdDbObjectId& id : references)
    block->removeBlockReferenceId(id);
  // A block outside a database (a private copy) shares no dictionary of its own.
  const OdDbObjectId dictionaryId = block->extensionDictionary();
  if (!dictionaryId.isNull() && block->isInDatabase()) {
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite).get());
    // The entry is taken out of the dictionary first and its object erased afterwards, together
    // with what that object owns.
    for (const OdChar* key : {kGraphKey, kPurgePreventerKey}) {
      const OdDbObjectId removed = dictionary->removeEntryByName(OdString(key));
      if (!removed.isNull())
        eraseOwnedObject(removed);
    }
    // Entries under other keys keep the dictionary alive.
    block->eraseEmptyExtensionDictionary();
  }
  // A chain of nothing but the application name deletes that application's data. The test avoids
  // setting it where there is none.
  for (const OdChar* application : kStrippedApps) {
    if (hasXData(block, application))
      block->setXData(OdResBuf::newRbFromWideChars(1001, application));
  }
}

// --- attaching ---

OdDbBlockReferencePtr OdDbBlockRepresentationContext::openReference(OdDb::OpenMode mode) const {
  // A reference outside a database has no id to open, so the pointer is returned as it is and the
  // mode plays no part.
  if (m_pTransientReference)
    return OdDbBlockReferencePtr(m_pTransientReference);
  return OdDbBlockReference::castChecked(m_referenceId.openObjectOrThrow(mode).get());
}

// Builds the path extension dictionary, AcDbBlockRepresentation, AppDataCache,
// ACAD_ENHANCEDBLOCKDATA, with AcDbRepData beside AppDataCache. The id returned is that of the
// innermost dictionary, where the element states are kept. What exists already is reused, so
// repeated calls are harmless to the stored data.
OdDbObjectId OdDbBlockRepresentationContext::ensureContainers(OdDbBlockReference* reference) {
  const OdDbDictionaryPtr extension =
      extensionDictionaryOf(reference, OdDb::kForRead, /*create=*/true);
  const OdDbDictionaryPtr representation =
      entryDictionary(extension, kRepresentationKey, OdDb::kForRead, /*create=*/true);
  const OdDbDictionaryPtr appData =
      entryDictionary(representation, kAppDataKey, OdDb::kForRead, /*create=*/true);
  const OdDbDictionaryPtr instanceData =
      entryDictionary(appData, kInstanceDataKey, OdDb::kForRead, /*create=*/true);
  const OdDbObjectId repDataId = representation->getEntryId(OdString(kRepDataKey));
  if (repDataId.isNull() || repDataId.isErased()) {
    const bool wasWritable = representation->isWriteEnabled();
    if (!wasWritable)
      representation->upgradeToWrite();
    const OdDbBlockRepresentationDataPtr data = OdDbBlockRepresentationData::createObject();
    // The definition is recorded only in new data; data found under the key keeps the block id it
    // has.
    data->setBlockId(m_definitionId);
    representation->setEntry(OdString(kRepDataKey), data);
    if (!wasWritable)
      representation->downgradeToRead();
  } else {
    // Opened only for its class: an object of another class under this key throws here.
    OdDbBlockRepresentationData::castChecked(repDataId.openObjectOrThrow().get());
  }
  return instanceData->objectId();
}

// The order matters. The definition id is set before ensureContainers, which writes it into new
// representation data, and the instance data id is set before restoreInstanceStates, which reads
// from it. A graph copy made earlier survives a second attach, so a fresh one needs
// releaseGraphCopy first.
void OdDbBlockRepresentationContext::attach(const OdDbDynBlockReference& dynamicReference,
                                            OdDbBlockReference* reference,
                                            const OdDbEvalGraph* graph) {
  if (!reference)
    throw OdError(eNullObjectPointer);
  m_pTransientReference = reference->isInDatabase() ? nullptr : reference;
  m_referenceId = dynamicReference.blockReferenceId();
  m_definitionId = dynamicReference.dynamicBlockTableRecord();
  m_representationId = dynamicReference.anonymousBlockTableRecord();
  // Without a graph the id from an earlier attach stays.
  if (graph)
    m_graphId = graph->objectId();

  // A reference outside a database keeps its data on the first resident reference of its block.
  OdDbBlockReferencePtr holder(reference);
  if (m_pTransientReference) {
    // The representation is preferred, and the definition stands in when there is none or it is
    // erased. If no reference inserts the chosen block directly, there is no place for the data
    // and the call throws.
    const OdDbObjectId blockId = m_representationId.isNull() || m_representationId.isErased()
                                     ? m_definitionId
                                     : m_representationId;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::castChecked(blockId.openObjectOrThrow().get());
    OdArray<OdDbObjectId> references;
    block->getBlockReferenceIds(references, /*directOnly=*/true, /*forceValidity=*/false);
    if (references.isEmpty())
      throw OdError_InvalidIndex();
    holder = OdDbBlockReference::castChecked(references[0].openObjectOrThrow().get());
  }
  m_instanceDataId = ensureContainers(holder);

  // From here on getRepresentationContext finds this object through the reference.
  OdDbBlockReferenceImpl::getImpl(reference)->setRepresentationContext(this);

  if (graph && m_pGraphCopy.isNull()) {
    // Evaluation changes values in the clone, so the definition's graph, which other references
    // may use too, keeps its own.
    m_pGraphCopy = OdDbEvalGraph::castChecked(graph->cloneObject().get());
    restoreInstanceStates();
  }
}

// --- the graph copy ---

OdDbEvalGraph* OdDbBlockRepresentationContext::ensureGraphCopy() {
  // The copy is made on first use. With neither a copy nor a graph id the result is null, which
  // callers have to test.
  if (m_pGraphCopy.isNull() && !m_graphId.isNull()) {
    const OdDbEvalGraphPtr graph =
        OdDbEvalGraph::castChecked(m_graphId.openObjectOrThrow(OdDb::kForRead).get());
    m_pGraphCopy = OdDbEvalGraph::castChecked(graph->cloneObject().get());
    restoreInstanceStates();
  }
  return m_pGraphCopy.get();
}

// Brings a fresh graph copy to the state of this reference. Without instance data the elements
// keep the values cloned from the definition.
void OdDbBlockRepresentationContext::restoreInstanceStates() {
  if (m_pGraphCopy.isNull())
    return;
  const OdDbDictionaryPtr data =
      OdDbDictionary::cast(m_instanceDataId.openObjectOrNull(OdDb::kForRead).get());
  if (!data.isNull()) {
    for (OdDbDictionaryIteratorPtr it = data->newEntryIterator(); !it->atEnd(); it->advance()) {
      // An entry whose key leads to no block element of the graph is skipped, as is one that is
      // not an xrecord.
      const OdDbBlockElementPtr element = OdDbBlockElement::cast(
          m_pGraphCopy->openNode(keyNodeId(it->entryName()), OdDb::kForRead).get());
      if (element.isNull())
        continue;
      const OdDbXrecordPtr state = OdDbXrecord::cast(it->openedObject().get());
      if (state.isNull())
        continue;
      OdResBufPtr chain = state->getResBufChain();
      element->loadInstanceState(chain);
    }
  }
  // Grips are updated in a second pass, once the states are loaded, and also for elements that had
  // no saved state.
  OdDbEvalNodeIdArray nodes;
  m_pGraphCopy->listNodeIds(nodes);
  for (const OdDbEvalNodeId nodeId : nodes) {
    const OdDbBlockElementPtr element =
        OdDbBlockElement::cast(m_pGraphCopy->openNode(nodeId, OdDb::kForRead).get());
    if (!element.isNull())
      element->updateGrips();
  }
}

OdDbEvalExprPtr OdDbBlockRepresentationContext::getNode(OdDbEvalNodeId nodeId) {
  OdDbEvalGraph* graph = ensureGraphCopy();
  return graph ? graph->openNode(nodeId, OdDb::kForRead) : OdDbEvalExprPtr();
}

// Values not yet committed are lost; the next ensureGraphCopy clones again and reloads the saved
// states.
void OdDbBlockRepresentationContext::releaseGraphCopy() {
  m_pGraphCopy.release();
}

// --- the representation ---

OdDbBlockTableRecordPtr OdDbBlockRepresentationContext::representationBlock() const {
  // The result is null for a transient reference until updateRepresentation has made its private
  // block, and for a resident one when the anonymous block cannot be opened.
  if (m_pTransientReference) {
    return OdDbBlockTableRecord::cast(
        OdDbBlockReferenceImpl::getImpl(m_pTransientReference)->privateBlock().get());
  }
  return OdDbBlockTableRecord::cast(m_representationId.openObjectOrNull(OdDb::kForRead).get());
}

void OdDbBlockRepresentationContext::removeArrayCopies() {
  const OdDbBlockTableRecordPtr block = representationBlock();
  if (block.isNull())
    return;
  const bool resident = block->isInDatabase();
  if (resident && !block->isWriteEnabled())
    block->upgradeToWrite();
  // The copies are collected before any is removed, so that the iterator does not walk a list that
  // is changing.
  std::vector<OdDbObjectPtr> copies;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbObjectPtr entity = it->entity(OdDb::kForRead);
    if (!entity.isNull() && (hasXData(entity, kArrayTagApp) || hasXData(entity, kArrayEditTagApp)))
      copies.push_back(entity);
  }
  for (const OdDbObjectPtr& copy : copies) {
    // A resident entity is erased in the database, while one in a private block has to be taken
    // out of the block itself.
    if (resident) {
      copy->upgradeToWrite();
      copy->erase();
    } else {
      block->removeTransientEntity(copy);
    }
  }
}

// Secures a block that only this reference shows, in one of three ways: a private clone for a
// transient reference, the present representation if nobody else inserts it, or a new anonymous
// clone. In each case the tagged array copies are removed, so the evaluation starts without them.
void OdDbBlockRepresentationContext::updateRepresentation() {
  if (OdDbDatabase* database = m_definitionId.database())
    database->newRegApp(OdString(kArrayTagApp));
  if (m_pTransientReference) {
    OdDbBlockReferenceImpl* referenceImpl = OdDbBlockReferenceImpl::getImpl(m_pTransientReference);
    // The clone is made once; later calls work on the same private block.
    if (referenceImpl->privateBlock().isNull()) {
      const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::castChecked(
          m_pTransientReference->blockTableRecord().openObjectOrThrow().get());
      referenceImpl->setPrivateBlock(block->cloneObject());
    }
    removeArrayCopies();
    return;
  }
  // A representation only this reference inserts is its own.
  if (!m_representationId.isNull() && !m_representationId.isErased()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::castChecked(m_representationId.openObjectOrThrow().get());
    OdArray<OdDbObjectId> references;
    block->getBlockReferenceIds(references, /*directOnly=*/true, /*forceValidity=*/false);
    // When two references show "*U5", the list has two entries, so the one being evaluated goes on
    // to get its own clone and the other keeps "*U5".
    if (references.length() == 1 && references[0] == m_referenceId) {
      removeArrayCopies();
      return;
    }
  }
  // Otherwise a copy of the block it shows now, anonymous while it is cloned.
  const OdDbBlockReferencePtr reference = openReference(OdDb::kForRead);
  const OdDbObjectId shownId = reference->blockTableRecord();
  const OdDbBlockTableRecordPtr shown =
      OdDbBlockTableRecord::castChecked(shownId.openObjectOrThrow(OdDb::kForRead).get());
  const OdDbIdMappingPtr mapping = OdDbIdMapping::createObject();
  const OdString name = shown->getName();
  // A block named "Door" is called "*U" while it is cloned, so that the clone becomes anonymous
  // instead of meeting its own name in the same table. "*U5" starts with an asterisk and needs no
  // renaming.
  const bool renamed = name.isEmpty() || name.charAt(0) != u'*';
  const bool shownWritable = shown->isWriteEnabled();
  const auto rename = [&](const OdString& newName) {
    if (!shownWritable)
      shown->upgradeToWrite();
    shown->setName(newName);
    if (!shownWritable)
      shown->downgradeToRead();
  };
  const auto restoreName = [&] {
    if (renamed)
      rename(name);
  };
  if (renamed)
    rename(OdString(u"*U"));
  OdDbDatabase* database = shownId.database();
  // The original name must come back on failure too, or the block would stay behind as an
  // anonymous one.
  try {
    OdDbObjectIdArray sources;
    sources.append(shownId);
    database->deepCloneObjects(sources, database->getBlockTableId(), *mapping);
  } catch (const OdError&) {
    restoreName();
    throw;
  }
  // The pair goes in with the source id as its key and comes back with the clone's id as its
  // value.
  OdDbIdPair pair(shownId);
  mapping->lookup(pair);
  restoreName();
  m_representationId = pair.value();
  {
    // The scope lets go of the clone opened for write before the reference is switched to it.
    const OdDbBlockTableRecordPtr representation = OdDbBlockTableRecord::castChecked(
        m_representationId.openObjectOrThrow(OdDb::kForWrite).get());
    // A clone of the definition brings along its graph and its true name, and with them it would
    // still count as a dynamic definition.
    stripDynamicBlockData(representation);
    tagRepresentationBlock(representation, m_definitionId);
  }
  // The caller may hold the reference open for write already.
  const bool wasWritable = reference->isWriteEnabled();
  if (!wasWritable)
    reference->upgradeToWrite();
  reference->setBlockTableRecord(m_representationId);
  if (!wasWritable)
    reference->downgradeToRead();
  removeArrayCopies();
}

// Fills entities in step with definitionIds: slot i receives, open for write, the representation's
// counterpart of definitionIds[i]. The match goes by position in the two blocks, so both must keep
// the same order. The result is true only if each slot was filled; slots without a match stay
// null.
bool OdDbBlockRepresentationContext::mapDefinitionEntities(const OdDbObjectIdArray& definitionIds,
                                                           OdDbEntityPtrArray& entities) {
  entities.clear();
  entities.resize(definitionIds.length());
  const OdDbBlockTableRecordPtr definition =
      OdDbBlockTableRecord::cast(m_definitionId.openObjectOrNull(OdDb::kForRead).get());
  const OdDbBlockTableRecordPtr representation = representationBlock();
  // With a block missing nothing can be matched, so only an empty request succeeds.
  if (definition.isNull() || representation.isNull())
    return definitionIds.isEmpty();
  // Tagged copies are passed over on both sides: the k-th untagged entity of one is the k-th of
  // the other.
  const auto skipTagged = [](OdDbObjectIterator* it, const OdChar* application) {
    // An entity that cannot be opened stops the skipping and so keeps its place in the count.
    for (; !it->done(); it->step()) {
      const OdDbObjectPtr entity = it->entity(OdDb::kForRead);
      if (entity.isNull() || !hasXData(entity, application))
        return;
    }
  };
  // If the definition holds A, B, a tagged copy and C, and the representation holds a, a tagged
  // copy, b and c, the pairs are A-a, B-b and C-c.
  OdUInt32 count = 0;
  const OdDbObjectIteratorPtr a = definition->newIterator();
  const OdDbObjectIteratorPtr b = representation->newIterator();
  skipTagged(a, kArrayEditTagApp);
  skipTagged(b, kArrayTagApp);
  while (!a->done()) {
    // A representation with fewer entities than the definition ends the match.
    if (b->done())
      return false;
    OdUInt32 position = 0;
    // An id listed twice fills one slot only, which leaves count short of the length and makes the
    // result false.
    if (definitionIds.find(a->objectId(), position) && entities[position].isNull()) {
      entities[position] = OdDbEntity::cast(b->entity(OdDb::kForWrite).get());
      if (!entities[position].isNull())
        ++count;
    }
    b->step();
    skipTagged(b, kArrayTagApp);
    a->step();
    skipTagged(a, kArrayEditTagApp);
  }
  return count == definitionIds.length();
}

// --- committing ---

void OdDbBlockRepresentationContext::synchronizeAttributes(OdDbBlockReference* reference) {
  // Moves the attributes of a reference to where their definitions now stand. Both sides are
  // grouped by tag and paired in order: of three attributes with one tag and two definitions with
  // it, the first two are paired and the third is left alone.
  const auto byCode = [](const OdString& a, const OdString& b) { return a.compare(b) < 0; };
  std::map<OdString, std::vector<OdDbAttributePtr>, decltype(byCode)> attributes(byCode);
  std::map<OdString, std::vector<OdDbAttributeDefinitionPtr>, decltype(byCode)> definitions(byCode);
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    const OdDbAttributePtr attribute = OdDbAttribute::cast(it->entity(OdDb::kForRead).get());
    if (!attribute.isNull())
      attributes[attribute->tag()].push_back(attribute);
  }
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull().get());
  if (block.isNull())
    return;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbAttributeDefinitionPtr definition =
        OdDbAttributeDefinition::cast(it->entity(OdDb::kForRead).get());
    if (!definition.isNull())
      definitions[definition->tag()].push_back(definition);
  }
  // Definitions lie in block coordinates and attributes in those of the reference's owner, so
  // positions pass through this transform.
  const OdGeMatrix3d xform = reference->blockTransform();
  for (const auto& [tag, tagged] : attributes) {
    const auto found = definitions.find(tag);
    if (found == definitions.end())
      continue;
    for (std::size_t i = 0; i < tagged.size() && i < found->second.size(); ++i) {
      const OdDbAttributePtr& attribute = tagged[i];
      const OdDbAttributeDefinitionPtr& definition = found->second[i];
      // An attribute not locked to the block may have been placed by hand and keeps its position.
      if (!attribute->isPositionLocked())
        continue;
      OdGePoint3d position = definition->position();
      OdGePoint3d alignment = definition->alignmentPoint();
      position.transformBy(xform);
      alignment.transformBy(xform);
      // The iterator opened it for read; an attribute outside a database needs no upgrade.
      if (attribute->isInDatabase())
        attribute->upgradeToWrite();
      attribute->setPosition(position);
      attribute->setAlignmentPoint(alignment);
      attribute->setVisibility(definition->visibility(), true);
    }
  }
}

// Brings a moved base point back to the block's origin without moving the drawing. With the base
// point at (5,0,0) and an unrotated reference of scale 2 at (100,0,0), the contents move by -5 and
// the reference goes to (110,0,0). A point at x = 7 was drawn at 100 + 14 = 114 and is now at 110
// + 4 = 114.
void OdDbBlockRepresentationContext::applyBasePointShift(OdDbBlockTableRecord* representation,
                                                         OdDbBlockReference* reference,
                                                         OdDbEvalGraph* graph) {
  if (!graph)
    return;
  OdDbEvalNodeIdArray nodes;
  graph->listNodeIds(nodes);
  OdDbBlockBasepointParameterPtr basePoint;
  // The first base point parameter in the node list decides; further ones are not looked at.
  for (const OdDbEvalNodeId nodeId : nodes) {
    basePoint = OdDbBlockBasepointParameter::cast(graph->openNode(nodeId, OdDb::kForRead).get());
    if (!basePoint.isNull())
      break;
  }
  if (basePoint.isNull())
    return;
  const OdGePoint3d shift = basePoint->updatedLocation();
  if (shift.isEqualTo(OdGePoint3d::kOrigin))
    return;
  const OdGeMatrix3d back = OdGeMatrix3d::translation(OdGePoint3d::kOrigin - shift);
  if (representation) {
    for (OdDbObjectIteratorPtr it = representation->newIterator(); !it->done(); it->step()) {
      if (const OdDbEntityPtr entity = OdDbEntity::cast(it->entity(OdDb::kForWrite).get()))
        entity->transformBy(back);
    }
  }
  // The elements of the graph copy move with the geometry, so that parameters and entities still
  // agree when the states are saved.
  for (const OdDbEvalNodeId nodeId : nodes) {
    const OdDbBlockElementPtr element =
        OdDbBlockElement::cast(graph->openNode(nodeId, OdDb::kForWrite).get());
    if (element.isNull())
      continue;
    element->transformBy(back);
    element->onEvaluationEnd(false);
  }
  // As a vector the shift takes on the reference's rotation and scale but not its translation.
  OdGeVector3d moved = shift - OdGePoint3d::kOrigin;
  moved.transformBy(reference->blockTransform());
  reference->setPosition(reference->position() + moved);
}

// Writes the results of an evaluation to the reference: attributes, base point, then element
// states. It needs a resident reference id and does nothing without one.
void OdDbBlockRepresentationContext::commitEvaluation() {
  if (m_referenceId.isNull())
    return;
  OdDbEvalGraph* graph = ensureGraphCopy();
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::castChecked(m_referenceId.openObjectOrThrow(OdDb::kForWrite).get());
  // Runs before the base point shift, while the definitions' positions and the reference's
  // transform still belong together.
  synchronizeAttributes(m_pTransientReference ? m_pTransientReference : reference.get());
  {
    // Held only to keep the shown block open for write while its entities are shifted.
    [[maybe_unused]] const OdDbObjectPtr block =
        reference->blockTableRecord().openObjectOrNull(OdDb::kForWrite);
    applyBasePointShift(representationBlock(), reference, graph);
  }
  if (const OdDbEvalGraphPtr definitionGraph =
          OdDbEvalGraph::cast(m_graphId.openObjectOrNull(OdDb::kForWrite).get()))
    definitionGraph->recordGraphCopyRelease(m_referenceId);

  // For a transient reference, attach may have put the containers on another reference, so they
  // are ensured again on the one written here.
  m_instanceDataId = ensureContainers(reference);
  if (!graph)
    return;
  const OdDbDictionaryPtr data =
      OdDbDictionary::castChecked(m_instanceDataId.openObjectOrThrow(OdDb::kForWrite).get());
  OdDbEvalNodeIdArray nodes;
  graph->listNodeIds(nodes);
  for (const OdDbEvalNodeId nodeId : nodes) {
    const OdDbBlockElementPtr element =
        OdDbBlockElement::cast(graph->openNode(nodeId, OdDb::kForRead).get());
    // Elements without a state of their own get no entry.
    if (element.isNull() || !element->hasInstanceState())
      continue;
    const OdResBufPtr chain = element->saveInstanceState();
    // A new record takes the place of the old one, so values from earlier evaluations do not pile
    // up. Its key is the one restoreInstanceStates reads.
    const OdDbXrecordPtr state = OdDbXrecord::createObject();
    state->appendResBufChain(chain, reference->database());
    data->setEntry(nodeKey(nodeId), state);
  }
}

// Adds one property change to a single growing record. The record opens with the version (1070,
// 2), and each change follows as node id (1071), property name (300) and the value under its own
// group code. A change of "Width" on node 7 thus adds 7, "Width" and the value.
void OdDbBlockRepresentationContext::appendHistory(const OdString& propertyName,
                                                   const OdResBuf* value,
                                                   const OdDbBlockParameter* parameter) {
  if (m_referenceId.isNull() || !parameter)
    return;
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::castChecked(m_referenceId.openObjectOrThrow(OdDb::kForRead).get());
  // Makes sure that the lookups below, which create nothing, find their dictionaries.
  ensureContainers(reference);
  const OdDbDictionaryPtr extension = extensionDictionaryOf(reference, OdDb::kForRead, false);
  const OdDbDictionaryPtr representation =
      entryDictionary(extension, kRepresentationKey, OdDb::kForRead, false);
  const OdDbDictionaryPtr appData =
      entryDictionary(representation, kAppDataKey, OdDb::kForWrite, false);
  const OdDbObjectId historyId = appData->getEntryId(OdString(kHistoryKey));
  OdDbXrecordPtr history;
  const bool exists = !historyId.isNull() && !historyId.isErased();
  if (exists) {
    history = OdDbXrecord::castChecked(historyId.openObjectOrThrow(OdDb::kForWrite).get());
  } else {
    // The version goes in before the first change, since readers meet the items in the order they
    // were appended.
    history = OdDbXrecord::createObject();
    history->appendResBufChain(OdResBuf::newRbInt16(1070, kHistoryVersion), reference->database());
  }
  const OdResBufPtr record = OdResBuf::newRbInt32(1071, OdInt32(parameter->nodeId()));
  OdResBufPtr last = record->setNext(OdResBuf::newRbFromOdString(300, propertyName));
  if (value) {
    // The value may be part of a longer chain; the copy is cut loose so that just this one item is
    // recorded.
    const OdResBufPtr item = OdResBuf::newRb(value->groupCode());
    item->copyFrom(value);
    item->setNext(nullptr);
    last->setNext(item);
  }
  history->appendResBufChain(record, reference->database());
  // An existing history is in the dictionary already and has only grown.
  if (!exists)
    appData->setEntry(OdString(kHistoryKey), history);
}

// --- evaluating ---

bool OdDbBlockRepresentationContext::evaluateArrayActions(OdDbEvalGraph* graph,
                                                          const OdDbEvalNodeIdArray& activeIds,
                                                          const OdDbEvalContext* context) {
  // Evaluates the array actions that the main evaluation did not reach. updateRepresentation has
  // removed their copies as well, so without this pass those arrays would vanish from the block.
  // With 3 and 8 active and arrays at nodes 8 and 12, only 12 is evaluated here.
  if (!graph)
    return true;
  OdDbEvalNodeIdArray nodes;
  graph->listNodeIds(nodes);
  OdDbEvalNodeIdArray arrays;
  for (const OdDbEvalNodeId nodeId : nodes) {
    OdUInt32 position = 0;
    if (activeIds.find(nodeId, position))
      continue;
    if (isOfClass(graph->openNode(nodeId, OdDb::kForRead).get(), kArrayActionClass))
      arrays.append(nodeId);
  }
  // Having no such array counts as success, and the graph is not evaluated again.
  return arrays.isEmpty() || graph->evaluateFrom(context, &arrays);
}

// Runs a whole update after the value at one node has changed. The representation comes first,
// because evaluation works on its entities. On failure nothing is committed, so the saved states
// stay as they were.
OdResult OdDbBlockRepresentationContext::evaluateFromNode(OdDbEvalNodeId nodeId) {
  updateRepresentation();
  OdDbEvalGraph* graph = ensureGraphCopy();
  if (!graph)
    return eInvalidInput;
  OdDbEvalNodeIdArray start;
  start.append(nodeId);
  OdDbEvalNodeIdArray activeIds;
  // Activation selects what evaluate will run; the ids it returns tell evaluateArrayActions which
  // nodes it can leave out.
  graph->activate(start, &activeIds);
  const OdDbEvalContextPtr context = OdRxObjectImpl<OdDbEvalContext>::createObject();
  // Through this entry the nodes can reach this context, and with it the representation, while
  // they are evaluated.
  context->putEntry(OdDbEvalContextPair(OdString(OdDbBlockElement::kEvaluationDataName), this));
  // The remaining arrays are evaluated only after the main pass has succeeded.
  if (!graph->evaluate(context) || !evaluateArrayActions(graph, activeIds, context))
    return eInvalidInput;
  commitEvaluation();
  return eOk;
}
