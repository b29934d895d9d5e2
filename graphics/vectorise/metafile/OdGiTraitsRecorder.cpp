/*
 * Turns the differences between the current traits and the last recorded ones into metafile
 * records, and plays those records back. The first recordTraits writes a full record; later calls
 * compare with recorded() and append either one small record per changed trait or, from
 * kFullRecordThreshold changes on, another full one. Both ways keep recorded() in step with what a
 * player holds at that point, since later changes are judged against it. A single-trait record
 * with a store plays into that store, one without plays into the context's traits and may notify
 * the context. Full sets are reference counted and shared between records through a short list of
 * recent ones.
 */
#include "graphics/vectorise/metafile/OdGiTraitsRecorder.h"

#include "graphics/vectorise/OdGiTypes.h"
#include "graphics/vectorise/conveyor/OdGiConveyorContext.h"
#include "graphics/vectorise/metafile/OdGiMetafiler.h"
#include "graphics/vectorise/vectorizer/OdGiBaseVectorizer.h"
#include "runtime/objects/RxObjectImpl.h"

#include <bit>

// --- Single-trait records ----------------------------------------------------------------------

RecTraitsSubBase::RecTraitsSubBase(OdGiSubEntityTraitsForData* store, bool notify)
    : m_store(store), m_notify(notify) {}

// A record with a store changes only that store and needs no context, so it returns before the
// notification. The const_cast is needed because play is const while the store is shared state
// that playing is meant to alter.
void RecTraitsSubBase::play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const {
  if (!m_store.isNull()) {
    apply(*const_cast<OdGiSubEntityTraitsForData*>(m_store.get()));
    return;
  }
  if (!context)
    return;
  apply(context->subEntityTraits());
  if (m_notify)
    context->onTraitsModified();
}

// Gives these records one constructor signature, so that appendSingle can build any of them with
// the same arguments. The expansion ends inside the initialiser list: each use has to go on with a
// comma, its own members and a body.
#define ODGI_TRAIT_RECORD_CTOR(Name)                                                               \
  Name::Name(OdGiSubEntityTraitsForData* store, bool notify,                                       \
             const OdGiSubEntityTraitsValues& values, OdGiSubEntityTraits*)                        \
      : RecTraitsSubBase(store, notify)

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubTrueColor), m_color(values.m_color) {}
void RecTraitsSubTrueColor::apply(OdGiSubEntityTraits& traits) const {
  traits.setTrueColor(m_color);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubFillType), m_fillType(values.m_fillType) {}
void RecTraitsSubFillType::apply(OdGiSubEntityTraits& traits) const {
  traits.setFillType(OdGiFillType(m_fillType));
}

// Carries the colour as well, because changedTraits drops the colour bit when the layer differs.
// The colour is set after the layer, so the recorded one stands whatever setLayer does to it.
ODGI_TRAIT_RECORD_CTOR(RecTraitsSubLayer), m_layer(values.m_layer), m_color(values.m_color) {}
void RecTraitsSubLayer::apply(OdGiSubEntityTraits& traits) const {
  traits.setLayer(m_layer);
  traits.setTrueColor(m_color);
}

// Linetype and scale share one bit, so a change of either one replays both.
ODGI_TRAIT_RECORD_CTOR(RecTraitsSubLineType), m_linetype(values.m_linetype),
    m_scale(values.m_linetypeScale) {}
void RecTraitsSubLineType::apply(OdGiSubEntityTraits& traits) const {
  traits.setLineType(m_linetype);
  traits.setLineTypeScale(m_scale);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubLineWeight), m_lineWeight(values.m_lineWeight) {}
void RecTraitsSubLineWeight::apply(OdGiSubEntityTraits& traits) const {
  traits.setLineWeight(OdDb::LineWeight(m_lineWeight));
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubPlotStyle), m_type(values.m_plotStyleNameType),
    m_id(values.m_plotStyleNameId) {}
