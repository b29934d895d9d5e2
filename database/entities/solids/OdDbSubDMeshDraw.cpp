// Subdivision mesh: drawing (one shell, or edges and vertices), selection markers, extents,
// transforms and explode.
#include "database/entities/base/OdDbSubentityPath.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbSubDMesh.h"
#include "database/entities/solids/OdDbSubDMeshImpl.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiSubEntityTraits.h"
#include "runtime/objects/OdError.h"

#include <cstdint>
#include <utility>

namespace {

// The per-face values the subdivision carries along, by slot of OdSubDFaceData.
enum FaceValue { kMarker = 0, kTrueColor = 1, kMaterial = 2, kTransparency = 3 };

// The types 1, 2 and 3 fit below 8, so an index and a type share one number without clashing. Face
// 0 is 1, vertex 1 is 8 × 1 + 3 = 11 and edge 2 is 8 × 2 + 2 = 18.
constexpr OdGsMarker kMarkerStride = 8;

OdGsMarker markerOf(OdInt64 index, OdDb::SubentType type) {
  return kMarkerStride * index + type;
}

bool isMeshSubentType(OdDb::SubentType type) {
  return type == OdDb::kFaceSubentType || type == OdDb::kEdgeSubentType ||
         type == OdDb::kVertexSubentType;
}

// The slot's values for every face, each the current value, when the slot is still empty.
void startSlot(OdSubDFaceData& faceData, FaceValue slot, OdUInt64 current) {
  // A slot already filled is left alone, otherwise a second override would wipe out the values set
  // by the first.
  if (!faceData.values[slot].isEmpty())
    return;
  // The default is kept beside the values so that ShellFaceData can use it for faces that have no
  // value of their own.
  faceData.defaults[slot] = current;
  faceData.values[slot].resize(faceData.count, current);
}

// The typed per-face arrays handed to the shell; slots never filled stay absent.
struct ShellFaceData {
  // The face data below are given plain pointers into these arrays. The object must stay alive,
  // and the arrays unchanged, until the shell has been drawn.
  OdArray<OdGsMarker> markers;
  OdArray<OdCmPackedColor> trueColors;
  OdArray<OdDbStub*> materials;
  OdArray<OdCmPackedTransparency> transparencies;
  OdGiFaceData data;

  ShellFaceData(const OdSubDFaceData& faceData, OdUInt32 faceTotal) {
    const auto fill = [&](FaceValue slot, auto& array, auto convert) {
      const OdArray<OdUInt64>& values = faceData.values[slot];
      if (values.isEmpty())
        return false;
      // The array always gets one value for each face of the shell. If the slot holds fewer, the
      // default fills the rest, so that the shell does not read past the end.
      for (OdUInt32 i = 0; i < faceTotal; ++i)
        array.append(convert(i < values.length() ? values[i] : faceData.defaults[slot]));
      return true;
    };
    if (fill(kMarker, markers, [](OdUInt64 value) { return OdGsMarker(value); }))
      data.setSelectionMarkers(markers.asArrayPtr());
    if (fill(kTrueColor, trueColors,
             [](OdUInt64 value) { return OdCmPackedColor(OdUInt32(value)); }))
      data.setTrueColors(trueColors.asArrayPtr());
    // Materials travel through the subdivision as 64-bit integers and become pointers again here;
    // buildFaceData did the opposite conversion.
    if (fill(kMaterial, materials,
             [](OdUInt64 value) { return reinterpret_cast<OdDbStub*>(std::uintptr_t(value)); }))
      data.setMaterials(materials.asArrayPtr());
    if (fill(kTransparency, transparencies,
             [](OdUInt64 value) { return OdCmPackedTransparency(OdUInt32(value)); }))
      data.setTransparency(transparencies.asArrayPtr());
  }
};

// Steps from one corner count to the next: {3, 0, 1, 2, 4, 0, 2, 3, 4} is read at 0 and 4 and
// gives 2. It does not check that a face ends inside the list, so a control mesh must pass
// checkFaceList first.
OdUInt32 facesOf(const OdArray<OdInt32>& faces) {
  OdUInt32 count = 0;
  for (OdUInt32 at = 0; at < faces.length() && faces[at] > 0; at += OdUInt32(faces[at]) + 1)
    ++count;
  return count;
}

} // namespace

