#pragma once
// The shell's folders over file-system paths, for thumbnails. The desktop folder parses absolute
// paths ("\" or "/") into item lists, binds to folders, and hands out the image extraction of the
// files in a folder. An item list is a run of items, each a 16-bit byte count (itself included)
// followed by a name in UTF-16, ended by a zero count; it comes from CoTaskMemAlloc and the
// caller frees it through SHGetMalloc's allocator.
//
// A thumbnail comes from the first provider that has one: the desktop's thumbnail cache
// ($XDG_CACHE_HOME/thumbnails/normal and large, an entry used only while it names the file and
// its modification time; never written), page 1 of a PDF file, then the provider the application
// registered for the file's extension.

#include "platform/fonts/WinGdiTypes.h"
#include "platform/user/WinUser.h"
#include "platform/win32/com/WinCom.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SHITEMID {
  WORD cb; // the item's bytes, this count included; 0 ends the list
  BYTE abID[1];
};

struct ITEMIDLIST {
  SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

struct IBindCtx;
struct IEnumIDList;
struct STRRET;

extern const IID IID_IShellFolder;
extern const IID IID_IExtractImage;

// The extracted picture keeps its proportions inside the size asked.
inline constexpr DWORD IEIFLAG_ASPECT = 0x4;

struct IShellFolder : IUnknown {
  // The desktop takes an absolute path, another folder a path inside it (no "." or ".." parts);
  // separators at the end are allowed. The item list of an existing file or folder, or
  // E_INVALIDARG, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND). `eaten` gets the characters read;
  // `attributes`, when given, 0.
  virtual HRESULT ParseDisplayName(HWND owner, IBindCtx* bindContext, LPWSTR displayName,
                                   UINT* eaten, LPITEMIDLIST* items, UINT* attributes) = 0;
  virtual HRESULT EnumObjects(HWND owner, DWORD flags, IEnumIDList** list) = 0;
  // IID_IShellFolder of the folder the item list names (relative to this one).
  virtual HRESULT BindToObject(LPCITEMIDLIST items, IBindCtx* bindContext, REFIID riid,
                               void** object) = 0;
  virtual HRESULT BindToStorage(LPCITEMIDLIST items, IBindCtx* bindContext, REFIID riid,
                                void** object) = 0;
  virtual HRESULT CompareIDs(LPARAM how, LPCITEMIDLIST first, LPCITEMIDLIST second) = 0;
  virtual HRESULT CreateViewObject(HWND owner, REFIID riid, void** object) = 0;
  virtual HRESULT GetAttributesOf(UINT count, const LPCITEMIDLIST* items, UINT* attributes) = 0;
  // IID_IExtractImage of one existing child (an item list of one item).
  virtual HRESULT GetUIObjectOf(HWND owner, UINT count, const LPCITEMIDLIST* items, REFIID riid,
                                UINT* reserved, void** object) = 0;
  virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST item, DWORD flags, STRRET* name) = 0;
  virtual HRESULT SetNameOf(HWND owner, LPCITEMIDLIST item, LPCWSTR name, DWORD flags,
                            LPITEMIDLIST* newItem) = 0;

protected:
  ~IShellFolder() = default;
};

struct IExtractImage : IUnknown {
  // Keeps the size, colour depth and flags of the picture Extract makes (S_OK); the file's path
  // goes to the buffer when one is given (cut to fit); the priority is left as it is.
  virtual HRESULT GetLocation(LPWSTR pathBuffer, DWORD capacity, DWORD* priority, const SIZE* size,
                              DWORD colourDepth, DWORD* flags) = 0;
  // A new bottom-up DIB section the caller deletes: 16 bits (5-5-5), 24 or else 32 bits as the
  // depth asks; the picture over white, stretched to the size, or with IEIFLAG_ASPECT fitted into
  // it with its proportions (never larger). E_FAIL when no provider has a picture.
  virtual HRESULT Extract(HBITMAP* bitmap) = 0;

protected:
  ~IExtractImage() = default;
};

// The desktop folder (the root of the file system); every call makes a new object.
HRESULT SHGetDesktopFolder(IShellFolder** folder);
// The allocator of item lists: the task allocator (CoGetMalloc).
HRESULT SHGetMalloc(IMalloc** allocator);

namespace lumdex::shell {

// A provider's picture: 32-bit pixels 0xAARRGGBB, rows top first.
struct ThumbnailPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

// Makes the picture of the file at the UTF-16 path, about the size asked (it is scaled after);
// false when it has none.
using ThumbnailProvider = std::function<bool(const std::u16string& path, int width, int height,
                                             ThumbnailPicture& picture)>;

// Registers the provider of files with the extension (without the dot, letter case ignored); an
// empty provider removes it.
void setThumbnailProvider(std::u16string_view extension, ThumbnailProvider provider);

} // namespace lumdex::shell
