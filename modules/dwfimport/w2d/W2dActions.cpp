// The importer's actions on a W2D file: attributes and the drawing's information update the
// importer's state, drawables measure the sheet in the extents pass and become entities in the
// import pass, views and viewports set the layout's views and clipped viewport blocks, and the
// informational strings fill the drawing's summary information.

#include "modules/dwfimport/import/DwfImporter.h"
#include "modules/dwfimport/module/DwfProperties.h"
#include "modules/dwfimport/module/DwfStreamAdaptors.h"
#include "modules/dwfimport/w2d/W2dGouraud.h"
#include "modules/dwfimport/w2d/W2dImages.h"
#include "modules/dwfimport/w2d/W2dImportState.h"
#include "modules/dwfimport/w2d/W2dTables.h"

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "database/services/index/OdDbFilterAttach.h"
#include "geometry/curves/OdGeEllipArc2d.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "platform/dwf/W2dFile.h"
#include "runtime/objects/RxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TD_DWF_IMPORT {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTolerance = 1e-10;
// Loop types of hatch boundaries.
constexpr OdInt32 kDefaultLoop = 0;
// The sum of the external (1) and polyline (2) flags; the polyline flag makes appendLoop take
// vertices and bulges instead of edge curves.
constexpr OdInt32 kExternalPolylineLoop = 3;
// Text extents measured without the text's own transforms.
constexpr OdUInt32 kRawTextExtents = 4;

// Serves as the open, close and end-seek action in readW2dObjects, where the caller hands over the
// input stream and only reading and seeking need real work.
WT_Result doNothing(WT_File&) {
  return WT_Result::Success;
}
// Reports success without touching the position argument.
WT_Result tellNothing(WT_File&, std::int64_t&) {
  return WT_Result::Success;
}
// Leaves the flag as the toolkit passed it; reading stops on the result of process_next_object
// instead.
WT_Result endNothing(WT_File&, bool&) {
  return WT_Result::Success;
}

// The tilt of an ellipse, computed in single precision as the format's readers do.
float tiltAngle(std::uint16_t tilt) {
  // A full turn is 65536 units, so a tilt of 16384 gives about 1.5708, a quarter turn.
  return float(tilt) * 6.283185308f / 65536.0f;
}

// Puts an MText formatting code before the contents. Codes added later therefore stand earlier in
// the string, and each one applies to all the text after it.
OdString prefixed(const OdString& code, const OdString& contents) {
  OdString result = code;
  result += contents;
  return result;
}

// The mapped points with every point equal to the one kept before it dropped.
OdGePoint2dArray distinctPoints(const W2dCoordinateMapper& mapper, const WT_Logical_Point* points,
                                int count) {
  // Points are compared after mapping, so logical points that differ but map to the same place
  // also merge. Only neighbours are compared: A, A, B, A becomes A, B, A, and a closing point
  // equal to the first one stays.
  OdGePoint2dArray result;
  for (int i = 0; i < count; ++i) {
    const OdGePoint3d mapped = mapper.mapPoint(points[i]);
    const OdGePoint2d point(mapped.x, mapped.y);
    if (result.isEmpty() || !point.isEqualTo(result.last()))
      result.append(point);
  }
  return result;
}

// The empty bulge array makes every segment of the loop straight.
void appendPolylineLoop(OdDbHatch& hatch, const OdGePoint2dArray& points) {
  hatch.appendLoop(kExternalPolylineLoop, points, OdGeDoubleArray());
}

