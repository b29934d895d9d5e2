// Metafiles from memory and their player. Records are read with libuemf's layouts after their
// sizes, counts and offsets have been checked against the block; the player draws through the GDI
// calls of this library with the metafile's mapping composed into the world transform.

#include "platform/gdi/WinMetafile.h"

#include "platform/fonts/WinDeviceContext.h"
#include "platform/fonts/WinFont.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/internal/Drawing.h"
#include "platform/gdi/internal/Raster.h"
#include "platform/win32/text/WinText.h"

#include <uemf.h>
#include <uemf_safe.h>
#include <uwmf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using lumdex::HandleKind;

constexpr DWORD kEmfSignature = 0x464D4520; // " EMF"
// Object tables larger than this are cut: no real metafile comes near.
constexpr std::size_t kMostObjects = 1 << 16;
// Points per record beyond this are refused.
constexpr std::size_t kMostPoints = 1 << 22;

// Holds either kind of metafile behind one handle type; `enhanced` decides which player reads the
// bytes. `size` is the exact byte count, while `words` is rounded up, so bounds must be checked
// against `size`.
struct MetafileObject : lumdex::HandleObject {
  bool enhanced = true;
  // The bytes, in words so that the records of an enhanced metafile are aligned.
  std::vector<std::uint32_t> words;
  std::size_t size = 0;
  // Used for Windows metafiles alone, and meaningful only when hasPicture is true.
  METAFILEPICT picture{};
  bool hasPicture = false;

  const BYTE* bytes() const { return reinterpret_cast<const BYTE*>(words.data()); }
};

std::shared_ptr<MetafileObject> copyOf(const BYTE* bits, std::size_t size, bool enhanced) {
  auto object = std::make_shared<MetafileObject>();
  object->enhanced = enhanced;
  // Rounded up to whole words with zeros as padding: 10 bytes take 3 words, the last 2 bytes
  // staying 0.
  object->words.assign((size + 3) / 4, 0);
  std::memcpy(object->words.data(), bits, size);
  object->size = size;
  return object;
}

// Gives the object to the handle table. An id of 0 means that no handle could be made, and the
// caller gets null.
HENHMETAFILE addMetafile(std::shared_ptr<MetafileObject> object) {
  const std::uint32_t id = lumdex::addHandle(HandleKind::Metafile, std::move(object));
  return id ? lumdex::handleOf<HENHMETAFILE>(id) : nullptr;
}

// The records of an enhanced metafile: a header first, every size a multiple of 4 within the
// block.
bool enhancedRecordsFit(const BYTE* bytes, std::size_t size) {
  if (size < U_SIZE_EMRHEADER_MIN)
    return false;
  U_EMRHEADER header{};
  // Headers come in several lengths, so at most the given size is copied and fields beyond it stay
  // zero.
  std::memcpy(&header, bytes, std::min<std::size_t>(size, sizeof header));
  if (header.emr.iType != U_EMR_HEADER || header.dSignature != kEmfSignature ||
      header.emr.nSize < U_SIZE_EMRHEADER_MIN || header.emr.nSize > size)
    return false;
  std::size_t at = 0;
  while (at < size) {
    // Subtracting from size, not adding to `at`, keeps the comparison from overflowing. As a
    // record has at least the 8 bytes of U_EMR, the walk also moves on at each step.
    if (size - at < sizeof(U_EMR))
      return false;
    U_EMR record;
    std::memcpy(&record, bytes + at, sizeof record);
    if (record.nSize < sizeof(U_EMR) || record.nSize % 4 != 0 || record.nSize > size - at)
      return false;
    at += record.nSize;
    // Bytes after the end record are not looked at. A block whose records fill it exactly passes
    // without an end record too.
    if (record.iType == U_EMR_EOF)
      break;
  }
  return true;
}

// The records of a Windows metafile: its header, then records of at least 3 words within the
// block up to the end record.
bool windowsRecordsFit(const BYTE* bytes, std::size_t size, std::size_t& headerSize) {
  if (size < sizeof(U_WMRHEADER))
    return false;
  // Fields are put together byte by byte, low byte first. A block that starts with a placeable
  // prefix is refused, because its first word is neither 1 nor 2.
  const std::uint16_t type = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  const std::uint16_t words = static_cast<std::uint16_t>(bytes[2] | bytes[3] << 8);
  if ((type != 1 && type != 2) || words < 9 || words * 2u > size)
    return false;
  // The header gives its length in 16-bit words: the smallest allowed, 9, puts the first record at
  // byte 18.
  headerSize = words * 2u;
  std::size_t at = headerSize;
  while (at < size) {
    if (size - at < 6)
      return false;
    std::uint32_t recordWords;
    std::memcpy(&recordWords, bytes + at, 4);
    // Compared in words, so that a huge count cannot overflow when doubled. The smallest record is
    // 3 words: a 32-bit size and the function.
    if (recordWords < 3 || recordWords > (size - at) / 2)
      return false;
    const std::uint16_t function = static_cast<std::uint16_t>(bytes[at + 4] | bytes[at + 5] << 8);
    at += recordWords * 2u;
    if (function == 0)
      break;
  }
  return true;
}

XFORM identity() {
  return XFORM{1, 0, 0, 1, 0, 0};
}

// Maps x to x * sx + dx and y to y * sy + dy; the offsets are therefore in target units, after
// scaling.
XFORM scaleAndMove(double sx, double sy, double dx, double dy) {
  return XFORM{static_cast<float>(sx), 0, 0, static_cast<float>(sy), static_cast<float>(dx),
               static_cast<float>(dy)};
}

UINT codePageOfCharSet(BYTE charSet) {
  switch (charSet) {
  case SHIFTJIS_CHARSET:
    return 932;
  case GB2312_CHARSET:
    return 936;
  case HANGUL_CHARSET:
    return 949;
  case CHINESEBIG5_CHARSET:
    return 950;
  case GREEK_CHARSET:
    return 1253;
  case TURKISH_CHARSET:
    return 1254;
  case HEBREW_CHARSET:
    return 1255;
  case ARABIC_CHARSET:
    return 1256;
  case BALTIC_CHARSET:
    return 1257;
  case RUSSIAN_CHARSET:
    return 1251;
  case THAI_CHARSET:
    return 874;
  case EASTEUROPE_CHARSET:
    return 1250;
  // An unspecified character set takes the system's ANSI code page; character sets not listed,
  // ANSI_CHARSET among them, take 1252.
  case DEFAULT_CHARSET:
    return GetACP();
  default:
    return 1252;
  }
}

// Narrow text of a metafile in the font's code page; bytes the code page lacks fall back to
// Latin-1.
std::u16string wideOf(const char* text, std::size_t length, BYTE charSet) {
  if (length == 0)
    return {};
  const auto count = static_cast<int>(length);
  const UINT codePage = codePageOfCharSet(charSet);
  // The first call measures and the second converts. The result may have fewer characters than the
  // text has bytes, which matters to callers that hold one advance per byte.
  const int needed = MultiByteToWideChar(codePage, 0, text, count, nullptr, 0);
  if (needed > 0) {
    std::u16string wide(static_cast<std::size_t>(needed), u'\0');
    MultiByteToWideChar(codePage, 0, text, count, wide.data(), needed);
    return wide;
  }
  // Reached when the conversion yields nothing: the whole string, not single bytes, is then
  // widened one character per byte. The unsigned cast keeps bytes above 0x7F from becoming
  // negative.
  std::u16string wide;
  for (std::size_t i = 0; i < length; ++i)
    wide.push_back(static_cast<unsigned char>(text[i]));
  return wide;
}

// The mapping a metafile sets up: its world transform and page (window and viewport).
struct Mapping {
  int mapMode = MM_TEXT;
  double windowX = 0, windowY = 0, windowWidth = 1, windowHeight = 1;
  double viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1;
  // Set once an extent is known, from the picture or a record; until then a Windows metafile is
  // played at scale 1.
  bool windowSized = false;
  XFORM world = identity();
};

