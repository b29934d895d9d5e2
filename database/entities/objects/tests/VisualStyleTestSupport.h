// What the visual style tests expect of every drawing.

#pragma once

#include <string>
#include <vector>

namespace visual_style_test {

// The names of the 24 default visual styles, in the order they are made (their types).
inline const std::vector<std::string> kDefaultNames = {"Flat",
                                                       "FlatWithEdges",
                                                       "Gouraud",
                                                       "GouraudWithEdges",
                                                       "2dWireframe",
                                                       "Wireframe",
                                                       "Hidden",
                                                       "Basic",
                                                       "Realistic",
                                                       "Conceptual",
                                                       "Dim",
                                                       "Brighten",
                                                       "Thicken",
                                                       "Linepattern",
                                                       "Facepattern",
                                                       "ColorChange",
                                                       "JitterOff",
                                                       "OverhangOff",
                                                       "EdgeColorOff",
                                                       "Shades of Gray",
                                                       "Sketchy",
                                                       "X-Ray",
                                                       "Shaded with edges",
                                                       "Shaded"};

} // namespace visual_style_test
