/*
 * Holds and files what one graph node carries: its node id, two words, an optional value and the
 * way back to its graph. A resident expression finds that graph through its owner id, a transient
 * one through an uncounted pointer that the graph sets and clears. Values are reduced to a small
 * set of type codes before filing; DWG then stores a payload chosen by the code, DXF the value's
 * own group. The hooks and the connection queries give neutral answers here, so a derived class
 * overrides just what it needs.
 */
#include "modules/dynblocks/graph/OdDbEvalExpr.h"

#include "modules/dynblocks/graph/OdDbEvalExprImpl.h"
#include "modules/dynblocks/graph/OdDbEvalGraph.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbProxyDataMaker.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

const OdChar kExprMarker[] = u"AcDbEvalExpr";

// The type code a value is filed under: its kind's code, or kNoValueType for a kind that has
// none (the value is then lost).
OdInt16 filedTypeOf(const OdResBuf* value) {
  // Several kinds share one code, so a DWG round trip keeps the value but not its group code: a
  // real under group 40 is filed as type 40 and comes back under group 140, and references of each
  // listed kind come back under 330.
  switch (oddbDxfCodeValueType(value->groupCode())) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
    return 1;
  case OdDxfValueKind::Boolean:
  case OdDxfValueKind::Int8:
  case OdDxfValueKind::Int16:
    return 70;
  case OdDxfValueKind::Int32:
    return 90;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    return 40;
  case OdDxfValueKind::Point:
    return 11;
  case OdDxfValueKind::HandleText:
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
    return 91;
  case OdDxfValueKind::NoValue:
  case OdDxfValueKind::Binary:
  case OdDxfValueKind::Int64:
    break;
  }
  return OdDbEvalExpr::kNoValueType;
}

// Used for type 70, which covers three kinds. The buffer is read with the getter of its own kind
// and widened to the 16 bits the payload has; the default branch then stands for Int16 alone.
OdInt16 int16Of(const OdResBuf* value) {
  switch (oddbDxfCodeValueType(value->groupCode())) {
  case OdDxfValueKind::Boolean:
    return value->getBool() ? 1 : 0;
  case OdDxfValueKind::Int8:
    return value->getInt8();
  default:
    return value->getInt16();
  }
}

// The id codes keep an id, the other reference codes its handle.
OdDbHandle handleOf(const OdResBuf* value) {
  // Both routes must end in a handle, because that is the payload of type 91 and what
  // readValueDwg() takes back.
  const int code = value->groupCode();
  if (code == -1 || code == -2 || code == 5006)
    return value->storedObjectId().getHandle();
  return value->getHandle();
}

void writeValueDwg(OdDbDwgFiler* filer, const OdResBuf* value) {
  // A null value and a value of a kind without a code are filed alike: the type code -9999 and no
  // payload. The reader consumes nothing after that code, so both come back as a null buffer.
  const OdInt16 type = value ? filedTypeOf(value) : OdDbEvalExpr::kNoValueType;
  filer->writeInt16(type);
  switch (type) {
  case 1:
    filer->writeString(value->getString());
    break;
  case 70:
    filer->writeInt16(int16Of(value));
    break;
  case 90:
    filer->writeInt32(value->getInt32());
    break;
  case 40:
    filer->writeDouble(value->getDouble());
    break;
  case 11:
    filer->writePoint3d(value->getPoint3d());
    break;
  case 91:
    filer->writeDbHandle(handleOf(value));
    break;
  default:
    break;
  }
}

