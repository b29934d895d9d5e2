/*
 * Files a sun's own fields to DWG and DXF, and its sky parameters to an xrecord in its extension
 * dictionary. The DWG pair works by position, so reader and writer must keep the same order; the
 * DXF reader goes by group code and takes the groups in whatever order they come. The sky groups
 * are read in strict order into a local copy, which reaches the caller only when complete. The
 * direction is not filed with them: setting moves the sun, and reading asks the sun for its
 * current direction. The save and load hooks at the end adapt the sun to older releases.
 */
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/xrecords/OdDbXrecDxfFiler.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/render/OdDbSun.h"
#include "database/entities/render/OdDbSunImpl.h"
#include "runtime/objects/OdError.h"

#include <algorithm>

namespace {

constexpr const OdChar kSubclass[] = u"AcDbSun";
constexpr const OdChar kSkyXrecord[] = u"ADSK_XREC_SKYINFO";
constexpr OdInt32 kClassVersion = 1;
// 24 * 60 * 60 * 1000 - 1, the last millisecond of a day.
constexpr OdUInt32 kLastMillisecond = 86399999;

OdDbSunImpl* sunImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbSunImpl*>(impl);
}

OdCmColor colorOf(const OdCmPackedColor& packed) {
  OdCmColor color;
  color.setColor(packed.color());
  return color;
}

// The filed groups from the 70 group on, in their fixed order; false (and `parameters` not
// complete) when the data ends or a group differs.
bool readSkyGroups(OdDbXrecDxfFiler* filer, OdGiSkyParametersRecord& parameters) {
  // A mismatch has already consumed the item, so the caller has to give up instead of trying
  // another code.
  const auto next = [filer](int groupCode) {
    return !filer->atEndOfData() && filer->nextItem() == groupCode;
  };
  // Each colour is followed by a bool group, 291 after the first and 293 after the second. Its
  // value is read and dropped; the group only confirms that the colour ended where expected.
  const auto readColor = [filer, &next](int offset, int closingGroup, OdCmPackedColor& packed) {
    if (filer->atEndOfData())
      return false;
    OdCmColor color; // by layer
    // dxfInColor takes its group codes itself, so next() is not called before it; the offset tells
    // the groups of the two colours apart.
    color.dxfInColor(filer, offset);
    if (!next(closingGroup))
      return false;
    filer->readBool();
    packed = color.entityColor();
    return true;
  };
  // skyParameters has already taken the 70 code while searching for it, so only the value is left
  // to read.
  parameters.m_firstFlag = filer->readInt16() != 0;
  for (double& value : parameters.m_firstValues) {
    // The element's distance from the start of the array gives its group: m_firstValues[2] is
    // expected under 40 + 2 = 42.
    if (!next(40 + int(&value - parameters.m_firstValues)))
      return false;
    value = filer->readDouble();
  }
  if (!readColor(0, 291, parameters.m_colors[0]) || !readColor(1, 293, parameters.m_colors[1]))
    return false;
  if (!next(71))
    return false;
  parameters.m_secondFlag = filer->readInt16() != 0;
  for (double& value : parameters.m_secondValues) {
    if (!next(44 + int(&value - parameters.m_secondValues)))
      return false;
    value = filer->readDouble();
  }
  if (!next(72))
    return false;
  // Undoes the signed cast of the writer: a count of 65535 is filed as -1 and comes back as 65535.
  parameters.m_count = OdUInt16(filer->readInt16());
  return true;
}

} // namespace

OdGiSkyParametersRecord oddbDefaultSkyParameters() {
  OdGiSkyParametersRecord parameters;
  parameters.m_firstFlag = false;
  parameters.m_firstValues[0] = 1.0;
  parameters.m_firstValues[1] = 0.0;
  parameters.m_firstValues[2] = 0.0;
  parameters.m_firstValues[3] = 0.1;
  parameters.m_colors[0] = OdCmPackedColor(kOdGiBlackByColor);
  parameters.m_colors[0].setRGB(128, 128, 128);
  parameters.m_colors[1] = OdCmPackedColor(kOdGiBlackByColor);
  parameters.m_colors[1].setRGB(1, 2, 5);
  parameters.m_secondFlag = false;
  parameters.m_secondValues[0] = 10000.0;
  parameters.m_secondValues[1] = 4.0;
  parameters.m_secondValues[2] = 1.0;
  parameters.m_secondValues[3] = 1.0;
  parameters.m_count = 8;
  // skyParameters overwrites these three with the sun's direction; the two after them are not
  // filed and reach its caller as set here.
  parameters.m_lastValues[0] = 0.35;
  parameters.m_lastValues[1] = 1.0;
  parameters.m_lastValues[2] = -0.25;
  parameters.m_lastValues[3] = 0.0;
  parameters.m_lastValues[4] = 1.0;
  return parameters;
}

