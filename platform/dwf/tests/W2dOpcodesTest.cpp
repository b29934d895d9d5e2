// W2D opcodes: the header, single-byte, extended ASCII and extended binary forms, relative points,
// compressed runs, and input that is cut, damaged or unknown. Expected values are worked out by
// hand from the format's rules.

#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dFile.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "platform/dwf/tests/DwfTestData.h"
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <gtest/gtest.h>

namespace {

using dwftest::readStream;
using dwftest::Recorder;
using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::W2dStreamWriter;

// Copies the points out so that one comparison covers both their number and their values. They are
// absolute coordinates, with binary offsets already added up.
std::vector<WT_Logical_Point> pointsOf(const WT_Point_Set& set) {
  return std::vector<WT_Logical_Point>(set.points(), set.points() + set.count());
}

// Reads the stream with a recorder; the last result.
WT_Result readRecorded(const std::vector<std::uint8_t>& bytes, Recorder& recorder) {
  WT_File file;
  return recorder.read(file, bytes);
}

// For inputs where just the way the stream ends matters; the objects read on the way are not
// looked at.
WT_Result lastResult(const std::vector<std::uint8_t>& bytes) {
  WT_File file;
  return readStream(file, bytes).back();
}

TEST(W2dOpcodes, HeaderGivesTheVersionAndEndOfDwfEndsTheStream) {
  WT_File file;
  // The line break between header and end mark adds no result of its own: the list holds one
  // Success and then the end.
  std::vector<WT_Result> results =
      readStream(file, W2dStreamWriter().header().ascii("\r\n").endOfDwf().data());
  EXPECT_EQ(results, (std::vector<WT_Result>{WT_Result::Success, WT_Result::End_Of_DWF}));
  EXPECT_EQ(file.heuristics().dwf_version(), 600);

  // Every call after the end answers the end.
  const std::vector<std::uint8_t> old = W2dStreamWriter().ascii("(DWF V00.55)").endOfDwf().data();
  // Driven by hand instead of through readStream, because the test needs a further call after
  // End_Of_DWF. The stream is set before open().
  DWFBufferInputStream stream(old.data(), old.size());
  file.set_stream_user_data(&stream);
  ASSERT_EQ(file.open(), WT_Result::Success);
  EXPECT_EQ(file.process_next_object(), WT_Result::End_Of_DWF);
  EXPECT_EQ(file.process_next_object(), WT_Result::End_Of_DWF);
  // The version is the major number times 100 plus the minor one: V06.00 gives 600, V00.55 gives
  // 55. The name DWF is accepted in the header as well as W2D.
  EXPECT_EQ(file.heuristics().dwf_version(), 55);
  file.close();

  struct Row {
    const char* stream;
    WT_Result result;
  };
  // Text that is right as far as it goes but stops early is End_Of_Input, and so is a header with
  // no end mark after it. A header with a missing V, a missing parenthesis, an unknown name or a
  // letter among the digits is Corrupt_Input.
  for (const Row& row :
       {Row{"", WT_Result::End_Of_Input}, Row{"(W2D V06.00)", WT_Result::End_Of_Input},
        Row{"(W2D V06.00)(EndOf", WT_Result::End_Of_Input},
        Row{"(W2D 6.00)(EndOfDWF)", WT_Result::Corrupt_Input},
        Row{"W2D V06.00(EndOfDWF)", WT_Result::Corrupt_Input},
        Row{"(XYZ V06.00)(EndOfDWF)", WT_Result::Corrupt_Input},
        Row{"(W2D V0A.00)(EndOfDWF)", WT_Result::Corrupt_Input}}) {
    SCOPED_TRACE(row.stream);
    EXPECT_EQ(lastResult(bytesOf(row.stream)), row.result);
  }
}

TEST(W2dOpcodes, BinaryPointsFollowThePointBeforeAndWrapAt32Bits) {
  W2dStreamWriter stream;
  // The binary origin passes from one kind of object to the next. In x, 2147483000 + 1000 =
  // 2147484000 wraps by 2^32 to -2147483296; then -1, +1, +5 (circle), +10 (ellipse) and -20 (arc)
  // lead to -2147483301. The ASCII P in between must not disturb this sum.
  stream.header()
      .polyline32({{2147483000, 5}, {1000, -10}})
      .polyline16({{-1, 1}})
      .ascii("P 2 10,10 20,20")
      .polyline16({{1, 1}})
      .circle16({5, 5}, 7)
      .ellipse32({10, 0}, 100, 50, 0, 16384, 8192)
      .arc32({-20, 0}, 30, 100, 200)
      .ascii("R 1,2 3 E 10,20 30,40 50,60 70")
      .endOfDwf();
  Recorder seen;
  ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
  const auto lines = seen.all<WT_Polyline>();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(pointsOf(*lines[0]),
            (std::vector<WT_Logical_Point>{{2147483000, 5}, {-2147483296, -5}}));
  EXPECT_EQ(pointsOf(*lines[1]), (std::vector<WT_Logical_Point>{{-2147483297, -4}}));
  // ASCII points are absolute and leave the binary origin alone.
  EXPECT_EQ(pointsOf(*lines[2]), (std::vector<WT_Logical_Point>{{10, 10}, {20, 20}}));
  EXPECT_EQ(pointsOf(*lines[3]), (std::vector<WT_Logical_Point>{{-2147483296, -3}}));

  // Circle, ellipse and arc, binary or ASCII, arrive as the same type. A circle has equal radii
  // and 0 for its angles; the arc also has equal radii, with its start and end kept.
  const auto ellipses = seen.all<WT_Outline_Ellipse>();
  // Must be asserted: the loop below indexes expected, which has five entries, by the number of
  // ellipses read.
  ASSERT_EQ(ellipses.size(), 5u);
  struct Expected {
    WT_Logical_Point centre;
    std::int32_t major, minor;
    std::uint16_t start, end, tilt;
  };
  const Expected expected[] = {{{-2147483291, 2}, 7, 7, 0, 0, 0},
                               {{-2147483281, 2}, 100, 50, 0, 16384, 8192},
                               {{-2147483301, 2}, 30, 30, 100, 200, 0},
                               {{1, 2}, 3, 3, 0, 0, 0},
                               {{10, 20}, 30, 40, 50, 60, 70}};
  for (std::size_t i = 0; i < ellipses.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ellipses[i]->position(), expected[i].centre);
    EXPECT_EQ(ellipses[i]->major_radius(), expected[i].major);
    EXPECT_EQ(ellipses[i]->minor_radius(), expected[i].minor);
    EXPECT_EQ(ellipses[i]->start_angle(), expected[i].start);
    EXPECT_EQ(ellipses[i]->end_angle(), expected[i].end);
    EXPECT_EQ(ellipses[i]->tilt(), expected[i].tilt);
  }
  // A circle's box; an ellipse tilted by 45 degrees spans sqrt((100² + 50²) / 2) = 79.06 each
  // way, rounded outwards.
  EXPECT_EQ(ellipses[3]->bounds(nullptr), (WT_Logical_Box{{-2, -1}, {4, 5}}));
  // A tilt of 8192 is 45 degrees, so 65536 makes a full turn. This ellipse is drawn from 0 to
  // 16384, a quarter turn, yet its box is that of the whole ellipse: 80 units to each side of the
  // centre (-2147483281, 2).
  EXPECT_EQ(ellipses[1]->bounds(nullptr),
            (WT_Logical_Box{{-2147483281 - 80, 2 - 80}, {-2147483281 + 80, 2 + 80}}));
}

