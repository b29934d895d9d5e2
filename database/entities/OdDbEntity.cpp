/*
 * Resolves an entity's null linetype and material ids through its database, holds its graphics
 * bytes, and transforms the normal and thickness of planar entities. Both id getters share
 * keepDefault, which may store the answer in the entity, so a getter can change the object it is
 * called on.
 */
#include "database/entities/OdDbEntity.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/entities/OdDbEntityImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

OD_DB_DEFINE_CLASS(OdDbEntity, OdDbObject, .dwgVersion = 19, .className = u"AcDbEntity")
OD_DB_DEFINE_CLASS(OdDbCurve, OdDbEntity, .dwgVersion = 19, .className = u"AcDbCurve")

namespace {

// Below this a transformed normal counts as collapsed.
constexpr double kZeroNormalLength = 1e-10;

// Answers the database's default for a null stored id; keeps it only when it is an id of that
// database (an id of another database, or none, is answered but not kept).
OdDbObjectId keepDefault(OdDbObjectId& stored, const OdDbObjectId& fallback,
                         const OdDbDatabase* database) {
  if (!fallback.isNull() && fallback.ownDatabase() == database)
    stored = fallback;
  return fallback;
}

} // namespace

// The downcast is unchecked: the entity's implementation must derive from OdDbEntityImpl.
OdDbEntityImpl* OdDbEntityImpl::getImpl(const OdDbEntity* entity) {
  return static_cast<OdDbEntityImpl*>(OdDbObjectImpl::getImpl(entity));
}

void OdDbEntityImpl::setModified(bool modified) {
  OdDbObjectImpl::setModified(modified);
  setFlags(kModifiedGraphics, modified);
}

OdDbObjectId OdDbEntityImpl::linetypeId() {
  if (!m_linetypeId.isNull())
    return m_linetypeId;
  OdDbDatabase* database = m_pDatabase;
  if (!database)
    return OdDbObjectId();
  return keepDefault(m_linetypeId, database->getLinetypeByLayerId(), database);
}

void OdDbEntityImpl::setLinetypeId(const OdDbObjectId& id) {
  m_linetypeId = id;
  // Only an entity without a database adopts one here; a null id just restores the ByLayer
  // default.
  if (!m_pDatabase && !id.isNull())
    m_pDatabase = id.ownDatabase();
}

OdDbObjectId OdDbEntityImpl::materialId() {
  if (!m_materialId.isNull())
    return m_materialId;
  OdDbDatabase* database = m_pDatabase;
  if (!database)
    return OdDbObjectId();
  OdDbObjectId material;
  // The kind matters only while the stored id is null: once keepDefault has stored a material, a
  // later setMaterialKind does not alter the answer. Flags of 0x10, for instance, give (0x10 &
  // 0x18) >> 3 = 2, the global material.
  switch (materialKind()) {
  case kMaterialByLayer:
    material = database->getMaterialByLayerId();
    break;
  case kMaterialByBlock:
    material = database->getMaterialByBlockId();
    break;
  case kMaterialGlobal:
    material = database->getMaterialGlobalId();
    break;
  // The id stays null, and keepDefault returns it without storing it.
  case kMaterialNone:
    break;
  }
  return keepDefault(m_materialId, material, database);
}

OdUInt8* OdDbEntityImpl::resizeGraphicsData(OdUInt32 count) {
  m_graphicsData.resize(count);
  return m_graphicsData.asArrayPtr();
}

const OdUInt8* OdDbEntityImpl::graphicsData(OdUInt32& count) const {
  count = m_graphicsData.length();
  return m_graphicsData.asArrayPtr();
}

OdResult OdDb2dEntityImpl::transformBy(const OdGeMatrix3d& transform) {
  OdGeVector3d normal = m_normal;
  normal.transformBy(transform);
  const double length = normal.length();
  // Scaled before the collapse test, so a collapsing matrix shrinks the thickness although the
  // normal keeps its direction. With normal (0,0,1), thickness 2 and a uniform scale of 3, the
  // length is 3, the thickness becomes 6 and the normal returns to (0,0,1).
  m_thickness *= length;
  if (length > kZeroNormalLength)
    m_normal = normal / length;
  return eOk;
}
