/*
 * Reads, rewrites and appends tagged items packed one after another in a byte array. An item is a
 * header holding the group code in one byte, then a value whose size follows from the code or from
 * a length stored in the value itself. A cursor, m_nPos, marks the current item: getters read
 * there without moving, setters first fit the item to its new size through reserve, and next steps
 * over it. The kind and size caches describe the item at the cursor, so they are cleared on each
 * move. Transfers to and from result buffers and DXF filers are built on these getters and
 * setters, and the R21 variant differs in how it stores strings.
 */
#include "database/core/values/OdXDataIterator.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdAnsiString.h"

#include <cstring>

OD_RX_DEFINE_CLASS(OdXDataIterator, OdRxObject, nullptr)

namespace {

constexpr int kControlString = 1002;
constexpr int kLayerName = 1003;

// Items follow one another without padding, so a value can start at an odd address; memcpy reads
// it without needing alignment.
template <class T>
T loadLe(const OdUInt8* p) {
  T value;
  std::memcpy(&value, p, sizeof(T));
  return value;
}

template <class T>
void storeLe(OdUInt8* p, T value) {
  std::memcpy(p, &value, sizeof(T));
}

// Doubles with a zero or all-ones exponent (denormals, infinities, NaNs) read as 0.0.
double loadDouble(const OdUInt8* p) {
  // The exponent is bits 52 to 62. A zero exponent also covers negative zero, which therefore
  // loses its sign. The filter works on reading only: setDouble stores the bits as given.
  const OdUInt64 bits = loadLe<OdUInt64>(p);
  const OdUInt64 exponent = (bits >> 52) & 0x7ff;
  if (exponent == 0 || exponent == 0x7ff)
    return 0.0;
  return loadLe<double>(p);
}

// Handles are stored most significant byte first.
OdUInt64 loadHandle(const OdUInt8* p) {
  OdUInt64 value = 0;
  for (int i = 0; i < 8; ++i)
    value = (value << 8) | p[i];
  return value;
}

// The lowest byte goes last, matching loadHandle: 0x1F is stored as seven zero bytes followed by
// 1F.
void storeHandle(OdUInt8* p, OdUInt64 value) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<OdUInt8>(value & 0xff);
    value >>= 8;
  }
}

// The code page written with narrow strings: the system's, or 45 (the current ANSI code page, in
// which OdString makes its narrow form) when the services cannot tell.
OdInt32 systemCodePage() {
  constexpr OdInt32 kCurrentAnsi = 45;
  OdRxSystemServices* services = odrxSystemServices();
  if (!services)
    return kCurrentAnsi;
  try {
    return services->systemCodePage();
  } catch (const OdError&) {
    return kCurrentAnsi;
  }
}

} // namespace

// The default of 8 serves reals, angles, 64-bit integers and handles. Strings and binary chunks
// would get 8 as well, so dataSize deals with them before calling this.
OdUInt32 oddbFixedValueSize(OdDxfValueKind kind) {
  switch (kind) {
  case OdDxfValueKind::Boolean:
  case OdDxfValueKind::Int8:
    return 1;
  case OdDxfValueKind::Int16:
    return 2;
  case OdDxfValueKind::Int32:
    return 4;
  case OdDxfValueKind::Point:
    return 24;
  default:
    return 8;
  }
}

// --- OdXDataIteratorImpl ---

const OdUInt8* OdXDataIteratorImpl::bytesAt(OdUInt32 offset, OdUInt32 count) const {
  // The sum is made in 64 bits so that an offset near the 32-bit limit cannot wrap round and pass
  // the test. Both limits matter: the array may go on beyond the range this iterator was given.
  const OdUInt64 last = static_cast<OdUInt64>(offset) + count;
  if (!m_pBuffer || last > m_pBuffer->length() || last > m_nEnd)
    throw OdError_InvalidIndex();
  // Read through the constant form: a read never copies a shared buffer.
  return static_cast<const OdBinaryData*>(m_pBuffer)->asArrayPtr() + offset;
}

