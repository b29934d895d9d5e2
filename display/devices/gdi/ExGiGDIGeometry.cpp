/*
 * Draws vectorised geometry, given as device-space points, onto a GDI device context. The state
 * setters record colour, width, linetype, caps and fill and mark the pen or brush stale;
 * selectPenAndBrush then builds or finds the matching GDI objects in small caches and selects
 * them, so it has to run between a state change and the drawing that depends on it. The drawing
 * methods round points into a shared buffer and pass them to GDI. Shells and meshes with vertex
 * colours are instead gathered as gradient triangles and painted in one go at the end. Everything
 * sits between attachDC, which sets the default state, and detachDC, which restores the context
 * and frees the objects.
 */
#include "display/devices/gdi/ExGiGDIGeometry.h"

#include "display/devices/base/OdExExtendedLineWeightStyleClient.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiMetafile.h"
#include "graphics/vectorise/OdGiSelfGdiDrawable.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/extents/OdGiTextExtents.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinMetafile.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/values/OdRoundToInt.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Dash and gap lengths in pixels of linetypes 1 to 30 (a 0 length is a dot), with their counts.
struct LinetypeRow {
  OdUInt32 count;
  OdUInt32 entries[10];
};
// Indexed by linetype minus 1. setLinetype keeps a pointer into a row instead of a copy, and pen
// keys hold the same pointer, so the table must have static storage.
constexpr LinetypeRow kLinetypes[30] = {
    {2, {16, 9}},
    {2, {0, 9}},
    {4, {14, 5, 0, 5}},
    {2, {14, 36}},
    {2, {26, 24}},
    {2, {38, 12}},
    {2, {26, 75}},
    {2, {51, 49}},
    {2, {77, 24}},
    {2, {31, 19}},
    {6, {21, 5, 7, 5, 7, 5}},
    {4, {36, 4, 6, 4}},
    {6, {36, 4, 0, 4, 0, 4}},
    {4, {41, 4, 0, 4}},
    {8, {26, 4, 0, 4, 6, 4, 0, 4}},
    {2, {0, 49}},
    {8, {6, 2, 14, 2, 21, 2, 14, 2}},
    {2, {7, 8}},
    {4, {14, 2, 0, 2}},
    {6, {14, 2, 0, 2, 0, 2}},
    {8, {14, 2, 0, 2, 0, 2, 0, 2}},
    {2, {0, 9}},
    {4, {36, 4, 6, 4}},
    {6, {36, 4, 6, 4, 6, 4}},
    {4, {7, 2, 0, 2}},
    {6, {7, 2, 7, 2, 0, 2}},
    {6, {7, 2, 0, 2, 0, 2}},
    {8, {7, 2, 7, 2, 0, 2, 0, 2}},
    {8, {7, 2, 7, 2, 0, 2, 0, 2}},
    {10, {7, 2, 7, 2, 0, 2, 0, 2, 0, 2}},
};

// Rows of the 8 x 8 pattern fills, top first.
constexpr BYTE kCirclePattern[8] = {0xFF, 0xFF, 0xC3, 0xDB, 0xDB, 0xC3, 0xFF, 0xFF};
constexpr BYTE kCornerPattern[8] = {0x3F, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr BYTE kHighlightPattern[8] = {0x22, 0x55, 0x88, 0x55, 0x22, 0x55, 0x88, 0x55};

// The square and flat cap bits (0x100, 0x200) and the bevel and miter join bits (0x1000, 0x2000).
// Round caps and joins are zero in GDI, so a style with none of these bits set is fully round.
constexpr DWORD kCapAndJoinBits = 0x3300;

// CreateBitmap wants each scan line padded to 16 bits, so every pattern byte goes to an even
// position and a zero byte follows it. The caller owns the returned bitmap.
HBITMAP patternBitmap(const BYTE (&rows)[8]) {
  BYTE bits[16] = {};
  for (int row = 0; row < 8; ++row)
    bits[row * 2] = rows[row];
  return CreateBitmap(8, 8, 1, 1, bits);
}

// odrxRoundToIntSaturated without branches: the same sum, clamped, NaN taken as 0 (inline in
// the loops over points).
[[gnu::always_inline]] inline int roundSaturated(double value) {
  // NaN is the one value that differs from itself, so this turns it into 0 and leaves every other
  // number as it is.
  const double number = value == value ? value : 0.0;
  // Adding half with the number's own sign and then truncating rounds halves away from zero: 2.5
  // becomes 3.0 and -2.5 becomes -3.0.
  const double sum = number + std::copysign(0.5, number);
  // The clamp has to come before the cast, because converting a double outside the int range is
  // undefined. Both limits are exact as doubles.
  return static_cast<int>(std::min(std::max(sum, -2147483648.0), 2147483647.0));
}

// A point's x and y rounded as roundSaturated rounds them, both at once where SSE2 is at hand.
[[gnu::always_inline]] inline POINT roundedPoint(const OdGePoint3d& point) {
#if defined(__SSE2__)
  // The arguments run from the high lane to the low one, so x sits in the low lane and y in the
  // high lane.
  __m128d both = _mm_set_pd(point.y, point.x);
  // The ordered compare gives all ones for a number and all zeros for NaN, so the mask turns a NaN
  // lane into 0.
  both = _mm_and_pd(both, _mm_cmpord_pd(both, both));
  // Takes only the sign bit of each lane and joins it to 0.5, the vector form of copysign: -3.2
  // gives -0.5.
  const __m128d half = _mm_or_pd(_mm_and_pd(both, _mm_set1_pd(-0.0)), _mm_set1_pd(0.5));
  both = _mm_min_pd(_mm_max_pd(_mm_add_pd(both, half), _mm_set1_pd(-2147483648.0)),
                    _mm_set1_pd(2147483647.0));
  // Truncates toward zero like the scalar cast. Out-of-range lanes would come back as the lowest
  // int, which the clamp above prevents for large positive values.
  const __m128i whole = _mm_cvttpd_epi32(both);
  // The shuffle brings the second integer, y, down to the lane that can be read out.
  return {_mm_cvtsi128_si32(whole), _mm_cvtsi128_si32(_mm_shuffle_epi32(whole, 1))};
#else
  return {roundSaturated(point.x), roundSaturated(point.y)};
#endif
}

// A channel of a colour faded toward the fade colour's channel by the factor.
BYTE fadeChannel(BYTE fade, BYTE channel, int factor) {
  const int product = (static_cast<int>(fade) - static_cast<int>(channel)) * factor;
  // Factor 0 gives the fade colour and a higher factor keeps more of the original. With fade 0,
  // channel 200 and factor 128 the product is -25600, shifted to -100, and the result is 100.
  return static_cast<BYTE>((static_cast<int>(fade) - (product >> 8)) & 0xFF);
}

COLORREF fadedColor(COLORREF color, COLORREF fade, OdUInt32 factor) {
  // Only the low byte of the factor counts, so 256 acts like 0 and yields the plain fade colour.
  const int k = static_cast<int>(factor & 0xFF);
  return RGB(fadeChannel(GetRValue(fade), GetRValue(color), k),
             fadeChannel(GetGValue(fade), GetGValue(color), k),
             fadeChannel(GetBValue(fade), GetBValue(color), k));
}

// Triangles per GradientFill call on raster printers.
constexpr std::size_t kPrinterBatch = 2500;
// How far outside the output rectangle gradient triangles are cut.
constexpr OdInt64 kGradientMargin = 4000;

// The wide-line pieces filled with Polygon in the selected brush; round caps and joins are one
// dot of the client's pen.
class GdiLineweightClient : public OdExExtendedLineWeightStyleClient {
public:
  GdiLineweightClient(double width, OdInt32 joinStyle, HDC dc, HPEN pen, OdInt32 endStyle)
      : OdExExtendedLineWeightStyleClient(width, joinStyle, endStyle), m_dc(dc), m_pen(pen) {}

  // Polygon strokes with the selected pen as well as filling with the selected brush, so the
  // caller selects both before it starts process.
  bool polygonOut(const OdGePoint3d* points, OdInt32 count) override {
    POINT corners[4];
    // The count is capped at the size of the fixed corner buffer.
    const OdInt32 used = std::min<OdInt32>(count, 4);
    for (OdInt32 index = 0; index < used; ++index)
      corners[index] = {roundSaturated(points[index].x), roundSaturated(points[index].y)};
    Polygon(m_dc, corners, used);
    return true;
  }

  bool dotOut(const OdGePoint3d& point, const OdGeVector3d& /*normal*/,
              double /*radius*/) override {
    // The client's pen is swapped in for this mark alone, so the pieces drawn by polygonOut keep
    // the pen that was selected before.
    HGDIOBJ previous = SelectObject(m_dc, m_pen);
    const int x = roundSaturated(point.x);
    const int y = roundSaturated(point.y);
    MoveToEx(m_dc, x, y, nullptr);
    LineTo(m_dc, x, y);
    SelectObject(m_dc, previous);
    return true;
  }

private:
  // Both handles are borrowed: the client never deletes them, so they must outlive it.
  HDC m_dc;
  HPEN m_pen;
};

// The device box of origin, origin + u, origin + v and origin + u + v, rounded; OdError 308 when
// it lies beyond the 32-bit range.
RECT boxOfParallelogram(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v) {
  // The fourth corner is the origin itself, which seeds the extremes below.
  const OdGePoint3d corners[] = {origin + u, origin + v, origin + u + v};
  double left = origin.x;
  double right = origin.x;
  double top = origin.y;
  double bottom = origin.y;
  for (const OdGePoint3d& corner : corners) {
    left = std::min(left, corner.x);
    right = std::max(right, corner.x);
    top = std::min(top, corner.y);
    bottom = std::max(bottom, corner.y);
  }
  // Taking minima and maxima gives an ordered box even for mirrored axes: origin (10, 50), u (20,
  // 0) and v (0, -30) give left 10, top 20, right 30, bottom 50.
  return RECT{odrxRoundToInt(left), odrxRoundToInt(top), odrxRoundToInt(right),
              odrxRoundToInt(bottom)};
}

} // namespace

