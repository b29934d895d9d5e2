/*
 * Refreshes and draws a tree of cached settings: the viewport node holds a record with the ids of
 * up to four children, and each child holds what it read from its own drawable. An update drops
 * data whose drawable changed or now reports something else, then has the drawable fill a new
 * traits object and keeps the result. The viewport's record comes first, because it supplies the
 * ids through which the children's drawables are opened. Display works from the cached data, so a
 * change in a drawable shows only after an update.
 */
#include "graphics/system/properties/OdGsProperties.h"

#include "graphics/system/backgrounds/OdGsBackground.h"
#include "graphics/system/vectorizer/OdGsBaseVectorizer.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/system/visualstyle/OdGiVisualStyleDataContainer.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdGsProperties, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGsVisualStyleProperties, OdGsProperties,
                   OdGsVisualStyleProperties::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsBackgroundProperties, OdGsProperties,
                   OdGsBackgroundProperties::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsRenderEnvironmentProperties, OdGsProperties,
                   OdGsRenderEnvironmentProperties::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsRenderSettingsProperties, OdGsProperties,
                   OdGsRenderSettingsProperties::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdGsViewportProperties, OdGsProperties,
                   OdGsViewportProperties::pseudoConstructor)

namespace {

// A traits object of the class (OdError 254 while it is not registered, 63 for another class).
template <class Traits>
OdSmartPtr<Traits> newTraits(OdRxClass* descriptor) {
  OdRxObjectPtr object = OdRxClassMembers::createInstanceOf(descriptor);
  if (!object)
    throw OdError(eNotInitializedYet);
  return Traits::castChecked(object.get());
}

// The drawable's traits of the class, filled by its setAttributes.
template <class Traits>
OdSmartPtr<Traits> traitsOf(const OdGiDrawable& drawable) {
  OdSmartPtr<Traits> traits = newTraits<Traits>(Traits::classDescriptor());
  drawable.setAttributes(traits.get());
  return traits;
}

// A child of the viewport made through its class (OdError 254 unregistered, 63 another class).
OdGsPropertiesPtr newProperties(OdRxClass* descriptor) {
  OdRxObjectPtr object = OdRxClassMembers::createInstanceOf(descriptor);
  if (!object)
    throw OdError(eNotInitializedYet);
  return OdGsProperties::castChecked(object.get());
}

// The background record of the drawable's type read from its traits; OdError 5 for another
// type.
OdGsBackgroundProperties::Record backgroundRecordOf(const OdGiDrawable& drawable) {
  // The cases follow the order of the variant's alternatives, which is also that of the drawer
  // kinds: type 11 gives the sky data, alternative 4, and drawerKindOf(11) is 4 too. A new type
  // needs a case in both switches.
  switch (OdInt32(drawable.drawableType())) {
  case 5:
    return traitsOf<OdGiSolidBackgroundTraitsImpl>(drawable)->data();
  case 6:
    return traitsOf<OdGiGradientBackgroundTraitsImpl>(drawable)->data();
  case 7:
    return traitsOf<OdGiImageBackgroundTraitsImpl>(drawable)->data();
  case 8:
    return traitsOf<OdGiGroundPlaneBackgroundTraitsImpl>(drawable)->data();
  case 11:
    return traitsOf<OdGiSkyBackgroundTraitsImpl>(drawable)->data();
  default:
    throw OdError(eInvalidInput);
  }
}

bool sameEnvironmentMap(const OdGiMaterialTexture* a, const OdGiMaterialTexture* b) {
  // Two missing maps are equal and a missing one differs from a present one; only two present maps
  // are compared by content.
  if (!a || !b)
    return a == b;
  return a->isEqual(b);
}

} // namespace

// --- OdGsProperties -----------------------------------------------------------------------------

OdSmartPtr<OdGsProperties> OdGsProperties::propertiesForKind(OdInt32) const {
  return OdSmartPtr<OdGsProperties>();
}

