/*
 * Draws a view's background from a traits record, and also the coloured cells of a diagnostic
 * grid. A caller gets a drawer from createForKind and calls display with a record; a record of
 * another kind, or a vectorizer without a view, draws nothing. Geometry starts as the view's field
 * rectangle in eye coordinates and is mostly worked out in output coordinates. Each primitive then
 * goes either straight to the direct output, if its flags accept that primitive, or back through
 * world or eye coordinates to the vectorizer. The drawers keep no state between calls except the
 * image drawer, which holds its loaded image.
 */
#include "graphics/system/backgrounds/OdGsBackground.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <variant>

// The base is registered without a constructor because it is abstract. The classes after it
// register a pseudoConstructor, which is what lets createForKind make them from their class
// descriptors.
OD_RX_DEFINE_CLASS(OdGsBackground, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGsSolidBackgroundImpl, OdGsBackground,
                   OdGsSolidBackgroundImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsGradientBackgroundImpl, OdGsBackground,
                   OdGsGradientBackgroundImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsImageBackgroundImpl, OdGsBackground,
                   OdGsImageBackgroundImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsGroundPlaneBackgroundImpl, OdGsBackground,
                   OdGsGroundPlaneBackgroundImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsSkyBackgroundImpl, OdGsBackground, OdGsSkyBackgroundImpl::pseudoConstructor)

namespace {

// Lengths, band heights and resolutions up to this size count as zero, mostly to keep later
// divisions finite.
constexpr double kTiny = 1e-10;
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
// Awareness bit of what depends on the render mode.
constexpr OdUInt32 kBackgroundAware = 4;

// The output may be null, which means everything goes through the vectorizer. Each primitive has
// its own bit, so a device can take polygons directly and still receive images through the
// vectorizer.
bool directs(const OdGsPropertiesDirectRenderOutput* output, OdUInt32 flag) {
  return output && (output->directRenderFlags() & flag);
}

// From output coordinates back to world coordinates: the primitives the drawers hand to the
// world geometry are computed in output coordinates.
OdGeMatrix3d outputToWorld(const OdGsBaseVectorizer& vectorizer) {
  // The inverse leads from output to eye coordinates, and the view's matrix, multiplied on the
  // left, is applied after it to reach world coordinates.
  OdGeMatrix3d toEye = vectorizer.eyeToOutputTransform();
  toEye.invert();
  return vectorizer.view().eyeToWorldMatrix() * toEye;
}

// A quad to the world shell with a colour per vertex.
void shellQuad(OdGsBaseVectorizer& vectorizer, const OdGePoint3d quad[4],
               const OdCmPackedColor colors[4]) {
  const OdGeMatrix3d toWorld = outputToWorld(vectorizer);
  OdGePoint3d points[4];
  for (int index = 0; index < 4; ++index)
    points[index] = toWorld * quad[index];
  // A face list entry is a vertex count followed by that many indices: here one face of 4
  // vertices, so the list is 5 long.
  static const OdInt32 faces[5] = {4, 0, 1, 2, 3};
  // Bands are filled faces whatever the view's fill setting.
  vectorizer.subEntityTraits().setFillType(kOdGiFillAlways);
  OdGiVertexData vertexData;
  vertexData.setTrueColors(colors);
  vectorizer.shell(4, points, 5, faces, nullptr, nullptr, &vertexData);
}

// Takes the quad in output coordinates on both paths: the direct output uses it as it is, while
// shellQuad converts it to world coordinates. The colours run parallel to the corners.
void gradientQuad(OdGsBaseVectorizer& vectorizer, OdGsPropertiesDirectRenderOutput* output,
                  const OdGePoint3d quad[4], const OdCmPackedColor colors[4]) {
  if (directs(output, OdGsPropertiesDirectRenderOutput::kDirectRenderGradient))
    output->directRenderGradientPolygon(4, quad, colors);
  else
    shellQuad(vectorizer, quad, colors);
}

// Tests the polygon bit, not the gradient bit, so a device may receive the bands directly and
// these flat parts as shells, or the other way round.
void flatQuad(OdGsBaseVectorizer& vectorizer, OdGsPropertiesDirectRenderOutput* output,
              const OdGePoint3d quad[4], const OdCmPackedColor& color) {
  if (directs(output, OdGsPropertiesDirectRenderOutput::kDirectRenderPolygon)) {
    output->directRenderPolygon(4, quad, color);
    return;
  }
  // The shell takes a colour per vertex, so one flat colour is repeated for all four corners.
  const OdCmPackedColor colors[4] = {color, color, color, color};
  shellQuad(vectorizer, quad, colors);
}

// The view's field rectangle in output coordinates.
void outputFieldRectangle(const OdGsBaseVectorizer& vectorizer, OdGePoint3d points[5]) {
  odgsViewFieldRectangle(vectorizer.view(), points);
  for (int index = 0; index < 5; ++index)
    points[index] = vectorizer.eyeToOutputTransform() * points[index];
}

// Tells how far the farthest corner lies beyond `from` in the direction of the unit vector `axis`.
// The result starts at 0 and so is never negative: if every corner lies behind `from`, the answer
// is 0 and the callers draw no extension.
double largestAlong(const OdGePoint3d corners[4], const OdGePoint3d& from,
                    const OdGeVector3d& axis) {
  double largest = 0.0;
  for (int index = 0; index < 4; ++index)
    largest = std::max(largest, (corners[index] - from).dotProduct(axis));
  return largest;
}

// A vector without length gives a default vector instead of a division by zero.
OdGeVector3d unitOf(const OdGeVector3d& vector) {
  const double length = vector.length();
  return length > 0.0 ? vector / length : OdGeVector3d();
}

} // namespace

