#include "runtime/objects/RxClassSlot.h"

#include "runtime/objects/RxOverrule.h"

void OdRxClassSlot::rxInit(OdPseudoConstructorType pseudoConstructor) {
  m_pDesc = OdRxClassMembers::registerClass(m_pDesc, m_name, m_parent(), pseudoConstructor,
                                            OdRxClassInfo{});
}

void OdRxClassSlot::rxUninit() {
  OdRxClassMembers::unregisterClass(m_pDesc);
  m_pDesc = nullptr;
}

constinit OdRxClassSlot odrxGiContextClass(u"OdGiContext", &OdRxObject::classDescriptor);
constinit OdRxClassSlot odrxGiDrawableClass(u"AcGiDrawable", &OdRxObject::classDescriptor);
constinit OdRxClassSlot odrxGiDrawableOverruleClass(u"OdGiDrawableOverrule",
                                                    &OdRxOverrule::classDescriptor);