// Drawables measure the sheet in the extents pass; true when the import pass goes on.
bool importing(DwfImporter& importer, const WT_Drawable& drawable, WT_File& file) {
  if (importer.extentsPass()) {
    importer.mapper().addToExtents(drawable, file);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Attributes and the drawing's information

WT_Result onBackground(WT_Background& background, WT_File& file) {
  // The default action runs in both passes, while the drawing's property is written only in the
  // import pass.
  WT_Background::default_action(background, file);
  DwfImporter& importer = importerOf(file);
  if (!importer.extentsPass())
    importer.dwfProperties().setBackground(w2dBackgroundValue(background.color().rgba().rgba()));
  return WT_Result::Success;
}

// Stores the pattern in the rendition directly instead of through the default action, and only in
// the import pass, where fills are created.
WT_Result onFillPattern(WT_Fill_Pattern& pattern, WT_File& file) {
  if (!importerOf(file).extentsPass())
    file.rendition().fill_pattern() = pattern;
  return WT_Result::Success;
}

// The default action comes first because selectFont is given the rendition's font, not the
// opcode's.
WT_Result onFont(WT_Font& font, WT_File& file) {
  WT_Font::default_action(font, file);
  DwfImporter& importer = importerOf(file);
  if (!importer.extentsPass())
    importer.fonts().selectFont(file.rendition().font());
  return WT_Result::Success;
}

// Unlike the other attributes here, the default action also waits for the import pass. It must run
// before selectLayer, which is given the rendition's layer.
WT_Result onLayer(WT_Layer& layer, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importer.extentsPass()) {
    WT_Layer::default_action(layer, file);
    importer.tables().selectLayer(file.rendition().layer());
  }
  return WT_Result::Success;
}

// The node's name is sanitized before it reaches the tables. onViewport cancels the selection with
// number -1 and an empty name.
WT_Result onObjectNode(WT_Object_Node& node, WT_File& file) {
  WT_Object_Node::default_action(node, file);
  DwfImporter& importer = importerOf(file);
  if (!importer.extentsPass())
    importer.tables().selectObjectNode(node.object_node_num(),
                                       sanitizedName(node.object_node_name()));
  return WT_Result::Success;
}

// The paper size matters only to the extents pass, which sets up the mapper before the import pass
// maps points for entities. Units other than inches are taken as millimetres.
WT_Result onPlotInfo(WT_Plot_Info& info, WT_File& file) {
  WT_Plot_Info::default_action(info, file);
  DwfImporter& importer = importerOf(file);
  if (importer.extentsPass()) {
    importer.mapper().setPaperFromPlotInfo(info.paper_width(), info.paper_height(),
                                           info.paper_units() == WT_Plot_Info::Inches
                                               ? W2dCoordinateMapper::kInches
                                               : W2dCoordinateMapper::kMillimeters);
  }
  return WT_Result::Success;
}

// Each pass uses a different half of the opcode: the extents pass gives the transform to the
// mapper, and the import pass turns the unit's name into the database's INSUNITS value.
WT_Result onUnits(WT_Units& units, WT_File& file) {
  WT_Units::default_action(units, file);
  DwfImporter& importer = importerOf(file);
  if (importer.extentsPass())
    importer.mapper().setUnitsTransform(units.transform());
  else
    importer.database()->setINSUNITS(w2dInsUnits(OdString(units.units().unicode())));
  return WT_Result::Success;
}

// ---------------------------------------------------------------------------------------------
// Drawables

WT_Result onPolyline(WT_Polyline& polyline, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (importing(importer, polyline, file))
    importer.builder().addPolyline(polyline, file);
  return WT_Result::Success;
}

WT_Result onPolygon(WT_Polygon& polygon, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importing(importer, polygon, file))
    return WT_Result::Success;
  // One or two points enclose no area, so they are drawn as a polyline and not as a fill.
  if (polygon.count() <= 2) {
    importer.builder().addPolyline(polygon, file);
    return WT_Result::Success;
  }
  // Dropping repeated points can leave fewer than three, so the count is tested again before a
  // hatch is created; A, A, B, B passes the first test with 4 points but leaves only 2.
  const OdGePoint2dArray points =
      distinctPoints(importer.mapper(), polygon.points(), polygon.count());
  if (points.length() > 2)
    appendPolylineLoop(*createFillHatch(importer, file), points);
  return WT_Result::Success;
}

// Each marker becomes a point entity of its own, added through the tables like the other
// drawables.
WT_Result onPolymarker(WT_Polymarker& markers, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importing(importer, markers, file))
    return WT_Result::Success;
  for (int i = 0; i < markers.count(); ++i) {
    OdDbPointPtr point = newImportEntity<OdDbPoint>(importer);
    point->setPosition(importer.mapper().mapPoint(markers.points()[i]));
    importer.tables().addEntity(point.get(), file);
  }
  return WT_Result::Success;
}

// Turns the triangle strip into one outline: the points of even index run forward along one side,
// then those of odd index run back along the other. Five points give 0, 2, 4, 3, 1 and six give 0,
// 2, 4, 5, 3, 1. The result is one hatch loop, not one per triangle.
WT_Result onPolytriangle(WT_Polytriangle& strip, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importing(importer, strip, file))
    return WT_Result::Success;
  const int count = strip.count();
  std::vector<WT_Logical_Point> outline;
  // A negative count would turn into a huge size here, so it is raised to 0; the loops below then
  // add nothing either.
  outline.reserve(std::size_t(std::max(count, 0)));
  for (int i = 0; i < count; i += 2)
    outline.push_back(strip.points()[i]);
  // Starts at the highest odd index: 5 for a count of 6, and 3 for a count of 5.
  for (int i = (count % 2 == 0) ? count - 1 : count - 2; i > 0; i -= 2)
    outline.push_back(strip.points()[i]);
  const OdGePoint2dArray points =
      distinctPoints(importer.mapper(), outline.data(), int(outline.size()));
  if (points.length() > 2)
    appendPolylineLoop(*createFillHatch(importer, file), points);
  return WT_Result::Success;
}