OdGsPropertiesDirectRenderOutput::~OdGsPropertiesDirectRenderOutput() = default;
// The direct operations do nothing by default, so a device overrides the ones it announces in
// directRenderFlags. A flag set without its override would make that primitive vanish, since the
// drawers then skip the vectorizer.
void OdGsPropertiesDirectRenderOutput::directRenderPolygon(OdUInt32, const OdGePoint3d*,
                                                           const OdCmPackedColor&) {}
void OdGsPropertiesDirectRenderOutput::directRenderGradientPolygon(OdUInt32, const OdGePoint3d*,
                                                                   const OdCmPackedColor*) {}
void OdGsPropertiesDirectRenderOutput::directRenderImage(const OdGePoint3d*, const OdGiRasterImage*,
                                                         OdUInt32, OdUInt32) {}

// The table is indexed by kind, so its order must agree with the backgroundKind of each class. The
// range check has to come before the lookup.
OdGsBackgroundPtr OdGsBackgroundImpl::createForKind(OdInt32 kind) {
  static OdRxClass* (*const descriptors[5])() = {
      &OdGsSolidBackgroundImpl::classDescriptor, &OdGsGradientBackgroundImpl::classDescriptor,
      &OdGsImageBackgroundImpl::classDescriptor, &OdGsGroundPlaneBackgroundImpl::classDescriptor,
      &OdGsSkyBackgroundImpl::classDescriptor};
  if (kind < 0 || kind > 4)
    return OdGsBackgroundPtr();
  OdRxObjectPtr object = OdRxClassMembers::createInstanceOf(descriptors[kind]());
  if (!object)
    throw OdError(eNotInitializedYet);
  return OdGsBackground::castChecked(object.get());
}

// The rectangle is centred on the view's target after the target is brought into eye coordinates,
// and lies at z = 0. With an eye target of (5, 5) and a field of 10 by 10 it runs from (0, 0) to
// (10, 10). The fifth point repeats the first to close the outline; callers that need a quad pass
// a count of 4.
void odgsViewFieldRectangle(const OdGsViewImpl& view, OdGePoint3d points[5]) {
  const OdGePoint3d target = view.worldToEyeMatrix() * view.target();
  const double halfWidth = view.fieldWidth() / 2.0;
  const double halfHeight = view.fieldHeight() / 2.0;
  const double left = target.x - halfWidth, right = target.x + halfWidth;
  const double bottom = target.y - halfHeight, top = target.y + halfHeight;
  points[0].set(left, bottom, 0.0);
  points[1].set(right, bottom, 0.0);
  points[2].set(right, top, 0.0);
  points[3].set(left, top, 0.0);
  points[4] = points[0];
}