void RecTraitsSubPlotStyle::apply(OdGiSubEntityTraits& traits) const {
  traits.setPlotStyleName(OdDb::PlotStyleNameType(m_type), m_id);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubMaterial), m_material(values.m_material) {}
void RecTraitsSubMaterial::apply(OdGiSubEntityTraits& traits) const {
  traits.setMaterial(m_material);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubMapper), m_hasMapper(values.m_hasMapper),
    m_mapper(values.m_mapper) {}
// A null pointer stands for "no mapper"; m_mapper is then left out of account, whatever it holds.
void RecTraitsSubMapper::apply(OdGiSubEntityTraits& traits) const {
  traits.setMapper(m_hasMapper ? &m_mapper : nullptr);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubVisualStyle), m_visualStyle(values.m_visualStyle) {}
void RecTraitsSubVisualStyle::apply(OdGiSubEntityTraits& traits) const {
  traits.setVisualStyle(m_visualStyle);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubTransparency), m_transparency(values.m_transparency) {}
void RecTraitsSubTransparency::apply(OdGiSubEntityTraits& traits) const {
  traits.setTransparency(m_transparency);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubDrawFlags), m_drawFlags(values.m_drawFlags) {}
void RecTraitsSubDrawFlags::apply(OdGiSubEntityTraits& traits) const {
  traits.setDrawFlags(m_drawFlags);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubSelectionGeom), m_selectionGeom(values.selectionGeom()) {}
void RecTraitsSubSelectionGeom::apply(OdGiSubEntityTraits& traits) const {
  traits.setSelectionGeom(m_selectionGeom);
}

// Narrowed to the eight bits that the setter is given; traitsSetIn narrows in the same way before
// it compares.
ODGI_TRAIT_RECORD_CTOR(RecTraitsSubShadowFlags), m_shadowFlags(OdUInt8(values.m_shadowFlags)) {}
void RecTraitsSubShadowFlags::apply(OdGiSubEntityTraits& traits) const {
  traits.setShadowFlags(m_shadowFlags);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubSectionable), m_sectionable(values.sectionable()) {}
void RecTraitsSubSectionable::apply(OdGiSubEntityTraits& traits) const {
  traits.setSectionable(m_sectionable);
}

ODGI_TRAIT_RECORD_CTOR(RecTraitsSubSelectionFlags), m_selectionFlags(values.selectionFlags()) {}
void RecTraitsSubSelectionFlags::apply(OdGiSubEntityTraits& traits) const {
  traits.setSelectionFlags(m_selectionFlags);
}

#undef ODGI_TRAIT_RECORD_CTOR

// The fill plane is read from the live traits object, since OdGiSubEntityTraitsValues is not where
// this code finds it. With a null store and no notification, the record plays silently into the
// context's traits. m_normal counts only when m_hasPlane is true.
RecTraitsSubFillPlane::RecTraitsSubFillPlane(OdGiSubEntityTraits& subEntityTraits)
    : RecTraitsSubBase(nullptr, false) {
  m_hasPlane = subEntityTraits.fillPlane(m_normal);
}

void RecTraitsSubFillPlane::apply(OdGiSubEntityTraits& traits) const {
  traits.setFillPlane(m_hasPlane ? &m_normal : nullptr);
}

RecTraitsSubSecondaryTrueColor::RecTraitsSubSecondaryTrueColor(
    const OdGiSubEntityTraits& subEntityTraits)
    : RecTraitsSubBase(nullptr, false), m_color(subEntityTraits.secondaryTrueColor()) {}

void RecTraitsSubSecondaryTrueColor::apply(OdGiSubEntityTraits& traits) const {
  traits.setSecondaryTrueColor(m_color);
}

// --- Full records ------------------------------------------------------------------------------

