/*
 * Puts an open-mode check, where one applies, in front of the implementation object that holds an
 * element's data and behaviour. The base implementation gives neutral answers, such as false, null
 * or an untouched array, and derived implementations override what they support. Filing runs the
 * parent class first, then the element's own fields, by position in DWG and by group code in DXF.
 * Instance state travels separately: a saved chain opens with a header hashed from the class name,
 * and loading must accept that header before a derived class takes its values from the same chain.
 * Static helpers give derived classes graph access, chain building and value tests.
 */
#include "modules/dynblocks/elements/OdDbBlockElement.h"

#include "modules/dynblocks/elements/OdDbBlockElementImpl.h"
#include "modules/dynblocks/graph/OdDbEvalContext.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/objects/RxClass.h"

namespace {

// The DXF reader and writer share this text, so changing it would break the match with files
// already written.
const OdChar kElementMarker[] = u"AcDbBlockElement";

// The version words a file of the filer's release gets.
bool writesNewWords(const OdDbFiler* filer) {
  // The comparison is strict: a filer at kAC1018b itself still gets the older pair, 25 and 104,
  // and the first later release gets 27 and 1.
  return filer->dwgVersion() > OdDb::kAC1018b;
}

OdDbBlockElementImpl* elementImpl(const OdDbBlockElement* element) {
  // Takes a const element but returns a mutable implementation, so the compiler does not stop a
  // const method from changing the data through it.
  return OdDbBlockElementImpl::getImpl(element);
}

OdString registeredName(const OdDbBlockElement* element) {
  // Asks the object for its class at run time, so the header of a derived element carries the
  // derived class's name and a state saved by one class is not accepted by another.
  const OdRxClass* objectClass = element->getRxClass();
  return objectClass ? objectClass->name() : OdString();
}

} // namespace

// The evaluation's caller and evaluationData must use this same text, as it is the key of the
// context lookup.
const OdChar* const OdDbBlockElement::kEvaluationDataName = u"DD_ENHANCEDBLOCK_EVALUATE";

OD_DB_DEFINE_CLASS(OdDbBlockElement, OdDbEvalConnectable)

OdRxObjectPtr OdDbBlockElement::pseudoConstructor() {
  // The null result means that this base cannot be created through its class; only derived classes
  // are instantiated.
  return OdRxObjectPtr();
}

// --- implementation base ---

bool OdDbBlockElementImpl::canConnect(const OdDbEvalExpr* /*self*/, const OdString& /*name*/,
                                      OdDbEvalNodeId /*nodeId*/,
                                      const OdString& /*otherName*/) const {
  return false;
}

bool OdDbBlockElementImpl::connect(const OdString& /*name*/, OdDbEvalNodeId /*nodeId*/,
                                   const OdString& /*otherName*/) {
  return false;
}

bool OdDbBlockElementImpl::disconnect(const OdString& /*name*/, OdDbEvalNodeId /*nodeId*/,
                                      const OdString& /*otherName*/) {
  return false;
}

bool OdDbBlockElementImpl::hasConnection(const OdString& /*name*/) const {
  return false;
}

// The array stays untouched, so after false a caller must not take its contents for an answer.
bool OdDbBlockElementImpl::connectedNames(const OdString& /*name*/, OdDbEvalNodeId /*nodeId*/,
                                          OdArray<OdString>& /*names*/) const {
  return false;
}

bool OdDbBlockElementImpl::connectedNodes(const OdString& /*name*/,
                                          OdDbEvalNodeIdArray& /*nodeIds*/) const {
  return false;
}

void OdDbBlockElementImpl::connectionNames(OdArray<OdString>& /*names*/) const {}

// The type is not assigned here; it means something only after a true result.
bool OdDbBlockElementImpl::connectionType(const OdString& /*name*/, OdInt32& /*type*/) const {
  return false;
}

OdResBufPtr OdDbBlockElementImpl::connectionValue(const OdString& /*name*/) const {
  return OdResBufPtr();
}

void OdDbBlockElementImpl::appendGripPoints(OdGePoint3dArray& /*points*/) const {}

void OdDbBlockElementImpl::moveGripPoints(OdDbBlockElement* /*element*/,
                                          const OdGeIntArray& /*indices*/,
                                          const OdGeVector3d& /*offset*/) {}

