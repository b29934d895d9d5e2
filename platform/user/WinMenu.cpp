/*
 * Keeps menus and accelerator tables as objects behind handles and turns a choice or a key press
 * into a WM_COMMAND. A menu is a list of items, and an item refers to its submenu by handle, so a
 * menu bar is a tree linked through the handle table. Calls that name an item go through findItem,
 * by position in one menu or by command through the whole tree, and insertions meet in insertItem.
 * TrackPopupMenu leaves the display to the window host and passes on the command it returns.
 * Accelerators are matched in acceleratorCommand against the message and the current modifier
 * keys.
 */
#include "platform/user/WinMenu.h"

#include "platform/user/WinUserHost.h"
#include "platform/user/internal/UserObjects.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

using lumdex::HandleKind;
using lumdex::user::MenuItemView;

struct MenuObject : lumdex::HandleObject {
  std::vector<MenuItemView> items;
  bool popup = false;
};

struct AcceleratorObject : lumdex::HandleObject {
  std::vector<ACCEL> entries;
};

// Menus are used on the thread of their window; one lock keeps other threads' reads whole.
std::recursive_mutex& menuMutex() {
  // Recursive because locked functions call each other: GetMenuState calls GetMenuItemCount, and
  // GetSystemMenu creates, fills and destroys menus while it holds the lock.
  static std::recursive_mutex mutex;
  return mutex;
}

// Null for a handle that isn't a live menu. The shared pointer keeps the object alive for its user
// even if the handle is removed meanwhile.
std::shared_ptr<MenuObject> menuOf(HMENU menu) {
  return lumdex::findHandleAs<MenuObject>(menu, HandleKind::Menu);
}