// One play of a metafile into a rectangle of a device context.
class Player {
public:
  // The device context must exist, as m_context is used unchecked; PlayEnhMetaFile makes sure of
  // it. The caller's transform is read before anything changes, and the caller's path is set aside
  // so that path records start from an empty one.
  Player(HDC hdc, const RECT& rect) : m_hdc(hdc), m_rect(rect) {
    m_context = lumdex::deviceContextOf(hdc);
    GetWorldTransform(hdc, &m_caller);
    m_savedPath = m_context->path;
    m_context->path = lumdex::DevicePath{};
    // The level that the metafile's own saves are counted from. The graphics mode is changed after
    // it, so the destructor's restore brings the caller's mode back; SetWorldTransform needs
    // GM_ADVANCED.
    m_base = SaveDC(hdc);
    SetGraphicsMode(hdc, GM_ADVANCED);
  }

  ~Player() {
    // Undoes levels the metafile left open as well. It comes before the deletions because the
    // restore deselects the metafile's objects, and a selected object cannot be deleted.
    RestoreDC(m_hdc, m_base);
    m_context->path = std::move(m_savedPath);
    for (HGDIOBJ object : m_objects)
      if (object)
        DeleteObject(object);
    for (HGDIOBJ object : m_leftovers)
      DeleteObject(object);
  }

  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  HDC dc() const { return m_hdc; }
  Mapping& mapping() { return m_mapping; }

  // The page and playback transforms of the current mapping, set on the device context.
  void apply() {
    XFORM page = identity();
    const Mapping& m = m_mapping;
    switch (m.mapMode) {
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: {
      // With window origin 100 and width 200 onto a viewport at 0 of width 50, sx is 0.25 and the
      // offset -25, so x = 300 lands at 50. A zero window extent falls back to scale 1.
      const double sx = m.windowWidth != 0 ? m.viewportWidth / m.windowWidth : 1;
      const double sy = m.windowHeight != 0 ? m.viewportHeight / m.windowHeight : 1;
      page = scaleAndMove(sx, sy, m.viewportX - m.windowX * sx, m.viewportY - m.windowY * sy);
      break;
    }
    case MM_LOMETRIC:
    case MM_HIMETRIC:
    case MM_LOENGLISH:
    case MM_HIENGLISH:
    case MM_TWIPS: {
      // Millimetres per logical unit on the reference device; y grows upward.
      const double millimetres = m.mapMode == MM_LOMETRIC    ? 0.1
                                 : m.mapMode == MM_HIMETRIC  ? 0.01
                                 : m.mapMode == MM_LOENGLISH ? 0.254
                                 : m.mapMode == MM_HIENGLISH ? 0.0254
                                                             : 25.4 / 1440;
      // For example MM_HIMETRIC at 96 dots per inch: 2540 units are 25.4 mm, which become 96
      // pixels.
      const double sx = millimetres * m_pixelsPerMmX;
      const double sy = -millimetres * m_pixelsPerMmY;
      page = scaleAndMove(sx, sy, m.viewportX - m.windowX * sx, m.viewportY - m.windowY * sy);
      break;
    }
    default:
      page = scaleAndMove(1, 1, m.viewportX - m.windowX, m.viewportY - m.windowY);
      break;
    }
    XFORM toTarget = m_playback;
    // The viewport and map mode play no part here: the page becomes the identity and the window
    // alone is scaled. A window 1000 wide in a rectangle 200 wide gives 0.2, with the window's
    // origin at the rectangle's corner. A negative extent mirrors its axis.
    if (m_fitWindow) {
      // A Windows metafile's window fills the rectangle.
      const double width = m.windowSized ? m.windowWidth : m_rect.right - m_rect.left;
      const double height = m.windowSized ? m.windowHeight : m_rect.bottom - m_rect.top;
      const double sx = width != 0 ? (m_rect.right - m_rect.left) / width : 1;
      const double sy = height != 0 ? (m_rect.bottom - m_rect.top) / height : 1;
      page = identity();
      toTarget = scaleAndMove(sx, sy, m_rect.left - m.windowX * sx, m_rect.top - m.windowY * sy);
    }
    // Points pass through the metafile's world transform, the page, the fit to the rectangle and
    // finally the caller's transform, in that order. The caller's comes last because the rectangle
    // is in the caller's coordinates.
    const XFORM total = lumdex::gdi::composeTransforms(
        lumdex::gdi::composeTransforms(lumdex::gdi::composeTransforms(m.world, page), toTarget),
        m_caller);
    SetWorldTransform(m_hdc, &total);
  }

  // An enhanced metafile's frame fills the rectangle.
  void setFrame(const U_EMRHEADER& header, bool withDevice) {
    double left = header.rclBounds.left;
    double top = header.rclBounds.top;
    double right = header.rclBounds.right;
    double bottom = header.rclBounds.bottom;
    // Without usable device sizes the bounds are fitted instead of the frame, and the default
    // resolution stays.
    if (withDevice && header.szlMillimeters.cx > 0 && header.szlMillimeters.cy > 0 &&
        header.szlDevice.cx > 0 && header.szlDevice.cy > 0) {
      m_pixelsPerMmX = static_cast<double>(header.szlDevice.cx) / header.szlMillimeters.cx;
      m_pixelsPerMmY = static_cast<double>(header.szlDevice.cy) / header.szlMillimeters.cy;
      // The frame is in hundredths of a millimetre. A device of 1920 pixels over 480 mm has 4
      // pixels per mm, so a frame edge at 5000 lies at pixel 200.
      left = header.rclFrame.left * m_pixelsPerMmX / 100;
      top = header.rclFrame.top * m_pixelsPerMmY / 100;
      right = header.rclFrame.right * m_pixelsPerMmX / 100;
      bottom = header.rclFrame.bottom * m_pixelsPerMmY / 100;
    }
    // An empty frame keeps scale 1 in that direction instead of dividing by zero.
    const double sx = right != left ? (m_rect.right - m_rect.left) / (right - left) : 1;
    const double sy = bottom != top ? (m_rect.bottom - m_rect.top) / (bottom - top) : 1;
    m_playback = scaleAndMove(sx, sy, m_rect.left - left * sx, m_rect.top - top * sy);
  }

  // Call before the first apply(), which takes the other route once m_fitWindow is set.
  void fitWindow(const METAFILEPICT* picture) {
    m_fitWindow = true;
    m_mapping.mapMode = MM_ANISOTROPIC;
    if (picture && picture->xExt > 0 && picture->yExt > 0 &&
        (picture->mm == MM_ANISOTROPIC || picture->mm == MM_ISOTROPIC)) {
      // The suggested size at the reference resolution until the metafile sets its window.
      m_mapping.windowWidth = picture->xExt * m_pixelsPerMmX / 100;
      m_mapping.windowHeight = picture->yExt * m_pixelsPerMmY / 100;
      m_mapping.windowSized = true;
    }
  }

  void save() {
    // The mapping is pushed only when SaveDC succeeds, so entry k of m_saved, counted from 1,
    // stays paired with device level m_base + k.
    if (SaveDC(m_hdc))
      m_saved.push_back(m_mapping);
  }

  // Restores a level the metafile saved: negative counts back, positive from the first.
  void restore(int level) {
    const int depth = static_cast<int>(m_saved.size());
    // With two levels saved, -1 means level 2 and -2 level 1. Level 0 and levels outside the range
    // are ignored, so a record cannot undo the player's own save or those of the caller.
    const int target = level < 0 ? depth + 1 + level : level;
    if (target < 1 || target > depth)
      return;
    RestoreDC(m_hdc, m_base + target);
    // Copied before the list is cut, as the entry itself goes too: restoring level 1 of two leaves
    // none.
    m_mapping = m_saved[static_cast<std::size_t>(target - 1)];
    m_saved.resize(static_cast<std::size_t>(target - 1));
    apply();
  }