TEST(W2dOpcodes, PointCountsOverAByteTakeSixteenBitsMore) {
  // 255 is the largest count that fits the single byte, 256 the first that needs the longer form,
  // and 65791 = 256 + 65535 the largest that form can hold.
  for (int count : {255, 256, 300, 65791}) {
    SCOPED_TRACE(count);
    W2dStreamWriter stream;
    stream.header().polymarker16(std::vector<lumdex::dwf::test::Offset>(count, {1, -1})).endOfDwf();
    Recorder seen;
    ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
    ASSERT_EQ(seen.all<WT_Polymarker>().size(), 1u);
    const WT_Polymarker& markers = *seen.all<WT_Polymarker>()[0];
    ASSERT_EQ(markers.count(), count);
    // With steps of (1, -1) from (0, 0), point number n lies at (n, -n). A wrong count, or a point
    // lost or read twice, would shift the last one.
    EXPECT_EQ(markers.points()[count - 1], (WT_Logical_Point{count, -count}));
    EXPECT_EQ(markers.bounds(nullptr), (WT_Logical_Box{{1, -count}, {count, -1}}));
  }
  // The byte form is written as 0 and 16 bits of count - 256.
  W2dStreamWriter form;
  // 300 - 256 = 44, written low byte first after the 0 that marks the longer form.
  form.count(300);
  EXPECT_EQ(form.data(), (std::vector<std::uint8_t>{0, 44, 0}));

  // Contours whose counts add up past 4 Mi points are refused before a point is read.
  W2dStreamWriter contours;
  // 70 contours of 65791 points make 4605370, over the limit of 4194304; the sum passes it at the
  // 64th contour. No points follow the counts, so a reader that went on to them would answer
  // End_Of_Input instead of Corrupt_Input.
  contours.header().uint8(0x0B).count(70);
  for (int i = 0; i < 70; ++i)
    contours.count(65791);
  WT_File file;
  EXPECT_EQ(readStream(file, contours.data()),
            (std::vector<WT_Result>{WT_Result::Success, WT_Result::Corrupt_Input}));
}