// Each call hands out the start of its own block of 2^32 numbers: first 1, then 4294967297.
// Counters started from different calls therefore stay apart until one has been raised 2^32 times.
// Relaxed order is enough because only the uniqueness of the value matters.
OdUInt64 ExGiGDIGeometry::firstStateSerial() {
  static std::atomic<OdUInt64> next{1};
  return next.fetch_add(OdUInt64(1) << 32, std::memory_order_relaxed);
}

ExGiGDIGeometry::ExGiGDIGeometry() {
  m_penStyle = PS_GEOMETRIC | PS_SOLID;
  m_penBrush.lbStyle = BS_SOLID;
  m_fillBrush.lbStyle = BS_SOLID;
  // One deviation for each of five kinds of curve, all half a device unit, so that sampled curves
  // stay within half a pixel.
  OdGeDoubleArray deviations;
  for (int kind = 0; kind < 5; ++kind)
    deviations.append(0.5);
  setDeviation(deviations);
  // The library is loaded at run time, which makes gradients optional: with no library or no entry
  // point m_gradientFill stays unset, collectGradientVertices declines, and the shell is drawn
  // with the plain brush.
  m_imageLibrary = LoadLibraryW(u"msimg32");
  if (m_imageLibrary)
    m_gradientFill = GetProcAddress(m_imageLibrary, "GradientFill");
}

// Frees the cached pens and brushes and the library. The null, thin, hollow and wide pens and
// brushes belong to detachDC, which has to run first while a context is attached.
ExGiGDIGeometry::~ExGiGDIGeometry() {
  releaseCache();
  if (m_imageLibrary)
    FreeLibrary(m_imageLibrary);
}

// Takes over a context with the default state: solid pen one pixel wide, solid brush, round caps
// and joins. The colour is carried over from before. The handles stored here are overwritten
// without being freed, so an earlier context must have gone through detachDC.
void ExGiGDIGeometry::attachDC(HDC dc) {
  ++m_stateSerial;
  m_dc = dc;
  m_lines.setDC(dc);
  m_fillBrush.lbStyle = BS_SOLID;
  m_fillBrush.lbHatch = 0;
  m_penStyle = PS_GEOMETRIC | PS_SOLID;
  m_penWidth = 1;
  m_penBrush.lbStyle = BS_SOLID;
  m_penBrush.lbHatch = 0;
  m_userStyleCount = 0;
  // The style was just set to solid, so cachedBrush cannot answer null for a pattern, and the
  // brush belongs to the cache instead of to this selection.
  m_selectedBrush = cachedBrush();
  m_ownsSelectedBrush = false;
  // The context's own brush and pen are remembered, because detachDC must put them back before
  // ours can be deleted.
  m_savedBrush = static_cast<HBRUSH>(SelectObject(dc, m_selectedBrush));
  m_selectedPen = cachedPen(false);
  m_savedPen = static_cast<HPEN>(SelectObject(dc, m_selectedPen));
  // For both caps and joins 2 stands for round, which matches m_penStyle carrying no cap or join
  // bits at this point.
  m_endStyle = 2;
  m_joinStyle = 2;
  m_linetype = 0;
  m_fillStyle = kFillSolid;
  // The objects selected above are only a starting point. Leaving both flags false makes the next
  // selectPenAndBrush choose again with its own simplePen argument.
  m_penValid = false;
  m_brushValid = false;
  // fillPen hands this pen out to suppress the outline of a filled shape.
  m_nullPen = CreatePen(PS_NULL, 0, 0);
  m_thinPen = CreatePen(PS_SOLID, 0, 0);
  // Records the colour the thin pen was made with, so that updateThinPen can tell when it no
  // longer matches.
  m_thinPenColor = 0;
  const LOGBRUSH hollow{BS_NULL, 0, 0};
  m_hollowBrush = CreateBrushIndirect(&hollow);
  // Palette entry 0 doubles as the background colour; without a palette it is black.
  SetBkColor(dc, m_palette && m_paletteSize ? m_palette[0] : 0);
  m_bkMode = TRANSPARENT;
  SetBkMode(dc, TRANSPARENT);
}

// Undoes attachDC. The order matters: GDI does not delete an object that is still selected, so the
// saved pen and brush go back first and only then are the cache and the remaining handles freed.
// Without a context it merely frees and resets.
void ExGiGDIGeometry::detachDC() {
  m_lines.setDC(nullptr);
  ++m_stateSerial;
  if (m_dc)
    SelectObject(m_dc, m_savedPen);
  deletePatternBitmap();
  if (m_dc) {
    // SelectObject returns the brush that was in use. A pattern brush is not in the cache, so it
    // has to be deleted here, while a cached one is left for releaseCache.
    HGDIOBJ brush = SelectObject(m_dc, m_savedBrush);
    if (m_ownsSelectedBrush)
      DeleteObject(brush);
  }
  m_ownsSelectedBrush = false;
  m_selectedPen = nullptr;
  m_selectedBrush = nullptr;
  releaseCache();
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_nullPen), static_cast<HGDIOBJ>(m_thinPen),
                         static_cast<HGDIOBJ>(m_hollowBrush), static_cast<HGDIOBJ>(m_widePen)}) {
    if (object)
      DeleteObject(object);
  }
  m_nullPen = m_thinPen = m_widePen = nullptr;
  m_hollowBrush = nullptr;
  m_savedPen = nullptr;
  m_savedBrush = nullptr;
  m_dc = nullptr;
}

// Keeps the pointer without copying, so the entries must stay alive while colours are looked up.
// The context's background colour is taken from the palette in attachDC, so a palette set later
// does not change it.
void ExGiGDIGeometry::setPalette(const OdUInt32* entries, OdUInt16 count) {
  ++m_stateSerial;
  m_palette = entries;
  m_paletteSize = count;
}

// In device space y grows downward: the gradient code treats top as the smaller y and bottom as
// the larger one.
void ExGiGDIGeometry::setOutputRect(OdInt32 left, OdInt32 bottom, OdInt32 right, OdInt32 top) {
  m_outputRect[0] = left;
  m_outputRect[1] = bottom;
  m_outputRect[2] = right;
  m_outputRect[3] = top;
}

void ExGiGDIGeometry::setColor(COLORREF color) {
  // Fading comes before the comparison because the stored colour is already a faded one.
  if (m_fading)
    color = fadedColor(color, m_fadeColor, m_fadeFactor);
  if (color == m_penBrush.lbColor)
    return;
  ++m_stateSerial;
  m_penValid = false;
  m_brushValid = false;
  // Pen and brush share a single current colour, hence both flags are cleared together.
  m_fillBrush.lbColor = color;
  m_penBrush.lbColor = color;
  // Monochrome pattern brushes paint their 0 bits in the context's text colour and their 1 bits in
  // its background colour, so the text colour must follow the current colour.
  if (m_dc)
    SetTextColor(m_dc, color);
}

// When the colour cannot be resolved the current one stays in force.
void ExGiGDIGeometry::setEntityColor(const OdCmPackedColor& color) {
  COLORREF value = 0;
  if (entityColor(color, value))
    setColor(value);
}

bool ExGiGDIGeometry::entityColor(const OdCmPackedColor& color, COLORREF& value) const {
  const auto method = color.colorMethod();
  // These two methods carry a palette index; each other method is read as a packed colour word.
  if (method == OdCmPackedColor::kByACI || method == OdCmPackedColor::kLayerFrozen) {
    const OdUInt16 index = color.colorIndex();
    // An index beyond the palette, or no palette at all, leaves the output untouched and reports
    // failure.
    if (index >= m_paletteSize || !m_palette)
      return false;
    value = m_palette[index];
    return true;
  }
  const OdUInt32 word = color.color();
  // The word holds red in bits 16 to 23, while a COLORREF holds it in the lowest byte, so the
  // order is reversed: 0xFF8000 becomes red 255, green 128, blue 0.
  value = RGB(static_cast<BYTE>(word >> 16), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word));
  return true;
}

