/*
 * Reads and writes the length-prefixed narrow texts that lie directly on the controller's byte
 * stream, and pads a stream with zeros. Both readers decode a count stored low byte first and hand
 * it to readNarrowText, which does the range check and the read. Both writers convert the text to
 * narrow bytes before they write the count, because the count is in bytes and not in characters.
 * All of it works at the stream's current position, so calls must follow the order of the fields
 * in the file.
 */
#include "fileio/dwg/OdDwgFileController.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/values/OdDwgStream.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdCodePage.h"

#include <algorithm>
#include <vector>

// The filer controller has no class descriptor of its own yet; the file controller's parent is
// the run-time object until it has.
OD_RX_DEFINE_CLASS(OdDwgFileController, OdDbFilerController, nullptr)

namespace {

OdStreamBuf* requireStream(OdStreamBuf* stream) {
  if (!stream)
    throw OdError(eNotApplicable);
  return stream;
}

// byteCount may be at most 4, the size of the buffer. The value 0x0105 with a byteCount of 2 goes
// out as 05 01, whatever the byte order of the host.
void writeLittleEndian(OdStreamBuf* stream, OdUInt32 value, int byteCount) {
  OdUInt8 bytes[4];
  for (int i = 0; i < byteCount; ++i)
    bytes[i] = OdUInt8(value >> (8 * i));
  stream->putBytes(bytes, OdUInt32(byteCount));
}

} // namespace

void OdDwgFileController::readNarrowText(OdString& result, OdInt64 count, bool terminated,
                                         bool withCodePage) {
  OdStreamBuf* in = requireStream(stream());
  const OdUInt64 length = in->length();
  const OdUInt64 position = in->tell();
  // A position at or past the end gives 0 here, where the unsigned subtraction would wrap to a
  // huge number.
  const OdUInt64 left = position < length ? length - position : 0;
  // Checked before the buffer is allocated, so that a damaged count cannot ask for more memory
  // than the stream has bytes.
  if (count < 0 || OdUInt64(count) > left)
    throw OdError_DwgObjectImproperlyRead();
  // Must return before the terminator is taken off, or a count of 0 would give a text length of
  // -1.
  if (count == 0) {
    result = OdString();
    return;
  }
  std::vector<char> bytes(std::size_t(count) + 1, 0);
  in->getBytes(bytes.data(), OdUInt32(count));
  // A terminated count of 6 gives 5 bytes of text; the sixth is still read, which leaves the
  // stream at the next field.
  const int textLength = int(terminated ? count - 1 : count);
  int codePage = CP_UNDEFINED;
  if (withCodePage && database())
    codePage = int(database()->getDWGCODEPAGE());
  result = OdString(bytes.data(), textLength, OdCodePageIndex(codePage));
}

void OdDwgFileController::readString16(OdString& result) {
  OdUInt8 bytes[2];
  requireStream(stream())->getBytes(bytes, 2);
  // Through the signed cast the bytes FF FF become -1, which readNarrowText refuses, and not
  // 65535.
  const OdInt16 count = OdInt16(OdUInt16(bytes[0] | (bytes[1] << 8)));
  readNarrowText(result, count, true, true);
}

void OdDwgFileController::readString32(OdString& result) {
  OdUInt8 bytes[4];
  requireStream(stream())->getBytes(bytes, 4);
  const OdInt32 count = OdInt32(OdUInt32(bytes[0]) | OdUInt32(bytes[1]) << 8 |
                                OdUInt32(bytes[2]) << 16 | OdUInt32(bytes[3]) << 24);
  readNarrowText(result, count, false, false);
}

namespace {

// The narrow form of a text written to a drawing file: in the drawing's code page, the system's
// only without a drawing.
OdAnsiString narrowText(const OdString& value, const OdDbDatabase* database) {
  return OdAnsiString(value, database ? int(database->getDWGCODEPAGE()) : int(CP_CNT));
}

} // namespace

void OdDwgFileController::writeString16(const OdString& value) {
  OdStreamBuf* out = requireStream(stream());
  const OdAnsiString narrow = narrowText(value, database());
  const int length = narrow.length();
  // The count includes the terminator and must fit its 16-bit field.
  if (length > 0x7FFE)
    throw OdError(eInvalidInput);
  // An empty text goes out as 01 00 00, which readString16 reads back as count 1 and length 0.
  writeLittleEndian(out, OdUInt32(length + 1), 2);
  out->putBytes(narrow.chars(), OdUInt32(length));
  out->putByte(0);
}

void OdDwgFileController::writeString32(const OdString& value) {
  OdStreamBuf* out = requireStream(stream());
  const OdAnsiString narrow = narrowText(value, database());
  const int length = narrow.length();
  writeLittleEndian(out, OdUInt32(length), 4);
  out->putBytes(narrow.chars(), OdUInt32(length));
}

void oddwgPutZeros(OdStreamBuf* stream, OdUInt64 count) {
  static constexpr OdUInt8 kZeros[256] = {};
  while (count != 0) {
    // 600 zeros go out as chunks of 256, 256 and 88.
    const OdUInt32 chunk = OdUInt32(std::min<OdUInt64>(count, sizeof kZeros));
    stream->putBytes(kZeros, chunk);
    count -= chunk;
  }
}
