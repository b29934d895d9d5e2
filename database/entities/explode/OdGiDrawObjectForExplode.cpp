/*
 * Turns what an entity draws into new database entities. The object is at once the vectorizer an
 * entity draws to and the destination of the simplified geometry, so explode runs one
 * vectorization and the draw callbacks build lines, polylines, arcs, solids, texts and meshes.
 * These pass through addEntity, which applies the model transform where the callback works in
 * model coordinates, hands on the current traits and stores the piece in m_entities; whole nested
 * entities go through appendEntity instead. explode gives the caller the collected pieces only
 * after the drawing has ended without an exception. The derived kinds override single callbacks to
 * give simpler geometry, to pass on block reference properties, or to treat dimensions, leaders
 * and hatches in their own way.
 */
#include "database/entities/explode/OdGiDrawObjectForExplode.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/curves/OdDbCurvesImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/polylines/OdDbPolylinesImpl.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/curves/OdGeCircArc2d.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/curves/OdGeCurve3d.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg2d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/polygon/OdGePolygon.h"
#include "geometry/surfaces/OdGePlaneFit.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdGiTypes.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdFormatDouble.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Vertex and row limit of the polyface and polygon meshes.
constexpr OdInt32 kMeshLimit = 32767;

// The vector divided by its length; the Z axis for a zero vector.
OdGeVector3d unitOr(const OdGeVector3d& vector) {
  // Lengths within the vector tolerance count as zero too, so a tiny, noisy vector gives the Z
  // axis and not a random direction.
  const double length = vector.length();
  return length > OdGeContext::tol.equalVector() ? vector / length : OdGeVector3d::kZAxis;
}

// The angle of a vector about the normal, from the X axis of the normal's plane system.
double angleInPlane(const OdGeVector3d& vector, const OdGeVector3d& normal) {
  // The result lies between minus pi and pi, so callers that need an angle from 0 to two pi add a
  // turn themselves. With the Z axis as normal, the vector (0, -1, 0) gives -pi/2, which text()
  // stores as 3*pi/2.
  OdGeVector3d inPlane = vector;
  inPlane.transformBy(OdGeMatrix3d::worldToPlane(normal));
  return inPlane.isZeroLength() ? 0.0 : std::atan2(inPlane.y, inPlane.x);
}

// A record's fonts equal the style's: font file, big font and typeface (letter case ignored).
bool sameFonts(const OdDbTextStyleTableRecord* record, const OdGiTextStyle& style) {
  // Character set and pitch are read because font() returns them, but they take no part in the
  // comparison. Bold and italic count only when there is a typeface, so two styles that name just
  // a font file match whatever their flags say.
  OdString typeface;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  record->font(typeface, bold, italic, charset, pitch);
  return record->fileName().compareIgnoringCase(style.fontFileName()) == 0 &&
         record->bigFontFileName().compareIgnoringCase(style.bigFontFileName()) == 0 &&
         typeface.compareIgnoringCase(style.typeface()) == 0 &&
         (typeface.isEmpty() || (bold == style.isBold() && italic == style.isItalic()));
}

// A file name with ".shx" appended when it has no '.'.
OdString shxName(const OdString& name) {
  // "txt" becomes "txt.shx", while "txt.shx" and a name with another extension stay as they are.
  return name.findChar(u'.') < 0 ? name + OdString(u".shx") : name;
}

// A new object of the class through its descriptor: OdError 254 when the class makes none.
template <class T>
OdSmartPtr<T> newEntity() {
  // The check sits here so that callers can use the pointer at once. If the error gets out of the
  // drawing, explode drops the pieces made so far and returns eCanNotExplodeEntity.
  OdSmartPtr<T> made = T::createObject();
  if (made.isNull())
    throw OdError(eNotInitializedYet);
  return made;
}

// Writes the numbers for the MText format codes in addMText, in fixed notation with a precision of
// ten.
OdString fixed(double value) {
  return odrxFormatDouble(value, 'f', 10);
}

} // namespace

OdGiDrawObjectForExplode::OdGiDrawObjectForExplode() {
  setContext(&m_context);
  // Every piece is made whatever its layer or visibility.
  setVectorizerFlags(kDrawInvisible | kDrawLayerOff | kDrawHidden);
  // The simplified geometry comes back to this same object, which is why the Proc and Out
  // overrides below are called at all. They receive world coordinates and therefore pass false to
  // addEntity, unlike polyline, polygon, text, ray and xline.
  output().setDestGeometry(*this);
  setDrawContext(&conveyorContext());
}

OdGiDrawObjectForExplode::~OdGiDrawObjectForExplode() {
  m_entities.clear();
}

// Appends the pieces of the entity to the caller's array and returns eOk only if at least one was
// added. Pieces are gathered in m_entities first, so a failure halfway leaves no partial result in
// the array.
OdResult OdGiDrawObjectForExplode::explode(const OdDbEntity* entity, OdRxObjectPtrArray& entities) {
  if (!entity)
    return eCanNotExplodeEntity;
  // The context needs the database before the drawing starts: the text callbacks ask it for styles
  // and for the current settings. An entity outside a database leaves it null, and the callbacks
  // test for that.
  m_context.setDatabase(entity->database());
  m_entities.clear();
  try {
    beginVectorization();
    try {
      beginExplode(entity);
      resetTraitsForDrawable(entity);
      OdDbDatabase* owner = database();
      // An annotative entity is drawn for the active viewport only when TILEMODE is 0, that is,
      // when a layout is current. In the other cases the id is set to null, which also removes
      // what an earlier explode left in this object.
      m_activeViewportId =
          owner && owner->getTILEMODE() == 0 && OdDbEntityImpl::getImpl(entity)->isAnnotative()
              ? owner->activeViewportId()
              : OdDbObjectId();
      drawEntity(entity);
    } catch (...) {
      // The vectorization is closed before the exception travels on, so beginVectorization has its
      // matching end on this path as well and the object can be used again.
      endVectorization();
      throw;
    }
    endVectorization();
  } catch (...) {
    // What was collected is dropped; the caller's array stays as it was.
    m_entities.clear();
    return eCanNotExplodeEntity;
  }
  // The array may already hold objects, so success is judged by growth and not by length. With
  // three objects on entry and no piece made, the length stays 3 and the result is
  // eCanNotExplodeEntity.
  const OdUInt32 before = entities.length();
  for (OdDbEntityPtr& made : m_entities)
    entities.append(OdRxObjectPtr(made.get()));
  m_entities.clear();
  return entities.length() > before ? eOk : eCanNotExplodeEntity;
}

// worldDraw returns false when the entity has more to show that depends on the viewport; only then
// is viewportDraw asked, and its pieces join those already collected.
void OdGiDrawObjectForExplode::drawEntity(const OdDbEntity* entity) {
  if (!entity->worldDraw(&worldDraw()))
    entity->viewportDraw(&viewportDraw());
}

OdGeMatrix3d OdGiDrawObjectForExplode::modelToWorldTransform() const {
  // Goes through getModelToWorldTransform, so a kind that overrides that method also decides what
  // addEntity applies to its pieces.
  OdGeMatrix3d transform;
  getModelToWorldTransform(transform);
  return transform;
}

// Stores an entity with the properties it already has. addEntity writes to m_entities itself, so
// an override of this method sees the whole copies from drawNestedEntity but not the pieces built
// from geometry.
void OdGiDrawObjectForExplode::appendEntity(OdDbEntity* entity) {
  m_entities.emplace_back(entity);
}

// Last step for a piece built from geometry: transform, traits, storage. Pass true for geometry in
// model coordinates and false for geometry already in world coordinates; a wrong flag moves the
// piece twice or not at all.
void OdGiDrawObjectForExplode::addEntity(OdDbEntity* entity, bool applyModelTransform) {
  // Takes a share in the piece, so it lives on when the caller's own pointer goes out of scope.
  OdDbEntityPtr made(entity);
  if (applyModelTransform) {
    const OdGeMatrix3d toWorld = modelToWorldTransform();
    // An entity may refuse a transform in place, as a circle does under unequal scaling.
    // getTransformedCopy can answer with a different object, so made is replaced by it. If that
    // fails too, the piece is left out without an error and the drawing goes on.
    if (!toWorld.isEqualTo(OdGeMatrix3d::kIdentity) && made->transformBy(toWorld) != eOk) {
      OdDbEntityPtr copy;
      if (made->getTransformedCopy(toWorld, copy) != eOk || copy.isNull())
        return;
      made = copy;
    }
  }
  // Read after the transform, so that a replacement copy receives the traits as well. Layer,
  // linetype and material are set only when the traits name one; colour, linetype scale,
  // lineweight and plot style type are written in any case.
  const OdGiSubEntityTraitsValues& traits = pieceTraits();
  const auto giveTraits = [&traits](OdDbEntity* entity) {
    OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(entity);
    if (traits.m_layer)
      impl->setLayerId(OdDbObjectId(traits.m_layer), false);
    // The whole colour: a true colour stays one.
    impl->m_entityColor = traits.m_color;
    if (traits.m_linetype)
      impl->setLinetypeId(OdDbObjectId(traits.m_linetype), false);
    impl->m_linetypeScale = traits.m_linetypeScale;
    impl->m_lineWeight = OdInt16(traits.m_lineWeight);
    impl->m_plotStyleNameType = OdUInt8(traits.m_plotStyleNameType);
    if (traits.m_material)
      impl->setMaterialId(OdDbObjectId(traits.m_material), false);
    if (traits.m_hasMapper)
      impl->setMaterialMapper(&traits.m_mapper);
  };
  giveTraits(made.get());
  // The vertices of polylines and meshes take them too (face records keep their own).
  OdDbObjectIteratorPtr vertices;
  // The four classes each have their own vertexIterator, so the class must be found first. For
  // other entities the iterator stays null and the loop below does nothing.
  if (const auto* flat = dynamic_cast<const OdDb2dPolyline*>(made.get()))
    vertices = flat->vertexIterator();
  else if (const auto* spatial = dynamic_cast<const OdDb3dPolyline*>(made.get()))
    vertices = spatial->vertexIterator();
  else if (const auto* faces = dynamic_cast<const OdDbPolyFaceMesh*>(made.get()))
    vertices = faces->vertexIterator();
  else if (const auto* grid = dynamic_cast<const OdDbPolygonMesh*>(made.get()))
    vertices = grid->vertexIterator();
  for (; !vertices.isNull() && !vertices->done(); vertices->step())
    if (const OdDbEntityPtr vertex = vertices->entity(OdDb::kForWrite))
      if (dynamic_cast<const OdDbVertex*>(vertex.get()))
        giveTraits(vertex.get());
  m_entities.push_back(made);
}

