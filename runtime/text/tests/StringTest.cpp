/*
 * Checks a reference-counted, copy-on-write string of UTF-16 code units, together with its literal
 * variants and its conversions to narrow text and UTF-8. Copies share one block until a holder
 * writes, so many tests keep a second holder and check that it stays unchanged, or compare buffer
 * addresses to see whether a block was shared, reused or replaced. A block may also carry a narrow
 * form that is made on first need and has to follow each change of the text. Static literals,
 * pinned buffers and text taken from the string's own buffer are the cases where sharing or
 * writing in place needs special rules. Two tests run copies and first reads on several threads at
 * once.
 */
#include "runtime/text/OdString.h"

#include "platform/tests/CodePageFixture.h"
#include "platform/win32/text/WinText.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdUtf8Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <clocale>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// With constinit the object is initialized at compile time, so it can be used before any dynamic
// initialization has run.
constinit OdLiteralString g_literal(u"Defpoints");
constinit OdLiteralString g_otherLiteral(u"*Model_Space");

// Equal addresses mean one shared block. Equal contents would not show this, since two separate
// blocks can hold the same text.
bool sharesBlock(const OdString& a, const OdString& b) {
  return a.wideChars() == b.wideChars();
}

// A null pointer, an empty text, a zero count and a negative repeat count all have to end in the
// same static block, with a readable terminator and capacity 0.
TEST(String, EmptyStringsShareTheStaticBlock) {
  const OdString defaultString;
  const OdString nullText(static_cast<const OdChar*>(nullptr));
  const OdString emptyText(u"");
  const OdString noUnits(u"abc", 0);
  const OdString noCopies(u'x', -3);
  for (const OdString* text : {&defaultString, &nullText, &emptyText, &noUnits, &noCopies}) {
    EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(text->length(), 0);
    EXPECT_EQ(text->capacity(), 0);
    EXPECT_EQ(text->wideChars()[0], 0);
    EXPECT_TRUE(sharesBlock(*text, OdString::kEmpty));
  }
}

TEST(String, ConstructionCopiesExactly) {
  const OdString copied(u"abc");
  EXPECT_EQ(copied, u"abc");
  // Construction allocates no spare room, so the capacity equals the length.
  EXPECT_EQ(copied.capacity(), 3);

  // A count keeps zero code units inside the text.
  const OdString withZero(u"a\0b", 3);
  EXPECT_EQ(withZero.length(), 3);
  EXPECT_EQ(withZero.charAt(1), 0);
  EXPECT_EQ(withZero.charAt(2), u'b');
  // Reading at the length is allowed and gives the terminator; one further is an error, as a later
  // test checks.
  EXPECT_EQ(withZero.charAt(3), 0);

  const OdString repeated(u'字', 4);
  EXPECT_EQ(repeated, u"字字字字");
  EXPECT_EQ(repeated.capacity(), 4);
}

TEST(String, CopiesShareUntilOneWrites) {
  OdString first(u"abc");
  const OdString second = first;
  EXPECT_TRUE(sharesBlock(first, second));

  // The writer has to move to a block of its own before it changes a unit; otherwise the second
  // string would change with it.
  first.setCharAt(0, u'x');
  EXPECT_FALSE(sharesBlock(first, second));
  EXPECT_EQ(first, u"xbc");
  EXPECT_EQ(second, u"abc");
  EXPECT_EQ(first.capacity(), 3);

  OdString third;
  third = second;
  EXPECT_TRUE(sharesBlock(third, second));
  // Assigning a string to itself must not release the block before it is taken again, or the text
  // would be gone.
  third = third;
  EXPECT_EQ(third, u"abc");
}

TEST(String, ConvertToUpperLeavesTheOtherSharerAndItsNarrowForm) {
  OdString first(u"abc");
  const OdString second = first;
  // Makes the narrow form while both strings share the block. The address is kept to show later
  // that the second string still has the same form.
  const char* cached = second.ansiChars();
  EXPECT_STREQ(cached, "abc");

  first.convertToUpper();
  EXPECT_EQ(first, u"ABC");
  EXPECT_EQ(second, u"abc");
  // An unchanged address shows that the case change neither rebuilt nor dropped the narrow form of
  // the other holder.
  EXPECT_EQ(second.ansiChars(), cached);
  EXPECT_STREQ(first.ansiChars(), "ABC");

  first.convertToLower();
  EXPECT_EQ(first, u"abc");
  OdString latin(u"ÉCOLE été");
  // Case conversion reaches beyond ASCII, here É to é, and returns the string itself.
  EXPECT_EQ(latin.convertToLower(), u"école été");
}

TEST(String, CopyOfALiteralIsAPrivateBlock) {
  OdString copy(g_literal);
  // A copy of this kind of literal takes a block of its own, unlike a copy of an ordinary string,
  // so a write to the copy can't reach the static text.
  EXPECT_NE(copy.wideChars(), g_literal.wideChars());
  EXPECT_EQ(copy, u"Defpoints");
  EXPECT_EQ(copy.capacity(), 9);
  copy.setCharAt(0, u'd');
  EXPECT_EQ(g_literal, u"Defpoints");

  OdString assigned(u"old");
  assigned = g_literal;
  EXPECT_NE(assigned.wideChars(), g_literal.wideChars());
  EXPECT_EQ(assigned, u"Defpoints");

  OdString appended = g_literal + u"!";
  EXPECT_EQ(appended, u"Defpoints!");
}

