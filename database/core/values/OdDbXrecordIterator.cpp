/*
 * Reads, writes and walks the packed items of an xrecord in two layouts that differ only in how
 * strings are stored. OdDbXrecordIteratorImpl holds the shared logic, and the R21 class overrides
 * string access and sizes, so readItem and writeItem serve both through virtual calls. The public
 * iterator passes steps and reads on to such an object. oddbForEachXrecordOwner walks the raw
 * bytes on its own and repeats the size rules, so a layout change has to be made there too.
 */
#include "database/core/values/OdDbXrecordIterator.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstring>

OD_RX_DEFINE_CLASS(OdDbXrecordIterator, OdRxObject, nullptr)

namespace {

bool isStringKind(OdDxfValueKind kind) {
  return kind == OdDxfValueKind::SymbolName || kind == OdDxfValueKind::Text ||
         kind == OdDxfValueKind::LayerName || kind == OdDxfValueKind::HandleText;
}

bool isHandleKind(OdDxfValueKind kind) {
  // Relies on the enum keeping the handle, pointer and owner kinds, 13 to 17, next to each other.
  return kind >= OdDxfValueKind::ObjectHandle && kind <= OdDxfValueKind::HardOwner;
}

// The value bytes of the kinds both layouts store alike; 0 for strings and no kind.
OdUInt32 plainValueSize(OdDxfValueKind kind, const OdResBuf* buffer) {
  switch (kind) {
  case OdDxfValueKind::NoValue:
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
    return 0;
  case OdDxfValueKind::Binary: {
    // The length is one byte: a longer value cannot be stored.
    const OdUInt32 length = buffer->getBinaryChunk().length();
    if (length > 0xff)
      throw OdError(eInvalidInput);
    // One count byte stands in front: 255 bytes of data take 256.
    return length + 1;
  }
  default:
    return oddbFixedValueSize(kind);
  }
}

} // namespace

// --- pre-AC1021 layout ---

int OdDbXrecordIteratorImpl::getGroupCode() const {
  const OdUInt8* p = bytesAt(m_nPos, 2);
  // Signed, so a negative code keeps its sign; memcpy because items lie at any offset, aligned or
  // not.
  OdInt16 code;
  std::memcpy(&code, p, 2);
  return code;
}

void OdDbXrecordIteratorImpl::setGroupCode(int groupCode) {
  bytesAt(m_nPos, 2);
  const auto code = static_cast<OdInt16>(groupCode);
  std::memcpy(m_pBuffer->asArrayPtr() + m_nPos, &code, 2);
}

OdUInt32 OdDbXrecordIteratorImpl::dataSize() {
  // 0 stands for a size not yet worked out, which no string item can have, as even an empty one
  // takes 3 bytes.
  if (m_nDataSize)
    return m_nDataSize;
  if (isStringKind(kind())) {
    OdUInt16 length;
    std::memcpy(&length, bytesAt(m_nPos + headerSize(), 2), 2);
    // Two bytes of count, one of code page and the narrow bytes: a count of 5 gives 8.
    m_nDataSize = length + 3u;
    return m_nDataSize;
  }
  return OdXDataIteratorImpl::dataSize();
}

OdString OdDbXrecordIteratorImpl::getString() {
  return readNarrowString();
}

void OdDbXrecordIteratorImpl::setString(int groupCode, const OdString& value) {
  writeNarrowString(groupCode, value);
}

OdDbHandle OdDbXrecordIteratorImpl::getHandle() {
  const OdUInt8* p = bytesAt(m_nPos + headerSize(), 8);
  m_nDataSize = 8;
  OdUInt64 value;
  std::memcpy(&value, p, 8);
  return OdDbHandle(value);
}

void OdDbXrecordIteratorImpl::setHandle(int groupCode, const OdDbHandle& value) {
  OdUInt8* p = reserve(8);
  setGroupCode(groupCode);
  const OdUInt64 raw = value;
  std::memcpy(p, &raw, 8);
}

OdResBufPtr OdDbXrecordIteratorImpl::readItem(OdDbDatabase* /*database*/) {
  const int code = getGroupCode();
  OdResBufPtr result = OdResBuf::newRb(code);
  const OdDxfValueKind valueKind = kind();
  // A false result leaves the strings and handles to the branches below. getString is virtual, so
  // the R21 class reads wide text through this same method.
  if (readPlainValue(valueKind, result.get()))
    return result;
  if (isStringKind(valueKind))
    result->setString(getString());
  else if (isHandleKind(valueKind))
    result->setHandle(getHandle());
  else
    throw OdError(eInvalidGroupCode);
  return result;
}

void OdDbXrecordIteratorImpl::writeItem(const OdResBuf* buffer, OdDbDatabase* /*database*/) {
  if (!buffer)
    throw OdError(eNullObjectPointer);
  const int code = buffer->groupCode();
  clearCache();
  const OdDxfValueKind valueKind = oddbDxfCodeValueType(code);
  if (writePlainValue(code, valueKind, buffer))
    return;
  if (isStringKind(valueKind))
    setString(code, buffer->getString());
  else if (isHandleKind(valueKind))
    setHandle(code, buffer->getHandle());
  else
    throw OdError_InvalidIndex();
}

OdUInt32 OdDbXrecordIteratorImpl::itemSize(const OdResBuf* buffer) const {
  const OdDxfValueKind valueKind = oddbDxfCodeValueType(buffer->groupCode());
  if (valueKind == OdDxfValueKind::NoValue)
    return 0;
  // Must agree with dataSize, which leaves out the group code: 4 narrow bytes take 2 + 4 + 3 = 9
  // here and 7 there.
  if (isStringKind(valueKind))
    return headerSize() + static_cast<OdUInt32>(buffer->getString().ansiLength()) + 3u;
  return headerSize() + plainValueSize(valueKind, buffer);
}

