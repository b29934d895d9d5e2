/*
 * Implements a section entity: a line of points with an up direction, heights, a plane colour and
 * a settings object, stored in DWG and DXF records. All points lie in one array, front points
 * first and back points after them, and a separate count marks the split. Closing a changed
 * section reports it to the drawing's section manager, which is created on demand, and a new
 * section then gets its settings. The cached tool geometry is dropped when the live state changes
 * or the entity is transformed.
 */
#include "database/entities/sections/OdDbSection.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/sections/OdDbSectionImpl.h"
#include "database/entities/sections/OdDbSectionManager.h"
#include "database/entities/sections/OdDbSectionManagerImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

OD_RX_DEFINE_CLASS(OdDbSection, OdDbEntity, &OdDbSection::pseudoConstructor, .dwgVersion = 26,
                   .maintVersion = 0, .proxyFlags = 1025, .dxfName = u"SECTIONOBJECT",
                   .appName = u"ObjectDBX Classes", .customFlags = 131, .className = u"AcDbSection")

void OdDbSection::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbSection, OdDbSectionImpl)

namespace {

OdDbSectionImpl* sectionImpl(OdDbObjectImpl* impl) {
  // Unchecked: the caller must pass the implementation of a section.
  return static_cast<OdDbSectionImpl*>(impl);
}

const OdChar kSubclass[] = u"AcDbSection";
const OdChar kManagerKey[] = u"ACAD_SECTION_MANAGER";

// Reads the directly following groups of the code as points (at most `count`); the first other
// group is pushed back.
void readDxfPoints(OdDbDxfFiler* filer, int groupCode, OdInt64 count,
                   OdArray<OdGePoint3d>& points) {
  // A zero or negative count from the file reads nothing. The end test stops a count that is
  // larger than the data.
  for (OdInt64 i = 0; i < count && !filer->atSubclassDataEnd(); ++i) {
    if (filer->nextItem() != groupCode) {
      // The group belongs to the caller's loop, which would otherwise never see it.
      filer->pushBackItem();
      return;
    }
    OdGePoint3d point;
    filer->readPoint3d(point);
    points.append(point);
  }
}

// The manager under "ACAD_SECTION_MANAGER", open for write; made there when absent.
OdDbSectionManagerPtr openManagerForWrite(OdDbDatabase* database) {
  const OdDbDictionaryPtr named = oddbOpenNamedObjects(database, OdDb::kForWrite);
  // The null manager is passed on; handleClose() then skips the report.
  if (named.isNull())
    return OdDbSectionManagerPtr();
  const OdDbObjectId id = named->getEntryId(OdString(kManagerKey));
  if (id.isNull()) {
    const OdDbSectionManagerPtr manager = OdDbSectionManager::createObject();
    // The new manager is entered in the dictionary before it is returned, so later calls find it
    // under the same key.
    named->setEntry(OdString(kManagerKey), manager.get());
    return manager;
  }
  const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
  const OdDbSectionManagerPtr manager = OdDbSectionManager::cast(object.get());
  // The key may hold an object of another class, which must not be used as a manager.
  if (manager.isNull())
    throw OdError(eNotThatKindOfClass);
  return manager;
}

} // namespace

OdDbSectionImpl::OdDbSectionImpl() {
  m_planeColor.setColorIndex(9);
}

OdDbSectionImpl* OdDbSectionImpl::getImpl(const OdDbSection* section) {
  return static_cast<OdDbSectionImpl*>(OdDbObjectImpl::getImpl(section));
}

// Packs the two booleans into the single integer that both record formats store.
OdUInt32 OdDbSectionImpl::flags() const {
  return (m_liveOn ? kLiveOn : 0u) | (m_viewAlongNormal ? kViewAlongNormal : 0u);
}

// Inverse of flags(). Bits other than these two are dropped, so they do not survive reading and
// writing again.
void OdDbSectionImpl::setFlags(OdUInt32 flags) {
  m_liveOn = (flags & kLiveOn) != 0;
  m_viewAlongNormal = (flags & kViewAlongNormal) != 0;
}

