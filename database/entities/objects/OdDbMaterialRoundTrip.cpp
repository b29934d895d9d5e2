// What a material's file record cannot hold goes, around every save and load, into xrecords of
// its extension dictionary: procedural textures other than the diffuse wood or marble one
// ("<CHANNEL>" containers), a V tiling that differs from the U tiling ("<CHANNEL>TILE"), the
// advanced values ("ADVMATERIAL") and, for 2000 and 2004 with SAVEROUNDTRIP, the 2007 values and
// the sources ("ACAD_XREC_ROUNDTRIP", block "MATERIAL").

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/values/OdResBufChain.h"
#include "database/core/xrecords/OdDbXrecDxfFiler.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/objects/OdDbMaterialImpl.h"
#include "graphics/vectorise/render/OdGiMaterialTexture.h"
#include "graphics/vectorise/variant/OdGiVariant.h"
#include "runtime/objects/OdError.h"

namespace {

using C = OdDbMaterialImpl;

// These strings are stored in drawings and looked up again at load, so changing one leaves the
// entries of files already saved unfound. A channel's container entry carries the bare channel
// name and its tiling entry the same name with the suffix, which keeps the two apart in one
// dictionary.
const OdChar kRoundTrip[] = u"ACAD_XREC_ROUNDTRIP";
const OdChar kRoundTripBlock[] = u"MATERIAL";
const OdChar kAdvanced[] = u"ADVMATERIAL";
const OdChar kContainer[] = u"Container";
const OdChar kTilingSuffix[] = u"TILE";
// Releases: R12 and older keep nothing; 2000 and 2004 have no 2007 values.
constexpr int kLastWithoutXrecords = 16;
// Compared with int(version): a release above 16 gets xrecords, and one from 17 to 25 may get the
// round-trip block as well.
constexpr int kLastWithoutExtended = 25;
constexpr int kContainerGroup = 300;

// A null database or one without host services counts as the setting being off, so no block is
// written then.
bool saveRoundTrip(const OdDbDatabase* database) {
  const OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  return host && host->getSAVEROUNDTRIP();
}

// Asks channelSourceGroupCode for each channel in turn, so the test follows that function and no
// second list of codes has to be kept here.
bool isSourceGroup(int code) {
  for (int channel = 0; channel < C::kChannelCount; ++channel)
    if (C::channelSourceGroupCode(channel) == code)
      return true;
  return false;
}

OdString tilingName(int channel) {
  return OdString(C::channelName(channel)) + OdString(kTilingSuffix);
}

// Null stands both for an object without the dictionary and for a dictionary id that does not
// open, so callers need a single test.
OdDbDictionaryPtr extensionDictionary(const OdDbObject* object, OdDb::OpenMode mode) {
  const OdDbObjectId id = object->extensionDictionary();
  if (id.isNull())
    return OdDbDictionaryPtr();
  const OdDbObjectPtr dictionary = id.openObjectOrNull(mode);
  if (dictionary.isNull())
    return OdDbDictionaryPtr();
  return OdDbDictionary::castChecked(dictionary.get());
}

// The entry when it is an xrecord; anything else counts as absent.
OdDbXrecordPtr entryXrecord(const OdDbObject* object, const OdString& name, OdDb::OpenMode mode) {
  // The mode applies to the entry alone; the dictionary is only searched, and read access is
  // enough for that.
  const OdDbDictionaryPtr dictionary = extensionDictionary(object, OdDb::kForRead);
  if (dictionary.isNull())
    return OdDbXrecordPtr();
  return OdDbXrecord::cast(dictionary->openEntryByName(name, mode));
}

// Removes the entry (the object under it erased) and then an extension dictionary the removal
// left empty (one that was empty already stays: it is the drawing's).
void removeEntry(OdDbObject* object, const OdString& name) {
  {
    // The block releases the dictionary and the entry before the dictionary itself may be erased
    // below.
    const OdDbDictionaryPtr dictionary = extensionDictionary(object, OdDb::kForWrite);
    if (dictionary.isNull() || !dictionary->hasEntryNamed(name))
      return;
    // The object is erased while its name still leads to it. If nothing opens under the name, the
    // erase is skipped but the name goes all the same.
    if (const OdDbObjectPtr entry = dictionary->openEntryByName(name, OdDb::kForWrite))
      entry->erase(true);
    dictionary->removeEntryByName(name);
  }
  object->eraseEmptyExtensionDictionary();
}

// Before a save writes its xrecord under the name, or none: the entry goes, unless it is no
// xrecord (the proxy of one that the load could not read) and nothing takes its place.
void clearEntryForSave(OdDbObject* object, const OdString& name, bool writes) {
  // With nothing to write, a missing dictionary gives a null entry and falls through; removeEntry
  // then finds nothing to do.
  if (!writes) {
    const OdDbDictionaryPtr dictionary = extensionDictionary(object, OdDb::kForRead);
    const OdDbObjectPtr entry =
        dictionary.isNull() ? OdDbObjectPtr() : dictionary->openEntryByName(name);
    if (!entry.isNull() && OdDbXrecord::cast(entry).isNull())
      return;
  }
  // An entry the load left (one it could not read) is not in the file: the save names it.
  {
    const OdDbDictionaryPtr dictionary = extensionDictionary(object, OdDb::kForRead);
    if (const OdDbObjectPtr entry =
            dictionary.isNull() ? OdDbObjectPtr() : dictionary->openEntryByName(name))
      oddbNoteNotSaved(entry.get(), OdString(u"the material's values are saved in its place"));
  }
  // Erasing comes after the report, which needs the entry still there.
  removeEntry(object, name);
}

// The loads call this when they leave without removing an entry; where they do remove one,
// removeEntry cleans up itself.
void eraseDictionaryIfEmpty(OdDbObject* object) {
  if (!object->extensionDictionary().isNull())
    object->eraseEmptyExtensionDictionary();
}

// The word of a colour read from an xrecord; a word no colour takes leaves the colour as it was.
void setColorWord(OdGiMaterialColorValue& color, OdUInt32 word) {
  // The error ends here so that one bad colour word does not stop the reading of the groups after
  // it.
  try {
    color.m_color.setColor(word);
  } catch (const OdError&) {
  }
}

// The wood or marble texture of container and result-buffer groups, in any order: 277 gives the
// kind, 278/279 (wood) and 280/281 (marble) the methods, 140/141 and 145/146 the factors, 95 to
// 98 the colours, 142 to 144 and 147/148 the reals.
class ProceduralGroups {
public:
  // Whether the code belongs to the texture's groups.
  static bool isMember(int code) {
    return code == 277 || (code >= 278 && code <= 281) || (code >= 95 && code <= 98) ||
           (code >= 140 && code <= 148);
  }