void ExGiGDIGeometry::drawPixel(const OdGePoint3d& point, COLORREF color) {
  // The pixel does not pass through setColor, so it has to be faded here.
  if (m_fading)
    color = fadedColor(color, m_fadeColor, m_fadeFactor);
  const POINT pixel = roundedPoint(point);
  m_lines.plot(pixel.x, pixel.y, color);
}

// Only records the width. The pen in the context changes at the next selectPenAndBrush.
void ExGiGDIGeometry::setLineweight(OdUInt32 pixels) {
  if (pixels == m_penWidth)
    return;
  ++m_stateSerial;
  m_penWidth = pixels;
  m_penValid = false;
}

void ExGiGDIGeometry::setLinetype(OdUInt32 linetype) {
  if (linetype == m_linetype)
    return;
  ++m_stateSerial;
  m_linetype = linetype;
  m_penValid = false;
  if (linetype >= 1 && linetype <= 30) {
    // PS_USERSTYLE has all three low style bits set, so a plain OR is enough to turn solid or
    // dotted into it.
    m_penStyle |= PS_GEOMETRIC | PS_USERSTYLE;
    m_userStyleCount = kLinetypes[linetype - 1].count;
    m_userStyle = kLinetypes[linetype - 1].entries;
  } else if (linetype == kHighlightLinetype) {
    m_userStyleCount = 0;
    // Clears the geometric bit and the style bits 1 and 4. A former user style of 7 is thereby
    // reduced to 2, which is PS_DOT.
    m_penStyle &= ~(PS_GEOMETRIC | 0x5u);
    m_penStyle |= PS_DOT;
  } else {
    m_userStyleCount = 0;
    // A style field of zero is PS_SOLID. Cap and join bits lie outside the mask and survive.
    m_penStyle &= ~PS_STYLE_MASK;
    m_penStyle |= PS_GEOMETRIC;
  }
}

void ExGiGDIGeometry::setLineEndStyle(OdUInt32 style) {
  if (style == m_endStyle)
    return;
  ++m_stateSerial;
  // With both cap bits cleared the cap is round, and that is what any style other than 0 or 1 ends
  // up with. A flat or square cap makes userStyledOrCapped true, which moves the pen to
  // ExtCreatePen and turns off the extra end pixel in polylineOut.
  m_penStyle &= ~0x300u;
  m_penValid = false;
  m_endStyle = style;
  if (style == 0)
    m_penStyle |= PS_ENDCAP_FLAT;
  else if (style == 1)
    m_penStyle |= PS_ENDCAP_SQUARE;
}

void ExGiGDIGeometry::setLineJoinStyle(OdUInt32 style) {
  if (style == m_joinStyle)
    return;
  ++m_stateSerial;
  // Works as for the caps: cleared bits mean a round join, and only styles 0 and 1 set one again.
  m_penStyle &= ~0x3000u;
  m_penValid = false;
  m_joinStyle = style;
  if (style == 0)
    m_penStyle |= PS_JOIN_MITER;
  else if (style == 1)
    m_penStyle |= PS_JOIN_BEVEL;
}

// lbHatch holds a bitmap handle just for BS_PATTERN; for hatched brushes it is a hatch number and
// must not be deleted. Zeroing it makes a second call harmless.
void ExGiGDIGeometry::deletePatternBitmap() {
  if (m_fillBrush.lbStyle == BS_PATTERN && m_fillBrush.lbHatch) {
    DeleteObject(reinterpret_cast<HGDIOBJ>(m_fillBrush.lbHatch));
    m_fillBrush.lbHatch = 0;
  }
}

void ExGiGDIGeometry::setFillStyle(OdUInt32 style) {
  // While glyphs are filled, hatches and patterns are replaced by solid; the empty and highlight
  // fills are still honoured.
  if (m_ttfFillMode && style != kFillNone && style != kFillHighlight)
    style = kFillSolid;
  if (style == m_fillStyle)
    return;
  ++m_stateSerial;
  m_fillStyle = style;
  // The new style is already recorded at this point, so fillPen sees it even though the brush does
  // not change.
  if (style < kFillSolid || style > kFillHighlight)
    return; // the brush stays as it was
  m_brushValid = false;
  // Has to happen before the brush style is overwritten below, since the style is what tells that
  // lbHatch is a bitmap to delete.
  deletePatternBitmap();
  auto hatched = [this](int hatch) {
    m_fillBrush.lbStyle = BS_HATCHED;
    m_fillBrush.lbHatch = static_cast<std::uintptr_t>(hatch);
  };
  auto patterned = [this](const BYTE(&rows)[8]) {
    m_fillBrush.lbStyle = BS_PATTERN;
    m_fillBrush.lbHatch = reinterpret_cast<std::uintptr_t>(patternBitmap(rows));
  };
  switch (style) {
  case 65:
    patterned(kCirclePattern);
    break;
  case 66:
    hatched(HS_CROSS);
    break;
  case 67:
    hatched(HS_DIAGCROSS);
    break;
  case 68:
    hatched(HS_HORIZONTAL);
    break;
  case 69:
    hatched(HS_BDIAGONAL);
    break;
  case 70:
    hatched(HS_FDIAGONAL);
    break;
  case 71:
    patterned(kCornerPattern);
    break;
  case 72:
    hatched(HS_VERTICAL);
    break;
  case kFillNone:
    m_fillBrush.lbStyle = BS_NULL;
    m_fillBrush.lbHatch = 0;
    break;
  case kFillHighlight:
    patterned(kHighlightPattern);
    break;
  // Styles inside the range that have no case of their own are filled solid.
  default:
    m_fillBrush.lbStyle = BS_SOLID;
    m_fillBrush.lbHatch = 0;
    break;
  }
}

void ExGiGDIGeometry::setBkMode(int mode) {
  if (mode == m_bkMode)
    return;
  ++m_stateSerial;
  // The background mode decides whether the gaps of hatches and dotted pens are painted in the
  // background colour or left open.
  m_bkMode = mode;
  if (m_dc)
    SetBkMode(m_dc, mode);
}

// Only remembers the settings. The current pen and brush colour keeps its old fading until the
// next setColor, whereas pixels and gradient vertices pick up the change at once.
void ExGiGDIGeometry::setFading(bool on, OdUInt32 factor, COLORREF fadeColor) {
  if (on != m_fading || factor != m_fadeFactor || fadeColor != m_fadeColor)
    ++m_stateSerial;
  m_fading = on;
  m_fadeFactor = factor;
  m_fadeColor = fadeColor;
}

void ExGiGDIGeometry::setExtendedLineStyles(OdInt32 endStyle, OdInt32 joinStyle) {
  m_extendedEndStyle = endStyle;
  m_extendedJoinStyle = joinStyle;
  // Round caps with round joins need no special treatment, so that pair switches the extended path
  // in polylineOut off.
  m_extendedStyles = !(endStyle == 2 && joinStyle == 2);
}

// True for pens that need ExtCreatePen: a dash array, or a cap or join other than round. It also
// decides whether a line gets the extra end pixel.
bool ExGiGDIGeometry::userStyledOrCapped() const {
  return (m_penStyle & PS_STYLE_MASK) == PS_USERSTYLE || (m_penStyle & kCapAndJoinBits) != 0;
}

HPEN ExGiGDIGeometry::createPen() {
  if (userStyledOrCapped()) {
    // The dash array is passed when the style field is not solid.
    return ExtCreatePen(m_penStyle, m_penWidth, &m_penBrush, m_userStyleCount,
                        (m_penStyle & 0x7) ? m_userStyle : nullptr);
  }
  const LOGPEN pen{PS_SOLID, {static_cast<LONG>(m_penWidth), 0}, m_penBrush.lbColor};
  HPEN result = CreatePenIndirect(&pen);
  // The thin pen for glyph outlines must follow the colour, so it is renewed along with the main
  // pen.
  updateThinPen();
  return result;
}

// Acts just when glyphs are filled with a pen wider than one pixel, the case in which fillPen
// hands out the thin pen. Glyph drawing reselects the previous pen afterwards, so the thin pen is
// not in the context when it is deleted here.
void ExGiGDIGeometry::updateThinPen() {
  if (!m_ttfFillMode || m_penWidth <= 1)
    return;
  if (m_thinPen && m_thinPenColor == m_penBrush.lbColor)
    return;
  if (m_thinPen)
    DeleteObject(m_thinPen);
  m_thinPen = CreatePen(PS_SOLID, 0, m_penBrush.lbColor);
  m_thinPenColor = m_penBrush.lbColor;
}

