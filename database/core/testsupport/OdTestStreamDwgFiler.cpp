/*
 * Keeps object references apart from other values, so that a test can write an object and read it
 * back in the order a file allows. Each reference goes to the handle stream as nine bytes, a kind
 * byte and then a 64-bit handle, while the paged base holds the data stream. A round trip writes,
 * rewinds both streams, then reads the references in the order they were written, asking for the
 * same kind each time.
 */
#include "database/core/testsupport/OdTestStreamDwgFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

// The tags start at 1, so a zero byte matches no kind.
enum IdKind : OdUInt8 { kSoftOwner = 1, kHardOwner, kSoftPointer, kHardPointer };

} // namespace

OdSmartPtr<OdTestStreamDwgFiler> OdTestStreamDwgFiler::create(OdDb::FilerType filerType,
                                                              OdDb::DwgVersion version,
                                                              OdDbDatabase* database) {
  OdSmartPtr<OdTestStreamDwgFiler> filer =
      OdRxObjectImpl<OdTestStreamDwgFiler>::createObject(database);
  filer->m_filerType = filerType;
  filer->m_version = version;
  return filer;
}

// The base cannot reach m_handles, so both streams are reset here; rewinding only one would pair
// values with the wrong references.
void OdTestStreamDwgFiler::rewind() {
  OdDbPagedDwgFiler::rewind();
  m_handles.rewind();
}

OdDb::DwgVersion OdTestStreamDwgFiler::dwgVersion(OdDb::MaintReleaseVer* maintReleaseVer) const {
  if (maintReleaseVer)
    *maintReleaseVer = OdDb::kCurrentMaintRelease;
  return m_version;
}

void OdTestStreamDwgFiler::seek(OdInt64 offset, OdDb::FilerSeekType whence) {
  if (offset != 0 || whence != OdDb::kSeekFromStart)
    throw OdError(eNotApplicable);
  rewind();
}

OdUInt64 OdTestStreamDwgFiler::bitsLeft(RecordPart part) const {
  if (part != RecordPart::kReferences)
    return OdDbPagedDwgFiler::bitsLeft(part);
  // With two references written the stream holds 18 bytes; after one is read, 9 are left and the
  // answer is 72 bits. The comparison keeps the unsigned subtraction from wrapping.
  const OdUInt64 length = m_handles.length();
  const OdUInt64 position = m_handles.tell();
  return position < length ? (length - position) * 8 : 0;
}

void OdTestStreamDwgFiler::putId(OdUInt8 kind, const OdDbObjectId& id) {
  const OdUInt64 handle = id.isNull() ? 0 : static_cast<OdUInt64>(id.getHandle());
  m_handles.putByte(kind);
  m_handles.putBytes(&handle, sizeof handle);
}

OdDbObjectId OdTestStreamDwgFiler::getId(OdUInt8 kind) {
  // A mismatch throws with the kind byte already consumed, so the stream is left inside the
  // reference and must be rewound before ids are read again.
  if (m_handles.getByte() != kind)
    throw OdError(eObjectImproperlyRead);
  OdUInt64 handle = 0;
  m_handles.getBytes(&handle, sizeof handle);
  OdDbDatabase* owner = database();
  // putId stores a null id as handle 0, so it comes back null without a lookup.
  if (handle == 0 || !owner)
    return OdDbObjectId();
  // The filer type is tested at each read, so calling setFilerType between writing and reading
  // changes how unknown handles are treated.
  return owner->getObjectIdByHandle(OdDbHandle(handle), m_filerType == OdDb::kFileFiler);
}

OdDbObjectId OdTestStreamDwgFiler::readSoftOwnershipId() {
  return getId(kSoftOwner);
}
OdDbObjectId OdTestStreamDwgFiler::readHardOwnershipId() {
  return getId(kHardOwner);
}
OdDbObjectId OdTestStreamDwgFiler::readSoftPointerId() {
  return getId(kSoftPointer);
}
OdDbObjectId OdTestStreamDwgFiler::readHardPointerId() {
  return getId(kHardPointer);
}
void* OdTestStreamDwgFiler::readAddress() {
  return OdDbDwgFiler::readAddress();
}

void OdTestStreamDwgFiler::writeSoftOwnershipId(const OdDbObjectId& id) {
  putId(kSoftOwner, id);
}
void OdTestStreamDwgFiler::writeHardOwnershipId(const OdDbObjectId& id) {
  putId(kHardOwner, id);
}
void OdTestStreamDwgFiler::writeSoftPointerId(const OdDbObjectId& id) {
  putId(kSoftPointer, id);
}
void OdTestStreamDwgFiler::writeHardPointerId(const OdDbObjectId& id) {
  putId(kHardPointer, id);
}
void OdTestStreamDwgFiler::writeAddress(const void* address) {
  OdDbDwgFiler::writeAddress(address);
}
