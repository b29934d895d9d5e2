/*
 * Checks OdAnsiString's copy-on-write storage, code-page bookkeeping, conversion from OdString,
 * editing, searching and formatting. Equal chars() pointers serve as proof that two strings share
 * data, and different ones that a copy was made, while bytesOf compares contents. Where a
 * conversion depends on the process's ANSI code page, an AnsiCodePage object sets it for the
 * scope.
 */
#include "runtime/text/OdAnsiString.h"

#include "platform/tests/CodePageFixture.h"
#include "platform/win32/text/WinText.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/text/OdString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Built from the length, so that bytes after an embedded zero take part in the comparison.
std::string bytesOf(const OdAnsiString& text) {
  return std::string(text.chars(), text.length());
}

// The static string keeps its data alive, so the address stays valid for comparison throughout the
// run.
const char* sharedEmptyChars() {
  static const OdAnsiString empty;
  return empty.chars();
}

TEST(AnsiString, EmptyTextUsesTheSharedEmptyData) {
  // Null text wins over a count of 5, and a code page given with empty text is not recorded,
  // because all these strings end up on the same data.
  const std::vector<OdAnsiString> empties = {
      OdAnsiString(),
      OdAnsiString(static_cast<const char*>(nullptr)),
      OdAnsiString(""),
      OdAnsiString("abc", 0),
      OdAnsiString("", 0, CP_ANSI_936),
      OdAnsiString(static_cast<const char*>(nullptr), 5, CP_ANSI_936),
      OdAnsiString("", CP_ANSI_936),
      OdAnsiString(static_cast<const char*>(nullptr), CP_ANSI_936),
      OdAnsiString('x', 0),
  };
  for (const OdAnsiString& empty : empties) {
    EXPECT_EQ(empty.chars(), sharedEmptyChars());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.codePage(), 0);
    EXPECT_EQ(empty.capacity(), 0);
  }
}

TEST(AnsiString, TextAndCodePageIsNoByteCount) {
  // A code page where a count could also stand picks the code-page form: the whole text.
  const OdAnsiString text("abc", CP_ANSI_936);
  EXPECT_EQ(bytesOf(text), "abc");
  EXPECT_EQ(text.codePage(), CP_ANSI_936);
  // A plain int selects the byte-count form instead: three of the six bytes are kept and no code
  // page is recorded.
  const OdAnsiString counted("abcdef", 3);
  EXPECT_EQ(bytesOf(counted), "abc");
  EXPECT_EQ(counted.codePage(), 0);
}

TEST(AnsiString, SetCodePageOnEmptyGivesPrivateData) {
  OdAnsiString text;
  // The code page is stored with the data, so an empty string needs data of its own before it can
  // record one. The last check shows that the shared empty data still reads 0.
  text.setCodePage(39);
  EXPECT_NE(text.chars(), sharedEmptyChars());
  EXPECT_EQ(text.codePage(), 39);
  EXPECT_EQ(text.capacity(), 1);
  EXPECT_TRUE(text.isEmpty());
  EXPECT_EQ(OdAnsiString().codePage(), 0);
}

TEST(AnsiString, SetCodePageDoesNotReachOtherHolders) {
  OdAnsiString text("abc", 3, CP_ANSI_1252);
  const OdAnsiString other = text;
  // Both strings share one block here; writing the code page in place would change the other
  // holder too.
  text.setCodePage(39);
  EXPECT_EQ(text.codePage(), 39);
  EXPECT_EQ(other.codePage(), 30);
  EXPECT_EQ(bytesOf(text), "abc");
}

