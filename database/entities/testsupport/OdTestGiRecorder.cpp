/*
 * Stands in for a renderer: a drawable is drawn into it, and what it asks for is written down
 * instead of shown. The recorder's draw first lets the drawable set its attributes on the traits
 * object, then hands it a world draw whose geometry calls land in the Geometry methods. These log
 * a name through logPrimitive and append the arguments worth checking to the recorder's lists.
 * Nested drawables go through the same traits and lists, so their output follows in call order. A
 * stack of model transforms decides which points count as drawn at top level.
 */
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/OdGiDrawable.h"
#include "graphics/vectorise/OdGiPolyline.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "runtime/objects/OdError.h"

#include <string>

// Like most setters here, this logs its name and keeps the value. The log keeps repeats and their
// order, while the field holds only the latest value: two calls give two "trueColor" entries and
// the second colour.
void OdTestSubEntityTraits::setTrueColor(const OdCmPackedColor& color) {
  m_calls.push_back("trueColor");
  m_trueColor = color.color();
}

// The stub pointer is kept as it came, for comparing identity. It is not owned, and that holds for
// the linetype, plot style and material too.
void OdTestSubEntityTraits::setLayer(OdDbStub* layerId) {
  m_calls.push_back("layer");
  m_layer = layerId;
}

void OdTestSubEntityTraits::setLineType(OdDbStub* linetypeId) {
  m_calls.push_back("lineType");
  m_linetype = linetypeId;
}

void OdTestSubEntityTraits::setLineWeight(OdDb::LineWeight lineWeight) {
  m_calls.push_back("lineWeight");
  m_lineWeight = OdInt32(lineWeight);
}

void OdTestSubEntityTraits::setLineTypeScale(double scale) {
  m_calls.push_back("lineTypeScale");
  m_linetypeScale = scale;
}

void OdTestSubEntityTraits::setThickness(double thickness) {
  m_calls.push_back("thickness");
  m_thickness = thickness;
}

void OdTestSubEntityTraits::setTransparency(const OdCmPackedTransparency& transparency) {
  m_calls.push_back("transparency");
  m_transparency = transparency.value();
}

// Both parts are kept, because the id alone does not tell which kind of plot style was asked for.
void OdTestSubEntityTraits::setPlotStyleName(OdDb::PlotStyleNameType type,
                                             OdDbStub* plotStyleNameId) {
  m_calls.push_back("plotStyleName");
  m_plotStyleNameType = OdInt32(type);
  m_plotStyleNameId = plotStyleNameId;
}

void OdTestSubEntityTraits::setMaterial(OdDbStub* materialId) {
  m_calls.push_back("material");
  m_material = materialId;
}

// Keeps a copy, so the caller's mapper may go away after the call. Resetting first makes a null
// mapper clear an earlier one instead of leaving it in place.
void OdTestSubEntityTraits::setMapper(const OdGiMapper* mapper) {
  m_calls.push_back("mapper");
  m_mapper.reset();
  if (mapper)
    m_mapper = *mapper;
}

void OdTestSubEntityTraits::setShadowFlags(OdUInt8 shadowFlags) {
  m_calls.push_back("shadowFlags");
  m_shadowFlags = shadowFlags;
}

void OdTestSubEntityTraits::setDrawFlags(OdUInt32 drawFlags) {
  m_calls.push_back("drawFlags");
  m_drawFlags = drawFlags;
}

void OdTestSubEntityTraits::setFillType(OdGiFillType fillType) {
  m_calls.push_back("fillType");
  m_fillType = fillType;
}

// The vector is not kept, so a test can see that a fill plane was set and when, but not which one.
void OdTestSubEntityTraits::setFillPlane(const OdGeVector3d*) {
  m_calls.push_back("fillPlane");
}

// The parts receive a reference to the recorder while it is still being constructed, so their
// constructors may store it but must not use it yet.
OdTestGiRecorder::OdTestGiRecorder(OdRxObject* database)
    : m_context(*this, database), m_geometry(*this), m_draw(*this) {}

// Notes the shape and then passes the call on to the default context, which does the real drawing
// and deals with the end point. The note is made first, so it remains even if the drawing throws.
// The call brings no position, so the origin is recorded; without a style the text values keep
// their defaults.
void OdTestGiRecorder::Context::drawShape(OdGiCommonDraw* draw, OdGePoint3d& endPoint,
                                          int shapeNumber, const OdGiTextStyle* style) {
  OdTestGiShape shape;
  shape.position = OdGePoint3d::kOrigin;
  shape.number = shapeNumber;
  if (style) {
    shape.textSize = style->textSize();
    shape.xScale = style->xScale();
    shape.obliquingAngle = style->obliquingAngle();
    shape.backward = style->isBackward();
  }
  m_owner.m_shapes.push_back(shape);
  OdGiDefaultContext::drawShape(draw, endPoint, shapeNumber, style);
}

