/*
 * Keeps a 4 by 4 matrix in a database object and files it in DWG and DXF form, then spends it on
 * the entity whose extension dictionary holds it. Reading and writing walk the sixteen entries in
 * the same row order, so the two sides of each format have to change together.
 * oddbApplyPendingProxyTransform is the consumer: it finds the object by its key, transforms the
 * entity and removes the entry, which keeps the matrix from being applied twice.
 */
#include "database/services/proxy/OdDbProxyEntityData.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbEntity.h"
#include "runtime/objects/OdError.h"

namespace {

class OdDbProxyEntityDataImpl : public OdDbObjectImpl {
public:
  OdGeMatrix3d m_matrix;
};

OdDbProxyEntityDataImpl* dataImpl(const OdDbProxyEntityData* data) {
  return static_cast<OdDbProxyEntityDataImpl*>(OdDbObjectImpl::getImpl(data));
}

constexpr int kFirstGroup = 41;
// Entry 9, at row 2 and column 1, is the first to fall on group 50 and so the first to pass
// through the angle calls.
constexpr int kFirstAngleGroup = 50;

} // namespace

OD_RX_DEFINE_CLASS(OdDbProxyEntityData, OdDbObject, &OdDbProxyEntityData::pseudoConstructor,
                   .dwgVersion = 23, .maintVersion = 0, .dxfName = u"ACDB_PROXY_ENTITY_DATA",
                   .appName = u"AutoCAD 2000", .customFlags = 128,
                   .className = u"AcDbProxyEntityData")

void OdDbProxyEntityData::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbProxyEntityData, OdDbProxyEntityDataImpl)

OdGeMatrix3d OdDbProxyEntityData::matrix() const {
  requireOpenForRead();
  return dataImpl(this)->m_matrix;
}

void OdDbProxyEntityData::setMatrix(const OdGeMatrix3d& matrix) {
  requireOpenForWrite();
  dataImpl(this)->m_matrix = matrix;
}

OdResult OdDbProxyEntityData::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdGeMatrix3d& matrix = dataImpl(this)->m_matrix;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      matrix(row, column) = filer->readDouble();
  return eOk;
}

void OdDbProxyEntityData::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDwgFields(filer);
  const OdGeMatrix3d& matrix = dataImpl(this)->m_matrix;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      filer->writeDouble(matrix(row, column));
}

OdResult OdDbProxyEntityData::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbProxyEntityData")))
    return eOk;
  OdGeMatrix3d& matrix = dataImpl(this)->m_matrix;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    // Groups outside 41 to 56 are passed over, and an entry whose group is absent keeps the value
    // the matrix already had.
    if (code < kFirstGroup || code >= kFirstGroup + 16)
      continue;
    // Group 47 gives entry 6, row 1 and column 2, read as a plain double; group 53 gives entry 12,
    // row 3 and column 0, read as an angle.
    const int entry = code - kFirstGroup;
    matrix(entry / 4, entry % 4) =
        code < kFirstAngleGroup ? filer->readDouble() : filer->readAngle();
  }
  return eOk;
}

void OdDbProxyEntityData::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbProxyEntityData"));
  const OdGeMatrix3d& matrix = dataImpl(this)->m_matrix;
  for (int entry = 0; entry < 16; ++entry) {
    const int code = kFirstGroup + entry;
    const double value = matrix(entry / 4, entry % 4);
    // The split must fall at the same group as in the reader, or entries 9 to 15 would come back
    // changed.
    if (code < kFirstAngleGroup)
      filer->writeDouble(code, value);
    else
      filer->writeAngle(code, value);
  }
}

void oddbApplyPendingProxyTransform(OdDbEntity* entity) {
  if (!entity || entity->extensionDictionary().isNull())
    return;
  {
    // The inner block releases the dictionary and the data object before the emptied dictionary
    // itself is erased at the end.
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(entity->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
    if (dictionary.isNull())
      return;
    const OdDbObjectId dataId = dictionary->getEntryId(OdString(kProxyDataKey));
    if (dataId.isNull())
      return;
    const OdDbObjectPtr object = dataId.openObjectOrThrow(OdDb::kForWrite);
    const OdDbProxyEntityDataPtr data = OdDbProxyEntityData::cast(object.get());
    if (data.isNull())
      throw OdError_NotThatKindOfClass(object->getRxClass(),
                                       OdDbProxyEntityData::classDescriptor());
    // The entity is transformed first: a refusal throws here, while the entry is still in place
    // for a later attempt.
    const OdResult result = entity->transformBy(data->matrix());
    if (result != eOk)
      throw OdError(result);
    dictionary->removeEntryByName(OdString(kProxyDataKey));
    data->erase();
  }
  entity->eraseEmptyExtensionDictionary();
}
