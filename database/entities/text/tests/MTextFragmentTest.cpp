/*
 * Checks that a text fragment's run is copied by pointer and length, and that an MText iterator
 * can be destroyed through its base type.
 */
#include "database/entities/text/OdMTextIterator.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MTextFragment, RunTextCopiesExactlyTheRun) {
  const OdChar buffer[] = u"abcdefgh";
  struct Row {
    // Points into the unterminated middle of buffer: buffer + 2 with length 3 covers indices 2 to
    // 4, "cde", so only the length can end the copy.
    const OdChar* start;
    OdInt32 length;
    const OdChar* expected;
  };
  // clang-format off
  const Row rows[] = {
      {buffer + 2, 3, u"cde"},   // the characters behind the run are left out
      {nullptr, 0, u""},         // no run
      {buffer, 0, u""},
      {buffer, -4, u""},         // a negative length reads nothing
      {nullptr, 5, u""},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    TextProps fragment;
    fragment.m_textStart = row.start;
    fragment.m_textLength = row.length;
    const OdString text = fragment.runText();
    EXPECT_EQ(text, OdString(row.expected));
    EXPECT_EQ(text.length(), OdString(row.expected).length());
    // Reading must not normalise the stored length: -4 yields empty text yet stays -4.
    EXPECT_EQ(fragment.m_textLength, row.length);
  }
}

TEST(MTextFragment, IteratorEndsThroughItsBase) {
  // Held as the base type, so reset() deletes through OdTextIterator, which is defined behaviour
  // only with a virtual base destructor.
  std::unique_ptr<OdTextIterator> iterator =
      std::make_unique<OdMTextIterator>(nullptr, OdString(u"\\Lx"), 0, nullptr, nullptr);
  iterator.reset();
  EXPECT_FALSE(iterator);
}

} // namespace