// Takes no reference on the drawable: m_drawable serves to recognise the same object at the next
// update, m_reference to reach it again later. A drawable that is not persistent must therefore
// stay alive as long as it may be asked for here.
void OdGsProperties::setUnderlyingDrawable(const OdGiDrawable* drawable, OdGiContext* context) {
  if (!drawable) {
    m_reference = nullptr;
    m_drawable = nullptr;
    m_context = nullptr;
    m_persistent = false;
    return;
  }
  // Decides how m_reference is to be read, as an id or as an address, so the flag and the
  // reference must change together.
  m_persistent = drawable->isPersistent();
  m_reference =
      m_persistent ? static_cast<const void*>(drawable->id()) : static_cast<const void*>(drawable);
  m_context = context;
  m_drawable = drawable;
  m_drawableType = drawable->drawableType();
}

OdGiDrawablePtr OdGsProperties::underlyingDrawable() const {
  // The context is required even for a drawable kept by address, so properties updated without a
  // view give null here.
  if (!m_context || !m_reference)
    return OdGiDrawablePtr();
  if (m_persistent)
    return m_context->openDrawable(static_cast<OdDbStub*>(const_cast<void*>(m_reference)));
  return OdGiDrawablePtr(static_cast<OdGiDrawable*>(const_cast<void*>(m_reference)));
}

OdDbStub* OdGsProperties::underlyingDrawableId() const {
  return m_persistent ? static_cast<OdDbStub*>(const_cast<void*>(m_reference)) : nullptr;
}

// --- leaves ---------------------------------------------------------------------------------

OdSmartPtr<OdGsProperties> OdGsLeafProperties::propertiesForKind(OdInt32 kindValue) const {
  // Compares for equality and does not test bits: a mask such as 6 matches no leaf.
  if (kindValue != kind())
    return OdSmartPtr<OdGsProperties>();
  return OdSmartPtr<OdGsProperties>(
      const_cast<OdGsProperties*>(static_cast<const OdGsProperties*>(this)));
}

// A non-null result also guarantees that data is held, so the isStale overrides may dereference
// their record after testing it.
OdGiDrawablePtr OdGsLeafProperties::comparableDrawable() const {
  if (!hasData() || !hasUnderlyingDrawable())
    return OdGiDrawablePtr();
  return underlyingDrawable();
}

// Without a context the drawable cannot be reached again, so isStale answers true and each update
// fetches anew. A null drawable after an earlier one counts as changed: the data is dropped, the
// reference cleared and nothing fetched.
void OdGsLeafProperties::update(const OdGiDrawable* drawable, OdGsViewImpl* view, OdUInt32 flags) {
  if (!(flags & OdUInt32(kind())))
    return;
  // The address test comes first because isStale reopens the drawable and has it fill a whole
  // traits object. Before a first drawable is given the test is skipped, so a style put in by
  // setVisualStyle survives the update.
  if (this->drawable() && (isUnderlyingDrawableChanged(drawable) || isStale()))
    dropData();
  if (hasData())
    return;
  // Set before the fetch. If fetchData throws, no data is held, so the next update finds the leaf
  // stale and tries again.
  setUnderlyingDrawable(drawable, view ? view->userGiContext() : nullptr);
  if (!drawable)
    return;
  // Keeps the drawable referenced while its setAttributes runs.
  OdGiDrawablePtr hold(const_cast<OdGiDrawable*>(drawable));
  fetchData(*drawable);
}

// Visual style.

OdRxObjectPtr OdGsVisualStyleProperties::pseudoConstructor() {
  return OdRxObjectImpl<OdGsVisualStyleProperties>::createObject();
}

void OdGsVisualStyleProperties::fetchData(const OdGiDrawable& drawable) {
  auto traits = traitsOf<OdGiVisualStyleTraitsImpl>(drawable);
  setVisualStyle(traits->visualStyleObject());
}

// The existence of the cell is what hasData reports, not the style in it. A drawable without a
// style thus leaves a cell holding null, which counts as fetched.
void OdGsVisualStyleProperties::setVisualStyle(const OdGiVisualStyle* style) {
  if (!m_cell)
    m_cell = std::make_unique<const OdGiVisualStyle*>(nullptr);
  *m_cell = style;
}

bool OdGsVisualStyleProperties::isStale() const {
  OdGiDrawablePtr drawable = comparableDrawable();
  if (!drawable)
    return true;
  const OdGiVisualStyle* current =
      traitsOf<OdGiVisualStyleTraitsImpl>(*drawable)->visualStyleObject();
  const OdGiVisualStyle* held = visualStyle();
  // With a style missing on either side there is nothing to compare by content: two nulls are up
  // to date, one null is stale.
  if (!current || !held)
    return current != held;
  return !held->isEqualTo(*current);
}