  // The object table.
  void resizeTable(std::size_t count) { m_objects.resize(std::min(count, kMostObjects)); }
  std::size_t tableSize() const { return m_objects.size(); }
  // Takes ownership of the object in every case: it is stored, or deleted when the index lies
  // outside the table. A null object leaves the slot as it was.
  bool place(std::size_t index, HGDIOBJ object) {
    if (!object)
      return false;
    if (index >= m_objects.size()) {
      DeleteObject(object);
      return false;
    }
    release(index);
    m_objects[index] = object;
    return true;
  }
  // The first free slot of the table (Windows metafiles fill it in order).
  bool placeFirstFree(HGDIOBJ object) {
    // With no free slot the search ends at the table's size, an index that place() refuses, so the
    // object is deleted there.
    const auto free = std::find(m_objects.begin(), m_objects.end(), nullptr);
    return place(static_cast<std::size_t>(free - m_objects.begin()), object);
  }
  void select(std::size_t index) {
    if (index < m_objects.size() && m_objects[index]) {
      SelectObject(m_hdc, m_objects[index]);
      // Narrow text is read in the code page of the selected font's character set.
      if (GetObjectW(m_objects[index], 0, nullptr) == sizeof(LOGFONTW)) {
        LOGFONTW logFont{};
        GetObjectW(m_objects[index], sizeof logFont, &logFont);
        m_selectedFont = logFont.lfCharSet;
      }
    }
  }
  // The slot is emptied whether or not the deletion succeeds, so that a later object can reuse it;
  // an object still in use moves to m_leftovers.
  void release(std::size_t index) {
    if (index >= m_objects.size() || !m_objects[index])
      return;
    // A selected object stays until the play ends.
    if (!DeleteObject(m_objects[index]))
      m_leftovers.push_back(m_objects[index]);
    m_objects[index] = nullptr;
  }
  // Stock objects that the library has no handle for are made once per play.
  HGDIOBJ stock(DWORD index) {
    // The library's own stock object comes first. Of the rest, indices 0 to 4 give brushes from
    // white to black and 6 a white pen; others give null, and the selection stays unchanged.
    if (HGDIOBJ object = GetStockObject(static_cast<int>(index)))
      return object;
    static constexpr COLORREF kGreys[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                          RGB(128, 128, 128), RGB(64, 64, 64), RGB(0, 0, 0)};
    HGDIOBJ made = nullptr;
    if (index < 5)
      made = CreateSolidBrush(kGreys[index]);
    else if (index == 6)
      made = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    if (made)
      m_leftovers.push_back(made);
    return made;
  }
  BYTE selectedCharSet() const { return m_selectedFont; }

private:
  HDC m_hdc;
  RECT m_rect;
  std::shared_ptr<lumdex::DeviceContext> m_context;
  lumdex::DevicePath m_savedPath;
  XFORM m_caller = identity();
  XFORM m_playback = identity();
  bool m_fitWindow = false;
  // The reference device: 96 dots per inch unless the header says otherwise.
  double m_pixelsPerMmX = 96 / 25.4;
  double m_pixelsPerMmY = 96 / 25.4;
  int m_base = 0;
  Mapping m_mapping;
  std::vector<Mapping> m_saved;
  std::vector<HGDIOBJ> m_objects;
  // Objects to delete at the end of the play: stock replacements, and released objects that were
  // still selected.
  std::vector<HGDIOBJ> m_leftovers;
  BYTE m_selectedFont = ANSI_CHARSET;
};

// A DIB inside a record: header, colour table and bits within `size` bytes, copied to aligned
// storage. False when they do not fit.
struct DibCopy {
  std::vector<std::uint32_t> storage;
  const BITMAPINFO* info = nullptr;
  const void* bits = nullptr;
};

bool copyDib(const BYTE* info, std::size_t infoSize, const BYTE* bits, std::size_t bitsSize,
             DibCopy& copy) {
  if (infoSize < sizeof(BITMAPINFOHEADER))
    return false;
  BITMAPINFOHEADER header;
  std::memcpy(&header, info, sizeof header);
  // A negative height marks rows stored from the top down, so it is allowed. The limits also keep
  // the size calculation below small.
  if (header.biSize < sizeof header || header.biSize > infoSize || header.biWidth <= 0 ||
      header.biWidth > 32767 || header.biHeight == 0 || header.biHeight < -32767 ||
      header.biHeight > 32767)
    return false;
  std::size_t colors = 0;
  // A bitmap of up to 8 bits has a colour table: biClrUsed entries, capped at what the depth can
  // address, or the full table when it is 0. At 4 bits that is 16 entries, 64 bytes.
  if (header.biBitCount <= 8)
    colors = header.biClrUsed ? std::min<std::size_t>(header.biClrUsed, 1u << header.biBitCount)
                              : std::size_t{1} << header.biBitCount;
  std::size_t tableBytes = colors * 4;
  // Three 4-byte colour masks follow a plain header; a longer header is not given these extra
  // bytes.
  if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof header)
    tableBytes = 12;
  if (header.biSize + tableBytes > infoSize)
    return false;
  const std::size_t rows = static_cast<std::size_t>(std::abs(header.biHeight));
  // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits and take 12 bytes.
  const std::size_t stride =
      (static_cast<std::size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  const bool rle = header.biCompression == BI_RLE8 || header.biCompression == BI_RLE4;
  // Run-length data has no size that follows from width and height, so the header must state it,
  // and 0 is refused.
  const std::size_t needed = rle ? header.biSizeImage : stride * rows;
  if (needed > bitsSize || (rle && needed == 0))
    return false;
  const std::size_t infoBytes = header.biSize + tableBytes;
  copy.storage.assign((infoBytes + 3) / 4 + (needed + 3) / 4 + 1, 0);
  auto* base = reinterpret_cast<BYTE*>(copy.storage.data());
  std::memcpy(base, info, infoBytes);
  // The bits start at the next multiple of 4 after the header and table, which keeps them aligned
  // wherever they stood in the record.
  std::memcpy(base + (infoBytes + 3) / 4 * 4, bits, needed);
  copy.info = reinterpret_cast<const BITMAPINFO*>(base);
  copy.bits = base + (infoBytes + 3) / 4 * 4;
  return true;
}

// ----- enhanced metafiles -----

template <class Record>
const Record* as(const BYTE* record, std::size_t size) {
  return size >= sizeof(Record) ? reinterpret_cast<const Record*>(record) : nullptr;
}

// Points of a 16-bit or 32-bit point record, checked against the record.
bool readPoints16(const BYTE* record, std::size_t size, std::size_t offset, std::size_t count,
                  std::vector<POINT>& points) {
  // The count is capped before it is multiplied and the offset checked before it is subtracted, so
  // neither step can overflow. On failure `points` is untouched.
  if (count > kMostPoints || offset > size || count * 4 > size - offset)
    return false;
  points.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Coordinates are signed 16-bit values, widened with their sign into POINT.
    std::int16_t xy[2];
    std::memcpy(xy, record + offset + i * 4, 4);
    points[i] = {xy[0], xy[1]};
  }
  return true;
}

bool readPoints32(const BYTE* record, std::size_t size, std::size_t offset, std::size_t count,
                  std::vector<POINT>& points) {
  if (count > kMostPoints || offset > size || count * 8 > size - offset)
    return false;
  points.resize(count);
  // The record stores pairs of 32-bit values in the layout of POINT, so they are copied as one
  // block.
  std::memcpy(points.data(), record + offset, count * 8);
  return true;
}

