/*
 * Wraps metafile bytes in an object that the GDI geometry can play, and writes two small pictures
 * with libuemf to fill it. Records act on the state left by earlier ones, so both builders select
 * the null pen and the brush before their single rectangle.
 */
#include "display/devices/gdi/tests/GdiMetafileFixtures.h"

#include "platform/gdi/testsupport/UemfWriter.h"

#include <cstring>

// The caller's buffer must hold at least bytesSize() bytes.
void OdTestMetafile::copyBytes(OdUInt8* buffer) const {
  std::memcpy(buffer, m_bytes.data(), m_bytes.size());
}

OdRxObjectPtr OdTestMetafile::cloneObject() const {
  OdSmartPtr<OdTestMetafile> copy = odTestMetafile(m_bytes);
  // The factory leaves m_inPlace at true, so the flag is carried over separately.
  copy->m_inPlace = m_inPlace;
  return copy;
}

OdSmartPtr<OdTestMetafile> odTestMetafile(std::vector<OdUInt8> bytes) {
  OdSmartPtr<OdTestMetafile> metafile = OdRxObjectImpl<OdTestMetafile>::createObject();
  metafile->m_bytes = std::move(bytes);
  return metafile;
}

std::vector<OdUInt8> odTestBlueLeftHalfEmf() {
  // 96 dots per inch: a 100-pixel frame is 2646 hundredths of a millimetre.
  gditest::EmfWriter writer(U_EMRHEADER_set(U_RECTL{0, 0, 99, 99}, U_RECTL{0, 0, 2646, 2646},
                                            nullptr, 0, nullptr, sizel_set(960, 960),
                                            sizel_set(254, 254), 0));
  writer.selectPen(U_PS_NULL, colorref3_set(0, 0, 0));
  writer.selectSolidBrush(colorref3_set(0, 0, 255));
  // The rectangle overshoots the frame at the left, top and bottom, so only its right edge, at 50
  // of 100, shows.
  writer.append(U_EMRRECTANGLE_set(U_RECTL{-10, -10, 50, 110}));
  return writer.finish();
}

std::vector<OdUInt8> odTestRedQuarterWmf() {
  U_PAIRF size{1.0f, 1.0f};
  gditest::WmfWriter writer(U_WMRHEADER_set(&size, 96));
  writer.selectPen(U_PS_NULL, colorref3_set(0, 0, 0));
  writer.selectSolidBrush(colorref3_set(255, 0, 0));
  writer.append(U_WMRRECTANGLE_set(U_RECT16{0, 0, 76, 76}));
  // Without the placeable header that the writer puts first.
  std::vector<OdUInt8> bytes = writer.finish();
  constexpr std::size_t kPlaceableHeader = 22;
  if (bytes.size() > kPlaceableHeader)
    bytes.erase(bytes.begin(), bytes.begin() + kPlaceableHeader);
  return bytes;
}
