/*
 * Answers GDI's glyph queries with FreeType: metrics, native or Bezier outline records, one-bit
 * bitmaps and character-to-glyph lookups for the font selected into a device context. The two
 * outline entry points share one routine, which loads a glyph under the face's mutex, brings its
 * outline to 16.16 pixels, applies synthetic bold, slant and the caller's matrix, and measures it.
 * The outline is then replayed through a writer that turns FreeType's segment callbacks into
 * TrueType polygon records. Bitmap requests branch off earlier, while the outline is still in 26.6
 * pixels, and are rendered by FreeType. Calls with no buffer or a zero size report the bytes
 * needed, so callers can ask first and fetch second.
 */
#include "platform/fonts/WinFont.h"
#include "platform/fonts/WinFontLink.h"

#include "platform/fonts/internal/FontObject.h"
#include "platform/fonts/internal/OpenFace.h"
#include "platform/fonts/internal/OutlineRecords.h"
#include "platform/fonts/internal/TextLibraries.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using lumdex::fonts::FontObject;
using lumdex::fonts::textLibrary;

constexpr double kFixedOne = 65536.0;
// Cubic segments become quadratic ones within 1/64 pixel.
constexpr double kQuadraticTolerance = kFixedOne / 64;
// Each halving divides the error by eight, so this depth only bounds the recursion for extreme
// coordinates.
constexpr int kMaxSplits = 16;

// The fraction is unsigned and adds to a floored whole part: -0.5 is value -1 with fract 0x8000,
// giving -1 + 0.5.
double toDouble(const FIXED& value) {
  return value.value + value.fract / kFixedOne;
}

FT_Pos toPos(double value) {
  // Outlines stay within what a 16.16 POINTFX holds.
  constexpr double kLimit = 32767.0 * kFixedOne;
  return static_cast<FT_Pos>(std::llround(std::clamp(value, -kLimit, kLimit)));
}

POINTFX toPointFx(const FT_Vector& point) {
  auto fixed = [](FT_Pos value) {
    FIXED result;
    result.value = static_cast<short>(value >> 16);
    result.fract = static_cast<WORD>(value & 0xFFFF);
    return result;
  };
  return POINTFX{fixed(point.x), fixed(point.y)};
}

bool operator==(const FT_Vector& a, const FT_Vector& b) {
  return a.x == b.x && a.y == b.y;
}

// Builds TTPOLYGONHEADER and TTPOLYCURVE records from FT_Outline_Decompose's segments.
class RecordWriter {
public:
  explicit RecordWriter(bool bezier) : m_bezier(bezier) {}

  // The last contour has no following moveTo to close it, so its size is filled in here. Call this
  // once the decomposition has ended.
  std::vector<unsigned char>& finish() {
    closeContour();
    return m_out;
  }

  // The four callbacks return 0 because any other value makes FT_Outline_Decompose stop and report
  // it as an error.
  static int moveTo(const FT_Vector* to, void* user) {
    static_cast<RecordWriter*>(user)->startContour(*to);
    return 0;
  }
  static int lineTo(const FT_Vector* to, void* user) {
    auto* writer = static_cast<RecordWriter*>(user);
    writer->record(TT_PRIM_LINE);
    writer->append(*to);
    return 0;
  }
  static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    static_cast<RecordWriter*>(user)->conic(*control, *to);
    return 0;
  }
  static int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to,
                     void* user) {
    static_cast<RecordWriter*>(user)->cubic(*control1, *control2, *to);
    return 0;
  }