WT_Result onContourSet(WT_Contour_Set& contours, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importing(importer, contours, file))
    return WT_Result::Success;
  // One hatch takes the loops of the whole set, so outer boundaries and the contours inside them
  // belong to the same fill.
  OdDbHatchPtr hatch = createFillHatch(importer, file);
  // Counts that add up to more than the set's points stop at the end of the points.
  int offset = 0;
  const int total = contours.total_points();
  for (int c = 0; c < contours.contours() && offset < total; ++c) {
    // A negative count is taken as 0, and a count too large is cut to what is left. With counts 4
    // and 10 over 9 points, the second contour gets 5.
    const int count = std::min<std::int64_t>(std::max(contours.counts()[c], 0), total - offset);
    const OdGePoint2dArray points =
        distinctPoints(importer.mapper(), contours.points() + offset, count);
    // Moves on even when the contour is too short to become a loop, because its points still take
    // up room in the shared array.
    offset += count;
    if (points.length() > 2)
      appendPolylineLoop(*hatch, points);
  }
  return WT_Result::Success;
}

// Chooses the entity by shape: a two-point polyline when a radius is 0, an ellipse entity when the
// radii differ, and a circle or an arc when they are equal. The zero cases must leave early, since
// the ellipse below divides one radius by the other.
WT_Result onOutlineEllipse(WT_Outline_Ellipse& ellipse, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importing(importer, ellipse, file))
    return WT_Result::Success;
  const WT_Logical_Point c = ellipse.position();
  const std::int32_t majorRadius = ellipse.major_radius();
  const std::int32_t minorRadius = ellipse.minor_radius();
  // Tested before the minor radius, so an ellipse with both radii 0 ends here as a line of no
  // length at its centre.
  if (majorRadius == 0) {
    const WT_Logical_Point points[] = {c, c};
    importer.builder().addPolyline(points, 2, file);
    return WT_Result::Success;
  }
  // With no minor radius the ellipse collapses onto its major axis. The line runs from one end of
  // the axis to the other through the centre: a radius of 100 with no tilt goes from c.x - 100 to
  // c.x + 100. The ends are cut to whole logical units, because the builder takes logical points
  // and maps them itself.
  if (minorRadius == 0) {
    const float angle = tiltAngle(ellipse.tilt());
    const auto m = static_cast<std::int32_t>(std::cos(angle) * float(majorRadius));
    const auto o = static_cast<std::int32_t>(std::sin(angle) * float(majorRadius));
    const WT_Logical_Point points[] = {{c.x - m, c.y - o}, {c.x + m, c.y + o}};
    importer.builder().addPolyline(points, 2, file);
    return WT_Result::Success;
  }
  const W2dCoordinateMapper& mapper = importer.mapper();
  const OdGePoint3d centre = mapper.mapPoint(c);
  double tilt = tiltAngle(ellipse.tilt());
  double major = mapper.scaleLength(majorRadius);
  double minor = mapper.scaleLength(minorRadius);
  // Equal start and end angles mean a full ellipse, not an empty one. Otherwise 65536 units make a
  // full turn, so 16384 becomes pi / 2.
  const bool closed = ellipse.start_angle() == ellipse.end_angle();
  double start = closed ? 0.0 : ellipse.start_angle() * 2.0 * kPi / 65536.0;
  double end = closed ? 2.0 * kPi : ellipse.end_angle() * 2.0 * kPi / 65536.0;
  // The ellipse entity wants the longer axis as its major one, with a ratio of at most 1. Swapping
  // the axes turns the major axis by 90 degrees, so the parameters go back by 90 degrees to keep
  // the same points. With radii 1 and 2 and a range of 90 to 180 degrees, the radii become 2 and
  // 1, the tilt grows by 90 degrees and the range becomes 0 to 90. A closed curve needs no shift.
  if (std::abs(minor) > std::abs(major)) {
    std::swap(major, minor);
    tilt += kPi / 2.0;
    if (!closed) {
      start -= kPi / 2.0;
      end -= kPi / 2.0;
    }
  }
  // Compares the whole-number radii from the file, so rounding in the scaled lengths cannot turn a
  // circle into an ellipse.
  if (majorRadius != minorRadius) {
    OdDbEllipsePtr curve = newImportEntity<OdDbEllipse>(importer);
    importer.tables().addEntity(curve.get(), file);
    // The length of the major axis vector carries the major radius, and the ratio gives the minor
    // one.
    curve->set(centre, OdGeVector3d::kZAxis,
               OdGeVector3d(std::cos(tilt) * major, std::sin(tilt) * major, 0.0),
               std::abs(minor / major), start, end);
  } else if (closed) {
    OdDbCirclePtr circle = newImportEntity<OdDbCircle>(importer);
    importer.tables().addEntity(circle.get(), file);
    circle->setCenter(centre);
    circle->setRadius(major);
  } else {
    OdDbArcPtr arc = newImportEntity<OdDbArc>(importer);
    importer.tables().addEntity(arc.get(), file);
    arc->setCenter(centre);
    arc->setRadius(major);
    arc->setStartAngle(start);
    arc->setEndAngle(end);
  }
  return WT_Result::Success;
}