  // Wood and marble codes share the same slots, so values may arrive before the kind does: 278 and
  // 280 both set the first colour's method, 96 and 98 both the second colour. The kind is looked
  // at only in texture().
  void setInteger(int code, OdInt32 value) {
    switch (code) {
    case 277:
      m_kind = value;
      break;
    case 278:
    case 280:
      m_colors[0].m_method = OdUInt32(value);
      break;
    case 279:
    case 281:
      m_colors[1].m_method = OdUInt32(value);
      break;
    case 95:
    case 97:
      setColorWord(m_colors[0], OdUInt32(value));
      break;
    case 96:
    case 98:
      setColorWord(m_colors[1], OdUInt32(value));
      break;
    default:
      break;
    }
  }

  // The distance from the first code of a run is the index: 144 fills m_reals[2], wood's third
  // parameter, and 148 fills m_reals[1], marble's second.
  void setReal(int code, double value) {
    switch (code) {
    case 140:
    case 145:
      m_colors[0].m_factor = value;
      break;
    case 141:
    case 146:
      m_colors[1].m_factor = value;
      break;
    case 142:
    case 143:
    case 144:
      m_reals[code - 142] = value;
      break;
    case 147:
    case 148:
      m_reals[code - 147] = value;
      break;
    default:
      break;
    }
  }

  // The texture of the kind read; null for another kind or none.
  OdRxObjectPtr texture() const {
    // Groups that never arrived leave their slots at the initial values, 0.0 for a real, and the
    // texture is built all the same.
    if (m_kind == OdGiProceduralTexture::kWood) {
      const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::createObject();
      wood->setColor1(m_colors[0]);
      wood->setColor2(m_colors[1]);
      wood->setParameter1(m_reals[0]);
      wood->setParameter2(m_reals[1]);
      wood->setParameter3(m_reals[2]);
      return wood;
    }
    if (m_kind == OdGiProceduralTexture::kMarble) {
      const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::createObject();
      marble->setColor1(m_colors[0]);
      marble->setColor2(m_colors[1]);
      marble->setParameter1(m_reals[0]);
      marble->setParameter2(m_reals[1]);
      return marble;
    }
    // proceduralFromResBuf passes this null on to its caller, while dxfInContainerProcedural falls
    // back to a generic texture.
    return OdRxObjectPtr();
  }

