/*
 * Checks how fonts are found, cached, replaced and reported when a text style is loaded, and how
 * the font module starts and stops. Most tests build a FontsFixture, which starts the module over
 * file services, keeps the host's warnings and offers a temporary folder; its load() runs a style
 * through the font services, and the test compares the resulting font pointers with the table's
 * and counts the warnings. Table entries and warnings pile up for the life of a fixture, so the
 * order of loads inside a test matters. The font files come from the corpus folder, from bytes put
 * together here, or from the fonts installed on the system.
 */
#include "database/entities/fonts/OdDbFontServices.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/fonts/OdShxFont.h"
#include "database/entities/fonts/tests/ShxTestSupport.h"

#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxInit.h"
#include "runtime/testsupport/TestSupport.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
const std::string kCorpus = LUMDEX_CORPUS_DIR;

OdString text(const std::string& value) {
  OdString result;
  result = value.c_str();
  return result;
}

// One object for the whole run, made on first use. It outlives the fixtures, which hand its
// address to their services scope.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Started fonts on the file services, with a drawing whose host keeps the warnings, and a
// folder for font files written by the test.
class FontsFixture {
public:
  // The members are ready before this body runs, so the module starts with the file services and
  // the drawing in place. A second start throws, so only one fixture may be alive at a time.
  FontsFixture() : m_files(&fileServices()) {
    odInitFontModule();
    // The process id keeps parallel test runs apart, the counter keeps the fixtures of one run
    // apart.
    m_folder = std::filesystem::temp_directory_path() /
               ("lumdex-fonts-" + std::to_string(::getpid()) + "-" + std::to_string(s_next++));
    std::filesystem::create_directories(m_folder);
  }
  // Runs before the members are destroyed, so the module stops while the services and the drawing
  // still exist.
  ~FontsFixture() {
    std::filesystem::remove_all(m_folder);
    // An exception leaving a destructor would end the whole test program; here it becomes a
    // failure of the current test.
    try {
      odUninitFontModule();
    } catch (const OdError& error) {
      ADD_FAILURE() << "odUninitFontModule failed: " << static_cast<int>(error.code());
    }
  }
  FontsFixture(const FontsFixture&) = delete;
  FontsFixture& operator=(const FontsFixture&) = delete;

  OdString write(const std::string& name, const OdTestBytes& bytes) {
    const std::filesystem::path path = m_folder / name;
    // The stream closes when the function returns, so the file is complete by the time the caller
    // loads it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return text(path.string());
  }
  // Valid only while the module is started: odGetFontTable() gives null after it stops.
  OdFontTable& table() { return *odGetFontTable(); }
  OdRxObject* database() { return m_drawing.database.get(); }
  std::vector<OdString>& warnings() { return m_drawing.host.m_warnings; }
  OdTestHostAppServices& host() { return m_drawing.host; }

  // A loaded style with the font file and big-font file names.
  OdGiTextStyle load(const OdString& fontName, const OdString& bigFontName = OdString(),
                     bool shapeStyle = false) {
    OdGiTextStyle style;
    style.setFontFileName(fontName);
    style.setBigFontFileName(bigFontName);
    style.setShapeStyle(shapeStyle);
    // Passing the database of this drawing is what brings the messages to its host, where
    // warnings() reads them.
    style.loadFonts(database());
    return style;
  }

private:
  static inline int s_next = 0;
  // The order matters: members are built from top to bottom and destroyed from bottom to top, so
  // the drawing is gone before the services it was made under.
  OdTestEntityScope m_scope;
  OdTestServicesScope m_files;
  OdTestEntityDatabase m_drawing;
  std::filesystem::path m_folder;
};

// A small big font with one lead byte range, 0x81 to 0x9F, and one character, 0x8141, whose high
// byte 0x81 is the first of that range. The entry with code 0 carries the font's name and values.
OdTestBytes bigFontBytes() {
  return odTestBigFontFile({{0x81, 0x9F}},
                           {{0, "big", {12, 12, 2, 0, 0, 0}}, {0x8141, "", {1, 0x10, 0}}});
}

