/*
 * Switches the entities and grips of a dynamic block by named states, one of which is current. The
 * current state is kept as a name and an index: the connection, the property and the saved
 * instance state give out the name, while evaluation looks the state up by index. Setting the
 * property or loading instance state chooses it; new states and file reads go back to the first.
 * Evaluation then hides the controlled entities, shows those of the state and updates which graph
 * elements are enabled. A DWG or DXF file does not hold the current state, but other DWG filers
 * carry it.
 */
#include "modules/dynblocks/elements/OdDbBlockVisibilityParameter.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockActionImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "runtime/objects/OdError.h"

// Code that changes the current state has to set both m_currentStateName and m_currentStateIndex:
// saving uses the first and currentState the second.
class OdDbBlockVisibilityParameterImpl : public OdDbBlock1PtParameterImpl {
public:
  using StateEntry = OdDbBlockVisibilityParameter::VisibilityStateEntry;

  static OdDbBlockVisibilityParameterImpl* getImpl(const OdDbBlockVisibilityParameter* parameter) {
    return static_cast<OdDbBlockVisibilityParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The one-point names, then "VisibilityState".
  void connectionNames(OdArray<OdString>& names) const override;
  // "VisibilityState": the current state's name (group 1).
  OdResBufPtr connectionValue(const OdString& name) const override;
  // Every reference keeps its current state.
  bool hasInstanceState() const override { return true; }
  // The one-point part, then the current state's name (group 1), matched exactly for its index.
  bool loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) override;
  OdResBufPtr saveInstanceState(const OdDbBlockElement* element) const override;
  // Marks the current visibility set: every element of the graph is switched off, those of the
  // current state on.
  void updateGrips(OdDbBlockElement* element) override;
  // Hides the controlled entities of the reference's representation, shows the current state's.
  bool evaluate(OdDbBlockElement* element, const OdDbEvalContext* context) override;
  // "VisibilityState", restricted to the state names.
  void describeProperties(OdDbBlockPropertyDescriptorArray& descriptors) const override;
  OdResBufPtr propertyValue(const OdString& name, const OdGeMatrix3d& blockXform) const override;
  // The state whose name equals the text exactly; false, nothing changed, when none does.
  bool setPropertyValue(const OdString& name, const OdResBuf* value,
                        const OdGeMatrix3d& blockXform) override;

  // The current state; null when the index lies outside the states.
  const StateEntry* currentState() const;
  // After a file read: the first state is current.
  void restartAtFirstState();

  bool m_firstFlag = false; // filed, read by nothing here
  OdString m_propertyName;
  OdString m_propertyDescription;
  bool m_secondFlag = false; // filed, read by nothing here
  // What evaluate hides before it shows a state's entities. An entity listed in a state but
  // missing here would stay visible after a change to another state.
  OdDbObjectIdArray m_allEntities;
  OdArray<StateEntry> m_states;
  OdString m_currentStateName;
  OdInt32 m_currentStateIndex = 0;
};

