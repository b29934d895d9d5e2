// Actions: one settable action per class, the stream actions, what reaches the actions of the
// corpus sheet's stream and of a hand-written stream, and how action results and exceptions
// travel.

#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dFile.h"
#include "platform/dwf/tests/DwfTestData.h"
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using dwftest::readStream;
using dwftest::Recorder;
using lumdex::dwf::test::W2dStreamWriter;

// A template because each class's action takes its own object type, which also gives every class a
// function of its own to compare. It is never called here: just its address counts.
template <class Object>
WT_Result marker(Object&, WT_File&) {
  return WT_Result::Usage_Error;
}

TEST(W2dActions, EveryClassHasASettableActionStartingWithTheDefault) {
  WT_File file;
  int classes = 0;
// Expanded for each entry of the class list: the getter must first give the class's default action
// and then exactly what the setter stored. The counter grows with the list, so a class added there
// changes the 45 expected below.
#define WT_CLASS(Class, action)                                                                    \
  EXPECT_EQ(file.action##_action(), &WT_##Class::default_action) << #Class;                        \
  file.set_##action##_action(&marker<WT_##Class>);                                                 \
  EXPECT_EQ(file.action##_action(), &marker<WT_##Class>) << #Class;                                \
  ++classes;
#include "platform/dwf/W2dClasses.def"
  EXPECT_EQ(classes, 45);

  // The classes whose actions an importer replaces, by their names.
  std::vector<void*> replaced = {
      reinterpret_cast<void*>(file.background_action()),
      reinterpret_cast<void*>(file.fill_pattern_action()),
      reinterpret_cast<void*>(file.font_action()),
      reinterpret_cast<void*>(file.layer_action()),
      reinterpret_cast<void*>(file.object_node_action()),
      reinterpret_cast<void*>(file.plot_info_action()),
      reinterpret_cast<void*>(file.units_action()),
      reinterpret_cast<void*>(file.polyline_action()),
      reinterpret_cast<void*>(file.polygon_action()),
      reinterpret_cast<void*>(file.polymarker_action()),
      reinterpret_cast<void*>(file.polytriangle_action()),
      reinterpret_cast<void*>(file.contour_set_action()),
      reinterpret_cast<void*>(file.outline_ellipse_action()),
      reinterpret_cast<void*>(file.filled_ellipse_action()),
      reinterpret_cast<void*>(file.text_action()),
      reinterpret_cast<void*>(file.view_action()),
      reinterpret_cast<void*>(file.named_view_action()),
      reinterpret_cast<void*>(file.viewport_action()),
      reinterpret_cast<void*>(file.author_action()),
      reinterpret_cast<void*>(file.comments_action()),
      reinterpret_cast<void*>(file.copyright_action()),
      reinterpret_cast<void*>(file.creation_time_action()),
      reinterpret_cast<void*>(file.creator_action()),
      reinterpret_cast<void*>(file.description_action()),
      reinterpret_cast<void*>(file.keywords_action()),
      reinterpret_cast<void*>(file.modification_time_action()),
      reinterpret_cast<void*>(file.source_creation_time_action()),
      reinterpret_cast<void*>(file.source_filename_action()),
      reinterpret_cast<void*>(file.source_modification_time_action()),
      reinterpret_cast<void*>(file.subject_action()),
      reinterpret_cast<void*>(file.title_action()),
      reinterpret_cast<void*>(file.image_action()),
      reinterpret_cast<void*>(file.png_group4_image_action()),
      reinterpret_cast<void*>(file.gouraud_polyline_action()),
      reinterpret_cast<void*>(file.gouraud_polytriangle_action()),
  };
  EXPECT_EQ(replaced.size(), 35u);
  // Sorting brings equal addresses together, so unique() finds something to drop exactly when two
  // getters give the same action. The list was filled after the markers were set, so each slot is
  // expected to hold the marker of its own class.
  std::sort(replaced.begin(), replaced.end());
  EXPECT_EQ(std::unique(replaced.begin(), replaced.end()), replaced.end());
}

TEST(W2dActions, CorpusSheetStreamReachesItsActions) {
  // In this locale the decimal sign is a comma. A conversion that followed the locale would stop
  // at the point and read 117.16951186 as 117.
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  // scripts/install-deps.sh generates de_DE.UTF-8: numbers keep their "." whatever the locale.
  ASSERT_NE(comma, nullptr);
  // uselocale() changes the locale of the calling thread alone and returns the one before, which
  // is put back after the reading.
  const locale_t previous = uselocale(comma);
  const std::vector<std::uint8_t>& bytes = dwftest::underlayW2d();
  ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "(W2D V06.00)");
  ASSERT_EQ(std::string(bytes.end() - 2, bytes.end()), "\r\n");
  Recorder seen;
  WT_File file;
  // Installed by hand instead of through Recorder::read, which would return just the last result;
  // the count of all results is needed below.
  seen.install(file);
  const std::vector<WT_Result> results = readStream(file, bytes);
  // Restored first and freed second: a locale must not be freed while the thread still uses it.
  uselocale(previous);
  freelocale(comma);

  ASSERT_EQ(results.back(), WT_Result::End_Of_DWF);
  // Two results belong to no object: that of open() and the final End_Of_DWF. Each call between
  // them hands over exactly one object.
  EXPECT_EQ(results.size(), seen.objects.size() + 2);
  // V06.00 in the header becomes 6 * 100 + 0.
  EXPECT_EQ(file.heuristics().dwf_version(), 600);
  EXPECT_EQ(seen.all<WT_Creator>()[0]->string(), u"AutoCAD 2015 - English 2015 (20.0s (LMS Tech))");
  EXPECT_EQ(seen.all<WT_Source_Filename>()[0]->string(), u"Underlay_R2013.dxf");
  EXPECT_EQ(seen.all<WT_Creation_Time>()[0]->seconds(), 1459663000);
  EXPECT_EQ(seen.all<WT_Title>()[0]->string(), u"Model");
  ASSERT_EQ(seen.all<WT_Units>().size(), 1u);
  // Compared without a tolerance: the digits in the stream must give the same double as the
  // literal here.
  EXPECT_EQ(seen.all<WT_Units>()[0]->transform()(0, 0), 117.16951186);
  EXPECT_EQ(seen.all<WT_Units>()[0]->transform()(3, 0), 2147472715.4);

  ASSERT_EQ(seen.all<WT_View>().size(), 1u);
  // The right edge is the largest 32-bit integer, so coordinates of this sheet reach the very end
  // of the logical range and one more unit would overflow.
  EXPECT_EQ(seen.all<WT_View>()[0]->view(), (WT_Logical_Box{{2147472129, 0}, {2147483647, 7127}}));
  ASSERT_EQ(seen.all<WT_Named_View>().size(), 1u);
  EXPECT_EQ(seen.all<WT_Named_View>()[0]->name(), u"INITIAL");
  const WT_Plot_Info& plot = *seen.all<WT_Plot_Info>()[0];
  EXPECT_EQ(plot.paper_units(), WT_Plot_Info::Inches);
  EXPECT_EQ(plot.rotation(), 90);
  EXPECT_EQ(plot.transform()(1, 1), 0.00083333333333);

  ASSERT_EQ(seen.all<WT_Viewport>().size(), 1u);
  const WT_Contour_Set* contour = seen.all<WT_Viewport>()[0]->contour();
  ASSERT_NE(contour, nullptr);
  ASSERT_EQ(contour->contours(), 1);
  EXPECT_EQ(contour->counts()[0], 4);
  EXPECT_EQ(std::vector<WT_Logical_Point>(contour->points(), contour->points() + 4),
            (std::vector<WT_Logical_Point>{
                {2147483647, 0}, {2147483647, 7128}, {2147472129, 7128}, {2147472129, 0}}));
  ASSERT_NE(seen.all<WT_Viewport>()[0]->viewport_units(), nullptr);

  // The image of opcode 12 at byte 1,210 (size 65,213) is read, and what follows:
  // a colour index, a line weight, a line style and the frame around the image.
  ASSERT_EQ(bytes[1210], '{');
  std::int32_t size = 0;
  // Copied with memcpy because the size does not begin at an aligned address. The four bytes are
  // taken in the byte order of the machine, so the value expected here needs a little-endian one.
  std::memcpy(&size, &bytes[1211], 4);
  EXPECT_EQ(size, 65213);
  // The opcode follows the four size bytes, at 1211 + 4 = 1215, with its low byte first. The shift
  // binds tighter than the bar, so the high byte is moved up before the two are joined.
  EXPECT_EQ(bytes[1215] | bytes[1216] << 8, 12);
  const std::vector<WT_Object::WT_ID> ids = seen.ids();
  // Just the last five objects are compared. They show that the reader left the image at the right
  // byte: a wrong length would spoil the four that follow it.
  EXPECT_EQ(std::vector<WT_Object::WT_ID>(ids.end() - 5, ids.end()),
            (std::vector<WT_Object::WT_ID>{WT_Object::PNG_Group4_Image_ID, WT_Object::Color_ID,
                                           WT_Object::Line_Weight_ID, WT_Object::Line_Style_ID,
                                           WT_Object::Polyline_ID}));
  EXPECT_EQ(seen.all<WT_Color>()[0]->index(), 0);
  EXPECT_EQ(seen.all<WT_Line_Weight>()[0]->weight_value(), 12);
  const WT_Polyline& frame = *seen.all<WT_Polyline>()[0];
  EXPECT_EQ(std::vector<WT_Logical_Point>(frame.points(), frame.points() + frame.count()),
            (std::vector<WT_Logical_Point>{{2147472716, 2080},
                                           {2147477560, 2080},
                                           {2147477560, 5506},
                                           {2147472716, 5506},
                                           {2147472716, 2080}}));
  // The frame's last point repeats its first, so its box is spanned by two opposite corners.
  EXPECT_EQ(frame.bounds(&file), (WT_Logical_Box{{2147472716, 2080}, {2147477560, 5506}}));
}

TEST(W2dActions, HandWrittenStreamReachesTheActionsExactly) {
  const std::u16string name = u"宋体";
  lumdex::dwf::test::FontFields font;
  font.name = &name;
  font.charset = 134;
  font.pitch = 2;
  font.family = 0x30;
  // Two bits are set, 1 and 4. They come back below as bold and underlined, with italic clear.
  font.style = 5;
  font.height = 250;
  font.rotation = 16409;
  font.widthScale = 768;
  font.spacing = 1100;
  font.oblique = 1000;
  font.flags = 0x2008;
  W2dStreamWriter stream;
  // Polylines and texts in binary form give each point as an offset from the one before, and the
  // current point carries over from object to object. After (1000, 2000) the offsets (5, -5),
  // (-10, 0) and (300, 400) lead to (1005, 1995), (995, 1995) and (1295, 2395). Moving or removing
  // one object therefore shifts all binary ones after it.
  stream.header()
      .polyline32({{1000, 2000}})
      .polyline16({{5, -5}, {-10, 0}, {300, 400}})
      .font(font)
      .ascii("(Layer 9 'A|B')")
      .colorIndex(5)
      .ascii("(URL (3 'https://example.org/a' 'Example'))")
      .complexText({-1290, -2395}, u"Text", {1}, {0, 2}, {{0, 0}, {100, 0}, {0, 20}, {-100, 0}})
      .simpleText({0, 0}, u"二")
      .ascii("(Text 5,6 'ascii' (Bounds 5,6 9,6 9,8 5,8))")
      .endOfDwf();
  Recorder seen;
  WT_File file;
  ASSERT_EQ(seen.read(file, stream.data()), WT_Result::End_Of_DWF);

  const auto lines = seen.all<WT_Polyline>();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->points()[0], (WT_Logical_Point{1000, 2000}));
  EXPECT_EQ(std::vector<WT_Logical_Point>(lines[1]->points(), lines[1]->points() + 3),
            (std::vector<WT_Logical_Point>{{1005, 1995}, {995, 1995}, {1295, 2395}}));

  const WT_Font& seenFont = *seen.all<WT_Font>()[0];
  EXPECT_EQ(seenFont.font_name().font_name(), u"宋体");
  EXPECT_EQ(seenFont.charset(), 134);
  EXPECT_EQ(seenFont.pitch(), 2);
  EXPECT_EQ(seenFont.family(), 0x30);
  EXPECT_TRUE(seenFont.style().bold());
  EXPECT_FALSE(seenFont.style().italic());
  EXPECT_TRUE(seenFont.style().underlined());
  EXPECT_EQ(seenFont.height(), 250);
  EXPECT_EQ(seenFont.rotation(), 16409);
  EXPECT_EQ(seenFont.width_scale(), 768);
  EXPECT_EQ(seenFont.spacing(), 1100);
  EXPECT_EQ(seenFont.oblique(), 1000);
  EXPECT_EQ(seenFont.flags(), 0x2008);

  const WT_Layer& layer = *seen.all<WT_Layer>()[0];
  EXPECT_EQ(layer.layer_num(), 9);
  // The bar inside the quotes is an ordinary character of the name.
  EXPECT_EQ(layer.layer_name(), u"A|B");
  const WT_Color& color = *seen.all<WT_Color>()[0];
  EXPECT_EQ(color.index(), 5);
  // The stream gives just an index; the colour is looked up in the file's colour map, where entry
  // 5 is opaque blue.
  EXPECT_EQ(color.rgba(), (WT_RGBA32{0, 0, 255, 255}));
  const WT_URL& url = *seen.all<WT_URL>()[0];
  ASSERT_EQ(url.items().size(), 1u);
  EXPECT_EQ(url.items()[0], (WT_URL_Item(3, u"https://example.org/a", u"Example")));

  const auto texts = seen.all<WT_Text>();
  ASSERT_EQ(texts.size(), 3u);
  // From the last polyline point: 1295 - 1290 = 5 and 2395 - 2395 = 0.
  EXPECT_EQ(texts[0]->position(), (WT_Logical_Point{5, 0}));
  EXPECT_EQ(texts[0]->string(), u"Text");
  EXPECT_EQ(texts[0]->overscore(), (std::vector<std::uint16_t>{1}));
  EXPECT_EQ(texts[0]->underscore(), (std::vector<std::uint16_t>{0, 2}));
  ASSERT_TRUE(texts[0]->has_text_bounds());
  // The corners are offsets as well, each from the one before: (5, 0), then 100 to the right, 20
  // up and 100 back, ending at (5, 20).
  EXPECT_EQ(texts[0]->text_bounds(),
            (std::array<WT_Logical_Point, 4>{{{5, 0}, {105, 0}, {105, 20}, {5, 20}}}));
  EXPECT_EQ(texts[0]->bounds(&file), (WT_Logical_Box{{5, 0}, {105, 20}}));
  // The offset of this text is (0, 0), so it stands where the bounds of the text before it ended.
  // The bounds move the current point too.
  EXPECT_EQ(texts[1]->position(), (WT_Logical_Point{5, 20}));
  EXPECT_EQ(texts[1]->string(), u"二");
  EXPECT_FALSE(texts[1]->has_text_bounds());
  // Without bounds of its own a text's box is the single point of its position.
  EXPECT_EQ(texts[1]->bounds(&file), (WT_Logical_Box{{5, 20}, {5, 20}}));
  // The form in parentheses states absolute coordinates, so (9, 8) arrives as written and the
  // current point plays no part.
  EXPECT_EQ(texts[2]->text_bounds()[2], (WT_Logical_Point{9, 8}));
}