// One byte holds the code less 1000, so codes run from 1000 to 1255; 1071 is stored as 71.
int OdXDataIteratorImpl::getGroupCode() const {
  return *bytesAt(m_nPos, 1) + 1000;
}

// Setters call this after reserve for two reasons: an appended item has no header byte until then,
// and reserve measures an existing item by its old code.
void OdXDataIteratorImpl::setGroupCode(int groupCode) {
  bytesAt(m_nPos, 1);
  // Adding 24 equals subtracting 1000 modulo 256, as 1024 is a multiple of 256: 1071 + 24 = 1095,
  // whose low byte is 71.
  m_pBuffer->asArrayPtr()[m_nPos] = static_cast<OdUInt8>((groupCode + 24) & 0xff);
}

// The cache holds the kind plus one, which leaves 0 free to mean that it is not yet known.
OdDxfValueKind OdXDataIteratorImpl::kind() {
  if (m_nKind == 0)
    m_nKind = static_cast<OdUInt32>(oddbDxfCodeValueType(getGroupCode())) + 1;
  return static_cast<OdDxfValueKind>(m_nKind - 1);
}

const OdUInt8* OdXDataIteratorImpl::currentValue() {
  return bytesAt(m_nPos + headerSize(), dataSize());
}

OdUInt32 OdXDataIteratorImpl::dataSize() {
  // Zero can mean "not known" because even the smallest value, such as a 1002 brace, takes one
  // byte.
  if (m_nDataSize)
    return m_nDataSize;
  const OdUInt32 value = m_nPos + headerSize();
  switch (kind()) {
  case OdDxfValueKind::NoValue:
    throw OdError(eInvalidGroupCode);
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
    // The stored length counts characters' bytes only. Its own two bytes and the code page byte
    // add 3, so "abc" in a single-byte code page takes 6.
    m_nDataSize = getGroupCode() == kControlString ? 1 : loadLe<OdUInt16>(bytesAt(value, 2)) + 3u;
    break;
  case OdDxfValueKind::Binary:
    m_nDataSize = *bytesAt(value, 1) + 1u;
    break;
  default:
    m_nDataSize = oddbFixedValueSize(kind());
    break;
  }
  return m_nDataSize;
}

OdUInt32 OdXDataR21IteratorImpl::dataSize() {
  if (m_nDataSize)
    return m_nDataSize;
  const OdDxfValueKind k = kind();
  if ((k == OdDxfValueKind::SymbolName || k == OdDxfValueKind::Text) &&
      getGroupCode() != kControlString) {
    // The length counts 16-bit units and no code page byte follows it, so "abc" takes 2 * 3 + 2 =
    // 8 bytes.
    m_nDataSize = 2u * loadLe<OdUInt16>(bytesAt(m_nPos + headerSize(), 2)) + 2u;
    return m_nDataSize;
  }
  return OdXDataIteratorImpl::dataSize();
}