OdResult OdDbSun::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbSunImpl* impl = sunImpl(m_pImpl);
  // A version below 1 ends the read with success and leaves the fields as they are; a higher one
  // is read as if it were version 1.
  if (filer->readInt32() < kClassVersion)
    return eOk;
  impl->m_on = filer->readBool();
  impl->m_color.dwgInColor(filer);
  impl->m_intensity = filer->readDouble();
  impl->m_shadowsOn = filer->readBool();
  const OdUInt32 julianDay = OdUInt32(filer->readInt32());
  const OdUInt32 milliseconds = OdUInt32(filer->readInt32());
  // The casts turn a negative filed time into a huge unsigned number, so the minimum caps that
  // too: -1 becomes 4294967295 and then 86399999.
  impl->m_dateTime.setJulianDate(julianDay, std::min(milliseconds, kLastMillisecond));
  impl->m_daylightSavingsOn = filer->readBool();
  impl->m_shadowType = filer->readInt32();
  const OdInt16 mapSize = filer->readInt16();
  // The size is taken from the filer before it is judged, which keeps the softness after it in
  // step. A refused size leaves the current one: for 300, 300 & 299 is 296 and not 0.
  if (oddbIsValidShadowMapSize(mapSize))
    impl->m_shadowMapSize = OdUInt16(mapSize);
  impl->m_shadowSoftness = filer->readUInt8();
  return eOk;
}

void OdDbSun::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbSunImpl* impl = sunImpl(m_pImpl);
  filer->writeInt32(kClassVersion);
  filer->writeBool(impl->m_on);
  impl->m_color.dwgOutColor(filer);
  filer->writeDouble(impl->m_intensity);
  filer->writeBool(impl->m_shadowsOn);
  filer->writeInt32(OdInt32(impl->m_dateTime.julianDay()));
  filer->writeInt32(OdInt32(impl->m_dateTime.msecsPastMidnight()));
  filer->writeBool(impl->m_daylightSavingsOn);
  filer->writeInt32(impl->m_shadowType);
  filer->writeInt16(OdInt16(impl->m_shadowMapSize));
  filer->writeUInt8(impl->m_shadowSoftness);
}

OdResult OdDbSun::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbObject::readDxfFields(filer); result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbSunImpl* impl = sunImpl(m_pImpl);
  // Day and time arrive in separate groups but are set together, so both wait in locals. Starting
  // from the present values keeps the half whose group is absent.
  OdUInt32 julianDay = impl->m_dateTime.julianDay();
  OdUInt32 milliseconds = impl->m_dateTime.msecsPastMidnight();
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 40:
      impl->m_intensity = filer->readDouble();
      break;
    case 63:
      // dxfInColor reads the group code itself, so the 63 has to be put back first; the offset 1
      // must match the one in writeDxfFields.
      filer->pushBackItem();
      impl->m_color.dxfInColor(filer, 1);
      break;
    case 70:
      impl->m_shadowType = filer->readInt16();
      break;
    case 71:
      if (const OdInt16 size = filer->readInt16(); oddbIsValidShadowMapSize(size))
        impl->m_shadowMapSize = OdUInt16(size);
      break;
    case 90:
      // The class version is consumed but, unlike in DWG, decides nothing.
      filer->readInt32();
      break;
    case 91:
      julianDay = OdUInt32(filer->readInt32());
      break;
    case 92:
      milliseconds = OdUInt32(filer->readInt32());
      break;
    case 280:
      impl->m_shadowSoftness = filer->readUInt8();
      break;
    case 290:
      impl->m_on = filer->readBool();
      break;
    case 291:
      impl->m_shadowsOn = filer->readBool();
      break;
    case 292:
      impl->m_daylightSavingsOn = filer->readBool();
      break;
    default:
      break;
    }
  }
  impl->m_dateTime.setJulianDate(julianDay, milliseconds);
  return eOk;
}

void OdDbSun::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  const OdDbSunImpl* impl = sunImpl(m_pImpl);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeInt32(90, kClassVersion);
  filer->writeBool(290, impl->m_on);
  impl->m_color.dxfOutColor(filer, 1);
  filer->writeDouble(40, impl->m_intensity);
  filer->writeBool(291, impl->m_shadowsOn);
  filer->writeInt32(91, OdInt32(impl->m_dateTime.julianDay()));
  filer->writeInt32(92, OdInt32(impl->m_dateTime.msecsPastMidnight()));
  filer->writeBool(292, impl->m_daylightSavingsOn);
  // The type is held in 32 bits and group 70 carries 16, so only the low half is written.
  filer->writeUInt16(70, OdUInt16(impl->m_shadowType & 0xFFFF));
  filer->writeUInt16(71, impl->m_shadowMapSize);
  filer->writeUInt8(280, impl->m_shadowSoftness);
}