// Finds or makes the pen for the current state. The cache owns the result, so callers must not
// delete it. Key fields that do not matter for a kind keep their defaults, so that equal pens
// compare equal.
HPEN ExGiGDIGeometry::cachedPen(bool simplePen) {
  PenKey key;
  key.width = m_penWidth;
  key.color = m_penBrush.lbColor;
  if (simplePen) {
    key.style = m_penStyle;
  } else if (userStyledOrCapped()) {
    // The kind keeps apart pens made by different GDI calls even when style, width and colour
    // agree.
    key.kind = 1;
    key.style = m_penStyle;
    key.brushStyle = m_penBrush.lbStyle;
    key.hatch = m_penBrush.lbHatch;
    key.userStyle = (m_penStyle & 0x7) ? m_userStyle : nullptr;
    key.userStyleCount = m_userStyleCount;
  } else {
    key.kind = 2;
    key.style = PS_SOLID;
    // On a cache hit createPen does not run, so the thin pen has to be refreshed here too.
    updateThinPen();
  }
  for (const CachedPen& cached : m_pens) {
    if (cached.key == key)
      return cached.pen;
  }
  if (m_pens.size() >= kCachedObjects) {
    // New pens are added at the end, so the first match is the oldest one not in use. The selected
    // pen is passed over because GDI would not delete it; this relies on kCachedObjects being at
    // least 2.
    auto victim = std::find_if(m_pens.begin(), m_pens.end(), [this](const CachedPen& cached) {
      return cached.pen != m_selectedPen;
    });
    DeleteObject(victim->pen);
    m_pens.erase(victim);
  }
  HPEN pen = simplePen ? CreatePen(static_cast<int>(m_penStyle), static_cast<int>(m_penWidth),
                                   m_penBrush.lbColor)
                       : createPen();
  m_pens.push_back({key, pen});
  return pen;
}

// Returns null for a pattern, which tells selectBrush to make a brush of its own. Once a bitmap is
// deleted its handle value can be given to another one, so a key holding it could match the wrong
// brush.
HBRUSH ExGiGDIGeometry::cachedBrush() {
  if (m_fillBrush.lbStyle == BS_PATTERN)
    return nullptr; // its bitmap is deleted with the fill style
  const BrushKey key{m_fillBrush.lbStyle, m_fillBrush.lbColor, m_fillBrush.lbHatch};
  for (const CachedBrush& cached : m_brushes) {
    if (cached.key == key)
      return cached.brush;
  }
  if (m_brushes.size() >= kCachedObjects) {
    // The same replacement rule as for pens: the oldest brush that is not selected goes.
    auto victim =
        std::find_if(m_brushes.begin(), m_brushes.end(),
                     [this](const CachedBrush& cached) { return cached.brush != m_selectedBrush; });
    DeleteObject(victim->brush);
    m_brushes.erase(victim);
  }
  HBRUSH brush = CreateBrushIndirect(&m_fillBrush);
  m_brushes.push_back({key, brush});
  return brush;
}

void ExGiGDIGeometry::selectBrush() {
  HBRUSH brush = cachedBrush();
  const bool owned = brush == nullptr;
  if (owned)
    brush = CreateBrushIndirect(&m_fillBrush);
  // The new brush is selected first, as the old one can be deleted only once it is out of the
  // context. The ownership flag still describes the old brush at this point.
  HGDIOBJ previous = SelectObject(m_dc, brush);
  if (m_ownsSelectedBrush)
    DeleteObject(previous);
  m_selectedBrush = brush;
  m_ownsSelectedBrush = owned;
}

// None of the cached objects may be selected in a context when this runs; detachDC puts the saved
// ones back first.
void ExGiGDIGeometry::releaseCache() {
  for (const CachedPen& cached : m_pens)
    DeleteObject(cached.pen);
  for (const CachedBrush& cached : m_brushes)
    DeleteObject(cached.brush);
  m_pens.clear();
  m_brushes.clear();
}

// Brings the context up to date with the recorded state. simplePen has an effect only if the pen
// is stale: a valid pen stays selected whichever value is passed. Without a context the flags are
// still set, and attachDC clears them again.
void ExGiGDIGeometry::selectPenAndBrush(bool simplePen) {
  if (!m_penValid || !m_brushValid)
    ++m_stateSerial;
  if (!m_penValid) {
    if (m_dc) {
      m_selectedPen = cachedPen(simplePen);
      SelectObject(m_dc, m_selectedPen);
    }
    m_penValid = true;
  }
  if (!m_brushValid) {
    if (m_dc)
      selectBrush();
    m_brushValid = true;
  }
}

// SaveDC's level goes on the stack so that popClip can return to exactly this point. RGN_AND
// intersects with the current region, so nested clips can only narrow.
void ExGiGDIGeometry::pushClipPolygon(const POINT* points, const INT* counts, int loopCount) {
  m_clipStack.push_back(SaveDC(m_dc));
  BeginPath(m_dc);
  PolyPolygon(m_dc, points, counts, loopCount);
  EndPath(m_dc);
  SelectClipPath(m_dc, RGN_AND);
}

void ExGiGDIGeometry::pushClipRect(const POINT& minCorner, const POINT& maxCorner) {
  m_clipStack.push_back(SaveDC(m_dc));
  // GDI leaves out the right and bottom edges of the rectangle.
  IntersectClipRect(m_dc, minCorner.x, minCorner.y, maxCorner.x, maxCorner.y);
}

void ExGiGDIGeometry::pushClipRectangles(const RECT* rectangles, int count) {
  std::vector<POINT> corners;
  // A negative count is treated as zero here, which avoids a huge allocation.
  std::vector<INT> counts(static_cast<size_t>(std::max(count, 0)), 4);
  corners.reserve(counts.size() * 4);
  for (int index = 0; index < count; ++index) {
    const RECT& rect = rectangles[index];
    corners.push_back({rect.left, rect.top});
    corners.push_back({rect.left, rect.bottom});
    corners.push_back({rect.right, rect.bottom});
    corners.push_back({rect.right, rect.top});
  }
  m_clipStack.push_back(SaveDC(m_dc));
  // All rectangles run in the same direction, so winding mode yields their union. With alternate
  // mode an area covered by two of them would be cut out.
  const int previousMode = SetPolyFillMode(m_dc, WINDING);
  BeginPath(m_dc);
  PolyPolygon(m_dc, corners.data(), counts.data(), count);
  EndPath(m_dc);
  SelectClipPath(m_dc, RGN_AND);
  // Restored only now because SelectClipPath also reads the polygon fill mode.
  SetPolyFillMode(m_dc, previousMode);
}

// Returns to the state before the latest push; with nothing pushed it does nothing.
void ExGiGDIGeometry::popClip() {
  if (m_clipStack.empty())
    return;
  // RestoreDC also brings back the pen and brush from the time of the push, which may have been
  // dropped from the cache since. The current ones are noted here and selected again afterwards.
  HGDIOBJ pen = GetCurrentObject(m_dc, OBJ_PEN);
  HGDIOBJ brush = GetCurrentObject(m_dc, OBJ_BRUSH);
  ++m_stateSerial;
  RestoreDC(m_dc, m_clipStack.back());
  SelectObject(m_dc, pen);
  SelectObject(m_dc, brush);
  m_clipStack.pop_back();
  m_penValid = false;
  m_brushValid = false;
}

// The result points into m_pointBuffer and holds until the next use of that buffer, so two rounded
// lists cannot be kept at once. The buffer is enlarged when needed and not shrunk here.
POINT* ExGiGDIGeometry::roundPoints(const OdGePoint3d* points, OdInt32 count) {
  if (m_pointBuffer.size() < static_cast<size_t>(count))
    m_pointBuffer.resize(static_cast<size_t>(count));
  for (OdInt32 index = 0; index < count; ++index)
    m_pointBuffer[index] = roundedPoint(points[index]);
  return m_pointBuffer.data();
}

// Replaces text too small to read with a single line through the middle of its box. It returns
// false without drawing when the text does not qualify, and the caller then takes the full route.
// Qualifying needs an SHX font, no extrusion, a v vector under half a pixel long and quick text
// mode off.
bool ExGiGDIGeometry::drawTinyText(const OdGePoint3d& position, const OdGeVector3d& u,
                                   const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                   bool raw, const OdGiTextStyle* style,
                                   const OdGeVector3d* extrusion, const OdGeExtents3d* extents) {
  const OdGiContext* context = drawContext() ? drawContext()->giContext() : nullptr;
  if (!text || !style || !style->isShxFont() || extrusion || std::hypot(v.x, v.y) >= 0.5 ||
      !context || context->quickTextMode())
    return false;
  // The box handed along is the one measured here (the conveyor measures it so).
  OdGePoint3d low;
  OdGePoint3d high;
  if (extents && extents->isValidExtents()) {
    low = extents->minPoint();
    high = extents->maxPoint();
  } else {
    odgiTextExtents(*drawContext(), *style, text, length, raw ? OdGiContext::kTextRaw : 0, low,
                    high);
  }
  // A box without size offers no line to draw, so the text goes the normal way.
  if (low.isEqualTo(high))
    return false;
  // The box is in text units, so u and v scale it to the device. With box heights 0 to 1 and v (0,
  // -0.4) the line lies 0.2 above the base point.
  const OdGeVector3d middle = v * ((low.y + high.y) / 2.0);
  const OdGePoint3d line[2] = {position + u * low.x + middle, position + u * high.x + middle};
  polylineOut(2, line);
  return true;
}

void ExGiGDIGeometry::textProc(const OdGePoint3d& position, const OdGeVector3d& u,
                               const OdGeVector3d& v, const OdChar* text, OdInt32 length, bool raw,
                               const OdGiTextStyle* style, const OdGeVector3d* extrusion) {
  if (!drawTinyText(position, u, v, text, length, raw, style, extrusion, nullptr))
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, extrusion);
}