constinit OdSharedLiteral g_sharedName(u"AcDbLine");

// This literal, by contrast, hands out strings that point straight at the static text, and all
// their copies do too. The danger is the last holder freeing memory that was never allocated, so
// the rounds create and destroy holders repeatedly.
TEST(String, SharedLiteralIsSharedByEveryCopyAndNeverFreed) {
  // However many strings share the block and go, the static text stays theirs.
  for (int round = 0; round < 3; ++round) {
    const OdString first = g_sharedName.string();
    const OdString copy(first);
    OdString assigned(u"old");
    assigned = copy;
    for (const OdString* text : {&first, &copy, static_cast<const OdString*>(&assigned)}) {
      EXPECT_EQ(text->wideChars(), g_sharedName.text());
      EXPECT_EQ(*text, u"AcDbLine");
      EXPECT_EQ(text->length(), 8);
    }
    // Static text must also be able to supply a narrow form, in each round anew.
    EXPECT_STREQ(first.ansiChars(), "AcDbLine");
  }

  // Every kind of write goes to a copy of its own.
  OdString changed = g_sharedName.string();
  // Four writers follow, each on a fresh string: setting a unit, appending, changing case and
  // writing through a raw buffer. One of them missing the private copy would alter the static text
  // that is checked at the end.
  changed.setCharAt(0, u'O');
  OdString appended = g_sharedName.string();
  appended += u"_X";
  OdString upper = g_sharedName.string();
  upper.convertToUpper();
  OdString buffered = g_sharedName.string();
  // Asking for 4 units does not shorten the text: all 8 are still there after the write.
  buffered.writableBuffer(4)[1] = u'd';
  EXPECT_EQ(changed, u"OcDbLine");
  EXPECT_EQ(appended, u"AcDbLine_X");
  EXPECT_EQ(upper, u"ACDBLINE");
  EXPECT_EQ(buffered, u"AdDbLine");
  EXPECT_EQ(std::u16string(g_sharedName.text()), u"AcDbLine");
  EXPECT_EQ(g_sharedName.string(), u"AcDbLine");

  static constinit OdSharedLiteral empty(u"");
  EXPECT_TRUE(empty.string().isEmpty());
}

TEST(String, LiteralWritesGoToAPrivateCopy) {
  // Static, because the literal keeps only a pointer to this array and does not copy it.
  static const OdChar text[] = u"ACAD";
  OdLiteralString literal(text);
  EXPECT_EQ(literal.wideChars(), text);

  literal += u"_X";
  EXPECT_EQ(literal, u"ACAD_X");
  // The array has no room for more text, so an append must move the literal to a block of its own.
  EXPECT_NE(literal.wideChars(), text);
  EXPECT_EQ(std::u16string(text), u"ACAD");

  OdLiteralString other(text);
  other.insertChar(0, u'*');
  EXPECT_EQ(other, u"*ACAD");
}

TEST(String, LiteralReassignment) {
  static const OdChar first[] = u"ByLayer";
  OdLiteralString literal(first);

  // Another literal: points at its text, no copy.
  literal = g_otherLiteral;
  // A literal assigned from a literal takes over the pointer, which is sound because text behind a
  // literal is expected to outlive it.
  EXPECT_EQ(literal.wideChars(), g_otherLiteral.wideChars());
  EXPECT_EQ(literal.length(), 12);

  // Text of unknown lifetime is copied: the literal must not dangle once it is freed.
  {
    OdString temporary(u"Standard");
    // A bare pointer says nothing about how long its text lives. The temporary is destroyed at the
    // closing brace, so the check after it reads valid text only if the units were copied here.
    literal = temporary.wideChars();
  }
  EXPECT_EQ(literal, u"Standard");

  OdLiteralString cleared(first);
  cleared.makeEmpty();
  EXPECT_TRUE(cleared.isEmpty());
}

TEST(String, LiteralNarrowFormFollowsItsText) {
  static const OdChar first[] = u"abc";
  static const OdChar second[] = u"xyz";
  OdLiteralString literal(first);
  OdLiteralString other(second);
  // This first read makes the narrow form, so the assignment that follows has an old one to
  // replace. Without that the last check would still read "abc".
  EXPECT_STREQ(literal.ansiChars(), "abc");
  literal = other;
  EXPECT_STREQ(literal.ansiChars(), "xyz");
}