TEST(AnsiString, ConstructionCopiesExactly) {
  const OdAnsiString text("abc");
  EXPECT_EQ(bytesOf(text), "abc");
  EXPECT_EQ(text.capacity(), 3);
  EXPECT_EQ(text.codePage(), 0);

  const OdAnsiString withZero("a\0b", 3);
  EXPECT_EQ(bytesOf(withZero), std::string("a\0b", 3));

  // The count is in bytes, not characters: these two bytes are a single character of code page
  // 936.
  const OdAnsiString inCodePage("\xD6\xD0xyz", 2, CP_ANSI_936);
  EXPECT_EQ(bytesOf(inCodePage), "\xD6\xD0");
  EXPECT_EQ(inCodePage.codePage(), 39);

  EXPECT_EQ(bytesOf(OdAnsiString('-', 3)), "---");
}

TEST(AnsiString, CopiesShareAndWritersCopyWithTheirCodePage) {
  OdAnsiString text("abc", 3, CP_ANSI_1252);
  const OdAnsiString other = text;
  EXPECT_EQ(text.chars(), other.chars());

  // Appending to shared data moves the writer to a new block of exactly 3 + 3 = 6 bytes that takes
  // over code page 30, and leaves the other holder's text alone.
  text += "def";
  EXPECT_NE(text.chars(), other.chars());
  EXPECT_EQ(bytesOf(text), "abcdef");
  EXPECT_EQ(text.codePage(), 30);
  EXPECT_EQ(text.capacity(), 6);
  EXPECT_EQ(bytesOf(other), "abc");

  OdAnsiString byChar = other;
  byChar += '!';
  EXPECT_EQ(bytesOf(byChar), "abc!");
  EXPECT_EQ(byChar.codePage(), 30);
  EXPECT_EQ(bytesOf(other), "abc");

  OdAnsiString joined = other;
  joined += other;
  EXPECT_EQ(bytesOf(joined), "abcabc");
  joined += static_cast<const char*>(nullptr);
  EXPECT_EQ(bytesOf(joined), "abcabc");
}

TEST(AnsiString, AppendInPlaceWhenThereIsRoom) {
  OdAnsiString text;
  // Ten bytes are enough for the final eight, so the pointer must survive the assignment and both
  // appends. The last append reads its source from the very buffer it extends.
  char* buffer = text.writableBuffer(10);
  text = "ab";
  text += "cd";
  text += text;
  EXPECT_EQ(bytesOf(text), "abcdabcd");
  EXPECT_EQ(text.chars(), buffer);
}

TEST(AnsiString, AssignmentKeepsTheCodePageOfExistingData) {
  OdAnsiString text("abcdef", 6, CP_ANSI_1252);
  // Two bytes fit the existing capacity of 6 and nobody shares the data, so the block is reused
  // along with its code page.
  text = "xy";
  EXPECT_EQ(bytesOf(text), "xy");
  EXPECT_EQ(text.codePage(), 30);

  // Data that must grow, or is shared, is new and records none.
  text = "longer text";
  EXPECT_EQ(text.codePage(), 0);
  EXPECT_EQ(text.capacity(), 11);

  OdAnsiString other;
  other = text;
  EXPECT_EQ(other.chars(), text.chars());
  other = static_cast<const char*>(nullptr);
  EXPECT_TRUE(other.isEmpty());
  EXPECT_EQ(bytesOf(text), "longer text");

  OdAnsiString self("abcd");
  // The source lies inside the string's own buffer, so the assignment must not destroy the text
  // before it has been copied.
  self = self.chars() + 2;
  EXPECT_EQ(bytesOf(self), "cd");
}

TEST(AnsiString, ConversionFromWideText) {
  for (const UINT acp : {1252u, 936u}) {
    SCOPED_TRACE(acp);
    AnsiCodePage scope(acp);
    const OdString wide(u"中");
    // The explicit code page 39 decides the bytes, whichever ANSI code page is current; yet the
    // result records 0, not 39.
    const OdAnsiString narrow(wide, 39);
    EXPECT_EQ(bytesOf(narrow), "\xD6\xD0");
    EXPECT_EQ(narrow.codePage(), 0);
    // The result is the string's narrow form from now on, whatever code page is asked for.
    EXPECT_EQ(OdAnsiString(wide, 30).chars(), narrow.chars());
    EXPECT_EQ(wide.ansiChars(), narrow.chars());
  }
  AnsiCodePage scope(1252);
  // A character that code page 1252 lacks is spelled out as the seven characters \U+4E2D rather
  // than replaced by a question mark.
  EXPECT_EQ(bytesOf(OdAnsiString(OdString(u"中"), 30)), "\\U+4E2D");
  EXPECT_EQ(bytesOf(OdAnsiString(OdString(u"é"), 30)), "\xE9");
  EXPECT_TRUE(OdAnsiString(OdString(), 30).isEmpty());
}