namespace {

const OdChar kVisibilityMarker[] = u"AcDbBlockVisibilityParameter";
const OdChar kVisibilityGripMarker[] = u"AcDbBlockVisibilityGrip";
const OdChar kStateConnection[] = u"VisibilityState";

OdDbBlockVisibilityParameterImpl* visibilityImpl(const OdDbBlockVisibilityParameter* parameter) {
  return OdDbBlockVisibilityParameterImpl::getImpl(parameter);
}

// Reads `count` id groups of the code; any other group is out of sequence.
void readIds(OdDbDxfFiler* filer, OdInt32 count, int code, OdDbObjectIdArray& ids) {
  // Cleared first, so a repeated group replaces the list and a count of zero or less leaves it
  // empty.
  ids.clear();
  for (OdInt32 i = 0; i < count; ++i) {
    if (filer->nextItem() != code)
      throw OdError(eBadDxfSequence);
    ids.append(filer->readObjectId());
  }
}

// The next group must be of the code; else the sequence is broken.
void expectGroup(OdDbDxfFiler* filer, int code) {
  // The end is tested before the step, so a state cut short at the end of the subclass data fails
  // here and takes no group from what follows.
  if (filer->atSubclassDataEnd() || filer->nextItem() != code)
    throw OdError(eBadDxfSequence);
}

void writeIds(OdDbDxfFiler* filer, int countCode, int idCode, const OdDbObjectIdArray& ids) {
  filer->writeInt32(countCode, OdInt32(ids.length()));
  for (const OdDbObjectId& id : ids)
    filer->writeObjectId(idCode, id);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockVisibilityParameter, OdDbBlock1PtParameter,
                            OdDbBlockVisibilityParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockVisibilityGrip, OdDbBlockGrip, OdDbBlockGripImpl)

// --- implementation ---

const OdDbBlockVisibilityParameterImpl::StateEntry*
OdDbBlockVisibilityParameterImpl::currentState() const {
  // Valid indexes run from 0 to one less than the number of states: with 3 states, 2 is the last
  // and 3 gives null. The negative test comes before the cast to unsigned. The pointer returned
  // leads into m_states, so it must not be kept across a change to that array.
  if (m_currentStateIndex < 0 || OdUInt32(m_currentStateIndex) >= m_states.length())
    return nullptr;
  return &m_states[OdUInt32(m_currentStateIndex)];
}

void OdDbBlockVisibilityParameterImpl::restartAtFirstState() {
  // With no states, index 0 is already past the end, so currentState answers null and evaluation
  // changes nothing.
  m_currentStateIndex = 0;
  if (!m_states.isEmpty())
    m_currentStateName = m_states[0].name;
}

void OdDbBlockVisibilityParameterImpl::connectionNames(OdArray<OdString>& names) const {
  OdDbBlock1PtParameterImpl::connectionNames(names);
  names.append(OdString(kStateConnection));
}

OdResBufPtr OdDbBlockVisibilityParameterImpl::connectionValue(const OdString& name) const {
  if (name == kStateConnection)
    return OdResBuf::newRbFromOdString(1, m_currentStateName);
  return OdDbBlock1PtParameterImpl::connectionValue(name);
}

bool OdDbBlockVisibilityParameterImpl::loadInstanceState(OdDbBlockElement* element,
                                                         OdResBufPtr& chain) {
  if (!OdDbBlock1PtParameterImpl::loadInstanceState(element, chain) || chain.isNull() ||
      chain->groupCode() != 1)
    return false;
  m_currentStateName = chain->getString();
  chain = chain->next();
  for (OdUInt32 i = 0; i < m_states.length(); ++i) {
    // Stops at the first match, so of two states with the same name the earlier one is chosen.
    if (m_states[i].name == m_currentStateName) {
      m_currentStateIndex = OdInt32(i);
      break;
    }
  }
  return true;
}

OdResBufPtr
OdDbBlockVisibilityParameterImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdResBufPtr chain = OdDbBlock1PtParameterImpl::saveInstanceState(element);
  // The name is saved, not the index, so the choice survives a change in the order of the states:
  // if B moves from index 1 to 0, loading finds it at 0.
  appendToChain(chain, OdResBuf::newRbFromOdString(1, m_currentStateName));
  return chain;
}