// --- AC1021 layout ---

OdUInt32 OdDbXrecordR21IteratorImpl::dataSize() {
  if (m_nDataSize)
    return m_nDataSize;
  if (isStringKind(kind())) {
    OdUInt16 length;
    std::memcpy(&length, bytesAt(m_nPos + headerSize(), 2), 2);
    // The count is in units and there is no code page byte: 5 units give 2 * 5 + 2 = 12.
    m_nDataSize = 2u * length + 2u;
    return m_nDataSize;
  }
  return OdXDataIteratorImpl::dataSize();
}

OdString OdDbXrecordR21IteratorImpl::getString() {
  return readWideString();
}

void OdDbXrecordR21IteratorImpl::setString(int groupCode, const OdString& value) {
  writeWideString(groupCode, value);
}

OdUInt32 OdDbXrecordR21IteratorImpl::itemSize(const OdResBuf* buffer) const {
  const OdDxfValueKind valueKind = oddbDxfCodeValueType(buffer->groupCode());
  if (isStringKind(valueKind))
    return headerSize() + 2u * static_cast<OdUInt32>(buffer->getString().length()) + 2u;
  return OdDbXrecordIteratorImpl::itemSize(buffer);
}

OdDbXrecordIteratorImpl* oddbNewXrecordIteratorImpl(OdBinaryData* bytes, bool legacy,
                                                    OdUInt32 start) {
  if (legacy)
    return new OdDbXrecordIteratorImpl(bytes, start);
  return new OdDbXrecordR21IteratorImpl(bytes, start);
}

// --- owner references ---

void oddbForEachXrecordOwner(const OdBinaryData& bytes, bool legacy,
                             void (*found)(void* context, OdUInt64 handle, bool hard),
                             void* context) {
  const OdUInt8* data = bytes.asArrayPtr();
  const OdUInt32 length = bytes.length();
  constexpr OdUInt32 kCodeSize = 2;
  OdUInt32 position = 0;
  // The subtraction cannot wrap: an item larger than what is left ends the walk, so position never
  // passes length.
  while (length - position >= kCodeSize) {
    OdInt16 code;
    std::memcpy(&code, data + position, kCodeSize);
    const OdUInt32 value = position + kCodeSize;
    const OdUInt32 left = length - value;
    const OdDxfValueKind kind = oddbDxfCodeValueType(code);
    OdUInt32 size = 0;
    if (kind == OdDxfValueKind::NoValue) {
      // Without a kind the size is unknown, and so is the start of the next item.
      return;
    } else if (isStringKind(kind)) {
      if (left < 2)
        return;
      OdUInt16 units;
      std::memcpy(&units, data + value, 2);
      // The same sums as in the two dataSize methods: a count of 4 gives 7 bytes in the legacy
      // layout and 10 in the other.
      size = legacy ? units + 3u : 2u * units + 2u;
    } else if (kind == OdDxfValueKind::Binary) {
      if (left < 1)
        return;
      size = data[value] + 1u;
    } else {
      size = oddbFixedValueSize(kind);
    }
    if (size > left)
      return;
    if (kind == OdDxfValueKind::SoftOwner || kind == OdDxfValueKind::HardOwner) {
      OdUInt64 handle;
      std::memcpy(&handle, data + value, 8);
      found(context, handle, kind == OdDxfValueKind::HardOwner);
    }
    position = value + size;
  }
}

// --- public iterators ---

OdDbXrecordIterator::~OdDbXrecordIterator() {
  delete m_pImpl;
}

bool OdDbXrecordIterator::atEnd() const {
  // A missing buffer counts as the end, so next does nothing then; m_pImpl itself must be set,
  // which create does.
  const OdBinaryData* buffer = m_pImpl->m_pBuffer;
  return !buffer || m_pImpl->m_nPos >= buffer->length();
}

bool OdDbXrecordIterator::next() {
  if (atEnd())
    return false;
  m_pImpl->next();
  // True means there is an item to read after the step, so the first item has to be read before
  // the first call.
  return !atEnd();
}

OdResBufPtr OdDbXrecordIterator::getCurResBuf(OdDbDatabase* database) {
  return m_pImpl->readItem(database);
}

OdDbXrecordIteratorPtr OdDbXrecordIterator::create(OdDbXrecordIteratorImpl* impl,
                                                   OdRxObject* owner) {
  OdDbXrecordIteratorPtr result;
  try {
    result = OdRxObjectImpl<OdDbXrecordIterator>::createObject();
  } catch (...) {
    // This function owns impl from the moment it is called, so a failed creation must not leak it.
    delete impl;
    throw;
  }
  result->m_pImpl = impl;
  result->m_pOwner = owner;
  return result;
}

OdXDataIteratorPtr OdDbXrecordIteratorEx::create(OdBinaryData& bytes, bool legacy) {
  // The iterator refers to `bytes` without holding an owner, so the caller has to keep the array
  // alive as long as the iterator is used.
  OdDbXrecordIteratorImpl* impl = oddbNewXrecordIteratorImpl(&bytes, legacy);
  OdSmartPtr<OdDbXrecordIteratorEx> result;
  try {
    result = OdRxObjectImpl<OdDbXrecordIteratorEx>::createObject();
  } catch (...) {
    delete impl;
    throw;
  }
  result->setImpl(impl);
  return result;
}
