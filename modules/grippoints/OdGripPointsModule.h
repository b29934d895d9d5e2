#pragma once
// The module "GripPoints": attaches the grip-point extensions to the entity classes at its start
// and takes them off again at its stop. The extensions are members of the module object, static
// and stateless, so any thread may use them while the module is loaded.

#include "modules/grippoints/OdDbGripPointsExtensions.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

class OdGripPointsModule : public OdRxModule {
public:
  static const OdChar* const kModuleName;

  // OdError 254 while OdDbEntity is not registered (nothing is attached). Holds a reference on the
  // module that registered OdDbEntity while the extensions are attached.
  void initApp() override;
  void uninitApp() override;

  // The entry of the application's static module table.
  static OdRxModule* createModule(const OdString& moduleName);

private:
  OdStaticRxObject<OdDbLineGripPointsPE> m_line;
  OdStaticRxObject<OdDbArcGripPointsPE> m_arc;
  OdStaticRxObject<OdDbPolylineGripPointsPE> m_polyline;
  OdStaticRxObject<OdDbEntityGripPointsPE> m_entity;
  OdRxModule* m_entityModule = nullptr;
};