// Makes the item at the cursor have a value of exactly `size` bytes and returns where the value
// begins. At the array's end it appends a new item; elsewhere it resizes the present one and
// shifts what follows. The pointer holds only until the array is next resized.
OdUInt8* OdXDataIteratorImpl::reserve(OdUInt32 size) {
  if (!m_pBuffer)
    throw OdError_InvalidIndex();
  const OdUInt32 header = headerSize();
  // Appending relies on the cursor standing exactly at the old length, since the returned address
  // is counted from the cursor and not from the old end.
  if (m_nPos >= m_pBuffer->length()) {
    m_pBuffer->resize(m_pBuffer->length() + header + size, 0);
    if (m_nEnd < m_pBuffer->length())
      m_nEnd = m_pBuffer->length();
  } else {
    // The old size comes from the item's own bytes, so the item being replaced has to be well
    // formed.
    const OdUInt32 current = dataSize();
    const OdUInt32 valueEnd = m_nPos + header + current;
    // An open range stays open.
    if (size > current) {
      // The zeros go in after the old value, leaving the header in place; the setter then
      // overwrites the value.
      m_pBuffer->insertCopies(m_pBuffer->begin() + valueEnd, size - current, 0);
      if (m_nEnd != kOpenEnd)
        m_nEnd += size - current;
    } else if (size < current) {
      // Both indices are included. With the value ending at offset 20 and shrinking from 8 bytes
      // to 2, bytes 14 to 19 go.
      m_pBuffer->removeSubArray(valueEnd - (current - size), valueEnd - 1);
      if (m_nEnd != kOpenEnd)
        m_nEnd -= current - size;
    }
  }
  // next steps by this size, so it has to be that of the new value and not the one measured above.
  m_nDataSize = size;
  return m_pBuffer->asArrayPtr() + m_nPos + header;
}

OdString OdXDataIteratorImpl::readNarrowString() {
  const OdUInt32 value = m_nPos + headerSize();
  // The length is read under its own range check before it is used to check the whole value.
  const OdUInt16 length = loadLe<OdUInt16>(bytesAt(value, 2));
  const OdUInt8* p = bytesAt(value, 3u + length);
  // The full stored length is kept even when the text stops at a NUL. A length of 5 holding "ab",
  // NUL, "cd" returns "ab", yet next still passes 8 value bytes.
  m_nDataSize = length + 3u;
  // A string ends at its first NUL, as in every other form of the item (DXF has no way to hold
  // one).
  const void* nul = length ? std::memchr(p + 3, 0, length) : nullptr;
  const OdUInt16 used =
      nul ? static_cast<OdUInt16>(static_cast<const OdUInt8*>(nul) - (p + 3)) : length;
  if (used == 0)
    return OdString();
  return OdString(reinterpret_cast<const char*>(p + 3), used, p[2]);
}

void OdXDataIteratorImpl::writeNarrowString(int groupCode, const OdString& value) {
  // The bytes are made in the code page the item names: a narrow form the string holds from
  // another conversion may be of another code page.
  const OdInt32 codePage = systemCodePage();
  const OdAnsiString narrow(value, codePage);
  // This is the length in bytes after conversion, which can exceed the number of characters. It is
  // checked before reserve, so a string that is too long leaves the array unchanged.
  const int length = narrow.length();
  if (length > 0xffff)
    throw OdError(eInvalidInput);
  OdUInt8* p = reserve(static_cast<OdUInt32>(length) + 3u);
  setGroupCode(groupCode);
  storeLe<OdUInt16>(p, static_cast<OdUInt16>(length));
  p[2] = static_cast<OdUInt8>(codePage);
  if (length)
    std::memcpy(p + 3, narrow.chars(), static_cast<std::size_t>(length));
}

OdString OdXDataIteratorImpl::readWideString() {
  const OdUInt32 value = m_nPos + headerSize();
  const OdUInt16 length = loadLe<OdUInt16>(bytesAt(value, 2));
  const OdUInt8* p = bytesAt(value, 2u + 2u * length);
  m_nDataSize = 2u * length + 2u;
  // The units are copied out first because the text in the array may not be aligned for 16-bit
  // access.
  OdArray<OdChar, OdMemoryAllocator<OdChar>> units;
  units.resize(length);
  if (length)
    std::memcpy(units.asArrayPtr(), p + 2, 2u * length);
  // A string ends at its first NUL (see readNarrowString).
  int used = 0;
  while (used < length && units[used] != 0)
    ++used;
  return used ? OdString(units.asArrayPtr(), used) : OdString();
}

