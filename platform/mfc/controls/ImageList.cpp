// Image lists: images of one size kept as 32-bit pixels reduced to the list's depth, drawn through
// GDI with their transparency.

#include "platform/mfc/controls/AfxCmn.h"

#include "platform/mfc/internal/AfxInternal.h"
#include "platform/user/WinCursor.h"
#include "platform/user/widgets/WinImages.h"
#include "platform/win32/WinHandleTable.h"

#include <QImage>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Pixels = std::vector<std::uint32_t>; // 0xAARRGGBB, not premultiplied

// The state behind one image list handle. Each entry of images holds width * height pixels, row
// after row from the top. The mutex guards flags, background and images; width and height are set
// before the handle is handed out and not changed afterwards, so they may be read without it.
struct ImageListObject : lumdex::HandleObject {
  std::mutex mutex;
  int width = 0;
  int height = 0;
  UINT flags = 0;
  COLORREF background = CLR_NONE;
  std::vector<Pixels> images;
};

// The shared pointer keeps the object alive while a call works on it, even if another thread
// destroys the handle meanwhile. Callers must test for null.
std::shared_ptr<ImageListObject> listOf(HIMAGELIST list) {
  return lumdex::findHandleAs<ImageListObject>(list, lumdex::HandleKind::ImageList);
}

// Drops the lowest bit, ILC_MASK, so that ILC_COLOR32 | ILC_MASK compares equal to ILC_COLOR32.
UINT depthOf(UINT flags) {
  return flags & 0xFE;
}

// The pixel as the list's depth keeps it.
std::uint32_t reduced(std::uint32_t pixel, UINT flags) {
  const UINT depth = depthOf(flags);
  if (depth == ILC_COLOR32)
    return pixel;
  std::uint32_t alpha = pixel & 0xFF000000u;
  if (depth == ILC_COLOR16) {
    // Five bits a channel, widened again as a 16-bit bitmap is read.
    std::uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
      // The top three of the five bits are repeated at the bottom so that full intensity stays
      // full: 0xFF gives 31 and then 255, not 248. A channel of 200 gives 25, then 200 | 6 = 206.
      const std::uint32_t five = (pixel >> (shift + 3)) & 0x1F;
      result |= ((five << 3) | (five >> 2)) << shift;
    }
    return alpha | result;
  }
  return alpha | (pixel & 0x00FFFFFF);
}

// The bitmap's pixels, top row first; false for a bitmap GDI does not know.
bool bitmapPixels(HBITMAP bitmap, int& width, int& height, Pixels& pixels, bool& hasAlpha) {
  BITMAP description{};
  if (!bitmap || !GetObjectW(bitmap, sizeof description, &description) ||
      description.bmWidth <= 0 || description.bmHeight <= 0)
    return false;
  width = description.bmWidth;
  height = std::abs(description.bmHeight);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height asks GDI for rows from the top down, which is the order every index
  // calculation here relies on.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  HDC hdc = CreateCompatibleDC(nullptr);
  const int lines =
      GetDIBits(hdc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
  DeleteDC(hdc);
  if (lines <= 0)
    return false;
  // A 32-bit bitmap whose top bytes are all zero counts as having no alpha; taken literally, it
  // would be wholly invisible. The flag makes cutStrip treat such pixels as opaque.
  hasAlpha = description.bmBitsPixel == 32 &&
             std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24; });
  return true;
}

