#pragma once
// Reference counting wrappers: OdRxObjectImpl (counted) and OdStaticRxObject (inert).

#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"

#include <atomic>
#include <utility>

// A 32-bit count changed only by interlocked operations.
class OdAtomicCounter {
public:
  constexpr explicit OdAtomicCounter(OdInt32 initial = 0) noexcept : m_value(initial) {}
  OdInt32 increment() noexcept { return ++m_value; }
  OdInt32 decrement() noexcept { return --m_value; }
  OdInt32 value() const noexcept { return m_value.fetch_add(0); }

private:
  mutable std::atomic<OdInt32> m_value;
};

// T followed by its count. A new instance has count 1 and destroys itself when the count
// returns to 0. TInterface is the interface createObject hands out.
template <class T, class TInterface = T>
class OdRxObjectImpl : public T {
public:
  using T::T;

  void addReference() override { m_nRefCounter.increment(); }
  void releaseReference() override {
    if (m_nRefCounter.decrement() == 0)
      delete this;
  }
  OdInt32 getReferenceCount() const override { return m_nRefCounter.value(); }

  // A new counted instance (count 1) handed over by adoption.
  template <class... Args>
  static OdSmartPtr<TInterface> createObject(Args&&... args) {
    return OdSmartPtr<TInterface>(
        static_cast<TInterface*>(new OdRxObjectImpl(std::forward<Args>(args)...)), kOdRxObjAttach);
  }

private:
  OdAtomicCounter m_nRefCounter{1};
};

// T with inert counting, for objects of static storage: never destroyed through a release.
template <class T>
class OdStaticRxObject : public T {
public:
  using T::T;

  void addReference() override {}
  void releaseReference() override {}
  OdInt32 getReferenceCount() const override { return 1; }
};
