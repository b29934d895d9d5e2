/*
 * Reads the preview picture stored in a drawing and turns it into pixels, either straight onto a
 * device context or as a framed tile bitmap. Load fills the bitmap and metafile arrays of the
 * preview, and the drawing functions check those bytes before handing them to GDI. Bitmaps pass
 * through CheckPreviewDib, whose view points into the preview's own array, so the preview must
 * outlive the view. Both tile builders share TileCanvas: they paint the content, draw the frame
 * over it and then call finish to take the bitmap.
 */
#include "app/browser/PreviewDib.h"

#include "fileio/dwg/OdDwgReadDispatch.h"
#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinMetafile.h"
#include "runtime/streams/OdFileBuf.h"

#include <cstdint>
#include <cstring>

namespace {

// With sides up to this limit, stride times height stays below 2^32 even at 32 bits per pixel
// (131068 * 32767 = 4294705156), so biSizeImage can hold the product.
constexpr std::uint32_t kMaxSide = 32767;

// Copies the value out because file data may sit at an address not aligned for T. The caller must
// have checked that offset + sizeof(T) lies inside the data.
template <typename T>
T readAt(const BYTE* data, std::size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof(T));
  return value;
}

bool hasPreviewEnding(const CString& path) {
  if (path.GetLength() < 4)
    return false;
  CString ending = path.Right(4);
  ending.MakeLower();
  return ending == u".dwg" || ending == u".dxf";
}

// The tile look: the grey frame through (0, 0), (W - 2, 0), (W - 2, H - 2), (0, H - 2) and the
// light line along column W - 1 and row H - 1.
void drawTileFrame(HDC hdc, int width, int height) {
  HPEN dark = CreatePen(PS_SOLID, 1, RGB(142, 142, 142));
  HGDIOBJ old = SelectObject(hdc, dark);
  MoveToEx(hdc, 0, 0, nullptr);
  LineTo(hdc, width - 2, 0);
  LineTo(hdc, width - 2, height - 2);
  LineTo(hdc, 0, height - 2);
  LineTo(hdc, 0, 0);
  // Selecting the light pen releases the dark one from the device context, and restoring the old
  // pen later releases the light one, so both can be deleted.
  HPEN light = CreatePen(PS_SOLID, 1, RGB(193, 193, 193));
  SelectObject(hdc, light);
  MoveToEx(hdc, width - 1, 0, nullptr);
  LineTo(hdc, width - 1, height - 1);
  // LineTo leaves out its end point, so the line runs to -1 to colour column 0 as well.
  LineTo(hdc, -1, height - 1);
  SelectObject(hdc, old);
  DeleteObject(dark);
  DeleteObject(light);
}

// A W x H bitmap compatible with `hdc`, filled with the background and selected into a memory
// device context; both null when either cannot be made.
struct TileCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;

  TileCanvas(HDC reference, int width, int height, COLORREF background) {
    if (width < 1 || height < 1)
      return;
    dc = CreateCompatibleDC(reference);
    // The bitmap is made from the reference device context because a new memory context holds a
    // monochrome bitmap, and one compatible with that would lose its colours.
    bitmap = dc ? CreateCompatibleBitmap(reference, width, height) : nullptr;
    if (!bitmap) {
      if (dc)
        DeleteDC(dc);
      dc = nullptr;
      return;
    }
    oldBitmap = SelectObject(dc, bitmap);
    HBRUSH brush = CreateSolidBrush(background);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  // The bitmap, released from the memory device context.
  HBITMAP finish() {
    if (!dc)
      return nullptr;
    // The bitmap must leave the memory context before other code can select or delete it. Clearing
    // dc makes a second call return null, so the destructor frees nothing that was already handed
    // out.
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    dc = nullptr;
    return std::exchange(bitmap, nullptr);
  }
  ~TileCanvas() {
    if (HBITMAP left = finish())
      DeleteObject(left);
  }
};

} // namespace

