// Table and multileader styles of corpus drawings through 2000 and 2004 DWG saves that keep the
// newer data in round-trip records.

#include "fileio/dwg/tests/DwgStyleSnapshot.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace dwg_test;

TEST(DwgStyleRoundTrip, StylesComeBackFrom2000And2004Saves) {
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
    for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018b}) {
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

// The multileader styles of this 2000 file take their newer values from the round-trip record the
// file holds, and lose the record with its extension dictionary.
TEST(DwgStyleRoundTrip, MultileaderStyleTakesItsRoundTripValuesBack) {
  const char* const file = "libredwg/2000/PolyLine2D.dwg";
  CorpusScope scope;
  OdDbDatabasePtr database;
  ASSERT_EQ(errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(file)); }),
            eOk);
  const std::vector<OdDbObjectPtr> styles = objectsNamed(database, u"AcDbMLeaderStyle");
  ASSERT_EQ(styles.size(), 2u);
  for (const OdDbObjectPtr& object : styles) {
    const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::cast(object.get());
    ASSERT_FALSE(style.isNull());
    // The file's blocks are empty: the values are those the block leaves out.
    EXPECT_EQ(style->textAttachmentType(3), 9);
    EXPECT_EQ(style->textAttachmentType(4), 9);
    EXPECT_EQ(style->textAttachmentDirection(), 0);
    EXPECT_TRUE(style->extensionDictionary().isNull());
  }
}

} // namespace