// --- OdDbSubDMeshImpl ---

OdResult OdDbSubDMeshImpl::faceCount(OdUInt32& count) const {
  if (m_vertices.isEmpty())
    return eInvalidContextOfExecution;
  count = 0;
  const OdUInt32 length = m_faces.length();
  for (OdUInt32 at = 0; at < length; at += OdUInt32(m_faces[at]) + 1) {
    // The negative test comes first so that the unsigned conversion is exact. A face needs its
    // count plus its indices: with 5 entries left a count of 4 fits and 5 does not. The walk then
    // stops and the faces before it still count.
    if (m_faces[at] < 0 || OdUInt32(m_faces[at]) >= length - at)
      break;
    ++count;
  }
  return eOk;
}

// Adds up the corners with the same walk and the same stop as faceCount. A triangle and a quad
// give 7, with shared vertices counted once for each face.
OdResult OdDbSubDMeshImpl::faceListVertexTotal(OdUInt32& total) const {
  if (m_vertices.isEmpty())
    return eInvalidContextOfExecution;
  total = 0;
  const OdUInt32 length = m_faces.length();
  for (OdUInt32 at = 0; at < length; at += OdUInt32(m_faces[at]) + 1) {
    if (m_faces[at] < 0 || OdUInt32(m_faces[at]) >= length - at)
      break;
    total += OdUInt32(m_faces[at]);
  }
  return eOk;
}

OdResult OdDbSubDMeshImpl::geomExtents(OdGeExtents3d& extents) const {
  if (m_vertices.isEmpty())
    return eInvalidContextOfExecution;
  // The box starts inside out, so the first vertex sets both corners and later ones can only widen
  // it. It covers the control vertices, not the smoothed surface.
  extents = OdGeExtents3d(OdGePoint3d(1e20, 1e20, 1e20), OdGePoint3d(-1e20, -1e20, -1e20));
  for (const OdGePoint3d& vertex : m_vertices)
    extents.addPoint(vertex);
  return eOk;
}

OdResult OdDbSubDMeshImpl::transformVertices(const OdGeMatrix3d& transform) {
  if (m_vertices.isEmpty())
    return eInvalidContextOfExecution;
  // Only the control vertices are moved here. Drawing computes the smoothed mesh from them, so it
  // follows the change.
  for (OdGePoint3d& vertex : m_vertices)
    vertex.transformBy(transform);
  return eOk;
}

// Makes each edge once from the outlines of the faces. Edges that exist already are kept together
// with their creases, since the creases match them by position.
void OdDbSubDMeshImpl::buildEdgesFromFaces() {
  if (!m_edges.isEmpty())
    return;
  OdUInt32 corners = 0;
  if (!m_vertices.isEmpty())
    faceListVertexTotal(corners);
  // Each corner starts one edge of two indices, so corners × 2 is the upper limit: 14 for a
  // triangle and a quad. If they share an edge only 12 are used, and the capacity is cut back at
  // the end.
  m_edges.setCapacity(corners * 2);
  const auto addEdge = [this](OdInt32 a, OdInt32 b) {
    // Neighbouring faces often run along a shared edge in opposite directions. With the smaller
    // index first, 2-0 and 0-2 become the same pair and the search finds it. The search is linear,
    // so the time grows with the square of the edge count.
    if (b < a)
      std::swap(a, b);
    for (OdUInt32 i = 0; i + 1 < m_edges.length(); i += 2)
      if (m_edges[i] == a && m_edges[i + 1] == b)
        return;
    m_edges.append(a);
    m_edges.append(b);
  };
  const OdUInt32 length = m_faces.length();
  for (OdUInt32 at = 0; at < length;) {
    const OdInt32 count = m_faces[at];
    // An entry that runs past the list ends the walk; so does one that cannot advance it.
    if (count < 0 || OdUInt32(count) >= length - at)
      break;
    // The remainder closes the outline: corners 0, 1, 2 give 0-1, 1-2 and 2-0, the last stored as
    // 0-2.
    for (OdInt32 i = 0; i < count; ++i)
      addEdge(m_faces[at + 1 + i], m_faces[at + 1 + (i + 1) % count]);
    at += OdUInt32(count) + 1;
  }
  m_edges.setCapacity(m_edges.length());
  // The creases must match the edges one for one, so any old ones are dropped and each new edge
  // starts with 0.0.
  m_creases.clear();
  m_creases.resize(m_edges.length() / 2, 0.0);
}

