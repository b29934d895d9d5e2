/*
 * Keeps an ordered list of object ids in a database object and carries it through DWG and DXF. The
 * list lives in the implementation object, which the buffer's methods and the iterator both reach
 * through the open-for-read or open-for-write checks. An iterator holds no copy, only the buffer
 * and an index, so changes to the list show up in a walk already under way.
 */
#include "database/services/index/OdDbIdBuffer.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

class OdDbIdBufferImpl : public OdDbObjectImpl {
public:
  OdDbObjectIdArray m_ids;
  // Has no accessor; it is kept so that a DWG read followed by a write gives back the same byte.
  OdUInt8 m_leadingByte = 0;
};

OdDbIdBufferImpl* bufferImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbIdBufferImpl*>(impl);
}

class OdDbIdBufferIteratorImpl : public OdDbIdBufferIterator {
public:
  explicit OdDbIdBufferIteratorImpl(OdDbIdBuffer* buffer) : m_buffer(buffer) {}

  void moveToStart() override { m_index = 0; }
  bool isDone() override { return m_index >= ids().length(); }
  void moveToNext() override { ++m_index; }
  OdDbObjectId currentId() const override {
    const OdDbObjectIdArray& list = ids();
    if (m_index >= list.length())
      throw OdError(eInvalidIndex);
    return list[m_index];
  }
  // Uses the iterator's own index as the loop counter. A hit therefore leaves the iterator on the
  // id found, and a miss leaves the index at the length, which isDone reports as the end.
  bool seekToId(OdDbObjectId id) override {
    const OdDbObjectIdArray& list = ids();
    for (m_index = 0; m_index < list.length(); ++m_index) {
      if (list[m_index] == id)
        return true;
    }
    return false;
  }
  // The index stays put while later ids move down. With ids A, B, C and index 1, B goes and index
  // 1 names C, so a loop that removes must not also call moveToNext for that step. At the end
  // nothing is removed.
  void removeCurrentId() override {
    m_buffer->requireOpenForWrite();
    OdDbIdBufferImpl* impl = bufferImpl(OdDbObjectImpl::getImpl(m_buffer.get()));
    if (m_index < impl->m_ids.length())
      impl->m_ids.removeAt(m_index);
  }

private:
  const OdDbObjectIdArray& ids() const { return bufferImpl(m_buffer->requireOpenForRead())->m_ids; }

  // A counted pointer, so the buffer object lives at least as long as its iterator.
  OdSmartPtr<OdDbIdBuffer> m_buffer;
  OdUInt32 m_index = 0;
};

} // namespace

OD_RX_DEFINE_CLASS(OdDbIdBufferIterator, OdRxObject, nullptr)

OD_RX_DEFINE_CLASS(OdDbIdBuffer, OdDbObject, &OdDbIdBuffer::pseudoConstructor, .dwgVersion = 20,
                   .proxyFlags = 0x8000, .dxfName = u"IDBUFFER", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbIdBuffer")

void OdDbIdBuffer::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbIdBuffer, OdDbIdBufferImpl)

OdDbIdBufferIteratorPtr OdDbIdBuffer::newIterator() {
  requireOpenForRead();
  return OdDbIdBufferIteratorPtr(new OdRxObjectImpl<OdDbIdBufferIteratorImpl>(this),
                                 kOdRxObjAttach);
}

void OdDbIdBuffer::addId(const OdDbObjectId& id) {
  requireOpenForWrite();
  bufferImpl(m_pImpl)->m_ids.append(id);
}

OdDbObjectIdArray OdDbIdBuffer::ids() const {
  return bufferImpl(requireOpenForRead())->m_ids;
}

void OdDbIdBuffer::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeUInt8(bufferImpl(m_pImpl)->m_leadingByte);
  oddbWriteIdArray(filer, bufferImpl(m_pImpl)->m_ids);
}

OdResult OdDbIdBuffer::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  // The byte comes before the ids, in the same order as in writeDwgFields; both must change
  // together.
  bufferImpl(m_pImpl)->m_leadingByte = filer->readUInt8();
  oddbReadIdArray(filer, bufferImpl(m_pImpl)->m_ids);
  return eOk;
}

void OdDbIdBuffer::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbIdBuffer"));
  for (const OdDbObjectId& id : bufferImpl(m_pImpl)->m_ids)
    filer->writeObjectId(330, id);
}

OdResult OdDbIdBuffer::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Data without this subclass section is accepted and adds no ids.
  if (!filer->atSubclassData(OdString(u"AcDbIdBuffer")))
    return eOk;
  while (!filer->atSubclassDataEnd()) {
    // Items with other group codes are passed over.
    if (filer->nextItem() == 330)
      bufferImpl(m_pImpl)->m_ids.append(filer->readObjectId());
  }
  return eOk;
}
