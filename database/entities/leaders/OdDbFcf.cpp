// Feature control frames: their data, the link to their dimension style, filing and audit.

#include "database/entities/leaders/OdDbFcf.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDimVarOverrides.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/leaders/OdDbFcfImpl.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "runtime/objects/OdError.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbFcf, OdDbEntity, OdDbFcfImpl)

namespace {

const OdChar kSubclass[] = u"AcDbFcf";

// The cast is unchecked: it relies on the class definition above pairing OdDbFcf with OdDbFcfImpl.
OdDbFcfImpl* frameImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbFcfImpl*>(impl);
}

// Goes through requireOpenForRead, which gives the getters and filing methods built on it their
// read gate.
const OdDbFcfImpl* readImpl(const OdDbFcf* frame) {
  return static_cast<const OdDbFcfImpl*>(frame->requireOpenForRead());
}

// The dimension style record of the id, opened in the mode; null when it does not open. Another
// kind of object: OdError 63.
OdDbDimStyleTableRecordPtr openStyle(const OdDbObjectId& id, OdDb::OpenMode mode) {
  const OdDbObjectPtr object = id.openObjectOrNull(mode);
  if (object.isNull())
    return OdDbDimStyleTableRecordPtr();
  return OdDbDimStyleTableRecord::castChecked(object.get());
}

} // namespace

OdDbFcfImpl::OdDbFcfImpl() {
  createContextDataManager();
}

OdDbFcfImpl* OdDbFcfImpl::getImpl(const OdDbFcf* frame) {
  return static_cast<OdDbFcfImpl*>(OdDbObjectImpl::getImpl(frame));
}

// Returns the text unchanged unless a file older than kAC1021 is written, since DWG and DXF
// strings are Unicode only from that version on. For example, a file of kAC1018 gets the converted
// text, while a bag filer of the same version gets the text as stored.
OdString OdDbFcfImpl::filedText(const OdDbFiler* filer, const OdDbFcf* frame) const {
  if (filer->filerType() != OdDb::kFileFiler || filer->dwgVersion() >= OdDb::kAC1021)
    return text;
  OdDbDatabase* owningDatabase = database();
  OdDbObjectId textStyleId;
  if (owningDatabase) {
    // The narrow conversion depends on a text style, taken from the dimension style's DIMTXSTY. A
    // null DIMTXSTY falls back to the database's standard text style; without a database the id
    // simply stays null.
    try {
      textStyleId = oddbDimtxsty(dimensionStyleId, frame);
      if (textStyleId.isNull())
        textStyleId = owningDatabase->getTextStyleStandardId();
    } catch (const OdError&) {
      // No style opens: the drawing's code page alone.
      textStyleId = OdDbObjectId();
    }
  }
  return OdString(oddbConvertMTextToNarrow(text, owningDatabase, textStyleId));
}

void OdDbFcf::setText(const OdString& text) {
  requireOpenForWrite();
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  impl->invalidateLayout();
  impl->text = text;
}

OdString OdDbFcf::text() const {
  return readImpl(this)->text;
}

namespace {

// The frame's context data of the current annotation scale when it is not the default one.
OdDbFcfObjectContextDataPtr scaleData(const OdDbFcf* frame) {
  // A null result covers three cases: no context data, data of another class, and data of the
  // default scale. In all of them the callers fall back to the placement fields of the impl, which
  // therefore hold the default scale's values.
  const OdDbObjectContextDataPtr data = OdDbFcfImpl::getImpl(frame)->getCurrentContextData(frame);
  const OdDbFcfObjectContextDataPtr fcfData = OdDbFcfObjectContextData::cast(data.get());
  if (fcfData.isNull() || fcfData->isDefaultContext())
    return OdDbFcfObjectContextDataPtr();
  return fcfData;
}

// The 1.0 is set again on failure because getScale may have written to its argument before it
// failed.
double scaleOf(const OdDbFcfObjectContextData* data) {
  double scale = 1.0;
  if (data->getScale(scale) != eOk)
    scale = 1.0;
  return scale;
}

} // namespace

void OdDbFcf::setLocation(const OdGePoint3d& location) {
  requireOpenForWrite();
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  // While a scale other than the default is current, the move belongs to that scale: its context
  // data takes the new location, the cache is invalidated for that scale, and the impl's own
  // location stays as it was.
  if (const OdDbFcfObjectContextDataPtr data = scaleData(this); !data.isNull()) {
    data->setLocation(location);
    impl->invalidateLayout(scaleOf(data.get()));
    return;
  }
  impl->invalidateLayout();
  impl->location = location;
}

OdGePoint3d OdDbFcf::location() const {
  const OdDbFcfImpl* impl = readImpl(this);
  if (const OdDbFcfObjectContextDataPtr data = scaleData(this); !data.isNull())
    return data->location();
  return impl->location;
}

