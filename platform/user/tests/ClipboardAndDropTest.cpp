/*
 * Checks a dropped file list and the clipboard through the memory blocks that carry them. Both
 * tests build a block, pass its handle to the calls under test and read the contents back through
 * GlobalLock. Ownership decides the order of calls: a block stays the caller's until an open
 * clipboard accepts it, and is freed by DragFinish or by emptying the clipboard.
 */
#include "platform/user/WinClipboard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The block passes to the caller, who frees it or gives it to the clipboard.
HGLOBAL blockWith(const void* data, std::size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  return block;
}

TEST(DragAndDrop, FileListsAreReadWithWindowsRules) {
  const std::vector<std::u16string> paths{u"/tmp/a.dwg", u"/tmp/图纸/平面图.dxf", u"/tmp/c.pdf"};
  HDROP drop = lumdex::user::makeDropFiles(paths, {12, 34}, false);
  ASSERT_NE(drop, nullptr);
  // Twenty header bytes, then 39 UTF-16 units: each path with its NUL and one more NUL to close
  // the list, so 20 + 78 = 98 bytes.
  EXPECT_EQ(GlobalSize(drop), 20 + (10 + 1 + 15 + 1 + 10 + 1 + 1) * 2u);
  const auto* header = static_cast<const DROPFILES*>(GlobalLock(drop));
  EXPECT_EQ(header->pFiles, 20u);
  EXPECT_EQ(header->fWide, TRUE);
  GlobalUnlock(drop);

  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 3u);
  EXPECT_EQ(DragQueryFileW(drop, 1, nullptr, 0), 15u) << "a null buffer: the length";
  char16_t name[260];
  EXPECT_EQ(DragQueryFileW(drop, 1, name, 260), 15u);
  EXPECT_EQ(std::u16string(name), paths[1]);
  EXPECT_EQ(DragQueryFileW(drop, 1, name, 6), 5u) << "a short buffer: cut, with its NUL";
  EXPECT_EQ(std::u16string(name), u"/tmp/");
  EXPECT_EQ(DragQueryFileW(drop, 3, name, 260), 0u);
  POINT point{};
  EXPECT_TRUE(DragQueryPoint(drop, &point));
  EXPECT_EQ(point.x, 12);
  EXPECT_EQ(point.y, 34);
  DragFinish(drop);
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0), 0u) << "freed";

  // A block too short for its header, or whose list lies outside it, is no list.
  const BYTE shortBlock[8] = {};
  HGLOBAL bad = blockWith(shortBlock, sizeof shortBlock);
  EXPECT_EQ(DragQueryFileW(bad, 0xFFFFFFFFu, nullptr, 0), 0u);
  GlobalFree(bad);
  // The list is said to start at byte 4000 of a block that ends with its header.
  DROPFILES outside{4000, {0, 0}, FALSE, TRUE};
  bad = blockWith(&outside, sizeof outside);
  EXPECT_EQ(DragQueryFileW(bad, 0xFFFFFFFFu, nullptr, 0), 0u);
  GlobalFree(bad);
}

TEST(ClipboardApi, DataBelongsToTheClipboardAndFormatsAreRegisteredByName) {
  const UINT effect = RegisterClipboardFormatW(u"Preferred DropEffect");
  EXPECT_GE(effect, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatW(u"preferred dropeffect"), effect);
  char16_t name[32];
  EXPECT_EQ(GetClipboardFormatNameW(effect, name, 32), 20);

  const DWORD move = 2;
  HGLOBAL block = blockWith(&move, sizeof move);
  // A refused block stays the caller's, so the same one can be offered again once the clipboard is
  // open.
  EXPECT_EQ(SetClipboardData(effect, block), nullptr) << "the clipboard is not open";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(effect, block), block);
  const char16_t text[] = u"复制";
  // The size covers the closing NUL, three units in all, so the reader below finds the end of the
  // string.
  EXPECT_NE(SetClipboardData(CF_UNICODETEXT, blockWith(text, sizeof text)), nullptr);
  EXPECT_TRUE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(effect));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(effect);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(*static_cast<const DWORD*>(GlobalLock(data)), 2u);
  GlobalUnlock(data);
  HANDLE copied = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(copied))), u"复制");
  GlobalUnlock(copied);
  EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(effect));
  EXPECT_EQ(GlobalSize(block), 0u) << "emptying frees the blocks the clipboard owned";
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
}

} // namespace