void OdDbBlockVisibilityParameterImpl::updateGrips(OdDbBlockElement* element) {
  const OdDbEvalGraphPtr graph = element->owningGraph();
  if (graph.isNull())
    return;
  OdDbEvalNodeIdArray nodes;
  graph->listNodeIds(nodes);
  // Switching everything off first means that nothing from an earlier state has to be remembered.
  // The nodes are opened for writing because setEnabled changes them.
  for (const OdDbEvalNodeId nodeId : nodes) {
    const OdDbBlockElementPtr node =
        OdDbBlockElement::cast(graph->openNode(nodeId, OdDb::kForWrite).get());
    if (!node.isNull())
      node->setEnabled(false);
  }
  // Without a current state nothing takes part.
  const StateEntry* state = currentState();
  if (!state)
    return;
  for (const OdDbObjectId& id : state->elements) {
    // The state lists object ids, but the node to switch is looked up by node id in the graph that
    // owns this element. Ids that do not open, and nodes that are not block elements, are passed
    // over.
    const OdDbBlockElementPtr member = OdDbBlockElement::cast(id.openObjectOrNull().get());
    if (member.isNull())
      continue;
    const OdDbBlockElementPtr node =
        OdDbBlockElement::cast(graph->openNode(member->nodeId(), OdDb::kForWrite).get());
    if (!node.isNull())
      node->setEnabled(true);
  }
}

bool OdDbBlockVisibilityParameterImpl::evaluate(OdDbBlockElement* element,
                                                const OdDbEvalContext* context) {
  OdDbBlockRepresentationContext* representation =
      OdDbBlockActionImpl::representationContext(context);
  const StateEntry* state = currentState();
  // Without a current state (none, or an index past them) nothing changes: hiding first would
  // leave the reference's block blank.
  if (!representation || !state)
    return false;
  OdDbEntityPtrArray controlled;
  OdDbEntityPtrArray shown;
  // Both lists are mapped before any entity is touched, so a failed mapping changes no visibility.
  // Mapping the shown list after hiding could end with the controlled entities all hidden.
  if (!representation->mapDefinitionEntities(m_allEntities, controlled) ||
      !representation->mapDefinitionEntities(state->entities, shown))
    return false;
  // Hiding comes before showing because an entity may be in both lists. With A, B and C controlled
  // and B in the state, all three go invisible and B then comes back; the other order would hide B
  // again.
  for (const OdDbEntityPtr& entity : controlled)
    entity->setVisibility(OdDb::kInvisible, true);
  for (const OdDbEntityPtr& entity : shown)
    entity->setVisibility(OdDb::kVisible, true);
  updateGrips(element);
  return true;
}

void OdDbBlockVisibilityParameterImpl::describeProperties(
    OdDbBlockPropertyDescriptorArray& descriptors) const {
  OdDbBlockPropertyDescriptor descriptor;
  // There are two names: this one is the author's, while propertyValue and setPropertyValue answer
  // only to the connection name.
  descriptor.propertyName = m_propertyName;
  descriptor.connectionName = OdString(kStateConnection);
  descriptor.valueType = 1;
  descriptor.readOnly = false;
  descriptor.show = m_showProperties;
  descriptor.description = m_propertyDescription;
  descriptor.listRestricted = true;
  // One allowed value for each state, in the order of the states, so a caller can offer exactly
  // the texts setPropertyValue accepts.
  for (const StateEntry& state : m_states)
    descriptor.allowedValues.append(OdResBuf::newRbFromOdString(1, state.name));
  descriptors.append(descriptor);
}

OdResBufPtr
OdDbBlockVisibilityParameterImpl::propertyValue(const OdString& name,
                                                const OdGeMatrix3d& /*blockXform*/) const {
  if (name == kStateConnection)
    return OdResBuf::newRbFromOdString(1, m_currentStateName);
  return OdResBufPtr();
}

bool OdDbBlockVisibilityParameterImpl::setPropertyValue(const OdString& name, const OdResBuf* value,
                                                        const OdGeMatrix3d& /*blockXform*/) {
  // The test for a text value must stand before getString. The transform is ignored, as a state
  // name does not depend on where the block lies.
  if (name != kStateConnection || !isTextValue(value))
    return false;
  const OdString text = value->getString();
  for (OdUInt32 i = 0; i < m_states.length(); ++i) {
    if (m_states[i].name == text) {
      // Only the choice changes here; entities and grips follow when evaluate runs.
      m_currentStateName = text;
      m_currentStateIndex = OdInt32(i);
      return true;
    }
  }
  return false;
}