  bool hasKind() const { return m_kind >= 0; }

  // A group whose value is an integer (the method, kind and colour groups); the rest are reals.
  static bool isInteger(int code) { return code < 140 || code >= 277; }

private:
  // Stays negative until a 277 group is read.
  OdInt32 m_kind = -1;
  OdGiMaterialColorValue m_colors[2];
  double m_reals[3] = {0.0, 0.0, 0.0};
};

// The groups of a wood or marble texture (the procedural result-buffer and container forms).
template <class Writer>
void writeProceduralGroups(const OdRxObject* texture, const Writer& write) {
  // For the second colour wood writes 279, 141 and 96, and marble 281, 146 and 98.
  // ProceduralGroups sorts the same codes back into its slots, so a code changed here must change
  // there too. The writer decides only where the groups go, which keeps the chain and filer forms
  // alike.
  if (const OdSmartPtr<OdGiWoodTexture> wood = OdGiWoodTexture::cast(texture)) {
    write.integer16(277, OdGiProceduralTexture::kWood);
    const OdGiMaterialColorValue colors[2] = {wood->color1(), wood->color2()};
    for (int i = 0; i < 2; ++i) {
      write.integer16(278 + i, OdInt16(colors[i].m_method));
      write.real(140 + i, colors[i].m_factor);
      write.integer32(95 + i, OdInt32(colors[i].m_color.color()));
    }
    write.real(142, wood->parameter1());
    write.real(143, wood->parameter2());
    write.real(144, wood->parameter3());
  } else if (const OdSmartPtr<OdGiMarbleTexture> marble = OdGiMarbleTexture::cast(texture)) {
    write.integer16(277, OdGiProceduralTexture::kMarble);
    const OdGiMaterialColorValue colors[2] = {marble->color1(), marble->color2()};
    for (int i = 0; i < 2; ++i) {
      write.integer8(280 + i, OdInt8(colors[i].m_method));
      write.real(145 + i, colors[i].m_factor);
      write.integer32(97 + i, OdInt32(colors[i].m_color.color()));
    }
    write.real(147, marble->parameter1());
    write.real(148, marble->parameter2());
  } else if (const OdSmartPtr<OdGiProceduralTexture> other = OdGiProceduralTexture::cast(texture)) {
    // Another kind leaves nothing but its number; its content has to be filed some other way, as
    // saveContainerXrecord does for a generic texture.
    write.integer16(277, OdInt16(other->type()));
  }
}

// Holds a reference, so the chain must outlive the writer; it is made for the length of one call.
struct ChainWriter {
  OdResBufChain& chain;
  void integer8(int code, OdInt8 value) const { chain.add(OdResBuf::newRbInt8(code, value)); }
  void integer16(int code, OdInt16 value) const { chain.addInt16(code, value); }
  void integer32(int code, OdInt32 value) const { chain.addInt32(code, value); }
  void real(int code, double value) const { chain.addDouble(code, value); }
};

// Offers the same four calls as ChainWriter; the filer stays the caller's.
struct FilerWriter {
  OdDbDxfFiler* filer;
  void integer8(int code, OdInt8 value) const { filer->writeInt8(code, value); }
  void integer16(int code, OdInt16 value) const { filer->writeInt16(code, value); }
  void integer32(int code, OdInt32 value) const { filer->writeInt32(code, value); }
  void real(int code, double value) const { filer->writeDouble(code, value); }
};

// The round-trip block of the 2007 values and the filed sources.
OdResBufChain roundTripChain(const OdDbMaterialImpl& impl) {
  // The order is part of the format: applyRoundTrip expects exactly this sequence, and the two 149
  // groups can be told apart only by their position.
  OdResBufChain chain;
  chain.addString(102, OdString(kRoundTripBlock));
  chain.addDouble(148, impl.m_extendedRealA);
  chain.addDouble(149, impl.m_extendedRealB);
  chain.addDouble(149, impl.m_extendedRealC);
  chain.addInt32(93, impl.m_extendedIntA);
  chain.addInt32(94, impl.m_extendedIntB);
  chain.add(OdResBuf::newRbInt8(282, OdInt8(impl.m_extendedIntC)));
  for (int channel = 0; channel < C::kChannelCount; ++channel) {
    // Taken from the filed maps, not the live ones: a texture already moved to its container shows
    // here as a file source, and the container restores it at load. Only the diffuse map can add
    // texture groups behind its source.
    const OdGiMaterialMapValue& map = impl.m_filedMaps[channel];
    chain.addInt16(C::channelSourceGroupCode(channel), OdInt16(map.m_source));
    if (channel == C::kDiffuse && map.m_source == OdGiMaterialMapValue::kSourceProcedural)
      C::proceduralToResBuf(map.m_texture.get(), chain);
  }
  return chain;
}

// Applies the round-trip block as far as it is whole; true when it was read through its last
// source.
bool applyRoundTrip(OdDbMaterialImpl& impl, OdResBufPtr item) {
  // Passes over whatever precedes the block, including blocks of another name under 102.
  while (!item.isNull() &&
         (item->groupCode() != 102 || item->getString() != OdString(kRoundTripBlock)))
    item = item->next();
  if (item.isNull())
    return false;
  // The next buffer when it has the code.
  const auto next = [&item](int code) {
    // Moves on only when the code matches, so after a failed test the item is still the last
    // buffer accepted and never null.
    const OdResBufPtr candidate = item->next();
    if (candidate.isNull() || candidate->groupCode() != code)
      return false;
    item = candidate;
    return true;
  };
  if (!next(148))
    return false;
  // Each value is stored as soon as it is read. A chain that breaks off later keeps what was set
  // so far and returns false, on which composeForLoad leaves the xrecord in the dictionary.
  impl.m_extendedRealA = item->getDouble();
  if (!next(149))
    return false;
  impl.m_extendedRealB = item->getDouble();
  if (!next(149))
    return false;
  impl.m_extendedRealC = item->getDouble();
  if (!next(93))
    return false;
  impl.m_extendedIntA = item->getInt32();
  if (!next(94))
    return false;
  impl.m_extendedIntB = item->getInt32();
  if (!next(282))
    return false;
  impl.m_extendedIntC = item->getInt32();
  for (int channel = 0; channel < C::kChannelCount; ++channel) {
    if (!next(C::channelSourceGroupCode(channel)))
      return false;
    // A source no map has (a damaged record) ends what is taken; the record stays.
    const OdInt32 source = item->getInt32();
    // Tested while still signed, so that a negative word is not first turned into a large unsigned
    // source.
    if (source < OdInt32(OdGiMaterialMapValue::kSourceNone) ||
        source > OdInt32(OdGiMaterialMapValue::kSourceProcedural))
      return false;
    OdGiMaterialMapValue& map = impl.m_filedMaps[channel];
    map.m_source = OdUInt32(source);
    if (map.m_source == OdGiMaterialMapValue::kSourceProcedural) {
      OdRxObjectPtr texture;
      // The item becomes the last buffer the texture used, so the next channel's source is looked
      // for right behind it. With no texture groups there, the item stays where it was and the
      // texture is null.
      item = C::proceduralFromResBuf(item, texture);
      map.setTexture(texture);
    }
  }
  return true;
}

} // namespace

