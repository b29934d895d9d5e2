/*
 * Stores an application's strings, menus, accelerators, dialogs, toolbars and images by id and
 * serves Win32-style loads from them. The register functions copy entries into maps behind one
 * mutex, and the find functions hand out pointers or spans into those maps. Cursor and icon loads
 * turn a name into an id, look for a registered image, fall back to a system shape and cache the
 * handle, which cursorInfo later turns back into its description.
 */
#include "platform/user/WinResources.h"

#include "platform/user/WinCursor.h"
#include "platform/user/WinUserHost.h"
#include "platform/win32/text/WinText.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace {

using lumdex::HandleKind;
using lumdex::user::ImageKind;

// Map nodes do not move when other ids are added, so the find functions can return addresses
// inside the maps after unlocking. Text, path and item pointers within menu, dialog and image
// entries still refer to the caller's storage, which must outlive the table.
struct Tables {
  std::mutex mutex;
  std::map<UINT, std::u16string> strings;
  std::map<UINT, std::vector<lumdex::user::MenuResourceItem>> menus;
  std::map<UINT, std::vector<ACCEL>> accelerators;
  std::map<UINT, lumdex::user::DialogResource> dialogs;
  std::map<UINT, std::pair<SIZE, std::vector<UINT>>> toolBars;
  std::map<std::pair<ImageKind, UINT>, lumdex::user::ImageResource> images;
};

Tables& tables() {
  // Built on first use and not destroyed, so static constructors can register and lookups still
  // work during exit.
  static auto* const instance = new Tables;
  return *instance;
}

std::u16string fromUtf8(const char* text) {
  std::u16string result;
  if (!text || !*text)
    return result;
  // The -1 makes the length count the terminator: "abc" measures 4, is converted into 4 units and
  // then cut to 3.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (length <= 1)
    return result;
  result.resize(static_cast<std::size_t>(length));
  MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
  result.resize(static_cast<std::size_t>(length - 1));
  return result;
}

struct CursorObject : lumdex::HandleObject {
  lumdex::user::CursorInfo info;
  bool made = false; // made in memory, not shared
};

// Loaded cursors and icons are shared: one handle per system shape or resource.
std::mutex cursorMutex;
// The key is the icon flag, then 1 for a system shape or 0 for a resource, then the id, so
// resource 32512 and system shape 32512 keep separate handles.
std::map<std::pair<bool, std::pair<int, UINT>>, HCURSOR>& loadedCursors() {
  static auto* const cursors = new std::map<std::pair<bool, std::pair<int, UINT>>, HCURSOR>;
  return *cursors;
}

HCURSOR loadCursorOrIcon(HINSTANCE instance, LPCWSTR name, bool icon) {
  const UINT id = lumdex::user::resourceId(name);
  if (id == 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // A null instance asks for a system shape; otherwise the application's resource, falling back
  // to the system shape of that number.
  const lumdex::user::ImageResource* image =
      instance || id < 32512
          ? lumdex::user::findImage(icon ? ImageKind::Icon : ImageKind::Cursor, id)
          : nullptr;
  const bool system = !image;
  // A registered image is not bound by this range. A null instance with id 100 still searches the
  // table, because 100 is below 32512, and fails here when nothing is registered.
  if (system && (id < 32512 || id > 32700)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Held from the search to the insert, so two threads that load the same shape get one handle.
  std::lock_guard lock(cursorMutex);
  auto& cursors = loadedCursors();
  const auto key = std::make_pair(icon, std::make_pair(system ? 1 : 0, id));
  if (const auto found = cursors.find(key); found != cursors.end())
    return found->second;
  auto object = std::make_shared<CursorObject>();
  object->info.icon = icon;
  if (system) {
    object->info.systemShape = static_cast<int>(id);
  } else {
    object->info.imagePath = image->path;
    object->info.hotSpot = image->hotSpot;
  }
  const std::uint32_t handle =
      lumdex::addHandle(icon ? HandleKind::Icon : HandleKind::Cursor, std::move(object));
  if (handle == 0)
    return nullptr;
  return cursors[key] = lumdex::handleOf<HCURSOR>(handle);
}

thread_local HCURSOR tlsCursor = nullptr;

} // namespace

namespace lumdex::user {

void registerStrings(std::span<const StringResource> strings) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  for (const StringResource& entry : strings)
    all.strings[entry.id] = fromUtf8(entry.text);
}

void registerMenu(UINT id, std::span<const MenuResourceItem> items) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  all.menus[id].assign(items.begin(), items.end());
}

void registerAccelerators(UINT id, std::span<const ACCEL> entries) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  all.accelerators[id].assign(entries.begin(), entries.end());
}

void registerDialog(UINT id, const DialogResource& dialog) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  all.dialogs[id] = dialog;
}

void registerToolBar(UINT id, SIZE buttonSize, std::span<const UINT> items) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  all.toolBars[id] = {buttonSize, std::vector<UINT>(items.begin(), items.end())};
}

void registerImages(std::span<const ImageResource> images) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  for (const ImageResource& image : images)
    all.images[{image.kind, image.id}] = image;
}

