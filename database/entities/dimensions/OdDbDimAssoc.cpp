/*
 * Files and audits the link between a dimension and the points it was attached to, held as four
 * slots of object-snap references. Each reference may lead to a further one through lastPointRef,
 * so a slot is the head of a chain, filed from the head onwards. A bit mask written before the
 * references tells the readers which slots are filled, and both DWG and DXF reading depend on it
 * to place them. DWG reading walks a chain in a loop, while DXF reading is a small state machine
 * over group codes that remembers the current reference. Saving to older releases and fixing in an
 * audit can erase the whole object.
 */
#include "database/entities/dimensions/OdDbDimAssoc.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

const OdChar kOsnapClassName[] = u"AcDbOsnapPointRef";
const OdChar kAssocMarker[] = u"AcDbDimAssoc";

class OdDbDimAssocImpl : public OdDbObjectImpl {
public:
  // Up to release 12, and up to 2000 without SAVEROUNDTRIP, the association is dropped.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override {
    // An erased object returns at once, without the base class's conversion.
    if (version <= OdDb::kAC1009) {
      object->erase();
      return;
    }
    if (version <= OdDb::kAC1015) {
      const OdDbDatabase* db = database();
      const OdDbHostAppServices* services = db ? db->appServices() : nullptr;
      // Without a database or host services the setting cannot be asked for, and the association
      // is kept.
      if (services && !services->getSAVEROUNDTRIP()) {
        object->erase();
        return;
      }
    }
    OdDbObjectImpl::decomposeForSave(object, format, version);
  }

  OdDbObjectId m_dimensionId;
  OdUInt8 m_value71 = 1;
  bool m_flag70 = false;
  // The index of a slot is also its bit number in the filed mask, so moving a reference to another
  // slot changes the mask.
  OdDbOsnapPointRefPtr m_refs[4];
};

// The cast is unchecked: the object must be a dimension association backed by this implementation
// class.
OdDbDimAssocImpl* assocImpl(const OdDbObject* object) {
  return static_cast<OdDbDimAssocImpl*>(OdDbObjectImpl::getImpl(object));
}

// Reading and writing both ask this function, because DWG data does not say whether an
// intersection object follows. An answer that differed between them would shift every later field.
bool hasIntersection(OdInt32 osnapType) {
  return osnapType == 6 || osnapType == 11;
}

// An object without ids is just the count 0. Otherwise the ids are followed by the type, the
// marker and the counted handles, each handle as hexadecimal text, so 47 is written as 2F.
void writeObjectDwg(OdDbDwgFiler* filer, const OdDbPointRefObject& part) {
  filer->writeInt32(OdInt32(part.ids.length()));
  if (part.ids.isEmpty())
    return;
  for (const OdDbObjectId& id : part.ids)
    filer->writeSoftPointerId(id);
  filer->writeInt32(part.subentType);
  filer->writeInt32(part.gsMarker);
  filer->writeInt32(OdInt32(part.xrefHandles.length()));
  for (const OdUInt64 handle : part.xrefHandles)
    filer->writeString(OdDbHandle(handle).toHexString());
}

void readObjectDwg(OdDbDwgFiler* filer, OdDbPointRefObject& part) {
  // The part is reset first, so an empty record leaves no ids, marker or handles from an earlier
  // read.
  part = OdDbPointRefObject();
  const OdUInt32 ids =
      filer->checkedCount(filer->readInt32(), 1, OdDbDwgFiler::RecordPart::kReferences);
  if (ids == 0)
    return;
  for (OdUInt32 i = 0; i < ids; ++i)
    part.ids.append(filer->readSoftPointerId());
  part.subentType = filer->readInt32();
  part.gsMarker = filer->readInt32();
  const OdUInt32 handles =
      filer->checkedCount(filer->readInt32(), 2, OdDbDwgFiler::RecordPart::kStrings);
  for (OdUInt32 i = 0; i < handles; ++i)
    part.xrefHandles.append(OdDbHandle::parseHex(filer->readString().wideChars()));
}

