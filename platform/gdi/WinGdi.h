#pragma once
// GDI drawing on device contexts: pens, brushes, palettes, bitmaps and DIB sections, lines and
// areas, paths and clipping, blits with raster operations, gradients and text.
//
// A device context draws on a memory bitmap (CreateCompatibleDC with a bitmap selected), a
// window's image (GetDC, platform/user) or a target another library supplies
// (platform/gdi/WinPaintTarget.h). Coordinates are logical: the world transform (GM_ADVANCED)
// and then the window origin take them to device pixels; only MM_TEXT is mapped. Pixels follow
// GDI's rules: an area covers the pixels whose centres lie inside it (top and left edges in,
// bottom and right edges out), a one-pixel line leaves out its end pixel, patterns and hatches
// are aligned to the device origin, and drawing leaves the fourth byte of a 32-bit pixel 0.
// Device contexts and the objects selected into them serve one thread at a time.

#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinGdiObjects.h"
#include "platform/fonts/WinGdiTypes.h"
#include "platform/win32/WinTypes.h"

#include <memory>

// Background modes, fill modes, graphics modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;
inline constexpr int GM_COMPATIBLE = 1;
inline constexpr int GM_ADVANCED = 2;
inline constexpr DWORD MWT_IDENTITY = 1;
inline constexpr DWORD MWT_LEFTMULTIPLY = 2;
inline constexpr DWORD MWT_RIGHTMULTIPLY = 3;

// Region kinds and combinations.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_COPY = 5;

// PolyDraw point types.
inline constexpr BYTE PT_CLOSEFIGURE = 1;
inline constexpr BYTE PT_LINETO = 2;
inline constexpr BYTE PT_BEZIERTO = 4;
inline constexpr BYTE PT_MOVETO = 6;

// Colour tables of DIB calls: RGBQUADs, or 16-bit indices into the selected palette.
inline constexpr UINT DIB_RGB_COLORS = 0;
inline constexpr UINT DIB_PAL_COLORS = 1;

// System colours.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD SRCPAINT = 0x00EE0086;
inline constexpr DWORD SRCAND = 0x008800C6;
inline constexpr DWORD SRCINVERT = 0x00660046;
inline constexpr DWORD DSTINVERT = 0x00550009;
inline constexpr DWORD PATCOPY = 0x00F00021;

// GetDeviceCaps indices and answers.
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;
inline constexpr int DT_PLOTTER = 0;
inline constexpr int DT_RASDISPLAY = 1;
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int DT_METAFILE = 5;
inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// ExtTextOutW options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;
inline constexpr UINT ETO_GLYPH_INDEX = 0x0010;

// DrawTextW formats.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

// GradientFill.
using COLOR16 = std::uint16_t;
inline constexpr DWORD GRADIENT_FILL_TRIANGLE = 2;

struct TRIVERTEX {
  LONG x;
  LONG y;
  COLOR16 Red; // the colour byte shifted left by 8
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
static_assert(sizeof(TRIVERTEX) == 16);

struct GRADIENT_TRIANGLE {
  DWORD Vertex1;
  DWORD Vertex2;
  DWORD Vertex3;
};
static_assert(sizeof(GRADIENT_TRIANGLE) == 12);

// A BITMAPINFO with a full colour table, as callers build one on the stack.
struct BITMAPINFO256 {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[256];
};
static_assert(sizeof(BITMAPINFO256) == 1064);

// Pens and brushes. CreatePen makes a one-pixel pen for widths 0 and 1 and a pen with round ends
// and joins otherwise (a wider dashed or dotted pen draws solid). ExtCreatePen makes a cosmetic
// (PS_COSMETIC, one pixel) or geometric (PS_GEOMETRIC) pen with the brush's colour; the entries of
// PS_USERSTYLE are dash and gap lengths in pixels, a 0 dash being a dot of the end cap.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* logPen);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styleEntries);
HBRUSH CreateSolidBrush(COLORREF color);
// BS_SOLID, BS_NULL, BS_HATCHED (HS_*) and BS_PATTERN with an 8 x 8 monochrome bitmap, which the
// brush copies (the bitmap may be deleted afterwards). A pattern paints its 0 bits in the text
// colour and its 1 bits in the background colour.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// The system colours: Windows' defaults until the widget binding sets those of the application's
// palette. 0 for an index out of range.
COLORREF GetSysColor(int index);
// A brush of the system colour that is never deleted and follows the colour; null for an index
// out of range.
HBRUSH GetSysColorBrush(int index);

HPALETTE CreatePalette(const LOGPALETTE* palette);
// Copies up to `count` entries from `start`; the number copied. A null buffer answers the entry
// count.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);

// Rectangular regions: clip regions to select, and what GetClipRgn fills. DeleteObject frees one.
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* rect);
// SIMPLEREGION or NULLREGION with the region's box; ERROR for a handle that is no region.
int GetRgnBox(HRGN region, RECT* box);
// `destination` becomes the intersection of the two regions (RGN_AND; an intersection of
// rectangles stays one) or a copy of `first` (RGN_COPY, `second` unused). The kind of the
// result; ERROR for another mode or a handle that is no region, `destination` staying as it was.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode);

