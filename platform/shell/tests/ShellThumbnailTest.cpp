/*
 * Checks thumbnails from the item lists up to the finished bitmap. The extract function walks the
 * whole chain of shell interfaces for one file, and pictureOf decodes the resulting DIB section
 * into colours that can be compared. The tests supply pictures from three sources: cache entries
 * they write themselves, a generated PDF and a registered provider. Distinct fill colours show
 * which source was used, while sizes show how the picture was fitted. XDG_CACHE_HOME has to be
 * redirected before extraction so that only entries made by the test are found.
 */
#include "platform/shell/WinShellFolder.h"

#include "platform/gdi/WinGdi.h"
#include "platform/shell/tests/ShellTestSupport.h"
#include "platform/win32/guid/WinGuid.h"

#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using lumdex::shell::test::ScopedEnv;
using lumdex::shell::test::u16;
using lumdex::shell::test::writeFile;

// A decoded bitmap with width times height colours. It stays all zero and without pixels when the
// bitmap could not be read.
struct Picture {
  int width = 0;
  int height = 0;
  int bits = 0;
  std::vector<QColor> pixels; // rows top first

  // There is no range check: x and y must lie inside the picture, and an empty picture has no
  // valid position.
  QColor at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The DIB section's size, depth and colours (5-5-5 widened to 8 bits a channel).
Picture pictureOf(HBITMAP bitmap) {
  DIBSECTION section{};
  Picture picture;
  // GetObjectW fills a whole DIBSECTION only for a DIB section. Other bitmaps give a smaller size
  // and a null handle gives 0, and both end here as an empty picture.
  if (GetObjectW(bitmap, sizeof section, &section) != sizeof section || !section.dsBm.bmBits)
    return picture;
  picture.width = section.dsBmih.biWidth;
  picture.height = std::abs(section.dsBmih.biHeight);
  picture.bits = section.dsBmih.biBitCount;
  // A positive height means that the last row of the picture comes first in memory.
  const bool bottomUp = section.dsBmih.biHeight > 0;
  // Rows are padded to a multiple of four bytes. At 16 bits, 71 pixels fill 142 bytes, but (71 *
  // 16 + 31) / 32 * 4 gives a stride of 144.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * picture.bits + 31) / 32 * 4;
  for (int y = 0; y < picture.height; ++y) {
    const auto* row = static_cast<const BYTE*>(section.dsBm.bmBits) +
                      stride * (bottomUp ? picture.height - 1 - y : y);
    for (int x = 0; x < picture.width; ++x) {
      if (picture.bits == 16) {
        WORD value;
        std::memcpy(&value, row + x * 2, 2);
        // Red is in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; the top bit is unused.
        // Widening maps 31 to 255 exactly and 16 to 131, so pure colours can be compared without
        // tolerance.
        picture.pixels.emplace_back(((value >> 10) & 31) * 255 / 31, ((value >> 5) & 31) * 255 / 31,
                                    (value & 31) * 255 / 31);
      } else {
        // The bytes are stored as blue, green, red. At 32 bits the fourth byte is stepped over and
        // not compared.
        const BYTE* pixel = row + x * (picture.bits / 8);
        picture.pixels.emplace_back(pixel[2], pixel[1], pixel[0]);
      }
    }
  }
  return picture;
}

// A file's thumbnail the way the browser list asks for it: the folder parsed from the desktop and
// bound, the name parsed in it, its image extraction; every item list freed by the shell's
// allocator.
HRESULT extract(const std::u16string& path, int width, int height, DWORD depth, DWORD flags,
                HBITMAP* bitmap) {
  *bitmap = nullptr;
  // The separator stays with the folder: "/a/b.dwf" becomes "/a/" and "b.dwf". Without one, npos +
  // 1 wraps to 0, so the folder is empty and the desktop refuses it.
  const std::size_t slash = path.find_last_of(u"\\/");
  std::u16string folderName = path.substr(0, slash + 1);
  std::u16string fileName = path.substr(slash + 1);
  IMalloc* allocator = nullptr;
  IShellFolder* desktop = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || FAILED(SHGetDesktopFolder(&desktop)))
    return E_FAIL;
  LPITEMIDLIST folderItems = nullptr;
  IShellFolder* folder = nullptr;
  LPITEMIDLIST fileItems = nullptr;
  IExtractImage* image = nullptr;
  // Each step runs only if the one before succeeded, so result keeps the first failure. Pointers
  // not reached stay null, which tells the clean-up below what there is to release.
  HRESULT result = desktop->ParseDisplayName(nullptr, nullptr, folderName.data(), nullptr,
                                             &folderItems, nullptr);
  if (SUCCEEDED(result))
    result = desktop->BindToObject(folderItems, nullptr, IID_IShellFolder,
                                   reinterpret_cast<void**>(&folder));
  if (SUCCEEDED(result))
    result =
        folder->ParseDisplayName(nullptr, nullptr, fileName.data(), nullptr, &fileItems, nullptr);
  if (SUCCEEDED(result)) {
    LPCITEMIDLIST child = fileItems;
    result = folder->GetUIObjectOf(nullptr, 1, &child, IID_IExtractImage, nullptr,
                                   reinterpret_cast<void**>(&image));
  }
  if (SUCCEEDED(result)) {
    DWORD priority = 0;
    const SIZE size{width, height};
    WCHAR location[260];
    // GetLocation has to come before Extract, because it is the call that passes the size, depth
    // and flags. The location text itself is not checked.
    result = image->GetLocation(location, 260, &priority, &size, depth, &flags);
  }
  if (SUCCEEDED(result))
    result = image->Extract(bitmap);
  if (image) {
    // A count of zero shows that no reference was left behind. The order is from the inside out:
    // image, then folder, then desktop. The allocator is released last because it frees the item
    // lists.
    EXPECT_EQ(image->Release(), 0u);
  }
  if (fileItems)
    allocator->Free(fileItems);
  if (folder) {
    EXPECT_EQ(folder->Release(), 0u);
  }
  if (folderItems)
    allocator->Free(folderItems);
  EXPECT_EQ(desktop->Release(), 0u);
  allocator->Release();
  return result;
}

