#include "database/core/contexts/OdDbScale.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"

#include <cmath>

namespace {

class OdDbScaleImpl : public OdDbObjectImpl {
public:
  OdString m_name;
  double m_paperUnits = 1.0;
  double m_drawingUnits = 1.0;
  bool m_unitScale = false;
  bool m_temporary = false;
};

OdDbScaleImpl* scaleImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbScaleImpl*>(impl);
}

// The drawing units below which a ratio has no value.
constexpr double kZeroUnits = 1e-10;

} // namespace

OD_RX_DEFINE_CLASS(OdDbScale, OdDbObject, &OdDbScale::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 1, .proxyFlags = 0x481, .dxfName = u"SCALE",
                   .appName = u"ObjectDBX Classes", .customFlags = 0x80, .className = u"AcDbScale")

void OdDbScale::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbScale, OdDbScaleImpl)

OdString OdDbScale::scaleName() const {
  return scaleImpl(requireOpenForRead())->m_name;
}

double OdDbScale::paperUnits() const {
  return scaleImpl(requireOpenForRead())->m_paperUnits;
}

double OdDbScale::drawingUnits() const {
  return scaleImpl(requireOpenForRead())->m_drawingUnits;
}

double OdDbScale::scale() const {
  const OdDbScaleImpl* impl = scaleImpl(requireOpenForRead());
  if (std::fabs(impl->m_drawingUnits) <= kZeroUnits)
    return 0.0;
  return impl->m_paperUnits / impl->m_drawingUnits;
}

bool OdDbScale::isUnitScale() const {
  return scaleImpl(requireOpenForRead())->m_unitScale;
}

bool OdDbScale::isTemporary() const {
  return scaleImpl(requireOpenForRead())->m_temporary;
}

void OdDbScale::setScaleName(const OdString& name) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_name = name;
}

void OdDbScale::setPaperUnits(double units) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_paperUnits = units;
}

void OdDbScale::setDrawingUnits(double units) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_drawingUnits = units;
}

void OdDbScale::setIsUnitScale(bool unitScale) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_unitScale = unitScale;
}

void OdDbScale::setIsTemporary(bool temporary) {
  requireOpenForWrite();
  scaleImpl(m_pImpl)->m_temporary = temporary;
}

void OdDbScale::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  const OdDbScaleImpl* impl = scaleImpl(m_pImpl);
  filer->writeInt16(0);
  filer->writeString(impl->m_name);
  filer->writeDouble(impl->m_paperUnits);
  filer->writeDouble(impl->m_drawingUnits);
  filer->writeBool(impl->m_unitScale);
}

OdResult OdDbScale::readDwgFields(OdDbDwgFiler* filer) {
  if (const OdResult result = OdDbObject::readDwgFields(filer); result != eOk)
    return result;
  OdDbScaleImpl* impl = scaleImpl(m_pImpl);
  impl->m_temporary = filer->readInt16() == 1;
  impl->m_name = filer->readString();
  impl->m_paperUnits = filer->readDouble();
  impl->m_drawingUnits = filer->readDouble();
  impl->m_unitScale = filer->readBool();
  return eOk;
}
