// The geometry simplifier's text, shapes, glyph outlines and raster images: the traits glyphs are
// drawn with (and given back on every way out), quick-text boxes, flattened Bezier outlines and
// the white image frame between the two image hooks.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/simplifier/OdGiTtfPolyDrawConverter.h"
#include "graphics/vectorise/testsupport/OdTestBoxFont.h"
#include "graphics/vectorise/testsupport/OdTestConveyorRecorder.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"

#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the shells and polygons it is given and the traits glyphs are drawn with, and counts
// the image hooks; draws everything on as the base does.
class Simplifier : public OdTestRecordingSimplifier {
public:
  // The state of one outline or polygon, copied while it is being drawn. The simplifier puts the
  // context's own values back afterwards, so they could not be read once the call has returned.
  struct Traits {
    OdInt32 fillType;
    OdUInt32 drawFlags;
    OdUInt8 drawingText;
  };
  // Takes the traits before handing the points on, so each entry of m_glyphTraits shows what was
  // in force for that outline, in drawing order.
  void polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) override {
    const OdGiSubEntityTraitsValues& traits = drawContext()->effectiveTraits();
    m_glyphTraits.push_back(Traits{traits.m_fillType, traits.m_drawFlags, drawingText()});
    OdTestRecordingSimplifier::polylineOut(numPoints, vertexList);
  }
  using OdTestRecordingSimplifier::polylineOut;
  // Records the call, its traits and its render mode before it may throw. With m_throwInShell set,
  // the error therefore comes while the caller's temporary traits are still in place, which is
  // what the restoring test needs.
  void shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
                 const OdInt32* faceList, const OdGiEdgeData* edgeData,
                 const OdGiFaceData* faceData, const OdGiVertexData* vertexData) override {
    m_recorder.shellProc(numVertices, vertexList, faceListSize, faceList, edgeData, faceData,
                         vertexData);
    // A copy, not a reference, since the context's record is changed back after the frame is
    // drawn.
    m_shellTraits.push_back(drawContext()->effectiveTraits());
    m_shellRenderModes.push_back(renderMode());
    if (m_throwInShell)
      throw OdError(eInvalidInput);
    OdTestRecordingSimplifier::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData,
                                         faceData, vertexData);
  }
  // Does not call the base, so a quick-text box is recorded but not drawn on as an outline. Only
  // the fill type of its entry means anything; the two zeros just fill the struct.
  void polygonProc(OdInt32 numPoints, const OdGePoint3d* vertexList, const OdGeVector3d* normal,
                   const OdGeVector3d* extrusion) override {
    m_recorder.polygonProc(numPoints, vertexList, normal, extrusion);
    m_glyphTraits.push_back(Traits{drawContext()->effectiveTraits().m_fillType, 0, 0});
  }
  void imageTextureBegin(const OdGePoint3d&, const OdGeVector3d&, const OdGeVector3d&,
                         const OdGiRasterImage*, bool, double, double, double) override {
    // Both hooks add to one string, so a single comparison with "begin end" checks that each ran
    // once and in that order.
    m_hooks += "begin ";
  }
  void imageTextureEnd() override { m_hooks += "end"; }

  // Holds the calls as they reach the overrides, before the base works on them. Tests clear it
  // between draws so that the expected call counts cover one draw.
  OdTestConveyorRecorder m_recorder;
  std::vector<Traits> m_glyphTraits;
  // Runs in step with m_shellRenderModes: the same index in both belongs to the same shell.
  std::vector<OdGiSubEntityTraitsValues> m_shellTraits;
  std::vector<OdInt32> m_shellRenderModes;
  std::string m_hooks;
  bool m_throwInShell = false;
};

// An image that has a size but supplies no pixel values of its own. A scan line is three times the
// width without padding, 300 for the default 100. The width and height are public so that a test
// can make the image empty.
class Image : public OdGiRasterImage {
public:
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  OdUInt32 scanLineSize() const override { return m_width * 3; }
  OdUInt32 m_width = 100;
  OdUInt32 m_height = 50;
};

