#pragma once
// In-process COM: interfaces with reference counts and a fixed table of creatable classes.
// Apartments do not exist here, so initialising and uninitialising COM do nothing.

#include "platform/win32/WinTypes.h"

inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_ALL = 0x17;

extern const IID IID_IUnknown;

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual UINT AddRef() = 0;
  virtual UINT Release() = 0;

protected:
  ~IUnknown() = default;
};

HRESULT CoInitializeEx(void* reserved, DWORD coInit);
// CoInitializeEx with COINIT_APARTMENTTHREADED.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();

// Creates an object of a class of the in-process table and asks it for an interface.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object);
