/*
 * Registers a class descriptor through a statically initialised slot and unregisters it again; the
 * slot's pointer is both the result and the mark that the class is registered.
 */
#include "runtime/objects/RxClassSlot.h"

#include "runtime/objects/OdError.h"
#include "runtime/objects/RxOverrule.h"

void OdRxClassSlot::rxInit(OdPseudoConstructorType pseudoConstructor) {
  if (m_pDesc)
    throw OdError(eExtendedError);
  // The parent getter runs now, not at construction, so a parent has to be registered first.
  m_pDesc = m_nameHashed ? OdRxClassMembers::registerNewClass(m_name.string(), m_nameHash,
                                                              m_parent(), pseudoConstructor)
                         : odrxRegisterNewClass(m_name.string(), m_parent(), pseudoConstructor);
}

void OdRxClassSlot::rxUninit() {
  OdRxClassMembers::unregisterClass(m_pDesc);
  // Reached only when unregistering did not throw.
  m_pDesc = nullptr;
}

constinit OdRxClassSlot odrxGiContextClass(u"OdGiContext", &OdRxObject::classDescriptor);
constinit OdRxClassSlot odrxGiDrawableClass(u"AcGiDrawable", &OdRxObject::classDescriptor);
constinit OdRxClassSlot odrxGiDrawableOverruleClass(u"OdGiDrawableOverrule",
                                                    &OdRxOverrule::classDescriptor);