HMENU newMenu(bool popup) {
  auto object = std::make_shared<MenuObject>();
  object->popup = popup;
  const std::uint32_t id = lumdex::addHandle(HandleKind::Menu, std::move(object));
  // Id 0 means that the table gave out no handle.
  if (id == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return lumdex::handleOf<HMENU>(id);
}

// The item `item` (a command, looked for in submenus too, or a position) and the menu holding it.
MenuItemView* findItem(HMENU menu, UINT item, bool byPosition,
                       std::shared_ptr<MenuObject>* holder = nullptr,
                       std::size_t* index = nullptr) {
  // The pointer returned points into the menu's item vector. An insertion or removal in that menu,
  // or its destruction, makes it invalid, so callers hold menuMutex for as long as they use it.
  const auto object = menuOf(menu);
  if (!object)
    return nullptr;
  // A position counts in this menu alone, so the holder is the menu itself.
  if (byPosition) {
    if (item >= object->items.size())
      return nullptr;
    if (holder)
      *holder = object;
    if (index)
      *index = item;
    return &object->items[item];
  }
  // Searches depth first in item order, and the first match wins. `holder` and `index` are passed
  // down, so a command found in a submenu is edited there and not in the menu the caller named.
  for (std::size_t i = 0; i < object->items.size(); ++i) {
    MenuItemView& candidate = object->items[i];
    if (candidate.subMenu) {
      if (MenuItemView* found = findItem(candidate.subMenu, item, false, holder, index))
        return found;
      // An item that opens a submenu isn't matched by its own id; it can be reached by position.
      continue;
    }
    // Separators usually have id 0, and without this test a search for command 0 would stop at
    // one.
    if (candidate.id == item && !(candidate.type & MFT_SEPARATOR)) {
      if (holder)
        *holder = object;
      if (index)
        *index = i;
      return &candidate;
    }
  }
  return nullptr;
}

// With MF_POPUP the number is a submenu handle, otherwise a command id.
MenuItemView itemOf(UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text) {
  MenuItemView item;
  if (flags & MF_POPUP)
    item.subMenu = reinterpret_cast<HMENU>(idOrSubMenu);
  else
    item.id = static_cast<UINT>(idOrSubMenu);
  item.type = (flags & MF_SEPARATOR) ? MFT_SEPARATOR : MFT_STRING;
  // Grey and disabled are kept as one state, so an item disabled with either flag reads back as
  // greyed.
  item.state = (flags & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0;
  if (flags & MF_CHECKED)
    item.state |= MFS_CHECKED;
  // For bitmap and owner-drawn items the argument isn't a string and mustn't be read as one.
  if (text && !(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)))
    item.text = text;
  return item;
}

// Puts the item in front of the one named by position or command. Once it is in, its submenu
// belongs to the tree and is destroyed with it; when the call fails, the submenu is still the
// caller's.
BOOL insertItem(HMENU menu, UINT position, bool byPosition, MenuItemView item) {
  std::lock_guard lock(menuMutex());
  std::shared_ptr<MenuObject> holder;
  std::size_t index = 0;
  if (!byPosition) {
    if (!findItem(menu, position, false, &holder, &index)) {
      // No such command: appended, as Windows does.
      holder = menuOf(menu);
      if (!holder) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
      }
      index = holder->items.size();
    }
  } else {
    holder = menuOf(menu);
    if (!holder) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    // A position past the end appends: 7 in a menu of 3 items becomes 3, and so does 0xFFFFFFFF.
    index = std::min<std::size_t>(position, holder->items.size());
  }
  // Checked before the insertion, so a bad submenu handle leaves the menu as it was.
  if (item.subMenu && !menuOf(item.subMenu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  return TRUE;
}

void destroyTree(HMENU menu) {
  // The handle is removed before the items are walked. A submenu that is met twice is then no
  // longer found the second time, and the recursion stops there.
  const auto removed = std::static_pointer_cast<MenuObject>(
      lumdex::removeHandle(lumdex::handleId(menu), {HandleKind::Menu}));
  if (!removed)
    return;
  for (const MenuItemView& item : removed->items) {
    if (item.subMenu)
      destroyTree(item.subMenu);
  }
}

// The system menus GetSystemMenu has handed out, by window.
std::map<HWND, HMENU>& systemMenus() {
  static std::map<HWND, HMENU> menus;
  return menus;
}

} // namespace

HMENU CreateMenu() {
  return newMenu(false);
}

HMENU CreatePopupMenu() {
  return newMenu(true);
}

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard lock(menuMutex());
  if (!menuOf(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  destroyTree(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  return menuOf(menu) ? TRUE : FALSE;
}

HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
  const auto items = lumdex::user::findMenu(lumdex::user::resourceId(name));
  if (items.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HMENU bar = CreateMenu();
  // The menu open at each level.
  std::vector<HMENU> open{bar};
  for (const auto& item : items) {
    // A negative level counts as the top level.
    const auto level = static_cast<std::size_t>(std::max(0, item.level));
    if (level >= open.size())
      continue; // a level without its popup: the table is wrong; the item is left out
    // Closes the popups deeper than this item. For popup A at level 0, an item at level 1 and
    // popup B at level 0, `open` goes from {bar} to {bar, A}, stays so for the item, is cut to
    // {bar} for B and becomes {bar, B}.
    open.resize(level + 1);
    if (item.flags & MF_POPUP) {
      HMENU popup = CreatePopupMenu();
      // The popup is attached while still empty. That works because the item holds its handle, so
      // entries added later show up in the tree.
      AppendMenuW(open[level], item.flags, reinterpret_cast<UINT_PTR>(popup), item.text);
      open.push_back(popup);
    } else {
      AppendMenuW(open[level], item.flags, item.id, item.text);
    }
  }
  return bar;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text) {
  const auto object = menuOf(menu);
  if (!object) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  return insertItem(menu, static_cast<UINT>(object->items.size()), true,
                    itemOf(flags, idOrSubMenu, text));
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text) {
  // MF_BYCOMMAND is 0, so a call without MF_BYPOSITION means a command id, here and in the other
  // functions that take these flags.
  return insertItem(menu, position, (flags & MF_BYPOSITION) != 0, itemOf(flags, idOrSubMenu, text));
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  // cbSize tells which layout of the structure the caller was built with; a different size is
  // refused before the other fields are read.
  if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Fields that the mask doesn't name keep the defaults of a new item.
  MenuItemView view;
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    view.type = info->fType;
  if (info->fMask & MIIM_STATE)
    view.state = info->fState;
  if (info->fMask & MIIM_ID)
    view.id = info->wID;
  if (info->fMask & MIIM_SUBMENU)
    view.subMenu = info->hSubMenu;
  // MIIM_TYPE is the older mask that covers type and text together, so it is tested beside both
  // newer ones.
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData && !(view.type & MFT_SEPARATOR))
    view.text = info->dwTypeData;
  return insertItem(menu, item, byPosition != FALSE, std::move(view));
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  std::lock_guard lock(menuMutex());
  const MenuItemView* found = findItem(menu, item, byPosition != FALSE);
  if (!found || !info) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    info->fType = found->type;
  if (info->fMask & MIIM_STATE)
    info->fState = found->state;
  if (info->fMask & MIIM_ID)
    info->wID = found->id;
  if (info->fMask & MIIM_SUBMENU)
    info->hSubMenu = found->subMenu;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // `cch` goes in as the buffer size with terminator and comes out as the full text length
    // without it. For the text "Open" and cch 3, the buffer gets "Op" and cch becomes 4. A caller
    // can ask with a null buffer first, then has to set cch again to the length plus 1.
    if (info->dwTypeData && info->cch > 0) {
      const std::size_t length = std::min<std::size_t>(info->cch - 1, found->text.size());
      std::copy_n(found->text.data(), length, info->dwTypeData);
      info->dwTypeData[length] = 0;
    }
    info->cch = static_cast<UINT>(found->text.size());
  }
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  std::lock_guard lock(menuMutex());
  MenuItemView* found = findItem(menu, item, byPosition != FALSE);
  if (!found || !info) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Fields outside the mask keep their values, unlike ModifyMenuW, which replaces the whole item.
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
    found->type = info->fType;
  if (info->fMask & MIIM_STATE)
    found->state = info->fState;
  if (info->fMask & MIIM_ID)
    found->id = info->wID;
  if (info->fMask & MIIM_SUBMENU)
    found->subMenu = info->hSubMenu;
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && info->dwTypeData)
    found->text = info->dwTypeData;
  return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubMenu, LPCWSTR text) {
  std::lock_guard lock(menuMutex());
  // The new item is built from the flags alone, so a check mark or grey state is lost unless the
  // caller passes it again.
  MenuItemView* found = findItem(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!found) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  *found = itemOf(flags, idOrSubMenu, text);
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard lock(menuMutex());
  std::shared_ptr<MenuObject> holder;
  std::size_t index = 0;
  if (!findItem(menu, position, (flags & MF_BYPOSITION) != 0, &holder, &index)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Takes the item out but leaves its submenu alive. The caller has to keep that handle and attach
  // or destroy it, which is the difference from DeleteMenu.
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard lock(menuMutex());
  std::shared_ptr<MenuObject> holder;
  std::size_t index = 0;
  if (!findItem(menu, position, (flags & MF_BYPOSITION) != 0, &holder, &index)) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  // Read before the erase, which destroys the item. The submenu goes last, so no item of the
  // holder refers to a destroyed menu in between.
  HMENU subMenu = holder->items[index].subMenu;
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (subMenu)
    destroyTree(subMenu);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard lock(menuMutex());
  const auto object = menuOf(menu);
  if (!object) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return -1;
  }
  return static_cast<int>(object->items.size());
}

