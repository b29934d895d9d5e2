/*
 * Builds the bytes of a small 3D model for import tests, from single opcodes up to a whole
 * package. modelFixture records the scene's opcodes in a writer, streamOf puts a stream header
 * before them and a closing byte after them, and modelPackage wraps a stream in a package together
 * with a manifest and a descriptor. They share no state, so a test can supply its own body or
 * stream at either step.
 */
#include "modules/dwfimport/tests/W3dModelFixture.h"

#include "platform/dwf/W3dToolkit.h"
#include "platform/dwf/tests/DwfPackageWriter.h"

namespace dwfimport_test {

using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::W3dStreamWriter;

std::vector<std::uint8_t> modelPackage(const std::vector<std::uint8_t>& stream,
                                       const std::string& mime) {
  const std::string sections =
      "<dwf:Section type=\"com.autodesk.dwf.eModel\" name=\"M\" title=\"Model\"><dwf:Toc>"
      "<dwf:Resource role=\"descriptor\" mime=\"text/xml\" href=\"M\\descriptor.xml\"/>"
      "<dwf:GraphicResource role=\"3d streaming graphics\" mime=\"" +
      mime + "\" href=\"M\\model.w3d\"/></dwf:Toc></dwf:Section>";
  return lumdex::dwf::test::writeDwfPackage(
      {{"manifest.xml", bytesOf(lumdex::dwf::test::manifestXml(sections))},
       {"M\\descriptor.xml", bytesOf("<eModel:Space xmlns:eModel=\"DWF-eModel:6.0\"/>")},
       {"M\\model.w3d", stream}});
}

std::vector<std::uint8_t> streamOf(const W3dStreamWriter& body) {
  W3dStreamWriter stream;
  stream.header();
  std::vector<std::uint8_t> bytes = stream.data();
  bytes.insert(bytes.end(), body.data().begin(), body.data().end());
  bytes.push_back(0x04);
  return bytes;
}

W3dStreamWriter modelFixture() {
  W3dStreamWriter w;
  w.openSegment("top");
  w.openSegment("child").color(TKE_Color_RGB, 4, {1.0f, 0.5f, 0.0f});
  w.circle(TKE_Circle, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  // Three points fix the curve; these give an arc of radius 1 about (2, 0, 0).
  w.circle(TKE_Circular_Arc, {3, 0, 0}, {2, 1, 0}, {1, 0, 0});
  w.circle(TKE_Circular_Arc, {0, 0, 0}, {1, 1, 1}, {2, 2, 2});
  w.ellipse(TKE_Ellipse, {0, 0, 5}, {2, 0, 0}, {0, 1, 0});
  w.polypoint(TKE_Polygon, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // A hexagon, then a 4 x 4 square with a 2 x 2 square hole.
  w.shell({{2, 0, 0},
           {1, 1.7f, 0},
           {-1, 1.7f, 0},
           {-2, 0, 0},
           {-1, -1.7f, 0},
           {1, -1.7f, 0},
           {10, 0, 0},
           {14, 0, 0},
           {14, 4, 0},
           {10, 4, 0},
           {11, 1, 0},
           {11, 3, 0},
           {13, 3, 0},
           {13, 1, 0}},
          {6, 0, 1, 2, 3, 4, 5, 4, 6, 7, 8, 9, -4, 10, 11, 12, 13},
          {{1, {1.0f, 0.5f, 0.0f}}, {0, {}}, {0, {}}});
  // The empty list is the weights. A clamped cubic with 4 points needs 4 + 3 + 1 = 8 knots, with 4
  // equal ones at each end.
  w.nurbsCurve(0, 3, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}, {}, {0, 0, 0, 0, 1, 1, 1, 1});
  // The explicit length makes the string exactly 4 bytes, two UTF-16 units, with no terminator
  // counted.
  w.text(TKE_Text_With_Encoding, {5, 5, 0}, 5, std::string("\x2D\x4E\x87\x65", 4));
  w.closeSegment();
  w.openSegment("_Include Library_/part").line({0, 0, 0}, {0, 0, 1}).closeSegment();
  w.referencedSegment(TKE_Include_Segment, "_Include Library_/part");
  w.camera(TKE_Camera, {0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 20, 10, 0, "Front");
  w.closeSegment();
  return w;
}

} // namespace dwfimport_test
