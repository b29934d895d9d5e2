/*
 * Builds errors tied to one database object: the error holds a context with the code, id and
 * handle, and the message text is put together when description() is called.
 */
#include "database/core/objects/OdError_WithId.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"

OdErrorContextWithId::OdErrorContextWithId(OdResult code, const OdDbObjectId& id,
                                           OdErrorContext* previous)
    : OdErrorContext(previous), m_code(code), m_id(id), m_handle(id.getHandle()) {}

OdString OdErrorContextWithId::description() const {
  OdRxSystemServices* services = odrxSystemServices();
  // The message text comes from the system services, so asking for it without them throws a
  // different error; code() still works then.
  if (!services)
    throw OdError(eNotInitializedYet);
  OdString text = services->formatMessage(static_cast<OdUInt32>(m_code));
  text += u" object: (";
  text += OdDbHandle(m_handle).toHexString();
  text += u')';
  return text;
}

OdResult OdErrorContextWithId::code() const {
  return m_code;
}

OdError_WithId::OdError_WithId(OdResult code, const OdDbObjectId& id)
    : OdError(OdRxObjectImpl<OdErrorContextWithId, OdErrorContext>::createObject(code, id)) {}

OdDbObjectId OdError_WithId::objectId() const {
  // With no context, or one of another type, the cast gives null and the caller gets a
  // default-constructed id.
  const OdErrorContextWithId* context = dynamic_cast<const OdErrorContextWithId*>(m_context.get());
  return context ? context->objectId() : OdDbObjectId();
}
