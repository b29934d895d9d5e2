/*
 * Tells the input kind from the leading bytes by handing them to the package reader's probe, then
 * steps back by as many bytes as it read.
 */
#include "modules/dwfimport/import/DwfFileProbe.h"

#include "platform/dwf/DwfPackage.h"
#include "runtime/streams/OdStreamBuf.h"

#include <algorithm>
#include <cstdint>

namespace TD_DWF_IMPORT {

int probeDwfFileType(OdStreamBuf& stream) {
  constexpr OdUInt64 kHeaderSize = 12;
  const OdUInt64 length = stream.length();
  const OdUInt64 position = stream.tell();
  // At position 95 of 100 bytes this gives 5.
  const OdUInt64 count = position < length ? std::min(length - position, kHeaderSize) : 0;
  std::uint8_t header[kHeaderSize] = {};
  if (count)
    stream.getBytes(header, static_cast<OdUInt32>(count));
  stream.seek(-static_cast<OdInt64>(count), OdSeek::kFromCurrent);
  return DWFPackageReader::probe(header, static_cast<std::size_t>(count));
}

} // namespace TD_DWF_IMPORT
