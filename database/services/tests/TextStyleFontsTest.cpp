#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/entities/fonts/OdFontTable.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/text/OdAnsiString.h"

#include "LumdexProgramFonts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using namespace dbobject_test;

// A drawing with the fonts started, on system services that reach files.
struct FontsFixture {
  // The engine's start has started the fonts.
  FontsFixture() : files(&fileServices()) { database = scope.host().createDatabase(true, 0); }
  ~FontsFixture() { database.release(); }

  OdDbObjectId addStyle(const OdChar* name, const OdChar* fontFile) {
    const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
    record->setName(OdString(name));
    record->setFileName(OdString(fontFile));
    return oddbSymbolTableAdd(database->getTextStyleTableId(), record.get());
  }

  static ExSystemServices& fileServices() {
    static ExSystemServices services;
    return services;
  }

  DatabaseEngineScope scope;
  OdTestServicesScope files;
  OdDbDatabasePtr database;
};

TEST(TextStyleFonts, RecordsLoadTheirFontsThroughTheFontServices) {
  FontsFixture f;
  OdGiTextStyle missing;
  oddbGetGiTextStyle(f.addStyle(u"Missing", u"nosuchfont.shx"), missing);
  EXPECT_TRUE(missing.isFontsLoaded());
  EXPECT_EQ(missing.font(), odGetFontTable()->defaultFont().get());
  EXPECT_EQ(missing.styleName(), OdString(u"Missing"));

  OdGiTextStyle symbols;
  oddbGetGiTextStyle(f.addStyle(u"Symbols", u"gdt"), symbols);
  EXPECT_EQ(symbols.font(), odGetFontTable()->defaultGdtFont().get());

  // A new style starts with the services' default font.
  const OdGiTextStyle fresh;
  EXPECT_EQ(fresh.font(), odGetFontTable()->defaultFont().get());
}

// The program's services replace a font that the whole font search misses (the drawing's own
// folder included) by the program's fonts: a font file by txt.shx, a big font by hztxt.shx. A
// font lying beside the drawing is found there and kept.
TEST(TextStyleFonts, OnlyFontsTheSearchMissesAreReplacedByTheProgramsFonts) {
  namespace fs = std::filesystem;
  // The program's font folder after the services' own search, as the application's search has it.
  struct ProgramFontsHost : ExHostAppServices {
    OdString findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) override {
      const OdString found = ExHostAppServices::findFile(fileName, database, hint);
      if (!found.isEmpty() || fileName.isEmpty() || hint != kFontFile)
        return found;
      return ExHostAppServices::findFile(kProgramFonts + u"/" + fileName, database, hint);
    }
    const OdString kProgramFonts = OdString(OdAnsiString(LUMDEX_FONT_DIR));
  };
  FontsFixture f;
  OdStaticRxObject<ProgramFontsHost> host;
  const fs::path folder =
      fs::path(testing::TempDir()) / ("fonts-beside-the-drawing-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(LUMDEX_FONT_DIR) / "txt.shx", folder / "beside.shx");
  fs::copy_file(fs::path(LUMDEX_FONT_DIR) / "hztxt.shx", folder / "bigbeside.shx");
  const OdDbDatabasePtr database = host.createDatabase(true, 0);
  OdDbDatabaseImpl::getImpl(database.get())->m_fileName =
      OdString(OdAnsiString((folder / "drawing.dwg").string().c_str()));
  const auto inFolder = [](const fs::path& where, const char* name) {
    return OdString(OdAnsiString((where / name).string().c_str()));
  };
  const fs::path program(LUMDEX_FONT_DIR);
  const struct {
    const OdChar* font;
    const OdChar* bigFont;
    OdString fontPath, bigFontPath;
  } rows[] = {
      {u"beside.shx", u"bigbeside.shx", inFolder(folder, "beside.shx"),
       inFolder(folder, "bigbeside.shx")},
      {u"nosuchfont.shx", u"gbcbig.shx", inFolder(program, "txt.shx"),
       inFolder(program, "hztxt.shx")},
      {u"nosuchfont", u"", inFolder(program, "txt.shx"), OdString()},
  };
  int styles = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(++styles);
    const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
    record->setName(OdString(u"Style") + OdString(OdAnsiString(std::to_string(styles).c_str())));
    record->setFileName(OdString(row.font));
    record->setBigFontFileName(OdString(row.bigFont));
    OdGiTextStyle style;
    oddbGetGiTextStyle(oddbSymbolTableAdd(database->getTextStyleTableId(), record.get()), style);
    EXPECT_EQ(style.cachedFontPath(), row.fontPath);
    EXPECT_EQ(style.bigFontPath(), row.bigFontPath);
  }
  // "gdt" keeps the built-in symbol font.
  const OdDbTextStyleTableRecordPtr symbols = OdDbTextStyleTableRecord::createObject();
  symbols->setName(OdString(u"Symbols"));
  symbols->setFileName(OdString(u"gdt"));
  OdGiTextStyle gdt;
  oddbGetGiTextStyle(oddbSymbolTableAdd(database->getTextStyleTableId(), symbols.get()), gdt);
  EXPECT_EQ(gdt.font(), odGetFontTable()->defaultGdtFont().get());
  fs::remove_all(folder);
}

} // namespace