// Drawing state.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous);
int SetGraphicsMode(HDC hdc, int mode);
int GetGraphicsMode(HDC hdc);
// Only in GM_ADVANCED.
BOOL SetWorldTransform(HDC hdc, const XFORM* transform);
BOOL GetWorldTransform(HDC hdc, XFORM* transform);
BOOL ModifyWorldTransform(HDC hdc, const XFORM* transform, DWORD mode);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);

// Lines and areas. Areas are filled with the brush and outlined with the pen.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
BOOL LineTo(HDC hdc, int x, int y);
// Lines from the current position through the points, which moves to the last; a pen that draws
// a pixel wide draws them as that many LineTo calls do.
BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count);
// The colour set (the nearest one the bitmap holds); -1 on failure.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
BOOL Polyline(HDC hdc, const POINT* points, int count);
BOOL Polygon(HDC hdc, const POINT* points, int count);
BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
BOOL PolyDraw(HDC hdc, const POINT* points, const BYTE* types, int count);
// The corners in either order; the right and bottom edges are left out.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Fills with the brush (no outline); the right and bottom edges are left out.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// PATCOPY paints the selected brush, DSTINVERT inverts; any raster operation without a source.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
BOOL InvertRect(HDC hdc, const RECT* rect);

// Paths and clipping. The clip region lives in device pixels.
BOOL BeginPath(HDC hdc);
BOOL EndPath(HDC hdc);
BOOL StrokeAndFillPath(HDC hdc);
// Fills the path by the fill mode with the brush, without an outline; the path is used up.
BOOL FillPath(HDC hdc);
// RGN_AND intersects the clip region with the path (filled by the fill mode), RGN_COPY replaces
// it; the path is used up.
BOOL SelectClipPath(HDC hdc, int mode);
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// Null removes the clip region; a rectangular region replaces it.
int SelectClipRgn(HDC hdc, HRGN region);
// The box of the visible part in logical coordinates and its kind.
int GetClipBox(HDC hdc, RECT* box);
// 1 with the clip region's box copied into `region`, 0 when the device context has no clip region,
// -1 on failure. A target may answer a region of its own (a print preview).
int GetClipRgn(HDC hdc, HRGN region);

// Bitmaps. A device-dependent bitmap has the DIB layout in memory: CreateBitmap takes its bits
// with rows top first, each padded to 2 bytes.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// In the format of the bitmap selected into `hdc` (a DIB section's depth and colour table; a
// monochrome bitmap for the default one), 32 bits for other device contexts.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// 1, 2, 4, 8, 16, 24 or 32 bits, BI_RGB or BI_BITFIELDS (16 and 32 bits). The bits pointer stays
// valid for the section's life; GDI's drawing is in it when each call returns.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, void* section,
                         DWORD offset);
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
// Scan lines of the bitmap in the format of `info` (rows from `start`, counted from the bottom for
// a bottom-up format). A null `bits` fills in the header (and colour table) only. Lines copied,
// 0 on failure.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
              UINT usage);
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);