// A cache entry for the file: a picture of the colour naming the URI and modification time.
void writeCacheEntry(const fs::path& cache, const char* size, const fs::path& file, QSize picture,
                     QColor colour, long long modified) {
  // The encoded form matters, since both the file name and the URI text derive from it: "plan
  // 图.dwf" ends as "plan%20%E5%9B%BE.dwf". Hashing the plain path would give a name that the
  // lookup does not find.
  const QByteArray uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded();
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
  fs::create_directories(cache / "thumbnails" / size);
  QImage image(picture, QImage::Format_ARGB32);
  image.fill(colour);
  // These two texts tie the entry to one file in one state. Passing another modification time
  // makes the entry stale without touching the file.
  image.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(uri));
  image.setText(QStringLiteral("Thumb::MTime"), QString::number(modified));
  ASSERT_TRUE(image.save(
      QString::fromStdString((cache / "thumbnails" / size).string()) + "/" + name + ".png", "PNG"));
}

long long modifiedOf(const fs::path& file) {
  // Zeroed first, so a file that cannot be read gives 0. The time is in whole seconds, as the
  // cache entry stores it.
  struct stat status {};
  ::stat(file.c_str(), &status);
  return status.st_mtime;
}

using ShellThumbnails = lumdex::shell::test::TemporaryFolder;