WT_Result onFilledEllipse(WT_Filled_Ellipse& ellipse, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importing(importer, ellipse, file))
    return WT_Result::Success;
  OdDbHatchPtr hatch = createFillHatch(importer, file);
  const W2dCoordinateMapper& mapper = importer.mapper();
  const float tilt = tiltAngle(ellipse.tilt());
  const OdGePoint3d centre = mapper.mapPoint(ellipse.position());
  OdArray<OdGeCurve2d*> edges;
  // The axes are unit vectors a quarter turn apart, and the size comes from the two scaled radii.
  // The boundary is a curve, so it goes in as an edge loop and not as a polyline loop.
  edges.append(new OdGeEllipArc2d(
      OdGePoint2d(centre.x, centre.y), OdGeVector2d(std::cos(tilt), std::sin(tilt)),
      OdGeVector2d(std::cos(tilt + kPi / 2.0), std::sin(tilt + kPi / 2.0)),
      mapper.scaleLength(ellipse.major_radius()), mapper.scaleLength(ellipse.minor_radius())));
  hatch->appendLoop(kDefaultLoop, edges);
  return WT_Result::Success;
}

// The text's bounds set its rotation, obliquing and height (and width once the contents are
// laid out); returns the rotation.
double applyTextBounds(DwfImporter& importer, OdDbMText& mtext, const WT_Text& text,
                       OdString& contents) {
  // The corner b[0] is shared: b[0] to b[1] is the baseline and b[0] to b[3] the side. Neither may
  // have zero length, or its direction is undefined; onText checks this before the call.
  const auto& b = text.text_bounds();
  double a1 = std::atan2(double(b[1].y) - b[0].y, double(b[1].x) - b[0].x);
  const double a2 = std::atan2(double(b[3].y) - b[0].y, double(b[3].x) - b[0].x);
  // The obliquing is how far the side leans from upright. A baseline at 0 degrees and a side at 60
  // degrees give 90 - 60 = 30 degrees. The steps after it bring the difference of the two angles
  // back into the range of -180 to 180.
  double q = kPi / 2.0 - (a2 - a1);
  if (q > kPi)
    q -= 2.0 * kPi;
  else if (q < -kPi)
    q += 2.0 * kPi;
  // A lean of more than 90 degrees means the side points below the baseline. Turning the baseline
  // by half a turn gives an equivalent lean in range: a baseline at 0 and a side at -80 degrees
  // give a lean of 170, which becomes a rotation of 180 and a lean of -10.
  if (q < -kPi / 2.0 || q > kPi / 2.0) {
    a1 += kPi;
    q = q > 0.0 ? q - kPi : q + kPi;
  }
  OdString code;
  code.format(u"\\Q%g;", q * 180.0 / kPi);
  contents = prefixed(code, contents);
  mtext.setContents(contents);

  // The height is measured square to the baseline, not along the slanted side: a side of length
  // 100 at 60 degrees gives about 86.6 before textHeight converts it. The sine is negative when
  // the side runs clockwise from the baseline, hence the absolute value.
  const double d = std::hypot(double(b[3].x) - b[0].x, double(b[3].y) - b[0].y);
  const double height = std::abs(importer.fonts().textHeight(std::sin(a2 - a1) * d));
  if (height > kTolerance)
    mtext.setTextHeight(height);
  const double width =
      importer.mapper().scaleLength(std::hypot(double(b[1].x) - b[0].x, double(b[1].y) - b[0].y));
  // The width is measured only after the contents, obliquing and height are set, because the
  // layout depends on them. The factor stretches the text to its bounds: bounds 30 wide over a
  // layout 20 wide give 1.5. Contents with no measurable width get no factor, which also avoids
  // dividing by zero.
  const double laidOut = mtext.actualWidth();
  if (std::abs(laidOut) > kTolerance) {
    code.format(u"\\W%g;", width / laidOut);
    contents = prefixed(code, contents);
    mtext.setContents(contents);
  }
  // This includes the half turn added above, if there was one.
  return a1;
}