void OdGsVisualStyleProperties::display(OdGsBaseVectorizer& vectorizer,
                                        OdGsPropertiesDirectRenderOutput*, OdUInt32 flags) {
  if ((flags & kKindVisualStyle) && visualStyle())
    vectorizer.setVisualStyleHook(*visualStyle());
}

// Background.

OdGsBackgroundProperties::OdGsBackgroundProperties() = default;
// Defined here, where OdGsBackground is a complete type; the header only forward-declares the type
// that m_background points to.
OdGsBackgroundProperties::~OdGsBackgroundProperties() = default;

OdRxObjectPtr OdGsBackgroundProperties::pseudoConstructor() {
  return OdRxObjectImpl<OdGsBackgroundProperties>::createObject();
}

OdInt32 OdGsBackgroundProperties::drawerKindOf(OdInt32 drawableType) {
  switch (drawableType) {
  case 5:
    return 0;
  case 6:
    return 1;
  case 7:
    return 2;
  case 8:
    return 3;
  case 11:
    return 4;
  default:
    throw OdError(eInvalidInput);
  }
}

// Record and drawer belong to the same background type, so they are dropped together.
void OdGsBackgroundProperties::dropData() {
  m_record.reset();
  m_background.release();
}

// The steps that can throw come before the record is stored. Since hasData looks at m_record
// alone, a record is never seen without the drawer made for it.
void OdGsBackgroundProperties::fetchData(const OdGiDrawable& drawable) {
  const OdInt32 drawerKind = drawerKindOf(drawable.drawableType());
  auto record = std::make_unique<Record>(backgroundRecordOf(drawable));
  m_background = OdGsBackgroundImpl::createForKind(drawerKind);
  m_record = std::move(record);
}

bool OdGsBackgroundProperties::isStale() const {
  OdGiDrawablePtr drawable = comparableDrawable();
  if (!drawable)
    return true;
  // Variants holding different alternatives are unequal, so a drawable that turns from type 5 into
  // type 6 is stale whatever its colours.
  return !(backgroundRecordOf(*drawable) == *m_record);
}

void OdGsBackgroundProperties::display(OdGsBaseVectorizer& vectorizer,
                                       OdGsPropertiesDirectRenderOutput* directOutput,
                                       OdUInt32 flags) {
  if (!(flags & kKindBackground))
    return;
  OdGiVisualStyleDataContainer style;
  // hasView is tested first, as view() is asked for only when there is one. Without a view or a
  // style the display settings do not matter and the background is drawn.
  const bool hasStyle = vectorizer.hasView() && vectorizer.view().visualStyle(style);
  if (hasStyle && !style.displayStyle().isDisplaySettingsFlagSet(1))
    return;
  if (!m_background || !m_record)
    return;
  // Reopened for this call only, and null when there is no context or the id no longer opens; what
  // is drawn comes with the cached record.
  OdGiDrawablePtr drawable = underlyingDrawable();
  m_background->display(vectorizer, drawable.get(), *m_record, directOutput);
}

// Render environment.

OdRxObjectPtr OdGsRenderEnvironmentProperties::pseudoConstructor() {
  return OdRxObjectImpl<OdGsRenderEnvironmentProperties>::createObject();
}

void OdGsRenderEnvironmentProperties::fetchData(const OdGiDrawable& drawable) {
  // The traits object is a temporary that lives to the end of this statement, so its data has to
  // be copied into the record here.
  m_record = std::make_unique<OdGiRenderEnvironmentTraitsData>(
      traitsOf<OdGiRenderEnvironmentTraitsImpl>(drawable)->data());
}

bool OdGsRenderEnvironmentProperties::isStale() const {
  OdGiDrawablePtr drawable = comparableDrawable();
  if (!drawable)
    return true;
  const OdGiRenderEnvironmentTraitsData current =
      traitsOf<OdGiRenderEnvironmentTraitsImpl>(*drawable)->data();
  const OdGiRenderEnvironmentTraitsData& held = *m_record;
  // Numbers and colours must match exactly, so the smallest change of a distance causes a refresh.
  // The map is held by pointer and goes through sameEnvironmentMap, so that an equal map at
  // another address is not taken for a change.
  return !(held.m_firstSwitch == current.m_firstSwitch &&
           held.m_secondSwitch == current.m_secondSwitch && held.m_color == current.m_color &&
           held.m_near == current.m_near && held.m_far == current.m_far &&
           held.m_secondNear == current.m_secondNear && held.m_secondFar == current.m_secondFar &&
           sameEnvironmentMap(held.m_environmentMap.get(), current.m_environmentMap.get()));
}

