// Chinese text of a DXF file another writer made (release 2010, code page ANSI_1252), in the
// Standard styles drawings carry: an SHX font without a big font, an SHX font or a TrueType file
// that is not installed, a face name, a big font that is missing, a face without Chinese. Every
// Chinese character draws its own strokes inside the box the engine measures for it, never the
// "?" of the style's font, through the graphics cache as the viewer's window, a print and a PDF
// draw a drawing and in the pictures of lumdex-render.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "database/services/ExHostAppServices.h"
#include "display/bridge/layout/OdGsLayoutHelperBuilder.h"
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents3d.h"
#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGsView.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdAnsiString.h"
#include "runtime/text/OdUtf8Text.h"

#include "LumdexProgramFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The styles: the font file (or face) and the big font of "Standard".
struct StyleRow {
  const char* font;
  const char* bigFont;
};
constexpr StyleRow kRows[] = {
    {"txt", ""},                 // an SHX font without a big font
    {"simsun.ttf", ""},          // a TrueType file that is not installed
    {"simplex.shx", ""},         // an SHX font that is not installed
    {"SimSun", ""},              // the face name, not installed
    {"txt.shx", "gbcbig.shx"},   // a big font that is not installed
    {"FangSong_GB2312.ttf", ""}, // another TrueType file of Chinese drawings
    {"arial.ttf", ""},           // a TrueType face without Chinese characters
};

// World units: the frame, the text height, the picture's size (five pixels a unit and a margin).
constexpr double kFrameWidth = 240.0;
constexpr double kFrameHeight = 110.0;
constexpr double kHeight = 10.0;
constexpr OdUInt32 kPictureWidth = 1250;
constexpr OdUInt32 kPictureHeight = 575;
constexpr const char* kCharacters = "建筑平面图一层卧室客厅";
// Characters outside GB 2312: the mainland's names and traditional forms, which no SHX font of the
// program holds.
constexpr const char* kBeyondGb2312 = "堃喆镕 體龍 臺灣";

// One group per line of an ASCII DXF file.
class DxfText {
public:
  DxfText& operator()(int code, const std::string& value) {
    m_text << code << '\n' << value << '\n';
    return *this;
  }
  DxfText& operator()(int code, double value) {
    std::ostringstream number;
    number << value;
    return (*this)(code, number.str());
  }
  std::string handle() {
    std::ostringstream hex;
    hex << std::hex << std::uppercase << m_next++;
    return hex.str();
  }
  std::string str() const { return m_text.str(); }

private:
  std::ostringstream m_text;
  unsigned m_next = 0x100;
};

void addText(DxfText& dxf, double x, double y, const std::string& text) {
  dxf(0, "TEXT")(5, dxf.handle())(100, "AcDbEntity")(8, "0")(62, "1")(100, "AcDbText")(10, x)(
      20, y)(30, 0.0)(40, kHeight)(1, text)(7, "Standard")(100, "AcDbText");
}