void OdDbMaterialImpl::proceduralToResBuf(const OdRxObject* texture, OdResBufChain& chain) {
  writeProceduralGroups(texture, ChainWriter{chain});
}

// The item is the source group in front of the texture and must not be null. Reading starts behind
// it and stops at the first code that is no texture group; the last buffer used is returned, which
// is the item itself if there was none.
OdResBufPtr OdDbMaterialImpl::proceduralFromResBuf(const OdResBufPtr& item,
                                                   OdRxObjectPtr& texture) {
  ProceduralGroups groups;
  OdResBufPtr last = item;
  for (OdResBufPtr next = item->next();
       !next.isNull() && ProceduralGroups::isMember(next->groupCode()); next = next->next()) {
    const int code = next->groupCode();
    if (ProceduralGroups::isInteger(code))
      groups.setInteger(code, next->getInt32());
    else
      groups.setReal(code, next->getDouble());
    last = next;
  }
  texture = groups.texture();
  return last;
}

// The source group in front is what tells dxfInContainerProcedural that wood or marble groups
// follow and not a generic definition.
void OdDbMaterialImpl::dxfOutContainerProcedural(OdDbDxfFiler* filer, const OdRxObject* texture,
                                                 int channel) {
  filer->writeInt16(channelSourceGroupCode(channel), OdGiMaterialMapValue::kSourceProcedural);
  writeProceduralGroups(texture, FilerWriter{filer});
}