void OdXDataIteratorImpl::writeWideString(int groupCode, const OdString& value) {
  // The limit applies to 16-bit units, so a character stored as a surrogate pair counts twice.
  const int length = value.length();
  if (length > 0xffff)
    throw OdError(eInvalidInput);
  OdUInt8* p = reserve(2u * static_cast<OdUInt32>(length) + 2u);
  setGroupCode(groupCode);
  storeLe<OdUInt16>(p, static_cast<OdUInt16>(length));
  if (length)
    std::memcpy(p + 2, value.wideChars(), 2u * static_cast<std::size_t>(length));
}

// A 1002 item stores its brace as one byte, zero for "{" and anything else for "}", with neither
// length nor code page.
OdString OdXDataIteratorImpl::getString() {
  if (getGroupCode() == kControlString)
    return *bytesAt(m_nPos + headerSize(), 1) ? OdString(u"}") : OdString(u"{");
  return readNarrowString();
}

void OdXDataIteratorImpl::setString(int groupCode, const OdString& value) {
  if (groupCode == kControlString) {
    // Only the first character counts: a string beginning with "}" is stored as 1, and every other
    // one, the empty string included, as 0.
    OdUInt8* p = reserve(1);
    setGroupCode(groupCode);
    *p = !value.isEmpty() && value.wideChars()[0] == u'}' ? 1 : 0;
    return;
  }
  writeNarrowString(groupCode, value);
}

// Brace items have the same form in both variants, so only the remaining strings are read as
// UTF-16.
OdString OdXDataR21IteratorImpl::getString() {
  if (getGroupCode() == kControlString)
    return OdXDataIteratorImpl::getString();
  return readWideString();
}

void OdXDataR21IteratorImpl::setString(int groupCode, const OdString& value) {
  if (groupCode == kControlString) {
    OdXDataIteratorImpl::setString(groupCode, value);
    return;
  }
  writeWideString(groupCode, value);
}

OdDbHandle OdXDataIteratorImpl::getHandle() {
  m_nDataSize = 8;
  return OdDbHandle(loadHandle(bytesAt(m_nPos + headerSize(), 8)));
}

void OdXDataIteratorImpl::setHandle(int groupCode, const OdDbHandle& value) {
  OdUInt8* p = reserve(8);
  setGroupCode(groupCode);
  storeHandle(p, static_cast<OdUInt64>(value));
}

// The cursor goes to byte 0 of the array, whatever offset the iterator was opened at.
void OdXDataIteratorImpl::start() noexcept {
  m_nPos = 0;
  clearCache();
}

void OdXDataIteratorImpl::next() {
  // The size has to be taken while the cursor is still on the old item, and the cache dropped
  // afterwards, or the following item would be measured with the old size. The new position is not
  // checked here; atEnd and the next read do that.
  m_nPos += dataSize() + headerSize();
  clearCache();
}

bool OdXDataIteratorImpl::atEnd() const noexcept {
  return !m_pBuffer || m_nPos >= m_pBuffer->length() || m_nPos >= m_nEnd;
}

// The numeric getters do not compare the group code with the type asked for. They cache their own
// width, so calling one on an item of another kind makes next step by the wrong amount; choose the
// getter by kind().
OdInt16 OdXDataIteratorImpl::getInt16() {
  m_nDataSize = 2;
  return loadLe<OdInt16>(bytesAt(m_nPos + headerSize(), 2));
}

OdInt32 OdXDataIteratorImpl::getInt32() {
  m_nDataSize = 4;
  return loadLe<OdInt32>(bytesAt(m_nPos + headerSize(), 4));
}

OdInt64 OdXDataIteratorImpl::getInt64() {
  m_nDataSize = 8;
  return loadLe<OdInt64>(bytesAt(m_nPos + headerSize(), 8));
}

double OdXDataIteratorImpl::getDouble() {
  m_nDataSize = 8;
  return loadDouble(bytesAt(m_nPos + headerSize(), 8));
}

