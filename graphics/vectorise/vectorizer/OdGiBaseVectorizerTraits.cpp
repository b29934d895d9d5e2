// The sub-entity traits of the base vectoriser and the computation of the effective traits:
// ByBlock and ByLayer resolution, layer states, the default lineweight and materials.

#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"

#include "graphics/vectorise/OdGiContext.h"

namespace {

// Stands in for a ByBlock transparency when no enclosing traits exist to supply one.
constexpr OdUInt32 kOpaque = 0x020000FFu;
// Stands in for a ByBlock colour when affectTraits gets no source.
constexpr OdUInt32 kIndexSeven = 0xC3000007u;

// Colour method byte 0xC1, or an index colour of index 0.
bool isByBlockColor(const OdCmPackedColor& color) {
  return color.colorMethod() == OdCmPackedColor::kByBlock ||
         (color.colorMethod() == OdCmPackedColor::kByACI && (color.color() & 0xFFFFu) == 0);
}

// Colour method byte 0xC0, or an index colour of index 256.
bool isByLayerColor(const OdCmPackedColor& color) {
  return color.colorMethod() == OdCmPackedColor::kByLayer ||
         (color.colorMethod() == OdCmPackedColor::kByACI && (color.color() & 0xFFFFu) == 256);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Setters

void OdGiBaseVectorizer::setColor(OdUInt16 colorIndex) {
  const OdCmPackedColor& current = m_entityTraitsData.m_color;
  // A colour held by the ByColor method is replaced even if its colorIndex() answer happens to
  // equal the argument.
  if (current.colorMethod() != OdCmPackedColor::kByColor && current.colorIndex() == colorIndex)
    return;
  // The bit is marked before the packing, which refuses an index above 257 and keeps the colour.
  setTraitsChangedFlags(kColorChanged, true);
  m_entityTraitsData.m_color.setColorIndex(colorIndex);
}

void OdGiBaseVectorizer::setTrueColor(const OdCmPackedColor& color) {
  if (m_entityTraitsData.m_color.color() == color.color())
    return;
  // The early return above keeps the cached effective traits valid when the same value is set
  // again. The bit is raised before the store, so whatever setTraitsChangedFlags runs still sees
  // the old record.
  setTraitsChangedFlags(kColorChanged, true);
  m_entityTraitsData.m_color = color;
}

void OdGiBaseVectorizer::setLayer(OdDbStub* layerId) {
  if (m_entityTraitsData.m_layer == layerId)
    return;
  setTraitsChangedFlags(kLayerChanged, true);
  m_entityTraitsData.m_layer = layerId;
}

void OdGiBaseVectorizer::setLineType(OdDbStub* linetypeId) {
  if (m_entityTraitsData.m_linetype == linetypeId)
    return;
  setTraitsChangedFlags(kLineTypeChanged, true);
  m_entityTraitsData.m_linetype = linetypeId;
}

void OdGiBaseVectorizer::setFillType(OdGiFillType fillType) {
  if (m_entityTraitsData.m_fillType == fillType)
    return;
  setTraitsChangedFlags(kFillTypeChanged, true);
  m_entityTraitsData.m_fillType = fillType;
}

void OdGiBaseVectorizer::setFillPlane(const OdGeVector3d*) {}

void OdGiBaseVectorizer::setLineWeight(OdDb::LineWeight lineWeight) {
  if (m_entityTraitsData.m_lineWeight == lineWeight)
    return;
  setTraitsChangedFlags(kLineWeightChanged, true);
  m_entityTraitsData.m_lineWeight = lineWeight;
}

void OdGiBaseVectorizer::setLineTypeScale(double scale) {
  // The comparison is exact, so the smallest difference in scale counts as a change and costs a
  // recompute.
  if (m_entityTraitsData.m_linetypeScale == scale)
    return;
  setTraitsChangedFlags(kLineTypeScaleChanged, true);
  m_entityTraitsData.m_linetypeScale = scale;
}

void OdGiBaseVectorizer::setAuxTrait(OdUInt32) {}

void OdGiBaseVectorizer::setThickness(double thickness) {
  if (m_entityTraitsData.m_thickness == thickness)
    return;
  setTraitsChangedFlags(kThicknessChanged, true);
  m_entityTraitsData.m_thickness = thickness;
}

void OdGiBaseVectorizer::setPlotStyleName(OdDb::PlotStyleNameType type, OdDbStub* plotStyleNameId) {
  // Type and id form one trait under one bit: a new id with the same type must still mark the
  // change, and both are stored together.
  if (m_entityTraitsData.m_plotStyleNameType == type &&
      m_entityTraitsData.m_plotStyleNameId == plotStyleNameId)
    return;
  setTraitsChangedFlags(kPlotStyleChanged, true);
  m_entityTraitsData.m_plotStyleNameType = type;
  m_entityTraitsData.m_plotStyleNameId = plotStyleNameId;
}

void OdGiBaseVectorizer::setMaterial(OdDbStub* materialId) {
  if (m_entityTraitsData.m_material == materialId)
    return;
  setTraitsChangedFlags(kMaterialChanged, true);
  m_entityTraitsData.m_material = materialId;
}

void OdGiBaseVectorizer::setMapper(const OdGiMapper* mapper) {
  const bool present = mapper != nullptr;
  // Nothing changes if there was no mapper and none is given, or if the given one equals the
  // stored one. The stored mapper is not compared while m_hasMapper is false, because it may be
  // left over from an earlier call.
  if (present == m_entityTraitsData.m_hasMapper &&
      (!present || *mapper == m_entityTraitsData.m_mapper))
    return;
  setTraitsChangedFlags(kMapperChanged, true);
  m_entityTraitsData.m_hasMapper = present;
  if (mapper)
    m_entityTraitsData.m_mapper = *mapper;
}

void OdGiBaseVectorizer::setVisualStyle(OdDbStub* visualStyleId) {
  if (m_entityTraitsData.m_visualStyle == visualStyleId)
    return;
  setTraitsChangedFlags(kVisualStyleChanged, true);
  m_entityTraitsData.m_visualStyle = visualStyleId;
}

void OdGiBaseVectorizer::setTransparency(const OdCmPackedTransparency& transparency) {
  if (m_entityTraitsData.m_transparency.value() == transparency.value())
    return;
  setTraitsChangedFlags(kTransparencyChanged, true);
  m_entityTraitsData.m_transparency = transparency;
}

void OdGiBaseVectorizer::setDrawFlags(OdUInt32 drawFlags) {
  // The exclusive or leaves just the bits that differ. A change confined to 0x10000 and 0x80000 is
  // stored without marking the traits: going from 0 to 0x10000 raises no bit, while going from 0
  // to 0x10001 leaves 0x1 after the mask and does.
  const OdUInt32 changed = m_entityTraitsData.m_drawFlags ^ drawFlags;
  if (!changed)
    return;
  if (changed & ~OdUInt32(0x10000 | 0x80000))
    setTraitsChangedFlags(kDrawFlagsChanged, true);
  m_entityTraitsData.m_drawFlags = drawFlags;
}

void OdGiBaseVectorizer::setSelectionGeom(bool selectionGeom) {
  if (m_entityTraitsData.selectionGeom() == selectionGeom)
    return;
  setTraitsChangedFlags(kSelectionGeomChanged, true);
  // Toggling is right only because the guard above has shown that the bit differs from the
  // request. Without that guard, a second call with true would clear it.
  m_entityTraitsData.m_selection ^= OdGiSubEntityTraitsValues::kSelectionGeom;
}

void OdGiBaseVectorizer::setShadowFlags(OdUInt8 shadowFlags) {
  if (m_entityTraitsData.m_shadowFlags == shadowFlags)
    return;
  setTraitsChangedFlags(kShadowFlagsChanged, true);
  m_entityTraitsData.m_shadowFlags = shadowFlags;
}

void OdGiBaseVectorizer::setSectionable(bool sectionable) {
  if (m_entityTraitsData.sectionable() == sectionable)
    return;
  setTraitsChangedFlags(kSectionableChanged, true);
  m_entityTraitsData.m_selection ^= OdGiSubEntityTraitsValues::kSectionable;
}

void OdGiBaseVectorizer::setSelectionFlags(OdUInt8 selectionFlags) {
  if (m_entityTraitsData.selectionFlags() == selectionFlags)
    return;
  setTraitsChangedFlags(kSelectionFlagsChanged, true);
  // The selection geometry and sectionable bits live in the same word, so only the part under the
  // mask is cleared before the new flags go in.
  m_entityTraitsData.m_selection =
      OdUInt16((m_entityTraitsData.m_selection & ~OdGiSubEntityTraitsValues::kSelectionFlagsMask) |
               selectionFlags);
}

void OdGiBaseVectorizer::setSecondaryTrueColor(const OdCmPackedColor& color) {
  // This colour lies outside the traits record, so it raises no change bit and takes no part in
  // ByLayer or ByBlock resolution.
  m_secondaryColor = color;
}

void OdGiBaseVectorizer::setAuxMode(OdUInt32) {}

// ---------------------------------------------------------------------------------------------
// Getters: the traits as set (the others are the world draw's, which read the same record)

OdUInt16 OdGiBaseVectorizer::color() const {
  return m_entityTraitsData.m_color.colorIndex();
}

OdCmPackedColor OdGiBaseVectorizer::secondaryTrueColor() const {
  return m_secondaryColor;
}

OdUInt32 OdGiBaseVectorizer::auxMode() const {
  // The answer is fixed, since setAuxMode drops its argument.
  return kWantsPlotStyle | kWantsMaterial;
}

// ---------------------------------------------------------------------------------------------
// Effective traits

const OdGiSubEntityTraitsValues& OdGiBaseVectorizer::effectiveTraits() const {
  // A const caller can trigger the pending recompute here. The reference points at the cached
  // member, so its contents change at the next recompute; copy it to keep a state.
  return const_cast<OdGiBaseVectorizer*>(this)->recomputedEffectiveTraits();
}

const OdGiSubEntityTraitsValues& OdGiBaseVectorizer::recomputedEffectiveTraits() {
  if (m_traitsChangedFlags & kAllTraitsChanged) {
    // Resolution works on a copy. The entity record keeps its ByLayer and ByBlock markers, so they
    // can be resolved afresh when the layer or the enclosing block's traits change.
    m_effectiveTraitsData = m_entityTraitsData;
    affectTraits(m_pByBlockTraits, m_effectiveTraitsData);
    // Clearing comes last: if affectTraits leaves by an exception, the bits stay set and the next
    // call resolves again. The whole word is zeroed, including any bits outside kAllTraitsChanged.
    m_traitsChangedFlags = 0;
  }
  return m_effectiveTraitsData;
}

bool OdGiBaseVectorizer::effectivelyVisible() const {
  const OdGiSubEntityTraitsValues& traits = effectiveTraits();
  // The two states are tested apart, each with its own override. A layer that is both off and
  // frozen sets both bits, so its entities show only when kDrawLayerOff and kDrawHidden are both
  // set.
  if ((traits.m_flags & OdGiSubEntityTraitsValues::kLayerOff) &&
      !(m_vectorizerFlags & kDrawLayerOff))
    return false;
  return !((traits.m_flags & OdGiSubEntityTraitsValues::kHidden) &&
           !(m_vectorizerFlags & kDrawHidden));
}

const OdGiSubEntityTraitsValues&
OdGiBaseVectorizer::setEffectiveTraits(const OdGiSubEntityTraitsValues& traits,
                                       const OdGeVector3d* fillNormal) {
  // The values go through the ordinary setters, so unchanged ones cost no recompute. The m_flags
  // word has no setter and is not passed on; resolveLayer derives it again from the layer.
  OdGiSubEntityTraits& target = subEntityTraits();
  target.setTrueColor(traits.m_color);
  target.setFillType(OdGiFillType(traits.m_fillType));
  target.setLayer(traits.m_layer);
  target.setLineType(traits.m_linetype);
  target.setLineTypeScale(traits.m_linetypeScale);
  target.setLineWeight(OdDb::LineWeight(traits.m_lineWeight));
  target.setPlotStyleName(OdDb::PlotStyleNameType(traits.m_plotStyleNameType),
                          traits.m_plotStyleNameId);
  target.setMaterial(traits.m_material);
  target.setThickness(traits.m_thickness);
  target.setMapper(traits.m_hasMapper ? &traits.m_mapper : nullptr);
  target.setVisualStyle(traits.m_visualStyle);
  target.setTransparency(traits.m_transparency);
  target.setDrawFlags(traits.m_drawFlags);
  target.setSelectionGeom(traits.selectionGeom());
  target.setShadowFlags(OdUInt8(traits.m_shadowFlags));
  target.setSectionable(traits.sectionable());
  target.setSelectionFlags(traits.selectionFlags());
  target.setFillPlane(fillNormal);
  return effectiveTraits();
}

void OdGiBaseVectorizer::affectTraits(const OdGiSubEntityTraitsValues* source,
                                      OdGiSubEntityTraitsValues& traits) {
  // The order matters: first the layer, then ByBlock values, then ByLayer ones. A ByBlock colour
  // whose source colour is itself ByLayer thus still ends as the layer's colour; with the last two
  // passes swapped it would stay unresolved.
  resolveLayer(traits);
  classifyMaterial(traits.m_material);
  // An entity on layer "0" inside a compound takes the compound's layer.
  if (source && (effectiveLayerTraits().m_flags & OdGiLayerTraitsData::kLayerZero)) {
    traits.m_layer = source->m_layer;
    // The second call overwrites m_flags, so the frozen or off state of the entity's own layer no
    // longer counts, only that of the compound's layer.
    resolveLayer(traits);
  }
  if (isByBlockColor(traits.m_color))
    traits.m_color = source ? source->m_color : OdCmPackedColor(kIndexSeven);
  // -2 is ByBlock. With a source of -1 the value becomes -1 here and is then taken from the layer
  // below; without a source it is 0.
  if (traits.m_lineWeight == -2)
    traits.m_lineWeight = source ? source->m_lineWeight : 0;
  // Type 1 is ByBlock and type 0, handled below, is ByLayer. Without a source the pair becomes
  // type 2 with a null id.
  if (traits.m_plotStyleNameType == 1) {
    traits.m_plotStyleNameType = source ? source->m_plotStyleNameType : 2;
    traits.m_plotStyleNameId = source ? source->m_plotStyleNameId : nullptr;
  }
  // Unlike the other traits, a ByBlock material has no substitute when the source is null and
  // keeps its id.
  if ((m_materialKind & kByBlockMaterial) && source) {
    traits.m_material = source->m_material;
    // m_materialKind describes the last id classified, so it must be renewed here. Otherwise the
    // ByLayer test below would judge the replaced material.
    classifyMaterial(traits.m_material);
  }
  if (traits.m_transparency.method() == OdCmPackedTransparency::kByBlock)
    traits.m_transparency = source ? source->m_transparency : OdCmPackedTransparency(kOpaque);

  // Fetched only now, because the layer may have been exchanged for the source's above.
  const OdGiLayerTraitsData& layerTraits = effectiveLayerTraits();
  if (isByLayerColor(traits.m_color))
    traits.m_color = layerTraits.m_color;
  // -1 is ByLayer and -3 the default. An entity at -1 on a layer of 25 gets 25; on a layer that is
  // itself -1 it becomes -3 and then takes the host's setting on the next test, which therefore
  // has to follow this one.
  if (traits.m_lineWeight == -1)
    traits.m_lineWeight = layerTraits.m_lineweight == -1 ? -3 : layerTraits.m_lineweight;
  if (traits.m_lineWeight == -3)
    traits.m_lineWeight = m_pDrawContext->hostSettingA();
  if (traits.m_plotStyleNameType == 0) {
    traits.m_plotStyleNameType = layerTraits.m_plotStyleNameType;
    traits.m_plotStyleNameId = layerTraits.m_plotStyleNameId;
  }
  // This check can hide an entity but never reveal one that resolveLayer has already hidden.
  if (!(traits.m_flags & OdGiSubEntityTraitsValues::kHidden) && !layerVisible(m_pEffectiveLayerId))
    traits.m_flags |= OdGiSubEntityTraitsValues::kHidden;
  // The kind is not renewed after this store: it still belongs to m_pLastClassifiedMaterial, the
  // ByLayer id, and not to the material now in the traits.
  if (m_materialKind & kByLayerMaterial)
    traits.m_material = layerTraits.m_material;
  if (traits.m_transparency.method() == OdCmPackedTransparency::kByLayer)
    traits.m_transparency = layerTraits.m_transparency;
}

void OdGiBaseVectorizer::resolveLayer(OdGiSubEntityTraitsValues& traits) {
  // The layer is opened only when its id differs from the last one. The flags below are worked out
  // on every call, so they follow the current plot state even for the same layer.
  if (traits.m_layer != m_pLastLayerId) {
    m_pLastLayerId = traits.m_layer;
    m_pEffectiveLayerId = openDrawable(traits.m_layer);
  }
  const OdUInt32 layerFlags = effectiveLayerTraits().m_flags;
  const bool plotting = m_pDrawContext->isPlotGeneration();
  // A layer that is not plottable hides its entities only while plotting; a frozen one hides them
  // in either case.
  const bool hidden = (layerFlags & OdGiLayerTraitsData::kFrozen) ||
                      (!(layerFlags & OdGiLayerTraitsData::kPlottable) && plotting);
  OdUInt16 flags = hidden ? OdGiSubEntityTraitsValues::kHidden : 0;
  if (layerFlags & OdGiLayerTraitsData::kOff)
    flags |= OdGiSubEntityTraitsValues::kLayerOff;
  traits.m_flags = flags;
}

void OdGiBaseVectorizer::classifyMaterial(OdDbStub* materialId) {
  // The previous answer stands for a repeated id, including the ordinary kind given to a material
  // that could not be opened.
  if (materialId == m_pLastClassifiedMaterial)
    return;
  m_pLastClassifiedMaterial = materialId;
  if (!materialId) {
    m_materialKind = kOrdinaryMaterial;
    return;
  }
  // Once both special ids are known, comparing ids settles the kind and no material needs opening.
  if (m_pByLayerMaterial && m_pByBlockMaterial) {
    m_materialKind = materialId == m_pByBlockMaterial   ? kByBlockMaterial
                     : materialId == m_pByLayerMaterial ? kByLayerMaterial
                                                        : kOrdinaryMaterial;
    return;
  }
  // With one id known, only a match is conclusive; a material that differs could still be the
  // other special one and has to be opened.
  if (m_pByBlockMaterial && materialId == m_pByBlockMaterial) {
    m_materialKind = kByBlockMaterial;
    return;
  }
  if (m_pByLayerMaterial && materialId == m_pByLayerMaterial) {
    m_materialKind = kByLayerMaterial;
    return;
  }
  const OdGiDrawablePtr material = m_pDrawContext->openDrawable(materialId);
  if (material.isNull()) {
    m_materialKind = kOrdinaryMaterial;
    return;
  }
  // The returned word is stored whole and may carry further bits, which is why the kind is tested
  // with a mask and not for equality.
  m_materialKind = material->setAttributes(nullptr);
  // The first material of each special kind is remembered, which leads later calls to the
  // shortcuts above.
  if (!m_pByLayerMaterial && (m_materialKind & kByLayerMaterial))
    m_pByLayerMaterial = materialId;
  if (!m_pByBlockMaterial && (m_materialKind & kByBlockMaterial))
    m_pByBlockMaterial = materialId;
}

const OdGiMaterialTraitsData& OdGiBaseVectorizer::currentMaterialTraits() {
  // Going through effectiveTraits() first brings ByLayer and ByBlock materials up to date before
  // the id is compared.
  OdDbStub* materialId = effectiveTraits().m_material;
  if (materialId != m_pCurrentMaterialId) {
    if (materialId)
      m_materialTraitsCache.fetch(materialId, *m_pDrawContext, false);
    else
      m_materialTraitsCache.setMaterialTraitsData(OdGiMaterialTraitsData());
    m_pCurrentMaterialId = materialId;
  }
  return m_materialTraitsCache.currentData();
}

void OdGiBaseVectorizer::setCurrentMaterialTraits(OdDbStub* materialId,
                                                  const OdGiMaterialTraitsData& data, bool force) {
  // The force argument lets new data replace what is cached under the same id. Recording the id
  // keeps currentMaterialTraits from fetching over the supplied data while that material stays in
  // effect.
  if (materialId == m_pCurrentMaterialId && !force)
    return;
  m_pCurrentMaterialId = materialId;
  m_materialTraitsCache.setMaterialTraitsData(data);
}
