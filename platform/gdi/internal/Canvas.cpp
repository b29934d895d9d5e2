/*
 * Draws GDI primitives for a device context: filled polygons, thin and wide pens, raster
 * operations, stretched and blended images, gradient triangles. A canvas works either on a bitmap
 * (the target's, or the selected one when there is no target) or on a PainterSurface opened by the
 * target, and the constructor settles which. On a bitmap, colours become raw values of its format,
 * rows are cut to the clip's runs and pixels are written directly; a surface is handed geometry or
 * a 32-bit image. Wide pens are turned into outline polygons that go through the polygon fill. The
 * pixel format and clip rectangle are cached in the device context between canvases, the pen's
 * style position is carried there from line to line, and the buffer of row runs is shared by the
 * thread.
 */
#include "platform/gdi/internal/Canvas.h"

#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/gdi/internal/PainterSurface.h"
#include "platform/gdi/internal/Stroker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace lumdex::gdi {
namespace {

// Hatches, top row first, the leftmost pixel in the high bit; lines through the device origin.
constexpr std::array<std::array<BYTE, 8>, 6> kHatches{{
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
}};

// Style patterns of cosmetic pens in pixels: on, off, on, off ... (made before any call, so a
// look-up checks no guard).
const std::vector<DWORD> kDash{18, 6};
const std::vector<DWORD> kDot{3, 3};
const std::vector<DWORD> kDashDot{9, 6, 3, 6};
const std::vector<DWORD> kDashDotDot{9, 3, 3, 3, 3, 3};
// Every other pixel is on.
const std::vector<DWORD> kAlternate{1, 1};
// Empty on purpose: walkOf turns an empty pattern into a null pointer, which opens the quicker
// solid paths.
const std::vector<DWORD> kSolid;

const std::vector<DWORD>& cosmeticPattern(const PenObject& pen) {
  switch (pen.kind()) {
  case PS_DASH:
    return kDash;
  case PS_DOT:
    return kDot;
  case PS_DASHDOT:
    return kDashDot;
  case PS_DASHDOTDOT:
    return kDashDotDot;
  case PS_ALTERNATE:
    return kAlternate;
  // Only an extended pen brings its own entries; with none of them it is walked as a solid pen.
  case PS_USERSTYLE:
    return pen.extended ? pen.styleEntries : kSolid;
  default:
    return kSolid;
  }
}

// Whether the pattern is on at `step`; an empty or all-zero pattern is always on.
bool patternOn(const std::vector<DWORD>& pattern, int step) {
  // Summed in 64 bits, since a user style's 32-bit entries can add up to more than a DWORD holds.
  std::uint64_t total = 0;
  for (DWORD entry : pattern)
    total += entry;
  if (total == 0)
    return true;
  // `step` must not be negative, which the masked style position guarantees. With {9, 6, 3, 6} the
  // total is 24, so step 40 falls at position 16; taking off 9 and 6 leaves 1, which is below
  // entry 2's length of 3, and an even entry is on.
  std::uint64_t position = static_cast<std::uint64_t>(step) % total;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (position < pattern[i])
      return i % 2 == 0;
    position -= pattern[i];
  }
  // Not reached for a non-zero total: the remainder is below the sum of the entries, so one of
  // them has matched.
  return true;
}

// The wide pen's outline style: its ends, joins and dashes (in pen widths for the standard
// styles, in device units for a user style).
StrokeStyle strokeStyleOf(const PenObject& pen, double width, bool dashed) {
  // A pen that is not extended has no cap or join bits to read and keeps the style's defaults.
  StrokeStyle style;
  style.width = width;
  if (pen.extended) {
    // The style bits are masked out first because they share one word with the pen's kind; a cap
    // that is neither square nor flat becomes round.
    const DWORD cap = pen.style & PS_ENDCAP_MASK;
    style.cap = cap == PS_ENDCAP_SQUARE ? StrokeStyle::Cap::Square
                : cap == PS_ENDCAP_FLAT ? StrokeStyle::Cap::Flat
                                        : StrokeStyle::Cap::Round;
    const DWORD join = pen.style & PS_JOIN_MASK;
    style.join = join == PS_JOIN_BEVEL   ? StrokeStyle::Join::Bevel
                 : join == PS_JOIN_MITER ? StrokeStyle::Join::Miter
                                         : StrokeStyle::Join::Round;
  }
  if (!dashed)
    return style;
  // User entries are taken as they are, without the pen width as a factor.
  if (pen.kind() == PS_USERSTYLE) {
    style.dashes.assign(pen.styleEntries.begin(), pen.styleEntries.end());
    return style;
  }
  static const std::vector<double> dash{3, 1}, dot{1, 1}, dashDot{3, 1, 1, 1},
      dashDotDot{3, 1, 1, 1, 1, 1};
  // The last case stands for PS_DASHDOTDOT: styledGeometric lets no other kind get this far with
  // `dashed` set.
  const std::vector<double>& units = pen.kind() == PS_DASH      ? dash
                                     : pen.kind() == PS_DOT     ? dot
                                     : pen.kind() == PS_DASHDOT ? dashDot
                                                                : dashDotDot;
  // A dash pen 4 pixels wide gets 12 on and 4 off.
  for (double unit : units)
    style.dashes.push_back(unit * width);
  return style;
}

// Decides whether strokeFigures cuts a wide outline into dashes. Kinds not listed, PS_ALTERNATE
// among them, are outlined as solid, and so is a user style without entries, which would give the
// stroker no dashes to lay out.
bool styledGeometric(const PenObject& pen) {
  switch (pen.kind()) {
  case PS_DASH:
  case PS_DOT:
  case PS_DASHDOT:
  case PS_DASHDOTDOT:
    // A wide pen of CreatePen draws solid.
    return pen.extended;
  case PS_USERSTYLE:
    return pen.extended && !pen.styleEntries.empty();
  default:
    return false;
  }
}

// Makes the cache on the first drawing to a bitmap and leaves it in the device context, so that
// the short-lived canvases that follow find the format and clip rectangle ready.
FormatCache& cacheOf(DeviceContext& context) {
  // Only this library makes the device context's cache.
  auto* cache = static_cast<FormatCache*>(context.drawingCache.get());
  if (!cache) {
    context.drawingCache = std::make_unique<FormatCache>();
    cache = static_cast<FormatCache*>(context.drawingCache.get());
  }
  return *cache;
}

// The stamp, not the bitmap's address, tells whether the cached format still holds, so whatever
// changes a bitmap's format must also change its stamp. The cache entry is overwritten in place
// and a Canvas keeps a pointer to it: do not use one canvas after making another on the same
// context for a different bitmap.
const PixelFormat& formatOf(FormatCache& cache, const BitmapObject& bitmap) {
  if (cache.stamp != bitmap.formatStamp) {
    cache.format = PixelFormat(bitmap);
    cache.stamp = bitmap.formatStamp;
  }
  return cache.format;
}

