// W3D streams: every opcode reaches its handler with the operands written, plain and
// compressed, whatever the pieces the stream comes in; registration; shells; damaged and cut
// streams.

#include "platform/dwf/W3dToolkit.h"
#include "platform/dwf/tests/W3dStreamWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using lumdex::dwf::test::W3dFaceAttributes;
using lumdex::dwf::test::W3dPoint;
using lumdex::dwf::test::W3dStreamWriter;

// One handler call as the tests compare it: the opcode and its operands flattened to text, so that
// a single vector of these can hold calls from unrelated handler classes.
struct Seen {
  int opcode;
  std::string operands;
  // Compares both members, so comparing two vectors of Seen checks the number of calls and their
  // order as well as the operands.
  friend bool operator==(const Seen&, const Seen&) = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The number is
// printed beside the character because some opcodes are not printable, such as 14, and one is a
// space.
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << seen.opcode << " '" << char(seen.opcode) << "' {" << seen.operands << "}";
}

// %g drops trailing zeros and keeps six significant digits: 4 gives "4" and 0.125f gives "0.125".
// Operands in the tests need values that survive this, or two different floats could read the
// same.
std::string text(float value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", double(value));
  return buffer;
}

// Joins the values with single spaces, through float so that integers and reals print alike.
// Integers above 2^24 could lose digits here. An empty container gives an empty string.
template <class Values>
std::string list(const Values& values) {
  // An empty `out` marks the first value, which works because text() never returns an empty
  // string.
  std::string out;
  for (const auto& value : values)
    out += (out.empty() ? "" : " ") + text(float(value));
  return out;
}

// Being no template, this overload wins for a vector of points and puts each in brackets: "(0 0 0)
// (1 0 0)". A single point goes to the template above and gets none.
std::string list(const std::vector<TK_Point>& points) {
  std::string out;
  for (const TK_Point& point : points)
    out += (out.empty() ? "(" : " (") + list(point) + ")";
  return out;
}