// The drawing: a green frame; the "?" and each Chinese character alone in a row of cells; the
// texts "建筑平面图 一层", "卧室" and "堃喆镕 體龍 臺灣", and the multiline text "客厅 ABC 123"
// below them.
std::string drawingOf(const StyleRow& row) {
  DxfText dxf;
  dxf(0, "SECTION")(2, "HEADER")(9, "$ACADVER")(1, "AC1024")(9, "$DWGCODEPAGE")(3, "ANSI_1252")(
      9, "$HANDSEED")(5, "FFFF")(0, "ENDSEC");
  dxf(0, "SECTION")(2, "TABLES")(0, "TABLE")(2, "STYLE")(5, "3")(330, "0")(100, "AcDbSymbolTable")(
      70, "1");
  dxf(0, "STYLE")(5, "11")(330, "3")(100, "AcDbSymbolTableRecord")(100, "AcDbTextStyleTableRecord")(
      2, "Standard")(70, "0")(40, 0.0)(41, 1.0)(50, 0.0)(71, "0")(42,
                                                                  2.5)(3, row.font)(4, row.bigFont);
  dxf(0, "ENDTAB")(0, "ENDSEC");
  dxf(0, "SECTION")(2, "ENTITIES");
  const double corners[5][2] = {
      {0, 0}, {kFrameWidth, 0}, {kFrameWidth, kFrameHeight}, {0, kFrameHeight}, {0, 0}};
  for (int k = 0; k < 4; ++k) {
    dxf(0, "LINE")(5, dxf.handle())(100, "AcDbEntity")(8, "0")(62, "3")(100, "AcDbLine")(
        10, corners[k][0])(20, corners[k][1])(30, 0.0)(11, corners[k + 1][0])(
        21, corners[k + 1][1])(31, 0.0);
  }
  addText(dxf, 5, 85, "?");
  const OdString characters = odrxStringFromUtf8(kCharacters);
  for (int i = 0; i < characters.length(); ++i)
    addText(dxf, 5 + 19.0 * (i + 1), 85, odrxUtf8FromString(OdString(characters.midPart(i, 1))));
  addText(dxf, 5, 60, "建筑平面图 一层");
  addText(dxf, 5, 40, "卧室");
  addText(dxf, 60, 40, kBeyondGb2312);
  dxf(0, "MTEXT")(5, dxf.handle())(100, "AcDbEntity")(8, "0")(62, "1")(100, "AcDbMText")(10, 5.0)(
      20, 28.0)(30, 0.0)(40, kHeight)(71, "1")(1, "客厅 ABC 123")(7, "Standard");
  dxf(0, "ENDSEC")(0, "EOF");
  return dxf.str();
}

// The program's fonts from LUMDEX_FONT_DIR, as the viewer and lumdex-render find them in their
// font folder (".shx" added to a name without extension); the warnings are kept.
struct ProgramFontsHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
  using ExHostAppServices::warning;
  void warning(const char*, const OdString& text) override { warnings += text + u"\n"; }
  OdString findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) override {
    const OdString found = ExHostAppServices::findFile(fileName, database, hint);
    if (!found.isEmpty() || (hint != kFontFile && hint != kCompiledShapeFile))
      return found;
    OdString name = fileName;
    name.replaceChar(u'\\', u'/');
    name = name.midPart(name.findLastChar(u'/') + 1);
    if (name.isEmpty())
      return found;
    if (name.findLastChar(u'.') < 0)
      name += u".shx";
    const OdString candidate = OdString(OdAnsiString(LUMDEX_FONT_DIR)) + u"/" + name;
    OdRxSystemServices* services = odrxSystemServices();
    return services && services->accessFile(candidate, OdFile::kRead) ? candidate : found;
  }
  OdString warnings;
};

// A Chinese character as drawn: the pen's start and the box the engine measures, in the world;
// `alone` for a text of the one character.
struct CharacterBox {
  OdChar character = 0;
  OdGePoint3d start;
  OdGePoint3d low;
  OdGePoint3d high;
  bool alone = false;
};

// Each character of a text of the style (its height, width factor) from `start` along x: where
// the pen starts and the character's measured box.
void measureCharacters(OdGiContext& context, OdGiTextStyle style, const OdString& text,
                       const OdGePoint3d& start, std::vector<CharacterBox>& boxes) {
  style.setUpsideDown(false);
  double pen = 0.0;
  for (int i = 0; i < text.length(); ++i) {
    const OdChar character = text.charAt(i);
    OdGePoint3d low, high, end;
    context.textExtentsByVectorizing(style, &character, 1, OdGiContext::kTextRaw, low, high, &end);
    if (character >= 0x2E80) {
      const OdGeVector3d at(start.x + pen, start.y, 0.0);
      boxes.push_back({character, OdGePoint3d(start.x + pen, start.y, 0), low + at, high + at,
                       text.length() == 1});
    }
    pen += end.x;
  }
}

