/*
 * Implements the material object: accessors over the implementation data, its naming, the
 * hand-over to the vectoriser and the erase check. Getters pass the read gate and setters the
 * write gate before they touch a field. Each channel map exists twice: setters change the live and
 * filed copies together, while getters and the traits take the live one, so after a load
 * takeFiledMaps must copy filed to live before the maps are seen. The name has two homes as well,
 * the object's own field and its key in the owning dictionary, and the key wins.
 */
#include "database/entities/objects/OdDbMaterial.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/entities/objects/OdDbMaterialImpl.h"

namespace {

// The cast is unchecked: it relies on the material having been created with an OdDbMaterialImpl,
// the pairing set by the pseudo constructor definition below.
OdDbMaterialImpl* materialImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMaterialImpl*>(impl);
}

const OdDbMaterialImpl* materialImpl(const OdDbObjectImpl* impl) {
  return static_cast<const OdDbMaterialImpl*>(impl);
}

using Channel = OdDbMaterialImpl::Channel;

// Rule 1 of the maps: a setter stores the live map and files it at once.
void setMap(OdDbMaterialImpl* impl, Channel channel, const OdGiMaterialMapValue& map) {
  // The live copy comes first and the filed copy is taken from it, so both hold the same map once
  // a setter returns.
  impl->m_liveMaps[channel] = map;
  // Both copies have to change together because the DWG writer picks one by filer: files get the
  // filed maps, copies and undo the live ones. With this line gone, a saved drawing could keep the
  // old map while a clone showed the new one.
  impl->m_filedMaps[channel] = impl->m_liveMaps[channel];
}

// Indexed by channel number, so this order and that of the group codes below must follow the
// Channel enumeration. Index 3, for instance, gives OPACITY here and 175 there.
constexpr const OdChar* kChannelNames[OdDbMaterialImpl::kChannelCount] = {
    u"DIFFUSE", u"SPECULAR", u"REFLECTION", u"OPACITY", u"BUMP", u"REFRACTION"};
constexpr int kSourceGroups[OdDbMaterialImpl::kChannelCount] = {72, 77, 171, 175, 179, 273};

} // namespace

// --- the implementation ---

OdDbMaterialImpl::OdDbMaterialImpl() {
  // Refraction starts with no map source, while the other channels keep the default source of
  // OdGiMaterialMapValue. Both copies are set so that filed and live agree from construction on.
  m_filedMaps[kRefraction].m_source = OdGiMaterialMapValue::kSourceNone;
  m_liveMaps[kRefraction].m_source = OdGiMaterialMapValue::kSourceNone;
}

// Takes any integer: a channel below 0 or from kChannelCount up gives null, so callers must test
// the result before they use it as text.
const OdChar* OdDbMaterialImpl::channelName(int channel) {
  return channel >= 0 && channel < kChannelCount ? kChannelNames[channel] : nullptr;
}

// Out-of-range channels give 0 here, which is none of the listed codes and so can serve as the "no
// such channel" answer.
int OdDbMaterialImpl::channelSourceGroupCode(int channel) {
  return channel >= 0 && channel < kChannelCount ? kSourceGroups[channel] : 0;
}

// Copies in the opposite direction to setMap, for use after reading, since the DWG reader fills
// the filed maps only. It overwrites every live map, so live changes that were not filed are lost.
void OdDbMaterialImpl::takeFiledMaps() {
  for (int channel = 0; channel < kChannelCount; ++channel)
    m_liveMaps[channel] = m_filedMaps[channel];
}

// --- the class ---

OD_RX_DEFINE_CLASS(OdDbMaterial, OdDbObject, &OdDbMaterial::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 14, .proxyFlags = 0x481, .dxfName = u"MATERIAL",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80,
                   .className = u"AcDbMaterial")

void OdDbMaterial::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMaterial, OdDbMaterialImpl)

OdString OdDbMaterial::name() const {
  // The read gate comes first even though the stored name is needed only when no dictionary owns
  // the material.
  const OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  // In a dictionary the material is named by its key there.
  const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForRead);
  // The key is found by object id, so a rename made through the dictionary shows here at once,
  // even if m_name still holds the older text.
  if (const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(owner.get()))
    return dictionary->nameOfEntry(objectId());
  // Reached when there is no owner to open or the owner is not a dictionary.
  return impl->m_name;
}

