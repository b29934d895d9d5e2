/*
 * Implements the stored definition of a raster image file and the small reactor object that ties
 * an image entity to it. A definition keeps the file name given by the user, the path it was found
 * at and the decoded picture; loading turns the first into the second through the host's file
 * search, and the second into the third through the raster module. The picture then overwrites the
 * stored size, pixel size and units, so these describe the last picture seen even after it is
 * dropped. Two flags steer loading on demand: one says that the picture is wanted, the other
 * blocks retries after a failure. DWG and DXF carry the names and measurements but not the
 * picture, which is fetched again when first asked for.
 */
#include "database/entities/raster/OdDbRasterImageDef.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbDependentFileName.h"
#include "database/core/values/OdDbFiler.h"
#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/system/RxDynamicLinker.h"

#include <cmath>

namespace {

constexpr const OdChar* kImageDictKey = u"ACAD_IMAGE_DICT";

// State of one definition. The picture, the wanted flag and the failure flag vary independently: a
// definition just read from a drawing is usually wanted, not failed and without a picture, which
// is the state in which image() starts a load.
class OdDbRasterImageDefImpl : public OdDbObjectImpl {
public:
  OdGeVector2d m_size{1.0, 1.0};
  // Millimetres per pixel when the picture names a resolution unit; otherwise a fraction of the
  // picture's width, see setImage().
  OdGeVector2d m_pixelSize{1.0, 1.0};
  OdUInt8 m_units = 0;
  // Says that the picture is wanted, not that it is in memory. It is saved with the drawing, so an
  // unloaded definition stays unloaded after reopening.
  bool m_loaded = true;
  OdGiRasterImagePtr m_image;
  // Set by a load that gave no picture, so that a missing file is not searched for again at each
  // redraw. It is not saved.
  bool m_loadFailed = false;
  OdInt32 m_classVersion = 0;
  OdDbDependentFileName m_sourceFileName{u"Acad:Image"};
  // The path the file was found at, or the source name until a search has been made. load()
  // prefers it to the source name when it is not empty.
  OdString m_activeFileName;

  // A null image only drops the picture: size, pixel size and units keep their last values, so
  // entities can still be laid out. Passing the image already held changes nothing, which also
  // preserves a pixel size set by hand since.
  void setImage(OdGiRasterImage* image) {
    if (image == m_image.get())
      return;
    m_image = image;
    if (!image)
      return;
    m_loaded = true;
    m_size.set(double(image->pixelWidth()), double(image->pixelHeight()));
    double xPerUnit = 0.0;
    double yPerUnit = 0.0;
    const OdInt32 units = image->defaultResolution(xPerUnit, yPerUnit);
    m_pixelSize.set(xPerUnit, yPerUnit);
    m_units = OdUInt8(units);
    // The image reports pixels per unit, while the definition stores the inverse in millimetres.
    // With 300 pixels per inch (code 5) a pixel measures 25.4 / 300, about 0.0847. The test for 0
    // also keeps oddbUnitsToMillimetres() from throwing.
    if (units != 0 && xPerUnit > 0.0 && yPerUnit > 0.0) {
      const double perUnit = oddbUnitsToMillimetres(units);
      m_pixelSize.set(perUnit / xPerUnit, perUnit / yPerUnit);
    } else {
      // Without a usable resolution the pixels are made square and the whole picture one unit
      // wide: 640 × 480 pixels give 1 / 640 = 0.0015625 each way, so the height is 0.75. A zero
      // width gives 0 instead of a division by zero.
      const double width = m_size.x;
      const double each = std::fabs(width) <= 1e-10 ? 0.0 : 1.0 / width;
      m_pixelSize.set(each, each);
    }
  }
};

// The cast is unchecked, so a definition must be built on an OdDbRasterImageDefImpl; the default
// constructor below makes one.
OdDbRasterImageDefImpl* defImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbRasterImageDefImpl*>(impl);
}

class OdDbRasterImageDefReactorImpl : public OdDbObjectImpl {
public:
  OdInt32 m_classVersion = 2;
};

OdDbRasterImageDefReactorImpl* reactorImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbRasterImageDefReactorImpl*>(impl);
}

OdDbHostAppServices* hostOf(const OdDbDatabase* database) {
  return database ? database->appServices() : nullptr;
}

// False as well for an empty path and when there are no system services.
bool accessible(const OdString& path) {
  OdRxSystemServices* system = odrxSystemServices();
  return system && !path.isEmpty() && system->accessFile(path, 0);
}

