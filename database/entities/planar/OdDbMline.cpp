// Multiline: vertex access, close handling, DWG and DXF filing, the deferred default style of a
// DXF load, audit, transform, explode and the anonymous block of R12 saves.
#include "database/entities/planar/OdDbMline.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbStandardStyleIds.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbMlineStyleBase.h"
#include "database/core/objects/OdError_WithId.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbDxfLoader.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/objects/OdDbMlineStyle.h"
#include "database/entities/planar/OdDbMlineImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

// Files a multiline to DWG and DXF, keeps its per-vertex data in step with its style, and audits,
// transforms and explodes it. The implementation object holds the state: vertices with direction,
// miter and element parameters, a style id, and an element count that is checked against that
// style. Both reads take the derived data as filed and look for a default style when the id is
// null. An edit goes through moveVertex, which updates the data around the vertex, and handleClose
// recomputes the geometry. The cached justification offset is set back to kNotComputed by both
// reads, by takeElementCountFromStyle and when the audit repairs the justification.
OD_DB_DEFINE_CONCRETE_CLASS(OdDbMline, OdDbEntity, OdDbMlineImpl)

namespace {

const OdChar kMlineMarker[] = u"AcDbMline";
const OdChar kStandard[] = u"Standard";

// Null for an object outside a database; callers hand that null on to the message formatter.
OdDbHostAppServices* hostOf(const OdDbObject* object) {
  OdDbDatabase* database = object->database();
  return database ? database->appServices() : nullptr;
}

// A normal along the z axis is filed as exactly (0, 0, 1) or (0, 0, -1).
OdGeVector3d zSignRule(const OdGeVector3d& normal) {
  // The test is exact, so a normal with the slightest x or y part passes unchanged. (0, 0, 5)
  // becomes (0, 0, 1) and (0, 0, -0.2) becomes (0, 0, -1); a z of zero takes the negative branch.
  if (normal.x == 0.0 && normal.y == 0.0)
    return OdGeVector3d(0.0, 0.0, normal.z > 0.0 ? 1.0 : -1.0);
  return normal;
}

// Keeps the closed bit and the two cap bits, drops the rest, and takes the has-vertices bit from
// the array, not from the stored word. A stored 0x8005 is written as 0x5 with vertices and as 0x4
// without.
OdInt16 flagsForWriting(const OdDbMlineImpl* impl) {
  return OdInt16((impl->m_flags & 0xE) | (impl->m_vertices.isEmpty() ? 0 : 1));
}

// The missing-style finding of a read: counted found and fixed.
void reportMissingStyle(OdDbObject* object, OdAuditInfo* auditInfo) {
  OdDbHostAppServices* host = hostOf(object);
  // The value shown is a null id, because both reads call this only when the style id came in
  // null.
  auditInfo->printError(object,
                        oddbFormatMessage(host, eMLineStyleId, oddbFormatObjectId(OdDbObjectId())),
                        oddbFormatMessage(host, eInvalid), OdString(kStandard));
  auditInfo->addErrorsFound(1);
  auditInfo->addErrorsFixed(1);
}

// Gives a multiline that a DXF file left without a style the "Standard" style once all is read.
class MlStyleDxfLoadResolver : public DxfLoadResolver {
public:
  // readDxfFields registers one resolver for a multiline without a style. It keeps an id, not a
  // pointer, so the object is opened afresh here; a null id, a multiline that no longer opens or
  // an erased one is passed over without an error.
  void resolve() override {
    if (m_mlineId.isNull())
      return;
    OdDbObjectPtr object;
    // The trial open also accepts erased objects and reports through its result. Only a live
    // object is then opened for write, and there a failure does throw.
    if (m_mlineId.openObjectWithResult(object, OdDb::kForRead, true) != eOk || object.isNull() ||
        object->isErased())
      return;
    object = m_mlineId.openObjectOrThrow(OdDb::kForWrite);
    OdDbMline* mline = OdDbMline::cast(object.get()).get();
    if (!mline)
      throw OdError(eNotThatKindOfClass);
    OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(mline);
    // The id has to be set before the count is taken, because takeElementCountFromStyle opens
    // whatever m_styleId names and throws when it cannot.
    impl->m_styleId = oddbStandardMLineStyleId(mline->database());
    if (impl->m_styleId.isNull())
      impl->assignDefaultStyle();
    impl->takeElementCountFromStyle();
  }