// The describe overloads turn a handler's parsed operands into the text that everyOpcode()
// expects. Recording picks one by its base class, so a new handler class needs an overload here or
// a base that has one. Changing a format means changing the expected strings too.
std::string describe(const TK_File_Info& h) {
  return std::to_string(h.GetFlags());
}
std::string describe(const TK_Open_Segment& h) {
  return h.GetSegment();
}
// There are no operands to show, so the recorded opcode alone proves the call.
std::string describe(const TK_Close_Segment&) {
  return "";
}
std::string describe(const TK_Reopen_Segment& h) {
  return std::to_string(h.GetIndex());
}
std::string describe(const TK_Referenced_Segment& h) {
  return h.GetSegment();
}
std::string describe(const TK_Instance& h) {
  return std::to_string(h.GetFromIndex()) + " " + std::to_string(h.GetToIndex()) + " " +
         list(h.GetMatrix());
}
std::string describe(const TK_Clip_Rectangle& h) {
  return std::to_string(h.GetOptions()) + " " + list(h.GetRectangle());
}
std::string describe(const TK_Clip_Region& h) {
  return std::to_string(h.GetOptions()) + " " + list(h.GetPoints());
}
// The slashes keep the parts apart, so an empty name still shows as a trailing slash: "8 6/0/".
std::string describe(const TK_Camera& h) {
  return list(h.GetPosition()) + "/" + list(h.GetTarget()) + "/" + list(h.GetUpVector()) + "/" +
         list(h.GetField()) + "/" + std::to_string(h.GetProjection()) + "/" + h.GetName();
}
std::string describe(const TK_Visibility& h) {
  return std::to_string(h.GetMask()) + " " + std::to_string(h.GetValue());
}
// Also serves TK_Color_RGB, which has no overload of its own; the recorded opcode tells the two
// apart.
std::string describe(const TK_Color& h) {
  return std::to_string(h.GetChannels()) + " " + list(h.GetRGB());
}
std::string describe(const TK_Matrix& h) {
  return list(h.GetMatrix());
}
std::string describe(const TK_Enumerated& h) {
  return std::to_string(h.GetIndex());
}
std::string describe(const TK_Size& h) {
  return text(h.GetSize()) + " " + std::to_string(h.GetUnits());
}
// The mask and value print in decimal, although the tests write them in hexadecimal.
std::string describe(const TK_Text_Font& h) {
  return std::to_string(h.GetMask()) + " " + std::to_string(h.GetValue()) + " " + h.GetNames() +
         " " +
         list(std::vector<float>{h.GetSize(), h.GetRotation(), h.GetWidthScale(),
                                 h.GetExtraSpace()});
}
std::string describe(const TK_User_Options& h) {
  return h.GetOptions();
}
std::string describe(const TK_Circle& h) {
  return list(std::vector<TK_Point>{h.GetStart(), h.GetMiddle(), h.GetEnd()});
}
// The limits are printed for both opcodes, so for a plain ellipse, whose stream holds none, the
// text shows what the handler reports by itself.
std::string describe(const TK_Ellipse& h) {
  return list(std::vector<TK_Point>{h.GetCenter(), h.GetMajor(), h.GetMinor()}) + " " +
         list(h.GetLimits());
}
// The count is printed beside the points so that a count that disagrees with them shows up.
std::string describe(const TK_Polypoint& h) {
  return std::to_string(h.GetCount()) + " " + list(h.GetPoints());
}
std::string describe(const TK_Line& h) {
  return list(std::vector<TK_Point>{h.GetStart(), h.GetEnd()});
}
std::string describe(const TK_Mesh& h) {
  return std::to_string(h.GetRows()) + "x" + std::to_string(h.GetColumns()) + " " +
         list(h.GetPoints());
}
// Points, then the face list in square brackets, the face count, and "flags:colour" for each face
// with attributes.
std::string describe(const TK_Shell& h) {
  std::string out =
      list(h.GetPoints()) + " [" + list(h.GetFaceList()) + "] " + std::to_string(h.GetFaceCount());
  // Flags and colours are read by the same index, so the handler must keep both arrays in step. A
  // shell without face attributes has no flags, and the text ends at the face count.
  for (std::size_t face = 0; face < h.GetFaceFlags().size(); ++face)
    out += " " + std::to_string(h.GetFaceFlags()[face]) + ":" + list(h.GetFaceColors()[face]);
  return out;
}
// The letters w and k mark where weights and knots begin, so a curve without weights shows a bare
// "w" and cannot be mistaken for one with them.
std::string describe(const TK_NURBS_Curve& h) {
  return std::to_string(h.GetOptions()) + " " + std::to_string(h.GetDegree()) + " " +
         list(h.GetPoints()) + " w" + list(h.GetWeights()) + " k" + list(h.GetKnots());
}
std::string describe(const TK_NURBS_Surface& h) {
  return std::to_string(h.GetOptions()) + " " + list(h.GetDegrees()) + " " + list(h.GetCounts()) +
         " " + list(h.GetPoints()) + " w" + list(h.GetWeights()) + " u" + list(h.GetUKnots()) +
         " v" + list(h.GetVKnots());
}
// The string goes last and is joined by length, so zero bytes inside 16-bit text stay in the
// result.
std::string describe(const TK_Text& h) {
  return list(h.GetPosition()) + " " + std::to_string(h.GetEncoding()) + " " + h.GetString();
}

// Records the opcode and its operands when executed, then runs its base's execute.
template <class Base>
class Recording : public Base {
public:
  // Passes the remaining arguments to the base by value. Classes that serve several opcodes take
  // the opcode here; the others take nothing.
  template <class... Arguments>
  explicit Recording(std::vector<Seen>* seen, Arguments... arguments)
      : Base(arguments...), m_seen(seen) {}
  // Runs when the toolkit executes the opcode; a test that finds `seen` empty thereby knows that
  // no recording handler was executed.
  TK_Status Execute(BStreamFileToolkit& toolkit) override {
    // The cast makes overload resolution see the base class rather than this wrapper. Opcode()
    // needs `this->` because the base depends on the template parameter.
    m_seen->push_back({this->Opcode(), describe(static_cast<const Base&>(*this))});
    // The base must still run, since its effect on the toolkit is tested too: without it
    // File_Info's flags would not reach GetReadFlags(). Its status goes back unchanged.
    return Base::Execute(toolkit);
  }

private:
  // Not owned. The tests declare the vector after the toolkit, so it is destroyed first; that
  // works because only Execute uses the pointer.
  std::vector<Seen>* m_seen;
};

