/*
 * Drives the TrueType font engine from face lookup through glyph building to drawing and text
 * measuring. Apart from the pure deviation table, the tests start with a TrueTypeFixture, which
 * starts the font module around a test drawing; fonts are declared after it, so they are released
 * before the module stops. A font caches its glyphs by character code, and glyph() and
 * getCharMetrics() read that cache, so a character has to be built or drawn before its glyph or
 * metrics can be checked. Drawing ends in recording conveyors or simplifiers, whose shells,
 * polylines and face lists are then compared with the font's own measures.
 */
#include "database/entities/fonts/OdTrueTypeFont.h"

#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/fonts/OdFontTable.h"
#include "database/entities/fonts/tests/ShxTestSupport.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "platform/win32/registry/WinRegistry.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"
#include "runtime/system/RxInit.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {
// One instance is built on the first call and lives until the program ends, so the pointer that
// fixtures hand to OdTestServicesScope stays valid through their teardown.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

// Started fonts with a drawing whose host keeps the warnings.
class TrueTypeFixture {
public:
  // The module starts in the constructor body, after all members exist, and the destructor body
  // stops it before any of them is destroyed.
  TrueTypeFixture() : m_files(&fileServices()) { odInitFontModule(); }
  // Destructors are noexcept by default, so an OdError leaving this one would end the whole test
  // program. It becomes a non-fatal failure of the running test instead.
  ~TrueTypeFixture() {
    try {
      odUninitFontModule();
    } catch (const OdError& error) {
      ADD_FAILURE() << "odUninitFontModule failed: " << static_cast<int>(error.code());
    }
  }
  // A copy would stop the font module a second time.
  TrueTypeFixture(const TrueTypeFixture&) = delete;
  TrueTypeFixture& operator=(const TrueTypeFixture&) = delete;

  // The registry is asked on each call, so the result follows what is registered at that moment.
  // Callers have to allow for null.
  OdTrueTypeEnginePtr engine() {
    return OdTrueTypeEngine::cast(
        odrxGetSystemRegistry()->getByKey(OdString(u"TT_FONT_ENGINE")).get());
  }
  // The character set goes into the descriptor's first argument from bit 8 up: 134 becomes 134 <<
  // 8 = 0x8600. Without an engine the result is null, so tests assert on the font before they use
  // it.
  OdSmartPtr<OdTrueTypeFontWin> create(const OdString& typeface, int charset = 0,
                                       bool bold = false) {
    OdFontDescriptor descriptor(static_cast<OdUInt32>(charset) << 8, OdString(), typeface);
    descriptor.setBold(bold);
    OdTrueTypeEnginePtr ttEngine = engine();
    if (ttEngine.isNull())
      return OdSmartPtr<OdTrueTypeFontWin>();
    // The first argument is a font file. Left empty, it makes the typeface in the descriptor
    // decide the face.
    OdFontPtr font = ttEngine->createFont(OdString(), descriptor);
    return OdTrueTypeFontWin::cast(font.get());
  }
  OdRxObject* database() { return m_drawing.database.get(); }
  std::vector<OdString>& warnings() { return m_drawing.host.m_warnings; }

private:
  // Members are built in this order and destroyed in reverse, so the drawing goes away while the
  // scope and the file services still stand.
  OdTestEntityScope m_scope;
  OdTestServicesScope m_files;
  OdTestEntityDatabase m_drawing;
};

// Records shells and glyph outlines besides what the SHX conveyor records.
class ShellConveyor : public OdTestConveyor {
public:
  // types stays empty for a plain shell and has one entry per point for a glyph outline, which is
  // how tests tell the two callbacks apart.
  struct Shell {
    std::vector<OdGePoint3d> points;
    std::vector<OdInt32> faceList;
    std::vector<OdUInt8> types;
    bool hasNormals = false;
  };
  // The arrays are copied, so a record stays usable after the caller's buffers are gone. Nothing
  // is passed to the base class: shells land here, while an underline still arrives in the base's
  // record.
  void shellProc(OdInt32 count, const OdGePoint3d* points, OdInt32 listSize,
                 const OdInt32* faceList, const OdGiEdgeData*, const OdGiFaceData* faceData,
                 const OdGiVertexData*) override {
    shells.push_back({{points, points + count},
                      {faceList, faceList + listSize},
                      {},
                      faceData && faceData->normals()});
  }
  // types runs parallel to the points, so its length is count and not listSize.
  void ttfPolyDrawProc(OdInt32 count, const OdGePoint3d* points, OdInt32 listSize,
                       const OdInt32* faceList, const OdUInt8* types,
                       const OdGiFaceData* faceData) override {
    shells.push_back({{points, points + count},
                      {faceList, faceList + listSize},
                      {types, types + count},
                      faceData && faceData->normals()});
  }
  std::vector<Shell> shells;
};

