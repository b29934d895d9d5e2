// Gouraud shaded W2D objects as database objects.

#include "modules/dwfimport/w2d/W2dGouraud.h"

#include "modules/dwfimport/import/DwfImporter.h"
#include "modules/dwfimport/module/DwfProperties.h"
#include "modules/dwfimport/w2d/W2dImportState.h"

#include "database/core/values/OdCmColor.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "platform/dwf/W2dFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace TD_DWF_IMPORT {

namespace {

constexpr OdInt32 kPredefined = 1;
constexpr OdInt32 kPolylineLoop = 2;
constexpr double kAxisTolerance = 1e-10;

// Alpha is dropped: red, green and blue alone make the database colour.
OdCmColor trueColorOf(const WT_RGBA32& color) {
  OdCmColor result;
  result.setRGB(color.red, color.green, color.blue);
  return result;
}

// The transform with its y and z axes rescaled to the length of its x axis, so that a hatch
// keeps its shape; a transform with a vanishing y or z axis stays as it is.
OdGeMatrix3d uniformCopy(const OdGeMatrix3d& transform) {
  OdGePoint3d origin;
  OdGeVector3d x, y, z;
  transform.getCoordSystem(origin, x, y, z);
  OdGeMatrix3d copy = transform;
  // The origin and the x axis are kept and only y and z change length: with axis lengths 2, 4 and
  // 1, y is multiplied by 0.5 and z by 2, so all three end at 2. The test keeps a vanishing length
  // out of the divisions.
  if (z.length() > kAxisTolerance && y.length() > kAxisTolerance) {
    const double length = x.length();
    copy.setCoordSystem(origin, x, y * (length / y.length()), z * (length / z.length()));
  }
  return copy;
}

struct ShadedPoint {
  OdGePoint2d point;
  WT_RGBA32 color;
};

// Orders by red, then green, then blue, without alpha, so that points of one colour become
// neighbours, which gradientAngle relies on.
bool byColour(const ShadedPoint& a, const ShadedPoint& b) {
  return std::array{a.color.red, a.color.green, a.color.blue} <
         std::array{b.color.red, b.color.green, b.color.blue};
}

// The direction of the gradient across the sorted triangle; false when none can be found.
bool gradientAngle(const std::array<ShadedPoint, 3>& sorted, double& angle) {
  const OdGePoint2d& p0 = sorted[0].point;
  const OdGePoint2d& p1 = sorted[1].point;
  const OdGePoint2d& p2 = sorted[2].point;
  const WT_RGBA32& c0 = sorted[0].color;
  const WT_RGBA32& c1 = sorted[1].color;
  const WT_RGBA32& c2 = sorted[2].color;
  // An edge between two points of one colour is a line of constant colour, so the gradient runs at
  // right angles to it: p0 at (0,0) and p1 at (10,0) give an angle of pi/2.
  if (c0 == c1) {
    angle = std::atan2(p1.y - p0.y, p1.x - p0.x) + std::numbers::pi / 2.0;
    return true;
  }
  if (c1 == c2) {
    angle = std::atan2(p2.y - p1.y, p2.x - p1.x) + std::numbers::pi / 2.0;
    return true;
  }
  const std::array<std::array<int, 3>, 3> channels = {
      std::array<int, 3>{c0.red, c1.red, c2.red}, std::array<int, 3>{c0.green, c1.green, c2.green},
      std::array<int, 3>{c0.blue, c1.blue, c2.blue}};
  for (const auto& channel : channels) {
    // A channel that is equal at p1 and p2 would make the divisor of k zero.
    if (channel[1] == channel[2])
      continue;
    // k leads from p2 through p1 to the point q = p2 - k(p2 - p1) where the channel has the same
    // value as at p0, and the angle is perpendicular to the line from p0 to q. Values 0, 50 and
    // 100 at (0,0), (5,5) and (10,0) give k = 2, q = (0,10) and an angle of pi.
    const double k = double(channel[2] - channel[0]) / double(channel[2] - channel[1]);
    angle = std::atan2((p2.x - p0.x) - k * (p2.x - p1.x), k * (p2.y - p1.y) - (p2.y - p0.y));
    return true;
  }
  return false;
}

} // namespace

