#pragma once
// The reference count and QueryInterface of the stand-ins' COM objects.

#include "platform/win32/com/WinCom.h"

#include <atomic>
#include <initializer_list>

namespace lumdex::com {

// An object of one COM interface, made with one reference and deleted when its count reaches 0.
template <class Interface>
class RefCounted : public Interface {
public:
  UINT AddRef() override { return ++m_count; }
  UINT Release() override {
    const UINT left = --m_count;
    if (left == 0)
      delete this;
    return left;
  }

protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

  // QueryInterface answering IUnknown and `ids` (the interface and its bases) with the interface.
  HRESULT answer(REFIID riid, std::initializer_list<const IID*> ids, void** object) {
    if (!object)
      return E_POINTER;
    bool known = riid == IID_IUnknown;
    for (const IID* id : ids)
      known = known || riid == *id;
    if (!known) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }

private:
  std::atomic<UINT> m_count{1};
};

} // namespace lumdex::com