// One recording handler for every opcode, in the importer's order of registration.
void registerAll(BStreamFileToolkit& toolkit, std::vector<Seen>& seen) {
  // Hands the new handler over to the toolkit, which deletes it; nothing here may keep or free it.
  const auto set = [&](int opcode, BBaseOpcodeHandler* handler) {
    toolkit.SetOpcodeHandler(opcode, handler);
  };
  set(TKE_File_Info, new Recording<TK_File_Info>(&seen));
  set(TKE_Open_Segment, new Recording<TK_Open_Segment>(&seen));
  set(TKE_Close_Segment, new Recording<TK_Close_Segment>(&seen));
  set(TKE_Reopen_Segment, new Recording<TK_Reopen_Segment>(&seen));
  // One class serves both opcodes, so the constructor is told which. Each opcode still gets an
  // object of its own, because the toolkit owns and deletes handlers one by one.
  for (unsigned char opcode : {TKE_Include_Segment, TKE_Style_Segment})
    set(opcode, new Recording<TK_Referenced_Segment>(&seen, opcode));
  set(TKE_Repeat_Object, new Recording<TK_Instance>(&seen));
  set(TKE_Clip_Rectangle, new Recording<TK_Clip_Rectangle>(&seen));
  set(TKE_Clip_Region, new Recording<TK_Clip_Region>(&seen));
  for (unsigned char opcode : {TKE_Camera, TKE_View})
    set(opcode, new Recording<TK_Camera>(&seen, opcode));
  set(TKE_Visibility, new Recording<TK_Visibility>(&seen));
  set(TKE_Color, new Recording<TK_Color>(&seen));
  set(TKE_Color_RGB, new Recording<TK_Color_RGB>(&seen));
  set(TKE_Modelling_Matrix, new Recording<TK_Matrix>(&seen));
  for (unsigned char opcode : {TKE_Face_Pattern, TKE_Window_Pattern, TKE_Marker_Symbol,
                               TKE_Text_Alignment, TKE_Window_Frame, TKE_Handedness})
    set(opcode, new Recording<TK_Enumerated>(&seen, opcode));
  for (unsigned char opcode : {TKE_Edge_Weight, TKE_Line_Weight, TKE_Marker_Size})
    set(opcode, new Recording<TK_Size>(&seen, opcode));
  set(TKE_Text_Font, new Recording<TK_Text_Font>(&seen));
  set(TKE_Text_Spacing, new Recording<TK_Size>(&seen, TKE_Text_Spacing));
  set(TKE_User_Options, new Recording<TK_User_Options>(&seen));
  for (unsigned char opcode :
       {TKE_Circle, TKE_Circular_Arc, TKE_Circular_Chord, TKE_Circular_Wedge})
    set(opcode, new Recording<TK_Circle>(&seen, opcode));
  for (unsigned char opcode : {TKE_Ellipse, TKE_Elliptical_Arc})
    set(opcode, new Recording<TK_Ellipse>(&seen, opcode));
  set(TKE_Line, new Recording<TK_Line>(&seen));
  for (unsigned char opcode : {TKE_Polygon, TKE_Polyline})
    set(opcode, new Recording<TK_Polypoint>(&seen, opcode));
  set(TKE_Shell, new Recording<TK_Shell>(&seen));
  set(TKE_Mesh, new Recording<TK_Mesh>(&seen));
  set(TKE_NURBS_Curve, new Recording<TK_NURBS_Curve>(&seen));
  set(TKE_NURBS_Surface, new Recording<TK_NURBS_Surface>(&seen));
  for (unsigned char opcode : {TKE_Text, TKE_Text_With_Encoding})
    set(opcode, new Recording<TK_Text>(&seen, opcode));
}

// A row of the table: `write` appends one opcode with its operands to a stream, and `expected` is
// what the recording handler should make of it.
struct Written {
  std::function<void(W3dStreamWriter&)> write;
  Seen expected;
};

