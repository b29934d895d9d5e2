/*
 * Works out which dynamic block stands behind a block reference, then lists, reads and changes the
 * properties its parameters offer. The constructor settles the definition and representation ids
 * once, and the other methods of the reference work from them. Listing attaches a representation
 * context to the reference when it has none, and reading or setting a value gives up without that
 * context, so listing normally comes first. A set value travels from the parameter in the
 * context's graph copy through evaluation of the graph into the representation and the saved
 * states. Resetting and converting to a plain block undo this by dropping the saved data and the
 * graph copy.
 */
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "modules/dynblocks/graph/OdDbEvalContext.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// The key under which the evaluation graph is looked up on the definition's block record.
const OdChar kGraphKey[] = u"ACAD_ENHANCEDBLOCK";
const OdChar kRepresentationKey[] = u"AcDbBlockRepresentation";
const OdChar kRepBTagApp[] = u"AcDbBlockRepBTag";

// The reference itself when it is held, else the one the id opens in the mode.
OdDbBlockReferencePtr openReference(const OdDbObjectId& id, OdDbBlockReference* held,
                                    OdDb::OpenMode mode) {
  // A held reference wins over the id, and the mode is not applied to it, because a reference
  // outside a database has no id to open.
  if (held)
    return OdDbBlockReferencePtr(held);
  return OdDbBlockReference::castChecked(id.openObjectOrThrow(mode).get());
}

// Removes "AcDbBlockRepresentation" from the reference's extension dictionary, erasing it with
// what it holds, and erases the dictionary when it is left empty.
void removeRepresentationData(OdDbBlockReference* reference) {
  const OdDbObjectId dictionaryId = reference->extensionDictionary();
  // Without a live extension dictionary there are no saved states, so there is nothing to remove.
  if (dictionaryId.isNull() || dictionaryId.isErased())
    return;
  {
    // The inner scope lets go of the dictionary, open for write, before the reference is asked to
    // erase it if empty.
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite).get());
    const OdDbObjectId removed = dictionary->removeEntryByName(OdString(kRepresentationKey));
    if (!removed.isNull())
      OdDbBlockRepresentationContext::eraseOwnedObject(removed);
  }
  reference->eraseEmptyExtensionDictionary();
}

} // namespace

// --- implementation records ---

class OdDbDynBlockReferenceImpl {
public:
  OdDbObjectId m_referenceId;
  OdDbBlockReferencePtr m_pReference; // held when not in a database
  // Null means that the reference is not one of a dynamic block; the public methods test this id
  // first.
  OdDbObjectId m_definitionId;
  // Set only together with a definition. Null beside a set definition means the reference shows
  // the definition itself.
  OdDbObjectId m_representationId;
};

// The property keeps an id (or the held reference), a node id and a descriptor rather than an open
// object or a parameter, so each read or change finds the node again in the reference's current
// context.
class OdDbDynBlockReferencePropertyImpl {
public:
  OdDbObjectId m_referenceId;
  OdDbBlockReferencePtr m_pReference; // held when not in a database
  OdDbEvalNodeId m_nodeId = 0;
  // Taken when the property is listed. The descriptive getters answer from it without opening
  // anything.
  OdDbBlockPropertyDescriptor m_descriptor;

  OdDbBlockReferencePtr reference(OdDb::OpenMode mode) const {
    return openReference(m_referenceId, m_pReference.get(), mode);
  }
};

// --- dynamic reference ---

