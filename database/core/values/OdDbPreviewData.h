#pragma once
// The preview images a drawing file carries: header data, a BMP, a WMF and a PNG image, each as
// the file stores it (empty when the file has none).

#include "database/core/values/OdBinaryData.h"

class OdDbPreviewData {
public:
  OdBinaryData m_header;
  OdBinaryData m_bmp;
  OdBinaryData m_wmf;
  OdBinaryData m_png;

  void clear() {
    m_header.clear();
    m_bmp.clear();
    m_wmf.clear();
    m_png.clear();
  }
  bool hasImage() const { return !m_bmp.isEmpty() || !m_wmf.isEmpty() || !m_png.isEmpty(); }

  // Rebuilds the bitmap from the PNG image through the raster-services module
  // ("RxRasterServices", loaded by name): the PNG read, saved as BMP and read back, then written
  // as a device-independent bitmap (40-byte information header, palette, pixel rows) and the PNG
  // emptied. False without PNG data (nothing changes), and false with an empty bitmap when the
  // module is missing, lacks PNG, or the image does not read or convert. OdError 63 for a module
  // of that name that is no raster-services module.
  bool convertPngToBitmap();
};
