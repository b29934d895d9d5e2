#include "platform/shell/WinShell.h"

#include "platform/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PathCompact : public ::testing::Test {
protected:
  void SetUp() override {
    m_dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(m_dc, nullptr);
    SelectObject(m_dc, GetStockObject(DEFAULT_GUI_FONT));
  }
  void TearDown() override { DeleteDC(m_dc); }

  LONG extent(const std::u16string& text) const {
    SIZE size{0, 0};
    GetTextExtentPoint32W(m_dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  std::u16string compact(const std::u16string& path, LONG width) const {
    std::u16string buffer = path;
    buffer.resize(260, u'\0');
    EXPECT_TRUE(PathCompactPathW(m_dc, buffer.data(), static_cast<UINT>(width)));
    return std::u16string(buffer.c_str());
  }

  HDC m_dc = nullptr;
};

TEST_F(PathCompact, KeepsTheFileNameAndAsMuchOfTheStartAsFits) {
  const std::u16string path = u"C:\\Program Files\\打印样式\\PLOT S~1\\monochrome.ctb";
  const std::u16string tail = u"...\\monochrome.ctb";
  // Fits as it is.
  EXPECT_EQ(compact(path, extent(path)), path);
  // Narrower: the longest start that fits before "...\" and the name.
  for (const LONG width : {extent(path) - 1, extent(u"C:\\Program" + tail), extent(tail)}) {
    SCOPED_TRACE(width);
    const std::u16string result = compact(path, width);
    ASSERT_TRUE(result.ends_with(tail)) << std::string(result.begin(), result.end());
    const std::u16string start = result.substr(0, result.size() - tail.size());
    EXPECT_TRUE(path.starts_with(start));
    EXPECT_LE(extent(result), width);
    // One more character would not fit, or would make the result longer than the path.
    EXPECT_LE(result.size(), path.size());
    if (result.size() < path.size()) {
      EXPECT_GT(extent(path.substr(0, start.size() + 1) + tail), width);
    }
  }
  EXPECT_EQ(compact(path, extent(tail)), tail);
  // The path's own separator.
  EXPECT_EQ(compact(u"/home/用户/图纸/平面图.dwg", extent(u".../平面图.dwg")), u".../平面图.dwg");
}

TEST_F(PathCompact, CutsANameThatDoesNotFitItself) {
  const std::u16string path = u"C:\\图纸\\a very long drawing name.dwg";
  const LONG width = extent(u"a very...");
  const std::u16string result = compact(path, width);
  EXPECT_EQ(result, u"a very...");
  // Nothing fits: as many dots as do, never more than the path.
  EXPECT_EQ(compact(path, 0), u"");
  EXPECT_EQ(compact(u"ab", 0), u"");
  EXPECT_EQ(compact(u"名称.dwg", extent(u"名...")), u"名...");
  EXPECT_FALSE(PathCompactPathW(nullptr, nullptr, 10));
}

} // namespace
