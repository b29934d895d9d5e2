// The shell's folders over file-system paths and the thumbnails of their files.

#include "platform/shell/WinShellFolder.h"

#include "platform/gdi/WinGdi.h"
#include "platform/win32/WinFileName.h"
#include "platform/win32/com/ComObject.h"
#include "platform/win32/guid/WinGuid.h"
#include "platform/win32/text/WinCase.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

// Turns file-system paths into item lists, folder objects and thumbnail bitmaps behind COM
// interfaces. A caller takes the root folder, parses an absolute path into an item list, binds to
// the folder it wants and asks that folder for the extractor of a single name. Folder objects hold
// just a path, so parsing, binding and asking for an extractor each check the disk afresh.
// GetLocation has to succeed before Extract, which works from the size, depth and flags stored
// there. The table of registered thumbnail providers is shared by all these objects and guarded by
// its own mutex.
const IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IExtractImage = {
    0xBB2E617C, 0x0920, 0x11D1, {0x9A, 0x0B, 0x00, 0xC0, 0x4F, 0xC2, 0xD6, 0xC1}};

namespace {

const HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

bool separator(char16_t c) {
  return c == u'/' || c == u'\\';
}

// The names an item list holds; false for a list that is no list of names.
bool namesOf(LPCITEMIDLIST items, std::vector<std::u16string>& names) {
  if (!items)
    return false;
  const auto* bytes = reinterpret_cast<const BYTE*>(items);
  while (true) {
    WORD count;
    // Copied out bytewise, so the list needs no particular alignment.
    std::memcpy(&count, bytes, sizeof count);
    if (count == 0)
      return true;
    // Two bytes of count and at least one UTF-16 unit make 4 the smallest item, and whole units
    // keep the count even: "ab" is stored with count 6.
    if (count < 4 || count % 2 != 0)
      return false;
    std::u16string name((count - 2) / 2, u'\0');
    std::memcpy(name.data(), bytes + 2, count - 2);
    // A name must stay a single path part. A separator or a dot part would let joined() lead out
    // of the folder, and an embedded NUL would cut the path short where it is passed on as a C
    // string.
    if (name == u"." || name == u".." ||
        std::any_of(name.begin(), name.end(), [](char16_t c) { return c == 0 || separator(c); }))
      return false;
    names.push_back(std::move(name));
    bytes += count;
  }
}

// A new item list of the names, from the task allocator.
LPITEMIDLIST itemsOf(const std::vector<std::u16string>& names) {
  // Starts with the 2 bytes of the closing zero count. For "a" and "bc" the total is 2 + 4 + 6 =
  // 12. No names at all give a valid list of just the terminator, which stands for the folder
  // itself.
  std::size_t size = 2;
  for (const std::u16string& name : names)
    size += 2 + name.size() * 2;
  auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(size));
  if (!bytes)
    return nullptr;
  BYTE* at = bytes;
  for (const std::u16string& name : names) {
    const WORD count = static_cast<WORD>(2 + name.size() * 2);
    std::memcpy(at, &count, sizeof count);
    std::memcpy(at + 2, name.data(), name.size() * 2);
    at += count;
  }
  const WORD end = 0;
  std::memcpy(at, &end, sizeof end);
  return reinterpret_cast<LPITEMIDLIST>(bytes);
}

std::u16string joined(const std::u16string& folder, const std::vector<std::u16string>& names) {
  std::u16string path = folder;
  for (const std::u16string& name : names) {
    // The root already ends in "/", so "/" with "a" and "b" gives "/a/b" and not "//a/b". Without
    // names the folder comes back unchanged.
    if (path.empty() || path.back() != u'/')
      path += u'/';
    path += name;
  }
  return path;
}

// stat of the UTF-16 path; false when it names nothing.
bool statOf(const std::u16string& path, struct stat& status) {
  // stat follows symbolic links: a link whose target is gone counts as missing, and a link to a
  // folder passes as a folder in BindToObject.
  return ::stat(lumdex::systemNameFromUtf16(path.c_str()).c_str(), &status) == 0;
}

struct Providers {
  std::mutex mutex;
  std::map<std::u16string, lumdex::shell::ThumbnailProvider> byExtension;
};

Providers& providers() {
  // Never deleted, so the table stays usable for code that still runs while static objects are
  // destroyed at exit.
  static auto* const instance = new Providers;
  return *instance;
}

std::u16string lowered(std::u16string text) {
  for (char16_t& c : text)
    c = lumdex::caseLower(c);
  return text;
}