// The number of front points that really exist. The count can come unchecked from DXF: with a
// count of 5 and 3 points this gives 3. Zero and negative counts are sorted out before the cast,
// as -1 would become a huge unsigned number.
OdUInt32 OdDbSectionImpl::storedFrontCount() const {
  return m_frontVertexCount <= 0 ? 0u : std::min(OdUInt32(m_frontVertexCount), m_points.length());
}

// Up direction crossed with the direction of the first segment: up (0,0,1) and a segment along
// (1,0,0) give (0,1,0). The result is not normalised, so its length follows that of the up
// direction. With fewer than two points, coinciding points, or a segment parallel to up there is
// no plane, and a default vector is returned.
OdGeVector3d OdDbSectionImpl::planeNormal() const {
  if (m_points.length() < 2)
    return OdGeVector3d();
  OdGeVector3d direction = m_points[1] - m_points[0];
  // The tiny tolerance leaves the decision on what is too short to the 1e-10 test that follows.
  const double length = direction.normalizeGetLength(1e-300);
  if (length <= 1e-10 || direction.isParallelTo(m_upDirection))
    return OdGeVector3d();
  return m_upDirection.crossProduct(direction);
}

// Creates the settings on first request, owned by the section, and remembers the id. Outside a
// database there is nowhere to add them, so the id stays null.
OdDbObjectId OdDbSectionImpl::settingsId(OdDbSection* section) {
  // Only the database's loading threads could race here; this engine reads on one thread.
  OdDbDatabase* owningDatabase = database();
  if (!m_settingsId.isNull() || !owningDatabase)
    return m_settingsId;
  const OdDbSectionSettingsPtr settings = OdDbSectionSettings::createObject();
  m_settingsId = owningDatabase->addObject(settings.get(), section->objectId());
  return m_settingsId;
}

OdInt32 OdDbSection::displayState() const {
  return sectionImpl(requireOpenForRead())->m_state;
}

OdCmColor OdDbSection::planeColor() const {
  return sectionImpl(requireOpenForRead())->m_planeColor;
}

OdGeVector3d OdDbSection::upDirection() const {
  return sectionImpl(requireOpenForRead())->m_upDirection;
}

bool OdDbSection::isLiveOn() const {
  return sectionImpl(requireOpenForRead())->m_liveOn;
}

void OdDbSection::setLiveOn(bool liveOn) {
  requireOpenForWrite();
  OdDbSectionImpl* impl = sectionImpl(m_pImpl);
  // Compared before the assignment: setting the same state again keeps the cached geometry.
  if (impl->m_liveOn != liveOn)
    impl->m_toolGeometry.release();
  impl->m_liveOn = liveOn;
}

OdInt32 OdDbSection::vertexCount() const {
  const OdDbSectionImpl* impl = sectionImpl(requireOpenForRead());
  // In the plane state only the front points count as vertices; in other states the back points
  // are included.
  return impl->m_state == kPlane ? impl->m_frontVertexCount : OdInt32(impl->m_points.length());
}

// An index outside vertexCount() is an ordinary failure, while one inside it without a stored
// point throws. In the plane state with a count of 5 and 3 points, index 5 returns eInvalidInput
// and index 3 throws.
OdResult OdDbSection::vertexAt(OdInt32 index, OdGePoint3d& point) const {
  const OdDbSectionImpl* impl = sectionImpl(requireOpenForRead());
  if (index < 0 || index >= vertexCount())
    return eInvalidInput;
  if (OdUInt32(index) >= impl->m_points.length())
    throw OdError(eInvalidIndex);
  point = impl->m_points[OdUInt32(index)];
  return eOk;
}

OdGeVector3d OdDbSection::viewDirection() const {
  const OdDbSectionImpl* impl = sectionImpl(requireOpenForRead());
  const OdGeVector3d normal = impl->planeNormal();
  // The flag only picks the side: a normal of (0,1,0) is returned as it is or as (0,-1,0).
  return impl->m_viewAlongNormal ? normal : -normal;
}

