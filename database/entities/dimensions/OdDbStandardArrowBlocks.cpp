/*
 * Builds the standard arrowhead blocks in a drawing's block table. The create function turns the
 * requested name into its standard spelling, adds a record of that name with its block begin and
 * end, then wraps the record in an ArrowBuilder and lets buildGeometry choose the shapes by name.
 * Each shape passes through the builder's append, which sets the ByBlock properties and puts the
 * entity in the record. The install and remove functions set and clear the create function as the
 * builder callback.
 */
#include "database/entities/dimensions/OdDbStandardArrowBlocks.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDimVarValues.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/text/OdString.h"

#include <initializer_list>

namespace {

// The six-digit values of the standard geometry (not the fractions they come near).
constexpr double kClosedHalfWidth = 0.166667;
// The sides run from the origin to x = -1, and atan(0.267949) is 15 degrees, so the two sides of
// _Open30 meet at 30 degrees.
constexpr double kOpen30HalfWidth = 0.267949;
constexpr double kDatumHalfHeight = 0.57735;
// The arc centre lies one radius from the origin, as sqrt(0.444888^2 + 0.091335^2) is about
// 0.454167. Changing one of these three values alone would pull the arcs off the origin.
constexpr double kIntegralCenterX = 0.444888;
constexpr double kIntegralCenterY = 0.091335;
constexpr double kIntegralRadius = 0.45416667;
// 102, 168, 282 and 348 degrees.
constexpr double kIntegralAngles[4] = {1.780235837034216, 2.9321531433504737, 4.921828490624009,
                                       6.073745796940266};

struct Segment {
  double x1, y1, x2, y2;
};

// Appends the entities of one block, each with colour and linetype ByBlock.
class ArrowBuilder {
public:
  // The ByBlock linetype id is fetched once and reused for each entity. The block is held as a
  // bare pointer, so it must outlive the builder.
  ArrowBuilder(OdDbBlockTableRecord* block, OdDbDatabase* database)
      : m_block(block), m_byBlockLinetype(database->getLinetypeByBlockId()) {}

  void lines(std::initializer_list<Segment> segments) {
    for (const Segment& segment : segments) {
      const OdDbLinePtr line = OdDbLine::createObject();
      line->setStartPoint(OdGePoint3d(segment.x1, segment.y1, 0.0));
      line->setEndPoint(OdGePoint3d(segment.x2, segment.y2, 0.0));
      append(line.get(), true);
    }
  }
  void circle(double radius) {
    const OdDbCirclePtr circle = OdDbCircle::createObject();
    circle->setCenter(OdGePoint3d::kOrigin);
    circle->setRadius(radius);
    append(circle.get(), true);
  }
  // Angles are in radians and the arc runs counter-clockwise from start to end. The radius is
  // fixed, so this serves _Integral only.
  void arc(double centerX, double centerY, double startAngle, double endAngle) {
    const OdDbArcPtr arc = OdDbArc::createObject();
    arc->setCenter(OdGePoint3d(centerX, centerY, 0.0));
    arc->setRadius(kIntegralRadius);
    arc->setStartAngle(startAngle);
    arc->setEndAngle(endAngle);
    append(arc.get(), true);
  }
  // A lightweight polyline of constant width through the points, each with the bulge.
  void polyline(std::initializer_list<OdGePoint2d> points, double bulge, double width,
                bool closed) {
    const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
    OdUInt32 index = 0;
    for (const OdGePoint2d& point : points)
      polyline->addVertexAt(index++, point, bulge);
    polyline->setConstantWidth(width);
    polyline->setClosed(closed);
    append(polyline.get(), false);
  }
  // Corners go in zigzag order, not round the outline: a solid is filled along 1-2-4-3, so corners
  // given in ring order would make a bow tie.
  void solid(std::initializer_list<OdGePoint3d> corners) {
    const OdDbSolidPtr solid = OdDbSolid::createObject();
    OdUInt16 index = 0;
    for (const OdGePoint3d& corner : corners)
      solid->setPointAt(index++, corner);
    append(solid.get(), false);
  }

private:
  // Colour index 0 is ByBlock. Polylines and solids pass false and keep the lineweight they were
  // created with.
  void append(OdDbEntity* entity, bool lineWeightByBlock) {
    entity->setColorIndex(0);
    entity->setLinetypeId(m_byBlockLinetype);
    if (lineWeightByBlock)
      entity->setLineWeight(OdDb::kLnWtByBlock);
    m_block->appendEntity(entity);
  }

