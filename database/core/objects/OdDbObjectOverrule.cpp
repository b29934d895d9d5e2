#include "database/core/objects/OdDbObjectOverrule.h"

#include "database/core/objects/OdDbObject.h"
#include "runtime/RxClass.h"

ODRX_DEFINE_MEMBERS(OdDbObjectOverrule, OdRxOverrule, nullptr)
ODRX_DEFINE_MEMBERS(OdDbPropertiesOverrule, OdRxOverrule, nullptr)

OdResult OdDbObjectOverrule::open(OdDbObject* object, OdDb::OpenMode mode) {
  return m_pNext ? m_pNext->open(object, mode) : object->subOpen(mode);
}

OdResult OdDbObjectOverrule::close(OdDbObject* object) {
  if (m_pNext)
    return m_pNext->close(object);
  object->handleClose();
  return eOk;
}

OdResult OdDbObjectOverrule::erase(OdDbObject* object, bool erasing) {
  return m_pNext ? m_pNext->erase(object, erasing) : object->handleErase(erasing);
}

OdDbObjectOverrule* oddbFirstObjectOverrule(const OdDbObject*) {
  // Overruling is off engine-wide (OdRxOverrule::isOverruling) and the run time keeps its
  // descriptors' overrule chains to itself, so every operation takes the object's own hook.
  return nullptr;
}
