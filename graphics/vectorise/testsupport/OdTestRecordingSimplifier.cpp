/*
 * Records the primitives a drawable is broken into, so that tests can inspect them.
 * OdTestVectorizer wires its output to the simplifier and binds itself as the draw context;
 * drawPass then runs the drawable through, and each output callback appends one record through
 * add. Records pile up over passes until clear is called.
 */
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"

#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"

#include <sstream>

std::vector<OdTestSimplifiedPrimitive>
OdTestRecordingSimplifier::primitivesOf(OdTestSimplifiedPrimitive::Kind kind) const {
  std::vector<OdTestSimplifiedPrimitive> found;
  for (const OdTestSimplifiedPrimitive& primitive : m_primitives)
    if (primitive.kind == kind)
      found.push_back(primitive);
  return found;
}

std::string OdTestRecordingSimplifier::describe() const {
  // Indexed by Kind, so the names must stay in the order of that enum.
  static const char* const kNames[] = {"polyline", "polygon", "triangle"};
  std::ostringstream out;
  for (const OdTestSimplifiedPrimitive& primitive : m_primitives) {
    out << kNames[primitive.kind] << '(' << primitive.points.size() << " points, colour 0x"
        << std::hex << primitive.traits.m_color.color() << std::dec << ", lineweight "
        << primitive.traits.m_lineWeight << ')';
    for (const OdGePoint3d& point : primitive.points)
      out << " (" << point.x << ", " << point.y << ", " << point.z << ')';
    out << '\n';
  }
  return out.str();
}

// Copies the effective traits at once, because the context moves on to other traits later; without
// a context they keep their defaults. The reference returned is good only until the next add,
// which may move the vector's storage.
OdTestSimplifiedPrimitive& OdTestRecordingSimplifier::add(OdTestSimplifiedPrimitive::Kind kind) {
  m_primitives.emplace_back();
  OdTestSimplifiedPrimitive& primitive = m_primitives.back();
  primitive.kind = kind;
  if (drawContext())
    primitive.traits = drawContext()->effectiveTraits();
  return primitive;
}

void OdTestRecordingSimplifier::polylineOut(OdInt32 numPoints, const OdGePoint3d* vertexList) {
  OdTestSimplifiedPrimitive& primitive = add(OdTestSimplifiedPrimitive::kPolyline);
  // A null or empty list still leaves a record, without points, so the call itself remains
  // visible.
  if (vertexList && numPoints > 0)
    primitive.points.assign(vertexList, vertexList + numPoints);
  primitive.marker = currentBaseSubEntMarker();
}

void OdTestRecordingSimplifier::polygonOut(OdInt32 numPoints, const OdGePoint3d* vertexList,
                                           const OdGeVector3d*) {
  OdTestSimplifiedPrimitive& primitive = add(OdTestSimplifiedPrimitive::kPolygon);
  if (vertexList && numPoints > 0)
    primitive.points.assign(vertexList, vertexList + numPoints);
}

void OdTestRecordingSimplifier::triangleOut(const OdInt32* vertexIndices, const OdGeVector3d*) {
  OdTestSimplifiedPrimitive& primitive = add(OdTestSimplifiedPrimitive::kTriangle);
  if (!vertexIndices || !m_pVertices)
    return;
  // An index outside the vertex list is skipped, so a record may hold fewer than three points.
  for (int i = 0; i < 3; ++i)
    if (vertexIndices[i] >= 0 && vertexIndices[i] < m_numVertices)
      primitive.points.push_back(m_pVertices[vertexIndices[i]]);
}

OdTestVectorizer::OdTestVectorizer(OdGiContext* context) {
  setContext(context);
  output().setDestGeometry(m_simplifier);
  m_simplifier.setDrawContext(this);
}

void OdTestVectorizer::drawPass(const OdGiDrawable* drawable) {
  beginVectorization();
  try {
    draw(drawable);
  } catch (...) {
    // Ends the pass on failure too, so that begin and end stay paired, and lets the exception go
    // on to the caller.
    endVectorization();
    throw;
  }
  endVectorization();
}