  OdDbBlockTableRecord* m_block;
  OdDbObjectId m_byBlockLinetype;
};

// The comparison is exact, letter case included, so the name must already have its standard
// spelling: "_Dot" draws, "dot" would match no branch and leave the block empty.
void buildGeometry(const OdString& name, ArrowBuilder& b) {
  const double c = kClosedHalfWidth;
  const double d = kDatumHalfHeight;
  if (name == u"_Closed") {
    b.lines({{-1, c, 0, 0}, {0, 0, -1, -c}, {-1, c, -1, -c}, {0, 0, -1, 0}});
  } else if (name == u"_ClosedBlank") {
    b.lines({{-1, c, 0, 0}, {0, 0, -1, -c}, {-1, c, -1, -c}});
  } else if (name == u"_Dot") {
    // Bulge 1 makes each of the two segments a half circle, together a ring of radius 0.25. The
    // width of 0.5 reaches 0.25 to either side of it, which fills the disc from the centre out to
    // radius 0.5.
    b.polyline({OdGePoint2d(-0.25, 0), OdGePoint2d(0.25, 0)}, 1.0, 0.5, true);
    b.lines({{-0.5, 0, -1, 0}});
  } else if (name == u"_DotSmall") {
    // The same trick with a path radius of 0.0625: half the width added gives a filled disc of
    // radius 0.0625 + 0.25 = 0.3125.
    b.polyline({OdGePoint2d(-0.0625, 0), OdGePoint2d(0.0625, 0)}, 1.0, 0.5, true);
  } else if (name == u"_DotBlank") {
    b.circle(0.5);
    b.lines({{-0.5, 0, -1, 0}});
  } else if (name == u"_Oblique") {
    b.lines({{-0.5, -0.5, 0.5, 0.5}});
  } else if (name == u"_ArchTick") {
    b.polyline({OdGePoint2d(-0.5, -0.5), OdGePoint2d(0.5, 0.5)}, 0.0, 0.15, false);
  } else if (name == u"_Open") {
    b.lines({{-1, c, 0, 0}, {-1, -c, 0, 0}, {0, 0, -1, 0}});
  } else if (name == u"_Open90") {
    b.lines({{-0.5, 0.5, 0, 0}, {0, 0, -0.5, -0.5}, {0, 0, -1, 0}});
  } else if (name == u"_Open30") {
    const double h = kOpen30HalfWidth;
    b.lines({{-1, h, 0, 0}, {0, 0, -1, -h}, {0, 0, -1, 0}});
  } else if (name == u"_Origin") {
    b.circle(0.5);
    b.lines({{0, 0, -1, 0}});
  } else if (name == u"_Origin2") {
    b.circle(0.5);
    b.circle(0.25);
    b.lines({{-0.5, 0, -1, 0}});
  } else if (name == u"_Small") {
    b.circle(0.25);
  } else if (name == u"_BoxFilled") {
    b.solid({OdGePoint3d(-0.5, 0.5, 0), OdGePoint3d(0.5, 0.5, 0), OdGePoint3d(-0.5, -0.5, 0),
             OdGePoint3d(0.5, -0.5, 0)});
    b.lines({{-0.5, 0, -1, 0}});
  } else if (name == u"_BoxBlank") {
    b.lines({{-0.5, -0.5, 0.5, -0.5},
             {0.5, -0.5, 0.5, 0.5},
             {0.5, 0.5, -0.5, 0.5},
             {-0.5, 0.5, -0.5, -0.5},
             {-0.5, 0, -1, 0}});
  } else if (name == u"_DatumFilled") {
    // The third corner is repeated as the fourth, which reduces the solid to a triangle.
    b.solid({OdGePoint3d(0, d, 0), OdGePoint3d(-1, 0, 0), OdGePoint3d(0, -d, 0),
             OdGePoint3d(0, -d, 0)});
  } else if (name == u"_DatumBlank") {
    b.lines({{0, d, -1, 0}, {-1, 0, 0, -d}, {0, -d, 0, d}});
  } else if (name == u"_Integral") {
    // The second arc is the first turned by 180 degrees about the origin: its centre is negated
    // and its angles are 102 + 180 and 168 + 180. Both meet at the origin, forming the S shape.
    b.arc(kIntegralCenterX, -kIntegralCenterY, kIntegralAngles[0], kIntegralAngles[1]);
    b.arc(-kIntegralCenterX, kIntegralCenterY, kIntegralAngles[2], kIntegralAngles[3]);
  }
  // "_None" is an empty block.
}

} // namespace

OdDbObjectId oddbCreateStandardArrowBlock(const OdString& name, OdDbDatabase* database) {
  const OdString standardName = oddbStandardArrowBlockName(name);
  // Unknown names leave here, before the block table is opened for write.
  if (standardName.isEmpty())
    return OdDbObjectId();
  const OdDbObjectPtr tableObject = database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite);
  const OdDbBlockTablePtr table = OdDbBlockTable::castChecked(tableObject.get());
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  block->setName(standardName);
  // No search for an existing block of this name is made before the add.
  const OdDbObjectId blockId = table->add(block.get());
  block->openBlockBegin();
  block->openBlockEnd();
  ArrowBuilder builder(block.get(), database);
  buildGeometry(standardName, builder);
  return blockId;
}

void oddbInstallStandardArrowBlockBuilder() {
  oddbSetStandardArrowBlockBuilder(&oddbCreateStandardArrowBlock);
}

void oddbRemoveStandardArrowBlockBuilder() {
  oddbSetStandardArrowBlockBuilder(nullptr);
}