OdDbObjectId OdDbSection::settingsId() const {
  // The cast is needed because this reading call may create the settings object.
  return sectionImpl(requireOpenForRead())->settingsId(const_cast<OdDbSection*>(this));
}

// Gives null when there are no settings or they cannot be opened, but throws when the id leads to
// an object of another class. As it goes through settingsId(), it may create the settings first.
OdDbSectionSettingsPtr OdDbSection::openSettings(OdDb::OpenMode mode) const {
  const OdDbObjectId id = settingsId();
  if (id.isNull())
    return OdDbSectionSettingsPtr();
  const OdDbObjectPtr object = id.openObjectOrNull(mode);
  if (object.isNull())
    return OdDbSectionSettingsPtr();
  const OdDbSectionSettingsPtr settings = OdDbSectionSettings::cast(object.get());
  if (settings.isNull())
    throw OdError(eNotThatKindOfClass);
  return settings;
}

void OdDbSection::handleClose() {
  OdDbEntity::handleClose();
  OdDbSectionImpl* impl = sectionImpl(m_pImpl);
  OdDbDatabase* owningDatabase = impl->database();
  // Loading has to be excluded, since the steps below may add objects to a drawing that is still
  // being read.
  if (!owningDatabase || OdDbDatabaseImpl::isLoading(owningDatabase) || !isWriteEnabled())
    return;
  const bool isNew = isNewObject();
  if (!isNew && !isModified() && !isEraseStatusChanged())
    return;
  // The manager is told of erased sections too, so this comes before the test for erasure.
  if (const OdDbSectionManagerPtr manager = openManagerForWrite(owningDatabase))
    OdDbSectionManagerImpl::sectionClosed(manager.get(), this);
  // A section created and erased before its first close needs no settings of its own.
  if (isNew && !isErased()) {
    impl->settingsId(this);
    impl->sectionVisualStyleId(true);
  }
}

OdResult OdDbSection::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  // A singular matrix would flatten the section, so it is ignored and success is reported.
  if (transform.isSingular())
    return eOk;
  OdDbSectionImpl* impl = sectionImpl(m_pImpl);
  impl->m_toolGeometry.release();
  // The up direction is not normalised again: a scale by 2 turns (0,0,1) into (0,0,2), which
  // planeNormal() then carries on.
  impl->m_upDirection.transformBy(transform);
  for (OdGePoint3d& point : impl->m_points)
    point.transformBy(transform);
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbSection::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                            OdSmartPtr<OdDbEntity>& copy) const {
  // Stricter than transforming in place: a copy is refused unless the matrix is uniform and
  // orthogonal.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  return OdDbEntity::subGetTransformedCopy(transform, copy);
}

// DWG values carry no tags, so the order here must match readDwgFields() exactly.
void OdDbSection::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbSectionImpl* impl = sectionImpl(requireOpenForRead());
  OdDbEntity::writeDwgFields(filer);
  filer->writeInt32(impl->m_state);
  filer->writeInt32(OdInt32(impl->flags()));
  filer->writeString(impl->m_name);
  filer->writeVector3d(impl->m_upDirection);
  filer->writeDouble(impl->m_heightAbove);
  filer->writeDouble(impl->m_heightBelow);
  filer->writeInt16(OdInt16(impl->m_planeTransparency));
  impl->m_planeColor.dwgOutFullColor(filer);
  // The count written has to equal the number of points that follow. With 7 points and 4 in front,
  // the record holds 4, four points, 3, three points.
  const OdUInt32 front = impl->storedFrontCount();
  filer->writeInt32(OdInt32(front));
  for (OdUInt32 i = 0; i < front; ++i)
    filer->writePoint3d(impl->m_points[i]);
  filer->writeInt32(OdInt32(impl->m_points.length() - front));
  for (OdUInt32 i = front; i < impl->m_points.length(); ++i)
    filer->writePoint3d(impl->m_points[i]);
  filer->writeHardOwnershipId(impl->m_settingsId);
}