// Stores the name in the object and, when a dictionary owns the material, renames its entry too.
// Without a dictionary the stored name is all there is, and the result is eOk.
OdResult OdDbMaterial::setName(const OdString& name) {
  requireOpenForWrite();
  materialImpl(m_pImpl)->m_name = name;
  // Opened for write because renaming the entry changes the dictionary, not only this material.
  const OdDbObjectPtr owner = ownerId().openObjectOrNull(OdDb::kForWrite);
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(owner.get());
  if (dictionary.isNull())
    return eOk;
  // The old key is asked from the dictionary by object id rather than taken from m_name, because
  // the two may differ and m_name has just been overwritten.
  const OdString key = dictionary->nameOfEntry(objectId());
  // A refused rename is reported as eInvalidKey, and name() then still answers with the key the
  // dictionary holds.
  return dictionary->renameEntry(key, name) ? eOk : eInvalidKey;
}

OdString OdDbMaterial::description() const {
  return materialImpl(requireOpenForRead())->m_description;
}

void OdDbMaterial::setDescription(const OdString& description) {
  requireOpenForWrite();
  materialImpl(m_pImpl)->m_description = description;
}

void OdDbMaterial::setAmbient(const OdGiMaterialColorValue& color) {
  requireOpenForWrite();
  materialImpl(m_pImpl)->m_ambient = color;
}

void OdDbMaterial::ambient(OdGiMaterialColorValue& color) const {
  color = materialImpl(requireOpenForRead())->m_ambient;
}

void OdDbMaterial::setDiffuse(const OdGiMaterialColorValue& color,
                              const OdGiMaterialMapValue& map) {
  requireOpenForWrite();
  OdDbMaterialImpl* impl = materialImpl(m_pImpl);
  // Colours and factors have a single copy; only the maps need setMap to keep two in step.
  impl->m_diffuseColor = color;
  setMap(impl, OdDbMaterialImpl::kDiffuse, map);
}

void OdDbMaterial::diffuse(OdGiMaterialColorValue& color, OdGiMaterialMapValue& map) const {
  const OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  color = impl->m_diffuseColor;
  // The live map is returned; the filed one matters only to filing.
  map = impl->m_liveMaps[OdDbMaterialImpl::kDiffuse];
}

void OdDbMaterial::setSpecular(const OdGiMaterialColorValue& color, const OdGiMaterialMapValue& map,
                               double glossFactor) {
  requireOpenForWrite();
  OdDbMaterialImpl* impl = materialImpl(m_pImpl);
  impl->m_specularColor = color;
  setMap(impl, OdDbMaterialImpl::kSpecular, map);
  // This is the same field that setGlossFactor writes, so the last of the two calls decides the
  // value.
  impl->m_glossFactor = glossFactor;
}

void OdDbMaterial::specular(OdGiMaterialColorValue& color, OdGiMaterialMapValue& map,
                            double& glossFactor) const {
  const OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  color = impl->m_specularColor;
  map = impl->m_liveMaps[OdDbMaterialImpl::kSpecular];
  glossFactor = impl->m_glossFactor;
}

void OdDbMaterial::setReflection(const OdGiMaterialMapValue& map) {
  requireOpenForWrite();
  setMap(materialImpl(m_pImpl), OdDbMaterialImpl::kReflection, map);
}

void OdDbMaterial::reflection(OdGiMaterialMapValue& map) const {
  map = materialImpl(requireOpenForRead())->m_liveMaps[OdDbMaterialImpl::kReflection];
}

void OdDbMaterial::setOpacity(double opacityFactor, const OdGiMaterialMapValue& map) {
  requireOpenForWrite();
  OdDbMaterialImpl* impl = materialImpl(m_pImpl);
  // The factor is stored as given, without clamping it to a range.
  impl->m_opacityFactor = opacityFactor;
  setMap(impl, OdDbMaterialImpl::kOpacity, map);
}

void OdDbMaterial::opacity(double& opacityFactor, OdGiMaterialMapValue& map) const {
  const OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  opacityFactor = impl->m_opacityFactor;
  map = impl->m_liveMaps[OdDbMaterialImpl::kOpacity];
}

void OdDbMaterial::setBump(const OdGiMaterialMapValue& map) {
  requireOpenForWrite();
  setMap(materialImpl(m_pImpl), OdDbMaterialImpl::kBump, map);
}