  OdDbObjectId m_mlineId;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Implementation: style, audit, save conversion

OdDbMlineImpl* OdDbMlineImpl::getImpl(const OdDbMline* mline) {
  return static_cast<OdDbMlineImpl*>(OdDbObjectImpl::getImpl(mline));
}

// Prefers the database's standard style and otherwise takes the first entry the dictionary
// iterator yields. With neither, m_styleId becomes null, so a caller must test it before opening
// the style. Without a database the old id stays.
void OdDbMlineImpl::assignDefaultStyle() {
  OdDbDatabase* owningDatabase = database();
  if (!owningDatabase)
    return;
  OdDbObjectId styleId = oddbStandardMLineStyleId(owningDatabase);
  if (styleId.isNull()) {
    const OdDbDictionaryPtr styles = OdDbDictionary::cast(
        owningDatabase->getMLineStyleDictionaryId(true).openObjectOrNull().get());
    if (!styles.isNull()) {
      const OdDbDictionaryIteratorPtr it = styles->newEntryIterator();
      if (!it->atEnd())
        styleId = it->entryId();
    }
  }
  m_styleId = styleId;
}

// Throws for an id that does not open and for an object of another class, so callers need no null
// test. Code that has to carry on with a bad style, such as the audit, opens the id itself.
OdSmartPtr<OdDbMlineStyleBase> OdDbMlineImpl::openStyle() const {
  const OdDbObjectPtr object = m_styleId.openObjectOrThrow(OdDb::kForRead);
  OdSmartPtr<OdDbMlineStyleBase> style = OdDbMlineStyle::cast(object.get());
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  return style;
}

// Changes only the count; parameters already stored at the vertices stay as they are. The cached
// justification offset may come from the former style, so it is dropped as well.
void OdDbMlineImpl::takeElementCountFromStyle() {
  const OdSmartPtr<OdDbMlineStyleBase> style = openStyle();
  m_elementCount = OdUInt8(style->numElements());
  m_justificationOffsetCache = kNotComputed;
}

// Problems are reported in both modes but repaired only in fix mode. The style is checked before
// the element count, so that after a repair the count is compared with the new style; when no
// style opens, the count check is skipped.
void OdDbMlineImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  OdDbHostAppServices* host = hostOf(entity);
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;
  // A DXF value of -1 arrives as 255, because the read narrows it to an unsigned byte, so this one
  // test covers negative values too.
  if (m_justification > 2) {
    ++errors;
    auditInfo->printError(entity, oddbFormatMessage(host, eJustification, OdInt32(m_justification)),
                          oddbFormatMessage(host, eNot_492, OdInt32(0), OdInt32(2)),
                          oddbFormatMessage(host, eSetTo_503, OdInt32(0)));
    if (fix) {
      m_justification = 0;
      m_justificationOffsetCache = kNotComputed;
    }
  }

