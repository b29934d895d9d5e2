// The corpus's Chinese drawing with the program's fonts, through the host services every program
// shares: their font look-up replaces a missing font by "txt.shx" and a missing big font by
// "hztxt.shx" (also one named by an MText font change), so every Chinese character of the
// drawing's texts and MText draws its glyph from the big font rather than a '?'.

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include "database/entities/testsupport/OdTestGlyphRecorder.h"

#include "LumdexProgramFonts.h"

#include <map>

namespace {

using namespace dwg_test;

const OdString kFontFolder(OdAnsiString(LUMDEX_FONT_DIR));

bool isHanzi(OdChar character) {
  return character >= 0x4E00 && character <= 0x9FFF;
}

TEST(DwgCorpusChineseText, ChineseCharactersDrawFromTheBigFont) {
  FileIoEngineScope scope;
  OdStaticRxObject<OdTestFontFolderHost<RecordingHost>> host;
  host.setFontFolder(kFontFolder);
  const OdShxFontPtr hztxt = odTestReadShxFont(kFontFolder + u"/hztxt.shx");
  ASSERT_FALSE(hztxt.isNull());

  const OdDbDatabasePtr database =
      host.readDrawingStream(corpusStream("libredwg/2013/gh109_1.dwg"));
  ASSERT_FALSE(database.isNull());

  std::map<std::string, int> entities; // "text", "mtext": entities with Chinese text
  int characters = 0;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  ASSERT_FALSE(blocks.isNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    ASSERT_FALSE(block.isNull());
    for (OdDbObjectIteratorPtr items = block->newIterator(); !items->done(); items->step()) {
      const OdDbObjectPtr object = items->objectId().openObjectOrNull();
      OdString contents;
      std::string kind;
      if (const OdDbTextPtr text = OdDbText::cast(object); !text.isNull()) {
        contents = text->textString();
        kind = "text";
      } else if (const OdDbMTextPtr mtext = OdDbMText::cast(object); !mtext.isNull()) {
        contents = mtext->contents();
        kind = "mtext";
      }
      std::vector<OdChar> chinese;
      for (const OdChar* at = contents.wideChars(); *at; ++at) {
        if (isHanzi(*at))
          chinese.push_back(*at);
      }
      if (chinese.empty())
        continue;
      SCOPED_TRACE(kind + " " + odTestPrintable(contents));
      ++entities[kind];
      OdTestGlyphRecorder recorder(database.get());
      recorder.draw(OdDbEntity::cast(object).get());
      const std::vector<OdTestDrawnGlyph> drawn = recorder.glyphs();
      // Each Chinese character, in order, is drawn by one glyph of the big font.
      std::size_t next = 0;
      for (OdChar character : chinese) {
        SCOPED_TRACE(int(character));
        const OdTestDrawnGlyph glyph = odTestGlyphOf(*hztxt, odTestGbkCode(character));
        ASSERT_FALSE(glyph.polylines.empty());
        while (next < drawn.size() && !odTestDrawsGlyph(drawn[next], glyph))
          ++next;
        EXPECT_LT(next, drawn.size());
        ++next;
        ++characters;
      }
    }
  }
  // The drawing's Chinese texts: the text "隔日1" and the MText "天正单行文字输入" and "房间",
  // the last in an inline font change to simplex.shx with the big font gbcbig.shx, which the
  // host's font look-up replaces.
  EXPECT_EQ(entities["text"], 1);
  EXPECT_EQ(entities["mtext"], 2);
  EXPECT_EQ(characters, 12);
}

} // namespace