// The Chinese characters of the drawing's texts and multiline text (through the fragments of
// its layout).
std::vector<CharacterBox> chineseCharacters(OdDbDatabase* database) {
  OdSmartPtr<OdGiContextForDbDatabase> context =
      OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
  context->setDatabase(database);
  std::vector<CharacterBox> boxes;
  const OdDbBlockTableRecordPtr space =
      OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
  for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
    const OdDbEntityPtr entity = it->entity();
    if (const OdSmartPtr<OdDbText> text = OdDbText::cast(entity); !text.isNull()) {
      OdGiTextStyle style;
      oddbGetGiTextStyle(text->textStyle(), style);
      style.setTextSize(text->height());
      measureCharacters(*context, style, text->textString(), text->position(), boxes);
    } else if (const OdSmartPtr<OdDbMText> mtext = OdDbMText::cast(entity); !mtext.isNull()) {
      struct Pieces {
        std::vector<OdMTextFragmentData> fragments;
        static int take(OdMTextFragmentData* fragment, int, void* param) {
          static_cast<Pieces*>(param)->fragments.push_back(*fragment);
          return 1;
        }
      } pieces;
      mtext->explodeFragments(&Pieces::take, &pieces, context.get());
      OdGiTextStyle style;
      oddbGetGiTextStyle(mtext->textStyle(), style);
      for (const OdMTextFragmentData& fragment : pieces.fragments) {
        style.setTextSize(fragment.capsHeight);
        measureCharacters(*context, style, fragment.text, fragment.location, boxes);
      }
    }
  }
  return boxes;
}

// World to picture pixels, from where the green frame is drawn.
struct PixelMapping {
  double left = 0, right = 0, top = 0, bottom = 0;
  double x(double worldX) const { return left + (right - left) * worldX / kFrameWidth; }
  double y(double worldY) const { return bottom - (bottom - top) * worldY / kFrameHeight; }
  double perUnit() const { return (right - left) / kFrameWidth; }
};

bool isInk(OdUInt32 pixel) {
  return ((pixel >> 16) & 0xFF) > 0x40 && ((pixel >> 8) & 0xFF) < 0x80;
}

bool frameOf(const ExRenderedImage& image, PixelMapping& mapping) {
  bool found = false;
  mapping = {1e9, -1e9, 1e9, -1e9};
  for (OdUInt32 y = 0; y < image.height; ++y) {
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) != 0x00FF00)
        continue;
      found = true;
      mapping.left = std::min(mapping.left, double(x));
      mapping.right = std::max(mapping.right, double(x));
      mapping.top = std::min(mapping.top, double(y));
      mapping.bottom = std::max(mapping.bottom, double(y));
    }
  }
  return found && mapping.right - mapping.left > 100 && mapping.bottom - mapping.top > 50;
}

// The ink of one character: its pixels relative to the pen's start, from 1.6 heights above the
// base line to 0.6 below, from `left` to `right` (world x).
struct Ink {
  std::vector<std::pair<int, int>> offsets;
  int minX = 1 << 20, maxX = -(1 << 20), minY = 1 << 20, maxY = -(1 << 20);
};

Ink inkOf(const ExRenderedImage& image, const PixelMapping& mapping, const OdGePoint3d& start,
          double left, double right) {
  Ink ink;
  const int x0 = int(std::lround(mapping.x(start.x)));
  const int y0 = int(std::lround(mapping.y(start.y)));
  const int above = int(std::lround(1.6 * kHeight * mapping.perUnit()));
  const int below = int(std::lround(0.6 * kHeight * mapping.perUnit()));
  const int from = int(std::floor(mapping.x(left))), to = int(std::ceil(mapping.x(right)));
  for (int y = y0 - above; y <= y0 + below; ++y) {
    for (int x = from; x <= to; ++x) {
      if (x < 0 || y < 0 || x >= int(image.width) || y >= int(image.height) ||
          !isInk(image.pixel(OdUInt32(x), OdUInt32(y))))
        continue;
      ink.offsets.emplace_back(x - x0, y - y0);
      ink.minX = std::min(ink.minX, x);
      ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y);
      ink.maxY = std::max(ink.maxY, y);
    }
  }
  return ink;
}

// The share of the larger ink that the other meets within a pixel: near 1 for one glyph drawn
// twice.
double likeness(const Ink& a, const Ink& b) {
  if (a.offsets.empty() || b.offsets.empty())
    return 0.0;
  const auto near = [](const Ink& ink, std::pair<int, int> p) {
    return std::any_of(ink.offsets.begin(), ink.offsets.end(), [&](std::pair<int, int> q) {
      return std::abs(p.first - q.first) <= 1 && std::abs(p.second - q.second) <= 1;
    });
  };
  const Ink& small = a.offsets.size() < b.offsets.size() ? a : b;
  const Ink& large = &small == &a ? b : a;
  const auto met = std::count_if(small.offsets.begin(), small.offsets.end(),
                                 [&](std::pair<int, int> p) { return near(large, p); });
  return double(met) / double(large.offsets.size());
}