// The offset selects the group codes: 0 gives 331, 73, 91 and 301 for the main object, 1 gives
// 332, 74, 92 and 302 for the intersection object. The cases in readDxfFields must match these
// sums.
void writeObjectDxf(OdDbDxfFiler* filer, const OdDbPointRefObject& part, int offset) {
  if (part.ids.isEmpty())
    return;
  for (const OdDbObjectId& id : part.ids)
    filer->writeObjectId(331 + offset, id);
  filer->writeInt16(73 + offset, OdInt16(part.subentType));
  filer->writeInt32(91 + offset, part.gsMarker);
  for (const OdUInt64 handle : part.xrefHandles)
    filer->writeString(301 + offset, OdDbHandle(handle).toHexString());
}

// The longest chain of last references a file may hold.
constexpr int kMaxPointRefChain = 64;

OdDbOsnapPointRefPtr newOsnapPointRef() {
  return OdDbOsnapPointRef::cast(OdDbOsnapPointRef::pseudoConstructor());
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbPointRef, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdDbOsnapPointRef, OdDbPointRef, &OdDbOsnapPointRef::pseudoConstructor)

OD_RX_DEFINE_CLASS(OdDbDimAssoc, OdDbObject, &OdDbDimAssoc::pseudoConstructor, .dwgVersion = 19,
                   .maintVersion = 0, .proxyFlags = 0, .dxfName = u"DIMASSOC",
                   .appName = u"\"AcDbDimAssoc|Product Desc:     AcDim ARX App For "
                              u"Dimension|Company:          Autodesk, Inc.|WEB Address:      "
                              u"www.autodesk.com\"",
                   .customFlags = 0x80, .className = u"AcDbDimAssoc")
void OdDbDimAssoc::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}
OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDimAssoc, OdDbDimAssocImpl)

// --- Point references --------------------------------------------------------------------------

OdRxObjectPtr OdDbOsnapPointRef::pseudoConstructor() {
  return OdRxObjectImpl<OdDbOsnapPointRef>::createObject();
}

OdResult OdDbOsnapPointRef::dwgOutFields(OdDbDwgFiler* filer) const {
  filer->writeString(OdString(kOsnapClassName));
  filer->writeUInt8(OdUInt8(osnapType));
  writeObjectDwg(filer, mainObject);
  filer->writeDouble(geomParameter);
  filer->writePoint3d(point);
  if (hasIntersection(osnapType))
    writeObjectDwg(filer, intersectionObject);
  // The flag tells the reader whether another complete reference follows, class name included. The
  // rest of the chain writes itself by the same method, so it lies in the file head first.
  filer->writeBool(!lastPointRef.isNull());
  if (!lastPointRef.isNull())
    return lastPointRef->dwgOutFields(filer);
  return eOk;
}

// The chain of last references is read in a loop and bounded, so a damaged record cannot run deep.
OdResult OdDbOsnapPointRef::dwgInFields(OdDbDwgFiler* filer) {
  OdDbOsnapPointRef* current = this;
  for (int depth = 1;; ++depth) {
    // The class name is read only to get past it; the DXF reader is the one that compares it.
    filer->readString();
    current->osnapType = filer->readUInt8();
    readObjectDwg(filer, current->mainObject);
    current->geomParameter = filer->readDouble();
    current->point = filer->readPoint3d();
    // The snap type has to be known by now, since it alone decides whether a second object is
    // present.
    if (hasIntersection(current->osnapType))
      readObjectDwg(filer, current->intersectionObject);
    // An old chain is let go before the flag is read, so a reference reused for reading does not
    // keep it when the new data ends here.
    current->lastPointRef.release();
    if (!filer->readBool())
      return eOk;
    // The first reference counts as depth 1, so a chain of 64 is accepted and a flag announcing a
    // 65th fails. What was read up to then stays attached.
    if (depth == kMaxPointRefChain)
      return eInvalidInput;
    current->lastPointRef = newOsnapPointRef();
    current = current->lastPointRef.get();
  }
}