OdGePoint3d OdXDataIteratorImpl::getPoint3d() {
  // All 24 bytes are checked at once, and each coordinate then passes the exponent filter on its
  // own, so one NaN turns to 0.0 without affecting the other two.
  const OdUInt8* p = bytesAt(m_nPos + headerSize(), 24);
  m_nDataSize = 24;
  return OdGePoint3d(loadDouble(p), loadDouble(p + 8), loadDouble(p + 16));
}

OdBinaryData OdXDataIteratorImpl::getBinaryChunk() {
  const OdUInt32 value = m_nPos + headerSize();
  const OdUInt8 length = *bytesAt(value, 1);
  const OdUInt8* p = bytesAt(value, 1u + length);
  m_nDataSize = length + 1u;
  // The caller gets its own copy, which stays valid when the array is later resized.
  OdBinaryData result;
  result.resize(length);
  if (length)
    std::memcpy(result.asArrayPtr(), p + 1, length);
  return result;
}

// Setters fill the item at the cursor but do not move past it. Without a call to next, a second
// setter replaces the same item.
void OdXDataIteratorImpl::setInt8(int groupCode, OdInt8 value) {
  OdUInt8* p = reserve(1);
  setGroupCode(groupCode);
  *p = static_cast<OdUInt8>(value);
}

void OdXDataIteratorImpl::setInt16(int groupCode, OdInt16 value) {
  OdUInt8* p = reserve(2);
  setGroupCode(groupCode);
  storeLe(p, value);
}

void OdXDataIteratorImpl::setInt32(int groupCode, OdInt32 value) {
  OdUInt8* p = reserve(4);
  setGroupCode(groupCode);
  storeLe(p, value);
}

void OdXDataIteratorImpl::setInt64(int groupCode, OdInt64 value) {
  OdUInt8* p = reserve(8);
  setGroupCode(groupCode);
  storeLe(p, value);
}

void OdXDataIteratorImpl::setDouble(int groupCode, double value) {
  OdUInt8* p = reserve(8);
  setGroupCode(groupCode);
  storeLe(p, value);
}

void OdXDataIteratorImpl::setPoint3d(int groupCode, const OdGePoint3d& value) {
  OdUInt8* p = reserve(24);
  setGroupCode(groupCode);
  storeLe(p, value.x);
  storeLe(p + 8, value.y);
  storeLe(p + 16, value.z);
}

void OdXDataIteratorImpl::setBinaryChunk(int groupCode, const OdUInt8* bytes, OdUInt32 length) {
  // The length is one byte.
  if (length > 0xff)
    throw OdError(eInvalidInput);
  // `bytes` must not point into this same array, because reserve may move or shift its contents
  // before the copy is made.
  OdUInt8* p = reserve(length + 1u);
  setGroupCode(groupCode);
  p[0] = static_cast<OdUInt8>(length);
  if (length)
    std::memcpy(p + 1, bytes, length);
}

// Handles the kinds that need neither text nor a database. False means that `result` was left
// untouched and readItem has to treat the kind itself.
bool OdXDataIteratorImpl::readPlainValue(OdDxfValueKind valueKind, OdResBuf* result) {
  switch (valueKind) {
  case OdDxfValueKind::Boolean:
    result->setBool(*bytesAt(m_nPos + headerSize(), 1) != 0);
    m_nDataSize = 1;
    return true;
  case OdDxfValueKind::Int8:
    result->setInt8(static_cast<OdInt8>(*bytesAt(m_nPos + headerSize(), 1)));
    m_nDataSize = 1;
    return true;
  case OdDxfValueKind::Int16:
    result->setInt16(getInt16());
    return true;
  case OdDxfValueKind::Int32:
    result->setInt32(getInt32());
    return true;
  // Angles are stored exactly like reals; the two part only in the DXF methods, where the filer
  // has separate calls for them.
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    result->setDouble(getDouble());
    return true;
  case OdDxfValueKind::Point:
    result->setPoint3d(getPoint3d());
    return true;
  case OdDxfValueKind::Binary:
    result->setBinaryChunk(getBinaryChunk());
    return true;
  case OdDxfValueKind::Int64:
    result->setInt64(getInt64());
    return true;
  default:
    return false;
  }
}