void OdDbMaterial::bump(OdGiMaterialMapValue& map) const {
  map = materialImpl(requireOpenForRead())->m_liveMaps[OdDbMaterialImpl::kBump];
}

void OdDbMaterial::setRefraction(double refractionIndex, const OdGiMaterialMapValue& map) {
  requireOpenForWrite();
  OdDbMaterialImpl* impl = materialImpl(m_pImpl);
  impl->m_refractionIndex = refractionIndex;
  setMap(impl, OdDbMaterialImpl::kRefraction, map);
}

void OdDbMaterial::refraction(double& refractionIndex, OdGiMaterialMapValue& map) const {
  const OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  refractionIndex = impl->m_refractionIndex;
  map = impl->m_liveMaps[OdDbMaterialImpl::kRefraction];
}

// Plain values: the getter and setter of one field; the advanced ones mark advanced data.
#define OD_MATERIAL_VALUE(Type, getter, setter, field)                                             \
  Type OdDbMaterial::getter() const {                                                              \
    return materialImpl(requireOpenForRead())->field;                                              \
  }                                                                                                \
  void OdDbMaterial::setter(Type value) {                                                          \
    requireOpenForWrite();                                                                         \
    materialImpl(m_pImpl)->field = value;                                                          \
  }
// The mark is set even when the new value equals the old one, and no setter clears it again. The
// DWG record of copies and undo carries it along with the values.
#define OD_MATERIAL_ADVANCED_VALUE(Type, getter, setter, field)                                    \
  Type OdDbMaterial::getter() const {                                                              \
    return materialImpl(requireOpenForRead())->field;                                              \
  }                                                                                                \
  void OdDbMaterial::setter(Type value) {                                                          \
    requireOpenForWrite();                                                                         \
    OdDbMaterialImpl* impl = materialImpl(m_pImpl);                                                \
    impl->field = value;                                                                           \
    impl->m_hasAdvancedData = true;                                                                \
  }

// The field's own name picks the storage; no value is converted or checked. The gloss factor takes
// the plain form although it stands among the advanced values, so setting it does not mark the
// material as holding advanced data.
OD_MATERIAL_VALUE(double, extendedRealA, setExtendedRealA, m_extendedRealA)
OD_MATERIAL_VALUE(double, extendedRealB, setExtendedRealB, m_extendedRealB)
OD_MATERIAL_VALUE(double, extendedRealC, setExtendedRealC, m_extendedRealC)
OD_MATERIAL_VALUE(OdInt32, extendedIntC, setExtendedIntC, m_extendedIntC)
OD_MATERIAL_VALUE(OdInt32, extendedIntB, setExtendedIntB, m_extendedIntB)
OD_MATERIAL_VALUE(OdInt32, extendedIntA, setExtendedIntA, m_extendedIntA)
OD_MATERIAL_ADVANCED_VALUE(double, advancedRealA, setAdvancedRealA, m_advancedRealA)
OD_MATERIAL_ADVANCED_VALUE(double, advancedRealB, setAdvancedRealB, m_advancedRealB)
OD_MATERIAL_ADVANCED_VALUE(double, advancedRealC, setAdvancedRealC, m_advancedRealC)
OD_MATERIAL_ADVANCED_VALUE(double, advancedRealD, setAdvancedRealD, m_advancedRealD)
OD_MATERIAL_ADVANCED_VALUE(bool, advancedFlagA, setAdvancedFlagA, m_advancedFlagA)
OD_MATERIAL_ADVANCED_VALUE(OdInt32, advancedIntA, setAdvancedIntA, m_advancedIntA)
OD_MATERIAL_ADVANCED_VALUE(double, advancedRealE, setAdvancedRealE, m_advancedRealE)
OD_MATERIAL_VALUE(double, glossFactor, setGlossFactor, m_glossFactor)
OD_MATERIAL_ADVANCED_VALUE(bool, advancedFlagB, setAdvancedFlagB, m_advancedFlagB)
OD_MATERIAL_ADVANCED_VALUE(OdInt32, advancedIntB, setAdvancedIntB, m_advancedIntB)
OD_MATERIAL_ADVANCED_VALUE(OdInt32, advancedIntC, setAdvancedIntC, m_advancedIntC)

