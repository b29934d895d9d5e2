// The view's side of its properties (the tree rooted in the viewport properties, the background
// and visual-style queries) and of selection.

#include "graphics/system/properties/OdGsProperties.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/visualstyle/OdGiVisualStyle.h"
#include "runtime/containers/RxIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

namespace {

// A null context or a null id gives a null pointer, so callers test or pass on the result instead
// of checking both inputs first.
OdGiDrawablePtr openThrough(OdGiContext* context, OdDbStub* id) {
  return context && id ? context->openDrawable(id) : OdGiDrawablePtr();
}

} // namespace

// Copies the device points into an array of OdGePoint2d for selectImpl and keeps kSelecting set on
// the view while that call runs.
void OdGsViewImpl::select(const OdGsDevicePoint* points, OdInt32 count,
                          OdGsSelectionReactor* reactor, OdInt32 mode) {
  OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>> area;
  for (OdInt32 index = 0; index < count && points; ++index)
    area.append(OdGePoint2d(points[index].x, points[index].y));
  // The destructor clears kSelecting on every way out, including an exception thrown by selectImpl
  // or by the reactor it is given.
  struct Selecting {
    OdGsViewImpl& view;
    ~Selecting() { view.setViewFlags(kSelecting, false); }
  } selecting{*this};
  setViewFlags(kSelecting, true);
  selectImpl(area.isEmpty() ? nullptr : area.asArrayPtr(), count, reactor, mode);
}

OdGsProperties* OdGsViewImpl::viewportProperties() const {
  return static_cast<OdGsProperties*>(m_properties.get());
}

// Null until updateProperties has created the root, so the setters and getters below have no
// effect or report nothing before then.
OdGsPropertiesPtr OdGsViewImpl::viewProperties(OdInt32 kind) const {
  OdGsProperties* root = viewportProperties();
  return root ? root->propertiesForKind(kind) : OdGsPropertiesPtr();
}

// The root is created on the first call and kept. Later calls only refresh the requested kinds
// from the viewport drawable, and skip that step when the drawable can't be opened.
bool OdGsViewImpl::updateProperties(OdUInt32 kinds) {
  if (!m_properties) {
    OdRxObjectPtr object =
        OdRxClassMembers::createInstanceOf(OdGsViewportProperties::classDescriptor());
    if (!object)
      throw OdError(eNotInitializedYet);
    m_properties = OdGsProperties::castChecked(object.get());
  }
  if (OdGiDrawablePtr viewport = openThrough(userGiContext(), m_clientInfo.viewportObjectId))
    viewportProperties()->update(viewport.get(), this, kinds);
  return m_properties != nullptr;
}

// A null or unopenable id still reaches update, as a null drawable. Without background properties
// the id is dropped, not remembered for later.
void OdGsViewImpl::setBackground(OdDbStub* backgroundId) {
  if (OdGsPropertiesPtr properties = viewProperties(OdGsProperties::kKindBackground)) {
    OdGiDrawablePtr drawable = openThrough(userGiContext(), backgroundId);
    properties->update(drawable.get(), this, OdGsProperties::kKindBackground);
  }
}

OdDbStub* OdGsViewImpl::background() const {
  OdGsPropertiesPtr properties = viewProperties(OdGsProperties::kKindBackground);
  return properties ? properties->underlyingDrawableId() : nullptr;
}

// Replaces the whole list. The iterator is read from its current position and left at its end; a
// null one just empties the list. The view is invalidated in each case.
void OdGsViewImpl::setLegacyLights(OdRxIterator* lights) {
  m_legacyLights.clear();
  for (; lights && !lights->isDone(); lights->advance())
    m_legacyLights.append(lights->object());
  invalidate();
}

void OdGsViewImpl::setVisualStyle(OdDbStub* visualStyleId) {
  if (OdGsPropertiesPtr properties = viewProperties(OdGsProperties::kKindVisualStyle)) {
    OdGiDrawablePtr drawable = openThrough(userGiContext(), visualStyleId);
    properties->update(drawable.get(), this, OdGsProperties::kKindVisualStyle);
  }
}

OdDbStub* OdGsViewImpl::visualStyle() const {
  OdGsPropertiesPtr properties = viewProperties(OdGsProperties::kKindVisualStyle);
  return properties ? properties->underlyingDrawableId() : nullptr;
}

// Hands the style over directly, with no drawable opened, unlike the overload that takes an id.
void OdGsViewImpl::setVisualStyle(const OdGiVisualStyle& visualStyle) {
  OdGsPropertiesPtr properties = viewProperties(OdGsProperties::kKindVisualStyle);
  if (!properties)
    return;
  OdGsVisualStyleProperties::castChecked(properties.get())->setVisualStyle(&visualStyle);
}

// On false the caller's style is left untouched.
bool OdGsViewImpl::visualStyle(OdGiVisualStyle& visualStyle) const {
  OdGsPropertiesPtr properties = viewProperties(OdGsProperties::kKindVisualStyle);
  if (!properties)
    return false;
  const OdGiVisualStyle* held =
      OdGsVisualStyleProperties::castChecked(properties.get())->visualStyle();
  if (!held)
    return false;
  // The caller may pass the very object the properties hold, which then needs no copy onto itself.
  if (held != &visualStyle)
    visualStyle.copyFrom(*held);
  return true;
}