UINT GetMenuItemID(HMENU menu, int position) {
  std::lock_guard lock(menuMutex());
  // A negative position is caught before the cast, which would turn it into a huge one.
  const MenuItemView* found =
      position < 0 ? nullptr : findItem(menu, static_cast<UINT>(position), true);
  // A submenu item answers -1 just like a missing one; GetSubMenu tells them apart. A separator
  // answers its stored id.
  if (!found || found->subMenu)
    return static_cast<UINT>(-1);
  return found->id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  std::lock_guard lock(menuMutex());
  const MenuItemView* found =
      position < 0 ? nullptr : findItem(menu, static_cast<UINT>(position), true);
  return found ? found->subMenu : nullptr;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int capacity, UINT flags) {
  std::lock_guard lock(menuMutex());
  const MenuItemView* found = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!found)
    return 0;
  // Without a buffer the answer is the full length, so callers can size one. With a buffer it is
  // the number of characters copied: capacity 4 gives at most 3 and the terminator.
  if (!text || capacity <= 0)
    return static_cast<int>(found->text.size());
  const int length = std::min<int>(capacity - 1, static_cast<int>(found->text.size()));
  std::copy_n(found->text.data(), length, text);
  text[length] = 0;
  return length;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(menuMutex());
  const MenuItemView* found = findItem(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!found)
    return static_cast<UINT>(-1);
  UINT state = found->state & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  if (found->type & MFT_SEPARATOR)
    state |= MF_SEPARATOR;
  if (found->subMenu) {
    const int count = GetMenuItemCount(found->subMenu);
    // The item count goes into the bits from 8 up: a submenu with 3 items adds 0x0300 to MF_POPUP.
    // Test MF_POPUP first, because a count of 8 sets the same bit as MF_SEPARATOR.
    state |= MF_POPUP | static_cast<UINT>(std::max(0, count)) << 8;
  }
  return state;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  std::lock_guard lock(menuMutex());
  MenuItemView* found = findItem(menu, item, (enable & MF_BYPOSITION) != 0);
  // -1 marks a missing item, since 0 is the valid answer MF_ENABLED.
  if (!found)
    return -1;
  const UINT previous = (found->state & MFS_GRAYED) ? MF_GRAYED : MF_ENABLED;
  // Clears both bits before it sets the new state, so passing MF_ENABLED, which is 0, enables the
  // item. The check mark isn't touched.
  found->state = (found->state & ~(MF_GRAYED | MF_DISABLED)) |
                 ((enable & (MF_GRAYED | MF_DISABLED)) ? MFS_GRAYED : 0);
  return static_cast<BOOL>(previous);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  std::lock_guard lock(menuMutex());
  MenuItemView* found = findItem(menu, item, (check & MF_BYPOSITION) != 0);
  if (!found)
    return static_cast<DWORD>(-1);
  const DWORD previous = found->state & MF_CHECKED;
  // The mask keeps MF_BYPOSITION and other bits of `check` out of the stored state.
  found->state = (found->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard lock(menuMutex());
  const bool byPosition = (flags & MF_BYPOSITION) != 0;
  bool any = false;
  for (UINT item = first; item <= last; ++item) {
    MenuItemView* found = findItem(menu, item, byPosition);
    // Gaps in the range are skipped, and the call succeeds if at least one item was there.
    if (!found)
      continue;
    any = true;
    found->type |= MFT_RADIOCHECK;
    // Unchecks the rest of the group in the same pass. A `check` outside the range leaves the
    // whole group unchecked.
    found->state = item == check ? (found->state | MFS_CHECKED) : (found->state & ~MFS_CHECKED);
    if (item == last)
      break;
  }
  return any ? TRUE : FALSE;
}