// Builds one MText from the string and the current font. Codes for underline, overline and spacing
// are put before the contents first; then either the text's bounds or the font's own values supply
// obliquing and width. The location is set near the end because it depends on the final rotation.
WT_Result onText(WT_Text& text, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (!importing(importer, text, file))
    return WT_Result::Success;
  OdDbDatabase* database = importer.database();
  const WT_Font& font = file.rendition().font();
  const std::int32_t flags = font.flags().value();
  OdString contents(text.string().unicode());
  const OdGePoint3d position = importer.mapper().mapPoint(text.position());

  OdDbMTextPtr mtext = newImportEntity<OdDbMText>(importer);
  mtext->setAttachment(OdDbMText::kBottomLeft);
  // A negative height (a font of negative height) is taken by its size.
  const double height = importer.fonts().textHeight(font.height().value());
  if (std::abs(height) > kTolerance)
    mtext->setTextHeight(std::abs(height));
  // With flag 0x2000 set, the font's rotation is not used, and the angle stays 0 unless the bounds
  // supply one further down.
  double rotation = 0.0;
  if ((flags & 0x2000) == 0)
    rotation = font.rotation().value() * 2.0 * kPi / 65636.0;

  const OdDbObjectId styleId = database->getTEXTSTYLE();
  if (!styleId.isNull())
    mtext->setTextStyle(styleId);
  // Stays zero for SHX fonts and when the database has no current text style, so the text is then
  // placed at the mapped position itself.
  OdGeVector3d offset;
  if (!styleId.isNull()) {
    OdGiTextStyle style;
    oddbGetGiTextStyle(styleId, style);
    if (!style.isShxFont()) {
      style.setTextSize(height);
      OdSmartPtr<OdGiContextForDbDatabase> context =
          OdRxObjectImpl<OdGiContextForDbDatabase>::createObject();
      context->setDatabase(database, false);
      OdGePoint3d minPoint;
      OdGePoint3d maxPoint;
      // Measures the plain string, before formatting codes are added to it.
      context->textExtentsByVectorizing(style, contents.wideChars(), contents.length(),
                                        kRawTextExtents, minPoint, maxPoint);
      // The lowest y of the extents is how far the glyphs reach below the baseline. The MText is
      // attached at its bottom left, so its location moves by this much to bring the baseline to
      // the file's position; with a lowest y of -2 it moves down by 2.
      offset = OdGeVector3d(0.0, minPoint.y, 0.0);
    }
  }

  if (font.style().underlined() || (flags & 0x8) != 0)
    contents = prefixed(u"\\L", contents);
  if ((flags & 0x10) != 0)
    contents = prefixed(u"\\O", contents);
  // 1024 is normal spacing and needs no code. 1536 gives a factor of 1.5, while 512 would give 0.5
  // and is raised to 0.75, the smallest tracking factor MText accepts; 4 is the largest.
  if (font.spacing().value() != 1024) {
    OdString code;
    code.format(u"\\T%.3g;", std::clamp(font.spacing().value() / 1024.0, 0.75, 4.0));
    contents = prefixed(code, contents);
  }

  // The bounds count only when flag 0x2000 is set and both edges from the first corner have some
  // length, since the angles are taken from those edges.
  const auto& bounds = text.text_bounds();
  if ((flags & 0x2000) != 0 && text.has_text_bounds() && !(bounds[0] == bounds[1]) &&
      !(bounds[0] == bounds[3])) {
    mtext->setContents(contents);
    rotation = applyTextBounds(importer, *mtext, text, contents);
  } else {
    OdString code;
    if (font.oblique().value() != 0) {
      code.format(u"\\Q%d;", static_cast<int>(font.oblique().value() * 360.0 / 65636.0));
      contents = prefixed(code, contents);
    }
    // 1024 stands for a factor of 1 and needs no code; 2048 gives 2.
    if (font.width_scale().value() != 1024) {
      code.format(u"\\W%.3g;", font.width_scale().value() / 1024.0);
      contents = prefixed(code, contents);
    }
    mtext->setContents(contents);
  }
  mtext->setRotation(rotation);
  // The offset was measured on unrotated text, so it has to turn with the text before it is added
  // to the position.
  offset.rotateBy(rotation, OdGeVector3d::kZAxis);
  mtext->setLocation(position + offset);
  importer.tables().addEntity(mtext.get(), file);
  return WT_Result::Success;
}

// Images and shaded drawables take part in the sheet's extents; what they import is the image
// and gradient side's.
template <class Drawable>
WT_Result measureOnly(Drawable& drawable, WT_File& file) {
  DwfImporter& importer = importerOf(file);
  if (importer.extentsPass())
    importer.mapper().addToExtents(drawable, file);
  return WT_Result::Success;
}

// ---------------------------------------------------------------------------------------------
// Views and viewports

WT_Result onView(WT_View& view, WT_File& file) {
  WT_View::default_action(view, file);
  DwfImporter& importer = importerOf(file);
  // The sheet view is set only in the import pass, and only when the extents pass has found
  // something to map. With several views in a file, the last one stays.
  if (importer.extentsPass() || !importer.mapper().hasExtents())
    return WT_Result::Success;
  importer.setSheetView(view.view());
  return WT_Result::Success;
}