void OdDbFcf::setOrientation(const OdGeVector3d& normal, const OdGeVector3d& direction) {
  requireOpenForWrite();
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  // The normal is stored once, in the impl, for all scales. The direction is kept per scale and
  // follows the same split as the location in setLocation.
  impl->normal = normal;
  if (const OdDbFcfObjectContextDataPtr data = scaleData(this); !data.isNull()) {
    data->setDirection(direction);
    impl->invalidateLayout(scaleOf(data.get()));
    return;
  }
  impl->invalidateLayout();
  impl->xDirection = direction;
}

OdGeVector3d OdDbFcf::normal() const {
  return readImpl(this)->normal;
}

OdGeVector3d OdDbFcf::direction() const {
  const OdDbFcfImpl* impl = readImpl(this);
  if (const OdDbFcfObjectContextDataPtr data = scaleData(this); !data.isNull())
    return data->direction();
  return impl->xDirection;
}

void OdDbFcf::setDimensionStyle(const OdDbObjectId& styleId) {
  const OdDbFcfImpl* current = readImpl(this);
  if (current->dimensionStyleId == styleId)
    return;
  // True once the frame has an id and is past its first close. A new frame that is still open
  // fails the test, so no style is touched here and handleClose registers the frame with whichever
  // style it ends up with. A frame without an id has nothing to register.
  const bool linked = !objectId().isNull() && !(isNewObject() && !current->m_bClosed);
  if (linked) {
    if (const OdDbDimStyleTableRecordPtr old =
            openStyle(current->dimensionStyleId, OdDb::kForWrite);
        !old.isNull())
      old->removePersistentReactor(objectId());
    if (const OdDbDimStyleTableRecordPtr style = openStyle(styleId, OdDb::kForWrite);
        !style.isNull())
      style->addPersistentReactor(objectId());
  }
  requireOpenForWrite();
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  impl->invalidateLayout();
  impl->dimensionStyleId = styleId;
  // The count records the state of the style at the moment it is assigned. It stays 0 when the id
  // does not open or names another kind of object; the plain cast here yields null where openStyle
  // would throw.
  impl->dimStyleChangeCount = 0;
  if (const OdDbObjectPtr object = styleId.openObjectOrNull(OdDb::kForRead); !object.isNull()) {
    if (const OdDbDimStyleTableRecordPtr style = OdDbDimStyleTableRecord::cast(object.get());
        !style.isNull())
      impl->dimStyleChangeCount =
          OdInt32(OdDbDimStyleTableRecordImpl::getImpl(style.get())->changeCount());
  }
}

OdDbObjectId OdDbFcf::dimensionStyle() const {
  return readImpl(this)->dimensionStyleId;
}

// Goes through setDimensionStyle so that the style's change count is picked up too. A null
// database leaves the style as it is.
void OdDbFcf::subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  OdDbEntity::subSetDatabaseDefaults(database, doSubents);
  if (database)
    setDimensionStyle(database->getDIMSTYLE());
}

void OdDbFcf::handleClose() {
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  OdDbDatabase* database = this->database();
  // Runs at the first close of a new frame opened for write, and not while its database is
  // loading. Setting m_bClosed keeps later closes from repeating the step, and from then on
  // setDimensionStyle moves the reactor itself.
  if (isNewObject() && !impl->m_bClosed && database && !OdDbDatabaseImpl::isLoading(database) &&
      isWriteEnabled()) {
    impl->m_bClosed = true;
    // The hasPersistentReactor test keeps the frame from being entered twice in the style's
    // reactors.
    if (const OdDbDimStyleTableRecordPtr style = openStyle(impl->dimensionStyleId, OdDb::kForWrite);
        !style.isNull() && !style->hasPersistentReactor(objectId()))
      style->addPersistentReactor(objectId());
  }
  OdDbEntity::handleClose();
  if (isModified())
    impl->invalidateLayout();
}

// DWG data carries no group codes, so the order and types of the items here must match
// readDwgFields exactly; a change to one needs the same change in the other.
void OdDbFcf::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbFcfImpl* impl = readImpl(this);
  OdDbEntity::writeDwgFields(filer);
  if (filer->dwgVersion() <= OdDb::kAC1014) {
    filer->writeInt16(0);
    // The one early value that is kept: readDwgFields stores it, so a frame read from such a
    // version and written back to one gives the same number. The values around it are written as
    // zero and dropped on reading.
    filer->writeDouble(impl->legacyR14Value);
    filer->writeDouble(0.0);
  }
  filer->writePoint3d(impl->location);
  filer->writeVector3d(impl->xDirection);
  oddbWriteNormal(filer, impl->normal);
  filer->writeString(impl->filedText(filer, this));
  filer->writeHardPointerId(impl->dimensionStyleId);
}