// --- Polylines, polygons, lines -------------------------------------------------------------

OdDbEntityPtr OdGiDrawObjectForExplode::lineOf(const OdGePoint3d& start, const OdGePoint3d& end) {
  // The points are stored as given; whether they are model or world coordinates is settled by the
  // flag the caller then passes to addEntity. Equal points are accepted and give a line of no
  // length, which the R12 ray relies on.
  const OdDbLinePtr line = OdDbLine::createObject();
  OdDbLineImpl* impl = OdDbLineImpl::getImpl(line.get());
  impl->m_startPoint = start;
  impl->m_endPoint = end;
  impl->m_thickness = pieceTraits().m_thickness;
  return line;
}

// Picks the simplest entity that holds the points: a line for two, a 2D polyline when they lie in
// one plane, otherwise a 3D polyline. Fewer than two points or a null list give a null pointer.
// The entity is only built here; the caller must add it.
OdDbEntityPtr OdGiDrawObjectForExplode::entityOfPoints(OdInt32 numVertices,
                                                       const OdGePoint3d* vertexList,
                                                       bool forceClosed) {
  if (numVertices < 2 || !vertexList)
    return OdDbEntityPtr();
  if (numVertices == 2)
    return lineOf(vertexList[0], vertexList[1]);
  OdInt32 count = numVertices;
  bool closed = false;
  // A last point equal to the first is turned into the closed flag instead of a doubled vertex. A
  // square given as five points becomes a closed polyline of four vertices.
  if (vertexList[count - 1].isEqualTo(vertexList[0])) {
    --count;
    closed = true;
  }
  OdGeVector3d normal;
  if (odgeComputePlaneNormal(vertexList, count, &normal) == kGeStatusOk) {
    // The computed normal may point up or down along Z. Both become plus Z, so that a flat path
    // keeps its plain x and y values instead of being stored in a mirrored plane system.
    if (normal.isParallelTo(OdGeVector3d::kZAxis))
      normal = OdGeVector3d::kZAxis;
    const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(normal);
    // The height of the plane is taken from the first point and stored once on the polyline, and
    // the vertices are reduced by it. A square at z = 5 gets elevation 5 and vertices with z = 0;
    // leaving the height in both places would store it twice.
    const double elevation = OdGePoint3d(vertexList[0]).transformBy(toPlane).z;
    const OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
    polyline->setNormal(normal);
    polyline->setElevation(elevation);
    polyline->setThickness(pieceTraits().m_thickness);
    for (OdInt32 i = 0; i < count; ++i) {
      OdGePoint3d point = vertexList[i];
      point.transformBy(toPlane);
      point.z -= elevation;
      const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
      vertex->setPosition(point);
      polyline->appendVertex(vertex.get());
    }
    if (closed || forceClosed)
      polyline->makeClosed();
    return polyline;
  }
  const OdDb3dPolylinePtr polyline = OdDb3dPolyline::createObject();
  for (OdInt32 i = 0; i < count; ++i) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(vertexList[i]);
    polyline->appendVertex(vertex.get());
  }
  if (closed)
    polyline->makeClosed();
  return polyline;
}

// These points are in model coordinates, in contrast to polylineProc and polylineOut, hence the
// true for the transform. The normal and the marker are not used.
void OdGiDrawObjectForExplode::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                        const OdGeVector3d*, OdGsMarker) {
  if (const OdDbEntityPtr made = entityOfPoints(numVertices, vertexList, false))
    addEntity(made.get(), true);
}

// The fill type and the number of corners choose the piece: an outline when filling is switched
// off, a solid for three or four corners, and the base vectorizer's treatment for the remaining
// counts.
void OdGiDrawObjectForExplode::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) {
  if (numVertices < 1 || !vertexList)
    return;
  if (pieceTraits().m_fillType == kOdGiFillNever) {
    if (const OdDbEntityPtr made = entityOfPoints(numVertices, vertexList, true))
      addEntity(made.get(), true);
    return;
  }
  if (numVertices == 3 || numVertices == 4) {
    // A solid numbers its corners in zigzag, so the last two change places on the way in. Corners
    // A, B, C, D go to positions 0, 1, 3 and 2; stored in plain order they would give a bow tie. A
    // triangle puts C in both position 3 and position 2.
    const OdDbSolidPtr solid = OdDbSolid::createObject();
    solid->setPointAt(0, vertexList[0]);
    solid->setPointAt(1, vertexList[1]);
    solid->setPointAt(3, vertexList[2]);
    solid->setPointAt(2, vertexList[numVertices == 4 ? 3 : 2]);
    OdGeVector3d normal;
    // The normal is set only when the corners define a plane. The cross product keeps the sense of
    // the drawing order: for (0,0), (1,0), (1,1), (0,1) it is (1,0,0) x (0,1,0), thus plus Z. If
    // the edges at the first corner are in line it is zero, and the fitted normal is used.
    if (odgeComputePlaneNormal(vertexList, numVertices, &normal) == kGeStatusOk) {
      // The corner polygon's own normal (corners 0, 1, 3, 2 in drawing order).
      const OdGeVector3d across =
          (vertexList[1] - vertexList[0]).crossProduct(vertexList[numVertices - 1] - vertexList[0]);
      solid->setNormal(across.isZeroLength() ? normal : across.normal());
    }
    solid->setThickness(pieceTraits().m_thickness);
    addEntity(solid.get(), true);
    return;
  }
  OdGiBaseVectorizer::polygon(numVertices, vertexList);
}

// Receives paths in world coordinates. polylineProc, and the circle and arc callbacks whose three
// points give no circle, end here as well.
void OdGiDrawObjectForExplode::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  if (const OdDbEntityPtr made = entityOfPoints(numPoints, vertexList, false))
    addEntity(made.get(), false);
}

void OdGiDrawObjectForExplode::polylineProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                            const OdGeVector3d*, const OdGeVector3d*, OdGsMarker) {
  polylineOut(numVertices, vertexList);
}

void OdGiDrawObjectForExplode::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex,
                                     OdUInt32 numSegs) {
  const OdDbPolylinePtr source = OdDbPolyline::cast(polyline.polyline().get());
  // Only a whole polyline backed by a database polyline can be copied as it stands, keeping its
  // bulges and widths. A start at 0 with a segment count of 0 means the whole; a partial run goes
  // to the base class.
  if (source.isNull() || fromIndex != 0 || numSegs != 0) {
    OdGiBaseVectorizer::pline(polyline, fromIndex, numSegs);
    return;
  }
  const OdDbPolylinePtr copy = OdDbPolyline::createObject();
  // The copy is what addEntity transforms and changes, so the source polyline in the drawing keeps
  // its state.
  copy->copyFromObject(source.get());
  addEntity(copy.get(), true);
}

// A run of segments of a polyline: a new polyline of them, in world coordinates.
void OdGiDrawObjectForExplode::plineProc(const OdGiPolyline& view, const OdGeMatrix3d* transform,
                                         OdUInt32 fromIndex, OdUInt32 numSegs) {
  // An empty polyline leaves at the next test, because index 0 is already past its end. That test
  // also keeps count - 1 below from wrapping round in unsigned arithmetic.
  const OdUInt32 count = view.numVerts();
  if (fromIndex >= count)
    return;
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  OdDbPolylineImpl* impl = OdDbPolylineImpl::getImpl(polyline.get());
  impl->m_normal = view.normal();
  impl->m_elevation = view.elevation();
  impl->m_thickness = view.thickness();
  impl->m_constantWidth = view.getConstantWidth();
  impl->m_plinegen = view.hasPlinegen() ? 1 : 0;
  // The segments drawn are fromIndex up to but not including last, and stop is the last vertex to
  // copy. A closed square drawn whole has 4 segments and stop 3, and stays closed. Two segments
  // from index 2 give last = 4 and copy vertices 2, 3 and 4, where 4 % 4 is vertex 0, as an open
  // run.
  const OdUInt32 segments = view.isClosed() ? count : count - 1;
  const OdUInt32 last = numSegs ? std::min(segments, fromIndex + numSegs) : segments;
  const bool closed = view.isClosed() && fromIndex == 0 && last == segments;
  const OdUInt32 stop = closed ? count - 1 : last;
  for (OdUInt32 index = fromIndex; index <= stop; ++index) {
    OdGePoint2d point;
    view.getPointAt(index % count, point);
    double startWidth = 0.0;
    double endWidth = 0.0;
    // The vertex that ends an open run starts no segment, so its bulge and widths stay zero.
    // Otherwise the next segment of the source, which is not part of the run, would leave its
    // values there.
    const bool segment = index < last;
    if (segment)
      view.getWidthsAt(index, startWidth, endWidth);
    impl->insertVertex(impl->m_vertices.length(), point, segment ? view.getBulgeAt(index) : 0.0,
                       startWidth, endWidth, 0);
  }
  impl->m_closed = closed ? 1 : 0;
  // The vertices were copied in the polyline's own coordinates, so the transform is applied here
  // and addEntity gets false. If the polyline cannot take the transform, the run gives no piece.
  if (transform && polyline->transformBy(*transform) != eOk)
    return;
  addEntity(polyline.get(), false);
}