// Looks up the text after the last dot, in lower case: "/x/Photo.JPG" asks for "jpg" and
// "/x/a.tar.gz" for "gz". A dot in a folder's name does not count, so "/a.b/c" has no extension.
std::optional<lumdex::shell::ThumbnailProvider> providerFor(const std::u16string& path) {
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string::npos || path.find(u'/', dot) != std::u16string::npos)
    return std::nullopt;
  Providers& all = providers();
  std::lock_guard lock(all.mutex);
  const auto found = all.byExtension.find(lowered(path.substr(dot + 1)));
  if (found == all.byExtension.end())
    return std::nullopt;
  // Returns a copy, so the provider runs after the lock is released. A slow one does not hold up
  // other lookups, and one that calls setThumbnailProvider does not deadlock.
  return found->second;
}

QString qPath(const std::u16string& path) {
  return QFile::decodeName(QByteArray::fromStdString(lumdex::systemNameFromUtf16(path.c_str())));
}

// The desktop's cached thumbnail: the smallest size at least as large as asked, else the largest;
// an entry counts only while it names the file's URI and modification time.
QImage cachedThumbnail(const std::u16string& path, int largest) {
  struct stat status {};
  if (!statOf(path, status))
    return {};
  // The encoded URI serves twice: its MD5 in hex is the file name of the cache entry, and the same
  // bytes must match the URI stored inside the image.
  const QByteArray uri = QUrl::fromLocalFile(qPath(path)).toEncoded();
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
      QStringLiteral(".png");
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                        QStringLiteral("/thumbnails/");
  // The order from small to large matters, because the loop stops at the first valid entry that is
  // big enough. Asked for 96, a valid "normal" entry ends it; asked for 200, "large" replaces
  // "normal" when valid, else "normal" is kept.
  const std::pair<int, const char*> sizes[] = {{128, "normal"}, {256, "large"}};
  QImage chosen;
  for (const auto& [size, folder] : sizes) {
    QImage image(cache + QLatin1String(folder) + QLatin1Char('/') + name, "PNG");
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")).toUtf8() != uri)
      continue;
    bool number = false;
    const qlonglong modified = image.text(QStringLiteral("Thumb::MTime")).toLongLong(&number);
    if (!number || modified != static_cast<qlonglong>(status.st_mtime))
      continue;
    chosen = std::move(image);
    if (size >= largest)
      break;
  }
  return chosen;
}

// The size `width` × `height` takes in `box`: stretched to it, or fitted with its proportions.
QSize fittedSize(QSize picture, QSize box, bool aspect) {
  if (!aspect || picture.isEmpty())
    return box;
  const double scale = std::min(static_cast<double>(box.width()) / picture.width(),
                                static_cast<double>(box.height()) / picture.height());
  return QSize(
      std::clamp(static_cast<int>(std::lround(picture.width() * scale)), 1, box.width()),
      std::clamp(static_cast<int>(std::lround(picture.height() * scale)), 1, box.height()));
}

// Renders the first page directly at its target size, which keeps it sharper than scaling a
// finished image. A document that fails to load or has no pages gives a null image, and Extract
// goes on to the registered provider.
QImage pdfPage(const std::u16string& path, QSize box, bool aspect) {
  QPdfDocument document;
  if (document.load(qPath(path)) != QPdfDocument::Error::None || document.pageCount() < 1)
    return {};
  const QSizeF page = document.pagePointSize(0);
  return document.render(0, fittedSize(page.toSize(), box, aspect));
}

// Any refusal or malformed answer ends as a null image. The pixel count must equal width × height
// exactly, since the row copies below rely on it to stay inside the vector.
QImage providedPicture(const std::u16string& path, QSize box) {
  const auto provider = providerFor(path);
  lumdex::shell::ThumbnailPicture picture;
  if (!provider || !*provider || !(*provider)(path, box.width(), box.height(), picture) ||
      picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * picture.height)
    return {};
  QImage image(picture.width, picture.height, QImage::Format_ARGB32);
  // Copied row by row, as the image's scan lines are addressed separately; the 0xAARRGGBB values
  // already have the layout of Format_ARGB32.
  for (int y = 0; y < picture.height; ++y)
    std::memcpy(image.scanLine(y),
                picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                static_cast<std::size_t>(picture.width) * 4);
  return image;
}