// The rectangle the region is when every row from its top holds one run of the same ends.
std::optional<RECT> rectangleOf(const ClipRegion& clip) {
  // A region without rows lets nothing through, which an empty rectangle says just as well.
  if (clip.rows.empty())
    return RECT{0, 0, 0, 0};
  const auto& first = clip.rows.front();
  // A row of no runs or of several cannot be part of a rectangle.
  if (first.size() != 1)
    return std::nullopt;
  for (const auto& runs : clip.rows)
    if (runs.size() != 1 || runs.front().left != first.front().left ||
        runs.front().right != first.front().right)
      return std::nullopt;
  // The bottom is exclusive: a top of 10 with 5 rows gives 10 to 15.
  return RECT{first.front().left, clip.top, first.front().right,
              clip.top + static_cast<int>(clip.rows.size())};
}

// The context must have a clip region. Regions are compared by pointer, so a clip has to be
// replaced rather than edited in place, or the old rectangle stays in use. The cache's own
// reference keeps the region alive, and a new one therefore cannot turn up at the same address and
// be mistaken for it.
const std::optional<RECT>& clipRectangleOf(FormatCache& cache, const DeviceContext& context) {
  if (cache.clip != context.clip) {
    cache.clip = context.clip;
    cache.clipRectangle = rectangleOf(*cache.clip);
  }
  return cache.clipRectangle;
}

// The object is looked up once per type, on the first call, and later calls ignore `index`. This
// works because each type is asked for with a single index here; a second stock pen or brush would
// need a static of its own.
template <class Object>
const Object& stockObject(int index) {
  static const std::shared_ptr<Object> object = findHandleAs<Object>(
      GetStockObject(index), std::is_same_v<Object, PenObject>     ? HandleKind::Pen
                             : std::is_same_v<Object, BrushObject> ? HandleKind::Brush
                                                                   : HandleKind::Palette);
  return *object;
}

} // namespace

// When all 64 bits are on, the back colour cannot show, and paintRun may skip the test of each
// pixel.
bool Paint::solid() const {
  return std::all_of(bits.begin(), bits.end(), [](BYTE row) { return row == 0xFF; });
}

Paint solidPaint(COLORREF color) {
  Paint paint;
  // The top byte of a COLORREF can carry palette flags; only the three colour bytes are kept.
  paint.fore = color & 0x00FFFFFF;
  return paint;
}

// A monochrome source has no colours of its own: its 1 bits take the background colour and its 0
// bits the text colour, as GDI does when expanding such a bitmap.
COLORREF SourceImage::color(int x, int y, COLORREF text, COLORREF back) const {
  const std::uint32_t value = raw(x, y);
  if (monochrome)
    return value ? back : text;
  return format.colorOf(value);
}

// The image borrows the bitmap's pixels without owning them, so it must not outlive the bitmap or
// a reallocation of its pixels.
SourceImage sourceOf(const BitmapObject& bitmap) {
  SourceImage source;
  source.width = bitmap.width;
  source.height = bitmap.height;
  source.bits = bitmap.pixels.data();
  source.stride = bitmap.stride;
  source.topDown = bitmap.topDown;
  source.format = PixelFormat(bitmap);
  source.monochrome = bitmap.monochrome;
  return source;
}

// The reference is to the context's own object, or to the stock pen that stands in when none is
// selected; do not hold it across a change of the selection.
const PenObject& selectedPen(const DeviceContext& context) {
  return context.pen ? static_cast<const PenObject&>(*context.pen)
                     : stockObject<PenObject>(BLACK_PEN);
}

const BrushObject& selectedBrush(const DeviceContext& context) {
  return context.brush ? static_cast<const BrushObject&>(*context.brush)
                       : stockObject<BrushObject>(WHITE_BRUSH);
}

const PaletteObject& selectedPalette(const DeviceContext& context) {
  return context.palette ? static_cast<const PaletteObject&>(*context.palette)
                         : stockObject<PaletteObject>(DEFAULT_PALETTE);
}

// Contexts without a bitmap of their own share the one default bitmap, which the static pointer
// keeps alive.
BitmapObject* selectedBitmap(const DeviceContext& context) {
  if (context.bitmap)
    return static_cast<BitmapObject*>(context.bitmap.get());
  static const std::shared_ptr<BitmapObject> single =
      findHandleAs<BitmapObject>(defaultBitmap(), HandleKind::Bitmap);
  return single.get();
}

PaintTarget* paintTargetOf(const DeviceContext& context) {
  // Every target comes from createDC.
  return static_cast<PaintTarget*>(context.target.get());
}

// Fills in `paint` and returns true, or returns false with `paint` untouched for a style that has
// no paint here.
bool paintOfBrush(const BrushObject& brush, const DeviceContext& context, Paint& paint) {
  switch (brush.style) {
  case BS_SOLID:
    paint = solidPaint(brush.color);
    return true;
  case BS_HATCHED:
    // A hatch index beyond the table falls back to horizontal lines instead of reading past its
    // end.
    paint.bits = brush.hatch < kHatches.size() ? kHatches[brush.hatch] : kHatches[0];
    paint.fore = brush.color & 0x00FFFFFF;
    paint.back = context.backgroundColor & 0x00FFFFFF;
    // In transparent mode the pixels between the hatch lines keep what is there.
    paint.opaque = context.backgroundMode == OPAQUE;
    return true;
  case BS_PATTERN:
    // 0 bits in the text colour, 1 bits in the background colour, whatever the mode.
    for (std::size_t i = 0; i < 8; ++i)
      paint.bits[i] = static_cast<BYTE>(~brush.pattern[i]);
    // Since the bits were inverted above, a set bit now means the text colour: a pattern row of
    // 0xF0 becomes 0x0F, so its left four pixels take the background colour and its right four the
    // text colour.
    paint.fore = context.textColor & 0x00FFFFFF;
    paint.back = context.backgroundColor & 0x00FFFFFF;
    paint.opaque = true;
    return true;
  default:
    return false;
  }
}

bool brushPaint(const DeviceContext& context, Paint& paint) {
  return paintOfBrush(selectedBrush(context), context, paint);
}

// The answer of a target with no surface. If it has no bitmap either, the canvas has nothing to
// draw on.
std::unique_ptr<PainterSurface> PaintTarget::openSurface(const ClipRegion* clip) {
  (void)clip;
  return nullptr;
}

namespace {

// One buffer per thread spares an allocation for each row. Its contents last only until the next
// clipRow, so code looping over the runs must not start another drawing call on the same thread.
std::vector<Run>& threadRuns() {
  thread_local std::vector<Run> runs;
  return runs;
}

} // namespace

std::vector<Run>& Canvas::runs() {
  return threadRuns();
}

