/*
 * Checks the font map, which is text with one "name;replacement" pair a line. The tests load it
 * from memory and then query it in two ways: a plain lookup of one key, and a resolve that adjusts
 * the name and follows entries from one to the next. The last test uses the shared map, which has
 * to be released after use.
 */
#include "database/core/host/OdFontMapper.h"

#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdFlatMemStream.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text and the stream die on return, so the mapper must have taken what it needs from them by
// the end of load.
OdFontMapperPtr mapperOf(std::string text) {
  OdStaticRxObject<OdFlatMemStream> stream(text.data(), text.size());
  OdFontMapperPtr mapper = OdRxObjectImpl<OdFontMapper>::createObject();
  mapper->load(&stream);
  return mapper;
}

std::string resolved(const OdFontMapper& mapper, const char16_t* name) {
  return odTestPrintable(mapper.resolve(name));
}

TEST(FontMapper, FileLinesMakePairs) {
  const OdFontMapperPtr mapper = mapperOf(
      "arial;first.ttf\nARIAL;second.ttf\r\nno semicolon\n\nA;B;C\r\nempty;\n;x\nKEY;VALUE");
  EXPECT_TRUE(mapper->isLoaded());
  struct Row {
    const char16_t* name;
    const char* value;
  };
  const Row rows[] = {
      {u"Arial", "first.ttf"}, // the first line of a key wins
      {u"a", "BC"},            // further semicolons are dropped
      {u"EMPTY", ""},
      {u"", "x"},        // an empty key ended by a line break counts
      {u"key", "VALUE"}, // a last line without a line break counts
      {u"no semicolon", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.name));
    EXPECT_EQ(odTestPrintable(mapper->lookup(row.name)), row.value);
  }
  // A last line with an empty side is dropped.
  EXPECT_EQ(odTestPrintable(mapperOf("LAST;")->lookup(u"LAST")), "");
  EXPECT_TRUE(mapperOf("")->isLoaded());
}

TEST(FontMapper, ResolveFollowsTheMap) {
  const OdFontMapperPtr mapper =
      mapperOf("ARIAL;ARIAL.TTF\nROMANS;TXT\nTXT.SHX;SIMPLEX.SHX\nFOO;foo.ttf\nISO.SHX;isocp.shx\n"
               "LOOPA;LOOPB.SHX\nLOOPB.SHX;LOOPA\n");
  struct Row {
    const char16_t* name;
    const char* result;
  };
  // For example, romans gives TXT, which is found again as TXT.SHX and ends at SIMPLEX.SHX. A
  // folder is cut off before the search, FOO_.TTF is found under FOO, and iso is found under
  // ISO.SHX.
  const Row rows[] = {
      {u"arial", "ARIAL.TTF"},
      {u"C:\\fonts\\ARIAL", "ARIAL.TTF"},
      {u"romans", "SIMPLEX.SHX"},
      {u"FOO_.TTF", "foo.ttf"},
      {u"iso", "isocp.shx"},
      {u"unknown", ""},
      {u"unknown.ttf", ""},
      {u"loopa", "LOOPB.SHX"}, // entries leading back to a name met before stop there
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(odTestPrintable(row.name));
    EXPECT_EQ(resolved(*mapper, row.name), row.result);
  }
  const OdFontMapperPtr unloaded = OdRxObjectImpl<OdFontMapper>::createObject();
  EXPECT_EQ(resolved(*unloaded, u"arial"), "");
}

TEST(FontMapper, GlobalMapLoadsOnceFromTheStreamGiven) {
  EXPECT_EQ(odTestPrintable(oddbMapFontName(u"arial", nullptr, true)), "");
  std::string text = "ARIAL;ARIAL.TTF\n";
  OdStaticRxObject<OdFlatMemStream> stream(text.data(), text.size());
  oddbLoadFontMap(&stream);
  EXPECT_EQ(odTestPrintable(oddbMapFontName(u"arial", nullptr, true)), "ARIAL.TTF");
  EXPECT_EQ(odTestPrintable(oddbMapFontName(u"arial", nullptr, false)), "ARIAL.TTF");
  // With false the "_.ttf" ending is not cut off, so the key ARIAL does not match.
  EXPECT_EQ(odTestPrintable(oddbMapFontName(u"arial_.ttf", nullptr, false)), "");
  // The shared map outlives the stream and this test, so it is dropped to keep its entries out of
  // later lookups.
  oddbReleaseFontMapper();
  EXPECT_EQ(odTestPrintable(oddbMapFontName(u"arial", nullptr, true)), "");
}

} // namespace