TEST(FontTable, BuiltInFonts) {
  FontsFixture fonts;
  struct Row {
    const char* what;
    OdFontPtr font;
    OdUInt32 shapes;
    OdUInt32 kind;
  };
  // Each row gives the number of codes that getAvailableChars() must return and the exact flags,
  // so an extra flag fails the test as well.
  const Row rows[] = {
      {"default", fonts.table().defaultFont(), 100, OdFont::kShapes11},
      {"gdt", fonts.table().defaultGdtFont(), 103, OdFont::kShapes11 | OdFont::kBuiltInSymbols},
      {"blank", fonts.table().blankFont(), 1, OdFont::kShapes11Header},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto* font = dynamic_cast<OdShxFont*>(row.font.get());
    ASSERT_NE(font, nullptr);
    OdArray<OdUInt16> chars;
    EXPECT_EQ(font->getAvailableChars(chars), row.shapes);
    EXPECT_EQ(font->flags(), row.kind);
    EXPECT_DOUBLE_EQ(font->getAbove(), 21.0);
    EXPECT_DOUBLE_EQ(font->getBelow(), 6.0);
    EXPECT_TRUE(font->supportsVerticalMode());
    // Every character but the font information and the line feed draws and advances one cell.
    for (OdUInt16 code : chars) {
      // Code 0 is the font information and 10 the line feed; neither has the advance checked
      // below.
      if (code == 0 || code == 10)
        continue;
      SCOPED_TRACE(code);
      OdGePoint2d advance;
      // The lambda keeps the conveyor to one character, so strokes of an earlier one cannot hide
      // an empty glyph.
      const OdTestGlyphRecord drawn = [&] {
        OdTestConveyor conveyor;
        EXPECT_EQ(font->drawCharacterToConveyor(code, advance, &conveyor, OdCharProperties()), eOk);
        return conveyor.record;
      }();
      EXPECT_EQ(advance, OdGePoint2d(18, 0));
      // A space advances like the others but may draw nothing.
      if (code != 32) {
        EXPECT_FALSE(drawn.polylines.empty() && drawn.circles.empty());
      }
    }
  }
  // The signs the text iterator asks for exist in each text font.
  for (OdFontPtr font : {fonts.table().defaultFont(), fonts.table().defaultGdtFont()}) {
    EXPECT_TRUE(font->hasCharacter(odgiDegreeSignCode(font)));
    EXPECT_TRUE(font->hasCharacter(odgiPlusMinusSignCode(font)));
    EXPECT_TRUE(font->hasCharacter(odgiDiameterSignCode(font)));
  }
  // The two fonts keep the degree sign under different codes, so the code has to be asked for with
  // the font in hand.
  EXPECT_EQ(odgiDegreeSignCode(fonts.table().defaultFont()), 256);
  EXPECT_EQ(odgiDegreeSignCode(fonts.table().defaultGdtFont()), 126);
}