// Stricter than the counting walks: an empty list, a face without corners, a face that overruns
// the list or an index outside the vertices throws. subWorldDraw catches this and lets the base
// class draw.
void OdDbSubDMeshImpl::checkFaceList() const {
  const OdUInt32 length = m_faces.length();
  const OdInt64 vertexCount = m_vertices.length();
  if (length == 0)
    throw OdError(eInvalidIndex);
  for (OdUInt32 at = 0; at < length;) {
    const OdInt32 count = m_faces[at];
    if (count < 1 || OdUInt32(count) >= length - at)
      throw OdError(eInvalidIndex);
    for (OdInt32 i = 1; i <= count; ++i)
      if (m_faces[at + i] < 0 || m_faces[at + i] >= vertexCount)
        throw OdError(eInvalidIndex);
    at += OdUInt32(count) + 1;
  }
}

// Every face gets its marker, but colour, material and transparency slots are filled only when an
// override needs them. When a face has two overrides of one kind, the later one wins.
void OdDbSubDMeshImpl::buildFaceData(OdGiWorldDraw* worldDraw, OdUInt32 faceTotal,
                                     OdSubDFaceData& faceData) const {
  faceData = OdSubDFaceData();
  faceData.count = faceTotal;
  OdArray<OdUInt64>& markers = faceData.values[kMarker];
  for (OdUInt32 i = 0; i < faceTotal; ++i)
    markers.append(OdUInt64(markerOf(i, OdDb::kFaceSubentType)));
  if (m_overrides.isEmpty())
    return;
  const OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  for (const OdDbSubDMeshOverrideEntry& entry : m_overrides) {
    // Turns the face marker back into an index: 1 gives 0 and 9 gives (9 - 1) / 8 = 1. An index
    // beyond the control faces throws, as it would write outside the slots.
    const OdInt64 face = (OdInt64(entry.subentity) - 1) / kMarkerStride;
    if (face < 0 || face >= OdInt64(faceTotal))
      throw OdError(eInvalidIndex);
    for (const OdDbSubDMeshOverride& item : entry.overrides) {
      // An item counts only when its kind and the type of its value agree; others are passed over.
      if (const auto* color = std::get_if<OdCmColor>(&item.value); color && item.kind == 0) {
        // The slot starts with the current colour, so faces without an override keep the look of
        // the entity. Material and transparency work the same way.
        startSlot(faceData, kTrueColor, traits.trueColor().color());
        OdCmPackedColor value;
        value.setRGB(color->red(), color->green(), color->blue());
        faceData.values[kTrueColor][OdUInt32(face)] = value.color();
      } else if (const auto* id = std::get_if<OdDbObjectId>(&item.value); id && item.kind == 1) {
        startSlot(faceData, kMaterial, OdUInt64(std::uintptr_t(traits.material())));
        faceData.values[kMaterial][OdUInt32(face)] = OdUInt64(std::uintptr_t(id->stub()));
      } else if (const auto* word = std::get_if<OdInt32>(&item.value); word && item.kind == 2) {
        startSlot(faceData, kTransparency, traits.transparency().value());
        // The conversion to unsigned comes first, so a negative word does not spread its sign into
        // the upper half of the 64-bit slot.
        faceData.values[kTransparency][OdUInt32(face)] = OdUInt32(*word);
      }
    }
  }
}

