#include "platform/win32/com/WinCom.h"

#include "platform/win32/text/WinMLang.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

struct ClassEntry {
  const CLSID* clsid;
  HRESULT (*create)(REFIID riid, void** object);
};

const ClassEntry kClasses[] = {
    {&CLSID_CMultiLanguage, createMultiLanguage},
};

} // namespace

HRESULT CoInitializeEx(void*, DWORD) {
  return S_OK;
}

HRESULT CoInitialize(void* reserved) {
  return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

void CoUninitialize() {}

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