// The first group decides the form: a channel's source code announces wood or marble, and anything
// else begins a generic definition. The result is therefore a generic texture whenever no wood or
// marble one can be built.
OdRxObjectPtr OdDbMaterialImpl::dxfInContainerProcedural(OdDbDxfFiler* filer) {
  if (!filer->atSubclassDataEnd()) {
    if (isSourceGroup(filer->nextItem())) {
      ProceduralGroups groups;
      // Reads to the end of the data, skipping codes that are not the texture's, so neither order
      // nor extra groups matter.
      while (!filer->atSubclassDataEnd()) {
        const int code = filer->nextItem();
        if (!ProceduralGroups::isMember(code))
          continue;
        if (ProceduralGroups::isInteger(code))
          groups.setInteger(code, filer->readInt32());
        else
          groups.setReal(code, filer->readDouble());
      }
      if (OdRxObjectPtr texture = groups.texture())
        return texture;
    } else {
      // This group already belongs to the definition, so it is handed back for dxfInVariant to
      // read again.
      filer->pushBackItem();
    }
  }
  // A generic definition from the groups that remain.
  const OdSmartPtr<OdGiGenericTexture> generic = OdGiGenericTexture::createObject();
  OdGiVariant definition;
  dxfInVariant(filer, definition);
  generic->setDefinition(definition);
  return generic;
}

// Works on the filed copy and leaves the live map as it is: a texture that goes to a container, or
// that the release cannot keep, is taken from the copy alone, and the drawing in memory still
// shows it after the save.
void OdDbMaterialImpl::saveContainerXrecord(OdDbObject* object, int channel,
                                            OdDb::DwgVersion version, OdDb::SaveType format) {
  OdGiMaterialMapValue& filed = m_filedMaps[channel];
  // Must come before the other save steps, since the tiling xrecord and the round-trip block read
  // the filed maps.
  filed = m_liveMaps[channel];
  const bool procedural =
      filed.m_source == OdGiMaterialMapValue::kSourceProcedural && !filed.m_texture.isNull();
  // These releases get no xrecord, so a texture on any channel, the diffuse one included, is
  // dropped from the filed copy and the map filed as a file source.
  if (int(version) <= kLastWithoutXrecords) {
    if (procedural) {
      filed.setTexture(OdRxObjectPtr());
      filed.m_source = OdGiMaterialMapValue::kSourceFile;
    }
    return;
  }
  const OdString name(channelName(channel));
  // A raw pointer to the filed map's texture, which is why the map gives the texture up only after
  // the filer has written it.
  const OdRxObject* texture = filed.m_texture.get();
  const bool generic = !OdGiGenericTexture::cast(texture).isNull();
  // The diffuse map's wood or marble texture stays in the record.
  const bool writes = procedural && !OdGiProceduralTexture::cast(texture).isNull() &&
                      (generic || channel != kDiffuse);
  // Runs even when nothing is written, so that an xrecord from an earlier state does not survive.
  // A diffuse map changed from a generic texture to wood, for example, loses its container here.
  clearEntryForSave(object, name, writes);
  if (!writes)
    return;
  const OdSmartPtr<OdDbXrecDxfFiler> filer = OdDbXrecDxfFiler::createForWrite(database());
  if (format != OdDb::kDwg && version <= OdDb::kAC1015)
    filer->init(database(), version, nullptr);
  // loadContainerXrecord searches for this marker and ignores an xrecord without it, so it goes
  // ahead of the texture.
  filer->writeString(kContainerGroup, OdString(kContainer));
  // Generic is tested first because dxfOutContainerProcedural would file only the kind number of
  // such a texture.
  if (const OdSmartPtr<OdGiGenericTexture> definition = OdGiGenericTexture::cast(texture))
    dxfOutVariant(filer.get(), *definition->definition());
  else
    dxfOutContainerProcedural(filer.get(), texture, channel);
  filer->storeTo(object->openOrCreateExtensionXrecord(name).get());
  // The container now holds the texture, so the record must not file it a second time.
  filed.setTexture(OdRxObjectPtr());
  filed.m_source = OdGiMaterialMapValue::kSourceFile;
}