// An existing entry is returned as it is, even with `create`. The named-objects dictionary is
// opened for write only with `create`, because adding the entry changes it; a plain lookup gets by
// with read access and gives a null id when the entry is missing.
OdDbObjectId imageDictionaryIn(OdDbDatabase* database, bool create) {
  if (!database)
    throw OdError(eNoDatabase);
  const OdDbObjectId namedId = database->getNamedObjectsDictionaryId();
  OdDbDictionaryPtr named = OdDbDictionary::castChecked(
      namedId.openObjectOrThrow(create ? OdDb::kForWrite : OdDb::kForRead));
  const OdDbObjectId found = named->getEntryId(kImageDictKey);
  if (!found.isNull() || !create)
    return found;
  const OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
  return named->setEntry(kImageDictKey, dictionary);
}

} // namespace

// Code 0 means that no unit is known and has no factor, so callers must test for it first, as
// setImage() does. Composite factors are built from the inch: code 7 gives 25.4 × 12 × 3 = 914.4.
double oddbUnitsToMillimetres(OdInt32 units) {
  switch (units) {
  case 0:
    throw OdError(eInvalidInput);
  case 1:
    return 1.0;
  case 2:
    return 10.0;
  case 3:
    return 1000.0;
  case 4:
    return 1e6;
  case 5:
    return 25.4;
  case 6:
    return 25.4 * 12.0;
  case 7:
    return 25.4 * 12.0 * 3.0;
  case 8:
    return 25.4 * 12.0 * 5280.0;
  case 9:
    return 25.4 * 1e-6;
  case 10:
    return 0.0254;
  case 11:
    return 1e-10 * 1000.0;
  case 12:
    return 1e-6;
  case 13:
    return 0.001;
  case 14:
    return 100.0;
  case 15:
    return 1e4;
  case 16:
    return 1e5;
  case 17:
    return 1e12;
  case 18:
    return 1.495978707e14;
  case 19:
    return 9.4607304725808e18;
  case 20:
    return 3.08567758146719e19;
  default:
    return 1.0;
  }
}

// ---------------------------------------------------------------------------------------------
// The definition

OD_RX_DEFINE_CLASS(OdDbRasterImageDef, OdDbObject, &OdDbRasterImageDef::pseudoConstructor,
                   .dwgVersion = 21, .maintVersion = 0, .proxyFlags = 0x8000,
                   .dxfName = u"IMAGEDEF", .appName = u"ISM", .customFlags = 128,
                   .className = u"AcDbRasterImageDef")

void OdDbRasterImageDef::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbRasterImageDef, OdDbRasterImageDefImpl)

OdDbRasterImageDef::OdDbRasterImageDef() : OdDbObject(new OdDbRasterImageDefImpl) {}

// Even with `modifyDatabase` off this changes members of the definition, which is why the lock is
// needed besides the open mode. image() calls it with the same lock already held, so the lock must
// be one that a thread can take twice.
OdResult OdDbRasterImageDef::load(bool modifyDatabase) {
  if (modifyDatabase)
    requireOpenForWrite();
  else
    requireOpenForRead();
  OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  // Threads of a regeneration draw images of one definition at once: its picture is loaded, and
  // read, under the definition's lock.
  const OdDbObjectMutexLock lock(impl, database());
  // Tested under the lock: a thread that waited while another one loaded finds the picture here
  // and does not read the file again.
  if (!impl->m_image.isNull())
    return eOk;
  // Set before the outcome is known, so a definition whose file is missing still counts as wanted;
  // the failure is kept apart in m_loadFailed.
  impl->m_loaded = true;
  const OdString wanted =
      impl->m_activeFileName.isEmpty() ? impl->m_sourceFileName.fileName() : impl->m_activeFileName;
  OdDbDatabase* db = database();
  OdString found;
  // With a host the name goes through its file search, so the result may differ from the name
  // asked for. Without one, as for a definition outside a database, the name has to be accessible
  // as it stands.
  if (OdDbHostAppServices* host = hostOf(db))
    found = host->findFile(wanted, db, kEmbeddedImageFile);
  else if (accessible(wanted))
    found = wanted;
  try {
    OdGiRasterImagePtr image;
    if (!found.isEmpty()) {
      const OdRxModulePtr module = odrxGetDynamicLinker()->loadModule(u"RxRasterServices", true);
      if (!module.isNull()) {
        const OdRxRasterServicesPtr services = OdRxRasterServices::castChecked(module.get());
        image = services->loadRasterImage(found, nullptr);
      }
    }
    // The path is recorded only once a picture has come out of it, so a failed attempt leaves the
    // active name, size and resolution alone.
    if (!image.isNull()) {
      impl->m_activeFileName = found;
      impl->setImage(image.get());
    }
  } catch (const OdError& error) {
    impl->m_loadFailed = true;
    return error.code();
  }
  // Reached without a picture when the file was not found, the module is not available or the
  // module returned null. All three end as eInvalidInput and block further loads on demand.
  impl->m_loadFailed = impl->m_image.isNull();
  return impl->m_image.isNull() ? eInvalidInput : eOk;
}

