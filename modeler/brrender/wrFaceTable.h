#pragma once
// The faces of a brep for one tessellation pass, in the brep's face order: each with its surface
// wrapper and whether its parameter curves can be trusted.

#include "modeler/br/OdBrFace.h"
#include "runtime/containers/OdArray.h"

class OdBrBrep;
class wrSurface;
struct wrRenderParams;

struct wrFaceEntry {
  OdBrFace face;                // empty when no wrapper could be made
  wrSurface* surface = nullptr; // owned by the table
  bool paramCurvesUsable = false;
};

class wrFaceTable {
public:
  wrFaceTable() = default;
  wrFaceTable(const wrFaceTable&) = delete;
  wrFaceTable& operator=(const wrFaceTable&) = delete;
  ~wrFaceTable();

  // One entry per face; the wrappers are set for the shaded pass with the record.
  void build(const OdBrBrep& brep, const wrRenderParams* params);
  // The first entry of the face; default entries never match.
  bool findFace(const OdBrFace& face, OdUInt32& index) const;

  const OdArray<wrFaceEntry>& entries() const { return m_entries; }

private:
  void clear();

  OdArray<wrFaceEntry> m_entries;
};