// Needs the filed map already copied from the live one, as saveContainerXrecord does.
void OdDbMaterialImpl::saveTilingXrecord(OdDbObject* object, int channel) {
  const OdString name = tilingName(channel);
  const OdGiMapperSettings& mapper = m_filedMaps[channel].m_mapper;
  // Equal tilings need no xrecord: U 1 and V 1 write nothing and clear an old entry, while U 1 and
  // V 2 write 270 with 1 and 271 with 2.
  const bool writes = mapper.m_uTiling != mapper.m_vTiling;
  clearEntryForSave(object, name, writes);
  if (!writes)
    return;
  OdResBufChain chain;
  chain.addInt16(270, OdInt16(mapper.m_uTiling));
  chain.addInt16(271, OdInt16(mapper.m_vTiling));
  object->openOrCreateExtensionXrecord(name)->setFromResBufChain(chain.first().get());
}

// Each value has a code of its own, so loadAdvancedXrecord can take them in any order. The codes
// here and in its switch must stay in step.
void OdDbMaterialImpl::saveAdvancedXrecord(OdDbObject* object) {
  const OdString name(kAdvanced);
  clearEntryForSave(object, name, m_hasAdvancedData);
  if (!m_hasAdvancedData)
    return;
  OdResBufChain chain;
  chain.addDouble(460, m_advancedRealA);
  chain.addDouble(461, m_advancedRealB);
  chain.addDouble(462, m_advancedRealC);
  chain.addDouble(463, m_advancedRealD);
  chain.add(OdResBuf::newRbBool(290, m_advancedFlagA));
  chain.addInt16(270, OdInt16(m_advancedIntA));
  chain.addDouble(464, m_advancedRealE);
  chain.add(OdResBuf::newRbBool(293, m_advancedFlagB));
  chain.addInt16(272, OdInt16(m_advancedIntB));
  chain.addInt16(273, OdInt16(m_advancedIntC));
  object->openOrCreateExtensionXrecord(name)->setFromResBufChain(chain.first().get());
}

// Without the xrecord the values and m_hasAdvancedData keep what they had. A group missing from
// the xrecord likewise leaves its own value alone.
void OdDbMaterialImpl::loadAdvancedXrecord(OdDbObject* object) {
  const OdString name(kAdvanced);
  const OdDbXrecordPtr xrecord = entryXrecord(object, name, OdDb::kForRead);
  if (xrecord.isNull()) {
    eraseDictionaryIfEmpty(object);
    return;
  }
  for (OdResBufPtr item = xrecord->getResBufChain(database()); !item.isNull();
       item = item->next()) {
    switch (item->groupCode()) {
    case 270:
      m_advancedIntA = item->getInt32();
      break;
    case 272:
      m_advancedIntB = item->getInt32();
      break;
    case 273:
      m_advancedIntC = item->getInt32();
      break;
    case 290:
      m_advancedFlagA = item->getBool();
      break;
    case 293:
      m_advancedFlagB = item->getBool();
      break;
    case 460:
      m_advancedRealA = item->getDouble();
      break;
    case 461:
      m_advancedRealB = item->getDouble();
      break;
    case 462:
      m_advancedRealC = item->getDouble();
      break;
    case 463:
      m_advancedRealD = item->getDouble();
      break;
    case 464:
      m_advancedRealE = item->getDouble();
      break;
    default:
      break;
    }
  }
  // Makes the next save write the xrecord again, which matters because the entry is removed here.
  m_hasAdvancedData = true;
  removeEntry(object, name);
}

// Puts the tilings into the filed map, so it has to run before loadContainerXrecord copies that
// map to the live one.
void OdDbMaterialImpl::loadTilingXrecord(OdDbObject* object, int channel) {
  const OdString name = tilingName(channel);
  const OdDbXrecordPtr xrecord = entryXrecord(object, name, OdDb::kForRead);
  if (xrecord.isNull()) {
    eraseDictionaryIfEmpty(object);
    return;
  }
  OdGiMapperSettings& mapper = m_filedMaps[channel].m_mapper;
  for (OdResBufPtr item = xrecord->getResBufChain(database()); !item.isNull();
       item = item->next()) {
    if (item->groupCode() == 270)
      mapper.m_uTiling = item->getInt32();
    else if (item->groupCode() == 271)
      mapper.m_vTiling = item->getInt32();
  }
  // The values now live in the mapper; the next save decides afresh whether an entry is needed.
  removeEntry(object, name);
}

