/*
 * Files a light to DWG and DXF and moves its photometric data in and out of an xrecord. File
 * filers get the common fields alone: before a save the photometric data goes into an xrecord of
 * the extension dictionary, and after a load it is taken back from there. Other filers carry it
 * inline after the common fields. One table gives the order, group codes and kinds of the
 * photometric items for all these forms, with one function that collects the values and one that
 * stores them. DWG data has no group codes, so its writer and reader must keep exactly the same
 * order.
 */
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbTableIndex.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/render/OdDbLight.h"
#include "database/entities/render/OdDbLightImpl.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr const OdChar kSubclass[] = u"AcDbLight";
// Saving and loading must use the same key, or the data would stay behind in the dictionary.
constexpr const OdChar kPhotometricXrecord[] = u"ADSK_XREC_PHOTOMETRICLIGHTINFO";

OdDbLightImpl* lightImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbLightImpl*>(impl);
}

bool isValidMapSize(OdInt32 size) {
  // A power of two shares no bit with the number below it: 128 & 127 is 0 and passes, while 96 &
  // 95 is 64 and fails. The lower bound also keeps out 0, which would pass the bit test.
  return size >= 64 && size <= 4096 && (size & (size - 1)) == 0;
}

// The items of the photometric block after the web file, in filed order, with the kind each is
// read as.
enum class Kind { kInt16, kDouble, kAngle };
// The kind selects the filer call. Angles differ from doubles in the DXF filer only; DWG and the
// xrecord treat both as doubles.
struct PhotometricItem {
  int groupCode;
  Kind kind;
};
// The order is part of the DWG and DXF forms, and the codes jump from 51 to 53. A new item needs
// its value at the same place in photometricValues and a case in setPhotometricValue.
constexpr PhotometricItem kPhotometricItems[] = {
    {70, Kind::kInt16},  {40, Kind::kDouble}, {41, Kind::kDouble}, {71, Kind::kInt16},
    {42, Kind::kDouble}, {72, Kind::kInt16},  {43, Kind::kDouble}, {44, Kind::kDouble},
    {45, Kind::kDouble}, {73, Kind::kInt16},  {46, Kind::kDouble}, {47, Kind::kDouble},
    {48, Kind::kDouble}, {74, Kind::kInt16},  {75, Kind::kInt16},  {76, Kind::kInt16},
    {49, Kind::kDouble}, {50, Kind::kAngle},  {51, Kind::kAngle},  {53, Kind::kAngle},
    {54, Kind::kAngle},  {55, Kind::kAngle},  {77, Kind::kInt16}};

// Stores one photometric value by its group code (the codes of the round-trip xrecord).
void setPhotometricValue(OdDbLightImpl* impl, int groupCode, double value) {
  // Whatever the kind, the value arrives as a double, which holds a 16-bit integer exactly. A code
  // without a case changes nothing.
  switch (groupCode) {
  case 70:
    impl->m_photometricMethod = OdInt32(value);
    break;
  case 40:
    impl->m_photometricIntensity = value;
    break;
  case 41:
    impl->m_illuminanceDistance = value;
    break;
  case 71:
    impl->m_lampColorType = OdInt32(value);
    break;
  case 42:
    impl->m_lampColorTemperature = value;
    break;
  case 72:
    impl->m_lampColorPreset = OdInt32(value);
    break;
  case 43:
  case 44:
  case 45:
    // The three codes map to indices 0 to 2: code 44 sets element 1.
    impl->m_webRotation[groupCode - 43] = value;
    break;
  case 73:
    impl->m_shadow.m_shapeKind = OdInt32(value);
    break;
  case 46:
    impl->m_shadow.m_shapeLength = value;
    break;
  case 47:
    impl->m_shadow.m_shapeWidth = value;
    break;
  case 48:
    impl->m_shadow.m_shapeRadius = value;
    break;
  case 74:
    // The count is filed as a signed 16-bit number, so large counts come back negative: -1 becomes
    // 65535. Going through OdInt16 keeps the bits; a direct conversion of a negative double to an
    // unsigned type is undefined.
    impl->m_shadow.m_samples = OdUInt16(OdInt16(value));
    break;
  case 75:
    impl->m_shadow.m_shapeVisible = value != 0.0;
    break;
  case 76:
    impl->m_hasTarget = value != 0.0;
    break;
  case 49:
    impl->m_auxiliaryValue = value;
    break;
  case 50:
  case 51:
    impl->m_auxiliaryAngles[groupCode - 50] = value;
    break;
  case 53:
  case 54:
  case 55:
    // A filed axis replaces the one computed from position and target until one of those is next
    // set.
    impl->m_horizontalAxis[groupCode - 53] = value;
    break;
  case 77:
    impl->m_glyphDisplay = OdInt32(value);
    break;
  default:
    break;
  }
}