// Covers the parsing rules: which paths give an item list, how the list is laid out, and which
// requests the desktop and a bound folder refuse.
TEST_F(ShellThumbnails, ItemListsNameExistingPathsOnly) {
  // The interfaces' public ids, and the one flag the callers pass.
  for (const auto& [iid, text] :
       {std::pair{&IID_IShellFolder, u"{000214E6-0000-0000-C000-000000000046}"},
        std::pair{&IID_IExtractImage, u"{BB2E617C-0920-11D1-9A0B-00C04FC2D6C1}"}}) {
    LPOLESTR name = nullptr;
    ASSERT_EQ(StringFromCLSID(*iid, &name), S_OK);
    EXPECT_EQ(std::u16string(name), text);
    CoTaskMemFree(name);
  }
  EXPECT_EQ(IEIFLAG_ASPECT, 0x4u);
  fs::create_directories(m_folder / "图纸" / "sub");
  writeFile(m_folder / "图纸" / "a.dwf", "x");
  IShellFolder* desktop = nullptr;
  ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
  // An absolute path with either separator and one at its end: one item per name.
  std::u16string path = u16(m_folder) + u"\\图纸/sub\\";
  LPITEMIDLIST items = nullptr;
  // The 99 is there to be overwritten; the 0 expected below would prove nothing if the variable
  // had started at 0.
  UINT eaten = 0, attributes = 99;
  ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, path.data(), &eaten, &items, &attributes),
            S_OK);
  // The count covers the whole text, including the separator at its end, although that adds no
  // item.
  EXPECT_EQ(eaten, path.size());
  EXPECT_EQ(attributes, 0u);
  std::vector<std::u16string> names;
  // Each item starts with a two-byte size that includes itself, followed by the name in UTF-16
  // without a terminator; a size of 0 ends the list. For "sub" the size is 8, and (8 - 2) / 2
  // gives its three characters.
  for (const BYTE* at = reinterpret_cast<const BYTE*>(items);;) {
    WORD count;
    std::memcpy(&count, at, 2);
    if (count == 0)
      break;
    names.emplace_back(reinterpret_cast<const char16_t*>(at + 2), (count - 2) / 2);
    at += count;
  }
  // The temporary folder adds at least one name of its own before the two made here. How many
  // depends on where it lies, so only the last two are compared.
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[names.size() - 2], u"图纸");
  EXPECT_EQ(names.back(), u"sub");
  IMalloc* allocator = nullptr;
  ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
  allocator->Free(items);

  struct Row {
    const char* name;
    std::u16string text;
    HRESULT result;
  } rows[] = {
      {"relative", u"图纸\\a.dwf", E_INVALIDARG},
      {"empty", u"", E_INVALIDARG},
      {"parent", u16(m_folder) + u"/图纸/../图纸/a.dwf", E_INVALIDARG},
      {"missing", u16(m_folder) + u"/图纸/b.dwf", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"drive", u"C:\\图纸\\a.dwf", E_INVALIDARG},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::u16string text = row.text;
    // Starts as a non-null pointer that is no item list, so the null check below shows that a
    // failed parse clears the output.
    items = reinterpret_cast<LPITEMIDLIST>(&text);
    EXPECT_EQ(desktop->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &items, nullptr),
              row.result);
    EXPECT_EQ(items, nullptr);
  }

  // A file is no folder to bind to; a folder hands out image extraction of its files only.
  path = u16(m_folder) + u"/图纸";
  ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, path.data(), nullptr, &items, nullptr),
            S_OK);
  IShellFolder* folder = nullptr;
  ASSERT_EQ(
      desktop->BindToObject(items, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder)),
      S_OK);
  allocator->Free(items);
  std::u16string name = u"a.dwf";
  ASSERT_EQ(folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &items, nullptr),
            S_OK);
  void* object = nullptr;
  EXPECT_EQ(folder->BindToObject(items, nullptr, IID_IShellFolder, &object), E_INVALIDARG);
  LPCITEMIDLIST child = items;
  // An interface other than image extraction is refused with its own code, while asking for more
  // than one item is an invalid argument.
  EXPECT_EQ(folder->GetUIObjectOf(nullptr, 1, &child, IID_IShellFolder, nullptr, &object),
            E_NOINTERFACE);
  EXPECT_EQ(folder->GetUIObjectOf(nullptr, 2, &child, IID_IExtractImage, nullptr, &object),
            E_INVALIDARG);
  // Checked once for the three refusals above, none of which may hand out an object.
  EXPECT_EQ(object, nullptr);
  allocator->Free(items);
  // A bound folder takes the name of something in it, not a path that starts with a separator.
  name = u"/图纸/a.dwf";
  EXPECT_EQ(folder->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &items, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(folder->Release(), 0u);
  EXPECT_EQ(desktop->Release(), 0u);
  allocator->Release();
}

TEST_F(ShellThumbnails, TheDesktopCacheServesEntriesThatNameTheFileAsItIs) {
  const fs::path cache = m_folder / "cache";
  ScopedEnv cacheHome("XDG_CACHE_HOME", cache.string());
  const fs::path file = m_folder / "plan 图.dwf";
  // The content is no drawing and no provider is registered, so a picture can only come from the
  // cache.
  writeFile(file, "no picture of its own");
  const long long modified = modifiedOf(file);
  writeCacheEntry(cache, "normal", file, {128, 90}, Qt::red, modified);
  writeCacheEntry(cache, "large", file, {256, 180}, Qt::blue, modified);

  struct Row {
    const char* name;
    SIZE asked;
    DWORD depth;
    DWORD flags;
    QSize size;
    QColor colour;
    int bits;
  } rows[] = {
      // The smallest entry at least as large as asked, fitted with its proportions.
      {"normal", {100, 100}, 32, IEIFLAG_ASPECT, {100, 70}, Qt::red, 32},
      {"large", {200, 200}, 24, IEIFLAG_ASPECT, {200, 141}, Qt::blue, 24},
      {"stretched", {60, 80}, 16, 0, {60, 80}, Qt::red, 16},
  };
  // With IEIFLAG_ASPECT the picture is fitted into the asked size: 128 x 90 into 100 x 100 gives
  // 100 x 70 (70.3), and 256 x 180 into 200 x 200 gives 200 x 141 (140.6). Without the flag it is
  // stretched to exactly 60 x 80.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(extract(u16(file), row.asked.cx, row.asked.cy, row.depth, row.flags, &bitmap), S_OK);
    const Picture picture = pictureOf(bitmap);
    EXPECT_EQ(QSize(picture.width, picture.height), row.size);
    EXPECT_EQ(picture.bits, row.bits);
    // Red means that the normal entry was used and blue the large one. The middle is read to stay
    // clear of the edges.
    EXPECT_EQ(picture.at(picture.width / 2, picture.height / 2), row.colour);
    DeleteObject(bitmap);
  }

  // An entry of another modification time is not used: the largest that holds serves.
  writeCacheEntry(cache, "large", file, {256, 180}, Qt::blue, modified - 1);
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(extract(u16(file), 200, 200, 32, IEIFLAG_ASPECT, &bitmap), S_OK);
  // The large entry is now a second too old, so the red one of 128 x 90 is enlarged to 200 wide,
  // although it is smaller than asked.
  EXPECT_EQ(pictureOf(bitmap).at(100, 70), QColor(Qt::red));
  DeleteObject(bitmap);
  // With no entry that holds and no provider there is no thumbnail.
  fs::rename(cache / "thumbnails" / "normal", cache / "thumbnails" / "old");
  // After the rename only the stale large entry is left in a folder that is looked at, and it must
  // not be used as a last resort.
  EXPECT_EQ(extract(u16(file), 100, 100, 16, IEIFLAG_ASPECT, &bitmap), E_FAIL);
  EXPECT_EQ(bitmap, nullptr);
}