#undef OD_MATERIAL_ADVANCED_VALUE
#undef OD_MATERIAL_VALUE

void OdDbMaterial::extraMap(OdGiMaterialMapValue& map, OdInt32& kind, double& factor) const {
  const OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  map = impl->m_extraMap;
  kind = impl->m_extraMapKind;
  factor = impl->m_extraMapFactor;
}

void OdDbMaterial::setExtraMap(const OdGiMaterialMapValue&, OdInt32, double) {
  requireOpenForWrite();
}

bool OdDbMaterial::hasAdvancedData() const {
  return materialImpl(requireOpenForRead())->m_hasAdvancedData;
}

// Works in two stages: flags that tell whether this is one of the database's two special
// materials, then, if the traits accept a material, all its values.
OdUInt32 OdDbMaterial::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdDbMaterialImpl* impl = materialImpl(requireOpenForRead());
  OdUInt32 flags = OdDbMaterialBase::subSetAttributes(traits);
  // A material outside a database keeps the base class flags as they are, as there are no special
  // ids to compare with.
  if (OdDbDatabase* owning = database()) {
    const OdDbObjectId id = objectId();
    // Each bit is set or cleared outright, so whatever the base class left in it does not count.
    // For the ByLayer material, base flags 0x8001 become 0x1 here and 0x10001 after the next line.
    flags = id == owning->getMaterialByBlockId() ? (flags | 0x8000u) : (flags & ~0x8000u);
    flags = id == owning->getMaterialByLayerId() ? (flags | 0x10000u) : (flags & ~0x10000u);
  }
  const OdGiMaterialTraitsPtr material = OdGiMaterialTraits::cast(traits);
  // Traits of another kind get the flags alone.
  if (material.isNull())
    return flags;
  using C = OdDbMaterialImpl;
  // The live maps are passed on, so the picture shows the same maps as the accessors return.
  material->setAmbient(impl->m_ambient);
  material->setDiffuse(impl->m_diffuseColor, impl->m_liveMaps[C::kDiffuse]);
  material->setSpecular(impl->m_specularColor, impl->m_liveMaps[C::kSpecular], impl->m_glossFactor);
  material->setReflection(impl->m_liveMaps[C::kReflection]);
  material->setOpacity(impl->m_opacityFactor, impl->m_liveMaps[C::kOpacity]);
  material->setBump(impl->m_liveMaps[C::kBump]);
  material->setRefraction(impl->m_refractionIndex, impl->m_liveMaps[C::kRefraction]);
  // The calls from here on show what the neutrally named fields mean to the renderer:
  // extendedRealA is the translucence, extendedIntB the channel flags, and so on. Swapping two
  // arguments of the same type would compile and only show up in the rendering.
  material->setTranslucence(impl->m_extendedRealA);
  material->setSelfIllumination(impl->m_extendedRealB);
  material->setReflectivity(impl->m_extendedRealC);
  material->setIlluminationModel(OdUInt32(impl->m_extendedIntA));
  material->setChannelFlags(OdUInt32(impl->m_extendedIntB));
  material->setMode(OdUInt32(impl->m_extendedIntC));
  material->setColorBleedScale(impl->m_advancedRealA);
  material->setIndirectBumpScale(impl->m_advancedRealB);
  material->setReflectanceScale(impl->m_advancedRealC);
  material->setTransmittanceScale(impl->m_advancedRealD);
  material->setTwoSided(impl->m_advancedFlagA);
  material->setLuminanceMode(OdUInt32(impl->m_advancedIntA));
  material->setLuminance(impl->m_advancedRealE);
  material->setNormalMap(impl->m_extraMap, OdUInt32(impl->m_extraMapKind), impl->m_extraMapFactor);
  material->setGlobalIllumination(OdUInt32(impl->m_advancedIntB));
  material->setFinalGather(OdUInt32(impl->m_advancedIntC));
  return flags;
}

OdResult OdDbMaterial::handleErase(bool erasing) {
  if (erasing) {
    // Only erasing is checked: bringing an erased material back goes straight to the base class. A
    // material without a database cannot be the current one, so it passes too.
    if (OdDbDatabase* owning = database(); owning && objectId() == owning->getCMATERIAL())
      return eObjectCantBeErased;
  }
  return OdDbMaterialBase::handleErase(erasing);
}