TEST(FontTable, KeysAndEntries) {
  struct Row {
    OdFontDescriptor descriptor;
    const OdChar* key;
  };
  // A key is the typeface, or the file name if there is no typeface, followed by eight digits:
  // bold, italic, three for the byte above the lowest and three for the lowest byte. Bold with 134
  // << 8 gives 1, 0, 134, 000; italic with 34 gives 0, 1, 000, 034. The last row shows that
  // spaces, case and extension stay in the name.
  const Row rows[] = {
      {OdFontDescriptor(0, u"txt", u""), u"txt00000000"},
      {OdFontDescriptor(OdFontDescriptor::kBold | (134 << 8), u"", u"Arial"), u"Arial10134000"},
      {OdFontDescriptor(OdFontDescriptor::kItalic | 34, u"arial.ttf", u"Arial"), u"Arial01000034"},
      {OdFontDescriptor(0, u" Txt.shx", u""), u" Txt.shx00000000"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(OdFontTable::fontKey(row.descriptor), OdString(row.key));

  FontsFixture fonts;
  OdFontTable& table = fonts.table();
  // A value that no lookup would give, to show that a miss leaves the path alone.
  OdString path(u"unchanged");
  EXPECT_TRUE(table.lookup(u"txt00000000", path).isNull());
  EXPECT_EQ(path, OdString(u"unchanged"));
  table.add(u"txt00000000", table.defaultFont(), u"first");
  // The first entry under a key stays; adding the key again changes neither font nor path.
  table.add(u"txt00000000", table.blankFont(), u"second");
  EXPECT_EQ(table.lookup(u"txt00000000", path), table.defaultFont());
  EXPECT_EQ(path, OdString(u"first"));
  // Keys compare by code unit: case matters.
  EXPECT_TRUE(table.lookup(u"TXT00000000", path).isNull());
}

TEST(FontTable, LoadingFiles) {
  FontsFixture fonts;
  OdFontTable& table = fonts.table();
  // Two different failures: a file that cannot be found gives the default font, while one that
  // exists but is no SHX file gives null.
  EXPECT_EQ(table.loadShxFont(u"/no/such/font.shx"), table.defaultFont());
  const OdString notShx = fonts.write("plain.shx", OdTestBytes(64, 'x'));
  EXPECT_TRUE(table.loadShxFont(notShx).isNull());
  // TrueType files go to the TrueType engine, which finds the face named in the file.
  OdFontPtr trueType = table.loadFont(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(trueType.isNull());
  EXPECT_EQ(trueType->flags(), OdUInt32(OdFont::kTrueType));
  OdFontDescriptor face;
  trueType->getFontDescriptor(face);
  EXPECT_EQ(face.typeface(), OdString(u"DejaVu Sans"));
  // The upper-case extension must still lead to the SHX loader.
  OdFontPtr font = table.loadFont(text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.SHX"));
  ASSERT_FALSE(font.isNull());
  EXPECT_EQ(font->flags(), OdUInt32(OdFont::kUnifont));
}

TEST(FontServices, ModuleStartsStopsAndStartsAgain) {
  // Only the runtime is started here, not a FontsFixture, since the fixture would start the module
  // itself.
  OdTestStartedRuntime runtime;
  odInitFontModule();
  // Starting twice without a stop between is an error, and so is stopping twice, checked further
  // down.
  EXPECT_THROW(odInitFontModule(), OdError);
  OdFontServicesPtr services = odgiFontServices();
  ASSERT_FALSE(services.isNull());
  EXPECT_FALSE(OdDbFontServices::cast(services).isNull());
  EXPECT_NE(odrxGetClassDictionary()->getByKey(u"OdShxFont").get(), nullptr);
  EXPECT_NE(odrxGetClassDictionary()->getByKey(u"OdShxBigFont").get(), nullptr);
  EXPECT_EQ(services->defaultFont(), odGetFontTable()->defaultFont());
  // Drops the test's own reference before the module stops, so that it does not hold the services
  // beyond their module.
  services.release();
  odUninitFontModule();
  // After the stop both ways to the fonts, table and services, must give null and not an old
  // object.
  EXPECT_EQ(odGetFontTable(), nullptr);
  EXPECT_TRUE(odgiFontServices().isNull());
  EXPECT_THROW(odUninitFontModule(), OdError);
  // Starting again shows that the stop left nothing behind that blocks a new start.
  odInitFontModule();
  EXPECT_FALSE(odgiFontServices().isNull());
  odUninitFontModule();
}

TEST(FontServices, MissingFontIsReportedOnce) {
  FontsFixture fonts;
  // The first round looks for the file and warns; the second finds the substitute in the table, so
  // the count stays at 1.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const OdGiTextStyle style = fonts.load(u"nosuchfont.shx");
    EXPECT_EQ(style.font(), fonts.table().defaultFont().get());
    EXPECT_TRUE(style.isFontsLoaded());
    EXPECT_TRUE(style.isShxFont());
    ASSERT_EQ(fonts.warnings().size(), 1u);
    EXPECT_EQ(fonts.warnings()[0],
              OdString(u"Substituting font \"nosuchfont.shx\" by default font."));
  }
  // A second style under another name but without a cache entry reports again.
  fonts.load(u"other");
  EXPECT_EQ(fonts.warnings().size(), 2u);
}

TEST(FontServices, AlternateFontIsReportedWithItsPath) {
  FontsFixture fonts;
  const OdString alternate = text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.shx");
  // Sets the host's alternate font, which is tried before the built-in default.
  fonts.host().setFONTALT(alternate);
  const OdGiTextStyle style = fonts.load(u"romans");
  ASSERT_NE(style.font(), nullptr);
  EXPECT_EQ(style.font()->flags(), OdUInt32(OdFont::kUnifont));
  // The font goes by the name that was asked for, with the extension added; the path of the file
  // really used shows only in the warnings.
  EXPECT_EQ(style.font()->getFileName(), OdString(u"romans.shx"));
  ASSERT_EQ(fonts.warnings().size(), 2u);
  EXPECT_EQ(fonts.warnings()[0],
            OdString(u"Substituting font \"romans.shx\" by font \"") + alternate + u"\"");
  EXPECT_EQ(fonts.warnings()[1], OdString(u"  (font path: \"") + alternate + u"\")");
  // "gdt" never takes the alternate font.
  fonts.load(u"gdt");
  // The built-in font adds one message to the two above. The alternate font would have added two,
  // its name and its path, and made the count 4.
  EXPECT_EQ(fonts.warnings().size(), 3u);
}

TEST(FontServices, GdtGetsTheBuiltInGdtFont) {
  FontsFixture fonts;
  OdGiTextStyle style = fonts.load(u"gdt");
  EXPECT_EQ(style.font(), fonts.table().defaultGdtFont().get());
  ASSERT_EQ(fonts.warnings().size(), 1u);
  EXPECT_EQ(fonts.warnings()[0], OdString(u"Substituting font \"gdt\" by default gdt font."));
  // The name is recognised in capitals and with an extension, but it makes another key and so
  // reports once more.
  style = fonts.load(u"GDT.shx");
  EXPECT_EQ(style.font(), fonts.table().defaultGdtFont().get());
  style = fonts.load(u"gdt");
  // The third load repeats the first name and is served from the table, so there are two messages
  // for three loads.
  EXPECT_EQ(fonts.warnings().size(), 2u);
}

TEST(FontServices, FoundFontsAndBigFonts) {
  FontsFixture fonts;
  const OdString fontPath = text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.shx");
  const OdString bigPath = fonts.write("big.shx", bigFontBytes());
  OdGiTextStyle style = fonts.load(fontPath, bigPath);
  ASSERT_NE(style.font(), nullptr);
  EXPECT_EQ(style.font()->flags(), OdUInt32(OdFont::kUnifont));
  EXPECT_EQ(style.cachedFontPath(), fontPath);
  ASSERT_NE(style.bigFont(), nullptr);
  EXPECT_EQ(style.bigFont()->flags(), OdUInt32(OdFont::kBigFont));
  EXPECT_EQ(style.bigFontPath(), bigPath);
  auto* bigFont = dynamic_cast<OdShxFont*>(style.bigFont());
  ASSERT_NE(bigFont, nullptr);
  // The big font is tied to the text font loaded beside it.
  EXPECT_EQ(bigFont->companionFont(), style.font());
  EXPECT_TRUE(fonts.warnings().empty());

  // The table serves the second style with the same objects.
  const OdGiTextStyle again = fonts.load(fontPath, bigPath);
  // Compares pointers, not contents: a second reading of the files would give other objects and
  // fail.
  EXPECT_EQ(again.font(), style.font());
  EXPECT_EQ(again.bigFont(), style.bigFont());
}

TEST(FontServices, NamesDifferingInCaseLoadTwice) {
  FontsFixture fonts;
  // The two names differ only in case. Table keys compare by code unit, so each gets its own entry
  // and its own font object, though both load as the same kind.
  const OdGiTextStyle lower = fonts.load(text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.shx"));
  const OdGiTextStyle upper = fonts.load(text(kCorpus + "/ezdxf/fonts/strokefonts/ISO3098.SHX"));
  ASSERT_NE(lower.font(), nullptr);
  ASSERT_NE(upper.font(), nullptr);
  EXPECT_NE(lower.font(), upper.font());
  EXPECT_EQ(upper.font()->flags(), OdUInt32(OdFont::kUnifont));
}

TEST(FontServices, FontFileThatIsABigFont) {
  FontsFixture fonts;
  const OdString bigPath = fonts.write("onlybig.shx", bigFontBytes());
  // The second load comes from the table and must end the same way.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const OdGiTextStyle style = fonts.load(bigPath);
    // A file given as the text font but holding a big font moves to the big font's place, and the
    // default font fills the text font's. This is no substitution to report, so the warnings must
    // stay empty.
    EXPECT_EQ(style.font(), fonts.table().defaultFont().get());
    ASSERT_NE(style.bigFont(), nullptr);
    EXPECT_EQ(style.bigFont()->flags(), OdUInt32(OdFont::kBigFont));
    EXPECT_EQ(style.bigFontPath(), bigPath);
  }
  EXPECT_TRUE(fonts.warnings().empty());
}

TEST(FontServices, ShapeStyles) {
  FontsFixture fonts;
  // A missing shape file is replaced by the blank font without a message; isShapeFileResolved() is
  // how a caller can tell.
  OdGiTextStyle missing = fonts.load(u"noshapes.shx", OdString(), true);
  EXPECT_EQ(missing.font(), fonts.table().blankFont().get());
  EXPECT_FALSE(missing.isShapeFileResolved());
  EXPECT_TRUE(fonts.warnings().empty());

  const OdString shapes = text(kCorpus + "/acadsharp/test_shape.shx");
  const OdGiTextStyle found = fonts.load(shapes, OdString(), true);
  ASSERT_NE(found.font(), nullptr);
  EXPECT_EQ(found.font()->flags(), OdUInt32(OdFont::kShapes10));
  EXPECT_TRUE(found.isShapeFileResolved());
  EXPECT_EQ(found.font()->getFileName(), shapes);
}

// A missing file named by both kinds of style: each kind keeps its own substitute, whichever
// was loaded first.
TEST(FontServices, ShapeAndTextStylesOfOneMissingFileKeepTheirSubstitutes) {
  // Each order gets a fixture of its own, as entries left in the table by the other order would
  // decide the result.
  for (const bool shapeFirst : {true, false}) {
    SCOPED_TRACE(shapeFirst);
    FontsFixture fonts;
    OdGiTextStyle first = fonts.load(u"nosuchfile.shx", OdString(), shapeFirst);
    OdGiTextStyle second = fonts.load(u"nosuchfile.shx", OdString(), !shapeFirst);
    const OdGiTextStyle& shape = shapeFirst ? first : second;
    // Hides the text() helper up to the end of the loop body.
    const OdGiTextStyle& text = shapeFirst ? second : first;
    EXPECT_EQ(shape.font(), fonts.table().blankFont().get());
    EXPECT_FALSE(shape.isShapeFileResolved());
    EXPECT_EQ(text.font(), fonts.table().defaultFont().get());
  }
}

// An SHX style draws what its fonts lack from the host's alternate big font: whatever its font
// came from, and beside a big font of its own; never a shape style, a TrueType style, a style whose
// big font is that font, or a font that is no big font.
TEST(FontServices, ShxStylesFallBackOnTheHostsAlternateBigFont) {
  FontsFixture fonts;
  // Two files with the same bytes but different names, so that the style's own big font and the
  // alternate one are separate objects that can be told apart.
  const OdString bigPath = fonts.write("alternate.shx", bigFontBytes());
  const OdString otherBig = fonts.write("other.shx", bigFontBytes());
  const OdString unifont = text(kCorpus + "/ezdxf/fonts/strokefonts/iso3098.shx");
  // One case: the host's alternate big font, the names and kind of the style, and whether a
  // fallback font is expected.
  struct Row {
    const char* name;
    OdString alternate;
    OdString font;
    OdString bigFont;
    bool shape;
    bool fallback;
  };
  const Row rows[] = {
      {"missing font", bigPath, u"nosuchfont.shx", OdString(), false, true},
      {"found font", bigPath, unifont, OdString(), false, true},
      {"with a big font of its own", bigPath, unifont, otherBig, false, true},
      {"the big font is that font", bigPath, unifont, bigPath, false, false},
      {"shape style", bigPath, u"noshapes.shx", OdString(), true, false},
      {"no alternate big font", OdString(), unifont, OdString(), false, false},
      {"alternate that is no big font", unifont, u"nosuchfont.shx", OdString(), false, false},
      {"alternate not found", u"nosuchbig.shx", unifont, OdString(), false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The fixture stays the same for all rows, so the setting must take effect at each load and
    // not only at the first.
    fonts.host().m_alternateBigFont = row.alternate;
    const OdGiTextStyle style = fonts.load(row.font, row.bigFont, row.shape);
    if (!row.fallback) {
      EXPECT_EQ(style.fallbackFont(), nullptr);
      continue;
    }
    ASSERT_NE(style.fallbackFont(), nullptr);
    EXPECT_EQ(style.fallbackFont()->flags(), OdUInt32(OdFont::kBigFont));
    // With a big font of its own, the style must hold two different ones, not the same font in
    // both places.
    EXPECT_NE(style.fallbackFont(), style.bigFont());
    // Loaded once: the next style shares it.
    EXPECT_EQ(fonts.load(u"txt").fallbackFont(), style.fallbackFont());
  }
  // A TrueType style has the system's linked faces instead.
  fonts.host().m_alternateBigFont = bigPath;
  OdGiTextStyle trueType;
  trueType.setTypeface(u"DejaVu Sans", false, false, 0, 0);
  trueType.loadFonts(fonts.database());
  ASSERT_NE(trueType.font(), nullptr);
  // Makes sure that the typeface did not end in an SHX substitute, for which the check below would
  // mean something else.
  ASSERT_FALSE(trueType.font()->isShxFont());
  EXPECT_EQ(trueType.fallbackFont(), nullptr);
}

// A TrueType file that the file search does not find is looked for as its face, the name without
// folder and extension ("simsun.ttf" as SimSun, which an installed Chinese face stands in for);
// a face that nothing stands in for goes on to the built-in font, reported.
TEST(FontServices, TrueTypeFilesThatAreNotFoundAreLookedForAsTheirFaces) {
  FontsFixture fonts;
  int row = 0;
  // The second name has a Windows folder and an upper-case extension, and both must be taken off
  // to leave the face.
  for (const char16_t* name : {u"simsun.ttf", u"C:\\Windows\\Fonts\\FangSong_GB2312.TTF"}) {
    SCOPED_TRACE(++row);
    const OdGiTextStyle style = fonts.load(OdString(name));
    ASSERT_NE(style.font(), nullptr);
    EXPECT_FALSE(style.font()->isShxFont());
    // Having this Chinese character shows that the face standing in really covers the script and
    // is not just any TrueType font.
    EXPECT_TRUE(style.font()->hasCharacter(u'\u5EFA')) << "建";
    // The stored names stay.
    EXPECT_EQ(style.fontFileName(), OdString(name));
    EXPECT_TRUE(style.typeface().isEmpty());
  }
  EXPECT_TRUE(fonts.warnings().empty());
  // The extension alone does not bring a TrueType font: with no face to stand in, the text gets
  // the built-in SHX font and one message.
  const OdGiTextStyle unknown = fonts.load(u"nosuchface.ttf");
  EXPECT_EQ(unknown.font(), fonts.table().defaultFont().get());
  ASSERT_EQ(fonts.warnings().size(), 1u);
  EXPECT_EQ(fonts.warnings()[0],
            OdString(u"Substituting font \"nosuchface.ttf\" by default font."));
}

TEST(FontServices, TypefaceFromFile) {
  // One font: offset table, one 'name' record, naming table with family and subfamily.
  const auto font = [](OdUInt32 base, const std::u16string& family, const std::u16string& style) {
    OdTestBytes bytes;
    // Font files store numbers with the high byte first: 0x0409 becomes 04, 09. put32 builds on
    // this and writes the upper half first.
    const auto put16 = [&](OdUInt32 value) {
      bytes.push_back(static_cast<OdUInt8>(value >> 8));
      bytes.push_back(static_cast<OdUInt8>(value));
    };
    const auto put32 = [&](OdUInt32 value) {
      put16(value >> 16);
      put16(value & 0xFFFF);
    };
    put32(0x00010000);
    put16(1);
    put16(0);
    put16(0);
    put16(0);
    bytes.insert(bytes.end(), {'n', 'a', 'm', 'e'});
    put32(0);
    // The naming table follows 12 bytes of header and one table record of 16. Offsets count from
    // the start of the file, so a font inside a collection has to add its own position, base.
    put32(base + 28);
    put32(0);
    put16(0);
    put16(3);
    // Where the strings start inside the naming table: 6 bytes of header and three records of 12
    // bytes.
    put16(6 + 36);
    const OdUInt32 familyLength = static_cast<OdUInt32>(family.size() * 2);
    // The records hold encoding, name id, length and offset. The first one, with encoding 10,
    // covers only 4 bytes of the family, "Al" for "Alpha", so a reader that took it would give a
    // wrong name. The other two give the whole family (id 1) and the subfamily right behind it (id
    // 2).
    for (const auto& [encoding, id, length, offset] :
         {std::array<OdUInt32, 4>{10, 1, 4, 0}, std::array<OdUInt32, 4>{1, 1, familyLength, 0},
          std::array<OdUInt32, 4>{1, 2, static_cast<OdUInt32>(style.size() * 2), familyLength}}) {
      put16(3);
      put16(encoding);
      put16(0x409);
      put16(id);
      put16(length);
      put16(offset);
    }
    for (const std::u16string* part : {&family, &style})
      for (char16_t unit : *part)
        put16(unit);
    return bytes;
  };

  FontsFixture fonts;
  // The services object is used directly, as typefaceFromFile is called on the class itself and
  // not through a style.
  OdStaticRxObject<OdDbFontServices> services;
  OdFontDescriptor descriptor;
  const OdString single = fonts.write("one.ttf", font(0, u"Alpha", u"Bold Italic"));
  ASSERT_TRUE(services.typefaceFromFile(single, descriptor));
  EXPECT_EQ(descriptor.typeface(), OdString(u"Alpha"));
  // The font has no other table, so bold and italic can come only from the subfamily text "Bold
  // Italic".
  EXPECT_TRUE(descriptor.isBold());
  EXPECT_TRUE(descriptor.isItalic());

  // The header of a collection with two fonts: 12 bytes and two offsets of 4 bytes each. The first
  // font starts at 20; the second offset is filled in below, once the length of the first font is
  // known.
  OdTestBytes collection = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 20, 0, 0, 0, 0};
  const OdTestBytes first = font(20, u"Alpha", u"Regular");
  collection.insert(collection.end(), first.begin(), first.end());
  const OdUInt32 second = static_cast<OdUInt32>(collection.size());
  // One byte is enough for the offset: 20 of header, 28 of font header, 42 of naming records and
  // 24 of text make 114.
  collection[19] = static_cast<OdUInt8>(second);
  const OdTestBytes secondFont = font(second, u"Beta", u"Regular");
  collection.insert(collection.end(), secondFont.begin(), secondFont.end());
  ASSERT_TRUE(services.typefaceFromFile(fonts.write("two.ttc", collection), descriptor));
  EXPECT_EQ(descriptor.typeface(), OdString(u"Alpha & Beta"));
  // The descriptor still held bold and italic from the file before, so this also shows that a
  // successful reading clears them.
  EXPECT_FALSE(descriptor.isBold());
  EXPECT_FALSE(descriptor.isItalic());

  // Damaged files answer false and leave the descriptor alone.
  OdTestBytes damaged = font(0, u"Gamma", u"Regular");
  // The naming table starts at 28 and its record count at 30. The high byte 0xFF turns 3 records
  // into 0xFF03, far more than the file can hold.
  damaged[30] = 0xFF; // record count
  EXPECT_FALSE(services.typefaceFromFile(fonts.write("damaged.ttf", damaged), descriptor));
  OdTestBytes badCount = collection;
  // The high byte of the font count, which makes it 0x7F000002 in a file with room for two
  // offsets.
  badCount[8] = 0x7F; // font count
  EXPECT_FALSE(services.typefaceFromFile(fonts.write("bad.ttc", badCount), descriptor));
  EXPECT_FALSE(services.typefaceFromFile(u"/no/such.ttf", descriptor));
  EXPECT_FALSE(services.typefaceFromFile(OdString(), descriptor));
  // Still the names of the last good file, after four failures in a row.
  EXPECT_EQ(descriptor.typeface(), OdString(u"Alpha & Beta"));

  const OdString dejaVu(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  // A check against a real font file, made only where it is installed.
  if (fileServices().accessFile(dejaVu, OdFile::kRead)) {
    ASSERT_TRUE(services.typefaceFromFile(dejaVu, descriptor));
    EXPECT_EQ(descriptor.typeface(), OdString(u"DejaVu Sans"));
  }
}
} // namespace
