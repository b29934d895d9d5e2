/*
 * Supplies raster images with grips, stretch points and snap points, and carries out a grip drag.
 * getGripPoints sets the numbering the other methods rely on: the centre of the extents first,
 * then the outline, which is either the shown clip boundary or the four image corners. Stretch and
 * snap points are picked from that list by position. moveGripPointsAt reads an index by the same
 * numbering and moves the whole image, one clip vertex or one corner. No state is kept between
 * calls, so an index is meaningful only while the clip state is unchanged.
 */
#include "modules/grippoints/OdDbGripPointsExtensions.h"

#include "database/entities/raster/OdDbRasterImage.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGeVector2d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

// Clipped for its grips: clipping on and the clip boundary shown.
bool showsClip(const OdDbRasterImage& image) {
  // outlineGrips and moveGripPointsAt both branch on this test; if they differed, an index could
  // name a clip vertex in one and an image corner in the other.
  return image.isClipped() && image.isSetDisplayOpt(OdDbRasterImage::kClip);
}

// The outline grips: the clip vertices without the closing repetition, or the four corners.
void outlineGrips(const OdDbRasterImage& image, OdGePoint3dArray& points) {
  if (showsClip(image)) {
    OdGePoint3dArray outline;
    image.getVertices(outline);
    // Written as i + 1 < length because length - 1 would wrap around for an empty unsigned length.
    for (OdUInt32 i = 0; i + 1 < outline.length(); ++i)
      points.append(outline[i]);
    return;
  }
  OdGePoint3d origin;
  OdGeVector3d u;
  OdGeVector3d v;
  image.getOrientation(origin, u, v);
  // This order fixes grips 1 to 4, and the switch in moveGripPointsAt depends on it.
  points.append(origin);
  points.append(origin + v);
  points.append(origin + u + v);
  points.append(origin + u);
}

OdGeVector3d unitOf(const OdGeVector3d& vector) {
  const double length = vector.length();
  return length < 1e-300 ? vector : vector / length;
}

} // namespace

OdResult OdDbRasterImageGripPointsPE::getGripPoints(const OdDbEntity* entity,
                                                    OdGePoint3dArray& gripPoints) const {
  const OdDbRasterImagePtr image = OdDbRasterImage::castChecked(entity);
  OdGeExtents3d extents;
  const OdResult result = image->getGeomExtents(extents);
  if (result != eOk)
    return result;
  gripPoints.append(extents.minPoint() + (extents.maxPoint() - extents.minPoint()) * 0.5);
  outlineGrips(*image, gripPoints);
  return eOk;
}

OdResult OdDbRasterImageGripPointsPE::getStretchPoints(const OdDbEntity* entity,
                                                       OdGePoint3dArray& stretchPoints) const {
  // The array may already hold points, so the centre's index is the old length, not 0.
  const OdUInt32 centre = stretchPoints.length();
  const OdResult result = getGripPoints(entity, stretchPoints);
  if (result != eOk)
    return result;
  stretchPoints.removeAt(centre);
  return eOk;
}

OdResult OdDbRasterImageGripPointsPE::getOsnapPoints(const OdDbEntity* entity,
                                                     OdDb::OsnapMode snapMode, OdGsMarker,
                                                     const OdGePoint3d&, const OdGePoint3d&,
                                                     const OdGeMatrix3d&,
                                                     OdGePoint3dArray& snapPoints,
                                                     const OdGeMatrix3d&) const {
  if (snapMode != OdDb::kOsnapEnd && snapMode != OdDb::kOsnapCenter)
    return eOk;
  OdGePoint3dArray grips;
  // An image without extents yields no snap points, but the call still succeeds.
  if (getGripPoints(entity, grips) != eOk || grips.isEmpty())
    return eOk;
  if (snapMode == OdDb::kOsnapCenter) {
    snapPoints.append(grips[0]);
    return eOk;
  }
  for (OdUInt32 i = 1; i < grips.length(); ++i)
    snapPoints.append(grips[i]);
  return eOk;
}