// The photometric values in filed order (after the web file).
void photometricValues(const OdDbLightImpl* impl, double (&values)[std::size(kPhotometricItems)]) {
  const OdGiLightShadowSettings& shadow = impl->m_shadow;
  // The position in this list ties a value to its group code, so it must follow kPhotometricItems
  // item by item.
  const double filed[] = {double(impl->m_photometricMethod),
                          impl->m_photometricIntensity,
                          impl->m_illuminanceDistance,
                          double(impl->m_lampColorType),
                          impl->m_lampColorTemperature,
                          double(impl->m_lampColorPreset),
                          impl->m_webRotation[0],
                          impl->m_webRotation[1],
                          impl->m_webRotation[2],
                          double(shadow.m_shapeKind),
                          shadow.m_shapeLength,
                          shadow.m_shapeWidth,
                          shadow.m_shapeRadius,
                          double(OdInt16(shadow.m_samples)),
                          shadow.m_shapeVisible ? 1.0 : 0.0,
                          impl->m_hasTarget ? 1.0 : 0.0,
                          impl->m_auxiliaryValue,
                          impl->m_auxiliaryAngles[0],
                          impl->m_auxiliaryAngles[1],
                          impl->m_horizontalAxis[0],
                          impl->m_horizontalAxis[1],
                          impl->m_horizontalAxis[2],
                          double(impl->m_glyphDisplay)};
  // Catches a missing or extra value at compile time, but not two values that changed places.
  static_assert(std::size(filed) == std::size(kPhotometricItems));
  std::copy(std::begin(filed), std::end(filed), values);
}

} // namespace

void OdDbLight::writeDwgFields(OdDbDwgFiler* filer) const {
  const OdDbLightImpl* impl = lightImpl(requireOpenForRead());
  // The base class data comes first, as readDwgFields reads it first.
  OdDbEntity::writeDwgFields(filer);
  filer->writeInt32(impl->m_classVersion);
  filer->writeString(impl->m_name);
  filer->writeInt32(impl->m_lightType);
  filer->writeBool(impl->m_on);
  impl->m_lightColor.dwgOutColor(filer);
  filer->writeBool(impl->m_plotGlyph);
  filer->writeDouble(impl->m_intensity);
  filer->writePoint3d(impl->m_position);
  filer->writePoint3d(impl->m_target);
  filer->writeInt32(impl->m_attenuation.m_kind);
  filer->writeBool(impl->m_attenuation.m_limitsOn);
  filer->writeDouble(impl->m_attenuation.m_startLimit);
  filer->writeDouble(impl->m_attenuation.m_endLimit);
  filer->writeDouble(impl->m_hotspot);
  filer->writeDouble(impl->m_falloff);
  filer->writeBool(impl->m_shadow.m_shadowsOn);
  filer->writeInt32(impl->m_shadow.m_shadowKind);
  // The accepted map sizes end at 4096, so they fit a signed 16-bit number.
  filer->writeInt16(OdInt16(impl->m_shadow.m_mapSize));
  filer->writeUInt8(impl->m_shadow.m_softness);
  // A file gets the photometric data through the xrecord made by decomposeForSave, so the inline
  // form ends here.
  if (filer->filerType() == OdDb::kFileFiler)
    return;
  // Tells the reader whether a block follows; without it the reader could not know where the
  // light's data ends.
  filer->writeBool(impl->m_hasPhotometricData);
  if (!impl->m_hasPhotometricData)
    return;
  const bool hasWebFile = !impl->m_webFile.isEmpty();
  // The name is preceded by its own flag, so an empty name takes up just the flag.
  filer->writeBool(hasWebFile);
  if (hasWebFile)
    filer->writeString(impl->m_webFile);
  double values[std::size(kPhotometricItems)];
  photometricValues(impl, values);
  for (std::size_t i = 0; i < std::size(kPhotometricItems); ++i) {
    if (kPhotometricItems[i].kind == Kind::kInt16)
      filer->writeInt16(OdInt16(values[i]));
    else
      filer->writeDouble(values[i]);
  }
}