void drawPolyPolygon(HDC hdc, const std::vector<POINT>& points, const std::vector<INT>& counts,
                     bool closed) {
  // The counts must add up to exactly the points read; the loop below steps through the points by
  // these counts and would otherwise run past the end.
  std::size_t total = 0;
  for (INT count : counts)
    total += static_cast<std::size_t>(count);
  if (total != points.size())
    return;
  if (closed) {
    PolyPolygon(hdc, points.data(), counts.data(), static_cast<int>(counts.size()));
    return;
  }
  const POINT* next = points.data();
  for (INT count : counts) {
    Polyline(hdc, next, count);
    next += count;
  }
}

// A record needs an entry here as well as a case in playEnhancedRecord: without the entry it is
// dropped before the switch.
constexpr std::uint32_t kPlayedRecords[] = {
    U_EMR_SETWINDOWORGEX,
    U_EMR_SETVIEWPORTORGEX,
    U_EMR_SETWINDOWEXTEX,
    U_EMR_SETVIEWPORTEXTEX,
    U_EMR_SETMAPMODE,
    U_EMR_SETWORLDTRANSFORM,
    U_EMR_MODIFYWORLDTRANSFORM,
    U_EMR_SAVEDC,
    U_EMR_RESTOREDC,
    U_EMR_CREATEPEN,
    U_EMR_EXTCREATEPEN,
    U_EMR_CREATEBRUSHINDIRECT,
    U_EMR_EXTCREATEFONTINDIRECTW,
    U_EMR_SELECTOBJECT,
    U_EMR_DELETEOBJECT,
    U_EMR_SETBKMODE,
    U_EMR_SETPOLYFILLMODE,
    U_EMR_SETTEXTALIGN,
    U_EMR_SETBKCOLOR,
    U_EMR_SETTEXTCOLOR,
    U_EMR_MOVETOEX,
    U_EMR_LINETO,
    U_EMR_RECTANGLE,
    U_EMR_ELLIPSE,
    U_EMR_ARC,
    U_EMR_POLYLINE,
    U_EMR_POLYGON,
    U_EMR_POLYBEZIER,
    U_EMR_POLYBEZIERTO,
    U_EMR_POLYLINETO,
    U_EMR_POLYLINE16,
    U_EMR_POLYGON16,
    U_EMR_POLYBEZIER16,
    U_EMR_POLYBEZIERTO16,
    U_EMR_POLYLINETO16,
    U_EMR_POLYPOLYLINE,
    U_EMR_POLYPOLYGON,
    U_EMR_POLYPOLYLINE16,
    U_EMR_POLYPOLYGON16,
    U_EMR_BEGINPATH,
    U_EMR_ENDPATH,
    U_EMR_ABORTPATH,
    U_EMR_CLOSEFIGURE,
    U_EMR_FILLPATH,
    U_EMR_STROKEPATH,
    U_EMR_STROKEANDFILLPATH,
    U_EMR_SELECTCLIPPATH,
    U_EMR_INTERSECTCLIPRECT,
    U_EMR_STRETCHDIBITS,
    U_EMR_EXTTEXTOUTW,
};

