#include "modules/grippoints/OdGripPointsModule.h"

#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

const OdChar* const OdGripPointsModule::kModuleName = u"GripPoints";

void OdGripPointsModule::initApp() {
  OdRxClass* entityClass = OdDbEntity::classDescriptor();
  OdRxClass* extensionClass = OdDbGripPointsPE::classDescriptor();
  if (!entityClass || !extensionClass)
    throw OdError(eNotInitializedYet);
  m_entityModule = entityClass->owningModule();
  if (m_entityModule)
    m_entityModule->addReference();
  // What a class held before under the descriptor is released with the returned reference.
  entityClass->attachExtension(extensionClass, &m_entity);
  if (OdRxClass* lineClass = OdDbLine::classDescriptor())
    lineClass->attachExtension(extensionClass, &m_line);
  if (OdRxClass* arcClass = OdDbArc::classDescriptor())
    arcClass->attachExtension(extensionClass, &m_arc);
  if (OdRxClass* polylineClass = OdDbPolyline::classDescriptor())
    polylineClass->attachExtension(extensionClass, &m_polyline);
}

void OdGripPointsModule::uninitApp() {
  if (OdRxClass* extensionClass = OdDbGripPointsPE::classDescriptor()) {
    for (OdRxClass* entityClass : {OdDbPolyline::classDescriptor(), OdDbLine::classDescriptor(),
                                   OdDbArc::classDescriptor(), OdDbEntity::classDescriptor()}) {
      if (entityClass)
        entityClass->detachExtension(extensionClass);
    }
  }
  if (m_entityModule)
    m_entityModule->releaseReference();
  m_entityModule = nullptr;
}

OdRxModule* OdGripPointsModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdGripPointsModule>::createModule(moduleName);
}