bool CheckPreviewDib(const BYTE* data, std::size_t size, PreviewDibView& view) {
  if (!data || size < sizeof(BITMAPINFOHEADER))
    return false;
  BITMAPINFOHEADER header = readAt<BITMAPINFOHEADER>(data, 0);
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size)
    return false;
  const std::int64_t width = header.biWidth;
  // Widened to 64 bits before the sign change, since the lowest 32-bit value has no positive
  // counterpart. A negative height marks rows stored top-down.
  const std::int64_t height =
      header.biHeight < 0 ? -std::int64_t(header.biHeight) : header.biHeight;
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
    return false;
  const WORD bits = header.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return false;
  std::uint64_t tableBytes = 0;
  if (header.biCompression == BI_BITFIELDS) {
    if (bits != 16 && bits != 32)
      return false;
    tableBytes = 3 * sizeof(DWORD);
  } else if (header.biCompression == BI_RGB) {
    tableBytes = bits <= 8 ? (std::uint64_t(1) << bits) * sizeof(RGBQUAD) : 0;
  } else {
    return false;
  }
  // Masks stored inside a longer header are copied with the table's room.
  std::uint64_t tableStart = header.biSize;
  if (header.biCompression == BI_BITFIELDS && header.biSize >= sizeof(BITMAPINFOHEADER) + 12)
    tableStart = sizeof(BITMAPINFOHEADER);
  // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
  // units, so 16 bytes.
  const std::uint64_t stride = ((std::uint64_t(width) * bits + 31) / 32) * 4;
  // The pixels follow the table, or the header if that reaches further. An 8-bit picture with a
  // 40-byte header starts at 40 + 1024 = 1064; masks inside a 108-byte header end at 52, so its
  // pixels start at 108.
  const std::uint64_t pixelsAt = std::max<std::uint64_t>(tableStart + tableBytes, header.biSize);
  if (pixelsAt + stride * std::uint64_t(height) > size)
    return false;
  // The copied header is cut to its 40-byte form, so GDI looks for the table right behind it,
  // where the copy below puts it. biHeight keeps its sign, which preserves the row order. The view
  // is untouched on the failing paths above.
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biClrUsed = bits <= 8 ? DWORD(1) << bits : 0;
  header.biClrImportant = 0;
  header.biSizeImage = DWORD(stride * std::uint64_t(height));
  std::memset(view.table, 0, sizeof(view.table));
  std::memcpy(view.table, &header, sizeof(header));
  std::memcpy(view.table + sizeof(header), data + tableStart, std::size_t(tableBytes));
  view.info = reinterpret_cast<const BITMAPINFO*>(view.table);
  view.bits = data + pixelsAt;
  view.width = int(width);
  view.height = int(height);
  return true;
}

// Here e is the fitted height and f the fitted width. The longer side is limited first, and if the
// other still overflows, both shrink again. A 200 x 180 picture (w x h) in a 110 x 60 box gives f
// = 110, e = 99, then f = 60 * 110 / 99 = 66, e = 60, with left = 22. Division rounds down, so a
// very thin picture can end up with a side of 0.
CRect FitPreviewRect(int pictureHeight, int pictureWidth, int boxWidth, int boxHeight) {
  const std::int64_t h = pictureHeight, w = pictureWidth, W = boxWidth, H = boxHeight;
  if (h <= 0 || w <= 0 || W <= 0 || H <= 0)
    return CRect(0, 0, 0, 0);
  std::int64_t e = 0, f = 0;
  if (w < h) {
    e = std::min(h, H);
    f = w * e / h;
    if (f > W) {
      e = W * e / f;
      f = W;
    }
  } else {
    f = std::min(w, W);
    e = h * f / w;
    if (e > H) {
      f = H * f / e;
      e = H;
    }
  }
  const int left = int((W - f) / 2), top = int((H - e) / 2);
  return CRect(left, top, left + int(f), top + int(e));
}

void CPreviewDIB::Load(LPCTSTR path) {
  // Cleared before the ending is tested, so a reused object never shows the previous file's
  // picture, even when the new path is refused.
  m_preview.m_header.clear();
  m_preview.m_bmp.clear();
  m_preview.m_wmf.clear();
  const CString name(path ? path : u"");
  if (!hasPreviewEnding(name))
    return;
  try {
    OdSmartPtr<OdRdFileBuf> stream = OdRdFileBuf::createObject();
    stream->open(OdString(name.GetString()), 64, 0x80000000, 3);
    oddbReadPreviewImage(stream.get(), &m_preview);
  } catch (...) {
    // An unreadable preview leaves what was read; the browser shows its text tile.
  }
}

bool CPreviewDIB::HasBitmap() const {
  PreviewDibView view;
  return CheckPreviewDib(m_preview.m_bmp.asArrayPtr(), m_preview.m_bmp.length(), view);
}

