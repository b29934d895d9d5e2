#pragma once
// Resources as data: an application registers its tables once, and the loaders find them by id.
// Strings come from a tab-separated file made into a table by the build (lumdex_add_string_table
// in cmake/LumdexResources.cmake); menus, accelerators, toolbars and dialog templates are C++
// tables; bitmaps, icons and cursors are PNG files compiled in with rcc, named here by their path
// in Qt's resource system (":/…") with a hot spot for cursors. A later registration of an id
// replaces the earlier one.

#include "platform/user/WinUser.h"

#include <cstddef>
#include <span>
#include <string>

inline constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
inline constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

// Accelerator flags and entries.
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};

namespace lumdex::user {

struct StringResource {
  UINT id;
  const char* text; // UTF-8
};

// One menu item: `level` 0 for the bar's items, one more for each submenu. An item with
// MF_POPUP opens a submenu of the items of the next level that follow it.
struct MenuResourceItem {
  int level;
  UINT flags; // MF_STRING, MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
  UINT id;
  const char16_t* text;
};

// A control of a dialog template: its rectangle in dialog units.
struct DialogItemResource {
  int id;
  const char16_t* className; // "Button", "Edit", "Static", "ComboBox", "ListBox", ...
  const char16_t* text;
  int x;
  int y;
  int cx;
  int cy;
  DWORD style; // WS_CHILD is added; WS_VISIBLE as given
  DWORD exStyle = 0;
};

struct DialogResource {
  DWORD style; // DS_CONTROL with WS_CHILD: a child dialog (a property page)
  DWORD exStyle;
  int x;
  int y;
  int cx;
  int cy;
  const char16_t* caption;
  int pointSize; // the template's font, DS_SETFONT
  const char16_t* faceName;
  std::span<const DialogItemResource> items;
};

enum class ImageKind { Bitmap, Icon, Cursor };

struct ImageResource {
  ImageKind kind;
  UINT id;
  const char* path; // in Qt's resource system
  POINT hotSpot;    // cursors
};

void registerStrings(std::span<const StringResource> strings);
void registerMenu(UINT id, std::span<const MenuResourceItem> items);
void registerAccelerators(UINT id, std::span<const ACCEL> entries);
void registerDialog(UINT id, const DialogResource& dialog);
// A toolbar: the size of its buttons and their commands in order, 0 for a separator. Its images
// are the bitmap of the same id, one button's image after the other from the left.
void registerToolBar(UINT id, SIZE buttonSize, std::span<const UINT> items);
void registerImages(std::span<const ImageResource> images);

// Lookups; null or false when the id has none.
const std::u16string* findString(UINT id);
std::span<const MenuResourceItem> findMenu(UINT id);
std::span<const ACCEL> findAccelerators(UINT id);
const DialogResource* findDialog(UINT id);
bool findToolBar(UINT id, SIZE& buttonSize, std::span<const UINT>& items);
const ImageResource* findImage(ImageKind kind, UINT id);

// The id a resource name stands for: an integer resource, or "#123"; 0 otherwise.
UINT resourceId(LPCWSTR name);

} // namespace lumdex::user

// The string's text cut to the buffer, its length; 0 with ERROR_RESOURCE_NAME_NOT_FOUND. A
// capacity of 0 stores a pointer to the read-only text in *buffer and answers its length.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity);