// At most one of m_bitmap and m_surface is set afterwards, and with neither the drawing calls do
// nothing. The clip's rectangle and the format are taken here, so the canvas should be made after
// the context's clip and bitmap are in place.
Canvas::Canvas(DeviceContext& context) : m_context(context), m_format(nullptr) {
  if (PaintTarget* target = paintTargetOf(context)) {
    m_bitmap = target->bitmap();
    if (!m_bitmap) {
      // The clip is passed on once, here; the surface branches of the drawing methods do no
      // clipping to the region themselves.
      m_surface = target->openSurface(context.clip.get());
      // The surface is the target's printable size where it answers one (also while it cannot
      // be drawn on), else the painter's device.
      const bool sized =
          target->deviceCaps(HORZRES, m_width) && target->deviceCaps(VERTRES, m_height);
      // The first query may have filled in m_width before the second failed, so both sizes are
      // replaced together.
      if (!sized) {
        m_width = m_surface ? m_surface->width() : 0;
        m_height = m_surface ? m_surface->height() : 0;
      }
    }
  } else {
    m_bitmap = selectedBitmap(context);
  }
  if (m_bitmap) {
    FormatCache& cache = cacheOf(context);
    m_format = &formatOf(cache, *m_bitmap);
    m_width = m_bitmap->width;
    m_height = m_bitmap->height;
    // Within m_open a pixel is known to be both on the bitmap and inside the clip, which lets the
    // line walks skip their tests. Outside it nothing is decided, and the pixel must be tested.
    m_open = RECT{0, 0, m_width, m_height};
    if (context.clip) {
      const std::optional<RECT>& clip = clipRectangleOf(cache, context);
      if (clip) {
        // A clip lying wholly off the bitmap leaves the edges crossed over; no point then passes
        // the tests against m_open.
        m_open.left = std::max(m_open.left, clip->left);
        m_open.top = std::max(m_open.top, clip->top);
        m_open.right = std::min(m_open.right, clip->right);
        m_open.bottom = std::min(m_open.bottom, clip->bottom);
      } else {
        // The clip is no plain rectangle: an empty m_open sends each line pixel through the test
        // against the region.
        m_open = RECT{0, 0, 0, 0};
      }
    }
  } else {
    // A placeholder, so that m_format is not null even without a bitmap.
    m_format = &m_noFormat.emplace();
  }
}

// Defined here, where PainterSurface is a complete type, because destroying the owned surface
// needs its definition.
Canvas::~Canvas() = default;

// Clamped before the cast, since converting a double beyond LONG's range is undefined.
POINT Canvas::toDevicePixel(double x, double y) const {
  const PointD point = toDevice(x, y);
  auto round = [](double value) {
    return static_cast<LONG>(std::clamp(std::round(value), double(INT_MIN), double(INT_MAX)));
  };
  return {round(point.x), round(point.y)};
}

// The square root of the determinant's size, that is, the geometric mean of the two axis scales: 2
// across and 8 down give 4. A rotation leaves it unchanged, and the absolute value makes a
// mirrored transform count like a plain one.
double Canvas::lengthScale() const {
  const XFORM& t = m_context.transform;
  return std::sqrt(
      std::abs(static_cast<double>(t.eM11) * t.eM22 - static_cast<double>(t.eM12) * t.eM21));
}

// The run must already be cut to the bitmap and the clip; nothing is checked here.
void Canvas::paintRun(int y, int left, int right, const Paint& paint) {
  BYTE* row = m_bitmap->row(y);
  const int depth = m_format->bitsPerPixel();
  const std::uint32_t fore = m_format->rawOf(paint.fore);
  if (paint.solid()) {
    if (depth == 8) {
      // At 8 bits a pixel is one byte, so the whole run can be set at once.
      std::memset(row + left, static_cast<int>(fore), static_cast<std::size_t>(right - left));
      return;
    }
    for (int x = left; x < right; ++x)
      writeRaw(row, x, depth, fore);
    return;
  }
  const std::uint32_t back = m_format->rawOf(paint.back);
  for (int x = left; x < right; ++x) {
    if (paint.bit(x, y))
      writeRaw(row, x, depth, fore);
    else if (paint.opaque)
      writeRaw(row, x, depth, back);
  }
}

// The scan yields spans of rows within the bitmap, and each span is cut to the clip before it is
// painted. A surface is given the polygons whole.
void Canvas::fillPolygons(const std::vector<PointList>& polygons, bool winding,
                          const Paint& paint) {
  if (m_surface) {
    m_surface->fillPolygons(polygons, winding, paint);
    return;
  }
  if (!m_bitmap)
    return;
  const ClipRegion* clip = m_context.clip.get();
  // Both colours once: the runs then only look them up.
  m_format->rawOf(paint.back);
  std::vector<Run>& rowRuns = runs();
  scanPolygons(polygons, winding, RECT{0, 0, m_width, m_height}, [&](int y, int left, int right) {
    // Fetched anew for each span: narrowRuns cuts the shared buffer down in place, and a row of a
    // concave shape can yield several spans.
    clipRow(clip, y, m_width, rowRuns);
    narrowRuns(rowRuns, left, right);
    for (const Run& run : rowRuns)
      paintRun(y, run.left, run.right, paint);
  });
}

// `raw` is a value in the bitmap's own format, not a COLORREF. The bounds are tested before the
// clip and before the row is addressed.
void Canvas::plot(int x, int y, std::uint32_t raw) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height || !insideClip(m_context.clip.get(), x, y))
    return;
  writeRaw(m_bitmap->row(y), x, m_format->bitsPerPixel(), raw);
}

// For a user style the walk points at the pen's own entries, so it must not be kept longer than
// the pen. It also freezes the colours and background mode; after a change of these a new walk is
// needed.
Canvas::LineWalk Canvas::walkOf(const PenObject& pen) const {
  const std::vector<DWORD>& pattern = cosmeticPattern(pen);
  // The gaps' colour is read only between the dashes of a pattern; unread, it is not looked up
  // (which would also push the pen's colour out of the format's last look-up).
  const bool styled = !pattern.empty();
  return {styled ? &pattern : nullptr, m_format->rawOf(pen.color),
          styled ? m_format->rawOf(m_context.backgroundColor) : 0,
          m_context.backgroundMode == OPAQUE};
}

// Draws from the start pixel up to, but not including, the end pixel, so that joined segments do
// not draw their common pixel twice. Needs a bitmap, and both points already pulled in to 2^30.
inline void Canvas::cosmeticLine(POINT from, POINT to, const LineWalk& walk) {
  const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x;
  const std::int64_t dy = static_cast<std::int64_t>(to.y) - from.y;
  // No step (the style stays where it is), or one step of a solid walk (most lines of a drawing
  // seen whole): the start pixel alone, without the walk's set-up.
  if (dx == 0 && dy == 0)
    return;
  if (walk.pattern || dx < -1 || dx > 1 || dy < -1 || dy > 1) {
    walkSteps(from, to, walk);
    return;
  }
  // The position moves on even if the pixel is clipped away, as it does in walkSteps, so later
  // dashes do not depend on what was visible. The mask wraps it at 2^30 and keeps it from going
  // negative.
  m_context.styleStep = (m_context.styleStep + 1) & 0x3FFFFFFF;
  const bool open = from.x >= m_open.left && from.y >= m_open.top && from.x < m_open.right &&
                    from.y < m_open.bottom;
  const ClipRegion* clip = m_context.clip.get();
  // Outside the open rectangle the pixel may still be drawable, when the clip has an irregular
  // shape; then the bitmap's bounds and the region itself decide.
  if (open || (from.x >= 0 && from.y >= 0 && from.x < m_width && from.y < m_height &&
               (!clip || insideClip(clip, from.x, from.y))))
    writeRaw(m_bitmap->row(from.y), from.x, m_format->bitsPerPixel(), walk.color);
}

