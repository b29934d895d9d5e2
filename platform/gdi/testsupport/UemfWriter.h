#pragma once
// Metafiles written with libuemf's record functions, for tests: a writer starts a scratch file
// and its handle table, appends the records the test makes and returns the finished file's bytes.

#include <uemf.h>
#include <uwmf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gditest {

// An enhanced metafile; its header record is the first the test appends.
class EmfWriter {
public:
  EmfWriter();
  ~EmfWriter();
  EmfWriter(const EmfWriter&) = delete;
  EmfWriter& operator=(const EmfWriter&) = delete;

  EMFHANDLES* handles() const { return m_handles; }
  // Takes a record made by a libuemf *_set function (and frees it).
  void append(char* record);
  // Creates and selects a pen of the style (zero width) or a solid brush of the colour.
  void selectPen(std::uint16_t style, U_COLORREF color);
  void selectSolidBrush(U_COLORREF color);
  // Appends the end-of-file record and returns the file's bytes; the file is removed.
  std::vector<std::uint8_t> finish();

private:
  std::string m_path;
  EMFTRACK* m_track = nullptr;
  EMFHANDLES* m_handles = nullptr;
};

// A Windows metafile of `size` inches at `dpi`, which libuemf's writer puts behind a placeable
// header.
class WmfWriter {
public:
  WmfWriter(U_PAIRF size, unsigned int dpi);
  ~WmfWriter();
  WmfWriter(const WmfWriter&) = delete;
  WmfWriter& operator=(const WmfWriter&) = delete;

  WMFHANDLES* handles() const { return m_handles; }
  // Takes a record made by a libuemf *_set function (and frees it).
  void append(char* record);
  // Creates and selects a pen of the style (zero width) or a solid brush of the colour.
  void selectPen(std::uint16_t style, U_COLORREF color);
  void selectSolidBrush(U_COLORREF color);
  // Appends the end-of-file record and returns the file's bytes; the file is removed.
  std::vector<std::uint8_t> finish();

private:
  std::string m_path;
  WMFTRACK* m_track = nullptr;
  WMFHANDLES* m_handles = nullptr;
};

} // namespace gditest