TEST(W2dActions, StreamActionsReadTheUserDataAndTheirFailuresStopReading) {
  // One byte per read, from a stream of the test's own.
  struct Source {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    bool opened = false;
    bool closed = false;
  };
  Source source{W2dStreamWriter().header().colorIndex(2).endOfDwf().data()};
  WT_File file;
  file.set_file_mode(WT_File::File_Read);
  file.set_stream_user_data(&source);
  file.set_stream_open_action([](WT_File& f) {
    static_cast<Source*>(f.stream_user_data())->opened = true;
    return WT_Result::Success;
  });
  file.set_stream_close_action([](WT_File& f) {
    static_cast<Source*>(f.stream_user_data())->closed = true;
    return WT_Result::Success;
  });
  // Handing out a single byte makes the file put its objects together from many short reads. The
  // end of the data is reported as a count of 0 with Success, not as an error.
  file.set_stream_read_action([](WT_File& f, std::int32_t wanted, std::int32_t& got, void* buffer) {
    Source& s = *static_cast<Source*>(f.stream_user_data());
    got = s.position < s.bytes.size() && wanted > 0 ? 1 : 0;
    if (got)
      *static_cast<std::uint8_t*>(buffer) = s.bytes[s.position++];
    return WT_Result::Success;
  });
  ASSERT_EQ(file.open(), WT_Result::Success);
  EXPECT_TRUE(source.opened);
  EXPECT_EQ(file.process_next_object(), WT_Result::Success);
  // No colour action was set, so the default one ran and stored the colour in the rendition.
  EXPECT_EQ(file.rendition().color().index(), 2);
  EXPECT_EQ(file.process_next_object(), WT_Result::End_Of_DWF);
  EXPECT_EQ(file.close(), WT_Result::Success);
  EXPECT_TRUE(source.closed);

  // The default actions over a DWFInputStream.
  DWFBufferInputStream stream(source.bytes.data(), source.bytes.size());
  WT_File plain;
  plain.set_stream_user_data(&stream);
  // The starting values differ from the expected ones, so an action that left its output untouched
  // would be noticed.
  std::int64_t position = -1;
  bool atEnd = true;
  std::int32_t moved = 0;
  EXPECT_EQ(plain.stream_seek_action()(plain, 5, moved), WT_Result::Success);
  EXPECT_EQ(moved, 5);
  EXPECT_EQ(plain.stream_tell_action()(plain, position), WT_Result::Success);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(plain.stream_end_action()(plain, atEnd), WT_Result::Success);
  EXPECT_FALSE(atEnd);
  EXPECT_EQ(plain.stream_end_seek_action()(plain), WT_Result::Success);
  EXPECT_EQ(plain.stream_end_action()(plain, atEnd), WT_Result::Success);
  EXPECT_TRUE(atEnd);
  // At the end of the stream a step forward fails instead of moving by less than was asked.
  EXPECT_EQ(plain.stream_seek_action()(plain, 1, moved), WT_Result::Stream_Error);

  // Out of order, without a stream, or with a failing read.
  WT_File unused;
  // The order of the calls matters: an object cannot be processed before open(), open() needs the
  // file mode first, and once the mode is set it needs a stream. The first two mistakes give
  // Usage_Error, the third Stream_Error.
  EXPECT_EQ(unused.process_next_object(), WT_Result::Usage_Error);
  EXPECT_EQ(unused.open(), WT_Result::Usage_Error);
  unused.set_file_mode(WT_File::File_Read);
  EXPECT_EQ(unused.open(), WT_Result::Stream_Error);
  WT_File failing;
  failing.set_file_mode(WT_File::File_Read);
  failing.set_stream_user_data(&stream);
  failing.set_stream_read_action(
      [](WT_File&, std::int32_t, std::int32_t&, void*) { return WT_Result::Stream_Error; });
  // open() succeeds although each read fails, so the failure first shows with the first object.
  // Asking again gives the same error.
  ASSERT_EQ(failing.open(), WT_Result::Success);
  EXPECT_EQ(failing.process_next_object(), WT_Result::Stream_Error);
  EXPECT_EQ(failing.process_next_object(), WT_Result::Stream_Error);
  // A read that claims one byte more than was wanted is taken as a failure, even though it returns
  // Success: a count beyond the request cannot be true of the buffer.
  failing.set_stream_read_action([](WT_File&, std::int32_t wanted, std::int32_t& got, void*) {
    got = wanted + 1;
    return WT_Result::Success;
  });
  ASSERT_EQ(failing.open(), WT_Result::Success);
  EXPECT_EQ(failing.process_next_object(), WT_Result::Stream_Error);
}