void playEnhancedRecord(Player& player, const BYTE* record, std::size_t size) {
  HDC hdc = player.dc();
  U_EMR emr;
  std::memcpy(&emr, record, sizeof emr);
  // Only records the player draws are checked (libuemf reports types it cannot check).
  if (std::find(std::begin(kPlayedRecords), std::end(kPlayedRecords), emr.iType) ==
          std::end(kPlayedRecords) ||
      !U_emf_record_safe(reinterpret_cast<const char*>(record)))
    return;
  std::vector<POINT> points;
  switch (emr.iType) {
  // Pairs of records with the same layout share a case and are read through one structure; the
  // type then picks the field or call. Several cases below do the same.
  case U_EMR_SETWINDOWORGEX:
  case U_EMR_SETVIEWPORTORGEX:
    if (const auto* r = as<U_EMRSETWINDOWORGEX>(record, size)) {
      Mapping& m = player.mapping();
      (emr.iType == U_EMR_SETWINDOWORGEX ? m.windowX : m.viewportX) = r->ptlOrigin.x;
      (emr.iType == U_EMR_SETWINDOWORGEX ? m.windowY : m.viewportY) = r->ptlOrigin.y;
      player.apply();
    }
    break;
  case U_EMR_SETWINDOWEXTEX:
  case U_EMR_SETVIEWPORTEXTEX:
    if (const auto* r = as<U_EMRSETWINDOWEXTEX>(record, size)) {
      // An extent of zero is ignored, and the previous one stays in force.
      if (r->szlExtent.cx == 0 || r->szlExtent.cy == 0)
        break;
      Mapping& m = player.mapping();
      (emr.iType == U_EMR_SETWINDOWEXTEX ? m.windowWidth : m.viewportWidth) = r->szlExtent.cx;
      (emr.iType == U_EMR_SETWINDOWEXTEX ? m.windowHeight : m.viewportHeight) = r->szlExtent.cy;
      player.apply();
    }
    break;
  case U_EMR_SETMAPMODE:
    if (const auto* r = as<U_EMRSETMAPMODE>(record, size)) {
      if (r->iMode >= MM_TEXT && r->iMode <= MM_ANISOTROPIC) {
        player.mapping().mapMode = static_cast<int>(r->iMode);
        player.apply();
      }
    }
    break;
  case U_EMR_SETWORLDTRANSFORM:
    if (const auto* r = as<U_EMRSETWORLDTRANSFORM>(record, size)) {
      const XFORM world{r->xform.eM11, r->xform.eM12, r->xform.eM21,
                        r->xform.eM22, r->xform.eDx,  r->xform.eDy};
      // A transform that cannot be used leaves the previous one in place, both in the mapping and
      // on the device context.
      if (lumdex::gdi::usableTransform(world)) {
        player.mapping().world = world;
        player.apply();
      }
    }
    break;
  case U_EMR_MODIFYWORLDTRANSFORM:
    if (const auto* r = as<U_EMRMODIFYWORLDTRANSFORM>(record, size)) {
      const XFORM change{r->xform.eM11, r->xform.eM12, r->xform.eM21,
                         r->xform.eM22, r->xform.eDx,  r->xform.eDy};
      XFORM& world = player.mapping().world;
      // Worked out on a copy, so an unusable result leaves the mapping as it was. An unknown mode
      // changes nothing.
      XFORM result = world;
      if (r->iMode == MWT_IDENTITY)
        result = identity();
      else if (r->iMode == MWT_LEFTMULTIPLY)
        result = lumdex::gdi::composeTransforms(change, world);
      else if (r->iMode == MWT_RIGHTMULTIPLY)
        result = lumdex::gdi::composeTransforms(world, change);
      if (lumdex::gdi::usableTransform(result)) {
        world = result;
        player.apply();
      }
    }
    break;
  case U_EMR_SAVEDC:
    player.save();
    break;
  case U_EMR_RESTOREDC:
    if (const auto* r = as<U_EMRRESTOREDC>(record, size))
      player.restore(r->iRelative);
    break;
  case U_EMR_CREATEPEN:
    if (const auto* r = as<U_EMRCREATEPEN>(record, size))
      player.place(r->ihPen, CreatePen(static_cast<int>(r->lopn.lopnStyle), r->lopn.lopnWidth.x,
                                       r->lopn.lopnColor.Red | r->lopn.lopnColor.Green << 8 |
                                           r->lopn.lopnColor.Blue << 16));
    break;
  case U_EMR_EXTCREATEPEN:
    if (const auto* r = as<U_EMREXTCREATEPEN>(record, size)) {
      const U_EXTLOGPEN& pen = r->elp;
      const COLORREF color = RGB(pen.elpColor.Red, pen.elpColor.Green, pen.elpColor.Blue);
      const std::size_t entries = pen.elpNumEntries;
      // The style entries lie at the end of the structure, so their start is computed and their
      // extent checked against the record before copying.
      const std::size_t offset =
          offsetof(U_EMREXTCREATEPEN, elp) + offsetof(U_EXTLOGPEN, elpStyleEntry);
      if (entries > 16 || offset + entries * 4 > size)
        break;
      std::vector<DWORD> style(entries);
      if (entries)
        std::memcpy(style.data(), record + offset, entries * 4);
      // Pens with a hatched or patterned brush are drawn solid in their colour; only the null
      // brush is kept as such.
      const LOGBRUSH brush{pen.elpBrushStyle == BS_NULL ? BS_NULL : BS_SOLID, color, 0};
      HPEN made = ExtCreatePen(pen.elpPenStyle, pen.elpWidth, &brush, static_cast<DWORD>(entries),
                               entries ? style.data() : nullptr);
      // If the extended pen cannot be made, a simple one with the same line style, width and
      // colour takes its place, so that later selections find something in the slot.
      if (!made)
        made = CreatePen(static_cast<int>(pen.elpPenStyle & PS_STYLE_MASK),
                         static_cast<int>(pen.elpWidth), color);
      player.place(r->ihPen, made);
    }
    break;
  case U_EMR_CREATEBRUSHINDIRECT:
    if (const auto* r = as<U_EMRCREATEBRUSHINDIRECT>(record, size)) {
      const LOGBRUSH brush{r->lb.lbStyle,
                           RGB(r->lb.lbColor.Red, r->lb.lbColor.Green, r->lb.lbColor.Blue),
                           r->lb.lbHatch};
      // Brush styles other than solid, null and hatched become a solid brush of the record's
      // colour.
      player.place(r->ihBrush, brush.lbStyle == BS_SOLID || brush.lbStyle == BS_NULL ||
                                       brush.lbStyle == BS_HATCHED
                                   ? CreateBrushIndirect(&brush)
                                   : CreateSolidBrush(brush.lbColor));
    }
    break;
  case U_EMR_EXTCREATEFONTINDIRECTW:
    // The record may end after the LOGFONT part; what is missing stays zero in the local copy.
    if (size >= U_SIZE_EMREXTCREATEFONTINDIRECTW_LOGFONT) {
      U_EMREXTCREATEFONTINDIRECTW r{};
      std::memcpy(&r, record, std::min(size, sizeof r));
      LOGFONTW logFont{};
      std::memcpy(&logFont, &r.elfw.elfLogFont, sizeof logFont);
      // The name comes from the record and may fill the whole array, so an end is forced.
      logFont.lfFaceName[LF_FACESIZE - 1] = 0;
      player.place(r.ihFont, CreateFontIndirectW(&logFont));
    }
    break;
  case U_EMR_SELECTOBJECT:
    if (const auto* r = as<U_EMRSELECTOBJECT>(record, size)) {
      // The flag bit marks a stock object, and the remaining bits are its index; without it the
      // number is a slot of the player's table.
      if (r->ihObject & U_STOCK_OBJECT) {
        if (HGDIOBJ object = player.stock(r->ihObject & ~U_STOCK_OBJECT))
          SelectObject(hdc, object);
      } else {
        player.select(r->ihObject);
      }
    }
    break;
  case U_EMR_DELETEOBJECT:
    if (const auto* r = as<U_EMRDELETEOBJECT>(record, size))
      player.release(r->ihObject);
    break;
  case U_EMR_SETBKMODE:
  case U_EMR_SETPOLYFILLMODE:
  case U_EMR_SETTEXTALIGN:
    if (const auto* r = as<U_EMRSETBKMODE>(record, size)) {
      if (emr.iType == U_EMR_SETBKMODE)
        SetBkMode(hdc, static_cast<int>(r->iMode));
      else if (emr.iType == U_EMR_SETPOLYFILLMODE)
        SetPolyFillMode(hdc, static_cast<int>(r->iMode));
      else
        SetTextAlign(hdc, r->iMode);
    }
    break;
  case U_EMR_SETBKCOLOR:
  case U_EMR_SETTEXTCOLOR:
    if (const auto* r = as<U_EMRSETBKCOLOR>(record, size)) {
      const COLORREF color = RGB(r->crColor.Red, r->crColor.Green, r->crColor.Blue);
      if (emr.iType == U_EMR_SETBKCOLOR)
        SetBkColor(hdc, color);
      else
        SetTextColor(hdc, color);
    }
    break;
  case U_EMR_MOVETOEX:
  case U_EMR_LINETO:
    if (const auto* r = as<U_EMRMOVETOEX>(record, size)) {
      if (emr.iType == U_EMR_MOVETOEX)
        MoveToEx(hdc, r->ptl.x, r->ptl.y, nullptr);
      else
        LineTo(hdc, r->ptl.x, r->ptl.y);
    }
    break;
  case U_EMR_RECTANGLE:
  case U_EMR_ELLIPSE:
    if (const auto* r = as<U_EMRRECTANGLE>(record, size)) {
      if (emr.iType == U_EMR_RECTANGLE)
        Rectangle(hdc, r->rclBox.left, r->rclBox.top, r->rclBox.right, r->rclBox.bottom);
      else
        lumdex::gdi::drawEllipse(hdc, r->rclBox.left, r->rclBox.top, r->rclBox.right,
                                 r->rclBox.bottom);
    }
    break;
  case U_EMR_ARC:
    if (const auto* r = as<U_EMRARC>(record, size))
      lumdex::gdi::drawArc(hdc, r->rclBox.left, r->rclBox.top, r->rclBox.right, r->rclBox.bottom,
                           POINT{r->ptlStart.x, r->ptlStart.y}, POINT{r->ptlEnd.x, r->ptlEnd.y});
    break;
  case U_EMR_POLYLINE:
  case U_EMR_POLYGON:
  case U_EMR_POLYBEZIER:
  case U_EMR_POLYBEZIERTO:
  case U_EMR_POLYLINETO:
  case U_EMR_POLYLINE16:
  case U_EMR_POLYGON16:
  case U_EMR_POLYBEZIER16:
  case U_EMR_POLYBEZIERTO16:
  case U_EMR_POLYLINETO16: {
    // Among the types of this case the 16-bit ones are numbered from U_EMR_POLYBEZIER16 upward, so
    // one comparison tells them apart.
    const bool narrow = emr.iType >= U_EMR_POLYBEZIER16;
    // Makes sure that the bounds and the count are present before the count is read; the points
    // start right after them.
    if (size < U_SIZE_EMRPOLYBEZIER16)
      break;
    std::uint32_t count;
    std::memcpy(&count, record + offsetof(U_EMRPOLYLINE16, cpts), 4);
    const std::size_t offset = U_SIZE_EMRPOLYBEZIER16;
    if (!(narrow ? readPoints16(record, size, offset, count, points)
                 : readPoints32(record, size, offset, count, points)))
      break;
    const auto n = static_cast<int>(points.size());
    switch (emr.iType) {
    case U_EMR_POLYLINE:
    case U_EMR_POLYLINE16:
      Polyline(hdc, points.data(), n);
      break;
    case U_EMR_POLYGON:
    case U_EMR_POLYGON16:
      Polygon(hdc, points.data(), n);
      break;
    case U_EMR_POLYBEZIER:
    case U_EMR_POLYBEZIER16:
      lumdex::gdi::drawBeziers(hdc, points.data(), n, false);
      break;
    case U_EMR_POLYBEZIERTO:
    case U_EMR_POLYBEZIERTO16:
      // The "to" forms go on from the current position, unlike those above, which start at their
      // own first point.
      lumdex::gdi::drawBeziers(hdc, points.data(), n, true);
      break;
    default:
      lumdex::gdi::drawLinesTo(hdc, points.data(), n);
      break;
    }
    break;
  }
  case U_EMR_POLYPOLYLINE:
  case U_EMR_POLYPOLYGON:
  case U_EMR_POLYPOLYLINE16:
  case U_EMR_POLYPOLYGON16: {
    const bool narrow = emr.iType == U_EMR_POLYPOLYLINE16 || emr.iType == U_EMR_POLYPOLYGON16;
    if (size < U_SIZE_EMRPOLYPOLYLINE)
      break;
    std::uint32_t polygons;
    std::uint32_t total;
    std::memcpy(&polygons, record + offsetof(U_EMRPOLYPOLYLINE, nPolys), 4);
    std::memcpy(&total, record + offsetof(U_EMRPOLYPOLYLINE, cptl), 4);
    // The product is taken in 64 bits so that a large count cannot wrap and pass the check.
    if (polygons == 0 || polygons > kMostPoints || U_SIZE_EMRPOLYPOLYLINE + polygons * 4ull > size)
      break;
    std::vector<INT> counts(polygons);
    std::memcpy(counts.data(), record + U_SIZE_EMRPOLYPOLYLINE, polygons * 4);
    // One figure with fewer than 2 points rejects the whole record. Negative counts go too, which
    // makes the sum in drawPolyPolygon meaningful.
    if (std::any_of(counts.begin(), counts.end(), [](INT count) { return count < 2; }))
      break;
    // The points follow the array of counts, so their place depends on the number of figures: 3
    // figures move them 12 bytes on.
    const std::size_t offset = U_SIZE_EMRPOLYPOLYLINE + polygons * 4;
    if (!(narrow ? readPoints16(record, size, offset, total, points)
                 : readPoints32(record, size, offset, total, points)))
      break;
    drawPolyPolygon(hdc, points, counts,
                    emr.iType == U_EMR_POLYPOLYGON || emr.iType == U_EMR_POLYPOLYGON16);
    break;
  }
  case U_EMR_BEGINPATH:
    BeginPath(hdc);
    break;
  case U_EMR_ENDPATH:
    EndPath(hdc);
    break;
  case U_EMR_ABORTPATH:
    lumdex::gdi::abortPath(hdc);
    break;
  case U_EMR_CLOSEFIGURE:
    lumdex::gdi::closeFigure(hdc);
    break;
  case U_EMR_FILLPATH:
    lumdex::gdi::fillPath(hdc);
    break;
  case U_EMR_STROKEPATH:
    lumdex::gdi::strokePath(hdc);
    break;
  case U_EMR_STROKEANDFILLPATH:
    StrokeAndFillPath(hdc);
    break;
  case U_EMR_SELECTCLIPPATH:
    if (const auto* r = as<U_EMRSELECTCLIPPATH>(record, size))
      SelectClipPath(hdc, static_cast<int>(r->iMode));
    break;
  case U_EMR_INTERSECTCLIPRECT:
    if (const auto* r = as<U_EMRINTERSECTCLIPRECT>(record, size))
      IntersectClipRect(hdc, r->rclClip.left, r->rclClip.top, r->rclClip.right, r->rclClip.bottom);
    break;
  case U_EMR_STRETCHDIBITS:
    if (const auto* r = as<U_EMRSTRETCHDIBITS>(record, size)) {
      DibCopy dib;
      // Each offset is checked before it is subtracted from the size, so the remaining length
      // cannot wrap around. The palette and pixel parts may lie anywhere in the record.
      if (r->offBmiSrc > size || r->cbBmiSrc > size - r->offBmiSrc || r->offBitsSrc > size ||
          r->cbBitsSrc > size - r->offBitsSrc ||
          !copyDib(record + r->offBmiSrc, r->cbBmiSrc, record + r->offBitsSrc, r->cbBitsSrc, dib))
        break;
      StretchDIBits(hdc, r->Dest.x, r->Dest.y, r->cDest.x, r->cDest.y, r->Src.x, r->Src.y,
                    r->cSrc.x, r->cSrc.y, dib.bits, dib.info, r->iUsageSrc, r->dwRop);
    }
    break;
  case U_EMR_EXTTEXTOUTW:
    if (const auto* r = as<U_EMREXTTEXTOUTW>(record, size)) {
      const U_EMRTEXT& text = r->emrtext;
      const std::size_t textStart = offsetof(U_EMREXTTEXTOUTW, emrtext);
      const bool rect = !(text.fOptions & U_ETO_NO_RECT);
      // The rectangle is left out of the record when U_ETO_NO_RECT is set, so the field with the
      // offset of the advances moves forward by the rectangle's size.
      const std::size_t dxField = textStart + sizeof(U_EMRTEXT) + (rect ? sizeof(U_RECTL) : 0);
      if (dxField + 4 > size || text.nChars > kMostPoints || text.offString > size ||
          text.nChars * 2ull > size - text.offString)
        break;
      std::uint32_t offDx;
      std::memcpy(&offDx, record + dxField, 4);
      std::u16string string(text.nChars, u'\0');
      std::memcpy(string.data(), record + text.offString, text.nChars * 2);
      std::vector<INT> advances;
      // Advances that are absent or do not fit are left out, and the text is then spaced by the
      // font instead of being dropped.
      if (offDx != 0 && offDx <= size && text.nChars * 4ull <= size - offDx) {
        advances.resize(text.nChars);
        std::memcpy(advances.data(), record + offDx, text.nChars * 4);
      }
      RECT clip{};
      if (rect)
        std::memcpy(&clip, record + textStart + sizeof(U_EMRTEXT), sizeof clip);
      // Keeps just the three options ExtTextOutW acts on, so libuemf's own flags do not get
      // through.
      const UINT options = text.fOptions & (ETO_OPAQUE | ETO_CLIPPED | ETO_GLYPH_INDEX);
      ExtTextOutW(hdc, text.ptlReference.x, text.ptlReference.y, options, rect ? &clip : nullptr,
                  string.data(), text.nChars, advances.empty() ? nullptr : advances.data());
    }
    break;
  default:
    break;
  }
}