OdCmPackedColor odgsDiagnosticGridColor(OdInt32 row, OdInt32 column) {
  static const OdUInt8 rgb[5][3] = {
      {0, 128, 0}, {0, 0, 128}, {0, 0, 0}, {128, 128, 128}, {128, 0, 0}};
  // The second remainder keeps the index in 0-4 for negative sums too, where the first one gives
  // -4 to 0. Cell (0, 0) gives index 3, grey, and neighbours along a row or column step through
  // the table one by one.
  const OdUInt8* entry = rgb[((row + column + 3) % 5 + 5) % 5];
  OdCmPackedColor color;
  color.setRGB(entry[0], entry[1], entry[2]);
  return color;
}

// --- solid --------------------------------------------------------------------------------------

OdRxObjectPtr OdGsSolidBackgroundImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGsSolidBackgroundImpl>::createObject();
}

void OdGsSolidBackgroundImpl::display(OdGsBaseVectorizer& vectorizer, const OdGiDrawable*,
                                      const OdGsBackgroundProperties::Record& record,
                                      OdGsPropertiesDirectRenderOutput* directOutput) {
  // The record is a variant; get_if answers null when it holds the data of another kind of
  // background.
  const auto* data = std::get_if<OdGiSolidBackgroundTraitsData>(&record);
  if (!data || !vectorizer.hasView())
    return;
  // The bit is added to the flags already gathered, so that what other drawing has recorded is
  // kept.
  vectorizer.setAwareFlags(vectorizer.awareFlags() | kBackgroundAware);
  OdGePoint3d points[5];
  odgsViewFieldRectangle(vectorizer.view(), points);
  if (directs(directOutput, OdGsPropertiesDirectRenderOutput::kDirectRenderPolygon)) {
    // The direct output expects output coordinates, while polygonDc below is given the eye
    // coordinates unchanged. That is why the conversion happens only on this path.
    for (OdGePoint3d& point : points)
      point = vectorizer.eyeToOutputTransform() * point;
    directOutput->directRenderPolygon(4, points, data->m_color);
    return;
  }
  vectorizer.subEntityTraits().setTrueColor(data->m_color);
  vectorizer.polygonDc(4, points);
}

// --- gradient -----------------------------------------------------------------------------------

OdRxObjectPtr OdGsGradientBackgroundImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGsGradientBackgroundImpl>::createObject();
}