OdDbDynBlockReference::OdDbDynBlockReference(OdDbBlockReference* reference)
    : m_pImpl(std::make_unique<OdDbDynBlockReferenceImpl>()) {
  if (!reference)
    throw OdError(eNullObjectPointer);
  OdDbDynBlockReferenceImpl* impl = m_pImpl.get();
  impl->m_referenceId = reference->objectId();
  if (!reference->isInDatabase())
    impl->m_pReference = reference;
  // The shown block is first assumed to be the definition. If it is one, or is null, the
  // constructor stops here with no representation; otherwise the block must prove to be a
  // representation.
  impl->m_definitionId = reference->blockTableRecord();
  if (impl->m_definitionId.isNull() ||
      OdDbBlockRepresentationContext::isDynamicBlockDefinition(impl->m_definitionId))
    return;
  // A representation names its definition in its tag's last item.
  const OdDbObjectPtr block = impl->m_definitionId.openObjectOrNull(OdDb::kForRead);
  // A block that cannot be opened and a block without the tag both end as a null chain, and so as
  // a reference that is not dynamic.
  const OdResBufPtr tag = block.isNull() ? OdResBufPtr() : block->getXData(OdString(kRepBTagApp));
  const OdResBufPtr last = tag.isNull() ? OdResBufPtr() : OdResBuf::lastInChain(tag);
  if (last.isNull() || last->groupCode() != 1005) {
    impl->m_definitionId.setNull();
    return;
  }
  // The assumption was wrong, so the ids change roles. For a block tagged 1070 1, 1005 2A3, the
  // block itself becomes the representation and the object with handle 2A3 the definition.
  impl->m_representationId = impl->m_definitionId;
  OdDbDatabase* database = block->database();
  impl->m_definitionId =
      database ? database->getObjectIdByHandle(last->getHandle()) : OdDbObjectId();
  // The handle may lead nowhere, or to a block that is no longer a dynamic definition. Both ids
  // are then cleared, so that a representation is never kept without its definition.
  if (impl->m_definitionId.isNull() ||
      !OdDbBlockRepresentationContext::isDynamicBlockDefinition(impl->m_definitionId)) {
    impl->m_definitionId.setNull();
    impl->m_representationId.setNull();
  }
}

// Defaulted here and not in the header, because unique_ptr needs the complete implementation
// record to delete it. The same holds for the property's destructor.
OdDbDynBlockReference::~OdDbDynBlockReference() = default;

bool OdDbDynBlockReference::isDynamicBlock() const {
  return !m_pImpl->m_definitionId.isNull();
}

OdDbObjectId OdDbDynBlockReference::dynamicBlockTableRecord() const {
  return m_pImpl->m_definitionId;
}

OdDbObjectId OdDbDynBlockReference::anonymousBlockTableRecord() const {
  return m_pImpl->m_representationId;
}

OdDbObjectId OdDbDynBlockReference::blockReferenceId() const {
  return m_pImpl->m_referenceId;
}

OdDbBlockReference* OdDbDynBlockReference::transientReference() const {
  return m_pImpl->m_pReference.get();
}

// Appends to what the array already holds. Nothing is added for a reference that is not dynamic or
// a definition without a graph.
void OdDbDynBlockReference::getBlockProperties(
    OdDbDynBlockReferencePropertyArray& properties) const {
  const OdDbDynBlockReferenceImpl* impl = m_pImpl.get();
  if (impl->m_definitionId.isNull())
    return;
  const OdDbObjectPtr definition = impl->m_definitionId.openObjectOrThrow(OdDb::kForRead);
  const OdDbEvalGraphPtr graph = OdDbEvalGraph::graphOf(definition, OdString(kGraphKey));
  if (graph.isNull())
    return;
  const OdDbBlockReferencePtr reference =
      openReference(impl->m_referenceId, impl->m_pReference.get(), OdDb::kForRead);
  // An existing context is kept, along with the states in its graph copy. A new one gets the
  // graph, so that attaching also loads the saved states and the listed properties can answer
  // them.
  if (OdDbBlockRepresentationContext::getRepresentationContext(reference).isNull()) {
    const OdDbBlockRepresentationContextPtr context =
        OdDbBlockRepresentationContext::createRepresentationContext();
    context->attach(*this, reference, graph);
  }
  // The nodes come from the definition's graph, while values are later read from the context's
  // copy; the node id is what links the two.
  OdDbEvalNodeIdArray nodes;
  graph->listNodeIds(nodes);
  for (const OdDbEvalNodeId nodeId : nodes) {
    const OdDbBlockParameterPtr parameter =
        OdDbBlockParameter::cast(graph->openNode(nodeId, OdDb::kForRead).get());
    // The graph also holds nodes that are not parameters, and these offer no properties.
    if (parameter.isNull())
      continue;
    OdDbBlockPropertyDescriptorArray descriptors;
    parameter->describeProperties(descriptors);
    // A parameter with two descriptors gives two properties with the same node id, told apart by
    // their connection names.
    for (const OdDbBlockPropertyDescriptor& descriptor : descriptors)
      properties.append(OdDbDynBlockReferenceProperty::createObject(
          impl->m_referenceId, impl->m_pReference.get(), nodeId, descriptor));
  }
}

