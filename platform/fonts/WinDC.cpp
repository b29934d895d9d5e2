/*
 * Keeps the state of device contexts and serves the calls that select, delete, describe, save and
 * restore GDI objects. A handle carries an id in a shared table; a call turns it into a shared_ptr
 * and works on the record behind it. A slot of the device state holds null and id 0 for the
 * default object, and the stock handle is reported in its place. Two marks tie the calls together:
 * the selection count, which makes DeleteObject refuse, and a bitmap's owner id, which keeps it in
 * one device context at a time. Code that fills or empties a slot must keep both in step.
 */
#include "platform/fonts/WinDC.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinGdiRecords.h"
#include "platform/fonts/internal/FontObject.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace lumdex {
namespace {

// The twenty colours of the default palette: the sixteen of VGA and four light tones.
constexpr PALETTEENTRY kDefaultPalette[] = {
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0},
    {0x00, 0x00, 0x80, 0}, {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0xC0, 0xDC, 0xC0, 0}, {0xA6, 0xCA, 0xF0, 0}, {0xFF, 0xFB, 0xF0, 0}, {0xA0, 0xA0, 0xA4, 0},
    {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0}, {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0},
    {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0}, {0xFF, 0xFF, 0xFF, 0},
};

template <class Object>
HGDIOBJ addStock(HandleKind kind, std::shared_ptr<Object> object) {
  // Set before the object gets a handle, so DeleteObject cannot find it unmarked.
  object->stock = true;
  return handleOf<HGDIOBJ>(addHandle(kind, std::move(object)));
}

// The handles made here stay valid because DeleteObject reports success for a stock object without
// removing it.
struct StockObjects {
  HGDIOBJ whiteBrush;
  HGDIOBJ greyBrushes[4]; // light grey, grey, dark grey, black
  HGDIOBJ whitePen;
  HGDIOBJ nullBrush;
  HGDIOBJ blackPen;
  HGDIOBJ nullPen;
  HGDIOBJ palette;
  HGDIOBJ bitmap;

  StockObjects() {
    auto white = std::make_shared<BrushObject>();
    white->color = 0x00FFFFFF;
    whiteBrush = addStock(HandleKind::Brush, std::move(white));
    const COLORREF greys[4] = {0x00C0C0C0, 0x00808080, 0x00404040, 0x00000000};
    for (int i = 0; i < 4; ++i) {
      auto grey = std::make_shared<BrushObject>();
      grey->color = greys[i];
      greyBrushes[i] = addStock(HandleKind::Brush, std::move(grey));
    }
    auto whiteLine = std::make_shared<PenObject>();
    whiteLine->color = 0x00FFFFFF;
    whitePen = addStock(HandleKind::Pen, std::move(whiteLine));
    auto hollow = std::make_shared<BrushObject>();
    hollow->style = BS_NULL;
    nullBrush = addStock(HandleKind::Brush, std::move(hollow));
    // Uses PenObject's default members as they are, so changing those defaults changes the stock
    // black pen.
    blackPen = addStock(HandleKind::Pen, std::make_shared<PenObject>());
    auto invisible = std::make_shared<PenObject>();
    invisible->style = PS_NULL;
    nullPen = addStock(HandleKind::Pen, std::move(invisible));
    auto entries = std::make_shared<PaletteObject>();
    entries->entries.assign(std::begin(kDefaultPalette), std::end(kDefaultPalette));
    palette = addStock(HandleKind::Palette, std::move(entries));
    auto single = std::make_shared<BitmapObject>();
    single->allocate(1, 1, 1);
    single->monochrome = true;
    // Pixel value 0 is black and 1 is white.
    single->colors = {{0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0}};
    bitmap = addStock(HandleKind::Bitmap, std::move(single));
  }
};

// The objects are made on the first call; the language makes that initialization safe against
// threads arriving together.
const StockObjects& stock() {
  static const StockObjects objects;
  return objects;
}

// An unchecked cast: the object must be of one of the kinds that gdiObjectOf lets through.
GdiObject* asGdiObject(const std::shared_ptr<HandleObject>& object) {
  return static_cast<GdiObject*>(object.get());
}

// A null slot stands for the default object, which is not counted.
void count(const std::shared_ptr<HandleObject>& object, int step) {
  if (object)
    asGdiObject(object)->selections += step;
}