TEST(W2dOpcodes, ExtendedBinaryObjectsAreReadPastByTheirSize) {
  W2dStreamWriter stream;
  // Columns, rows, the corners (100, 200) and (100 + 50, 200 + 60), identifier, data size, data.
  W2dStreamWriter image;
  image.uint16(4).uint16(2).int32(100).int32(200).int32(50).int32(60).int32(7).int32(6).bytes(
      {9, 9, 9, 9, 9, 9});
  // The data of opcode 0x0123 holds a closing brace and an opening parenthesis, so the object can
  // be passed only by its size, not by a search for its end. It reaches no action, and the colour
  // after it shows that reading resumed at the right byte.
  stream.header()
      .extendedBinary(0x0123, {1, 2, 3, '}', '(', 6, 7, 8, 9, 10})
      .colorIndex(1)
      .extendedBinary(0x000C, image.data())
      .polyline16({{1, 1}})
      .endOfDwf();
  Recorder seen;
  ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
  EXPECT_EQ(seen.ids(),
            (std::vector<WT_Object::WT_ID>{WT_Object::Color_ID, WT_Object::PNG_Group4_Image_ID,
                                           WT_Object::Polyline_ID}));
  EXPECT_EQ(seen.all<WT_Color>()[0]->rgba(), (WT_RGBA32{255, 0, 0, 255}));
  // The image's corners moved the origin.
  EXPECT_EQ(pointsOf(*seen.all<WT_Polyline>()[0]), (std::vector<WT_Logical_Point>{{151, 261}}));

  struct Row {
    const char* what;
    W2dStreamWriter stream;
    WT_Result result;
  };
  // An object's size counts the two opcode bytes, the data and the closing brace. Two bytes of
  // data therefore need 5: with 4, the brace is looked for on the second data byte. A size of 2
  // cannot hold opcode and brace. The colour map announces 2 entries, which take 8 bytes, but has
  // 4.
  Row rows[] = {
      {"size beyond the end",
       W2dStreamWriter().header().uint8('{').int32(1000000).uint16(0x0123).ascii("abc"),
       WT_Result::End_Of_Input},
      {"size beyond 2^31", W2dStreamWriter().header().uint8('{').uint32(0xFFFFFFF0u).uint16(0x0123),
       WT_Result::Corrupt_Input},
      {"size without room for the opcode", W2dStreamWriter().header().extendedBinary(0x0123, {}, 2),
       WT_Result::Corrupt_Input},
      {"no closing brace", W2dStreamWriter().header().extendedBinary(0x0123, {1, 2}, 4),
       WT_Result::Corrupt_Input},
      {"colour map count and size differ",
       W2dStreamWriter().header().extendedBinary(0x0001, {2, 1, 2, 3, 4}),
       WT_Result::Corrupt_Input},
      {"image too small for its corners",
       W2dStreamWriter().header().extendedBinary(0x0008, {1, 2, 3}), WT_Result::Corrupt_Input},
  };
  // Comparing the whole list, not just its last result, shows that one Success comes before the
  // failure and that nothing is read after it.
  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    WT_File file;
    // At once: the first object read fails.
    EXPECT_EQ(readStream(file, row.stream.data()),
              (std::vector<WT_Result>{WT_Result::Success, row.result}));
  }
}

