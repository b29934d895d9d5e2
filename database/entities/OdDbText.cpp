/*
 * Places text and attributes from world points, and answers two questions about annotative
 * drawing. A world point is split into a 2D position in the text's plane and an elevation along
 * its normal. The position may go to a context's data, to the text itself or to both. Attributes
 * run that step first and then move their embedded multi-line text to match.
 */
#include "database/entities/OdDbText.h"

#include "database/core/values/OdResBuf.h"
#include "database/entities/OdDbObjectContextData.h"
#include "database/entities/OdDbTextImpl.h"
#include "geometry/values/OdGeMatrix3d.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbText, OdDbEntity, OdDbTextImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbAttribute, OdDbText, OdDbAttributeImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbAttributeDefinition, OdDbText, OdDbAttributeDefinitionImpl)

OdDbTextImpl* OdDbTextImpl::getImpl(const OdDbText* text) {
  return static_cast<OdDbTextImpl*>(OdDbObjectImpl::getImpl(text));
}

void OdDbTextImpl::setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context) {
  // The conversion is skipped for the Z axis, where plane and world coordinates are the same.
  OdGePoint3d planePoint = point;
  if (m_normal != OdGeVector3d::kZAxis)
    planePoint.transformBy(OdGeMatrix3d::worldToPlane(m_normal));
  const OdGePoint2d position(planePoint.x, planePoint.y);
  if (context) {
    context->setPosition(position);
    if (context->isDefaultContext())
      m_position = position;
  } else {
    m_position = position;
  }
  // Stored on the text even when the context is not the default one, so all contexts share one
  // elevation.
  m_elevation = planePoint.z;
}

void OdDbAttributeImpl::setPosition(const OdGePoint3d& point, OdDbTextObjectContextData* context) {
  OdDbTextImpl::setPosition(point, context);

  // Up is the Y axis turned by the text's own rotation in its plane, then taken to world
  // coordinates. With rotation 0, normal Z and height 2.5, the point (10, 5, 0) gives the location
  // (10, 7.5, 0).
  OdGeVector3d up = OdGeVector3d::kYAxis;
  up.rotateBy(m_rotation, OdGeVector3d::kZAxis);
  up.transformBy(OdGeMatrix3d::planeToWorld(m_normal));
  const OdGePoint3d location = point + up * m_height;

  if (context) {
    OdDbMTextAttributeObjectContextDataPtr attributeContext =
        OdDbMTextAttributeObjectContextData::castChecked(context);
    OdDbMTextObjectContextDataPtr mtextContext = attributeContext->getMTextObjectContextData();
    if (!mtextContext.isNull()) {
      mtextContext->setLocation(location);
      mtextContext->setNeedsLayout(true);
    }
  }
  // The embedded text stands for the default context only. Its fragments were laid out for the old
  // location, so they are dropped and a new layout is requested.
  if (!m_pMText.isNull() && (!context || context->isDefaultContext())) {
    OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(m_pMText.get());
    mtext->m_fragments.clear();
    mtext->m_location = location;
    mtext->m_bNeedsLayout = true;
  }
}

// The current context's data when the entity has one (its default data otherwise); drawn at
// scale 1 until context data report their annotation scale.
bool OdDbTextImpl::annotationDrawScale(const OdDbEntity* entity, OdGiCommonDraw* /*draw*/,
                                       OdSmartPtr<OdDbObjectContextData>& contextData,
                                       double& scale) {
  const OdDbEntityImpl* impl = static_cast<const OdDbEntityImpl*>(OdDbObjectImpl::getImpl(entity));
  contextData = impl->getCurrentContextData(entity);
  scale = 1.0;
  return true;
}

bool OdDbTextImpl::hasAnnoPaperOrientation(const OdDbObject* object) {
  const OdResBufPtr data = object->getXData(OdString(u"AcadAnnoPO"));
  if (data.isNull())
    return false;
  // The chain opens with the application name, so the first value is the node after it.
  const OdResBufPtr first = data->next();
  return !first.isNull() && first->groupCode() == 1070 && first->getInt16() == 1;
}
