#pragma once
// The error contexts behind OdError_UnknownSysvar and OdError_InvalidSysvarValue. Each builds its
// description on every call from the message table through the system services.

#include "runtime/objects/OdErrorContext.h"
#include "runtime/text/OdString.h"

class OdResBuf;

class OdErrorContextUnknownSysvar : public OdErrorContext {
public:
  explicit OdErrorContextUnknownSysvar(const OdString& name) : m_name(name) {}
  // Message 643 with the name.
  OdString description() const override;
  OdResult code() const override { return eInvalidInput; }

  OdString m_name;
};

class OdInvalidSysvarValueErrCtx : public OdErrorContext {
public:
  OdInvalidSysvarValueErrCtx(const OdString& name, OdResBuf* lowerLimit, OdResBuf* upperLimit);
  ~OdInvalidSysvarValueErrCtx() override;
  // Without a lower limit the text of code 5. The kind of the lower limit's group code decides the
  // rest: integers give message 808 when upper = lower + 1, else 806; reals and angles message
  // 807; any other kind the text of code 5. The upper limit is read as the lower one is.
  OdString description() const override;
  OdResult code() const override { return eInvalidInput; }

  OdString m_name;
  OdSmartPtr<OdResBuf> m_pLowerLimit;
  OdSmartPtr<OdResBuf> m_pUpperLimit;
};

// The form without limits: message 827 with the name.
class OdInvalidSysvarValueDefErrCtx : public OdInvalidSysvarValueErrCtx {
public:
  explicit OdInvalidSysvarValueDefErrCtx(const OdString& name)
      : OdInvalidSysvarValueErrCtx(name, nullptr, nullptr) {}
  OdString description() const override;
};
