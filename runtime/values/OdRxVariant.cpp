/*
 * Registers the counted variant class with newVariant as its creator. Both createValue and
 * copyFromObject go through the OdVariant assignment, so only the value part of an object changes.
 */
#include "runtime/values/OdRxVariant.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OdRxObjectPtr newVariant() {
  return OdRxObjectImpl<OdRxVariant>::createObject();
}

} // namespace

OD_RX_DEFINE_CLASS(OdRxVariant, OdRxObject, newVariant)

OdSmartPtr<OdRxVariant> OdRxVariant::createValue(const OdVariant& value) {
  OdSmartPtr<OdRxVariant> result = OdRxObjectImpl<OdRxVariant>::createObject();
  *result = value;
  return result;
}

void OdRxVariant::copyFromObject(const OdRxObject* source) {
  *this = static_cast<const OdVariant&>(*castChecked(source));
}