// The object of a handle with its kind; null when it is no GDI object.
std::shared_ptr<HandleObject> gdiObjectOf(HGDIOBJ handle, HandleKind& kind) {
  const std::uint32_t id = handleId(handle);
  if (!handleKind(id, kind))
    return nullptr;
  switch (kind) {
  case HandleKind::Font:
  case HandleKind::Pen:
  case HandleKind::Brush:
  case HandleKind::Bitmap:
  case HandleKind::Palette:
  case HandleKind::Region:
    return findHandle(id, kind);
  default:
    return nullptr;
  }
}

HGDIOBJ handleOrStock(std::uint32_t id, HGDIOBJ stockHandle) {
  return id != 0 ? handleOf<HGDIOBJ>(id) : stockHandle;
}

// Copies a description into the caller's buffer: its size when the buffer is null, 0 when the
// buffer is too small.
int answer(const void* description, int descriptionSize, int size, void* buffer) {
  if (!buffer)
    return descriptionSize;
  if (size < descriptionSize)
    return 0;
  std::memcpy(buffer, description, static_cast<std::size_t>(descriptionSize));
  return descriptionSize;
}

// A plain pen answers with a LOGPEN, an extended one with an EXTLOGPEN that grows with its style
// entries.
int describePen(const PenObject& pen, int size, void* buffer) {
  if (!pen.extended) {
    const LOGPEN logPen{pen.style, {static_cast<LONG>(pen.width), 0}, pen.color};
    return answer(&logPen, sizeof logPen, size, buffer);
  }
  const std::size_t entries = pen.styleEntries.size();
  // The struct already has room for one style entry, and the maximum keeps the size from falling
  // below the struct when there are none. With a struct of 32 bytes and entries from byte 28,
  // three entries need 40 bytes and none need 32.
  const std::size_t needed =
      std::max(sizeof(EXTLOGPEN), offsetof(EXTLOGPEN, elpStyleEntry) + entries * sizeof(DWORD));
  std::vector<unsigned char> bytes(needed, 0);
  auto* logPen = reinterpret_cast<EXTLOGPEN*>(bytes.data());
  logPen->elpPenStyle = pen.style;
  logPen->elpWidth = pen.width;
  logPen->elpBrushStyle = pen.brushStyle;
  logPen->elpColor = pen.color;
  logPen->elpHatch = pen.hatch;
  logPen->elpNumEntries = static_cast<DWORD>(entries);
  if (entries)
    std::memcpy(bytes.data() + offsetof(EXTLOGPEN, elpStyleEntry), pen.styleEntries.data(),
                entries * sizeof(DWORD));
  return answer(bytes.data(), static_cast<int>(needed), size, buffer);
}

int describeBitmap(BitmapObject& bitmap, int size, void* buffer) {
  BITMAP plain{};
  plain.bmWidth = bitmap.width;
  plain.bmHeight = bitmap.height;
  plain.bmWidthBytes = bitmap.stride;
  plain.bmPlanes = 1;
  plain.bmBitsPixel = bitmap.bitsPerPixel;
  // Pixels are exposed for a DIB section only; for other bitmaps the pointer stays null.
  plain.bmBits = bitmap.section ? bitmap.pixels.data() : nullptr;
  // A section's caller may ask for the short form: a buffer too small for a DIBSECTION gets the
  // BITMAP part if that fits. A null buffer asks for the size and gets that of the full
  // DIBSECTION.
  if (!bitmap.section || (buffer && size < static_cast<int>(sizeof(DIBSECTION))))
    return answer(&plain, sizeof plain, size, buffer);
  DIBSECTION section{};
  section.dsBm = plain;
  section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
  section.dsBmih.biWidth = bitmap.width;
  // The record keeps the height positive and the direction apart; here a top-down bitmap of 20
  // rows reports -20.
  section.dsBmih.biHeight = bitmap.topDown ? -bitmap.height : bitmap.height;
  section.dsBmih.biPlanes = 1;
  section.dsBmih.biBitCount = bitmap.bitsPerPixel;
  section.dsBmih.biCompression = bitmap.compression;
  section.dsBmih.biSizeImage = static_cast<DWORD>(bitmap.pixels.size());
  section.dsBmih.biClrUsed = static_cast<DWORD>(bitmap.colors.size());
  for (std::size_t i = 0; i < 3; ++i)
    section.dsBitfields[i] = bitmap.masks[i];
  return answer(&section, sizeof section, size, buffer);
}

} // namespace

