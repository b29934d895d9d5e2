#pragma once
// Metafiles written with libuemf's record functions, for tests: a writer starts a scratch file
// and its handle table with the header record, appends the records the test makes and returns
// the finished file's bytes.

#include <uemf.h>
#include <uwmf.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace gditest {

// An enhanced metafile (EMF) or a Windows metafile (WMF, which libuemf's writer puts behind a
// placeable header).
template <bool Enhanced>
class UemfWriter {
public:
  using Track = std::conditional_t<Enhanced, EMFTRACK, WMFTRACK>;
  using Handles = std::conditional_t<Enhanced, EMFHANDLES, WMFHANDLES>;

  // Takes the header record (U_EMRHEADER_set, U_WMRHEADER_set).
  explicit UemfWriter(char* header);
  ~UemfWriter();
  UemfWriter(const UemfWriter&) = delete;
  UemfWriter& operator=(const UemfWriter&) = delete;

  Handles* handles() const { return m_handles; }
  // Takes a record made by a libuemf *_set function (and frees it).
  void append(char* record);
  // Creates and selects a pen of the style (zero width) or a solid brush of the colour.
  void selectPen(std::uint16_t style, U_COLORREF color);
  void selectSolidBrush(U_COLORREF color);
  // Appends the end-of-file record and returns the file's bytes; the file is removed.
  std::vector<std::uint8_t> finish();

private:
  std::string m_path;
  Track* m_track = nullptr;
  Handles* m_handles = nullptr;
};

using EmfWriter = UemfWriter<true>;
using WmfWriter = UemfWriter<false>;

extern template class UemfWriter<true>;
extern template class UemfWriter<false>;

} // namespace gditest
