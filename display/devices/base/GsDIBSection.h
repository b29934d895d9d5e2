#pragma once
// GsDIBSection: one bottom-up DIB section selected into its own memory device context, so that a
// device can render into memory and read the pixels back as scan lines.

#include "platform/fonts/WinGdiTypes.h"
#include "runtime/OdTypes.h"

#include <vector>

class GsDIBSection {
public:
  GsDIBSection() = default;
  ~GsDIBSection();
  GsDIBSection(const GsDIBSection&) = delete;
  GsDIBSection& operator=(const GsDIBSection&) = delete;

  // Makes (or keeps, when size and depth are those asked) the section; the memory device context
  // is made on first use. OdError 5 for a size not above 0 or a depth other than 1, 2, 4, 8, 16,
  // 24 or 32; 9 when the header cannot be allocated; 312 when the section cannot be made.
  void create(int width, int height, int bitsPerPixel);
  // Deletes the section, putting the memory device context's previous bitmap back; the memory
  // device context stays.
  void release();

  // Of the section; 0 when there is none.
  int width() const;
  int height() const;
  int bitsPerPixel() const;
  // Bytes of one row: width x depth in whole bytes, rounded up to a multiple of 4.
  OdUInt32 scanLineSize() const;
  // Copies `count` rows from row `first` (bottom-up, as the section stores them); OdError 5,
  // copying nothing, for rows beyond the height.
  void copyScanLines(OdUInt8* destination, OdUInt32 first, OdUInt32 count) const;
  // The pixel bits; null when there is no section.
  OdUInt8* bits() const { return static_cast<OdUInt8*>(m_bits); }
  HDC memoryDC() const { return m_dc; }
  HBITMAP bitmap() const { return m_section; }

  // Fills the colour table (blue, green, red, flags per entry) from a logical palette and sets it
  // on the section.
  void setColorTable(HPALETTE palette);
  // Entries of 4 bytes: blue, green, red, flags.
  const std::vector<OdUInt32>& colorTable() const { return m_colorTable; }

private:
  void* m_bits = nullptr;
  HBITMAP m_section = nullptr;
  HGDIOBJ m_previous = nullptr;
  HDC m_dc = nullptr;
  std::vector<OdUInt32> m_colorTable;
};
