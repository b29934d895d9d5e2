#pragma once
// OdRxObject: the root interface of every engine object.

#include "runtime/OdTypes.h"
#include "runtime/memory/OdAlloc.h"
#include "runtime/objects/SmartPtr.h"

#include <cstddef>

class OdRxClass;
class OdRxObject;
using OdRxObjectPtr = OdSmartPtr<OdRxObject>;

// Engine objects take their memory from the engine's allocation entry points.
#define OD_RX_HEAP_OPERATORS()                                                                     \
  static void* operator new(std::size_t size) {                                                    \
    return odrxAllocOrThrow(size);                                                                 \
  }                                                                                                \
  static void operator delete(void* block) {                                                       \
    odrxFreeMemory(block);                                                                         \
  }                                                                                                \
  static void* operator new(std::size_t, void* place) noexcept {                                   \
    return place;                                                                                  \
  }                                                                                                \
  static void operator delete(void*, void*) noexcept {}

// Declares, in a class body, what every class with a descriptor of its own has: the descriptor
// getter, casts, creation through the descriptor, the protocol query, and the registration pair.
// The source defines them with OD_RX_DEFINE_CLASS (runtime/objects/RxClass.h). Leaves access
// public. (maybe_unused: a class private to one source need not use every member.)
#define OD_RX_DECLARE_CLASS(ClassName)                                                             \
public:                                                                                            \
  [[maybe_unused]] static OdRxClass* classDescriptor();                                            \
  /* Empty when the object does not support the class. */                                          \
  [[maybe_unused]] static OdSmartPtr<ClassName> cast(const OdRxObject* object);                    \
  /* Throws OdError_NotThatKindOfClass when the object does not support the class. */              \
  [[maybe_unused]] static OdSmartPtr<ClassName> castChecked(const OdRxObject* object);             \
  /* A new instance through the descriptor; OdError 254 while the class is not registered. */      \
  [[maybe_unused]] static OdSmartPtr<ClassName> createObject();                                    \
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;                      \
  OdRxClass* getRxClass() const override;                                                          \
  /* Registers the class (OdError 312 when it already is). */                                      \
  [[maybe_unused]] static void rxInit();                                                           \
  /* Unregisters the class (OdError 254 when it is not registered). */                             \
  [[maybe_unused]] static void rxUninit();                                                         \
                                                                                                   \
private:                                                                                           \
  static OdRxClass* s_pDesc;                                                                       \
                                                                                                   \
public:

class OdRxObject {
public:
  OD_RX_HEAP_OPERATORS()

  constexpr OdRxObject() noexcept = default;
  virtual ~OdRxObject();

  // The object itself for the root class, else the root descriptor's extension for the class;
  // the result carries a reference. Classes with descriptors extend this one level per class.
  virtual OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const;
  // queryProtocol that never answers null: OdError 5 for a null class, OdError_NotThatKindOfClass
  // when the protocol is not supported.
  virtual OdRxObjectPtr requireProtocol(const OdRxClass* protocolClass) const;
  virtual OdRxClass* getRxClass() const;
  virtual void addReference() = 0;
  virtual void releaseReference() = 0;
  virtual OdInt32 getReferenceCount() const;
  // A new instance of the object's class with this object's contents; null when the class
  // creates nothing.
  virtual OdRxObjectPtr cloneObject() const;
  // OdError 4 unless a class supports copying.
  virtual void copyFromObject(const OdRxObject* source);
  // The root answers 2 whatever the other object is.
  virtual OdInt32 compareWith(const OdRxObject* other) const;
  // Identity unless a class compares contents.
  virtual bool isEqualToObject(const OdRxObject* other) const;

  // Whether queryProtocol yields an object for the class.
  bool supportsProtocol(const OdRxClass* protocolClass) const;

  // The root class descriptor: constant data, valid from program load on.
  static OdRxClass* classDescriptor();
  static OdRxObjectPtr cast(const OdRxObject* object);
};