namespace {

// Compares bit patterns, not numbers: 0.0 and -0.0 differ here although == calls them equal, and a
// NaN matches an identical NaN although == never does. A shared set therefore replays exactly the
// doubles that were recorded.
bool sameBits(double a, double b) {
  return std::bit_cast<OdUInt64>(a) == std::bit_cast<OdUInt64>(b);
}

} // namespace

// The caller gets the first reference: sharedSet puts the result in its list without addRef and
// releases it when it leaves the list.
OdGiSharedTraitsValues* OdGiSharedTraitsValues::create(const OdGiSubEntityTraitsValues& values) {
  return new OdGiSharedTraitsValues(values);
}

// fetch_sub returns the count before the subtraction, so 1 means that this was the last reference.
// The acquire-release order makes what other threads did with the set visible before it is
// deleted.
void OdGiSharedTraitsValues::release() noexcept {
  if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
    delete this;
}

// Deliberately stricter than changedTraits: it also compares the thickness, and the mapper even
// where m_hasMapper is false on both sides. A needless difference costs only one more set, while a
// false match would make a record replay another one's values.
bool OdGiSharedTraitsValues::sameAs(const OdGiSubEntityTraitsValues& values) const {
  const OdGiMapper& a = m_mapper;
  const OdGiMapper& b = values.m_mapper;
  bool sameTransform = true;
  // Both loop conditions test sameTransform, so the first differing element ends the whole
  // comparison.
  for (int row = 0; row < 4 && sameTransform; ++row)
    for (int column = 0; column < 4 && sameTransform; ++column)
      sameTransform = sameBits(a.m_transform(row, column), b.m_transform(row, column));
  return m_flags == values.m_flags && m_color == values.m_color && m_layer == values.m_layer &&
         m_linetype == values.m_linetype && m_fillType == values.m_fillType &&
         m_lineWeight == values.m_lineWeight && sameBits(m_linetypeScale, values.m_linetypeScale) &&
         sameBits(m_thickness, values.m_thickness) &&
         m_plotStyleNameType == values.m_plotStyleNameType &&
         m_plotStyleNameId == values.m_plotStyleNameId && m_material == values.m_material &&
         m_hasMapper == values.m_hasMapper && a.m_projection == b.m_projection &&
         a.m_uTiling == b.m_uTiling && a.m_vTiling == b.m_vTiling &&
         a.m_autoTransform == b.m_autoTransform && sameTransform &&
         m_visualStyle == values.m_visualStyle && m_transparency == values.m_transparency &&
         m_drawFlags == values.m_drawFlags && m_shadowFlags == values.m_shadowFlags &&
         m_selection == values.m_selection;
}

// The record keeps a reference to the shared set, not a copy. Its own count keeps the set alive
// after sharedSet has dropped it from the recent list.
RecTraits::RecTraits(OdGiSharedTraitsValues& values) : m_values(values) {
  values.addRef();
}

RecTraits::~RecTraits() {
  m_values.release();
}

namespace {

// Whether every trait a full record sets is already the current one, as each setter compares it
// (the fill type aside).
bool traitsSetIn(const OdGiSubEntityTraitsValues& values,
                 const OdGiSubEntityTraitsValues& current) {
  // Limits the m_selection comparison to the bits that play passes to setters; a difference in
  // other bits must not force the long path.
  constexpr OdUInt16 kSet = OdGiSubEntityTraitsValues::kSelectionFlagsMask |
                            OdGiSubEntityTraitsValues::kSelectionGeom |
                            OdGiSubEntityTraitsValues::kSectionable;
  // The mapper is compared only when the record has one, because otherwise play would pass null
  // and its contents would not matter.
  return current.m_color.color() == values.m_color.color() && current.m_layer == values.m_layer &&
         current.m_linetype == values.m_linetype &&
         current.m_linetypeScale == values.m_linetypeScale &&
         current.m_lineWeight == values.m_lineWeight &&
         current.m_plotStyleNameType == values.m_plotStyleNameType &&
         current.m_plotStyleNameId == values.m_plotStyleNameId &&
         current.m_material == values.m_material && current.m_hasMapper == values.m_hasMapper &&
         (!values.m_hasMapper || values.m_mapper == current.m_mapper) &&
         current.m_visualStyle == values.m_visualStyle &&
         current.m_transparency.value() == values.m_transparency.value() &&
         current.m_drawFlags == values.m_drawFlags &&
         current.m_shadowFlags == OdUInt8(values.m_shadowFlags) &&
         (current.m_selection & kSet) == (values.m_selection & kSet);
}

} // namespace