// Connects a simplifier, a fake context and a box font. Members are built in the order they are
// declared and destroyed in reverse, so the runtime and the module scope must stay ahead of the
// objects that follow them.
class GiSimplifierTextImages : public ::testing::Test {
protected:
  // No view is attached here; a test that needs a certain render mode calls setRenderMode. The
  // text size of 1 keeps expected sizes small: "AB" advances 0.5 + 0.6 = 1.1.
  GiSimplifierTextImages() {
    m_context.m_pContext = &m_giContext;
    m_simplifier.setDrawContext(&m_context);
    m_font.m_logging = false;
    m_style.setFont(&m_font);
    m_style.setTextSize(1.0);
  }
  // The mode is kept in the view, so the view is changed and attached first, and the context is
  // then handed to the simplifier again. Afterwards renderMode() is expected to give this mode.
  void setRenderMode(OdInt32 mode) {
    m_view.m_mode = mode;
    m_context.m_pView = &m_view;
    m_simplifier.setDrawContext(&m_context);
  }
  // Draws at the origin along the x and y axes. The length of -1 stands for the whole string.
  void text(const OdChar* characters, const OdGeVector3d* extrusion = nullptr) {
    m_simplifier.textProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, characters, -1,
                          true, &m_style, extrusion);
  }

  OdTestStartedRuntime m_runtime;
  OdTestGiModuleScope m_module;
  OdStaticRxObject<OdTestGiContext> m_giContext;
  OdStaticRxObject<OdTestGsView> m_view;
  OdTestConveyorContext m_context;
  Simplifier m_simplifier;
  OdStaticRxObject<OdTestBoxFont> m_font;
  OdGiTextStyle m_style;
};

TEST_F(GiSimplifierTextImages, GlyphsAreDrawnWithTheTraitsOfTheirFontKind) {
  m_context.m_record.m_fillType = kOdGiFillAlways;
  // A flag that is already set before drawing. The expected 0x100004 is this 0x4 with 0x100000
  // added, so the rows show that a typeface adds to the flags and does not replace them.
  m_context.m_record.m_drawFlags = 0x4;
  struct Row {
    const char* name;
    bool fileNamed;
    OdUInt32 fontFlags;
    bool textFill;
    OdInt32 fillType;
    OdUInt32 drawFlags;
    OdUInt8 drawingText;
  };
  // A typeface follows the context's text fill and marks the drawing as text. A file-named font
  // loses its fill even with text fill on, unless its font flags hold 0x200, and leaves the draw
  // flags and the text mark alone.
  const Row rows[] = {
      {"typeface, filled", false, 0, true, kOdGiFillAlways, 0x100004, 1},
      {"typeface, outlines", false, 0, false, kOdGiFillNever, 0x100004, 1},
      {"file-named font", true, 0, true, kOdGiFillNever, 0x4, 0},
      {"file-named font that keeps its fill", true, 0x200, true, kOdGiFillAlways, 0x4, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_style.setIsShxFont(row.fileNamed);
    m_font.setFlags(row.fontFlags);
    m_giContext.m_textFill = row.textFill;
    // Without clearing, entry 0 below would still be the first glyph of an earlier row, and
    // front() an event from that row.
    m_simplifier.m_glyphTraits.clear();
    m_context.m_events.clear();
    text(u"AB");
    ASSERT_FALSE(m_simplifier.m_glyphTraits.empty());
    EXPECT_EQ(m_simplifier.m_glyphTraits[0].fillType, row.fillType);
    EXPECT_EQ(m_simplifier.m_glyphTraits[0].drawFlags, row.drawFlags);
    EXPECT_EQ(m_simplifier.m_glyphTraits[0].drawingText, row.drawingText);
    // The context has to be told about the text before it gets any other event.
    EXPECT_EQ(m_context.m_events.front(), "onTextProcessing");
    // Everything given back.
    EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillAlways);
    EXPECT_EQ(m_context.m_record.m_drawFlags, 0x4u);
    EXPECT_EQ(m_simplifier.drawingText(), 0);
  }
  // A shape is drawn unfilled too, and its fill given back.
  m_simplifier.m_glyphTraits.clear();
  // The style and font are still those of the last row, with font flag 0x200 set. That flag kept
  // the fill for text, yet a shape drawn with the same font is expected to be unfilled.
  m_simplifier.shapeProc(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, 'A', &m_style,
                         nullptr);
  ASSERT_FALSE(m_simplifier.m_glyphTraits.empty());
  EXPECT_EQ(m_simplifier.m_glyphTraits[0].fillType, kOdGiFillNever);
  EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillAlways);
}

