/*
 * Runs menus and accelerator tables from their registration to the WM_COMMAND they produce. Menus
 * are loaded from a flat table or built by hand, then changed, shown through a host that chooses
 * an item, and destroyed. The accelerator test feeds key messages with chosen modifier states to a
 * loaded table. The owner window is a recorder whose messages land in the shared `received` list,
 * so a test clears that list before it counts.
 */
#include "platform/user/WinMenu.h"

#include "platform/user/WinUserHost.h"
#include "platform/user/tests/UserTestSupport.h"

#include <gtest/gtest.h>

namespace {

using lumdex::user::test::makeRecorder;
using lumdex::user::test::received;
using lumdex::user::test::receivedOf;

// The first number is the depth: a popup row owns the deeper rows that follow it, until a row of
// its own depth or less. The first popup thus gets six items, and the row at depth 2 belongs to
// the popup just above it.
constexpr lumdex::user::MenuResourceItem kFrameMenu[] = {
    {0, MF_POPUP, 0, u"文件(&F)"},
    {1, MF_STRING, 57600, u"新建(&N)\tCtrl+N"},
    {1, MF_STRING, 57601, u"打开(&O)...\tCtrl+O"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, MF_STRING | MF_GRAYED, 57616, u"最近的文件"},
    {1, MF_POPUP, 0, u"更多"},
    {2, MF_STRING | MF_CHECKED, 215, u"蓝色样式(&B)"},
    {1, MF_STRING, 57665, u"退出(&X)"},
    {0, MF_POPUP, 0, u"帮助(&H)"},
    {1, MF_STRING, 57664, u"关于(&A)..."},
};

TEST(Menus, LoadedFromTheTableWithStatesAndSubmenus) {
  lumdex::user::registerMenu(128, kFrameMenu);
  HMENU bar = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 2);
  HMENU file = GetSubMenu(bar, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(GetMenuItemCount(file), 6);
  EXPECT_EQ(GetMenuItemID(file, 1), 57601u);
  EXPECT_EQ(GetMenuItemID(file, 4), static_cast<UINT>(-1)) << "a submenu";
  EXPECT_EQ(GetMenuState(file, 57616, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(bar, 215, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED)
      << "commands are found in submenus";
  char16_t text[32];
  // The length counts the mnemonic mark, the tab and the shortcut text: 2 + 4 + 3 + 1 + 6 = 16
  // units, without the NUL.
  EXPECT_EQ(GetMenuStringW(bar, 57601, text, 32, MF_BYCOMMAND), 16);
  EXPECT_EQ(std::u16string(text), u"打开(&O)...\tCtrl+O");

  // The recent-file list replaces its placeholder.
  EXPECT_EQ(EnableMenuItem(bar, 57616, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
  EXPECT_TRUE(ModifyMenuW(file, 57616, MF_BYCOMMAND | MF_STRING, 57616, u"&1 a.dwg"));
  // The new item goes in front of command 57665, which stood at position 5; that position now
  // answers 57617 and 57665 moves to 6.
  EXPECT_TRUE(InsertMenuW(file, 57665, MF_BYCOMMAND | MF_STRING, 57617, u"&2 b.dwg"));
  EXPECT_EQ(GetMenuItemID(file, 5), 57617u);
  EXPECT_TRUE(DeleteMenu(file, 57617, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(file, 57617, MF_BYCOMMAND));
  // The answer is the state before the change, hence still checked.
  EXPECT_EQ(CheckMenuItem(bar, 215, MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(GetMenuState(bar, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCEW(4242)), nullptr);
  // Taken while the menu exists, because the nested handle can't be looked up once the bar is
  // destroyed.
  HMENU more = GetSubMenu(file, 4);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(file)) << "submenus go with their menu";
  EXPECT_FALSE(IsMenu(more));
}

// A binding that shows nothing and picks the first usable item, so the test controls the choice
// through the items' states alone.
class ChoosingHost : public lumdex::user::WindowHost {
public:
  void windowChanged(HWND, lumdex::user::WindowChange) override {}
  void windowDestroyed(HWND) override {}
  void imageChanged(HWND, const RECT&) override {}
  void focusChanged(HWND) override {}
  void activated(HWND) override {}
  void captureChanged(HWND) override {}
  void cursorChanged(HCURSOR) override {}
  bool cursorPos(POINT&) override { return false; }
  void windowCreated(HWND) override {}
  bool defaultInput(HWND, UINT, const lumdex::user::MessageExtra&) override { return false; }
  int messageBox(HWND, const std::u16string&, const std::u16string&, UINT) override { return 0; }
  // Reads the items at the moment of showing, so changes the owner made while handling
  // WM_INITMENUPOPUP count.
  UINT trackPopupMenu(HMENU menu, UINT, int x, int, HWND) override {
    shownAt = x;
    // The owner updated the menu before it showed: the first enabled item is chosen.
    for (const auto& item : lumdex::user::menuItems(menu)) {
      if (!(item.state & MFS_GRAYED) && !(item.type & MFT_SEPARATOR))
        return item.id;
    }
    // No enabled item: 0 stands for no choice.
    return 0;
  }
  HWND findRemoteWindow(const std::u16string&) override { return nullptr; }
  LRESULT sendRemote(HWND, UINT, WPARAM, LPARAM) override { return 0; }
  BOOL activateRemote(HWND) override { return FALSE; }
  // Stays -1 until a popup is shown.
  int shownAt = -1;
};

TEST(Menus, PopupsAreUpdatedByTheOwnerAndAnswerOrPostTheCommand) {
  received.clear();
  HWND owner = makeRecorder();
  HMENU popup = CreatePopupMenu();
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE;
  info.fType = MFT_STRING;
  char16_t first[] = u"Visible";
  char16_t second[] = u"Hidden";
  info.wID = 1;
  info.dwTypeData = first;
  ASSERT_TRUE(InsertMenuItemW(popup, 0, TRUE, &info));
  info.wID = 2;
  info.dwTypeData = second;
  ASSERT_TRUE(InsertMenuItemW(popup, 1, TRUE, &info));
  // Greys item 1 each time the popup is about to open. Answering false leaves the message to the
  // recorder's own handling.
  lumdex::user::test::handler = [](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT*) {
    if (message == WM_INITMENUPOPUP)
      EnableMenuItem(reinterpret_cast<HMENU>(wParam), 1, MF_BYCOMMAND | MF_GRAYED);
    return false;
  };
  ChoosingHost host;
  lumdex::user::setWindowHost(&host);
  // Item 1 is grey by the time the host looks, so the choice falls on 2, and with TPM_RETURNCMD
  // that is the return value.
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 40, 50, 0, owner, nullptr), 2);
  EXPECT_EQ(host.shownAt, 40);
  ASSERT_EQ(receivedOf(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_TRUE(receivedOf(WM_COMMAND).empty()) << "TPM_RETURNCMD answers, posts nothing";
  // Without TPM_RETURNCMD the call only reports success; the command is posted and reaches the
  // owner when the queue is drained.
  EXPECT_TRUE(TrackPopupMenu(popup, 0, 40, 50, 0, owner, nullptr));
  lumdex::user::test::drain();
  ASSERT_EQ(receivedOf(WM_COMMAND).size(), 1u);
  EXPECT_EQ(receivedOf(WM_COMMAND)[0].wParam, MAKEWPARAM(2, 0));
  // The host is a local object, so it must be taken out before the test returns. The next call
  // also needs it gone.
  lumdex::user::setWindowHost(nullptr);
  lumdex::user::test::handler = nullptr;
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0)
      << "no binding: nothing chosen";
  DestroyMenu(popup);
  DestroyWindow(owner);
}

// Several keys may lead to one command, as Ctrl+C and Ctrl+Insert do, and one key may serve two
// commands by its modifiers, as F6 does.
constexpr ACCEL kFrameKeys[] = {
    {FVIRTKEY | FCONTROL, 'C', 57634},
    {FVIRTKEY | FCONTROL, VK_INSERT, 57634},
    {FVIRTKEY | FSHIFT, VK_DELETE, 57635},
    {FVIRTKEY | FCONTROL, 'X', 57635},
    {FVIRTKEY | FALT, VK_BACK, 57643},
    {FVIRTKEY | FCONTROL | FSHIFT, 'S', 32870},
    {FVIRTKEY, VK_F6, 57680},
    {FVIRTKEY | FSHIFT, VK_F6, 57681},
    {FVIRTKEY, VK_F3, 32839},
};

TEST(Accelerators, KeysWithTheirModifiersSendCommands) {
  lumdex::user::registerAccelerators(128, kFrameKeys);
  HACCEL table = LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  ASSERT_NE(table, nullptr);
  // A null buffer asks for the number of entries.
  EXPECT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 9);
  HWND frame = makeRecorder();
  // The modifiers must match exactly: Ctrl+Shift+S gives 32870, while Ctrl+S and a bare C give
  // nothing.
  const struct {
    int key;
    bool shift, control, alt;
    int command; // 0: no command
  } rows[] = {
      {'C', false, true, false, 57634},       {VK_INSERT, false, true, false, 57634},
      {VK_DELETE, true, false, false, 57635}, {VK_BACK, false, false, true, 57643},
      {'S', true, true, false, 32870},        {'S', false, true, false, 0},
      {VK_F6, false, false, false, 57680},    {VK_F6, true, false, false, 57681},
      {VK_F3, false, false, false, 32839},    {'C', false, false, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    received.clear();
    // The key message holds no modifiers; the translation takes them from this thread's key
    // states, so these are set anew for each row.
    lumdex::user::setKeyDown(VK_SHIFT, row.shift);
    lumdex::user::setKeyDown(VK_CONTROL, row.control);
    lumdex::user::setKeyDown(VK_MENU, row.alt);
    // Windows reports a key pressed with Alt as WM_SYSKEYDOWN, so the Alt row uses that message.
    const MSG msg{frame,
                  static_cast<UINT>(row.alt ? WM_SYSKEYDOWN : WM_KEYDOWN),
                  static_cast<WPARAM>(row.key),
                  0,
                  0,
                  {0, 0},
                  0};
    EXPECT_EQ(TranslateAcceleratorW(frame, table, &msg), row.command ? 1 : 0);
    const auto commands = receivedOf(WM_COMMAND);
    if (row.command) {
      ASSERT_EQ(commands.size(), 1u);
      // The high word is 1 for a command from an accelerator, where the menu test above finds 0.
      EXPECT_EQ(commands[0].wParam, MAKEWPARAM(static_cast<WORD>(row.command), 1));
    } else {
      EXPECT_TRUE(commands.empty());
    }
  }
  // Key states belong to the thread and outlast the test, so no modifier is left down.
  for (int key : {VK_SHIFT, VK_CONTROL, VK_MENU})
    lumdex::user::setKeyDown(key, false);
  const MSG up{frame, WM_KEYUP, VK_F3, 0, 0, {0, 0}, 0};
  // F3 is in the table, but only its press counts, not its release.
  EXPECT_EQ(TranslateAcceleratorW(frame, table, &up), 0);
  EXPECT_TRUE(DestroyAcceleratorTable(table));
  EXPECT_EQ(TranslateAcceleratorW(frame, table, &up), 0);
  DestroyWindow(frame);
}

} // namespace