// Common builder of the four ray and construction line callbacks; ray and xline come with model
// coordinates, rayProc and xlineProc with world coordinates.
void OdGiDrawObjectForExplode::addRay(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint,
                                      bool infiniteBothWays, bool applyModelTransform) {
  const OdDbEntityPtr made = infiniteBothWays ? OdDbEntityPtr(OdDbXline::createObject())
                                              : OdDbEntityPtr(OdDbRay::createObject());
  // The same implementation class is used to fill both kinds, so base point and direction are set
  // alike. Two equal points have no direction, and unitOr then gives the Z axis.
  OdDbRayImpl* impl = OdDbRayImpl::getImpl(made.get());
  impl->m_basePoint = basePoint;
  impl->m_unitDir = unitOr(throughPoint - basePoint);
  addEntity(made.get(), applyModelTransform);
}

void OdGiDrawObjectForExplode::xline(const OdGePoint3d& firstPoint,
                                     const OdGePoint3d& secondPoint) {
  addRay(firstPoint, secondPoint, true, true);
}

void OdGiDrawObjectForExplode::ray(const OdGePoint3d& basePoint, const OdGePoint3d& throughPoint) {
  addRay(basePoint, throughPoint, false, true);
}

void OdGiDrawObjectForExplode::rayProc(const OdGePoint3d& basePoint,
                                       const OdGePoint3d& throughPoint) {
  addRay(basePoint, throughPoint, false, false);
}

void OdGiDrawObjectForExplode::xlineProc(const OdGePoint3d& firstPoint,
                                         const OdGePoint3d& secondPoint) {
  addRay(firstPoint, secondPoint, true, false);
}

// --- Circles and arcs -------------------------------------------------------------------------

void OdGiDrawObjectForExplode::circleProc(const OdGePoint3d& center, double radius,
                                          const OdGeVector3d& normal, const OdGeVector3d*) {
  // The centre is already in world coordinates. The extrusion argument is not used; the thickness
  // of the circle comes from the current traits.
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  OdDbCircleImpl* impl = OdDbCircleImpl::getImpl(circle.get());
  impl->m_center = center;
  impl->m_radius = radius;
  impl->m_normal = unitOr(normal);
  impl->m_thickness = pieceTraits().m_thickness;
  addEntity(circle.get(), false);
}

void OdGiDrawObjectForExplode::circleProc(const OdGePoint3d& firstPoint,
                                          const OdGePoint3d& secondPoint,
                                          const OdGePoint3d& thirdPoint,
                                          const OdGeVector3d* extrusion) {
  OdGiArcByCenter arc;
  // Three points in a line lie on no circle. The path through them is then kept as a polyline, so
  // the drawing does not lose the piece.
  if (!odgiArcThroughPoints(firstPoint, secondPoint, thirdPoint, arc)) {
    const OdGePoint3d points[3] = {firstPoint, secondPoint, thirdPoint};
    polylineOut(3, points);
    return;
  }
  circleProc(arc.center, arc.radius, arc.normal, extrusion);
}

void OdGiDrawObjectForExplode::circularArcProc(const OdGePoint3d& start, const OdGePoint3d& point,
                                               const OdGePoint3d& end, OdGiArcType arcType,
                                               const OdGeVector3d* extrusion) {
  OdGiArcByCenter arc;
  // Same fallback as for the circle: points that give no arc are kept as a path of three points.
  // Otherwise the centre form below does the work, fill included.
  if (!odgiArcThroughPoints(start, point, end, arc)) {
    const OdGePoint3d points[3] = {start, point, end};
    polylineOut(3, points);
    return;
  }
  circularArcProc(arc.center, arc.radius, arc.normal, arc.startVector, arc.sweep, arcType,
                  extrusion);
}

void OdGiDrawObjectForExplode::circularArcProc(const OdGePoint3d& center, double radius,
                                               const OdGeVector3d& normal,
                                               const OdGeVector3d& startVector, double sweepAngle,
                                               OdGiArcType arcType, const OdGeVector3d* extrusion) {
  // An arc with an extrusion vector is left to the simplifier, which breaks it down into simpler
  // output; the arc entity below is made only for arcs without one.
  if (extrusion) {
    OdGiGeometrySimplifier::circularArcProc(center, radius, normal, startVector, sweepAngle,
                                            arcType, extrusion);
    return;
  }
  const OdGeVector3d axis = unitOr(normal);
  const double a = angleInPlane(startVector, axis);
  const OdDbArcPtr arc = OdDbArc::createObject();
  OdDbArcImpl* impl = OdDbArcImpl::getImpl(arc.get());
  impl->m_center = center;
  impl->m_radius = radius;
  impl->m_normal = axis;
  impl->m_thickness = pieceTraits().m_thickness;
  // An arc entity runs counter-clockwise from its start angle to its end angle, so a negative
  // sweep swaps the two. Starting at 90 degrees with a sweep of -90, the arc is stored from 0 to
  // 90.
  double startAngle = sweepAngle > 0.0 ? a : a + sweepAngle;
  double endAngle = sweepAngle > 0.0 ? a + sweepAngle : a;
  // fmod keeps the sign of its first argument, so a negative remainder needs one more turn to come
  // into the range from 0 to two pi: -30 degrees is stored as 330.
  startAngle = std::fmod(startAngle, kTwoPi);
  if (startAngle < 0.0)
    startAngle += kTwoPi;
  endAngle = std::fmod(endAngle, kTwoPi);
  if (endAngle < 0.0)
    endAngle += kTwoPi;
  impl->m_startAngle = startAngle;
  impl->m_endAngle = endAngle;
  addEntity(arc.get(), false);
  if (arcType == kOdGiArcSimple)
    return;
  // The fill: a solid hatch bounded by the arc and its chord or its two radii.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::worldToPlane(axis);
  // Maps a world point into the plane system of the axis and drops its height, because the hatch
  // edges are two-dimensional.
  const auto planar = [&](const OdGePoint3d& point) {
    const OdGePoint3d mapped = OdGePoint3d(point).transformBy(toPlane);
    return OdGePoint2d(mapped.x, mapped.y);
  };
  const OdGeVector3d startRadius = unitOr(startVector) * radius;
  const OdGePoint3d first = center + startRadius;
  // The point at half the sweep fixes which way round the edge runs, as the two ends alone would
  // fit both arcs of the circle. For radius 2 about the origin and a sweep of pi, the three points
  // are (2,0), (0,2) and (-2,0).
  const OdGePoint3d middle = center + OdGeVector3d(startRadius).rotateBy(sweepAngle / 2.0, axis);
  const OdGePoint3d last = center + OdGeVector3d(startRadius).rotateBy(sweepAngle, axis);
  // The hatch takes the edges and deletes them.
  auto* boundary = new OdGeCircArc2d();
  boundary->set(planar(first), planar(middle), planar(last));
  OdArray<OdGeCurve2d*> edges;
  edges.append(boundary);
  // The edges follow each other end to start, so the loop closes: for a sector the arc, then last
  // point to centre and centre to first point; otherwise the arc and its chord back to the first
  // point.
  if (arcType == kOdGiArcSector) {
    edges.append(new OdGeLineSeg2d(planar(last), planar(center)));
    edges.append(new OdGeLineSeg2d(planar(center), planar(first)));
  } else {
    edges.append(new OdGeLineSeg2d(planar(last), planar(first)));
  }
  const OdDbHatchPtr hatch = newEntity<OdDbHatch>();
  hatch->setNormal(axis);
  hatch->setPattern(1, OdString(u"SOLID"));
  hatch->appendLoop(16, edges);
  addEntity(hatch.get(), false);
}

// --- Text -----------------------------------------------------------------------------------

void OdGiDrawObjectForExplode::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                    const OdGeVector3d& direction, double height, double width,
                                    double obliquingAngle, const OdString& message) {
  // Text without a style of its own: it gets the drawing's Standard text style, and its size and
  // width factor come from the arguments. Text that is empty or only spaces makes no entity.
  OdString string = message;
  string.trimTrailingSpaces();
  if (string.isEmpty())
    return;
  const OdDbTextPtr made = newEntity<OdDbText>();
  if (OdDbDatabase* drawing = database())
    made->setTextStyle(drawing->getTextStyleStandardId());
  const OdGeVector3d plane = unitOr(normal);
  const double rotation = angleInPlane(direction, plane);
  made->setNormal(plane);
  made->setPosition(position);
  made->setRotation(rotation < 0.0 ? rotation + kTwoPi : rotation);
  made->setThickness(pieceTraits().m_thickness);
  // Zero or negative sizes are not passed on, so the new text keeps its default height or width
  // factor in that case.
  if (height > 0.0)
    made->setHeight(height);
  if (width > 0.0)
    made->setWidthFactor(width);
  // The error is caught right here because a slant that the text refuses should cost only the
  // slant, not the whole explode.
  try {
    made->setOblique(obliquingAngle);
  } catch (const OdError&) {
    // Beyond the slant a text can take: upright.
  }
  made->setTextString(string);
  addEntity(made.get(), true);
}

void OdGiDrawObjectForExplode::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                    const OdGeVector3d& direction, const OdChar* text,
                                    OdInt32 length, bool raw, const OdGiTextStyle* style) {
  if (!text || !style)
    return;
  // A negative length means that the string ends at its terminator; otherwise exactly that many
  // characters are taken.
  OdString string = length < 0 ? OdString(text) : OdString(text, length);
  string.trimTrailingSpaces();
  if (string.isEmpty())
    return;
  // Mirrored and vertical text must become a single-line text, since addMText writes no code for
  // these properties and would lose them. Other styled text becomes MText unless styledTextAsText
  // asks for single-line text.
  if (styledTextAsText() || style->isBackward() || style->isUpsideDown() || style->isVertical())
    addStyledText(position, normal, direction, string, raw, *style);
  else
    addMText(position, normal, direction, string, *style);
}