// Builds the live map from the filed one and then lays the container's texture over it, if there
// is one.
void OdDbMaterialImpl::loadContainerXrecord(OdDbObject* object, int channel) {
  OdGiMaterialMapValue& live = m_liveMaps[channel];
  // Comes before the early returns, so a channel without a container still gets its live map.
  live = m_filedMaps[channel];
  const OdString name(channelName(channel));
  const OdDbXrecordPtr xrecord = entryXrecord(object, name, OdDb::kForRead);
  if (xrecord.isNull()) {
    eraseDictionaryIfEmpty(object);
    return;
  }
  const OdSmartPtr<OdDbXrecDxfFiler> filer =
      OdDbXrecDxfFiler::createForRead(xrecord.get(), database());
  bool found = false;
  while (!found && !filer->atEndOfData()) {
    // The string is read only for a group 300; groups with other codes are passed over.
    found = filer->nextItem() == kContainerGroup && filer->readStringValue() == kContainer;
  }
  if (!found) {
    // An xrecord without the marker stays in the dictionary, and the live map keeps the values of
    // the record.
    eraseDictionaryIfEmpty(object);
    return;
  }
  // Only the live map gets the texture; the filed one is made anew from it at the next save.
  live.setTexture(dxfInContainerProcedural(filer.get()));
  live.m_source = OdGiMaterialMapValue::kSourceProcedural;
  removeEntry(object, name);
}

// Prepares the filed maps and the extension dictionary for the target release, from the live maps
// and the advanced values. The containers go first because they refresh the filed maps that the
// later steps read.
void OdDbMaterialImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                        OdDb::DwgVersion version) {
  // Once per object and save, as the base converts.
  if (const OdDbStub* stub = objectId().stub(); stub && stub->hasFlag(OdDbStub::kWritten)) {
    // The object is already written in this save, so its maps and entries are left alone and only
    // the base runs.
    OdDbObjectImpl::decomposeForSave(object, format, version);
    return;
  }
  // The filed maps and the extension dictionary change: recorded for the save's roll-back.
  object->requireOpenForWrite();
  const int release = int(version);
  for (int channel = 0; channel < kChannelCount; ++channel)
    saveContainerXrecord(object, channel, version, format);
  if (release > kLastWithoutXrecords) {
    for (int channel = 0; channel < kChannelCount; ++channel)
      saveTilingXrecord(object, channel);
    saveAdvancedXrecord(object);
  }
  if (release > kLastWithoutXrecords && release <= kLastWithoutExtended &&
      saveRoundTrip(database())) {
    // Built while a diffuse wood or marble map still has its procedural source, so that the source
    // and the texture groups get into the block; the source is changed further down.
    const OdResBufChain chain = roundTripChain(*this);
    object->openOrCreateExtensionXrecord(OdString(kRoundTrip))
        ->setFromResBufChain(chain.first().get());
  }
  OdDbObjectImpl::decomposeForSave(object, format, version);
  // Before 2007 the record files no procedural texture: the diffuse one stays in the map,
  // unfiled.
  OdGiMaterialMapValue& diffuse = m_filedMaps[kDiffuse];
  // For releases up to 16, saveContainerXrecord has already done this to a map that had a texture.
  if (release <= kLastWithoutExtended &&
      diffuse.m_source == OdGiMaterialMapValue::kSourceProcedural)
    diffuse.m_source = OdGiMaterialMapValue::kSourceFile;
}

// Undoes decomposeForSave in an order that matters: the round-trip block and the tilings change
// the filed maps, and the containers come last because they copy those maps to the live ones.
void OdDbMaterialImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                      OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbObjectImpl::composeForLoad(object, format, version, auditInfo);
  if (int(version) <= kLastWithoutExtended) {
    const OdString name(kRoundTrip);
    const OdDbXrecordPtr xrecord = entryXrecord(object, name, OdDb::kForRead);
    // Removed only if the whole block was applied; a damaged or foreign one stays with the
    // drawing.
    if (!xrecord.isNull() && applyRoundTrip(*this, xrecord->getResBufChain(database())))
      removeEntry(object, name);
  }
  loadAdvancedXrecord(object);
  for (int channel = 0; channel < kChannelCount; ++channel)
    loadTilingXrecord(object, channel);
  for (int channel = 0; channel < kChannelCount; ++channel)
    loadContainerXrecord(object, channel);
}