TEST_F(GiSimplifierTextImages, TraitsAreGivenBackWhenDrawingRaises) {
  m_context.m_record.m_fillType = kOdGiFillNever;
  m_context.m_record.m_drawFlags = 0;
  // The font raises at the second character, so 'A' has already been drawn and the traits are
  // already changed when the error comes.
  m_font.m_throwAt = 'B';
  // Both kinds of font are tried because they change different things: a typeface adds a draw flag
  // and the text mark, a file-named font switches the fill off.
  for (const bool fileNamed : {false, true}) {
    SCOPED_TRACE(fileNamed);
    m_style.setIsShxFont(fileNamed);
    m_context.m_record.m_fillType = kOdGiFillAlways;
    EXPECT_THROW(text(u"AB"), OdError);
    EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillAlways);
    EXPECT_EQ(m_context.m_record.m_drawFlags, 0u);
    EXPECT_EQ(m_simplifier.drawingText(), 0);
  }

  // The image frame's white, fill, selection flags and render mode come back as well.
  OdStaticRxObject<Image> image;
  // Each starting value differs from what the frame is drawn with: not white, not filled, and a
  // render mode of 3 where the frame uses 0. A value left behind would show in the checks below.
  m_context.m_record.m_color = OdCmPackedColor(0xC2102030u);
  m_context.m_record.m_fillType = kOdGiFillNever;
  m_context.m_record.m_drawFlags = 0x8000;
  m_simplifier.m_throwInShell = true;
  setRenderMode(3);
  // The error is thrown from shellProc, between the two hooks, and must still reach the caller.
  EXPECT_THROW(m_simplifier.rasterImageProc(OdGePoint3d(), OdGeVector3d::kXAxis,
                                            OdGeVector3d::kYAxis, &image, nullptr, 0, false, 50, 50,
                                            0),
               OdError);
  EXPECT_EQ(m_context.m_record.m_color.color(), 0xC2102030u);
  EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillNever);
  EXPECT_EQ(m_context.m_record.m_drawFlags, 0x8000u);
  EXPECT_EQ(m_context.m_record.selectionFlags(), 0);
  EXPECT_EQ(m_simplifier.renderMode(), 3);
  // The end hook has to run on the error path too, or a begin would be left without its end.
  EXPECT_EQ(m_simplifier.m_hooks, "begin end");
}