void OdDbSubDMeshImpl::prepareDrawData(OdGiWorldDraw* worldDraw, OdArray<OdGePoint3d>& vertices,
                                       OdArray<OdInt32>& faces, OdSubDEdgeData& edges,
                                       OdSubDFaceData& faceData) const {
  // The order matters. facesOf and the subdivision rely on a checked list, and the face data must
  // describe the control faces before the subdivision carries them over to the smaller ones.
  checkFaceList();
  buildFaceData(worldDraw, facesOf(m_faces), faceData);
  computeSmoothedMesh(vertices, faces, edges, faceData);
}

void OdDbSubDMeshImpl::drawShaded(OdGiWorldDraw* worldDraw) const {
  OdArray<OdGePoint3d> vertices;
  OdArray<OdInt32> faces;
  OdSubDEdgeData edges;
  OdSubDFaceData faceData;
  prepareDrawData(worldDraw, vertices, faces, edges, faceData);
  if (vertices.isEmpty() || faces.isEmpty())
    return;
  // The faces are counted in the smoothed list, which can be longer than the control list. The
  // object is a named local so that its arrays outlive the shell call.
  const ShellFaceData shellData(faceData, facesOf(faces));
  worldDraw->geometry().shell(OdInt32(vertices.length()), vertices.asArrayPtr(),
                              OdInt32(faces.length()), faces.asArrayPtr(), nullptr, &shellData.data,
                              nullptr);
}

void OdDbSubDMeshImpl::drawWireframe(OdGiWorldDraw* worldDraw) const {
  OdGiSubEntityTraits& traits = worldDraw->subEntityTraits();
  OdGiWorldGeometry& geometry = worldDraw->geometry();
  // Level 0 draws the stored edges directly and does not go through checkFaceList. A damaged face
  // list therefore does not matter here, but each edge has its indices checked.
  if (m_level == 0) {
    const OdInt64 vertexCount = m_vertices.length();
    for (OdUInt32 e = 0; e + 1 < m_edges.length(); e += 2) {
      const OdInt32 from = m_edges[e];
      const OdInt32 to = m_edges[e + 1];
      if (from < 0 || from >= vertexCount || to < 0 || to >= vertexCount)
        throw OdError(eInvalidIndex);
      // e steps through index pairs, so e / 2 is the edge: e = 4 is edge 2 with marker 18.
      traits.setSelectionMarker(markerOf(e / 2, OdDb::kEdgeSubentType));
      const OdGePoint3d points[2] = {m_vertices[OdUInt32(from)], m_vertices[OdUInt32(to)]};
      geometry.polyline(2, points);
    }
    traits.setSelectionGeom(true);
    for (OdUInt32 v = 0; v < m_vertices.length(); ++v) {
      // A vertex is drawn as a line from the point to itself, with its marker passed in the call.
      // This happens at level 0 only.
      const OdGePoint3d points[2] = {m_vertices[v], m_vertices[v]};
      geometry.polyline(2, points, nullptr, markerOf(v, OdDb::kVertexSubentType));
    }
    return;
  }
  OdArray<OdGePoint3d> vertices;
  OdArray<OdInt32> faces;
  OdSubDEdgeData edges;
  OdSubDFaceData faceData;
  prepareDrawData(worldDraw, vertices, faces, edges, faceData);
  const OdInt64 vertexCount = vertices.length();
  // The second condition makes sure that both ends of the edge are present before they are read.
  for (OdUInt32 i = 0; i < edges.numbers.length() && 2 * i + 1 < edges.vertexPairs.length(); ++i) {
    const OdInt32 number = edges.numbers[i];
    // Such an edge arose inside a control face and has no control edge whose marker it could
    // carry, so it is not drawn.
    if (number == 0)
      continue;
    const OdInt32 from = edges.vertexPairs[2 * i];
    const OdInt32 to = edges.vertexPairs[2 * i + 1];
    if (from < 0 || from >= vertexCount || to < 0 || to >= vertexCount)
      throw OdError(eInvalidIndex);
    // The number is the 1-based level-0 edge: the marker is that edge's.
    traits.setSelectionMarker(markerOf(OdInt64(number) - 1, OdDb::kEdgeSubentType));
    const OdGePoint3d points[2] = {vertices[OdUInt32(from)], vertices[OdUInt32(to)]};
    geometry.polyline(2, points);
  }
}

