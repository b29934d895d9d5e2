#pragma once
// The stored data of a subdivision mesh, its DWG and DXF readers and writers, its drawing and the
// per-vertex data carried in extension-dictionary xrecords. Counts in the data are checked
// against what the stream can hold before they size anything.

#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/solids/OdDbSubDMeshSubdivision.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"
#include "runtime/containers/OdArray.h"

#include <variant>

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbSubDMesh;
class OdGeExtents3d;
class OdGeMatrix3d;
class OdGiWorldDraw;

// One property override of a subentity: kind 0 a colour, 1 a material id, 2 a transparency
// word, 3 none. A filed kind outside 0 to 3 is kept with no value: drawing skips it and writing
// writes the kind alone.
struct OdDbSubDMeshOverride {
  OdInt32 kind = 3;
  std::variant<std::monostate, OdCmColor, OdDbObjectId, OdInt32> value;
};

struct OdDbSubDMeshOverrideEntry {
  OdInt32 subentity = 0; // the selection marker
  OdArray<OdDbSubDMeshOverride> overrides;
};

class OdDbSubDMeshImpl : public OdDbEntityImpl {
public:
  OdDbSubDMeshImpl() { clearData(); }

  static OdDbSubDMeshImpl* getImpl(const OdDbSubDMesh* mesh);

  // Flag false, level 0, every array empty (the per-vertex ones too).
  void clearData();
  // The derived data are the smoothed mesh's business (computeSmoothedMesh); nothing is kept.
  void updateDerivedData() {}
  // The mesh refined to its level with edge numbers 1 to the edge count; a level of 0 gives the
  // control vertices and face list unchanged, a level above 4 nothing. OdError 3 "Not
  // implemented yet" when the control mesh cannot be refined.
  void computeSmoothedMesh(OdArray<OdGePoint3d>& vertices, OdArray<OdInt32>& faces,
                           OdSubDEdgeData& edges, OdSubDFaceData& faceData) const;

  // The faces of the face list, or the sum of their vertex counts; eInvalidContextOfExecution
  // for a mesh without vertices. The walk stops at an entry that does not fit the list.
  OdResult faceCount(OdUInt32& count) const;
  OdResult faceListVertexTotal(OdUInt32& total) const;
  // The level-0 vertices; eInvalidContextOfExecution without vertices.
  OdResult geomExtents(OdGeExtents3d& extents) const;
  OdResult transformVertices(const OdGeMatrix3d& transform);

  // Only when there are no edges: one per distinct vertex pair of the face sides (smaller index
  // first, in first-seen order), each with crease 0. Stops at the first face entry that runs
  // past the list.
  void buildEdgesFromFaces();

  // Shaded (regenerations 3, 4, 5) or wireframe (2, 6, 7); nothing without vertices. Throws
  // OdError 28 for a face list or edge that does not fit the vertices, 3 when the subdivision
  // fails. Answers false.
  bool draw(OdGiWorldDraw* worldDraw) const;

  // Fills the data from DWG (a 16-bit value dropped, flag, level, vertices, face list, edges,
  // creases, overrides); eObjectImproperlyRead for a count the data cannot hold.
  OdResult readDwgData(OdDbDwgFiler* filer);
  void writeDwgData(OdDbDwgFiler* filer) const;
  // Fills the data from the DXF groups of the subclass; eBadDxfSequence for an unexpected group
  // (what was read stays).
  OdResult readDxfData(OdDbDxfFiler* filer);
  void writeDxfData(OdDbDxfFiler* filer) const;

  // Files before R13 hold no mesh: what it draws goes out as an anonymous block. Later releases
  // get the per-vertex arrays in the three xrecords, whose data are replaced.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;
  // The per-vertex arrays read back from the xrecords, which stay.
  void composeForLoad(OdDbObject* object, OdDb::SaveType format, OdDb::DwgVersion version,
                      OdAuditInfo* auditInfo) override;

  // Appends an empty override entry and returns it.
  OdDbSubDMeshOverrideEntry& appendOverrideEntry();

  bool m_creaseBlend = false;
  OdUInt8 m_level = 0; // filed as 32 bits, of which the low 8 are kept
  OdArray<OdGePoint3d> m_vertices;
  OdArray<OdInt32> m_faces;
  OdArray<OdInt32> m_edges;  // two vertex indices per edge
  OdArray<double> m_creases; // one per edge
  OdArray<OdDbSubDMeshOverrideEntry> m_overrides;
  // Per vertex when present; only carried through saving and loading.
  OdArray<OdGePoint3d> m_textureCoordinates;
  OdArray<OdGeVector3d> m_normals;
  OdArray<OdCmPackedColor> m_vertexColors;

private:
  void drawShaded(OdGiWorldDraw* worldDraw) const;
  void drawWireframe(OdGiWorldDraw* worldDraw) const;
  // The draw data of the mesh's level: vertices, face list, smoothed edges and the per-face
  // marker, colour, material and transparency values.
  void prepareDrawData(OdGiWorldDraw* worldDraw, OdArray<OdGePoint3d>& vertices,
                       OdArray<OdInt32>& faces, OdSubDEdgeData& edges,
                       OdSubDFaceData& faceData) const;
  void buildFaceData(OdGiWorldDraw* worldDraw, OdUInt32 faceTotal, OdSubDFaceData& faceData) const;
  // OdError 28 unless the face list holds at least one face, every entry fits the list and
  // every index names a vertex.
  void checkFaceList() const;
};
