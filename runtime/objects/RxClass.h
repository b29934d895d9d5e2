#pragma once
// OdRxClass: run-time class descriptors, their registration, and the macro that defines a class's
// descriptor members (declared by OD_RX_DECLARE_CLASS in runtime/objects/RxObject.h).

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/text/OdCaseFold.h"
#include "runtime/text/OdString.h"

class OdRxModule;
class OdRxDictionary;

// Creates a new counted instance of a class (null allowed).
using OdPseudoConstructorType = OdRxObjectPtr (*)();

class OdRxClass : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxClass);

public:
  // Attaches `extension` for `protocolClass` and returns the one attached before, or null. A null
  // extension detaches.
  virtual OdRxObjectPtr attachExtension(OdRxClass* protocolClass, OdRxObject* extension) = 0;
  // The extension attached to this descriptor (its parents are not searched), or null.
  virtual OdRxObjectPtr extensionFor(const OdRxClass* protocolClass) const = 0;
  virtual OdRxObjectPtr detachExtension(const OdRxClass* protocolClass) = 0;
  // A new instance through the pseudo-constructor, or null.
  virtual OdRxObjectPtr createInstance() const = 0;
  virtual OdString applicationName() const = 0;
  virtual OdString dxfClassName() const = 0;
  virtual OdString name() const = 0;
  // The DWG version; the maintenance version goes to `maintVersion` when it is not null.
  virtual OdInt32 classVersion(OdInt32* maintVersion = nullptr) const = 0;
  virtual OdUInt32 proxyFlags() const = 0;
  // True when `other` is this class or one of its ancestors.
  virtual bool isDerivedFrom(const OdRxClass* other) const = 0;
  virtual OdRxClass* parentClass() const = 0;
  virtual OdRxModule* owningModule() const = 0;
  virtual OdPseudoConstructorType pseudoConstructor() const = 0;
  // Null stores the default pseudo-constructor, which creates nothing.
  virtual void setPseudoConstructor(OdPseudoConstructorType pseudoConstructor) = 0;
  virtual OdUInt32 customFlags() const = 0;
};

// Registration data beyond name, parent and pseudo-constructor. Database classes pass their DXF
// name, application, versions and flags; `className` overrides the registered name when it differs
// from the C++ class name.
struct OdRxClassInfo {
  OdInt32 dwgVersion = 0;
  OdInt32 maintVersion = 0;
  OdUInt32 proxyFlags = 0;
  const OdChar* dxfName = u"";
  const OdChar* appName = u"";
  OdUInt32 customFlags = 0;
  const OdChar* className = nullptr;
};

// The names of a class defined by OD_RX_DEFINE_CLASS, in static storage beside its descriptor
// pointer: the descriptor of a module linked into the program shares them instead of copying.
// An ASCII name's odrxHashNoCase is computed with them.
struct OdRxClassTexts {
  constexpr OdRxClassTexts(const OdChar* defaultName, const OdRxClassInfo& info) noexcept
      : name(info.className ? info.className : defaultName),
        dxfName(info.dxfName ? info.dxfName : u""), appName(info.appName ? info.appName : u""),
        nameHashed(odrxAsciiHashNoCase(info.className ? info.className : defaultName, nameHash)) {}
  OdSharedLiteral name;
  OdSharedLiteral dxfName;
  OdSharedLiteral appName;
  OdUInt32 nameHash = 0;
  bool nameHashed;
};

// Creates a descriptor (versions truncated to 16 bits) owned by the module whose initialisation
// runs, and enters it in the class dictionary once that exists (replacing an entry of the same
// name). Returns it with the caller's reference.
OdRxClass* odrxRegisterNewClass(const OdString& name, OdRxClass* parent,
                                OdPseudoConstructorType pseudoConstructor = nullptr,
                                OdInt32 dwgVersion = 0, OdInt32 maintVersion = 0,
                                OdUInt32 proxyFlags = 0, const OdString& dxfName = OdString(),
                                const OdString& appName = OdString(), OdUInt32 customFlags = 0);
// Removes the descriptor from the class dictionary and releases the caller's reference.
void odrxUnregisterClass(OdRxClass* descriptor);
// Changes with every unregistration: what is kept by descriptor address (a memo of classes met)
// holds only while it stays, since a later descriptor may take a freed one's address.
OdUInt32 odrxClassRemovals() noexcept;
// OdError 254 before the run time is started.
OdSmartPtr<OdRxDictionary> odrxGetClassDictionary();
// A new instance of the class registered under `className` (any letter case); null when no such
// class is in the class dictionary or it creates nothing.
OdRxObjectPtr odrxCreateObjectByClassName(const OdString& className);

