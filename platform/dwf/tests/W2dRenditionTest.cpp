// The rendition: what the default actions keep of attributes and of the drawing's information,
// and how it shapes the objects read after it.

#include "platform/dwf/W2dFile.h"
#include "platform/dwf/tests/DwfTestData.h"
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <gtest/gtest.h>

namespace {

using dwftest::readStream;
using dwftest::Recorder;
using lumdex::dwf::test::W2dStreamWriter;

// Each attribute is set once, by binary opcode or ASCII text, and nothing is drawn, so what the
// rendition holds at the end comes from the default actions alone.
TEST(W2dRendition, DefaultActionsKeepTheAttributesInForce) {
  WT_File file;
  // The state before any read is pinned first: no colour yet, visible, node number -1 and the null
  // dash pattern. Without it, the later checks could pass on values that were there from the
  // start.
  EXPECT_FALSE(file.rendition().color().materialized());
  EXPECT_TRUE(file.rendition().visibility().visible());
  EXPECT_EQ(file.rendition().object_node().object_node_num(), -1);
  EXPECT_EQ(file.rendition().dash_pattern(), WT_Dash_Pattern::kNull);

  W2dStreamWriter stream;
  stream.header()
      .colorIndex(3)
      .lineWeight(25)
      .linePattern(4)
      .ascii("(DashPattern 40 10,5,0,5)(LineStyle (LineJoin round) (LinePatternScale 2.5))")
      .ascii("(FillPattern Slant_Left (FillPatternScale 0.5))")
      .visibility(false)
      .ascii("(Layer 7 'Walls')(Node 12 'Door')")
      .ascii("(URL (1 'http://a.example/' 'A') (2 'http://b.example/'))")
      .ascii("(Viewport 'v' (Contour 1 3 0,0 10,0 10,10))")
      .ascii("(Units 'mm' ((2 0 0 0)(0 2 0 0)(0 0 1 0)(5 6 0 1)))")
      .ascii("(PlotInfo show 90 mm 297 210 10 10 287 200 ((1 0 0)(0 1 0)(0 0 1)))")
      .ascii("(Background 0,0,255,255)(View 1,2 3,4)(NamedView 0,0 5,5 'A')(NamedView 1,1 2,2 B)")
      .ascii("(Creator 'Writer')(Title 'Plan')")
      .endOfDwf();
  // The last result must be the end of the stream. A read that stopped early would leave later
  // attributes at their defaults, so the test ends here instead of reporting each of them.
  ASSERT_EQ(readStream(file, stream.data()).back(), WT_Result::End_Of_DWF);

  const WT_Rendition& rendition = file.rendition();
  EXPECT_TRUE(rendition.color().materialized());
  EXPECT_EQ(rendition.color().index(), 3);
  // The stream gives only index 3. The RGBA value comes from the default colour map, where 3 is
  // opaque green.
  EXPECT_EQ(rendition.color().rgba(), (WT_RGBA32{0, 255, 0, 255}));
  EXPECT_EQ(rendition.line_weight().weight_value(), 25);
  EXPECT_EQ(rendition.line_pattern().pattern_id(), 4);
  EXPECT_STREQ(WT_Line_Pattern::name_of(4), "Dash_Dot");
  // The dash pattern is kept beside the line pattern: number 40 with its four lengths does not
  // displace pattern 4, checked above.
  EXPECT_EQ(rendition.dash_pattern(), (WT_Dash_Pattern(40, {10, 5, 0, 5})));
  EXPECT_EQ(rendition.line_style().pattern_scale().value(), 2.5);
  // The ASCII form names the pattern, and Slant_Left resolves to id 6. The scale of 0.5 is a
  // nested option of the same object.
  EXPECT_EQ(rendition.fill_pattern().pattern_id(), 6);
  EXPECT_EQ(rendition.fill_pattern().pattern_scale().value(), 0.5);
  EXPECT_FALSE(rendition.visibility().visible());
  EXPECT_EQ(rendition.layer().layer_num(), 7);
  EXPECT_EQ(rendition.layer().layer_name(), u"Walls");
  EXPECT_EQ(rendition.object_node().object_node_num(), 12);
  EXPECT_EQ(rendition.object_node().object_node_name(), u"Door");
  ASSERT_EQ(rendition.url().items().size(), 2u);
  // The second link has no friendly name in the stream, so its last field is the empty string and
  // not the 'A' of the link before it.
  EXPECT_EQ(rendition.url().items()[1], (WT_URL_Item(2, u"http://b.example/", u"")));
  ASSERT_NE(rendition.viewport().contour(), nullptr);
  // The contour text reads as one contour of three points, 0,0 10,0 10,10, whose box runs from 0,0
  // to 10,10.
  EXPECT_EQ(rendition.viewport().contour()->bounds(nullptr), (WT_Logical_Box{{0, 0}, {10, 10}}));

  const WT_Drawing_Info& info = rendition.drawing_info();
  EXPECT_EQ(info.units().units(), u"mm");
  // The matrix is addressed by row and column from zero: row 3 is (5 6 0 1), and its column 1 is
  // 6.
  EXPECT_EQ(info.units().transform()(3, 1), 6.0);
  EXPECT_EQ(info.plot_info().rotation(), 90);
  EXPECT_EQ(info.plot_info().paper_units(), WT_Plot_Info::Millimeters);
  EXPECT_EQ(info.plot_info().paper_width(), 297.0);
  // The numbers after the unit are paper width and height (297 210), the lower left corner (10 10)
  // and the upper right corner (287 200).
  EXPECT_EQ(info.plot_info().upper_right(), (WT_Point2D{287, 200}));
  EXPECT_EQ(info.background().color().rgba(), (WT_RGBA32{0, 0, 255, 255}));
  EXPECT_EQ(info.view().view(), (WT_Logical_Box{{1, 2}, {3, 4}}));
  // Named views accumulate in stream order, while the plain view is a single value. The second
  // name is written without quotes and must still read as B.
  ASSERT_EQ(info.named_views().size(), 2u);
  EXPECT_EQ(info.named_views()[1].name(), u"B");
  EXPECT_EQ(info.creator().string(), u"Writer");
  EXPECT_EQ(info.title().string(), u"Plan");
}

// The fill state in force when a shape is read decides its type: the same polyline and circle
// bytes give an outline before the fill opcode and a filled object after it.
TEST(W2dRendition, FillMakesPolygonsAndFilledEllipses) {
  W2dStreamWriter stream;
  // The ASCII "P 3" polyline sits inside the filled stretch to show that text and binary forms
  // obey the same state. The last polyline follows fill(false) and must be an outline again.
  stream.header()
      .polyline16({{0, 0}, {10, 0}, {0, 10}})
      .circle16({0, 0}, 5)
      .fill(true)
      .polyline16({{1, 1}, {10, 0}, {0, 10}})
      .circle16({0, 0}, 5)
      .ascii("P 3 0,0 1,0 0,1")
      .fill(false)
      .polyline16({{1, 1}})
      .endOfDwf();
  Recorder seen;
  WT_File file;
  ASSERT_EQ(seen.read(file, stream.data()), WT_Result::End_Of_DWF);
  // The list has one entry for each opcode between the header and the end, fills included, so a
  // lost or doubled object shows up as well as a wrong type.
  EXPECT_EQ(seen.ids(), (std::vector<WT_Object::WT_ID>{
                            WT_Object::Polyline_ID, WT_Object::Outline_Ellipse_ID,
                            WT_Object::Fill_ID, WT_Object::Polygon_ID, WT_Object::Filled_Ellipse_ID,
                            WT_Object::Polygon_ID, WT_Object::Fill_ID, WT_Object::Polyline_ID}));

  // With the fill action replaced, the rendition keeps its fill off.
  Recorder unfilled;
  WT_File other;
  unfilled.install(other);
  // Set after the recorder is installed, so that this action is the one in force for fills. It
  // returns success without touching the file's rendition.
  other.set_fill_action([](WT_Fill&, WT_File&) { return WT_Result::Success; });
  ASSERT_EQ(readStream(other, stream.data()).back(), WT_Result::End_Of_DWF);
  EXPECT_EQ(unfilled.all<WT_Polygon>().size(), 0u);
  // The three binary polylines and the ASCII one make four, now that none of them turns into a
  // polygon.
  EXPECT_EQ(unfilled.all<WT_Polyline>().size(), 4u);
}

TEST(W2dRendition, ColourIndexesReadTheColourMapInForce) {
  W2dStreamWriter stream;
  // The map words are alpha, red, green, blue from the high byte down: 0x80405060 at index 1 is
  // red 0x40, green 0x50, blue 0x60, alpha 0x80. Index 1 is used before and after the map to show
  // the change.
  stream.header()
      .colorIndex(1)
      .colorIndex(250)
      .colorMap({0xFF102030u, 0x80405060u})
      .colorIndex(1)
      .colorIndex(2)
      .ascii("C 0 C 1,2,3,4 (Background 1)")
      .colorRgba(9, 8, 7, 6)
      .endOfDwf();
  Recorder seen;
  WT_File file;
  ASSERT_EQ(seen.read(file, stream.data()), WT_Result::End_Of_DWF);
  const auto colors = seen.all<WT_Color>();
  // Four binary indexes, two ASCII colours and one binary RGBA colour make seven. The colour
  // nested in the background is not reported as a colour of its own.
  ASSERT_EQ(colors.size(), 7u);
  // An index of -1 stands for a colour that was given as RGBA and so has no place in the map.
  struct Expected {
    std::int32_t index;
    WT_RGBA32 rgba;
  };
  // The default map is the index palette; a map of two colours then stands, black beyond it.
  const Expected expected[] = {
      {1, {255, 0, 0, 255}}, {250, {51, 51, 51, 255}},      {1, {0x40, 0x50, 0x60, 0x80}},
      {2, {0, 0, 0, 255}},   {0, {0x10, 0x20, 0x30, 0xFF}}, {-1, {1, 2, 3, 4}},
      {-1, {9, 8, 7, 6}}};
  // The trace adds the position to a failure message, since the same two checks run for all seven
  // colours.
  for (std::size_t i = 0; i < colors.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(colors[i]->index(), expected[i].index);
    EXPECT_EQ(colors[i]->rgba(), expected[i].rgba);
  }
  EXPECT_EQ(seen.all<WT_Background>()[0]->color().rgba(), (WT_RGBA32{0x40, 0x50, 0x60, 0x80}));
  EXPECT_EQ(file.rendition().color_map().size(), 2);

  // Some entries of the index palette.
  const WT_Color_Map palette;
  // A default-constructed map is the full palette of 256 entries, independent of the two-colour
  // map the file now holds.
  EXPECT_EQ(palette.size(), 256);
  EXPECT_EQ(palette.map(7), (WT_RGBA32{255, 255, 255, 255}));
  EXPECT_EQ(palette.map(10), (WT_RGBA32{255, 0, 0, 255}));
  EXPECT_EQ(palette.map(11), (WT_RGBA32{255, 127, 127, 255}));
  EXPECT_EQ(palette.map(30), (WT_RGBA32{255, 127, 0, 255}));
  EXPECT_EQ(palette.map(255), (WT_RGBA32{255, 255, 255, 255}));
}

// Later objects may give only part of their data. A layer or node number finds the name given
// earlier, and a font takes the fields it omits from the font in force.
TEST(W2dRendition, NamesOfLayersAndNodesCarryOverAndFontsChangeOnlyTheirFields) {
  const std::u16string arial = u"Arial";
  lumdex::dwf::test::FontFields height;
  // Only the height is set, so the binary font below carries a single field and must inherit the
  // rest.
  height.height = 300;
  W2dStreamWriter stream;
  stream.header()
      .ascii("(Layer 3 'Walls')(Layer 4 'Doors')")
      .layer(3)
      .layer(5)
      .ascii("(Node 10 'Ten')")
      .nextNode()
      .nodeStep(-1)
      .node(11)
      .ascii("(Font (Name 'Arial') (Style bold italic) (Height 100) (Future 1))")
      .font(height)
      .endOfDwf();
  Recorder seen;
  WT_File file;
  ASSERT_EQ(seen.read(file, stream.data()), WT_Result::End_Of_DWF);
  const auto layers = seen.all<WT_Layer>();
  ASSERT_EQ(layers.size(), 4u);
  // This layer came as a bare number. Its name is the one given with the first layer 3, although
  // layer 4 was read in between.
  EXPECT_EQ(layers[2]->layer_num(), 3);
  EXPECT_EQ(layers[2]->layer_name(), u"Walls");
  // Layer 5 was never named, so it gets an empty name and not the previous layer's.
  EXPECT_EQ(layers[3]->layer_name(), u"");
  const auto nodes = seen.all<WT_Object_Node>();
  ASSERT_EQ(nodes.size(), 4u);
  // Traced through the stream: 10 is given, the next-node opcode makes 11, the step of -1 returns
  // to 10, and the last opcode states 11 outright.
  const std::int32_t numbers[] = {10, 11, 10, 11};
  for (std::size_t i = 0; i < nodes.size(); ++i)
    EXPECT_EQ(nodes[i]->object_node_num(), numbers[i]);
  EXPECT_EQ(nodes[2]->object_node_name(), u"Ten");

  const auto fonts = seen.all<WT_Font>();
  ASSERT_EQ(fonts.size(), 2u);
  // The second font gives no name or style, so Arial, bold and italic carry over from the first.
  // The unknown (Future 1) option in that first font must be skipped without spoiling the fields
  // before it.
  EXPECT_EQ(fonts[1]->font_name().font_name(), arial);
  EXPECT_TRUE(fonts[1]->style().bold());
  EXPECT_TRUE(fonts[1]->style().italic());
  EXPECT_FALSE(fonts[1]->style().underlined());
  EXPECT_EQ(fonts[0]->height(), 100);
  EXPECT_EQ(fonts[1]->height(), 300);
  // Neither font gives a width scale, so 1024 is the default carried through both.
  EXPECT_EQ(fonts[1]->width_scale(), 1024);
  EXPECT_EQ(file.rendition().font().height(), 300);
}

} // namespace