TEST(AnsiString, CachedDefaultFormServesEveryCodePage) {
  AnsiCodePage scope(936);
  const OdString wide(u"中文");
  const char* cached = wide.ansiChars();
  EXPECT_STREQ(cached, "\xD6\xD0\xCE\xC4");
  // The cached form is returned even for 30, the 1252 id, which could not express these
  // characters. Asking for the default form first therefore fixes what later conversions give.
  for (const int codePage : {0, 30, 38, 39, 45}) {
    SCOPED_TRACE(codePage);
    const OdAnsiString narrow(wide, codePage);
    EXPECT_EQ(narrow.chars(), cached);
    EXPECT_EQ(narrow.codePage(), 0);
  }
}

TEST(AnsiString, NarrowFormOfNarrowTextIsSharedOnlyInItsCodePage) {
  AnsiCodePage scope(1252);
  const OdString fromNarrow("\xE9", 30);
  const char* narrowChars = fromNarrow.ansiChars();
  EXPECT_EQ(OdAnsiString(fromNarrow, 30).chars(), narrowChars);
  EXPECT_EQ(OdAnsiString(fromNarrow, 0).chars(), narrowChars);
  // Another code page gets data of its own even though the resulting byte is the same, whereas 30
  // and the default 0 share the original.
  const OdAnsiString other(fromNarrow, 28);
  EXPECT_NE(other.chars(), narrowChars);
  EXPECT_EQ(bytesOf(other), "\xE9");

  OdAnsiString assigned;
  assigned = fromNarrow;
  EXPECT_EQ(assigned.chars(), narrowChars);
  assigned = OdString(u"é");
  EXPECT_EQ(bytesOf(assigned), "\xE9");
}

