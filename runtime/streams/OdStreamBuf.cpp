/*
 * Supplies default stream operations, so that a derived class can override a few and get the rest.
 * One-byte calls go through getBytes and putBytes, tell and rewind through seek, and the end test
 * compares tell with length. Operations without such a route fail as not applicable.
 */
#include "runtime/streams/OdStreamBuf.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/OdSeekTarget.h"

#include <algorithm>

OD_RX_DEFINE_CLASS(OdStreamBuf, OdRxObject, nullptr)

OdString OdStreamBuf::fileName() {
  odrxThrowNotApplicable();
}

bool OdStreamBuf::isEof() {
  const OdUInt64 size = length();
  return tell() >= size;
}

OdUInt64 OdStreamBuf::tell() {
  // A zero move reports the position. A derived seek that calls tell needs its own tell, or the
  // two would call each other without end.
  return seek(0, OdSeek::kFromCurrent);
}

OdUInt64 OdStreamBuf::length() {
  odrxThrowNotApplicable();
}

void OdStreamBuf::flush() {
  odrxThrowNotApplicable();
}

void OdStreamBuf::truncate() {
  odrxThrowNotApplicable();
}

void OdStreamBuf::rewind() {
  seek(0, OdSeek::kFromStart);
}

OdUInt64 OdStreamBuf::seek(OdInt64, OdInt32) {
  odrxThrowNotApplicable();
}

OdUInt8 OdStreamBuf::getByte() {
  OdUInt8 value = 0;
  getBytes(&value, 1);
  return value;
}

void OdStreamBuf::getBytes(void*, OdUInt32) {
  odrxThrowNotApplicable();
}

void OdStreamBuf::putByte(OdUInt8 value) {
  putBytes(&value, 1);
}

void OdStreamBuf::putBytes(const void*, OdUInt32) {
  odrxThrowNotApplicable();
}

void OdStreamBuf::copyDataTo(OdStreamBuf* destination, OdUInt64 start, OdUInt64 end) {
  if (!destination)
    throw OdError(eInvalidInput);
  if (start == 0 && end == 0) {
    start = tell();
    end = length();
  } else {
    // Moves only for an explicit range; the default range begins where the stream already stands.
    seek(static_cast<OdInt64>(start), OdSeek::kFromStart);
  }
  if (end <= start)
    return;
  // The full 64-bit range, in pieces of the buffer's size.
  OdUInt8 buffer[4096];
  for (OdUInt64 left = end - start; left != 0;) {
    const auto chunk = static_cast<OdUInt32>(std::min<OdUInt64>(left, sizeof buffer));
    getBytes(buffer, chunk);
    destination->putBytes(buffer, chunk);
    left -= chunk;
  }
}

OdUInt32 OdStreamBuf::getShareMode() {
  return 0;
}

void OdStreamBuf::putAllBytes(OdStreamBuf* destination, const OdUInt8* data, OdUInt64 size) {
  while (size != 0) {
    // One write takes at most 2 GiB, so 5 GiB goes out as 2, 2 and 1 GiB.
    const auto chunk = static_cast<OdUInt32>(std::min<OdUInt64>(size, 0x80000000u));
    destination->putBytes(data, chunk);
    data += chunk;
    size -= chunk;
  }
}

OdUInt64 odrxSeekTarget(OdInt64 offset, OdInt32 origin, OdUInt64 current, OdUInt64 length) {
  OdUInt64 base = 0;
  switch (origin) {
  case OdSeek::kFromStart:
    break;
  case OdSeek::kFromCurrent:
    base = current;
    break;
  case OdSeek::kFromEnd:
    base = length;
    break;
  default:
    throw OdError(eInvalidInput);
  }
  // Unsigned wrap-around performs the signed move: from 6, an offset of -6 gives 0, while -7 gives
  // 2^64 - 1 and fails the test below. A target equal to the length is accepted.
  const OdUInt64 target = base + static_cast<OdUInt64>(offset);
  if (target > length)
    throw OdError(eUnexpectedEndOfFile);
  return target;
}