void ExGiGDIGeometry::textProcEx(const OdGePoint3d& position, const OdGeVector3d& u,
                                 const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                 bool raw, const OdGiTextStyle* style,
                                 const OdGeVector3d* extrusion, const OdGeExtents3d* extents) {
  if (!drawTinyText(position, u, v, text, length, raw, style, extrusion, extents))
    OdGiGeometrySimplifier::textProcEx(position, u, v, text, length, raw, style, extrusion,
                                       extents);
}

void ExGiGDIGeometry::polylineProc(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                   const OdGeVector3d* /*normal*/, const OdGeVector3d* extrusion,
                                   OdGsMarker /*baseSubEntMarker*/) {
  if (numPoints <= 0)
    return;
  // Compares the squared screen length, so a thickness of up to half a pixel is drawn flat: (0.3,
  // 0.3) gives 0.18 and is ignored, (0.5, 0.5) gives 0.5 and is drawn.
  if (!extrusion || extrusion->x * extrusion->x + extrusion->y * extrusion->y <= 0.25) {
    polylineOut(numPoints, vertexList);
    return;
  }
  // The LineTo calls below use the selected pen and know nothing of the extended caps and joins,
  // so wide lines in those styles go to the base class.
  if (m_extendedStyles && m_penWidth > 1) {
    OdGiGeometrySimplifier::polylineProc(numPoints, vertexList, nullptr, extrusion, -1);
    return;
  }
  auto moveTo = [this](const OdGePoint3d& point) {
    MoveToEx(m_dc, roundSaturated(point.x), roundSaturated(point.y), nullptr);
  };
  auto lineTo = [this](const OdGePoint3d& point) {
    LineTo(m_dc, roundSaturated(point.x), roundSaturated(point.y));
  };
  // The first riser is drawn once. Each segment then adds its base edge, its far riser and its top
  // edge back, so three points give 1 + 2 * 3 = 7 lines.
  moveTo(vertexList[0]);
  lineTo(vertexList[0] + *extrusion);
  for (OdInt32 index = 1; index < numPoints; ++index) {
    const OdGePoint3d& q = vertexList[index - 1];
    const OdGePoint3d& p = vertexList[index];
    moveTo(q);
    lineTo(p);
    lineTo(p + *extrusion);
    lineTo(q + *extrusion);
  }
}

void ExGiGDIGeometry::circleProc(const OdGePoint3d& center, double radius,
                                 const OdGeVector3d& normal, const OdGeVector3d* extrusion) {
  // The pixel's shortcut holds where the sampled points would reach polylineOut as one call of
  // rounded points: a thin solid pen, no fill, no thickness drawn.
  const bool thin =
      m_penWidth <= 1 && !userStyledOrCapped() && !fillsClosedCurves() &&
      (!extrusion || extrusion->x * extrusion->x + extrusion->y * extrusion->y <= 0.25);
  if (thin && radius > 0.0 && radius < 1.0) {
    // Every sampled point lies within the radius of the centre on each axis (with room for the
    // sampling's rounding); the rounding is monotonic, so equal rounded ends mean one pixel.
    const auto onePixel = [radius](double middle) {
      const double reach = radius * (1.0 + 1e-9) + 1e-9 * (1.0 + std::fabs(middle));
      return roundSaturated(middle - reach) == roundSaturated(middle + reach);
    };
    if (onePixel(center.x) && onePixel(center.y)) {
      // Two equal points rather than one, because polylineOut sends a single point to SetPixel,
      // while two take the same path as the sampled circle would.
      const OdGePoint3d points[2] = {center, center};
      polylineProc(2, points, &normal, extrusion, -1);
      return;
    }
  }
  OdGiGeometrySimplifier::circleProc(center, radius, normal, extrusion);
}

// Draws a one pixel dotted line over a line already drawn. It needs at least one point and refills
// m_pointBuffer, so points rounded there earlier are lost.
void ExGiGDIGeometry::drawDottedOverlay(COLORREF color, const OdGePoint3d* points, OdInt32 count) {
  HPEN dotted = CreatePen(PS_DOT, 1, color);
  HGDIOBJ previous = SelectObject(m_dc, dotted);
  const POINT* rounded = roundPoints(points, count);
  MoveToEx(m_dc, rounded[0].x, rounded[0].y, nullptr);
  for (OdInt32 index = 1; index < count; ++index)
    LineTo(m_dc, rounded[index].x, rounded[index].y);
  SelectObject(m_dc, previous);
  DeleteObject(dotted);
}

// Chooses among four ways to draw: extended wide styles, the fast path for thin solid pens, a
// single point, and plain LineTo calls with the selected pen.
void ExGiGDIGeometry::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  if (numPoints <= 0)
    return;
  const COLORREF background = m_palette && m_paletteSize ? m_palette[0] : 0;
  if (m_extendedStyles && m_penWidth > 1 && numPoints != 1) {
    // Style 3 for the cap or the join has no GDI pen flag in use here, so the line is built from
    // filled pieces by the client. All other combinations go to a geometric pen in the overload
    // below.
    if (m_extendedEndStyle == 3 || m_extendedJoinStyle == 3) {
      HPEN pen = CreatePen(PS_SOLID, 1, m_fillBrush.lbColor);
      HBRUSH brush = CreateSolidBrush(m_fillBrush.lbColor);
      HGDIOBJ previousPen = SelectObject(m_dc, pen);
      HGDIOBJ previousBrush = SelectObject(m_dc, brush);
      GdiLineweightClient client(static_cast<double>(m_penWidth), m_extendedJoinStyle, m_dc, pen,
                                 m_extendedEndStyle);
      client.process(vertexList, numPoints);
      // Both temporary objects must leave the context before they are deleted.
      SelectObject(m_dc, previousPen);
      SelectObject(m_dc, previousBrush);
      DeleteObject(pen);
      DeleteObject(brush);
    } else {
      polylineOut(vertexList, numPoints, m_extendedEndStyle, m_extendedJoinStyle,
                  static_cast<double>(m_penWidth));
    }
    if (m_linetype == kHighlightLinetype)
      drawDottedOverlay(background, vertexList, numPoints);
    return;
  }
  // Room for the end pixel's point behind the rounded points.
  if (m_pointBuffer.size() < static_cast<size_t>(numPoints) + 1)
    m_pointBuffer.resize(static_cast<size_t>(numPoints) + 1);
  const bool styled = userStyledOrCapped();
  // A solid pen a pixel wide draws the whole polyline in one call, as the same LineTo calls.
  if (numPoints > 1 && m_penWidth <= 1 && !styled) {
    // Rounded in one pass that drops each point on the pixel of the one before, whose segment
    // draws nothing: a polyline far smaller than the view (text seen from afar) comes down to a
    // few points.
    POINT* kept = m_pointBuffer.data();
    POINT last = roundedPoint(vertexList[0]);
    kept[0] = last;
    OdInt32 count = 1;
    for (OdInt32 index = 1; index < numPoints; ++index) {
      const POINT point = roundedPoint(vertexList[index]);
      // For example (1.2, 1.1), (1.4, 0.9) and (3, 1) round to (1, 1), (1, 1) and (3, 1); the
      // second is dropped, and with the end pixel the list is (1, 1), (3, 1), (4, 1).
      if (point.x != last.x || point.y != last.y) {
        kept[count++] = point;
        last = point;
      }
    }
    // The end pixel, which a line leaves out (none to add at the last column).
    if (last.x != INT32_MAX)
      kept[count++] = {last.x + 1, last.y};
    // A single entry is left only if all points fall on one pixel in the last column. There is no
    // line to draw then, and just the current position is moved.
    if (count > 1)
      m_lines.draw(kept, count);
    else
      MoveToEx(m_dc, kept[0].x, kept[0].y, nullptr);
    return;
  }
  POINT* rounded = roundPoints(vertexList, numPoints);
  if (numPoints == 1) {
    // A line of zero length with a wide pen leaves a dot of the pen's size; otherwise the point is
    // one pixel in the pen colour.
    if (m_pointLineweight && m_penWidth > 1) {
      MoveToEx(m_dc, rounded[0].x, rounded[0].y, nullptr);
      LineTo(m_dc, rounded[0].x, rounded[0].y);
    } else {
      SetPixel(m_dc, rounded[0].x, rounded[0].y, m_penBrush.lbColor);
    }
    return;
  }
  MoveToEx(m_dc, rounded[0].x, rounded[0].y, nullptr);
  for (OdInt32 index = 1; index < numPoints; ++index)
    LineTo(m_dc, rounded[index].x, rounded[index].y);
  if (!styled) {
    // The end pixel, which a line leaves out.
    const POINT& last = rounded[numPoints - 1];
    // At the largest coordinate adding 1 would overflow, so the line ends where it is.
    LineTo(m_dc, last.x == INT32_MAX ? last.x : last.x + 1, last.y);
  }
  if (m_penWidth > 1 && m_linetype == kHighlightLinetype)
    drawDottedOverlay(background, vertexList, numPoints);
}