// Cuts a strip into images of the list's size: as many as the width holds, at least one.
std::vector<Pixels> cutStrip(const ImageListObject& list, const Pixels& source, int width,
                             int height, bool hasAlpha, const Pixels* mask, COLORREF maskColour) {
  std::vector<Pixels> result;
  // With images 16 wide, a strip of 70 gives 4 images and its last 6 columns are dropped. A strip
  // of 10 gives one image whose remaining 6 columns stay transparent.
  const int count = std::max(1, width / list.width);
  // The mask colour counts only for a list with ILC_MASK, which is why ImageList_AddMasked sets
  // that flag before cutting.
  const bool colourMask = maskColour != CLR_NONE && (list.flags & ILC_MASK);
  // A COLORREF has red in its low byte while the pixels have blue there, so the channels are
  // swapped: RGB(255, 0, 0), stored as 0x0000FF, becomes 0xFF0000.
  const std::uint32_t maskRgb =
      (GetRValue(maskColour) << 16) | (GetGValue(maskColour) << 8) | GetBValue(maskColour);
  for (int n = 0; n < count; ++n) {
    // Starts fully transparent, so whatever the source does not cover stays invisible. Source rows
    // below the list's height are cut off.
    Pixels image(static_cast<std::size_t>(list.width) * static_cast<std::size_t>(list.height), 0);
    for (int y = 0; y < list.height && y < height; ++y) {
      for (int x = 0; x < list.width && n * list.width + x < width; ++x) {
        const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(n * list.width + x);
        std::uint32_t pixel = source[from];
        // Must come before the mask tests: made opaque after them, a masked pixel would turn solid
        // black instead of staying clear. Lists of other depths than 32 ignore the source's alpha.
        if (!hasAlpha || depthOf(list.flags) != ILC_COLOR32)
          pixel |= 0xFF000000u;
        // Compares the source pixel before its depth is reduced, so only an exact colour match
        // becomes transparent.
        if (colourMask && (source[from] & 0x00FFFFFF) == maskRgb)
          pixel = 0;
        // A mask pixel of any colour but black makes the image pixel transparent; black keeps it.
        if (mask && (list.flags & ILC_MASK) && from < mask->size() && ((*mask)[from] & 0x00FFFFFF))
          pixel = 0;
        image[static_cast<std::size_t>(y) * static_cast<std::size_t>(list.width) +
              static_cast<std::size_t>(x)] = reduced(pixel, list.flags);
      }
    }
    result.push_back(std::move(image));
  }
  return result;
}

// Reads the list's flags, so callers hold its mutex. An empty result means the image bitmap could
// not be read, since cutStrip returns at least one image. A mask that cannot be read or differs in
// size is ignored, and the image is still added.
std::vector<Pixels> imagesOfBitmap(const ImageListObject& list, HBITMAP image, HBITMAP mask,
                                   COLORREF maskColour) {
  int width = 0;
  int height = 0;
  Pixels pixels;
  bool hasAlpha = false;
  if (!bitmapPixels(image, width, height, pixels, hasAlpha))
    return {};
  Pixels maskPixels;
  int maskWidth = 0;
  int maskHeight = 0;
  bool maskAlpha = false;
  const bool withMask = mask && bitmapPixels(mask, maskWidth, maskHeight, maskPixels, maskAlpha) &&
                        maskWidth == width && maskHeight == height;
  return cutStrip(list, pixels, width, height, hasAlpha, withMask ? &maskPixels : nullptr,
                  maskColour);
}

Pixels imageOfIcon(const ImageListObject& list, HICON icon) {
  QImage picture = lumdex::widgets::iconImage(icon);
  if (picture.isNull())
    return {};
  // The icon is stretched to the list's size without keeping its proportions. The conversion comes
  // last because smooth scaling can return another format, and the loop below reads plain
  // 0xAARRGGBB pixels.
  picture = picture.scaled(list.width, list.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
  Pixels image(static_cast<std::size_t>(list.width) * static_cast<std::size_t>(list.height));
  for (int y = 0; y < list.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
    for (int x = 0; x < list.width; ++x)
      image[static_cast<std::size_t>(y * list.width + x)] = reduced(row[x], list.flags);
  }
  return image;
}

// Temporary objects of handles without one, dropped at the idle pass.
thread_local std::map<HIMAGELIST, std::unique_ptr<CImageList>> tlsTemporaryLists;
// Guards permanentLists, which all threads share. The temporary map is per thread and needs no
// lock.
std::mutex permanentMutex;
// The map is allocated once and not freed, so a CImageList with static lifetime can still
// unregister itself while the program exits.
std::map<HIMAGELIST, CImageList*>& permanentLists() {
  static auto* const map = new std::map<HIMAGELIST, CImageList*>;
  return *map;
}

} // namespace

// Accepts sides from 1 to 4096. The last parameter, the growth step, is ignored because the vector
// grows by itself.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int) {
  if (width < 1 || height < 1 || width > 4096 || height > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto list = std::make_shared<ImageListObject>();
  list->width = width;
  list->height = height;
  list->flags = flags;
  // Only reserves room: the list still starts with no images. A negative value counts as 0.
  list->images.reserve(static_cast<std::size_t>(std::clamp(initial, 0, 4096)));
  return lumdex::handleOf<HIMAGELIST>(lumdex::addHandle(lumdex::HandleKind::ImageList, list));
}