OdInt32 OdDbBlockElementImpl::reservedQuery() const {
  return 0;
}

bool OdDbBlockElementImpl::keepsPropertyHistory() const {
  return false;
}

bool OdDbBlockElementImpl::hasInstanceState() const {
  return false;
}

bool OdDbBlockElementImpl::loadInstanceState(OdDbBlockElement* element, OdResBufPtr& chain) {
  // Rejected first because the header checks below dereference the first entry.
  if (chain.isNull())
    return false;
  OdInt32 forward = 0;
  OdInt32 backward = 0;
  // The name is hashed in both directions so that the order of its characters counts. For a class
  // called "AB" (65, 66) the forward value is 65 * 1.643 + 66, truncated to 172, and the backward
  // one 66 * 1.643 + 65, truncated to 173.
  oddbBlockInstanceStateHash(registeredName(element), forward, backward);
  const OdResBufPtr second = chain->next();
  // The null test on the second entry comes before its group code is read. On a mismatch the
  // caller's chain has not moved yet, so it still points at the first entry.
  if (chain->groupCode() != 1071 || chain->getInt32() != forward || second.isNull() ||
      second->groupCode() != 1071 || second->getInt32() != backward)
    return false;
  // The version entries that follow are not checked: other writers store other words there.
  OdResBufPtr position = second->next();
  // The loop ends early on a short chain. With exactly four entries the position becomes null and
  // the answer is false; with a fifth, the chain ends up on it and the answer is true.
  for (int skipped = 0; skipped < 2 && !position.isNull(); ++skipped)
    position = position->next();
  // The chain moves even when the answer turns out to be false because nothing follows the header.
  chain = position;
  return !chain.isNull();
}

// Builds the four entries that loadInstanceState steps over. Derived versions call this first and
// append their values, so the entry count here and the skipping there must change together.
OdResBufPtr OdDbBlockElementImpl::saveInstanceState(const OdDbBlockElement* element) const {
  OdInt32 forward = 0;
  OdInt32 backward = 0;
  oddbBlockInstanceStateHash(registeredName(element), forward, backward);
  OdResBufPtr chain;
  appendToChain(chain, OdResBuf::newRbInt32(1071, forward));
  appendToChain(chain, OdResBuf::newRbInt32(1071, backward));
  // These two are literals and not m_versionWord and m_maintenanceWord, which may hold whatever
  // was read from a drawing.
  appendToChain(chain, OdResBuf::newRbInt16(70, 31));
  appendToChain(chain, OdResBuf::newRbInt16(70, 1));
  return chain;
}

void OdDbBlockElementImpl::updateGrips(OdDbBlockElement* /*element*/) {}

bool OdDbBlockElementImpl::evaluate(OdDbBlockElement* /*element*/,
                                    const OdDbEvalContext* /*context*/) {
  // Success, so an element without an evaluation of its own does not report a failure.
  return true;
}

OdResult OdDbBlockElementImpl::transformBy(OdDbBlockElement* /*element*/,
                                           const OdGeMatrix3d& /*xform*/) {
  return eOk;
}

OdRxObject* OdDbBlockElementImpl::evaluationData(const OdDbEvalContext* context) {
  if (!context)
    return nullptr;
  // The pair goes in with the name and a null object, and the lookup fills in the object when it
  // finds the name.
  OdDbEvalContextPair pair(OdString(OdDbBlockElement::kEvaluationDataName), nullptr);
  return context->lookUpEntry(pair) ? pair.object() : nullptr;
}

OdDbEvalExprPtr OdDbBlockElementImpl::openGraphNode(const OdDbEvalExpr* element,
                                                    OdDbEvalNodeId nodeId, OdDb::OpenMode mode) {
  // The element must not be null. One that belongs to no graph gives a null node, which callers
  // have to test before use.
  const OdDbEvalGraphPtr graph = element->owningGraph();
  return graph.isNull() ? OdDbEvalExprPtr() : graph->openNode(nodeId, mode);
}

