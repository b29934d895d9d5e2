#pragma once
// The stored data of a subdivision mesh and its DWG and DXF readers (and the writers in the same
// orders). Counts in the data only say how many items follow: arrays grow with the items
// actually read, never by a count from a file.

#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/solids/OdDbSubDMeshSubdivision.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/containers/OdArray.h"

#include <variant>

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbSubDMesh;

// One property override of a subentity: kind 0 a colour, 1 an object id, 2 an integer, 3 none.
struct OdDbSubDMeshOverride {
  OdInt32 kind = 3;
  std::variant<std::monostate, OdCmColor, OdDbObjectId, OdInt32> value;
};

struct OdDbSubDMeshOverrideEntry {
  OdInt32 subentity = 0;
  OdArray<OdDbSubDMeshOverride> overrides;
};

class OdDbSubDMeshImpl : public OdDbEntityImpl {
public:
  OdDbSubDMeshImpl() { clearData(); }

  static OdDbSubDMeshImpl* getImpl(const OdDbSubDMesh* mesh);

  // Flag false, level 0, every array empty.
  void clearData();
  // The derived data are the smoothed mesh's business (computeSmoothedMesh); nothing is kept.
  void updateDerivedData() {}
  // The mesh refined to its level with edge numbers 1 to the edge count; a level of 0 gives the
  // control vertices and face list unchanged. OdError 3 "Not implemented yet" when the control
  // mesh cannot be refined.
  void computeSmoothedMesh(OdArray<OdGePoint3d>& vertices, OdArray<OdInt32>& faces,
                           OdSubDEdgeData& edges, OdSubDFaceData& faceData) const;

  // Fills the data from DWG (a 16-bit value dropped, flag, level, vertices, face list, edges,
  // creases, overrides); eObjectImproperlyRead for a negative count.
  OdResult readDwgData(OdDbDwgFiler* filer);
  void writeDwgData(OdDbDwgFiler* filer) const;
  // Fills the data from the DXF groups of the subclass; eBadDxfSequence for an unexpected group
  // (what was read stays).
  OdResult readDxfData(OdDbDxfFiler* filer);
  void writeDxfData(OdDbDxfFiler* filer) const;

  // Files before R13 hold no mesh: what it draws goes out as an anonymous block.
  void decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                        OdDb::DwgVersion version) override;

  // Appends an empty override entry and returns it.
  OdDbSubDMeshOverrideEntry& appendOverrideEntry();

  bool m_creaseBlend = false;
  OdInt32 m_level = 0;
  OdArray<OdGePoint3d> m_vertices;
  OdArray<OdInt32> m_faces;
  OdArray<OdInt32> m_edges;  // two vertex indices per edge
  OdArray<double> m_creases; // one per edge
  OdArray<OdDbSubDMeshOverrideEntry> m_overrides;
};