namespace {

// A block reference's format is kept until the next one; its other operands are read past.
TEST(W2dRendition, BlockRefFormatIsKeptUntilTheNextOne) {
  WT_File file;
  EXPECT_EQ(file.rendition().blockref().get_format(), WT_BlockRef::Null);
  Recorder seen;
  W2dStreamWriter stream;
  stream.header()
      .ascii("(BlockRef Thumbnail 12 (Block 0,0 10,10) 'x')")
      .polyline16({{1, 1}, {2, 2}});
  stream.endOfDwf();
  ASSERT_EQ(seen.read(file, stream.data()), WT_Result::End_Of_DWF);
  // The polyline after the reference shows that reading resumed at the right byte, past the nested
  // block and the quoted string.
  EXPECT_EQ(seen.ids(),
            (std::vector<WT_Object::WT_ID>{WT_Object::BlockRef_ID, WT_Object::Polyline_ID}));
  EXPECT_EQ(file.rendition().blockref().get_format(), WT_BlockRef::Thumbnail);

  // Each name goes through a new file, so no format can be left over from the previous pass.
  // Comparing the text from name_of checks both directions of the mapping.
  for (const char* format : {"Graphics", "Signature", "Graphics_Hdr"}) {
    W2dStreamWriter next;
    next.header().ascii(std::string("(BlockRef ") + format + ")").endOfDwf();
    WT_File other;
    ASSERT_EQ(readStream(other, next.data()).back(), WT_Result::End_Of_DWF) << format;
    EXPECT_STREQ(WT_BlockRef::name_of(other.rendition().blockref().get_format()), format);
  }

  W2dStreamWriter unknown;
  // Format names are case-sensitive: "thumbnail" in lower case matches none of them and makes the
  // input corrupt.
  unknown.header().ascii("(BlockRef thumbnail)").endOfDwf();
  WT_File damaged;
  EXPECT_EQ(readStream(damaged, unknown.data()).back(), WT_Result::Corrupt_Input);
}

} // namespace
