#pragma once
// OdError_WithId: an error about one database object. Its description is the code's message
// followed by " object: (" + the object's handle in upper-case hexadecimal + ")".

#include "database/core/OdDbObjectId.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"

class OdErrorContextWithId : public OdErrorContext {
public:
  OdErrorContextWithId(OdResult code, const OdDbObjectId& id, OdErrorContext* previous = nullptr);
  OdString description() const override;
  OdResult code() const override;
  const OdDbObjectId& objectId() const noexcept { return m_id; }

private:
  OdResult m_code;
  OdDbObjectId m_id;
  OdUInt64 m_handle; // copied when the error is made; the id may be redirected later
};

class OdError_WithId : public OdError {
public:
  OdError_WithId(OdResult code, const OdDbObjectId& id);
  // The id the error is about.
  OdDbObjectId objectId() const;
};
