#pragma once
// Descriptors that the run time registers for classes whose interfaces later libraries declare
// (the drawing interfaces): the run time owns the descriptor pointer and its registration pair,
// the declaring library answers classDescriptor from the same pointer with
// OD_RX_DEFINE_SLOT_CLASS.

#include "runtime/OdTypes.h"
#include "runtime/objects/RxClass.h"

class OdRxClassSlot {
public:
  using ParentGetter = OdRxClass* (*)();

  constexpr OdRxClassSlot(const OdChar* name, ParentGetter parent) noexcept
      : m_name(name), m_parent(parent), m_nameHashed(odrxAsciiHashNoCase(name, m_nameHash)) {}
  OdRxClassSlot(const OdRxClassSlot&) = delete;
  OdRxClassSlot& operator=(const OdRxClassSlot&) = delete;

  // Null while the class is not registered.
  OdRxClass* descriptor() const noexcept { return m_pDesc; }
  const OdChar* name() const noexcept { return m_name.text(); }
  // Registers the class under its name with its parent's current descriptor; OdError 312 when it
  // is registered.
  void rxInit(OdPseudoConstructorType pseudoConstructor = nullptr);
  // OdError 254 when it is not registered.
  void rxUninit();

private:
  // Shared by the descriptor: the run time's slots are static storage of the program.
  OdSharedLiteral m_name;
  ParentGetter m_parent;
  OdRxClass* m_pDesc = nullptr;
  OdUInt32 m_nameHash = 0;
  bool m_nameHashed;
};

// Defines, in the declaring library, the members that OD_RX_DECLARE_CLASS declared, over the
// run time's slot: OD_RX_DEFINE_SLOT_CLASS(OdGiDrawable, OdRxObject, odrxGiDrawableClass)
#define OD_RX_DEFINE_SLOT_CLASS(ClassName, ParentClass, Slot)                                      \
  OdRxClass* ClassName::classDescriptor() {                                                        \
    return (Slot).descriptor();                                                                    \
  }                                                                                                \
  OdSmartPtr<ClassName> ClassName::cast(const OdRxObject* object) {                                \
    return odrxCast<ClassName>(object);                                                            \
  }                                                                                                \
  OdSmartPtr<ClassName> ClassName::castChecked(const OdRxObject* object) {                         \
    return odrxCastChecked<ClassName>(object);                                                     \
  }                                                                                                \
  OdSmartPtr<ClassName> ClassName::createObject() {                                                \
    return odrxCastChecked<ClassName>(                                                             \
        OdRxClassMembers::createInstanceOf((Slot).descriptor()).get());                            \
  }                                                                                                \
  OdRxObjectPtr ClassName::queryProtocol(const OdRxClass* protocolClass) const {                   \
    if (OdRxObjectPtr found =                                                                      \
            OdRxClassMembers::queryOwnLevel(this, (Slot).descriptor(), protocolClass))             \
      return found;                                                                                \
    return ParentClass::queryProtocol(protocolClass);                                              \
  }                                                                                                \
  OdRxClass* ClassName::getRxClass() const {                                                       \
    return (Slot).descriptor();                                                                    \
  }                                                                                                \
  void ClassName::rxInit() {                                                                       \
    (Slot).rxInit();                                                                               \
  }                                                                                                \
  void ClassName::rxUninit() {                                                                     \
    (Slot).rxUninit();                                                                             \
  }

// The drawing-interface classes of this kind that the run time registers at start-up.
extern constinit OdRxClassSlot odrxGiContextClass;          // "OdGiContext"
extern constinit OdRxClassSlot odrxGiDrawableClass;         // "AcGiDrawable", for OdGiDrawable
extern constinit OdRxClassSlot odrxGiDrawableOverruleClass; // parent OdRxOverrule