// Outer loops and holes of a face list.
struct LoopCounts {
  int outer = 0;
  int holes = 0;
};
// A face list is a run of loops, each a count followed by that many point indices; a negative
// count marks a hole. For {4, 0, 1, 2, 3, -4, 4, 5, 6, 7} the cursor goes 0, 5, 10 and the result
// is one outer loop and one hole.
LoopCounts countLoops(const OdArray<OdInt32>& faceList) {
  LoopCounts counts;
  for (OdUInt32 at = 0; at < faceList.length();) {
    const OdInt32 count = faceList[at];
    (count > 0 ? counts.outer : counts.holes) += 1;
    // The sign is dropped before stepping, since a hole's count is negative but its indices still
    // take up that many entries. The extra 1 skips the count itself and keeps the loop moving even
    // on a count of 0.
    at += 1 + static_cast<OdUInt32>(count > 0 ? count : -count);
  }
  return counts;
}

OdCharProperties quality(OdInt16 value, OdUInt16 flags = 0) {
  OdCharProperties properties;
  properties.quality = value;
  properties.flags = flags;
  return properties;
}
} // namespace

// Font units are scaled so that the height above the baseline is about 1000, with the baseline at
// 0 and the part below it negative.
TEST(TrueTypeFont, EngineMakesScaledFace) {
  TrueTypeFixture fixture;
  ASSERT_FALSE(fixture.engine().isNull());
  OdSmartPtr<OdTrueTypeFontWin> font = fixture.create(u"Liberation Sans");
  ASSERT_FALSE(font.isNull());
  EXPECT_EQ(font->flags(), OdUInt32(OdFont::kTrueType));
  EXPECT_FALSE(font->isShxFont());
  EXPECT_TRUE(font->supportsSurrogates());
  EXPECT_NEAR(font->getAbove(), 1000.0, 20.0);
  EXPECT_LT(font->getBelow(), 0.0);
  EXPECT_GT(font->getAscent(), font->getAbove());
  EXPECT_GT(font->getAverageWidth(), 100.0);
  // Line positions are asked for at a text size and scale by size / above. With an above of 1000
  // and a size of 2.5, a below of -200 would give -0.5.
  EXPECT_NEAR(font->getUnderlinePos(2.5), font->getBelow() * 2.5 / font->getAbove(), 1e-12);
  EXPECT_NEAR(font->getOverlinePos(2.5), font->getAscent() * 2.5 / font->getAbove(), 1e-12);
  OdFontDescriptor descriptor;
  font->getFontDescriptor(descriptor);
  EXPECT_EQ(descriptor.typeface(), OdString(u"Liberation Sans"));
  EXPECT_FALSE(descriptor.isBold());
  EXPECT_TRUE(font->hasCharacter(u'A'));
  OdArray<OdUInt16> chars;
  EXPECT_GT(font->getAvailableChars(chars), 200u);
  char tag[5] = {};
  // The table tag holds its first letter in the low byte: 0x6E is n and 0x65 is e. The result is
  // the number of bytes copied, here the four requested.
  EXPECT_EQ(font->getFontData(0x656D616E, 0, tag, 4), 4); // "name" table
  EXPECT_EQ(font->fileDescriptor().flags(), 0u);
}

