#include "database/core/values/OdDbColor.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/RxClass.h"

namespace {

class OdDbColorImpl : public OdDbObjectImpl {
public:
  OdCmColor m_color;
};

OdDbColorImpl* colorImpl(const OdDbObject* object) {
  return static_cast<OdDbColorImpl*>(OdDbObjectImpl::getImpl(object));
}

const OdChar kMarker[] = u"AcDbColor";

} // namespace

OD_RX_DEFINE_CLASS(OdDbColor, OdDbObject, &OdDbColor::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 14, .dxfName = u"DBCOLOR", .appName = u"ObjectDBX Classes",
                   .customFlags = 128, .className = u"AcDbColor")

void OdDbColor::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbColor, OdDbColorImpl)

OdCmColor OdDbColor::cmColor() const {
  requireOpenForRead();
  return colorImpl(this)->m_color;
}

OdCmPackedColor OdDbColor::entityColor() const {
  requireOpenForRead();
  return colorImpl(this)->m_color.entityColor();
}

void OdDbColor::setCmColor(const OdCmColor& color) {
  requireOpenForWrite();
  colorImpl(this)->m_color = color;
}

void OdDbColor::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbObject::writeDwgFields(filer);
  colorImpl(this)->m_color.dwgOutColor(filer);
}

OdResult OdDbColor::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbObject::readDwgFields(filer);
  if (result != eOk)
    return result;
  colorImpl(this)->m_color.dwgInColor(filer);
  return eOk;
}

void OdDbColor::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbObject::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kMarker));
  if (filer->dwgVersion() >= OdDb::kAC1018)
    colorImpl(this)->m_color.dxfOutColor(filer);
}

OdResult OdDbColor::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbObject::readDxfFields(filer);
  if (result != eOk)
    return result;
  if (!filer->atSubclassData(OdString(kMarker)))
    return eOk;
  OdCmColor& color = colorImpl(this)->m_color;
  color = OdCmColor();
  if (!filer->atSubclassDataEnd())
    color.dxfInColor(filer);
  return eOk;
}
