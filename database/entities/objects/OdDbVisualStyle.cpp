#include "database/entities/objects/OdDbVisualStyle.h"

#include "database/core/objects/OdDbObjectImpl.h"

namespace {

class OdDbVisualStyleImpl : public OdDbObjectImpl {
public:
  OdInt32 m_type = OdDbVisualStyle::kFlat;
  // The initial values of a style: lighting model 2, isolines as edges.
  OdInt32 m_faceLightingModel = 2;
  OdInt32 m_edgeModel = OdDbVisualStyle::kIsolines;
};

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

OdInt32 OdDbVisualStyle::type() const {
  return styleImpl(requireOpenForRead())->m_type;
}

void OdDbVisualStyle::setType(OdInt32 type) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_type = type;
}

OdInt32 OdDbVisualStyle::faceLightingModel() const {
  return styleImpl(requireOpenForRead())->m_faceLightingModel;
}

void OdDbVisualStyle::setFaceLightingModel(OdInt32 model) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_faceLightingModel = model;
}

OdInt32 OdDbVisualStyle::edgeModel() const {
  return styleImpl(requireOpenForRead())->m_edgeModel;
}

void OdDbVisualStyle::setEdgeModel(OdInt32 model) {
  requireOpenForWrite();
  styleImpl(m_pImpl)->m_edgeModel = model;
}

bool OdDbVisualStyle::isWireframe() const {
  const OdDbVisualStyleImpl* impl = styleImpl(requireOpenForRead());
  if (impl->m_type == kWireframe4 || impl->m_type == kWireframe5)
    return true;
  return impl->m_faceLightingModel == kInvisibleFaces && impl->m_edgeModel == kIsolines;
}