void OdDbRasterImageDef::unload(bool modifyDatabase) {
  requireOpenForRead();
  OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  // Checked under read access first, so that unloading twice does not open the definition for
  // write for nothing.
  if (!impl->m_loaded && impl->m_image.isNull())
    return;
  if (modifyDatabase)
    requireOpenForWrite();
  // Clearing this flag stops image() from bringing the picture back at the next redraw; an
  // explicit load() is needed. Clearing the failure flag lets that load start afresh.
  impl->m_loaded = false;
  impl->m_loadFailed = false;
  impl->m_image.release();
}

bool OdDbRasterImageDef::isLoaded() const {
  OdDbRasterImageDefImpl* impl = defImpl(requireOpenForRead());
  const OdDbObjectMutexLock lock(impl, database());
  // This is the wanted flag, so it is true for a new definition and after a failed load too. Use
  // image(false) to learn whether a picture is held.
  return impl->m_loaded;
}

OdGeVector2d OdDbRasterImageDef::size() const {
  OdDbRasterImageDefImpl* impl = defImpl(requireOpenForRead());
  // A load on another thread may be replacing the size at this moment, hence the lock.
  const OdDbObjectMutexLock lock(impl, database());
  return impl->m_size;
}

OdGeVector2d OdDbRasterImageDef::resolutionMMPerPixel() const {
  return defImpl(requireOpenForRead())->m_pixelSize;
}

OdResult OdDbRasterImageDef::setResolutionMMPerPixel(const OdGeVector2d& size) {
  requireOpenForWrite();
  defImpl(m_pImpl)->m_pixelSize = size;
  return eOk;
}

OdInt32 OdDbRasterImageDef::resolutionUnits() const {
  return defImpl(requireOpenForRead())->m_units;
}

void OdDbRasterImageDef::setResolutionUnits(OdInt32 units) {
  requireOpenForWrite();
  defImpl(m_pImpl)->m_units = OdUInt8(units);
}

OdGiRasterImagePtr OdDbRasterImageDef::image(bool load) {
  OdDbRasterImageDefImpl* impl = defImpl(requireOpenForRead());
  const OdDbObjectMutexLock lock(impl, database());
  // Loads only when the picture is wanted, missing and has not failed before. The result code is
  // dropped: after a failure the caller gets a null pointer and can ask isLoadFailed().
  if (load && impl->m_loaded && !impl->m_loadFailed && impl->m_image.isNull())
    this->load(false);
  return impl->m_image;
}

void OdDbRasterImageDef::setImage(OdGiRasterImage* image, bool modifyDatabase) {
  if (modifyDatabase)
    requireOpenForWrite();
  else
    requireOpenForRead();
  defImpl(m_pImpl)->setImage(image);
}

OdString OdDbRasterImageDef::sourceFileName() const {
  return defImpl(requireOpenForRead())->m_sourceFileName.fileName();
}

OdString OdDbRasterImageDef::activeFileName() const {
  return defImpl(requireOpenForRead())->m_activeFileName;
}

bool OdDbRasterImageDef::isLoadFailed() const {
  return defImpl(requireOpenForRead())->m_loadFailed;
}

OdInt32 OdDbRasterImageDef::classVersion() const {
  return defImpl(requireOpenForRead())->m_classVersion;
}

void OdDbRasterImageDef::setClassVersion(OdInt32 version) {
  requireOpenForWrite();
  defImpl(m_pImpl)->m_classVersion = version;
}