TEST(TrueTypeFont, FaceMatchingFallbacks) {
  TrueTypeFixture fixture;
  // No GB2312 face of Arial: the search falls back to character set 0 without simulation.
  OdSmartPtr<OdTrueTypeFontWin> arial = fixture.create(u"Arial", 134);
  ASSERT_FALSE(arial.isNull());
  OdFontDescriptor descriptor;
  arial->getFontDescriptor(descriptor);
  EXPECT_EQ(descriptor.typeface(), OdString(u"Arial"));
  EXPECT_FALSE(descriptor.isBold());
  // The fallback face goes through the same scaling as a face that matched at once.
  EXPECT_NEAR(arial->getAbove(), 1000.0, 20.0);

  // A regular-only face asked for bold is simulated with weight 700.
  OdSmartPtr<OdTrueTypeFontWin> hei = fixture.create(u"WenQuanYi Micro Hei", 0, true);
  ASSERT_FALSE(hei.isNull());
  hei->getFontDescriptor(descriptor);
  EXPECT_TRUE(descriptor.isBold());

  // Names are cut before " &" and to 31 characters.
  EXPECT_FALSE(fixture.create(u"Liberation Sans & Liberation Serif").isNull());
  EXPECT_FALSE(fixture.create(u"Liberation Sans").isNull());
}

// getCharMetrics never builds a glyph: it reports on one already in the cache and otherwise leaves
// its outputs alone.
TEST(TrueTypeFont, MetricsOnlyForCachedGlyphs) {
  TrueTypeFixture fixture;
  OdSmartPtr<OdTrueTypeFontWin> font = fixture.create(u"DejaVu Sans");
  ASSERT_FALSE(font.isNull());
  // Values no real metric would give, so an untouched output can be told from a written one.
  OdGePoint2d advance(-7.0, -7.0);
  OdTextSegment under{OdGePoint3d(-1, -1, -1), OdGePoint3d(-1, -1, -1)};
  OdCharProperties properties;
  font->getCharMetrics(u'W', advance, nullptr, &under, properties);
  EXPECT_EQ(advance, OdGePoint2d(-7.0, -7.0));
  EXPECT_EQ(under.start, OdGePoint3d(-1, -1, -1));

  ShellConveyor conveyor;
  OdGePoint2d drawn;
  // Drawing puts the glyph of W into the cache, which is what lets the next getCharMetrics call
  // answer.
  ASSERT_EQ(font->drawCharacterToConveyor(u'W', drawn, &conveyor, properties), eOk);
  properties.tracking = 2.0;
  font->getCharMetrics(u'W', advance, nullptr, &under, properties);
  // Tracking is a factor that adds (tracking - 1) average widths to the advance, so 2.0 adds
  // exactly one.
  EXPECT_NEAR(advance.x, drawn.x + font->getAverageWidth(), 1e-9);
  // The underline starts at the character's origin and runs the whole tracked advance, so
  // underlines of neighbouring characters join up.
  EXPECT_EQ(under.start, OdGePoint3d(0.0, font->getBelow(), 0.0));
  EXPECT_EQ(under.end, OdGePoint3d(advance.x, font->getBelow(), 0.0));
}

// Two threads ask a fresh font for characters and draw them at different qualities: every call
// takes the font's lock (a race here shows under the ThreadSanitizer build).
TEST(TrueTypeFont, TwoThreadsShareAFont) {
  TrueTypeFixture fixture;
  OdSmartPtr<OdTrueTypeFontWin> font = fixture.create(u"DejaVu Sans");
  ASSERT_FALSE(font.isNull());
  std::atomic<int> found{0};
  // The conveyor and the advances are local to each pass, so the threads share nothing but the
  // font and the atomic counter. Differing qualities let one thread ask for a finer glyph than the
  // other has cached.
  const auto work = [&](OdInt16 level) {
    for (OdChar character = u'A'; character <= u'Z'; ++character) {
      if (font->hasCharacter(character))
        ++found;
      ShellConveyor conveyor;
      OdGePoint2d advance;
      font->drawCharacterToConveyor(character, advance, &conveyor, quality(level));
      OdGePoint2d metrics;
      font->getCharMetrics(character, metrics, nullptr, nullptr, OdCharProperties());
    }
  };
  std::thread other(work, OdInt16(20));
  work(90);
  // The join has to come before found is read, and before the locals that the lambda captured by
  // reference go out of scope.
  other.join();
  // Both threads find all 26 letters, which makes 52.
  EXPECT_EQ(found.load(), 2 * 26);
}