// The picture as a bottom-up DIB section of the depth: 16 (5-5-5), 24 or 32 bits.
HBITMAP sectionOf(const QImage& picture, DWORD depth) {
  // Any depth other than 16 or 24, such as 8, falls back to 32.
  const WORD bits = depth == 16 ? 16 : depth == 24 ? 24 : 32;
  const QImage::Format format = bits == 16   ? QImage::Format_RGB555
                                : bits == 24 ? QImage::Format_BGR888
                                             : QImage::Format_RGB32;
  const QImage image = picture.convertToFormat(format);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width();
  info.bmiHeader.biHeight = image.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits;
  info.bmiHeader.biCompression = BI_RGB;
  void* pixels = nullptr;
  const HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!section || !pixels)
    return section;
  // DIB rows are padded to a multiple of 4 bytes. At 24 bits a width of 5 uses 15 bytes and gets a
  // stride of (120 + 31) / 32 * 4 = 16.
  const std::size_t stride = (static_cast<std::size_t>(image.width()) * bits + 31) / 32 * 4;
  const std::size_t used = static_cast<std::size_t>(image.width()) * bits / 8;
  for (int y = 0; y < image.height(); ++y) {
    // The positive height makes the section bottom-up, so the image's first row goes last: with 3
    // rows, y = 0 lands in row 2.
    BYTE* row = static_cast<BYTE*>(pixels) + stride * (image.height() - 1 - y);
    std::memcpy(row, image.constScanLine(y), used);
    if (bits == 32)
      for (std::size_t x = 3; x < used; x += 4)
        row[x] = 0; // GDI's pixels leave the fourth byte 0
  }
  return section;
}

// Holds one file's path and the request last given to GetLocation. Until then the size is 0 × 0,
// which Extract refuses with E_FAIL.
class ExtractImage final : public lumdex::com::RefCounted<IExtractImage> {
public:
  explicit ExtractImage(std::u16string path) : m_path(std::move(path)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IExtractImage}, object);
  }

  HRESULT GetLocation(LPWSTR pathBuffer, DWORD capacity, DWORD*, const SIZE* size,
                      DWORD colourDepth, DWORD* flags) override {
    if (!size || !flags)
      return E_INVALIDARG;
    m_size = *size;
    m_depth = colourDepth;
    m_flags = *flags;
    if (pathBuffer && capacity > 0) {
      // The capacity includes the terminator: with 5, "/a/b.png" is cut to "/a/b" and a NUL.
      const std::size_t length = std::min<std::size_t>(capacity - 1, m_path.size());
      std::copy_n(m_path.data(), length, pathBuffer);
      pathBuffer[length] = 0;
    }
    return S_OK;
  }

  HRESULT Extract(HBITMAP* bitmap) override {
    if (!bitmap)
      return E_POINTER;
    *bitmap = nullptr;
    if (m_size.cx <= 0 || m_size.cy <= 0)
      return E_FAIL;
    const QSize box(m_size.cx, m_size.cy);
    const bool aspect = m_flags & IEIFLAG_ASPECT;
    // The sources run from cheapest to most specific, each tried only while there is no picture
    // yet. A PDF that cannot be rendered therefore still reaches a provider registered for "pdf".
    QImage picture = cachedThumbnail(m_path, std::max(box.width(), box.height()));
    if (picture.isNull() && lowered(m_path).ends_with(u".pdf"))
      picture = pdfPage(m_path, box, aspect);
    if (picture.isNull())
      picture = providedPicture(m_path, box);
    if (picture.isNull())
      return E_FAIL;
    const QSize size = fittedSize(picture.size(), box, aspect);
    // Over white, at its size.
    QImage tile(size, QImage::Format_RGB32);
    tile.fill(Qt::white);
    {
      // The inner block ends the painter before sectionOf reads the tile.
      QPainter painter(&tile);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(QRect(QPoint(0, 0), size), picture);
    }
    *bitmap = sectionOf(tile, m_depth);
    return *bitmap ? S_OK : E_OUTOFMEMORY;
  }

private:
  std::u16string m_path;
  SIZE m_size{0, 0};
  DWORD m_depth = 32;
  DWORD m_flags = 0;
};

// An immutable folder path behind IShellFolder. Item lists are always relative to it, so a list
// from one folder means something else in another.
class ShellFolder final : public lumdex::com::RefCounted<IShellFolder> {
public:
  // The folder at the absolute UTF-16 path with "/" separators; the desktop is "/".
  explicit ShellFolder(std::u16string path) : m_path(std::move(path)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return answer(riid, {&IID_IShellFolder}, object);
  }

