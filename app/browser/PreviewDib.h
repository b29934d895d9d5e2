#pragma once
// The preview picture of a drawing file and the tiles of the browser list: a drawing's preview
// bitmap stretched into a framed tile, or one line of text in one.

#include "database/core/values/OdDbPreviewData.h"
#include "platform/mfc/featurepack/AfxFeaturePack.h"

#include <cstddef>

// A preview bitmap checked against its array: a copy of its header with its colour table or
// masks (the table entries the pixels may use, never beyond the array) and the pixels.
struct PreviewDibView {
  const BITMAPINFO* info = nullptr; // points into `table`
  const BYTE* bits = nullptr;
  int width = 0;
  int height = 0; // |biHeight|
  alignas(4) BYTE table[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)] = {};
};

// Checks a device-independent bitmap held in `size` bytes: a header of at least 40 bytes inside
// the array, width and |height| in 1..32767, 1, 4, 8, 16, 24 or 32 bits per pixel, BI_RGB or
// BI_BITFIELDS (16 and 32 bits, with its three masks), the colour table (2, 16 or 256 entries for
// 1, 4 and 8 bits) and the rows inside the array. False for anything else.
bool CheckPreviewDib(const BYTE* data, std::size_t size, PreviewDibView& view);

// Fits a picture of h x w into a box of W x H, never enlarging it, centred; integer arithmetic.
// An empty rectangle for a picture or box without area.
CRect FitPreviewRect(int pictureHeight, int pictureWidth, int boxWidth, int boxHeight);

class CAbstractPreview {
public:
  virtual ~CAbstractPreview() = default;
  virtual void Load(LPCTSTR path) = 0;
  virtual void Draw(HDC hdc, int x, int y, int width, int height) = 0;
};

class CPreviewDIB : public CAbstractPreview {
public:
  // Reads the preview record of a ".dwg" or ".dxf" file (the ending's case ignored); every error
  // is swallowed and leaves what was read before it.
  void Load(LPCTSTR path) override;
  // The bitmap, else the metafile, fitted into the rectangle; nothing for a preview that fails
  // its checks.
  void Draw(HDC hdc, int x, int y, int width, int height) override;
  // The bitmap passes CheckPreviewDib.
  bool HasBitmap() const;

  OdDbPreviewData m_preview;
  CString m_strText = u"No Thumbnail!";
  COLORREF m_crBackground = 0xFFFFFF;
};

// A tile of W x H: the background, the preview bitmap stretched to exactly w x h at
// ((W - w) / 2, (H - h) / 2), the frame. Null when the bitmap fails its checks or no bitmap could
// be made; the caller deletes the bitmap.
HBITMAP CreateDibThumbnail(HDC hdc, int tileWidth, int tileHeight, int pictureWidth,
                           int pictureHeight, const CPreviewDIB& preview);
// A tile of W x H: the background, the preview's text centred in "Arial" at 11 px, the frame.
HBITMAP CreateTextThumbnail(HDC hdc, int tileWidth, int tileHeight, const CPreviewDIB& preview);
