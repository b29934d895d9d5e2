/*
 * Opens the database object for each request and passes it on to the visual style embedded in its
 * implementation object. Getters take the implementation from the read gate. Setters pass the
 * write gate first and only then touch m_pImpl, so a refused access must end the call before
 * anything changes. No values are cached here: type, face, edge and display settings live together
 * in that one embedded style, which drawing passes to the traits.
 */
#include "database/entities/objects/OdDbVisualStyle.h"

#include "database/entities/objects/OdDbVisualStyleImpl.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"

namespace {

// The cast is unchecked. It holds because the pseudo-constructor below pairs this class with
// OdDbVisualStyleImpl.
OdDbVisualStyleImpl* styleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbVisualStyleImpl*>(impl);
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbVisualStyle, OdDbObject, &OdDbVisualStyle::pseudoConstructor,
                   .dwgVersion = 26, .maintVersion = 0, .proxyFlags = 0xFFF,
                   .dxfName = u"VISUALSTYLE", .appName = u"ObjectDBX Classes", .customFlags = 0x80,
                   .className = u"AcDbVisualStyle")

void OdDbVisualStyle::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbVisualStyle, OdDbVisualStyleImpl)

OdString OdDbVisualStyle::description() const {
  return styleImpl(requireOpenForRead())->m_description;
}

void OdDbVisualStyle::setDescription(const OdString& description) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_description = description;
}

bool OdDbVisualStyle::setType(OdInt32 type) {
  requireOpenForWrite();
  return styleImpl(m_pImpl)->m_style.setType(type);
}

OdInt32 OdDbVisualStyle::type() const {
  return styleImpl(requireOpenForRead())->m_style.type();
}

bool OdDbVisualStyle::internalFlag() const {
  return styleImpl(requireOpenForRead())->m_internalFlag;
}

void OdDbVisualStyle::setInternalFlag(bool internal) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_internalFlag = internal;
}

void OdDbVisualStyle::setFaceStyle(const OdGiFaceStyle& style) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_style.setFaceStyle(style);
}

void OdDbVisualStyle::setEdgeStyle(const OdGiEdgeStyle& style) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_style.setEdgeStyle(style);
}

void OdDbVisualStyle::setDisplayStyle(const OdGiDisplayStyle& style) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_style.setDisplayStyle(style);
}

// The reference points into the embedded style, so it must not outlive the object, and later
// setter calls show through it.
const OdGiFaceStyle& OdDbVisualStyle::faceStyle() const {
  return styleImpl(requireOpenForRead())->m_style.faceStyle();
}

const OdGiEdgeStyle& OdDbVisualStyle::edgeStyle() const {
  return styleImpl(requireOpenForRead())->m_style.edgeStyle();
}

const OdGiDisplayStyle& OdDbVisualStyle::displayStyle() const {
  return styleImpl(requireOpenForRead())->m_style.displayStyle();
}

const OdGiVisualStyle& OdDbVisualStyle::visualStyle() const {
  return styleImpl(requireOpenForRead())->m_style;
}

// The type decides first; the face and edge test serves the remaining types. With lighting model
// 0, edge model 1 gives true and edge model 2 gives false.
bool OdDbVisualStyle::isWireframe() const {
  const OdGiVisualStyleImpl& style = styleImpl(requireOpenForRead())->m_style;
  if (style.type() == OdGiVisualStyle::k2DWireframe ||
      style.type() == OdGiVisualStyle::k3DWireframe)
    return true;
  return style.faceStyle().lightingModel() == 0 && style.edgeStyle().edgeModel() == 1;
}

// The base class's flags are returned unchanged. Traits that don't support visual styles are
// passed over without an error.
OdUInt32 OdDbVisualStyle::subSetAttributes(OdGiDrawableTraits* traits) const {
  const OdDbVisualStyleImpl* impl = styleImpl(requireOpenForRead());
  const OdUInt32 flags = OdDbVisualStyleBase::subSetAttributes(traits);
  // The traits keep the object's own style by address: a consumer that keeps it longer copies it.
  if (const OdSmartPtr<OdGiVisualStyleTraits> styleTraits = OdGiVisualStyleTraits::cast(traits))
    styleTraits->setVisualStyle(impl->m_style);
  return flags;
}
