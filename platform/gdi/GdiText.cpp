// Text: the fonts layer's glyph outlines filled on the canvas.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinFont.h"
#include "platform/fonts/WinFontLink.h"
#include "platform/gdi/internal/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using lumdex::DeviceContext;
using lumdex::PointD;
using lumdex::gdi::Canvas;
using lumdex::gdi::PointList;

// Texts longer than this are refused.
constexpr int kLongestText = 1 << 20;

// FIXED lists its fraction before its whole part, so {0, 1} reads as 1.0 and {0, 0} as 0.0.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The fraction counts upward from the whole part even below zero: -1.5 is value -2 with fract
// 32768, giving -2 + 0.5.
double toDouble(const FIXED& value) {
  return value.value + value.fract / 65536.0;
}

// A memory device context for measuring, deleted with the scope, and the fonts linked for the
// characters the selected font lacks (deleted too).
class TextFonts {
public:
  TextFonts(HDC hdc, const DeviceContext& context)
      : m_hdc(hdc), m_scratch(CreateCompatibleDC(nullptr)) {
    m_selected = static_cast<HFONT>(GetCurrentObject(hdc, OBJ_FONT));
    // Keeps the scratch context's own font, which the destructor must put back before the context
    // is deleted.
    m_original = SelectObject(m_scratch, m_selected);
    // Grid fitting needs glyphs upright and logical units that are pixels.
    LOGFONTW logFont{};
    if (m_selected)
      GetObjectW(m_selected, sizeof logFont, &logFont);
    const XFORM& t = context.transform;
    // Only the scale and turn terms are tested, so a transform that merely moves the origin still
    // allows grid fitting.
    m_pixelExact = context.mapMode == MM_TEXT && t.eM11 == 1 && t.eM12 == 0 && t.eM21 == 0 &&
                   t.eM22 == 1 && logFont.lfEscapement == 0 && logFont.lfOrientation == 0;
  }
  ~TextFonts() {
    // The order matters: GDI does not delete a font that is selected into a device context, so the
    // scratch context lets go of the last measured font before the linked fonts are deleted.
    if (m_original)
      SelectObject(m_scratch, m_original);
    DeleteDC(m_scratch);
    for (const auto& [name, font] : m_linked)
      DeleteObject(font);
  }
  TextFonts(const TextFonts&) = delete;
  TextFonts& operator=(const TextFonts&) = delete;

  HFONT selected() const { return m_selected; }

  // The font that draws the code point: the small Chinese face fitted to the pixels, else the
  // selected one, else a linked one.
  HFONT fontFor(char32_t code, bool& gridFit) {
    // Cleared first so that the flag is true on return only when the small Chinese face was
    // chosen; the caller then draws pixels instead of an outline.
    gridFit = false;
    if (m_pixelExact) {
      if (const HFONT small = lumdex::smallChineseFontFor(m_hdc, code)) {
        gridFit = true;
        return kept(small);
      }
    }
    if (lumdex::selectedFontHas(m_hdc, code))
      return m_selected;
    const HFONT linked = lumdex::linkedFontFor(m_hdc, code);
    // With no linked font either, the character stays with the selected font and appears as
    // whatever that font gives for it.
    if (!linked)
      return m_selected;
    return kept(linked);
  }

  // The device context measuring with `font` selected.
  HDC with(HFONT font) {
    // One scratch context serves all fonts, so the result measures with this font only until the
    // next call.
    SelectObject(m_scratch, font);
    return m_scratch;
  }

private:
  // One font per face name for the whole text.
  HFONT kept(HFONT linked) {
    // Takes ownership of the font passed in. The returned handle lives as long as this object, so
    // glyphs may keep it but must not outlive the TextFonts they came from.
    LOGFONTW logFont{};
    GetObjectW(linked, sizeof logFont, &logFont);
    const std::u16string name(logFont.lfFaceName);
    // emplace leaves an existing entry alone. The second font of the same face is then deleted,
    // and the first handle is returned for both characters.
    const auto [found, added] = m_linked.emplace(name, linked);
    if (!added)
      DeleteObject(linked);
    return found->second;
  }

  HDC m_hdc;
  HDC m_scratch;
  HFONT m_selected = nullptr;
  HGDIOBJ m_original = nullptr;
  // Owns its fonts, unlike m_selected, which belongs to the caller's device context and is never
  // deleted here.
  std::map<std::u16string, HFONT> m_linked;
  bool m_pixelExact = false;
};

