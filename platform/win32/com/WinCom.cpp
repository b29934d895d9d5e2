/*
 * Provides in-process COM: an initialisation count for each thread, creation of objects from a
 * fixed class table, and a single task allocator. CoCreateInstance does not look at the thread's
 * count, so it works without CoInitializeEx. The allocator takes and frees memory through
 * CoTaskMemAlloc and CoTaskMemFree but resizes and measures it with realloc and
 * malloc_usable_size, so those blocks must be plain malloc blocks.
 */
#include "platform/win32/com/WinCom.h"

#include "platform/win32/guid/WinGuid.h"
#include "platform/win32/text/WinMLang.h"

#include <cstdlib>

#include <malloc.h>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// A class that can be created. The result of `create` is handed back as CoCreateInstance's own, so
// it must also answer for the interface asked.
struct ClassEntry {
  const CLSID* clsid;
  HRESULT (*create)(REFIID riid, void** object);
};

const ClassEntry kClasses[] = {
    {&CLSID_CMultiLanguage, createMultiLanguage},
};

// The thread's initialisations and the model of the first.
struct ThreadCom {
  unsigned count = 0;
  // Means something only while count is above 0; the next first initialisation sets it again.
  bool apartment = false;
};
thread_local ThreadCom t_com;

constexpr DWORD kKnownFlags =
    COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

class TaskAllocator final : public IMalloc {
public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object)
      return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMalloc) {
      *object = static_cast<IMalloc*>(this);
      // No AddRef is needed, as the counts are constants.
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The allocator lives as long as the process.
  UINT AddRef() override { return 2; }
  // Not 0, which would tell the caller that the object is gone.
  UINT Release() override { return 1; }

  void* Alloc(std::size_t bytes) override { return CoTaskMemAlloc(bytes); }
  void* Realloc(void* block, std::size_t bytes) override {
    if (!block)
      return CoTaskMemAlloc(bytes);
    // C libraries differ on realloc with 0 bytes, so this case frees the block itself.
    if (bytes == 0) {
      CoTaskMemFree(block);
      return nullptr;
    }
    // When this fails it answers null and the old block stays valid, still the caller's to free.
    return std::realloc(block, bytes);
  }
  void Free(void* block) override { CoTaskMemFree(block); }
  std::size_t GetSize(void* block) override {
    return block ? malloc_usable_size(block) : static_cast<std::size_t>(-1);
  }
  int DidAlloc(void* block) override { return block ? -1 : 0; }
  void HeapMinimize() override {}
};

} // namespace

HRESULT CoInitializeEx(void*, DWORD coInit) {
  if (coInit & ~kKnownFlags)
    return E_INVALIDARG;
  const bool apartment = (coInit & COINIT_APARTMENTTHREADED) != 0;
  if (t_com.count == 0) {
    t_com.apartment = apartment;
    t_com.count = 1;
    return S_OK;
  }
  if (t_com.apartment != apartment)
    return RPC_E_CHANGED_MODE;
  ++t_com.count;
  return S_FALSE;
}

HRESULT CoInitialize(void* reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {
  if (t_com.count > 0)
    --t_com.count;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD /*context*/, REFIID riid,
                         void** object) {
  if (!object)
    return E_POINTER;
  *object = nullptr;
  if (outer)
    return CLASS_E_NOAGGREGATION;
  for (const ClassEntry& entry : kClasses)
    if (*entry.clsid == clsid)
      return entry.create(riid, object);
  return REGDB_E_CLASSNOTREG;
}

HRESULT CoGetMalloc(DWORD memoryContext, IMalloc** allocator) {
  if (!allocator)
    return E_POINTER;
  *allocator = nullptr;
  if (memoryContext != MEMCTX_TASK)
    return E_INVALIDARG;
  static TaskAllocator taskAllocator;
  *allocator = &taskAllocator;
  return S_OK;
}