// The longer axis sets the number of steps, so it moves one pixel per step and the line has no
// gaps. The part that cannot be on the bitmap is skipped by arithmetic; what remains is walked
// with integers only.
void Canvas::walkSteps(POINT from, POINT to, const LineWalk& walk) {
  const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x;
  const std::int64_t dy = static_cast<std::int64_t>(to.y) - from.y;
  const std::int64_t span = std::max(std::abs(dx), std::abs(dy));
  // The end pixel is left out.
  const std::int64_t steps = span;
  // Kept before the position is moved on, because the pattern of this line starts from the old
  // one.
  const int firstStep = m_context.styleStep;
  // Both are at least 0: the remainder is the low bits.
  m_context.styleStep = static_cast<int>((firstStep + steps) & 0x3FFFFFFF);
  // A zero span would be a divisor further down.
  if (span == 0)
    return;
  const ClipRegion* clip = m_context.clip.get();
  const int depth = m_format->bitsPerPixel();
  if (span == 1 && !walk.pattern) {
    // One step: the start pixel alone (most lines of a drawing seen whole).
    const bool open = from.x >= m_open.left && from.y >= m_open.top && from.x < m_open.right &&
                      from.y < m_open.bottom;
    if (open || (from.x >= 0 && from.y >= 0 && from.x < m_width && from.y < m_height &&
                 (!clip || insideClip(clip, from.x, from.y))))
      writeRaw(m_bitmap->row(from.y), from.x, depth, walk.color);
    return;
  }
  // Only the steps whose pixel can lie on the surface are walked (with a step to spare).
  double low = 0;
  double high = static_cast<double>(steps);
  // Finds the steps at which one coordinate passes -1 and `size`, and narrows [low, high) to them.
  // Going from x = -100 to 100 on a bitmap 50 wide, a is 99 and b is 150, so steps 99 to 150 are
  // walked out of 200.
  auto narrow = [&](double start, double delta, int size) {
    // A coordinate that does not change is off the bitmap for the whole line or not at all; high =
    // -1 leaves no steps.
    if (delta == 0) {
      if (start < 0 || start >= size)
        high = -1;
      return;
    }
    double a = (0 - 1 - start) * static_cast<double>(span) / delta;
    double b = (size - start) * static_cast<double>(span) / delta;
    // A line running toward lower coordinates meets the far edge first.
    if (a > b)
      std::swap(a, b);
    low = std::max(low, std::floor(a));
    high = std::min(high, std::ceil(b) + 1);
  };
  auto onSurface = [this](POINT point) {
    return point.x >= 0 && point.y >= 0 && point.x < m_width && point.y < m_height;
  };
  // A line between two pixels of the surface stays on it.
  if (!onSurface(from) || !onSurface(to)) {
    narrow(from.x, static_cast<double>(dx), m_width);
    narrow(from.y, static_cast<double>(dy), m_height);
  }
  const auto first = static_cast<std::int64_t>(low);
  const auto end = static_cast<std::int64_t>(std::min(high, static_cast<double>(steps)));
  if (first >= end)
    return;
  // Step i's offset along an axis is i * delta / span rounded half up: the floor of
  // (2 i delta + span) / (2 span), kept as a quotient and a remainder in [0, 2 span) that each
  // step adds 2 delta to (at most 2 span either way).
  const std::int64_t twoSpan = 2 * span;
  struct Axis {
    std::int64_t quotient;
    std::int64_t remainder;
    std::int64_t increment;
  };
  // Sets the axis up at step `first`. At step 0 the formula gives quotient 0 and remainder span,
  // so no division is needed.
  auto axis = [&](std::int64_t delta) {
    if (first == 0)
      return Axis{0, span, 2 * delta};
    const std::int64_t twice = 2 * first * delta + span;
    Axis result{twice / twoSpan, twice % twoSpan, 2 * delta};
    // C++ division truncates toward zero, while the offset needs the floor. With span 4, delta -2
    // and first 2, twice is -4, and dividing by 8 gives 0 remainder -4; the correction makes it -1
    // remainder 4, the right offset.
    if (result.remainder < 0) {
      result.remainder += twoSpan;
      --result.quotient;
    }
    return result;
  };
  // Moves one step on. A single correction is enough, as the increment is no larger than twoSpan.
  // From (0,0) to (4,2) the y remainder starts at 4 and gains 4 modulo 8, which gives the pixels
  // (0,0), (1,1), (2,1) and (3,2).
  auto advance = [twoSpan](Axis& a) {
    a.remainder += a.increment;
    if (a.remainder >= twoSpan) {
      a.remainder -= twoSpan;
      ++a.quotient;
    } else if (a.remainder < 0) {
      a.remainder += twoSpan;
      --a.quotient;
    }
  };
  Axis across = axis(dx);
  Axis down = axis(dy);
  // Every pixel of the walk lies in the box of its end pixels: inside the open rectangle, none is
  // looked at again.
  const auto open = [this](POINT point) {
    return point.x >= m_open.left && point.y >= m_open.top && point.x < m_open.right &&
           point.y < m_open.bottom;
  };
  // A pattern has to be looked up at each step, so only solid lines take this way.
  if (!walk.pattern && open(from) && open(to)) {
    // Along the longer axis each step moves one pixel: only the other axis is carried.
    const bool alongX = std::abs(dx) >= std::abs(dy);
    Axis& minor = alongX ? down : across;
    const int step = (alongX ? dx : dy) < 0 ? -1 : 1;
    // Both ends being open, no narrowing took place: `first` is 0 and this is the start pixel's
    // coordinate.
    int major = static_cast<int>((alongX ? from.x + across.quotient : from.y + down.quotient));
    const LONG minorStart = alongX ? from.y : from.x;
    for (std::int64_t i = first; i < end; ++i, major += step, advance(minor)) {
      const auto other = static_cast<int>(minorStart + minor.quotient);
      if (alongX)
        writeRaw(m_bitmap->row(other), major, depth, walk.color);
      else
        writeRaw(m_bitmap->row(major), other, depth, walk.color);
    }
    return;
  }
  for (std::int64_t i = first; i < end; ++i, advance(across), advance(down)) {
    const auto x = static_cast<int>(from.x + across.quotient);
    const auto y = static_cast<int>(from.y + down.quotient);
    // The pattern is read at the line's own step number, counting the skipped ones, so that the
    // dashes fall in the same places however much of the line is off the bitmap.
    const bool on =
        !walk.pattern || patternOn(*walk.pattern, static_cast<int>((firstStep + i) % 0x40000000));
    // In transparent mode the gaps between dashes are left as they are.
    if (!on && !walk.opaque)
      continue;
    // Still needed after the narrowing, which leaves a step or so to spare at either end and takes
    // no account of the clip.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || (clip && !insideClip(clip, x, y)))
      continue;
    writeRaw(m_bitmap->row(y), x, depth, on ? walk.color : walk.gap);
  }
}

namespace {

// The pixel of a device point; ends far off the surface are pulled in to 2^30 pixels, which keeps
// the walk's products within 64 bits.
POINT walkPixel(const PointD& point) {
  // std::round's halves away from zero, without its call.
  auto round = [](double value) {
    constexpr double kReach = 1 << 30;
    // Clamped first so that the cast is within LONG's range.
    const double near = std::clamp(value, -kReach, kReach);
    // The cast drops the fraction toward zero, so `rest` has the sign of the value: -2.5 gives -2
    // and -0.5, and the pixel is -3.
    auto whole = static_cast<LONG>(near);
    const double rest = near - whole;
    if (rest >= 0.5)
      ++whole;
    else if (rest <= -0.5)
      --whole;
    return whole;
  };
  return POINT{round(point.x), round(point.y)};
}

} // namespace