// What layOut hands to the drawing loop for one character. The code is a glyph index when `index`
// is true and a code point otherwise; the advance is in logical units.
struct Glyph {
  HFONT font;
  UINT code;
  bool index;
  int advance;
  bool gridFit = false;
};

// The glyph's outline or metrics (GetGlyphOutlineW's arguments), fitted to the pixels when the
// glyph asks for it.
DWORD outlineOf(HDC hdc, const Glyph& glyph, UINT format, GLYPHMETRICS* metrics, DWORD size,
                void* buffer, const MAT2* matrix) {
  if (glyph.gridFit)
    return lumdex::gridFittedGlyphOutline(hdc, glyph.code, format, metrics, size, buffer);
  return GetGlyphOutlineW(hdc, glyph.code, format, metrics, size, buffer, matrix);
}

// The glyphs of a text, one per character (a surrogate pair is one), with their advances: the
// caller's, else the font's plus the character extra.
std::vector<Glyph> layOut(const DeviceContext& context, TextFonts& fonts, const WCHAR* text,
                          int count, bool glyphIndices, const INT* advances) {
  std::vector<Glyph> glyphs;
  for (int i = 0; i < count; ++i) {
    char32_t code = text[i];
    int units = 1;
    // A high surrogate is joined only with a low surrogate right after it; an unpaired one goes on
    // as a glyph of its own. Glyph indices may fall in the same range and are left as they are.
    if (!glyphIndices && code >= 0xD800 && code <= 0xDBFF && i + 1 < count &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // For example 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      units = 2;
    }
    Glyph glyph{fonts.selected(), static_cast<UINT>(code), glyphIndices, 0};
    if (!glyphIndices)
      glyph.font = fonts.fontFor(code, glyph.gridFit);
    if (advances) {
      // Callers give one advance per UTF-16 unit, so a pair moves the pen by the sum of its two
      // entries.
      glyph.advance = advances[i] + (units == 2 ? advances[i + 1] : 0);
    } else {
      GLYPHMETRICS metrics{};
      // Asks for metrics without hinting, as addOutline does for the outline, so that spacing and
      // shapes belong together. If the call fails the advance stays 0 and only the character extra
      // moves the pen.
      const UINT format = GGO_METRICS | GGO_UNHINTED | (glyphIndices ? GGO_GLYPH_INDEX : 0);
      if (outlineOf(fonts.with(glyph.font), glyph, format, &metrics, 0, nullptr, &kIdentity) !=
          GDI_ERROR)
        glyph.advance = metrics.gmCellIncX;
      glyph.advance += context.characterExtra;
    }
    glyphs.push_back(glyph);
    // The loop adds one itself, so only the second unit of a pair is skipped here.
    i += units - 1;
  }
  return glyphs;
}

// The distance the pen travels, not the extent of the ink: a glyph may reach outside it.
long widthOf(const std::vector<Glyph>& glyphs) {
  long width = 0;
  for (const Glyph& glyph : glyphs)
    width += glyph.advance;
  return width;
}

// A turn in logical coordinates (y down) by an angle in tenths of degrees, counter-clockwise as
// seen on the device.
struct Turn {
  double cosine = 1.0;
  double sine = 0.0;

  static Turn tenthsOfDegrees(LONG angle) {
    // Whole turns return the exact identity, so upright text picks up no rounding from the sine
    // and cosine.
    if (angle % 3600 == 0)
      return Turn{};
    const double radians = angle * 3.14159265358979323846 / 1800.0;
    return Turn{std::cos(radians), std::sin(radians)};
  }
  // For example 900 tenths has cosine 0 and sine 1, so (10, 0) becomes (0, -10): a baseline
  // running right now runs up the device.
  PointD apply(double dx, double dy) const {
    return PointD{dx * cosine + dy * sine, -dx * sine + dy * cosine};
  }
};

