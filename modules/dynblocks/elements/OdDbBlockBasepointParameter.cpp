/*
 * Stores two locations on top of a one-point parameter, hands them out and carries them through
 * DWG and DXF. The locations change when fields are read, and the updated one also follows a
 * transform while the base one does not. Reading and writing begin with the one-point parameter's
 * own fields, and the reader stops there if they fail.
 */
#include "modules/dynblocks/elements/OdDbBlockBasepointParameter.h"

#include "modules/dynblocks/elements/OdDbBlock1PtParameterImpl.h"

#include "database/core/values/OdDbFiler.h"
#include "geometry/values/OdGeMatrix3d.h"

class OdDbBlockBasepointParameterImpl : public OdDbBlock1PtParameterImpl {
public:
  static OdDbBlockBasepointParameterImpl* getImpl(const OdDbBlockBasepointParameter* parameter) {
    // The cast is unchecked and relies on the class definition macro giving this parameter class
    // this impl class.
    return static_cast<OdDbBlockBasepointParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // The one-point transform, then the updated location.
  OdResult transformBy(OdDbBlockElement* element, const OdGeMatrix3d& xform) override {
    // A translation by (5,0,0) with both locations at (1,1,0) leaves the updated location at
    // (6,1,0) and the base location at (1,1,0). The updated location moves whatever the one-point
    // transform returns, and that result is passed on.
    const OdResult result = OdDbBlock1PtParameterImpl::transformBy(element, xform);
    m_updatedLocation.transformBy(xform);
    return result;
  }

  OdGePoint3d m_baseLocation;
  OdGePoint3d m_updatedLocation;
};

namespace {

const OdChar kBasepointMarker[] = u"AcDbBlockBasepointParameter";

OdDbBlockBasepointParameterImpl* basepointImpl(const OdDbBlockBasepointParameter* parameter) {
  return OdDbBlockBasepointParameterImpl::getImpl(parameter);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockBasepointParameter, OdDbBlock1PtParameter,
                            OdDbBlockBasepointParameterImpl)

OdGePoint3d OdDbBlockBasepointParameter::baseLocation() const {
  requireOpenForRead();
  return basepointImpl(this)->m_baseLocation;
}

OdGePoint3d OdDbBlockBasepointParameter::updatedLocation() const {
  requireOpenForRead();
  return basepointImpl(this)->m_updatedLocation;
}

OdResult OdDbBlockBasepointParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock1PtParameter::readDwgFields(filer);
  // Returning here leaves both locations as they were.
  if (result != eOk)
    return result;
  OdDbBlockBasepointParameterImpl* impl = basepointImpl(this);
  // Two points in a row with nothing to tell them apart but their order, so the writer has to keep
  // base first and updated second.
  impl->m_baseLocation = filer->readPoint3d();
  impl->m_updatedLocation = filer->readPoint3d();
  return eOk;
}

void OdDbBlockBasepointParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock1PtParameter::writeDwgFields(filer);
  const OdDbBlockBasepointParameterImpl* impl = basepointImpl(this);
  filer->writePoint3d(impl->m_baseLocation);
  filer->writePoint3d(impl->m_updatedLocation);
}

OdResult OdDbBlockBasepointParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock1PtParameter::readDxfFields(filer), filer, kBasepointMarker))
    return result;
  OdDbBlockBasepointParameterImpl* impl = basepointImpl(this);
  // The codes tell the points apart, so either may come first. An unknown code is skipped, and a
  // missing point keeps its former value.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 1011:
      filer->readPoint3d(impl->m_baseLocation);
      break;
    case 1012:
      filer->readPoint3d(impl->m_updatedLocation);
      break;
    default:
      break;
    }
  }
  return eOk;
}

void OdDbBlockBasepointParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock1PtParameter::writeDxfFields(filer);
  const OdDbBlockBasepointParameterImpl* impl = basepointImpl(this);
  // The marker closes the one-point data and opens this class's own; the reader looks for the same
  // constant before it takes any point.
  filer->writeSubclassMarker(OdString(kBasepointMarker));
  filer->writePoint3d(1011, impl->m_baseLocation);
  filer->writePoint3d(1012, impl->m_updatedLocation);
}
