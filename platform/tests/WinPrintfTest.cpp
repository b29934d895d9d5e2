#include "platform/win32/text/WinPrintf.h"

#include "platform/tests/CodePageFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace caller {
// A text type of a calling library, captured through its own printfArgOf.
struct Label {
  std::u16string text;
};
lumdex::PrintfArg printfArgOf(const Label& label) {
  return lumdex::PrintfArg::wideText(label.text.data(), label.text.size());
}
} // namespace caller

namespace {

template <class... A>
std::u16string wide(const char16_t* fmt, const A&... a) {
  std::u16string out;
  const auto args = lumdex::printfArgs(a...);
  lumdex::printfWide(out, fmt, args.data(), args.size());
  return out;
}

TEST(WinPrintf, WindowsConventionsWithTheWindowsCodec) {
  AnsiCodePage gbk(936);
  // Narrow text in a wide format is in the ANSI code page; %S takes narrow text there.
  EXPECT_EQ(wide(u"%S|%s", "\xD6\xD0", u"文"), u"中|文");
  // A narrow character of a wide format: the low byte in the ANSI code page.
  EXPECT_EQ(wide(u"[%hc]", 'A'), u"[A]");
  EXPECT_EQ(wide(u"%I64d %e %p", std::int64_t(-1) << 40, 1e-6, nullptr),
            u"-1099511627776 1.000000e-006 0000000000000000");
  // Counted text keeps its zero units.
  const char16_t withZero[] = {u'a', 0, u'b'};
  EXPECT_EQ(wide(u"%s", lumdex::PrintfArg::wideText(withZero, 3)), std::u16string(withZero, 3));
  EXPECT_EQ(wide(u"<%5s>", caller::Label{u"ab"}), u"<   ab>");
}

TEST(WinPrintf, NarrowResultConvertsWideTextToItsCodePage) {
  std::string out;
  const auto args = lumdex::printfArgs(u"é", std::uint8_t(200), "\xE9");
  lumdex::printfNarrow(out, "%ls %u %s", args.data(), args.size(), 1252);
  EXPECT_EQ(out, "\xE9 200 \xE9");
  // The Windows codec's ANSI code page follows the process setting.
  AnsiCodePage latin(1252);
  lumdex::printfNarrow(out, "%ls", args.data(), 1);
  EXPECT_EQ(out, "\xE9");
}

TEST(WinPrintf, EstimateCountsTextAndNumbers) {
  EXPECT_EQ(lumdex::printfEstimate(u"%s", lumdex::printfArgs(u"abc").data(), 1), 3u);
  EXPECT_EQ(lumdex::printfEstimate("%d", lumdex::printfArgs(7).data(), 1), 32u);
}

} // namespace