// The glyph's native outline as closed polygons at its origin (x along the glyph's baseline, y
// down from it), turned by `turn` about the origin.
void addOutline(HDC hdc, const Glyph& glyph, PointD origin, const Turn& turn, const Canvas& canvas,
                std::vector<PointList>& polygons) {
  const UINT format = GGO_NATIVE | GGO_UNHINTED | (glyph.index ? GGO_GLYPH_INDEX : 0);
  GLYPHMETRICS metrics{};
  // The first call asks for the size alone and the second fills a buffer of that size. A glyph
  // with no outline, such as a space, reports 0 and adds no polygon.
  const DWORD size = outlineOf(hdc, glyph, format, &metrics, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR || size == 0)
    return;
  std::vector<unsigned char> buffer(size);
  if (outlineOf(hdc, glyph, format, &metrics, size, buffer.data(), &kIdentity) != size)
    return;
  // Outline points have y growing upward from the baseline, hence the minus before the turn.
  auto place = [&](const POINTFX& point) {
    const PointD offset = turn.apply(toDouble(point.x), -toDouble(point.y));
    return PointD{origin.x + offset.x, origin.y + offset.y};
  };
  auto device = [&canvas](PointD point) { return canvas.toDevice(point.x, point.y); };
  std::size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= size) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer.data() + at, sizeof header);
    // A contour must hold its own header and end inside the buffer. Otherwise the walk stops;
    // contours already added stay.
    if (header.cb < sizeof header || header.cb > size - at)
      return;
    const std::size_t end = at + header.cb;
    std::size_t next = at + sizeof header;
    PointD current = place(header.pfxStart);
    PointList polygon{device(current)};
    while (next + 4 <= end) {
      WORD type = 0;
      WORD points = 0;
      std::memcpy(&type, buffer.data() + next, 2);
      std::memcpy(&points, buffer.data() + next + 2, 2);
      next += 4;
      // Checked before the points are copied. A run that overshoots its contour drops the
      // unfinished polygon.
      if (next + points * sizeof(POINTFX) > end)
        return;
      std::vector<PointD> curve(points);
      for (WORD i = 0; i < points; ++i) {
        POINTFX point;
        std::memcpy(&point, buffer.data() + next + i * sizeof(POINTFX), sizeof point);
        curve[i] = place(point);
      }
      next += points * sizeof(POINTFX);
      if (type == TT_PRIM_QSPLINE) {
        // Control points with implied on-curve points halfway between them.
        for (std::size_t i = 0; i + 1 < curve.size(); ++i) {
          // For points A, B, C the run makes two curves: control A ending halfway between A and B,
          // then control B ending at C, the last point being on the curve.
          const PointD control = curve[i];
          const PointD to = i + 2 == curve.size() ? curve[i + 1]
                                                  : PointD{(curve[i].x + curve[i + 1].x) / 2,
                                                           (curve[i].y + curve[i + 1].y) / 2};
          // Raises the quadratic curve to the same cubic one: from (0, 0) with control (3, 6) to
          // (6, 0), the cubic controls are (2, 4) and (4, 4).
          const PointD c1{current.x + 2.0 / 3 * (control.x - current.x),
                          current.y + 2.0 / 3 * (control.y - current.y)};
          const PointD c2{to.x + 2.0 / 3 * (control.x - to.x), to.y + 2.0 / 3 * (control.y - to.y)};
          PointList flattened;
          lumdex::gdi::flattenBezier(current, c1, c2, to, flattened);
          for (const PointD& point : flattened)
            polygon.push_back(device(point));
          // `current` stays in logical coordinates, since the next curve starts from it; only the
          // points pushed to the polygon are converted to the device.
          current = to;
        }
      } else {
        for (const PointD& point : curve) {
          polygon.push_back(device(point));
          current = point;
        }
      }
    }
    polygons.push_back(std::move(polygon));
    at = end;
  }
}

// A glyph fitted to the pixels as the rectangles of its lit pixels; its origin is rounded to a
// pixel, logical units being pixels.
void addPixels(HDC hdc, const Glyph& glyph, PointD origin, const Canvas& canvas,
               std::vector<PointList>& polygons) {
  GLYPHMETRICS metrics{};
  const DWORD size = outlineOf(hdc, glyph, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR || size == 0)
    return;
  std::vector<unsigned char> bits(size);
  if (outlineOf(hdc, glyph, GGO_BITMAP, &metrics, size, bits.data(), &kIdentity) != size)
    return;
  // Rows of the one-bit bitmap are padded to 4 bytes: 10 pixels take 4 bytes, 33 take 8.
  const DWORD stride = (metrics.gmBlackBoxX + 31) / 32 * 4;
  const double left = std::round(origin.x) + metrics.gmptGlyphOrigin.x;
  const double top = std::round(origin.y) - metrics.gmptGlyphOrigin.y;
  auto lit = [&](DWORD row, DWORD column) {
    // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 5.
    return (bits[row * stride + column / 8] >> (7 - column % 8)) & 1;
  };
  for (DWORD row = 0; row < metrics.gmBlackBoxY && (row + 1) * stride <= size; ++row) {
    for (DWORD column = 0; column < metrics.gmBlackBoxX;) {
      if (!lit(row, column)) {
        ++column;
        continue;
      }
      // Neighbouring lit pixels become one rectangle: a row 0110 gives a single one from left + 1
      // to left + 3.
      const DWORD first = column;
      while (column < metrics.gmBlackBoxX && lit(row, column))
        ++column;
      const double x0 = left + first, x1 = left + column, y0 = top + row, y1 = y0 + 1;
      polygons.push_back({canvas.toDevice(x0, y0), canvas.toDevice(x1, y0), canvas.toDevice(x1, y1),
                          canvas.toDevice(x0, y1)});
    }
  }
}