  // Gives null when the id does not open or names an object of another class. The description for
  // the message is filled in either way: from the object when it opens, from the bare id
  // otherwise.
  const auto styleOf = [](const OdDbObjectId& id, OdString& description) {
    const OdDbObjectPtr object = id.openObjectOrNull();
    description = object.isNull() ? oddbFormatObjectId(id) : oddbFormatObject(object.get());
    return OdSmartPtr<OdDbMlineStyleBase>(OdDbMlineStyle::cast(object.get()));
  };
  OdString description;
  OdSmartPtr<OdDbMlineStyleBase> style = styleOf(m_styleId, description);
  if (style.isNull()) {
    ++errors;
    auditInfo->printError(entity, oddbFormatMessage(host, eMLineStyleId, description),
                          oddbFormatMessage(host, eInvalid), OdString(kStandard));
    if (fix) {
      assignDefaultStyle();
      // Looked up again so that the count check below works on the style just assigned; it stays
      // null when none was found.
      style = styleOf(m_styleId, description);
    }
  }
  if (!style.isNull()) {
    const OdUInt8 styleCount = OdUInt8(style->numElements());
    if (styleCount != m_elementCount) {
      ++errors;
      auditInfo->printError(
          entity,
          oddbFormatMessage(host, eTheNumberOfElementsInMLineStyle, OdInt32(m_elementCount)),
          oddbFormatMessage(host, eInvalid),
          oddbFormatMessage(host, eSetTo_503, OdInt32(styleCount)));
      if (fix) {
        m_elementCount = styleCount;
        // The stored parameters belong to the old element count, so they are emptied before the
        // geometry is recomputed for the new one.
        for (OdDbMlineVertex& vertex : m_vertices)
          vertex.elements.clear();
        recomputeGeometry();
      }
    }
  }
  auditInfo->addErrorsFound(errors);
  if (fix)
    auditInfo->addErrorsFixed(errors);
}

void OdDbMlineImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // Formats after AC1009 keep the multiline as an entity. An object without an id is not in a
  // database and is left alone too.
  if (version > OdDb::kAC1009 || object->objectId().isNull())
    return;
  if (OdDbEntity* entity = OdDbEntity::cast(object).get())
    oddbExplodeIntoAnonymousBlock(entity, version, true);
}

// ---------------------------------------------------------------------------------------------
// Vertex access and close

OdUInt32 OdDbMline::vertexCount() const {
  requireOpenForRead();
  return OdDbMlineImpl::getImpl(this)->m_vertices.length();
}

OdGePoint3d OdDbMline::vertexPosition(OdInt32 index) const {
  requireOpenForRead();
  const OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  if (index < 0 || OdUInt32(index) >= impl->m_vertices.length())
    return OdGePoint3d::kOrigin;
  return impl->m_vertices[OdUInt32(index)].position;
}

void OdDbMline::moveVertex(OdInt32 index, const OdGePoint3d& position) {
  requireOpenForWrite();
  OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  if (index >= 0 && OdUInt32(index) < impl->m_vertices.length())
    impl->m_vertices[OdUInt32(index)].position = position;
  // Called for an index out of range as well, although the position was then left alone: the
  // errors for a bad index come from here. moveVertexAt tests the index first, so it returns
  // quietly instead.
  impl->updateAroundVertex(index);
}

void OdDbMline::moveVertexAt(OdInt32 index, const OdGePoint3d& position) {
  requireOpenForWrite();
  if (index < 0 || OdUInt32(index) >= OdDbMlineImpl::getImpl(this)->m_vertices.length())
    return;
  moveVertex(index, position);
}

void OdDbMline::handleClose() {
  OdDbEntity::handleClose();
  OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  // Only a real edit leads to a recomputation. During loading and undo the filed values are kept
  // as they come, and an erased multiline needs none.
  if (!isModified() || isErased() || isUndoing() || OdDbDatabaseImpl::isLoading(impl->database()))
    return;
  // The recomputation changes the object, so it is left out when the object is not open for write.
  if (!isWriteEnabled())
    return;
  impl->recomputeGeometry();
}

// ---------------------------------------------------------------------------------------------
// DWG filing

