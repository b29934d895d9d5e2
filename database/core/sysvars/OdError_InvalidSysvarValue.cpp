/*
 * Builds the errors for unknown system variables and refused values, and words their messages. A
 * constructor packs the name, and the limits if there are any, into a context object that the
 * OdError base holds; the accessors and description() read everything back from there. Text is
 * made only when description() is called. The group code given to the limit buffers at
 * construction later decides between the integer and the real wording.
 */
#include "database/core/sysvars/OdError_InvalidSysvarValue.h"

#include "database/core/sysvars/OdSysVarErrorContexts.h"
#include "database/core/values/OdDbFilerUtils.h"
#include "database/core/values/OdResBuf.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/OdRxSystemServices.h"

namespace {

// These codes do more than label the buffers: description() passes the lower limit's code to
// oddbDxfCodeValueType, so this one must map to an integer kind and the next to a real kind.
constexpr OdInt32 kIntegerLimitCode = 5010;
constexpr OdInt32 kRealLimitCode = 5001;

// The message through the installed system services, or straight from the message table while
// there are none: a description must not fail for want of services.
template <class... A>
OdString formatSysvarMessage(OdResult code, const A&... values) {
  if (OdRxSystemServices* services = odrxSystemServices())
    return services->formatMessage(static_cast<OdUInt32>(code), values...);
  // Without values there is no argument array to build, so a null pointer goes with a count of
  // zero.
  if constexpr (sizeof...(A) == 0) {
    return odrxFormatResultMessage(static_cast<OdUInt32>(code), nullptr, 0);
  } else {
    // The array is kept in a local so that the pointer taken from it stays valid during the call.
    const auto args = odFormatArgs(values...);
    return odrxFormatResultMessage(static_cast<OdUInt32>(code), args.data(), args.size());
  }
}

// The cast is unchecked. It holds only while the constructors of OdError_InvalidSysvarValue supply
// this context class or one derived from it.
const OdInvalidSysvarValueErrCtx* invalidValueContext(const OdError& error) {
  return static_cast<const OdInvalidSysvarValueErrCtx*>(error.context().get());
}

OdSmartPtr<OdErrorContext> makeRangeContext(const OdString& name, const OdResBufPtr& lower,
                                            const OdResBufPtr& upper) {
  // The context receives raw pointers, and the caller's smart pointers keep the buffers alive
  // until it has taken them over.
  return OdRxObjectImpl<OdInvalidSysvarValueErrCtx, OdErrorContext>::createObject(name, lower.get(),
                                                                                  upper.get());
}

} // namespace

OdString OdErrorContextUnknownSysvar::description() const {
  return formatSysvarMessage(eUnknownSystemVariable, m_name);
}

OdInvalidSysvarValueErrCtx::OdInvalidSysvarValueErrCtx(const OdString& name, OdResBuf* lowerLimit,
                                                       OdResBuf* upperLimit)
    : m_name(name), m_pLowerLimit(lowerLimit), m_pUpperLimit(upperLimit) {}

OdInvalidSysvarValueErrCtx::~OdInvalidSysvarValueErrCtx() {
  m_pUpperLimit.release();
  m_pLowerLimit.release();
}

OdString OdInvalidSysvarValueErrCtx::description() const {
  // A missing lower limit stands for no range at all, which leaves just the general message.
  if (m_pLowerLimit.isNull())
    return formatSysvarMessage(eInvalidInput);
  // Only the lower limit's code is examined, and the upper limit is then read as the same kind
  // without a null test. Limits must therefore come as a pair of one kind.
  switch (oddbDxfCodeValueType(m_pLowerLimit->groupCode())) {
  case OdDxfValueKind::Int8:
  case OdDxfValueKind::Int16:
  case OdDxfValueKind::Int32: {
    // Limits 0 and 1 give the "or" wording, while 0 and 4 give "between". Equal limits such as 3
    // and 3 also give "between", because the first comparison fails; that comparison also keeps
    // upper - 1 from underflowing.
    const OdInt32 lower = m_pLowerLimit->getInt32();
    const OdInt32 upper = m_pUpperLimit->getInt32();
    // Compared without overflow: lower + 1 may not exist.
    if (lower < upper && upper - 1 == lower)
      return formatSysvarMessage(eRequiresOrOnly, lower, upper);
    return formatSysvarMessage(eRequiresAnIntegerBetweenAnd, lower, upper);
  }
  case OdDxfValueKind::Real:
  case OdDxfValueKind::Angle:
    return formatSysvarMessage(eRequiresARealBetweenAnd, m_pLowerLimit->getDouble(),
                               m_pUpperLimit->getDouble());
  // The kinds without a range wording are listed instead of using a default label, so a compiler
  // that checks enum switches can point out a kind added later.
  case OdDxfValueKind::NoValue:
  case OdDxfValueKind::SymbolName:
  case OdDxfValueKind::Text:
  case OdDxfValueKind::Boolean:
  case OdDxfValueKind::Point:
  case OdDxfValueKind::Binary:
  case OdDxfValueKind::LayerName:
  case OdDxfValueKind::HandleText:
  case OdDxfValueKind::ObjectHandle:
  case OdDxfValueKind::SoftPointer:
  case OdDxfValueKind::HardPointer:
  case OdDxfValueKind::SoftOwner:
  case OdDxfValueKind::HardOwner:
  case OdDxfValueKind::Int64:
    break;
  }
  return formatSysvarMessage(eInvalidInput);
}

// This text names the variable, whereas the range messages state only the limits.
OdString OdInvalidSysvarValueDefErrCtx::description() const {
  return formatSysvarMessage(eCannotSetToThatValue, m_name);
}

OdError_UnknownSysvar::OdError_UnknownSysvar(const OdString& name)
    : OdError(OdRxObjectImpl<OdErrorContextUnknownSysvar, OdErrorContext>::createObject(name)) {}

OdString OdError_UnknownSysvar::name() const {
  return static_cast<const OdErrorContextUnknownSysvar*>(context().get())->m_name;
}

OdError_InvalidSysvarValue::OdError_InvalidSysvarValue(const OdString& name)
    : OdError(OdRxObjectImpl<OdInvalidSysvarValueDefErrCtx, OdErrorContext>::createObject(name)) {}

OdError_InvalidSysvarValue::OdError_InvalidSysvarValue(const OdString& name, OdInt32 lowerBound,
                                                       OdInt32 upperBound)
    : OdError(makeRangeContext(name, OdResBuf::newRbInt32(kIntegerLimitCode, lowerBound),
                               OdResBuf::newRbInt32(kIntegerLimitCode, upperBound))) {}

OdError_InvalidSysvarValue::OdError_InvalidSysvarValue(const OdString& name, double lowerBound,
                                                       double upperBound)
    : OdError(makeRangeContext(name, OdResBuf::newRbDouble(kRealLimitCode, lowerBound),
                               OdResBuf::newRbDouble(kRealLimitCode, upperBound))) {}

OdString OdError_InvalidSysvarValue::name() const {
  return invalidValueContext(*this)->m_name;
}

// The buffer is shared with the context, so changing it would also change what description()
// reports.
OdResBufPtr OdError_InvalidSysvarValue::lowerLimit() const {
  return invalidValueContext(*this)->m_pLowerLimit;
}

OdResBufPtr OdError_InvalidSysvarValue::upperLimit() const {
  return invalidValueContext(*this)->m_pUpperLimit;
}