// Unlike the other setters this leaves no entry in m_calls. The marker shows up beside each
// primitive instead, through logPrimitive.
void OdTestSubEntityTraits::setSelectionMarker(OdGsMarker marker) {
  m_selectionMarker = marker;
}

// Keeps two lists in step: entry i of the markers is the selection marker in force when primitive
// i was drawn. With marker 3 set, a circle adds "circle" to one and 3 to the other. Primitives
// should be logged only through here, or the indices drift apart.
void OdTestGiRecorder::logPrimitive(std::string name) {
  m_primitives.push_back(std::move(name));
  m_primitiveMarkers.push_back(m_traits.m_selectionMarker);
}

// The attributes have to come first, so that markers and colours are in force when the geometry
// arrives. Both answers are kept for the drawable passed in here; those of nested drawables are
// dropped.
void OdTestGiRecorder::draw(const OdGiDrawable* drawable) {
  m_attributeFlags = drawable->setAttributes(&m_traits);
  m_drawAnswer = drawable->worldDraw(&m_draw);
}

// A circle goes into the same list as the arcs, as a full turn of about 6.283 with a default start
// vector. The primitive log tells the two apart.
void OdTestGiRecorder::Geometry::circle(const OdGePoint3d& center, double radius,
                                        const OdGeVector3d& normal) {
  m_owner.logPrimitive("circle");
  m_owner.m_arcs.push_back({center, radius, normal, OdGeVector3d(), 2.0 * 3.14159265358979323846});
}

void OdTestGiRecorder::Geometry::circularArc(const OdGePoint3d& center, double radius,
                                             const OdGeVector3d& normal,
                                             const OdGeVector3d& startVector, double sweepAngle,
                                             OdGiArcType) {
  m_owner.logPrimitive("circularArc");
  m_owner.m_arcs.push_back({center, radius, normal, startVector, sweepAngle});
}

// The log name tells whether end points were overridden, but the points themselves are not kept.
void OdTestGiRecorder::Geometry::ellipArc(const OdGeEllipArc3d& arc,
                                          const OdGePoint3d* endPointOverrides, OdGiArcType) {
  m_owner.logPrimitive(endPointOverrides ? "ellipArc(overrides)" : "ellipArc");
  m_owner.m_ellipArcs.push_back(arc);
}

// The latest polyline is kept whatever the transform, the list only at top level. Two points drawn
// inside a pushed transform log "polyline(2)" and replace m_lastPolyline but leave m_polylines as
// it was, since they are in the coordinates of that transform. The marker kept here is the call's
// own argument, not the one from the traits.
void OdTestGiRecorder::Geometry::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                          const OdGeVector3d*, OdGsMarker marker) {
  m_owner.logPrimitive("polyline(" + std::to_string(numVertices) + ")");
  m_owner.m_lastPolyline.assign(vertexList, vertexList + numVertices);
  if (m_owner.m_transformDepth == 0) {
    m_owner.m_polylines.emplace_back(vertexList, vertexList + numVertices);
    m_owner.m_polylineMarkers.push_back(marker);
  }
}

namespace {

// Copies `count` values of an array that may be absent.
template <class T>
std::vector<T> copyOf(const T* values, std::size_t count) {
  // The range has no length of its own, so the count must not exceed what the array holds. An
  // absent array gives an empty vector.
  return values ? std::vector<T>(values, values + count) : std::vector<T>();
}

// Preferred for arrays of pointers, being the more specialised overload. Only the pointers are
// copied, so the objects behind them are neither duplicated nor kept alive.
template <class T>
std::vector<T*> copyOf(T* const* values, std::size_t count) {
  return values ? std::vector<T*>(values, values + count) : std::vector<T*>();
}

// Shared by shell and mesh, which work out the two counts in their own ways. Missing edge or face
// data leaves the matching fields of the record untouched.
void recordEdgesAndFaces(OdTestGiShell& drawn, std::size_t edges, std::size_t faces,
                         const OdGiEdgeData* edgeData, const OdGiFaceData* faceData) {
  if (edgeData) {
    drawn.edgeMarkers = copyOf(edgeData->selectionMarkers(), edges);
    drawn.edgeVisibility = copyOf(edgeData->visibility(), edges);
  }
  if (faceData) {
    drawn.faceColors = copyOf(faceData->colors(), faces);
    drawn.faceLayers = copyOf(faceData->layerIds(), faces);
    drawn.faceMarkers = copyOf(faceData->selectionMarkers(), faces);
    drawn.faceVisibility = copyOf(faceData->visibility(), faces);
    // True colours, and transparencies below, are reduced to their packed numbers, which a test
    // can compare directly. The loop keeps the temporary vector alive until it ends.
    for (const OdCmPackedColor& color : copyOf(faceData->trueColors(), faces))
      drawn.faceTrueColors.push_back(color.color());
    drawn.faceMaterials = copyOf(faceData->materials(), faces);
    for (const OdCmPackedTransparency& transparency : copyOf(faceData->transparency(), faces))
      drawn.faceTransparencies.push_back(transparency.value());
  }
}

} // namespace