TEST_F(GiSimplifierTextImages, QuickTextIsAnUnfilledBox) {
  // Quick text puts one box in place of the glyphs. The box arrives through polygonProc, so the
  // tests count those calls.
  m_giContext.m_quickText = true;
  m_context.m_record.m_fillType = kOdGiFillAlways;
  const OdGeExtents3d extents(OdGePoint3d(0, 0, 0), OdGePoint3d(10, 2, 0));
  m_simplifier.textProcEx(OdGePoint3d(), OdGeVector3d::kXAxis, OdGeVector3d::kYAxis, u"AB", -1,
                          true, &m_style, nullptr, &extents);
  auto boxes = m_simplifier.m_recorder.callsNamed("polygonProc");
  ASSERT_EQ(boxes.size(), 1u);
  // The corners start at the low point and go up first: (0,0), (0,2), (10,2), (10,0), which is
  // clockwise seen from +z. The given extents are used as they are, without measuring the text.
  EXPECT_EQ(boxes[0].points,
            (std::vector<OdGePoint3d>{{0, 0, 0}, {0, 2, 0}, {10, 2, 0}, {10, 0, 0}}));
  EXPECT_FALSE(boxes[0].normal.has_value());
  EXPECT_EQ(m_simplifier.m_glyphTraits.back().fillType, kOdGiFillNever);
  EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillAlways);

  // Without extents the text is measured: its advance across, the font's cell up. A file-named
  // font's box keeps the extrusion.
  const OdGeVector3d extrusion(0, 0, 3);
  m_simplifier.m_recorder.clear();
  text(u"AB", &extrusion);
  boxes = m_simplifier.m_recorder.callsNamed("polygonProc");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].points[0].isEqualTo(OdGePoint3d(0, -0.2, 0)));
  // Corner 2 lies opposite corner 0. Its x is the advance of 'A' and 'B', 0.5 + 0.6 = 1.1; the y
  // range of -0.2 to 1.2 is taller than the glyphs themselves, which are 1 high.
  EXPECT_TRUE(boxes[0].points[2].isEqualTo(OdGePoint3d(1.1, 1.2, 0)));
  // The extrusion was passed in but is dropped for a typeface; the same call with a file-named
  // font below keeps it.
  EXPECT_FALSE(boxes[0].extrusion.has_value());
  m_style.setIsShxFont(true);
  m_simplifier.m_recorder.clear();
  text(u"AB", &extrusion);
  boxes = m_simplifier.m_recorder.callsNamed("polygonProc");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].extrusion.has_value());

  // In other render modes the glyphs are drawn.
  setRenderMode(1);
  m_simplifier.m_recorder.clear();
  text(u"AB");
  EXPECT_TRUE(m_simplifier.m_recorder.callsNamed("polygonProc").empty());
}

TEST_F(GiSimplifierTextImages, BezierPiecesAreFlattenedByTheDeviation) {
  const OdGePoint3d p0(0, 0, 0), p1(10, 0, 0), p2(10, 10, 0), p3(0, 10, 0);
  // A deviation of zero or less cannot be met by any finite count, so the result stops at the
  // upper limit of 1000.
  EXPECT_EQ(OdGiTtfPolyDrawConverter::bezierSegmentCount(0.0, p0, p1, p2, p3), 1000);
  EXPECT_EQ(OdGiTtfPolyDrawConverter::bezierSegmentCount(-1.0, p0, p1, p2, p3), 1000);
  // The lower limit is 2. Four equal points give it even with a deviation of 0, so a curve without
  // length does not end up at 1000. A very large deviation gives 2 as well.
  EXPECT_EQ(OdGiTtfPolyDrawConverter::bezierSegmentCount(0.0, p0, p0, p0, p0), 2);
  EXPECT_EQ(OdGiTtfPolyDrawConverter::bezierSegmentCount(100.0, p0, p1, p2, p3), 2);
  // L = 0.05 sqrt(300) = 0.866...: 0.1 gives 9 segments.
  EXPECT_EQ(OdGiTtfPolyDrawConverter::bezierSegmentCount(0.1, p0, p1, p2, p3), 9);
  // At 0.5 the weights are 1, 3, 3, 1 over 8: x = (30 + 30) / 8 = 7.5 and y = (30 + 10) / 8 = 5.
  EXPECT_TRUE(
      OdGiTtfPolyDrawConverter::bezierPoint(0.5, p0, p1, p2, p3).isEqualTo(OdGePoint3d(7.5, 5, 0)));

  // A contour: move to p0, line to p1, a Bezier piece to (0, 5) that closes the figure; and a
  // hole without Bezier points whose last point repeats its first.
  const OdGePoint3d vertices[] = {p0,        p1,        p2,        p3,       {0, 5, 0},
                                  {2, 2, 0}, {3, 2, 0}, {3, 3, 0}, {2, 2, 0}};
  // One type per vertex: 6 moves, 2 is a line, 4 a Bezier point, and 3 and 5 are a line and a
  // Bezier point that also close the figure.
  const OdUInt8 types[] = {6, 2, 4, 4, 5, 6, 2, 2, 3};
  // Each contour is a count followed by its vertex indices; a negative count marks a hole. That
  // makes 1 + 5 + 1 + 4 = 11 entries.
  const OdInt32 faces[] = {5, 0, 1, 2, 3, 4, -4, 5, 6, 7, 8};
  m_simplifier.ttfPolyDrawProc(9, vertices, 11, faces, types, nullptr);
  const auto shells = m_simplifier.m_recorder.callsNamed("shellProc");
  ASSERT_EQ(shells.size(), 1u);
  // The outer contour has its two straight points and then 1000 from the curve, so 1002. The hole
  // drops its repeated last point and keeps 3.
  ASSERT_EQ(shells[0].points.size(), 1002u + 3u);
  EXPECT_EQ(shells[0].faceList[0], 1002);
  // The second count follows the first count and its 1002 indices, so it stands at 1003. It stays
  // negative, which keeps the contour a hole.
  EXPECT_EQ(shells[0].faceList[1003], -3);
  EXPECT_TRUE(shells[0].points[1001].isEqualTo(OdGePoint3d(0, 5, 0)));
  EXPECT_EQ(shells[0].faceList.size(), 1002u + 3u + 2u);
}

