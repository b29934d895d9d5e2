// Table and multileader styles of corpus drawings through 2000 DWG saves that keep the newer data
// in round-trip records.

#include "fileio/dwg/tests/DwgStyleSnapshot.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dwg_test;

TEST(DwgStyleRoundTrip, StylesComeBackFrom2000Saves) {
  int drawings = 0;
  for (const std::string file : kTableStyleDrawings) {
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".dwg") != 0)
      continue;
    SCOPED_TRACE(file);
    CorpusScope scope;
    scope.host().setSAVEROUNDTRIP(true);
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(file)); }),
              eOk);
    ++drawings;
    const std::map<std::string, std::string> first = styleSnapshot(database);
    ASSERT_FALSE(first.empty());
    for (const OdDb::DwgVersion version : {OdDb::kAC1015}) {
      SCOPED_TRACE(int(version));
      const OdStreamBufPtr stream = memoryStream({});
      ASSERT_EQ(errorCodeOf([&] { database->writeDrawing(stream, OdDb::kDwg, version); }), eOk);
      // The save rolls its conversion back.
      EXPECT_EQ(styleSnapshot(database), first);
      stream->rewind();
      OdDbDatabasePtr back;
      ASSERT_EQ(errorCodeOf([&] { back = scope.host().readDrawingStream(stream); }), eOk);
      EXPECT_EQ(styleSnapshot(back), first);
    }
  }
  EXPECT_EQ(drawings, 4);
}

} // namespace