OdResBufPtr OdDbBlockElementImpl::pointValue(const OdString& name, const OdGePoint3d& current,
                                             const OdGePoint3d& updated, const OdChar* deltaX,
                                             const OdChar* deltaY) {
  // With current (1, 2) and updated (4, 2), "X" gives 1, "UpdatedX" gives 4 and the name passed as
  // deltaX gives 3. The fixed names are tested first, so a delta name equal to one of them would
  // never be reached.
  double value = 0.0;
  if (name == u"X")
    value = current.x;
  else if (name == u"Y")
    value = current.y;
  else if (name == u"UpdatedX")
    value = updated.x;
  else if (name == u"UpdatedY")
    value = updated.y;
  else if (name == deltaX)
    value = updated.x - current.x;
  else if (name == deltaY)
    value = updated.y - current.y;
  else
    return OdResBufPtr();
  return OdResBuf::newRbDouble(40, value);
}

void OdDbBlockElementImpl::appendToChain(OdResBufPtr& chain, OdResBuf* item) {
  // The caller's pointer changes only when the chain was empty; otherwise it keeps pointing at the
  // head and the item is linked behind the last entry, found by walking the chain.
  if (chain.isNull())
    chain = item;
  else
    OdResBuf::lastInChain(chain)->setNext(item);
}

bool OdDbBlockElementImpl::isTextValue(const OdResBuf* value) {
  if (!value)
    return false;
  // The group code alone decides the kind; the stored value is not looked at.
  const OdDxfValueKind kind = oddbDxfCodeValueType(value->groupCode());
  return kind == OdDxfValueKind::Text || kind == OdDxfValueKind::SymbolName ||
         kind == OdDxfValueKind::LayerName;
}

bool OdDbBlockElementImpl::isRealValue(const OdResBuf* value) {
  if (!value)
    return false;
  // Integer kinds do not count as real, so a caller that also accepts integers must test for them
  // itself.
  const OdDxfValueKind kind = oddbDxfCodeValueType(value->groupCode());
  return kind == OdDxfValueKind::Real || kind == OdDxfValueKind::Angle;
}

// --- element ---

void OdDbBlockElement::connectionNames(OdArray<OdString>& names) const {
  requireOpenForRead();
  elementImpl(this)->connectionNames(names);
}

bool OdDbBlockElement::hasConnection(const OdString& name) const {
  requireOpenForRead();
  return elementImpl(this)->hasConnection(name);
}

bool OdDbBlockElement::connectionType(const OdString& name, OdInt32& type) const {
  requireOpenForRead();
  return elementImpl(this)->connectionType(name, type);
}

OdResBufPtr OdDbBlockElement::connectionValue(const OdString& name) const {
  requireOpenForRead();
  return elementImpl(this)->connectionValue(name);
}

bool OdDbBlockElement::connect(const OdString& name, OdDbEvalNodeId nodeId,
                               const OdString& otherName) {
  requireOpenForWrite();
  return elementImpl(this)->connect(name, nodeId, otherName);
}

bool OdDbBlockElement::disconnect(const OdString& name, OdDbEvalNodeId nodeId,
                                  const OdString& otherName) {
  requireOpenForWrite();
  return elementImpl(this)->disconnect(name, nodeId, otherName);
}

bool OdDbBlockElement::canConnect(const OdString& name, OdDbEvalNodeId nodeId,
                                  const OdString& otherName) const {
  requireOpenForRead();
  return elementImpl(this)->canConnect(this, name, nodeId, otherName);
}

bool OdDbBlockElement::connectedNodes(const OdString& name, OdDbEvalNodeIdArray& nodeIds) const {
  requireOpenForRead();
  return elementImpl(this)->connectedNodes(name, nodeIds);
}

bool OdDbBlockElement::connectedNames(const OdString& name, OdDbEvalNodeId nodeId,
                                      OdArray<OdString>& names) const {
  requireOpenForRead();
  return elementImpl(this)->connectedNames(name, nodeId, names);
}

bool OdDbBlockElement::evaluate(const OdDbEvalContext* context) {
  requireOpenForWrite();
  return elementImpl(this)->evaluate(this, context);
}

OdString OdDbBlockElement::name() const {
  requireOpenForRead();
  return elementImpl(this)->m_name;
}

void OdDbBlockElement::setName(const OdString& name) {
  requireOpenForWrite();
  elementImpl(this)->m_name = name;
}

OdInt32 OdDbBlockElement::elementMaskA() const {
  return 0x7E;
}

OdInt32 OdDbBlockElement::elementMaskB() const {
  return 0x7FFE;
}