void OdGiDrawObjectForExplode::addStyledText(const OdGePoint3d& position,
                                             const OdGeVector3d& normal,
                                             const OdGeVector3d& direction, const OdString& message,
                                             bool raw, const OdGiTextStyle& style) {
  const OdDbTextPtr made = newEntity<OdDbText>();
  // A style of the drawing with the same fonts is preferred. Without one the current text style is
  // used, so the letters may look different, while size, width factor and slant are still set on
  // the text itself.
  OdDbObjectId styleId = textStyleIdFor(style);
  if (styleId.isNull())
    if (OdDbDatabase* drawing = database())
      styleId = drawing->getTEXTSTYLE();
  if (!styleId.isNull())
    made->setTextStyle(styleId);
  const OdGeVector3d plane = unitOr(normal);
  const double rotation = angleInPlane(direction, plane);
  made->setNormal(plane);
  made->setPosition(position);
  made->setRotation(rotation < 0.0 ? rotation + kTwoPi : rotation);
  made->setThickness(pieceTraits().m_thickness);
  if (style.textSize() > 0.0)
    made->setHeight(style.textSize());
  if (style.xScale() > 0.0)
    made->setWidthFactor(style.xScale());
  try {
    made->setOblique(style.obliquingAngle());
  } catch (const OdError&) {
    // Beyond the slant a text can take: upright.
  }
  made->mirrorInX(style.isBackward());
  made->mirrorInY(style.isUpsideDown());
  OdString string = message;
  // Raw text has to show its percent signs, so "50%%d" is stored as "50%%%%d". This must come
  // before the underline and overline codes are put in front, or those would be doubled as well
  // and stop working.
  if (raw)
    string.replaceSubstring(u"%%", u"%%%%");
  if (style.isUnderlined())
    string = OdString(u"%%U") + string;
  if (style.isOverlined())
    string = OdString(u"%%O") + string;
  made->setTextString(string);
  addEntity(made.get(), true);
}

void OdGiDrawObjectForExplode::addMText(const OdGePoint3d& position, const OdGeVector3d& normal,
                                        const OdGeVector3d& direction, const OdString& message,
                                        const OdGiTextStyle& style) {
  // Builds an MText whose look sits in format codes ahead of the contents, so that font, width,
  // tracking and slant are kept without a matching text style in the drawing.
  const OdDbMTextPtr made = newEntity<OdDbMText>();
  const OdGeVector3d plane = unitOr(normal);
  const double rotation = angleInPlane(direction, plane);
  OdGePoint3d location = position;
  if (OdDbDatabase* drawing = database()) {
    made->setTextStyle(drawing->getTEXTSTYLE());
    // Measures the string with the style to learn where its top left corner lies. Only a drawing
    // can supply this; without one the text is placed at the position itself and gets no width.
    OdStaticRxObject<OdGiContextForDbDatabase> measuring;
    measuring.setDatabase(drawing);
    OdGePoint3d low, high, end;
    measuring.textExtentsByVectorizing(style, message.wideChars(), message.length(), 0, low, high,
                                       &end);
    // The position given lies on the baseline, while the MText is attached at its top left. The
    // offset leads from one to the other: with low.x = 0, high.y = 2.5 and a text size of 3 it is
    // (0, 3). It is turned by the rotation within the plane first and taken to world coordinates
    // after that.
    OdGeVector3d offset(low.x, std::max(high.y, style.textSize()), 0.0);
    offset.rotateBy(rotation, OdGeVector3d::kZAxis);
    location += offset.transformBy(OdGeMatrix3d::planeToWorld(plane));
    if (end.x > 0.0)
      made->setWidth(end.x);
  }
  made->setNormal(plane);
  made->setAttachment(OdDbMText::kTopLeft);
  made->setLocation(location);
  made->setRotation(rotation);
  if (style.textSize() > 0.0)
    made->setTextHeight(style.textSize());

  // SHX fonts use the code \F with file names, for example "\Ftxt.shx,big.shx;". Others use \f
  // with a typeface and its flags, such as "\fArial|b1|i0|c0|p0;" for bold; if the typeface is
  // empty, the font file name takes its place.
  OdString font;
  if (style.isShxFont()) {
    font = OdString(u"\\F") + shxName(style.fontFileName());
    if (!style.bigFontFileName().isEmpty())
      font += OdString(u",") + shxName(style.bigFontFileName());
    font += OdString(u";");
  } else {
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    OdString typeface = style.typeface(bold, italic, charset, pitch);
    if (typeface.isEmpty())
      typeface = style.fontFileName();
    font.format(u"\\f%ls|b%d|i%d|c%d|p%d;", typeface.wideChars(), bold ? 1 : 0, italic ? 1 : 0,
                charset, pitch);
  }
  OdString oblique;
  if (style.obliquingAngle() != 0.0)
    oblique.format(u"\\Q%ls;", fixed(style.obliquingAngle()).wideChars());
  OdString prefix;
  // Example with plain text: the font code, then \W and \T with the width factor and tracking,
  // then \o\l. Capital \O and \L switch overline and underline on and the small letters switch
  // them off, so both states are written out.
  prefix.format(u"%ls\\W%ls;\\T%ls;%ls\\%lc\\%lc", font.wideChars(),
                fixed(style.xScale()).wideChars(), fixed(style.trackingPercent()).wideChars(),
                oblique.wideChars(), style.isOverlined() ? u'O' : u'o',
                style.isUnderlined() ? u'L' : u'l');
  OdString contents = message;
  // A lone brace or backslash would be read as formatting and vanish, so it gets a backslash in
  // front: "{" becomes "\{".
  if (contents.length() == 1 &&
      (contents.wideChars()[0] == u'{' || contents.wideChars()[0] == u'}' ||
       contents.wideChars()[0] == u'\\'))
    contents = OdString(u"\\") + contents;
  made->setContents(prefix + contents);
  addEntity(made.get(), true);
}

// Looks for a text style of the drawing with the same fonts, first under the style's own name and
// then through the whole table. Returns a null id if there is no drawing, no table or no match;
// nothing is created here.
OdDbObjectId OdGiDrawObjectForExplode::textStyleIdFor(const OdGiTextStyle& style) {
  OdDbDatabase* drawing = database();
  if (!drawing)
    return OdDbObjectId();
  const OdDbTextStyleTablePtr table =
      OdDbTextStyleTable::cast(drawing->getTextStyleTableId().openObjectOrNull().get());
  if (table.isNull())
    return OdDbObjectId();
  // The name alone is not enough: the drawing may hold a style of that name with other fonts. In
  // that case the search goes on through the table.
  if (!style.styleName().isEmpty()) {
    const OdDbObjectId named = table->getAt(style.styleName());
    if (!named.isNull()) {
      const OdDbTextStyleTableRecordPtr record =
          OdDbTextStyleTableRecord::cast(named.openObjectOrNull().get());
      if (!record.isNull() && sameFonts(record.get(), style))
        return named;
    }
  }
  // The first match in table order wins. Records for shape files are passed over, as they hold
  // shapes and not letters for text. Size, width and slant are not compared; callers set these on
  // the text.
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbTextStyleTableRecordPtr record =
        OdDbTextStyleTableRecord::cast(it->getRecord().get());
    if (!record.isNull() && !record->isShapeFile() && sameFonts(record.get(), style))
      return it->getRecordId();
  }
  return OdDbObjectId();
}

OdDbObjectId OdGiDrawObjectForExplode::findOrMakeTextStyle(const OdGiTextStyle& style) {
  // The qualified name calls exactly the look-up above, even where a derived kind overrides
  // textStyleIdFor, so such an override can call this method without endless recursion.
  const OdDbObjectId found = OdGiDrawObjectForExplode::textStyleIdFor(style);
  OdDbDatabase* drawing = database();
  if (!found.isNull() || !drawing)
    return found;
  // The table is opened again, this time for writing, and only when a record really has to be
  // added.
  const OdDbTextStyleTablePtr table = OdDbTextStyleTable::cast(
      drawing->getTextStyleTableId().openObjectOrNull(OdDb::kForWrite).get());
  if (table.isNull())
    return found;
  const OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
  // An SHX style may carry its font name as typeface only; the record needs it as file name. For
  // other fonts the typeface and its flags are set as well.
  OdString fileName = style.fontFileName();
  if (style.isShxFont() && fileName.isEmpty())
    fileName = style.typeface();
  record->setFileName(fileName);
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  const OdString typeface = style.typeface(bold, italic, charset, pitch);
  if (!typeface.isEmpty() && !style.isShxFont())
    record->setFont(typeface, bold, italic, charset, pitch);
  record->setBigFontFileName(style.bigFontFileName());
  record->setIsVertical(style.isVertical());
  record->setIsUpsideDown(style.isUpsideDown());
  record->setIsBackwards(style.isBackward());
  // Tries EXPLODED0, EXPLODED1 and so on until a name is free. If add still reports a duplicate
  // name, the next number is tried; other errors go to the caller, so the loop ends either with
  // the new id or with an exception.
  for (int number = 0;; ++number) {
    OdString name;
    name.format(u"EXPLODED%d", number);
    if (table->has(name))
      continue;
    record->setName(name);
    try {
      return table->add(record.get());
    } catch (const OdError& error) {
      if (error.code() != eDuplicateRecordName)
        throw;
    }
  }
}

// --- Nested entities ------------------------------------------------------------------------

void OdGiDrawObjectForExplode::draw(const OdGiDrawable* drawable) {
  drawNestedEntity(drawable, nestedDropFlag());
}