OdResult OdDbOsnapPointRef::dxfOutFields(OdDbDxfFiler* filer) const {
  filer->writeString(1, OdString(kOsnapClassName));
  filer->writeInt16(72, OdInt16(osnapType));
  writeObjectDxf(filer, mainObject, 0);
  filer->writeDouble(40, geomParameter);
  filer->writePoint3d(10, point);
  if (hasIntersection(osnapType))
    writeObjectDxf(filer, intersectionObject, 1);
  // A 1 here makes the DXF reader create the next reference in the chain, and the class name in
  // group 1 that follows makes it the current one.
  filer->writeInt16(75, lastPointRef.isNull() ? 0 : 1);
  if (!lastPointRef.isNull())
    return lastPointRef->dxfOutFields(filer);
  return eOk;
}

// --- The association ---------------------------------------------------------------------------

OdDbObjectId OdDbDimAssoc::dimensionId() const {
  requireOpenForRead();
  return assocImpl(this)->m_dimensionId;
}

void OdDbDimAssoc::setDimensionId(const OdDbObjectId& id) {
  requireOpenForWrite();
  assocImpl(this)->m_dimensionId = id;
}

OdDbOsnapPointRefPtr OdDbDimAssoc::pointRef(int slot) const {
  requireOpenForRead();
  if (slot < 0 || slot > 3)
    throw OdError_InvalidIndex();
  return assocImpl(this)->m_refs[slot];
}

// A null reference empties the slot, and with that its bit disappears from the filed mask.
void OdDbDimAssoc::setPointRef(int slot, OdDbOsnapPointRef* reference) {
  requireOpenForWrite();
  if (slot < 0 || slot > 3)
    throw OdError_InvalidIndex();
  assocImpl(this)->m_refs[slot] = reference;
}

namespace {

// The mask is worked out from the slots at each write, so it cannot disagree with them. References
// in slots 0 and 2 give 1 + 4 = 5.
OdInt32 slotFlags(const OdDbDimAssocImpl* impl) {
  OdInt32 flags = 0;
  for (int slot = 0; slot < 4; ++slot)
    if (!impl->m_refs[slot].isNull())
      flags |= 1 << slot;
  return flags;
}

} // namespace

OdResult OdDbDimAssoc::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbDimAssocImpl* impl = assocImpl(this);
  const OdInt32 flags = filer->readInt32();
  impl->m_flag70 = filer->readBool();
  impl->m_value71 = filer->readUInt8();
  impl->m_dimensionId = filer->readSoftPointerId();
  // With a mask of 5, slot 0 is read, slot 1 emptied, slot 2 read from where slot 0 ended, and
  // slot 3 emptied. If a read fails, the slots after it are not reached and keep what they held.
  for (int slot = 0; slot < 4; ++slot) {
    impl->m_refs[slot].release();
    if (!(flags & (1 << slot)))
      continue;
    impl->m_refs[slot] = newOsnapPointRef();
    const OdResult read = impl->m_refs[slot]->dwgInFields(filer);
    if (read != eOk)
      return read;
  }
  return eOk;
}

void OdDbDimAssoc::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbDimAssocImpl* impl = assocImpl(this);
  filer->writeInt32(slotFlags(impl));
  filer->writeBool(impl->m_flag70);
  filer->writeUInt8(impl->m_value71);
  filer->writeSoftPointerId(impl->m_dimensionId);
  // The references go out in ascending slot order without slot numbers, so their places come only
  // from the mask written above.
  for (const OdDbOsnapPointRefPtr& reference : impl->m_refs)
    if (!reference.isNull())
      reference->dwgOutFields(filer);
}