// Blits. Stretching repeats source pixels when enlarging and combines the source pixels of one
// destination pixel with AND when shrinking; a negative width or height mirrors.
BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
            DWORD rop);
BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// Draws a DIB from memory; the source origin of a bottom-up DIB is its lower-left corner.
// Answers the lines drawn, 0 for a header it cannot take (size below 40, width or height 0 or
// above 32767, another bit count than 1, 4, 8, 16, 24 or 32, an unknown compression, RLE data
// without its size). RLE data is decoded only within its size and the source rectangle.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info,
                  UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);

// Blending with transparency: the source (a bitmap device context) over the destination,
// stretched by taking for each destination pixel the source pixel under its centre. Each channel
// becomes source x c + destination x (1 - a), where c is SourceConstantAlpha / 255 and a is c,
// or, with AC_SRC_ALPHA, c x the source pixel's fourth byte / 255 (the source is 32 bits with its
// colours premultiplied by that byte). A 32-bit destination's fourth byte is blended likewise.
// FALSE with ERROR_INVALID_PARAMETER for another operation or format, flags, negative sizes, a
// source rectangle outside the source bitmap, or AC_SRC_ALPHA with a source of fewer bits.
inline constexpr BYTE AC_SRC_OVER = 0x00;
inline constexpr BYTE AC_SRC_ALPHA = 0x01;

struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
static_assert(sizeof(BLENDFUNCTION) == 4);

BOOL AlphaBlend(HDC hdc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend);

// Shaded triangles: each pixel of a triangle (by the area rule) gets the vertex colours mixed
// by its barycentric weights, each 16-bit channel truncated to 8 bits. Only
// GRADIENT_FILL_TRIANGLE; FALSE for other modes and vertex indices out of range.
BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, DWORD vertexCount, void* mesh, DWORD meshCount,
                  DWORD mode);

// Memory and window device contexts answer a 32-bit display of 96 dots per inch; targets answer
// for themselves.
int GetDeviceCaps(HDC hdc, int index);

// Text in the selected font, filled from its glyph outlines in the text colour without
// smoothing, under the world transform; characters the font lacks come from a linked face.
BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count);
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* advances);
// One line: DT_LEFT, DT_CENTER, DT_RIGHT; DT_VCENTER and DT_BOTTOM; DT_CALCRECT measures into
// `rect` without drawing; DT_END_ELLIPSIS ends a text too wide with "..."; without DT_NOPREFIX
// "&" marks nothing and "&&" is one "&". Answers the text height, 0 on failure.
int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format);
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size);

namespace lumdex::gdi {

// Adds "msimg32" with "GradientFill" to the module table (platform/win32/module/WinModule.h).
// Called by the display devices at their start; a static initialiser would be dropped by the
// linker with the object file that holds it.
void registerImageLibrary();

// Sets system colours (index, colour); their brushes follow.
void setSystemColor(int index, COLORREF color);

// MoveToEx to the first point, then PolylineTo through the others, in one call; false for no
// point (nothing changes).
bool moveAndDrawLines(HDC hdc, const POINT* points, int count);

// moveAndDrawLines on one device context for many calls: the device context is looked up again
// only after a device context was deleted, and what each call would work out again (the canvas
// of the bitmap drawn on, the selected pen's pixel walk) is kept while what it was made of stays.
// The same pixels and device context state as moveAndDrawLines; for one thread at a time.
class LineDrawer {
public:
  LineDrawer();
  ~LineDrawer();
  LineDrawer(const LineDrawer&) = delete;
  LineDrawer& operator=(const LineDrawer&) = delete;

  // The device context drawn on from now on (null: none, and nothing of the last one is held).
  void setDC(HDC hdc);
  bool draw(const POINT* points, int count);
  // SetPixel on the device context: the same pixel; false where SetPixel fails.
  bool plot(int x, int y, COLORREF color);

private:
  struct Kept;
  std::unique_ptr<Kept> m_kept;
};

// Test hook: GetDeviceCaps of this device context answers `value` for `index`.
void setDeviceCaps(HDC hdc, int index, int value);

} // namespace lumdex::gdi