// The text of a zero-terminated or counted string.
std::u16string textOf(LPCWSTR text, int count) {
  if (count < 0)
    return std::u16string(text);
  return std::u16string(text, static_cast<std::size_t>(count));
}

} // namespace

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int count) {
  // Refused here because the cast below would turn a negative count into a huge unsigned one.
  if (count < 0)
    return FALSE;
  return ExtTextOutW(hdc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const INT* advances) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || count > static_cast<UINT>(kLongestText) || (count > 0 && !text))
    return FALSE;
  // Kept so that ETO_CLIPPED narrows the clip for this call alone; each return after this point
  // puts it back.
  const auto clipBefore = context->clip;
  if ((options & ETO_CLIPPED) && rect)
    IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
  // Built after the clip has been narrowed, so that the context it is given already carries the
  // rectangle.
  Canvas canvas(*context);
  if (!canvas.valid()) {
    context->clip = clipBefore;
    return FALSE;
  }
  const lumdex::gdi::Paint background = lumdex::gdi::solidPaint(context->backgroundColor);
  if ((options & ETO_OPAQUE) && rect) {
    const double left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    canvas.fillPolygons({{canvas.toDevice(left, top), canvas.toDevice(right, top),
                          canvas.toDevice(right, bottom), canvas.toDevice(left, bottom)}},
                        false, background);
  }

  TextFonts fonts(hdc, *context);
  // The font's escapement turns the baseline about the reference point, its orientation each
  // glyph about its origin; in the compatible graphics mode the escapement does both.
  LOGFONTW logFont{};
  if (fonts.selected())
    GetObjectW(fonts.selected(), sizeof logFont, &logFont);
  const Turn baselineTurn = Turn::tenthsOfDegrees(logFont.lfEscapement);
  const Turn glyphTurn = Turn::tenthsOfDegrees(
      context->graphicsMode == GM_ADVANCED ? logFont.lfOrientation : logFont.lfEscapement);
  const std::vector<Glyph> glyphs = layOut(*context, fonts, text, static_cast<int>(count),
                                           (options & ETO_GLYPH_INDEX) != 0, advances);
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  const long width = widthOf(glyphs);
  const UINT align = context->textAlign;
  // With TA_UPDATECP the caller's x and y are ignored and the current position is the reference
  // point.
  double penX = (align & TA_UPDATECP) ? context->currentPosition.x : x;
  const double anchorY = (align & TA_UPDATECP) ? context->currentPosition.y : y;
  const double start = penX;
  // TA_CENTER includes the bit of TA_RIGHT, so it is compared whole and first; TA_BASELINE and
  // TA_BOTTOM below are related in the same way.
  if ((align & TA_CENTER) == TA_CENTER)
    penX -= width / 2.0;
  else if (align & TA_RIGHT)
    penX -= width;
  // For y = 100, ascent 12 and descent 3, the baseline is 112 for top, 97 for bottom and 100 for
  // baseline alignment.
  const double baseline = (align & TA_BASELINE) == TA_BASELINE ? anchorY
                          : (align & TA_BOTTOM)                ? anchorY - metrics.tmDescent
                                                               : anchorY + metrics.tmAscent;
  // A point of the unturned line, turned about the reference point.
  const double anchorX = start;
  auto onLine = [&](double lineX, double lineY) {
    const PointD offset = baselineTurn.apply(lineX - anchorX, lineY - anchorY);
    return PointD{anchorX + offset.x, anchorY + offset.y};
  };
  auto device = [&canvas](PointD point) { return canvas.toDevice(point.x, point.y); };
  // Painted before the glyphs and as a turned four-cornered shape, so that the background follows
  // the escapement. A text without width has none.
  if (context->backgroundMode == OPAQUE && width != 0) {
    const double top = baseline - metrics.tmAscent;
    const double bottom = baseline + metrics.tmDescent;
    canvas.fillPolygons({{device(onLine(penX, top)), device(onLine(penX + width, top)),
                          device(onLine(penX + width, bottom)), device(onLine(penX, bottom))}},
                        false, background);
  }

  // All glyphs are gathered first and filled in one call, after both backgrounds.
  std::vector<PointList> polygons;
  double position = penX;
  for (const Glyph& glyph : glyphs) {
    if (glyph.gridFit)
      addPixels(fonts.with(glyph.font), glyph, onLine(position, baseline), canvas, polygons);
    else
      addOutline(fonts.with(glyph.font), glyph, onLine(position, baseline), glyphTurn, canvas,
                 polygons);
    position += glyph.advance;
  }
  canvas.fillPolygons(polygons, true, lumdex::gdi::solidPaint(context->textColor));
  if (align & TA_UPDATECP) {
    // Centred text leaves the position alone. Otherwise it moves to the far end: from 50 with
    // width 20, to 70, or to 30 when right-aligned.
    if ((align & TA_CENTER) != TA_CENTER)
      context->currentPosition.x =
          static_cast<LONG>(std::lround(align & TA_RIGHT ? start - width : start + width));
  }
  context->clip = clipBefore;
  return TRUE;
}