WT_Result onNamedView(WT_Named_View& view, WT_File& file) {
  WT_Named_View::default_action(view, file);
  DwfImporter& importer = importerOf(file);
  if (importer.extentsPass())
    return WT_Result::Success;
  // The view's corners are in logical units and go through the same mapping as the drawables, so
  // the named view frames the imported entities.
  const OdGePoint3d lo = importer.mapper().mapPoint(view.view().minpt);
  const OdGePoint3d hi = importer.mapper().mapPoint(view.view().maxpt);
  const OdString name = sanitizedName(view.name());
  // A name with nothing left after sanitizing cannot be a table key, so such a view is skipped
  // before the table is opened for writing.
  if (name.isEmpty())
    return WT_Result::Success;
  OdDbViewTablePtr table =
      openAs<OdDbViewTable>(importer.database()->getViewTableId(), OdDb::kForWrite);
  OdDbViewTableRecordPtr record;
  // A view whose name is already in the table overwrites that record, which avoids a second record
  // under the same name.
  const OdDbObjectId id = table->getAt(name);
  if (id.isNull()) {
    record = OdDbViewTableRecord::createObject();
    // The name is set before the record is added, because the table finds its records by name.
    record->setName(name);
    table->add(record.get());
  } else {
    record = openAs<OdDbViewTableRecord>(id, OdDb::kForWrite);
  }
  // The absolute values keep the size positive whichever way round the two corners lie after
  // mapping.
  record->setHeight(std::abs(hi.y - lo.y));
  record->setWidth(std::abs(hi.x - lo.x));
  record->setCenterPoint(OdGePoint2d((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0));
  // With the target at the origin and the view looking along Z, the centre point above is in plain
  // sheet coordinates.
  record->setTarget(OdGePoint3d(0.0, 0.0, 0.0));
  record->setLensLength(50.0);
  record->setViewDirection(OdGeVector3d::kZAxis);
  record->setIsPaperspaceView(true);
  return WT_Result::Success;
}

WT_Result onViewport(WT_Viewport& viewport, WT_File& file) {
  WT_Viewport::default_action(viewport, file);
  DwfImporter& importer = importerOf(file);
  const WT_Contour_Set* contour = viewport.contour();
  if (importer.extentsPass()) {
    if (contour) {
      // The contour itself is measured before its bounds become the clip box. The box then stays
      // until another contour replaces it or the reading ends.
      importer.mapper().addToExtents(*contour, file);
      importer.mapper().setClipBox(contour->bounds(&file));
    }
    return WT_Result::Success;
  }
  // A viewport first returns to the layout's block, so viewport blocks lie side by side and are
  // not nested. One without a contour stops here, and the drawables after it go straight into the
  // layout.
  W2dTablesHelper& tables = importer.tables();
  OdDbObjectId layoutBlockId;
  {
    // The inner scope lets go of the layout before the tables switch blocks.
    OdDbLayoutPtr layout = tables.openCurrentLayout(OdDb::kForRead);
    layoutBlockId = layout->getBlockTableRecordId();
  }
  tables.setCurrentBlock(layoutBlockId);
  // The object node chosen before the viewport does not carry over into it.
  tables.selectObjectNode(-1, OdString());
  if (!contour)
    return WT_Result::Success;

  OdDbDatabase* database = importer.database();
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  {
    // The block must be in the table before the reference below can use its object id. The scope
    // closes the table again right after the addition.
    OdDbBlockTablePtr blocks = openAs<OdDbBlockTable>(database->getBlockTableId(), OdDb::kForWrite);
    block->setName(makeUniqueRecordName(u"Viewport", blocks.get(), 1));
    blocks->add(block.get());
  }

  OdDbBlockReferencePtr reference = newImportEntity<OdDbBlockReference>(importer);
  // The reference shows everything drawn in the viewport, so it is added as visible even if the
  // file's current visibility is off. This is a reference to the rendition's value, so the old
  // value is kept as a copy.
  WT_Visibility& visibility = file.rendition().visibility();
  const WT_Visibility kept = visibility;
  visibility = WT_Visibility(true);
  try {
    tables.addEntity(reference.get(), file);
  } catch (...) {
    // The rendition outlives this call, so the old visibility is put back on failure too.
    visibility = kept;
    throw;
  }
  visibility = kept;
  // Set after addEntity, so this colour replaces whatever the reference was given there.
  reference->setColorIndex(7);
  reference->setBlockTableRecord(block->objectId());
  reference->setScaleFactors(OdGeScale3d(1.0, 1.0, 1.0));
  // At the origin and with a scale of 1, the block's coordinates are the sheet's. Entities inside
  // it use the same mapper as those placed directly in the layout.
  reference->setPosition(OdGePoint3d(0.0, 0.0, 0.0));
  // From here on, entities are added to the new block, until the next viewport switches back.
  tables.setCurrentBlock(block.get());

  // Only the first contour makes the clip boundary. Its count is held between 0 and the number of
  // points in the set, so the loop cannot run past them.
  OdDbSpatialFilter::Points points;
  if (contour->contours() > 0) {
    const int count = std::min(std::max(contour->counts()[0], 0), contour->total_points());
    for (int i = 0; i < count; ++i) {
      const OdGePoint3d mapped = importer.mapper().mapPoint(contour->points()[i]);
      points.append(OdGePoint2d(mapped.x, mapped.y));
    }
    // The filter closes its boundary itself, so a repeated first point is dropped: a square given
    // as 5 points keeps 4.
    if (points.length() > 2 && points.last().isEqualTo(points[0]))
      points.removeAt(points.length() - 1);
  }
  // A contour of fewer than two points bounds nothing: the block stays unclipped.
  if (points.length() >= 2) {
    OdSmartPtr<OdDbSpatialFilter> filter = OdDbSpatialFilter::createObject();
    // Two points are read as opposite corners of a rectangle, more as a polygon. Front and back
    // clipping are off, so the boundary cuts only in the sheet's plane.
    filter->setBoundary(points, OdGeVector3d::kZAxis, 0.0, OdDbSpatialFilter::kClipOff,
                        OdDbSpatialFilter::kClipOff, true);
    oddbAttachFilter(reference.get(), filter.get());
  }
  return WT_Result::Success;
}

// ---------------------------------------------------------------------------------------------
// The drawing's information

template <class Information>
void storeSummary(Information& information, WT_File& file,
                  void (*store)(OdDbDatabaseSummaryInfo&, const OdString&)) {
  // The default action runs even when metadata is switched off; only the copy into the drawing is
  // skipped.
  Information::default_action(information, file);
  DwfImporter& importer = importerOf(file);
  if (importer.metadataOff())
    return;
  // The summary information is fetched, changed and put back as a whole, so fields stored by other
  // handlers are kept. Without the final put the change would not reach the database.
  OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(importer.database());
  store(*info, OdString(information.string().unicode()));
  oddbPutSummaryInfo(info.get());
}

// Defines a handler that stores a string through a setter of the summary information. The lambda
// captures nothing, which lets it pass as the plain function pointer that storeSummary takes.
#define W2D_SUMMARY_FIELD(Class, setter)                                                           \
  WT_Result on##Class(WT_##Class& information, WT_File& file) {                                    \
    storeSummary(information, file,                                                                \
                 [](OdDbDatabaseSummaryInfo& info, const OdString& text) { info.setter(text); });  \
    return WT_Result::Success;                                                                     \
  }