BOOL ImageList_Destroy(HIMAGELIST list) {
  return lumdex::removeHandle(lumdex::handleId(list), {lumdex::HandleKind::ImageList}) ? TRUE
                                                                                       : FALSE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  const auto list = listOf(handle);
  if (!list)
    return 0;
  std::lock_guard lock(list->mutex);
  return static_cast<int>(list->images.size());
}

BOOL ImageList_SetImageCount(HIMAGELIST handle, UINT count) {
  const auto list = listOf(handle);
  if (!list || count > 0x100000)
    return FALSE;
  std::lock_guard lock(list->mutex);
  // Existing images keep their place. Growing appends fully transparent images, and shrinking
  // drops images from the end.
  list->images.resize(count, Pixels(static_cast<std::size_t>(list->width * list->height), 0));
  return TRUE;
}

// Returns the index of the first image added, or -1. A strip of three added to a list of five
// returns 5 and fills 5 to 7.
int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  const auto list = listOf(handle);
  if (!list)
    return -1;
  std::lock_guard lock(list->mutex);
  std::vector<Pixels> images = imagesOfBitmap(*list, image, mask, CLR_NONE);
  if (images.empty())
    return -1;
  const int first = static_cast<int>(list->images.size());
  for (Pixels& one : images)
    list->images.push_back(std::move(one));
  return first;
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF mask) {
  const auto list = listOf(handle);
  if (!list)
    return -1;
  std::lock_guard lock(list->mutex);
  const UINT flags = list->flags;
  // Without this flag cutStrip would ignore the mask colour. It stays set afterwards, so mask
  // bitmaps given to later ImageList_Add calls take effect too.
  list->flags |= ILC_MASK;
  std::vector<Pixels> images = imagesOfBitmap(*list, image, nullptr, mask);
  list->flags = flags | ILC_MASK;
  if (images.empty())
    return -1;
  const int first = static_cast<int>(list->images.size());
  for (Pixels& one : images)
    list->images.push_back(std::move(one));
  return first;
}

BOOL ImageList_Replace(HIMAGELIST handle, int index, HBITMAP image, HBITMAP mask) {
  const auto list = listOf(handle);
  if (!list)
    return FALSE;
  std::lock_guard lock(list->mutex);
  if (index < 0 || index >= static_cast<int>(list->images.size()))
    return FALSE;
  std::vector<Pixels> images = imagesOfBitmap(*list, image, mask, CLR_NONE);
  if (images.empty())
    return FALSE;
  // Only the first image cut from the bitmap is used, even if the strip holds more.
  list->images[static_cast<std::size_t>(index)] = std::move(images.front());
  return TRUE;
}

// An index of -1 appends the icon, and another valid index overwrites that image. Returns the
// index where the icon ended up, or -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
  const auto list = listOf(handle);
  if (!list)
    return -1;
  std::lock_guard lock(list->mutex);
  Pixels image = imageOfIcon(*list, icon);
  if (image.empty() || index < -1 || index >= static_cast<int>(list->images.size()))
    return -1;
  if (index == -1) {
    list->images.push_back(std::move(image));
    return static_cast<int>(list->images.size()) - 1;
  }
  list->images[static_cast<std::size_t>(index)] = std::move(image);
  return index;
}

// An index of -1 empties the list. Removing one image moves the later ones down by one, so indexes
// kept by callers shift.
BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  const auto list = listOf(handle);
  if (!list)
    return FALSE;
  std::lock_guard lock(list->mutex);
  if (index == -1) {
    list->images.clear();
    return TRUE;
  }
  if (index < 0 || index >= static_cast<int>(list->images.size()))
    return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

// Returns the previous colour. The stored pixels do not change; the colour is applied when
// ImageList_Draw runs.
COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  const auto list = listOf(handle);
  if (!list)
    return CLR_NONE;
  std::lock_guard lock(list->mutex);
  const COLORREF old = list->background;
  list->background = color;
  return old;
}