void OdDbMline::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  const OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  // The order of these calls is the record's layout. DWG fields carry no tags, so readDwgFields
  // must take them back in the same order; change both together.
  filer->writeDouble(impl->m_scale);
  filer->writeUInt8(impl->m_justification);
  filer->writePoint3d(impl->m_basePoint);
  filer->writeVector3d(zSignRule(impl->m_normal));
  filer->writeInt16(flagsForWriting(impl));
  filer->writeUInt8(impl->m_elementCount);
  filer->writeInt32(OdInt32(impl->m_vertices.length()));
  for (const OdDbMlineVertex& vertex : impl->m_vertices) {
    filer->writePoint3d(vertex.position);
    filer->writeVector3d(vertex.direction);
    filer->writeVector3d(vertex.miter);
    // No element count is written per vertex. The reader sizes each vertex by m_elementCount, so
    // each vertex must hold exactly that many entries or all that follows is read out of step.
    for (const OdDbMlineElementParams& element : vertex.elements) {
      filer->writeInt16(OdInt16(element.elementParams.length()));
      for (const double parameter : element.elementParams)
        filer->writeDouble(parameter);
      filer->writeInt16(OdInt16(element.areaFillParams.length()));
      for (const double parameter : element.areaFillParams)
        filer->writeDouble(parameter);
    }
  }
  filer->writeHardPointerId(impl->m_styleId);
}

OdResult OdDbMline::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  // The fields go into locals and are assigned after the vertex loop, so an exception inside the
  // loop leaves this class's former values in place.
  const double scale = filer->readDouble();
  const OdUInt8 justification = filer->readUInt8();
  const OdGePoint3d basePoint = filer->readPoint3d();
  const OdGeVector3d normal = zSignRule(filer->readVector3d());
  const OdInt16 flags = filer->readInt16();
  const OdUInt8 elementCount = filer->readUInt8();
  // Each vertex holds at least nine doubles of two bits.
  const OdUInt32 vertexCount = filer->checkedCount(filer->readInt32(), 18);
  OdArray<OdDbMlineVertex> vertices;
  vertices.resize(vertexCount);
  for (OdDbMlineVertex& vertex : vertices) {
    vertex.position = filer->readPoint3d();
    vertex.direction = filer->readVector3d();
    vertex.miter = filer->readVector3d();
    // The count from the header sizes each vertex. An element takes at least 4 bits, two shorts of
    // 2 bits each, and checkedCount is given that least size.
    vertex.elements.resize(filer->checkedCount(elementCount, 4));
    for (OdDbMlineElementParams& element : vertex.elements) {
      // The short is taken as unsigned, so a length of 40000, filed as -25536, comes back as
      // 40000. A double takes at least 2 bits.
      element.elementParams.resize(filer->checkedCount(OdUInt16(filer->readInt16()), 2));
      for (double& parameter : element.elementParams)
        parameter = filer->readDouble();
      element.areaFillParams.resize(filer->checkedCount(OdUInt16(filer->readInt16()), 2));
      for (double& parameter : element.areaFillParams)
        parameter = filer->readDouble();
    }
  }
  impl->m_scale = scale;
  impl->m_justification = justification;
  impl->m_basePoint = basePoint;
  impl->m_normal = normal;
  impl->m_flags = flags;
  impl->m_elementCount = elementCount;
  impl->m_vertices = vertices;
  impl->m_styleId = filer->readHardPointerId();
  // The finding is reported only when a file is read; with other filer types the id is replaced
  // silently. The element count stays as filed, because the vertices were read with it.
  if (impl->m_styleId.isNull()) {
    OdAuditInfo* auditInfo = filer->getAuditInfo();
    if (auditInfo && filer->filerType() == OdDb::kFileFiler)
      reportMissingStyle(this, auditInfo);
    impl->assignDefaultStyle();
  }
  impl->m_justificationOffsetCache = OdDbMlineImpl::kNotComputed;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF filing