// Draws with a solid geometric pen built from the given cap, join and width. The pen is kept in
// m_widePen between calls and belongs to this object until detachDC. The numbers mean the same as
// in the setters: 0 and 1 pick a flag, anything else is round.
bool ExGiGDIGeometry::polylineOut(const OdGePoint3d* points, OdInt32 numPoints, OdInt32 endStyle,
                                  OdInt32 joinStyle, double width) {
  const DWORD style = PS_GEOMETRIC |
                      (endStyle == 0   ? PS_ENDCAP_FLAT
                       : endStyle == 1 ? PS_ENDCAP_SQUARE
                                       : PS_ENDCAP_ROUND) |
                      (joinStyle == 0   ? PS_JOIN_MITER
                       : joinStyle == 1 ? PS_JOIN_BEVEL
                                        : PS_JOIN_ROUND);
  const DWORD penWidth = static_cast<DWORD>(odrxRoundToInt(width));
  const COLORREF color = m_penBrush.lbColor;
  if (m_widePen) {
    // Asks GDI for the pen's actual attributes instead of keeping a separate record. A solid pen
    // has no dash entries, so the fixed-size structure is enough.
    EXTLOGPEN current{};
    if (!GetObjectW(m_widePen, sizeof(EXTLOGPEN), &current) || current.elpPenStyle != style ||
        current.elpWidth != penWidth || current.elpColor != color) {
      DeleteObject(m_widePen);
      m_widePen = nullptr;
    }
  }
  if (!m_widePen) {
    const LOGBRUSH brush{BS_SOLID, color, 0};
    m_widePen = ExtCreatePen(style, penWidth, &brush, 0, nullptr);
  }
  if (numPoints <= 0 || !points)
    return true;
  HGDIOBJ previous = SelectObject(m_dc, m_widePen);
  const POINT* rounded = roundPoints(points, numPoints);
  // Polyline needs at least two points, so a single one is drawn as a line of zero length.
  if (numPoints == 1) {
    MoveToEx(m_dc, rounded[0].x, rounded[0].y, nullptr);
    LineTo(m_dc, rounded[0].x, rounded[0].y);
  } else {
    Polyline(m_dc, rounded, numPoints);
  }
  SelectObject(m_dc, previous);
  return true;
}

// Decides the outline of a filled shape. Null means keep the selected pen, m_nullPen means no
// outline, and m_thinPen is a fine outline for glyphs when the pen is wide. The tests are ordered:
// plotting first, then glyphs, then the fill style.
HPEN ExGiGDIGeometry::fillPen(bool outlineSeparately) const {
  const bool plotting =
      m_pDrawCtx && m_pDrawCtx->giContext() && m_pDrawCtx->giContext()->isPlotGeneration();
  if (plotting && (m_ttfFillMode || m_penWidth <= 1))
    return m_nullPen;
  // Glyphs of text a few pixels high: filled without an outline.
  if (m_ttfFillMode && m_glyphFillOnly)
    return m_nullPen;
  if (m_ttfFillMode)
    return m_penWidth > 1 ? m_thinPen : nullptr;
  // Hatched, patterned and highlight fills are drawn without an outline.
  if (m_fillStyle != kFillSolid && m_fillStyle != kFillNone)
    return m_nullPen;
  if (outlineSeparately && m_extendedStyles && m_penWidth > 1)
    return m_nullPen;
  return nullptr;
}

// The two answers differ only in the last test of fillPen, so this holds exactly when the extended
// wide style is the sole reason for dropping the outline.
bool ExGiGDIGeometry::outlinesSeparately() const {
  return fillPen(true) == m_nullPen && fillPen(false) == nullptr;
}

void ExGiGDIGeometry::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                 const OdGeVector3d* /*normal*/) {
  if (numPoints <= 0)
    return;
  if (outlinesSeparately()) {
    // A wide outline as a closed polyline with the line styles, then the fill without one.
    m_closedOutline.clear();
    // The copy repeats the first vertex at the end, which closes the outline: a triangle becomes
    // four points.
    m_closedOutline.insert(m_closedOutline.end(), vertexList, vertexList + numPoints);
    m_closedOutline.push_back(vertexList[0]);
    polylineOut(numPoints + 1, m_closedOutline.data());
  }
  HPEN pen = fillPen(true);
  HGDIOBJ previous = pen ? SelectObject(m_dc, pen) : nullptr;
  // The points are rounded only now because drawing the outline above used the same buffer.
  Polygon(m_dc, roundPoints(vertexList, numPoints), numPoints);
  if (previous)
    SelectObject(m_dc, previous);
}

// Draws faces with a one pixel pen in place of a wide one, so that the outlines of neighbouring
// faces do not spread over each other, and then puts the width back. setLineweight alone only
// marks the pen stale, so each change is followed by selectPenAndBrush.
void ExGiGDIGeometry::generateShellFaces(OdInt32 faceListSize, const OdInt32* faceList,
                                         const OdGiEdgeData* edgeData,
                                         const OdGiFaceData* faceData) {
  if (m_penWidth <= 1 || m_ttfFillMode) {
    OdGiGeometrySimplifier::generateShellFaces(faceListSize, faceList, edgeData, faceData);
    return;
  }
  const OdUInt32 width = m_penWidth;
  setLineweight(1);
  selectPenAndBrush(m_drawSelection);
  OdGiGeometrySimplifier::generateShellFaces(faceListSize, faceList, edgeData, faceData);
  setLineweight(width);
  selectPenAndBrush(m_drawSelection);
}

// Fills a face with its holes in one call. The list holds a count followed by that many vertex
// indices, repeated: {4, 0, 1, 2, 3, -3, 4, 5, 6} is an outer loop of four points and a hole of
// three.
void ExGiGDIGeometry::shellFaceOut(OdInt32 faceListSize, const OdInt32* faceList,
                                   const OdGeVector3d* normal) {
  // While gradient vertices are held the face must not be filled flat, so it goes to the base
  // class, and triangleOut collects the triangles that come back.
  if (!m_gradientVertices.empty()) {
    OdGiGeometrySimplifier::shellFaceOut(faceListSize, faceList, normal);
    return;
  }
  // Gather the loops: the outer one, then the holes (negative counts).
  size_t points = 0;
  m_countBuffer.clear();
  for (OdInt32 position = 0; position < faceListSize;) {
    const OdInt32 count = std::abs(faceList[position++]);
    // A loop that runs past the end of the list drops the whole face. Nothing has been drawn yet,
    // as drawing waits until all loops are read.
    if (count > faceListSize - position)
      return;
    for (OdInt32 index = 0; index < count; ++index) {
      const OdInt32 vertex = faceList[position + index];
      if (vertex < 0 || vertex >= m_numVertices || !m_pVertices)
        return; // a face naming a vertex outside the shell
    }
    // resize keeps the loops already gathered, and the new one is appended behind them.
    if (m_pointBuffer.size() < points + static_cast<size_t>(count))
      m_pointBuffer.resize(points + static_cast<size_t>(count));
    for (OdInt32 index = 0; index < count; ++index) {
      const OdGePoint3d& vertex = m_pVertices[faceList[position + index]];
      m_pointBuffer[points++] = {roundSaturated(vertex.x), roundSaturated(vertex.y)};
    }
    m_countBuffer.push_back(count);
    position += count;
  }
  if (m_countBuffer.empty())
    return;
  HPEN pen = fillPen(false);
  HGDIOBJ previous = pen ? SelectObject(m_dc, pen) : nullptr;
  // Several loops must go out in one PolyPolygon call, so that the polygon fill mode can leave the
  // holes open. Separate Polygon calls would fill them.
  if (m_countBuffer.size() == 1)
    Polygon(m_dc, m_pointBuffer.data(), m_countBuffer[0]);
  else
    PolyPolygon(m_dc, m_pointBuffer.data(), m_countBuffer.data(),
                static_cast<int>(m_countBuffer.size()));
  if (previous)
    SelectObject(m_dc, previous);
}

// The target is polygonTriangleOut in normal drawing and collectGradientTriangle from
// collectGradientVertices until flushGradients.
void ExGiGDIGeometry::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) {
  (this->*m_triangleOut)(vertexIndices, normal);
}

void ExGiGDIGeometry::polygonTriangleOut(const OdInt32* vertexIndices, const OdGeVector3d* normal) {
  for (int corner = 0; corner < 3; ++corner) {
    const OdInt32 vertex = vertexIndices[corner];
    // A triangle with an index outside the shell is skipped without an error, unlike in the
    // gradient collector, which throws.
    if (vertex < 0 || vertex >= m_numVertices || !m_pVertices)
      return;
    m_triangle[corner] = m_pVertices[vertex];
  }
  polygonOut(3, m_triangle, normal);
}