void playEnhanced(HDC hdc, const MetafileObject& metafile, const RECT& rect) {
  const BYTE* bytes = metafile.bytes();
  U_EMRHEADER header{};
  std::memcpy(&header, bytes, std::min<std::size_t>(sizeof header, metafile.size));
  Player player(hdc, rect);
  // Frame, table and first transform must be in place before the first record: records that draw
  // may come before any that sets a mapping.
  player.setFrame(header, true);
  player.resizeTable(header.nHandles);
  player.apply();
  // Starts behind the header, whose length varies. The sizes were checked when the metafile was
  // set, so each step stays within the block.
  std::size_t at = header.emr.nSize;
  while (at + sizeof(U_EMR) <= metafile.size) {
    U_EMR record;
    std::memcpy(&record, bytes + at, sizeof record);
    if (record.iType == U_EMR_EOF || record.nSize < sizeof(U_EMR))
      break;
    playEnhancedRecord(player, bytes + at, record.nSize);
    at += record.nSize;
  }
}

// ----- Windows metafiles -----

// A Windows metafile record: its parameter words after the size and function.
class WmfRecord {
public:
  WmfRecord(const BYTE* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}
  std::size_t words() const { return (m_size - 6) / 2; }
  bool has(std::size_t count) const { return words() >= count; }
  std::int16_t word(std::size_t index) const {
    std::int16_t value;
    // Copied instead of read through a pointer, because these records are aligned to 2 bytes only.
    std::memcpy(&value, m_bytes + 6 + index * 2, 2);
    return value;
  }
  std::uint16_t unsignedWord(std::size_t index) const {
    return static_cast<std::uint16_t>(word(index));
  }
  COLORREF color(std::size_t index) const {
    // The low word holds red and green and the high word blue, as in a COLORREF: words 0x8040 and
    // 0x0020 give 0x00208040.
    return static_cast<COLORREF>(unsignedWord(index)) |
           static_cast<COLORREF>(unsignedWord(index + 1)) << 16;
  }
  const BYTE* at(std::size_t index) const { return m_bytes + 6 + index * 2; }
  // Only for an index that has() has confirmed; beyond the record the subtraction would wrap.
  std::size_t bytesFrom(std::size_t index) const { return m_size - 6 - index * 2; }

private:
  const BYTE* m_bytes;
  std::size_t m_size;
};