// Render settings.

OdRxObjectPtr OdGsRenderSettingsProperties::pseudoConstructor() {
  return OdRxObjectImpl<OdGsRenderSettingsProperties>::createObject();
}

void OdGsRenderSettingsProperties::fetchData(const OdGiDrawable& drawable) {
  m_record = std::make_unique<OdGiMentalRayRenderSettingsTraitsData>(
      traitsOf<OdGiMentalRayRenderSettingsTraitsImpl>(drawable)->data());
}

bool OdGsRenderSettingsProperties::isStale() const {
  OdGiDrawablePtr drawable = comparableDrawable();
  if (!drawable)
    return true;
  return !(traitsOf<OdGiMentalRayRenderSettingsTraitsImpl>(*drawable)->data() == *m_record);
}

void OdGsRenderSettingsProperties::display(OdGsBaseVectorizer& vectorizer,
                                           OdGsPropertiesDirectRenderOutput* directOutput,
                                           OdUInt32 flags) {
  if ((flags & kKindRenderSettings) && m_record && m_record->m_fifthFlag)
    drawDiagnosticGrid(vectorizer, directOutput);
}

// --- viewport -----------------------------------------------------------------------------------

namespace {

// Ties a kind bit to the viewport record's member holding the child's id and to the class that
// makes the child. The class is kept as a function, so the descriptor is asked for when a child is
// made and not while the table is initialised.
struct ChildRow {
  OdGsProperties::Kind kind;
  OdDbStub* OdGiViewportTraitsData::*id;
  OdRxClass* (*descriptor)();
};

// Background, visual style, render environment, render settings: the order of the children.
const ChildRow kChildRows[4] = {
    {OdGsProperties::kKindBackground, &OdGiViewportTraitsData::m_background,
     &OdGsBackgroundProperties::classDescriptor},
    {OdGsProperties::kKindVisualStyle, &OdGiViewportTraitsData::m_visualStyle,
     &OdGsVisualStyleProperties::classDescriptor},
    {OdGsProperties::kKindRenderEnvironment, &OdGiViewportTraitsData::m_renderEnvironment,
     &OdGsRenderEnvironmentProperties::classDescriptor},
    {OdGsProperties::kKindRenderSettings, &OdGiViewportTraitsData::m_renderSettings,
     &OdGsRenderSettingsProperties::classDescriptor},
};

// The row number is also the index into m_children: kind 8 gives 2. The viewport's own kind 1 and
// masks such as 6 give -1.
int childIndexOf(OdInt32 kind) {
  for (int index = 0; index < 4; ++index)
    if (kChildRows[index].kind == kind)
      return index;
  return -1;
}

} // namespace

OdRxObjectPtr OdGsViewportProperties::pseudoConstructor() {
  return OdRxObjectImpl<OdGsViewportProperties>::createObject();
}

OdSmartPtr<OdGsProperties> OdGsViewportProperties::propertiesForKind(OdInt32 kindValue) const {
  if (kindValue == kKindViewport)
    return OdSmartPtr<OdGsProperties>(
        const_cast<OdGsProperties*>(static_cast<const OdGsProperties*>(this)));
  // Null also comes back for a known kind whose child has not been made or was released.
  const int index = childIndexOf(kindValue);
  return index < 0 ? OdSmartPtr<OdGsProperties>() : m_children[index];
}

// The children go with the record because they were opened through its ids; the next update makes
// them anew.
void OdGsViewportProperties::dropData() {
  m_record.reset();
  for (OdGsPropertiesPtr& each : m_children)
    each.release();
}