TEST(AnsiString, EditingTable) {
  struct Row {
    const char* name;
    const char* text;
    std::function<int(OdAnsiString&)> edit;
    std::string expected;
    int result;
  };
  // Matches do not overlap: "aa" is found in "aaaa" at 0 and 2, not at 1, hence a result of 2.
  // Replacing a character by itself counts as 0.
  const std::vector<Row> rows = {
      {"replaceChar", "a-b-c", [](OdAnsiString& s) { return s.replaceChar('-', '+'); }, "a+b+c", 2},
      {"replaceChar same", "aa", [](OdAnsiString& s) { return s.replaceChar('a', 'a'); }, "aa", 0},
      {"replace aa by b", "aaaa", [](OdAnsiString& s) { return s.replaceSubstring("aa", "b"); },
       "bb", 2},
      {"replace by null", "aaaa", [](OdAnsiString& s) { return s.replaceSubstring("aa", nullptr); },
       "", 2},
      {"replace empty", "aaaa", [](OdAnsiString& s) { return s.replaceSubstring("", "b"); }, "aaaa",
       0},
      {"replace absent", "abc", [](OdAnsiString& s) { return s.replaceSubstring("x", "y"); }, "abc",
       0},
      {"replace growing", "a.b.c", [](OdAnsiString& s) { return s.replaceSubstring(".", "::"); },
       "a::b::c", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdAnsiString text(row.text, static_cast<int>(std::strlen(row.text)), CP_ANSI_1252);
    // A second holder makes each edit start from shared data, so an edit in place would show up in
    // its text.
    const OdAnsiString other = text;
    EXPECT_EQ(row.edit(text), row.result);
    EXPECT_EQ(bytesOf(text), row.expected);
    EXPECT_EQ(bytesOf(other), row.text);
    if (row.result > 0 && !text.isEmpty()) {
      EXPECT_EQ(text.codePage(), 30);
    }
  }
}

TEST(AnsiString, ReplaceCoversEverySegment) {
  OdAnsiString text("ab\0ab", 5);
  // The search goes on past the embedded zero: one match lies on each side of it, and each adds a
  // byte, giving 5 + 2 = 7.
  EXPECT_EQ(text.replaceSubstring("b", "xy"), 2);
  EXPECT_EQ(bytesOf(text), std::string("axy\0axy", 7));
}

TEST(AnsiString, ConvertToLowerKeepsDoubleByteCharacters) {
  // 0x81 0x41 is one character of code page 936 whose trail byte reads as 'A'.
  OdAnsiString text("AB\x81\x41Z", 5, CP_ANSI_936);
  const OdAnsiString other = text;
  // Lowering the trail byte 0x41 to 0x61 would turn the pair into a different character, so the
  // walk has to step over whole double-byte characters.
  text.convertToLower();
  EXPECT_EQ(bytesOf(text), "ab\x81\x41z");
  EXPECT_EQ(bytesOf(other), "AB\x81\x41Z");

  // The literal is split because the C of COLE is a hex digit and would otherwise be read as part
  // of the \xC9 escape. The accented letter itself keeps its case; the ASCII letters change.
  OdAnsiString western("\xC9"
                       "COLE",
                       5, CP_ANSI_1252);
  western.convertToLower();
  EXPECT_EQ(bytesOf(western), "\xC9"
                              "cole");
}

TEST(AnsiString, Searching) {
  const OdAnsiString text("abcb");
  EXPECT_EQ(text.findChar('b'), 1);
  EXPECT_EQ(text.findChar('b', 2), 3);
  // A negative start counts as 0, and a start equal to the length finds nothing.
  EXPECT_EQ(text.findChar('b', -3), 1);
  EXPECT_EQ(text.findChar('b', 4), -1);
  // Searching for zero finds the terminator at index 4, but not in an empty string.
  EXPECT_EQ(text.findChar('\0'), 4);
  EXPECT_EQ(OdAnsiString().findChar('\0'), -1);
  EXPECT_EQ(text.findSubstring("cb"), 2);
  EXPECT_EQ(text.findSubstring("b", 2), 3);
  // An empty text is found at the start position as long as that is not beyond the length of 4.
  EXPECT_EQ(text.findSubstring("", 4), 4);
  EXPECT_EQ(text.findSubstring("", 5), -1);
  EXPECT_EQ(text.findSubstring("x"), -1);
}

TEST(AnsiString, Substrings) {
  const OdAnsiString text("abcde", 5, CP_ANSI_1252);
  // The count is clamped to the three bytes left, and the copy is sized to them while keeping the
  // code page.
  const OdAnsiString tail = text.midPart(2, 100);
  EXPECT_EQ(bytesOf(tail), "cde");
  EXPECT_EQ(tail.codePage(), 30);
  EXPECT_EQ(tail.capacity(), 3);
  // A negative start moves to 0 without shortening the count, so two bytes are returned rather
  // than one.
  EXPECT_EQ(bytesOf(text.midPart(-1, 2)), "ab");
  EXPECT_EQ(bytesOf(text.midPart(3)), "de");
  EXPECT_TRUE(text.midPart(6, 1).isEmpty());
  // A part that covers the whole string shares its data instead of copying.
  EXPECT_EQ(text.midPart(0, 5).chars(), text.chars());
  EXPECT_EQ(bytesOf(text.leftPart(2)), "ab");
  EXPECT_EQ(text.leftPart(2).codePage(), 30);
  EXPECT_TRUE(text.leftPart(-1).isEmpty());
  EXPECT_EQ(text.leftPart(9).chars(), text.chars());
}

TEST(AnsiString, WritableBufferAndLength) {
  OdAnsiString text("ab", 2, CP_ANSI_1252);
  const OdAnsiString other = text;
  char* buffer = text.writableBuffer(10);
  EXPECT_NE(buffer, other.chars());
  EXPECT_EQ(text.capacity(), 10);
  EXPECT_EQ(text.codePage(), 30);
  buffer[2] = 'c';
  buffer[3] = 0;
  // Without an argument the length is taken from the terminator just written at index 3.
  EXPECT_EQ(text.setLengthAfterWrite(), 3);
  EXPECT_EQ(bytesOf(text), "abc");
  EXPECT_EQ(bytesOf(other), "ab");

  char* sized = text.writableBufferSetLength(4);
  sized[3] = 'd';
  EXPECT_EQ(bytesOf(text), "abcd");
  // Unlike writableBuffer above, setting the length leaves the string with no recorded code page.
  EXPECT_EQ(text.codePage(), 0);

  try {
    // One more than the capacity of 10; the error must leave the text and its length as they were.
    text.setLengthAfterWrite(11);
    ADD_FAILURE() << "no error";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
  EXPECT_EQ(bytesOf(text), "abcd");
}

TEST(AnsiString, MakeEmpty) {
  OdAnsiString text("abc");
  const OdAnsiString other = text;
  text.makeEmpty();
  EXPECT_EQ(text.chars(), sharedEmptyChars());
  EXPECT_EQ(bytesOf(other), "abc");
}

TEST(AnsiString, FormatReservesTheEstimate) {
  OdAnsiString text;
  text.formatPrintf("0123456789%d", 42);
  EXPECT_EQ(bytesOf(text), "012345678942");
  // The capacity is the estimate, not the 12 bytes produced: 10 for the literal characters and 32
  // for %d. That it equals the formatted value is a coincidence.
  EXPECT_EQ(text.capacity(), 42);
  EXPECT_EQ(OdAnsiString::estimateFormatLength("0123456789%d", 42), 42);

  // A wide argument is estimated by its code units and converted to the string's code page.
  AnsiCodePage scope(936);
  OdAnsiString mixed;
  mixed.format("%S|%s|%lld", u"中文", "ab", OdInt64(1) << 40);
  EXPECT_EQ(bytesOf(mixed), "\xD6\xD0\xCE\xC4|ab|1099511627776");
  // Two code units give an estimate of 2 although the converted text above takes four bytes, so
  // formatting must cope with results longer than estimated.
  EXPECT_EQ(OdAnsiString::estimateFormatLength("%S", u"中文"), 2);

  OdAnsiString self("xyz");
  // The argument is the target itself, so its old text must still be readable while the result is
  // built.
  self.formatPrintf("<%s>", self);
  EXPECT_EQ(bytesOf(self), "<xyz>");
}

TEST(AnsiString, Checksum) {
  EXPECT_EQ(odrxStringChecksum(OdAnsiString()), 0.0);
  // Weights start at 1 and bytes count as unsigned, so 0xFF adds 255 rather than -1.
  EXPECT_EQ(odrxStringChecksum(OdAnsiString("ab\xFF")), 97.0 + 2 * 98.0 + 3 * 255.0);
  // Products beyond 2^31 wrap to negative 32-bit values.
  const OdAnsiString large('\xFF', 9000000);
  double expected = 0.0;
  for (OdInt64 i = 1; i <= 9000000; ++i) {
    OdInt64 product = i * 0xFF;
    // The first product to wrap is at i = 8421505: 2147483775 becomes -2147483521. Shorter texts
    // of this byte would not reach the limit.
    if (product > INT_MAX)
      product -= OdInt64(1) << 32;
    expected += static_cast<double>(product);
  }
  EXPECT_EQ(odrxStringChecksum(large), expected);
}

} // namespace
