/*
 * Wires three conveyor nodes into one chain and keeps their matrices in step. The constructor
 * links the inner nodes once, while sources and the destination are attached at the two ends of
 * the chain. A boundary has to be set before a model transform, because setting the boundary ends
 * by putting the identity in the transform's place.
 */
#include "graphics/vectorise/section/OdGiModelSection.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>

OD_RX_DEFINE_CLASS(OdGiModelSection, OdGiConveyorNode, OdGiModelSectionImpl::pseudoConstructor)

OdGiModelSectionImpl::OdGiModelSectionImpl() {
  m_clipper.input().addSourceNode(m_sectionXform.output());
  m_backXform.input().addSourceNode(m_clipper.output());
}

OdGiModelSectionImpl::~OdGiModelSectionImpl() {
  // The links are taken off in the body, while the three member nodes still exist.
  m_backXform.input().removeSourceNode(m_clipper.output());
  m_clipper.input().removeSourceNode(m_sectionXform.output());
}

OdRxObjectPtr OdGiModelSectionImpl::pseudoConstructor() {
  return OdRxObjectPtr(static_cast<OdGiModelSection*>(
                           new OdRxObjectImpl<OdGiModelSectionImpl, OdGiModelSectionImpl>()),
                       kOdRxObjAttach);
}

void OdGiModelSectionImpl::addSourceNode(OdGiConveyorOutput& sourceNode) {
  m_sectionXform.input().addSourceNode(sourceNode);
}

void OdGiModelSectionImpl::removeSourceNode(OdGiConveyorOutput& sourceNode) {
  m_sectionXform.input().removeSourceNode(sourceNode);
}

void OdGiModelSectionImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  m_backXform.output().setDestGeometry(destGeometry);
}

OdGiConveyorGeometry& OdGiModelSectionImpl::destGeometry() const {
  return m_backXform.destGeometry();
}

void OdGiModelSectionImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  OdGiConveyorNodeImpl::setDrawContext(drawContext);
  m_sectionXform.setDrawContext(drawContext);
  m_clipper.setDrawContext(drawContext);
  m_backXform.setDrawContext(drawContext);
}

void OdGiModelSectionImpl::setClipBoundary(const OdGiClipBoundary* boundary) {
  if (!boundary) {
    setEnabled(0);
    return;
  }
  // Stored before setTransform() runs below, which reads it to choose the plane matrix.
  m_normal = boundary->m_vNormal;
  m_clipper.set(boundary->m_Points, boundary->m_bClippingBack, boundary->m_dBackClipZ,
                boundary->m_bClippingFront, boundary->m_dFrontClipZ);
  setTransform(OdGeMatrix3d::kIdentity);
}

void OdGiModelSectionImpl::setTransform(const OdGeMatrix3d& transform) {
  OdGeMatrix3d toSection = transform;
  // A normal of (0, 0, -1) does not pass this check and gets a plane matrix.
  const bool alongZ = std::fabs(m_normal.x) <= 1e-10 && std::fabs(m_normal.y) <= 1e-10 &&
                      std::fabs(m_normal.z - 1.0) <= 1e-10;
  // Multiplied from the left, the plane matrix acts on points already moved by the model
  // transform.
  if (!alongZ)
    toSection.preMultBy(OdGeMatrix3d::worldToPlane(m_normal));
  m_sectionXform.setTransform(toSection);
  m_backXform.setTransform(toSection.inverse());
  setEnabled(1);
}