// Extended pens go by their own type, whatever their width. For the others, with a scale of 0.5, a
// width of 3 comes to 1.5 and is walked, while a width of 4 comes to 2 and is outlined.
bool Canvas::walksPixels(const PenObject& pen) const {
  // A pen of CreatePen is as wide as its width in logical units; 0, or one that ends up no wider
  // than a pixel, walks pixel by pixel as a cosmetic pen does.
  return pen.extended ? pen.cosmetic() : pen.width == 0 || pen.width * lengthScale() <= 1.5;
}

// Prepares a pen once for drawing many lines with walkLine or walkPolyline. No value means that
// the pen draws nothing, is too wide to walk or draws on a surface; strokeLine handles those
// cases.
std::optional<Canvas::LineWalk> Canvas::lineWalk(const PenObject& pen) const {
  if (m_surface || !m_bitmap || pen.kind() == PS_NULL || !walksPixels(pen))
    return std::nullopt;
  return walkOf(pen);
}

// `walk` must come from lineWalk of this canvas, which has made sure of a bitmap and looked the
// colours up in its format.
void Canvas::walkLine(const PointD& from, const PointD& to, const LineWalk& walk) {
  cosmeticLine(walkPixel(from), walkPixel(to), walk);
}

namespace {

// walkPixel's reach, for whole coordinates.
POINT pulledIn(POINT point) {
  constexpr LONG kReach = 1 << 30;
  return POINT{std::clamp<LONG>(point.x, -kReach, kReach),
               std::clamp<LONG>(point.y, -kReach, kReach)};
}

} // namespace

void Canvas::walkLine(POINT from, POINT to, const LineWalk& walk) {
  cosmeticLine(pulledIn(from), pulledIn(to), walk);
}

// Segments share the style position, so dashes run on round the corners. The last point's pixel is
// not drawn: (0,0), (2,0), (2,2) gives (0,0), (1,0), (2,0) and (2,1).
void Canvas::walkPolyline(const POINT* points, int count, const LineWalk& walk) {
  if (count < 2)
    return;
  POINT from = pulledIn(points[0]);
  for (int i = 1; i < count; ++i) {
    const POINT to = pulledIn(points[i]);
    cosmeticLine(from, to, walk);
    from = to;
  }
}

// Tries the pixel walk first, which saves building a figure; wide pens and surfaces go through
// strokeFigures.
void Canvas::strokeLine(const PointD& from, const PointD& to, const PenObject& pen) {
  if (const std::optional<LineWalk> walk = lineWalk(pen)) {
    walkLine(from, to, *walk);
    return;
  }
  strokeFigures({{{from, to}, false}}, pen);
}

// Pens walked on a bitmap go straight over the points. Other cases are copied into closed figures
// for strokeFigures.
void Canvas::strokeClosed(const std::vector<PointList>& polygons, const PenObject& pen) {
  if (pen.kind() == PS_NULL || !valid())
    return;
  if (!m_surface && walksPixels(pen)) {
    // strokeFigures' walk of closed figures.
    const LineWalk walk = walkOf(pen);
    // Each point's pixel once, for the segments to it and from it.
    for (const PointList& points : polygons) {
      // A single point has no segment and draws nothing.
      if (points.size() < 2)
        continue;
      const POINT first = walkPixel(points[0]);
      POINT from = first;
      for (std::size_t i = 1; i < points.size(); ++i) {
        const POINT to = walkPixel(points[i]);
        cosmeticLine(from, to, walk);
        from = to;
      }
      // The closing segment leaves out its end pixel, which is the first point's and was drawn at
      // the start.
      cosmeticLine(from, first, walk);
    }
    return;
  }
  std::vector<Figure> figures;
  figures.reserve(polygons.size());
  for (const PointList& points : polygons)
    figures.push_back({points, true});
  strokeFigures(figures, pen);
}

// Takes one of three ways: thin pens on a surface are passed to it with their pattern, thin pens
// on a bitmap are walked, and wide pens become outline polygons filled in the pen's colour.
void Canvas::strokeFigures(const std::vector<Figure>& figures, const PenObject& pen) {
  if (pen.kind() == PS_NULL || !valid())
    return;
  if (walksPixels(pen)) {
    if (m_surface) {
      m_surface->strokeCosmetic(figures, pen.color, cosmeticPattern(pen));
      return;
    }
    const LineWalk walk = walkOf(pen);
    for (const Figure& figure : figures) {
      const std::size_t count = figure.points.size();
      auto pixel = [&figure](std::size_t i) { return walkPixel(figure.points[i]); };
      for (std::size_t i = 0; i + 1 < count; ++i)
        cosmeticLine(pixel(i), pixel(i + 1), walk);
      // Without the count test, a figure with no points would read before the start of its list.
      if (figure.closed && count > 1)
        cosmeticLine(pixel(count - 1), pixel(0), walk);
    }
    return;
  }
  // An outline thinner than a pixel could slip between the pixel centres of the fill, so the width
  // is at least 1. An extended pen can get here at any scale.
  const double width = std::max(1.0, pen.width * lengthScale());
  const bool dashed = styledGeometric(pen);
  // On a bitmap the outline is centred on the pixel centres.
  std::vector<Figure> shifted;
  if (raster()) {
    shifted = figures;
    for (Figure& figure : shifted)
      for (PointD& point : figure.points) {
        // A point at 3 moves to 3.5, the centre of pixel 3, so that the outline lies evenly on
        // both sides of the pixels a thin line would take. The figures are copied because the
        // caller's must stay unchanged.
        point.x += 0.5;
        point.y += 0.5;
      }
  }
  const std::vector<Figure>& outlined = raster() ? shifted : figures;
  const RECT bounds{0, 0, m_width, m_height};
  // The gaps of a dashed pen show the background colour in opaque mode. The undashed outline is
  // laid down first and the dashes over it; the other order would hide the dashes.
  if (dashed && m_context.backgroundMode == OPAQUE)
    fillPolygons(strokeOutline(outlined, strokeStyleOf(pen, width, false), &bounds), true,
                 solidPaint(m_context.backgroundColor));
  // Filled by winding, so that places where the outline overlaps itself stay covered instead of
  // cancelling out.
  fillPolygons(strokeOutline(outlined, strokeStyleOf(pen, width, dashed), &bounds), true,
               solidPaint(pen.color));
}

// A surface has no single pixels to write, so it gets a rectangle one unit square.
void Canvas::setPixel(int x, int y, COLORREF color) {
  if (m_surface) {
    m_surface->fillRect(RECT{x, y, x + 1, y + 1}, solidPaint(color));
    return;
  }
  if (m_bitmap)
    plot(x, y, m_format->rawOf(color));
}