TEST(W2dOpcodes, NestingTooDeepIsRefusedAtOnce) {
  for (const char* opcode : {"(Future ", "(Font ", "(Viewport 'v' ", "(LineStyle "}) {
    SCOPED_TRACE(opcode);
    W2dStreamWriter stream;
    // The parentheses balance, counting the one that opens the opcode, so depth is the sole reason
    // to refuse the object.
    stream.header().ascii(opcode).ascii(std::string(10000, '(')).ascii(std::string(10001, ')'));
    WT_File file;
    EXPECT_EQ(readStream(file, stream.data()),
              (std::vector<WT_Result>{WT_Result::Success, WT_Result::Corrupt_Input}));
  }
  // Nesting the format uses is read past.
  W2dStreamWriter shallow;
  // The same shape with 31 levels in total. The unknown object reaches no action, and the colour
  // after it is read as usual.
  shallow.header()
      .ascii("(Future ")
      .ascii(std::string(30, '('))
      .ascii(std::string(31, ')'))
      .colorIndex(4)
      .endOfDwf();
  Recorder seen;
  EXPECT_EQ(readRecorded(shallow.data(), seen), WT_Result::End_Of_DWF);
  EXPECT_EQ(seen.ids(), (std::vector<WT_Object::WT_ID>{WT_Object::Color_ID}));
}

TEST(W2dOpcodes, CompressedRunsAreInflatedInPlace) {
  W2dStreamWriter inner;
  inner.polyline16({{3, 4}}).colorIndex(2).ascii("(Title 'packed')");
  W2dStreamWriter stream;
  // The run's polyline ends at (3, 4), and the one after the run starts from there, giving (4, 5)
  // below: the origin carries over from the inflated bytes to the plain ones.
  stream.header().compressed(inner).visibility(false).polyline16({{1, 1}}).endOfDwf();
  Recorder seen;
  ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
  EXPECT_EQ(seen.ids(), (std::vector<WT_Object::WT_ID>{
                            WT_Object::Polyline_ID, WT_Object::Color_ID, WT_Object::Title_ID,
                            WT_Object::Visibility_ID, WT_Object::Polyline_ID}));
  EXPECT_EQ(pointsOf(*seen.all<WT_Polyline>()[1]), (std::vector<WT_Logical_Point>{{4, 5}}));
  EXPECT_EQ(seen.all<WT_Title>()[0]->string(), u"packed");

  // A reference into stream, which therefore has to outlive the rows built from it.
  const std::vector<std::uint8_t>& whole = stream.data();
  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
    WT_Result result;
  };
  // A second run inside a run is refused as corrupt. Opcode 0x0010 is a known form the reader does
  // not handle, and is told apart from damage by Unsupported_Input.
  const Row rows[] = {
      {"not zlib data",
       W2dStreamWriter()
           .header()
           .uint8('{')
           .int32(20)
           .uint16(0x0011)
           .ascii("not zlib data at all}")
           .data(),
       WT_Result::Corrupt_Input},
      {"cut inside the run", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 20),
       WT_Result::End_Of_Input},
      {"no brace after the run",
       [] {
         // Nothing is written after the run, so the last byte is its closing brace; replacing that
         // leaves the compressed data itself intact.
         W2dStreamWriter s;
         s.header().compressed(W2dStreamWriter().colorIndex(1));
         std::vector<std::uint8_t> bytes = s.data();
         bytes.back() = 'V';
         return bytes;
       }(),
       WT_Result::Corrupt_Input},
      {"a run inside a run",
       W2dStreamWriter()
           .header()
           .compressed(W2dStreamWriter().compressed(W2dStreamWriter()))
           .data(),
       WT_Result::Corrupt_Input},
      {"LZ compression", W2dStreamWriter().header().extendedBinary(0x0010, {1, 2, 3}).data(),
       WT_Result::Unsupported_Input},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(lastResult(row.bytes), row.result);
  }
}