// Builds the gradient around a centre point with two unit axes: yAxis is the direction in which
// the colours change, xAxis runs along the bands. Rotation turns the axes, the horizon moves the
// centre along yAxis, and the height sets how far the bands reach. Flat quads then fill what the
// bands leave open.
void OdGsGradientBackgroundImpl::display(OdGsBaseVectorizer& vectorizer, const OdGiDrawable*,
                                         const OdGsBackgroundProperties::Record& record,
                                         OdGsPropertiesDirectRenderOutput* directOutput) {
  const auto* data = std::get_if<OdGiGradientBackgroundTraitsData>(&record);
  if (!data || !vectorizer.hasView())
    return;
  vectorizer.setAwareFlags(vectorizer.awareFlags() | kBackgroundAware);
  const OdCmPackedColor top = data->m_colors[0], middle = data->m_colors[1],
                        bottom = data->m_colors[2];
  const double horizon = data->m_values[0], height = data->m_values[1],
               rotation = data->m_values[2];
  OdGePoint3d p[5];
  outputFieldRectangle(vectorizer, p);
  vectorizer.subEntityTraits().setTrueColor(middle);

  // p[0] to p[3] is the left side of the field and p[0] to p[2] its diagonal. For a 100 by 100
  // view these give 200 and about 141.4.
  const double twiceHeight = 2.0 * (p[0] - p[3]).length();
  const double diagonal = (p[0] - p[2]).length();
  OdGeVector3d yAxis = unitOf(p[3] - p[0]);
  OdGeVector3d xAxis = unitOf(p[1] - p[0]);
  if (rotation != 0.0) {
    // The normal comes from the axes themselves, so the frame stays right-handed even when the
    // output's y axis runs downwards. The rotation is multiplied on the right and therefore turns
    // within the plane of the view.
    const OdGeVector3d normal = unitOf(xAxis.crossProduct(yAxis));
    OdGeMatrix3d frame;
    frame.setCoordSystem(OdGePoint3d::kOrigin, xAxis, yAxis, normal);
    frame = frame * OdGeMatrix3d::rotation(rotation * kDegreesToRadians, OdGeVector3d::kZAxis,
                                           OdGePoint3d::kOrigin);
    OdGePoint3d origin;
    OdGeVector3d zAxis;
    frame.getCoordSystem(origin, xAxis, yAxis, zAxis);
  }
  OdGePoint3d centre = p[0] + (p[1] - p[0]) * 0.5 + (p[3] - p[0]) * 0.5;
  // The horizon is a fraction with 0.5 in the middle, and the extent is measured along the rotated
  // axis. For an unrotated 100 by 100 view a horizon of 0.75 moves the centre by 0.25 * 2 * 50 =
  // 25.
  if (horizon != 0.5) {
    const double extent = largestAlong(p, centre, yAxis);
    centre += yAxis * ((horizon - 0.5) * 2.0 * extent);
  }
  // Half the height of the whole gradient. In a view 100 high, a height of 0.5 gives 0.5 * 0.5 *
  // 200 = 50, so the two bands just fill a centred view; a height of 0 gives 100 for the single
  // band.
  const double halfBand = height == 0.0 ? 0.5 * twiceHeight : 0.5 * height * twiceHeight;
  const OdGeVector3d u = yAxis * halfBand;
  // The distances from the outer edges of the bands to the farthest corners of the view are
  // measured after rotation and horizon have been applied, because both change how much is left
  // uncovered.
  const double above = largestAlong(p, centre + u, yAxis);
  const double below = largestAlong(p, centre - u, -yAxis);
  // Half the diagonal on each side of the centre is enough to span the view at any rotation.
  // Moving the centre for the horizon does not spoil this, since that move is perpendicular to
  // xAxis.
  const OdGeVector3d w = xAxis * (diagonal / 2.0);

  // The two bands meet at the line through the centre, where both have the middle colour. Without
  // a height there is no middle colour: one band goes straight from bottom to top.
  if (std::fabs(height) > kTiny) {
    const OdGePoint3d lower[4] = {centre - w - u, centre + w - u, centre + w, centre - w};
    const OdCmPackedColor lowerColors[4] = {bottom, bottom, middle, middle};
    gradientQuad(vectorizer, directOutput, lower, lowerColors);
    const OdGePoint3d upper[4] = {centre - w, centre + w, centre + w + u, centre - w + u};
    const OdCmPackedColor upperColors[4] = {middle, middle, top, top};
    gradientQuad(vectorizer, directOutput, upper, upperColors);
  } else {
    const OdGePoint3d band[4] = {centre - w - u, centre + w - u, centre + w + u, centre - w + u};
    const OdCmPackedColor colors[4] = {bottom, bottom, top, top};
    gradientQuad(vectorizer, directOutput, band, colors);
  }
  // Beyond the upper edge the top colour goes on unchanged up to the farthest corner. The quad
  // starts exactly on the band's edge, so no gap opens between them.
  if (above > 0.0) {
    const OdGePoint3d quad[4] = {centre - w + u, centre + w + u, centre + w + u + yAxis * above,
                                 centre - w + u + yAxis * above};
    flatQuad(vectorizer, directOutput, quad, top);
  }
  if (below > 0.0) {
    const OdGePoint3d quad[4] = {centre - w - u - yAxis * below, centre + w - u - yAxis * below,
                                 centre + w - u, centre - w - u};
    flatQuad(vectorizer, directOutput, quad, bottom);
  }
}

// --- image --------------------------------------------------------------------------------------

OdGsImageBackgroundImpl::OdGsImageBackgroundImpl() = default;
// Defined here because the header only declares OdGiRasterImage, while releasing m_image needs the
// complete type.
OdGsImageBackgroundImpl::~OdGsImageBackgroundImpl() = default;