TEST(W2dActions, ActionResultsAndExceptionsReachTheCaller) {
  // Three objects, one for each way an action can end here: with a result other than Success, with
  // no action set, and with an exception.
  const std::vector<std::uint8_t> bytes =
      W2dStreamWriter().header().colorIndex(1).lineWeight(3).colorIndex(2).endOfDwf().data();
  DWFBufferInputStream stream(bytes.data(), bytes.size());
  WT_File file;
  file.set_file_mode(WT_File::File_Read);
  file.set_stream_user_data(&stream);
  file.set_color_action([](WT_Color& color, WT_File& f) {
    if (color.index() == 2)
      throw std::runtime_error("engine error");
    // The default action still runs for index 1, so the rendition changes even though the action
    // then returns an error.
    WT_Color::default_action(color, f);
    return WT_Result::Corrupt_Input;
  });
  file.set_line_weight_action(nullptr);
  ASSERT_EQ(file.open(), WT_Result::Success);
  // The action's own result, and the reading goes on.
  EXPECT_EQ(file.process_next_object(), WT_Result::Corrupt_Input);
  EXPECT_EQ(file.rendition().color().index(), 1);
  // No action: nothing done.
  EXPECT_EQ(file.process_next_object(), WT_Result::Success);
  // The weight of 3 was read but not stored, because storing it is the work of the default action
  // that was taken away.
  EXPECT_EQ(file.rendition().line_weight().weight_value(), 0);
  // The exception passes through the file to the caller. The colour has been consumed by then, so
  // the next call goes on behind it and finds the end of the stream.
  EXPECT_THROW(file.process_next_object(), std::runtime_error);
  EXPECT_EQ(file.process_next_object(), WT_Result::End_Of_DWF);
}

} // namespace
