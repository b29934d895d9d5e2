#pragma once
// The report of an operation that a geometry implementation class does not provide.

#include "geometry/entities/OdGeEntityKind.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/OdErrorContext.h"

// The context of OdError_GeNotImplemted: the message template "%s method <method> for Ge type
// <kind>", whose %s the description fills with the text of code 3.
class OdGeNotImplementedAtErrorContext : public OdErrorContext {
public:
  explicit OdGeNotImplementedAtErrorContext(const OdString& messageTemplate);

  OdString description() const override;
  // 3.
  OdResult code() const override;

private:
  OdString m_template;
};

// Thrown when an implementation object is asked for an operation its class does not provide;
// code 3, and the description names the method and the entity kind ("Not implemented yet method
// OdGeEntity2dImpl::isOn for Ge type kBoundBlock2d").
class OdError_GeNotImplemted : public OdError {
public:
  explicit OdError_GeNotImplemted(const OdSmartPtr<OdErrorContext>& context);
};

// Reports that `method` (a qualified name such as "OdGeCurve2dImpl::getInterval") is not provided
// for an entity of `kind`: OdGeContext::errorFunc gets code 3; when the hook throws OdError 3 it is
// replaced by OdError_GeNotImplemted, any other error passes unchanged. Returns when the hook
// returns, and the caller answers its neutral result.
void odgeReportNotImplemented(const char* method, OdInt32 kind);