void OdTestGiRecorder::Geometry::shell(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                       OdInt32 faceListSize, const OdInt32* faceList,
                                       const OdGiEdgeData* edgeData, const OdGiFaceData* faceData,
                                       const OdGiVertexData* vertexData) {
  m_owner.logPrimitive("shell(" + std::to_string(numVertices) + ")");
  OdTestGiShell drawn;
  drawn.vertices.assign(vertexList, vertexList + numVertices);
  drawn.faceList.assign(faceList, faceList + faceListSize);
  std::size_t edges = 0;
  std::size_t faces = 0;
  // The face list is a run of loops, each a count followed by that many vertex indices; a negative
  // count marks a hole, which adds edges but no face. For 4,0,1,2,3,-3,4,5,6 the first step gives
  // one face and 4 edges and moves to position 5, the second brings the edges to 7 and ends at 9.
  // A zero count still advances by one, so the walk always ends.
  for (OdInt32 at = 0; at < faceListSize;) {
    const OdInt32 count = faceList[at];
    if (count > 0)
      ++faces;
    edges += std::size_t(count < 0 ? -count : count);
    at += 1 + (count < 0 ? -count : count);
  }
  recordEdgesAndFaces(drawn, edges, faces, edgeData, faceData);
  drawn.hasVertexData = vertexData != nullptr;
  m_owner.m_shells.push_back(std::move(drawn));
}

// Recorded in the same list as the shells, with the rows and columns filled in and no face list.
void OdTestGiRecorder::Geometry::mesh(OdInt32 numRows, OdInt32 numColumns,
                                      const OdGePoint3d* vertexList, const OdGiEdgeData* edgeData,
                                      const OdGiFaceData* faceData,
                                      const OdGiVertexData* vertexData) {
  m_owner.logPrimitive("mesh(" + std::to_string(numRows) + "," + std::to_string(numColumns) + ")");
  OdTestGiShell drawn;
  drawn.rows = numRows;
  drawn.columns = numColumns;
  drawn.vertices.assign(vertexList, vertexList + std::size_t(numRows) * std::size_t(numColumns));
  // Edges along the rows come first, then those along the columns. For 3 rows and 4 columns that
  // is 3*3 + 4*2 = 17 edges and 2*3 = 6 faces. Both sizes have to be at least 1, as one less than
  // zero would turn into a huge unsigned count.
  const std::size_t edges = std::size_t(numRows) * std::size_t(numColumns - 1) +
                            std::size_t(numColumns) * std::size_t(numRows - 1);
  const std::size_t faces = std::size_t(numRows - 1) * std::size_t(numColumns - 1);
  recordEdgesAndFaces(drawn, edges, faces, edgeData, faceData);
  drawn.hasVertexData = vertexData != nullptr;
  m_owner.m_shells.push_back(std::move(drawn));
}

// Keeps the source pointer and the vertex count of the latest call only, without copying vertices,
// so the source must still exist if a test looks into it.
void OdTestGiRecorder::Geometry::pline(const OdGiPolyline& polyline, OdUInt32 fromIndex,
                                       OdUInt32 numSegs) {
  m_owner.logPrimitive("pline(" + std::to_string(fromIndex) + "," + std::to_string(numSegs) + ")");
  m_owner.m_lastPlineSource = polyline.polyline();
  m_owner.m_lastPlineVertexCount = polyline.numVerts();
}

// Follows the same top-level rule as the polyline, but with no record of the latest one: inside a
// transform only the log entry remains.
void OdTestGiRecorder::Geometry::polygon(OdInt32 numVertices, const OdGePoint3d* vertexList) {
  m_owner.logPrimitive("polygon(" + std::to_string(numVertices) + ")");
  if (m_owner.m_transformDepth == 0)
    m_owner.m_polygons.emplace_back(vertexList, vertexList + numVertices);
}