void CPreviewDIB::Draw(HDC hdc, int x, int y, int width, int height) {
  // The metafile is tried only when the bitmap array is empty; a bitmap that fails its check ends
  // the drawing.
  if (!m_preview.m_bmp.isEmpty()) {
    PreviewDibView view;
    if (!CheckPreviewDib(m_preview.m_bmp.asArrayPtr(), m_preview.m_bmp.length(), view))
      return;
    const CRect fit = FitPreviewRect(view.height, view.width, width, height);
    if (fit.IsRectEmpty())
      return;
    StretchDIBits(hdc, x + fit.left, y + fit.top, fit.Width(), fit.Height(), 0, 0, view.width,
                  view.height, view.bits, view.info, DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  const BYTE* data = m_preview.m_wmf.asArrayPtr();
  std::size_t size = m_preview.m_wmf.length();
  if (!data || size < sizeof(PlaceableMetafileHeader))
    return;
  // Only a placeable metafile tells its size; without one nothing is drawn.
  const auto placeable = readAt<PlaceableMetafileHeader>(data, 0);
  if (placeable.key != kPlaceableMetafileKey || placeable.unitsPerInch == 0)
    return;
  // Converts metafile units to 254 per inch: 2880 units at 1440 per inch become 508. Reversed
  // bounds give a negative size, which FitPreviewRect answers with an empty rectangle.
  const int pictureHeight = (int(placeable.bottom) - placeable.top) * 254 / placeable.unitsPerInch;
  const int pictureWidth = (int(placeable.right) - placeable.left) * 254 / placeable.unitsPerInch;
  data += sizeof(PlaceableMetafileHeader);
  size -= sizeof(PlaceableMetafileHeader);
  constexpr std::size_t kMetaHeader = 18;
  if (size < kMetaHeader)
    return;
  const WORD type = readAt<WORD>(data, 0);
  // The metafile header gives its size in 16-bit words, hence the doubling. It must cover the
  // header and stay inside the array, because SetWinMetaFileBits reads that many bytes.
  const std::uint64_t bytes = std::uint64_t(readAt<DWORD>(data, 6)) * 2;
  if ((type != 1 && type != 2) || bytes < kMetaHeader || bytes > size)
    return;
  const CRect fit = FitPreviewRect(pictureHeight, pictureWidth, width, height);
  if (fit.IsRectEmpty())
    return;
  HENHMETAFILE metafile = SetWinMetaFileBits(UINT(bytes), data, nullptr, nullptr);
  if (!metafile)
    return;
  RECT target{x + fit.left, y + fit.top, x + fit.right, y + fit.bottom};
  PlayEnhMetaFile(hdc, metafile, &target);
  DeleteEnhMetaFile(metafile);
}

HBITMAP CreateDibThumbnail(HDC hdc, int tileWidth, int tileHeight, int pictureWidth,
                           int pictureHeight, const CPreviewDIB& preview) {
  PreviewDibView view;
  if (!CheckPreviewDib(preview.m_preview.m_bmp.asArrayPtr(), preview.m_preview.m_bmp.length(),
                       view))
    return nullptr;
  TileCanvas tile(hdc, tileWidth, tileHeight, preview.m_crBackground);
  if (!tile.dc)
    return nullptr;
  // A picture larger than the tile gets a negative offset and is clipped evenly on both sides.
  StretchDIBits(tile.dc, (tileWidth - pictureWidth) / 2, (tileHeight - pictureHeight) / 2,
                pictureWidth, pictureHeight, 0, 0, view.width, view.height, view.bits, view.info,
                DIB_RGB_COLORS, SRCCOPY);
  drawTileFrame(tile.dc, tileWidth, tileHeight);
  return tile.finish();
}

HBITMAP CreateTextThumbnail(HDC hdc, int tileWidth, int tileHeight, const CPreviewDIB& preview) {
  TileCanvas tile(hdc, tileWidth, tileHeight, preview.m_crBackground);
  if (!tile.dc)
    return nullptr;
  LOGFONTW logFont{};
  // A negative height asks for the character height without internal leading.
  logFont.lfHeight = -11;
  logFont.lfWeight = FW_NORMAL;
  std::memcpy(logFont.lfFaceName, u"Arial", sizeof(u"Arial"));
  HFONT font = CreateFontIndirectW(&logFont);
  HGDIOBJ oldFont = font ? SelectObject(tile.dc, font) : nullptr;
  SetTextColor(tile.dc, RGB(0, 0, 0));
  SetBkColor(tile.dc, preview.m_crBackground);
  SetBkMode(tile.dc, OPAQUE);
  RECT all{0, 0, tileWidth, tileHeight};
  // DT_VCENTER takes effect only together with DT_SINGLELINE.
  DrawTextW(tile.dc, preview.m_strText, preview.m_strText.GetLength(), &all,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Without a font the text is drawn in the context's default one, and there is nothing to
  // restore.
  if (font) {
    SelectObject(tile.dc, oldFont);
    DeleteObject(font);
  }
  drawTileFrame(tile.dc, tileWidth, tileHeight);
  return tile.finish();
}