OdResBufPtr readValueDwg(OdDbDwgFiler* filer) {
  // The type code alone decides how much is read next. Each payload here must match the one
  // written for the same code, or the node id filed after the value would be read from the wrong
  // place.
  const OdInt16 type = filer->readInt16();
  switch (type) {
  case OdDbEvalExpr::kNoValueType:
    return OdResBufPtr();
  case 1:
    return OdResBuf::newRbFromOdString(300, filer->readString());
  // The writer above files points under 11 with three coordinates; type 10 carries a
  // two-dimensional point and is read as such.
  case 10:
    return OdResBuf::newRbPoint2d(10, filer->readPoint2d());
  case 11:
    return OdResBuf::newRbPoint(11, filer->readPoint3d());
  case 40:
    return OdResBuf::newRbDouble(140, filer->readDouble());
  case 70:
    return OdResBuf::newRbInt16(70, filer->readInt16());
  case 90:
    return OdResBuf::newRbInt32(90, filer->readInt32());
  case 91: {
    // Group 91 holds 32-bit integers: the handle is kept under a reference code.
    OdResBufPtr value = OdResBuf::newRb(330);
    value->setHandle(filer->readDbHandle());
    return value;
  }
  default:
    return OdResBuf::newRb(type);
  }
}

bool savesRoundTrip(const OdDbDatabase* database) {
  // Without a database or its services the setting counts as on, so the expression is turned into
  // a proxy and not erased.
  const OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  return !services || services->getSAVEROUNDTRIP();
}

} // namespace

OD_DB_DEFINE_CLASS(OdDbEvalExpr, OdDbObject)

OdRxObjectPtr OdDbEvalExpr::pseudoConstructor() {
  // Asking this class for a new instance gives null.
  return OdRxObjectPtr();
}

OD_DB_DEFINE_CLASS(OdDbEvalConnectable, OdDbEvalExpr)

// --- implementation ---

void OdDbEvalExprImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  // This test has to come first: a release up to kAC1009 also passes the next test, where the
  // expression could become a proxy when it should be erased.
  if (version <= OdDb::kAC1009) {
    object->erase(true);
    return;
  }
  if (version <= OdDb::kAC1014) {
    if (savesRoundTrip(database()))
      oddbReplaceByProxyForSave(object, format, version);
    else
      object->erase(true);
  }
}

// Takes the base's result as an argument so that a caller can read the base's fields and test the
// marker in one expression. The base must have been read by then, as the marker follows its
// fields. The graph's DXF reader uses it too.
OdResult OdDbEvalExprImpl::readSubclassStart(OdResult baseResult, OdDbDxfFiler* filer,
                                             const OdChar* marker) {
  if (baseResult != eOk)
    return baseResult;
  return filer->atSubclassData(OdString(marker)) ? eOk : eBadDxfSequence;
}

// --- hooks ---

void OdDbEvalExpr::onAddedToGraph(OdDbEvalGraph* /*graph*/) {}

void OdDbEvalExpr::onRemovedFromGraph(OdDbEvalGraph* /*graph*/) {
  // The pointer is not counted, so left in place it would lead owningGraph() to a graph that no
  // longer lists this node and may be gone. An override has to call this base to keep the reset.
  OdDbEvalExprImpl::getImpl(this)->m_pOwnerGraph = nullptr;
}

void OdDbEvalExpr::onNeighbourRemoved(OdDbEvalNodeId /*removedId*/) {}

void OdDbEvalExpr::onEdgeRemoved(OdDbEvalNodeId /*otherId*/) {}

void OdDbEvalExpr::onEdgeAdded(OdDbEvalNodeId /*fromId*/, OdDbEvalNodeId /*toId*/,
                               bool /*bidirectional*/) {}

void OdDbEvalExpr::spareHookA(OdRxObject* /*argument*/) {}

void OdDbEvalExpr::setOwnerGraph(OdDbEvalGraph* graph) {
  // insertNode() calls this for a graph that is not resident, before the node is in the graph's
  // array.
  OdDbEvalExprImpl::getImpl(this)->m_pOwnerGraph = graph;
}

void OdDbEvalExpr::onCopiedIntoGraph(OdDbEvalGraph* graph) {
  // Called on a fresh clone by the graph's copyFromObject(), so that the clone leads to the copy
  // and not to the source graph.
  OdDbEvalExprImpl::getImpl(this)->m_pOwnerGraph = graph;
}

bool OdDbEvalExpr::canActivate() const {
  return true;
}

void OdDbEvalExpr::spareHookB(OdRxObject* /*argument*/) {}

void OdDbEvalExpr::onEvaluationStart(bool /*active*/) {}

void OdDbEvalExpr::onEvaluationEnd(bool /*active*/) {}