// Does nothing when no representation was found, since the reference then shows the definition
// already.
void OdDbDynBlockReference::resetBlock() {
  const OdDbDynBlockReferenceImpl* impl = m_pImpl.get();
  if (impl->m_definitionId.isNull() || impl->m_representationId.isNull())
    return;
  const OdDbBlockReferencePtr reference =
      openReference(impl->m_referenceId, impl->m_pReference.get(), OdDb::kForWrite);
  reference->setBlockTableRecord(impl->m_definitionId);
  // The saved states go before the graph copy is dropped, because a copy made later loads whatever
  // states are still saved.
  removeRepresentationData(reference);
  // The states of the copy are those the reference no longer shows: the next use reads the
  // definition's.
  if (const OdDbBlockRepresentationContextPtr context =
          OdDbBlockRepresentationContext::getRepresentationContext(reference))
    context->releaseGraphCopy();
}

bool OdDbDynBlockReference::convertToStaticBlock(const OdString& newBlockName) {
  OdDbDynBlockReferenceImpl* impl = m_pImpl.get();
  if (impl->m_definitionId.isNull())
    return false;
  const OdDbBlockReferencePtr reference =
      openReference(impl->m_referenceId, impl->m_pReference.get(), OdDb::kForWrite);
  OdDbBlockRepresentationContextPtr context =
      OdDbBlockRepresentationContext::getRepresentationContext(reference);
  // The reference shows the definition itself, which other references may share. It needs a block
  // of its own before anything is renamed or stripped.
  if (impl->m_representationId.isNull()) {
    if (context.isNull()) {
      context = OdDbBlockRepresentationContext::createRepresentationContext();
      // No graph is passed, so attaching makes no graph copy; only the representation is wanted
      // here.
      context->attach(*this, reference, nullptr);
    }
    context->updateRepresentation();
    impl->m_representationId = context->representationId();
    if (impl->m_representationId.isErased())
      impl->m_representationId.setNull();
  }
  if (!context.isNull())
    context->releaseGraphCopy();
  // Kept in a local because the implementation's ids are cleared before the reference is given its
  // block.
  const OdDbObjectId blockId = impl->m_representationId;
  {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::castChecked(blockId.openObjectOrThrow(OdDb::kForWrite).get());
    // Extended data holding nothing but the application name removes that application's data. The
    // block then no longer names a definition.
    if (!block->getXData(OdString(kRepBTagApp)).isNull())
      block->setXData(OdResBuf::newRbFromWideChars(1001, kRepBTagApp));
    block->setName(newBlockName);
    // Stripping empties the block's list of inserting references, so it has to come before the
    // reference is listed again below.
    OdDbBlockRepresentationContext::stripDynamicBlockData(block);
    // The reference inserts the block already: it is listed again, as setting the block would.
    if (reference->blockTableRecord() == blockId && reference->isInDatabase())
      block->addBlockReferenceId(reference->objectId());
  }
  // From here on this object answers that the reference is not dynamic, and a second conversion
  // returns false.
  impl->m_definitionId.setNull();
  impl->m_representationId.setNull();
  reference->setBlockTableRecord(blockId);
  removeRepresentationData(reference);
  return true;
}

// --- property ---

OdDbDynBlockReferenceProperty::OdDbDynBlockReferenceProperty()
    : m_pImpl(std::make_unique<OdDbDynBlockReferencePropertyImpl>()) {}

OdDbDynBlockReferenceProperty::~OdDbDynBlockReferenceProperty() = default;

OdDbDynBlockReferencePropertyPtr OdDbDynBlockReferenceProperty::createObject(
    const OdDbObjectId& referenceId, OdDbBlockReference* transientReference, OdDbEvalNodeId nodeId,
    const OdDbBlockPropertyDescriptor& descriptor) {
  OdDbDynBlockReferencePropertyPtr property =
      OdRxObjectImpl<OdDbDynBlockReferenceProperty>::createObject();
  OdDbDynBlockReferencePropertyImpl* impl = property->m_pImpl.get();
  impl->m_referenceId = referenceId;
  // Null for a reference in a database, which is then opened by its id on each use.
  impl->m_pReference = transientReference;
  impl->m_nodeId = nodeId;
  impl->m_descriptor = descriptor;
  return property;
}

OdString OdDbDynBlockReferenceProperty::propertyName() const {
  return m_pImpl->m_descriptor.propertyName;
}

OdString OdDbDynBlockReferenceProperty::description() const {
  return m_pImpl->m_descriptor.description;
}