// Every opcode of the table once, with the operands its handler should hand over.
std::vector<Written> everyOpcode() {
  // The differing diagonal and the last row 4 5 6 make transposed or shifted values visible. The
  // lambdas that use it capture it by copy, as they outlive this function.
  const std::array<float, 16> matrix{1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 4, 5, 6, 1};
  return {
      {[](W3dStreamWriter& w) { w.openSegment("root/part"); }, {'(', "root/part"}},
      {[](W3dStreamWriter& w) { w.reopenSegment(7); }, {'s', "7"}},
      {[](W3dStreamWriter& w) { w.referencedSegment('<', "_Include Library_a"); },
       {'<', "_Include Library_a"}},
      {[](W3dStreamWriter& w) { w.referencedSegment('{', "_Style Library_b"); },
       {'{', "_Style Library_b"}},
      {[=](W3dStreamWriter& w) { w.instance(3, 4, matrix); },
       {'&', "3 4 1 0 0 0 0 2 0 0 0 0 3 0 4 5 6 1"}},
      {[](W3dStreamWriter& w) {
         w.clipRectangle(1, {-1, 1, -2, 2});
       },
       {'o', "1 -1 1 -2 2"}},
      {[](W3dStreamWriter& w) {
         w.clipRegion(2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
       },
       {'O', "2 (0 0 0) (1 0 0) (1 1 0)"}},
      {[](W3dStreamWriter& w) {
         w.camera('>', {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 4, 3, 1, "Top");
       },
       {'>', "0 0 10/0 0 0/0 1 0/4 3/1/Top"}},
      {[](W3dStreamWriter& w) {
         w.camera('}', {1, 2, 3}, {4, 5, 6}, {0, 0, 1}, 8, 6, 0, "");
       },
       {'}', "1 2 3/4 5 6/0 0 1/8 6/0/"}},
      {[](W3dStreamWriter& w) { w.visibility(16, 0); }, {'V', "16 0"}},
      {[](W3dStreamWriter& w) {
         w.color('"', 1, {0.25f, 0.5f, 1});
       },
       {'"', "1 0.25 0.5 1"}},
      {[](W3dStreamWriter& w) {
         w.color('~', 4, {1, 0.5f, 0});
       },
       {'~', "4 1 0.5 0"}},
      {[=](W3dStreamWriter& w) { w.matrix(matrix); }, {'%', "1 0 0 0 0 2 0 0 0 0 3 0 4 5 6 1"}},
      {[](W3dStreamWriter& w) { w.enumerated('P', 1); }, {'P', "1"}},
      {[](W3dStreamWriter& w) { w.enumerated('p', 2); }, {'p', "2"}},
      {[](W3dStreamWriter& w) { w.enumerated('@', 3); }, {'@', "3"}},
      {[](W3dStreamWriter& w) { w.enumerated('*', 4); }, {'*', "4"}},
      {[](W3dStreamWriter& w) { w.enumerated('#', 5); }, {'#', "5"}},
      {[](W3dStreamWriter& w) { w.enumerated('h', 6); }, {'h', "6"}},
      {[](W3dStreamWriter& w) { w.size(14, 0.5f, 1); }, {14, "0.5 1"}},
      {[](W3dStreamWriter& w) { w.size('=', 2, 0); }, {'=', "2 0"}},
      {[](W3dStreamWriter& w) { w.size('+', 3, 2); }, {'+', "3 2"}},
      {[](W3dStreamWriter& w) {
         // The mask adds up to 1 + 2 + 16 + 64 + 256 + 2048 = 2387. Bit 0x800 brings no operand of
         // its own in the writer; it is set in the value as well, hence 2048.
         w.textFont(0x1 | 0x2 | 0x10 | 0x40 | 0x100 | 0x800, 0x800, "Arial", 2.5f, 90, 0.75f,
                    0.125f);
       },
       {'F', "2387 2048 Arial 2.5 90 0.75 0.125"}},
      {[](W3dStreamWriter& w) { w.size(' ', 0.25f, 0); }, {' ', "0.25 0"}},
      {[](W3dStreamWriter& w) { w.userOptions("name=value"); }, {'U', "name=value"}},
      {[](W3dStreamWriter& w) {
         // The four circle opcodes use radii 1 to 4, so operands that reach the wrong handler
         // cannot match by chance.
         w.circle('C', {1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
       },
       {'C', "(1 0 0) (0 1 0) (-1 0 0)"}},
      {[](W3dStreamWriter& w) {
         w.circle('c', {2, 0, 0}, {0, 2, 0}, {-2, 0, 0});
       },
       {'c', "(2 0 0) (0 2 0) (-2 0 0)"}},
      {[](W3dStreamWriter& w) {
         w.circle('\\', {3, 0, 0}, {0, 3, 0}, {-3, 0, 0});
       },
       {'\\', "(3 0 0) (0 3 0) (-3 0 0)"}},
      {[](W3dStreamWriter& w) {
         w.circle('w', {4, 0, 0}, {0, 4, 0}, {-4, 0, 0});
       },
       {'w', "(4 0 0) (0 4 0) (-4 0 0)"}},
      {[](W3dStreamWriter& w) {
         // No limits are passed or written; the expected 0 and 1 at the end are the full range the
         // handler reports.
         w.ellipse('E', {0, 0, 0}, {2, 0, 0}, {0, 1, 0});
       },
       {'E', "(0 0 0) (2 0 0) (0 1 0) 0 1"}},
      {[](W3dStreamWriter& w) {
         w.ellipse('e', {1, 1, 0}, {3, 0, 0}, {0, 2, 0}, 0.25f, 0.5f);
       },
       {'e', "(1 1 0) (3 0 0) (0 2 0) 0.25 0.5"}},
      {[](W3dStreamWriter& w) {
         w.line({0, 0, 0}, {1, 2, 3});
       },
       {'l', "(0 0 0) (1 2 3)"}},
      {[](W3dStreamWriter& w) {
         w.polypoint('G', {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
       },
       {'G', "3 (0 0 0) (1 0 0) (0 1 0)"}},
      {[](W3dStreamWriter& w) {
         w.polypoint('L', {{5, 5, 5}, {6, 6, 6}});
       },
       {'L', "2 (5 5 5) (6 6 6)"}},
      {[](W3dStreamWriter& w) {
         // The list holds two faces, each led by its point count: 4 with points 0 1 2 3, then 3
         // with points 0 1 2. That is why there are two attribute entries, only the first of them
         // coloured.
         w.shell({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {4, 0, 1, 2, 3, 3, 0, 1, 2},
                 {{1, {1, 0.5f, 0}}, {0, {0, 0, 0}}});
       },
       {'S', "(0 0 0) (1 0 0) (1 1 0) (0 1 0) [4 0 1 2 3 3 0 1 2] 2 1:1 0.5 0 0:0 0 0"}},
      {[](W3dStreamWriter& w) {
         w.mesh(2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}});
       },
       {'M', "2x2 (0 0 0) (1 0 0) (0 1 0) (1 1 1)"}},
      {[](W3dStreamWriter& w) {
         // Four points of degree 3 need 4 + 3 + 1 = 8 knots. Options 1 goes with written weights;
         // the surface below has options 0 and none.
         w.nurbsCurve(1, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {1, 0.5f, 0.5f, 1},
                      {0, 0, 0, 0, 1, 1, 1, 1});
       },
       {'N', "1 3 (0 0 0) (1 1 0) (2 1 0) (3 0 0) w1 0.5 0.5 1 k0 0 0 0 1 1 1 1"}},
      {[](W3dStreamWriter& w) {
         // Two points of degree 1 in each direction need 2 + 1 + 1 = 4 knots each, and 2 x 2 gives
         // the four points.
         w.nurbsSurface(0, 1, 1, 2, 2, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {},
                        {0, 0, 1, 1}, {0, 0, 1, 1});
       },
       {'A', "0 1 1 2 2 (0 0 0) (1 0 0) (0 1 0) (1 1 0) w u0 0 1 1 v0 0 1 1"}},
      {[](W3dStreamWriter& w) {
         // This opcode's encoding is not written, so the expected 0 is the handler's own value.
         w.text('T', {1, 2, 0}, 0, "plain");
       },
       {'T', "1 2 0 0 plain"}},
      {[](W3dStreamWriter& w) {
         // The explicit length keeps the zero byte, which a plain literal would lose. The expected
         // string is given its length of 10 for the same reason.
         w.text('x', {3, 4, 0}, 5, std::string("A\0", 2));
       },
       {'x', std::string("3 4 0 5 A\0", 10)}},
      {[](W3dStreamWriter& w) { w.closeSegment(); }, {')', ""}},
  };
}

// Feeds the stream in pieces of `piece` bytes, as long as the toolkit wants more; the status of
// every call.
std::vector<TK_Status> feed(BStreamFileToolkit& toolkit, const std::vector<std::uint8_t>& bytes,
                            std::size_t piece = BStreamFileToolkit::kBufferSize) {
  // Stays empty when there are no bytes, so callers must not ask for back() on an empty stream.
  std::vector<TK_Status> statuses;
  // `piece` must not be 0, or the loop would never advance. The last piece may be shorter: 10
  // bytes in pieces of 7 go as 7 and 3.
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t size = std::min(piece, bytes.size() - at);
    statuses.push_back(
        toolkit.ParseBuffer(reinterpret_cast<const char*>(bytes.data() + at), int(size)));
    // Only completion stops the loop. After an error the remaining pieces are still fed, so the
    // last status also shows whether the error lasted.
    if (statuses.back() == TK_Complete)
      break;
  }
  return statuses;
}

TEST(W3dToolkit, EveryOpcodeReachesItsHandlerOnceWithTheOperandsWritten) {
  const std::vector<Written> opcodes = everyOpcode();
  // 42 is also the number of opcodes registerAll() gives a handler, so a handler added there needs
  // a row in the table and a new count here.
  ASSERT_EQ(opcodes.size() + 1, 42u); // File_Info is written first, outside the table
  // Termination and compression have no recording handler, so they do not appear in this list.
  std::vector<Seen> expected{{'I', "5"}};
  W3dStreamWriter body;
  // One loop fills both the stream and the expectation, so their order cannot drift apart.
  for (const Written& opcode : opcodes) {
    opcode.write(body);
    expected.push_back(opcode.expected);
  }
  body.termination();

  // Both streams carry the same body. In the packed one the header and File_Info stay outside the
  // compression while the termination lies inside it, so completion has to be recognised in the
  // inflated data.
  W3dStreamWriter plain, packed;
  plain.header().fileInfo(5).bytes(body.data());
  packed.header().fileInfo(5).compressed(body);
  // Pieces of 7 and 1 bytes cut through numbers, strings and the zlib stream, so parsing has to
  // resume in the middle of an operand without executing a handler twice.
  for (const auto* stream : {&plain, &packed})
    for (std::size_t piece :
         {std::size_t(BStreamFileToolkit::kBufferSize), std::size_t(7), std::size_t(1)}) {
      SCOPED_TRACE(std::string(stream == &plain ? "plain" : "compressed") + ", pieces of " +
                   std::to_string(piece));
      // A toolkit that has completed takes no further stream, so each run needs a new one.
      BStreamFileToolkit toolkit;
      std::vector<Seen> seen;
      registerAll(toolkit, seen);
      const std::vector<TK_Status> statuses = feed(toolkit, stream->data(), piece);
      EXPECT_EQ(statuses.back(), TK_Complete);
      // The header's "16.00" is read as 1600.
      EXPECT_EQ(toolkit.GetVersion(), 1600);
      EXPECT_EQ(toolkit.GetReadFlags(), 5u); // File_Info's own execute ran too
      EXPECT_EQ(seen, expected);
      // Once complete, it stays so.
      EXPECT_EQ(toolkit.ParseBuffer("x", 1), TK_Complete);
    }
}

TEST(W3dToolkit, RegistrationReplacesIgnoresAndReadsPastUnknownOpcodes) {
  // Static because a local class cannot use the function's automatic variables.
  static int destroyed = 0;
  // Counts its calls through the pointer and its destructions through the static, which shows who
  // is called and who gets deleted.
  struct Counted : TK_Close_Segment {
    explicit Counted(int* calls) : calls(calls) {}
    ~Counted() override { ++destroyed; }
    TK_Status Execute(BStreamFileToolkit&) override {
      ++*calls;
      return TK_Normal;
    }
    int* calls;
  };
  // The static outlives the test body, so a repeated run in the same process must start from 0
  // again.
  destroyed = 0;
  int first = 0, second = 0, ignored = 0;
  {
    // The inner scope ends the toolkit's life before the last count is checked.
    BStreamFileToolkit toolkit;
    toolkit.SetOpcodeHandler(TKE_Close_Segment, new Counted(&first));
    toolkit.SetOpcodeHandler(TKE_Close_Segment, new Counted(&second));
    EXPECT_EQ(destroyed, 1); // the replaced handler
    // Opcodes are one byte, so 256 and -1 lie just outside the range, and Comment cannot be given
    // a handler. The toolkit still takes ownership of refused handlers and deletes them: 1 + 3 =
    // 4.
    toolkit.SetOpcodeHandler(256, new Counted(&ignored));
    toolkit.SetOpcodeHandler(-1, new Counted(&ignored));
    toolkit.SetOpcodeHandler(TKE_Comment, new Counted(&ignored));
    EXPECT_EQ(destroyed, 4);
    EXPECT_EQ(toolkit.GetOpcodeHandler(256), nullptr);
    EXPECT_EQ(toolkit.GetOpcodeHandler(TKE_Comment), nullptr);

    // A Close_Segment before any Open_Segment reaches its handler; an unknown opcode is read
    // past by its size; a comment between opcodes is read past.
    W3dStreamWriter stream;
    // The two Close_Segments stand on either side of the unknown opcode and the comment, so the
    // second is only counted if both were skipped by exactly their length.
    stream.header().closeSegment().unknown(0x90, {1, 2, 3, 4, 5}).comment("note").closeSegment();
    stream.termination();
    EXPECT_EQ(feed(toolkit, stream.data()).back(), TK_Complete);
    EXPECT_EQ(second, 2);
    // Neither the replaced handler nor a refused one may be called.
    EXPECT_EQ(first + ignored, 0);
    // The test registered nothing for 0x90; the toolkit installed this handler itself on meeting
    // the opcode. Its size is that of the five bytes written.
    auto* unknown = dynamic_cast<TK_Default*>(toolkit.GetOpcodeHandler(0x90));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetSize(), 5u);
  }
  // The fifth is the second Close_Segment handler, deleted along with the toolkit.
  EXPECT_EQ(destroyed, 5);
}

TEST(W3dToolkit, ShellFormsAndDamagedOperands) {
  // A quantised shell: 8-bit samples over the box 0..255 give the samples themselves; 16-bit
  // ones over 0..65535 too.
  for (std::uint8_t bits : {8, 16}) {
    // The box is as wide as the largest sample, so one step is exactly 1 and sample 51 must come
    // back as 51.
    const float top = bits == 8 ? 255 : 65535;
    W3dStreamWriter stream;
    // Nine samples make three points, and the list is one face over them.
    stream.header()
        .quantisedShell({0, 0, 0}, {top, top, top}, bits, {0, 0, 0, 51, 0, 0, 51, 51, 7},
                        {3, 0, 1, 2})
        .termination();
    BStreamFileToolkit toolkit;
    std::vector<Seen> seen;
    toolkit.SetOpcodeHandler(TKE_Shell, new Recording<TK_Shell>(&seen));
    EXPECT_EQ(feed(toolkit, stream.data()).back(), TK_Complete);
    // The text ends at the face count 1 because this shell has no face attributes.
    EXPECT_EQ(seen, (std::vector<Seen>{{'S', "(0 0 0) (51 0 0) (51 51 7) [3 0 1 2] 1"}}));
  }

  // Damaged operands end the stream with an error, and no handler sees the opcode.
  struct Row {
    const char* what;
    std::function<void(W3dStreamWriter&)> write;
  };
  // Each row breaks one rule, named by its text. In the mesh row 65536 x 65536 is 2^32, which
  // would wrap to 0 in 32-bit arithmetic and slip under the limit.
  const std::vector<Row> rows{
      {"a shell form not read",
       [](W3dStreamWriter& w) { w.opcode('S').uint8(2).int32(0).int32(0).uint8(0); }},
      {"a face index past the points",
       [](W3dStreamWriter& w) {
         // With one point only index 0 exists, so the last index, 1, is the bad one.
         w.shell({{0, 0, 0}}, {3, 0, 0, 1});
       }},
      {"a hole without a face",
       [](W3dStreamWriter& w) {
         // A negative count marks a hole in the face before it, and here there is none.
         w.shell({{0, 0, 0}}, {-1, 0});
       }},
      {"a face count past the list",
       [](W3dStreamWriter& w) {
         // The count asks for two indices, but the list ends after one.
         w.shell({{0, 0, 0}}, {2, 0});
       }},
      {"a face count of 0",
       [](W3dStreamWriter& w) {
         w.shell({{0, 0, 0}}, {0});
       }},
      {"a point count past the limit",
       [](W3dStreamWriter& w) {
         // Only the count is written, one above the limit, so it has to be refused before any
         // points are read.
         w.opcode('L').int32(std::int32_t(BStreamFileToolkit::kMaxCount + 1));
       }},
      {"quantised samples of 12 bits",
       [](W3dStreamWriter& w) {
         w.quantisedShell({0, 0, 0}, {1, 1, 1}, 12, {}, {});
       }},
      {"a NURBS curve of degree 0",
       [](W3dStreamWriter& w) {
         w.nurbsCurve(0, 0, {{0, 0, 0}}, {}, {0});
       }},
      {"a NURBS curve with too few points",
       [](W3dStreamWriter& w) {
         // Degree 3 needs at least four points. The knots do fit, 2 + 3 + 1 = 6, so the point
         // count alone is at fault.
         w.nurbsCurve(0, 3, {{0, 0, 0}, {1, 0, 0}}, {}, {0, 0, 0, 1, 1, 1});
       }},
      {"a mesh past the limit",
       [](W3dStreamWriter& w) { w.opcode('M').int32(1 << 16).int32(1 << 16); }},
      {"compression switched on twice",
       [](W3dStreamWriter& w) { w.compressed(W3dStreamWriter().uint8('z')); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    W3dStreamWriter stream;
    stream.header();
    row.write(stream);
    // A sound line and a termination follow the damage: a toolkit that read on would record the
    // line and could complete.
    stream.line({0, 0, 0}, {1, 1, 1}).termination();
    BStreamFileToolkit toolkit;
    std::vector<Seen> seen;
    registerAll(toolkit, seen);
    EXPECT_EQ(feed(toolkit, stream.data()).back(), TK_Error);
    // Only the header precedes the damaged opcode, so an empty list rules out both that opcode and
    // the line after it.
    EXPECT_TRUE(seen.empty());
    // Later calls answer the same and take their whole buffer.
    EXPECT_EQ(toolkit.ParseBuffer("l", 1), TK_Error);
  }

  // A stream without its header, or with another one.
  for (const char* start : {"(", ";; HSF 16.00\n", ";; HSF Vx6.00\n"}) {
    BStreamFileToolkit toolkit;
    EXPECT_EQ(toolkit.ParseBuffer(start, int(std::strlen(start))), TK_Error) << start;
  }
}

TEST(W3dToolkit, TextInSixteenBitCharacters) {
  // This handler never parses anything; it covers the wide string of an empty text.
  TK_Text text(TKE_Text_With_Encoding);
  W3dStreamWriter stream;
  // Characters are stored low byte first: 2D 4E is U+4E2D and 41 00 is "A". The literal is split
  // because "\x4EA" would take the A as another hex digit, and the length 4 keeps the final zero
  // byte.
  stream.header()
      .text('x', {0, 0, 0}, 5,
            std::string("\x2D\x4E"
                        "A\0",
                        4))
      .termination();
  BStreamFileToolkit toolkit;
  std::vector<Seen> seen;
  // The toolkit owns the handler, so this pointer is good only while the toolkit lives. The parsed
  // text has to remain readable after execution.
  auto* handler = new Recording<TK_Text>(&seen, TKE_Text_With_Encoding);
  toolkit.SetOpcodeHandler(TKE_Text_With_Encoding, handler);
  EXPECT_EQ(feed(toolkit, stream.data()).back(), TK_Complete);
  EXPECT_EQ(handler->GetWideString(), u"\u4E2DA");
  EXPECT_EQ(text.GetWideString(), u"");
}

TEST(W3dToolkit, CutStreamsEndWithoutCompletingOrSpinning) {
  W3dStreamWriter body;
  for (const Written& opcode : everyOpcode())
    opcode.write(body);
  body.termination();
  W3dStreamWriter plain, packed;
  plain.header().fileInfo(1).bytes(body.data());
  packed.header().fileInfo(1).compressed(body);
  for (const auto* stream : {&plain, &packed}) {
    const std::vector<std::uint8_t>& bytes = stream->data();
    // The bound keeps the cut short of the stream's end, so no prefix is whole. Steps of 64 keep
    // the number of runs down, and a cut of 0 makes no call at all.
    for (std::size_t cut = 0; cut + 1 < bytes.size(); cut += 64) {
      BStreamFileToolkit toolkit;
      std::vector<Seen> seen;
      registerAll(toolkit, seen);
      const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
      // Cuts are multiples of 64, so all pieces are full: a cut at 128 means (128 + 63) / 64 = 2
      // calls. feed() stops early only on completion, which would leave fewer.
      const std::vector<TK_Status> statuses = feed(toolkit, prefix, 64);
      // One call per piece: every call took its bytes.
      EXPECT_EQ(statuses.size(), (cut + 63) / 64);
      // An error would be accepted here; only claiming completion for a cut stream is ruled out.
      for (TK_Status status : statuses)
        EXPECT_NE(status, TK_Complete) << "cut at " << cut;
    }
  }
}

} // namespace
