#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/entities/fonts/OdFontTable.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/system/ExSystemServices.h"

#include <gtest/gtest.h>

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

} // namespace