COLORREF ImageList_GetBkColor(HIMAGELIST handle) {
  const auto list = listOf(handle);
  if (!list)
    return CLR_NONE;
  std::lock_guard lock(list->mutex);
  return list->background;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* width, int* height) {
  const auto list = listOf(handle);
  if (!list)
    return FALSE;
  if (width)
    *width = list->width;
  if (height)
    *height = list->height;
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style) {
  const auto list = listOf(handle);
  if (!list || !hdc)
    return FALSE;
  Pixels image;
  COLORREF background;
  {
    // The image and background are copied under the lock, so the GDI work below runs without
    // holding it.
    std::lock_guard lock(list->mutex);
    if (index < 0 || index >= static_cast<int>(list->images.size()))
      return FALSE;
    image = list->images[static_cast<std::size_t>(index)];
    background = list->background;
  }
  const bool transparent =
      (style & ILD_TRANSPARENT) || background == CLR_NONE || background == CLR_DEFAULT;
  // A selected or focused image is mixed with the highlight colour.
  const int blend = (style & ILD_BLEND50) ? 128 : (style & ILD_BLEND25) ? 64 : 0;
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const int width = list->width;
  const int height = list->height;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // Rows run from the top and 32-bit rows have no padding, so one running index serves both the
  // image and the section.
  HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section || !bits)
    return FALSE;
  auto* out = static_cast<std::uint32_t*>(bits);
  for (std::size_t i = 0; i < image.size(); ++i) {
    std::uint32_t pixel = image[i];
    int a = static_cast<int>(pixel >> 24);
    int r = static_cast<int>((pixel >> 16) & 0xFF);
    int g = static_cast<int>((pixel >> 8) & 0xFF);
    int b = static_cast<int>(pixel & 0xFF);
    // Clear pixels are skipped. The weights add up to 256: with ILD_BLEND50, a red of 200 and a
    // highlight red of 0 give 200 * 128 >> 8 = 100.
    if (blend && a) {
      r = (r * (256 - blend) + GetRValue(highlight) * blend) >> 8;
      g = (g * (256 - blend) + GetGValue(highlight) * blend) >> 8;
      b = (b * (256 - blend) + GetBValue(highlight) * blend) >> 8;
    }
    // Mixes the pixel over the background by its alpha, then makes it opaque, so the image's whole
    // rectangle is painted.
    if (!transparent) {
      r = (r * a + GetRValue(background) * (255 - a)) / 255;
      g = (g * a + GetGValue(background) * (255 - a)) / 255;
      b = (b * a + GetBValue(background) * (255 - a)) / 255;
      a = 255;
    }
    // Premultiplied for the blend.
    out[i] = static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(r * a / 255) << 16 |
             static_cast<std::uint32_t>(g * a / 255) << 8 | static_cast<std::uint32_t>(b * a / 255);
  }
  HDC source = CreateCompatibleDC(hdc);
  HGDIOBJ old = SelectObject(source, section);
  // The constant alpha of 255 leaves the transparency to each pixel. AC_SRC_ALPHA expects
  // premultiplied colours, hence the scaling above: red 200 at alpha 128 is stored as 100.
  const BLENDFUNCTION function{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  const BOOL done = AlphaBlend(hdc, x, y, width, height, source, 0, 0, width, height, function);
  // The section must be out of the device context before it can be deleted. Deleting it also frees
  // the memory behind bits.
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(section);
  return done;
}

// Builds the icon from the stored pixels, so masking and depth reduction show in it but the
// background colour does not. A bad list or index gives null.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT) {
  const QImage image = lumdex::mfc::imageListImage(list, index);
  if (image.isNull())
    return nullptr;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y)
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * image.width(), image.constScanLine(y),
                static_cast<std::size_t>(image.width()) * 4);
  return lumdex::user::createIcon(image.width(), image.height(), pixels.data());
}