void OdDbEvalExpr::onEvaluationAbort(bool /*active*/) {}

bool OdDbEvalExpr::evaluate(const OdDbEvalContext* /*context*/) {
  return true;
}

bool OdDbEvalExpr::isSameClassAs(const OdDbObject* other) const {
  requireOpenForRead();
  // Compares the exact runtime classes: an object of a derived class does not match, and null
  // gives false.
  return other && other->getRxClass() == getRxClass();
}

OdResult OdDbEvalExpr::addToDatabase(OdDbDatabase* database) {
  OdDbEvalExprImpl* impl = OdDbEvalExprImpl::getImpl(this);
  // Residency is tested before the database argument, so a resident expression answers
  // eAlreadyInDatabase even when the database is null.
  if (impl->isResident())
    return eAlreadyInDatabase;
  if (!database)
    return eNoDatabase;
  database->addObject(this);
  // From here on owningGraph() goes by the owner id and ignores this pointer. The graph's own
  // addToDatabase() sets that owner id right after this call.
  impl->m_pOwnerGraph = nullptr;
  return eOk;
}

// --- node, graph and value ---

OdDbEvalNodeId OdDbEvalExpr::nodeId() const {
  requireOpenForRead();
  return OdDbEvalExprImpl::getImpl(this)->m_nodeId;
}

// Has no write gate of its own, unlike setValue().
void OdDbEvalExpr::setNodeId(OdDbEvalNodeId nodeId) {
  OdDbEvalExprImpl::getImpl(this)->m_nodeId = nodeId;
}

OdDbEvalGraphPtr OdDbEvalExprImpl::owningGraph() const {
  // While the expression is not resident it has no usable owner id, so the graph's uncounted
  // pointer is the way back; it is null outside a graph, which gives a null result.
  if (!isResident())
    return OdDbEvalGraphPtr(m_pOwnerGraph);
  const OdDbObjectId graphId = ownerId();
  if (graphId.isNull())
    return OdDbEvalGraphPtr();
  // Two failures throw here where a missing owner gives null: an owner that cannot be opened, and
  // an owner that is no graph.
  return OdDbEvalGraph::castChecked(graphId.openObjectOrThrow(OdDb::kForRead).get());
}

OdDbEvalExprPtr OdDbEvalExprImpl::openGraphNode(OdDbEvalNodeId nodeId, OdDb::OpenMode mode) const {
  const OdDbEvalGraphPtr graph = owningGraph();
  return graph.isNull() ? OdDbEvalExprPtr() : graph->openNode(nodeId, mode);
}

OdDbEvalGraphPtr OdDbEvalExpr::owningGraph() const {
  return OdDbEvalExprImpl::getImpl(this)->owningGraph();
}

OdResBufPtr OdDbEvalExpr::value() const {
  requireOpenForRead();
  // Hands out the stored buffer, not a copy. Change a value by passing a new one to setValue(),
  // which has the write gate.
  return OdDbEvalExprImpl::getImpl(this)->m_pValue;
}

void OdDbEvalExpr::setValue(const OdResBuf* value) {
  requireOpenForWrite();
  OdResBufPtr copy;
  if (value) {
    copy = OdResBuf::newRb(value->groupCode());
    copy->copyFrom(value);
    // Cuts the copy off from the following buffers, whatever copyFrom() did with them, because
    // exactly one buffer is filed as the value.
    copy->setNext(nullptr);
  }
  OdDbEvalExprImpl::getImpl(this)->m_pValue = copy;
}

// --- filing ---

OdResult OdDbEvalExpr::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  // The order is the one writeDwgFields() uses. The value sits before the node id and its length
  // depends on its type, so the two functions must change together.
  OdDbEvalExprImpl* impl = OdDbEvalExprImpl::getImpl(this);
  impl->m_reservedId = filer->readInt32();
  impl->m_versionCode = filer->readInt32();
  impl->m_maintenanceCode = filer->readInt32();
  impl->m_pValue = readValueDwg(filer);
  impl->m_nodeId = filer->readUInt32();
  return eOk;
}