void OdDbMline::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  OdDbEntity::writeDxfFields(filer);
  const OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kMlineMarker));
  // The style has to open, because group 2 carries its name. An id that does not open and an
  // object of another class raise different errors.
  const OdDbObjectPtr styleObject = impl->m_styleId.openObjectOrNull();
  if (styleObject.isNull())
    throw OdError(eMLineStyleIsInvalid);
  const OdSmartPtr<OdDbMlineStyleBase> style = OdDbMlineStyle::cast(styleObject.get());
  if (style.isNull())
    throw OdError(eNotThatKindOfClass);
  filer->writeString(2, style->name());
  filer->writeObjectId(340, impl->m_styleId);
  filer->writeDouble(40, impl->m_scale);
  filer->writeInt16(70, OdInt16(impl->m_justification));
  filer->writeInt16(71, flagsForWriting(impl));
  filer->writeInt16(72, OdInt16(impl->m_vertices.length()));
  filer->writeInt16(73, OdInt16(impl->m_elementCount));
  filer->writePoint3d(10, impl->m_basePoint, 16);
  if (filer->includesDefaultValues() ||
      !(impl->m_normal.x == 0.0 && impl->m_normal.y == 0.0 && impl->m_normal.z == 0.0))
    filer->writeVector3d(210, impl->m_normal);
  // Order carries the structure: an 11 opens a vertex, a 74 opens an element in it, and a 75
  // belongs to the element before it. The reader goes by this order and not by the vertex count in
  // 72.
  for (const OdDbMlineVertex& vertex : impl->m_vertices) {
    filer->writePoint3d(11, vertex.position, 16);
    filer->writeVector3d(12, vertex.direction, 16);
    filer->writeVector3d(13, vertex.miter, 16);
    for (const OdDbMlineElementParams& element : vertex.elements) {
      filer->writeInt16(74, OdInt16(element.elementParams.length()));
      for (const double parameter : element.elementParams)
        filer->writeDouble(41, parameter, 16);
      filer->writeInt16(75, OdInt16(element.areaFillParams.length()));
      for (const double parameter : element.areaFillParams)
        filer->writeDouble(42, parameter);
    }
  }
}

namespace {

// The doubles of a count group: only `groupCode` items are taken, anything else is left for the
// main loop.
void readParams(OdDbDxfFiler* filer, OdArray<double>& params, OdUInt16 count, int groupCode) {
  params.clear();
  // Ends at the count, at the end of the subclass data or at another group, whichever comes first.
  // With a count of 3 and the items 41, 41, 75, two values are kept and the 75 goes back to the
  // caller.
  for (OdUInt16 k = 0; k < count && !filer->atSubclassDataEnd(); ++k) {
    if (filer->nextItem() != groupCode) {
      filer->pushBackItem();
      break;
    }
    params.append(filer->readDouble());
  }
}

} // namespace