// Keeps a nested entity whole where possible: a copy in world coordinates is stored with its own
// properties, without the current traits. Drawables that are not entities are drawn in the
// ordinary way and come back as geometry callbacks.
void OdGiDrawObjectForExplode::drawNestedEntity(const OdGiDrawable* drawable, int dropFlag) {
  const OdDbEntityPtr nested = OdDbEntity::cast(drawable);
  if (nested.isNull()) {
    OdGiBaseVectorizer::draw(drawable);
    return;
  }
  OdDbEntityPtr copy;
  const OdResult result = nested->getTransformedCopy(modelToWorldTransform(), copy);
  if (result == eOk && !copy.isNull()) {
    appendEntity(copy.get());
    return;
  }
  // This result says that the entity cannot take the transform itself but its parts can. It is
  // exploded in its own coordinates, and the parts go through draw again, where each receives the
  // model transform that is still in force. The recursion ends when parts can be copied or drawn.
  if (result == eExplodeBeforeTransform) {
    OdRxObjectPtrArray pieces;
    if (nested->explode(pieces) != eOk)
      return;
    const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(nested.get());
    for (const OdRxObjectPtr& piece : pieces) {
      const OdDbEntityPtr entity = OdDbEntity::cast(piece.get());
      if (entity.isNull())
        continue;
      // A part coloured ByBlock took its colour from the reference it came out of. That link is
      // gone after the explode, so the reference's colour is written into the part before it is
      // stored.
      if (!reference.isNull() &&
          OdDbEntityImpl::getImpl(entity.get())->m_entityColor.colorMethod() ==
              OdCmPackedColor::kByBlock)
        OdDbEntityImpl::getImpl(entity.get())->m_entityColor =
            OdDbEntityImpl::getImpl(reference.get())->m_entityColor;
      draw(entity.get());
    }
    return;
  }
  // The transform failed for another reason. With a drop flag of 0 the entity is broken down into
  // geometry by the base vectorizer; with another value it is left out.
  if (dropFlag == 0)
    OdGiBaseVectorizer::draw(drawable);
}

// --- Shells and meshes ----------------------------------------------------------------------

void OdGiDrawObjectForExplode::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                         OdInt32 faceListSize, const OdInt32* faceList,
                                         const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                         const OdGiVertexData* vertexData) {
  // Three ways lead on from here: a small shell becomes one face entity, a shell below the mesh
  // limit one polyface mesh, and a larger one is cut into groups that call this method again.
  if (numVertices <= 0 || faceListSize <= 0 || !vertexList || !faceList)
    return;
  // A single face has no room for colours or layers per edge, so a shell with such data takes the
  // mesh path; edge visibility alone can be kept on a face.
  const bool edgeTraits =
      edgeData && (edgeData->colors() || edgeData->trueColors() || edgeData->layerIds());
  // Five list entries have room for just one face of three or four corners: the count and its
  // vertex numbers. This is why only faceList[0] has to be read as a count.
  if (numVertices <= 4 && faceListSize <= 5 && !faceData && !edgeTraits) {
    const OdInt32 count = faceList[0];
    // A face of fewer than three corners is no face.
    if (count < 3 || count > 4 || count + 1 > faceListSize)
      return;
    const OdDbFacePtr face = OdDbFace::createObject();
    for (OdInt32 i = 0; i < 4; ++i) {
      // A face entity has four corners, so a triangle repeats its last one. With a count of 3,
      // corners 0 to 3 read list entries 1, 2, 3 and again 3.
      const OdInt32 vertex = faceList[1 + std::min(i, count - 1)];
      if (vertex < 0 || vertex >= numVertices)
        return;
      face->setVertexAt(OdUInt16(i), vertexList[vertex]);
    }
    if (edgeData && edgeData->visibility())
      for (OdInt32 i = 0; i < count; ++i)
        if (edgeData->visibility()[i] == 0)
          face->makeEdgeInvisibleAt(OdUInt16(i));
    addEntity(face.get(), false);
    return;
  }
  if (numVertices < kMeshLimit) {
    addShell(numVertices, vertexList, faceListSize, faceList, edgeData, faceData, vertexData);
    return;
  }
  // Too many vertices for one mesh: groups of faces of fewer than 32,767 vertex uses each.
  std::vector<std::pair<OdInt32, OdInt32>> faces; // list position and count of each face
  // Lists the faces first, since the grouping below has to look ahead to the size of the next face
  // and to know which face is the last.
  for (OdInt32 i = 0; i < faceListSize;) {
    const OdInt32 count = faceList[i];
    if (count < 0 || i + count + 1 > faceListSize)
      return; // holes cannot be split
    faces.emplace_back(i, count);
    i += count + 1;
  }
  std::size_t first = 0;
  OdInt32 firstEdge = 0;
  while (first < faces.size()) {
    std::size_t end = first;
    OdInt32 uses = 0;
    while (end < faces.size()) {
      // A group always takes its first face, so the outer loop moves forward even if one face is
      // huge. The last face joins the current group in any case. With triangles, 10,922 faces make
      // 32,766 uses; one more would make 32,769, so a new group starts there.
      const bool lastFace = end + 1 == faces.size();
      if (end > first && !lastFace && uses + faces[end].second >= kMeshLimit)
        break;
      uses += faces[end].second;
      ++end;
    }
    // A group that cannot be made smaller than the limit gives nothing.
    std::map<OdInt32, OdInt32> renumbered;
    OdGePoint3dArray points;
    std::vector<OdInt32> list;
    std::vector<OdInt32> vertexOrder;
    for (std::size_t f = first; f < end; ++f) {
      // Vertices get new numbers in order of first use, and a vertex met again keeps its number,
      // so faces of a group still share corners. Faces (7, 9, 4) and (9, 4, 2) give the list 3 0 1
      // 2 3 1 2 3 and the vertex order 7, 9, 4, 2.
      const auto [at, count] = faces[f];
      list.push_back(count);
      for (OdInt32 k = 1; k <= count; ++k) {
        const OdInt32 vertex = faceList[at + k];
        const auto [it, added] = renumbered.emplace(vertex, OdInt32(points.length()));
        if (added) {
          points.append(vertexList[vertex]);
          vertexOrder.push_back(vertex);
        }
        list.push_back(it->second);
      }
    }
    // A loop of n vertices has n edges, so the vertex uses are also the number of edges. firstEdge
    // moves on by this even when the group is skipped; otherwise later groups would read the wrong
    // edge data.
    const OdInt32 groupEdges = uses;
    if (OdInt32(points.length()) < kMeshLimit) {
      // Slices of the per-face and per-edge data.
      OdGiFaceData groupFaces;
      // Face arrays are indexed by face and edge arrays by edge, so both can be passed as pointers
      // into the original at the group's start. Arrays that are absent stay unset, as an offset
      // added to a null pointer would look like data.
      if (faceData) {
        const OdInt32 at = OdInt32(first);
        if (faceData->colors())
          groupFaces.setColors(faceData->colors() + at);
        if (faceData->trueColors())
          groupFaces.setTrueColors(faceData->trueColors() + at);
        if (faceData->layerIds())
          groupFaces.setLayers(faceData->layerIds() + at);
        if (faceData->selectionMarkers())
          groupFaces.setSelectionMarkers(faceData->selectionMarkers() + at);
        if (faceData->normals())
          groupFaces.setNormals(faceData->normals() + at);
        if (faceData->visibility())
          groupFaces.setVisibility(faceData->visibility() + at);
        if (faceData->materials())
          groupFaces.setMaterials(faceData->materials() + at);
        if (faceData->mappers())
          groupFaces.setMappers(faceData->mappers() + at);
        if (faceData->transparency())
          groupFaces.setTransparency(faceData->transparency() + at);
      }
      OdGiEdgeData groupEdgeData;
      if (edgeData) {
        if (edgeData->colors())
          groupEdgeData.setColors(edgeData->colors() + firstEdge);
        if (edgeData->trueColors())
          groupEdgeData.setTrueColors(edgeData->trueColors() + firstEdge);
        if (edgeData->layerIds())
          groupEdgeData.setLayers(edgeData->layerIds() + firstEdge);
        if (edgeData->linetypeIds())
          groupEdgeData.setLinetypes(edgeData->linetypeIds() + firstEdge);
        if (edgeData->selectionMarkers())
          groupEdgeData.setSelectionMarkers(edgeData->selectionMarkers() + firstEdge);
        if (edgeData->visibility())
          groupEdgeData.setVisibility(edgeData->visibility() + firstEdge);
      }
      // Vertex data cannot be sliced the same way because the vertices were renumbered. It is
      // gathered in the new order into these vectors, which must outlive the call below, since
      // groupVertices holds only pointers to them.
      std::vector<OdGeVector3d> normals;
      std::vector<OdCmPackedColor> colours;
      OdGiVertexData groupVertices;
      if (vertexData) {
        if (vertexData->normals()) {
          for (const OdInt32 vertex : vertexOrder)
            normals.push_back(vertexData->normals()[vertex]);
          groupVertices.setNormals(normals.data());
        }
        if (vertexData->trueColors()) {
          for (const OdInt32 vertex : vertexOrder)
            colours.push_back(vertexData->trueColors()[vertex]);
          groupVertices.setTrueColors(colours.data());
        }
        groupVertices.setOrientationFlag(vertexData->orientationFlag());
      }
      // The group now has fewer points than the limit, so this call takes the face or the mesh
      // path and does not split again.
      shellProc(OdInt32(points.length()), points.asArrayPtr(), OdInt32(list.size()), list.data(),
                edgeData ? &groupEdgeData : nullptr, faceData ? &groupFaces : nullptr,
                vertexData ? &groupVertices : nullptr);
    }
    firstEdge += groupEdges;
    first = end;
  }
}

