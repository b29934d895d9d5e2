#include "geometry/entities/OdGeNotImplemented.h"

#include "geometry/values/OdGeContext.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdString.h"

OdGeNotImplementedAtErrorContext::OdGeNotImplementedAtErrorContext(const OdString& messageTemplate)
    : m_template(messageTemplate) {}

OdString OdGeNotImplementedAtErrorContext::description() const {
  OdString text;
  text.format(m_template.wideChars(), odResultMessage(eNotImplementedYet));
  return text;
}

OdResult OdGeNotImplementedAtErrorContext::code() const {
  return eNotImplementedYet;
}

OdError_GeNotImplemted::OdError_GeNotImplemted(const OdSmartPtr<OdErrorContext>& context)
    : OdError(context) {}

void odgeReportNotImplemented(const char* method, OdInt32 kind) {
  try {
    OdGeContext::errorFunc(eNotImplementedYet);
  } catch (const OdError& error) {
    if (error.code() != eNotImplementedYet)
      throw;
    // The method name is narrow text in the current ANSI code page; the leading "%s" stays in
    // the template for the description to fill.
    OdString messageTemplate;
    messageTemplate.format(u"%s method %s for Ge type %s", u"%s", method, odgeEntityKindName(kind));
    throw OdError_GeNotImplemted(
        OdRxObjectImpl<OdGeNotImplementedAtErrorContext, OdErrorContext>::createObject(
            messageTemplate));
  }
}