// Helpers of OD_RX_DEFINE_CLASS.
namespace OdRxClassMembers {
// The object itself when `protocolClass` is `own`, else own's extension for it, else null.
OdRxObjectPtr queryOwnLevel(const OdRxObject* object, const OdRxClass* own,
                            const OdRxClass* protocolClass);
// createInstance of the descriptor; OdError 254 when the class is not registered.
OdRxObjectPtr createInstanceOf(const OdRxClass* descriptor);
OdRxClass* registerClass(OdRxClass* current, const OdChar* defaultName, OdRxClass* parent,
                         OdPseudoConstructorType pseudoConstructor, const OdRxClassInfo& info);
// The same with the names in static storage: shared while the registering module is linked into
// the program (no module, or one without a library handle), copied for a loaded library's.
OdRxClass* registerClass(OdRxClass* current, OdRxClassTexts& texts, OdRxClass* parent,
                         OdPseudoConstructorType pseudoConstructor, const OdRxClassInfo& info);
// Unregisters the descriptor; OdError 254 when it is null.
void unregisterClass(OdRxClass* descriptor);
// odrxRegisterNewClass for a name whose odrxHashNoCase is known.
OdRxClass* registerNewClass(const OdString& name, OdUInt32 nameHash, OdRxClass* parent,
                            OdPseudoConstructorType pseudoConstructor, OdInt32 dwgVersion = 0,
                            OdInt32 maintVersion = 0, OdUInt32 proxyFlags = 0,
                            const OdString& dxfName = OdString(),
                            const OdString& appName = OdString(), OdUInt32 customFlags = 0);
// Enters a descriptor made elsewhere in the class dictionary under `name`, whose odrxHashNoCase is
// `nameHash`, as putByKey(name, descriptor) does; no reference is taken on its parent or module.
// Nothing happens before the class dictionary exists.
void enterClass(const OdString& name, OdUInt32 nameHash, OdRxClass* descriptor);
} // namespace OdRxClassMembers

// Defines, in the class's source, the members declared by OD_RX_DECLARE_CLASS. PseudoConstructor
// is null for interfaces. Optional registration data follows as OdRxClassInfo initialisers:
//   OD_RX_DEFINE_CLASS(OdRxDictionary, OdRxObject, newDictionary)
//   OD_RX_DEFINE_CLASS(OdDbLine, OdDbCurve, pseudoConstructor, .dxfName = u"LINE")
#define OD_RX_DEFINE_CLASS(ClassName, ParentClass, PseudoConstructor, ...)                         \
  constinit OdRxClass* ClassName::s_pDesc = nullptr;                                               \
  OdRxClass* ClassName::classDescriptor() {                                                        \
    return s_pDesc;                                                                                \
  }                                                                                                \
  OdSmartPtr<ClassName> ClassName::cast(const OdRxObject* object) {                                \
    return odrxCast<ClassName>(object);                                                            \
  }                                                                                                \
  OdSmartPtr<ClassName> ClassName::castChecked(const OdRxObject* object) {                         \
    return odrxCastChecked<ClassName>(object);                                                     \
  }                                                                                                \
  OdSmartPtr<ClassName> ClassName::createObject() {                                                \
    return odrxCastChecked<ClassName>(OdRxClassMembers::createInstanceOf(s_pDesc).get());          \
  }                                                                                                \
  OdRxObjectPtr ClassName::queryProtocol(const OdRxClass* protocolClass) const {                   \
    if (OdRxObjectPtr found = OdRxClassMembers::queryOwnLevel(this, s_pDesc, protocolClass))       \
      return found;                                                                                \
    return ParentClass::queryProtocol(protocolClass);                                              \
  }                                                                                                \
  OdRxClass* ClassName::getRxClass() const {                                                       \
    return s_pDesc;                                                                                \
  }                                                                                                \
  void ClassName::rxInit() {                                                                       \
    static OdRxClassTexts s_texts(u"" #ClassName, OdRxClassInfo{__VA_ARGS__});                     \
    s_pDesc = OdRxClassMembers::registerClass(s_pDesc, s_texts, ParentClass::classDescriptor(),    \
                                              PseudoConstructor, OdRxClassInfo{__VA_ARGS__});      \
  }                                                                                                \
  void ClassName::rxUninit() {                                                                     \
    OdRxClassMembers::unregisterClass(s_pDesc);                                                    \
    s_pDesc = nullptr;                                                                             \
  }
