#include "geometry/OdGeNotImplemented.h"

#include "geometry/OdGeContext.h"
#include "runtime/OdErrorContext.h"
#include "runtime/OdString.h"
#include "runtime/RxObjectImpl.h"

namespace {

// Holds the message template "%s method <method> for Ge type <kind>"; the description fills its
// %s with the text of code 3.
class OdGeNotImplementedAtErrorContext : public OdErrorContext {
public:
  explicit OdGeNotImplementedAtErrorContext(const OdString& messageTemplate)
      : m_template(messageTemplate) {}

  OdString description() const override {
    OdString text;
    text.format(m_template.wideChars(), odResultMessage(eNotImplementedYet));
    return text;
  }
  OdResult code() const override { return eNotImplementedYet; }

private:
  OdString m_template;
};

} // namespace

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