// Combines the pattern and the destination over a rectangle whose corners may come in either
// order. There is no source here: applyRop is given 0 for it, so the code should be one that uses
// none.
void Canvas::ropRect(const RECT& rect, DWORD rop, const Paint& pattern) {
  // The operation's index is the third byte of the code: PATCOPY, 0x00F00021, gives 0xF0.
  const auto index = static_cast<std::uint8_t>(rop >> 16);
  const int left = std::max<int>(0, std::min(rect.left, rect.right));
  const int right = std::min<int>(m_width, std::max(rect.left, rect.right));
  const int top = std::max<int>(0, std::min(rect.top, rect.bottom));
  const int bottom = std::min<int>(m_height, std::max(rect.top, rect.bottom));
  if (m_surface) {
    const RECT area{left, top, right, bottom};
    // On a surface only the inversion (DSTINVERT, index 0x55) is told apart; other codes fill with
    // the pattern.
    if (index == 0x55)
      m_surface->invertRect(area);
    else
      m_surface->fillRect(area, pattern);
    return;
  }
  if (!m_bitmap)
    return;
  const int depth = m_format->bitsPerPixel();
  const std::uint32_t fore = m_format->rawOf(pattern.fore);
  const std::uint32_t back = m_format->rawOf(pattern.back);
  const bool usesPattern = ropUsesPattern(rop);
  std::vector<Run>& rowRuns = runs();
  for (int y = top; y < bottom; ++y) {
    clipRow(m_context.clip.get(), y, m_width, rowRuns);
    narrowRuns(rowRuns, left, right);
    BYTE* row = m_bitmap->row(y);
    for (const Run& run : rowRuns)
      for (int x = run.left; x < run.right; ++x) {
        std::uint32_t patternValue = fore;
        // The pattern's bits count only if the operation reads the pattern. Otherwise a
        // transparent hatched brush would leave holes in, say, an inversion.
        if (usesPattern && !pattern.bit(x, y)) {
          if (!pattern.opaque)
            continue;
          patternValue = back;
        }
        // The mask keeps only the bits a pixel of this depth has, as an inverting operation also
        // sets those above them.
        const std::uint32_t value =
            applyRop(index, patternValue, 0, readRaw(row, x, depth)) & m_format->rawMask();
        writeRaw(row, x, depth, value);
      }
  }
}

// Copies a source rectangle to a destination of any size, mirrored where the signs of the widths
// or heights differ. Source pixels outside the image leave their destination pixels untouched when
// the operation needs a source.
void Canvas::blit(const SourceImage& source, int sourceX, int sourceY, int sourceWidth,
                  int sourceHeight, int x, int y, int width, int height, DWORD rop,
                  const Paint& pattern) {
  if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0 || !valid())
    return;
  const auto index = static_cast<std::uint8_t>(rop >> 16);
  // Two negative widths cancel out; only one of them mirrors.
  const bool mirrorX = (width < 0) != (sourceWidth < 0);
  const bool mirrorY = (height < 0) != (sourceHeight < 0);
  // With x = 10 and width = -4 the destination runs from 6 up to, not including, 10.
  const int destinationLeft = std::min(x, x + width);
  const int destinationTop = std::min(y, y + height);
  const std::int64_t destinationWidth = std::abs(static_cast<std::int64_t>(width));
  const std::int64_t destinationHeight = std::abs(static_cast<std::int64_t>(height));
  const int sourceLeft = std::min(sourceX, sourceX + sourceWidth);
  const int sourceTop = std::min(sourceY, sourceY + sourceHeight);
  const std::int64_t sourceSpanX = std::abs(static_cast<std::int64_t>(sourceWidth));
  const std::int64_t sourceSpanY = std::abs(static_cast<std::int64_t>(sourceHeight));
  const COLORREF text = m_context.textColor;
  const COLORREF back = m_context.backgroundColor;

  // The source pixels of destination column i: [first, end), at least one.
  auto sourceRange = [](std::int64_t i, std::int64_t count, std::int64_t span, bool mirror,
                        int start, int& first, int& end) {
    // Shrinking 10 source pixels to 4, column 1 covers [2, 5); mirrored, column 0 becomes j = 3
    // and covers [7, 10).
    const std::int64_t j = mirror ? count - 1 - i : i;
    first = static_cast<int>(start + j * span / count);
    end = static_cast<int>(start + (j + 1) * span / count);
    // When enlarging, both divisions can give the same pixel: for 2 pixels stretched to 5, column
    // 0 gives 0 and 0 and is widened to [0, 1).
    if (end <= first)
      end = first + 1;
  };

  if (m_surface) {
    // Only the pixels that the source really holds are put into the image; the destination is cut
    // down to match further on.
    const int left = std::max(sourceLeft, source.left);
    const int top = std::max(sourceTop, source.top);
    const int right = static_cast<int>(
        std::min<std::int64_t>(sourceLeft + sourceSpanX, std::int64_t{source.left} + source.width));
    const int bottom = static_cast<int>(
        std::min<std::int64_t>(sourceTop + sourceSpanY, std::int64_t{source.top} + source.height));
    if (left >= right || top >= bottom)
      return;
    const int columns = right - left;
    const int rows = bottom - top;
    std::vector<std::uint32_t> image(static_cast<std::size_t>(columns) * rows);
    for (int row = top; row < bottom; ++row)
      for (int column = left; column < right; ++column) {
        const COLORREF color = source.color(column, row, text, back);
        // The mirroring is done in the image itself, since the surface is given a destination of
        // positive size.
        const int x = mirrorX ? right - 1 - column : column - left;
        const int y = mirrorY ? bottom - 1 - row : row - top;
        // A COLORREF has red in its low byte and the image has blue there, so the channels change
        // places: 0x000000FF becomes 0xFFFF0000.
        image[static_cast<std::size_t>(y) * columns + x] =
            0xFF000000u | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
      }
    const double scaleX = static_cast<double>(destinationWidth) / sourceSpanX;
    const double scaleY = static_cast<double>(destinationHeight) / sourceSpanY;
    // The offsets account for the source pixels cut off. With a span of 10 of which only the first
    // 8 exist, shown 20 wide, the scale is 2; mirrored, the missing two come first, so the image
    // starts 4 pixels in and is 16 wide.
    m_surface->drawImage(
        destinationLeft +
            (mirrorX ? (sourceLeft + sourceSpanX - right) : (left - sourceLeft)) * scaleX,
        destinationTop +
            (mirrorY ? (sourceTop + sourceSpanY - bottom) : (top - sourceTop)) * scaleY,
        columns * scaleX, rows * scaleY, image, columns, rows, PainterSurface::Pixels::Opaque,
        index);
    return;
  }

  const int depth = m_format->bitsPerPixel();
  const bool usesSource = ropUsesSource(rop);
  const bool usesPattern = ropUsesPattern(rop);
  // Between two monochrome images the bits are copied as bits, without passing through the text
  // and background colours.
  const bool monochromeCopy = source.monochrome && m_bitmap->monochrome;
  const std::uint32_t fore = m_format->rawOf(pattern.fore);
  const std::uint32_t patternBack = m_format->rawOf(pattern.back);
  const bool sameFormat =
      !source.monochrome && !m_bitmap->monochrome && source.format.sameAs(*m_format);
  // One source pixel per destination pixel, same format, a plain copy: rows copied as they are.
  const bool straightCopy = index == 0xCC && sameFormat && !mirrorX && !mirrorY &&
                            destinationWidth == sourceSpanX && destinationHeight == sourceSpanY &&
                            depth >= 8;
  const int rowTop = std::max(0, destinationTop);
  const int rowEnd =
      static_cast<int>(std::min<std::int64_t>(m_height, destinationTop + destinationHeight));
  std::vector<Run>& rowRuns = runs();
  for (int row = rowTop; row < rowEnd; ++row) {
    int sourceRow = 0;
    int sourceRowEnd = 0;
    sourceRange(row - destinationTop, destinationHeight, sourceSpanY, mirrorY, sourceTop, sourceRow,
                sourceRowEnd);
    sourceRow = std::max(sourceRow, source.top);
    sourceRowEnd = std::min(sourceRowEnd, source.top + source.height);
    // The row lies outside the source image and stays as it is.
    if (usesSource && sourceRow >= sourceRowEnd)
      continue;
    clipRow(m_context.clip.get(), row, m_width, rowRuns);
    narrowRuns(
        rowRuns, destinationLeft,
        static_cast<int>(std::min<std::int64_t>(INT_MAX, destinationLeft + destinationWidth)));
    BYTE* destination = m_bitmap->row(row);
    for (const Run& run : rowRuns) {
      if (straightCopy) {
        // The source column under the run's first pixel; the range is then cut to the columns that
        // the source holds.
        const int from = run.left - destinationLeft + sourceLeft;
        const int firstColumn = std::max(from, source.left);
        const int lastColumn = std::min(from + (run.right - run.left), source.left + source.width);
        if (firstColumn < lastColumn) {
          const int bytes = depth / 8;
          // memmove, because a bitmap copied onto itself can have source and destination overlap
          // in one row.
          std::memmove(
              destination + static_cast<std::size_t>(run.left + firstColumn - from) * bytes,
              source.row(sourceRow) + static_cast<std::size_t>(firstColumn - source.left) * bytes,
              static_cast<std::size_t>(lastColumn - firstColumn) * bytes);
        }
        continue;
      }
      for (int column = run.left; column < run.right; ++column) {
        std::uint32_t sourceValue = 0;
        if (usesSource) {
          int first = 0;
          int end = 0;
          sourceRange(column - destinationLeft, destinationWidth, sourceSpanX, mirrorX, sourceLeft,
                      first, end);
          first = std::max(first, source.left);
          end = std::min(end, source.left + source.width);
          if (first >= end)
            continue;
          if (monochromeCopy) {
            // The bits are combined with AND, so a single 0 among the covered pixels wins, as dark
            // pixels do in the colour case.
            std::uint32_t bits = 1;
            for (int sy = sourceRow; sy < sourceRowEnd; ++sy)
              for (int sx = first; sx < end; ++sx)
                bits &= source.raw(sx, sy);
            sourceValue = bits;
          } else if (sameFormat && end - first == 1 && sourceRowEnd - sourceRow == 1) {
            // A single pixel of the same format keeps its raw value, which spares two colour
            // conversions; unused high bits are masked off.
            sourceValue = source.raw(first, sourceRow) & m_format->rawMask();
          } else {
            // Shrinking keeps dark detail on a light ground: the pixels are combined with AND.
            COLORREF color = 0x00FFFFFF;
            for (int sy = sourceRow; sy < sourceRowEnd; ++sy)
              for (int sx = first; sx < end; ++sx)
                color &= source.color(sx, sy, text, back);
            // Going from colours to monochrome, only pixels of exactly the source's background
            // colour become 1; the others become 0.
            if (m_bitmap->monochrome)
              sourceValue = color == (source.background & 0x00FFFFFF) ? 1 : 0;
            else
              sourceValue = m_format->rawOf(color);
          }
        }
        // A transparent gap of the pattern takes the destination's own value as its pattern value,
        // and the operation is still carried out with it.
        std::uint32_t patternValue = fore;
        if (usesPattern && !pattern.bit(column, row))
          patternValue = pattern.opaque ? patternBack : readRaw(destination, column, depth);
        // The mask applies to applyRop's result alone; a plain copy (index 0xCC) already has a
        // value of the bitmap's format.
        const std::uint32_t value = index == 0xCC ? sourceValue
                                                  : applyRop(index, patternValue, sourceValue,
                                                             readRaw(destination, column, depth)) &
                                                        m_format->rawMask();
        writeRaw(destination, column, depth, value);
      }
    }
  }
}