// Pinning promises that the address stays valid and belongs to this string alone. Copies of a
// pinned string therefore get their own block, and an assignment to it must write into the
// existing one instead of switching to the block of the source.
TEST(String, PinnedBlocksAreNeverShared) {
  OdString pinned(u"abc");
  OdChar* buffer = pinned.pinBuffer();
  const OdString copy = pinned;
  EXPECT_NE(copy.wideChars(), buffer);
  OdString assigned;
  assigned = pinned;
  EXPECT_NE(assigned.wideChars(), buffer);

  // Assignment into a pinned block writes in place.
  pinned = OdString(u"xy");
  // Had the assignment taken over the block of the temporary, the pointer held by the caller would
  // no longer refer to this text.
  EXPECT_EQ(pinned.wideChars(), buffer);
  EXPECT_EQ(pinned, u"xy");

  pinned.unpinBuffer();
  const OdString shared = pinned;
  // Unpinning brings back ordinary sharing.
  EXPECT_TRUE(sharesBlock(shared, pinned));
  // The copy taken while the string was pinned kept its text although the pinned block was
  // overwritten.
  EXPECT_EQ(copy, u"abc");
}

TEST(String, ZeroCharacter) {
  OdString text(u"ab");
  // The two operators differ: += ignores a zero unit and leaves the length at 2, while + adds it
  // as a real unit on either side.
  text += OdChar(0);
  EXPECT_EQ(text.length(), 2);

  const OdString longer = text + OdChar(0);
  EXPECT_EQ(longer.length(), 3);
  EXPECT_EQ(longer.charAt(2), 0);
  EXPECT_EQ((OdChar(0) + text).length(), 3);
}

TEST(String, ConcatenationAndAppend) {
  const OdString left(u"ab");
  const OdString joined = left + OdString(u"cd");
  EXPECT_EQ(joined, u"abcd");
  EXPECT_EQ(joined.capacity(), 4);
  EXPECT_EQ(u"x" + left, u"xab");
  // A null pointer counts as empty text in concatenation, and below in += as well.
  EXPECT_EQ(left + static_cast<const OdChar*>(nullptr), u"ab");
  EXPECT_EQ(u'<' + left + u'>', u"<ab>");
  EXPECT_TRUE((OdString() + static_cast<const OdChar*>(nullptr)).isEmpty());

  // Appending to a shared string leaves the other holder alone.
  OdString appended = left;
  appended += u"cd";
  EXPECT_EQ(appended, u"abcd");
  EXPECT_EQ(left, u"ab");

  // In place when the block has room.
  OdString roomy;
  OdChar* buffer = roomy.writableBuffer(10);
  roomy += u"abc";
  // Here the source is the very buffer being extended. The length to copy has to be fixed before
  // writing, or the copy would run after its own terminator.
  roomy += roomy;
  EXPECT_EQ(roomy, u"abcabc");
  // Six units fit in the ten reserved, so the address must not change.
  EXPECT_EQ(roomy.wideChars(), buffer);
  roomy += static_cast<const OdChar*>(nullptr);
  EXPECT_EQ(roomy, u"abcabc");
}

