// TrueType text through GDI fonts: a LOGFONT from the style and the device-space vectors, the
// character advances stretched to the engine's width, and a world transform for rotated, oblique
// or mirrored text. Text too small to read becomes a filled box.

#include "display/devices/gdi/ExGiGDIGeometry.h"

#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdFontDescriptor.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"
#include "runtime/text/OdString.h"
#include "runtime/values/OdRoundToInt.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kZero = 1e-10;
// Font heights below this many device pixels make makeLogFont() fail, and the text is drawn as a
// box.
constexpr int kSmallestFont = 5;
// The smallest size of the layout arrays; longer strings get their length plus one.
constexpr int kFixedArrays = 100;

// The defaults stand for a style without a font: equal capital and cell heights, and no average
// width.
struct FontMetrics {
  double capitalHeight = 1.0;
  double cellHeight = 1.0;
  double averageWidth = 0.0;
};

FontMetrics metricsOf(const OdGiTextStyle& style) {
  FontMetrics metrics;
  if (const OdFont* font = style.font()) {
    metrics.capitalHeight = font->getAbove();
    metrics.cellHeight = font->getHeight();
    metrics.averageWidth = font->getAverageWidth();
  }
  // Callers divide by the capital height, so a value near zero is replaced by 1.
  if (std::fabs(metrics.capitalHeight) <= kZero)
    metrics.capitalHeight = 1.0;
  return metrics;
}

double planarLength(const OdGeVector3d& vector) {
  return std::hypot(vector.x, vector.y);
}

// The angle of the vector from +x in the device plane.
double planarAngle(const OdGeVector3d& vector) {
  return std::atan2(vector.y, vector.x);
}

} // namespace

// Adds exactly `difference` to the sum of the advances, handing the remainder out one pixel at a
// time from the front. For -7 over three characters the share is -2 and the rest 1, so they change
// by -3, -2 and -2.
void ExGiGDIGeometry::spreadSpacing(INT* advances, int count, int difference) {
  if (count <= 0)
    return;
  const int share = difference / count;
  const int rest = std::abs(difference % count);
  const int step = difference < 0 ? -1 : 1;
  for (int i = 0; i < count; ++i)
    advances[i] += share + (i < rest ? step : 0);
}

// Returns false when the text is too small, but lfHeight is already set by then and the caller
// uses it for the height of the box.
bool ExGiGDIGeometry::makeLogFont(const OdGeVector3d& u, const OdGeVector3d& v,
                                  const OdGiTextStyle& style, bool transformed, LOGFONTW& logFont) {
  const FontMetrics metrics = metricsOf(style);
  const double uLength = planarLength(u);
  const double vLength = planarLength(v);
  const double between = std::fabs(planarAngle(v) - planarAngle(u));
  logFont = LOGFONTW{};
  // v spans the capital height while lfHeight is the full cell, hence the ratio. The sine takes
  // off the slant. With v 20 long, capitals 0.75, cell 1.0 and a right angle, 26.67 rounds to 27.
  logFont.lfHeight = odrxRoundToInt(vLength * metrics.cellHeight / metrics.capitalHeight *
                                    std::fabs(std::sin(between)));
  logFont.lfWidth = odrxRoundToInt(uLength * metrics.averageWidth / metrics.capitalHeight);
  // A width of 0 would tell GDI to choose one itself.
  if (logFont.lfWidth == 0)
    logFont.lfWidth = 1;
  if (logFont.lfHeight < kSmallestFont)
    return false;
  if (!transformed) {
    // GDI counts tenths of a degree anticlockwise, while device y runs downwards, hence the sign.
    // Transformed text keeps 0 here because its rotation is in the world matrix and would
    // otherwise be applied twice.
    logFont.lfEscapement = odrxRoundToInt(-planarAngle(u) * 1800.0 / kPi);
    logFont.lfOrientation = logFont.lfEscapement;
  }
  bool bold = false;
  bool italic = false;
  int charset = 0;
  int pitchAndFamily = 0;
  OdString face = style.typeface(bold, italic, charset, pitchAndFamily);
  if (face.isEmpty() && style.font() && !style.font()->isShxFont()) {
    // A style naming a TrueType file alone: the face the engine's font found for the file.
    OdFontDescriptor loaded;
    style.font()->getFontDescriptor(loaded);
    face = loaded.typeface();
    // A non-zero charset from the style takes precedence over the one of the loaded font.
    if (charset == 0)
      charset = loaded.charset();
  }
  logFont.lfWeight = bold ? 700 : 0;
  logFont.lfItalic = italic ? 1 : 0;
  logFont.lfUnderline = style.isUnderlined() ? 1 : 0;
  logFont.lfCharSet = BYTE(charset);
  logFont.lfOutPrecision = 5;
  logFont.lfQuality = 2;
  logFont.lfPitchAndFamily = BYTE(pitchAndFamily);
  // Longer names are cut so that the last element keeps the terminating null from the zeroed
  // structure.
  const int length = std::min<int>(face.length(), LF_FACESIZE - 1);
  std::copy(face.wideChars(), face.wideChars() + length, logFont.lfFaceName);
  return true;
}