void playWindowsRecord(Player& player, const WmfRecord& r, BYTE type) {
  HDC hdc = player.dc();
  Mapping& m = player.mapping();
  std::vector<POINT> points;
  // Points are stored x first, unlike the parameters of most other records here. The count is
  // capped before it is doubled.
  auto readPoints = [&r, &points](std::size_t first, std::size_t count) {
    if (count > kMostPoints || !r.has(first + count * 2))
      return false;
    points.resize(count);
    for (std::size_t i = 0; i < count; ++i)
      points[i] = {r.word(first + 2 * i), r.word(first + 2 * i + 1)};
    return true;
  };
  switch (type) {
  case U_WMR_SETWINDOWORG:
  case U_WMR_SETVIEWPORTORG:
    // Parameters are stored last argument first, so word 0 is y and word 1 is x; the move, line
    // and extent records follow the same order.
    if (r.has(2)) {
      (type == U_WMR_SETWINDOWORG ? m.windowX : m.viewportX) = r.word(1);
      (type == U_WMR_SETWINDOWORG ? m.windowY : m.viewportY) = r.word(0);
      player.apply();
    }
    break;
  case U_WMR_SETWINDOWEXT:
  case U_WMR_SETVIEWPORTEXT:
    if (r.has(2) && r.word(0) != 0 && r.word(1) != 0) {
      if (type == U_WMR_SETWINDOWEXT) {
        m.windowWidth = r.word(1);
        m.windowHeight = r.word(0);
        m.windowSized = true;
      } else {
        // Recorded in the mapping but without effect on the picture, since apply() leaves the
        // viewport out while the window fills the rectangle.
        m.viewportWidth = r.word(1);
        m.viewportHeight = r.word(0);
      }
      player.apply();
    }
    break;
  case U_WMR_SETMAPMODE:
    // The window fills the rectangle whatever the mode: only the mode's record is kept.
    if (r.has(1) && r.word(0) >= MM_TEXT && r.word(0) <= MM_ANISOTROPIC)
      m.mapMode = r.word(0);
    break;
  case U_WMR_SAVEDC:
    player.save();
    break;
  case U_WMR_RESTOREDC:
    if (r.has(1))
      player.restore(r.word(0));
    break;
  case U_WMR_CREATEPENINDIRECT:
    // Word 2 is the unused y part of the pen's width, so the colour starts at word 3. The new pen
    // takes the first free slot, the way later records number it.
    if (r.has(5))
      player.placeFirstFree(CreatePen(r.word(0), r.word(1), r.color(3)));
    break;
  case U_WMR_CREATEBRUSHINDIRECT:
    if (r.has(4)) {
      const LOGBRUSH brush{r.unsignedWord(0), r.color(1), r.unsignedWord(3)};
      player.placeFirstFree(brush.lbStyle == BS_SOLID || brush.lbStyle == BS_NULL ||
                                    brush.lbStyle == BS_HATCHED
                                ? CreateBrushIndirect(&brush)
                                : CreateSolidBrush(brush.lbColor));
    }
    break;
  case U_WMR_CREATEFONTINDIRECT:
    // Five words and eight single bytes come to 9 words; the face name starts after them and may
    // be missing.
    if (r.has(9)) {
      LOGFONTW logFont{};
      logFont.lfHeight = r.word(0);
      logFont.lfWidth = r.word(1);
      logFont.lfEscapement = r.word(2);
      logFont.lfOrientation = r.word(3);
      logFont.lfWeight = r.word(4);
      const BYTE* bytes = r.at(5);
      logFont.lfItalic = bytes[0];
      logFont.lfUnderline = bytes[1];
      logFont.lfStrikeOut = bytes[2];
      logFont.lfCharSet = bytes[3];
      logFont.lfOutPrecision = bytes[4];
      logFont.lfClipPrecision = bytes[5];
      logFont.lfQuality = bytes[6];
      logFont.lfPitchAndFamily = bytes[7];
      const std::size_t room = std::min<std::size_t>(r.bytesFrom(9), LF_FACESIZE);
      const char* face = reinterpret_cast<const char*>(r.at(9));
      // The name may lack a terminator, so the search stops at the end of the record or after
      // LF_FACESIZE bytes.
      const std::size_t length = strnlen(face, room);
      const std::u16string name =
          wideOf(face, std::min<std::size_t>(length, LF_FACESIZE - 1), logFont.lfCharSet);
      // copy() writes no terminator. The structure starts zeroed and one place is left free, which
      // ends the name.
      name.copy(logFont.lfFaceName, std::min<std::size_t>(name.size(), LF_FACESIZE - 1));
      player.placeFirstFree(CreateFontIndirectW(&logFont));
    }
    break;
  case U_WMR_SELECTOBJECT:
    if (r.has(1))
      player.select(r.unsignedWord(0));
    break;
  case U_WMR_DELETEOBJECT:
    if (r.has(1))
      player.release(r.unsignedWord(0));
    break;
  case U_WMR_SETBKMODE:
    if (r.has(1))
      SetBkMode(hdc, r.word(0));
    break;
  case U_WMR_SETPOLYFILLMODE:
    if (r.has(1))
      SetPolyFillMode(hdc, r.word(0));
    break;
  case U_WMR_SETTEXTALIGN:
    if (r.has(1))
      SetTextAlign(hdc, r.unsignedWord(0));
    break;
  case U_WMR_SETBKCOLOR:
    if (r.has(2))
      SetBkColor(hdc, r.color(0));
    break;
  case U_WMR_SETTEXTCOLOR:
    if (r.has(2))
      SetTextColor(hdc, r.color(0));
    break;
  case U_WMR_MOVETO:
    if (r.has(2))
      MoveToEx(hdc, r.word(1), r.word(0), nullptr);
    break;
  case U_WMR_LINETO:
    if (r.has(2))
      LineTo(hdc, r.word(1), r.word(0));
    break;
  case U_WMR_POLYLINE:
  case U_WMR_POLYGON:
    // Word 0 is the number of points, and the points start at word 1.
    if (r.has(1) && readPoints(1, r.unsignedWord(0))) {
      if (type == U_WMR_POLYLINE)
        Polyline(hdc, points.data(), static_cast<int>(points.size()));
      else
        Polygon(hdc, points.data(), static_cast<int>(points.size()));
    }
    break;
  case U_WMR_POLYPOLYGON:
    if (r.has(1)) {
      const std::size_t polygons = r.unsignedWord(0);
      if (polygons == 0 || !r.has(1 + polygons))
        break;
      // The counts come first, then all the points. Two polygons of 3 and 4 points have counts in
      // words 1 and 2 and 14 words of coordinates from word 3.
      std::vector<INT> counts(polygons);
      std::size_t total = 0;
      for (std::size_t i = 0; i < polygons; ++i) {
        counts[i] = r.unsignedWord(1 + i);
        total += static_cast<std::size_t>(counts[i]);
      }
      if (std::any_of(counts.begin(), counts.end(), [](INT count) { return count < 2; }) ||
          !readPoints(1 + polygons, total))
        break;
      drawPolyPolygon(hdc, points, counts, true);
    }
    break;
  case U_WMR_RECTANGLE:
  case U_WMR_ELLIPSE:
    if (r.has(4)) {
      // Bottom, right, top, left.
      if (type == U_WMR_RECTANGLE)
        Rectangle(hdc, r.word(3), r.word(2), r.word(1), r.word(0));
      else
        lumdex::gdi::drawEllipse(hdc, r.word(3), r.word(2), r.word(1), r.word(0));
    }
    break;
  case U_WMR_ARC:
    if (r.has(8))
      lumdex::gdi::drawArc(hdc, r.word(7), r.word(6), r.word(5), r.word(4),
                           POINT{r.word(3), r.word(2)}, POINT{r.word(1), r.word(0)});
    break;
  case U_WMR_TEXTOUT:
    if (r.has(1)) {
      // The length is signed in the record; a negative one is taken as an empty string.
      const std::size_t length = static_cast<std::size_t>(std::max<std::int16_t>(r.word(0), 0));
      // Text is padded to whole words. Five bytes take 3 words, so y follows in word 4 and x in
      // word 5.
      const std::size_t stringWords = (length + 1) / 2;
      if (!r.has(1 + stringWords + 2))
        break;
      const std::u16string text =
          wideOf(reinterpret_cast<const char*>(r.at(1)), length, player.selectedCharSet());
      TextOutW(hdc, r.word(1 + stringWords + 1), r.word(1 + stringWords), text.data(),
               static_cast<int>(text.size()));
    }
    break;
  case U_WMR_EXTTEXTOUT:
    if (r.has(4)) {
      const int y = r.word(0);
      const int x = r.word(1);
      const std::size_t length = static_cast<std::size_t>(std::max<std::int16_t>(r.word(2), 0));
      const UINT options = r.unsignedWord(3);
      std::size_t next = 4;
      RECT clip{};
      // The record holds a rectangle only if one of these options is set; otherwise the text
      // starts directly at word 4.
      const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
      if (hasRect) {
        if (!r.has(next + 4))
          break;
        // This rectangle is in natural order, left, top, right, bottom, unlike the boxes of the
        // shape records.
        clip = {r.word(next), r.word(next + 1), r.word(next + 2), r.word(next + 3)};
        next += 4;
      }
      const std::size_t stringWords = (length + 1) / 2;
      if (!r.has(next + stringWords))
        break;
      const std::u16string text =
          wideOf(reinterpret_cast<const char*>(r.at(next)), length, player.selectedCharSet());
      next += stringWords;
      std::vector<INT> advances;
      // One advance per byte: kept when every byte made one character.
      if (r.has(next + length) && text.size() == length) {
        for (std::size_t i = 0; i < length; ++i)
          advances.push_back(r.word(next + i));
      }
      // The glyph index option is masked out because the text has just been converted to
      // characters.
      ExtTextOutW(hdc, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), hasRect ? &clip : nullptr,
                  text.data(), static_cast<UINT>(text.size()),
                  advances.empty() ? nullptr : advances.data());
    }
    break;
  case U_WMR_STRETCHDIB:
  case U_WMR_DIBSTRETCHBLT: {
    // Raster operation (two words), [colour use,] source height, width, y, x, destination
    // height, width, y, x, then the DIB.
    const bool stretchDib = type == U_WMR_STRETCHDIB;
    const std::size_t fixed = stretchDib ? 11 : 10;
    if (!r.has(fixed))
      break;
    const DWORD rop = static_cast<DWORD>(r.unsignedWord(0)) | static_cast<DWORD>(r.unsignedWord(1))
                                                                  << 16;
    // The colour use word exists in just one of the two records and shifts everything after it by
    // one.
    const std::size_t base = stretchDib ? 3 : 2;
    const UINT usage = stretchDib ? r.unsignedWord(2) : DIB_RGB_COLORS;
    const int sourceHeight = r.word(base);
    const int sourceWidth = r.word(base + 1);
    const int sourceY = r.word(base + 2);
    const int sourceX = r.word(base + 3);
    const int height = r.word(base + 4);
    const int width = r.word(base + 5);
    const int y = r.word(base + 6);
    const int x = r.word(base + 7);
    if (!lumdex::gdi::ropUsesSource(rop)) {
      // No source: the record may carry no bitmap at all.
      PatBlt(hdc, x, y, width, height, rop);
      break;
    }
    const BYTE* dibStart = r.at(fixed);
    const std::size_t dibSize = r.bytesFrom(fixed);
    if (dibSize < sizeof(BITMAPINFOHEADER))
      break;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dibStart, sizeof header);
    // The record does not say where the pixels start, so the length of header and table is worked
    // out here: 40 bytes plus 16 colours of 4 bytes put them at byte 104.
    std::size_t infoBytes = header.biSize;
    if (header.biBitCount <= 8)
      infoBytes += (header.biClrUsed ? std::min<std::size_t>(header.biClrUsed, 256)
                                     : std::size_t{1} << std::min<int>(header.biBitCount, 8)) *
                   (usage == DIB_PAL_COLORS ? 2 : 4);
    else if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof header)
      infoBytes += 12;
    DibCopy dib;
    // Checked first, so that the subtraction for the pixel part cannot wrap; copyDib then tests
    // the contents.
    if (infoBytes > dibSize ||
        !copyDib(dibStart, infoBytes, dibStart + infoBytes, dibSize - infoBytes, dib))
      break;
    StretchDIBits(hdc, x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight, dib.bits,
                  dib.info, usage, rop);
    break;
  }
  default:
    // Escapes and every other record are passed over.
    break;
  }
}

