/*
 * Reads the DXF records whose name alone does not tell the entity class. In the base path a
 * wrapper notes the filer's place, reads the record far enough to learn a kind, creates the real
 * entity from it, passes its identity on, rewinds and lets that entity read the whole record.
 * INSERT and DIMENSION can skip the first pass: the likeliest class reads at once, and only a
 * record that proves to be another kind is rewound for a second entity. The kind and the created
 * entity sit in the wrapper's implementation object, so the kind must be set before createEntity
 * and the identity handed over before the entity reads.
 */
#include "fileio/dxf/OdDbDxfBase.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdEntityContainer.h"
#include "database/core/scheme/OdObjectWithImpl.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "fileio/dxf/OdDbCommonDxfFilerImpl.h"
#include "fileio/dxf/OdDbDxfLoaderImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

// The kind learnt from the record and the real entity made for it.
class OdDbDxfBaseImpl : public OdDbEntityImpl {
public:
  // Its meaning depends on the wrapper: flag bits for POLYLINE and VERTEX, zero or non-zero for
  // INSERT, a type number with flag bits for DIMENSION. The starting 0 is itself a valid kind: 2D
  // polyline, 2D vertex, block reference or rotated dimension.
  OdInt16 m_kind = 0;
  // This smart pointer holds the entity for the wrapper; target() hands out only the raw pointer,
  // which code that replaces the target must not rely on.
  OdDbEntityPtr m_pTarget;
};

// The wrappers register with their creating functions and without DXF names: the loader maps
// the record names to them.
#define OD_DXF_DEFINE_WRAPPER(ClassName)                                                           \
  OD_RX_DEFINE_CLASS(ClassName, OdDbDxfBase, &ClassName::pseudoConstructor)                        \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }                                                                                                \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, OdDbDxfBaseImpl)

OD_DB_DEFINE_CLASS(OdDbDxfBase, OdDbEntity)
OD_DXF_DEFINE_WRAPPER(OdDbDxfPolyline)
OD_DXF_DEFINE_WRAPPER(OdDbDxfVertex)
OD_DXF_DEFINE_WRAPPER(OdDbDxfInsert)
OD_DXF_DEFINE_WRAPPER(OdDbDxfDimension)

namespace {

constexpr OdChar kEntityMarker[] = u"AcDbEntity";

// Passes over the groups up to the end of the subclass data.
void skipSubclass(OdDbDxfFiler* filer) {
  while (!filer->atSubclassDataEnd())
    filer->nextItem();
}

// Sets the kind from the groups 70 of the subclass data: every one, or the first only.
OdInt16 kindOfSubclass(OdDbDxfFiler* filer, OdInt16 kind, bool firstOnly) {
  // The incoming kind comes back unchanged when the subclass has no group 70. With values 8 and
  // then 16 the result is 16, or 8 with firstOnly, which also leaves the rest of the subclass
  // unread.
  while (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() != 70)
      continue;
    kind = filer->readInt16();
    if (firstOnly)
      break;
  }
  return kind;
}

// The groups of an old record up to its end or its extended data: `take` answers whether the
// group ends the reading.
template <class Take>
void readOldRecord(OdDbDxfFiler* filer, Take take) {
  // `take` gets only the group code and reads the value itself through the filer it captured.
  // Stopping early is fine because readDxf rewinds before the real entity reads.
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    if (take(filer->nextItem()))
      return;
  }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The common part

OdDbDxfBaseImpl* OdDbDxfBase::wrapperImpl() const {
  // The unchecked cast holds because the wrapper macro names OdDbDxfBaseImpl as the implementation
  // class of the wrappers.
  return static_cast<OdDbDxfBaseImpl*>(m_pImpl);
}

OdInt16 OdDbDxfBase::kind() const {
  return wrapperImpl()->m_kind;
}

void OdDbDxfBase::setKind(OdInt16 kind) {
  wrapperImpl()->m_kind = kind;
}

OdDbEntity* OdDbDxfBase::target() const {
  return wrapperImpl()->m_pTarget.get();
}

void OdDbDxfBase::createTarget(OdRxClass* targetClass) {
  // A null descriptor means the class is not registered; throwing here keeps the previous target
  // untouched.
  if (!targetClass)
    throw OdError(eNotInitializedYet);
  wrapperImpl()->m_pTarget = OdDbEntity::castChecked(targetClass->createInstance().get());
}