OdResult OdDbSection::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbSectionImpl* impl = sectionImpl(m_pImpl);
  // The points are appended below, so those from before the read must go first.
  impl->m_points.clear();
  impl->m_state = filer->readInt32();
  impl->setFlags(OdUInt32(filer->readInt32()));
  impl->m_name = filer->readString();
  impl->m_upDirection = filer->readVector3d();
  impl->m_heightAbove = filer->readDouble();
  impl->m_heightBelow = filer->readDouble();
  impl->m_planeTransparency = filer->readInt16();
  impl->m_planeColor.dwgInFullColor(filer);
  // A point takes three bit-doubles of at least 2 bits: counts the data cannot hold fail the
  // read.
  const OdUInt32 front = filer->checkedCount(filer->readInt32(), 6);
  // This count alone marks where the back points start, as both groups share one array.
  impl->m_frontVertexCount = OdInt32(front);
  for (OdUInt32 i = 0; i < front; ++i)
    impl->m_points.append(filer->readPoint3d());
  const OdUInt32 back = filer->checkedCount(filer->readInt32(), 6);
  for (OdUInt32 i = 0; i < back; ++i)
    impl->m_points.append(filer->readPoint3d());
  impl->m_settingsId = filer->readHardOwnershipId();
  return eOk;
}

// The front points written are the stored ones (as in DWG): a short list read from DXF stays
// savable.
void OdDbSection::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbSectionImpl* impl = sectionImpl(requireOpenForRead());
  OdDbEntity::writeDxfFields(filer);
  // readDxfFields() looks for this marker and reads none of the section's groups without it.
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeInt32(90, impl->m_state);
  filer->writeInt32(91, OdInt32(impl->flags()));
  filer->writeString(1, impl->m_name);
  filer->writeVector3d(10, impl->m_upDirection);
  filer->writeDouble(40, impl->m_heightAbove);
  filer->writeDouble(41, impl->m_heightBelow);
  filer->writeInt16(70, OdInt16(impl->m_planeTransparency));
  impl->m_planeColor.dxfOutColor(filer);
  const OdUInt32 front = impl->storedFrontCount();
  filer->writeInt32(92, OdInt32(front));
  for (OdUInt32 i = 0; i < front; ++i)
    filer->writePoint3d(11, impl->m_points[i]);
  filer->writeInt32(93, OdInt32(impl->m_points.length() - front));
  for (OdUInt32 i = front; i < impl->m_points.length(); ++i)
    filer->writePoint3d(12, impl->m_points[i]);
  filer->writeObjectId(360, impl->m_settingsId);
}

OdResult OdDbSection::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // A record without the section's part is no error; the members keep their values.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbSectionImpl* impl = sectionImpl(m_pImpl);
  impl->m_points.clear();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(impl->m_name);
      break;
    case 10:
      filer->readVector3d(impl->m_upDirection);
      break;
    case 40:
      impl->m_heightAbove = filer->readDouble();
      break;
    case 41:
      impl->m_heightBelow = filer->readDouble();
      break;
    case 62:
      // The colour reads its own group codes, so it has to find 62 still unread.
      filer->pushBackItem();
      impl->m_planeColor.dxfInColor(filer);
      break;
    case 70:
      impl->m_planeTransparency = filer->readInt16();
      break;
    case 90:
      impl->m_state = filer->readInt32();
      break;
    case 91:
      impl->setFlags(OdUInt32(filer->readInt32()));
      break;
    case 92:
      // Kept as read, even if fewer points follow; storedFrontCount() and vertexAt() deal with the
      // difference.
      impl->m_frontVertexCount = filer->readInt32();
      readDxfPoints(filer, 11, impl->m_frontVertexCount, impl->m_points);
      break;
    case 93:
      // The back count is not kept, since it follows from the array length. Points are appended as
      // they come, so the front list has to precede this one in the file.
      readDxfPoints(filer, 12, filer->readInt32(), impl->m_points);
      break;
    case 360:
      impl->m_settingsId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  return eOk;
}