void RecTraits::play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const {
  if (!context)
    return;
  OdGiSubEntityTraits& traits = context->subEntityTraits();
  // The context may have no such set to offer; null leads to the long path, which sets each trait
  // without comparing.
  const OdGiSubEntityTraitsValues* current = context->traitsAsSet();
  if (current && traitsSetIn(m_values, *current)) {
    // The other setters would change nothing; a vectoriser's fill type setter may do more.
    traits.setFillType(OdGiFillType(m_values.m_fillType));
    // Sent on the short path too, so the context is notified after a full record whichever path
    // was taken.
    context->onTraitsModified();
    return;
  }
  traits.setTrueColor(m_values.m_color);
  traits.setFillType(OdGiFillType(m_values.m_fillType));
  traits.setLayer(m_values.m_layer);
  traits.setLineType(m_values.m_linetype);
  traits.setLineTypeScale(m_values.m_linetypeScale);
  traits.setLineWeight(OdDb::LineWeight(m_values.m_lineWeight));
  traits.setPlotStyleName(OdDb::PlotStyleNameType(m_values.m_plotStyleNameType),
                          m_values.m_plotStyleNameId);
  traits.setMaterial(m_values.m_material);
  traits.setMapper(m_values.m_hasMapper ? &m_values.m_mapper : nullptr);
  traits.setVisualStyle(m_values.m_visualStyle);
  traits.setTransparency(m_values.m_transparency);
  traits.setDrawFlags(m_values.m_drawFlags);
  traits.setSelectionGeom(m_values.selectionGeom());
  traits.setShadowFlags(OdUInt8(m_values.m_shadowFlags));
  traits.setSectionable(m_values.sectionable());
  traits.setSelectionFlags(m_values.selectionFlags());
  // One notification after the last setter, so the context never reacts to a half-applied set.
  context->onTraitsModified();
}

// Takes a snapshot of the store's values besides the pointer, since the store goes on changing
// with later recording and playing.
RecByLayerTraits::RecByLayerTraits(OdGiSubEntityTraitsForData& store)
    : m_store(&store), m_values(store.values()) {}

void RecByLayerTraits::play(OdGiConveyorGeometry&, OdGiConveyorContext* context) const {
  auto* store = const_cast<OdGiSubEntityTraitsForData*>(m_store.get());
  // Puts the whole store back to its state at recording time. Single-trait records for the same
  // store change one trait each, so they rely on this record having been played before them.
  store->values() = m_values;
  // The cast gives null for a null context as well as for a context that is no OdGiBaseVectorizer;
  // the store has been updated by then in either case.
  if (auto* vectorizer = dynamic_cast<OdGiBaseVectorizer*>(context))
    vectorizer->setByBlockTraits(&store->values());
}

// --- Recorders ---------------------------------------------------------------------------------

void OdGiTraitsRecorder::reset() {
  // Unprimed, the recorder writes a full record next time without comparing, so the old recorded
  // values can stay where they are.
  m_primed = false;
  m_secondaryColorValid = false;
  m_fillPlaneFlags = 0;
}