OdResult OdDbFcf::readDwgFields(OdDbDwgFiler* filer) {
  // A failure of the base class returns before the frame's own fields or its layout cache are
  // touched.
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  impl->invalidateLayout();
  if (filer->dwgVersion() <= OdDb::kAC1014) {
    filer->readInt16();
    impl->legacyR14Value = filer->readDouble();
    filer->readDouble();
  }
  impl->location = filer->readPoint3d();
  impl->xDirection = filer->readVector3d();
  oddbReadNormal(filer, impl->normal);
  impl->text = filer->readString();
  // The id is stored directly, not through setDimensionStyle, so reading opens no style and
  // changes no reactors.
  impl->dimensionStyleId = filer->readHardPointerId();
  return eOk;
}

void OdDbFcf::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbFcfImpl* impl = readImpl(this);
  // Returns ahead of the base class call, so not even the common entity groups are written.
  if (filer->dwgVersion() <= OdDb::kAC1009)
    return;
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  // DXF refers to the style by name. Group 3 is written even when the style does not open or is no
  // symbol table record, and then holds an empty string.
  OdString styleName;
  if (const OdDbObjectPtr style = impl->dimensionStyleId.openObjectOrNull(OdDb::kForRead);
      !style.isNull()) {
    if (const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(style.get());
        !record.isNull())
      styleName = record->getName();
  }
  filer->writeString(3, styleName);
  filer->writePoint3d(10, impl->location);
  filer->writeString(1, impl->filedText(filer, this));
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeVector3d(210, impl->normal);
    filer->writeVector3d(11, impl->xDirection);
  } else {
    filer->writeVector3dUnlessDefault(210, impl->normal, OdGeVector3d::kZAxis);
    filer->writeVector3dUnlessDefault(11, impl->xDirection, OdGeVector3d::kXAxis);
  }
}

OdResult OdDbFcf::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // Data that is not at this class's marker is no error: the frame keeps its present values and
  // eOk is returned.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(impl->text);
      break;
    // Turns the style name back into an id. The filer's database is asked first and the frame's
    // own second, since a name means nothing without a style table; with neither, the read ends in
    // eNoDatabase. A table that does not open gives a null id, which audit later reports.
    case 3: {
      OdString name;
      filer->readString(name);
      OdDbDatabase* database = filer->database();
      if (!database)
        database = this->database();
      if (!database)
        throw OdError(eNoDatabase);
      const OdDbSymbolTablePtr table =
          OdDbSymbolTable::cast(database->getDimStyleTableId().openObjectOrNull());
      impl->dimensionStyleId = table.isNull() ? OdDbObjectId() : table->getAt(name);
      break;
    }
    case 10:
      filer->readPoint3d(impl->location);
      break;
    case 11:
      filer->readVector3d(impl->xDirection);
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      impl->normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    // Groups that are not known here are skipped, and the loop goes on to the end of the subclass
    // data.
    default:
      break;
    }
  }
  return eOk;
}

void OdDbFcf::audit(OdAuditInfo* auditInfo) {
  OdDbEntity::audit(auditInfo);
  OdDbFcfImpl* impl = frameImpl(m_pImpl);
  bool valid = false;
  // An error thrown while opening counts the same as a null id or an object that is not a
  // dimension style, so one broken reference cannot stop the audit.
  try {
    const OdDbObjectPtr style = impl->dimensionStyleId.openObjectOrNull(OdDb::kForRead);
    valid = !style.isNull() && !OdDbDimStyleTableRecord::cast(style.get()).isNull();
  } catch (const OdError&) {
    valid = false;
  }
  OdDbDatabase* database = this->database();
  if (!valid) {
    OdDbHostAppServices* services = database ? database->appServices() : nullptr;
    // Without a database the standard id is null, and the message is then printed with an empty
    // default name.
    const OdDbObjectId standardId = database ? database->getDimStyleStandardId() : OdDbObjectId();
    OdString standardName;
    if (const OdDbSymbolTableRecordPtr standard =
            OdDbSymbolTableRecord::cast(standardId.openObjectOrNull(OdDb::kForRead));
        !standard.isNull())
      standardName = standard->getName();
    auditInfo->printError(
        this,
        oddbFormatMessage(services, eDimensionStyle, oddbFormatObjectId(impl->dimensionStyleId)),
        oddbFormatMessage(services, eInvalid), standardName);
    auditInfo->addErrorsFound(1);
    // An error can be counted as found but not as fixed: outside fix mode, or when there is no
    // standard style to put in place, the bad id stays.
    if (auditInfo->isFixMode() && !standardId.isNull()) {
      requireOpenForWrite();
      impl->dimensionStyleId = standardId;
      impl->invalidateLayout();
      auditInfo->addErrorsFixed(1);
    }
  }
  // The overrides are looked up by object id, so a frame without one skips this check. It runs
  // whether or not the style was valid.
  if (!objectId().isNull())
    oddbAuditDimVarOverrides(auditInfo, objectId());
}