// Two passes over one record: the first only learns the kind, the second is the real entity's own
// reading. Any failure before the hand-over returns with the identity still on this wrapper.
OdResult OdDbDxfBase::readDxf(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  // The record is read again from here by the real entity.
  auto* dxf = dynamic_cast<OdDbCommonDxfFilerImpl*>(filer);
  // Position and line number are kept as a pair, so that after the rewind the line count still
  // agrees with the place in the file.
  OdUInt64 position = 0;
  OdUInt64 line = 0;
  if (dxf) {
    dxf->restorePoint(position, line);
  } else {
    position = filer->tell();
    line = filer->lineNumber();
  }
  const OdResult result =
      filer->dwgVersion() <= OdDb::kAC1009 ? readDxfFieldsR12(filer) : readDxfFields(filer);
  if (result != eOk)
    return result;
  // Must follow the reading of the fields, which sets the kind that createEntity chooses by.
  if (!createEntity())
    return eBadDxfSequence;
  // The record's handle, owner and id belong to the real entity from now on.
  OdDbEntity* entity = target();
  transferIdentityTo(entity);
  if (dxf) {
    // Without the rewind the entity would miss the groups that the search for the kind has already
    // consumed.
    dxf->restore(position, line);
  } else {
    filer->seek(static_cast<OdInt64>(position), OdDb::kSeekFromStart);
    filer->setLineNumber(line);
  }
  return entity->readDxf(filer);
}

// Reads the groups before the first subclass marker, then passes over the entity subclass, so that
// the derived readers find the filer at their own marker.
OdResult OdDbDxfBase::readDxfFields(OdDbDxfFiler* filer) {
  OdDbObjectId owner;
  OdInt16 paperSpace = 0;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 330:
      owner = filer->readObjectId();
      break;
    case 67:
      paperSpace = filer->readInt16();
      break;
    default:
      break;
    }
  }
  // An owner given by the record replaces one already set; the layout block below is only a
  // fallback for a wrapper that still has none.
  if (!owner.isNull())
    setOwnerId(owner);
  // Vertices belong to their polyline, whatever the record says.
  if (ownerId().isNull() && !dynamic_cast<OdDbDxfVertex*>(this)) {
    // Without a database the layout id is null and the owner stays unset. A record with no 330
    // goes to paper space when its group 67 is 1, and to model space when the group is absent and
    // paperSpace keeps its 0.
    OdDbDatabase* db = filer->database();
    const OdDbObjectId layout =
        !db ? OdDbObjectId() : (paperSpace ? db->getPaperSpaceId() : db->getModelSpaceId());
    if (!layout.isNull())
      setOwnerId(layout);
  }
  if (filer->atSubclassData(OdLiteralString(kEntityMarker)))
    skipSubclass(filer);
  return eOk;
}

// Serves VERTEX and DIMENSION, as the other two wrappers override it. A record without group 70
// still returns eOk and keeps the kind it had.
OdResult OdDbDxfBase::readDxfFieldsR12(OdDbDxfFiler* filer) {
  readOldRecord(filer, [&](int code) {
    if (code != 70)
      return false;
    setKind(filer->readInt16());
    return true;
  });
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// POLYLINE

OdResult OdDbDxfPolyline::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbDxfBase::readDxfFields(filer);
  if (result != eOk)
    return result;
  // The values are the bits that createEntity and mapVertexRecords test, so a marker and a group
  // 70 lead to the same choice.
  static constexpr std::pair<const OdChar*, OdInt16> kMarkers[] = {{u"AcDb2dPolyline", 0},
                                                                   {u"AcDb3dPolyline", 8},
                                                                   {u"AcDbPolyFaceMesh", 64},
                                                                   {u"AcDbPolygonMesh", 16}};
  bool marked = false;
  for (const auto& [marker, kind] : kMarkers) {
    if (filer->atSubclassData(OdLiteralString(marker))) {
      setKind(kind);
      marked = true;
      break;
    }
  }
  // Group 70 decides only when no known marker was found; otherwise the marker wins.
  if (!marked)
    setKind(kindOfSubclass(filer, kind(), /*firstOnly=*/false));
  // Needs the final kind, and must run before the loader reaches the VERTEX records that follow
  // this one.
  mapVertexRecords(filer);
  return eOk;
}