// Draws the source over the destination, weighted by a constant alpha and, if asked, by the
// source's own. Empty or reversed rectangles draw nothing; there is no mirroring here. `from` must
// lie inside the source image, which the sampling relies on.
void Canvas::alphaBlend(const SourceImage& source, const RECT& from, const RECT& to,
                        BYTE constantAlpha, bool sourceAlpha) {
  const std::int64_t width = std::int64_t{to.right} - to.left;
  const std::int64_t height = std::int64_t{to.bottom} - to.top;
  const std::int64_t sourceWidth = std::int64_t{from.right} - from.left;
  const std::int64_t sourceHeight = std::int64_t{from.bottom} - from.top;
  if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 || !valid())
    return;
  // Only 32-bit pixels have a fourth byte to hold alpha; other sources count as opaque.
  const bool perPixel = sourceAlpha && source.format.bitsPerPixel() == 32;
  const COLORREF text = m_context.textColor;
  const COLORREF back = m_context.backgroundColor;
  auto scaled = [constantAlpha](std::uint32_t value) {
    // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives 100.
    return (value * constantAlpha + 127) / 255;
  };
  // The premultiplied source pixel {blue, green, red, alpha} under the centre of destination
  // pixel (column, row).
  auto sample = [&](int column, int row) {
    // Stretching 2 source pixels to 4, columns 0 to 3 give 1, 3, 5 and 7 times 2 over 8, so pixels
    // 0, 0, 1 and 1.
    const auto x =
        static_cast<int>(from.left + ((column - to.left) * 2 + 1) * sourceWidth / (2 * width));
    const auto y =
        static_cast<int>(from.top + ((row - to.top) * 2 + 1) * sourceHeight / (2 * height));
    std::array<std::uint32_t, 4> pixel;
    if (perPixel) {
      const BYTE* bytes = source.row(y) + static_cast<std::size_t>(x - source.left) * 4;
      // Colours above their alpha are no premultiplied colours: they are taken at the alpha.
      pixel = {std::min(bytes[0], bytes[3]), std::min(bytes[1], bytes[3]),
               std::min(bytes[2], bytes[3]), bytes[3]};
    } else {
      const COLORREF color = source.color(x, y, text, back);
      pixel = {GetBValue(color), GetGValue(color), GetRValue(color), 255};
    }
    // Colours and alpha are scaled alike, which keeps the pixel premultiplied.
    for (std::uint32_t& channel : pixel)
      channel = scaled(channel);
    return pixel;
  };
  auto over = [](std::uint32_t source, std::uint32_t alpha, std::uint32_t destination) {
    // The sum stays within 255 because a premultiplied channel is at most its alpha. For source
    // 100, alpha 128 and destination 200 the result is 100 + 100 = 200.
    return source + (destination * (255 - alpha) + 127) / 255;
  };

  if (m_surface) {
    // Only the part of the destination on the surface is sampled.
    const RECT box{std::max<LONG>(to.left, 0), std::max<LONG>(to.top, 0),
                   std::min<LONG>(to.right, m_width), std::min<LONG>(to.bottom, m_height)};
    if (box.left >= box.right || box.top >= box.bottom)
      return;
    const int columns = box.right - box.left;
    const int rows = box.bottom - box.top;
    std::vector<std::uint32_t> layer(static_cast<std::size_t>(columns) * rows);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const auto pixel = sample(box.left + column, box.top + row);
        layer[static_cast<std::size_t>(row) * columns + column] =
            pixel[3] << 24 | pixel[2] << 16 | pixel[1] << 8 | pixel[0];
      }
    // The layer already holds premultiplied colours and is drawn at its own size, so the surface
    // has neither to scale nor to multiply it.
    m_surface->drawImage(box.left, box.top, columns, rows, layer, columns, rows,
                         PainterSurface::Pixels::Premultiplied, 0xCC);
    return;
  }

  const int depth = m_format->bitsPerPixel();
  // A 32-bit DIB of the plain layout keeps its alpha in the fourth byte.
  const bool fourBytes = depth == 32 && m_bitmap->compression == BI_RGB;
  const int rowTop = std::max(0, static_cast<int>(to.top));
  const int rowEnd = static_cast<int>(std::min<std::int64_t>(m_height, to.bottom));
  std::vector<Run>& rowRuns = runs();
  for (int row = rowTop; row < rowEnd; ++row) {
    clipRow(m_context.clip.get(), row, m_width, rowRuns);
    narrowRuns(rowRuns, to.left, to.right);
    BYTE* destination = m_bitmap->row(row);
    for (const Run& run : rowRuns)
      for (int column = run.left; column < run.right; ++column) {
        const auto pixel = sample(column, row);
        if (fourBytes) {
          BYTE* bytes = destination + static_cast<std::size_t>(column) * 4;
          // Alpha is blended by the same formula as the colours, so drawing on a transparent pixel
          // leaves the source's alpha there.
          for (std::size_t channel = 0; channel < 4; ++channel)
            bytes[channel] = static_cast<BYTE>(over(pixel[channel], pixel[3], bytes[channel]));
          continue;
        }
        // Other layouts are blended as colours and converted back, and their own alpha, if they
        // have one, is not carried along.
        const COLORREF color = m_format->colorOf(readRaw(destination, column, depth));
        const COLORREF blended = RGB(over(pixel[2], pixel[3], GetRValue(color)),
                                     over(pixel[1], pixel[3], GetGValue(color)),
                                     over(pixel[0], pixel[3], GetBValue(color)));
        writeRaw(destination, column, depth, m_format->rawOf(blended));
      }
  }
}