void OdGiDrawObjectForExplode::addShell(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                        OdInt32 faceListSize, const OdInt32* faceList,
                                        const OdGiEdgeData* edgeData, const OdGiFaceData*,
                                        const OdGiVertexData* vertexData) {
  // The vertices are appended in list order, so that vertex i of the shell is vertex i + 1 of the
  // mesh; addFaceRecord builds its numbers on this.
  const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
  for (OdInt32 i = 0; i < numVertices; ++i) {
    const OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
    vertex->setPosition(vertexList[i]);
    mesh->appendVertex(vertex.get());
  }
  // The simplifier needs the vertices to cut faces with holes into triangles. The shell members
  // set next are borrowed pointers that addFaceRecord and triangleOut read, and they are valid
  // only until the faces are done.
  setVertexData(numVertices, vertexList, vertexData);
  m_pShellEdgeData = edgeData;
  m_pShellMesh = mesh.get();
  m_pShellFaceList = faceList;
  m_shellFaceListSize = faceListSize;
  try {
    OdInt32 edge = 0;
    // A negative count marks a hole that belongs to the face before it. In 4 0 1 2 3 -3 4 5 6 the
    // face covers all nine entries and seven edges, so the next face would start with edge number
    // 7. A list that ends in the middle of a face stops the loop, and the faces before it remain.
    for (OdInt32 i = 0; i < faceListSize;) {
      // A face: its loop and the hole loops after it.
      OdInt32 end = i + std::abs(faceList[i]) + 1;
      OdInt32 edges = std::abs(faceList[i]);
      while (end < faceListSize && faceList[end] < 0) {
        edges += -faceList[end];
        end += -faceList[end] + 1;
      }
      if (end > faceListSize)
        break;
      addShellFace(faceList + i, end - i, edge);
      edge += edges;
      i = end;
    }
  } catch (...) {
    // The pointers are cleared on failure as well: they refer to the caller's arrays and to a mesh
    // that goes away with this call, and triangleOut takes a null mesh as the sign that no shell
    // is in work.
    m_pShellEdgeData = nullptr;
    m_pShellMesh = nullptr;
    m_pShellFaceList = nullptr;
    throw;
  }
  m_pShellEdgeData = nullptr;
  m_pShellMesh = nullptr;
  m_pShellFaceList = nullptr;
  addEntity(mesh.get(), false);
}

void OdGiDrawObjectForExplode::addShellFace(const OdInt32* face, OdInt32 faceEntries,
                                            OdInt32 firstEdge) {
  // A loop of fewer than three corners gives no record, yet addShell still counts its edges, so
  // the edge numbers of later faces stay right.
  const OdInt32 count = face[0];
  if (count < 3)
    return;
  if (faceEntries == count + 1) {
    // No holes: up to four corners at once, else a fan of quadrilaterals and a triangle, the
    // diagonals invisible.
    if (count <= 4) {
      OdInt32 edges[4];
      for (OdInt32 i = 0; i < count; ++i)
        edges[i] = firstEdge + i;
      addFaceRecord(face + 1, count, edges);
      return;
    }
    // All parts of the fan start at corner 0, and k moves on by two. Five corners give the
    // quadrilateral 0, 1, 2, 3 and the triangle 0, 3, 4; six give 0, 1, 2, 3 and 0, 3, 4, 5.
    for (OdInt32 k = 1; k + 1 < count; k += 2) {
      const bool quad = k + 2 < count;
      const OdInt32 vertices[4] = {face[1], face[1 + k], face[2 + k], quad ? face[3 + k] : 0};
      const OdInt32 lastCorner = quad ? k + 2 : k + 1;
      // An entry of -1 marks a diagonal. For five corners with firstEdge = 0 the quadrilateral
      // gets 0, 1, 2, -1 and the triangle -1, 3, 4, so each true edge appears once and the shared
      // side 0-3 is hidden in both.
      OdInt32 edges[4] = {k == 1 ? firstEdge : -1, firstEdge + k, -1, -1};
      if (quad)
        edges[2] = firstEdge + k + 1;
      edges[quad ? 3 : 2] = lastCorner == count - 1 ? firstEdge + count - 1 : -1;
      addFaceRecord(vertices, quad ? 4 : 3, edges);
    }
    return;
  }
  // With holes: the simplifier's triangles (triangleOut), edges of the loops kept visible.
  OdGiGeometrySimplifier::shellFaceOut(faceEntries, face, nullptr);
}

// Receives the triangles of a face with holes while addShell is running; the indices refer to the
// shell's vertices. Outside addShell there is no mesh to take them, and the call has no effect.
void OdGiDrawObjectForExplode::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d*) {
  if (!m_pShellMesh)
    return;
  // Which triangle edges are edges of the shell's loops.
  OdInt32 edges[3] = {-1, -1, -1};
  // Compares each side with the edges of all loops in the list, in both directions because a
  // triangle may run against its loop. For the loop 0 1 2 3 the triangle 0, 1, 2 gets edges 0, 1
  // and -1: side 2-0 is a cut and will be hidden. The first match ends the search for that side.
  for (int side = 0; side < 3; ++side) {
    const OdInt32 a = vertexIndices[side];
    const OdInt32 b = vertexIndices[(side + 1) % 3];
    OdInt32 edge = 0;
    for (OdInt32 i = 0; i < m_shellFaceListSize && edges[side] < 0;) {
      const OdInt32 count = std::abs(m_pShellFaceList[i]);
      for (OdInt32 k = 0; k < count; ++k) {
        const OdInt32 p = m_pShellFaceList[i + 1 + k];
        const OdInt32 q = m_pShellFaceList[i + 1 + (k + 1) % count];
        if ((p == a && q == b) || (p == b && q == a)) {
          edges[side] = edge + k;
          break;
        }
      }
      edge += count;
      i += count + 1;
    }
  }
  addFaceRecord(vertexIndices, 3, edges);
}

// Adds one face of three or four corners to the mesh in work. The record receives layer and colour
// here, at the moment its face is drawn, because addEntity later hands traits to the mesh and its
// vertices and leaves the records as they are.
void OdGiDrawObjectForExplode::addFaceRecord(const OdInt32* vertices, OdInt32 count,
                                             const OdInt32* edges) {
  const OdDbFaceRecordPtr record = OdDbFaceRecord::createObject();
  OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(record.get());
  const OdGiSubEntityTraitsValues& traits = pieceTraits();
  if (traits.m_layer)
    impl->setLayerId(OdDbObjectId(traits.m_layer), false);
  impl->m_entityColor = traits.m_color;
  for (OdInt32 i = 0; i < count; ++i) {
    // Records count vertices from 1, so shell vertex 0 is stored as 1. The numbers are 16 bits
    // wide, which is the reason shellProc sends only shells below kMeshLimit here.
    record->setVertexAt(OdUInt16(i), OdInt16(vertices[i] + 1));
    const OdInt32 edge = edges[i];
    // The test for -1 has to come first, because the edge number is then used as an index into the
    // visibility array.
    const bool hidden = edge < 0 || (m_pShellEdgeData && m_pShellEdgeData->visibility() &&
                                     m_pShellEdgeData->visibility()[edge] == 0);
    if (hidden)
      record->makeEdgeInvisibleAt(OdUInt16(i));
  }
  m_pShellMesh->appendFaceRecord(record.get());
}

void OdGiDrawObjectForExplode::meshProc(OdInt32 numRows, OdInt32 numColumns,
                                        const OdGePoint3d* vertexList, const OdGiEdgeData*,
                                        const OdGiFaceData* faceData, const OdGiVertexData*) {
  if (numRows < 1 || numColumns < 1 || !vertexList)
    return;
  if (numRows >= kMeshLimit || numColumns >= kMeshLimit)
    return;
  // A polygon mesh cannot hold properties per face. If there are any, the grid is built as a
  // polyface mesh instead, with one record per cell. Normals and selection markers alone do not
  // call for that.
  const bool perFace =
      faceData && (faceData->colors() || faceData->trueColors() || faceData->layerIds() ||
                   faceData->visibility() || faceData->materials() || faceData->mappers() ||
                   faceData->transparency());
  // Both sizes are below 32,767 here, so the product is at most 32,766 * 32,766, about 1.07
  // thousand million, and fits 32 bits.
  const OdInt32 vertices = numRows * numColumns;
  if (!perFace) {
    const OdDbPolygonMeshPtr mesh = OdDbPolygonMesh::createObject();
    mesh->setMSize(OdInt16(numRows));
    mesh->setNSize(OdInt16(numColumns));
    for (OdInt32 i = 0; i < vertices; ++i) {
      const OdDbPolygonMeshVertexPtr vertex = OdDbPolygonMeshVertex::createObject();
      vertex->setPosition(vertexList[i]);
      OdDbObjectId id;
      mesh->appendVertex(id, vertex.get());
    }
    addEntity(mesh.get(), false);
    return;
  }
  const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::createObject();
  for (OdInt32 i = 0; i < vertices; ++i) {
    const OdDbPolyFaceMeshVertexPtr vertex = OdDbPolyFaceMeshVertex::createObject();
    vertex->setPosition(vertexList[i]);
    mesh->appendVertex(vertex.get());
  }
  // Counts the cells row by row and is the index into the face arrays. It must step once for each
  // record; a cell left out without counting would shift the properties of all later ones.
  OdInt32 k = 0;
  for (OdInt32 i = 1; i < numRows; ++i) {
    for (OdInt32 j = 1; j < numColumns; ++j, ++k) {
      const OdDbFaceRecordPtr record = OdDbFaceRecord::createObject();
      // Vertex numbers starting from 1, running round the cell. With three columns the first cell
      // has corners 1, 2, 5 and 4.
      const OdInt32 corners[4] = {(i - 1) * numColumns + j, (i - 1) * numColumns + j + 1,
                                  i * numColumns + j + 1, i * numColumns + j};
      for (OdUInt16 c = 0; c < 4; ++c)
        record->setVertexAt(c, OdInt16(corners[c]));
      OdDbEntityImpl* impl = OdDbEntityImpl::getImpl(record.get());
      if (faceData->visibility() && faceData->visibility()[k] != 1)
        impl->setVisibility(OdDb::kInvisible, false);
      // The true colour is written after the colour index, so it wins when the mesh supplies both.
      if (faceData->colors())
        impl->setColorIndex(faceData->colors()[k], false);
      if (faceData->trueColors())
        impl->m_entityColor = faceData->trueColors()[k];
      if (faceData->materials() && faceData->materials()[k])
        impl->setMaterialId(OdDbObjectId(faceData->materials()[k]), false);
      if (faceData->mappers())
        impl->setMaterialMapper(&faceData->mappers()[k]);
      if (faceData->transparency())
        impl->m_transparency = faceData->transparency()[k];
      mesh->appendFaceRecord(record.get());
    }
  }
  addEntity(mesh.get(), false);
}