TEST(TrueTypeFont, TextStylesResolveThroughFontServices) {
  TrueTypeFixture fixture;
  struct Case {
    const char16_t* typeface;
    int charset;
  };
  // clang-format off
  const Case cases[] = {
    {u"Arial", 0},
    {u"宋体", 134},
  };
  // clang-format on
  for (const Case& item : cases) {
    OdGiTextStyle style;
    style.setTypeface(item.typeface, false, false, item.charset, 0);
    style.loadFonts(fixture.database());
    ASSERT_NE(style.font(), nullptr);
    EXPECT_FALSE(style.font()->isShxFont());
    // The list belongs to the fixture and is not cleared between cases, so this also covers the
    // cases before.
    EXPECT_TRUE(fixture.warnings().empty());
    // Both characters go to one conveyor and give one shell each, hence two shells. An empty glyph
    // or a missing face would leave fewer.
    if (item.charset == 134) {
      ShellConveyor conveyor;
      OdGePoint2d advance;
      for (OdChar character : {u'中', u'文'})
        style.font()->drawCharacterToConveyor(character, advance, &conveyor, quality(50));
      EXPECT_EQ(conveyor.shells.size(), 2u);
    }
  }
}

// The deviation is the distance allowed between a curve and its polyline. From 50 up to 100 the
// values fit (100 - quality) / 25, so 75 gives 1.0, and below that they stay at 2.0. Qualities
// outside 0 to 100 give the fine 0.02, except for Bezier outlines, which keep 2.0.
TEST(TrueTypeGlyph, DeviationFromQuality) {
  // clang-format off
  const struct { OdInt16 quality; bool bezier; double deviation; } cases[] = {
    {0, false, 2.0}, {50, false, 2.0}, {75, false, 1.0}, {100, false, 0.0},
    {101, false, 0.02}, {-1, false, 0.02}, {101, true, 2.0},
  };
  // clang-format on
  for (const auto& item : cases)
    EXPECT_NEAR(OdTrueTypeFontWin::deviationFor(item.quality, item.bezier), item.deviation, 1e-12)
        << item.quality;
}

// A cached glyph remembers the deviation it was built with and is kept while that is no coarser
// than the one asked for. The requests must run in this order, as each step depends on what the
// one before left in the cache.
TEST(TrueTypeGlyph, GlyphsAreReusedWithinTheirDeviation) {
  TrueTypeFixture fixture;
  OdSmartPtr<OdTrueTypeFontWin> font = fixture.create(u"Liberation Sans");
  ASSERT_FALSE(font.isNull());
  OdGePoint2d advance;
  OdGeBoundBlock3d extents;
  ASSERT_EQ(font->buildGlyph('S', advance, extents, quality(75)), eOk);
  const OdTtfGlyph* glyph = font->glyph('S');
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->deviation, 1.0);
  // The count is copied out because the finer request below rebuilds the glyph, after which the
  // pointer taken above should not be relied on.
  const OdUInt32 sampledPoints = glyph->contours.m_points.length();
  // These qualities ask for a deviation of 1.0 or more, so the glyph of 1.0 serves them all and
  // its stored value does not change.
  for (OdInt16 q : {50, 51, 75}) {
    ASSERT_EQ(font->buildGlyph('S', advance, extents, quality(q)), eOk);
    EXPECT_EQ(font->glyph('S')->deviation, 1.0) << q;
  }
  // 0.02 is finer than the cached 1.0, so the outline is sampled again and gains points.
  ASSERT_EQ(font->buildGlyph('S', advance, extents, quality(101)), eOk);
  EXPECT_EQ(font->glyph('S')->deviation, 0.02);
  EXPECT_GT(font->glyph('S')->contours.m_points.length(), sampledPoints);
  // Quality 100 samples with a floor and still reuses the finer glyph.
  ASSERT_EQ(font->buildGlyph('S', advance, extents, quality(100)), eOk);

  // Coarse glyphs are rebuilt for finer requests.
  ASSERT_EQ(font->buildGlyph('C', advance, extents, quality(50)), eOk);
  EXPECT_EQ(font->glyph('C')->deviation, 2.0);
  // The request for 1.0 cannot be met by a glyph of 2.0. This is the opposite case to S above,
  // where the finer glyph came first.
  ASSERT_EQ(font->buildGlyph('C', advance, extents, quality(75)), eOk);
  EXPECT_EQ(font->glyph('C')->deviation, 1.0);
  EXPECT_FALSE(font->glyph('C')->faceList.isEmpty());
}