// --- parameter ---

OdString OdDbBlockVisibilityParameter::propertyName() const {
  requireOpenForRead();
  return visibilityImpl(this)->m_propertyName;
}

void OdDbBlockVisibilityParameter::setPropertyName(const OdString& name) {
  requireOpenForWrite();
  visibilityImpl(this)->m_propertyName = name;
}

OdString OdDbBlockVisibilityParameter::propertyDescription() const {
  requireOpenForRead();
  return visibilityImpl(this)->m_propertyDescription;
}

void OdDbBlockVisibilityParameter::setPropertyDescription(const OdString& description) {
  requireOpenForWrite();
  visibilityImpl(this)->m_propertyDescription = description;
}

OdDbObjectIdArray OdDbBlockVisibilityParameter::allEntities() const {
  requireOpenForRead();
  return visibilityImpl(this)->m_allEntities;
}

void OdDbBlockVisibilityParameter::setAllEntities(const OdDbObjectIdArray& entities) {
  requireOpenForWrite();
  visibilityImpl(this)->m_allEntities = entities;
}

OdDbBlockVisibilityParameter::VisibilityStateArray OdDbBlockVisibilityParameter::states() const {
  requireOpenForRead();
  return visibilityImpl(this)->m_states;
}

void OdDbBlockVisibilityParameter::setStates(const VisibilityStateArray& states) {
  requireOpenForWrite();
  OdDbBlockVisibilityParameterImpl* impl = visibilityImpl(this);
  impl->m_states = states;
  // A new list makes the old index meaningless: index 4 with a list of 2 states would be out of
  // range, so the first state becomes current.
  impl->restartAtFirstState();
}

OdString OdDbBlockVisibilityParameter::currentStateName() const {
  requireOpenForRead();
  return visibilityImpl(this)->m_currentStateName;
}

OdInt32 OdDbBlockVisibilityParameter::currentStateIndex() const {
  requireOpenForRead();
  return visibilityImpl(this)->m_currentStateIndex;
}

OdResult OdDbBlockVisibilityParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock1PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockVisibilityParameterImpl* impl = visibilityImpl(this);
  impl->m_firstFlag = filer->readBool();
  impl->m_propertyName = filer->readString();
  impl->m_propertyDescription = filer->readString();
  impl->m_secondFlag = filer->readBool();
  oddbReadIdArray(filer, impl->m_allEntities);
  // A state is at least its name.
  const OdUInt32 count =
      filer->checkedCount(filer->readInt32(), 2, OdDbDwgFiler::RecordPart::kStrings);
  impl->m_states.clear();
  for (OdUInt32 i = 0; i < count; ++i) {
    OdDbBlockVisibilityParameterImpl::StateEntry state;
    state.name = filer->readString();
    oddbReadIdArray(filer, state.entities);
    oddbReadIdArray(filer, state.elements);
    impl->m_states.append(state);
  }
  // This test must agree with the one in writeDwgFields, for the two extra fields are there only
  // when the filer is not a file filer. Reading them from a file would take a string and an
  // integer that belong to something else.
  if (filer->filerType() == OdDb::kFileFiler) {
    impl->restartAtFirstState();
  } else {
    impl->m_currentStateName = filer->readString();
    impl->m_currentStateIndex = filer->readInt32();
  }
  return eOk;
}

void OdDbBlockVisibilityParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock1PtParameter::writeDwgFields(filer);
  const OdDbBlockVisibilityParameterImpl* impl = visibilityImpl(this);
  filer->writeBool(impl->m_firstFlag);
  filer->writeString(impl->m_propertyName);
  filer->writeString(impl->m_propertyDescription);
  filer->writeBool(impl->m_secondFlag);
  oddbWriteIdArray(filer, impl->m_allEntities);
  filer->writeInt32(OdInt32(impl->m_states.length()));
  for (const OdDbBlockVisibilityParameterImpl::StateEntry& state : impl->m_states) {
    filer->writeString(state.name);
    oddbWriteIdArray(filer, state.entities);
    oddbWriteIdArray(filer, state.elements);
  }
  // The current state is left out of files but kept for other kinds of filer, so a round trip
  // through those does not fall back to the first state.
  if (filer->filerType() != OdDb::kFileFiler) {
    filer->writeString(impl->m_currentStateName);
    filer->writeInt32(impl->m_currentStateIndex);
  }
}

OdResult OdDbBlockVisibilityParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock1PtParameter::readDxfFields(filer), filer, kVisibilityMarker))
    return result;
  OdDbBlockVisibilityParameterImpl* impl = visibilityImpl(this);
  impl->m_allEntities.clear();
  impl->m_states.clear();
  // The outer groups may come in any order, and unknown ones are passed over. Within a state the
  // order is strict.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 281:
      impl->m_firstFlag = filer->readInt8() != 0;
      break;
    case 301:
      impl->m_propertyName = filer->readStringValue();
      break;
    case 302:
      impl->m_propertyDescription = filer->readStringValue();
      break;
    case 91:
      impl->m_secondFlag = filer->readInt32() != 0;
      break;
    case 93:
      readIds(filer, filer->readInt32(), 331, impl->m_allEntities);
      break;
    case 92: {
      const OdInt32 count = filer->readInt32();
      // Cleared again so that a second 92 group replaces the states of the first and does not add
      // to them.
      impl->m_states.clear();
      for (OdInt32 i = 0; i < count; ++i) {
        OdDbBlockVisibilityParameterImpl::StateEntry state;
        // Each state is 303, then 94 with its 332 ids, then 95 with its 333 ids. A state with two
        // entities and no elements reads as 303, 94 = 2, 332, 332, 95 = 0.
        expectGroup(filer, 303);
        state.name = filer->readStringValue();
        expectGroup(filer, 94);
        readIds(filer, filer->readInt32(), 332, state.entities);
        expectGroup(filer, 95);
        readIds(filer, filer->readInt32(), 333, state.elements);
        impl->m_states.append(state);
      }
      break;
    }
    default:
      break;
    }
  }
  // Done after the loop because the states may come at any point in it; DXF holds no current state
  // to restore.
  impl->restartAtFirstState();
  return eOk;
}

void OdDbBlockVisibilityParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock1PtParameter::writeDxfFields(filer);
  const OdDbBlockVisibilityParameterImpl* impl = visibilityImpl(this);
  filer->writeSubclassMarker(OdString(kVisibilityMarker));
  filer->writeInt8(281, impl->m_firstFlag ? 1 : 0);
  filer->writeString(301, impl->m_propertyName);
  filer->writeString(302, impl->m_propertyDescription);
  filer->writeInt32(91, impl->m_secondFlag ? 1 : 0);
  writeIds(filer, 93, 331, impl->m_allEntities);
  filer->writeInt32(92, OdInt32(impl->m_states.length()));
  for (const OdDbBlockVisibilityParameterImpl::StateEntry& state : impl->m_states) {
    filer->writeString(303, state.name);
    writeIds(filer, 94, 332, state.entities);
    writeIds(filer, 95, 333, state.elements);
  }
}

// --- grip ---

OdResult OdDbBlockVisibilityGrip::readDxfFields(OdDbDxfFiler* filer) {
  // The base fields are read first, then the marker is looked for; no groups of the grip's own are
  // taken after it.
  return OdDbEvalExprImpl::readSubclassStart(OdDbBlockGrip::readDxfFields(filer), filer,
                                             kVisibilityGripMarker);
}

void OdDbBlockVisibilityGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kVisibilityGripMarker));
}