HMENU GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window))
    return nullptr;
  std::lock_guard lock(menuMutex());
  auto& menus = systemMenus();
  // Menus of windows that are gone go with the next look-up.
  for (auto it = menus.begin(); it != menus.end();)
    it = IsWindow(it->first) ? std::next(it) : (DestroyMenu(it->second), menus.erase(it));
  auto found = menus.find(window);
  // Drops the window's menu with the changes the application made to it; the next call without
  // `revert` builds a new one.
  if (revert) {
    if (found != menus.end()) {
      DestroyMenu(found->second);
      menus.erase(found);
    }
    return nullptr;
  }
  // The same menu is returned again, so entries the application has added stay.
  if (found != menus.end())
    return found->second;
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, SC_RESTORE, u"还原(&R)");
  AppendMenuW(menu, MF_STRING, SC_MINIMIZE, u"最小化(&N)");
  AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, u"最大化(&X)");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  // The text after the tab is the shortcut shown beside the label, and & marks the letter that
  // picks the entry.
  AppendMenuW(menu, MF_STRING, SC_CLOSE, u"关闭(&C)\tAlt+F4");
  menus[window] = menu;
  return menu;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  if (!menuOf(menu) || !IsWindow(owner)) {
    SetLastError(menuOf(menu) ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  // Lets the owner enable, check or add items just before the menu is shown. menuMutex isn't held
  // here or while the host tracks the menu, so other threads aren't kept out of their menus
  // meanwhile.
  if (!(flags & TPM_NONOTIFY))
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  auto* host = lumdex::user::windowHost();
  const UINT command = host ? host->trackPopupMenu(menu, flags, x, y, owner) : 0;
  // The caller asked for the command as the return value, so no WM_COMMAND follows. 0 means that
  // nothing was chosen or that there is no host.
  if (flags & TPM_RETURNCMD)
    return static_cast<BOOL>(command);
  // Posted, so the owner handles the command after this call has returned. High word 0 with a zero
  // lParam marks it as coming from a menu.
  if (command != 0)
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void*) {
  return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}

HACCEL LoadAcceleratorsW(HINSTANCE, LPCWSTR name) {
  const auto entries = lumdex::user::findAccelerators(lumdex::user::resourceId(name));
  if (entries.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // Makes a new table on each call, so each handle needs its own DestroyAcceleratorTable.
  return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (!entries || count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto table = std::make_shared<AcceleratorObject>();
  // The entries are copied, so the caller's array can go after the call.
  table->entries.assign(entries, entries + count);
  const std::uint32_t id = lumdex::addHandle(HandleKind::Accelerator, std::move(table));
  return id ? lumdex::handleOf<HACCEL>(id) : nullptr;
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  return lumdex::removeHandle(lumdex::handleId(table), {HandleKind::Accelerator}) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int count) {
  const auto object = lumdex::findHandleAs<AcceleratorObject>(table, HandleKind::Accelerator);
  if (!object)
    return 0;
  const int size = static_cast<int>(object->entries.size());
  // A null array asks for the number of entries, so the caller can allocate before the second
  // call.
  if (!entries)
    return size;
  const int copied = std::min(size, count);
  std::copy_n(object->entries.begin(), std::max(0, copied), entries);
  return copied;
}

int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
    return 0;
  const auto object = lumdex::findHandleAs<AcceleratorObject>(table, HandleKind::Accelerator);
  if (!object || !IsWindow(window)) {
    SetLastError(object ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_ACCEL_HANDLE);
    return 0;
  }
  const UINT command = lumdex::user::acceleratorCommand(table, *msg);
  // Command 0 stands for no match, so an entry with cmd 0 has no effect.
  if (command == 0)
    return 0;
  // Sent, so the command has been handled when this returns. The 1 in the high word tells it from
  // a menu choice, and the result 1 tells the message loop not to dispatch the key as well.
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, 1), 0);
  return 1;
}