// Uses the same layOut as ExtTextOutW, so the measured width is the width drawn when no advances
// are given. The height is the selected font's, even if linked fonts supply characters.
BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || !size || count < 0 || count > kLongestText || (count > 0 && !text))
    return FALSE;
  TextFonts fonts(hdc, *context);
  const std::vector<Glyph> glyphs = layOut(*context, fonts, text, count, false, nullptr);
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  size->cx = static_cast<LONG>(widthOf(glyphs));
  size->cy = metrics.tmHeight;
  return TRUE;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context || !text || !rect || count < -1 || count > kLongestText)
    return 0;
  std::u16string line = textOf(text, count);
  if (!(format & DT_NOPREFIX)) {
    // "&" marks the next character (not drawn underlined here); "&&" stands for "&".
    std::u16string plain;
    // Skipping the mark lets the next character through unexamined, so "a&&b" becomes "a&b"; a
    // lone "&" at the end is dropped.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == u'&' && i + 1 < line.size())
        ++i;
      else if (line[i] == u'&')
        continue;
      plain.push_back(line[i]);
    }
    line = std::move(plain);
  }
  TEXTMETRICW metrics{};
  GetTextMetricsW(hdc, &metrics);
  SIZE extent{};
  GetTextExtentPoint32W(hdc, line.data(), static_cast<int>(line.size()), &extent);
  const LONG height = metrics.tmHeight;
  // Only the right and bottom edges are set, from the unshortened line, and nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + extent.cx;
    rect->bottom = rect->top + height;
    return height;
  }
  const LONG boxWidth = rect->right - rect->left;
  if ((format & DT_END_ELLIPSIS) && extent.cx > boxWidth) {
    // As many characters as fit before the ellipsis, found by halving.
    auto fits = [&](std::size_t kept) {
      const std::u16string candidate = line.substr(0, kept) + u"...";
      SIZE size{};
      GetTextExtentPoint32W(hdc, candidate.data(), static_cast<int>(candidate.size()), &size);
      return size.cx <= boxWidth;
    };
    std::size_t low = 0;
    std::size_t high = line.size();
    while (low < high) {
      // Rounding up keeps middle above low, so the range shrinks on both branches. With 5
      // characters of which 3 fit, it tries 3, then 4, and ends at 3.
      const std::size_t middle = (low + high + 1) / 2;
      if (fits(middle))
        low = middle;
      else
        high = middle - 1;
    }
    // If nothing fits, low is 0 and the bare ellipsis is drawn, cut by the clip rectangle.
    line = line.substr(0, low) + u"...";
    GetTextExtentPoint32W(hdc, line.data(), static_cast<int>(line.size()), &extent);
  }
  LONG x = rect->left;
  if (format & DT_CENTER)
    x = rect->left + (boxWidth - extent.cx) / 2;
  else if (format & DT_RIGHT)
    x = rect->right - extent.cx;
  LONG y = rect->top;
  if (format & DT_VCENTER)
    y = rect->top + (rect->bottom - rect->top - height) / 2;
  else if (format & DT_BOTTOM)
    y = rect->bottom - height;
  // The position worked out above is a top left corner, so the caller's alignment is set aside
  // during the drawing and then put back.
  const UINT align = context->textAlign;
  context->textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
  ExtTextOutW(hdc, x, y, ETO_CLIPPED, rect, line.data(), static_cast<UINT>(line.size()), nullptr);
  context->textAlign = align;
  return height;
}