// Registered entries are never removed, only replaced by id: the answers stay valid while the
// application does not register the same id again.
const std::u16string* findString(UINT id) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  const auto found = all.strings.find(id);
  return found == all.strings.end() ? nullptr : &found->second;
}

// An unknown id and a menu registered with no items both give an empty span.
std::span<const MenuResourceItem> findMenu(UINT id) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  const auto found = all.menus.find(id);
  return found == all.menus.end() ? std::span<const MenuResourceItem>{} : found->second;
}

std::span<const ACCEL> findAccelerators(UINT id) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  const auto found = all.accelerators.find(id);
  return found == all.accelerators.end() ? std::span<const ACCEL>{} : found->second;
}

const DialogResource* findDialog(UINT id) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  const auto found = all.dialogs.find(id);
  return found == all.dialogs.end() ? nullptr : &found->second;
}

bool findToolBar(UINT id, SIZE& buttonSize, std::span<const UINT>& items) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  const auto found = all.toolBars.find(id);
  if (found == all.toolBars.end())
    return false;
  buttonSize = found->second.first;
  items = found->second.second;
  return true;
}

const ImageResource* findImage(ImageKind kind, UINT id) {
  Tables& all = tables();
  std::lock_guard lock(all.mutex);
  const auto found = all.images.find({kind, id});
  return found == all.images.end() ? nullptr : &found->second;
}

UINT resourceId(LPCWSTR name) {
  if (!name)
    return 0;
  // Must come before reading characters: an integer resource is a number below 0x10000 in pointer
  // form, not an address.
  if (IS_INTRESOURCE(name))
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name));
  if (name[0] != u'#' || name[1] == 0)
    return 0;
  UINT id = 0;
  for (LPCWSTR digit = name + 1; *digit; ++digit) {
    // Testing id before it grows keeps the sum from overflowing. "#700000" stops at its sixth
    // digit with id 70000, while "#70000" leaves the loop and is refused by the last check.
    if (*digit < u'0' || *digit > u'9' || id > 0xFFFF)
      return 0;
    id = id * 10 + static_cast<UINT>(*digit - u'0');
  }
  return id <= 0xFFFF ? id : 0;
}

// Copies width * height pixels, rows packed without padding, so the caller may free its buffer.
// The handle is marked as made so that DestroyIcon removes it.
HICON createIcon(int width, int height, const std::uint32_t* pixels) {
  if (width <= 0 || height <= 0 || !pixels)
    return nullptr;
  auto object = std::make_shared<CursorObject>();
  object->info.icon = true;
  object->info.width = width;
  object->info.height = height;
  object->info.pixels = std::make_shared<const std::vector<std::uint32_t>>(
      pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  object->made = true;
  const std::uint32_t handle = lumdex::addHandle(HandleKind::Icon, std::move(object));
  return handle ? lumdex::handleOf<HICON>(handle) : nullptr;
}

// Tries the handle as a cursor, then as an icon; info is written only on success.
bool cursorInfo(HCURSOR cursor, CursorInfo& info) {
  auto object = lumdex::findHandleAs<CursorObject>(cursor, HandleKind::Cursor);
  if (!object)
    object = lumdex::findHandleAs<CursorObject>(cursor, HandleKind::Icon);
  if (!object)
    return false;
  info = object->info;
  return true;
}

} // namespace lumdex::user

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int capacity) {
  const std::u16string* text = lumdex::user::findString(id);
  if (!text) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    if (buffer && capacity > 0)
      buffer[0] = 0;
    return 0;
  }
  if (!buffer)
    return 0;
  // Must precede the copy, which writes at least a terminator. The address stored here points into
  // the table, so it is good until the id is registered again.
  if (capacity == 0) {
    *reinterpret_cast<const char16_t**>(buffer) = text->c_str();
    return static_cast<int>(text->size());
  }
  // One place is kept for the terminator: "Hello" with capacity 4 gives "Hel", a 0 at index 3 and
  // the answer 3.
  const int length = std::min<int>(capacity - 1, static_cast<int>(text->size()));
  std::copy_n(text->data(), std::max(0, length), buffer);
  buffer[std::max(0, length)] = 0;
  return std::max(0, length);
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  return loadCursorOrIcon(instance, name, false);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
  return loadCursorOrIcon(instance, name, true);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = tlsCursor;
  tlsCursor = cursor;
  if (auto* host = lumdex::user::windowHost())
    host->cursorChanged(cursor);
  return old;
}

HCURSOR GetCursor() {
  return tlsCursor;
}

// Removes nothing, since loaded handles are shared through the cache; the answer just says whether
// the handle is a known cursor or icon.
BOOL DestroyCursor(HCURSOR cursor) {
  lumdex::user::CursorInfo info;
  return lumdex::user::cursorInfo(cursor, info) ? TRUE : FALSE;
}

// An icon from createIcon loses its handle. A loaded one stays, because loadedCursors would
// otherwise keep handing out a removed handle.
BOOL DestroyIcon(HICON icon) {
  if (auto object = lumdex::findHandleAs<CursorObject>(icon, HandleKind::Icon);
      object && object->made)
    return lumdex::removeHandle(lumdex::handleId(icon), {HandleKind::Icon}) ? TRUE : FALSE;
  return DestroyCursor(icon);
}