  HRESULT ParseDisplayName(HWND, IBindCtx*, LPWSTR displayName, UINT* eaten, LPITEMIDLIST* items,
                           UINT* attributes) override {
    if (!items)
      return E_POINTER;
    *items = nullptr;
    if (!displayName || !*displayName)
      return E_INVALIDARG;
    const std::u16string_view name(displayName);
    // The desktop parses absolute paths, another folder paths inside it.
    if (separator(name.front()) != desktop())
      return E_INVALIDARG;
    // Splits at either separator and drops empty parts, so "\docs//a.pdf" becomes "docs" and
    // "a.pdf". The loop runs one step past the end to flush the last part. A bare "/" leaves no
    // names and yields the empty list of the root itself.
    std::vector<std::u16string> names;
    std::u16string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
      if (i < name.size() && !separator(name[i])) {
        part += name[i];
        continue;
      }
      // Refused here because namesOf would reject a list containing such a part.
      if (part == u"." || part == u"..")
        return E_INVALIDARG;
      if (!part.empty())
        names.push_back(std::move(part));
      part.clear();
    }
    struct stat status {};
    if (!statOf(joined(m_path, names), status))
      return kNotFound;
    *items = itemsOf(names);
    if (!*items)
      return E_OUTOFMEMORY;
    if (eaten)
      *eaten = static_cast<UINT>(name.size());
    if (attributes)
      *attributes = 0;
    return S_OK;
  }

  // Accepts lists of several names, reaching a nested folder in one step; an empty list gives a
  // new object for this same folder.
  HRESULT BindToObject(LPCITEMIDLIST items, IBindCtx*, REFIID riid, void** object) override {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    std::vector<std::u16string> names;
    if (!namesOf(items, names))
      return E_INVALIDARG;
    if (!(riid == IID_IShellFolder || riid == IID_IUnknown))
      return E_NOINTERFACE;
    const std::u16string path = joined(m_path, names);
    struct stat status {};
    if (!statOf(path, status))
      return kNotFound;
    if (!S_ISDIR(status.st_mode))
      return E_INVALIDARG;
    *object = static_cast<IShellFolder*>(new ShellFolder(path));
    return S_OK;
  }

  // Takes exactly one list with exactly one name, so a file deeper down needs BindToObject on its
  // parent first. Whether a picture exists is not checked here; that shows only in Extract.
  HRESULT GetUIObjectOf(HWND, UINT count, const LPCITEMIDLIST* items, REFIID riid, UINT*,
                        void** object) override {
    if (!object)
      return E_POINTER;
    *object = nullptr;
    std::vector<std::u16string> names;
    if (count != 1 || !items || !namesOf(items[0], names) || names.size() != 1)
      return E_INVALIDARG;
    if (!(riid == IID_IExtractImage))
      return E_NOINTERFACE;
    const std::u16string path = joined(m_path, names);
    struct stat status {};
    if (!statOf(path, status))
      return kNotFound;
    *object = static_cast<IExtractImage*>(new ExtractImage(path));
    return S_OK;
  }

  // This and the other unimplemented methods with an object or list result still null it, so a
  // caller that tests only the pointer finds no stray value.
  HRESULT EnumObjects(HWND, DWORD, IEnumIDList** list) override {
    if (list)
      *list = nullptr;
    return E_NOTIMPL;
  }
  HRESULT BindToStorage(LPCITEMIDLIST, IBindCtx*, REFIID, void** object) override {
    if (object)
      *object = nullptr;
    return E_NOTIMPL;
  }
  HRESULT CompareIDs(LPARAM, LPCITEMIDLIST, LPCITEMIDLIST) override { return E_NOTIMPL; }
  HRESULT CreateViewObject(HWND, REFIID, void** object) override {
    if (object)
      *object = nullptr;
    return E_NOTIMPL;
  }
  HRESULT GetAttributesOf(UINT, const LPCITEMIDLIST*, UINT*) override { return E_NOTIMPL; }
  HRESULT GetDisplayNameOf(LPCITEMIDLIST, DWORD, STRRET*) override { return E_NOTIMPL; }
  HRESULT SetNameOf(HWND, LPCITEMIDLIST, LPCWSTR, DWORD, LPITEMIDLIST* newItem) override {
    if (newItem)
      *newItem = nullptr;
    return E_NOTIMPL;
  }

private:
  // The root is recognised by its path, so binding the desktop to an empty list gives a folder
  // that again parses absolute paths.
  bool desktop() const { return m_path == u"/"; }

  std::u16string m_path;
};

} // namespace

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
  if (!folder)
    return E_POINTER;
  *folder = new ShellFolder(u"/");
  return S_OK;
}

HRESULT SHGetMalloc(IMalloc** allocator) {
  return CoGetMalloc(MEMCTX_TASK, allocator);
}

namespace lumdex::shell {

void setThumbnailProvider(std::u16string_view extension, ThumbnailProvider provider) {
  Providers& all = providers();
  std::lock_guard lock(all.mutex);
  // Lower-cased as in providerFor, so "PDF" and "pdf" share one entry and a later call replaces
  // the earlier provider. A key with a dot would never be found, as lookups use only the text
  // after the last one.
  const std::u16string key = lowered(std::u16string(extension));
  if (provider)
    all.byExtension[key] = std::move(provider);
  else
    all.byExtension.erase(key);
}

} // namespace lumdex::shell