UINT lumdex::user::acceleratorCommand(HACCEL table, const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
    return 0;
  const auto object = lumdex::findHandleAs<AcceleratorObject>(table, HandleKind::Accelerator);
  if (!object)
    return 0;
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  // A key pressed with Alt arrives as WM_SYSKEYDOWN, which counts as Alt whatever the key state
  // says.
  const bool alt = msg.message == WM_SYSKEYDOWN || (GetKeyState(VK_MENU) & 0x8000) != 0;
  for (const ACCEL& entry : object->entries) {
    // Entries without FVIRTKEY are passed over, as the message carries a virtual key and not a
    // character.
    if (!(entry.fVirt & FVIRTKEY) || entry.key != msg.wParam)
      continue;
    // Modifiers must match exactly: an entry for Ctrl+S doesn't answer Ctrl+Shift+S, so both can
    // stand in one table in either order.
    if (((entry.fVirt & FSHIFT) != 0) != shift || ((entry.fVirt & FCONTROL) != 0) != control ||
        ((entry.fVirt & FALT) != 0) != alt)
      continue;
    return entry.cmd;
  }
  return 0;
}

std::vector<lumdex::user::MenuItemView> lumdex::user::menuItems(HMENU menu) {
  // Gives a copy made under the lock, so the caller can walk it while the menu changes. Submenus
  // appear as handles and need a call of their own; an unknown menu gives an empty list.
  std::lock_guard lock(menuMutex());
  const auto object = menuOf(menu);
  return object ? object->items : std::vector<MenuItemView>{};
}
