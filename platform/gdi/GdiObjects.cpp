// Pens, brushes, palettes and regions.

#include "platform/gdi/WinGdi.h"

#include "platform/fonts/WinGdiRecords.h"
#include "platform/gdi/WinPaintTarget.h"
#include "platform/gdi/internal/Canvas.h"
#include "platform/win32/file/WinFile.h"

#include <algorithm>
#include <mutex>

namespace {

using lumdex::HandleKind;

// Common last step of the Create functions: registers the object and turns the id into a typed
// handle. Id 0 means registration failed; it becomes a null handle with the last error set.
template <class Handle, class Object>
Handle add(HandleKind kind, std::shared_ptr<Object> object) {
  const std::uint32_t id = lumdex::addHandle(kind, std::move(object));
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return lumdex::handleOf<Handle>(id);
}

// Expects a value already masked with PS_STYLE_MASK. PS_ALTERNATE is the highest style number, so
// one comparison covers the whole range.
bool knownStyle(DWORD kind) {
  return kind <= PS_ALTERNATE;
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
  auto pen = std::make_shared<lumdex::PenObject>();
  const auto bits = static_cast<DWORD>(style);
  DWORD kind = bits & PS_STYLE_MASK;
  // CreatePen knows the styles up to PS_INSIDEFRAME; others draw solid.
  if (kind > PS_INSIDEFRAME)
    kind = PS_SOLID;
  // Only the style, end cap and join bits survive. The type bits are dropped, so a pen made here
  // never carries PS_GEOMETRIC.
  pen->style = kind | (bits & (PS_ENDCAP_MASK | PS_JOIN_MASK));
  // A negative width becomes 0 before the unsigned conversion; -1 would otherwise turn into
  // 4294967295.
  pen->width = static_cast<DWORD>(std::max(width, 0));
  // A COLORREF holds its three channels in the low 24 bits; the top byte is cleared so that stored
  // colours compare and blend as plain RGB.
  pen->color = color & 0x00FFFFFF;
  return add<HPEN>(HandleKind::Pen, std::move(pen));
}

HPEN CreatePenIndirect(const LOGPEN* logPen) {
  if (!logPen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Only the x member of lopnWidth carries the pen width; y is ignored.
  return CreatePen(static_cast<int>(logPen->lopnStyle), logPen->lopnWidth.x, logPen->lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styleEntries) {
  // The style argument packs several fields. The low bits select the line pattern and the type
  // bits select cosmetic or geometric, so each is masked out before it is tested.
  const DWORD kind = style & PS_STYLE_MASK;
  const bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
  const bool userStyle = kind == PS_USERSTYLE;
  // A cosmetic pen is one pixel wide and solid-coloured; style entries only with PS_USERSTYLE.
  if (!brush || !knownStyle(kind) || (style & PS_TYPE_MASK) > PS_GEOMETRIC ||
      (!geometric && width != 1) ||
      (userStyle && (styleCount == 0 || styleCount > 16 || !styleEntries)) ||
      (!userStyle && styleCount != 0) ||
      (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL && brush->lbStyle != BS_HATCHED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto pen = std::make_shared<lumdex::PenObject>();
  pen->style = style;
  pen->width = width;
  pen->color = brush->lbColor & 0x00FFFFFF;
  pen->brushStyle = brush->lbStyle;
  pen->hatch = brush->lbHatch;
  pen->extended = true;
  // A null brush makes the pen invisible: the line pattern is replaced by PS_NULL while the type,
  // cap and join bits stay as given.
  if (brush->lbStyle == BS_NULL)
    pen->style = (style & ~PS_STYLE_MASK) | PS_NULL;
  // The entries are copied, so the caller's array need not outlive this call. The check above has
  // limited the count to 1 through 16.
  if (userStyle)
    pen->styleEntries.assign(styleEntries, styleEntries + styleCount);
  return add<HPEN>(HandleKind::Pen, std::move(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  // A solid brush has no use for the hatch field, so it is 0. Masking the colour and registering
  // the object are left to CreateBrushIndirect.
  const LOGBRUSH brush{BS_SOLID, color, 0};
  return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* logBrush) {
  if (!logBrush) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto brush = std::make_shared<lumdex::BrushObject>();
  brush->style = logBrush->lbStyle;
  brush->color = logBrush->lbColor & 0x00FFFFFF;
  brush->hatch = logBrush->lbHatch;
  // The object is registered only after this switch, so a rejected style or hatch just releases
  // the half-filled brush and leaves no handle behind.
  switch (logBrush->lbStyle) {
  case BS_SOLID:
  case BS_NULL:
    break;
  case BS_HATCHED:
    if (logBrush->lbHatch > static_cast<std::uintptr_t>(HS_DIAGCROSS)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    break;
  // For this style lbHatch carries a bitmap handle instead of a hatch number. Only one-bit bitmaps
  // with a positive size are taken, which also keeps the remainders below from dividing by zero.
  case BS_PATTERN: {
    // The brush keeps its own copy: the bitmap may be deleted while the brush lives on.
    const auto bitmap = lumdex::findHandleAs<lumdex::BitmapObject>(
        reinterpret_cast<HBITMAP>(logBrush->lbHatch), HandleKind::Bitmap);
    if (!bitmap || bitmap->bitsPerPixel != 1 || bitmap->width < 1 || bitmap->height < 1) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    const lumdex::gdi::PixelFormat format(*bitmap);
    // The pattern is always 8 by 8. The remainders repeat a smaller bitmap and use only the first
    // eight rows and columns of a larger one: with a width of 3, columns 0 to 7 read 0, 1, 2, 0,
    // 1, 2, 0, 1.
    for (int y = 0; y < 8; ++y) {
      BYTE row = 0;
      for (int x = 0; x < 8; ++x) {
        const std::uint32_t raw =
            lumdex::gdi::readRaw(bitmap->row(y % bitmap->height), x % bitmap->width, 1);
        // A monochrome DDB's 1 bits are the background; a DIB's take their table's white.
        const bool set = bitmap->monochrome ? raw != 0 : format.colorOf(raw) != 0;
        // The leftmost pixel goes into the highest bit: x = 0 sets 0x80 and x = 7 sets 0x01.
        row = static_cast<BYTE>(row | (set ? 0x80 >> x : 0));
      }
      brush->pattern[static_cast<std::size_t>(y)] = row;
    }
    break;
  }
  default:
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return add<HBRUSH>(HandleKind::Brush, std::move(brush));
}

namespace {

// Size of the colour table and the brush table, and the bound for every index check below; valid
// indices run from 0 to 30.
constexpr int kSystemColors = 31;

// Windows' default system colours.
constexpr COLORREF kDefaultSystemColors[kSystemColors] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(181, 181, 181), RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(51, 153, 255),  RGB(240, 240, 240)};

// Pairs each system colour with one brush of the same colour. The mutex guards the colours, which
// can change; the brush handles are filled in by the constructor and not reassigned afterwards.
struct SystemColors {
  std::mutex mutex;
  COLORREF colors[kSystemColors];
  HBRUSH brushes[kSystemColors];

  SystemColors() {
    for (int i = 0; i < kSystemColors; ++i) {
      colors[i] = kDefaultSystemColors[i];
      auto brush = std::make_shared<lumdex::BrushObject>();
      brush->color = colors[i];
      // Marks the brush as a stock object, since it belongs to this table and not to whoever asks
      // for its handle.
      brush->stock = true;
      brushes[i] = lumdex::handleOf<HBRUSH>(lumdex::addHandle(HandleKind::Brush, std::move(brush)));
    }
  }
};

// Built on first use, and only once even when threads race for it. The table is never deleted, so
// it stays usable while other static objects are being destroyed.
SystemColors& systemColors() {
  static auto* const colors = new SystemColors;
  return *colors;
}

} // namespace

// An index outside the table yields 0, which is also the value of black, so the result alone does
// not reveal a bad index.
COLORREF GetSysColor(int index) {
  if (index < 0 || index >= kSystemColors)
    return 0;
  SystemColors& table = systemColors();
  std::lock_guard lock(table.mutex);
  return table.colors[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSystemColors)
    return nullptr;
  // No lock is needed, because the handle array does not change after construction. Repeated calls
  // return the same shared handle and create nothing.
  return systemColors().brushes[index];
}

// Changes the table entry and the existing brush object in place. Handles already given out by
// GetSysColorBrush stay valid and refer to the new colour.
void lumdex::gdi::setSystemColor(int index, COLORREF color) {
  if (index < 0 || index >= kSystemColors)
    return;
  SystemColors& table = systemColors();
  std::lock_guard lock(table.mutex);
  table.colors[index] = color;
  if (const auto brush =
          lumdex::findHandleAs<lumdex::BrushObject>(table.brushes[index], HandleKind::Brush))
    brush->color = color;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (!palette || palette->palNumEntries == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = std::make_shared<lumdex::PaletteObject>();
  // The entries run past the declared one-element array.
  const PALETTEENTRY* entries = palette->palPalEntry;
  // Copies palNumEntries entries, so the caller must supply at least that many behind the header.
  // The palette keeps no pointer into the caller's memory.
  object->entries.assign(entries, entries + palette->palNumEntries);
  return add<HPALETTE>(HandleKind::Palette, std::move(object));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
  const auto object = lumdex::findHandleAs<lumdex::PaletteObject>(palette, HandleKind::Palette);
  if (!object)
    return 0;
  const auto size = static_cast<UINT>(object->entries.size());
  // Without a buffer the call is a size query: it returns the total number of entries and ignores
  // start and count.
  if (!entries)
    return size;
  // This test must come before the subtraction, which is unsigned and would wrap when start
  // exceeds size. With 16 entries, start 10 and count 20, six entries are copied.
  if (start >= size)
    return 0;
  const UINT copied = std::min(count, size - start);
  std::copy_n(object->entries.begin() + start, copied, entries);
  return copied;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<lumdex::RegionObject>();
  // Corners may come in any order: (10, 20, 0, 5) is stored as left 0, top 5, right 10, bottom 20.
  region->box = {std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
  // A box with no width or no height is stored as all zeros. CombineRgn and GetRgnBox rely on this
  // form, since they detect an empty region by comparing left with right only.
  if (region->box.left == region->box.right || region->box.top == region->box.bottom)
    region->box = {0, 0, 0, 0};
  return add<HRGN>(HandleKind::Region, std::move(region));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

// A region is a single box, so only copying and intersecting are offered, as both always give a
// box again. The destination must already exist; with RGN_COPY the second region is not needed.
int CombineRgn(HRGN destination, HRGN first, HRGN second, int mode) {
  using lumdex::RegionObject;
  const auto target = lumdex::findHandleAs<RegionObject>(destination, HandleKind::Region);
  const auto a = lumdex::findHandleAs<RegionObject>(first, HandleKind::Region);
  const auto b = lumdex::findHandleAs<RegionObject>(second, HandleKind::Region);
  if (!target || !a || (mode != RGN_COPY && mode != RGN_AND) || (mode == RGN_AND && !b))
    return ERROR;
  // Works on a copy and stores it at the end, so the destination may be the same region as either
  // source.
  RECT box = a->box;
  if (mode == RGN_AND) {
    box = {std::max(a->box.left, b->box.left), std::max(a->box.top, b->box.top),
           std::min(a->box.right, b->box.right), std::min(a->box.bottom, b->box.bottom)};
    // Boxes that only touch share no pixels, because right and bottom are exclusive: 0 to 10 and
    // 10 to 20 give left 10 and right 10, which is stored as empty.
    if (box.left >= box.right || box.top >= box.bottom)
      box = {0, 0, 0, 0};
  }
  target->box = box;
  return box.left == box.right ? NULLREGION : SIMPLEREGION;
}

int GetRgnBox(HRGN region, RECT* box) {
  const auto object = lumdex::findHandleAs<lumdex::RegionObject>(region, HandleKind::Region);
  if (!object || !box)
    return ERROR;
  *box = object->box;
  return object->box.left == object->box.right ? NULLREGION : SIMPLEREGION;
}

// Takes ownership of the target and passes it to the new device context. A null target or a failed
// registration gives a null handle, and this function sets no last error itself.
HDC lumdex::gdi::createDC(std::unique_ptr<PaintTarget> target) {
  if (!target)
    return nullptr;
  auto context = std::make_shared<DeviceContext>();
  context->target = std::move(target);
  const std::uint32_t id = addHandle(HandleKind::DeviceContext, std::move(context));
  return id != 0 ? handleOf<HDC>(id) : nullptr;
}
