#pragma once
// odgiTextExtents: the box of a text in its own units (along the direction and up vector, the
// style's size applied) that the nodes of the conveyor and the simplifier's quick text use. The
// drawing context measures the text; unless the style's font is named by a file, or the text
// draws nothing, the box is widened to the font cell: x from 0 to the end point, y from the
// cell's bottom to its top.

#include "runtime/OdTypes.h"

class OdGePoint3d;
class OdGiConveyorContext;
class OdGiTextStyle;

// `flags` are the context's text drawing flags (4 raw). The end point and the raw box (the box
// as measured, two points) are filled when given.
void odgiTextExtents(const OdGiConveyorContext& drawContext, const OdGiTextStyle& style,
                     const OdChar* text, OdInt32 length, OdUInt32 flags, OdGePoint3d& minPoint,
                     OdGePoint3d& maxPoint, OdGePoint3d* endPoint = nullptr,
                     OdGePoint3d* rawBox = nullptr);
