/*
 * Keeps one drawing-wide set of raster image settings and files it to DWG and DXF.
 * openRasterVariables finds the object in the named-objects dictionary or, when asked, creates it
 * with units derived from the drawing's INSUNITS and stores it there. The values live in a private
 * implementation object, which getters reach through the read gate and setters through the write
 * gate. The two filing pairs work on that same object, and each reader accepts just the class
 * version its writer puts out.
 */
#include "database/entities/objects/OdDbRasterVariables.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdStandardNames.h"

namespace {

// Written with each object and compared on reading, so changing it makes the readers below turn
// down objects filed with 0.
constexpr OdInt32 kClassVersion = 0;

class OdDbRasterVariablesImpl : public OdDbObjectImpl {
public:
  OdInt32 m_imageFrame = 1;
  OdInt16 m_imageQuality = 1;
  OdInt16 m_units = 0;
};

// The cast is unchecked. It holds because the pseudo-constructor below pairs the class with this
// implementation type.
OdDbRasterVariablesImpl* rasterImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbRasterVariablesImpl*>(impl);
}

} // namespace

// The row the class sections of files carry: release 20, maintenance 0 (2004 to 2013 files) and
// proxy flags 0 (every release).
OD_RX_DEFINE_CLASS(OdDbRasterVariables, OdDbObject, &OdDbRasterVariables::pseudoConstructor,
                   .dwgVersion = 20, .maintVersion = 0, .proxyFlags = 0,
                   .dxfName = u"RASTERVARIABLES", .appName = u"ISM",
                   .className = u"AcDbRasterVariables")

void OdDbRasterVariables::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbRasterVariables, OdDbRasterVariablesImpl)

OdDbRasterVariablesPtr OdDbRasterVariables::openRasterVariables(OdDbDatabase* database,
                                                                OdDb::OpenMode mode,
                                                                bool createIfNotFound) {
  if (!database)
    return OdDbRasterVariablesPtr();
  const OdDbObjectId namedObjectsId = database->getNamedObjectsDictionaryId();
  const OdDbDictionaryPtr namedObjects =
      OdDbDictionary::castChecked(namedObjectsId.openObjectOrThrow());
  // An existing entry is returned as it is: its units are not brought up to date with INSUNITS,
  // even when createIfNotFound is set.
  if (const OdDbObjectPtr entry = namedObjects->openEntryByName(kImageVarsDictKey, mode))
    return OdDbRasterVariables::castChecked(entry);
  if (!createIfNotFound)
    return OdDbRasterVariablesPtr();
  const OdDbRasterVariablesPtr variables = OdDbRasterVariables::createObject();
  // Set straight on the implementation, before the object is put into the dictionary.
  rasterImpl(variables->m_pImpl)->m_units = unitsOfInsunits(database->getINSUNITS());
  // Write access to the dictionary is asked for on this path alone, so finding an existing entry
  // needs only read access.
  OdDbDictionary::castChecked(namedObjectsId.openObjectOrThrow(OdDb::kForWrite))
      ->setEntry(kImageVarsDictKey, variables);
  return variables;
}

OdInt32 OdDbRasterVariables::imageFrame() const {
  return rasterImpl(requireOpenForRead())->m_imageFrame;
}

void OdDbRasterVariables::setImageFrame(OdInt32 frame) {
  if (frame == -1)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  rasterImpl(m_pImpl)->m_imageFrame = frame;
}

OdInt32 OdDbRasterVariables::imageQuality() const {
  return rasterImpl(requireOpenForRead())->m_imageQuality;
}

void OdDbRasterVariables::setImageQuality(OdInt32 quality) {
  requireOpenForWrite();
  // Stored in 16 bits, the width both file formats use, so a larger value is cut down.
  rasterImpl(m_pImpl)->m_imageQuality = static_cast<OdInt16>(quality);
}

OdInt32 OdDbRasterVariables::units() const {
  return rasterImpl(requireOpenForRead())->m_units;
}

void OdDbRasterVariables::setUnits(OdInt32 units) {
  requireOpenForWrite();
  rasterImpl(m_pImpl)->m_units = static_cast<OdInt16>(units);
}

OdInt16 OdDbRasterVariables::unitsOfInsunits(OdInt32 insunits) {
  // Indexed by the INSUNITS code, since the two numberings differ: 1 (inches) gives 5, 4
  // (millimetres) gives 1, 10 (yards) gives 7. Slot 0 only keeps the index aligned, as the test
  // below starts at 1.
  static constexpr OdInt16 kUnits[] = {0, 5, 6, 8, 1, 2, 3, 4, 9, 10, 7};
  if (insunits >= 1 && insunits <= 10)
    return kUnits[insunits];
  // Codes 11 to 20 are the same in both numberings; 0, negative codes and those above 20 become 0,
  // no units.
  return insunits >= 11 && insunits <= 20 ? OdInt16(insunits) : 0;
}

void OdDbRasterVariables::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbRasterVariablesImpl* impl = rasterImpl(m_pImpl);
  // DWG fields have no tags, so this order and these widths must match readDwgFields exactly.
  filer->writeInt32(kClassVersion);
  filer->writeInt16(static_cast<OdInt16>(impl->m_imageFrame));
  filer->writeInt16(impl->m_imageQuality);
  filer->writeInt16(impl->m_units);
}

OdResult OdDbRasterVariables::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbRasterVariablesImpl* impl = rasterImpl(m_pImpl);
  // Tested before any setting is read, so an object of another version leaves the settings
  // untouched and is kept as a proxy.
  if (filer->readInt32() != kClassVersion)
    return eMakeMeProxy;
  impl->m_imageFrame = filer->readInt16();
  impl->m_imageQuality = filer->readInt16();
  impl->m_units = filer->readInt16();
  return eOk;
}

void OdDbRasterVariables::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbRasterVariablesImpl* impl = rasterImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(u"AcDbRasterVariables"));
  filer->writeInt32(90, kClassVersion);
  filer->writeInt16(70, static_cast<OdInt16>(impl->m_imageFrame));
  filer->writeInt16(71, impl->m_imageQuality);
  filer->writeInt16(72, impl->m_units);
}

OdResult OdDbRasterVariables::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  // Data without this subclass section is no error; the object keeps the values it had.
  if (!filer->atSubclassData(OdString(u"AcDbRasterVariables")))
    return eOk;
  OdDbRasterVariablesImpl* impl = rasterImpl(m_pImpl);
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 90:
      // Groups are taken in the order they come, so settings read ahead of a wrong version have
      // already been stored when this returns.
      if (filer->readInt32() != kClassVersion)
        return eMakeMeProxy;
      break;
    case 70:
      impl->m_imageFrame = filer->readInt16();
      break;
    case 71:
      impl->m_imageQuality = filer->readInt16();
      break;
    case 72:
      impl->m_units = filer->readInt16();
      break;
    default:
      break;
    }
  }
  return eOk;
}