// Every Chinese character of the picture: strokes of its own (unlike the "?" of the first cell),
// inside its measured box and reaching over most of it. A character alone in its cell is looked
// at a quarter of a height round its box; one inside a text two pixels round it.
void expectChineseDrawn(const ExRenderedImage& image, const std::vector<CharacterBox>& boxes) {
  PixelMapping mapping;
  ASSERT_TRUE(frameOf(image, mapping)) << "no frame";
  const double unit = mapping.perUnit();
  const OdGePoint3d question(5, 85, 0);
  const Ink mark = inkOf(image, mapping, question, question.x - 4, question.x + 16);
  ASSERT_GT(mark.offsets.size(), 20u) << "no \"?\" in the first cell";
  ASSERT_EQ(boxes.size(), 11u + 7u + 2u + 7u + 2u);
  for (const CharacterBox& box : boxes) {
    SCOPED_TRACE(odrxUtf8FromString(OdString(&box.character, 1)) + " at " +
                 std::to_string(box.start.x) + ", " + std::to_string(box.start.y));
    const double margin = box.alone ? 0.25 * kHeight : 2.0 / unit;
    const Ink ink = inkOf(image, mapping, box.start, box.low.x - margin, box.high.x + margin);
    ASSERT_GT(ink.offsets.size(), 20u) << "nothing drawn";
    EXPECT_LT(likeness(ink, mark), 0.6) << "drawn as the \"?\"";
    // Within its box (three pixels' slack), and reaching over most of it.
    const double left = mapping.x(box.low.x), right = mapping.x(box.high.x);
    const double top = mapping.y(box.high.y), bottom = mapping.y(box.low.y);
    EXPECT_GE(ink.minX, left - 3.0);
    EXPECT_LE(ink.maxX, right + 3.0);
    EXPECT_GE(ink.minY, top - 3.0);
    EXPECT_LE(ink.maxY, bottom + 3.0);
    EXPECT_GE(ink.maxX - ink.minX + 1, 0.6 * (right - left));
    EXPECT_GE(ink.maxY - ink.minY + 1, std::min(0.6 * (bottom - top), 0.5 * kHeight * unit));
  }
}

std::string rowName(const StyleRow& row) {
  return std::string(row.font) + (*row.bigFont ? std::string(" / ") + row.bigFont : "");
}