TEST(W2dOpcodes, AsciiOperandsAndUnknownObjects) {
  W2dStreamWriter stream;
  // Parentheses inside single quotes, double quotes or a counted {} string must not count as
  // nesting. The 4 is the string's length in bytes: it covers "))((" here and two UTF-16 units in
  // the Author. The Title checks backslash escapes and an extra operand that is passed over, the
  // Subject a string without quotes, and the Keywords a missing operand, which reads as an empty
  // string.
  stream.header()
      .ascii("(Future 'a)b' (x (y)) \"q(\" {")
      .int32(4)
      .ascii("))((})")
      .ascii("(Title 'It\\'s \\\\ here' (extra))")
      .ascii("(Author {")
      .int32(4)
      .uint16(u'中')
      .uint16(u'文')
      .ascii("})")
      .ascii("(Subject plain)\t\r\n(Keywords)")
      .ascii("(Created 1459663000 '03.04.2016 07:56:40' '{G}')")
      .ascii("(LineWeight +12)")
      .endOfDwf();
  Recorder seen;
  ASSERT_EQ(readRecorded(stream.data(), seen), WT_Result::End_Of_DWF);
  EXPECT_EQ(seen.all<WT_Title>()[0]->string(), u"It's \\ here");
  EXPECT_EQ(seen.all<WT_Author>()[0]->string(), u"中文");
  EXPECT_EQ(seen.all<WT_Subject>()[0]->string(), u"plain");
  EXPECT_EQ(seen.all<WT_Keywords>()[0]->string(), u"");
  // Number and text are separate fields: the seconds stand for 05:56:40 UTC, while the text says
  // 07:56:40 and is kept as written.
  const WT_Creation_Time& created = *seen.all<WT_Creation_Time>()[0];
  EXPECT_EQ(created.seconds(), 1459663000);
  EXPECT_EQ(created.string(), u"03.04.2016 07:56:40");
  EXPECT_EQ(created.guid(), u"{G}");
  EXPECT_EQ(seen.all<WT_Line_Weight>()[0]->weight_value(), 12);

  struct Row {
    const char* stream;
    WT_Result result;
  };
  // An unknown name in parentheses can be passed over, but these cannot: a number that is
  // malformed or too large for 32 bits, a pattern name not known, a matrix with three rows of four
  // numbers, a view short of a coordinate, two contours with one count, and zero points. A lone
  // unknown byte is unsupported rather than corrupt, as nothing tells where such an object would
  // end.
  for (const Row& row :
       {Row{"(LineWeight x12)", WT_Result::Corrupt_Input},
        Row{"(Layer 99999999999 'a')", WT_Result::Corrupt_Input},
        Row{"(LinePattern No_Such_Pattern)", WT_Result::Corrupt_Input},
        Row{"(Units '' ((1 0 0 0)(0 1 0 0)(0 0 1 0)))", WT_Result::Corrupt_Input},
        Row{"(View 1,2 3)", WT_Result::Corrupt_Input},
        Row{"(Contour 2 3)", WT_Result::Corrupt_Input},
        Row{"(Title 'open", WT_Result::End_Of_Input}, Row{"P 0", WT_Result::Corrupt_Input},
        Row{"\x01", WT_Result::Unsupported_Input}, Row{"\xFF", WT_Result::Unsupported_Input}}) {
    SCOPED_TRACE(row.stream);
    EXPECT_EQ(lastResult(W2dStreamWriter().header().ascii(row.stream).data()), row.result);
  }
  // A font with fields past those the format defines cannot be read past.
  EXPECT_EQ(lastResult(W2dStreamWriter().header().bytes({0x06, 0x00, 0x08}).data()),
            WT_Result::Unsupported_Input);
}

TEST(W2dOpcodes, EveryPrefixOfTheCorpusStreamEndsWithoutSuccess) {
  const std::vector<std::uint8_t>& whole = dwftest::underlayW2d();
  // Prefixes grow by 64 bytes from the empty one, and the full stream is never among them; the
  // longest lacks between 1 and 64 bytes.
  for (std::size_t size = 0; size < whole.size(); size += 64) {
    SCOPED_TRACE(size);
    WT_File file;
    const std::vector<WT_Result> results = readStream(
        file, std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(size)));
    // Objects before the cut may well succeed, so just the last result is judged. End_Of_DWF is
    // ruled out too, since it would pass a cut drawing off as complete.
    EXPECT_NE(results.back(), WT_Result::Success);
    EXPECT_NE(results.back(), WT_Result::End_Of_DWF);
  }
}

} // namespace
