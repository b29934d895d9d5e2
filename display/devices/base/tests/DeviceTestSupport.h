#pragma once
// Helpers of the display-device tests: property values and the code an action throws.

#include "runtime/objects/OdError.h"
#include "runtime/values/OdRxVariant.h"

#include <functional>

// A counted variant holding a boolean / a 32-bit integer.
inline OdRxVariantPtr odTestBoolValue(bool flag) {
  OdVariant variant;
  variant.setBool(flag);
  return OdRxVariant::createValue(variant);
}

inline OdRxVariantPtr odTestIntValue(OdInt32 number) {
  OdVariant variant;
  variant.setInt32(number);
  return OdRxVariant::createValue(variant);
}

// The result code an action throws, or -1 when it throws nothing.
inline int odTestThrownCode(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return -1;
}