// The number of loops belongs to the letter's form and must not change with quality: i is a stem
// and a dot, and % is two rings and a bar, so three outer loops and two holes.
TEST(TrueTypeGlyph, FaceListsOfOuterLoopsAndHoles) {
  TrueTypeFixture fixture;
  OdSmartPtr<OdTrueTypeFontWin> font = fixture.create(u"Liberation Sans");
  ASSERT_FALSE(font.isNull());
  // clang-format off
  const struct { OdChar code; int outer; int holes; } cases[] = {
    {u'O', 1, 1}, {u'8', 1, 2}, {u'i', 2, 0}, {u'A', 1, 1}, {u'%', 3, 2},
  };
  // clang-format on
  for (OdInt16 q : {50, 75, 101}) {
    for (const auto& item : cases) {
      OdGePoint2d advance;
      OdGeBoundBlock3d extents;
      ASSERT_EQ(font->buildGlyph(item.code, advance, extents, quality(q)), eOk);
      const LoopCounts counts = countLoops(font->glyph(item.code)->faceList);
      EXPECT_EQ(counts.outer, item.outer) << char(item.code) << " q" << q;
      EXPECT_EQ(counts.holes, item.holes) << char(item.code) << " q" << q;
    }
  }
  OdGePoint2d advance;
  OdGeBoundBlock3d extents;
  // A space has no contours, yet it must still take up room: its box runs from the origin to its
  // advance.
  ASSERT_EQ(font->buildGlyph(u' ', advance, extents, quality(50)), eOk);
  EXPECT_TRUE(font->glyph(u' ')->contours.m_counts.isEmpty());
  EXPECT_GT(advance.x, 0.0);
  EXPECT_EQ(extents.minPoint(), OdGePoint3d(0.0, 0.0, 0.0));
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(advance.x, advance.y, 0.0));
  ASSERT_EQ(font->buildGlyph(u'A', advance, extents, quality(50)), eOk);
  // The font's above is the top of its letter A, so the two agree almost exactly even at a coarse
  // quality.
  EXPECT_NEAR(extents.maxPoint().y, font->getAbove(), 1e-9);
}

// One conveyor serves most of this test and is never cleared, so the shell counts and indices
// below add up from one draw to the next.
TEST(TrueTypeGlyph, DrawingToConveyorAndContext) {
  TrueTypeFixture fixture;
  OdSmartPtr<OdTrueTypeFontWin> font = fixture.create(u"Liberation Sans");
  ASSERT_FALSE(font.isNull());
  ShellConveyor conveyor;
  OdGePoint2d advance(-1.0, -1.0);
  // Control codes draw nothing and leave the advance.
  EXPECT_EQ(font->drawCharacterToConveyor(10, advance, &conveyor, quality(50)), eOk);
  EXPECT_EQ(advance, OdGePoint2d(-1.0, -1.0));
  EXPECT_TRUE(conveyor.shells.empty());

  ASSERT_EQ(font->drawCharacterToConveyor(u'O', advance, &conveyor,
                                          quality(50, OdCharProperties::kUnderlined)),
            eOk);
  ASSERT_EQ(conveyor.shells.size(), 1u);
  EXPECT_TRUE(conveyor.shells[0].hasNormals);
  EXPECT_TRUE(conveyor.shells[0].types.empty());
  // The underline arrives as a polyline in the base's record, apart from the glyph's shell.
  ASSERT_EQ(conveyor.record.polylines.size(), 1u);
  EXPECT_EQ(conveyor.record.polylines[0][0].y, font->getBelow());

  // Bezier outlines with a plain shell: point types 6, 4 ... 3 and no normals.
  ASSERT_EQ(font->drawCharacterToConveyor(u'O', advance, &conveyor, quality(50, 0x0180)), eOk);
  ASSERT_EQ(conveyor.shells.size(), 2u);
  // This reference holds only until the next draw, which may grow the vector and move its
  // elements.
  const ShellConveyor::Shell& bezier = conveyor.shells[1];
  EXPECT_FALSE(bezier.hasNormals);
  ASSERT_FALSE(bezier.types.empty());
  EXPECT_EQ(bezier.types.front(), 6);
  EXPECT_EQ(bezier.types.back(), 3);
  EXPECT_NE(std::find(bezier.types.begin(), bezier.types.end(), 4), bezier.types.end());

  // A character the face lacks comes from a linked face.
  ASSERT_FALSE(font->hasCharacter(u'中'));
  // hasCharacter answers for the face itself, so it can say no to a character that drawing still
  // finds through a linked face.
  ASSERT_EQ(font->drawCharacterToConveyor(u'中', advance, &conveyor, quality(50)), eOk);
  ASSERT_EQ(conveyor.shells.size(), 3u);
  EXPECT_GT(conveyor.shells[2].points.size(), 20u);

  // The extents pass draws the glyph's box; tracking widens the advance.
  OdTestFontDraw draw;
  // In this mode no outline is sent: a polyline carries the two opposite corners of the glyph's
  // box.
  draw.regenType = kOdGiRegenForExtents;
  OdCharProperties tracked = quality(50);
  tracked.tracking = 1.5;
  ASSERT_EQ(font->drawCharacter(u'O', advance, draw.draw(), tracked), eOk);
  ASSERT_EQ(draw.record.polylines.size(), 1u);
  const OdTtfGlyph* glyph = font->glyph(u'O');
  EXPECT_EQ(draw.record.polylines[0][0], glyph->extents.minPoint());
  EXPECT_EQ(draw.record.polylines[0][1], glyph->extents.maxPoint());
  // A tracking of 1.5 adds half an average width. The cached glyph keeps its plain advance, so
  // tracking is applied per call.
  EXPECT_NEAR(advance.x, glyph->advance.x + 0.5 * font->getAverageWidth(), 1e-9);
}