OdRxObjectPtr OdGsImageBackgroundImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGsImageBackgroundImpl>::createObject();
}

// Applies the inverse of s, rounds x and y up and applies s again; z is left unrounded. Because of
// the added 0.1 a whole coordinate still moves on: 3.0 becomes 4, 3.5 becomes 4 and 3.95 becomes
// 5.
OdGePoint3d OdGsImageBackgroundImpl::snapToDevicePixel(const OdGsBaseVectorizer& vectorizer,
                                                       const OdGePoint3d& point) {
  const OdGsViewImpl& view = vectorizer.view();
  OdGeMatrix3d toOutput = view.projectionMatrix() * view.worldToEyeMatrix();
  toOutput.invert();
  const OdGeMatrix3d s = vectorizer.eyeToOutputTransform() * toOutput;
  OdGeMatrix3d inverse = s;
  inverse.invert();
  OdGePoint3d local = inverse * point;
  local.x = std::ceil(local.x + 0.1);
  local.y = std::ceil(local.y + 0.1);
  return s * local;
}

void OdGsImageBackgroundImpl::display(OdGsBaseVectorizer& vectorizer, const OdGiDrawable*,
                                      const OdGsBackgroundProperties::Record& record,
                                      OdGsPropertiesDirectRenderOutput* directOutput) {
  const auto* data = std::get_if<OdGiImageBackgroundTraitsData>(&record);
  if (!data || !vectorizer.hasView())
    return;
  vectorizer.setAwareFlags(vectorizer.awareFlags() | kBackgroundAware);
  // The record's image name is read only while no image is held, so a drawer that has loaded one
  // goes on using it for later records. A failed load leaves m_image null.
  if (!m_image) {
    OdRxObjectPtr object =
        OdRxClassMembers::createInstanceOf(OdGiRasterImageLoader::classDescriptor());
    OdGiRasterImageLoaderPtr loader = OdGiRasterImageLoader::castChecked(object.get());
    m_image = loader->loadRasterImage(data->m_imageName, vectorizer.context(), 0);
    if (!m_image)
      return;
  }
  const double pixelWidth = m_image->pixelWidth(), pixelHeight = m_image->pixelHeight();
  if (pixelWidth < 1.0 || pixelHeight < 1.0)
    return;
  OdGePoint3d p[5];
  outputFieldRectangle(vectorizer, p);
  if ((p[1] - p[0]).length() <= kTiny || (p[3] - p[0]).length() <= kTiny)
    return;
  // An image without a usable resolution gets 100. The value only has to be non-zero: bx and by
  // are divided by it here and multiplied by it again wherever they are used, so it cancels out of
  // the size drawn.
  double rx = 0.0, ry = 0.0;
  m_image->defaultResolution(rx, ry);
  if (std::fabs(rx) <= kTiny)
    rx = 100.0;
  if (std::fabs(ry) <= kTiny)
    ry = 100.0;
  OdGeVector3d bx = (p[1] - p[0]) / rx;
  OdGeVector3d by = (p[3] - p[0]) / ry;
  const OdGeMatrix3d toWorld = outputToWorld(vectorizer);
  // The origin is the image's lower-left corner, and u and v each span one image pixel, not the
  // whole image. All three are given in output coordinates and converted to world coordinates
  // here.
  auto drawImage = [&](const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v) {
    vectorizer.rasterImageDc(toWorld * origin, toWorld * u, toWorld * v, m_image.get(), nullptr, 0,
                             false, 50.0, 50.0, 0.0);
  };

  if (data->m_firstFlag) { // fit to screen
    if (data->m_secondFlag) {
      const double width = (p[1] - p[0]).length(), height = (p[3] - p[0]).length();
      // k and m are the output lengths of one image pixel along each axis. The axis with the
      // smaller value is stretched to match the other, so the image covers the view and overflows
      // it. A 100 by 200 image in a 100 by 100 view has k = 1 and m = 0.5, so q = 2: the height
      // becomes 200, with a shift of 50 at the bottom and at the top.
      const double k = width / pixelWidth, m = height / pixelHeight;
      if (k > m) {
        const double q = k / m;
        const OdGeVector3d shift = unitOf(p[3] - p[0]) * ((height * q - height) / 2.0);
        // The corners serve the direct output and p[0] is also the origin for the vectorizer,
        // whose pixel vectors come from bx and by. Both have to be changed together to keep the
        // two paths alike.
        p[0] -= shift, p[1] -= shift, p[2] += shift, p[3] += shift;
        by *= q;
      } else if (k < m) {
        const double q = m / k;
        const OdGeVector3d shift = unitOf(p[1] - p[0]) * ((width * q - width) / 2.0);
        p[0] -= shift, p[3] -= shift, p[1] += shift, p[2] += shift;
        bx *= q;
      }
    }
    if (directs(directOutput, OdGsPropertiesDirectRenderOutput::kDirectRenderImage)) {
      directOutput->directRenderImage(p, m_image.get(), 0, 0);
      return;
    }
    drawImage(p[0], bx * rx / pixelWidth, by * ry / pixelHeight);
    return;
  }

  OdGsDeviceRect device;
  vectorizer.view().getViewport(device);
  // The viewport may run backwards on either axis, hence the absolute values. Converting before
  // subtracting avoids integer overflow for extreme coordinates.
  const double nx = std::fabs(double(device.x1) - double(device.x0));
  const double ny = std::fabs(double(device.y1) - double(device.y0));
  if (nx < 1.0 || ny < 1.0)
    return;
  // The output length of one device pixel along each axis. Offsets and scales are applied in this
  // unit: an offset of 10 moves the image by 10 device pixels from the view's centre, and a scale
  // of 1 draws one image pixel per device pixel.
  const double jx = bx.length() * rx / nx, jy = by.length() * ry / ny;
  OdGePoint3d centre = p[0] + bx * (rx / 2.0) + by * (ry / 2.0);
  const OdGeVector3d ux = unitOf(bx), uy = unitOf(by);
  if (data->m_firstNumber != 0.0)
    centre += ux * (data->m_firstNumber * jx);
  if (data->m_secondNumber != 0.0)
    centre += uy * (data->m_secondNumber * jy);
  bx = ux * (jx * data->m_thirdNumber);
  by = uy * (jy * data->m_fourthNumber);

  if (!data->m_thirdFlag) { // placed once
    const OdGeVector3d halfX = bx * (pixelWidth / 2.0), halfY = by * (pixelHeight / 2.0);
    if (directs(directOutput, OdGsPropertiesDirectRenderOutput::kDirectRenderImage)) {
      const OdGePoint3d corners[4] = {centre - halfX - halfY, centre + halfX - halfY,
                                      centre + halfX + halfY, centre - halfX + halfY};
      directOutput->directRenderImage(corners, m_image.get(), 0, 0);
      return;
    }
    // Only this path snaps the corner to a pixel; the direct output above receives the corners
    // unrounded.
    drawImage(snapToDevicePixel(vectorizer, centre - halfX - halfY), bx, by);
    return;
  }

  // Tiled: a tile without size would give an unbounded count.
  const OdGeVector3d tx = bx * pixelWidth, ty = by * pixelHeight;
  // The comparisons are negated so that a NaN length, which fails every comparison, also leaves
  // here.
  const double tileWidth = tx.length(), tileHeight = ty.length();
  if (!(tileWidth > kTiny) || !(tileHeight > kTiny))
    return;
  const OdGeVector3d utx = tx / tileWidth, uty = ty / tileHeight;
  const OdGePoint3d start = centre - tx / 2.0 - ty / 2.0;
  OdGePoint3d origin = start;
  // Steps from the centred tile by whole tiles to the last tile border at or before p[0], so the
  // pattern stays aligned with the centred tile. With a view 100 high and tiles 50 high, the
  // centred tile starts at 25; floor(-25 / 50) = -1 moves the origin to -25.
  origin += uty * (std::floor((p[0] - start).dotProduct(uty) / tileHeight) * tileHeight);
  origin += utx * (std::floor((p[0] - start).dotProduct(utx) / tileWidth) * tileWidth);
  // The extra tile makes up for the origin lying up to one tile before the view's corner. In a 100
  // by 100 view, tiles of 100 by 50 give 2 columns and 3 rows.
  const double columnCount = std::ceil((p[1] - p[0]).length() / tileWidth) + 1.0;
  const double rowCount = std::ceil((p[3] - p[0]).length() / tileHeight) + 1.0;
  // A tile far below a device pixel would ask for more tiles than there are pixels.
  if (!(columnCount * rowCount <= nx * ny + 4.0 * (nx + ny) + 4.0))
    return;
  // The counts are converted only after the limit above, because converting a double that does not
  // fit the integer type is undefined.
  const auto columns = OdUInt32(columnCount), rows = OdUInt32(rowCount);
  if (directs(directOutput, OdGsPropertiesDirectRenderOutput::kDirectRenderImage)) {
    // The outline covers the whole block of tiles, not the view, so it matches the counts passed
    // with it. The device divides it into columns and rows.
    const OdGePoint3d outline[4] = {origin, origin + tx * columnCount,
                                    origin + tx * columnCount + ty * rowCount,
                                    origin + ty * rowCount};
    directOutput->directRenderImage(outline, m_image.get(), columns, rows);
    return;
  }
  // Every tile's corner is computed from the origin by multiplication, so rounding errors do not
  // add up from tile to tile, and each corner is snapped on its own.
  for (OdUInt32 column = 0; column < columns; ++column)
    for (OdUInt32 row = 0; row < rows; ++row)
      drawImage(snapToDevicePixel(vectorizer, origin + tx * double(column) + ty * double(row)),
                tx / pixelWidth, ty / pixelHeight);
}