class ChineseTextRender : public ::testing::Test {
protected:
  static void SetUpTestSuite() { s_engine = new ExRenderEngineScope(); }
  static void TearDownTestSuite() {
    delete s_engine;
    s_engine = nullptr;
  }
  ChineseTextRender()
      : m_folder(fs::path(testing::TempDir()) /
                 ("lumdex-chinese-text-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(m_folder);
  }
  ~ChineseTextRender() override { fs::remove_all(m_folder); }

  std::string write(const StyleRow& row, int index) {
    const std::string path = (m_folder / ("style-" + std::to_string(index) + ".dxf")).string();
    std::ofstream(path, std::ios::binary) << drawingOf(row);
    return path;
  }
  OdDbDatabasePtr read(const std::string& path) {
    return m_host.readDrawing(OdString(OdAnsiString(path.c_str())));
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  fs::path m_folder;
  OdStaticRxObject<ProgramFontsHost> m_host;
};

// As the viewer shows a drawing: through the graphics model's cache, the recordings played at
// the next update, its window's TrueType text drawn by GDI fonts ("UseTextOut"), a print's and a
// PDF's by the engine's glyphs; no style is reported as replaced by the built-in font.
TEST_F(ChineseTextRender, ChineseCharactersDrawInEveryStyleThroughTheCache) {
  int index = 0;
  for (const bool textOut : {true, false})
    for (const StyleRow& row : kRows) {
      SCOPED_TRACE(rowName(row) + (textOut ? ", text out" : ", glyphs"));
      m_host.warnings = OdString();
      const OdDbDatabasePtr database = read(write(row, ++index));
      OdGsBaseVectorizeDevicePtr device = exCreateRenderDevice();
      dynamic_cast<ExGsGDIVectorizeDevice&>(*device).setUseTextOut(textOut);
      OdSmartPtr<OdGiContextForDbDatabase> context =
          OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
      context->setDatabase(database.get());
      context->enableGsModel(true);
      OdGsLayoutHelperPtr helper = oddbBuildLayoutHelper(device.get(), context.get());
      helper->onSize(OdGsDeviceRect{0, OdInt32(kPictureHeight), OdInt32(kPictureWidth), 0});
      const OdGePoint3d centre(kFrameWidth / 2, kFrameHeight / 2, 0);
      helper->activeView()->setView(centre + OdGeVector3d::kZAxis, centre, OdGeVector3d::kYAxis,
                                    kFrameWidth * 1.04, kFrameHeight * 1.04);
      helper->update();
      const ExRenderedImage first = exReadRenderedImage(helper.get());
      helper->invalidate();
      helper->update();
      const ExRenderedImage played = exReadRenderedImage(helper.get());
      EXPECT_EQ(played.bits, first.bits) << "the cache's recordings draw another picture";
      expectChineseDrawn(played, chineseCharacters(database.get()));
      EXPECT_EQ(odrxUtf8FromString(m_host.warnings).find("by default font"), std::string::npos)
          << odrxUtf8FromString(m_host.warnings);
      helper.release();
      device.release();
      context.release();
    }
}

// The pictures of lumdex-render itself (its program fonts from share/lumdex beside it); its
// warnings name no style replaced by the built-in font.
TEST_F(ChineseTextRender, ChineseCharactersDrawInEveryStyleInTheRenderToolsPictures) {
  int index = 0;
  for (const StyleRow& row : kRows) {
    SCOPED_TRACE(rowName(row));
    const std::string drawing = write(row, ++index);
    const std::string png = (m_folder / ("style-" + std::to_string(index) + ".png")).string();
    const std::string said = (m_folder / ("style-" + std::to_string(index) + ".txt")).string();
    const std::string command = std::string("'") + LUMDEX_RENDER_TOOL + "' '" + drawing + "' '" +
                                png + "' --size " + std::to_string(kPictureWidth) + "x" +
                                std::to_string(kPictureHeight) + " 2>'" + said + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const ExRenderedImage image = exReadPngImage(png);
    ASSERT_EQ(image.width, kPictureWidth);
    const OdDbDatabasePtr database = read(drawing);
    expectChineseDrawn(image, chineseCharacters(database.get()));
    std::ifstream warnings(said);
    const std::string text((std::istreambuf_iterator<char>(warnings)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("by default font"), std::string::npos) << text;
  }
}

// The drawing measured on four threads at once, each on a copy of its own whose styles load
// their fonts there: the boxes of its entities and of each Chinese character are those of one
// thread.
TEST_F(ChineseTextRender, ChineseTextsMeasureOnManyThreadsAsOnOne) {
  const auto measured = [](OdDbDatabase* database) {
    std::vector<double> numbers;
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step()) {
      OdGeExtents3d extents;
      if (it->entity()->getGeomExtents(extents) == eOk)
        numbers.insert(numbers.end(), {extents.minPoint().x, extents.minPoint().y,
                                       extents.maxPoint().x, extents.maxPoint().y});
    }
    for (const CharacterBox& box : chineseCharacters(database))
      numbers.insert(numbers.end(), {box.start.x, box.low.x, box.low.y, box.high.x, box.high.y});
    return numbers;
  };
  int index = 0;
  for (const StyleRow& row : {kRows[0], kRows[1]}) {
    SCOPED_TRACE(rowName(row));
    const std::string path = write(row, ++index);
    std::vector<OdDbDatabasePtr> copies;
    for (int i = 0; i < 4; ++i)
      copies.push_back(read(path));
    std::vector<std::vector<double>> results(copies.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < copies.size(); ++i)
      threads.emplace_back([&, i] { results[i] = measured(copies[i].get()); });
    for (std::thread& thread : threads)
      thread.join();
    const std::vector<double> alone = measured(read(path).get());
    ASSERT_GT(alone.size(), 22u * 5u);
    for (const std::vector<double>& result : results)
      EXPECT_EQ(result, alone);
  }
}

} // namespace
