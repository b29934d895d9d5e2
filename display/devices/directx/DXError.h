#pragma once
// The error of the Direct3D device: a failed Direct3D call (API error) or an internal failure of
// the device, both with the HRESULT they carry.

#include "platform/win32/WinTypes.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"

class DXError : public OdError {
public:
  // Code 312; the text "<kind> (<description> (HRESULT: 0x<code> (<name>)))".
  class DXErrorCtx : public OdErrorContext {
  public:
    DXErrorCtx(bool apiError, HRESULT hresult) : m_apiError(apiError), m_hresult(hresult) {}
    OdString description() const override;
    OdResult code() const override;
    bool apiError() const { return m_apiError; }
    HRESULT hresult() const { return m_hresult; }

  private:
    bool m_apiError;
    HRESULT m_hresult;
  };

  DXError(bool apiError, HRESULT hresult);

  bool apiError() const;
  HRESULT hresult() const;
};