// The same for strings with no field of their own, which become custom entries. The key is written
// into the lambda by the macro, so nothing has to be captured.
#define W2D_SUMMARY_CUSTOM(Class, key)                                                             \
  WT_Result on##Class(WT_##Class& information, WT_File& file) {                                    \
    storeSummary(information, file, [](OdDbDatabaseSummaryInfo& info, const OdString& text) {      \
      info.appendCustom(key, text);                                                                \
    });                                                                                            \
    return WT_Result::Success;                                                                     \
  }
// The first argument gives both the toolkit's class and the handler's name, so the names keep
// their underscores, as in onCreation_Time, and must match those used in installActions.
W2D_SUMMARY_FIELD(Title, setTitle)
W2D_SUMMARY_FIELD(Subject, setSubject)
W2D_SUMMARY_FIELD(Author, setAuthor)
W2D_SUMMARY_FIELD(Keywords, setKeywords)
W2D_SUMMARY_FIELD(Comments, setComments)
W2D_SUMMARY_FIELD(Creator, setLastSavedBy)
W2D_SUMMARY_CUSTOM(Modification_Time, u"Modification time")
W2D_SUMMARY_CUSTOM(Description, u"Description")
W2D_SUMMARY_CUSTOM(Source_Filename, u"Source file name")
W2D_SUMMARY_CUSTOM(Source_Creation_Time, u"Source creation time")
W2D_SUMMARY_CUSTOM(Source_Modification_Time, u"Source modification time")
W2D_SUMMARY_CUSTOM(Copyright, u"Copyright")
W2D_SUMMARY_CUSTOM(Creation_Time, u"Creation time")
#undef W2D_SUMMARY_FIELD
#undef W2D_SUMMARY_CUSTOM

void installActions(WT_File& file) {
  // The same handlers serve both passes and ask the importer which one is running. They receive
  // only the opcode and the file, so readW2dObjects stores the importer in the file's user data
  // before this call.
  file.set_background_action(onBackground);
  file.set_fill_pattern_action(onFillPattern);
  file.set_font_action(onFont);
  file.set_layer_action(onLayer);
  file.set_object_node_action(onObjectNode);
  file.set_plot_info_action(onPlotInfo);
  file.set_units_action(onUnits);
  file.set_polyline_action(onPolyline);
  file.set_polygon_action(onPolygon);
  file.set_polymarker_action(onPolymarker);
  file.set_polytriangle_action(onPolytriangle);
  file.set_contour_set_action(onContourSet);
  file.set_outline_ellipse_action(onOutlineEllipse);
  file.set_filled_ellipse_action(onFilledEllipse);
  file.set_text_action(onText);
  file.set_view_action(onView);
  file.set_named_view_action(onNamedView);
  file.set_viewport_action(onViewport);
  file.set_author_action(onAuthor);
  file.set_comments_action(onComments);
  file.set_copyright_action(onCopyright);
  file.set_creation_time_action(onCreation_Time);
  file.set_creator_action(onCreator);
  file.set_description_action(onDescription);
  file.set_keywords_action(onKeywords);
  file.set_modification_time_action(onModification_Time);
  file.set_source_creation_time_action(onSource_Creation_Time);
  file.set_source_filename_action(onSource_Filename);
  file.set_source_modification_time_action(onSource_Modification_Time);
  file.set_subject_action(onSubject);
  file.set_title_action(onTitle);
  file.set_image_action(onImage);
  file.set_png_group4_image_action(onPngGroup4Image);
  file.set_gouraud_polyline_action(onGouraudPolyline);
  file.set_gouraud_polytriangle_action(onGouraudPolytriangle);
}

} // namespace