// The pair combines as 0x10000 + (0xD840 - 0xD800) * 0x400 + (0xDC00 - 0xDC00) = 0x20000, and the
// glyph is cached under that code point, not under either half.
TEST(TrueTypeGlyph, SurrogatePairsDrawOneGlyph) {
  TrueTypeFixture fixture;
  OdSmartPtr<OdTrueTypeFontWin> font = fixture.create(u"DejaVu Sans");
  ASSERT_FALSE(font.isNull());
  ShellConveyor conveyor;
  OdGePoint2d advance;
  EXPECT_EQ(font->drawSurrogatePair(0xD840, 0xDC00, advance, &conveyor, quality(50)), eOk);
  EXPECT_NE(font->glyph(0x20000), nullptr);
  EXPECT_EQ(font->glyph(0xD840), nullptr);
  // One shell at most, since a pair must not be drawn as two characters. None is accepted too, as
  // the installed fonts may have no outline for it.
  EXPECT_LE(conveyor.shells.size(), 1u);
}

TEST(TrueTypeGlyph, TextIsDrawnAndMeasuredThroughTheContext) {
  TrueTypeFixture fixture;
  OdStaticRxObject<OdGiContextForDbDatabase> measuringContext;
  // The context is given a plain pointer; the drawing itself is held by the fixture, which was
  // declared first and so outlives the context.
  measuringContext.setDatabase(OdDbDatabase::cast(fixture.database()).get());
  OdGiTextStyle style;
  style.setTypeface(u"Liberation Sans", false, false, 0, 0);
  style.setTextSize(2.0);
  style.loadFonts(fixture.database());
  ASSERT_NE(style.font(), nullptr);

  // The nines show that measuring an empty text really writes the origin to all three outputs
  // instead of leaving them alone.
  OdGePoint3d minPoint(9, 9, 9), maxPoint(9, 9, 9), end(9, 9, 9);
  measuringContext.textExtentsByVectorizing(style, u"", -1, 0, minPoint, maxPoint, &end);
  EXPECT_EQ(minPoint, OdGePoint3d::kOrigin);
  EXPECT_EQ(maxPoint, OdGePoint3d::kOrigin);
  EXPECT_EQ(end, OdGePoint3d::kOrigin);

  measuringContext.textExtentsByVectorizing(style, u"AA", -1, 0, minPoint, maxPoint, &end);
  EXPECT_NEAR(maxPoint.y, 2.0, 1e-9); // the top of A is the font's above: the text size
  EXPECT_NEAR(minPoint.y, 0.0, 1e-9);
  // end is where the next text would start and not the edge of the ink, so it is compared loosely
  // with the box.
  EXPECT_GT(end.x, maxPoint.x * 0.9);
  // Read normally, %%d is the code for a single degree sign and the text has three glyphs. With
  // kTextRaw all five characters are taken as they stand, so the raw text ends further right.
  measuringContext.textExtentsByVectorizing(style, u"A%%dA", -1, 0, minPoint, maxPoint, &end);
  OdGePoint3d rawEnd;
  measuringContext.textExtentsByVectorizing(style, u"A%%dA", -1, OdGiContext::kTextRaw, minPoint,
                                            maxPoint, &rawEnd);
  EXPECT_GT(rawEnd.x, end.x);

  // A surrogate pair is one glyph of its code point.
  auto* font = static_cast<OdTrueTypeFontWin*>(style.font());
  measuringContext.textExtentsByVectorizing(style, u"\xD840\xDC00", -1, 0, minPoint, maxPoint,
                                            &end);
  EXPECT_NE(font->glyph(0x20000), nullptr);
  EXPECT_EQ(font->glyph(0xD840), nullptr);
  EXPECT_EQ(font->glyph(0xDC00), nullptr);
}

