#pragma once
// OdSmartPtr: one pointer owning one reference of an engine object.

#include "runtime/OdTypes.h"

#include <cstddef>
#include <type_traits>
#include <utility>

class OdRxObject;
class OdRxClass;

// Adoption tag: the pointer already carries the caller's reference, which the smart pointer takes
// over without adding one. Every create function hands its new object (count 1) over this way.
enum OdRxObjMod { kOdRxObjAttach };

// Throws OdError_NotThatKindOfClass naming the object's class and the wanted class.
[[noreturn]] void odrxThrowNotThatKindOfClass(const OdRxObject* object, const OdRxClass* wanted);

template <class T>
class OdSmartPtr {
public:
  using element_type = T;

  OdSmartPtr() noexcept = default;
  OdSmartPtr(std::nullptr_t) noexcept {}
  OdSmartPtr(T* object) : m_object(object) {
    if (m_object)
      m_object->addReference();
  }
  OdSmartPtr(T* object, OdRxObjMod) noexcept : m_object(object) {}
  OdSmartPtr(const OdSmartPtr& other) : OdSmartPtr(other.m_object) {}
  OdSmartPtr(OdSmartPtr&& other) noexcept : m_object(other.detach()) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> OdSmartPtr(const OdSmartPtr<U>& other)
      : OdSmartPtr(static_cast<T*>(other.get())) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> OdSmartPtr(OdSmartPtr<U>&& other)
  noexcept : m_object(other.detach()) {}

  // Checked casts from an object of another class: the object is asked for T's protocol, and an
  // object that does not support it throws OdError_NotThatKindOfClass (63). Null gives empty.
  template <class U>
  requires(!std::is_convertible_v<U*, T*>) OdSmartPtr(const U* object)
      : m_object(query(object, /*checked=*/true)) {}
  template <class U>
  requires(!std::is_convertible_v<U*, T*>) OdSmartPtr(const OdSmartPtr<U>& other)
      : m_object(query(other.get(), /*checked=*/true)) {}

  ~OdSmartPtr() { release(); }

  OdSmartPtr& operator=(const OdSmartPtr& other) {
    assign(other.m_object);
    return *this;
  }
  OdSmartPtr& operator=(OdSmartPtr&& other) noexcept {
    OdSmartPtr taken(std::move(other));
    swap(taken);
    return *this;
  }
  OdSmartPtr& operator=(T* object) {
    assign(object);
    return *this;
  }
  OdSmartPtr& operator=(std::nullptr_t) {
    release();
    return *this;
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> OdSmartPtr& operator=(const OdSmartPtr<U>& other) {
    assign(static_cast<T*>(other.get()));
    return *this;
  }
  template <class U>
  requires(!std::is_convertible_v<U*, T*>) OdSmartPtr& operator=(const OdSmartPtr<U>& other) {
    OdSmartPtr queried(query(other.get(), /*checked=*/true), kOdRxObjAttach);
    swap(queried);
    return *this;
  }

  // Releases the held object, if any, and leaves the pointer empty.
  void release() {
    if (T* held = detach())
      held->releaseReference();
  }
  // Returns the held pointer and empties this one without releasing the reference.
  T* detach() noexcept {
    T* held = m_object;
    m_object = nullptr;
    return held;
  }
  void swap(OdSmartPtr& other) noexcept { std::swap(m_object, other.m_object); }

  T* get() const noexcept { return m_object; }
  T* operator->() const noexcept { return m_object; }
  T& operator*() const noexcept { return *m_object; }
  operator T*() const noexcept { return m_object; }
  bool isNull() const noexcept { return m_object == nullptr; }

  // Asks object for T's protocol; returns the result with its reference, or null (throwing in the
  // checked form).
  template <class U>
  static T* query(const U* object, bool checked) {
    if (!object)
      return nullptr;
    auto found = object->queryProtocol(T::classDescriptor());
    if (!found) {
      if (checked)
        odrxThrowNotThatKindOfClass(object, T::classDescriptor());
      return nullptr;
    }
    return static_cast<T*>(found.detach());
  }

private:
  // Assigning the held object does nothing. Otherwise the new object is referenced before the held
  // one is released, so releasing an object that owns the new one cannot destroy it; the pointer
  // is empty while the held object goes.
  void assign(T* object) {
    if (object == m_object)
      return;
    if (object)
      object->addReference();
    release();
    m_object = object;
  }

  T* m_object = nullptr;
};

// Unchecked cast: an empty pointer when the object does not support T's protocol.
template <class T, class U>
OdSmartPtr<T> odrxCast(const U* object) {
  return OdSmartPtr<T>(OdSmartPtr<T>::query(object, /*checked=*/false), kOdRxObjAttach);
}

// Checked cast: throws OdError_NotThatKindOfClass (63) when the object does not support T.
template <class T, class U>
OdSmartPtr<T> odrxCastChecked(const U* object) {
  return OdSmartPtr<T>(OdSmartPtr<T>::query(object, /*checked=*/true), kOdRxObjAttach);
}