// --- The kinds ------------------------------------------------------------------------------

void OdGiDrawObjectForExplodeAsR12::drawEntity(const OdDbEntity* entity) {
  // What the world draw leaves to the viewports (an annotative entity's form at the current
  // scale) comes from the viewport draw.
  if (!entity->worldDraw(&worldDraw()))
    entity->viewportDraw(&viewportDraw());
}

void OdGiDrawObjectForExplodeAsR12::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex,
                                          OdUInt32 numSegs) {
  // Skips the whole copy made by the parent class, because R12 has no lightweight polyline. The
  // polyline is drawn as geometry and reaches plineProc below, which leaves it to the simplifier.
  OdGiBaseVectorizer::pline(polyline, fromIndex, numSegs);
}

void OdGiDrawObjectForExplodeAsR12::plineProc(const OdGiPolyline& polyline,
                                              const OdGeMatrix3d* transform, OdUInt32 firstSegment,
                                              OdUInt32 numSegments) {
  OdGiGeometrySimplifier::plineProc(polyline, transform, firstSegment, numSegments);
}

OdInt32 OdGiDrawObjectForExplodeAsR12::saveAccuracy() const {
  // The number of segments for a quarter of an ellipse, or for each step between control points of
  // a spline. It is a setting of the host application; without a drawing or a host, 8 is used.
  const OdDbDatabase* drawing = database();
  const OdDbHostAppServices* host = drawing ? drawing->appServices() : nullptr;
  return host ? host->getR12SaveAccuracy() : 8;
}

// Fills points along the curve, first by the allowed deviation and then, if this gave fewer than
// count points or no deviation is set, with count evenly requested points. The deviation may thus
// make the path finer but not coarser than count.
void OdGiDrawObjectForExplodeAsR12::samplePoints(const OdGeCurve3d& curve, double from, double to,
                                                 OdInt32 count, const OdGePoint3d& near,
                                                 OdGePoint3dArray& points) const {
  double deviation = 0.0;
  try {
    deviation = OdGiGeometrySimplifier::deviation(0, near);
  } catch (const OdError&) {
    deviation = 0.0; // no deviations set
  }
  if (deviation > 0.0)
    curve.getSamplePoints(from, to, deviation, points, nullptr);
  if (OdInt32(points.length()) < count) {
    points.clear();
    curve.getSamplePoints(count, points);
  }
  // A closed curve may return its shared start and end point only once. If exactly one point is
  // missing, the first is repeated, so that entityOfPoints later recognises the path as closed.
  if (count == OdInt32(points.length()) + 1 && !points.isEmpty())
    points.append(OdGePoint3d(points[0]));
}

void OdGiDrawObjectForExplodeAsR12::ellipArcProc(const OdGeEllipArc3d& ellipArc,
                                                 const OdGePoint3d* endPointOverrides, OdGiArcType,
                                                 const OdGeVector3d*) {
  const double sweep = ellipArc.endAng() - ellipArc.startAng();
  // Rounds the segments to the nearest whole number and adds one for the end point. With an
  // accuracy of 8 a full ellipse gives floor(32 + 1.5) = 33 points and a quarter gives 9; very
  // short arcs still get 2.
  const OdInt32 count = std::max<OdInt32>(
      2, OdInt32(std::floor(saveAccuracy() * sweep / (std::numbers::pi / 2) + 1.5)));
  OdGePoint3dArray points;
  samplePoints(ellipArc, ellipArc.startAng(), ellipArc.endAng(), count, ellipArc.center(), points);
  if (points.isEmpty())
    return;
  // The sampled ends can differ slightly from the neighbouring geometry, so the exact end points
  // replace them when the caller supplies them.
  if (endPointOverrides) {
    points[0] = endPointOverrides[0];
    points[points.length() - 1] = endPointOverrides[1];
  }
  const OdGeVector3d normal = ellipArc.normal();
  const bool withNormal = ellipArc.majorRadius() > 0.0 && ellipArc.minorRadius() > 0.0;
  polylineProc(OdInt32(points.length()), points.asArrayPtr(), withNormal ? &normal : nullptr,
               nullptr, -1);
}

void OdGiDrawObjectForExplodeAsR12::nurbsProc(const OdGeNurbCurve3d& nurbsCurve) {
  const OdInt32 controls = nurbsCurve.numControlPoints();
  if (controls == 0)
    return;
  // With an accuracy of 8 a spline of four control points gets 8 * 3 + 1 = 25 points. A curve
  // without control points has already left above, so the first control point can be used below.
  const OdInt32 count = std::max<OdInt32>(2, saveAccuracy() * (controls - 1) + 1);
  OdGeInterval interval;
  nurbsCurve.getInterval(interval);
  OdGePoint3dArray points;
  samplePoints(nurbsCurve, interval.lowerBound(), interval.upperBound(), count,
               nurbsCurve.controlPointAt(0), points);
  polylineProc(OdInt32(points.length()), points.asArrayPtr(), nullptr, nullptr, -1);
}

void OdGiDrawObjectForExplodeAsR12::xline(const OdGePoint3d& firstPoint,
                                          const OdGePoint3d& secondPoint) {
  // Both kinds of unbounded line take the same substitute, so only the base point matters.
  ray(firstPoint, secondPoint);
}

void OdGiDrawObjectForExplodeAsR12::ray(const OdGePoint3d& basePoint, const OdGePoint3d&) {
  // R12 knows no rays: a line of no length at the base point.
  addEntity(lineOf(basePoint, basePoint).get(), true);
}

void OdGiDrawObjectForExplodePolylineGeometry::polyline(OdInt32 numVertices,
                                                        const OdGePoint3d* vertexList,
                                                        const OdGeVector3d*, OdGsMarker) {
  // Gives one line for each pair of neighbouring points instead of a polyline: a square given as
  // five points makes four lines. A single point makes none here, whereas polylineOut draws it as
  // a line of no length.
  for (OdInt32 i = 1; i < numVertices && vertexList; ++i)
    addEntity(lineOf(vertexList[i - 1], vertexList[i]).get(), true);
}

void OdGiDrawObjectForExplodePolylineGeometry::polylineOut(OdInt32 numPoints,
                                                           const OdGePoint3d* vertexList) {
  if (!vertexList)
    return;
  if (numPoints == 1)
    addEntity(lineOf(vertexList[0], vertexList[0]).get(), false);
  for (OdInt32 i = 1; i < numPoints; ++i)
    addEntity(lineOf(vertexList[i - 1], vertexList[i]).get(), false);
}

void OdGiDrawObjectForExplodePolylineGeometry::polylineProc(OdInt32 numVertices,
                                                            const OdGePoint3d* vertexList,
                                                            const OdGeVector3d*,
                                                            const OdGeVector3d*, OdGsMarker) {
  polylineOut(numVertices, vertexList);
}

void OdGiDrawObjectForExplodePolylineGeometry::pline(const OdGiPolyline& polyline,
                                                     OdUInt32 fromIndex, OdUInt32 numSegs) {
  // Goes past the parent's whole copy on purpose: this kind wants the segments, which then arrive
  // in plineProc.
  OdGiBaseVectorizer::pline(polyline, fromIndex, numSegs);
}

// The segments of a polyline drawn: lines and arcs in world coordinates.
void OdGiDrawObjectForExplodePolylineGeometry::plineProc(const OdGiPolyline& view,
                                                         const OdGeMatrix3d* transform,
                                                         OdUInt32 fromIndex, OdUInt32 numSegs) {
  const OdUInt32 count = view.numVerts();
  // The limit is the vertex count even for an open polyline. A vertex without a line or arc
  // segment falls into the empty cases of the switch, so it makes no piece.
  const OdUInt32 last = numSegs ? std::min(count, fromIndex + numSegs) : count;
  // All arcs are built about this one normal, so it must follow the transform just as the segments
  // do. Scaling may change its length, which does no harm because circularArcProc normalises it.
  OdGeVector3d normal = view.normal();
  if (transform)
    normal.transformBy(*transform);
  for (OdUInt32 index = fromIndex; index < last; ++index) {
    switch (view.segType(index)) {
    case OdGiPolyline::kLine: {
      OdGeLineSeg3d segment;
      view.getLineSegAt(index, segment);
      if (transform)
        segment.transformBy(*transform);
      addEntity(lineOf(segment.startPoint(), segment.endPoint()).get(), false);
      break;
    }
    case OdGiPolyline::kArc: {
      OdGeCircArc3d arc;
      view.getArcSegAt(index, arc);
      if (transform)
        arc.transformBy(*transform);
      // Arcs run counter-clockwise about the polyline's normal: a clockwise segment starts at
      // its end.
      const bool reversed = arc.normal().dotProduct(normal) < 0.0;
      // The sweep passed on is end angle minus start angle in both cases. Only the starting vector
      // changes for a clockwise arc, so the same points are covered in the opposite sense.
      const OdGePoint3d start = reversed ? arc.endPoint() : arc.startPoint();
      circularArcProc(arc.center(), arc.radius(), normal, start - arc.center(),
                      arc.endAng() - arc.startAng(), kOdGiArcSimple, nullptr);
      break;
    }
    case OdGiPolyline::kCoincident:
    case OdGiPolyline::kPoint:
    case OdGiPolyline::kEmpty:
      break;
    }
  }
}