OdResult OdDbDxfPolyline::readDxfFieldsR12(OdDbDxfFiler* filer) {
  readOldRecord(filer, [&](int code) {
    if (code == 70)
      setKind(filer->readInt16());
    // Answering false keeps the reading going, so a later group 70 overrides an earlier one.
    return false;
  });
  mapVertexRecords(filer);
  return eOk;
}

void OdDbDxfPolyline::mapVertexRecords(OdDbDxfFiler* filer) const {
  // Only the DXF loader keeps a map from record names to classes; with another controller there is
  // nothing to set.
  auto* loader = dynamic_cast<OdDbDxfLoaderImpl*>(filer->controller());
  if (!loader)
    return;
  const OdInt16 flags = kind();
  // A polyface mesh mixes vertices and face records under the one name, so its records need the
  // wrapper to tell them apart. The other polylines have a single vertex class, which the loader
  // can create directly.
  OdRxClass* vertexClass = OdDb2dVertex::classDescriptor();
  if (flags & 64)
    vertexClass = OdDbDxfVertex::classDescriptor();
  else if (flags & 16)
    vertexClass = OdDbPolygonMeshVertex::classDescriptor();
  else if (flags & 8)
    vertexClass = OdDb3dPolylineVertex::classDescriptor();
  loader->setClassForDxfName(OdString(u"VERTEX"), vertexClass);
}

bool OdDbDxfPolyline::createEntity() {
  // The tests keep the order used in mapVertexRecords; if the two differed, a polyline could be
  // given vertices of another class. Kind 9, which is 8 + 1, makes a 3D polyline, and 80, which is
  // 64 + 16, a polyface mesh.
  const OdInt16 flags = kind();
  if (flags & 64)
    createTarget(OdDbPolyFaceMesh::classDescriptor());
  else if (flags & 16)
    createTarget(OdDbPolygonMesh::classDescriptor());
  else if (flags & 8)
    createTarget(OdDb3dPolyline::classDescriptor());
  else
    createTarget(OdDb2dPolyline::classDescriptor());
  return true;
}

// ---------------------------------------------------------------------------------------------
// VERTEX

OdResult OdDbDxfVertex::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbDxfBase::readDxfFields(filer);
  if (result != eOk)
    return result;
  // The common vertex subclass comes before the specific one, so it has to be passed for the
  // markers below to match.
  if (filer->atSubclassData(OdLiteralString(u"AcDbVertex")))
    skipSubclass(filer);
  static constexpr std::pair<const OdChar*, OdInt16> kMarkers[] = {{u"AcDbPolygonMeshVertex", 64},
                                                                   {u"AcDbPolyFaceMeshVertex", 192},
                                                                   {u"AcDb3dPolylineVertex", 32},
                                                                   {u"AcDbFaceRecord", 128},
                                                                   {u"AcDb2dVertex", 0}};
  for (const auto& [marker, kind] : kMarkers) {
    if (filer->atSubclassData(OdLiteralString(marker))) {
      setKind(kind);
      return eOk;
    }
  }
  setKind(kindOfSubclass(filer, kind(), /*firstOnly=*/false));
  return eOk;
}

bool OdDbDxfVertex::createEntity() {
  const OdInt16 flags = kind();
  // Both bits are tested together first: 192 is 128 + 64, and a test of 128 alone ahead of this
  // one would turn a mesh vertex into a face record.
  if ((flags & 128) && (flags & 64))
    createTarget(OdDbPolyFaceMeshVertex::classDescriptor());
  else if (flags & 128)
    createTarget(OdDbFaceRecord::classDescriptor());
  else if (flags & 64)
    createTarget(OdDbPolygonMeshVertex::classDescriptor());
  else if (flags & 32)
    createTarget(OdDb3dPolylineVertex::classDescriptor());
  else
    createTarget(OdDb2dVertex::classDescriptor());
  return true;
}

// ---------------------------------------------------------------------------------------------
// INSERT

