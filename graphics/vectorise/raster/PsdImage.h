#pragma once
// The PSD decoder: reads the merged picture of a Photoshop document (version 1) into 24-bit pixels
// laid out as a DIB's (blue, green, red; rows bottom-up, each padded to 4 bytes). It answers a
// result code and never shows a message.

#include <cstdint>
#include <vector>

#include "platform/fonts/WinGdiTypes.h"
#include "runtime/text/OdString.h"

class OdStreamBuf;

class CPsdImage {
public:
  CPsdImage() = default;
  ~CPsdImage();
  CPsdImage(const CPsdImage&) = delete;
  CPsdImage& operator=(const CPsdImage&) = delete;

  // 0 when the picture was decoded (also when the file ends before its image data, which leaves
  // no picture), or a negative code: -1 cannot open, -2 header, -3 colour mode data, -4 image
  // resources, -6 image data (sizes out of range or memory exhausted), -9 no picture for the
  // depth, -10/-11 ZIP compression, -12 an unknown compression.
  int Load(const OdString& path);
  // The same from the stream's position to its end (-1 without a stream).
  int Load(OdStreamBuf* stream);

  // The decoded picture, owned by the decoder: replaced by the next load, deleted with it.
  bool hasPicture() const { return m_bPicture; }
  const std::uint8_t* pixels() const { return m_bPicture ? m_pixels.data() : nullptr; }
  // Bytes per row of pixels().
  OdUInt32 pitch() const { return OdUInt32((OdInt64(m_nWidth) * 3 + 3) / 4 * 4); }
  // The resolution the picture asks for (3780, 96 dpi, without one).
  OdInt32 xPelsPerMeter() const;
  OdInt32 yPelsPerMeter() const;
  OdInt32 width() const { return m_nWidth; }
  OdInt32 height() const { return m_nHeight; }
  OdInt16 channels() const { return m_nChannels; }
  OdInt16 depth() const { return m_nDepth; }
  OdInt16 colourMode() const { return m_nColourMode; }
  // Colour conversions (components 0..1 for CMYK ink, CIE L*a*b* with the D65 white point, XYZ on
  // the 0..100 scale) to a COLORREF.
  static COLORREF CmykToRgb(double c, double m, double y, double k);
  static COLORREF LabToRgb(int l, int a, int b);
  static COLORREF XyzToRgb(double x, double y, double z);

private:
  class Reader;
  int ReadHeader(Reader& in);
  int ReadColourModeData(Reader& in);
  int ReadImageResources(Reader& in);
  void SkipLayerAndMaskInfo(Reader& in);
  int ReadImageData(Reader& in);
  int CreatePixels();
  void ConvertToPixels(const std::vector<std::uint16_t>& samples, OdInt64 pixels);
  void deletePixels();
  int LoadFrom(Reader& in);

  std::vector<std::uint8_t> m_pixels;
  bool m_bPicture = false;
  OdInt16 m_nChannels = -1;
  OdInt32 m_nHeight = -1;
  OdInt32 m_nWidth = -1;
  OdInt16 m_nDepth = -1;
  OdInt16 m_nColourMode = -1;
  OdInt32 m_nColourModeDataLength = -1;
  std::vector<std::uint8_t> m_colourModeData;
  OdInt16 m_nIndexedColourCount = -1;
  OdInt16 m_nTransparencyIndex = -1;
  OdInt32 m_nGlobalAngle = 30;
  OdInt16 m_nHorizontalResolution = 0;
  OdInt16 m_nVerticalResolution = 0;
  bool m_bResolutionPresent = false;
  OdInt16 m_oldHeader[5] = {};
  bool m_bOldHeaderPresent = false;
  bool m_bDisplayInfoPresent = false;
  OdInt32 m_thumbnailHeader[6] = {};
  bool m_bThumbnailPresent = false;
  bool m_bFlag1034 = false;
};