void ExGiGDIGeometry::ttfPolyDrawProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                      OdInt32 faceListSize, const OdInt32* faceList,
                                      const OdUInt8* pointTypes, const OdGiFaceData* faceData) {
  // A metafile context gets the glyphs as ordinary polygons instead of as a path. No vertex data
  // is passed, so this route does not start gradients.
  if (m_dc && GetDeviceCaps(m_dc, TECHNOLOGY) == DT_METAFILE) {
    shellProc(numVertices, vertexList, faceListSize, faceList, nullptr, faceData, nullptr);
    return;
  }
  if (numVertices <= 0 || !pointTypes)
    return;
  // With a wide pen the glyph outline would swell the letters, so the thin pen takes its place.
  HGDIOBJ previousPen = m_penWidth > 1 ? SelectObject(m_dc, m_thinPen) : nullptr;
  const POINT* rounded = roundPoints(vertexList, numVertices);
  const int previousMode = GetPolyFillMode(m_dc);
  // Alternate mode leaves the inner contours of glyphs open, whichever way they run.
  if (previousMode != ALTERNATE)
    SetPolyFillMode(m_dc, ALTERNATE);
  BeginPath(m_dc);
  PolyDraw(m_dc, rounded, pointTypes, numVertices);
  EndPath(m_dc);
  // FillPath omits the outline, which suits the glyphs that fillPen also leaves without one.
  if (m_glyphFillOnly)
    FillPath(m_dc);
  else
    StrokeAndFillPath(m_dc);
  if (previousMode != ALTERNATE)
    SetPolyFillMode(m_dc, previousMode);
  if (previousPen)
    SelectObject(m_dc, previousPen);
}

void ExGiGDIGeometry::meshProc(OdInt32 numRows, OdInt32 numColumns, const OdGePoint3d* vertexList,
                               const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                               const OdGiVertexData* vertexData) {
  // collectGradientVertices stands last in the chain because it redirects triangleOut; it must run
  // only if all other conditions hold. A 3 by 4 mesh gives 12 vertices.
  const bool gradients = vertexData && vertexData->trueColors() && numRows > 0 && numColumns > 0 &&
                         fillMode() &&
                         collectGradientVertices(numRows * numColumns, vertexList, vertexData);
  OdGiGeometrySimplifier::meshProc(numRows, numColumns, vertexList, edgeData, faceData, vertexData);
  if (gradients)
    flushGradients(m_dc);
}

void ExGiGDIGeometry::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                OdInt32 faceListSize, const OdInt32* faceList,
                                const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                const OdGiVertexData* vertexData) {
  // Selected or dragged shells are drawn without gradients, even when vertex colours are present.
  const bool gradients = !m_drawSelection && !m_drawDragging && vertexData &&
                         vertexData->trueColors() && numVertices > 0 && fillMode() &&
                         collectGradientVertices(numVertices, vertexList, vertexData);
  try {
    OdGiGeometrySimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData,
                                      faceData, vertexData);
  } catch (...) {
    // If the base class throws, the collected data and the redirected triangleOut must not
    // survive, or the next flat shell would be swallowed by the collector.
    if (gradients) {
      m_gradientVertices.clear();
      m_gradientTriangles.clear();
      m_triangleOut = &ExGiGDIGeometry::polygonTriangleOut;
    }
    throw;
  }
  if (gradients)
    flushGradients(m_dc);
}

// GradientFill takes 16-bit channels, so each 8-bit value moves to the upper byte: 255 becomes
// 65280.
TRIVERTEX ExGiGDIGeometry::fadedVertex(OdInt32 x, OdInt32 y, COLORREF color) const {
  if (m_fading)
    color = fadedColor(color, m_fadeColor, m_fadeFactor);
  return TRIVERTEX{x,
                   y,
                   static_cast<COLOR16>(GetRValue(color) << 8),
                   static_cast<COLOR16>(GetGValue(color) << 8),
                   static_cast<COLOR16>(GetBValue(color) << 8),
                   0};
}

// Starts gradient mode. It returns false before touching any state if GradientFill is not
// available, and throws on unusable input, also before triangleOut is redirected. On true the
// caller has to end the mode with flushGradients.
bool ExGiGDIGeometry::collectGradientVertices(OdInt32 count, const OdGePoint3d* vertices,
                                              const OdGiVertexData* vertexData) {
  if (!m_gradientFill)
    return false;
  if (!vertexData || !vertexData->trueColors() || count < 0 || (count && !vertices))
    throw OdError(eInvalidIndex);
  m_triangleOut = &ExGiGDIGeometry::collectGradientTriangle;
  m_gradientTriangles.clear();
  m_gradientTriangles.reserve(static_cast<size_t>(count));
  // One entry for each shell vertex in the same order, so the indices of the faces apply here
  // directly.
  m_gradientVertices.resize(static_cast<size_t>(count));
  const OdCmPackedColor* colors = vertexData->trueColors();
  for (OdInt32 index = 0; index < count; ++index) {
    const OdUInt32 word = colors[index].color();
    m_gradientVertices[index] = fadedVertex(
        roundSaturated(vertices[index].x), roundSaturated(vertices[index].y),
        RGB(static_cast<BYTE>(word >> 16), static_cast<BYTE>(word >> 8), static_cast<BYTE>(word)));
  }
  return true;
}

// Keeps, drops or splits one triangle. Triangles wholly outside the output rectangle are dropped
// by their bounding box, and those reaching far beyond it are cut, which keeps the coordinates
// given to GradientFill near the output area.
void ExGiGDIGeometry::collectGradientTriangle(const OdInt32* indices,
                                              const OdGeVector3d* /*normal*/) {
  const OdInt32 size = static_cast<OdInt32>(m_gradientVertices.size());
  OdInt64 minX = 0;
  OdInt64 maxX = 0;
  OdInt64 minY = 0;
  OdInt64 maxY = 0;
  for (int corner = 0; corner < 3; ++corner) {
    if (indices[corner] < 0 || indices[corner] >= size)
      throw OdError(eInvalidIndex);
    const TRIVERTEX& vertex = m_gradientVertices[indices[corner]];
    if (corner == 0) {
      minX = maxX = vertex.x;
      minY = maxY = vertex.y;
    } else {
      minX = std::min<OdInt64>(minX, vertex.x);
      maxX = std::max<OdInt64>(maxX, vertex.x);
      minY = std::min<OdInt64>(minY, vertex.y);
      maxY = std::max<OdInt64>(maxY, vertex.y);
    }
  }
  const OdInt64 left = m_outputRect[0];
  const OdInt64 bottom = m_outputRect[1];
  const OdInt64 right = m_outputRect[2];
  const OdInt64 top = m_outputRect[3];
  if (maxX < left || minX > right || maxY < top || minY > bottom)
    return;
  // The order left, top, right, bottom makes even numbers vertical lines. splitGradientTriangle
  // relies on the same numbering.
  const OdInt64 cuts[4] = {left - kGradientMargin, top - kGradientMargin, right + kGradientMargin,
                           bottom + kGradientMargin};
  for (int line = 0; line < 4; ++line) {
    const bool vertical = line % 2 == 0;
    const OdInt64 low = vertical ? minX : minY;
    const OdInt64 high = vertical ? maxX : maxY;
    // Strict comparisons mean that a triangle touching the line is not split, so the pieces of a
    // split are not cut at that line again and the recursion ends. With a left edge of 0 the cut
    // is at -4000: a triangle from -10000 to 500 is split there, and the part beyond it is then
    // dropped.
    if (low < cuts[line] && cuts[line] < high) {
      splitGradientTriangle(indices, line);
      return;
    }
  }
  m_gradientTriangles.push_back(GRADIENT_TRIANGLE{static_cast<DWORD>(indices[0]),
                                                  static_cast<DWORD>(indices[1]),
                                                  static_cast<DWORD>(indices[2])});
}

