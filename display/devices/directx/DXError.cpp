/*
 * Carries a failed HRESULT as a toolkit error: the constructor wraps it with its origin in a
 * context object, which later builds the message text and answers the accessors.
 */
#include "display/devices/directx/DXError.h"

#include "platform/d3d9/WinD3d9.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cstdio>
#include <string>

OdString DXError::DXErrorCtx::description() const {
  // Longer text is cut to 255 characters by snprintf, still terminated.
  char text[256];
  std::snprintf(text, sizeof text, "%s (%s (HRESULT: 0x%X (%s)))",
                m_apiError ? "DirectX API error" : "WinDirectX vectorizer internal error",
                lumdex::d3d9::errorDescription(m_hresult), static_cast<unsigned>(m_hresult),
                lumdex::d3d9::errorName(m_hresult));
  // The names and descriptions are ASCII.
  std::u16string wide;
  for (const char* c = text; *c; ++c)
    wide.push_back(static_cast<OdChar>(static_cast<unsigned char>(*c)));
  return OdString(wide.c_str());
}

OdResult DXError::DXErrorCtx::code() const {
  // The same code for every HRESULT; callers tell them apart through hresult().
  return eExtendedError;
}

DXError::DXError(bool apiError, HRESULT hresult)
    : OdError(OdRxObjectImpl<DXErrorCtx, OdErrorContext>::createObject(apiError, hresult)) {}

bool DXError::apiError() const {
  // The cast is unchecked and relies on the constructor having put a DXErrorCtx there.
  return static_cast<const DXErrorCtx*>(m_context.get())->apiError();
}

HRESULT DXError::hresult() const {
  return static_cast<const DXErrorCtx*>(m_context.get())->hresult();
}
