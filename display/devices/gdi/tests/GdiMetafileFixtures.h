#pragma once
// Embedded metafiles for the GDI tests: a metafile object over bytes, and two small metafiles
// written with libuemf.

#include "graphics/vectorise/OdGiMetafile.h"
#include "platform/fonts/WinGdiTypes.h"
#include "runtime/objects/RxObjectImpl.h"

#include <vector>

// A metafile over its bytes: in place, or (m_inPlace false) only copied out. Its clone keeps
// them.
class OdTestMetafile : public OdGiMetafile {
public:
  OdUInt32 bytesSize() const override { return OdUInt32(m_bytes.size()); }
  const OdUInt8* bytes() const override { return m_inPlace ? m_bytes.data() : nullptr; }
  void copyBytes(OdUInt8* buffer) const override;
  OdRxObjectPtr cloneObject() const override;

  std::vector<OdUInt8> m_bytes;
  bool m_inPlace = true;
};

OdSmartPtr<OdTestMetafile> odTestMetafile(std::vector<OdUInt8> bytes);

inline constexpr COLORREF kMetafileBlue = 0xFF0000; // RGB(0, 0, 255)
inline constexpr COLORREF kMetafileRed = 0x0000FF;  // RGB(255, 0, 0)

// An enhanced metafile whose 100 × 100 frame holds a blue rectangle over its left half, without
// outline.
std::vector<OdUInt8> odTestBlueLeftHalfEmf();
// A Windows metafile (no placeable header) that sets no window and fills the rectangle 0..76 ×
// 0..76 red, without outline.
std::vector<OdUInt8> odTestRedQuarterWmf();
