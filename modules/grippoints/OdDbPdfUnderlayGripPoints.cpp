// End-point snaps of PDF underlays through the module "PdfModuleVI".

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "modules/grippoints/OdPdfSnapGrabber.h"

#include "database/entities/underlays/OdDbUnderlayReference.h"
#include "geometry/curves/OdGeCircArc3d.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/RxDynamicLinker.h"

void PdfSnapGrabberImpl::polyline(OdInt32 numVertices, const OdGePoint3d* vertexList,
                                  const OdGeVector3d*, OdGsMarker) {
  // Every vertex is taken, so the inner corners of a polyline are offered as well as its two ends.
  for (OdInt32 i = 0; i < numVertices; ++i)
    m_points.append(vertexList[i]);
}

void PdfSnapGrabberImpl::circle(const OdGePoint3d& center, double radius,
                                const OdGeVector3d& normal) {
  // A circle has no ends; the start point of the equivalent arc stands in for one.
  const OdGeCircArc3d arc(center, normal, radius);
  OdGePoint3d start;
  if (arc.hasStartPoint(start))
    m_points.append(start);
}

void PdfSnapGrabberImpl::circularArc(const OdGePoint3d& start, const OdGePoint3d&,
                                     const OdGePoint3d& end, OdGiArcType) {
  // The second point only shapes the arc and is left out, since end snaps are all that is wanted
  // here.
  m_points.append(start);
  m_points.append(end);
}

void PdfSnapGrabberImpl::nurbs(const OdGeNurbCurve3d& nurbsCurve) {
  OdGePoint3d point;
  // A curve without a defined start or end simply adds no point for it.
  if (nurbsCurve.hasStartPoint(point))
    m_points.append(point);
  if (nurbsCurve.hasEndPoint(point))
    m_points.append(point);
}

OdResult OdDbPdfUnderlayGripPointsPE::getOsnapPoints(const OdDbEntity* entity,
                                                     OdDb::OsnapMode snapMode, OdGsMarker,
                                                     const OdGePoint3d&, const OdGePoint3d&,
                                                     const OdGeMatrix3d&,
                                                     OdGePoint3dArray& snapPoints,
                                                     const OdGeMatrix3d&) const {
  // Other modes are turned down before the module is loaded, so they cost nothing.
  if (snapMode != OdDb::kOsnapEnd)
    return eNotImplementedYet;
  const OdDbPdfReferencePtr reference = OdDbPdfReference::castChecked(entity);
  const OdRxModulePtr module = odrxGetDynamicLinker()->loadModule(u"PdfModuleVI", true);
  if (module.isNull())
    return eTxApplicationError;
  // The loaded module must also implement the snap interface; if it does not, the error is the
  // same as for a module that fails to load.
  auto* snapModule = dynamic_cast<OdPdfSnapModule*>(module.get());
  if (!snapModule)
    return eTxApplicationError;
  // The grabber lives on the stack and is valid only during the call below.
  PdfSnapGrabberImpl grabber(snapPoints);
  return snapModule->getSnapGeometry(reference.get(), &grabber);
}
