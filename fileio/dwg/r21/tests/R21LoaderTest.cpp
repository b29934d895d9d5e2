#include "fileio/dwg/r21/OdDwgR21Strings.h"

#include "runtime/objects/OdError.h"
#include "runtime/streams/OdFlatMemStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<OdUInt8>;

TEST(DwgR21Loader, CountedStringsOfTheSections) {
  struct Row {
    const char* name;
    bool wide32;
    Bytes bytes;
    const char16_t* expected; // null: OdError 83
    OdUInt64 position;        // after the read
  };
  const Row rows[] = {
      {"16: zero count", false, {0, 0, 'x', 0}, u"", 2},
      {"16: only the terminator", false, {1, 0, 0, 0}, u"", 4},
      {"16: two units and terminator", false, {3, 0, 'a', 0, 0x2D, 0x4E, 0, 0}, u"a\u4E2D", 8},
      {"16: count past the end", false, {9, 0, 'a', 0}, nullptr, 0},
      {"32: one byte is empty, reads none", true, {1, 0, 0, 0, 'a', 0}, u"", 4},
      {"32: odd count rounds down", true, {5, 0, 0, 0, 'a', 0, 'b', 0, 'c'}, u"ab", 8},
      {"32: count past the end", true, {0xFF, 0xFF, 0, 0, 'a', 0}, nullptr, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Bytes bytes = row.bytes;
    OdFlatMemStreamPtr stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
    try {
      const OdString text =
          row.wide32 ? oddbR21ReadString32(stream.get()) : oddbR21ReadString16(stream.get());
      ASSERT_NE(row.expected, nullptr);
      EXPECT_EQ(text, OdString(row.expected));
      EXPECT_EQ(stream->tell(), row.position);
    } catch (const OdError& error) {
      EXPECT_EQ(row.expected, nullptr);
      EXPECT_EQ(error.code(), eObjectImproperlyRead);
    }
  }
}

} // namespace
