#include "database/entities/solids/OdDbAcisStream.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

OdInt32 acisVersionForFiler(const OdDbDwgFiler* filer) {
  if (filer->filerType() != OdDb::kFileFiler)
    return 0;
  const OdInt32 version = filer->dwgVersion();
  if (version < 0)
    throw OdError(eInvalidInput);
  if (version <= OdDb::kAC1014)
    return 106;
  if (version <= OdDb::kAC1015)
    return 400;
  if (version <= OdDb::kAC1018b)
    return 20800;
  if (version <= OdDb::kAC1021)
    return 21200;
  if (version <= 30)
    return 21500;
  if (version == OdDb::kAC1027)
    return 21800;
  throw OdError(eInvalidInput);
}

DwgAcisStreamPtr DwgAcisStream::createObject() {
  return OdRxObjectImpl<DwgAcisStream>::createObject();
}

void DwgAcisStream::attachForReading(OdDbDwgFiler* filer, OdUInt64 unit, OdUInt64 total) {
  m_pFiler = filer;
  m_start = filer ? filer->tell() : 0;
  m_unit = unit == 0 ? 1 : unit;
  m_length = total / m_unit;
}

void DwgAcisStream::attachForWriting(OdDbDwgFiler* filer) {
  m_pFiler = filer;
  m_start = filer ? filer->tell() : 0;
  m_unit = 1;
  m_length = 0xFFFF;
}

OdDbDwgFiler* DwgAcisStream::attached() const {
  if (m_pFiler.isNull())
    throw OdError(eNotApplicable);
  return m_pFiler.get();
}

bool DwgAcisStream::isEof() {
  return tell() >= m_length;
}

OdUInt64 DwgAcisStream::tell() {
  return (attached()->tell() - m_start) / m_unit;
}

OdUInt64 DwgAcisStream::length() {
  return m_length;
}

void DwgAcisStream::truncate() {
  throw OdError(eNotApplicable);
}

void DwgAcisStream::rewind() {
  seek(0, OdSeek::kFromStart);
}

OdUInt64 DwgAcisStream::seek(OdInt64 offset, OdInt32 origin) {
  OdDbDwgFiler* filer = attached();
  switch (origin) {
  case OdSeek::kFromStart:
    filer->seek(OdInt64(m_start + OdUInt64(offset) * m_unit), OdDb::kSeekFromStart);
    break;
  case OdSeek::kFromCurrent:
    filer->seek(offset * OdInt64(m_unit), OdDb::kSeekFromCurrent);
    break;
  default:
    throw OdError(eNotApplicable);
  }
  return tell();
}

OdUInt8 DwgAcisStream::getByte() {
  return attached()->readUInt8();
}

void DwgAcisStream::getBytes(void* buffer, OdUInt32 count) {
  attached()->readBytes(buffer, count);
}

void DwgAcisStream::putByte(OdUInt8 value) {
  attached()->writeUInt8(value);
}

void DwgAcisStream::putBytes(const void* buffer, OdUInt32 count) {
  attached()->writeBytes(buffer, count);
}