// Takes a box in logical units and shows it in the current layout: through the active viewport
// record for the model layout, or through a viewport entity for a paper layout.
void DwfImporter::setSheetView(const WT_Logical_Box& box) {
  // Set before the early returns, so viewSheetWithoutView does not try again even when no active
  // viewport was found.
  m_sheetViewSet = true;
  OdDbLayoutPtr layout = m_tables.openCurrentLayout(OdDb::kForWrite);
  const OdGePoint3d lo = m_mapper.mapPoint(box.minpt);
  const OdGePoint3d hi = m_mapper.mapPoint(box.maxpt);
  const OdGePoint2d centre((lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0);
  const double height = std::abs(hi.y - lo.y);
  const double width = std::abs(hi.x - lo.x);
  if (layout->modelType()) {
    OdDbViewportTablePtr table =
        openAs<OdDbViewportTable>(m_database->getViewportTableId(), OdDb::kForRead);
    const OdDbObjectId activeId = table->getActiveViewportId();
    // The table was needed only for the id and is released before the record is opened for
    // writing.
    table.release();
    if (activeId.isNull())
      return;
    OdDbViewportTableRecordPtr active = openAs<OdDbViewportTableRecord>(activeId, OdDb::kForWrite);
    active->setHeight(height);
    active->setWidth(width);
    active->setCenterPoint(centre);
    return;
  }
  // The first viewport in the array stands for the sheet; a layout that has none yet gets one
  // created.
  const OdDbObjectIdArray viewports = layout->getViewportArray();
  const OdDbObjectId viewportId =
      viewports.isEmpty() ? m_tables.createPaperViewport(layout.get()) : viewports[0];
  {
    OdDbViewportPtr viewport = openAs<OdDbViewport>(viewportId, OdDb::kForWrite);
    viewport->setHeight(height);
    viewport->setWidth(width);
    viewport->setCenterPoint(OdGePoint3d(centre.x, centre.y, 0.0));
    // The view height equals the viewport's height, so the sheet appears at a scale of 1 to 1: 200
    // units of paper show 200 units of drawing.
    viewport->setViewHeight(height);
    viewport->setViewCenter(centre);
  }
  // Done after the scope above has closed the viewport.
  layout->setActiveViewport(viewportId);
}

// The fallback for a sheet whose file set no view: it shows the full extents. It has to run after
// the import pass, because onView sets the flag there, and it does nothing when there are no
// extents.
void DwfImporter::viewSheetWithoutView() {
  if (!m_sheetViewSet && m_mapper.hasExtents())
    setSheetView(m_mapper.extents());
}

// Reads the objects of one file from start to end and calls the installed actions for each. It
// reports how the reading ended, how many objects were read and whether the budget stopped it.
W2dStreamEnd DwfImporter::readW2dObjects(DWFInputStream* stream, WT_File& file) {
  file.set_file_mode(WT_File::File_Read);
  // For DWFx the file keeps the stream actions it came with, and the stream argument is not used.
  if (!m_dwfx) {
    file.set_stream_user_data(stream);
    file.set_stream_read_action(dwfStreamReadAction);
    file.set_stream_seek_action(dwfStreamSeekAction);
    file.set_stream_open_action(doNothing);
    file.set_stream_close_action(doNothing);
    file.set_stream_end_seek_action(doNothing);
    file.set_stream_tell_action(tellNothing);
    file.set_stream_end_action(endNothing);
  }
  file.open();
  // Reading starts from a default font, so text that comes before a font opcode does not depend on
  // earlier state.
  file.rendition().font() = WT_Font();
  file.heuristics().set_user_data(this);
  installActions(file);
  W2dStreamEnd end;
  // The destructor also runs when an action throws, so the file is closed and the clip box emptied
  // on every way out. Without the reset, the last viewport's box would still be set for the next
  // reading.
  struct Closing {
    WT_File& file;
    W2dCoordinateMapper& mapper;
    ~Closing() {
      file.close();
      mapper.setClipBox(WT_Logical_Box());
    }
  } closing{file, m_mapper};
  // The result that ends the loop stays in the return value, so the caller can tell a normal end
  // from a failure. When the budget ends the loop, the result is still Success and only
  // budgetSpent shows why; the object that used up the budget is counted.
  while ((end.result = file.process_next_object()) == WT_Result::Success) {
    ++end.objects;
    if (objectBudgetSpent()) {
      end.budgetSpent = true;
      break;
    }
  }
  return end;
}

} // namespace TD_DWF_IMPORT