TEST_F(GiSimplifierTextImages, SelfCrossingContoursAreSplitAndBadFaceListsRefused) {
  // The edges (0,0)-(2,2) and (2,0)-(0,2) cross at (1,1), a point that is not among the vertices
  // and must be added by the split.
  const OdGePoint3d bowTie[] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
  const OdInt32 faces[] = {4, 0, 1, 2, 3};
  m_simplifier.ttfPolyDrawProc(4, bowTie, 5, faces, nullptr, nullptr);
  const auto shells = m_simplifier.m_recorder.callsNamed("shellProc");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_GT(shells[0].faceList[0], 4);
  EXPECT_NE(std::find(shells[0].points.begin(), shells[0].points.end(), OdGePoint3d(1, 1, 0)),
            shells[0].points.end());

  // In turn: a count of 5 with only four indices after it, an index of 4 where four vertices allow
  // 0 to 3, and a count of 4 followed by a single negative index.
  const std::vector<std::vector<OdInt32>> bad = {{5, 0, 1, 2, 3}, {4, 1, 2, 3, 4}, {4, -1}};
  for (const std::vector<OdInt32>& list : bad) {
    try {
      m_simplifier.ttfPolyDrawProc(4, bowTie, OdInt32(list.size()), list.data(), nullptr, nullptr);
      ADD_FAILURE() << "no error";
    } catch (const OdError& error) {
      // The error is caught by hand because EXPECT_THROW would check its type but not its code.
      EXPECT_EQ(error.code(), eInvalidIndex);
    }
  }
}