WT_Result onGouraudPolyline(WT_Gouraud_Polyline& polyline, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (importer.extentsPass()) {
    importer.mapper().addToExtents(polyline, file);
    return WT_Result::Success;
  }
  if (importer.dwfProperties().processGradients() || polyline.count() == 0)
    return WT_Result::Success;
  OdDb2dPolylinePtr entity = newImportEntity<OdDb2dPolyline>(importer);
  // The polyline takes its general properties from the rendition here; the vertices appended
  // afterwards each bring their own colour.
  importer.tables().addEntity(entity.get(), file);
  for (int i = 0; i < polyline.count(); ++i) {
    OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setColor(trueColorOf(polyline.colors()[i]), true);
    vertex->setPosition(importer.mapper().mapPoint(polyline.points()[i]));
    entity->appendVertex(vertex.get());
  }
  return WT_Result::Success;
}

WT_Result onGouraudPolytriangle(WT_Gouraud_Polytriangle& triangle, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (importer.extentsPass()) {
    importer.mapper().addToExtents(triangle, file);
    return WT_Result::Success;
  }
  if (!importer.dwfProperties().processGradients() || triangle.count() != 3)
    return WT_Result::Success;

  // With a units transform the triangle is built in W2D coordinates and moved by the transform
  // made uniform; otherwise its points are mapped like every other entity's.
  const W2dCoordinateMapper& mapper = importer.mapper();
  const bool transformed = mapper.usesTransform();
  std::array<ShadedPoint, 3> sorted;
  for (int i = 0; i < 3; ++i) {
    const WT_Logical_Point& point = triangle.points()[i];
    const OdGePoint3d placed =
        transformed ? OdGePoint3d(point.x, point.y, 0.0) : mapper.mapPoint(point);
    sorted[std::size_t(i)] = {OdGePoint2d(placed.x, placed.y), triangle.colors()[i]};
  }
  // The sort puts the extreme colours at the two ends, so equal ends below mean one colour for the
  // whole triangle. Being stable, it keeps points of equal colour in stream order.
  std::stable_sort(sorted.begin(), sorted.end(), byColour);

  OdDbHatchPtr hatch = newImportEntity<OdDbHatch>(importer);
  OdGePoint2dArray loop;
  for (const ShadedPoint& shaded : sorted)
    loop.append(shaded.point);
  OdGeDoubleArray bulges;
  // One bulge per corner; zero makes each edge straight.
  bulges.resize(3, 0.0);
  hatch->appendLoop(kPolylineLoop, loop, bulges);

  const WT_RGBA32& c0 = sorted[0].color;
  const WT_RGBA32& c2 = sorted[2].color;
  if (c0 == c2) {
    hatch->setPattern(kPredefined, u"SOLID");
  } else {
    double angle = 0.0;
    // Leaving here comes before addEntity, so a hatch without a usable direction never reaches the
    // block.
    if (!gradientAngle(sorted, angle))
      return WT_Result::Success;
    hatch->setHatchObjectType(1);
    hatch->setGradient(kPredefined, u"LINEAR");
    const OdGeVector2d direction(std::cos(angle), std::sin(angle));
    OdCmColor colors[2] = {trueColorOf(c2), trueColorOf(c0)};
    // The colour of the point that comes first along the gradient direction must get the value
    // 0.0. For the direction (-1,0), p0 at (0,0) projects to 0 and p2 at (10,0) to -10, so c2
    // stays first and nothing is swapped.
    if (sorted[0].point.asVector().dotProduct(direction) <
        sorted[2].point.asVector().dotProduct(direction))
      std::swap(colors[0], colors[1]);
    const double values[2] = {0.0, 1.0};
    hatch->setGradientColors(2, colors, values);
    hatch->setGradientAngle(angle);
  }
  importer.tables().addEntity(hatch.get(), file);
  // Only raw W2D points still need moving; points that went through mapPoint are already in place
  // and would be moved twice.
  if (transformed)
    hatch->transformBy(uniformCopy(mapper.transform()));
  return WT_Result::Success;
}

} // namespace TD_DWF_IMPORT