// Tells whether the secondary colour needs a record. With compareOnly the remembered state is left
// untouched, so the question can be asked without recording anything.
bool OdGiTraitsRecorder::secondaryColorChanged(const OdGiSubEntityTraitsValues& traits,
                                               const OdGiSubEntityTraits& subEntityTraits,
                                               bool compareOnly) {
  // Without this draw flag the colour is ignored and the remembered one is forgotten. When the
  // flag comes back, the colour is recorded again even if it is the same as before.
  if (!(traits.m_drawFlags & 0x8000)) {
    if (!compareOnly)
      m_secondaryColorValid = false;
    return false;
  }
  const OdCmPackedColor color = subEntityTraits.secondaryTrueColor();
  if (m_secondaryColorValid && color == m_secondaryColor)
    return false;
  if (!compareOnly) {
    m_secondaryColor = color;
    m_secondaryColorValid = true;
  }
  return true;
}

// Unchanged means that both sides have no plane, or both have one with equal normals. After a
// reset the remembered state is "no plane", so an absent plane adds no record then.
bool OdGiTraitsRecorder::fillPlaneChanged(OdGiSubEntityTraits& subEntityTraits, bool compareOnly) {
  OdGeVector3d normal;
  const bool present = subEntityTraits.fillPlane(normal);
  const bool recorded = (m_fillPlaneFlags & 1) != 0;
  if (present == recorded && (!present || normal.isEqualTo(m_fillNormal)))
    return false;
  if (!compareOnly) {
    // The normal is replaced only when there is a plane; with the flag clear, the old one left
    // behind is not compared again.
    m_fillPlaneFlags = present ? 1 : 0;
    if (present)
      m_fillNormal = normal;
  }
  return true;
}

// Returns one bit for each trait to be recorded, 0 for none. Without subEntityTraits the secondary
// colour and the fill plane are not looked at.
OdUInt32 OdGiTraitsRecorder::changedTraits(const OdGiSubEntityTraitsValues& traits,
                                           OdGiSubEntityTraits* subEntityTraits, bool compareOnly) {
  const OdGiSubEntityTraitsValues& old = recordedValues();
  // Starts with the traits named by setAttributeMask, which are recorded even where they equal the
  // old values.
  OdUInt32 bits = m_forcedMask;
  if (!(traits.m_color == old.m_color))
    bits |= kTrueColor;
  if (traits.m_fillType != old.m_fillType)
    bits |= kFillType;
  // The layer record sets the colour too, so the colour bit goes, even a forced one. If layer and
  // colour both change, the result is kLayer alone and one record instead of two.
  if (traits.m_layer != old.m_layer) {
    bits |= kLayer;
    bits &= ~OdUInt32(kTrueColor);
  }
  if (traits.m_linetype != old.m_linetype || traits.m_linetypeScale != old.m_linetypeScale)
    bits |= kLineType;
  if (traits.m_lineWeight != old.m_lineWeight)
    bits |= kLineWeight;
  if (traits.m_plotStyleNameType != old.m_plotStyleNameType ||
      traits.m_plotStyleNameId != old.m_plotStyleNameId)
    bits |= kPlotStyle;
  if (traits.m_material != old.m_material)
    bits |= kMaterial;
  // Mappers are not compared: one on either side is enough to record. While the traits have a
  // mapper the result is therefore never 0, and only "none before, none now" counts as unchanged.
  if (traits.m_hasMapper || old.m_hasMapper)
    bits |= kMapper;
  if (traits.m_visualStyle != old.m_visualStyle)
    bits |= kVisualStyle;
  if (traits.m_transparency.value() != old.m_transparency.value())
    bits |= kTransparency;
  if (traits.m_drawFlags != old.m_drawFlags)
    bits |= kDrawFlags;
  if (traits.selectionGeom() != old.selectionGeom())
    bits |= kSelectionGeom;
  if (traits.m_shadowFlags != old.m_shadowFlags)
    bits |= kShadowFlags;
  if (traits.sectionable() != old.sectionable())
    bits |= kSectionable;
  if (traits.selectionFlags() != old.selectionFlags())
    bits |= kSelectionFlags;
  if (subEntityTraits) {
    if (secondaryColorChanged(traits, *subEntityTraits, compareOnly))
      bits |= kSecondaryColor;
    if (fillPlaneChanged(*subEntityTraits, compareOnly))
      bits |= kFillPlane;
  }
  return bits;
}