// The active path is settled first and the source name stored afterwards, whatever the search
// gave, so a drawing can refer to a file that is not there yet. A picture already held stays, and
// load() returns at once while there is one; call unload() and then load() to read the new file.
OdResult OdDbRasterImageDef::setSourceFileName(const OdString& fileName) {
  requireOpenForWrite();
  OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  OdDbDatabase* db = database();
  OdResult result = eOk;
  if (!db) {
    if (accessible(fileName))
      impl->m_activeFileName = fileName;
    else
      result = eFileAccessError;
  } else {
    OdDbHostAppServices* host = hostOf(db);
    const OdString found = host ? host->findFile(fileName, db, kEmbeddedImageFile) : OdString();
    if (found.isEmpty()) {
      // Emptied so that load() falls back to the source name instead of reading the previous file.
      impl->m_activeFileName = OdString();
      result = eFileAccessError;
    } else if (setActiveFileName(found) != eOk) {
      result = eFileAccessError;
    }
  }
  // A different name deserves a new attempt, so the failure flag is cleared; setting the same name
  // again leaves a failed definition blocked.
  if (impl->m_sourceFileName.fileName() != fileName) {
    impl->m_sourceFileName.assign(fileName, db, true);
    impl->m_loadFailed = false;
  }
  return result;
}

OdResult OdDbRasterImageDef::setActiveFileName(const OdString& path) {
  if (!accessible(path))
    return eInvalidInput;
  // A definition not yet in a database can be given its path without being opened for write.
  if (isInDatabase())
    requireOpenForWrite();
  defImpl(m_pImpl)->m_activeFileName = path;
  return eOk;
}

OdDbObjectId OdDbRasterImageDef::imageDictionary(OdDbDatabase* database) {
  return imageDictionaryIn(database, false);
}

OdDbObjectId OdDbRasterImageDef::createImageDictionary(OdDbDatabase* database) {
  return imageDictionaryIn(database, true);
}

// The order of the fields is the storage format and must match readDwgFields(), including the name
// that is present for undo only.
void OdDbRasterImageDef::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  filer->writeInt32(impl->m_classVersion);
  filer->writeVector2d(impl->m_size);
  filer->writeString(impl->m_sourceFileName.fileName());
  // Undo must restore the path that was in use, which may differ from the source name. Other
  // filers leave it out, and the reader starts from the source name again.
  if (filer->filerType() == OdDb::kUndoFiler)
    filer->writeString(impl->m_activeFileName);
  filer->writeBool(impl->m_loaded);
  filer->writeUInt8(impl->m_units);
  filer->writeVector2d(impl->m_pixelSize);
  // Reports the owner as a hard reference, so that the clone operation takes it into account along
  // with the definition.
  if (filer->filerType() == OdDb::kWblockCloneFiler)
    filer->addReference(ownerId(), OdDb::kHardPointerRef);
}

OdResult OdDbRasterImageDef::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  requireOpenForWrite();
  OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  impl->m_classVersion = filer->readInt32();
  impl->m_size = filer->readVector2d();
  const OdString source = filer->readString();
  OdDbDatabase* db = database();
  impl->m_sourceFileName.assign(source, db, filer->filerType() == OdDb::kFileFiler && db);
  // Must test the same filer type as the writer; otherwise the fields after it would be read from
  // the wrong position.
  if (filer->filerType() == OdDb::kUndoFiler)
    impl->m_activeFileName = filer->readString();
  else
    impl->m_activeFileName = source;
  impl->m_loaded = filer->readBool();
  impl->m_units = filer->readUInt8();
  impl->m_pixelSize = filer->readVector2d();
  return eOk;
}

void OdDbRasterImageDef::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbRasterImageDef"));
  filer->writeInt32(90, impl->m_classVersion);
  filer->writeString(1, impl->m_sourceFileName.fileName());
  filer->writeVector2d(10, impl->m_size);
  filer->writeVector2d(11, impl->m_pixelSize);
  filer->writeInt8(280, impl->m_loaded ? 1 : 0);
  filer->writeInt8(281, OdInt8(impl->m_units));
}

OdResult OdDbRasterImageDef::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Without the subclass marker the definition keeps the values it has, and this is not treated as
  // an error.
  if (!filer->atSubclassData(OdString(u"AcDbRasterImageDef")))
    return eOk;
  OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      impl->m_classVersion = filer->readInt32();
      break;
    case 1: {
      OdString name;
      filer->readString(name);
      impl->m_sourceFileName.assign(name, database(), filer->filerType() == OdDb::kFileFiler);
      break;
    }
    case 10:
      filer->readVector2d(impl->m_size);
      break;
    case 11:
      filer->readVector2d(impl->m_pixelSize);
      break;
    case 280:
      impl->m_loaded = filer->readInt8() != 0;
      break;
    case 281:
      impl->m_units = filer->readUInt8();
      break;
    // Unknown groups are skipped, so extra data does not stop the reading.
    default:
      break;
    }
  }
  // Done after the loop because groups may come in any order. DXF holds no active path, so the
  // source name serves until a load finds the file.
  impl->m_activeFileName = impl->m_sourceFileName.fileName();
  return eOk;
}

