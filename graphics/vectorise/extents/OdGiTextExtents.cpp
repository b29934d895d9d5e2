/*
 * Asks the drawing context for a text's box and end point, then replaces x and y by the font cell
 * for a style not marked as SHX. Without a context the points stay at the origin, which counts as
 * no text.
 */
#include "graphics/vectorise/extents/OdGiTextExtents.h"

#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"

void odgiTextExtents(const OdGiConveyorContext& drawContext, const OdGiTextStyle& style,
                     const OdChar* text, OdInt32 length, OdUInt32 flags, OdGePoint3d& minPoint,
                     OdGePoint3d& maxPoint, OdGePoint3d* endPoint, OdGePoint3d* rawBox) {
  OdGePoint3d end = OdGePoint3d::kOrigin;
  minPoint = maxPoint = OdGePoint3d::kOrigin;
  if (OdGiContext* context = drawContext.giContext())
    context->textExtentsByVectorizing(style, text, length, flags, minPoint, maxPoint, &end);
  // Copied before the cell overwrites the measured x and y.
  if (rawBox) {
    rawBox[0] = minPoint;
    rawBox[1] = maxPoint;
  }
  if (!style.isShxFont() && !minPoint.isEqualTo(maxPoint, OdGeTol(1e-10))) {
    const double size = style.textSize();
    const OdFont* font = style.font();
    minPoint.x = 0.0;
    maxPoint.x = end.x;
    // Without a font, size 2 gives -0.4 to 2.4.
    minPoint.y = font ? font->getUnderlinePos(size) : -0.2 * size;
    maxPoint.y = font ? font->getOverlinePos(size) : 1.2 * size;
  }
  if (endPoint)
    *endPoint = end;
}