// The counterpart of readPlainValue: false means that nothing was written and writeItem must go on
// with strings, layers and handles.
bool OdXDataIteratorImpl::writePlainValue(int groupCode, OdDxfValueKind valueKind,
                                          const OdResBuf* buffer) {
  switch (valueKind) {
  case OdDxfValueKind::Boolean:
    setInt8(groupCode, buffer->getBool() ? 1 : 0);
    return true;
  case OdDxfValueKind::Int8:
    setInt8(groupCode, buffer->getInt8());
    return true;
  case OdDxfValueKind::Int16:
    setInt16(groupCode, buffer->getInt16());
    return true;
  case OdDxfValueKind::Int32:
    setInt32(groupCode, buffer->getInt32());
    return true;
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    setDouble(groupCode, buffer->getDouble());
    return true;
  case OdDxfValueKind::Point:
    setPoint3d(groupCode, buffer->getPoint3d());
    return true;
  case OdDxfValueKind::Binary: {
    const OdBinaryData& bytes = buffer->getBinaryChunk();
    setBinaryChunk(groupCode, bytes.asArrayPtr(), bytes.length());
    return true;
  }
  case OdDxfValueKind::Int64:
    setInt64(groupCode, buffer->getInt64());
    return true;
  default:
    return false;
  }
}

// Builds the buffer without moving the cursor; getCurResBuf adds the step.
OdResBufPtr OdXDataIteratorImpl::readItem(OdDbDatabase* database) {
  const int code = getGroupCode();
  OdResBufPtr result = OdResBuf::newRb(code);
  const OdDxfValueKind valueKind = kind();
  if (readPlainValue(valueKind, result.get()))
    return result;
  switch (valueKind) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
    result->setString(getString());
    break;
  case OdDxfValueKind::LayerName:
    // A layer is stored as a handle. Raw mode gives that handle as hexadecimal text and needs no
    // database; otherwise it is turned into a name, which is empty when there is no database.
    if (m_bRawLayer) {
      result->setString(getHandle().toHexString());
    } else {
      const OdDbHandle handle = getHandle();
      result->setString(database ? oddbSymbolRecordNameByHandle(database, handle) : OdString());
    }
    break;
  case OdDxfValueKind::HandleText:
    result->setString(getHandle().toHexString());
    break;
  case OdDxfValueKind::NoValue:
    throw OdError(eInvalidGroupCode);
  default:
    // What remains are the handle kinds, which keep the handle as it is.
    result->setHandle(getHandle());
    break;
  }
  return result;
}

void OdXDataIteratorImpl::writeItem(const OdResBuf* buffer, OdDbDatabase* database) {
  if (!buffer)
    throw OdError(eNullObjectPointer);
  const int code = buffer->groupCode();
  // Codes outside this range do not fit the single byte of the header: 1256 would be stored as 0
  // and read back as 1000.
  if (code < 1000 || code > 1255)
    throw OdError(eInvalidGroupCode);
  // Fresh cache: the kind of the new item decides its size.
  clearCache();
  // The kind comes from the buffer's code and not from kind(), which would read the item being
  // replaced, or fail when there is none yet.
  const OdDxfValueKind valueKind = oddbDxfCodeValueType(code);
  if (writePlainValue(code, valueKind, buffer))
    return;
  switch (valueKind) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
    setString(code, buffer->getString());
    break;
  case OdDxfValueKind::LayerName:
    // This must mirror readItem: in raw mode the text is parsed as a hexadecimal handle, otherwise
    // it is looked up as a layer name, with a null handle stored when there is no database.
    if (m_bRawLayer)
      setHandle(code, OdDbHandle::parseHex(buffer->getString().wideChars()));
    else
      setHandle(code,
                database ? oddbLayerHandleByName(database, buffer->getString()) : OdDbHandle());
    break;
  case OdDxfValueKind::HandleText:
    setHandle(code, OdDbHandle::parseHex(buffer->getString().wideChars()));
    break;
  case OdDxfValueKind::NoValue:
    throw OdError(eInvalidGroupCode);
  default:
    setHandle(code, buffer->getHandle());
    break;
  }
}

