#pragma once
// The form of every database class: an interface class whose one data member points at its
// implementation, and OdObjectWithImpl, which puts interface and implementation into one
// allocation. Also the macros that declare and define a database class's descriptor members.

#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbObjectImpl;

// Interface T (constructed from a pointer to its implementation) and implementation TImpl in one
// block. The implementation is the last member; T receives its address, or that of its object
// implementation part where that is not TImpl's first base (the symbol tables). The reference
// count lives in the implementation, so the block lives until that count falls to zero.
template <class T, class TImpl>
class OdObjectWithImpl : public T {
public:
  // The interface learns the implementation only once it is built: when its constructor throws,
  // the interface's destructor finds no implementation to delete.
  OdObjectWithImpl() : T(nullptr) { T::m_pImpl = &m_Impl; }
  // The interface forgets the implementation first, so that its own destructor leaves the member
  // alone; the member then goes, then the interface, then the block (once).
  ~OdObjectWithImpl() override { T::m_pImpl = nullptr; }

  OdObjectWithImpl(const OdObjectWithImpl&) = delete;
  OdObjectWithImpl& operator=(const OdObjectWithImpl&) = delete;

  // A new object holding the implementation's initial reference; allocation failure throws
  // std::bad_alloc and a throwing constructor leaves nothing allocated.
  static OdSmartPtr<T> createObject() {
    return OdSmartPtr<T>(new OdObjectWithImpl, kOdRxObjAttach);
  }

  TImpl m_Impl;
};

// Declares, in a database class's body, the members of OD_RX_DECLARE_CLASS plus the descriptor
// setter that registration uses and the pseudo-constructor (defined only for concrete classes).
#define OD_DB_DECLARE_CLASS(ClassName)                                                             \
  OD_RX_DECLARE_CLASS(ClassName)                                                                   \
  /* Points the class at a descriptor registered elsewhere (a class-map entry), or at null. */     \
  [[maybe_unused]] static void setClassDescriptor(OdRxClass* descriptor);                          \
  /* A new object of the class with its implementation in one block (count 1). */                  \
  [[maybe_unused]] static OdRxObjectPtr pseudoConstructor();                                       \
  /* createObject under its other name: 254 while the class is not registered, */                  \
  /* OdError_NotThatKindOfClass when its descriptor makes another kind of object. */               \
  [[maybe_unused]] static OdSmartPtr<ClassName> createInstance() {                                 \
    return createObject();                                                                         \
  }

// Defines the members declared by OD_DB_DECLARE_CLASS except the pseudo-constructor. The
// optional registration data (OdRxClassInfo initialisers) serves classes that register through
// rxInit; the core classes are registered through their class-map entries instead.
#define OD_DB_DEFINE_CLASS(ClassName, ParentClass, ...)                                            \
  OD_RX_DEFINE_CLASS(ClassName, ParentClass, nullptr __VA_OPT__(, ) __VA_ARGS__)                   \
  void ClassName::setClassDescriptor(OdRxClass* descriptor) {                                      \
    s_pDesc = descriptor;                                                                          \
  }

// Defines the pseudo-constructor of a concrete class.
#define OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplClass)                                      \
  OdRxObjectPtr ClassName::pseudoConstructor() {                                                   \
    return OdObjectWithImpl<ClassName, ImplClass>::createObject();                                 \
  }

// The least form of a database class: an interface deriving from its base with the descriptor
// members and the constructor that takes the implementation, and nothing more.
#define OD_DB_DECLARE_LEAST_CLASS(ClassName, BaseClass)                                            \
  class ClassName : public BaseClass {                                                             \
    OD_DB_DECLARE_CLASS(ClassName)                                                                 \
  protected:                                                                                       \
    explicit ClassName(OdDbObjectImpl* impl) noexcept : BaseClass(impl) {}                         \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

// The least form of a class whose DWG and DXF fields are not read yet: for file filers
// readDwgFields and the DXF field readers answer eMakeMeProxy, so that a file's object of the
// class loads as a proxy keeping its data; copies, undo and clones file through the base as the
// least form does.
#define OD_DB_DECLARE_UNREAD_CLASS(ClassName, BaseClass)                                           \
  class ClassName : public BaseClass {                                                             \
    OD_DB_DECLARE_CLASS(ClassName)                                                                 \
    OD_DB_UNREAD_DWG_FIELDS(BaseClass)                                                             \
    OD_DB_UNREAD_DXF_FIELDS(BaseClass)                                                             \
                                                                                                   \
  protected:                                                                                       \
    explicit ClassName(OdDbObjectImpl* impl) noexcept : BaseClass(impl) {}                         \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

// In the body of a class that reads part of its DWG fields only: files load its objects as
// proxies until the class reads them completely.
#define OD_DB_UNREAD_DWG_FIELDS(BaseClass)                                                         \
  OdResult readDwgFields(OdDbDwgFiler* filer) override {                                           \
    return oddbIsFileFiler(filer) ? eMakeMeProxy : BaseClass::readDwgFields(filer);                \
  }

// The same for a class that reads part of its DXF groups only (in either DXF form): a DXF file's
// record of the class loads as a proxy that keeps its groups.
#define OD_DB_UNREAD_DXF_FIELDS(BaseClass)                                                         \
  OdResult readDxfFields(OdDbDxfFiler* filer) override {                                           \
    return oddbIsFileFiler(filer) ? eMakeMeProxy : BaseClass::readDxfFields(filer);                \
  }                                                                                                \
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override {                                        \
    return oddbIsFileFiler(filer) ? eMakeMeProxy : BaseClass::readDxfFieldsR12(filer);             \
  }

// Whether the filer reads or writes a file (OdDb::kFileFiler).
bool oddbIsFileFiler(const OdDbDwgFiler* filer);
bool oddbIsFileFiler(const OdDbDxfFiler* filer);

// The least form of an implementation class.
#define OD_DB_DECLARE_LEAST_IMPL(ImplClass, BaseImpl)                                              \
  class ImplClass : public BaseImpl {};

// Defines a concrete class's descriptor members (query parent ParentClass) and its
// pseudo-constructor with ImplClass.
#define OD_DB_DEFINE_CONCRETE_CLASS(ClassName, ParentClass, ImplClass)                             \
  OD_DB_DEFINE_CLASS(ClassName, ParentClass)                                                       \
  OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(ClassName, ImplClass)

// A base class that registers through rxInit under its own registered name: the least form
// plus registerClass (312 when registered already) and unregisterClass (254 when not).
#define OD_DB_DECLARE_BASE_CLASS(ClassName, BaseClass)                                             \
  class ClassName : public BaseClass {                                                             \
    OD_DB_DECLARE_CLASS(ClassName)                                                                 \
    static void registerClass() { rxInit(); }                                                      \
    static void unregisterClass() { rxUninit(); }                                                  \
                                                                                                   \
  protected:                                                                                       \
    explicit ClassName(OdDbObjectImpl* impl) noexcept : BaseClass(impl) {}                         \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;
