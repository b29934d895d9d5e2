#pragma once
// Implementations of the entity and curve bases.

#include "database/core/OdDbObjectId.h"
#include "database/core/classes/OdObjectWithImpl.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "geometry/values/OdGeVector3d.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"

class OdDbEntity;
class OdGeMatrix3d;

class OdDbEntityImpl : public OdDbObjectImpl {
public:
  // How a null material id resolves: bits 3 and 4 of the entity flags byte.
  enum MaterialKind : OdUInt8 {
    kMaterialByLayer = 0,
    kMaterialByBlock = 1,
    kMaterialGlobal = 2,
    kMaterialNone = 3,
  };
  static constexpr OdUInt8 kMaterialKindShift = 3;
  static constexpr OdUInt8 kMaterialKindMask = 0x18;

  static OdDbEntityImpl* getImpl(const OdDbEntity* entity);

  // An entity's graphics change with it: the modified-graphics flag 0x80 follows the modified
  // flag.
  void setModified(bool modified) override;

  // The stored id, else the database's ByLayer linetype (kept only when it is an id of the
  // entity's own database); null without a database.
  OdDbObjectId linetypeId();
  // A database-less entity takes the id's database as its own.
  void setLinetypeId(const OdDbObjectId& id);
  // The stored id, else the database's material of the material kind (kind 3: none).
  OdDbObjectId materialId();
  MaterialKind materialKind() const noexcept {
    return MaterialKind((m_entityFlags & kMaterialKindMask) >> kMaterialKindShift);
  }
  void setMaterialKind(MaterialKind kind) noexcept {
    m_entityFlags = OdUInt8((m_entityFlags & ~kMaterialKindMask) |
                            ((kind << kMaterialKindShift) & kMaterialKindMask));
  }

  // Gives the graphics bytes the length `count` in an unshared buffer and returns it for
  // writing (the DWG reader reads into it); null for 0.
  OdUInt8* resizeGraphicsData(OdUInt32 count);
  // The graphics bytes (null when there are none) and their count.
  const OdUInt8* graphicsData(OdUInt32& count) const;

  OdDbObjectId m_linetypeId; // null: the database's ByLayer linetype
  OdDbObjectId m_materialId; // null: chosen by the material kind
  OdUInt8 m_entityFlags = 0;
  OdArray<OdUInt8, OdMemoryAllocator<OdUInt8>> m_graphicsData;
};

OD_DB_DECLARE_LEAST_IMPL(OdDbCurveImpl, OdDbEntityImpl)

// The normal and thickness that planar entities (points, texts, attributes, solids, traces,
// circles, arcs, shapes, polylines) share. Not an object implementation of its own: the
// implementations of those entities have it as a second base.
class OdDb2dEntityImpl {
public:
  // Turns the normal with the matrix's linear part and scales the thickness by the length the
  // normal gets. A normal that collapses keeps its old direction. Always eOk.
  OdResult transformBy(const OdGeMatrix3d& transform);

  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  double m_thickness = 0.0;
};