OdResBufPtr OdXDataIteratorImpl::getCurResBuf(OdDbDatabase* database) {
  OdResBufPtr result = readItem(database);
  next();
  return result;
}

// Because the cursor moves on after each write, repeated calls lay down consecutive items,
// replacing existing ones until the array's end and appending from there.
void OdXDataIteratorImpl::setCurResBuf(const OdResBuf* buffer, OdDbDatabase* database) {
  writeItem(buffer, database);
  next();
}

// Sends the current item to the filer and moves on. On false nothing was written and the cursor
// has not moved, so a loop has to stop there or it would meet the same item for ever.
bool OdXDataIteratorImpl::dxfOutItem(OdDbDxfFiler* filer) {
  const int code = getGroupCode();
  const OdUInt32 value = m_nPos + headerSize();
  switch (kind()) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
    filer->writeString(code, getString());
    break;
  case OdDxfValueKind::Boolean:
    filer->writeBool(code, *bytesAt(value, 1) != 0);
    break;
  case OdDxfValueKind::Int8:
    filer->writeInt8(code, static_cast<OdInt8>(*bytesAt(value, 1)));
    break;
  case OdDxfValueKind::Int16:
    filer->writeInt16(code, getInt16());
    break;
  case OdDxfValueKind::Int32:
    filer->writeInt32(code, getInt32());
    break;
  case OdDxfValueKind::Real:
    filer->writeDouble(code, getDouble());
    break;
  case OdDxfValueKind::Angle:
    filer->writeAngle(code, getDouble());
    break;
  case OdDxfValueKind::Point:
    filer->writePoint3d(code, getPoint3d());
    break;
  case OdDxfValueKind::Binary: {
    // The chunk is held in a local so that the pointer handed to the filer stays valid during the
    // call.
    const OdBinaryData bytes = getBinaryChunk();
    filer->writeBinaryChunk(code, bytes.asArrayPtr(), bytes.length());
    break;
  }
  case OdDxfValueKind::LayerName: {
    // A layer that cannot be found writes nothing; the item is still passed.
    const OdDbHandle handle = getHandle();
    if (OdDbDatabase* database = filer->database()) {
      const OdString name = oddbSymbolRecordNameByHandle(database, handle);
      if (!name.isEmpty())
        filer->writeString(code, name);
    }
    break;
  }
  case OdDxfValueKind::HandleText:
    filer->writeHandle(code, getHandle());
    break;
  case OdDxfValueKind::Int64:
    filer->writeInt64(code, getInt64());
    break;
  default:
    return false;
  }
  next();
  return true;
}