// Cuts a triangle at one line and sends the pieces back through collectGradientTriangle, which
// tests them against the output rectangle and the other lines.
void ExGiGDIGeometry::splitGradientTriangle(const OdInt32* indices, int line) {
  const OdInt32 size = static_cast<OdInt32>(m_gradientVertices.size());
  for (int corner = 0; corner < 3; ++corner) {
    if (indices[corner] < 0 || indices[corner] >= size)
      throw OdError(eInvalidIndex);
  }
  const bool vertical = line % 2 == 0;
  const OdInt64 cut = line == 0   ? OdInt64(m_outputRect[0]) - kGradientMargin
                      : line == 1 ? OdInt64(m_outputRect[3]) - kGradientMargin
                      : line == 2 ? OdInt64(m_outputRect[2]) + kGradientMargin
                                  : OdInt64(m_outputRect[1]) + kGradientMargin;
  auto along = [vertical](const TRIVERTEX& v) { return OdInt64(vertical ? v.x : v.y); };
  // The vertex where the edge from `from` to `to` meets the cut line, appended; its index.
  auto intersect = [&](OdInt32 from, OdInt32 to) {
    // Copies instead of references, because the push_back below may move the vector's storage.
    const TRIVERTEX a = m_gradientVertices[from];
    const TRIVERTEX b = m_gradientVertices[to];
    const OdInt64 da = cut - along(a);
    const OdInt64 span = along(b) - along(a);
    const OdInt64 otherA = vertical ? a.y : a.x;
    const OdInt64 otherB = vertical ? b.y : b.x;
    // The other coordinate by linear interpolation in 64 bits. From (-10000, 0) to (2000, 600)
    // with the cut at x = -4000: da is 6000, span 12000, so y is 300. The span is not zero, since
    // intersect is called only for edges whose ends lie on opposite sides.
    const OdInt64 other = otherA + (otherB - otherA) * da / span;
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    TRIVERTEX result = a;
    if (length >= 1e-10) {
      const double px = (vertical ? double(cut) : double(other)) - a.x;
      const double py = (vertical ? double(other) : double(cut)) - a.y;
      // The share of the edge that lies before the cut, here 0.5 for the same edge, so a channel
      // running from 0 to 65280 becomes 32640.
      const double ratio = std::sqrt(px * px + py * py) / length;
      auto mix = [ratio](COLOR16 first, COLOR16 second) {
        return static_cast<COLOR16>(
            std::clamp(first + (double(second) - first) * ratio, 0.0, 65535.0));
      };
      result.Red = mix(a.Red, b.Red);
      result.Green = mix(a.Green, b.Green);
      result.Blue = mix(a.Blue, b.Blue);
      result.Alpha = mix(a.Alpha, b.Alpha);
    }
    result.x = static_cast<LONG>(vertical ? cut : other);
    result.y = static_cast<LONG>(vertical ? other : cut);
    // Appending leaves all earlier indices valid, and the triangles of one split share the new
    // vertices, so no gap opens between them.
    m_gradientVertices.push_back(result);
    return static_cast<OdInt32>(m_gradientVertices.size() - 1);
  };
  const OdInt32 corners[3] = {indices[0], indices[1], indices[2]};
  OdInt64 side[3];
  // Signed distance from the line: the sign tells the side, and zero means the vertex lies on it.
  for (int corner = 0; corner < 3; ++corner)
    side[corner] = along(m_gradientVertices[corners[corner]]) - cut;

  // Each corner takes the role of `a` in turn, so the two patterns below cover every arrangement
  // that crosses the line.
  for (int corner = 0; corner < 3; ++corner) {
    const OdInt32 a = corners[corner];
    const OdInt32 b = corners[(corner + 1) % 3];
    const OdInt32 c = corners[(corner + 2) % 3];
    const OdInt64 sa = side[corner];
    const OdInt64 sb = side[(corner + 1) % 3];
    const OdInt64 sc = side[(corner + 2) % 3];
    if (sa == 0 && ((sb < 0 && sc > 0) || (sb > 0 && sc < 0))) {
      // A vertex on the line: two triangles meeting at it.
      const OdInt32 r = intersect(b, c);
      const OdInt32 first[3] = {a, b, r};
      const OdInt32 second[3] = {a, r, c};
      collectGradientTriangle(first, nullptr);
      collectGradientTriangle(second, nullptr);
      return;
    }
    if ((sa < 0 && sb > 0 && sc > 0) || (sa > 0 && sb < 0 && sc < 0)) {
      // `a` alone on its side: it keeps one triangle, the other side a quadrilateral of two.
      const OdInt32 p = intersect(a, b);
      const OdInt32 q = intersect(a, c);
      const OdInt32 alone[3] = {a, p, q};
      const OdInt32 first[3] = {p, b, c};
      const OdInt32 second[3] = {p, c, q};
      collectGradientTriangle(alone, nullptr);
      collectGradientTriangle(first, nullptr);
      collectGradientTriangle(second, nullptr);
      return;
    }
  }
  // Fewer than two crossings: the triangle only touches the line and is kept whole.
  m_gradientTriangles.push_back(GRADIENT_TRIANGLE{static_cast<DWORD>(corners[0]),
                                                  static_cast<DWORD>(corners[1]),
                                                  static_cast<DWORD>(corners[2])});
}

// Paints the collected triangles and ends gradient mode. The clean-up runs even if nothing was
// collected or GradientFill is unavailable.
void ExGiGDIGeometry::flushGradients(HDC dc) {
  if (m_gradientFill && !m_gradientTriangles.empty()) {
    const auto fill = reinterpret_cast<decltype(&GradientFill)>(m_gradientFill);
    const std::size_t triangles = m_gradientTriangles.size();
    // Raster printers get long lists in portions: 6000 triangles go out as 2500, 2500 and 1000.
    if (GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER && triangles >= kPrinterBatch) {
      std::vector<TRIVERTEX> vertices(3 * kPrinterBatch);
      std::vector<GRADIENT_TRIANGLE> batch(kPrinterBatch);
      for (std::size_t first = 0; first < triangles; first += kPrinterBatch) {
        const std::size_t count = std::min(kPrinterBatch, triangles - first);
        for (std::size_t index = 0; index < count; ++index) {
          const GRADIENT_TRIANGLE& triangle = m_gradientTriangles[first + index];
          // Each triangle receives its own three vertices, so a portion is complete in itself and
          // its indices start at 0 again.
          vertices[3 * index] = m_gradientVertices[triangle.Vertex1];
          vertices[3 * index + 1] = m_gradientVertices[triangle.Vertex2];
          vertices[3 * index + 2] = m_gradientVertices[triangle.Vertex3];
          const auto base = static_cast<DWORD>(3 * index);
          batch[index] = GRADIENT_TRIANGLE{base, base + 1, base + 2};
        }
        fill(dc, vertices.data(), static_cast<DWORD>(3 * count), batch.data(),
             static_cast<DWORD>(count), GRADIENT_FILL_TRIANGLE);
      }
    } else {
      fill(dc, m_gradientVertices.data(), static_cast<DWORD>(m_gradientVertices.size()),
           m_gradientTriangles.data(), static_cast<DWORD>(triangles), GRADIENT_FILL_TRIANGLE);
    }
  }
  // Emptying the vertices also returns shellFaceOut to flat filling, since it tests this list.
  m_gradientVertices.clear();
  m_gradientTriangles.clear();
  m_triangleOut = &ExGiGDIGeometry::polygonTriangleOut;
}

void ExGiGDIGeometry::metafileProc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                   const OdGeVector3d& v, const OdGiMetafile* metafile, bool,
                                   bool) {
  if (!m_dc || !metafile || m_drawDragging || renderMode() != 0)
    return;
  // A box beyond the 32-bit range makes this throw, and the error passes on to the caller.
  const RECT rect = boxOfParallelogram(origin, u, v);
  const OdUInt32 size = metafile->bytesSize();
  if (size == 0)
    return;
  // The metafile may offer no direct pointer to its data; it is then asked to write it into a
  // local copy.
  const OdUInt8* bytes = metafile->bytes();
  std::vector<OdUInt8> copy;
  if (!bytes) {
    copy.resize(size);
    metafile->copyBytes(copy.data());
    bytes = copy.data();
  }
  // The data is tried as an enhanced metafile first, and as an old Windows metafile if GDI refuses
  // it.
  HENHMETAFILE played = SetEnhMetaFileBits(size, bytes);
  if (!played) {
    // The box's size times 100, kept within LONG.
    auto extent = [](OdInt64 pixels) {
      return LONG(std::min<OdInt64>(std::llabs(pixels) * 100, 0x7FFFFFFF));
    };
    const METAFILEPICT picture{MM_ANISOTROPIC, extent(OdInt64(rect.right) - rect.left),
                               extent(OdInt64(rect.bottom) - rect.top), nullptr};
    played = SetWinMetaFileBits(size, bytes, nullptr, &picture);
  }
  if (!played)
    return;
  // Records in the metafile may draw outside their frame, so the box is set as a clip while it
  // plays.
  pushClipRect(POINT{rect.left, rect.top}, POINT{rect.right, rect.bottom});
  // Gives the picture a background in the window colour. The system brush is not ours and is not
  // deleted.
  FillRect(m_dc, &rect, GetSysColorBrush(COLOR_WINDOW));
  PlayEnhMetaFile(m_dc, played, &rect);
  popClip();
  DeleteEnhMetaFile(played);
}

void ExGiGDIGeometry::drawOwnerDrawDc(const OdGePoint3d& origin, const OdGeVector3d& u,
                                      const OdGeVector3d& v, const OdGiSelfGdiDrawable* drawable,
                                      bool dcAligned) {
  if (!m_dc || !drawable)
    return;
  constexpr double kZero = 1e-10;
  auto zero = [](double value) { return std::fabs(value) <= kZero; };
  // An aligned drawing is accepted only if u and v lie along the axes, in either order; a rotated
  // or slanted frame is skipped.
  if (dcAligned && !((zero(u.y) && zero(v.x)) || (zero(u.x) && zero(v.y))))
    return;
  RECT box;
  try {
    box = boxOfParallelogram(origin, u, v);
  } catch (const OdError&) {
    return; // beyond the device's coordinates
  }
  const OdGsDeviceRect rect{box.left, box.top, box.right, box.bottom};
  // The drawable paints straight into the context. The clip keeps it inside its box, and popClip
  // then restores the clip region saved here.
  pushClipRect(POINT{box.left, box.top}, POINT{box.right, box.bottom});
  drawable->draw(const_cast<OdGiSelfGdiDrawable*>(drawable), m_dc, rect);
  popClip();
}