OdResult OdDbDimAssoc::readDxfFields(OdDbDxfFiler* filer) {
  OdDbObject::readDxfFields(filer);
  if (!filer->atSubclassData(OdString(kAssocMarker)) || filer->atSubclassDataEnd())
    return eOk;
  OdDbDimAssocImpl* impl = assocImpl(this);
  OdInt32 flags = 0;
  // Three values carry the state between groups: the last slot filled, the reference that now
  // takes the point groups, and its position in the chain.
  int lastSlot = -1;
  OdDbOsnapPointRef* current = nullptr;
  int depth = 0;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    switch (code) {
    case 1: {
      OdString name;
      filer->readString(name);
      if (name != OdString(kOsnapClassName))
        return eInvalidInput;
      // A group 75 has already created the next reference of this chain, so this class name
      // belongs to it and no new slot is used.
      if (current && !current->lastPointRef.isNull()) {
        current = current->lastPointRef.get();
        break;
      }
      depth = 1;
      // The search takes the next slot with its bit set. With a mask of 5 the first chain goes to
      // slot 0 and the second to slot 2; a third finds no bit left and fails.
      int slot = lastSlot + 1;
      while (slot < 4 && !(flags & (1 << slot)))
        ++slot;
      if (slot >= 4)
        return eInvalidInput;
      impl->m_refs[slot] = newOsnapPointRef();
      current = impl->m_refs[slot].get();
      lastSlot = slot;
      break;
    }
    case 70:
      impl->m_flag70 = filer->readInt16() != 0;
      break;
    case 71:
      impl->m_value71 = OdUInt8(filer->readInt16());
      break;
    case 90:
      flags = filer->readInt32();
      break;
    case 330:
      impl->m_dimensionId = filer->readObjectId();
      break;
    default: {
      // Groups other than those above describe a reference, so one arriving before the first class
      // name is an error. Once a reference is current, unknown codes are merely ignored.
      if (!current)
        return eInvalidInput;
      switch (code) {
      case 10:
        filer->readPoint3d(current->point);
        break;
      case 40:
        current->geomParameter = filer->readDouble();
        break;
      case 72:
        current->osnapType = filer->readInt16();
        break;
      case 73:
        current->mainObject.subentType = filer->readInt16();
        break;
      case 74:
        current->intersectionObject.subentType = filer->readInt16();
        break;
      case 91:
        current->mainObject.gsMarker = filer->readInt32();
        break;
      case 92:
        current->intersectionObject.gsMarker = filer->readInt32();
        break;
      case 331:
        current->mainObject.ids.append(filer->readObjectId());
        break;
      case 332:
        current->intersectionObject.ids.append(filer->readObjectId());
        break;
      case 301:
      case 302: {
        OdString text;
        filer->readString(text);
        OdDbPointRefObject& part = code == 301 ? current->mainObject : current->intersectionObject;
        part.xrefHandles.append(OdDbHandle::parseHex(text.wideChars()));
        break;
      }
      case 75:
        if (filer->readInt16() != 0) {
          // The depth starts at 1 for each slot, which gives the same limit as DWG reading: 64
          // references pass and a link to a 65th is refused. The new reference stays empty until
          // the next group 1 moves to it.
          if (++depth > kMaxPointRefChain)
            return eInvalidInput;
          current->lastPointRef = newOsnapPointRef();
        }
        break;
      default:
        break;
      }
      break;
    }
    }
  }
  return eOk;
}

void OdDbDimAssoc::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbDimAssocImpl* impl = assocImpl(this);
  filer->writeSubclassMarker(OdString(kAssocMarker));
  filer->writeObjectId(330, impl->m_dimensionId);
  // The mask has to precede the references, because readDxfFields picks a slot as soon as it meets
  // a class name.
  filer->writeInt32(90, slotFlags(impl));
  filer->writeInt16(70, impl->m_flag70 ? 1 : 0);
  filer->writeInt16(71, impl->m_value71);
  for (const OdDbOsnapPointRefPtr& reference : impl->m_refs)
    if (!reference.isNull())
      reference->dxfOutFields(filer);
}

void OdDbDimAssoc::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  const OdDbObjectId id = assocImpl(this)->m_dimensionId;
  // A dimension that opens ends the audit here; the point references are not examined.
  if (!id.openObjectOrNull().isNull())
    return;
  auditInfo->addErrorsFound(1);
  const OdString value =
      OdString(u"Dimension Id (") + id.getHandle().toHexString() + OdString(u")");
  auditInfo->printError(this, value, OdString(u"Invalid"), OdString(u"Removed"));
  if (auditInfo->isFixMode()) {
    // Erasing needs write access, and the audit may have been given the object open only for
    // reading. Outside fix mode the error is just counted and printed, and the association stays.
    if (!isWriteEnabled())
      upgradeToWrite();
    erase();
  }
}