// Stores the filer's current value under the given code at the cursor and steps past it. False
// means that no item was stored and the cursor stayed where it was.
bool OdXDataIteratorImpl::dxfInItem(OdDbDxfFiler* filer, int groupCode) {
  if (groupCode < 1000 || groupCode > 1255)
    return false;
  // The size left in the cache may not belong to the item that reserve is about to measure.
  clearCache();
  switch (oddbDxfCodeValueType(groupCode)) {
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
    setString(groupCode, filer->readStringValue());
    break;
  case OdDxfValueKind::Boolean:
    setInt8(groupCode, filer->readBool() ? 1 : 0);
    break;
  case OdDxfValueKind::Int8:
    setInt8(groupCode, filer->readInt8());
    break;
  case OdDxfValueKind::Int16:
    setInt16(groupCode, filer->readInt16());
    break;
  case OdDxfValueKind::Int32:
    setInt32(groupCode, filer->readInt32());
    break;
  case OdDxfValueKind::Real:
    setDouble(groupCode, filer->readDouble());
    break;
  case OdDxfValueKind::Angle:
    setDouble(groupCode, filer->readAngle());
    break;
  case OdDxfValueKind::Point: {
    OdGePoint3d point;
    filer->readPoint3d(point);
    setPoint3d(groupCode, point);
    break;
  }
  case OdDxfValueKind::Binary: {
    OdBinaryData bytes;
    filer->readBinaryChunk(bytes);
    // An item's length is one byte.
    if (bytes.length() > 0xff)
      return false;
    setBinaryChunk(groupCode, bytes.asArrayPtr(), bytes.length());
    break;
  }
  case OdDxfValueKind::LayerName: {
    // The raw layer setting is not consulted here: the text is taken as a layer name, and without
    // a database a null handle is stored.
    const OdString name = filer->readStringValue();
    OdDbDatabase* database = filer->database();
    setHandle(groupCode, database ? oddbLayerHandleByName(database, name) : OdDbHandle());
    break;
  }
  case OdDxfValueKind::HandleText:
    setHandle(groupCode, filer->readHandle());
    break;
  case OdDxfValueKind::Int64:
    setInt64(groupCode, filer->readInt64());
    break;
  default:
    return false;
  }
  next();
  return true;
}

// --- OdXDataIterator ---

OdXDataIterator::~OdXDataIterator() {
  // The iterator is the sole owner of its implementation, which create handed over; the byte array
  // belongs to the caller and is not freed here.
  delete m_pImpl;
}

OdResBufPtr OdXDataIterator::getCurResBuf(OdDbDatabase* database) {
  return m_pImpl->getCurResBuf(database);
}

void OdXDataIterator::setCurResBuf(const OdResBuf* buffer, OdDbDatabase* database) {
  m_pImpl->setCurResBuf(buffer, database);
}

// Takes ownership of `impl` from the moment of the call: if the iterator object cannot be made,
// `impl` is deleted before the exception goes on, so callers need no clean-up.
OdXDataIteratorPtr OdXDataIterator::create(OdXDataIteratorImpl* impl) {
  OdXDataIteratorPtr result;
  try {
    result = OdRxObjectImpl<OdXDataIterator>::createObject();
  } catch (...) {
    delete impl;
    throw;
  }
  result->m_pImpl = impl;
  return result;
}

// With no array attached, atEnd is true from the start, and attempts to read or write an item
// throw.
OdXDataIteratorPtr oddbCreateXDataIterator() {
  return OdXDataIterator::create(new OdXDataIteratorImpl(nullptr, 0, 0));
}

OdXDataIteratorPtr oddbCreateXDataR21Iterator() {
  return OdXDataIterator::create(new OdXDataR21IteratorImpl(nullptr, 0, 0));
}

// Works directly on the caller's array, so the array must outlive the iterator and setters change
// it in place. `legacy` selects narrow strings with a code page byte, otherwise strings are
// UTF-16; reading with the other setting than the one used for writing would misjudge string
// sizes.
OdXDataIteratorPtr oddbNewXDataReader(OdBinaryData& bytes, OdUInt32 start, OdUInt32 end,
                                      bool legacy, bool rawLayer) {
  OdXDataIteratorImpl* impl = legacy ? new OdXDataIteratorImpl(&bytes, start, end)
                                     : new OdXDataR21IteratorImpl(&bytes, start, end);
  impl->m_bRawLayer = rawLayer;
  return OdXDataIterator::create(impl);
}

// What the array already holds is kept, and the first item written goes directly behind it.
OdXDataIteratorPtr oddbNewXDataWriter(OdBinaryData& bytes, bool legacy, bool rawLayer) {
  // Writers append: the position is the array's end and the range is open.
  return oddbNewXDataReader(bytes, bytes.length(), 0xffffffffu, legacy, rawLayer);
}
