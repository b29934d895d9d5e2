/*
 * Works out the bounding boxes of simple entities from their stored geometry instead of from their
 * drawing, and offers that to the graphics system as a query callback. The query tries a line, a
 * lightweight polyline, an arc and a circle in turn, and declines with false whenever thickness,
 * width, bulges, a non-continuous linetype or an active overrule could make the drawn result
 * differ. The linetype test resolves ByLayer through the layer and refuses ByBlock. The callback
 * is installed and removed through the two functions at the end.
 */
#include "database/entities/base/OdDbKeptExtents.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/system/vectorizer/OdGsKeptExtents.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "runtime/objects/RxOverrule.h"

#include <cmath>

namespace {

constexpr double kFullTurn = 6.283185307179586;

// Whether the entity draws with a continuous linetype of its own or of its layer (ByBlock
// depends on what holds it).
bool drawsContinuous(const OdDbEntity& entity) {
  // The ByBlock and ByLayer ids belong to a database, so an entity outside one cannot be judged
  // and counts as not continuous.
  OdDbDatabase* database = entity.database();
  if (!database)
    return false;
  OdDbObjectId linetype = entity.linetypeId();
  if (linetype == database->getLinetypeByBlockId())
    return false;
  // ByLayer is resolved one step, by swapping in the layer's own linetype id; a layer that does
  // not open leaves the question undecided and so answers false.
  if (linetype == database->getLinetypeByLayerId()) {
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(entity.layerId().openObjectOrNull().get());
    if (layer.isNull())
      return false;
    linetype = layer->linetypeObjectId();
  }
  const OdDbLinetypeTableRecordPtr record =
      OdDbLinetypeTableRecord::cast(linetype.openObjectOrNull().get());
  // A linetype that cannot be opened counts as dashed, which costs only the shortcut and never
  // gives a wrong box.
  return !record.isNull() && record->numDashes() == 0;
}

OdGeExtents3d boxOf(const OdGeCircArc3d& arc) {
  const OdGeBoundBlock3d block = arc.orthoBoundBlock();
  return OdGeExtents3d(block.minPoint(), block.maxPoint());
}

// The boxes the accumulator of the extents pass makes of what these entities draw: a line's
// two points, a straight lightweight polyline's vertices, a circle's and an arc's curve.
bool keptExtents(const OdGiDrawable* drawable, OdGeExtents3d& extents) {
  if (OdRxOverrule::isOverruling())
    return false; // an overrule may draw otherwise
  if (const OdDbLinePtr line = OdDbLine::cast(drawable); !line.isNull()) {
    // Thickness extrudes the line, so its two end points would no longer bound what is drawn.
    if (line->thickness() != 0.0 || !drawsContinuous(*line))
      return false;
    // Starting from a fresh box keeps whatever the caller passed in out of the result.
    extents = OdGeExtents3d();
    extents.addPoint(line->startPoint()).addPoint(line->endPoint());
    return true;
  }
  if (const OdDbPolylinePtr polyline = OdDbPolyline::cast(drawable); !polyline.isNull()) {
    // Widths and bulges carry the outline beyond the vertices, so a box of the vertices holds only
    // without them.
    if (polyline->thickness() != 0.0 || polyline->getConstantWidth() != 0.0 ||
        polyline->hasWidth() || polyline->hasBulges() || !drawsContinuous(*polyline))
      return false;
    extents = OdGeExtents3d();
    for (OdUInt32 i = 0; i < polyline->numVerts(); ++i) {
      OdGePoint3d point;
      polyline->getPointAt(i, point);
      extents.addPoint(point);
    }
    return true;
  }
  if (const OdDbArcPtr arc = OdDbArc::cast(drawable); !arc.isNull()) {
    if (arc->thickness() != 0.0 || !drawsContinuous(*arc))
      return false;
    const OdGeVector3d normal = arc->normal();
    // Angles are in radians and an arc may cross the zero direction: from 5.5 to 0.5 the
    // difference is -5.0, and adding a full turn gives the true sweep of about 1.283.
    double sweep = arc->endAngle() - arc->startAngle();
    if (sweep < 0.0)
      sweep += kFullTurn;
    else if (sweep > kFullTurn)
      sweep = kFullTurn;
    // The start direction is built in the arc's own plane and then turned into world space. The
    // curve measures its angles from this vector, which is why it runs from 0 to sweep and not
    // from startAngle to endAngle.
    OdGeVector3d start(std::cos(arc->startAngle()), std::sin(arc->startAngle()), 0.0);
    start.transformBy(OdGeMatrix3d::planeToWorld(normal));
    // A zero-length start direction gives the curve no axis to measure from, so no box is offered.
    if (start.lengthSqrd() <= 0.0)
      return false;
    extents = boxOf(OdGeCircArc3d(arc->center(), normal, start, arc->radius(), 0.0, sweep));
    return true;
  }
  if (const OdDbCirclePtr circle = OdDbCircle::cast(drawable); !circle.isNull()) {
    if (circle->thickness() != 0.0 || !drawsContinuous(*circle))
      return false;
    const OdGeVector3d normal = circle->normal();
    // A full turn covers the same points wherever it begins, so any vector perpendicular to the
    // normal will do as reference.
    extents = boxOf(OdGeCircArc3d(circle->center(), normal, normal.perpVector(), circle->radius(),
                                  0.0, kFullTurn));
    return true;
  }
  return false;
}

} // namespace

void oddbInstallKeptExtents() {
  odgsSetKeptExtentsQuery(&keptExtents);
}

void oddbRemoveKeptExtents() {
  odgsSetKeptExtentsQuery(nullptr);
}
