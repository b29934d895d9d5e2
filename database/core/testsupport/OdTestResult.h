#pragma once
// The result code an operation ends with: the code of the OdError it throws, or eOk.

#include "runtime/objects/OdError.h"

#include <functional>

inline OdResult odTestCodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}
