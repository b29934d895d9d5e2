#pragma once
// Value types of the drawing interfaces: the selection marker of drawn geometry, the kind of
// regeneration a draw serves, fill and arc kinds.

#include "runtime/OdTypes.h"

class OdDbStub;
class OdGeVector3d;
class OdGiEdgeData;
class OdGiVertexData;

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

// Per-edge data of a shell or mesh, one entry per edge in the order the face list walks them
// (each loop from its first vertex, closing edge last): the selection marker of the edge, and
// its visibility (1 visible, 0 hidden; no list: all visible).
class OdGiEdgeData {
public:
  const OdGsMarker* selectionMarkers() const { return m_selectionMarkers; }
  void setSelectionMarkers(const OdGsMarker* markers) { m_selectionMarkers = markers; }
  const OdUInt8* visibility() const { return m_visibility; }
  void setVisibility(const OdUInt8* visibility) { m_visibility = visibility; }

private:
  const OdGsMarker* m_selectionMarkers = nullptr;
  const OdUInt8* m_visibility = nullptr;
};

// Per-face data of a shell or mesh: one normal per face of the face list when set.
class OdGiFaceData {
public:
  const OdGeVector3d* normals() const { return m_normals; }
  void setNormals(const OdGeVector3d* normals) { m_normals = normals; }

private:
  const OdGeVector3d* m_normals = nullptr;
};

// Value kinds of the database that the traits carry. The drawing interfaces sit below the
// database, so they only name them; the enumerators are the database's
// (database/core/values/OdDbConstants.h).
namespace OdDb {
enum LineWeight : OdInt32;
enum PlotStyleNameType : OdInt32;
} // namespace OdDb