void OdGiDrawObjectForExplodePolylineGeometry::shellProc(
    OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
    const OdInt32* faceList, const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
    const OdGiVertexData* vertexData) {
  // A shell of four vertices is drawn as a polygon with the corners in face order, so it becomes a
  // solid or, with filling off, an outline instead of a face.
  if (numVertices == 4 && faceListSize >= 5 && vertexList && faceList) {
    OdGePoint3d corners[4];
    for (int i = 0; i < 4; ++i) {
      const OdInt32 vertex = faceList[1 + i];
      if (vertex < 0 || vertex >= numVertices)
        return;
      corners[i] = vertexList[vertex];
    }
    // polygon takes model coordinates and has addEntity apply the transform, but these corners are
    // in world coordinates already. While the flag is set, getModelToWorldTransform returns the
    // identity, which prevents a second transform. It is reset after an exception too, or later
    // pieces would stay untransformed.
    m_bShellAsPolygon = true;
    try {
      OdGiDrawObjectForExplode::polygon(4, corners);
    } catch (...) {
      m_bShellAsPolygon = false;
      throw;
    }
    m_bShellAsPolygon = false;
    return;
  }
  OdGiDrawObjectForExplode::shellProc(numVertices, vertexList, faceListSize, faceList, edgeData,
                                      faceData, vertexData);
}

void OdGiDrawObjectForExplodePolylineGeometry::getModelToWorldTransform(
    OdGeMatrix3d& transform) const {
  if (m_bShellAsPolygon)
    transform.setToIdentity();
  else
    OdGiDrawObjectForExplode::getModelToWorldTransform(transform);
}

void OdGiDrawObjectForExplodeBlockRefGeometry::appendEntity(OdDbEntity* entity) {
  // The properties are settled before the piece is stored. Without a reference the piece keeps its
  // own values.
  if (m_pReference)
    inheritProperties(entity, m_pReference);
  OdGiDrawObjectForExplode::appendEntity(entity);
}

void OdGiDrawObjectForExplodeBlockRefGeometry::drawNestedEntity(const OdGiDrawable* drawable,
                                                                int dropFlag) {
  // The definition of an attribute belongs to the block and is not part of what a reference shows,
  // so it gives no piece.
  if (OdDbAttributeDefinition::cast(drawable).get())
    return;
  OdGiDrawObjectForExplode::drawNestedEntity(drawable, dropFlag);
}

void OdGiDrawObjectForExplodeBlockRefGeometry::inheritProperties(OdDbEntity* piece,
                                                                 const OdDbEntity* reference) {
  // Replaces values that point to the block by those of the reference, since the piece now stands
  // on its own. A piece on layer "0" with ByBlock colour, in a reference that is ByLayer on a red
  // layer, ends on that layer and in red.
  OdDbEntityImpl* pieceImpl = OdDbEntityImpl::getImpl(piece);
  OdDbEntityImpl* referenceImpl = OdDbEntityImpl::getImpl(reference);
  OdDbDatabase* drawing = referenceImpl->database();
  if (!drawing)
    drawing = pieceImpl->database();
  // 1: layer "0" becomes the reference's layer.
  if (drawing) {
    const OdDbObjectId layer = pieceImpl->m_layerId;
    // A null layer is treated like layer "0". This step has to come first, because the next one
    // compares the piece's layer as it stands afterwards.
    if (layer.isNull() || layer == drawing->getLayerZeroId())
      pieceImpl->setLayerId(referenceImpl->layerId(), false);
  }
  // 2: the reference's layer, for the ByLayer cases.
  OdDbLayerTableRecordPtr layer;
  // The layer is opened only when piece and reference now share it. A piece on a layer of its own
  // leaves the pointer null, and a ByLayer value of the reference is then passed on as ByLayer.
  if (pieceImpl->m_layerId == referenceImpl->layerId())
    layer = OdDbLayerTableRecord::cast(referenceImpl->layerId().openObjectOrNull().get());
  if (drawing) {
    // 3: linetype.
    if (pieceImpl->m_linetypeId == drawing->getLinetypeByBlockId()) {
      OdDbObjectId linetype = referenceImpl->linetypeId();
      if (linetype == drawing->getLinetypeByLayerId() && !layer.isNull())
        linetype = layer->linetypeObjectId();
      pieceImpl->setLinetypeId(linetype, false);
    }
    // 5: material.
    if (!pieceImpl->m_materialId.isNull() &&
        pieceImpl->m_materialId == drawing->getMaterialByBlockId()) {
      OdDbObjectId material = referenceImpl->m_materialId;
      if (material == drawing->getMaterialByLayerId() && !layer.isNull())
        material = layer->materialId();
      pieceImpl->setMaterialId(material, false);
    }
  }
  // 4: lineweight.
  if (pieceImpl->m_lineWeight == OdDb::kLnWtByBlock) {
    OdInt16 weight = referenceImpl->m_lineWeight;
    if (weight == OdDb::kLnWtByLayer && !layer.isNull())
      weight = OdInt16(layer->lineWeight());
    pieceImpl->m_lineWeight = weight;
  }
  // 6: colour.
  const OdCmPackedColor colour = pieceImpl->m_entityColor;
  // ByBlock can be stated by the colour method or by colour index 0, and ByLayer by the method or
  // by index 256, so both forms are tested.
  if (colour.colorMethod() == OdCmPackedColor::kByBlock || colour.colorIndex() == 0) {
    OdCmPackedColor taken = referenceImpl->m_entityColor;
    if ((taken.colorMethod() == OdCmPackedColor::kByLayer || taken.colorIndex() == 256) &&
        !layer.isNull())
      taken = OdCmPackedColor(layer->color().color());
    pieceImpl->m_entityColor = taken;
  }
}

void OdGiDrawObjectForExplodeDimension::drawNestedEntity(const OdGiDrawable* drawable,
                                                         int dropFlag) {
  // Point entities in a dimension mark its definition points and are not part of the visible
  // dimension. The rest goes on to the block reference rules, which also leave out attribute
  // definitions.
  if (OdDbPoint::cast(drawable).get())
    return;
  OdGiDrawObjectForExplodeBlockRefGeometry::drawNestedEntity(drawable, dropFlag);
}

void OdGiDrawObjectForExplodeLeader::nurbs(const OdGeNurbCurve3d& nurbsCurve) {
  // Keeps the curve as a spline entity, rebuilt from its definition, instead of letting it be
  // broken down into a path. The curve is in model coordinates, hence the transform when it is
  // added.
  int degree = 0;
  bool rational = false, periodic = false;
  OdGeKnotVector knots;
  OdGePoint3dArray controlPoints;
  OdGeDoubleArray weights;
  nurbsCurve.getDefinitionData(degree, rational, periodic, knots, controlPoints, weights);
  OdGeDoubleArray knotValues;
  // The spline takes its knots as a plain array of numbers, so they are copied out of the knot
  // vector one by one.
  for (int i = 0; i < knots.length(); ++i)
    knotValues.append(knots[i]);
  const OdDbSplinePtr spline = newEntity<OdDbSpline>();
  spline->setNurbsData(degree, rational, nurbsCurve.isClosed(), periodic, controlPoints, knotValues,
                       weights, OdGeContext::tol.equalPoint(), 1e-9);
  addEntity(spline.get(), true);
}

void OdGiDrawObjectForExplodeHatch::shellProc(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                              OdInt32 faceListSize, const OdInt32* faceList,
                                              const OdGiEdgeData*, const OdGiFaceData* faceData,
                                              const OdGiVertexData* vertexData) {
  if (numVertices <= 0 || faceListSize <= 0 || !vertexList || !faceList)
    return;
  // The vertices have to be registered before the split: the faces come back through polygonOut as
  // index lists, and that method reads the coordinates from m_pVertices. The last argument of the
  // split limits a face to four corners, the most a solid can have.
  setVertexData(numVertices, vertexList, vertexData);
  splitShellIntoFaces(faceListSize, faceList, faceData, 4);
}

void OdGiDrawObjectForExplodeHatch::polygonOut(const OdInt32* faceList, const OdInt32*,
                                               const OdGeVector3d* normal) {
  if (!faceList || !m_pVertices)
    return;
  // The first entry is the number of corners and the vertex numbers follow. A face with another
  // count, or with a number outside the vertex list, is left out as a whole.
  const OdInt32 count = faceList[0];
  if (count != 3 && count != 4)
    return;
  OdGePoint3d corners[4];
  for (OdInt32 k = 0; k < count; ++k) {
    const OdInt32 vertex = faceList[1 + k];
    if (vertex < 0 || vertex >= m_numVertices)
      return;
    corners[k] = m_pVertices[vertex];
  }
  addSolid(corners, count, normal);
}

// Builds a solid from three or four corners without adding it; other counts give a null pointer,
// which addSolid checks.
OdDbEntityPtr OdGiDrawObjectForExplodeHatch::makeSolid(OdInt32 count, const OdGePoint3d* corners,
                                                       const OdGeVector3d* normal) {
  if (count != 3 && count != 4)
    return OdDbEntityPtr();
  const OdDbSolidPtr solid = OdDbSolid::createObject();
  if (normal) {
    solid->setNormal(*normal);
  } else {
    // Used when the shell gives no normal. The fit only tells whether the corners define a plane;
    // the normal itself comes from the polygon, and without a plane the solid keeps its default
    // normal.
    OdGeVector3d fitted;
    if (odgeComputePlaneNormal(corners, count, &fitted) == kGeStatusOk)
      solid->setNormal(odgePolygonNormal(OdUInt32(count), corners));
  }
  // Corners 0, 1, 3, 2 run round the face; a triangle repeats its last corner.
  solid->setPointAt(0, corners[0]);
  solid->setPointAt(1, corners[1]);
  solid->setPointAt(3, corners[2]);
  solid->setPointAt(2, corners[count == 4 ? 3 : 2]);
  return solid;
}

void OdGiDrawObjectForExplodeHatch::addSolid(const OdGePoint3d* corners, OdInt32 count,
                                             const OdGeVector3d* normal) {
  // The corners come from a shell in world coordinates, so the solid is added without the model
  // transform.
  const OdDbEntityPtr solid = makeSolid(count, corners, normal);
  if (!solid.isNull())
    addEntity(solid.get(), false);
}