OdResult OdDbRasterImageGripPointsPE::moveGripPointsAt(OdDbEntity* entity,
                                                       const OdGeIntArray& indices,
                                                       const OdGeVector3d& offset) const {
  const OdDbRasterImagePtr image = OdDbRasterImage::castChecked(entity);
  if (indices.isEmpty())
    return eOk;
  // Only the first index counts; further ones are ignored.
  const OdInt32 grip = indices[0];
  if (grip == 0)
    return image->transformBy(OdGeMatrix3d::translation(offset));

  if (showsClip(*image)) {
    OdGePoint3dArray outline;
    image->getVertices(outline);
    // Grips 1 … n − 1 name the vertices; the closing repetition is no grip of its own.
    if (grip < 1 || OdUInt32(grip) >= outline.length())
      throw OdError(eInvalidIndex);
    outline[grip - 1] += offset;
    // The first vertex is stored twice: with five entries, grip 1 moves both outline[0] and
    // outline[4], keeping the outline closed.
    if (grip == 1)
      outline[outline.length() - 1] = outline[0];
    OdGeMatrix3d toPixels;
    image->getPixelToModelTransform(toPixels);
    toPixels.invert();
    const OdGeVector2d size = image->imageSize();
    // Wipeouts may be clipped beyond their pixel area; other images may not. At 640 by 480 pixels,
    // a vertex at (700, -5) becomes (640, 0).
    const bool clamp = OdDbWipeout::cast(image.get()).isNull();
    OdGePoint2dArray boundary;
    for (const OdGePoint3d& point : outline) {
      const OdGePoint3d pixel = toPixels * point;
      double x = pixel.x;
      double y = pixel.y;
      if (clamp) {
        x = std::clamp(x, 0.0, size.x);
        y = std::clamp(y, 0.0, size.y);
      }
      boundary.append(OdGePoint2d(x, y));
    }
    image->setClipBoundary(boundary);
    return eOk;
  }

  // Rescale about the corner opposite the dragged one, keeping the aspect ratio.
  OdGePoint3d origin;
  OdGeVector3d u;
  OdGeVector3d v;
  image->getOrientation(origin, u, v);
  const double width = u.length();
  const double height = v.length();
  const OdGeVector3d along = unitOf(u);
  const OdGeVector3d up = unitOf(v);
  // d and a turn the offset into shrinkage, positive when the corner moves inwards; c and w tell
  // whether the origin moves along u and v. Grip 1 is the origin itself, so all four stay 1.
  double c = 1.0, w = 1.0, d = 1.0, a = 1.0;
  switch (grip) {
  case 2:
    a = -1.0;
    w = 0.0;
    break;
  case 3:
    a = -1.0;
    c = 0.0;
    d = -1.0;
    w = 0.0;
    break;
  case 4:
    c = 0.0;
    d = -1.0;
    break;
  default:
    break;
  }
  double shrink = d * along.dotProduct(offset);
  const double shrinkUp = a * up.dotProduct(offset) * width / height;
  // Dragged past the opposite corner: fold back instead of mirroring.
  if (shrink > 0.0 && shrinkUp > 0.0 && shrink > width)
    shrink = 2.0 * width - shrink;
  // Both values are in units of width, and the smaller one leaves the larger image. For a 4 by 2
  // image, grip 3 dragged by (-1, -0.25) gives 1 and 0.5, so the new size is 3.5 by 1.75.
  shrink = std::min(shrink, shrinkUp);
  const OdGeVector3d k = along * shrink;
  const OdGeVector3d n = up * (shrink * height / width);
  const OdGeVector3d newU = u - k;
  const OdGeVector3d newV = v - n;
  // A drag that would collapse a side to zero length leaves the image as it was.
  if (!newU.isZeroLength() && !newV.isZeroLength())
    image->setOrientation(origin + k * c + n * w, newU, newV);
  return eOk;
}