void OdTestGiRecorder::Geometry::text(const OdGePoint3d& position, const OdGeVector3d& normal,
                                      const OdGeVector3d& direction, const OdChar* text,
                                      OdInt32 length, bool raw, const OdGiTextStyle* style) {
  m_owner.logPrimitive("text");
  OdTestGiText drawn;
  drawn.position = position;
  drawn.normal = normal;
  drawn.direction = direction;
  // A negative length means the text ends at its null character; otherwise only the given number
  // of characters is taken, so "ABCDE" with length 3 gives "ABC".
  drawn.text = length < 0 ? OdString(text) : OdString(text, length);
  drawn.raw = raw;
  if (style) {
    drawn.textSize = style->textSize();
    drawn.xScale = style->xScale();
    drawn.backward = style->isBackward();
    drawn.upsideDown = style->isUpsideDown();
  }
  m_owner.m_texts.push_back(drawn);
}

void OdTestGiRecorder::Geometry::nurbs(const OdGeNurbCurve3d& nurbsCurve) {
  m_owner.logPrimitive("nurbs");
  m_owner.m_nurbsCurves.push_back(nurbsCurve);
}

// Rays and construction lines share one list of point pairs; the order in the primitive log tells
// which is which.
void OdTestGiRecorder::Geometry::ray(const OdGePoint3d& basePoint,
                                     const OdGePoint3d& throughPoint) {
  m_owner.logPrimitive("ray");
  m_owner.m_infiniteLines.emplace_back(basePoint, throughPoint);
}

void OdTestGiRecorder::Geometry::xline(const OdGePoint3d& firstPoint,
                                       const OdGePoint3d& secondPoint) {
  m_owner.logPrimitive("xline");
  m_owner.m_infiniteLines.emplace_back(firstPoint, secondPoint);
}

// Notes the transform in force, or the identity if none is pushed, and then draws the nested
// drawable into this same recorder.
void OdTestGiRecorder::Geometry::draw(const OdGiDrawable* drawable) {
  m_owner.logPrimitive("draw");
  m_owner.m_drawTransforms.push_back(
      m_owner.m_transformStack.empty() ? OdGeMatrix3d::kIdentity : m_owner.m_transformStack.back());
  // Throws only after the log entry and the transform are stored, so a test can check both that
  // the draw was tried and how the caller copes with the error.
  if (m_owner.m_throwInDraw)
    throw OdError(eInvalidInput);
  if (drawable) {
    // Same order as at top level. The traits are neither saved nor restored here, so what the
    // nested drawable sets stays in force afterwards.
    drawable->setAttributes(&m_owner.m_traits);
    drawable->worldDraw(&m_owner.m_draw);
  }
}

// Records where the outermost transform sends the origin: a move by (5,0,0) gives (5,0,0). Inner
// transforms add no such entry.
void OdTestGiRecorder::Geometry::pushModelTransform(const OdGeMatrix3d& transform) {
  m_owner.logPrimitive("pushModelTransform");
  m_owner.m_pushedTransforms.push_back(transform);
  OdGePoint3d origin;
  if (m_owner.m_transformDepth == 0)
    m_owner.m_transformOrigins.push_back(origin.transformBy(transform));
  ++m_owner.m_transformDepth;
  // The new transform goes on the right, so it acts on a point before the outer ones do. With a
  // move by (10,0,0) outside and a scale of 2 inside, (1,0,0) becomes (2,0,0) and then (12,0,0).
  m_owner.m_transformStack.push_back(
      m_owner.m_transformStack.empty() ? transform : m_owner.m_transformStack.back() * transform);
}

// Pushes and pops have to balance, since the polyline and polygon records take a depth of 0 to
// mean that no transform is in force.
void OdTestGiRecorder::Geometry::popModelTransform() {
  m_owner.logPrimitive("popModelTransform");
  --m_owner.m_transformDepth;
  if (!m_owner.m_transformStack.empty())
    m_owner.m_transformStack.pop_back();
}

// Logs -1 for the lack of an extension, the same text that the other overload gives for a null
// one, so a test need not care which was called.
void OdTestGiRecorder::Geometry::pushClipBoundary(OdGiClipBoundary*) {
  m_owner.logPrimitive("pushClipBoundary(-1)");
}

void OdTestGiRecorder::Geometry::pushClipBoundary(OdGiClipBoundary*,
                                                  OdGiAbstractClipBoundary* extension) {
  m_owner.logPrimitive("pushClipBoundary(" +
                       std::to_string(extension ? int(extension->type()) : -1) + ")");
}

void OdTestGiRecorder::Geometry::popClipBoundary() {
  m_owner.logPrimitive("popClipBoundary");
}

void OdTestGiRecorder::Geometry::setExtents(const OdGeExtents3d& extents) {
  m_owner.logPrimitive("setExtents");
  m_owner.m_extents.push_back(extents);
}

void OdTestGiRecorder::Geometry::beginAttributeSegment() {
  m_owner.logPrimitive("beginAttributeSegment");
}