// Replaces the stored xrecord instead of editing it. The groups must be written in the order
// readSkyGroups expects: 70, 40 to 43, a colour and 291, a colour and 293, 71, 44 to 47, 72.
// m_lastValues[3..4] are not written, so skyParameters gives back 0.0 and 1.0 for them whatever
// was passed here.
void OdDbSun::setSkyParameters(const OdGiSkyParametersRecord& parameters) {
  requireOpenForWrite();
  setSunDirection(OdGeVector3d(parameters.m_lastValues[0], parameters.m_lastValues[1],
                               parameters.m_lastValues[2]));
  if (OdDbDictionaryPtr dictionary =
          OdDbDictionary::cast(extensionDictionary().openObjectOrNull(OdDb::kForWrite));
      !dictionary.isNull()) {
    if (const OdDbObjectPtr old =
            dictionary->openEntryByName(OdString(kSkyXrecord), OdDb::kForWrite);
        !old.isNull()) {
      old->erase();
      dictionary->removeEntryByName(OdString(kSkyXrecord));
    }
    // Let go first, so that this function no longer holds the dictionary open when the next call
    // deals with it.
    dictionary.release();
    eraseEmptyExtensionDictionary();
  }
  const OdDbXrecordPtr xrecord = openOrCreateExtensionXrecord(OdString(kSkyXrecord));
  const OdSmartPtr<OdDbXrecDxfFiler> filer = OdDbXrecDxfFiler::createForWrite(database());
  filer->writeInt16(70, parameters.m_firstFlag ? 1 : 0);
  for (int index = 0; index < 4; ++index)
    filer->writeDouble(40 + index, parameters.m_firstValues[index]);
  colorOf(parameters.m_colors[0]).dxfOutColor(filer.get(), 0);
  filer->writeBool(291, false);
  colorOf(parameters.m_colors[1]).dxfOutColor(filer.get(), 1);
  filer->writeBool(293, false);
  filer->writeInt16(71, parameters.m_secondFlag ? 1 : 0);
  for (int index = 0; index < 4; ++index)
    filer->writeDouble(44 + index, parameters.m_secondValues[index]);
  filer->writeInt16(72, OdInt16(parameters.m_count));
  // Until here the groups exist only in the filer; this call puts them into the xrecord.
  filer->storeTo(xrecord.get());
}

void OdDbSun::skyParameters(OdGiSkyParametersRecord& parameters) const {
  requireOpenForRead();
  OdGiSkyParametersRecord local = oddbDefaultSkyParameters();
  const OdGeVector3d& direction = sunDirection();
  local.m_lastValues[0] = direction.x;
  local.m_lastValues[1] = direction.y;
  local.m_lastValues[2] = direction.z;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(extensionDictionary().openObjectOrNull());
  const OdDbXrecordPtr xrecord =
      dictionary.isNull() ? OdDbXrecordPtr()
                          : OdDbXrecord::cast(dictionary->openEntryByName(OdString(kSkyXrecord)));
  if (xrecord.isNull()) {
    parameters = local;
    return;
  }
  const OdSmartPtr<OdDbXrecDxfFiler> filer =
      OdDbXrecDxfFiler::createForRead(xrecord.get(), database());
  // Passes over whatever precedes the first 70 group. An xrecord without one counts as holding no
  // parameters, not as damaged, so the caller gets the defaults with the sun's direction.
  while (true) {
    if (filer->atEndOfData()) {
      parameters = local;
      return;
    }
    if (filer->nextItem() == 70)
      break;
  }
  try {
    // The groups are read straight into local, so a failure halfway leaves it half filled;
    // assigning only on success keeps that from the caller.
    if (readSkyGroups(filer.get(), local))
      parameters = local;
  } catch (const OdError&) {
    // A value of the wrong kind: the record is damaged and the caller's stays.
  }
}

void OdDbSunImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version) {
  // Once per object and save, as the base converts.
  const OdDbStub* stub = objectId().stub();
  // Taken before the base call, so it tells the state on entry. A sun without a stub counts as not
  // converted and goes on.
  const bool converted = stub && stub->hasFlag(OdDbStub::kWritten);
  OdDbObjectImpl::decomposeForSave(object, format, version);
  if (converted)
    return;
  // Up to 16 the sun is erased, from 17 to 25 it is marked, and from 26 on it stays as it is.
  const int release = int(version);
  if (release > 25)
    return;
  // R12 keeps no objects; the files of R13 to 2004, text DXF as binary DXF and DWG, keep the
  // sun marked with the object version it was saved by.
  if (release <= 16)
    object->erase(true);
  else
    oddbAppendSavedByObjectVersion(object);
}

void OdDbSunImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                 OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  // The limit has to match the one in decomposeForSave, or a sun marked there would keep the mark
  // after loading.
  if (int(version) <= 25)
    oddbRemoveSavedByObjectVersion(object);
}