// Class versions up to 127 pass; 128, for example, is reported and set to 0 in fix mode. The error
// is counted even when there is no host to format the message.
void OdDbRasterImageDef::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  if (impl->m_classVersion <= 127)
    return;
  auditInfo->addErrorsFound(1);
  if (OdDbHostAppServices* host = hostOf(database()))
    auditInfo->printError(this, host->formatMessage(OdUInt32(eClassVersion), impl->m_classVersion),
                          host->formatMessage(OdUInt32(eInvalid)),
                          host->formatMessage(OdUInt32(eSetTo_503), 0));
  if (auditInfo->isFixMode()) {
    requireOpenForWrite();
    impl->m_classVersion = 0;
    auditInfo->addErrorsFixed(1);
  }
}

void OdDbRasterImageDef::handleClose() {
  OdDbRasterImageDefImpl* impl = defImpl(m_pImpl);
  // The file name can be registered only with a database, so a definition outside one skips this
  // step.
  if (OdDbDatabase* db = database())
    impl->m_sourceFileName.registerEntry(db);
  OdDbObject::handleClose();
}

OdResult OdDbRasterImageDef::handleErase(bool erasing) {
  // Called for both directions: with `erasing` false the file name entry is restored along with
  // the definition.
  defImpl(m_pImpl)->m_sourceFileName.setErased(erasing, database());
  return eOk;
}

void OdDbRasterImageDef::handOverDataTo(OdDbObject* newObject) {
  // The entry of this object is retired before the base class passes the data on to its
  // replacement.
  defImpl(m_pImpl)->m_sourceFileName.setErased(true, database());
  OdDbObject::handOverDataTo(newObject);
}

// ---------------------------------------------------------------------------------------------
// The reactor

OD_RX_DEFINE_CLASS(OdDbRasterImageDefReactor, OdDbObject,
                   &OdDbRasterImageDefReactor::pseudoConstructor, .dwgVersion = 21,
                   .maintVersion = 0, .proxyFlags = 0x8001, .dxfName = u"IMAGEDEF_REACTOR",
                   .appName = u"ISM", .customFlags = 128, .className = u"AcDbRasterImageDefReactor")

void OdDbRasterImageDefReactor::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbRasterImageDefReactor, OdDbRasterImageDefReactorImpl)

OdInt32 OdDbRasterImageDefReactor::classVersion() const {
  return reactorImpl(requireOpenForRead())->m_classVersion;
}

void OdDbRasterImageDefReactor::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  filer->writeInt32(reactorImpl(m_pImpl)->m_classVersion);
}

OdResult OdDbRasterImageDefReactor::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  reactorImpl(m_pImpl)->m_classVersion = filer->readInt32();
  return eOk;
}

void OdDbRasterImageDefReactor::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(u"AcDbRasterImageDefReactor"));
  filer->writeInt32(90, reactorImpl(m_pImpl)->m_classVersion);
  // The owner is the image entity, and onModifiedGraphics() depends on this link, so it is written
  // for the reader to restore.
  filer->writeObjectId(330, ownerId());
}

OdResult OdDbRasterImageDefReactor::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(u"AcDbRasterImageDefReactor")))
    return eOk;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      reactorImpl(m_pImpl)->m_classVersion = filer->readInt32();
      break;
    case 330: {
      const OdDbObjectId owner = filer->readObjectId();
      // An owner already set wins over the one in the file; the stored id only fills a gap.
      if (ownerId().isNull() && !owner.isNull())
        setOwnerId(owner);
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}

void OdDbRasterImageDefReactor::onModifiedGraphics(const OdDbObject* /*object*/) {
  // The change is passed on by marking the owner rather than by drawing here. If the owner cannot
  // be opened for write, the notification is dropped without an error.
  const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForWrite);
  if (!owner.isNull())
    owner->setModifiedFlagIfWritable(true);
}

void OdDbRasterImageDefReactor::onModified(const OdDbObject* object) {
  // Changes that are not graphical are treated alike, since a new file name or size also affects
  // how the entity is drawn.
  onModifiedGraphics(object);
}

// ---------------------------------------------------------------------------------------------

OD_RX_DEFINE_CLASS(OdDbRasterImageDefTransReactor, OdDbObjectReactor, nullptr)