TEST(String, EditingTable) {
  // The meaning of the result depends on the edit: the insert functions and removeRange return the
  // new length, while removeChar and the replace functions return the number of changes.
  struct Row {
    const char* name;
    const OdChar* text;
    std::function<int(OdString&)> edit;
    const OdChar* expected;
    int result;
  };
  // Positions outside the text are clamped: inserting at -5 goes to the start, inserting at 9 to
  // the end, and removeRange(-2, 1) removes the first unit. Matches do not overlap, so "aa" is
  // found twice in "aaaa". Replacing with null deletes the matches, and an empty search text
  // matches nothing.
  const std::vector<Row> rows = {
      {"insertText before start", u"ab", [](OdString& s) { return s.insertText(-5, u"x"); }, u"xab",
       3},
      {"insertText past end", u"ab", [](OdString& s) { return s.insertText(9, u"x"); }, u"abx", 3},
      {"insertText null", u"ab", [](OdString& s) { return s.insertText(1, nullptr); }, u"ab", 2},
      {"insertChar", u"ab", [](OdString& s) { return s.insertChar(1, u'z'); }, u"azb", 3},
      {"insertChar into empty", u"", [](OdString& s) { return s.insertChar(5, u'z'); }, u"z", 1},
      {"removeRange cut to end", u"abc", [](OdString& s) { return s.removeRange(1, 100); }, u"a",
       1},
      {"removeRange at end", u"abc", [](OdString& s) { return s.removeRange(3, 1); }, u"abc", 3},
      {"removeRange negative index", u"abc", [](OdString& s) { return s.removeRange(-2, 1); },
       u"bc", 2},
      {"removeChar", u"a-b-c", [](OdString& s) { return s.removeChar(u'-'); }, u"abc", 2},
      {"replaceChar", u"a-b-c", [](OdString& s) { return s.replaceChar(u'-', u'+'); }, u"a+b+c", 2},
      {"replaceChar same", u"aa", [](OdString& s) { return s.replaceChar(u'a', u'a'); }, u"aa", 0},
      {"replace aa by b", u"aaaa", [](OdString& s) { return s.replaceSubstring(u"aa", u"b"); },
       u"bb", 2},
      {"replace by null", u"aaaa", [](OdString& s) { return s.replaceSubstring(u"aa", nullptr); },
       u"", 2},
      {"replace empty text", u"aaaa", [](OdString& s) { return s.replaceSubstring(u"", u"b"); },
       u"aaaa", 0},
      {"replace absent", u"abc", [](OdString& s) { return s.replaceSubstring(u"x", u"y"); }, u"abc",
       0},
      {"replace growing", u"a.b.c", [](OdString& s) { return s.replaceSubstring(u".", u"::"); },
       u"a::b::c", 2},
      {"replace whole", u"abc", [](OdString& s) { return s.replaceSubstring(u"abc", u"中文"); },
       u"中文", 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    OdString text(row.text);
    // The second holder makes the block shared while the edit runs, so each row also tests that
    // the edit leaves other strings alone.
    const OdString other = text;
    EXPECT_EQ(row.edit(text), row.result);
    EXPECT_EQ(text, row.expected);
    EXPECT_EQ(other, row.text);
  }
}

TEST(String, ReplaceSearchesEverySegmentUpToTheLength) {
  // The count of 5 keeps the zero in the middle. A search that stopped at the first zero unit
  // would replace only one "b" and miss the second.
  OdString text(u"ab\0ab", 5);
  EXPECT_EQ(text.replaceSubstring(u"b", u"xy"), 2);
  EXPECT_EQ(text.length(), 7);
  // Both sides are built with a count, because a comparison up to the terminator would ignore
  // everything after the zero.
  EXPECT_EQ(std::u16string(text.wideChars(), 7), std::u16string(u"axy\0axy", 7));
}

TEST(String, ReplaceGrowsInPlaceWhenTheBlockHasRoom) {
  OdString text;
  OdChar* buffer = text.writableBuffer(20);
  // Assigning a short text to a block with room must keep the block; otherwise the address check
  // below would fail before replacement was even tested.
  text = u"a.b.c";
  EXPECT_EQ(text.replaceSubstring(u".", u"---"), 2);
  EXPECT_EQ(text, u"a---b---c");
  EXPECT_EQ(text.wideChars(), buffer);

  // Without room the new block has exactly the new length.
  OdString tight(u"a.b");
  tight.replaceSubstring(u".", u"...");
  // The three units "a.b" become "a...b", and the new block has exactly those 5.
  EXPECT_EQ(tight.capacity(), 5);
}

TEST(String, EditsWithTextFromTheirOwnBuffer) {
  OdString text(u"abcabc");
  // Both arguments point into the string being changed: the search text is the tail "abc" and the
  // replacement the whole "abcabc". Two matches give 12 units. The call must keep its own copy of
  // both texts, or see to it that they stay intact, until it has finished reading them.
  EXPECT_EQ(text.replaceSubstring(text.wideChars() + 3, text.wideChars()), 2);
  EXPECT_EQ(text, u"abcabcabcabc");
  OdString doubled(u"xy");
  EXPECT_EQ(doubled.replaceSubstring(doubled.wideChars() + 1, doubled.wideChars()), 1);
  EXPECT_EQ(doubled, u"xxy");
  OdString inserted(u"abc");
  // Inserting "abc" after the first unit gives "a" + "abc" + "bc". Shifting the tail to make room
  // would overwrite the source if it were still read from the old place.
  inserted.insertText(1, inserted.wideChars());
  EXPECT_EQ(inserted, u"aabcbc");
  OdString assigned(u"hello");
  // Source and target overlap by all but one unit, and the source must not be released before it
  // is copied.
  assigned = assigned.wideChars() + 1;
  EXPECT_EQ(assigned, u"ello");
}

TEST(String, Trimming) {
  // The space functions remove only U+0020 and stop at the tab; to remove both, the set functions
  // are used.
  EXPECT_EQ(OdString(u"  a \t ").trimTrailingSpaces(), u"  a \t");
  EXPECT_EQ(OdString(u"  a ").trimLeadingSpaces(), u"a ");
  EXPECT_EQ(OdString(u"xxaxx").trimTrailingChar(u'x'), u"xxa");
  EXPECT_EQ(OdString(u"xxaxx").trimLeadingChar(u'x'), u"axx");
  EXPECT_EQ(OdString(u" \t a").trimLeadingSet(u" \t"), u"a");
  EXPECT_EQ(OdString(u"a \t ").trimTrailingSet(u" \t"), u"a");
  EXPECT_EQ(OdString(u"   ").trimTrailingSpaces(), u"");

  // A null or empty set makes nothing writable: the block stays shared.
  OdString shared(u"ab ");
  const OdString other = shared;
  // With nothing to trim by, the call must return before it asks for a private block, even though
  // this text ends in a space.
  shared.trimTrailingSet(nullptr);
  shared.trimLeadingSet(u"");
  EXPECT_TRUE(sharesBlock(shared, other));
}

TEST(String, Searching) {
  const OdString abc(u"abc");
  EXPECT_EQ(abc.findChar(u'b'), 1);
  // Searching for a zero unit finds the terminator at index 3. An empty string still reports -1.
  EXPECT_EQ(abc.findChar(OdChar(0)), 3);
  EXPECT_EQ(OdString().findChar(OdChar(0)), -1);
  EXPECT_EQ(abc.findChar(u'a', 1), -1);
  // A negative start counts as 0, while a start at the length finds nothing.
  EXPECT_EQ(abc.findChar(u'c', -4), 2);
  EXPECT_EQ(abc.findChar(u'c', 3), -1);
  EXPECT_EQ(OdString(u"abcb").findLastChar(u'b'), 3);
  EXPECT_EQ(abc.findLastChar(u'x'), -1);
  EXPECT_EQ(abc.findLastChar(OdChar(0)), 3);

  EXPECT_EQ(abc.findSubstring(u""), 0);
  // Empty text is found at any start up to and including the length, and beyond that not at all.
  EXPECT_EQ(abc.findSubstring(u"", 3), 3);
  EXPECT_EQ(abc.findSubstring(u"", 4), -1);
  EXPECT_EQ(abc.findSubstring(u"c", 4), -1);
  EXPECT_EQ(abc.findSubstring(u"bc"), 1);
  EXPECT_EQ(abc.findSubstring(u"bc", 2), -1);
  EXPECT_EQ(abc.findSubstring(u"bcd"), -1);
  EXPECT_EQ(OdString(u"aab").findSubstring(u"ab", -1), 1);

  // The result is an index into the string and not into the set: the "c" stands at 2.
  EXPECT_EQ(abc.findAnyOf(u"xc"), 2);
  EXPECT_EQ(abc.findAnyOf(u"xyz"), -1);
  EXPECT_EQ(abc.findAnyOf(nullptr), -1);
}

TEST(String, Substrings) {
  const OdString abc(u"abc");
  EXPECT_TRUE(abc.midPart(5, 2).isEmpty());
  EXPECT_EQ(abc.midPart(1, 100), u"bc");
  // A negative start moves to 0 but the count is not reduced for it, so two units come back.
  EXPECT_EQ(abc.midPart(-1, 2), u"ab");
  EXPECT_EQ(abc.midPart(1), u"bc");
  EXPECT_TRUE(abc.leftPart(-1).isEmpty());
  EXPECT_EQ(abc.leftPart(2), u"ab");
  EXPECT_EQ(abc.rightPart(2), u"bc");
  // The cut is at the first unit of the string that occurs in the set. The order within the set
  // doesn't matter: "b" at index 1 ends the prefix although "c" is listed first.
  EXPECT_EQ(abc.prefixBeforeAnyOf(u"cb"), u"a");
  EXPECT_EQ(abc.prefixBeforeAnyOf(u"xyz"), u"abc");

  // A result equal to the whole string shares the block.
  EXPECT_TRUE(sharesBlock(abc.rightPart(10), abc));
  EXPECT_TRUE(sharesBlock(abc.leftPart(3), abc));
  EXPECT_TRUE(sharesBlock(abc.midPart(0, 3), abc));
  // A real part gets a block of exactly its own size, while the whole string just above needs no
  // new block.
  EXPECT_EQ(abc.midPart(1, 1).capacity(), 1);
}

TEST(String, Comparison) {
  // Order follows the code unit values and no language rules, so "B" (0x42) comes before "a"
  // (0x61).
  EXPECT_LT(OdString(u"B").compare(u"a"), 0);
  EXPECT_EQ(OdString(u"a").compare(u"B"), 1);
  EXPECT_EQ(OdString(u"abc").compare(u"abc"), 0);
  EXPECT_EQ(OdString(u"ab").compare(u"abc"), -1);
  // Units compare as unsigned; as signed 16-bit values 0xFFFF would be -1 and come first.
  EXPECT_EQ(OdString(u"\xFFFF").compare(u"a"), 1);
  // A null pointer compares equal to the empty string.
  EXPECT_EQ(OdString().compare(nullptr), 0);
  EXPECT_EQ(OdString(u"abc").compareIgnoringCase(u"ABC"), 0);
  EXPECT_EQ(OdString(u"abc").compareIgnoringCase(u"ABD"), -1);
  EXPECT_EQ(OdString(u"b").compareIgnoringCase(u"A"), 1);
  EXPECT_TRUE(OdString(u"x") != u"y");
  EXPECT_TRUE(u"x" == OdString(u"x"));
  EXPECT_TRUE(OdString(u"B") < OdString(u"a"));
}

TEST(String, WritableBufferAndLength) {
  OdString text;
  OdChar* buffer = text.writableBuffer(10);
  buffer[0] = u'h';
  buffer[1] = u'i';
  buffer[2] = 0;
  // Writes through the raw pointer do not update the length. Passing -1 makes the string count up
  // to the first zero unit, which the caller therefore has to write.
  EXPECT_EQ(text.setLengthAfterWrite(-1), 2);
  EXPECT_EQ(text.length(), 2);
  EXPECT_EQ(text.capacity(), 10);
  EXPECT_EQ(text, u"hi");

  // A shared block is left to its other holder; the text and its length move along.
  const OdString other = text;
  OdChar* own = text.writableBuffer(4);
  // Write access to a shared block means a new one, here with the 4 units now asked for and not
  // the 10 of the old block.
  EXPECT_NE(own, other.wideChars());
  EXPECT_EQ(text.capacity(), 4);
  EXPECT_EQ(text, u"hi");

  // The length is set first and the new third unit filled in afterwards; until then its content is
  // not part of what the test relies on.
  OdChar* sized = text.writableBufferSetLength(3);
  sized[2] = u'!';
  EXPECT_EQ(text, u"hi!");
  EXPECT_EQ(other, u"hi");
}

TEST(String, IndexesOutsideTheTextAreReported) {
  OdString text(u"abc");
  const auto expectInvalidIndex = [](auto&& call) {
    try {
      call();
      // Reached only when the call returns without an error, which is a failure here.
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  };
  // Index 3 can be read as the terminator but not written, since overwriting it would leave the
  // text without an end.
  expectInvalidIndex([&] { text.setCharAt(3, u'x'); });
  expectInvalidIndex([&] { text.setCharAt(-1, u'x'); });
  expectInvalidIndex([&] { (void)text.charAt(4); });
  // The block holds 3 units, so a length of 4 would claim memory outside it.
  expectInvalidIndex([&] { text.setLengthAfterWrite(4); });
  expectInvalidIndex([&] { text.writableBufferSetLength(-2); });
  // An empty string sits on the static block shared by all empty strings. A write let through here
  // would change every one of them, which the last line checks.
  expectInvalidIndex([&] { OdString().setCharAt(0, u'x'); });
  EXPECT_EQ(text, u"abc");
  EXPECT_TRUE(OdString::kEmpty.isEmpty());
}

TEST(String, NarrowTextIsKeptUntilTheWideFormIsNeeded) {
  const OdString narrow("abc", 30);
  EXPECT_FALSE(narrow.isEmpty());
  // The narrow text can be read back before any UTF-16 form has been asked for.
  EXPECT_STREQ(narrow.ansiChars(), "abc");
  EXPECT_EQ(narrow.ansiLength(), 3);
  EXPECT_EQ(narrow.length(), 3);
  EXPECT_EQ(narrow, u"abc");
  // The narrow form stays as the cached one.
  EXPECT_STREQ(narrow.ansiChars(), "abc");

  const OdString empty("", 30);
  EXPECT_TRUE(empty.isEmpty());
  EXPECT_EQ(empty.length(), 0);
  EXPECT_TRUE(OdString(static_cast<const char*>(nullptr), 30).isEmpty());

  const OdString counted("abcdef", 2, 30);
  EXPECT_EQ(counted, u"ab");
  // A zero byte inside ends the UTF-16 form; a backslash that starts no escape stays.
  EXPECT_EQ(OdString("ab\0cd", 5, 30), u"ab");
  EXPECT_EQ(OdString("a\\b", 30), u"a\\b");

  // Narrow text whose UTF-16 form is empty (it starts with a zero byte) is empty, before and
  // after the UTF-16 form is made.
  const OdString leadingZero("\0ab", 3, 30);
  // Three bytes are stored, yet the UTF-16 form ends at the first one. Judging by the byte count
  // would give a different answer before and after the conversion, so emptiness is asked for on
  // both sides of length().
  EXPECT_TRUE(leadingZero.isEmpty());
  EXPECT_EQ(leadingZero.length(), 0);
  EXPECT_TRUE(leadingZero.isEmpty());
}

TEST(String, UnicodeEscapeReadsBackWhateverTheAnsiCodePage) {
  for (const UINT acp : {1252u, 936u}) {
    SCOPED_TRACE(acp);
    AnsiCodePage scope(acp);
    // Seven ASCII bytes become one code unit. The lower-case spelling below, in prefix and hex
    // digits, is read the same way.
    EXPECT_EQ(OdString("\\U+4E2D", 30), u"中");
    EXPECT_EQ(OdString("\\u+4e2d", 39), u"中");
  }
}

TEST(String, NarrowTextInTheAnsiCodePage) {
  // The bare narrow texts in this test carry no code page, so they are read in the ANSI one, where
  // D6 D0 is 中 and CE C4 is 文.
  AnsiCodePage scope(936);
  OdString text;
  text = "\xD6\xD0\xCE\xC4";
  EXPECT_EQ(text, u"中文");
  EXPECT_EQ(text.ansiLength(), 4);
  // The appended bytes are converted before they join the text; the result is three UTF-16 units
  // and not a mix of forms.
  text += "\xD7\xD6";
  EXPECT_EQ(text, u"中文字");
  EXPECT_STREQ(OdString(u"中").ansiChars(), "\xD6\xD0");
  EXPECT_EQ(OdString(u"中").compareWithAnsi("\xD6\xD0"), 0);
  EXPECT_EQ(OdString(u"a").compareWithAnsi("\xD6"), -1);
  // Null narrow text compares as empty text.
  EXPECT_EQ(OdString(u"b").compareWithAnsi(nullptr), 1);

  const OdAnsiString narrow("\xD6\xD0", 2, CP_ANSI_936);
  OdString fromNarrow;
  fromNarrow = narrow;
  EXPECT_EQ(fromNarrow, u"中");
  // Assigning the narrow object shares its buffer instead of copying it. The address stays the
  // same even after the UTF-16 form was made by the comparison above.
  EXPECT_EQ(fromNarrow.ansiChars(), narrow.chars());
}

// Each read of the narrow form stores it, so every kind of write in between must discard it or the
// next read returns old text.
TEST(String, CachedNarrowFormIsDroppedByWriters) {
  AnsiCodePage scope(1252);
  OdString text(u"abc");
  EXPECT_STREQ(text.ansiChars(), "abc");
  text += u"d";
  EXPECT_STREQ(text.ansiChars(), "abcd");
  text.replaceChar(u'a', u'é');
  EXPECT_STREQ(text.ansiChars(), "\xE9"
                                 "bcd");
  // The string can't notice what is later written through the pointer, so the stored narrow form
  // has to go when the buffer is handed out, even with a size request of 0.
  text.writableBuffer(0)[0] = u'x';
  EXPECT_STREQ(text.ansiChars(), "xbcd");
  text.makeEmpty();
  EXPECT_STREQ(text.ansiChars(), "");
  EXPECT_EQ(text.ansiLength(), 0);
}

TEST(String, FormatReservesTheEstimate) {
  OdString text;
  text.formatPrintf(u"0123456789%d", 42);
  EXPECT_EQ(text, u"012345678942");
  // Ten literal characters count 2 each and the %d counts 32, which with the terminator makes 53.
  // The capacity follows this estimate and not the 12 units of the result.
  EXPECT_EQ(text.capacity(), 53);

  text = OdString();
  text.formatPrintf(u"%.3f", 2.5);
  EXPECT_EQ(text, u"2.500");
  EXPECT_EQ(text.capacity(), 323);
  // The estimate itself leaves out the terminator, hence one less than the capacity.
  EXPECT_EQ(OdString::estimateFormatLength(u"%.3f", 2.5), 322);

  OdString message;
  message.format(u"%ls: %S %d", OdString(u"图层"), "layer", 3);
  EXPECT_EQ(message, u"图层: layer 3");
}

TEST(String, FormatWithItsOwnTextAsArgument) {
  OdString text(u"abc");
  const OdString shared = text;
  // The string is the target and also both arguments, so the result has to be complete before the
  // old text is given up.
  text.formatPrintf(u"[%ls][%ls]", text, text);
  EXPECT_EQ(text, u"[abc][abc]");
  EXPECT_EQ(shared, u"abc");

  // Longer than the estimate (an unknown conversion counts nothing): still all there.
  OdString formatted;
  formatted.formatPrintf(u"%q%q%q");
  EXPECT_EQ(formatted, u"%q%q%q");
  // The result outgrew its estimate, and the final block has exactly its 6 units.
  EXPECT_EQ(formatted.capacity(), 6);
}

TEST(String, Checksum) {
  EXPECT_EQ(odrxStringChecksum(OdString()), 0.0);
  // 1 x 'a' + 2 x 'b' + 3 x 'c'
  EXPECT_EQ(odrxStringChecksum(OdString(u"abc")), 97.0 + 2 * 98.0 + 3 * 99.0);
  // Products beyond 2^31 wrap to negative 32-bit values: 40000 x 0xFFFF.
  OdString large(u'\xFFFF', 40000);
  double expected = 0.0;
  // The counter is 64 bits wide so that the product is exact and the wrap can be done by hand. The
  // last one, 2621400000, becomes 2621400000 - 4294967296 = -1673567296.
  for (OdInt64 i = 1; i <= 40000; ++i) {
    OdInt64 product = i * 0xFFFF;
    if (product > INT_MAX)
      product -= OdInt64(1) << 32;
    expected += static_cast<double>(product);
  }
  EXPECT_EQ(odrxStringChecksum(large), expected);
  // A character beyond U+FFFF counts as its two surrogates.
  EXPECT_EQ(odrxStringChecksum(OdString(u"\U0001F600")), 0xD83D + 2.0 * 0xDE00);
}

TEST(String, CountsChangeAtomicallyAcrossThreads) {
  // The main thread keeps this holder throughout, so the block must never be freed while the
  // threads run.
  const OdString shared(u"shared text");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        // Each round takes two more references and drops them again. With four threads doing this
        // 20000 times, a count changed without atomic operations would soon lose an update, and
        // the block would be freed too early or never.
        OdString copy = shared;
        OdString other;
        other = copy;
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  const OdString last = shared;
  EXPECT_TRUE(sharesBlock(last, shared));
  EXPECT_EQ(shared, u"shared text");
}

// Threads reading one shared string build its other form once: each reader sees the whole form
// with its length, and no form built twice is left behind (the sanitizer's leak check).
TEST(String, FormsBuiltOnFirstReadAreSharedByThreadsReadingAtOnce) {
  constexpr int kStrings = 3000;
  std::vector<OdString> narrowOnly;
  std::vector<OdString> wideOnly;
  for (int i = 0; i < kStrings; ++i) {
    const std::string ascii = "layer-" + std::to_string(i);
    // Two strings are added per round, the ASCII one at index 2i and the Chinese one at 2i + 1;
    // the readers below rely on this layout.
    narrowOnly.emplace_back(ascii.c_str(), 30);
    // 中 and a number: a code-page conversion, not the plain ASCII copy.
    narrowOnly.emplace_back(("\xD6\xD0" + std::to_string(i)).c_str(), CP_ANSI_936);
    // Concatenation gives a string that has only its UTF-16 form, so here the narrow one is left
    // for the threads to build.
    wideOnly.emplace_back(OdString(u"w") + OdString(ascii.c_str(), 30).wideChars());
  }
  // Works as a starting gate: each thread counts down and spins until all four have arrived, so
  // that their first reads of a string are likely to collide.
  std::atomic<int> waiting{4};
  std::vector<std::thread> threads;
  // One counter per thread, so they need no lock. The main thread reads them only after joining.
  std::vector<int> faults(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      for (int i = 0; i < kStrings; ++i) {
        const std::string digits = std::to_string(i);
        const std::u16string number(digits.begin(), digits.end());
        const OdString& ascii = narrowOnly[2 * i];
        const OdString& chinese = narrowOnly[2 * i + 1];
        // Building the text from pointer and length also catches a reader that sees the new form
        // with a length not yet set.
        if (std::u16string(ascii.wideChars(), ascii.length()) != u"layer-" + number)
          ++faults[t];
        if (std::u16string(chinese.wideChars(), chinese.length()) != u"中" + number)
          ++faults[t];
        if (std::string(wideOnly[i].ansiChars()) != "wlayer-" + digits)
          ++faults[t];
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(faults, std::vector<int>(4, 0));
}

} // namespace

// Names from a command line are UTF-8 under every locale and ANSI code page: a Chinese name whose
// bytes also read as (other) double-byte codes of code page 936 comes through unchanged.
TEST(String, Utf8TextRoundTripsUnderTheCLocale) {
  // Copied into a string at once, because a later setlocale call may overwrite the text that the
  // returned pointer refers to.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  std::setlocale(LC_ALL, "C");
  // The last four bytes encode one character beyond U+FFFF, which must become a surrogate pair in
  // UTF-16 and four bytes again on the way back.
  const char* name = "\xE5\x9B\xBE\xE7\xBA\xB8/\xE4\xB8\xAD\xE6\x96\x87\xE6\xB5\x8B\xE8\xAF\x95"
                     "\xE5\x9B\xBE.dxf\xF0\x9F\x98\x80";
  const OdString text = odrxStringFromUtf8(name);
  EXPECT_EQ(std::u16string(text.wideChars()), u"图纸/中文测试图.dxf\U0001F600");
  EXPECT_EQ(odrxUtf8FromString(text), name);
  EXPECT_TRUE(odrxStringFromUtf8(nullptr).isEmpty());
  EXPECT_EQ(odrxUtf8FromString(OdString()), "");
  // ASCII is copied as it stands; a text ends at its first zero unit, beyond ASCII as well.
  EXPECT_EQ(odrxUtf8FromString(OdString(u"DIMSCALE")), "DIMSCALE");
  EXPECT_EQ(odrxUtf8FromString(OdString(u"AB\0CD", 5)), "AB");
  EXPECT_EQ(odrxUtf8FromString(OdString(u"A\u00E9\0CD", 5)), "A\xC3\xA9");
  EXPECT_EQ(odrxUtf8FromString(OdString(u"ab\u56FE")), "ab\xE5\x9B\xBE");
  // Appending keeps what the buffer held, for ASCII and beyond it.
  for (const auto& [text, expected] :
       {std::pair{OdString(u"AB\0CD", 5), std::string("x=AB")},
        std::pair{OdString(u"ab\u56FE\0c", 5), std::string("x=ab\xE5\x9B\xBE")},
        std::pair{OdString(), std::string("x=")},
        // Past the first four units: a unit beyond ASCII, a zero unit, one at 0x80 and 0x7F.
        std::pair{OdString(u"ABCDEFG\u00E9HIJ"), std::string("x=ABCDEFG\xC3\xA9HIJ")},
        std::pair{OdString(u"ABCDE\0GHIJ", 10), std::string("x=ABCDE")},
        std::pair{OdString(u"ABCDE\u0080FGH"), std::string("x=ABCDE\xC2\x80"
                                                           "FGH")},
        std::pair{OdString(u"ABCDE\u007FFGH"), std::string("x=ABCDE\x7F"
                                                           "FGH")},
        std::pair{OdString(u"\u0100BCDEFGH"), std::string("x=\xC4\x80"
                                                          "BCDEFGH")}}) {
    // Starts with content of its own, so a call that replaces instead of appending fails in each
    // row.
    std::string out = "x=";
    odrxAppendUtf8(out, text);
    EXPECT_EQ(out, expected);
  }
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_ALL, saved.c_str());
}