void OdDbBlockElement::appendGripPoints(OdGePoint3dArray& points) const {
  elementImpl(this)->appendGripPoints(points);
}

void OdDbBlockElement::moveGripPoints(const OdGeIntArray& indices, const OdGeVector3d& offset) {
  requireOpenForWrite();
  elementImpl(this)->moveGripPoints(this, indices, offset);
}

OdInt32 OdDbBlockElement::reservedQuery() const {
  return elementImpl(this)->reservedQuery();
}

bool OdDbBlockElement::keepsPropertyHistory() const {
  return elementImpl(this)->keepsPropertyHistory();
}

bool OdDbBlockElement::hasInstanceState() const {
  requireOpenForRead();
  return elementImpl(this)->hasInstanceState();
}

bool OdDbBlockElement::loadInstanceState(OdResBufPtr& chain) {
  requireOpenForWrite();
  return elementImpl(this)->loadInstanceState(this, chain);
}

OdResBufPtr OdDbBlockElement::saveInstanceState() const {
  requireOpenForRead();
  return elementImpl(this)->saveInstanceState(this);
}

void OdDbBlockElement::updateGrips() {
  elementImpl(this)->updateGrips(this);
}

bool OdDbBlockElement::isEnabled() const {
  return elementImpl(this)->m_enabled;
}

void OdDbBlockElement::setEnabled(bool enabled) {
  // Has no write gate, unlike setName: the switch is left out of both filing formats, so flipping
  // it changes nothing that is saved.
  elementImpl(this)->m_enabled = enabled;
}

OdResult OdDbBlockElement::transformBy(const OdGeMatrix3d& xform) {
  requireOpenForWrite();
  return elementImpl(this)->transformBy(this, xform);
}

// --- filing ---

OdResult OdDbBlockElement::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbEvalConnectable::readDwgFields(filer);
  // A failure of the parent stops here, before the filer's position is used for the element's own
  // fields.
  if (result != eOk)
    return result;
  OdDbBlockElementImpl* impl = elementImpl(this);
  // DWG data carries no group codes, so these four reads must keep the order and widths used in
  // writeDwgFields.
  impl->m_name = filer->readString();
  impl->m_versionWord = filer->readInt32();
  impl->m_maintenanceWord = filer->readInt32();
  impl->m_tagValue = filer->readInt32();
  return eOk;
}

void OdDbBlockElement::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbEvalConnectable::writeDwgFields(filer);
  const OdDbBlockElementImpl* impl = elementImpl(this);
  filer->writeString(impl->m_name);
  // The words follow the target release and not the ones read earlier: an element loaded with 25
  // and 104 is written with 27 and 1 to a later release.
  const bool newWords = writesNewWords(filer);
  filer->writeInt32(newWords ? 27 : 25);
  filer->writeInt32(newWords ? 1 : 104);
  filer->writeInt32(impl->m_tagValue);
}

OdResult OdDbBlockElement::readDxfFields(OdDbDxfFiler* filer) {
  // The parent's fields are read while the argument is evaluated, and any result other than eOk,
  // which is zero, ends the read.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbEvalConnectable::readDxfFields(filer), filer, kElementMarker))
    return result;
  OdDbBlockElementImpl* impl = elementImpl(this);
  // Entries may come in any order, and a field whose group is absent keeps the value it had.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 300:
      impl->m_name = filer->readStringValue();
      break;
    case 98:
      impl->m_versionWord = filer->readInt32();
      break;
    case 99:
      impl->m_maintenanceWord = filer->readInt32();
      break;
    case 1071:
      impl->m_tagValue = filer->readInt32();
      break;
    // Unknown groups are passed over, so additional entries do not stop the read.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockElement::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbEvalConnectable::writeDxfFields(filer);
  const OdDbBlockElementImpl* impl = elementImpl(this);
  // Has to precede the element's groups, because the reader looks for the marker before it takes
  // any of them.
  filer->writeSubclassMarker(OdString(kElementMarker));
  filer->writeString(300, impl->m_name);
  const bool newWords = writesNewWords(filer);
  filer->writeInt32(98, newWords ? 27 : 25);
  filer->writeInt32(99, newWords ? 1 : 104);
  filer->writeInt32(1071, impl->m_tagValue);
}