std::shared_ptr<DeviceContext> deviceContextOf(HDC hdc) {
  // The last device context a thread found, while no device context was deleted: the drawing
  // calls of a picture name the same one again and again.
  struct Found {
    std::uint32_t id = 0;
    std::uint64_t removals = 0;
    // Weak, so that an idle thread's cache does not keep a deleted device context and its objects
    // alive.
    std::weak_ptr<DeviceContext> context;
  };
  thread_local Found last;
  const std::uint32_t id = handleId(hdc);
  if (id == 0)
    return nullptr;
  // Read before the look-up: a removal after it makes the next call look again.
  const std::uint64_t removals = handleRemovals(HandleKind::DeviceContext);
  if (id == last.id && removals == last.removals)
    if (std::shared_ptr<DeviceContext> context = last.context.lock())
      return context;
  std::shared_ptr<DeviceContext> context =
      findHandleAs<DeviceContext>(hdc, HandleKind::DeviceContext);
  // A failed look-up is not remembered, so the previous entry stays usable.
  if (context)
    last = {id, removals, context};
  return context;
}

DeviceContext::DeviceContext() = default;
DeviceContext::~DeviceContext() = default;

// A region without rows is empty as well, since all_of holds for an empty range.
bool ClipRegion::empty() const {
  return std::all_of(rows.begin(), rows.end(), [](const auto& runs) { return runs.empty(); });
}

// Relies on the runs of a row being sorted from left to right. With top 5 and three rows holding
// 2-4, nothing and 1-3, the box is left 1, top 5, right 4, bottom 8; the bottom is exclusive.
RECT ClipRegion::bounds() const {
  RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].empty())
      continue;
    const int y = top + static_cast<int>(i);
    box.top = std::min<LONG>(box.top, y);
    box.bottom = std::max<LONG>(box.bottom, y + 1);
    box.left = std::min<LONG>(box.left, rows[i].front().left);
    box.right = std::max<LONG>(box.right, rows[i].back().right);
  }
  // Without a run the left edge is still INT_MAX and the right INT_MIN, which gives the empty box.
  return box.left > box.right ? RECT{0, 0, 0, 0} : box;
}

HGDIOBJ defaultBitmap() {
  return stock().bitmap;
}

// Rounds a row up to whole 32-bit words: 10 pixels of 24 bits are 240 bits, thus 8 words or 32
// bytes. The product is 64 bits wide so that a large width cannot overflow before the range test;
// 0 reports a negative width or a stride beyond INT_MAX.
LONG dibStride(LONG width, int bitsPerPixel) {
  const std::int64_t bits = static_cast<std::int64_t>(width) * bitsPerPixel;
  const std::int64_t stride = (bits + 31) / 32 * 4;
  return width < 0 || stride > INT_MAX ? 0 : static_cast<LONG>(stride);
}

// Stamps start at 1, so 0 is free to mean none. Relaxed order is enough because the stamps need to
// be distinct and order no other memory.
std::uint64_t newFormatStamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The height must not be negative, since the cast to size_t would turn it into a huge row count; a
// top-down bitmap is marked by topDown instead. A new stamp is drawn even when the size and depth
// stay the same.
void BitmapObject::allocate(LONG newWidth, LONG newHeight, WORD depth) {
  width = newWidth;
  height = newHeight;
  bitsPerPixel = depth;
  formatStamp = newFormatStamp();
  stride = dibStride(newWidth, depth);
  // Fresh zeroed memory, so the new pixels are never cleared a second time.
  decltype(pixels) fresh;
  fresh.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(newHeight));
  // The old pixels move into fresh and are freed on return, so pointers into them end here.
  pixels.swap(fresh);
}

namespace {

// Blocks of this size and more are mapped pages, which the system hands out zeroed. Under
// AddressSanitizer calloc serves every size, so that its checks cover the pixels.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kMappedPixels = ~std::size_t{0};
#else
// 256 KiB.
constexpr std::size_t kMappedPixels = std::size_t{1} << 18;
#endif

} // namespace

