#include "fileio/dwg/OdDwgClassEvidence.h"

#include "database/core/objects/OdDbObject.h"
#include "database/entities/raster/OdDbRasterImage.h"

#include <iterator>
#include <string_view>

struct OdDwgClassEvidence::Rule {
  enum Kind : OdUInt8 {
    kNone,
    // A dictionary files the record under the key.
    kFiledAs,
    // The record's owner is filed under the key.
    kFiledIn,
    // The record names an image definition that the images' dictionary files (one that names
    // none may have lost it).
    kNamesImageDef,
    // The record names no image definition.
    kNamesNoImageDef,
    // The record's owner is an entity of a block, of a class of the class list (an image).
    kOwnedByEntity,
    // The record's owner is owned by an entity of a block.
    kOwnerOwnedByEntity,
    // A viewport (a record of the viewport table or a viewport entity) names the record as its sun.
    kSunOfViewport,
    // A block lists the record.
    kInBlock,
  };
  Kind kind = kNone;
  const OdChar* key = nullptr;
};

namespace {

using Rule = OdDwgClassEvidence::Rule;

struct Confirmation {
  const OdChar* className;
  Rule rules[2];
};

// Where the drawings keep the objects of the known classes, or what their records name.
const Confirmation kConfirmations[] = {
    {u"AcDbDictionaryWithDefault", {{Rule::kFiledAs, u"ACAD_PLOTSTYLENAME"}}},
    {u"AcDbPlaceHolder", {{Rule::kFiledIn, u"ACAD_PLOTSTYLENAME"}}},
    {u"AcDbLayout", {{Rule::kFiledIn, u"ACAD_LAYOUT"}}},
    {u"AcDbDictionaryVar", {{Rule::kFiledIn, u"AcDbVariableDictionary"}}},
    {u"AcDbTableStyle", {{Rule::kFiledIn, u"ACAD_TABLESTYLE"}}},
    {u"AcDbMaterial", {{Rule::kFiledIn, u"ACAD_MATERIAL"}}},
    {u"AcDbVisualStyle", {{Rule::kFiledIn, u"ACAD_VISUALSTYLE"}}},
    {u"AcDbScale", {{Rule::kFiledIn, u"ACAD_SCALELIST"}}},
    {u"AcDbMLeaderStyle", {{Rule::kFiledIn, u"ACAD_MLEADERSTYLE"}}},
    {u"AcDbCellStyleMap", {{Rule::kFiledAs, u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"}}},
    {u"AcDbSectionViewStyle", {{Rule::kFiledIn, u"ACAD_SECTIONVIEWSTYLE"}}},
    {u"AcDbDetailViewStyle", {{Rule::kFiledIn, u"ACAD_DETAILVIEWSTYLE"}}},
    {u"AcDbLayerIndex", {{Rule::kFiledIn, u"ACAD_INDEX"}}},
    {u"AcDbSpatialIndex", {{Rule::kFiledIn, u"ACAD_INDEX"}}},
    {u"AcDbSpatialFilter", {{Rule::kFiledIn, u"ACAD_FILTER"}}},
    {u"AcDbWipeoutVariables", {{Rule::kFiledAs, u"ACAD_WIPEOUT_VARS"}}},
    {u"AcDbRasterVariables", {{Rule::kFiledAs, u"ACAD_IMAGE_VARS"}}},
    {u"AcDbRasterImageDef", {{Rule::kFiledIn, u"ACAD_IMAGE_DICT"}}},
    {u"AcDbRasterImageDefReactor", {{Rule::kOwnedByEntity, nullptr}}},
    {u"AcDbRasterImage", {{Rule::kNamesImageDef, nullptr}}},
    {u"AcDbWipeout", {{Rule::kNamesNoImageDef, nullptr}}},
    {u"AcDbSortentsTable", {{Rule::kFiledAs, u"ACAD_SORTENTS"}}},
    {u"AcDbBlockRepresentationData", {{Rule::kFiledAs, u"AcDbRepData"}}},
    {u"AcDbDynamicBlockPurgePreventer",
     {{Rule::kFiledAs, u"AcDbDynamicBlockRoundTripPurgePreventer"}}},
    {u"AcDbDimAssoc", {{Rule::kFiledAs, u"ACAD_DIMASSOC"}}},
    {u"AcDbEvalGraph",
     {{Rule::kFiledAs, u"ACAD_ENHANCEDBLOCK"}, {Rule::kOwnerOwnedByEntity, nullptr}}},
    {u"AcDbBlockLinearParameter", {{Rule::kFiledIn, u"ACAD_ENHANCEDBLOCK"}}},
    {u"AcDbBlockLinearGrip", {{Rule::kFiledIn, u"ACAD_ENHANCEDBLOCK"}}},
    {u"AcDbBlockGripExpr", {{Rule::kFiledIn, u"ACAD_ENHANCEDBLOCK"}}},
    {u"AcDbBlockScaleAction", {{Rule::kFiledIn, u"ACAD_ENHANCEDBLOCK"}}},
    {u"AcDbBlockVisibilityParameter", {{Rule::kFiledIn, u"ACAD_ENHANCEDBLOCK"}}},
    {u"AcDbBlockVisibilityGrip", {{Rule::kFiledIn, u"ACAD_ENHANCEDBLOCK"}}},
    {u"AcDbFieldList", {{Rule::kFiledAs, u"ACAD_FIELDLIST"}}},
    {u"AcDbGeoData", {{Rule::kFiledAs, u"ACAD_GEOGRAPHICDATA"}}},
    {u"AcDbColor", {{Rule::kFiledIn, u"ACAD_COLOR"}}},
    {u"AcDbPdfDefinition", {{Rule::kFiledIn, u"ACAD_PDFDEFINITIONS"}}},
    {u"AcDbPlotSettings",
     {{Rule::kFiledIn, u"ACAD_PLOTSETTINGS"}, {Rule::kFiledAs, u"AcPublish_PlotSettingsOverride"}}},
    {u"AcDbRenderEntry", {{Rule::kFiledIn, u"ACAD_RENDER_ENTRIES"}}},
    {u"AcDbRenderGlobal",
     {{Rule::kFiledAs, u"ACAD_RENDER_GLOBAL"}, {Rule::kFiledAs, u"ACAD_RENDER_ENTRY_GLOBAL"}}},
    {u"AcDbMentalRayRenderSettings",
     {{Rule::kFiledAs, u"ACAD_RENDER_ACTIVE_SETTINGS"},
      {Rule::kFiledAs, u"ACAD_RENDER_ENTRY_SETTINGS"}}},
    {u"AcDbRapidRTRenderSettings",
     {{Rule::kFiledIn, u"ACAD_RENDER_RAPIDRT_SETTINGS"},
      {Rule::kFiledAs, u"ACAD_RENDER_ACTIVE_RAPIDRT_SETTINGS"}}},
    {u"AcDbSun", {{Rule::kSunOfViewport, nullptr}, {Rule::kFiledIn, u"ACAD_XREC_ROUNDTRIP"}}},
    {u"AcDbTextObjectContextData", {{Rule::kFiledIn, u"ACDB_ANNOTATIONSCALES"}}},
    {u"AcDbMTextObjectContextData", {{Rule::kFiledIn, u"ACDB_ANNOTATIONSCALES"}}},
    {u"AcDbMTextAttributeObjectContextData", {{Rule::kFiledIn, u"ACDB_ANNOTATIONSCALES"}}},
    {u"AcDbLeaderObjectContextData", {{Rule::kFiledIn, u"ACDB_ANNOTATIONSCALES"}}},
    {u"AcDbAlignedDimensionObjectContextData", {{Rule::kFiledIn, u"ACDB_ANNOTATIONSCALES"}}},
    {u"AcDbTableContent", {{Rule::kFiledIn, u"ACAD_XREC_ROUNDTRIP"}}},
    {u"AcDbTableGeometry", {{Rule::kFiledIn, u"ACAD_XREC_ROUNDTRIP"}}},
    {u"AcDbDataTable",
     {{Rule::kFiledIn, u"ACAD_XREC_ROUNDTRIP"},
      {Rule::kFiledAs, u"MAP_DISPLAY_CUSTOMOBJ_REG_TABLE"}}},
    {u"AcDbAssocNetwork", {{Rule::kFiledAs, u"ACAD_ASSOCNETWORK"}}},
    {u"AcDbAssocPersSubentManager", {{Rule::kFiledAs, u"ACAD_ASSOCPERSSUBENTMANAGER"}}},
    {u"AcDbPersSubentManager", {{Rule::kFiledAs, u"ACAD_PERSUBENTMGR"}}},
    {u"AcMapDMMapManager", {{Rule::kFiledAs, u"MAP_DISPLAY_MANAGEMENT_DICTIONARY"}}},
    {u"AcMapDMStyleLibrary", {{Rule::kFiledAs, u"MAP_DISPLAY_STYLELIBRARY_DICTIONARY"}}},
};

// Whether a dictionary's key is the key a rule names: in any letter case (files of R14 and
// older store keys in capitals), and a long key cut short as those files cut it.
bool isKey(const OdString& stored, const OdChar* key) {
  constexpr int kShortestCut = 24;
  const OdString expected(key);
  if (stored.compareIgnoringCase(expected) == 0)
    return true;
  return stored.length() >= kShortestCut && stored.length() < expected.length() &&
         expected.midPart(0, stored.length()).compareIgnoringCase(stored) == 0;
}

const Confirmation* confirmationOf(const OdString& className) {
  const std::u16string_view name(className.wideChars(), std::size_t(className.length()));
  for (const Confirmation& confirmation : kConfirmations) {
    if (name == std::u16string_view(confirmation.className))
      return &confirmation;
  }
  return nullptr;
}

} // namespace

void OdDwgClassEvidence::addFiling(OdUInt64 handle, OdUInt64 dictionary, const OdString& key) {
  m_filings[handle] = Filing{dictionary, key};
}

void OdDwgClassEvidence::addBlockEntity(OdUInt64 handle) {
  m_blockEntities.insert(handle);
}

const OdDwgClassEvidence::Filing* OdDwgClassEvidence::filingOf(OdUInt64 handle) const {
  const auto found = m_filings.find(handle);
  return found == m_filings.end() ? nullptr : &found->second;
}

OdUInt64 OdDwgClassEvidence::ownerOf(const Sample& sample) const {
  if (const Filing* filing = filingOf(sample.handle))
    return filing->dictionary;
  const auto owner = m_owners.find(sample.handle);
  return owner == m_owners.end() ? 0 : owner->second;
}

void OdDwgClassEvidence::readEntityLists() const {
  if (!m_readEntityLists)
    return;
  const EntityListReader read = std::move(m_readEntityLists);
  m_readEntityLists = nullptr;
  std::vector<OdUInt64> entities;
  const bool whole = read(entities);
  m_blockEntities.insert(entities.begin(), entities.end());
  m_entityListsKnown = m_entityListsKnown || whole;
}

OdDwgClassEvidence::Verdict OdDwgClassEvidence::isBlockEntity(OdUInt64 handle) const {
  readEntityLists();
  if (!m_entityListsKnown)
    return Verdict::kUnknown;
  return m_blockEntities.count(handle) ? Verdict::kHolds : Verdict::kFails;
}

OdDwgClassEvidence::Verdict OdDwgClassEvidence::judge(const Rule& rule,
                                                      const Sample& sample) const {
  const auto asVerdict = [](bool holds) { return holds ? Verdict::kHolds : Verdict::kFails; };
  switch (rule.kind) {
  case Rule::kFiledAs: {
    const Filing* filing = filingOf(sample.handle);
    return filing ? asVerdict(isKey(filing->key, rule.key)) : Verdict::kUnknown;
  }
  case Rule::kFiledIn: {
    const OdUInt64 owner = ownerOf(sample);
    const Filing* filing = owner ? filingOf(owner) : nullptr;
    // Owned by the drawing's root, it is filed under no key; with two dictionaries that name no
    // owner (one lost its own) which is the root is not known.
    if (!filing)
      return owner && m_roots.size() == 1 && m_roots.count(owner) ? Verdict::kFails
                                                                  : Verdict::kUnknown;
    return asVerdict(isKey(filing->key, rule.key));
  }
  case Rule::kNamesImageDef:
  case Rule::kNamesNoImageDef: {
    const auto* image = dynamic_cast<const OdDbRasterImage*>(sample.object);
    if (!image)
      return Verdict::kUnknown;
    const OdUInt64 definition = OdUInt64(image->imageDefId().getHandle());
    if (rule.kind == Rule::kNamesNoImageDef)
      return asVerdict(definition == 0);
    // An image whose definition was lost names none, as a wipeout does: that tells nothing.
    if (definition == 0)
      return Verdict::kUnknown;
    const Filing* filing = filingOf(definition);
    const Filing* dictionary = filing ? filingOf(filing->dictionary) : nullptr;
    return dictionary ? asVerdict(isKey(dictionary->key, u"ACAD_IMAGE_DICT")) : Verdict::kUnknown;
  }
  case Rule::kOwnedByEntity: {
    const OdUInt64 owner = ownerOf(sample);
    if (!owner)
      return Verdict::kUnknown;
    // An entity of a fixed type (a solid owning its history) owns no such record.
    const Verdict entity = isBlockEntity(owner);
    return entity == Verdict::kHolds && !m_classRecords.count(owner) ? Verdict::kFails : entity;
  }
  case Rule::kOwnerOwnedByEntity: {
    const OdUInt64 owner = ownerOf(sample);
    const OdUInt64 ownersOwner = owner ? ownerOf(Sample{owner, nullptr}) : 0;
    return ownersOwner ? isBlockEntity(ownersOwner) : Verdict::kUnknown;
  }
  case Rule::kSunOfViewport:
    return asVerdict(m_suns.count(sample.handle) != 0);
  case Rule::kInBlock:
    return isBlockEntity(sample.handle);
  case Rule::kNone:
    break;
  }
  return Verdict::kUnknown;
}

OdDwgClassEvidence::Verdict OdDwgClassEvidence::confirms(const OdString& className, bool isEntity,
                                                         const std::vector<Sample>& samples) const {
  Rule rules[2];
  std::size_t count = 0;
  if (const Confirmation* confirmation = confirmationOf(className)) {
    for (const Rule& given : confirmation->rules) {
      if (given.kind != Rule::kNone)
        rules[count++] = given;
    }
  } else if (isEntity) {
    rules[count++] = Rule{Rule::kInBlock, nullptr};
  }
  if (count == 0)
    return Verdict::kUnknown;
  bool anyHolds = false;
  for (const Sample& sample : samples) {
    // A record confirms the class when one rule holds, contradicts it when every rule fails.
    bool holds = false;
    bool fails = true;
    for (std::size_t i = 0; i < count; ++i) {
      const Verdict verdict = judge(rules[i], sample);
      holds = holds || verdict == Verdict::kHolds;
      fails = fails && verdict == Verdict::kFails;
    }
    if (fails)
      return Verdict::kFails;
    anyHolds = anyHolds || holds;
  }
  return anyHolds ? Verdict::kHolds : Verdict::kUnknown;
}

bool OdDwgClassEvidence::hasFilingRule(const OdString& className) {
  const Confirmation* confirmation = confirmationOf(className);
  if (!confirmation)
    return false;
  for (const Rule& rule : confirmation->rules) {
    if (rule.kind == Rule::kFiledAs || rule.kind == Rule::kFiledIn)
      return true;
  }
  return false;
}

bool OdDwgClassEvidence::looksAtObjects(const OdString& className) {
  const Confirmation* confirmation = confirmationOf(className);
  if (!confirmation)
    return false;
  for (const Rule& rule : confirmation->rules) {
    if (rule.kind == Rule::kNamesImageDef || rule.kind == Rule::kNamesNoImageDef)
      return true;
  }
  return false;
}
