#pragma once
// OdRxVariant: a counted engine object that holds one OdVariant value; what property
// dictionaries read and write.

#include "runtime/objects/RxObject.h"
#include "runtime/values/OdVariant.h"

class OdRxVariant : public OdRxObject, public OdVariant {
  OD_RX_DECLARE_CLASS(OdRxVariant);

public:
  // A new counted variant holding `value` (needs no registered class).
  static OdSmartPtr<OdRxVariant> createValue(const OdVariant& value = OdVariant());

  OdRxVariant& operator=(const OdVariant& value) {
    OdVariant::operator=(value);
    return *this;
  }

  // The value of another OdRxVariant; OdError_NotThatKindOfClass for any other object.
  void copyFromObject(const OdRxObject* source) override;
};

using OdRxVariantPtr = OdSmartPtr<OdRxVariant>;