void playWindows(HDC hdc, const MetafileObject& metafile, const RECT& rect) {
  const BYTE* bytes = metafile.bytes();
  std::size_t headerSize = 0;
  // The block was checked when it was set; this run is needed again for the header's length.
  if (!windowsRecordsFit(bytes, metafile.size, headerSize))
    return;
  const std::uint16_t objects = static_cast<std::uint16_t>(bytes[10] | bytes[11] << 8);
  Player player(hdc, rect);
  // Must come before apply(), so that the first transform already fits the window to the
  // rectangle.
  player.fitWindow(metafile.hasPicture ? &metafile.picture : nullptr);
  player.resizeTable(objects);
  player.apply();
  std::size_t at = headerSize;
  while (at + 6 <= metafile.size) {
    std::uint32_t words;
    std::memcpy(&words, bytes + at, 4);
    const std::size_t size = static_cast<std::size_t>(words) * 2;
    if (words < 3 || size > metafile.size - at)
      break;
    // A record that libuemf finds malformed ends the play; what has been drawn before it stays.
    if (U_WMRRECSAFE_get(reinterpret_cast<const char*>(bytes + at),
                         reinterpret_cast<const char*>(bytes + metafile.size)) == 0)
      break;
    const BYTE type = bytes[at + 4];
    // The type is only the low byte of the function, so the high byte must be zero as well for the
    // end record.
    if (type == U_WMR_EOF && bytes[at + 5] == 0)
      break;
    playWindowsRecord(player, WmfRecord(bytes + at, size), type);
    at += size;
  }
}

} // namespace

// The bytes are copied, so the caller may free its buffer at once. Bad input sets the last error
// and gives null.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits) {
  if (!bits || !enhancedRecordsFit(bits, size)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return addMetafile(copyOf(bits, size, true));
}

// The records are kept in their Windows form and not converted; the device context is ignored, and
// the picture serves at play time to suggest a window size.
HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* bits, HDC, const METAFILEPICT* picture) {
  std::size_t headerSize = 0;
  if (!bits || !windowsRecordsFit(bits, size, headerSize)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<MetafileObject> object = copyOf(bits, size, false);
  if (picture) {
    object->picture = *picture;
    object->hasPicture = true;
  }
  return addMetafile(std::move(object));
}

BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect) {
  const auto object = lumdex::findHandleAs<MetafileObject>(metafile, HandleKind::Metafile);
  // The device context is tested here because Player uses it without a check of its own.
  if (!object || !rect || !lumdex::deviceContextOf(hdc))
    return FALSE;
  if (object->enhanced)
    playEnhanced(hdc, *object, *rect);
  else
    playWindows(hdc, *object, *rect);
  // Reports that the play took place; skipped records, or a play that stopped early, do not change
  // the result.
  return TRUE;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  // Limited to metafile handles, so passing a pen or a font by mistake removes nothing and returns
  // FALSE.
  return lumdex::removeHandle(lumdex::handleId(metafile), {HandleKind::Metafile}) ? TRUE : FALSE;
}
