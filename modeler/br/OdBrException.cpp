/*
 * Builds the brep exception: the status goes into an error context, from which the description and
 * status() read it back. Status 3021 reads "BREP error 3021", though code() gives eInvalidInput.
 */
#include "modeler/br/OdBrException.h"

#include "runtime/objects/RxObjectImpl.h"

OdBrErrorContext::OdBrErrorContext(OdResult status) : m_status(status) {}

OdString OdBrErrorContext::description() const {
  OdString text;
  text.formatPrintf(u"BREP error %d", OdInt32(m_status));
  return text;
}

OdResult OdBrErrorContext::code() const {
  return eInvalidInput;
}

OdBrException::OdBrException(OdResult status)
    : OdError(OdRxObjectImpl<OdBrErrorContext>::createObject(status)) {}

OdResult OdBrException::status() const {
  // The cast relies on the constructor above, which creates exactly this context class.
  return static_cast<const OdBrErrorContext*>(m_context.get())->status();
}

void odbrThrow(OdResult status) {
  throw OdBrException(status);
}