OdResult OdDbDxfInsert::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbDxfBase::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Any other marker leaves the kind as it was, which is 0 for a new wrapper. The second test only
  // moves the filer past its marker, so its answer is not used.
  if (filer->atSubclassData(OdLiteralString(u"AcDbMInsertBlock")))
    setKind(1);
  else
    filer->atSubclassData(OdLiteralString(u"AcDbBlockReference"));
  return eOk;
}

OdResult OdDbDxfInsert::readDxf(OdDbDxfFiler* filer) {
  auto* dxf = dynamic_cast<OdDbCommonDxfFilerImpl*>(filer);
  // readReference casts the filer without a check, so another filer must be turned away here.
  if (!dxf || filer->dwgVersion() <= OdDb::kAC1009 || filer->filerType() == OdDb::kBagFiler)
    return OdDbDxfBase::readDxf(filer);
  requireOpenForWrite();
  setKind(0);
  createEntity();
  // The class may create objects of another class. The base path then takes over, with the
  // identity not yet handed on, and replaces this target.
  if (target()->getRxClass() != OdDbBlockReference::classDescriptor())
    return OdDbDxfBase::readDxf(filer);
  // Holds the block reference while readReference may overwrite m_pTarget, passed as `insert`,
  // with a multiple insert.
  const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(target());
  transferIdentityTo(reference.get());
  return readReference(reference.get(), filer, wrapperImpl()->m_pTarget);
}

OdDbEntityPtr OdDbDxfInsert::createReference(const OdDbObjectId& id) {
  OdRxClass* referenceClass = OdDbBlockReference::classDescriptor();
  if (!referenceClass)
    throw OdError(eNotInitializedYet);
  const OdDbEntityPtr reference = OdDbEntity::castChecked(referenceClass->createInstance().get());
  if (reference->getRxClass() != referenceClass)
    return OdDbEntityPtr();
  id.bindObject(reference.get());
  // As the wrapper's hand-over of the id: the attribute container follows its owner into the
  // database.
  if (OdEntityContainer* container = OdDbObjectImpl::getImpl(reference.get())->entityContainer())
    container->ownerChanged(reference.get());
  return reference;
}

OdResult OdDbDxfInsert::readReference(OdDbBlockReference* reference, OdDbDxfFiler* filer,
                                      OdDbEntityPtr& insert) {
  // The caller must have made sure of the filer's type, as this cast does not check it.
  auto* dxf = static_cast<OdDbCommonDxfFilerImpl*>(filer);
  OdUInt64 position = 0;
  OdUInt64 line = 0;
  dxf->restorePoint(position, line);
  // From the record's groups as the filer gives them on a fresh start (a group looked at ahead
  // is read again, marker notes and all).
  dxf->restore(position, line);
  // The record alone first: the block reference's reader leaves a multiple insert's marker
  // stray, and the records after it are then the multiple insert's to read.
  const OdResult result = reference->OdDbEntity::readDxf(filer);
  // The qualified call above runs the base reading alone, so no following record has been consumed
  // when the kind is decided here.
  if (result == eOk && dxf->strayMarkerIs(u"AcDbMInsertBlock")) {
    dxf->restore(position, line);
    // Drops the note left by the first reading, since the multiple insert now reads that subclass
    // itself.
    dxf->clearMissedSubclassMarker();
    OdRxClass* insertClass = OdDbMInsertBlock::classDescriptor();
    if (!insertClass)
      throw OdError(eNotInitializedYet);
    insert = OdDbEntity::castChecked(insertClass->createInstance().get());
    // The identity moves from the block reference, which already had it, before the new entity
    // reads.
    reference->transferIdentityTo(insert.get());
    return insert->readDxf(filer);
  }
  if (result != eOk)
    return result;
  // Reached only for a plain block reference whose own record was read without error; the records
  // of its sequence are read here.
  return OdDbBlockReferenceImpl::getImpl(reference)->readDxfSequence(reference, filer);
}

OdResult OdDbDxfInsert::readDxfFieldsR12(OdDbDxfFiler* filer) {
  // The mere presence of either group makes a multiple insert. Its value is not read, so a 70
  // holding 1 counts as well.
  readOldRecord(filer, [&](int code) {
    if (code != 70 && code != 71)
      return false;
    setKind(1);
    return true;
  });
  return eOk;
}