bool OdDbDynBlockReferenceProperty::readOnly() const {
  return m_pImpl->m_descriptor.readOnly;
}

bool OdDbDynBlockReferenceProperty::show() const {
  return m_pImpl->m_descriptor.show;
}

OdInt32 OdDbDynBlockReferenceProperty::unitsType() const {
  return m_pImpl->m_descriptor.unitsType;
}

void OdDbDynBlockReferenceProperty::getAllowedValues(OdArray<OdResBufPtr>& values) const {
  values = m_pImpl->m_descriptor.allowedValues;
}

bool OdDbDynBlockReferenceProperty::listRestricted() const {
  return m_pImpl->m_descriptor.listRestricted;
}

OdInt32 OdDbDynBlockReferenceProperty::valueType() const {
  return m_pImpl->m_descriptor.valueType;
}

// The key by which the parameter finds the value in value and setValue. The property name serves
// the history record instead.
OdString OdDbDynBlockReferenceProperty::connectionName() const {
  return m_pImpl->m_descriptor.connectionName;
}

OdDbEvalNodeId OdDbDynBlockReferenceProperty::nodeId() const {
  return m_pImpl->m_nodeId;
}

OdResBufPtr OdDbDynBlockReferenceProperty::value() const {
  const OdDbDynBlockReferencePropertyImpl* impl = m_pImpl.get();
  const OdDbBlockReferencePtr reference = impl->reference(OdDb::kForRead);
  const OdDbBlockRepresentationContextPtr context =
      OdDbBlockRepresentationContext::getRepresentationContext(reference);
  if (context.isNull())
    return OdResBufPtr();
  // The node comes from the graph copy, which is made first when missing. After resetBlock this
  // gives the definition's value.
  const OdDbEvalExprPtr node = context->getNode(impl->m_nodeId);
  if (node.isNull())
    return OdResBufPtr();
  return OdDbBlockParameter::castChecked(node.get())
      ->propertyValue(impl->m_descriptor.connectionName, reference->blockTransform());
}

bool OdDbDynBlockReferenceProperty::setValue(const OdResBuf* value) {
  const OdDbDynBlockReferencePropertyImpl* impl = m_pImpl.get();
  if (impl->m_descriptor.readOnly)
    return false;
  const OdDbBlockReferencePtr reference = impl->reference(OdDb::kForRead);
  const OdDbBlockRepresentationContextPtr context =
      OdDbBlockRepresentationContext::getRepresentationContext(reference);
  if (context.isNull())
    return false;
  const OdDbEvalExprPtr node = context->getNode(impl->m_nodeId);
  if (node.isNull())
    return false;
  const OdDbBlockParameterPtr parameter = OdDbBlockParameter::castChecked(node.get());
  // The parameter may refuse the value. This is tested before the representation is updated, so a
  // refused value does not cost the reference a new block.
  if (!parameter->setPropertyValue(impl->m_descriptor.connectionName, reference->blockTransform(),
                                   value))
    return false;
  // The reference must have a representation of its own before evaluation, or the actions would
  // change entities that other references show too.
  context->updateRepresentation();
  OdDbEvalGraph* graph = context->graphCopy();
  // Activation starts from the changed parameter alone and collects the nodes it reaches. For node
  // 7 the start list is just 7, and the collected ids later tell which array actions were not
  // reached.
  OdDbEvalNodeIdArray start;
  start.append(impl->m_nodeId);
  OdDbEvalNodeIdArray activeIds;
  graph->activate(start, &activeIds);
  const OdDbEvalContextPtr evaluation = OdRxObjectImpl<OdDbEvalContext>::createObject();
  // Elements look up the context under this name during evaluation, so the entry must be in place
  // before the graph is evaluated.
  evaluation->putEntry(
      OdDbEvalContextPair(OdString(OdDbBlockElement::kEvaluationDataName), context.get()));
  bool result = graph->evaluate(evaluation);
  // The call stands left of the && so that the array actions run even when the graph's evaluation
  // failed; either failure makes the result false.
  result =
      OdDbBlockRepresentationContext::evaluateArrayActions(graph, activeIds, evaluation) && result;
  context->commitEvaluation();
  // The history stores the value as the caller gave it, under the property name, and is written
  // even when the evaluation failed.
  if (parameter->keepsPropertyHistory())
    context->appendHistory(impl->m_descriptor.propertyName, value, parameter);
  return result;
}