OdResult OdDbLight::readDwgFields(OdDbDwgFiler* filer) {
  // A failure in the base data ends the read before the light's own fields change.
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbLightImpl* impl = lightImpl(m_pImpl);
  impl->m_classVersion = filer->readInt32();
  impl->m_name = filer->readString();
  impl->m_lightType = filer->readInt32();
  impl->m_on = filer->readBool();
  impl->m_lightColor.dwgInColor(filer);
  impl->m_plotGlyph = filer->readBool();
  impl->m_intensity = filer->readDouble();
  impl->m_position = filer->readPoint3d();
  impl->m_target = filer->readPoint3d();
  impl->m_attenuation.m_kind = filer->readInt32();
  impl->m_attenuation.m_limitsOn = filer->readBool();
  impl->m_attenuation.m_startLimit = filer->readDouble();
  impl->m_attenuation.m_endLimit = filer->readDouble();
  impl->m_hotspot = filer->readDouble();
  impl->m_falloff = filer->readDouble();
  impl->m_shadow.m_shadowsOn = filer->readBool();
  impl->m_shadow.m_shadowKind = filer->readInt32();
  // The number is taken from the filer even when it is refused, so the following fields stay
  // aligned; a refused size leaves the present one in place.
  if (const OdInt16 mapSize = filer->readInt16(); isValidMapSize(mapSize))
    impl->m_shadow.m_mapSize = OdUInt16(mapSize);
  impl->m_shadow.m_softness = filer->readUInt8();
  // The filer type is tested first because a file holds no flag here, and reading one would take a
  // value that belongs to something else.
  if (filer->filerType() == OdDb::kFileFiler || !filer->readBool())
    return eOk;
  impl->m_hasPhotometricData = true;
  if (filer->readBool())
    impl->m_webFile = filer->readString();
  else
    impl->m_webFile = OdString();
  // Walks the same table as the writer, so each value is read with the width it was written with.
  for (const PhotometricItem& item : kPhotometricItems) {
    const double value =
        item.kind == Kind::kInt16 ? double(filer->readInt16()) : filer->readDouble();
    setPhotometricValue(impl, item.groupCode, value);
  }
  return eOk;
}

void OdDbLight::writeDxfFields(OdDbDxfFiler* filer) const {
  const OdDbLightImpl* impl = lightImpl(requireOpenForRead());
  OdDbEntity::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writeInt32(90, impl->m_classVersion);
  filer->writeString(1, impl->m_name);
  filer->writeInt16(70, OdInt16(impl->m_lightType));
  filer->writeBool(290, impl->m_on);
  // The offset 1 shifts the colour from group 62 to 63, the code readDxfFields looks for.
  impl->m_lightColor.dxfOutColor(filer, 1);
  filer->writeBool(291, impl->m_plotGlyph);
  filer->writeDouble(40, impl->m_intensity);
  filer->writePoint3d(10, impl->m_position);
  filer->writePoint3d(11, impl->m_target);
  filer->writeInt16(72, OdInt16(impl->m_attenuation.m_kind));
  filer->writeBool(292, impl->m_attenuation.m_limitsOn);
  filer->writeDouble(41, impl->m_attenuation.m_startLimit);
  filer->writeDouble(42, impl->m_attenuation.m_endLimit);
  // Angles go through writeAngle and come back through readAngle; using writeDouble on one side
  // alone would break the pair.
  filer->writeAngle(50, impl->m_hotspot);
  filer->writeAngle(51, impl->m_falloff);
  filer->writeBool(293, impl->m_shadow.m_shadowsOn);
  filer->writeInt16(73, OdInt16(impl->m_shadow.m_shadowKind));
  filer->writeInt32(91, impl->m_shadow.m_mapSize);
  filer->writeUInt8(280, impl->m_shadow.m_softness);
  if (filer->filerType() == OdDb::kFileFiler || !impl->m_hasPhotometricData)
    return;
  // Group 295 opens the photometric block by its presence; the reader drops its value.
  filer->writeBool(295, false);
  // Group 290 also holds the light's on flag, but after 295 it means that there is no web file.
  if (impl->m_webFile.isEmpty())
    filer->writeBool(290, false);
  else
    filer->writeString(300, impl->m_webFile);
  double values[std::size(kPhotometricItems)];
  photometricValues(impl, values);
  for (std::size_t i = 0; i < std::size(kPhotometricItems); ++i) {
    const PhotometricItem& item = kPhotometricItems[i];
    if (item.kind == Kind::kInt16)
      filer->writeInt16(item.groupCode, OdInt16(values[i]));
    else if (item.kind == Kind::kAngle)
      filer->writeAngle(item.groupCode, values[i]);
    else
      filer->writeDouble(item.groupCode, values[i]);
  }
}