bool OdDbDxfInsert::createEntity() {
  createTarget(kind() != 0 ? OdDbMInsertBlock::classDescriptor()
                           : OdDbBlockReference::classDescriptor());
  return true;
}

// ---------------------------------------------------------------------------------------------
// DIMENSION

OdResult OdDbDxfDimension::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbDxfBase::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Only the first group 70 inside this subclass counts; without the marker the kind stays
  // unchanged.
  if (filer->atSubclassData(OdLiteralString(u"AcDbDimension")))
    setKind(kindOfSubclass(filer, kind(), /*firstOnly=*/true));
  return eOk;
}

OdResult OdDbDxfDimension::readDxf(OdDbDxfFiler* filer) {
  auto* dxf = dynamic_cast<OdDbCommonDxfFilerImpl*>(filer);
  auto* loader = dynamic_cast<OdDbDxfLoaderImpl*>(filer->controller());
  if (!dxf || !loader || filer->dwgVersion() <= OdDb::kAC1009 ||
      filer->filerType() == OdDb::kBagFiler)
    return OdDbDxfBase::readDxf(filer);
  requireOpenForWrite();
  OdUInt64 position = 0;
  OdUInt64 line = 0;
  dxf->restorePoint(position, line);
  dxf->restore(position, line);
  // Dimensions of one kind in a row are read once each, since the kind of the previous record
  // serves as the guess.
  const OdInt16 guess = loader->lastDimensionKind();
  setKind(guess);
  if (!createEntity())
    return OdDbDxfBase::readDxf(filer);
  // This hold keeps the first dimension, and so firstImpl, alive after createEntity replaces the
  // target below.
  const OdDbEntityPtr first = target();
  OdDbDimensionImpl* firstImpl = OdDbDimensionImpl::getImpl(OdDbDimension::cast(first).get());
  // Makes the guessed class give up on a record of another kind. It is cleared after the reading
  // so that later readings by this entity run in full.
  firstImpl->m_stopAtOtherKind = true;
  transferIdentityTo(first.get());
  const OdResult result = first->readDxf(filer);
  firstImpl->m_stopAtOtherKind = false;
  const OdInt16 kindRead = firstImpl->m_dxfKindRead;
  // The guess was right, so the entity has read the record itself and its result stands, success
  // or error.
  if (kindRead == guess)
    return result;
  // Another kind: its own class reads the record again; a kind that names none fails as before,
  // with the record's id back on this wrapper.
  dxf->restore(position, line);
  dxf->clearMissedSubclassMarker();
  setKind(kindRead);
  if (!createEntity()) {
    // The identity left this wrapper before the first reading, so it has to be fetched back from
    // the dimension that failed to fit.
    first->transferIdentityTo(this);
    return eBadDxfSequence;
  }
  // Remembered only once the kind has proved to name a class, so a bad record does not spoil the
  // guess for the next one.
  loader->setLastDimensionKind(kindRead);
  OdDbEntity* entity = target();
  // The identity is taken from the first dimension, not from the wrapper, which no longer has it.
  first->transferIdentityTo(entity);
  return entity->readDxf(filer);
}

bool OdDbDxfDimension::createEntity() {
  // The dimension type without its flag bits.
  switch (kind() & 0x0F) {
  // The mask keeps the low four bits: 35 is 32 + 3, so it gives 3 and a diametric dimension.
  case 0:
    createTarget(OdDbRotatedDimension::classDescriptor());
    return true;
  case 1:
    createTarget(OdDbAlignedDimension::classDescriptor());
    return true;
  case 2:
    createTarget(OdDb2LineAngularDimension::classDescriptor());
    return true;
  case 3:
    createTarget(OdDbDiametricDimension::classDescriptor());
    return true;
  case 4:
    createTarget(OdDbRadialDimension::classDescriptor());
    return true;
  case 5:
    createTarget(OdDb3PointAngularDimension::classDescriptor());
    return true;
  case 6:
    createTarget(OdDbOrdinateDimension::classDescriptor());
    return true;
  default:
    // No target is created, so an earlier one stays in place; the callers must act on the false
    // answer before using target().
    return false;
  }
}