TEST_F(ShellThumbnails, APdfShowsItsFirstPageAndProvidersServeTheirExtensions) {
  ScopedEnv cacheHome("XDG_CACHE_HOME", (m_folder / "cache").string());
  const fs::path pdf = m_folder / "页面.PDF";
  {
    // The inner scope matters: the painter is destroyed before the writer, and the PDF is complete
    // only once both are gone.
    QPdfWriter writer(QString::fromStdString(pdf.string()));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const int width = writer.width(), height = writer.height();
    // The square of a quarter of each side runs from 3/8 to 5/8, so the middle of the page is
    // black and its corners stay blank.
    painter.fillRect(QRect(width * 3 / 8, height * 3 / 8, width / 4, height / 4), Qt::black);
  }
  HBITMAP bitmap = nullptr;
  ASSERT_EQ(extract(u16(pdf), 182, 100, 16, IEIFLAG_ASPECT, &bitmap), S_OK);
  Picture picture = pictureOf(bitmap);
  EXPECT_EQ(picture.bits, 16);
  // An A4 page is 210 x 297, so the height of 100 is the limit and the width becomes 100 * 210 /
  // 297, about 70.7. The tolerance allows for either rounding.
  EXPECT_NEAR(picture.width, 70, 1);
  EXPECT_EQ(picture.height, 100);
  // A limit rather than pure black leaves room for rendering and scaling. The blank corner must be
  // white, not whatever an unpainted bitmap holds.
  EXPECT_LT(picture.at(picture.width / 2, 50).lightness(), 40);
  EXPECT_EQ(picture.at(3, 3), QColor(Qt::white));
  DeleteObject(bitmap);

  // A registered provider for its extension, whatever the letter case; removed, none.
  const fs::path drawing = m_folder / "a.Dwf";
  writeFile(drawing, "x");
  std::u16string askedPath;
  // The provider captures locals by reference, so it must not outlive this test. This guard
  // removes it even when an ASSERT returns early, and being declared after askedPath it is
  // destroyed before it.
  struct Registered {
    ~Registered() { lumdex::shell::setThumbnailProvider(u"dwf", {}); }
  } registered;
  lumdex::shell::setThumbnailProvider(
      u"DWF", [&](const std::u16string& path, int, int, lumdex::shell::ThumbnailPicture& made) {
        // The path is kept to show that the provider receives the full name with its letter case
        // unchanged. The picture is a plain green of 40 x 20 pixels.
        askedPath = path;
        made.width = 40;
        made.height = 20;
        made.pixels.assign(40 * 20, 0xFF00C000u);
        return true;
      });
  ASSERT_EQ(extract(u16(drawing), 100, 100, 24, IEIFLAG_ASPECT, &bitmap), S_OK);
  EXPECT_EQ(askedPath, u16(drawing));
  picture = pictureOf(bitmap);
  // The 40 x 20 picture is enlarged by 2.5 to fill the width of 100, which gives a height of 50.
  EXPECT_EQ(QSize(picture.width, picture.height), QSize(100, 50));
  // Depth 24 keeps 0xC0 exactly. At 16 bits it would come back as 24 * 255 / 31, which is 197 and
  // not 192.
  EXPECT_EQ(picture.at(50, 25), QColor(0, 0xC0, 0));
  DeleteObject(bitmap);
  // Registered as "DWF" and removed as "dwf", so removal ignores letter case too. An empty
  // provider is what removes the entry.
  lumdex::shell::setThumbnailProvider(u"dwf", {});
  EXPECT_EQ(extract(u16(drawing), 100, 100, 24, IEIFLAG_ASPECT, &bitmap), E_FAIL);
}

} // namespace
