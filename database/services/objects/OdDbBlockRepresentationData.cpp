/*
 * Keeps a version number and a block record id in drawing objects and carries them through DWG and
 * DXF. The accessors and filer methods share one implementation object, reached through dataImpl.
 * DWG fields carry no tags, so reader and writer must keep the same order, while DXF fields are
 * found by group code after a subclass marker. The derived class leaves the id out of its DXF
 * record and works it out from ownership when reading.
 */
#include "database/services/objects/OdDbBlockRepresentationData.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

class OdDbBlockRepresentationDataImpl : public OdDbObjectImpl {
public:
  OdInt16 m_version = 1;
  OdDbObjectId m_blockId;
  OdRxObjectPtr m_pAttached; // no operation sets it
};

// Adds no fields, but must stay derived from the data implementation, because dataImpl casts to
// that type for both classes.
class OdDbDynamicBlockPurgePreventerImpl : public OdDbBlockRepresentationDataImpl {};

// The cast is unchecked. It holds because both pseudo-constructor definitions below pair their
// class with this implementation type or one derived from it; a new subclass must do the same.
OdDbBlockRepresentationDataImpl* dataImpl(const OdDbObject* object) {
  return static_cast<OdDbBlockRepresentationDataImpl*>(OdDbObjectImpl::getImpl(object));
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbBlockRepresentationData, OdDbObject,
                   &OdDbBlockRepresentationData::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 58, .proxyFlags = 1153,
                   .dxfName = u"ACDB_BLOCKREPRESENTATION_DATA", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbBlockRepresentationData")

void OdDbBlockRepresentationData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbBlockRepresentationData, OdDbBlockRepresentationDataImpl)

OD_RX_DEFINE_CLASS(OdDbDynamicBlockPurgePreventer, OdDbBlockRepresentationData,
                   &OdDbDynamicBlockPurgePreventer::pseudoConstructor, .dwgVersion = 25,
                   .maintVersion = 61, .proxyFlags = 1153,
                   .dxfName = u"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
                   .appName = u"ObjectDBX Classes", .customFlags = 128,
                   .className = u"AcDbDynamicBlockPurgePreventer")

void OdDbDynamicBlockPurgePreventer::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbDynamicBlockPurgePreventer, OdDbDynamicBlockPurgePreventerImpl)

// --- representation data ---

OdInt16 OdDbBlockRepresentationData::version() const {
  requireOpenForRead();
  return dataImpl(this)->m_version;
}

OdDbObjectId OdDbBlockRepresentationData::blockId() const {
  requireOpenForRead();
  return dataImpl(this)->m_blockId;
}

void OdDbBlockRepresentationData::setBlockId(const OdDbObjectId& blockId) {
  requireOpenForWrite();
  dataImpl(this)->m_blockId = blockId;
}

OdResult OdDbBlockRepresentationData::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockRepresentationDataImpl* impl = dataImpl(this);
  // Must mirror writeDwgFields: the 16-bit version first, then the hard pointer.
  impl->m_version = filer->readInt16();
  impl->m_blockId = filer->readHardPointerId();
  return eOk;
}

void OdDbBlockRepresentationData::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbBlockRepresentationDataImpl* impl = dataImpl(this);
  filer->writeInt16(impl->m_version);
  filer->writeHardPointerId(impl->m_blockId);
}

OdResult OdDbBlockRepresentationData::readDxfFields(OdDbDxfFiler* filer) {
  OdDbObject::readDxfFields(filer);
  if (!filer->atSubclassData(classDescriptor()->name()))
    return eBadDxfSequence;
  OdDbBlockRepresentationDataImpl* impl = dataImpl(this);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 70:
      impl->m_version = filer->readInt16();
      break;
    case 340:
      impl->m_blockId = filer->readObjectId();
      break;
    // Other codes are passed over. A field whose code is absent keeps its earlier value, which in
    // a new object is version 1 or a null id.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockRepresentationData::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbBlockRepresentationDataImpl* impl = dataImpl(this);
  filer->writeSubclassMarker(classDescriptor()->name());
  filer->writeInt16(70, impl->m_version);
  filer->writeObjectId(340, impl->m_blockId);
}

// --- purge preventer ---

void OdDbDynamicBlockPurgePreventer::writeDwgFields(OdDbDwgFiler* filer) const {
  // Writing the hard pointer would show the block to the purge as referenced by this object.
  // Calling OdDbObject directly skips the base class that writes it, and the version is left out
  // as well.
  if (filer->filerType() == OdDb::kPurgeFiler) {
    OdDbObject::writeDwgFields(filer);
    return;
  }
  OdDbBlockRepresentationData::writeDwgFields(filer);
}

OdResult OdDbDynamicBlockPurgePreventer::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(classDescriptor()->name()))
    return eBadDxfSequence;
  OdDbBlockRepresentationDataImpl* impl = dataImpl(this);
  // The DXF record has no 340, so the id is found by going up two owners: from this object to its
  // dictionary, then to the block record. The owner must already be set and able to be opened, or
  // openObjectOrThrow throws out of this method.
  impl->m_blockId = ownerId().openObjectOrThrow(OdDb::kForRead)->ownerId();
  while (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() == 70)
      impl->m_version = filer->readInt16();
  }
  return eOk;
}

void OdDbDynamicBlockPurgePreventer::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(classDescriptor()->name());
  filer->writeInt16(70, dataImpl(this)->m_version);
}
