/*
 * Links the overrules that apply to an object into a chain and runs its open, close and erase
 * through them. oddbFirstObjectOverruleWhenOn sets the links; each default method then calls the
 * next link or, at the end, the object's own operation. The links are stored in the overrules
 * themselves, so every dispatch sets them anew before the first call.
 */
#include "database/core/objects/OdDbObjectOverrule.h"

#include "database/core/objects/OdDbObject.h"
#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdDbObjectOverrule, OdRxOverrule, nullptr)
OD_RX_DEFINE_CLASS(OdDbPropertiesOverrule, OdRxOverrule, nullptr)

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

OdDbObjectOverrule* oddbFirstObjectOverruleWhenOn(const OdDbObject* object) {
  if (!object || !OdRxOverrule::isOverruling())
    return nullptr;
  OdDbObjectOverrule* first = nullptr;
  OdDbObjectOverrule* last = nullptr;
  for (const OdRxOverruleNode* node =
           OdRxOverrule::firstOverrule(object->getRxClass(), OdDbObjectOverrule::kOverruleKind);
       node; node = node->m_next) {
    // Overrules of other kinds put in this chain by mistake are passed over.
    if (!node->m_overrule ||
        !node->m_overrule->getRxClass()->isDerivedFrom(OdDbObjectOverrule::classDescriptor()))
      continue;
    auto* overrule = static_cast<OdDbObjectOverrule*>(node->m_overrule);
    if (last)
      last->setNextOverrule(overrule);
    else
      first = overrule;
    last = overrule;
  }
  // The last link is cleared because an earlier dispatch, for another class, may have left it
  // pointing to an overrule outside this chain.
  if (last)
    last->setNextOverrule(nullptr);
  return first;
}