bool OdDbSubDMeshImpl::draw(OdGiWorldDraw* worldDraw) const {
  if (m_vertices.isEmpty())
    return false;
  switch (worldDraw->regenType()) {
  case kOdGiRegenHideOrShade:
  case kOdGiRegenRender:
  // Explode needs the shell, because subExplode expects the drawing to yield a single polyface
  // mesh; separate edge lines would not.
  case kOdGiRegenForExplode:
    drawShaded(worldDraw);
    break;
  case kOdGiRegenStandardDisplay:
  case kOdGiRegenForProxyGraphics:
  case kOdGiRegenForExtents:
    drawWireframe(worldDraw);
    break;
  }
  return false;
}

// --- OdDbSubDMesh ---

bool OdDbSubDMesh::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  // This stands outside the try block, so a mesh that is not open for read reports its error
  // instead of being drawn by the base class.
  requireOpenForRead();
  try {
    return OdDbSubDMeshImpl::getImpl(this)->draw(worldDraw);
  } catch (...) {
    return OdDbEntity::subWorldDraw(worldDraw);
  }
}

OdResult OdDbSubDMesh::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  return OdDbSubDMeshImpl::getImpl(this)->transformVertices(transform);
}

OdResult OdDbSubDMesh::subGetGeomExtents(OdGeExtents3d& extents) const {
  requireOpenForRead();
  return OdDbSubDMeshImpl::getImpl(this)->geomExtents(extents);
}

OdResult OdDbSubDMesh::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdRxObjectPtrArray drawn;
  const OdResult result = explodeGeometry(drawn);
  if (result != eOk)
    return result;
  // Any other number of drawn objects means that the shell did not become one mesh, and entities
  // is left untouched.
  if (drawn.length() != 1)
    return eCanNotExplodeEntity;
  const OdDbPolyFaceMeshPtr mesh = OdDbPolyFaceMesh::cast(drawn[0].get());
  if (mesh.isNull())
    return eCanNotExplodeEntity;
  return mesh->explodeGeometry(entities);
}

OdResult OdDbSubDMesh::subSubentityQuery17(OdDb::SubentType type, OdGsMarker selectionMarker,
                                           const OdGePoint3d&, const OdGeMatrix3d&,
                                           OdDbSubentityPathArray& paths,
                                           const OdDbObjectIdArray*) const {
  requireOpenForRead();
  // With the type taken off, a matching marker is a multiple of 8. Marker 18 asked for as an edge
  // gives 16 and index 2; asked for as a face it gives 17 and is refused.
  if (!isMeshSubentType(type) || (selectionMarker - type) % kMarkerStride != 0)
    return eWrongSubentityType;
  OdDbObjectIdArray ids;
  // The path holds only this mesh's own id; the pick point, the view and the nesting path play no
  // part in the answer.
  ids.append(objectId());
  paths.append(OdDbSubentityPath(ids, type, OdInt32((selectionMarker - type) / kMarkerStride)));
  return eOk;
}

OdResult OdDbSubDMesh::subGetGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                   OdGsMarkerArray& markers) const {
  requireOpenForRead();
  if (!isMeshSubentType(path.type()))
    return eWrongSubentityType;
  // The reverse of subSubentityQuery17: an edge path with index 2 gives 18 again. The marker is
  // added to what the caller's array already holds.
  markers.append(markerOf(path.index(), path.type()));
  return eOk;
}
