#pragma once
// The exception of the brep API: an OdError whose context carries the brep status. Its
// description is "BREP error <status>"; its result code is 5 (invalid input) whatever the status.

#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"

class OdBrErrorContext : public OdErrorContext {
public:
  explicit OdBrErrorContext(OdResult status);

  OdString description() const override;
  // Always eInvalidInput.
  OdResult code() const override;
  OdResult status() const { return m_status; }

private:
  OdResult m_status;
};

class OdBrException : public OdError {
public:
  explicit OdBrException(OdResult status);
  // The brep status the exception carries.
  OdResult status() const;
};

[[noreturn]] void odbrThrow(OdResult status);
