#pragma once
// The sections of a paged DWG file (2004 and later) known by the first bytes of their data, for
// the recover that rebuilds a lost section map from the pages found.

#include "fileio/dwg/OdStreamWithCrc.h"
#include "fileio/dwg/internal/OdDwgLittleEndian.h"
#include "runtime/OdTypes.h"
#include "runtime/text/OdString.h"

#include <cstring>

// The name of the section whose data starts with `data` (the first `size` bytes of its first
// page); empty for the sections the loader can do without.
inline OdString oddwgSectionNameOf(const OdUInt8* data, OdUInt32 size) {
  static constexpr OdUInt8 kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                                  0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
  static constexpr OdUInt8 kClassesSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                                   0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
  if (size >= 16 && std::memcmp(data, kHeaderSentinel, 16) == 0)
    return OdString(u"AcDb:Header");
  if (size >= 16 && std::memcmp(data, kClassesSentinel, 16) == 0)
    return OdString(u"AcDb:Classes");
  // The objects start with 0x0DCA.
  if (size >= 4 && OdDwgLE::getUInt32(data) == 0x0DCA)
    return OdString(u"AcDb:AcDbObjects");
  // The object map: pages of at most 2032 bytes, each with its size (high byte first) and a
  // CRC-16 after it.
  if (size >= 4) {
    const OdUInt32 pageSize = (OdUInt32(data[0]) << 8) | data[1];
    if (pageSize > 2 && pageSize <= 2032 && pageSize + 2 <= size &&
        oddwgCrc16(0xC0C1, data, pageSize) ==
            ((OdUInt32(data[pageSize]) << 8) | data[pageSize + 1]))
      return OdString(u"AcDb:Handles");
  }
  return OdString();
}