// Shades a triangle between its corners' colours, given as 16-bit channels, by weighting the three
// colours at each pixel centre.
void Canvas::gradientTriangle(const std::array<PointD, 3>& corners,
                              const std::array<std::array<std::uint32_t, 3>, 3>& colors) {
  // Twice the triangle's signed area. Zero means that the corners lie on one line, which leaves
  // nothing to fill and would be a divisor below.
  const double denominator = (corners[1].y - corners[2].y) * (corners[0].x - corners[2].x) +
                             (corners[2].x - corners[1].x) * (corners[0].y - corners[2].y);
  if (denominator == 0 || !std::isfinite(denominator) || !valid())
    return;
  // w0, w1 and w2 say how near the point is to each corner: at a corner its own weight is 1 and
  // the others are 0, and the three add up to 1.
  auto colorAt = [&](double px, double py) {
    double w0 = ((corners[1].y - corners[2].y) * (px - corners[2].x) +
                 (corners[2].x - corners[1].x) * (py - corners[2].y)) /
                denominator;
    double w1 = ((corners[2].y - corners[0].y) * (px - corners[2].x) +
                 (corners[0].x - corners[2].x) * (py - corners[2].y)) /
                denominator;
    // Rounding can put a pixel centre on the edge slightly outside the triangle. Clamping in this
    // order keeps the three weights from being negative and their sum at 1.
    w0 = std::clamp(w0, 0.0, 1.0);
    w1 = std::clamp(w1, 0.0, 1.0 - w0);
    const double w2 = 1.0 - w0 - w1;
    BYTE channel[3];
    for (std::size_t c = 0; c < 3; ++c) {
      const double value = w0 * colors[0][c] + w1 * colors[1][c] + w2 * colors[2][c];
      // Truncated to 8 bits; the small bias keeps an exact sum from falling just below.
      const auto wide = static_cast<std::uint32_t>(std::clamp(value + 1e-6, 0.0, 65535.0));
      // The high byte of the 16-bit channel: 0x8000 becomes 0x80.
      channel[c] = static_cast<BYTE>(wide >> 8);
    }
    return RGB(channel[0], channel[1], channel[2]);
  };
  const std::vector<PointList> triangle{{corners[0], corners[1], corners[2]}};
  if (m_surface) {
    double left = std::min({corners[0].x, corners[1].x, corners[2].x});
    double top = std::min({corners[0].y, corners[1].y, corners[2].y});
    double right = std::max({corners[0].x, corners[1].x, corners[2].x});
    double bottom = std::max({corners[0].y, corners[1].y, corners[2].y});
    // The triangle's bounds cut to the surface, with a column and a row to spare at the far edges.
    // The layer is only this large, and the scan gets the same box so that its spans stay inside
    // it.
    const RECT box{static_cast<LONG>(std::clamp(std::floor(left), 0.0, double(m_width))),
                   static_cast<LONG>(std::clamp(std::floor(top), 0.0, double(m_height))),
                   static_cast<LONG>(std::clamp(std::ceil(right) + 1, 0.0, double(m_width))),
                   static_cast<LONG>(std::clamp(std::ceil(bottom) + 1, 0.0, double(m_height)))};
    if (box.left >= box.right || box.top >= box.bottom)
      return;
    const int columns = box.right - box.left;
    const int rows = box.bottom - box.top;
    // Starts out fully transparent, so that pixels of the box outside the triangle do not show.
    std::vector<std::uint32_t> layer(static_cast<std::size_t>(columns) * rows, 0);
    scanPolygons(triangle, true, box, [&](int row, int from, int to) {
      for (int column = from; column < to; ++column) {
        const COLORREF color = colorAt(column + 0.5, row + 0.5);
        layer[static_cast<std::size_t>(row - box.top) * columns + (column - box.left)] =
            0xFF000000u | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
      }
    });
    // Alpha is either 0 or 255 here, so the colours need no multiplying and go over as straight
    // ones.
    m_surface->drawImage(box.left, box.top, columns, rows, layer, columns, rows,
                         PainterSurface::Pixels::Straight, 0xCC);
    return;
  }
  const int depth = m_format->bitsPerPixel();
  std::vector<Run>& rowRuns = runs();
  scanPolygons(triangle, true, RECT{0, 0, m_width, m_height}, [&](int row, int from, int to) {
    // The clip's runs for this row, cut to the triangle's span; pixels outside them are not shaded
    // at all.
    clipRow(m_context.clip.get(), row, m_width, rowRuns);
    narrowRuns(rowRuns, from, to);
    BYTE* pixels = m_bitmap->row(row);
    for (const Run& run : rowRuns)
      for (int column = run.left; column < run.right; ++column)
        writeRaw(pixels, column, depth, m_format->rawOf(colorAt(column + 0.5, row + 0.5)));
  });
}

} // namespace lumdex::gdi
