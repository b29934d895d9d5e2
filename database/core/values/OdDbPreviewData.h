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
};