TEST_F(GiSimplifierTextImages, ImagesAreAWhiteFrameBetweenTheHooks) {
  OdStaticRxObject<Image> image;
  const OdGePoint3d origin(10, 20, 0);
  const OdGeVector3d u(1, 0, 0);
  const OdGeVector3d v(0, 1, 0);
  m_context.m_record.m_fillType = kOdGiFillNever;
  // A mode other than 0, so that the frame's own mode of 0 and the return to 2 can be told apart.
  setRenderMode(2);
  m_simplifier.rasterImageProc(origin, u, v, &image, nullptr, 0, false, 50, 50, 0);
  EXPECT_EQ(m_simplifier.m_hooks, "begin end");
  const auto frames = m_simplifier.m_recorder.callsNamed("shellProc");
  ASSERT_EQ(frames.size(), 1u);
  // u and v are the steps for one pixel, so the 100 by 50 image covers (10,20) to (110,70). The
  // corners run from the top left through the origin, counter-clockwise, which agrees with the +z
  // normal.
  EXPECT_EQ(frames[0].points, (std::vector<OdGePoint3d>{origin + v * 50, origin, origin + u * 100,
                                                        origin + u * 100 + v * 50}));
  EXPECT_EQ(frames[0].faceList, (std::vector<OdInt32>{4, 0, 1, 2, 3}));
  ASSERT_EQ(frames[0].faceNormals.size(), 1u);
  EXPECT_EQ(frames[0].faceNormals[0], OdGeVector3d::kZAxis);
  EXPECT_EQ(m_simplifier.m_shellTraits[0].m_color.color(), 0xC2FFFFFFu);
  EXPECT_EQ(m_simplifier.m_shellTraits[0].m_fillType, kOdGiFillAlways);
  EXPECT_EQ(m_simplifier.m_shellTraits[0].selectionFlags(), 1);
  EXPECT_EQ(m_simplifier.m_shellRenderModes[0], 0);
  EXPECT_EQ(m_simplifier.renderMode(), 2);
  EXPECT_EQ(m_context.m_record.m_fillType, kOdGiFillNever);

  // The picture: white inside the frame, nothing outside.
  OdTestRasterizer raster(200, 200);
  raster.fitExtents(OdGeExtents3d(OdGePoint3d(0, 10, 0), OdGePoint3d(120, 80, 0)), 5);
  raster.draw(m_simplifier.primitives());
  // Pixel rows count downwards, so the top left corner of the frame has the lowest pixel
  // coordinates and the bottom right corner the highest.
  const OdGePoint3d low = raster.toPixel(origin + v * 50);
  const OdGePoint3d high = raster.toPixel(origin + u * 100);
  int inside = 0;
  for (const auto& [x, y] : raster.litPixels()) {
    EXPECT_EQ(raster.pixel(x, y), 0xFFFFFFu);
    // A pixel is judged by its centre, hence the 0.5.
    EXPECT_TRUE(x + 0.5 >= low.x && x + 0.5 <= high.x && y + 0.5 >= low.y && y + 0.5 <= high.y)
        << x << ", " << y;
    ++inside;
  }
  // The count may differ from the area by the frame's perimeter, about one pixel along each edge,
  // since edges need not fall on pixel borders.
  EXPECT_NEAR(inside, (high.x - low.x) * (high.y - low.y), 2.0 * (high.x - low.x + high.y - low.y));

  // Two boundary points span the frame; a crossing boundary is cut into triangles.
  m_simplifier.m_recorder.clear();
  // Boundary points count from pixel centres, with y running down from the top. (9.5, 4.5) becomes
  // 10 along u and 50 - 5 = 45 along v, the first corner expected below.
  const OdGePoint2d corners[] = {{9.5, 4.5}, {19.5, 9.5}};
  m_simplifier.rasterImageProc(origin, u, v, &image, corners, 2, false, 50, 50, 0);
  auto framed = m_simplifier.m_recorder.callsNamed("shellProc");
  ASSERT_EQ(framed.size(), 1u);
  EXPECT_EQ(framed[0].points[0], origin + u * 10 + v * 45);
  m_simplifier.m_recorder.clear();
  const OdGePoint2d crossing[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  m_simplifier.rasterImageProc(origin, u, v, &image, crossing, 4, false, 50, 50, 0);
  framed = m_simplifier.m_recorder.callsNamed("shellProc");
  ASSERT_EQ(framed.size(), 1u);
  EXPECT_EQ(framed[0].faceList[0], 3);
  // A triangle takes four entries, its count and three indices, so a list of triangles has a
  // length divisible by 4.
  EXPECT_EQ(framed[0].faceList.size() % 4, 0u);

  // No image, or one without pixels: nothing, no hook.
  m_simplifier.m_hooks.clear();
  m_simplifier.m_recorder.clear();
  m_simplifier.rasterImageProc(origin, u, v, nullptr, nullptr, 0, false, 50, 50, 0);
  // A width of 0 is enough to make the image empty, although its height is still 50.
  image.m_width = 0;
  m_simplifier.rasterImageProc(origin, u, v, &image, nullptr, 0, false, 50, 50, 0);
  EXPECT_TRUE(m_simplifier.m_hooks.empty());
  EXPECT_TRUE(m_simplifier.m_recorder.calls().empty());
}

} // namespace