// Throws instead of returning null. The block must go back through freeZeroedPixels, because it
// may come from mmap or from calloc.
void* allocateZeroedPixels(std::size_t bytes) {
  if (bytes >= kMappedPixels) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
      throw std::bad_alloc();
    return block;
  }
  // calloc may answer a request for zero bytes with null, which would look like a failure, so at
  // least one byte is asked for.
  void* block = std::calloc(bytes ? bytes : 1, 1);
  if (!block)
    throw std::bad_alloc();
  return block;
}

// The size must be the one given at allocation, since it decides how the block is freed: with the
// threshold at 262144, that size is unmapped and 262143 goes to free.
void freeZeroedPixels(void* block, std::size_t bytes) noexcept {
  if (!block)
    return;
  if (bytes >= kMappedPixels)
    munmap(block, bytes);
  else
    std::free(block);
}

// Counts the objects of a state that becomes current again; the counterpart of releaseSelections.
// Saved states are not counted, so a bitmap may have gone to another device context since the
// save.
void holdSelections(DeviceState& state, std::uint32_t contextId) {
  count(state.font, 1);
  count(state.pen, 1);
  count(state.brush, 1);
  count(state.palette, 1);
  if (state.bitmap) {
    auto* bitmap = static_cast<BitmapObject*>(state.bitmap.get());
    std::uint32_t free = 0;
    // When the exchange fails, free holds the present owner. That is no conflict if it is this
    // device context.
    if (!bitmap->owner.compare_exchange_strong(free, contextId) && free != contextId) {
      // Another device context selected it meanwhile: this state falls back to the default.
      state.bitmap.reset();
      state.bitmapId = 0;
    } else {
      ++bitmap->selections;
    }
  }
}

// Drops the counts but leaves the slots filled, so the caller must then replace or discard the
// state, or a second release would count down twice.
void releaseSelections(DeviceState& state, std::uint32_t contextId) {
  count(state.font, -1);
  count(state.pen, -1);
  count(state.brush, -1);
  count(state.palette, -1);
  if (state.bitmap) {
    auto* bitmap = static_cast<BitmapObject*>(state.bitmap.get());
    --bitmap->selections;
    std::uint32_t owner = contextId;
    // Clears the owner only while it is still this device context.
    bitmap->owner.compare_exchange_strong(owner, 0);
  }
}

} // namespace lumdex

namespace {

using lumdex::BitmapObject;
using lumdex::DeviceContext;
using lumdex::GdiObject;
using lumdex::HandleKind;
using lumdex::HandleObject;
using lumdex::fonts::FontObject;

} // namespace

// The given device context is only checked; none of its state goes into the new one, which starts
// with the defaults.
HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !lumdex::deviceContextOf(hdc))
    return nullptr;
  lumdex::stock();
  const std::uint32_t id =
      lumdex::addHandle(HandleKind::DeviceContext, std::make_shared<DeviceContext>());
  return id != 0 ? lumdex::handleOf<HDC>(id) : nullptr;
}

BOOL DeleteDC(HDC hdc) {
  const std::uint32_t id = lumdex::handleId(hdc);
  // Taken out of the table first, so later look-ups fail, while the local reference keeps the
  // record alive for the release. Saved states need no release because SaveDC does not count them.
  const auto removed = std::static_pointer_cast<DeviceContext>(
      lumdex::removeHandle(id, {HandleKind::DeviceContext}));
  if (!removed)
    return FALSE;
  lumdex::releaseSelections(*removed, id);
  return TRUE;
}