OdResult OdDbMline::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kMlineMarker)))
    return eOk;
  OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  impl->m_vertices.clear();
  // Cleared so that a null id after the loop means no usable 340 was read; a style from before the
  // read would hide that.
  impl->m_styleId = OdDbObjectId();
  // Both point at the item appended last and can go stale when their array grows, so they are
  // taken again after each append. Null means that no 11 or 74 has come yet, and groups that need
  // one are passed over.
  OdDbMlineVertex* vertex = nullptr;
  OdDbMlineElementParams* element = nullptr;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 10:
      filer->readPoint3d(impl->m_basePoint);
      break;
    case 11: {
      OdGePoint3d position;
      filer->readPoint3d(position);
      impl->m_vertices.append(OdDbMlineVertex());
      vertex = &impl->m_vertices.last();
      vertex->position = position;
      // The pointer still refers to the previous vertex; without the reset, a 75 ahead of this
      // vertex's first 74 would overwrite that vertex's data.
      element = nullptr;
      break;
    }
    case 12:
      if (vertex)
        filer->readVector3d(vertex->direction);
      break;
    case 13:
      if (vertex)
        filer->readVector3d(vertex->miter);
      break;
    case 40:
      impl->m_scale = filer->readDouble();
      break;
    case 70:
      impl->m_justification = OdUInt8(filer->readInt16());
      break;
    case 71:
      impl->m_flags = filer->readInt16();
      break;
    case 72:
      // The vertices come with their 11 groups.
      filer->readInt16();
      break;
    case 73:
      impl->m_elementCount = OdUInt8(filer->readInt16());
      break;
    case 74: {
      // Read even without a vertex, so that the item is used up; the 41 items after it then fall
      // to the default case.
      const OdUInt16 count = OdUInt16(filer->readInt16());
      if (!vertex)
        break;
      vertex->elements.append(OdDbMlineElementParams());
      element = &vertex->elements.last();
      readParams(filer, element->elementParams, count, 41);
      break;
    }
    case 75: {
      const OdUInt16 count = OdUInt16(filer->readInt16());
      if (!element)
        break;
      readParams(filer, element->areaFillParams, count, 42);
      break;
    }
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    // The id alone decides the style; the name in group 2 falls to the default case.
    case 340:
      impl->m_styleId = filer->readObjectId();
      break;
    default:
      break;
    }
  }
  if (impl->m_styleId.isNull()) {
    // Under a DXF loader the choice waits for the resolver, since the styles may not be read yet.
    // Other filers get the default at once if there is a database, and the element count only when
    // a style was found, because taking it from a null id throws.
    if (OdDbDxfLoader::cast(filer->controller()).isNull()) {
      if (database()) {
        impl->assignDefaultStyle();
        if (!impl->m_styleId.isNull())
          impl->takeElementCountFromStyle();
      }
    } else {
      const OdSmartPtr<MlStyleDxfLoadResolver> resolver =
          OdRxObjectImpl<MlStyleDxfLoadResolver>::createObject();
      resolver->m_mlineId = objectId();
      oddbAddDxfLoadResolver(filer, resolver.get());
    }
    if (OdAuditInfo* auditInfo = filer->getAuditInfo())
      reportMissingStyle(this, auditInfo);
  }
  impl->m_justificationOffsetCache = OdDbMlineImpl::kNotComputed;
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Transform and explode

OdResult OdDbMline::subTransformBy(const OdGeMatrix3d& transform) {
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  OdDbMlineImpl* impl = OdDbMlineImpl::getImpl(this);
  // Pending edits are worked into the derived data first, because the code below only transforms
  // directions, miters and parameters and does not recompute them.
  if (isModified() && !isErased() && !isUndoing() && !OdDbDatabaseImpl::isLoading(impl->database()))
    impl->recomputeGeometry();
  requireOpenForWrite();
  impl->m_basePoint.transformBy(transform);
  impl->m_normal.transformBy(transform);
  impl->m_normal.normalize();
  // Directions and miters are normalised again, so the change of size has to go into the scale and
  // the parameters. A mirror that doubles sizes gives a factor of -2: a scale of 1.5 becomes -3
  // and a parameter of 0.5 becomes -1.
  double factor = transform.scale();
  if (transform.determinant() < 0.0)
    factor = -factor;
  impl->m_scale *= factor;
  for (OdDbMlineVertex& vertex : impl->m_vertices) {
    vertex.position.transformBy(transform);
    vertex.direction.transformBy(transform);
    vertex.direction.normalize();
    vertex.miter.transformBy(transform);
    vertex.miter.normalize();
    for (OdDbMlineElementParams& element : vertex.elements) {
      for (double& parameter : element.elementParams)
        parameter *= factor;
      for (double& parameter : element.areaFillParams)
        parameter *= factor;
    }
  }
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbMline::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                          OdSmartPtr<OdDbEntity>& copy) const {
  // Tested before any copy is made, and answered with a different code from the one subTransformBy
  // gives for the same matrix.
  if (!transform.isUniformOrthogonal())
    return eExplodeBeforeTransform;
  return OdDbEntity::subGetTransformedCopy(transform, copy);
}

OdResult OdDbMline::subExplode(OdRxObjectPtrArray& entities) const {
  // No geometry is built here: the drawer collects what the multiline's own drawing emits, so a
  // change to subWorldDraw also changes the exploded result.
  OdGiDrawObjectForExplode drawer;
  return drawer.explode(this, entities);
}