// Appends the record for one bit, then copies that trait into recorded(). The caller passes last
// for the final single-trait record, which is built as the notifying TM variant.
void OdGiTraitsRecorder::appendSingle(OdGiMetafiler& metafiler, OdUInt32 bit, bool last,
                                      const OdGiSubEntityTraitsValues& traits,
                                      OdGiSubEntityTraits* subEntityTraits) {
  OdGiSubEntityTraitsForData* target = store();
  OdGiSubEntityTraitsValues& values = recorded();
  CBaseRecord* record = nullptr;
// The cast gives both arms of the conditional a common pointer type.
#define ODGI_SINGLE(Bit, Name)                                                                     \
  case Bit:                                                                                        \
    record = last ? static_cast<CBaseRecord*>(new Name##TM(target, traits, subEntityTraits))       \
                  : new Name(target, false, traits, subEntityTraits);                              \
    break;
  switch (bit) {
    ODGI_SINGLE(kTrueColor, RecTraitsSubTrueColor)
    ODGI_SINGLE(kFillType, RecTraitsSubFillType)
    ODGI_SINGLE(kLayer, RecTraitsSubLayer)
    ODGI_SINGLE(kLineType, RecTraitsSubLineType)
    ODGI_SINGLE(kLineWeight, RecTraitsSubLineWeight)
    ODGI_SINGLE(kPlotStyle, RecTraitsSubPlotStyle)
    ODGI_SINGLE(kMaterial, RecTraitsSubMaterial)
    ODGI_SINGLE(kMapper, RecTraitsSubMapper)
    ODGI_SINGLE(kVisualStyle, RecTraitsSubVisualStyle)
    ODGI_SINGLE(kTransparency, RecTraitsSubTransparency)
    ODGI_SINGLE(kDrawFlags, RecTraitsSubDrawFlags)
    ODGI_SINGLE(kSelectionGeom, RecTraitsSubSelectionGeom)
    ODGI_SINGLE(kShadowFlags, RecTraitsSubShadowFlags)
    ODGI_SINGLE(kSectionable, RecTraitsSubSectionable)
    ODGI_SINGLE(kSelectionFlags, RecTraitsSubSelectionFlags)
  default:
    // Bits without a case here, such as the secondary colour and the fill plane, add nothing and
    // leave recorded() alone; recordTraits writes those two itself.
    return;
  }
#undef ODGI_SINGLE
  // Ownership passes to the metafiler here, so the record must not be used afterwards.
  metafiler.addRecord(record);

  // Copies just the fields that the new record carries, so that recorded() matches what a player
  // holds after it.
  switch (bit) {
  case kTrueColor:
    values.m_color = traits.m_color;
    break;
  case kFillType:
    values.m_fillType = traits.m_fillType;
    break;
  case kLayer:
    values.m_layer = traits.m_layer;
    // Needed because the layer record carries the colour. Suppose red was recorded and a new layer
    // comes with blue: if red stayed here, a later return to red would look unchanged and the
    // player would keep blue.
    values.m_color = traits.m_color;
    break;
  case kLineType:
    values.m_linetype = traits.m_linetype;
    values.m_linetypeScale = traits.m_linetypeScale;
    break;
  case kLineWeight:
    values.m_lineWeight = traits.m_lineWeight;
    break;
  case kPlotStyle:
    values.m_plotStyleNameType = traits.m_plotStyleNameType;
    values.m_plotStyleNameId = traits.m_plotStyleNameId;
    break;
  case kMaterial:
    values.m_material = traits.m_material;
    break;
  case kMapper:
    values.m_hasMapper = traits.m_hasMapper;
    // A mapper left behind is harmless, as changedTraits looks only at m_hasMapper.
    if (traits.m_hasMapper)
      values.m_mapper = traits.m_mapper;
    break;
  case kVisualStyle:
    values.m_visualStyle = traits.m_visualStyle;
    break;
  case kTransparency:
    values.m_transparency = traits.m_transparency;
    break;
  case kDrawFlags:
    values.m_drawFlags = traits.m_drawFlags;
    break;
  case kSelectionGeom:
    // m_selection packs three traits that are recorded separately. Only this one's bits are
    // replaced; copying the whole word would mark the other two as recorded before their records
    // exist.
    values.m_selection =
        OdUInt16((values.m_selection & ~OdGiSubEntityTraitsValues::kSelectionGeom) |
                 (traits.m_selection & OdGiSubEntityTraitsValues::kSelectionGeom));
    break;
  case kShadowFlags:
    values.m_shadowFlags = traits.m_shadowFlags;
    break;
  case kSectionable:
    values.m_selection = OdUInt16((values.m_selection & ~OdGiSubEntityTraitsValues::kSectionable) |
                                  (traits.m_selection & OdGiSubEntityTraitsValues::kSectionable));
    break;
  case kSelectionFlags:
    // selectionFlags() is merged without a shift, so it has to return its bits in the position of
    // the mask.
    values.m_selection =
        OdUInt16((values.m_selection & ~OdGiSubEntityTraitsValues::kSelectionFlagsMask) |
                 traits.selectionFlags());
    break;
  default:
    break;
  }
}

// Returns whether anything was recorded. A disabled recorder returns at once and keeps its forced
// mask for later.
bool OdGiTraitsRecorder::recordTraits(OdGiMetafiler& metafiler,
                                      const OdGiSubEntityTraitsValues& traits,
                                      OdGiSubEntityTraits* subEntityTraits) {
  if (!m_enabled)
    return false;
  OdUInt32 bits = 0;
  bool full = true;
  if (m_primed) {
    bits = changedTraits(traits, subEntityTraits);
    if (bits == 0)
      return false;
    // The count includes forced traits, the secondary colour and the fill plane. A new layer,
    // linetype and line weight count as 3, even if the colour changed along with the layer.
    full = std::popcount(bits) >= kFullRecordThreshold;
  } else if (subEntityTraits) {
    // A full record carries neither of these two, so they are checked even when the other traits
    // are written without comparison.
    if (secondaryColorChanged(traits, *subEntityTraits, false))
      bits |= kSecondaryColor;
    if (fillPlaneChanged(*subEntityTraits, false))
      bits |= kFillPlane;
  }

  if (!full) {
    // The last single-trait record notifies; the secondary colour and the fill plane records
    // that follow never do, so they must not hold that place.
    int remaining = std::popcount(bits & ((kSelectionFlags << 1) - 1));
    // Relies on the single-trait bits lying between kTrueColor and kSelectionFlags. With two of
    // them set, remaining is 2 at the first and 1 at the second, so the second becomes the last.
    for (OdUInt32 bit = kTrueColor; bit <= kSelectionFlags; bit <<= 1) {
      if (!(bits & bit))
        continue;
      appendSingle(metafiler, bit, remaining == 1, traits, subEntityTraits);
      --remaining;
    }
  } else {
    // Has to come before saveFull, which builds its record from the recorded values and not from
    // the argument.
    recorded() = traits;
  }
  // These follow the single-trait records but precede a full one, so the notification that
  // RecTraits sends when played comes after them.
  if (subEntityTraits) {
    if (bits & kSecondaryColor)
      metafiler.addRecord(new RecTraitsSubSecondaryTrueColor(*subEntityTraits));
    if (bits & kFillPlane)
      metafiler.addRecord(new RecTraitsSubFillPlane(*subEntityTraits));
  }
  if (full) {
    saveFull(metafiler);
    // Only after a full record is each field of recorded() known to match the player, which later
    // comparisons depend on.
    m_primed = true;
  }
  // A forced mask serves one recording; kept longer, it would write the same traits again each
  // time.
  m_forcedMask = 0;
  return true;
}

// Finds the traits for which a primitive brings its own values per edge, face or vertex, so that
// the next recordTraits writes them again even if they seem unchanged. Colours may come from any
// of the three, layers from edges or faces, linetypes from edges, and the rest from faces.
OdUInt32 OdGiTraitsRecorder::setAttributeMask(const OdGiEdgeData* edgeData,
                                              const OdGiFaceData* faceData,
                                              const OdGiVertexData* vertexData) {
  OdUInt32 mask = 0;
  if ((edgeData && (edgeData->colors() || edgeData->trueColors())) ||
      (faceData && (faceData->colors() || faceData->trueColors())) ||
      (vertexData && vertexData->trueColors()))
    mask |= kTrueColor;
  if ((edgeData && edgeData->layerIds()) || (faceData && faceData->layerIds()))
    mask |= kLayer;
  if (edgeData && edgeData->linetypeIds())
    mask |= kLineType;
  if (faceData && faceData->materials())
    mask |= kMaterial;
  if (faceData && faceData->mappers())
    mask |= kMapper;
  if (faceData && faceData->transparency())
    mask |= kTransparency;
  // Replaces the previous mask instead of adding to it; a primitive without such data clears it.
  m_forcedMask = mask;
  return mask;
}

// Gives up only the list's references; sets still used by RecTraits records live on.
OdGiTraitsRecorderForSubEntityTraits::~OdGiTraitsRecorderForSubEntityTraits() {
  for (OdGiSharedTraitsValues* set : m_recent)
    if (set)
      set->release();
}

// Finds a set equal to m_values among the recent ones or creates it, and moves it to the front. In
// a list A, B, C, D, a match with C gives C, A, B, D, while a new E drops D and gives E, A, B, C.
OdGiSharedTraitsValues& OdGiTraitsRecorderForSubEntityTraits::sharedSet() {
  int found = 0;
  // The list fills from the front without gaps, so the first null slot ends the search.
  while (found < kRecentSets && m_recent[found] && !m_recent[found]->sameAs(m_values))
    ++found;
  OdGiSharedTraitsValues* set = nullptr;
  if (found < kRecentSets && m_recent[found]) {
    set = m_recent[found];
  } else {
    set = OdGiSharedTraitsValues::create(m_values);
    // A new set takes the place of the least recently used one, whose slot is still null until the
    // list is full.
    found = kRecentSets - 1;
    if (m_recent[found])
      m_recent[found]->release();
  }
  for (int i = found; i > 0; --i)
    m_recent[i] = m_recent[i - 1];
  m_recent[0] = set;
  // The reference returned belongs to the list. A caller that keeps it needs its own addRef, as
  // the RecTraits constructor does, because later calls may release the set.
  return *set;
}

void OdGiTraitsRecorderForSubEntityTraits::saveFull(OdGiMetafiler& metafiler) {
  metafiler.addRecord(new RecTraits(sharedSet()));
}

// Starts disabled, so recordTraits does nothing until ByBlock recording is switched on.
OdGiTraitsRecorderForByBlockTraits::OdGiTraitsRecorderForByBlockTraits()
    : m_store(OdRxObjectImpl<OdGiSubEntityTraitsForData>::createObject()) {
  setEnabled(false);
}

void OdGiTraitsRecorderForByBlockTraits::reset() {
  OdGiTraitsRecorder::reset();
  setEnabled(false);
  // A new store, not a cleared one: records already written point to the old store and overwrite
  // it when played, so later recording must not share it.
  m_store = OdRxObjectImpl<OdGiSubEntityTraitsForData>::createObject();
}

// The record copies the store's values as they are now, so they must already be the new ones.
void OdGiTraitsRecorderForByBlockTraits::saveFull(OdGiMetafiler& metafiler) {
  metafiler.addRecord(new RecByLayerTraits(*m_store));
}
