#include "runtime/objects/RxObject.h"

#include "runtime/objects/OdError.h"

// The root defaults that involve no class descriptor; the others live with the descriptors
// (RxClass.cpp).

OdRxObject::~OdRxObject() = default;

OdInt32 OdRxObject::getReferenceCount() const {
  return 1;
}

void OdRxObject::copyFromObject(const OdRxObject* /*source*/) {
  odrxThrowNotApplicable();
}

OdInt32 OdRxObject::compareWith(const OdRxObject* /*other*/) const {
  return 2;
}

bool OdRxObject::isEqualToObject(const OdRxObject* other) const {
  return other == this;
}
