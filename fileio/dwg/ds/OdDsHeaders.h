#pragma once
// The headers of the data-storage file that DWG 2004 and later drawings keep in their
// "AcDb:AcDsPrototype_1b" section: the file header at its start and the header of each segment.
// Both are flat little-endian records, read and written through a flat filer.

#include "runtime/OdTypes.h"

class OdDbDwgFiler;

namespace OdDs {

// The fill bytes of the data-storage writer: segment headers end with its first eight bytes;
// alignment fill comes from later positions.
inline constexpr char kFillLiteral[] =
    "UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUpppppppppppppppppppppppppppppppppppppppppp"
    "ppppppppppppppppppppppssssssssssssssssbbbbbbbbbbbbbbbbsegidx";

// Fourteen 32-bit values (56 bytes).
struct FileHeader {
  static constexpr int kValueCount = 14;

  // The segment index: its offset from the start of the data-storage file and its entry count.
  OdUInt32 segmentIndexOffset() const { return m_values[6]; }
  OdUInt32 segmentIndexEntryCount() const { return m_values[8]; }

  void read(OdDbDwgFiler* filer);
  void write(OdDbDwgFiler* filer) const;

  OdUInt32 m_values[kValueCount] = {};
};

// A segment's header (48 bytes): 16-bit signature, 6-character name without terminator, eight
// 32-bit values and eight fill bytes ("U" when written, skipped when read).
struct SegmentHeader {
  static constexpr int kValueCount = 8;

  void read(OdDbDwgFiler* filer);
  // The third value is written as 48 when the second is 1.
  void write(OdDbDwgFiler* filer) const;

  OdUInt16 m_signature = 0;
  char m_name[6] = {};
  // Set to 0 on reading.
  OdUInt32 m_reserved = 0;
  OdUInt32 m_values[kValueCount] = {};
};

} // namespace OdDs
