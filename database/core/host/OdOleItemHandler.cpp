/*
 * Creates OLE item handlers and provides a simple built-in one that keeps an item as five header
 * values and raw bytes. Creation prefers a class constructor installed by the loaded module and
 * falls back to the built-in handler. Loading checks the remaining length before it reads, and
 * saving writes the same layout back: a 22-byte header that ends in the byte count, then the data.
 */
#include "database/core/host/OdOleItemHandler.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxDynamicLinker.h"

OD_RX_DEFINE_CLASS(OdOleItemHandler, OdGiSelfGdiDrawable, &OdOleItemHandler::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdOleItemHandlerBase, OdOleItemHandler, nullptr)
OD_RX_DEFINE_CLASS(OdOleItemInitStream, OdStreamBuf, nullptr)

OdRxObjectPtr OdOleItemHandler::pseudoConstructor() {
  const OdRxModulePtr module =
      odrxGetDynamicLinker()->loadModule(OdString(u"OdOleItemHandler"), true);
  if (!module.isNull()) {
    OdRxClass* handlerClass = classDescriptor();
    // While this function is still the registered pseudo-constructor, createInstance would lead
    // back here without end, so the module's class is used only once another constructor has taken
    // its place.
    if (handlerClass && handlerClass->pseudoConstructor() != &OdOleItemHandler::pseudoConstructor)
      return handlerClass->createInstance();
  }
  return OdRxObjectImpl<OdOleItemSimplestHandler>::createObject();
}

namespace {

// The bytes left between the stream's position and its end.
OdUInt64 bytesLeft(OdStreamBuf& stream) {
  const OdUInt64 position = stream.tell();
  const OdUInt64 length = stream.length();
  // A position past the end counts as zero bytes left; the unsigned subtraction would otherwise
  // wrap to a huge number.
  return length > position ? length - position : 0;
}

void requireBytes(OdStreamBuf& stream, OdUInt64 count) {
  if (bytesLeft(stream) < count)
    throw OdError(eUnexpectedEndOfFile);
}

// The lowest byte comes first whatever the machine's own order: 78 56 34 12 gives 0x12345678. Each
// byte is widened before its shift, so a top byte of 0x80 or more does not run into the sign bit
// of an int.
OdUInt32 readUInt32(OdStreamBuf& stream) {
  OdUInt8 bytes[4];
  stream.getBytes(bytes, 4);
  return static_cast<OdUInt32>(bytes[0]) | (static_cast<OdUInt32>(bytes[1]) << 8) |
         (static_cast<OdUInt32>(bytes[2]) << 16) | (static_cast<OdUInt32>(bytes[3]) << 24);
}

OdUInt16 readUInt16(OdStreamBuf& stream) {
  OdUInt8 bytes[2];
  stream.getBytes(bytes, 2);
  return static_cast<OdUInt16>(bytes[0] | (bytes[1] << 8));
}

void writeUInt32(OdStreamBuf& stream, OdUInt32 value) {
  const OdUInt8 bytes[4] = {static_cast<OdUInt8>(value), static_cast<OdUInt8>(value >> 8),
                            static_cast<OdUInt8>(value >> 16), static_cast<OdUInt8>(value >> 24)};
  stream.putBytes(bytes, 4);
}

void writeUInt16(OdStreamBuf& stream, OdUInt16 value) {
  const OdUInt8 bytes[2] = {static_cast<OdUInt8>(value), static_cast<OdUInt8>(value >> 8)};
  stream.putBytes(bytes, 2);
}

// Header values 1 to 5 and the data byte count.
constexpr OdUInt32 kHeaderBytes = 22;

} // namespace

void OdOleItemSimplestHandler::draw(void*, const void*) const {}

void OdOleItemSimplestHandler::load(OdStreamBuf& stream) {
  // The fields take 4 + 4 + 4 + 2 + 4 + 4 = 22 bytes, checked at once so that a short header fails
  // before any of it is read.
  requireBytes(stream, kHeaderBytes);
  const OdUInt32 header1 = readUInt32(stream);
  const OdUInt32 header2 = readUInt32(stream);
  const OdUInt32 header3 = readUInt32(stream);
  const OdUInt16 header4 = readUInt16(stream);
  const OdUInt32 header5 = readUInt32(stream);
  const OdUInt32 count = readUInt32(stream);
  // The data is read before any member changes, so a stream that ends early leaves the old header
  // and data in place.
  readData(count, stream);
  m_header1 = header1;
  m_header2 = header2;
  m_header3 = header3;
  m_header4 = header4;
  m_header5 = header5;
}

void OdOleItemSimplestHandler::save(OdStreamBuf& stream) const {
  writeUInt32(stream, m_header1);
  writeUInt32(stream, m_header2);
  writeUInt32(stream, m_header3);
  writeUInt16(stream, m_header4);
  writeUInt32(stream, m_header5);
  // This count must equal the number of bytes writeData puts out, because load reads exactly that
  // many after the header.
  writeUInt32(stream, dataSize());
  writeData(stream);
}

OdUInt32 OdOleItemSimplestHandler::dataSize() const {
  return m_data.length();
}

void OdOleItemSimplestHandler::writeData(OdStreamBuf& stream) const {
  if (!m_data.isEmpty())
    stream.putBytes(m_data.asArrayPtr(), m_data.length());
}

void OdOleItemSimplestHandler::readData(OdUInt32 byteCount, OdStreamBuf& stream) {
  // A damaged count must not size the buffer beyond what the stream holds.
  requireBytes(stream, byteCount);
  OdArray<OdUInt8> data;
  data.resize(byteCount);
  if (byteCount)
    stream.getBytes(data.asArrayPtr(), byteCount);
  m_data = data;
}

OdInt32 OdOleItemSimplestHandler::itemType() const {
  return 0;
}

OdUInt32 OdOleItemSimplestHandler::headerValue() const {
  return m_header5;
}

OdString OdOleItemSimplestHandler::userType() const {
  return OdString();
}

OdString OdOleItemSimplestHandler::linkName() const {
  return OdString();
}

OdString OdOleItemSimplestHandler::linkPath() const {
  return OdString();
}

// Changes the fifth header value, the one headerValue returns and the next save writes.
void OdOleItemSimplestHandler::setHeaderValue(OdUInt32 value) {
  m_header5 = value;
}

void oddbRegisterOleItemClasses() {
  // The parent is registered before OdOleItemHandlerBase, which names it as its base class.
  OdOleItemHandler::rxInit();
  OdOleItemHandlerBase::rxInit();
  OdOleItemInitStream::rxInit();
}

void oddbUnregisterOleItemClasses() {
  OdOleItemHandler::rxUninit();
  OdOleItemHandlerBase::rxUninit();
  OdOleItemInitStream::rxUninit();
}
