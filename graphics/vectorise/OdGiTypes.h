#pragma once
// Value types of the drawing interfaces: the selection marker of drawn geometry, the kind of
// regeneration a draw serves, fill and arc kinds.

#include "runtime/OdTypes.h"

class OdDbStub;
class OdGeVector3d;

// Names a part of a drawable's geometry for selection and highlighting; 0 names none.
using OdGsMarker = OdInt64;
inline constexpr OdGsMarker kOdGsNullMarker = 0;

// Why a drawable is being drawn: the drawing context tells it through OdGiCommonDraw::regenType.
enum OdGiRegenType : OdInt32 {
  kOdGiRegenStandardDisplay = 2,
  kOdGiRegenHideOrShade = 3,
  kOdGiRegenRender = 4,
  kOdGiRegenForExplode = 5,
  kOdGiRegenForProxyGraphics = 6,
  kOdGiRegenForExtents = 7,
};

enum OdGiFillType : OdInt32 {
  kOdGiFillAlways = 1,
  kOdGiFillNever = 2,
};

// What a circular arc primitive closes itself with.
enum OdGiArcType : OdInt32 {
  kOdGiArcSimple = 0, // the arc alone
  kOdGiArcSector = 1, // with both radii
  kOdGiArcChord = 2,  // with the chord
};

// Visibility of an edge or face of a shell or mesh.
enum OdGiVisibility : OdUInt8 {
  kOdGiInvisible = 0,
  kOdGiVisible = 1,
  kOdGiSilhouette = 2,
};

class OdCmPackedColor;
class OdCmPackedTransparency;
struct OdGiMapper;

// Per-edge data of a shell or mesh: each array, when set, holds one value per edge (a shell's
// edges in face-list order, loop by loop; a mesh's row edges, then its column edges). Arrays
// not set are absent.
class OdGiEdgeData {
public:
  const OdUInt16* colors() const { return m_colors; }
  void setColors(const OdUInt16* colors) { m_colors = colors; }
  const OdCmPackedColor* trueColors() const { return m_trueColors; }
  void setTrueColors(const OdCmPackedColor* colors) { m_trueColors = colors; }
  OdDbStub* const* layerIds() const { return m_layerIds; }
  void setLayers(OdDbStub* const* layerIds) { m_layerIds = layerIds; }
  OdDbStub* const* linetypeIds() const { return m_linetypeIds; }
  void setLinetypes(OdDbStub* const* linetypeIds) { m_linetypeIds = linetypeIds; }
  const OdGsMarker* selectionMarkers() const { return m_markers; }
  void setSelectionMarkers(const OdGsMarker* markers) { m_markers = markers; }
  // OdGiVisibility values.
  const OdUInt8* visibility() const { return m_visibility; }
  void setVisibility(const OdUInt8* visibility) { m_visibility = visibility; }

private:
  const OdUInt16* m_colors = nullptr;
  const OdCmPackedColor* m_trueColors = nullptr;
  OdDbStub* const* m_layerIds = nullptr;
  OdDbStub* const* m_linetypeIds = nullptr;
  const OdGsMarker* m_markers = nullptr;
  const OdUInt8* m_visibility = nullptr;
};

// Per-face data of a shell or mesh: each array, when set, holds one value per face (a shell's
// faces in face-list order, holes not counted; a mesh's cells row by row).
class OdGiFaceData {
public:
  const OdGeVector3d* normals() const { return m_normals; }
  void setNormals(const OdGeVector3d* normals) { m_normals = normals; }
  const OdUInt16* colors() const { return m_colors; }
  void setColors(const OdUInt16* colors) { m_colors = colors; }
  const OdCmPackedColor* trueColors() const { return m_trueColors; }
  void setTrueColors(const OdCmPackedColor* colors) { m_trueColors = colors; }
  OdDbStub* const* layerIds() const { return m_layerIds; }
  void setLayers(OdDbStub* const* layerIds) { m_layerIds = layerIds; }
  const OdGsMarker* selectionMarkers() const { return m_markers; }
  void setSelectionMarkers(const OdGsMarker* markers) { m_markers = markers; }
  // OdGiVisibility values.
  const OdUInt8* visibility() const { return m_visibility; }
  void setVisibility(const OdUInt8* visibility) { m_visibility = visibility; }
  OdDbStub* const* materials() const { return m_materials; }
  void setMaterials(OdDbStub* const* materialIds) { m_materials = materialIds; }
  const OdGiMapper* mappers() const { return m_mappers; }
  void setMappers(const OdGiMapper* mappers) { m_mappers = mappers; }
  const OdCmPackedTransparency* transparency() const { return m_transparencies; }
  void setTransparency(const OdCmPackedTransparency* transparencies) {
    m_transparencies = transparencies;
  }

private:
  const OdGeVector3d* m_normals = nullptr;
  const OdUInt16* m_colors = nullptr;
  const OdCmPackedColor* m_trueColors = nullptr;
  OdDbStub* const* m_layerIds = nullptr;
  const OdGsMarker* m_markers = nullptr;
  const OdUInt8* m_visibility = nullptr;
  OdDbStub* const* m_materials = nullptr;
  const OdGiMapper* m_mappers = nullptr;
  const OdCmPackedTransparency* m_transparencies = nullptr;
};

// Per-vertex data of a shell or mesh: each array, when set, holds one value per vertex.
class OdGiVertexData {
public:
  // Which way the normals point relative to the faces' turning.
  enum Orientation : OdInt32 {
    kOdGiNoOrientation = 0,
    kOdGiClockwise = 1,
    kOdGiCounterClockwise = 2
  };

  const OdGeVector3d* normals() const { return m_normals; }
  void setNormals(const OdGeVector3d* normals) { m_normals = normals; }
  OdInt32 orientationFlag() const { return m_orientation; }
  void setOrientationFlag(OdInt32 orientation) { m_orientation = orientation; }
  const OdCmPackedColor* trueColors() const { return m_trueColors; }
  void setTrueColors(const OdCmPackedColor* colors) { m_trueColors = colors; }

private:
  const OdGeVector3d* m_normals = nullptr;
  OdInt32 m_orientation = kOdGiNoOrientation;
  const OdCmPackedColor* m_trueColors = nullptr;
};

// Value kinds of the database that the traits carry. The drawing interfaces sit below the
// database, so they only name them; the enumerators are the database's
// (database/core/values/OdDbConstants.h).
namespace OdDb {
enum LineWeight : OdInt32;
enum PlotStyleNameType : OdInt32;
} // namespace OdDb