// Draws the box, hands over to the simplifier's textProc() when GDI gives no font or layout, or
// else outputs the text with advances fitted to `extent`. Text at a right angle and not mirrored
// is turned by the font itself; oblique or mirrored text goes through a world transform.
void ExGiGDIGeometry::drawTrueTypeText(const OdGePoint3d& position, const OdGeVector3d& u,
                                       const OdGeVector3d& v, const OdChar* text, OdInt32 length,
                                       bool raw, const OdGiTextStyle* style,
                                       const OdGeVector3d& extent) {
  if (!m_dc || !text || !style)
    return;
  // A negative length means the text ends at its null character.
  const OdString string = length < 0 ? OdString(text) : OdString(text, length);
  const int count = string.length();
  if (count == 0)
    return;
  if ((std::fabs(u.x) <= kZero && std::fabs(u.y) <= kZero) ||
      (std::fabs(v.x) <= kZero && std::fabs(v.y) <= kZero))
    return;
  // Device y runs downwards, so ordinary text has a negative cross product: u = (1, 0) and v = (0,
  // -1) give -1. A positive one means mirrored.
  const double cross = u.x * v.y - u.y * v.x;
  const bool perpendicular = std::fabs(u.x * v.x + u.y * v.y) <=
                             OdGeContext::tol.equalVector() * planarLength(u) * planarLength(v);
  const bool transformed = !(perpendicular && cross <= 0.0);
  const FontMetrics metrics = metricsOf(*style);
  const double pixelsPerUnit = planarLength(v) / metrics.capitalHeight;
  const double widthFactor = planarLength(u) / planarLength(v);
  double extra = 0.0;
  // Tracking of 1.0 adds nothing; 1.2 with an average character 10 pixels wide adds 2 pixels to
  // each character.
  if (std::fabs(style->trackingPercent() - 1.0) > kZero)
    extra = metrics.averageWidth * pixelsPerUnit * widthFactor * (style->trackingPercent() - 1.0);

  LOGFONTW logFont;
  if (!makeLogFont(u, v, *style, transformed, logFont)) {
    // Too small to read: the box the text fills.
    const OdGeVector3d along = OdGeVector3d(u.x, u.y, 0.0).normal();
    const OdGeVector3d up = OdGeVector3d(v.x, v.y, 0.0).normal();
    const OdGeVector3d width =
        along * ((metrics.averageWidth * pixelsPerUnit * widthFactor + extra) * count);
    const OdGeVector3d height = up * double(logFont.lfHeight - 1);
    const OdGePoint3d base(position.x, position.y, 0.0);
    const OdGePoint3d box[4] = {base, base + height, base + height + width, base + width};
    polygonOut(4, box);
    return;
  }
  HFONT font = CreateFontIndirectW(&logFont);
  if (!font) {
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, nullptr);
    return;
  }
  // The old font is kept because a font must be deselected before it is deleted. The exits below
  // restore it first and then delete.
  const HGDIOBJ previous = SelectObject(m_dc, font);
  SetTextColor(m_dc, color());
  SetTextCharacterExtra(m_dc, odrxRoundToInt(extra));

  const int size = count > kFixedArrays ? count + 1 : kFixedArrays;
  std::vector<INT> advances(std::size_t(size), 0);
  std::vector<WCHAR> glyphs(std::size_t(size), 0);
  GCP_RESULTSW results{};
  results.lStructSize = sizeof(GCP_RESULTSW);
  results.lpDx = advances.data();
  results.lpGlyphs = glyphs.data();
  results.nGlyphs = UINT(size);
  // Kerning and ligatures are switched off so that the layout does not merge characters or shift
  // pairs before the spacing is spread.
  const DWORD flags = GetFontLanguageInfo(m_dc) & ~(GCP_USEKERNING | GCP_LIGATE);
  const DWORD placed =
      GetCharacterPlacementW(m_dc, string.wideChars(), count, count, &results, flags);
  if (placed == 0 || results.nGlyphs == 0) {
    // No layout to spread: the engine's own glyphs.
    SelectObject(m_dc, previous);
    DeleteObject(font);
    OdGiGeometrySimplifier::textProc(position, u, v, text, length, raw, style, nullptr);
    return;
  }
  // The low word of the result is the width GDI laid out. If the engine's width is 120 and GDI's
  // 113, the 7 missing pixels are spread over the glyphs.
  spreadSpacing(advances.data(), int(results.nGlyphs),
                odrxRoundToInt(planarLength(extent)) - int(placed & 0xFFFF));
  SetBkMode(m_dc, TRANSPARENT);
  SetTextAlign(m_dc, TA_BASELINE);
  // Fonts that need glyph shaping are output by glyph index and glyph count, others by character.
  // Text, count and option must all follow the same choice.
  const bool byGlyph = (flags & GCP_GLYPHSHAPE) != 0;
  const LPCWSTR output = byGlyph ? glyphs.data() : string.wideChars();
  const UINT outputCount = byGlyph ? results.nGlyphs : UINT(count);
  const UINT options = byGlyph ? ETO_GLYPH_INDEX : 0;
  if (!transformed) {
    ExtTextOutW(m_dc, odrxRoundToInt(position.x), odrxRoundToInt(position.y), options, nullptr,
                output, outputCount, advances.data());
  } else {
    const double a = -planarAngle(u);
    // The shear is what the angle between u and v lacks to 90 degrees: 75 gives 15. The remainder
    // folds the difference into half a turn either way, so vectors on both sides of the +x/-x cut
    // compare correctly.
    double shear = kPi / 2.0 - std::fabs(std::remainder(planarAngle(v) - planarAngle(u), 2 * kPi));
    if (cross > 0.0)
      shear = -shear;
    XFORM transform{};
    transform.eM11 = float(std::cos(a));
    transform.eM12 = float(-std::sin(a));
    transform.eM21 = float(std::sin(a) - std::tan(shear) * std::cos(a));
    transform.eM22 = float(std::cos(a) + std::tan(shear) * std::sin(a));
    // Mirrored text has its second matrix row negated, which turns the glyphs over across the
    // baseline.
    if (cross > 0.0) {
      transform.eM21 = -transform.eM21;
      transform.eM22 = -transform.eM22;
    }
    // The matrix carries the position, so the text itself is output at (0, 0).
    transform.eDx = float(position.x);
    transform.eDy = float(position.y);
    // World transforms work only in advanced mode, and GDI refuses to return to compatible mode
    // until the matrix is the identity again. The four calls must stay in this order.
    SetGraphicsMode(m_dc, GM_ADVANCED);
    SetWorldTransform(m_dc, &transform);
    ExtTextOutW(m_dc, 0, 0, options, nullptr, output, outputCount, advances.data());
    ModifyWorldTransform(m_dc, nullptr, MWT_IDENTITY);
    SetGraphicsMode(m_dc, GM_COMPATIBLE);
  }
  SelectObject(m_dc, previous);
  DeleteObject(font);
}