// The switch picks the slot and the default handle for the object's kind, and the swap below is
// common to the four kinds. Failures return before a slot or a count has changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  HandleKind kind;
  std::shared_ptr<HandleObject> selected = lumdex::gdiObjectOf(object, kind);
  if (!context || !selected)
    return nullptr;
  const std::uint32_t id = lumdex::handleId(object);
  auto* gdiObject = lumdex::asGdiObject(selected);
  const bool isStock = gdiObject->stock;
  std::uint32_t* slotId = nullptr;
  std::shared_ptr<HandleObject>* slot = nullptr;
  HGDIOBJ stockHandle = nullptr;
  switch (kind) {
  case HandleKind::Font: {
    stockHandle = lumdex::fonts::stockFont();
    if (!stockHandle)
      return nullptr;
    slotId = &context->fontId;
    slot = &context->font;
    break;
  }
  case HandleKind::Pen:
    stockHandle = lumdex::stock().blackPen;
    slotId = &context->penId;
    slot = &context->pen;
    break;
  case HandleKind::Brush:
    stockHandle = lumdex::stock().whiteBrush;
    slotId = &context->brushId;
    slot = &context->brush;
    break;
  case HandleKind::Bitmap: {
    if (context->target)
      return nullptr;
    stockHandle = lumdex::stock().bitmap;
    auto* bitmap = static_cast<BitmapObject*>(gdiObject);
    if (!isStock) {
      std::uint32_t free = 0;
      // Claims the bitmap in one atomic step, so two device contexts cannot both take it. After a
      // failed exchange free holds the owner, and this device context may select its own bitmap
      // again. The stock bitmap skips this and can be the default of many at once.
      if (!bitmap->owner.compare_exchange_strong(free, lumdex::handleId(hdc)) &&
          free != lumdex::handleId(hdc))
        return nullptr;
    }
    slotId = &context->bitmapId;
    slot = &context->bitmap;
    break;
  }
  // Palettes and regions end here: they are GDI objects but cannot be selected by this call.
  default:
    return nullptr;
  }
  const HGDIOBJ previous = lumdex::handleOrStock(*slotId, stockHandle);
  // Selecting the current object again must not raise its count, or one later deselection would
  // leave it undeletable.
  if (*slot == selected)
    return previous;
  if (*slot) {
    auto* replaced = lumdex::asGdiObject(*slot);
    --replaced->selections;
    if (kind == HandleKind::Bitmap) {
      // Gives the old bitmap up, so that another device context can select it or DeleteObject can
      // remove it.
      std::uint32_t owner = lumdex::handleId(hdc);
      static_cast<BitmapObject*>(replaced)->owner.compare_exchange_strong(owner, 0);
    }
  }
  if (object == stockHandle) {
    // The default object is kept as null.
    slot->reset();
    *slotId = 0;
  } else {
    // Stock objects other than the default, such as the null pen, are stored and counted like
    // ordinary ones.
    ++gdiObject->selections;
    *slot = std::move(selected);
    *slotId = id;
  }
  return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
  HandleKind kind;
  const std::shared_ptr<HandleObject> found = lumdex::gdiObjectOf(object, kind);
  if (!found)
    return FALSE;
  auto* gdiObject = lumdex::asGdiObject(found);
  if (gdiObject->stock)
    return TRUE;
  if (gdiObject->selections > 0)
    return FALSE;
  // SelectObject claims a bitmap before it raises the count, so the owner test also covers a
  // selection that is under way.
  if (kind == HandleKind::Bitmap && static_cast<BitmapObject*>(gdiObject)->owner != 0)
    return FALSE;
  // Removes the handle; the object itself lives on while a saved state holds a reference.
  return lumdex::removeHandle(lumdex::handleId(object), {kind}) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ object, int size, void* buffer) {
  HandleKind kind;
  const std::shared_ptr<HandleObject> found = lumdex::gdiObjectOf(object, kind);
  // A negative size fails even with a null buffer, which otherwise just asks for the size needed.
  if (!found || size < 0)
    return 0;
  switch (kind) {
  case HandleKind::Font: {
    const LOGFONTW& logFont = static_cast<FontObject*>(found.get())->logFont;
    return lumdex::answer(&logFont, sizeof logFont, size, buffer);
  }
  case HandleKind::Pen:
    return lumdex::describePen(*static_cast<lumdex::PenObject*>(found.get()), size, buffer);
  case HandleKind::Brush: {
    const auto& brush = *static_cast<lumdex::BrushObject*>(found.get());
    const LOGBRUSH logBrush{brush.style, brush.color, brush.hatch};
    return lumdex::answer(&logBrush, sizeof logBrush, size, buffer);
  }
  case HandleKind::Bitmap:
    return lumdex::describeBitmap(*static_cast<BitmapObject*>(found.get()), size, buffer);
  case HandleKind::Palette: {
    const auto& palette = *static_cast<lumdex::PaletteObject*>(found.get());
    // A palette answers with its number of entries as a WORD, not with the colours, and the number
    // is capped at 65535.
    const WORD entries = static_cast<WORD>(std::min<std::size_t>(palette.entries.size(), 0xFFFF));
    return lumdex::answer(&entries, sizeof entries, size, buffer);
  }
  default:
    return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return nullptr;
  switch (type) {
  case OBJ_PEN:
    return lumdex::handleOrStock(context->penId, lumdex::stock().blackPen);
  case OBJ_BRUSH:
    return lumdex::handleOrStock(context->brushId, lumdex::stock().whiteBrush);
  case OBJ_PAL:
    return lumdex::handleOrStock(context->paletteId, lumdex::stock().palette);
  case OBJ_FONT:
    return lumdex::handleOrStock(context->fontId, lumdex::fonts::stockFont());
  case OBJ_BITMAP:
    // A device context with a target has no bitmap to report, just as SelectObject refuses one for
    // it.
    return context->target ? nullptr
                           : lumdex::handleOrStock(context->bitmapId, lumdex::stock().bitmap);
  default:
    return nullptr;
  }
}

HGDIOBJ GetStockObject(int index) {
  const lumdex::StockObjects& objects = lumdex::stock();
  switch (index) {
  case WHITE_BRUSH:
    return objects.whiteBrush;
  case LTGRAY_BRUSH:
  case GRAY_BRUSH:
  case DKGRAY_BRUSH:
  case BLACK_BRUSH:
    // Needs the four brush constants to be consecutive and in the order of greyBrushes:
    // DKGRAY_BRUSH is two past LTGRAY_BRUSH and gives 0x00404040.
    return objects.greyBrushes[index - LTGRAY_BRUSH];
  case WHITE_PEN:
    return objects.whitePen;
  case SYSTEM_FONT:
    return lumdex::fonts::stockFont();
  case DEFAULT_GUI_FONT:
    return lumdex::fonts::guiFont();
  case NULL_BRUSH:
    return objects.nullBrush;
  case BLACK_PEN:
    return objects.blackPen;
  case NULL_PEN:
    return objects.nullPen;
  case DEFAULT_PALETTE:
    return objects.palette;
  default:
    return nullptr;
  }
}

int SaveDC(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return 0;
  // The cast copies the DeviceState part alone, so the stack of saved states is not copied into
  // itself. The references keep the objects alive, but the selection counts stay as they are.
  context->saved.push_back(static_cast<const lumdex::DeviceState&>(*context));
  return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC hdc, int level) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return FALSE;
  const int depth = static_cast<int>(context->saved.size());
  // With three saved states, -1 means level 3 and -3 level 1, while -4 gives 0 and is refused.
  const int target = level < 0 ? depth + 1 + level : level;
  if (level == 0 || target < 1 || target > depth)
    return FALSE;
  const std::uint32_t id = lumdex::handleId(hdc);
  // Moved out before the resize below destroys this entry together with the deeper ones.
  lumdex::DeviceState restored = std::move(context->saved[static_cast<std::size_t>(target - 1)]);
  context->saved.resize(static_cast<std::size_t>(target - 1));
  // Must run before the assignment, because it needs the outgoing objects. A bitmap in both states
  // loses its owner here and is claimed again by holdSelections; the other way round it would end
  // up without an owner.
  lumdex::releaseSelections(*context, id);
  static_cast<lumdex::DeviceState&>(*context) = std::move(restored);
  lumdex::holdSelections(*context, id);
  return TRUE;
}

int SetMapMode(HDC hdc, int mode) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  // Valid modes run from 1 to 8, which leaves 0 free to report failure.
  if (!context || mode < MM_TEXT || mode > MM_ANISOTROPIC)
    return 0;
  const int previous = context->mapMode;
  context->mapMode = mode;
  return previous;
}

int GetMapMode(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? context->mapMode : 0;
}

// The flags are stored unchecked. Failure is GDI_ERROR because 0 is a valid alignment, left and
// top.
UINT SetTextAlign(HDC hdc, UINT align) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return GDI_ERROR;
  const UINT previous = context->textAlign;
  context->textAlign = align;
  return previous;
}

UINT GetTextAlign(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? context->textAlign : GDI_ERROR;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  if (!context)
    return static_cast<int>(0x80000000u);
  const int previous = context->characterExtra;
  context->characterExtra = extra;
  return previous;
}

int GetTextCharacterExtra(HDC hdc) {
  const std::shared_ptr<DeviceContext> context = lumdex::deviceContextOf(hdc);
  return context ? context->characterExtra : static_cast<int>(0x80000000u);
}