namespace {

// The photometric block after 295: the web file, then the items in filed order while their group
// codes follow that order and the subclass data lasts (a short block keeps what it holds).
void readDxfPhotometricBlock(OdDbDxfFiler* filer, OdDbLightImpl* impl) {
  // Group 295 alone is enough to mark the light as photometric, even if the block behind it is
  // empty.
  impl->m_hasPhotometricData = true;
  if (filer->atSubclassDataEnd())
    return;
  // The block has to start with its web file item: 290 for none or 300 with the name.
  const int webCode = filer->nextItem();
  if (webCode == 290) {
    filer->readBool();
    impl->m_webFile = OdString();
  } else if (webCode == 300) {
    filer->readString(impl->m_webFile);
  } else {
    // The item belongs to something else, so it goes back for the loop in readDxfFields to handle.
    filer->pushBackItem();
    return;
  }
  for (const PhotometricItem& item : kPhotometricItems) {
    if (filer->atSubclassDataEnd())
      return;
    // The items are expected strictly in table order. The first other code ends the block and
    // returns to the caller's loop, while the values stored so far stay.
    if (filer->nextItem() != item.groupCode) {
      filer->pushBackItem();
      return;
    }
    const double value = item.kind == Kind::kInt16   ? double(filer->readInt16())
                         : item.kind == Kind::kAngle ? filer->readAngle()
                                                     : filer->readDouble();
    setPhotometricValue(impl, item.groupCode, value);
  }
}

} // namespace

OdResult OdDbLight::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // Without the light's subclass data the read still succeeds and leaves the light's own fields as
  // they were.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbLightImpl* impl = lightImpl(m_pImpl);
  // These values are stored after the loop even when groups 41 and 42 are missing, so a file
  // without them resets the limits to 1 and 10.
  double startLimit = 1.0;
  double endLimit = 10.0;
  bool versionRead = false;
  // The common fields may come in any order, unlike those of the photometric block.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1:
      filer->readString(impl->m_name);
      break;
    case 10:
      filer->readPoint3d(impl->m_position);
      break;
    case 11:
      filer->readPoint3d(impl->m_target);
      break;
    case 40:
      impl->m_intensity = filer->readDouble();
      break;
    case 41:
      startLimit = filer->readDouble();
      break;
    case 42:
      endLimit = filer->readDouble();
      break;
    case 50:
      impl->m_hotspot = filer->readAngle();
      break;
    case 51:
      impl->m_falloff = filer->readAngle();
      break;
    case 63:
      // The colour reader needs its group code as well, so the item is put back before the call.
      filer->pushBackItem();
      impl->m_lightColor.dxfInColor(filer, 1);
      break;
    case 70:
      impl->m_lightType = filer->readInt16();
      break;
    case 72:
      impl->m_attenuation.m_kind = filer->readInt16();
      break;
    case 73:
      impl->m_shadow.m_shadowKind = filer->readInt16();
      break;
    case 90:
      // Files of older writers carry the light colour as a second 90 holding the packed word.
      if (!versionRead) {
        impl->m_classVersion = filer->readInt32();
        versionRead = true;
      } else {
        impl->m_lightColor.setColor(OdUInt32(filer->readInt32()));
      }
      break;
    case 91:
      // The size is checked as a 32-bit number before it is narrowed, so 65600 is refused instead
      // of turning into 64.
      if (const OdInt32 mapSize = filer->readInt32(); isValidMapSize(mapSize))
        impl->m_shadow.m_mapSize = OdUInt16(mapSize);
      break;
    case 280:
      impl->m_shadow.m_softness = filer->readUInt8();
      break;
    case 290:
      impl->m_on = filer->readBool();
      break;
    case 291:
      impl->m_plotGlyph = filer->readBool();
      break;
    case 292:
      impl->m_attenuation.m_limitsOn = filer->readBool();
      break;
    case 293:
      impl->m_shadow.m_shadowsOn = filer->readBool();
      break;
    case 295:
      filer->readBool();
      // The block consumes its own items here, because its codes overlap with the cases above: a
      // 40 inside it is the photometric intensity, not the plain one.
      readDxfPhotometricBlock(filer, impl);
      break;
    default:
      break;
    }
  }
  impl->m_attenuation.m_startLimit = startLimit;
  impl->m_attenuation.m_endLimit = endLimit;
  return eOk;
}

