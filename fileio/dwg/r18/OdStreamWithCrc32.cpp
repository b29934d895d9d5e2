/*
 * Lets bytes through to the wrapped stream and folds the same bytes into one register, which reads
 * and writes share. The two free functions serve code that holds only an OdStreamBuf: one wraps
 * it, the other finds the register again.
 */
#include "fileio/dwg/r18/OdStreamWithCrc32.h"

#include "fileio/dwg/r18/OdDwgChecksum32.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdStreamWithCrc32, OdStreamWithCrc, nullptr)

OdSmartPtr<OdStreamWithCrc32> OdStreamWithCrc32::createObject(OdStreamBuf* stream) {
  return OdRxObjectImpl<OdStreamWithCrc32>::createObject(stream);
}

OdUInt8 OdStreamWithCrc32::getByte() {
  const OdUInt8 value = m_pStream->getByte();
  m_register = oddbCrc32Update(m_register, &value, 1);
  return value;
}

void OdStreamWithCrc32::getBytes(void* buffer, OdUInt32 count) {
  m_pStream->getBytes(buffer, count);
  // The fold needs the bytes this read has just delivered; a read that throws leaves the register
  // unchanged.
  m_register = oddbCrc32Update(m_register, buffer, count);
}

void OdStreamWithCrc32::putByte(OdUInt8 value) {
  m_register = oddbCrc32Update(m_register, &value, 1);
  m_pStream->putByte(value);
}

void OdStreamWithCrc32::putBytes(const void* buffer, OdUInt32 count) {
  m_register = oddbCrc32Update(m_register, buffer, count);
  m_pStream->putBytes(buffer, count);
}

OdStreamBufPtr oddbCreateStreamWithCrc32(OdStreamBuf* stream) {
  return OdStreamWithCrc32::createObject(stream);
}

bool oddbStreamCrc32Register(OdStreamBuf* stream, OdUInt32& crcRegister) {
  const auto* wrapper = dynamic_cast<const OdStreamWithCrc32*>(stream);
  // A null stream also ends here, as the cast of null gives null; crcRegister then keeps its old
  // value.
  if (!wrapper)
    return false;
  crcRegister = wrapper->crcRegister();
  return true;
}
