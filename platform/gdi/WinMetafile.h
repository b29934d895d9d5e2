#pragma once
// Metafiles from memory and their player: enhanced metafiles and Windows metafiles (the kind
// drawing previews and OLE presentations hold) drawn onto a device context.

#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

struct HENHMETAFILE__;
using HENHMETAFILE = HENHMETAFILE__*;
struct HMETAFILE__;
using HMETAFILE = HMETAFILE__*;

// How a Windows metafile is to be shown: its mapping mode and, for MM_ANISOTROPIC and
// MM_ISOTROPIC, its size in 0.01 mm.
struct METAFILEPICT {
  LONG mm;
  LONG xExt;
  LONG yExt;
  HMETAFILE hMF;
};

// The header that may precede a Windows metafile in a file: its key, the bounding box in logical
// units and the logical units per inch. Callers skip it before SetWinMetaFileBits.
#pragma pack(push, 2)
struct PlaceableMetafileHeader {
  DWORD key; // kPlaceableMetafileKey
  WORD handle;
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
  WORD unitsPerInch;
  DWORD reserved;
  WORD checksum;
};
#pragma pack(pop)
static_assert(sizeof(PlaceableMetafileHeader) == 22);
inline constexpr DWORD kPlaceableMetafileKey = 0x9AC6CDD7;

// An enhanced metafile from its bytes. Every record's size and position is checked against the
// block first: a block that is no enhanced metafile, or whose records do not fit it, gives null.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits);
// A metafile from the bytes of a Windows metafile (header and records, no placeable header),
// checked as above. `picture` may be null; `reference` is not used.
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* bits, HDC reference,
                                const METAFILEPICT* picture);
// Plays the records into the rectangle (logical coordinates of `hdc`): an enhanced metafile's
// frame, a Windows metafile's window fills it. Records the player does not draw are skipped by
// their size, as are those naming an object beyond the metafile's table or holding counts and
// offsets outside the record. The device context's state (objects, clip, transform, modes,
// path) is as before when the call returns.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