namespace lumdex::mfc {

// Returns an independent copy, so the image can be used after the lock is released, or a null
// image for a bad list or index.
QImage imageListImage(HIMAGELIST handle, int index) {
  const auto list = listOf(handle);
  if (!list)
    return {};
  std::lock_guard lock(list->mutex);
  if (index < 0 || index >= static_cast<int>(list->images.size()))
    return {};
  QImage result(list->width, list->height, QImage::Format_ARGB32);
  const Pixels& image = list->images[static_cast<std::size_t>(index)];
  for (int y = 0; y < list->height; ++y)
    std::memcpy(result.scanLine(y), image.data() + static_cast<std::size_t>(y * list->width),
                static_cast<std::size_t>(list->width) * 4);
  return result;
}

void deleteImageListTemporaries() {
  // These objects only borrow their handles. Without clearing the member, each destructor would
  // destroy a list that may still be in use.
  for (auto& [handle, object] : tlsTemporaryLists)
    object->m_hImageList = nullptr;
  tlsTemporaryLists.clear();
}

} // namespace lumdex::mfc

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::~CImageList() {
  // Destroys the list still attached; call Detach first to keep it.
  DeleteImageList();
}

// Prefers the object attached to the handle, else returns this thread's temporary for it. A
// temporary is valid only until deleteImageListTemporaries runs on this thread, so its pointer
// must not be kept.
CImageList* CImageList::FromHandle(HIMAGELIST list) {
  if (!list)
    return nullptr;
  {
    std::lock_guard lock(permanentMutex);
    if (const auto found = permanentLists().find(list); found != permanentLists().end())
      return found->second;
  }
  auto& temporary = tlsTemporaryLists[list];
  if (!temporary) {
    temporary = std::make_unique<CImageList>();
    temporary->m_hImageList = list;
  }
  return temporary.get();
}

// Takes ownership: the list is destroyed with this object unless detached. Fails for a null handle
// or when a list is already held.
BOOL CImageList::Attach(HIMAGELIST list) {
  if (!list || m_hImageList)
    return FALSE;
  m_hImageList = list;
  std::lock_guard lock(permanentMutex);
  permanentLists()[list] = this;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  if (list) {
    std::lock_guard lock(permanentMutex);
    // Erases the entry only if it is this object's own: a temporary has none, and a later Attach
    // of the same handle elsewhere may have replaced it.
    if (const auto found = permanentLists().find(list);
        found != permanentLists().end() && found->second == this)
      permanentLists().erase(found);
  }
  m_hImageList = nullptr;
  return list;
}

BOOL CImageList::Create(int width, int height, UINT flags, int initial, int grow) {
  if (m_hImageList)
    return FALSE;
  // A failed creation yields null, which Attach refuses, so the result is FALSE.
  return Attach(ImageList_Create(width, height, flags, initial, grow));
}

BOOL CImageList::Create(UINT bitmapId, int width, int grow, COLORREF mask) {
  if (m_hImageList)
    return FALSE;
  HBITMAP bitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(bitmapId));
  if (!bitmap)
    return FALSE;
  BITMAP description{};
  GetObjectW(bitmap, sizeof description, &description);
  // The images take the bitmap's full height, so a 64 by 16 bitmap with a width of 16 gives four
  // images of 16 by 16.
  HIMAGELIST list = ImageList_Create(width, std::abs(description.bmHeight),
                                     ILC_COLOR32 | (mask != CLR_NONE ? ILC_MASK : 0), 4, grow);
  const int added = list ? (mask != CLR_NONE ? ImageList_AddMasked(list, bitmap, mask)
                                             : ImageList_Add(list, bitmap, nullptr))
                         : -1;
  // The pixels have been copied into the list by now, so the bitmap is no longer needed.
  DeleteObject(bitmap);
  if (added < 0) {
    ImageList_Destroy(list);
    return FALSE;
  }
  return Attach(list);
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList)
    return FALSE;
  // Detaching first clears the member and the map entry, so FromHandle cannot find this object
  // under a destroyed handle.
  return ImageList_Destroy(Detach());
}

// A null bitmap makes the call return -1, while a null mask simply means no mask.
int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
  return ImageList_Add(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr,
                       mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
  return ImageList_AddMasked(m_hImageList, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr, mask);
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask) {
  return ImageList_Replace(m_hImageList, index, bitmap ? static_cast<HBITMAP>(*bitmap) : nullptr,
                           mask ? static_cast<HBITMAP>(*mask) : nullptr);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT style) {
  return dc ? ImageList_Draw(m_hImageList, index, dc->m_hDC, point.x, point.y, style) : FALSE;
}