TEST(TrueTypeFont, FaceOfAFileFromTheRegistryWithoutFontServices) {
  TrueTypeFixture fixture;
  // With the font services gone, the engine has to find the face through the registry's font
  // values. The smart pointer keeps the services alive until they are put back.
  OdRxObjectPtr services = odrxGetSystemRegistry()->removeByKey(odrxFontServicesKey());
  ASSERT_FALSE(services.isNull());
  // An entry pairs a face name with its file. The file name alone is matched, so the directory in
  // the request need not be the one in the entry.
  const std::vector<RegStringValue> fonts = {
      {u"DejaVu Sans (TrueType)", u"/nowhere/DejaVuSans.ttf"},
      {u"Liberation Sans Bold Italic (TrueType)", u"LIBSANS-BI.TTF"},
  };
  RegSetFontValuesForTesting(&fonts, nullptr);
  OdTrueTypeEnginePtr engine = fixture.engine();
  // No extension: ".TTF" is appended and the file name matched without case.
  OdFontPtr font = engine->createFont(u"/somewhere/libsans-bi", OdFontDescriptor());
  OdFontPtr whole = engine->createFont(u"/nowhere/DejaVuSans.ttf", OdFontDescriptor());
  OdFontPtr unknown = engine->createFont(u"/nowhere/unknown.ttf", OdFontDescriptor());
  // Both replacements are undone before the first assertion on the fonts. A failed ASSERT returns
  // at once and would leave the process with test values and no font services, and the local
  // vector would be gone while still in use.
  RegSetFontValuesForTesting(nullptr, nullptr);
  odrxGetSystemRegistry()->putByKey(odrxFontServicesKey(), services.get());

  ASSERT_FALSE(font.isNull());
  OdFontDescriptor descriptor;
  font->getFontDescriptor(descriptor);
  // The style words and the (TrueType) suffix are split off the entry's name: what stays is the
  // family, and Bold and Italic become flags.
  EXPECT_EQ(descriptor.typeface(), OdString(u"Liberation Sans"));
  EXPECT_TRUE(descriptor.isBold());
  EXPECT_TRUE(descriptor.isItalic());
  // The font reports the requested path with the added extension, not the spelling in the
  // registry.
  EXPECT_EQ(font->getFileName(), OdString(u"/somewhere/libsans-bi.TTF"));
  ASSERT_FALSE(whole.isNull());
  whole->getFontDescriptor(descriptor);
  EXPECT_EQ(descriptor.typeface(), OdString(u"DejaVu Sans"));
  // No face name: error 299 inside, null out.
  EXPECT_TRUE(unknown.isNull());
}

namespace {
// Keeps the shells that reach it and draws them on as the base does.
class ShellRecordingSimplifier : public OdTestRecordingSimplifier {
public:
  // Unlike ShellConveyor, this one passes the shell on to the base, which still has to turn it
  // into the primitives that get rasterised.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override {
    m_faceLists.emplace_back(faceList, faceList + faceListSize);
    OdTestRecordingSimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData,
                                         faceData, vertexData);
  }
  std::vector<std::vector<OdInt32>> m_faceLists;
};
} // namespace

