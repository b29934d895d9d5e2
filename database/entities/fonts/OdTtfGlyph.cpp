// TrueType glyphs: reading outlines at three levels of detail, the face list of outer loops and
// holes, and drawing into a drawing context or a conveyor.

#include "database/entities/fonts/OdTrueTypeFont.h"

#include "database/entities/fonts/internal/OdTtfFace.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/polygon/OdGePolygon.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiConveyorGeometry.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"

#include "platform/fonts/WinDC.h"
#include "platform/fonts/WinFont.h"
#include "platform/win32/com/WinCom.h"
#include "platform/win32/text/WinMLang.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// How readOutline stores a quadratic curve: kCoarse as three line points, kSpline as control
// points with piece starts that tessellate samples later, kBezier as cubic pieces with a type for
// each point.
enum Reader { kCoarse = 0, kSpline = 1, kBezier = 2 };

// The values are those of GDI's PT_ constants; kCloseFigure is PT_LINETO combined with
// PT_CLOSEFIGURE (2 | 1), a line that also closes the figure.
enum PointType : OdUInt8 { kMoveTo = 6, kLineTo = 2, kBezierTo = 4, kCloseFigure = 3 };

// Makes the conveyor overload of drawCode send the outline without face normals.
constexpr OdUInt16 kPlainShell = 0x0080;
constexpr OdUInt16 kBezierMode = 0x0100;

// Joins the signed whole part and the unsigned fraction into one 16.16 number. The fraction counts
// upwards even below zero: value -1 with fract 0x8000 gives 0xFFFF8000, which is -32768, and so
// -0.5. The casts to unsigned come first so that no negative number is shifted.
double fixedValue(const FIXED& value) {
  const OdInt32 raw = static_cast<OdInt32>(
      (static_cast<OdUInt32>(static_cast<OdUInt16>(value.value)) << 16) | value.fract);
  return raw / 65536.0;
}

OdGePoint3d pointOf(const POINTFX& point) {
  return OdGePoint3d(fixedValue(point.x), fixedValue(point.y), 0.0);
}

