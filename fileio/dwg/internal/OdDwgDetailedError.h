#pragma once
// Errors of the DWG readers that say what they met: the code's message, ": " and the detail.

#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

class OdDwgDetailedErrorContext : public OdDefaultErrorContext {
public:
  OdDwgDetailedErrorContext(OdResult code, const OdString& detail,
                            OdErrorContext* previous = nullptr)
      : OdDefaultErrorContext(code, previous), m_detail(detail) {}
  OdString description() const override {
    return OdDefaultErrorContext::description() + OdString(u": ") + m_detail;
  }

private:
  OdString m_detail;
};

inline OdError oddwgDetailedError(OdResult code, const OdString& detail,
                                  OdErrorContext* previous = nullptr) {
  return OdError(OdRxObjectImpl<OdDwgDetailedErrorContext, OdErrorContext>::createObject(
      code, detail, previous));
}