bool OdGsViewportProperties::isStale() const {
  if (!m_record || !hasUnderlyingDrawable())
    return true;
  OdGiDrawablePtr drawable = underlyingDrawable();
  if (!drawable)
    return true;
  // Only the ids of the children are compared here. A change inside a background or style is found
  // by that child's own isStale during the update.
  const OdGiViewportTraitsData current = traitsOf<OdGiViewportTraitsImpl>(*drawable)->data();
  const OdGiViewportTraitsData& held = *m_record;
  // The tone-operator parameters are not compared.
  return !(held.m_background == current.m_background &&
           held.m_defaultLightingOn == current.m_defaultLightingOn &&
           held.m_defaultLightingType == current.m_defaultLightingType &&
           held.m_ambientLightColor == current.m_ambientLightColor &&
           held.m_brightness == current.m_brightness && held.m_contrast == current.m_contrast &&
           held.m_renderEnvironment == current.m_renderEnvironment &&
           held.m_renderSettings == current.m_renderSettings &&
           held.m_visualStyle == current.m_visualStyle);
}

void OdGsViewportProperties::update(const OdGiDrawable* drawable, OdGsViewImpl* view,
                                    OdUInt32 flags) {
  // The viewport bit gates the children as well: flags 2 refresh nothing, while flags 3 refresh
  // the viewport and its background.
  if (!(flags & kKindViewport))
    return;
  if (this->drawable() && (isUnderlyingDrawableChanged(drawable) || isStale()))
    dropData();
  // The record is read only when none is held, but the loop below runs either way, since a child's
  // drawable can change while the viewport stays the same.
  if (!m_record) {
    setUnderlyingDrawable(drawable, view ? view->userGiContext() : nullptr);
    if (!drawable)
      return;
    OdGiDrawablePtr hold(const_cast<OdGiDrawable*>(drawable));
    m_record = std::make_unique<OdGiViewportTraitsData>(
        traitsOf<OdGiViewportTraitsImpl>(*drawable)->data());
  }
  // Without a view there is no context to open the ids with, so the children stay as they are.
  if (!drawable || !view)
    return;
  OdGiContext* context = view->userGiContext();
  for (int index = 0; index < 4; ++index) {
    const ChildRow& row = kChildRows[index];
    // A child whose bit is missing keeps its old data, even if the viewport now names another
    // drawable or none for it.
    if (!(flags & OdUInt32(row.kind)))
      continue;
    OdDbStub* id = (*m_record).*row.id;
    // The viewport names nothing of this kind, so an earlier child must not go on being displayed.
    if (!id) {
      m_children[index].release();
      continue;
    }
    if (!m_children[index])
      m_children[index] = newProperties(row.descriptor());
    OdGiDrawablePtr opened = context ? context->openDrawable(id) : OdGiDrawablePtr();
    // An id that does not open is treated like a missing one; keeping the child would show
    // settings that can no longer be checked.
    if (!opened) {
      m_children[index].release();
      continue;
    }
    // The child sees the opened drawable only during this call. A persistent one is remembered by
    // id, and if it later opens at another address it counts as changed and is fetched again.
    m_children[index]->update(opened.get(), view, flags);
  }
}

void OdGsViewportProperties::display(OdGsBaseVectorizer& vectorizer,
                                     OdGsPropertiesDirectRenderOutput* directOutput,
                                     OdUInt32 flags) {
  // Unlike update, display does not ask for the viewport bit: flags 2 alone draw the background.
  if ((flags & kKindVisualStyle) && m_children[1])
    m_children[1]->display(vectorizer, directOutput, flags);
  if ((flags & kKindBackground) && m_children[0]) {
    bool shown = true;
    OdGiContext* context = vectorizer.hasView() ? vectorizer.view().userGiContext() : nullptr;
    // Plotting is tested first, and then the viewport is not asked at all.
    if (context && context->isPlotGeneration())
      shown = false;
    else if (m_children[0]->underlyingDrawableType() == 7) {
      OdGiDrawablePtr viewport = underlyingDrawable();
      // A null traits object asks only for the answer flags, of which bit 1 hides an image
      // background. With type 7 and the answer 1 nothing is drawn; with type 6 the question is
      // never put.
      if (viewport && (viewport->setAttributes(nullptr) & 1))
        shown = false;
    }
    if (shown)
      m_children[0]->display(vectorizer, directOutput, flags);
  }
  if ((flags & kKindRenderEnvironment) && m_children[2])
    m_children[2]->display(vectorizer, directOutput, flags);
  if ((flags & kKindRenderSettings) && m_children[3])
    m_children[3]->display(vectorizer, directOutput, flags);
}
