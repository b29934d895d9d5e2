/*
 * Feeds small byte arrays through a string reader and checks the encoding it detects, how it
 * splits lines and how it decodes characters. The helper sets the stream first, which returns the
 * detected encoding, then reads lines until the stream is at its end. It runs under test services
 * that fix the system code page, so the expected ANSI text does not depend on the machine.
 */
#include "database/core/values/OdStringBuf.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// ANSI_1252.
constexpr OdInt32 kWesternCodePage = 30;

class WesternServices : public OdTestSystemServices {
public:
  OdInt32 systemCodePage() const override { return kWesternCodePage; }
};

// Every line of the bytes, read until the stream ends.
std::vector<std::u16string> readLines(std::vector<OdUInt8> bytes, OdInt32* encoding = nullptr) {
  static OdStaticRxObject<WesternServices> services;
  OdTestServicesScope scope(&services);
  // bytes was passed by value and lives until the function returns, so the memory stays valid for
  // as long as the stream is used.
  OdStreamBufPtr stream = OdFlatMemStream::createNew(bytes.data(), bytes.size());
  OdStringBufPtr reader = OdStringBuf::createObject();
  const OdInt32 detected = reader->setStream(stream.get());
  if (encoding)
    *encoding = detected;
  std::vector<std::u16string> lines;
  while (!stream->isEof()) {
    OdString line;
    reader->readLine(line);
    // The explicit length keeps embedded zero characters, as in the undecoded 01 00 00 00 z input,
    // which would otherwise be cut after its first character.
    lines.emplace_back(line.wideChars(), static_cast<std::size_t>(line.length()));
  }
  return lines;
}

// UTF-32 and UTF-16 little endian both begin with FF FE, so the next two bytes decide: 00 00 means
// UTF-32, while 'a' 00 is already UTF-16 text.
TEST(StringBuf, DetectsSignatures) {
  struct Row {
    std::vector<OdUInt8> bytes;
    OdInt32 encoding;
  };
  // clang-format off
  const Row rows[] = {
      {{0x01, 0x00, 0x00, 0x00}, OdStringBuf::kUnknown},
      {{0xEF, 0xBB, 0xBF, 'a'},   OdStringBuf::kUtf8},
      {{0xFF, 0xFE, 0x00, 0x00}, OdStringBuf::kUtf32Le},
      {{0x00, 0x00, 0xFE, 0xFF}, OdStringBuf::kUtf32Be},
      {{0xFF, 0xFE, 'a', 0x00},  OdStringBuf::kUtf16Le},
      {{0xFE, 0xFF, 0x00, 'a'},  OdStringBuf::kUtf16Be},
      {{'a', 'b', 'c', 'd'},     OdStringBuf::kAnsi},
      {{},                       OdStringBuf::kUnknown},
  };
  // clang-format on
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    OdInt32 encoding = -1;
    readLines(rows[i].bytes, &encoding);
    EXPECT_EQ(encoding, rows[i].encoding);
  }
}

TEST(StringBuf, LineEndsPairUp) {
  // Two line-end characters in a row count as one end, whether LF LF, CR LF or LF CR. CR LF LF is
  // therefore a pair plus a lone LF, which yields an empty line.
  EXPECT_EQ(readLines({'a', '\n', '\n', 'b'}), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(readLines({'a', '\r', '\n', '\n', 'b'}),
            (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_EQ(readLines({'a', '\n', '\r', 'b', '\r', '\n'}),
            (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(readLines({'a', '\n'}), (std::vector<std::u16string>{u"a"}));
}

TEST(StringBuf, DecodesEveryEncoding) {
  // UTF-8 with its signature; ANSI in the system code page (0xE9 is e acute).
  EXPECT_EQ(readLines({0xEF, 0xBB, 0xBF, 'a', '\n', 0xC3, 0xA9}),
            (std::vector<std::u16string>{u"a", u"\u00E9"}));
  EXPECT_EQ(readLines({'x', 0xE9, '\n', 'y'}), (std::vector<std::u16string>{u"x\u00E9", u"y"}));
  // The same character, U+4E2D, is stored as 4E 2D here and as 2D 4E in the little-endian case
  // below.
  EXPECT_EQ(readLines({0xFE, 0xFF, 0x4E, 0x2D, 0x00, '\n', 0x00, 'b'}),
            (std::vector<std::u16string>{u"\u4E2D", u"b"}));
  EXPECT_EQ(readLines({0xFF, 0xFE, 0x2D, 0x4E, '\r', 0x00, '\n', 0x00, 'b', 0x00}),
            (std::vector<std::u16string>{u"\u4E2D", u"b"}));
  // UTF-32: a code point beyond the BMP becomes a surrogate pair; 0x110000 and 0xFFFF become '?'.
  EXPECT_EQ(readLines({0xFF, 0xFE, 0x00, 0x00, 0x00, 0xF6, 0x01, 0x00, 0x00, 0x00, 0x11, 0x00, 0xFF,
                       0xFF, 0x00, 0x00}),
            (std::vector<std::u16string>{u"\xD83D\xDE00??"}));
  EXPECT_EQ(readLines({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 'q'}),
            (std::vector<std::u16string>{u"q"}));
  // Not recognised: byte by byte, undecoded.
  EXPECT_EQ(readLines({0x01, 0x00, 0x00, 0x00, 'z'}),
            (std::vector<std::u16string>{std::u16string(u"\x01\0\0\0z", 5)}));
}

} // namespace