OdGePoint3d midpoint(const OdGePoint3d& a, const OdGePoint3d& b) {
  return OdGePoint3d((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, 0.0);
}

// The process-wide font-link object; null when it cannot be made.
IMLangFontLink2* fontLink() {
  // Made on the first call only. A failure is kept as well: later calls return null without trying
  // again, and LinkedSelection then stays with the face's own font.
  static IMLangFontLink2* link = [] {
    CoInitialize(nullptr);
    void* object = nullptr;
    if (FAILED(CoCreateInstance(CLSID_CMultiLanguage, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMLangFontLink2, &object)))
      return static_cast<IMLangFontLink2*>(nullptr);
    return static_cast<IMLangFontLink2*>(object);
  }();
  return link;
}

// Selects the face's font and, for a character it lacks, a linked font; restores on destruction.
class LinkedSelection {
public:
  LinkedSelection(HDC dc, const LOGFONTW& logFont, OdUInt32 code, bool glyphIndex)
      : m_dc(dc), m_font(dc, logFont) {
    // A glyph index names no character to look up, and a code above 0xFFFF does not fit the single
    // WCHAR that the queries below take. Both keep the face's own font.
    if (!m_font.isValid() || glyphIndex || code > 0xFFFF)
      return;
    const WCHAR unit = static_cast<WCHAR>(code);
    WORD index = 0;
    // With this flag GDI writes 0xFFFF for a character the font lacks. Any other index means that
    // the font has it and no linked font is needed.
    if (GetGlyphIndicesW(dc, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
        index != 0xFFFF)
      return;
    IMLangFontLink2* link = fontLink();
    if (!link)
      return;
    DWORD codePages = 0;
    // Without code pages the mapping is still tried, with 0 for them.
    if (FAILED(link->GetCharCodePages(unit, &codePages)))
      codePages = 0;
    HFONT linked = nullptr;
    if (FAILED(link->MapFont(dc, codePages, code, &linked)) || !linked)
      return;
    // Set only once a font was mapped; the destructor takes a non-null m_linked as the sign that
    // there is something to undo.
    m_linked = linked;
    m_previous = SelectObject(dc, linked);
  }
  // The body runs before m_font is destroyed, so the two selections are undone in reverse order:
  // first the face's font comes back in place of the linked one, then m_font restores what it had
  // replaced. The linked font is released only after it has left the device context.
  ~LinkedSelection() {
    if (!m_linked)
      return;
    SelectObject(m_dc, m_previous);
    fontLink()->ReleaseFont(m_linked);
  }
  LinkedSelection(const LinkedSelection&) = delete;
  LinkedSelection& operator=(const LinkedSelection&) = delete;

  bool isValid() const { return m_font.isValid(); }

private:
  HDC m_dc;
  OdTtfSelectedFont m_font;
  HFONT m_linked = nullptr;
  HGDIOBJ m_previous = nullptr;
};

// Appends a line point unless it equals the previous one.
void appendDistinct(OdPolyPolygon3d& polygon, const OdGePoint3d& point, OdInt32 contourStart) {
  const OdUInt32 count = polygon.m_points.length();
  // The test against contourStart keeps the first point of a contour from being compared with the
  // last point of the contour before it.
  if (count > static_cast<OdUInt32>(contourStart) && polygon.m_points.last().isEqualTo(point))
    return;
  polygon.appendPoint(point);
}

// Twice the signed area of a contour (shoelace, closing edge included).
double twiceArea(const OdGePoint3d* points, OdInt32 count) {
  // Positive for a counterclockwise contour. The square (0,0), (2,0), (2,2), (0,2) sums 0 + 4 + 4
  // + 0 = 8, twice its area of 4. A contour that repeats its start at the end gives the same sum,
  // since the extra edge has no length.
  double sum = 0.0;
  for (OdInt32 i = 0; i < count; ++i) {
    const OdGePoint3d& a = points[i];
    const OdGePoint3d& b = points[(i + 1) % count];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// A point on an edge counts as inside; otherwise the crossings of a ray to +X decide.
bool contains(const OdGePoint3d* points, OdInt32 count, const OdGePoint3d& point) {
  if (count < 2)
    return false;
  bool inside = false;
  // Takes only the edges between neighbours, without wrapping round, so the contour must end with
  // a copy of its first point, as readOutline leaves it.
  for (OdInt32 i = 0; i < count - 1; ++i) {
    const OdGePoint3d& a = points[i];
    const OdGePoint3d& b = points[i + 1];
    // An edge owns its lower end but not its upper one, so a ray through a vertex where the
    // outline passes on upwards counts one crossing, not two. Horizontal edges do not span at all,
    // which also keeps the division below from dividing by zero.
    const bool spans = (a.y <= point.y && point.y < b.y) || (b.y <= point.y && point.y < a.y);
    if (!spans)
      continue;
    // Where the edge meets the height of the point: for an edge from (0,0) to (4,4) and the point
    // (1,2), x is 2, to the right of 1, so this edge toggles the answer.
    const double x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (std::fabs(x - point.x) <= 1e-10)
      return true;
    if (x > point.x)
      inside = !inside;
  }
  return inside;
}

// Inserts the self-crossings of one contour into both crossing edges; the new count.
OdInt32 splitSelfCrossings(OdArray<OdGePoint3d>& points, OdInt32 first, OdInt32 count) {
  // The whole point array goes through the call, not just the contour, because inserted points
  // move the contours behind it. It is copied back only if the count changed. Callers must go on
  // with the returned count to find the next contour.
  OdGePoint3dArray work;
  for (const OdGePoint3d& point : points)
    work.append(point);
  const OdUInt32 newCount =
      odgeInsertSelfCrossings(work, static_cast<OdUInt32>(first), static_cast<OdUInt32>(count));
  if (newCount != static_cast<OdUInt32>(count)) {
    points.clear();
    for (const OdGePoint3d& point : work)
      points.append(point);
  }
  return static_cast<OdInt32>(newCount);
}

// One contour during face list building: its range in the point array, its absolute doubled area,
// and the index in the sorted list of the smallest contour around it, -1 for none.
struct ContourInfo {
  double area = 0.0;
  bool hole = true;
  OdInt32 first = 0;
  OdInt32 count = 0;
  int parent = -1;
};
} // namespace

// Maps quality to the largest distance allowed between curve and polygon: 50 or less gives 2.0, 75
// gives 4 - 3 = 1.0, 100 gives 0. A negative quality turns into a large unsigned number and gets
// 0.02. Bezier mode gets 2.0 at any quality, which keeps buildGlyph away from the sampled branch.
double OdTrueTypeFontWin::deviationFor(OdInt16 quality, bool bezier) {
  const OdUInt16 q = static_cast<OdUInt16>(quality);
  if (q <= 50 || bezier)
    return 2.0;
  if (q <= 100)
    return 4.0 - 0.04 * q;
  return 0.02;
}

// Asks GDI for the outline in two calls, first for the size and then for the bytes, and turns the
// records into points. Advance and extents are set even for a blank glyph, which counts as read.
// The kSpline reader fills rawOutline, the other two fill contours. buildGlyph calls this with
// m_lock held.
bool OdTrueTypeFontWin::readOutline(OdUInt32 code, OdTtfGlyph& glyph, int reader) {
  if (!m_face)
    return false;
  const bool glyphIndex =
      (m_languageInfo & kOdTtfReorder) != 0 && (m_languageInfo & kOdTtfGlyphShape) != 0;
  // Lives until the function returns, so that size, metrics and outline bytes all come from the
  // same selected font.
  LinkedSelection selection(m_face->dc, m_face->logFont, code, glyphIndex);
  if (!selection.isValid())
    return false;
  const UINT format = GGO_NATIVE | (glyphIndex ? GGO_GLYPH_INDEX : 0u);
  GLYPHMETRICS metrics{};
  const DWORD size =
      GetGlyphOutlineW(m_face->dc, code, format, &metrics, 0, nullptr, &odTtfIdentity());
  // Size 0 is a glyph without an outline, such as a space.
  bool blank = size == 0;
  if (size == GDI_ERROR) {
    // In Bezier mode a glyph whose outline cannot be had is tried once more for its metrics alone,
    // and then passes as a blank one that still advances the text.
    if (reader != kBezier)
      return false;
    if (GetGlyphOutlineW(m_face->dc, code, GGO_METRICS | (glyphIndex ? GGO_GLYPH_INDEX : 0u),
                         &metrics, 0, nullptr, &odTtfIdentity()) == GDI_ERROR)
      return false;
    blank = true;
  }
  glyph.advance.set(metrics.gmCellIncX, metrics.gmCellIncY);
  if (blank) {
    // With no black box to measure, the extents run from the origin to the advance.
    glyph.extents.set(OdGePoint3d(0.0, 0.0, 0.0),
                      OdGePoint3d(metrics.gmCellIncX, metrics.gmCellIncY, 0.0));
    // Leaves pointTypes non-empty after a Bezier reading even if there is nothing to draw; the end
    // of the function does the same for an outline without contours.
    if (reader == kBezier)
      glyph.pointTypes.assign(1, kMoveTo);
    return true;
  }
  // The glyph origin is the upper left corner of the black box, with y upwards, so the height is
  // taken off it: origin (2,10) and a box of 8 by 12 give (2,-2) to (10,10). The casts matter
  // because the box sizes are unsigned, and 10 - 12 would wrap round.
  glyph.extents.set(
      OdGePoint3d(metrics.gmptGlyphOrigin.x,
                  static_cast<double>(metrics.gmptGlyphOrigin.y) - metrics.gmBlackBoxY, 0.0),
      OdGePoint3d(static_cast<double>(metrics.gmptGlyphOrigin.x) + metrics.gmBlackBoxX,
                  metrics.gmptGlyphOrigin.y, 0.0));
  std::vector<OdUInt8> buffer(size);
  if (GetGlyphOutlineW(m_face->dc, code, format, &metrics, size, buffer.data(), &odTtfIdentity()) ==
      GDI_ERROR)
    return false;

  OdPolyPolygon3d& target = reader == kSpline ? glyph.rawOutline : glyph.contours;
  target.clear();
  if (reader == kSpline)
    glyph.rawOutline.m_pieceStarts.clear();
  std::vector<OdUInt8> types;
  std::size_t at = 0;
  // Each contour is a header followed by its curve records, and header.cb is the length of both
  // together. The structures are copied out with memcpy because their position in the byte buffer
  // need not suit their alignment.
  while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer.data() + at, sizeof(header));
    // A length below the header size could keep the loop on one spot, and one beyond the buffer
    // would read past its end. Reading stops there, and the contours gathered so far are kept.
    if (header.cb < sizeof(TTPOLYGONHEADER) || header.cb > buffer.size() - at)
      break;
    const std::size_t end = at + header.cb;
    if (header.dwType != TT_POLYGON_TYPE) {
      at = end;
      continue;
    }
    const OdGePoint3d start = pointOf(header.pfxStart);
    const OdInt32 contourStart = static_cast<OdInt32>(target.m_points.length());
    target.startPolyline();
    target.appendPoint(start);
    if (reader == kBezier)
      types.push_back(kMoveTo);
    std::size_t record = at + sizeof(TTPOLYGONHEADER);
    // A curve record is two 16-bit words, type and point count, and then the points at 8 bytes
    // each: a line record with 3 points takes 4 + 24 = 28 bytes.
    while (record + 4 <= end) {
      WORD type = 0;
      WORD count = 0;
      std::memcpy(&type, buffer.data() + record, 2);
      std::memcpy(&count, buffer.data() + record + 2, 2);
      // A record reaching past its contour ends the reading of that contour, which is still closed
      // below.
      if (record + 4 + std::size_t(count) * sizeof(POINTFX) > end)
        break;
      std::vector<OdGePoint3d> points(count);
      for (WORD i = 0; i < count; ++i) {
        POINTFX point;
        std::memcpy(&point, buffer.data() + record + 4 + i * sizeof(POINTFX), sizeof(point));
        points[i] = pointOf(point);
      }
      record += 4 + std::size_t(count) * sizeof(POINTFX);
      if (type == TT_PRIM_LINE) {
        for (const OdGePoint3d& point : points) {
          // Repeated points are kept here, as pointTypes must hold exactly one entry for each
          // point; the other readers have no such list and drop them.
          if (reader == kBezier) {
            target.appendPoint(point);
            types.push_back(kLineTo);
          } else {
            appendDistinct(target, point, contourStart);
          }
        }
      } else if (type == TT_PRIM_QSPLINE && count >= 2) {
        // All points but the last are control points, and the curve passes through the midpoint of
        // two neighbouring ones. Points A, B, C after s make two pieces: s, A, mid(A,B) and then
        // mid(A,B), B, C. Each piece therefore starts at the point stored last.
        for (WORD i = 0; i + 1 < count; ++i) {
          // A copy, not a reference: the appends below may move the array.
          const OdGePoint3d s = target.m_points.last();
          const OdGePoint3d& control = points[i];
          const OdGePoint3d e = i + 2 == count ? points[i + 1] : midpoint(points[i], points[i + 1]);
          // Cuts the corner at the control point. For s (0,0), control (2,4) and end (4,0) the
          // points are (1,2), (3,2), (4,0); the curve touches the line between the first two at
          // its middle, (2,2).
          if (reader == kCoarse) {
            target.appendPoint(midpoint(s, control));
            target.appendPoint(midpoint(control, e));
            target.appendPoint(e);
          } else if (reader == kSpline) {
            // The index of s, which is already stored. The first piece of an outline that begins
            // with a curve starts at 0, and a piece following it at 2, because they share the end
            // point.
            glyph.rawOutline.m_pieceStarts.append(static_cast<OdInt32>(target.m_points.length()) -
                                                  1);
            target.appendPoint(control);
            target.appendPoint(e);
          } else {
            // Raises the quadratic piece to a cubic one of the same shape: each inner point lies
            // two thirds of the way from an end to the control point. For s (0,0), control (3,3)
            // and end (6,0) they are (2,2) and (4,2).
            target.appendPoint(
                OdGePoint3d(s.x / 3 + 2 * control.x / 3, s.y / 3 + 2 * control.y / 3, 0.0));
            target.appendPoint(
                OdGePoint3d(e.x / 3 + 2 * control.x / 3, e.y / 3 + 2 * control.y / 3, 0.0));
            target.appendPoint(e);
            types.insert(types.end(), 3, kBezierTo);
          }
        }
      }
    }
    // The start is stored again at the end; contains() and the face list rely on this closing
    // point.
    target.appendPoint(start);
    if (reader == kBezier)
      types.push_back(kCloseFigure);
    // A triangle has 4 points here, the closing one included, and stays. The Bezier reader drops
    // nothing, so that points and types keep the same length.
    if (reader != kBezier && target.m_counts.last() < 4) {
      // Fewer than 3 points before the closing one: no contour.
      target.m_points.resize(static_cast<OdUInt32>(contourStart));
      target.m_counts.removeAt(target.m_counts.length() - 1);
      // Piece starts of the dropped contour would otherwise point into the contour that takes its
      // place.
      while (reader == kSpline && !glyph.rawOutline.m_pieceStarts.isEmpty() &&
             glyph.rawOutline.m_pieceStarts.last() >= contourStart)
        glyph.rawOutline.m_pieceStarts.removeAt(glyph.rawOutline.m_pieceStarts.length() - 1);
    }
    at = end;
  }
  if (reader == kBezier)
    glyph.pointTypes = types.empty() ? std::vector<OdUInt8>(1, kMoveTo) : types;
  return true;
}

void OdTrueTypeFontWin::tessellate(OdTtfGlyph& glyph, double deviation) const {
  // Quality 100 asks for deviation 0, which no sampler meets in bounded work.
  const double tolerance = std::max(deviation, 0.02);
  const OdPolyCurve3d& raw = glyph.rawOutline;
  glyph.contours.clear();
  // One flag for each raw point, set where a curve piece starts, so that the walk below can tell
  // pieces from plain line points.
  std::vector<bool> pieceStart(raw.m_points.length(), false);
  for (OdInt32 index : raw.m_pieceStarts)
    if (index >= 0 && static_cast<OdUInt32>(index) < pieceStart.size())
      pieceStart[static_cast<std::size_t>(index)] = true;
  OdGeKnotVector knots(1e-9);
  // Three equal knots at each end make the degree 2 curve a single Bezier piece over 0 to 1 that
  // starts and ends at its outer control points.
  const double knotValues[] = {0.0, 0.0, 0.0, 1.0, 1.0, 1.0};
  knots = OdGeKnotVector(6, knotValues, 1e-9);
  OdInt32 first = 0;
  for (OdInt32 count : raw.m_counts) {
    glyph.contours.startPolyline();
    const OdInt32 last = first + count - 1;
    for (OdInt32 k = first; k <= last;) {
      if (pieceStart[static_cast<std::size_t>(k)] && k + 2 <= last) {
        OdGePoint3dArray control;
        control.append(raw.m_points[k]);
        control.append(raw.m_points[k + 1]);
        control.append(raw.m_points[k + 2]);
        const OdGeNurbCurve3d curve(2, knots, control);
        OdGePoint3dArray samples;
        curve.appendSamplePoints(0.0, 1.0, tolerance, samples);
        // The end point follows as the next point copied (or the next piece's start).
        for (OdUInt32 i = 0; i + 1 < samples.length(); ++i)
          glyph.contours.appendPoint(OdGePoint3d(samples[i].x, samples[i].y, 0.0));
        // Steps over the control point to the shared end point. With raw points s, c, e, c2, e2
        // and pieces at 0 and 2, k goes 0, 2, 4; e comes from the second piece's samples and e2 is
        // copied as a plain point, so no join is stored twice.
        k += 2;
        continue;
      }
      glyph.contours.appendPoint(raw.m_points[k]);
      ++k;
    }
    first += count;
  }
}

// Brings the cached glyph to the detail asked for, and makes it if needed. The callers drawCode
// already hold m_lock, so it has to be a lock that the same thread can take again.
OdResult OdTrueTypeFontWin::buildGlyph(OdUInt32 code, OdGePoint2d& advance,
                                       OdGeBoundBlock3d& extents,
                                       const OdCharProperties& properties) {
  OdMutexAutoLock<OdMutex> lock(m_lock);
  const bool bezier = (properties.flags & kBezierMode) != 0;
  const double deviation = deviationFor(properties.quality, bezier);
  // Makes the entry if there is none, and it stays even when reading fails; glyph(code) finds an
  // entry after this call.
  OdTtfGlyph& glyph = m_glyphs[code];
  // A non-zero advance is the sign of a finished glyph. A failure sets it to zero below, so the
  // next call tries again.
  const bool built = glyph.advance.x != 0.0 || glyph.advance.y != 0.0;
  // A cached outline serves if it is fine enough but not more than ten times finer than asked. For
  // a deviation of 1.0, one made with 0.1 to 1.0 is used again, while 2.0 is too coarse and 0.02
  // is replaced by a lighter one.
  if (built && glyph.deviation >= 0.1 * deviation && glyph.deviation <= deviation &&
      glyph.isBezier() == bezier) {
    advance = glyph.advance;
    extents = glyph.extents;
    return eOk;
  }
  // Contours and point types belong together, so a change of mode throws away both along with the
  // face list. rawOutline does not depend on the mode and stays.
  if (bezier != glyph.isBezier()) {
    glyph.pointTypes.clear();
    glyph.faceList.clear();
    glyph.contours.clear();
  }
  bool read = false;
  if (deviation < 2.0) {
    // The raw outline is read once and kept; other fine deviations then only sample it again
    // without asking GDI.
    read = !glyph.rawOutline.m_points.isEmpty() || readOutline(code, glyph, kSpline);
    if (read)
      tessellate(glyph, deviation);
  } else {
    glyph.contours.clear();
    read = readOutline(code, glyph, bezier ? kBezier : kCoarse);
  }
  // The contours changed: the face list is made again from them.
  glyph.faceList.clear();
  glyph.vertexCount = 0;
  glyph.deviation = deviation;
  if (!read) {
    glyph.contours.clear();
    glyph.advance.set(0.0, 0.0);
    advance = glyph.advance;
    extents = glyph.extents;
    return eCharacterNotFound;
  }
  odTtfBuildFaceList(glyph);
  advance = glyph.advance;
  extents = glyph.extents;
  return eOk;
}

// Any cached detail will do here, as only the metrics are wanted.
OdResult OdTrueTypeFontWin::measureGlyph(OdUInt32 code, OdGeBoundBlock3d& extents,
                                         OdGePoint2d& advance) {
  {
    OdMutexAutoLock<OdMutex> lock(m_lock);
    const auto found = m_glyphs.find(code);
    if (found != m_glyphs.end()) {
      extents = found->second.extents;
      advance = found->second.advance;
      return eOk;
    }
  }
  OdCharProperties coarse;
  // Quality 50 gives deviation 2.0, which skips the spline reading and sampling.
  coarse.quality = 50;
  return buildGlyph(code, advance, extents, coarse);
}

// The lock ends with this function, so a caller must hold m_lock itself for as long as it uses the
// pointer, as drawCode and getCharMetrics do.
const OdTtfGlyph* OdTrueTypeFontWin::glyph(OdUInt32 code) const {
  OdMutexAutoLock<OdMutex> lock(m_lock);
  const auto found = m_glyphs.find(code);
  return found == m_glyphs.end() ? nullptr : &found->second;
}

OdGePoint2d OdTrueTypeFontWin::trackedAdvance(const OdTtfGlyph& glyph,
                                              const OdCharProperties& properties) const {
  // Tracking 1.0 changes nothing; 1.5 with an average width of 10 adds 5 to the advance.
  return OdGePoint2d(glyph.advance.x + (properties.tracking - 1.0) * m_averageWidth,
                     glyph.advance.y);
}

void OdTrueTypeFontWin::getCharMetrics(OdChar character, OdGePoint2d& advance,
                                       OdTextSegment* overline, OdTextSegment* underline,
                                       const OdCharProperties& properties) {
  OdMutexAutoLock<OdMutex> lock(m_lock);
  const OdTtfGlyph* cached = glyph(character);
  // Only looks in the cache: for a character not yet measured or drawn, the outputs keep the
  // values they came with.
  if (!cached)
    return;
  advance = trackedAdvance(*cached, properties);
  if (underline) {
    underline->start.set(0.0, m_below, 0.0);
    underline->end.set(advance.x, m_below, 0.0);
  }
  if (overline) {
    overline->start.set(0.0, m_ascent, 0.0);
    overline->end.set(advance.x, m_ascent, 0.0);
  }
}

// Writes each face as a count and its point indices, followed by its holes with negative counts: a
// square with a square hole gives 5, 0 to 4, -5, 5 to 9. Contours are ordered by area and the
// smallest enclosing one becomes the parent; outer loops and holes then alternate with depth.
void odTtfBuildFaceList(OdTtfGlyph& glyph) {
  OdPolyPolygon3d& contours = glyph.contours;
  glyph.faceList.clear();
  const bool typed = glyph.isBezier();
  if (contours.m_counts.isEmpty()) {
    glyph.vertexCount = 0;
    return;
  }
  if (contours.m_counts.length() == 1) {
    OdInt32 count = contours.m_counts[0];
    // Points may be inserted only in plain outlines: in a typed one they are cubic control points
    // matched one to one with pointTypes.
    if (!typed)
      count = splitSelfCrossings(contours.m_points, 0, count);
    contours.m_counts[0] = count;
    glyph.faceList.append(count);
    for (OdInt32 i = 0; i < count; ++i)
      glyph.faceList.append(i);
    glyph.vertexCount = count;
    return;
  }
  std::vector<ContourInfo> list; // by decreasing area
  OdInt32 first = 0;
  for (OdUInt32 c = 0; c < contours.m_counts.length(); ++c) {
    OdInt32 count = contours.m_counts[c];
    if (!typed) {
      count = splitSelfCrossings(contours.m_points, first, count);
      contours.m_counts[c] = count;
    }
    ContourInfo info;
    info.first = first;
    info.count = count;
    info.area = std::fabs(twiceArea(contours.m_points.asArrayPtr() + first, count));
    // Moves on by the new count, and before the area test, so that a skipped contour still keeps
    // its place in the numbering.
    first += count;
    if (info.area <= 1e-10 && !typed)
      continue;
    // Inserts before the first smaller contour, which leaves equal areas in reading order. A
    // parent therefore has a lower index than its children.
    const auto place = std::find_if(
        list.begin(), list.end(), [&](const ContourInfo& other) { return other.area < info.area; });
    list.insert(place, info);
  }
  glyph.vertexCount = first;
  // Taken only after the last split, which may have replaced the array's storage.
  const OdGePoint3d* points = contours.m_points.asArrayPtr();
  const int n = static_cast<int>(list.size());
  for (int i = n - 1; i >= 1; --i) {
    const ContourInfo& inner = list[static_cast<std::size_t>(i)];
    const OdGePoint3d& a = points[inner.first];
    const OdGePoint3d& b = points[inner.first + inner.count / 2];
    // Goes from the next larger contour towards the largest, so the first hit is the innermost one
    // around it. Both the first and the middle point must lie inside.
    for (int j = i - 1; j >= 0; --j) {
      const ContourInfo& outer = list[static_cast<std::size_t>(j)];
      if (contains(points + outer.first, outer.count, a) &&
          contains(points + outer.first, outer.count, b)) {
        list[static_cast<std::size_t>(i)].parent = j;
        break;
      }
    }
  }
  // Works in one pass because a parent comes earlier in the list and is already settled. In a
  // ringed letter R the parents are -1, 0, 1, 2: ring outside, ring inside, letter, its eye, which
  // gives outer, hole, outer, hole.
  for (ContourInfo& info : list) {
    if (info.parent < 0)
      info.hole = false;
    else
      info.hole = !list[static_cast<std::size_t>(info.parent)].hole;
  }
  for (int i = 0; i < n; ++i) {
    const ContourInfo& outer = list[static_cast<std::size_t>(i)];
    if (outer.hole)
      continue;
    glyph.faceList.append(outer.count);
    for (OdInt32 k = 0; k < outer.count; ++k)
      glyph.faceList.append(outer.first + k);
    for (int j = 0; j < n; ++j) {
      const ContourInfo& hole = list[static_cast<std::size_t>(j)];
      // Takes only direct children. A loop inside a hole is an outer loop again and gets a face of
      // its own.
      if (!hole.hole || hole.parent != i)
        continue;
      glyph.faceList.append(-hole.count);
      for (OdInt32 k = 0; k < hole.count; ++k)
        glyph.faceList.append(hole.first + k);
    }
  }
}

OdResult OdTrueTypeFontWin::drawCode(OdUInt32 code, OdGePoint2d& advance,
                                     OdGiConveyorGeometry* geometry,
                                     const OdCharProperties& properties) {
  // Control characters draw nothing and leave advance as it was. With reordering they pass, since
  // readOutline may then take the code as a glyph index, where small numbers are ordinary.
  if (code < 32 && !needsReordering())
    return eOk;
  // The glyph stays locked while it is read: another thread may rebuild it.
  OdMutexAutoLock<OdMutex> lock(m_lock);
  OdGePoint2d glyphAdvance;
  OdGeBoundBlock3d extents;
  buildGlyph(code, glyphAdvance, extents, properties);
  const OdTtfGlyph* cached = glyph(code);
  if (!cached)
    return eOk;
  const OdTtfGlyph& g = *cached;
  bool taken = false;
  // A conveyor that takes the bounding block gets no outline for this glyph. Its support bits tell
  // whether it wants the extents as well.
  if (geometry && geometry->boundBlockSupport() != 0) {
    taken = geometry->boundBlockProc(code, OdGePoint3d(0.0, 0.0, 0.0),
                                     (geometry->boundBlockSupport() & 4) ? &g.extents : nullptr);
  }
  const bool hasContours = !g.contours.m_counts.isEmpty();
  if (geometry && !taken && hasContours && !g.faceList.isEmpty()) {
    const OdInt32 vertices = static_cast<OdInt32>(g.contours.m_points.length());
    const OdInt32 listSize = static_cast<OdInt32>(g.faceList.length());
    // Declared outside the block below because faceData only points to them, and they must last
    // until the draw call.
    std::vector<OdGeVector3d> normals;
    OdGiFaceData faceData;
    const OdGiFaceData* data = nullptr;
    if ((properties.flags & kPlainShell) == 0) {
      // One normal for each contour is enough, as a face has exactly one outer contour and so
      // there are no more faces than contours.
      normals.assign(g.contours.m_counts.length(), OdGeVector3d(0.0, 0.0, 1.0));
      faceData.setNormals(normals.data());
      data = &faceData;
    }
    if (g.isBezier())
      geometry->ttfPolyDrawProc(vertices, g.contours.m_points.asArrayPtr(), listSize,
                                g.faceList.asArrayPtr(), g.pointTypes.data(), data);
    else
      geometry->shellProc(vertices, g.contours.m_points.asArrayPtr(), listSize,
                          g.faceList.asArrayPtr(), nullptr, data, nullptr);
  }
  advance = trackedAdvance(g, properties);
  if (geometry) {
    auto line = [&](double y) {
      // Spans the glyph's own advance, without the tracking that getCharMetrics includes in its
      // lines.
      const OdGePoint3d points[2] = {OdGePoint3d(0.0, y, 0.0), OdGePoint3d(g.advance.x, y, 0.0)};
      geometry->polylineProc(2, points);
    };
    if (properties.isUnderlined())
      line(m_below);
    if (properties.isOverlined())
      line(m_ascent);
    if (properties.isStrikethrough())
      line(m_above / 2.0);
  }
  return eOk;
}

OdResult OdTrueTypeFontWin::drawCode(OdUInt32 code, OdGePoint2d& advance, OdGiCommonDraw* draw,
                                     const OdCharProperties& properties) {
  if (code < 32 && !needsReordering())
    return eOk;
  OdMutexAutoLock<OdMutex> lock(m_lock);
  OdGePoint2d glyphAdvance;
  OdGeBoundBlock3d extents;
  const OdResult result = buildGlyph(code, glyphAdvance, extents, properties);
  const OdTtfGlyph* cached = glyph(code);
  if (!cached)
    return result;
  const OdTtfGlyph& g = *cached;
  const bool hasContours = !g.contours.m_counts.isEmpty();
  if (draw) {
    OdGiGeometry& geometry = draw->geometry();
    // For extents two opposite corners are enough, so the outline itself is not sent. A blank
    // glyph gives the diagonal of its advance, which lets spaces count.
    if (draw->regenType() == kOdGiRegenForExtents) {
      if (hasContours) {
        const OdGePoint3d points[2] = {g.extents.minPoint(), g.extents.maxPoint()};
        geometry.polyline(2, points);
      } else if (g.advance.x != 0.0 || g.advance.y != 0.0) {
        const OdGePoint3d points[2] = {OdGePoint3d(0.0, 0.0, 0.0),
                                       OdGePoint3d(g.advance.x, g.advance.y, 0.0)};
        geometry.polyline(2, points);
      }
      if (properties.isUnderlined() || properties.isOverlined()) {
        const OdGePoint3d low = g.extents.minPoint();
        const double y = properties.isOverlined() ? 1.2 * m_above : m_below;
        const OdGePoint3d points[2] = {low, OdGePoint3d(low.x, y, 0.0)};
        geometry.polyline(2, points);
      }
    } else {
      if (hasContours && !g.faceList.isEmpty()) {
        OdGiSubEntityTraits& traits = draw->subEntityTraits();
        // The traits outlive this call, so the fill type found is put back after the shell.
        const OdGiFillType previous = traits.fillType();
        traits.setFillType(kOdGiFillAlways);
        geometry.shell(static_cast<OdInt32>(g.contours.m_points.length()),
                       g.contours.m_points.asArrayPtr(), static_cast<OdInt32>(g.faceList.length()),
                       g.faceList.asArrayPtr());
        traits.setFillType(previous);
      }
      auto line = [&](double y) {
        const OdGePoint3d points[2] = {OdGePoint3d(0.0, y, 0.0), OdGePoint3d(g.advance.x, y, 0.0)};
        geometry.polyline(2, points);
      };
      if (properties.isUnderlined())
        line(m_below);
      if (properties.isOverlined())
        line(m_ascent);
      if (properties.isStrikethrough())
        line(m_above / 2.0);
    }
  }
  advance = trackedAdvance(g, properties);
  return result;
}

OdResult OdTrueTypeFontWin::drawCharacterToConveyor(OdChar character, OdGePoint2d& advance,
                                                    OdGiConveyorGeometry* geometry,
                                                    const OdCharProperties& properties) {
  return drawCode(character, advance, geometry, properties);
}

OdResult OdTrueTypeFontWin::drawCharacter(OdChar character, OdGePoint2d& advance,
                                          OdGiCommonDraw* draw,
                                          const OdCharProperties& properties) {
  return drawCode(character, advance, draw, properties);
}

namespace {
// Joins two UTF-16 surrogates: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
// For anything but a high unit followed by a low one it answers false and leaves code alone.
bool joinPair(OdChar high, OdChar low, OdUInt32& code) {
  if (high < 0xD800 || high > 0xDBFF || low < 0xDC00 || low > 0xDFFF)
    return false;
  code = 0x10000u + ((static_cast<OdUInt32>(high) - 0xD800u) << 10) + (low - 0xDC00u);
  return true;
}
} // namespace

OdResult OdTrueTypeFontWin::drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                                              OdGiConveyorGeometry* geometry,
                                              const OdCharProperties& properties) {
  OdUInt32 code = 0;
  // Units that form no pair are left to the base class. A joined code lies above 0xFFFF, so
  // LinkedSelection looks for no linked font for it.
  if (!joinPair(high, low, code))
    return OdFont::drawSurrogatePair(high, low, advance, geometry, properties);
  return drawCode(code, advance, geometry, properties);
}

OdResult OdTrueTypeFontWin::drawSurrogatePair(OdChar high, OdChar low, OdGePoint2d& advance,
                                              OdGiCommonDraw* draw,
                                              const OdCharProperties& properties) {
  OdUInt32 code = 0;
  if (!joinPair(high, low, code))
    return OdFont::drawSurrogatePair(high, low, advance, draw, properties);
  return drawCode(code, advance, draw, properties);
}