OdResBufPtr OdDbLightImpl::photometricChain() const {
  OdResBufChain chain;
  // The web file item leads the chain as it does in the DXF block: 290 with false for none,
  // otherwise 300 with the name.
  if (m_webFile.isEmpty()) {
    OdResBufPtr noWebFile = OdResBuf::newRb(290);
    noWebFile->setBool(false);
    chain.add(noWebFile);
  } else {
    chain.addString(300, m_webFile);
  }
  double values[std::size(kPhotometricItems)];
  photometricValues(this, values);
  for (std::size_t i = 0; i < std::size(kPhotometricItems); ++i) {
    const PhotometricItem& item = kPhotometricItems[i];
    // A glyph display of 0 is left out, so loading such a chain does not touch m_glyphDisplay.
    if (item.groupCode == 77 && m_glyphDisplay == 0)
      continue;
    // Angles go in as plain doubles, and setPhotometricFromChain reads them back as doubles, so
    // they keep their stored unit.
    if (item.kind == Kind::kInt16)
      chain.addInt16(item.groupCode, OdInt16(values[i]));
    else
      chain.addDouble(item.groupCode, values[i]);
  }
  return chain.first();
}

void OdDbLightImpl::setPhotometricFromChain(const OdResBuf* item) {
  // Set before the walk, so even an empty chain makes the light photometric.
  m_hasPhotometricData = true;
  for (; item; item = item->next().get()) {
    const int code = item->groupCode();
    if (code == 290) {
      m_webFile = OdString();
      continue;
    }
    if (code == 300) {
      m_webFile = item->getString();
      continue;
    }
    // Items are looked up by code, so their order is free here; unknown codes are skipped, and of
    // two items with the same code the later one wins.
    for (const PhotometricItem& known : kPhotometricItems) {
      if (known.groupCode == code) {
        setPhotometricValue(
            this, code, known.kind == Kind::kInt16 ? double(item->getInt16()) : item->getDouble());
        break;
      }
    }
  }
}

void OdDbLightImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                     OdDb::DwgVersion version) {
  const int release = int(version);
  // The old xrecord goes first whether or not new data follows, so a light that has lost its
  // photometric data leaves no stale copy in the drawing.
  if (release >= 17) {
    if (OdDbDictionaryPtr dictionary =
            OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
        !dictionary.isNull()) {
      if (OdDbObjectPtr old =
              dictionary->openEntryByName(OdString(kPhotometricXrecord), OdDb::kForWrite);
          !old.isNull()) {
        old->erase();
        dictionary->removeEntryByName(OdString(kPhotometricXrecord));
      }
      // The dictionary pointer is let go first, because the next call may erase that very
      // dictionary.
      dictionary.release();
      object->eraseEmptyExtensionDictionary();
    }
    // Runs after the cleanup, so the extension dictionary is made again if it was just erased for
    // being empty.
    if (m_hasPhotometricData)
      object->openOrCreateExtensionXrecord(OdString(kPhotometricXrecord))
          ->setFromResBufChain(photometricChain().get());
  }
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // R12 and older have no form for lights: the writers leave them out and report them among the
  // entities not saved (erased here, they would be lost without a word).
  if (release <= 16)
    return;
  // Releases 17 to 21 split by format: DXF notes and erases the light, DWG takes the other branch.
  // That branch also covers 22 to 25 in both formats; later releases need nothing more.
  if (release <= 21 && format == OdDb::kDxf) {
    // DXF files before 2000 have no form for lights.
    oddbNoteNotSaved(object, OdDbNotSavedReport::kNoForm);
    // The light is noted as not saved before it is erased, while it is still there to be reported.
    object->erase(true);
  } else if (release <= 25)
    oddbAppendSavedByObjectVersion(object);
}

void OdDbLightImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                   OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  // The counterpart of the last branch in decomposeForSave, with the same upper limit of 25.
  if (int(version) <= 25)
    oddbRemoveSavedByObjectVersion(object);
  OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(object->extensionDictionary().openObjectOrNull(OdDb::kForWrite));
  if (dictionary.isNull())
    return;
  if (OdDbXrecordPtr xrecord = OdDbXrecord::cast(
          dictionary->openEntryByName(OdString(kPhotometricXrecord), OdDb::kForWrite));
      !xrecord.isNull()) {
    // The returned pointer lives until the end of this statement, so the chain stays valid while
    // its values are copied into the light.
    setPhotometricFromChain(xrecord->getResBufChain(database()).get());
    // The values are in memory now, and the next save builds a new xrecord from them, so the entry
    // and its object both go.
    xrecord->erase();
    dictionary->removeEntryByName(OdString(kPhotometricXrecord));
  }
  // As on saving, the pointer is let go before the dictionary may be erased; a dictionary that
  // still holds other entries is not empty and stays.
  dictionary.release();
  object->eraseEmptyExtensionDictionary();
}