// Checks the drawing path against the measuring path: the letter is drawn into pixels, and the
// pixels are compared with the box that text measuring gives for the same style.
TEST(GiSimplifierTextImages, TheLetterOOfATypefaceIsAFilledRingOfItsMeasuredSize) {
  TrueTypeFixture fixture;
  OdStaticRxObject<OdGiContextForDbDatabase> context;
  context.setDatabase(OdDbDatabase::cast(fixture.database()).get());
  OdGiTextStyle style;
  style.setTypeface(u"DejaVu Sans", false, false, 0, 0);
  style.setTextSize(10.0);
  style.loadFonts(fixture.database());
  ASSERT_NE(style.font(), nullptr);

  // Drawn through the default context into a simplifier: the font's height maps onto v.
  OdTestConveyorContext drawContext;
  // The draw context refers to the context above, which is declared earlier and therefore
  // destroyed later.
  drawContext.m_pContext = &context;
  drawContext.m_record.m_fillType = kOdGiFillAlways;
  drawContext.m_record.m_color = OdCmPackedColor(0xC2FF0000u);
  ShellRecordingSimplifier simplifier;
  simplifier.setDrawContext(&drawContext);
  // Both direction vectors have length 10, the style's text size, so the drawn letter and the box
  // measured below share one scale and one origin.
  context.drawText(&simplifier, OdGePoint3d(), OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0), u"O",
                   -1, true, &style, nullptr);
  ASSERT_EQ(simplifier.m_faceLists.size(), 1u);
  OdArray<OdInt32> faceList;
  // countLoops takes an OdArray, while the simplifier keeps standard vectors.
  for (const OdInt32 entry : simplifier.m_faceLists[0])
    faceList.append(entry);
  const LoopCounts loops = countLoops(faceList);
  EXPECT_EQ(loops.outer, 1);
  EXPECT_EQ(loops.holes, 1);

  // The same text of size 10 measured by the context.
  OdGePoint3d low, high;
  context.textExtentsByVectorizing(style, u"O", -1, OdGiContext::kTextRaw, low, high);
  // Guards the samples below: in a nearly empty box, a point 0.3 from the left edge would say
  // nothing about the stroke.
  ASSERT_GT(high.x - low.x, 1.0);

  OdTestRasterizer raster(200, 200);
  raster.fitExtents(OdGeExtents3d(low, high), 20);
  raster.draw(simplifier.primitives());
  const OdUInt32 colour = raster.colourOf(drawContext.m_record);
  // Pixel n covers positions from n up to n + 1, so rounding down gives the pixel that holds a
  // point.
  auto pixelOf = [&](double x, double y) {
    const OdGePoint3d pixel = raster.toPixel(OdGePoint3d(x, y, 0));
    return std::pair{int(std::floor(pixel.x)), int(std::floor(pixel.y))};
  };
  const double middleY = (low.y + high.y) / 2.0;
  const auto [cx, cy] = pixelOf((low.x + high.x) / 2.0, middleY);
  // The middle of the box lies in the hole. It would be lit if the inner loop were filled as an
  // outer one.
  EXPECT_FALSE(raster.isLit(cx, cy));
  // A step of 0.3 in from the left edge at half height lands inside the ring's stroke, which must
  // have the record's colour.
  const auto [rx, ry] = pixelOf(low.x + 0.3, middleY);
  EXPECT_EQ(raster.pixel(rx, ry), colour);

  // The box of the lit pixels is the measured box, within a pixel.
  const auto lit = raster.litPixels();
  // Without lit pixels the starting values below would be left in place and the comparisons would
  // mean nothing.
  ASSERT_FALSE(lit.empty());
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  for (const auto& [x, y] : lit) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
  // Pixel rows grow downwards, so the top left pixel comes from the smallest x and the largest y
  // of the measured box.
  const OdGePoint3d topLeft = raster.toPixel(OdGePoint3d(low.x, high.y, 0));
  const OdGePoint3d bottomRight = raster.toPixel(OdGePoint3d(high.x, low.y, 0));
  // Adding 0.5 takes the pixel's centre, which lies within half a pixel of the edges it covers;
  // the tolerance of 1.0 leaves room for how the rasteriser treats partly covered pixels.
  EXPECT_NEAR(minX + 0.5, topLeft.x, 1.0);
  EXPECT_NEAR(maxX + 0.5, bottomRight.x, 1.0);
  EXPECT_NEAR(minY + 0.5, topLeft.y, 1.0);
  EXPECT_NEAR(maxY + 0.5, bottomRight.y, 1.0);
}
