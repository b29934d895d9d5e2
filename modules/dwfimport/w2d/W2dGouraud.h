#pragma once
// Gouraud shaded W2D objects: polylines with a colour per vertex, and triangles that become
// linear gradient hatches.

#include <cstdint>

class WT_File;
class WT_Gouraud_Polyline;
class WT_Gouraud_Polytriangle;
enum class WT_Result : std::int32_t;

namespace TD_DWF_IMPORT {

// Measure in the extents pass; in the import pass a polyline becomes a 2D polyline whose vertices
// carry the point colours (only while gradients are not processed), a triangle a gradient hatch
// (only while they are).
WT_Result onGouraudPolyline(WT_Gouraud_Polyline& polyline, WT_File& file);
WT_Result onGouraudPolytriangle(WT_Gouraud_Polytriangle& triangle, WT_File& file);

} // namespace TD_DWF_IMPORT