// --- ground plane, sky --------------------------------------------------------------------------

OdRxObjectPtr OdGsGroundPlaneBackgroundImpl::pseudoConstructor() {
  // Kind 3 has a drawer of its own even though its display is empty, so createForKind can answer
  // with an object for it.
  return OdRxObjectImpl<OdGsGroundPlaneBackgroundImpl>::createObject();
}

OdRxObjectPtr OdGsSkyBackgroundImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdGsSkyBackgroundImpl>::createObject();
}

// --- diagnostic grid ----------------------------------------------------------------------------

void OdGsRenderSettingsProperties::drawDiagnosticGrid(
    OdGsBaseVectorizer& vectorizer, OdGsPropertiesDirectRenderOutput* directOutput) {
  if (!vectorizer.hasView())
    return;
  OdGePoint2d lowerLeft, upperRight;
  vectorizer.getViewportDcCorners(lowerLeft, upperRight);
  OdGePoint3d corners[4] = {
      OdGePoint3d(lowerLeft.x, lowerLeft.y, 0.0), OdGePoint3d(upperRight.x, lowerLeft.y, 0.0),
      OdGePoint3d(upperRight.x, upperRight.y, 0.0), OdGePoint3d(lowerLeft.x, upperRight.y, 0.0)};
  // The path is chosen once for the whole grid, because the corners have to be converted before
  // the cell vectors are taken from them.
  const bool direct = directs(directOutput, OdGsPropertiesDirectRenderOutput::kDirectRenderPolygon);
  if (direct) {
    for (OdGePoint3d& corner : corners)
      corner = vectorizer.eyeToOutputTransform() * corner;
  }
  const OdGeVector3d bottom = corners[1] - corners[0], left = corners[3] - corners[0];
  const OdGeVector3d cellX = bottom / 8.0, cellY = left / 8.0;
  // Row 0 starts at the lower-left corner and rows go upwards. Each of the 64 cells is a polygon
  // of its own; on the vectorizer path its colour must be set before the polygon is drawn.
  for (OdInt32 row = 0; row < 8; ++row) {
    for (OdInt32 column = 0; column < 8; ++column) {
      const OdGePoint3d origin = corners[0] + cellX * double(column) + cellY * double(row);
      OdGePoint3d quad[4] = {origin, origin + cellX, origin + cellX + cellY, origin + cellY};
      const OdCmPackedColor color = odgsDiagnosticGridColor(row, column);
      if (direct) {
        directOutput->directRenderPolygon(4, quad, color);
        continue;
      }
      vectorizer.subEntityTraits().setTrueColor(color);
      vectorizer.polygonDc(4, quad);
    }
  }
}