private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The header goes out with a zero size, which closeContour fills in once the contour's length is
  // known.
  void startContour(const FT_Vector& start) {
    closeContour();
    m_header = m_out.size();
    TTPOLYGONHEADER header{};
    header.dwType = TT_POLYGON_TYPE;
    header.pfxStart = toPointFx(start);
    write(&header, sizeof header);
    m_start = start;
    m_last = start;
    m_record = kNone;
  }

  // The closing line back to the start is implied by the format and left out.
  void closeContour() {
    if (m_header == kNone)
      return;
    // A triangle A, B, C arrives as lines to B, C and A. Dropping the last point leaves a count of
    // 2 and a contour of 16 + 4 + 2 * 8 = 36 bytes. A record left with no points goes too, along
    // with its four-byte head.
    if (m_record != kNone && m_recordType == TT_PRIM_LINE && m_last == m_start) {
      WORD count;
      std::memcpy(&count, m_out.data() + m_record + 2, sizeof count);
      m_out.resize(m_out.size() - sizeof(POINTFX));
      if (--count == 0)
        m_out.resize(m_record);
      else
        std::memcpy(m_out.data() + m_record + 2, &count, sizeof count);
    }
    // The size counts the header itself, so a reader can step by it from one contour to the next.
    const auto size = static_cast<DWORD>(m_out.size() - m_header);
    std::memcpy(m_out.data() + m_header, &size, sizeof size);
    m_header = kNone;
    m_record = kNone;
  }

  // Neighbouring segments of one type share a record; a change of type or a new contour opens
  // another.
  void record(WORD type) {
    if (m_record == kNone || m_recordType != type)
      newRecord(type);
  }

  void newRecord(WORD type) {
    m_record = m_out.size();
    m_recordType = type;
    const WORD fields[2] = {type, 0};
    write(fields, sizeof fields);
  }

  // Needs an open record: the count it raises sits two bytes into the record, after the type. It
  // also moves the current point, from which the next curve starts.
  void append(const FT_Vector& point) {
    const POINTFX fixed = toPointFx(point);
    write(&fixed, sizeof fixed);
    WORD count;
    std::memcpy(&count, m_out.data() + m_record + 2, sizeof count);
    ++count;
    std::memcpy(m_out.data() + m_record + 2, &count, sizeof count);
    m_last = point;
  }

  void conic(const FT_Vector& control, const FT_Vector& to) {
    if (m_bezier) {
      // A quadratic is exactly the cubic whose controls lie two thirds of the way from each end to
      // its control: with ends at 0 and 0 and the control at 6, both cubic controls are at 4.
      const FT_Vector from = m_last;
      cubicPoints(
          {from.x + (control.x - from.x) * 2.0 / 3, from.y + (control.y - from.y) * 2.0 / 3},
          {to.x + (control.x - to.x) * 2.0 / 3, to.y + (control.y - to.y) * 2.0 / 3}, to);
      return;
    }
    // FT_Outline_Decompose splits runs of off-curve points at their implied midpoints, computed
    // this way; such a run goes back into one record.
    const FT_Vector implied{(m_lastControl.x + control.x) / 2, (m_lastControl.y + control.y) / 2};
    // In a quadratic record only the last point is on the curve, so the implied midpoint must go
    // before the run continues: points C1, M (count 2) become C1, C2, end (count 3). The
    // comparison is exact and relies on the same truncating integer division as FreeType's. The
    // last control is current whenever a quadratic record is open.
    if (m_record != kNone && m_recordType == TT_PRIM_QSPLINE && m_last == implied) {
      m_out.resize(m_out.size() - sizeof(POINTFX));
      WORD count;
      std::memcpy(&count, m_out.data() + m_record + 2, sizeof count);
      --count;
      std::memcpy(m_out.data() + m_record + 2, &count, sizeof count);
    } else {
      newRecord(TT_PRIM_QSPLINE);
    }
    append(control);
    append(to);
    m_lastControl = control;
  }

  struct Point {
    double x, y;
  };

  void cubicPoints(Point control1, Point control2, const FT_Vector& to) {
    record(TT_PRIM_CSPLINE);
    append({toPos(control1.x), toPos(control1.y)});
    append({toPos(control2.x), toPos(control2.y)});
    append(to);
  }

  void cubic(const FT_Vector& control1, const FT_Vector& control2, const FT_Vector& to) {
    const Point p0{static_cast<double>(m_last.x), static_cast<double>(m_last.y)};
    const Point p1{static_cast<double>(control1.x), static_cast<double>(control1.y)};
    const Point p2{static_cast<double>(control2.x), static_cast<double>(control2.y)};
    if (m_bezier) {
      cubicPoints(p1, p2, to);
      return;
    }
    // The end is passed both as a double for the arithmetic and as the original vector, so the
    // final piece lands exactly on FreeType's point.
    quadratics(p0, p1, p2, {static_cast<double>(to.x), static_cast<double>(to.y)}, to, 0);
  }

  // One quadratic when it stays within the tolerance of the cubic, else the two halves.
  void quadratics(Point p0, Point p1, Point p2, Point p3, const FT_Vector& end, int depth) {
    // This third difference is zero when the cubic is really a quadratic. A length of one pixel
    // gives an error of about 0.048 pixel, above 1/64, so the curve is split; each half then has
    // about 0.006 and is accepted.
    const double dx = p3.x - 3 * p2.x + 3 * p1.x - p0.x;
    const double dy = p3.y - 3 * p2.y + 3 * p1.y - p0.y;
    const double error = std::sqrt(3.0) / 36 * std::hypot(dx, dy);
    if (error <= kQuadraticTolerance || depth >= kMaxSplits) {
      // The average of the two controls found by extending the end tangents, (3 p1 - p0) / 2 and
      // (3 p2 - p3) / 2. It undoes the raising in conic: ends at 0 and controls at 4 give 6.
      const FT_Vector control{toPos((3 * (p1.x + p2.x) - p0.x - p3.x) / 4),
                              toPos((3 * (p1.y + p2.y) - p0.y - p3.y) / 4)};
      // A new record for each piece, because in a shared one the previous piece's end would be
      // read as an off-curve control.
      newRecord(TT_PRIM_QSPLINE);
      append(control);
      append(end);
      // Keeps the control in step with the open record, since a conic that follows compares
      // against it.
      m_lastControl = control;
      return;
    }
    // De Casteljau's halving: the middle point lies on the curve at its half-way parameter. The
    // first half must be written first, as points are appended in drawing order.
    auto mid = [](Point a, Point b) { return Point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    const Point p01 = mid(p0, p1), p12 = mid(p1, p2), p23 = mid(p2, p3);
    const Point p012 = mid(p01, p12), p123 = mid(p12, p23);
    const Point middle = mid(p012, p123);
    quadratics(p0, p01, p012, middle, {toPos(middle.x), toPos(middle.y)}, depth + 1);
    quadratics(middle, p123, p23, p3, end, depth + 1);
  }

  void write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_out.insert(m_out.end(), bytes, bytes + size);
  }

  bool m_bezier;
  std::vector<unsigned char> m_out;
  // Offsets rather than pointers, as the buffer may move whenever it grows.
  std::size_t m_header = kNone;
  std::size_t m_record = kNone;
  WORD m_recordType = 0;
  FT_Vector m_start{};
  FT_Vector m_last{};
  FT_Vector m_lastControl{};
};