void OdDbEvalExpr::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbEvalExprImpl* impl = OdDbEvalExprImpl::getImpl(this);
  filer->writeInt32(impl->m_reservedId);
  filer->writeInt32(impl->m_versionCode);
  filer->writeInt32(impl->m_maintenanceCode);
  writeValueDwg(filer, impl->m_pValue.get());
  filer->writeUInt32(impl->m_nodeId);
}

OdResult OdDbEvalExpr::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result =
          OdDbEvalExprImpl::readSubclassStart(OdDbObject::readDxfFields(filer), filer, kExprMarker))
    return result;
  OdDbEvalExprImpl* impl = OdDbEvalExprImpl::getImpl(this);
  while (!filer->atSubclassDataEnd()) {
    int code = filer->nextItem();
    // The writer puts an empty string under group 1 in front of the type code. Its text is
    // skipped, but 70 must come next.
    if (code == 1) {
      code = filer->nextItem();
      if (code != 70)
        return eBadDxfSequence;
    }
    switch (code) {
    case 90:
      impl->m_nodeId = filer->readUInt32();
      break;
    case 98:
      impl->m_versionCode = filer->readInt32();
      break;
    case 99:
      impl->m_maintenanceCode = filer->readInt32();
      break;
    case 70:
      // The value is the group that follows its type code.
      if (filer->readInt16() == kNoValueType || filer->atSubclassDataEnd()) {
        impl->m_pValue.release();
      } else {
        impl->m_pValue = filer->readResBuf();
        // The value stands alone, as setValue() also ensures.
        if (!impl->m_pValue.isNull())
          impl->m_pValue->setNext(nullptr);
      }
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbEvalExpr::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbEvalExprImpl* impl = OdDbEvalExprImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kExprMarker));
  filer->writeUInt32(90, impl->m_nodeId);
  filer->writeInt32(98, impl->m_versionCode);
  filer->writeInt32(99, impl->m_maintenanceCode);
  const OdResBuf* value = impl->m_pValue.get();
  // A null value ends the data after group 99. A value whose kind has no type code still writes 1
  // and 70 with -9999, but no group of its own.
  if (!value)
    return;
  const OdInt16 type = filedTypeOf(value);
  filer->writeString(1, OdString());
  filer->writeInt16(70, type);
  if (type != kNoValueType)
    filer->writeResBuf(*value);
}

// --- connectable ---

void OdDbEvalConnectable::connectionNames(OdArray<OdString>& /*names*/) const {}

// In this base no name is a connection. The queries and changes below answer false or null to
// match, and leave their output arguments as they were, so a caller must test the result before
// using them.
bool OdDbEvalConnectable::hasConnection(const OdString& /*name*/) const {
  return false;
}

bool OdDbEvalConnectable::connectionType(const OdString& /*name*/, OdInt32& /*type*/) const {
  return false;
}

OdResBufPtr OdDbEvalConnectable::connectionValue(const OdString& /*name*/) const {
  return OdResBufPtr();
}

bool OdDbEvalConnectable::assignConnectionValue(const OdString& /*name*/,
                                                const OdResBuf* /*value*/) {
  return false;
}

bool OdDbEvalConnectable::connect(const OdString& /*name*/, OdDbEvalNodeId /*nodeId*/,
                                  const OdString& /*otherName*/) {
  return false;
}

bool OdDbEvalConnectable::disconnect(const OdString& /*name*/, OdDbEvalNodeId /*nodeId*/,
                                     const OdString& /*otherName*/) {
  return false;
}

bool OdDbEvalConnectable::canConnect(const OdString& /*name*/, OdDbEvalNodeId /*nodeId*/,
                                     const OdString& /*otherName*/) const {
  return false;
}

bool OdDbEvalConnectable::connectedNodes(const OdString& /*name*/,
                                         OdDbEvalNodeIdArray& /*nodeIds*/) const {
  return false;
}

bool OdDbEvalConnectable::connectedNames(const OdString& /*name*/, OdDbEvalNodeId /*nodeId*/,
                                         OdArray<OdString>& /*names*/) const {
  return false;
}
