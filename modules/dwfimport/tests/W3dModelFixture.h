#pragma once
// A 3D model fixture: a W3D stream of segments, attributes and geometry of every converted kind,
// and the DWF package that carries a stream as its one model section.

#include "platform/dwf/tests/W3dStreamWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dwfimport_test {

// A top segment; a child coloured (1, 0.5, 0) on the line channel with a circle, an arc, a
// collinear arc, an ellipse, a polygon of 3 points, a shell (a hexagon and a square with a
// square hole), a spline of degree 3 with 4 points and a text in UTF-16; a library segment
// included by name; a camera "Front".
lumdex::dwf::test::W3dStreamWriter modelFixture();

// The header, the body's opcodes and Termination.
std::vector<std::uint8_t> streamOf(const lumdex::dwf::test::W3dStreamWriter& body);

// A package with one model section whose W3D resource holds the stream.
std::vector<std::uint8_t> modelPackage(const std::vector<std::uint8_t>& stream,
                                       const std::string& mime = "application/x-w3d");

} // namespace dwfimport_test