short toShort(double value) {
  return static_cast<short>(std::clamp(std::lround(value), -32768L, 32767L));
}

} // namespace

namespace lumdex::fonts {

// Expects coordinates in 16.16 pixels. The caller's vector is replaced only on success. The
// const_cast only meets FreeType's signature; decomposing does not alter the outline.
bool outlineRecords(const FT_Outline& outline, bool bezier, std::vector<unsigned char>& records) {
  RecordWriter writer(bezier);
  const FT_Outline_Funcs functions{&RecordWriter::moveTo,
                                   &RecordWriter::lineTo,
                                   &RecordWriter::conicTo,
                                   &RecordWriter::cubicTo,
                                   0,
                                   0};
  if (textLibrary().FT_Outline_Decompose(const_cast<FT_Outline*>(&outline), &functions, &writer) !=
      0)
    return false;
  records = std::move(writer.finish());
  return true;
}

} // namespace lumdex::fonts

namespace {

// The hinted glyph in the slot (26.6 pixels) as GGO_BITMAP gives it: one bit a pixel, rows from
// the top, each padded to 32 bits; FreeType's scan converter keeps the thin strokes that the
// face's hinting expects its drop-out control to keep.
DWORD fittedBitmap(const FontObject& font, FT_GlyphSlot slot, GLYPHMETRICS* metrics, DWORD size,
                   void* buffer) {
  // Pixels to the 26.6 units of the hinted outline.
  const auto strength = static_cast<FT_Pos>(std::lround(font.boldStrength() * 64));
  if (font.emboldened && slot->outline.n_points > 0)
    textLibrary().FT_Outline_EmboldenXY(&slot->outline, strength, strength);
  if (font.slanted) {
    // Moves x by the shear times y, so points on the baseline stay put. This and the emboldening
    // must precede rendering, which reads the outline.
    FT_Matrix shear{0x10000,
                    static_cast<FT_Fixed>(std::lround(lumdex::fonts::kObliqueShear * kFixedOne)), 0,
                    0x10000};
    textLibrary().FT_Outline_Transform(&slot->outline, &shear);
  }
  const FT_Pos advance = slot->advance.x + strength;
  if (textLibrary().FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
    return GDI_ERROR;
  const FT_Bitmap& bits = slot->bitmap;
  GLYPHMETRICS result{};
  result.gmCellIncX = toShort(advance / 64.0);
  result.gmBlackBoxX = std::max(1u, bits.width);
  result.gmBlackBoxY = std::max(1u, bits.rows);
  result.gmptGlyphOrigin = {slot->bitmap_left, slot->bitmap_top};
  // A blank glyph such as a space still reports its advance and a 1 x 1 box, but needs no bytes.
  if (bits.width == 0 || bits.rows == 0 || !bits.buffer) {
    *metrics = result;
    return 0;
  }
  // A width of 33 pixels takes 8 bytes a row, a width of 20 takes 4.
  const DWORD stride = (bits.width + 31) / 32 * 4;
  const DWORD needed = stride * bits.rows;
  if (buffer && size != 0) {
    if (size < needed)
      return GDI_ERROR;
    auto* out = static_cast<unsigned char*>(buffer);
    // FreeType's rows can be shorter than the padded ones, so the padding must be cleared first.
    std::memset(out, 0, needed);
    const unsigned pitch = static_cast<unsigned>(std::abs(bits.pitch));
    for (unsigned row = 0; row < bits.rows; ++row) {
      // A negative pitch means the buffer starts with the bottom row, so rows are taken in reverse
      // to come out top first.
      const unsigned from = bits.pitch >= 0 ? row : bits.rows - 1 - row;
      std::memcpy(out + row * stride, bits.buffer + from * pitch,
                  std::min<std::size_t>(pitch, (bits.width + 7) / 8));
    }
  }
  *metrics = result;
  return needed;
}

// GetGlyphOutlineW's work; `gridFit` takes the outline as the face's own hinting fits it to the
// pixels of the font's size instead of the design outline scaled.
DWORD glyphOutline(HDC hdc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                   void* buffer, const MAT2* matrix, bool gridFit) {
  const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  // Bitmaps are given only for grid-fitted glyphs; the same request through GetGlyphOutlineW
  // fails.
  const bool bitmap = gridFit && kind == GGO_BITMAP;
  if (!metrics || !matrix ||
      (kind != GGO_METRICS && kind != GGO_NATIVE && kind != GGO_BEZIER && !bitmap))
    return GDI_ERROR;
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  if (!font)
    return GDI_ERROR;
  lumdex::fonts::OpenFace& face = *font->face;
  // The face has a single glyph slot and current size, both changed below, so the lock is held
  // until the results are copied out. It is released before the font reference declared above it.
  std::lock_guard lock(face.mutex());
  FT_Face ftFace = face.face();
  // A character the face lacks maps to glyph 0, the missing-glyph shape, and is not an error. The
  // range check below matters for indices given by the caller.
  const FT_UInt glyph =
      (format & GGO_GLYPH_INDEX) ? character : textLibrary().FT_Get_Char_Index(ftFace, character);
  if (glyph >= static_cast<FT_UInt>(ftFace->num_glyphs))
    return GDI_ERROR;
  // The loaded outline's units to 16.16 pixels, stretched to the font's width: font units, or
  // 26.6 pixels when the face's hinting fitted it at the font's size.
  double scale = font->scale() * kFixedOne;
  double xScale = scale * font->xScale;
  FT_Int32 load = FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP;
  if (gridFit) {
    // At 72 dpi a point is a pixel, so 16 pixels per em is passed as 1024. Zero is refused because
    // FreeType would quietly replace a zero width or height with the other one.
    const auto height = static_cast<FT_F26Dot6>(std::lround(font->ppem * 64));
    const auto width = static_cast<FT_F26Dot6>(std::lround(font->ppem * font->xScale * 64));
    if (height <= 0 || width <= 0 ||
        textLibrary().FT_Set_Char_Size(ftFace, width, height, 72, 72) != 0)
      return GDI_ERROR;
    // Leaving out FT_LOAD_NO_SCALE is what lets FreeType scale and hint. The result is in 26.6, so
    // one pixel, 64 units, times 1024 gives 65536.
    load = FT_LOAD_NO_BITMAP;
    scale = xScale = kFixedOne / 64;
  }
  if (textLibrary().FT_Load_Glyph(ftFace, glyph, load) != 0 ||
      ftFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return GDI_ERROR;
  FT_GlyphSlot slot = ftFace->glyph;
  if (bitmap)
    return fittedBitmap(*font, slot, metrics, size, buffer);
  FT_Outline& outline = slot->outline;
  // The slot's outline is edited in place; the next load overwrites it.
  for (int i = 0; i < outline.n_points; ++i) {
    outline.points[i].x = toPos(outline.points[i].x * xScale);
    outline.points[i].y = toPos(outline.points[i].y * scale);
  }
  const double strength = font->boldStrength() * kFixedOne;
  // Emboldening comes before the slant and the matrix, so strokes thicken along the glyph's own
  // upright axes.
  if (font->emboldened && outline.n_points > 0)
    textLibrary().FT_Outline_EmboldenXY(&outline, toPos(strength), toPos(strength));
  const double shear = font->slanted ? lumdex::fonts::kObliqueShear : 0;
  const double m11 = toDouble(matrix->eM11), m12 = toDouble(matrix->eM12);
  const double m21 = toDouble(matrix->eM21), m22 = toDouble(matrix->eM22);
  for (int i = 0; i < outline.n_points; ++i) {
    const double x = outline.points[i].x + outline.points[i].y * shear;
    const double y = static_cast<double>(outline.points[i].y);
    outline.points[i].x = toPos(m11 * x + m21 * y);
    outline.points[i].y = toPos(m12 * x + m22 * y);
  }

  // The advance is still in the loaded units, unlike the points: a hinted advance of 640 times
  // 1024 over 65536 is 10 pixels.
  const double advance = (slot->metrics.horiAdvance * xScale + strength) / kFixedOne;
  GLYPHMETRICS result{};
  // The advance is the vector (advance, 0), so a rotating matrix gives it a vertical part as well.
  result.gmCellIncX = toShort(m11 * advance);
  result.gmCellIncY = toShort(m12 * advance);
  const bool empty = outline.n_points == 0 || outline.n_contours == 0;
  if (empty) {
    result.gmBlackBoxX = 1;
    result.gmBlackBoxY = 1;
  } else {
    FT_BBox box;
    textLibrary().FT_Outline_Get_BBox(&outline, &box);
    // Rounding outwards keeps the whole shape inside the box: extents of 0.3 to 4.2 give left 0,
    // right 5 and a width of 5.
    const auto left = static_cast<LONG>(std::floor(box.xMin / kFixedOne));
    const auto right = static_cast<LONG>(std::ceil(box.xMax / kFixedOne));
    const auto bottom = static_cast<LONG>(std::floor(box.yMin / kFixedOne));
    const auto top = static_cast<LONG>(std::ceil(box.yMax / kFixedOne));
    result.gmBlackBoxX = static_cast<UINT>(std::max<LONG>(1, right - left));
    result.gmBlackBoxY = static_cast<UINT>(std::max<LONG>(1, top - bottom));
    result.gmptGlyphOrigin = {left, top};
  }
  if (kind == GGO_METRICS || empty) {
    *metrics = result;
    return 0;
  }

  std::vector<unsigned char> records;
  if (!lumdex::fonts::outlineRecords(outline, kind == GGO_BEZIER, records))
    return GDI_ERROR;
  // A buffer that is too small fails before anything is written, the metrics included.
  if (buffer && size != 0) {
    if (size < records.size())
      return GDI_ERROR;
    std::memcpy(buffer, records.data(), records.size());
  }
  *metrics = result;
  return static_cast<DWORD>(records.size());
}

} // namespace

DWORD GetGlyphOutlineW(HDC hdc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                       void* buffer, const MAT2* matrix) {
  return glyphOutline(hdc, character, format, metrics, size, buffer, matrix, false);
}

DWORD lumdex::gridFittedGlyphOutline(HDC hdc, UINT character, UINT format, GLYPHMETRICS* metrics,
                                     DWORD size, void* buffer) {
  // The fraction is the first member of FIXED, so {0, 1} is 1.0.
  static constexpr MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  return glyphOutline(hdc, character, format & ~GGO_UNHINTED, metrics, size, buffer, &identity,
                      true);
}

// Gives one index per UTF-16 unit, not per character. A count of zero is valid even with null
// pointers and answers 0.
DWORD GetGlyphIndicesW(HDC hdc, LPCWSTR text, int count, WORD* indices, DWORD flags) {
  const std::shared_ptr<FontObject> font = lumdex::fonts::selectedFont(hdc);
  if (!font || count < 0 || (count > 0 && (!text || !indices)))
    return GDI_ERROR;
  const WORD missing = (flags & GGI_MARK_NONEXISTING_GLYPHS) ? 0xFFFF : 0;
  std::lock_guard lock(font->face->mutex());
  for (int i = 0; i < count; ++i) {
    const char16_t unit = text[i];
    // Half of a surrogate pair is no character by itself, so both halves are marked missing.
    const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
    const FT_UInt glyph = surrogate ? 0 : textLibrary().FT_Get_Char_Index(font->face->face(), unit);
    // Glyph 0 means the face lacks the character, and an index above 0xFFFF would not fit the
    // result.
    indices[i] = glyph == 0 || glyph > 0xFFFF ? missing : static_cast<WORD>(glyph);
  }
  return static_cast<DWORD>(count);
}
